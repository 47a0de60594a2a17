/*
 * Checks one-dimensional spline tables from file to lookup: small tables are written to a scratch
 * folder or taken from fixtures, loaded, and compared with the formulas or hand-solved cubics
 * behind them. It also covers the registry that shares tables by id, and holds the faster spline
 * routines to the plain ones bit for bit. Errors are reported through the global HXErrLog, and a
 * flag that is still set makes later loads and lookups fail, so tests reset it after each provoked
 * error. Binary tables need their column count set before Load.
 */
#include "properties/tables/Spline1d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TableWriter.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::ScopedWorkDir;
using miratest::TableRows;

// Searches for a substring, so the message is found whatever other text the log holds around it.
bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

// Uneven abscissas, two straight lines.
TableRows LinearRows()
{
    // A natural spline has zero second derivative at its ends, which a straight line satisfies, so
    // it reproduces these columns at any x up to rounding. The uneven spacing would expose code
    // that assumes equal steps.
    return miratest::Tabulate1d({0.0, 0.5, 1.25, 2.0, 3.5, 5.0, 7.25, 10.0},
                                {[](double x) { return 2.0 * x + 1.0; }, [](double x) { return -3.0 * x + 0.25; }});
}

// The parameter is true for the binary form of the table and false for the text form; both must
// give the same results.
class Spline1dForm : public ::testing::TestWithParam<bool> {};

TEST_P(Spline1dForm, ReproducesLinearDataWithSlopes)
{
    ScopedWorkDir dir;
    const bool binary = GetParam();
    Spline1d table;
    if (binary) {
        miratest::WriteBinaryTable("lin.bin", LinearRows());
        // A binary file has no line ends to show where a row stops, so the width, abscissa
        // included, has to be known before Load.
        table.SetBinaryColumns(3);
        table.Load("lin.bin");
    } else {
        miratest::WriteTextTable("lin.tbl", LinearRows());
        table.Load("lin.tbl");
    }
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    ASSERT_TRUE(table.IsLoaded());
    // Three columns in the file, but the abscissa does not count as a property.
    EXPECT_EQ(table.GetNProp(), 2);
    EXPECT_EQ(table.GetRowCount(), 8);
    EXPECT_EQ(table.GetXmin(), 0.0);
    EXPECT_EQ(table.GetXmax(), 10.0);
    // Mixes nodes, points between them and both ends of the range, where a search for the interval
    // is most likely to be off by one.
    for (double x : {0.0, 0.3, 0.5, 1.0, 2.0, 3.14159, 6.0, 9.99, 10.0}) {
        double v = 0.0;
        double d = 0.0;
        table.Evaluate(0, x, v, d);
        EXPECT_NEAR(v, 2.0 * x + 1.0, 1e-12) << x;
        EXPECT_NEAR(d, 2.0, 1e-12) << x;
        table.Evaluate(1, x, v, d);
        EXPECT_NEAR(v, -3.0 * x + 0.25, 1e-12) << x;
        EXPECT_NEAR(d, -3.0, 1e-12) << x;
        EXPECT_NEAR(table.Value(1, x), -3.0 * x + 0.25, 1e-12);
        EXPECT_NEAR(table.Derivative(0, x), 2.0, 1e-12);
        // The slope of property 1 divided by 1000: -3 becomes -0.003.
        EXPECT_NEAR(table.DerivativeMilliP1(x), -0.003, 1e-15);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, Spline1dForm, ::testing::Values(false, true),
                         miratest::NameIf("Binary", "Text"));

TEST(Spline1d, NaturalSplineThroughThreePointsMatchesAnalyticCubic)
{
    // The natural spline through (0,0) (1,1) (2,0) is 1.5x - 0.5x^3 on [0,1]
    // and its mirror image on [1,2].
    ScopedWorkDir dir;
    miratest::WriteTextTable("hat.tbl", {{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}});
    Spline1d table("hat.tbl", 0, true);
    ASSERT_TRUE(table.IsLoaded());
    double v = 0.0;
    double d = 0.0;
    table.Evaluate(0, 0.5, v, d);
    // 1.5 * 0.5 - 0.5 * 0.125 = 0.6875, and the slope is 1.5 - 1.5 * 0.25 = 1.125; the mirrored
    // interval has the same value with the slope reversed.
    EXPECT_NEAR(v, 0.6875, 1e-15);
    EXPECT_NEAR(d, 1.125, 1e-15);
    table.Evaluate(0, 1.5, v, d);
    EXPECT_NEAR(v, 0.6875, 1e-15);
    EXPECT_NEAR(d, -1.125, 1e-15);
    EXPECT_NEAR(table.Value(0, 1.0), 1.0, 1e-15);

    // 10 % of the range beyond the end, on the last interval's cubic:
    // S(2 + u) = S(-u) = -1.5u + 0.5u^3.
    table.SetExtrapolationFraction(0.1);
    // The range is 2 wide, so a fraction of 0.1 allows 0.2 past each end. With u = 0.2 the cubic
    // gives -0.3 + 0.004 = -0.296.
    table.Evaluate(0, 2.2, v, d);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_NEAR(v, -0.296, 1e-12);
    EXPECT_NEAR(table.Value(0, -0.2), -0.296, 1e-12);
    // Just past the allowance Value returns 0.0 and logs an error. The message prints six
    // decimals, which is why it shows x=2.200000.
    EXPECT_EQ(table.Value(0, 2.2 + 1e-9), 0.0);
    EXPECT_TRUE(LogHas("Input out of range (x=2.200000 >xmax=2.000000 or <xmin=0.000000)"));
}

// A Clausius-Clapeyron saturation curve P = exp(a - b / T) tabulated by T
// every 0.75 K: between the nodes the spline must follow the curve and its
// slope closely.
TEST(Spline1d, FollowsASaturationCurveBetweenNodes)
{
    ScopedWorkDir dir;
    auto P = [](double T) { return std::exp(16.0 - 2500.0 / T); };
    auto dPdT = [&](double T) { return P(T) * 2500.0 / (T * T); };
    std::vector<double> Ts;
    // The nodes run from 193.15 to 342.4 K while the samples stay between 200 and 340 K. Near the
    // ends the natural condition forces a zero second derivative that the real curve does not
    // have, so accuracy is lower there.
    for (int i = 0; i < 200; ++i) Ts.push_back(193.15 + 0.75 * i);
    miratest::WriteBinaryTable("sat.bin", miratest::Tabulate1d(Ts, {P}));
    Spline1d table;
    table.SetBinaryColumns(2);
    table.Load("sat.bin");
    ASSERT_TRUE(table.IsLoaded());
    for (double T = 200.0; T < 340.0; T += 3.3) {
        double v = 0.0;
        double d = 0.0;
        table.Evaluate(0, T, v, d);
        // The slope gets a looser tolerance than the value because differentiating a cubic spline
        // costs one order of accuracy in the node spacing.
        EXPECT_NEAR(v, P(T), 1e-7 * P(T)) << T;
        EXPECT_NEAR(d, dPdT(T), 1e-4 * dPdT(T)) << T;
    }
}

TEST(Spline1d, ExtrapolationAllowanceOnLinearTable)
{
    ScopedWorkDir dir;
    miratest::WriteTextTable("lin.tbl", miratest::Tabulate1d({0, 2, 5, 10}, {[](double x) { return 4.0 - x; }}));
    Spline1d table("lin.tbl", 0, true);
    table.SetExtrapolationFraction(0.1);
    // The range is 10 wide, so 0.1 allows exactly 1 beyond each end, and both points sit on that
    // limit.
    EXPECT_NEAR(table.Value(0, 11.0), -7.0, 1e-12);
    EXPECT_NEAR(table.Value(0, -1.0), 5.0, 1e-12);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(Spline1d, RangeEdgesWithoutExtrapolation)
{
    ScopedWorkDir dir;
    miratest::WriteTextTable("lin.tbl", LinearRows());
    Spline1d table("lin.tbl", 0, true);
    // Scales the overshoot to the table: 1e-9 of a span of 10 puts the refused points only 1e-8
    // outside.
    const double span = table.GetXmax() - table.GetXmin();

    struct Case {
        double x;
        bool accepted;
    };
    // The ends themselves belong to the range. NaN compares false with both bounds, so a test that
    // only asks whether x is below the minimum or above the maximum would let it in.
    const Case cases[] = {{10.0, true},
                          {0.0, true},
                          {10.0 + 1e-9 * span, false},
                          {0.0 - 1e-9 * span, false},
                          {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const Case& c : cases) {
        // A refused point leaves the flag set, which would fail the next case whatever its x.
        HXErrLog.Reset();
        // Values no lookup in this table could give, so any write to the outputs on a refused x
        // shows up.
        double v = -123.0;
        double d = -456.0;
        table.Evaluate(0, c.x, v, d);
        EXPECT_EQ(HXErrLog.ErrFlag == 0, c.accepted) << c.x;
        if (c.accepted) {
            EXPECT_NEAR(v, 2.0 * c.x + 1.0, 1e-12);
        } else {
            EXPECT_TRUE(LogHas("Spline1d::Evaluate.Input out of range (x=")) << HXErrLog.GetText();
            EXPECT_EQ(v, -123.0);  // outputs untouched
            EXPECT_EQ(d, -456.0);
        }
    }
}

TEST(Spline1d, BinaryFileOf700BytesHoldsTwelveRowsOfSeven)
{
    ScopedWorkDir dir;
    TableRows rows;
    for (int i = 0; i < 12; ++i) {
        std::vector<double> row;
        for (int c = 0; c < 7; ++c) row.push_back(100.0 * i + c);
        rows.push_back(row);
    }
    // Twelve rows of seven doubles take 12 * 56 = 672 bytes; the 28 added below bring the file to
    // 700, or 12.5 records.
    miratest::WriteBinaryTable("t001.bin", rows);
    {
        // Three more doubles and half of one: a trailing partial record.
        std::ofstream out("t001.bin", std::ios::binary | std::ios::app);
        const char junk[28] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
        // The stream is closed at the end of this block, so the extra bytes are on disk before the
        // size is checked and the table loaded.
        out.write(junk, sizeof junk);
    }
    ASSERT_EQ(std::filesystem::file_size("t001.bin"), 700u);

    Spline1d table;
    table.SetBinaryColumns(7);
    table.Load("t001.bin");
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(table.GetNProp(), 6);
    EXPECT_EQ(table.GetRowCount(), 12);
    // The last whole row has i = 11 and so x = 1100; a larger maximum would mean the partial
    // record had been taken as data.
    EXPECT_EQ(table.GetXmax(), 1100.0);
    for (int p = 0; p < 6; ++p) {
        EXPECT_NEAR(table.Value(p, 1100.0), 1100.0 + p + 1, 1e-9);
        // Halfway between the rows at 500 and 600. Property p is file column p + 1, hence the
        // added 1.
        EXPECT_NEAR(table.Value(p, 550.0), 550.0 + p + 1, 1e-9);
    }
}

TEST(Spline1d, AbscissaColumnIsSkippedInPropertyNumbering)
{
    ScopedWorkDir dir;
    // file columns: a, x, b
    miratest::WriteTextTable("cols.tbl", {{10, 0, 20}, {11, 1, 22}, {13, 3, 26}});
    // With the abscissa in file column 1, the columns after it move down by one in the property
    // numbering. Both properties are linear in x, so x = 2 gives 10 + 2 = 12 and 20 + 4 = 24.
    Spline1d table("cols.tbl", 1, true);
    ASSERT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.GetNProp(), 2);
    EXPECT_NEAR(table.Value(0, 2.0), 12.0, 1e-12);  // file column 0
    EXPECT_NEAR(table.Value(1, 2.0), 24.0, 1e-12);  // file column 2
}

TEST(Spline1d, TextRulesCrLfBlankLinesSeparatorsAndWords)
{
    Spline1d table(miratest::Fixture("tables/crlf_blank_lines.tbl").string(), 0, true);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(table.GetRowCount(), 4);
    EXPECT_EQ(table.GetNProp(), 2);
    EXPECT_NEAR(table.Value(0, 3.0), 7.0, 1e-12);
    EXPECT_NEAR(table.Value(1, 3.0), -35.0, 1e-12);
}

TEST(Spline1d, LongLinesAndLongFileNamesAreKeptWhole)
{
    ScopedWorkDir dir;
    // A name far beyond 120 characters, in a folder of its own, and rows of
    // more than 249 characters: numbers past either limit must not be lost.
    const std::string longName(150, 'a');
    std::filesystem::create_directory(longName);
    // The whole path is 150 + 1 + 154 = 305 characters, while each single name stays below the 255
    // that common file systems allow.
    const std::filesystem::path file = std::filesystem::path(longName) / (longName + ".tbl");
    {
        std::ofstream out(file);
        for (int i = 0; i < 3; ++i) {
            // The third number starts more than 600 characters into the line. Its values have six
            // digits, which is what a stream prints by default, so nothing is rounded away in
            // writing.
            out << i << std::string(300, ' ') << 1.5 * i << std::string(300, ' ') << 123456.0 + i << "\n";
        }
    }
    Spline1d table(file.string(), 0, true);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(table.GetFileName(), file.string());
    EXPECT_EQ(table.GetNProp(), 2);
    // Reads the last column, the one a shortened line would lose; x = 1.5 lies midway between
    // 123457 and 123458.
    EXPECT_NEAR(table.Value(1, 1.5), 123457.5, 1e-9);
}

TEST(Spline1d, WindowsFolderSeparatorsAreAccepted)
{
    ScopedWorkDir dir;
    std::filesystem::create_directories("PropTables/R22");
    miratest::WriteTextTable("PropTables/R22/lin.tbl", LinearRows());
    // On POSIX systems a backslash is an ordinary character in a file name, so this load works
    // only if the separators are translated first.
    Spline1d table("PropTables\\R22\\lin.tbl", 0, true);
    ASSERT_TRUE(table.IsLoaded()) << HXErrLog.GetText();
    EXPECT_NEAR(table.Value(0, 1.0), 3.0, 1e-12);
}

TEST(Spline1d, ColumnCountMismatchStopsScan)
{
    struct Case {
        const char* fixture;
        const char* message;
    };
    const Case cases[] = {{"tables/short_row.tbl", "Spline1d::ScanFile.cnt(5) != nProp(6)"},
                          {"tables/long_row.tbl", "Spline1d::ScanFile.cnt(7) != nProp(6)"}};
    for (const Case& c : cases) {
        // Without this the second file would fail on the flag left by the first, before its own
        // rows were looked at.
        HXErrLog.Reset();
        Spline1d table(miratest::Fixture(c.fixture).string(), 0, true);
        // The mismatch rejects the whole table; the rows read before it are not kept as a shorter
        // one.
        EXPECT_FALSE(table.IsLoaded());
        EXPECT_TRUE(LogHas(c.message)) << HXErrLog.GetText();
        EXPECT_TRUE(LogHas("Spline1d::Spline1d.ScanFile"));
    }
}

TEST(Spline1d, RefusesTablesWithoutUsableIntervals)
{
    struct Case {
        const char* text;
        int xcol;
        const char* message;
    };
    // A spline needs at least one interval, hence two rows, and every interval needs a positive
    // width because the formulas divide by it. A repeated abscissa is refused just like a
    // decreasing one, and rows are numbered from zero in the message. Column 3 is refused because
    // a row of three has columns 0 to 2.
    const Case cases[] = {
        {"", 0, "fewer than two data rows (0)"},
        {"1 2 3\n", 0, "fewer than two data rows (1)"},
        {"0 1\n1 2\n1 3\n2 4\n", 0, "abscissa not increasing at row 2"},
        {"0 1\n2 2\n1 3\n", 0, "abscissa not increasing at row 2"},
        {"0 1 2\n1 2 3\n", 3, "Spline1d::LoadData.Invalid xcol."},
    };
    for (const Case& c : cases) {
        ScopedWorkDir dir;
        miratest::WriteFile("bad.tbl", c.text);
        Spline1d table("bad.tbl", c.xcol, true);
        EXPECT_FALSE(table.IsLoaded()) << c.text;
        EXPECT_TRUE(LogHas(c.message)) << HXErrLog.GetText();
        // Clears the load error so that the message checked next can only come from the lookup.
        HXErrLog.Reset();
        double v = 7.0;
        double d = 7.0;
        table.Evaluate(0, 0.5, v, d);
        EXPECT_TRUE(LogHas("Spline1d never initialized properly."));
        EXPECT_EQ(v, 7.0);
    }
}

TEST(Spline1d, BinaryWithOneWholeRecordIsRefused)
{
    ScopedWorkDir dir;
    // Five doubles are 40 bytes and a record of three is 24, so 16 bytes are left over and must
    // not count as a second row.
    miratest::WriteBinaryTable("one.bin", {{1, 2, 3}, {4, 5}});  // one record and a part
    Spline1d table;
    table.SetBinaryColumns(3);
    table.Load("one.bin");
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_TRUE(LogHas("fewer than two data rows (1)"));
}

TEST(Spline1d, MissingFileAndLifecycle)
{
    ScopedWorkDir dir;
    Spline1d table("nothere.tbl", 0, true);
    EXPECT_TRUE(LogHas("Spline1d::ScanFile.File not found"));
    EXPECT_TRUE(LogHas("Spline1d::Spline1d.ScanFile"));
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_FALSE(table.IsInitialized());

    // The failed constructor leaves an object that can still load another file, but only once the
    // flag is clear.
    HXErrLog.Reset();
    miratest::WriteTextTable("lin.tbl", LinearRows());
    table.Load("lin.tbl");
    ASSERT_TRUE(table.IsLoaded());
    EXPECT_NEAR(table.Value(0, 1.0), 3.0, 1e-12);

    // Property index out of range.
    EXPECT_EQ(table.Value(2, 1.0), 0.0);
    EXPECT_TRUE(LogHas("Spline1d::Evaluate.Property out of range"));
    HXErrLog.Reset();
    // A negative index must be caught before it is used to address the columns.
    EXPECT_EQ(table.Value(-1, 1.0), 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);

    // A flag left set by an earlier failure fails the evaluation too.
    HXErrLog.Reset();
    HXErrLog.RaiseError("test", "earlier");
    EXPECT_EQ(table.Value(0, 1.0), 0.0);
    // The message carries the computed value 2 * 1 + 1 = 3 and slope 2, although Value returned
    // 0.0: the interpolation ran and the old flag then turned it into a failure.
    EXPECT_TRUE(LogHas("splint: prop=0 x=1.000000 a=3.000000 da=2.000000"));
    // ... and a load as well.
    Spline1d other("lin.tbl", 0, true);
    // The file is sound and loaded earlier in this test; only the flag left from before stops it.
    EXPECT_FALSE(other.IsLoaded());
    EXPECT_TRUE(LogHas("Spline1d::Spline1d.ScanFile"));

    HXErrLog.Reset();
    table.Free();
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.Value(0, 1.0), 0.0);
    EXPECT_TRUE(LogHas("Spline1d never initialized properly."));

    HXErrLog.Reset();
    table.Load("lin.tbl");  // reload after free
    EXPECT_NEAR(table.Value(0, 1.0), 3.0, 1e-12);
}

// The lookup that starts from the previous interval gives the halving's
// value and slope bit for bit: along a march up and down the table, at the
// nodes, beyond both ends, and after a jump across the table.
TEST(Spline1d, LookupFromThePreviousIntervalMatchesTheHalving)
{
    const std::vector<double> x = {0.0, 0.4, 1.0, 1.3, 2.2, 3.0, 3.1, 4.5, 6.0, 8.0};
    std::vector<double> y(x.size()), y2(x.size()), work(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = std::sin(x[i]) + 0.1 * x[i] * x[i];
    const int n = static_cast<int>(x.size());
    // Fills y2 with the second derivatives at the nodes, which both evaluators below share, so any
    // difference between them comes from the search for the interval.
    TableFile::NaturalSplineSetup(x.data(), y.data(), n, y2.data(), work.data());
    std::vector<double> points;
    for (double t = -0.5; t <= 8.5; t += 0.05) points.push_back(t);
    for (double t = 8.5; t >= -0.5; t -= 0.07) points.push_back(t);
    points.insert(points.end(), x.begin(), x.end());
    // Jumps from end to end, lands on nodes and leaves the range, so the remembered interval is
    // often far from the one needed.
    points.insert(points.end(), {7.9, 0.1, 8.0, 0.0, 3.05, 3.1, -2.0, 12.0});
    // One hint serves the whole sequence of points; starting it anew for each point would not
    // exercise the search from the previous interval.
    int hint = 0;
    for (const double t : points) {
        double v = 0.0, d = 0.0, vn = 0.0, dn = 0.0;
        TableFile::SplineEvaluate(x.data(), y.data(), y2.data(), n, t, v, d);
        TableFile::SplineEvaluateNear(x.data(), y.data(), y2.data(), n, t, hint, vn, dn);
        // Exact equality, with no tolerance: choosing the neighbouring interval at a node would
        // give nearly the same value but could change the last digit.
        EXPECT_EQ(vn, v) << t;
        EXPECT_EQ(dn, d) << t;
    }
}

// A lookup that repeats the last one of its property takes the kept result:
// interleaved properties and points each give their own data, and a table
// reloaded from other data forgets what it kept.
TEST(Spline1d, RepeatedLookupsAndReloads)
{
    ScopedWorkDir dir;
    miratest::WriteTextTable("lin.tbl", LinearRows());
    Spline1d table("lin.tbl", 0, true);
    ASSERT_TRUE(table.IsLoaded());
    for (int round = 0; round < 2; ++round) {
        // The second 1.0 repeats the last lookup, 4.0 replaces it and the final 1.0 must not
        // return the result for 4.0. Asking both properties at each x shows that one does not
        // receive the other's kept result.
        for (const double x : {1.0, 1.0, 4.0, 1.0}) {
            double v0 = 0.0, d0 = 0.0, v1 = 0.0, d1 = 0.0;
            ASSERT_TRUE(table.Evaluate(0, x, v0, d0));
            ASSERT_TRUE(table.Evaluate(1, x, v1, d1));
            EXPECT_NEAR(v0, 2.0 * x + 1.0, 1e-12) << x;
            EXPECT_NEAR(d0, 2.0, 1e-12);
            EXPECT_NEAR(v1, -3.0 * x + 0.25, 1e-12) << x;
            EXPECT_NEAR(d1, -3.0, 1e-12);
        }
    }
    // Overwrites the file under the same name, so neither the name nor the property count tells
    // the old data from the new.
    miratest::WriteTextTable("lin.tbl", miratest::Tabulate1d({0.0, 2.0, 5.0, 10.0},
                                                             {[](double x) { return 5.0 + x; },
                                                              [](double x) { return 7.0 - 0.5 * x; }}));
    table.Load("lin.tbl");
    ASSERT_TRUE(table.IsLoaded());
    // x = 1.0 was also the last point asked before the reload, so a kept result would give the old
    // 3.0 here instead of 5 + 1 = 6.
    EXPECT_NEAR(table.Value(0, 1.0), 6.0, 1e-12);
    EXPECT_NEAR(table.Value(1, 4.0), 5.0, 1e-12);
}

TEST(Spline1DObjDefinition, LoadsReusesAndFrees)
{
    ScopedWorkDir dir;
    miratest::WriteTextTable("a.tbl", LinearRows());
    miratest::WriteTextTable("b.tbl", miratest::Tabulate1d({0, 1, 2}, {[](double x) { return 10.0 * x; }}));
    // The registry is a global object, so the tables loaded and the current id carry over from
    // step to step, and the checks below depend on their order.
    Spline1DObjDefinition& reg = Spline1DUserTables;

    // LetTable returns 0 on success and makes the id current; GetValue then reads from that table
    // without being given an id.
    EXPECT_EQ(reg.LetTable("a.tbl", 7), 0);
    EXPECT_EQ(reg.GetCurrentId(), 7);
    EXPECT_NEAR(reg.GetValue(0, 2.0), 5.0, 1e-12);

    // An id already loaded is reused without reading the named file.
    EXPECT_EQ(reg.LetTable("does-not-exist.tbl", 7), 0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_NEAR(reg.GetValue(0, 2.0), 5.0, 1e-12);

    EXPECT_EQ(reg.LetTable("b.tbl", 8), 0);
    EXPECT_NEAR(reg.GetValue(0, 1.5), 15.0, 1e-12);
    EXPECT_EQ(reg.LetTable("a.tbl", 7), 0);
    // Property 1 of a.tbl at x = 1 is -3 + 0.25 = -2.75. The single property of b.tbl could not
    // answer this, so the switch back to id 7 took effect.
    EXPECT_NEAR(reg.GetValue(1, 1.0), -2.75, 1e-12);

    // Failure: the current id stays, the value lookup then fails.
    EXPECT_EQ(reg.LetTable("missing.tbl", 9), -1);
    EXPECT_TRUE(LogHas("Spline1DObjDefinition::LetTable.Failed to locate the file"));
    EXPECT_EQ(reg.GetCurrentId(), 7);
    HXErrLog.Reset();
    // The log was just cleared, so this failure comes from the unsuccessful LetTable and not from
    // a leftover flag. The registry reports failure as -1.0, whereas Spline1d::Value gives 0.0.
    EXPECT_EQ(reg.GetValue(0, 1.0), -1.0);
    EXPECT_TRUE(LogHas("Spline1DObjDefinition::GetValue.Failed to interpolate"));

    // Back to a loaded id works again.
    HXErrLog.Reset();
    EXPECT_EQ(reg.LetTable("", 8), 0);
    EXPECT_NEAR(reg.GetValue(0, 2.0), 20.0, 1e-12);

    // An x out of range fails with -1.
    EXPECT_EQ(reg.GetValue(0, 3.0), -1.0);
    HXErrLog.Reset();

    // Freeing the current table leaves no dangling current table.
    reg.FreeTable(8);
    EXPECT_EQ(reg.Find(8), nullptr);
    // With no current table GetValue must fail cleanly with -1.0 rather than read through a
    // pointer to the freed one.
    EXPECT_FALSE(reg.HasCurrent());
    EXPECT_EQ(reg.GetValue(0, 1.0), -1.0);
    HXErrLog.Reset();

    reg.FreeAll();
    EXPECT_EQ(reg.TableCount(), 0u);
    EXPECT_EQ(reg.GetValue(0, 1.0), -1.0);
    HXErrLog.Reset();
    // After FreeAll the same id loads afresh.
    EXPECT_EQ(reg.LetTable("b.tbl", 7), 0);
    // Id 7 held a.tbl before, which would give 3.0 at this point; 10.0 shows that b.tbl was really
    // read.
    EXPECT_NEAR(reg.GetValue(0, 1.0), 10.0, 1e-12);

    // SelectCurrent returns to the last requested id.
    EXPECT_EQ(reg.LetTable("a.tbl", 3), 0);
    reg.SelectCurrent();
    EXPECT_EQ(reg.GetCurrentId(), 3);
    // 2 * 1 + 1 = 3 is the value from a.tbl, so the selected table as well as the id belongs to
    // the last request.
    EXPECT_NEAR(reg.GetValue(0, 1.0), 3.0, 1e-12);
}

}  // namespace

namespace {

// The spline across a table's blocks takes its abscissa parts from
// SmallNaturalSpline and IntervalCubic, set up once; for any ordinates they
// must give what a natural spline set up from scratch gives, bit for bit, so
// that results do not move by a last digit.
TEST(SmallNaturalSpline, MatchesASplineSetUpFromScratchBitForBit)
{
    struct Case {
        std::vector<double> x, y;
    };
    // Covers the accepted sizes of 2, 3 and 4 points with mostly uneven spacing. The last case
    // sets a step of 0.1 beside one of 9.6 with ordinates near 1e5, where a different order of
    // operations would soon show in the last digit.
    const Case cases[] = {
        {{1.0, 2.5}, {3.0, -1.25}},
        {{0.1, 0.7, 2.3}, {1.0, 4.0, -2.0}},
        {{1.0, 2.0, 4.0, 5.5}, {0.3, 2.9, -1.7, 8.25}},
        {{-3.0, -2.9, 0.4, 10.0}, {1e5, 1.1e5, 0.9e5, 2e5}},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.x.size());
        TableFile::SmallNaturalSpline small;
        // SetUp sees only the abscissas and Solve takes the ordinates later, so one setup can
        // serve many sets of ordinates over the same nodes.
        ASSERT_TRUE(small.SetUp(c.x.data(), n));
        // Four entries are enough because SmallNaturalSpline accepts no more than four points.
        double y2[4], work[4], solved[4];
        TableFile::NaturalSplineSetup(c.x.data(), c.y.data(), n, y2, work);
        small.Solve(c.y.data(), solved);
        for (int k = 0; k < n; ++k) EXPECT_EQ(solved[k], y2[k]) << n << " points, row " << k;
        // Inside, on a node and beyond both ends (the end cubics extended).
        for (const double x : {c.x[0] - 0.5, c.x[0], 0.5 * (c.x[0] + c.x[1]), c.x[n - 1], c.x[n - 1] + 0.7}) {
            double v = 0.0, dv = 0.0;
            TableFile::SplineEvaluate(c.x.data(), c.y.data(), y2, n, x, v, dv);
            TableFile::IntervalCubic cubic;
            // Gives the lower node of the interval. For x beyond an end it has to be the end
            // interval, so that lo + 1 is still a node and the cubic is the one SplineEvaluate
            // extends.
            const int lo = TableFile::IntervalOf(c.x.data(), n, x);
            // Fixes the interval and x first; Value and Slope then need only the ordinates and
            // second derivatives, and must agree exactly with the evaluation done in one go.
            cubic.SetUp(c.x.data(), lo, lo + 1, x);
            EXPECT_EQ(cubic.Value(c.y.data(), solved), v) << n << " points at " << x;
            EXPECT_EQ(cubic.Slope(c.y.data(), solved), dv) << n << " points at " << x;
        }
    }
    TableFile::SmallNaturalSpline small;
    // Five real nodes, so the refusal of n = 5 is tested on a valid array. A single point is
    // refused too, as it has no interval.
    const double x[5] = {0, 1, 2, 3, 4};
    EXPECT_FALSE(small.SetUp(x, 1));
    EXPECT_FALSE(small.SetUp(x, 5));
}

}  // namespace
