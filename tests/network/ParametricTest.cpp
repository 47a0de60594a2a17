/*
 * Tests parametric (batch) runs: a batch-input file becomes a table with one row of input values
 * per run, and finished runs fill a second table with outputs and status letters.
 * ParametricRunCount reads the file and applies its first row, StartRun loads the row of one run,
 * the test plays the solver by writing variable values, and FinishRun records the outputs or has
 * the run repeated. RunBatch drives that cycle with a lambda returning the solve's status.
 * Counting must come before starting, and starting before finishing. Later groups cover resuming
 * from a temp-data file and repeats asked for by transfers, drivers and components.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/support/network/ParametricSupport.h"

using partest::Attempt;
using partest::RunBatch;

namespace {

using ParametricRunTest = partest::NetworkFixture;

// Errors() joins the reporting method and its message with " | ", so this prefix is put before
// messages that come from ParametricRunCount.
const std::string kCount = "NRSys001::ParametricRunCount | ";

// Water boils at 100 C = 212 F; -40 is the same in both scales.
TEST_F(ParametricRunTest, BatchFileInputsAreAppliedRunByRun)
{
    // The list names extra fixture files the test needs; tests that leave it out write batch.dat
    // themselves or run without one.
    ASSERT_EQ(BuildFixture("batch.sys", {"batch.dat"}), 0);
    ASSERT_EQ(net_.GetBatchInputCount(), 2);
    // Both references are held across the runs: StartRun must write into the existing parameters,
    // not replace them.
    Parameter& x = Par(0, 0);
    Parameter& y = Par(0, 1);
    EXPECT_DOUBLE_EQ(x.Value, 68.0);  // 20 C from the system file

    EXPECT_EQ(net_.ParametricRunCount(), 3);
    EXPECT_EQ(net_.GetBatchTableRows(), 3);
    // Run 0 is applied while the file is read, in internal units.
    EXPECT_DOUBLE_EQ(x.Value, 212.0);
    EXPECT_DOUBLE_EQ(y.Value, 2.0);
    // The table keeps the file's values in input units.
    EXPECT_DOUBLE_EQ(net_.GetBatchValue(0, 2), -40.0);
    // The first index is the batch input and the second the run, so (1, 1) is Y of the second data
    // line.
    EXPECT_DOUBLE_EQ(net_.GetBatchValue(1, 1), 3.0);
    // Reading applies run 0's values but does not start it, so the index stays at -1 until the
    // first StartRun.
    EXPECT_EQ(net_.GetRunIndex(), -1);

    const double expectedX[] = {212.0, 32.0, -40.0};
    const double expectedY[] = {2.0, 3.0, 4.0};
    for (int run = 0; run < 3; ++run) {
        // An argument of -1 asks for the next run in turn, while a number of 0 or more picks that
        // run.
        ASSERT_EQ(net_.StartRun(-1), 0);
        EXPECT_EQ(net_.GetRunIndex(), run);
        EXPECT_DOUBLE_EQ(x.Value, expectedX[run]);
        EXPECT_DOUBLE_EQ(y.Value, expectedY[run]);
        // Until FinishRun the run's cell holds the marker kUnrecorded, so a run that was started
        // but not finished can be told from a result.
        EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, run), NRSys001::kUnrecorded);
        Var(0, 0).Value = x.Value;  // the "solve": OUT = X
        net_.FinishRun(0);
        EXPECT_FALSE(net_.IsRepeatRun());
    }
    // Outputs are recorded in their input unit (C for OUT).
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 0), 100.0);
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 2), -40.0);
    // Output 1 is a second output of the plant that no solve here changes; it is recorded beside
    // OUT as 5.
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(1, 2), 5.0);
    for (int run = 0; run < 3; ++run) EXPECT_EQ(net_.GetStatusLetter(run), 'P');
    // Past the last run nothing is loaded.
    EXPECT_EQ(net_.StartRun(-1), -1);
    // The refused start leaves the parameters of the last run in place.
    EXPECT_DOUBLE_EQ(x.Value, -40.0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ParametricRunTest, StatusFollowsTheSolveAndFailedRunsStayUnrecorded)
{
    ASSERT_EQ(BuildFixture("batch.sys", {"batch.dat"}), 0);
    net_.ParametricRunCount();
    // The solve's status picks the letter: 1 gives 'W', a negative one 'F' and 0 'P'.
    const int statuses[] = {1, -1, 0};
    const auto attempts = RunBatch(net_, [&](int run) {
        Var(0, 0).Value = 50.0;  // 10 C
        return statuses[run];
    });
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(net_.GetStatusLetter(0), 'W');
    EXPECT_EQ(net_.GetStatusLetter(1), 'F');
    EXPECT_EQ(net_.GetStatusLetter(2), 'P');
    // A run with a warning is recorded like a good one: 50 F becomes (50 - 32) * 5 / 9 = 10 C.
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 0), 10.0);
    // A failed run loses both outputs but does not end the batch, as run 2 is still solved and
    // recorded.
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 1), NRSys001::kUnrecorded);
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(1, 1), NRSys001::kUnrecorded);
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 2), 10.0);
}

TEST_F(ParametricRunTest, OutputsThatAComponentStillProcessesAreNotRecorded)
{
    ASSERT_EQ(BuildFixture("batch.sys", {"batch.dat"}), 0);
    net_.ParametricRunCount();
    ASSERT_EQ(net_.StartRun(0), 0);
    // A result other than 0 from the plant's output processing holds back the values, although the
    // solve itself passed and keeps its 'P'.
    Plant(0).OutputsResult = 1;
    net_.FinishRun(0);
    EXPECT_EQ(net_.GetStatusLetter(0), 'P');
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 0), NRSys001::kUnrecorded);
}

// One batch-input text with the number of runs and the Y values it must lead to. Runs is also the
// expected length of Y.
struct CountCase {
    const char* Name;
    const char* Text;  // the batch-input file
    int Runs;
    std::vector<double> Y;  // Y of every run (the second batch input)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CountCase. PrintToString quotes the text and escapes its tabs and line ends, which keeps the
// file layout readable in a failure message.
void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.Name << " (" << c.Runs << " runs from " << ::testing::PrintToString(std::string(c.Text)) << ")";
}

// A file is a title record, keyed header records ending in "!" and then data lines of X and Y. The
// run count is the smaller of N and the data lines present, but at least 1: N = 5 with three lines
// gives 3, N = 2 with four lines gives 2, and N = 3 with no line gives 1. A Y of 1 is the system
// file's own value, left in place because no data line supplied another.
const CountCase kCountCases[] = {
    {"ThreeOfThree", "title !\nN\t3\t!\n0\t7\n0\t8\n0\t9\n", 3, {7, 8, 9}},
    {"FewerLinesThanN", "title !\nN\t5\t!\n0\t7\n0\t8\n0\t9\n", 3, {7, 8, 9}},
    {"MoreLinesThanN", "title !\nN\t2\t!\n0\t7\n0\t8\n0\t9\n0\t10\n", 2, {7, 8}},
    {"EmptyLinesSkipped", "title !\nN\t3\t!\n0\t7\n\n\t\n0\t8\n0\t9\n", 3, {7, 8, 9}},
    {"WindowsLineEnds", "title !\r\nN\t3\t!\r\n0\t7\r\n0\t8\r\n0\t9\r\n", 3, {7, 8, 9}},
    {"LowerCaseKeyAndOtherRecords", "title !\nX\tignored\t!\n\t!\nn\t2\t!\n0;7\n0,8\n", 2, {7, 8}},
    {"NoDataLine", "title !\nN\t3\t!\n", 1, {1}},
    // Without an N record no line beyond the first is a run.
    {"NoNRecord", "title !\nO\t1\t!\n", 1, {1}},
    // Separators without blanks: "0 7" is one field, Y keeps its value.
    {"BlanksDoNotSeparate", "title !\nN\t1\t!\n0 7\n", 1, {1}},
};

// Joins the network fixture with the parameter interface that TEST_P needs, so the test can use
// net_ and GetParam() together.
class BatchCountTest : public partest::NetworkFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(BatchCountTest, RunsAndValues)
{
    const CountCase& c = GetParam();
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    // Must come after the build and before ParametricRunCount, which is the call that reads the
    // file.
    miratest::WriteFile("batch.dat", c.Text);
    ASSERT_EQ(net_.ParametricRunCount(), c.Runs);
    // Guards the loop below, which indexes Y by run and would read past its end if a table row
    // were inconsistent.
    ASSERT_EQ(c.Y.size(), static_cast<std::size_t>(c.Runs));
    for (int run = 0; run < c.Runs; ++run) {
        ASSERT_EQ(net_.StartRun(run), 0);
        EXPECT_DOUBLE_EQ(Par(0, 1).Value, c.Y[static_cast<std::size_t>(run)]) << run;
    }
    // Run numbers start at 0, so the count itself is the first number refused.
    EXPECT_EQ(net_.StartRun(c.Runs), -1);
    // Starting a run sets no letter; it stays blank until FinishRun, which this test does not
    // call.
    EXPECT_EQ(net_.GetStatusLetter(c.Runs - 1), ' ');
}

// The generator uses Name as the test's suffix, so names in the table must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, BatchCountTest, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ParametricRunTest, HeaderRecordsSetTheSubsetDefinitionsAndTexts)
{
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    // Keys are accepted in either case and may be followed by a tab, a semicolon or a comma. The
    // stored text starts after that separator and runs up to the "!", so a tab just before the "!"
    // is kept and blanks inside the text survive.
    miratest::WriteFile("batch.dat", "title !\nO\t0\t3\t1\t5\t!\ni\t1 P 2!\nU\tSI\t!\nc;cubic\t!\nR,12!\nT\tchicago.epw!\n"
                                     "N\t1\t!\n1\t2\n");
    EXPECT_EQ(net_.ParametricRunCount(), 1);
    EXPECT_TRUE(net_.HasOutputDefinition());
    EXPECT_EQ(net_.GetOutputDefinition(), "0\t3\t1\t5\t");
    EXPECT_TRUE(net_.HasInputDefinition());
    EXPECT_EQ(net_.GetInputDefinition(), "1 P 2");
    // The header texts are numbered by record key in the order U, C, R, T.
    EXPECT_EQ(net_.GetHeaderText(0), "SI\t");
    EXPECT_EQ(net_.GetHeaderText(1), "cubic\t");
    EXPECT_EQ(net_.GetHeaderText(2), "12");
    EXPECT_EQ(net_.GetHeaderText(3), "chicago.epw");
}

TEST_F(ParametricRunTest, OverlongHeaderTextsAreCut)
{
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    // The texts of 700 and 300 characters must stay longer than the two limits; raising a limit
    // past them makes the comparisons below fail.
    miratest::WriteFile("batch.dat", "title !\nO\t" + std::string(700, 'a') + "!\nU\t" + std::string(300, 'b') +
                                         "!\nN\t1\t!\n1\t2\n");
    EXPECT_EQ(net_.ParametricRunCount(), 1);
    EXPECT_EQ(net_.GetOutputDefinition(), std::string(NRSys001::kMaxDefinitionLength, 'a'));
    EXPECT_EQ(net_.GetHeaderText(0), std::string(NRSys001::kMaxHeaderTextLength, 'b'));
}

TEST_F(ParametricRunTest, HeaderEndsAfterAHundredRecords)
{
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    std::string text = "title !\n";
    // Uses up the whole quota of header records. The title does not count towards it, otherwise
    // the last of these records would already be taken as data.
    for (int i = 0; i < NRSys001::kMaxHeaderRecords; ++i) text += "X\t!\n";
    // Read as the first data line, not as a header record.
    text += "N\t3\t!\n1\t9\n2\t8\n";
    miratest::WriteFile("batch.dat", text);
    // With N not seen as a record the table gets no rows and one run remains, fed by the first
    // data line. Its "N" is no number, so X keeps 68, while its second field sets Y to 3.
    EXPECT_EQ(net_.ParametricRunCount(), 1);
    EXPECT_EQ(net_.GetBatchTableRows(), 0);
    EXPECT_DOUBLE_EQ(Par(0, 0).Value, 68.0);
    EXPECT_DOUBLE_EQ(Par(0, 1).Value, 3.0);
    EXPECT_EQ(Errors(), std::vector<std::string>{kCount + "wrong value \"N\" of batch input 0 in data line 1"});
}

TEST_F(ParametricRunTest, WithoutABatchFileOneRunKeepsTheSystemFileValues)
{
    ASSERT_EQ(BuildText("! no B row\nC\t0\t951\tn\t10001\tY\t!\nP\t1\td\tY\t0\t6\t!\nV\t0\to\tOUT\t0\ty\t!\n"), 0);
    EXPECT_EQ(net_.ParametricRunCount(), 1);
    // A system without a B row is no mistake: a note, no error.
    EXPECT_TRUE(Errors().empty());
    const auto rows = nettest::ReadLogRows(dir_.Path() / "SysErrLog.htm");
    // Errors() leaves warnings out, so the log rows are read directly. The size is asserted first
    // because rows[0] does not exist in an empty log.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (nettest::LogRow{"Warning!", "NRSys001::ParametricRunCount",
                                        "No parametric data file: no B row names one, so the system makes one run "
                                        "with the values of its system file"}));
    // The single run goes through the same start and finish as a batch run, although no table row
    // stands behind it.
    ASSERT_EQ(net_.StartRun(-1), 0);
    EXPECT_DOUBLE_EQ(Par(0, 1).Value, 6.0);
    Var(0, 0).Value = 4.5;
    net_.FinishRun(0);
    EXPECT_EQ(net_.GetStatusLetter(0), 'P');
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 0), 4.5);
}

TEST_F(ParametricRunTest, MissingFileNamedByTheBRow)
{
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    // A missing file does not stop the work: the count falls back to 1 and the parameters keep
    // their system file values.
    EXPECT_EQ(net_.ParametricRunCount(), 1);
    // The batch the user named is lost: an error that names the file.
    EXPECT_EQ(Errors(), std::vector<std::string>{kCount + "No parametric data file: cannot open the batch-input file "
                                                          "batch.dat: No such file or directory (named by the B row); "
                                                          "one run with the system file's values"});
    EXPECT_DOUBLE_EQ(Par(0, 0).Value, 68.0);
}

TEST_F(ParametricRunTest, ShortAndUnreadableDataLinesNeverLeaveAValueUnset)
{
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    // Line 2 lacks Y, line 3 has a text for X.
    miratest::WriteFile("batch.dat", "title !\nN\t3\t!\n0\t2\n100\nwarm\t4\n");
    ASSERT_EQ(net_.ParametricRunCount(), 3);
    EXPECT_EQ(Errors(), std::vector<std::string>{kCount + "wrong value \"warm\" of batch input 0 in data line 3"});
    const double x[] = {32.0, 212.0, 212.0};
    const double y[] = {2.0, 2.0, 4.0};
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(net_.StartRun(run), 0);
        EXPECT_DOUBLE_EQ(Par(0, 0).Value, x[run]) << run;
        EXPECT_DOUBLE_EQ(Par(0, 1).Value, y[run]) << run;
    }
}

TEST_F(ParametricRunTest, FirstLineWithoutAValueKeepsTheSystemFileValue)
{
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    miratest::WriteFile("batch.dat", "title !\nN\t2\t!\n\t7\n5\t8\n");
    ASSERT_EQ(net_.ParametricRunCount(), 2);
    // Separators in a row count as one: 7 is X and Y keeps 1.
    EXPECT_DOUBLE_EQ(Par(0, 0).Value, 7.0 * 9.0 / 5.0 + 32.0);
    // With no earlier data line to inherit from, the missing Y falls back to the system file's
    // value.
    EXPECT_DOUBLE_EQ(Par(0, 1).Value, 1.0);
}

// One N field with the table rows it must allot. N is kept as text so that a field which is no
// number can be tried too; a null Warning means the case reports an error instead.
struct SizeCase {
    const char* N;
    int Rows;
    const char* Warning;
};

TEST_F(ParametricRunTest, DataLineCountIsCapped)
{
    const SizeCase cases[] = {
        {"2000000000", NRSys001::kMaxBatchRows, "more than 100000 data lines; the rest is not read"},
        {"-3", 0, "negative number of data lines; none read"},
        {"many", 0, nullptr},
    };
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    for (const SizeCase& c : cases) {
        // The same system reads a new file in each pass, so the row count of one case must not
        // survive into the next.
        miratest::WriteFile("batch.dat", std::string("title !\nN\t") + c.N + "\t!\n1\t2\n3\t4\n");
        const int runs = net_.ParametricRunCount();
        EXPECT_EQ(net_.GetBatchTableRows(), c.Rows) << c.N;
        // Rows follows N up to the cap, but runs follow the data lines present: 100000 rows with
        // two lines give 2 runs. With no rows the one-run fallback applies.
        EXPECT_EQ(runs, c.Rows > 0 ? 2 : 1) << c.N;
        std::ifstream in("SysErrLog.htm");
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.Warning != nullptr) {
            EXPECT_NE(log.find(c.Warning), std::string::npos) << c.N;
        }
    }
    // back() works because "many" is the last case and the only one that logs an error; the other
    // two log warnings. A new error case after it would break this.
    EXPECT_EQ(Errors().back(), kCount + "wrong number of data lines: many");
}

TEST_F(ParametricRunTest, NRecordWithoutItsBangSwallowsTheDataLinesWithAWarning)
{
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    // Without its "!" the N record reads on through the following lines, so 1, 2, 3 and 4 become
    // surplus fields and no data line is left. That leaves one run, with Y at its system file
    // value.
    miratest::WriteFile("batch.dat", "title !\nN\t2\n1\t2\n3\t4\n");
    EXPECT_EQ(net_.ParametricRunCount(), 1);
    EXPECT_DOUBLE_EQ(Par(0, 1).Value, 1.0);
    const auto rows = nettest::ReadLogRows(dir_.Path() / "SysErrLog.htm");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (nettest::LogRow{"Warning!", "NRSys001::ParametricRunCount",
                                        "fields after the number of data lines are ignored"}));
}

TEST_F(ParametricRunTest, ASecondReadMakesTheTablesAnew)
{
    ASSERT_EQ(BuildFixture("batch.sys", {"batch.dat"}), 0);
    ASSERT_EQ(net_.ParametricRunCount(), 3);
    ASSERT_EQ(net_.StartRun(0), 0);
    Var(0, 0).Value = 212.0;
    net_.FinishRun(0);
    EXPECT_EQ(net_.GetStatusLetter(0), 'P');
    // Replaces the three-run file by one with two runs, after run 0 has been recorded.
    miratest::WriteFile("batch.dat", "title !\nN\t2\t!\n1\t1\n2\t2\n");
    EXPECT_EQ(net_.ParametricRunCount(), 2);
    // Run 0 of the new batch must not inherit the letter or the outputs of the old run 0, or it
    // would look finished before it starts.
    EXPECT_EQ(net_.GetStatusLetter(0), ' ');
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 0), NRSys001::kUnrecorded);
}

// ---- Resume --------------------------------------------------------------------

TEST_F(ParametricRunTest, TempDataLinesLeaveOutHeadersAndACutLastRow)
{
    ASSERT_EQ(BuildFixture("batch.sys", {"resume_temp.xls"}), 0);
    EXPECT_EQ(net_.CountTempDataLines(), 0);  // no temp-data file named
    net_.SetTempDataFile("resume_temp.xls");
    EXPECT_EQ(net_.CountTempDataLines(), 4);
    // An empty file has neither header nor rows and counts as nothing recorded.
    miratest::WriteFile("resume_temp.xls", "");
    EXPECT_EQ(net_.CountTempDataLines(), 0);
}

TEST_F(ParametricRunTest, ResumeSkipsTheRunsAlreadyRecorded)
{
    ASSERT_EQ(BuildFixture("batch.sys", {"resume.dat", "resume_temp.xls"}), 0);
    // The system's B row names batch.dat, so the resume data has to take that name before the
    // count is read.
    std::filesystem::rename("resume.dat", "batch.dat");
    net_.SetTempDataFile("resume_temp.xls");
    net_.SetResume(true);
    // Four runs were recorded (two header lines and a cut row do not count):
    // runs 5 and 6 remain.
    ASSERT_EQ(net_.ParametricRunCount(), 2);
    // The first remaining row is applied at once, as in a fresh batch. Runs are numbered from the
    // resume point, so StartRun(1) below is the sixth data line, with X = 30 C = 86 F.
    EXPECT_DOUBLE_EQ(Par(0, 1).Value, 5.0);
    ASSERT_EQ(net_.StartRun(1), 0);
    EXPECT_DOUBLE_EQ(Par(0, 1).Value, 6.0);
    EXPECT_DOUBLE_EQ(Par(0, 0).Value, 86.0);

    net_.SetResume(false);
    // With resume off the temp-data file is ignored and all six data lines count again.
    EXPECT_EQ(net_.ParametricRunCount(), 6);
}

TEST_F(ParametricRunTest, TempDataRowsFollowEveryAttempt)
{
    ASSERT_EQ(BuildFixture("batch.sys", {"batch.dat"}), 0);
    net_.SetTempDataFile("temp.xls");
    net_.SetOutputMode(1);
    net_.ParametricRunCount();
    const auto attempts = RunBatch(net_, [&](int run) {
        Var(0, 0).Value = Par(0, 0).Value;
        // Run 1 fails, to show that a failed run still gets its row.
        return run == 1 ? -1 : 0;
    });
    ASSERT_EQ(attempts.size(), 3u);
    // The failed run writes -1000 in its output columns. Its row has to be there because resuming
    // counts rows: without it the later runs would be taken for earlier ones. The other rows are
    // in input units, so 212 F is written as 100.
    EXPECT_EQ(miratest::ReadFile("temp.xls"), "Status\t0:OUT\t0:AUX\t\nP\t100\t5\t\nF\t-1000\t-1000\t\nP\t-40\t5\t\n");

    // A resumed batch over this file starts after its three runs.
    net_.SetResume(true);
    EXPECT_EQ(net_.CountTempDataLines(), 3);
    // Three runs less three recorded rows leaves none, yet the count does not go below 1. The
    // table still holds the three rows of the file.
    EXPECT_EQ(net_.ParametricRunCount(), 1);
    EXPECT_EQ(net_.GetBatchTableRows(), 3);
}

TEST_F(ParametricRunTest, OneRunBatchWritesNoTempDataHeader)
{
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    miratest::WriteFile("batch.dat", "title !\nN\t1\t!\n0\t1\n");
    net_.SetTempDataFile("temp.xls");
    net_.SetOutputMode(1);
    net_.ParametricRunCount();
    RunBatch(net_, [&](int) {
        Var(0, 0).Value = Par(0, 0).Value;
        return 0;
    });
    RunBatch(net_, [&](int) { return 1; });  // not reached: the batch is over
    // The row starts the file directly, with no "Status" line before it: 0 C was loaded as 32 F
    // and is written back as 0.
    EXPECT_EQ(miratest::ReadFile("temp.xls"), "P\t0\t5\t\n");
}

// ---- Guards ----------------------------------------------------------------------

TEST_F(ParametricRunTest, FinishingBeforeAnyRunStartedIsRefused)
{
    ASSERT_EQ(BuildFixture("batch.sys", {"batch.dat"}), 0);
    net_.FinishRun(0);  // not even the tables exist yet
    EXPECT_EQ(net_.StartRun(-1), -1);
    net_.ParametricRunCount();
    // Counting has made the tables and applied run 0's values, but no StartRun has succeeded, so
    // finishing is refused a second time.
    net_.FinishRun(0);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"NRSys001::FinishRun | no run has been started",
                                                  "NRSys001::FinishRun | no run has been started"}));
    EXPECT_EQ(net_.GetStatusLetter(-1), ' ');
    EXPECT_FALSE(net_.IsRepeatRun());
    EXPECT_EQ(net_.GetRunIndex(), -1);
    // The refused calls have not used up a run: the next one is still run 0.
    EXPECT_EQ(net_.StartRun(-1), 0);
    EXPECT_EQ(net_.GetRunIndex(), 0);
}

TEST_F(ParametricRunTest, RunCountLearntBeforeTheBuildStillRecordsTheRun)
{
    // No component exists at this point, so the outputs are not known when the count is taken. The
    // run must still find room for the two outputs that the later build brings.
    EXPECT_EQ(net_.ParametricRunCount(), 1);  // no B row read yet
    Copy("batch.sys");
    ASSERT_EQ(net_.Build("batch.sys"), 0);
    ASSERT_EQ(net_.StartRun(-1), 0);
    Var(0, 0).Value = 212.0;
    net_.FinishRun(0);
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 0), 100.0);
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(1, 0), 5.0);
}

TEST_F(ParametricRunTest, TableReadersAnswerOutsideTheirTables)
{
    ASSERT_EQ(BuildFixture("batch.sys", {"batch.dat"}), 0);
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 0), NRSys001::kUnrecorded);
    net_.ParametricRunCount();
    // Pairs of index and run. The tables have two inputs or outputs and three runs, so 2 and 3 are
    // the first values past the end, and -1 lies just before the start.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 3}};
    for (const auto& [i, r] : outside) {
        EXPECT_DOUBLE_EQ(net_.GetRunTableValue(i, r), NRSys001::kUnrecorded);
        EXPECT_DOUBLE_EQ(net_.GetBatchValue(i, r), NRSys001::kUnrecorded);
    }
    EXPECT_EQ(net_.GetStatusLetter(3), ' ');
}

// ---- Start of a run --------------------------------------------------------------

TEST_F(ParametricRunTest, StartRunPushesGivenValuesAndRefreshesComponents)
{
    ASSERT_EQ(BuildText("! two plants linked\nC\t0\t951\tn\t10001\tY\t!\nV\t1\tt\tGIVEN\t0\tn\t30\t!\n"
                        "C\t1\t951\tn\t10001\tY\t!\nV\t0\tr\tOUT\t0\tn\t!\n"
                        "L\tV\t0\t1\t1\t0\t!\n"),
              0);
    net_.ParametricRunCount();
    // Changed after the count was taken, so the 40 can reach plant 1 only through StartRun.
    Var(0, 1).Value = 40.0;
    Plant(1).SetRefresh(true);
    // Emptying both logs here drops the calls made by the build and the count, and the lists below
    // then show StartRun's work alone.
    Plant(0).Log.clear();
    Plant(1).Log.clear();
    ASSERT_EQ(net_.StartRun(0), 0);
    // The L row joins GIVEN of plant 0 to variable 0 of plant 1. The value is pushed across and
    // fixed there, so the solve treats it as given.
    EXPECT_DOUBLE_EQ(Var(1, 0).Value, 40.0);
    EXPECT_TRUE(Var(1, 0).Fixed);
    EXPECT_EQ(Plant(0).Log, (std::vector<std::string>{"outputs", "outputs"}));
    // Plant 1 asked for a refresh and gets one event more than plant 0, after its outputs have
    // been processed.
    EXPECT_EQ(Plant(1).Log, (std::vector<std::string>{"outputs", "outputs", "event 1 0 1"}));
}

TEST_F(ParametricRunTest, SetInputValueChangesOnlyInputs)
{
    ASSERT_EQ(BuildFixture("batch.sys"), 0);
    struct Case {
        int Component, IsParameter, Index;
        int Result;
    };
    // A result of 0 means that the target exists, not that it was changed: the free variable
    // answers 0 too.
    const Case cases[] = {
        {0, 1, 2, 0},   // parameter Z
        {0, 0, 1, 0},   // fixed variable GIVEN
        {0, 0, 2, 0},   // free variable FREE: left alone
        {1, 1, 0, -1},  // no such component
        {-1, 0, 0, -1},
        {0, 1, 9, -1},  // no such parameter
        {0, 0, 9, -1},  // no such variable
    };
    // A value other than 9 makes a wrong write to the free variable visible.
    Var(0, 2).Value = 1.5;
    for (const Case& c : cases) EXPECT_EQ(net_.SetInputValue(c.Component, c.IsParameter, c.Index, 9.0), c.Result);
    EXPECT_DOUBLE_EQ(Par(0, 2).Value, 9.0);
    EXPECT_DOUBLE_EQ(Var(0, 1).Value, 9.0);
    EXPECT_DOUBLE_EQ(Var(0, 2).Value, 1.5);
    // One row per call that returned -1, in call order. Leaving the free variable alone is not
    // reported.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"NRSys001::SetInputValue | no such a component: 1",
                                                  "NRSys001::SetInputValue | no such a component: -1",
                                                  "Component001::GetParameter | wrong ID",
                                                  "Component001::GetSolvVariable | wrong ID"}));
}

// ---- Repeated runs ---------------------------------------------------------------

TEST_F(ParametricRunTest, BisectionTransferRepeatsARunUntilItsTargetIsMet)
{
    // Z is moved inside [0, 4] until FREE = Y Z^2 reaches 4: Z = 2 in run 0
    // (Y = 1), sqrt(2) in run 1 (Y = 2).
    ASSERT_EQ(BuildText("! bisection transfer\nC\t0\t951\tn\t10001\tY\t!\nP\t2\td\tZ\t0\t1\t!\n"
                        "V\t2\tr\tFREE\t0\ty\t!\nD\t0\tP\t2\t0\tV\t2\t4\t0\t4\t!\n"
                        "B\tbatch.dat\t0\tP\t1\t!\n"),
              0);
    ASSERT_EQ(net_.GetBisectionTransferCount(), 1);
    // The B row names a single input, so a data line holds Y alone.
    miratest::WriteFile("batch.dat", "title !\nN\t2\t!\n1\n2\n");
    ASSERT_EQ(net_.ParametricRunCount(), 2);
    TransferVal001& t = *net_.GetTransfer(0);
    std::vector<int> solves(2, 0);
    const auto attempts = RunBatch(net_, [&](int run) {
        ++solves[static_cast<std::size_t>(run)];
        if (solves[static_cast<std::size_t>(run)] == 1) {
            // Every run's search starts from the whole range.
            EXPECT_DOUBLE_EQ(t.GetLower(), 0.0) << run;
            EXPECT_DOUBLE_EQ(t.GetUpper(), 4.0) << run;
        }
        // Stands in for the solve with FREE = Y Z^2, using the Z that the transfer has just set.
        Var(0, 2).Value = Par(0, 1).Value * Par(0, 2).Value * Par(0, 2).Value;
        return 0;
    });
    for (int run = 0; run < 2; ++run) {
        // Loose bounds around plain halving: a range of 4 falls below 0.5 % of itself, 0.02, after
        // 8 halvings (4 / 256 = 0.0156).
        EXPECT_GT(solves[static_cast<std::size_t>(run)], 3) << run;
        EXPECT_LT(solves[static_cast<std::size_t>(run)], 12) << run;
        // Stopped by the 0.5 % bracket of the range at the latest: Z within
        // 0.01 of its root.
        EXPECT_NEAR(net_.GetRunTableValue(0, run), 4.0, 0.1) << run;
        EXPECT_EQ(net_.GetStatusLetter(run), 'P');
    }
    // RunBatch returns one entry per attempt, repeats included, so the entries add up to the
    // solves of both runs.
    EXPECT_EQ(attempts.size(), static_cast<std::size_t>(solves[0] + solves[1]));
    // The counter is back at 0 after the last run, ready for a new search.
    EXPECT_EQ(t.GetPassCounter(), 0);
}


// Builds systems in which component 1 is a driver that pushes a value into the plant at StartRun,
// reads a result back at FinishRun and may ask for the run again. Tests script its replies through
// Answers.
class DriverRunTest : public partest::NetworkFixture {
protected:
    // A plant and a driver that drives the plant's parameter Z (or variable
    // FREE) and watches its variable FREE; `on` is its parameter 0.
    int BuildDriver(const std::string& targetRows, int on = 1)
    {
        return BuildText("! driver\nC\t0\t951\tn\t10001\tY\t! Plant\nV\t2\tr\tFREE\t0\ty\t!\n"
                         "C\t1\t-250\tn\t10001\tY\t! Driver\nP\t0\ti\tON\t0\t" +
                         std::to_string(on) + "\t!\n" + targetRows + "B\tbatch.dat\t0\tP\t1\t!\n");
    }
    // Valid only after BuildDriver. The cast to a reference throws if component 1 is of another
    // type, so a wrong system fails the test instead of being used.
    partest::DriverDouble& Driver() { return dynamic_cast<partest::DriverDouble&>(*net_.GetComponent(1)); }
    // Makes the driver's parameter rows 1 to 5, since 0 is ON. Targets(0, 1, 2, 0, 2) drives
    // parameter 2 of component 0 and watches its variable 2; an isPar of 0 drives a variable
    // instead.
    std::string Targets(int comp, int isPar, int index, int monitored, int monitoredIndex)
    {
        const int values[] = {comp, isPar, index, monitored, monitoredIndex};
        std::string rows;
        for (int i = 0; i < 5; ++i)
            rows += "P\t" + std::to_string(i + 1) + "\ti\tK\t0\t" + std::to_string(values[i]) + "\t!\n";
        return rows;
    }
};

TEST_F(DriverRunTest, RunIsRepeatedWhileTheDriverAsks)
{
    ASSERT_EQ(BuildDriver(Targets(0, 1, 2, 0, 2)), 0);
    miratest::WriteFile("batch.dat", "title !\nN\t2\t!\n1\n2\n");
    ASSERT_EQ(net_.ParametricRunCount(), 2);
    // One answer is used per attempt: 1 repeats the run and 0 accepts it. Run 0 uses all three,
    // and run 1 finds the list empty and is not repeated.
    Driver().Answers = {1, 1, 0};
    int solves = 0;
    const auto attempts = RunBatch(net_, [&](int run) {
        // The driver's value reached the plant before the solve.
        EXPECT_DOUBLE_EQ(Par(0, 2).Value, Var(1, 0).Value);
        // Counts on over both runs, so each attempt leaves a different value and the results below
        // can be matched to attempts.
        Var(0, 2).Value = 10.0 * ++solves;
        Var(1, 0).Value += 1.0;  // what the driver would choose next
        return run == 0 && solves == 1 ? -1 : 0;
    });
    ASSERT_EQ(attempts.size(), 4u);
    // A failed attempt the driver repeats is a warning; only the last letter
    // of a run remains.
    const std::pair<int, char> expected[] = {{0, 'W'}, {0, 'P'}, {0, 'P'}, {1, 'P'}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(attempts[i].Run, expected[i].first) << i;
        EXPECT_EQ(attempts[i].Letter, expected[i].second) << i;
    }
    EXPECT_EQ(Driver().SeenResults, (std::vector<double>{10, 20, 30, 40}));
    // The accepted attempt is the third, so its 30 stands in the table and not the 10 or 20 of
    // earlier attempts.
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 0), 30.0);
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 1), 40.0);
    EXPECT_EQ(Driver().Ends, 2);  // once per completed run
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DriverRunTest, DriverTargetsAVariableAndFixesIt)
{
    ASSERT_EQ(BuildDriver(Targets(0, 0, 2, 0, 2)), 0);
    miratest::WriteFile("batch.dat", "title !\nN\t1\t!\n1\n");
    net_.ParametricRunCount();
    Var(1, 0).Value = 3.25;
    ASSERT_EQ(net_.StartRun(-1), 0);
    EXPECT_DOUBLE_EQ(Var(0, 2).Value, 3.25);
    EXPECT_TRUE(Var(0, 2).Fixed);
    net_.FinishRun(0);
    // The driver's variable 0 holds the value it sends and variable 1 takes the watched one. FREE
    // is both target and watched here, so 3.25 makes a round trip.
    EXPECT_DOUBLE_EQ(Var(1, 1).Value, 3.25);
    EXPECT_TRUE(Var(1, 1).Fixed);
}

TEST_F(DriverRunTest, DriverThatIsOffIsLeftAlone)
{
    ASSERT_EQ(BuildDriver(Targets(0, 1, 2, 0, 2), 0), 0);
    miratest::WriteFile("batch.dat", "title !\nN\t1\t!\n1\n");
    net_.ParametricRunCount();
    // Would cause a repeat if the driver were asked; the single attempt shows that it was not.
    Driver().Answers = {1};
    // Differs from the driver's 3, so a push from the idle driver would show.
    Par(0, 2).Value = 7.0;
    Var(1, 0).Value = 3.0;
    const auto attempts = RunBatch(net_, [&](int) { return 0; });
    EXPECT_EQ(attempts.size(), 1u);
    EXPECT_DOUBLE_EQ(Par(0, 2).Value, 7.0);
    EXPECT_TRUE(Driver().SeenResults.empty());
}

TEST_F(DriverRunTest, RepeatsOfOneRunAreCapped)
{
    ASSERT_EQ(BuildDriver(Targets(0, 1, 2, 0, 2)), 0);
    miratest::WriteFile("batch.dat", "title !\nN\t2\t!\n1\n2\n");
    net_.ParametricRunCount();
    EXPECT_EQ(net_.GetMaxRunRepeats(), NRSys001::kDefaultMaxRunRepeats);
    net_.SetMaxRunRepeats(3);
    Driver().Answers.assign(100, 1);  // never satisfied
    const auto attempts = RunBatch(net_, [&](int) {
        Var(0, 2).Value = 1.0;
        return 0;
    });
    // Run 0: the first attempt and three repeats, then run 1 likewise.
    ASSERT_EQ(attempts.size(), 8u);
    // With a cap of 3 a run has 1 + 3 = 4 attempts: entries 0 to 3 belong to run 0 and 4 to 7 to
    // run 1. The fourth attempt is marked 'F' because the run is given up, although its solve
    // passed.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(attempts[i].Run, i < 4 ? 0 : 1) << i;
        EXPECT_EQ(attempts[i].Letter, i % 4 == 3 ? 'F' : 'P') << i;
    }
    // Giving up counts as a failure, so the last attempt's FREE = 1 is not kept as a result.
    EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, 0), NRSys001::kUnrecorded);
    EXPECT_EQ(Driver().Ends, 2);  // the given-up run still restarts the search
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "NRSys001::FinishRun | run 1 still asks to be repeated after 3 repeats; given up",
                            "NRSys001::FinishRun | run 2 still asks to be repeated after 3 repeats; given up"}));
}

TEST_F(DriverRunTest, RepeatRequestsOfComponentsAreCappedToo)
{
    ASSERT_EQ(BuildDriver(Targets(0, 1, 2, 0, 2), 0), 0);
    miratest::WriteFile("batch.dat", "title !\nN\t1\t!\n1\n");
    net_.ParametricRunCount();
    // A cap of 0 allows no repeat, so the plant's request alone turns the first attempt into a
    // failed run. The driver is off and plays no part.
    net_.SetMaxRunRepeats(0);
    Plant(0).SetRepeatRequest(1);
    const auto attempts = RunBatch(net_, [&](int) { return 0; });
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0].Letter, 'F');
}

TEST_F(DriverRunTest, TargetsOutsideTheSystemAreReported)
{
    // Driven component 7 and watched component -3 do not exist: the push and
    // the pull are skipped with a row each, the run goes on.
    ASSERT_EQ(BuildDriver(Targets(7, 1, 2, -3, 2)), 0);
    miratest::WriteFile("batch.dat", "title !\nN\t1\t!\n1\n");
    net_.ParametricRunCount();
    Driver().Answers = {0};
    // Preset so that the skipped pull can be seen: the driver judges by its old 4 and not by the 9
    // that the solve writes.
    Var(1, 1).Value = 4.0;
    const auto attempts = RunBatch(net_, [&](int) {
        Var(0, 2).Value = 9.0;
        return 0;
    });
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0].Letter, 'P');
    EXPECT_EQ(Driver().SeenResults, std::vector<double>{4.0});
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "NRSys001::StartRun | driver component 1 names no component of the system: 7",
                            "NRSys001::FinishRun | driver component 1 names no component of the system: -3"}));
}

TEST_F(DriverRunTest, RecordsThatDoNotExistAreSkipped)
{
    // Component 0 exists but has no parameter 12 and no variable 40. The component's own lookups
    // report this, one at the push and one at the pull.
    ASSERT_EQ(BuildDriver(Targets(0, 1, 12, 0, 40)), 0);
    miratest::WriteFile("batch.dat", "title !\nN\t1\t!\n1\n");
    net_.ParametricRunCount();
    Var(1, 1).Value = 4.0;
    RunBatch(net_, [&](int) { return 0; });
    // The failed pull leaves the driver's variable as it was instead of filling it with a default.
    EXPECT_DOUBLE_EQ(Var(1, 1).Value, 4.0);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Component001::GetParameter | wrong ID",
                                                  "Component001::GetSolvVariable | wrong ID"}));
}

}  // namespace
