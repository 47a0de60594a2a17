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
