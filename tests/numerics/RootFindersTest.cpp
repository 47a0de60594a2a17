// One-dimensional root finders and minimisers.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "base/ErrLog.h"
#include "numerics/RootFinders.h"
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

// The listed edge cases of the family, one row each: the call, its result,
// the evaluations it makes, and the error text and warning rows it leaves.
struct EdgeCase {
    const char* name;
    std::function<double(double)> f;
    std::function<double(Fn&)> run;
    double expected;
    double tolerance;
    int calls;  // -1: not checked
    const char* errorText;  // "" for a clear flag
    int warnings;
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name << " (expected " << c.expected << ", error " << ::testing::PrintToString(std::string(c.errorText))
        << ", " << c.warnings << " warnings)";
}

class RootFinderEdgeCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(RootFinderEdgeCases, ResultCallsAndMessages)
{
    const EdgeCase& c = GetParam();
    LogCapture log;
    Fn fn{c.f};
    const double result = c.run(fn);
    EXPECT_NEAR(result, c.expected, c.tolerance);
    if (c.calls >= 0) {
        EXPECT_EQ(fn.calls, c.calls);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, c.errorText[0] != '\0' ? 1 : 0);
    EXPECT_EQ(HXErrLog.GetText(), c.errorText);
    EXPECT_EQ(log.Rows("Warning!"), c.warnings);
}

double Linear(double x) { return x - 1.0; }

INSTANTIATE_TEST_SUITE_P(
    Table, RootFinderEdgeCases,
    ::testing::Values(
        EdgeCase{"Zbrent_root_at_a_skips_b", [](double x) { return x - 2.0; },
                 [](Fn& f) { return Zbrent(2.0, 5.0, Call, 1e-6, &f); }, 2.0, 0.0, 1, "", 0},
        EdgeCase{"Zbrent_unbracketed_near_root_warns", [](double x) { return x == 0.0 ? 1.0 : 0.0005; },
                 [](Fn& f) { return Zbrent(0.0, 1.0, Call, 1e-6, &f); }, 1.0, 0.0, 2, "", 1},
        EdgeCase{"Zbrent_unbracketed_fails", [](double x) { return x == 0.0 ? 1.0 : 2.0; },
                 [](Fn& f) { return Zbrent(0.0, 1.0, Call, 1e-6, &f); }, 1.0, 0.0, 2,
                 "Zbrent.Root must be bracketed: fa(a=0.000000)=1.000000 fb(b=1.000000)=2.000000", 0},
        EdgeCase{"Zbrent_line", Linear, [](Fn& f) { return Zbrent(0.0, 3.0, Call, 1e-6, &f); }, 1.0, 1e-6, -1, "",
                 0},
        EdgeCase{"Zbrent_last_residual_within_a_thousandth", [](double x) { return x < 1.0 ? -0.0008 : 0.0008; },
                 [](Fn& f) { return Zbrent(0.0, 3.0, Call, 1e-9, &f); }, 1.0, 1e-6, 32, "", 0},
        EdgeCase{"Bisection1D_zero_end_is_bracketed", [](double x) { return x; },
                 [](Fn& f) { return Bisection1D(0.0, 5.0, Call, 1e-6, &f); }, 0.0, 1e-6, -1, "", 0},
        EdgeCase{"Bisection1D_tolerance_never_met", [](double x) { return x - 0.3; },
                 [](Fn& f) { return Bisection1D(0.0, 1.0, Call, 1e-20, &f); }, 0.3, 1e-12, 42,
                 "Bisection1D.Max iteration error", 0},
        EdgeCase{"Bisection1D_same_sign", [](double x) { return x * x + 1.0; },
                 [](Fn& f) { return Bisection1D(-1.0, 2.0, Call, 1e-6, &f); }, -999.0, 0.0, 2,
                 "Bisection1D.Root not bracketeted", 0},
        EdgeCase{"FalsePos_same_sign", [](double x) { return x * x + 1.0; },
                 [](Fn& f) { return FalsePos(-1.0, 2.0, Call, 1e-6, &f); }, -1.0, 0.0, 2,
                 "FalsePos.Root must be bracketed in RTFLSP", 0},
        EdgeCase{"FindZero_from_zero", Linear, [](Fn& f) { return FindZero(0.0, Call, 1e-9, &f); }, 0.0, 0.0, 1,
                 "FindZero.dx=0", 0},
        // h grows 0.001 -> 0.01 -> 0.1 -> 1 times |x| before the slope is given up.
        EdgeCase{"FindZero_constant_function", [](double) { return 3.0; },
                 [](Fn& f) { return FindZero(2.0, Call, 1e-9, &f); }, 2.0, 0.0, 5, "FindZero.m=0", 0},
        // The midpoint tends to 0, so the relative width test is never met.
        EdgeCase{"GoldSecMin_minimum_at_zero", [](double x) { return x * x; },
                 [](Fn& f) { return GoldSecMin(-1.0, 2.0, Call, 1e-6, &f); }, 0.0, 1e-6, -1,
                 "GoldSecMin.Max iteration error", 0},
        EdgeCase{"Bisection1DSpline_brackets_after_widening", [](double x) { return x - 1.2; },
                 [](Fn& f) { return Bisection1DSpline(0.0, 1.0, Call, 1e-6, &f); }, 1.2, 1e-6, -1, "", 0},
        EdgeCase{"ZbrentPlot_grid", Linear,
                 [](Fn& f) { return static_cast<double>(ZbrentPlot(0.0, 1.0, Call, 0.0, &f)); }, 0.0, 0.0, 10001, "",
                 0}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(Zbrent, FindsRootsAndReturnsEndsThatAreRoots)
{
    // cos x = x at 0.7390851332151607 (the Dottie number). The smallest
    // step is 6e-8 |b|, so the tolerance on f cannot usefully go far below.
    Fn dottie{[](double x) { return std::cos(x) - x; }};
    const double d = Zbrent(0.0, 1.0, Call, 1e-7, &dottie);
    EXPECT_LE(std::fabs(std::cos(d) - d), 1e-7);
    EXPECT_NEAR(d, 0.7390851332151607, 1e-7);
    EXPECT_LT(dottie.calls, 15);

    // |f(b)| <= tol: b is returned after the two ends.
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
        {0.0002, 2.0, true, 0.0},    // a is nearly a root: warning, a
        {0.0002, 0.0005, true, 0.0}, // both: a first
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

TEST(Zbrent, IterationLimitWithAResidualAboveOneThousandthIsAnError)
{
    // A step function never reaches |f| <= tol: after 30 evaluations inside
    // the loop the last point is returned, with an error since |f| > 0.001.
    Fn step{[](double x) { return x < 1.0 ? -0.002 : 0.002; }};
    const double x = Zbrent(0.0, 3.0, Call, 1e-9, &step);
    EXPECT_EQ(step.calls, 2 + 30);
    EXPECT_NEAR(x, 1.0, 1e-6);
    EXPECT_EQ(HXErrLog.GetText(), "ZBrent.Max iterations. tol=2.000000e-03/1.000000e-09");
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
    const auto file = log.Dir().Path() / "Zbrent.txt";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

}  // namespace
