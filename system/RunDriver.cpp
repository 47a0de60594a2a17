// The run driver of the system object: solving space, batch, one run, the
// full-system callback of the Newton solver, and the results.

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "network/LeastSquares.h"
#include "numerics/NRSolve.h"
#include "system/DebugFlags.h"
#include "system/TAVOMIRA001.h"

namespace {

enum Outcome { kConverged = 1, kNotConverged = 2, kFailed = -1 };

constexpr int kMaxUnknownBeforeRestartPass = 21;  // "can't converge after 20 runs"

bool AllFinite(const std::vector<double>& x)
{
    for (double v : x)
        if (!std::isfinite(v)) return false;
    return true;
}

std::string FormatNumber(double x)
{
    std::ostringstream s;
    s << x;
    return s.str();
}

const char* StatusWord(int result)
{
    switch (result) {
    case 0: return "SUCCESS";
    case 1: return "WARNING";
    case -1: return "FAILED";
    default: return "NO SIGN";
    }
}

}  // namespace

// ---- Driver state -------------------------------------------------------------

void RunState::Allocate(int count)
{
    n = count > 0 ? count : 0;
    const auto size = static_cast<std::size_t>(n);
    x.assign(size, 0.0);
    backup.assign(size, 0.0);
    lower.assign(size, 0.0);
    upper.assign(size, 0.0);
    F.assign(size, 0.0);
    J.assign(size * size, 0.0);
}

void RunState::Free()
{
    x.clear();
    backup.clear();
    lower.clear();
    upper.clear();
    F.clear();
    J.clear();
}

void ScaledBounds(double lower, double upper, double scale, double& scaledLower, double& scaledUpper)
{
    // The solver works on value / scale; a bound pair must be in that space
    // too, and a negative scale turns it round.
    if (scale == 0.0 || !std::isfinite(scale)) scale = 1.0;
    scaledLower = lower / scale;
    scaledUpper = upper / scale;
    if (scale < 0.0) std::swap(scaledLower, scaledUpper);
}

// ---- One run --------------------------------------------------------------------

namespace {

// How far a run's restarts have gone: the guess files first, then one last
// attempt from the system file's guesses and the self-guesses, then the last
// try, whose failure ends the run.
enum class Restarts { GuessFiles, LastAttempt, LastTry };

// How a pass ends.
enum class PassEnd { Solved, ModelsChanged, Restart, Broken };

// A run in progress: its passes, the restarts they have used, and the
// outcome of the latest solve.
class RunAttempt {
public:
    RunAttempt(RunSteps& steps, RunState& state, ErrLog& log, bool direct, int runIndex)
        : steps_(steps), state_(state), log_(log), direct_(direct), runIndex_(runIndex)
    {
    }

    // Makes passes until the run is solved, has failed its last try, or the
    // passes run out; then the run's result.
    int MakePasses();

private:
    PassEnd MakePass();
    // Newton at the tolerances 0.001 to 0.009; NRSolve's last result.
    int SolveNewtonAtGrowingTolerance();
    // The solve of a pass; false when it left unknowns that are not finite.
    bool SolveSystem();
    // The outer update of the detailed models; -1 when one failed.
    int UpdateModels();
    PassEnd Decide(int update);
    // Whether the state about to be recorded passes the recorded-state
    // check: Solved, ModelsChanged (its rows miss the solve's tolerance) or
    // Broken (after the error row).
    PassEnd CheckState();
    // The error row of a run whose recorded state fails the check.
    void ReportFailedState(const std::string& message);
    // The next source of guesses; false when the last try has failed.
    bool Restart();
    // True when guess file k was read (and the passes start again from it).
    bool RestartFromGuessFile();
    void MakeLastAttempt();
    int FinalResult();
    // The result of a run whose passes have ended, before the failure row.
    int JudgeEnd();
    bool InLastAttempt() const { return restarts_ != Restarts::GuessFiles; }

    RunSteps& steps_;
    RunState& state_;
    ErrLog& log_;
    const bool direct_;
    const int runIndex_;

    int pass_ = 0;
    int guessFile_ = 0;  // the next guess file to try
    Restarts restarts_ = Restarts::GuessFiles;
    int request_ = 0;      // the least-squares solver's last request code
    int keptRequest_ = 0;  // its last non-zero one
    int outcome_ = kNotConverged;
    int result_ = 0;
    bool ended_ = false;  // solved, or failed after the last try
    bool stateReported_ = false;  // a row has said why the state is no solution
};

int RunAttempt::MakePasses()
{
    while (pass_ < state_.maxPasses) {
        switch (MakePass()) {
        case PassEnd::Solved:
            std::cout << "\nIterN: " << pass_ + 1 << "\n";
            result_ = pass_ > state_.maxPasses - 7 ? 1 : 0;
            ended_ = true;
            break;
        case PassEnd::Restart: ended_ = !Restart(); break;
        case PassEnd::Broken:
            result_ = -1;
            ended_ = true;
            break;
        case PassEnd::ModelsChanged: break;
        }
        if (ended_) {
            std::cout << "IterN: " << state_.maxPasses + 2 << "\n";
            break;
        }
        // The last attempt is made before the passes run out.
        if (pass_ + 1 == state_.maxPasses && !InLastAttempt()) MakeLastAttempt();
        ++pass_;
        std::cout << "IterN: " << pass_ << "\n";
    }
    return FinalResult();
}

PassEnd RunAttempt::MakePass()
{
    steps_.SetCommitFlags(!(steps_.GetGuessOption() == 3 || InLastAttempt()));
    if (log_.ErrFlag != 0) log_.ClearError("TAVOMIRA001::SingleSolve()", "start new NR run");
    if (HXErrLog.ErrFlag != 0) HXErrLog.ClearError("TAVOMIRA001::SingleSolve()", "start new NR run");
    state_.backup = state_.x;
    // A solve that leaves unknowns that are not finite fails the pass
    // without updating the models.
    const int update = SolveSystem() ? UpdateModels() : -1;
    return Decide(update);
}

int RunAttempt::SolveNewtonAtGrowingTolerance()
{
    int s = kNotConverged;
    state_.tolerance = RunState::kFirstTolerance;
    while (state_.tolerance <= RunState::kLastTolerance) {
        DebugWriteSwitch = 1;
        s = steps_.SolveNewton(state_.x, state_.F, state_.tolerance, state_.iterationLimit);
        DebugWriteSwitch = 0;
        if (!AllFinite(state_.x)) s = kFailed;
        if (s == kConverged) break;
        state_.tolerance += RunState::kToleranceStep;
        state_.x = state_.backup;
    }
    return s;
}

bool RunAttempt::SolveSystem()
{
    int s = kNotConverged;
    if (!direct_ && state_.n >= 1) s = SolveNewtonAtGrowingTolerance();
    else if (direct_) state_.tolerance = RunState::kDirectTolerance;

    if (state_.n == 0) {
        outcome_ = kConverged;
        return true;
    }
    if (!direct_)
        std::cout << "Tolerance >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>> " << state_.tolerance
                  << "\n";
    // Nothing is solved in a direct step.
    if (s == kConverged || direct_) {
        outcome_ = kConverged;
        return true;
    }
    state_.x = state_.backup;
    const int lsq = steps_.SolveLeastSquares(state_.x, state_.lower, state_.upper, state_.F, state_.J, request_);
    outcome_ = lsq == 0 ? kConverged : kNotConverged;
    if (request_ == 0 && keptRequest_ == 0) outcome_ = kNotConverged;
    else keptRequest_ = request_;
    if (!AllFinite(state_.x)) {
        log_.RaiseError("Main", "Simple system failed to solve.");
        outcome_ = kFailed;
        return false;
    }
    return true;
}

int RunAttempt::UpdateModels()
{
    int u = steps_.OuterUpdate(pass_);
    if (HXErrLog.ErrFlag != 0) {
        HXErrLog.ClearError("TAVOMIRA001::SingleSolve()", "after model reduction");
        u = -1;
        log_.RaiseError("Main", "Detailed Model failed to solve");
    } else if (u < 0) {
        log_.RaiseError("Main", "Detailed Model failed to solve");
    }
    return u;
}

PassEnd RunAttempt::Decide(int update)
{
    if (outcome_ == kNotConverged && update == 0) {
        log_.RaiseError("Main", "Simple system reach max iteration.");
        return PassEnd::Restart;
    }
    if (outcome_ != kConverged && update != 0 && pass_ >= kMaxUnknownBeforeRestartPass) {
        log_.RaiseError("Main", "can't converge after 20 runs.");
        return PassEnd::Restart;
    }
    if (update < 0) return PassEnd::Restart;
    // Changed models are solved again in the next pass.
    if (update > 0) return PassEnd::ModelsChanged;
    return CheckState();
}

PassEnd RunAttempt::CheckState()
{
    // Nothing was solved in a direct step.
    if (direct_) return PassEnd::Solved;
    std::string message;
    switch (steps_.CheckRecordedState(state_.tolerance, message)) {
    case RunSteps::kStatePassed: return PassEnd::Solved;
    case RunSteps::kRowsOff:
        // An update moved what the solve had settled without saying so: the
        // models are not finished, and the next pass solves them again from
        // where the update left them.
        steps_.GetScaledValues(state_.x);
        return PassEnd::ModelsChanged;
    default: ReportFailedState(message); return PassEnd::Broken;
    }
}

void RunAttempt::ReportFailedState(const std::string& message)
{
    stateReported_ = true;
    log_.RaiseError("TAVOMIRA001::SingleSolve()", "the state of the run is no solution: " + message);
}

bool RunAttempt::Restart()
{
    if (restarts_ == Restarts::LastTry) {
        log_.ClearError("Main", "Fail after Last Try");
        result_ = -1;
        return false;
    }
    const bool read = RestartFromGuessFile();
    ++guessFile_;
    if (!read) {
        if (restarts_ == Restarts::GuessFiles) {
            MakeLastAttempt();
        } else {
            ++state_.lastTryCount;
            restarts_ = Restarts::LastTry;
            state_.reducedFirst = true;
        }
    }
    log_.ClearError("Main", guessFile_ == 1   ? "Backup Initial Guess"
                            : InLastAttempt() ? "Last Attempt"
                                              : "Backup Initial Guess again");
    result_ = 1;
    return true;
}

bool RunAttempt::RestartFromGuessFile()
{
    int& k = guessFile_;
    int q = 2;  // 2: no such file
    if (k <= RunState::kMaxGuessFile) q = steps_.InputGuessesbyFile(k);
    if (q == 2 && k < 10) {
        k = 10;
        q = steps_.InputGuessesbyFile(10);
    }
    if (q == 2) return false;
    steps_.ClearUpdateCounters();
    steps_.InitializeReducedVariables(false);
    steps_.SelfGuessAll();
    steps_.GetScaledUnknowns(state_.x);
    steps_.LetScaledUnknowns(state_.x);
    steps_.AssembleResiduals();
    pass_ = 0;
    if (k < 10) {
        steps_.SetCommitFlags(false);
        steps_.OuterUpdate(0);
        steps_.SetCommitFlags(true);
    } else {
        steps_.OuterUpdate(0);
    }
    steps_.GetScaledUnknowns(state_.x);
    steps_.LetScaledUnknowns(state_.x);
    steps_.AssembleResiduals();
    steps_.ClearUpdateCounters();
    if (k >= 10) {
        // The run's own inputs go back over the file's values.
        steps_.StartRun(runIndex_);
        log_.ClearError("Main", "Mannual guess input");
    }
    steps_.CopyBounds(state_.lower, state_.upper);
    return true;
}

void RunAttempt::MakeLastAttempt()
{
    restarts_ = Restarts::LastAttempt;
    steps_.ClearUpdateCounters();
    steps_.ClearGuesses();
    steps_.RestoreGuesses();
    steps_.InitializeReducedVariables(true);
    steps_.SelfGuessAll();
    steps_.GetScaledUnknowns(state_.x);
    steps_.LetScaledUnknowns(state_.x);
    steps_.AssembleResiduals();
    steps_.SetCommitFlags(false);
    steps_.OuterUpdate(pass_);
    steps_.GetScaledUnknowns(state_.x);
    steps_.LetScaledUnknowns(state_.x);
    steps_.AssembleResiduals();
    steps_.ClearUpdateCounters();
    pass_ = 0;
    steps_.StartRun(runIndex_);
    steps_.CopyBounds(state_.lower, state_.upper);
}

int RunAttempt::FinalResult()
{
    const int result = JudgeEnd();
    // A failed run says what its last state misses, where it can be told.
    if (result == -1 && !direct_ && !stateReported_) {
        std::string message;
        if (steps_.CheckRecordedState(state_.tolerance, message) != RunSteps::kStatePassed)
            ReportFailedState(message);
    }
    return result;
}

int RunAttempt::JudgeEnd()
{
    if (!ended_) {
        // The passes ran out: the last state is recorded only when it holds.
        std::string message;
        if (!direct_ && steps_.CheckRecordedState(state_.tolerance, message) != RunSteps::kStatePassed) {
            ReportFailedState(message);
            return -1;
        }
        log_.ClearError("Main", "Reach Max Iterations");
        return 1;
    }
    if (outcome_ != kConverged) {
        log_.ClearError("Main", "Final NR Sys Failed");
        return -1;
    }
    std::string huge;
    for (std::size_t i = 0; i < state_.x.size(); ++i) {
        if (std::fabs(state_.x[i]) > 1e15)
            huge += (huge.empty() ? ": " : "; ") + steps_.DescribeUnknown(static_cast<int>(i)) + " (scaled " +
                    FormatNumber(state_.x[i]) + ")";
    }
    if (!huge.empty()) {
        log_.ClearError("Main", "Final Xs check failed" + huge);
        return -1;
    }
    return result_;
}

}  // namespace

int SolveRun(RunSteps& steps, RunState& state, ErrLog& log)
{
    const bool direct = steps.HasDirectComponent();
    state.tolerance = RunState::kFirstTolerance;
    steps.ClearUpdateCounters();
    steps.StartRun(-1);
    steps.SetCommitFlags(true);
    const int runIndex = steps.GetRunIndex();

    int result = 0;
    if (direct && state.runCount == 1) {
        // A direct step of a single run is not solved at all.
        state.reducedReady = false;
        state.tolerance = RunState::kDirectTolerance;
    } else {
        if (!direct) {
            steps.OuterUpdate(0);
            if (state.n > 0) {
                steps.GetScaledUnknowns(state.x);
                steps.LetScaledUnknowns(state.x);
            }
            steps.ClearUpdateCounters();
        }
        state.reducedReady = false;
        result = RunAttempt(steps, state, log, direct, runIndex).MakePasses();
    }

    // A component that could not make its time step has written why; the run
    // does not stand as solved on a step it did not make.
    if (state.transientCount > 0 && steps.AdvanceTimeStep(result != -1) > 0) result = -1;
    if (state.tolerance > RunState::kWarningTolerance && result == 0) result = 1;
    steps.FinishRun(result);
    std::cout << "Complete One Run ------------------------------------------------------------------------------- "
              << StatusWord(result) << "\n";
    return result;
}

// ---- The network's steps ----------------------------------------------------------

bool NetworkRunSteps::HasDirectComponent() { return network_.HasDirectComponent(); }
void NetworkRunSteps::ClearUpdateCounters() { network_.ClearUpdateCounters(); }
int NetworkRunSteps::StartRun(int index) { return network_.StartRun(index); }
void NetworkRunSteps::SetCommitFlags(bool value) { network_.SetCommitFlags(value); }
int NetworkRunSteps::GetRunIndex() { return network_.GetRunIndex(); }
int NetworkRunSteps::GetGuessOption() { return network_.GetGuessOption(); }
int NetworkRunSteps::OuterUpdate(int pass) { return network_.OuterUpdate(pass); }
int NetworkRunSteps::GetScaledUnknowns(std::span<double> x) { return network_.GetScaledUnknowns(x); }
int NetworkRunSteps::LetScaledUnknowns(std::span<const double> x) { return network_.LetScaledUnknowns(x); }
int NetworkRunSteps::AssembleResiduals() { return network_.AssembleResiduals(); }
int NetworkRunSteps::InputGuessesbyFile(int number) { return network_.InputGuessesbyFile(number); }
int NetworkRunSteps::InitializeReducedVariables(bool all) { return network_.InitializeReducedVariables(all); }
int NetworkRunSteps::SelfGuessAll() { return network_.SelfGuessAll(); }
void NetworkRunSteps::ClearGuesses() { network_.ClearGuesses(); }
void NetworkRunSteps::RestoreGuesses() { network_.RestoreGuesses(); }
int NetworkRunSteps::AdvanceTimeStep(bool ok) { return network_.AdvanceTimeStep(ok); }
void NetworkRunSteps::FinishRun(int status) { network_.FinishRun(status); }

int NetworkRunSteps::SolveNewton(std::span<double> x, std::span<double> F, double tolerance, int iterationLimit)
{
    int n = static_cast<int>(x.size());
    if (n <= 0 || F.size() < x.size()) return kNRBadArguments;
    int stop = 0;
    int method = 1;
    return NRSolve(&TAVOMIRA001::FullSystemCallback, &n, x.data(), F.data(), &tolerance, &network_, &stop, &method,
                   &iterationLimit);
}

int NetworkRunSteps::SolveLeastSquares(std::span<double> x, std::span<const double> lower,
                                       std::span<const double> upper, std::span<double> F, std::span<double> J,
                                       int& request)
{
    return NonlinearLeastSqSolverBounds(network_, x, lower, upper, F, J, log_, request);
}

void NetworkRunSteps::CopyBounds(std::span<double> lower, std::span<double> upper)
{
    const int n = network_.GetUnknownCount();
    for (int i = 0; i < n && static_cast<std::size_t>(i) < lower.size() && static_cast<std::size_t>(i) < upper.size();
         ++i) {
        const SolvVariable* v = network_.GetSolvingVariable(i, false);
        if (v == nullptr) continue;
        ScaledBounds(v->Lower, v->Upper, v->Scale, lower[static_cast<std::size_t>(i)],
                     upper[static_cast<std::size_t>(i)]);
    }
}

int NetworkRunSteps::CheckRecordedState(double tolerance, std::string& message)
{
    const NRSys001::StateCheck check = network_.CheckRecordedState(tolerance);
    message = check.message;
    if (check.Passed()) return kStatePassed;
    return check.fault == NRSys001::StateCheck::kRow ? kRowsOff : kStateBroken;
}

std::string NetworkRunSteps::DescribeUnknown(int index) { return network_.DescribeUnknown(index); }
int NetworkRunSteps::GetScaledValues(std::span<double> x) { return network_.GetScaledValues(x); }

// ---- Full-system callback -----------------------------------------------------------

void TAVOMIRA001::FullSystemCallback(int* n, const double* x, double* F, double* J, int* ldJ, int* mode, void* user,
                                     int* status)
{
    if (n == nullptr || mode == nullptr || user == nullptr || *n < 0) {
        if (status != nullptr) *status = 1;
        return;
    }
    auto& network = *static_cast<NRSys001*>(user);
    const auto count = static_cast<std::size_t>(*n);
    if (*mode == 1) {
        if (x == nullptr || F == nullptr) {
            if (status != nullptr) *status = 1;
            return;
        }
        int a = network.LetScaledUnknowns(std::span<const double>(x, count));
        if (a == 0) a = network.AssembleResiduals();
        if (status != nullptr) *status = a != 0 ? 1 : 0;
        const ResidualVector& r = network.GetSystemResiduals();
        for (std::size_t i = 0; i < count; ++i)
            F[i] = static_cast<int>(i) < r.Size() ? r.Values()[i] / UsableResidualScale(r.Scales()[i]) : 0.0;
        if (DebugWriteSwitch == 1 && DebugFlag == 1) {
            {
                std::ofstream out("Residuals.xls", std::ios::app);
                out << "---\t" << DebugResidualBlocks << "\t---\n";
                for (std::size_t i = 0; i < count; ++i) out << F[i] << '\t';
                out << '\n';
            }
            network.PrintGuessesOnce(DebugResidualBlocks);
            ++DebugResidualBlocks;
        }
        return;
    }
    if (*mode == 2) {
        if (J == nullptr) {
            if (status != nullptr) *status = 1;
            return;
        }
        const std::size_t ld = ldJ != nullptr && *ldJ > 0 ? static_cast<std::size_t>(*ldJ) : count;
        network.AssemblePartials();
        const PartialMatrix& p = network.GetSystemPartials();
        const ResidualVector& r = network.GetSystemResiduals();
        const auto size = static_cast<std::size_t>(p.Size());
        for (std::size_t j = 0; j < count; ++j) {
            for (std::size_t i = 0; i < count; ++i) {
                const double d = (i < size && j < size) ? p.Data()[j * size + i] : 0.0;
                const double scale = static_cast<int>(i) < r.Size() ? r.Scales()[i] : 1.0;
                J[i + j * ld] = d / UsableResidualScale(scale);
            }
        }
        if (DebugWriteSwitch == 1 && DebugFlag == 1) {
            {
                std::ofstream out("Partials.xls", std::ios::app);
                out << "---\t" << DebugPartialBlocks << "\t---\n";
                for (std::size_t i = 0; i < count; ++i) {
                    for (std::size_t j = 0; j < count; ++j) out << J[i + j * ld] << '\t';
                    out << '\n';
                }
            }
            ++DebugPartialBlocks;
            // One Jacobian per Newton solve is enough to see what it started from.
            DebugWriteSwitch = 0;
        }
    }
}

// ---- Solving space --------------------------------------------------------------------

void TAVOMIRA001::CopyAllBounds()
{
    NetworkRunSteps(*network_, log_).CopyBounds(state_.lower, state_.upper);
    if (!state_.reducedReady) return;
    // The reduced model's unknowns are not scaled.
    for (int i = 0; i < m_; ++i) {
        const SolvVariable* v = network_->GetSolvingVariable(i, true);
        if (v == nullptr) continue;
        reducedLower_[static_cast<std::size_t>(i)] = v->Lower;
        reducedUpper_[static_cast<std::size_t>(i)] = v->Upper;
    }
}

int TAVOMIRA001::AllocateSolvingSpace()
{
    NRSys001& net = *network_;
    if (!built_) {
        log_.RaiseError("TAVOMIRA001::AllocateSolvingSpace()", "the system is not built");
        return -1;
    }
    int r = net.PrepareSolvingIDs();
    state_.runCount = net.ParametricRunCount();

    if (net.GetEquationCount() == 0) {
        state_.Allocate(0);
        m_ = 0;
        net.SelfGuessAll();
        solvable_ = true;
        allocated_ = true;
        return 0;
    }

    if (r == 0) {
        r = net.SelfGuessAll();
        if (r == 0) {
            state_.Allocate(net.GetEquationCount());
            r = net.GetScaledUnknowns(state_.x);
            net.LetScaledUnknowns(state_.x);
            net.AssembleResiduals();
            if (net.OuterUpdate(0) < 0) {
                net.InitializeReducedVariables(false);
                log_.RaiseError("TAVOMIRA001::AllocateSolvingSpace()", "Very bad initial guesses");
            }
            if (r == 0) solvable_ = true;
        }
    }

    if (solvable_ && state_.n > 0) {
        if (net.SetupPerformanceSolvingMatrix() == 0) {
            m_ = net.GetReducedEquationCount();
            const auto m = static_cast<std::size_t>(m_ > 0 ? m_ : 0);
            reducedX_.assign(m, 0.0);
            reducedBackup_.assign(m, 0.0);
            reducedUpper_.assign(m, 0.0);
            reducedLower_.assign(m, 0.0);
            reducedF_.assign(m, 0.0);
            reducedJ_.assign(m * m, 0.0);
            int g = net.GetReducedUnknowns(reducedX_);
            net.SetReducedMode(true);
            for (int warm = 0; warm < 3; ++warm) {
                net.LetReducedUnknowns(reducedX_);
                net.CalculateReducible();
                net.AverageReducedLinks();
                net.ResetGuessesToValues();
                g += net.GetReducedUnknowns(reducedX_);
            }
            net.SetReducedMode(false);
            if (g == 0) state_.reducedReady = true;
            if (net.OuterUpdate(0) < 0) net.InitializeReducedVariables(false);
        }
    }

    if (state_.n > 0) CopyAllBounds();
    allocated_ = true;
    if (DebugFlag != 0) net.PrintGuessesOnce(-1);
    return r;
}

int TAVOMIRA001::BatchSolve()
{
    state_.lastTryCount = 0;
    state_.reducedFirst = false;
    state_.transientCount = network_->CountTransient();
    for (int i = 0; i < state_.runCount; ++i) {
        std::cout << "BatchN: " << i << "\n";
        // Rows written during the run name it.
        const std::string run = "batch run " + std::to_string(i + 1) + " of " + std::to_string(state_.runCount);
        log_.SetRun(run);
        HXErrLog.SetRun(run);
        SingleSolve();
        if (network_->IsRepeatRun()) {
            --i;  // the same run again; FinishRun bounds the repeats
        } else if (!network_->IsTransientRunning()) {
            i = state_.runCount + 1;
        }
        std::cout << "Run No >>>>>>>>>>>>>>>>>> " << i << "---Max No >>>>>>>>>>>>>>>>>> " << state_.runCount << "\n";
    }
    log_.SetRun("");
    HXErrLog.SetRun("");
    if (details_ != 0) network_->PrintDetails();
    return 0;
}

int TAVOMIRA001::SingleSolve()
{
    if (scriptedSteps_ != nullptr) return SolveRun(*scriptedSteps_, state_, log_);
    NetworkRunSteps steps(*network_, log_);
    const int result = SolveRun(steps, state_, log_);
    // Every run that solved leaves its state as the guesses to restart a
    // hard point from, whatever a later run of the batch does.
    if (result == 0 || result == 1) network_->PrintGoodGuesses();
    return result;
}

void TAVOMIRA001::PrintResults()
{
    if (solvable_ && state_.runCount > 0) network_->PrintOutputFile();
}

void TAVOMIRA001::FreeSolvingSpace()
{
    if (state_.n > 0) state_.Free();
    if (m_ > 0) {
        reducedX_.clear();
        reducedBackup_.clear();
        reducedUpper_.clear();
        reducedLower_.clear();
        reducedF_.clear();
        reducedJ_.clear();
    }
    allocated_ = false;
}
