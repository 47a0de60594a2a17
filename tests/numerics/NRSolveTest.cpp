// Damped Newton-Raphson and the Gauss elimination of its steps.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "numerics/NRSolve.h"

namespace {

// A problem as a C++ callable behind the C-style callback.
struct System {
    int n = 0;
    std::function<void(const double* x, double* F)> residuals;
    std::function<void(const double* x, double* J)> jacobian;  // column-major, ld n
    std::vector<int> modes;                                      // every mode seen
    int failAtCall = -1;                                         // status 1 at this call
    int* stopFlag = nullptr;                                     // set to 1 after the first Jacobian
};

void Callback(int* n, const double* x, double* F, double* J, int* ld, int* mode, void* user, int* status)
{
    auto* s = static_cast<System*>(user);
    EXPECT_EQ(*n, s->n);
    EXPECT_EQ(*ld, s->n);
    s->modes.push_back(*mode);
    if (static_cast<int>(s->modes.size()) == s->failAtCall) {
        *status = 1;
        return;
    }
    if (*mode == 1) s->residuals(x, F);
    if (*mode == 2) {
        s->jacobian(x, J);
        if (s->stopFlag != nullptr) *s->stopFlag = 1;
    }
}

int RunSolve(System& s, std::vector<double>& x, double tol, int limit, int* stop = nullptr, int* method = nullptr)
{
    std::vector<double> F(static_cast<std::size_t>(s.n), 0.0);
    int stopFlag = 0;
    int meth = 1;
    int n = s.n;
    return NRSolve(Callback, &n, x.data(), F.data(), &tol, &s, stop ? stop : &stopFlag, method ? method : &meth,
                   &limit);
}

// F = A x - b for a dense A.
System Linear(std::vector<double> A, std::vector<double> b)
{
    System s;
    s.n = static_cast<int>(b.size());
    const int n = s.n;
    s.residuals = [A, b, n](const double* x, double* F) {
        for (int i = 0; i < n; ++i) {
            F[i] = -b[static_cast<std::size_t>(i)];
            for (int j = 0; j < n; ++j) F[i] += A[static_cast<std::size_t>(i + j * n)] * x[j];
        }
    };
    s.jacobian = [A](const double*, double* J) { std::copy(A.begin(), A.end(), J); };
    return s;
}

TEST(NRSolveArguments, BadArgumentsReturnMinusOneWithoutCalls)
{
    struct Bad {
        const char* what;
        bool nullN;
        double tol;
        int limit;
    };
    const Bad cases[] = {{"tolerance 0", false, 0.0, 10},
                         {"negative tolerance", false, -1e-3, 10},
                         {"NaN tolerance", false, std::nan(""), 10},
                         {"null n", true, 1e-3, 10},
                         {"limit 0", false, 1e-3, 0},
                         {"negative limit", false, 1e-3, -5}};
    for (const Bad& c : cases) {
        System s = Linear({1.0}, {1.0});
        std::vector<double> x = {0.0};
        std::vector<double> F = {0.0};
        int n = 1;
        double tol = c.tol;
        int limit = c.limit;
        int stop = 0;
        int method = 5;
        EXPECT_EQ(NRSolve(Callback, c.nullN ? nullptr : &n, x.data(), F.data(), &tol, &s, &stop, &method, &limit),
                  kNRBadArguments)
            << c.what;
        EXPECT_TRUE(s.modes.empty()) << c.what;
    }
}

TEST(NRSolveArguments, StopFlagAndMethodNormalisation)
{
    System s = Linear({2.0}, {1.0});
    std::vector<double> x = {0.0};
    int stop = 1;
    EXPECT_EQ(RunSolve(s, x, 1e-3, 10, &stop), kNRStopped);
    EXPECT_TRUE(s.modes.empty());

    for (int start : {0, 1, 2, 7}) {
        System t = Linear({2.0}, {1.0});
        std::vector<double> y = {0.0};
        int method = start;
        EXPECT_EQ(RunSolve(t, y, 1e-3, 10, nullptr, &method), kNRConverged);
        EXPECT_EQ(method, start == 2 ? 2 : 1);
        EXPECT_DOUBLE_EQ(y[0], 0.5);
    }
}

TEST(NRSolveSequence, LinearSystemLandsOnTheSolutionInOneStep)
{
    // x* = (1, 2): from 0 the measure is max(1/11, 2/12) < 0.5, so the step
    // is taken whole and the second step is exactly 0.
    const std::vector<double> A = {3.0, 1.0, 1.0, 2.0};  // rows (3 1), (1 2)
    const std::vector<double> b = {5.0, 5.0};
    System s = Linear(A, b);
    std::vector<double> x = {0.0, 0.0};
    EXPECT_EQ(RunSolve(s, x, 1e-3, 300), kNRConverged);
    EXPECT_EQ(s.modes, (std::vector<int>{1, 2, 1, 2, 1}));
    EXPECT_DOUBLE_EQ(x[0], 1.0);
    EXPECT_DOUBLE_EQ(x[1], 2.0);

    // Starting 1e-4 away the first measure is already below the tolerance.
    System t = Linear(A, b);
    std::vector<double> y = {1.0001, 2.0001};
    EXPECT_EQ(RunSolve(t, y, 1e-3, 300), kNRConverged);
    EXPECT_EQ(t.modes, (std::vector<int>{1, 2, 1}));
    EXPECT_NEAR(y[0], 1.0, 1e-15);
    EXPECT_NEAR(y[1], 2.0, 1e-15);
}

TEST(NRSolveSequence, ConvergenceMeasureIsRelativeAboveTenAndAbsoluteBelow)
{
    // F = x - c from x0: one step of size |x0 - c|. The measure of that step
    // decides whether a second iteration is needed.
    struct Case {
        double x0;
        double c;
        double tol;
        std::size_t calls;  // mode calls until convergence
    };
    const Case cases[] = {
        {1000.0, 999.0, 1.0 / 1001.0 * 1.001, 3},     // d = 1/1001 below tol
        {1000.0, 999.0, 1.0 / 1001.0 * 0.999, 5},     // d = 1/1001 not below
        {0.5, 0.499, 0.001 / 10.001 * 1.001, 3},      // d = 0.001/10.001
        {0.5, 0.499, 0.001 / 10.001 * 0.999, 5},
    };
    for (const Case& c : cases) {
        System s = Linear({1.0}, {c.c});
        std::vector<double> x = {c.x0};
        EXPECT_EQ(RunSolve(s, x, c.tol, 300), kNRConverged);
        EXPECT_EQ(s.modes.size(), c.calls) << c.x0 << " " << c.tol;
        EXPECT_DOUBLE_EQ(x[0], c.c);
    }
}

TEST(NRSolveSequence, DampingOfLargeSteps)
{
    // F = x - c from 0: d = |c| / (10 + |c|); the step factor is 1 below
    // d = 0.5, else max(0.1, 1 - d). The callback stops after one step.
    struct Case {
        double c;
        double afterOneStep;
    };
    const Case cases[] = {
        {15.0, 0.4 * 15.0},           // d = 0.6 -> s = 0.4
        {190.0, 0.1 * 190.0},         // d = 0.95 -> s = 0.1 (at the floor)
        {-1990.0, -0.1 * 1990.0},     // d = 0.995 -> s = 0.1
        {30.0 / 7.0, 30.0 / 7.0},     // d = 0.3 -> s = 1
    };
    for (const Case& c : cases) {
        System s = Linear({1.0}, {c.c});
        int stop = 0;
        s.stopFlag = &stop;
        std::vector<double> x = {0.0};
        EXPECT_EQ(RunSolve(s, x, 1e-3, 300, &stop), kNRStopped);
        EXPECT_NEAR(x[0], c.afterOneStep, 1e-12 * std::fabs(c.c)) << c.c;
    }
}

TEST(NRSolveLimits, LimitOneAllowsTwoStepsAndCallbackFailureStops)
{
    // x^2 + 1 has no real root: the iteration never converges.
    System s;
    s.n = 1;
    s.residuals = [](const double* x, double* F) { F[0] = x[0] * x[0] + 1.0; };
    s.jacobian = [](const double* x, double* J) { J[0] = 2.0 * x[0]; };
    std::vector<double> x = {3.0};
    EXPECT_EQ(RunSolve(s, x, 1e-12, 1), kNRIterationLimit);
    EXPECT_EQ(s.modes, (std::vector<int>{1, 2, 1, 2}));

    // Status 1 at the second mode-1 call: result 7 and no closing call.
    System t = Linear({2.0}, {1.0});
    t.residuals = [](const double* x, double* F) { F[0] = x[0] * x[0] - 2.0; };
    t.jacobian = [](const double* x, double* J) { J[0] = 2.0 * x[0]; };
    t.failAtCall = 3;
    std::vector<double> y = {1.0};
    EXPECT_EQ(RunSolve(t, y, 1e-9, 300), kNRStopped);
    EXPECT_EQ(t.modes, (std::vector<int>{1, 2, 1}));
}

TEST(NRSolveNonlinear, SmallSystemsConvergeToKnownRoots)
{
    struct Case {
        const char* name;
        System system;
        std::vector<double> x0;
        std::vector<double> root;
    };
    auto make = [](int n, std::function<void(const double*, double*)> f,
                   std::function<void(const double*, double*)> j) {
        System s;
        s.n = n;
        s.residuals = std::move(f);
        s.jacobian = std::move(j);
        return s;
    };
    std::vector<Case> cases;
    cases.push_back({"x^2 = 2, x y = 1",
                     make(2, [](const double* x, double* F) { F[0] = x[0] * x[0] - 2.0; F[1] = x[0] * x[1] - 1.0; },
                          [](const double* x, double* J) { J[0] = 2 * x[0]; J[1] = x[1]; J[2] = 0; J[3] = x[0]; }),
                     {1.0, 1.0},
                     {std::sqrt(2.0), 1.0 / std::sqrt(2.0)}});
    cases.push_back({"Rosenbrock",
                     make(2, [](const double* x, double* F) { F[0] = 10 * (x[1] - x[0] * x[0]); F[1] = 1 - x[0]; },
                          [](const double* x, double* J) { J[0] = -20 * x[0]; J[1] = -1; J[2] = 10; J[3] = 0; }),
                     {-1.2, 1.0},
                     {1.0, 1.0}});
    // x + y + z = 6, xyz = 6, x^2 + y^2 + z^2 = 14: the roots are the
    // permutations of (1, 2, 3).
    cases.push_back({"symmetric 3x3",
                     make(3,
                          [](const double* x, double* F) {
                              F[0] = x[0] + x[1] + x[2] - 6;
                              F[1] = x[0] * x[1] * x[2] - 6;
                              F[2] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] - 14;
                          },
                          [](const double* x, double* J) {
                              J[0] = 1; J[1] = x[1] * x[2]; J[2] = 2 * x[0];
                              J[3] = 1; J[4] = x[0] * x[2]; J[5] = 2 * x[1];
                              J[6] = 1; J[7] = x[0] * x[1]; J[8] = 2 * x[2];
                          }),
                     {0.8, 2.3, 3.1},
                     {1.0, 2.0, 3.0}});
    for (Case& c : cases) {
        std::vector<double> x = c.x0;
        std::vector<double> F(x.size());
        int n = c.system.n;
        double tol = 1e-9;
        int stop = 0;
        int method = 1;
        int limit = 300;
        EXPECT_EQ(NRSolve(Callback, &n, x.data(), F.data(), &tol, &c.system, &stop, &method, &limit), kNRConverged)
            << c.name;
        for (std::size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], c.root[j], 1e-9) << c.name;
        // After convergence F holds the residuals at the returned x.
        std::vector<double> expect(x.size());
        c.system.residuals(x.data(), expect.data());
        for (std::size_t i = 0; i < F.size(); ++i) EXPECT_DOUBLE_EQ(F[i], expect[i]) << c.name;
        EXPECT_EQ(c.system.modes.back(), 1);
    }
}

TEST(NRSolveSingular, ZeroPivotIsReportedAndNotTakenAsConvergence)
{
    // x + y = 2 twice over: a singular Jacobian. Taking the zero step in the
    // dependent unknown would end in a converged result.
    System s = Linear({1.0, 2.0, 1.0, 2.0}, {2.0, 4.0});
    std::vector<double> x = {0.3, 0.4};
    EXPECT_EQ(RunSolve(s, x, 1e-3, 300), kNRSingularStep);
    EXPECT_EQ(s.modes, (std::vector<int>{1, 2}));
    EXPECT_EQ(x, (std::vector<double>{0.3, 0.4}));

    // Jacobian zero where the residual is not: the same.
    System t;
    t.n = 1;
    t.residuals = [](const double* x, double* F) { F[0] = x[0] * x[0] + 1.0; };
    t.jacobian = [](const double* x, double* J) { J[0] = 2.0 * x[0]; };
    std::vector<double> y = {0.0};
    EXPECT_EQ(RunSolve(t, y, 1e-3, 300), kNRSingularStep);
}

TEST(NRSolveNonFinite, NaNStepIsNeverConvergence)
{
    System s;
    s.n = 1;
    s.residuals = [](const double*, double* F) { F[0] = std::nan(""); };
    s.jacobian = [](const double*, double* J) { J[0] = 1.0; };
    std::vector<double> x = {1.0};
    EXPECT_EQ(RunSolve(s, x, 1e-3, 5), kNRIterationLimit);
}

TEST(GaussElimination, PivotingZeroColumnAndDenseSystems)
{
    {
        // Rows (0 1) and (1 0): the rows are swapped, the solution is exact.
        double A[4] = {0.0, 1.0, 1.0, 0.0};
        double b[2] = {3.0, 7.0};
        double x[2] = {-1.0, -1.0};
        int n = 2;
        EXPECT_EQ(GaussElimination(&n, &n, A, b, x), 0);
        EXPECT_EQ(x[0], 7.0);
        EXPECT_EQ(x[1], 3.0);
    }
    {
        // Zero middle column: that unknown is 0 and the zero pivot reported;
        // the others still satisfy their equations.
        double A[9] = {2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 4.0};
        double b[3] = {4.0, 0.0, 8.0};
        double x[3] = {-1.0, -1.0, -1.0};
        int n = 3;
        EXPECT_EQ(GaussElimination(&n, &n, A, b, x), 1);
        EXPECT_EQ(x[1], 0.0);
        EXPECT_DOUBLE_EQ(x[2], 2.0);
        EXPECT_DOUBLE_EQ(x[0], 1.0);
    }
    {
        // Leading dimension above the order: only the leading block is used.
        double A[6] = {2.0, 1.0, 99.0, 1.0, 3.0, 99.0};  // ld 3, rows (2 1), (1 3)
        double b[2] = {3.0, 4.0};
        double x[2] = {0.0, 0.0};
        int ld = 3;
        int m = 2;
        EXPECT_EQ(GaussElimination(&ld, &m, A, b, x), 0);
        EXPECT_NEAR(x[0], 1.0, 1e-15);
        EXPECT_NEAR(x[1], 1.0, 1e-15);
        int bad = 1;
        EXPECT_EQ(GaussElimination(&bad, &m, A, b, x), -1);
    }
    {
        // A random dense system with a known solution.
        const int n = 60;
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::vector<double> A(static_cast<std::size_t>(n * n));
        std::vector<double> xs(static_cast<std::size_t>(n));
        for (double& v : A) v = u(rng);
        for (double& v : xs) v = u(rng);
        std::vector<double> b(static_cast<std::size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) b[static_cast<std::size_t>(i)] += A[static_cast<std::size_t>(i + j * n)] * xs[static_cast<std::size_t>(j)];
        std::vector<double> x(static_cast<std::size_t>(n));
        int nn = n;
        EXPECT_EQ(GaussElimination(&nn, &nn, A.data(), b.data(), x.data()), 0);
        for (int j = 0; j < n; ++j) EXPECT_NEAR(x[static_cast<std::size_t>(j)], xs[static_cast<std::size_t>(j)], 1e-10);
    }
}

}  // namespace
