/*
 * Checks a link between two solving variables by itself, with no network around it. The link keeps
 * pointers to the variables and writes bounds, fixed flags, indices, guesses and values into them,
 * so the tests look at the ends as much as at the link. Both ends are joined before anything else
 * is asked of it. In the reduced model ClassifyReduced turns the flags of the ends into a mode,
 * and the residual, numbering, passing and averaging calls then act on that mode.
 */
#include <gtest/gtest.h>

#include "network/Connection001.h"
#include "tests/support/network/NetworkDoubles.h"

namespace {

// The bounds are practically open unless a test narrows them. The result has to be stored in a
// variable that outlives the link, because the link is given its address.
SolvVariable MakeVar(const std::string& key, UnitType unit, double lower = -1e20, double upper = 1e20)
{
    SolvVariable v;
    v.Define('r', unit, key, key);
    v.SetBounds(false, lower, upper, 0.1);
    return v;
}

TEST(Connection001Test, FixedOrOutputEndIsGivenAndFixesBoth)
{
    // GivenEnd is the index of the end that supplies the value, 0 or 1, or -1 when neither does.
    struct Case {
        const char* Name;
        bool FixFirst;
        char SecondKind;
        int GivenEnd;
    };
    const Case cases[] = {
        {"fixed first", true, 'r', 0},
        {"output second", false, 'o', 1},
        {"both free", false, 'r', -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SolvVariable a = MakeVar("A", nettest::kFahrenheit);
        SolvVariable b = MakeVar("B", nettest::kFahrenheit);
        // The state of the ends is set before they are joined. In the second case neither end is
        // fixed at first, and the output kind of b alone leads to both being fixed.
        a.SetFixed(c.FixFirst);
        b.Kind = c.SecondKind;
        Connection001 link;
        EXPECT_EQ(link.ConnectVariable(&a), 0);
        EXPECT_EQ(link.ConnectVariable(&b), 0);
        EXPECT_EQ(link.GetGivenEnd(), c.GivenEnd);
        EXPECT_EQ(link.HasGivenEnd(), c.GivenEnd >= 0);
        EXPECT_EQ(a.Fixed, c.GivenEnd >= 0);
        EXPECT_EQ(b.Fixed, c.GivenEnd >= 0);
        EXPECT_TRUE(a.Connected && b.Connected);
    }
}

TEST(Connection001Test, BoundsIntersectInCommonUnits)
{
    SolvVariable a = MakeVar("A", nettest::kPsia, 0.0, 100.0);
    SolvVariable b = MakeVar("B", nettest::kPsia, 10.0, 200.0);
    Connection001 link;
    ASSERT_EQ(link.ConnectVariable(&a), 0);
    ASSERT_EQ(link.ConnectVariable(&b), 0);
    // The common range takes the larger lower bound, 10 of 0 and 10, and the smaller upper bound,
    // 100 of 100 and 200, and both ends receive it.
    EXPECT_DOUBLE_EQ(a.Lower, 10.0);
    EXPECT_DOUBLE_EQ(b.Lower, 10.0);
    EXPECT_DOUBLE_EQ(a.Upper, 100.0);
    EXPECT_DOUBLE_EQ(b.Upper, 100.0);
}

TEST(Connection001Test, UnitlessSlotLinksToAnyUnit)
{
    ErrLog log;
    // A variable without a unit is the exception to the rule that the units of both ends must
    // agree.
    SolvVariable slot = MakeVar("VAR", kNoUnit);
    SolvVariable t = MakeVar("TIN", nettest::kFahrenheit);
    Connection001 link;
    link.SetErrLog(&log);
    ASSERT_EQ(link.ConnectVariable(&slot), 0);
    EXPECT_EQ(link.ConnectVariable(&t), 0);
    EXPECT_EQ(log.ErrFlag, 0);
}

TEST(Connection001Test, RefusedLinksRaiseTheirRows)
{
    ErrLog log;
    {
        // Fahrenheit and Celsius both measure temperature, but the link still refuses them: the
        // units must be the same, not just convertible. The message names the first end.
        SolvVariable a = MakeVar("TA", nettest::kFahrenheit);
        SolvVariable b = MakeVar("TB", nettest::kCelsius);
        Connection001 link;
        link.SetErrLog(&log);
        link.ConnectVariable(&a);
        EXPECT_EQ(link.ConnectVariable(&b), -1);
        EXPECT_EQ(log.GetText(), "Connection001::ConnectVariable().TA");
    }
    // The checks compare the whole log text, so each refusal starts with an empty log.
    log.Reset();
    {
        SolvVariable a = MakeVar("A", nettest::kPsia, 0.0, 10.0);
        // The larger lower bound, 20, lies above the smaller upper bound, 10, so no value suits
        // both ends.
        SolvVariable b = MakeVar("B", nettest::kPsia, 20.0, 30.0);
        Connection001 link;
        link.SetErrLog(&log);
        link.ConnectVariable(&a);
        EXPECT_EQ(link.ConnectVariable(&b), -1);
        EXPECT_EQ(log.GetText(), "Connection001::ConnectVariable().no common range of A and B");
    }
    log.Reset();
    {
        SolvVariable a = MakeVar("A", nettest::kPsia);
        Connection001 link;
        link.SetErrLog(&log);
        link.ConnectVariable(&a);
        link.ConnectVariable(&a);
        // Two ends are the limit, and the same variable may take both places. The refused third
        // one leaves the count at 2.
        EXPECT_EQ(link.ConnectVariable(&a), -1);
        EXPECT_EQ(log.GetText(), "Connection001::ConnectVariable.exceed max allowed num");
        EXPECT_EQ(link.GetEndCount(), 2);
    }
}

TEST(Connection001Test, SolvingIdsPreferTheSecondEnd)
{
    SolvVariable a = MakeVar("A", nettest::kPsia);
    SolvVariable b = MakeVar("B", nettest::kPsia);
    Connection001 link;
    link.ConnectVariable(&a);
    link.ConnectVariable(&b);
    int counter = 4;
    // Neither end has an index yet, so they share the next free one, 4, and the counter moves to
    // 5.
    link.AssignSolvingIDs(&counter);
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(a.CurrentIndex, 4);
    b.SetFullIndex(9);
    // Now b has the index 9. It wins over the 4 of a, and as no new number is used the counter
    // stays at 5.
    link.AssignSolvingIDs(&counter);
    EXPECT_EQ(a.CurrentIndex, 9);
    EXPECT_EQ(counter, 5);
    // Both ends are one and the same unknown in the full model, so the link needs no equation to
    // keep them equal.
    EXPECT_EQ(link.EquationCount(), 0);
}

TEST(Connection001Test, GuessPropagatesOnceFromTheInitialisedEnd)
{
    SolvVariable a = MakeVar("A", nettest::kPsia, 0.0, 50.0);
    SolvVariable b = MakeVar("B", nettest::kPsia);
    Connection001 link;
    link.ConnectVariable(&a);
    link.ConnectVariable(&b);
    b.SetGuess(70.0);  // the common range clamps it to 50
    // Only b has a guess, so it goes from the second end to the first. Joining is not the same as
    // passing: a is uninitialised until this call.
    link.PropagateGuess();
    EXPECT_TRUE(link.IsGuessPropagated());
    EXPECT_DOUBLE_EQ(a.Guess, 50.0);
    EXPECT_TRUE(a.Initialized);
}

TEST(Connection001Test, ReducedClassificationFollowsTheEndFlags)
{
    // C0 and C1 set ComputedOutput of the two ends, K0 and K1 ReducedComputed, and R0 and R1
    // ReducedConnected. Final is the argument of the classification.
    struct Case {
        const char* Name;
        bool C0, C1, K0, K1, R0, R1;
        bool Final;
        int Mode;
    };
    // Final changes the outcome where nothing is known: without any flag the link stays undecided
    // at first and becomes a shared unknown in the final round. One computed end that has not been
    // reached stays undecided even then.
    const Case cases[] = {
        {"both computed", true, true, false, false, false, false, false, Connection001::kBothComputed},
        {"reached, free", false, false, false, false, true, false, false, Connection001::kSharedUnknown},
        {"reached, one computed", true, false, false, false, false, true, false, Connection001::kOneComputed},
        {"known end 0", false, false, true, false, false, false, false, Connection001::kPassForward},
        {"known end 1", false, false, false, true, false, false, false, Connection001::kPassBack},
        {"undecided", false, false, false, false, false, false, false, Connection001::kUndecided},
        {"final free", true, false, false, false, false, false, true, Connection001::kUndecided},
        {"final both free", false, false, false, false, false, false, true, Connection001::kSharedUnknown},
        {"final both computed", true, true, false, false, false, false, true, Connection001::kBothComputed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SolvVariable a = MakeVar("A", nettest::kPsia);
        SolvVariable b = MakeVar("B", nettest::kPsia);
        Connection001 link;
        link.ConnectVariable(&a);
        link.ConnectVariable(&b);
        a.ComputedOutput = c.C0;
        b.ComputedOutput = c.C1;
        a.ReducedComputed = c.K0;
        b.ReducedComputed = c.K1;
        a.ReducedConnected = c.R0;
        b.ReducedConnected = c.R1;
        EXPECT_EQ(link.ClassifyReduced(c.Final), c.Mode);
        // Two of the modes, given here by number, add one equation to the reduced system, and the
        // others add none.
        EXPECT_EQ(link.ReducedEquationCount(), c.Mode == 2 || c.Mode == 4 ? 1 : 0);
        // Passing marks the receiving end as computed too, so a known value can travel on through
        // the next link of a chain.
        if (c.Mode == Connection001::kPassForward) {
            EXPECT_TRUE(b.ReducedComputed);
        }
        if (c.Mode == Connection001::kPassBack) {
            EXPECT_TRUE(a.ReducedComputed);
        }
    }
}

TEST(Connection001Test, ReducedResidualIsScaledDifferenceInTheSecondUnit)
{
    SolvVariable a = MakeVar("A", nettest::kPsia);
    SolvVariable b = MakeVar("B", nettest::kPsia);
    Connection001 link;
    link.ConnectVariable(&a);
    link.ConnectVariable(&b);
    a.ComputedOutput = true;
    b.ComputedOutput = true;
    ASSERT_EQ(link.ClassifyReduced(false), Connection001::kBothComputed);
    // The residual is the first end minus the second, 30 - 12 = 18, with a scale of 1. Writing it
    // moves the row counter from 0 to 1.
    a.Value = 30.0;
    b.Value = 12.0;
    ResidualVector r;
    r.Allocate(1);
    EXPECT_EQ(link.GetReducedResiduals(r), 0);
    EXPECT_DOUBLE_EQ(r.GetResidual(0), 18.0);
    EXPECT_DOUBLE_EQ(r.GetScale(0), 1.0);
    EXPECT_EQ(r.GetRow(), 1);
}

TEST(Connection001Test, ReducedValuesPassAndAverage)
{
    SolvVariable a = MakeVar("A", nettest::kPsia);
    SolvVariable b = MakeVar("B", nettest::kPsia);
    Connection001 link;
    link.ConnectVariable(&a);
    link.ConnectVariable(&b);
    a.ReducedComputed = true;
    ASSERT_EQ(link.ClassifyReduced(false), Connection001::kPassForward);
    // The value is set after the classification, which looks at flags only, and reaches b when it
    // is passed.
    a.Value = 40.0;
    link.PassReducedValue();
    EXPECT_DOUBLE_EQ(b.Value, 40.0);

    SolvVariable c = MakeVar("C", nettest::kPsia);
    SolvVariable d = MakeVar("D", nettest::kPsia);
    Connection001 equation;
    equation.ConnectVariable(&c);
    equation.ConnectVariable(&d);
    // One end is computed and the other is reached by the reduced model, so the link is an
    // equation between a result and an unknown.
    d.ComputedOutput = true;
    c.ReducedConnected = true;
    ASSERT_EQ(equation.ClassifyReduced(false), Connection001::kOneComputed);
    int counter = 0;
    equation.AssignReducedIDs(&counter);
    // The free end c becomes reduced unknown 0. The computed end d gets no index, since its value
    // follows from the calculation.
    EXPECT_EQ(c.ReducedIndex, 0);
    EXPECT_EQ(d.ReducedIndex, -1);
    c.Value = 10.0;
    d.Value = 20.0;
    // The mean (10 + 20) / 2 = 15 goes to the unknown end only. The computed end keeps 20, as the
    // next calculation would overwrite it anyway.
    equation.AverageReducedValue();
    EXPECT_DOUBLE_EQ(c.Value, 15.0);
    EXPECT_DOUBLE_EQ(d.Value, 20.0);
}

}  // namespace
