// The self-guesses and the direct calculation of the refrigerant component
// classes, as tables of cases; expected values are the classes' closed
// forms worked by hand (and the test fluid's formulas for the mixers).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "components/refrigerant/ConcMixer.h"
#include "components/refrigerant/LineLoss.h"
#include "components/refrigerant/Merger.h"
#include "components/refrigerant/Splitter.h"
#include "components/refrigerant/TorqueToPow.h"
#include "tests/support/SolutionFluid.h"

namespace {

using comptest::SolutionFluid;

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();  // still not initialised

struct Given {
    int Var;
    double Value;
    bool Fixed;  // else a guess from the system file (initialised)
};

struct Entry {
    int Var;
    double Value;  // kUnknown: neither fixed nor initialised afterwards
};

using Maker = std::function<std::unique_ptr<Component001>()>;

struct GuessCase {
    const char* Name;
    Maker Make;
    std::vector<Given> Known;
    std::vector<Entry> Current;  // values that are neither fixed nor guessed
    std::vector<Entry> Expected;
    int Result = 0;
};

void SetParameter(Component001& c, int index, double value)
{
    bool ok = false;
    Parameter& p = c.GetParameter(index, ok);
    p.Value = value;
    p.IntValue = static_cast<int>(value);
}

SolutionFluid& Solution()
{
    static SolutionFluid fluid;
    return fluid;
}

template <class T>
Maker Make()
{
    return [] { return std::unique_ptr<Component001>(std::make_unique<T>()); };
}

// A line after LetCoefficients with reference drop `dp` at `flow`, exponent 1.8.
Maker Line(double dp, double flow)
{
    return [dp, flow] {
        auto c = std::make_unique<LineLoss002>();
        SetParameter(*c, LineLoss002::RefDP, dp);
        SetParameter(*c, LineLoss002::Mf_Refe, flow);
        SetParameter(*c, LineLoss002::N, 1.8);
        EXPECT_EQ(c->LetCoefficients(), 0);
        return std::unique_ptr<Component001>(std::move(c));
    };
}

// A short tube keeps a coefficient of -100 until its first fit.
class UnfittedTube : public LineLoss002 {
public:
    UnfittedTube() { FlowCoef.Value = -100.0; }
};

template <class T>
Maker Mixer(int mode)
{
    return [mode] {
        auto c = std::make_unique<T>();
        c->SetFluidObject(&Solution(), 0);
        SetParameter(*c, 0, mode);
        return std::unique_ptr<Component001>(std::move(c));
    };
}

Maker Torque(double mul)
{
    return [mul] {
        auto c = std::make_unique<TorqueToPow001>();
        SetParameter(*c, 0, mul);
        return std::unique_ptr<Component001>(std::move(c));
    };
}

using M = ConcMixer001;
const double kK = 5.0 / std::pow(400.0, 1.8);  // the line's coefficient

// Branch 0 at 100 psia, X 0.2; branch 1 at 100 psia, X 0.6; total X 0.5.
const double kTd0 = SolutionFluid::TwoPhaseT(100.0, 1.0, 0.2);
const double kTbTot = SolutionFluid::Bubble(100.0, 0.5);

const GuessCase kGuessCases[] = {
    // Lines.
    {"LineFlowFromTheReference", Line(5, 400), {{1, 110, true}, {3, 200, true}},
     {},
     {{0, 400}, {6, 0}, {5, 0}, {2, 110}, {4, 200}, {7, 0}, {8, kUnknown}}},
    // A given drop sets the multiplier from the law first; the given drop stays.
    {"LineMultiplierFromAGivenDrop", Line(5, 400), {{0, 300, true}, {5, 3, true}, {3, 200, true}},
     {},
     {{8, 3.0 / (kK * std::pow(300.0, 1.8))}, {5, 3}, {4, 197}}},
    {"LineDropFromAGivenMultiplier", Line(5, 400), {{0, 300, true}, {8, 1.5, true}, {6, 2, true}},
     {},
     {{5, 1.5 * kK * std::pow(300.0, 1.8)}, {7, 600}}},
    // No coefficient yet (not given, no reference flow; or a tube's -100):
    // no multiplier from the law, and nothing infinite.
    {"LineWithoutCoefficient", Line(-99999, 0), {{0, 300, true}, {5, 3, true}}, {}, {{8, kUnknown}, {5, 3}}},
    {"LineWithUnfittedTube", Make<UnfittedTube>(), {{0, 300, true}, {5, 3, true}}, {}, {{8, kUnknown}}},
    {"LineOutletGivenInletGuessed", Line(5, 400), {{2, 90, true}, {6, 4, true}, {4, 150, true}, {5, 2, true}},
     {},
     {{1, 94}, {3, 152}}},

    // Junctions.
    {"MergerBothInletFlows", Make<MergerMrH002>(), {{0, 100, true}, {1, 300, false}}, {},
     {{2, 400}, {3, kUnknown}, {4, kUnknown}, {5, kUnknown}}},
    {"MergerOutletFlowOnly", Make<MergerMrH002>(), {{2, 500, true}}, {}, {{0, 250}, {1, 250}}},
    {"MergerNoFlow", Make<MergerMrH002>(), {}, {}, {{0, kUnknown}, {1, kUnknown}, {2, kUnknown}}},
    {"MergerOneInletFlowNotPositive", Make<MergerMrH002>(), {{0, 0, true}}, {}, {{1, kUnknown}, {2, kUnknown}}},
    {"MergerOneInletFlowPositive", Make<MergerMrH002>(), {{1, 120, true}}, {}, {{0, 120}, {2, 240}}},
    // The outlet takes the weighted mean of the current inlet values; the
    // common guess afterwards leaves it.
    {"MergerOneInletEnthalpy", Make<MergerMrH002>(), {{0, 100, true}, {1, 300, true}, {3, 80, true}}, {{4, 40}},
     {{5, (300.0 * 40.0 + 100.0 * 80.0) / 400.0}, {4, 80}}},
    // No flow to weigh the inlets by: their plain mean.
    {"MergerWithoutFlow", Make<MergerMrH002>(), {{0, 0, true}, {1, 0, true}, {3, 80, true}}, {{4, 40}},
     {{5, 60}, {2, 0}}},
    {"MergerPressureSpread", Make<Merger001>(), {{8, 150, true}}, {}, {{6, 150}, {7, 150}, {9, kUnknown}}},
    {"MergerTinyPressureNotSpread", Make<Merger001>(), {{6, 0.0005, true}}, {}, {{7, kUnknown}, {8, kUnknown}}},
    {"Splitter001InletOnly", Make<Splitter001>(), {{0, 400, true}}, {}, {{1, 200}, {2, 200}}},
    {"Splitter001Nothing", Make<Splitter001>(), {}, {}, {{0, 0}, {1, kUnknown}, {2, kUnknown}}},
    {"Splitter001OneOutlet", Make<Splitter001>(), {{1, 150, true}}, {}, {{2, 150}, {0, 300}}},
    {"Splitter002InletFlowAndEnthalpy", Make<Splitter002>(), {{2, 400, true}, {5, 105, true}}, {},
     {{0, 200}, {1, 200}, {3, 105}, {4, 105}, {6, kUnknown}}},

    // Concentration mixers on the test fluid.
    {"ConcMixerNothingKnown", Mixer<ConcMixer001>(1), {}, {},
     {{M::X0, 0}, {M::X1, 0.5}, {M::Xt, 0.3}, {M::Q, 0}, {M::DP, 0}, {M::P0, kUnknown}, {M::TSAT0, kUnknown}}},
    {"ConcMixerPressureFromTheDewPoint", Mixer<ConcMixer001>(1), {{M::TSAT0, 130, true}, {M::X0, 0.2, true}}, {},
     {{M::P0, std::exp((130.0 - SolutionFluid::kA - SolutionFluid::kC * 0.2 - SolutionFluid::Glide(0.2)) /
                       SolutionFluid::kB)}}},
    {"ConcMixerDewPointFromThePressure", Mixer<ConcMixer001>(0), {{M::P0, 100, true}, {M::X0, 0.2, true}}, {},
     {{M::TSAT0, kTd0}, {M::P1, 100}, {M::Pt, 100}}},
    // A zero enthalpy is spread to nobody; without flow the total is the
    // plain mean of the branches.
    {"ConcMixerWithoutFlow", Mixer<ConcMixer001>(1), {{M::F0, 0, true}, {M::F1, 0, true}, {M::H0, 500, true},
     {M::H1, 0, true}}, {}, {{M::Ht, 250}, {M::Ft, 0}}},
    {"ConcMixer002Mixer", Mixer<ConcMixer002>(1),
     {{M::P0, 100, true}, {M::X0, 0.2, true}, {M::X1, 0.6, true}, {M::Xt, 0.5, true}}, {},
     {{M::SUB1, 20}, {M::SUBTOT, 20}, {M::T0, kTd0 + 20}, {M::Ttot, kTbTot}, {M::T1, (kTbTot + kTd0 + 20) * 0.5},
      // Branch 0 above its dew point (121.2 F): vapour; the total at its
      // bubble point and branch 1 at 134.7 F between its bubble (134.2 F) and
      // dew (157.2 F) points: two-phase, guessed at quality 0.5.
      {M::H0, SolutionFluid::Vapour(kTd0 + 20, 0.2)},
      {M::Ht, SolutionFluid::TwoPhaseH(100, 0.5, 0.5)},
      {M::H1, SolutionFluid::TwoPhaseH(100, 0.5, 0.6)},
      {M::TSAT1, SolutionFluid::Bubble(100, 0.6)},
      {M::TSATTOT, kTbTot}}},
    // A splitter's branch 1 takes branch 0's temperature, 141.2 F, below its
    // bubble point at X 0.9 (152.2 F): liquid.
    {"ConcMixer002SplitterLiquidBranch", Mixer<ConcMixer002>(0),
     {{M::P0, 100, true}, {M::X0, 0.2, true}, {M::X1, 0.9, true}, {M::Xt, 0.5, true}}, {},
     {{M::T1, kTd0 + 20}, {M::H1, SolutionFluid::Liquid(kTd0 + 20, 0.9)}, {M::TSAT1, SolutionFluid::Bubble(100, 0.9)}}},

    // Torque to power.
    {"TorqueAllKnown", Torque(2.0), {{0, 3, true}, {1, 4, true}, {2, 5, true}}, {}, {{2, 5}}},
    {"TorquePowerFromTorqueAndSpeed", Torque(2.0), {{0, 3, true}, {1, 4, true}}, {}, {{2, 24}}},
    {"TorqueFromPowerAndSpeed", Torque(2.0), {{2, 24, true}, {1, 4, true}}, {}, {{0, 3}}},
    {"TorqueSpeedFromPowerAndTorque", Torque(2.0), {{2, 24, true}, {0, 3, false}}, {}, {{1, 4}}},
    {"TorquePowerOnly", Torque(2.0), {{2, 24, true}}, {}, {{0, kUnknown}, {1, kUnknown}}, -1},
    {"TorqueStandingShaft", Torque(2.0), {{2, 24, true}, {1, 0, true}}, {}, {{0, kUnknown}}, -1},
    {"TorqueZeroMultiplier", Torque(0.0), {{2, 24, true}, {0, 3, true}}, {}, {{1, kUnknown}}, -1},
};

void PrintTo(const GuessCase& c, std::ostream* out)
{
    *out << c.Name;
}

class SelfGuesses : public ::testing::TestWithParam<GuessCase> {};

TEST_P(SelfGuesses, GuessOnlyWhatTheKnownValuesDetermine)
{
    const GuessCase& c = GetParam();
    std::unique_ptr<Component001> component = c.Make();
    bool ok = false;
    for (const Given& g : c.Known) {
        SolvVariable& v = component->GetSolvVariable(g.Var, ok);
        if (g.Fixed) {
            v.Value = g.Value;
            v.SetFixed(true);
        } else {
            v.SetGuess(g.Value);
        }
    }
    for (const Entry& e : c.Current) component->GetSolvVariable(e.Var, ok).Value = e.Value;
    EXPECT_EQ(component->SelfGuess(), c.Result);
    for (const Entry& e : c.Expected) {
        const SolvVariable& v = component->GetSolvVariable(e.Var, ok);
        SCOPED_TRACE(v.Key);
        if (std::isnan(e.Value)) {
            EXPECT_FALSE(v.Fixed || v.Initialized) << v.Value;
        } else {
            EXPECT_TRUE(v.Fixed || v.Initialized);
            EXPECT_NEAR(v.Value, e.Value, 1e-9 * (1.0 + std::fabs(e.Value)));
        }
    }
    for (int i = 0; i < component->GetSolvVariableCount(); ++i)
        EXPECT_TRUE(std::isfinite(component->GetSolvVariable(i, ok).Value)) << i;
}

INSTANTIATE_TEST_SUITE_P(Classes, SelfGuesses, ::testing::ValuesIn(kGuessCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Direct calculation ----------------------------------------------------------

struct DirectCase {
    const char* Name;
    Maker Make;
    bool Direct;               // the C row's y
    std::vector<Entry> Values; // the state before Calculate
    std::vector<int> Fixed;    // of those, the given ones
    std::vector<Entry> Expected;        // values afterwards
    std::vector<Entry> ExpectedDirect;  // computed values afterwards
};

const DirectCase kDirectCases[] = {
    {"LineOff", Line(5, 400), false, {{0, 300}, {1, 110}, {2, 1}, {3, 200}, {4, 1}, {5, 1}, {6, 2}, {7, 1}, {8, 1}}, {},
     {{2, 1}, {4, 1}, {5, 1}, {7, 1}}, {{2, Parameter::kUnsetDouble}, {5, Parameter::kUnsetDouble}}},
    {"LineOn", Line(5, 400), true, {{0, 300}, {1, 110}, {2, 1}, {3, 200}, {4, 1}, {5, 1}, {6, 2}, {7, 1}, {8, 1.5}},
     {4},
     {{5, 1.5 * kK * std::pow(300.0, 1.8)}, {2, 108}, {4, 1}, {7, 600}},
     {{4, 200 - 1.5 * kK * std::pow(300.0, 1.8)}}},
    {"MergerOn", Make<Merger001>(), true, {{0, 100}, {1, 300}, {3, 50}, {4, 110}, {6, 150}, {7, 148}, {8, 10}, {9, 2}},
     {8},
     {{2, 400}, {5, 95}, {8, 10}},
     {{8, 147}}},
    {"MergerOnWithoutFlow", Make<MergerMrH002>(), true, {{0, 0}, {1, 0}, {3, 50}, {4, 110}}, {}, {{2, 0}, {5, 80}}, {}},
    {"MergerOff", Make<Merger001>(), false, {{0, 100}, {1, 300}, {2, 7}, {5, 7}, {8, 7}}, {}, {{2, 7}, {5, 7}, {8, 7}},
     {}},
    // The mass splitter never enters direct calculation; its Calculate acts
    // whenever it is called.
    {"Splitter001Always", Make<Splitter001>(), false, {{0, 1}, {1, 150}, {2, 250}}, {}, {{0, 400}}, {}},
    {"TorqueOff", Torque(2.0), false, {{0, 3}, {1, 4}, {2, 5}}, {}, {{2, 5}}, {}},
    {"TorqueOn", Torque(2.0), true, {{0, 3}, {1, 4}, {2, 5}}, {}, {{2, 24}}, {{2, 24}}},
};

void PrintTo(const DirectCase& c, std::ostream* out)
{
    *out << c.Name;
}

class DirectCalculation : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectCalculation, ActsOnlyInDirectModeAndKeepsGivenValues)
{
    const DirectCase& c = GetParam();
    std::unique_ptr<Component001> component = c.Make();
    bool ok = false;
    for (const Entry& e : c.Values) component->GetSolvVariable(e.Var, ok).Value = e.Value;
    for (int i : c.Fixed) component->GetSolvVariable(i, ok).SetFixed(true);
    component->SetReducedMode(c.Direct ? 1 : 0);
    EXPECT_EQ(component->Calculate(), 0);
    for (const Entry& e : c.Expected) EXPECT_NEAR(component->GetSolvVariable(e.Var, ok).Value, e.Value, 1e-9) << e.Var;
    for (const Entry& e : c.ExpectedDirect)
        EXPECT_NEAR(component->GetSolvVariable(e.Var, ok).DirectValue, e.Value, 1e-9) << e.Var;
}

INSTANTIATE_TEST_SUITE_P(Classes, DirectCalculation, ::testing::ValuesIn(kDirectCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
