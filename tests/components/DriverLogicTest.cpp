/*
 * Checks a driver that sets its driving variable to one of two values, depending on whether a
 * result meets a condition. The helpers set a driver's parameters, initialise it and then feed it
 * results one at a time, so the driver's logic can be tested without a network. Because the latch
 * and the count of met steps carry over between evaluations, the order of the results fed to a
 * driver is part of each case. The last test runs the same logic in a time-stepped batch, where
 * the driver's output in one run decides the temperature change of the next.
 */
#include <gtest/gtest.h>

#include <memory>

#include "components/control/DriverLogic.h"
#include "network/ComponentFactory.h"
#include "tests/support/network/ParametricSupport.h"

namespace {

using D = DriverLogic001;
constexpr double kMet = 1.0;
constexpr double kUnmet = 0.0;

void SetParameter(Component001& c, int i, double value)
{
    // The assertion inside this void helper leaves only the helper, so a bad index marks the test
    // as failed but the calling test carries on.
    bool ok = false;
    Parameter& p = c.GetParameter(i, ok);
    ASSERT_TRUE(ok) << i;
    p.Value = value;
    // Both members are filled so that one helper serves integer parameters such as LOGIC and real
    // ones such as BAND. The cast drops any fraction.
    p.IntValue = static_cast<int>(value);
}

double DriveValue(Component001& c)
{
    bool ok = false;
    return c.GetSolvVariable(Solver1DBase001::kDriveVar, ok).Value;
}

std::unique_ptr<D> MakeDriver(int logic, double target, double band, int terminationSteps = -1, double on = 1)
{
    auto c = std::make_unique<D>();
    SetParameter(*c, Solver1DBase001::kSolverOn, on);
    SetParameter(*c, D::kBand, band);
    SetParameter(*c, D::kLogicTarget, target);
    SetParameter(*c, D::kLogicInitialValue, 0.5);
    SetParameter(*c, D::kCondMet, kMet);
    SetParameter(*c, D::kCondUnmet, kUnmet);
    SetParameter(*c, D::kTerminationSteps, terminationSteps);
    SetParameter(*c, D::kLogic, logic);
    EXPECT_EQ(c->LetCoefficients(), 0);
    EXPECT_EQ(c->SelfGuess(), 0);
    return c;
}

// One evaluation after a time step: RESULT := r, then OnRunEvent(-1).
void Evaluate(D& driver, double r)
{
    // The result is written straight into the driver and must be in place before the event, which
    // judges it.
    driver.GivSolvingVariable(r, Solver1DBase001::kResult);
    EXPECT_EQ(driver.OnRunEvent(-1, 0, 1), 0);  // never asks for a repeat
}

TEST(DriverLogicTest, RecordsTitleAndTimeStepping)
{
    auto c = NewComponentOfType(-202);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetTypeID(), -202);
    EXPECT_EQ(c->GetTitle(), "LOGIC DRIVER, CHANGE DRIVING VARIABLE UPON CONDITIONS");
    EXPECT_EQ(c->GetParameterCount(), 13);
    EXPECT_EQ(c->GetSolvVariableCount(), 2);
    EXPECT_EQ(c->GetResidualCount(), 0);
    EXPECT_EQ(c->GetTransientCount(), 1);
    EXPECT_EQ(c->GetRunning(), 1);
    const char* keys[] = {"SOLVERON", "IDCOMPIN", "ISPARAMETER", "IDXIN", "IDCOMPOUT", "IDXOUT", "BAND",
                          "TARGET", "INIVAL", "COND_MET", "COND_UNMET", "TERMINATIONSTEPS", "LOGIC"};
    bool ok = false;
    for (int i = 0; i < 13; ++i) EXPECT_EQ(c->GetParameter(i, ok).Key, keys[i]) << i;
    EXPECT_EQ(c->GetParameter(6, ok).Description, "dead band.");
    EXPECT_EQ(c->GetParameter(6, ok).Kind, 'd');
    EXPECT_EQ(c->GetParameter(12, ok).Kind, 'i');
}

struct Step {
    double R;
    bool Met;
    // Expected latch after the step: 1 while heating is held on, -1 while cooling is held on, and
    // 0 otherwise, including met steps of the rules that have no memory.
    int Latch;
};

struct LatchCase {
    const char* Name;
    int Logic;
    double Target, Band;
    std::vector<Step> Steps;
};

// GoogleTest finds this overload by argument type and uses it to describe the parameter in its
// output.
void PrintTo(const LatchCase& c, std::ostream* os)
{
    *os << c.Name << " (logic " << c.Logic << ", target " << c.Target << ", band " << c.Band << ", " << c.Steps.size()
        << " steps)";
}

// In the two latching rules the same result can give different answers. In the heating case 119 is
// met because 114 had set the latch, yet 117 is unmet after 121 has cleared it. A latch is set
// strictly beyond the band edge (115 does not, 114.9 does) and still holds at the target itself.
const LatchCase kLatchCases[] = {
    // Heating with a lower band: on below 115, held on up to 120.
    {"Heating", 2, 120, 5,
     {{114, true, 1}, {119, true, 1}, {121, false, 0}, {117, false, 0}, {115, false, 0}, {114.9, true, 1},
      {120, true, 1}, {120.1, false, 0}}},
    // Cooling with an upper band: on above 77, held on down to 75.
    {"Cooling", -2, 75, 2,
     {{78, true, -1}, {75.5, true, -1}, {74.9, false, 0}, {76, false, 0}, {77, false, 0}, {77.1, true, -1},
      {75, true, -1}}},
    {"WithinBand", 0, 10, 2, {{8, true, 0}, {12, true, 0}, {12.01, false, 0}, {7.99, false, 0}, {10, true, 0}}},
    {"ExactlyAtTarget", 0, 10, 0, {{10, true, 0}, {10.000001, false, 0}, {9.999999, false, 0}}},
    {"AtOrAbove", 1, 5, 3, {{5, true, 0}, {4.99, false, 0}, {600, true, 0}}},
    {"AtOrBelow", -1, 5, 3, {{5, true, 0}, {5.01, false, 0}, {-600, true, 0}}},
    {"OtherLogicNeverMeets", 3, 5, 3, {{5, false, 0}, {1e9, false, 0}, {-1e9, false, 0}}},
    {"UnsetLogicNeverMeets", Parameter::kUnsetInt, 5, 3, {{5, false, 0}}},
};

class LatchTest : public ::testing::TestWithParam<LatchCase> {};

TEST_P(LatchTest, Sequence)
{
    const LatchCase& c = GetParam();
    auto driver = MakeDriver(c.Logic, c.Target, c.Band);
    EXPECT_DOUBLE_EQ(DriveValue(*driver), 0.5);  // INIVAL until the first evaluation
    // One driver takes all the steps of a case, so each expectation depends on the steps before
    // it.
    for (std::size_t i = 0; i < c.Steps.size(); ++i) {
        const Step& s = c.Steps[i];
        Evaluate(*driver, s.R);
        EXPECT_DOUBLE_EQ(DriveValue(*driver), s.Met ? kMet : kUnmet) << "step " << i << " r " << s.R;
        EXPECT_EQ(driver->GetLatch(), s.Latch) << "step " << i << " r " << s.R;
    }
}

INSTANTIATE_TEST_SUITE_P(Logic, LatchTest, ::testing::ValuesIn(kLatchCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The run stops when the met count exceeds N: with N = 2 the first two met steps leave it running
// and the third ends it, while N = 0 stops at the first.
TEST(DriverLogicTest, TerminationAfterTheGivenNumberOfMetSteps)
{
    struct Case {
        int N;
        std::vector<int> Running;  // after each met step
    };
    const Case cases[] = {
        {0, {0, 0}},
        {2, {1, 1, 0, 0}},
        {-1, {1, 1, 1, 1, 1}},
        {Parameter::kUnsetInt, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        auto driver = MakeDriver(1, 5, 0, c.N);
        // Without this call the steps would be counted but the driver would keep running.
        driver->MarkStepped();
        for (std::size_t i = 0; i < c.Running.size(); ++i) {
            Evaluate(*driver, 6);
            EXPECT_EQ(driver->GetRunning(), c.Running[i]) << "n " << c.N << " step " << i;
        }
        // Counting goes on after the stop, so N = 2 ends with four met steps. A negative N leaves
        // the count at zero.
        EXPECT_EQ(driver->GetMetCount(), c.N < 0 ? 0 : static_cast<int>(c.Running.size())) << c.N;
    }
}

TEST(DriverLogicTest, UnmetStepsNeitherCountNorResetTheMetSteps)
{
    auto driver = MakeDriver(1, 5, 0, 2);
    driver->MarkStepped();
    // With rule 1 and target 5 only the two sixes are met, which equals the limit of 2 without
    // exceeding it.
    const double results[] = {6, 4, 4, 6, 4};
    for (double r : results) Evaluate(*driver, r);
    EXPECT_EQ(driver->GetMetCount(), 2);
    EXPECT_EQ(driver->GetRunning(), 1);
    Evaluate(*driver, 6);  // the third met step, not consecutive with the others
    EXPECT_EQ(driver->GetRunning(), 0);
}

TEST(DriverLogicTest, MetStepsBeforeTheFirstTimeStepCountButDoNotStop)
{
    auto driver = MakeDriver(1, 5, 0, 1);
    Evaluate(*driver, 6);
    Evaluate(*driver, 6);
    EXPECT_EQ(driver->GetRunning(), 1);
    EXPECT_EQ(driver->GetMetCount(), 2);
    driver->MarkStepped();
    Evaluate(*driver, 6);
    EXPECT_EQ(driver->GetRunning(), 0);
}

TEST(DriverLogicTest, DriverThatIsOffKeepsItsInitialValue)
{
    // Zero termination steps would stop a working driver at its first met result, so the zero
    // count below shows that no evaluation took place.
    auto driver = MakeDriver(1, 5, 0, 0, 0);
    EXPECT_FALSE(driver->IsSolverOn());
    for (int i = 0; i < 3; ++i) Evaluate(*driver, 6);
    EXPECT_DOUBLE_EQ(DriveValue(*driver), 0.5);
    EXPECT_EQ(driver->GetMetCount(), 0);
    EXPECT_EQ(driver->OnRunEvent(0, 0, 1), 0);
    EXPECT_FALSE(driver->WantsRefresh());
}

TEST(DriverLogicTest, NoIterationLimitAndNoRestartAtTheEndOfARun)
{
    auto driver = MakeDriver(1, 5, 0);
    // The last pass has i = 99 and feeds 4.0, so the loop ends unmet.
    for (int i = 0; i < 100; ++i) Evaluate(*driver, i % 2 == 0 ? 6.0 : 4.0);
    EXPECT_DOUBLE_EQ(DriveValue(*driver), kUnmet);
    EXPECT_EQ(driver->OnRunEvent(-2, 0, 1), 0);
    EXPECT_DOUBLE_EQ(DriveValue(*driver), kUnmet);  // not back to INIVAL
    Evaluate(*driver, 6.0);
    EXPECT_DOUBLE_EQ(DriveValue(*driver), kMet);
}

// ---- A thermostat in a time-stepped batch ------------------------------------------

using ThermostatTest = partest::NetworkFixture;

TEST_F(ThermostatTest, HeaterCyclesInItsBandUntilTheTerminationStep)
{
    // The tank warms by 4 per step with the heater on and cools by 3 with it
    // off; heating rule 2 with target 120 and band 5, stop at the 7th met step.
    ASSERT_EQ(BuildFixture("logic.sys", {"steps.dat"}), 0);
    ASSERT_EQ(net_.ParametricRunCount(), 40);
    ASSERT_EQ(net_.CountTransient(), 1);
    net_.GetComponent(1)->SelfGuess();
    // The first run has the heater on and adds 4, giving the 110 that opens the table.
    double t = 106.0;
    std::vector<double> heater;
    const auto attempts = partest::RunBatch(net_, [&](int run) {
        EXPECT_DOUBLE_EQ(Par(0, 1).Value, run + 1.0);  // the batch input still applies
        // The heater is read before this run's temperature is set, so each entry reflects the
        // previous temperature: 122 switches it off for the run that reaches 119, and 113 switches
        // it on for the one that reaches 117.
        heater.push_back(Par(0, 2).Value);
        t += Par(0, 2).Value == 1.0 ? 4.0 : -3.0;
        Var(0, 2).Value = t;
        return 0;
    });
    // The tank temperatures: 110 114 118 122 119 116 113 117 121 118 115 112 116.
    const std::vector<double> expectedHeater = {1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1};
    // Met temperatures are 110, 114, 118, 113, 117, 112 and 116; the seventh falls in the
    // thirteenth run, which ends the batch well short of its 40 runs.
    ASSERT_EQ(attempts.size(), expectedHeater.size());
    EXPECT_EQ(heater, expectedHeater);
    const double tank[] = {110, 114, 118, 122, 119, 116, 113, 117, 121, 118, 115, 112, 116};
    for (int run = 0; run < 13; ++run) EXPECT_DOUBLE_EQ(net_.GetRunTableValue(0, run), tank[run]) << run;
    EXPECT_FALSE(net_.IsTransientRunning());
    EXPECT_EQ(net_.GetStatusLetter(13), ' ');  // not made
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
