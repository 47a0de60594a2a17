// The two-region tank as MiraSys steps it: its tiny system file, the step
// it chooses or is given, worked out by hand from the tank's heat capacity,
// and the finish test that ends a batch; its one equation's partials by the
// shared harness.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/ProgramState.h"
#include "components/storage/TwoRegionTank.h"
#include "network/ComponentFactory.h"
#include "tests/components/TankByHand.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::SystemRunner;
using tankhand::Cell;
using T = TwoRegionTank001;

// The volume of water at `tF` and 50 psia whose heat capacity is `c` Btu/F.
double VolumeFor(double c, double tF)
{
    return c * FluidSpecVolume(tF, 0.0, 50.0, 1, 0) / FluidCp(tF, 0.0, 50.0, 1, 0);
}

struct TwoRegionRun {
    std::string text = miratest::ReadFile(miratest::Fixture("components/TwoRegionTank001.sys"));
    miratest::ScopedWorkDir dir;
    SystemRunner runner;
    comptest::SystemRun run;
    std::vector<std::map<std::string, std::string>> rows;

    void Run(int batchRows = 0, double q = 0.0)
    {
        if (batchRows > 0) {
            std::string dat = "heat of each step !\nN\t" + std::to_string(batchRows) + "\t!\n";
            for (int i = 0; i < batchRows; ++i) dat += std::to_string(q) + "\n";
            miratest::WriteFile(dir.Path() / "steps.dat", dat);
            text += "B\tsteps.dat\t0\tV\t5\t!\n";
        }
        miratest::WriteFile(dir.Path() / "system.sys", text);
        comptest::WriteControlFile("system.sys", "");
        run = runner.Run();
        rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    }
    void Param(int i, double v) { ASSERT_TRUE(tankhand::SetParameterRow(text, i, v)); }
    void Var(int i, double v) { ASSERT_TRUE(comptest::SetSystemValue(text, 0, i, v)); }
};

TEST(TwoRegionTank, TheHeaderNamesTheFileAndTheStepIsTheTimeToMoveByDTMAX)
{
    const std::string header = miratest::ReadFile(comptest::SourcePath("components/storage/TwoRegionTank.h"));
    EXPECT_NE(header.find("tests/fixtures/components/TwoRegionTank001.sys"), std::string::npos);
    EXPECT_NE(header.find("TwoRegionTank001 (type 70)"), std::string::npos);
    ASSERT_NE(FindComponentType(70), nullptr);
    EXPECT_STREQ(FindComponentType(70)->ClassName, "TwoRegionTank001");

    TwoRegionRun r;
    r.Run();
    ASSERT_EQ(r.run.Built, 0);
    ASSERT_EQ(r.run.Status, "P");
    // C = V cp / v at 60 F; 2 F at 10000 Btu/h take C 2 / 10000 h.
    const double c = 10.0 * FluidCp(60.0, 0.0, 50.0, 1, 0) / FluidSpecVolume(60.0, 0.0, 50.0, 1, 0);
    EXPECT_NEAR(r.runner.Value(0, T::vTIMESTEP), c * 2.0 / 10000.0 * 3600.0, 1e-9);
    EXPECT_DOUBLE_EQ(r.runner.Value(0, T::TAVG), 62.0);
    // The solve split 60 F into a bottom held at 60 F and a top at 60 F.
    EXPECT_NEAR(r.runner.Value(0, T::TTOP), 60.0, 1e-6);
}

TEST(TwoRegionTank, ChosenAndGivenStepsByHand)
{
    // E = +10000 Btu/h, C = 400 Btu/F, DTMAX 2: +2 F in 288 s.
    {
        TwoRegionRun r;
        r.Param(T::TANKVOL, VolumeFor(400.0, 60.0));
        r.Run();
        ASSERT_EQ(r.run.Status, "P");
        EXPECT_NEAR(r.runner.Value(0, T::vTIMESTEP), 288.0, 1e-6);
        EXPECT_DOUBLE_EQ(r.runner.Value(0, T::TAVG), 62.0);
    }
    // A given 600 s at -20000 Btu/h with C = 1000 Btu/F: -3.333 F.
    {
        TwoRegionRun r;
        r.Param(T::TANKVOL, VolumeFor(1000.0, 60.0));
        r.Var(T::Q, -20000.0);
        const std::string chosen = "V\t8\tr\tvTIMESTEP\t0\ty\t0";
        ASSERT_NE(r.text.find(chosen), std::string::npos);
        r.text.replace(r.text.find(chosen), chosen.size(), "V\t8\tt\tvTIMESTEP\t0\ty\t600");
        r.Run();
        ASSERT_EQ(r.run.Status, "P");
        EXPECT_NEAR(r.runner.Value(0, T::TAVG), 60.0 - 20000.0 * 600.0 / 3600.0 / 1000.0, 1e-9);
        EXPECT_NEAR(60.0 - r.runner.Value(0, T::TAVG), 3.333, 5e-4);
        EXPECT_DOUBLE_EQ(r.runner.Value(0, T::vTIMESTEP), 600.0);
    }
    // No heat and no make-up flow: the net rate is exactly 0, and the tank
    // keeps TAVG and its step.
    {
        TwoRegionRun r;
        r.Var(T::Q, 0.0);
        r.Run();
        EXPECT_EQ(r.run.Status, "P");
        EXPECT_EQ(r.runner.Value(0, T::TAVG), 60.0);
        EXPECT_EQ(r.runner.Value(0, T::vTIMESTEP), 0.0);
        EXPECT_NE(miratest::ReadFile("SysErrLog.htm").find("net energy rate is 0"), std::string::npos);
    }
}

TEST(TwoRegionTank, TheFinishTestEndsTheBatch)
{
    struct Case {
        int heat;
        double q, tEnd, tBot;  // the bottom region's given temperature
        std::size_t runs;  // ceil(|TEND - 60| / DTMAX) running steps and the finishing one
    };
    const Case cases[] = {{1, 10000.0, 69.0, 60.0, 6}, {0, -10000.0, 45.0, 45.0, 9}, {1, 10000.0, 70.0, 60.0, 6}};
    for (const Case& c : cases) {
        TwoRegionRun r;
        r.Param(T::HEAT, c.heat);
        r.Param(T::TEND, c.tEnd);
        r.Var(T::Q, c.q);
        r.Var(T::TBOT, c.tBot);
        r.Run(20, c.q);
        const std::size_t steps = static_cast<std::size_t>(std::ceil(std::fabs(c.tEnd - 60.0) / 2.0));
        EXPECT_EQ(c.runs, steps + 1);
        ASSERT_EQ(r.run.Status.substr(0, c.runs), std::string(c.runs, 'P')) << c.tEnd;
        EXPECT_EQ(r.runner.Network().GetComponent(0)->GetRunning(), 0);
        // The finishing step still moves the tank.
        EXPECT_DOUBLE_EQ(r.runner.Value(0, T::TAVG), 60.0 + (c.heat == 1 ? 2.0 : -2.0) * c.runs) << c.tEnd;
    }
}

TEST(TwoRegionTank, EnergySplitPartialsAndRecords)
{
    ResetProgramState();
    T tank;
    EXPECT_EQ(tank.GetParameterCount(), 8);
    EXPECT_EQ(tank.GetSolvVariableCount(), 9);
    EXPECT_EQ(tank.GetResidualCount(), 1);
    EXPECT_EQ(tank.GetTitle(), "TANK\tTRANSIENT 2-REGION STORAGE TANK MODEL");
    bool ok = false;
    EXPECT_EQ(tank.GetSolvVariable(T::vTIMESTEP, ok).InternalUnit.Code, 633);
    EXPECT_EQ(tank.GetSolvVariable(T::MF, ok).InternalUnit.Code, 482);
    auto p = [&](int i, double v) {
        tank.GetParameter(i, ok).Value = v;
        tank.GetParameter(i, ok).IntValue = static_cast<int>(v);
    };
    p(T::FLDID, 1);
    p(T::TANKVOL, 10.0);
    p(T::RELSEPARATEH, 0.3);
    const double values[] = {50.0, 0.0, 95.13, 75.37, 120.21, 0.0, 0.0, 60.0, 0.0};
    for (int i = 0; i < 9; ++i) tank.GetSolvVariable(i, ok).Value = values[i];
    ASSERT_EQ(tank.LetCoefficients(), 0);
    comptest::ComponentHarness h(tank);
    ASSERT_TRUE(h.Free({T::TBOT, T::TTOP, T::TAVG})) << h.Message();
    // The coolant library's specific volume is smooth only to about 1e-7
    // relative: central steps of about 0.1 F keep most of that noise out,
    // and what is left is some 2e-5 of a column.
    comptest::PartialsOptions o;
    o.RelStep = 1e-3;
    o.RelTol = 1e-4;
    for (int v : {T::TBOT, T::TTOP, T::TAVG}) o.Forward.push_back({v, 0.1, {}});
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_TRUE(r.Ok) << r.Message;
    // Equal halves at the average leave no residual.
    p(T::RELSEPARATEH, 0.5);
    tank.GetSolvVariable(T::TBOT, ok).Value = 90.0;
    tank.GetSolvVariable(T::TTOP, ok).Value = 90.0;
    tank.GetSolvVariable(T::TAVG, ok).Value = 90.0;
    ASSERT_EQ(tank.CalcResiduals(), 0);
    EXPECT_NEAR(tank.GetResidual(0), 0.0, 1e-9);
}

}  // namespace

namespace {

TEST(StorageExamples, TwoRegionTankHeatedToItsEndTemperature)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/two-region-tank"), dir.Path());
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 40u);
    // ceil((TEND - 60) / DTMAX) steps, and the run that finds TEND ends it.
    const std::size_t steps = static_cast<std::size_t>(std::ceil((140.0 - 60.0) / 5.0));
    ASSERT_EQ(steps, 16u);
    EXPECT_EQ(run.Status.substr(0, steps + 1), std::string(steps + 1, 'P'));
    EXPECT_EQ(Cell(rows[steps + 1], "0:TAVG"), -1000.0) << "not run";
    double hours = 0.0;
    for (std::size_t k = 0; k <= steps; ++k) {
        const double t0 = 60.0 + 5.0 * k;  // the step's starting average
        const double c = 40.0 * FluidCp(t0, 0.0, 50.0, 1, 0) / FluidSpecVolume(t0, 0.0, 50.0, 1, 0);
        EXPECT_NEAR(Cell(rows[k], "0:vTIMESTEP"), c * 5.0 / 50000.0 * 3600.0, 1e-3) << k;
        EXPECT_NEAR(Cell(rows[k], "0:TAVG"), t0 + 5.0, 1e-9) << k;
        if (k < steps) hours += c * 5.0 / 50000.0;
    }
    // The README's figures.
    EXPECT_NEAR(Cell(rows[0], "0:vTIMESTEP"), 898.4, 0.05);
    EXPECT_NEAR(Cell(rows[steps - 1], "0:vTIMESTEP"), 884.0, 0.05);
    EXPECT_NEAR(hours, 3.96, 0.005);
}

}  // namespace
