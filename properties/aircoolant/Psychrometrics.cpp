/*
 * Computes moist-air properties from equations, with saturation pressure as the root of them all.
 * The forward functions limit T, form the humidity ratio W in HumidityRatio and derive enthalpy or
 * cp from it. The inverse functions repeat the forward ones inside a bisection until the midpoint
 * settles, except TWtoRH_Fundamental, which inverts the W relation directly. Nothing is kept
 * between calls; errors go to HXErrLog.
 */
#include "properties/aircoolant/Psychrometrics.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "properties/tables/Spline1d.h"

namespace {

constexpr double kEnhancement = 1.0039;
constexpr double kMolarRatio = 0.62198;
// -60 to 70 degC. std::clamp passes a NaN through unchanged, so HumidityRatio still has to test
// for one after the limiting.
constexpr double kTmin = 213.15;
constexpr double kTmax = 343.15;
// Bisections halve their interval; far more steps than this cannot be needed.
constexpr int kMaxBisections = 200;

double MoistEnthalpy(double t, double W) { return 1.006 * t + W * (2501.0 + 1.805 * t); }

// Humidity ratio at (T, RH, P) with T already limited; false (and an error
// row) when the total pressure does not exceed the saturation pressure.
bool HumidityRatio(const char* where, double T, double RH, double P, double& W)
{
    if (!std::isfinite(T) || !std::isfinite(RH) || !std::isfinite(P)) {
        HXErrLog.RaiseError(where, TableFile::Format("non-finite input (T=%lf RH=%lf P=%lf)", T, RH, P));
        W = -1.0;
        return false;
    }
    // SatPressure_Fundamental gives Pa while P is in kPa, hence the factors of 1000. Ws divides by
    // P - fs, so a P at or below fs would make it infinite or negative.
    const double fs = kEnhancement * SatPressure_Fundamental(T);
    if (!(1000.0 * P > fs)) {
        HXErrLog.RaiseError(where, TableFile::Format("P=%lf kPa not above saturation pressure %lf kPa at T=%lf K",
                                                     P, fs / 1000.0, T));
        W = -1.0;
        return false;
    }
    const double Ws = kMolarRatio * fs / (1000.0 * P - fs);
    // The relation takes RH as a fraction: limit it to 0..1.
    const double rh = std::clamp(RH, 0.0, 1.0);
    // Equals 0.62198 RH fs / (P - RH fs), written with Ws. At 298.15 K and 101.325 kPa, fs is
    // about 3182 Pa and Ws 0.02016; RH 0.5 then gives W = 0.00992, a little less than half of Ws.
    W = Ws * rh / (1.0 + (1.0 - rh) * Ws / kMolarRatio);
    return true;
}

// Temperature brackets of the inverse searches, from an enthalpy [kJ/kg].
double SaturatedEnd(double h)
{
    // Cold end of the bracket, deliberately wide: h = 50 gives about 274.0 K.
    return 259.496 + 0.3062 * h - 3.1245e-4 * h * h + 1.1899e-7 * h * h * h - 1.4797e-11 * h * h * h * h;
}
double DryEnd(double h)
{
    // Warm end, close to dry air with h = 1.006 t: h = 50 gives about 322.8 K.
    return 273.1499 + 0.9942 * h - 7.2107e-6 * h * h - 1.2588e-7 * h * h * h - 3.1907e-11 * h * h * h * h;
}

}  // namespace

// Fits the logarithm of the pressure. T must be above 0 for 1/T and log(T), and nothing here tests
// it: callers limit T or refuse it first.
double SatPressure_Fundamental(double T)
{
    if (T < 273.15) {
        // over ice, 173.15 .. 273.15 K
        constexpr double c1 = -5.6745359e3, c2 = 6.3925247, c3 = -9.6778430e-3, c4 = 6.2215701e-7,
                         c5 = 2.0747825e-9, c6 = -9.4840240e-13, c7 = 4.1635019;
        return std::exp(c1 / T + c2 + c3 * T + c4 * T * T + c5 * T * T * T + c6 * T * T * T * T + c7 * std::log(T));
    }
    // over liquid water, 273.15 .. 473.15 K
    constexpr double c8 = -5.8002206e3, c9 = 1.3914993, c10 = -4.8640239e-2, c11 = 4.1764768e-5,
                     c12 = -1.4452093e-8, c13 = 6.5459673;
    return std::exp(c8 / T + c9 + c10 * T + c11 * T * T + c12 * T * T * T + c13 * std::log(T));
}

// A failure sets W to -1 as well as the result. Dry air near -1 degC also has an enthalpy close to
// -1, so W is the clearer sign.
double WairH_Fundamental(double T, double RH, double P, double& W)
{
    const double Tl = std::clamp(T, kTmin, kTmax);
    if (!HumidityRatio("WairH_Fundamental", Tl, RH, P, W)) return -1.0;
    return MoistEnthalpy(Tl - 273.15, W);
}

double WairH_Fundamental(double T, double RH, double P)
{
    double W = 0.0;
    return WairH_Fundamental(T, RH, P, W);
}

double WairHumidityRatio_Fundamental(double T, double RH, double P)
{
    double W = 0.0;
    HumidityRatio("WairHumidityRatio_Fundamental", std::clamp(T, kTmin, kTmax), RH, P, W);
    return W;
}

double CPwair_Fundamental(double T, double RH, double P, double& W)
{
    if (!HumidityRatio("CPwair_Fundamental", std::clamp(T, kTmin, kTmax), RH, P, W)) return -1.0;
    // d/dT of the enthalpy at fixed W, which is linear in T.
    return 1.006 + 1.805 * W;
}

double CPwair_Fundamental(double T, double RH, double P)
{
    double W = 0.0;
    return CPwair_Fundamental(T, RH, P, W);
}

// Unlike the forward functions this does not limit T, so it has its own test for T at or below 0
// K.
double TWtoRH_Fundamental(double T, double W, double P)
{
    static const char* const kWhere = "TWtoRH_Fundamental";
    if (!std::isfinite(T) || !std::isfinite(W) || !std::isfinite(P)) {
        HXErrLog.RaiseError(kWhere, TableFile::Format("non-finite input (T=%lf W=%lf P=%lf)", T, W, P));
        return -1.0;
    }
    if (T <= 0.0) {
        HXErrLog.RaiseError(kWhere, TableFile::Format("no saturation pressure at T=%lf K", T));
        return -1.0;
    }
    const double fs = kEnhancement * SatPressure_Fundamental(T);
    if (!(1000.0 * P > fs)) {
        HXErrLog.RaiseError(kWhere, TableFile::Format("P=%lf kPa not above saturation pressure %lf kPa at T=%lf K",
                                                      P, fs / 1000.0, T));
        return -1.0;
    }
    // mu is W / Ws, the degree of saturation, and the next line solves the relation of
    // HumidityRatio for RH. W = 0.00992 at 298.15 K and 101.325 kPa gives mu = 0.492 and RH =
    // 0.50. A W above saturation is reported as RH 1.
    const double mu = W / (kMolarRatio * fs / (1000.0 * P - fs));
    const double RH = mu / (1.0 - (fs / (1000.0 * P)) * (1.0 - mu));
    return RH > 1.0 ? 1.0 : RH;
}

// Linear in degC, in kJ/kg: 2507.5 at 273.15 K and 2443.7 at 298.15 K.
double LatentHeatWater(double T) { return 2507.5489 - 2.553829 * (T - 273.15); }

double AirViscosity_Fundamental(double T)
{
    return 4.49060743178e-14 * T * T * T - 7.7417957043e-11 * T * T + 8.131519014305697e-8 * T -
           2.09590681770009e-7;
}

double AirConductivity_Fundamental(double T)
{
    return 0.001 *
           (1.348896201837e-10 * T * T * T - 1.5925643107e-7 * T * T + 0.00012892406415 * T - 0.001843581337921997);
}

// The kilo in cp (kJ) and in conductivity (kW) cancels, so the ratio has no unit: about 0.71 for
// dry air at 300 K.
double AirPrandtl_Fundamental(double T, double RH, double P)
{
    const double cp = CPwair_Fundamental(T, RH, P);
    return AirViscosity_Fundamental(T) * cp / AirConductivity_Fundamental(T);
}

namespace {
// Bisection of T between the saturated and dry ends of h, on the enthalpy
// h(T) that `enthalpyAt` gives; stops when the midpoint moves 0.1 K or less.
template <class F>
double BisectTemperature(const char* where, double h, F enthalpyAt)
{
    if (!std::isfinite(h)) {
        HXErrLog.RaiseError(where, TableFile::Format("non-finite enthalpy h=%lf", h));
        return -1.0;
    }
    double lower = SaturatedEnd(h);
    double upper = DryEnd(h);
    double previous = 0.0;
    double mid = 0.0;
    for (int i = 0; i < kMaxBisections; ++i) {
        mid = 0.5 * (lower + upper);
        if (h - enthalpyAt(mid) < 0.0)
            upper = mid;
        else
            lower = mid;
        // Each move is half the one before. For h = 50 the bracket is 48.8 K wide, and the ninth
        // midpoint moves 48.8 / 512 = 0.095 K and is returned. Starting previous at 0 keeps the
        // first midpoint from passing this test.
        if (std::fabs(mid - previous) <= 0.1) return mid;
        previous = mid;
    }
    HXErrLog.RaiseError(where, TableFile::Format("no convergence at h=%lf", h));
    return mid;
}
}  // namespace

double HRHtoT_Fundamental(double h, double RH, double P)
{
    return BisectTemperature("HRHtoT_Fundamental", h, [&](double T) { return WairH_Fundamental(T, RH, P); });
}

double HWtoT_Fundamental(double h, double W, double P, double& RH)
{
    // WairH_Fundamental takes RH, so W is converted anew at each trial temperature. Below the dew
    // point RH stays at 1 and the search follows the saturation curve.
    const double T = BisectTemperature("HWtoT_Fundamental", h, [&](double Tm) {
        return WairH_Fundamental(Tm, TWtoRH_Fundamental(Tm, W, P), P);
    });
    RH = TWtoRH_Fundamental(T, W, P);
    return T;
}

double HWtoT_Fundamental(double h, double W, double P)
{
    double RH = 0.0;
    return HWtoT_Fundamental(h, W, P, RH);
}

double THtoRH_Fundamental(double T, double h, double P)
{
    const double Tl = std::clamp(T, kTmin, kTmax);
    double lower = 0.0;
    double upper = 1.0;
    double previous = 0.0;
    double mid = 0.0;
    for (int i = 0; i < kMaxBisections; ++i) {
        mid = 0.5 * (lower + upper);
        double W = 0.0;
        if (!HumidityRatio("THtoRH_Fundamental", Tl, mid, P, W)) return -1.0;
        if (h - MoistEnthalpy(Tl - 273.15, W) < 0.0)
            upper = mid;
        else
            lower = mid;
        // The seventh midpoint moves 1/128 and ends the search. An h at or above saturation
        // therefore gives 0.992, not 1, and one at or below dry air gives 0.008.
        if (std::fabs(mid - previous) <= 0.01) break;
        previous = mid;
    }
    return mid;
}

double SatDHDT_Fundamental(double T, double P)
{
    // Central difference over 0.2 K along saturation. WairH_Fundamental limits T, so 0.1 K or more
    // beyond the range both terms are equal and the slope is 0.
    return (WairH_Fundamental(T + 0.1, 1.0, P) - WairH_Fundamental(T - 0.1, 1.0, P)) / 0.2;
}
