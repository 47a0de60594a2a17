// The run driver's order of solves, restarts and results against a scripted
// network and solver.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "system/RunSteps.h"
#include "tests/support/TestSupport.h"
#include "tests/system/SystemTestSupport.h"

namespace {

// Steps whose solver and model results come from a script. A pass is
// counted at each first Newton attempt (tolerance 0.001); the outer update
// that follows a solve is the pass's update and takes its script value.
class ScriptedSteps : public RunSteps {
public:
    // Newton result of pass p (1-based count of passes made) at tolerance t.
    std::function<int(int, double)> newton = [](int, double) { return 1; };
    // Outer update result of pass p.
    std::function<int(int)> update = [](int) { return 0; };
    int leastSquares = 1;
    int leastSquaresRequest = -1;
    std::set<int> guessFiles;  // numbers of the guess files that exist
    bool direct = false;
    std::vector<std::string> calls;
    int passes = 0;
    int newtonCalls = 0;
    double lastTolerance = 0.0;
    int finishedWith = -99;
    int failedSteps = 0;  // components whose time step fails
    int guessOption = 0;
    std::vector<bool> commits;
    // A value Newton leaves in the first unknown when it converges.
    double convergedValue = 0.0;
    // The recorded-state check of pass p (kStatePassed unless scripted).
    std::function<int(int)> check = [](int) { return kStatePassed; };
    int checks = 0;

    int CheckRecordedState(double, std::string& message) override
    {
        ++checks;
        const int code = check(passes);
        message = code == kStatePassed ? "" : "component 1 (plate) row 2 (counted from 0): residual 5";
        return code;
    }
    std::string DescribeUnknown(int index) override { return "component 1 (plate) X" + std::to_string(index); }

    bool HasDirectComponent() override { return direct; }
    void ClearUpdateCounters() override {}
    int StartRun(int index) override
    {
        calls.push_back("StartRun " + std::to_string(index));
        return 0;
    }
    void SetCommitFlags(bool value) override { commits.push_back(value); }
    int GetRunIndex() override { return 4; }
    int GetGuessOption() override { return guessOption; }
    int OuterUpdate(int pass) override
    {
        if (!afterSolve_) return 0;
        afterSolve_ = false;
        (void)pass;
        return update(passes);
    }
    int GetScaledUnknowns(std::span<double>) override { return 0; }
    int LetScaledUnknowns(std::span<const double>) override { return 0; }
    int AssembleResiduals() override { return 0; }
    int InputGuessesbyFile(int number) override
    {
        calls.push_back("Guess " + std::to_string(number));
        return guessFiles.count(number) != 0 ? 0 : 2;
    }
    int InitializeReducedVariables(bool) override { return 0; }
    int SelfGuessAll() override { return 0; }
    void ClearGuesses() override {}
    void RestoreGuesses() override { calls.push_back("LastAttempt"); }
    int AdvanceTimeStep(bool) override
    {
        calls.push_back("Step");
        return failedSteps;
    }
    void FinishRun(int status) override { finishedWith = status; }
    int SolveNewton(std::span<double> x, std::span<double>, double tolerance, int) override
    {
        if (std::fabs(tolerance - RunState::kFirstTolerance) < 1e-12) {
            ++passes;
            calls.push_back("Pass " + std::to_string(passes));
        }
        ++newtonCalls;
        lastTolerance = tolerance;
        afterSolve_ = true;
        const int s = newton(passes, tolerance);
        if (s == -7) x[0] = std::nan("");
        if (s == 1) x[0] = convergedValue;
        return s == -7 ? 2 : s;
    }
    int SolveLeastSquares(std::span<double>, std::span<const double>, std::span<const double>, std::span<double>,
                          std::span<double>, int& request) override
    {
        request = leastSquaresRequest;
        calls.push_back("LeastSquares");
        afterSolve_ = true;
        return leastSquares;
    }
    void CopyBounds(std::span<double>, std::span<double>) override {}

private:
    bool afterSolve_ = false;
};

class RunDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log_.SetFile("SysErrLog.htm");
        log_.PrintOn();
        state_.Allocate(2);
        state_.runCount = 3;
    }
    int Solve() { return SolveRun(steps_, state_, log_); }
    // One run of `steps` with a log of its own in a scratch folder: the
    // result (also checked against FinishRun's status) and the log's rows.
    int SolveAlone(ScriptedSteps steps, std::vector<std::string>& rows)
    {
        miratest::ScopedWorkDir dir;
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        steps_ = std::move(steps);
        const int result = SolveRun(steps_, state_, log);
        EXPECT_EQ(steps_.finishedWith, result);
        log.Close();
        rows = systest::RowTexts(dir.Path() / "SysErrLog.htm");
        return result;
    }
    std::vector<std::string> Rows() const { return systest::RowTexts(dir_.Path() / "SysErrLog.htm"); }

    miratest::ScopedWorkDir dir_;
    ErrLog log_;
    RunState state_;
    ScriptedSteps steps_;
};

struct PassCase {
    const char* name;
    int convergePass;         // first pass whose update reports no change
    double convergeTolerance; // first tolerance at which Newton converges
    int expected;
};

TEST_F(RunDriverTest, ResultOfAConvergedRunDependsOnItsPassAndTolerance)
{
    const PassCase cases[] = {
        {"first pass", 1, 0.001, 0},
        {"pass 44", 44, 0.001, 0},
        {"pass 45", 45, 0.001, 1},
        {"tolerance 0.005", 1, 0.005, 0},
        {"tolerance 0.006", 1, 0.006, 1},
        {"tolerance 0.009 at pass 3", 3, 0.009, 1},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        steps_ = ScriptedSteps();
        const double tol = c.convergeTolerance;
        steps_.newton = [tol](int, double t) { return t > tol - 1e-9 ? 1 : 2; };
        const int last = c.convergePass;
        steps_.update = [last](int pass) { return pass < last ? 1 : 0; };
        EXPECT_EQ(Solve(), c.expected);
        EXPECT_EQ(steps_.finishedWith, c.expected);
        EXPECT_EQ(steps_.passes, c.convergePass);
        EXPECT_NEAR(state_.tolerance, c.convergeTolerance, 1e-12);
    }
}

TEST_F(RunDriverTest, NewtonTriesNineTolerancesThenTheLeastSquaresFallBack)
{
    steps_.newton = [](int, double) { return 2; };
    steps_.leastSquares = 0;
    steps_.leastSquaresRequest = -3;
    // The fall-back's solution is accepted, but not at a tight tolerance.
    EXPECT_EQ(Solve(), 1);
    EXPECT_EQ(steps_.newtonCalls, 9);
    EXPECT_NEAR(steps_.lastTolerance, 0.009, 1e-12);
    EXPECT_GT(state_.tolerance, 0.01);
}

TEST_F(RunDriverTest, WithoutGuessFilesAFailedPassGoesToFileTenThenToTheLastAttemptAndTheLastTry)
{
    steps_.newton = [](int, double) { return 2; };
    steps_.leastSquares = 1;
    EXPECT_EQ(Solve(), -1);
    EXPECT_EQ(state_.lastTryCount, 1);
    EXPECT_TRUE(state_.reducedFirst);
    const std::vector<std::string> expectedCalls = {
        "StartRun -1", "Pass 1", "LeastSquares", "Guess 0", "Guess 10", "LastAttempt", "StartRun 4",
        "Pass 2",      "LeastSquares", "Guess 11", "Pass 3", "LeastSquares",
    };
    EXPECT_EQ(steps_.calls, expectedCalls);
    // Each restart's row clears the error flag, so no pass starts with one.
    const std::vector<std::string> rows = Rows();
    const std::vector<std::string> want = {
        "Error! | Main | Simple system reach max iteration.",
        "Clearing! | Main | Last Attempt",
        "Error! | Main | Simple system reach max iteration.",
        "Clearing! | Main | Last Attempt",
        "Error! | Main | Simple system reach max iteration.",
        "Clearing! | Main | Fail after Last Try",
        "Clearing! | Main | Final NR Sys Failed",
    };
    EXPECT_EQ(rows, want);
}

TEST_F(RunDriverTest, AGuessFileRestartsThePassesAndTheNextPassBegins)
{
    steps_.guessFiles = {0};
    steps_.leastSquares = 1;
    // The first pass fails; after guess file 0 the run converges.
    steps_.newton = [](int pass, double) { return pass == 1 ? 2 : 1; };
    EXPECT_EQ(Solve(), 0);
    const std::vector<std::string> expectedCalls = {"StartRun -1", "Pass 1", "LeastSquares", "Guess 0", "Pass 2"};
    EXPECT_EQ(steps_.calls, expectedCalls);
    const std::vector<std::string> rows = Rows();
    const std::vector<std::string> want = {"Error! | Main | Simple system reach max iteration.",
                                           "Clearing! | Main | Backup Initial Guess"};
    EXPECT_EQ(rows, want);
}

TEST_F(RunDriverTest, GuessFilesFromTenOnReloadTheRunsInputs)
{
    steps_.guessFiles = {10, 11};
    steps_.newton = [](int pass, double) { return pass <= 2 ? 2 : 1; };
    EXPECT_EQ(Solve(), 0);
    const std::vector<std::string> expectedCalls = {"StartRun -1", "Pass 1", "LeastSquares", "Guess 0",
                                                    "Guess 10",    "StartRun 4", "Pass 2", "LeastSquares",
                                                    "Guess 11",    "StartRun 4", "Pass 3"};
    EXPECT_EQ(steps_.calls, expectedCalls);
    const std::vector<std::string> rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Clearing! | Main | Mannual guess input"), rows.end());
}

TEST_F(RunDriverTest, EachGuessFileAfterTheFirstIsAnotherBackup)
{
    steps_.guessFiles = {0, 1};
    steps_.newton = [](int pass, double) { return pass <= 2 ? 2 : 1; };
    // Solved in the first pass after the second restart.
    EXPECT_EQ(Solve(), 0);
    const std::vector<std::string> expectedCalls = {"StartRun -1", "Pass 1", "LeastSquares", "Guess 0",
                                                    "Pass 2",      "LeastSquares", "Guess 1", "Pass 3"};
    EXPECT_EQ(steps_.calls, expectedCalls);
    const std::vector<std::string> want = {
        "Error! | Main | Simple system reach max iteration.",
        "Clearing! | Main | Backup Initial Guess",
        "Error! | Main | Simple system reach max iteration.",
        "Clearing! | Main | Backup Initial Guess again",
    };
    EXPECT_EQ(Rows(), want);
}

TEST_F(RunDriverTest, AConvergedRunWithAnUnknownBeyondOneE15Fails)
{
    struct Case {
        double value;
        int expected;
    };
    for (const Case& c : {Case{1e15, 0}, Case{-2e15, -1}}) {
        SCOPED_TRACE(c.value);
        ScriptedSteps steps;
        steps.convergedValue = c.value;
        std::vector<std::string> rows;
        EXPECT_EQ(SolveAlone(steps, rows), c.expected);
        if (c.expected == 0) EXPECT_TRUE(rows.empty());
        else
            EXPECT_EQ(rows, (std::vector<std::string>{
                                "Clearing! | Main | Final Xs check failed: component 1 (plate) X0 (scaled -2e+15)"}));
    }
}

// The state the components hold after the last update is checked before
// the run is recorded: rows that miss the solve's tolerance make another
// pass, a state that never meets them fails the run with the check's row,
// and a broken state (a failed evaluation, a value out of bounds) fails it
// at once.
TEST_F(RunDriverTest, TheRecordedStateMustPassItsCheck)
{
    const std::string row =
        "Error! | TAVOMIRA001::SingleSolve() | the state of the run is no solution: component 1 (plate) row 2 "
        "(counted from 0): residual 5";
    struct Case {
        const char* name;
        std::function<int(int)> check;
        int expected;
        int passes;
        bool rowExpected;
    };
    const Case cases[] = {
        {"rows off once", [](int p) { return p == 1 ? RunSteps::kRowsOff : RunSteps::kStatePassed; }, 0, 2, false},
        {"rows never met", [](int) { return RunSteps::kRowsOff; }, -1, 99, true},
        {"broken state", [](int) { return RunSteps::kStateBroken; }, -1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSteps steps;
        steps.check = c.check;
        std::vector<std::string> rows;
        EXPECT_EQ(SolveAlone(steps, rows), c.expected);
        EXPECT_EQ(steps_.passes, c.passes);
        const bool named = std::find(rows.begin(), rows.end(), row) != rows.end();
        EXPECT_EQ(named, c.rowExpected);
    }
    // A direct step solves nothing and checks nothing.
    steps_ = ScriptedSteps();
    steps_.direct = true;
    steps_.check = [](int) { return RunSteps::kStateBroken; };
    state_.runCount = 2;
    EXPECT_EQ(Solve(), 1);
    EXPECT_EQ(steps_.checks, 0);
}

TEST_F(RunDriverTest, ModelsThatNeverSettleEndWithAWarningAfterTheLastAttempt)
{
    steps_.update = [](int) { return 1; };
    EXPECT_EQ(Solve(), 1);
    // The passes run out, the last attempt starts them again from pass 1,
    // and they run out once more: 50 + 49 passes, and no more.
    EXPECT_EQ(steps_.passes, 2 * state_.maxPasses - 1);
    const std::vector<std::string> rows = Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "Clearing! | Main | Reach Max Iterations");
}

TEST_F(RunDriverTest, AFailingPassAfterPassTwentyWithChangingModelsRestarts)
{
    steps_.newton = [](int pass, double) { return pass >= 22 && pass < 24 ? 2 : 1; };
    steps_.leastSquares = 1;
    steps_.leastSquaresRequest = -2;
    steps_.update = [](int pass) { return pass < 30 ? 1 : 0; };
    Solve();
    const std::vector<std::string> rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Error! | Main | can't converge after 20 runs."), rows.end());
}

// Passes are numbered from 0 in the driver: a failed pass with changing
// models still goes on at number 20 (the 21st pass made) and restarts from
// number 21 on. One failing pass on each side of the limit.
TEST_F(RunDriverTest, TheRestartOfAFailingPassWithChangingModelsBeginsAtPassNumberTwentyOne)
{
    for (const int failing : {21, 22}) {
        SCOPED_TRACE(failing);
        ScriptedSteps steps;
        steps.newton = [failing](int pass, double) { return pass == failing ? 2 : 1; };
        steps.leastSquaresRequest = -2;
        steps.update = [](int pass) { return pass < 30 ? 1 : 0; };
        const miratest::ScopedWorkDir dir;
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        RunState state;
        state.Allocate(2);
        state.runCount = 3;
        SolveRun(steps, state, log);
        const std::vector<std::string> rows = systest::RowTexts(dir.Path() / "SysErrLog.htm");
        const bool restarted =
            std::find(rows.begin(), rows.end(), "Error! | Main | can't converge after 20 runs.") != rows.end();
        EXPECT_EQ(restarted, failing == 22);
        // The failed pass is followed at once by the first guess file, or by
        // the next pass.
        const auto at = std::find(steps.calls.begin(), steps.calls.end(), "Pass " + std::to_string(failing));
        ASSERT_NE(at, steps.calls.end());
        auto next = at + 1;
        while (next != steps.calls.end() && *next == "LeastSquares") ++next;
        ASSERT_NE(next, steps.calls.end());
        EXPECT_EQ(*next, failing == 22 ? std::string("Guess 0") : "Pass " + std::to_string(failing + 1));
    }
}

TEST_F(RunDriverTest, SystemsWithoutUnknownsOrSolvedDirectly)
{
    state_.Allocate(0);
    EXPECT_EQ(Solve(), 0);
    EXPECT_EQ(steps_.newtonCalls, 0);

    // A direct step of a single run is not solved and is only a warning.
    steps_ = ScriptedSteps();
    steps_.direct = true;
    state_.Allocate(2);
    state_.runCount = 1;
    EXPECT_EQ(Solve(), 1);
    EXPECT_EQ(steps_.newtonCalls, 0);
    EXPECT_DOUBLE_EQ(state_.tolerance, RunState::kDirectTolerance);
}

TEST_F(RunDriverTest, NonFiniteUnknownsFailTheSolveAndTransientSystemsStep)
{
    state_.transientCount = 1;
    // Every Newton attempt leaves a NaN; the fall-back then fails too.
    steps_.newton = [](int, double) { return -7; };
    steps_.leastSquares = 1;
    EXPECT_EQ(Solve(), -1);
    EXPECT_EQ(steps_.calls.back(), "Step");
}

// A solved run whose time step a component could not make is not recorded
// as solved.
TEST_F(RunDriverTest, AFailedTimeStepFailsASolvedRun)
{
    state_.transientCount = 1;
    EXPECT_EQ(Solve(), 0);
    steps_ = ScriptedSteps();
    state_.Allocate(2);
    state_.transientCount = 1;
    steps_.failedSteps = 1;
    EXPECT_EQ(Solve(), -1);
    EXPECT_EQ(steps_.finishedWith, -1);
}

TEST_F(RunDriverTest, PassesCommitUnlessGuessOptionThreeOrTheLastAttempt)
{
    EXPECT_EQ(Solve(), 0);
    EXPECT_EQ(steps_.commits, (std::vector<bool>{true, true}));

    steps_ = ScriptedSteps();
    steps_.guessOption = 3;
    EXPECT_EQ(Solve(), 0);
    EXPECT_EQ(steps_.commits, (std::vector<bool>{true, false}));

    // The last attempt's own update and its passes do not commit.
    steps_ = ScriptedSteps();
    steps_.newton = [](int pass, double) { return pass == 1 ? 2 : 1; };
    EXPECT_EQ(Solve(), 0);
    EXPECT_EQ(steps_.commits, (std::vector<bool>{true, true, false, false}));
}

TEST(ScaledBoundsTest, BoundsFollowTheScaleOfTheUnknowns)
{
    struct Case {
        double lower, upper, scale, wantLower, wantUpper;
    };
    const Case cases[] = {
        {0.0, 10.0, 1.0, 0.0, 10.0},
        {0.0, 10.0, 5.0, 0.0, 2.0},
        {-4.0, 8.0, -2.0, -4.0, 2.0},
        {1.0, 3.0, 0.0, 1.0, 3.0},
    };
    for (const Case& c : cases) {
        double lo = 0.0;
        double hi = 0.0;
        ScaledBounds(c.lower, c.upper, c.scale, lo, hi);
        EXPECT_DOUBLE_EQ(lo, c.wantLower);
        EXPECT_DOUBLE_EQ(hi, c.wantUpper);
    }
}

}  // namespace
