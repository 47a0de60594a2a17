// The table of up to ten dimensions: its file, its interpolation against
// polynomials it must reproduce, the readers and the group of tables, and
// the unit-map example against its generating function.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>
#include <string>

#include "base/ProgramState.h"
#include "components/functions/TableND.h"
#include "components/functions/TableReaders.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using X = std::array<double, TableND::kMaxDims>;

// Dimensions that are not listed stay 0 because x is value-initialised. The copy has no bound
// check, so a list may hold at most kMaxDims values.
X Inputs(std::initializer_list<double> v)
{
    X x{};
    std::size_t i = 0;
    for (double d : v) x[i++] = d;
    return x;
}

// Each test gets its own directory and an empty table. A second Read within one test needs a new
// name, because a table skips a name it has already loaded.
class TableFile : public ::testing::Test {
protected:
    // Writes `text` as a file of its own and reads it into `table_`.
    int Read(const std::string& text, const std::string& name = "t.tbl")
    {
        miratest::WriteFile(dir_.Path() / name, text);
        return table_.ReadTable(name);
    }
    miratest::ScopedWorkDir dir_;
    TableND table_;
};

// One dimension on the nodes 0 .. 3 with the values x^2.
const char* kSquare = "1\nsquares\n3\n4\n1 0 1 2 3\n2 0\nM 0\nF 0\nF 1\nF 4\nF 9\nE\n";

TEST_F(TableFile, OneDimensionAgainstItsStencils)
{
    ASSERT_EQ(Read(kSquare), 0) << table_.LastError();
    // Flag is the range flag expected after the lookup: -1 below the first breakpoint, 0 within
    // the grid, 1 beyond the last.
    struct Case {
        double X;
        double Expected;
        int Flag;
    };
    // Outside the grid the curve gives way to a straight line. At 4 it runs through (2, 4) and (3,
    // 9), so 9 + 5 = 14 and not 16; at -1 it runs through (0, 0) and (1, 1) and gives -1.
    const Case cases[] = {
        {1.5, 2.25, 0},   // quadratic through nodes 0, 1, 2
        {2.5, 6.25, 0},   // through nodes 1, 2, 3
        {4.0, 14.0, 1},   // the line through the last two
        {-1.0, -1.0, -1}, // the line through the first two
        {2.0, 4.0, 0},    // on a node: that value alone
        {0.5, 0.25, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(table_.Interpolate(Inputs({c.X}))[0], c.Expected) << c.X;
        EXPECT_EQ(table_.GetRangeFlag(0), c.Flag) << c.X;
    }
    // A NaN input passes through to the result and is flagged as above the range. It has to be
    // tested with isnan, since NaN equals nothing, itself included.
    EXPECT_TRUE(std::isnan(table_.Interpolate(Inputs({std::nan("")}))[0]));
    EXPECT_EQ(table_.GetRangeFlag(0), 1);

    // Cubes tell the stencils apart: 3x^2 - 2x through nodes 0, 1, 2 and
    // 6x^2 - 11x + 6 through nodes 1, 2, 3.
    TableND cubes;
    // Squares cannot show which nodes were used, because any three of them define the same
    // parabola.
    miratest::WriteFile(dir_.Path() / "cubes.tbl", "1\ncubes\n0\n4\n1 0 1 2 3\n2 0\nF 0\nF 1\nF 8\nF 27\n");
    ASSERT_EQ(cubes.ReadTable("cubes.tbl"), 0);
    // Nodes 0, 1, 2 give 3 * 2.25 - 3 = 3.75, where nodes 1, 2, 3 would give 3.0 and the true cube
    // is 3.375. So an input between the middle nodes uses the lower stencil.
    EXPECT_DOUBLE_EQ(cubes.Interpolate(Inputs({1.5}))[0], 3.75);
    EXPECT_DOUBLE_EQ(cubes.Interpolate(Inputs({0.5}))[0], 0.5 * 0.5 * 3 - 1.0);
    EXPECT_DOUBLE_EQ(cubes.Interpolate(Inputs({2.5}))[0], 16.0);
}

// f = (1 + x1 + x1^2)(2 - x2 + 0.5 x2^2)(x3^2 - 3)(1 + 0.2 x4 + x4^2), which
// the order-3 interpolation reproduces inside the grid.
double Quartic(const X& x)
{
    // Each factor is at most quadratic in its own variable. Three nodes per dimension therefore
    // fix it exactly, and the product survives interpolation one dimension at a time.
    return (1 + x[0] + x[0] * x[0]) * (2 - x[1] + 0.5 * x[1] * x[1]) * (x[2] * x[2] - 3) *
           (1 + 0.2 * x[3] + x[3] * x[3]);
}

TEST_F(TableFile, QuadraticsInFourDimensionsAreReproduced)
{
    // The spacing is uneven, so the match cannot depend on equal steps. Node values need at most
    // five decimals, for example 9.75 * 1.35 * 3.5 = 46.06875, which std::to_string with its six
    // decimals writes in full. Other nodes could lose digits here.
    const double nodes[4][4] = {{0, 1, 2.5, 4}, {-1, 0, 1, 3}, {1, 2, 3, 5}, {0, 0.5, 1, 2}};
    std::string text = "2\nfour dimensions\n0 0 0 0\n4 4 4 4\n";
    for (int d = 0; d < 4; ++d) {
        text += std::to_string(d + 1);
        for (double v : nodes[d]) text += " " + std::to_string(v);
        text += "\n";
    }
    // The first dimension runs fastest and the fourth slowest. The file's points carry no
    // coordinates, so their order alone places them on the grid.
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const double f = Quartic(Inputs({nodes[0][i], nodes[1][j], nodes[2][k], nodes[3][l]}));
                    // The second output is 7 at each point. It comes back as 7 only if the
                    // interpolation weights add up to one. The lines use the key P where other
                    // tables here use F.
                    text += "P " + std::to_string(f) + " 7\n";
                }
    ASSERT_EQ(Read(text), 0) << table_.LastError();
    // The first two inputs lie between nodes in each dimension, and the third lies on a node in
    // all four.
    for (const X& x : {Inputs({0.3, -0.5, 1.7, 0.25}), Inputs({3.9, 2.2, 4.1, 1.9}), Inputs({2.5, 1.0, 2.0, 0.5})}) {
        const auto& r = table_.Interpolate(x);
        EXPECT_NEAR(r[0], Quartic(x), 1e-5 * std::fabs(Quartic(x)) + 1e-5);
        EXPECT_DOUBLE_EQ(r[1], 7.0);
    }
}

TEST_F(TableFile, FileCases)
{
    // One file with one lookup. Text may be null, in which case the loop below builds the file
    // itself.
    struct Case {
        const char* Name;
        const char* Text;
        X At;
        std::vector<double> Expected;  // empty: the file is refused
    };
    // In the 4 x 3 x 2 grid each value spells its own position: hundreds for the third dimension,
    // tens for the second, units for the first. The input (3, 1, 1) must therefore return 113, and
    // a mix-up of the dimensions shows at once. In the V case the line stands after the first
    // point, so it acts on the second, where 3 4 becomes 4 3.
    const Case cases[] = {
        {"line 4 empty: one grid point", "2\nt\n\n\n1 5\n2 7\nF 3 4\nF 9 9\n", Inputs({100, -3}), {3, 4}},
        {"4 x 3 x 2 grid in order",
         "1\nt\n\n4 3 2\n1 0 1 2 3\n2 0 1 2\n3 0 1\n"
         "F 0\nF 1\nF 2\nF 3\nF 10\nF 11\nF 12\nF 13\nF 20\nF 21\nF 22\nF 23\n"
         "F 100\nF 101\nF 102\nF 103\nF 110\nF 111\nF 112\nF 113\nF 120\nF 121\nF 122\nF 123\n",
         Inputs({3, 1, 1}), {113}},
        {"fewer points than the grid: zeros", "1\nt\n\n3\n1 0 1 2\n2 0\nF 5\nE\nF 6\n", Inputs({2}), {0}},
        {"a short point line", "3\nt\n\n\n1 0\n2 0\nF 1 2\n", Inputs({}), {1, 2, 0}},
        {"lines after the last point are not read", "2\nt\n\n\n1 0\n2 0\nF 1 2\nM 0\nV 1 0\n", Inputs({}), {1, 2}},
        {"a V line swaps two outputs", "2\nt\n\n2\n1 0 1\n2 0\nF 1 2\nV 1 0\nF 3 4\n", Inputs({1}), {4, 3}},
        {"lower-case keys ignored", "1\nt\n\n2\n1 0 1\n2 0\nf 9\nF 1\nv 0\ne\nF 2\n", Inputs({1}), {2}},
        {"a last line without a line feed is read", "1\nt\n\n2\n1 0 1\n2 0\nF 1\nF 2", Inputs({1}), {2}},
        {"a long line is read whole",
         nullptr, Inputs({}), {5}},
        {"a count of 13", "1\nt\n\n13\n1 0\n2 0\n", Inputs({}), {}},
        {"a count of 0", "1\nt\n\n0\n1 0\n2 0\n", Inputs({}), {}},
        {"no outputs", "0\nt\n\n\n1 0\n2 0\n", Inputs({}), {}},
        {"breakpoints that do not ascend", "1\nt\n\n3\n1 0 2 1\n2 0\nF 1\nF 2\nF 3\n", Inputs({}), {}},
        {"a column order outside the outputs", "2\nt\n\n\n1 0\n2 0\nV 0 2\nF 1 2\n", Inputs({}), {}},
        {"the file ends in its header", "1\nt\n\n2\n1 0 1\n", Inputs({}), {}},
        {"a blank breakpoint line", "1\nt\n\n\n\n2 0\nF 1\n", Inputs({}), {}},
        {"a grid of 12^10 points", "1\nt\n\n12 12 12 12 12 12 12 12 12 12\n", Inputs({}), {}},
    };
    int file = 0;
    for (const Case& c : cases) {
        std::string text = c.Text != nullptr ? c.Text : "";
        // The title line is 20000 characters long. If it were read in pieces, the header lines
        // after it would shift and the value 5 would not be found.
        if (c.Text == nullptr) text = "1\n" + std::string(20000, 'x') + "\n\n\n1 0\n2 0\nF 5\n";
        // A table keeps its earlier contents when a read fails, so IsLoaded can be false after a
        // refusal only if each case starts with a new table.
        TableND table;
        const std::string name = "case" + std::to_string(file++) + ".tbl";
        miratest::WriteFile(dir_.Path() / name, text);
        const int r = table.ReadTable(name);
        if (c.Expected.empty()) {
            EXPECT_EQ(r, -1) << c.Name;
            EXPECT_FALSE(table.LastError().empty()) << c.Name;
            EXPECT_FALSE(table.IsLoaded()) << c.Name;
            continue;
        }
        ASSERT_EQ(r, 0) << c.Name << ": " << table.LastError();
        const auto& out = table.Interpolate(c.At);
        // The sizes must agree before the loop indexes both vectors.
        ASSERT_EQ(out.size(), c.Expected.size()) << c.Name;
        for (std::size_t o = 0; o < out.size(); ++o) EXPECT_DOUBLE_EQ(out[o], c.Expected[o]) << c.Name << " " << o;
    }
}

TEST_F(TableFile, MultiplierRatedValueAndRereads)
{
    ASSERT_EQ(Read("2\nt\n2\n3\n1 0 1 2\n2 0\nM 0\nM 1 9\nF 0 0\nF 1 10\nF 4 20\n"), 0);
    // The second M line alone counts, and an entry beyond the outputs is skipped.
    table_.SetMultiplier(2.0);
    const auto& r = table_.Interpolate(Inputs({1.5}));
    // Halfway between 1 and 2 the three points give 1.5 squared, 2.25, where a straight line from
    // (1, 1) to (2, 4) would give 2.5. Output 0 also stays free of the multiplier, because the M
    // line that counts names output 1.
    EXPECT_DOUBLE_EQ(r[0], 2.25);
    EXPECT_DOUBLE_EQ(r[1], 2.0 * 15.0);
    // This is the value stored at x = 2, without the multiplier.
    EXPECT_DOUBLE_EQ(table_.GetRatedValue(1), 20.0);
    // The multiplier is back at 1 by now. It does not carry over to later lookups, so a caller
    // sets it again before each one that needs it.
    EXPECT_DOUBLE_EQ(table_.GetMultiplier(), 1.0);

    // The same name again reads nothing, even after the file changed.
    miratest::WriteFile(dir_.Path() / "t.tbl", "1\nt\n\n\n1 0\n2 0\nF 99\n");
    EXPECT_EQ(table_.ReadTable("t.tbl"), 0);
    // The rewritten file has one output. A count of 2 proves that it was not read.
    EXPECT_EQ(table_.GetOutputCount(), 2);
    // A missing or refused file leaves the table loaded before.
    EXPECT_EQ(table_.ReadTable("missing.tbl"), -1);
    // The refused file needs a name of its own, since t.tbl would be skipped as already loaded and
    // return 0.
    EXPECT_EQ(Read("1\nt\n\n13\n", "bad.tbl"), -1);
    EXPECT_EQ(table_.GetOutputCount(), 2);
    // The old values still answer, and unscaled: 20 and not 40.
    EXPECT_DOUBLE_EQ(table_.Interpolate(Inputs({2}))[1], 20.0);
    // A name that failed is not remembered: once the file exists it is read.
    miratest::WriteFile(dir_.Path() / "missing.tbl", kSquare);
    // Success here depends on the failed attempt above not having recorded the name.
    EXPECT_EQ(table_.ReadTable("missing.tbl"), 0);
    EXPECT_EQ(table_.GetOutputCount(), 1);

    // A table never read answers nothing for the name it starts with.
    TableND fresh;
    // The table's initial name must not count as already loaded, or this call would report success
    // with no data behind it.
    EXPECT_EQ(fresh.ReadTable("NNN"), -1);
    EXPECT_TRUE(fresh.Interpolate(Inputs({1})).empty());
}

TEST(LagrangeInterp, TwoDimensionsAndOneBreakpoint)
{
    const double ta[3] = {0, 1, 2}, tb[2] = {0, 1};
    // Rows are 100 apart whatever the number of breakpoints in b. The value for (a, b) sits at a *
    // 100 + b, and the same 100 is passed to the function as the stride.
    double v[3 * 100] = {};
    // f = a^2 + 3 b: quadratic in a, linear in b.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 2; ++b) v[a * 100 + b] = ta[a] * ta[a] + 3 * tb[b];
    int fa = 0, fb = 0;
    // Order 3 is asked for, but b has two breakpoints, so that direction falls back to a straight
    // line. This is still exact for 3b: 0.25 + 0.75 = 1.
    EXPECT_NEAR(LagrangeInterp2D(0.5, 0.25, ta, tb, v, 100, 3, 2, 3, fa, fb), 0.25 + 0.75, 1e-12);
    // With a on a node the result is 1 + 0.75; the next line puts b on its node and gets 0.25 + 3.
    EXPECT_NEAR(LagrangeInterp2D(1.0, 0.25, ta, tb, v, 100, 3, 2, 3, fa, fb), 1.75, 1e-12);
    EXPECT_NEAR(LagrangeInterp2D(0.5, 1.0, ta, tb, v, 100, 3, 2, 3, fa, fb), 3.25, 1e-12);
    // b = 2 lies beyond its last breakpoint and is extended along the line: 0.25 + 6 = 6.25, with
    // fb set to 1.
    EXPECT_NEAR(LagrangeInterp2D(0.5, 2.0, ta, tb, v, 100, 3, 2, 3, fa, fb), 6.25, 1e-12);
    EXPECT_EQ(fb, 1);
    // A dimension of one breakpoint: the result does not depend on it.
    const double one[1] = {5};
    double w[3 * 100] = {};
    for (int a = 0; a < 3; ++a) w[a * 100] = ta[a] * ta[a];
    // The same value is expected far below and far above the single breakpoint, so no slope may be
    // formed from it.
    EXPECT_NEAR(LagrangeInterp2D(1.5, -40.0, ta, one, w, 100, 3, 1, 3, fa, fb), 2.25, 1e-12);
    EXPECT_NEAR(LagrangeInterp2D(1.5, 40.0, ta, one, w, 100, 3, 1, 3, fa, fb), 2.25, 1e-12);
}

// The readers in systems built from system files.
class TableSystems : public ::testing::Test {
protected:
    // Program state outlives a single test, so it is reset before each one builds its system.
    void SetUp() override { ResetProgramState(); }
    comptest::SystemRun Run(const std::string& system, const std::string& text)
    {
        miratest::WriteFile(system, text);
        comptest::WriteControlFile(system, "");
        return runner_.Run();
    }
    miratest::ScopedWorkDir dir_;
    comptest::SystemRunner runner_;
};

TEST_F(TableSystems, ReaderFixtureScalesByItsRating)
{
    std::filesystem::copy_file(miratest::Fixture("components/TableReader001.sys"), "TableReader001.sys");
    std::filesystem::copy_file(miratest::Fixture("components/square.tbl"), "square.tbl");
    comptest::WriteControlFile("TableReader001.sys", "");
    const comptest::SystemRun run = runner_.Run();
    ASSERT_EQ(run.Built, 0);
    // Status holds one letter for each run, so one P means a single run that passed.
    ASSERT_EQ(run.Status, "P");
    // Rated_V 2, the rated value (output 1 at x = 3) 7: a = 2/7. The 't'
    // input 1.5 is looked up at 1.5 / a = 5.25, the 'i' input at 1.5.
    const double a = 2.0 / 7.0;
    const double x = 1.5 / a;  // beyond the grid: the line through (2, 4), (3, 9)
    // With x = 5.25 the line gives 4 + 5 * 3.25 = 20.25, and times 2/7 about 5.786. The input is
    // divided by a and the output multiplied by it.
    EXPECT_NEAR(runner_.Value(0, 11), (4.0 + 5.0 * (x - 2.0)) * a, 1e-9) << "output 0 on the M line";
    // The scaled input still applies here, so the result is 2 * 5.25 + 1 = 11.5, but the output
    // itself is not multiplied by a.
    EXPECT_NEAR(runner_.Value(0, 12), 2.0 * x + 1.0, 1e-9) << "output 1 is not scaled";
}

TEST_F(TableSystems, GroupBindsReadersToOneTable)
{
    miratest::WriteFile("square.tbl", kSquare);
    std::filesystem::copy_file(miratest::Fixture("components/GroupTable001.sys"), "GroupTable001.sys");
    comptest::WriteControlFile("GroupTable001.sys", "");
    const comptest::SystemRun run = runner_.Run();
    ASSERT_EQ(run.Built, 0);
    ASSERT_EQ(run.Status, "P");
    // The readers look up one shared table. The first two results are plain squares, so the third
    // reader's multiplier of 3 does not reach them.
    EXPECT_DOUBLE_EQ(runner_.Value(0, 11), 2.25);
    EXPECT_DOUBLE_EQ(runner_.Value(1, 11), 6.25);
    EXPECT_DOUBLE_EQ(runner_.Value(2, 11), 3.0 * 0.25) << "the member's multiplier 3 on the M output";
}

TEST_F(TableSystems, RefusedBindingsAndFilesFailTheBuild)
{
    miratest::WriteFile("square.tbl", kSquare);
    // The fragments are joined into system files. member and dummy both define component 1, so a
    // case uses one or the other; reader is component 0 and the group component 2.
    const std::string reader = "C\t0\t114\tn\t10001\tY\t! Reader\nP\t0\ts\tTABLE_File\t0\tsquare.tbl\t!\n"
                               "P\t1\ti\tidRATED\t0\t0\t!\nV\t1\ti\tINPUT\t0\tn\t1\t!\n";
    const std::string member = "C\t1\t115\tn\t10001\tY\t! Member\nV\t1\ti\tINPUT\t0\tn\t1\t!\n";
    const std::string dummy = "C\t1\t0\tn\t10001\tY\t! NotAReader\n";
    // n becomes NTABLE, source the component index of the source table and id that of the first
    // member. Calling it with (2, 1, 0) thus swaps the roles of reader and member.
    auto group = [](int n, int source, int id) {
        return "C\t2\t116\tn\t10001\tY\t! Group\nP\t0\ti\tNTABLE\t0\t" + std::to_string(n) + "\t!\nP\t1\ti\tSOURCETBL\t0\t" +
               std::to_string(source) + "\t!\nP\t2\ti\tTBL_ID\t0\t" + std::to_string(id) + "\t!\n";
    };
    struct Case {
        const char* Name;
        std::string Text;
        // A piece of text that the error log must contain. It differs from case to case, so a row
        // left by an earlier case could not satisfy a later one.
        const char* Row;
    };
    const Case cases[] = {
        {"a member that is not a TableReader002", "! t\n" + reader + dummy + group(2, 0, 1), "is not a TableReader002"},
        {"a source that is not a TableReader001", "! t\n" + reader + member + group(2, 1, 0), "is not a TableReader001"},
        {"no source bound", "! t\n" + reader + member + group(2, -1, 1), "no source table is bound"},
        {"NTABLE above 250", "! t\n" + reader + member + group(251, 0, 1), "NTABLE 251 is above 250"},
        {"a missing table file",
         "! t\nC\t0\t114\tn\t10001\tY\t! Reader\nP\t0\ts\tTABLE_File\t0\tnone.tbl\t!\nP\t1\ti\tidRATED\t0\t0\t!\n",
         "table file \"none.tbl\": unable to open the table file"},
        {"a table file never named", "! t\nC\t0\t114\tn\t10001\tY\t! Reader\nP\t1\ti\tidRATED\t0\t0\t!\n",
         "no table file was given"},
        {"idRATED outside the outputs with Rated_V given",
         "! t\nC\t0\t114\tn\t10001\tY\t! Reader\nP\t0\ts\tTABLE_File\t0\tsquare.tbl\t!\nP\t1\ti\tidRATED\t0\t4\t!\n"
         "V\t0\tt\tRated_V\t0\tn\t2\t!\n",
         "idRATED 4 names no output"},
    };
    for (const Case& c : cases) {
        // Several systems are built within one test, so SetUp's single reset is not enough.
        ResetProgramState();
        comptest::SystemRunner runner;
        miratest::WriteFile("case.sys", c.Text);
        comptest::WriteControlFile("case.sys", "");
        const comptest::SystemRun run = runner.Run();
        EXPECT_NE(run.Built, 0) << c.Name;
        const std::string log = miratest::ReadFile("SysErrLog.htm");
        EXPECT_NE(log.find(c.Row), std::string::npos) << c.Name << "\n" << log;
    }
}

TEST(TableExample, UnitMapReproducesItsGeneratingFunction)
{
    ResetProgramState();
    miratest::ScopedWorkDir dir;
    // The example runs on a copy, so Out.xls and the other output land in the temporary directory
    // and not in the source tree.
    comptest::CopyFolder(comptest::SourcePath("examples/unit-map"), dir.Path());
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    ASSERT_EQ(run.Status, "PPP");
    // The map's generating functions, as its README writes them.
    auto cap = [](double to, double wb, double s) {
        // At (95, 67, 1) the bracketed factors are all 1 and the result is 36000. Each factor is
        // at most quadratic in one variable, so the table can reproduce it to rounding.
        return 36000.0 * (1 - 0.008 * (to - 95) - 0.00005 * (to - 95) * (to - 95)) *
               (1 + 0.02 * (wb - 67) + 0.0004 * (wb - 67) * (wb - 67)) * (0.2 + 0.9 * s - 0.1 * s * s);
    };
    auto power = [](double to, double wb, double s) {
        return 3000.0 * (1 + 0.011 * (to - 95) + 0.00004 * (to - 95) * (to - 95)) * (1 + 0.004 * (wb - 67)) *
               (0.1 + 0.6 * s + 0.3 * s * s);
    };
    auto shr = [](double to, double wb, double s) {
        return 0.75 - 0.012 * (wb - 67) + 0.0002 * (wb - 67) * (wb - 67) + 0.001 * (to - 95) - 0.03 * (s - 1) * (s - 1);
    };
    // One row for each run, in the order of the runs. The middle row is the point where the
    // functions give exactly 36000, 3000 and 0.75.
    const double points[3][3] = {{82, 64.5, 0.85}, {95, 67, 1.0}, {108, 70.2, 0.55}};
    // Out.xls: the columns in the order of the system file's reported
    // variables, six significant digits.
    std::vector<std::vector<double>> rows;
    {
        std::istringstream in(miratest::ReadFile("Out.xls"));
        // Lines up to and including the one that starts with Status are headings. Passing them to
        // std::stod would throw.
        bool data = false;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Status", 0) == 0) {
                data = true;
                continue;
            }
            if (!data || line.empty()) continue;
            std::istringstream cells(line);
            std::vector<double> row;
            std::string cell;
            std::getline(cells, cell, '\t');  // the status letter
            // Empty cells, such as one left by a doubled tab, are dropped, so column numbers below
            // count filled cells only.
            while (std::getline(cells, cell, '\t'))
                if (!cell.empty()) row.push_back(std::stod(cell));
            rows.push_back(row);
        }
    }
    // Row and cell counts are asserted before indexing, so a short file fails the test and does
    // not read past the end of a vector.
    ASSERT_EQ(rows.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        const double* p = points[r];
        const double q = cap(p[0], p[1], p[2]), w = power(p[0], p[1], p[2]), h = shr(p[0], p[1], p[2]);
        // Seven values for each of the two readers. The first reader's outputs are therefore at 4
        // to 6 and the second's at 11 to 13.
        ASSERT_EQ(rows[r].size(), 14u);
        // Rated_V, three inputs, three outputs of each reader.
        EXPECT_NEAR(rows[r][4], q, 5e-6 * q) << r;
        // Six significant digits can be off by 5 in the seventh, at worst a relative 5e-6, and
        // that is the tolerance. The second reader's 1e-5 * q is the same share of 2q.
        EXPECT_NEAR(rows[r][5], w, 5e-6 * w) << r;
        EXPECT_NEAR(rows[r][6], h, 5e-6) << r;
        EXPECT_NEAR(rows[r][11], 2.0 * q, 1e-5 * q) << "twice the unit: twice the capacity " << r;
        EXPECT_NEAR(rows[r][12], 2.0 * w, 1e-5 * w) << r;
        EXPECT_NEAR(rows[r][13], h, 5e-6) << "not on the M line: not scaled " << r;
    }
    // Exact values from the components themselves, at the last run.
    const double* p = points[2];
    // The components hold full precision, so the tolerance is far tighter than for the text file.
    // They keep the state of the last run, which is why points[2] is used.
    EXPECT_NEAR(runner.Value(0, 11), cap(p[0], p[1], p[2]), 1e-7 * cap(p[0], p[1], p[2]));
    EXPECT_NEAR(runner.Value(0, 12), power(p[0], p[1], p[2]), 1e-7 * power(p[0], p[1], p[2]));
    EXPECT_NEAR(runner.Value(0, 13), shr(p[0], p[1], p[2]), 1e-9);
    // 2e-7 of the single capacity is again a relative 1e-7 of the doubled one.
    EXPECT_NEAR(runner.Value(1, 11), 2.0 * cap(p[0], p[1], p[2]), 2e-7 * cap(p[0], p[1], p[2]));
    EXPECT_NEAR(runner.Value(1, 12), 2.0 * power(p[0], p[1], p[2]), 2e-7 * power(p[0], p[1], p[2]));
    EXPECT_NEAR(runner.Value(1, 13), shr(p[0], p[1], p[2]), 1e-9) << "not on the M line: not scaled";
}

}  // namespace
