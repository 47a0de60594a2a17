/*
 * Searches for the driving value that brings RESULT to its target, one step after each complete
 * solve. SelfGuess reads the on switch and RestartSearch puts the start value and bracket in
 * place. OnRunEvent(-1) then calls the derived UpdateDrivingVariable, whose answer of 1 asks for
 * another solve. The base keeps the bracket, the step count and the stopping tests, and the two
 * derived classes differ in how they pick the next driving value.
 */
#include "components/control/Solver1D.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* kDirectionText =
    "searching direction; >=0: target value increases with driving variable; <0: target value decreases "
    "with driving variable";

}  // namespace

// ---- Solver1DBase001 ----------------------------------------------------------

Solver1DBase001::Solver1DBase001()
{
    NeverReduced = true;
    SetResidualCount(0);

    struct Record {
        char Kind;
        const char* Key;
        const char* Description;
    };
    // The row position is the parameter index, so the order must match the enum in the header. The
    // rows fill indices 0 to 11; the derived constructors define what follows.
    static constexpr Record kCommon[] = {
        {'i', "SOLVERON", "1: turn on the solver; others: turn off the solver"},
        {'i', "IDCOMPIN", "ID of the component containing the driving variable or parameter"},
        {'i', "ISPARAMETER", "1: is a parameter; other is a variable"},
        {'i', "IDXIN", "ID of the driving variable or parameter"},
        {'i', "IDCOMPOUT", "ID of the component containing the target variable"},
        {'i', "IDXOUT", "ID of the target variable"},
        {'d', "TORL", "Relative solving tolerance, >=0.001"},
        {'d', "TARGET", "target value to be reached"},
        {'d', "INIVAL", "initial value for the driving variable"},
        {'d', "LOWBOUND", "low bound for the driving variable"},
        {'d', "HIGHBOUND", "high bound for the driving variable"},
        {'i', "MAXITER", "MAX NUMBER OF ITERATIONS, Suggested MAX:30"},
    };
    for (std::size_t i = 0; i < std::size(kCommon); ++i)
        params_[i].Define(kCommon[i].Kind, kNoUnit, kCommon[i].Key, kCommon[i].Description);

    vars_[kDriveVar].Define('i', kNoUnit, "DRIVEVAR", "driving variable");
    vars_[kResult].Define('o', kNoUnit, "RESULT", "result variable");
    for (SolvVariable& v : vars_) v.SetBounds(false, 0.0, 1e20, 0.1);
}

void Solver1DBase001::DeclareRecords(int parameterCount)
{
    // The array has room for the larger solver; the span exposes just the leading part, so the
    // bisection solver shows 13 of the 14.
    LetRecords(vars_, std::span<Parameter>(params_.data(), static_cast<std::size_t>(parameterCount)));
}

void Solver1DBase001::SetDrivingValue(double x)
{
    vars_[kDriveVar].Value = x;
    vars_[kDriveVar].SetFixed(true);
}

void Solver1DBase001::RestartSearch()
{
    // Also resets the probe flag and the warning flag, so a new batch run starts with a probe and
    // may warn once again.
    SetDrivingValue(Par(kInitialValue));
    lowerEnd_ = Par(kLowBound);
    upperEnd_ = Par(kHighBound);
    iterations_ = 0;
    probeNext_ = true;
    shortfallReported_ = false;
}

void Solver1DBase001::ReportShortfall()
{
    // The batch run keeps its status; the row tells how far the search got.
    if (shortfallReported_ || Converged(ResultValue())) return;
    shortfallReported_ = true;
    std::ostringstream message;
    message << Identity() << ": the search ended without reaching its target: TARGET " << Par(kTarget) << ", RESULT "
            << ResultValue() << " at DRIVEVAR " << DrivingValue() << " after " << iterations_ << " steps";
    GetLog().RaiseWarning("Solver1DBase001::OnRunEvent", message.str());
}

int Solver1DBase001::LetCoefficients()
{
    Parameter& tolerance = params_[kTolerance];
    // A tolerance of 0 becomes 0.001; a larger one stays as given.
    tolerance.Value = std::max(tolerance.Value, kMinTolerance);
    RestartSearch();
    return 0;
}

int Solver1DBase001::OnRunEvent(int event, int, int)
{
    switch (event) {
    case 0:
        Refresh = solverOn_;
        return 0;
    case -1: {
        if (!solverOn_) return 0;
        int r = 0;
        // The count rises after the call, so the derived class sees 0 on the first step of a run.
        // With MAXITER 30 there are at most 30 updates; the event after that leaves r at 0 and
        // ends the search.
        if (iterations_ < Par(kMaxIter)) {
            r = UpdateDrivingVariable();
            ++iterations_;
        }
        if (r == 0) ReportShortfall();
        return r;
    }
    case -2:
        // The step count and bracket must return to their start here, or the next search would
        // inherit a narrowed bracket and a used-up count.
        RestartSearch();
        return 0;
    default:
        return 0;
    }
}

int Solver1DBase001::SelfGuess()
{
    solverOn_ = Par(kSolverOn) == 1.0;
    Refresh = solverOn_;
    return 0;
}

bool Solver1DBase001::WideBracket() const
{
    // The scale comes from the original bounds and the width from the moving ends. With bounds 0
    // and 100, the bracket is wide while it exceeds 0.5.
    const double sum = Par(kHighBound) + Par(kLowBound);
    const double width = upperEnd_ - lowerEnd_;
    // Bounds symmetric about zero give no scale: any width counts as wide.
    if (sum == 0.0) return width != 0.0;
    return std::fabs(width / sum) > 0.005;
}

bool Solver1DBase001::Converged(double result) const
{
    const double target = Par(kTarget);
    const double tolerance = Par(kTolerance);
    // A target of 200 with tolerance 0.001 accepts results less than 0.2 away. Near zero the
    // division would blow up, so an absolute distance is used, 0.002 at the smallest tolerance.
    if (std::fabs(target) > 1e-5) return std::fabs((result - target) / target) < tolerance;
    return std::fabs(result - target) < 2.0 * tolerance;
}

// ---- SolverBisection001 -------------------------------------------------------

SolverBisection001::SolverBisection001()
{
    TypeID = kTypeNumber;
    params_[kDirection].Define('i', kNoUnit, "DIREC", kDirectionText);
    DeclareRecords(13);
}

int SolverBisection001::UpdateDrivingVariable()
{
    const double x = DrivingValue();
    const double r = ResultValue();
    const bool rising = IntPar(kDirection) >= 0;
    // Both tests judge the bracket as it stood before this solve.
    const bool goOn = WideBracket() && !Converged(r);

    const bool tooHigh = r > Par(kTarget);
    // One comparison covers four cases: too high on a rising target and not too high on a falling
    // one both mean the answer lies below x. With target 50, rising, bounds 0 and 100, and 70
    // found at 30, the upper end becomes 30 and the next try 15.
    if (tooHigh == rising) upperEnd_ = x;
    else lowerEnd_ = x;

    // DRIVEVAR stays untouched at the end, so it still belongs to the RESULT just solved.
    if (!goOn) return 0;
    SetDrivingValue(0.5 * (lowerEnd_ + upperEnd_));
    return 1;
}

std::string SolverBisection001::GetTitle() const
{
    return "SOLVER\tBISECTION SOLVER; VARY THE DRIVING VARAIBLE AND MATCH THE RESULT TO THE TARGET VALUE";
}

// ---- SolverNRBound1D001 -------------------------------------------------------

SolverNRBound1D001::SolverNRBound1D001()
{
    TypeID = kTypeNumber;
    params_[kStep].Define('d', kNoUnit, "STEP", "Step of independent variable change for calculating derivative");
    params_[kDirection].Define('i', kNoUnit, "DIREC", kDirectionText);
    DeclareRecords(14);
}

int SolverNRBound1D001::UpdateDrivingVariable()
{
    const double x = DrivingValue();
    const double e = ResultValue() - Par(kTarget);
    // The old pair must move first, since the secant needs the solve before this one.
    previousX_ = currentX_;
    previousError_ = currentError_;
    currentX_ = x;
    currentError_ = e;
    const bool wide = WideBracket();

    const bool rising = IntPar(kDirection) > 0;
    // An error of exactly zero moves neither end.
    if (e > 0.0) {
        if (rising) upperEnd_ = x;
        else lowerEnd_ = x;
    } else if (e < 0.0) {
        if (rising) lowerEnd_ = x;
        else upperEnd_ = x;
    }

    // The probe: one step up, or down when that would leave the bracket, or
    // halfway to zero when the step would cross it.
    const double step = Par(kStep);
    // The bracket has just been narrowed, so with a positive STEP a probe from the upper end goes
    // down. From x 0.3 with step 0.5 and upper end 0.6, 0.8 is too far and -0.2 changes sign, so
    // the probe becomes 0.15.
    double next = x + step;
    if (next > upperEnd_) next = x - step;
    if (x * next < 0.0) next = 0.5 * x;

    const int result = Converged(ResultValue()) ? 0 : (wide ? 1 : 0);
    if (result == 1) {
        // The flag makes probes and secant steps alternate, starting with a probe because no
        // earlier point of this run exists.
        if (iterations_ == 0 || probeNext_) {
            probeNext_ = false;
        } else {
            probeNext_ = true;
            const double dx = x - previousX_;
            double slope = dx != 0.0 ? (e - previousError_) / dx : 0.0;
            // Limits how flat a nonzero slope may be while keeping its sign, which bounds the step
            // length. A slope of exactly zero divides to infinity and is caught by the bracket
            // test below.
            if (slope > 0.0 && slope < kMinSlope) slope = kMinSlope;
            else if (slope < 0.0 && slope > -kMinSlope) slope = -kMinSlope;
            // With error 6 at 10 and error 4 at the probe 9, the slope is 2 and the next value 9 -
            // 4 / 2 = 7.
            next = (dx != 0.0 && std::isfinite(slope)) ? x - e / slope : std::nan("");
        }
    }

    // Steps outside the bracket go to its midpoint, or halfway towards zero
    // from the end they passed when the bracket straddles zero. A secant
    // through two points at the same driving value has no slope at all; its
    // step goes to the midpoint as well.
    if (std::isnan(next)) {
        next = 0.5 * (lowerEnd_ + upperEnd_);
    } else if (next > upperEnd_ || next < lowerEnd_) {
        // For a bracket of -10 to 40, a step to 50 becomes 20 and a step to -12 becomes -5, so the
        // sign of the step is kept.
        if (lowerEnd_ * upperEnd_ >= 0.0) next = 0.5 * (lowerEnd_ + upperEnd_);
        else next = next > upperEnd_ ? 0.5 * upperEnd_ : 0.5 * lowerEnd_;
    }

    if (result == 1) SetDrivingValue(next);
    return result;
}

std::string SolverNRBound1D001::GetTitle() const
{
    return "SOLVER\tNEWTON SOLVER W BOUNDS; VARY THE DRIVING VARAIBLE AND MATCH THE RESULT TO THE TARGET VALUE";
}
