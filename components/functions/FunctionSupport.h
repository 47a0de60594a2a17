#pragma once
// Units and small helpers shared by the function components (resistances,
// the thermoelectric element, curve fits and property probes).

#include <string>

#include "base/Component001.h"
#include "components/refrigerant/RefrigerantUnits.h"

namespace functions {

using refrigerant::Known;
using refrigerant::Unit;

inline constexpr UnitType kPsia = refrigerant::kPsia;
inline constexpr UnitType kFahrenheit = refrigerant::kFahrenheit;
inline constexpr UnitType kRankine = refrigerant::kRankine;
inline constexpr UnitType kBtuPerLb = refrigerant::kBtuPerLb;
inline constexpr UnitType kBtuPerHour = refrigerant::kBtuPerHour;
inline constexpr UnitType kWatt = refrigerant::kWatt;
inline constexpr UnitType kKelvin = Unit(31);
inline constexpr UnitType kMetre = Unit(241);
inline constexpr UnitType kSquareMetre = Unit(271);
inline constexpr UnitType kSquareFoot = Unit(276);

// Variable i of a component's record array.
template <class Array>
SolvVariable& At(Array& vars, int i)
{
    return vars[static_cast<std::size_t>(i)];
}

// A variable the component computed itself: its value, fixed, so that the
// solver and the output file take it as known.
inline void StoreOutput(SolvVariable& v, double x)
{
    v.Value = x;
    v.SetFixed(true);
}

// How a failure row names a component: its index and the name of its C row.
inline std::string ComponentLabel(const Component001& c)
{
    // Built by appending: GCC 12's -Wrestrict misreads "text" + string.
    std::string label = "component ";
    label += std::to_string(c.GetComponentIndex());
    label += " (" + c.GetName() + ")";
    return label;
}

}  // namespace functions
