// The liquid-desiccant solution properties, the effectiveness and segment
// conditioners and the solution mixer: published values, the counter-flow
// relation and its inverse, the sweeps' balances, and the example's water,
// salt and energy balances closed by hand from its outputs.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "components/air/DesiccantProperties.h"
#include "components/air/LiqDesiccant.h"
#include "correlations/EffectivenessRelations.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/ComponentRecords.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using L = LiqDessicant001;
using comptest::Set;
using comptest::SetParam;
using comptest::Value;

TEST(DesiccantProperties, PublishedValues)
{
    // Steam tables: 14.696 psia at 212 F (the fit and 6.895 kPa/psi give
    // 14.695), 3.1699 kPa at 25 C.
    EXPECT_NEAR(Psat_Water(212.0), 14.695, 0.002);
    EXPECT_NEAR(Psat_Water(77.0) * 6.895, 3.1699, 0.003);
    // Crystallisation on both sides of the ice band's end (the published
    // solubility boundaries of both salts).
    struct Crystal {
        int Type;
        double X, T;
    };
    for (const Crystal& c : {Crystal{1, 0.253, -104.8}, Crystal{1, 0.2531, -104.0}, Crystal{2, 0.2985, -55.1},
                             Crystal{2, 0.2986, -65.6}})
        EXPECT_NEAR(CrystalT_LD(c.Type, c.X), c.T, 0.15) << c.Type << " " << c.X;
    // Every type but 2 is lithium chloride.
    for (int type : {0, 3, -1}) {
        EXPECT_EQ(EquilW_LD(type, 80.0, 0.3), EquilW_LD(1, 80.0, 0.3));
        EXPECT_EQ(Enthalpy_LD(type, 80.0, 0.3), Enthalpy_LD(1, 80.0, 0.3));
        EXPECT_EQ(Cp_LD(type, 80.0, 0.3), Cp_LD(1, 80.0, 0.3));
        EXPECT_EQ(CrystalT_LD(type, 0.3), CrystalT_LD(1, 0.3));
    }
    EXPECT_NE(EquilW_LD(2, 80.0, 0.3), EquilW_LD(1, 80.0, 0.3));
    // Pure water: the vapour pressure barely below the water's own.
    const double pw = Psat_Water(80.0) * 6.895, p = (1.0 - 0.03 * std::exp(-2.0)) * pw;
    EXPECT_NEAR(EquilW_LD(1, 80.0, 0.0), 0.622 * p / (101.3 - p), 1e-12);
    // A strong solution holds the air far drier than water does.
    EXPECT_LT(EquilW_LD(1, 77.0, 0.35), 0.3 * EquilW_LD(1, 77.0, 0.0));
    // The concentration term of cp switches at exactly 0.31.
    const double v = (25.0 + 273.15) / 228.0 - 1.0;
    const double f2 = 58.5225 * std::pow(v, 0.02) - 105.6343 * std::pow(v, 0.04) + 47.7948 * std::pow(v, 0.06);
    const double cpw = 88.7891 - 120.1959 * std::pow(v, 0.02) - 16.9264 * std::pow(v, 0.04) +
                       52.4654 * std::pow(v, 0.06) + 0.10826 * std::pow(v, 1.8) + 0.46988 * std::pow(v, 8.0);
    EXPECT_NEAR(Cp_LD(1, 77.0, 0.31), (1.0 - (0.62934 * 0.31 + 0.12825) * f2) * cpw / 4.186798188, 1e-12);
    const double x = 0.3099;
    EXPECT_NEAR(Cp_LD(1, 77.0, x),
                (1.0 - (1.4398 * x - 1.24317 * x * x - 0.1207 * x * x * x) * f2) * cpw / 4.186798188, 1e-12);
    // Water's cp at 25 C, 4.18 kJ/(kg K) in the steam tables (0.998 Btu/(lb F));
    // the fit's pure-water term gives 4.14.
    EXPECT_NEAR(Cp_LD(1, 77.0, 0.0), 0.998, 0.01);
    // Outside its range the fits stay finite, or answer the failure value.
    EXPECT_TRUE(std::isfinite(Cp_LD(1, -100.0, 0.3)));
    EXPECT_EQ(EquilW_LD(1, 230.0, 0.0), -9999999.0);
    // The desiccant models' own moist-air relations invert each other.
    EXPECT_NEAR(AirTemperature_LD(AirEnthalpy_LD(86.0, 0.016), 0.016), 86.0, 1e-12);
}

TEST(DesiccantEffectiveness, CounterFlowAndItsInverse)
{
    // Incropera and DeWitt: counter flow at NTU 1.
    const double expected[] = {0.63212, 0.56473, 0.5};
    const double crs[] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        const double e = CounterFlowEffectiveness(1.0, crs[i]);
        EXPECT_NEAR(e, expected[i], 5e-6) << crs[i];
        EXPECT_NEAR(CounterFlowNTU(e, crs[i]), 1.0, 1e-9) << crs[i];
    }
    // With NTU free, an effectiveness the flows cannot reach gives NTU 10000.
    ResetProgramState();
    LiqDessicant001 c;
    SetParam(c, 1, 1);
    Set(c, L::EFFECTH, 0.8, true);
    c.LetCoefficients();
    const double cr = c.CapacityRatio(77.0, 0.35, 85.0, 0.34, 5000.0, 500.0);
    ASSERT_GT(cr, 1.0);
    testing::internal::CaptureStdout();
    c.EffectNTU_LD(77.0, 0.35, 85.0, 0.34, 5000.0, 500.0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(L::kUnreachable), std::string::npos);
    EXPECT_EQ(Value(c, L::NTU), 10000.0);
    // Reachable: NTU from the inverse, and back.
    c.EffectNTU_LD(77.0, 0.35, 85.0, 0.34, 500.0, 1000.0);
    const double crOk = c.CapacityRatio(77.0, 0.35, 85.0, 0.34, 500.0, 1000.0);
    EXPECT_NEAR(CounterFlowEffectiveness(Value(c, L::NTU), crOk), 0.8, 1e-12);
}

// The dehumidifier of the fixture, near its solution.
void PlaceDehumidifier(Component001& c)
{
    const double values[] = {0.71, 2.0,   1.0,   1000.0, 86.0,  0.01604, 82.4, 0.00809, 14.696, -9600.0, 0.6, 0.344,
                             -7.95, 1000.0, 1008.0, 77.0, 91.5, 0.35,    0.3472, 81.8, 0.00685, 14.696, 0.0};
    for (int i = 0; i < 23; ++i) {
        bool ok = false;
        c.GetSolvVariable(i, ok).Value = values[i];
    }
    for (int i : {L::Mfairin, L::Tairin, L::PATM, L::RHin, L::MASSFLOWLIQIN, L::TLin, L::Xin, L::Pld})
        Set(c, i, Value(c, i), true);
}

TEST(DesiccantConditioner, PartialsAndRows)
{
    ResetProgramState();
    for (bool segments : {false, true}) {
        std::unique_ptr<LiqDessicant001> c;
        if (segments)
            c = std::make_unique<LiqDessicant002>();
        else
            c = std::make_unique<LiqDessicant001>();
        SetParam(*c, 1, 1);
        Set(*c, L::NTU, 2.0, true);
        PlaceDehumidifier(*c);
        ASSERT_EQ(c->LetCoefficients(), 0);
        EXPECT_EQ(c->GetResidualCount(), segments ? 8 : 11);
        comptest::ComponentHarness h(*c);
        h.FreeAll();
        comptest::PartialsOptions o;
        // The moist-air library computes in single precision.
        o.RelStep = 1e-3;
        o.MinStep = 1e-4;
        o.RelTol = 2e-3;
        o.AbsTol = 1e-6;
        const double dw = 0.01 * 0.01604;
        o.Forward = {{L::Tairin, 0.1, {}}, {L::Tairout, 0.1, {}}, {L::RHin, 0.001, {}}, {L::RHout, 0.001, {}},
                     {L::TLin, 0.1, {}},   {L::TLout, 0.1, {}},   {L::Xin, 0.001, {}},  {L::Xout, 0.001, {}},
                     {L::Teff, 0.1, {}},   {L::Humin, dw, {}},    {L::Humout, dw, {}},  {L::HUMeff, dw, {}},
                     {L::PATM, 0.1, {}}};
        const comptest::PartialsReport r = h.CheckPartials(o);
        EXPECT_TRUE(r.Ok) << (segments ? "118: " : "111: ") << r.Message;
        EXPECT_EQ(r.ResidualRows, c->GetResidualCount());
    }
}

TEST(DesiccantConditioner, RefitSettlesAndDampsFromTheTwelfthCall)
{
    ResetProgramState();
    LiqDessicant001 c;
    SetParam(c, 1, 1);
    Set(c, L::NTU, 2.0, true);
    PlaceDehumidifier(c);
    c.LetCoefficients();
    c.ClearUpdateCounter();
    // The first call moves EFFECTH from the start to the refit: a change.
    EXPECT_EQ(c.UpdateModel(0), 1);
    const double cr = c.CapacityRatio(77.0, 0.35, 91.5, 0.3472, 1000.0, 1000.0);
    EXPECT_NEAR(Value(c, L::EFFECTH), CounterFlowEffectiveness(2.0, cr), 1e-12);
    EXPECT_EQ(c.UpdateModel(0), 0) << "the same states: settled";
    // Calls 3 to 11 with a moving solution state change it undamped; from
    // the 12th on the new value is averaged with the previous one.
    for (int call = 3; call <= 11; ++call) {
        Set(c, L::TLout, 91.5 + call);
        c.UpdateModel(0);
    }
    const double before = Value(c, L::EFFECTH);
    Set(c, L::TLout, 110.0);
    ASSERT_EQ(c.UpdateModel(0), 1);
    const double refit = CounterFlowEffectiveness(2.0, c.CapacityRatio(77.0, 0.35, 110.0, 0.3472, 1000.0, 1000.0));
    EXPECT_NEAR(Value(c, L::EFFECTH), 0.5 * (refit + before), 1e-12);
    // A new run counts again from 0: no damping.
    c.ClearUpdateCounter();
    Set(c, L::TLout, 95.0);
    c.UpdateModel(0);
    EXPECT_NEAR(Value(c, L::EFFECTH),
                CounterFlowEffectiveness(2.0, c.CapacityRatio(77.0, 0.35, 95.0, 0.3472, 1000.0, 1000.0)), 1e-12);
    // A solution too weak to dry anything fails the pass.
    Set(c, L::Xin, 0.01, true);
    EXPECT_EQ(c.UpdateModel(0), -1);
    // NTU of 0 has no exchanger to solve.
    Set(c, L::NTU, 0.0, true);
    EXPECT_EQ(c.CalcResiduals(), -1);
}

LDSegmentModel Model(int ny, bool cross = false, int nx = 1)
{
    LDSegmentModel m;
    EXPECT_TRUE(m.SetUp(ny, nx, cross));
    m.type = 1;
    m.ntu = 2.0;
    m.tlIn = 77.0, m.tlOut = 85.0, m.taIn = 86.0, m.taOut = 82.0;
    m.waIn = 0.01604, m.waOut = 0.009, m.xIn = 0.35, m.xOut = 0.347;
    m.mlIn = 1000.0 * 0.45359237 / 3600.0, m.ma = m.mlIn;
    m.haIn = AirEnthalpy_LD(m.taIn, m.waIn);
    return m;
}

TEST(DesiccantSegments, EverySweepConservesWaterAndSalt)
{
    ErrLog log;
    // Tolerances: the parallel sweep is one pass and exact; the counter
    // sweeps stop within their tolerance of the settled state; the cross
    // sweep reports the means of its rows and columns.
    struct Case {
        const char* Name;
        int Pattern;
        bool Cross;
        double Water, Salt;
    };
    for (const Case& c : {Case{"counter", 1, false, 1e-4, 1e-12}, Case{"parallel", -1, false, 1e-12, 1e-12},
                          Case{"cross", 0, true, 1e-12, 1e-4}, Case{"pattern 2 is counter", 2, false, 1e-4, 1e-12}}) {
        LDSegmentModel m = Model(c.Cross ? 20 : 100, c.Cross, 20);
        testing::internal::CaptureStdout();
        ASSERT_EQ(m.Solve(c.Pattern, log), 0) << c.Name;
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(console.find("Liquid desiccant HX Iterate") != std::string::npos, c.Pattern > 0) << c.Name;
        // The water the air gives up is what the solution gains; the salt
        // stays in the solution.
        const double water = m.mlOut - m.mlIn;
        EXPECT_NEAR(m.ma * (m.waIn - m.waOut), water, c.Water * water) << c.Name;
        EXPECT_NEAR(m.mlIn * m.xIn, m.mlOut * m.xOut, c.Salt * m.mlIn * m.xIn) << c.Name;
        EXPECT_LT(m.waOut, m.waIn) << c.Name << ": the strong solution dries the air";
        // Energy: what the air loses heats the solution (by its enthalpy fit,
        // which the sweeps follow through its cp).
        const double air = m.ma * (m.haIn - m.haOut);
        const double solution = m.mlOut * Enthalpy_LD(1, m.tlOut, m.xOut) - m.mlIn * Enthalpy_LD(1, m.tlIn, m.xIn);
        EXPECT_NEAR(solution / air, 1.0, 0.03) << c.Name;
    }
    LDSegmentModel same = Model(100), counter = Model(100);
    testing::internal::CaptureStdout();
    same.Solve(2, log);
    counter.Solve(1, log);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(same.waOut, counter.waOut);
    EXPECT_EQ(same.tlOut, counter.tlOut);
}

TEST(DesiccantSegments, InletTemperatureRange)
{
    ErrLog log;
    for (double t : {300.0, -30.0}) {
        LDSegmentModel m = Model(20);
        m.tlIn = t;
        testing::internal::CaptureStdout();
        EXPECT_EQ(m.Solve(-1, log), 0) << t;
        testing::internal::GetCapturedStdout();
    }
    for (double t : {300.1, -30.1, std::nan("")}) {
        LDSegmentModel m = Model(20);
        m.tlIn = t;
        testing::internal::CaptureStdout();
        EXPECT_EQ(m.Solve(-1, log), 1) << t;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("incorrect inlet LD temperature"), std::string::npos);
    }
    LDSegmentModel none;
    EXPECT_FALSE(none.SetUp(0, 1, false));
    EXPECT_FALSE(none.SetUp(10, 0, true));
}

TEST(DesiccantMixer, SplitsByRatioAndStartsOnItsEnthalpies)
{
    ResetProgramState();
    LDMixer001 m;
    SetParam(m, 0, 2);  // calcium chloride; any value but 1 a splitter
    EXPECT_EQ(m.GetHinID(0), ConcMixer001::Ht) << "a splitter: the total enters";
    SetParam(m, 0, 1);
    EXPECT_EQ(m.GetHinID(0), ConcMixer001::H0) << "a mixer: the branches enter";
    int f = 0, p = 0, t = 0, x = 0;
    EXPECT_EQ(m.GetInPortIDs(0, f, p, t, x), 0);
    EXPECT_EQ(t, LDMixer001::TtotL);
    EXPECT_EQ(m.GetOutPortIDs(2, f, p, t, x), 0);
    EXPECT_EQ(x, ConcMixer001::X1);
    EXPECT_EQ(m.GetInPortIDs(3, f, p, t, x), -1);

    // All temperatures and concentrations given: the enthalpy guesses are
    // the solution's, so rows 5 to 7 start at 0.
    for (int i : {ConcMixer001::X0, ConcMixer001::X1, ConcMixer001::Xt}) Set(m, i, 0.3, true);
    Set(m, LDMixer001::T0L, 70.0, true);
    Set(m, LDMixer001::T1L, 80.0, true);
    Set(m, LDMixer001::TtotL, 75.0, true);
    Set(m, ConcMixer001::Ft, 900.0, true);
    Set(m, LDMixer001::Ratio2To1, 2.0, true);
    m.SelfGuess();
    ASSERT_EQ(m.CalcResiduals(), 0);
    for (int r = 5; r <= 7; ++r) EXPECT_EQ(m.GetResidual(r), 0.0) << r;
    // A ratio of 2 splits 900 lb/h into 300 and 600.
    Set(m, ConcMixer001::F0, 300.0);
    Set(m, ConcMixer001::F1, 600.0);
    m.CalcResiduals();
    EXPECT_EQ(m.GetResidual(0), 0.0);
    EXPECT_EQ(m.GetResidual(8), 0.0);
    for (int i : {ConcMixer001::P0, ConcMixer001::P1, ConcMixer001::Pt}) Set(m, i, 14.7);
    Set(m, ConcMixer001::DP, 0.0);
    Set(m, ConcMixer001::Q, 0.0);
    comptest::ComponentHarness h(m);
    h.FreeAll();
    comptest::PartialsOptions o;
    o.Forward = {{LDMixer001::T0L, 0.1, {}}, {ConcMixer001::X0, 0.001, {}}, {ConcMixer001::H0, 0.1, {}}};
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_TRUE(r.Ok) << r.Message;
}

class DesiccantSystems : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    miratest::ScopedWorkDir dir_;
};

// Water, salt and energy of one conditioner by hand from its solved values.
void Balances(comptest::SystemRunner& s, int c)
{
    const double ma = s.Value(c, L::Mfairin), mli = s.Value(c, L::MASSFLOWLIQIN), mlo = s.Value(c, L::MASSFLOWLIQOUT);
    const double dried = ma * (s.Value(c, L::Humin) - s.Value(c, L::Humout));
    EXPECT_GT(dried, 0.0);
    EXPECT_NEAR(mlo - mli, dried, 1e-6 * mli) << "the water the air loses, the solution takes up";
    EXPECT_NEAR(mli * s.Value(c, L::Xin), mlo * s.Value(c, L::Xout), 1e-6 * mli) << "salt";
    const double solution = mlo * Enthalpy_LD(1, s.Value(c, L::TLout), s.Value(c, L::Xout)) -
                            mli * Enthalpy_LD(1, s.Value(c, L::TLin), s.Value(c, L::Xin));
    EXPECT_NEAR(solution, -s.Value(c, L::Q), 1e-4 * std::fabs(s.Value(c, L::Q))) << "energy";
}

TEST_F(DesiccantSystems, ExampleBalancesAndTheCounterFlowRelation)
{
    comptest::CopyFolder(comptest::SourcePath("examples/liquid-desiccant"), dir_.Path());
    comptest::SystemRunner s;
    const comptest::SystemRun run = s.Run();
    ASSERT_EQ(run.Built, 0);
    ASSERT_EQ(run.Status, "P");
    Balances(s, 0);
    // The segment model keeps the salt exactly; its energy follows the fit's cp.
    const double mli = s.Value(1, L::MASSFLOWLIQIN), mlo = s.Value(1, L::MASSFLOWLIQOUT);
    EXPECT_NEAR(mli * 0.35, mlo * s.Value(1, L::Xout), 1e-6 * mli);
    EXPECT_NEAR(mlo - mli, s.Value(1, L::Mfairin) * (s.Value(1, L::Humin) - s.Value(1, L::Humout)), 1e-6 * mli);

    // The counter-flow relation of the textbook, at the capacity ratio of
    // the solved solution states (equilibrium-air enthalpy against the
    // solution's heat capacity).
    const double t1 = 77.0, t2 = s.Value(0, L::TLout), x2 = s.Value(0, L::Xout);
    const double h1 = AirEnthalpy_LD(t1, EquilW_LD(1, t1, 0.35)), h2 = AirEnthalpy_LD(t2, EquilW_LD(1, t2, x2));
    const double cr = (h1 - h2) / (t1 - t2) * 1000.0 / (Cp_LD(1, t1, 0.35) * 1000.0);
    const double n = 2.0, m = std::exp(-n * (1.0 - cr));
    EXPECT_NEAR(s.Value(0, L::EFFECTH), (1.0 - m) / (1.0 - m * cr), 0.002);

    // The mix of fresh and used solution.
    const double f0 = s.Value(2, ConcMixer001::F0), f1 = s.Value(2, ConcMixer001::F1);
    EXPECT_NEAR(f1, s.Value(0, L::MASSFLOWLIQOUT), 1e-9);
    EXPECT_NEAR(s.Value(2, ConcMixer001::Xt) * (f0 + f1), 0.35 * f0 + s.Value(0, L::Xout) * f1, 1e-6 * (f0 + f1));
    EXPECT_NEAR(s.Value(2, LDMixer001::Ratio2To1), f1 / f0, 1e-9);
}

TEST_F(DesiccantSystems, SegmentModelSettlesAsItsSegmentsGrow)
{
    const std::string text = miratest::ReadFile(miratest::Fixture("components/LiqDessicant002.sys"));
    double effect[3] = {};
    const int counts[3] = {50, 100, 200};
    for (int k = 0; k < 3; ++k) {
        std::string t = text;
        const std::string from = "P\t3\ti\tYNumSegs\t0\t100\t";
        const auto at = t.find(from);
        ASSERT_NE(at, std::string::npos);
        t.replace(at, from.size(), "P\t3\ti\tYNumSegs\t0\t" + std::to_string(counts[k]) + "\t");
        miratest::WriteFile("seg.sys", t);
        comptest::WriteControlFile("seg.sys", "");
        ResetProgramState();
        comptest::SystemRunner s;
        ASSERT_EQ(s.Run().Status, "P") << counts[k];
        effect[k] = s.Value(0, L::EFFECTH);
    }
    EXPECT_LT(std::fabs(effect[2] - effect[1]), std::fabs(effect[1] - effect[0]));
    EXPECT_LT(std::fabs(effect[2] - effect[1]), 0.005);
}

}  // namespace
