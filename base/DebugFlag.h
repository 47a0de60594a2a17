#pragma once
// The program's debug switch: the control file's DEBUG line sets it to 1.
// The run driver then writes its residual, partial and guess traces, and
// the coil link prints its error text and appends its run inputs to
// "HXDebug.xls". It lives at the bottom of the layers so that every layer
// can read it.

extern int DebugFlag;
