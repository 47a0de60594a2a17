// Guess files, the output file's forms and edge cases, the subset file and
// the solver bounds of the allocation.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "system/TAVOMIRA001.h"
#include "tests/support/TestSupport.h"
#include "tests/system/SystemTestSupport.h"

namespace {

// Builds small systems from fixture or inline files and checks what they read and write: guess
// files, the result, temp-data and subset files, and the bounds handed to the solver. Build writes
// a control file around a fixture and loads it; tests that need a run then call
// AllocateSolvingSpace, BatchSolve and a print method, in that order. Guess-file tests stop at
// PrepareSolvingIDs and look at single variables through Var. Everything happens in the scratch
// folder of dir_, and Errors reads the log that SetUp switches on there.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system_.GetLog().SetFile("SysErrLog.htm");
        system_.GetLog().PrintOn();
    }
    // Builds a fixture system through a control file.
    void Build(const std::string& name, const std::vector<std::string>& others = {}, const std::string& more = "")
    {
        // These companion files, such as a batch table, are copied under their bare names, because
        // the system file refers to them relative to the working folder.
        for (const std::string& f : others) std::filesystem::copy_file(miratest::Fixture("system/" + f), f);
        std::filesystem::copy_file(miratest::Fixture("system/" + name), name);
        // The title needs its own "!", or it would run on and swallow the INFILE line. The text in
        // more is appended as it is, so its lines have to bring their own "!" too.
        miratest::WriteFile("Ctrl.dat", "test !\nINFILE, " + name + " !\n" + more);
        ASSERT_EQ(system_.GetSystemCtrl("Ctrl.dat"), 0);
    }
    // Gives a reference into the component itself, so a test can set a guess or bound through it.
    // EXPECT is used because ASSERT does not compile in a function that returns a value.
    SolvVariable& Var(int c, int i)
    {
        bool ok = false;
        SolvVariable& v = system_.GetNetwork().GetComponent(c)->GetSolvVariable(i, ok);
        EXPECT_TRUE(ok);
        return v;
    }
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        // Keeps "Error!" rows and drops others such as warnings, so that counts taken before and
        // after a call compare errors alone.
        for (const auto& r : systest::ReadLogRows(dir_.Path() / "SysErrLog.htm"))
            if (r.Event == "Error!") out.push_back(r.Location + " | " + r.Message);
        return out;
    }

    miratest::ScopedWorkDir dir_;
    TAVOMIRA001 system_;
};

TEST_F(FilesTest, GuessFilesSetGuessesAndBoundsOfUnknownsOnly)
{
    Build("guess.sys");
    NRSys001& net = system_.GetNetwork();
    ASSERT_EQ(net.PrepareSolvingIDs(), 0);
    // x, xLower and xUpper are what X of component 1 must hold after the read, and a is the value
    // of A in component 0. A null error means that the read must add no error row.
    struct Case {
        const char* name;
        const char* text;
        int result;
        double x, xLower, xUpper, a;
        const char* error;
    };
    // The first case offers 9 for A as well, but A is given and not an unknown, so it stays 3
    // while X takes 7 with bounds 1 to 50. A guess of 500 is cut to the upper bound 100. The P
    // record gives -1 without an error row, and the 9 read before it stays.
    const Case cases[] = {
        {"value and bounds", "t !\nC\t1\t!\nV\t0\tX\t0\tr\t7\t1\t50\t!\nC\t0\t!\nV\t0\tA\t0\ti\t9\t!\n", 0, 7, 1, 50,
         3, nullptr},
        {"value only, bounds kept", "t !\nC,1 !\nV,0,X,0,r,8 !\n", 0, 8, 0, 100, 3, nullptr},
        {"clamped into the bounds", "t !\nC\t1\t!\nV\t0\tX\t0\tr\t500\t!\n", 0, 100, 0, 100, 3, nullptr},
        {"a P record ends the reading", "t !\nC\t1\t!\nV\t0\tX\t0\tr\t9\t!\nP\t0\t!\nV\t0\tX\t0\tr\t11\t!\n", -1, 9, 0,
         100, 3, nullptr},
        {"wrong component", "t !\nC\t9\t!\n", -1, 5, 0, 100, 3, "NRSys001::InputGuessesbyFile | wrong component id"},
        {"no such variable", "t !\nC\t1\t!\nV\t4\tX\t0\tr\t9\t!\n", -1, 5, 0, 100, 3,
         "NRSys001::InputGuessesbyFile | No such a variable in the component"},
        // Without '!' the title runs on to the first one.
        {"title without bang", "t\nC\t1\t!\nV\t0\tX\t0\tr\t9\t!\n", -1, 5, 0, 100, 3,
         "NRSys001::InputGuessesbyFile | No such a variable in the component"},
    };
    // The seven cases use the numbers 0 to 6. They have to stay below ten, because from ten on a
    // guess file is applied by a different rule, as the next test shows.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolvVariable& x = Var(1, 0);
        // An earlier case may have moved the bounds, as the first one does to 1 and 50, so bounds
        // and guess are put back before each read.
        x.SetLower(0.0);
        x.SetUpper(100.0);
        x.Guess = 5.0;
        // The log keeps growing over the cases, so the check is on the number of rows added and
        // not on the total.
        const std::size_t before = Errors().size();
        const std::string file = "Guess" + std::to_string(number) + ".dat";
        miratest::WriteFile(file, c.text);
        EXPECT_EQ(net.InputGuessesbyFile(number), c.result);
        EXPECT_DOUBLE_EQ(x.Guess, c.x);
        EXPECT_DOUBLE_EQ(x.Lower, c.xLower);
        EXPECT_DOUBLE_EQ(x.Upper, c.xUpper);
        EXPECT_DOUBLE_EQ(Var(0, 0).Value, c.a);
        const std::vector<std::string> errors = Errors();
        if (c.error != nullptr) {
            ASSERT_EQ(errors.size(), before + 1);
            EXPECT_EQ(errors.back(), c.error);
        } else {
            EXPECT_EQ(errors.size(), before);
        }
        ++number;
    }

    // No such file: 2, and the guesses are not cleared.
    Var(1, 0).SetInitialized(true);
    EXPECT_EQ(net.InputGuessesbyFile(55), 2);
    EXPECT_TRUE(Var(1, 0).Initialized);
    // The row names the file it looked for and how the name is made.
    EXPECT_EQ(Errors().back(), "NRSys001::InputGuessesbyFile | No guess data file Guess55.dat (guess root \"Guess\" "
                               "and the try's number; see GUESSROOT)");
}

TEST_F(FilesTest, FromTenOnOnlyTheSystemFilesGuessesAreOverridden)
{
    Build("guess.sys");
    NRSys001& net = system_.GetNetwork();
    ASSERT_EQ(net.PrepareSolvingIDs(), 0);
    Var(2, 0).Guess = -3.0;
    miratest::WriteFile("Guess12.dat", "t !\nC\t1\t!\nV\t0\tX\t0\tr\t8\t!\nC\t2\t!\nV\t0\tY\t0\tr\t8\t!\n");
    // The row for Y is passed over without an error: the result is 0 although only X takes the 8.
    EXPECT_EQ(net.InputGuessesbyFile(12), 0);
    EXPECT_DOUBLE_EQ(Var(1, 0).Guess, 8.0);
    EXPECT_DOUBLE_EQ(Var(2, 0).Guess, -3.0);
    EXPECT_FALSE(Var(2, 0).Initialized);
}

TEST_F(FilesTest, InactiveComponentsReportUnsetValuesAndTheTempFileGrowsPerRun)
{
    Build("outputs.sys", {"two.dat"}, "TEMPFILE, T.xls, 1 !\n");
    ASSERT_EQ(system_.AllocateSolvingSpace(), 0);
    system_.BatchSolve();
    system_.PrintResults();
    const std::string out = miratest::ReadFile("Out.xls");
    // X is inactive and prints as -1000 here, while the temp file below holds 6 for the same runs.
    // A part is searched for because the component and variable lists come before this table.
    EXPECT_NE(out.find("Status\t0:A\t1:X\t\nP\t3\t-1000\t\nP\t3\t-1000\t\n"), std::string::npos) << out;
    // The temp-data rows hold what was recorded, active or not.
    EXPECT_EQ(miratest::ReadFile("T.xls"), "Status\t0:A\t1:X\t\nP\t3\t6\t\nP\t3\t6\t\n");
}

TEST_F(FilesTest, ASystemWithoutOutputVariablesStillWritesItsSections)
{
    std::filesystem::copy_file(miratest::Fixture("system/two.dat"), "two.dat");
    // Written inline instead of going through Build, since no fixture is used. The B row takes its
    // input from two.dat, which gives the two P rows expected below.
    miratest::WriteFile("quiet.sys", "! nothing reported\nC\t0\t0\tn\t10001\tY\t! Given\nB\ttwo.dat\t0\tP\t0\t!\n");
    miratest::WriteFile("Ctrl.dat", "test !\nINFILE, quiet.sys !\n");
    ASSERT_EQ(system_.GetSystemCtrl("Ctrl.dat"), 0);
    ASSERT_EQ(system_.AllocateSolvingSpace(), 0);
    system_.BatchSolve();
    system_.PrintResults();
    EXPECT_EQ(miratest::ReadFile("Out.xls"), "!\t---\tComponent List\t---\tSystem\tREFR0: \tNNN\tREFR1: \tNNN\n"
                                             "!\t0\tGiven\tDUMMY\tPLACE HOLDER - do nothing\n"
                                             "!\t---\tOutput Variable List\t---\n"
                                             "!\t---\tOutput Data\t---\n"
                                             "Status\t\nP\t\nP\t\n");
}

TEST_F(FilesTest, WithoutABatchTableTheSubsetShowsTheInputsValue)
{
    Build("nobatch.sys");
    ASSERT_EQ(system_.AllocateSolvingSpace(), 0);
    system_.BatchSolve();
    system_.GetNetwork().PrintSubsetFile();
    // Output 0:0 is reported, 0:5 is not; input 0:P0 is the batch input of
    // a missing file: its value in the run.
    EXPECT_EQ(miratest::ReadFile("OutSubset.xls"), "O\t2\t\t!\toutput definition\n"
                                                   "I\t2\t\t!\tinput definition\n"
                                                   "!\t---\tOutput Data\t---\n"
                                                   "! Status\t0:A\t0:VAR\t0:CONST\t0:A\t\n"
                                                   "P\t3\tNotMarked\t7.5\t3\t\n");
}

TEST_F(FilesTest, SubsetDefinitionsOfAHundredEntriesWriteNoFile)
{
    std::string pairs;
    for (int i = 0; i < 100; ++i) pairs += "\t0\t0";
    std::filesystem::copy_file(miratest::Fixture("system/nobatch.sys"), "base.sys");
    std::string text = miratest::ReadFile("base.sys");
    text.replace(text.find("O\t0\t0\t0\t5\t!"), 12, "O" + pairs + "\t!");
    miratest::WriteFile("nobatch.sys", text);
    miratest::WriteFile("Ctrl.dat", "test !\nINFILE, nobatch.sys !\nOUTFILE, Res.xls !\n");
    ASSERT_EQ(system_.GetSystemCtrl("Ctrl.dat"), 0);
    system_.GetNetwork().PrintSubsetFile();
    EXPECT_FALSE(std::filesystem::exists("ResSubset.xls"));
}

TEST_F(FilesTest, MoreEquationsThanUnknownsCannotBeSolved)
{
    // A given result leaves its equation without an unknown.
    miratest::WriteFile("over.sys", "! over-determined\nC\t0\t-1\tn\t10001\tY\t! Eq\nV\t0\ti\tR\t0\ty\t3\t!\n"
                                    "E\tD\t2\tS\t*\tD\t1\t!\n");
    miratest::WriteFile("Ctrl.dat", "test !\nINFILE, over.sys !\n");
    ASSERT_EQ(system_.GetSystemCtrl("Ctrl.dat"), 0);
    EXPECT_NE(system_.AllocateSolvingSpace(), 0);
    EXPECT_FALSE(system_.IsSolvable());
    system_.PrintResults();
    EXPECT_FALSE(std::filesystem::exists("Out.xls"));
    const std::vector<std::string> errors = Errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "NRSys001::AllocateSolvingIDs | V_NUM = 0E_NUM = 1: 0 unknowns and 1 equations; more "
                        "equations than unknowns: a V row gives ('t' or 'i') a variable the system must solve for, "
                        "or a link ties a variable that is given already"),
              errors.end());
}

TEST(SubsetFileNameTest, TheNameFollowsTheOutputFile)
{
    EXPECT_EQ(NRSys001::SubsetFileName("Out.xls"), "OutSubset.xls");
    EXPECT_EQ(NRSys001::SubsetFileName("run/Res.a.xls"), "run/ResSubset.a.xls");
    EXPECT_EQ(NRSys001::SubsetFileName("Results"), "ResultsSubset.");
}

TEST_F(FilesTest, TheSolverSeesTheBoundsOfTheScaledUnknowns)
{
    Build("negscale.sys");
    ASSERT_EQ(system_.AllocateSolvingSpace(), 0);
    const RunState& s = system_.GetRunState();
    ASSERT_EQ(s.n, 1);
    // Guess -2 gives scale -2: the bounds -10 .. 5 become -2.5 .. 5.
    EXPECT_DOUBLE_EQ(Var(0, 0).Scale, -2.0);
    EXPECT_DOUBLE_EQ(s.lower[0], -2.5);
    EXPECT_DOUBLE_EQ(s.upper[0], 5.0);
    system_.BatchSolve();
    EXPECT_NEAR(Var(0, 0).Value, -4.0, 1e-9);
    EXPECT_EQ(system_.GetNetwork().GetStatusLetter(0), 'P');
}

}  // namespace
