#pragma once
// What the table-backed refrigerant object (RefrObj003) and the
// library-backed one built on it (RefrObj002) share in their conversions and
// their reads of the program's tables: the factors of the English unit system
// (unit 2), the caller's pressure and temperature in kPa and K, the test of
// the failure sentinel, the English transport values, the look-up of an alias
// table, and the front end's failure as the objects answer it. Internal to the
// two objects' sources.

#include <cstddef>
#include <string>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrPropBase001.h"

namespace refrunits {

constexpr double kFailed = RefrPropBase001::kFailed;
constexpr double kPsi = units::rounded::kKPaPerPsi;   // kPa per psi
constexpr double kBtuPerLbR = units::rounded::kJPerKgKPerBtuPerLbmR;  // J/kg K per Btu/lbm R
constexpr double kLbPerFt3 = units::exact::kKgPerLbm / units::exact::kM3PerFt3AsComputed;  // kg/m3 per lbm/ft3
constexpr double kViscosity = 0.000413378873213765;    // Pa s per lbm/ft h
constexpr double kConductivity = 1.7307346663713912;   // W/m K per Btu/h ft F
constexpr double kTension = 14.59390293720637;         // N/m per lbf/ft
constexpr double kFailedBelow = -99999989.0;

inline bool English(int unit) { return unit == units::kEnglish; }

// kPa and K from the caller's unit system, and back.
inline double ToKPa(int unit, double P) { return English(unit) ? P * kPsi : P; }
inline double FromKPa(int unit, double P) { return English(unit) ? P / kPsi : P; }
inline double ToKelvin(int unit, double T) { return English(unit) ? (T - 32.0) / 1.8 + 273.15 : T; }
inline double FromKelvin(int unit, double T) { return English(unit) ? (T - 273.15) * 1.8 + 32.0 : T; }

// NaN counts as failed as well.
inline bool IsFailed(double v) { return !(v > kFailedBelow); }

// An SI transport value of the front end's code (0 conductivity, 1
// viscosity, 2 cp, 3 surface tension, 4 Prandtl number, 5 kinematic
// viscosity) in English units; kFailed for any other code.
inline double EnglishTransport(int code, double r)
{
    switch (code) {
    case 0: return r / kConductivity;
    case 1: return r / kViscosity;
    case 2: return r / kBtuPerLbR;
    case 3: return r / kTension;
    case 4: return r;
    case 5: return r / kViscosity * kLbPerFt3;
    default: return kFailed;
    }
}

// Viscosity [Pa s], conductivity [W/m K] and cp [J/kg K] in place, in
// English units.
inline void ToEnglishTransport(double& mu, double& k, double& cp)
{
    mu /= kViscosity;
    k /= kConductivity;
    cp /= kBtuPerLbR;
}

// The front end's error is the object's failure: it is cleared (a
// "Clearing!" row at "Ext Prop Call"), and the caller sees only the sentinel.
inline double Cleared()
{
    HXErrLog.ClearError("Ext Prop Call", "");
    return kFailed;
}

inline bool FrontFailed() { return HXErrLog.ErrFlag != 0; }

// Viscosity, conductivity and cp (SI) of the current fluid's tables at a
// saturated state, read in that order; the caller checks FrontFailed once
// after all its reads.
inline void TableTransport(const TXP& state, double& mu, double& k, double& cp)
{
    mu = ::PropertyTXPtr(1, state, true);
    k = ::PropertyTXPtr(0, state, true);
    cp = ::PropertyTXPtr(2, state, true);
}

// The tables' saturated-liquid viscosity, conductivity and cp at P [kPa], in
// the caller's unit system; false, the front end's error cleared and the
// outputs kFailed, when a read failed.
inline bool TableLiquidTransport(double P, int unit, double& mu, double& k, double& cp)
{
    TableTransport(TXP{0.0, 0.0, P}, mu, k, cp);
    if (FrontFailed()) {
        Cleared();
        mu = k = cp = kFailed;
        return false;
    }
    if (English(unit)) ToEnglishTransport(mu, k, cp);
    return true;
}

// The same of the saturated liquid and vapour, all six read before the
// error flag is looked at.
inline bool TableSaturatedTransport(double P, int unit, double& muLiquid, double& muVapour, double& kLiquid,
                                    double& kVapour, double& cpLiquid, double& cpVapour)
{
    TableTransport(TXP{0.0, 0.0, P}, muLiquid, kLiquid, cpLiquid);
    TableTransport(TXP{0.0, 1.0, P}, muVapour, kVapour, cpVapour);
    if (FrontFailed()) {
        Cleared();
        muLiquid = muVapour = kLiquid = kVapour = cpLiquid = cpVapour = kFailed;
        return false;
    }
    if (English(unit)) {
        ToEnglishTransport(muLiquid, kLiquid, cpLiquid);
        ToEnglishTransport(muVapour, kVapour, cpVapour);
    }
    return true;
}

// The row of an alias table (rows with `names` of four spellings, unused
// ones null) that lists `name` exactly; nullptr when none does.
template <typename Row, std::size_t N>
const Row* FindAlias(const Row (&rows)[N], const std::string& name)
{
    for (const Row& row : rows)
        for (const char* alias : row.names)
            if (alias != nullptr && name == alias) return &row;
    return nullptr;
}

}  // namespace refrunits
