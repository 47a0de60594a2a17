// Run files: chains of systems, the block table, sums and ratings.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "network/NRSys001.h"
#include "system/RunFile.h"
#include "platform/rating/Rating.h"
#include "tests/support/TestSupport.h"
#include "tests/system/SystemTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Copies each fixture from the runfile folder to the current directory under its bare name, which
// is how the run files refer to it. A test therefore creates its ScopedWorkDir first. With no copy
// option given, copy_file throws if the name already exists, so a fixture can be copied only once
// per folder.
void CopyFixtures(const std::vector<std::string>& names)
{
    for (const std::string& name : names) fs::copy_file(miratest::Fixture("runfile/" + name), name);
}

// The two equation systems of the fixtures: "line" solves y = 2 x + 1 and
// y^2 over x = 1, 2, 5; "drop" solves y = 10 - x and y / 2 over x = 4, 7.
void CopySystems() { CopyFixtures({"line.sys", "line.dat", "drop.sys", "drop.dat"}); }

// Two complete blocks without the title that a run file starts with, so each test puts its own
// text ending in "!" in front. System numbers follow the order of the blocks: "line" is system 0
// and logs to SysErrLog0.htm, "drop" is system 1 and logs to SysErrLog1.htm.
const std::string kSystems =
    "SYSBGN!\nINFILE\tline.sys!\nOUTFILE\tLineOut.xls!\nSYSEND!\n"
    "SYSBGN!\nINFILE\tdrop.sys!\nOUTFILE\tDropOut.xls!\nSYSEND!\n";

// Searches the raw HTML of the log, markup included. The text must therefore lie within one cell
// and hold no character that the log writes as an entity; for whole rows with the entities decoded
// use systest::RowTexts.
bool HasRow(const std::string& logFile, const std::string& text)
{
    return miratest::ReadFile(logFile).find(text) != std::string::npos;
}

// BlockOut.xls is expected in three parts, each closed by a dashed line: the rows of the block
// table, the SUM results and the OBJECT results. PostOuts.xls repeats the sums and ratings without
// the table, a name on one line and its value on the next.
TEST(RunFileTest, TwoSystemsFillTheBlockTableSumsAndPostOutputs)
{
    miratest::ScopedWorkDir dir;
    CopySystems();
    CopyFixtures({"two_systems.run"});
    EXPECT_EQ(ExecuteRunFile("two_systems.run", ""), 0);

    // Each system has its own log and the output files its lines name.
    for (const char* name : {"SysErrLog0.htm", "SysErrLog1.htm", "LineOut.xls", "DropOut.xls",
                             "LineOutSubset.xls", "DropOutSubset.xls"})
        EXPECT_TRUE(fs::exists(name)) << name;
    // Numbering starts at 0, so a log with number 2 would mean that a third block had been opened.
    EXPECT_FALSE(fs::exists("SysErrLog2.htm"));

    // Rows 0-2: x = 1, 2, 5 of the first system (2x + 1, its square); rows
    // 3-4: x = 4, 7 of the second (10 - x, half of it). The sums take the
    // values of each system's last run: 11 + 3 and 121.
    EXPECT_EQ(miratest::ReadFile("BlockOut.xls"),
              "P\t3\t9\t\n"
              "P\t5\t25\t\n"
              "P\t11\t121\t\n"
              "P\t6\t3\t\n"
              "P\t3\t1.5\t\n"
              "-------------\n"
              "total\t14\n"
              "squares\t121\n"
              "-------------\n"
              "unrated\t0\n"
              "-------------\n");
    EXPECT_EQ(miratest::ReadFile("PostOuts.xls"), "total\n14\nsquares\n121\nunrated\n0\n");
}

TEST(RunFileTest, APatchKeepsTheRunTableForTheNextPatch)
{
    // Patching one system twice copies its runs twice: counting the runs
    // anew would have read the batch file again and wiped the run table.
    miratest::ScopedWorkDir dir;
    CopySystems();
    // The table has 8 rows of 2 columns, exactly what the three PATCH lines need: 2 runs of system
    // 1, then 3 and again 3 of system 0. The rows follow the order of the PATCH lines, not that of
    // the systems, so the values of "drop" come first.
    miratest::WriteFile("twice.run", "Twice the same system !\n" + kSystems +
                                         "FORMAT\t8\t2!\nPATCH\t1!\nPATCH\t0!\nPATCH\t0!\n");
    EXPECT_EQ(ExecuteRunFile("twice.run", ""), 0);
    EXPECT_EQ(miratest::ReadFile("BlockOut.xls"),
              "P\t6\t3\t\nP\t3\t1.5\t\n"
              "P\t3\t9\t\nP\t5\t25\t\nP\t11\t121\t\n"
              "P\t3\t9\t\nP\t5\t25\t\nP\t11\t121\t\n"
              "-------------\n-------------\n-------------\n");
    EXPECT_FALSE(fs::exists("PostOuts.xls"));  // no SUM and no OBJECT
}

// Every case runs both systems without trouble and then fails on a line after the blocks. One
// failing line is enough to withhold both result files, even where an earlier PATCH of the same
// case had already filled rows.
TEST(RunFileTest, FailuresOfTheFileLinesWriteNoResultFiles)
{
    struct Case {
        const char* Name;
        std::string Lines;
        const char* LogRow;  // in the last system's log
    };
    // After its name a SUM line takes groups of three numbers: system, component, variable. "0 1 0
    // 1 1" is one full group and two numbers of a second, hence incomplete. In the case of the
    // small block, system 0 fills rows 0 to 2 of 4, and the two runs of system 1 would need rows 3
    // and 4. A PATCH without a number is reported as system 1000.
    const Case cases[] = {
        {"sum of component -1", "FORMAT\t5\t2!\nPATCH\t0!\nSUM\tbad\t0\t-1\t0!\n", "has no component -1"},
        {"sum of a variable that does not exist", "FORMAT\t5\t2!\nSUM\tbad\t1\t1\t7!\n", "has no variable 7"},
        {"sum of a system that has not run", "FORMAT\t5\t2!\nSUM\tbad\t2\t1\t0!\n", "which has not run"},
        {"incomplete sum group", "FORMAT\t5\t2!\nSUM\tbad\t0\t1\t0\t1\t1!\n", "is incomplete"},
        {"patch of a system that has not run", "FORMAT\t5\t2!\nPATCH\t4!\n", "which has not run"},
        {"patch without a system", "FORMAT\t5\t2!\nPATCH!\n", "system 1000"},
        {"block too small", "FORMAT\t4\t2!\nPATCH\t0!\nPATCH\t1!\n", "cannot take its runs from row 3"},
        {"unsupported rating kind", "FORMAT\t5\t2!\nOBJECT\tnine\t9\t1\t2!\n", "unsupported"},
        {"rating kind 3", "FORMAT\t5\t2!\nOBJECT\tthree\t3!\n", "rating kind 3"},
        {"rating without a table", "OBJECT\tseer\t1\t1\t2!\n", "bad block table"},
        {"block table too large", "FORMAT\t100000\t100000!\n", "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        miratest::ScopedWorkDir dir;
        CopySystems();
        // The folder is new for each case, so a result file found below can only come from this
        // case's own run.
        miratest::WriteFile("bad.run", "A failing line !\n" + kSystems + c.Lines);
        // Any negative status counts as failure here; what tells the cases apart is the row in the
        // log.
        EXPECT_LT(ExecuteRunFile("bad.run", ""), 0);
        EXPECT_FALSE(fs::exists("BlockOut.xls"));
        EXPECT_FALSE(fs::exists("PostOuts.xls"));
        // Lines after the last block are reported in the log opened last, which is that of system
        // 1.
        EXPECT_TRUE(HasRow("SysErrLog1.htm", c.LogRow));
    }
}

// The misspelt line follows a valid PATCH, so there is a block table to withhold. Two rows are
// expected at the end of the last log: first the refused line with its text, then the file that
// was not written, with the status that caused it.
TEST(RunFileTest, AMisspeltBlockCommandAfterTheBlocksIsNamedWithTheWithheldFiles)
{
    miratest::ScopedWorkDir dir;
    CopySystems();
    miratest::WriteFile("typo.run", "A misspelt PATCH !\n" + kSystems + "FORMAT\t5\t2!\nPATCH\t0!\nPACTH\t1!\n");
    // The capture has to enclose the call. GetCapturedStdout ends it and hands over the text, so
    // it is called once and the result kept.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteRunFile("typo.run", ""), -1);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists("BlockOut.xls"));
    const std::vector<std::string> rows = systest::RowTexts("SysErrLog1.htm");
    const std::vector<std::string> want = {
        "Error! | ExecuteRunFile | the line \"PACTH\t1\" outside a block is refused: no block command and no valid "
        "control line",
        "Error! | ExecuteRunFile | BlockOut.xls not written: a line of the run file failed (status -1)"};
    // Stops the test if the log has fewer than two rows, since rows.end() - 2 below would
    // otherwise point before the start of the vector.
    ASSERT_GE(rows.size(), want.size());
    // Only the last two rows are compared; rows that the systems wrote while solving may stand
    // before them.
    EXPECT_EQ(std::vector<std::string>(rows.end() - 2, rows.end()), want);
    EXPECT_NE(console.find("BlockOut.xls not written: a line of the run file failed (status -1)\n"), std::string::npos);
}

// A folder with the name of the subset file makes the write fail. The failure is reported in the
// log of system 0, whose file it is, although the log of system 1 was opened later, and the run
// file still ends with status 0.
TEST(RunFileTest, ABlockSubsetFileThatCannotBeWrittenIsNamed)
{
    miratest::ScopedWorkDir dir;
    CopySystems();
    // The name is derived from the OUTFILE line of the system: LineOut.xls gives
    // LineOutSubset.xls. The end of the expected row, "Is a directory", is the operating system's
    // own error text for this case.
    fs::create_directory("LineOutSubset.xls");
    miratest::WriteFile("patch.run", "A subset file in the way !\n" + kSystems + "FORMAT\t5\t2!\nPATCH\t0!\n");
    EXPECT_EQ(ExecuteRunFile("patch.run", ""), 0);
    const std::vector<std::string> rows = systest::RowTexts("SysErrLog0.htm");
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        "Error! | NRSys001::PrintBlockSubsetFile | cannot write the subset file LineOutSubset.xls: Is "
                        "a directory"),
              rows.end());
}

// The row must carry the text of the rating library for status -1, taken from RatingStatusText, so
// the test follows a change of wording there.
TEST(RunFileTest, ARatingKindOutsideTheLibraryIsRefusedWithItsText)
{
    miratest::ScopedWorkDir dir;
    CopySystems();
    miratest::WriteFile("nine.run", "Kind 9 !\n" + kSystems + "FORMAT\t5\t2!\nOBJECT\tnine\t9!\n");
    EXPECT_EQ(ExecuteRunFile("nine.run", ""), -1);
    EXPECT_TRUE(HasRow("SysErrLog1.htm", std::string("rating kind 9: ") + RatingStatusText(-1)));
}

// Zero rows are no error, unlike a missing FORMAT or one that is too large: the status stays 0 and
// just the block file is left out. The sum still works because it reads the system and not the
// table: component 1, variable 0 of system 1 is y = 10 - x, which the last run at x = 7 leaves at
// 3.
TEST(RunFileTest, FormatWithoutRowsMakesNoBlockTable)
{
    miratest::ScopedWorkDir dir;
    CopySystems();
    miratest::WriteFile("rows.run", "No rows !\n" + kSystems + "FORMAT\t0\t2!\nSUM\tdrop\t1\t1\t0!\n");
    EXPECT_EQ(ExecuteRunFile("rows.run", ""), 0);
    EXPECT_FALSE(fs::exists("BlockOut.xls"));
    EXPECT_EQ(miratest::ReadFile("PostOuts.xls"), "drop\n3\n");
}

// Three ways to have no readable run file: no name, a name that does not exist, and a name that
// belongs to a folder. No system has opened a log at that point, so the message is looked for in
// the shared HXErrLog.
TEST(RunFileTest, AMissingOrUnnamedFileFails)
{
    miratest::ScopedWorkDir dir;
    EXPECT_EQ(ExecuteRunFile("", ""), -1);
    EXPECT_EQ(ExecuteRunFile("nowhere.run", ""), -1);
    fs::create_directory("folder.run");
    EXPECT_EQ(ExecuteRunFile("folder.run", ""), -1);
    EXPECT_NE(HXErrLog.GetText().find("cannot open the run file nowhere.run"), std::string::npos);
}

// The seasonal rating of a block table of two tests, A (95 F) and B (82 F),
// gathered from a system whose runs give their capacity and power.
TEST(RunFileTest, ObjectKindOneRatesTheBlockTable)
{
    miratest::ScopedWorkDir dir;
    // Components 0 and 1 take capacity and power from the batch file, and components 2 and 3 pass
    // them on as results. The "O" line names variable 0 of components 2 and 3, which become the
    // two columns of the block table.
    miratest::WriteFile("tests.sys",
                        "! capacity and power of each test\n"
                        "C\t0\t0\tn\t10001\tY\t! Capacity\nP\t0\td\tCONST\t0\t1\t!\n"
                        "C\t1\t0\tn\t10001\tY\t! Power\nP\t0\td\tCONST\t0\t1\t!\n"
                        "C\t2\t-1\tn\t10001\tY\t! Q\nV\t0\tr\tRESULT\t0\ty\t0\t!\nE\t0\tP\t0\tS\t*\tD\t1\t!\n"
                        "C\t3\t-1\tn\t10001\tY\t! E\nV\t0\tr\tRESULT\t0\ty\t0\t!\nE\t1\tP\t0\tS\t*\tD\t1\t!\n"
                        "B\ttests.dat\t0\tP\t0\t1\tP\t0\t!\n"
                        "O\t2\t2\t0\t3\t0!\n");
    // Two runs, one per test: A with capacity 36000 and power 3100, B with 38000 and 2900. They
    // become rows 1 and 2 of the rating, so their order matters.
    miratest::WriteFile("tests.dat", "A and B tests !\nN\t2\t!\n36000\t3100\n38000\t2900\n");
    // After the name and the kind, the OBJECT line gives capacity in column 1, power in column 2
    // and 1 as the first row, all counted from 1, while the final 0 asks for the default Cd. What
    // follows the "!" is a remark that the interpreter skips.
    miratest::WriteFile("seer.run", "SEER of one unit !\n"
                                    "SYSBGN!\nINFILE\ttests.sys!\nSYSEND!\n"
                                    "FORMAT\t2\t2!\nPATCH\t0!\n"
                                    "OBJECT\tSEER\t1\t1\t2\t1\t0!\tcapacity, power, first row, default Cd\n");
    EXPECT_EQ(ExecuteRunFile("seer.run", ""), 0);

    // SEER = EER_B (1 - 0.25 x 0.5) with EER_B = 38000 / 2900.
    const double seer = 38000.0 / 2900.0 * (1.0 - 0.25 * 0.5);
    const std::string post = miratest::ReadFile("PostOuts.xls");
    // rfind with position 0 looks for the text at the very start only. The assertion has to hold
    // before substr(5) skips the five characters of "SEER" and its line end.
    ASSERT_EQ(post.rfind("SEER\n", 0), 0u) << post;
    // The value went through a text file, so the tolerance leaves room for the digits lost in
    // printing; the direct call in the next test is held to 1e-12.
    EXPECT_NEAR(std::stod(post.substr(5)), seer, 1e-4);
    const std::string block = miratest::ReadFile("BlockOut.xls");
    // Compares the file up to the name of the rating. The two dashed lines follow each other
    // because there is no SUM line between the table and the ratings.
    EXPECT_EQ(block.rfind("P\t36000\t3100\t\nP\t38000\t2900\t\n-------------\n-------------\nSEER\t", 0), 0u)
        << block;
}

// Calls the rating directly, without a run file. The start value 7.0 tells two refusals apart: a
// kind outside 1 to 8 leaves the result as it was, while kind 5 reaches the library and comes back
// with the result set to 0.
TEST(RunFileNormwiseTest, KindsOutsideOneToEightCallNothing)
{
    ErrLog log;
    const double inputs[MIRA_RATING_INPUT_COUNT] = {};
    // The table is passed column by column, both capacities and then both powers, whereas
    // BlockOut.xls prints it row by row. Passing it by rows would make the rating divide the wrong
    // numbers.
    const double block[4] = {36000, 38000, 3100, 2900};
    for (int kind : {0, 9, -10000}) {
        SCOPED_TRACE(kind);
        double result = 7.0;
        EXPECT_EQ(NormwiseRate(kind, 2, 2, inputs, block, result, log), -1);
        EXPECT_DOUBLE_EQ(result, 7.0);
    }
    // Kinds the library knows by number but does not rate: its own status.
    double result = 7.0;
    EXPECT_EQ(NormwiseRate(5, 2, 2, inputs, block, result, log), MIRA_RATING_UNSUPPORTED_KIND);
    EXPECT_DOUBLE_EQ(result, 0.0);
    EXPECT_NE(log.GetText().find(std::string("rating kind 5: ") + RatingStatusText(-1)), std::string::npos);

    // A valid kind with the same arguments does give a rating, so the refusals above come from the
    // kind alone. All inputs are zero, and a Cd of zero again means the default 0.25, hence the
    // factor 0.875.
    EXPECT_EQ(NormwiseRate(1, 2, 2, inputs, block, result, log), 0);
    EXPECT_NEAR(result, 38000.0 / 2900.0 * 0.875, 1e-12);
}

// ---- The interpreter's order of work, on system doubles ---------------------

struct Journal {
    // One entry per call, "number what" such as "0 build", in the order of the calls. All systems
    // of a run share the list, which is what makes the order between systems visible.
    std::vector<std::string> Events;
};

// A system that records what the run file asks of it. A control line "FAIL"
// makes its build fail, "BAD" is a bad control line.
class RecordingSystem final : public RunFileSystem {
public:
    // The network reports into this system's own log. log_ is declared before network_ and is
    // therefore destroyed after it, so the pointer stays valid for the whole life of the network.
    RecordingSystem(Journal& journal, int number) : journal_(journal), number_(number) { network_.SetErrLog(&log_); }
    ErrLog& GetLog() override { return log_; }
    NRSys001& GetNetwork() override { return network_; }
    // Records the line before judging it, so refused lines appear in the journal too. "FAIL" is
    // itself accepted with 0 and takes effect only in GetSystemConfig, whereas "BAD" is refused at
    // once.
    int ParseCtrlLine(const std::string& text) override
    {
        Note("line " + text);
        if (text.rfind("FAIL", 0) == 0) failBuild_ = true;
        return text.rfind("BAD", 0) == 0 ? -1 : 0;
    }
    int GetSystemConfig() override
    {
        Note("build");
        return failBuild_ ? -1 : 0;
    }
    int AllocateSolvingSpace() override
    {
        Note("allocate");
        return 0;
    }
    void BatchSolve() override { Note("solve"); }
    void PrintResults() override { Note("print"); }
    void FreeSolvingSpace() override { Note("free"); }

private:
    void Note(const std::string& what) { journal_.Events.push_back(std::to_string(number_) + " " + what); }

    // Held by reference: the journal must outlive every system that writes to it, so the tests
    // declare it before they call ExecuteRunFile.
    Journal& journal_;
    int number_;
    ErrLog log_;
    NRSys001 network_;
    bool failBuild_ = false;
};

// Returns a maker that numbers its systems from 0 in the order they are made. The count sits
// behind a shared pointer so that copies of the maker go on with the same numbers, and so that the
// lambda, whose call operator is const, can raise it.
RunFileSystemMaker Recording(Journal& journal)
{
    auto count = std::make_shared<int>(0);
    return [&journal, count] { return std::make_unique<RecordingSystem>(journal, (*count)++); };
}

// Blocks without control lines are enough here, because a RecordingSystem builds and solves
// without any input.
std::string Blocks(int n)
{
    std::string text;
    for (int k = 0; k < n; ++k) text += "SYSBGN!\nSYSEND!\n";
    return text;
}

// The first block lacks its SYSBGN but still runs at its SYSEND, with the OUTFILE line given to
// system 0. Both releases come after the last block has printed, which keeps the systems alive for
// SUM and PATCH lines at the end of the file. The TRANSFER line leaves no event, and no third
// system is released.
TEST(RunFileOrderTest, BlocksRunInOrderAndOnlyRunSystemsAreReleased)
{
    miratest::ScopedWorkDir dir;
    Journal journal;
    miratest::WriteFile("order.run", "Order !\nOUTFILE\tA.xls!\nSYSEND!\nSYSBGN!\nINFILE\tb!\nSYSEND!\nTRANSFER\t1!\n");
    EXPECT_EQ(ExecuteRunFile("order.run", "/opt/folder", Recording(journal)), 0);
    const std::vector<std::string> expected = {"0 line OUTFILE\tA.xls", "0 build", "0 allocate", "0 solve", "0 print",
                                               "1 line INFILE\tb",      "1 build", "1 allocate", "1 solve", "1 print",
                                               "0 free",                "1 free"};
    EXPECT_EQ(journal.Events, expected);
    EXPECT_TRUE(fs::exists("SysErrLog1.htm"));
    EXPECT_FALSE(fs::exists("SysErrLog0.htm"));  // its block had no SYSBGN
}

// The title reaches over a line end up to its "!". In the INFILE line the pair "\r\n" becomes a
// plain "\n" and stays part of the text, since a line ends at "!" and not at the line break; the
// rest after the "!" is skipped.
TEST(RunFileOrderTest, WindowsLineEndsReadAsPlainOnes)
{
    miratest::ScopedWorkDir dir;
    Journal journal;
    miratest::WriteFile("crlf.run", "Order\r\n!\r\nSYSBGN!\r\nINFILE\tb.sys\r\n!\tname\r\nSYSEND!\r\n");
    EXPECT_EQ(ExecuteRunFile("crlf.run", "", Recording(journal)), 0);
    const std::vector<std::string> expected = {"0 line INFILE\tb.sys\n", "0 build", "0 allocate", "0 solve",
                                               "0 print", "0 free"};
    EXPECT_EQ(journal.Events, expected);
}

TEST(RunFileOrderTest, ALineLongerThanItsLimitFailsTheFile)
{
    miratest::ScopedWorkDir dir;
    Journal journal;
    // With "SUM" and its tab the line has 1204 characters before its "!", beyond the limit of 999.
    // The block before it is valid and has opened the log that receives the message.
    miratest::WriteFile("long.run", "Long !\nSYSBGN!\nSYSEND!\nSUM\t" + std::string(1200, 'x') + "!\n");
    EXPECT_EQ(ExecuteRunFile("long.run", "", Recording(journal)), -1);
    EXPECT_TRUE(HasRow("SysErrLog0.htm", "more than 999 characters"));
}

// The limit is ten systems, numbered 0 to 9. The eleventh block fails the file, but the ten
// systems before it have run and are still released once each.
TEST(RunFileOrderTest, TenSystemsRunAndAnEleventhFails)
{
    miratest::ScopedWorkDir dir;
    {
        Journal journal;
        miratest::WriteFile("ten.run", "Ten !\n" + Blocks(10));
        EXPECT_EQ(ExecuteRunFile("ten.run", "", Recording(journal)), 0);
        EXPECT_EQ(std::count(journal.Events.begin(), journal.Events.end(), "9 solve"), 1);
        EXPECT_TRUE(fs::exists("SysErrLog9.htm"));
    }
    {
        Journal journal;
        miratest::WriteFile("eleven.run", "Eleven !\n" + Blocks(11));
        EXPECT_EQ(ExecuteRunFile("eleven.run", "", Recording(journal)), -1);
        // System 9 is not built and solved a second time.
        EXPECT_EQ(std::count(journal.Events.begin(), journal.Events.end(), "9 build"), 1);
        EXPECT_EQ(std::count(journal.Events.begin(), journal.Events.end(), "9 free"), 1);
        // No eleventh log exists to hold the message, so it goes to the log opened last.
        EXPECT_TRUE(HasRow("SysErrLog9.htm", "more than 10 systems"));
    }
}

// Checks where a message about a stray line ends up: in the log opened last once there is one,
// otherwise on the console. The log rows and the remaining console text are compared as a whole,
// so an extra message fails the case as well.
TEST(RunFileOrderTest, LinesOutsideTheBlocksThatNoSystemTakesAreNamed)
{
    struct Case {
        const char* Name;
        const char* Text;
        int Status;
        const char* Log;  // the log file that holds the rows
        std::vector<std::string> Rows;
        std::string Console;  // what the interpreter adds to the block lines on the console
    };
    const std::string where = " | ExecuteRunFile | ";
    // A SUM or PATCH that comes before the first block is reported, yet the file ends with status
    // 0 after the good block that follows. The same mistake after the last block fails the file,
    // as the cases further up show. An empty log name marks the case that opens no log at all.
    const Case cases[] = {
        {"accepted line after the last block", "SYSBGN!\nSYSEND!\nOUTFILE\tX.xls!\n", 0, "SysErrLog0.htm",
         {"Warning!" + where + "the line \"OUTFILE\tX.xls\" after the last block is no block command; no system "
                               "takes it"},
         ""},
        {"refused line after the last block", "SYSBGN!\nSYSEND!\nBAD\t1!\n", -1, "SysErrLog0.htm",
         {"Error!" + where + "the line \"BAD\t1\" outside a block is refused: no block command and no valid control "
                             "line"},
         ""},
        // Between two blocks a control line configures the next one.
        {"line between blocks", "SYSBGN!\nSYSEND!\nINFILE\tb!\nSYSBGN!\nSYSEND!\n", 0, "SysErrLog0.htm", {}, ""},
        // Before the first block no log is open: the console says it.
        {"SUM before any system ran", "SUM\ts\t0\t1\t0!\nSYSBGN!\nSYSEND!\n", 0, "SysErrLog0.htm", {},
         "SUM names system 0, which has not run\n"},
        {"PATCH before any system ran", "FORMAT\t2\t1!\nPATCH\t0!\nSYSBGN!\nSYSEND!\n", 0, "SysErrLog0.htm", {},
         "PATCH names system 0, which has not run\n"},
        {"SYSEND without SYSBGN", "SYSEND!\n", 0, "", {},
         "SYSEND without SYSBGN: system 0 runs without its log file SysErrLog0.htm\n"},
        {"second SYSEND without SYSBGN", "SYSBGN!\nSYSEND!\nSYSEND!\n", 0, "SysErrLog0.htm",
         {"Error!" + where + "SYSEND without SYSBGN: system 1 runs without its log file SysErrLog1.htm"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        miratest::ScopedWorkDir dir;
        Journal journal;
        miratest::WriteFile("lines.run", std::string("Lines !\n") + c.Text);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ExecuteRunFile("lines.run", "", Recording(journal)), c.Status);
        std::string console = testing::internal::GetCapturedStdout();
        // Without the lines every SYSBGN prints.
        for (const std::string opened : {"try openning an error file:\tSysErrLog0.htm\n",
                                         "error file established:\tSysErrLog0.htm\n",
                                         "try openning an error file:\tSysErrLog1.htm\n",
                                         "error file established:\tSysErrLog1.htm\n"}) {
            // Removes a line if it is there, as a case may open one log, two or none. What is left
            // must be the interpreter's own messages.
            if (const auto at = console.find(opened); at != std::string::npos) console.erase(at, opened.size());
        }
        EXPECT_EQ(console, c.Console);
        if (*c.Log != '\0') {
            EXPECT_EQ(systest::RowTexts(c.Log), c.Rows);
        }
    }
}

// The status is not a sum of all failures: a block that gets as far as a successful allocation
// sets it back to 0. That is why a bad control line inside a good block ends with 0, while the
// same line after the last block, with nothing to follow, ends with -1.
TEST(RunFileOrderTest, StatusFollowsBuildsAndControlLines)
{
    struct Case {
        const char* Text;
        int Status;
    };
    const Case cases[] = {
        {"SYSBGN!\nFAIL!\nSYSEND!\n", -1},
        // A later block whose allocation succeeds sets the status back.
        {"SYSBGN!\nFAIL!\nSYSEND!\nSYSBGN!\nSYSEND!\n", 0},
        // A bad control line after the last block counts.
        {"SYSBGN!\nSYSEND!\nBAD!\n", -1},
        {"SYSBGN!\nBAD!\nSYSEND!\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        miratest::ScopedWorkDir dir;
        Journal journal;
        miratest::WriteFile("status.run", std::string("Status !\n") + c.Text);
        EXPECT_EQ(ExecuteRunFile("status.run", "", Recording(journal)), c.Status);
    }
}

}  // namespace
