// The shared component check on the ejectors (K fixed), the isentropic and
// critical expansions and the momentum mixer: every analytic partial
// against central differences of the class's own pushed rows, the row
// counts of both slots, and the ejectors' mass and energy closure once
// their rows are solved.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/refrigerant/Ejector.h"
#include "components/refrigerant/Expansion.h"
#include "components/refrigerant/MomentumMixer.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/IdealGasVapour.h"

namespace {

using comptest::ComponentHarness;

// A vapour of large cp, so that the entropy step of 0.1 Btu/(lb R) of the
// expansion rows stays inside the vapour tables.
comptest::SyntheticRefrigerant& Vapour()
{
    static comptest::SyntheticRefrigerant fluid(comptest::IdealGasVapour(30.0));
    return fluid;
}

void SetValues(Component001& c, const std::vector<double>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        bool ok = false;
        c.GetSolvVariable(static_cast<int>(i), ok).Value = values[i];
    }
}

struct Case {
    std::string Name;
    std::function<std::unique_ptr<Component001>()> Make;
    comptest::PartialsOptions Options{};
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.Name;
}

template <class T>
std::function<std::unique_ptr<Component001>()> EjectorAt(std::vector<double> values, double K)
{
    return [values, K] {
        auto c = std::make_unique<T>();
        c->SetPressureRatio(K);
        SetValues(*c, values);
        return c;
    };
}

template <class T>
std::function<std::unique_ptr<Component001>()> OnVapour(std::vector<double> values, std::vector<double> params)
{
    return [values, params] {
        auto c = std::make_unique<T>();
        c->SetFluidObject(&Vapour().Object(), 0);
        c->SetSubstanceName0(Vapour().Name());
        for (std::size_t i = 0; i < params.size(); ++i) {
            bool ok = false;
            c->GetParameter(static_cast<int>(i), ok).Value = params[i];
        }
        SetValues(*c, values);
        return c;
    };
}

// The property rows of the expansions: forward differences of step 0.1 in
// the variables where a property enters.
comptest::PartialsOptions ExpansionOptions()
{
    using E = IsentropicExpansion001;
    comptest::PartialsOptions o;
    o.Forward = {{E::H_in, E::kStep, {0}},
                 {E::P_in, E::kStep, {0}},
                 {E::P_out, E::kStep, {1, 3}},
                 {E::SIN, E::kStep, {1}},
                 {E::H_out, E::kStep, {3}}};
    return o;
}

comptest::PartialsOptions MixerOptions()
{
    using M = MomentumMixer001;
    comptest::PartialsOptions o;
    o.Forward = {{M::Pout, M::kStep, {3}}, {M::Hout, M::kStep, {3}}};
    return o;
}

// Expansion states on the vapour: 1000 kPa (145 psia), 100 C in; 800 kPa out.
const double kHin = (200000.0 + 30.0 * (8314.46 / 86.468) * 100.0) / 2326.0;
const std::vector<double> kExpansion = {145.0, 116.0, kHin, kHin - 1.5, 300.0, 0.35, 6.0e5};
// Mixer states: streams at 80 and 81 psia, about 13 C of superheat.
const std::vector<double> kMixer = {80.0, 81.0, 80.5, 100.0, 95.0, 97.0, 200.0, 300.0, 500.0, 5.0e5, 3.0e5, 3.5e5};
const std::vector<double> kMixerAreas = {1e-4, 0.0, 3e-4, 0.9};

const Case kCases[] = {
    {"Ejector001", EjectorAt<Ejector001>({200, 150, 330, 210, 195, 200, 150, 80, 100, 15}, 1.2)},
    {"Ejector001BelowSuction", EjectorAt<Ejector001>({20, 400, 430, 215, 190, 192, 300, 40, 35, -4}, 0.8)},
    {"Ejector002", EjectorAt<Ejector002>({600, 80, 690, 216, 177, 210, 300, 40, 130, 85}, 2.0)},
    {"IsentropicExpansion001", OnVapour<IsentropicExpansion001>(kExpansion, {2e-4, 0.85}), ExpansionOptions()},
    {"CriticalExpansion002", OnVapour<CriticalExpansion002>(kExpansion, {2e-4, 0.85}), ExpansionOptions()},
    {"MomentumMixer001", OnVapour<MomentumMixer001>(kMixer, kMixerAreas), MixerOptions()},
};

class NozzleComponentPartials : public ::testing::TestWithParam<Case> {};

TEST_P(NozzleComponentPartials, AnalyticPartialsMatchCentralDifferences)
{
    ASSERT_TRUE(Vapour().Ready());
    const Case& c = GetParam();
    std::unique_ptr<Component001> component = c.Make();
    ComponentHarness h(*component);
    h.FreeAll();
    ASSERT_EQ(h.Columns().size(), static_cast<std::size_t>(component->GetSolvVariableCount()));
    const comptest::PartialsReport r = h.CheckPartials(c.Options);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.ResidualRows, component->GetResidualCount());
    EXPECT_EQ(r.PartialRows, component->GetResidualCount());
}

INSTANTIATE_TEST_SUITE_P(Classes, NozzleComponentPartials, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.Name; });

TEST(NozzleComponentPartials, MomentumMixerCountsFourParametersAndPushesFourRows)
{
    MomentumMixer001 m;
    EXPECT_EQ(m.GetParameterCount(), 4);
    EXPECT_EQ(m.GetResidualCount(), 4);
    bool ok = false;
    EXPECT_EQ(m.GetParameter(1, ok).Key, "NNN");
    EXPECT_EQ(m.GetParameter(2, ok).Key, "FLOWAREA_B");
}

// Solved for the outlet, an ejector closes mass and energy over its ports,
// and its outlet pressure is the K-scaled mean of the inlet pressures.
class EjectorClosure : public ::testing::TestWithParam<Case> {};

TEST_P(EjectorClosure, SolvedRowsCloseMassAndEnergy)
{
    std::unique_ptr<Component001> component = GetParam().Make();
    ComponentHarness h(*component);
    ASSERT_TRUE(h.Free({Ejector001::M, Ejector001::H, Ejector001::Pout, Ejector001::Dp})) << h.Message();
    ASSERT_TRUE(h.Solve());
    const comptest::ClosureReport r = h.Closure(h.PortStreams({0, 1}, {0}));
    EXPECT_TRUE(r.Closes(1e-10)) << r.Mass << " " << r.Energy;
    bool ok = false;
    const double m1 = component->GetSolvVariable(0, ok).Value, m2 = component->GetSolvVariable(1, ok).Value;
    const double p1 = component->GetSolvVariable(6, ok).Value, p2 = component->GetSolvVariable(7, ok).Value;
    const double K = dynamic_cast<Ejector001&>(*component).GetPressureRatio();
    EXPECT_NEAR(component->GetSolvVariable(8, ok).Value, (m1 * p1 + m2 * p2) / ((m1 + m2) * K), 1e-9);
    EXPECT_NEAR(component->GetSolvVariable(9, ok).Value, component->GetSolvVariable(8, ok).Value - p2, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Ejectors, EjectorClosure, ::testing::ValuesIn(std::vector<Case>(kCases, kCases + 3)),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
