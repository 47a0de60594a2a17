/*
 * Derives state conversions and ideal-gas quantities from the property look-ups that the concrete
 * fluid objects answer. The two state conversions first compare pressure with the stored critical
 * pressure, then choose liquid, vapour or two-phase look-ups. Sound speed, heat capacity ratio and
 * isochoric heat capacity all start from one shared check that yields a molar heat capacity above
 * the gas constant, and return kFailed when it fails. Unit 1 is taken as SI and any other unit as
 * English.
 */
#include "base/UnitConstants.h"
#include "properties/fluids/RefrPropBase001.h"

#include <cmath>

#include "base/ErrLog.h"

namespace {
// Holds kPa per psi, so dividing a kPa value by it gives psi.
constexpr double kPsiPerKPa = units::rounded::kKPaPerPsi;
constexpr double kRankine = units::exact::kKPerR;  // K per R
// English specific heat [Btu/lbm R] to SI [J/kg K].
constexpr double kBtuPerLbR = units::exact::kJPerBtu / units::exact::kKPerR / units::exact::kKgPerLbm;
constexpr double kFailedBelow = -1000.0;  // results below this are failed calls
}  // namespace

// Sorts the enthalpy against the saturation limits at this pressure, with a tolerance of 0.001 so
// that a point on a limit counts as single phase.
TXP RefrPropBase001::HPtoTXP(HP state, const std::string& name, int unit, double concentration)
{
    TXP out{0.0, 0.0, state.P};
    const double h = state.H;
    const double P = state.P;
    double pc = CriticalPressure;
    if (pc >= 0.0 && unit != 1) pc /= kPsiPerKPa;

    double hl = 0.0;
    double hv = 0.0;
    if (P >= pc) {
        // Above the dome only the vapour branch applies.
        hv = h - 100.0;
        // Both limits are set below h, so the vapour test that follows holds and no saturation
        // look-up is made.
        hl = h - 200.0;
    } else {
        hl = PXtoH(name, P, 0.0, unit, concentration, 0);
        hv = PXtoH(name, P, 1.0, unit, concentration, 0);
    }

    if (h >= hv - 0.001) {
        out.X = 1.0;
        out.T = PHtoT(name, P, h, unit, concentration, 0);
    } else if (h <= hl + 0.001) {
        out.X = 0.0;
        out.T = PHtoTliq(name, P, h, unit, concentration, 0);
    } else {
        double x = PHtoX(name, P, h, unit, concentration, 0);
        // Lever rule when the quality look-up fails: with hl 200, hv 400 and h 250, x is 0.25.
        if (x < kFailedBelow) x = (h - hl) / (hv - hl);
        out.X = x;
        double T = PXtoT(name, P, x, unit, concentration, 0);
        if (T < kFailedBelow) {
            // Interpolates between bubble and dew temperature, which differ for a mixture with
            // glide: 10 and 14 at x 0.25 give 11.
            const double Tl = PXtoT(name, P, 0.0, unit, concentration, 0);
            const double Tv = PXtoT(name, P, 1.0, unit, concentration, 0);
            T = Tl + (Tv - Tl) * x;
        }
        out.T = T;
    }
    return out;
}

HP RefrPropBase001::TXPtoHP(TXP state, const std::string& name, int unit)
{
    HP out{0.0, state.P};
    const double P = state.P;
    double pc = CriticalPressure;
    if (pc >= 0.0 && unit != 1) pc /= kPsiPerKPa;
    // At or above the critical pressure the given quality is ignored and the vapour branch is
    // used.
    const double x = P >= pc ? 1.0 : state.X;

    if (x <= 0.0) {
        out.H = PTtoHliq(name, P, state.T, unit, -1.0, 0);
    } else if (x >= 1.0) {
        // The volume must come first, as it is the starting guess for the vapour enthalpy.
        const double v = PTtoV(name, P, state.T, unit, -1.0, 0);
        out.H = PTtoHvap(name, P, state.T, v, unit, -1.0, 0);
    } else {
        out.H = PXtoH(name, P, x, unit, -1.0, 0);
    }
    return out;
}

int RefrPropBase001::GetCritical(const std::string&, double& pc, double& tc, int unit) const
{
    if (unit == 1 || CriticalPressure < 0.0) {
        pc = CriticalPressure;
        tc = CriticalTemperature;
    } else {
        pc = CriticalPressure / kPsiPerKPa;
        tc = CriticalTemperature / kRankine;
    }
    return 0;
}

// The outputs are meant for use only after a true return, since the last check fails with both
// already written.
bool RefrPropBase001::IdealGasHeat(const char* location, const std::string& name, const TXP& state,
                                   int unit, double concentration, double& cpMolar, double& molarMass)
{
    const double cp = PropTXPtr(2, state, name, unit, false, concentration, 0);
    molarMass = MolarMass();
    if (!std::isfinite(cp) || cp <= kFailedBelow) {
        HXErrLog.RaiseError(location, "no specific heat");
        return false;
    }
    if (!std::isfinite(molarMass) || molarMass <= 0.0) {
        HXErrLog.RaiseError(location, "no molar mass");
        return false;
    }
    const double cpSI = unit == 1 ? cp : cp * kBtuPerLbR;
    // Molar mass is in g/mol, hence the 1000: 1000 J/kg K at 100 g/mol gives 100 J/mol K.
    cpMolar = cpSI * molarMass / 1000.0;
    // cp_m at or below R has no ideal-gas meaning (gamma would be negative or
    // infinite and the speed of sound the root of a negative number).
    if (!(cpMolar > kGasConstant)) {
        HXErrLog.RaiseError(location, "molar heat capacity not above the gas constant");
        return false;
    }
    return true;
}

double RefrPropBase001::SoundSpeed(const std::string& name, TXP state, int unit, double concentration, int)
{
    const char* where = "RefrPropBase001::SoundSpeed";
    double cpMolar = 0.0;
    double M = 0.0;
    if (!IdealGasHeat(where, name, state, unit, concentration, cpMolar, M)) return kFailed;
    const double gamma = cpMolar / (cpMolar - kGasConstant);
    const double TK = unit == 1 ? state.T : (state.T - 32.0) / 1.8 + 273.15;
    // The negated comparison rejects NaN as well.
    if (!(TK > 0.0)) {
        HXErrLog.RaiseError(where, "temperature not above 0 K");
        return kFailed;
    }
    // The factor 0.001 turns g/mol into kg/mol, so the result is in m/s for either unit system.
    return std::sqrt(gamma * kGasConstant * TK / (M * 0.001));
}

double RefrPropBase001::HeatCapacityRatio(const std::string& name, TXP state, int unit, double concentration,
                                          int)
{
    double cpMolar = 0.0;
    double M = 0.0;
    if (!IdealGasHeat("RefrPropBase001::HeatCapacityRatio", name, state, unit, concentration, cpMolar, M))
        return kFailed;
    return cpMolar / (cpMolar - kGasConstant);
}

double RefrPropBase001::IsochoricHeatCapacity(const std::string& name, TXP state, int unit,
                                              double concentration, int)
{
    double cpMolar = 0.0;
    double M = 0.0;
    if (!IdealGasHeat("RefrPropBase001::IsochoricHeatCapacity", name, state, unit, concentration, cpMolar, M))
        return kFailed;
    const double cv = (cpMolar - kGasConstant) / (M * 0.001);
    return unit == 1 ? cv : cv / 4186.799999999999;
}
