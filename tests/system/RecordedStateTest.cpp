// A run is recorded as solved only on a state that meets its rows: a planted
// component whose update moves its own free variable and reports no change.
// Its one row is X - TARGET = 0, so every solve gives X = TARGET exactly;
// an update that then adds 5 to X leaves the row at 5.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "components/refrigerant/EnglishFluid.h"
#include "network/ComponentFactory.h"
#include "system/TAVOMIRA001.h"
#include "tests/support/TestSupport.h"
#include "tests/system/SystemTestSupport.h"

namespace {

constexpr int kDrifterType = 9471;

// Ports: none. Row 0: X - TARGET. Parameters: 0 TARGET, 1 MOVES (how many
// updates after a solve add 5 to X). Variables: 0 X. Every update that moves X reports
// no change, as a forgetful re-guess would.
class Drifter : public Component001 {
public:
    Drifter()
    {
        TypeID = kDrifterType;
        params_[0].Define('d', kNoUnit, "TARGET", "the value X must take");
        params_[1].Define('i', kNoUnit, "MOVES", "updates that move X");
        vars_[0].Define('r', kNoUnit, "X", "the free value");
        vars_[0].SetBounds(false, -1e6, 1e6, 1e-4);
        LetRecords(vars_, params_);
        SetResidualCount(1);
    }
    int CalcResiduals() override
    {
        Residual[0] = vars_[0].Value - params_[0].Value;
        if (FailProperty) HXErrLog.RaiseError("Drifter::CalcResiduals", "no saturation state");
        // As a fluid object fails: its error raised, the flag cleared behind
        // the sentinel it answers with.
        if (FailQuietly) {
            HXErrLog.RaiseError("Drifter::CalcResiduals", "no saturation state");
            HXErrLog.ClearError("Ext Prop Call", "");
        }
        // As an object answers the failed sentinel without a row (a side
        // with no object behind it).
        if (FailSilently) {
            const std::string name = "R410A";
            (void)refrigerant::EnglishFluid(refrigerant::MissingFluid::Instance(), name).Tdew(100.0);
        }
        return FailRows ? 1 : 0;
    }
    // What the check must see once the run is over.
    bool FailProperty = false;
    bool FailQuietly = false;
    bool FailSilently = false;
    bool FailRows = false;
    SolvVariable& X() { return vars_[0]; }
    Parameter& Target() { return params_[0]; }
    int GetPartials(PartialMatrix& partials) override
    {
        partials.SetPartial(vars_[0].CurrentIndex, 1.0);
        partials.NextEquation();
        return 0;
    }
    int UpdateModel(int) override
    {
        // Only a solved state is moved (the updates before the first solve
        // find X at its guess).
        if (moves_ < params_[1].IntValue && std::fabs(vars_[0].Value - params_[0].Value) < 1e-6) {
            ++moves_;
            vars_[0].Value += 5.0;
        }
        return 0;
    }
    std::string GetTitle() const override { return "TEST\tA COMPONENT WHOSE UPDATE MOVES ITS VARIABLE"; }

private:
    std::array<SolvVariable, 1> vars_;
    std::array<Parameter, 2> params_;
    int moves_ = 0;
};

class RecordedStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestComponentType(kDrifterType, [] { return std::make_unique<Drifter>(); });
    }
    void TearDown() override { ClearTestComponentTypes(); }

    // One run of the planted component; the run's status letter.
    char Run(int moves)
    {
        miratest::WriteFile("drift.sys", "! a component that moves its variable after each solve\n"
                                         "C\t0\t" + std::to_string(kDrifterType) +
                                             "\tn\t10001\tY\t! Drifter\n"
                                             "P\t0\td\tTARGET\t0\t40\t!\n"
                                             "P\t1\ti\tMOVES\t0\t" + std::to_string(moves) + "\t!\n"
                                             "V\t0\tr\tX\t0\ty\t1\t!\n");
        miratest::WriteFile("Ctrl.dat", "drift !\nINFILE, drift.sys !\n");
        system_.GetLog().SetFile("SysErrLog.htm");
        system_.GetLog().PrintOn();
        EXPECT_EQ(system_.GetSystemCtrl("Ctrl.dat"), 0);
        EXPECT_EQ(system_.AllocateSolvingSpace(), 0);
        system_.BatchSolve();
        system_.PrintResults();
        return system_.GetNetwork().GetStatusLetter(0);
    }
    double X() { return system_.GetNetwork().GetRunTableValue(0, 0); }

    miratest::ScopedWorkDir dir_;
    TAVOMIRA001 system_;
};

TEST_F(RecordedStateTest, AMoveTheUpdateDidNotReportIsSolvedAgain)
{
    // The first update moves X to 45; the next pass solves it back to 40.
    EXPECT_EQ(Run(1), 'P');
    EXPECT_DOUBLE_EQ(X(), 40.0);
    EXPECT_TRUE(system_.GetNetwork().CheckRecordedState(0.001).Passed());
    for (const std::string& row : systest::RowTexts("SysErrLog.htm"))
        EXPECT_EQ(row.find("no solution"), std::string::npos) << row;
}

TEST_F(RecordedStateTest, AStateThatNeverMeetsItsRowFailsWithTheRow)
{
    EXPECT_EQ(Run(1000000), 'F');
    const NRSys001::StateCheck check = system_.GetNetwork().CheckRecordedState(0.001);
    EXPECT_EQ(check.fault, NRSys001::StateCheck::kRow);
    bool named = false;
    for (const std::string& row : systest::RowTexts("SysErrLog.htm"))
        named = named || row == "Error! | TAVOMIRA001::SingleSolve() | the state of the run is no solution: component "
                                "0 \"Drifter\" (type 9471) row 0 (counted from 0): residual 5 (scaled 5) exceeds 0.045 at the "
                                "solve's tolerance 0.001";
    EXPECT_TRUE(named) << miratest::ReadFile("SysErrLog.htm");
}

// The check on its own, at the solved state of the planted component: a
// row that fails to evaluate, a property call that fails in it, an unknown
// that is no number or lies outside its bounds and a row off by 5 are each
// named.
TEST_F(RecordedStateTest, TheCheckNamesWhatBreaksTheState)
{
    ASSERT_EQ(Run(0), 'P');
    NRSys001& net = system_.GetNetwork();
    auto& d = dynamic_cast<Drifter&>(*net.GetComponent(0));
    using Check = NRSys001::StateCheck;
    struct Case {
        const char* name;
        std::function<void()> spoil;
        Check::Fault fault;
        std::string message;
    };
    const Case cases[] = {
        {"solved", [] {}, Check::kNone, ""},
        {"rows fail", [&d] { d.FailRows = true; }, Check::kFailedEvaluation,
         "component 0 \"Drifter\" (type 9471): its rows fail to evaluate"},
        {"property call fails", [&d] { d.FailProperty = true; }, Check::kFailedEvaluation,
         "component 0 \"Drifter\" (type 9471): a property call of its rows failed (Drifter::CalcResiduals.no "
         "saturation state)"},
        {"property call fails behind a cleared flag", [&d] { d.FailQuietly = true; }, Check::kFailedEvaluation,
         "component 0 \"Drifter\" (type 9471): a property call of its rows failed"},
        {"property call answers the sentinel without a row", [&d] { d.FailSilently = true; },
         Check::kFailedEvaluation, "component 0 \"Drifter\" (type 9471): a property call of its rows failed"},
        {"no number", [&d] { d.X().Value = std::nan(""); }, Check::kOutOfBounds,
         "component 0 \"Drifter\" (type 9471) X = nan is no number"},
        // X's bounds are -1e6 to 1e6; a converged step of tolerance 0.001
        // reaches 0.001 max(10 |scale|, |bound|) = 1000 beyond a bound.
        {"beyond its bounds", [&d] { d.X().Value = d.Target().Value = 1.002e6; }, Check::kOutOfBounds,
         "component 0 \"Drifter\" (type 9471) X = 1.002e+06 lies outside its bounds -1e+06 to 1e+06"},
        {"below its bounds", [&d] { d.X().Value = d.Target().Value = -1.002e6; }, Check::kOutOfBounds,
         "component 0 \"Drifter\" (type 9471) X = -1.002e+06 lies outside its bounds -1e+06 to 1e+06"},
        {"on its bound within a step", [&d] { d.X().Value = d.Target().Value = 1.0009e6; }, Check::kNone, ""},
        // The unset mark is what an output not computed in this mode keeps.
        {"unset below its bounds",
         [&d] {
             d.X().Lower = 0.0;
             d.X().Value = d.Target().Value = Parameter::kUnsetDouble;
         },
         Check::kNone, ""},
        {"set below its bounds",
         [&d] {
             d.X().Lower = 0.0;
             d.X().Value = d.Target().Value = -99998.0;
         },
         Check::kOutOfBounds, "component 0 \"Drifter\" (type 9471) X = -99998 lies outside its bounds 0 to 1e+06"},
        {"row off", [&d] { d.X().Value = 45.0; }, Check::kRow,
         "component 0 \"Drifter\" (type 9471) row 0 (counted from 0): residual 5 (scaled 5) exceeds 0.045 at the solve's tolerance "
         "0.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.FailRows = d.FailProperty = d.FailQuietly = d.FailSilently = false;
        d.X().Value = d.Target().Value = 40.0;
        d.X().Lower = -1e6;
        HXErrLog.ErrFlag = 0;
        c.spoil();
        const Check check = net.CheckRecordedState(0.001);
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(HXErrLog.ErrFlag, 0) << "the check leaves the flags as it found them";
    }
    HXErrLog.ErrFlag = 0;
}

// A property call that fails behind a cleared flag fails the evaluation the
// least-squares solver asks for, with one row per run naming the component
// and its state; Newton's evaluations go on through it.
TEST_F(RecordedStateTest, AFailedPropertyCallFailsTheLeastSquaresEvaluation)
{
    ASSERT_EQ(Run(0), 'P');
    NRSys001& net = system_.GetNetwork();
    auto& d = dynamic_cast<Drifter&>(*net.GetComponent(0));
    d.FailQuietly = true;
    EXPECT_EQ(net.AssembleResiduals(), 0);
    EXPECT_NE(net.AssembleResiduals(true), 0);
    EXPECT_NE(net.AssembleResiduals(true), 0);
    d.FailQuietly = false;
    EXPECT_EQ(net.AssembleResiduals(true), 0);
    d.FailSilently = true;
    EXPECT_EQ(net.AssembleResiduals(), 0);
    EXPECT_NE(net.AssembleResiduals(true), 0);
    d.FailSilently = false;
    EXPECT_EQ(net.AssembleResiduals(true), 0);
    int rows = 0;
    for (const std::string& row : systest::RowTexts("SysErrLog.htm"))
        if (row.find("a property call of its rows failed") != std::string::npos) {
            ++rows;
            EXPECT_EQ(row, "Error! | NRSys001::AssembleResiduals | component 0 \"Drifter\" (type 9471): a property call of "
                           "its rows failed; the evaluation fails");
        }
    EXPECT_EQ(rows, 1);
}

}  // namespace

