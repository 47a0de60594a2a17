// The bundled manifold example end to end: Splitter002 feeds two LineLoss002
// branches of different drop laws and heat rates, Merger001 joins them, and
// a TorqueToPow001 turns torque and speed into power; every run of its
// batch against the closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

// The example's data (manifold.sys and flows.dat).
constexpr double kN = 1.8;
constexpr double kDropA = 4.0, kFlowA = 300.0;  // reference drop [psid] at flow [lb/h]
constexpr double kDropB = 6.0, kFlowB = 250.0;
constexpr double kHeatA = 1200.0;     // lost [Btu/h]
constexpr double kHeatB = -600.0;     // gained [Btu/h]
constexpr double kHin = 110.0;
constexpr double kPin = 250.0;
constexpr double kTorque = 50.0;

struct Expected {
    double m1, m2, dp, h, p, power;
};

// Equal drops K1 m1^N = K2 m2^N give m1 / m2 = (K2 / K1)^(1/N).
Expected ClosedForm(double m, double speed)
{
    const double k1 = kDropA / std::pow(kFlowA, kN);
    const double k2 = kDropB / std::pow(kFlowB, kN);
    const double ratio = std::pow(k2 / k1, 1.0 / kN);
    const double m1 = m * ratio / (1.0 + ratio);
    const double m2 = m - m1;
    const double dp = k1 * std::pow(m1, kN);
    return {m1, m2, dp, kHin - (kHeatA + kHeatB) / m, kPin - dp, kTorque * speed * 2.0 * M_PI / 60.0};
}

TEST(ManifoldExample, EveryRunMeetsTheClosedForms)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/manifold"), dir.Path());
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "PPP");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    EXPECT_LT(run.WorstResidual, 1e-6);

    // The output file carries six digits.
    const double flows[] = {600, 900, 300};
    const double speeds[] = {1750, 3500, 1200};
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const Expected e = ClosedForm(flows[r], speeds[r]);
        auto at = [&](const char* title) { return std::stod(rows[r].at(title)); };
        auto near = [](double x, double expected) { EXPECT_NEAR(x, expected, 2e-5 * std::fabs(expected) + 1e-4); };
        near(at("0:flow_rate_out1"), e.m1);
        near(at("0:flow_rate_out2"), e.m2);
        near(at("1:DP"), e.dp);
        near(at("2:DP"), e.dp);
        near(at("1:DH"), kHeatA / e.m1);
        near(at("2:DH"), kHeatB / e.m2);
        near(at("3:flow_rate_out"), flows[r]);
        near(at("3:H_out"), e.h);
        near(at("3:P_out"), e.p);
        near(at("5:POW"), e.power);
    }

    // The last run in full precision.
    const Expected e = ClosedForm(300, 1200);
    EXPECT_NEAR(runner.Value(1, 0), e.m1, 1e-6);
    EXPECT_NEAR(runner.Value(2, 0), e.m2, 1e-6);
    EXPECT_NEAR(runner.Value(1, 5), e.dp, 1e-8);
    EXPECT_NEAR(runner.Value(0, 3), kHin, 1e-8);  // the splitter's outlet 1, by the equation
    EXPECT_NEAR(runner.Value(0, 4), kHin, 1e-8);  // and outlet 2, by its energy row
    EXPECT_NEAR(runner.Value(3, 5), e.h, 1e-8);
    EXPECT_NEAR(runner.Value(3, 8), e.p, 1e-8);
    EXPECT_NEAR(runner.Value(5, 2), e.power, 1e-6);
}

}  // namespace
