// Circuitry files: the keyed example, the edge cases of the three layouts,
// one coil in every form giving the same elements, and malformed files
// refused with their row and without an access outside a list.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CircuitryWriter.h"
#include "base/ErrLog.h"
#include "coil/gCoil.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::Fixture;
using miratest::ReadFile;
using miratest::ScopedWorkDir;
using miratest::WriteFile;

// The accumulated error text for most refused files. It doesn't say what was wrong; that goes to a
// warning row in the log, which the malformed cases compare separately.
const std::string kFileWrong = "StructCond::StructCond.File Input Wrong";

// Builds coil from a file of the given name and text in the working folder.
int BuildFromText(gCoil& coil, const std::string& name, const std::string& text)
{
    // The name is relative, so the file lands in the current folder. Callers create a
    // ScopedWorkDir first, or the test would write wherever it was started.
    WriteFile(name, text);
    coil.circuitryFile = name;
    // 0 means the coil was built and 1 that the file was refused; the reason is then in HXErrLog.
    return coil.BuildwithFile();
}

// Builds from a stored file in place, so no working folder is needed. The path must also hold
// after a ScopedWorkDir has changed the folder, since the form tests call this in both situations.
int BuildFromFixture(gCoil& coil, const std::string& relative)
{
    coil.circuitryFile = Fixture(relative).string();
    return coil.BuildwithFile();
}

// The keyed example's text with its record lines and tube lines replaced.
std::string KeyedText(const std::string& records, const std::string& tubes = "0 0 -1 -1 -1 0 1 4 35 0.2\n"
                                                                             "1 0 0 -1 -1 1 1 4 35 0.2\n")
{
    // The two heading lines separate the records from the tube lines and -256 is the end marker.
    // `records` must end in a newline, or the first heading would join the last record.
    return records + "heading\nheading\n" + tubes + "-256\n";
}

// One circuit through tubes 0 and 1, from junction 0 to junction 1. After its first number the 'G'
// record gives 1 tube row, then, past a 0, 1 segment per tube, 1 circuit, 2 junctions, 2 tubes,
// list order 1 and 1 section. There is no '#' line here, so that callers can append their own;
// without one the build is refused.
const std::string kExampleRecords = "G,0,1,0,1,1,2,2,1,1\nJ,0,-1,0,0\nJ,1,0,-1,0\nC,0,-1,1.0,0;1\n";

TEST(CircuitryFile, KeyedExampleBuildsOneCircuitBetweenInletAndOutlet)
{
    gCoil coil;
    ASSERT_EQ(BuildFromFixture(coil, "coil/keyed_example.txt"), 0) << HXErrLog.GetText();
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_EQ(coil.sectionCount, 1);
    // The list sizes are asserted rather than expected, because the checks below index into the
    // lists and must not run on short ones.
    ASSERT_EQ(coil.sections.size(), 1u);
    ASSERT_EQ(coil.circuits.size(), 1u);
    ASSERT_EQ(coil.junctions.size(), 2u);
    ASSERT_EQ(coil.tubes.size(), 2u);
    EXPECT_EQ(coil.headerValues[0], 1.0);
    EXPECT_EQ(coil.headerValues[1], 5.0);

    const gCoil_Circuit& c = coil.circuits[0];
    EXPECT_EQ(c.tubes, (std::vector<int>{0, 1}));
    EXPECT_EQ(c.tubeCount, 2);
    EXPECT_EQ(c.inletJunction, 0);
    EXPECT_EQ(c.outletJunction, 1);
    // -1 stands for no equal circuit, as the second field of the 'C' record says.
    EXPECT_EQ(c.equalNumber, -1);
    EXPECT_EQ(c.flowFraction, 1.0);
    EXPECT_EQ(c.section, 0);
    EXPECT_EQ(c.spareInt, 0);
    // A 'C' record has no fields for these values, so they keep -999, the mark for a value not
    // given.
    EXPECT_EQ(c.givenInlet[0], -999.0);
    EXPECT_EQ(c.factors[3], -999.0);
    EXPECT_EQ(c.inletRestriction.diameter, -999.0);
    // The stored members hold the circuitry as it was read, beside the working members. Straight
    // after a build the two must agree.
    EXPECT_EQ(c.storedTubes, c.tubes);
    EXPECT_EQ(c.storedInletJunction, 0);
    EXPECT_EQ(c.storedOutletJunction, 1);

    const gCoil_Junction& in = coil.junctions[0];
    EXPECT_EQ(in.inflow, std::vector<int>{-1});  // the coil inlet
    EXPECT_EQ(in.outflow, std::vector<int>{0});
    // A 'J' record carries just a number, two lists and a section. The code -256 and the -999
    // values are therefore defaults, the same ones the positional twin writes out in its junction
    // lines.
    EXPECT_EQ(in.refrigerantCode, -256);
    EXPECT_EQ(in.headerDiameter, -999.0);
    EXPECT_EQ(in.storedInflow, in.inflow);
    const gCoil_Junction& out = coil.junctions[1];
    EXPECT_EQ(out.inflow, std::vector<int>{0});
    EXPECT_EQ(out.outflow, std::vector<int>{-1});  // the coil outlet
    EXPECT_EQ(out.index, 1);

    EXPECT_EQ(coil.tubes[0].direction, 0);
    EXPECT_EQ(coil.tubes[1].direction, 1);
    EXPECT_EQ(coil.tubes[1].storedDirection, 1);
    // The tube line gives 0 as the tube before tube 1, which matches the order of the circuit's
    // list 0;1.
    EXPECT_EQ(coil.tubes[1].previousTube, 0);
    for (const gCoil_Tube& t : coil.tubes) {
        EXPECT_EQ(t.section, 0);
        ASSERT_EQ(t.segments.size(), 1u);
        const gCoil_Segment& s = t.segments[0];
        // One tube line supplies several members: its 4 becomes both weight and mass flux, its 35
        // both inlet and boundary temperature, and its 0.2 both humidity and second boundary
        // value.
        EXPECT_EQ(s.airFlowWeight, 4.0);
        EXPECT_EQ(s.airMassFlux, 4.0);
        EXPECT_EQ(s.airInT, 35.0);
        EXPECT_EQ(s.boundaryT, 35.0);
        EXPECT_EQ(s.airInRH, 0.2);
        EXPECT_EQ(s.boundarySecond, 0.2);
    }
    // Both tubes lie in row 0 and have one segment, so the front holds 2 segments with weights 4 +
    // 4 = 8.
    EXPECT_EQ(coil.frontSegmentCount, 2.0);
    EXPECT_EQ(coil.frontWeightSum, 8.0);
    // Both junctions belong to section 0: two balance arrays of 2n-1 = 3.
    EXPECT_EQ(coil.sections[0].junctions, (std::vector<int>{0, 1}));
    EXPECT_EQ(coil.sections[0].balance[0].size(), 3u);
    EXPECT_EQ(coil.sections[0].balance[1].size(), 3u);
    EXPECT_EQ(coil.sectionInletPressure.size(), 1u);
    EXPECT_EQ(coil.rowAirFlux.size(), 1u);
    EXPECT_EQ(coil.circuitAirH.size(), 1u);
    // -250 means that the file replaces no fin data.
    EXPECT_EQ(coil.finCodeOverride, -250);
}

// With list order 0 the tube list 0;1 is stored as 1, 0 and the two lists of a 'J' record change
// roles. For junction 0 the lists -1 and 0 become outflow -1 and inflow 0, so circuit 0 now ends
// there and starts at junction 1.
TEST(CircuitryFile, ListOrderZeroReversesTubeListsAndKeepsTheJunctions)
{
    ScopedWorkDir dir;
    gCoil coil;
    // The first list of a 'J' record is now its outflow list.
    ASSERT_EQ(BuildFromText(coil, "order0.txt",
                            KeyedText("G,0,1,0,1,1,2,2,0,1\nJ,0,-1,0,0\nJ,1,0,-1,0\nC,0,-1,1.0,0;1\n#,0,U\n")),
              0)
        << HXErrLog.GetText();
    const gCoil_Circuit& c = coil.circuits[0];
    EXPECT_EQ(c.tubes, (std::vector<int>{1, 0}));
    // The reversal happens before the stored copies are taken, so both hold the turned order.
    EXPECT_EQ(c.storedTubes, (std::vector<int>{1, 0}));
    EXPECT_EQ(c.inletJunction, 1);
    EXPECT_EQ(c.outletJunction, 0);
    EXPECT_EQ(c.storedInletJunction, 1);
    EXPECT_EQ(c.storedOutletJunction, 0);
    EXPECT_EQ(coil.junctions[0].outflow, std::vector<int>{-1});
    EXPECT_EQ(coil.junctions[0].inflow, std::vector<int>{0});
    EXPECT_EQ(coil.junctions[1].outflow, std::vector<int>{0});
    EXPECT_EQ(coil.junctions[1].inflow, std::vector<int>{-1});
}

// The two fixtures describe one coil in opposite list orders. Comparing whole element dumps
// catches a difference in a member that the small example does not check.
TEST(CircuitryFile, ListOrderZeroOfTheFixtureCoilGivesTheStoredCircuitry)
{
    gCoil forward;
    gCoil reversed;
    ASSERT_EQ(BuildFromFixture(forward, "coil/condenser_keyed.txt"), 0) << HXErrLog.GetText();
    ASSERT_EQ(BuildFromFixture(reversed, "coil/condenser_keyed_reversed.txt"), 0) << HXErrLog.GetText();
    EXPECT_EQ(coiltest::DumpElements(reversed), coiltest::DumpElements(forward));
}

TEST(CircuitryFile, RecordReadersTakeTheirFields)
{
    // The coil gets eight circuits, so ids 0 to 7 can be linked and 8 is the first one beyond the
    // list.
    gCoil coil = coiltest::CoilWithElements(1, 2, 8, 8);
    // Whatever its number field says, the record fills the circuit it is given.
    EXPECT_EQ(coil.ReadCircuitRecord(2, ",3,-1,0.5,4>5>6\n"), 0);
    // The index comes from the argument 2, not from the 3 in the record's number field.
    EXPECT_EQ(coil.circuits[2].index, 2);
    EXPECT_EQ(coil.circuits[2].equalNumber, -1);
    EXPECT_EQ(coil.circuits[2].flowFraction, 0.5);
    EXPECT_EQ(coil.circuits[2].storedFlowFraction, 0.5);
    // Both '>' and ';' separate list items; the next record uses the semicolon.
    EXPECT_EQ(coil.circuits[2].tubes, (std::vector<int>{4, 5, 6}));
    // An item that is no number repeats the one before it (0 for a first).
    EXPECT_EQ(coil.ReadCircuitRecord(3, ",3,2,1.5,x;4;y;7\n"), 0);
    // Traced item by item: x has nothing before it and gives 0, 4 is read, y repeats the 4, and 7
    // is read.
    EXPECT_EQ(coil.circuits[3].tubes, (std::vector<int>{0, 4, 4, 7}));
    EXPECT_EQ(coil.circuits[3].equalNumber, 2);
    // Missing fields: equal number -1, fraction 0, no tubes.
    EXPECT_EQ(coil.ReadCircuitRecord(4, ",4\n"), 0);
    EXPECT_EQ(coil.circuits[4].equalNumber, -1);
    EXPECT_EQ(coil.circuits[4].flowFraction, 0.0);
    EXPECT_TRUE(coil.circuits[4].tubes.empty());

    // A 'J' record with one list leaves the other empty and the section 0.
    EXPECT_EQ(coil.ReadJunctionRecord(1, 0, ",0,-1;2;3\n"), 0);
    EXPECT_EQ(coil.junctions[0].inflow, (std::vector<int>{-1, 2, 3}));
    EXPECT_TRUE(coil.junctions[0].outflow.empty());
    EXPECT_EQ(coil.junctions[0].section, 0);
    // An inflow list names the circuits that end at the junction, so circuits 2 and 3 get it as
    // their outlet. The -1 is the coil inlet and links no circuit, and circuit 4 is not listed and
    // stays at -1.
    EXPECT_EQ(coil.circuits[2].outletJunction, 0);
    EXPECT_EQ(coil.circuits[3].outletJunction, 0);
    EXPECT_EQ(coil.circuits[4].outletJunction, -1);
    // Semicolons belong to lists, not to fields; the fourth field is the section.
    EXPECT_EQ(coil.ReadJunctionRecord(1, 1, ",1,x;5,6>7,3\n"), 0);
    // An unreadable first item of a junction list gives -1, the coil's own connection, where a
    // tube list would give 0.
    EXPECT_EQ(coil.junctions[1].inflow, (std::vector<int>{-1, 5}));
    EXPECT_EQ(coil.junctions[1].outflow, (std::vector<int>{6, 7}));
    EXPECT_EQ(coil.junctions[1].section, 3);
    // An outflow list works the other way round: the circuits it names start at this junction.
    EXPECT_EQ(coil.circuits[6].inletJunction, 1);
    // A circuit beyond the list is stored and refused, never linked.
    EXPECT_EQ(coil.ReadJunctionRecord(1, 1, ",1,8,0\n"), -1);
    // The list keeps the 8 although the call fails, so a caller must heed the -1 before it uses
    // the list as indices.
    EXPECT_EQ(coil.junctions[1].inflow, std::vector<int>{8});
    // The refused inflow item doesn't stop the rest of the record: the outflow list is still read
    // and links circuit 0.
    EXPECT_EQ(coil.circuits[0].inletJunction, 1);

    // The 'G' record: a missing field leaves it and the later ones alone.
    gCoil g;
    // The return value is the list order, not a status: 1 when the record ends before that field,
    // and -1 in the second call, where the field holds -1.
    EXPECT_EQ(g.ReadCoilRecord(",0,3,0,7\n"), 1);
    EXPECT_EQ(g.tubeRows, 3);
    EXPECT_EQ(g.segmentsPerTube, 7);
    // The record stops after the segments per tube, so the counts for circuits and junctions are
    // still those of a new coil.
    EXPECT_EQ(g.circuitCount, 1);
    EXPECT_EQ(g.junctionCount, 2);
    EXPECT_EQ(g.headerValues[1], 5.0);
    EXPECT_EQ(g.ReadCoilRecord(",0,3,0,7,4,5,6,-1,2\n"), -1);
    EXPECT_EQ(g.sectionCount, 2);
    EXPECT_EQ(g.tubeCount, 6);
}

// ---- Edge cases of the layouts ----

struct EdgeCase {
    const char* name;
    // The name also selects the reader: a name containing ".bin" is read as binary rows, the other
    // names in the table as text.
    const char* fileName;
    // The file: text, or the binary rows of a positional text.
    std::function<void(const std::string& fileName)> write;
    // Expected return of BuildwithFile, 0 or 1. The expected ErrFlag is derived from it.
    int result;
    std::string errors;  // accumulated error text of HXErrLog
    // Further checks on the built coil, null when there are none. They run after a successful
    // build, so they may index the element lists.
    std::function<void(const gCoil&)> check;
};

// GoogleTest finds this overload through the type's namespace and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

std::function<void(const std::string&)> Text(std::string text)
{
    // The text is captured by value, because the function is stored in a table and runs long after
    // the argument is gone.
    return [text](const std::string& name) { WriteFile(name, text); };
}

// The binary rows of the keyed example's positional twin, changed by `edit`
// and written with `extra` bytes after them.
std::function<void(const std::string&)> Binary(std::function<void(std::vector<std::vector<double>>&)> edit,
                                               std::size_t extra = 0)
{
    return [edit, extra](const std::string& name) {
        // The fixture is read when the case runs, not when the table is filled, so each call
        // starts from fresh rows and edits cannot leak between cases.
        auto rows = coiltest::BinaryRowsFromPositional(ReadFile(Fixture("coil/keyed_example_positional.txt")));
        // A null edit writes the twin's rows unchanged.
        if (edit) edit(rows);
        // Extra bytes fewer than one row leave a part row at the end of the file.
        coiltest::WriteBinaryRows(name, rows, extra);
    };
}

// The leading values of element lines of the keyed example's positional
// twin, to find their binary rows by.
const std::vector<double> kFirstTube = {0, 0, -1, -1, -1, 0, 1, 4, 35, 0.2};
// In a junction row positions 7 and 8 hold the lengths of the two lists and the lists follow from
// position 9: here 1 and 1, then -1 and 0.
const std::vector<double> kFirstJunction = {0, 0, -256, -999, -999, -999, -999, 1, 1, -1, 0};

// Sets value `k` of the row that begins with `lead`.
void SetAt(std::vector<std::vector<double>>& rows, const std::vector<double>& lead, std::size_t k, double value)
{
    // The values are compared exactly, which works because both sides come from the same decimal
    // texts. The lead is ten or eleven values long so that a count row or another element does not
    // match by chance.
    for (auto& r : rows)
        if (r.size() >= lead.size() && std::equal(lead.begin(), lead.end(), r.begin())) {
            // The changed position may lie within the lead, so the search ends at the first match
            // and the row need not match any longer.
            r[k] = value;
            return;
        }
    // Without this a lead that matches nothing would leave the rows valid, and the case would fail
    // later with a misleading message.
    ADD_FAILURE() << "no row begins with the values given";
}

// A coil of one circuit of one tube and no junctions needs exactly 16 rows:
// 10 empty (no junction rows before it), 11 the circuit, 12-13 empty, 14 the
// tube, 15 the end marker.
std::vector<std::vector<double>> SixteenRows()
{
    // A row is 500 doubles of 8 bytes, 4000 bytes in the file, however few of its values are used.
    std::vector<std::vector<double>> rows(16, std::vector<double>(500, 0.0));
    const double counts[8] = {1, 0, 1, 1, 1, 1, 1, 5};
    // Each count is the first value of a row of its own, in rows 1 to 8. The circuit count is in
    // row 3 and the tube count in row 5, the rows that the malformed binary cases change.
    for (int k = 0; k < 8; ++k) rows[1 + k][0] = counts[k];
    std::vector<double>& c = rows[11];
    c[1] = -1;   // equal number
    c[2] = 1.0;  // flow fraction
    // Positions 4 to 18 are circuit values that are not given, so they take -999 instead of the 0
    // the rows were filled with, which would count as a value.
    for (int k = 4; k < 19; ++k) c[k] = -999.0;
    c[19] = -1;  // no junctions
    c[20] = -1;
    // The list length is at position 21 and the tubes follow from position 22. The zero fill
    // already names tube 0 there, so nothing more is set.
    c[21] = 1;   // one tube: tube 0
    // The same field order as a text tube line: number, row, previous tube, two upstream tubes,
    // direction, the air mode, then weight, temperature and humidity.
    const double tube[10] = {0, 0, -1, -1, -1, 0, 1, 4, 35, 0.2};
    for (int k = 0; k < 10; ++k) rows[14][k] = tube[k];
    rows[15][0] = -256;
    return rows;
}

// The entries use kExampleRecords and kFileWrong while the program starts, so the table must stay
// below them in this file. The keyed reader goes by a line's first letter, which makes a
// 'Circuits' heading a 'C' record. With a circuit count of 1 the real record is then one too many;
// with a count of 2 the heading takes circuit 0 with fraction 0, and the fractions cannot be
// normalized.
const EdgeCase kEdgeCases[] = {
    {"OptionsWithoutFinData", "opt.txt", Text(KeyedText(kExampleRecords + "#,1\n")), 0, "",
     [](const gCoil& c) {
         // With no 'F' field the fin code keeps its no-override value and the fin dimensions stay
         // 0.
         EXPECT_EQ(c.finCodeOverride, -250);
         EXPECT_EQ(c.uniformInletState, 1);
         EXPECT_EQ(c.uniformInletFlow, 1);
         for (double d : c.overrideFin) EXPECT_EQ(d, 0.0);
     }},
    {"FinOverrideInchesToMetres", "fin.txt", Text(KeyedText(kExampleRecords + "#,0,U,F,3,0.5,14\n")), 0, "",
     [](const gCoil& c) {
         EXPECT_EQ(c.finCodeOverride, 3);
         // A value below 1 is taken as inches: 0.5 * 0.0254 = 0.0127 m. The 14 after it is not
         // below 1 and is kept as it is.
         EXPECT_DOUBLE_EQ(c.overrideFin[0], 0.0127);
         EXPECT_EQ(c.overrideFin[1], 14.0);
         EXPECT_EQ(c.overrideFin[2], 0.0);
         EXPECT_EQ(c.overrideFin[3], 0.0);
         EXPECT_EQ(c.overrideFin[4], 0.0);
     }},
    {"FinDimensionOfExactlyOneStays", "fin1.txt",
     Text(KeyedText(kExampleRecords + "#,0,U,F,2,1.0,0.01,2\n")), 0, "",
     [](const gCoil& c) {
         EXPECT_EQ(c.finCodeOverride, 2);
         // The boundary itself: 1.0 is not below 1 and is not converted, while the 0.01 after it
         // becomes 0.000254.
         EXPECT_EQ(c.overrideFin[0], 1.0);
         EXPECT_DOUBLE_EQ(c.overrideFin[1], 0.01 * 0.0254);
         EXPECT_EQ(c.overrideFin[2], 2.0);
     }},
    {"NoOptionLineLeavesNoTubeBlock", "nohash.txt", Text(KeyedText(kExampleRecords)), 1, kFileWrong, nullptr},
    {"TubeLabelShiftsTheTubeLine", "label.txt",
     Text(KeyedText(kExampleRecords + "#,0,U\n", "Tube 0 0 -1 -1 -1 0 1 4 35 0.2\n1 0 0 -1 -1 1 1 4 35 0.2\n")), 0,
     "",
     [](const gCoil& c) {
         // The label's 'e' is an unreadable number: every field moves one on.
         const gCoil_Tube& t = c.tubes[0];
         // The line is read as 0 (from the label), 0, 0, -1, -1, -1, 0, 1, 4, 35. The direction
         // thus gets an upstream -1, the weight gets the 1 and the temperature the 4; the final
         // 0.2 is left over.
         EXPECT_EQ(t.index, 0);
         EXPECT_EQ(t.row, 0);
         EXPECT_EQ(t.previousTube, 0);
         EXPECT_EQ(t.upstream[0], -1);
         EXPECT_EQ(t.upstream[1], -1);
         EXPECT_EQ(t.direction, -1);
         EXPECT_EQ(t.perSegmentData, 0);
         EXPECT_EQ(t.segments[0].airFlowWeight, 1.0);
         EXPECT_EQ(t.segments[0].airInT, 4.0);
         EXPECT_EQ(t.segments[0].airInRH, 35.0);
         // The shifted tube weighs 1 and the untouched second tube 4.
         EXPECT_EQ(c.frontWeightSum, 5.0);
     }},
    {"CircuitsHeadingIsACircuitRecord", "heading.txt",
     Text(KeyedText("G,0,1,0,1,1,2,2,1,1\nJ,0,-1,0,0\nJ,1,0,-1,0\nCircuits\nC,0,-1,1.0,0;1\n#,0,U\n")), 1, kFileWrong,
     nullptr},
    {"CircuitsHeadingTakesTheFirstCircuit", "heading2.txt",
     Text(KeyedText("G,0,1,0,1,2,2,2,1,1\nJ,0,-1,0,0\nJ,1,0,-1,0\nCircuits\nC,0,-1,1.0,0;1\n#,0,U\n")), 1,
     "gCoil::BuildwithFile.NormalizeGrFac", nullptr},
    {"FifteenBinaryRowsAreNoData", "fifteen.bin",
     Binary([](auto& rows) { rows.resize(15); }), 1, "gCoil::BuildwithBinary().no data", nullptr},
    {"SixteenRowsAndAPartRow", "sixteen.bin",
     [](const std::string& name) { coiltest::WriteBinaryRows(name, SixteenRows(), 100); }, 0, "",
     [](const gCoil& c) {
         EXPECT_EQ(c.circuits[0].tubes, std::vector<int>{0});
         // A circuit and its tubes get their section through the junctions. Without junctions
         // nothing assigns one, and both keep -256.
         EXPECT_EQ(c.circuits[0].section, -256);
         EXPECT_EQ(c.tubes[0].section, -256);
         // The 100 bytes after the last full row change nothing: the one tube's weight of 4 is the
         // whole sum.
         EXPECT_EQ(c.frontWeightSum, 4.0);
     }},
    {"PartRowIsNoEndMarker", "partrow.bin",
     [](const std::string& name) {
         // The end-marker row cut to its first 100 bytes, the -256 among
         // them: a part row is no row.
         Binary(nullptr)(name);
         // A row takes 4000 bytes, so cutting 3900 leaves 100, twelve whole doubles with the
         // marker first. A reader that accepted part rows would find the -256 and build the coil.
         std::filesystem::resize_file(name, std::filesystem::file_size(name) - 3900);
     },
     1, kFileWrong, nullptr},
    {"BinaryChosenByNameInside", "coil.binary.txt", Binary(nullptr), 0, "",
     [](const gCoil& c) {
         // The name ends in .txt but contains ".bin", which is enough to choose the binary reader.
         EXPECT_EQ(c.circuits[0].tubes, (std::vector<int>{0, 1}));
         EXPECT_EQ(c.frontWeightSum, 8.0);
     }},
    {"FirstOfTwoEqualCircuitsSuppliesTheLinks", "equal.txt",
     Text("G,0,2,0,1,6,2,6,1,1\nJ,0,-1,0;1;2;3;4;5,0\nJ,1,0;1;2;3;4;5,-1,0\n"
          "C,0,-1,1,0\nC,1,-1,1,1\nC,2,-1,1,2\nC,3,1,1,3\nC,4,-1,1,4\nC,5,1,1,5\n#,0,U\nh\nh\n"
          "0 0 -1 -1 -1 0 1 1 35 0.2\n1 0 -1 -1 -1 0 1 1 35 0.2\n2 0 -1 -1 -1 0 1 1 35 0.2\n"
          "3 1 -1 0 1 0 1 1 35 0.2\n4 1 -1 1 2 0 1 1 35 0.2\n5 1 -1 2 -1 0 1 1 35 0.2\n-256\n"),
     0, "",
     [](const gCoil& c) {
         // Circuits 3 and 5 both name circuit 1 as their equal. Tube 3 of circuit 3 has the
         // upstream tubes 0 and 1, tube 5 of circuit 5 has 2 and -1; seeing 0 and 1 here shows
         // that the first circuit won.
         EXPECT_EQ(c.tubes[1].alternateUpstream[0], 0);
         EXPECT_EQ(c.tubes[1].alternateUpstream[1], 1);
         // The links go to the alternate pair, and the tube's own upstream values from the file
         // are kept.
         EXPECT_EQ(c.tubes[1].upstream[0], -1);
         // The mark is set on the circuit that others refer to; circuit 0, which none names, stays
         // unmarked.
         EXPECT_EQ(c.circuits[1].equalLinked, 1);
         EXPECT_EQ(c.circuits[0].equalLinked, 0);
         // Tubes 0 to 2 are in row 0 and count as front, with one segment of weight 1 each; tubes
         // 3 to 5 in row 1 do not.
         EXPECT_EQ(c.frontSegmentCount, 3.0);
         EXPECT_EQ(c.frontWeightSum, 3.0);
     }},
    {"PerSegmentAirLines", "perseg.txt",
     Text("G,0,1,0,3,1,2,1,1,1\nJ,0,-1,0,0\nJ,1,0,-1,0\nC,0,-1,2.5,0\n#,0,U\nh\nh\n"
          "0 0 -1 -1 -1 0 -1 9 9 9\n1 30 0.5\n2 31 0.6\n3 32\n-256\n"),
     0, "",
     [](const gCoil& c) {
         const auto& s = c.tubes[0].segments;
         ASSERT_EQ(s.size(), 3u);
         // The -1 in the seventh field says that a line for each segment follows. Those lines
         // supply the air values, and the three 9s on the tube line are not used.
         EXPECT_EQ(s[0].airFlowWeight, 1.0);
         EXPECT_EQ(s[1].boundaryT, 31.0);
         EXPECT_EQ(s[1].airInRH, 0.6);
         EXPECT_EQ(s[2].airInT, 32.0);
         EXPECT_EQ(s[2].airInRH, 0.0);  // missing at the line end: left as it was
         EXPECT_EQ(c.frontSegmentCount, 3.0);
         // Three segments weighing 1, 2 and 3.
         EXPECT_EQ(c.frontWeightSum, 6.0);
         EXPECT_EQ(c.circuits[0].flowFraction, 1.0);  // a lone circuit's fraction averages 1
         // Normalizing changes the working fraction alone; the stored one keeps the file's 2.5.
         EXPECT_EQ(c.circuits[0].storedFlowFraction, 2.5);
     }},
    {"NoWeightGivesTheFloorSum", "noweight.txt",
     Text(KeyedText(kExampleRecords + "#,0,U\n", "0 0 -1 -1 -1 0 1 0 35 0.2\n1 0 0 -1 -1 1 1 -2 35 0.2\n")), 0, "",
     [](const gCoil& c) { EXPECT_EQ(c.frontWeightSum, 1e-6); }},
    // A value that is no number, in any element, refuses the input.
    {"NanAirWeightOfATube", "nanweight.bin", Binary([](auto& rows) { SetAt(rows, kFirstTube, 7, std::nan("")); }), 1,
     kFileWrong, nullptr},
    {"InfiniteHeaderDiameterOfAJunction", "infheader.bin",
     Binary([](auto& rows) { SetAt(rows, kFirstJunction, 3, -INFINITY); }), 1, kFileWrong, nullptr},
    {"MissingTextFile", "absent.txt", nullptr, 1, "StructCond::StructCond.File not found", nullptr},
    {"MissingBinaryFile", "absent.bin", nullptr, 1, "StructCond::StructCond.File not found", nullptr},
};

class CircuitryEdgeCase : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(CircuitryEdgeCase, BuildsOrFailsAsTheLayoutSays)
{
    const EdgeCase& c = GetParam();
    // Must come before the write and the build, as the case's file name is relative.
    ScopedWorkDir dir;
    // The missing-file cases have no writer, so the new folder stays empty.
    if (c.write) c.write(c.fileName);
    gCoil coil;
    coil.circuitryFile = c.fileName;
    EXPECT_EQ(coil.BuildwithFile(), c.result);
    // The text accumulates, so this also fails on an unexpected second error, or on any error at
    // all in a build that should succeed.
    EXPECT_EQ(HXErrLog.GetText(), c.errors);
    EXPECT_EQ(HXErrLog.ErrFlag, c.result == 0 ? 0 : 1);
    EXPECT_EQ(coil.built, 0);  // only the build entry marks a coil built
    // A refused file can leave the lists empty or partly filled, and the checks would index past
    // their ends.
    if (c.check && c.result == 0) c.check(coil);
}

// The case names become the test names, so they must be unique and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(Layouts, CircuitryEdgeCase, ::testing::ValuesIn(kEdgeCases),
                         miratest::NameFrom<&EdgeCase::name>{});

// ---- One coil, every form ----

struct FormCase {
    const char* name;
    const char* keyed;       // fixture of the keyed form
    const char* positional;  // fixture of its positional twin
    const char* form;        // "positional", "binary", "bin name", "keyed crlf", "positional crlf"
};

void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

// Expects text with plain newlines; a line that already ended in CR LF would get a second CR.
std::string WithCrlf(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

// The example covers the small layout, and the condenser adds several circuits, a second row and
// upstream links. Both files named in a row must describe the same coil, since the keyed one is
// the reference for the other.
const FormCase kForms[] = {
    {"ExamplePositional", "coil/keyed_example.txt", "coil/keyed_example_positional.txt", "positional"},
    {"ExampleBinary", "coil/keyed_example.txt", "coil/keyed_example_positional.txt", "binary"},
    {"ExampleKeyedCrlf", "coil/keyed_example.txt", "coil/keyed_example_positional.txt", "keyed crlf"},
    {"FixturePositional", "coil/condenser_keyed.txt", "coil/condenser_positional.txt", "positional"},
    {"FixtureBinary", "coil/condenser_keyed.txt", "coil/condenser_positional.txt", "binary"},
    {"FixtureBinaryFixtureFile", "coil/condenser_keyed.txt", "coil/condenser_positional.txt", "binary fixture"},
    {"FixtureKeyedCrlf", "coil/condenser_keyed.txt", "coil/condenser_positional.txt", "keyed crlf"},
    {"FixturePositionalCrlf", "coil/condenser_keyed.txt", "coil/condenser_positional.txt", "positional crlf"},
};

class CircuitryForms : public ::testing::TestWithParam<FormCase> {};

// The keyed form is built first as the reference, then the same coil from the form under test, and
// the two element dumps must be equal.
TEST_P(CircuitryForms, GiveTheElementsOfTheKeyedForm)
{
    const FormCase& c = GetParam();
    gCoil keyed;
    ASSERT_EQ(BuildFromFixture(keyed, c.keyed), 0) << HXErrLog.GetText();
    const std::string form = c.form;
    ScopedWorkDir dir;
    gCoil other;
    // BuildwithFile returns 0 or 1 here, so -1 shows a form name that matched no branch, and the
    // assertion below stops the test.
    int result = -1;
    if (form == "positional") {
        result = BuildFromFixture(other, c.positional);
    } else if (form == "binary") {
        // The positional text is the source of the binary rows, so text and binary differ in their
        // encoding and not in their values.
        coiltest::WriteBinaryRows("coil.bin", coiltest::BinaryRowsFromPositional(ReadFile(Fixture(c.positional))));
        other.circuitryFile = "coil.bin";
        result = other.BuildwithFile();
    } else if (form == "binary fixture") {
        // Reads the stored binary file instead of a fresh one, so the reader is also tested
        // without the test's own row writer.
        result = BuildFromFixture(other, "coil/condenser.bin");
    } else if (form == "keyed crlf") {
        result = BuildFromText(other, "crlf.txt", WithCrlf(ReadFile(Fixture(c.keyed))));
    } else if (form == "positional crlf") {
        result = BuildFromText(other, "crlf.txt", WithCrlf(ReadFile(Fixture(c.positional))));
    }
    ASSERT_EQ(result, 0) << HXErrLog.GetText();
    EXPECT_EQ(coiltest::DumpElements(other), coiltest::DumpElements(keyed));
}

INSTANTIATE_TEST_SUITE_P(SameCoil, CircuitryForms, ::testing::ValuesIn(kForms),
                         miratest::NameFrom<&FormCase::name>{});

// Compared byte for byte, so the stored binary file cannot drift from the text it stands for. If
// the positional fixture changes, the binary one has to be regenerated.
TEST(CircuitryFile, BinaryFixtureIsTheBinaryFormOfThePositionalTwin)
{
    ScopedWorkDir dir;
    coiltest::WriteBinaryRows("written.bin",
                              coiltest::BinaryRowsFromPositional(ReadFile(Fixture("coil/condenser_positional.txt"))));
    EXPECT_EQ(ReadFile("written.bin"), ReadFile(Fixture("coil/condenser.bin")));
}

TEST(CircuitryFile, FixtureCoilHasItsCountercrossflowCircuits)
{
    gCoil coil;
    ASSERT_EQ(BuildFromFixture(coil, "coil/condenser_keyed.txt"), 0) << HXErrLog.GetText();
    EXPECT_EQ(coil.tubeRows, 2);
    EXPECT_EQ(coil.tubeCount, 30);
    EXPECT_EQ(coil.segmentsPerTube, 10);
    ASSERT_EQ(coil.circuits.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const gCoil_Circuit& c = coil.circuits[k];
        // Asserted because front() and back() below need a list that is not empty.
        ASSERT_EQ(c.tubeCount, 10);
        // Enters in the back row, leaves at the air-inlet face.
        EXPECT_EQ(coil.tubes[c.tubes.front()].row, 1);
        EXPECT_EQ(coil.tubes[c.tubes.back()].row, 0);
        // Each circuit covers five tubes in either row. Circuit 1, for example, starts at tube 20
        // in the back row and ends at tube 5 in the front.
        EXPECT_EQ(c.tubes.front(), 15 + 5 * k);
        EXPECT_EQ(c.tubes.back(), 5 * k);
        EXPECT_EQ(c.inletJunction, 0);
        EXPECT_EQ(c.outletJunction, 1);
        EXPECT_EQ(c.flowFraction, 1.0);
    }
    // 15 front tubes of 10 segments of weight 1.
    EXPECT_EQ(coil.frontSegmentCount, 150.0);
    EXPECT_EQ(coil.frontWeightSum, 150.0);
    EXPECT_EQ(coil.junctions[0].outflow, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(coil.junctions[1].inflow, (std::vector<int>{0, 1, 2}));
    // Back-row tubes take their air from the two front tubes they sit between.
    EXPECT_EQ(coil.tubes[15].upstream[0], 0);
    EXPECT_EQ(coil.tubes[15].upstream[1], 1);
    // Tube 29 is the last of the back row and the front row ends at tube 14, so there is no second
    // tube to draw air from.
    EXPECT_EQ(coil.tubes[29].upstream[1], -1);
}

// ---- Malformed files ----

struct MalformedCase {
    const char* name;
    std::function<void(const std::string& fileName)> write;
    const char* fileName;
    // The exact accumulated text. It is mostly kFileWrong, and the normalizing error where a flow
    // fraction is missing or zero.
    std::string errors;
    const char* detail;  // the warning row's message, empty for none
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Replaces the first occurrence in a valid example. If `from` is not found, the text stays valid
// and builds, so the case fails visibly because it expects a refusal.
std::string ExampleWith(const std::string& from, const std::string& to)
{
    std::string text = KeyedText(kExampleRecords + "#,0,U\n");
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// As ExampleWith, for the positional twin. It runs while the table below is filled, so the fixture
// is read at program start.
std::string PositionalWith(const std::string& from, const std::string& to)
{
    std::string text = ReadFile(Fixture("coil/keyed_example_positional.txt"));
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Binary rows of the keyed example: 10-11 junctions, 13 the circuit, 16-17 the tubes.
std::function<void(const std::string&)> BinaryEdit(int row, int position, double value)
{
    // Row and position are used unchecked and must exist in the example. The two list cases go
    // just one value too far: 9 + 1 + 491 and 22 + 479 are both 501, in a row of 500.
    return Binary([=](auto& rows) { rows[row][position] = value; });
}

const MalformedCase kMalformed[] = {
    {"JunctionListsCircuitBeyondCount", Text(ExampleWith("J,0,-1,0,0", "J,0,-1,3,0")), "f.txt", kFileWrong, "line 2: circuit id beyond the circuit count"},
    {"CircuitListsTubeBeyondCount", Text(ExampleWith("C,0,-1,1.0,0;1", "C,0,-1,1.0,0;2")), "f.txt", kFileWrong, "circuit 0: tube 2 of 2"},
    {"CircuitListsNegativeTube", Text(ExampleWith("C,0,-1,1.0,0;1", "C,0,-1,1.0,0;-3")), "f.txt", kFileWrong, "circuit 0: tube -3 of 2"},
    {"EqualCircuitBeyondCount", Text(ExampleWith("C,0,-1,1.0", "C,0,4,1.0")), "f.txt", kFileWrong, "circuit 0: equal circuit 4 of 1"},
    {"JunctionSectionBeyondCount", Text(ExampleWith("J,1,0,-1,0", "J,1,0,-1,1")), "f.txt", kFileWrong, "junction 1: section 1 of 1"},
    {"JunctionRecordBeyondCount", Text(ExampleWith("J,1,0,-1,0", "J,1,0,-1,0\nJ,2,-1,-1,0")), "f.txt", kFileWrong, "line 4: 'J' record beyond the junction count or before the 'G' record"},
    {"CircuitRecordBeyondCount", Text(ExampleWith("C,0,-1,1.0,0;1", "C,0,-1,1.0,0;1\nC,1,-1,1.0,1")), "f.txt",
     kFileWrong, "line 5: 'C' record beyond the circuit count or before the 'G' record"},
    {"CircuitRecordBeforeCoilRecord", Text("C,0,-1,1.0,0;1\n" + ExampleWith("C,0,-1,1.0,0;1\n", "")), "f.txt",
     kFileWrong, "line 1: 'C' record beyond the circuit count or before the 'G' record"},
    {"JunctionRecordBeforeCoilRecord", Text("J,0,-1,0,0\n" + ExampleWith("J,0,-1,0,0\n", "")), "f.txt", kFileWrong, "line 1: 'J' record beyond the junction count or before the 'G' record"},
    {"UpstreamTubeBeyondCount", Text(ExampleWith("1 0 0 -1 -1 1", "1 0 0 2 -1 1")), "f.txt", kFileWrong, "tube 1: neighbour tube 2 of 2"},
    {"PreviousTubeBeyondCount", Text(ExampleWith("1 0 0 -1 -1 1", "1 0 9 -1 -1 1")), "f.txt", kFileWrong, "tube 1: neighbour tube 9 of 2"},
    {"TubeRowBeyondRows", Text(ExampleWith("1 0 0 -1 -1 1", "1 1 0 -1 -1 1")), "f.txt", kFileWrong, "tube 1: row 1 of 1"},
    {"TubeCountAboveCap", Text(ExampleWith("G,0,1,0,1,1,2,2,1,1", "G,0,1,0,1,1,2,100001,1,1")), "f.txt",
     kFileWrong, "tube count 100001 outside 0..100000"},
    {"SegmentsAboveCap", Text(ExampleWith("G,0,1,0,1,1,2,2,1,1", "G,0,1,0,1001,1,2,2,1,1")), "f.txt", kFileWrong, "segments per tube 1001 outside 0..1000"},
    {"SegmentTotalAboveCap", Text(ExampleWith("G,0,1,0,1,1,2,2,1,1", "G,0,1,0,1000,1,2,201,1,1")), "f.txt",
     kFileWrong, "segments 201000 outside 0..200000"},
    {"NegativeCircuitCount", Text(ExampleWith("G,0,1,0,1,1,2,2,1,1", "G,0,1,0,1,-1,2,2,1,1")), "f.txt", kFileWrong, "circuit count -1 outside 0..100000"},
    {"NoSection", Text(ExampleWith("G,0,1,0,1,1,2,2,1,1", "G,0,1,0,1,1,2,2,1,0")), "f.txt", kFileWrong, "section count 0 outside 1..20"},
    {"SectionsAboveCap", Text(PositionalWith("1 ! sections", "21 ! sections")), "f.txt", kFileWrong, "section count 21 outside 1..20"},
    {"MissingFraction", Text(ExampleWith("C,0,-1,1.0,0;1", "C,0,-1,none,0;1")), "f.txt",
     "gCoil::BuildwithFile.NormalizeGrFac", ""},
    {"PositionalZeroFraction", Text(PositionalWith("0 -1 1.0 0", "0 -1 0.0 0")), "f.txt",
     "gCoil::BuildwithFile.NormalizeGrFac", ""},
    {"BinaryNaNFraction", BinaryEdit(13, 2, std::nan("")), "f.bin", kFileWrong, "circuit 0: a value is not a number"},
    {"PositionalJunctionListShort", Text(PositionalWith("1 1 0 -1\n", "1 2 0 -1\n")), "f.txt", kFileWrong, "junction 1: circuit (unreadable) of 1"},
    {"PositionalCircuitListCountHuge", Text(PositionalWith(" 0 1 2 0 1\n", " 0 1 2000000000 0 1\n")), "f.txt",
     kFileWrong, "circuit 0: tube count"},
    {"PositionalCountNotAnInt", Text(PositionalWith("2 ! tubes", "1e300 ! tubes")), "f.txt", kFileWrong, "tube count (unreadable) outside 0..100000"},
    {"BinaryJunctionListPastTheRow", BinaryEdit(10, 8, 491.0), "f.bin", kFileWrong, "junction 0: lists run past the row"},
    {"BinaryCircuitListPastTheRow", BinaryEdit(13, 21, 479.0), "f.bin", kFileWrong, "circuit 0: tube list runs past the row"},
    {"BinaryNegativeListCount", BinaryEdit(11, 7, -2.0), "f.bin", kFileWrong, "junction 1: lists run past the row"},
    {"BinaryCircuitJunctionBeyondCount", BinaryEdit(13, 20, 2.0), "f.bin", kFileWrong, "circuit 0: junction 2 of 2"},
    {"BinaryTubeCountAboveRows", BinaryEdit(5, 0, 40.0), "f.bin", kFileWrong, "rows end in the tubes"},
    {"BinaryHugeCount", BinaryEdit(3, 0, 1e30), "f.bin", kFileWrong, "circuit count (unreadable) outside 0..100000"},
    {"BinaryWrongEndMarker", BinaryEdit(18, 0, -255.0), "f.bin", kFileWrong, ""},
    {"EqualCircuitWithOtherTubeCount",
     Text("G,0,1,0,1,2,2,3,1,1\nJ,0,-1,0;1,0\nJ,1,0;1,-1,0\nC,0,-1,1,0;1\nC,1,0,1,2\n#,0,U\nh\nh\n"
          "0 0 -1 -1 -1 0 1 1 35 0.2\n1 0 0 -1 -1 1 1 1 35 0.2\n2 0 -1 -1 -1 0 1 1 35 0.2\n-256\n"),
     "f.txt", kFileWrong, "circuit 1: equal circuit 0 has another tube count"},
    {"SecondCoilRecord", Text(ExampleWith("C,0,-1,1.0,0;1", "C,0,-1,1.0,0;1\nG,0,1,0,1,1,2,2,1,1")), "f.txt",
     kFileWrong, "line 5: a second 'G' record"},
    {"WrongEndMarker", Text(ExampleWith("-256", "-255")), "f.txt", kFileWrong, ""},
};

class MalformedCircuitry : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCircuitry, IsRefusedWithItsRowAndLeavesTheCoilUnbuilt)
{
    const MalformedCase& c = GetParam();
    ScopedWorkDir dir;
    c.write(c.fileName);
    // The log is written to a file because the warning row is not part of GetText().
    HXErrLog.SetFile("HXErrLog.htm");
    HXErrLog.PrintOn();
    gCoil coil;
    coil.circuitryFile = c.fileName;
    EXPECT_EQ(coil.BuildwithFile(), 1);
    EXPECT_EQ(HXErrLog.GetText(), c.errors);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_EQ(coil.built, 0);
    // The status records the failed build, while `built` stays 0 so that the coil does not pass
    // for a usable one.
    EXPECT_EQ(coil.buildStatus, 1);
    // Closed before it is read back, so that the rows are in the file.
    HXErrLog.Close();
    const std::string log = ReadFile("HXErrLog.htm");
    // A malformed file names its fault in a warning row before the error row.
    const std::size_t error = log.find("<TD>Error!</TD>");
    // Asserted, because the order check below compares against this position.
    ASSERT_NE(error, std::string::npos) << log;
    if (c.detail[0] == '\0') {
        EXPECT_EQ(log.find("<TD>Warning!</TD>"), std::string::npos) << log;
    } else {
        // Searching with the cell tags around it matches the whole message; "tube 2 of 2" alone
        // would also be found in "tube 2 of 20".
        const std::size_t detail = log.find(std::string("<TD>") + c.detail + "</TD>");
        EXPECT_NE(detail, std::string::npos) << log;
        EXPECT_LT(detail, error);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedCircuitry, ::testing::ValuesIn(kMalformed),
                         miratest::NameFrom<&MalformedCase::name>{});

TEST(CircuitryFile, LongElementLinesAreReadWhole)
{
    ScopedWorkDir dir;
    // A tube list of 1300 tubes: a record line of about 5200 characters.
    const int n = 1300;
    std::string list;
    // The numbers 0 to 1299 have 4090 digits and need 1299 separators, 5389 characters in all.
    for (int t = 0; t < n; ++t) list += (t == 0 ? "" : ">") + std::to_string(t);
    std::string text = "G,0,1,0,1,1,2," + std::to_string(n) + ",1,1\nJ,0,-1,0,0\nJ,1,0,-1,0\nC,0,-1,1.0," + list +
                       "\n#,0,U\nh\nh\n";
    ASSERT_GT(list.size(), 5000u);
    // The tubes form one chain in row 0: tube t names t - 1 as the tube before it, which gives
    // tube 0 the -1 for none.
    for (int t = 0; t < n; ++t)
        text += std::to_string(t) + " 0 " + std::to_string(t - 1) + " -1 -1 0 1 1 35 0.2\n";
    text += "-256\n";
    gCoil coil;
    ASSERT_EQ(BuildFromText(coil, "long.txt", text), 0) << HXErrLog.GetText();
    ASSERT_EQ(coil.circuits[0].tubeCount, n);
    // Checks every position, so a number cut in two at a buffer boundary would show up as a wrong
    // tube.
    for (int t = 0; t < n; ++t) ASSERT_EQ(coil.circuits[0].tubes[t], t);

    // A padded list item far beyond 2047 characters still belongs to its line.
    gCoil padded;
    // The 5000 blanks stand before the last item and belong to it, so the list still has two
    // items.
    ASSERT_EQ(BuildFromText(padded, "pad.txt", ExampleWith("C,0,-1,1.0,0;1", "C,0,-1,1.0,0;" + std::string(5000, ' ') + "1")),
              0)
        << HXErrLog.GetText();
    EXPECT_EQ(padded.circuits[0].tubes, (std::vector<int>{0, 1}));
}

// Outside Windows a backslash is an ordinary character in a file name, so the name must be
// converted before the file can be found.
TEST(CircuitryFile, WindowsFolderSeparatorsAreAccepted)
{
    ScopedWorkDir dir;
    std::filesystem::create_directory("sub");
    WriteFile("sub/coil.txt", ReadFile(Fixture("coil/keyed_example.txt")));
    coiltest::WriteBinaryRows("sub/coil.bin",
                              coiltest::BinaryRowsFromPositional(ReadFile(Fixture("coil/keyed_example_positional.txt"))));
    // Text and binary files are both tried, since each layout has to find its file under such a
    // name.
    for (const char* name : {"sub\\coil.txt", "sub\\coil.bin"}) {
        gCoil coil;
        coil.circuitryFile = name;
        EXPECT_EQ(coil.BuildwithFile(), 0) << name << ' ' << HXErrLog.GetText();
        // The sum of the keyed example, 4 + 4, shows that the file was not just found but read.
        EXPECT_EQ(coil.frontWeightSum, 8.0) << name;
    }
}

// Follows one fault through to the log: tube 7 where ids 0 and 1 exist. The row that explains it
// must come before the general error.
TEST(CircuitryFile, FaultRowNamesWhatIsWrong)
{
    ScopedWorkDir dir;
    HXErrLog.SetFile("HXErrLog.htm");
    HXErrLog.PrintOn();
    gCoil coil;
    EXPECT_EQ(BuildFromText(coil, "f.txt", ExampleWith("C,0,-1,1.0,0;1", "C,0,-1,1.0,0;7")), 1);
    HXErrLog.Close();
    const std::string log = ReadFile("HXErrLog.htm");
    // The message carries the circuit, the bad id and the count, which is enough to find the
    // mistake in the file.
    const std::size_t warning = log.find("circuit 0: tube 7 of 2");
    const std::size_t error = log.find("File Input Wrong");
    EXPECT_NE(warning, std::string::npos) << log;
    EXPECT_NE(error, std::string::npos) << log;
    // Positions in the log text give the order in which the rows were written.
    EXPECT_LT(warning, error);
}

}  // namespace
