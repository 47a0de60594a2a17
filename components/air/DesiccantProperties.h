#pragma once
// Properties of the aqueous salt solutions of the liquid-desiccant
// components, from published correlations: type 2 is calcium chloride, any
// other type lithium chloride. T in F, concentrations as salt mass fractions
// (clamped to 0 .. 1), enthalpies Btu/lbm, cp Btu/(lbm F), pressures psia.

// Saturation pressure of water (the Wagner-Pruss vapour-pressure form).
double Psat_Water(double T);
// Humidity ratio of air in equilibrium with the solution, at 101.3 kPa;
// kOutsideLibFailed once the vapour pressure reaches that pressure.
double EquilW_LD(int type, double T, double x);
double Enthalpy_LD(int type, double T, double x);
double Cp_LD(int type, double T, double x);
// Crystallisation (solubility-boundary) temperature.
double CrystalT_LD(int type, double x);
// Moist air at T with the equilibrium humidity ratio, by the moist-air
// functions at P.
double EquilAirEnthalpy_LD(int type, double T, double x, double P);

// The desiccant models' own moist-air relations (vapour cp 1.84 kJ/(kg K)):
// h(T, W) [Btu/lbm dry air] and T(h, W) [F].
double AirEnthalpy_LD(double T, double w);
double AirTemperature_LD(double h, double w);
