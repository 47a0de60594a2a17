#pragma once
// The circuit march (gCoil::Cal_HP and the segment steps, declared with the
// coil in coil/gCoil.h) and the tube air inlet update it calls.

#include "coil/gCoil.h"

namespace StructEvap {
// Sets the air inlet of every segment of one tube from the air leaving the
// tubes upstream of it in the air stream. 0, or -1 after a row.
int Cal_HP(gCoil& coil, int tube);
}  // namespace StructEvap
