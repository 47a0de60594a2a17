// Bounded trust-region least squares on standard test problems, driven
// through the reverse-communication loop until a stop request.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/lsq/TrustRegionLsq.h"
#include "tests/lsq/LsqTestProblems.h"
#include "tests/support/CaseNames.h"

using namespace lsqtest;

namespace {

struct Case {
    const char* label;
    Problem (*make)();
    std::vector<double> x0;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<double> solution;
    double solutionTolerance;
    double finalNorm;  // ||F|| at the solution
    double normTolerance;
    bool finiteDifference;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.label << " (" << c.x0.size() << " unknowns" << (c.finiteDifference ? ", numeric Jacobian" : "")
        << ", final norm " << c.finalNorm << ")";
}

Problem ExtendedRosenbrock10() { return ExtendedRosenbrock(10); }
Problem ExtendedPowell40() { return ExtendedPowell(40); }

std::vector<double> Repeat(const std::vector<double>& block, int times)
{
    std::vector<double> v;
    for (int i = 0; i < times; ++i) v.insert(v.end(), block.begin(), block.end());
    return v;
}

class LsqProblemTest : public ::testing::TestWithParam<Case> {};

TEST_P(LsqProblemTest, ReachesKnownSolutionInsideTheBox)
{
    const Case& c = GetParam();
    const Problem p = c.make();
    Settings settings;
    settings.finiteDifferenceJacobian = c.finiteDifference;
    const RunResult r = Solve(p, c.x0, c.lower, c.upper, settings);
    ASSERT_GE(r.stopRequest, -6) << c.label;
    ASSERT_LE(r.stopRequest, -1) << c.label;
    EXPECT_NE(r.stopRequest, -1) << c.label << ": iteration limit";
    EXPECT_TRUE(r.allInBox) << c.label;
    EXPECT_EQ(r.stopCriterion, -r.stopRequest);
    ASSERT_EQ(r.x.size(), c.solution.size());
    for (std::size_t j = 0; j < r.x.size(); ++j)
        EXPECT_NEAR(r.x[j], c.solution[j], c.solutionTolerance) << c.label << " x[" << j << "]";
    EXPECT_NEAR(r.finalNorm, c.finalNorm, c.normTolerance) << c.label;
    // The caller is left at the returned point with its residuals.
    std::vector<double> f(static_cast<std::size_t>(p.m));
    p.residuals(r.x.data(), f.data());
    for (std::size_t i = 0; i < f.size(); ++i) EXPECT_DOUBLE_EQ(r.f[i], f[i]) << c.label;
}

const double kI = kInf;

INSTANTIATE_TEST_SUITE_P(
    StandardProblems, LsqProblemTest,
    ::testing::Values(
        Case{"Rosenbrock", Rosenbrock, {-1.2, 1.0}, {-kI, -kI}, {kI, kI}, {1.0, 1.0}, 1e-8, 0.0, 1e-9, false},
        // min 100 (x2 - x1^2)^2 + (1 - x1)^2 with x1 <= 0.5: x2 = x1^2 and x1 at its bound.
        Case{"Rosenbrock x1<=0.5", Rosenbrock, {-1.2, 1.0}, {-kI, -kI}, {0.5, kI}, {0.5, 0.25}, 1e-7, 0.5, 1e-9,
             false},
        Case{"Rosenbrock numeric J", Rosenbrock, {-1.2, 1.0}, {-5, -5}, {5, 5}, {1.0, 1.0}, 1e-7, 0.0, 1e-8, true},
        Case{"Powell singular", PowellSingular, {3, -1, 0, 1}, {-kI, -kI, -kI, -kI}, {kI, kI, kI, kI},
             {0, 0, 0, 0}, 2e-3, 0.0, 1e-9, false},
        Case{"Freudenstein-Roth near root", FreudensteinRoth, {6.0, 3.0}, {0, 0}, {10, 10}, {5.0, 4.0}, 1e-8,
             0.0, 1e-9, false},
        // From the standard start: the published local minimum, ||F||^2 = 48.9842.
        Case{"Freudenstein-Roth standard start", FreudensteinRoth, {0.5, -2.0}, {-kI, -kI}, {kI, kI},
             {11.4127789, -0.8968053}, 1e-6, std::sqrt(48.98425), 1e-5, false},
        // With x2 >= 0 and x1 <= 20 the corner (20, 0) is a strict bounded
        // minimum: F = (x1 - 13, x1 - 29) there, and both multipliers are
        // positive (dS/dx1 = 2(F1 + F2) < 0, dS/dx2 = 2(-2 F1 - 14 F2) > 0).
        Case{"Freudenstein-Roth two bounds active", FreudensteinRoth, {0.5, -2.0}, {-20, 0}, {20, 10}, {20, 0},
             0.0, std::sqrt(130.0), 1e-12, false},
        Case{"Helical valley", HelicalValley, {-1, 0, 0}, {-kI, -kI, -kI}, {kI, kI, kI}, {1, 0, 0}, 1e-8, 0.0,
             1e-9, false},
        // The start lies outside the box and is projected to (0.5, 0, 0).
        Case{"Helical valley infeasible start", HelicalValley, {-1, 0, 0}, {0.5, -1, -1}, {2, 1, 1}, {1, 0, 0},
             1e-8, 0.0, 1e-9, false},
        Case{"Extended Rosenbrock x_odd<=0.5", ExtendedRosenbrock10, Repeat({-1.2, 1.0}, 5),
             Repeat({-kI, -kI}, 5), Repeat({0.5, kI}, 5), Repeat({0.5, 0.25}, 5), 1e-7, std::sqrt(5 * 0.25),
             1e-9, false},
        Case{"Extended Powell 40", ExtendedPowell40, Repeat({3, -1, 0, 1}, 10), Repeat({-kI, -kI, -kI, -kI}, 10),
             Repeat({kI, kI, kI, kI}, 10), Repeat({0, 0, 0, 0}, 10), 2e-3, 0.0, 1e-9, false}),
    miratest::NameFrom<&Case::label>{});

}  // namespace
