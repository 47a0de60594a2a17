/*
 * Holds the debug switch and block counters, and registers their return to zero.
 */
#include "system/DebugFlags.h"

#include "base/ProgramState.h"

int DebugWriteSwitch = 0;
int DebugResidualBlocks = 0;
int DebugPartialBlocks = 0;

namespace {
const int kResetDebug = RegisterStateReset([] {
    DebugWriteSwitch = 0;
    DebugResidualBlocks = 0;
    DebugPartialBlocks = 0;
});
}
