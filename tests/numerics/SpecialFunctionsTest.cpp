// Modified Bessel functions and the 10-point Gauss-Legendre quadrature.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/ErrLog.h"
#include "numerics/SpecialFunctions.h"

namespace {

// Checks modified Bessel functions against tabulated values, symmetry, branch continuity and
// argument errors, then checks a ten-node quadrature rule for exactness and failure handling. The
// quadrature tests pass an Integrand through the user pointer; Eval calls its function, counts the
// call and returns the chosen status. Failures are observed through return values and the shared
// HXErrLog, so a test that expects an exact error text clears the log before the call.
TEST(Bessel, PublishedValues)
{
    // Abramowitz and Stegun, Table 9.8 and 9.11 (ten significant digits).
    struct Row {
        double x, i0, i1, k0, k1;
    };
    const Row rows[] = {
        {0.5, 1.0634833707, 0.2578943054, 0.9244190712, 1.6564411200},
        {1.0, 1.2660658778, 0.5651591040, 0.4210244382, 0.6019072302},
        {2.0, 2.2795853023, 1.5906368546, 0.1138938727, 0.1398658818},
        {5.0, 27.239871823, 24.335642142, 0.0036910983, 0.0040446134},
        {10.0, 2815.7166284, 2670.9883037, 1.7780062316e-5, 1.8648773453e-5},
    };
    // The approximations are good to a few parts in 1e7.
    const double rel = 6e-7;
    for (const Row& r : rows) {
        // The tolerance scales with the reference because the table spans many magnitudes: at x =
        // 10 it is about 1.7e-3 for I0 but only 1.1e-11 for K0.
        EXPECT_NEAR(BesselI0(r.x), r.i0, rel * r.i0) << r.x;
        EXPECT_NEAR(BesselI1(r.x), r.i1, rel * r.i1) << r.x;
        EXPECT_NEAR(BesselK0(r.x), r.k0, rel * r.k0) << r.x;
        EXPECT_NEAR(BesselK1(r.x), r.k1, rel * r.k1) << r.x;
        // I0 is even and I1 is odd, and the exact comparison demands that the sign change adds no
        // rounding difference.
        EXPECT_EQ(BesselI0(-r.x), BesselI0(r.x));
        EXPECT_EQ(BesselI1(-r.x), -BesselI1(r.x));
    }
    EXPECT_EQ(BesselI0(0.0), 1.0);
    EXPECT_EQ(BesselI1(0.0), 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(Bessel, BranchesAgreeWhereTheySwitch)
{
    // Adjacent doubles make the true change in the function negligible, so a larger gap can only
    // come from the two approximations disagreeing.
    const double below = std::nextafter(3.75, 0.0);
    EXPECT_NEAR(BesselI0(below), BesselI0(3.75), 1e-7 * BesselI0(3.75));
    EXPECT_NEAR(BesselI1(below), BesselI1(3.75), 1e-7 * BesselI1(3.75));
    const double above = std::nextafter(2.0, 3.0);
    EXPECT_NEAR(BesselK0(above), BesselK0(2.0), 1e-7 * BesselK0(2.0));
    EXPECT_NEAR(BesselK1(above), BesselK1(2.0), 1e-7 * BesselK1(2.0));
}

TEST(Bessel, SecondKindNeedsAPositiveArgument)
{
    // NaN compares false with everything, so a plain x <= 0 test would let it through; it must be
    // rejected like 0 and -1.
    for (double x : {0.0, -1.0, std::nan("")}) {
        HXErrLog.ClearError("test", "");
        EXPECT_EQ(BesselK0(x), 0.0);
        EXPECT_EQ(HXErrLog.GetText(), "BesselK0.x<=0");
        HXErrLog.ClearError("test", "");
        EXPECT_EQ(BesselK1(x), 0.0);
        EXPECT_EQ(HXErrLog.GetText(), "BesselK1.x<=0");
    }
}

struct Integrand {
    std::function<double(double)> f;
    // Counted from 1; the default -1 never matches, so no call fails.
    int failAt = -1;  // call number that reports status 1
    int calls = 0;
    int status = 1;
};

int Eval(double x, double* value, void* user)
{
    auto* g = static_cast<Integrand*>(user);
    ++g->calls;
    *value = g->f(x);
    // The value is already stored when a failure is reported, so the caller has to look at the
    // status.
    return g->calls == g->failAt ? g->status : 0;
}

TEST(Quadrature, ExactUpToDegreeNineteen)
{
    {
        Integrand g{[](double x) { return x * x; }};
        double result = 0.0;
        EXPECT_EQ(qgaus_10Point(0.0, 1.0, Eval, &g, &result), 0);
        EXPECT_NEAR(result, 1.0 / 3.0, 1e-10);
        EXPECT_EQ(g.calls, 10);
    }
    {
        // 1 + x + ... + x^19 over [0, 2]: the sum of 2^(k+1) / (k+1).
        Integrand g{[](double x) {
            double s = 0.0;
            double p = 1.0;
            for (int k = 0; k <= 19; ++k, p *= x) s += p;
            return s;
        }};
        double exact = 0.0;
        for (int k = 0; k <= 19; ++k) exact += std::ldexp(1.0, k + 1) / (k + 1);
        double result = 0.0;
        EXPECT_EQ(qgaus_10Point(0.0, 2.0, Eval, &g, &result), 0);
        EXPECT_NEAR(result, exact, 1e-9 * exact);
    }
    {
        // x^18 is integrated exactly, x^20 is not: the rule has degree 19.
        Integrand even18{[](double x) { return std::pow(x, 18); }};
        // Even powers are needed here: on [-1, 1] odd ones integrate to 0 under any symmetric rule
        // and would reveal nothing about its degree.
        Integrand even20{[](double x) { return std::pow(x, 20); }};
        double r18 = 0.0;
        double r20 = 0.0;
        EXPECT_EQ(qgaus_10Point(-1.0, 1.0, Eval, &even18, &r18), 0);
        EXPECT_EQ(qgaus_10Point(-1.0, 1.0, Eval, &even20, &r20), 0);
        EXPECT_NEAR(r18, 2.0 / 19.0, 1e-9);
        EXPECT_GT(std::fabs(r20 - 2.0 / 21.0), 1e-7);
    }
}

TEST(Quadrature, FailedEvaluationsLeaveTheResultAlone)
{
    struct Case {
        int failAt;
        int status;
    };
    // Status 1 at the first or the last node; 1 and -1 at one pair must not
    // cancel out into a success.
    const Case cases[] = {{1, 1}, {10, 1}, {4, -1}};
    for (const Case& c : cases) {
        HXErrLog.ClearError("test", "");
        Integrand g{[](double x) { return x; }, c.failAt, 0, c.status};
        // The true integral is 0.5, so 42 surviving shows that not even a partial sum was written.
        double result = 42.0;
        EXPECT_EQ(qgaus_10Point(0.0, 1.0, Eval, &g, &result), -1);
        EXPECT_EQ(result, 42.0);
        EXPECT_EQ(HXErrLog.GetText(), "qgaus_10Point.call *func");
    }
    // A callback that raises the error flag fails the same way.
    HXErrLog.ClearError("test", "");
    // failAt keeps its default, so Eval returns 0 throughout and the raised flag is the only sign
    // of failure.
    Integrand raising{[](double x) {
        if (x > 0.5) HXErrLog.RaiseError("integrand", "bad");
        return x;
    }};
    double result = 7.0;
    EXPECT_EQ(qgaus_10Point(0.0, 1.0, Eval, &raising, &result), -1);
    EXPECT_EQ(result, 7.0);
}

}  // namespace
