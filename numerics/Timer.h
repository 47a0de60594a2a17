#pragma once
// Wall-clock time in milliseconds, in 32-bit arithmetic: the value wraps, so
// only the difference of two readings taken close together is meaningful.
int GetMillisecondTime();
