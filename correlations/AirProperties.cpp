#include "correlations/AirProperties.h"

#include <algorithm>

#include "base/ErrLog.h"
#include "numerics/RootFinders.h"
#include "properties/aircoolant/WairPropertyDefinition.h"

namespace {
// Enthalpy column of the dry-air table.
constexpr int kDryAirEnthalpy = 4;
// A fixed scale for the residual: the table's enthalpy crosses 0 at its
// reference temperature, so dividing by h would blow up there.
constexpr double kEnthalpyScale = 1000.0;
}  // namespace

double AirViscosityLinear(double T)
{
    return 4.7e-8 * T + 1.7241e-5;
}

double AirConductivityLinear(double T)
{
    return 7.4391e-5 * T + 0.023603;
}

double AirSpecVolumeBand(double T, int b)
{
    switch (b) {
    case 5: return 0.0057 * T + 1.568;
    case 6: return 0.0048 * T + 1.3067;
    case 7: return 0.0041 * T + 1.12;
    case 8: return 0.0036 * T + 0.98;
    case 9: return 0.0032 * T + 0.8711;
    case 10: return 0.0029 * T + 0.784;
    case 11: return 0.0026 * T + 0.7127;
    default: return 0.0024 * T + 0.6533;
    }
}

double AirSpecVolumeAtPatm(double T)
{
    const double P = std::clamp(WairDefinition.GetPatm(), 50.0, 120.0);
    const double a = P / 10.0;
    const int b = static_cast<int>(a);
    const double lower = AirSpecVolumeBand(T, b);
    return lower + (AirSpecVolumeBand(T, b + 1) - lower) * (a - b);
}

double HatoTaResidual(double T, void* context)
{
    const double h = *static_cast<const double*>(context);
    return (h - WairDefinition.DryAir().Value(kDryAirEnthalpy, T)) / kEnthalpyScale;
}

double HatoTa(double h)
{
    const double h80 = WairDefinition.DryAir().Value(kDryAirEnthalpy, 80.0);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("HatoTa", "");
        return 0.0;
    }
    // Compared directly: a relative test would also refuse every negative
    // enthalpy, i.e. all air below the table's reference temperature.
    if (h > h80) return 1e20;
    double target = h;
    const double T = Zbrent(-20.0, 80.0, HatoTaResidual, 1e-8, &target);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("HatoTa", "");
        return 0.0;
    }
    return T;
}
