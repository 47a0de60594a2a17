#pragma once
// Reading and setting a component's records by index in component tests.

#include "base/Component001.h"

namespace comptest {

inline SolvVariable& Var(Component001& c, int index)
{
    bool ok = false;
    return c.GetSolvVariable(index, ok);
}

inline double Value(Component001& c, int index)
{
    return Var(c, index).Value;
}

// The variable's value, given (fixed) or not.
inline void Set(Component001& c, int index, double value, bool fixed = false)
{
    SolvVariable& v = Var(c, index);
    v.Value = value;
    v.SetFixed(fixed);
}

// A parameter's double and int values, as a P row of either kind sets them.
inline void SetParam(Component001& c, int index, double value)
{
    bool ok = false;
    Parameter& p = c.GetParameter(index, ok);
    p.Value = value;
    p.IntValue = static_cast<int>(value);
}

}  // namespace comptest
