#pragma once
// Program-wide objects (the global log, the current fluid definition, the
// install folder, ...) register how to put themselves back to their start
// state, so a test can begin from a fresh program whatever ran before it.

using StateResetFn = void (*)();

// Returns a token so the call can initialise a namespace-scope constant.
int RegisterStateReset(StateResetFn fn);

// Calls every registered reset, in registration order.
void ResetProgramState();
