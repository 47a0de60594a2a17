// One-dimensional root finders and minimisers.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/base/ErrLog.h"
#include "framework/numerics/RootFinders.h"
#include "tests/numerics/LogCapture.h"

namespace {

using numtest::LogCapture;

// A callable with an evaluation count behind the C-style callback.
struct Fn {
    std::function<double(double)> f;
    int calls = 0;
};

double Call(double x, void* user)
{
    auto* fn = static_cast<Fn*>(user);
    ++fn->calls;
    return fn->f(x);
}

// f fails (raises an error) where fails(x) holds.
Fn Failing(std::function<double(double)> f, std::function<bool(double)> fails)
{
    return Fn{[f, fails](double x) {
        if (fails(x)) {
            HXErrLog.RaiseError("test", "cannot evaluate");
            return -1.0;
        }
        return f(x);
    }};
}

TEST(Zbrent, FindsRootsAndReturnsEndsThatAreRoots)
{
    Fn line{[](double x) { return x - 1.0; }};
    const double root = Zbrent(0.0, 3.0, Call, 1e-6, &line);
    EXPECT_LE(std::fabs(root - 1.0), 1e-6);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);

    // cos x = x at 0.7390851332151607 (the Dottie number). The smallest
    // step is 6e-8 |b|, so the tolerance on f cannot usefully go far below.
    Fn dottie{[](double x) { return std::cos(x) - x; }};
    const double d = Zbrent(0.0, 1.0, Call, 1e-7, &dottie);
    EXPECT_LE(std::fabs(std::cos(d) - d), 1e-7);
    EXPECT_NEAR(d, 0.7390851332151607, 1e-7);
    EXPECT_LT(dottie.calls, 15);

    // |f(a)| <= tol: a is returned and b is never evaluated.
    Fn atA{[](double x) { return x - 2.0; }};
    EXPECT_EQ(Zbrent(2.0, 5.0, Call, 1e-6, &atA), 2.0);
    EXPECT_EQ(atA.calls, 1);
    Fn atB{[](double x) { return x - 5.0; }};
    EXPECT_EQ(Zbrent(2.0, 5.0, Call, 1e-6, &atB), 5.0);
    EXPECT_EQ(atB.calls, 2);
}

TEST(Zbrent, NotBracketedWarnsNearARootAndFailsOtherwise)
{
    struct Case {
        double fa;
        double fb;
        bool warning;
        double expected;
    };
    const Case cases[] = {
        {1.0, 0.0005, true, 1.0},    // b is nearly a root: warning, b
        {0.0002, 2.0, true, 0.0},    // a is nearly a root: warning, a
        {0.0002, 0.0005, true, 0.0}, // both: a first
        {1.0, 2.0, false, 1.0},      // neither: error, b
        {-3.0, -0.001, false, 1.0},  // 0.001 is not below 0.001
    };
    for (const Case& c : cases) {
        LogCapture log;
        Fn f{[c](double x) { return x == 0.0 ? c.fa : c.fb; }};
        EXPECT_EQ(Zbrent(0.0, 1.0, Call, 1e-6, &f), c.expected) << c.fa << " " << c.fb;
        EXPECT_EQ(log.Rows("Warning!"), c.warning ? 1 : 0);
        EXPECT_EQ(HXErrLog.ErrFlag, c.warning ? 0 : 1);
        if (!c.warning) {
            EXPECT_EQ(HXErrLog.GetText(), "Zbrent.Root must be bracketed: fa(a=0.000000)=" +
                                              std::string(c.fa < 0 ? "-3.000000" : "1.000000") + " fb(b=1.000000)=" +
                                              (c.fb < 0 ? "-0.001000" : "2.000000"));
        }
    }
}

TEST(Zbrent, IterationLimitAcceptsAResidualWithinOneThousandth)
{
    // A step function never reaches |f| <= tol; after 30 evaluations inside
    // the loop the last point is returned, silently when |f| <= 0.001.
    for (double level : {0.0008, 0.002}) {
        LogCapture log;
        Fn step{[level](double x) { return x < 1.0 ? -level : level; }};
        const double x = Zbrent(0.0, 3.0, Call, 1e-9, &step);
        EXPECT_EQ(step.calls, 2 + 30);
        EXPECT_NEAR(x, 1.0, 1e-6);
        if (level < 0.001) {
            EXPECT_EQ(HXErrLog.ErrFlag, 0);
            EXPECT_EQ(log.Rows("Error!"), 0);
        } else {
            EXPECT_EQ(HXErrLog.ErrFlag, 1);
            EXPECT_TRUE(HXErrLog.GetText().rfind("ZBrent.Max iterations. tol=2.000000e-03/1.000000e-09", 0) == 0)
                << HXErrLog.GetText();
        }
    }
}

TEST(Zbrent, CallbackFailuresStopTheSearch)
{
    {
        Fn f = Failing([](double x) { return x - 1.0; }, [](double x) { return x == 0.0; });
        EXPECT_EQ(Zbrent(0.0, 3.0, Call, 1e-6, &f), 0.0);
        EXPECT_EQ(HXErrLog.GetText(), "test.cannot evaluate+ZBrent.Initial fa");
    }
    HXErrLog.ClearError("test", "");
    {
        Fn f = Failing([](double x) { return x - 1.0; }, [](double x) { return x == 3.0; });
        EXPECT_EQ(Zbrent(0.0, 3.0, Call, 1e-6, &f), 0.0);
        EXPECT_EQ(HXErrLog.GetText(), "test.cannot evaluate+ZBrent.Initial fb (fa=-1.000000,fb=-1.000000)");
    }
    HXErrLog.ClearError("test", "");
    {
        Fn f = Failing([](double x) { return x - 1.0; }, [](double x) { return x > 0.0 && x < 3.0; });
        const double x = Zbrent(0.0, 3.0, Call, 1e-6, &f);
        EXPECT_GT(x, 0.0);
        EXPECT_LT(x, 3.0);
        EXPECT_EQ(HXErrLog.GetText(), "test.cannot evaluate+ZBrent.fb");
    }
}

TEST(Bisection1D, BracketsLimitsAndSentinels)
{
    {
        // fa = 0 and fb = 5: the product is not above 0, so it is bracketed.
        Fn f{[](double x) { return x; }};
        const double x = Bisection1D(0.0, 5.0, Call, 1e-6, &f);
        EXPECT_LE(std::fabs(x), 1e-6);
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
    {
        // tol 1e-20 is never met: 40 midpoints after the two ends, then the
        // 41st midpoint without evaluating it.
        Fn f{[](double x) { return x - 0.3; }};
        const double x = Bisection1D(0.0, 1.0, Call, 1e-20, &f);
        EXPECT_EQ(f.calls, 42);
        EXPECT_EQ(HXErrLog.GetText(), "Bisection1D.Max iteration error");
        EXPECT_NEAR(x, 0.3, 1e-12);
        HXErrLog.ClearError("test", "");
    }
    {
        Fn f{[](double x) { return x * x + 1.0; }};
        EXPECT_EQ(Bisection1D(-1.0, 2.0, Call, 1e-6, &f), -999.0);
        EXPECT_EQ(HXErrLog.GetText(), "Bisection1D.Root not bracketeted");
        HXErrLog.ClearError("test", "");
        EXPECT_EQ(FalsePos(-1.0, 2.0, Call, 1e-6, &f), -1.0);
        EXPECT_EQ(HXErrLog.GetText(), "FalsePos.Root must be bracketed in RTFLSP");
    }
}

TEST(FalsePos, ConvergesOnTheFunctionValueAndHandlesRootsAtTheEnds)
{
    Fn f{[](double x) { return x * x * x - 2.0 * x - 5.0; }};  // Wallis's cubic
    const double x = FalsePos(2.0, 3.0, Call, 1e-10, &f);
    EXPECT_NEAR(x, 2.0945514815423265, 1e-9);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);

    // Both ends exact roots: no 0/0.
    Fn both{[](double x) { return (x - 1.0) * (x - 2.0); }};
    EXPECT_EQ(FalsePos(1.0, 2.0, Call, 0.0, &both), 1.0);
    EXPECT_EQ(FalsePos(0.0, 2.0, Call, 0.0, &both), 2.0);
}

TEST(Bisection1DSpline, WidensRetreatsAndGivesUp)
{
    {
        // x - 1.2 on [0, 1]: bracketed only after a few 5% widenings.
        Fn f{[](double x) { return x - 1.2; }};
        const double x = Bisection1DSpline(0.0, 1.0, Call, 1e-6, &f);
        EXPECT_NEAR(x, 1.2, 1e-6);
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
    {
        // f fails below 0.25: the low end retreats by 10% of the width and
        // each retreat is recorded as a clearing row.
        LogCapture log;
        Fn f = Failing([](double x) { return x - 0.7; }, [](double x) { return x < 0.25; });
        const double x = Bisection1DSpline(0.0, 1.0, Call, 1e-6, &f);
        EXPECT_NEAR(x, 0.7, 1e-6);
        EXPECT_EQ(log.Count("Increase the low restriction"), 3);  // 0 -> 0.1 -> 0.19 -> 0.271
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
    {
        // An end that fails ten times gives 0 and an error.
        Fn f = Failing([](double x) { return x; }, [](double x) { return x > 0.5; });
        EXPECT_EQ(Bisection1DSpline(-1.0, 1.0e6, Call, 1e-6, &f), 0.0);
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
        EXPECT_NE(HXErrLog.GetText().find("Bisection1DSpline.Decrease the upper restriction"), std::string::npos);
        HXErrLog.ClearError("test", "");
    }
    {
        // No sign change after 20 widenings: -999 under "Bisection1D".
        Fn f{[](double x) { return x * x + 1.0; }};
        EXPECT_EQ(Bisection1DSpline(0.0, 1.0, Call, 1e-6, &f), -999.0);
        EXPECT_EQ(HXErrLog.GetText().rfind("Bisection1D.Root not bracketed. F(", 0), 0u);
    }
}

TEST(FindZero, NewtonWithBackOffAndItsFailures)
{
    {
        // ln x = 1 from 10: the first Newton point is negative, where f
        // fails; the step backs off and the solve goes on to e.
        LogCapture log;
        Fn f = Failing([](double x) { return std::log(x) - 1.0; }, [](double x) { return x <= 0.0; });
        const double x = FindZero(10.0, Call, 1e-12, &f);
        EXPECT_NEAR(x, std::exp(1.0), 1e-11);
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
        EXPECT_TRUE(log.HasRow("<B>Clearing!</B>", "FindZero", "(1) Backing off. Restarting.\n"));
    }
    {
        Fn f{[](double x) { return x - 1.0; }};
        EXPECT_EQ(FindZero(0.0, Call, 1e-9, &f), 0.0);
        EXPECT_EQ(HXErrLog.GetText(), "FindZero.dx=0");
        HXErrLog.ClearError("test", "");
    }
    {
        // Constant near x0: h grows 0.001 -> 0.01 -> 0.1 -> 1 times |x|,
        // then the slope is given up.
        Fn f{[](double) { return 3.0; }};
        EXPECT_EQ(FindZero(2.0, Call, 1e-9, &f), 2.0);
        EXPECT_EQ(f.calls, 1 + 1 + 3);
        EXPECT_EQ(HXErrLog.GetText(), "FindZero.m=0");
        HXErrLog.ClearError("test", "");
    }
    {
        // A function that fails everywhere but at the start cannot be
        // rescued: 20 back-offs, then the warning and the error.
        LogCapture log;
        Fn f = Failing([](double x) { return x - 5.0; }, [](double x) { return x != 1.0 && x != 1.001; });
        FindZero(1.0, Call, 1e-9, &f);
        EXPECT_EQ(log.Count("Backing off. Restarting."), 20);
        EXPECT_TRUE(log.HasRow("Warning!", "FindZero", "(21) Max backoff iteration"));
        EXPECT_TRUE(log.HasRow("Error!", "FindZero", "Can not resolve error by backing off. Aborting."));
    }
}

TEST(FindZeroConst, StaysInsideItsBoundsAndWritesOnlyResults)
{
    {
        double x = 1.0;
        Fn f{[](double v) { return v * v - 2.0; }};
        EXPECT_EQ(FindZeroConst(&x, 0.5, 10.0, Call, 1e-12, &f), 0);
        EXPECT_NEAR(x, std::sqrt(2.0), 1e-12);
    }
    {
        // atan has its root at 0; from 1.5 the raw Newton point is -1.69,
        // outside [-1, 3]: it is pulled back halfway until inside.
        double x = 1.5;
        Fn f{[](double v) { return std::atan(v) - 0.01; }};
        std::vector<double> seen;
        Fn g{[&seen, &f](double v) { seen.push_back(v); return f.f(v); }};
        EXPECT_EQ(FindZeroConst(&x, -1.0, 3.0, Call, 1e-12, &g), 0);
        EXPECT_NEAR(x, std::tan(0.01), 1e-12);
        for (double v : seen) EXPECT_GE(v, -1.0);
    }
    {
        double x = 0.0;
        Fn f{[](double v) { return v - 1.0; }};
        EXPECT_EQ(FindZeroConst(&x, -1.0, 3.0, Call, 1e-9, &f), 0);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(HXErrLog.GetText(), "FindZeroConst.dx=0");
        HXErrLog.ClearError("test", "");
    }
    {
        double x = 2.0;
        Fn f = Failing([](double v) { return v; }, [](double) { return true; });
        EXPECT_EQ(FindZeroConst(&x, -1.0, 3.0, Call, 1e-9, &f), 0);
        EXPECT_EQ(x, 2.0);
        EXPECT_EQ(HXErrLog.GetText(), "test.cannot evaluate+FindZeroConst.");
    }
}

TEST(Minimisers, GoldenSectionAndBrent)
{
    {
        Fn f{[](double x) { return (x - 2.0) * (x - 2.0) + 1.0; }};
        EXPECT_NEAR(GoldSecMin(0.0, 5.0, Call, 1e-8, &f), 2.0, 1e-6);
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
    {
        // A minimum at 0: the midpoint tends to 0, so the relative width
        // test is never met and the evaluation limit ends the search.
        Fn f{[](double x) { return x * x; }};
        const double x = GoldSecMin(-1.0, 2.0, Call, 1e-6, &f);
        EXPECT_NEAR(x, 0.0, 1e-6);
        EXPECT_GE(f.calls, 100);
        EXPECT_LE(f.calls, 102);
        EXPECT_EQ(HXErrLog.GetText(), "GoldSecMin.Max iteration error");
        HXErrLog.ClearError("test", "");
    }
    {
        // -x e^-x has its minimum at x = 1.
        Fn f{[](double x) { return -x * std::exp(-x); }};
        EXPECT_NEAR(Brent(0.0, 0.5, 4.0, Call, 1e-8, &f), 1.0, 1e-7);
        EXPECT_LT(f.calls, 30);
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
    {
        Fn f = Failing([](double x) { return x * x; }, [](double x) { return x < 0.2; });
        EXPECT_EQ(Brent(-1.0, 0.5, 2.0, Call, 1e-8, &f), 0.0);
        EXPECT_EQ(HXErrLog.GetText(), "test.cannot evaluate+Brent.");
    }
}

TEST(ZbrentPlot, LeavesAnEmptyFileAfterItsGrid)
{
    LogCapture log;
    Fn f{[](double x) { return x; }};
    EXPECT_EQ(ZbrentPlot(0.0, 1.0, Call, 0.0, &f), 0);
    EXPECT_EQ(f.calls, 10001);
    const auto file = log.Dir().Path() / "Zbrent.txt";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

}  // namespace
