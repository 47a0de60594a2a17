// The coil link's detailed run on the rated coil: the refit reproduces the
// run through the reduced model, a repeated run counts as unchanged, the
// input blending, the debug line and the detailed results file against the
// handle queries.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/DebugFlag.h"
#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "base/ResidualVector.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRunHandles.h"
#include "coil/CoilWrapper.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/coil/RatedCoil.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kEnglish = 2;

class CoilWrapperRun : public segtest::R410ATables {
protected:
    void SetUp() override
    {
        segtest::R410ATables::SetUp();
        fluid.LetPath(MIRA_DATA_DIR);
        ASSERT_EQ(fluid.LetFluid("R410A"), 0) << HXErrLog.GetText();
        w.LetCircuitryMode(1);
        ASSERT_EQ(w.BuildCoil(0, 1, coiltest::kRatedCircuitry, coiltest::RatedGeometryString()), 0)
            << HXErrLog.GetText();
        ASSERT_EQ(w.IdentifyRefrTables("R410A", &fluid), 0);
        w.LetSubstance("R410A", &fluid);
        w.LetPropPath(MIRA_DATA_DIR);
        w.LetFluidPressureHumidity(101.3 / 6.895, WairHumidityRatio(35.0, 0.4));
        // R410A condensing at 45 C from 65 C against 0.3 m3/s of air at 35 C.
        const double tsin = CtoF(45.0);
        const double P = fluid.TXtoP("R410A", tsin, 1.0, kEnglish, -1.0, 0);
        hin = fluid.TXPtoHP(TXP{CtoF(65.0), 1.0, P}, "R410A", kEnglish).H;
        gCoil_Wrapper::Section& s = w.Sections[0];
        s.Values[gCoil_Wrapper::kTSIN].Value = tsin;
        s.Values[gCoil_Wrapper::kHIN].Value = hin;
        s.Values[gCoil_Wrapper::kMR].Value = KGStoLBMH(0.025);
        w.FluidInletT.Value = CtoF(35.0);
        w.FluidFlow.Value = 0.3 / 0.0004719 * 4.4987058;
    }
    void TearDown() override
    {
        DebugFlag = 0;
        HXErrLog.ClearError("test", "");
        segtest::R410ATables::TearDown();
    }
    // The detailed outlet enthalpy from the run's outlet state.
    double DetailedHout()
    {
        const double T = w.Output.arrays[0][0], X = w.Output.arrays[1][0], P = w.Output.arrays[2][0];
        if (X > 0.0 && X < 1.0) return fluid.PXtoH("R410A", P, X, kEnglish, -1.0, 0);
        return fluid.TXPtoHP(TXP{T, X, P}, "R410A", kEnglish).H;
    }
    miratest::ScopedWorkDir dir;
    RefrObj003 fluid;
    gCoil_Wrapper w;
    double hin = 0.0;
};

TEST_F(CoilWrapperRun, TheRefitReproducesTheDetailedSectionAndARepeatCountsAsUnchanged)
{
    ASSERT_EQ(w.RunCoil(), 1) << HXErrLog.GetText();
    const double Qdet = w.Output.arrays[6][0];
    const double Hdet = DetailedHout();
    ASSERT_GT(Qdet, 0.0);
    EXPECT_NEAR(w.FluidExitTemperature, w.Output.values[3], 1e-12);

    ASSERT_EQ(w.LoadSection(0), 0);
    ASSERT_EQ(w.Calculate(), 0) << HXErrLog.GetText();
    const ThreePhaseState& st = w.GetStates();
    const double Qred = st.Q_V + st.Q_TP + st.Q_L;
    EXPECT_NEAR(Qred, Qdet, 0.01 * Qdet);
    EXPECT_NEAR(st.HOUT, Hdet, 0.01 * std::fabs(Hdet));
    EXPECT_NEAR(st.MR * (st.HIN - st.HOUT), Qdet, 0.01 * Qdet);

    const ThreePhaseCoefficients fitted = w.Sections[0].Coefficients;
    ASSERT_EQ(w.RunCoil(), 0) << HXErrLog.GetText();
    EXPECT_LE(w.Sections[0].Deviation, w.Tolerance);
    for (int k = 0; k < ThreePhaseCoefficients::kCount; ++k)
        EXPECT_EQ(w.Sections[0].Coefficients[k], fitted[k]) << "coefficient " << k;
}

// A run that moved too little to count puts the old coefficients back and
// sets its own aside; the owner that copied that run's results into its
// variables takes them, once.
TEST_F(CoilWrapperRun, AnUnchangedRefitSetsItsOwnFitAsideForTheOwner)
{
    ASSERT_EQ(w.RunCoil(), 1) << HXErrLog.GetText();
    EXPECT_EQ(w.KeepLastFit(0), 0) << "a changed refit kept its own coefficients";
    const ThreePhaseCoefficients first = w.Sections[0].Coefficients;

    // 0.02 % more flow: the heat and the drop move far less than the
    // tolerance, the drop coefficient a little.
    w.Sections[0].Values[gCoil_Wrapper::kMR].Value *= 1.0002;
    ASSERT_EQ(w.RunCoil(), 0) << HXErrLog.GetText();
    EXPECT_DOUBLE_EQ(w.Sections[0].Coefficients.k_R, first.k_R) << "the old coefficients stand";
    const double k = w.Output.arrays[11][0];
    const double charge = w.Output.arrays[24][0];
    ASSERT_NE(k, first.k_R);

    EXPECT_EQ(w.KeepLastFit(0), 1);
    EXPECT_DOUBLE_EQ(w.Sections[0].Coefficients.k_R, k) << "the run's own drop per flow squared";
    EXPECT_DOUBLE_EQ(w.Sections[0].Coefficients.M_L, charge);
    EXPECT_EQ(w.KeepLastFit(0), 0) << "taken once";
    EXPECT_DOUBLE_EQ(w.Sections[0].Coefficients.k_R, k);

    HXErrLog.ClearError("test", "");
    EXPECT_EQ(w.KeepLastFit(1), -1);
    EXPECT_NE(HXErrLog.ErrFlag, 0);
}

TEST_F(CoilWrapperRun, TheInputCarriesTheSectionStateInTheRunsUnits)
{
    w.CircuitScale = 2.0;
    ASSERT_GE(w.RunCoil(), 0) << HXErrLog.GetText();
    const CoilMainInput& in = w.Input;
    EXPECT_EQ(in.coilId, w.GetCoilID());
    EXPECT_EQ(in.refrigerantCode[0], 410);
    EXPECT_DOUBLE_EQ(in.arrays[CoilRunIn::MassFlow][0], KGStoLBMH(0.025) / 2.0);
    EXPECT_DOUBLE_EQ(in.outsideVolumeFlow, 0.3 / 0.0004719 / 2.0);
    EXPECT_DOUBLE_EQ(w.OutsideVolumeFlow, 0.3 / 0.0004719);
    EXPECT_EQ(in.arrays[CoilRunIn::InletX][0], 1.0);
    EXPECT_NEAR(in.arrays[CoilRunIn::InletT][0], CtoF(65.0), 0.05);
    EXPECT_EQ(in.arrays[CoilRunIn::OutletTsat][0], 50.0);
    EXPECT_EQ(in.arrays[CoilRunIn::InletPressure][0], 0.0);
    // Half the flow through each of two coils: the charges count both.
    EXPECT_DOUBLE_EQ(w.Sections[0].Coefficients.M_L, w.Output.arrays[24][0] * 2.0);
    EXPECT_EQ(w.SavedInput.arrays[CoilRunIn::MassFlow][0], in.arrays[CoilRunIn::MassFlow][0]);
}

TEST_F(CoilWrapperRun, BlendingNeedsASuccessfulRunAndThenMovesHalfway)
{
    w.Input.arrays[CoilRunIn::MassFlow][0] = 100.0;
    ASSERT_EQ(w.RelaxCoilInput(0.5), 0);
    EXPECT_EQ(w.Input.arrays[CoilRunIn::MassFlow][0], 100.0) << "nothing to blend towards yet";
    ASSERT_GE(w.RunCoil(), 0) << HXErrLog.GetText();
    const double saved = w.SavedInput.arrays[CoilRunIn::MassFlow][0];
    const double savedT = w.SavedInput.outsideInletT;
    w.Input.arrays[CoilRunIn::MassFlow][0] = saved + 40.0;
    w.Input.arrays[CoilRunIn::InletPressure][0] = 1234.0;
    w.Input.outsideInletT = savedT + 10.0;
    ASSERT_EQ(w.RelaxCoilInput(0.25), 0);
    EXPECT_DOUBLE_EQ(w.Input.arrays[CoilRunIn::MassFlow][0], saved + 10.0);
    EXPECT_DOUBLE_EQ(w.Input.outsideInletT, savedT + 2.5);
    EXPECT_EQ(w.Input.arrays[CoilRunIn::InletPressure][0], 1234.0) << "the inlet pressure is not blended";
}

TEST_F(CoilWrapperRun, LateOuterIterationsRunHalfwayFromTheLastInput)
{
    w.OuterIteration = 40;
    const double m = KGStoLBMH(0.025);
    ASSERT_GE(w.RunCoil(), 0) << HXErrLog.GetText();
    EXPECT_DOUBLE_EQ(w.Input.arrays[CoilRunIn::MassFlow][0], m) << "the first run has nothing to blend towards";
    w.Sections[0].Values[gCoil_Wrapper::kMR].Value = m + 20.0;
    ASSERT_GE(w.RunCoil(), 0) << HXErrLog.GetText();
    EXPECT_DOUBLE_EQ(w.Input.arrays[CoilRunIn::MassFlow][0], m + 10.0);
    EXPECT_DOUBLE_EQ(w.SavedInput.arrays[CoilRunIn::MassFlow][0], m + 10.0);
}

TEST_F(CoilWrapperRun, TheDebugSwitchAppendsTheRunInputs)
{
    DebugFlag = 1;
    ASSERT_GE(w.RunCoil(), 0) << HXErrLog.GetText();
    ASSERT_GE(w.RunCoil(), 0) << HXErrLog.GetText();
    std::ifstream in("HXDebug.xls");
    ASSERT_TRUE(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << "a line and an empty line per run";
    EXPECT_EQ(lines[1], "");
    const std::string& l = lines[0];
    ASSERT_EQ(l.substr(0, 4), "---\t");
    ASSERT_EQ(l.substr(l.size() - 3), "---");
    std::istringstream fields(l.substr(4, l.size() - 7));
    std::vector<double> v;
    for (std::string f; std::getline(fields, f, '\t');) v.push_back(std::stod(f));
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0], KGStoLBMH(0.025), 1e-5 * KGStoLBMH(0.025));
    EXPECT_NEAR(v[1], CtoF(35.0), 1e-4);
    EXPECT_NEAR(v[2], CtoF(45.0), 1e-4);
    EXPECT_NEAR(v[3], CtoF(65.0), 0.05);
    EXPECT_EQ(v[4], 0.0);
    EXPECT_NEAR(v[5], 0.3 / 0.0004719, 1e-5 * 0.3 / 0.0004719);
}

TEST_F(CoilWrapperRun, WithoutAFluidObjectTheRunFailsWithARow)
{
    w.IdentifyRefrTables("R410A", nullptr);
    EXPECT_EQ(w.RunCoil(), -1);
    EXPECT_NE(HXErrLog.ErrFlag, 0);
    EXPECT_NE(HXErrLog.GetText().find("gCoil_Wrapper::RunCoil"), std::string::npos);
}

TEST_F(CoilWrapperRun, ThreeFailedAttemptsLeaveTheCoefficientsAsTheyWere)
{
    const ThreePhaseCoefficients before = w.Sections[0].Coefficients;
    // A tube-side code without property tables fails every attempt: the
    // blending never touches the codes.
    w.TubeFluidCode = 12345;
    EXPECT_EQ(w.RunCoil(), -1);
    EXPECT_NE(HXErrLog.GetText().find("the detailed run failed three times"), std::string::npos);
    for (int k = 0; k < ThreePhaseCoefficients::kCount; ++k)
        EXPECT_EQ(w.Sections[0].Coefficients[k], before[k]) << "coefficient " << k;
    EXPECT_EQ(w.SavedInput.arrays[CoilRunIn::MassFlow][0], 0.0) << "a failed run saves nothing";
}

TEST_F(CoilWrapperRun, SectionUAIsTheRunsConductancesInEnglishUnits)
{
    ASSERT_GE(w.RunCoil(), 0) << HXErrLog.GetText();
    double a = 0, b = 0, v = 0, tp = 0, l = 0, g = 0;
    ASSERT_EQ(w.GetSectionUA(a, b, v, tp, l, g, 0), 0);
    // 1 W/m2 K = 0.17611 Btu/h ft2 F, 1 W/K = 1.8956 Btu/h F.
    EXPECT_NEAR(a, w.Output.extra[0][0] * 0.17611, 1e-4 * std::fabs(a));
    EXPECT_NEAR(g, w.Output.extra[5][0] * 1.8956, 1e-4 * std::fabs(g));
    EXPECT_GT(tp, 0.0);
    EXPECT_EQ(w.GetSectionUA(a, b, v, tp, l, g, 20), -1);
}

TEST_F(CoilWrapperRun, OutsideFluidAndBoundaryGoToTheOwnCoil)
{
    EXPECT_EQ(w.Input.outsideFluid, -1);
    EXPECT_EQ(w.LetFluidType(3), 0);
    EXPECT_EQ(w.Input.outsideFluid, 3);
    EXPECT_EQ(w.InitBoundarywFile("no_such_boundary.txt", 1), -1);
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(w.InterpolateBoundary(0.0, 1.0, 0.5), InterpolateCoilBoundary(0.0, 1.0, 0.5, w.GetCoilID()));
}

// A failed first attempt is retried halfway towards the input of the last
// successful run: the second attempt rates that blended input, its refit
// and saved input follow it, and the run counts as changed.
TEST_F(CoilWrapperRun, ASecondAttemptRatesTheBlendedInputAndCountsAsChanged)
{
    // The segments take the run's air, as in the coil components.
    w.Input.airInitialization = 1;
    ASSERT_EQ(w.RunCoil(), 1) << HXErrLog.GetText();
    const double Q1 = w.Output.arrays[6][0];
    const double savedT = w.SavedInput.outsideInletT;
    ASSERT_DOUBLE_EQ(savedT, CtoF(35.0));
    // Air at -260 F is below the moist-air tables; halfway to the last
    // run's 95 F, at -82.5 F, it is not.
    w.FluidInletT.Value = -260.0;
    ASSERT_EQ(w.RunCoil(), 1) << HXErrLog.GetText();
    const double blended = 0.5 * savedT + 0.5 * -260.0;
    EXPECT_DOUBLE_EQ(w.Input.outsideInletT, blended);
    EXPECT_DOUBLE_EQ(w.SavedInput.outsideInletT, blended);
    EXPECT_DOUBLE_EQ(w.Input.arrays[CoilRunIn::MassFlow][0], KGStoLBMH(0.025)) << "an unchanged value stays";
    // The colder air takes more heat, and the refitted section gives the
    // detailed heat at the blended state.
    const double Q = w.Output.arrays[6][0];
    EXPECT_GT(Q, Q1);
    EXPECT_NEAR(KGStoLBMH(0.025) * (hin - DetailedHout()), Q, 0.005 * Q);
    w.FluidInletT.Value = blended;
    ASSERT_EQ(w.LoadSection(0), 0);
    ASSERT_EQ(w.Calculate(), 0) << HXErrLog.GetText();
    const ThreePhaseState& st = w.GetStates();
    EXPECT_NEAR(st.Q_V + st.Q_TP + st.Q_L, Q, 0.01 * Q);
}

// A coil of three sections side by side (one circuit of two front-row tubes
// each, from its own inlet to its own outlet) through the link: every section is rated and refitted, the refit reproduces each
// section's heat, and the coil-level energy row, fed from the section values
// alone, closes on the detailed results.
class ThreeSectionRun : public CoilWrapperRun {
protected:
    void SetUp() override
    {
        segtest::R410ATables::SetUp();
        fluid.LetPath(MIRA_DATA_DIR);
        ASSERT_EQ(fluid.LetFluid("R410A"), 0) << HXErrLog.GetText();
        w.LetCircuitryMode(0);
        // The one-row section geometry for six tubes.
        const std::string geometry =
            coiltest::WithField(coiltest::WithField(coiltest::OneRowGeometryString(), 7, "6"), 8, "6");
        ASSERT_EQ(w.BuildCoil(0, 1, miratest::Fixture("coil/three_sections_parallel.txt").string(), geometry), 0)
            << HXErrLog.GetText();
        ASSERT_EQ(w.GetSectionCount(), 3);
        ASSERT_EQ(w.IdentifyRefrTables("R410A", &fluid), 0);
        w.LetSubstance("R410A", &fluid);
        w.LetPropPath(MIRA_DATA_DIR);
        w.LetFluidPressureHumidity(101.3 / 6.895, WairHumidityRatio(35.0, 0.4));
        w.Input.airInitialization = 1;
        const double tsin = CtoF(45.0);
        const double P = fluid.TXtoP("R410A", tsin, 1.0, kEnglish, -1.0, 0);
        hin = fluid.TXPtoHP(TXP{CtoF(65.0), 1.0, P}, "R410A", kEnglish).H;
        for (gCoil_Wrapper::Section& s : w.Sections) {
            s.Values[gCoil_Wrapper::kTSIN].Value = tsin;
            s.Values[gCoil_Wrapper::kHIN].Value = hin;
            s.Values[gCoil_Wrapper::kMR].Value = KGStoLBMH(0.005);
        }
        w.FluidInletT.Value = CtoF(35.0);
        w.FluidFlow.Value = 0.1 / 0.0004719 * 4.4987058;
    }
};

TEST_F(ThreeSectionRun, EverySectionIsRefittedAndTheCoilEnergyRowCloses)
{
    ASSERT_EQ(w.RunCoil(), 1) << HXErrLog.GetText();
    double heat = 0.0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double Qi = w.Output.arrays[6][i];
        ASSERT_GT(Qi, 0.0);
        heat += Qi;
        EXPECT_NEAR(w.Sections[i].PreviousHeat, Qi, 1e-12 * Qi);
        ASSERT_EQ(w.LoadSection(i), 0);
        ASSERT_EQ(w.Calculate(), 0) << HXErrLog.GetText();
        const ThreePhaseState& st = w.GetStates();
        EXPECT_NEAR(st.Q_V + st.Q_TP + st.Q_L, Qi, 0.01 * Qi);
        // The section's exit enthalpy for the rows.
        w.Sections[i].Values[gCoil_Wrapper::kHOUT].Value = st.HOUT;
    }
    // The air takes the heat of all three sections.
    const double dT = w.Output.values[3] - w.FluidInletT.Value;
    ASSERT_GT(dT, 0.0);
    const double qAir = LBMHtoKGS(w.FluidFlow.Value) * CPwair(35.0, 0.4) * DFtoDC(dT);
    EXPECT_NEAR(qAir, BTUHtoW(heat), 0.01 * BTUHtoW(heat));
    // Row 10 of the pushed rows, at the run's air exit temperature, holds
    // the same balance through the fitted fluid specific heat.
    w.FluidExitT.Value = w.Output.values[3];
    ResidualVector rv;
    rv.Allocate(w.GetReducedRows());
    ASSERT_EQ(w.PushResiduals(rv), 0) << HXErrLog.GetText();
    ASSERT_EQ(rv.GetRow(), 29);
    EXPECT_NEAR(rv.GetResidual(28), 0.0, 0.01 * heat);
    // A repeat at the same states changes no section.
    ASSERT_EQ(w.RunCoil(), 0) << HXErrLog.GetText();
}

TEST_F(ThreeSectionRun, ASectionThatIsNotFedGivesNoHeatAndLeavesTheOthers)
{
    ASSERT_EQ(w.RunCoil(), 1) << HXErrLog.GetText();
    const double Q0 = w.Output.arrays[6][0];
    ASSERT_EQ(w.ResetSectionFlow(1), 0);
    ASSERT_EQ(w.RunCoil(), 1) << HXErrLog.GetText();
    EXPECT_EQ(w.Output.arrays[6][1], 0.0);
    EXPECT_EQ(w.Output.arrays[9][1], 0.0);
    EXPECT_NEAR(w.Output.arrays[6][0], Q0, 1e-3 * Q0) << "the sections take their own air";
    EXPECT_NEAR(w.Output.arrays[6][2], Q0, 1e-3 * Q0);
    // The air takes the heat of the two fed sections.
    const double heat = w.Output.arrays[6][0] + w.Output.arrays[6][2];
    const double dT = w.Output.values[3] - w.FluidInletT.Value;
    const double qAir = LBMHtoKGS(w.FluidFlow.Value) * CPwair(35.0, 0.4) * DFtoDC(dT);
    EXPECT_NEAR(qAir, BTUHtoW(heat), 0.01 * BTUHtoW(heat));
    // Twice without flow: no heat and no drop either time, no change.
    ASSERT_EQ(w.RunCoil(), 0) << HXErrLog.GetText();
    EXPECT_EQ(w.Sections[1].Deviation, 0.0);
}

// Tab-separated numeric fields of a line.
std::vector<double> Numbers(const std::string& line)
{
    std::istringstream in(line);
    std::vector<double> v;
    for (std::string f; std::getline(in, f, '\t');) v.push_back(std::stod(f));
    return v;
}

bool Close(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(std::fabs(a), std::fabs(b)) + 1e-12; }

TEST_F(CoilWrapperRun, TheResultsFileListsEverySegmentAsTheHandlesGiveIt)
{
    ASSERT_GE(w.RunCoil(), 0) << HXErrLog.GetText();
    ASSERT_EQ(w.WriteCoilResults(), 0);
    const int id = w.GetCoilID();
    std::ifstream in("CoilResults_" + std::to_string(id) + ".dat");
    ASSERT_TRUE(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    const int segments = GetCoilSegNum(id);
    const int tubes = GetCoilTubNum(-1, id);
    ASSERT_EQ(segments, 4);
    ASSERT_EQ(tubes, 30);
    ASSERT_EQ(lines.size(), 3u + 2u * static_cast<std::size_t>(tubes * segments));
    EXPECT_EQ(lines[0], "! Detailed Heat Exchanger Outputs");
    EXPECT_EQ(lines[1], "CircID\tTubeID\tSegID\tTr\tXr\tPr\tHi");
    const std::size_t air = 2 + static_cast<std::size_t>(tubes * segments);
    EXPECT_EQ(lines[air], "TubeID\tSegID\tTa\tRHa\tGa\tWet\tHo");

    std::size_t row = 2;
    bool sawReversed = false;
    for (int c = 0; c < GetCoilCircNum(id); ++c) {
        int tube = 0, direction = 0;
        for (int p = 0; GetCoilCircTub(id, c, p, tube, direction) == 0; ++p) {
            for (int k = 0; k < segments; ++k, ++row) {
                TXP s{};
                double Hi = 0.0;
                GetCoilSegRef(tube, direction == 0 ? k : segments - 1 - k, s, Hi, id);
                const std::vector<double> v = Numbers(lines[row]);
                ASSERT_EQ(v.size(), 7u) << lines[row];
                EXPECT_EQ(v[0], c);
                EXPECT_EQ(v[1], tube);
                EXPECT_EQ(v[2], k);
                EXPECT_TRUE(Close(v[3], s.T) && Close(v[4], s.X) && Close(v[5], s.P) && Close(v[6], Hi))
                    << lines[row];
            }
            if (direction == 1) {
                sawReversed = true;
                // SegID 0 of a reversed tube is its last segment.
                TXP last{};
                double Hi = 0.0;
                GetCoilSegRef(tube, segments - 1, last, Hi, id);
                EXPECT_TRUE(Close(Numbers(lines[row - segments])[3], last.T));
            }
        }
    }
    EXPECT_TRUE(sawReversed) << "the rated coil has tubes of both directions";
    EXPECT_EQ(row, air);

    for (int t = 0; t < tubes; ++t) {
        for (int k = 0; k < segments; ++k) {
            double Ta = 0, RHa = 0, Ga = 0, Ho = 0;
            int wet = 0;
            GetCoilSegAir(t, k, 0, Ta, RHa, Ga, wet, Ho, id);
            const std::vector<double> v = Numbers(lines[air + 1 + static_cast<std::size_t>(t * segments + k)]);
            ASSERT_EQ(v.size(), 7u);
            EXPECT_EQ(v[0], t);
            EXPECT_EQ(v[1], k);
            EXPECT_TRUE(Close(v[2], Ta) && Close(v[3], RHa) && Close(v[4], Ga) && v[5] == wet && Close(v[6], Ho));
        }
    }
}

}  // namespace
