// Numbering of the full and the reduced model, the tables and the guess
// template, on small systems of free values and equation components.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "network/NRSys001.h"
#include "numerics/NRSolve.h"
#include "tests/network/AssemblyDoubles.h"
#include "tests/support/CaseNames.h"
#include "tests/support/network/NetworkDoubles.h"
#include "tests/support/TestSupport.h"

namespace {

using asmtest::Var;

// dir_ is declared ahead of sys_, so the scratch folder that receives GuessTemplate.xls exists
// before the system and outlives it. CurrentIndex and ReducedIndex give a variable's place among
// the unknowns of the full and of the reduced model; -1 means it holds no place.
class SolvingIDsTest : public ::testing::Test {
protected:
    // ASSERT_EQ needs a function returning void, so a failed build is reported here with the log
    // text instead of being returned. It ends Build alone, not the calling test.
    void Build(const std::string& fixture)
    {
        nettest::RegisterDoubles();
        ASSERT_EQ(sys_.Build(fixture), 0) << sys_.log.GetText();
    }
    NRSys001& Net() { return sys_.net; }
    int Index(int component, int var) { return Var(Net(), component, var).CurrentIndex; }

    miratest::ScopedWorkDir dir_;
    asmtest::BuiltSystem sys_;
};

// Variables joined by links share one index, so the six free variables checked here make three
// unknowns: the unlinked value of component 0 takes 0, the chain through components 2, 3 and 4
// takes 1, and the link between components 0 and 1 takes 2.
TEST_F(SolvingIDsTest, NumbersComponentsThenChainsThenSingleLinks)
{
    Build("order.sys");
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0) << sys_.log.GetText();
    EXPECT_EQ(Net().GetUnknownCount(), 3);
    EXPECT_EQ(Net().GetEquationCount(), 3);
    // The single link comes first in the file, yet chains are numbered first.
    EXPECT_EQ(Index(0, 0), 0);
    EXPECT_EQ(Index(2, 0), 1);
    EXPECT_EQ(Index(3, 0), 1);
    EXPECT_EQ(Index(4, 0), 1);
    EXPECT_EQ(Index(0, 1), 2);
    EXPECT_EQ(Index(1, 0), 2);
    EXPECT_EQ(Index(0, 2), -1);  // fixed
    EXPECT_EQ(Net().GetSolvingVariable(0, false), &Var(Net(), 0, 0));
    for (int i = 0; i < 3; ++i) {
        // Several variables carry index 1 or 2, and which of them comes back is left open; it only
        // has to hold the index asked for.
        SolvVariable* v = Net().GetSolvingVariable(i, false);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->CurrentIndex, i);
    }
    // With three unknowns the valid ids are 0 to 2. Id 3 gives null and a log message, so callers
    // have to check the pointer.
    EXPECT_EQ(Net().GetSolvingVariable(3, false), nullptr);
    EXPECT_NE(sys_.log.GetText().find("NRSys001::GetSolvingVariable.wrong ID"), std::string::npos);

    // The numbering fits the equations: X0 = 1, chain = 2, single link = 3.
    ASSERT_EQ(asmtest::SolveFull(Net()), kNRConverged);
    EXPECT_NEAR(Var(Net(), 0, 0).Value, 1.0, 1e-9);
    for (int c = 2; c <= 4; ++c) EXPECT_NEAR(Var(Net(), c, 0).Value, 2.0, 1e-9);
    EXPECT_NEAR(Var(Net(), 0, 1).Value, 3.0, 1e-9);
    EXPECT_NEAR(Var(Net(), 1, 0).Value, 3.0, 1e-9);
}

// Five unknowns against four equations stop the preparation before vectors and matrices get a
// size. Both counts stay readable after the failure, so the mismatch can be reported.
TEST_F(SolvingIDsTest, UnknownsThatDifferFromEquationsAllocateNothing)
{
    Build("imbalance.sys");
    EXPECT_EQ(Net().PrepareSolvingIDs(), -1);
    EXPECT_EQ(Net().GetUnknownCount(), 5);
    EXPECT_EQ(Net().GetEquationCount(), 4);
    EXPECT_NE(sys_.log.GetText().find("NRSys001::AllocateSolvingIDs.V_NUM = 5E_NUM = 4"), std::string::npos)
        << sys_.log.GetText();
    EXPECT_EQ(sys_.log.ErrFlag, 1);
    EXPECT_EQ(Net().GetSystemResiduals().Size(), 0);
    EXPECT_EQ(Net().GetSystemPartials().Size(), 0);
    EXPECT_TRUE(Net().GetUnknownVector().empty());
    // The balance is checked before the template is written, so a refused system leaves no file
    // that a later start would take for the user's.
    EXPECT_FALSE(std::filesystem::exists("GuessTemplate.xls"));
}

// Zero unknowns match zero equations, so the balance check passes. Guessing and assembling then
// run over nothing and still have to return 0.
TEST_F(SolvingIDsTest, EverythingFixedIsAnEmptySystem)
{
    Build("all_fixed.sys");
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0);
    EXPECT_EQ(Net().GetUnknownCount(), 0);
    EXPECT_EQ(Net().GetEquationCount(), 0);
    EXPECT_TRUE(Net().GetUnknownVector().empty());
    EXPECT_EQ(Net().SelfGuessAll(), 0);
    EXPECT_EQ(Net().AssembleResiduals(), 0);
    // The output equation is computed after the pass: 4 + 1.
    EXPECT_EQ(Net().OuterUpdate(0), 0);
    EXPECT_DOUBLE_EQ(Var(Net(), 1, 0).Value, 5.0);
    // No reduced model without unknowns; no message either.
    EXPECT_EQ(Net().SetupPerformanceSolvingMatrix(), -1);
    // The -1 above only says that there is no reduced model; ErrFlag staying 0 is what tells it
    // from an error.
    EXPECT_EQ(sys_.log.ErrFlag, 0);
}

TEST_F(SolvingIDsTest, InactiveComponentSharesTheIndexOfWhatItIsTiedTo)
{
    Build("inactive.sys");
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0) << sys_.log.GetText();
    // The bypassed component's free values are no unknowns; its inlet
    // temperature (tied to the free value) and its outlet temperature (tied
    // to the inlet by the bypass) share the free value's index.
    EXPECT_EQ(Net().GetUnknownCount(), 1);
    EXPECT_EQ(Net().GetEquationCount(), 1);
    // Variable 0 of component 1 is the free value; variables 2 and 6 of component 0 are the inlet
    // and outlet temperatures that reach it through two ties, so three variables count as one
    // unknown.
    EXPECT_EQ(Index(1, 0), 0);
    EXPECT_EQ(Index(0, 2), 0);
    EXPECT_EQ(Index(0, 6), 0);
    for (int v : {8, 9, 10, 11}) EXPECT_EQ(Index(0, v), -1) << v;

    // Its free internal values make the reduced model unusable: the full
    // model alone is solved.
    EXPECT_EQ(Net().SetupPerformanceSolvingMatrix(), -1);
    EXPECT_EQ(sys_.log.ErrFlag, 0);
    EXPECT_EQ(Net().GetReducedUnknownCount(), 0);
    EXPECT_EQ(Net().GetSolvingVariable(0, true), nullptr);
    ASSERT_EQ(asmtest::SolveFull(Net()), kNRConverged);
    EXPECT_NEAR(Var(Net(), 1, 0).Value, 5.0, 1e-9);
    EXPECT_NEAR(Var(Net(), 0, 6).Value, 5.0, 1e-9);
}

// In chain.sys no end is given, so three linked variables become one unknown. In given.sys one end
// is fixed, so its value is handed to the other end and neither of them is solved for.
TEST_F(SolvingIDsTest, LinksWithoutGivenEndShareOneIndexAndGivenLinksNone)
{
    Build("chain.sys");
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0);
    EXPECT_EQ(Net().GetUnknownCount(), 1);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Index(c, 0), 0) << c;

    asmtest::BuiltSystem given;
    ASSERT_EQ(given.Build("given.sys"), 0);
    ASSERT_EQ(given.net.PrepareSolvingIDs(), 0);
    EXPECT_EQ(given.net.GetUnknownCount(), 1);
    SolvVariable& source = Var(given.net, 0, 0);
    SolvVariable& receiver = Var(given.net, 1, 0);
    EXPECT_TRUE(source.Fixed);
    EXPECT_TRUE(receiver.Fixed);
    EXPECT_EQ(receiver.CurrentIndex, -1);
    EXPECT_DOUBLE_EQ(receiver.Value, 3.0);  // the given value was pushed
    EXPECT_DOUBLE_EQ(given.net.GetConnection(0)->GetLastPropagatedValue(), 3.0);
    EXPECT_EQ(Var(given.net, 1, 1).CurrentIndex, 0);
}

TEST_F(SolvingIDsTest, GuessTemplateListsEveryRecordAndIsNeverOverwritten)
{
    Build("sqrt2.sys");
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0);
    std::string expected = "!\t\tComment line to describe the system - to be inputted\nC\t0\t!\tUnknown\n";
    // For j = 2 this adds a row with V, 2, X2, 0, r, three empty fields, the ! mark and the text
    // "free value X2".
    for (int j = 0; j < 6; ++j)
        expected += "V\t" + std::to_string(j) + "\tX" + std::to_string(j) + "\t0\tr\t\t\t\t!\tfree value X" +
                    std::to_string(j) + "\n";
    expected += "M\t0\tM0\t0\tr\t\t\t\t!\treduced value M0\nM\t1\tM1\t0\tr\t\t\t\t!\treduced value M1\n";
    expected += "C\t1\t!\tSquare\nV\t0\tRESULT\t0\ti\t\t\t\t!\tresult of the equation\n";
    EXPECT_EQ(miratest::ReadFile("GuessTemplate.xls"), expected);
    EXPECT_EQ(Net().GetReducedVariableList().size(), 2u);
    // Compared by address: the list has to point at the component's own variable, and a copy with
    // equal contents would fail.
    EXPECT_EQ(Net().GetReducedVariableList()[1], &asmtest::Free(Net(), 0)->M(1));

    // A second start in the same folder keeps the user's file.
    miratest::WriteFile("GuessTemplate.xls", "filled in\n");
    asmtest::BuiltSystem again;
    ASSERT_EQ(again.Build("sqrt2.sys"), 0);
    ASSERT_EQ(again.net.PrepareSolvingIDs(), 0);
    EXPECT_EQ(miratest::ReadFile("GuessTemplate.xls"), "filled in\n");

    // With the file gone, a third start writes the same text as the first, so it is the file's
    // presence that holds back the writing.
    std::filesystem::remove("GuessTemplate.xls");
    asmtest::BuiltSystem third;
    ASSERT_EQ(third.Build("sqrt2.sys"), 0);
    ASSERT_EQ(third.net.PrepareSolvingIDs(), 0);
    EXPECT_EQ(miratest::ReadFile("GuessTemplate.xls"), expected);
}

TEST_F(SolvingIDsTest, UnwritableTemplateFailsWithItsMessage)
{
    // A link to a folder that does not exist is no template yet, and cannot
    // be written through.
    Build("sqrt2.sys");
    std::filesystem::create_symlink("no_such_folder/GuessTemplate.xls", "GuessTemplate.xls");
    // The same system prepares without error in the test above, so this -1 comes from the template
    // alone: a failed write fails the whole preparation.
    EXPECT_EQ(Net().PrepareSolvingIDs(), -1);
    EXPECT_NE(sys_.log.GetText().find("NRSys001::SetSolvReducedVarPointers.wrong with printing guess template"),
              std::string::npos)
        << sys_.log.GetText();
}

// ---- Reduced model ------------------------------------------------------------

struct ReducedCase {
    const char* Fixture;
    int Unknowns;
    int Equations;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReducedCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ReducedCase& c, std::ostream* os)
{
    *os << c.Fixture << " (" << c.Unknowns << " unknowns, " << c.Equations << " equations)";
}

// SolvingIDsTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReducedCountsTest : public SolvingIDsTest, public ::testing::WithParamInterface<ReducedCase> {};

TEST_P(ReducedCountsTest, CountsUnknownsAndEquations)
{
    const ReducedCase& c = GetParam();
    Build(c.Fixture);
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0);
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    EXPECT_EQ(Net().GetReducedUnknownCount(), c.Unknowns);
    EXPECT_EQ(Net().GetReducedEquationCount(), c.Equations);
    EXPECT_EQ(Net().GetReducedResiduals().Size(), c.Unknowns);
    EXPECT_EQ(Net().GetReducedPartials().Size(), c.Unknowns);
    for (int i = 0; i < c.Unknowns; ++i) {
        SolvVariable* v = Net().GetSolvingVariable(i, true);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->ReducedIndex, i);
    }
    // A second set-up numbers the same model again.
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    // The numbering starts from zero on each set-up: sqrt2.sys stays at 1 unknown and does not
    // grow to 2.
    EXPECT_EQ(Net().GetReducedUnknownCount(), c.Unknowns);
}

INSTANTIATE_TEST_SUITE_P(Systems, ReducedCountsTest,
                         ::testing::Values(ReducedCase{"sqrt2.sys", 1, 1}, ReducedCase{"three.sys", 3, 3},
                                           ReducedCase{"chain.sys", 1, 1}, ReducedCase{"given.sys", 1, 1},
                                           ReducedCase{"kept.sys", 2, 2}, ReducedCase{"reduced_chain.sys", 1, 1},
                                           ReducedCase{"reduced_order.sys", 4, 4}),
                         miratest::NameFromFile<&ReducedCase::Fixture>{});

// Declaration order does not decide the reduced numbering: the kept component is component 0 in
// the file, yet its two inputs come last, as unknowns 2 and 3.
TEST_F(SolvingIDsTest, ReducedOrderIsOwnInputsThenSharedLinksThenKeptInputs)
{
    Build("reduced_order.sys");
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0);
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    EXPECT_EQ(Var(Net(), 1, 1).ReducedIndex, 0);  // A's own input
    EXPECT_EQ(Var(Net(), 1, 0).ReducedIndex, 1);  // the link A-B
    EXPECT_EQ(Var(Net(), 2, 0).ReducedIndex, 1);
    EXPECT_EQ(Var(Net(), 0, 0).ReducedIndex, 2);  // the kept component, declared first
    EXPECT_EQ(Var(Net(), 0, 1).ReducedIndex, 3);
    EXPECT_EQ(Net().GetConnection(0)->GetReducedMode(), Connection001::kSharedUnknown);

    // Equations: the kept component's residuals, then the two targets.
    Net().SetReducedMode(true);
    double y[] = {2.5, 3.0, 4.0, 0.5};
    ASSERT_EQ(Net().LetReducedUnknowns(y), 0);
    Net().AssembleReducedResiduals();
    const ResidualVector& r = Net().GetReducedResiduals();
    // Rows and unknowns are ordered differently: the kept component owns unknowns 2 and 3 (4.0 and
    // 0.5 in y) but equations 0 and 1, giving 1.5 and 2.5. The two targets follow with -1.0 and
    // 0.5.
    EXPECT_DOUBLE_EQ(r.GetResidual(0), 4.0 + 0.5 - 3.0);
    EXPECT_DOUBLE_EQ(r.GetResidual(1), 4.0 - 0.5 - 1.0);
    EXPECT_DOUBLE_EQ(r.GetScale(0), 100.0);
    EXPECT_DOUBLE_EQ(r.GetResidual(2), 3.0 + 3.0 - 7.0);
    EXPECT_DOUBLE_EQ(r.GetResidual(3), 2.5 - 2.0);
    EXPECT_DOUBLE_EQ(r.GetScale(3), 1.0);
}

TEST_F(SolvingIDsTest, ComputedOutputPassesAlongItsLink)
{
    Build("reduced_chain.sys");
    ASSERT_EQ(Net().PrepareSolvingIDs(), 0);
    ASSERT_EQ(Net().SetupPerformanceSolvingMatrix(), 0);
    EXPECT_EQ(Net().GetConnection(0)->GetReducedMode(), Connection001::kPassForward);
    // The value is computed on the way, so no unknown stands for it and its index is -1; X0 of
    // component 0 is the system's single reduced unknown.
    EXPECT_TRUE(Var(Net(), 4, 0).ReducedComputed);
    EXPECT_EQ(Var(Net(), 4, 0).ReducedIndex, -1);
    EXPECT_EQ(asmtest::Free(Net(), 0)->X(0).ReducedIndex, 0);
    EXPECT_EQ(Net().GetComponent(3)->GetFixedOutputCount(), 1);

    Net().SetReducedMode(true);
    double y[] = {3.0};
    ASSERT_EQ(Net().LetReducedUnknowns(y), 0);
    EXPECT_EQ(Net().CalculateReducible(), 0);
    // From the unknown 3.0 the direct pass gives 4.0 and then 8.0, and the link carries the 8.0 on
    // to component 4. LetReducedUnknowns has to come first, since the pass starts from the value
    // it sets.
    EXPECT_DOUBLE_EQ(Var(Net(), 1, 0).Value, 4.0);
    EXPECT_DOUBLE_EQ(Var(Net(), 2, 0).Value, 8.0);
    EXPECT_DOUBLE_EQ(Var(Net(), 4, 0).Value, 8.0);
    // The target row: direct value minus the fixed value.
    Net().AssembleReducedResiduals();
    EXPECT_DOUBLE_EQ(Net().GetReducedResiduals().GetResidual(0), 8.0 - 10.0);
}

}  // namespace
