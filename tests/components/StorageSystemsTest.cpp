// The fully mixed tank as a user runs it: its tiny system file and the
// water-heater example under the control-file run of MiraSys, checked
// step by step against the tank's energy balance in closed form, with
// water's density and specific heat from the property functions at the
// temperature each step starts from.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "components/storage/MixedTank.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "tests/components/TankByHand.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::SystemRunner;

using tankhand::Cell;
using tankhand::kM3PerFt3;
using tankhand::ToC;
using tankhand::ToF;
using tankhand::Water;
using tankhand::WaterAt;

TEST(StorageSystems, MixedTankHeatsFromItsThresholdInClosedForm)
{
    miratest::ScopedWorkDir dir;
    std::filesystem::copy_file(miratest::Fixture("components/MixedTank001.sys"), "MixedTank001.sys");
    comptest::WriteControlFile("MixedTank001.sys", "");
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    ASSERT_EQ(run.Status, "P");
    const Water w = WaterAt(0.2 / kM3PerFt3, 116.0, 50.0);
    EXPECT_NEAR(w.m, 0.2 * 990.0, 5.0) << "0.2 m3 of warm water";
    // m c (5 K) / 4500 W seconds of heating, then floating at the set point.
    const double tUp = w.m * w.c * 5.0 / 4500.0;
    EXPECT_NEAR(runner.Value(0, MixedTank001::Qheater), 4500.0 * tUp / 3600.0, 1e-6);
    const double mean = ((116.0 + 125.0) / 2.0 * tUp + 125.0 * (3600.0 - tUp)) / 3600.0;
    EXPECT_NEAR(runner.Value(0, MixedTank001::TAVG), mean, 1e-9);
    EXPECT_NEAR(runner.Value(0, MixedTank001::TotTime), 1.0, 1e-12);
}

TEST(StorageSystems, WaterHeaterExampleHeatsUpAndStandsBy)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/water-heater"), dir.Path());
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    ASSERT_EQ(run.Status, std::string(24, 'P'));
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 24u);

    const double volume = 50.0 * 231.0 / 1728.0;  // ft3
    const double dt = 900.0, power = 4500.0, ua = 2.5;
    const double set = ToC(125.0), room = ToC(68.0);
    double tStart = ToC(58.0);  // the tank's temperature at the start of the step
    double tavg = 58.0;         // the property temperature of the step
    double heaterEnergy = 0.0;
    double reachedAt = -1.0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const Water w = WaterAt(volume, tavg, 50.0);
        double mean = 0.0, heater = 0.0;
        if (k < 8) {
            // Heating at full power until the set point, then floating there.
            const double y = std::min(dt, (set - tStart) * w.m * w.c / power);
            const double tEnd = tStart + power * y / (w.m * w.c);
            mean = ((tStart + tEnd) / 2.0 * y + tEnd * (dt - y)) / dt;
            heater = power * y / dt;
            if (y < dt && reachedAt < 0.0) reachedAt = (k * dt + y) / 3600.0;
            tStart = tEnd;
        } else {
            // Standing: exponential decay toward the room.
            const double lambda = ua / (w.m * w.c);
            mean = room + (tStart - room) * (1.0 - std::exp(-lambda * dt)) / (lambda * dt);
            tStart = room + (tStart - room) * std::exp(-lambda * dt);
        }
        heaterEnergy += heater * dt;
        const double out = Cell(rows[k], "0:TAVG");
        EXPECT_NEAR(out, ToF(mean), 1e-3) << "step " << k;
        EXPECT_NEAR(Cell(rows[k], "0:Qheater"), heater, 0.01) << "step " << k;
        EXPECT_NEAR(Cell(rows[k], "0:TotTime"), (k + 1) * dt / 3600.0, 1e-9);
        tavg = out;
    }
    // The figures the example's README gives.
    EXPECT_NEAR(reachedAt, 1.81, 0.005);
    EXPECT_NEAR(heaterEnergy / 3.6e6, 8.15, 0.005) << "kWh";
    EXPECT_NEAR(Cell(rows[23], "0:TAVG"), 122.5, 0.05);
}

class MixedTankComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        auto p = [&](int i, double v) {
            bool ok = false;
            tank_.GetParameter(i, ok).Value = v;
            tank_.GetParameter(i, ok).IntValue = static_cast<int>(v);
        };
        p(MixedTank001::FLDID, 1);
        p(MixedTank001::TANKVOL, 7.0);
        p(MixedTank001::SET, 125);
        p(MixedTank001::DEADBAND, 9);
        p(MixedTank001::MAXTEMP, 180);
        p(MixedTank001::CTRL, 1);
        p(MixedTank001::HEATCAPMAX, 4500);
        p(MixedTank001::HEATCAPMIN, 1000);
        for (int i : {11, 12, 13, 14, 15, 17}) p(i, 0.0);
        p(MixedTank001::EFF_USE, 1);
        p(MixedTank001::EFF_SOURCE, 1);
        p(MixedTank001::HeatPumpType, 1);
        p(MixedTank001::TimeStep, 600);
        const double vars[] = {50, 0, 100, 68, 58, 0, 0, 0, 100, 100, 0, 0, 0};
        for (int i = 0; i < 13; ++i) V(i) = vars[i];
    }
    double& V(int i)
    {
        bool ok = false;
        return tank_.GetSolvVariable(i, ok).Value;
    }
    void Param(int i, int v)
    {
        bool ok = false;
        tank_.GetParameter(i, ok).IntValue = v;
        tank_.GetParameter(i, ok).Value = v;
    }
    MixedTank001 tank_;
};

TEST_F(MixedTankComponent, Records)
{
    EXPECT_EQ(tank_.GetParameterCount(), 25);
    EXPECT_EQ(tank_.GetSolvVariableCount(), 13);
    EXPECT_EQ(tank_.GetResidualCount(), 0);
    EXPECT_EQ(tank_.GetTransientCount(), 1);
    EXPECT_EQ(tank_.GetTitle(), "TANK\tMIXED STORAGE TANK MODEL");
    bool ok = false;
    EXPECT_EQ(tank_.GetParameter(21, ok).Key, "HeatPumpType");
    EXPECT_EQ(tank_.GetParameter(24, ok).Key, "TimeStep");
    EXPECT_NE(tank_.GetParameter(15, ok).Description.find("[W/K]"), std::string::npos);
    EXPECT_EQ(tank_.GetSolvVariable(12, ok).Key, "TSUPPLY");
    EXPECT_EQ(tank_.GetSolvVariable(10, ok).Kind, 'o');
}

TEST_F(MixedTankComponent, RefusesAnUnknownHeatPumpType)
{
    Param(MixedTank001::HeatPumpType, 3);
    HXErrLog.ErrFlag = 0;
    EXPECT_EQ(tank_.LetCoefficients(), -1);
    EXPECT_NE(HXErrLog.GetText().find("HeatPumpType 3"), std::string::npos) << HXErrLog.GetText();
}

TEST_F(MixedTankComponent, StepsOfEveryControlAndNoStepAtZeroLength)
{
    // Any control other than modulating runs on/off: the heater either runs
    // at its capacity or not at all, and the step finishes.
    for (int ctrl : {1, 3, 0}) {
        SetUp();
        Param(MixedTank001::CTRL, ctrl);
        ASSERT_EQ(tank_.LetCoefficients(), 0);
        ASSERT_EQ(tank_.NextStep(), 0);
        EXPECT_NEAR(V(MixedTank001::TotTime), 600.0 / 3600.0, 1e-12) << ctrl;
        EXPECT_GT(V(MixedTank001::Qheater), 0.0) << ctrl;
        EXPECT_GT(V(MixedTank001::TAVG), 100.0) << ctrl;
    }
    // A step of no length leaves every output as it was.
    SetUp();
    Param(MixedTank001::TimeStep, 0);
    bool ok = false;
    tank_.GetParameter(MixedTank001::TimeStep, ok).Value = 0.0;
    ASSERT_EQ(tank_.LetCoefficients(), 0);
    ASSERT_EQ(tank_.NextStep(), 0);
    EXPECT_EQ(V(MixedTank001::TotTime), 0.0);
    EXPECT_EQ(V(MixedTank001::TAVG), 100.0);
}

// Without a deadband the on/off heater restarts the moment it stops at
// the set point: the step is given up with an error row naming the tank,
// and reports the means of the heat-up it integrated (no losses: from
// 100 F to the set point of 125 F in a straight line).
TEST_F(MixedTankComponent, AStepGivenUpEarlyWritesAnErrorRowAndAveragesWhatItIntegrated)
{
    Param(MixedTank001::DEADBAND, 0);
    Param(MixedTank001::TimeStep, 3600);
    HXErrLog.Reset();
    ASSERT_EQ(tank_.LetCoefficients(), 0);
    EXPECT_EQ(tank_.NextStep(), -1);
    const std::string text = HXErrLog.GetText();
    EXPECT_NE(text.find("MixedTank001::NextStep"), std::string::npos) << text;
    EXPECT_NE(text.find(tank_.Identity()), std::string::npos) << text;
    EXPECT_NE(text.find("given up early"), std::string::npos) << text;
    EXPECT_NEAR(V(MixedTank001::TAVG), 112.5, 1e-9);
    EXPECT_NEAR(V(MixedTank001::TSUPPLY), 112.5, 1e-9);
    EXPECT_NEAR(V(MixedTank001::Qheater), 4500.0, 1e-9);
    EXPECT_NEAR(V(MixedTank001::TotTime), 1.0, 1e-12);
}

}  // namespace
