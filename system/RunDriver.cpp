// The run driver of the system object: solving space, batch, one run, the
// full-system callback of the Newton solver, and the results.

#include <cmath>
#include <fstream>
#include <iostream>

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

// The last attempt: back to the system file's guesses and the self-guesses.
void MakeLastAttempt(RunSteps& steps, RunState& state, int& pass, int runIndex)
{
    steps.ClearUpdateCounters();
    steps.ClearGuesses();
    steps.RestoreGuesses();
    steps.InitializeReducedVariables(true);
    steps.SelfGuessAll();
    steps.GetScaledUnknowns(state.x);
    steps.LetScaledUnknowns(state.x);
    steps.AssembleResiduals();
    steps.SetCommitFlags(false);
    steps.OuterUpdate(pass);
    steps.GetScaledUnknowns(state.x);
    steps.LetScaledUnknowns(state.x);
    steps.AssembleResiduals();
    steps.ClearUpdateCounters();
    pass = 0;
    steps.StartRun(runIndex);
    steps.CopyBounds(state.lower, state.upper);
}

}  // namespace

int SolveRun(RunSteps& steps, RunState& state, ErrLog& log)
{
    const int n = state.n;
    const bool direct = steps.HasDirectComponent();
    state.tolerance = RunState::kFirstTolerance;
    steps.ClearUpdateCounters();
    steps.StartRun(-1);
    steps.SetCommitFlags(true);
    const int runIndex = steps.GetRunIndex();

    int result = 0;
    int outcome = kNotConverged;
    bool reachedMax = false;
    bool directOnly = false;

    if (!direct) {
        steps.OuterUpdate(0);
        if (n > 0) {
            steps.GetScaledUnknowns(state.x);
            steps.LetScaledUnknowns(state.x);
        }
        steps.ClearUpdateCounters();
    } else if (state.runCount == 1) {
        state.reducedReady = false;
        directOnly = true;
    }

    if (!directOnly) {
        state.reducedReady = false;
        int pass = 0;
        int k = 0;
        bool lastAttempt = false;
        bool lastTry = false;
        int keptRequest = 0;
        int request = 0;
        bool left = false;

        while (pass < state.maxPasses) {
            const int startPass = pass;
            const int startK = k;
            const bool startLastAttempt = lastAttempt;

            steps.SetCommitFlags(!(steps.GetGuessOption() == 3 || lastAttempt));
            if (log.ErrFlag != 0) log.ClearError("TAVOMIRA001::SingleSolve()", "start new NR run");
            if (HXErrLog.ErrFlag != 0) HXErrLog.ClearError("TAVOMIRA001::SingleSolve()", "start new NR run");
            state.backup = state.x;

            int s = kNotConverged;
            if (!direct && n >= 1) {
                state.tolerance = RunState::kFirstTolerance;
                while (state.tolerance <= RunState::kLastTolerance) {
                    DebugWriteSwitch = 1;
                    s = steps.SolveNewton(state.x, state.F, state.tolerance, state.iterationLimit);
                    DebugWriteSwitch = 0;
                    if (!AllFinite(state.x)) s = kFailed;
                    if (s == kConverged) break;
                    state.tolerance += RunState::kToleranceStep;
                    state.x = state.backup;
                }
            } else if (direct) {
                state.tolerance = RunState::kDirectTolerance;
            }

            int u = 0;
            bool decided = false;
            if (n == 0) {
                outcome = kConverged;
            } else {
                if (!direct)
                    std::cout << "Tolerance >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>> "
                              << state.tolerance << "\n";
                if (s == kConverged) {
                    outcome = kConverged;
                } else if (direct) {
                    // Nothing is solved in a direct step.
                    outcome = kConverged;
                } else {
                    state.x = state.backup;
                    const int lsq = steps.SolveLeastSquares(state.x, state.lower, state.upper, state.F, state.J,
                                                            request);
                    outcome = lsq == 0 ? kConverged : kNotConverged;
                    if (request == 0 && keptRequest == 0) outcome = kNotConverged;
                    else keptRequest = request;
                    if (!AllFinite(state.x)) {
                        log.RaiseError("Main", "Simple system failed to solve.");
                        outcome = kFailed;
                        u = -1;
                        decided = true;
                    }
                }
            }

            if (!decided) {
                u = steps.OuterUpdate(pass);
                if (HXErrLog.ErrFlag != 0) {
                    HXErrLog.ClearError("TAVOMIRA001::SingleSolve()", "after model reduction");
                    u = -1;
                    log.RaiseError("Main", "Detailed Model failed to solve");
                } else if (u < 0) {
                    log.RaiseError("Main", "Detailed Model failed to solve");
                }
            }

            bool restart = false;
            if (outcome == kNotConverged && u == 0) {
                log.RaiseError("Main", "Simple system reach max iteration.");
                restart = true;
            } else if (outcome != kConverged && u != 0 && pass >= kMaxUnknownBeforeRestartPass) {
                log.RaiseError("Main", "can't converge after 20 runs.");
                restart = true;
            } else if (u < 0) {
                restart = true;
            } else if (u > 0) {
                // The models changed: solve again from where this pass began.
                pass = startPass;
                k = startK;
                lastAttempt = startLastAttempt;
            } else {
                std::cout << "\nIterN: " << pass + 1 << "\n";
                result = startPass > state.maxPasses - 7 ? 1 : 0;
                left = true;
            }

            if (restart) {
                if (lastTry) {
                    log.ClearError("Main", "Fail after Last Try");
                    result = -1;
                    left = true;
                } else {
                    int q = 2;
                    if (k <= RunState::kMaxGuessFile) q = steps.InputGuessesbyFile(k);
                    if (q == 2 && k < 10) {
                        k = 10;
                        q = steps.InputGuessesbyFile(10);
                    }
                    if (q != 2) {
                        steps.ClearUpdateCounters();
                        steps.InitializeReducedVariables(false);
                        steps.SelfGuessAll();
                        steps.GetScaledUnknowns(state.x);
                        steps.LetScaledUnknowns(state.x);
                        steps.AssembleResiduals();
                        pass = 0;
                        if (k < 10) {
                            steps.SetCommitFlags(false);
                            steps.OuterUpdate(0);
                            steps.SetCommitFlags(true);
                        } else {
                            steps.OuterUpdate(0);
                        }
                        steps.GetScaledUnknowns(state.x);
                        steps.LetScaledUnknowns(state.x);
                        steps.AssembleResiduals();
                        steps.ClearUpdateCounters();
                        if (k >= 10) {
                            // The run's own inputs go back over the file's values.
                            steps.StartRun(runIndex);
                            log.ClearError("Main", "Mannual guess input");
                        }
                        steps.CopyBounds(state.lower, state.upper);
                    }
                    ++k;
                    if (q == 2) {
                        if (!lastAttempt) {
                            lastAttempt = true;
                            MakeLastAttempt(steps, state, pass, runIndex);
                        } else {
                            ++state.lastTryCount;
                            lastTry = true;
                            state.reducedFirst = true;
                        }
                    }
                    log.ClearError("Main", k == 1         ? "Backup Initial Guess"
                                           : lastAttempt ? "Last Attempt"
                                                         : "Backup Initial Guess again");
                    result = 1;
                }
            }

            if (left) {
                std::cout << "IterN: " << state.maxPasses + 2 << "\n";
                break;
            }
            // The next pass; the last attempt is made before the passes run out.
            if (pass + 1 == state.maxPasses && !lastAttempt) {
                lastAttempt = true;
                MakeLastAttempt(steps, state, pass, runIndex);
            }
            ++pass;
            std::cout << "IterN: " << pass << "\n";
            if (pass >= state.maxPasses) reachedMax = true;
        }
        if (!left) reachedMax = true;
    }

    if (reachedMax) {
        log.ClearError("Main", "Reach Max Iterations");
        result = 1;
    } else if (directOnly) {
        state.tolerance = RunState::kDirectTolerance;
        result = 0;
    } else if (outcome == kConverged) {
        for (double v : state.x) {
            if (std::fabs(v) > 1e15) {
                log.ClearError("Main", "Final Xs check failed");
                result = -1;
                break;
            }
        }
    } else {
        log.ClearError("Main", "Final NR Sys Failed");
        result = -1;
    }

    if (state.transientCount > 0) steps.AdvanceTimeStep(result != -1);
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
void NetworkRunSteps::AdvanceTimeStep(bool ok) { network_.AdvanceTimeStep(ok); }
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
        SingleSolve();
        if (network_->IsRepeatRun()) {
            --i;  // the same run again; FinishRun bounds the repeats
        } else if (!network_->IsTransientRunning()) {
            i = state_.runCount + 1;
        }
        std::cout << "Run No >>>>>>>>>>>>>>>>>> " << i << "---Max No >>>>>>>>>>>>>>>>>> " << state_.runCount << "\n";
    }
    if (details_ != 0) network_->PrintDetails();
    return 0;
}

int TAVOMIRA001::SingleSolve()
{
    if (scriptedSteps_ != nullptr) return SolveRun(*scriptedSteps_, state_, log_);
    NetworkRunSteps steps(*network_, log_);
    return SolveRun(steps, state_, log_);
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
