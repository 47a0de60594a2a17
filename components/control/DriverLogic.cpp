/*
 * Switches a driven input between two values according to a condition on a watched result, and can
 * end the stepping some steps after the condition is met. LetCoefficients supplies the starting
 * value; each later change comes through OnRunEvent, which calls UpdateDrivingVariable when the
 * solver is on. The latch and the met count carry over between steps.
 */
#include "components/control/DriverLogic.h"

DriverLogic001::DriverLogic001()
{
    TypeID = kTypeNumber;
    struct Record {
        char Kind;
        const char* Key;
        const char* Description;
    };
    static constexpr Record kOwn[] = {
        {'d', "BAND", "dead band."},
        {'d', "TARGET", "target value for evaluation."},
        {'d', "INIVAL", "initial value for the driving variable"},
        {'d', "COND_MET", "value of driving variable if the condition is met."},
        {'d', "COND_UNMET", "value of driving variable if the condition is NOT met."},
        {'i', "TERMINATIONSTEPS", "number of steps to terminate after the condition is met; -1: don't terminate."},
        {'i', "LOGIC",
         "-1: < target; 0: within target +/- dead band; 1: >target; -2: cooling with upper band; 2 heating with "
         "lower band"},
    };
    // Rows are placed by position from index 6, so the table must keep the order of the index
    // constants in the header.
    for (std::size_t i = 0; i < std::size(kOwn); ++i)
        params_[kBand + i].Define(kOwn[i].Kind, kNoUnit, kOwn[i].Key, kOwn[i].Description);
    DeclareRecords(13);
    // A time-stepped component from the start: the batch runs are its steps.
    TransientCount = 1;
    Running = 1;
}

int DriverLogic001::LetCoefficients()
{
    SetDrivingValue(Par(kLogicInitialValue));
    return 0;
}

int DriverLogic001::OnRunEvent(int event, int, int)
{
    if (event == 0) {
        Refresh = solverOn_;
        return 0;
    }
    if (event == -1 && solverOn_) return UpdateDrivingVariable();
    return 0;
}

bool DriverLogic001::ConditionMet(double r)
{
    const double t = Par(kLogicTarget);
    const double b = Par(kBand);
    switch (IntPar(kLogic)) {
    case 0: return t - b <= r && r <= t + b;
    case 1: return r >= t;
    case -1: return r <= t;
    case 2: {
        // With target 70 and band 2, heating starts below 68 and then holds through 70. The latch
        // remembers which side the value came from, which prevents rapid switching inside the
        // band.
        const bool met = r < t - b || (r <= t && latch_ == 1);
        latch_ = met ? 1 : 0;
        return met;
    }
    case -2: {
        const bool met = r > t + b || (r >= t && latch_ == -1);
        latch_ = met ? -1 : 0;
        return met;
    }
    default: return false;
    }
}

int DriverLogic001::UpdateDrivingVariable()
{
    if (!ConditionMet(ResultValue())) {
        SetDrivingValue(Par(kCondUnmet));
        return 0;
    }
    SetDrivingValue(Par(kCondMet));
    // With n = 2 the first and second met steps keep Running at 1 and the third clears it; n = 0
    // clears it at the first.
    const int n = IntPar(kTerminationSteps);
    if (n < 0) {
        Running = 1;
        metCount_ = 0;
    } else {
        // The time-step pass of this run came first, so the component keeps
        // running for the first n met steps and stops at the next one.
        if (IsStepped()) Running = metCount_ < n ? 1 : 0;
        ++metCount_;
    }
    return 0;
}

std::string DriverLogic001::GetTitle() const
{
    return "LOGIC DRIVER, CHANGE DRIVING VARIABLE UPON CONDITIONS";
}
