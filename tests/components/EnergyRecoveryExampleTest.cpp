// The bundled energy recovery ventilator end to end: the rated wheel's
// supply air against the effectiveness definitions worked by hand with
// handbook psychrometrics, in summer and in winter at -10 F, and the
// supply fan's heating of that air; then the same wheel as a map wheel
// with a constant-effectiveness map reaches the same supply state.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/HandPsychrometrics.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

struct Season {
    double TOA, WBOA, TRA, WBRA;
};
const Season kSeasons[] = {{95, 78, 75, 62.5}, {-10, -10.5, 70, 52}};

// TSA = TOA - es (Cmin / CSA)(TOA - TRA) with the return the smaller
// flow (800 against 1000 SCFM): Cmin / CSA = cpRA 800 / (cpSA 1000), and
// WSA = WOA - el (800 / 1000)(WOA - WRA); cp = 0.240 + 0.444 W.
struct Supply {
    double WOA, WRA, TSA, WSA;
};
Supply ByHand(const Season& s)
{
    Supply r{};
    r.WOA = handair::WFromWetBulb(s.TOA, s.WBOA, 14.696);
    r.WRA = handair::WFromWetBulb(s.TRA, s.WBRA, 14.696);
    r.WSA = r.WOA - 0.70 * 0.8 * (r.WOA - r.WRA);
    r.TSA = s.TOA - 0.75 * 0.8 * handair::Cp(r.WRA) / handair::Cp(r.WSA) * (s.TOA - s.TRA);
    return r;
}

TEST(EnergyRecoveryExample, SupplyAirMatchesTheHandCalculationInBothSeasons)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/energy-recovery"), dir.Path());
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "PP");
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        auto at = [&](const char* title) { return std::stod(rows[r].at(title)); };
        const Supply hand = ByHand(kSeasons[r]);
        // The property layer's wet-bulb humidity ratios within a few
        // hundredths of a grain of the handbook's.
        EXPECT_NEAR(at("0:HUMOA"), hand.WOA, 2e-4 * (r == 0 ? 1.0 : 0.1));
        EXPECT_NEAR(at("0:HUMRA"), hand.WRA, 2e-4);
        EXPECT_NEAR(at("0:TSA"), hand.TSA, 0.01);
        // The definitions on the wheel's own inlet humidity ratios.
        EXPECT_NEAR(at("0:HUMSA"), at("0:HUMOA") - 0.7 * 0.8 * (at("0:HUMOA") - at("0:HUMRA")), 1e-7);  // 6 figures
        EXPECT_NEAR(at("0:Mf_SA"), 4500.0, 1e-9);
        EXPECT_NEAR(at("0:Mf_RA"), 3600.0, 1e-9);
        // The fan's 500 W all heat the 4500 lb/h leaving the wheel.
        EXPECT_NEAR(at("1:Tout"), at("0:TSA") + 3.412 * 500.0 / (4500.0 * handair::Cp(at("0:HUMSA"))), 0.01);
        EXPECT_NEAR(at("1:POUT"), at("0:PSA") + 0.03613, 1e-4);
        // Heat recovered is the return's heat given up, no more.
        EXPECT_GT(at("0:TEA"), std::min(kSeasons[r].TOA, kSeasons[r].TRA));
        EXPECT_LT(at("0:TEA"), std::max(kSeasons[r].TOA, kSeasons[r].TRA));
    }
    // The README's figures.
    EXPECT_EQ(rows[0].at("0:TSA"), "83.0722");
    EXPECT_EQ(rows[1].at("0:TSA"), "38.147");
}

// The same wheel as a map wheel: a constant map (synthetic) whose fits,
// times the map's flow correction Mf_SA / min(Mf_SA, Mf_RA) = 1000 / 800,
// are the ratings 0.75 and 0.70; the refit after each solve reaches them.
TEST(EnergyRecoveryExample, AConstantMapWheelReachesTheSameSupplyState)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/energy-recovery"), dir.Path());
    std::string text = miratest::ReadFile("erv.sys");
    const auto at = text.find("C\t0\t102\t");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, "C\t0\t103\t");
    // Start the ratings away from the map's values.
    ASSERT_TRUE(comptest::SetSystemValue(text, 0, 32, 0.5));
    ASSERT_TRUE(comptest::SetSystemValue(text, 0, 33, 0.5));
    const auto fan = text.find("C\t1\t53\t");
    text.insert(fan, "P\t1\ts\tMap_File\t0\tconstant.map\t!\nV\t51\ti\tFlowScale\t0\ty\t1\t!\nV\t52\ti\tEffFactor\t0\ty\t1\t!\n");
    miratest::WriteFile("erv.sys", text);
    miratest::WriteFile("constant.map", "Constant map: key, lowest, highest, two unused, coefficients !\n"
                                        "S, -100, 200, 0, 0, 0.6 ! 0.75 / 1.25\n"
                                        "L, -100, 200, 0, 0, 0.56 ! 0.70 / 1.25\n");
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "PP");
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        auto v = [&](const char* title) { return std::stod(rows[r].at(title)); };
        const Supply hand = ByHand(kSeasons[r]);
        EXPECT_NEAR(v("0:E_SEN"), 0.75, 1e-9);
        EXPECT_NEAR(v("0:E_LAT"), 0.70, 1e-9);
        EXPECT_NEAR(v("0:TSA"), hand.TSA, 0.01);
        EXPECT_NEAR(v("0:HUMSA"), v("0:HUMOA") - 0.7 * 0.8 * (v("0:HUMOA") - v("0:HUMRA")), 1e-7);
    }
}

}  // namespace
