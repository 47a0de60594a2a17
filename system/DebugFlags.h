#pragma once
// Debugging switches of the run driver. DEBUG in the control file sets
// DebugFlag (base/DebugFlag.h); while it is set, every Newton solve of the
// full system appends its residual blocks and its first Jacobian to
// "Residuals.xls" and "Partials.xls" and traces the guesses in
// "Guesses.xls". DebugWriteSwitch is on only during a full-system Newton
// solve.

#include "base/DebugFlag.h"

extern int DebugWriteSwitch;
// Blocks written so far to "Residuals.xls" and to "Partials.xls".
extern int DebugResidualBlocks;
extern int DebugPartialBlocks;
