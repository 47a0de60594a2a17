#pragma once
// The analytic fluid of the test property library: an ideal-gas vapour over
// a slightly compressible liquid, with a saturation curve
// ln(P / Pc) = A (1 - Tc / T). Library units: T [K], P [kPa], D [mol/L],
// h and e [J/mol], s and heat capacities [J/mol K].
//
// Tests include it to know the exact answers the library gives.

#include <cmath>

namespace mockfluid {

constexpr double R = 8.314;
constexpr double Tc = 370.0;
constexpr double Pc = 4000.0;
constexpr double Dc = 5.0;
constexpr double A = 7.0;
constexpr double T0 = 273.15;
constexpr double Kb = 1.0e6;       // liquid bulk modulus [kPa]
constexpr double CpVapour = 80.0;
constexpr double CpLiquid = 120.0;
constexpr double DefaultMolarMass = 100.0;

inline double Psat(double T) { return Pc * std::exp(A * (1.0 - Tc / T)); }
inline double Tsat(double P) { return Tc / (1.0 - std::log(P / Pc) / A); }
inline double DlSat(double T) { return 12.0 - 0.01 * (T - 200.0); }
inline double Dl(double T, double P) { return DlSat(T) * (1.0 + (P - Psat(T)) / Kb); }
inline double Dv(double T, double P) { return P / (R * T); }
inline double Hl(double T) { return 20000.0 + CpLiquid * (T - T0); }
inline double Hv(double T) { return 40000.0 + CpVapour * (T - T0); }
inline double Sl(double T) { return 100.0 + CpLiquid * std::log(T / T0); }
inline double Sv(double T, double P)
{
    const double Ts = Tsat(P);
    return Sl(Ts) + (Hv(Ts) - Hl(Ts)) / Ts + CpVapour * std::log(T / Ts);
}
// Which branch a density at T lies on.
inline bool IsLiquid(double T, double D) { return D > 0.5 * DlSat(T); }
inline double ViscosityLiquid(double T) { return 300.0 * std::exp(-0.01 * (T - T0)); }
inline double ViscosityVapour(double T, double D) { return 10.0 + 0.04 * (T - T0) + 0.2 * D; }
inline double ConductivityLiquid(double T) { return 0.1 - 0.0003 * (T - T0); }
inline double ConductivityVapour(double T, double D) { return 0.01 + 0.00008 * (T - T0) + 0.001 * D; }
inline double Tension(double T) { return T < Tc ? 0.05 * std::pow(1.0 - T / Tc, 1.26) : 0.0; }

}  // namespace mockfluid
