// The bounded least-squares fall-back on the systems of the fixtures: every
// call makes one accepted iteration (as one pass of the run driver does), so
// the tests call it until the solver stops, and check the solution itself.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "network/LeastSquares.h"
#include "network/NRSys001.h"
#include "tests/network/AssemblyDoubles.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestSupport.h"

namespace {

using asmtest::Var;

// One solution value in the variable's own units, not divided by its scale. Component and Variable
// are the indices that Var takes.
struct Expected {
    int Component;
    int Variable;
    double Value;
};

// Solver arrays of one model, with the bounds of the variables (divided by
// the scales in the full model).
struct Arrays {
    // Mode, scales and start values are read once, here. The network must already be in the wanted
    // mode and hold its guesses, or sizes and bounds no longer fit the model. Example: a variable
    // bounded by [0.5, 5] with scale 1.2 gets the bounds 0.4167 and 4.1667; in the reduced model
    // they stay 0.5 and 5.
    explicit Arrays(NRSys001& net)
    {
        const bool reduced = net.IsReducedMode();
        n = reduced ? net.GetReducedUnknownCount() : net.GetUnknownCount();
        const auto size = static_cast<std::size_t>(n);
        x.resize(size);
        lower.resize(size);
        upper.resize(size);
        F.resize(size);
        // Square, because the model has as many equations as unknowns. Entries are stored column
        // by column: dF_i/dx_j is at i + j * n.
        J.resize(size * size);
        if (reduced) net.GetReducedUnknowns(x);
        else net.GetScaledUnknowns(x);
        for (int i = 0; i < n; ++i) {
            const SolvVariable* v = net.GetSolvingVariable(i, reduced);
            const double scale = reduced ? 1.0 : v->Scale;
            lower[static_cast<std::size_t>(i)] = v->Lower / scale;
            upper[static_cast<std::size_t>(i)] = v->Upper / scale;
        }
    }
    int n = 0;
    std::vector<double> x, lower, upper, F, J;
};

// Calls the solver like successive passes until it stops; the last result.
int SolveByPasses(NRSys001& net, Arrays& a, ErrLog& log, int* calls = nullptr)
{
    int result = 1;
    int request = 0;
    // Only a negative request ends the loop. The limit of 60 passes keeps a solve that never asks
    // to stop from hanging the test; the result of the last pass is returned then.
    for (int k = 0; k < 60; ++k) {
        result = NonlinearLeastSqSolverBounds(net, a.x, a.lower, a.upper, a.F, a.J, log, request);
        if (calls != nullptr) *calls = k + 1;
        if (request < 0) break;
    }
    return result;
}

struct LsqCase {
    const char* Fixture;
    std::vector<Expected> Values;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// messages.
void PrintTo(const LsqCase& c, std::ostream* os)
{
    *os << c.Fixture << " (values expected: " << c.Values.size() << ")";
}

// The work directory is declared first, so it exists before the system is constructed and outlives
// it.
class LeastSquaresSystemTest : public ::testing::TestWithParam<LsqCase> {
protected:
    miratest::ScopedWorkDir dir_;
    asmtest::BuiltSystem sys_;
};

TEST_P(LeastSquaresSystemTest, FullModelReachesTheSolution)
{
    ASSERT_EQ(sys_.Build(GetParam().Fixture), 0);
    ASSERT_EQ(sys_.net.PrepareSolvingIDs(), 0);
    ASSERT_EQ(sys_.net.SelfGuessAll(), 0);
    Arrays a(sys_.net);
    EXPECT_EQ(SolveByPasses(sys_.net, a, sys_.log), 0);
    // Read from the components rather than from a.x, which also proves that the solver leaves its
    // solution in the network.
    for (const Expected& e : GetParam().Values)
        EXPECT_NEAR(Var(sys_.net, e.Component, e.Variable).Value, e.Value, 1e-4)
            << "component " << e.Component << " variable " << e.Variable;
    EXPECT_EQ(sys_.log.ErrFlag, 0) << sys_.log.GetText();
}

// The expected values follow from the equations. For kept.sys, a + b = 3 and a - b = 1 give 2 and
// 1. In reduced_chain.sys component 4 repeats the 10 of component 2 because a link ties them
// together.
INSTANTIATE_TEST_SUITE_P(
    Systems, LeastSquaresSystemTest,
    ::testing::Values(LsqCase{"sqrt2.sys", {{0, 0, std::sqrt(2.0)}}},
                      LsqCase{"three.sys", {{0, 0, 1.0}, {0, 1, 2.0}, {0, 2, 3.0}}},
                      LsqCase{"chain.sys", {{0, 0, 2.0}, {1, 0, 2.0}, {2, 0, 2.0}}},
                      LsqCase{"given.sys", {{1, 0, 3.0}, {1, 1, 2.0}}},
                      LsqCase{"kept.sys", {{0, 0, 2.0}, {0, 1, 1.0}}},
                      LsqCase{"reduced_chain.sys", {{0, 0, 4.0}, {1, 0, 5.0}, {2, 0, 10.0}, {4, 0, 10.0}}},
                      LsqCase{"shared_operands.sys", {{0, 0, 3.0}, {1, 0, 3.0}, {0, 1, 3.0}}}),
    miratest::NameFromFile<&LsqCase::Fixture>{});

class LeastSquaresTest : public ::testing::Test {
protected:
    // The order matters: the unknowns exist only after the build, are numbered next, and get their
    // guesses last. The guesses also become the scales that Arrays divides by.
    void Prepare(const std::string& fixture)
    {
        ASSERT_EQ(sys_.Build(fixture), 0);
        ASSERT_EQ(sys_.net.PrepareSolvingIDs(), 0);
        ASSERT_EQ(sys_.net.SelfGuessAll(), 0);
    }
    miratest::ScopedWorkDir dir_;
    asmtest::BuiltSystem sys_;
};

TEST_F(LeastSquaresTest, StartOutsideTheBoundsIsBroughtIn)
{
    Prepare("three.sys");
    Arrays a(sys_.net);
    // Scaled by the guesses 1.2, 1.8, 2.8: values 9.6, -5.4 and 19.6, all
    // outside [0.5, 5].
    a.x = {8.0, -3.0, 7.0};
    EXPECT_EQ(SolveByPasses(sys_.net, a, sys_.log), 0);
    EXPECT_NEAR(Var(sys_.net, 0, 0).Value, 1.0, 1e-4);
    EXPECT_NEAR(Var(sys_.net, 0, 1).Value, 2.0, 1e-4);
    EXPECT_NEAR(Var(sys_.net, 0, 2).Value, 3.0, 1e-4);
    // Both sides are scaled here, so no conversion is needed. The second unknown ends near 2 / 1.8
    // = 1.11, between 0.5 / 1.8 = 0.28 and 5 / 1.8 = 2.78.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(a.x[static_cast<std::size_t>(i)], a.lower[static_cast<std::size_t>(i)]);
        EXPECT_LE(a.x[static_cast<std::size_t>(i)], a.upper[static_cast<std::size_t>(i)]);
    }
}

TEST_F(LeastSquaresTest, BoundsKeepTheSolverOffTheOtherRoot)
{
    // x^2 = 2 within [0, 10] from x = 1 has only the positive root; with
    // the bounds moved below 0 it finds the negative one.
    Prepare("sqrt2.sys");
    Arrays a(sys_.net);
    // Start and bounds reach the solver through these arrays, so overwriting them is enough; the
    // variable's own Lower and Upper are not changed here. The upper bound of -0.1 shuts out the
    // positive root.
    a.x = {-1.0};
    a.lower = {-10.0};
    a.upper = {-0.1};
    EXPECT_EQ(SolveByPasses(sys_.net, a, sys_.log), 0);
    EXPECT_NEAR(Var(sys_.net, 0, 0).Value, -std::sqrt(2.0), 1e-4);
}

TEST_F(LeastSquaresTest, VanishingResidualsPassAtOnce)
{
    Prepare("kept.sys");
    Arrays a(sys_.net);
    a.x = {2.0 / 0.5, 1.0 / 0.5};  // the solution, scaled by the guesses 0.5
    // A value the solver is not expected to return, so the -3 below must come from this call.
    int request = 99;
    EXPECT_EQ(NonlinearLeastSqSolverBounds(sys_.net, a.x, a.lower, a.upper, a.F, a.J, sys_.log, request), 0);
    EXPECT_EQ(request, -3);
    // The residuals 2 + 1 - 3 and 2 - 1 - 1 are already 0, so the start has to come back
    // unchanged.
    EXPECT_DOUBLE_EQ(a.x[0], 4.0);
    EXPECT_DOUBLE_EQ(a.x[1], 2.0);
}

TEST_F(LeastSquaresTest, OneCallMakesOneAcceptedIteration)
{
    Prepare("three.sys");
    Arrays a(sys_.net);
    int request = 99;
    const std::vector<double> start = a.x;
    NonlinearLeastSqSolverBounds(sys_.net, a.x, a.lower, a.upper, a.F, a.J, sys_.log, request);
    // Request 0 means that the solve is not finished and wants another pass.
    EXPECT_EQ(request, 0);
    EXPECT_NE(a.x, start);
    int calls = 0;
    // Continues from the x the first call has already moved, and still needs more than one pass.
    SolveByPasses(sys_.net, a, sys_.log, &calls);
    EXPECT_GT(calls, 1);
}

TEST_F(LeastSquaresTest, ResidualOutOfReachFails)
{
    // x^2 = -100 has no solution: the solver stops with a residual of 100.
    miratest::WriteFile("system.sys", "! no root\nC\t0\t911\t!\tX\nV\t0\tr\tX0\t0\tn\t1\t-5\t5\t!\n"
                                      "C\t1\t-1\t!\tSquare\nV\t0\ti\tRESULT\t0\tn\t-100\t!\nE\t0\tV\t0\tS\t^\tD\t2\t!\n");
    asmtest::RegisterAssemblyDoubles();
    ASSERT_EQ(sys_.net.Build("system.sys"), 0);
    ASSERT_EQ(sys_.net.PrepareSolvingIDs(), 0);
    Arrays a(sys_.net);
    // The loop ends through a negative request here too, so only the result tells a failed solve
    // (1) from a solved one (0).
    EXPECT_EQ(SolveByPasses(sys_.net, a, sys_.log), 1);
    // Stopped near the minimum of (x^2 + 100)^2 at x = 0.
    EXPECT_NEAR(Var(sys_.net, 0, 0).Value, 0.0, 0.05);
    // An x within 0.05 of zero adds at most 0.0025 to the 100, well inside the tolerance.
    EXPECT_NEAR(std::fabs(a.F[0]), 100.0, 0.01);
}

TEST_F(LeastSquaresTest, ReducedModelWithFiniteDifferenceJacobian)
{
    for (const char* fixture : {"sqrt2.sys", "reduced_chain.sys", "three.sys"}) {
        SCOPED_TRACE(fixture);
        // A fresh system for each fixture, so neither the reduced mode nor the guesses carry over
        // to the next one.
        asmtest::BuiltSystem sys;
        ASSERT_EQ(sys.Build(fixture), 0);
        ASSERT_EQ(sys.net.PrepareSolvingIDs(), 0);
        ASSERT_EQ(sys.net.SelfGuessAll(), 0);
        // The reduced model must be set up before the mode is switched, and the switch must come
        // before Arrays, which picks its sizes and unknowns by the mode.
        ASSERT_EQ(sys.net.SetupPerformanceSolvingMatrix(), 0);
        sys.net.SetReducedMode(true);
        Arrays a(sys.net);
        EXPECT_EQ(SolveByPasses(sys.net, a, sys.log), 0);
        const std::string name = fixture;
        if (name == "sqrt2.sys") {
            // Reduced unknowns are not scaled, so x compares directly with the solution.
            EXPECT_NEAR(a.x[0], std::sqrt(2.0), 1e-4);
        }
        if (name == "reduced_chain.sys") {
            EXPECT_NEAR(a.x[0], 4.0, 1e-4);
            // The solver's first unknown is the 4 of component 0; this value further down the
            // chain must still be brought up to date from it.
            EXPECT_NEAR(Var(sys.net, 4, 0).Value, 10.0, 1e-3);
        }
        if (name == "three.sys") {
            EXPECT_NEAR(a.x[0], 1.0, 1e-4);
            EXPECT_NEAR(a.x[1], 2.0, 1e-4);
            EXPECT_NEAR(a.x[2], 3.0, 1e-4);
        }
    }
}

TEST_F(LeastSquaresTest, ResidualsAreDividedByUsableScales)
{
    Prepare("kept.sys");
    // Scale 100 is used; 1e-6 is below 1e-5 and taken as 1.
    double x[] = {2.0, 2.0};  // values 1, 1 (scales 0.5)
    double F[2] = {};
    int n = 2;
    // The counts go in by pointer and the network comes last, the form in which the solver library
    // calls back.
    LeastSqResiduals(&n, &n, x, F, &sys_.net);
    EXPECT_DOUBLE_EQ(F[0], (1.0 + 1.0 - 3.0) / 100.0);
    EXPECT_DOUBLE_EQ(F[1], 1.0 - 1.0 - 1.0);
    double J[4] = {};
    EXPECT_EQ(LeastSqJacobian(&n, &n, x, J, &sys_.net), 0);
    // dF_i/dx_j = dr_i/dvalue_j * scale_j / residual scale_i.
    EXPECT_DOUBLE_EQ(J[0], 0.5 / 100.0);
    // Second entry of the first column, so the second equation by the first unknown: 1 * 0.5 / 1.
    EXPECT_DOUBLE_EQ(J[1], 0.5);
    EXPECT_DOUBLE_EQ(J[2], 0.5 / 100.0);
    EXPECT_DOUBLE_EQ(J[3], -0.5);

    // Both limits, 1e-5 and 1e10, are still usable. Anything outside them, negative scales
    // included, becomes 1 and leaves the residual undivided.
    EXPECT_DOUBLE_EQ(UsableResidualScale(1e-5), 1e-5);
    EXPECT_DOUBLE_EQ(UsableResidualScale(9e-6), 1.0);
    EXPECT_DOUBLE_EQ(UsableResidualScale(1e10), 1e10);
    EXPECT_DOUBLE_EQ(UsableResidualScale(2e10), 1.0);
    EXPECT_DOUBLE_EQ(UsableResidualScale(-3.0), 1.0);
}

TEST_F(LeastSquaresTest, InfiniteResidualIsSeenAsMinusOneHundredThousand)
{
    miratest::WriteFile("system.sys", "! infinite\nC\t0\t911\t!\tX\nP\t1\ti\tMODE\t0\t3\t!\nV\t0\tr\tX0\t0\tn\t1\t!\n");
    asmtest::RegisterAssemblyDoubles();
    ASSERT_EQ(sys_.net.Build("system.sys"), 0);
    ASSERT_EQ(sys_.net.PrepareSolvingIDs(), 0);
    double x[] = {1.0};
    double F[] = {0.0};
    int n = 1;
    LeastSqResiduals(&n, &n, x, F, &sys_.net);
    EXPECT_EQ(F[0], -100000.0);
    Arrays a(sys_.net);
    int request = 0;
    NonlinearLeastSqSolverBounds(sys_.net, a.x, a.lower, a.upper, a.F, a.J, sys_.log, request);
    // The result does not matter here, only that no infinity or NaN remains in the residuals.
    for (double f : a.F) EXPECT_TRUE(std::isfinite(f));
}

TEST_F(LeastSquaresTest, FailuresAreReportedWithTheirMessages)
{
    // Partials that fail end the solve at once.
    miratest::WriteFile("system.sys", "! bad partials\nC\t0\t911\t!\tX\nP\t1\ti\tMODE\t0\t5\t!\nV\t0\tr\tX0\t0\tn\t3\t!\n");
    asmtest::RegisterAssemblyDoubles();
    ASSERT_EQ(sys_.net.Build("system.sys"), 0);
    ASSERT_EQ(sys_.net.PrepareSolvingIDs(), 0);
    Arrays a(sys_.net);
    int request = 0;
    EXPECT_EQ(NonlinearLeastSqSolverBounds(sys_.net, a.x, a.lower, a.upper, a.F, a.J, sys_.log, request), 1);
    // This failure sets a positive request, unlike the negative ones of a solve that has run to
    // its end.
    EXPECT_EQ(request, 2);
    EXPECT_NE(sys_.log.GetText().find("NonlinearLeastSqSolverBounds.error computing jacobi matrix"), std::string::npos);

    // No equations: the solver cannot be set up.
    asmtest::BuiltSystem empty;
    ASSERT_EQ(empty.Build("all_fixed.sys"), 0);
    ASSERT_EQ(empty.net.PrepareSolvingIDs(), 0);
    // With no unknowns, empty arrays have the right length, so the call gets past the size check
    // and fails in the solver's set-up. One vector can fill all five places because it has no
    // elements.
    std::vector<double> none;
    EXPECT_EQ(NonlinearLeastSqSolverBounds(empty.net, none, none, none, none, none, empty.log, request), 1);
    EXPECT_NE(empty.log.GetText().find("NonlinearLeastSqSolverBounds.error in dtrnlspbc_init"), std::string::npos);

    // Arrays shorter than the model are refused before anything is touched.
    asmtest::BuiltSystem three;
    ASSERT_EQ(three.Build("three.sys"), 0);
    ASSERT_EQ(three.net.PrepareSolvingIDs(), 0);
    // Three unknowns need 3 * 3 = 9 Jacobian entries. Only J is too short, by one, so it alone
    // causes the refusal.
    std::vector<double> x(3), lower(3), upper(3), F(3), J(8);
    EXPECT_EQ(NonlinearLeastSqSolverBounds(three.net, x, lower, upper, F, J, three.log, request), 1);
    EXPECT_EQ(three.log.ErrFlag, 1);
}

}  // namespace
