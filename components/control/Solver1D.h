#pragma once
// One-dimensional solver components: an outer search wrapped around the whole
// system solve. The component varies one input of another component (the
// driving record: a parameter or a solving variable) until one solved value
// of another component (the target variable) reaches a target value. Every
// evaluation is a complete solve of the current batch run; after each solve
// the run side copies the target variable into RESULT and calls
// OnRunEvent(-1); a result of 1 asks for the same batch run to be solved
// again with the new DRIVEVAR, which the run side pushes into the driving
// record before the solve.
//
// Ports: none.
// Equations: none (the components add nothing to the system of equations;
//   "y" in the direct-calculation field of the C row has no effect).
// Parameters (all without unit; unset until the system file sets them):
//   0 SOLVERON    [-]  1 turns the solver on, anything else leaves it off
//   1 IDCOMPIN    [-]  id of the component holding the driving record
//   2 ISPARAMETER [-]  1: the driving record is a parameter, else a variable
//   3 IDXIN       [-]  index of the driving record
//   4 IDCOMPOUT   [-]  id of the component holding the target variable
//   5 IDXOUT      [-]  index of the target variable
//   6 TORL        [-]  relative tolerance, raised to at least 0.001
//   7 TARGET      [-]  value the target variable must reach
//   8 INIVAL      [-]  first value of the driving record in every batch run
//   9 LOWBOUND    [-]  lower end of the search bracket
//  10 HIGHBOUND   [-]  upper end of the search bracket
//  11 MAXITER     [-]  at most this many search steps per batch run
//  12 SolverBisection001: DIREC (>= 0 the target rises with the driver)
//     SolverNRBound1D001: STEP, the probe step of the driving record
//  13 SolverNRBound1D001: DIREC (> 0 the target rises with the driver)
// Variables (no unit, never solved for: fixed whenever written):
//   0 DRIVEVAR [-]  the value pushed into the driving record
//   1 RESULT   [-]  the solved value of the target variable
//
// Convergence: |(RESULT - TARGET) / TARGET| < TORL, or |RESULT - TARGET| <
// 2 TORL when |TARGET| <= 1e-5. The search also stops when the bracket is
// narrower than 0.005 of (HIGHBOUND + LOWBOUND), or after MAXITER steps; a
// search that stops so before it has converged writes a warning row with
// TARGET and the RESULT reached (the batch run keeps its status).

#include <array>

#include "base/Component001.h"

class Solver1DBase001 : public Component001 {
public:
    // Parameter indices.
    enum : int {
        kSolverOn = 0,
        kIdCompIn = 1,
        kIsParameter = 2,
        kIdxIn = 3,
        kIdCompOut = 4,
        kIdxOut = 5,
        kTolerance = 6,
        kTarget = 7,
        kInitialValue = 8,
        kLowBound = 9,
        kHighBound = 10,
        kMaxIter = 11,
    };
    // Variable indices.
    enum : int { kDriveVar = 0, kResult = 1 };
    static constexpr int kParameterRoom = 14;
    static constexpr double kMinTolerance = 0.001;

    Solver1DBase001();

    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    int SelfGuess() override;
    int Calculate() override { return 0; }
    int GetPartials(PartialMatrix&) override { return 0; }
    int CalcResiduals() override { return 0; }

    // Judges RESULT, narrows the bracket and, when the search goes on, writes
    // the next DRIVEVAR; 1 asks for another solve of the batch run, 0 done.
    virtual int UpdateDrivingVariable() = 0;

    bool IsSolverOn() const { return solverOn_; }
    double GetLowerEnd() const { return lowerEnd_; }
    double GetUpperEnd() const { return upperEnd_; }
    int GetIterationCount() const { return iterations_; }

protected:
    // Hands the base `parameterCount` of the parameter room.
    void DeclareRecords(int parameterCount);
    // DRIVEVAR := x, fixed.
    void SetDrivingValue(double x);
    // Back to the start of a search: DRIVEVAR at INIVAL, the bracket at the
    // bounds, no steps made.
    void RestartSearch();
    // The bracket is still wider than 0.005 of the bound sum (with a bound
    // sum of 0: while it has any width).
    bool WideBracket() const;
    bool Converged(double result) const;
    // A warning row, once per batch run, when the search has ended (bracket
    // closed or MAXITER steps made) with RESULT still off its TARGET.
    void ReportShortfall();

    double DrivingValue() const { return vars_[kDriveVar].Value; }
    double ResultValue() const { return vars_[kResult].Value; }
    double Par(int i) const { return params_[static_cast<std::size_t>(i)].Value; }
    int IntPar(int i) const { return params_[static_cast<std::size_t>(i)].IntValue; }

    std::array<SolvVariable, 2> vars_;
    std::array<Parameter, kParameterRoom> params_;
    bool solverOn_ = false;
    bool probeNext_ = true;
    double upperEnd_ = 0.0;
    double lowerEnd_ = 0.0;
    int iterations_ = 0;
    bool shortfallReported_ = false;
};

// SolverBisection001 (type -200): halves the bracket after every solve.
// Parameter 12 DIREC [-]: >= 0 RESULT rises with DRIVEVAR, < 0 it falls (an
// unset DIREC counts as falling). The first solve of a batch run is made at
// INIVAL; the bounds are not checked to bracket the target.
// System file: tests/fixtures/parametric/bisection.sys
class SolverBisection001 : public Solver1DBase001 {
public:
    static constexpr int kTypeNumber = -200;
    static constexpr int kDirection = 12;

    SolverBisection001();
    int UpdateDrivingVariable() override;
    std::string GetTitle() const override;
};

// SolverNRBound1D001 (type -201): a bounded secant-Newton search that spends
// two solves per Newton step: a probe at DRIVEVAR +/- STEP, then a secant step
// through the probe and the point before it; steps that leave the bracket go
// to its midpoint (or halfway to zero when the bracket straddles zero).
// Parameters 12 STEP [-], the probe step; 13 DIREC [-]: > 0 RESULT rises with
// DRIVEVAR, <= 0 it falls.
// System file: examples/basic/plate.sys
class SolverNRBound1D001 : public Solver1DBase001 {
public:
    static constexpr int kTypeNumber = -201;
    static constexpr int kStep = 12;
    static constexpr int kDirection = 13;
    static constexpr double kMinSlope = 1e-5;

    SolverNRBound1D001();
    int UpdateDrivingVariable() override;
    std::string GetTitle() const override;

private:
    // The last two (DRIVEVAR, RESULT - TARGET) pairs; the secant step uses
    // them, and the first step of every batch run is a probe, so they need
    // no reset between runs.
    double previousX_ = 0.0;
    double previousError_ = 0.0;
    double currentX_ = 0.0;
    double currentError_ = 0.0;
};
