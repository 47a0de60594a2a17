// The transient heating unit: its frosting correction by outdoor
// temperature, the defrost cycle run by its two timers, the defrost and
// auxiliary-heat outputs worked out by hand, the coil member it accepts and
// the one it refuses, and its tiny system stepped under MiraSys.

#include <gtest/gtest.h>

#include <string>

#include "base/ErrLog.h"
#include "components/storage/TransHeat.h"
#include "network/ComponentFactory.h"
#include "tests/support/ComponentRecords.h"
#include "tests/support/HandPsychrometrics.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using H = TransHeat001;
using comptest::Set;
using comptest::SetParam;
using comptest::Value;

// Synthetic mode map: one map for mode 1 (second id -9), three breakpoints.
const std::string kMap = "mode map, synthetic !\nM,1,3,-9 !\nI,-1,0,1 !\nA,10,20,30 !\n";

// A heat pump at 300 s steps: 24000 Btu/h and 2000 W steady, all time
// constants 0, the coil's Ts given at 20 F, no coil bound.
struct Unit {
    miratest::ScopedWorkDir dir;
    ErrLog log;
    H c;
    int built = 0;
    explicit Unit(int defrostMethod)
    {
        miratest::WriteFile(dir.Path() / "map.txt", kMap);
        log.SetFile((dir.Path() / "log.htm").string());
        log.PrintOn();
        c.SetErrLog(&log);
        bool ok = false;
        c.GetParameter(H::ModeMap, ok).Description = (dir.Path() / "map.txt").string();
        const std::pair<int, double> params[] = {
            {H::Substance, 0},     {H::Staged, 0},         {H::WaitTime, 0},      {H::SenCapConst, 0},
            {H::PowerConst, 0},    {H::MoistConst, 0},     {H::Tmax, 70},         {H::Tmin, -20},
            {H::OverwriteCtrl, 0}, {H::Ttarget, 70},       {H::RHtarget, 0.5},    {H::DefrostMethod, defrostMethod},
            {H::DefrostPower, 800}, {H::DefrostCapa, 6000}, {H::DefrostCirc, 400}, {H::dDefrostTime, 600},
            {H::DeTempDev, 100},   {H::FrostMassRatio, 0.2}, {H::DeTimeWait, 900}};
        for (const auto& [i, v] : params) SetParam(c, i, v);
        const double v[] = {300, 0, 1, 0.5, 14.696, 35, 0.8, 14.696, 68, 0.006, 0, 50, 2000, 24000, 2000, 0, 24000};
        for (int i = 0; i < 17; ++i) Set(c, i, v[i], true);
        Set(c, H::Ts, 20, true);
        built = c.LetCoefficients();
    }
    // One step's end; the mode the next step runs in.
    int Step()
    {
        c.NextStep();
        return c.CurrentMode();
    }
    // The indoor air flow of a flow in CFM, by hand.
    static double IndoorMass(double cfm) { return 60.0 * cfm / handair::V(68, 0.006, 14.696); }
};

TEST(TransHeat, TheFactoryBuildsTheTypeWithItsRecords)
{
    ASSERT_NE(FindComponentType(110), nullptr);
    EXPECT_STREQ(FindComponentType(110)->ClassName, "TransHeat001");
    const std::string header = miratest::ReadFile(comptest::SourcePath("components/storage/TransHeat.h"));
    EXPECT_NE(header.find("TransHeat001 (type 110)"), std::string::npos);
    EXPECT_NE(header.find("tests/fixtures/components/TransHeat001.sys"), std::string::npos);
    H c;
    EXPECT_EQ(c.GetTitle(), "TRANSIENT\tTRANSIENT HEATING OPERATION");
    bool ok = false;
    EXPECT_EQ(c.GetParameter(25, ok).Key, "AuxFlow");
    EXPECT_TRUE(ok);
    c.GetParameter(26, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(c.GetParameter(H::EvapCoilID, ok).IntValue, -1);
    EXPECT_EQ(c.GetParameter(H::SurfSet, ok).Value, 30.0);
    EXPECT_EQ(c.GetParameter(H::AuxHeatDT, ok).Value, -4.0);
    EXPECT_EQ(c.GetParameter(H::AuxFlow, ok).Value, 0.001);
    EXPECT_EQ(comptest::Var(c, H::Ts).Key, "Ts");
    EXPECT_TRUE(comptest::Var(c, H::Ts).Fixed);
    // No coil: no member, and the type 109 unit still has 12 parameters.
    EXPECT_EQ(c.GetMemberCount(), 0);
    EXPECT_EQ(c.GetMemberID(0), -1);
    TransCool001 cool;
    cool.GetParameter(12, ok);
    EXPECT_FALSE(ok);
}

TEST(TransHeat, TheCorrectionFactorsFollowOutdoorTemperature)
{
    struct Case {
        double tout, fc, fp;
    };
    // 41 F lies halfway between 35 F and 47 F.
    for (const Case k : {Case{41, 0.955, 0.99}, Case{35, 0.91, 0.98}, Case{26, 0.955, 0.99}, Case{17, 1, 1},
                         Case{47, 1, 1}, Case{10, 1, 1}, Case{60, 1, 1}}) {
        Unit u(0);
        ASSERT_EQ(u.built, 0);
        Set(u.c, H::Toutdoor, k.tout, true);
        Set(u.c, H::SenCapaOut, 20000, true);
        Set(u.c, H::PowerOut, 2000, true);
        Set(u.c, H::MoistAddOut, 1.5, true);
        u.c.HeatingOutputs(1);
        EXPECT_NEAR(Value(u.c, H::SenCapaOut), 20000 * k.fc, 1e-9) << k.tout;
        EXPECT_NEAR(Value(u.c, H::PowerOut), 2000 * k.fp, 1e-9) << k.tout;
        EXPECT_EQ(Value(u.c, H::TotCapaOut), Value(u.c, H::SenCapaOut));
        EXPECT_EQ(Value(u.c, H::MoistAddOut), 0.0);
        EXPECT_NEAR(Value(u.c, H::COP), 20000 * k.fc / (2000 * k.fp) / 3.412, 1e-12);
        EXPECT_EQ(u.c.FrostTimer(), 0.0);
        EXPECT_EQ(u.c.DefrostTimer(), 0.0);
    }
}

TEST(TransHeat, DefrostsLastAsManyStepsAsTheirTimeNeeds)
{
    // From the build (off): the frost timer reaches 900 s at the end of the
    // third step, then a defrost of ceil(dDefrostTime / 300 s) steps.
    struct Case {
        double defrostTime;
        std::vector<int> modes;
    };
    for (const Case& k : {Case{600, {1, 1, 10, 10, 1, 1, 1, 10}}, Case{700, {1, 1, 10, 10, 10, 1, 1, 1, 10}}}) {
        Unit u(1);
        SetParam(u.c, H::dDefrostTime, k.defrostTime);
        for (std::size_t s = 0; s < k.modes.size(); ++s) {
            EXPECT_EQ(u.Step(), k.modes[s]) << k.defrostTime << " step " << s + 1;
            // No solve while defrosting; WorkMode is given back.
            EXPECT_EQ(u.c.GetDirectStep(), k.modes[s] == 10 ? 1 : 0);
            EXPECT_EQ(Value(u.c, H::WorkMode), 1.0);
        }
    }
    // The outdoor-to-coil difference starts one at once; no coil, no calls.
    Unit u(1);
    SetParam(u.c, H::DeTempDev, 10);
    EXPECT_EQ(u.c.CoilRegistryId(), H::kNoCoil);
    EXPECT_EQ(u.Step(), 10);  // 35 - 20 > 10
    EXPECT_EQ(u.Step(), 10);
    // A coil at or above SurfSet never starts a defrost nor runs the timer.
    Unit warm(1);
    Set(warm.c, H::Ts, 30, true);
    for (int s = 0; s < 6; ++s) EXPECT_EQ(warm.Step(), 1);
    EXPECT_EQ(warm.c.FrostTimer(), 0.0);
}

TEST(TransHeat, DefrostAndAuxiliaryOutputsByHand)
{
    Unit u(1);
    for (int s = 0; s < 3; ++s) u.Step();
    ASSERT_EQ(u.c.CurrentMode(), 10);
    u.Step();  // the first defrost step
    EXPECT_EQ(Value(u.c, H::SenCapaOut), -6000.0);
    EXPECT_EQ(Value(u.c, H::TotCapaOut), -6000.0);
    EXPECT_EQ(Value(u.c, H::PowerOut), 800.0);
    EXPECT_EQ(Value(u.c, H::MoistAddOut), 0.0);
    EXPECT_NEAR(Value(u.c, H::MfldCirc), Unit::IndoorMass(400), 1e-3 * Unit::IndoorMass(400));
    EXPECT_NEAR(Value(u.c, H::COP), 6000 / 800.0 / 3.412, 1e-12);
    EXPECT_EQ(u.c.DefrostTimer(), 300.0);

    // 63 F against a 70 F target runs the 5000 W heater on a running step.
    struct Case {
        double auxFlow, circulation;
    };
    for (const Case k : {Case{0.001, 2000}, Case{1000, Unit::IndoorMass(1000)}}) {
        Unit a(0);
        SetParam(a.c, H::AuxHeatW, 5000);
        SetParam(a.c, H::AuxFlow, k.auxFlow);
        Set(a.c, H::Tindoor, 63, true);
        Set(a.c, H::Toutdoor, 60, true);  // no correction
        a.Step();                          // off -> on
        a.Step();                          // a running step: 24000 Btu/h, 2000 W
        EXPECT_NEAR(Value(a.c, H::SenCapaOut), 24000 + 17060, 1e-9);
        EXPECT_NEAR(Value(a.c, H::TotCapaOut), 24000 + 17060, 1e-9);
        EXPECT_NEAR(Value(a.c, H::PowerOut), 7000, 1e-9);
        EXPECT_NEAR(Value(a.c, H::COP), 41060 / 7000.0 / 3.412, 1e-12);
        // Raised to the heater's flow only when that is larger.
        const double v63 = handair::V(63, 0.006, 14.696);
        const double expect = k.auxFlow > 1 ? 60.0 * k.auxFlow / v63 : k.circulation;
        EXPECT_NEAR(Value(a.c, H::MfldCirc), expect, 1e-3 * expect);
    }
}

TEST(TransHeat, WorkModeTenWithTheCorrectionStaysInModeTen)
{
    Unit u(0);
    Set(u.c, H::WorkMode, 10, true);
    for (int s = 0; s < 5; ++s) EXPECT_EQ(u.Step(), 10);
}

TEST(TransHeat, OnlyADetailedCoilIsAcceptedAsTheEvaporator)
{
    Unit u(1);
    SetParam(u.c, H::EvapCoilID, 0);
    EXPECT_EQ(u.c.GetMemberCount(), 1);
    EXPECT_EQ(u.c.GetMemberID(0), 0);
    TransCool001 other;
    EXPECT_EQ(u.c.LinkMember(&other, 0), -1);
    EXPECT_NE(u.log.GetText().find("is not a detailed coil"), std::string::npos);
    EXPECT_EQ(u.c.LinkMember(nullptr, 1), -1);
    // Nothing bound: the build fails.
    EXPECT_EQ(u.c.LetCoefficients(), -1);
}

// A system whose member 0 is no coil: the system build fails with the row.
TEST(TransHeat, AMemberWithoutACoilLinkFailsTheBuild)
{
    miratest::ScopedWorkDir dir;
    const std::string cool = miratest::ReadFile(miratest::Fixture("components/TransCool001.sys"));
    std::string heat = miratest::ReadFile(miratest::Fixture("components/TransHeat001.sys"));
    const auto swap = [&heat](const std::string& from, const std::string& to) {
        heat.replace(heat.find(from), from.size(), to);
    };
    swap("C\t0\t110", "C\t1\t110");
    swap("EvapCoilID\t0\t-1", "EvapCoilID\t0\t0");
    for (const char* map : {"TransCool001.map", "TransHeat001.map"})
        miratest::WriteFile(dir.Path() / map, miratest::ReadFile(miratest::Fixture(std::string("components/") + map)));
    miratest::WriteFile(dir.Path() / "system.sys", cool + heat.substr(heat.find("C\t1")));
    comptest::WriteControlFile("system.sys", "");
    comptest::SystemRunner runner;
    EXPECT_NE(runner.Run().Built, 0);
    EXPECT_NE(runner.System().GetLog().GetText().find("is not a detailed coil"), std::string::npos);
}

// The fixture system under MiraSys: ten 300 s steps. Off before run 1 (the
// build sets the no-solve flag); the frost timer runs from the first step,
// so the ends of runs 3 and 8 start two-step defrosts (runs 4-5 and 9-10,
// made without a solve: W).
TEST(TransHeat, TheTinySystemDefrostsByItsTimers)
{
    miratest::ScopedWorkDir dir;
    std::string text = miratest::ReadFile(miratest::Fixture("components/TransHeat001.sys"));
    miratest::WriteFile(dir.Path() / "TransHeat001.map",
                        miratest::ReadFile(miratest::Fixture("components/TransHeat001.map")));
    std::string steps = "differential of each step !\nN\t10\t!\n";
    for (int k = 0; k < 10; ++k) steps += "0.5\n";
    miratest::WriteFile(dir.Path() / "steps.dat", steps);
    text += "B\tsteps.dat\t0\tV\t3\t!\n";
    miratest::WriteFile(dir.Path() / "system.sys", text);
    comptest::WriteControlFile("system.sys", "");
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    EXPECT_EQ(run.Status, "WPPWWPPPWW");
    // The last step was the second of a defrost: its outputs.
    EXPECT_EQ(runner.Value(0, H::SenCapaOut), -6000.0);
    EXPECT_EQ(runner.Value(0, H::PowerOut), 800.0);
}

}  // namespace
