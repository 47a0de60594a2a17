// What the exchanger classes do beyond their rows: the effectiveness from
// UA against the textbook closed forms (Incropera and DeWitt), the UA root,
// the refits between solves, the side-1 temperature, the substance numbers
// of the P rows, the guesses, zero flows and the log mean's degenerate ends.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "components/hx/ENTU.h"
#include "components/hx/EffectHX.h"
#include "components/hx/EffectivenessHX.h"
#include "components/hx/UAATD.h"
#include "network/ComponentFactory.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "tests/components/HXBuild.h"
#include "tests/components/HXTestFluid.h"
#include "tests/support/ComponentHarness.h"

namespace {

using H = EffectivenessHX001;
using H2 = EffectivenessHX002;
using H4 = EffectivenessHX004;

// Returns the component's own record by reference, so tests can set values and flags in place. The
// ok flag is dropped: callers must pass a valid index.
SolvVariable& Var(Component001& c, int i)
{
    bool ok = false;
    return c.GetSolvVariable(i, ok);
}

// Fills both the real and the integer of the record, so a test need not know which one the class
// reads. The integer is truncated: 0.3 leaves 0 there.
void SetParameter(Component001& c, int i, double value)
{
    bool ok = false;
    Parameter& p = c.GetParameter(i, ok);
    p.Value = value;
    p.IntValue = static_cast<int>(value);
}

// The exchanger classes write to one shared log object, so no component is passed.
bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

// ---- Effectiveness from UA ----------------------------------------------------------

struct EffectivenessCase {
    const char* Name;
    int Code;
    // Cr is the side-1 capacity over the side-0 capacity and may exceed 1. Shells counts shell
    // passes; among these rows only code 7 has more than one.
    double Ntu, Cr, Shells, Expected;
};

// Textbook values to five places.
const EffectivenessCase kEffectiveness[] = {
    {"PhaseChange", 0, 1, 0.5, 1, 0.63212},
    {"CounterFlow", 1, 1, 0.5, 1, 0.56473},
    {"ParallelFlow", 2, 1, 0.5, 1, 0.51791},
    {"CrossFlowCminMixed", 4, 1, 0.5, 1, 0.54476},
    {"CrossFlowCmaxMixed", 5, 1, 0.5, 1, 0.54197},
    {"OneShellPass", 6, 1, 0.5, 1, 0.53994},
    // At NTU 2 the unmixed cross flow and the C_min-mixed one part.
    {"CrossFlowUnmixedNtu2", 3, 2, 0.5, 1, 0.73876},
    {"CrossFlowCminMixedNtu2", 4, 2, 0.5, 1, 0.71755},
    {"TwoShellPassesNtu2", 7, 2, 0.5, 2, 0.75223},
    {"CounterFlowBalanced", 1, 1, 1, 1, 0.5},
    // Side 1 the larger stream: the general relation, not NTU / (NTU + 1).
    {"CounterFlowCr2", 1, 1, 2, 1, 0.38730},
    {"AnyOtherCodeIsAPhaseChange", 9, 1, 0.5, 1, 0.63212},
};

// Shows the case name in failure messages instead of the bytes of the struct.
void PrintTo(const EffectivenessCase& c, std::ostream* os) { *os << c.Name; }

class EffectivenessFromUA : public ::testing::TestWithParam<EffectivenessCase> {};

TEST_P(EffectivenessFromUA, MeetsTheTextbookValue)
{
    const EffectivenessCase& c = GetParam();
    const double m = 1000.0, cp = 0.5;
    // Starts at an impossible value, so a call that leaves the output untouched fails the last
    // check.
    double ntu = -1.0;
    // UA is rebuilt from the wanted NTU: the side-1 capacity is 1000 x 0.5 = 500, so NTU 2 means
    // UA 1000.
    const double e = H2::EffectivenessFromUA(c.Ntu * m * cp, m, cp, c.Cr, c.Shells, c.Code, ntu);
    // Half a unit in the fifth place. Counter flow at NTU 1 and Cr 0.5 gives (1 - e^-0.5) / (1 -
    // 0.5 e^-0.5) = 0.39347 / 0.69673 = 0.56473; at Cr 2 the same relation has a negative
    // numerator and denominator and still gives 0.38730.
    EXPECT_NEAR(e, c.Expected, 5e-6);
    EXPECT_DOUBLE_EQ(ntu, c.Ntu);
}

INSTANTIATE_TEST_SUITE_P(Codes, EffectivenessFromUA, ::testing::ValuesIn(kEffectiveness),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(EffectivenessFromUALimits, ShellPassesTinyRatiosAndNoFlow)
{
    double ntu = 0.0;
    for (double n : {0.4, 1.0, 3.0})
        for (double cr : {0.0, 0.5, 1.0, 1.7}) {
            // One shell pass of code 7 is code 6, at Cr 1 too.
            const double six = H2::EffectivenessFromUA(n, 1.0, 1.0, cr, 1.0, 6, ntu);
            EXPECT_NEAR(H2::EffectivenessFromUA(n, 1.0, 1.0, cr, 1.0, 7, ntu), six, 1e-12) << n << " " << cr;
        }
    // Code 7 at Cr 1 is 0/0 in its general form: the limit N e1 / (1 + (N - 1) e1).
    for (double shells : {2.0, 3.0}) {
        // Each shell gets an equal part of the NTU. With two shells at NTU 2, one shell at NTU 1
        // has e1 = 0.46267, and the limit is 2 x 0.46267 / 1.46267 = 0.63264.
        const double e1 = H2::EffectivenessFromUA(2.0 / shells, 1.0, 1.0, 1.0, 1.0, 6, ntu);
        const double e = H2::EffectivenessFromUA(2.0, 1.0, 1.0, 1.0, shells, 7, ntu);
        EXPECT_TRUE(std::isfinite(e));
        EXPECT_NEAR(e, shells * e1 / (1.0 + (shells - 1.0) * e1), 1e-12);
    }
    // The cross-flow forms divide by Cr: near 0 they are a phase change.
    for (int code : {3, 4, 5})
        for (double n : {0.5, 2.0})
            EXPECT_NEAR(H2::EffectivenessFromUA(n, 1.0, 1.0, 1e-7, 1.0, code, ntu), 1.0 - std::exp(-n), 1e-6)
                << code;
    // Without side-1 capacity there is no NTU.
    ntu = 42.0;
    // Zero side-1 flow would divide UA by 0. The function returns -1 instead and leaves the
    // caller's NTU as it was, which the marker 42 shows.
    EXPECT_EQ(H2::EffectivenessFromUA(100.0, 0.0, 1.0, 0.0, 1.0, 1, ntu), -1.0);
    EXPECT_EQ(ntu, 42.0);
}

// ---- The UA that yields a given effectiveness ----------------------------------

// Effectiveness given, side-1 capacity 500 Btu/h F; side 0 flow for Cr 0.5
// with its specific heat of a two-phase side (1e6).
std::unique_ptr<H2> EffectivenessGiven(int code, double effectiveness)
{
    // Builds the opposite direction to a UA-given exchanger: fixing HXEffect, with UA left free,
    // makes the effectiveness the input, and IsUAGiven() below confirms it.
    auto c = std::make_unique<H2>();
    SetParameter(*c, H::Effect_Form, code);
    Var(*c, H::HXEffect).Value = effectiveness;
    Var(*c, H::HXEffect).SetFixed(true);
    Var(*c, H::Cp).Value = 0.5;
    Var(*c, H::Mr1).Value = 1000.0;
    // This gives 0.001 lb/h, which at 1e6 is a side-0 capacity of 1000 against 500 on side 1,
    // hence Cr 0.5.
    Var(*c, H::Mr0).Value = 1000.0 * 0.5 / (1e6 * 0.5);
    EXPECT_EQ(c->LetCoefficients(), 0);
    EXPECT_FALSE(c->IsUAGiven());
    return c;
}

TEST(EffectivenessHX002Root, TheUAOfAGivenEffectivenessYieldsItBack)
{
    for (int code = 0; code <= 7; ++code) {
        SCOPED_TRACE(code);
        double ntu = 0.0;
        // Code 0 does not depend on Cr, so 0 here agrees with the component, whose flows still
        // amount to 0.5.
        const double cr = code == 0 ? 0.0 : 0.5;
        // UA 700 over the capacity of 500 is NTU 1.4; code 0, for example, then has the target 1 -
        // e^-1.4 = 0.7534.
        const double target = H2::EffectivenessFromUA(700.0, 1000.0, 0.5, cr, 1.0, code, ntu);
        std::unique_ptr<H2> c = EffectivenessGiven(code, target);
        // The search for UA runs inside ProcessOutputs(), after a solve, and not as part of the
        // equations.
        EXPECT_EQ(c->ProcessOutputs(), 0);
        const double ua = Var(*c, H2::UA).Value;
        EXPECT_NEAR(H2::EffectivenessFromUA(ua, 1000.0, 0.5, cr, 1.0, code, ntu), target, 1e-4);
        // The band is wide because the search is judged by effectiveness, and that changes little
        // with UA: at code 0 an error of 2 in UA moves it by only about 0.001.
        EXPECT_NEAR(ua, 700.0, 2.0);
        EXPECT_NEAR(Var(*c, H2::NTU).Value, ua / 500.0, 1e-3);
        // UA is an output here, yet it ends up marked as known, like an input.
        EXPECT_TRUE(Var(*c, H2::UA).Fixed);
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
}

TEST(EffectivenessHX002Root, NoRootIsToleratedOnlyWhenThisSearchFailed)
{
    // An effectiveness above 1 has no UA: 1e6 and the search's error cleared.
    std::unique_ptr<H2> c = EffectivenessGiven(0, 1.2);
    // A search without a root still returns 0, so the caller sees its failure only in the
    // substitute value 1e6.
    EXPECT_EQ(c->ProcessOutputs(), 0);
    EXPECT_DOUBLE_EQ(Var(*c, H2::UA).Value, 1e6);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // An error pending before the search belongs to its caller and stays.
    std::unique_ptr<H2> d = EffectivenessGiven(0, 1.2);
    // Raised before the search, so the clean-up after a failed search can be told apart from one
    // that wipes every error.
    HXErrLog.RaiseError("SomeCaller", "pending");
    EXPECT_EQ(d->ProcessOutputs(), 0);
    EXPECT_DOUBLE_EQ(Var(*d, H2::UA).Value, 1e6);
    // The flag and its text survive although this search failed too; only an error that the search
    // itself raised may be cleared.
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_TRUE(LogHas("pending"));
    // With UA given there is nothing to find.
    H2 given;
    Var(given, H::Cp).Value = 0.5;
    Var(given, H2::UA).SetFixed(true);
    Var(given, H2::UA).Value = 123.0;
    EXPECT_EQ(given.LetCoefficients(), 0);
    EXPECT_EQ(given.ProcessOutputs(), 0);
    // A given UA must come back untouched, not replaced by a value found from the effectiveness.
    EXPECT_DOUBLE_EQ(Var(given, H2::UA).Value, 123.0);
}

// ---- Refits ------------------------------------------------------------------------

template <class T>
class Counted : public T {
public:
    // Opens the inherited update counter to the tests, so damping can be reached without running
    // sixteen updates first. The this-> is required because the member belongs to a base that
    // depends on T.
    void SetCounter(int n) { this->UpdateCounter = n; }
};

// One object serves all refit cases, and components keep a pointer to it, so it has to outlive
// them. Its Quality stays as the last case set it; cases that depend on the quality set it
// themselves.
hxtest::SmoothFluid& Side0Fluid()
{
    static hxtest::SmoothFluid fluid;
    return fluid;
}

// Side-1 state of the refits: 20 Btu/lb over 20 F, cp 1.0; side 0 at 150 psia.
template <class T>
std::unique_ptr<Counted<T>> Refitted(bool uaGiven, int counter = 0)
{
    // The starting Cp of 0.8 differs from the 1.0 that the side-1 state implies, (80 - 60) / (100
    // - 80), so a refit that refreshes Cp can be seen.
    auto c = std::make_unique<Counted<T>>();
    Var(*c, H::Cp).Value = 0.8;
    Var(*c, H::Mr0).Value = 400.0;
    Var(*c, H::Mr1).Value = 1000.0;
    Var(*c, H::H1_IN).Value = 80.0;
    Var(*c, H::H1_OUT).Value = 60.0;
    Var(*c, H::TIN1).Value = 100.0;
    Var(*c, H::TOUT1).Value = 80.0;
    Var(*c, H::P0_IN).Value = 150.0;
    Var(*c, H::HXEffect).Value = 0.6;
    // Exactly one of UA and effectiveness is fixed, and that flag decides which of the two the
    // refit works out.
    if (uaGiven) {
        Var(*c, H2::UA).Value = 500.0;
        Var(*c, H2::UA).SetFixed(true);
    } else {
        Var(*c, H::HXEffect).SetFixed(true);
    }
    c->SetFluidObject(&Side0Fluid(), 0);
    EXPECT_EQ(c->LetCoefficients(), 0);
    // Set after LetCoefficients(), so this number is what the first UpdateModel() finds.
    c->SetCounter(counter);
    return c;
}

struct RefitCase {
    const char* Name;
    std::function<std::unique_ptr<Component001>()> Make;
    // The length of this list also sets how many updates the test runs.
    std::vector<int> Results;  // of the updates in a row
    int Lines;                 // "Update Dev E: " lines written
    std::function<void(Component001&)> Check;
    // Called ahead of each update with its zero-based index, to disturb the component between two
    // solves; by default it does nothing.
    std::function<void(Component001&, int)> Before = [](Component001&, int) {};
};

// NTU is 500 / (1000 x 1.0) = 0.5, so the effectiveness of form 0 is 0.39347.
const double kEps = 1.0 - std::exp(-0.5);  // UA 500 on 1000 lb/h of cp 1.0

// What an index means depends on the class: the effectiveness exchangers hold the effectiveness at
// 0 and Cp at 1, while the simple exchanger holds its Cp at 0.
double Reduced(Component001& c, int i)
{
    bool ok = false;
    return c.GetReducedVariable(i, ok).Value;
}

// With tin1 at 80 F and the exit guessed at 56 F, the mean temperature for the specific heat is 68
// F. The tinKnown flag decides whether the refit may use the inlet at all.
std::unique_ptr<Component001> Simple(double tin1, bool tinKnown, int fluid, int counter = 0)
{
    auto c = std::make_unique<Counted<EffectHXSimple001>>();
    SetParameter(*c, EffectHXSimple001::FLDID1, fluid);
    Var(*c, EffectHXSimple001::Tin1).Value = tin1;
    Var(*c, EffectHXSimple001::Tin1).SetFixed(tinKnown);
    Var(*c, EffectHXSimple001::Tout1).SetGuess(56.0);
    Var(*c, EffectHXSimple001::PRESS).Value = 30.0;
    Var(*c, EffectHXSimple001::Humin).Value = 0.0;
    c->SetCounter(counter);
    return c;
}

// Type 86 with side 0 at quality x entering at t0 [F] on the smooth fluid.
std::unique_ptr<Component001> Side0Of004(double x, double t0)
{
    // Temperature and enthalpy of the side-0 inlet are set to the same state of the smooth fluid,
    // since the refit compares enthalpies half a degree apart around it.
    auto c = Refitted<H4>(true);
    Side0Fluid().Quality = x;
    Var(*c, H4::TIN0).Value = t0;
    Var(*c, H::H0_IN).Value = hxtest::SmoothFluid::H(t0);
    return c;
}

// A half-degree enthalpy difference dh [Btu/lb] as the side-0 cp.
void ExpectSide0Cp(Component001& c, double dh)
{
    // The liquid case steps from 90 F down to 89.5 F, the vapour case from 140 F up to 140.5 F:
    // each step leads away from saturation. The cast holds only for type 86.
    EXPECT_NEAR(static_cast<H4&>(c).GetSide0Cp(), dh / 0.5, 1e-12);
}

// In the result lists 1 means the refit moved a value and wants another solve, 0 means it is
// settled, and -1 means it failed. The rows that return 1 write one line for it; those returning 0
// or -1 write none.
const RefitCase kRefits[] = {
    {"UAGivenConvergesWithItsLines", [] { return Refitted<H2>(true); }, {1, 0}, 1,
     [](Component001& c) {
         EXPECT_NEAR(Var(c, H::HXEffect).Value, kEps, 1e-12);
         EXPECT_NEAR(Var(c, H2::NTU).Value, 0.5, 1e-12);
         EXPECT_DOUBLE_EQ(Var(c, H::Cp).Value, 1.0);
         EXPECT_NEAR(Reduced(c, 0), kEps, 1e-12);
         EXPECT_DOUBLE_EQ(Reduced(c, 1), 1.0);
         EXPECT_TRUE(Var(c, H::HXEffect).Fixed && Var(c, H::Cp).Fixed && Var(c, H2::NTU).Fixed);
     }},
    // The counter is compared with 15 before it rises: the 17th update damps.
    {"DampedFromThe17thUpdate", [] { return Refitted<H2>(true, 16); }, {1}, 1,
     [](Component001& c) {
         // A damped update averages the new value with the stored previous one, which starts at
         // 0.36 and not at the component's Cp of 0.8: the result is 0.68.
         EXPECT_DOUBLE_EQ(Var(c, H::Cp).Value, (1.0 + 0.36) / 2.0);
         // The previous effectiveness starts at 0.7 in the same way, so the average is about
         // 0.5467.
         EXPECT_NEAR(Var(c, H::HXEffect).Value, (kEps + 0.7) / 2.0, 1e-12);
     }},
    {"NotDampedAtThe16thUpdate", [] { return Refitted<H2>(true, 15); }, {1}, 1,
     [](Component001& c) {
         // One update earlier there is no averaging: the new values are taken whole.
         EXPECT_DOUBLE_EQ(Var(c, H::Cp).Value, 1.0);
         EXPECT_NEAR(Var(c, H::HXEffect).Value, kEps, 1e-12);
     }},
    // Cp is still refreshed for the next solve.
    {"EffectivenessGivenReportsNoChange", [] { return Refitted<H2>(false); }, {0, 0}, 0,
     [](Component001& c) {
         // The given effectiveness is an input, so the refit must not overwrite it with one made
         // from UA.
         EXPECT_DOUBLE_EQ(Var(c, H::HXEffect).Value, 0.6);
         EXPECT_DOUBLE_EQ(Var(c, H::Cp).Value, 1.0);
         EXPECT_DOUBLE_EQ(Reduced(c, 1), 1.0);
     }},
    {"EqualSide1TemperaturesGiveTheUpperLimit",
     [] {
         auto c = Refitted<H2>(true);
         // A temperature difference of 5e-5 F would make the quotient 20 / 5e-5 = 400000; it
         // counts as equal temperatures and gives the limit 10.
         Var(*c, H::TOUT1).Value = 100.0 - 5e-5;
         return c;
     },
     {1}, 1, [](Component001& c) { EXPECT_DOUBLE_EQ(Var(c, H::Cp).Value, 10.0); }},
    {"NoSide1FlowKeepsThePreviousEffectiveness",
     [] {
         auto c = Refitted<H2>(true);
         // Without side-1 capacity there is no NTU, so the refit has nothing to compute. It
         // reports no change instead of a failure.
         Var(*c, H::Mr1).Value = 0.0;
         return c;
     },
     {0}, 0, [](Component001& c) { EXPECT_DOUBLE_EQ(Var(c, H::HXEffect).Value, 0.6); }},
    {"NoSide0FlowFailsACounterFlowRefit",
     [] {
         auto c = Refitted<H2>(true);
         SetParameter(*c, H::Effect_Form, 1);
         // LetCoefficients() runs again because Refitted() already ran it with the default form.
         // The flow is taken away only afterwards, so the failure arises in the update.
         EXPECT_EQ(c->LetCoefficients(), 0);
         Var(*c, H::Mr0).Value = 0.0;
         return c;
     },
     {-1}, 0, [](Component001& c) {
         EXPECT_TRUE(LogHas("no side-0 flow"));
         // The reduced Cp must still equal the component's own Cp after a failed update, so the
         // two cannot drift apart.
         EXPECT_DOUBLE_EQ(Reduced(c, 1), Var(c, H::Cp).Value);
     }},
    {"NonFiniteEffectivenessFails",
     [] {
         auto c = Refitted<H2>(true);
         // A NaN passes comparisons unnoticed and would end up in the next solve; the refit has to
         // detect it and return -1.
         Var(*c, H2::UA).Value = std::nan("");
         return c;
     },
     {-1}, 0, [](Component001&) { EXPECT_TRUE(LogHas("no effectiveness from UA")); }},
    // Type 86 finds side 0's specific heat from its inlet state.
    {"Side0LiquidOf004", [] { return Side0Of004(0.0, 90.0); }, {1}, 1,
     [](Component001& c) { ExpectSide0Cp(c, hxtest::SmoothFluid::H(90.0) - hxtest::SmoothFluid::H(89.5)); }},
    {"Side0VapourOf004", [] { return Side0Of004(1.0, 140.0); }, {1}, 1,
     [](Component001& c) { ExpectSide0Cp(c, hxtest::SmoothFluid::H(140.5) - hxtest::SmoothFluid::H(140.0)); }},
    {"Side0TwoPhaseOf004",
     [] {
         auto c = Refitted<H4>(true);
         Side0Fluid().Quality = 0.4;
         return c;
     },
     {1}, 1,
     [](Component001& c) {
         // The huge value stands for a side whose temperature does not change with heat. With 400
         // lb/h it makes Cr 1000 / 4e8 = 2.5e-6.
         EXPECT_DOUBLE_EQ(static_cast<H4&>(c).GetSide0Cp(), 1e6);
         EXPECT_NEAR(Var(c, H::HXEffect).Value, kEps, 1e-12) << "Cr 0 with code 0";
     }},
    // The simple exchanger's cp rules.
    {"SimpleCpIsTheFluidCpAtTheMeanTemperature", [] { return Simple(80.0, true, 1); }, {1, 0}, 1,
     [](Component001& c) { EXPECT_DOUBLE_EQ(Reduced(c, 0), FluidCp(68.0, 0.0, 30.0, 1, 0)); }},
    // A 1 F move of the exit changes water's cp by far less than 0.001.
    {"SimpleSmallChangeIsNoChange", [] { return Simple(80.0, true, 1); }, {1, 0}, 1,
     [](Component001& c) {
         // The mean moves from 68 to 68.5 F. The fresh Cp is stored for the next solve even though
         // the update reports no change.
         EXPECT_DOUBLE_EQ(Reduced(c, 0), FluidCp(68.5, 0.0, 30.0, 1, 0));
         // The reference for the next comparison stays at the last reported change, so small steps
         // cannot add up unseen.
         EXPECT_DOUBLE_EQ(static_cast<EffectHXSimple001&>(c).GetPreviousCp(), FluidCp(68.0, 0.0, 30.0, 1, 0));
     },
     [](Component001& c, int update) {
         // Index 1 is the second update; the first still sees the exit at 56 F.
         if (update == 1) Var(c, EffectHXSimple001::Tout1).Value = 57.0;
     }},
    {"SimpleWithoutInletKeepsThePreviousCp", [] { return Simple(80.0, false, 1); }, {0}, 0,
     [](Component001& c) { EXPECT_DOUBLE_EQ(Reduced(c, 0), 0.36); }},
    {"SimpleDampedFromThe17thChange", [] { return Simple(80.0, true, 1, 16); }, {1}, 1,
     [](Component001& c) { EXPECT_DOUBLE_EQ(Reduced(c, 0), (FluidCp(68.0, 0.0, 30.0, 1, 0) + 0.36) / 2.0); }},
    {"SimpleFailedFluidCpKeepsThePreviousCp", [] { return Simple(80.0, true, -995); }, {-1}, 0,
     [](Component001& c) {
         EXPECT_DOUBLE_EQ(Reduced(c, 0), 0.36);
         EXPECT_TRUE(LogHas("FluidCp failed"));
     }},
};

void PrintTo(const RefitCase& c, std::ostream* os) { *os << c.Name; }

class Refits : public ::testing::TestWithParam<RefitCase> {};

TEST_P(Refits, UpdatesReportAndStoreAsTheyShould)
{
    const RefitCase& c = GetParam();
    std::unique_ptr<Component001> component = c.Make();
    // The progress lines go to standard output, so capturing starts after the component is made
    // and ends before the expectations are checked.
    testing::internal::CaptureStdout();
    std::vector<int> results;
    for (std::size_t i = 0; i < c.Results.size(); ++i) {
        c.Before(*component, static_cast<int>(i));
        // Results are collected first and compared as a whole, so a failure shows the full
        // sequence.
        results.push_back(component->UpdateModel(0));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(results, c.Results);
    int lines = 0;
    // Counts occurrences by searching again from one character past the last hit.
    for (std::size_t at = out.find("Update Dev E: "); at != std::string::npos; at = out.find("Update Dev E: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, c.Lines) << out;
    // Runs after the last update, so each check sees the final state of its sequence.
    c.Check(*component);
}

INSTANTIATE_TEST_SUITE_P(Cases, Refits, ::testing::ValuesIn(kRefits),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(EffectivenessHX002Refit, ClampSpecificHeatHoldsTheRatioWithinTheLimits)
{
    H2 c;
    EXPECT_DOUBLE_EQ(c.ClampSpecificHeat(80, 60, 100, 80), 1.0);
    EXPECT_DOUBLE_EQ(c.ClampSpecificHeat(80, 79.9, 100, 80), 0.1);
    EXPECT_DOUBLE_EQ(c.ClampSpecificHeat(80, 60, 100, 99), 10.0);
    EXPECT_DOUBLE_EQ(c.ClampSpecificHeat(80, 60, 100, 100 - 1e-4), 10.0);
    // Type 11's limits are 0.1 and 1.0 (cold water's secant cp above 1 is held at 1).
    H c11;
    // The quotient is 20.1 / 20 = 1.005, just over the narrower limit of type 11.
    EXPECT_DOUBLE_EQ(c11.ClampSpecificHeat(80, 59.9, 100, 80), 1.0);
    // Equal temperatures return the upper limit and never reach the division.
    EXPECT_DOUBLE_EQ(c11.ClampSpecificHeat(80, 60, 100, 100), 1.0);
}

// ---- Side-1 temperature on a refrigerant and on water -------------------------

TEST(EffectivenessHX001Side1, TemperatureByPhaseOnARefrigerantAndOnWater)
{
    std::unique_ptr<hxtest::BuiltComponent> b =
        hxtest::BuildOne(11, "P\t2\ti\tFLDID_0\t0\t-1\t!\nP\t3\ti\tFLDID_1\t0\t-1\t!\n");
    ASSERT_EQ(b->Status, 0);
    auto& hx = static_cast<H&>(*b->Component);
    RefrPropBase001& r134a = *hx.GetFluidObject(1);
    // R134a at 100 psia boils at 79.2 F (handbook saturation table).
    // The tables' enthalpies: 101.6 Btu/lb saturated liquid, 177.2 vapour.
    EXPECT_NEAR(hx.Side1Temperature(100.0, 140.0), 79.2, 0.5) << "two-phase: the dew temperature";
    // 140 Btu/lb lies between the saturated values, so the quality-1 temperature is used. 190 lies
    // above the vapour value and takes the superheated lookup; 80 lies below the liquid value and
    // takes the liquid one.
    EXPECT_DOUBLE_EQ(hx.Side1Temperature(100.0, 140.0), r134a.PXtoT("R134a", 100.0, 1.0, 2, 0.0, -1));
    EXPECT_DOUBLE_EQ(hx.Side1Temperature(100.0, 190.0), r134a.PHtoT("R134a", 100.0, 190.0, 2, 0.0, -1));
    EXPECT_GT(hx.Side1Temperature(100.0, 190.0), 95.0) << "superheated";
    EXPECT_DOUBLE_EQ(hx.Side1Temperature(100.0, 80.0), r134a.PHtoTliq("R134a", 100.0, 80.0, 2, 0.0, -1));
    EXPECT_LT(hx.Side1Temperature(100.0, 80.0), 60.0) << "subcooled";

    std::unique_ptr<hxtest::BuiltComponent> w =
        hxtest::BuildOne(11, "P\t2\ti\tFLDID_0\t0\t-1\t!\nP\t3\ti\tFLDID_1\t0\t1\t!\n");
    ASSERT_EQ(w->Status, 0);
    auto& hw = static_cast<H&>(*w->Component);
    // Water has no saturation in the coolant tables: always the liquid branch,
    // about 1 Btu/lb per F.
    EXPECT_DOUBLE_EQ(hw.Side1Temperature(30.0, 70.0),
                     hw.GetFluidObject(1)->PHtoTliq("water", 30.0, 70.0, 2, 0.0, 1));
    // Water at 70 Btu/lb is near 70 F only if the enthalpy counts from about 0 F, so this also
    // pins the zero point of the coolant tables.
    EXPECT_NEAR(hw.Side1Temperature(30.0, 70.0), 70.0, 1.0);
}

// ---- Substance numbers of the P rows --------------------------------------------

struct SubstanceCase {
    const char* Name;
    // Tab-separated parameter rows as they stand in a system file; an empty string leaves the
    // constructor's defaults.
    const char* Rows;
    int Side0, Side1, Single;
};

const SubstanceCase kSubstances[] = {
    // Without a P row side 0 is air, and nothing treats it as a refrigerant.
    {"NoRows", "", 0, 0, 0},
    {"IntRows", "P\t1\ti\tSINGL_TWOSIDES\t0\t1\t!\nP\t2\ti\tFLDID_0\t0\t-1\t!\nP\t3\ti\tFLDID_1\t0\t3\t!\n", -1, 3, 1},
    // A 'd' row sets only the real of an int record that holds 0: it counts.
    {"DoubleRows", "P\t1\td\tSINGL_TWOSIDES\t0\t1\t!\nP\t2\td\tFLDID_0\t0\t-1\t!\nP\t3\td\tFLDID_1\t0\t1\t!\n", -1, 1,
     1},
};

void PrintTo(const SubstanceCase& c, std::ostream* os) { *os << c.Name; }

class Substances : public ::testing::TestWithParam<SubstanceCase> {};

TEST_P(Substances, OneValuePerRecordReachesTheSidesAndTheOperations)
{
    const SubstanceCase& c = GetParam();
    for (int type : {11, 13, 25, 86}) {
        SCOPED_TRACE(type);
        // The Cp row is added for all four types because a refitted exchanger does not build
        // without a positive starting value.
        std::unique_ptr<hxtest::BuiltComponent> b = hxtest::BuildOne(type, std::string(c.Rows) + "V\t1\tg\tCp\t0\ty\t1\t!\n");
        ASSERT_EQ(b->Status, 0) << miratest::ReadFile("SysErrLog.htm");
        // The cast relies on types 13, 25 and 86 deriving from the class of type 11.
        auto& hx = static_cast<H&>(*b->Component);
        EXPECT_EQ(hx.GetSubstanceCode(0), c.Side0);
        EXPECT_EQ(hx.GetSubstanceCode(1), c.Side1);
        EXPECT_EQ(hx.GetSubstance(0), c.Side0);
        EXPECT_EQ(hx.BothSingle(), c.Single == 1);
        bool ok = false;
        // Pairs each parameter record with its expected number: 2 and 3 are the substances of
        // sides 0 and 1, and 1 is the single-phase flag.
        for (auto [index, value] : {std::pair{2, c.Side0}, std::pair{3, c.Side1}, std::pair{1, c.Single}}) {
            EXPECT_EQ(hx.GetParameter(index, ok).IntValue, value);
            // The real must agree with the integer, whichever of the two the row filled. A reader
            // of either one then sees the same substance.
            EXPECT_DOUBLE_EQ(hx.GetParameter(index, ok).Value, value);
        }
        // The side's fluid object is the one of its number.
        EXPECT_EQ(hx.GetFluidObject(0)->GetSubstanceNumber(), c.Side0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Substances, ::testing::ValuesIn(kSubstances),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Substances, ANumberOutsideTheRangeFailsTheBuildWithARow)
{
    std::unique_ptr<hxtest::BuiltComponent> b = hxtest::BuildOne(11, "P\t2\ti\tFLDID_0\t0\t9\t!\n");
    EXPECT_NE(b->Status, 0);
    // The row names both the parameter and the rejected value, so a user can find the line in the
    // system file.
    EXPECT_NE(miratest::ReadFile("SysErrLog.htm").find("FLDID_0 9 is no substance number"), std::string::npos);
}

TEST(BuildChecks, TheRefittedExchangersRefuseWhatTheyCannotStartFrom)
{
    // No starting Cp.
    std::unique_ptr<hxtest::BuiltComponent> b = hxtest::BuildOne(13, "");
    // Even an otherwise empty type 13 must fail, since its first solve would have no Cp to work
    // with.
    EXPECT_NE(b->Status, 0);
    EXPECT_NE(miratest::ReadFile("SysErrLog.htm").find("Cp needs a starting value above 0"), std::string::npos);
    // A drop law without reference flow.
    std::unique_ptr<hxtest::BuiltComponent> d = hxtest::BuildOne(86, "P\t7\td\tMfref1\t0\t0\t!\nV\t1\tg\tCp\t0\ty\t1\t!\n");
    // This build supplies a Cp, which leaves the zero reference flow as the reason for the
    // failure.
    EXPECT_NE(d->Status, 0);
    EXPECT_NE(miratest::ReadFile("SysErrLog.htm").find("Mfref1 must be above 0"), std::string::npos);
    // Both effectiveness and approach given: a warning, the build goes on.
    std::unique_ptr<hxtest::BuiltComponent> w =
        hxtest::BuildOne(13, "V\t0\ti\tHXEffect\t0\ty\t0.5\t!\nV\t1\tg\tCp\t0\ty\t1\t!\nV\t17\ti\tTAPPROCH\t0\ty\t5\t!\n");
    EXPECT_EQ(w->Status, 0);
    EXPECT_NE(miratest::ReadFile("SysErrLog.htm").find("Be careful with giving both Tapproach and Effectiveness"),
              std::string::npos);
}

// ---- Guesses ----------------------------------------------------------------------

struct EntuGuessCase {
    const char* Name;
    double Effect;
    bool Given;
    bool Guessed;  // NTU and UA get guesses
    // For a finite case this is -ln(1 - effect), so 0.5 gives ln 2 = 0.693.
    double Ntu;
};

// A free effect is taken as 0.7, which gives NTU 1.204. At 1 the logarithm would be infinite and
// above 1 undefined, so those rows expect no guess.
const EntuGuessCase kEntuGuesses[] = {
    {"FreeEffectStartsAt0.7", 0.0, false, true, -std::log(0.3)},
    {"GivenEffect", 0.5, true, true, std::log(2.0)},
    {"EffectOfOneHasNoFiniteNtu", 1.0, true, false, 0.0},
    {"EffectAboveOne", 1.5, true, false, 0.0},
};

void PrintTo(const EntuGuessCase& c, std::ostream* os) { *os << c.Name; }

class EntuGuess : public ::testing::TestWithParam<EntuGuessCase> {};

TEST_P(EntuGuess, NtuAndUAFollowTheEffectWhereItHasAFiniteNtu)
{
    const EntuGuessCase& c = GetParam();
    ENTU001 e;
    Var(e, ENTU001::Mf).Value = 500.0;
    Var(e, ENTU001::Mf).SetFixed(true);
    Var(e, ENTU001::Cp).Value = 0.9;
    Var(e, ENTU001::Cp).SetFixed(true);
    if (c.Given) {
        Var(e, ENTU001::Effect).Value = c.Effect;
        Var(e, ENTU001::Effect).SetFixed(true);
    }
    EXPECT_EQ(e.SelfGuess(), 0);
    // Initialized tells a real guess from a value that merely sits in the record.
    EXPECT_EQ(Var(e, ENTU001::NTU).Initialized, c.Guessed);
    EXPECT_EQ(Var(e, ENTU001::UA).Initialized, c.Guessed);
    if (c.Guessed) {
        EXPECT_NEAR(Var(e, ENTU001::NTU).Value, c.Ntu, 1e-12);
        // Flow times specific heat is 500 x 0.9 = 450, so the free case guesses UA near 541.8.
        EXPECT_NEAR(Var(e, ENTU001::UA).Value, 450.0 * c.Ntu, 1e-9);
    } else {
        // Even without a guess the record must not hold an infinity or a NaN, because the solver
        // would start from it.
        EXPECT_TRUE(std::isfinite(Var(e, ENTU001::NTU).Value));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EntuGuess, ::testing::ValuesIn(kEntuGuesses),
                         [](const auto& info) {
                             std::string n = info.param.Name;
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so the point in 0.7 is replaced.
                             for (char& ch : n)
                                 if (ch == '.') ch = '_';
                             return n;
                         });

// Type 11 with a refrigerant side 0 and a water side 1 on the smooth fluid.
struct SmoothSides {
    SmoothSides()
    {
        refrigerant.Saturation = true;
        // The exchanger receives the addresses of this object's own members, so a copy of the
        // struct would still point to the fluids of the original.
        Exchanger.SetFluidObject(&refrigerant, 0);
        Exchanger.SetFluidObject(&water, 1);
        SetParameter(Exchanger, H::FLDID_0, -1);
        SetParameter(Exchanger, H::FLDID_1, 1);
        EXPECT_EQ(Exchanger.LetCoefficients(), 0);
    }
    // The fluids are declared ahead of Exchanger and are therefore destroyed after it, which keeps
    // its pointers valid for its whole life.
    hxtest::SmoothFluid refrigerant;
    hxtest::SmoothFluid water;
    H Exchanger;
};

TEST(EffectivenessHX001Guess, TheSelfGuessOfAGivenHeatGoesTheRightWay)
{
    SmoothSides sides;
    H& c = sides.Exchanger;
    const std::vector<std::pair<int, double>> given = {{H::P0_IN, 40}, {H::P1_IN, 30}, {H::DP0, 1}, {H::DP1, 2},
                                                       {H::Mr0, 300}, {H::Mr1, 500}, {H::H0_IN, 50}, {H::H1_IN, 60},
                                                       {H::Cp, 1.0}, {H::HXEffect, 0.5}};
    for (auto [i, x] : given) {
        Var(c, i).Value = x;
        // Only records marked as fixed count as given; the rest are left for SelfGuess() to fill.
        Var(c, i).SetFixed(true);
    }
    EXPECT_EQ(c.SelfGuess(), 0);
    // Side 1 enters above the saturation temperature 40 F: it gives heat and
    // its exit is guessed 5 Btu/lb below its inlet.
    const double t1 = hxtest::SmoothFluid::T(60.0);
    // Heat follows from the inlet difference, the side-1 capacity 500 x 1.0 and the effectiveness
    // 0.5. It is positive because side 1 is the warmer side.
    const double q = (t1 - 40.0) * 1.0 * 500 * 0.5;
    EXPECT_DOUBLE_EQ(Var(c, H::TSAT0).Value, 40.0);
    EXPECT_DOUBLE_EQ(Var(c, H::Q).Value, q);
    EXPECT_DOUBLE_EQ(Var(c, H::H1_OUT).Value, 55.0);
    // Side 0 gains what side 1 gives: the inlet enthalpy 50 plus the heat over its flow of 300.
    EXPECT_DOUBLE_EQ(Var(c, H::H0_OUT).Value, q / 300 + 50);
    // The pressure guesses come first: the exit takes the inlet pressure.
    EXPECT_DOUBLE_EQ(Var(c, H::P1_OUT).Value, 30.0);
    // The exit takes the full 40 although a drop of 1 is given; a guess only has to be a usable
    // start.
    EXPECT_DOUBLE_EQ(Var(c, H::P0_OUT).Value, 40.0);
    EXPECT_DOUBLE_EQ(Var(c, H::TAPPROCH).Value, 10.0);
}

// ---- Zero flows ---------------------------------------------------------------------

TEST(ZeroFlow, TheExitEqualsTheInletAndEveryRowStaysFinite)
{
    // The simple exchanger without flow.
    EffectHXSimple001 s;
    const std::vector<double> sv = {0.6, 40, 0, 80, 0, 70, 30, 0};
    for (std::size_t i = 0; i < sv.size(); ++i) Var(s, static_cast<int>(i)).Value = sv[i];
    ASSERT_EQ(s.CalcResiduals(), 0);
    // At zero flow this row is inlet minus exit temperature, here 10, and it vanishes only when
    // the two are equal. A row made of flow terms alone would be 0 for any exit temperature.
    EXPECT_DOUBLE_EQ(s.GetResidual(1), 80.0 - 70.0);
    comptest::ComponentHarness hs(s);
    // With all variables free the derivative matrix has a column for each of them, so a division
    // by zero flow in any column is caught.
    hs.FreeAll();
    comptest::Matrix rows;
    int advanced = 0;
    ASSERT_EQ(hs.Partials(rows, advanced), 0);
    for (const auto& row : rows)
        for (double x : row) EXPECT_TRUE(std::isfinite(x));

    // The NTU exchanger's direct calculation without flow.
    ENTU001 e;
    // Reduced mode 1 selects the direct calculation, which fills the outputs from the inputs
    // without a solver.
    e.SetReducedMode(1);
    Var(e, ENTU001::UA).Value = 500.0;
    Var(e, ENTU001::Cp).Value = 1.0;
    Var(e, ENTU001::Mf).Value = 0.0;
    ASSERT_EQ(e.Calculate(), 0);
    // UA over zero flow would be infinite; without flow the NTU is defined as 0, and the
    // effectiveness follows as 0.
    EXPECT_DOUBLE_EQ(Var(e, ENTU001::NTU).Value, 0.0);
    EXPECT_DOUBLE_EQ(Var(e, ENTU001::Effect).Value, 0.0);

    // The effectiveness exchanger's direct calculation and guesses.
    SmoothSides sides;
    H& c = sides.Exchanger;
    c.SetReducedMode(1);
    const std::vector<std::pair<int, double>> state = {{H::P0_OUT, 40}, {H::P1_IN, 30}, {H::DP0, 1}, {H::DP1, 2},
                                                       {H::Mr0, 0}, {H::Mr1, 0}, {H::H0_IN, 50}, {H::H1_IN, 60},
                                                       {H::Cp, 1.0}, {H::HXEffect, 0.5}, {H::P0_IN, 41}};
    // Values alone are enough here: the direct calculation does not ask for fixed flags, unlike
    // the guesses.
    for (auto [i, x] : state) Var(c, i).Value = x;
    ASSERT_EQ(c.Calculate(), 0);
    EXPECT_DOUBLE_EQ(Var(c, H::Q).Value, 0.0);
    EXPECT_DOUBLE_EQ(Var(c, H::H0_OUT).Value, 50.0);
    EXPECT_DOUBLE_EQ(Var(c, H::H1_OUT).Value, 60.0);
    EXPECT_DOUBLE_EQ(Var(c, H::TOUT1).Value, hxtest::SmoothFluid::T(60.0));
    // Side 1 flows, side 0 does not: side 0 leaves as it came.
    Var(c, H::Mr1).Value = 500.0;
    ASSERT_EQ(c.Calculate(), 0);
    EXPECT_GT(Var(c, H::Q).Value, 0.0);
    // Side 1 reports heat, but dividing it by the zero side-0 flow would give an infinite exit
    // enthalpy, so the inlet value is kept.
    EXPECT_DOUBLE_EQ(Var(c, H::H0_OUT).Value, 50.0);
    for (int i = 0; i < c.GetSolvVariableCount(); ++i) EXPECT_TRUE(std::isfinite(Var(c, i).Value)) << i;
}

// ---- The log mean's degenerate ends ------------------------------------------

TEST(UAATD001LogMean, EqualAndVanishingEndDifferencesGiveAFiniteRowThatStillAsksForQ)
{
    UAATD001 u;
    bool ok = false;
    u.GetParameter(0, ok).IntValue = 1;
    // A balanced counter-flow exchanger: 40 F at both ends. The row is
    // UA 40 - Q, not 0 whatever UA and Q are.
    const std::vector<double> balanced = {500, 17000, 80, 60, 120, 100, 0};
    for (std::size_t i = 0; i < balanced.size(); ++i) Var(u, static_cast<int>(i)).Value = balanced[i];
    ASSERT_EQ(u.CalcResiduals(), 0);
    // Both end differences are 40 (120 - 80 and 100 - 60), so the log mean is 0/0 and its limit 40
    // is used: 20000 - 17000 = 3000.
    EXPECT_DOUBLE_EQ(u.GetResidual(0), 500.0 * 40.0 - 17000.0);
    Var(u, UAATD001::UA).Value = 425.0;
    ASSERT_EQ(u.CalcResiduals(), 0);
    EXPECT_DOUBLE_EQ(u.GetResidual(0), 0.0) << "Q = UA LMTD holds at UA 425";
    // A pinch at end 2: finite, with the end difference floored.
    Var(u, UAATD001::ThEND2).Value = 60.0;
    ASSERT_EQ(u.CalcResiduals(), 0);
    EXPECT_TRUE(std::isfinite(u.GetResidual(0)));
    double d1 = 0.0, d2 = 0.0;
    // LogMean() also hands back the two end differences it worked with, which this test does not
    // use.
    EXPECT_NEAR(u.GetResidual(0), 425.0 * UAATD001::LogMean(40.0, 0.0, d1, d2) - 17000.0, 1e-9);
    // The zero difference is raised to 1e-6, so the mean is about 40 / ln(4e7) = 2.285 instead of
    // a division by an infinite logarithm.
    EXPECT_NEAR(UAATD001::LogMean(40.0, 0.0, d1, d2), (40.0 - 1e-6) / std::log(40.0 / 1e-6), 1e-12);
    // The two forms of the mean meet where the log mean hands over.
    EXPECT_NEAR(UAATD001::LogMean(40.0, 40.0 * (1.0 + 1.1e-6), d1, d2), 40.0 * (1.0 + 0.55e-6), 1e-9);

    // The arithmetic mean is linear: one Newton step in Q solves it.
    UAATD001 a;
    a.GetParameter(0, ok).IntValue = 0;
    for (std::size_t i = 0; i < balanced.size(); ++i) Var(a, static_cast<int>(i)).Value = balanced[i];
    ASSERT_EQ(a.CalcResiduals(), 0);
    // The residual is 20000 - 17000 = 3000, and adding it to Q gives 20000 in one step. A row that
    // was not linear in Q would leave a remainder.
    Var(a, UAATD001::Q).Value += a.GetResidual(0);  // dr/dQ = -1
    ASSERT_EQ(a.CalcResiduals(), 0);
    EXPECT_DOUBLE_EQ(a.GetResidual(0), 0.0);
    EXPECT_DOUBLE_EQ(Var(a, UAATD001::Q).Value, 500.0 * 40.0);
}

}  // namespace

// ---- Ports, concentrations and the remaining slots ------------------------------

namespace slots {

struct PortCase {
    int Type;
    bool In;
    int Port;
    // An entry of -1 inside a filled list means that the port exists but has no variable for that
    // quantity, such as the side-0 exit temperature of types 25 and 86.
    std::vector<int> Ids;  // mass flow, pressure, temperature, fraction; empty: no such port
};

// Types 25 and 86 differ only in their fraction variables, 21 and 22 against 24 and 25. Type 51
// gives the same variables for ports 0 and 1.
const PortCase kPorts[] = {
    {25, true, 0, {2, 6, 14, 21}},  {25, true, 1, {3, 8, 15, 22}},  {25, false, 0, {2, 7, -1, 21}},
    {25, false, 1, {3, 9, 16, 22}}, {25, true, 2, {}},              {86, true, 0, {2, 6, 14, 24}},
    {86, true, 1, {3, 8, 15, 25}},  {86, false, 0, {2, 7, -1, 24}}, {86, false, 1, {3, 9, 16, 25}},
    {86, false, 2, {}},             {51, true, 0, {2, 6, 3, 4}},    {51, true, 1, {2, 6, 3, 4}},
    {51, false, 0, {2, 6, 5, 4}},   {51, false, 1, {2, 6, 5, 4}},   {51, true, 2, {}},
    // Types 11 and 13 have refrigerant ports only.
    {11, true, 0, {}},              {13, false, 1, {}},
};

}  // namespace slots

TEST(HXSlots, StreamPortsAsTheirTables)
{
    for (const slots::PortCase& c : slots::kPorts) {
        SCOPED_TRACE(std::to_string(c.Type) + (c.In ? " in " : " out ") + std::to_string(c.Port));
        std::unique_ptr<Component001> comp = NewComponentOfType(c.Type);
        ASSERT_NE(comp, nullptr);
        // The filler -7 is neither a valid index nor the -1 of an absent variable, so an output
        // that the call skips shows up in the comparison.
        int ids[4] = {-7, -7, -7, -7};
        const int r = c.In ? comp->GetInPortIDs(c.Port, ids[0], ids[1], ids[2], ids[3])
                           : comp->GetOutPortIDs(c.Port, ids[0], ids[1], ids[2], ids[3]);
        // A port that does not exist must return -1; the output numbers are then not examined.
        if (c.Ids.empty()) {
            EXPECT_EQ(r, -1);
            continue;
        }
        EXPECT_EQ(r, 0);
        EXPECT_EQ(std::vector<int>(ids, ids + 4), c.Ids);
    }
    // The refrigerant ports of the whole family (type 11's are kept for the cycles).
    for (int type : {11, 13, 25, 86}) {
        std::unique_ptr<Component001> comp = NewComponentOfType(type);
        // Inlet and outlet share one flow variable per side (2 and 3), so mass is conserved
        // without an equation. The last two calls ask for a port 2 that does not exist.
        EXPECT_EQ((std::vector<int>{comp->GetHinID(0), comp->GetHinID(1), comp->GetHoutID(0), comp->GetHoutID(1),
                                    comp->GetPinID(0), comp->GetPinID(1), comp->GetPoutID(0), comp->GetPoutID(1),
                                    comp->GetMrinID(0), comp->GetMrinID(1), comp->GetMroutID(0), comp->GetMroutID(1),
                                    comp->GetHinID(2), comp->GetMroutID(2)}),
                  (std::vector<int>{10, 12, 11, 13, 6, 8, 7, 9, 2, 3, 2, 3, -1, -1}))
            << type;
    }
}

TEST(HXSlots, ConcentrationsComeFromTheirRecords)
{
    // The three classes keep the concentration in different places: type 11 in parameters, type 25
    // in solver variables, and type 86 returns the constant -1.
    H c11;
    SetParameter(c11, H::WEIGHTR0, 0.3);
    SetParameter(c11, H::WEIGHTR1, 0.4);
    EXPECT_DOUBLE_EQ(c11.GetConcentration(0), 0.3);
    EXPECT_DOUBLE_EQ(c11.GetConcentration(1), 0.4);
    EXPECT_DOUBLE_EQ(c11.GetConcentration(5), 0.4) << "any other side is side 1";
    EffectivenessHX003 c25;
    Var(c25, EffectivenessHX003::WEIGHTR0v).Value = 0.1;
    Var(c25, EffectivenessHX003::WEIGHTR1v).Value = 0.2;
    EXPECT_DOUBLE_EQ(c25.GetConcentration(0), 0.1);
    EXPECT_DOUBLE_EQ(c25.GetConcentration(1), 0.2);
    H4 c86;
    EXPECT_DOUBLE_EQ(c86.GetConcentration(0), -1.0) << "no mixture";
    EXPECT_DOUBLE_EQ(c86.GetConcentration(1), -1.0);
}

TEST(HXSlots, ReducedVariablesCarryTheEffectivenessOnlyWhileUAIsGiven)
{
    for (bool uaGiven : {true, false}) {
        auto c = Refitted<H2>(uaGiven);
        // Index 1 sets Cp and marks it fixed whichever input is given, since the refit refreshes
        // Cp in both directions.
        EXPECT_EQ(c->InitializeReducedVariable(1, 0.95, 0, 0, 0, 0), 0);
        EXPECT_DOUBLE_EQ(Var(*c, H::Cp).Value, 0.95);
        EXPECT_TRUE(Var(*c, H::Cp).Fixed);
        EXPECT_EQ(c->InitializeReducedVariable(0, 0.45, 0, 0, 0, 0), 0);
        // With the effectiveness given, the call returns 0 but keeps the 0.6: an outside start
        // value must not replace a user's input.
        EXPECT_DOUBLE_EQ(Var(*c, H::HXEffect).Value, uaGiven ? 0.45 : 0.6);
        EXPECT_EQ(c->InitializeReducedVariable(1000, 0.1, 0, 0, 0, 0), 0) << "nothing to set";
    }
}

TEST(HXSlots, Type86GuessesItsDropsAndReportsItsSuperheats)
{
    H4 c;
    hxtest::SmoothFluid refrigerant;
    refrigerant.Saturation = true;
    // Both sides point to one fluid object, so the dew temperatures of the two sides come from the
    // same saturation curve.
    c.SetFluidObject(&refrigerant, 0);
    c.SetFluidObject(&refrigerant, 1);
    SetParameter(c, H4::DPref0, 3.0);
    SetParameter(c, H4::DPref1, 2.0);
    Var(c, H::Cp).Value = 1.0;
    Var(c, H2::UA).SetFixed(true);
    ASSERT_EQ(c.LetCoefficients(), 0);
    for (auto [i, x] : std::vector<std::pair<int, double>>{{H::P0_OUT, 40}, {H::H0_OUT, 70}}) {
        Var(c, i).Value = x;
        Var(c, i).SetFixed(true);
    }
    EXPECT_EQ(c.SelfGuess(), 0);
    // The guessed drops are the reference drops themselves, not scaled by flow.
    EXPECT_DOUBLE_EQ(Var(c, H::DP0).Value, 3.0);
    EXPECT_DOUBLE_EQ(Var(c, H::DP1).Value, 2.0);
    // The side-0 exit temperature is found from the given exit enthalpy of 70, so it is consistent
    // with the state before the first solve.
    EXPECT_DOUBLE_EQ(Var(c, H4::TOUT0).Value, hxtest::SmoothFluid::T(70.0));
    // Superheats over the dew temperatures at the exit pressures.
    Var(c, H::P1_OUT).Value = 60.0;
    Var(c, H::TOUT1).Value = 75.0;
    // The superheats are worked out only after a solve, from the exit temperatures and pressures,
    // and then marked as known.
    EXPECT_EQ(c.ProcessOutputs(), 0);
    EXPECT_DOUBLE_EQ(Var(c, H4::TSUP0).Value, hxtest::SmoothFluid::T(70.0) - hxtest::SmoothFluid::Ts(40.0));
    EXPECT_DOUBLE_EQ(Var(c, H4::TSUP1).Value, 75.0 - hxtest::SmoothFluid::Ts(60.0));
    EXPECT_TRUE(Var(c, H4::TSUP0).Fixed && Var(c, H4::TSUP1).Fixed);
}

TEST(HXSlots, UAATD001GuessesQFromTheMeanDifferenceAndAnUnsetTypeIsTheLogMean)
{
    UAATD001 u;
    const std::vector<double> v = {500, 0, 90, 60, 120, 100, 0};
    // Index 1, the heat, is left out so that SelfGuess() has to find it.
    for (int i : {0, 2, 3, 4, 5}) {
        Var(u, i).Value = v[static_cast<std::size_t>(i)];
        Var(u, i).SetFixed(true);
    }
    EXPECT_EQ(u.SelfGuess(), 0);
    // The mean temperatures are 110 and 75 F, so the guess is 35 x 500 = 17500. It uses the
    // arithmetic mean whatever the type.
    EXPECT_DOUBLE_EQ(Var(u, UAATD001::Q).Value, ((100.0 + 120.0) / 2.0 - (60.0 + 90.0) / 2.0) * 500.0);
    // TYPE unset: the log mean of 30 F and 40 F.
    ASSERT_EQ(u.CalcResiduals(), 0);
    // The log mean is 10 / ln(4/3) = 34.761 F, which makes 17380.3 and leaves a residual of about
    // -119.7. An arithmetic mean would leave 0, so the two types cannot be confused.
    EXPECT_NEAR(u.GetResidual(0), 500.0 * 10.0 / std::log(40.0 / 30.0) - Var(u, UAATD001::Q).Value, 1e-9);
}
