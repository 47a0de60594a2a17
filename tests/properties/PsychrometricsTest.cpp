#include "properties/aircoolant/Psychrometrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/ErrLog.h"

namespace {

constexpr double kPatm = 101.325;

// Saturated moist air at standard pressure: published handbook values
// (psychrometric tables of the ASHRAE Handbook of Fundamentals, SI): t [degC],
// saturation pressure pws [kPa] (over ice below 0 degC), saturation humidity
// ratio Ws [kg/kg], saturated enthalpy hs [kJ/kg dry air].
struct SaturatedAir {
    double t;
    double pws;
    double Ws;
    double hs;
};
constexpr SaturatedAir kHandbook[] = {
    {-40.0, 0.012841, 0.0000793, -40.041},
    {-20.0, 0.10326, 0.0006373, -18.542},
    {-10.0, 0.25990, 0.0016062, -6.073},
    {0.0, 0.61121, 0.003789, 9.475},
    {10.0, 1.2282, 0.007661, 29.344},
    {20.0, 2.3392, 0.014758, 57.544},
    {30.0, 4.2467, 0.027329, 100.004},
    {40.0, 7.3844, 0.049141, 166.512},
};

TEST(Psychrometrics, SaturatedAirAgainstHandbookTables)
{
    for (const SaturatedAir& row : kHandbook) {
        const double T = row.t + 273.15;
        EXPECT_NEAR(SatPressure_Fundamental(T) / 1000.0, row.pws, 5e-4 * row.pws) << row.t;
        double W = 0.0;
        const double h = WairH_Fundamental(T, 1.0, kPatm, W);
        // The enhancement factor, applied once, brings the ideal-gas humidity
        // ratio within 0.2 % of the real-gas table (without it, or applied
        // twice, the error is about 0.4 %).
        EXPECT_NEAR(W, row.Ws, 2e-3 * row.Ws) << row.t;
        EXPECT_NEAR(WairHumidityRatio_Fundamental(T, 1.0, kPatm), W, 0.0) << row.t;
        EXPECT_NEAR(h, row.hs, 2e-3 * std::fabs(row.hs) + 0.01) << row.t;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // Over ice just below the triple point, over water at it.
    EXPECT_NEAR(SatPressure_Fundamental(273.15 - 1e-9) / 1000.0, 0.61115, 5e-5);
}

TEST(Psychrometrics, HumidityRatioLimitsAndSpecialCases)
{
    const double T = 298.15;
    double W = 0.0;
    // Dry air: W = 0 and h = 1.006 t.
    EXPECT_NEAR(WairH_Fundamental(T, 0.0, kPatm, W), 1.006 * 25.0, 1e-12);
    EXPECT_EQ(W, 0.0);
    // RH is a fraction: anything above 1 is saturation, below 0 dry air.
    const double Ws = WairHumidityRatio_Fundamental(T, 1.0, kPatm);
    EXPECT_EQ(WairHumidityRatio_Fundamental(T, 50.0, kPatm), Ws);
    EXPECT_EQ(WairHumidityRatio_Fundamental(T, -0.3, kPatm), 0.0);
    // Half saturation by the degree-of-saturation relation.
    const double W50 = WairHumidityRatio_Fundamental(T, 0.5, kPatm);
    EXPECT_NEAR(W50, Ws * 0.5 / (1.0 + 0.5 * Ws / 0.62198), 1e-15);
    EXPECT_NEAR(TWtoRH_Fundamental(T, W50, kPatm), 0.5, 1e-12);
    // Temperatures are limited to 213.15 .. 343.15 K (ice branch below).
    EXPECT_EQ(WairH_Fundamental(400.0, 0.5, kPatm), WairH_Fundamental(343.15, 0.5, kPatm));
    EXPECT_EQ(WairH_Fundamental(200.0, 0.5, kPatm), WairH_Fundamental(213.15, 0.5, kPatm));
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(Psychrometrics, InputsWithoutMoistAirStateAreErrors)
{
    // 80 degC (limited to 70) at 20 kPa: the vapour alone exceeds the total.
    EXPECT_EQ(WairHumidityRatio_Fundamental(353.15, 0.5, 20.0), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_NE(HXErrLog.GetText().find("WairHumidityRatio_Fundamental.P=20.000000 kPa not above saturation pressure"),
              std::string::npos);
    HXErrLog.Reset();
    EXPECT_EQ(TWtoRH_Fundamental(0.0, 0.01, kPatm), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.Reset();
    EXPECT_EQ(TWtoRH_Fundamental(-5.0, 0.01, kPatm), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.Reset();
    EXPECT_EQ(TWtoRH_Fundamental(380.0, 0.01, kPatm), -1.0);  // boiling at 1 atm
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.Reset();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(HRHtoT_Fundamental(nan, 0.5, kPatm), -1.0);  // no endless bisection
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.Reset();
    EXPECT_EQ(CPwair_Fundamental(300.0, 0.5, 0.0), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

TEST(Psychrometrics, RelativeHumidityFromHumidityRatio)
{
    const double T = 303.15;
    const double Ws = WairHumidityRatio_Fundamental(T, 1.0, kPatm);
    EXPECT_NEAR(TWtoRH_Fundamental(T, Ws, kPatm), 1.0, 1e-12);
    EXPECT_EQ(TWtoRH_Fundamental(T, 2.0 * Ws, kPatm), 1.0);  // above saturation
    EXPECT_EQ(TWtoRH_Fundamental(T, 0.0, kPatm), 0.0);
    // Not limited below 0 degC: over ice.
    const double Wice = WairHumidityRatio_Fundamental(253.15, 0.4, kPatm);
    EXPECT_NEAR(TWtoRH_Fundamental(253.15, Wice, kPatm), 0.4, 1e-12);
}

TEST(Psychrometrics, InverseSearchesRecoverTheState)
{
    struct Case {
        double T;
        double RH;
    };
    const Case cases[] = {{263.15, 0.8}, {283.15, 0.3}, {298.15, 0.5}, {308.15, 0.9}, {318.15, 0.1}};
    for (const Case& c : cases) {
        double W = 0.0;
        const double h = WairH_Fundamental(c.T, c.RH, kPatm, W);
        EXPECT_NEAR(HRHtoT_Fundamental(h, c.RH, kPatm), c.T, 0.1) << c.T;
        double RH = 0.0;
        EXPECT_NEAR(HWtoT_Fundamental(h, W, kPatm, RH), c.T, 0.1) << c.T;
        EXPECT_NEAR(RH, c.RH, 0.02) << c.T;
        EXPECT_NEAR(THtoRH_Fundamental(c.T, h, kPatm), c.RH, 0.01) << c.T;
    }
    // Dry air: T = 273.15 + h / 1.006.
    for (double h : {-20.0, 0.0, 25.0, 60.0}) EXPECT_NEAR(HWtoT_Fundamental(h, 0.0, kPatm), 273.15 + h / 1.006, 0.1);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(Psychrometrics, SpecificHeatTransportAndLatentHeat)
{
    EXPECT_NEAR(CPwair_Fundamental(300.0, 0.0, kPatm), 1.006, 1e-15);
    double W = 0.0;
    const double cp = CPwair_Fundamental(300.0, 0.6, kPatm, W);
    EXPECT_NEAR(cp, 1.006 + 1.805 * W, 1e-15);
    EXPECT_GT(W, 0.0);
    // Dry air at 300 K (heat-transfer handbook tables): mu = 184.6e-7 Pa s,
    // k = 26.3e-3 W/m K, Pr = 0.707.
    EXPECT_NEAR(AirViscosity_Fundamental(300.0), 1.846e-5, 0.01 * 1.846e-5);
    EXPECT_NEAR(AirConductivity_Fundamental(300.0), 2.63e-5, 0.01 * 2.63e-5);
    EXPECT_NEAR(AirPrandtl_Fundamental(300.0, 0.0, kPatm), 0.707, 0.01);
    // Latent heat of water: 2501 kJ/kg at 0 degC, 2454 at 20 degC (steam tables).
    EXPECT_NEAR(LatentHeatWater(273.15), 2501.0, 7.0);
    EXPECT_NEAR(LatentHeatWater(293.15), 2454.0, 3.0);
    // Slope of the saturated enthalpy at 20 degC from the handbook's hs at 15
    // and 25 degC (42.0 and 76.5 kJ/kg): about 3.4 kJ/kg K.
    EXPECT_NEAR(SatDHDT_Fundamental(293.15, kPatm), 3.4, 0.15);
}

}  // namespace
