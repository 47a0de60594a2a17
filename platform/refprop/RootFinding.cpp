/*
 * Narrows a bracket around a sign change of f, one new value of f per step. The caller passes f at
 * both ends, so those points are not evaluated again.
 */
#include "platform/refprop/RootFinding.h"

#include <algorithm>
#include <cmath>

namespace rplib {

bool BracketRoot(const std::function<double(double)>& f, double a, double b, double fa, double fb, double tol,
                 double& root) {
    if (!std::isfinite(fa) || !std::isfinite(fb)) return false;
    if (fa == 0.0) return root = a, true;
    if (fb == 0.0) return root = b, true;
    if ((fa > 0) == (fb > 0)) return false;
    int side = 0;
    for (int it = 0; it < 200; ++it) {
        double c = (a * fb - b * fa) / (fb - fa);
        // Keep the new point well inside: a pure secant can crawl along one end.
        const double lo = std::min(a, b), hi = std::max(a, b), w = hi - lo;
        // Written as a negation so that a c that is NaN also falls back on the midpoint.
        if (!(c > lo + 1e-3 * w && c < hi - 1e-3 * w)) c = 0.5 * (a + b);
        const double fc = f(c);
        if (!std::isfinite(fc)) return false;
        if (fc == 0.0 || w <= tol) return root = c, true;
        if ((fc > 0) == (fb > 0)) {
            b = c, fb = fc;
            // side records which end moved last; only its second move in a row halves the other
            // end's value, pulling the next secant point towards it.
            if (side == -1) fa *= 0.5;
            side = -1;
        } else {
            a = c, fa = fc;
            if (side == 1) fb *= 0.5;
            side = 1;
        }
        if (std::fabs(b - a) <= tol) return root = (std::fabs(fa) < std::fabs(fb) ? a : b), true;
    }
    return false;
}

}  // namespace rplib
