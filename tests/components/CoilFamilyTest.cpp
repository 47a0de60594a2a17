// The generated-circuitry, curve-fit, coolant and microchannel coils
// (FTCoil004 to FTCoil006, MHXCoil003 to MHXCoil005) built from their system
// files: the texts they hand the coil builder, spelled out by hand from the
// parameters; the curve-fit switch; the microchannel run events; the coolant
// link; and the set-ups they refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "base/ResidualVector.h"
#include "coil/CoilRegistry.h"
#include "components/hx/FTCoilGenerated.h"
#include "components/hx/MHXCoil.h"
#include "properties/fluids/AirCoolObjects.h"
#include "tests/components/CoilFamilyBuild.h"
#include "tests/support/CaseNames.h"

namespace {

using coilfamilytest::BuildFamily;
using coilfamilytest::Dropped;
using coilfamilytest::FixedRow;
using coilfamilytest::IntRow;
using coilfamilytest::RealRow;

// The geometry text of the fixtures' rated fin-and-tube coil and of their
// microchannel coil (tests/fixtures/coil/microchannel.geo, 20.0 written 20).
const std::string kRatedGeometry =
    "4,15,1.732,0.0045,168,118,30,30,1,24,24,0.335,0.375,0.02,225,1,0.866,0.5,2,1,1,1,1,1,1,1,1,1,0,-256";
// Thirty-five fields before the closing -256. The first 29 line up with those of the rated coil
// above, which stops there; the last six are extra. The tests below change the fifth field (fin
// density, 216), the seventh (ports, 12) and the nineteenth (rows, 1).
const std::string kMicroGeometry =
    "4,0.315,0.787,0.004,216,118,12,20,-11,20,20,0.071,0.787,0.012,118,0.386,0.787,0,1,1,1,1,1,1,1,1,1,1,0,"
    "0.03772,90,0.047,0.0315,0,1,-256";

// ---- Builder texts ----------------------------------------------------------------------

struct TextCase {
    // Handed to NameFrom for the test name; googletest needs those names to be unique within a
    // suite.
    const char* Name;
    const char* Fixture;
    // Rows in system-file form that replace or add to those of the fixture; empty means the
    // fixture as it is.
    std::string Extra;
    // A kind letter and an inclusive range of indices whose rows are left out: {'P', 37, 37}
    // leaves out one parameter. A parameter left out this way keeps its unset value, which is how
    // -995 gets into a text.
    Dropped Drop;
    std::string Circuitry;  // the text, or the circuitry file
    std::string Geometry;
    int Segments;           // SEGNUM after the build (-1: no SEGNUM record)
};

// Found by googletest through the namespace of TextCase, so it has to stay beside the type;
// failures then print the name instead of raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.Name; }

// SEGNUM has a different index in the two families, 36 and 40, so the class must be known first. A
// cast to a base also accepts derived classes, which is how the FTCoil005, FTCoil006 and
// MHXCoil005 rows get their number.
int SegmentsOf(Component001& c)
{
    bool ok = true;
    if (dynamic_cast<FTCoil004*>(&c) != nullptr) return c.GetParameter(FTCoil004::SEGNUM, ok).IntValue;
    if (dynamic_cast<MHXCoil004*>(&c) != nullptr) return c.GetParameter(MHXCoil004::SEGNUM, ok).IntValue;
    return -1;
}

class BuilderTexts : public ::testing::TestWithParam<TextCase> {};

// Needs a coil object but does not ask for Status 0, since only the texts matter here. An F text
// lists Evap_or_Cond, ROWNUM, SEGNUM, STEPNUM and the layout, then circuits, tubes and pattern for
// five steps. "F,0,2,12,2,1,2,5,1,1,5,-1" is a condenser of two rows, 12 segments and two steps:
// two circuits of 5 tubes with pattern 1, then one of 5 with pattern -1. Unused steps are still
// written.
TEST_P(BuilderTexts, AreWrittenFromTheParameters)
{
    const TextCase& t = GetParam();
    auto b = BuildFamily(t.Fixture, t.Extra, t.Drop);
    ASSERT_NE(b->Coil, nullptr) << b->Log();
    EXPECT_EQ(b->Coil->CircuitryText(), t.Circuitry);
    // The first field is the fin code. With Evap_or_Cond -1 a fin-and-tube coil writes 205 in
    // place of 4, while MHXCoil003 keeps its 4.
    EXPECT_EQ(b->Coil->GeometryString(1.0), t.Geometry);
    // A raised segment count must also be stored in the parameter, not just written to the text,
    // so that both agree afterwards.
    EXPECT_EQ(SegmentsOf(*b->Coil), t.Segments);
}

// Step rows of FTCoil004.sys: one step of 3 counter-flow circuits of 5
// front-row tubes in 2 rows; SEGNUM 10, raised to ((100 / 1) / 2) / 2 = 25.
const std::string kTwoSteps = IntRow(37, "STEPNUM", 2) + IntRow(36, "SEGNUM", 5) + IntRow(39, "CIRCNUM0", 2) +
                              IntRow(42, "CIRCNUM1", 1) + IntRow(43, "TUBNUM1", 5) + IntRow(44, "PATTERN1", -1);
// Here the computed count is ((100 / 5) / 4) / 2 = 2 in whole numbers, below the given SEGNUM, so
// 3 stays: the rule raises a count and does not lower it. The patterns 1, -1, 0, 1, 1 and the
// unequal counts make a swapped field or step show in the text.
const std::string kFiveSteps =
    IntRow(37, "STEPNUM", 5) + IntRow(22, "ROWNUM", 4) + IntRow(36, "SEGNUM", 3) + IntRow(39, "CIRCNUM0", 1) +
    IntRow(40, "TUBNUM0", 1) + IntRow(41, "PATTERN0", 1) + IntRow(42, "CIRCNUM1", 1) + IntRow(43, "TUBNUM1", 1) +
    IntRow(44, "PATTERN1", -1) + IntRow(45, "CIRCNUM2", 1) + IntRow(46, "TUBNUM2", 1) + IntRow(47, "PATTERN2", 0) +
    IntRow(48, "CIRCNUM3", 1) + IntRow(49, "TUBNUM3", 2) + IntRow(50, "PATTERN3", 1) + IntRow(51, "CIRCNUM4", 2) +
    IntRow(52, "TUBNUM4", 1) + IntRow(53, "PATTERN4", 1);
// MHXCoil004.sys: two passes of 12 and 8 tubes in one row, SEGNUM 5.
const std::string kTwoRows = IntRow(22, "ROWNUM", 2) + IntRow(40, "SEGNUM", 10);
// The microchannel coil lumped from two rows: FINDEP, Pr and TUB_W doubled,
// 24 ports, one row.
const std::string kLumpedGeometry =
    "4,0.315,1.574,0.004,216,118,24,20,-11,20,20,0.071,1.574,0.012,118,0.386,1.574,0,1,1,1,1,1,1,1,1,1,1,0,"
    "0.03772,90,0.047,0.0315,0,1,-256";
// Differs from the one-row text only in the nineteenth field, the row count. When the rows stay
// separate, depth, width and port count remain those of a single row.
const std::string kTwoRowGeometry =
    "4,0.315,0.787,0.004,216,118,12,20,-11,20,20,0.071,0.787,0.012,118,0.386,0.787,0,2,1,1,1,1,1,1,1,1,1,0,"
    "0.03772,90,0.047,0.0315,0,1,-256";

// An M text lists Evap_or_Cond, SEGNUM, PASSNUM and the tube counts of ten passes. With two rows
// TUBNSTEP6 selects the form: 1, -1 and 3 give an F text in which TUBNSTEP6 and TUBNSTEP7 are the
// patterns of the first two steps, while 4 and 20 give an M text with the rows lumped and the
// number still in the sixth pass place. The expected count is 50 segments for one row or lumped
// rows, and 25 where two rows stay.
INSTANTIATE_TEST_SUITE_P(
    Types, BuilderTexts,
    ::testing::Values(
        TextCase{"FTCoil004 one step raises SEGNUM to 25", "FTCoil004.sys", "", {},
                 "F,0,2,25,1,1,3,5,1,0,0,0,0,0,0,0,0,0,0,0,0,-256", kRatedGeometry, 25},
        TextCase{"FTCoil004 two steps of two rows raise SEGNUM 5 to 12", "FTCoil004.sys", kTwoSteps, {},
                 "F,0,2,12,2,1,2,5,1,1,5,-1,0,0,0,0,0,0,0,0,0,-256", kRatedGeometry, 12},
        TextCase{"FTCoil004 five steps of four rows keep SEGNUM 3", "FTCoil004.sys", kFiveSteps, {},
                 "F,0,4,3,5,1,1,1,1,1,1,-1,1,1,0,1,2,1,2,1,1,-256",
                 "4,15,1.732,0.0045,168,118,30,30,1,24,24,0.335,0.375,0.02,225,1,0.866,0.5,4,1,1,1,1,1,1,1,1,1,0,"
                 "-256",
                 3},
        TextCase{"FTCoil004 one step still lists five steps, unset ones as -995", "FTCoil004.sys", "",
                 Dropped{'P', 42, 53},
                 "F,0,2,25,1,1,3,5,1,-995,-995,-995,-995,-995,-995,-995,-995,-995,-995,-995,-995,-256", kRatedGeometry,
                 25},
        TextCase{"FTCoil004 wet condenser writes fin code 205", "FTCoil004.sys", IntRow(2, "Evap_or_Cond", -1), {},
                 "F,-1,2,25,1,1,3,5,1,0,0,0,0,0,0,0,0,0,0,0,0,-256", "205" + kRatedGeometry.substr(1), 25},
        TextCase{"FTCoil005", "FTCoil005.sys", "", {}, "F,0,2,25,1,1,3,5,1,0,0,0,0,0,0,0,0,0,0,0,0,-256",
                 kRatedGeometry, 25},
        TextCase{"FTCoil006", "FTCoil006.sys", "", {}, "F,0,2,25,1,1,3,5,1,0,0,0,0,0,0,0,0,0,0,0,0,-256",
                 kRatedGeometry, 25},
        TextCase{"MHXCoil003 thirty-five fields", "MHXCoil003.sys", "", {}, "microchannel_passes.txt", kMicroGeometry,
                 -1},
        TextCase{"MHXCoil003 evaporator keeps its fin code", "MHXCoil003.sys", IntRow(2, "Evap_or_Cond", -1), {},
                 "microchannel_passes.txt", kMicroGeometry, -1},
        TextCase{"MHXCoil004 one row passes raise SEGNUM 10 to 50", "MHXCoil004.sys", IntRow(40, "SEGNUM", 10), {},
                 "M,0,50,2,12,8,0,0,0,0,0,0,0,0,-256", kMicroGeometry, 50},
        TextCase{"MHXCoil004 two rows TUBNSTEP6 1 steps of 25 segments", "MHXCoil004.sys",
                 kTwoRows + IntRow(47, "TUBNSTEP6", 1) + IntRow(48, "TUBNSTEP7", -1), {},
                 "F,0,2,25,2,0,12,1,1,8,1,-1,0,1,0,0,1,0,0,1,0,-256", kTwoRowGeometry, 25},
        TextCase{"MHXCoil004 TUBNSTEP6 minus 1 is a step pattern", "MHXCoil004.sys",
                 kTwoRows + IntRow(47, "TUBNSTEP6", -1), {}, "F,0,2,25,2,0,12,1,-1,8,1,0,0,1,0,0,1,0,0,1,0,-256",
                 kTwoRowGeometry, 25},
        TextCase{"MHXCoil004 TUBNSTEP6 3 is a step pattern", "MHXCoil004.sys", kTwoRows + IntRow(47, "TUBNSTEP6", 3),
                 {}, "F,0,2,25,2,0,12,1,3,8,1,0,0,1,0,0,1,0,0,1,0,-256", kTwoRowGeometry, 25},
        TextCase{"MHXCoil004 TUBNSTEP6 4 lumps the rows", "MHXCoil004.sys", kTwoRows + IntRow(47, "TUBNSTEP6", 4),
                 {}, "M,0,50,2,12,8,0,0,0,4,0,0,0,0,-256", kLumpedGeometry, 50},
        TextCase{"MHXCoil004 TUBNSTEP6 20 lumps the rows", "MHXCoil004.sys", kTwoRows + IntRow(47, "TUBNSTEP6", 20),
                 {}, "M,0,50,2,12,8,0,0,0,20,0,0,0,0,-256", kLumpedGeometry, 50},
        TextCase{"MHXCoil005", "MHXCoil005.sys", "", {}, "M,0,50,2,12,8,0,0,0,0,0,0,0,0,-256", kMicroGeometry, 50}),
    miratest::NameFrom<&TextCase::Name>{});

// Lumping rewrites the component's own parameters, not just the geometry text: two rows of 12
// ports and 0.787 in depth become one row of 24 ports and 1.574 in. Code that reads ROWNUM after
// the build therefore sees 1, not the 2 of the system file.
TEST(MHXCoil004Lumped, KeepsTheLumpedParameters)
{
    auto b = BuildFamily("MHXCoil004.sys", kTwoRows + IntRow(47, "TUBNSTEP6", 20));
    ASSERT_NE(b->Coil, nullptr) << b->Log();
    // A reference cast throws on the wrong class, so no null check is needed.
    auto& c = dynamic_cast<MHXCoil004&>(*b->Coil);
    EXPECT_EQ(c.GetForm(), MHXCoil004::Form::Lumped);
    bool ok = true;
    // An integer parameter has an integer and a real half, and lumping must update both, or
    // readers of the two would disagree.
    EXPECT_EQ(c.GetParameter(MHXCoil004::ROWNUM, ok).IntValue, 1);
    EXPECT_DOUBLE_EQ(c.GetParameter(MHXCoil004::ROWNUM, ok).Value, 1.0);
    EXPECT_EQ(c.GetParameter(MHXCoil004::HOLENUM, ok).IntValue, 24);
    EXPECT_DOUBLE_EQ(c.GetParameter(MHXCoil004::HOLENUM, ok).Value, 24.0);
    EXPECT_DOUBLE_EQ(c.GetParameter(MHXCoil004::FINDEP, ok).Value, 2 * 0.787);
    EXPECT_DOUBLE_EQ(c.GetParameter(MHXCoil004::Pr, ok).Value, 2 * 0.787);
    EXPECT_DOUBLE_EQ(c.GetParameter(MHXCoil004::TUB_W, ok).Value, 2 * 0.787);
}

// Both generated forms build a coil of the counts the texts describe.
TEST(GeneratedCircuitry, BuildsTheCoilsTheTextsDescribe)
{
    struct Case {
        const char* Fixture;
        std::string Extra;
        int Circuits, Tubes, Segments;
    };
    // The first coil has 3 circuits of 5 front tubes in 2 rows, 30 tubes; kTwoSteps has (2 * 5 + 1
    // * 5) * 2 = 30 in 2 + 1 circuits. The passes of 12 and 8 tubes give 20 tubes, each a circuit
    // of its own.
    for (const Case& k : {Case{"FTCoil004.sys", "", 3, 30, 25}, Case{"FTCoil004.sys", kTwoSteps, 3, 30, 12},
                          Case{"MHXCoil004.sys", "", 20, 20, 50}, Case{"MHXCoil003.sys", "", 20, 20, 5}}) {
        auto b = BuildFamily(k.Fixture, k.Extra);
        // Must come before the registry lookup, which needs the id of a coil that was built.
        ASSERT_EQ(b->Status, 0) << k.Fixture << b->Log();
        const gCoil& coil = GetCoilObject(b->Coil->Coil().GetCoilID());
        EXPECT_EQ(coil.circuitCount, k.Circuits) << k.Fixture;
        EXPECT_EQ(coil.tubeCount, k.Tubes) << k.Fixture;
        EXPECT_EQ(coil.segmentsPerTube, k.Segments) << k.Fixture;
    }
}

// ---- The curve-fit switch ---------------------------------------------------------------

struct FitCase {
    const char* Name;
    const char* Fixture;
    std::string Extra;
    Dropped Drop;
    // Whether the switch is on, which is not the same as a fit giving the exit: with an evaporator
    // form on a condenser it is on, yet SPEC_EXT keeps its fixed value or is clamped.
    bool On;
    double SpecExt;  // SPEC_EXT after a residual evaluation
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.Name; }

class CurveFitSwitch : public ::testing::TestWithParam<FitCase> {};

// The two classes are reached by separate casts. The second is a reference cast, so a component of
// neither class throws instead of reporting a false "off".
bool CurveFitOn(Component001& c)
{
    if (auto* f = dynamic_cast<FTCoil005*>(&c)) return f->IsCurveFitOn();
    return dynamic_cast<MHXCoil005&>(c).IsCurveFitOn();
}

// The switch is read straight after the build, before guess or residuals, so it has to be settled
// there. SPEC_EXT is read last because evaluating the residuals is what writes the fitted value
// into it.
TEST_P(CurveFitSwitch, FollowsAFixedExitStateAndAReadForm)
{
    const FitCase& f = GetParam();
    auto b = BuildFamily(f.Fixture, f.Extra, f.Drop);
    ASSERT_EQ(b->Status, 0) << b->Log();
    FTCoil003& c = *b->Coil;
    EXPECT_EQ(CurveFitOn(c), f.On);
    // Has to run before the residuals: it supplies the start values, and the 10.0 expected for a
    // free exit is what it leaves.
    c.SelfGuess();
    ResidualVector rows;
    // The rows need storage before GetResiduals writes to them.
    rows.Allocate(c.GetResidualCount() + 11);
    c.GetResiduals(rows);
    bool ok = true;
    EXPECT_NEAR(c.GetSolvVariable(FTCoil003::SPEC_EXT, ok).Value, f.SpecExt, 1e-9);
}

// The middle of a tab-separated parameter row. The cases put "P\t0" before it and the file name
// with "\t!\n" after it, which replaces the fixture's CoefficientFile record.
const std::string kFile = "\ts\tCoefficientFile\t0\t";
// Leaves out the row of variable 21, SPEC_EXT, so the system file no longer fixes the exit state.
const Dropped kFreeExit{'V', 21, 21};

// At 95 F and 75 F the fit gives -4 + 9.5 + 3.75 = 9.25, so the reference temperatures are really
// used. Rows expecting 5.0 keep the fixture's fixed exit. The clamp shows only above its limit:
// 2000000 comes back as 1e6 while 5.0 passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Types, CurveFitSwitch,
    ::testing::Values(
        // -4 + 0.1 TDBREF1 + 0.05 TWBREF at 80 F and 67 F.
        FitCase{"FTCoil005 fixed exit follows the condenser fit", "FTCoil005.sys", "", {}, true, 7.35},
        FitCase{"FTCoil005 fit at other reference temperatures", "FTCoil005.sys",
                FixedRow(50, "TDBREF1", "95") + FixedRow(35, "TWBREF", "75"), {}, true, -4 + 9.5 + 3.75},
        // The condenser guess of SelfGuess stays: nothing overrides it.
        FitCase{"FTCoil005 free exit ignores a valid file", "FTCoil005.sys", "", kFreeExit, false, 10.0},
        FitCase{"FTCoil005 evaporator fit only on a condenser clamps", "FTCoil005.sys",
                "P\t0" + kFile + "coil_fit_evaporator_only.txt\t!\n" + FixedRow(21, "SPEC_EXT", "2000000"), {}, true,
                1e6},
        FitCase{"FTCoil005 evaporator fit only on a condenser keeps a small value", "FTCoil005.sys",
                "P\t0" + kFile + "coil_fit_evaporator_only.txt\t!\n", {}, true, 5.0},
        FitCase{"FTCoil005 file without a form", "FTCoil005.sys", "P\t0" + kFile + "coil_fit_too_short.txt\t!\n", {},
                false, 5.0},
        FitCase{"FTCoil005 missing file", "FTCoil005.sys", "P\t0" + kFile + "nowhere.txt\t!\n", {}, false, 5.0},
        FitCase{"MHXCoil005 fixed exit follows the condenser fit", "MHXCoil005.sys", "", {}, true, 7.35},
        FitCase{"MHXCoil005 free exit ignores a valid file", "MHXCoil005.sys", "", kFreeExit, false, 10.0},
        // 2 + 0.05 TWBREF1 at 67 F.
        FitCase{"MHXCoil005 evaporator follows the H fit", "MHXCoil005.sys",
                "P\t0" + kFile + "coil_fit_evaporator_only.txt\t!\n" + IntRow(2, "Evap_or_Cond", 1), {}, true, 5.35}),
    miratest::NameFrom<&FitCase::Name>{});

// A coefficient file that cannot be opened does not fail the build, unlike a missing circuitry
// file below: Status stays 0, the log has the message and the coefficients are zero.
TEST(CurveFitSwitch, MissingFileIsLoggedAndArraysStartAtZero)
{
    auto b = BuildFamily("FTCoil005.sys", "P\t0" + kFile + "nowhere.txt\t!\n");
    ASSERT_EQ(b->Status, 0) << b->Log();
    EXPECT_NE(b->Log().find("unable to open the map file"), std::string::npos) << b->Log();
    const hx::CoilCurveFit& fit = b->Coil->GetCurveFit();
    // Covers the full length of both arrays, since a partly filled one would otherwise go
    // unnoticed.
    for (int i = 0; i < hx::CoilCurveFit::kValues; ++i) {
        EXPECT_EQ(fit.A[static_cast<std::size_t>(i)], 0.0) << i;
        EXPECT_EQ(fit.B[static_cast<std::size_t>(i)], 0.0) << i;
    }
}

// ---- Microchannel run events ------------------------------------------------------------

// The microchannel geometry text with the five heat-transfer multipliers f
// and the frost value a.
std::string MicroGeometry(const std::string& f, const std::string& a)
{
    // MicroGeometry("1", "0") equals kMicroGeometry. The multipliers f are fields 20, 21, 23, 24
    // and 26 and a is field 29; the ones between them are other factors, which frost must leave
    // alone.
    return "4,0.315,0.787,0.004,216,118,12,20,-11,20,20,0.071,0.787,0.012,118,0.386,0.787,0,1," + f + "," + f +
           ",1," + f + "," + f + ",1," + f + ",1,1," + a + ",0.03772,90,0.047,0.0315,0,1,-256";
}

// The last argument of OnRunEvent tells the two cases apart, 1 for a parameter and 0 for a
// variable. The parameter event sets the refresh flag and leaves text and coil as they were; the
// variable event then picks up the changed fin density but sets no flag.
TEST(MHXCoil003Events, AParameterOnlyAsksForARefreshAVariableReReadsTheGeometry)
{
    auto b = BuildFamily("MHXCoil003.sys");
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<MHXCoil003&>(*b->Coil);
    // A reference to the registered coil, so later reads show its current geometry; pitch below is
    // a copy from before the change.
    const gCoil& coil = GetCoilObject(c.Coil().GetCoilID());
    const double pitch = coil.sections[0].geometry.finPitch;
    bool ok = true;
    c.GetParameter(FTCoil003::FINDENSITY, ok).Value = 108.0;  // half the fins: twice the pitch

    // Cleared before each event, so the flag seen afterwards can come from that event alone.
    c.SetRefresh(false);
    EXPECT_EQ(c.OnRunEvent(0, FTCoil003::FINDENSITY, 1), 0);
    EXPECT_TRUE(c.WantsRefresh());
    EXPECT_EQ(c.GetGeometryText(), kMicroGeometry);
    // The parameter already holds 108, yet the coil still has its old pitch: the new value waits
    // for the next re-read.
    EXPECT_DOUBLE_EQ(coil.sections[0].geometry.finPitch, pitch);

    // Needed again because the parameter event left the flag set, and the check below expects it
    // to stay clear.
    c.SetRefresh(false);
    EXPECT_EQ(c.OnRunEvent(0, FTCoil003::MR, 0), 0);
    EXPECT_FALSE(c.WantsRefresh()) << "no frost: no refresh";
    EXPECT_NE(c.GetGeometryText().find(",118,12,20,"), std::string::npos);
    EXPECT_NE(c.GetGeometryText().find("0.004,108,118"), std::string::npos) << c.GetGeometryText();
    // Pitch is the inverse of density, so going from 216 to 108 doubles it. The tolerance scales
    // with the pitch because its unit does not matter here.
    EXPECT_NEAR(coil.sections[0].geometry.finPitch, 2.0 * pitch, 1e-9 * pitch);
}

struct FrostCase {
    const char* Name;
    // Written into the geometry text whatever its size, even where it is out of the range that
    // scales anything.
    double AirHTFD;
    double TI;
    double RH;
    // Kept as text because it is compared inside the geometry string, where "1" and "1.0" would
    // differ.
    std::string Multiplier;
    // Can be true while the multiplier stays "1": the flag follows AirHTFD, the scaling also needs
    // cold and humid air.
    bool Refresh;
};

void PrintTo(const FrostCase& c, std::ostream* os) { *os << c.Name; }

class MHXCoil003Frost : public ::testing::TestWithParam<FrostCase> {};

// The inputs are written straight into the component and one event makes it read them. Here the
// first argument is 1, and the text is rewritten although the last argument is 1 as for a
// parameter, unlike the event with a first argument of 0 above.
TEST_P(MHXCoil003Frost, ScalesTheHeatTransferMultipliers)
{
    const FrostCase& f = GetParam();
    auto b = BuildFamily("MHXCoil003.sys");
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<MHXCoil003&>(*b->Coil);
    bool ok = true;
    c.GetParameter(FTCoil003::AirHTFD, ok).Value = f.AirHTFD;
    c.GetSolvVariable(FTCoil003::TI_FLD, ok).Value = f.TI;
    c.GetSolvVariable(FTCoil003::TWB, ok).Value = f.RH;  // the relative humidity input of the fixture
    c.SetRefresh(false);
    EXPECT_EQ(c.OnRunEvent(1, 0, 1), 0);
    // Default stream formatting gives "0.5" and "-2" as the text has them; std::to_string would
    // add trailing zeros.
    std::ostringstream a;
    a << f.AirHTFD;
    EXPECT_EQ(c.GetGeometryText(), MicroGeometry(f.Multiplier, a.str()));
    EXPECT_EQ(c.WantsRefresh(), f.Refresh);
    EXPECT_EQ(c.GetExitCorrection(), 0.0) << "no exit-temperature correction in a microchannel coil";
}

// The first three rows change one condition at a time. At 30 F and RH 0.8 the value 0.5 scales; RH
// 0.7 or 50 F alone brings the multiplier back to 1, though the refresh is still requested. The
// values 1.5, -2 and 0 request none.
INSTANTIATE_TEST_SUITE_P(Cases, MHXCoil003Frost,
                         ::testing::Values(FrostCase{"Frost 0.5 at 30 F and RH 0.8", 0.5, 30, 0.8, "0.5", true},
                                           FrostCase{"Frost 0.5 at RH 0.7", 0.5, 30, 0.7, "1", true},
                                           FrostCase{"Frost 0.5 at 50 F", 0.5, 50, 0.8, "1", true},
                                           FrostCase{"AirHTFD 1.5 flags nothing", 1.5, 30, 0.8, "1", false},
                                           FrostCase{"AirHTFD minus 2 flags nothing", -2, 95, 0.4, "1", false},
                                           FrostCase{"No frost", 0, 95, 0.4, "1", false}),
                         miratest::NameFrom<&FrostCase::Name>{});

// Any non-zero Evap_or_Cond is an evaporator, and none of them touches the
// fin code, the outlet-pressure option or the air enthalpy balance.
TEST(MHXCoil003Modes, EveryNonZeroEvapOrCondIsAPlainEvaporator)
{
    // The value -1 matters most: it is the one that makes FTCoil004 write fin code 205, while here
    // FINTYP stays 4. The coil is built anew for each mode because the mode is part of the system
    // file.
    for (int mode : {0, -1, 1, 2}) {
        auto b = BuildFamily("MHXCoil003.sys", IntRow(2, "Evap_or_Cond", mode));
        ASSERT_EQ(b->Status, 0) << mode << b->Log();
        FTCoil003& c = *b->Coil;
        EXPECT_EQ(c.IsEvaporator(), mode != 0) << mode;
        EXPECT_EQ(c.Coil().Input.outletPressureMode, 0) << mode;
        EXPECT_EQ(c.Coil().OwnerSwitch, 0) << mode;
        bool ok = true;
        EXPECT_EQ(c.GetParameter(FTCoil003::FINTYP, ok).IntValue, 4) << mode;
    }
}

// ---- Coolant tubes ----------------------------------------------------------------------

TEST(FTCoil006Coolant, CoolantThreeRunsEthyleneGlycolInTheTubes)
{
    auto b = BuildFamily("FTCoil006.sys", IntRow(3, "COOLID", 3));
    ASSERT_EQ(b->Status, 0) << b->Log();
    FTCoil003& c = *b->Coil;
    EXPECT_EQ(c.GetSubstanceCode(0), 3);
    EXPECT_EQ(c.Coil().CoolantTubes, 1);
    auto* coolant = dynamic_cast<CoolObj001*>(c.GetFluidObject(0));
    // A null result means side 0 holds another kind of fluid object; the lines below would then
    // read through it.
    ASSERT_NE(coolant, nullptr) << "the builder links side 0 to a coolant object";
    EXPECT_EQ(coolant->GetSubstanceNumber(), 3) << "ethylene glycol-water";
    // The tube fluid is checked only after this call, so the link is tested as it stands once the
    // coil has been guessed.
    c.SelfGuess();
    EXPECT_EQ(c.Coil().TubeFluidCode, 3);
    // Compares addresses: the coil must use the very object linked to side 0, not a second one
    // with the same number.
    EXPECT_EQ(c.Coil().TubeFluid, coolant);
    // An integer row leaves the reference flow of the header drop at 1 lb/h.
    bool ok = true;
    EXPECT_DOUBLE_EQ(c.GetParameter(FTCoil006::COOLID, ok).Value, 1.0);
}

// ---- Refused set-ups --------------------------------------------------------------------

struct RefusedCase {
    const char* Name;
    const char* Fixture;
    std::string Extra;
    Dropped Drop;
    // A part of the log text, enough to tell which check refused the set-up.
    const char* Says;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.Name; }

class CoilFamilyRefused : public ::testing::TestWithParam<RefusedCase> {};

// A refusal needs both a non-zero Status and its message, so that a build failing for another
// reason does not pass. The coil itself is not touched, as a failed build need not have one.
TEST_P(CoilFamilyRefused, BuildFailsWithARow)
{
    const RefusedCase& r = GetParam();
    auto b = BuildFamily(r.Fixture, r.Extra, r.Drop);
    EXPECT_NE(b->Status, 0);
    EXPECT_NE(b->Log().find(r.Says), std::string::npos) << b->Log();
}

// Also expected for FTCoil005 and FTCoil006, whose step checks are those of FTCoil004, so the
// prefix does not name the class under test.
const char* const kSteps = "FTCoil004::LetCoefficients.STEPNUM and ROWNUM must be above 0";
// Both ends are tried, 0 and 8, as well as negative ids and an unset one.
const char* const kCoolant = "FTCoil006::LetCoefficients.COOLID must be a coolant id 1 to 7";
const char* const kRows = "MHXCoil004::LetCoefficients.ROWNUM must be above 0";

// An unset count reads as -995 and fails the same test as 0 or a negative one. ROWNUM 0.5 is above
// 0 as a real number but still refused, because rows are counted in whole numbers. The last row
// shows an MHXCoil004 refused by the MHXCoil003 step, so the base checks still apply to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoilFamilyRefused,
    ::testing::Values(RefusedCase{"FTCoil004 STEPNUM 0", "FTCoil004.sys", IntRow(37, "STEPNUM", 0), {}, kSteps},
                      RefusedCase{"FTCoil004 STEPNUM minus 1", "FTCoil004.sys", IntRow(37, "STEPNUM", -1), {}, kSteps},
                      RefusedCase{"FTCoil004 STEPNUM unset", "FTCoil004.sys", "", Dropped{'P', 37, 37}, kSteps},
                      RefusedCase{"FTCoil004 ROWNUM 0", "FTCoil004.sys", IntRow(22, "ROWNUM", 0), {}, kSteps},
                      RefusedCase{"FTCoil004 ROWNUM unset", "FTCoil004.sys", "", Dropped{'P', 22, 22}, kSteps},
                      RefusedCase{"FTCoil005 STEPNUM 0", "FTCoil005.sys", IntRow(37, "STEPNUM", 0), {}, kSteps},
                      RefusedCase{"FTCoil006 ROWNUM 0", "FTCoil006.sys", IntRow(22, "ROWNUM", 0), {}, kSteps},
                      RefusedCase{"FTCoil006 COOLID unset", "FTCoil006.sys", "", Dropped{'P', 3, 3}, kCoolant},
                      RefusedCase{"FTCoil006 COOLID 0 air", "FTCoil006.sys", IntRow(3, "COOLID", 0), {}, kCoolant},
                      RefusedCase{"FTCoil006 COOLID minus 1", "FTCoil006.sys", IntRow(3, "COOLID", -1), {}, kCoolant},
                      RefusedCase{"FTCoil006 COOLID minus 2", "FTCoil006.sys", IntRow(3, "COOLID", -2), {}, kCoolant},
                      RefusedCase{"FTCoil006 COOLID 8", "FTCoil006.sys", IntRow(3, "COOLID", 8), {}, kCoolant},
                      RefusedCase{"MHXCoil004 ROWNUM 0", "MHXCoil004.sys", IntRow(22, "ROWNUM", 0), {}, kRows},
                      RefusedCase{"MHXCoil004 ROWNUM minus 2", "MHXCoil004.sys", IntRow(22, "ROWNUM", -2), {}, kRows},
                      RefusedCase{"MHXCoil004 ROWNUM unset", "MHXCoil004.sys", "", Dropped{'P', 22, 22}, kRows},
                      RefusedCase{"MHXCoil004 ROWNUM 0.5", "MHXCoil004.sys", RealRow(22, "ROWNUM", "0.5"), {}, kRows},
                      RefusedCase{"MHXCoil005 ROWNUM 0", "MHXCoil005.sys", IntRow(22, "ROWNUM", 0), {}, kRows},
                      RefusedCase{"MHXCoil003 missing circuitry file", "MHXCoil003.sys",
                                  "P\t0\ts\tCircuitry_file\t0\tnowhere.txt\t!\n", {},
                                  "MHXCoil003::LetCoefficients.coil not built"},
                      RefusedCase{"MHXCoil004 circuit scale 0", "MHXCoil004.sys", RealRow(39, "CIRCSCALE", "0"), {},
                                  "MHXCoil003::LetCoefficients.circuit scale CIRCSCALE not positive"}),
    miratest::NameFrom<&RefusedCase::Name>{});

}  // namespace
