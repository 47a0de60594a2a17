// The section record: its initial state, the factor backup and the
// circuit-factor setters.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>

#include "correlations/CoilDimension.h"

namespace {

// Builds coil section records, changes them through their fields and methods, and compares the
// results exactly. The tests share no state, since each makes its own record. Factors travel from
// F1..F9 into factorBackup on SaveFactors and return on RestoreFactors, so a circuit setter called
// between the two is temporary. Region values serve as indices into the region array, which ties
// the names to storage positions.
TEST(CoilDimension, FreshRecordIsZeroWithItsDefaults)
{
    // Trivial copyability lets the whole record be copied as raw bytes; a member such as
    // std::string would break this at compile time.
    static_assert(std::is_trivially_copyable_v<CoilDimension>);
    static_assert(std::is_same_v<decltype(CoilDimension::geometrySet), std::uint8_t>);
    static_assert(std::is_same_v<decltype(CoilDimension::coefficientFile), char[500]>);
    const CoilDimension d;
    EXPECT_EQ(d.corrugationAreaFactor, 1.0);
    EXPECT_STREQ(d.coefficientFile, "NNN");
    // Slots follow the backup's own order, F1 F2 F3 F5 F6 F7 F4 F8 F9, so the 1.0 in slot 6
    // belongs to F4.
    const double backup[9] = {0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(d.factorBackup[i], backup[i]) << i;
    EXPECT_EQ(d.F1, 0.0);
    EXPECT_EQ(d.tubeType, 0);
    EXPECT_EQ(d.finType, 0);
    for (int i = 0; i < kRegionCount; ++i) EXPECT_EQ(d.region[i], 0.0) << i;
    EXPECT_EQ(d.flowPattern.pattern, 0);

    CoilDimension e;
    e.F1 = 3.0;
    // WetLength has index 21, so this write must show up, and later be cleared, in region[21].
    e.Acc(Region::WetLength) = 2.0;
    std::strcpy(e.coefficientFile, "plate.bin");
    e.Initialize();
    EXPECT_EQ(e.F1, 0.0);
    EXPECT_EQ(e.region[21], 0.0);
    EXPECT_STREQ(e.coefficientFile, "NNN");
}

TEST(CoilDimension, RegionNamesFollowTheRecordOrder)
{
    CoilDimension d;
    d.Acc(Region::TwoPhaseVolume) = 1.0;
    d.Acc(Region::LiquidHeat) = 17.0;
    d.Acc(Region::DryLength) = 20.0;
    EXPECT_EQ(d.region[1], 1.0);
    EXPECT_EQ(d.region[17], 17.0);
    EXPECT_EQ(d.region[20], 20.0);
    EXPECT_EQ(static_cast<int>(Region::AirConductance), 16);
    EXPECT_EQ(static_cast<int>(Region::TwoPhaseUA), 15);
}

TEST(CoilDimension, ZoneOrdersNameDistinctSummedAccumulators)
{
    bool seen[kRegionCount] = {};
    for (Region r : kZoneTotalOrder) {
        const int i = static_cast<int>(r);
        // A region listed twice would be added twice to the total, so each may appear once.
        EXPECT_FALSE(seen[i]) << i;
        seen[i] = true;
    }
    // Never summed: the working value, the value copied to the circuits and
    // the two cleared values.
    for (Region r : {Region::Work, Region::CircuitCopy, Region::Cleared8, Region::CoilUA})
        EXPECT_FALSE(seen[static_cast<int>(r)]);
    int condenser = 0;
    for (Region r : kCondenserRegions) {
        EXPECT_TRUE(seen[static_cast<int>(r)]);
        EXPECT_NE(r, Region::DryLength);
        EXPECT_NE(r, Region::WetLength);
        ++condenser;
    }
    // The count guards against a shortened list, which the loop's checks alone would accept.
    EXPECT_EQ(condenser, 16);
}

TEST(CoilDimension, RestoreBeforeSaveGivesTheBackupDefaults)
{
    CoilDimension d;
    // 7.0 differs from both defaults, 0.0 and 1.0, so a factor that RestoreFactors skipped would
    // show.
    d.F1 = d.F2 = d.F3 = d.F4 = d.F5 = d.F6 = d.F7 = d.F8 = d.F9 = 7.0;
    d.circuitFactors = 1;
    d.RestoreFactors();
    EXPECT_EQ(d.F3, 1.0);
    EXPECT_EQ(d.F7, 1.0);
    EXPECT_EQ(d.F4, 1.0);
    EXPECT_EQ(d.F8, 1.0);
    EXPECT_EQ(d.F9, 1.0);
    EXPECT_EQ(d.F1, 0.0);
    EXPECT_EQ(d.F2, 0.0);
    EXPECT_EQ(d.F5, 0.0);
    EXPECT_EQ(d.F6, 0.0);
    EXPECT_EQ(d.circuitFactors, 0);
}

TEST(CoilDimension, SaveThenRestoreRoundTripsEveryFactor)
{
    CoilDimension d;
    d.F1 = 1.1; d.F2 = 1.2; d.F3 = 1.3; d.F4 = 1.4; d.F5 = 1.5;
    d.F6 = 1.6; d.F7 = 1.7; d.F8 = 1.8; d.F9 = 1.9;
    d.boilingForm = 1;
    d.SaveFactors();
    EXPECT_EQ(d.boilingForm, 0);
    // F4 is stored seventh, after F7, hence 1.4 between 1.7 and 1.8.
    const double order[9] = {1.1, 1.2, 1.3, 1.5, 1.6, 1.7, 1.4, 1.8, 1.9};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(d.factorBackup[i], order[i]) << i;
    // Wiping the live factors proves that the restored values come from the backup.
    d.F1 = d.F2 = d.F3 = d.F4 = d.F5 = d.F6 = d.F7 = d.F8 = d.F9 = 0.0;
    d.RestoreFactors();
    EXPECT_EQ(d.F1, 1.1); EXPECT_EQ(d.F2, 1.2); EXPECT_EQ(d.F3, 1.3);
    EXPECT_EQ(d.F4, 1.4); EXPECT_EQ(d.F5, 1.5); EXPECT_EQ(d.F6, 1.6);
    EXPECT_EQ(d.F7, 1.7); EXPECT_EQ(d.F8, 1.8); EXPECT_EQ(d.F9, 1.9);
}

// Which factors each circuit setter moves; all others keep the saved value.
struct CircuitCase {
    const char* name;
    void (CoilDimension::*setter)(double);
    // Indexed by factor number less one, not by the backup's slot order.
    bool moves[9];  // F1..F9
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// raw bytes.
void PrintTo(const CircuitCase& c, std::ostream* os) { *os << c.name; }

class CircuitFactor : public ::testing::TestWithParam<CircuitCase> {};

TEST_P(CircuitFactor, SetsItsFactorsForOneCircuitOnly)
{
    const CircuitCase& c = GetParam();
    CoilDimension d;
    double* F[9] = {&d.F1, &d.F2, &d.F3, &d.F4, &d.F5, &d.F6, &d.F7, &d.F8, &d.F9};
    // Gives 1.0 to 1.8, all distinct and none equal to the 5.0 set later. The checks repeat the
    // same expression, so exact comparison holds.
    for (int i = 0; i < 9; ++i) *F[i] = 1.0 + 0.1 * i;
    d.SaveFactors();
    (d.*c.setter)(5.0);
    EXPECT_EQ(d.circuitFactors, 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(*F[i], c.moves[i] ? 5.0 : 1.0 + 0.1 * i) << "F" << i + 1;
    // Needs the earlier SaveFactors; without it the backup defaults would come back instead.
    d.RestoreFactors();
    EXPECT_EQ(d.circuitFactors, 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(*F[i], 1.0 + 0.1 * i) << "F" << i + 1;
}

// Together the four setters move F1 to F7 once each, and F8 and F9 stay fixed.
INSTANTIATE_TEST_SUITE_P(
    Setters, CircuitFactor,
    ::testing::Values(
        CircuitCase{"Factor0", &CoilDimension::LetCircuitFactor0, {true, false, false, false, true, false, false, false, false}},
        CircuitCase{"Factor1", &CoilDimension::LetCircuitFactor1, {false, false, false, true, false, false, false, false, false}},
        CircuitCase{"Factor2", &CoilDimension::LetCircuitFactor2, {false, true, false, false, false, true, false, false, false}},
        CircuitCase{"Factor3", &CoilDimension::LetCircuitFactor3, {false, false, true, false, false, false, true, false, false}}),
    [](const ::testing::TestParamInfo<CircuitCase>& i) { return std::string(i.param.name); });

}  // namespace
