// Moist air behind MOISTAIRDLL: the ideal-gas psychrometric relations of the
// ASHRAE method on the Hyland-Wexler saturation pressure, with the
// thermodynamic wet-bulb equations over water and over ice, and mixture
// transport properties from the dry-air and water-vapour values.

#include "platform/velk/VelkCore.h"
#include "platform/velk/VelkLib.h"

#include <cmath>
#include <limits>

namespace velk {

namespace {

constexpr double kMolarMassRatio = 0.621945;  // water / dry air
constexpr double kMolarMassAir = 28.966;      // g/mol
constexpr double kMolarMassWater = 18.015268; // g/mol
constexpr double kRAir = 0.287042;            // kJ/(kg K)
constexpr double kSaturatedRH = 1.00001;      // float rounding of RH = 1

struct AirState {
    double t = 0.0;   // dry bulb [C]
    double p = 0.0;   // total pressure [kPa]
    double rh = 0.0;  // fraction
    double w = 0.0;   // kg/kg dry air
    double wb = 0.0;  // wet bulb [C]
    double dew = 0.0; // dew point [C]
};

double Pws(double tC)
{
    return SaturationPressure(tC + kIcePointK) / 1000.0;  // kPa
}

double HumidityRatio(double pw, double p)
{
    return kMolarMassRatio * pw / (p - pw);
}

double VapourPressure(double w, double p)
{
    return p * w / (kMolarMassRatio + w);
}

// Humidity ratio of air at dry bulb t whose thermodynamic wet bulb is ts:
// the adiabatic-saturation balance over liquid water, or over ice. Infinite
// when the saturation pressure at ts reaches P (no air can saturate there).
double WetBulbHumidity(double t, double ts, double p, bool overIce)
{
    const double pws = (overIce ? SaturationPressureIce(ts + kIcePointK) : SaturationPressureWater(ts + kIcePointK)) / 1000.0;
    if (pws >= p) return std::numeric_limits<double>::infinity();
    const double wss = HumidityRatio(pws, p);
    if (overIce) return ((2830.0 - 0.24 * ts) * wss - 1.006 * (t - ts)) / (2830.0 + 1.86 * t - 2.1 * ts);
    return ((2501.0 - 2.326 * ts) * wss - 1.006 * (t - ts)) / (2501.0 + 1.86 * t - 4.186 * ts);
}

// The balance over ice holds at and below freezing, the one over water above.
double WetBulbHumidity(double t, double ts, double p)
{
    return WetBulbHumidity(t, ts, p, ts <= 0.0);
}

// Root of W(ts) = w on [lo, hi] on one branch; W rises with ts.
double SolveWetBulb(double t, double w, double p, bool overIce, double lo, double hi)
{
    for (int iter = 0; iter < 200 && hi - lo > 1e-9; ++iter) {
        const double mid = 0.5 * (lo + hi);
        if (WetBulbHumidity(t, mid, p, overIce) < w) lo = mid;
        else hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Wet bulb of (t, W). The two branches do not meet at freezing, so above
// freezing a wet bulb over water is taken whenever one exists; otherwise the
// one over ice. On a branch the humidity of the balance rises with the wet
// bulb from below W at the dew point to the saturation humidity at t, so the
// bracket always holds a root; a W in the gap between the branches' values
// at freezing has its wet bulb at freezing.
double WetBulb(double t, double w, double p, double dew)
{
    if (t > 0.0 && WetBulbHumidity(t, 0.0, p, false) <= w)
        return SolveWetBulb(t, w, p, false, std::fmax(dew, 0.0), t);
    const double hi = std::fmin(t, 0.0);
    if (WetBulbHumidity(t, hi, p, true) <= w) return hi;
    return SolveWetBulb(t, w, p, true, std::fmin(dew, hi), hi);
}

int Complete(AirState& s, int kind)
{
    constexpr double tLo = kSaturationTMin - kIcePointK;
    constexpr double tHi = kSaturationTMax - kIcePointK;
    const double pws = Pws(s.t);
    double pw = 0.0;
    switch (kind) {
    case VELK_AIR_KIND_RH:
        if (!std::isfinite(s.rh) || s.rh < 0.0 || s.rh > kSaturatedRH) return VELK_AIR_BAD_HUMIDITY;
        s.rh = std::fmin(s.rh, 1.0);
        pw = s.rh * pws;
        if (pw >= s.p) return VELK_AIR_IMPOSSIBLE;
        s.w = HumidityRatio(pw, s.p);
        break;
    case VELK_AIR_KIND_W:
        if (!std::isfinite(s.w) || s.w < 0.0) return VELK_AIR_BAD_HUMIDITY;
        pw = VapourPressure(s.w, s.p);
        s.rh = pw / pws;
        if (s.rh > kSaturatedRH) return VELK_AIR_IMPOSSIBLE;
        if (s.rh > 1.0) {
            s.rh = 1.0;
            pw = pws;
            s.w = HumidityRatio(pw, s.p);
        }
        break;
    case VELK_AIR_KIND_WETBULB: {
        if (!std::isfinite(s.wb)) return VELK_AIR_BAD_TEMPERATURE;
        if (s.wb < tLo || s.wb > tHi) return VELK_AIR_BAD_TEMPERATURE;
        // A wet bulb above the dry bulb is impossible; within float rounding
        // of it the air is saturated.
        if (s.wb > s.t + 1e-4) return VELK_AIR_IMPOSSIBLE;
        if (s.wb > s.t) s.wb = s.t;
        s.w = WetBulbHumidity(s.t, s.wb, s.p);
        if (!std::isfinite(s.w) || s.w < 0.0) return VELK_AIR_IMPOSSIBLE;
        pw = VapourPressure(s.w, s.p);
        s.rh = std::fmin(pw / pws, 1.0);
        break;
    }
    default:
        return VELK_AIR_BAD_KIND;
    }
    if (pw < SaturationPressure(kSaturationTMin) / 1000.0 || pw > SaturationPressure(kSaturationTMax) / 1000.0)
        return VELK_AIR_DEWPOINT_RANGE;
    s.dew = std::fmin(SaturationTemperature(pw * 1000.0) - kIcePointK, s.t);
    if (kind != VELK_AIR_KIND_WETBULB) s.wb = WetBulb(s.t, s.w, s.p, s.dew);
    return VELK_AIR_OK;
}

// Dry air: Sutherland's law and the customary conductivity formula that goes
// with it.
double DryAirViscosity(double tK)
{
    return 1.458e-6 * (tK * std::sqrt(tK)) / (tK + 110.4);
}

double DryAirConductivity(double tK)
{
    return 2.64638e-3 * (tK * std::sqrt(tK)) / (tK + 245.4 * std::pow(10.0, -12.0 / tK));
}

// Mixture rule of Wilke (viscosity) and Wassiljewa with the Mason-Saxena
// interaction factor (conductivity), which share the same factors.
void MixtureTransport(double tK, double xv, double& viscosity, double& conductivity)
{
    const double xa = 1.0 - xv;
    const double muA = DryAirViscosity(tK);
    const double muV = WaterVapourViscosity(tK);
    const double kA = DryAirConductivity(tK);
    const double kV = WaterVapourConductivity(tK);
    static const double massRatioRoot = std::pow(kMolarMassWater / kMolarMassAir, 0.25);
    static const double denominator = std::sqrt(8.0 * (1.0 + kMolarMassAir / kMolarMassWater));
    const double root = 1.0 + std::sqrt(muA / muV) * massRatioRoot;
    const double phiAV = root * root / denominator;
    const double phiVA = phiAV * (muV / muA) * (kMolarMassAir / kMolarMassWater);
    viscosity = xa * muA / (xa + xv * phiAV) + xv * muV / (xv + xa * phiVA);
    conductivity = xa * kA / (xa + xv * phiAV) + xv * kV / (xv + xa * phiVA);
}

}  // namespace

}  // namespace velk

extern "C" void MOISTAIRDLL(float* P, float* T, int* kind, float* RH, float* W, float* WB, float* h,
                            float* dewPoint, float* viscosity, float* conductivity, float* cp,
                            float* density, int* flag)
{
    using namespace velk;
    AirState s;
    s.t = FahrenheitToCelsius(*T);
    s.p = *P * kKPaPerPsia;
    s.rh = *RH;
    s.w = *W;
    s.wb = FahrenheitToCelsius(*WB);
    int rc = VELK_AIR_OK;
    if (!std::isfinite(s.t) || s.t < kSaturationTMin - kIcePointK || s.t > kSaturationTMax - kIcePointK)
        rc = VELK_AIR_BAD_TEMPERATURE;
    else if (!std::isfinite(s.p) || s.p <= 0.0)
        rc = VELK_AIR_BAD_PRESSURE;
    else
        rc = Complete(s, *kind);
    *flag = rc;

    float* const outputs[] = {h, dewPoint, viscosity, conductivity, cp, density};
    if (rc != VELK_AIR_OK) {
        for (float* out : outputs) *out = VELK_FAILED;
        if (rc == VELK_AIR_BAD_KIND) return;  // no argument was an input
        if (*kind != VELK_AIR_KIND_RH) *RH = VELK_FAILED;
        if (*kind != VELK_AIR_KIND_W) *W = VELK_FAILED;
        if (*kind != VELK_AIR_KIND_WETBULB) *WB = VELK_FAILED;
        return;
    }

    const double tK = s.t + kIcePointK;
    const double enthalpy = 1.006 * s.t + s.w * (2501.0 + 1.86 * s.t);          // kJ/kg dry air
    const double heatCapacity = 1.006 + 1.86 * s.w;                              // kJ/(kg K)
    const double volume = kRAir * tK * (1.0 + 1.607858 * s.w) / s.p;             // m3/kg dry air
    double mu = 0.0;
    double k = 0.0;
    MixtureTransport(tK, s.w / (kMolarMassRatio + s.w), mu, k);

    if (*kind != VELK_AIR_KIND_RH) *RH = static_cast<float>(s.rh);
    if (*kind != VELK_AIR_KIND_W) *W = static_cast<float>(s.w);
    if (*kind != VELK_AIR_KIND_WETBULB) *WB = static_cast<float>(CelsiusToFahrenheit(s.wb));
    *h = static_cast<float>(enthalpy / kKJPerKgPerBtuPerLbm);
    *dewPoint = static_cast<float>(CelsiusToFahrenheit(s.dew));
    *viscosity = static_cast<float>(mu / kPaSPerLbmPerFtH);
    *conductivity = static_cast<float>(k / kWPerMKPerBtuPerHFtF);
    *cp = static_cast<float>(heatCapacity * 1000.0 / kJPerKgKPerBtuPerLbmF);
    *density = static_cast<float>(1.0 / (volume * kKgPerM3PerLbmPerFt3));
}
