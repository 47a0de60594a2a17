/*
 * Registers the switch for the program-wide reset, which sets it to 0.
 */
#include "base/DebugFlag.h"

#include "base/ProgramState.h"

int DebugFlag = 0;

namespace {
const int kResetDebugFlag = RegisterStateReset([] { DebugFlag = 0; });
}
