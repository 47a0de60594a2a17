/*
 * Checks unit conversion in two ways: against a table of reference values, and by sending a value
 * to another unit and back. A UnitType holds three numbers, of which the second selects the
 * category and the third the unit within it. Convert works only inside one category and otherwise
 * returns its input, while UnitName goes by the code alone. Further tests fix what happens for
 * equal, unnamed and out-of-range codes, and the last one covers the enthalpy of moist air.
 */
#include "base/UnitType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/CaseNames.h"

namespace {

// One row of the reference table. In {2, 1, 4} the 1 is the category and the 4 the code. Codes
// come in blocks of 30 per category, so category 1 owns 1 to 30, category 2 owns 31 to 60, and so
// on.
struct ConversionCase {
    const char* label;
    UnitType from;
    UnitType to;
    double x;
    double expected;
    // Rows whose expected value is a rounded figure need a wide tolerance such as 1e-6; exact
    // ratios such as 12 in to the foot can use 1e-12.
    double relTol;  // relative tolerance (absolute near 0)
};

// googletest finds this function through the argument's namespace, so it has to stay in the same
// namespace as ConversionCase. Without it a failure would show the raw bytes of the row.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.label << " (code " << c.from.Code << " to " << c.to.Code << ", x " << c.x << ", expected " << c.expected
        << ")";
}

// Handbook values (NIST SP 811 factors, steam-table temperatures) rather
// than numbers read back from the converter.
const ConversionCase kConversions[] = {
    {"0 psig to psia", {2, 1, 2}, {2, 1, 1}, 0.0, 14.696, 1e-12},
    {"0 psig to kPa", {2, 1, 2}, {2, 1, 4}, 0.0, 101.3254, 1e-6},
    {"1 atm to psia", {2, 1, 10}, {2, 1, 1}, 1.0, 14.69595, 1e-6},
    {"760 mmHg to atm", {2, 1, 13}, {2, 1, 10}, 760.0, 1.0, 1e-9},
    {"76 cmHg to kPa", {2, 1, 14}, {2, 1, 4}, 76.0, 101.325, 1e-9},
    {"1 inHg to Pa", {2, 1, 15}, {2, 1, 5}, 1.0, 3386.389, 1e-6},
    {"1 inH2O to Pa", {2, 1, 16}, {2, 1, 5}, 1.0, 249.082, 1e-9},
    {"1 psf to Pa", {2, 1, 12}, {2, 1, 5}, 1.0, 47.88026, 1e-6},
    {"1 MPa to Bar", {2, 1, 6}, {2, 1, 8}, 1.0, 10.0, 1e-12},
    {"1 GPa to kBar", {2, 1, 7}, {2, 1, 9}, 1.0, 10.0, 1e-12},
    {"1 kgf/cm2 to psia", {2, 1, 11}, {2, 1, 1}, 1.0, 14.22334, 1e-6},
    {"1 psid to kPa", {2, 1, 3}, {2, 1, 4}, 1.0, 6.894757, 1e-6},
    {"32 F to C", {2, 2, 33}, {2, 2, 32}, 32.0, 0.0, 1e-12},
    {"212 F to K", {2, 2, 33}, {2, 2, 31}, 212.0, 373.15, 1e-12},
    {"0 C to R", {2, 2, 32}, {2, 2, 34}, 0.0, 491.67, 1e-12},
    {"100 C to F", {2, 2, 32}, {2, 2, 33}, 100.0, 212.0, 1e-12},
    {"-40 C to F", {2, 2, 32}, {2, 2, 33}, -40.0, -40.0, 1e-12},
    {"1 lb/ft3 to kg/m3", {2, 3, 65}, {2, 3, 61}, 1.0, 16.01846, 1e-6},
    {"1 g/cm3 to lb/ft3", {2, 3, 64}, {2, 3, 65}, 1.0, 62.42796, 1e-6},
    {"1 kg/L to g/L", {2, 3, 62}, {2, 3, 63}, 1.0, 1000.0, 1e-12},
    {"1 lb/gallon to kg/m3", {2, 3, 66}, {2, 3, 61}, 1.0, 119.8264, 1e-6},
    {"1 ft3/lb to m3/kg", {2, 4, 94}, {2, 4, 91}, 1.0, 0.06242796, 1e-6},
    {"1 m3/kg to L/kg", {2, 4, 91}, {2, 4, 92}, 1.0, 1000.0, 1e-12},
    {"1 cm3/g to L/kg", {2, 4, 93}, {2, 4, 92}, 1.0, 1.0, 1e-12},
    {"1 Btu/lb to kJ/kg", {2, 5, 124}, {2, 5, 121}, 1.0, 2.326, 1e-12},
    {"1 kCal/kg to J/kg", {2, 5, 123}, {2, 5, 122}, 1.0, 4186.8, 1e-12},
    {"1 Btu/lb-R to kJ/kg-K", {2, 6, 153}, {2, 6, 151}, 1.0, 4.1868, 1e-12},
    {"1 kCal/kg-K to J/kg-K", {2, 6, 154}, {2, 6, 152}, 1.0, 4186.8, 1e-12},
    {"mPa-S to kg/m-s", {2, 7, 182}, {2, 7, 181}, 1.0, 0.001, 1e-12},
    {"lb/ft-h to lb/ft-s", {2, 7, 187}, {2, 7, 186}, 3600.0, 1.0, 1e-9},
    {"1 uPa-S to mPa-S", {2, 7, 183}, {2, 7, 182}, 1.0, 0.001, 1e-12},
    {"1 poise to mPa-S", {2, 7, 184}, {2, 7, 182}, 1.0, 100.0, 1e-12},
    {"1 centipoise to kg/m-s", {2, 7, 185}, {2, 7, 181}, 1.0, 0.001, 1e-12},
    {"1 lb/ft-s to kg/m-s", {2, 7, 186}, {2, 7, 181}, 1.0, 1.488164, 1e-6},
    {"1 mW/m-K to W/m-K", {2, 8, 211}, {2, 8, 212}, 1.0, 0.001, 1e-12},
    {"1 g-cm/s3-K to W/m-K", {2, 8, 213}, {2, 8, 212}, 1.0, 1e-5, 1e-12},
    {"1 kg-m/s3-K to W/m-K", {2, 8, 214}, {2, 8, 212}, 1.0, 1.0, 1e-12},
    {"1 Cal/s-cm-K to W/m-K", {2, 8, 215}, {2, 8, 212}, 1.0, 418.68, 1e-12},
    {"1 kCal/h-m-K to W/m-K", {2, 8, 216}, {2, 8, 212}, 1.0, 1.163, 1e-12},
    {"1 lb-ft/s3-F to W/m-K", {2, 8, 217}, {2, 8, 212}, 1.0, 0.2488589, 1e-6},
    {"1 Btu/h-ft-F to W/m-K", {2, 8, 218}, {2, 8, 212}, 1.0, 1.730735, 1e-6},
    {"1 ft to in", {2, 9, 246}, {2, 9, 245}, 1.0, 12.0, 1e-12},
    {"1 mile to km", {2, 9, 248}, {2, 9, 244}, 1.0, 1.609344, 1e-12},
    {"1 yard to dm", {2, 9, 247}, {2, 9, 242}, 1.0, 9.144, 1e-12},
    {"1 m to cm", {2, 9, 241}, {2, 9, 243}, 1.0, 100.0, 1e-12},
    {"1 yard2 to ft2", {2, 10, 277}, {2, 10, 276}, 1.0, 9.0, 1e-12},
    {"1 in2 to cm2", {2, 10, 275}, {2, 10, 272}, 1.0, 6.4516, 1e-12},
    {"1 km2 to mm2", {2, 10, 274}, {2, 10, 273}, 1.0, 1e12, 1e-12},
    {"1 gallon to L", {2, 11, 306}, {2, 11, 302}, 1.0, 3.785411784, 1e-12},
    {"1 ft3 to gallon", {2, 11, 304}, {2, 11, 306}, 1.0, 7.480519, 1e-6},
    {"1 yard3 to ft3", {2, 11, 305}, {2, 11, 304}, 1.0, 27.0, 1e-12},
    {"1 ft3 to in3", {2, 11, 304}, {2, 11, 303}, 1.0, 1728.0, 1e-12},
    {"1 gallon to quart", {2, 11, 306}, {2, 11, 307}, 1.0, 4.0, 1e-12},
    {"1 quart to pint", {2, 11, 307}, {2, 11, 308}, 1.0, 2.0, 1e-12},
    {"1 pint to ounce", {2, 11, 308}, {2, 11, 309}, 1.0, 16.0, 1e-12},
    {"1 lb to g", {2, 12, 334}, {2, 12, 332}, 1.0, 453.59237, 1e-12},
    {"1 ton_m to lb", {2, 12, 335}, {2, 12, 334}, 1.0, 2204.623, 1e-6},
    {"1 g to mg", {2, 12, 332}, {2, 12, 333}, 1.0, 1000.0, 1e-12},
    {"1 lbf to newton", {2, 13, 363}, {2, 13, 361}, 1.0, 4.448222, 1e-6},
    {"1 kgf to newton", {2, 13, 362}, {2, 13, 361}, 1.0, 9.80665, 1e-12},
    {"1 kWh to Btu", {2, 14, 394}, {2, 14, 397}, 1.0, 3412.142, 1e-6},
    {"1 kCal to Cal", {2, 14, 396}, {2, 14, 395}, 1.0, 1000.0, 1e-12},
    {"1 MJ to kJ", {2, 14, 393}, {2, 14, 392}, 1.0, 1000.0, 1e-12},
    {"1 ft_lbf to J", {2, 14, 398}, {2, 14, 391}, 1.0, 1.355818, 1e-6},
    {"1 ton_c to Btu/h", {2, 15, 434}, {2, 15, 425}, 1.0, 12000.5, 1e-5},
    {"1 HorcePower to ft-lbf/s", {2, 15, 433}, {2, 15, 430}, 1.0, 550.0, 1e-9},
    {"1 kW to Btu/h", {2, 15, 422}, {2, 15, 425}, 1.0, 3412.142, 1e-6},
    {"1 Btu/s to Btu/min", {2, 15, 423}, {2, 15, 424}, 1.0, 60.0, 1e-12},
    {"1 kCal/s to kCal/min", {2, 15, 427}, {2, 15, 429}, 1.0, 60.0, 1e-12},
    {"1 Cal/s to Cal/min", {2, 15, 426}, {2, 15, 428}, 1.0, 60.0, 1e-12},
    {"1 ft-lbf/min to ft-lbf/h", {2, 15, 431}, {2, 15, 432}, 1.0, 60.0, 1e-9},
    {"1 lbf/ft to N/m", {2, 16, 453}, {2, 16, 451}, 1.0, 14.59390, 1e-6},
    {"1 N/m to dyne/cm", {2, 16, 451}, {2, 16, 452}, 1.0, 1000.0, 1e-12},
    {"1 kg/s to lb/h", {2, 17, 481}, {2, 17, 482}, 1.0, 7936.641, 1e-6},
    {"1 scfm to kg/s", {2, 17, 483}, {2, 17, 481}, 1.0, 0.000566809, 1e-5},
    {"1 sgpm to kg/s", {2, 17, 484}, {2, 17, 481}, 1.0, 0.0630902, 1e-5},
    {"1 cfm to ft3/h", {2, 18, 513}, {2, 18, 512}, 1.0, 60.0, 1e-12},
    {"1 gpm to m3/s", {2, 18, 514}, {2, 18, 511}, 1.0, 6.309020e-5, 1e-6},
    {"60 RPM to HZ", {2, 20, 571}, {2, 20, 572}, 60.0, 1.0, 1e-12},
    {"1 ft/s to ft/h", {2, 21, 602}, {2, 21, 601}, 1.0, 3600.0, 1e-12},
    {"1 h to min", {2, 22, 631}, {2, 22, 632}, 1.0, 60.0, 1e-12},
    {"90 min to s", {2, 22, 632}, {2, 22, 633}, 90.0, 5400.0, 1e-12},
};

// Holds no state of its own; each table row runs as a separate test. Gauge pressure is tested with
// an offset of exactly 14.696 psi, while 1 atm is 14.69595 psia, so the two must not be swapped.
// The psid row has no offset at all.
class UnitConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(UnitConversion, MatchesReferenceValue)
{
    const ConversionCase& c = GetParam();
    const double got = c.from.Convert(c.to, c.x);
    // The larger of 1 and the expected size. For 1e12 mm2 a tolerance of 1e-12 allows an error of
    // 1 mm2; for an expected 1e-5 it stays an absolute 1e-12. Without the lower limit, an expected
    // 0 would allow no error at all.
    const double scale = std::fabs(c.expected) > 1.0 ? std::fabs(c.expected) : 1.0;
    EXPECT_NEAR(got, c.expected, c.relTol * scale) << c.label;
}

// Test names are built from the label, and googletest wants them unique within a suite, so give
// each new row a label of its own.
INSTANTIATE_TEST_SUITE_P(EveryCategory, UnitConversion, ::testing::ValuesIn(kConversions),
                         miratest::NameFrom<&ConversionCase::label>{});

// Every named code of every category converts to each other code of the
// category and back.
TEST(UnitType, EveryNamedCodeRoundTrips)
{
    int checked = 0;
    for (int category = 1; category <= 22; ++category) {
        std::vector<int> codes;
        // For category 2 this walks 31 to 60. UnitName returns "-" for a number without a unit, so
        // a newly named code is covered here without a change to the test.
        for (int code = 30 * (category - 1) + 1; code <= 30 * category; ++code)
            if (std::strcmp(UnitName({2, category, code}), "-") != 0) codes.push_back(code);
        // With an empty list the loops below would pass without checking anything.
        ASSERT_FALSE(codes.empty()) << category;
        for (int a : codes) {
            for (int b : codes) {
                const UnitType ua{2, category, a};
                const UnitType ub{2, category, b};
                const double x = 37.25;
                // A wrong factor that is used the same way in both directions cancels out here.
                // Only the reference table above can catch that, so a new unit needs a row there
                // too.
                const double back = ub.Convert(ua, ua.Convert(ub, x));
                EXPECT_NEAR(back, x, 1e-9 * x) << category << ": " << a << " <-> " << b;
                ++checked;
            }
        }
    }
    // A category with n named codes adds n * n pairs, for example 16 for four codes. The limit
    // catches a name lookup that suddenly returns "-" for many codes.
    EXPECT_GT(checked, 400);
}

TEST(UnitType, SameCodeReturnsInputBitForBit)
{
    // The sum is not exactly 0.3 in binary, so a trip through a factor or an offset could change
    // its last bits.
    const double x = 0.1 + 0.2;  // not a round number
    // Code 2 (psig) and 33 (F) carry offsets, 32, 33 and 433 do not belong to category 1, and 999,
    // -1 and 0 belong to no category. Equal codes have to return the input for all of them.
    const int codes[] = {2, 32, 33, 433, 999, -1, 0};
    for (int code : codes) {
        const double got = UnitType{2, 1, code}.Convert(UnitType{2, 1, code}, x);
        // Compares the bytes, which is stricter than ==, where 0.0 and -0.0 are equal.
        EXPECT_EQ(std::memcmp(&got, &x, sizeof x), 0) << code;
    }
    // Before the category test: same code, different categories.
    EXPECT_EQ(UnitType({2, 1, 33}).Convert(UnitType{2, 2, 33}, x), x);
}

TEST(UnitType, DifferentCategoriesAndUnitlessValuesStayUnchanged)
{
    const double x = 123.456;
    // The input has to come back exactly, with no arithmetic done on it, so these checks use no
    // tolerance.
    EXPECT_EQ(UnitType({2, 1, 1}).Convert(UnitType{2, 2, 33}, x), x);   // psia against F
    EXPECT_EQ(UnitType({2, 5, 124}).Convert(UnitType{2, 6, 152}, x), x);
    EXPECT_EQ(kNoUnit.Convert(kNoUnit, x), x);
    EXPECT_EQ(kNoUnit.Convert(UnitType{2, 2, 33}, x), x);
    EXPECT_EQ(UnitType({2, 19, 541}).Convert(UnitType{2, 19, 542}, x), x);  // single unit
    EXPECT_EQ(UnitType({2, 23, 661}).Convert(UnitType{2, 23, 662}, x), x);  // no such category
    // Codes 1 and 4 are real pressure units, yet nothing is converted, because the category is
    // checked and -1 is not one.
    EXPECT_EQ(UnitType({2, -1, 1}).Convert(UnitType{2, -1, 4}, x), x);
    EXPECT_EQ(UnitType({0, 0, 5}).Convert(UnitType{0, 0, 6}, x), x);
}

TEST(UnitType, CodeWithoutFactorInItsCategoryActsAsBaseUnit)
{
    // A pressure code in a temperature descriptor counts as kelvin.
    EXPECT_NEAR(UnitType({2, 2, 4}).Convert(UnitType{2, 2, 33}, 373.15), 212.0, 1e-12);
    // The same rule with the odd code as the target: 32 F is 273.15 K, and code 4 does not turn it
    // into kPa.
    EXPECT_NEAR(UnitType({2, 2, 33}).Convert(UnitType{2, 2, 4}, 32.0), 273.15, 1e-12);
    // An unnamed code of the category is the base too.
    EXPECT_EQ(UnitType({2, 1, 20}).Convert(UnitType{2, 1, 4}, 7.5), 7.5);
    // The base of pressure is kPa, so 7.5 under the unnamed code 20 is 7.5 kPa, or 7500 Pa.
    EXPECT_NEAR(UnitType({2, 1, 20}).Convert(UnitType{2, 1, 5}, 7.5), 7500.0, 1e-9);
    // Velocity's base (m/s) has no code: any unnamed code stands for it.
    EXPECT_NEAR(UnitType({2, 21, 602}).Convert(UnitType{2, 21, 600}, 1.0), 0.3048, 1e-15);
    // 0.3048 m/s is 1 ft/s, which makes 3600 ft/h.
    EXPECT_NEAR(UnitType({2, 21, 600}).Convert(UnitType{2, 21, 601}, 0.3048), 3600.0, 1e-9);
}

TEST(UnitType, UnitNameLooksAtTheCodeOnly)
{
    struct NameCase {
        int code;
        const char* name;
    };
    // The "-" rows sit on the edges of the named codes: 17 follows 16, 35 follows 34, 600 comes
    // just before 601 and 634 just after 633. The names are compared letter by letter, so a
    // changed spelling in the lookup has to be repeated here.
    const NameCase names[] = {
        {1, "psia"}, {2, "psig"}, {16, "inH2O"}, {31, "K"}, {33, "F"}, {34, "R"},
        {66, "lb/gallon"}, {94, "ft3/lb"}, {124, "Btu/lb"}, {153, "Btu/lb-R"},
        {184, "g/cm-s"}, {185, "Centipoise"}, {213, "g-cm/s3-K"}, {216, "kCal/h-m-K"},
        {248, "mile"}, {277, "yard2"}, {309, "ounce"}, {335, "ton_m"}, {363, "lbf"},
        {398, "ft_lbf"}, {425, "Btu/h"}, {433, "HorcePower"}, {434, "ton_c"},
        {452, "dyne/cm"}, {482, "lb/h"}, {514, "gpm"}, {541, "water/dryAir"},
        {571, "RPM"}, {572, "HZ"}, {601, "ft/h"}, {602, "ft/s"}, {633, "s"},
        {-1, "-"}, {0, "-"}, {17, "-"}, {35, "-"}, {600, "-"}, {634, "-"}, {661, "-"}, {100000, "-"},
    };
    for (const NameCase& c : names) {
        // Category 9 is wrong for nearly all of these codes and category 0 does not exist, which
        // shows that the lookup ignores the category.
        EXPECT_STREQ(UnitName({2, 9, c.code}), c.name) << c.code;
        EXPECT_STREQ(UnitName({0, 0, c.code}), c.name) << c.code;
    }
    // Code 600 converts as m/s in this category but still has no name.
    EXPECT_STREQ(UnitName({2, 21, 600}), "-");
    EXPECT_STREQ(UnitName(kNoUnit), "-");
}

TEST(UnitType, MoistAirEnthalpy)
{
    // Dry air at 32 F is the zero point. The arguments are F, humidity ratio and pressure, and the
    // result is in Btu/lb. Below, 50.611 / 2.326 = 21.7588, and the tolerance of 5e-4 allows for
    // the rounded reference. 50 F is 10 C, hence the 10 K in the dry-air check.
    EXPECT_NEAR(TWtoHa(32.0, 0.0, 14.7), 0.0, 1e-12);
    // 25 C, W = 0.01: 50.611 kJ/kg = 21.759 Btu/lb dry air.
    EXPECT_NEAR(TWtoHa(77.0, 0.01, 14.7), 21.759, 5e-4);
    // Dry air only: 1.006 kJ/kg-K x 10 K.
    EXPECT_NEAR(TWtoHa(50.0, 0.0, 14.7), 1.006 * 10.0 / 2.326, 1e-12);
    // The pressure is not used.
    EXPECT_EQ(TWtoHa(77.0, 0.01, 14.7), TWtoHa(77.0, 0.01, 200.0));
}

}  // namespace
