// Saturation pressure of water vapour over ice and over liquid water
// (Hyland and Wexler), and its inverse, the dew or frost point.

#include "platform/velk/VelkCore.h"

#include <cmath>

namespace velk {

double SaturationPressureIce(double tK)
{
    const double t = tK;
    const double lnp = -5.6745359e3 / t + 6.3925247 - 9.6778430e-3 * t + 6.2215701e-7 * t * t +
                       2.0747825e-9 * t * t * t - 9.4840240e-13 * t * t * t * t +
                       4.1635019 * std::log(t);
    return std::exp(lnp);
}

double SaturationPressureWater(double tK)
{
    const double t = tK;
    const double lnp = -5.8002206e3 / t + 1.3914993 - 4.8640239e-2 * t + 4.1764768e-5 * t * t -
                       1.4452093e-8 * t * t * t + 6.5459673 * std::log(t);
    return std::exp(lnp);
}

double SaturationPressure(double tK)
{
    return tK <= kIcePointK ? SaturationPressureIce(tK) : SaturationPressureWater(tK);
}

namespace {

// d(ln p)/dT of the two equations, for the Newton steps of the inverse.
double DLnIce(double t)
{
    return 5.6745359e3 / (t * t) - 9.6778430e-3 + 2.0 * 6.2215701e-7 * t +
           3.0 * 2.0747825e-9 * t * t - 4.0 * 9.4840240e-13 * t * t * t + 4.1635019 / t;
}

double DLnWater(double t)
{
    return 5.8002206e3 / (t * t) - 4.8640239e-2 + 2.0 * 4.1764768e-5 * t -
           3.0 * 1.4452093e-8 * t * t + 6.5459673 / t;
}

}  // namespace

double SaturationTemperature(double pwsPa)
{
    const double target = std::log(pwsPa);
    const bool ice = pwsPa <= SaturationPressureIce(kIcePointK);
    // Between the ice value and the liquid value at the ice point (60 mPa
    // apart) neither branch reaches pws: the dew point is the ice point.
    if (!ice && pwsPa <= SaturationPressureWater(kIcePointK)) return kIcePointK;
    // ln p is smooth and close to linear in 1/T, so Newton from the ice point
    // converges in a handful of steps over the whole range.
    double t = kIcePointK;
    for (int iter = 0; iter < 50; ++iter) {
        const double f = std::log(ice ? SaturationPressureIce(t) : SaturationPressureWater(t)) - target;
        const double step = f / (ice ? DLnIce(t) : DLnWater(t));
        t -= step;
        if (std::fabs(step) < 1e-10) break;
    }
    return t;
}

}  // namespace velk
