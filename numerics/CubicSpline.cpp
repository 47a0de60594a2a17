/*
 * Builds and evaluates a cubic spline through tabulated points. CubicSplineSetup solves a
 * tridiagonal system for the second derivative at each node, in one forward sweep and one back
 * substitution. CubicSplineEvaluate then needs those values with the same points and n to form the
 * cubic of the interval that holds x. No state is kept between the calls, so the caller owns the
 * tables and must run the setup again when a point changes.
 */
#include "numerics/CubicSpline.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "base/ErrLog.h"

int CubicSplineSetup(const double* x, const double* y, int n, double yp1, double ypn, double* y2)
{
    if (n < 2 || x == nullptr || y == nullptr || y2 == nullptr) return -1;
    for (int i = 1; i < n; ++i) {
        // Two NaN abscissas compare as unequal, so the finiteness tests are needed to catch them.
        // Order is not tested here, yet the bisection in CubicSplineEvaluate relies on ascending
        // abscissas.
        if (!(x[i] != x[i - 1]) || !std::isfinite(x[i]) || !std::isfinite(x[i - 1])) {
            // Equal abscissas would divide by a zero interval width.
            HXErrLog.RaiseError("CubicSplineSetup", "equal abscissas");
            for (int k = 0; k < n; ++k) y2[k] = 0.0;
            return -1;
        }
    }

    // During the forward sweep y2 holds the elimination factors and u the reduced right-hand side;
    // y2 becomes the second derivatives only in the back substitution.
    std::vector<double> u(static_cast<std::size_t>(n));
    if (yp1 > kNaturalSplineSlope) {
        y2[0] = 0.0;
        u[0] = 0.0;
    } else {
        y2[0] = -0.5;
        u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
    }
    // With natural ends and the points (0,0), (1,1), (2,0), sig is 0.5, p is 2 and u[1] is -3, so
    // the middle second derivative comes out as -3. For n = 2 this loop does not run.
    for (int i = 1; i < n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        double ui = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * ui / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    double qn;
    double un;
    if (ypn > kNaturalSplineSlope) {
        qn = 0.0;
        un = 0.0;
    } else {
        qn = 0.5;
        un = (3.0 / (x[n - 1] - x[n - 2])) * (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
    return 0;
}

void CubicSplineEvaluate(const double* xa, const double* ya, const double* y2a, int n, double x, double* y,
                         double* dy, int uniform)
{
    double value = 0.0;
    double slope = 0.0;
    if (n < 2 || xa == nullptr || ya == nullptr || y2a == nullptr) {
        HXErrLog.RaiseError("CubicSplineEvaluate", "fewer than two points");
        if (n == 1 && ya != nullptr) value = ya[0];
        if (y != nullptr) *y = value;
        if (dy != nullptr) *dy = slope;
        return;
    }

    int klo = 0;
    int khi = n - 1;
    if (uniform != 0) {
        // The interval index comes from the first spacing; keep it inside the
        // table so that x before the first or beyond the last node extends
        // the end intervals as the bisection does.
        const double t = (x - xa[0]) / (xa[1] - xa[0]);
        // The negated test also sends a NaN to the first interval, so it never reaches the integer
        // conversion. With n = 5, t = 2.4 gives interval 2 and t = 7 gives interval 3, the last.
        if (!(t >= 0.0))
            klo = 0;
        else if (t >= static_cast<double>(n - 2))
            klo = n - 2;
        else
            klo = static_cast<int>(t);
        khi = klo + 1;
    } else {
        // An x equal to an inner node takes that node as the left end of its interval.
        while (khi - klo > 1) {
            const int k = (khi + klo) / 2;
            if (xa[k] > x)
                khi = k;
            else
                klo = k;
        }
    }

    const double h = xa[khi] - xa[klo];
    if (h == 0.0 || !std::isfinite(h)) {
        HXErrLog.RaiseError("CubicSplineEvaluate", "equal abscissas");
        if (y != nullptr) *y = ya[klo];
        if (dy != nullptr) *dy = 0.0;
        return;
    }
    // A and B sum to 1. At a node one is 1 and the other 0, both cubic terms vanish and the
    // tabulated value is returned.
    const double A = (xa[khi] - x) / h;
    const double B = (x - xa[klo]) / h;
    value = A * ya[klo] + B * ya[khi] + ((A * A * A - A) * y2a[klo] + (B * B * B - B) * y2a[khi]) * (h * h) / 6.0;
    slope = (ya[khi] - ya[klo]) / h - (3.0 * A * A - 1.0) * h * y2a[klo] / 6.0 +
            (3.0 * B * B - 1.0) * h * y2a[khi] / 6.0;
    if (y != nullptr) *y = value;
    if (dy != nullptr) *dy = slope;
}
