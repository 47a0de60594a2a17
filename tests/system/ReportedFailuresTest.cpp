// Failures a user must learn of from the log and the console, through the
// control-file mode of MiraSys: what a run records when a bisection transfer
// moves its source, refused control lines, and result or input files that
// cannot be written or read.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/ResidualVector.h"
#include "system/ControlFile.h"
#include "system/TAVOMIRA001.h"
#include "tests/support/TestSupport.h"
#include "tests/system/SystemTestSupport.h"

namespace {

// The data rows of a result file (no '!' lines, no "Status" header): the
// status letter and the numbers of each row.
struct DataRow {
    std::string Letter;
    std::vector<double> Values;
};

std::vector<DataRow> DataRows(const std::string& text)
{
    std::vector<DataRow> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '!' || line.rfind("Status", 0) == 0) continue;
        std::istringstream cells(line);
        DataRow row;
        std::getline(cells, row.Letter, '\t');
        std::string cell;
        while (std::getline(cells, cell, '\t')) row.Values.push_back(std::stod(cell));
        rows.push_back(row);
    }
    return rows;
}

// "Event | Location | Message" of the error and warning rows of a log (the
// driver's "Clearing!" rows left out).
std::vector<std::string> ErrorAndWarningRows(const std::filesystem::path& log)
{
    std::vector<std::string> out;
    for (const std::string& r : systest::RowTexts(log))
        if (r.rfind("Clearing!", 0) != 0) out.push_back(r);
    return out;
}

class ReportedFailuresTest : public ::testing::Test {
protected:
    // MiraSys without arguments on a control file of `lines` (each closed by
    // "!"), with the given install folder; the exit status.
    int Run(const std::vector<std::string>& lines, const std::string& installFolder = "")
    {
        std::string control = "test !\n";
        for (const std::string& l : lines) control += l + " !\n";
        miratest::WriteFile("SystemConfig.dat", control);
        return RunControlFile(system_, token_, installFolder, "SystemConfig.dat", console_);
    }
    void Copy(const std::string& fixture)
    {
        std::filesystem::copy_file(miratest::Fixture("system/" + fixture), fixture);
    }
    std::vector<std::string> Rows() const { return ErrorAndWarningRows(dir_.Path() / "SysErrLog.htm"); }
    bool SaysNotMade() const { return console_.str().find("The run was not made") != std::string::npos; }

    miratest::ScopedWorkDir dir_;
    TAVOMIRA001 system_;
    RunToken token_;
    std::ostringstream console_;
};

// ---- Bisection transfers record the solve that was made ------------------------

struct BisectionCase {
    const char* File;
    // The source value of every solve, by hand: bisection of the range from
    // the V row's value on, the upper end moving while X^2 is above the
    // target. The search ends when X^2 is within 0.5 % of the target or the
    // bracket is below 0.5 % of the range's sum.
    std::vector<double> Solved;
    const char* Warning;  // nullptr: target met, no row
};

void PrintTo(const BisectionCase& c, std::ostream* os)
{
    *os << c.File << " (" << c.Solved.size() << " solves" << (c.Warning != nullptr ? ", target missed)" : ", target met)");
}

class BisectionRecordTest : public ReportedFailuresTest, public ::testing::WithParamInterface<BisectionCase> {};

TEST_P(BisectionRecordTest, EveryRowPairsTheSolvedSourceWithItsResult)
{
    const BisectionCase& c = GetParam();
    Copy(c.File);
    ASSERT_EQ(Run({"INFILE, " + std::string(c.File), "TEMPFILE, T.xls, 1"}), 0);

    // One temp-data row per solve: Y = X^2 on every one of them.
    const auto attempts = DataRows(miratest::ReadFile("T.xls"));
    ASSERT_EQ(attempts.size(), c.Solved.size());
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(attempts[i].Values.size(), 2u);
        const double x = attempts[i].Values[0];
        EXPECT_NEAR(x, c.Solved[i], 1e-5 * c.Solved[i]);
        EXPECT_NEAR(attempts[i].Values[1], x * x, 2e-5 * x * x);
        EXPECT_EQ(attempts[i].Letter, "P");
    }
    // The output file's row is the last solve, and the source stayed there.
    const auto out = DataRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(out.size(), 1u);
    const double last = c.Solved.back();
    NRSys001& net = system_.GetNetwork();
    EXPECT_DOUBLE_EQ(net.GetRunTableValue(0, 0), last);
    EXPECT_NEAR(net.GetRunTableValue(1, 0), last * last, 1e-9 * last * last);
    bool ok = false;
    EXPECT_DOUBLE_EQ(net.GetComponent(0)->GetSolvVariable(0, ok).Value, last);

    std::vector<std::string> want = {"Warning! | NRSys001::ParametricRunCount | No parametric data file: no B row "
                                     "names one, so the system makes one run with the values of its system file"};
    if (c.Warning != nullptr) want.push_back(std::string("Warning! | TransferVal001::Bisect | ") + c.Warning);
    EXPECT_EQ(Rows(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, BisectionRecordTest,
    ::testing::Values(
        // X^2 = 9 on [0, 10] from 5: the bracket [2.96875, 3.0078125] is
        // closed (0.039 < 0.05) when 2.98828125^2 = 8.92982 is still 0.78 %
        // off the target.
        BisectionCase{"square_bisection.sys",
                      {5, 2.5, 3.75, 3.125, 2.8125, 2.96875, 3.046875, 3.0078125, 2.98828125},
                      "bisection ended without reaching its target: target 9, reached 8.92982 with the source at "
                      "2.98828"},
        // X^2 = 4 on [0, 8] from 4: 16 moves the upper end, 2 meets it.
        BisectionCase{"square_bisection_met.sys", {4, 2}, nullptr}),
    [](const auto& info) { return info.index == 0 ? std::string("TargetMissed") : std::string("TargetMet"); });

// ---- Refused control lines ------------------------------------------------------------

TEST_F(ReportedFailuresTest, ARefusedControlTokenIsNamedAndTheRunNotMade)
{
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;
        int Exit;
        std::vector<std::string> Rows;
    };
    const std::string where = "Error! | TAVOMIRA001::ParseCtrlLine | ";
    const Case cases[] = {
        {"misspelt keyword", {"INFILE, doubling.sys", "OUTFLIE, Out.xls"}, 1,
         {where + "unknown keyword \"OUTFLIE\" in the control line \"OUTFLIE, Out.xls\""}},
        // A blank does not separate: the whole text is the keyword token.
        {"blank instead of a comma", {"INFILE doubling.sys"}, 1,
         {where + "no file name after \"INFILE doubling.sys\" in the control line \"INFILE doubling.sys\"",
          "Error! | GetSystemConfig | No component file, suggest adding one using the template"}},
        {"missing argument", {"INFILE, doubling.sys", "TEMPFILE"}, 1,
         {where + "no file name after \"TEMPFILE\" in the control line \"TEMPFILE\""}},
        // A note token after the bad one lets the run go on; the token is
        // still named.
        {"bad token before a note", {"INFILE, doubling.sys", "BOGUS, x, NOTE, y"}, 0,
         {where + "unknown keyword \"BOGUS\" in the control line \"BOGUS, x, NOTE, y\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        miratest::ScopedWorkDir dir;
        Copy("doubling.sys");
        miratest::WriteFile("batch.dat", "two runs !\nN\t2\t!\n5\n7\n");
        TAVOMIRA001 system;
        RunToken token;
        std::ostringstream console;
        std::string control = "test !\n";
        for (const std::string& l : c.Lines) control += l + " !\n";
        miratest::WriteFile("SystemConfig.dat", control);
        EXPECT_EQ(RunControlFile(system, token, "", "SystemConfig.dat", console), c.Exit);
        EXPECT_EQ(console.str().find("The run was not made") != std::string::npos, c.Exit != 0) << console.str();
        // Nothing was solved, nothing written but the log.
        EXPECT_EQ(std::filesystem::exists("Out.xls"), c.Exit == 0);
        EXPECT_EQ(ErrorAndWarningRows(dir.Path() / "SysErrLog.htm"), c.Rows);
    }
}

TEST_F(ReportedFailuresTest, ARefrigerantWithoutTablesNamesTheFolderAndTheFile)
{
    // An install folder without any property table: the first table file of
    // a built-in fluid is missing; a name that is no built-in fluid is read
    // from its definition file.
    const std::string folder = (dir_.Path() / "install").string();
    std::filesystem::create_directory(folder);
    Copy("doubling.sys");
    EXPECT_EQ(Run({"REFR, R22", "INFILE, doubling.sys"}, folder), 1);
    EXPECT_TRUE(SaysNotMade());
    const std::string tables = folder + "/PropTables/R22";
    EXPECT_EQ(Rows(), std::vector<std::string>{"Error! | NRSys001::LetRefrigerant | fail to initialize refrigerant "
                                               "R22; folder searched: " + tables + ", file that failed: " + tables +
                                               "/R22001.bin"});

    miratest::ScopedWorkDir other;
    std::filesystem::create_directory("install");
    Copy("doubling.sys");
    TAVOMIRA001 system;
    RunToken token;
    std::ostringstream console;
    miratest::WriteFile("SystemConfig.dat", "test !\nREFR, MYFLUID !\nINFILE, doubling.sys !\n");
    const std::string user = (other.Path() / "install").string() + "/PropTables/MYFLUID";
    EXPECT_EQ(RunControlFile(system, token, (other.Path() / "install").string(), "SystemConfig.dat", console), 1);
    EXPECT_EQ(systest::RowTexts(other.Path() / "SysErrLog.htm"),
              std::vector<std::string>{"Error! | NRSys001::LetRefrigerant | fail to initialize refrigerant MYFLUID; "
                                       "folder searched: " + user + ", file that failed: " + user + "/MYFLUID.DEF"});
}

// ---- Result and input files that cannot be written or read ----------------------------

TEST_F(ReportedFailuresTest, FilesThatCannotBeWrittenOrReadGetARow)
{
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;  // after INFILE
        const char* Setup;  // "subset folder", "empty batch", "batch folder" or ""
        int Runs;           // rows of the run table; every one has Y = 2 X
        std::vector<std::string> Rows;
    };
    const std::string longName(300, 'a');
    const Case cases[] = {
        {"output folder missing", {"OUTFILE, missing/Out.xls"}, "", 2,
         {"Error! | NRSys001::PrintOutputFile | cannot create the output file missing/Out.xls: No such file or "
          "directory; the results of the batch are lost",
          "Error! | NRSys001::PrintSubsetFile | cannot write the subset file missing/OutSubset.xls: No such file or "
          "directory"}},
        {"output name too long", {"OUTFILE, " + longName + ".xls"}, "", 2,
         {"Error! | NRSys001::PrintOutputFile | cannot create the output file " + longName +
              ".xls: File name too long; the results of the batch are lost",
          "Error! | NRSys001::PrintSubsetFile | cannot write the subset file " + longName +
              "Subset.xls: File name too long"}},
        {"subset file is a folder", {}, "subset folder", 2,
         {"Error! | NRSys001::PrintSubsetFile | cannot write the subset file OutSubset.xls: Is a directory"}},
        // One row for the batch, not one per run.
        {"temp-data folder missing", {"TEMPFILE, missing/T.xls, 1"}, "", 2,
         {"Warning! | NRSys001::FinishRun | cannot append to the temp-data file missing/T.xls: No such file or "
          "directory; its rows are lost"}},
        {"batch file empty", {}, "empty batch", 1,
         {"Warning! | NRSys001::ParametricRunCount | the batch-input file batch.dat is empty or cannot be read; one "
          "run with the values of the system file"}},
        {"batch file is a folder", {}, "batch folder", 1,
         {"Warning! | NRSys001::ParametricRunCount | the batch-input file batch.dat is empty or cannot be read; one "
          "run with the values of the system file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        miratest::ScopedWorkDir dir;
        Copy("doubling.sys");
        const std::string setup = c.Setup;
        if (setup == "empty batch") miratest::WriteFile("batch.dat", "");
        else if (setup == "batch folder") std::filesystem::create_directory("batch.dat");
        else miratest::WriteFile("batch.dat", "two runs !\nN\t2\t!\n5\n7\n");
        if (setup == "subset folder") std::filesystem::create_directory("OutSubset.xls");
        TAVOMIRA001 system;
        RunToken token;
        std::ostringstream console;
        std::string control = "test !\nINFILE, doubling.sys !\n";
        for (const std::string& l : c.Lines) control += l + " !\n";
        miratest::WriteFile("SystemConfig.dat", control);
        // The runs are made all the same.
        EXPECT_EQ(RunControlFile(system, token, "", "SystemConfig.dat", console), 0);
        NRSys001& net = system.GetNetwork();
        ASSERT_EQ(net.GetRunCount(), c.Runs);
        // X from the batch file (5, 7), or the system file's 3 without one.
        const double xs[] = {c.Runs == 1 ? 3.0 : 5.0, 7.0};
        for (int r = 0; r < c.Runs; ++r) {
            EXPECT_EQ(net.GetStatusLetter(r), 'P') << r;
            EXPECT_DOUBLE_EQ(net.GetRunTableValue(0, r), xs[r]) << r;
            EXPECT_NEAR(net.GetRunTableValue(1, r), 2 * xs[r], 1e-9) << r;
        }
        EXPECT_EQ(ErrorAndWarningRows(dir.Path() / "SysErrLog.htm"), c.Rows);
    }
}

}  // namespace
