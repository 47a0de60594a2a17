#pragma once
// Fixed-factor conversions between the English units in which components
// compute and the SI units of the property layer. The factors are rounded
// engineering values and are used exactly as they stand (KPAtoPSI and
// KPAtoPSI_145 therefore differ); the unit system of the framework, which
// converts by unit code, is a separate service.

constexpr double CtoF(double x) { return x * 1.8 + 32.0; }            // degC -> degF
constexpr double FtoC(double x) { return (x - 32.0) / 1.8; }          // degF -> degC
constexpr double DCtoDF(double x) { return x * 1.8; }                 // K -> R (difference)
constexpr double DFtoDC(double x) { return x / 1.8; }                 // R -> K (difference)
constexpr double PSItoKPA(double x) { return x * 6.895; }             // psi -> kPa
constexpr double KPAtoPSI(double x) { return x / 6.895; }             // kPa -> psi
constexpr double KPAtoPSI_145(double x) { return x * 0.145; }         // kPa -> psi, 0.145 psi per kPa
constexpr double KGStoLBMH(double x) { return x * 7937.0; }           // kg/s -> lbm/h
constexpr double LBMHtoKGS(double x) { return x / 7937.0; }           // lbm/h -> kg/s
constexpr double WtoBTUH(double x) { return x * 3.412; }              // W -> Btu/h
constexpr double BTUHtoW(double x) { return x / 3.412; }              // Btu/h -> W
constexpr double JKGtoBTULBM(double x) { return x * 0.0004299; }      // J/kg -> Btu/lbm
constexpr double BTULBMtoJKG(double x) { return x / 0.0004299; }      // Btu/lbm -> J/kg
constexpr double INtoM(double x) { return x * 0.0254; }               // in -> m
constexpr double MtoIN(double x) { return x / 0.0254; }               // m -> in
constexpr double BTUHFTFtoWMK(double x) { return x * 1.731; }         // Btu/h ft F -> W/m K
constexpr double FT2toM2(double x) { return x * 0.0929; }             // ft2 -> m2
constexpr double MStoFPM(double x) { return x * 196.9; }              // m/s -> ft/min
constexpr double BTUHFT2FtoWM2K(double x) { return x * 5.678; }       // Btu/h ft2 F -> W/m2 K
constexpr double CFMtoM3S(double x) { return x * 0.0004719; }         // ft3/min -> m3/s
constexpr double KGtoLBM(double x) { return x * 2.205; }              // kg -> lbm
constexpr double M3toFT3(double x) { return x * 35.31; }              // m3 -> ft3
constexpr double BTULBMFtoJKGK(double x) { return x * 4187.0; }       // Btu/lbm F -> J/kg K
// Exact: 144 in2 per ft2 over 778.169262 ft lbf per Btu.
constexpr double PSIFT3toBTU(double x) { return x * 144.0 / 778.169262; }  // psi ft3 -> Btu

// Exact factors by definition of the units, for code whose results must not
// carry the rounded factors above.
namespace exact {
inline constexpr double kKgPerLbm = 0.45359237;
inline constexpr double kMPerFt = 0.3048;
inline constexpr double kM3PerFt3 = 0.028316846592;  // 0.3048^3
inline constexpr double kJPerBtu = 1055.05585262;    // the international-table Btu
inline constexpr double kKPerR = 1.0 / 1.8;
// Btu/(lbm F) -> J/(kg K)
inline constexpr double kJPerKgKPerBtuPerLbmF = kJPerBtu / kKPerR / kKgPerLbm;
// ft3/lbm -> m3/kg
inline constexpr double kM3PerKgPerFt3PerLbm = kM3PerFt3 / kKgPerLbm;
}  // namespace exact
