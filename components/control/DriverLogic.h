#pragma once
// DriverLogic001 (type -202): a controller for time-stepped runs. After each
// batch run (one time step) it compares a solved value of another component
// with a target by the chosen logic and sets one input of another component
// to one of two values for the next step. It can end the time-stepped
// simulation a given number of steps after its condition is first met.
//
// It uses the driving machinery of the one-dimensional solvers: the run side
// pushes DRIVEVAR into parameter or variable IDXIN of component IDCOMPIN
// before every solve, and after the time-step pass copies variable IDXOUT of
// component IDCOMPOUT into RESULT and calls OnRunEvent(-1). It never asks for
// a batch run to be repeated.
//
// Ports: none.
// Equations: none.
// Parameters (all without unit; unset until the system file sets them):
//   0 SOLVERON    [-]  1 turns the driver on
//   1 IDCOMPIN    [-]  id of the component holding the driven record
//   2 ISPARAMETER [-]  1: the driven record is a parameter, else a variable
//   3 IDXIN       [-]  index of the driven record
//   4 IDCOMPOUT   [-]  id of the component holding the watched variable
//   5 IDXOUT      [-]  index of the watched variable
//   6 BAND        [-]  dead band b
//   7 TARGET      [-]  target t
//   8 INIVAL      [-]  DRIVEVAR before the first evaluation
//   9 COND_MET    [-]  DRIVEVAR while the condition is met
//  10 COND_UNMET  [-]  DRIVEVAR while it is not
//  11 TERMINATIONSTEPS [-]  stop running at the (n+1)-th met step; -1 never
//  12 LOGIC       [-]  condition on r = RESULT:
//       0: t - b <= r <= t + b     1: r >= t     -1: r <= t
//       2 (heating, latched): r < t - b, or r <= t while latched on
//      -2 (cooling, latched): r > t + b, or r >= t while latched on
//       any other value: never met
// Variables (no unit, fixed whenever written):
//   0 DRIVEVAR [-]  the value pushed into the driven record
//   1 RESULT   [-]  the watched value
// The component is transient from construction, so a system holding it is
// stepped in time; the latch and the count of met steps persist for the
// whole simulation (the count is of all met steps, not consecutive ones).
// System file: tests/fixtures/parametric/logic.sys

#include "components/control/Solver1D.h"

class DriverLogic001 : public Solver1DBase001 {
public:
    static constexpr int kTypeNumber = -202;
    enum : int {
        kBand = 6,
        kLogicTarget = 7,
        kLogicInitialValue = 8,
        kCondMet = 9,
        kCondUnmet = 10,
        kTerminationSteps = 11,
        kLogic = 12,
    };

    DriverLogic001();

    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    int UpdateDrivingVariable() override;
    std::string GetTitle() const override;

    int GetMetCount() const { return metCount_; }
    // 1 latched on for heating, -1 for cooling, 0 off.
    int GetLatch() const { return latch_; }

private:
    bool ConditionMet(double r);

    int metCount_ = 0;
    int latch_ = 0;
};
