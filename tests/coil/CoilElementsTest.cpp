// The coil's element records as a whole: orientation changes from the stored
// copies, flow-fraction normalisation, microchannel ports, releasing the
// elements and the circuit zone totals.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CircuitryWriter.h"
#include "base/ErrLog.h"
#include "coil/gCoil.h"
#include "tests/support/CaseNames.h"
#include "tests/support/CoilSections.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::Fixture;

// One circuit of three tubes with stored directions -1, 0 and 1 from
// junction 0 (the coil inlet) to junction 1 (the outlet), with two
// different end restrictions.
gCoil ThreeTubeCoil()
{
    // The counts are one section, two junctions, one circuit, three tubes and two segments per
    // tube.
    gCoil coil = coiltest::CoilWithElements(1, 2, 1, 3, 2);
    const int directions[3] = {-1, 0, 1};
    // The third argument is the previous tube: t - 1 gives -1, 0 and 1, so tube 0 has none and the
    // tubes form the chain 0, 1, 2.
    for (int t = 0; t < 3; ++t) coil.tubes[t].LetLayout(t, 0, t - 1, -1, -1, directions[t], 1);
    gCoil_Circuit& c = coil.circuits[0];
    c.tubes = {0, 1, 2};
    c.tubeCount = 3;
    c.inletJunction = 0;
    c.outletJunction = 1;
    // The two restrictions differ in all four fields, so a swap that misses one of them is noticed
    // by SameRestriction.
    c.inletRestriction = {0.001, 0.5, -999.0, 2.0};
    c.outletRestriction = {0.002, 0.7, 3.0, -999.0};
    c.storedFlowFraction = 1.0;
    // An entry of -1 stands for the coil's own connection instead of a circuit: junction 0 is fed
    // from outside and junction 1 leads out.
    coiltest::SetLists(coil.junctions[0], {-1}, {0});
    coiltest::SetLists(coil.junctions[1], {0}, {-1});
    // The stored tube list is not filled by hand here, although the orientation test reads it; it
    // has to come from these build steps.
    EXPECT_TRUE(coil.CheckCircuitry("test", "bad"));
    coil.AssignCircuitSections();
    EXPECT_EQ(coil.CompleteBuild("test"), 0);
    return coil;
}

bool SameRestriction(const gCoil_FlowRestriction& a, const gCoil_FlowRestriction& b)
{
    // Exact comparison is right here because the values are copied between the ends and never
    // calculated.
    return a.diameter == b.diameter && a.length == b.length && a.fixedDrop == b.fixedDrop &&
           a.dropCoefficient == b.dropCoefficient;
}

struct OrientationCase {
    const char* steps;  // R reverse, S restore to the stored orientation
};

// GoogleTest finds this overload by the argument's type and shows the steps in failure messages
// instead of the raw bytes.
void PrintTo(const OrientationCase& c, std::ostream* os)
{
    *os << c.steps;
}

class Orientation : public ::testing::TestWithParam<OrientationCase> {};

// The expected state depends on the last step alone, because both changes start from the stored
// copies. "RRR" must therefore end like "R", and "RRRS" like "S".
TEST_P(Orientation, FollowsTheLastChangeFromTheStoredCopies)
{
    gCoil coil = ThreeTubeCoil();
    // Copied by value before the first step, since the circuit's own restrictions may change
    // places during the steps.
    const gCoil_FlowRestriction a = coil.circuits[0].inletRestriction;
    const gCoil_FlowRestriction b = coil.circuits[0].outletRestriction;
    const std::string steps = GetParam().steps;
    for (char s : steps) {
        // Any letter other than R restores.
        if (s == 'R') coil.ReverseFlowDirection();
        else coil.RestoreFlowDirection();
    }
    // What each orientation holds, by hand: reversed, stored direction 1
    // gives 0 and anything else 1, lists and ends change places.
    struct Held {
        int directions[3];
        std::vector<int> tubes;
        int inlet, outlet;
        bool restrictionsSwapped;
        std::vector<int> lists[4];  // junction 0 in, out; junction 1 in, out
        int previous[3];
    };
    // The stored state is what ThreeTubeCoil sets up: tubes 0, 1, 2 with previous tubes -1, 0 and
    // 1.
    const Held stored = {{-1, 0, 1}, {0, 1, 2}, 0, 1, false, {{-1}, {0}, {0}, {-1}}, {-1, 0, 1}};
    // Reversed, the path runs 2, 1, 0: tube 2 has no previous tube, tube 1 follows 2 and tube 0
    // follows 1, which gives {1, 2, -1}. Directions -1, 0 and 1 become 1, 1 and 0. Junction 0 now
    // receives circuit 0 and leads out of the coil.
    const Held reversed = {{1, 1, 0}, {2, 1, 0}, 1, 0, true, {{0}, {-1}, {-1}, {0}}, {1, 2, -1}};
    // back() needs at least one step, so an empty string must not be added to the cases.
    const Held& h = steps.back() == 'R' ? reversed : stored;
    const gCoil_Circuit& c = coil.circuits[0];
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(coil.tubes[t].direction, h.directions[t]) << t;
        EXPECT_EQ(coil.tubes[t].previousTube, h.previous[t]) << t;
    }
    EXPECT_EQ(c.tubes, h.tubes);
    EXPECT_EQ(c.inletJunction, h.inlet);
    EXPECT_EQ(c.outletJunction, h.outlet);
    EXPECT_TRUE(SameRestriction(c.inletRestriction, h.restrictionsSwapped ? b : a));
    EXPECT_TRUE(SameRestriction(c.outletRestriction, h.restrictionsSwapped ? a : b));
    EXPECT_EQ(coil.junctions[0].inflow, h.lists[0]);
    EXPECT_EQ(coil.junctions[0].outflow, h.lists[1]);
    EXPECT_EQ(coil.junctions[1].inflow, h.lists[2]);
    EXPECT_EQ(coil.junctions[1].outflow, h.lists[3]);
    // The stored copies never move.
    EXPECT_EQ(c.storedTubes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(coil.tubes[0].storedDirection, -1);
    EXPECT_EQ(coil.junctions[0].storedInflow, std::vector<int>{-1});
    // The count is kept apart from the list, so it has to agree after a swap too.
    EXPECT_EQ(coil.junctions[0].inflowCount, static_cast<int>(coil.junctions[0].inflow.size()));
}

// Besides plain reversal and restoring, the cases cover repeated reversals, a restore with nothing
// to undo and a reversal after a restore.
const OrientationCase kOrientationCases[] = {{"R"}, {"RR"}, {"RRR"}, {"S"}, {"RS"}, {"RRRS"}, {"SR"}, {"RSRR"}};

INSTANTIATE_TEST_SUITE_P(Steps, Orientation, ::testing::ValuesIn(kOrientationCases),
                         [](const ::testing::TestParamInfo<OrientationCase>& info) {
                             // The steps serve as the test name, so they must be unique and hold
                             // only letters, digits or underscores.
                             return std::string(info.param.steps);
                         });

// This plain test can share the name Orientation with the parameterised fixture, whose instances
// run under "Steps/Orientation".
TEST(Orientation, FixtureCoilComesBackToItsStoredElements)
{
    gCoil coil;
    coil.circuitryFile = Fixture("coil/condenser_keyed.txt").string();
    ASSERT_EQ(coil.BuildwithFile(), 0) << HXErrLog.GetText();
    const std::string stored = coiltest::DumpElements(coil);
    coil.ReverseFlowDirection();
    const std::string reversed = coiltest::DumpElements(coil);
    // Without this check the comparisons below would also pass if reversing did nothing.
    EXPECT_NE(reversed, stored);
    coil.ReverseFlowDirection();
    EXPECT_EQ(coiltest::DumpElements(coil), reversed);  // reversing starts from the stored copies
    coil.RestoreFlowDirection();
    EXPECT_EQ(coiltest::DumpElements(coil), stored);
    // Reversed, each circuit enters at the air-inlet face (row 0).
    coil.ReverseFlowDirection();
    for (const gCoil_Circuit& c : coil.circuits) {
        EXPECT_EQ(coil.tubes[c.tubes.front()].row, 0);
        EXPECT_EQ(c.inletJunction, 1);
        EXPECT_EQ(coil.tubes[c.tubes.front()].previousTube, -1);
    }
}

// ---- Flow fractions ----

struct FractionCase {
    const char* name;
    std::vector<std::vector<int>> outflows;  // per junction
    std::vector<double> stored;              // per circuit
    int result;
    std::vector<double> expected;            // per circuit, when the result is 0
};

// Shows the case name in failure messages in place of the raw bytes of the structure.
void PrintTo(const FractionCase& c, std::ostream* os)
{
    *os << c.name;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// In OutletJunctionSkipped, junction 0 lists -1 first, so circuit 0 keeps its initial 0.0 despite
// the stored 7.0, while circuit 1 gives 0.25 / 0.25 = 1. NegativeFractionFails has a positive sum,
// 3 - 1 = 2, and must still fail because of the single negative value.
const FractionCase kFractionCases[] = {
    // Mean of 1, 2, 3 is 2; a lone circuit's mean is itself.
    {"AverageOnePerJunction", {{0, 1, 2}, {3}}, {1.0, 2.0, 3.0, 4.0}, 0, {0.5, 1.0, 1.5, 1.0}},
    {"OutletJunctionSkipped", {{-1, 0}, {1}}, {7.0, 0.25}, 0, {0.0, 1.0}},
    {"ZeroSumFails", {{0, 1}}, {0.0, 0.0}, -1, {}},
    {"NaNFails", {{0, 1}}, {kNaN, 1.0}, -1, {}},
    {"InfiniteFails", {{0}}, {std::numeric_limits<double>::infinity()}, -1, {}},
    {"NegativeSumFails", {{0, 1}}, {-1.0, -2.0}, -1, {}},
    {"NegativeFractionFails", {{0, 1}}, {3.0, -1.0}, -1, {}},
};

class FlowFractions : public ::testing::TestWithParam<FractionCase> {};

TEST_P(FlowFractions, AverageOneAtEveryJunctionOrFail)
{
    const FractionCase& f = GetParam();
    // The coil has as many junctions and circuits as the case lists, and no tubes: the fractions
    // need only the outflow lists and the stored values.
    gCoil coil =
        coiltest::CoilWithElements(1, static_cast<int>(f.outflows.size()), static_cast<int>(f.stored.size()), 0);
    for (std::size_t j = 0; j < f.outflows.size(); ++j) coiltest::SetLists(coil.junctions[j], {}, f.outflows[j]);
    for (std::size_t c = 0; c < f.stored.size(); ++c) coil.circuits[c].storedFlowFraction = f.stored[c];
    ASSERT_EQ(coil.NormalizeGrFac(), f.result);
    // A failing case has an empty expected list, so this loop checks nothing there. The comparison
    // allows for the rounding of the division by the mean.
    for (std::size_t c = 0; c < f.expected.size(); ++c) EXPECT_DOUBLE_EQ(coil.circuits[c].flowFraction, f.expected[c]);
}

INSTANTIATE_TEST_SUITE_P(Junctions, FlowFractions, ::testing::ValuesIn(kFractionCases),
                         miratest::NameFrom<&FractionCase::name>{});

// ---- Microchannel ports ----

TEST(MicrochannelPorts, EveryTubeOfTheSectionGetsItsPortsOnce)
{
    // Two sections, three junctions, three circuits, four tubes and three segments per tube.
    gCoil coil = coiltest::CoilWithElements(2, 3, 3, 4, 3);
    coil.circuits[0].tubes = {0, 1};
    coil.circuits[1].tubes = {2};
    coil.circuits[2].tubes = {3};  // belongs to section 1
    // Junction 0 feeds circuits 0 and 1, junction 1 collects them: each tube
    // is reached twice. Junction 2 is in section 1.
    coiltest::SetLists(coil.junctions[0], {-1}, {0, 1});
    coiltest::SetLists(coil.junctions[1], {0, 1}, {-1});
    coiltest::SetLists(coil.junctions[2], {}, {2});
    coil.junctions[2].section = 1;
    // The junctions' sections must be final before they are listed, so this follows the assignment
    // of junction 2 to section 1.
    for (int s = 0; s < 2; ++s) coil.ListSectionJunctions(s);
    coil.sections[0].geometry = miratest::MicrochannelSection();  // 12 ports per tube

    coil.LinkMicrochannelPorts(0);
    for (int t = 0; t < 3; ++t) {
        // MakePorts appends, so a tube handled once from each of its two junctions would hold 24
        // ports per segment instead of 12. portsMade records that the tube is done.
        EXPECT_EQ(coil.tubes[t].portsMade, 1) << t;
        for (const gCoil_Segment& s : coil.tubes[t].segments) {
            EXPECT_EQ(s.portCount, 12) << t;
            EXPECT_EQ(s.ports.size(), 12u) << t;
        }
    }
    EXPECT_EQ(coil.tubes[3].portsMade, 0);
    EXPECT_TRUE(coil.tubes[3].segments[0].ports.empty());
    // A segment without port records still has a portCount of 1, so the count must not be used as
    // the length of ports.
    EXPECT_EQ(coil.tubes[3].segments[0].portCount, 1);
    // A second call finds every tube done.
    coil.LinkMicrochannelPorts(0);
    EXPECT_EQ(coil.tubes[0].segments[0].ports.size(), 12u);
    // A new port is all zero.
    const gCoil_Port& p = coil.tubes[0].segments[2].ports[11];
    // Index 11 in the tube's last segment is the last of the 12 ports, so the final record is
    // checked as well.
    EXPECT_EQ(p.refIn.H, 0.0);
    EXPECT_EQ(p.airInT, 0.0);
    EXPECT_EQ(p.wetState, 0);
    EXPECT_EQ(p.frost[7], 0.0);
    // A section outside the list does nothing.
    coil.LinkMicrochannelPorts(5);
    // The coil has sections 0 and 1 only; asking for section 5 must leave tube 3, still without
    // ports, as it was.
    EXPECT_EQ(coil.tubes[3].portsMade, 0);
}

TEST(MicrochannelPorts, FreePortsReturnsTheCountToOne)
{
    gCoil_Segment s;
    s.MakePorts(4);
    s.MakePorts(2);  // appends
    // The count is that of the last call, 2, while the list has grown to 4 + 2 = 6.
    EXPECT_EQ(s.portCount, 2);
    EXPECT_EQ(s.ports.size(), 6u);
    s.FreePorts();
    EXPECT_EQ(s.portCount, 1);
    EXPECT_TRUE(s.ports.empty());
}

// ---- Releasing the elements ----

TEST(FreeElements, ReturnsTheCoilToUnbuiltKeepingCountsAndSwitches)
{
    gCoil coil;
    coil.circuitryFile = Fixture("coil/keyed_example.txt").string();
    ASSERT_EQ(coil.BuildwithFile(), 0) << HXErrLog.GetText();
    // built and orientation get values other than the 0 expected after the release, so the reset
    // can be seen.
    coil.built = 1;
    coil.orientation = 1;
    coil.segmentModel = 3;
    coil.circuitryDescription = "B,0,0,1,50,-256";
    coil.finCodeOverride = 4;
    coil.uniformInletFlow = 0;
    coil.FreeElements();
    EXPECT_TRUE(coil.circuits.empty() && coil.junctions.empty() && coil.tubes.empty() && coil.sections.empty());
    EXPECT_TRUE(coil.sectionInletPressure.empty() && coil.sectionOutletPressure.empty() &&
                coil.sectionInletEnthalpy.empty() && coil.rowAirFlux.empty() && coil.circuitAirFlux.empty() &&
                coil.circuitAirW.empty() && coil.circuitAirH.empty());
    // The next build reads the circuitry file.
    EXPECT_TRUE(coil.circuitryDescription.empty());
    EXPECT_EQ(coil.built, 0);
    EXPECT_EQ(coil.orientation, 0);
    // The counts outlive the lists: after a release tubeCount is 2 while tubes is empty, so loops
    // over the elements must not trust the counts.
    EXPECT_EQ(coil.tubeCount, 2);
    EXPECT_EQ(coil.junctionCount, 2);
    EXPECT_EQ(coil.segmentModel, 3);
    EXPECT_EQ(coil.finCodeOverride, 4);
    EXPECT_EQ(coil.uniformInletFlow, 0);
    EXPECT_EQ(coil.circuitryFile, Fixture("coil/keyed_example.txt").string());
    // The file builds again into the same elements.
    ASSERT_EQ(coil.BuildwithFile(), 0) << HXErrLog.GetText();
    // The same object can be built again after a release; no new coil is needed.
    EXPECT_EQ(coil.circuits[0].tubes, (std::vector<int>{0, 1}));
}

TEST(FreeElements, PerRecordReleasesEmptyTheirLists)
{
    gCoil_Tube t;
    t.segments.resize(3);
    t.segments[1].MakePorts(5);
    // Ports belong to their segments, so they go with them and need no separate FreePorts call.
    t.FreeSegments();
    EXPECT_TRUE(t.segments.empty());
    gCoil_Circuit c;
    c.tubes = {1, 2};
    c.storedTubes = {2, 1};
    // Both the working and the stored list have to go, or a later change of orientation could
    // bring back old tubes.
    c.FreeTubeList();
    EXPECT_TRUE(c.tubes.empty() && c.storedTubes.empty());
    gCoil_Junction j;
    j.inflow = {1};
    j.storedOutflow = {2};
    // One list of each kind is filled, a working inflow and a stored outflow, to show that the
    // release covers both.
    j.FreeLists();
    EXPECT_TRUE(j.inflow.empty() && j.storedOutflow.empty());
    gCoil_Section s;
    s.balance[0].assign(3, 1.0);
    s.balance[1].assign(3, 1.0);
    s.FreeJunctionArrays();
    EXPECT_TRUE(s.balance[0].empty() && s.balance[1].empty());
}

// ---- Records ----

TEST(ElementRecords, FreshRecordsCarryTheirDefaults)
{
    // A const object without an initialiser compiles only if its type has initialisers for its
    // members or a user-provided default constructor.
    const gCoil_Circuit c;
    EXPECT_EQ(c.equalNumber, -1);
    EXPECT_EQ(c.inletJunction, -1);
    EXPECT_EQ(c.outletJunction, -1);
    EXPECT_EQ(c.section, -1);
    EXPECT_EQ(c.spareInt, -1);
    EXPECT_EQ(c.spare, 0);
    EXPECT_EQ(c.inletRestriction.diameter, -999.0);
    EXPECT_EQ(c.storedOutletRestriction.dropCoefficient, -999.0);
    EXPECT_EQ(c.givenInlet[0], 0.0);
    const gCoil_Tube t;
    // Tube references start at -1 because 0 is a valid tube index.
    EXPECT_EQ(t.previousTube, -1);
    EXPECT_EQ(t.spareNeighbour, -1);
    EXPECT_EQ(t.upstream[1], -1);
    EXPECT_EQ(t.alternateUpstream[0], -1);
    // Tubes and junctions start in section 0, whereas a circuit starts at -1, without a section.
    EXPECT_EQ(t.section, 0);
    const gCoil_Junction j;
    EXPECT_EQ(j.refrigerantCode, 0);
    EXPECT_EQ(j.headerDiameter, 0.0);
    EXPECT_EQ(j.section, 0);
    const gCoil_Segment s;
    EXPECT_EQ(s.portCount, 1);
    EXPECT_TRUE(s.ports.empty());
    EXPECT_EQ(s.wetState, 0);
    const gCoil_Section sec;
    EXPECT_EQ(sec.junctionCount, 0);
    EXPECT_EQ(sec.geometry.corrugationAreaFactor, 1.0);
}

TEST(ElementRecords, ZoneTotalsFollowTheAccumulatorOrder)
{
    // ZoneTotalIndex must be the inverse of kZoneTotalOrder over its 18 entries; regions outside
    // that order answer -1.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(ZoneTotalIndex(kZoneTotalOrder[i]), i);
    EXPECT_EQ(ZoneTotalIndex(Region::Work), -1);
    EXPECT_EQ(ZoneTotalIndex(Region::CoilUA), -1);
    gCoil_Circuit c;
    // Zone returns a reference into zoneTotals. The values are the expected index plus one, so a
    // wrong slot is noticed: 13.0 must land at index 12.
    c.Zone<Region::VapourLength>() = 1.0;
    c.Zone<Region::LiquidHeat>() = 13.0;
    c.Zone<Region::DryLength>() = 16.0;
    c.Zone<Region::AirConductance>() = 18.0;
    // as_const selects the const overload, which must read the same slot as the writing one.
    EXPECT_EQ(std::as_const(c).Zone<Region::LiquidHeat>(), 13.0);
    EXPECT_EQ(c.zoneTotals[0], 1.0);
    EXPECT_EQ(c.zoneTotals[12], 13.0);
    EXPECT_EQ(c.zoneTotals[15], 16.0);
    EXPECT_EQ(c.zoneTotals[17], 18.0);
}

TEST(ElementRecords, CreateElementsSizesListsAndWorkLists)
{
    gCoil coil;
    // The five counts all differ, so a list sized from the wrong count is noticed.
    coil.sectionCount = 2;
    coil.junctionCount = 3;
    coil.circuitCount = 4;
    coil.tubeCount = 5;
    coil.tubeRows = 6;
    ASSERT_TRUE(coil.CreateElements());
    EXPECT_EQ(coil.sections.size(), 2u);
    EXPECT_EQ(coil.junctions.size(), 3u);
    EXPECT_EQ(coil.circuits.size(), 4u);
    EXPECT_EQ(coil.tubes.size(), 5u);
    EXPECT_EQ(coil.sectionInletPressure, std::vector<double>(2, 0.0));
    EXPECT_EQ(coil.sectionInletEnthalpy.size(), 2u);
    EXPECT_EQ(coil.rowAirFlux.size(), 6u);
    EXPECT_EQ(coil.circuitAirW, std::vector<double>(4, 0.0));
    // Segments are not made here; the caller sizes them for each tube, as CoilWithElements does.
    EXPECT_TRUE(coil.tubes[0].segments.empty());
    // Refused counts create nothing.
    gCoil bad;
    // A coil without sections is refused, and the refusal must come before any list is sized.
    bad.sectionCount = 0;
    EXPECT_FALSE(bad.CreateElements());
    EXPECT_TRUE(bad.sections.empty() && bad.junctions.empty());
}

}  // namespace
