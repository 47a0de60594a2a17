#pragma once
// Debugging switches of the run driver. DEBUG in the control file sets
// DebugFlag; while it is set, every Newton solve of the full system appends
// its residual blocks and its first Jacobian to "Residuals.xls" and
// "Partials.xls" and traces the guesses in "Guesses.xls". DebugWriteSwitch
// is on only during a full-system Newton solve.

extern int DebugFlag;
extern int DebugWriteSwitch;
// Blocks written so far to "Residuals.xls" and to "Partials.xls".
extern int DebugResidualBlocks;
extern int DebugPartialBlocks;
