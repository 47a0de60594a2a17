/*
 * Answers thermodynamic and transport queries for coolants and moist air through refrigerant-style
 * calls, in English or SI units. For coolants, Initialize picks the fluid, and forward queries at
 * known T and P go through one English and one SI helper. The reverse query, temperature from
 * enthalpy, borrows the shared RefrDefinition, so it must put the caller's selection back before
 * returning. The air object instead converts to K, kPa and kJ/kg and calls the psychrometric
 * functions directly. Failures travel as sentinel numbers or through the shared flag on HXErrLog,
 * which makes the order of calls matter.
 */
#include "base/UnitConstants.h"
#include "properties/fluids/AirCoolObjects.h"

#include "base/ErrLog.h"
#include "properties/exports/FluidPropertyExports.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/aircoolant/Psychrometrics.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

constexpr double kFailed = RefrPropBase001::kFailed;
constexpr double kPsi = units::rounded::kKPaPerPsi;
constexpr double kBtuPerLb = units::exact::kJPerKgPerBtuPerLbm;
// psia ft3/lbm to Btu/lbm: 144 in2 per ft2 over 778.169 ft lbf per Btu.
constexpr double kPsiFt3PerBtu = 144.0 / units::exact::kFtLbfPerBtu;

bool English(int unit) { return unit == units::kEnglish; }

// Failures of FluidProperty and of the wrappers are passed on as they are;
// arithmetic on them would hide them.
bool IsFailedValue(double v) { return !(v > kOutsideLibFailed + 0.5); }

}  // namespace

// ---------------------------------------------------------------------------
// CoolObj001

CoolObj001::CoolObj001() { Kind = 0; }

// An id outside 0 to 7 raises an error and leaves the earlier CoolantId in force.
int CoolObj001::Initialize(const std::string&, int index)
{
    if (index < 0 || index > 7) {
        HXErrLog.RaiseError("CoolObj001::Initialize", "no coolant of id " + std::to_string(index));
        return -1;
    }
    CoolantId = index;
    return 0;
}

// A negative argument means "not given" and falls back to DefaultConcentration; zero counts as
// given. With a default of 0.3, -1 yields 0.3 but 0 stays 0. If both are negative, the argument
// passes through unchanged.
double CoolObj001::Concentration(double argument) const
{
    if (argument >= 0.0) return argument;
    if (DefaultConcentration >= 0.0) return DefaultConcentration;
    return argument;
}

double CoolObj001::EnglishProperty(double T, double c, double P, int selector) const
{
    if (CoolantId == 0) return MoistAirProperty(T, c, P, selector, 2);
    return CoolantProperty(T, c, P, CoolantId, selector);
}

// P arrives in kPa and FluidProperty takes Pa, hence the factor 1000; T is already in K.
double CoolObj001::SIProperty(double T, double c, double P, int property) const
{
    return FluidProperty(CoolantId, property, T, c, P * 1000.0, 0, 0);
}

double CoolObj001::PropTXPth(int code, TXP state, const std::string&, int unit, bool saturatedOnly,
                             double concentration, int)
{
    // The saturation limits are set out of reach: real temperatures lie below 999999 and real
    // pressures above -999999, so comparing a state with them finds it liquid.
    if (code == 0) return 999999.0;
    if (code == 6) return -999999.0;
    if (saturatedOnly && code == 1) return 1e10;
    const double c = Concentration(concentration);
    const bool e = English(unit);
    // The selectors are FluidProperty's numbering, not the codes of this method: code 1 (enthalpy)
    // asks for selector 3, code 2 (specific volume) for selector 1.
    const auto value = [&](int selector) {
        return e ? EnglishProperty(state.T, c, state.P, selector) : SIProperty(state.T, c, state.P, selector);
    };
    switch (code) {
    case 1: return value(3);
    case 2: return value(1);
    case 4: {
        const double h = value(3);
        const double v = value(1);
        if (IsFailedValue(h)) return h;
        if (IsFailedValue(v)) return v;
        // Internal energy as h - Pv. In SI, 100 kPa and 0.001 m3/kg take off 100 J/kg; in English
        // units, 14.7 psia and 0.016 ft3/lbm take off about 0.044 Btu/lbm.
        return e ? h - state.P * v * kPsiFt3PerBtu : h - state.P * 1000.0 * v;
    }
    case 5: {
        const double v = value(1);
        // Density. Inverting a failure value would give a tiny negative number that no longer
        // reads as a failure.
        return IsFailedValue(v) ? v : 1.0 / v;
    }
    default: return kNoCodeAnswer;
    }
}

double CoolObj001::PropTXPtr(int code, TXP state, const std::string&, int unit, bool, double concentration, int)
{
    const double c = Concentration(concentration);
    const bool e = English(unit);
    const auto value = [&](int selector) {
        return e ? EnglishProperty(state.T, c, state.P, selector) : SIProperty(state.T, c, state.P, selector);
    };
    switch (code) {
    case 0: return value(5);
    case 1: return value(4);
    case 2: return value(2);
    case 4: {
        const double mu = value(4);
        const double cp = value(2);
        const double k = value(5);
        if (IsFailedValue(mu)) return mu;
        if (IsFailedValue(cp)) return cp;
        if (IsFailedValue(k)) return k;
        // Prandtl number; in SI, 0.001 Pa s, 4180 J/kg K and 0.6 W/m K give about 7.
        return mu * cp / k;
    }
    case 5: {
        const double mu = value(4);
        const double v = value(1);
        if (IsFailedValue(mu)) return mu;
        if (IsFailedValue(v)) return v;
        // Kinematic viscosity, dynamic viscosity times specific volume.
        return mu * v;
    }
    default: return kNoCodeAnswer;
    }
}

double CoolObj001::PTtoV(const std::string&, double P, double T, int unit, double concentration, int)
{
    const double c = Concentration(concentration);
    return English(unit) ? EnglishProperty(T, c, P, 1) : SIProperty(T, c, P, 1);
}

// Solves for the temperature first, then takes the volume there. The concentration is handed on as
// received because both steps resolve the default themselves.
double CoolObj001::PHtoV(const std::string& name, double P, double h, int unit, double concentration, int flag)
{
    const double T = PHtoT(name, P, h, unit, concentration, flag);
    if (T == kFailed) return kFailed;
    return PTtoV(name, P, T, unit, concentration, flag);
}

double CoolObj001::PTtoHvap(const std::string&, double P, double T, double, int unit, double concentration, int)
{
    const double c = Concentration(concentration);
    return English(unit) ? EnglishProperty(T, c, P, 3) : SIProperty(T, c, P, 3);
}

// Liquid and vapour enthalpy are the same single-phase value here; the 0.0 fills an argument that
// PTtoHvap ignores.
double CoolObj001::PTtoHliq(const std::string& name, double P, double T, int unit, double concentration, int flag)
{
    return PTtoHvap(name, P, T, 0.0, unit, concentration, flag);
}

double CoolObj001::PHtoTliq(const std::string& name, double P, double h, int unit, double concentration, int flag)
{
    return PHtoT(name, P, h, unit, concentration, flag);
}

double CoolObj001::PHtoSupSub(const std::string& name, double P, double h, int unit, double concentration,
                              int flag)
{
    return PHtoT(name, P, h, unit, concentration, flag);
}

double CoolObj001::PHtoT(const std::string&, double P, double h, int unit, double concentration, int)
{
    const double c = Concentration(concentration);
    // The search runs on the front end's coolant functions, which serve the
    // fluid current in the definition: the selection that was current is
    // put back afterwards, so that the refrigerant sides keep theirs.
    const bool hadSelection = RefrDefinition.IsLoaded();
    const int previousCode = RefrDefinition.GetRefType();
    const int previousMode = RefrDefinition.GetMode();
    const std::string previousFolder = RefrDefinition.GetFolder();
    const double previousConcentration = RefrDefinition.Concentration;

    RefrDefinition.LetRefrigerant(CoolantId, Folder);
    RefrDefinition.Concentration = c;
    const HP hp{English(unit) ? h * kBtuPerLb : h, English(unit) ? P * kPsi : P};
    const TXP state = ::HPtoTXP(hp);
    // The search answers in C: 25 becomes 77 F or 298.15 K.
    double T = English(unit) ? state.T * 1.8 + 32.0 : state.T + 273.15;
    if (HXErrLog.ErrFlag) {
        // The error is cleared here, so the caller learns of the failure only from kFailed.
        HXErrLog.ClearError("Ext Prop Call", "");
        T = kFailed;
    }

    if (hadSelection && previousCode != CoolantId) {
        RefrDefinition.LetRefrigerant(previousCode, previousFolder);
        // The coil model's fluid-object mode survives a selection only when
        // it was in force; a coolant selection in between ended it.
        if (previousMode == -1) RefrDefinition.SetMode(-1);
    }
    // Written after any reselection, so the caller's concentration stands whatever the selection
    // did to it.
    RefrDefinition.Concentration = previousConcentration;
    return T;
}

// ---------------------------------------------------------------------------
// AirObj001

AirObj001::AirObj001() { Kind = 0; }

// The humidity ratio W takes the concentration's place. Only an error raised during this call
// yields kFailed; with the flag already up, the computed value is returned. The flag is left as it
// is, unlike in the coolant search.
double AirObj001::PHtoT(const std::string&, double P, double h, int unit, double W, int)
{
    const int before = HXErrLog.ErrFlag;
    double T = 0.0;
    if (English(unit)) {
        // Btu/lbm goes to J/kg and then kJ/kg: 20 Btu/lbm becomes 46.52.
        const double TK = HWtoT_Fundamental(h * kBtuPerLb / 1000.0, W, P * kPsi);
        T = (TK - 273.15) * 1.8 + 32.0;
    } else {
        T = HWtoT_Fundamental(h / 1000.0, W, P);
    }
    return before == 0 && HXErrLog.ErrFlag != 0 ? kFailed : T;
}

double AirObj001::PTtoHliq(const std::string&, double P, double T, int unit, double W, int)
{
    const int before = HXErrLog.ErrFlag;
    const double TK = English(unit) ? (T - 32.0) / 1.8 + 273.15 : T;
    const double Pk = English(unit) ? P * kPsi : P;
    // The enthalpy function takes relative humidity, so W is first converted at the same T and P;
    // the factor 1000 turns kJ/kg into J/kg.
    const double h = WairH_Fundamental(TK, TWtoRH_Fundamental(TK, W, Pk), Pk) * 1000.0;
    if (before == 0 && HXErrLog.ErrFlag != 0) return kFailed;
    return English(unit) ? h / kBtuPerLb : h;
}
