// The air property fits, the pressure bands of the specific volume and the
// enthalpy-to-temperature search on the dry-air table (h = 1006 T there).

#include <gtest/gtest.h>

#include <cmath>

#include "base/ErrLog.h"
#include "correlations/AirProperties.h"
#include "tests/correlations/AirSideSupport.h"

namespace {

using airside::AirTables;

TEST(AirProperties, LinearFits)
{
    EXPECT_DOUBLE_EQ(AirViscosityLinear(0.0), 1.7241e-5);
    EXPECT_DOUBLE_EQ(AirViscosityLinear(50.0), 4.7e-8 * 50.0 + 1.7241e-5);
    EXPECT_DOUBLE_EQ(AirConductivityLinear(0.0), 0.023603);
    EXPECT_DOUBLE_EQ(AirConductivityLinear(-20.0), 0.023603 - 20.0 * 7.4391e-5);
}

TEST(AirProperties, SpecificVolumeBands)
{
    const struct { int b; double slope, offset; } bands[] = {
        {5, 0.0057, 1.568}, {6, 0.0048, 1.3067}, {7, 0.0041, 1.12}, {8, 0.0036, 0.98},
        {9, 0.0032, 0.8711}, {10, 0.0029, 0.784}, {11, 0.0026, 0.7127}, {12, 0.0024, 0.6533},
        {13, 0.0024, 0.6533}, {4, 0.0024, 0.6533}};
    for (const auto& c : bands) EXPECT_DOUBLE_EQ(AirSpecVolumeBand(30.0, c.b), c.slope * 30.0 + c.offset) << c.b;
    // At standard pressure the bands give about the ideal-gas volume.
    EXPECT_NEAR(AirSpecVolumeBand(20.0, 10), 287.055 * 293.15 / 100000.0, 0.01);
}

TEST(AirProperties, SpecificVolumeAtTheTablesPressure)
{
    // 101.3 kPa: a tenth of the way from the 100 to the 110 kPa band.
    const double T = 25.0;
    const double v10 = 0.0029 * T + 0.784, v11 = 0.0026 * T + 0.7127;
    EXPECT_NEAR(AirSpecVolumeAtPatm(T), v10 + (v11 - v10) * 0.13, 1e-12);
    // Held to 50 .. 120 kPa.
    const struct { double P, expected; } cases[] = {
        {40.0, 0.0057 * T + 1.568}, {50.0, 0.0057 * T + 1.568}, {120.0, 0.0024 * T + 0.6533},
        {150.0, 0.0024 * T + 0.6533}, {85.0, 0.5 * (0.0036 * T + 0.98) + 0.5 * (0.0032 * T + 0.8711)}};
    for (const auto& c : cases) {
        WairDefinition.LetAtm(c.P, "no-such-folder");
        HXErrLog.ClearError("test", "");
        ASSERT_EQ(WairDefinition.GetPatm(), c.P);
        EXPECT_NEAR(AirSpecVolumeAtPatm(T), c.expected, 1e-12) << c.P;
    }
}

TEST_F(AirTables, HatoTaRoundTripsFromMinus15To75)
{
    for (double T = -15.0; T <= 75.0; T += 2.5) {
        const double h = 1006.0 * T;
        EXPECT_NEAR(HatoTa(h), T, 0.01) << T;
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << T << HXErrLog.GetText();
    }
    // The table's reference point, where a relative residual divides by 0.
    EXPECT_NEAR(HatoTa(0.0), 0.0, 0.01);
    EXPECT_NEAR(HatoTa(-1.0), -1.0 / 1006.0, 0.01);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(AirTables, HatoTaAboveTheTablesTopOnly)
{
    const double h80 = 1006.0 * 80.0;
    EXPECT_EQ(HatoTa(h80 + 1.0), 1e20);
    EXPECT_NEAR(HatoTa(h80 - 1.0), 80.0, 0.01);
    // Air below 0 C has a negative enthalpy and a temperature.
    EXPECT_NEAR(HatoTa(-1006.0 * 10.0), -10.0, 0.01);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(AirTables, HatoTaBelowTheSearchRangeFails)
{
    // -30 C lies below the search's -20 C: no bracket, an error row and 0.
    EXPECT_EQ(HatoTa(-1006.0 * 30.0), 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    const std::string text = HXErrLog.GetText();
    EXPECT_EQ(text.substr(text.size() - 8), "+HatoTa.") << text;
}

TEST_F(AirTables, HatoTaResidualIsScaledByAFixedEnthalpy)
{
    double h = 5000.0;
    EXPECT_NEAR(HatoTaResidual(0.0, &h), 5.0, 1e-9);
    EXPECT_NEAR(HatoTaResidual(5000.0 / 1006.0, &h), 0.0, 1e-9);
}

TEST(AirProperties, HatoTaWithoutTablesFailsWithItsRow)
{
    EXPECT_EQ(HatoTa(20000.0), 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    const std::string text = HXErrLog.GetText();
    ASSERT_GE(text.size(), 8u);
    EXPECT_EQ(text.substr(text.size() - 8), "+HatoTa.") << text;
}

}  // namespace
