#pragma once
// Component doubles and helpers of the numbering, assembly, guess and
// least-squares tests.

#include <array>
#include <span>
#include <string>

#include "base/Component001.h"
#include "base/ErrLog.h"
#include "network/NRSys001.h"

namespace asmtest {

constexpr int kFreeType = 911;  // reducible
constexpr int kKeptType = 912;  // never reduced

// Six values X0..X5 [no unit] with bounds -1e20 .. 1e20 and a step of 1e-7;
// the first COUNT of them are free (the others fixed at 0), no ports.
// Two reduced variables M0, M1.
// Parameters:
//   0 COUNT   free values (1 when not given)
//   1 MODE    0 no equations
//             1 two equations: X0 + X1 - 3 (scale 100), X0 - X1 - 1
//               (scale 1e-6, which the solvers replace by 1)
//             2 no equations; AdjustSolvVector reports a change every time
//             3 one equation whose residual is infinite
//             4 no equations; LetReducedVariables reports a change every time
//             5 one equation X0 - 1 whose partials fail
//   2 GUESS   SelfGuess gives every free value without a guess this guess
//   3 SKIP    ... except the value of this index
//   4 UPDATE  result of UpdateModel (0 when not given)
class FreeDouble : public Component001 {
public:
    explicit FreeDouble(bool kept);
    int LetCoefficients() override;
    int SelfGuess() override;
    int UpdateModel(int pass) override;
    int CalcResiduals() override;
    int GetPartials(PartialMatrix& partials) override;
    int AdjustSolvVector(std::span<double> x) override;
    int LetReducedVariables(std::span<double> x) override;
    int ProcessOutputs() override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    std::string GetTitle() const override { return "TEST\tfree values"; }

    SolvVariable& X(int i) { return vars_.at(static_cast<std::size_t>(i)); }
    SolvVariable& M(int i) { return reduced_.at(static_cast<std::size_t>(i)); }

    int AdjustCalls = 0;
    int ReducedCalls = 0;
    int UpdateCalls = 0;
    int ProcessCalls = 0;
    int SelfGuessCalls = 0;
    std::string InitializeCalls;  // "index:guess " per call

private:
    int Mode() const { return params_[1].IntValue; }
    std::array<SolvVariable, 6> vars_;
    std::array<SolvVariable, 2> reduced_;
    std::array<Parameter, 5> params_;
};

void RegisterAssemblyDoubles();

// The component of `net` at `index` as a FreeDouble (a test failure and null
// when it is none).
FreeDouble* Free(NRSys001& net, int index);
// The solving variable `var` of component `component`.
SolvVariable& Var(NRSys001& net, int component, int var);

// Network of a fixture under tests/fixtures/assembly, built with its own log.
class BuiltSystem {
public:
    BuiltSystem();
    // Build's result.
    int Build(const std::string& fixture);
    NRSys001 net;
    ErrLog log;
};

// NRSolve callback on the model the network is in (full: scaled unknowns;
// reduced mode: the reduced unknowns), dividing by the residual scales as
// the run driver does.
void SolverCallback(int* n, const double* x, double* F, double* J, int* ld, int* mode, void* user, int* status);

// NRSolve on the full model from the network's guesses with a tight
// tolerance; NRSolve's result. The solution is loaded into the components.
int SolveFull(NRSys001& net, double tolerance = 1e-12);

}  // namespace asmtest
