#pragma once
// Unit descriptors of the values that components expose.
//
// A quantity carries two of them: the unit the component computes in and the
// unit the files use. A descriptor is {flag, category, code}: flag 2 for a
// physical unit (0 for counts, switches and pure numbers), one of the 22
// categories below, and a unit code. The codes of category c lie in
// 30(c-1)+1 .. 30c. Values convert between two codes of one category through
// the category's base unit (kPa for pressure, K for temperature, the SI unit
// otherwise).
//
//   1 pressure        2 temperature      3 density          4 specific volume
//   5 enthalpy        6 specific heat    7 viscosity        8 conductivity
//   9 length         10 area            11 volume           12 mass
//  13 force          14 energy          15 power            16 surface tension
//  17 mass flow      18 volume flow     19 humidity ratio   20 rotational speed
//  21 velocity       22 time

struct UnitType {
    int Flag = 0;
    int Category = 0;
    int Code = -1;

    // Value x given in this unit, expressed in `target`. The same code
    // returns x untouched; different categories are never converted.
    double Convert(const UnitType& target, double x) const;
};

// The descriptor of a quantity without a unit.
inline constexpr UnitType kNoUnit{0, 0, -1};

// Category converters: pass 1 brings x from the source code to the base unit,
// pass 2 from the base unit to the target code. A code without a factor in
// the category (its base, a foreign code, an unknown code) acts as the base.
double ConvertPressure(const UnitType& from, const UnitType& to, double x);
double ConvertTemperature(const UnitType& from, const UnitType& to, double x);
double ConvertDensity(const UnitType& from, const UnitType& to, double x);
double ConvertSpecificVolume(const UnitType& from, const UnitType& to, double x);
double ConvertEnthalpy(const UnitType& from, const UnitType& to, double x);
double ConvertSpecificHeat(const UnitType& from, const UnitType& to, double x);
double ConvertViscosity(const UnitType& from, const UnitType& to, double x);
double ConvertConductivity(const UnitType& from, const UnitType& to, double x);
double ConvertLength(const UnitType& from, const UnitType& to, double x);
double ConvertArea(const UnitType& from, const UnitType& to, double x);
double ConvertVolume(const UnitType& from, const UnitType& to, double x);
double ConvertMass(const UnitType& from, const UnitType& to, double x);
double ConvertForce(const UnitType& from, const UnitType& to, double x);
double ConvertEnergy(const UnitType& from, const UnitType& to, double x);
double ConvertPower(const UnitType& from, const UnitType& to, double x);
double ConvertSurfaceTension(const UnitType& from, const UnitType& to, double x);
double ConvertMassFlow(const UnitType& from, const UnitType& to, double x);
double ConvertVolumeFlow(const UnitType& from, const UnitType& to, double x);
double ConvertRotationSpeed(const UnitType& from, const UnitType& to, double x);
double ConvertVelocity(const UnitType& from, const UnitType& to, double x);
double ConvertTime(const UnitType& from, const UnitType& to, double x);

// The category whose code range holds `code` (30(c-1)+1 .. 30c); 0 for a
// code below 1. Says nothing about whether the code has a name.
int CategoryOfCode(int code);

// Name of the unit's code as output tables print it; "-" for a code without
// a name (including -1, 0 and the base of velocity). Only the code is read.
// The text is static and never freed.
const char* UnitName(const UnitType& unit);

// Moist-air enthalpy [Btu/lb dry air] at dry-bulb T [F] and humidity ratio W
// [lb water / lb dry air]. The pressure [psia] is not used.
double TWtoHa(double T, double W, double P);
