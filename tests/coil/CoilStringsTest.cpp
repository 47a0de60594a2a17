// Circuitry description strings: the channel, pass and step generators laid
// out by hand, the generic string, and the strings that must be refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "coil/CoilRegistry.h"
#include "tests/support/CaseNames.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Puts the text into the coil that the registry gives for this id and builds it. The build result
// is not checked here, so a caller looks at buildStatus first. A coil that is already built
// ignores a new description, so a test that needs a second coil passes another id.
gCoil& Build(const std::string& text, int id = 71)
{
    gCoil& coil = GetCoilObject(id);
    coil.circuitryDescription = text;
    coil.BuildObject();
    return coil;
}

// Lists the rows in tube number order, not in flow order, so one matcher can check the whole
// layout.
std::vector<int> Rows(const gCoil& coil)
{
    std::vector<int> rows;
    for (const gCoil_Tube& t : coil.tubes) rows.push_back(t.row);
    return rows;
}

TEST(ChannelString, OneCondenserChannelInCounterFlowEntersAtTheLastRow)
{
    // After the letter come 0 for a condenser, 0 for counter flow, one channel, 50 rows and the
    // end marker -256.
    const gCoil& coil = Build("B,0,0,1,50,-256");
    ASSERT_EQ(coil.buildStatus, 0) << HXErrLog.GetText();
    EXPECT_EQ(coil.built, 1);
    ASSERT_EQ(coil.tubes.size(), 50u);
    EXPECT_EQ(coil.tubeRows, 50);
    EXPECT_EQ(coil.segmentsPerTube, 1);
    EXPECT_EQ(coil.circuits[0].tubes.front(), 0);
    // Tube numbers follow the refrigerant and row numbers follow the air. In counter flow the two
    // run against each other, so tube t lies in row 49 - t.
    EXPECT_EQ(coil.tubes[0].row, 49);
    EXPECT_EQ(coil.tubes[49].row, 0);
    // The air reaches tube 0 (row 49) from tube 1 (row 48).
    EXPECT_EQ(coil.tubes[0].upstream[0], 1);
    EXPECT_EQ(coil.tubes[0].upstream[1], 1);
    // Tube 49 lies in row 0, where the air enters, so -1 stands for no tube upstream.
    EXPECT_EQ(coil.tubes[49].upstream[0], -1);
    EXPECT_EQ(coil.tubes[0].previousTube, -1);
    EXPECT_EQ(coil.tubes[30].previousTube, 29);
    EXPECT_EQ(coil.tubes[0].segments[0].boundaryT, 0.0);
    EXPECT_EQ(coil.tubes[0].segments[0].airInT, 35.0);
    // Only row 0 counts as front: one tube of one segment gives 1, and its weight of 4 gives the
    // sum of 4.
    EXPECT_EQ(coil.frontSegmentCount, 1.0);
    EXPECT_EQ(coil.frontWeightSum, 4.0);

    // The second number is now 1, for parallel flow: tube t lies in row t and the air reaches tube
    // 49 from tube 48.
    const gCoil& parallel = Build("B,0,1,1,50,-256", 72);
    ASSERT_EQ(parallel.buildStatus, 0);
    EXPECT_EQ(parallel.tubes[0].row, 0);
    EXPECT_EQ(parallel.tubes[49].row, 49);
    EXPECT_EQ(parallel.tubes[49].upstream[0], 48);
    EXPECT_EQ(parallel.tubes[0].upstream[0], -1);
}

TEST(ChannelString, FourEvaporatorChannelsCopyTheFirst)
{
    const gCoil& coil = Build("B,1,0,4,10,-256");
    ASSERT_EQ(coil.buildStatus, 0) << HXErrLog.GetText();
    ASSERT_EQ(coil.circuits.size(), 4u);
    // The first circuit carries -1 because it copies no other; the later ones carry the number of
    // the circuit they equal.
    EXPECT_EQ(coil.circuits[0].equalNumber, -1);
    for (int c = 1; c < 4; ++c) EXPECT_EQ(coil.circuits[c].equalNumber, 0) << c;
    // Channel c owns tubes 10c to 10c + 9, so channel 2 has 20 to 29.
    EXPECT_THAT(coil.circuits[2].tubes, ElementsAre(20, 21, 22, 23, 24, 25, 26, 27, 28, 29));
    EXPECT_EQ(coil.tubes[20].row, 0);  // an evaporator in counter flow starts at row 0
    // Junction 0 feeds all four channels and junction 1 collects them. A -1 in a list marks the
    // side that is open to the coil's own inlet or outlet.
    EXPECT_THAT(coil.junctions[0].outflow, ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(coil.junctions[0].inflow, ElementsAre(-1));
    EXPECT_THAT(coil.junctions[1].outflow, ElementsAre(-1));
    // Each channel has one single-segment tube in row 0, so the count is 4 and the weights add up
    // to 4 x 4 = 16.
    EXPECT_EQ(coil.frontSegmentCount, 4.0);
    EXPECT_EQ(coil.frontWeightSum, 16.0);
    // Letters C and T (any case) give the same layout.
    EXPECT_EQ(Build("t,1,0,4,10,-256", 73).tubes.size(), 40u);
}

TEST(PassString, TwoPassesOfThreeAndTwoTubes)
{
    // The numbers after the letter are 0, five segments per tube, two passes, then ten places for
    // the tubes in each pass. Unused places hold 0 and must still be there: a string with nine is
    // refused below.
    const gCoil& coil = Build("M,0,5,2,3,2,0,0,0,0,0,0,0,0,-256");
    ASSERT_EQ(coil.buildStatus, 0) << HXErrLog.GetText();
    ASSERT_EQ(coil.tubes.size(), 5u);
    EXPECT_EQ(coil.segmentsPerTube, 5);
    // A junction stands before, between and after the passes, so two passes need three.
    EXPECT_EQ(coil.junctions.size(), 3u);
    // The flow turns round from pass to pass: tubes 0 to 2 run in direction 0, tubes 3 and 4 in
    // direction 1.
    for (int t = 0; t < 5; ++t) EXPECT_EQ(coil.tubes[t].direction, t < 3 ? 0 : 1) << t;
    // Copies stay within a pass. Circuit 3 opens the second pass and stands for itself, and
    // circuit 4 equals 3, not 0.
    const int equal[5] = {-1, 0, 0, -1, 3};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(coil.circuits[c].equalNumber, equal[c]) << c;
    EXPECT_THAT(coil.junctions[0].inflow, ElementsAre(-1));
    EXPECT_THAT(coil.junctions[0].outflow, ElementsAre(0, 1, 2));
    EXPECT_THAT(coil.junctions[1].inflow, ElementsAre(0, 1, 2));
    EXPECT_THAT(coil.junctions[1].outflow, ElementsAre(3, 4));
    EXPECT_THAT(coil.junctions[2].inflow, ElementsAre(3, 4));
    EXPECT_THAT(coil.junctions[2].outflow, ElementsAre(-1));
    EXPECT_EQ(coil.circuits[3].inletJunction, 1);
    EXPECT_EQ(coil.circuits[3].outletJunction, 2);
    // All five tubes are in the front row with five segments each: 5 x 5 = 25, and 25 x 4 = 100.
    EXPECT_EQ(coil.frontSegmentCount, 25.0);
    EXPECT_EQ(coil.frontWeightSum, 100.0);
    EXPECT_EQ(coil.tubes[4].segments[4].boundarySecond, 0.2);
}

TEST(StepString, TwoRowsOfTwoParallelCircuits)
{
    // Here the string gives two rows and one segment per tube. From the seventh field on come five
    // groups of three numbers: circuits, front-row tubes per circuit and pattern. Only the first
    // group is used: 2, 1, -1.
    const gCoil& coil = Build("F,0,2,1,1,1,2,1,-1,0,0,0,0,0,0,0,0,0,0,0,0,-256");
    ASSERT_EQ(coil.buildStatus, 0) << HXErrLog.GetText();
    EXPECT_THAT(Rows(coil), ElementsAre(0, 0, 1, 1));
    // Tubes are numbered along a row before the next row starts, so a circuit that goes straight
    // back from tube 0 continues at tube 2. With pattern -1 it enters in the front row.
    EXPECT_THAT(coil.circuits[0].tubes, ElementsAre(0, 2));
    EXPECT_THAT(coil.circuits[1].tubes, ElementsAre(1, 3));
    EXPECT_EQ(coil.circuits[1].equalNumber, 0);
    EXPECT_EQ(coil.tubes[2].previousTube, 0);
    EXPECT_EQ(coil.tubes[2].direction, 1);
}

TEST(StepString, LeadingStepsMergeIntoTheFirstPass)
{
    // Three steps of 4, 2 and 3 circuits in a single row. The fifth field, 2, says how many
    // leading steps share the first pass.
    const gCoil& coil = Build("F,0,1,1,2,1,4,1,1,2,1,1,3,1,1,0,0,0,0,0,0,-256");
    ASSERT_EQ(coil.buildStatus, 0) << HXErrLog.GetText();
    // Three separate passes would need four junctions; with the first two steps merged there are
    // three.
    ASSERT_EQ(coil.junctions.size(), 3u);
    // The merged pass holds 4 + 2 = 6 circuits, numbered 0 to 5, all between junctions 0 and 1.
    EXPECT_THAT(coil.junctions[0].outflow, ElementsAre(0, 1, 2, 3, 4, 5));
    EXPECT_THAT(coil.junctions[1].inflow, ElementsAre(0, 1, 2, 3, 4, 5));
    EXPECT_THAT(coil.junctions[1].outflow, ElementsAre(6, 7, 8));
    EXPECT_THAT(coil.junctions[2].inflow, ElementsAre(6, 7, 8));
    EXPECT_EQ(coil.circuits[4].equalNumber, -1);  // first of step 1
    // Copies are made within a step and not across the merged pass, so circuit 5 equals 4 and not
    // 0.
    EXPECT_EQ(coil.circuits[5].equalNumber, 4);
    EXPECT_EQ(coil.circuits[7].equalNumber, 6);
}

// 40 tubes in two staggered rows of 20, four segments each, four
// counter-flow circuits of five front-row tubes: each circuit enters in
// row 1 and comes back through row 0.
TEST(StepString, FourCounterFlowCircuitsOfFortyTubes)
{
    const gCoil& coil = Build("F,0,2,4,1,1,4,5,1,0,0,0,0,0,0,0,0,0,0,0,0,-256");
    ASSERT_EQ(coil.buildStatus, 0) << HXErrLog.GetText();
    ASSERT_EQ(coil.tubes.size(), 40u);
    ASSERT_EQ(coil.circuits.size(), 4u);
    for (int t = 0; t < 40; ++t) EXPECT_EQ(coil.tubes[t].row, t < 20 ? 0 : 1) << t;
    for (int q = 0; q < 4; ++q) {
        // The first front-row column of circuit q. For q = 1, b is 5 and the circuit runs 25 to 29
        // in row 1, then 9 down to 5 in row 0.
        const int b = 5 * q;
        EXPECT_THAT(coil.circuits[q].tubes,
                    ElementsAre(20 + b, 21 + b, 22 + b, 23 + b, 24 + b, 4 + b, 3 + b, 2 + b, 1 + b, b))
            << q;
        EXPECT_EQ(coil.circuits[q].equalNumber, q == 0 ? -1 : 0) << q;
        EXPECT_EQ(coil.tubes[20 + b].previousTube, -1);
        // The circuit changes rows here: its fifth tube, 24 + b, leads to the tube in the same
        // column of row 0.
        EXPECT_EQ(coil.tubes[4 + b].previousTube, 24 + b);
        EXPECT_EQ(coil.tubes[b].previousTube, 1 + b);
        EXPECT_EQ(coil.tubes[4 + b].direction, 1);  // flow position 5
    }
    // Staggered: an odd row takes its air from the tube before and the tube
    // below; the first tube of the row gets the last column of its step.
    EXPECT_EQ(coil.tubes[27].upstream[0], 6);
    // Tube 27 is column 7 of row 1, so its air comes from front tubes 6 and 7.
    EXPECT_EQ(coil.tubes[27].upstream[1], 7);
    // Column 0 has no tube before it, so the first entry wraps to column 4, the last of the five
    // front tubes the step gives each circuit, and not to column 19.
    EXPECT_EQ(coil.tubes[20].upstream[0], 4);
    EXPECT_EQ(coil.tubes[20].upstream[1], 0);
    EXPECT_EQ(coil.tubes[3].upstream[0], -1);
    EXPECT_EQ(coil.tubes[27].alternateUpstream[0], 6);
    // 20 front tubes of four segments give 80, and 80 x 4 = 320.
    EXPECT_EQ(coil.frontSegmentCount, 80.0);
    EXPECT_EQ(coil.frontWeightSum, 320.0);
}

// The generic string of a one-circuit coil: tube 0 then tube 1 (reversed)
// from the coil inlet at junction 0 to the outlet at junction 1.
const char* kGenericTwoTubes =
    "S,2,1,1,2,1,1.0,5.0,"
    "0,0,-256,-999,-999,-999,-999,1,1,-1,0,"
    "1,0,-256,-999,-999,-999,-999,1,1,0,-1,"
    "0,-1,1.0,-999,-999,-999,0,1,2,0,1,"
    "0,0,-1,-1,-1,0,1,4,35,0.2,"
    "1,0,0,-1,-1,1,1,4,35,0.2,-256";

TEST(GenericString, BuildsEveryElementAsListed)
{
    // After the header the string lists two junctions, one circuit and two tubes, with the end
    // marker last.
    const gCoil& coil = Build(kGenericTwoTubes);
    ASSERT_EQ(coil.buildStatus, 0) << HXErrLog.GetText();
    EXPECT_EQ(coil.sections.size(), 1u);
    EXPECT_EQ(coil.headerValues[1], 5.0);
    EXPECT_THAT(coil.circuits[0].tubes, ElementsAre(0, 1));
    // The circuit's own entry is in the short form; the section number 0 appears in the junction
    // entries, as their second number.
    EXPECT_EQ(coil.circuits[0].section, 0);
    // The -999 entries must come through as given and not be replaced by a computed value.
    EXPECT_EQ(coil.circuits[0].factors[0], -999.0);
    EXPECT_EQ(coil.circuits[0].inletRestriction.diameter, -999.0);
    EXPECT_EQ(coil.tubes[1].direction, 1);
    EXPECT_EQ(coil.tubes[1].storedDirection, 1);
    EXPECT_EQ(coil.tubes[1].segments[0].boundarySecond, 0.2);
    // Both tubes are listed in row 0 with one segment each, so the count is 2 and the weights add
    // up to 8.
    EXPECT_EQ(coil.frontSegmentCount, 2.0);
    EXPECT_EQ(coil.frontWeightSum, 8.0);
}

TEST(GenericString, NegativeRowsAnnounceTheExtendedCircuitFields)
{
    // The -1 in the header stands before the real row count, 1. It makes the circuit entry longer:
    // a spare integer, four factors, then four numbers for each restriction.
    const std::string text =
        "S,2,1,-1,1,2,1,1.0,5.0,"
        "0,0,-256,-999,-999,-999,-999,1,1,-1,0,"
        "1,0,-256,-999,-999,-999,-999,1,1,0,-1,"
        "0,-1,1.0,7,1.1,1.2,1.3,1.4,0.001,0.5,2.5,3.5,0.002,0.6,4.5,5.5,-999,-999,-999,0,1,2,0,1,"
        "0,0,-1,-1,-1,0,-1,9,9,9,4,30,0.5,"
        "1,0,0,-1,-1,1,1,4,35,0.2,-256";
    const gCoil& coil = Build(text);
    ASSERT_EQ(coil.buildStatus, 0) << HXErrLog.GetText();
    const gCoil_Circuit& c = coil.circuits[0];
    // Each number in the long entry is different, so a field read one place too early or late
    // fails a check.
    EXPECT_EQ(c.spareInt, 7);
    EXPECT_EQ(c.factors[3], 1.4);
    EXPECT_EQ(c.inletRestriction.diameter, 0.001);
    EXPECT_EQ(c.inletRestriction.dropCoefficient, 2.5);
    EXPECT_EQ(c.inletRestriction.fixedDrop, 3.5);
    EXPECT_EQ(c.outletRestriction.length, 0.6);
    // The stored copy of the outlet restriction must hold the listed value too.
    EXPECT_EQ(c.storedOutletRestriction.fixedDrop, 5.5);
    // Tube 0 gives its segment's own data.
    EXPECT_EQ(coil.tubes[0].segments[0].airFlowWeight, 4.0);
    EXPECT_EQ(coil.tubes[0].segments[0].boundaryT, 30.0);
}

// One refused string; the name labels the generated test and the text goes to Build.
struct BadCircuitry {
    const char* name;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The cut at 80
// characters matters for the long channel string, which has 502.
void PrintTo(const BadCircuitry& c, std::ostream* os) { *os << c.name << ": " << c.text.substr(0, 80); }

class CircuitryStringRefused : public ::testing::TestWithParam<BadCircuitry> {};

TEST_P(CircuitryStringRefused, LeavesAnUnbuiltCoilWithAnEmptyDescription)
{
    // The error log is shared, so it is emptied before the build; the flag and both messages below
    // can then only come from this string.
    HXErrLog.Reset();
    const gCoil& coil = Build(GetParam().text);
    EXPECT_EQ(coil.buildStatus, 1);
    EXPECT_EQ(coil.built, 0);
    EXPECT_TRUE(coil.circuitryDescription.empty());
    EXPECT_TRUE(coil.tubes.empty());
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    // Both levels must leave their message: the string reader that finds the fault and BuildObject
    // that called it.
    EXPECT_THAT(HXErrLog.GetText(), HasSubstr("gCoil::BuildwithString.String Input Wrong"));
    EXPECT_THAT(HXErrLog.GetText(), HasSubstr("gCoil::BuildObject.Data String Input Wrong"));
}

// Makes a valid channel string with exactly restLength characters after "B,". The core has 13
// characters and is padded in pairs, with one space if a character is still lacking: 499 takes 243
// pairs, 500 takes the same and a space. A length under 13 leaves the core as it is.
std::string LongChannelString(std::size_t restLength)
{
    std::string rest = "0,0,1,50,-256";
    while (rest.size() + 2 <= restLength) rest += ",0";
    while (rest.size() < restLength) rest += " ";
    return "B," + rest;
}

// Each row breaks one rule of a string kind. The generic rows edit the first match of a piece of
// kGenericTwoTubes, so that piece must stay in the string: std::string::replace throws if find
// returns npos. The short row drops the last five characters, ",-256".
const BadCircuitry kBadCircuitry[] = {
    {"nine M counts", "M,0,5,2,3,2,0,0,0,0,0,0,0,-256"},
    {"eleven passes", "M,0,1,11,1,1,1,1,1,1,1,1,1,1,-256"},
    {"pass without circuits", "M,0,5,2,3,0,0,0,0,0,0,0,0,0,-256"},
    {"negative pass count", "M,0,5,-1,3,2,0,0,0,0,0,0,0,0,-256"},
    {"negative tube count", "M,0,5,1,3,-2,0,0,0,0,0,0,0,0,-256"},
    {"pattern 3", "F,0,2,1,1,1,2,1,3,0,0,0,0,0,0,0,0,0,0,0,0,-256"},
    {"pattern 2 with two front tubes", "F,0,2,1,1,1,2,2,2,0,0,0,0,0,0,0,0,0,0,0,0,-256"},
    {"pattern minus 2 with two front tubes", "F,0,2,1,1,1,2,2,-2,0,0,0,0,0,0,0,0,0,0,0,0,-256"},
    {"rows 0 in steps", "F,0,0,1,1,1,2,1,-1,0,0,0,0,0,0,0,0,0,0,0,0,-256"},
    {"six steps", "F,0,2,1,6,1,2,1,-1,0,0,0,0,0,0,0,0,0,0,0,0,-256"},
    {"step count past the circuits", "F,0,2,1,3,1,4,1,1,0,0,0,3,1,1,0,0,0,0,0,0,-256"},
    {"negative circuits", "F,0,2,1,1,1,-2,1,1,0,0,0,0,0,0,0,0,0,0,0,0,-256"},
    {"rows 0 in channels", "B,0,0,2,0,-256"},
    {"negative channels", "C,0,0,-2,10,-256"},
    {"channel marker missing", "B,0,0,2,10"},
    {"channel marker wrong", "B,0,0,2,10,-255"},
    {"channel field not a number", "B,0,0,two,10,-256"},
    {"500 characters", LongChannelString(500)},
    {"separators only", ",;,"},
    {"generic section 1", std::string(kGenericTwoTubes).replace(std::string(kGenericTwoTubes).find(",1,0,-256"), 9,
                                                                  ",1,1,-256")},
    {"generic one circuit equal to 0",
     std::string(kGenericTwoTubes).replace(std::string(kGenericTwoTubes).find("0,-1,1.0"), 8, "0,0,1.0")},
    {"generic short", std::string(kGenericTwoTubes).substr(0, std::string(kGenericTwoTubes).size() - 5)},
    {"generic tube id out of range",
     std::string(kGenericTwoTubes).replace(std::string(kGenericTwoTubes).find(",2,0,1,"), 7, ",2,0,5,")},
};

// GoogleTest needs different test names within a suite, so two rows may not share a name.
INSTANTIATE_TEST_SUITE_P(Cases, CircuitryStringRefused, ::testing::ValuesIn(kBadCircuitry),
                         miratest::NameFrom<&BadCircuitry::name>{});

TEST(ChannelString, TextOf499CharactersAfterTheLetterBuilds)
{
    // The longest text that is accepted; one character more is the 500 row of the refused strings.
    // It also shows that fields after the end marker do no harm.
    const std::string text = LongChannelString(499);
    ASSERT_EQ(text.size(), 501u);
    EXPECT_EQ(Build(text).buildStatus, 0) << HXErrLog.GetText();
}

TEST(BuildObject, BuiltCoilIsNotBuiltAgainAndBuildClearsTheGeometryFlags)
{
    gCoil& coil = Build("B,0,0,2,3,-256");
    ASSERT_EQ(coil.buildStatus, 0);
    // A mark to tell whether the second call builds: a build would set it back to 0. The new
    // description would give 25 tubes instead of 2 x 3 = 6.
    coil.sections[0].geometry.geometrySet = 1;
    coil.circuitryDescription = "B,0,0,5,5,-256";
    coil.BuildObject();
    EXPECT_EQ(coil.buildStatus, 0);
    EXPECT_EQ(coil.tubes.size(), 6u);
    EXPECT_EQ(coil.sections[0].geometry.geometrySet, 1);

    // An id not used before in this test gives an unbuilt coil, so here the build does run and
    // puts back the flags set against their defaults.
    gCoil& fresh = GetCoilObject(75);
    fresh.uniformInletState = 0;
    fresh.balancePressure = 1;
    fresh.circuitryDescription = "B,0,0,2,3,-256";
    fresh.BuildObject();
    EXPECT_EQ(fresh.uniformInletState, 1);
    EXPECT_EQ(fresh.balancePressure, 0);
    EXPECT_EQ(fresh.sections[0].geometry.geometrySet, 0);
}

}  // namespace

#include <cstdlib>
#include <sstream>

#include "tests/coil/CircuitryWriter.h"
#include "tests/support/TestSupport.h"

namespace {

// The generic string of a positional circuitry file: its header values
// without the section count, then every number of its element lines in
// order, with the circuits in their extended form (the file gives every
// circuit field).
std::string GenericFromPositional(const std::string& file)
{
    // The text must have a line that starts with '#', as everything up to and including the first
    // such line is skipped, and at least eight lines after it that start with a number, because
    // headers is indexed up to 7 without a check.
    std::istringstream in(file);
    std::string line;
    while (std::getline(in, line) && line.rfind('#', 0) != 0) {
    }
    std::vector<std::string> headers;
    std::vector<std::string> numbers;
    // Takes the numbers at the start of a line and stops at the first word that is not wholly a
    // number, so "4 0.5 tubes" gives 4 and 0.5. The words are kept as text, so no digits are lost
    // on the way into the string.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        std::vector<std::string> leading;
        while (words >> word) {
            char* end = nullptr;
            std::strtod(word.c_str(), &end);
            // The first test catches a word with no number in it, the second a number with
            // something behind it, such as "3x".
            if (end == word.c_str() || *end != '\0') break;
            leading.push_back(word);
        }
        if (leading.empty()) continue;
        // The first eight lines with a number are header lines and give one value each; later
        // lines give all their leading numbers.
        if (headers.size() < 8)
            headers.push_back(leading[0]);
        else
            numbers.insert(numbers.end(), leading.begin(), leading.end());
    }
    // headers[0], the section count, has no place in the string. The -1 goes before the row count
    // in headers[3]. No end marker is added, so the string ends with the last number of the file.
    std::string text = "S," + headers[1] + "," + headers[2] + ",-1," + headers[3];
    for (int i = 4; i < 8; ++i) text += "," + headers[i];
    for (const std::string& n : numbers) text += "," + n;
    return text;
}

class GenericStringOfAFile : public ::testing::TestWithParam<const char*> {};

// Builds one coil from the file and one from the string made out of it, under two ids so that the
// second build is not skipped, and compares the text dumps of their elements.
TEST_P(GenericStringOfAFile, BuildsTheElementsOfThePositionalFile)
{
    gCoil& byFile = GetCoilObject(81);
    byFile.circuitryFile = miratest::Fixture(std::string("coil/") + GetParam()).string();
    byFile.BuildObject();
    ASSERT_EQ(byFile.buildStatus, 0) << HXErrLog.GetText();
    const std::string text = GenericFromPositional(miratest::ReadFile(byFile.circuitryFile));
    const gCoil& byString = Build(text, 82);
    ASSERT_EQ(byString.buildStatus, 0) << text << "\n" << HXErrLog.GetText();
    EXPECT_EQ(coiltest::DumpElements(byString), coiltest::DumpElements(byFile));
}

// The names are looked up in the coil fixture folder; a new file must give every circuit field,
// since the string always announces the long circuit form.
INSTANTIATE_TEST_SUITE_P(Fixtures, GenericStringOfAFile,
                         ::testing::Values("condenser_positional.txt", "keyed_example_positional.txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return miratest::FileTestName(info.param);
                         });

}  // namespace
