// The coil coefficient file: one table of file texts against the forms and
// arrays they must give, the missing file, and FTCoil003::ApplyCurveFit
// against polynomials evaluated by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "components/hx/CoilCoefficientFile.h"
#include "tests/components/FTCoilBuild.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestSupport.h"

namespace {

using hx::CoilCurveFit;

// Table-driven checks of the path from file text to exit state. The FileCase rows are written to a
// scratch file, read by ReadCoilCoefficientFile into a fresh CoilCurveFit and compared flag by
// flag and value by value. The tests after them cover a fixture with both fits, a missing file,
// non-finite numbers and files that set no fit. The FitCase rows go one step further: they build a
// coil, load one coefficient line, set the reference states and check what ApplyCurveFit leaves in
// SPEC_EXT.
struct FileCase {
    const char* Name;
    std::string Text;
    bool C, D, H, I;
    std::vector<double> A;  // leading values of A, the rest 0
    std::vector<double> B;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FileCase; without it a failure would not show the case by its name.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.Name; }

class CoilCoefficientFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(CoilCoefficientFile, FormsAndValues)
{
    const FileCase& c = GetParam();
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("coefficients.txt", c.Text);
    CoilCurveFit fit;
    ErrLog log;
    // The status is 0 for every row, the empty file included: setting no fit is not an error, and
    // only the form flags tell the caller.
    EXPECT_EQ(hx::ReadCoilCoefficientFile("coefficients.txt", "Test::Read", log, fit), 0);
    EXPECT_EQ(log.ErrFlag, 0);
    EXPECT_EQ(fit.FormC, c.C);
    EXPECT_EQ(fit.FormD, c.D);
    EXPECT_EQ(fit.FormH, c.H);
    EXPECT_EQ(fit.FormI, c.I);
    // Runs over all values, not just the listed ones, so a leftover from an overwritten line shows
    // up. For A = {1, 2}, A[0] must be 1, A[1] 2 and the rest 0. The comparison is exact: 0.1 must
    // arrive as the same double as the literal.
    for (std::size_t k = 0; k < CoilCurveFit::kValues; ++k) {
        EXPECT_EQ(fit.A[k], k < c.A.size() ? c.A[k] : 0.0) << "A[" << k << "]";
        EXPECT_EQ(fit.B[k], k < c.B.size() ? c.B[k] : 0.0) << "B[" << k << "]";
    }
}

const std::vector<double> kFourteen = {-5, 20, 1, 1, 0, 0.1, 0, 0, 0, 0, 0, 0, 0, 0};

std::string LongRecord()
{
    // Each number padded with zeros: a record of some 1500 characters.
    std::string r = "C";
    // Leading zeros leave each value unchanged, so the record still reads as 1 to 14 while a line
    // buffer of fixed size would cut it short.
    for (int k = 1; k <= 14; ++k) r += "," + std::string(100, '0') + std::to_string(k);
    return r + " !\n";
}

// A record ends at the exclamation mark, not at the line end, and the first record is the title.
// So "C,1,2,3" and "4,5 !" give five values, while a title without a mark swallows the C line
// below it. Two numbers are stored but set no form; three do. A word takes the number before it,
// or 0 when it comes first, and numbers past the fourteenth are dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, CoilCoefficientFile,
    ::testing::Values(
        FileCase{"C line of fourteen numbers", "coil fits ! title\nC,-5,20,1,1,0,0.1,0,0,0,0,0,0,0,0 ! subcooling\n",
                 true, false, false, false, kFourteen, {}},
        FileCase{"two numbers set no form", "title !\nC,1,2 !\n", false, false, false, false, {1, 2}, {}},
        FileCase{"D after C leaves D", "title !\nC,1,2,3 !\nD,4,5,6,7 !\n", false, true, false, false, {4, 5, 6, 7}, {}},
        FileCase{"line without a mark joins the next", "title !\nC,1,2,3\n4,5 !\n", true, false, false, false,
                 {1, 2, 3, 4, 5}, {}},
        FileCase{"lowercase keys", "title !\nc,1,2,3 !\nh,7,8,9 !\n", true, false, true, false, {1, 2, 3}, {7, 8, 9}},
        FileCase{"lowercase d and i", "title !\nd,1,2,3 !\ni,7,8,9 !\n", false, true, false, true, {1, 2, 3},
                 {7, 8, 9}},
        FileCase{"I after H leaves I", "title !\nH,1,2,3 !\nI,4,5,6 !\n", false, false, false, true, {}, {4, 5, 6}},
        FileCase{"Windows line ends", "title !\r\nH;1;2;3 !\r\nD\t4\t5\t6 !\r\n", false, true, true, false, {4, 5, 6},
                 {1, 2, 3}},
        FileCase{"colon separators", "title !\nC:1:2:3 !\n", true, false, false, false, {1, 2, 3}, {}},
        FileCase{"word repeats the number before it", "title !\nC,1,x,3 !\n", true, false, false, false, {1, 1, 3}, {}},
        FileCase{"word first reads 0", "title !\nC,x,2,3 !\n", true, false, false, false, {0, 2, 3}, {}},
        FileCase{"more than fourteen numbers", "title !\nC,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16 !\n", true, false,
                 false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {}},
        FileCase{"record of any length", "title !\n" + LongRecord(), true, false, false, false,
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {}},
        FileCase{"other keys and lone keys ignored", "title !\nX,1,2,3 !\nC !\n", false, false, false, false, {}, {}},
        FileCase{"last record without a mark", "title !\nH,1,2,3", false, false, true, false, {}, {1, 2, 3}},
        FileCase{"title only", "title without a mark\nC,1,2,3\n", false, false, false, false, {}, {}},
        FileCase{"empty file", "", false, false, false, false, {}, {}}),
    [](const auto& info) { return miratest::TestName(info.param.Name); });

// A file as an editor on Windows writes it, with a record over two lines.
TEST(CoilCoefficientFileFixture, WindowsFileWithBothFits)
{
    CoilCurveFit fit;
    ErrLog log;
    EXPECT_EQ(hx::ReadCoilCoefficientFile(miratest::Fixture("components/coil_coefficients_crlf.txt").string(),
                                          "Test::Read", log, fit),
              0);
    EXPECT_TRUE(fit.FormC);
    EXPECT_TRUE(fit.FormH);
    EXPECT_FALSE(fit.FormD || fit.FormI);
    const std::array<double, 14> a = {-5, 20, 1, 0.5, 2, 0.1, 0.001, 1e-5, -0.05, 2e-4, 1e-6, 3e-4, -1e-6, 2e-6};
    const std::array<double, 14> b = {0, 30, 2, 1.5, 1, 0.05, 4e-4, -0.02, 3e-4, 0.01, -1e-4, 2e-4, -3e-4, 5e-5};
    EXPECT_EQ(fit.A, a);
    EXPECT_EQ(fit.B, b);
}

TEST(CoilCoefficientFileMissing, LoggedUnderTheReaderAndNoFitUsed)
{
    auto b = ftcoiltest::Build();
    ASSERT_EQ(b->Status, 0) << b->Log();
    FTCoil003& c = *b->Coil;
    // The coil's reader returns 0 even for a missing file, so the failure is visible only in the
    // log and in the cleared forms.
    EXPECT_EQ(c.ReadCoilCoefficients("no_such_file.txt"), 0);
    EXPECT_NE(c.GetLog().GetText().find("FTCoil003::ReadCoilCoefficients.unable to open the map file"),
              std::string::npos)
        << c.GetLog().GetText();
    const hx::CoilCurveFit& fit = c.GetCurveFit();
    EXPECT_FALSE(fit.FormC || fit.FormD || fit.FormH || fit.FormI);
}

// A value that reads as no number fails the file: with it the fit would
// clamp every exit state to a bound, or give nan.
TEST(CoilCoefficientFileNumbers, NanOrInfinityIsRefusedWithTheFileAndToken)
{
    miratest::ScopedWorkDir dir;
    // The standard C and C++ number parsers accept these spellings in any case, so a successful
    // parse alone does not prove a usable value.
    for (const char* token : {"nan", "inf", "-inf", "INF", "NaN", "infinity"}) {
        SCOPED_TRACE(token);
        // Five numbers precede the token and eight zeros follow, so it lands in A[5] of an
        // otherwise complete record.
        miratest::WriteFile("coefficients.txt", std::string("title !\nC,-5,20,1,1,0,") + token +
                                                    ",0,0,0,0,0,0,0,0 !\n");
        CoilCurveFit fit;
        ErrLog log;
        EXPECT_EQ(hx::ReadCoilCoefficientFile("coefficients.txt", "Test::Read", log, fit), -1);
        EXPECT_EQ(log.ErrFlag, 1);
        // The form stays off as well, so a caller that ignores the status finds no fit to
        // evaluate.
        EXPECT_FALSE(fit.FormC);
        EXPECT_NE(log.GetText().find(std::string("Test::Read.\"coefficients.txt\": the value \"") + token +
                                     "\" is not a number"),
                  std::string::npos)
            << log.GetText();
    }
}

// An empty or title-only file is readable but fits nothing: a warning names it.
TEST(CoilCoefficientFileNumbers, FileOfNoFitIsNamedInAWarning)
{
    miratest::ScopedWorkDir dir;
    // The warning row as the log file holds it.
    const auto warned = [](const std::string& text) {
        miratest::WriteFile("coefficients.txt", text);
        CoilCurveFit fit;
        std::string rows;
        {
            // The block ends the log's life before its file is read and removed, so neither step
            // depends on when the log flushes or closes.
            ErrLog log;
            log.SetFile("log.htm");
            log.PrintOn();
            EXPECT_EQ(hx::ReadCoilCoefficientFile("coefficients.txt", "Test::Read", log, fit), 0);
            EXPECT_EQ(log.ErrFlag, 0);
        }
        rows = miratest::ReadFile("log.htm");
        // All calls share one folder; a log left behind could let an earlier warning answer for a
        // later text.
        std::filesystem::remove("log.htm");
        // The quotes may appear escaped for HTML or plain; either form counts.
        return rows.find("&quot;coefficients.txt&quot; sets no curve fit") != std::string::npos ||
               rows.find("\"coefficients.txt\" sets no curve fit") != std::string::npos;
    };
    for (const char* text : {"", "title only !\n", "title !\nX,1,2,3 !\n"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(warned(text));
    }
    // The counter-check: a reader that warned about every file would pass the loop above.
    EXPECT_FALSE(warned("title !\nC,-5,20,1,1,0,0.1,0,0,0,0,0,0,0,0 !\n"));
}

// ---- ApplyCurveFit -------------------------------------------------------------------------

struct FitCase {
    const char* Name;
    int Mode;  // Evap_or_Cond
    // Without the closing mark, which the test adds.
    std::string Line;
    // SPEC_EXT before the call; it survives when no form suits the mode and it lies within the
    // limits.
    double ExitGiven;
    double Expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.Name; }

class FTCoil003CurveFit : public ::testing::TestWithParam<FitCase> {};

// References TDBREF 80, TWBREF 67, TDBREF1 85, TWBREF1 70. Condenser
// polynomial a4 + a5 x + a6 x^2 + a7 x^3 + a8 y + a9 y^2 + a10 y^3 + a11 x y
// + a12 x^2 y + a13 x y^2 with
//   A = (-5, 20, 1, 0.5, 2, 0.1, 0.001, 1e-5, -0.05, 2e-4, 1e-6, 3e-4, -1e-6, 2e-6):
//   C (x 85, y 67): 2 + 8.5 + 7.225 + 6.14125 - 3.35 + 0.8978 + 0.300763 + 1.7085
//                   - 0.484075 + 0.76313 = 23.702368; 1 + 0.5 * 23.702368 = 12.851184.
//   D (x 80, y 85): 21.981125; 1 + 0.5 * 21.981125 = 11.9905625.
// Evaporator b4 + b5 x + b6 x^2 + b7 y + b8 y^2 + b9 z + b10 z^2 + b11 x y + b12 x z
// + b13 y z with B = (0, 30, 2, 1.5, 1, 0.05, 4e-4, -0.02, 3e-4, 0.01, -1e-4, 2e-4,
// -3e-4, 5e-5):
//   H (x 85, y 70, z 80): 7.8; 2 + 1.5 * 7.8 = 13.7.
//   I (x 80, y 85, z 70): 8.215; 2 + 1.5 * 8.215 = 14.3225.
constexpr const char* kA = "-5,20,1,0.5,2,0.1,0.001,1e-5,-0.05,2e-4,1e-6,3e-4,-1e-6,2e-6";
// The first two numbers are the lower and upper bounds, the third the offset and the fourth the
// factor on the polynomial: H gives 2 + 1.5 * 7.8 = 13.7, inside 0 to 30.
constexpr const char* kB = "0,30,2,1.5,1,0.05,4e-4,-0.02,3e-4,0.01,-1e-4,2e-4,-3e-4,5e-5";

TEST_P(FTCoil003CurveFit, SpecExtFromTheFit)
{
    const FitCase& f = GetParam();
    auto b = ftcoiltest::Build(ftcoiltest::FixtureText({{"P\t2", "P\t2\ti\tEvap_or_Cond\t0\t" + std::to_string(f.Mode)}}));
    ASSERT_EQ(b->Status, 0) << b->Log();
    FTCoil003& c = *b->Coil;
    miratest::WriteFile("fit.txt", "fits !\n" + f.Line + " !\n");
    c.ReadCoilCoefficients("fit.txt");
    bool ok = true;
    // Only the TDBREF1 and TWBREF1 references are set here; the expected values also need TDBREF
    // 80 and TWBREF 67 from the built coil.
    c.GetSolvVariable(FTCoil003::TDBREF1, ok).Value = 85.0;
    c.GetSolvVariable(FTCoil003::TWBREF1, ok).Value = 70.0;
    SolvVariable& exitState = c.GetSolvVariable(FTCoil003::SPEC_EXT, ok);
    exitState.Value = f.ExitGiven;
    c.ApplyCurveFit();
    // Relative tolerance above 1, absolute below: an expected 1e6 allows 1e-3.
    EXPECT_NEAR(exitState.Value, f.Expected, 1e-9 * std::max(1.0, std::fabs(f.Expected)));
    // Holds for every row, also where no fit applies and the given value stays.
    EXPECT_TRUE(exitState.Fixed);
}

// The clamp rows change one bound and keep the polynomial: an upper bound of 10 cuts 12.851184 to
// 10, and a lower bound of 20 lifts 13.7 to 20. An H line on a condenser leaves the given 3. With
// no form at all, 5e7 is still cut to 1e6.
INSTANTIATE_TEST_SUITE_P(
    Forms, FTCoil003CurveFit,
    ::testing::Values(FitCase{"condenser C", 0, std::string("C,") + kA, 3.0,
                              12.851184},
                      FitCase{"condenser D", 0, std::string("D,") + kA, 3.0,
                              11.9905625},
                      FitCase{"condenser clamped to A1", 0,
                              "C,-5,10,1,0.5,2,0.1,0.001,1e-5,-0.05,2e-4,1e-6,3e-4,-1e-6,2e-6", 3.0, 10.0},
                      FitCase{"condenser ignores an evaporator form", 0,
                              std::string("H,") + kB, 3.0, 3.0},
                      FitCase{"evaporator H", 1, std::string("H,") + kB, 3.0,
                              13.7},
                      FitCase{"evaporator I", 1, std::string("I,") + kB, 3.0,
                              14.3225},
                      FitCase{"evaporator clamped to B0", 1,
                              "H,20,30,2,1.5,1,0.05,4e-4,-0.02,3e-4,0.01,-1e-4,2e-4,-3e-4,5e-5", 3.0, 20.0},
                      FitCase{"no form keeps the value within 1e6", 0, "X,1,2,3", 5e7, 1e6}),
    [](const auto& info) { return miratest::TestName(info.param.Name); });

}  // namespace
