// Pipe friction: the Colebrook factor by bisection and the two pipe drops in
// English units. Expected values: tests/fixtures/correlations/
// pipe_friction_cases.py (Colebrook solved to machine precision).

#include "correlations/PipeFriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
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
    EXPECT_NEAR(ColebrookFricFactor(3000.0, 0.0, 1.0), 0.0108798, 0.003 * 0.0108798);
}

struct ColebrookCase {
    const char* name;
    double Re;
    double relativeRoughness;
    double fanning;  // exact solution
};

void PrintTo(const ColebrookCase& c, std::ostream* os)
{
    *os << c.name << " (Re " << c.Re << ", eps/D " << c.relativeRoughness << ")";
}

class ColebrookTurbulent : public ::testing::TestWithParam<ColebrookCase> {};

TEST_P(ColebrookTurbulent, MatchesTheExactSolutionWithinTheBisectionTolerance)
{
    const ColebrookCase& c = GetParam();
    // The convergence test |r| <= 0.001/sqrt(4f) holds f to about 0.2 %.
    const double D = 0.02;
    EXPECT_NEAR(ColebrookFricFactor(c.Re, c.relativeRoughness * D, D), c.fanning, 0.003 * c.fanning);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColebrookTurbulent,
                         ::testing::Values(ColebrookCase{"Smooth1e5", 1e5, 0.0, 0.00449744},
                                           ColebrookCase{"Rough1e5", 1e5, 1e-4, 0.00462847},
                                           ColebrookCase{"Smooth1e4", 1e4, 0.0, 0.00772074},
                                           ColebrookCase{"Rough5e5", 5e5, 1e-3, 0.00505887}),
                         [](const auto& info) { return std::string(info.param.name); });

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
        EXPECT_NEAR(PipeDP_Colebrook(kD, kLD, 0.0, m, kRho, kMu), c.colebrook, 0.003 * c.colebrook);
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
