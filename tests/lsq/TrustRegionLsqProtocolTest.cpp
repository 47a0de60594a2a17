// The reverse-communication protocol of the bounded least-squares library:
// option checks, stop codes, non-finite residuals, the finite-difference
// Jacobian, and the loop the way the system's fall-back solver drives it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/lsq/TrustRegionLsq.h"
#include "tests/lsq/LsqTestProblems.h"

using namespace lsqtest;

namespace {

// Residuals x - c with the identity as Jacobian, so the free minimum is c itself. The closure
// copies c because it outlives the parameter.
Problem Linear(std::vector<double> c)
{
    Problem p;
    p.name = "Linear";
    p.n = p.m = static_cast<int>(c.size());
    const int n = p.n;
    p.residuals = [c](const double* x, double* f) {
        for (std::size_t i = 0; i < c.size(); ++i) f[i] = x[i] - c[i];
    };
    p.jacobian = [n](const double*, double* J) {
        std::fill(J, J + n * n, 0.0);
        for (int i = 0; i < n; ++i) J[i + i * n] = 1.0;
    };
    return p;
}

TEST(LsqBounds, LinearResidualsLandOnTheProjectionOfTheFreeMinimum)
{
    // min ||x - c|| over the unit box is the projection of c: (1, 0, 0.5),
    // at a distance sqrt(1^2 + 3^2) = sqrt(10).
    const Problem p = Linear({2.0, -3.0, 0.5});
    const RunResult r = Solve(p, {0.2, 0.9, 0.1}, {0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(r.stopRequest <= -1 && r.stopRequest >= -6);
    EXPECT_TRUE(r.allInBox);
    // The first two unknowns end on a bound, so they are compared to within rounding. The third
    // ends inside the box and gets an explicit tolerance.
    EXPECT_DOUBLE_EQ(r.x[0], 1.0);
    EXPECT_DOUBLE_EQ(r.x[1], 0.0);
    EXPECT_NEAR(r.x[2], 0.5, 1e-12);
    EXPECT_NEAR(r.finalNorm, std::sqrt(10.0), 1e-12);
}

TEST(LsqShapes, OverdeterminedLineFitWithAndWithoutABound)
{
    // Least-squares line a + b t through (0, 1), (1, 3), (2, 2), (3, 5):
    // a = b = 1.1 with a residual sum of squares 2.7. With b <= 1 the best
    // a is mean(y) - mean(t) = 1.25 and the sum of squares 2.75.
    const double t[4] = {0, 1, 2, 3};
    const double y[4] = {1, 3, 2, 5};
    Problem p;
    p.n = 2;
    p.m = 4;
    // Capturing t, y by reference is enough, since p is used only while this test runs.
    p.residuals = [&](const double* x, double* f) {
        for (int i = 0; i < 4; ++i) f[i] = x[0] + x[1] * t[i] - y[i];
    };
    p.jacobian = [&](const double*, double* J) {
        for (int i = 0; i < 4; ++i) {
            J[i] = 1.0;
            // Column 1 starts at index 4 because m = 4. Its entries are the derivatives with
            // respect to the slope.
            J[i + 4] = t[i];
        }
    };
    const RunResult free = Solve(p, {0.0, 0.0}, {-kInf, -kInf}, {kInf, kInf});
    EXPECT_NEAR(free.x[0], 1.1, 1e-10);
    EXPECT_NEAR(free.x[1], 1.1, 1e-10);
    EXPECT_NEAR(free.finalNorm, std::sqrt(2.7), 1e-10);
    const RunResult bounded = Solve(p, {0.0, 0.0}, {-kInf, -kInf}, {kInf, 1.0});
    EXPECT_TRUE(bounded.allInBox);
    EXPECT_NEAR(bounded.x[0], 1.25, 1e-10);
    // An unknown held by its bound must equal the bound exactly, with no tolerance.
    EXPECT_EQ(bounded.x[1], 1.0);
    // With a = 1.25 and b = 1 the residuals are 0.25, -0.75, 1.25 and -0.75, whose squares add up
    // to 2.75.
    EXPECT_NEAR(bounded.finalNorm, std::sqrt(2.75), 1e-10);
}

TEST(LsqShapes, UnderdeterminedSystemReachesAZeroResidual)
{
    // One equation in two unknowns: any point on the circle of radius 2.
    Problem p;
    p.n = 2;
    p.m = 1;
    p.residuals = [](const double* x, double* f) { f[0] = x[0] * x[0] + x[1] * x[1] - 4.0; };
    p.jacobian = [](const double* x, double* J) {
        // With a single row, column-major storage is simply one entry per unknown.
        J[0] = 2.0 * x[0];
        J[1] = 2.0 * x[1];
    };
    // The box still contains part of the circle: at x[0] = 1.5, x[1] = sqrt(1.75), about 1.32, is
    // within its limit of 3. A zero residual is therefore reachable without leaving the bounds.
    const RunResult r = Solve(p, {0.5, 0.2}, {0.0, 0.0}, {1.5, 3.0});
    EXPECT_EQ(r.stopRequest, -3);
    EXPECT_TRUE(r.allInBox);
    // Only the distance from the origin is checked, because the solution is not unique and the
    // path decides which point is reached.
    EXPECT_NEAR(std::hypot(r.x[0], r.x[1]), 2.0, 1e-9);
}

TEST(LsqBounds, InfeasibleStartIsProjectedAtInit)
{
    const int n = 3;
    const int m = 3;
    std::vector<double> x = {-5.0, 0.5, 9.0};
    const std::vector<double> lower = {0, 0, 0};
    const std::vector<double> upper = {1, 1, 1};
    const double eps[6] = {1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5};
    const int iter1 = 100;
    const int iter2 = 10;
    const double rs = 0.0;
    lsq_trnlspbc_handle h = nullptr;
    ASSERT_EQ(dtrnlspbc_init(&h, &n, &m, x.data(), lower.data(), upper.data(), eps, &iter1, &iter2, &rs), TR_SUCCESS);
    // Init writes the projection into the caller's own array: -5 rises to 0, 9 drops to 1, and 0.5
    // is already inside and stays.
    EXPECT_EQ(x, (std::vector<double>{0.0, 0.5, 1.0}));
    std::vector<double> f(3, 0.0);
    std::vector<double> J(9, 0.0);
    // Starts at a value that is not a request, so the check below proves that the solver wrote it.
    int request = 99;
    ASSERT_EQ(dtrnlspbc_solve(&h, f.data(), J.data(), &request), TR_SUCCESS);
    EXPECT_EQ(request, 1);  // the first request is always the residuals at the start
    EXPECT_EQ(dtrnlspbc_delete(&h), TR_SUCCESS);
}

TEST(LsqOptions, RejectsBadSizesBoundsTolerancesAndLimits)
{
    struct Bad {
        const char* what;
        int n;
        int iter1;
        int iter2;
        double lower0;
        double upper0;
        double eps3;
        double rs;
    };
    const double nan = std::nan("");
    // Each row spoils one value of an otherwise valid setup, so a rejection can be traced to that
    // value. The bounds of a row apply to the first unknown only, and its tolerance goes into
    // eps[3].
    const Bad cases[] = {
        {"n = 0", 0, 10, 10, 0, 1, 1e-5, 0},
        {"iter1 = 0", 2, 0, 10, 0, 1, 1e-5, 0},
        {"iter2 = 0", 2, 10, 0, 0, 1, 1e-5, 0},
        {"lower above upper", 2, 10, 10, 2, 1, 1e-5, 0},
        {"NaN bound", 2, 10, 10, nan, 1, 1e-5, 0},
        {"negative tolerance", 2, 10, 10, 0, 1, -1e-5, 0},
        {"NaN tolerance", 2, 10, 10, 0, 1, nan, 0},
        {"negative step bound", 2, 10, 10, 0, 1, 1e-5, -1},
    };
    for (const Bad& c : cases) {
        std::vector<double> x = {0.5, 0.5};
        const std::vector<double> lower = {c.lower0, 0};
        const std::vector<double> upper = {c.upper0, 1};
        const double eps[6] = {1e-5, 1e-5, 1e-5, c.eps3, 1e-5, 1e-5};
        const int m = 2;
        lsq_trnlspbc_handle h = reinterpret_cast<lsq_trnlspbc_handle>(&x);  // garbage in the variable
        EXPECT_EQ(dtrnlspbc_init(&h, &c.n, &m, x.data(), lower.data(), upper.data(), eps, &c.iter1, &c.iter2, &c.rs),
                  TR_INVALID_OPTION)
            << c.what;
        // A failed init must overwrite the variable with null, so that a later delete does not act
        // on the garbage put there above.
        EXPECT_EQ(h, nullptr) << c.what;
    }
    // With a null handle, solve and get report an invalid option, while delete succeeds, so
    // cleanup code may call it without a check.
    int request = 0;
    double buf[4] = {};
    lsq_trnlspbc_handle none = nullptr;
    EXPECT_EQ(dtrnlspbc_solve(&none, buf, buf, &request), TR_INVALID_OPTION);
    EXPECT_EQ(dtrnlspbc_get(&none, nullptr, nullptr, nullptr, nullptr), TR_INVALID_OPTION);
    EXPECT_EQ(dtrnlspbc_delete(&none), TR_SUCCESS);
}

TEST(LsqStops, IterationLimitZeroJacobianAndRepeatedStop)
{
    {
        Settings s;
        // Three iterations are too few to converge from this start, so the run has to end with the
        // iteration limit, request -1. The criterion from dtrnlspbc_get is the same number without
        // its sign.
        s.iter1 = 3;
        const RunResult r = Solve(Rosenbrock(), {-1.2, 1.0}, {-kInf, -kInf}, {kInf, kInf}, s);
        EXPECT_EQ(r.stopRequest, -1);
        EXPECT_EQ(r.iterations, 3);
        EXPECT_EQ(r.stopCriterion, 1);
        EXPECT_LT(r.finalNorm, r.initialNorm);
    }
    {
        // Residuals that no unknown influences: nothing can be done.
        Problem p;
        p.n = p.m = 2;
        p.residuals = [](const double*, double* f) { f[0] = 1.0; f[1] = 2.0; };
        p.jacobian = [](const double*, double* J) { std::fill(J, J + 4, 0.0); };
        const RunResult r = Solve(p, {0.3, 0.4}, {0, 0}, {1, 1});
        EXPECT_EQ(r.stopRequest, -4);
        // Compared exactly: with a zero Jacobian the solver has no direction to follow and must
        // leave the start untouched.
        EXPECT_EQ(r.x, (std::vector<double>{0.3, 0.4}));
        EXPECT_DOUBLE_EQ(r.finalNorm, std::sqrt(5.0));
    }
    {
        // A stopped solver keeps answering with its stop request.
        const Problem p = Linear({0.25});
        // The start equals c, so the only residual is 0 and the first answer is already the stop.
        std::vector<double> x = {0.25};
        const double lo = 0.0;
        const double hi = 1.0;
        const double eps[6] = {1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5};
        const int one = 1;
        const double rs = 0.0;
        lsq_trnlspbc_handle h = nullptr;
        ASSERT_EQ(dtrnlspbc_init(&h, &one, &one, x.data(), &lo, &hi, eps, &one, &one, &rs), TR_SUCCESS);
        double f = 0.0;
        double J = 0.0;
        int request = 0;
        ASSERT_EQ(dtrnlspbc_solve(&h, &f, &J, &request), TR_SUCCESS);
        ASSERT_EQ(request, 1);
        p.residuals(x.data(), &f);
        // The first pass consumes the residual and stops with -3. The other two pass the same
        // buffers again and must get the same request, not an error or a new evaluation.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(dtrnlspbc_solve(&h, &f, &J, &request), TR_SUCCESS);
            EXPECT_EQ(request, -3);
        }
        EXPECT_EQ(dtrnlspbc_delete(&h), TR_SUCCESS);
    }
}

TEST(LsqNonFinite, TrialPointsWithoutResidualsAreRejectedAndTheSolveGoesOn)
{
    // F = ln x - 1 has its root at e; the first Newton step from 10 lands
    // below 0, where the residual is NaN.
    Problem p;
    p.n = p.m = 1;
    // Counts the evaluations without a finite value. Without this count the test could pass on a
    // path that never left the domain of the logarithm.
    int nonFinite = 0;
    p.residuals = [&nonFinite](const double* x, double* f) {
        f[0] = std::log(x[0]) - 1.0;
        if (!std::isfinite(f[0])) ++nonFinite;
    };
    p.jacobian = [](const double* x, double* J) { J[0] = 1.0 / x[0]; };
    // At 10 the residual is about 1.30 and the slope 0.1, so a full Newton step is about -13.0 and
    // leads to -3.0. The lower bound of -10 is chosen to let that point through; a positive bound
    // would keep the logarithm finite.
    const RunResult r = Solve(p, {10.0}, {-10.0}, {100.0});
    EXPECT_GT(nonFinite, 0);
    EXPECT_EQ(r.stopRequest, -3);
    EXPECT_NEAR(r.x[0], std::exp(1.0), 1e-9);
    // The residuals left in the buffer must belong to the accepted point, not to a rejected trial.
    EXPECT_TRUE(std::isfinite(r.f[0]));
}

TEST(LsqNonFinite, NonFiniteStartResidualsOrJacobianAreAnError)
{
    std::vector<double> x = {1.0};
    const double lo = -kInf;
    const double hi = kInf;
    const double eps[6] = {1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5};
    const int one = 1;
    const double rs = 0.0;
    // Pass 0 supplies a NaN residual at the start point. Pass 1 supplies a finite residual, so
    // that the solver goes on to ask for the Jacobian, and then an infinite entry there.
    for (int which = 0; which < 2; ++which) {
        lsq_trnlspbc_handle h = nullptr;
        ASSERT_EQ(dtrnlspbc_init(&h, &one, &one, x.data(), &lo, &hi, eps, &one, &one, &rs), TR_SUCCESS);
        double f = 0.0;
        double J = 0.0;
        int request = 0;
        ASSERT_EQ(dtrnlspbc_solve(&h, &f, &J, &request), TR_SUCCESS);
        // The values are written straight into the buffers, since the solver sees only what the
        // caller stores between calls.
        f = which == 0 ? std::nan("") : 3.0;
        if (which == 0) {
            EXPECT_EQ(dtrnlspbc_solve(&h, &f, &J, &request), TR_INVALID_VALUE);
        } else {
            ASSERT_EQ(dtrnlspbc_solve(&h, &f, &J, &request), TR_SUCCESS);
            ASSERT_EQ(request, 2);
            J = kInf;
            EXPECT_EQ(dtrnlspbc_solve(&h, &f, &J, &request), TR_INVALID_VALUE);
        }
        // An error does not release the handle; the caller still has to delete it.
        EXPECT_EQ(dtrnlspbc_delete(&h), TR_SUCCESS);
    }
}

TEST(LsqRobustness, WrongSignJacobianStopsOnItsOwnWithoutMoving)
{
    // Every step the model promises makes things worse: the radius shrinks
    // until a stop criterion ends the solve, at the start point.
    Problem p;
    p.n = p.m = 1;
    p.residuals = [](const double* x, double* f) { f[0] = x[0]; };
    // The true derivative is 1. From x = 3 the model predicts a zero at x = 6, where the residual
    // has in fact doubled, so no trial step may be accepted.
    p.jacobian = [](const double*, double* J) { J[0] = -1.0; };
    Settings s;
    for (double& e : s.eps) e = 1e-5;
    const RunResult r = Solve(p, {3.0}, {-1e6}, {1e6}, s);
    EXPECT_GE(r.stopRequest, -6);
    // Excludes -1: the solve must end by a convergence criterion and not by running into the
    // iteration limit.
    EXPECT_LE(r.stopRequest, -2);
    EXPECT_EQ(r.acceptedSteps, 0);
    EXPECT_DOUBLE_EQ(r.x[0], 3.0);
    // Bounds the cost of the failure, as each rejected trial step takes a residual evaluation.
    EXPECT_LT(r.residualCalls, 100);
}

// --- finite-difference Jacobian ---------------------------------------------

struct FdUser {
    Problem p;
    int calls = 0;
};

// The callback receives m before n, the reverse of the order in which djacobix takes them. The two
// checks catch a swap only for problems that are not square.
void FdResiduals(int* m, int* n, double* x, double* f, void* user)
{
    auto* u = static_cast<FdUser*>(user);
    EXPECT_EQ(*m, u->p.m);
    EXPECT_EQ(*n, u->p.n);
    ++u->calls;
    u->p.residuals(x, f);
}

TEST(LsqJacobian, CentralDifferencesMatchAnalyticJacobians)
{
    struct Point {
        Problem (*make)();
        std::vector<double> x;
    };
    // The points include awkward places. PowellSingular has an unknown equal to 0, where a step
    // purely proportional to x would vanish. The first HelicalValley point takes the branch for
    // negative x[0], and the second has x[1] / x[0] = 2e6, where the angle is close to a quarter
    // turn.
    const Point points[] = {
        {Rosenbrock, {-1.2, 1.0}},
        {PowellSingular, {3.0, -1.0, 0.0, 1.0}},
        {FreudensteinRoth, {0.5, -2.0}},
        {HelicalValley, {-1.0, 0.3, 0.5}},
        {HelicalValley, {1e-3, 2e3, -7.0}},
    };
    for (const Point& pt : points) {
        FdUser user{pt.make()};
        const std::size_t n = static_cast<std::size_t>(user.p.n);
        const std::size_t m = static_cast<std::size_t>(user.p.m);
        std::vector<double> fd(m * n, 0.0);
        std::vector<double> exact(m * n, 0.0);
        const double eps = 1e-5;
        const std::vector<double> before = pt.x;
        ASSERT_EQ(djacobix(FdResiduals, &user.p.n, &user.p.m, fd.data(), pt.x.data(), &eps, &user), TR_SUCCESS);
        EXPECT_EQ(pt.x, before);
        // Central differences need one evaluation on either side for each unknown, so four
        // unknowns take 8 calls.
        EXPECT_EQ(user.calls, static_cast<int>(2 * n));
        user.p.jacobian(pt.x.data(), exact.data());
        double scale = 0.0;
        // The tolerance is relative to the largest entry, so zero entries can be compared too.
        // Rosenbrock at (-1.2, 1) has a largest entry of 24, which allows an error of 2.4e-6.
        for (double v : exact) scale = std::max(scale, std::fabs(v));
        for (std::size_t k = 0; k < fd.size(); ++k)
            EXPECT_NEAR(fd[k], exact[k], 1e-7 * scale) << user.p.name << " entry " << k;
    }
    FdUser user{Rosenbrock()};
    double J[4];
    const double x[2] = {1.0, 1.0};
    const double badEps = 0.0;
    EXPECT_EQ(djacobix(FdResiduals, &user.p.n, &user.p.m, J, x, &badEps, &user), TR_INVALID_OPTION);
    // A step of zero must be refused before the callback runs even once.
    EXPECT_EQ(user.calls, 0);
}

// --- the loop as the system's fall-back solver drives it --------------------

// One call of the fall-back solver: tolerances 1e-5, limits 1000 and 100,
// initial step bound 0, a stop on the first accepted iteration, at most 300
// residual evaluations, and the pass rule "final norm below 3 or reduced by
// a factor 1e4". Returns 0 on a pass.
struct DriverOutcome {
    // Starts as a failure, so the early returns below need not set it.
    int result = 1;
    int lastRequest = 0;
    int residualCalls = 0;
    bool evaluationLimit = false;
    double initialNorm = 1000000.0;
    double finalNorm = 1000000.0;
};

// x is both input and output: the solver moves it in place, and a later call with the same vector
// continues from there. Each call creates and deletes its own handle, so nothing else carries
// over.
DriverOutcome DriveOnce(const Problem& p, std::vector<double>& x, const std::vector<double>& lower,
                        const std::vector<double>& upper)
{
    DriverOutcome out;
    const double eps[6] = {1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5};
    const int iter1 = 1000;
    const int iter2 = 100;
    const double rs = 0.0;
    std::vector<double> F(static_cast<std::size_t>(p.m), 0.0);
    std::vector<double> J(static_cast<std::size_t>(p.m * p.n), 0.0);
    lsq_trnlspbc_handle h = nullptr;
    if (dtrnlspbc_init(&h, &p.n, &p.m, x.data(), lower.data(), upper.data(), eps, &iter1, &iter2, &rs) !=
        TR_SUCCESS)
        return out;
    int request = 0;
    bool more = true;
    while (more) {
        if (dtrnlspbc_solve(&h, F.data(), J.data(), &request) != TR_SUCCESS) {
            // The handle must be released on this path as well, since the normal cleanup after the
            // loop is skipped.
            dtrnlspbc_delete(&h);
            return out;
        }
        if (out.residualCalls > 300) {
            out.evaluationLimit = true;
            more = false;
        } else if ((request >= -6 && request <= -1) || request == 0) {
            // Unlike Solve, this loop also leaves on request 0, that is, after the first accepted
            // step.
            more = false;
        }
        out.lastRequest = request;
        if (request == 1) {
            p.residuals(x.data(), F.data());
            // A non-finite residual at the start would make the next solve call return
            // TR_INVALID_VALUE. A large finite number keeps the loop running and makes such a
            // point look very poor.
            for (double& v : F)
                if (!std::isfinite(v)) v = -100000.0;
            ++out.residualCalls;
        } else if (request == 2) {
            p.jacobian(x.data(), J.data());
        }
    }
    int iterations = 0;
    int stop = 0;
    EXPECT_EQ(dtrnlspbc_get(&h, &iterations, &stop, &out.initialNorm, &out.finalNorm), TR_SUCCESS);
    EXPECT_EQ(dtrnlspbc_delete(&h), TR_SUCCESS);
    mkl_serv_free_buffers();
    // The absolute rule comes first, so a start that already solves the system passes without
    // dividing by an initial norm of 0.
    out.result = (out.finalNorm < 3.0 || std::fabs(out.finalNorm / out.initialNorm) < 1e-4) ? 0 : 1;
    return out;
}

TEST(LsqAsFallbackSolver, LeavesAfterOneAcceptedIterationAtABetterPointInTheBox)
{
    // Powell's singular function: ||F||^2 = 215 at the standard start.
    const Problem p = PowellSingular();
    std::vector<double> x = {3.0, -1.0, 0.0, 1.0};
    const std::vector<double> lower = {-10, -10, -10, -10};
    const std::vector<double> upper = {10, 10, 10, 10};
    const DriverOutcome first = DriveOnce(p, x, lower, upper);
    EXPECT_EQ(first.lastRequest, 0);
    // The residuals at (3, -1, 0, 1) are -7, -sqrt(5), 1 and 4 * sqrt(10), with squares 49 + 5 + 1
    // + 160 = 215.
    EXPECT_NEAR(first.initialNorm, std::sqrt(215.0), 1e-12);
    std::vector<double> f(4);
    p.residuals(x.data(), f.data());
    // Recomputing the norm from x shows that the returned point and the reported norm belong
    // together.
    EXPECT_DOUBLE_EQ(first.finalNorm, std::hypot(std::hypot(f[0], f[1]), std::hypot(f[2], f[3])));
    EXPECT_LT(first.finalNorm, first.initialNorm);
    for (double v : x) EXPECT_TRUE(v >= -10 && v <= 10);
}

// Both residuals are exactly 0 at (1, 1), so one evaluation is enough: the solver stops with -3
// before it asks for a Jacobian.
TEST(LsqAsFallbackSolver, PassesAtOnceWhenTheStartSolvesTheSystem)
{
    const Problem p = Rosenbrock();
    std::vector<double> x = {1.0, 1.0};
    const DriverOutcome r = DriveOnce(p, x, {-5, -5}, {5, 5});
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.lastRequest, -3);
    EXPECT_EQ(r.residualCalls, 1);
    EXPECT_EQ(r.finalNorm, 0.0);
}

TEST(LsqAsFallbackSolver, RepeatedCallsPassByTheNormRules)
{
    // The driver calls the fall-back once per pass; each call makes one
    // accepted iteration from where the last left off.
    struct Start {
        Problem (*make)();
        std::vector<double> x;
        std::vector<double> lower;
        std::vector<double> upper;
    };
    // The start norms are about 4.9, 50 and 14.7. None is below 3, so no case passes without the
    // solver making progress.
    const Start starts[] = {
        {Rosenbrock, {-1.2, 1.0}, {-5, -5}, {5, 5}},
        {HelicalValley, {-1, 0, 0}, {-5, -5, -5}, {5, 5, 5}},
        {PowellSingular, {3, -1, 0, 1}, {-10, -10, -10, -10}, {10, 10, 10, 10}},
    };
    for (const Start& s : starts) {
        const Problem p = s.make();
        std::vector<double> x = s.x;
        std::vector<double> f(static_cast<std::size_t>(p.m));
        p.residuals(x.data(), f.data());
        // Taken before the first call, because r.initialNorm covers only the start of the latest
        // call.
        double startNorm = 0.0;
        for (double v : f) startNorm += v * v;
        startNorm = std::sqrt(startNorm);
        int passes = 0;
        DriverOutcome r;
        do {
            r = DriveOnce(p, x, s.lower, s.upper);
            // The cap of 50 keeps a stalled solver from looping forever; the check after the loop
            // then reports it.
            ++passes;
            EXPECT_FALSE(r.evaluationLimit);
        } while (r.result != 0 && passes < 50);
        EXPECT_EQ(r.result, 0) << p.name;
        EXPECT_LT(passes, 50) << p.name;
        // The rule that passed: below 3, or a 1e4 reduction within the call.
        EXPECT_TRUE(r.finalNorm < 3.0 || r.finalNorm / r.initialNorm < 1e-4) << p.name;
        // Compares with the very first start, so the calls together must have reduced the norm,
        // whichever rule passed.
        EXPECT_LT(r.finalNorm, startNorm) << p.name;
    }
}

}  // namespace
