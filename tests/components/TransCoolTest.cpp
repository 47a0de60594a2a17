// The transient cooling unit on its own: its mode map as the reader takes it
// (the refused maps included), the bracket and row interpolation, the ramped
// step averages worked out by hand, and the mode chosen after each step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ErrLog.h"
#include "components/storage/TransCool.h"
#include "network/ComponentFactory.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "tests/support/HandPsychrometrics.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using T = TransCool001;

// Synthetic mode map: one map for mode 1 (second id -9), three breakpoints.
const std::string kMap = "mode map, synthetic !\nM,1,3,-9 !\nI,-1,0,1 !\nA,10,20,30 !\n";

void SetVar(T& c, int i, double v)
{
    bool ok = false;
    c.GetSolvVariable(i, ok).Value = v;
}
double Var(T& c, int i)
{
    bool ok = false;
    return c.GetSolvVariable(i, ok).Value;
}
void SetParam(T& c, int i, double v)
{
    bool ok = false;
    c.GetParameter(i, ok).Value = v;
    c.GetParameter(i, ok).IntValue = static_cast<int>(v);
}

struct Unit {
    miratest::ScopedWorkDir dir;
    ErrLog log;
    T c;
    int built = 0;
    explicit Unit(const std::string& map, int staged = 0)
    {
        miratest::WriteFile(dir.Path() / "map.txt", map);
        log.SetFile((dir.Path() / "log.htm").string());
        log.PrintOn();
        c.SetErrLog(&log);
        bool ok = false;
        c.GetParameter(T::ModeMap, ok).Description = (dir.Path() / "map.txt").string();
        SetParam(c, T::Substance, 0);
        SetParam(c, T::Staged, staged);
        SetParam(c, T::WaitTime, 600);
        for (int p : {T::SenCapConst, T::PowerConst, T::MoistConst}) SetParam(c, p, 0);
        SetParam(c, T::Tmax, 115);
        SetParam(c, T::Tmin, 50);
        SetParam(c, T::OverwriteCtrl, 0);
        const double v[] = {300, 0, 1, 0.5, 14.696, 95, 0.012, 14.696, 78, 0.010, 0, 50,
                            2000, -18000, 1500, -2.0, -22000};
        for (int i = 0; i < 17; ++i) SetVar(c, i, v[i]);
        built = c.LetCoefficients();
    }
    std::string Rows()
    {
        log.Close();
        return miratest::ReadFile(dir.Path() / "log.htm");
    }
    double Ctrl(double d)
    {
        SetVar(c, T::Differential, d);
        c.NextStep();
        return Var(c, T::Ctrl1);
    }
};

TEST(TransCool, TheFactoryBuildsTypeAndTheHeaderNamesItsFile)
{
    ASSERT_NE(FindComponentType(109), nullptr);
    EXPECT_STREQ(FindComponentType(109)->ClassName, "TransCool001");
    const std::string header = miratest::ReadFile(comptest::SourcePath("components/storage/TransCool.h"));
    EXPECT_NE(header.find("TransCool001 (type 109)"), std::string::npos);
}

TEST(TransCool, TheMapInterpolatesOrStagesAndLeavesUnreadRows)
{
    struct Case {
        int staged;
        double d;
        double ctrl;
    };
    for (const Case k : {Case{0, 0.5, 25}, Case{1, 0.5, 20}, Case{0, -5, 10}, Case{0, 7, 30}, Case{1, -0.5, 10}}) {
        Unit u(kMap, k.staged);
        ASSERT_EQ(u.built, 0);
        SetVar(u.c, T::Ctrl1 + 1, 0.0);
        EXPECT_DOUBLE_EQ(u.Ctrl(k.d), k.ctrl) << k.staged << " " << k.d;
        EXPECT_EQ(u.c.CurrentMode(), 1);
        for (int row = 1; row < 5; ++row) EXPECT_EQ(Var(u.c, T::Ctrl1 + row), 0.0);
    }
}

TEST(TransCool, VentilationRunsTheMapThroughItsSecondId)
{
    Unit u(kMap);
    SetVar(u.c, T::VentFlow, 100);
    EXPECT_DOUBLE_EQ(u.Ctrl(0.5), 25);
    EXPECT_EQ(u.c.CurrentMode(), -9);
    // mv = 60 VentFlow / v, whatever v is at the outdoor state.
    const double v = FluidSpecVolume(95, HumidityToW(14.696, 95, 0.012), 14.696, 0, 0);
    EXPECT_NEAR(u.c.VentMass(), 6000.0 / v, 1e-9);
    // Return air mixes mv of outdoor air into M = 2000 lb/h.
    const double mv = 6000.0 / v;
    EXPECT_NEAR(Var(u.c, T::Tret), ((2000 - mv) * 78 + mv * 95) / 2000, 1e-9);
}

TEST(TransCool, TheReaderSkipsTheHeaderAndStopsAtBadRecords)
{
    // An M header is skipped: the A row then stands before any map.
    {
        Unit u("M,1,3,-9 !\nI,-1,0,1 !\nA,10,20,30 !\n");
        EXPECT_EQ(u.built, 0);
        EXPECT_EQ(u.c.MapCount(), 0);
    }
    // A fourth M ends reading; the three maps before stay.
    {
        Unit u("h !\nM,1,1 !\nI,0 !\nM,2,1 !\nM,3,1 !\nM,4,1 !\nI,5 !\n");
        EXPECT_EQ(u.c.MapCount(), 3);
        EXPECT_EQ(u.c.GetMap(2).Id, 3);
        EXPECT_FALSE(u.c.GetMap(2).PointsRead);
    }
    // A bad count or order ends reading with an error row, still 0.
    for (const std::string bad : {"h !\nM,1,11,-9 !\nI,1,2 !\n", "h !\nM,1,3,-9 !\nI,0,2,1 !\n",
                                  "h !\nM,1,0,-9 !\nI,0 !\n"}) {
        Unit u(bad);
        EXPECT_EQ(u.built, 0);
        EXPECT_FALSE(u.c.GetMap(0).PointsRead) << bad;
        EXPECT_NE(u.log.GetText().find("breakpoint"), std::string::npos) << bad;
    }
    // A map without breakpoints is never used: the control keeps its value.
    {
        Unit u("h !\nM,1,3,-9 !\nA,10,20,30 !\nM,2,2 !\nI,0,1 !\n");
        EXPECT_EQ(u.Ctrl(0.5), 0.0);
    }
    // A missing file fails the build.
    {
        Unit u(kMap);
        bool ok = false;
        u.c.GetParameter(T::ModeMap, ok).Description = "no such map";
        EXPECT_EQ(u.c.LetCoefficients(), -1);
        EXPECT_NE(u.log.GetText().find("unable to open the map file"), std::string::npos);
    }
}

TEST(TransCool, GuardsAgainstNoCirculationAndLongRecords)
{
    // No circulation in a mixing mode: no mixing, with a warning row.
    {
        Unit u(kMap);
        SetVar(u.c, T::VentFlow, 100);
        SetVar(u.c, T::MairCircStead, 0);
        u.Ctrl(0.5);
        EXPECT_EQ(u.c.CurrentMode(), -9);
        EXPECT_EQ(Var(u.c, T::Tret), 78.0);
        EXPECT_NE(u.Rows().find("MairCircStead not positive"), std::string::npos);
    }
    // A record of more than 999 characters is refused; the map before it stays.
    {
        Unit u(kMap + "B," + std::string(1000, '1') + " !\n");
        EXPECT_EQ(u.built, 0);
        EXPECT_FALSE(u.c.GetMap(0).RowRead[1]);
        EXPECT_NE(u.log.GetText().find("record too long"), std::string::npos);
        EXPECT_DOUBLE_EQ(u.Ctrl(0.5), 25);
    }
}

TEST(TransCool, TheComfortOverrideComparesIndoorWithTheTarget)
{
    // A target equal to the indoor state leaves no differential: off.
    {
        Unit u(kMap);
        SetParam(u.c, T::OverwriteCtrl, 1);
        SetParam(u.c, T::Ttarget, 78);
        bool ok = false;
        u.c.GetParameter(T::RHtarget, ok).Value = FluidRH(78, 0.010, 14.696, 0, 0);
        u.Ctrl(0.5);
        EXPECT_NEAR(Var(u.c, T::Differential), 0.0, 1e-9);
        EXPECT_EQ(u.c.CurrentMode(), 0);
    }
    // A room warmer than its 70 F target feels warmer: D > 0, the unit runs.
    {
        Unit u(kMap);
        SetParam(u.c, T::OverwriteCtrl, 1);
        SetParam(u.c, T::Ttarget, 70);
        bool ok = false;
        u.c.GetParameter(T::RHtarget, ok).Value = 0.5;
        u.Ctrl(-3.0);
        EXPECT_GT(Var(u.c, T::Differential), 0.3);
        EXPECT_EQ(u.c.CurrentMode(), 1);
    }
}

// PMV by the equations of ISO 7730 (2005, section 4) as printed: the
// clothing-surface temperature found by bisection, kelvin offset 273.
// Temperatures C, relative humidity %, air speed m/s, met and clo.
double IsoPmv(double ta, double tr, double rh, double v, double met, double clo)
{
    const double m = 58.15 * met;
    const double icl = 0.155 * clo;
    const double fcl = icl <= 0.078 ? 1.0 + 1.29 * icl : 1.05 + 0.645 * icl;
    const double pa = rh * 10.0 * std::exp(16.6536 - 4030.183 / (ta + 235.0));
    const double tr4 = std::pow(tr + 273.0, 4);
    const auto hc = [&](double tcl) { return std::max(2.38 * std::pow(std::fabs(tcl - ta), 0.25), 12.1 * std::sqrt(v)); };
    const auto loss = [&](double tcl) { return 3.96e-8 * fcl * (std::pow(tcl + 273.0, 4) - tr4) + fcl * hc(tcl) * (tcl - ta); };
    double lo = ta - 20.0, hi = 40.0;
    for (int k = 0; k < 200; ++k) {
        const double tcl = 0.5 * (lo + hi);
        (tcl - (35.7 - 0.028 * m - icl * loss(tcl)) > 0.0 ? hi : lo) = tcl;
    }
    const double tcl = 0.5 * (lo + hi);
    return (0.303 * std::exp(-0.036 * m) + 0.028) *
           (m - 3.05e-3 * (5733.0 - 6.99 * m - pa) - 0.42 * (m - 58.15) - 1.7e-5 * m * (5867.0 - pa) -
            0.0014 * m * (34.0 - ta) - loss(tcl));
}

TEST(TransCool, TheComfortOverrideAgainstTheStandard)
{
    // The procedure first reproduces two cases of the check table of ISO
    // 7730 (2005, Annex D, cases 1 and 2: 22 and 27 C, 60 %, 0.1 m/s,
    // 1.2 met, 0.5 clo give PMV -0.75 and 0.77, PPD 17 % each).
    const auto ppd = [](double pmv) { return 100.0 - 95.0 * std::exp(-0.03353 * std::pow(pmv, 4) - 0.2179 * pmv * pmv); };
    EXPECT_NEAR(IsoPmv(22, 22, 60, 0.1, 1.2, 0.5), -0.75, 0.01);
    EXPECT_NEAR(IsoPmv(27, 27, 60, 0.1, 1.2, 0.5), 0.77, 0.01);
    EXPECT_NEAR(ppd(IsoPmv(22, 22, 60, 0.1, 1.2, 0.5)), 17, 0.5);
    EXPECT_NEAR(ppd(IsoPmv(27, 27, 60, 0.1, 1.2, 0.5)), 17, 0.5);

    // The unit's occupant: 1.1 met, 0.7 clo, still air (0.1 m/s), mean
    // radiant equal to air temperature. A 78 F room at W = 0.010 against a
    // 72 F target at 50 %: the differential is the difference of the votes.
    Unit u(kMap);
    SetParam(u.c, T::OverwriteCtrl, 1);
    SetParam(u.c, T::Ttarget, 72);
    bool ok = false;
    u.c.GetParameter(T::RHtarget, ok).Value = 0.5;
    u.Ctrl(-3.0);
    const double tin = (78.0 - 32.0) / 1.8;
    const double tt = (72.0 - 32.0) / 1.8;
    const double rhIn = 100.0 * handair::Phi(78.0, 0.010, 14.696);
    const double d = IsoPmv(tin, tin, rhIn, 0.1, 1.1, 0.7) - IsoPmv(tt, tt, 50.0, 0.1, 1.1, 0.7);
    EXPECT_GT(d, 0.5);
    // Within 0.01: the standard's rounding of its table and the unit's
    // kelvin offset of 273.14 (a shift of the same sign in both votes).
    EXPECT_NEAR(Var(u.c, T::Differential), d, 0.01);
    EXPECT_EQ(u.c.CurrentMode(), 1);
}

TEST(TransCool, RampAverageByHand)
{
    EXPECT_DOUBLE_EQ(T::RampAverage(0, 60, 300, 1000), 100);
    EXPECT_DOUBLE_EQ(T::RampAverage(240, 300, 300, 1000), 900);
    EXPECT_DOUBLE_EQ(T::RampAverage(270, 330, 300, 1000), 975);
    EXPECT_DOUBLE_EQ(T::RampAverage(0, 600, 300, 1000), 750);
    EXPECT_DOUBLE_EQ(T::RampAverage(0, 60, 0, 1000), 1000);
}

TEST(TransCool, ModesFollowWaitTimeLimitsAndTheDeadBand)
{
    // Running, then |D| = 0.005 switches off with no solve next.
    Unit u(kMap);
    u.Ctrl(0.5);
    ASSERT_EQ(u.c.CurrentMode(), 1);
    EXPECT_EQ(u.c.GetDirectStep(), 0);
    u.Ctrl(0.005);
    EXPECT_EQ(u.c.CurrentMode(), 0);
    EXPECT_EQ(u.c.GetDirectStep(), 1);
    // Off: outputs 0, circulation 1e-6, COP 0; held off until 600 s are spent.
    u.Ctrl(0.5);
    EXPECT_EQ(Var(u.c, T::SenCapaOut), 0.0);
    EXPECT_EQ(Var(u.c, T::MfldCirc), 1e-6);
    EXPECT_EQ(Var(u.c, T::COP), 0.0);
    EXPECT_EQ(u.c.CurrentMode(), 0);  // 300 s off
    u.Ctrl(0.5);
    EXPECT_EQ(u.c.CurrentMode(), 1);  // 600 s off
    // Outdoor limits force off; WorkMode 10 never is.
    SetVar(u.c, T::Toutdoor, 120);
    u.Ctrl(0.5);
    EXPECT_EQ(u.c.CurrentMode(), 0);
    Unit h(kMap);
    SetVar(h.c, T::WorkMode, 10);
    SetVar(h.c, T::Toutdoor, 120);
    h.Ctrl(0.0);
    EXPECT_EQ(h.c.CurrentMode(), 10);
    EXPECT_EQ(h.c.GetDirectStep(), 1);
}

TEST(TransCool, ZeroTimeConstantsGiveTheSteadyValuesWithTheModeLag)
{
    Unit u(kMap);
    u.Ctrl(0.5);  // the step just finished was off; mode 1 from now on
    EXPECT_EQ(Var(u.c, T::PowerOut), 0.0);
    u.Ctrl(0.5);
    EXPECT_DOUBLE_EQ(Var(u.c, T::SenCapaOut), -18000);
    EXPECT_DOUBLE_EQ(Var(u.c, T::PowerOut), 1500);
    EXPECT_DOUBLE_EQ(Var(u.c, T::MoistAddOut), -2.0);
    EXPECT_DOUBLE_EQ(Var(u.c, T::MfldCirc), 2000);
    // The latent part uses the moisture output of the step before (0 here).
    EXPECT_NEAR(Var(u.c, T::TotCapaOut), -18000, 1e-9);
    EXPECT_NEAR(Var(u.c, T::COP), 18000 / 1500.0 / 3.412, 1e-12);
}

}  // namespace

namespace {

// The fixture system under MiraSys: five 300 s steps with the differential
// of each step given by a batch file (its third step inside the dead band).
TEST(TransCool, TheTinySystemStepsThroughItsModes)
{
    miratest::ScopedWorkDir dir;
    std::string text = miratest::ReadFile(miratest::Fixture("components/TransCool001.sys"));
    miratest::WriteFile(dir.Path() / "TransCool001.map",
                        miratest::ReadFile(miratest::Fixture("components/TransCool001.map")));
    miratest::WriteFile(dir.Path() / "steps.dat", "differential of each step !\nN\t5\t!\n0.5\n0.5\n0.005\n0.5\n0.5\n");
    text += "B\tsteps.dat\t0\tV\t3\t!\n";
    miratest::WriteFile(dir.Path() / "system.sys", text);
    comptest::WriteControlFile("system.sys", "");
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    EXPECT_EQ(run.Allocated, 0);
    // Off before run 1 (the build sets the no-solve flag), running in runs 1
    // and 2, off after the dead-band step for runs 3 and 4 (600 s wait):
    // the runs made without a solve are the ones marked W.
    EXPECT_EQ(run.Status, "WPPWW");
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 5u);
    // Written into the record, the last state: after step 5 the unit still
    // waits out its 600 s off time.
    EXPECT_EQ(runner.Value(0, T::SenCapaOut), 0.0);
    EXPECT_EQ(runner.Value(0, T::MfldCirc), 1e-6);
    // ... and the map has set the control for mode 1 at D = 0.5 once more.
    EXPECT_EQ(runner.Value(0, T::Ctrl1), 25.0);
}

}  // namespace
