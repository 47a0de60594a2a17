#pragma once
// Handle functions of the outside boundary sets and the frost of a coil;
// each finds the coil of `id` in the registry and forwards to it.

#include <string>

// Reads a boundary file into set 1 or (any other value) set 2; 0 or -1.
int InitCoilBoundarywFile(const std::string& file, int setFlag, int id);
// Blends the two stored boundary sets, c placed between a and b; 0.
int InterpolateCoilBoundary(double a, double b, double c, int id);
// Clears the frost of every segment and port; 0.
int ClearCoilFrost(int id);
// Frost over a time step dt [s]; 0 or -1.
int AccumulatCoilFrost(int id, double dt);

struct CoilMainOutput;

// The run as one call: a default run input with coil id `id`, switch bytes
// 4 to 12 := b4 .. b12, refrigerant `refrigerantCode` in all 20 sections,
// the first sixteen per-section arrays from the 16 x 20 values at the start
// of `arrays` (array by array) and the outside pressure, inlet temperature,
// humidity and volume flow from the four values after them. The result of
// CondMain.
constexpr int kCondMainArraysValues = 16 * 20 + 4;
int CondMainArrays(const std::string& folder, int refrigerantCode, int id, const double (&arrays)[kCondMainArraysValues],
                   CoilMainOutput& output, unsigned char b4, unsigned char b5, unsigned char b6, unsigned char b7,
                   unsigned char b8, unsigned char b9, unsigned char b10, unsigned char b11, unsigned char b12);
