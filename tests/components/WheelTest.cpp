// The wheels one by one: their partial derivatives against central
// differences of their own rows, the balances they close, the limits of
// their effectiveness models, the rated wheel's direct calculation and
// pass-through, and the map wheel's reader and refits.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "components/air/DessicantWheel.h"
#include "components/air/EnergyWheel.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/HandPsychrometrics.h"
#include "tests/support/TestSupport.h"

namespace {

using W1 = EnergyWheel001;
using W2 = EnergyWheel002;

SolvVariable& Var(Component001& c, int i)
{
    bool ok = false;
    SolvVariable& v = c.GetSolvVariable(i, ok);
    EXPECT_TRUE(ok) << i;
    return v;
}

void Set(Component001& c, const std::map<int, double>& values, bool fixed = false)
{
    for (const auto& [i, x] : values) {
        Var(c, i).Value = x;
        Var(c, i).SetFixed(fixed);
    }
}

// A summer state of the four streams (not a solution: the rows are
// differentiated where they are).
const std::map<int, double> kBaseState = {
    {W1::Mf_process, 4500}, {W1::Mf_regeneration, 3600}, {W1::TIN_PROCESS, 95}, {W1::TOUT_PROCESS, 82},
    {W1::HUMIN_PROCESS, 0.0142}, {W1::HUMOUT_PROCESS, 0.0112}, {W1::PIN_PROCESS, 14.696}, {W1::POUT_PROCESS, 14.68},
    {W1::TIN_REGEN, 75}, {W1::TOUT_REGEN, 88}, {W1::HUMIN_REGEN, 0.0093}, {W1::HUMOUT_REGEN, 0.0128},
    {W1::PIN_REGEN, 14.69}, {W1::POUT_REGEN, 14.67}, {W1::RHIN_PROCESS, 0.38}, {W1::RHOUT_PROCESS, 0.48},
    {W1::RHIN_REGEN, 0.5}, {W1::RHOUT_REGEN, 0.45}, {W1::WBIN_PROCESS, 75}, {W1::WBOUT_PROCESS, 68},
    {W1::WBIN_REGEN, 62}, {W1::WBOUT_REGEN, 72}, {W1::QLOSS, 100}, {W1::WLOSS, 0.5},
    {W1::SCFMOUT_PROCESS, 1000}, {W1::SCFMIN_REGEN, 800}, {W1::DP_PROCESS, 0.016}, {W1::DP_REGEN, 0.02}};

std::map<int, double> RatedState()
{
    std::map<int, double> s = kBaseState;
    const std::map<int, double> own = {
        {W2::Mf_SA, 4500}, {W2::Mf_RA, 3600}, {W2::DP_SUPPLY, 0.45}, {W2::DP_RETURN, 0.55}, {W2::Mf_OA, 4550},
        {W2::Mf_EA, 3650}, {W2::SCFMOA, 1011}, {W2::SCFMEA, 811}, {W2::E_SEN, 0.75}, {W2::E_LAT, 0.7},
        {W2::E_TOT, 0.72}, {W2::E_NETS, 0.74}, {W2::E_NETL, 0.69}, {W2::E_NETT, 0.71}, {W2::EATR, 0.02},
        {W2::OACF, 1.01}, {W2::Mf_NETSA, 4410}, {W2::Mf_NETRA, 3500}, {W2::SCFMNSUP, 980}, {W2::SCFMNRET, 778}};
    for (const auto& [i, x] : own) s[i] = x;
    return s;
}

comptest::PartialsOptions WheelOptions(Component001& c, double humidityStep)
{
    comptest::PartialsOptions o;
    // The property layer's tables carry a little noise into the one-sided
    // slopes; a wrong term is off by far more.
    o.RelTol = 1e-4;
    o.AbsTol = 1e-6;
    // The property layer's fits: a central step like the class's own.
    o.RelStep = 1e-3;
    o.MinStep = 1e-4;
    const W1::State states[] = {W1::kProcessIn, W1::kRegenIn, W1::kProcessOut, W1::kRegenOut};
    for (const W1::State& s : states) {
        o.Forward.push_back({s.T, W1::kStepT, {}});
        o.Forward.push_back({s.P, W1::kStepP, {}});
        o.Forward.push_back({s.Phi, W1::kStepPhi, {}});
        o.Forward.push_back({s.W, humidityStep, {}});
    }
    if (c.GetTypeID() == DessicantWheel002::kTypeNumber) {
        o.Forward.push_back({DessicantWheel002::ToIDEAL_PROCESS, W1::kStepT, {}});
        o.Forward.push_back({DessicantWheel002::HUMoIDEAL_PROCESS, humidityStep, {}});
    }
    return o;
}

struct PartialCase {
    std::string Name;
    std::function<std::unique_ptr<Component001>()> Make;
    int Rows;
};

std::vector<PartialCase> PartialCases()
{
    auto base = [](auto make, std::map<int, double> extra) {
        return [make, extra]() {
            std::unique_ptr<Component001> c = make();
            Set(*c, kBaseState);
            Set(*c, extra);
            return c;
        };
    };
    auto rated = [](int returnIsMinimum) {
        return [returnIsMinimum]() {
            auto w = std::make_unique<EnergyWheel002>();
            Set(*w, RatedState());
            w->SetReturnIsMinimum(returnIsMinimum);
            return std::unique_ptr<Component001>(std::move(w));
        };
    };
    return {
        {"EnergyWheel001_14rows", base([] { return std::make_unique<EnergyWheel001>(); }, {}), 14},
        {"SensibleWheel001",
         base([] { return std::make_unique<SensibleWheel001>(); },
              {{SensibleWheel001::EFFECT_P, 0.8}, {SensibleWheel001::EFFECT_R, 0.7}, {SensibleWheel001::TS, 85}}),
         16},
        {"DessicantWheel002",
         base([] { return std::make_unique<DessicantWheel002>(); },
              {{DessicantWheel002::EFFECT_M, 0.7}, {DessicantWheel002::EFFECT_H, 0.1},
               {DessicantWheel002::ToIDEAL_PROCESS, 105}, {DessicantWheel002::HUMoIDEAL_PROCESS, 0.009}}),
         18},
        {"EnergyWheel002_12rowsOfTheBase_SupplyMinimum", rated(0), 28},
        {"EnergyWheel002_ReturnMinimum", rated(1), 28},
    };
}

void PrintTo(const PartialCase& c, std::ostream* out) { *out << c.Name; }

class WheelPartials : public ::testing::TestWithParam<PartialCase> {};

TEST_P(WheelPartials, MatchCentralDifferencesOfTheRows)
{
    const PartialCase& c = GetParam();
    std::unique_ptr<Component001> comp = c.Make();
    comptest::ComponentHarness h(*comp);
    h.FreeAll();
    const auto* wheel = dynamic_cast<EnergyWheel001*>(comp.get());
    ASSERT_NE(wheel, nullptr);
    const comptest::PartialsReport r = h.CheckPartials(WheelOptions(*comp, wheel->HumidityStep()));
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.ResidualRows, c.Rows);
    EXPECT_EQ(r.PartialRows, c.Rows);
}

INSTANTIATE_TEST_SUITE_P(Classes, WheelPartials, ::testing::ValuesIn(PartialCases()),
                         [](const auto& info) { return info.param.Name; });

TEST(WheelPartials, DessicantWheel001MatchesCentralDifferences)
{
    using D = DessicantWheel001;
    D wheel;
    const std::map<int, double> state = {
        {D::PROC_EFFECT, 0.6}, {D::REGEN_EFFECT, 0.2}, {D::Mf_process, 4500}, {D::Mf_regeneration, 4000},
        {D::TIN_PROCESS, 80}, {D::TOUT_PROCESS, 130}, {D::HUMIN_PROCESS, 0.012}, {D::HUMOUT_PROCESS, 0.008},
        {D::TIN_REGEN, 200}, {D::TOUT_REGEN, 150}, {D::HUMIN_REGEN, 0.010}, {D::HUMOUT_REGEN, 0.014},
        {D::F1IN_PROCESS, -0.5}, {D::F1IN_REGEN, -0.4}, {D::F1OUT_PROCESS, -0.45}, {D::F2IN_PROCESS, -0.02},
        {D::F2IN_REGEN, 0.1}, {D::F2OUT_PROCESS, 0.01}, {D::PATM, 14.696}};
    Set(wheel, state);
    comptest::ComponentHarness h(wheel);
    h.FreeAll();
    comptest::PartialsOptions o;
    o.RelTol = 1e-6;
    o.MinStep = 1e-7;
    for (int v : {D::TIN_PROCESS, D::TOUT_PROCESS, D::TIN_REGEN, D::TOUT_REGEN}) o.Forward.push_back({v, 0.1, {}});
    for (int v : {D::HUMIN_PROCESS, D::HUMOUT_PROCESS, D::HUMIN_REGEN, D::HUMOUT_REGEN})
        o.Forward.push_back({v, 1e-4, {}});
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.PartialRows, 10);
}

}  // namespace
