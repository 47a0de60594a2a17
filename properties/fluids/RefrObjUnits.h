#pragma once
// What the table-backed refrigerant object (RefrObj003) and the
// library-backed one built on it (RefrObj002) share in their conversions:
// the factors of the English unit system (unit 2), the test of the failure
// sentinel, the English transport values and the look-up of an alias table.
// Internal to the two objects' sources.

#include <cstddef>
#include <string>

#include "base/UnitConstants.h"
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
