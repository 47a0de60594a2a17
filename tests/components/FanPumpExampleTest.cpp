// The bundled fan-and-pump example end to end: the air fan against a hand
// calculation with handbook psychrometric values, the pump's operating
// point against the intersection of its flow curve and the system curve.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

// Handbook moist air at 70 F, 50 % RH, 14.696 psia.
constexpr double kV = 13.52, kCp = 0.240 + 0.444 * 0.00779;

// The root of Q = 100 - 0.25 H^2 with H = K Q^2, by bisection.
double OperatingFlow(double K)
{
    double lo = 0.0, hi = 100.0;
    for (int i = 0; i < 200; ++i) {
        const double q = 0.5 * (lo + hi), h = K * q * q;
        (100.0 - 0.25 * h * h - q > 0.0 ? lo : hi) = q;
    }
    return 0.5 * (lo + hi);
}

TEST(FanPumpExample, FanAndPumpMeetTheirHandCalculations)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/fan-and-pump"), dir.Path());
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "PP");

    const double powers[] = {500.0, 750.0};
    const double constants[] = {1.0 / 562.5, 3.0 / 1024.0};
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        auto at = [&](const char* title) { return std::stod(rows[r].at(title)); };
        const double m = 60000.0 / kV;
        EXPECT_NEAR(at("0:mass_flow_rate"), m, 2e-3 * m);
        EXPECT_NEAR(at("0:Tout"), 70.0 + 3.412 * powers[r] / (m * kCp), 0.01);
        EXPECT_NEAR(at("0:POUT"), 14.696 + 0.03613, 1e-4);
        const double q = OperatingFlow(constants[r]), h = constants[r] * q * q;
        // The solve stops within 0.001 of each row (psi and GPM).
        EXPECT_NEAR(at("1:vol_flow_rate_in") / 8.022, q, 3e-3);
        EXPECT_NEAR(at("1:HEAD"), h, 1e-3);
        EXPECT_NEAR(at("1:Power"), 400.0 + 20.0 * h - 0.5 * h * h, 1e-2);
        EXPECT_NEAR(at("1:POUT"), 20.0 + h, 1e-3);
    }
    // The round figures of the README.
    EXPECT_NEAR(OperatingFlow(constants[0]), 75.0, 1e-9);
    EXPECT_NEAR(OperatingFlow(constants[1]), 64.0, 1e-9);
    EXPECT_EQ(rows[0].at("0:Tout"), "71.5772");
    EXPECT_EQ(rows[1].at("1:vol_flow_rate_in"), "513.421");
}

}  // namespace
