#include <gtest/gtest.h>

#include <functional>

#include "network/NRSys001.h"
#include "network/TransferVal001.h"
#include "tests/support/network/NetworkDoubles.h"
#include "tests/support/TestSupport.h"

namespace {

Parameter MakeParameter(UnitType unit, double value)
{
    Parameter p;
    p.Define('d', unit, "P", "P");
    p.Value = value;
    return p;
}

SolvVariable MakeVar(UnitType unit, double value)
{
    SolvVariable v;
    v.Define('r', unit, "V", "V");
    v.Value = value;
    return v;
}

TEST(TransferVal001Test, PlainTransferConvertsClampsAndReportsChange)
{
    SolvVariable source = MakeVar(nettest::kFahrenheit, 212.0);
    Parameter target = MakeParameter(nettest::kCelsius, 0.0);
    TransferVal001 t;
    ASSERT_EQ(t.ConnectVariable(&source), 0);
    ASSERT_EQ(t.ConnectVariable(&target), 0);
    EXPECT_EQ(t.GetUnitRelation(), 2);
    EXPECT_TRUE(t.Update(1));  // the first update always changes
    EXPECT_NEAR(target.Value, 100.0, 1e-9);
    EXPECT_FALSE(t.Update(2));  // the same value again
    t.SetRange(0.0, 50.0, false);
    EXPECT_EQ(t.GetDirection(), 0);
    EXPECT_TRUE(t.Update(3));
    EXPECT_DOUBLE_EQ(target.Value, 50.0);
    EXPECT_EQ(t.GetPassCounter(), 3);
}

TEST(TransferVal001Test, RelativeChangeOfCancellingValuesIsDefined)
{
    SolvVariable source = MakeVar(kNoUnit, 0.0);
    Parameter target = MakeParameter(kNoUnit, 0.0);
    TransferVal001 t;
    t.ConnectVariable(&source);
    t.ConnectVariable(&target);
    EXPECT_TRUE(t.Update(1));   // from the unset previous value
    EXPECT_FALSE(t.Update(2));  // 0 after 0: no change, and no 0/0
    source.Value = 5.0;
    t.Update(3);
    source.Value = -5.0;
    EXPECT_TRUE(t.Update(4));   // 5 to -5: the values cancel, the change is real
}

TEST(TransferVal001Test, LatePassesAverageWithThePreviousValue)
{
    SolvVariable source = MakeVar(kNoUnit, 10.0);
    Parameter target = MakeParameter(kNoUnit, 0.0);
    TransferVal001 t;
    t.ConnectVariable(&source);
    t.ConnectVariable(&target);
    t.Update(15);
    source.Value = 20.0;
    t.Update(16);
    EXPECT_DOUBLE_EQ(target.Value, 15.0);
}

TEST(TransferVal001Test, FirstLateUpdatePassesTheValueUndamped)
{
    // A transfer first applied after pass 15 has no previous value to damp
    // against: it must not average with the unset marker.
    SolvVariable source = MakeVar(kNoUnit, 10.0);
    Parameter target = MakeParameter(kNoUnit, 0.0);
    TransferVal001 t;
    t.ConnectVariable(&source);
    t.ConnectVariable(&target);
    t.Update(20);
    EXPECT_DOUBLE_EQ(target.Value, 10.0);
    source.Value = 20.0;
    t.Update(21);
    EXPECT_DOUBLE_EQ(target.Value, 15.0);
}

TEST(TransferVal001Test, GuessTransferSeedsTheGuessFromTheSeventhUpdate)
{
    SolvVariable source = MakeVar(kNoUnit, 1.0);
    SolvVariable target = MakeVar(kNoUnit, 0.0);
    TransferVal001 t;
    t.SetMode('G');
    t.ConnectVariable(&source);
    t.ConnectVariable(&target);
    for (int pass = 1; pass <= 6; ++pass) {
        source.Value = pass;
        EXPECT_TRUE(t.Update(pass)) << pass;
        EXPECT_DOUBLE_EQ(target.Value, pass);
        EXPECT_EQ(target.GetTransMode(), 'N');
    }
    target.SetInitialized(true);
    source.Value = 7.0;
    EXPECT_FALSE(t.Update(7));
    EXPECT_DOUBLE_EQ(target.Guess, 7.0);
    EXPECT_TRUE(target.Initialized);
    EXPECT_EQ(target.GetTransMode(), 'G');
    // A new run starts the count again.
    t.ResetPassCounter();
    source.Value = 8.0;
    EXPECT_TRUE(t.Update(1));
    EXPECT_DOUBLE_EQ(target.Value, 8.0);
}

TEST(TransferVal001Test, RangeOrderSetsDirection)
{
    struct Case {
        double A, B;
        int Direction;
        double Lower, Upper;
    };
    const Case cases[] = {{10, 30, 1, 10, 30}, {30, 10, -1, 10, 30}, {20, 20, 0, -1e20, 1e20}};
    for (const Case& c : cases) {
        TransferVal001 t;
        t.SetRange(c.A, c.B, true);
        EXPECT_EQ(t.GetDirection(), c.Direction);
        EXPECT_DOUBLE_EQ(t.GetLower(), c.Lower);
        EXPECT_DOUBLE_EQ(t.GetUpper(), c.Upper);
    }
}

// Runs the bisection the way the run side does: one "solve" (the response)
// per step until the transfer says stop. Returns the source value of the last
// solve; `steps` counts the repeated runs.
double Bisection(TransferVal001& t, Parameter& source, Parameter& target,
                 const std::function<double(double)>& response, int& steps)
{
    steps = 0;
    double solved = source.Value;
    target.Value = response(solved);
    while (t.Bisect() && steps < 200) {
        solved = source.Value;
        target.Value = response(solved);
        ++steps;
    }
    return solved;
}

TEST(TransferVal001Test, BisectionReachesItsTarget)
{
    struct Case {
        const char* Name;
        double A, B, Target;
        std::function<double(double)> Response;
        double Solution;
        double Tolerance;
    };
    // Tolerance: the bracket width at which the bisection stops.
    const Case cases[] = {
        {"rising", 10, 30, 25.0, [](double x) { return 2 * x + 1; }, 12.0, 0.2},
        {"falling", 30, 10, 30.0, [](double x) { return 50 - x; }, 20.0, 0.2},
        {"target zero", 0, 10, 0.0, [](double x) { return x - 4; }, 4.0, 0.05},
        {"range about zero", -10, 10, 3.0, [](double x) { return x; }, 3.0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Parameter source = MakeParameter(kNoUnit, 0.3 * c.A + 0.7 * c.B);
        Parameter target = MakeParameter(kNoUnit, 0.0);
        TransferVal001 t;
        t.SetMode('D');
        t.ConnectVariable(&source);
        t.ConnectVariable(&target);
        t.SetTarget(c.Target);
        t.SetRange(c.A, c.B, true);
        int steps = 0;
        const double solved = Bisection(t, source, target, c.Response, steps);
        EXPECT_GT(steps, 2);
        EXPECT_LT(steps, 30);
        EXPECT_NEAR(solved, c.Solution, c.Tolerance);
        // A bisection transfer is no plain transfer.
        EXPECT_FALSE(t.Update(1));
    }
}

TEST(TransferVal001Test, UnreachableTargetStopsWhenTheBracketCloses)
{
    // A range symmetric about 0 gives no relative width; the bracket is then
    // measured against the range itself and the bisection still ends.
    Parameter source = MakeParameter(kNoUnit, 0.0);
    Parameter target = MakeParameter(kNoUnit, 0.0);
    TransferVal001 t;
    t.ConnectVariable(&source);
    t.ConnectVariable(&target);
    t.SetTarget(3.0);
    t.SetRange(-10.0, 10.0, true);
    int steps = 0;
    Bisection(t, source, target, [](double) { return 100.0; }, steps);
    EXPECT_LT(steps, 20);
    EXPECT_LT(t.GetUpper() - t.GetLower(), 0.2);
    t.ResetBracket();
    EXPECT_DOUBLE_EQ(t.GetLower(), -10.0);
    EXPECT_DOUBLE_EQ(t.GetUpper(), 10.0);
}

TEST(TransferVal001Test, TargetZeroIsMetWithinAnAbsoluteTolerance)
{
    const struct {
        double Target;
        bool GoOn;
    } cases[] = {{0.005, false}, {-0.009, false}, {0.02, true}, {-0.05, true}};
    for (const auto& c : cases) {
        Parameter source = MakeParameter(kNoUnit, 4.0);
        Parameter target = MakeParameter(kNoUnit, c.Target);
        TransferVal001 t;
        t.ConnectVariable(&source);
        t.ConnectVariable(&target);
        t.SetTarget(0.0);
        t.SetRange(0.0, 10.0, true);
        EXPECT_EQ(t.Bisect(), c.GoOn) << c.Target;
    }
}

TEST(TransferVal001Test, AFinishedBisectionLeavesTheSourceAtTheSolvedValue)
{
    struct Case {
        const char* Name;
        double A, B, Target;
        double Solved, Reached;  // the source of the solve just made, the target end it gave
        bool GoOn;
        double NextSource;
        const char* Warning;  // nullptr: no row
    };
    const Case cases[] = {
        // 25 is above 9: the upper end moves to 5, the next trial is 2.5.
        {"going on", 0, 10, 9.0, 5.0, 25.0, true, 2.5, nullptr},
        // Within 0.5 % of the target: the solved value stays.
        {"target met", 0, 10, 9.0, 3.0, 9.02, false, 3.0, nullptr},
        // A bracket of 0.01 on a range sum of 5.99 is closed: the search ends
        // with the target end still far from 3.
        {"bracket closed", 2.99, 3.0, 3.0, 2.995, 100.0, false, 2.995,
         "bisection ended without reaching its target: target 3, reached 100 with the source at 2.995"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        miratest::ScopedWorkDir dir;
        ErrLog log;
        log.SetFile("log.htm");
        log.PrintOn();
        Parameter source = MakeParameter(kNoUnit, c.Solved);
        Parameter target = MakeParameter(kNoUnit, c.Reached);
        TransferVal001 t;
        t.SetErrLog(&log);
        t.ConnectVariable(&source);
        t.ConnectVariable(&target);
        t.SetTarget(c.Target);
        t.SetRange(c.A, c.B, true);
        EXPECT_EQ(t.Bisect(), c.GoOn);
        EXPECT_DOUBLE_EQ(source.Value, c.NextSource);
        // Asked again (another transfer of the run goes on), it neither moves
        // nor repeats its row.
        if (!c.GoOn) {
            EXPECT_FALSE(t.Bisect());
            EXPECT_DOUBLE_EQ(source.Value, c.Solved);
        }
        log.Close();
        std::vector<std::string> rows;
        for (const auto& r : nettest::ReadLogRows(dir.Path() / "log.htm"))
            rows.push_back(r.Event + " | " + r.Location + " | " + r.Message);
        const std::vector<std::string> want =
            c.Warning == nullptr
                ? std::vector<std::string>{}
                : std::vector<std::string>{std::string("Warning! | TransferVal001::Bisect | ") + c.Warning};
        EXPECT_EQ(rows, want);
    }
}

TEST(TransferVal001Test, ThirdEndIsRefused)
{
    ErrLog log;
    Parameter p = MakeParameter(kNoUnit, 0.0);
    TransferVal001 t;
    t.SetErrLog(&log);
    t.ConnectVariable(&p);
    t.ConnectVariable(&p);
    EXPECT_EQ(t.ConnectVariable(&p), -1);
    EXPECT_EQ(log.GetText(), "TransferVal001::ConnectVariable.exceed max allowed num");
}

TEST(TransferRowsTest, FixedTargetVariableClampsTheTransfer)
{
    nettest::RegisterDoubles();
    miratest::ScopedWorkDir dir;
    // TIN of component 1 is given (kind t) with bounds 0 .. 50.
    miratest::WriteFile("system.sys", "!t\nC\t0\t901\t!\nV\t11\tr\tTC\t0\tn\t70\t!\nC\t1\t901\t!\n"
                                      "V\t11\tt\tTC\t0\tn\t5\t0\t50\t!\nT\t0\tV\t11\t1\tV\t11\t!\n"
                                      "D\t1\tP\t2\t0\tV\t2\t0\t20\t20\t!\n");
    NRSys001 net;
    ASSERT_EQ(net.Build("system.sys"), 0);
    ASSERT_EQ(net.GetTransferCount(), 2);
    TransferVal001* t = net.GetTransfer(0);
    t->Update(1);
    bool ok = false;
    EXPECT_DOUBLE_EQ(net.GetComponent(1)->GetSolvVariable(11, ok).Value, 50.0);
    // Equal range ends: no bisection.
    EXPECT_EQ(net.GetTransfer(1)->GetDirection(), 0);
    EXPECT_EQ(net.GetBisectionTransferCount(), 0);
    // The bisection of the D row drives component 1's parameter until
    // component 0's inlet temperature (here 3 x - 10) reaches 20.
    TransferVal001* d = net.GetTransfer(1);
    d->SetRange(0.0, 40.0, true);
    d->SetTarget(20.0);
    Parameter& drive = net.GetComponent(1)->GetParameter(2, ok);
    SolvVariable& response = net.GetComponent(0)->GetSolvVariable(2, ok);
    drive.Value = 35.0;
    double solved = drive.Value;
    response.Value = 3 * solved - 10;
    int runs = 0;
    while (d->Bisect() && runs < 100) {
        solved = drive.Value;
        response.Value = 3 * solved - 10;
        ++runs;
    }
    EXPECT_LT(runs, 30);
    EXPECT_NEAR(solved, 10.0, 0.2);
    // A transfer on a port variable marks the component as linked.
    EXPECT_TRUE(net.GetComponent(0)->IsLinked());
    EXPECT_FALSE(net.GetComponent(1)->IsLinked());
}

}  // namespace
