// Restarts of a real network: Y = ln(X) with X = 2, started from X = -1,
// where no Newton step can be taken until a guess file moves X.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "system/TAVOMIRA001.h"
#include "tests/support/TestSupport.h"
#include "tests/system/SystemTestSupport.h"

namespace {

class RestartTest : public ::testing::Test {
protected:
    void Run(bool withGuessFile)
    {
        std::filesystem::copy_file(miratest::Fixture("system/ln.sys"), "ln.sys");
        if (withGuessFile) std::filesystem::copy_file(miratest::Fixture("system/ln_guess0.dat"), "Guess0.dat");
        miratest::WriteFile("Ctrl.dat", "restart !\nINFILE, ln.sys !\n");
        system_.GetLog().SetFile("SysErrLog.htm");
        system_.GetLog().PrintOn();
        ASSERT_EQ(system_.GetSystemCtrl("Ctrl.dat"), 0);
        ASSERT_EQ(system_.AllocateSolvingSpace(), 0);
        system_.BatchSolve();
        system_.PrintResults();
    }
    std::vector<std::string> MainRows() const
    {
        std::vector<std::string> out;
        for (const auto& r : systest::ReadLogRows(dir_.Path() / "SysErrLog.htm"))
            if (r.Location == "Main") out.push_back(r.Event + " " + r.Message);
        return out;
    }

    miratest::ScopedWorkDir dir_;
    TAVOMIRA001 system_;
};

TEST_F(RestartTest, AGuessFileRescuesTheRun)
{
    Run(true);
    NRSys001& net = system_.GetNetwork();
    EXPECT_EQ(net.GetStatusLetter(0), 'P');
    EXPECT_DOUBLE_EQ(net.GetRunTableValue(0, 0), 2.0);
    EXPECT_NEAR(net.GetRunTableValue(1, 0), std::log(2.0), 1e-6);
    const std::vector<std::string> want = {"Error! Simple system reach max iteration.",
                                           "Clearing! Backup Initial Guess"};
    EXPECT_EQ(MainRows(), want);
    EXPECT_TRUE(std::filesystem::exists("GoodGuesses.xls"));
}

TEST_F(RestartTest, WithoutGuessFilesTheRunFailsAfterTheLastTry)
{
    Run(false);
    NRSys001& net = system_.GetNetwork();
    EXPECT_EQ(net.GetStatusLetter(0), 'F');
    EXPECT_EQ(system_.GetLastTryCount(), 1);
    const std::string out = miratest::ReadFile("Out.xls");
    EXPECT_NE(out.find("Status\t0:X\t1:Y\t\nF\t-1000\t-1000\t\n"), std::string::npos) << out;
    // A batch whose last run failed leaves no good guesses.
    EXPECT_FALSE(std::filesystem::exists("GoodGuesses.xls"));
    const std::vector<std::string> want = {
        "Error! Simple system reach max iteration.", "Clearing! Last Attempt",
        "Error! Simple system reach max iteration.", "Clearing! Last Attempt",
        "Error! Simple system reach max iteration.", "Clearing! Fail after Last Try",
        "Clearing! Final NR Sys Failed",
    };
    EXPECT_EQ(MainRows(), want);
}

// The guesses of a run that solved are kept whatever a later run of the
// batch does: X = 2 solves, X = -1 has no logarithm and fails.
TEST(GoodGuessesTest, ASolvedRunKeepsItsGuessesThroughALaterFailedRun)
{
    miratest::ScopedWorkDir dir;
    for (const char* f : {"ln_batch.sys", "ln_batch.dat"})
        std::filesystem::copy_file(miratest::Fixture(std::string("system/") + f), f);
    miratest::WriteFile("Ctrl.dat", "good guesses !\nINFILE, ln_batch.sys !\n");
    TAVOMIRA001 system;
    ASSERT_EQ(system.GetSystemCtrl("Ctrl.dat"), 0);
    ASSERT_EQ(system.AllocateSolvingSpace(), 0);
    system.BatchSolve();
    system.PrintResults();
    NRSys001& net = system.GetNetwork();
    ASSERT_EQ(net.GetStatusLetter(0), 'P');
    ASSERT_EQ(net.GetStatusLetter(1), 'F');
    const std::string guesses = miratest::ReadFile("GoodGuesses.xls");
    EXPECT_NE(guesses.find("C\t0\t!\tGiven\nV\t0\tX\t0\ti\t2\t"), std::string::npos) << guesses;
    // ln 2, to the 6 digits the file keeps.
    EXPECT_NE(guesses.find("C\t1\t!\tYeq\nV\t0\tY\t0\tr\t0.693147\t"), std::string::npos) << guesses;
}

}  // namespace
