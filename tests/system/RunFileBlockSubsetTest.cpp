// The block subset file of a PATCH line: its layout and what it copies into
// the run file's block table.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "network/NRSys001.h"
#include "tests/support/TestSupport.h"

namespace {

// Twice = 2 x and Plus = x + 100 as outputs (computed, never solved), over
// the batch x = 1, 12, 15, 30.
const std::string kSystem =
    "! two outputs of x\n"
    "C\t0\t0\tn\t10001\tY\t! Source\n"
    "P\t0\td\tCONST\t0\t1\t!\n"
    "C\t1\t-1\tn\t10001\tY\t! Twice\n"
    "V\t0\to\tRESULT\t0\ty\t!\n"
    "E\t0\tP\t0\tS\t*\tD\t2\t!\n"
    "C\t2\t-1\tn\t10001\tY\t! Plus\n"
    "V\t0\to\tRESULT\t0\ty\t!\n"
    "E\t0\tP\t0\tS\t+\tD\t100\t!\n"
    "B\tblock.dat\t0\tP\t0\t!\n";
const std::string kBatch = "x of each run !\nN\t4\t!\n1\n12\n15\n30\n";
const double kX[] = {1, 12, 15, 30};

constexpr int kRows = 6;
constexpr int kColumns = 2;

class BlockSubsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log_.SetFile("SysErrLog.htm");
        log_.PrintOn();
        net_.SetErrLog(&log_);
        net_.SetOutputFile("Out.xls");
    }

    // Builds the system with the given definition rows and makes its batch;
    // run `failed` (when not -1) fails.
    void Make(const std::string& definitions, int failed = -1)
    {
        miratest::WriteFile("block.sys", kSystem + definitions);
        miratest::WriteFile("block.dat", kBatch);
        ASSERT_EQ(net_.Build("block.sys"), 0);
        ASSERT_EQ(net_.ParametricRunCount(), 4);
        for (int r = 0; r < 4; ++r) {
            ASSERT_EQ(net_.StartRun(r), 0);
            net_.FinishRun(r == failed ? -1 : 0);
        }
    }

    void Patch(int offset, bool filter = false, double low = 0, double high = 0, int mode = -2)
    {
        net_.PrintBlockSubsetFile(offset, kRows, kColumns, filter, low, high, mode, letters_, block_, status_);
    }

    double At(int row, int column) const { return block_[static_cast<std::size_t>(row + column * kRows)]; }

    miratest::ScopedWorkDir dir_;
    ErrLog log_;
    NRSys001 net_;
    std::vector<char> letters_ = std::vector<char>(kRows, 'F');
    std::vector<double> block_ = std::vector<double>(kRows * kColumns, 1000.0);
    int status_ = 0;
};

TEST_F(BlockSubsetTest, WritesTheListsAndCopiesTheRunsFromTheOffset)
{
    Make("O\t2\t2\t0\t1\t0!\nI\t1\t0\tP\t0!\n");
    Patch(1);
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(miratest::ReadFile("OutSubset.xls"),
              "O\t2\t\t!\toutput definition\n"
              "I\t1\t\t!\tinput definition\n"
              "!\t---\tOutput Data\t---\n"
              "!\t---\tComponent List\t---\n"
              "!\t0\tSource\n"
              "!\t1\tTwice\n"
              "!\t2\tPlus\n"
              "!\t---\tOutput Variable List\t---\n"
              "!\t1-RESULT\tresult of the equation\n"
              "!\t2-RESULT\tresult of the equation\n"
              "!\t---\tOutput Data\t---\n"
              "! Status\t2:RESULT\t1:RESULT\t0:CONST\t\n"
              "P\t101\t2\t1\t\n"
              "P\t112\t24\t12\t\n"
              "P\t115\t30\t15\t\n"
              "P\t130\t60\t30\t\n");
    // Rows 1 to 4 hold the runs, in the definition's column order; rows 0
    // and 5 keep their start values.
    const double plus[] = {101, 112, 115, 130};
    const double twice[] = {2, 24, 30, 60};
    for (int r = 0; r < 4; ++r) {
        EXPECT_DOUBLE_EQ(At(r + 1, 0), plus[r]);
        EXPECT_DOUBLE_EQ(At(r + 1, 1), twice[r]);
        EXPECT_EQ(letters_[static_cast<std::size_t>(r + 1)], 'P');
    }
    for (int row : {0, 5}) {
        EXPECT_DOUBLE_EQ(At(row, 0), 1000.0);
        EXPECT_DOUBLE_EQ(At(row, 1), 1000.0);
        EXPECT_EQ(letters_[static_cast<std::size_t>(row)], 'F');
    }

    // A second PATCH of the same system writes the same file and copies the
    // same values.
    const std::string first = miratest::ReadFile("OutSubset.xls");
    std::fill(block_.begin(), block_.end(), 1000.0);
    Patch(1);
    EXPECT_EQ(miratest::ReadFile("OutSubset.xls"), first);
    EXPECT_DOUBLE_EQ(At(4, 1), 60.0);
}

TEST_F(BlockSubsetTest, UnresolvedColumnsShowNotMarkedAndCopyNothing)
{
    // Variable 0 of the Source (a dummy slot) is not on the output list.
    Make("O\t2\t0\t0\t1\t0!\n");
    Patch(0);
    EXPECT_EQ(status_, 0);
    const std::string text = miratest::ReadFile("OutSubset.xls");
    EXPECT_EQ(text.find("I\t"), std::string::npos);  // no input definition
    EXPECT_NE(text.find("! Status\t0:VAR\t1:RESULT\t\nP\tNotMarked\t2\t\n"), std::string::npos) << text;
    for (int r = 0; r < 4; ++r) {
        EXPECT_DOUBLE_EQ(At(r, 0), 1000.0);
        EXPECT_DOUBLE_EQ(At(r, 1), 2 * kX[r]);
        // The letter goes with column 0, which copies nothing.
        EXPECT_EQ(letters_[static_cast<std::size_t>(r)], 'F');
    }
}

TEST_F(BlockSubsetTest, ABlockTooSmallOrABadStatusCopiesNothing)
{
    Make("O\t1\t1\t0!\n");
    struct Case {
        int Offset;
        int StatusIn;
        int StatusOut;
    };
    const Case cases[] = {
        {3, 0, -1},   // rows 3 to 6 do not fit six rows
        {-1, 0, -1},  // no row before the table
        {0, -1, -1},  // an earlier failure: nothing copied
        {0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Offset);
        std::filesystem::remove("OutSubset.xls");
        status_ = c.StatusIn;
        Patch(c.Offset);
        EXPECT_EQ(status_, c.StatusOut);
        EXPECT_TRUE(std::filesystem::exists("OutSubset.xls"));
        EXPECT_EQ(std::count(block_.begin(), block_.end(), 1000.0), kRows * kColumns);
        EXPECT_EQ(std::count(letters_.begin(), letters_.end(), 'F'), kRows);
    }
    // The sizes handed in must match the table.
    status_ = 0;
    std::vector<double> shortBlock(3, 1000.0);
    net_.PrintBlockSubsetFile(0, kRows, kColumns, false, 0, 0, -2, letters_, shortBlock, status_);
    EXPECT_EQ(status_, -1);
    EXPECT_EQ(std::count(shortBlock.begin(), shortBlock.end(), 1000.0), 3);
}

TEST_F(BlockSubsetTest, AFilterOnTheFirstColumnSelectsRuns)
{
    // Column 0 (x + 100) tests the run; columns 1 and 2 are copied. Run 2
    // (x = 15) fails.
    Make("O\t3\t2\t0\t1\t0\t2\t0!\n", 2);
    struct Case {
        double Low, High;
        int Mode;
        std::vector<int> Copied;  // runs whose rows are copied
    };
    const Case cases[] = {
        {110, 120, 0, {1}},       // 112 and 115 lie in [110, 120]; 115 failed
        {112, 112, 0, {1}},       // both ends belong to the range
        {115, 0, -1, {0, 1}},     // below 115
        {112, 0, 1, {3}},         // above 112 (and not failed)
        {0, 1000, 0, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Low << " " << c.High << " " << c.Mode);
        std::fill(block_.begin(), block_.end(), 1000.0);
        std::fill(letters_.begin(), letters_.end(), 'F');
        status_ = 0;
        Patch(0, true, c.Low, c.High, c.Mode);
        EXPECT_EQ(status_, 0);
        for (int r = 0; r < 4; ++r) {
            const double twice[] = {2, 24, 30, 60};
            const bool copied = std::find(c.Copied.begin(), c.Copied.end(), r) != c.Copied.end();
            SCOPED_TRACE(r);
            // Column 1 of the definition goes to block column 0, column 2 to
            // block column 1: the test value itself is not copied.
            EXPECT_DOUBLE_EQ(At(r, 0), copied ? twice[r] : 1000.0);
            EXPECT_DOUBLE_EQ(At(r, 1), copied ? kX[r] + 100 : 1000.0);
            EXPECT_EQ(letters_[static_cast<std::size_t>(r)], copied ? 'P' : 'F');
        }
    }
    // An unknown mode copies nothing and fails.
    std::fill(block_.begin(), block_.end(), 1000.0);
    status_ = 0;
    Patch(0, true, 0, 1000, 2);
    EXPECT_EQ(status_, -1);
    EXPECT_EQ(std::count(block_.begin(), block_.end(), 1000.0), kRows * kColumns);
}

TEST_F(BlockSubsetTest, CountsUpToAHundredAreAccepted)
{
    struct Case {
        int Count;
        bool Written;
    };
    for (const Case& c : {Case{100, true}, Case{101, false}}) {
        SCOPED_TRACE(c.Count);
        miratest::ScopedWorkDir dir;
        ErrLog log;
        NRSys001 net;
        net.SetErrLog(&log);
        std::string row = "O\t" + std::to_string(c.Count);
        for (int k = 0; k < c.Count; ++k) row += "\t1\t0";
        miratest::WriteFile("block.sys", kSystem + row + "!\n");
        miratest::WriteFile("block.dat", kBatch);
        ASSERT_EQ(net.Build("block.sys"), 0);
        ASSERT_EQ(net.ParametricRunCount(), 4);
        int status = 0;
        net.PrintBlockSubsetFile(0, kRows, kColumns, false, 0, 0, -2, letters_, block_, status);
        EXPECT_EQ(std::filesystem::exists("OutSubset.xls"), c.Written);
        EXPECT_EQ(status, 0);
    }
}

TEST_F(BlockSubsetTest, DefinitionsWithAMissingFieldOrNoOutputWriteNothing)
{
    const std::string rows[] = {
        "O\t2\t1\t0\t2!\n",          // the second pair lacks its index
        "O\t1\t1\t0!\nI\t1\t0\t!\n",  // the input triple lacks kind and index
        "O\t0!\n",                   // no output column
        "O\tx\t1\t0!\n",             // no count
        "",                          // no definitions at all
    };
    for (const std::string& definition : rows) {
        SCOPED_TRACE(definition);
        miratest::ScopedWorkDir dir;
        ErrLog log;
        NRSys001 net;
        net.SetErrLog(&log);
        miratest::WriteFile("block.sys", kSystem + definition);
        miratest::WriteFile("block.dat", kBatch);
        ASSERT_EQ(net.Build("block.sys"), 0);
        ASSERT_EQ(net.ParametricRunCount(), 4);
        int status = 0;
        net.PrintBlockSubsetFile(0, kRows, kColumns, false, 0, 0, -2, letters_, block_, status);
        EXPECT_FALSE(std::filesystem::exists("OutSubset.xls"));
        EXPECT_EQ(std::count(block_.begin(), block_.end(), 1000.0), kRows * kColumns);
    }
}

}  // namespace
