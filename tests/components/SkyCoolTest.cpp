// The sky-cooling panel: its solar factor, areas and sky fits by hand, and
// the insulated panel's surface temperature against its balance solved here.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/ProgramState.h"
#include "components/air/SkyCool.h"
#include "properties/exports/FluidPropertyExports.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using S = Skycool001;

TEST(SkyPanel, SolarFactorAndSkyFits)
{
    SkyPanelModel m;
    m.day = 80;
    m.latitude = 40.0;
    m.tilt = 30;
    const double sinAlpha = m.SolarFactor();
    EXPECT_NEAR(m.solarFactor, 0.4404, 5e-5);
    EXPECT_NEAR(sinAlpha, std::sin(49.596 * M_PI / 180.0), 1e-4);
    m.tilt = 60;  // above the noon altitude of 49.6 degrees
    m.SolarFactor();
    EXPECT_EQ(m.solarFactor, 0.0);

    // Only a cloudy row: above a ceiling of 21000 m the clear-sky rows (all
    // zero) answer, below it the cloudy one.
    m.ta = 300.0;
    m.td = 290.0;
    m.cloudy[1] = 50.0;
    m.cloudy[11] = 2.0;
    m.cloudCover = 0.5;
    m.ceiling = 25000.0;
    EXPECT_EQ(m.SkyRadiation(290.0), 0.0);
    m.ceiling = 11000.0;
    EXPECT_NEAR(m.SkyRadiation(290.0), 50.0 + 2.0 * 0.5 / 0.5, 1e-12);
    // A ceiling near the ground: the cloud share is held at 22 m.
    m.ceiling = 0.0;
    EXPECT_NEAR(m.SkyRadiation(290.0), 50.0 + 2.0 * 0.5 / 1e-3, 1e-9);
}

class SkySystems : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        for (const char* f : {"Skycool001.sys", "skymap_linear.txt"})
            std::filesystem::copy_file(miratest::Fixture(std::string("components/") + f), f);
    }
    comptest::SystemRun Run(const std::string& text)
    {
        miratest::WriteFile("sky.sys", text);
        comptest::WriteControlFile("sky.sys", "");
        return runner_.Run();
    }
    std::string Text() { return miratest::ReadFile("Skycool001.sys"); }
    static std::string With(std::string t, const std::string& from, const std::string& to)
    {
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    }
    double V(int i) { return runner_.Value(0, i); }
    miratest::ScopedWorkDir dir_;
    comptest::SystemRunner runner_;
};

TEST_F(SkySystems, InsulatedPanelAgainstItsBalance)
{
    ASSERT_EQ(Run(Text()).Status, "P");
    // One 4 ft x 4 ft panel: 1.48644864 m2, the flows scaled by 0.999999032.
    const double area = 4 * 12 * 0.0254 * 4 * 12 * 0.0254;
    EXPECT_NEAR(area, 1.48644864, 1e-8);
    EXPECT_NEAR(area / S::kPanelArea, 0.999999032, 1e-9);
    // The balance of a clear night, solved here by bisection: the sky line
    // c1 + c2 (Ta - Ts)/300, a loss of 2 W/m2K to the air, and the water
    // leaving 1 K above the surface.
    const double c1 = 79.8786, c2 = -1837.2013, ta = 300.0, tin = 300.0, p = 200000.0;
    const double rho = 1.0 / FluidProperty(1, 1, tin, 0.0, p, 0, 0);
    const double mflow = 0.3 * area * rho / 1000.0 / 60.0;
    const double hin = FluidProperty(1, 3, tin, 0.0, p, 0, 0);
    auto g = [&](double ts) {
        const double hout = FluidProperty(1, 3, ts + 1.0, 0.0, p - 1000.0, 0, 0);
        return c1 + c2 * (ta - ts) / 300.0 - 2.0 * (ta - ts) - mflow * (hin - hout) / area;
    };
    double lo = 253.15, hi = tin - 1.0;
    for (int i = 0; i < 80; ++i) ((g(0.5 * (lo + hi)) > 0.0) ? hi : lo) = 0.5 * (lo + hi);
    EXPECT_NEAR(V(S::TSURF), 0.5 * (lo + hi), 0.1);
    EXPECT_NEAR(V(S::TOUT), V(S::TSURF) + 1.0, 0.1);
    EXPECT_NEAR(V(S::P_OUT), p - 1000.0, 1e-9);
    // The four flows balance within what the bisection leaves.
    EXPECT_NEAR(V(S::Qrad) - V(S::Qsol) - V(S::Qconv) - V(S::Qfld), 0.0, 1.0);
    EXPECT_GT(V(S::Qfld), 0.0) << "the panel cools the water";
}

TEST_F(SkySystems, NoFlowAndPartPanels)
{
    ASSERT_EQ(Run(With(Text(), "FLOWRATE\t0\tn\t0.3", "FLOWRATE\t0\tn\t0")).Status, "P");
    for (int i : {S::Qrad, S::Qsol, S::Qconv, S::Qfld}) EXPECT_EQ(V(i), 0.0) << i;
    EXPECT_EQ(V(S::TOUT), 300.0);
    EXPECT_EQ(V(S::TSURF), 300.0);

    // 2.7 panels count as 2: twice the flows of one.
    ResetProgramState();
    comptest::SystemRunner one;
    miratest::WriteFile("one.sys", Text());
    comptest::WriteControlFile("one.sys", "");
    ASSERT_EQ(one.Run().Status, "P");
    ResetProgramState();
    comptest::SystemRunner two;
    miratest::WriteFile("two.sys", With(Text(), "PanelNum\t0\t1", "PanelNum\t0\t2.7"));
    comptest::WriteControlFile("two.sys", "");
    ASSERT_EQ(two.Run().Status, "P");
    EXPECT_NEAR(two.Value(0, S::Qfld), 2.0 * one.Value(0, S::Qfld), 1e-6 * one.Value(0, S::Qfld));
    EXPECT_NEAR(two.Value(0, S::TSURF), one.Value(0, S::TSURF), 1e-9);
}

TEST_F(SkySystems, OpenPanelBalancesItsFourFlows)
{
    ASSERT_EQ(Run(With(Text(), "Insulation\t0\t1", "Insulation\t0\t0")).Status, "P");
    EXPECT_NEAR(V(S::Qrad) - V(S::Qsol) + V(S::Qconv) - V(S::Qfld), 0.0, 2.0);
    EXPECT_LT(V(S::TSURF), 300.0);
}

TEST_F(SkySystems, AMissingSkyMapFailsTheBuildWithItsRow)
{
    const comptest::SystemRun run = Run(With(Text(), "skymap_linear.txt", "none.txt"));
    EXPECT_NE(run.Built, 0);
    EXPECT_NE(miratest::ReadFile("SysErrLog.htm").find("unable to open the map file"), std::string::npos);
}

}  // namespace
