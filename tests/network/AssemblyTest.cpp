// Solving vectors, assembly, the outer update, the modes and the settings of
// the network, and the systems solved by Newton-Raphson on both models.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "network/NRSys001.h"
#include "numerics/NRSolve.h"
#include "tests/network/AssemblyDoubles.h"
#include "tests/support/network/NetworkDoubles.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestSupport.h"

namespace {

using asmtest::Free;
using asmtest::Var;

// dir_ is declared before sys_, so the work folder is in place before the network is built in it
// and outlives the network at the end.
class AssemblyTest : public ::testing::Test {
protected:
    // A system of the fixtures, numbered and guessed.
    void Prepare(const std::string& fixture)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The order is
        // fixed: building creates the components, numbering finds their unknowns, and guessing
        // then fills the values that also become the scales.
        ASSERT_EQ(sys_.Build(fixture), 0) << sys_.log.GetText();
        ASSERT_EQ(Net().PrepareSolvingIDs(), 0) << sys_.log.GetText();
        ASSERT_EQ(Net().SelfGuessAll(), 0) << sys_.log.GetText();
    }
    // A system written here, in the test's folder.
    void PrepareText(const std::string& text)
    {
        // No SelfGuessAll follows here, so the guesses are those of the V rows in the text. The
        // doubles are registered before Build because the rows name them by type number.
        miratest::WriteFile("system.sys", "! test system\n" + text);
        asmtest::RegisterAssemblyDoubles();
        ASSERT_EQ(Net().Build("system.sys"), 0) << sys_.log.GetText();
        ASSERT_EQ(Net().PrepareSolvingIDs(), 0) << sys_.log.GetText();
    }
    NRSys001& Net() { return sys_.net; }

    miratest::ScopedWorkDir dir_;
    asmtest::BuiltSystem sys_;
};

// ---- Vectors ------------------------------------------------------------------

TEST_F(AssemblyTest, ScaledUnknownsAreGuessesOverScales)
{
    // The guesses of this fixture are 1.2, 1.8 and 2.8. They are the scales too, so a scaled
    // unknown of 1 means that the variable stands at its guess.
    Prepare("three.sys");
    std::vector<double> x(3);
    ASSERT_EQ(Net().GetScaledUnknowns(x), 0);
    for (double xi : x) EXPECT_DOUBLE_EQ(xi, 1.0);  // the scale is the guess

    // Times the scales these become 0.5 * 1.2 = 0.6, 2 * 1.8 = 3.6 and 1.5 * 2.8 = 4.2. The kept
    // vector holds such values in the variables' own size, not the scaled ones.
    const double scaled[] = {0.5, 2.0, 1.5};
    ASSERT_EQ(Net().LetScaledUnknowns(scaled), 0);
    EXPECT_DOUBLE_EQ(Var(Net(), 0, 0).Value, 0.6);
    EXPECT_DOUBLE_EQ(Var(Net(), 0, 1).Value, 3.6);
    EXPECT_DOUBLE_EQ(Var(Net(), 0, 2).Value, 1.5 * 2.8);
    EXPECT_EQ(Net().GetKeptUnknownVector()[1], 3.6);

    // One NaN: nothing reaches the components.
    const double bad[] = {1.0, std::nan(""), 1.0};
    // The result is 1 for a value that is not a number and -1 for a vector of the wrong length, so
    // a caller can tell the two refusals apart.
    EXPECT_EQ(Net().LetScaledUnknowns(bad), 1);
    EXPECT_DOUBLE_EQ(Var(Net(), 0, 0).Value, 0.6);
    EXPECT_DOUBLE_EQ(Var(Net(), 0, 1).Value, 3.6);

    // A vector shorter than the model is refused.
    std::vector<double> shorter(2);
    EXPECT_EQ(Net().GetScaledUnknowns(shorter), -1);
    EXPECT_EQ(Net().LetScaledUnknowns(std::span<const double>(shorter)), -1);
}

TEST_F(AssemblyTest, ComponentThatAlwaysAdjustsIsSweptTwelveTimes)
{
    // Component 0 reports a change on every call (MODE 2) and component 1 never does. Neither has
    // equations, so components 2 and 3 supply two rows for the two free values.
    PrepareText("C\t0\t911\t!\tAdjusting\nP\t1\ti\tMODE\t0\t2\t!\nV\t0\tr\tX0\t0\tn\t1\t!\n"
                "C\t1\t911\t!\tPlain\nV\t0\tr\tX0\t0\tn\t1\t!\n"
                "C\t2\t-1\t!\tE\nV\t0\ti\tRESULT\t0\tn\t1\t!\nE\t0\tV\t0\tS\t+\t1\tV\t0\t!\n"
                "C\t3\t-1\t!\tF\nV\t0\ti\tRESULT\t0\tn\t0\t!\nE\t0\tV\t0\tS\t-\t1\tV\t0\t!\n");
    const double x[] = {1.0, 1.0};
    // The reports never stop, so only the limit of twelve ends the sweeps. A sweep visits both
    // components, which is why the plain one is called just as often as the adjusting one.
    ASSERT_EQ(Net().LetScaledUnknowns(x), 0);
    EXPECT_EQ(Free(Net(), 0)->AdjustCalls, 12);
    EXPECT_EQ(Free(Net(), 1)->AdjustCalls, 12);

    Free(Net(), 0)->AdjustCalls = 0;
    Free(Net(), 1)->AdjustCalls = 0;
    // Going back to the stored unknowns makes a single sweep even though component 0 still asks
    // for more. The counters were set to zero so that the first twelve calls don't hide this.
    EXPECT_EQ(Net().LetBackupUnknowns(), 0);
    EXPECT_EQ(Free(Net(), 0)->AdjustCalls, 1);
}

TEST_F(AssemblyTest, ReducedVectorIsClippedAndHalvedTowardThePreviousOne)
{
    Prepare("sqrt2.sys");
    // The reduced unknowns are set up before the mode is switched, as the switch makes the
    // variables use their reduced indices.
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    Net().SetReducedMode(true);
    std::vector<double> y(1);
    ASSERT_EQ(Net().GetReducedUnknowns(y), 0);
    EXPECT_DOUBLE_EQ(y[0], 1.0);
    EXPECT_DOUBLE_EQ(Net().GetPreviousReducedVector()[0], 1.0);  // the start point

    // Inside the bounds [0, 10] and not adjusted: taken as it is.
    y[0] = 3.0;
    ASSERT_EQ(Net().LetReducedUnknowns(y), 0);
    EXPECT_DOUBLE_EQ(y[0], 3.0);
    EXPECT_DOUBLE_EQ(Var(Net(), 0, 0).Value, 3.0);

    // Below the lower bound: to the bound 0, then halfway back toward 3.
    y[0] = -4.0;
    ASSERT_EQ(Net().LetReducedUnknowns(y), 0);
    // The vector is changed in place, so the caller goes on from the point the components really
    // hold: -4 is clipped to 0, and (0 + 3) / 2 = 1.5.
    EXPECT_DOUBLE_EQ(y[0], 1.5);
    EXPECT_DOUBLE_EQ(Var(Net(), 0, 0).Value, 1.5);
    // The halved point, not the one asked for, is now the previous vector, so a further halving
    // would start from 1.5.
    EXPECT_DOUBLE_EQ(Net().GetPreviousReducedVector()[0], 1.5);
}

TEST_F(AssemblyTest, AdjustedReducedVectorIsHalvedToo)
{
    // MODE 4 reports a change from every LetReducedVariables call. The guess of 2 is the previous
    // vector of the first load, and 6 lies well inside the bounds, so only the reports can cause
    // the halving.
    PrepareText("C\t0\t911\t!\tAdjusting\nP\t1\ti\tMODE\t0\t4\t!\nV\t0\tr\tX0\t0\tn\t2\t!\n"
                "C\t1\t-1\t!\tTarget\nV\t0\ti\tRESULT\t0\tn\t1\t!\nE\t0\tV\t0\tS\t+\tD\t0\t!\n");
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    double y[] = {6.0};
    ASSERT_EQ(Net().LetReducedUnknowns(y), 0);
    EXPECT_DOUBLE_EQ(y[0], 4.0);  // (2 + 6) / 2
    // Five sweeps and the call after the halving.
    EXPECT_EQ(Free(Net(), 0)->ReducedCalls, 6);
}

// ---- Assembly -----------------------------------------------------------------

// Central differences of the assembled residuals with respect to the scaled
// unknowns.
std::vector<double> DifferencedPartials(NRSys001& net, std::vector<double> x)
{
    // J is stored by columns: the derivative of equation i with respect to unknown k is at k * n +
    // i. With n = 3, equation 2 and unknown 1 meet at 5.
    const int n = net.GetUnknownCount();
    std::vector<double> J(static_cast<std::size_t>(n * n));
    for (int k = 0; k < n; ++k) {
        // The step grows with the unknown but is never below 1e-6: 1.2 gives 1.2e-6 and 0.3 gives
        // 1e-6. This keeps it clear of rounding for large values and above zero for an unknown at
        // 0.
        const double h = 1e-6 * std::max(1.0, std::fabs(x[static_cast<std::size_t>(k)]));
        std::vector<double> plus = x, minus = x;
        plus[static_cast<std::size_t>(k)] += h;
        minus[static_cast<std::size_t>(k)] -= h;
        net.LetScaledUnknowns(plus);
        net.AssembleResiduals();
        // The residuals are copied because the assembly at the minus point overwrites the
        // network's only residual vector.
        std::vector<double> rp(net.GetSystemResiduals().Values(), net.GetSystemResiduals().Values() + n);
        net.LetScaledUnknowns(minus);
        net.AssembleResiduals();
        for (int i = 0; i < n; ++i)
            J[static_cast<std::size_t>(k * n + i)] =
                (rp[static_cast<std::size_t>(i)] - net.GetSystemResiduals().Values()[i]) / (2 * h);
    }
    // The network is left at x, not at the last minus point, so that the partials assembled next
    // belong to the same point as these differences.
    net.LetScaledUnknowns(x);
    net.AssembleResiduals();
    return J;
}

TEST_F(AssemblyTest, PartialsAreTheDerivativesOfTheResidualsInScaledUnknowns)
{
    for (const char* fixture : {"sqrt2.sys", "three.sys", "chain.sys", "given.sys", "kept.sys", "reduced_chain.sys",
                                "reduced_order.sys", "shared_operands.sys"}) {
        SCOPED_TRACE(fixture);
        // Each fixture gets a system of its own, so no components, indices or guesses of the one
        // before are left in it.
        asmtest::BuiltSystem sys;
        ASSERT_EQ(sys.Build(fixture), 0);
        ASSERT_EQ(sys.net.PrepareSolvingIDs(), 0);
        ASSERT_EQ(sys.net.SelfGuessAll(), 0);
        const int n = sys.net.GetUnknownCount();
        std::vector<double> x(static_cast<std::size_t>(n));
        sys.net.GetScaledUnknowns(x);
        // The unknowns leave the guesses by 10 %, 20 %, 30 % and so on. At the guesses all scaled
        // unknowns would be 1, and a mixed-up column or a missing scale could go unseen.
        for (std::size_t i = 0; i < x.size(); ++i) x[i] *= 1.0 + 0.1 * static_cast<double>(i + 1);
        const std::vector<double> expected = DifferencedPartials(sys.net, x);
        // DifferencedPartials has just loaded x again and assembled its residuals, which is the
        // state this assembly starts from.
        ASSERT_EQ(sys.net.AssemblePartials(), 0);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k)
                EXPECT_NEAR(sys.net.GetSystemPartials().GetPartial(i, k),
                            expected[static_cast<std::size_t>(k * n + i)], 1e-5)
                    << "equation " << i << ", unknown " << k;
    }
}

TEST_F(AssemblyTest, ThreeEquationResidualsAndScaledPartialsAtAPoint)
{
    Prepare("three.sys");
    // x = 1.2 * 1, y = 1.8 * 1, z = 2.8 * 1 (the guesses).
    std::vector<double> x(3);
    // Reading the scaled unknowns and loading them back puts the guesses into the values, where
    // the residuals are taken from.
    Net().GetScaledUnknowns(x);
    ASSERT_EQ(Net().LetScaledUnknowns(x), 0);
    ASSERT_EQ(Net().AssembleResiduals(), 0);
    const ResidualVector& r = Net().GetSystemResiduals();
    // By hand the three residuals are 0.24, -0.96 and -0.96, so the point is clearly not the
    // solution 1, 2, 3.
    EXPECT_NEAR(r.GetResidual(0), 1.44 + 1.8 - 3.0, 1e-12);
    EXPECT_NEAR(r.GetResidual(1), 1.8 * 2.8 - 6.0, 1e-12);
    EXPECT_NEAR(r.GetResidual(2), 1.2 + 2.8 * 2.8 - 10.0, 1e-12);
    ASSERT_EQ(Net().AssemblePartials(), 0);
    const PartialMatrix& J = Net().GetSystemPartials();
    // d(x^2 + y)/dx times the scale of x (1.2).
    EXPECT_NEAR(J.GetPartial(0, 0), 2 * 1.2 * 1.2, 1e-5);
    // The first equation is linear in y with a derivative of 1, so the scale 1.8 is all that is
    // left. z does not occur in it, hence the much tighter bound on the zero that follows.
    EXPECT_NEAR(J.GetPartial(0, 1), 1.8, 1e-5);
    EXPECT_NEAR(J.GetPartial(0, 2), 0.0, 1e-12);
    EXPECT_NEAR(J.GetPartial(1, 2), 1.8 * 2.8, 1e-5);
    // The derivative of z squared is 5.6, times the scale 2.8 gives 15.68.
    EXPECT_NEAR(J.GetPartial(2, 2), 2 * 2.8 * 2.8, 1e-5);
}

// A component switched off on its C row keeps its equations out of the
// system: the same two-equation component twice, the second inactive, gives
// the rows of the first only.
TEST_F(AssemblyTest, AnInactiveComponentAddsNoRows)
{
    // COUNT 2 frees X0 and X1, and MODE 1 gives the equations X0 + X1 - 3 and X0 - X1 - 1. Both
    // guesses are 0.5, so both scales are 0.5 as well.
    const std::string pair = "P\t0\ti\tCOUNT\t0\t2\t!\nP\t1\ti\tMODE\t0\t1\t!\n"
                             "V\t0\tr\tX0\t0\tn\t0.5\t!\nV\t1\tr\tX1\t0\tn\t0.5\t!\n";
    // The two C rows differ in the Y and N flag, the index and the title. Everything below them is
    // the same text, so a difference in the system can only come from the flag.
    PrepareText("C\t0\t911\tn\t10001\tY\t!\tOn\n" + pair + "C\t1\t911\tn\t10001\tN\t!\tOff\n" + pair);
    ASSERT_EQ(Net().GetUnknownCount(), 2);
    const double x[] = {1.5, 0.25};  // X0 = 0.75, X1 = 0.125 with the guesses as scales
    ASSERT_EQ(Net().LetScaledUnknowns(x), 0);
    ASSERT_EQ(Net().AssembleResiduals(), 0);
    const ResidualVector& r = Net().GetSystemResiduals();
    // If the second component took part there would be four rows. The residuals are -2.125 and
    // -0.375: GetResidual gives the plain differences, not divided by the equations' scales of 100
    // and 1e-6.
    EXPECT_EQ(r.GetRow(), 2);
    EXPECT_NEAR(r.GetResidual(0), 0.75 + 0.125 - 3.0, 1e-12);
    EXPECT_NEAR(r.GetResidual(1), 0.75 - 0.125 - 1.0, 1e-12);
    ASSERT_EQ(Net().AssemblePartials(), 0);
    const PartialMatrix& J = Net().GetSystemPartials();
    // The derivatives are 1 and -1, each times the variable's scale of 0.5.
    EXPECT_NEAR(J.GetPartial(0, 0), 0.5, 1e-9);
    EXPECT_NEAR(J.GetPartial(1, 1), -0.5, 1e-9);
}

TEST_F(AssemblyTest, ReducedPartialsAreForwardDifferencesAtThePreviousVector)
{
    Prepare("three.sys");
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    Net().SetReducedMode(true);
    double y[] = {1.5, 2.5, 3.5};
    ASSERT_EQ(Net().LetReducedUnknowns(y), 0);
    // Forward differences need a base point and the residuals at that point, so the load and this
    // assembly come before the partials.
    ASSERT_EQ(Net().AssembleReducedResiduals(), 0);
    ASSERT_EQ(Net().AssembleReducedPartials(), 0);
    const PartialMatrix& J = Net().GetReducedPartials();
    // Reduced unknowns are not scaled, so these are the plain derivatives at 1.5, 2.5, 3.5: 2 *
    // 1.5 = 3 for x squared, 3.5 and 2.5 for the product y z, and 2 * 3.5 = 7 for z squared.
    const double analytic[3][3] = {{3.0, 1.0, 0.0}, {0.0, 3.5, 2.5}, {1.0, 0.0, 7.0}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(J.GetPartial(i, k), analytic[i][k], 1e-5) << i << "," << k;
    // The base point is restored exactly.
    EXPECT_EQ(Net().GetPreviousReducedVector()[0], 1.5);
    EXPECT_EQ(Net().GetPreviousReducedVector()[2], 3.5);
}

TEST_F(AssemblyTest, ReducedPartialIsTheResidualChangeOverTheStep)
{
    // A target row 0.5 x - 1: a step of h changes it by 0.5 h.
    PrepareText("C\t0\t911\t!\tInput\nV\t0\tr\tX0\t0\tn\t1\t!\n"
                "C\t1\t-1\t!\tHalf\nV\t0\ti\tRESULT\t0\tn\t1\t!\nE\t0\tV\t0\tS\t*\tD\t0.5\t!\n");
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    Net().SetReducedMode(true);
    double y[] = {1.0};
    Net().LetReducedUnknowns(y);
    Net().AssembleReducedResiduals();
    Net().AssembleReducedPartials();
    // The row is linear, so a forward difference has only rounding error and the bound can be
    // tighter than the 1e-5 used for curved equations. The positive sign shows that the row is the
    // calculated value minus the target.
    EXPECT_NEAR(Net().GetReducedPartials().GetPartial(0, 0), 0.5, 1e-7);
}

// ---- Outer update -------------------------------------------------------------

TEST_F(AssemblyTest, OuterUpdateCountsChangesAndStopsAtAFailedUpdate)
{
    struct Case {
        const char* Updates;  // UPDATE of components 0, 1, 2
        int Result;
        int LastCalls;  // UpdateModel calls of component 2
    };
    // Results of 0 or more are added up: 1 + 2 + 0 = 3. A negative one ends the pass at once, so
    // component 2 is not called, the 3 already counted is dropped, and the result is -1 even when
    // the component returned -2.
    const Case cases[] = {{"1 2 0", 3, 1}, {"0 0 0", 0, 1}, {"0 -1 5", -1, 0}, {"3 -2 5", -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Updates);
        int u[3];
        ASSERT_EQ(std::sscanf(c.Updates, "%d %d %d", &u[0], &u[1], &u[2]), 3);
        std::string text;
        for (int k = 0; k < 3; ++k)
            text += "C\t" + std::to_string(k) + "\t911\t!\tU\nV\t0\ti\tX0\t0\tn\t1\t!\nP\t4\ti\tUPDATE\t0\t" +
                    std::to_string(u[k]) + "\t!\n";
        // An inactive component is never updated.
        text += "C\t3\t911\tn\t1\tN\t!\tOff\nV\t0\ti\tX0\t0\tn\t1\t!\nP\t4\ti\tUPDATE\t0\t7\t!\n";
        // The system is built anew for each case because the call counters live in its components.
        asmtest::BuiltSystem sys;
        miratest::WriteFile("system.sys", "! updates\n" + text);
        asmtest::RegisterAssemblyDoubles();
        ASSERT_EQ(sys.net.Build("system.sys"), 0);
        ASSERT_EQ(sys.net.PrepareSolvingIDs(), 0);
        EXPECT_EQ(sys.net.OuterUpdate(1), c.Result);
        EXPECT_EQ(Free(sys.net, 2)->UpdateCalls, c.LastCalls);
        // Were component 3 updated, its UPDATE of 7 would also show in the sum, so the first two
        // cases check this a second time.
        EXPECT_EQ(Free(sys.net, 3)->UpdateCalls, 0);
        // Outputs are processed after every component and twice at the end.
        EXPECT_GE(Free(sys.net, 3)->ProcessCalls, 2);
    }
}

TEST_F(AssemblyTest, TransferChangesCountOnlyUpToPassThirty)
{
    // The T row carries value 0 of component 0 to parameter 2 of component 1. The target itself
    // returns 2 from every update, so each pass counts at least 2.
    const std::string text = "C\t0\t911\t!\tSource\nV\t0\ti\tX0\t0\tn\t5\t!\n"
                             "C\t1\t911\t!\tTarget\nV\t0\ti\tX0\t0\tn\t0\t!\nP\t4\ti\tUPDATE\t0\t2\t!\n"
                             "T\t0\tV\t0\t1\tP\t2\t!\n";
    // Each pass number gets a new network, since a transfer remembers what it has already moved
    // and only a changed source counts again.
    for (int pass : {30, 31}) {
        SCOPED_TRACE(pass);
        asmtest::BuiltSystem sys;
        miratest::WriteFile("system.sys", "! transfer\n" + text);
        asmtest::RegisterAssemblyDoubles();
        ASSERT_EQ(sys.net.Build("system.sys"), 0);
        ASSERT_EQ(sys.net.PrepareSolvingIDs(), 0);
        // The transfer's first update moves its target; the update adds 2.
        EXPECT_EQ(sys.net.OuterUpdate(0), 3);
        bool ok = false;
        EXPECT_DOUBLE_EQ(sys.net.GetComponent(1)->GetParameter(2, ok).Value, 5.0);
        // The source still holds 5, so the transfer changes nothing and only the 2 of the
        // component is left.
        EXPECT_EQ(sys.net.OuterUpdate(0), 2);
        // A new source value moves the target again: counted up to pass 30.
        Var(sys.net, 0, 0).Value = 10.0;
        // At pass 30 the moved target counts, 1 + 2 = 3. At pass 31 only the 2 is counted, so a
        // transfer that keeps moving can't add to the result any more.
        EXPECT_EQ(sys.net.OuterUpdate(pass), pass == 30 ? 3 : 2);
    }
}

TEST_F(AssemblyTest, GivenValuesAreAveragedAfterPassFifteen)
{
    Prepare("given.sys");
    Connection001* link = Net().GetConnection(0);
    SolvVariable& given = Var(Net(), 0, 0);
    SolvVariable& other = Var(Net(), 1, 0);
    given.Value = 10.0;

    link->SetLastPropagatedValue(8.0);
    // With averaging on, the pushed value is the mean of the last pushed value and the given one,
    // (8 + 10) / 2 = 9. It is kept as the start of the next average.
    Net().PushGivenValues(true);
    EXPECT_DOUBLE_EQ(other.Value, 9.0);
    EXPECT_DOUBLE_EQ(link->GetLastPropagatedValue(), 9.0);

    // Pass 15: plain pushes.
    link->SetLastPropagatedValue(8.0);
    // The last pushed value was put back to 8 so that a plain push, which gives 10, differs from
    // an averaged one, which would end below 10.
    Net().OuterUpdate(15);
    EXPECT_DOUBLE_EQ(other.Value, 10.0);
    // Pass 16: one push after each of the three components, two at the end.
    link->SetLastPropagatedValue(8.0);
    Net().OuterUpdate(16);
    // Five averaged pushes halve the distance to 10 five times: 8, 9, 9.5, 9.75, 9.875, 9.9375.
    // The distance of 2 becomes 2 / 32, so this also pins the number of pushes in a pass.
    EXPECT_DOUBLE_EQ(other.Value, 10.0 - 2.0 / 32.0);
    EXPECT_TRUE(other.Fixed);
}

// ---- Modes and flags ------------------------------------------------------------

TEST_F(AssemblyTest, ReducedModeSwitchesEveryCurrentIndex)
{
    Prepare("reduced_order.sys");
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    SolvVariable& kept = Var(Net(), 0, 1);
    // The full index is noted before the switch, because CurrentIndex is the one that changes and
    // has to come back to it.
    const int full = kept.FullIndex;
    Net().SetReducedMode(true);
    EXPECT_TRUE(Net().IsReducedMode());
    EXPECT_EQ(kept.CurrentIndex, 3);
    EXPECT_TRUE(Net().GetComponent(1)->IsReducedMode());
    EXPECT_FALSE(Net().GetComponent(0)->IsReducedMode());  // kept components never switch
    Net().SetReducedMode(false);
    EXPECT_EQ(kept.CurrentIndex, full);
    EXPECT_FALSE(Net().GetComponent(1)->IsReducedMode());

    // The flags are cleared first and then set, so a component that ignored the call would fail
    // one of the two loops whatever its initial flag is. Kept components take part here, unlike in
    // the mode switch.
    Net().SetCommitFlags(false);
    for (int k = 0; k < Net().GetComponentCount(); ++k) EXPECT_FALSE(Net().GetComponent(k)->GetCommit());
    Net().SetCommitFlags(true);
    for (int k = 0; k < Net().GetComponentCount(); ++k) EXPECT_TRUE(Net().GetComponent(k)->GetCommit());
}

TEST_F(AssemblyTest, InitializingReducedVariables)
{
    Prepare("sqrt2.sys");
    asmtest::FreeDouble* d = Free(Net(), 0);
    d->M(0).Value = 7.0;
    d->M(1).Value = 9.0;
    // With true the component gets one call with index 1000 and guess 0, and the values 7 and 9
    // are not used. With false it gets one call for each reduced variable, with the present value
    // as the guess.
    EXPECT_EQ(Net().InitializeReducedVariables(true), 0);
    EXPECT_EQ(d->InitializeCalls, "1000:0 ");
    // InitializeCalls only grows, so it is emptied before the second round.
    d->InitializeCalls.clear();
    EXPECT_EQ(Net().InitializeReducedVariables(false), 0);
    EXPECT_EQ(d->InitializeCalls, "0:7 1:9 ");
}

// ---- Systems solved by Newton-Raphson --------------------------------------------

struct Expected {
    int Component;
    int Variable;
    double Value;
};

// One fixture with the values its solution must have. Not every variable has to be listed, and
// Reduced is set to false where the reduced model leaves out part of the equations.
struct SolveCase {
    const char* Fixture;
    std::vector<Expected> Values;
    bool Reduced = true;  // the reduced model is exact too
};

// GoogleTest finds this function by argument lookup, so it has to stay in the namespace of
// SolveCase. Without it a failed case would be printed as raw bytes.
void PrintTo(const SolveCase& c, std::ostream* os)
{
    *os << c.Fixture << " (values expected: " << c.Values.size() << (c.Reduced ? ", reduced model exact too" : "")
        << ")";
}

// The list is built on the first call and then shared, so the reference stays valid for as long as
// the tests run.
const std::vector<SolveCase>& SolveCases()
{
    static const std::vector<SolveCase> cases = {
        {"sqrt2.sys", {{0, 0, std::sqrt(2.0)}}},
        {"three.sys", {{0, 0, 1.0}, {0, 1, 2.0}, {0, 2, 3.0}}},
        {"chain.sys", {{0, 0, 2.0}, {1, 0, 2.0}, {2, 0, 2.0}}},
        {"given.sys", {{1, 0, 3.0}, {1, 1, 2.0}}},
        {"kept.sys", {{0, 0, 2.0}, {0, 1, 1.0}}},
        {"reduced_chain.sys", {{0, 0, 4.0}, {1, 0, 5.0}, {2, 0, 10.0}, {4, 0, 10.0}}},
        {"reduced_order.sys", {{0, 0, 2.0}, {0, 1, 1.0}, {1, 0, 3.5}, {2, 0, 3.5}, {1, 1, 2.0}}},
        // A sum component calculates nothing in the reduced model.
        {"shared_operands.sys", {{0, 0, 3.0}, {1, 0, 3.0}, {0, 1, 3.0}}, false},
    };
    return cases;
}

// Each case runs through both tests below with its own fixture object, so the full and the reduced
// solution never share a network.
class SolvedSystemTest : public AssemblyTest, public ::testing::WithParamInterface<SolveCase> {};

TEST_P(SolvedSystemTest, NewtonOnTheFullModel)
{
    Prepare(GetParam().Fixture);
    ASSERT_EQ(asmtest::SolveFull(Net()), kNRConverged);
    for (const Expected& e : GetParam().Values)
        EXPECT_NEAR(Var(Net(), e.Component, e.Variable).Value, e.Value, 1e-9)
            << "component " << e.Component << " variable " << e.Variable;
    // In a solved system the outer update finds nothing to change, so the loop around the solver
    // would end here.
    EXPECT_EQ(Net().OuterUpdate(1), 0);
}

TEST_P(SolvedSystemTest, NewtonOnTheReducedModel)
{
    if (!GetParam().Reduced) GTEST_SKIP() << "no exact reduced model";
    Prepare(GetParam().Fixture);
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    // NRSolve takes its settings by pointer, so the count and the other arguments are variables
    // rather than constants.
    int m = Net().GetReducedUnknownCount();
    std::vector<double> y(static_cast<std::size_t>(m));
    std::vector<double> F(static_cast<std::size_t>(m));
    Net().GetReducedUnknowns(y);
    // The callback works on whichever model the network is in. Without this switch it would handle
    // the full unknowns while y has only the m reduced ones.
    Net().SetReducedMode(true);
    double tolerance = 1e-12;
    int stop = 0;
    int method = 1;
    int limit = 300;
    ASSERT_EQ(NRSolve(asmtest::SolverCallback, &m, y.data(), F.data(), &tolerance, &Net(), &stop, &method, &limit),
              kNRConverged);
    // The solution reaches the full model's guesses.
    Net().ResetGuessesToValues();
    Net().SetReducedMode(false);
    // The bound is 1e-6 here against 1e-9 for the full model.
    for (const Expected& e : GetParam().Values)
        EXPECT_NEAR(Var(Net(), e.Component, e.Variable).Value, e.Value, 1e-6)
            << "component " << e.Component << " variable " << e.Variable;
    for (int i = 0; i < Net().GetUnknownCount(); ++i) {
        const SolvVariable* v = Net().GetSolvingVariable(i, false);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->Initialized);
        // The guess is a copy of the value, so the two must be equal to the last bit. This
        // includes variables that are no unknowns of the reduced model.
        EXPECT_EQ(v->Guess, v->Value) << v->Key;
    }
    // The full model starts at its solution.
    std::vector<double> x(static_cast<std::size_t>(Net().GetUnknownCount()));
    // With guesses equal to values this round trip loads the solution itself, and the residuals of
    // the full model must then be near 0 without another iteration.
    Net().GetScaledUnknowns(x);
    Net().LetScaledUnknowns(x);
    Net().AssembleResiduals();
    for (int i = 0; i < Net().GetEquationCount(); ++i)
        EXPECT_NEAR(Net().GetSystemResiduals().GetResidual(i), 0.0, 1e-5) << i;
}

INSTANTIATE_TEST_SUITE_P(Systems, SolvedSystemTest, ::testing::ValuesIn(SolveCases()),
                         miratest::NameFromFile<&SolveCase::Fixture>{});

TEST_F(AssemblyTest, WarmedUpReducedChainHandsItsOutputsToTheNextGuesses)
{
    Prepare("reduced_chain.sys");
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    std::vector<double> y(1);
    // g adds up the return codes of the reads, here and in the loop, so one check at the end
    // covers them all.
    int g = Net().GetReducedUnknowns(y);
    Net().SetReducedMode(true);
    // The start is deliberately not the solution, which has x = 4. The test is about carrying
    // calculated outputs over, not about solving.
    y[0] = 2.5;
    for (int k = 0; k < 3; ++k) {
        // The order matters: the input is loaded, the components calculate from it, the links pass
        // or average the results, and only then do the values become guesses.
        Net().LetReducedUnknowns(y);
        Net().CalculateReducible();
        Net().AverageReducedLinks();
        Net().ResetGuessesToValues();
        g += Net().GetReducedUnknowns(y);
    }
    Net().SetReducedMode(false);
    EXPECT_EQ(g, 0);
    // x = 2.5 gives R1 = 3.5 and R2 = 7, and the follower takes R2.
    EXPECT_DOUBLE_EQ(Var(Net(), 1, 0).Guess, 3.5);
    EXPECT_DOUBLE_EQ(Var(Net(), 2, 0).Guess, 7.0);
    EXPECT_DOUBLE_EQ(Var(Net(), 4, 0).Guess, 7.0);
    std::vector<double> x(3);
    Net().GetScaledUnknowns(x);
    // The scales follow the new guesses, so the full model starts with all scaled unknowns at 1.
    for (double xi : x) EXPECT_DOUBLE_EQ(xi, 1.0);
}

// ---- Fluid objects and settings ----------------------------------------------

class RecordingFluid : public nettest::FakeFluid {
public:
    // The log string belongs to the test and is only borrowed, so it must still exist whenever
    // Initialize is called.
    RecordingFluid(int kind, int initResult, std::string* log) : FakeFluid(-1), Kind_(kind), result_(initResult), log_(log) {}
    // The folder is written into the record at this moment, which shows that the network hands it
    // over before it initialises the object. A later hand-over would leave it out of the text.
    int Initialize(const std::string& name, int index) override
    {
        *log_ += "init " + std::to_string(Kind_) + " " + name + " " + std::to_string(index) + " in " + GetFolder() + "; ";
        return result_;
    }

private:
    int Kind_;
    int result_;
    std::string* log_;
};

TEST_F(AssemblyTest, RefrigerantLinesMakeObjectsByType)
{
    struct Case {
        int FirstType;
        int FirstKind;
    };
    // Types 0, 1 and 2 give the kind of the same number, and 7 stands for other types, which give
    // kind 1.
    for (const Case& c : {Case{2, 2}, Case{0, 0}, Case{1, 1}, Case{7, 1}}) {
        SCOPED_TRACE(c.FirstType);
        ErrLog log;
        NRSys001 net;
        // The log and the folder are set before the first LetRefrigerant, which uses both.
        net.SetErrLog(&log);
        net.SetInstallFolder("/opt/tavo");
        std::string events;
        net.SetRefrigerantMaker([&events](int kind) -> std::unique_ptr<RefrPropBase001> {
            return std::make_unique<RecordingFluid>(kind, 0, &events);
        });
        EXPECT_EQ(net.LetRefrigerant("R410A", c.FirstType), 0);
        EXPECT_EQ(net.GetRefrigerantName(0), "R410A");
        // A single line fills both names. The second line then replaces only the second one, and
        // its object is of kind 2 whatever the type in the line.
        EXPECT_EQ(net.GetRefrigerantName(1), "R410A");
        EXPECT_EQ(net.LetRefrigerant("R134A", c.FirstType), 0);
        EXPECT_EQ(net.GetRefrigerantName(0), "R410A");
        EXPECT_EQ(net.GetRefrigerantName(1), "R134A");
        // The full text is compared, so an extra or repeated initialisation fails as well.
        EXPECT_EQ(events, "init " + std::to_string(c.FirstKind) + " R410A 0 in /opt/tavo; init 2 R134A 1 in /opt/tavo; ");
        EXPECT_NE(net.GetRefrigerantObject(0), nullptr);
        EXPECT_NE(net.GetRefrigerantObject(1), nullptr);
        EXPECT_EQ(net.GetRefrigerantTypeCount(), 2);
        EXPECT_EQ(log.ErrFlag, 0);
    }
}

TEST_F(AssemblyTest, ThirdRefrigerantLineMakesTheBuildFail)
{
    std::string events;
    Net().SetRefrigerantMaker([&events](int kind) -> std::unique_ptr<RefrPropBase001> {
        return std::make_unique<RecordingFluid>(kind, 0, &events);
    });
    Net().LetRefrigerant("R410A", 2);
    Net().LetRefrigerant("R134A", 2);
    // The third line is accepted and counted but makes no object. The count of 3 is what makes
    // Build fail later, even for a file without any component.
    EXPECT_EQ(Net().LetRefrigerant("R32", 2), 0);
    EXPECT_EQ(Net().GetRefrigerantTypeCount(), 3);
    EXPECT_EQ(events.find("R32"), std::string::npos);
    miratest::WriteFile("system.sys", "! t\n");
    EXPECT_EQ(Net().Build("system.sys"), -1);
    EXPECT_NE(sys_.log.GetText().find("Refr or Coolant substance types > 2"), std::string::npos);
}

TEST_F(AssemblyTest, RefrigerantThatCannotBeInitialisedIsABadLine)
{
    std::string events;
    Net().SetRefrigerantMaker([&events](int kind) -> std::unique_ptr<RefrPropBase001> {
        return std::make_unique<RecordingFluid>(kind, -1, &events);
    });
    EXPECT_EQ(Net().LetRefrigerant("NOSUCHFLUID", 2), -1);
    EXPECT_NE(sys_.log.GetText().find("NRSys001::LetRefrigerant.fail to initialize refrigerant NOSUCHFLUID"),
              std::string::npos)
        << sys_.log.GetText();

    // A class that cannot be made is refused the same way.
    asmtest::BuiltSystem other;
    // This maker returns no object at all, so the failure comes before Initialize can be called.
    other.net.SetRefrigerantMaker([](int) { return std::unique_ptr<RefrPropBase001>(); });
    EXPECT_EQ(other.net.LetRefrigerant("R22", 2), -1);
    EXPECT_EQ(other.net.GetRefrigerantObject(0), nullptr);
    EXPECT_EQ(other.log.ErrFlag, 1);
}

TEST_F(AssemblyTest, TableBackedRefrigerantWithoutTablesIsABadLine)
{
    // The engine's own table-backed object, in a folder without tables.
    Net().SetInstallFolder(dir_.Path().string());
    EXPECT_EQ(Net().LetRefrigerant("R410A", 2), -1);
    EXPECT_NE(sys_.log.GetText().find("NRSys001::LetRefrigerant.fail to initialize refrigerant R410A"),
              std::string::npos)
        << sys_.log.GetText();
    // The failed line is counted all the same.
    EXPECT_EQ(Net().GetRefrigerantTypeCount(), 1);
}

TEST_F(AssemblyTest, CoolantsAreMadeAtMostTwice)
{
    std::vector<int> made;
    Net().SetCoolantMaker([&made](const std::string&, int id) -> std::unique_ptr<RefrPropBase001> {
        made.push_back(id);
        return std::make_unique<nettest::FakeFluid>(id);
    });
    // An id of -1 makes nothing, and a repeated id makes no second object. The id 4 comes after
    // two objects exist, so it makes none, yet it replaces 3 as the second id.
    Net().LetCoolant(-1);
    Net().LetCoolant(1);
    Net().LetCoolant(1);
    Net().LetCoolant(3);
    Net().LetCoolant(4);
    EXPECT_EQ(made, (std::vector<int>{1, 3}));
    EXPECT_EQ(Net().GetCoolantId(0), 1);
    EXPECT_EQ(Net().GetCoolantId(1), 4);
}

TEST_F(AssemblyTest, SettingsOfTheControlFile)
{
    // Names are cut to 499 characters without an error. The 500 characters of the guess root are
    // the shortest length that is cut.
    Net().SetOutFile(std::string(600, 'o'));
    EXPECT_EQ(Net().GetOutputFile(), std::string(499, 'o'));
    Net().SetGuessRoot(std::string(500, 'g'));
    EXPECT_EQ(Net().GetGuessRoot().size(), 499u);
    // One call sets both the file name and the output mode.
    Net().SetTempFile("temp.xls", 1);
    EXPECT_EQ(Net().GetTempDataFile(), "temp.xls");
    EXPECT_EQ(Net().GetOutputMode(), 1);
    Net().SetOutForm(1);
    EXPECT_TRUE(Net().IsResume());
    EXPECT_EQ(Net().GetOutputMode(), 1);
    // Form 1 turned resuming on, so form 2 has to turn it off again as well as change the mode.
    Net().SetOutForm(2);
    EXPECT_FALSE(Net().IsResume());
    EXPECT_EQ(Net().GetOutputMode(), 2);
    Net().SetGuessOption(3);
    EXPECT_EQ(Net().GetGuessOption(), 3);
}

}  // namespace
