// The shared component check on every exchanger class at two or three
// states: analytic partials against central differences of the pushed rows
// (property rows are forward differences of step 0.1 by design, and get
// that allowance), row counts, and energy closure over the ports once the
// class's own rows are solved. The classes with property calls are built
// from a one-component system, so that their sides carry the network's
// R134a and water objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "components/hx/ENTU.h"
#include "components/hx/EffectHX.h"
#include "components/hx/EffectivenessHX.h"
#include "components/hx/UAATD.h"
#include "tests/components/HXBuild.h"
#include "tests/components/HXTestFluid.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::ComponentHarness;

// Water sides on the smooth test fluid (see HXTestFluid.h).
hxtest::SmoothFluid& Water()
{
    static hxtest::SmoothFluid water;
    return water;
}

using H = EffectivenessHX001;
using H4 = EffectivenessHX004;

struct Case {
    std::string Name;
    int Type = 0;
    std::map<int, double> Params;   // P rows (int records as 'i' rows)
    std::vector<double> Values;     // variables 0, 1, ... of the state
    std::set<int> Fixed;            // variables kept fixed at the state
    std::vector<int> Unknowns{};    // closure: the variables the rows solve
};

// Put at a state: every variable free except `fixed`; water sides on the
// smooth test fluid.
std::unique_ptr<hxtest::BuiltComponent> Build(const Case& c)
{
    std::ostringstream sys;
    for (const auto& [index, value] : c.Params) sys << "P\t" << index << "\ti\tP" << index << "\t0\t" << value << "\t!\n";
    // The refitted exchangers need a starting Cp and decide at the build
    // whether UA is given.
    if (c.Type == 13 || c.Type == 25 || c.Type == 86) {
        sys << "V\t1\tg\tCp\t0\ty\t" << c.Values[1] << "\t!\n";
        if (c.Fixed.count(EffectivenessHX002::UA)) sys << "V\t19\ti\tUA\t0\ty\t" << c.Values[19] << "\t!\n";
    }
    std::unique_ptr<hxtest::BuiltComponent> b = hxtest::BuildOne(c.Type, sys.str());
    EXPECT_EQ(b->Status, 0) << miratest::ReadFile("SysErrLog.htm");
    if (b->Component == nullptr) return b;
    if (c.Params.count(3) != 0 && c.Params.at(3) == 1) b->Component->SetFluidObject(&Water(), 1);
    if (c.Params.count(2) != 0 && c.Params.at(2) == 1) b->Component->SetFluidObject(&Water(), 0);
    for (int i = 0; i < b->Component->GetSolvVariableCount(); ++i) {
        bool ok = false;
        SolvVariable& v = b->Component->GetSolvVariable(i, ok);
        if (i < static_cast<int>(c.Values.size())) v.Value = c.Values[static_cast<std::size_t>(i)];
        v.SetFixed(c.Fixed.count(i) != 0);
    }
    return b;
}

comptest::PartialsOptions Options(const Case& c, Component001& component)
{
    comptest::PartialsOptions o;
    const double s = H::kPropertyStep;
    if (c.Type == 11 || c.Type == 13 || c.Type == 25 || c.Type == 86) {
        // The R134a tables answer through inner iterations whose results move
        // by about 1e-9 between calls: central steps must stand well above it.
        o.RelStep = 1e-3;
        const bool bothSingle = static_cast<H&>(component).BothSingle();
        o.Forward.push_back({H::P0_IN, s, {4}});
        if (bothSingle) o.Forward.push_back({H::H0_IN, s, {4}});
        o.Forward.push_back({H::P1_IN, s, {5}});
        o.Forward.push_back({H::H1_IN, s, {5}});
        o.Forward.push_back({H::P1_OUT, s, {6}});
        o.Forward.push_back({H::H1_OUT, s, {6}});
    }
    if (c.Type == 11)
        for (int v : {H::H1_IN, H::H1_OUT, H::TIN1, H::TOUT1}) o.Forward.push_back({v, s, {9}});
    if (c.Type == 86) {
        o.Forward.push_back({H::P0_OUT, s, {11}});
        o.Forward.push_back({H::H0_OUT, s, {11}});
    }
    return o;
}

// Side 0 R134a, side 1 water.
const std::map<int, double> kRefrigerantWater = {{1, 0}, {2, -1}, {3, 1}};
const std::map<int, double> kBothSingle = {{1, 1}, {2, -1}, {3, 1}};
// R134a two-phase at 50 psia (40.3 F; 88.7 to 172.2 Btu/lb) against water at 95 F.
const std::vector<double> kTwoPhase = {0.7, 0.99, 300, 500, 0.5, 2, 50, 49.5, 30, 28, 110, 160, 95, 57, 40.3, 95.2,
                                       56.8, 16.5, 19000};
// The same with the side-1 ratio 50 / 40 clamped to type 11's limit 1.
const std::vector<double> kClampedCp = {0.7, 0.99, 300, 500, 0.5, 2, 50, 49.5, 30, 28, 110, 160, 95, 45, 40.3, 95.2,
                                        55.2, 16.5, 19000};

std::vector<double> With(std::vector<double> v, std::map<int, double> extra)
{
    for (const auto& [i, x] : extra) {
        if (static_cast<int>(v.size()) <= i) v.resize(static_cast<std::size_t>(i) + 1, 0.0);
        v[static_cast<std::size_t>(i)] = x;
    }
    return v;
}

const std::set<int> kGiven002 = {H::HXEffect, H::Cp, EffectivenessHX002::UA, EffectivenessHX002::NTU};
// R134a at 150 psia (105.2 F; 110.7 to 180.1 Btu/lb): subcooled liquid at
// 100 Btu/lb, superheated vapour at 195 Btu/lb, two-phase at 140 Btu/lb;
// side 1 water at 70 Btu/lb.
std::vector<double> Side0At(double h0In, double h0Out, double tIn0, double tOut0)
{
    return With({0.5, 0.99, 400, 2000, 1, 2, 150, 149, 30, 28, h0In, h0Out, 70, 88, tIn0, 70.1, 88.2, -16.5, -37000},
                {{19, 1500}, {20, 0.75}, {21, tOut0}, {22, 0}, {23, 0}, {24, -1}, {25, -1}});
}
const std::set<int> kGiven004 = {H::HXEffect, H::Cp, EffectivenessHX002::UA, EffectivenessHX002::NTU, H4::TSUP0,
                                 H4::TSUP1, H4::WEIGHTR0v, H4::WEIGHTR1v};
const std::vector<int> kUnknowns001 = {H::P0_OUT, H::P1_OUT, H::H0_OUT, H::H1_OUT, H::TSAT0,
                                       H::TIN1,   H::TOUT1,  H::TAPPROCH, H::Q, H::Cp};
const std::vector<int> kUnknowns002 = {H::P0_OUT, H::P1_OUT, H::H0_OUT, H::H1_OUT, H::TSAT0,
                                       H::TIN1,   H::TOUT1,  H::TAPPROCH, H::Q};

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Case kCases[] = {
    {"UAATD001Arithmetic", 57, {{0, 0}}, {500, 17000, 90, 60, 120, 100, 0}, {6}},
    {"UAATD001LogMean", 57, {{0, 1}}, {500, 17000, 90, 60, 120, 100, 0}, {6}},
    // A balanced counter-flow exchanger: 40 F at both ends.
    {"UAATD001EqualEndDifferences", 57, {{0, 1}}, {500, 17000, 80, 60, 120, 100, 0}, {6}},
    // The streams cross: the hot side is the colder one at end 2.
    {"UAATD001CrossedEndDifferences", 57, {{0, 1}}, {500, 17000, 90, 75, 120, 60, 0}, {6}},
    {"ENTU001", 12, {}, {800, 500, 0.95, 1.5, 0.7}, {}},
    {"EffectHXSimple001", 51, {{1, 1}}, {0.6, 40, 1000, 80, 0, 57, 30, 23000}, {}},
    {"EffectivenessHX001TwoPhase", 11, kRefrigerantWater, kTwoPhase, {}, kUnknowns001},
    {"EffectivenessHX001FixedApproach", 11, kRefrigerantWater, kTwoPhase, {H::TAPPROCH},
     Join({H::P0_OUT, H::P1_OUT, H::H0_OUT, H::H1_OUT, H::TSAT0, H::TIN1, H::TOUT1, H::Q, H::Cp}, {H::HXEffect})},
    {"EffectivenessHX001ClampedCp", 11, kRefrigerantWater, kClampedCp, {}},
    {"EffectivenessHX001SubcooledSide0", 11, kBothSingle, Side0At(100, 95, 75, 70), {}},
    {"EffectivenessHX002TwoPhase", 13, kRefrigerantWater, With(kTwoPhase, {{19, 900}, {20, 1.2}}), kGiven002,
     kUnknowns002},
    {"EffectivenessHX002FixedApproach", 13, kRefrigerantWater, With(kTwoPhase, {{19, 900}, {20, 1.2}}),
     {H::HXEffect, H::Cp, EffectivenessHX002::UA, EffectivenessHX002::NTU, H::TAPPROCH}},
    {"EffectivenessHX003TwoPhase", 25, kRefrigerantWater, With(kTwoPhase, {{19, 900}, {20, 1.2}, {21, 0}, {22, 0}}),
     {H::HXEffect, H::Cp, EffectivenessHX002::UA, EffectivenessHX002::NTU, EffectivenessHX003::WEIGHTR0v,
      EffectivenessHX003::WEIGHTR1v},
     kUnknowns002},
    {"EffectivenessHX004TwoPhaseSide0", 86, kRefrigerantWater, Side0At(140, 130, 105.2, 105), kGiven004,
     Join(kUnknowns002, {H::DP0, H::DP1, H4::TOUT0})},
    {"EffectivenessHX004SubcooledSide0", 86, kBothSingle, Side0At(100, 95, 75, 70), kGiven004,
     Join(kUnknowns002, {H::DP0, H::DP1, H4::TOUT0})},
    {"EffectivenessHX004SuperheatedSide0", 86, kBothSingle, Side0At(195, 188, 140, 125), kGiven004,
     Join(kUnknowns002, {H::DP0, H::DP1, H4::TOUT0})},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.Name;
}

class HXPartials : public ::testing::TestWithParam<Case> {};

TEST_P(HXPartials, AnalyticPartialsMatchCentralDifferences)
{
    const Case& c = GetParam();
    std::unique_ptr<hxtest::BuiltComponent> b = Build(c);
    ASSERT_NE(b->Component, nullptr);
    ComponentHarness h(*b->Component);
    h.FreeAll();
    ASSERT_FALSE(h.Columns().empty());
    const comptest::PartialsReport r = h.CheckPartials(Options(c, *b->Component));
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.ResidualRows, b->Component->GetResidualCount());
    EXPECT_EQ(r.PartialRows, b->Component->GetResidualCount());
}

INSTANTIATE_TEST_SUITE_P(Classes, HXPartials, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.Name; });

class HXClosure : public ::testing::TestWithParam<Case> {};

TEST_P(HXClosure, SolvedRowsCloseTheEnergyBalanceOverThePorts)
{
    const Case& c = GetParam();
    std::unique_ptr<hxtest::BuiltComponent> b = Build(c);
    ASSERT_NE(b->Component, nullptr);
    for (int i = 0; i < b->Component->GetSolvVariableCount(); ++i) {
        bool ok = false;
        SolvVariable& v = b->Component->GetSolvVariable(i, ok);
        v.SetFixed(std::find(c.Unknowns.begin(), c.Unknowns.end(), i) == c.Unknowns.end());
    }
    ComponentHarness h(*b->Component);
    ASSERT_TRUE(h.Free(c.Unknowns)) << h.Message();
    const comptest::ClosureStreams streams = h.PortStreams({0, 1}, {0, 1});
    EXPECT_FALSE(h.Closure(streams).Closes(1e-6)) << "the state starts off the balance";
    ASSERT_TRUE(h.Solve(1e-9));
    const comptest::ClosureReport r = h.Closure(streams);
    EXPECT_TRUE(r.Closes(1e-10)) << "mass " << r.Mass << ", energy " << r.Energy;
}

std::vector<Case> ClosureCases()
{
    std::vector<Case> cases;
    for (const Case& c : kCases)
        if (!c.Unknowns.empty()) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Classes, HXClosure, ::testing::ValuesIn(ClosureCases()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
