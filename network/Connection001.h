#pragma once
// Connection001: a link of two solving variables (its ends) that the system
// solves as one quantity.
//
// In the full model both ends share one unknown, so a link adds no equation.
// An end that is fixed or an output is the link's given end: connecting it
// fixes both ends. Connecting intersects the two ranges (in common units);
// ends of different internal units, or ranges without a common part, are
// refused. In the reduced model a link is classified into one of the modes
// below and then shares a reduced unknown, becomes an equation, or passes a
// value from one end to the other.
//
// Every comparison and copy between the ends goes through the ends' internal
// units (UnitType::Convert).

#include "base/ErrLog.h"
#include "base/Parameter.h"
#include "base/ResidualVector.h"

class Connection001 {
public:
    // Reduced-model modes.
    static constexpr int kUndecided = 0;
    static constexpr int kSharedUnknown = 1;  // both ends share a reduced unknown
    static constexpr int kBothComputed = 2;   // an equation: both ends computed
    static constexpr int kGiven = 3;          // both ends given
    static constexpr int kOneComputed = 4;    // an equation: one computed, one unknown
    static constexpr int kPassForward = 5;    // end 0's value goes to end 1
    static constexpr int kPassBack = 6;       // end 1's value goes to end 0
    static constexpr double kNoValue = -9999999999.0;

    Connection001() = default;
    Connection001(const Connection001&) = delete;
    Connection001& operator=(const Connection001&) = delete;

    // ---- Building -------------------------------------------------------------

    // Adds v as the next end. -1 after an error row for a third end, for two
    // ends of different internal units and for two ranges without a common
    // part; else 0.
    int ConnectVariable(SolvVariable* v);
    void SetErrLog(ErrLog* log) { log_ = log; }

    SolvVariable* GetEnd(int i) const { return i == 0 ? end_[0] : i == 1 ? end_[1] : nullptr; }
    int GetEndCount() const { return endCount_; }
    int GetGivenEnd() const { return givenEnd_; }

    // ---- Full model -----------------------------------------------------------

    int EquationCount() const { return 0; }
    bool HasGivenEnd() const { return hasGivenEnd_; }
    // Shared index: end 1's current index, else end 0's, else the next one.
    void AssignSolvingIDs(int* counter);
    bool StartChain();
    void ExtendChain(int* count);
    void NumberChain(int index);
    void ClearChain();
    void FixIfGivenEnd();
    int GetResiduals(ResidualVector&) { return 0; }
    int GetPartials(PartialMatrix&) { return 0; }

    // ---- Reduced model --------------------------------------------------------

    int ClassifyReduced(bool final);
    void SetClassified(bool flag) { classified_ = flag; }
    bool IsClassified() const { return classified_; }
    int GetReducedMode() const { return reducedMode_; }
    int ReducedEquationCount() const;
    void AssignReducedIDs(int* counter);
    int GetReducedResiduals(ResidualVector& residuals);
    void PassReducedValue();
    void AverageReducedValue();

    // ---- Guesses --------------------------------------------------------------

    void PropagateGuess();
    void ClearGuessPropagated() { guessPropagated_ = false; }
    bool IsGuessPropagated() const { return guessPropagated_; }

    double GetLastPropagatedValue() const { return lastPropagated_; }
    void SetLastPropagatedValue(double v) { lastPropagated_ = v; }

private:
    ErrLog& Log() const { return log_ != nullptr ? *log_ : HXErrLog; }
    bool BothConnected() const { return endCount_ == 2 && end_[0] != nullptr && end_[1] != nullptr; }
    double ResidualScale();

    SolvVariable* end_[2] = {nullptr, nullptr};
    int givenEnd_ = -1;
    int endCount_ = 0;
    bool hasGivenEnd_ = false;
    bool guessPropagated_ = false;
    bool classified_ = false;
    double residualScale_[2] = {1.0, 0.0};
    int reducedMode_ = kUndecided;
    ErrLog* log_ = nullptr;
    double lastPropagated_ = kNoValue;
};
