#pragma once
// Building blocks shared by the moist-air and coolant routines of the library
// (and by the coefficient fitting tool). SI units throughout: K, Pa, kg/m3,
// J/(kg K), W/(m K), Pa s.

namespace velk {

// English-unit factors, exact by the definitions of the foot, the pound and the
// International Table Btu.
constexpr double kKPaPerPsia = 6.894757293168361;
constexpr double kKgPerM3PerLbmPerFt3 = 16.01846337396014;  // 1 lbm/ft3 in kg/m3
constexpr double kJPerKgKPerBtuPerLbmF = 4186.8;            // 1 Btu/(lbm F) in J/(kg K)
constexpr double kKJPerKgPerBtuPerLbm = 2.326;              // 1 Btu/lbm in kJ/kg
constexpr double kPaSPerLbmPerFtH = 4.133788732137649e-4;   // 1 lbm/(ft h) in Pa s
constexpr double kWPerMKPerBtuPerHFtF = 1.730734666371391;  // 1 Btu/(h ft F) in W/(m K)

inline double FahrenheitToCelsius(double f) { return (f - 32.0) / 1.8; }
inline double CelsiusToFahrenheit(double c) { return c * 1.8 + 32.0; }

// Range of the saturation-pressure equations [K].
constexpr double kSaturationTMin = 173.15;
constexpr double kSaturationTMax = 473.15;
constexpr double kIcePointK = 273.15;

// Hyland-Wexler saturation pressure [Pa] over ice and over liquid water.
double SaturationPressureIce(double tK);
double SaturationPressureWater(double tK);
// Over ice at and below 273.15 K, over liquid water above.
double SaturationPressure(double tK);
// Inverse of SaturationPressure [K]; pws must lie between the values at
// kSaturationTMin and kSaturationTMax.
double SaturationTemperature(double pwsPa);

struct LiquidProperties {
    double density = 0.0;       // kg/m3
    double cp = 0.0;            // J/(kg K)
    double conductivity = 0.0;  // W/(m K)
    double viscosity = 0.0;     // Pa s
};

// Liquid water at 101.325 kPa, or at its saturation pressure when that is
// higher; tK from 273.15 to 473.15 K.
LiquidProperties WaterLiquid(double tK);

// Water vapour in the dilute-gas limit.
double WaterVapourViscosity(double tK);
double WaterVapourConductivity(double tK);

}  // namespace velk
