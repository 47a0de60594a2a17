// Port mapping of the refrigerant component classes: which variable each
// port operation names, as links and state points use them.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "components/refrigerant/ConcMixer.h"
#include "network/ComponentFactory.h"
#include "tests/support/SolutionFluid.h"

namespace {

// Builds each component class from its type number through the factory, sets a mode on parameter 0
// where the row gives one, and compares six port lookups with the variable indices in a table. In
// those indices, -1 means that the port has no such variable. Two further tests drive ConcMixer002
// directly: one follows its quality variables through two evaluations, and the other checks which
// calls refuse to work before a fluid object is set.
struct PortCase {
    const char* Name;
    int Type;
    int Mode;  // MIXorSPLIT of the concentration mixers (-995: none)
    int Port;
    // GetHinID, GetHoutID, GetPinID, GetPoutID, GetMrinID, GetMroutID
    std::array<int, 6> Ids;
};

// Must differ from every mode in the table; -1 would not do, because SplitterModeMinusOne uses it
// as a real mode.
constexpr int kNone = -995;

// Splitter mode swaps each inlet/outlet pair of the mixer mapping: port 0 goes from {3, 5, 6, 8,
// 0, 2} to {5, 3, 8, 6, 2, 0}. Only mode 1 is expected to map as a mixer; 0, 2 and -1 all map as
// splitters.
const PortCase kCases[] = {
    {"LineAnyPort", 17, kNone, 3, {1, 2, 3, 4, 0, 0}},
    {"Line002Port0", 31, kNone, 0, {1, 2, 3, 4, 0, 0}},
    {"MergerHPort0", 19, kNone, 0, {3, 5, -1, -1, 0, 2}},
    {"MergerHPort1", 19, kNone, 1, {4, 5, -1, -1, 1, 2}},
    {"MergerHPort2", 19, kNone, 2, {-1, 5, -1, -1, -1, 2}},
    {"MergerPort0", 7, kNone, 0, {3, 5, 6, 8, 0, 2}},
    {"MergerPort1", 7, kNone, 1, {4, 5, 7, 8, 1, 2}},
    {"MergerPort2", 7, kNone, 2, {-1, 5, -1, 8, -1, 2}},
    {"Splitter001NoPorts", 6, kNone, 0, {-1, -1, -1, -1, -1, -1}},
    {"Splitter002Port0", 48, kNone, 0, {5, 3, 8, 6, 2, 0}},
    {"Splitter002Port1", 48, kNone, 1, {5, 4, 8, 7, 2, 1}},
    {"Splitter002Port2", 48, kNone, 2, {5, -1, 8, -1, 2, -1}},
    {"TorqueNoPorts", 27, kNone, 0, {-1, -1, -1, -1, -1, -1}},
    {"MixerPort0", 58, 1, 0, {3, 5, 6, 8, 0, 2}},
    {"MixerPort1", 58, 1, 1, {4, 5, 7, 8, 1, 2}},
    // A port of 2 or more maps like port 1.
    {"MixerPort2", 59, 1, 2, {4, 5, 7, 8, 1, 2}},
    {"SplitterModePort0", 58, 0, 0, {5, 3, 8, 6, 2, 0}},
    {"SplitterModePort5", 59, 2, 5, {5, 4, 8, 7, 2, 1}},
    {"SplitterModeMinusOne", 58, -1, 1, {5, 4, 8, 7, 2, 1}},
};

void PrintTo(const PortCase& c, std::ostream* out)
{
    *out << c.Name;
}

class RefrigerantPorts : public ::testing::TestWithParam<PortCase> {};

TEST_P(RefrigerantPorts, NameTheVariablesOfThePort)
{
    const PortCase& c = GetParam();
    std::unique_ptr<Component001> component = NewComponentOfType(c.Type);
    ASSERT_NE(component, nullptr);
    if (c.Mode != kNone) {
        bool ok = false;
        // Only IntValue is written, so the mapping has to depend on it and not on Value.
        component->GetParameter(0, ok).IntValue = c.Mode;
    }
    const int p = c.Port;
    const std::array<int, 6> ids = {component->GetHinID(p),  component->GetHoutID(p), component->GetPinID(p),
                                    component->GetPoutID(p), component->GetMrinID(p), component->GetMroutID(p)};
    EXPECT_EQ(ids, c.Ids);
    int m = 0, pr = 0, t = 0, x = 0;
    // The combined lookups are expected to return -1 for every class and port, even where the
    // single lookups above name variables.
    EXPECT_EQ(component->GetInPortIDs(p, m, pr, t, x), -1);
    EXPECT_EQ(component->GetOutPortIDs(p, m, pr, t, x), -1);
}

INSTANTIATE_TEST_SUITE_P(Classes, RefrigerantPorts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ConcMixer002, QualitiesAreFixedAtTheFirstEvaluationAndFollowEveryLater)
{
    comptest::SolutionFluid fluid;
    ConcMixer002 mixer;
    mixer.SetFluidObject(&fluid, 0);
    const double state[] = {100, 300, 400, 560, 50, 300, 100, 100, 100, 0.2, 0.6, 0.5};
    bool ok = false;
    for (int i = 0; i < 12; ++i) mixer.GetSolvVariable(i, ok).Value = state[i];
    // The qualities must start free, or the Fixed checks after the evaluation would prove nothing.
    for (int q : {ConcMixer001::Quality0, ConcMixer001::Quality1, ConcMixer001::Qualitytot})
        EXPECT_FALSE(mixer.GetSolvVariable(q, ok).Fixed);
    ASSERT_EQ(mixer.CalcResiduals(), 0);
    // Vapour, liquid and two-phase at (300 - hl) / (hv - hl) at X 0.5.
    const double hl = comptest::SolutionFluid::TwoPhaseH(100, 0, 0.5);
    const double hv = comptest::SolutionFluid::TwoPhaseH(100, 1, 0.5);
    const double expected[] = {1.0, 0.0, (300 - hl) / (hv - hl)};
    const int qualities[] = {ConcMixer001::Quality0, ConcMixer001::Quality1, ConcMixer001::Qualitytot};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(mixer.GetSolvVariable(qualities[k], ok).Fixed);
        EXPECT_NEAR(mixer.GetSolvVariable(qualities[k], ok).Value, expected[k], 1e-12);
    }
    // Only the total enthalpy changes, so hl and hv still apply; the quality must be recomputed
    // although it is already fixed.
    mixer.GetSolvVariable(ConcMixer001::Ht, ok).Value = 200;
    ASSERT_EQ(mixer.CalcResiduals(), 0);
    EXPECT_NEAR(mixer.GetSolvVariable(ConcMixer001::Qualitytot, ok).Value, (200 - hl) / (hv - hl), 1e-12);
}

TEST(ConcMixer001, WithoutAFluidObjectTheBuildStepRefusesAndNoRowIsFormed)
{
    ErrLog log;
    ConcMixer002 mixer;
    mixer.SetErrLog(&log);
    EXPECT_EQ(mixer.LetCoefficients(), -1);
    // The logged prefix names the base class even for a ConcMixer002; type 59 tells them apart.
    EXPECT_EQ(log.GetText(), "ConcMixer001::LetCoefficients.component 0 (type 59): Fluid object is not ready!");
    EXPECT_EQ(mixer.CalcResiduals(), -1);
    ResidualVector v;
    v.Allocate(13);
    EXPECT_EQ(mixer.GetResiduals(v), -1);
    // No row may be left behind by the refused call.
    EXPECT_EQ(v.GetRow(), 0);
    PartialMatrix m;
    m.Allocate(25);
    EXPECT_EQ(mixer.GetPartials(m), -1);
    // Unlike the calls above, the self-guess reports success without a fluid.
    EXPECT_EQ(mixer.SelfGuess(), 0);
}

}  // namespace
