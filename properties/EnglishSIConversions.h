#pragma once
// Fixed-factor conversions between the English units in which components
// compute and the SI units of the property layer. The factors are the
// rounded engineering values of units::rounded and are used exactly as they
// stand (KPAtoPSI and KPAtoPSI_145 therefore differ); the unit system of the
// framework, which converts by unit code, is a separate service.

#include "base/UnitConstants.h"

constexpr double CtoF(double x) { return x * 1.8 + 32.0; }            // degC -> degF
constexpr double FtoC(double x) { return (x - 32.0) / 1.8; }          // degF -> degC
constexpr double DCtoDF(double x) { return x * 1.8; }                 // K -> R (difference)
constexpr double DFtoDC(double x) { return x / 1.8; }                 // R -> K (difference)
constexpr double PSItoKPA(double x) { return x * units::rounded::kKPaPerPsi; }                 // psi -> kPa
constexpr double KPAtoPSI(double x) { return x / units::rounded::kKPaPerPsi; }                 // kPa -> psi
constexpr double KPAtoPSI_145(double x) { return x * units::rounded::kPsiPerKPa; }             // kPa -> psi
constexpr double KGStoLBMH(double x) { return x * units::rounded::kLbmhPerKgs; }               // kg/s -> lbm/h
constexpr double LBMHtoKGS(double x) { return x / units::rounded::kLbmhPerKgs; }               // lbm/h -> kg/s
constexpr double WtoBTUH(double x) { return x * units::rounded::kBtuhPerW; }                   // W -> Btu/h
constexpr double BTUHtoW(double x) { return x / units::rounded::kBtuhPerW; }                   // Btu/h -> W
constexpr double JKGtoBTULBM(double x) { return x * units::rounded::kBtuPerLbmPerJPerKg; }     // J/kg -> Btu/lbm
constexpr double BTULBMtoJKG(double x) { return x / units::rounded::kBtuPerLbmPerJPerKg; }     // Btu/lbm -> J/kg
constexpr double INtoM(double x) { return x * units::exact::kMPerIn; }                         // in -> m
constexpr double MtoIN(double x) { return x / units::exact::kMPerIn; }                         // m -> in
constexpr double BTUHFTFtoWMK(double x) { return x * units::rounded::kWPerMKPerBtuPerHFtF; }   // Btu/h ft F -> W/m K
constexpr double FT2toM2(double x) { return x * units::rounded::kM2PerFt2; }                   // ft2 -> m2
constexpr double MStoFPM(double x) { return x * units::rounded::kFpmPerMs; }                   // m/s -> ft/min
constexpr double BTUHFT2FtoWM2K(double x) { return x * units::rounded::kWPerM2KPerBtuPerHFt2F; }  // Btu/h ft2 F -> W/m2 K
constexpr double CFMtoM3S(double x) { return x * units::rounded::kM3sPerCfm; }                 // ft3/min -> m3/s
constexpr double KGtoLBM(double x) { return x * units::rounded::kLbmPerKg; }                   // kg -> lbm
constexpr double M3toFT3(double x) { return x * units::rounded::kFt3PerM3; }                   // m3 -> ft3
constexpr double BTULBMFtoJKGK(double x) { return x * units::rounded::kJPerKgKPerBtuPerLbmF; }  // Btu/lbm F -> J/kg K
// 144 in2 per ft2 over the ft lbf per Btu, rounded to nine digits.
constexpr double PSIFT3toBTU(double x) { return x * 144.0 / units::rounded::kFtLbfPerBtu; }  // psi ft3 -> Btu

// The exact factors by their short name, for code whose results must not
// carry the rounded factors above.
namespace exact = units::exact;
