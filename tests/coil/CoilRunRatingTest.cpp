// The rated coil through CondMain, as an R410A condenser and evaporator, in
// the components' English units; one-section iterations to a target and the
// runs that are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/ErrLog.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "coil/CoilRun.h"
#include "coil/CoilRunHandles.h"
#include "correlations/AirHeatTransfer.h"
#include "correlations/FinEfficiency.h"
#include "properties/EnglishSIConversions.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/coil/DeepCoil.h"
#include "tests/coil/RatedCoilEstimate.h"
#include "tests/coil/RatedCoilRuns.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kId = 3203;

class CoilRun : public segtest::R410ATables {
protected:
    void SetUp() override
    {
        segtest::R410ATables::SetUp();
        ASSERT_EQ(LetCoilFileName(miratest::Fixture("coil/condenser_keyed.txt").string(), kId), 0);
        ASSERT_EQ(BuildCoil(kId), 0) << HXErrLog.GetText();
        ASSERT_EQ(LetCoilTubFinFile(miratest::Fixture("coil/rated_coil_geometry.txt").string(), kId, 0), 0)
            << HXErrLog.GetText();
        in = coiltest::RatedRunInput(kId, false, 0.02);
    }
    void TearDown() override
    {
        DeleteCoil(kId);
        HXErrLog.ClearError("test", "");
        segtest::R410ATables::TearDown();
    }
    void Condenser(double m) { in = coiltest::RatedRunInput(kId, false, m); }
    void Evaporator(double m) { in = coiltest::RatedRunInput(kId, true, m); }
    // The condenser inlet of the rated run: 65 C vapour at 45 C saturation.
    static double RatedInletEnthalpy() { return TXPtoHP(MakeTXP(65.0, 1.0, Psat(45.0))).H; }
    CoilMainInput in;
    CoilMainOutput out;
};

// The outlet of section 0 in SI, from the output's English values.
TXP Outlet(const CoilMainOutput& out)
{
    return MakeTXP(FtoC(out.arrays[0][0]), out.arrays[1][0], PSItoKPA(out.arrays[2][0]));
}

// Whether a one-section iteration met its target. Its bisection stops once
// the residual is within 0.001 or its bracket is 0.001 wide (kg/s of flow,
// selector 0, or K of saturation, selector 1): either the target and the
// accepted result `q` lie between the single solves a little beyond either
// side of the accepted value, or `q` is within `stop` of the target. A
// saturation iteration moves the inlet pressure under the inlet enthalpy
// the caller gave, so its single solves are given the inlet state of that
// enthalpy at their pressure.
::testing::AssertionResult MeetsTarget(const CoilMainInput& in, const CoilMainOutput& out, double target,
                                       double stop, const std::function<double(const CoilMainOutput&)>& quantity)
{
    const double q = quantity(out);
    const bool byFlow = in.targetSelector == 0;
    const double x = byFlow ? LBMHtoKGS(out.values[2]) : FtoC(out.values[1]);
    const double dx = 0.0012;
    CoilMainInput once = in;
    once.iterationMode = 0;
    double ends[2];
    for (int e = 0; e < 2; ++e) {
        const double xe = x + (e == 0 ? -dx : dx);
        if (byFlow) {
            once.arrays[CoilRunIn::MassFlow][0] = KGStoLBMH(xe);
        } else {
            once.arrays[CoilRunIn::InletTsat][0] = CtoF(xe);
            const double P = PropertyTXPth(6, MakeTXP(xe, in.evaporator ? 0.0 : 1.0, 0.0), false);
            const TXP t = HPtoTXP(MakeHP(BTULBMtoJKG(in.arrays[CoilRunIn::InletH][0]), P));
            const double x0 = in.arrays[CoilRunIn::InletX][0];
            if (x0 > 0.0 && x0 < 1.0) once.arrays[CoilRunIn::InletX][0] = t.X;
            else once.arrays[CoilRunIn::InletT][0] = CtoF(t.T);
        }
        CoilMainOutput o;
        if (CondMain(MIRA_DATA_DIR, once, o) != 0)
            return ::testing::AssertionFailure() << "no single solve at " << xe << ": " << HXErrLog.GetText();
        ends[e] = quantity(o);
    }
    const double lo = std::min(ends[0], ends[1]), hi = std::max(ends[0], ends[1]);
    const double slack = 1e-3 * std::max(1.0, std::fabs(target));
    const bool bracketed = target >= lo - slack && target <= hi + slack && q >= lo - slack && q <= hi + slack;
    if (bracketed || std::fabs(q - target) <= stop * 1.05) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "accepted " << x << " gives " << q << " for " << target << " between "
                                         << lo << " and " << hi;
}

TEST_F(CoilRun, CondenserHeatAgreesWithTheStatesAndTheAir)
{
    const double m = 0.025;
    Condenser(m);
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const double P = Psat(45.0);
    const double hin = TXPtoHP(MakeTXP(65.0, 1.0, P)).H;
    const TXP o = Outlet(out);
    const double hout = TXPtoHP(o).H;
    const double Q = m * (hin - hout);
    EXPECT_NEAR(BTUHtoW(out.arrays[6][0]), Q, 0.005 * Q);
    // The air: its rise times its capacity rate.
    const double Tair = FtoC(out.values[3]);
    const double Qair = 1.201 * 0.3 * CPwair(35.0, 0.4) * (Tair - 35.0);
    EXPECT_NEAR(Qair, Q, 0.01 * Q);
    EXPECT_GT(out.values[8], 0.23);
    EXPECT_LT(out.values[8], 0.26);
    EXPECT_GT(out.values[5], 0.0);
    // Zone fractions add up to at most 1 and the section holds the coil.
    EXPECT_LE(out.arrays[7][0] + out.arrays[8][0], 1.0 + 1e-12);
    EXPECT_NEAR(out.arrays[26][0], 1.0, 1e-12);
    for (const auto& a : out.arrays)
        for (double x : a) EXPECT_TRUE(std::isfinite(x));
}

// An outlet that is still two-phase against the estimate of
// tests/coil/RatedCoilEstimate.h; the saturation temperature is the mean of
// the inlet's and the outlet's.
TEST_F(CoilRun, CondenserCapacityMatchesAnEffectivenessEstimate)
{
    const double m = 0.03;
    Condenser(m);
    // Vapour only just superheated, so that no zone of the coil runs hotter.
    in.arrays[CoilRunIn::InletT][0] = CtoF(45.3);
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const TXP o = Outlet(out);
    ASSERT_GT(o.X, 0.0);
    ASSERT_LT(o.X, 1.0);
    // 15 front tubes of ten segments, 300 segments in three circuits.
    const coiltest::CondensingCoil coil{GetCoilObject(kId).sections[0].geometry, 150, 300, 3};
    coiltest::CondensingPoint p;
    p.AirMass = 1.201 * 0.3;
    p.AirT = 35.0;
    p.AirRH = 0.4;
    p.P = Psat(45.0);
    p.Tsat = 0.5 * (45.0 + PropertyTXPth(0, MakeTXP(0.0, 1.0, o.P), false));
    p.Mass = m;
    p.OutletQuality = o.X;
    const double Qest = coiltest::CondensingCapacityEstimate(coil, p);
    EXPECT_NEAR(BTUHtoW(out.arrays[6][0]), Qest, 0.05 * Qest);
}

TEST_F(CoilRun, EvaporatorHeatAgreesWithTheStates)
{
    const double m = 0.015;
    Evaporator(m);
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const TXP o = Outlet(out);
    const double hout = TXPtoHP(o).H;
    EXPECT_LT(out.arrays[6][0], 0.0);
    const double Q = -BTUHtoW(out.arrays[6][0]);
    EXPECT_GT(Q, 1000.0);
    // The inlet enthalpy is that of 20 % quality at the solved inlet
    // pressure, whose bubble temperature coil value 1 reports.
    const double Pin = PropertyTXPth(6, MakeTXP(FtoC(out.values[1]), 0.0, 0.0), false);
    EXPECT_NEAR(hout - Q / m, Hf(Pin) + 0.2 * (Hg(Pin) - Hf(Pin)), 0.005 * Q / m);
    EXPECT_LT(FtoC(out.values[3]), 26.7);
    EXPECT_GT(out.values[6], 0.3);
    EXPECT_LE(out.values[6], 1.0);
    for (const auto& a : out.arrays)
        for (double x : a) EXPECT_TRUE(std::isfinite(x));
}

TEST_F(CoilRun, CondenserIteratesTheMassFlowToASubcooling)
{
    Condenser(0.02);
    in.iterationMode = 5;
    in.targetSelector = 0;
    // 10 kJ/kg below saturated liquid, about 6 K of subcooling; air at 35 C
    // allows at most about 18 kJ/kg.
    in.target = -10000.0;
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const TXP o = Outlet(out);
    // A residual of 0.001 is 0.1 x |target|.
    const auto subcooling = [](const CoilMainOutput& r) {
        const TXP t = Outlet(r);
        return TXPtoHP(t).H - Hf(t.P);
    };
    EXPECT_TRUE(MeetsTarget(in, out, -10000.0, 1000.0, subcooling));
    EXPECT_LT(subcooling(out), 0.0);
    EXPECT_LT(o.X, 1e-9);
}

TEST_F(CoilRun, TwentySegmentsPerTubeChangeTheCapacityByLessThanOnePercent)
{
    Condenser(0.025);
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const double Q10 = out.arrays[6][0];
    miratest::ScopedWorkDir dir;
    std::string text = miratest::ReadFile(miratest::Fixture("coil/condenser_keyed.txt"));
    const std::size_t at = text.find("G,0,2,0,10,");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "G,0,2,0,20,");
    miratest::WriteFile(dir.Path() / "fine.txt", text);
    const int fine = kId + 10;
    ASSERT_EQ(LetCoilFileName((dir.Path() / "fine.txt").string(), fine), 0);
    ASSERT_EQ(BuildCoil(fine), 0) << HXErrLog.GetText();
    ASSERT_EQ(GetCoilObject(fine).segmentsPerTube, 20);
    ASSERT_EQ(LetCoilTubFinFile(miratest::Fixture("coil/rated_coil_geometry.txt").string(), fine, 0), 0);
    in.coilId = fine;
    CoilMainOutput out20;
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out20), 0) << HXErrLog.GetText();
    EXPECT_NEAR(out20.arrays[6][0], Q10, 0.01 * Q10);
    DeleteCoil(fine);
}

TEST_F(CoilRun, CondMainArraysIsTheRunInOneCall)
{
    Condenser(0.025);
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    double arrays[kCondMainArraysValues] = {};
    for (int a = 0; a < 16; ++a)
        for (int j = 0; j < kCoilRunSections; ++j) arrays[a * kCoilRunSections + j] = in.arrays[a][j];
    arrays[320] = in.outsidePressure, arrays[321] = in.outsideInletT;
    arrays[322] = in.outsideHumidity, arrays[323] = in.outsideVolumeFlow;
    CoilMainOutput again;
    ASSERT_EQ(CondMainArrays(MIRA_DATA_DIR, 410, kId, arrays, again, 1, 1, 0, 0, 1, 0, 0, 1, 0), 0)
        << HXErrLog.GetText();
    EXPECT_NEAR(again.arrays[6][0], out.arrays[6][0], 1e-9 * std::fabs(out.arrays[6][0]));
    EXPECT_EQ(again.values[3], out.values[3]);
}

// One-section iterations to a target, each checked from the outlet state by
// the property tables.
struct IterCase {
    const char* name;
    bool evaporator;
    int mode;
    int selector;
};

void PrintTo(const IterCase& c, std::ostream* os) { *os << c.name; }

class Iteration : public CoilRun, public ::testing::WithParamInterface<IterCase> {};

TEST_P(Iteration, ReachesItsTarget)
{
    const IterCase& k = GetParam();
    if (k.evaporator) Evaporator(0.012);
    else Condenser(0.02);
    in.iterationMode = k.mode;
    in.targetSelector = k.selector;
    // The caller's datum is the tables' own: the inlet enthalpy at the
    // pressure the run takes, the dew pressure of a condenser's saturation
    // temperature and the bubble pressure of an evaporator's.
    const double P0 = PropertyTXPth(6, MakeTXP(k.evaporator ? 7.0 : 45.0, k.evaporator ? 0.0 : 1.0, 0.0), false);
    const double hin = k.evaporator ? H(P0, 0.2) : TXPtoHP(MakeTXP(65.0, 1.0, P0)).H;
    in.arrays[CoilRunIn::InletH][0] = JKGtoBTULBM(hin);
    // The quantity the mode aims at, from the outlet state by the tables.
    auto quantity = [&](const CoilMainOutput& o) {
        const TXP t = Outlet(o);
        const double h = TXPtoHP(t).H;
        switch (k.mode) {
        case 1:
        case 4: return h;
        case 2: return o.arrays[3][0] / KGtoLBM(1.0);
        case 3: return k.evaporator ? o.arrays[7][0] : o.arrays[8][0];
        default: return h - (k.evaporator ? Hg(t.P) : Hf(t.P));
        }
    };
    // A reachable target: the quantity of a single solve at a nearby inlet
    // value (15 % more flow, or a saturation temperature 4 K away).
    CoilMainInput probe = in;
    probe.iterationMode = 0;
    if (k.selector == 0) probe.arrays[CoilRunIn::MassFlow][0] *= 1.15;
    else probe.arrays[CoilRunIn::InletTsat][0] += DCtoDF(k.evaporator ? -2.0 : 4.0);
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, probe, out), 0) << HXErrLog.GetText();
    const double target = quantity(out);
    in.target = target;
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    // The residual tolerance of 0.001, read back in the mode's own units,
    // which the first solve or the bisection may already have met.
    double stop = 0.0;
    switch (k.mode) {
    case 1: stop = 0.001 * (Hg(P0) - Hf(P0)); break;
    case 4: stop = 0.01 * (Hg(P0) - Hf(P0)); break;
    case 2: stop = 0.05 * target; break;
    case 3: stop = 0.01; break;
    default: stop = 0.1 * std::max(1.0, std::fabs(target)); break;
    }
    EXPECT_TRUE(MeetsTarget(in, out, target, stop, quantity));

    // The drop is taken from the inlet the run rated: the saturation
    // pressure of the accepted inlet saturation temperature where the run
    // moved it, the given one where it moved the flow. The drop coefficient
    // gives the same drop at the run's flow, which the reduced model's row
    // DP_R - k_R MR^2 then holds to (a condenser's record still carries the
    // inlet pressure it was handed).
    const double pIn = k.selector == 1
                           ? PropertyTXPth(6, MakeTXP(FtoC(out.values[1]), k.evaporator ? 0.0 : 1.0, 0.0), false)
                           : P0;
    const double drop = 0.145 * (pIn - out.arrays[2][0] * 6.895);
    EXPECT_NEAR(out.arrays[9][0], drop, 1e-6 + 1e-6 * std::fabs(drop));
    const double m = out.values[2];
    EXPECT_NEAR(out.arrays[11][0] * m * m, drop, 1e-6 + 1e-6 * std::fabs(drop));
}

INSTANTIATE_TEST_SUITE_P(Cases, Iteration,
                         ::testing::Values(IterCase{"CondenserEnthalpyByFlow", false, 1, 0},
                                           IterCase{"CondenserChargeByFlow", false, 2, 0},
                                           IterCase{"CondenserLiquidFractionByFlow", false, 3, 0},
                                           IterCase{"CondenserSubcoolingByFlow", false, 6, 0},
                                           IterCase{"EvaporatorSuperheatByFlow", true, 5, 0},
                                           IterCase{"EvaporatorVapourFractionByFlow", true, 3, 0},
                                           IterCase{"EvaporatorEnthalpyBySaturation", true, 4, 1},
                                           IterCase{"CondenserEnthalpyBySaturation", false, 1, 1},
                                           IterCase{"CondenserLiquidFractionBySaturation", false, 3, 1}),
                         [](const ::testing::TestParamInfo<IterCase>& info) { return std::string(info.param.name); });

// The condenser's bracket of the saturation temperature runs to 22.2 K
// above the start, which can pass the last saturation temperature of the
// tables: a trial beyond the tables is no root. It steers the bisection
// back (condenser modes 1 and 4 downwards, 2 and 3 upwards, in the
// saturation temperature) and clears the flag; a mode without a known side
// keeps the flag, which makes the run keep its start value. The trial lies
// between the tables' last saturation temperature and the critical one.
TEST_F(CoilRun, ASaturationBeyondTheTablesSteersTheIteration)
{
    struct Case {
        int mode;
        double residual;
        bool flagKept;
    };
    const double last = RefrDefinition.GetUpperSaturationT(), Tc = RefrDefinition.GetCriticalTemperature();
    ASSERT_LT(last, Tc);
    const double beyond = 0.5 * (last + Tc);
    for (const Case k : {Case{1, -1000.0, false}, Case{4, -1000.0, false}, Case{2, 1000.0, false},
                         Case{3, 1000.0, false}, Case{6, 1000.0, true}}) {
        SCOPED_TRACE(k.mode);
        HXErrLog.ClearError("test", "");
        CoilIterContext ctx;
        ctx.coilId = kId, ctx.mode = k.mode, ctx.target = 1.0, ctx.scale = 1.0;
        ctx.Tin = 35.0, ctx.RHin = 0.4, ctx.V = 0.3, ctx.evaporator = 0, ctx.selector = 1;
        EXPECT_EQ(IterWholeCoil(beyond, &ctx), k.residual);
        EXPECT_EQ(HXErrLog.ErrFlag != 0, k.flagKept);
        if (k.flagKept) {
            EXPECT_NE(HXErrLog.GetText().find("IterWholeCoil.Prin"), std::string::npos) << HXErrLog.GetText();
        }
    }
}

// An inlet pressure (array 16) exactly at the critical pressure makes the
// run supercritical: the inlet state is taken at that pressure, and the
// pressure iteration of a condenser is not refused. The bundled R410A
// tables end at a saturation pressure below the critical one, so the inlet
// state at 4902 kPa is refused by the tables instead. Just below it, the
// saturation temperature of array 11 sets the inlet pressure (coil value 1
// with selector 2) and the pressure iteration is refused.
TEST_F(CoilRun, AnInletExactlyAtTheCriticalPressureIsSupercritical)
{
    const double Pc = RefrDefinition.GetCriticalPressure();
    ASSERT_NEAR(Pc, 4901.864, 1e-9);
    const auto run = [this](double inletPressure) {
        Condenser(0.02);
        in.iterationMode = 1;
        in.targetSelector = 2;
        in.target = 250000.0;
        in.arrays[CoilRunIn::InletPressure][0] = inletPressure;
        HXErrLog.ClearError("test", "");
        return CondMain(MIRA_DATA_DIR, in, out);
    };
    const std::string refusal = "can't iterate pressure if not supercritical";
    const double dew = PropertyTXPth(6, MakeTXP(45.0, 1.0, 0.0), false);
    ASSERT_GT(dew, 2000.0);

    EXPECT_EQ(run(Pc - 0.01), -1);
    EXPECT_NE(HXErrLog.GetText().find(refusal), std::string::npos) << HXErrLog.GetText();
    EXPECT_NEAR(out.values[1], KPAtoPSI(dew), 1e-9 * dew);

    EXPECT_EQ(run(Pc), -1);
    EXPECT_EQ(HXErrLog.GetText().find(refusal), std::string::npos) << HXErrLog.GetText();
    EXPECT_NE(HXErrLog.GetText().find("CondMain.HPi"), std::string::npos) << HXErrLog.GetText();
    EXPECT_NE(HXErrLog.GetText().find("P=4901.86"), std::string::npos) << "the inlet state at the critical pressure";
}

TEST_F(CoilRun, APendingErrorIsKeptWhenTheRunMayNotClearIt)
{
    Condenser(0.02);
    in.clearPendingError = 0;
    HXErrLog.RaiseError("test", "pending");
    EXPECT_EQ(CondMain(MIRA_DATA_DIR, in, out), -1);
    EXPECT_NE(HXErrLog.GetText().find("wrong air folder"), std::string::npos) << HXErrLog.GetText();
    in.clearPendingError = 1;
    EXPECT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
}

TEST_F(CoilRun, SectionCountsOutsideOneToTwentyAreRefused)
{
    Condenser(0.02);
    for (int count : {0, 21}) {
        GetCoilObject(kId).sectionCount = count;
        HXErrLog.ClearError("test", "");
        EXPECT_EQ(CondMain(MIRA_DATA_DIR, in, out), -1) << count;
        EXPECT_NE(HXErrLog.GetText().find("SystemNum out of range"), std::string::npos) << HXErrLog.GetText();
    }
    GetCoilObject(kId).sectionCount = 1;
}

// A section that is not fed (the coil link marks it with a flow of
// -10 lb/h) after a rated run: its refrigerant leaves as it entered, so it
// reports no heat and, as a condenser, no pressure drop, rather than the
// earlier run's outlet state times its negative flow.
TEST_F(CoilRun, ASectionThatIsNotFedExchangesNothingAfterARatedRun)
{
    for (const bool evaporator : {false, true}) {
        SCOPED_TRACE(evaporator ? "evaporator" : "condenser");
        if (evaporator) Evaporator(0.015);
        else Condenser(0.025);
        ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
        ASSERT_GT(std::fabs(out.arrays[6][0]), 1000.0);
        in.arrays[CoilRunIn::MassFlow][0] = -10.0;
        ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
        EXPECT_EQ(out.arrays[6][0], 0.0);
        if (!evaporator) {
            EXPECT_EQ(out.arrays[9][0], 0.0);
            // Still the superheated inlet.
            EXPECT_NEAR(out.arrays[0][0], CtoF(65.0), 0.05);
            EXPECT_EQ(out.arrays[1][0], 1.0);
        }
        EXPECT_NEAR(out.values[3], in.outsideInletT, 1e-3) << "the air passes unchanged";
        HXErrLog.ClearError("test", "");
    }
}

TEST_F(CoilRun, BypassMixesTheCoilExitWithTheInletAir)
{
    Condenser(0.02);
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const double T1 = FtoC(out.values[3]), W1 = out.values[4];
    // Twice the air with half of it around the coil: the coil sees the same
    // flow, and the exit is the even mix of its outlet and the inlet.
    in.outsideVolumeFlow *= 2.0;
    in.bypassRatio = 0.5;
    CoilMainOutput mixed;
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, mixed), 0) << HXErrLog.GetText();
    const double Win = WairHumidityRatio(35.0, 0.4);
    const double hmix = 0.5 * WairHTW(T1, W1) + 0.5 * WairHTW(35.0, Win);
    const double Wmix = 0.5 * W1 + 0.5 * Win;
    // The coil exit W comes back through (T, RH): a round trip of the tables.
    EXPECT_NEAR(mixed.values[4], Wmix, 1e-6);
    // Dry air of nearly one specific heat: the mixed enthalpy's temperature.
    const double cp = CPwairTW(0.5 * (T1 + 35.0), Wmix);
    EXPECT_NEAR(FtoC(mixed.values[3]), 35.0 + (hmix - WairHTW(35.0, Wmix)) / cp, 0.05);
    EXPECT_NEAR(mixed.arrays[6][0], out.arrays[6][0], 1e-6 * std::fabs(out.arrays[6][0]));
}

struct RefusedCase {
    const char* name;
    void (*edit)(CoilMainInput&);
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedRun : public CoilRun, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRun, FailsWithItsRow)
{
    Condenser(0.02);
    GetParam().edit(in);
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(CondMain(MIRA_DATA_DIR, in, out), -1);
    EXPECT_NE(HXErrLog.GetText().find(GetParam().message), std::string::npos) << HXErrLog.GetText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRun,
    ::testing::Values(RefusedCase{"ModeSeven", [](CoilMainInput& i) { i.iterationMode = 7; }, "iteration mode"},
                      RefusedCase{"ChargeTargetZero",
                                  [](CoilMainInput& i) {
                                      i.iterationMode = 2;
                                      i.target = 0.0;
                                  },
                                  "charge target 0"},
                      RefusedCase{"UnbuiltCoil", [](CoilMainInput& i) { i.coilId = kId + 1; }, "not initialized"},
                      RefusedCase{"EvaporatorSelectorTwo",
                                  [](CoilMainInput& i) {
                                      i.evaporator = 1;
                                      i.iterationMode = 1;
                                      i.targetSelector = 2;
                                  },
                                  "evap case 2 not ready"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The microchannel fixture coil (20 tubes of 12 ports, five segments) as a
// condenser beside the rated coil: its heat from the refrigerant states and
// from the air rise agree.
// A condenser rating of coil `id` at the rated run with refrigerant flow m
// (kg/s), entering with enthalpy hin (J/kg), and air flow V (m3/s): its heat
// from the refrigerant states, its reported heat and the air's rise agree.
void ExpectCondenserBalance(int id, double m, double hin, double V, double atLeast)
{
    CoilMainInput in = coiltest::RatedRunInput(id, false, m);
    in.outsideVolumeFlow = V / 0.0004719;
    CoilMainOutput out;
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const double Q = m * (hin - TXPtoHP(Outlet(out)).H);
    EXPECT_GT(Q, atLeast);
    EXPECT_NEAR(BTUHtoW(out.arrays[6][0]), Q, 0.005 * Q);
    const double Qair = 1.201 * V * CPwair(35.0, 0.4) * (FtoC(out.values[3]) - 35.0);
    EXPECT_NEAR(Qair, Q, 0.01 * Q);
}

TEST_F(CoilRun, MicrochannelCondenserBalancesItsHeat)
{
    const int id = kId + 20;
    std::string circuit = miratest::ReadFile(miratest::Fixture("coil/microchannel.circ"));
    std::string geometry = miratest::ReadFile(miratest::Fixture("coil/microchannel.geo"));
    for (std::string* s : {&circuit, &geometry})
        while (!s->empty() && (s->back() == '\n' || s->back() == '\r')) s->pop_back();
    LetCoilString(circuit, id);
    ASSERT_EQ(BuildCoil(id), 0) << HXErrLog.GetText();
    ASSERT_EQ(LetCoilTubFinString(geometry, id, 0), 0) << HXErrLog.GetText();
    ExpectCondenserBalance(id, 0.01, RatedInletEnthalpy(), 0.2, 100.0);
    DeleteCoil(id);
}

// An eight-row counter-cross-flow condenser: its rows trade air against the
// refrigerant's march, the case where the outer passes settle slowest. The
// rating still balances the refrigerant's heat against the air's rise, and
// the passes stay near those of a shallow coil (20 without the air
// extrapolation, 9 for two rows).
TEST_F(CoilRun, AnEightRowCondenserBalancesItsHeatInFewPasses)
{
    const int id = kId + 21;
    const auto dir = std::filesystem::temp_directory_path() / "mira_coil_eight_rows";
    std::filesystem::create_directories(dir);
    const auto circuitry = dir / "rows8.txt", geometry = dir / "rows8.geo";
    std::ofstream(circuitry) << coiltest::DeepCircuitryText(8);
    std::ofstream(geometry) << coiltest::DeepGeometryText(8);
    ASSERT_EQ(LetCoilFileName(circuitry.string(), id), 0) << HXErrLog.GetText();
    ASSERT_EQ(BuildCoil(id), 0) << HXErrLog.GetText();
    ASSERT_EQ(LetCoilTubFinFile(geometry.string(), id, 0), 0) << HXErrLog.GetText();
    ExpectCondenserBalance(id, 0.1, RatedInletEnthalpy(), 0.3, 1000.0);
    EXPECT_LE(GetCoilObject(id).passesMade, 15);
    DeleteCoil(id);
}

}  // namespace
