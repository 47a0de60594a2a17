// The shared component check on every refrigerant component class at two
// states: analytic partials against central differences of the pushed
// rows, row counts, and mass, energy and species closure over the ports
// once the class's own rows are solved.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/refrigerant/ConcMixer.h"
#include "components/refrigerant/LineLoss.h"
#include "components/refrigerant/Merger.h"
#include "components/refrigerant/Splitter.h"
#include "components/refrigerant/TorqueToPow.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SolutionFluid.h"

namespace {

using comptest::ComponentHarness;

// A derived line of three circuits: the flow in the drop law is per circuit.
class ThreeCircuitLine : public LineLoss002 {
public:
    ThreeCircuitLine() { FlowScale = 3.0; }
};

void SetValues(Component001& c, const std::vector<double>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        bool ok = false;
        c.GetSolvVariable(static_cast<int>(i), ok).Value = values[i];
    }
}

void SetParameter(Component001& c, int index, double value)
{
    bool ok = false;
    Parameter& p = c.GetParameter(index, ok);
    p.Value = value;
    p.IntValue = static_cast<int>(value);
}

comptest::SolutionFluid& Solution()
{
    static comptest::SolutionFluid fluid;
    return fluid;
}

struct Case {
    std::string Name;
    std::function<std::unique_ptr<Component001>()> Make;  // at the state of the case
    comptest::PartialsOptions Options{};
    // Closure once these variables are solved from the class's rows (none:
    // the class conserves nothing).
    std::vector<int> Unknowns{};
    std::vector<int> InPorts{}, OutPorts{};
    std::vector<int> HeatIn{}, HeatOut{};
    // Species fraction variables of the inlet and outlet streams, in port order.
    std::vector<int> InSpecies{}, OutSpecies{};
    // Flows of a class without ports, tied to the system by variable links.
    std::vector<int> InFlows{}, OutFlows{};
};

template <class T>
std::function<std::unique_ptr<Component001>()> Line(std::vector<double> values, double n = 1.8)
{
    return [values, n] {
        auto c = std::make_unique<T>();
        if constexpr (std::is_base_of_v<LineLoss002, T>) {
            SetParameter(*c, LineLoss002::RefDP, 5.0);
            SetParameter(*c, LineLoss002::Mf_Refe, 400.0);
            SetParameter(*c, LineLoss002::N, n);
            EXPECT_EQ(c->LetCoefficients(), 0);
        }
        SetValues(*c, values);
        return c;
    };
}

template <class T>
std::function<std::unique_ptr<Component001>()> Plain(std::vector<double> values, std::vector<double> params = {})
{
    return [values, params] {
        auto c = std::make_unique<T>();
        for (std::size_t i = 0; i < params.size(); ++i) SetParameter(*c, static_cast<int>(i), params[i]);
        SetValues(*c, values);
        return c;
    };
}

template <class T>
std::function<std::unique_ptr<Component001>()> Mixer(int mode, std::vector<double> values)
{
    return [mode, values] {
        auto c = std::make_unique<T>();
        c->SetFluidObject(&Solution(), 0);
        c->SetSubstanceName0("SOLUTION");
        SetParameter(*c, 0, mode);
        EXPECT_EQ(c->LetCoefficients(), 0);
        SetValues(*c, values);
        return c;
    };
}

// The property rows of the mixers are forward differences in the pressures,
// enthalpies and concentrations of their ports.
comptest::PartialsOptions MixerOptions()
{
    comptest::PartialsOptions o;
    using M = ConcMixer001;
    for (int v : {M::P0, M::P1, M::Pt}) o.Forward.push_back({v, M::kPressureStep, {}});
    for (int v : {M::H0, M::H1, M::Ht}) o.Forward.push_back({v, M::kEnthalpyStep, {}});
    for (int v : {M::X0, M::X1, M::Xt}) o.Forward.push_back({v, M::kConcentrationStep, {}});
    return o;
}

using M = ConcMixer001;
// Solution states at 100 psia: branch 0 at X 0.2, branch 1 at X 0.6, the
// total at X 0.5. Mixer: vapour branch 0 (560 Btu/lb), liquid branch 1 (50),
// two-phase total (300). Splitter: liquid branch 0 (40), two-phase branch 1
// (300), vapour total (560).
const std::vector<double> kMixerState = {100, 300, 400, 560, 50, 300, 100, 100, 100, 0.2, 0.6, 0.5, 150, 0.5, 120,
                                         180, 100, 140, 130, 126, 30, -0.4};
const std::vector<double> kSplitterState = {150, 250, 400, 40, 300, 560, 101, 100.5, 99, 0.2, 0.6, 0.5, -80, 1.5, 118,
                                            70, 140, 200, 133, 128, -0.5, -0.1};
const std::vector<int> kMixer001Unknowns = {M::Ft, M::Ht, M::Pt, M::Xt, M::P0, M::TSAT0};
const std::vector<int> kMixerAsSplitterUnknowns = {M::F0, M::H0, M::P0, M::X1, M::P1, M::TSAT0};
const std::vector<int> kMixer002Extra = {M::T0, M::T1, M::Ttot, M::TSAT1, M::TSATTOT, M::SUB1, M::SUBTOT};

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Case kCases[] = {
    // The simple line takes DH out of the stream with no heat record to
    // book it on: nothing to close.
    {"LineLoss001", Line<LineLoss001>({300, 110, 104, 200, 191, 6, 4})},
    {"LineLoss001Reversed", Line<LineLoss001>({20, -15, -12, 35, 36, -1, -3})},
    {"LineLoss002", Line<LineLoss002>({300, 110, 104, 200, 191, 6, 4, 1100, 1.2}), {}, {2, 4, 5, 7}, {0}, {0}, {},
     {LineLoss002::DQ}},
    {"LineLoss002ThreeCircuits", Line<ThreeCircuitLine>({900, 95, 97, 150, 149, 1, -2, -1700, 0.8}, 2.0), {},
     {2, 4, 5, 7}, {0}, {0}, {}, {LineLoss002::DQ}},
    {"MergerMrH002", Plain<MergerMrH002>({100, 300, 380, 50, 110, 90}), {}, {2, 5}, {0, 1}, {0}},
    {"MergerMrH002OneInletDry", Plain<MergerMrH002>({0, 250, 240, 70, 20, 25}), {}, {2, 5}, {0, 1}, {0}},
    {"Merger001", Plain<Merger001>({100, 300, 380, 50, 110, 90, 150, 149, 140, 2}), {}, {2, 5, 6, 8}, {0, 1}, {0}},
    {"Merger001Unequal", Plain<Merger001>({40, 15, 60, -10, 30, 5, 80, 95, 70, 0.5}), {}, {2, 5, 6, 8}, {0, 1}, {0}},
    {"Splitter001", Plain<Splitter001>({400, 150, 240}), {}, {0}, {}, {}, {}, {}, {}, {}, {0}, {1, 2}},
    {"Splitter001Uneven", Plain<Splitter001>({75, 0, 80}), {}, {2}, {}, {}, {}, {}, {}, {}, {0}, {1, 2}},
    {"Splitter002", Plain<Splitter002>({150, 250, 390, 100, 100, 95, 203, 202, 200, 3}), {}, {2, 5, 6, 7}, {0}, {0, 1}},
    {"Splitter002Uneven", Plain<Splitter002>({10, 290, 310, 60, 80, 75, 40, 41, 39, 0.5}), {}, {2, 5, 6, 7}, {0}, {0, 1}},
    {"TorqueToPow001", Plain<TorqueToPow001>({50, 3000, 15000}, {0.10471975511965977})},
    {"TorqueToPow001Reversing", Plain<TorqueToPow001>({-12, 1750, -2000}, {1.0 / 9.5488})},
    // Q is removed from a mixer; a splitter's total comes in with Q added.
    {"ConcMixer001Mixer", Mixer<ConcMixer001>(1, kMixerState), MixerOptions(), kMixer001Unknowns, {0, 1}, {0}, {},
     {M::Q}, {M::X0, M::X1}, {M::Xt}},
    {"ConcMixer001Splitter", Mixer<ConcMixer001>(0, kSplitterState), MixerOptions(), kMixerAsSplitterUnknowns, {0},
     {0, 1}, {M::Q}, {}, {M::Xt}, {M::X0, M::X1}},
    {"ConcMixer002MixerTwoPhaseTotal", Mixer<ConcMixer002>(1, kMixerState), MixerOptions(),
     Join(kMixer001Unknowns, kMixer002Extra), {0, 1}, {0}, {}, {M::Q}, {M::X0, M::X1}, {M::Xt}},
    {"ConcMixer002SplitterTwoPhaseBranch", Mixer<ConcMixer002>(2, kSplitterState), MixerOptions(),
     Join(kMixerAsSplitterUnknowns, kMixer002Extra), {0}, {0, 1}, {M::Q}, {}, {M::Xt}, {M::X0, M::X1}},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.Name;
}

class RefrigerantPartials : public ::testing::TestWithParam<Case> {};

TEST_P(RefrigerantPartials, AnalyticPartialsMatchCentralDifferences)
{
    const Case& c = GetParam();
    std::unique_ptr<Component001> component = c.Make();
    ComponentHarness h(*component);
    h.FreeAll();
    ASSERT_EQ(h.Columns().size(), static_cast<std::size_t>(component->GetSolvVariableCount()) -
                                      (dynamic_cast<ConcMixer002*>(component.get()) != nullptr ? 3u : 0u));
    const comptest::PartialsReport r = h.CheckPartials(c.Options);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.ResidualRows, component->GetResidualCount());
    EXPECT_EQ(r.PartialRows, component->GetResidualCount());
}

class RefrigerantClosure : public ::testing::TestWithParam<Case> {};

TEST_P(RefrigerantClosure, SolvedRowsCloseTheBalancesOverThePorts)
{
    const Case& c = GetParam();
    std::unique_ptr<Component001> component = c.Make();
    ComponentHarness h(*component);
    ASSERT_TRUE(h.Free(c.Unknowns)) << h.Message();
    // Away from a solution the balances do not close ...
    comptest::ClosureStreams streams = h.PortStreams(c.InPorts, c.OutPorts);
    streams.HeatIn = c.HeatIn;
    streams.HeatOut = c.HeatOut;
    for (std::size_t i = 0; i < c.InSpecies.size(); ++i) streams.In[i].Species = c.InSpecies[i];
    for (std::size_t i = 0; i < c.OutSpecies.size(); ++i) streams.Out[i].Species = c.OutSpecies[i];
    for (int f : c.InFlows) streams.In.push_back(comptest::Stream{f, -1, -1});
    for (int f : c.OutFlows) streams.Out.push_back(comptest::Stream{f, -1, -1});
    EXPECT_FALSE(h.Closure(streams).Closes(1e-6));
    // ... and once the class's own rows hold, they do.
    ASSERT_TRUE(h.Solve(1e-9));
    const comptest::ClosureReport r = h.Closure(streams);
    EXPECT_TRUE(r.Closes(1e-10)) << "mass " << r.Mass << ", energy " << r.Energy << ", species " << r.Species;
}

std::vector<Case> ConservingCases()
{
    std::vector<Case> cases;
    for (const Case& c : kCases)
        if (!c.Unknowns.empty()) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Classes, RefrigerantPartials, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.Name; });
INSTANTIATE_TEST_SUITE_P(Classes, RefrigerantClosure, ::testing::ValuesIn(ConservingCases()),
                         [](const auto& info) { return info.param.Name; });

// The liquid-desiccant mixer derives from ConcMixer001 without the
// saturation row: five rows, and the harness counts them.
class DesiccantMixerProbe : public ConcMixer001 {
public:
    DesiccantMixerProbe()
    {
        TypeID = kDesiccantMixerType;
        SetResidualCount(5);
    }
};

TEST(ConcMixer001, TheDesiccantMixerTypeSkipsTheSaturationRow)
{
    DesiccantMixerProbe probe;  // no fluid object: its rows need none
    SetParameter(probe, 0, 1);
    SetValues(probe, kMixerState);
    ComponentHarness h(probe);
    h.FreeAll();
    const comptest::PartialsReport r = h.CheckPartials();
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.PartialRows, 5);
    EXPECT_EQ(r.ResidualRows, 5);
}

}  // namespace
