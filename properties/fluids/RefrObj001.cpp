/*
 * Stands in for a refrigerant without data: the property operations answer with fixed placeholder
 * values built on kUnset, converted to the caller's units. The primitives return the placeholder
 * directly, and the composites apply the usual phase logic and formulas to what the primitives
 * give. PropTXPth chooses the phase from X and the operation from the code, while PropTXPtr
 * answers from constants. The concentration argument is ignored, and calls between the methods
 * pass -1.0 in its place.
 */
#include "base/UnitConstants.h"
#include "properties/fluids/RefrObj001.h"

#include <cmath>

#include "properties/fluids/RefrObj003.h"

namespace {

constexpr double kUnset = RefrObj001::kUnset;
constexpr double kFailed = RefrPropBase001::kFailed;
constexpr double kPsi = units::rounded::kKPaPerPsi;
constexpr double kBtuPerLb = units::exact::kJPerKgPerBtuPerLbm;  // J/kg per Btu/lbm
constexpr double kBtuPerLbR = units::rounded::kJPerKgKPerBtuPerLbmR;
constexpr double kFt3PerLb = units::exact::kM3PerFt3AsComputed / units::exact::kKgPerLbm;  // m3/kg per ft3/lbm
// The placeholder liquid: density -99999 lbm/ft3, volume its inverse.
constexpr double kLiquidVolume = -1.000010000100001e-05;  // [ft3/lbm]

// Unit 1 means SI; any other number is treated as English.
bool SI(int unit) { return unit == 1; }
double TtoF(double TK) { return (TK - 273.15) * 1.8 + 32.0; }
double FtoK(double TF) { return (TF - 32.0) / 1.8 + 273.15; }

// The unset value in the caller's units, by quantity.
double UnsetH(int unit) { return SI(unit) ? kUnset * kBtuPerLb : kUnset; }
// A temperature needs the offset as well as the factor: -99999 F becomes about -55299.63 K.
double UnsetT(int unit) { return SI(unit) ? FtoK(kUnset) : kUnset; }
double UnsetP(int unit) { return SI(unit) ? kUnset * kPsi : kUnset; }
double UnsetV(int unit) { return SI(unit) ? kUnset * kFt3PerLb : kUnset; }
double UnsetS(int unit) { return SI(unit) ? kUnset * kBtuPerLbR : kUnset; }

// The residual ignores the trial enthalpy, so the outcome depends on how close the target entropy
// is to kUnset and not on the search.
double FlatEntropyResidual(double, void* context) { return kUnset - *static_cast<const double*>(context); }

}  // namespace

RefrObj001::RefrObj001() { Kind = 0; }

// ---- Primitives ---------------------------------------------------------------

double RefrObj001::PXtoH(const std::string&, double, double, int unit, double, int) { return UnsetH(unit); }
double RefrObj001::TXtoP(const std::string&, double, double, int unit, double, int) { return UnsetP(unit); }
double RefrObj001::PXtoV(const std::string&, double, double, int unit, double, int) { return UnsetV(unit); }
double RefrObj001::PXtoT(const std::string&, double, double, int unit, double, int) { return UnsetT(unit); }
double RefrObj001::PHtoX(const std::string&, double, double, int, double, int) { return kUnset; }
double RefrObj001::PTtoHvap(const std::string&, double, double, double, int unit, double, int)
{
    return UnsetH(unit);
}
double RefrObj001::PTtoHliq(const std::string&, double, double, int unit, double, int) { return UnsetH(unit); }
double RefrObj001::PHtoTliq(const std::string&, double, double, int unit, double, int) { return UnsetT(unit); }

// ---- Composites ---------------------------------------------------------------

double RefrObj001::PTtoV(const std::string&, double, double T, int unit, double, int)
{
    const double TF = SI(unit) ? TtoF(T) : T;
    // The placeholder saturation temperature is kUnset itself, so a real temperature such as 70 F
    // counts as vapour and gets the volume kUnset.
    const double v = TF > kUnset ? kUnset : kLiquidVolume;
    return SI(unit) ? v * kFt3PerLb : v;
}

double RefrObj001::PHtoV(const std::string& name, double P, double h, int unit, double, int)
{
    const double PE = SI(unit) ? P / kPsi : P;
    const double hE = SI(unit) ? h / kBtuPerLb : h;
    const TXP state = HPtoTXP(HP{hE, PE}, name, 2, -1.0);
    const double v = PropTXPth(2, state, name, 2, false, -1.0, 0);
    // The failure value is passed on before the unit conversion, which would otherwise scale it
    // into a number callers cannot recognise.
    if (v == kFailed) return kFailed;
    return SI(unit) ? v * kFt3PerLb : v;
}

// With the primitives of this class hl and hv are both kUnset. An enthalpy at or above it takes
// the first branch and one below it the second, so the division by hv - hl is not reached, and
// both branches end in the placeholder temperature.
double RefrObj001::PHtoT(const std::string& name, double P, double h, int unit, double, int)
{
    const double PE = SI(unit) ? P / kPsi : P;
    const double hE = SI(unit) ? h / kBtuPerLb : h;
    const double hl = PXtoH(name, PE, 0.0, 2, -1.0, 0);
    const double hv = PXtoH(name, PE, 1.0, 2, -1.0, 0);
    double T = 0.0;
    if (hE >= hv)
        T = kUnset;
    else if (hE <= hl)
        T = PHtoTliq(name, PE, hE, 2, -1.0, 0);
    else
        T = PXtoT(name, PE, (hE - hl) / (hv - hl), 2, -1.0, 0);
    return SI(unit) ? FtoK(T) : T;
}

double RefrObj001::PStoH(const std::string&, double, double s, int unit, double, int)
{
    double target = SI(unit) ? s / kBtuPerLbR : s;
    double h = -100004.0;
    // The solver serves as a check of the entropy; the enthalpy it leaves in h is not used.
    if (RefrPropSecant(h, -100104.0, -99994.0, FlatEntropyResidual, 0.001, &target) != 0) return kFailed;
    return SI(unit) ? kUnset * kBtuPerLb : kUnset;
}

// Between the saturation limits the answer is minus the quality, so -0.25 means X = 0.25; outside
// them it is a temperature difference. Here PHtoX gives kUnset, which is not above 0, so the
// liquid line applies and subtracts two equal placeholders to give 0.
double RefrObj001::PHtoSupSub(const std::string& name, double P, double h, int unit, double, int)
{
    const double X = PHtoX(name, P, h, unit, -1.0, 0);
    if (X > 0.0 && X < 1.0) return -X;
    if (X <= 0.0) return PXtoT(name, P, 0.0, unit, -1.0, 0) - PHtoTliq(name, P, h, unit, -1.0, 0);
    return PHtoT(name, P, h, unit, -1.0, 0) - PXtoT(name, P, 1.0, unit, -1.0, 0);
}

double RefrObj001::PSupSubtoH(const std::string& name, double P, double supSub, int unit, double, int)
{
    // A positive argument is a superheat added to the saturated vapour temperature. The volume has
    // to be computed first, because PTtoHvap takes it as an argument.
    if (supSub > 0.0) {
        const double T = PXtoT(name, P, 1.0, unit, -1.0, 0) + supSub;
        const double v = PTtoV(name, P, T, unit, -1.0, 0);
        return PTtoHvap(name, P, T, v, unit, -1.0, 0);
    }
    // Values from -1 to 0 are read as minus the quality, as PHtoSupSub returns them: -0.25 asks
    // for X = 0.25, and 0 for saturated liquid.
    if (supSub >= -1.0) return PXtoH(name, P, -supSub, unit, -1.0, 0);
    return 0.0;
}

// Codes 0 to 6 select temperature, enthalpy, volume, entropy, internal energy, density and
// pressure; another code gives kFailed.
double RefrObj001::PropTXPth(int code, TXP state, const std::string& name, int unit, bool, double, int)
{
    double T = state.T;
    double P = state.P;
    // The input the property does not depend on is replaced.
    if (code == 6) P = 50.0;
    if (code == 0) T = 60.0;
    // The limits apply to the numbers in the caller's units. Because the unneeded input was
    // replaced above, a pressure request passes whatever P holds, while a placeholder temperature
    // of -99999 is refused for codes other than 0.
    if (std::fabs(P) > 10000.0 || std::fabs(T) > 1000.0) return kFailed;
    const double X = state.X;

    // Internal energy u = h - P v, formed in SI from the branch's enthalpy
    // operation and volume.
    const auto internalEnergy = [&](int branch, double v) {
        const double PSI = SI(unit) ? P : P * kPsi;
        const double TSI = SI(unit) ? T : FtoK(T);
        const double vSI = SI(unit) ? v : v * kFt3PerLb;
        double h = 0.0;
        if (branch > 0)
            h = PTtoHvap(name, PSI, TSI, vSI, 1, -1.0, 0);
        else if (branch < 0)
            h = PTtoHliq(name, PSI, TSI, 1, -1.0, 0);
        else
            h = PXtoH(name, PSI, X, 1, -1.0, 0);
        // P in kPa times 1000 is Pa, so P v comes out in J/kg like h.
        const double u = h - PSI * 1000.0 * vSI;
        return SI(unit) ? u : u / 2326.0;
    };

    if (X >= 1.0) {
        const double v = PTtoV(name, P, T, unit, -1.0, 0);
        switch (code) {
        case 0: return PXtoT(name, P, 1.0, unit, -1.0, 0);
        case 1: return PTtoHvap(name, P, T, v, unit, -1.0, 0);
        case 2: return v;
        case 3: return UnsetS(unit);
        case 4: return internalEnergy(1, v);
        case 5: return 1.0 / v;
        case 6: return TXtoP(name, T, 1.0, unit, -1.0, 0);
        default: return kFailed;
        }
    }
    if (X <= 0.0) {
        // The constant is used instead of PTtoV, which would give the vapour placeholder at an
        // ordinary temperature.
        const double v = SI(unit) ? kLiquidVolume * kFt3PerLb : kLiquidVolume;
        switch (code) {
        case 0: return PXtoT(name, P, 0.0, unit, -1.0, 0);
        case 1: return PTtoHliq(name, P, T, unit, -1.0, 0);
        case 2: return v;
        case 3: return UnsetS(unit);
        case 4: return internalEnergy(-1, v);
        // This is the inverse of the liquid volume: -99999 lbm/ft3. The vapour branch is the other
        // way round, with volume -99999 and density about -1.00001e-05.
        case 5: return SI(unit) ? kUnset / kFt3PerLb : kUnset;
        case 6: return TXtoP(name, T, 0.0, unit, -1.0, 0);
        default: return kFailed;
        }
    }
    const double v = PXtoV(name, P, X, unit, -1.0, 0);
    switch (code) {
    case 0: return PXtoT(name, P, X, unit, -1.0, 0);
    case 1: return PXtoH(name, P, X, unit, -1.0, 0);
    case 2: return v;
    case 3: return UnsetS(unit);
    case 4: return internalEnergy(0, v);
    case 5: return 1.0 / v;
    case 6: return TXtoP(name, T, X, unit, -1.0, 0);
    default: return kFailed;
    }
}

// Neither input is replaced here, so both T and P must lie within the limits whatever the code.
double RefrObj001::PropTXPtr(int code, TXP state, const std::string&, int unit, bool, double, int)
{
    if (std::fabs(state.P) > 10000.0 || std::fabs(state.T) > 1000.0) return kFailed;
    // There is no two-phase answer: a quality of exactly 0.5 still counts as liquid.
    const bool vapour = state.X > 0.5;
    const bool si = SI(unit);
    switch (code) {
    case 0: return si ? -173071.73590247275 : kUnset;
    case 1: return si ? -41.33747394250329 : kUnset;
    case 2:
        if (!vapour) return 0.0;
        return si ? -418675813.1999999 : kUnset;
    case 5:
        // The vapour figure 9999800001 is 99999 squared, and the SI figures are the English ones
        // times 2.58064e-05, so the two unit systems have to be changed together.
        if (vapour) return si ? 258058.83874580634 : 9999800001.0;
        return si ? 2.5806399999999994e-05 : 1.0;
    default: return kFailed;
    }
}
