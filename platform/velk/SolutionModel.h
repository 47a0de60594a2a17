#pragma once
// Shape of the fitted aqueous-solution correlations (coefficients in
// SolutionFits.h).

#include <cstddef>

namespace velk {

struct FitTerm {
    int i;     // power of the scaled concentration
    int j;     // power of the scaled temperature
    double c;  // coefficient
};

struct PropertyFit {
    const FitTerm* terms;
    std::size_t count;
};

struct SolutionModel {
    double xMax;   // highest concentration [mass percent]
    double tMax;   // highest temperature [C]
    double xMid;   // concentration scaling: u = (x - xMid) / xHalf
    double xHalf;
    double tMid;   // temperature scaling: v = (t - tMid) / tHalf
    double tHalf;
    PropertyFit density;      // kg/m3
    PropertyFit cp;           // J/(kg K)
    PropertyFit conductivity; // W/(m K)
    PropertyFit lnViscosity;  // ln(Pa s)
    const double* freezing;   // freezing point [C] = sum freezing[k] (x / 100)^(k + 1)
    std::size_t freezingCount;
};

#define FIT_OF(table) \
    ::velk::PropertyFit { table, sizeof(table) / sizeof(table[0]) }

}  // namespace velk
