#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "components/control/Solver1D.h"
#include "network/ComponentFactory.h"
#include "tests/support/network/ParametricSupport.h"

namespace {

using S = Solver1DBase001;

struct Settings {
    double On = 1, Tolerance = 0.001, Target = 0, Initial = 0, Low = 0, High = 1, MaxIter = 30;
    double Direction = 1;
    double Step = 0.1;  // the Newton search only
};

void SetParameter(Component001& c, int i, double value)
{
    bool ok = false;
    Parameter& p = c.GetParameter(i, ok);
    ASSERT_TRUE(ok) << i;
    p.Value = value;
    p.IntValue = static_cast<int>(value);
}

// A solver of `type` (-200 or -201) set up as the system file would, after
// LetCoefficients and SelfGuess.
std::unique_ptr<S> MakeSolver(int type, const Settings& s)
{
    auto owned = NewComponentOfType(type);
    auto* solver = dynamic_cast<S*>(owned.get());
    EXPECT_NE(solver, nullptr);
    if (solver == nullptr) return nullptr;
    owned.release();
    std::unique_ptr<S> c(solver);
    const double values[] = {s.On, 0, 1, 0, 0, 0, s.Tolerance, s.Target, s.Initial, s.Low, s.High, s.MaxIter};
    for (int i = 0; i < 12; ++i) SetParameter(*c, i, values[i]);
    if (type == SolverBisection001::kTypeNumber) {
        SetParameter(*c, SolverBisection001::kDirection, s.Direction);
    } else {
        SetParameter(*c, SolverNRBound1D001::kStep, s.Step);
        SetParameter(*c, SolverNRBound1D001::kDirection, s.Direction);
    }
    EXPECT_EQ(c->LetCoefficients(), 0);
    EXPECT_EQ(c->SelfGuess(), 0);
    return c;
}

SolvVariable& Var(Component001& c, int i)
{
    bool ok = false;
    return c.GetSolvVariable(i, ok);
}

// The search as the run side makes it within one batch run: every "solve"
// gives RESULT = f(DRIVEVAR), then OnRunEvent(-1) tells whether to solve
// again. Returns the driving values tried, in order.
std::vector<double> Search(S& solver, const std::function<double(double)>& f, int limit = 200)
{
    std::vector<double> tried;
    for (int solves = 0; solves < limit; ++solves) {
        const double x = Var(solver, S::kDriveVar).Value;
        tried.push_back(x);
        solver.GivSolvingVariable(f(x), S::kResult);
        if (solver.OnRunEvent(-1, 0, 1) == 0) break;
    }
    return tried;
}

TEST(Solver1DTest, RecordsAndTitles)
{
    struct Case {
        int Type;
        int Parameters;
        const char* Title;
        const char* Key12;
    };
    const Case cases[] = {
        {-200, 13, "SOLVER\tBISECTION SOLVER; VARY THE DRIVING VARAIBLE AND MATCH THE RESULT TO THE TARGET VALUE",
         "DIREC"},
        {-201, 14, "SOLVER\tNEWTON SOLVER W BOUNDS; VARY THE DRIVING VARAIBLE AND MATCH THE RESULT TO THE TARGET VALUE",
         "STEP"},
    };
    for (const Case& c : cases) {
        auto solver = NewComponentOfType(c.Type);
        ASSERT_NE(solver, nullptr);
        EXPECT_EQ(solver->GetTypeID(), c.Type);
        EXPECT_EQ(solver->GetTitle(), c.Title);
        EXPECT_EQ(solver->GetParameterCount(), c.Parameters);
        EXPECT_EQ(solver->GetSolvVariableCount(), 2);
        EXPECT_EQ(solver->GetResidualCount(), 0);
        EXPECT_FALSE(solver->IsReducible());
        bool ok = false;
        EXPECT_EQ(solver->GetParameter(12, ok).Key, c.Key12);
        EXPECT_EQ(solver->GetParameter(11, ok).Description, "MAX NUMBER OF ITERATIONS, Suggested MAX:30");
        const Parameter& on = solver->GetParameter(0, ok);
        EXPECT_EQ(on.Key, "SOLVERON");
        EXPECT_EQ(on.IntValue, Parameter::kUnsetInt);  // no values until the system file sets them
        EXPECT_DOUBLE_EQ(solver->GetParameter(6, ok).Value, Parameter::kUnsetDouble);
        const SolvVariable& drive = solver->GetSolvVariable(0, ok);
        EXPECT_EQ(drive.Key, "DRIVEVAR");
        EXPECT_EQ(drive.Kind, 'i');
        EXPECT_EQ(solver->GetSolvVariable(1, ok).Kind, 'o');
        EXPECT_DOUBLE_EQ(drive.Lower, 0.0);
        EXPECT_DOUBLE_EQ(drive.Upper, 1e20);
        int m = 0, p = 0, t = 0, x = 0;
        EXPECT_EQ(solver->GetInPortIDs(0, m, p, t, x), -1);
    }
}

TEST(Solver1DTest, UnsetParametersLeaveTheSolverOffAndTheToleranceRaised)
{
    for (int type : {-200, -201}) {
        auto c = NewComponentOfType(type);
        EXPECT_EQ(c->LetCoefficients(), 0);
        EXPECT_EQ(c->SelfGuess(), 0);
        bool ok = false;
        EXPECT_DOUBLE_EQ(c->GetParameter(S::kTolerance, ok).Value, S::kMinTolerance);
        EXPECT_DOUBLE_EQ(c->GetSolvVariable(S::kDriveVar, ok).Value, Parameter::kUnsetDouble);
        EXPECT_TRUE(c->GetSolvVariable(S::kDriveVar, ok).Fixed);
        EXPECT_FALSE(dynamic_cast<S&>(*c).IsSolverOn());
        EXPECT_FALSE(c->WantsRefresh());
        EXPECT_EQ(c->OnRunEvent(-1, 0, 1), 0);
    }
}

TEST(Solver1DTest, LetCoefficientsRaisesASmallToleranceAndStartsAtTheInitialValue)
{
    Settings s;
    s.Tolerance = 0.0001;
    s.Initial = 0.7;
    s.Low = 0.2;
    s.High = 3.0;
    auto c = MakeSolver(-200, s);
    bool ok = false;
    EXPECT_DOUBLE_EQ(c->GetParameter(S::kTolerance, ok).Value, 0.001);
    EXPECT_DOUBLE_EQ(Var(*c, S::kDriveVar).Value, 0.7);
    EXPECT_TRUE(Var(*c, S::kDriveVar).Fixed);
    EXPECT_DOUBLE_EQ(c->GetLowerEnd(), 0.2);
    EXPECT_DOUBLE_EQ(c->GetUpperEnd(), 3.0);
    EXPECT_TRUE(c->IsSolverOn());
    EXPECT_TRUE(c->WantsRefresh());
    // Event 0 (an input changed) keeps the refresh flag on the solver's state.
    c->SetRefresh(false);
    EXPECT_EQ(c->OnRunEvent(0, 3, 1), 0);
    EXPECT_TRUE(c->WantsRefresh());
    EXPECT_EQ(c->OnRunEvent(7, 0, 1), 0);
}

struct SearchCase {
    const char* Name;
    int Type;
    Settings S;
    std::function<double(double)> F;
    double Root;         // where f reaches the target
    double RootTolerance;
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.Name << " (type " << c.Type << ", root " << c.Root << " +- " << c.RootTolerance << ")";
}

const SearchCase kSearches[] = {
    // sqrt(2) by bisection of x^2 = 2 on [0, 4]: the bracket shrinks below
    // 0.5 % of the bound sum after 8 halvings.
    {"BisectionRising", -200, {1, 0.001, 2.0, 1.0, 0.0, 4.0, 30, 1}, [](double x) { return x * x; }, std::sqrt(2.0),
     0.02},
    // On [0, 20] the bracket stops at 0.1 wide.
    {"BisectionFalling", -200, {1, 0.001, 3.0, 1.0, 0.0, 20.0, 30, -1}, [](double x) { return 10.0 - x; }, 7.0,
     0.05},
    // ln 5 by the Newton search of exp(x) = 5.
    {"NewtonRising", -201, {1, 0.001, 5.0, 1.0, 0.0, 4.0, 30, 1, 0.1}, [](double x) { return std::exp(x); },
     std::log(5.0), 0.001},
    {"NewtonFalling", -201, {1, 0.001, 40.0, 1.0, 1.0, 10.0, 30, -1, 0.1}, [](double x) { return 100.0 / x; }, 2.5,
     0.003},
    {"NewtonDirectionZeroFalls", -201, {1, 0.001, 40.0, 1.0, 1.0, 10.0, 30, 0, 0.1},
     [](double x) { return 100.0 / x; }, 2.5, 0.003},
};

class SolverSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SolverSearchTest, ReachesTheRoot)
{
    const SearchCase& c = GetParam();
    auto solver = MakeSolver(c.Type, c.S);
    const auto tried = Search(*solver, c.F);
    ASSERT_LT(tried.size(), 31u);
    EXPECT_NEAR(tried.back(), c.Root, c.RootTolerance) << tried.size() << " solves";
    EXPECT_EQ(solver->GetIterationCount(), static_cast<int>(tried.size()));
    // Every value tried stays within the bounds.
    for (double x : tried) {
        EXPECT_GE(x, c.S.Low);
        EXPECT_LE(x, c.S.High);
    }
    // The end of the batch run restarts the search.
    EXPECT_EQ(solver->OnRunEvent(-2, 0, 1), 0);
    EXPECT_DOUBLE_EQ(Var(*solver, S::kDriveVar).Value, c.S.Initial);
    EXPECT_DOUBLE_EQ(solver->GetLowerEnd(), c.S.Low);
    EXPECT_DOUBLE_EQ(solver->GetUpperEnd(), c.S.High);
    EXPECT_EQ(solver->GetIterationCount(), 0);
    EXPECT_EQ(Search(*solver, c.F), tried);
}

INSTANTIATE_TEST_SUITE_P(Functions, SolverSearchTest, ::testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Solver1DTest, NewtonProbesThenTakesTheSecantStep)
{
    // On a straight line the secant through the probe is exact: 3x - 1 = 0.5
    // at x = 0.5, reached on the third solve. The first result is too high,
    // so 1 becomes the upper end and the probe goes down.
    Settings s{1, 0.001, 0.5, 1.0, 0.0, 2.0, 30, 1, 0.1};
    auto solver = MakeSolver(-201, s);
    const auto tried = Search(*solver, [](double x) { return 3.0 * x - 1.0; });
    ASSERT_EQ(tried.size(), 3u);
    EXPECT_DOUBLE_EQ(tried[0], 1.0);
    EXPECT_DOUBLE_EQ(tried[1], 0.9);
    EXPECT_NEAR(tried[2], 0.5, 1e-12);
}

TEST(Solver1DTest, NewtonProbesDownwardsAtTheUpperEnd)
{
    // The first result is above the target: the upper end becomes 0.05, the
    // probe 0.15 passes it, 0.05 - 0.1 would cross zero, so the probe is 0.025.
    Settings s{1, 0.001, 1.2, 0.05, 0.0, 0.1, 30, 1, 0.1};
    auto solver = MakeSolver(-201, s);
    solver->GivSolvingVariable(1.5, S::kResult);
    EXPECT_EQ(solver->OnRunEvent(-1, 0, 1), 1);
    EXPECT_DOUBLE_EQ(solver->GetUpperEnd(), 0.05);
    EXPECT_DOUBLE_EQ(Var(*solver, S::kDriveVar).Value, 0.025);
}

TEST(Solver1DTest, NewtonWithoutAStepNeverTriesAValueThatIsNoNumber)
{
    // A probe step of 0 tries the same value twice: the secant through two
    // points at one driving value has no slope, and the step goes to the
    // middle of the bracket instead.
    Settings s{1, 0.001, 3.0, 1.0, 0.0, 10.0, 30, 1, 0.0};
    auto solver = MakeSolver(-201, s);
    const auto tried = Search(*solver, [](double x) { return x; });
    ASSERT_GE(tried.size(), 3u);
    EXPECT_DOUBLE_EQ(tried[1], 1.0);
    EXPECT_DOUBLE_EQ(tried[2], 5.5);
    for (double x : tried) EXPECT_TRUE(std::isfinite(x));
    // In effect a bisection, down to a bracket 0.5 % of the bound sum 10.
    EXPECT_NEAR(tried.back(), 3.0, 0.05);
}

TEST(Solver1DTest, NewtonSteppingOutOfABracketAroundZeroGoesHalfwayToZero)
{
    // r = 1 + 1e-4 (x - 50) reaches 1 only at x = 50, far above the bracket
    // [-1, 2]. From -0.5 the probe is -0.4; the secant then points to 50,
    // beyond the upper end of a bracket that straddles zero: the step goes
    // to half the upper end.
    Settings s{1, 0.001, 1.0, -0.5, -1.0, 2.0, 30, 1, 0.1};
    auto solver = MakeSolver(-201, s);
    const auto tried = Search(*solver, [](double x) { return 1.0 + 1e-4 * (x - 50.0); }, 3);
    ASSERT_EQ(tried.size(), 3u);
    EXPECT_DOUBLE_EQ(tried[1], -0.4);
    EXPECT_DOUBLE_EQ(tried[2], 1.0);
    EXPECT_DOUBLE_EQ(solver->GetLowerEnd(), 1.0);  // the third result was still too low
}

TEST(Solver1DTest, DirectionsThatSearchAlike)
{
    struct Case {
        int Type;
        double Direction, SameAs;
        bool Rising;  // of the function searched
    };
    // The bisection treats 0 as rising; the Newton search treats 0 as
    // falling; an unset DIREC counts as negative for both.
    const Case cases[] = {
        {-200, 0, 1, true},
        {-200, Parameter::kUnsetInt, -1, false},
        {-201, 0, -1, false},
        {-201, Parameter::kUnsetInt, -1, false},
    };
    for (const Case& c : cases) {
        const auto f = [&](double x) { return c.Rising ? x * x : 10.0 - x * x; };
        const double target = c.Rising ? 2.0 : 8.0;
        Settings a{1, 0.001, target, 1.0, 0.0, 4.0, 30, c.Direction, 0.1};
        Settings b = a;
        b.Direction = c.SameAs;
        auto first = MakeSolver(c.Type, a);
        auto second = MakeSolver(c.Type, b);
        const auto tried = Search(*first, f);
        EXPECT_EQ(tried, Search(*second, f)) << c.Type << " " << c.Direction;
        EXPECT_NEAR(tried.back(), std::sqrt(2.0), 0.02) << c.Type << " " << c.Direction;
    }
}

TEST(Solver1DTest, IterationLimit)
{
    struct Case {
        double MaxIter;
        std::size_t Solves;
    };
    // Bounds -10 and 10 sum to 0: the bracket stays "wide" and an unreachable
    // target keeps the search going until the limit.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{30, 31}}) {
        for (int type : {-200, -201}) {
            Settings s{1, 0.001, 1000.0, 0.0, -10.0, 10.0, c.MaxIter, 1, 0.1};
            auto solver = MakeSolver(type, s);
            const auto tried = Search(*solver, [](double x) { return x; });
            EXPECT_EQ(tried.size(), c.Solves) << type << " " << c.MaxIter;
            EXPECT_EQ(solver->OnRunEvent(-1, 0, 1), 0);
        }
    }
}

TEST(Solver1DTest, ConvergenceIsAbsoluteAtATargetOfZero)
{
    struct Case {
        double Result;
        int Again;
    };
    // Relative tolerance 0.001, target 0: converged below 2 * 0.001.
    const Case cases[] = {{0.0015, 0}, {-0.0019, 0}, {0.0025, 1}, {-0.0021, 1}};
    for (const Case& c : cases) {
        for (int type : {-200, -201}) {
            Settings s{1, 0.001, 0.0, 1.0, 0.0, 4.0, 30, 1, 0.1};
            auto solver = MakeSolver(type, s);
            solver->GivSolvingVariable(c.Result, S::kResult);
            EXPECT_EQ(solver->OnRunEvent(-1, 0, 1), c.Again) << type << " " << c.Result;
        }
    }
    // Away from 0 the test is relative: 1000.9 is within 0.1 % of 1000.
    Settings s{1, 0.001, 1000.0, 1.0, 0.0, 4.0, 30, 1, 0.1};
    auto solver = MakeSolver(-200, s);
    solver->GivSolvingVariable(1000.9, S::kResult);
    EXPECT_EQ(solver->OnRunEvent(-1, 0, 1), 0);
    auto other = MakeSolver(-200, s);
    other->GivSolvingVariable(1001.1, S::kResult);
    EXPECT_EQ(other->OnRunEvent(-1, 0, 1), 1);
}

TEST(Solver1DTest, SolverThatIsOffDoesNothing)
{
    for (int type : {-200, -201}) {
        Settings s{0, 0.001, 2.0, 1.0, 0.0, 4.0, 30, 1, 0.1};
        auto solver = MakeSolver(type, s);
        EXPECT_FALSE(solver->IsSolverOn());
        EXPECT_FALSE(solver->WantsRefresh());
        solver->GivSolvingVariable(9.0, S::kResult);
        EXPECT_EQ(solver->OnRunEvent(-1, 0, 1), 0);
        EXPECT_DOUBLE_EQ(Var(*solver, S::kDriveVar).Value, 1.0);
        EXPECT_EQ(solver->GetIterationCount(), 0);
    }
}

TEST(Solver1DTest, ASearchThatEndsShortOfItsTargetWritesAWarningRow)
{
    struct Case {
        const char* Name;
        int Type;
        Settings S;
        std::function<double(double)> F;
        const char* Warning;  // nullptr: converged, no row
    };
    // RESULT = x on [0, 4], TORL 0.001, INIVAL 1. Target 2: the midpoints
    // 2.5, 1.75, 2.125, ... close in and the solve at 2.001953125 is within
    // 0.1 % of it.
    // Target 9 lies beyond the upper bound: the lower end climbs 1, 2.5,
    // 3.25, ..., 3.98828125 and the tenth solve, at 3.994140625, finds the
    // bracket 4 - 3.98828125 below 0.005 x 4 = 0.02. MAXITER 2 with target
    // 1.8: solves at 1, 2.5 and 1.75, and the limit ends the search there.
    const Case cases[] = {
        {"converged", -200, Settings{1, 0.001, 2.0, 1.0, 0.0, 4.0, 30, 1, 0.1}, [](double x) { return x; }, nullptr},
        {"bracket closed", -200, Settings{1, 0.001, 9.0, 1.0, 0.0, 4.0, 30, 1, 0.1}, [](double x) { return x; },
         "component 0 (type -200): the search ended without reaching its target: TARGET 9, RESULT 3.99414 at DRIVEVAR "
         "3.99414 after 10 steps"},
        {"iteration limit", -200, Settings{1, 0.001, 1.8, 1.0, 0.0, 4.0, 2, 1, 0.1}, [](double x) { return x; },
         "component 0 (type -200): the search ended without reaching its target: TARGET 1.8, RESULT 1.75 at DRIVEVAR "
         "1.75 after 2 steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        miratest::ScopedWorkDir dir;
        ErrLog log;
        log.SetFile("log.htm");
        log.PrintOn();
        auto solver = MakeSolver(c.Type, c.S);
        solver->SetErrLog(&log);
        Search(*solver, c.F);
        // Asked again in the same batch run (another driver goes on): no
        // second row.
        EXPECT_EQ(solver->OnRunEvent(-1, 0, 1), 0);
        log.Close();
        std::vector<std::string> rows;
        for (const auto& r : nettest::ReadLogRows(dir.Path() / "log.htm"))
            rows.push_back(r.Event + " | " + r.Location + " | " + r.Message);
        const std::vector<std::string> want =
            c.Warning == nullptr
                ? std::vector<std::string>{}
                : std::vector<std::string>{std::string("Warning! | Solver1DBase001::OnRunEvent | ") + c.Warning};
        EXPECT_EQ(rows, want);
    }
}

// ---- Through the network -----------------------------------------------------------

struct SystemCase {
    const char* File;
    double Tolerance;  // relative, of the solved value against the target
};

void PrintTo(const SystemCase& c, std::ostream* os)
{
    *os << c.File << " (relative tolerance " << c.Tolerance << ")";
}

class SolverSystemTest : public partest::NetworkFixture, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(SolverSystemTest, DrivesAPlantParameterToEachRunsTarget)
{
    ASSERT_EQ(BuildFixture(GetParam().File, {"targets.dat"}), 0);
    ASSERT_EQ(net_.ParametricRunCount(), 3);
    net_.GetComponent(1)->SelfGuess();
    std::vector<int> solvesPerRun(3, 0);
    const auto attempts = partest::RunBatch(net_, [&](int run) {
        // The plant's response to Z, as a converged solve would leave it.
        const double z = Par(0, 2).Value;
        if (solvesPerRun[static_cast<std::size_t>(run)]++ == 0) {
            EXPECT_DOUBLE_EQ(z, 1.0) << run;  // INIVAL
        }
        EXPECT_DOUBLE_EQ(z, Var(1, S::kDriveVar).Value);
        Var(0, 2).Value = z * z;
        return 0;
    });
    const double targets[] = {2.0, 3.0, 5.0};
    for (int run = 0; run < 3; ++run) {
        EXPECT_NEAR(net_.GetRunTableValue(0, run), targets[run], GetParam().Tolerance * targets[run]) << run;
        EXPECT_EQ(net_.GetStatusLetter(run), 'P');
        EXPECT_GT(solvesPerRun[static_cast<std::size_t>(run)], 2) << run;
        EXPECT_LE(solvesPerRun[static_cast<std::size_t>(run)], 31) << run;
    }
    EXPECT_EQ(attempts.back().Run, 2);
    EXPECT_TRUE(Errors().empty());
}

// The bisection stops on its bracket (0.5 % of the bound sum 4) before the
// 0.1 % tolerance; the Newton search meets the tolerance.
INSTANTIATE_TEST_SUITE_P(Solvers, SolverSystemTest,
                         ::testing::Values(SystemCase{"bisection.sys", 0.02}, SystemCase{"newton.sys", 0.001}),
                         [](const auto& info) { return std::string(info.param.File).substr(0, 6); });

}  // namespace
