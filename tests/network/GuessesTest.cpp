// First guesses: the components' own guesses passed along the links, the
// guesses of the system file, and the current state taken as the guess.

#include <gtest/gtest.h>

#include <string>

#include "network/NRSys001.h"
#include "tests/network/AssemblyDoubles.h"
#include "tests/support/TestSupport.h"

namespace {

using asmtest::Free;
using asmtest::Var;

class GuessesTest : public ::testing::Test {
protected:
    void PrepareText(const std::string& text)
    {
        miratest::WriteFile("system.sys", "! guesses\n" + text);
        asmtest::RegisterAssemblyDoubles();
        ASSERT_EQ(Net().Build("system.sys"), 0) << sys_.log.GetText();
        ASSERT_EQ(Net().PrepareSolvingIDs(), 0) << sys_.log.GetText();
    }
    NRSys001& Net() { return sys_.net; }

    miratest::ScopedWorkDir dir_;
    asmtest::BuiltSystem sys_;
};

TEST_F(GuessesTest, ComponentsThatGuessEverythingNeedOnePass)
{
    PrepareText("C\t0\t911\t!\tG\nP\t0\ti\tCOUNT\t0\t2\t!\nP\t2\td\tGUESS\t0\t4\t!\n"
                "C\t1\t-1\t!\tE\nV\t0\ti\tRESULT\t0\tn\t1\t!\nE\t0\tV\t0\tS\t+\tD\t0\t!\n"
                "C\t2\t-1\t!\tF\nV\t0\ti\tRESULT\t0\tn\t1\t!\nE\t0\tV\t1\tS\t+\tD\t0\t!\n");
    EXPECT_EQ(Net().SelfGuessAll(), 0);
    EXPECT_EQ(Free(Net(), 0)->SelfGuessCalls, 1);
    EXPECT_DOUBLE_EQ(Var(Net(), 0, 0).Guess, 4.0);
    EXPECT_DOUBLE_EQ(Var(Net(), 0, 1).Scale, 4.0);
    EXPECT_EQ(sys_.log.ErrFlag, 0);
}

TEST_F(GuessesTest, AnUnknownThatNoOneGuessesFailsAfterTwentyPasses)
{
    PrepareText("C\t0\t911\t!\tG\nP\t0\ti\tCOUNT\t0\t2\t!\nP\t2\td\tGUESS\t0\t4\t!\nP\t3\ti\tSKIP\t0\t1\t!\n"
                "C\t1\t-1\t!\tE\nV\t0\ti\tRESULT\t0\tn\t1\t!\nE\t0\tV\t0\tS\t+\tD\t0\t!\n"
                "C\t2\t-1\t!\tF\nV\t0\ti\tRESULT\t0\tn\t1\t!\nE\t0\tV\t1\tS\t+\tD\t0\t!\n");
    EXPECT_EQ(Net().SelfGuessAll(), -1);
    EXPECT_EQ(Free(Net(), 0)->SelfGuessCalls, 20);
    EXPECT_NE(sys_.log.GetText().find("NRSys001::SelfGuessAll.fail to initalize all the guess values"),
              std::string::npos);
    EXPECT_FALSE(Var(Net(), 0, 1).Initialized);
}

TEST_F(GuessesTest, GuessesTravelAlongLinksAndThroughEquations)
{
    ASSERT_EQ(sys_.Build("chain.sys"), 0);
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0);
    ASSERT_EQ(Net().SelfGuessAll(), 0);
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(Var(Net(), c, 0).Guess, 1.5) << c;

    // Each equation guesses its result from its guessed operands, and the
    // follower takes the last result through its link, all in one pass.
    asmtest::BuiltSystem chain;
    ASSERT_EQ(chain.Build("reduced_chain.sys"), 0);
    ASSERT_EQ(chain.net.PrepareSolvingIDs(), 0);
    ASSERT_EQ(chain.net.SelfGuessAll(), 0);
    EXPECT_EQ(Free(chain.net, 0)->SelfGuessCalls, 1);
    EXPECT_DOUBLE_EQ(Var(chain.net, 1, 0).Guess, 2.0);
    EXPECT_DOUBLE_EQ(Var(chain.net, 2, 0).Guess, 4.0);
    EXPECT_DOUBLE_EQ(Var(chain.net, 4, 0).Guess, 4.0);
}

TEST_F(GuessesTest, ClearRestoreAndResetToValues)
{
    ASSERT_EQ(sys_.Build("three.sys"), 0);
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0);
    ASSERT_EQ(Net().SelfGuessAll(), 0);
    SolvVariable& x = Var(Net(), 0, 0);
    SolvVariable& z = Var(Net(), 0, 2);

    // The current state becomes the guess (and the scale).
    x.Value = 0.7;
    z.Value = 4.5;
    Net().ResetGuessesToValues();
    EXPECT_DOUBLE_EQ(x.Guess, 0.7);
    EXPECT_DOUBLE_EQ(x.Scale, 0.7);
    EXPECT_DOUBLE_EQ(z.Guess, 4.5);
    EXPECT_TRUE(x.Initialized);

    // A value outside the bounds [0.5, 5] is clamped as a guess.
    x.Value = 9.0;
    Net().ResetGuessesToValues();
    EXPECT_DOUBLE_EQ(x.Guess, 5.0);

    Net().ClearGuesses();
    EXPECT_FALSE(x.Initialized);
    EXPECT_FALSE(z.Initialized);

    // Back to the system file's guesses.
    Net().RestoreGuesses();
    EXPECT_DOUBLE_EQ(x.Guess, 1.2);
    EXPECT_DOUBLE_EQ(x.Value, 1.2);
    EXPECT_DOUBLE_EQ(z.Guess, 2.8);
    EXPECT_TRUE(x.Initialized);
    // A fixed result has no guess to go back to.
    EXPECT_DOUBLE_EQ(Var(Net(), 1, 0).Value, 3.0);
}

TEST_F(GuessesTest, ResetReachesTheOtherEndOfALink)
{
    ASSERT_EQ(sys_.Build("reduced_chain.sys"), 0);
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0);
    ASSERT_EQ(Net().SelfGuessAll(), 0);
    // The table holds the follower for the shared unknown; the result at the
    // link's other end follows it.
    Var(Net(), 4, 0).Value = 12.0;
    Net().ResetGuessesToValues();
    EXPECT_DOUBLE_EQ(Var(Net(), 2, 0).Guess, 12.0);
    EXPECT_TRUE(Net().GetConnection(0)->IsGuessPropagated());
    Net().ClearGuesses();
    EXPECT_FALSE(Net().GetConnection(0)->IsGuessPropagated());
}

}  // namespace
