/*
 * Checks how the network moves its components through time steps, using plant doubles that log
 * their calls. One part steps three linked plants and looks at commit flags, passed-on values and
 * call order; another sets transient, running and direct flags and reads the network's answers. A
 * batch then shows the effect on runs: it ends once no transient plant is running.
 */
#include <gtest/gtest.h>

#include "tests/support/network/ParametricSupport.h"

namespace {

using TimeStepTest = partest::NetworkFixture;

// Three plants; a T row carries plant 0's GIVEN into plant 1's X.
const char* kThreePlants =
    "! three plants\nC\t0\t951\tn\t10001\tY\t!\nV\t1\tt\tGIVEN\t0\tn\t10\t!\n"
    "C\t1\t951\tn\t10001\tY\t!\nC\t2\t951\tn\t10001\tY\t!\n"
    "T\t0\tV\t1\t1\tP\t0\t!\n";

TEST_F(TimeStepTest, StepCommitsMarksStepsAndPassesValuesOnAtOnce)
{
    ASSERT_EQ(BuildText(kThreePlants), 0);
    // GIVEN starts at 10 and grows by 5 in a step, which gives 15 after the first step and 20
    // after the second.
    Plant(0).StepIncrement = 5.0;
    Plant(2).SetTransient(1);
    for (int i = 0; i < 3; ++i) Plant(i).Log.clear();

    // The argument is what the plants see as their commit flag while they step; it is cleared
    // again afterwards.
    net_.AdvanceTimeStep(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Plant(i).CommitAtStep) << i;
        EXPECT_TRUE(Plant(i).SteppedAtStep) << i;
        EXPECT_FALSE(Plant(i).GetCommit()) << i;
    }
    // Plant 0's step moved GIVEN to 15, and the transfer brought it to plant
    // 1 before plant 1 made its step.
    EXPECT_EQ(Plant(1).XAtStep, std::vector<double>{15.0});
    EXPECT_DOUBLE_EQ(Par(1, 0).Value, 15.0);
    // Only transient components process their outputs after the step.
    EXPECT_EQ(Plant(0).Log, std::vector<std::string>{"next"});
    EXPECT_EQ(Plant(2).Log, (std::vector<std::string>{"next", "outputs"}));

    net_.AdvanceTimeStep(true);
    EXPECT_TRUE(Plant(1).CommitAtStep);
    EXPECT_EQ(Plant(1).XAtStep, (std::vector<double>{15.0, 20.0}));
}

TEST_F(TimeStepTest, TransientRunningAndDirectSteps)
{
    struct Case {
        const char* Name;
        int Transient[3];
        int Running[3];
        int Direct[3];
        int Count;
        bool StillRunning;
        bool Direct_;
    };
    // A system without transient plants counts as still running, or a steady batch would stop
    // early. The running flag of a plant that is not transient is ignored, as NoneRunning shows.
    // Direct counts of 2 and -3 give false, so one positive count is not enough.
    const Case cases[] = {
        {"NoTransient", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, true, false},
        {"OneRunning", {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, 1, true, true},
        {"NoneRunning", {1, 1, 0}, {0, 0, 1}, {0, 0, 0}, 2, false, false},
        {"OneOfTwoRunning", {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, 2, true, true},
        {"NegativeDirectCounts", {0, 0, 0}, {1, 1, 1}, {2, -3, 0}, 0, true, false},
    };
    ASSERT_EQ(BuildText(kThreePlants), 0);
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            Plant(i).SetTransient(c.Transient[i]);
            Plant(i).SetRunning(c.Running[i]);
            Plant(i).SetDirect(c.Direct[i]);
        }
        EXPECT_EQ(net_.CountTransient(), c.Count) << c.Name;
        EXPECT_EQ(net_.IsTransientRunning(), c.StillRunning) << c.Name;
        EXPECT_EQ(net_.HasDirectComponent(), c.Direct_) << c.Name;
    }
}

TEST_F(TimeStepTest, TransientBatchEndsWhenNothingRunsAnyMore)
{
    ASSERT_EQ(BuildFixture("batch.sys", {"batch.dat"}), 0);
    ASSERT_EQ(net_.ParametricRunCount(), 3);
    Plant(0).SetTransient(1);
    const auto attempts = partest::RunBatch(net_, [&](int run) {
        // Run 1 is still finished and recorded; the batch stops before run 2, whose letter stays
        // blank.
        if (run == 1) Plant(0).SetRunning(0);  // its last step
        return 0;
    });
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(net_.GetStatusLetter(1), 'P');
    EXPECT_EQ(net_.GetStatusLetter(2), ' ');
}

TEST_F(TimeStepTest, DetailsOfEveryComponent)
{
    ASSERT_EQ(BuildText(kThreePlants), 0);
    for (int i = 0; i < 3; ++i) Plant(i).Log.clear();
    net_.PrintDetails();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Plant(i).Log, std::vector<std::string>{"details"}) << i;
}

}  // namespace
