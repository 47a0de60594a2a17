/*
 * Converts a value between two units of one quantity by way of that quantity's base unit. Each
 * unit is a table row; UnitType::Convert() picks the quantity from Category, and its conversion
 * function uses the source row to reach the base and the target row to leave it. Gauge pressure,
 * Celsius and Fahrenheit need a shift, so their functions handle them ahead of the table lookup. A
 * code missing from its table counts as the base unit, so a conversion never reports an error. The
 * tables are constant and no state is kept between calls.
 */
#include "base/UnitConstants.h"
#include "base/UnitType.h"

#include <span>

namespace {

// How one code relates to its category's base unit. A factor written as
// 1/n in the unit table is kept as n and applied as a division, so the
// conversions stay exact where the unit definition is exact.
enum class Rule { Base, Times, Per, Offset };

// The factor is base units per unit under Times and units per base unit under Per. Base and Offset
// rows never have theirs applied, which is why an Offset row can hold 0.0 without causing a
// division by zero.
struct UnitEntry {
    int code;
    const char* name;
    Rule rule;
    double factor;
};

constexpr double kPsi = units::exact::kKPaPerPsiAsComputed;  // kPa per psi
constexpr double kAtmPsi = 14.696;               // atmosphere of the psig scale
constexpr double kRankine = units::exact::kKPerR;  // K per R
// Not interchangeable with units::rounded::kKelvinAtZeroC, which is 273.14 and would move results
// between C and K by 0.01.
constexpr double kKelvinOffset = 273.15;
// Multiplies for density and divides for specific volume, as one is the reciprocal of the other: 1
// lb/ft3 is about 16.018 kg/m3, and 1 ft3/lb about 1 / 16.018 = 0.0624 m3/kg.
constexpr double kLbPerFt3 = units::exact::kKgPerLbm / units::exact::kM3PerFt3AsComputed;  // kg/m3 per lb/ft3
constexpr double kYard = 0.9144;

// The base is kPa, so Pa carries 0.001. The psig row supplies only code and name;
// ConvertPressure() does its arithmetic. Codes must stay inside the table's block of 30, here 1 to
// 30, or CategoryOfCode() assigns them to another category.
constexpr UnitEntry kPressure[] = {
    {1, "psia", Rule::Times, kPsi},
    {2, "psig", Rule::Offset, 0.0},
    {3, "psid", Rule::Times, kPsi},
    {4, "kPa", Rule::Base, 1.0},
    {5, "Pa", Rule::Times, 0.001},
    {6, "mPa", Rule::Times, 1000.0},
    {7, "gPa", Rule::Times, 1000000.0},
    {8, "Bar", Rule::Times, 100.0},
    {9, "kBar", Rule::Times, 100000.0},
    {10, "atm", Rule::Times, 101.325},
    {11, "kgf/cm2", Rule::Times, 98.0665},
    {12, "psf", Rule::Times, 0.04788025898033585},
    {13, "mmHg", Rule::Times, 0.13332236842105263},
    {14, "cmHg", Rule::Times, 1.3332236842105263},
    {15, "inHg", Rule::Times, 3.3863881578947366},
    {16, "inH2O", Rule::Times, 0.249082},
};

constexpr UnitEntry kTemperature[] = {
    {31, "K", Rule::Base, 1.0},
    {32, "C", Rule::Offset, 0.0},
    {33, "F", Rule::Offset, 0.0},
    {34, "R", Rule::Times, kRankine},
};

constexpr UnitEntry kDensity[] = {
    {61, "kg/m3", Rule::Base, 1.0},
    {62, "kg/L", Rule::Times, 1000.0},
    {63, "g/L", Rule::Times, 1.0},
    {64, "g/cm3", Rule::Times, 1000.0},
    {65, "lb/ft3", Rule::Times, kLbPerFt3},
    {66, "lb/gallon", Rule::Times, 119.82642731689664},
};

constexpr UnitEntry kSpecificVolume[] = {
    {91, "m3/kg", Rule::Base, 1.0},
    {92, "L/kg", Rule::Per, 1000.0},
    {93, "cm3/g", Rule::Per, 1000.0},
    {94, "ft3/lb", Rule::Per, kLbPerFt3},
};

constexpr UnitEntry kEnthalpy[] = {
    {121, "kJ/kg", Rule::Times, 1000.0},
    {122, "J/kg", Rule::Base, 1.0},
    {123, "kCal/kg", Rule::Times, 4186.8},
    {124, "Btu/lb", Rule::Times, 2326.0},
};

constexpr UnitEntry kSpecificHeat[] = {
    {151, "kJ/kg-K", Rule::Times, 1000.0},
    {152, "J/kg-K", Rule::Base, 1.0},
    {153, "Btu/lb-R", Rule::Times, 4186.8},
    {154, "kCal/kg-K", Rule::Times, 4186.8},
};

constexpr UnitEntry kViscosity[] = {
    {181, "kg/m-s", Rule::Base, 1.0},
    {182, "mPa-S", Rule::Per, 1000.0},
    {183, "uPa-S", Rule::Per, 1000000.0},
    {184, "g/cm-s", Rule::Times, 0.1},         // poise
    {185, "Centipoise", Rule::Per, 1000.0},    // = mPa-s
    {186, "lb/ft-s", Rule::Times, 1.4881639435695542},
    {187, "lb/ft-h", Rule::Times, 0.000413378873213765},
};

// In lb-ft/s3-F the degree is in the denominator, so its 1/1.8 K turns into a factor of 1.8:
// 0.45359237 x 0.3048 x 1.8 = 0.248859.
constexpr UnitEntry kConductivity[] = {
    {211, "mW/m-K", Rule::Times, 0.001},
    {212, "W/m-K", Rule::Base, 1.0},
    {213, "g-cm/s3-K", Rule::Times, 1e-5},     // 1e-3 kg x 1e-2 m
    {214, "kg-m/s3-K", Rule::Times, 1.0},
    {215, "Cal/s-cm-K", Rule::Times, 418.68},
    {216, "kCal/h-m-K", Rule::Times, 1.163},   // 4186.8 J / 3600 s
    {217, "lb-ft/s3-F", Rule::Times, 0.24885891787679998},
    {218, "Btu/h-ft-F", Rule::Times, 1.7307346663713912},
};

constexpr UnitEntry kLength[] = {
    {241, "m", Rule::Base, 1.0},
    {242, "dm", Rule::Per, 10.0},
    {243, "cm", Rule::Per, 100.0},
    {244, "km", Rule::Times, 1000.0},
    {245, "in", Rule::Times, 0.0254},
    {246, "ft", Rule::Times, 0.3048},
    {247, "yard", Rule::Times, kYard},
    {248, "mile", Rule::Times, 1609.344},
};

constexpr UnitEntry kArea[] = {
    {271, "m2", Rule::Base, 1.0},
    {272, "cm2", Rule::Per, 10000.0},
    {273, "mm2", Rule::Per, 1000000.0},
    {274, "km2", Rule::Times, 1000000.0},
    {275, "in2", Rule::Times, 0.00064516},
    {276, "ft2", Rule::Times, 0.09290304},
    {277, "yard2", Rule::Times, kYard * kYard},
};

// The gallon is 231 in3, and quart, pint and ounce are its 4th, 8th and 128th parts, so these four
// factors have to change together.
constexpr UnitEntry kVolume[] = {
    {301, "m3", Rule::Base, 1.0},
    {302, "L", Rule::Per, 1000.0},
    {303, "in3", Rule::Times, 0.000016387064},
    {304, "ft3", Rule::Times, 0.028316846592},
    {305, "yard3", Rule::Times, 0.764554857984},
    {306, "gallon", Rule::Times, 0.003785411784},
    {307, "quart", Rule::Times, 0.000946352946},
    {308, "pint", Rule::Times, 0.000473176473},
    {309, "ounce", Rule::Times, 0.0000295735295625},
};

constexpr UnitEntry kMass[] = {
    {331, "kg", Rule::Base, 1.0},
    {332, "g", Rule::Per, 1000.0},
    {333, "mg", Rule::Per, 1000000.0},
    {334, "lb", Rule::Times, units::exact::kKgPerLbm},
    {335, "ton_m", Rule::Times, 1000.0},
};

constexpr UnitEntry kForce[] = {
    {361, "newton", Rule::Base, 1.0},
    {362, "kgf", Rule::Times, 9.80665},
    {363, "lbf", Rule::Times, 4.4482216152605005},
};

constexpr UnitEntry kEnergy[] = {
    {391, "J", Rule::Base, 1.0},
    {392, "kJ", Rule::Times, 1000.0},
    {393, "mJ", Rule::Times, 1000000.0},
    {394, "kWh", Rule::Times, 3600000.0},
    {395, "Cal", Rule::Times, 4.1868},
    {396, "kCal", Rule::Times, 4186.8},
    {397, "Btu", Rule::Times, units::exact::kJPerBtu},
    {398, "ft_lbf", Rule::Times, 1.3558179483314003},
};

constexpr UnitEntry kPower[] = {
    {421, "W", Rule::Base, 1.0},
    {422, "kW", Rule::Times, 1000.0},
    {423, "Btu/s", Rule::Times, units::exact::kJPerBtu},
    {424, "Btu/min", Rule::Times, 17.584264210333334},
    {425, "Btu/h", Rule::Times, 0.2930710701722222},
    {426, "Cal/s", Rule::Times, 4.1868},
    {427, "kCal/s", Rule::Times, 4186.8},
    {428, "Cal/min", Rule::Times, 0.06978},
    {429, "kCal/min", Rule::Times, 69.78},
    {430, "ft-lbf/s", Rule::Times, 1.3558179483314003},
    {431, "ft-lbf/min", Rule::Times, 0.02259696580552334},
    {432, "ft-lbf/h", Rule::Times, 0.0003766160967587223},
    {433, "HorcePower", Rule::Times, 745.6998715822701},
    {434, "ton_c", Rule::Times, 3517.0},
};

constexpr UnitEntry kSurfaceTension[] = {
    {451, "N/m", Rule::Base, 1.0},
    {452, "dyne/cm", Rule::Per, 1000.0},
    {453, "lbf/ft", Rule::Times, 14.59390293720637},
};

// scfm and sgpm are volume flows turned into mass at a fixed density: the cfm and gpm factors of
// kVolumeFlow times 1.201 and 1000 kg/m3. The fluid's actual density plays no part.
constexpr UnitEntry kMassFlow[] = {
    {481, "kg/s", Rule::Base, 1.0},
    {482, "lb/h", Rule::Times, 0.00012599788055555556},
    {483, "scfm", Rule::Times, 0.0005668088792831998},
    {484, "sgpm", Rule::Times, 0.06309019639999999},
};

constexpr UnitEntry kVolumeFlow[] = {
    {511, "m3/s", Rule::Base, 1.0},
    {512, "ft3/h", Rule::Times, 0.000007865790719999997},
    {513, "cfm", Rule::Times, 0.0004719474431999998},
    {514, "gpm", Rule::Times, 0.00006309019639999999},
};

// With a single unit there is nothing to convert; the table serves UnitName().
constexpr UnitEntry kHumidityRatio[] = {
    {541, "water/dryAir", Rule::Base, 1.0},
};

constexpr UnitEntry kRotationSpeed[] = {
    {571, "RPM", Rule::Per, 60.0},
    {572, "HZ", Rule::Base, 1.0},
};

// The base m/s has no code of its own: any code without a factor acts as it.
constexpr UnitEntry kVelocity[] = {
    {601, "ft/h", Rule::Times, 0.00008466666666666666},
    {602, "ft/s", Rule::Times, 0.3048},
};

constexpr UnitEntry kTime[] = {
    {631, "h", Rule::Times, 3600.0},
    {632, "min", Rule::Times, 60.0},
    {633, "s", Rule::Base, 1.0},
};

// Tables by category; index 0 is unused.
constexpr std::span<const UnitEntry> kCategories[] = {
    {},
    kPressure, kTemperature, kDensity, kSpecificVolume, kEnthalpy, kSpecificHeat,
    kViscosity, kConductivity, kLength, kArea, kVolume, kMass, kForce, kEnergy,
    kPower, kSurfaceTension, kMassFlow, kVolumeFlow, kHumidityRatio, kRotationSpeed,
    kVelocity, kTime,
};
// Must match the last index of kCategories, because UnitName() checks against it before indexing.
// The order of that array follows the blocks of 30 codes and the case numbers in
// UnitType::Convert().
constexpr int kCategoryCount = 22;

// Null means the table has no such code, which ScalePass() takes as "no factor" and UnitName() as
// "no name". A found row belongs to a constant table, so the pointer does not expire.
const UnitEntry* FindCode(std::span<const UnitEntry> table, int code)
{
    for (const UnitEntry& e : table)
        if (e.code == code) return &e;
    return nullptr;
}

// Value in `code` to the base unit (exponent +1) or from the base unit to
// `code` (exponent -1), for the plain factors of a table.
double ScalePass(std::span<const UnitEntry> table, int code, double x, bool toBase)
{
    const UnitEntry* e = FindCode(table, code);
    if (e == nullptr) return x;
    switch (e->rule) {
    case Rule::Times: return toBase ? x * e->factor : x / e->factor;
    // With 100 cm per m, 250 cm becomes 250 / 100 = 2.5 on the way to the base and 2.5 x 100 = 250
    // on the way back.
    case Rule::Per: return toBase ? x / e->factor : x * e->factor;
    case Rule::Base:
    case Rule::Offset: break;
    }
    return x;
}

// For 12 in to ft: 12 x 0.0254 = 0.3048 m, then 0.3048 / 0.3048 = 1. An unknown source code is
// read as the base unit, and an unknown target code leaves the result in it.
double TwoPass(std::span<const UnitEntry> table, const UnitType& from, const UnitType& to, double x)
{
    x = ScalePass(table, from.Code, x, true);
    return ScalePass(table, to.Code, x, false);
}

}  // namespace

// The atmosphere is in psi, so it is added before scaling to kPa and subtracted after scaling
// back: 0 psig is 14.696 x 6.894757, about 101.325 kPa. psia and psid get no shift.
double ConvertPressure(const UnitType& from, const UnitType& to, double x)
{
    // psig counts from a fixed atmosphere.
    if (from.Code == 2) x = (x + kAtmPsi) * kPsi;
    else x = ScalePass(kPressure, from.Code, x, true);
    if (to.Code == 2) return x / kPsi - kAtmPsi;
    return ScalePass(kPressure, to.Code, x, false);
}

// 212 F gives (212 - 32) / 1.8 + 273.15 = 373.15 K, and from there 100 C. The offsets make this
// right for temperature readings, not for temperature differences.
double ConvertTemperature(const UnitType& from, const UnitType& to, double x)
{
    if (from.Code == 32) x = x + kKelvinOffset;
    else if (from.Code == 33) x = (x - 32.0) * kRankine + kKelvinOffset;
    else x = ScalePass(kTemperature, from.Code, x, true);

    if (to.Code == 32) return x - kKelvinOffset;
    if (to.Code == 33) return (x - kKelvinOffset) / kRankine + 32.0;
    return ScalePass(kTemperature, to.Code, x, false);
}

// From here on the units are pure factors, so each function only binds its table. Called directly,
// these functions do not compare Category as UnitType::Convert() does.
double ConvertDensity(const UnitType& f, const UnitType& t, double x) { return TwoPass(kDensity, f, t, x); }
double ConvertSpecificVolume(const UnitType& f, const UnitType& t, double x) { return TwoPass(kSpecificVolume, f, t, x); }
double ConvertEnthalpy(const UnitType& f, const UnitType& t, double x) { return TwoPass(kEnthalpy, f, t, x); }
double ConvertSpecificHeat(const UnitType& f, const UnitType& t, double x) { return TwoPass(kSpecificHeat, f, t, x); }
double ConvertViscosity(const UnitType& f, const UnitType& t, double x) { return TwoPass(kViscosity, f, t, x); }
double ConvertConductivity(const UnitType& f, const UnitType& t, double x) { return TwoPass(kConductivity, f, t, x); }
double ConvertLength(const UnitType& f, const UnitType& t, double x) { return TwoPass(kLength, f, t, x); }
double ConvertArea(const UnitType& f, const UnitType& t, double x) { return TwoPass(kArea, f, t, x); }
double ConvertVolume(const UnitType& f, const UnitType& t, double x) { return TwoPass(kVolume, f, t, x); }
double ConvertMass(const UnitType& f, const UnitType& t, double x) { return TwoPass(kMass, f, t, x); }
double ConvertForce(const UnitType& f, const UnitType& t, double x) { return TwoPass(kForce, f, t, x); }
double ConvertEnergy(const UnitType& f, const UnitType& t, double x) { return TwoPass(kEnergy, f, t, x); }
double ConvertPower(const UnitType& f, const UnitType& t, double x) { return TwoPass(kPower, f, t, x); }
double ConvertSurfaceTension(const UnitType& f, const UnitType& t, double x) { return TwoPass(kSurfaceTension, f, t, x); }
double ConvertMassFlow(const UnitType& f, const UnitType& t, double x) { return TwoPass(kMassFlow, f, t, x); }
double ConvertVolumeFlow(const UnitType& f, const UnitType& t, double x) { return TwoPass(kVolumeFlow, f, t, x); }
double ConvertRotationSpeed(const UnitType& f, const UnitType& t, double x) { return TwoPass(kRotationSpeed, f, t, x); }
double ConvertVelocity(const UnitType& f, const UnitType& t, double x) { return TwoPass(kVelocity, f, t, x); }
double ConvertTime(const UnitType& f, const UnitType& t, double x) { return TwoPass(kTime, f, t, x); }

double UnitType::Convert(const UnitType& target, double x) const
{
    // Returning early keeps the value bit for bit, where multiplying and then dividing by a factor
    // could round it.
    if (Code == target.Code) return x;
    // A mismatch hands the input back with no signal, so a caller that needs to know must compare
    // the categories itself.
    if (Category != target.Category) return x;
    switch (Category) {
    case 1: return ConvertPressure(*this, target, x);
    case 2: return ConvertTemperature(*this, target, x);
    case 3: return ConvertDensity(*this, target, x);
    case 4: return ConvertSpecificVolume(*this, target, x);
    case 5: return ConvertEnthalpy(*this, target, x);
    case 6: return ConvertSpecificHeat(*this, target, x);
    case 7: return ConvertViscosity(*this, target, x);
    case 8: return ConvertConductivity(*this, target, x);
    case 9: return ConvertLength(*this, target, x);
    case 10: return ConvertArea(*this, target, x);
    case 11: return ConvertVolume(*this, target, x);
    case 12: return ConvertMass(*this, target, x);
    case 13: return ConvertForce(*this, target, x);
    case 14: return ConvertEnergy(*this, target, x);
    case 15: return ConvertPower(*this, target, x);
    case 16: return ConvertSurfaceTension(*this, target, x);
    case 17: return ConvertMassFlow(*this, target, x);
    case 18: return ConvertVolumeFlow(*this, target, x);
    case 20: return ConvertRotationSpeed(*this, target, x);
    case 21: return ConvertVelocity(*this, target, x);
    case 22: return ConvertTime(*this, target, x);
    default: return x;  // 19 has a single unit; anything else has none
    }
}

// Codes come in blocks of 30: code 30 gives 29 / 30 + 1 = 1 and code 31 gives 30 / 30 + 1 = 2.
// There is no upper limit, so 661 gives 23, which UnitName() rejects.
int CategoryOfCode(int code)
{
    return code < 1 ? 0 : (code - 1) / 30 + 1;
}

// Works from Code alone and does not look at Category. The "-" covers both a code outside all
// blocks and a gap within one, such as 17. The text is a constant that the caller must not free.
const char* UnitName(const UnitType& unit)
{
    const int code = unit.Code;
    const int category = CategoryOfCode(code);
    if (category < 1 || category > kCategoryCount) return "-";
    const UnitEntry* e = FindCode(kCategories[category], code);
    return e != nullptr ? e->name : "-";
}

// Moist-air enthalpy in Btu/lb of dry air, from a temperature in F and a humidity ratio. At T = 32
// and W = 0.01, t is 0, the sum is 25.01 kJ/kg and the result 25010 / 2326 = 10.75. Dry air at 32
// F is the zero point, so colder dry air gives a negative value.
double TWtoHa(double T, double W, double /*P*/)
{
    const double t = (T - 32.0) / 1.8;
    return ((1.805 * t + 2501.0) * W + 1.006 * t) * 1000.0 / 2326.0;
}
