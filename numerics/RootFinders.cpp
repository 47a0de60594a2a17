/*
 * Finds roots and minima of a function of one variable. The bracketing root finders need function
 * values of opposite sign at two ends, the two FindZero routines share one Newton iteration from a
 * single start, and GoldSecMin and Brent narrow an interval around a minimum. A function reports
 * failure through the error flag of the global HXErrLog; depending on the routine, a failure ends
 * the search, is cleared and backed away from, or is not looked at. Where the flag is read, one
 * left set by earlier work counts as a failure of the next evaluation. Fallback results are
 * ordinary numbers, so a caller must consult the log as well.
 */
#include "numerics/RootFinders.h"

#include <cmath>
#include <cstdio>

#include "base/ErrLog.h"
#include "numerics/FormatText.h"

using numerics_detail::FormatText;

namespace {
bool Failed() { return HXErrLog.ErrFlag != 0; }
}  // namespace

// Brent's root method: b is the best estimate, a the one before it, and c a point on the other
// side of the root, so the root stays between b and c. Each pass tries an interpolated step and
// falls back to halving the bracket when that step is not trustworthy.
double Zbrent(double a, double b, ScalarFunction f, double tol, void* user)
{
    double fa = f(a, user);
    if (Failed()) {
        HXErrLog.RaiseError("ZBrent", "Initial fa");
        return 0.0;
    }
    if (std::fabs(fa) <= tol) return a;
    double fb = f(b, user);
    if (Failed()) {
        HXErrLog.RaiseError("ZBrent", FormatText("Initial fb (fa=%lf,fb=%lf)", fa, fb));
        return 0.0;
    }
    if (std::fabs(fb) <= tol) return b;

    if (fa * fb > 0.0) {
        const std::string text =
            FormatText("Root must be bracketed: fa(a=%.6lf)=%.6lf fb(b=%.6lf)=%.6lf", a, fa, b, fb);
        // An end that is nearly a root is good enough to go on with.
        if (std::fabs(fa) < 0.001 || std::fabs(fb) < 0.001) {
            HXErrLog.RaiseWarning("Zbrent", text);
            return std::fabs(fa) < 0.001 ? a : b;
        }
        HXErrLog.RaiseError("Zbrent", text);
        return b;
    }

    double c = b;
    double fc = fb;
    double d = 0.0;
    double e = 0.0;
    for (int evaluations = 1;; ++evaluations) {
        // c starts equal to b, so the first pass always enters here and takes a as the opposite
        // end. Later this restores the bracket whenever the new b has landed on c's side of the
        // root.
        if (fb * fc > 0.0) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        // Keeps the smaller function value at b, since b is what is tested and returned.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 6e-8 * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        // tol bounds the function value; there is no test on the bracket width.
        if (std::fabs(fb) <= tol) return b;
        // Interpolation is tried only while the earlier step was not tiny and the last move
        // reduced the function value.
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p;
            double q;
            // With only two distinct points this is a secant step, otherwise inverse quadratic
            // interpolation. For b = 1, fb = -1 and a = c = 4, fa = 2, s is -0.5, xm is 1.5, p is
            // -1.5 and q is 1.5, which moves b by 1 to the root at 2.
            if (a == c) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                const double qq = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * xm * qq * (qq - r) - (b - a) * (r - 1.0));
                q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            const double min2 = std::fabs(e * q);
            // The step must stay within three quarters of the way to c and be less than half the
            // step before last; otherwise the bracket is halved, which guarantees progress.
            if (2.0 * p < (min1 < min2 ? min1 : min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        // A move is never shorter than tol1, so b cannot stall on steps too small to change the
        // function value.
        if (std::fabs(d) > tol1)
            b += d;
        else
            b += (xm > 0.0 ? tol1 : -tol1);
        fb = f(b, user);
        if (Failed()) {
            HXErrLog.RaiseError("ZBrent", "fb");
            return b;
        }
        if (std::fabs(fb) <= tol) return b;
        // The two evaluations at the ends are not counted, so f is called at most 32 times.
        if (evaluations >= 30) {
            // A last value within 0.001 is accepted without a message.
            if (std::fabs(fb) > 0.001)
                HXErrLog.RaiseError("ZBrent", FormatText("Max iterations. tol=%le/%le", std::fabs(fb), tol));
            return b;
        }
    }
}

double Bisection1D(double a, double b, ScalarFunction f, double tol, void* user)
{
    const double fa = f(a, user);
    const double fb = f(b, user);
    // A zero at one end passes this test, and the halving then closes in on that end.
    if (fa * fb > 0.0) {
        HXErrLog.RaiseError("Bisection1D", "Root not bracketeted");
        return -999.0;
    }
    // The ends are named by sign and not by position, so rising and falling functions, and a above
    // b, go through the same loop.
    double pos = fa > fb ? a : b;
    double neg = fa > fb ? b : a;
    for (int i = 0; i < 40; ++i) {
        const double x = 0.5 * (pos + neg);
        const double y = f(x, user);
        if (y > 0.0)
            pos = x;
        else
            neg = x;
        // tol serves both as the bound on the function value and as the bound on the bracket
        // width; meeting either one ends the search.
        if (std::fabs(y) <= tol || std::fabs(pos - neg) <= tol) return x;
    }
    HXErrLog.RaiseError("Bisection1D", "Max iteration error");
    return 0.5 * (pos + neg);
}

double FalsePos(double a, double b, ScalarFunction f, double tol, void* user)
{
    double fl = f(a, user);
    double fh = f(b, user);
    if (fl * fh > 0.0) {
        HXErrLog.RaiseError("FalsePos", "Root must be bracketed in RTFLSP");
        return -1.0;
    }
    // An end that is an exact root is the answer; going on would divide 0 by
    // 0 when both ends are roots.
    if (fl == 0.0) return a;
    if (fh == 0.0) return b;
    double xl = a;
    double xh = b;
    // Orders the ends so that the function is negative at xl and positive at xh, whichever of a
    // and b is larger.
    if (fl >= 0.0) {
        xl = b;
        xh = a;
        const double t = fl;
        fl = fh;
        fh = t;
    }
    double x = xl;
    for (int i = 0; i < 100; ++i) {
        // The point where the chord between both ends crosses zero: xl = 0 with -1 and xh = 4 with
        // 3 gives x = 1. fl stays negative and fh never drops below 0, so the divisor cannot be
        // zero.
        x = xl + (xh - xl) * fl / (fl - fh);
        const double y = f(x, user);
        if (y < 0.0) {
            xl = x;
            fl = y;
        } else {
            xh = x;
            fh = y;
        }
        if (std::fabs(y) < tol) return x;
    }
    HXErrLog.RaiseError("FalsePos", "Max iteration error");
    return x;
}

double Bisection1DSpline(double a, double b, ScalarFunction f, double tol, void* user)
{
    double fa = 0.0;
    double fb = 0.0;
    for (int attempt = 1;; ++attempt) {
        // Retreat from an end where f fails (also from a flag left set before
        // the call), at most 10 times per end.
        for (int failures = 0;;) {
            // Clearing the flag first lets the next evaluation be judged on its own. Each retreat
            // is a tenth of the current width: from 0 to 10, the lower end goes to 1 and then to
            // 1.9.
            if (Failed()) {
                HXErrLog.ClearError("Bisection1DSpline", "Increase the low restriction");
                a += 0.1 * (b - a);
            }
            fa = f(a, user);
            if (!Failed()) break;
            if (++failures >= 10) {
                HXErrLog.RaiseError("Bisection1DSpline", "Increase the low restriction");
                return 0.0;
            }
        }
        for (int failures = 0;;) {
            if (Failed()) {
                HXErrLog.ClearError("Bisection1DSpline", "Decreas the upper restriction");
                b -= 0.1 * (b - a);
            }
            fb = f(b, user);
            if (!Failed()) break;
            if (++failures >= 10) {
                HXErrLog.RaiseError("Bisection1DSpline", "Decrease the upper restriction");
                return 0.0;
            }
        }
        // Without a sign change the interval grows by 5 % of its width at both ends, 0 to 10
        // becoming -0.5 to 10.5, and both ends are evaluated again. The wider ends may fail in
        // turn, which is why the retreat loops sit inside this one.
        if (fa * fb <= 0.0) break;
        const double w = b - a;
        a -= 0.05 * w;
        b += 0.05 * w;
        if (attempt >= 20) {
            HXErrLog.RaiseError("Bisection1D",
                                FormatText("Root not bracketed. F(%lf)=%lf F(%lf)=%lf", a, fa, b, fb));
            return -999.0;
        }
    }

    double neg = fa < fb ? a : b;
    double pos = fa < fb ? b : a;
    // Only the function value ends this loop early; after 25 halvings the midpoint is returned
    // without a message.
    for (int i = 0; i < 25; ++i) {
        const double x = 0.5 * (pos + neg);
        const double y = f(x, user);
        if (y > 0.0)
            pos = x;
        else
            neg = x;
        if (Failed()) {
            // A failure at a midpoint does not end the search: the flag is cleared for the next
            // evaluation and the point becomes the positive end.
            HXErrLog.ClearError("Bisection1DSpline", "Result by spline");
            pos = x;
        }
        if (std::fabs(y) <= tol) return x;
    }
    return 0.5 * (pos + neg);
}

namespace {

// Shared Newton iteration of FindZero and FindZeroConst. Returns true with
// the root in *root on convergence or at the iteration limit (then
// *converged tells which); false when it gave up (messages written).
enum class NewtonEnd { Converged, Limit, Aborted };

// location is the routine name used in messages. bounded decides whether lo and hi limit the
// steps, and also how an exhausted backoff and the iteration limit are reported.
struct NewtonSettings {
    const char* location;
    bool bounded;
    double lo;
    double hi;
};

// Newton's method with a slope from a forward difference. At the top of each pass y is the
// function value at x, the last point that evaluated without failure; xn is the candidate that
// replaces it once its own evaluation succeeds.
NewtonEnd NewtonIterate(double x0, ScalarFunction f, double tol, void* user, const NewtonSettings& s,
                        double* result)
{
    double y = f(x0, user);
    if (Failed()) {
        HXErrLog.RaiseError(s.location, "");
        *result = x0;
        return NewtonEnd::Aborted;
    }
    double x = x0;
    double xn = x0;
    for (int step = 0; step < 100; ++step) {
        // The difference step is relative to x, so an x of exactly 0 has none and the iteration
        // aborts.
        double h = 0.001 * std::fabs(x);
        if (h == 0.0) {
            HXErrLog.RaiseError(s.location, "dx=0");
            *result = x;
            return NewtonEnd::Aborted;
        }
        double yh = f(x + h, user);
        if (Failed()) {
            HXErrLog.RaiseError(s.location, "");
            *result = x;
            return NewtonEnd::Aborted;
        }
        double m = (yh - y) / h;
        // A flat function: widen the difference step until it sees a slope.
        while (m == 0.0) {
            // The slope is tried with steps of 0.001, 0.01, 0.1 and 1 times the size of x before
            // the function is given up as flat.
            if (std::fabs(h / x) > 0.5) {
                HXErrLog.RaiseError(s.location, "m=0");
                *result = x;
                return NewtonEnd::Aborted;
            }
            h *= 10.0;
            yh = f(x + h, user);
            if (Failed()) {
                HXErrLog.RaiseError(s.location, "");
                *result = x;
                return NewtonEnd::Aborted;
            }
            m = (yh - y) / h;
        }
        xn = x - y / m;
        if (s.bounded) {
            // Pulls the candidate halfway back to x until it is in range: with hi = 10, x = 8 and
            // a candidate of 20, it goes to 14, 11 and 9.5. The start value itself is not checked
            // against the range.
            for (int i = 0; i < 20 && (xn < s.lo || xn > s.hi); ++i) xn = 0.5 * (xn + x);
        }
        y = f(xn, user);
        // Where f fails at the candidate, the distance to x is halved and f tried again, up to 20
        // times, on the expectation that points closer to x evaluate too.
        for (int j = 1; Failed(); ++j) {
            if (j > 20) {
                if (s.bounded) {
                    HXErrLog.RaiseError(s.location, FormatText("(%d) Max backoff iteration", j));
                    HXErrLog.RaiseError(s.location, "");
                } else {
                    HXErrLog.RaiseWarning(s.location, FormatText("(%d) Max backoff iteration", j));
                    HXErrLog.RaiseError(s.location, "Can not resolve error by backing off. Aborting.");
                }
                *result = xn;
                return NewtonEnd::Aborted;
            }
            HXErrLog.ClearError(s.location, FormatText("(%d) Backing off. Restarting.\n", j));
            xn = 0.5 * (xn + x);
            y = f(xn, user);
        }
        if (std::fabs(y) <= tol) {
            *result = xn;
            return NewtonEnd::Converged;
        }
        x = xn;
    }
    // Only the unbounded form raises an error here; the bounded form reports the limit through its
    // result alone.
    if (!s.bounded) HXErrLog.RaiseError(s.location, FormatText("FindZero: Max iteration error. Y=%le\n", y));
    *result = xn;
    return NewtonEnd::Limit;
}

}  // namespace

// Returns the last estimate whether or not the iteration converged.
double FindZero(double x0, ScalarFunction f, double tol, void* user)
{
    double root = x0;
    NewtonIterate(x0, f, tol, user, NewtonSettings{"FindZero", false, 0.0, 0.0}, &root);
    return root;
}

// *x is the start and receives the result, also when the iteration limit was reached; after an
// abort it keeps its old value. The return value is 0 in each case and carries no outcome.
int FindZeroConst(double* x, double lo, double hi, ScalarFunction f, double tol, void* user)
{
    if (x == nullptr) {
        HXErrLog.RaiseError("FindZeroConst", "");
        return 0;
    }
    double root = *x;
    const NewtonEnd end = NewtonIterate(*x, f, tol, user, NewtonSettings{"FindZeroConst", true, lo, hi}, &root);
    if (end != NewtonEnd::Aborted) *x = root;
    return 0;
}

double GoldSecMin(double a, double b, ScalarFunction f, double tol, void* user)
{
    // The golden section fraction, about 0.382. It lets one inner point be reused per pass: for 0
    // to 1 the points are 0.382 and 0.618, and after cutting to 0.618 the old 0.382 is the new
    // upper point.
    const double g = 1.0 - 2.0 / (std::sqrt(5.0) + 1.0);
    double w = b - a;
    double x1 = a + g * w;
    double x2 = b - g * w;
    double f1 = f(x1, user);
    double f2 = f(x2, user);
    int count = 2;
    // The width is measured against the interval's midpoint: 9 to 11 gives 0.2. An interval
    // centred on 0 makes the ratio infinite, so the search goes on.
    while (std::fabs(2.0 * w / (a + b)) >= tol && count < 101) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            w = b - a;
            x1 = a + g * w;
            f1 = f(x1, user);
            ++count;
        } else if (f1 > f2) {
            a = x1;
            x1 = x2;
            f1 = f2;
            w = b - a;
            x2 = b - g * w;
            f2 = f(x2, user);
            ++count;
        } else {
            // Equal values place a single minimum between both points, so both ends move in and
            // neither value can be reused.
            a = x1;
            b = x2;
            w = b - a;
            x1 = a + g * w;
            x2 = b - g * w;
            f1 = f(x1, user);
            f2 = f(x2, user);
            count += 2;
        }
    }
    if (count > 99) HXErrLog.RaiseError("GoldSecMin", "Max iteration error");
    return 0.5 * (a + b);
}

// Brent's minimum search, with ax and cx as the ends and bx as the inner starting point, which
// should lie between them. x is the best point so far, w the second best and v the previous w;
// parabolic steps through them alternate with golden section steps as needed.
double Brent(double ax, double bx, double cx, ScalarFunction f, double tol, void* user)
{
    const double kGolden = 0.381966;
    const double kTiny = 1e-10;
    double a = ax < cx ? ax : cx;
    double b = ax > cx ? ax : cx;
    double x = bx;
    double w = bx;
    double v = bx;
    double fx = f(x, user);
    if (Failed()) {
        HXErrLog.RaiseError("Brent", "");
        return 0.0;
    }
    double fw = fx;
    double fv = fx;
    double d = 0.0;
    double e = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
        const double xm = 0.5 * (a + b);
        const double tol1 = tol * std::fabs(x) + kTiny;
        const double tol2 = 2.0 * tol1;
        // Holds when the farther end of the interval is within tol2 of x, so being near the middle
        // of a wide interval is not enough.
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) return x;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            // Parabola through x, w and v.
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            const double previous = e;
            e = d;
            // The parabola's step is taken only if it is less than half the step before last and
            // lands strictly inside the interval; a degenerate parabola with q = 0 fails this and
            // falls to golden section, avoiding a division by zero.
            if (!(std::fabs(p) >= std::fabs(0.5 * q * previous) || p <= q * (a - x) || p >= q * (b - x))) {
                golden = false;
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = (xm - x) >= 0.0 ? tol1 : -tol1;
            }
        }
        if (golden) {
            // Golden section steps into the larger part: with a = 0, b = 10 and x = 4, e is 6 and
            // the step is about 2.29.
            e = (x >= xm) ? a - x : b - x;
            d = kGolden * e;
        }
        // Points closer than tol1 to x would differ by little more than rounding, so the step is
        // lengthened to that.
        const double u = std::fabs(d) >= tol1 ? x + d : x + (d >= 0.0 ? tol1 : -tol1);
        const double fu = f(u, user);
        if (Failed()) {
            HXErrLog.RaiseError("Brent", "");
            return 0.0;
        }
        // An equal value also counts as better. The old x then becomes the end on the side that
        // was left behind, and x, w and v shift down by one.
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            // A worse point still narrows the interval, because the minimum is taken to lie on x's
            // side of it.
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    HXErrLog.RaiseError("BRENT", "Max iteration error");
    return x;
}

int ZbrentPlot(double a, double b, ScalarFunction f, double /*tol*/, void* user)
{
    std::FILE* file = std::fopen("Zbrent.txt", "w");
    if (file == nullptr) return 1;
    for (int i = 0; i <= 10000; ++i) {
        // Clearing before each evaluation keeps a failure at one point from carrying over to the
        // next.
        HXErrLog.ClearError("ZbrentPlot", "");
        (void)f(a + (i / 10.0) * (b - a), user);
    }
    std::fclose(file);
    return 0;
}
