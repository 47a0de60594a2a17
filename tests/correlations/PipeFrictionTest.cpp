// Pipe friction: the Colebrook factor by bisection and the two pipe drops in
// English units. Expected values: tests/fixtures/correlations/
// pipe_friction_cases.py (Colebrook solved to machine precision).

#include "correlations/PipeFriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The engine's pipe forms take pi as 3.1415926.
constexpr double kPi = 3.1415926;
constexpr double kD = 0.05;     // ft
constexpr double kLD = 1000.0;  // L/D
constexpr double kRho = 70.0;   // lbm/ft3
constexpr double kMu = 0.5;     // lbm/(ft h)

double MassFlowOf(double Re) { return Re * kPi * kD * kMu / 4.0; }

TEST(ColebrookFricFactor, LaminarUpToAndIncluding2300)
{
    EXPECT_DOUBLE_EQ(ColebrookFricFactor(1000.0, 0.0, 1.0), 0.016);
    EXPECT_DOUBLE_EQ(ColebrookFricFactor(2300.0, 1e-4, 1.0), 16.0 / 2300.0);
    // Just above, the turbulent branch (fanning 0.0108798 at Re 3000).
    EXPECT_NEAR(ColebrookFricFactor(3000.0, 0.0, 1.0), 0.0108798, 0.002 * 0.0108798);
}

// The Colebrook equation's own root, by Newton's method on y = 1/sqrt(4f)
// to round-off: y = -2 log10(2.51 y/Re + eps/(3.7 D)).
double ColebrookRoot(double Re, double relativeRoughness)
{
    double y = 8.0;
    for (int i = 0; i < 60; ++i) {
        const double a = 2.51 * y / Re + relativeRoughness / 3.7;
        const double r = -2.0 * std::log10(a) - y;
        const double dr = -2.0 / std::log(10.0) * (2.51 / Re) / a - 1.0;
        y -= r / dr;
    }
    return 1.0 / (4.0 * y * y);
}

// The bisection stops once |r| <= 0.001 y. The residual r(y) = g(y) - y
// falls at least as fast as y rises (g decreases), so |y - y*| <= 0.001 y and
// f/f* lies within 0.999^2 .. 1.001^2: 0.2 % is all the stop allows, and
// no more is given. At the exact root: 0.00449744 for a smooth pipe at
// Re 1e5, 0.00772074 at 1e4 (also the pipe-friction script's values).
TEST(ColebrookFricFactor, WithinWhatItsStopAllowsOfTheExactRoot)
{
    EXPECT_NEAR(ColebrookRoot(1e5, 0.0), 0.00449744, 1e-8);
    EXPECT_NEAR(ColebrookRoot(1e4, 0.0), 0.00772074, 1e-8);
    const double D = 0.02;
    for (double Re : {2400.0, 3000.0, 5000.0, 1e4, 3e4, 1e5, 3e5, 1e6, 1e7})
        for (double rel : {0.0, 1e-4, 1e-3, 1e-2}) {
            const double exact = ColebrookRoot(Re, rel);
            EXPECT_NEAR(ColebrookFricFactor(Re, rel * D, D), exact, (1.001 * 1.001 - 1.0) * exact)
                << "Re " << Re << " eps/D " << rel;
        }
}

TEST(ColebrookFricFactor, NoFlowGivesZero)
{
    EXPECT_EQ(ColebrookFricFactor(0.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(ColebrookFricFactor(-500.0, 0.0, 1.0), 0.0);
}

TEST(PipeDP, BlasiusAndColebrookAgainstHandValues)
{
    struct Case {
        double Re, blasius, colebrook;
    };
    const Case cases[] = {{1000.0, 0.0006684770409, 0.0007613412963},
                          {19000.0, 0.1155860167, 0.1125641677},
                          {21000.0, 0.1318900299, 0.1341749985},
                          {1e5, 2.188856227, 2.140055806}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Re);
        const double m = MassFlowOf(c.Re);
        EXPECT_NEAR(PipeDP_Blasius(kD, kLD, m, kRho, kMu), c.blasius, 1e-9 * c.blasius);
        // The pipe drop is linear in the factor: the factor's 0.2 %.
        EXPECT_NEAR(PipeDP_Colebrook(kD, kLD, 0.0, m, kRho, kMu), c.colebrook, 0.002 * c.colebrook);
    }
}

TEST(PipeDP, BlasiusStepsDownAt20000)
{
    // The 0.184 Re^-0.2 form takes over at 20000: 0.9554 times the other.
    const double below = PipeDP_Blasius(kD, kLD, MassFlowOf(20000.0) * (1.0 - 1e-9), kRho, kMu);
    const double above = PipeDP_Blasius(kD, kLD, MassFlowOf(20000.0) * (1.0 + 1e-9), kRho, kMu);
    EXPECT_NEAR(above / below, 0.95539341, 1e-6);
}

TEST(PipeDP, ZeroFlowGivesZeroAndReversedFlowTheSameMagnitude)
{
    EXPECT_EQ(PipeDP_Blasius(kD, kLD, 0.0, kRho, kMu), 0.0);
    EXPECT_EQ(PipeDP_Colebrook(kD, kLD, 1e-5, 0.0, kRho, kMu), 0.0);
    const double m = MassFlowOf(5e4);
    EXPECT_DOUBLE_EQ(PipeDP_Blasius(kD, kLD, -m, kRho, kMu), PipeDP_Blasius(kD, kLD, m, kRho, kMu));
    EXPECT_DOUBLE_EQ(PipeDP_Colebrook(kD, kLD, 1e-5, -m, kRho, kMu), PipeDP_Colebrook(kD, kLD, 1e-5, m, kRho, kMu));
    EXPECT_GT(PipeDP_Blasius(kD, kLD, -m, kRho, kMu), 0.0);
}

}  // namespace
