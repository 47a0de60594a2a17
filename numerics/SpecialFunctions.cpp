/*
 * Evaluates modified Bessel functions from polynomial fits and integrates a callback over an
 * interval with a fixed symmetric rule. Each Bessel function splits its range in two: a polynomial
 * in the squared scaled argument near zero, and an exponential over a square root times a
 * polynomial in the reciprocal further out. The small-argument forms of BesselK0 and BesselK1 also
 * call BesselI0 and BesselI1. Bad input and failed evaluations are reported on HXErrLog.
 */
#include "numerics/SpecialFunctions.h"

#include <cmath>

#include "base/ErrLog.h"

namespace {

// Horner evaluation of c[0] + c[1] t + ... + c[N-1] t^(N-1).
template <int N>
double Poly(const double (&c)[N], double t)
{
    // Works from the highest coefficient down: for c = {1, 2, 3} and t = 2 the sum goes 3, 8, 17.
    double sum = c[N - 1];
    for (int i = N - 2; i >= 0; --i) sum = sum * t + c[i];
    return sum;
}

// Abramowitz and Stegun 9.8.1 to 9.8.8.
constexpr double kI0Small[] = {1.0, 3.5156229, 3.0899424, 1.2067492, 0.2659732, 0.0360768, 0.0045813};
constexpr double kI0Large[] = {0.39894228, 0.01328592, 0.00225319, -0.00157565, 0.00916281,
                               -0.02057706, 0.02635537, -0.01647633, 0.00392377};
constexpr double kI1Small[] = {0.5, 0.87890594, 0.51498869, 0.15084934, 0.02658733, 0.00301532, 0.00032411};
constexpr double kI1Large[] = {0.39894228, -0.03988024, -0.00362018, 0.00163801, -0.01031555,
                               0.02282967, -0.02895312, 0.01787654, -0.00420059};
constexpr double kK0Small[] = {-0.57721566, 0.42278420, 0.23069756, 0.03488590, 0.00262698, 0.00010750, 0.00000740};
constexpr double kK0Large[] = {1.25331414, -0.07832358, 0.02189568, -0.01062446, 0.00587872, -0.00251540, 0.00053208};
constexpr double kK1Small[] = {1.0, 0.15443144, -0.67278579, -0.18156897, -0.01919402, -0.00110404, -0.00004686};
constexpr double kK1Large[] = {1.25331414, 0.23498619, -0.03655620, 0.01504268, -0.00780353, 0.00325614, -0.00068245};

}  // namespace

double BesselI0(double x)
{
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double t = x / 3.75;
        return Poly(kI0Small, t * t);
    }
    // Here 3.75 / ax lies in (0, 1]; a NaN argument also lands here and comes out as NaN.
    return std::exp(ax) / std::sqrt(ax) * Poly(kI0Large, 3.75 / ax);
}

double BesselI1(double x)
{
    const double ax = std::fabs(x);
    double value;
    if (ax < 3.75) {
        const double t = x / 3.75;
        value = ax * Poly(kI1Small, t * t);
    } else {
        value = std::exp(ax) / std::sqrt(ax) * Poly(kI1Large, 3.75 / ax);
    }
    // The value was built from |x|, so the sign is put back here: I1 is odd.
    return x < 0.0 ? -value : value;
}

double BesselK0(double x)
{
    // The negated test also rejects NaN, which x <= 0.0 would let through.
    if (!(x > 0.0)) {
        HXErrLog.RaiseError("BesselK0", "x<=0");
        return 0.0;
    }
    if (x <= 2.0) {
        const double t = x * x / 4.0;
        // At x = 2 the logarithm vanishes and t = 1, leaving the plain sum of the coefficients,
        // about 0.113894.
        return -std::log(x / 2.0) * BesselI0(x) + Poly(kK0Small, t);
    }
    return std::exp(-x) / std::sqrt(x) * Poly(kK0Large, 2.0 / x);
}

double BesselK1(double x)
{
    if (!(x > 0.0)) {
        HXErrLog.RaiseError("BesselK1", "x<=0");
        return 0.0;
    }
    if (x <= 2.0) {
        const double t = x * x / 4.0;
        return std::log(x / 2.0) * BesselI1(x) + Poly(kK1Small, t) / x;
    }
    return std::exp(-x) / std::sqrt(x) * Poly(kK1Large, 2.0 / x);
}

int qgaus_10Point(double a, double b, QuadratureFunction f, void* user, double* result)
{
    static constexpr double kNode[] = {0.1488743389, 0.4333953941, 0.6794095682, 0.8650633666, 0.9739065285};
    static constexpr double kWeight[] = {0.2955242247, 0.2692667193, 0.2190863625, 0.1494513491, 0.0666713443};
    if (f == nullptr || result == nullptr) {
        HXErrLog.RaiseError("qgaus_10Point", "call *func");
        return -1;
    }
    const double xm = 0.5 * (b + a);
    // Negative when b < a, which flips the sign of the integral.
    const double xr = 0.5 * (b - a);
    double sum = 0.0;
    for (int i = 0; i < 5; ++i) {
        const double dx = xr * kNode[i];
        double lower = 0.0;
        double upper = 0.0;
        const int s1 = f(xm - dx, &lower, user);
        const int s2 = f(xm + dx, &upper, user);
        // Statuses are tested one by one: a pair such as 1 and -1 must not
        // cancel out into a success.
        if (s1 != 0 || s2 != 0 || HXErrLog.ErrFlag != 0) {
            // An ErrFlag already set on entry ends up here after the first pair, even when both
            // statuses are 0.
            HXErrLog.RaiseError("qgaus_10Point", "call *func");
            return -1;
        }
        // The five weights add up to 1 and each covers two points, so f = 1 gives sum = 2 and a
        // result of b - a.
        sum += kWeight[i] * (lower + upper);
    }
    *result = xr * sum;
    return 0;
}
