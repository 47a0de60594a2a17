#pragma once
// Moist-air and coolant properties in English units from the outside library
// (platform/velk: MOISTAIRDLL for moist air at a given pressure, GLYWPROPDLL
// for water and six water solutions).
//
// Units: T in degF, P in psia, h in Btu/lbm dry air, cp in Btu/lbm F, W in
// lbm water per lbm dry air, RH as a fraction, specific volume in ft3/lbm,
// density in lbm/ft3, coolant viscosity in lbm/ft h, conductivity in
// Btu/h ft F, concentration as a mass fraction (the library takes percent).
//
// The wrappers limit their inputs to what the library accepts, call it in
// single precision, retry a failed moist-air call at a given humidity ratio
// at the humidity limits of that temperature, and return one property. Range
// limits are silent; a failed call returns kOutsideLibFailed and an unknown
// selector kUnknownSelector. Only MoistAirPropByH writes log rows (clearing
// rows of its searches); every caller must test the returned value.
//
// Moist-air selectors (MoistAirProperty, MoistAirPropByH): 1 specific volume,
// 2 cp, 3 h, 4 viscosity, 5 conductivity, 6 -459.67 (absolute zero, the
// "freezing point" of air), 7 W, 8 RH, 9 wet bulb [degF], 10 dew point [degF].
// Moist-air input kinds: 1 RH given, 2 W given, 3 wet bulb [degF] given.
//
// Coolant selectors (CoolantProperty): 1 specific volume, 2 cp, 3 c * T
// (T in degF, the coolant's enthalpy; c is the mean cp from 0 degF to T, so
// that enthalpy differences are those of the coolant's cp; FluidEnthalpy of
// a coolant alike), 4 viscosity, 5 conductivity, 6
// freezing point [degF]. Coolant ids of the library: 1 water, 2 propylene
// glycol, 3 ethylene glycol, 4 sodium chloride, 5 calcium chloride, 6 methyl
// alcohol, 7 ethyl alcohol (each water solution).

constexpr double kOutsideLibFailed = -9999999.0;
constexpr double kUnknownSelector = -99999.0;

double MoistAirProperty(double T, double x, double P, int selector, int kind);
// P is not passed on (callers pass 14.6).
double CoolantProperty(double T, double concentration, double P, int id, int selector);

// Property of moist air at the state that has the enthalpy h. Mode 0: find
// RH at T; mode 1: find T at the humidity ratio x; mode 2: find T at the RH x.
double MoistAirPropByH(double T, double x, double P, double h, int selector, int mode);

// Humidity ratio from a humidity of any kind: 0 < x <= 0.049 is a humidity
// ratio, 0.049 < x <= 1 an RH, anything else a wet-bulb temperature [degF].
double HumidityToW(double P, double T, double x);

// Fluid 0 is moist air (x is RH for kind 1, else W); fluid 1 to 7 a coolant
// of the library's ids (x is the concentration, a fraction).
double FluidConductivity(double T, double x, double P, int fluid, int kind);
double FluidSpecVolume(double T, double x, double P, int fluid, int kind);
double FluidCp(double T, double x, double P, int fluid, int kind);
double FluidEnthalpy(double T, double x, double P, int fluid, int kind);
double FluidRH(double T, double x, double P, int fluid, int kind);
double FluidHumidityRatio(double T, double x, double P, int fluid, int kind);
double FluidViscosity(double T, double x, double P, int fluid, int kind);

// Wet-bulb temperature [degF] of moist air.
double AirWetBulb(double T, double x, double P, int kind);

// Equation-based moist-air cp [Btu/lbm F]; an x below 0.1 is taken as a
// humidity ratio, otherwise as RH.
double AirCpEnglish(double T, double x, double P);
// Specific volume [ft3/lbm] of air from straight lines in T per 10 kPa band.
double AirSpecVolumeFit(double T, double P);
// One line of that fit: t in degC, n the band (P / 10 kPa), result m3/kg.
double AirSpecVolumeLine(double t, int n);

// Whether W lies between the humidity ratios of RH 0.01 and 0.999 at (P, T):
// false with RHout = 0.01 when drier, false with RHout = 0.999 when wetter,
// otherwise true (RHout = 0.999).
bool MoistAirWRange(double P, double T, double W, double& RHout);

// Limits T to -200 .. 400 degF and, for moist air (fluidFlag 0), P to
// 6 .. 16 psia. Returns 0.
int ClampEnglishState(int fluidFlag, double T, double P, double& Tout, double& Pout);

// The library's English outputs in the SI units of the property layer.
namespace OutsideLibUnits {
constexpr double CpToSI(double cp) { return cp * 1055.05585262 / 0.5555555555555556 / 0.45359237; }  // J/kg K
constexpr double HToSI(double h) { return h * 1055.05585262 / 0.45359237; }                          // J/kg
constexpr double ViscosityToSI(double mu) { return mu * 0.45359237 / 0.3048 / 3600.0; }              // Pa s
constexpr double ConductivityToSI(double k)                                                          // W/m K
{
    return k * 1055.05585262 / 3600.0 / 0.5555555555555556 / 0.3048;
}
constexpr double DensityFromVolumeToSI(double v) { return 1.0 / (v * 0.028316846592 / 0.45359237); }  // kg/m3
constexpr double DensityToSI(double rho) { return rho * 0.45359237 / 0.028316846592; }                // kg/m3
constexpr double TemperatureToSI(double t) { return (t - 32.0) / 1.8; }                              // degC
}  // namespace OutsideLibUnits
