/*
 * Checks the starting values of Parameter and SolvVariable, how Define treats units, and how a
 * variable takes, keeps and restores its guess. SetGuess limits a guess to the bounds, then sets
 * value, guess and scale and marks the variable initialised. Later guesses are ignored until that
 * mark is cleared, and a fixed variable takes none. SetRemember must come before the first guess
 * for RestoreGuess to have something to bring back. The step test reads its warnings from the file
 * of the shared HXErrLog.
 */
#include "base/Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/ErrLog.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(Parameter, ConstructionValues)
{
    const Parameter p;
    EXPECT_EQ(p.Key, "NNN");
    EXPECT_EQ(p.Description, "NNN");
    EXPECT_EQ(p.Kind, 'r');
    EXPECT_EQ(p.IntValue, -995);
    EXPECT_EQ(p.Value, -99999.0);
    EXPECT_EQ(p.Owner, 0);
    EXPECT_EQ(p.InternalUnit.Code, -1);
    EXPECT_EQ(p.InputUnit.Flag, 0);
    EXPECT_EQ(p.RecordIndex, -1);
    EXPECT_EQ(p.RecordKind, -1);
    EXPECT_EQ(p.GetTransMode(), 'N');
    EXPECT_EQ(p.Lower, -999999.0);
    EXPECT_EQ(p.Upper, 999999.0);
    EXPECT_EQ(p.GetTemplateUnit(), 0);

    // A SolvVariable replaces the Parameter bounds of about a million with 1e20 either way, so an
    // unbounded variable accepts very large guesses.
    const SolvVariable v;
    EXPECT_EQ(v.Lower, -1e20);
    EXPECT_EQ(v.Upper, 1e20);
    EXPECT_EQ(v.CurrentIndex, -1);
    EXPECT_EQ(v.FullIndex, -1);
    EXPECT_EQ(v.ReducedIndex, -1);
    EXPECT_EQ(v.DirectValue, -99999.0);
    EXPECT_EQ(v.Guess, -1000.0);
    EXPECT_EQ(v.GetStep(), 0.1);
    EXPECT_EQ(v.Scale, 1.0);
    EXPECT_EQ(v.RememberedScale, 1.0);
    EXPECT_EQ(v.RememberedGuess, -1000.0);
    EXPECT_FALSE(v.Fixed || v.Connected || v.Initialized || v.ComputedOutput || v.FixedOutput ||
                 v.ReducedComputed || v.ReducedConnected || v.ChainMark || v.Remember || v.Remembered);
}

// The unit triples are flag, category and code. Define compares the category to decide whether an
// input code chosen earlier survives.
TEST(Parameter, DefineKeepsAnEarlierInputCodeOfTheSameQuantity)
{
    Parameter p;
    p.Define('d', {2, 2, 33}, "TEMP", "temperature [F]");
    EXPECT_EQ(p.Kind, 'd');
    EXPECT_EQ(p.Key, "TEMP");
    EXPECT_EQ(p.Description, "temperature [F]");
    EXPECT_EQ(p.InputUnit.Code, 33);
    EXPECT_EQ(p.InputUnit.Category, 2);

    // A file chose C; a new temperature unit keeps that choice.
    p.InputUnit.Code = 32;
    // Both units have category 2, so the internal code becomes 31 while the chosen input code 32
    // stays.
    p.Define('d', {2, 2, 31}, "TEMP", "temperature [K]");
    EXPECT_EQ(p.InternalUnit.Code, 31);
    EXPECT_EQ(p.InputUnit.Code, 32);
    EXPECT_EQ(p.InputUnit.Flag, 2);

    // Another quantity takes the new code.
    p.Define('d', {2, 1, 1}, "P", "pressure [psia]");
    EXPECT_EQ(p.InputUnit.Code, 1);
    EXPECT_EQ(p.InputUnit.Category, 1);

    // Into a unitless record.
    p.InputUnit.Code = 4;
    // The code 4 set just before must not survive here, because a unitless quantity has nothing to
    // convert.
    p.Define('i', kNoUnit, "N", "count [-]");
    EXPECT_EQ(p.InputUnit.Code, -1);
    EXPECT_EQ(p.InputUnit.Flag, 0);
}

TEST(SolvVariable, SetGuessClampsOnceAndIgnoresLaterGuesses)
{
    SolvVariable v;
    v.SetBounds(false, 0.0, 1.0, 0.01);
    EXPECT_EQ(v.SetGuess(5.0), 1.0);
    EXPECT_EQ(v.Value, 1.0);
    EXPECT_EQ(v.Guess, 1.0);
    EXPECT_TRUE(v.Initialized);
    // The return value is the guess after limiting, even when it is not stored: this call returns
    // 0.5 while the value stays 1.
    EXPECT_EQ(v.SetGuess(0.5), 0.5);
    EXPECT_EQ(v.Value, 1.0);

    SolvVariable below;
    below.SetBounds(false, 0.0, 1.0, 0.01);
    EXPECT_EQ(below.SetGuess(-3.0), 0.0);
    EXPECT_EQ(below.Value, 0.0);

    SolvVariable fixed;
    fixed.Value = 7.0;
    fixed.SetBounds(false, 0.0, 1.0, 0.01);
    fixed.SetFixed(true);
    // A fixed variable still returns the limited guess, but its value, guess and initialised mark
    // stay untouched.
    EXPECT_EQ(fixed.SetGuess(5.0), 1.0);
    EXPECT_EQ(fixed.Value, 7.0);
    EXPECT_EQ(fixed.Guess, -1000.0);
    EXPECT_FALSE(fixed.Initialized);

    SolvVariable nan;
    nan.SetBounds(false, 2.0, 3.0, 0.01);
    // Comparisons with NaN are false, so a plain clamp would let it through. The lower bound is
    // expected instead.
    EXPECT_EQ(nan.SetGuess(std::numeric_limits<double>::quiet_NaN()), 2.0);
}

// The scale follows the guess, with its magnitude held between 1e-8 and 1e8 and its sign kept:
// -3e-9 gives -1e-8 and 2e9 gives 1e8. Zero takes the positive minimum, so the scale never becomes
// zero here. The value itself is not limited this way.
TEST(SolvVariable, ScaleMagnitudeStaysWithinLimits)
{
    const struct {
        double guess;
        double scale;
    } cases[] = {
        {0.0, 1e-8}, {5e-9, 1e-8}, {-3e-9, -1e-8}, {2e9, 1e8}, {-2e9, -1e8}, {3.5, 3.5}, {-7.0, -7.0}, {1e-8, 1e-8},
    };
    for (const auto& c : cases) {
        SolvVariable v;
        v.SetGuess(c.guess);
        EXPECT_EQ(v.Scale, c.scale) << c.guess;
        EXPECT_EQ(v.Value, c.guess);
    }
}

TEST(SolvVariable, RemembersTheFirstGuessAndRestoresIt)
{
    SolvVariable v;
    v.SetRemember();
    EXPECT_TRUE(v.GetRemember());
    v.SetGuess(4.0);
    EXPECT_TRUE(v.Remembered);
    EXPECT_EQ(v.RememberedGuess, 4.0);
    EXPECT_EQ(v.RememberedScale, 4.0);

    // Without clearing the mark, the next guess would be ignored and the test could not tell a
    // remembered first guess from a refused second one.
    v.SetInitialized(false);
    v.SetGuess(6.0);  // a later guess is not remembered
    EXPECT_EQ(v.Value, 6.0);
    EXPECT_EQ(v.RememberedGuess, 4.0);

    v.SetInitialized(false);
    v.RestoreGuess();
    EXPECT_EQ(v.Value, 4.0);
    EXPECT_EQ(v.Guess, 4.0);
    EXPECT_EQ(v.Scale, 4.0);
    EXPECT_TRUE(v.Initialized);

    // Fixed variables get the value but are not marked initialised.
    SolvVariable f;
    f.SetRemember();
    f.SetGuess(2.0);
    f.SetInitialized(false);
    f.SetFixed(true);
    // A value different from the remembered 2 makes the restore visible, since fixing alone would
    // have kept 2.
    f.Value = 9.0;
    f.RestoreGuess();
    EXPECT_EQ(f.Value, 2.0);
    EXPECT_FALSE(f.Initialized);
}

TEST(SolvVariable, RestoreWithoutARememberedGuessKeepsTheValue)
{
    // The guess of the row came after the variable was initialised, so
    // nothing was remembered: the value must not become the unset -1000.
    SolvVariable v;
    v.SetGuess(3.0);
    v.SetRemember();
    v.SetGuess(8.0);
    v.RestoreGuess();
    EXPECT_EQ(v.Value, 3.0);
    EXPECT_EQ(v.Scale, 3.0);
}

// Four of the calls must each log one row: the zero step inside SetBounds, then infinity, NaN and
// zero. The steps 0.5 and -0.25 are accepted silently. A refused step keeps the previous one, and
// SetBounds still applies its other arguments.
TEST(SolvVariable, ZeroOrNonFiniteStepIsRefusedWithAWarning)
{
    miratest::ScopedWorkDir dir;
    HXErrLog.SetFile("HXErrLog.htm");
    HXErrLog.PrintOn();

    SolvVariable v;
    v.Key = "TSAT";
    v.SetBounds(true, -10.0, 10.0, 0.0);
    EXPECT_EQ(v.GetStep(), SolvVariable::kDefaultStep);
    EXPECT_TRUE(v.ComputedOutput);
    EXPECT_EQ(v.Lower, -10.0);
    v.SetStep(0.5);
    v.SetStep(std::numeric_limits<double>::infinity());
    v.SetStep(std::numeric_limits<double>::quiet_NaN());
    v.SetStep(0.0);
    EXPECT_EQ(v.GetStep(), 0.5);
    v.SetStep(-0.25);  // a backward difference is fine
    EXPECT_EQ(v.GetStep(), -0.25);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);

    // The log is closed before its file is read back.
    HXErrLog.Close();
    const std::string log = miratest::ReadFile("HXErrLog.htm");
    std::size_t rows = 0;
    for (std::size_t at = log.find("SolvVariable::SetStep"); at != std::string::npos;
         at = log.find("SolvVariable::SetStep", at + 1))
        ++rows;
    EXPECT_EQ(rows, 4u);
    EXPECT_NE(log.find("refused for TSAT"), std::string::npos);
}

TEST(SolvVariable, FlagsIndicesAndReset)
{
    SolvVariable v;
    v.Define('r', {2, 1, 1}, "P", "pressure [psia]");
    v.SetFullIndex(4);
    EXPECT_EQ(v.FullIndex, 4);
    // Setting the full index also sets the current index, so this is checked before the reduced
    // index is set.
    EXPECT_EQ(v.CurrentIndex, 4);
    v.SetReducedIndex(2);
    v.SetComputedOutput(true);
    // UpdateFixedOutput needs both marks: it is false for a computed output alone and true once
    // the variable is fixed as well.
    EXPECT_FALSE(v.UpdateFixedOutput());
    v.SetFixed(true);
    EXPECT_TRUE(v.UpdateFixedOutput());
    EXPECT_TRUE(v.FixedOutput);
    v.SetChainMark(true);
    EXPECT_TRUE(v.GetChainMark());
    v.SetConnected(true);
    v.SetReducedComputed(true);
    v.SetReducedConnected(true);
    v.SetStep(0.3);
    v.SetRemember();
    v.SetGuess(1.0);
    v.DirectValue = 5.0;
    v.Value = 12.0;

    // Reset returns the solver state to that of a new variable, but Value stays 12 because it
    // belongs to the Parameter part, like the key and units.
    v.Reset();
    const SolvVariable fresh;
    EXPECT_EQ(v.CurrentIndex, -1);
    EXPECT_EQ(v.FullIndex, -1);
    EXPECT_EQ(v.ReducedIndex, -1);
    EXPECT_EQ(v.GetStep(), 0.1);
    EXPECT_EQ(v.DirectValue, fresh.DirectValue);
    EXPECT_EQ(v.Guess, fresh.Guess);
    EXPECT_FALSE(v.Fixed || v.Connected || v.Initialized || v.ComputedOutput || v.FixedOutput ||
                 v.ReducedComputed || v.ReducedConnected || v.ChainMark || v.Remember || v.Remembered);
    // The Parameter part stays.
    EXPECT_EQ(v.Key, "P");
    EXPECT_EQ(v.Value, 12.0);
    EXPECT_EQ(v.InternalUnit.Code, 1);
}

}  // namespace

// A re-guess or copy-back between solves reports a move only beyond what a
// converged Newton step could leave: 0.001 of max(10 |scale|, |value|).
TEST(SolvVariable, AReguessOrCopyBackReportsAMoveBeyondAConvergedStep)
{
    struct Case {
        const char* name;
        double value, scale, x;
        bool fixed;
        bool moved;
    };
    // With value and scale 100 the limit is 0.001 of 1000, which is 1: 100.9 is no move and 101.1
    // is one. With value 1000 and scale 1 the value decides, and the limit is again 1.
    const Case cases[] = {
        {"within 0.001 of 10 scales", 100.0, 100.0, 100.9, false, false},
        {"beyond it", 100.0, 100.0, 101.1, false, true},
        {"large value, small scale", 1000.0, 1.0, 1000.9, false, false},
        {"large value, small scale, beyond", 1000.0, 1.0, 1001.1, false, true},
        {"a fixed value never moves", 100.0, 100.0, 500.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolvVariable copy;
        copy.Value = c.value;
        copy.Scale = c.scale;
        copy.SetFixed(c.fixed);
        // Copied before TakeValue changes the original, so both methods start from the same state.
        SolvVariable guess = copy;
        EXPECT_EQ(copy.TakeValue(c.x), c.moved);
        // The new value is stored even when the change is too small to be reported as a move.
        EXPECT_EQ(copy.Value, c.fixed ? c.value : c.x);
        EXPECT_EQ(guess.Reguess(c.x), c.moved);
        EXPECT_EQ(guess.Value, c.fixed ? c.value : c.x);
        if (!c.fixed) {
            EXPECT_EQ(guess.Scale, c.x) << "a re-guess is the new guess and scale";
        }
    }
}
