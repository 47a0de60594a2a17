/*
 * Turns temperature into the enthalpy of a melting material and back. The forward curve stretches
 * a fixed reference curve over the given melting range, and the inverse searches that forward
 * curve for a root, so both directions share one definition.
 */
#include "components/storage/PCMMaterial.h"

#include <cmath>

#include "base/ErrLog.h"
#include "numerics/RootFinders.h"

namespace {

constexpr double kRefSolidus = 34.17;
constexpr double kRefLiquidus = 37.276;

double Gauss(double x, double centre, double width)
{
    const double z = (x - centre) / width;
    return std::exp(-z * z);
}

}  // namespace

double EnthalpyRef_PCM(double x)
{
    return 209400.0 * Gauss(x, 47.52, 4.734) + 123500.0 * Gauss(x, 42.38, 2.739) +
           52110.0 * Gauss(x, 39.95, 1.45);
}

double Enthalpy_PCM(double T, double liquidus, double solidus, double scale)
{
    const double e = EnthalpyRef_PCM(kRefSolidus);
    const double f = EnthalpyRef_PCM(kRefLiquidus);
    // Above the melting range the reference curve is only shifted: at the liquidus this gives (f -
    // e) * scale + e, the value the melting piece ends with.
    if (T > liquidus) return EnthalpyRef_PCM(T - liquidus + kRefLiquidus) - f + (f - e) * scale + e;
    if (T < solidus) return EnthalpyRef_PCM(T - solidus + kRefSolidus);
    // Maps the melting range linearly onto the reference range: for 40 to 50 C, T = 45 lies
    // halfway and gives a = 35.723.
    const double a = (T - solidus) / (liquidus - solidus) * (kRefLiquidus - kRefSolidus) + kRefSolidus;
    return (EnthalpyRef_PCM(a) - e) * scale + e;
}

double EnthalpyResidual_PCM(double T, void* context)
{
    const auto* c = static_cast<const PCMEnthalpyContext*>(context);
    return Enthalpy_PCM(T, c->liquidus, c->solidus, c->scale) - c->h;
}

double Iter_Enthalpy_PCM(double h, double liquidus, double solidus, double scale)
{
    double hi = liquidus + 10.0;
    // Enthalpies beyond either end return that end, so the root search below starts with a bracket
    // that holds the answer.
    if (h > Enthalpy_PCM(hi, liquidus, solidus, scale)) return hi;
    double lo = solidus - 10.0;
    if (h < Enthalpy_PCM(lo, liquidus, solidus, scale)) return lo;
    PCMEnthalpyContext context{h, liquidus, solidus, scale};
    const double T = Zbrent(lo, hi, &EnthalpyResidual_PCM, 1e-5, &context);
    if (HXErrLog.ErrFlag == 0) return T;
    HXErrLog.ClearError("Iter_Enthalpy_PCM", "dTpcm");
    double mid = 0.5 * (lo + hi);
    // Each pass halves the bracket, relying on enthalpy that rises with temperature.
    for (int i = 0; i < 100 && hi - lo > 1e-5; ++i) {
        mid = 0.5 * (lo + hi);
        if (h < Enthalpy_PCM(mid, liquidus, solidus, scale))
            hi = mid;
        else
            lo = mid;
    }
    return mid;
}
