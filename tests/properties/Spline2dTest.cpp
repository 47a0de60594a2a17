/*
 * Exercises Spline2d, which interpolates properties tabulated over two abscissas, x1 and x2, in
 * rows grouped into blocks of equal x1. The tests write small tables from known functions into a
 * scratch directory, load them as text or binary, and compare values and derivatives with those
 * functions. Others drive the range checks, malformed input, kept lookups and reloads, the
 * RefPropSPthPH wrappers and the Spline2DUserTables registry. They share the global HXErrLog: a
 * failed lookup sets its flag, and a set flag makes later lookups fail, so a provoked error is
 * cleared before the next good lookup.
 */
#include "properties/tables/Spline2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/ErrLog.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TableWriter.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::ScopedWorkDir;
using miratest::TableBlock;
using miratest::TableRows;

// Searches the text gathered in HXErrLog for a fragment, so a test can name the one message it
// expects and ignore the rest.
bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

// Both functions are planes, and a cubic spline through linear data is that line itself, extended
// ends included. The comparisons can therefore use tolerances near rounding. For example, F0(3,
// 55) = 2 + 9 - 27.5 = -16.5.
double F0(double x1, double x2) { return 2.0 + 3.0 * x1 - 0.5 * x2; }
double F1(double x1, double x2) { return -1.0 + 0.25 * x1 + 4.0 * x2; }

// Superheat-like blocks: uneven x1, and each block's x2 range begins higher
// (as each pressure's superheated rows begin at its saturation state).
std::vector<TableBlock> ShiftedBlocks()
{
    // The row counts 5, 6, 4, 7 and 5 add up to 27, and the gaps in x1 are 1, 2, 1.5 and 1.5. Over
    // the whole table x2 runs from 10 to 55, though no single block covers that. The test below
    // asserts these figures, so an edit here has to be carried over to it.
    return {{1.0, {10, 12, 15, 20, 30}},
            {2.0, {14, 16, 19, 25, 33, 40}},
            {4.0, {18, 21, 26, 34}},
            {5.5, {22, 23, 27, 35, 44, 50, 52}},
            {7.0, {27, 31, 38, 48, 55}}};
}

// The parameter chooses the file format: true writes and loads a binary table, false a text one,
// and the same checks follow either.
class Spline2dForm : public ::testing::TestWithParam<bool> {};

TEST_P(Spline2dForm, ReproducesLinearDataAcrossShiftedBlocks)
{
    ScopedWorkDir dir;
    const TableRows rows = miratest::Tabulate2d(ShiftedBlocks(), {F0, F1});
    Spline2d table;
    if (GetParam()) {
        miratest::WriteBinaryTable("sh.bin", rows);
        // A row is x1, x2, F0, F1, hence four columns. The count is given before Load; the text
        // branch needs none.
        table.SetBinaryColumns(4);
        table.Load("sh.bin");
    } else {
        miratest::WriteTextTable("sh.tbl", rows);
        table.Load("sh.tbl");
    }
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(table.GetNProp(), 2);
    EXPECT_EQ(table.GetBlockCount(), 5);
    EXPECT_EQ(table.GetRowCount(), 27);
    EXPECT_EQ(table.GetLongestBlock(), 7);
    EXPECT_FALSE(table.IsUniformX1());
    // The closest neighbours in a block are 22 and 23, in the block at x1 = 5.5.
    EXPECT_EQ(table.GetSmallestX2Step(), 1.0);
    EXPECT_EQ(table.GetX2min(), 10.0);
    EXPECT_EQ(table.GetX2max(), 55.0);

    // Points inside and points that lie beyond some blocks' x2 ranges (those
    // blocks extend their end cubics).
    const double points[][2] = {{1.0, 10.0}, {1.5, 13.0}, {2.7, 20.0}, {3.3, 35.0},
                                {4.0, 18.0}, {5.0, 45.0}, {6.9, 53.0}, {7.0, 55.0}};
    for (const auto& pt : points) {
        const double x1 = pt[0];
        const double x2 = pt[1];
        double v = 0.0;
        double d1 = 0.0;
        double d2 = 0.0;
        // Mode 2 is checked for the value and the x1 derivative; the x2 derivative is asked for
        // with mode 3 further down.
        ASSERT_TRUE(table.Evaluate(0, x1, x2, 2, v, d1, d2)) << HXErrLog.GetText();
        EXPECT_NEAR(v, F0(x1, x2), 1e-10) << x1 << " " << x2;
        EXPECT_NEAR(d1, 3.0, 1e-10);
        EXPECT_NEAR(table.Value(1, x1, x2), F1(x1, x2), 1e-10);
        EXPECT_NEAR(table.DerivativeX1(1, x1, x2), 0.25, 1e-10);
        // The same slope times 0.001: 0.25 becomes 0.00025.
        EXPECT_NEAR(table.DerivativeX1Milli(1, x1, x2), 0.00025, 1e-13);
        // The x2 derivative uses further points on both sides of x2, which must lie within the
        // table, so points close to the edges 10 and 55 are left out. Of the eight points, (1, 10)
        // and (7, 55) are skipped, while (6.9, 53) still passes because 53 <= 53.5.
        if (x2 >= 10.0 + 1.5 && x2 <= 55.0 - 1.5) {
            ASSERT_TRUE(table.Evaluate(1, x1, x2, 3, v, d1, d2)) << HXErrLog.GetText();
            EXPECT_NEAR(v, F1(x1, x2), 1e-10);
            EXPECT_NEAR(d1, 0.25, 1e-10);
            EXPECT_NEAR(d2, 4.0, 1e-9);
            EXPECT_NEAR(table.DerivativeX2(0, x1, x2), -0.5, 1e-9);
            EXPECT_NEAR(table.Evaluate2(0, x1, x2, 1), F0(x1, x2), 1e-10);
        }
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, Spline2dForm, ::testing::Values(false, true),
                         miratest::NameIf("Binary", "Text"));

// g(x1) is 0, 0, 1, 0, 0 on the blocks x1 = 1..5 and does not depend on x2,
// so a value is the natural spline across the blocks that the bracketing
// picks; the expectations are those splines solved by hand.
TEST(Spline2d, BracketingPicksTwoToFourBlocks)
{
    ScopedWorkDir dir;
    const double g[] = {0, 0, 1, 0, 0};
    TableRows rows;
    for (int k = 0; k < 5; ++k)
        for (double x2 : {0.0, 1.0, 2.0}) rows.push_back({1.0 + k, x2, g[k]});
    miratest::WriteTextTable("g.tbl", rows);
    // The arguments after the name are the column of x1, the column of x2 and a flag for text. A
    // text table built this way is loaded at once.
    Spline2d table("g.tbl", 0, 1, true);
    ASSERT_TRUE(table.IsLoaded());
    EXPECT_TRUE(table.IsUniformX1());

    struct Case {
        double x1;
        double expected;
    };
    // With unit spacing, an inner node obeys M[i-1] + 4 M[i] + M[i+1] = 6 (g[i-1] - 2 g[i] +
    // g[i+1]), and the end moments are zero. For x1 = 2.5 this gives 4 M1 + M2 = 6 and M1 + 4 M2 =
    // -12, so 2.4 and -3.6, and the midpoint is 0.5 - (2.4 - 3.6) / 16 = 0.575. For x1 = 1.2 the
    // value is (0.2^3 - 0.2) * 1.5 / 6 = -0.048.
    const Case cases[] = {
        {2.5, 0.575},     // blocks 0..3: M = 0, 2.4, -3.6, 0
        {1.2, -0.048},    // blocks 0..2: M = 0, 1.5, 0
        {4.5, -0.09375},  // blocks 2..4: M = 0, 1.5, 0
        {3.0, 1.0},       // a node
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(table.Value(0, c.x1, 1.0), c.expected, 1e-12) << c.x1;
        // x2 = 1.0 is a node and 0.3 is not; since g is constant along a block, both must give the
        // same number.
        EXPECT_NEAR(table.Value(0, c.x1, 0.3), c.expected, 1e-12) << c.x1;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(Spline2d, TwoBlocksInterpolateLinearlyAcrossX1)
{
    ScopedWorkDir dir;
    // The value column equals x1, so the line between the two blocks has slope 1. With two blocks
    // there is no inner node to carry curvature, and x1 = 0.25 gives back 0.25.
    miratest::WriteTextTable("two.tbl", {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}});
    Spline2d table("two.tbl", 0, 1, true);
    double v = 0.0;
    double d1 = 0.0;
    double d2 = 0.0;
    ASSERT_TRUE(table.Evaluate(0, 0.25, 0.5, 1, v, d1, d2));
    EXPECT_NEAR(v, 0.25, 1e-15);
    EXPECT_NEAR(d1, 1.0, 1e-15);
}

TEST(Spline2d, ExtrapolationAllowanceAndWarning)
{
    ScopedWorkDir dir;
    // The extrapolation notice goes to the log file and leaves ErrFlag alone, so the file is
    // opened and printing switched on before the first lookup.
    HXErrLog.SetFile("log.htm");
    HXErrLog.PrintOn();
    // Blocks at x1 = 0, 10, ..., 100; g = 0, 0, 1, 0, ... across them.
    TableRows rows;
    // Property 0 is a spike at the third block and property 1 is the plane F0. The spike reveals
    // which blocks an extended value is built from; the plane shows that the extension stays
    // linear.
    for (int k = 0; k <= 10; ++k)
        for (double x2 : {0.0, 5.0, 10.0}) rows.push_back({10.0 * k, x2, k == 2 ? 1.0 : 0.0, F0(10.0 * k, x2)});
    miratest::WriteTextTable("ext.tbl", rows);
    Spline2d table("ext.tbl", 0, 1, true);
    // One full table width is allowed past each end: 100 in x1, which gives -100 to 200, and 10 in
    // x2, which gives -10 to 20.
    table.SetExtrapolationFraction(1.0);
    ASSERT_TRUE(table.IsUniformX1());

    // x1 = -50 brackets into the first interval and uses blocks 0..2 (natural
    // spline through (0,0) (10,0) (20,1): M(10) = 0.015), extended.
    EXPECT_NEAR(table.Value(0, -50.0, 5.0), -30.0, 1e-9);
    // The -30 is (b^3 - b) M h^2 / 6 with b = -50 / 10 = -5, M = 0.015 and h = 10, that is -120 *
    // 0.25. An extension within the allowance sets no error flag.
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_NEAR(table.Value(1, -50.0, 5.0), F0(-50.0, 5.0), 1e-9);
    // A full width each side is allowed, in x2 without a warning.
    EXPECT_NEAR(table.Value(1, -100.0, 20.0), F0(-100.0, 20.0), 1e-9);
    EXPECT_NEAR(table.Value(1, 200.0, -10.0), F0(200.0, -10.0), 1e-9);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // Just 0.001 past the allowance the lookup is refused and returns 0.0. The message names the
    // table's own limits, 0 and 100, not the widened ones.
    EXPECT_EQ(table.Value(1, -100.001, 5.0), 0.0);
    EXPECT_TRUE(LogHas("Data x1 out-of-range (0.000000e+00<-1.000010e+02<1.000000e+02) in file [ext.tbl]"))
        << HXErrLog.GetText();
    // A pending error fails a lookup by itself, so it is cleared to let the x2 check report on its
    // own.
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(table.Value(1, 50.0, 20.001), 0.0);
    EXPECT_TRUE(LogHas("Data x2 out-of-range (0.000000e+00<2.000100e+01<1.000000e+01)")) << HXErrLog.GetText();
    // Closed before it is read, so that the file holds what was logged.
    HXErrLog.Close();

    const std::string log = miratest::ReadFile("log.htm");
    // The log file escapes the less-than signs, unlike the text from GetText above.
    EXPECT_NE(log.find("Extrapolating x1 within allowed 100.000000% of table full width "
                       "(0.000000e+00&lt;-5.000000e+01&lt;1.000000e+02)."),
              std::string::npos)
        << log;
}

TEST(Spline2d, X2RangeEdgesAndModeThreeAtTheEdge)
{
    ScopedWorkDir dir;
    miratest::WriteTextTable("lin.tbl", miratest::Tabulate2d(ShiftedBlocks(), {F0, F1}));
    Spline2d table("lin.tbl", 0, 1, true);
    // The x2 limits are those of the whole table, and both ends belong to the range. The blocks on
    // either side of x1 = 3 stop at 40 and 34, so the value at 55 comes from extended end cubics.
    EXPECT_NEAR(table.Value(0, 3.0, 55.0), F0(3.0, 55.0), 1e-10);
    EXPECT_NEAR(table.Value(0, 3.0, 10.0), F0(3.0, 10.0), 1e-10);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // With no extrapolation fraction set, the range ends sharply: 1e-9 past 55 is refused.
    EXPECT_EQ(table.Value(0, 3.0, 55.0 + 1e-9), 0.0);
    EXPECT_TRUE(LogHas("Spline2d::Evaluate.Data x2 out-of-range"));

    // Mode 3 at the x2 edge: the outer points lie outside, the x2 fit fails
    // after the range error; value and d/dx1 of the point itself stand.
    HXErrLog.Reset();
    double v = 0.0;
    double d1 = 0.0;
    // The odd start value shows whether the failed x2 fit writes to d2; it must come back as -5.
    double d2 = -5.0;
    // The call returns false although v and d1 are filled, so a caller of mode 3 has to test the
    // result before using d2.
    EXPECT_FALSE(table.Evaluate(0, 3.0, 55.0, 3, v, d1, d2));
    EXPECT_TRUE(LogHas("Data x2 out-of-range"));
    EXPECT_TRUE(LogHas("Spline2d.Evaluate"));
    EXPECT_NEAR(v, F0(3.0, 55.0), 1e-10);
    EXPECT_NEAR(d1, 3.0, 1e-10);
    EXPECT_EQ(d2, -5.0);

    // Property index out of range.
    HXErrLog.Reset();
    // Two properties have the indices 0 and 1, so index 2 is the first one past the end.
    EXPECT_EQ(table.Value(2, 3.0, 20.0), 0.0);
    EXPECT_TRUE(LogHas("Property out-of-range (0 < 2 < 2)"));
}

TEST(Spline2d, LastBlockLongestKeepsAllItsRows)
{
    // The longest block is the last one, which ends with the data and not with a change of x1.
    ScopedWorkDir dir;
    // Nonlinear in x2, so a lost row would change the value at its node.
    auto f = [](double x1, double x2) { return x1 + x2 * x2; };
    miratest::WriteTextTable("last.tbl",
                             miratest::Tabulate2d({{0.0, {0, 1, 2}}, {1.0, {0, 1, 2}}, {2.0, {0, 1, 2, 3, 4, 5}}}, {f}));
    Spline2d table("last.tbl", 0, 1, true);
    ASSERT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.GetLongestBlock(), 6);
    // x1 = 2 is this block's own node, so the neighbours, which stop at x2 = 2, do not shape the
    // value: at x2 = 5 it is 2 + 25 = 27.
    for (double x2 : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) EXPECT_NEAR(table.Value(0, 2.0, x2), f(2.0, x2), 1e-12) << x2;
}

TEST(Spline2d, BinaryRecordsOfEightAndThreeColumns)
{
    ScopedWorkDir dir;
    // A two-phase-like table: P, X, then six properties; and P, X, sigma.
    std::vector<std::function<double(double, double)>> six;
    // The leading p makes neighbouring properties differ by 1, so a column read one place off
    // shows up in the value. It is captured by value because the loop variable changes.
    for (int p = 0; p < 6; ++p) six.push_back([p](double P, double X) { return p + 0.01 * P + 100.0 * X; });
    const std::vector<TableBlock> blocks = {{100, {0, 0.5, 1}}, {200, {0, 0.5, 1}}, {300, {0, 0.5, 1}}};
    miratest::WriteBinaryTable("t009.bin", miratest::Tabulate2d(blocks, six));
    miratest::WriteBinaryTable("t010.bin", miratest::Tabulate2d(blocks, {[](double P, double X) { return 0.02 - 1e-5 * P - 0.001 * X; }}));

    Spline2d eight;
    // Eight columns leave six properties after P and X; three leave one. Both tables must come out
    // with nine rows, which a wrong column count would cut differently.
    eight.SetBinaryColumns(8);
    eight.Load("t009.bin");
    Spline2d three;
    three.SetBinaryColumns(3);
    three.Load("t010.bin");
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(eight.GetNProp(), 6);
    EXPECT_EQ(three.GetNProp(), 1);
    EXPECT_EQ(eight.GetRowCount(), 9);
    EXPECT_EQ(three.GetRowCount(), 9);
    // Midway between the blocks 200 and 300, and between the nodes 0 and 0.5: 5 + 2.5 + 25 = 32.5.
    EXPECT_NEAR(eight.Value(5, 250, 0.25), 5 + 2.5 + 25.0, 1e-10);
    EXPECT_NEAR(three.Value(0, 150, 0.75), 0.02 - 0.0015 - 0.00075, 1e-14);
}

TEST(Spline2d, RefusesMalformedTables)
{
    struct Case {
        const char* text;
        int xcol;
        int ycol;
        const char* message;
    };
    // Row and block numbers in the messages count from zero. In the third text rows 4 to 6 are (3,
    // 0), (3, 1) and (3, 1), so the repeated x2 is reported at row 6. In the fourth, x1 falls from
    // 3 to 2 at row 4. In the last, the first line sets two properties and the second line is one
    // number short.
    const Case cases[] = {
        {"1 0 5\n1 1 6\n1 2 7\n", 0, 1, "fewer than two x1 blocks"},
        {"1 0 5\n1 1 6\n2 0 7\n3 0 8\n3 1 9\n", 0, 1, "block 1 (x1=2.000000e+00) holds a single row"},
        {"1 0 5\n1 1 6\n2 0 7\n2 2 8\n3 0 8\n3 1 9\n3 1 10\n", 0, 1, "x2 not increasing at row 6"},
        {"1 0 5\n1 1 6\n3 0 7\n3 1 8\n2 0 8\n2 1 9\n", 0, 1, "x1 not increasing at row 4"},
        {"1 0 5\n1 1 6\n", 0, 3, "Spline2d::ScanFile.xcol or ycol not found"},
        {"", 0, 1, "Spline2d::ScanFile.xcol or ycol not found"},
        {"1 0 5 1\n1 1 6\n", 0, 1, "Spline2d::ScanFile.cnt(3) != nProp(2)"},
    };
    for (const Case& c : cases) {
        ScopedWorkDir dir;
        miratest::WriteFile("bad.tbl", c.text);
        Spline2d table("bad.tbl", c.xcol, c.ycol, true);
        EXPECT_FALSE(table.IsLoaded()) << c.text;
        EXPECT_TRUE(LogHas(c.message)) << c.text << " -> " << HXErrLog.GetText();
        EXPECT_TRUE(LogHas("Spline.Spline"));
        // Without the reset, the load error still pending could fail the lookup, and the message
        // of the unloaded table would not be tested on its own.
        HXErrLog.Reset();
        EXPECT_EQ(table.Value(0, 1.0, 0.5), 0.0);
        EXPECT_TRUE(LogHas("Spline2d never initialized properly."));
    }
}

TEST(Spline2d, BlankLineAndMissingFileFailTheScan)
{
    {
        // The text scan takes a blank line as a row without numbers and fails, whereas
        // ConvertTableToBinary passes over one.
        Spline2d table(miratest::Fixture("tables/blank_line_2d.tbl").string(), 0, 1, true);
        EXPECT_FALSE(table.IsLoaded());
        EXPECT_TRUE(LogHas("Spline2d::ScanFile.cnt(0) != nProp(2)")) << HXErrLog.GetText();
    }
    HXErrLog.Reset();
    // This goes through the binary route: the column count is set, then Load reports the missing
    // file and ends with the same Spline.Spline entry as a malformed text.
    Spline2d table("no-such-table.bin", 0, 1, false);
    table.SetBinaryColumns(7);
    table.Load("no-such-table.bin");
    EXPECT_TRUE(LogHas("Spline2d::ScanFile.Can not open file no-such-table.bin"));
    EXPECT_TRUE(LogHas("Spline.Spline"));
}

// Repeats of a point and interleaved properties give their own data, a
// pending error flag still fails a repeat, and a reload from other data
// forgets the kept lookups.
TEST(Spline2d, RepeatedLookupsFlagsAndReloads)
{
    ScopedWorkDir dir;
    miratest::WriteTextTable("sh.tbl", miratest::Tabulate2d(ShiftedBlocks(), {F0, F1}));
    Spline2d table;
    table.Load("sh.tbl");
    ASSERT_TRUE(table.IsLoaded()) << HXErrLog.GetText();
    // The second point repeats the first, and the last returns to it after another state has come
    // between.
    const double points[][2] = {{2.7, 20.0}, {2.7, 20.0}, {5.0, 45.0}, {2.7, 20.0}};
    for (const auto& pt : points) {
        // The properties alternate at one point, so an answer kept for one must not be given for
        // the other: at (2.7, 20) they are 0.1 and 79.675.
        for (int p = 0; p < 2; ++p) {
            double v = 0.0, d1 = 0.0, d2 = 0.0;
            ASSERT_TRUE(table.Evaluate(p, pt[0], pt[1], 3, v, d1, d2));
            EXPECT_NEAR(v, p == 0 ? F0(pt[0], pt[1]) : F1(pt[0], pt[1]), 1e-9);
            EXPECT_NEAR(d1, p == 0 ? 3.0 : 0.25, 1e-9);
            EXPECT_NEAR(d2, p == 0 ? -0.5 : 4.0, 1e-9);
        }
    }
    HXErrLog.RaiseError("test", "earlier");
    EXPECT_EQ(table.Value(0, 2.7, 20.0), 0.0) << "a kept lookup does not hide a pending error";
    HXErrLog.Reset();

    const auto g = [](double x1, double x2) { return 10.0 - x1 + 0.1 * x2; };
    // The same file name now holds other data. Property 0 at (2.7, 20) changes from 0.1 to 10 -
    // 2.7 + 2 = 9.3, so a lookup kept across the reload would show.
    miratest::WriteTextTable("sh.tbl", miratest::Tabulate2d(ShiftedBlocks(), {g, F1}));
    table.Load("sh.tbl");
    ASSERT_TRUE(table.IsLoaded()) << HXErrLog.GetText();
    EXPECT_NEAR(table.Value(0, 2.7, 20.0), g(2.7, 20.0), 1e-9);
}

TEST(Spline2d, PresetErrorFlagAndFreedTableFail)
{
    ScopedWorkDir dir;
    miratest::WriteTextTable("lin.tbl", miratest::Tabulate2d(ShiftedBlocks(), {F0, F1}));
    Spline2d table("lin.tbl", 0, 1, true);
    ASSERT_TRUE(table.IsLoaded());
    HXErrLog.RaiseError("test", "earlier");
    // The 9s are marks. A lookup refused because of the pending flag returns false and leaves v as
    // it was, while Value, which has no status to return, gives 0.0.
    double v = 9.0;
    double d1 = 9.0;
    double d2 = 9.0;
    EXPECT_FALSE(table.Evaluate(0, 3.0, 20.0, 1, v, d1, d2));
    EXPECT_TRUE(LogHas("Spline2d::Evaluate.splint"));
    EXPECT_EQ(v, 9.0);
    EXPECT_EQ(table.Value(0, 3.0, 20.0), 0.0);

    HXErrLog.Reset();
    // A freed table answers like one that was never loaded, and a further Load makes it usable
    // again.
    table.Free();
    EXPECT_EQ(table.Value(0, 3.0, 20.0), 0.0);
    EXPECT_TRUE(LogHas("Spline2d never initialized properly."));
    HXErrLog.Reset();
    table.Load("lin.tbl");
    EXPECT_NEAR(table.Value(0, 3.0, 20.0), F0(3.0, 20.0), 1e-10);
}

// Superheated pressure-enthalpy table: P, T, h, v, s, u, density, read with
// x1 = P (column 0) and x2 = h (column 2).
TEST(RefPropSPthPH, TemperatureAndDensityWithDerivatives)
{
    ScopedWorkDir dir;
    // Both are planes in P and h, so the spline must meet them closely: at P = 555 and h = 415000,
    // T = -40 + 1.11 + 41.5 = 2.61 and rho = 5 + 5.55 - 4.15 = 6.4.
    auto T = [](double P, double h) { return -40.0 + 0.002 * P + 1e-4 * h; };
    auto rho = [](double P, double h) { return 5.0 + 0.01 * P - 1e-5 * h; };
    TableRows rows;
    for (int k = 0; k < 6; ++k) {
        // P runs 200, 360, 540, 740, 960, 1200, and each block starts 2000 higher in h than the
        // one before. The state asked for below lies between the third and fourth blocks and
        // inside the h range of all six.
        const double P = 200.0 + 150.0 * k + 10.0 * k * k;
        for (int j = 0; j < 8; ++j) {
            const double h = 400000.0 + 2000.0 * k + 2500.0 * j + 100.0 * j * j;
            rows.push_back({P, T(P, h), h, 1.0 / rho(P, h), 1700.0, h - 20000.0, rho(P, h)});
        }
    }
    miratest::WriteBinaryTable("R001005.bin", rows);
    Spline2d table("R001005.bin", 0, 2, false);
    // Seven columns are P and h plus five properties. The count is set before Load, which needs it
    // to cut the numbers into rows.
    table.SetBinaryColumns(7);
    table.Load("R001005.bin");
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();

    const double P = 555.0;
    const double h = 415000.0;
    EXPECT_NEAR(RefPropSPthPH::T(table, P, h), T(P, h), 1e-9);
    double r = 0.0;
    double drdP = 0.0;
    double drdh = 0.0;
    RefPropSPthPH::rhoPlusDerivatives(table, P, h, r, drdP, drdh);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_NEAR(r, rho(P, h), 1e-9);
    // The wrapper returns the pressure derivative times 0.001, so the table slope 0.01 becomes
    // 1e-5. The enthalpy derivative is passed on unscaled.
    EXPECT_NEAR(drdP, 0.01 * 0.001, 1e-12);
    EXPECT_NEAR(drdh, -1e-5, 1e-12);

    // Outside the enthalpy range.
    EXPECT_EQ(RefPropSPthPH::T(table, P, 100.0), 0.0);
    EXPECT_TRUE(LogHas("RefPropSPthPH::T.T(P=555.000000,h=100.000000)=0.000000 (R001005.bin)")) << HXErrLog.GetText();
    HXErrLog.Reset();
    // Another mark: the failed lookup leaves 2.0 in place, and the 0.001 factor then turns it into
    // 0.002.
    drdP = 2.0;
    RefPropSPthPH::rhoPlusDerivatives(table, P, 100.0, r, drdP, drdh);
    EXPECT_TRUE(LogHas("RefPropSPthPH::rhoPlusDerivatives.rhoPlusDerivatives(P=555.000000,h=100.000000) (R001005.bin)"));
    EXPECT_NEAR(drdP, 0.002, 1e-15);  // scaled in every case
}

// Ideal-gas vapour, h = cp T and rho = P / (R T): curved in both abscissas.
// Between the nodes the splines must follow the analytic surface closely,
// also where the neighbouring blocks cover other enthalpy ranges.
TEST(RefPropSPthPH, FollowsAnIdealGasSurfaceBetweenNodes)
{
    ScopedWorkDir dir;
    constexpr double R = 0.1886;  // kJ/kg K
    constexpr double cp = 850.0;  // J/kg K
    auto Tk = [](double h) { return h / cp; };
    auto rho = [](double P, double h) { return P / (R * h / cp); };
    TableRows rows;
    for (int k = 0; k < 30; ++k) {
        // The pressure grows by a factor e^0.08, about 1.083, per block. The 25 rows of a block,
        // 2.5 K apart, cover 60 K from its start.
        const double P = 100.0 * std::exp(0.08 * k);
        const double hsat = cp * (230.0 + 3.0 * k);  // each block starts at its own saturation state
        for (int j = 0; j < 25; ++j) {
            const double h = hsat + cp * 2.5 * j;
            // P / rho comes out in kJ/kg and is multiplied by 1000 to match h in J/kg.
            rows.push_back({P, Tk(h) - 273.15, h, 1.0 / rho(P, h), 1000.0, h - P / rho(P, h) * 1000.0, rho(P, h)});
        }
    }
    miratest::WriteBinaryTable("ig.bin", rows);
    Spline2d table("", 0, 2, false);
    table.SetBinaryColumns(7);
    table.Load("ig.bin");
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();

    // Inside the vapour region of every block used (k is the block position).
    for (double k : {1.5, 7.3, 14.2, 22.8, 26.5}) {
        const double P = 100.0 * std::exp(0.08 * k);
        // The state lies 30.37 K above the start that position k would have. The two blocks on
        // either side start at most 6 K away from that, so the state falls inside their 60 K of
        // rows.
        const double h = cp * (230.0 + 3.0 * k + 30.0 + 0.37);
        // T is linear in h and does not depend on P, so it is met almost to rounding. The curved
        // density gets a relative tolerance of 2e-5 and its slopes one of 1e-3.
        EXPECT_NEAR(RefPropSPthPH::T(table, P, h), Tk(h) - 273.15, 1e-9) << P << " " << h;
        double r = 0.0;
        double drdP = 0.0;
        double drdh = 0.0;
        RefPropSPthPH::rhoPlusDerivatives(table, P, h, r, drdP, drdh);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        const double T = Tk(h);
        EXPECT_NEAR(r, rho(P, h), 2e-5 * rho(P, h)) << P << " " << h;
        // From rho = P / (R T) with T = h / cp, the slope in P is 1 / (R T), times the wrapper's
        // 0.001, and the slope in h is -P / (R T^2 cp).
        EXPECT_NEAR(drdP, 0.001 / (R * T), 1e-3 * 0.001 / (R * T)) << P << " " << h;
        EXPECT_NEAR(drdh, -P / (R * T * T * cp), 1e-3 * P / (R * T * T * cp)) << P << " " << h;
    }
}

TEST(Spline2DObjDefinition, LoadsReusesAndFrees)
{
    ScopedWorkDir dir;
    miratest::WriteTextTable("a.tbl", miratest::Tabulate2d(ShiftedBlocks(), {F0, F1}));
    // The registry is a global object that holds tables under ids. LetTable returns 0 and makes
    // the id current, or returns -1; GetValue2D takes property, x1 and x2 and reads the current
    // table.
    Spline2DObjDefinition& reg = Spline2DUserTables;
    EXPECT_EQ(reg.LetTable("a.tbl", 1), 0);
    EXPECT_NEAR(reg.GetValue2D(1, 3.0, 20.0), F1(3.0, 20.0), 1e-10);
    EXPECT_EQ(reg.LetTable("other-name.tbl", 1), 0);  // reused, not read
    EXPECT_EQ(reg.LetTable("missing.tbl", 2), -1);
    EXPECT_TRUE(LogHas("Spline2DObjDefinition::LetTable.Failed to locate the file"));
    EXPECT_EQ(reg.GetCurrentId(), 1);
    HXErrLog.Reset();
    // GetCurrentId still says 1 after the failed load, yet lookups return -1.0 until LetTable
    // selects a loaded id again, as it does below.
    EXPECT_EQ(reg.GetValue2D(0, 3.0, 20.0), -1.0);
    EXPECT_TRUE(LogHas("Spline2DObjDefinition::GetValue2D.Failed to interpolate"));
    HXErrLog.Reset();
    EXPECT_EQ(reg.LetTable("a.tbl", 1), 0);
    EXPECT_NEAR(reg.GetValue2D(0, 3.0, 20.0), F0(3.0, 20.0), 1e-10);
    reg.FreeTable(1);
    EXPECT_EQ(reg.GetValue2D(0, 3.0, 20.0), -1.0);
    HXErrLog.Reset();
    // FreeAll empties the registry, so LetTable has to read a.tbl anew before id 1 answers.
    reg.FreeAll();
    EXPECT_EQ(reg.TableCount(), 0u);
    EXPECT_EQ(reg.LetTable("a.tbl", 1), 0);
    EXPECT_NEAR(reg.GetValue2D(0, 3.0, 20.0), F0(3.0, 20.0), 1e-10);
}

}  // namespace

namespace {

// Properties asked one after another at one state share where the state
// falls; a lookup in any order, after any other state, must still give what
// a table that looks up nothing else gives, bit for bit.
TEST(Spline2d, PropertiesSharingAStateMatchLookupsOfTheirOwn)
{
    ScopedWorkDir dir;
    // The surfaces are curved because linear data come back the same from whichever blocks or
    // intervals are used, and a wrongly kept position would not show. The logarithm is defined
    // since x2 starts at 10.
    const auto curved0 = [](double x1, double x2) { return std::sin(0.7 * x1) * std::exp(0.03 * x2); };
    const auto curved1 = [](double x1, double x2) { return x1 * x1 * std::log(x2) - 0.1 * x2 * x2; };
    miratest::WriteTextTable("c.tbl", miratest::Tabulate2d(ShiftedBlocks(), {curved0, curved1}));
    Spline2d shared("c.tbl", 0, 1, true);
    ASSERT_TRUE(shared.IsLoaded()) << HXErrLog.GetText();
    struct Ask {
        int property;
        double x1, x2;
    };
    // The order mixes a change of property at one state, returns to earlier states, and moves
    // along one coordinate: x2 from 20 to 33 at x1 = 2.7, and x1 from 2.7 to 4.4 at x2 = 33.
    const Ask asks[] = {{0, 2.7, 20.0}, {1, 2.7, 20.0}, {1, 5.0, 45.0}, {0, 2.7, 20.0}, {0, 5.0, 45.0},
                        {1, 1.2, 12.5}, {0, 6.9, 29.0}, {1, 6.9, 29.0}, {0, 1.2, 12.5}, {1, 2.7, 20.0},
                        {0, 2.7, 33.0}, {1, 2.7, 33.0}, {1, 4.4, 33.0}, {0, 4.4, 33.0}};
    for (const Ask& a : asks) {
        double v = 0.0, d1 = 0.0, d2 = 0.0;
        ASSERT_TRUE(shared.Evaluate(a.property, a.x1, a.x2, 2, v, d1, d2)) << HXErrLog.GetText();
        // A fresh table for each question has no earlier lookup to reuse, so it serves as the
        // reference.
        Spline2d alone("c.tbl", 0, 1, true);
        double va = 0.0, d1a = 0.0, d2a = 0.0;
        ASSERT_TRUE(alone.Evaluate(a.property, a.x1, a.x2, 2, va, d1a, d2a));
        // No tolerance here: sharing may save work, but it must lead to the same arithmetic.
        EXPECT_EQ(v, va) << a.property << " at " << a.x1 << ", " << a.x2;
        EXPECT_EQ(d1, d1a) << a.property << " at " << a.x1 << ", " << a.x2;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

}  // namespace
