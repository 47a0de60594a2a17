// Impossible or out-of-range inputs come back with a non-zero flag, the
// inputs untouched and every output set to the failure value.

#include "platform/velk/VelkLib.h"
#include "tests/velk/VelkCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

namespace {

using velktest::CToF;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct AirCase {
    const char* what;
    double pPsia;
    double tF;
    int kind;
    double x;  // RH, W or wet bulb [F] by kind
    int flag;
};

// The flags separate two kinds of refusal. A value that is wrong by itself, such as RH 1.2 or W
// -0.001, gets the flag of its quantity. A value that is only wrong together with the others is
// impossible: a wet bulb of 80 F is a good temperature, but not at a dry bulb of 77 F. Dry air has
// a flag of its own because W = 0 is valid and just the dew point does not exist.
const AirCase kAirCases[] = {
    {"RH above 1", 14.696, 77.0, 1, 1.2, VELK_AIR_BAD_HUMIDITY},
    {"RH below 0", 14.696, 77.0, 1, -0.1, VELK_AIR_BAD_HUMIDITY},
    {"RH not a number", 14.696, 77.0, 1, kNaN, VELK_AIR_BAD_HUMIDITY},
    {"negative W", 14.696, 77.0, 2, -0.001, VELK_AIR_BAD_HUMIDITY},
    {"W above saturation (0.0200 at 77 F)", 14.696, 77.0, 2, 0.025, VELK_AIR_IMPOSSIBLE},
    {"wet bulb above dry bulb", 14.696, 77.0, 3, 80.0, VELK_AIR_IMPOSSIBLE},
    {"wet bulb too low for any humidity", 14.696, 104.0, 3, 41.0, VELK_AIR_IMPOSSIBLE},
    {"wet bulb not a number", 14.696, 77.0, 3, kNaN, VELK_AIR_BAD_TEMPERATURE},
    {"saturated vapour above the total pressure", 14.696, 248.0, 1, 1.0, VELK_AIR_IMPOSSIBLE},
    {"dry bulb above the range", 14.696, 400.0, 1, 0.5, VELK_AIR_BAD_TEMPERATURE},
    {"dry bulb below the range", 14.696, -160.0, 1, 0.5, VELK_AIR_BAD_TEMPERATURE},
    {"dry bulb not a number", 14.696, kNaN, 1, 0.5, VELK_AIR_BAD_TEMPERATURE},
    {"zero pressure", 0.0, 77.0, 1, 0.5, VELK_AIR_BAD_PRESSURE},
    {"negative pressure", -14.7, 77.0, 1, 0.5, VELK_AIR_BAD_PRESSURE},
    {"pressure not a number", kNaN, 77.0, 1, 0.5, VELK_AIR_BAD_PRESSURE},
    {"dry air has no dew point", 14.696, 77.0, 2, 0.0, VELK_AIR_DEWPOINT_RANGE},
    {"unknown kind", 14.696, 77.0, 4, 0.5, VELK_AIR_BAD_KIND},
    {"kind 0", 14.696, 77.0, 0, 0.5, VELK_AIR_BAD_KIND},
};

// rh, w and wb are input and output at once: kind selects the one that is read, and the call
// writes the other two. After a refusal the selected one must be unchanged and the other two must
// hold the failure value.
TEST(VelkErrors, MoistAirRefusesImpossibleStates)
{
    for (const AirCase& c : kAirCases) {
        SCOPED_TRACE(c.what);
        float p = static_cast<float>(c.pPsia), t = static_cast<float>(c.tF);
        // Distinct markers show which arguments the call wrote.
        float rh = 0.25f, w = 0.004f, wb = 55.0f;
        // At most one of these lines applies. For the unknown kinds 0 and 4 none does, and all
        // three arguments keep their markers.
        if (c.kind == 1) rh = static_cast<float>(c.x);
        if (c.kind == 2) w = static_cast<float>(c.x);
        if (c.kind == 3) wb = static_cast<float>(c.x);
        // Saved before the call, which may overwrite the arguments themselves.
        const float given[3] = {rh, w, wb};
        float h = 1, dew = 2, mu = 3, k = 4, cp = 5, rho = 6;
        int kind = c.kind, flag = 0;
        MOISTAIRDLL(&p, &t, &kind, &rh, &w, &wb, &h, &dew, &mu, &k, &cp, &rho, &flag);
        EXPECT_EQ(flag, c.flag);
        for (float out : {h, dew, mu, k, cp, rho}) EXPECT_EQ(out, VELK_FAILED);
        const float after[3] = {rh, w, wb};
        for (int n = 0; n < 3; ++n) {
            // Index 0, 1, 2 stands for rh, w, wb and so for kind 1, 2, 3: with kind 3 the input is
            // index 2. Under an unknown kind no argument can be called an output, so all three
            // count as inputs and must come back untouched.
            const bool input = n + 1 == c.kind || c.flag == VELK_AIR_BAD_KIND;
            if (!input) {
                EXPECT_EQ(after[n], VELK_FAILED) << "argument " << n;
            } else if (std::isnan(given[n])) {
                // NaN is unequal to itself, so an untouched NaN cannot be shown with EXPECT_EQ.
                EXPECT_TRUE(std::isnan(after[n])) << "argument " << n;
            } else {
                EXPECT_EQ(after[n], given[n]) << "argument " << n;
            }
        }
    }
}

TEST(VelkErrors, MoistAirAcceptsTheEdgesOfItsRange)
{
    // Saturation within float rounding, the range ends of T, the requested
    // property in the flag, a wet bulb equal to the dry bulb.
    struct Edge {
        const char* what;
        double pKPa, tC;
        int kind;
        double x;
        int flagIn;
    };
    // flagIn is what the flag holds before the call. Values such as 4 and 5 ask for a property and
    // must not be taken for an error, so the flag has to come back as OK from them too.
    const Edge edges[] = {
        {"RH exactly 1", 101.325, 25.0, 1, 1.0, 0},
        {"RH 1 in float rounding", 101.325, 25.0, 1, 1.000001, 0},
        {"lowest T, saturated (drier air has its frost point below the range)", 101.325, -99.99, 1, 1.0, 0},
        {"highest T", 101.325, 199.99, 1, 0.01, 0},
        {"flag asks for viscosity", 101.325, 25.0, 1, 0.5, 4},
        {"flag asks for conductivity", 101.325, 25.0, 2, 0.01, 5},
        {"wet bulb equals dry bulb", 84.0, 30.0, 3, 30.0, 0},
        {"at 6 psia", 6.0 * velktest::kKPaPerPsia, 60.0, 1, 0.5, 0},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.what);
        const velktest::Air a = velktest::CallAir(e.pKPa, e.tC, e.kind, e.x, e.flagIn);
        EXPECT_EQ(a.flag, VELK_AIR_OK);
        // Left out for kind 1, where the relative humidity is the input and may be the slightly
        // too large 1.000001 of the second case.
        if (e.kind != 1) {
            EXPECT_GE(a.rh, 0.0);
            EXPECT_LE(a.rh, 1.0);
        }
        EXPECT_GT(a.viscosity, 0.0);
        EXPECT_GT(a.conductivity, 0.0);
        // For moist air the dew point is not above the wet bulb, nor the wet bulb above the dry
        // bulb. At saturation all three meet, so the 1e-4 absorbs the rounding of the float
        // arguments and the change of units.
        EXPECT_LE(a.wetBulbC, e.tC + 1e-4);
        EXPECT_LE(a.dewPointC, a.wetBulbC + 1e-4);
    }
}

struct CoolantCase {
    const char* what;
    int id;
    double tC;
    double percent;
    int error;
};

// Each frozen case lies just below the freezing point named in its text, for example -15 C against
// -12.8 C, so a noticeable shift of the freezing curve shows up here. The value 3000 is 30 %
// multiplied by 100 once too often.
const CoolantCase kCoolantCases[] = {
    {"id 0", 0, 20.0, 0.0, VELK_COOLANT_BAD_ID},
    {"id 8", 8, 20.0, 0.0, VELK_COOLANT_BAD_ID},
    {"water below freezing", 1, -1.0, 0.0, VELK_COOLANT_BELOW_FREEZING},
    {"water above 200 C", 1, 210.0, 0.0, VELK_COOLANT_ABOVE_RANGE},
    {"water temperature not a number", 1, kNaN, 0.0, VELK_COOLANT_NOT_FINITE},
    {"propylene glycol 60 %", 2, 20.0, 60.0, VELK_COOLANT_BAD_CONCENTRATION},
    {"propylene glycol -1 %", 2, 20.0, -1.0, VELK_COOLANT_BAD_CONCENTRATION},
    {"propylene glycol in percent times 100", 2, 20.0, 3000.0, VELK_COOLANT_BAD_CONCENTRATION},
    {"30 % propylene glycol frozen (-12.8 C)", 2, -15.0, 30.0, VELK_COOLANT_BELOW_FREEZING},
    {"propylene glycol above 80 C", 2, 90.0, 30.0, VELK_COOLANT_ABOVE_RANGE},
    {"ethylene glycol 51 %", 3, 20.0, 51.0, VELK_COOLANT_BAD_CONCENTRATION},
    {"40 % ethylene glycol frozen (-23.8 C)", 3, -25.0, 40.0, VELK_COOLANT_BELOW_FREEZING},
    {"sodium chloride beyond 20 %", 4, 20.0, 25.0, VELK_COOLANT_BAD_CONCENTRATION},
    {"sodium chloride above 40 C", 4, 45.0, 10.0, VELK_COOLANT_ABOVE_RANGE},
    {"10 % sodium chloride frozen (-6.6 C)", 4, -7.0, 10.0, VELK_COOLANT_BELOW_FREEZING},
    {"calcium chloride beyond 25 %", 5, 20.0, 30.0, VELK_COOLANT_BAD_CONCENTRATION},
    {"methyl alcohol beyond 30 %", 6, 0.0, 40.0, VELK_COOLANT_BAD_CONCENTRATION},
    {"ethyl alcohol above 40 C", 7, 50.0, 20.0, VELK_COOLANT_ABOVE_RANGE},
    {"concentration not a number", 7, 20.0, kNaN, VELK_COOLANT_NOT_FINITE},
};

TEST(VelkErrors, CoolantRefusesStatesOutsideItsRange)
{
    for (const CoolantCase& c : kCoolantCases) {
        SCOPED_TRACE(c.what);
        int id = c.id;
        // The call takes its temperature in F while the table is in C: 20 C goes in as 68 F and
        // -15 C as 5 F.
        float t = static_cast<float>(CToF(c.tC)), x = static_cast<float>(c.percent);
        // Different start values, none of them left by a refused call: every output has to be
        // overwritten with the failure value.
        float mu = 1, k = 2, cp = 3, rho = 4, tf = 5;
        int error = 0;
        GLYWPROPDLL(&id, &t, &x, &mu, &k, &cp, &rho, &tf, &error);
        EXPECT_EQ(error, c.error);
        for (float out : {mu, k, cp, rho, tf}) EXPECT_EQ(out, VELK_FAILED);
    }
}

TEST(VelkErrors, CoolantAcceptsItsFreezingPointAndRangeEnds)
{
    // The freezing point handed out must be accepted as a temperature, at
    // every id and at the ends of the concentration range.
    const struct {
        int id;
        double percent;
    } cases[] = {{1, 0.0}, {2, 0.0}, {2, 50.0}, {3, 50.0}, {4, 20.0}, {5, 25.0}, {6, 30.0}, {7, 30.0}, {7, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " at " + std::to_string(c.percent) + " %");
        int id = c.id;
        // 68 F is 20 C, which lies within the range of every case, so the first call succeeds and
        // yields the freezing point tf.
        float t = 68.0f, x = static_cast<float>(c.percent), mu, k, cp, rho, tf;
        int error = 0;
        GLYWPROPDLL(&id, &t, &x, &mu, &k, &cp, &rho, &tf, &error);
        // Must stop here on an error, because tf would then hold the failure value and not a
        // temperature.
        ASSERT_EQ(error, VELK_COOLANT_OK);
        // Hands back the very float that came out, without a change of units. A lower limit
        // compared at higher precision than float could refuse this value by a rounding error.
        t = tf;
        GLYWPROPDLL(&id, &t, &x, &mu, &k, &cp, &rho, &tf, &error);
        EXPECT_EQ(error, VELK_COOLANT_OK);
        EXPECT_GT(mu, 0.0f);
        EXPECT_GT(rho, 50.0f);
    }
}

}  // namespace
