#pragma once
// The coefficient sets of a plate (or can, tube-in-tube) section, read from
// its binary coefficient file: set 1 holds four values, sets 2 to 6 six
// each, stored one after another in CoilDimension::coefficientSets; the
// present flags are kept in the order set 1, 4, 3, 6, 2, 5.

#include "correlations/CoilDimension.h"

namespace PlateCoefficients {

// Offset of set n (1 .. 6) in coefficientSets.
constexpr int Offset(int set) { return set == 1 ? 0 : 4 + 6 * (set - 2); }
// Index of set n (1 .. 6) among the present flags.
constexpr int FlagIndex(int set)
{
    constexpr int kIndex[7] = {-1, 0, 4, 2, 1, 5, 3};
    return kIndex[set];
}
static_assert(Offset(6) + 6 == 34);

}  // namespace PlateCoefficients

// Set n (1 .. 6) when the coefficient file provided it, else nullptr.
inline const double* PlateCoefficientSet(const CoilDimension& cd, int set)
{
    if (set < 1 || set > 6 || cd.setPresent[PlateCoefficients::FlagIndex(set)] != 1) return nullptr;
    return cd.coefficientSets + PlateCoefficients::Offset(set);
}

// c0 + c1 x + ... + c5 x^5 of a six-value set.
inline double QuinticOf(const double* c, double x)
{
    return c[0] + x * (c[1] + x * (c[2] + x * (c[3] + x * (c[4] + x * c[5]))));
}
