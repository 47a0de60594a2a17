/*
 * Declares records and applies the rules by which a solver variable takes new values. A first
 * guess is clamped, becomes value, guess and scale, and shuts out further guesses until the
 * initialised mark is cleared. Between solves, updates report whether the value moved enough to
 * need another pass. A fixed variable keeps its value through these steps, but not through a
 * return to a remembered guess.
 */
#include "base/Parameter.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/ErrLog.h"

void Parameter::Define(char kind, const UnitType& internalUnit, const std::string& key,
                       const std::string& description)
{
    Kind = kind;
    Key = key;
    Description = description;

    // Saved now because InputUnit is overwritten two lines down.
    const int earlierCode = InputUnit.Code;
    InternalUnit = internalUnit;
    InputUnit = internalUnit;
    // A file may have chosen the input unit before the record was declared
    // again; keep that choice while it still fits the quantity.
    if (earlierCode != -1 && earlierCode != internalUnit.Code &&
        CategoryOfCode(earlierCode) == internalUnit.Category)
        InputUnit.Code = earlierCode;
}

void SolvVariable::SetBounds(bool computedOutput, double lower, double upper, double step)
{
    ComputedOutput = computedOutput;
    Lower = lower;
    Upper = upper;
    SetStep(step);
}

void SolvVariable::SetStep(double step)
{
    // Negative steps are accepted; only zero, infinities and NaN are refused.
    if (step == 0.0 || !std::isfinite(step)) {
        std::ostringstream msg;
        msg << "finite-difference step " << step << " refused for " << Key << "; keeping " << step_;
        HXErrLog.RaiseWarning("SolvVariable::SetStep", msg.str());
        return;
    }
    step_ = step;
}

double SolvVariable::SetGuess(double x)
{
    // For a NaN both comparisons are false, so the result is Lower.
    const double clamped = x > Upper ? Upper : std::max(Lower, x);
    if (Fixed || Initialized) return clamped;

    Value = clamped;
    Guess = clamped;
    // The solver divides by the scale: keep its magnitude within 1e-8 .. 1e8.
    double scale = clamped;
    // The sign is kept and zero counts as positive: 0 gives 1e-8, and -3e9 gives -1e8.
    if (scale >= 0.0 && scale < 1e-8) scale = 1e-8;
    else if (scale < 0.0 && scale > -1e-8) scale = -1e-8;
    else if (scale > 1e8) scale = 1e8;
    else if (scale < -1e8) scale = -1e8;
    Scale = scale;
    Initialized = true;
    // The first guess accepted after SetRemember is the one kept; later guesses do not replace it.
    if (Remember && !Remembered) {
        RememberedScale = Scale;
        RememberedGuess = clamped;
        Remembered = true;
    }
    return clamped;
}

bool SolvVariable::Moves(double x) const
{
    if (Fixed) return false;
    // Distance means nothing for non-finite numbers: a NaN on either side counts as moved, two
    // equal infinities do not.
    if (!std::isfinite(x) || !std::isfinite(Value)) return x != Value;
    // With scale 5 and value 5 the threshold is 0.001 * 50 = 0.05, so 5.04 has not moved and 5.06
    // has.
    return std::fabs(x - Value) > 0.001 * std::max(10.0 * std::fabs(Scale), std::fabs(Value));
}

bool SolvVariable::Reguess(double x)
{
    // Judged before SetGuess replaces the scale.
    const bool moved = Moves(x > Upper ? Upper : std::max(Lower, x));
    // Without this, SetGuess would only return the clamped number and store nothing.
    SetInitialized(false);
    SetGuess(x);
    return moved;
}

bool SolvVariable::TakeValue(double x)
{
    if (Fixed) return false;
    const bool moved = Moves(x);
    // Unlike Reguess, this neither clamps to the bounds nor touches guess and scale.
    Value = x;
    return moved;
}

void SolvVariable::RestoreGuess()
{
    // Only a guess that was actually remembered can be restored; otherwise
    // the value would become the unset guess -1000.
    if (!Remember || !Remembered) return;
    Value = RememberedGuess;
    Guess = RememberedGuess;
    Scale = RememberedScale;
    if (!Fixed) Initialized = true;
}

void SolvVariable::Reset()
{
    // A default-constructed variable supplies the start values, so they are stated only in the
    // class. Value, bounds and units belong to the Parameter part and stay as they are.
    const SolvVariable fresh;
    CurrentIndex = fresh.CurrentIndex;
    DirectValue = fresh.DirectValue;
    Guess = fresh.Guess;
    step_ = fresh.step_;
    Fixed = fresh.Fixed;
    Connected = fresh.Connected;
    Initialized = fresh.Initialized;
    ComputedOutput = fresh.ComputedOutput;
    FixedOutput = fresh.FixedOutput;
    FullIndex = fresh.FullIndex;
    ReducedIndex = fresh.ReducedIndex;
    ReducedComputed = fresh.ReducedComputed;
    ReducedConnected = fresh.ReducedConnected;
    ChainMark = fresh.ChainMark;
    Scale = fresh.Scale;
    RememberedScale = fresh.RememberedScale;
    Remember = fresh.Remember;
    RememberedGuess = fresh.RememberedGuess;
    Remembered = fresh.Remembered;
}

void DefineParameters(std::span<Parameter> params, std::span<const ParameterRow> rows)
{
    // Rows may come in any order, but each index must lie inside params.
    for (const ParameterRow& r : rows)
        params[static_cast<std::size_t>(r.index)].Define(r.kind, kNoUnit, r.key, r.description);
}
