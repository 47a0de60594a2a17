// FTCoil003::UpdateModel with the detailed coil behind its one seam: a
// scripted double records what each coil run was asked to meet and answers
// with results the test chose, so that the update's choices (re-guesses,
// target selector, check run, copy-back, exit humidity) are checked one by
// one. The end-to-end runs are FTCoilExampleTest.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "properties/fluids/RefrPropBase001.h"
#include "tests/components/FTCoilBuild.h"
#include "tests/support/CaseNames.h"

namespace {

using C = FTCoil003;
constexpr int kEnglish = 2;

// What one coil run answers.
struct RunAnswer {
    int Result = 0;
    double Heat = 10000.0;       // section heat [Btu/h]
    double Vapour = 0.1;         // area fractions
    double Liquid = 0.2;
    double Drop = 2.5;           // refrigerant drop [psid]
    double Charge = 0.4;         // [lb]
    double Quality = 0.0;        // exit quality
    double Subcooling = 6.0;     // [R]
    double InletTotal = 115.0;   // inlet saturation temperature [F]
    double MassTotal = 210.0;    // [lb/h]
    // The refit judges the run unchanged: the old coefficients stay and
    // the run's own (coefficient 0 at 2.5) are set aside.
    bool Unchanged = false;
};

// What one coil run was asked.
struct RunAsked {
    int Mode;
    double Target;
    int Selector;
};

class ScriptedCoil : public FTCoil003 {
public:
    using FTCoil003::ApplyInputs;
    std::vector<RunAnswer> Script;  // one per call; the last repeats
    std::vector<RunAsked> Asked;

protected:
    int RunCoilModel() override
    {
        const CoilMainInput& in = Coil().Input;
        Asked.push_back({in.iterationMode, in.target, in.targetSelector});
        const RunAnswer a = Script.empty() ? RunAnswer{} : Script[std::min(Asked.size(), Script.size()) - 1];
        if (a.Result < 0) return a.Result;
        CoilMainOutput& o = Coil().Output;
        o.arrays[1][0] = a.Quality;
        o.arrays[3][0] = a.Charge;
        o.arrays[5][0] = a.Subcooling;
        o.arrays[6][0] = a.Heat;
        o.arrays[7][0] = a.Vapour;
        o.arrays[8][0] = a.Liquid;
        o.arrays[9][0] = a.Drop;
        o.values[1] = a.InletTotal;
        o.values[2] = a.MassTotal;
        gCoil_Wrapper::Section& section = Coil().Sections[0];
        section.HasSetAside = a.Unchanged;
        if (a.Unchanged) {
            section.SetAside = section.Coefficients;
            section.SetAside.eps_V = 2.5;
            return a.Result;
        }
        // A refit: coefficient 0 moves, so that the copy-back shows.
        section.Coefficients.eps_V = 1.5;
        return a.Result;
    }
};

// The fixture's coil with its records copied into a scripted double that
// builds its own coil; the built system keeps the fluid objects alive.
struct Scripted {
    std::unique_ptr<ftcoiltest::BuiltCoil> Built;
    ScriptedCoil Coil;
    SolvVariable& V(int i)
    {
        bool ok = true;
        return Coil.GetSolvVariable(i, ok);
    }
    RefrPropBase001& Fluid() { return *Coil.GetFluidObject(0); }
};

std::unique_ptr<Scripted> Make(const std::map<std::string, std::string>& rows = {})
{
    auto s = std::make_unique<Scripted>();
    s->Built = ftcoiltest::Build(ftcoiltest::FixtureText(rows));
    EXPECT_EQ(s->Built->Status, 0) << s->Built->Log();
    ScriptedCoil& to = s->Coil;
    ftcoiltest::CopySetUp(*s->Built->Coil, to);
    EXPECT_EQ(to.LetCoefficients(), 0) << HXErrLog.GetText();
    to.SelfGuess();
    s->V(C::Q_TOT).Value = 10000.0;
    s->V(C::HOUT).Value = 110.0;
    return s;
}

TEST(FTCoil003Refit, FirstUpdateReguessesTheSaturationAboveTheAir)
{
    auto s = Make({{"V\t21", "V\t21\ti\tSPEC_EXT\t0\ty\t10"}, {"V\t19", "V\t19\tr\tPIN\t0\ty\t300"}});
    const double bound = s->V(C::TI_FLD).Value + 15.0;  // SPEC_EXT + 5 above the air
    s->V(C::TSIN).Value = bound - 100.0;
    s->Coil.Script = {RunAnswer{}};
    s->Coil.UpdateModel(0);
    EXPECT_TRUE(s->Coil.IsReguessing());
    EXPECT_EQ(s->V(C::TSIN).Value, bound);
    const double dew = s->Fluid().TXtoP("R410A", bound, 1.0, kEnglish, -1.0, 0);
    EXPECT_DOUBLE_EQ(s->V(C::PIN).Value, dew);
    EXPECT_DOUBLE_EQ(s->V(C::POUT).Value, dew);
    EXPECT_EQ(s->Coil.Coil().Sections[0].Values[gCoil_Wrapper::kTSIN].Value, bound);
    EXPECT_EQ(s->Coil.GetUpdateCounter(), 1);
}

TEST(FTCoil003Refit, SaturationAlreadyAboveTheBoundIsKept)
{
    auto s = Make({{"V\t19", "V\t19\tr\tPIN\t0\ty\t300"}});
    const double bound = s->V(C::TI_FLD).Value + 15.0;  // SPEC_EXT below 0: 15 R
    s->V(C::SPEC_EXT).Value = -0.3;
    s->V(C::TSIN).Value = bound + 3.0;
    s->V(C::PIN).Value = 333.0;
    s->Coil.UpdateModel(0);
    EXPECT_EQ(s->V(C::TSIN).Value, bound + 3.0);
    EXPECT_EQ(s->V(C::PIN).Value, 333.0);
}

// A plain rating, then the check run at the solved exit enthalpy: within
// 2 % of Q_TOT the target is reached; the copy-back of the check run's heat
// moved Q_TOT, so the update reports a change.
TEST(FTCoil003Refit, CheckRunWithinTwoPercentReachesTheTarget)
{
    auto s = Make();
    RunAnswer close;
    close.Heat = 9850.0;
    s->Coil.Script = {RunAnswer{}, close};
    EXPECT_EQ(s->Coil.UpdateModel(0), 1);
    ASSERT_EQ(s->Coil.Asked.size(), 2u);
    EXPECT_EQ(s->Coil.Asked[0].Mode, 0) << "selector 0 (mass flow) after a good solve: a plain rating";
    EXPECT_EQ(s->Coil.Asked[0].Selector, 0);
    EXPECT_EQ(s->Coil.Asked[1].Mode, 4);
    EXPECT_DOUBLE_EQ(s->Coil.Asked[1].Target, 110.0 * 2326.0);
    EXPECT_TRUE(s->Coil.IsTargetReached());
    EXPECT_EQ(s->Coil.Coil().Input.iterationMode, 0);
    // The check run's results are the ones copied back.
    EXPECT_EQ(s->V(C::Q_TOT).Value, 9850.0);
}

// Outside 2 % with the mass flow as selector: the run moves the inlet
// saturation state instead (selector 1) and aims at the exit enthalpy.
TEST(FTCoil003Refit, CheckRunOutsideTwoPercentSwitchesToTheSaturationState)
{
    auto s = Make({{"V\t19", "V\t19\tr\tPIN\t0\ty\t396"}});
    RunAnswer far;
    far.Heat = 9700.0;
    RunAnswer third;
    third.InletTotal = 118.0;
    third.Drop = 3.0;
    s->Coil.Script = {RunAnswer{}, far, third};
    EXPECT_EQ(s->Coil.UpdateModel(0), 1) << "the re-guess of the inlet state moved TSIN";
    ASSERT_EQ(s->Coil.Asked.size(), 3u);
    EXPECT_EQ(s->Coil.Asked[2].Mode, 1);
    EXPECT_EQ(s->Coil.Asked[2].Selector, 1);
    EXPECT_DOUBLE_EQ(s->Coil.Asked[2].Target, 110.0 * 2326.0);
    EXPECT_FALSE(s->Coil.IsTargetReached());
    // The saturation state the run settled on becomes the next guess.
    EXPECT_EQ(s->V(C::TSIN).Value, 118.0);
    const double dew = s->Fluid().TXtoP("R410A", 118.0, 1.0, kEnglish, -1.0, 0);
    EXPECT_DOUBLE_EQ(s->V(C::PIN).Value, dew);
    EXPECT_DOUBLE_EQ(s->V(C::POUT).Value, dew - 3.0);
}

// Targets chosen at the first update when the air inlet is solved for
// (selector 1, chosen there).
struct TargetCase {
    const char* Name;
    int Mode;  // Evap_or_Cond
    std::map<std::string, std::string> Rows;
    int Expected;
    double Target;  // kNaN: worked out from the tables in the test
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.Name; }

class FTCoil003Targets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(FTCoil003Targets, FixedVariablePicksTheIteration)
{
    const TargetCase& t = GetParam();
    std::map<std::string, std::string> rows = t.Rows;
    rows["V\t15"] = "V\t15\tr\tTI_FLD\t0\ty\t95";
    rows["P\t2"] = "P\t2\ti\tEvap_or_Cond\t0\t" + std::to_string(t.Mode);
    auto s = Make(rows);
    s->V(C::TSIN).Value = 112.0;
    s->V(C::PIN).Value = 396.0;
    s->V(C::DP_R).Value = 2.0;
    s->Coil.UpdateModel(0);
    ASSERT_FALSE(s->Coil.Asked.empty());
    EXPECT_EQ(s->Coil.Asked[0].Selector, 1);
    EXPECT_EQ(s->Coil.Asked[0].Mode, t.Expected);
    double target = t.Target;
    if (std::isnan(target)) {
        // 5 R from the saturated end at PIN - DP_R, above its saturated
        // enthalpy, in J/kg.
        RefrPropBase001& f = s->Fluid();
        const double p = 394.0;
        const double exitState = 5.0;
        if (t.Mode == 0) {
            target = (f.PTtoHliq("R410A", p, 112.0 - exitState, kEnglish, -1.0, 0) -
                      f.PXtoH("R410A", p, 0.0, kEnglish, -1.0, 0)) * 2326.0;
        } else {
            const double v = f.PTtoV("R410A", 396.0, 112.0 + exitState, kEnglish, -1.0, 0);
            target = (f.PTtoHvap("R410A", p, 112.0 + exitState, v, kEnglish, -1.0, 0) -
                      f.PXtoH("R410A", p, 1.0, kEnglish, -1.0, 0)) * 2326.0;
        }
    }
    EXPECT_NEAR(s->Coil.Asked[0].Target, target, 1e-9 * std::fabs(target));
}

const double kWorkedOut = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Cases, FTCoil003Targets,
    ::testing::Values(
        TargetCase{"A_L fixed", 0, {{"V\t6", "V\t6\ti\tA_L\t0\ty\t0.25"}}, 3, 0.25},
        TargetCase{"A_V fixed", 0, {{"V\t4", "V\t4\ti\tA_V\t0\ty\t0.15"}}, 3, 0.15},
        TargetCase{"CHARGE 5 lb", 0, {{"V\t11", "V\t11\ti\tCHARGE\t0\ty\t5"}}, 2, 2.26796185},
        TargetCase{"A_L before CHARGE", 0,
                   {{"V\t6", "V\t6\ti\tA_L\t0\ty\t0.25"}, {"V\t11", "V\t11\ti\tCHARGE\t0\ty\t5"}}, 3, 0.25},
        TargetCase{"condenser SPEC_EXT", 0, {{"V\t21", "V\t21\ti\tSPEC_EXT\t0\ty\t5"}}, 5, kWorkedOut},
        TargetCase{"evaporator SPEC_EXT", 1, {{"V\t21", "V\t21\ti\tSPEC_EXT\t0\ty\t5"}}, 6, kWorkedOut},
        TargetCase{"exit enthalpy", 0, {}, 1, 110.0 * 2326.0}),
    [](const auto& info) { return miratest::TestName(info.param.Name); });

TEST(FTCoil003Refit, FailedRunLeavesTheVariables)
{
    auto s = Make();
    RunAnswer failed;
    failed.Result = -1;
    s->Coil.Script = {failed};
    std::vector<double> before;
    for (int i = 0; i < C::kVariables; ++i) before.push_back(s->V(i).Value);
    bool ok = true;
    const double k0 = s->Coil.GetReducedVariable(0, ok).Value;
    EXPECT_EQ(s->Coil.UpdateModel(0), -1);
    for (int i = 0; i < C::kVariables; ++i) EXPECT_EQ(s->V(i).Value, before[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(s->Coil.GetReducedVariable(0, ok).Value, k0);
}

TEST(FTCoil003Refit, CopyBackScalesTheCircuits)
{
    auto s = Make({{"P\t33", "P\t33\td\tCIRCSCALE\t0\t2"}});
    RunAnswer a;
    a.Heat = 5000.0;  // per modelled coil: 10000 for both
    s->Coil.Script = {a};
    s->Coil.UpdateModel(0);
    EXPECT_EQ(s->V(C::A_V).Value, 0.1);
    EXPECT_EQ(s->V(C::A_L).Value, 0.2);
    EXPECT_DOUBLE_EQ(s->V(C::A_TP).Value, 0.7);
    EXPECT_EQ(s->V(C::Q_TOT).Value, 10000.0);
    EXPECT_EQ(s->V(C::CHARGE).Value, 0.8);
    EXPECT_EQ(s->V(C::DP_R).Value, 2.5);
    bool ok = true;
    EXPECT_EQ(s->Coil.GetReducedVariable(0, ok).Value, 1.5);
    EXPECT_TRUE(s->Coil.GetReducedVariable(0, ok).Fixed);
}

// A run that moved too little for its refit to count: when its copy-back
// moves nothing the kept coefficients stand and the coil has settled; when
// it moves a variable (here the heat), the old coefficients would solve it
// back, so the reduced model takes the run's own fit and another pass
// follows.
TEST(FTCoil003Refit, ACopyBackThatMovesAVariableTakesTheFitOfItsRun)
{
    auto s = Make();
    s->Coil.Script = {RunAnswer{}, RunAnswer{}};
    ASSERT_GE(s->Coil.UpdateModel(0), 0);
    ASSERT_TRUE(s->Coil.IsTargetReached());
    bool ok = true;
    ASSERT_EQ(s->Coil.GetReducedVariable(0, ok).Value, 1.5);

    RunAnswer same;
    same.Unchanged = true;
    RunAnswer lower = same;
    lower.Heat = 9000.0;
    struct Case {
        const char* What;
        RunAnswer Answer;
        int Result;
        double Coefficient;
        bool StillAside;
    };
    for (const Case& c : {Case{"the same results", same, 0, 1.5, true}, Case{"less heat", lower, 1, 2.5, false}}) {
        SCOPED_TRACE(c.What);
        s->Coil.Script = {c.Answer};
        s->Coil.Asked.clear();
        EXPECT_EQ(s->Coil.UpdateModel(0), c.Result);
        EXPECT_EQ(s->Coil.Asked.size(), 1u) << "one plain rating once the target is reached";
        EXPECT_EQ(s->V(C::Q_TOT).Value, c.Answer.Heat);
        EXPECT_EQ(s->Coil.GetReducedVariable(0, ok).Value, c.Coefficient);
        EXPECT_TRUE(s->Coil.GetReducedVariable(0, ok).Fixed);
        EXPECT_EQ(s->Coil.Coil().Sections[0].HasSetAside, c.StillAside);
    }
}

TEST(FTCoil003Refit, RefitIsDampedFromTheSeventeenthUpdate)
{
    auto s = Make();
    for (int k = 0; k < 17; ++k) {
        s->Coil.UpdateModel(k);
        EXPECT_EQ(s->Coil.Coil().Sections[0].Blend, k >= 16 ? 1 : 0) << "update " << k;
    }
    EXPECT_EQ(s->Coil.GetUpdateCounter(), 17);
}

// The evaporator's exit humidity from the air's enthalpy after the heat:
// at TO_FLD the handbook's h = 0.240 T + W (1061 + 0.444 T) [Btu/lb dry air]
// gives W = (h - 0.240 T) / (1061 + 0.444 T).
TEST(FTCoil003Refit, ExitHumidityFromTheAirEnthalpy)
{
    const auto h = [](double T, double W) { return 0.240 * T + W * (1061.0 + 0.444 * T); };
    struct FlowCase {
        double Flow;
        double Heat;
    };
    for (const FlowCase f : {FlowCase{2859.6, -20000.0}, FlowCase{0.0005, -20000.0}}) {
        SCOPED_TRACE(f.Flow);
        auto s = Make({{"P\t2", "P\t2\ti\tEvap_or_Cond\t0\t1"}, {"V\t33", "V\t33\ti\tTWB\t0\ty\t0.5"}});
        s->V(C::TI_FLD).Value = 80.0;
        s->Coil.ApplyInputs(false);
        const double wIn = s->V(C::HUMI).Value;
        s->V(C::FLD_FLOW_RATE).Value = f.Flow;
        s->V(C::TO_FLD).Value = 60.0;
        RunAnswer a;
        a.Heat = f.Heat;
        s->Coil.Script = {a};
        s->Coil.UpdateModel(0);
        const double hOut = h(80.0, wIn) + (f.Flow > 0.001 ? f.Heat / f.Flow : 0.0);
        const double w = (hOut - 0.240 * 60.0) / (1061.0 + 0.444 * 60.0);
        // Without flow the enthalpy stays at the inlet's: wetter at 60 F
        // than the air brought, so the exit keeps the inlet humidity.
        EXPECT_NEAR(s->V(C::HUMO).Value, std::min(wIn, w), 2e-4);
        if (f.Flow > 0.001) {
            EXPECT_LT(s->V(C::HUMO).Value, wIn);
        }
    }
}

// A condenser whose exit the run decides (tank-wrapped, or above the
// critical pressure): with no refrigerant flow there is no heat per unit of
// flow to take off the inlet enthalpy, and the exit stays finite.
TEST(FTCoil003Refit, CondenserRunWithoutFlowKeepsAFiniteExit)
{
    for (const bool wrapped : {true, false}) {
        SCOPED_TRACE(wrapped ? "tank-wrapped" : "supercritical");
        // R410A's critical pressure is about 711 psia.
        auto s = Make(wrapped ? std::map<std::string, std::string>{}
                              : std::map<std::string, std::string>{{"V\t19", "V\t19\ti\tPIN\t0\ty\t800"}});
        s->Coil.Coil().FixedFluid1 = wrapped ? 1 : 0;
        s->V(C::MR).SetFixed(false);
        s->V(C::MR).Value = 0.0;
        const double exitState = s->V(C::SPEC_EXT).Value;
        RunAnswer a;
        a.Heat = 4000.0;
        s->Coil.Script = {a};
        ASSERT_GE(s->Coil.UpdateModel(0), 0);
        const double hin = s->V(C::HIN).Value;
        if (wrapped) {
            const double liquid58 = s->Fluid().PTtoHliq("R410A", s->V(C::POUT).Value, 58.0, kEnglish, -1.0, 0);
            EXPECT_EQ(s->V(C::HOUT).Value, std::max(hin, liquid58));
            EXPECT_EQ(s->V(C::SPEC_EXT).Value, 6.0) << "the run's subcooling: its exit quality is below 0.001";
        } else {
            EXPECT_EQ(s->V(C::HOUT).Value, hin);
            EXPECT_EQ(s->V(C::SPEC_EXT).Value, exitState) << "no subcooling above the critical pressure";
        }
        EXPECT_EQ(s->V(C::Q_TOT).Value, 4000.0) << "the coil's own heat, not scaled";
        EXPECT_EQ(s->V(C::TSIN).Value, 115.0);
        ASSERT_EQ(s->Coil.ProcessOutputs(), 0);
        EXPECT_TRUE(std::isfinite(s->V(C::HOUT).Value));
    }
}

// A fluid drop given at no fluid flow gives no drop coefficient.
TEST(FTCoil003Refit, GivenFluidDropWithoutFlowKeepsTheCoefficient)
{
    auto b = ftcoiltest::Build(ftcoiltest::FixtureText(
        {{"V\t12", "V\t12\ti\tFLD_FLOW_RATE\t0\ty\t0"}, {"V\t13", "V\t13\ti\tDP_FLD\t0\ty\t0.2"}}));
    ASSERT_EQ(b->Status, 0) << b->Log();
    b->Coil->SelfGuess();
    EXPECT_EQ(b->Coil->Coil().Sections[0].Coefficients.k_F, 1e-20);
}

}  // namespace
