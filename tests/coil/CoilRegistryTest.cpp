// The coil registry: fixed coils for the reserved ids, new coils with their
// defaults, erasing and the reset between tests.

#include <gtest/gtest.h>

#include "base/ProgramState.h"
#include "coil/CoilRegistry.h"

namespace {

// Tests share the one global CoilRegistry: GetCoilObject hands out a reference, creating an
// ordinary coil on first use, and Contains, Erase and Size then tell what the map holds. The exact
// sizes expected, 0 after the reserved ids and 1 after one new id, need an empty map at the start
// of the test. Edits go in through one reference and are read back through a later lookup, so a
// copy or a rebuilt coil would show the default tubeRows of 1.
TEST(CoilRegistry, ReservedIdsGiveTheSameFixedCoilAndNeverEnterTheMap)
{
    for (int id : gCoilRegistry::kReservedIds) {
        gCoil& first = GetCoilObject(id);
        first.tubeRows = 7;
        gCoil& second = GetCoilObject(id);
        EXPECT_EQ(&first, &second) << id;
        EXPECT_EQ(second.tubeRows, 7) << id;
        EXPECT_FALSE(CoilRegistry.Contains(id)) << id;
        EXPECT_FALSE(CoilRegistry.Erase(id)) << id;
        // The refused erase must also leave the fixed coil where it was.
        EXPECT_EQ(&GetCoilObject(id), &first) << id;
    }
    EXPECT_EQ(CoilRegistry.Size(), 0u);
    // The four are distinct coils.
    EXPECT_NE(&GetCoilObject(-3556), &GetCoilObject(-3555));
    EXPECT_NE(&GetCoilObject(-2556), &GetCoilObject(-2555));
    EXPECT_NE(&GetCoilObject(-3556), &GetCoilObject(-2556));
}

TEST(CoilRegistry, NewIdGivesAnUnbuiltCoilWithTheDefaults)
{
    // This lookup is what creates the coil, so it has to come before Contains.
    const gCoil& c = GetCoilObject(12);
    EXPECT_TRUE(CoilRegistry.Contains(12));
    EXPECT_EQ(c.circuitryFile, "NNN");
    EXPECT_TRUE(c.circuitryDescription.empty());
    EXPECT_EQ(c.segmentModel, 0);
    EXPECT_EQ(c.coilId, -1);
    EXPECT_EQ(c.buildStatus, 1);
    EXPECT_EQ(c.segmentsPerTube, 1);
    EXPECT_EQ(c.tubeCount, 1);
    EXPECT_EQ(c.circuitCount, 1);
    EXPECT_EQ(c.junctionCount, 2);
    EXPECT_EQ(c.tubeRows, 1);
    EXPECT_EQ(c.sectionCount, 1);
    EXPECT_EQ(c.headerValues[0], 0.0);
    EXPECT_EQ(c.headerValues[1], 0.0);
    EXPECT_TRUE(c.circuits.empty() && c.junctions.empty() && c.tubes.empty() && c.sections.empty());
    EXPECT_EQ(c.uniformInletState, 1);
    EXPECT_EQ(c.uniformInletFlow, 1);
    EXPECT_EQ(c.uaResult, 0);
    EXPECT_EQ(c.built, 0);
    EXPECT_EQ(c.airInitialization, 1);
    EXPECT_EQ(c.balancePressure, 0);
    EXPECT_EQ(c.spareSwitch, 0);
    EXPECT_EQ(c.balancingSection, 0);
    EXPECT_EQ(c.finCodeOverride, -250);
    for (double d : c.overrideFin) EXPECT_EQ(d, 0.0);
    EXPECT_EQ(c.airRelaxation, 0);
    EXPECT_EQ(c.outletPressureMode, 0);
    EXPECT_EQ(c.frontSegmentCount, 0.0);
    EXPECT_EQ(c.frontWeightSum, 0.0);
    EXPECT_EQ(c.orientation, 0);
    EXPECT_TRUE(c.sectionInletPressure.empty() && c.rowAirFlux.empty() && c.circuitAirH.empty());
    EXPECT_EQ(c.geometry.corrugationAreaFactor, 1.0);
    // A repeated lookup finds the same entry, which is why the size below stays 1.
    EXPECT_EQ(&GetCoilObject(12), &c);
    EXPECT_EQ(CoilRegistry.Size(), 1u);
}

TEST(CoilRegistry, EraseDestroysTheEntryAndTheNextUseStartsAfresh)
{
    GetCoilObject(5).tubeRows = 4;
    EXPECT_TRUE(CoilRegistry.Erase(5));
    EXPECT_FALSE(CoilRegistry.Contains(5));
    // False here also shows that the Contains call in between did not create the coil again.
    EXPECT_FALSE(CoilRegistry.Erase(5));
    EXPECT_EQ(GetCoilObject(5).tubeRows, 1);
}

TEST(CoilRegistry, ProgramResetEmptiesTheMapAndRenewsTheFixedCoils)
{
    GetCoilObject(1).tubeRows = 3;
    gCoil& fixed = GetCoilObject(-2555);
    fixed.tubeRows = 3;
    // The reference to the fixed coil is held across the reset: its values return to the defaults
    // in place, so its address stays valid, while the entry for id 1 is gone.
    ResetProgramState();
    EXPECT_EQ(CoilRegistry.Size(), 0u);
    EXPECT_EQ(GetCoilObject(-2555).tubeRows, 1);
    EXPECT_EQ(&GetCoilObject(-2555), &fixed);
}

}  // namespace
