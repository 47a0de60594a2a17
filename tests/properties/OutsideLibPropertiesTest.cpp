// The English-unit wrappers of the outside moist-air and coolant library:
// published values, input limits, retries at the humidity limits, selectors,
// the equation-based answers and the enthalpy searches.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/ErrLog.h"
#include "platform/velk/VelkLib.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kPsiaPerKPa = 1.0 / 6.894757293168361;
double CToF(double c) { return c * 1.8 + 32.0; }
double FToC(double f) { return (f - 32.0) / 1.8; }
constexpr double kKJPerBtuLbm = 2.326;
constexpr double kKJPerKgKPerBtuLbmF = 4.1868;
constexpr double kKgM3PerLbmFt3 = 16.01846337396014;

enum class Quantity { W, H, WetBulb, Volume, Density, Cp, Freezing };

struct Published {
    const char* source;
    int fluid;       // 0 moist air, else the library's coolant id
    double pKPa;     // moist air only
    double tC;
    int kind;        // moist air: 1 RH, 2 W, 3 wet bulb [degC]; coolant: 0
    double x;        // RH, W, wet bulb [degC] or coolant mass fraction
    Quantity quantity;
    double expected;  // SI: kg/kg, kJ/kg, degC, m3/kg, kg/m3, kJ/kg K
    double tolerance;
};

// A  ASHRAE Fundamentals ch. 1, worked example: 40 C dry bulb, 20 C wet
//    bulb, 101.325 kPa.
// C  the ASHRAE psychrometric method evaluated independently (ideal gas, no
//    enhancement factor), at 101.325 and 84 kPa.
// E  water at 0.101325 MPa, IAPWS-95.
// F  Melinder's secondary-coolant tables, 30 % propylene glycol.
// G  freezing points: ASHRAE Fundamentals (glycols), CRC Handbook (salts,
//    alcohols), Melinder (calcium chloride).
const Published kPublished[] = {
    {"A", 0, 101.325, 40.0, 3, 20.0, Quantity::W, 0.00640, 0.00002},
    {"A", 0, 101.325, 40.0, 3, 20.0, Quantity::H, 56.72, 0.05},
    {"C", 0, 101.325, 25.0, 1, 0.5, Quantity::W, 0.009881, 0.00001},
    {"C", 0, 101.325, 25.0, 1, 0.5, Quantity::H, 50.322, 0.01},
    {"C", 0, 101.325, 25.0, 1, 0.5, Quantity::WetBulb, 17.889, 0.01},
    {"C", 0, 101.325, 25.0, 1, 0.5, Quantity::Volume, 0.85804, 0.0001},
    {"C", 0, 101.325, -10.0, 1, 0.5, Quantity::W, 0.00079868, 0.000001},
    {"C", 0, 101.325, 50.0, 1, 0.9, Quantity::W, 0.07663, 0.00002},
    {"C", 0, 101.325, 50.0, 1, 0.9, Quantity::H, 249.08, 0.05},
    {"C", 0, 84.0, 25.0, 1, 0.5, Quantity::W, 0.011958, 0.00001},
    {"C", 0, 84.0, 25.0, 1, 0.5, Quantity::H, 55.614, 0.01},
    {"C", 0, 84.0, 40.0, 1, 0.3, Quantity::H, 83.621, 0.02},
    {"E", 1, 0, 20.0, 0, 0.0, Quantity::Density, 998.21, 0.05},
    {"E", 1, 0, 20.0, 0, 0.0, Quantity::Cp, 4.1841, 0.002},
    {"E", 1, 0, 50.0, 0, 0.0, Quantity::Density, 988.03, 0.05},
    {"E", 1, 0, 50.0, 0, 0.0, Quantity::Cp, 4.1806, 0.003},
    {"E", 1, 0, 80.0, 0, 0.0, Quantity::Density, 971.79, 0.05},
    {"E", 1, 0, 80.0, 0, 0.0, Quantity::Cp, 4.1964, 0.003},
    {"F", 2, 0, 1.0, 0, 0.3, Quantity::Density, 1031.242, 1.5},
    {"F", 2, 0, 1.0, 0, 0.3, Quantity::Cp, 3.805373, 0.015},
    {"F", 2, 0, 21.0, 0, 0.3, Quantity::Density, 1023.323, 1.5},
    {"F", 2, 0, 21.0, 0, 0.3, Quantity::Cp, 3.859702, 0.015},
    {"F", 2, 0, 61.0, 0, 0.3, Quantity::Density, 1000.5, 1.5},
    {"F", 2, 0, 61.0, 0, 0.3, Quantity::Cp, 3.964886, 0.015},
    {"G", 1, 0, 20.0, 0, 0.0, Quantity::Freezing, 0.0, 1e-4},
    {"G", 2, 0, 20.0, 0, 0.2, Quantity::Freezing, -7.1, 0.3},
    {"G", 2, 0, 20.0, 0, 0.3, Quantity::Freezing, -12.7, 0.3},
    {"G", 3, 0, 20.0, 0, 0.2, Quantity::Freezing, -7.9, 0.3},
    {"G", 4, 0, 20.0, 0, 0.1, Quantity::Freezing, -6.56, 0.2},
    {"G", 4, 0, 20.0, 0, 0.2, Quantity::Freezing, -16.46, 0.2},
    {"G", 5, 0, 20.0, 0, 0.2, Quantity::Freezing, -18.26, 0.2},
    {"G", 6, 0, 20.0, 0, 0.2, Quantity::Freezing, -15.0, 0.3},
    {"G", 7, 0, 20.0, 0, 0.1, Quantity::Freezing, -4.4, 0.2},
};

double WrapperValue(const Published& row)
{
    const double tF = CToF(row.tC);
    if (row.fluid == 0) {
        const double p = row.pKPa * kPsiaPerKPa;
        const double x = row.kind == 3 ? CToF(row.x) : row.x;
        switch (row.quantity) {
        case Quantity::W: return MoistAirProperty(tF, x, p, 7, row.kind);
        case Quantity::H: return MoistAirProperty(tF, x, p, 3, row.kind) * kKJPerBtuLbm;
        case Quantity::WetBulb: return FToC(MoistAirProperty(tF, x, p, 9, row.kind));
        case Quantity::Volume: return MoistAirProperty(tF, x, p, 1, row.kind) / kKgM3PerLbmFt3;
        default: break;
        }
    } else {
        switch (row.quantity) {
        case Quantity::Density: return kKgM3PerLbmFt3 / CoolantProperty(tF, row.x, 14.6, row.fluid, 1);
        case Quantity::Cp: return CoolantProperty(tF, row.x, 14.6, row.fluid, 2) * kKJPerKgKPerBtuLbmF;
        case Quantity::Freezing: return FToC(CoolantProperty(tF, row.x, 14.6, row.fluid, 6));
        default: break;
        }
    }
    ADD_FAILURE() << "quantity does not belong to the fluid";
    return NAN;
}

TEST(OutsideLibProperties, WrappersMatchPublishedValues)
{
    for (const Published& row : kPublished) {
        SCOPED_TRACE(testing::Message() << "source " << row.source << " fluid " << row.fluid << " T " << row.tC
                                        << " x " << row.x << " quantity " << static_cast<int>(row.quantity));
        EXPECT_NEAR(WrapperValue(row), row.expected, row.tolerance);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(OutsideLibProperties, HumidityIsLimitedToWhatTheLibraryTakes)
{
    // RH 1.0 goes in as 0.99 and the RH of the answer is that.
    EXPECT_NEAR(MoistAirProperty(70.0, 1.0, 14.7, 8, 1), 0.99, 1e-6);
    EXPECT_EQ(MoistAirProperty(70.0, 1.0, 14.7, 7, 1), MoistAirProperty(70.0, 0.99, 14.7, 7, 1));
    EXPECT_EQ(MoistAirProperty(70.0, 0.0, 14.7, 7, 1), MoistAirProperty(70.0, 0.01, 14.7, 7, 1));
    // W 0.5 goes in as 0.1: far above saturation at 70 F, so the state is
    // taken at RH 0.999, and the W of the answer is the W given.
    EXPECT_NEAR(MoistAirProperty(70.0, 0.5, 14.7, 7, 2), 0.1, 1e-8);
    EXPECT_NEAR(MoistAirProperty(70.0, 0.5, 14.7, 8, 2), 0.999, 1e-6);
    // T and P beyond their limits are held at them.
    EXPECT_EQ(MoistAirProperty(70.0, 0.5, 30.0, 7, 1), MoistAirProperty(70.0, 0.5, 16.0, 7, 1));
    EXPECT_EQ(MoistAirProperty(70.0, 0.5, 1.0, 7, 1), MoistAirProperty(70.0, 0.5, 6.0, 7, 1));
    EXPECT_EQ(MoistAirProperty(70.0, -0.2, 14.7, 7, 2), 0.0001);
}

TEST(OutsideLibProperties, WetterThanSaturationAnswersAtTheSaturatedState)
{
    // A W above that of RH 0.999 at 70 F: the library refuses it, the retry
    // at RH 0.999 answers.
    const double saturatedH = FluidEnthalpy(70.0, 0.999, 14.7, 0, 1);
    EXPECT_EQ(MoistAirProperty(70.0, 0.05, 14.7, 3, 2), saturatedH);
    EXPECT_EQ(FluidEnthalpy(70.0, 0.05, 14.7, 0, 2), saturatedH);
    EXPECT_NEAR(FluidRH(70.0, 0.05, 14.7, 0, 2), 0.999, 1e-6);
    // The humidity-ratio function makes no retry.
    EXPECT_EQ(FluidHumidityRatio(70.0, 0.05, 14.7, 0, 2), kOutsideLibFailed);
    EXPECT_EQ(FluidHumidityRatio(70.0, 0.005, 14.7, 0, 2), 0.005);
}

TEST(OutsideLibProperties, SelectorsAndKinds)
{
    EXPECT_EQ(MoistAirProperty(70.0, 0.5, 14.7, 6, 1), -459.67);
    EXPECT_EQ(MoistAirProperty(70.0, 0.5, 14.7, 11, 1), kUnknownSelector);
    EXPECT_EQ(MoistAirProperty(70.0, 0.5, 14.7, 0, 1), kUnknownSelector);
    EXPECT_EQ(MoistAirProperty(70.0, 0.5, 14.7, 3, 4), kOutsideLibFailed);
    // The library's range ends at -148 F: a state it refuses has no
    // property at all, not even the constant one.
    EXPECT_EQ(MoistAirProperty(-180.0, 0.5, 14.7, 6, 1), kOutsideLibFailed);
    EXPECT_EQ(MoistAirProperty(std::nan(""), 0.5, 14.7, 3, 1), kOutsideLibFailed);
    // Kinds agree with each other.
    const double W = MoistAirProperty(77.0, 0.5, 14.696, 7, 1);
    const double wb = MoistAirProperty(77.0, 0.5, 14.696, 9, 1);
    EXPECT_NEAR(MoistAirProperty(77.0, W, 14.696, 8, 2), 0.5, 1e-4);
    EXPECT_NEAR(MoistAirProperty(77.0, wb, 14.696, 8, 3), 0.5, 1e-3);
    EXPECT_NEAR(AirWetBulb(77.0, 0.5, 14.696, 1), wb, 1e-4);
    EXPECT_NEAR(MoistAirProperty(77.0, 0.5, 14.696, 10, 1), CToF(13.86), 0.05);
}

TEST(OutsideLibProperties, CoolantCallsPassPercentAndSelectTheOutput)
{
    // 30 % ethylene glycol at 50 F, straight from the library.
    int id = 3;
    float t = 50.0f;
    float x = 30.0f;
    float mu = 0, k = 0, cp = 0, rho = 0, tf = 0;
    int error = 0;
    GLYWPROPDLL(&id, &t, &x, &mu, &k, &cp, &rho, &tf, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(CoolantProperty(50.0, 0.3, 14.6, 3, 4), static_cast<double>(mu));
    EXPECT_EQ(CoolantProperty(50.0, 0.3, 14.6, 3, 5), static_cast<double>(k));
    EXPECT_EQ(CoolantProperty(50.0, 0.3, 14.6, 3, 2), static_cast<double>(cp));
    // The enthalpy is the integral of the library's cp from 0 F, with cp
    // held at its freezing-point value below the freezing point (about 5 F
    // here): a fine Simpson sum of the library's own answers.
    const auto cpAt = [](double T) {
        int i = 3;
        float ft = static_cast<float>(T), fx = 30.0f, a = 0, b = 0, c = 0, d = 0, e = 0;
        int err = 0;
        GLYWPROPDLL(&i, &ft, &fx, &a, &b, &c, &d, &e, &err);
        return err == 0 ? static_cast<double>(c) : std::nan("");
    };
    const double freezing = static_cast<double>(tf);
    ASSERT_GT(freezing, 0.0);
    const int n = 400;
    const double step = (50.0 - freezing) / n;
    double simpson = cpAt(freezing) + cpAt(50.0);
    for (int j = 1; j < n; ++j) simpson += (j % 2 == 1 ? 4.0 : 2.0) * cpAt(freezing + j * step);
    const double h = cpAt(freezing) * freezing + simpson * step / 3.0;
    EXPECT_NEAR(CoolantProperty(50.0, 0.3, 14.6, 3, 3), h, 1e-6 * h);
    EXPECT_NEAR(FluidEnthalpy(50.0, 0.3, 14.6, 3, 0), h, 1e-6 * h);
    EXPECT_EQ(CoolantProperty(50.0, 0.3, 14.6, 3, 1), 1.0 / static_cast<double>(rho));
    EXPECT_EQ(CoolantProperty(50.0, 0.3, 14.6, 3, 6), static_cast<double>(tf));
    EXPECT_EQ(CoolantProperty(50.0, 0.3, 14.6, 3, 7), kUnknownSelector);
    // Below freezing, a bad id, a concentration held at its limit.
    EXPECT_EQ(CoolantProperty(-40.0, 0.3, 14.6, 2, 1), kOutsideLibFailed);
    EXPECT_EQ(CoolantProperty(50.0, 0.3, 14.6, 9, 1), kOutsideLibFailed);
    EXPECT_EQ(CoolantProperty(50.0, -1.0, 14.6, 2, 2), CoolantProperty(50.0, 0.0001, 14.6, 2, 2));
}

// Coolant answers are kept between calls: whatever was asked before, each
// call answers what the library answers for its own id, temperature and
// concentration, failures included.
TEST(OutsideLibProperties, KeptCoolantAnswersAreTheLibrarysOwn)
{
    struct Ask {
        int id;
        double T, x;
    };
    // Repeats, the same temperature for other coolants and concentrations,
    // and a refused state between.
    const Ask asks[] = {{1, 50.0, 0.0}, {3, 50.0, 0.3}, {3, 50.0, 0.2}, {1, 50.0, 0.0},  {2, -40.0, 0.3},
                        {2, 50.0, 0.3}, {3, 50.0, 0.3}, {1, 120.0, 0.0}, {2, -40.0, 0.3}, {1, 50.0, 0.0}};
    for (int round = 0; round < 2; ++round) {
        for (const Ask& a : asks) {
            int id = a.id;
            float t = static_cast<float>(a.T), x = static_cast<float>(a.x * 100.0);
            float mu = 0, k = 0, cp = 0, rho = 0, tf = 0;
            int error = 0;
            GLYWPROPDLL(&id, &t, &x, &mu, &k, &cp, &rho, &tf, &error);
            const double got = CoolantProperty(a.T, a.x, 14.6, a.id, 2);
            if (error != 0) {
                EXPECT_EQ(got, kOutsideLibFailed) << a.id << " at " << a.T;
                continue;
            }
            EXPECT_EQ(got, static_cast<double>(cp)) << a.id << " at " << a.T << " F, " << a.x;
            EXPECT_EQ(CoolantProperty(a.T, a.x, 14.6, a.id, 4), static_cast<double>(mu));
        }
    }
}

TEST(OutsideLibProperties, FluidFunctionsOfCoolants)
{
    EXPECT_NEAR(FluidRH(50.0, 0.3, 14.7, 2, 1), 30.0, 1e-9);
    EXPECT_EQ(FluidHumidityRatio(50.0, 0.3, 14.7, 2, 1), 0.3);
    EXPECT_EQ(FluidEnthalpy(50.0, 0.3, 14.7, 2, 1), CoolantProperty(50.0, 0.3, 14.6, 2, 3));
    EXPECT_EQ(FluidCp(50.0, 0.3, 14.7, 2, 1), CoolantProperty(50.0, 0.3, 14.6, 2, 2));
    EXPECT_EQ(FluidSpecVolume(50.0, 0.3, 14.7, 2, 1), CoolantProperty(50.0, 0.3, 14.6, 2, 1));
    EXPECT_GT(FluidViscosity(50.0, 0.3, 14.7, 2, 1), 0.0);
    EXPECT_GT(FluidConductivity(50.0, 0.3, 14.7, 2, 1), 0.0);
    // A coolant the library refuses has no volume and no cp: the air
    // answers of moist air are not the coolant's.
    EXPECT_EQ(FluidSpecVolume(-100.0, 0.3, 14.7, 2, 1), kOutsideLibFailed);
    EXPECT_EQ(FluidCp(-100.0, 0.3, 14.7, 2, 1), kOutsideLibFailed);
    EXPECT_EQ(FluidCp(std::nan(""), 0.3, 14.7, 2, 1), kOutsideLibFailed);
}

TEST(OutsideLibProperties, EquationAnswersWhenTheLibraryRefusesAir)
{
    // 400 F lies beyond the library's range (392 F): the volume comes from
    // the straight-line fit of the 100 and 110 kPa bands at 14.7 psia
    // (101.3565 kPa, a tenth of the way 0.13565).
    const double t = (400.0 - 32.0) / 1.8;
    const double band10 = 0.0029 * t + 0.784;
    const double band11 = 0.0026 * t + 0.7127;
    EXPECT_NEAR(FluidSpecVolume(400.0, 0.5, 14.7, 0, 1), (band10 + (band11 - band10) * 0.13565) * 16.02, 1e-9);
    // The fit against the ideal-gas volume of dry air at 70 F, 14.7 psia.
    EXPECT_NEAR(AirSpecVolumeFit(70.0, 14.7), 287.055 * 294.261 / 101353.0 * kKgM3PerLbmFt3, 0.05);
    // cp of moist air, 1.006 + 1.86 W kJ/kg K, in Btu/lbm F.
    EXPECT_NEAR(AirCpEnglish(70.0, 0.01, 14.7), (1.006 + 1.86 * 0.01) / kKJPerKgKPerBtuLbmF, 5e-4);
    EXPECT_NEAR(AirCpEnglish(70.0, 0.5, 14.7), AirCpEnglish(70.0, MoistAirProperty(70.0, 0.5, 14.7, 7, 1), 14.7),
                1e-4);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // 300 F has no saturated air at 14.7 psia: the equations report it.
    EXPECT_EQ(AirCpEnglish(300.0, 0.01, 14.7), kOutsideLibFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.ClearError("test", "");
    // Below the library's range and below that of the equations.
    EXPECT_EQ(FluidCp(-150.0, 0.5, 14.7, 0, 1), kOutsideLibFailed);
    EXPECT_EQ(AirSpecVolumeFit(std::nan(""), 14.7), kOutsideLibFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(OutsideLibProperties, HumidityOfAnyKindToHumidityRatio)
{
    const double T = 80.0;
    const double P = 14.696;
    EXPECT_EQ(HumidityToW(P, T, 0.049), 0.049);
    EXPECT_EQ(HumidityToW(P, T, 0.05), MoistAirProperty(T, 0.05, P, 7, 1));
    EXPECT_EQ(HumidityToW(P, T, 1.0), MoistAirProperty(T, 1.0, P, 7, 1));
    EXPECT_EQ(HumidityToW(P, T, 55.0), MoistAirProperty(T, 55.0, P, 7, 3));
    EXPECT_LT(HumidityToW(P, T, 55.0), HumidityToW(P, T, 65.0));
    EXPECT_EQ(HumidityToW(P, T, 0.0), MoistAirProperty(T, 0.0, P, 7, 3));
}

TEST(OutsideLibProperties, PropertyAtTheStateOfAnEnthalpy)
{
    const double P = 14.7;
    // Mode 0: RH at T.
    const double h = MoistAirProperty(75.0, 0.5, P, 3, 1);
    EXPECT_NEAR(MoistAirPropByH(75.0, 0.0, P, h, 8, 0), 0.5, 1e-3);
    EXPECT_NEAR(MoistAirPropByH(75.0, 0.0, P, h, 7, 0), MoistAirProperty(75.0, 0.5, P, 7, 1), 3e-5);
    // Beyond the humidity range the limiting state answers with the
    // property asked for.
    const double hhi = MoistAirProperty(75.0, 0.99, P, 3, 1);
    EXPECT_NEAR(MoistAirPropByH(75.0, 0.0, P, hhi + 5.0, 8, 0), 0.99, 1e-6);
    EXPECT_EQ(MoistAirPropByH(75.0, 0.0, P, hhi + 5.0, 3, 0), hhi);
    EXPECT_NEAR(MoistAirPropByH(75.0, 0.0, P, 0.0, 8, 0), 0.05, 1e-6);
    // Mode 1: T at W; mode 2: T at RH.
    const double W = 0.01;
    const double hW = MoistAirProperty(80.0, W, P, 3, 2);
    EXPECT_NEAR(MoistAirPropByH(0.0, W, P, hW, 8, 1), MoistAirProperty(80.0, W, P, 8, 2), 1e-3);
    const double hRH = MoistAirProperty(80.0, 0.4, P, 3, 1);
    EXPECT_NEAR(MoistAirPropByH(0.0, 0.4, P, hRH, 9, 2), MoistAirProperty(80.0, 0.4, P, 9, 1), 0.01);
    EXPECT_EQ(MoistAirPropByH(0.0, W, P, 1e4, 8, 1), kOutsideLibFailed);
    EXPECT_EQ(MoistAirPropByH(75.0, 0.5, P, h, 8, 3), kOutsideLibFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(OutsideLibProperties, RangeOfTheHumidityRatio)
{
    double RH = 0.0;
    EXPECT_FALSE(MoistAirWRange(14.7, 70.0, 0.0, RH));
    EXPECT_EQ(RH, 0.01);
    EXPECT_FALSE(MoistAirWRange(14.7, 70.0, 0.05, RH));
    EXPECT_EQ(RH, 0.999);
    RH = 0.0;
    EXPECT_TRUE(MoistAirWRange(14.7, 70.0, 0.008, RH));
    EXPECT_EQ(RH, 0.999);
    double T = 0.0;
    double P = 0.0;
    EXPECT_EQ(ClampEnglishState(0, 500.0, 20.0, T, P), 0);
    EXPECT_EQ(T, 400.0);
    EXPECT_EQ(P, 16.0);
    ClampEnglishState(1, -300.0, 20.0, T, P);
    EXPECT_EQ(T, -200.0);
    EXPECT_EQ(P, 20.0);
}

}  // namespace
