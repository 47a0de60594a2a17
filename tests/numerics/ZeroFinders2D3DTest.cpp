// Two- and three-dimensional zero finders.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "numerics/ZeroFinders2D3D.h"
#include "tests/numerics/LogCapture.h"

namespace {

using numtest::LogCapture;
using Point = std::array<double, 3>;

// Residuals as a C++ callable; every evaluated point is recorded.
struct Sys {
    int entries = 2;
    std::function<void(const double* x, double* F)> f;
    std::function<bool(const double* x)> fails;  // raise an error here
    std::function<bool(const double* x)> outside;
    std::vector<Point> points;
};

double Residuals(const double* x, double* F, void* user)
{
    auto* s = static_cast<Sys*>(user);
    Point p{x[0], x[1], s->entries > 2 ? x[2] : 0.0};
    s->points.push_back(p);
    if (s->fails && s->fails(x)) {
        HXErrLog.RaiseError("test", "cannot evaluate");
        return 1e300;
    }
    s->f(x, F);
    double merit = 0.0;
    for (int i = 0; i < s->entries; ++i) merit += F[i] * F[i];
    return merit;
}

int Outside(const double* x, double*, void* user)
{
    auto* s = static_cast<Sys*>(user);
    return s->outside && s->outside(x) ? 1 : 0;
}

void StatusResiduals(const double* x, double* F, void* user, int* status)
{
    auto* s = static_cast<Sys*>(user);
    s->points.push_back(Point{x[0], x[1], 0.0});
    if (s->fails && s->fails(x)) {
        *status = 1;
        return;
    }
    s->f(x, F);
}

// x0 + 2 x1 = 5, 3 x0 - x1 = 1: root (1, 2).
Sys LinearSystem()
{
    Sys s;
    s.f = [](const double* x, double* F) {
        F[0] = x[0] + 2.0 * x[1] - 5.0;
        F[1] = 3.0 * x[0] - x[1] - 1.0;
    };
    return s;
}

// x0^2 + x1^2 = 4 on the line x0 = x1: root (sqrt 2, sqrt 2).
Sys CircleLine()
{
    Sys s;
    s.f = [](const double* x, double* F) {
        F[0] = x[0] * x[0] + x[1] * x[1] - 4.0;
        F[1] = x[0] - x[1];
    };
    return s;
}

TEST(FindZero2DConst, LinearSystemInOneIteration)
{
    Sys s = LinearSystem();
    double x[2] = {0.5, 0.5};
    const double norm = FindZero2DConst(x, Residuals, Outside, 1e-9, &s);
    EXPECT_GE(norm, 0.0);
    EXPECT_LE(norm, 1e-9);
    EXPECT_EQ(s.points.size(), 4u);  // start, two perturbed points, Newton point
    EXPECT_NEAR(x[0], 1.0, 1e-9);
    EXPECT_NEAR(x[1], 2.0, 1e-9);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(FindZero2DConst, NonlinearWithAFeasibleRegion)
{
    // The region x0 <= 1.6 keeps the Newton points from (1, 0.5) inside.
    Sys s = CircleLine();
    s.outside = [](const double* x) { return x[0] > 1.6; };
    double x[2] = {1.0, 0.5};
    const double norm = FindZero2DConst(x, Residuals, Outside, 1e-12, &s);
    EXPECT_LE(norm, 1e-12);
    EXPECT_NEAR(x[0], std::sqrt(2.0), 1e-10);
    EXPECT_NEAR(x[1], std::sqrt(2.0), 1e-10);
    for (const Point& p : s.points) EXPECT_LE(p[0], 1.6);
}

TEST(FindZero2DConst, NoFeasibleStepAfterTenHalvings)
{
    LogCapture log;
    Sys s = LinearSystem();
    // Only the start and its perturbed points are feasible.
    s.outside = [](const double* x) { return std::fabs(x[0] - 0.5) > 1e-3 || std::fabs(x[1] - 0.5) > 1e-3; };
    double x[2] = {0.5, 0.5};
    EXPECT_EQ(FindZero2DConst(x, Residuals, Outside, 1e-9, &s), -1.0);
    EXPECT_TRUE(log.HasRow("Error!", "FindZero2DConst", "Can not find feasible space"));
    // The Newton point (1, 2) halved ten times towards the start.
    EXPECT_NEAR(x[0], 0.5 + 0.5 / 1024.0, 1e-12);
    EXPECT_NEAR(x[1], 0.5 + 1.5 / 1024.0, 1e-12);
}

TEST(FindZero2DConst, FailuresAreFailuresWithTheFlagSet)
{
    {
        // A start that cannot be evaluated is not a perfect norm of 0.
        Sys s = LinearSystem();
        s.fails = [](const double*) { return true; };
        double x[2] = {0.5, 0.5};
        EXPECT_EQ(FindZero2DConst(x, Residuals, Outside, 1e-9, &s), -1.0);
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
        EXPECT_EQ(x[0], 0.5);
    }
    HXErrLog.ClearError("test", "");
    {
        // A zero start entry has no relative perturbation.
        Sys s = LinearSystem();
        double x[2] = {0.0, 0.5};
        EXPECT_EQ(FindZero2DConst(x, Residuals, Outside, 1e-9, &s), -1.0);
        EXPECT_EQ(HXErrLog.GetText(), "FindZero2DConst.dx=0");
    }
    HXErrLog.ClearError("test", "");
    {
        // A later failure returns the last norm, x unchanged.
        Sys s = LinearSystem();
        s.fails = [](const double* x) { return x[0] > 0.9; };
        double x[2] = {0.5, 0.5};
        const double norm = FindZero2DConst(x, Residuals, Outside, 1e-9, &s);
        EXPECT_NEAR(norm, std::hypot(0.5 + 1.0 - 5.0, 1.5 - 0.5 - 1.0), 1e-12);
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
        EXPECT_EQ(x[0], 0.5);
        EXPECT_EQ(x[1], 0.5);
    }
    HXErrLog.ClearError("test", "");
    {
        // Residuals that do not depend on x1 at all: a singular Jacobian is
        // reported instead of dividing by the zero pivot.
        Sys s;
        s.f = [](const double* x, double* F) {
            F[0] = x[0] - 1.0;
            F[1] = 2.0 * x[0] - 3.0;
        };
        double x[2] = {0.5, 0.5};
        EXPECT_EQ(FindZero2DConst(x, Residuals, Outside, 1e-9, &s), -1.0);
        EXPECT_NE(HXErrLog.GetText().find("FindZero2DConst.Singular Jacobian"), std::string::npos);
        EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1]));
    }
}

TEST(FiniteDifferenceJacobian, UnresponsiveResidualDoublesTheStepToFivePercent)
{
    // F1 does not respond to x1: its perturbation doubles from 1e-4 |x1| up
    // to 0.0256 |x1| (the next doubling, 0.0512, exceeds 5% and is not
    // evaluated). The entry then is 1e-20 over the step: the Jacobian stays
    // regular, and with the slope of F0 taken over the step it was evaluated
    // at, the solve reaches the root (1, 2).
    Sys s;
    s.f = [](const double* x, double* F) {
        F[0] = x[0] + x[1] - 3.0;
        F[1] = x[0] - 1.0;
    };
    double x[2] = {0.8, 1.0};
    FindZero2DConst(x, Residuals, Outside, 1e-9, &s);
    std::vector<double> steps;
    for (std::size_t k = 2; k < s.points.size() && s.points[k][0] == 0.8; ++k) steps.push_back(s.points[k][1] - 1.0);
    ASSERT_EQ(steps.size(), 9u);
    for (std::size_t k = 0; k < steps.size(); ++k) EXPECT_NEAR(steps[k], 1e-4 * std::ldexp(1.0, static_cast<int>(k)), 1e-15);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], 2.0, 1e-6);
}

TEST(FindZero2D, ConvergesAndReportsThroughItsStatus)
{
    {
        Sys s = CircleLine();
        double x[2] = {1.0, 1.5};
        int status = 0;
        const double norm = FindZero2D(x, StatusResiduals, 1e-12, &s, &status);
        EXPECT_EQ(status, 0);
        EXPECT_LE(norm, 1e-12);
        EXPECT_NEAR(x[0], std::sqrt(2.0), 1e-10);
    }
    {
        // x^2 + 1 never vanishes: 20 iterations, status 1, x untouched.
        Sys s;
        s.f = [](const double* x, double* F) {
            F[0] = x[0] * x[0] + 1.0;
            F[1] = x[1] - 1.0;
        };
        double x[2] = {0.7, 0.3};
        int status = 0;
        FindZero2D(x, StatusResiduals, 1e-12, &s, &status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(x[0], 0.7);
        EXPECT_EQ(x[1], 0.3);
    }
    {
        Sys s = CircleLine();
        s.fails = [](const double*) { return true; };
        double x[2] = {1.0, 1.5};
        int status = 0;
        EXPECT_EQ(FindZero2D(x, StatusResiduals, 1e-12, &s, &status), 0.0);
        EXPECT_NE(status, 0);
    }
}

TEST(Bisection2D, NestedBisectionAndItsEvaluationLimit)
{
    {
        Sys s;
        s.f = [](const double* x, double* F) {
            F[0] = x[0] - 0.3;
            F[1] = x[1] - 0.7;
        };
        double P[2] = {1.0, 1.0};
        double N[2] = {0.0, 0.0};
        double x[2] = {0.0, 0.0};
        int status = 0;
        const double norm = Bisection2D(P, N, x, StatusResiduals, 1e-4, &s, &status);
        EXPECT_EQ(status, 0);
        EXPECT_LE(norm, std::sqrt(2.0) * 1e-4);
        EXPECT_NEAR(x[0], 0.3, 1e-4);
        EXPECT_NEAR(x[1], 0.7, 1e-4);
        EXPECT_LE(N[0], 0.3);
        EXPECT_GE(P[0], 0.3);
    }
    {
        Sys s;
        s.f = [](const double* x, double* F) {
            F[0] = x[0] - 0.3;
            F[1] = x[1] - 0.7;
        };
        double P[2] = {1.0, 1.0};
        double N[2] = {0.0, 0.0};
        double x[2] = {0.0, 0.0};
        int status = 0;
        Bisection2D(P, N, x, StatusResiduals, 0.0, &s, &status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(s.points.size(), 500u);
    }
}

// atan has its root at 0, and Newton's method on it diverges from any start
// beyond 1.3917: the golden members must search along the step.
Sys Atan2D(int entries = 2)
{
    Sys s;
    s.entries = entries;
    s.f = [entries](const double* x, double* F) {
        F[0] = std::atan(x[0]);
        F[1] = std::atan(x[1]);
        if (entries > 2) F[2] = 1e6;  // not part of the norm
    };
    return s;
}

TEST(FindZero2DGolden, SearchesAlongAStepThatDoesNotImprove)
{
    Sys s = Atan2D();
    double x[2] = {1.5, 1.6};
    EXPECT_EQ(FindZero2DGolden(x, Residuals, 1e-10, &s), kGoldenDone);
    EXPECT_LE(std::hypot(std::atan(x[0]), std::atan(x[1])), 1e-10);
    // Some points lie strictly inside the first Newton step's segment.
    bool searched = false;
    for (const Point& p : s.points) searched = searched || (p[0] > 0.2 && p[0] < 1.4);
    EXPECT_TRUE(searched);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(FindZero2DGolden, CodesForZeroEntriesFailuresAndTheLimit)
{
    {
        Sys s = Atan2D();
        double x[2] = {0.0, 1.0};
        EXPECT_EQ(FindZero2DGolden(x, Residuals, 1e-10, &s), kGoldenZeroStep);
        EXPECT_EQ(HXErrLog.GetText(), "FindZero2DGolden.dx=0");
        EXPECT_TRUE(s.points.empty());
    }
    HXErrLog.ClearError("test", "");
    {
        Sys s = Atan2D();
        s.fails = [](const double*) { return true; };
        double x[2] = {1.0, 1.0};
        EXPECT_EQ(FindZero2DGolden(x, Residuals, 1e-10, &s), kGoldenInitialFailed);
    }
    HXErrLog.ClearError("test", "");
    {
        // Only the start can be evaluated: the perturbed point and its mirror
        // fail. That is a failure with the flag left set, not a result 0.
        LogCapture log;
        Sys s = Atan2D();
        s.fails = [](const double* x) { return x[0] != 1.0 || x[1] != 1.0; };
        double x[2] = {1.0, 1.0};
        EXPECT_EQ(FindZero2DGolden(x, Residuals, 1e-10, &s), kGoldenCallbackFailed);
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
        EXPECT_TRUE(log.HasRow("Error!", "FindZero2DGolden", "status<>0 finding dF/dx"));
        EXPECT_EQ(x[0], 1.0);
    }
    HXErrLog.ClearError("test", "");
    {
        // No root: ten iterations and result 5; x holds the best point.
        Sys s;
        s.f = [](const double* x, double* F) {
            F[0] = x[0] * x[0] + 1.0;
            F[1] = x[1] - 2.0;
        };
        double x[2] = {0.5, 1.0};
        EXPECT_EQ(FindZero2DGolden(x, Residuals, 1e-10, &s), kGoldenIterationLimit);
        EXPECT_EQ(HXErrLog.GetText(), "FindZero2DGolden.Max iteration");
        // x holds the best of all the points evaluated.
        auto norm = [](double a, double b) { return std::hypot(a * a + 1.0, b - 2.0); };
        double best = 1e300;
        for (const Point& p : s.points) best = std::min(best, norm(p[0], p[1]));
        EXPECT_EQ(norm(x[0], x[1]), best);
        EXPECT_LT(best, norm(0.5, 1.0));
    }
}

TEST(FindZero2DNew, SolvesTwoOfThreeEntries)
{
    Sys s = Atan2D(3);
    double x[3] = {1.2, -0.9, 42.0};
    EXPECT_EQ(FindZero2DNew(x, Residuals, 1e-10, &s), kGoldenDone);
    EXPECT_LE(std::hypot(std::atan(x[0]), std::atan(x[1])), 1e-10);
    EXPECT_EQ(x[2], 42.0);
    for (const Point& p : s.points) EXPECT_EQ(p[2], 42.0);
}

// x + y + z = 6, xyz = 6, x^2 + y^2 + z^2 = 14: roots are the permutations of (1, 2, 3).
Sys Symmetric3()
{
    Sys s;
    s.entries = 3;
    s.f = [](const double* x, double* F) {
        F[0] = x[0] + x[1] + x[2] - 6.0;
        F[1] = x[0] * x[1] * x[2] - 6.0;
        F[2] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] - 14.0;
    };
    return s;
}

TEST(FindZero3DGolden, SolvesAndPrintsOneLinePerIteration)
{
    Sys s = Symmetric3();
    double x[3] = {0.9, 2.2, 3.1};
    ::testing::internal::CaptureStdout();
    const int result = FindZero3DGolden(x, Residuals, 1e-8, &s);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], 2.0, 1e-6);
    EXPECT_NEAR(x[2], 3.0, 1e-6);
    EXPECT_EQ(out.rfind("FindZero3DGolden: i=1\n", 0), 0u);
    EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 8);
}

TEST(FindZero3DGolden, IterationLimitAndFailureCodes)
{
    {
        Sys s;
        s.entries = 3;
        s.f = [](const double* x, double* F) {
            F[0] = x[0] * x[0] + 1.0;
            F[1] = x[1] * x[1] + 1.0;
            F[2] = x[2] - 1.0;
        };
        double x[3] = {0.5, 0.6, 0.7};
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(FindZero3DGolden(x, Residuals, 1e-12, &s), 12);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 8);
        EXPECT_NE(out.find("FindZero3DGolden: i=8\n"), std::string::npos);
        EXPECT_EQ(HXErrLog.GetText(), "FindZero3DGolden.Max iteration");
    }
    HXErrLog.ClearError("test", "");
    {
        Sys s = Symmetric3();
        s.fails = [](const double*) { return true; };
        double x[3] = {0.9, 2.2, 3.1};
        EXPECT_EQ(FindZero3DGolden(x, Residuals, 1e-8, &s), 1);
    }
    HXErrLog.ClearError("test", "");
    {
        Sys s = Symmetric3();
        double x[3] = {0.0, 2.2, 3.1};  // a zero entry gives a zero perturbation
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(FindZero3DGolden(x, Residuals, 1e-8, &s), 13);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(HXErrLog.GetText(), "FindZero3DGolden.dx=0");
    }
}

// Points that differ from the start in `count` or more entries cannot be
// evaluated: one entry changed is a perturbation for dF/dx, two or more a
// Newton point and its back-offs.
std::function<bool(const double*)> FailsAway(std::vector<double> start, int count)
{
    return [start, count](const double* x) {
        int changed = 0;
        for (std::size_t i = 0; i < start.size(); ++i) changed += x[i] != start[i] ? 1 : 0;
        return changed >= count;
    };
}

TEST(GoldenMembers, FailuresEndWithTheCodeAndRowOfWhereTheyHappened)
{
    struct Case {
        const char* name;
        bool three;
        int away;  // entries changed that fail
        int code;
        const char* row;
    };
    const Case cases[] = {
        {"2-D dF/dx", false, 1, kGoldenCallbackFailed, "status<>0 finding dF/dx"},
        {"2-D back-off", false, 2, kGoldenCallbackFailed, "Backing off from new guess"},
        {"3-D dF/dx", true, 1, kGolden3DJacobianFailed, "status<>0 finding dF/dx"},
        {"3-D back-off", true, 2, kGolden3DBackoffExhausted, "Backing off from new guess"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HXErrLog.ClearError("test", "");
        LogCapture log;
        if (c.three) {
            Sys s = Symmetric3();
            double x[3] = {0.9, 2.2, 3.1};
            s.fails = FailsAway({0.9, 2.2, 3.1}, c.away);
            ::testing::internal::CaptureStdout();
            EXPECT_EQ(FindZero3DGolden(x, Residuals, 1e-8, &s), c.code);
            ::testing::internal::GetCapturedStdout();
            EXPECT_TRUE(log.HasRow("Error!", "FindZero3DGolden", c.row));
            // Three halvings, each with its warning, before the member gives up.
            if (c.away == 2) {
                EXPECT_EQ(log.Count("Backing off from new step"), 3);
            }
        } else {
            Sys s = Atan2D();
            double x[2] = {1.0, 1.0};
            s.fails = FailsAway({1.0, 1.0}, c.away);
            EXPECT_EQ(FindZero2DGolden(x, Residuals, 1e-10, &s), c.code);
            EXPECT_TRUE(log.HasRow("Error!", "FindZero2DGolden", c.row));
            if (c.away == 2) {
                EXPECT_EQ(log.Count("Backing off from new step"), 30);
            }
        }
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
    }
    HXErrLog.ClearError("test", "");
}

TEST(FindZero2DTest, MinimisesTheMeritValueAndFailsCleanly)
{
    {
        Sys s = CircleLine();
        double x[2] = {1.0, 1.5};
        const double best = FindZero2DTest(x, Residuals, 1e-16, &s);
        EXPECT_LE(best, 1e-16);
        EXPECT_NEAR(x[0], std::sqrt(2.0), 1e-8);
        EXPECT_NEAR(x[1], std::sqrt(2.0), 1e-8);
    }
    {
        Sys s = CircleLine();
        double x[2] = {0.0, 1.5};
        EXPECT_EQ(FindZero2DTest(x, Residuals, 1e-16, &s), -1.0);
        EXPECT_EQ(HXErrLog.GetText(), "FindZero2DTest.dx=0");
    }
    HXErrLog.ClearError("test", "");
    {
        Sys s = CircleLine();
        s.fails = [](const double* x) { return x[0] != 1.0 || x[1] != 1.5; };
        double x[2] = {1.0, 1.5};
        EXPECT_EQ(FindZero2DTest(x, Residuals, 1e-16, &s), -1.0);
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
    }
}

}  // namespace
