#pragma once
// The run driver: the order in which one batch run is solved, restarted and
// judged. The driver works through RunSteps, the operations of a run on a
// network and its two solvers; the system object hands it its network
// (NetworkRunSteps), tests a scripted one.
//
// One run:
//   passes (at most RunState::maxPasses): Newton solves of the full system
//   with tolerance 0.001, 0.002, ... 0.009, the bounded least-squares solver
//   when none converges, then the outer update of the detailed models.
//   A pass that converges with no model change ends the run once the state
//   the components hold passes the recorded-state check; rows that miss the
//   solve's tolerance (an update moved a solving variable) start the next
//   pass like a model change, a broken state (a failed evaluation, a value
//   outside its bounds) fails the run. A model change starts the next pass.
//   A pass that fails restarts the run:
//     1. from the guess files root+"0", root+"1", ... (from root+"10" on
//        after the first missing one below 10),
//     2. then once from the system file's guesses and the self-guesses (the
//        last attempt),
//     3. then the last try: the next failed pass ends the run as failed.
//   After every restart the next pass begins.
// Result: 0 success, 1 warning (converged late, at a loose tolerance, or
// after the maximum passes on a state that passes the check), -1 failure.

#include <span>
#include <string>
#include <vector>

#include "base/ErrLog.h"

class NRSys001;

class RunSteps {
public:
    virtual ~RunSteps() = default;

    virtual bool HasDirectComponent() = 0;
    virtual void ClearUpdateCounters() = 0;
    virtual int StartRun(int index) = 0;
    virtual void SetCommitFlags(bool value) = 0;
    virtual int GetRunIndex() = 0;
    virtual int GetGuessOption() = 0;
    virtual int OuterUpdate(int pass) = 0;
    virtual int GetScaledUnknowns(std::span<double> x) = 0;
    virtual int LetScaledUnknowns(std::span<const double> x) = 0;
    virtual int AssembleResiduals() = 0;
    virtual int InputGuessesbyFile(int number) = 0;
    virtual int InitializeReducedVariables(bool all) = 0;
    virtual int SelfGuessAll() = 0;
    virtual void ClearGuesses() = 0;
    virtual void RestoreGuesses() = 0;
    // Advances every component one time step; the number of components whose
    // step failed.
    virtual int AdvanceTimeStep(bool ok) = 0;
    virtual void FinishRun(int status) = 0;
    // One Newton solve of the full system from x; NRSolve's result (1
    // converged).
    virtual int SolveNewton(std::span<double> x, std::span<double> F, double tolerance, int iterationLimit) = 0;
    // The bounded least-squares fall-back; 0 passed, 1 not. `request` takes
    // the solver's last request code.
    virtual int SolveLeastSquares(std::span<double> x, std::span<const double> lower, std::span<const double> upper,
                                  std::span<double> F, std::span<double> J, int& request) = 0;
    // The bounds of the full model's unknowns in the space the solver sees.
    virtual void CopyBounds(std::span<double> lower, std::span<double> upper) = 0;

    // The check of the state about to be recorded, against the tolerance
    // the last solve met: kStatePassed, kRowsOff (the models are not
    // finished: another pass may settle them) or kStateBroken (a failed
    // evaluation or a value outside its bounds). `message` says what failed.
    // Steps without a network have nothing to check.
    static constexpr int kStatePassed = 0;
    static constexpr int kRowsOff = 1;
    static constexpr int kStateBroken = 2;
    virtual int CheckRecordedState(double /*tolerance*/, std::string& /*message*/) { return kStatePassed; }
    // The variable behind unknown i and its value, for error rows.
    virtual std::string DescribeUnknown(int index) { return "unknown " + std::to_string(index); }
    // The values the components hold, scaled as the unknowns are: where a
    // pass goes on from when an update moved them.
    virtual int GetScaledValues(std::span<double> /*x*/) { return 0; }
};

// What the driver keeps between the runs of a batch.
struct RunState {
    static constexpr double kFirstTolerance = 0.001;
    static constexpr double kToleranceStep = 0.001;
    static constexpr double kLastTolerance = 0.01;
    static constexpr double kDirectTolerance = 0.02;
    // A run that converges only above this tolerance ends with a warning.
    static constexpr double kWarningTolerance = 0.005;
    // Guess files are looked for up to this number.
    static constexpr int kMaxGuessFile = 99;

    int maxPasses = 50;
    int iterationLimit = 300;
    int n = 0;  // unknowns of the full system
    int runCount = 0;
    int transientCount = 0;
    int lastTryCount = 0;
    bool reducedFirst = false;
    bool reducedReady = false;
    double tolerance = kFirstTolerance;
    std::vector<double> x;
    std::vector<double> backup;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<double> F;
    std::vector<double> J;

    // n unknowns, every array zero.
    void Allocate(int count);
    void Free();
};

// Solves one batch run; the run's result (0, 1 or -1).
int SolveRun(RunSteps& steps, RunState& state, ErrLog& log);

// The network's own steps: NRSys001 with NRSolve on the full system and the
// bounded least-squares solver.
class NetworkRunSteps : public RunSteps {
public:
    explicit NetworkRunSteps(NRSys001& network, ErrLog& log) : network_(network), log_(log) {}

    bool HasDirectComponent() override;
    void ClearUpdateCounters() override;
    int StartRun(int index) override;
    void SetCommitFlags(bool value) override;
    int GetRunIndex() override;
    int GetGuessOption() override;
    int OuterUpdate(int pass) override;
    int GetScaledUnknowns(std::span<double> x) override;
    int LetScaledUnknowns(std::span<const double> x) override;
    int AssembleResiduals() override;
    int InputGuessesbyFile(int number) override;
    int InitializeReducedVariables(bool all) override;
    int SelfGuessAll() override;
    void ClearGuesses() override;
    void RestoreGuesses() override;
    int AdvanceTimeStep(bool ok) override;
    void FinishRun(int status) override;
    int SolveNewton(std::span<double> x, std::span<double> F, double tolerance, int iterationLimit) override;
    int SolveLeastSquares(std::span<double> x, std::span<const double> lower, std::span<const double> upper,
                          std::span<double> F, std::span<double> J, int& request) override;
    void CopyBounds(std::span<double> lower, std::span<double> upper) override;
    int CheckRecordedState(double tolerance, std::string& message) override;
    std::string DescribeUnknown(int index) override;
    int GetScaledValues(std::span<double> x) override;

private:
    NRSys001& network_;
    ErrLog& log_;
};

// Bounds of the full model's unknown i as the solver sees it (value /
// scale; a negative scale swaps them).
void ScaledBounds(double lower, double upper, double scale, double& scaledLower, double& scaledUpper);
