#pragma once
// Equation-based moist-air properties that need no table.
//
// Units: T in K, P in kPa, h in kJ/kg dry air, cp in kJ/kg K, W in kg water
// per kg dry air, RH as a fraction 0..1, viscosity in Pa s, conductivity in
// kW/m K.
//
// Saturation pressure pws(T) is the Hyland-Wexler formulation over ice
// below 273.15 K and over liquid water at and above it. The enhancement
// factor 1.0039 (the effect of the air on the saturated vapour) is applied
// exactly once, where the saturation humidity ratio is formed:
//     fs = 1.0039 pws,  Ws = 0.62198 fs / (P - fs),
// which reproduces the real-gas saturation humidity ratios of the
// psychrometric handbook tables. The enthalpy is
//     h = 1.006 t + W (2501 + 1.805 t),  t = T - 273.15.
//
// Inputs that have no moist-air state (a total pressure at or below the
// saturation pressure, T at or below 0 K, non-finite inputs) raise an error
// on HXErrLog and return the sentinel -1.0.

// Saturation pressure of water vapour [Pa] (over ice below 273.15 K), without
// the enhancement factor.
double SatPressure_Fundamental(double T);

double WairH_Fundamental(double T, double RH, double P, double& W);
double WairH_Fundamental(double T, double RH, double P);
double WairHumidityRatio_Fundamental(double T, double RH, double P);
double CPwair_Fundamental(double T, double RH, double P, double& W);
double CPwair_Fundamental(double T, double RH, double P);
double TWtoRH_Fundamental(double T, double W, double P);
double LatentHeatWater(double T);
double AirViscosity_Fundamental(double T);
double AirConductivity_Fundamental(double T);
double AirPrandtl_Fundamental(double T, double RH, double P);
double HRHtoT_Fundamental(double h, double RH, double P);
double HWtoT_Fundamental(double h, double W, double P, double& RH);
double HWtoT_Fundamental(double h, double W, double P);
double THtoRH_Fundamental(double T, double h, double P);
double SatDHDT_Fundamental(double T, double P);
