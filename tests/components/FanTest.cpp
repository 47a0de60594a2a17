// The fans and pumps on their own: coefficient and curve files, equation
// counts, the humidity input of air, the shared partials check on every
// class and mode (air, water and a refrigerant), and the direct
// calculations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "components/air/Fan.h"
#include "components/air/FanPump.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "tests/components/CompressorTestFluid.h"
#include "tests/components/FanFamilyTest.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/StubFluidObject.h"
#include "tests/support/TestSupport.h"
#include "tests/support/network/NetworkDoubles.h"

namespace {

// The reference reaches into the component, so assigning through it changes the component itself.
// The success flag is dropped: a wrong index is not reported here, and callers have to pass the
// index constants of the class they built.
SolvVariable& Var(Component001& c, int i)
{
    bool ok = false;
    return c.GetSolvVariable(i, ok);
}

Parameter& Par(Component001& c, int i)
{
    bool ok = false;
    return c.GetParameter(i, ok);
}

// Integer parameters are held in two forms. Both are written so that the component finds the same
// number whether it reads IntValue or Value.
void SetInt(Component001& c, int i, int value)
{
    Par(c, i).IntValue = value;
    Par(c, i).Value = value;
}

// Marks the variable as known as well as setting it. That differs from SetValues below, which
// writes the number and leaves the fixed flag as it was; tests of direct calculations need the
// flag, since it decides what LetCoefficients treats as input.
void Given(Component001& c, int i, double value)
{
    Var(c, i).Value = value;
    Var(c, i).SetFixed(true);
}

void SetValues(Component001& c, const std::vector<std::pair<int, double>>& values)
{
    for (const auto& [i, x] : values) Var(c, i).Value = x;
}

// A log in the working folder whose rows the test reads back.
class LoggedTest : public ::testing::Test {
protected:
    // The log goes into the test's own folder and is switched on before a component gets a pointer
    // to it, so rows written as early as LetCoefficients are caught.
    void SetUp() override
    {
        log.SetFile((dir.Path() / "log.htm").string());
        log.PrintOn();
    }
    // Closes the log before reading its file back. Call it once, after the last step that may
    // write a row; FanFailures therefore collects the rows of two components and reads them
    // together at the end.
    std::vector<std::string> Errors()
    {
        log.Close();
        return nettest::ErrorRows(dir.Path() / "log.htm");
    }
    // The file `name` with `text`, or (text null) a path with no file.
    std::string Write(const std::string& name, const std::string& head, const char* text)
    {
        if (text == nullptr) return (dir.Path() / "none.txt").string();
        // The heading is put in front of the case's rows, so each case text holds just the records
        // under test.
        miratest::WriteFile(dir.Path() / name, head + text);
        return (dir.Path() / name).string();
    }
    // The one error row that holds `row`, or none for an empty `row`.
    void ExpectRow(const std::string& row)
    {
        // An empty text asks for a log without error rows. Otherwise one row containing the text
        // is enough, and further rows do not fail the check.
        const auto rows = Errors();
        const bool found = std::any_of(rows.begin(), rows.end(),
                                       [&](const std::string& r) { return r.find(row) != std::string::npos; });
        // front() on an empty vector is undefined, so the message checks for rows first. The else
        // branch needs no such check: its message is evaluated on failure, and it fails when there
        // is a row.
        if (!row.empty()) EXPECT_TRUE(found) << (rows.empty() ? "no row" : rows.front());
        else EXPECT_TRUE(rows.empty()) << rows.front();
    }
    // Declared before the log on purpose: members are destroyed in reverse order, so the log lets
    // go of its file before the folder is removed.
    miratest::ScopedWorkDir dir;
    ErrLog log;
};

bool HasRow(const std::vector<std::string>& rows, const std::string& text)
{
    for (const auto& r : rows)
        if (r.find(text) != std::string::npos) return true;
    return false;
}

// ---- Coefficient files ------------------------------------------------------

struct CoefficientCase {
    const char* Name;
    const char* Text;  // nullptr: no file
    int Result;
    // The flags work in pairs. A D row cancels the flow curve of an earlier C row, and an X row
    // cancels an earlier W row, so the order of rows in the file matters.
    bool Flow, Head, PowerW, PowerX;
    // Compared element by element up to the length given here; an empty list checks nothing. Flow
    // and head rows share this one array: after C then D the sixth element is D's 0, not C's 1.
    std::vector<double> F;  // leading elements of the flow/head array
    // A complete C row sets the limit to its second number times 60, from CFM to ft3/h: 5000 gives
    // 300000 and 2 gives 120. Without a C row it stays at 1e10. The short row "C, 7, 8" leaves the
    // earlier 300000 standing, although it overwrites the first two array elements.
    double Vmax = 1e10;     // the flow limit left
    const char* Row = "";
};

const char* const kHead = "Fan coefficient file, synthetic: affinity laws around 1000 CFM, 500 W at 1000 RPM !\n";

// Four numbers make a row complete and two do not. A refused row is no error for the reader: it
// returns 0 with the flag cleared, and in this table only the missing file gives -1 and an error
// row.
const CoefficientCase kCoefficientCases[] = {
    {"FlowAndPower", "C, 0, 5000, 0, 1, 0, 1 !\nW, 0, 5000, 0, 1, 0, 0, 0, 5e-7 !\n", 0, true, false, true, false,
     {0, 5000, 0, 1, 0, 1, 0}, 300000.0},
    {"HeadReplacesFlow", "C, 0, 5000, 0, 1, 0, 1 !\nD, 0, 10, 0, 1, 0, 0, -5e-7 !\n", 0, false, true, false, false,
     {0, 10, 0, 1, 0, 0, -5e-7}, 300000.0},
    {"XReplacesW", "W, 0, 5000, 0, 1 !\nX, 0, 4000, 0, 1 !\n", 0, false, false, false, true, {}},
    {"EitherCase", "c, 0, 5000, 0, 1, 0, 1 !\nw, 0, 5000, 0, 1 !\n", 0, true, false, true, false, {0, 5000}, 300000.0},
    // A short C row clears its own flag, keeps its numbers and leaves the
    // head curve it cancelled cancelled.
    {"ShortRowClearsItsFlag", "D, 0, 10, 0, 1 !\nC, 0, 5000, 0, 1 !\nC, 7, 8 !\n", 0, false, false, false, false,
     {7, 8, 0, 1}, 300000.0},
    {"TwentyNumbersKeepFourteen", "C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 !\n", 0,
     true, false, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 120.0},
    // A word takes the file's last number, across rows.
    {"WordRepeatsTheFilesNumber", "W, 0, 5000, 0, 1 !\nC, x, 5000, 0, 1 !\n", 0, true, false, true, false,
     {1, 5000, 0, 1}, 300000.0},
    {"OtherKeysIgnored", "Q, 1, 2, 3 !\nC, 0, 5000, 0, 1 !\n", 0, true, false, false, false, {0, 5000}, 300000.0},
    {"MissingFile", nullptr, -1, false, false, false, false, {}, 1e10,
     "Fan002::ReadCoilCoefficients | unable to open the map file"},
};

void PrintTo(const CoefficientCase& c, std::ostream* out) { *out << c.Name; }

// WithParamInterface rather than TestWithParam, because LoggedTest already derives from
// ::testing::Test and a second Test base would make the fixture ambiguous.
class CoefficientFile : public LoggedTest, public ::testing::WithParamInterface<CoefficientCase> {};

TEST_P(CoefficientFile, FlagsArraysAndLimits)
{
    const CoefficientCase& c = GetParam();
    Fan003 fan;
    fan.SetErrLog(&log);
    EXPECT_EQ(fan.ReadCoilCoefficients(Write("coefficients.txt", kHead, c.Text)), c.Result);
    EXPECT_EQ(fan.FlowCurveValid(), c.Flow);
    EXPECT_EQ(fan.HeadCurveValid(), c.Head);
    EXPECT_EQ(fan.PowerCurveW(), c.PowerW);
    EXPECT_EQ(fan.PowerCurveX(), c.PowerX);
    for (std::size_t i = 0; i < c.F.size(); ++i) EXPECT_DOUBLE_EQ(fan.FlowCoeffs()[i], c.F[i]) << "element " << i;
    EXPECT_DOUBLE_EQ(fan.Vmax(), c.Vmax);
    // Comes last because it closes the log; a row written after it would be missed.
    ExpectRow(c.Row);
}

INSTANTIATE_TEST_SUITE_P(Files, CoefficientFile, ::testing::ValuesIn(kCoefficientCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Curve files ------------------------------------------------------------

struct CurveCase {
    const char* Name;
    const char* Text;  // nullptr: no file
    int Result;
    // Six rows stand without curves, and a flow curve and a power curve add one each: 7 with the
    // flow curve alone, 8 with both. A failed read keeps the count reached so far, which is why
    // the refused second curve still shows 8.
    int Equations;
    // Counts the R and S rows that were read, not the curves accepted. The refused second curve
    // leaves 2; where the missing "!" lets the H record swallow the next R row, the count stays at
    // 1.
    int Curves;
    std::vector<double> Head;  // the flow curve's coefficients
    const char* Row = "";
};

const char* const kCurveHead = "Pump curve file, synthetic: base point 1750 RPM !\n";

// Reading stops at the first bad record: after the lower-case 'h' the valid P row adds no
// equation, so the count is 6 and not 7. When a second curve is refused, the first one's 100, 0,
// -0.25 stay in place. Within a row a word repeats the number before it, so "5, x, 2" reads as 5,
// 5, 2.
const CurveCase kCurveCases[] = {
    {"FlowAndPower", "R, 1750, 1, 1 !\nH, 100, 0, -0.25 !\nP, 400, 20, -0.5 !\n", 0, 8, 1, {100, 0, -0.25, 0}},
    {"FlowOnly", "R, 1750, 1, 1 !\nV, 100, 0, -0.25 !\n", 0, 7, 1, {100, 0, -0.25}},
    {"FourNumbersZeroTheRest", "R, 1750 !\nH, 1, 2, 3, 4 !\nP, 1 !\n", 0, 8, 1, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}},
    {"WordRepeatsTheRowsNumber", "R, 1750 !\nH, 5, x, 2 !\nP, 1 !\n", 0, 8, 1, {5, 5, 2}},
    {"LowerCaseKeyEndsReading", "R, 1750, 1, 1 !\nh, 100, 0, -0.25 !\nP, 400 !\n", -1, 6, 1, {0, 0, 0},
     "FanPumpSingleSpeed001::LetCoefficients | a record of key 'h': FanPumpSingleSpeed001 reads no such records"},
    {"SecondCurveRefused", "R, 1750 !\nH, 100, 0, -0.25 !\nP, 400 !\nR, 3500 !\nH, 200 !\nP, 800 !\n", -1, 8, 2,
     {100, 0, -0.25}, "the 'H' row of curve 2 is refused"},
    {"CoefficientsBeforeAnyCurve", "H, 100 !\nR, 1750 !\n", -1, 6, 0, {0}, "stands before any R or S row"},
    {"MissingBangBeforeR", "R, 1750 !\nH, 100, 0, -0.25\nR, 3500 !\nP, 1 !\n", -1, 6, 1, {0, 0, 0},
     "the record of key 'H' runs on into the record of key 'R'"},
    {"NoCurves", "R, 1750 !\n", -1, 6, 1, {}, "holds no flow or power curve"},
    {"MissingFile", nullptr, -1, 6, 0, {}, "FanPumpSingleSpeed001::LetCoefficients | unable to open the map file"},
};

void PrintTo(const CurveCase& c, std::ostream* out) { *out << c.Name; }

class CurveFile : public LoggedTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(CurveFile, CurvesEquationsAndRows)
{
    const CurveCase& c = GetParam();
    FanPumpSingleSpeed001 pump;
    pump.SetErrLog(&log);
    // Set before LetCoefficients, which takes the flow unit from the substance: 8.022 ft3/h per
    // GPM for this liquid, 60 for air in the test further down.
    SetInt(pump, Fan002::Substance, 1);
    // A file name travels in the Description of its parameter, not in its value; index 2 is the
    // curve file of this class.
    Par(pump, 2).Description = Write("curve.txt", kCurveHead, c.Text);
    EXPECT_EQ(pump.LetCoefficients(), c.Result);
    EXPECT_EQ(pump.GetResidualCount(), c.Equations);
    EXPECT_EQ(pump.GetCurveCount(), c.Curves);
    // True as soon as the file could be opened, so also in the cases whose contents are refused
    // with -1.
    EXPECT_EQ(pump.FileRead(), c.Text != nullptr);
    EXPECT_DOUBLE_EQ(pump.FlowUnitFactor(), 8.022);
    for (std::size_t i = 0; i < c.Head.size(); ++i)
        EXPECT_DOUBLE_EQ(pump.HeadCurve()[i], c.Head[i]) << "coefficient " << i;
    ExpectRow(c.Row);
}

INSTANTIATE_TEST_SUITE_P(Files, CurveFile, ::testing::ValuesIn(kCurveCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CurveFileRows, RowsOfSpeedAndMultipliers)
{
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("curve.txt", std::string(kCurveHead) + "S, 1750, 0.9, 1.1, 7 !\nH, 1 !\nP, 2 !\n");
    FanPumpSingleSpeed001 pump;
    SetInt(pump, Fan002::Substance, 0);
    Par(pump, 2).Description = "curve.txt";
    EXPECT_EQ(pump.LetCoefficients(), 0);
    EXPECT_TRUE(pump.SRowRead());
    EXPECT_DOUBLE_EQ(pump.CurveKey(0), 1750.0);
    EXPECT_DOUBLE_EQ(pump.CurvePowerMultiplier(0), 0.9);
    EXPECT_DOUBLE_EQ(pump.CurveFlowMultiplier(0), 1.1);
    // Air: CFM to ft3/h.
    EXPECT_DOUBLE_EQ(pump.FlowUnitFactor(), 60.0);
}

// ---- Equation counts ----------------------------------------------------------

struct CountCase {
    const char* Name;
    const char* Rows;
    bool FixedSpeed;
    bool Active;
    int Result;
    int Equations;
};

// Fan003 has four rows of its own and gains one for a valid C row and one for a valid W row. A
// short C row adds none, and a D row does not count as a curve here, so a file with D alone fails
// with -1 and four rows. A given speed or an inactive fan leaves no row to solve.
const CountCase kFan003Counts[] = {
    {"FlowAndPower", "C, 0, 5000, 0, 1, 0, 1 !\nW, 0, 5000, 0, 1, 0, 0, 0, 5e-7 !\n", false, true, 0, 6},
    {"FlowOnly", "C, 0, 5000, 0, 1, 0, 1 !\n", false, true, 0, 5},
    {"PowerOnly", "W, 0, 5000, 0, 1, 0, 0, 0, 5e-7 !\n", false, true, 0, 5},
    {"ShortFlowRow", "C, 0, 5000 !\nW, 0, 5000, 0, 1, 0, 0, 0, 5e-7 !\n", false, true, 0, 5},
    {"NoCurve", "D, 0, 10, 0, 1 !\n", false, true, -1, 4},
    {"FixedSpeed", "C, 0, 5000, 0, 1, 0, 1 !\nW, 0, 5000, 0, 1, 0, 0, 0, 5e-7 !\n", true, true, 0, 0},
    {"Inactive", "C, 0, 5000, 0, 1, 0, 1 !\n", false, false, 0, 0},
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.Name; }

class Fan003Counts : public ::testing::TestWithParam<CountCase> {};

// The entering state shared by the direct cases, about 50 % relative humidity at 70 F and
// sea-level pressure. The values are fixed, so a call ahead of LetCoefficients can turn a fan to
// direct calculation.
void AirEntering(Component001& c)
{
    Given(c, Fan002::Tin, 70.0);
    Given(c, Fan002::PIN, 14.696);
    Given(c, Fan002::W, 0.0078);
}

TEST_P(Fan003Counts, EquationsFollowTheFileSpeedAndState)
{
    const CountCase& c = GetParam();
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("c.txt", std::string(kHead) + c.Rows);
    Fan003 fan;
    SetInt(fan, Fan002::Substance, 0);
    Par(fan, Fan002::CoefficientFile).Description = "c.txt";
    AirEntering(fan);
    // Speed and active state have to be set before LetCoefficients, because that call decides
    // between rows and direct results.
    if (c.FixedSpeed) Given(fan, Fan002::RPM, 1000.0);
    fan.SetActive(c.Active);
    EXPECT_EQ(fan.LetCoefficients(), c.Result);
    EXPECT_EQ(fan.GetResidualCount(), c.Equations);
    // An inactive fan is settled on the spot: its mass flow is fixed at zero and its power is
    // zero, which is why no equation remains.
    if (!c.Active) {
        EXPECT_TRUE(Var(fan, Fan002::mass_flow_rate).Fixed);
        EXPECT_EQ(Var(fan, Fan002::mass_flow_rate).Value, 0.0);
        EXPECT_EQ(Var(fan, Fan002::Power).Value, 0.0);
    }
    // The last number of the C row, 1, times 1000 RPM gives 1000 CFM, and times 60 gives 60000
    // ft3/h. The last number of the W row, 5e-7, times 1000 cubed gives 500 W.
    if (c.FixedSpeed) {
        // Computed directly at 1000 RPM: 1000 CFM leaving, 500 W.
        EXPECT_DOUBLE_EQ(Var(fan, Fan002::vol_flow_rate_out).Value, 60000.0);
        EXPECT_DOUBLE_EQ(Var(fan, Fan002::Power).Value, 500.0);
        EXPECT_TRUE(Var(fan, Fan002::Tout).Fixed);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Fan003Counts, ::testing::ValuesIn(kFan003Counts),
                         [](const auto& info) { return std::string(info.param.Name); });

class FixedSpeedMissingFile : public LoggedTest {};

// A fan at a given speed without its curves does not run at zero flow: the
// reader's failure stands.
TEST_F(FixedSpeedMissingFile, FailsWithTheReadersRow)
{
    Fan003 fan;
    fan.SetErrLog(&log);
    SetInt(fan, Fan002::Substance, 0);
    Par(fan, Fan002::CoefficientFile).Description = "none.txt";
    AirEntering(fan);
    Given(fan, Fan002::RPM, 1000.0);
    EXPECT_EQ(fan.LetCoefficients(), -1);
    // An exit flow left free shows that the direct calculation did not go on with empty curves
    // after the reader failed.
    EXPECT_FALSE(Var(fan, Fan002::vol_flow_rate_out).Fixed);
    EXPECT_TRUE(HasRow(Errors(), "Fan002::ReadCoilCoefficients | unable to open the map file"));
}

// ---- The humidity input of air ------------------------------------------------

struct TwbCase {
    const char* Name;
    const char* Row;    // the V row's fields after the kind: key, unit code, report, value
    double Value;       // TWB after LetCoefficients
    UnitType Unit;      // its internal unit
    const char* Meaning;
    // Compared only where Result is 0; the test returns before the humidity check in the failing
    // cases.
    double W;           // handbook humidity ratio at 70 F, 14.696 psia
    double Tolerance;
    int Result = 0;     // LetCoefficients
};

constexpr UnitType kF{2, 2, 33}, kRatio{2, 19, 541}, kNone{2, 0, -1};

// Handbook psychrometrics at 70 F: saturation 0.015832; 5 % RH 0.000770;
// a 68 F wet bulb 0.01429 (the wet-bulb relation with Ws(68 F) = 0.014758).
const TwbCase kTwbCases[] = {
    {"HumidityRatio", "TWB\t0\ty\t0.03", 0.03, kRatio, "HUMIDITY RATIO", 0.03, 1e-12},
    {"HumidityRatioAtItsLimit", "TWB\t0\ty\t0.049", 0.049, kRatio, "HUMIDITY RATIO", 0.049, 1e-12},
    {"RelativeHumidity", "TWB\t0\ty\t0.05", 0.05, kNone, "RELATIVE HUMIDITY", 0.000770, 2e-5},
    {"Saturated", "TWB\t0\ty\t1.0", 1.0, kNone, "RELATIVE HUMIDITY", 0.015832, 3e-4},
    // Wet bulbs that no air at 70 F has: a row and -1, not a sentinel for W.
    {"WetBulbJustAboveOne", "TWB\t0\ty\t1.0001", 1.0001, kF, "WET BULB", -1.0, 0.0, -1},
    {"WetBulbZero", "TWB\t0\ty\t0", 0.0, kF, "WET BULB", -1.0, 0.0, -1},
    // 20 C is 68 F once: the builder converts the row, LetCoefficients no
    // more.
    {"WetBulbInCelsius", "TWB\t32\ty\t20", 68.0, kF, "WET BULB", 0.01429, 3e-4},
};

void PrintTo(const TwbCase& c, std::ostream* out) { *out << c.Name; }

class TwbInput : public ::testing::TestWithParam<TwbCase> {};

// One input carries three meanings, told apart by size. The cases pin the borders: 0.049 is still
// a humidity ratio, 0.05 and 1.0 are relative humidities, and 1.0001 is a wet bulb in F, as is 0.
// A change to a border has to move these cases with it.
TEST_P(TwbInput, ChoosesTheMeaningAndTheHumidity)
{
    const TwbCase& c = GetParam();
    Fan002 fan;
    SetInt(fan, Fan002::Substance, 0);
    Given(fan, Fan002::Tin, 70.0);
    Given(fan, Fan002::PIN, 14.696);
    // The row is read through the component's own parser, so unit conversion takes part in the
    // test: "32" is the Celsius code, and 20 arrives as 68 F.
    TokenReader tokens(c.Row);
    bool report = false;
    ASSERT_EQ(fan.SetSolvVariable("i", Fan002::TWB, tokens, report), 0);
    EXPECT_EQ(fan.LetCoefficients(), c.Result);
    const SolvVariable& twb = Var(fan, Fan002::TWB);
    EXPECT_NEAR(twb.Value, c.Value, 1e-9);
    EXPECT_EQ(twb.Kind, 'i');
    EXPECT_EQ(twb.InternalUnit.Code, c.Unit.Code);
    EXPECT_NE(twb.Description.find(c.Meaning), std::string::npos) << twb.Description;
    // The meaning, unit and kind above are checked for failing cases too, since they are chosen
    // even when the wet bulb turns out impossible. W has no usable result then.
    if (c.Result != 0) return;
    EXPECT_TRUE(Var(fan, Fan002::W).Fixed);
    EXPECT_NEAR(Var(fan, Fan002::W).Value, c.W, c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Inputs, TwbInput, ::testing::ValuesIn(kTwbCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The substance decides how two inputs are read. For air the head is in inches of water and the
// factor 0.03613 turns it into psi; for the three other codes tried here the head is already in
// psi and W becomes a concentration. Code 8 is refused with -1.
TEST(FanSubstance, OtherSubstancesReadAConcentrationAndAHeadInPsi)
{
    for (int s : {1, 3, -1}) {
        Fan002 fan;
        SetInt(fan, Fan002::Substance, s);
        EXPECT_EQ(fan.LetCoefficients(), 0);
        EXPECT_EQ(Var(fan, Fan002::W).Key, "Concentration");
        EXPECT_DOUBLE_EQ(fan.HeadFactor(), 1.0);
        EXPECT_EQ(fan.GetSubstanceCode(0), s);
    }
    Fan002 air;
    SetInt(air, Fan002::Substance, 0);
    EXPECT_EQ(air.LetCoefficients(), 0);
    EXPECT_DOUBLE_EQ(air.HeadFactor(), 0.03613);
    Fan002 wrong;
    SetInt(wrong, Fan002::Substance, 8);
    EXPECT_EQ(wrong.LetCoefficients(), -1);
}

// ---- Partials on every class and mode ------------------------------------------

// The state of a stream through the fan (air, water or the synthetic
// refrigerant vapour of 72.5 psia, 32 F dew point).
enum class Stream { Air, Water, Refrigerant };

// Built on first use and then shared by the tests that need a refrigerant. Being static, it
// outlives the components it is attached to.
efftest::IdealGas& Gas()
{
    static efftest::IdealGas gas;
    return gas;
}

// Puts down a plausible state near a solution, not an exact one, since the partials check needs a
// point and not a root. The numbers still fit together: 60000 ft3/h at 13.52 ft3/lb is about 4438
// lb/h, and water leaves at 20 + 10 = 30 psia. Nothing is fixed here.
void StreamState(Component001& c, Stream s)
{
    using F = Fan002;
    if (s == Stream::Air) {
        SetValues(c, {{F::mass_flow_rate, 4438}, {F::HEAD, 1.0}, {F::Tin, 70}, {F::Tout, 71.6}, {F::vol_flow_rate_in, 60000},
                      {F::Power, 500}, {F::PIN, 14.696}, {F::POUT, 14.73}, {F::W, 0.0078}, {F::vol_flow_rate_out, 60150}});
    } else if (s == Stream::Water) {
        SetValues(c, {{F::mass_flow_rate, 37500}, {F::HEAD, 10}, {F::Tin, 60}, {F::Tout, 60.05}, {F::vol_flow_rate_in, 601},
                      {F::Power, 550}, {F::PIN, 20}, {F::POUT, 30}, {F::W, 0.2}, {F::vol_flow_rate_out, 602}});
    } else {
        SetValues(c, {{F::mass_flow_rate, 100}, {F::HEAD, 1.0}, {F::Tin, 60}, {F::Tout, 64}, {F::vol_flow_rate_in, 90},
                      {F::Power, 100}, {F::PIN, 72.5}, {F::POUT, 73.5}, {F::W, 0.0}, {F::vol_flow_rate_out, 91}});
    }
}

int SubstanceOf(Stream s) { return s == Stream::Air ? 0 : s == Stream::Water ? 3 : -1; }

// The order matters. Substance, fluid object and the case's own set-up come before
// LetCoefficients, which reads files and counts rows from them. The stream state comes after it,
// so it overwrites values that LetCoefficients may have computed. What a case adds later, such as
// RPM, must not rely on being seen by LetCoefficients.
template <class T>
std::unique_ptr<Component001> FanOf(Stream s, const std::function<void(T&)>& setup = nullptr)
{
    auto c = std::make_unique<T>();
    SetInt(*c, Fan002::Substance, SubstanceOf(s));
    if (s == Stream::Refrigerant) Gas().props->Attach(*c);
    if (setup) setup(*c);
    EXPECT_EQ(c->LetCoefficients(), 0);
    StreamState(*c, s);
    return c;
}

void Enthalpies(Component001& c, Stream s)
{
    if (s == Stream::Refrigerant) {
        efftest::Props& p = *Gas().props;
        SetValues(c, {{Fan002::Hin, p.H(72.5, 60.0)}, {Fan002::Hout, p.H(73.5, 64.0)}});
    } else {
        SetValues(c, {{Fan002::Hin, 17.6}, {Fan002::Hout, 18.0}});
    }
}

struct PartialCase {
    std::string Name;
    // A factory and not a finished component: the case list is put together while tests are
    // registered, so building, file reading and the shared gas wait until the test itself runs.
    std::function<std::unique_ptr<Component001>()> Make;
    int Equations;
    bool Enthalpy = false;  // the enthalpy rows' forward differences too
};

std::string CurveFixture(const char* name) { return miratest::Fixture(std::string("components/fans/") + name).string(); }

std::vector<PartialCase> PartialCases()
{
    std::vector<PartialCase> cases;
    const std::pair<Stream, const char*> streams[] = {
        {Stream::Air, "Air"}, {Stream::Water, "Glycol"}, {Stream::Refrigerant, "Refrigerant"}};
    for (const auto& [s, name] : streams) {
        // A structured binding cannot be captured by a lambda before C++20, so the value is copied
        // into a plain variable first.
        const Stream st = s;
        cases.push_back({std::string("Fan002") + name, [st] { return FanOf<Fan002>(st); }, 4});
        cases.push_back({std::string("Fan005") + name,
                         [st] {
                             auto c = FanOf<Fan005>(st);
                             Enthalpies(*c, st);
                             return c;
                         },
                         6, true});
    }
    cases.push_back({"Fan002HalfHeat", [] {
                         return FanOf<Fan002>(Stream::Air, std::function<void(Fan002&)>([](Fan002& f) {
                                                  Par(f, Fan002::HeatRatio).Value = 0.5;
                                              }));
                     },
                     4});
    // RPM is written after LetCoefficients and not fixed. Fixing it beforehand would select the
    // direct calculation, as in Fan003FixedSpeed below, and leave no rows to check. The flow
    // multiplier of 1.2 makes a derivative that forgets this factor visible; at 1 it would pass.
    cases.push_back({"Fan003Curves", [] {
                         auto c = FanOf<Fan003>(Stream::Air, std::function<void(Fan003&)>([](Fan003& f) {
                                                    Par(f, Fan002::CoefficientFile).Description =
                                                        CurveFixture("fan003_curves.txt");
                                                    Par(f, Fan002::FlowMultiplier).Value = 1.2;
                                                }));
                         SetValues(*c, {{Fan002::RPM, 1010}});
                         return c;
                     },
                     6});
    cases.push_back({"Fan004Curves", [] {
                         auto c = FanOf<Fan004>(Stream::Air, std::function<void(Fan004&)>([](Fan004& f) {
                                                    Par(f, Fan002::CoefficientFile).Description =
                                                        CurveFixture("fan004_curves.txt");
                                                }));
                         SetValues(*c, {{Fan002::RPM, 1010}});
                         return c;
                     },
                     6});
    const std::pair<Stream, const char*> pumps[] = {{Stream::Water, "fans/pump_curve.txt"},
                                                    {Stream::Air, "fans/fan_curve.txt"}};
    for (const auto& [s, file] : pumps) {
        const Stream st = s;
        const std::string path = miratest::Fixture(std::string("components/") + file).string();
        cases.push_back({std::string("FanPumpSingleSpeed001") + (st == Stream::Air ? "Air" : "Glycol"),
                         [st, path] {
                             auto c = FanOf<FanPumpSingleSpeed001>(
                                 st, std::function<void(FanPumpSingleSpeed001&)>(
                                         [path](FanPumpSingleSpeed001& f) { Par(f, 2).Description = path; }));
                             Enthalpies(*c, st);
                             // Three different multipliers, none of them 1, so that a derivative
                             // with a factor missing or taken from the wrong multiplier does not
                             // match.
                             SetValues(*c, {{Fan002::Power_Adj, 0.9}, {Fan002::DP_Adj, 1.3}, {Fan002::flow_Adj, 1.1}});
                             return c;
                         },
                         8, true});
    }
    // Direct modes: no rows at all.
    cases.push_back({"Fan002Direct", [] {
                         return FanOf<Fan002>(Stream::Air, std::function<void(Fan002&)>([](Fan002& f) {
                                                  // The kind and the known values are set inside the
                                                  // set-up function, ahead of LetCoefficients, which
                                                  // then computes the outputs and leaves the count at
                                                  // 0.
                                                  Var(f, Fan002::vol_flow_rate_out).Kind = 'o';
                                                  AirEntering(f);
                                                  Given(f, Fan002::vol_flow_rate_in, 60000.0);
                                                  Given(f, Fan002::Power, 500.0);
                                                  Given(f, Fan002::HEAD, 1.0);
                                              }));
                     },
                     0});
    cases.push_back({"Fan003FixedSpeed", [] {
                         return FanOf<Fan003>(Stream::Air, std::function<void(Fan003&)>([](Fan003& f) {
                                                  Par(f, Fan002::CoefficientFile).Description =
                                                      CurveFixture("fan003_curves.txt");
                                                  AirEntering(f);
                                                  Given(f, Fan002::RPM, 1000.0);
                                              }));
                     },
                     0});
    for (const auto& [phi, name] : {std::pair{0.5, "Fan001Air"}, std::pair{0.3, "Fan001Glycol"}}) {
        const double x = phi;
        // Compared as a std::string, because == between two char pointers would compare addresses
        // and not the text.
        const int substance = name == std::string("Fan001Air") ? 0 : 2;
        // Fan001 does not go through FanOf because it numbers its variables its own way. The flows
        // agree with their volumes: 3600 / 266 is about 13.5 ft3/lb for air, and 220 / 3.6 is
        // about 61 lb/ft3 for the liquid. The RH slot holds 0.5 for air and 0.3 for the liquid.
        cases.push_back({name, [x, substance] {
                             auto c = std::make_unique<Fan001>();
                             SetInt(*c, 0, substance);
                             EXPECT_EQ(c->LetCoefficients(), 0);
                             SetValues(*c, {{Fan001::mass_flow_rate, substance == 0 ? 266.0 : 220.0},
                                            {Fan001::Tin, 70},
                                            {Fan001::Tout, 80},
                                            {Fan001::vol_flow_rate, substance == 0 ? 3600.0 : 3.6},
                                            {Fan001::Power, 1000},
                                            {Fan001::PIN, 14.696},
                                            {Fan001::RH, x}});
                             return c;
                         },
                         2});
    }
    return cases;
}

class FanPartials : public ::testing::TestWithParam<PartialCase> {};

TEST_P(FanPartials, AnalyticRowsMatchCentralDifferences)
{
    const PartialCase& c = GetParam();
    if (c.Name.find("Refrigerant") != std::string::npos) {
        ASSERT_TRUE(Gas().props->Ok());
    }
    std::unique_ptr<Component001> comp = c.Make();
    comptest::ComponentHarness h(*comp);
    h.FreeAll();
    comptest::PartialsOptions options = fantest::StreamPartialsOptions();
    options.Equations = c.Equations;
    if (c.Enthalpy)
        for (int v : {Fan002::Hin, Fan002::Hout}) options.Forward.push_back({v, 0.1, {4, 5}});
    // The shared options name Fan002 variables. Fan001 uses other indices, so the list is
    // replaced, not extended; otherwise the steps would land on unrelated variables.
    if (c.Name.rfind("Fan001", 0) == 0) {
        options.Forward = {{Fan001::Tin, 0.1, {}}, {Fan001::PIN, 0.1, {}}, {Fan001::RH, 0.001, {}}};
    }
    const comptest::PartialsReport r = h.CheckPartials(options);
    EXPECT_TRUE(r.Ok) << r.Message;
    // Both counts are checked because a row missing from the residuals and from the Jacobian alike
    // would still agree. For the direct cases the expected 0 means that neither is written.
    EXPECT_EQ(r.ResidualRows, c.Equations);
    EXPECT_EQ(r.PartialRows, c.Equations);
}

INSTANTIATE_TEST_SUITE_P(Classes, FanPartials, ::testing::ValuesIn(PartialCases()),
                         [](const auto& info) { return info.param.Name; });

// ---- Direct calculations ---------------------------------------------------------

std::unique_ptr<Fan002> DirectAir(const std::function<void(Fan002&)>& setup)
{
    auto fan = std::make_unique<Fan002>();
    SetInt(*fan, Fan002::Substance, 0);
    Var(*fan, Fan002::vol_flow_rate_out).Kind = 'o';
    AirEntering(*fan);
    Given(*fan, Fan002::HEAD, 1.0);
    Given(*fan, Fan002::Power, 500.0);
    // Runs after the common inputs and before LetCoefficients, so a test can add a flow or replace
    // a default and still have it count as given.
    setup(*fan);
    EXPECT_EQ(fan->LetCoefficients(), 0);
    return fan;
}

TEST(FanDirect, WithoutAFlowItTakes4500LbPerHourAnd1000Ft3PerHour)
{
    auto fan = DirectAir([](Fan002&) {});
    const double cp = FluidCp(70.0, 0.0078, 14.696, 0, 0);
    EXPECT_DOUBLE_EQ(Var(*fan, Fan002::vol_flow_rate_in).Value, 1000.0);
    // With cp near 0.2435 the rise is 1706 / (4500 x 0.2435), about 1.56 F. The assumed mass flow
    // and the assumed 1000 ft3/h do not belong together: 4500 lb/h of this air is some 60750
    // ft3/h, which is what the exit flow is checked against below.
    EXPECT_NEAR(Var(*fan, Fan002::Tout).Value, 70.0 + 3.412 * 500.0 / (4500.0 * cp), 1e-9);
    EXPECT_NEAR(Var(*fan, Fan002::POUT).Value, 14.696 + 0.03613, 1e-12);
    // The exit flow is 4500 lb/h at the exit volume.
    EXPECT_NEAR(Var(*fan, Fan002::vol_flow_rate_out).Value / 4500.0, 13.5, 0.1);
    for (int v : {Fan002::vol_flow_rate_in, Fan002::Tout, Fan002::POUT, Fan002::vol_flow_rate_out})
        EXPECT_TRUE(Var(*fan, v).Fixed);
    // The 4500 lb/h is an assumption inside the calculation. It is not written back as a known
    // flow, so the variable stays free.
    EXPECT_FALSE(Var(*fan, Fan002::mass_flow_rate).Fixed);
}

TEST(FanDirect, NoFlowLeavesTheTemperature)
{
    // The limit itself counts as no flow, so 0.001 lb/h leaves 70 F unchanged. Just above it,
    // 0.0011 lb/h takes the full 1706 Btu/h and the result runs into millions of degrees, hence
    // the loose bound of 1000.
    auto fan = DirectAir([](Fan002& f) { Given(f, Fan002::mass_flow_rate, 0.001); });
    EXPECT_DOUBLE_EQ(Var(*fan, Fan002::Tout).Value, 70.0);
    auto some = DirectAir([](Fan002& f) { Given(f, Fan002::mass_flow_rate, 0.0011); });
    EXPECT_GT(Var(*some, Fan002::Tout).Value, 1000.0);
}

// The heat ratio scales the energy row only: the direct exit temperature
// takes the whole power, so the row is left with the other half.
TEST(FanDirect, HeatRatioEntersTheEnergyRowOnly)
{
    Fan002 fan;
    SetInt(fan, Fan002::Substance, 0);
    Par(fan, Fan002::HeatRatio).Value = 0.5;
    // Called before the inputs are given, so the exit temperature checked below comes from
    // SelfGuess and the energy row remains to be evaluated.
    ASSERT_EQ(fan.LetCoefficients(), 0);
    AirEntering(fan);
    Given(fan, Fan002::mass_flow_rate, 4438.0);
    Given(fan, Fan002::Power, 500.0);
    Given(fan, Fan002::HEAD, 1.0);
    ASSERT_EQ(fan.SelfGuess(), 0);
    const double cp = FluidCp(70.0, 0.0078, 14.696, 0, 0);
    EXPECT_NEAR(Var(fan, Fan002::Tout).Value, 70.0 + 3.412 * 500.0 / (4438.0 * cp), 1e-9);
    SetValues(fan, {{Fan002::vol_flow_rate_out, 60000.0}});
    ASSERT_EQ(fan.CalcResiduals(), 0);
    // Row 1 is the scaled power less the heat taken up by the stream: 0.5 x 1706 - 1706 = -853
    // Btu/h, within one percent of the power.
    EXPECT_NEAR(fan.GetResidual(1), -0.5 * 3.412 * 500.0, 0.01 * 3.412 * 500.0);
}

TEST(FanDirect, Fan001GivesMassFlowFromTheVolume)
{
    Fan001 fan;
    SetInt(fan, 0, 0);
    ASSERT_EQ(fan.LetCoefficients(), 0);
    Given(fan, Fan001::vol_flow_rate, 3600.0);
    Given(fan, Fan001::Tin, 70.0);
    Given(fan, Fan001::PIN, 14.696);
    Given(fan, Fan001::RH, 0.5);
    Given(fan, Fan001::Power, 1000.0);
    ASSERT_EQ(fan.SelfGuess(), 0);
    // Handbook: 13.52 ft3/lb at 70 F, 50 %: 266.3 lb/h (13.5 ft3/lb would
    // give 266.67).
    EXPECT_NEAR(Var(fan, Fan001::mass_flow_rate).Value, 3600.0 / 13.52, 0.3);
    EXPECT_EQ(fan.GetResidualCount(), 2);
    EXPECT_EQ(Var(fan, Fan001::DP).Value, 0.0);
    EXPECT_EQ(Var(fan, Fan001::DP).Kind, 'o');
    int m = 0, p = 0, t = 0, f = 0;
    // The answer -1 for port 0 and for the entering enthalpy means that Fan001 offers neither to
    // the network.
    EXPECT_EQ(fan.GetInPortIDs(0, m, p, t, f), -1);
    EXPECT_EQ(fan.GetHinID(0), -1);
    // No flow: no temperature rise.
    Fan001 idle;
    SetInt(idle, 0, 0);
    ASSERT_EQ(idle.LetCoefficients(), 0);
    for (auto [i, x] : {std::pair{Fan001::vol_flow_rate, 0.0}, {Fan001::Tin, 70.0}, {Fan001::PIN, 14.696},
                        {Fan001::RH, 0.5}, {Fan001::Power, 1000.0}})
        Given(idle, i, x);
    ASSERT_EQ(idle.SelfGuess(), 0);
    EXPECT_DOUBLE_EQ(Var(idle, Fan001::Tout).Value, 70.0);
}

// A water pump's curve of 10 GPM stands for 80.22 ft3/h; a head multiplier
// of 2 reads the curves at half the head.
TEST(FanDirect, PumpCurveUnitsAndHeadMultiplier)
{
    miratest::ScopedWorkDir dir;
    // The flow curve is the constant 10, so the head has no influence on the flow and the check
    // isolates the unit factor.
    miratest::WriteFile("pump.txt", std::string(kCurveHead) + "R, 1750 !\nH, 10 !\nP, 400, 20, -0.5 !\n");
    FanPumpSingleSpeed001 pump;
    SetInt(pump, Fan002::Substance, 1);
    Par(pump, 2).Description = "pump.txt";
    ASSERT_EQ(pump.LetCoefficients(), 0);
    for (auto [i, x] : {std::pair{Fan002::HEAD, 10.0}, {Fan002::flow_Adj, 1.0}, {Fan002::Power_Adj, 1.0},
                        {Fan002::DP_Adj, 2.0}, {Fan002::Tin, 60.0}, {Fan002::PIN, 20.0}, {Fan002::W, 0.0}})
        Given(pump, i, x);
    ASSERT_EQ(pump.SelfGuess(), 0);
    EXPECT_DOUBLE_EQ(Var(pump, Fan002::vol_flow_rate_in).Value, 80.22);
    // Power at x = 5 psi, times the head multiplier: (400 + 100 - 12.5) 2.
    EXPECT_DOUBLE_EQ(pump.PowerResult(), 487.5);
    EXPECT_DOUBLE_EQ(Var(pump, Fan002::Power).Value, 975.0);
    EXPECT_EQ(pump.GetHinID(3), Fan002::Hin);
    EXPECT_EQ(pump.GetMroutID(0), Fan002::mass_flow_rate);
}

class FanFailures : public LoggedTest {};

// No head multiplier and no specific volume to divide by: rows and -1,
// never a NaN in the residuals, guesses or outputs.
TEST_F(FanFailures, NoDivisionByANonPositiveValue)
{
    FanPumpSingleSpeed001 pump;
    pump.SetErrLog(&log);
    SetInt(pump, Fan002::Substance, 1);
    Par(pump, 2).Description = CurveFixture("pump_curve.txt");
    ASSERT_EQ(pump.LetCoefficients(), 0);
    StreamState(pump, Stream::Water);
    // The head is divided by this multiplier before the curves are read, so zero has to be caught
    // ahead of the division.
    Given(pump, Fan002::DP_Adj, 0.0);
    Given(pump, Fan002::flow_Adj, 1.0);
    Given(pump, Fan002::Power_Adj, 1.0);
    Given(pump, Fan002::HEAD, 10.0);
    EXPECT_EQ(pump.CalcResiduals(), -1);
    for (int i = 0; i < pump.GetResidualCount(); ++i) EXPECT_TRUE(std::isfinite(pump.GetResidual(i))) << i;
    // SelfGuess does not report the bad multiplier as a failure. It returns 0 and leaves the flow
    // without a guess, while CalcResiduals returns -1 for the same state.
    EXPECT_EQ(pump.SelfGuess(), 0);
    EXPECT_FALSE(Var(pump, Fan002::vol_flow_rate_in).Initialized);

    // Declared before the fan, which keeps a pointer to it, so it is destroyed after the fan. Its
    // properties give no positive specific volume.
    miratest::StubFluidObject broken;
    Fan002 fan;
    fan.SetErrLog(&log);
    fan.SetFluidObject(&broken, 0);
    SetInt(fan, Fan002::Substance, -1);
    ASSERT_EQ(fan.LetCoefficients(), 0);
    StreamState(fan, Stream::Refrigerant);
    Given(fan, Fan002::vol_flow_rate_in, 90.0);
    Given(fan, Fan002::Tin, 60.0);
    Given(fan, Fan002::PIN, 72.5);
    Given(fan, Fan002::W, 0.0);
    fan.SetReducedMode(1);
    EXPECT_EQ(fan.Calculate(), -1);
    EXPECT_TRUE(std::isfinite(Var(fan, Fan002::mass_flow_rate).Value));
    fan.SetReducedMode(0);
    EXPECT_EQ(fan.SelfGuess(), 0);
    // The Initialized flag is tested and not the value, because StreamState has already put 100
    // into the variable without marking it as guessed.
    EXPECT_FALSE(Var(fan, Fan002::mass_flow_rate).Initialized);
    EXPECT_EQ(fan.CalcResiduals(), -1);

    const auto rows = Errors();
    EXPECT_TRUE(HasRow(rows, "FanPumpSingleSpeed001::CalcResiduals | component 0 (NNN): DP_Adj 0.000000 is no positive"));
    EXPECT_TRUE(HasRow(rows, "Fan002::Calculate | component 0 (NNN): the entering specific volume"));
}

}  // namespace

namespace {

// ---- Outputs and guesses --------------------------------------------------------

TEST(FanOutputs, ClampsAFreePowerToTheCurveLimitAndLeavesAFixedOne)
{
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("c.txt", std::string(kHead) + "C, 0, 5000, 0, 1, 0, 1 !\nW, 0, 400, 0, 1, 0, 0, 0, 5e-7 !\n");
    Fan003 fan;
    SetInt(fan, Fan002::Substance, 0);
    Par(fan, Fan002::CoefficientFile).Description = "c.txt";
    ASSERT_EQ(fan.LetCoefficients(), 0);
    StreamState(fan, Stream::Air);
    // The second number of the W row, 400, is the upper limit of the power. The 500 W of the
    // stream state is free and is cut to 400; once given as fixed, the same 500 W is the user's
    // input and stays.
    EXPECT_EQ(fan.ProcessOutputs(), 0);
    EXPECT_DOUBLE_EQ(Var(fan, Fan002::Power).Value, 400.0);
    Given(fan, Fan002::Power, 500.0);
    EXPECT_EQ(fan.ProcessOutputs(), 0);
    EXPECT_DOUBLE_EQ(Var(fan, Fan002::Power).Value, 500.0);
    // Kind 'o': the entering wet bulb, 58.5 F at 70 F and 50 % (handbook).
    EXPECT_NEAR(Var(fan, Fan002::TWB).Value, 58.5, 0.3);
}

TEST(FanGuesses, BlowerGuessesHeadAndPowerFromItsCurves)
{
    Fan004 fan;
    SetInt(fan, Fan002::Substance, 0);
    Par(fan, Fan002::CoefficientFile).Description = CurveFixture("fan004_curves.txt");
    // The flow and speed are given after this call, so the head, power and exit flow checked below
    // are the work of SelfGuess from the curves.
    ASSERT_EQ(fan.LetCoefficients(), 0);
    AirEntering(fan);
    Given(fan, Fan002::vol_flow_rate_in, 60000.0);
    Given(fan, Fan002::RPM, 1000.0);
    ASSERT_EQ(fan.SelfGuess(), 0);
    EXPECT_DOUBLE_EQ(Var(fan, Fan002::vol_flow_rate_out).Value, 60000.0);
    EXPECT_DOUBLE_EQ(Var(fan, Fan002::HEAD).Value, 1.0);
    EXPECT_DOUBLE_EQ(Var(fan, Fan002::Power).Value, 500.0);
    EXPECT_TRUE(Var(fan, Fan002::Tout).Initialized);
}

TEST(FanGuesses, RefrigerantEnthalpyGuessIsTwoAboveSaturatedVapour)
{
    efftest::Props& p = *Gas().props;
    ASSERT_TRUE(p.Ok());
    Fan005 fan;
    SetInt(fan, Fan002::Substance, -1);
    p.Attach(fan);
    ASSERT_EQ(fan.LetCoefficients(), 0);
    const double tdew = p.Tdew(72.5);
    // The inlet lies a thousandth of a degree above the dew point, where the vapour's own enthalpy
    // is practically the saturated value. The 2 Btu/lb on top can therefore come only from the
    // guess.
    for (auto [i, x] : {std::pair{Fan002::mass_flow_rate, 100.0}, {Fan002::Tin, tdew + 1e-3}, {Fan002::PIN, 72.5},
                        {Fan002::W, 0.0}, {Fan002::Power, 100.0}, {Fan002::HEAD, 1.0}})
        Given(fan, i, x);
    ASSERT_EQ(fan.SelfGuess(), 0);
    const double hv = p.Fluid().PXtoH("R22", 72.5, 1.0, 2, -1.0, 0);
    EXPECT_NEAR(Var(fan, Fan002::Hin).Value, hv + 2.0, 1e-6);
    // The exit guess must not fall below the entering one; the 1e-9 allows for rounding if the two
    // are equal.
    EXPECT_GT(Var(fan, Fan002::Hout).Value, hv + 2.0 - 1e-9);
}

// A class that writes the exit-enthalpy row itself: Fan005 leaves it out of
// both its residuals and its Jacobian.
class FanWithoutExitEnthalpy : public Fan005 {
public:
    // Both calls belong together: the flag makes Fan005 skip the row, and the count drops from 6
    // to 5 to match. Changing one without the other would leave a row counted but not written, or
    // the reverse.
    FanWithoutExitEnthalpy()
    {
        SetNoExitEnthalpy(true);
        SetResidualCount(5);
    }
};

TEST(FanRows, WithoutTheExitEnthalpyFan005WritesFiveRows)
{
    FanWithoutExitEnthalpy fan;
    SetInt(fan, Fan002::Substance, 0);
    ASSERT_EQ(fan.LetCoefficients(), 0);
    StreamState(fan, Stream::Air);
    Enthalpies(fan, Stream::Air);
    comptest::ComponentHarness h(fan);
    h.FreeAll();
    comptest::PartialsOptions options;
    options.RelStep = options.MinStep = 1e-3;
    options.RelTol = 1e-5;
    options.Equations = 5;
    for (int v : {Fan002::Tin, Fan002::Tout, Fan002::PIN, Fan002::POUT}) options.Forward.push_back({v, 0.1, {}});
    options.Forward.push_back({Fan002::W, 0.001, {}});
    const comptest::PartialsReport r = h.CheckPartials(options);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.PartialRows, 5);
}

}  // namespace

namespace {

class FanBound : public LoggedTest {};

// 60000 ft3/h against 10 inH2O is 0.03613 10 60000 144 / 778.17 = 4011 Btu/h
// of flow work: 500 W (1706 Btu/h) cannot drive it; 1500 W can.
TEST_F(FanBound, FlowWorkAboveThePowerIsWarnedOnce)
{
    // 1500 W is 5118 Btu/h, more than the 4011 of flow work, and must add no row. The 500 W fan
    // falls short at both UpdateModel calls, so a total of one warning shows that the second call
    // does not repeat it.
    for (double power : {1500.0, 500.0}) {
        Fan002 fan;
        fan.SetErrLog(&log);
        SetInt(fan, Fan002::Substance, 0);
        ASSERT_EQ(fan.LetCoefficients(), 0);
        StreamState(fan, Stream::Air);
        SetValues(fan, {{Fan002::HEAD, 10.0}, {Fan002::Power, power}});
        EXPECT_EQ(fan.UpdateModel(0), 0);
        EXPECT_EQ(fan.UpdateModel(1), 0);
    }
    log.Close();
    int warnings = 0;
    for (const auto& r : nettest::ReadLogRows(dir.Path() / "log.htm"))
        if (r.Event == "Warning!") {
            ++warnings;
            EXPECT_NE(r.Message.find("the flow work 4011"), std::string::npos) << r.Message;
        }
    EXPECT_EQ(warnings, 1);
}

}  // namespace
