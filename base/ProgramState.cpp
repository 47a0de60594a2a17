/*
 * Keeps the reset functions in a function-local static, created on first use, so registrations
 * made during static initialisation find it ready.
 */
#include "base/ProgramState.h"

#include <vector>

namespace {
std::vector<StateResetFn>& Resets()
{
    static std::vector<StateResetFn> resets;
    return resets;
}
}  // namespace

int RegisterStateReset(StateResetFn fn)
{
    Resets().push_back(fn);
    return static_cast<int>(Resets().size());
}

void ResetProgramState()
{
    for (StateResetFn fn : Resets()) fn();
}
