// Cubic spline set-up and evaluation, and the millisecond timer.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "base/ErrLog.h"
#include "numerics/CubicSpline.h"
#include "numerics/Timer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNatural = 1e30;

struct Table {
    std::vector<double> x, y, y2;
};

Table Make(int n, double a, double b, double (*f)(double), double yp1 = kNatural, double ypn = kNatural)
{
    Table t;
    for (int i = 0; i < n; ++i) {
        const double x = a + (b - a) * i / (n - 1);
        t.x.push_back(x);
        t.y.push_back(f(x));
    }
    t.y2.assign(static_cast<std::size_t>(n), -1.0);
    EXPECT_EQ(CubicSplineSetup(t.x.data(), t.y.data(), n, yp1, ypn, t.y2.data()), 0);
    return t;
}

void Eval(const Table& t, double x, double& y, double& dy, int uniform = 0)
{
    CubicSplineEvaluate(t.x.data(), t.y.data(), t.y2.data(), static_cast<int>(t.x.size()), x, &y, &dy, uniform);
}

TEST(CubicSpline, NaturalEndsNodesAndAccuracy)
{
    const Table t = Make(11, 0.0, kPi, [](double x) { return std::sin(x); });
    EXPECT_EQ(t.y2.front(), 0.0);
    EXPECT_EQ(t.y2.back(), 0.0);
    double y = 0.0;
    double dy = 0.0;
    for (std::size_t i = 0; i < t.x.size(); ++i) {
        Eval(t, t.x[i], y, dy);
        EXPECT_NEAR(y, t.y[i], 1e-15);
    }
    // Clamped with the true end slopes, the error is below 5/384 h^4 max|f''''|.
    const Table c = Make(11, 0.0, kPi, [](double x) { return std::sin(x); }, 1.0, -1.0);
    const double bound = 5.0 / 384.0 * std::pow(kPi / 10.0, 4);
    for (double x = 0.0; x <= kPi; x += 0.01) {
        Eval(c, x, y, dy);
        EXPECT_LE(std::fabs(y - std::sin(x)), bound) << x;
        EXPECT_NEAR(dy, std::cos(x), 2e-3) << x;
    }
}

TEST(CubicSpline, StraightLinesAndTwoPointTables)
{
    // Data on a line: value and slope of the line everywhere, also outside.
    const Table t = Make(6, -1.0, 4.0, [](double x) { return 3.0 * x - 2.0; });
    double y = 0.0;
    double dy = 0.0;
    for (double x : {-3.0, -1.0, 0.3, 2.0, 3.99, 4.0, 7.5}) {
        Eval(t, x, y, dy);
        EXPECT_NEAR(y, 3.0 * x - 2.0, 1e-13) << x;
        EXPECT_NEAR(dy, 3.0, 1e-13) << x;
    }
    const Table two = Make(2, 1.0, 2.0, [](double x) { return x * x; });
    EXPECT_EQ(two.y2, (std::vector<double>{0.0, 0.0}));
    Eval(two, 1.25, y, dy);
    EXPECT_DOUBLE_EQ(y, 1.75);
    EXPECT_DOUBLE_EQ(dy, 3.0);
}

TEST(CubicSpline, UniformLookupMatchesBisectionAndStaysInsideTheTable)
{
    const Table t = Make(9, 0.0, 4.0, [](double x) { return std::exp(-x) * std::cos(2 * x); });
    // Inside, at the nodes, at and beyond the last node, and before the first:
    // the interval index is kept within the table.
    for (double x : {-2.0, -0.1, 0.0, 0.7, 1.5, 2.25, 3.9, 4.0, 4.2, 11.0}) {
        double y1 = 0.0, d1 = 0.0, y2 = 0.0, d2 = 0.0;
        Eval(t, x, y1, d1, 0);
        Eval(t, x, y2, d2, 1);
        EXPECT_DOUBLE_EQ(y1, y2) << x;
        EXPECT_DOUBLE_EQ(d1, d2) << x;
    }
    double y = 0.0, dy = 0.0;
    Eval(t, std::nan(""), y, dy, 1);  // no index from a NaN
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(CubicSpline, EqualAbscissasAreRejected)
{
    const std::vector<double> x = {0.0, 1.0, 1.0, 2.0};
    const std::vector<double> y = {0.0, 1.0, 2.0, 3.0};
    std::vector<double> y2(4, 5.0);
    EXPECT_EQ(CubicSplineSetup(x.data(), y.data(), 4, kNatural, kNatural, y2.data()), -1);
    EXPECT_EQ(HXErrLog.GetText(), "CubicSplineSetup.equal abscissas");
    EXPECT_EQ(y2, (std::vector<double>(4, 0.0)));

    // Evaluating such a table does not divide by the zero width.
    HXErrLog.ClearError("test", "");
    const std::vector<double> flat = {1.0, 1.0};
    const std::vector<double> zero = {0.0, 0.0};
    double v = -1.0, d = -1.0;
    CubicSplineEvaluate(flat.data(), y.data(), zero.data(), 2, 1.0, &v, &d, 1);
    EXPECT_EQ(HXErrLog.GetText(), "CubicSplineEvaluate.equal abscissas");
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(d, 0.0);

    // Fewer than two points: nothing to set up.
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(CubicSplineSetup(x.data(), y.data(), 1, kNatural, kNatural, y2.data()), -1);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(Timer, MeasuresElapsedMilliseconds)
{
    const int t0 = GetMillisecondTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int t1 = GetMillisecondTime();
    // Differences are meaningful even across a wrap of the 32-bit value.
    const int elapsed = static_cast<int>(static_cast<unsigned>(t1) - static_cast<unsigned>(t0));
    EXPECT_GE(elapsed, 29);
    EXPECT_LT(elapsed, 2000);
}

}  // namespace
