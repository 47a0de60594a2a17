#pragma once
// TransferVal001: a value carried from one component quantity (the source,
// end 0) to another (the target, end 1) between solves, outside the system of
// equations.
//
// Modes, by the row that made the transfer:
//   'T' the target takes the source's value (converted to the target's unit
//       and clamped to [lower, upper]) at every update;
//   'G' as 'T' for the first six updates after the run's inputs were loaded,
//       then the value only seeds the target's guess;
//   'D' bisection: after each run the source is moved inside its bracket
//       until the target reaches the target value; a bracket whose two ends
//       are equal makes it act as 'T'.

#include "base/ErrLog.h"
#include "base/Parameter.h"

class TransferVal001 {
public:
    static constexpr double kNoValue = -9999999999.0;

    TransferVal001() = default;
    TransferVal001(const TransferVal001&) = delete;
    TransferVal001& operator=(const TransferVal001&) = delete;

    // First the source, then the target; -1 after an error row for a third
    // end, else 0. A solving variable is remembered as such, so that a guess
    // transfer can seed its guess.
    int ConnectVariable(Parameter* end);
    int ConnectVariable(SolvVariable* end);

    void SetErrLog(ErrLog* log) { log_ = log; }
    void SetMode(char mode) { mode_ = mode; }
    void SetTarget(double value) { targetValue_ = value; }
    // a < b: range [a, b], direction 1; a > b: range [b, a], direction -1;
    // a = b: range unchanged, direction 0. The bounds become the range.
    // Without keepDirection the direction is 0 afterwards.
    void SetRange(double a, double b, bool keepDirection);

    // One plain transfer; true when the target moved by more than 1 %.
    bool Update(int pass);
    // One bisection step after a solve: the bracket takes the solved source
    // value; while the bisection must go on (true) the source moves to the
    // bracket's midpoint, else it stays at the solved value. A search that
    // stops short of its target says so with a warning row, once per run.
    bool Bisect();

    // Back to the start of a run: pass counter 0, bounds the range again.
    void ResetPassCounter() { passCounter_ = 0; }
    void ResetBracket()
    {
        lower_ = rangeLower_;
        upper_ = rangeUpper_;
        stopReported_ = false;
    }

    char GetMode() const { return mode_; }
    int GetDirection() const { return direction_; }
    int GetEndCount() const { return endCount_; }
    int GetUnitRelation() const { return unitRelation_; }
    int GetPassCounter() const { return passCounter_; }
    double GetLower() const { return lower_; }
    double GetUpper() const { return upper_; }
    double GetRangeLower() const { return rangeLower_; }
    double GetRangeUpper() const { return rangeUpper_; }
    double GetTarget() const { return targetValue_; }
    double GetPrevious() const { return previous_; }
    Parameter* GetSource() const { return ends_[0]; }
    Parameter* GetTargetEnd() const { return ends_[1]; }

private:
    int Connect(Parameter* end, SolvVariable* variable);
    ErrLog& Log() const { return log_ != nullptr ? *log_ : HXErrLog; }

    double previous_ = kNoValue;
    Parameter* ends_[2] = {nullptr, nullptr};
    SolvVariable* variables_[2] = {nullptr, nullptr};  // the ends that are solving variables
    int endCount_ = 0;
    int unitRelation_ = 0;
    int passCounter_ = 0;
    ErrLog* log_ = nullptr;
    int direction_ = 0;
    double lower_ = -1e20;
    double upper_ = 1e20;
    double rangeLower_ = -1e20;
    double rangeUpper_ = 1e20;
    double targetValue_ = -9999999.0;
    char mode_ = 'T';
    bool stopReported_ = false;  // this run's search has ended short of its target
};
