#pragma once
// Air properties of the air-side correlations: linear fits of viscosity and
// conductivity, the specific volume by 10 kPa pressure bands, and the air
// temperature that belongs to a dry-air enthalpy. T in C throughout.

// 4.7e-8 T + 1.7241e-5 [Pa s].
double AirViscosityLinear(double T);
// 7.4391e-5 T + 0.023603 [W/(m K)].
double AirConductivityLinear(double T);
// Specific volume [m3/kg] of the band b = P/10 kPa (5 .. 12; any other b
// takes the 120 kPa line).
double AirSpecVolumeBand(double T, int b);
// Specific volume [m3/kg] at the moist-air tables' atmospheric pressure,
// held to 50 .. 120 kPa, linear between the bands.
double AirSpecVolumeAtPatm(double T);

// Air temperature [C] of the dry-air enthalpy h [J/kg], by a root search on
// -20 .. 80 C in the dry-air table. 1e20 above the enthalpy at 80 C; 0 with
// an error row (flag set) when the table or the search fails.
double HatoTa(double h);
// The search's residual: (h - h_table(T)) / 1000 J/kg, the enthalpy h
// passed through `context` as a double.
double HatoTaResidual(double T, void* context);
