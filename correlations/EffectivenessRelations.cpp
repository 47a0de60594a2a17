#include "correlations/EffectivenessRelations.h"

#include <cmath>

namespace {

// Closer to equal capacities than this, the counter-flow form is 0/0 in
// floating point; its limit takes over.
constexpr double kEqualCounterFlowCr = 1e-9;
// The shell-pass series form is (r - 1) / (r - Cr) with r -> 1 at Cr = 1;
// its limit is smooth, so a wider window costs nothing.
constexpr double kEqualShellCr = 1e-6;

// (1 - exp(-a x)) / a without cancellation for a small a; x at a = 0.
double OneMinusExpOver(double a, double x)
{
    if (a == 0.0) return x;
    return -std::expm1(-a * x) / a;
}

}  // namespace

double InfiniteCapacityEffectiveness(double ntu)
{
    return -std::expm1(-ntu);
}

double CounterFlowEffectiveness(double ntu, double cr)
{
    if (std::fabs(1.0 - cr) < kEqualCounterFlowCr) return ntu / (1.0 + ntu);
    const double e = std::exp(-ntu * (1.0 - cr));
    return (1.0 - e) / (1.0 - cr * e);
}

double CounterFlowNTU(double effectiveness, double cr)
{
    if (std::fabs(1.0 - cr) < kEqualCounterFlowCr) return effectiveness / (1.0 - effectiveness);
    return std::log((effectiveness - 1.0) / (effectiveness * cr - 1.0)) / (cr - 1.0);
}

double ParallelFlowEffectiveness(double ntu, double cr)
{
    return -std::expm1(-ntu * (1.0 + cr)) / (1.0 + cr);
}

double CrossFlowUnmixedEffectiveness(double ntu, double cr)
{
    if (cr == 0.0) return InfiniteCapacityEffectiveness(ntu);
    // NTU^0.22 / Cr (exp(-Cr NTU^0.78) - 1) = -NTU^0.22 (1 - exp(-Cr NTU^0.78)) / Cr
    const double exponent = -std::pow(ntu, 0.22) * OneMinusExpOver(cr, std::pow(ntu, 0.78));
    return -std::expm1(exponent);
}

double CrossFlowMixedEffectiveness(double ntu, double cr)
{
    return -std::expm1(-OneMinusExpOver(cr, ntu));
}

double CrossFlowOtherMixedEffectiveness(double ntu, double cr)
{
    return OneMinusExpOver(cr, InfiniteCapacityEffectiveness(ntu));
}

double ShellPassEffectiveness(double ntu, double cr)
{
    const double s = std::sqrt(1.0 + cr * cr);
    const double e = std::exp(-ntu * s);
    return 2.0 / (1.0 + cr + s * (1.0 + e) / (1.0 - e));
}

double ShellPassesEffectiveness(double ntu, double cr, double n)
{
    const double e1 = ShellPassEffectiveness(ntu / n, cr);
    if (std::fabs(1.0 - cr) < kEqualShellCr) return n * e1 / (1.0 + (n - 1.0) * e1);
    const double r = std::pow((1.0 - e1 * cr) / (1.0 - e1), n);
    return (r - 1.0) / (r - cr);
}
