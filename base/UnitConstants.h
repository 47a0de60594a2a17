#pragma once
// Every unit factor of the engine, in one place.
//
// `units::exact` holds the factors fixed by the definitions of the units;
// code whose results must not carry rounding uses them. `units::rounded`
// holds the rounded engineering factors that the English/SI helpers of the
// property layer (properties/EnglishSIConversions.h) apply exactly as they
// stand: results computed through those helpers depend on them, so they are
// named as rounded and kept here rather than corrected. The unit code of
// the property calls (`kSI`, `kEnglish`) lives here too.
//
// A few exact factors are also kept in the double a longer computation once
// produced (the last digit differs from the correctly rounded literal);
// those are named for that and stay, so that no result moves by a bit.

namespace units {

// Unit codes of the property calls: SI (kPa, K, kJ/kg) or English (psia, F
// or R, Btu/lbm), as the fluid objects take them.
inline constexpr int kSI = 1;
inline constexpr int kEnglish = 2;

namespace exact {
inline constexpr double kKgPerLbm = 0.45359237;
inline constexpr double kLbmPerKg = 1.0 / kKgPerLbm;
inline constexpr double kMPerIn = 0.0254;
inline constexpr double kMPerFt = 0.3048;
inline constexpr double kM3PerFt3 = 0.028316846592;  // 0.3048^3
inline constexpr double kJPerBtu = 1055.05585262;    // the international-table Btu
inline constexpr double kBtuPerJ = 1.0 / kJPerBtu;
inline constexpr double kKPerR = 1.0 / 1.8;
inline constexpr double kRPerK = 1.8;
inline constexpr double kSecondsPerHour = 3600.0;
inline constexpr double kAbsoluteZeroF = -459.67;
inline constexpr double kAbsoluteZeroC = -273.15;
// lbf = 0.45359237 kg x 9.80665 m/s2 over 1 in2: kPa per psi.
inline constexpr double kKPaPerPsi = 6.894757293168361;
// ft lbf per Btu: the Btu over 0.3048 m x 0.45359237 kg x 9.80665 m/s2.
inline constexpr double kFtLbfPerBtu = 778.1692622659652;
// Btu/(lbm F) -> J/(kg K)
inline constexpr double kJPerKgKPerBtuPerLbmF = kJPerBtu / kKPerR / kKgPerLbm;
// Btu/lbm -> J/kg
inline constexpr double kJPerKgPerBtuPerLbm = kJPerBtu / kKgPerLbm;
// ft3/lbm -> m3/kg
inline constexpr double kM3PerKgPerFt3PerLbm = kM3PerFt3 / kKgPerLbm;
// lbm/h -> kg/s
inline constexpr double kKgsPerLbmh = kKgPerLbm / kSecondsPerHour;
inline constexpr double kM2PerFt2 = kMPerFt * kMPerFt;
// ft/h -> m/s
inline constexpr double kMsPerFth = kMPerFt / kSecondsPerHour;
// Btu/h -> W
inline constexpr double kWPerBtuh = kJPerBtu / kSecondsPerHour;

// The same factors as some property code has always held them, one unit in
// the last place from the literals above (products or quotients once
// evaluated and written out): kept so that those results do not move.
inline constexpr double kM3PerFt3AsComputed = 0.02831684659199999;
inline constexpr double kMPerFtAsComputed = 0.30479999999999996;
inline constexpr double kKPaPerPsiAsComputed = 6.894757293168363;
inline constexpr double kMsPerFthAsComputed = 8.466666666666666e-05;
inline constexpr double kM3PerKgPerFt3PerLbmAsComputed = kM3PerFt3AsComputed / kKgPerLbm;

// What the names above stand for, checked where the compiler can.
static_assert(kLbmPerKg == 2.2046226218487757);
static_assert(kJPerKgPerBtuPerLbm == 2326.0);
static_assert(kBtuPerJ == 0.0009478171203133172);
static_assert(kKgsPerLbmh == 0.00012599788055555556);
static_assert(kKPerR == 0.5555555555555556);
static_assert(kWPerBtuh == 0.2930710701722222);
static_assert(kM3PerKgPerFt3PerLbmAsComputed == 0.06242796057614459);
static_assert(kM2PerFt2 == 0.3048 * 0.3048);
static_assert(kMsPerFth == 0.3048 / 3600.0);
static_assert(kRPerK / kSecondsPerHour == 0.0005);
static_assert(kRPerK / kSecondsPerHour / (kMPerFtAsComputed * kMPerFtAsComputed) == 0.005381955208354863);
}  // namespace exact

namespace rounded {
inline constexpr double kKPaPerPsi = 6.895;
inline constexpr double kPaPerPsi = 6895.0;
inline constexpr double kPsiPerKPa = 0.145;
inline constexpr double kLbmhPerKgs = 7937.0;
inline constexpr double kBtuhPerW = 3.412;
inline constexpr double kBtuPerLbmPerJPerKg = 0.0004299;
inline constexpr double kWPerMKPerBtuPerHFtF = 1.731;
inline constexpr double kM2PerFt2 = 0.0929;
inline constexpr double kFpmPerMs = 196.9;
inline constexpr double kWPerM2KPerBtuPerHFt2F = 5.678;
inline constexpr double kM3sPerCfm = 0.0004719;
inline constexpr double kLbmPerKg = 2.205;
inline constexpr double kFt3PerM3 = 35.31;
inline constexpr double kJPerKgKPerBtuPerLbmF = 4187.0;
inline constexpr double kFtLbfPerBtu = 778.169262;
// Btu/(lbm R) -> J/(kg K) as the property objects hold it: 4186.8, one unit
// in the last place above the quotient of the exact factors.
inline constexpr double kJPerKgKPerBtuPerLbmR = 4186.8;
inline constexpr double kM3PerFt3 = 0.02832;
inline constexpr double kGalPerFt3 = 7.481;
// US gpm -> m3/s and Pa -> inH2O as the coil's totals rate the outside fluid.
inline constexpr double kM3sPerGpm = 6.309e-5;
inline constexpr double kInH2OPerPa = 0.004015;
// 0 C in K as several temperature conversions have always held it, one
// hundredth short of the definition.
inline constexpr double kKelvinAtZeroC = 273.14;
// lbm/h of standard moist air per ft3/min.
inline constexpr double kLbmhPerScfm = 4.4987058;
// lbm/h per ft3/min of dry air at 68 F and 1 atm (0.0751657 lbm/ft3), as
// the fin-and-tube coil reports its air flow.
inline constexpr double kLbmhPerScfmDryAirAt68F = 4.5099432;
// The shortened pi of the geometry and line formulas of several components.
inline constexpr double kPi = 3.1415926;
static_assert(kPi / 180.0 == 0.017453292222222222);

static_assert(kPaPerPsi == kKPaPerPsi * 1000.0);
}  // namespace rounded

}  // namespace units
