/*
 * Checks the equation components by building small expressions from operands and symbols,
 * finishing them with LetCoefficients, then comparing what they evaluate to with values worked out
 * independently. Operands and symbols go in alternately, left to right. The later tests treat the
 * same expression as a solver equation: its residual is the expression minus the result variable,
 * and its partials land in the columns given by the variables' full indices. Others cover an
 * output result, guesses, direct calculation, refused input and the summing variant.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/control/Equation.h"

namespace {

// Textbook operator-precedence evaluation with two stacks (all operators left
// associative), independent of the component's own evaluation.
double Reference(const std::vector<double>& x, const std::string& symbols)
{
    auto precedence = [](char s) { return s == '^' ? 3 : (s == '*' || s == '/') ? 2 : 1; };
    auto apply = [](char s, double a, double b) {
        switch (s) {
        case '+': return a + b;
        case '-': return a - b;
        case '*': return a * b;
        case '/': return a / b;
        default: return std::pow(a, b);
        }
    };
    // Needs at least one operand, and exactly one more operand than symbols, because symbol k is
    // followed by operand k + 1.
    std::vector<double> values{x[0]};
    std::vector<char> ops;
    // The top of the stack is the right operand, so it is popped first; the result then overwrites
    // the left one. Swapping them would break '-', '/' and '^'.
    auto reduce = [&] {
        const double b = values.back();
        values.pop_back();
        values.back() = apply(ops.back(), values.back(), b);
        ops.pop_back();
    };
    // Reducing on equal precedence is what makes operators left associative: 2^3^2 becomes 8^2 =
    // 64, not 2^9 = 512.
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        while (!ops.empty() && precedence(ops.back()) >= precedence(symbols[k])) reduce();
        ops.push_back(symbols[k]);
        values.push_back(x[k + 1]);
    }
    while (!ops.empty()) reduce();
    return values.back();
}

// A failed ASSERT here returns only from this helper; the calling test carries on.
void Load(Equation001& e, const std::vector<double>& x, const std::string& symbols)
{
    for (std::size_t k = 0; k < x.size(); ++k) {
        ASSERT_EQ(e.ConnectDouble(x[k]), 0);
        if (k < symbols.size()) {
            ASSERT_EQ(e.RaiseSymbol(symbols[k]), 0);
        }
    }
}

TEST(Equation001Test, EvaluatesWithTheUsualPrecedence)
{
    struct Case {
        std::vector<double> X;
        std::string Symbols;
    };
    // Repeated operators tell the grouping apart: 10-4-3 is 3 from the left but 9 from the right,
    // and 8/4/2 is 1 rather than 4.
    const Case cases[] = {
        {{2, 3, 4}, "+*"},
        {{2, 3, 2}, "*^"},
        {{10, 4, 3}, "--"},
        {{2, 3, 4}, "^*"},
        {{1, 2, 3, 4}, "+**"},        // a + b*c*d
        {{1, 2, 3, 2, 4}, "+*^*"},    // a + b*c^d*e
        {{8, 4, 2}, "//"},
        {{2, 3, 2}, "^^"},
        {{7, 2, 3, 4, 5}, "-*+/"},
        {{1, 2, 3, 4, 8, 2, 2}, "-+*/-^"},
        {{3, 2, 2, 5}, "^*-"},
        {{2, 3, 4, 5, 6}, "*/*-"},
        {{1.5, 2, 0.5, 3, 4, 2, 1, 3, 2, 6, 5, 4, 3, 2, 1, 2, 3, 4, 5, 6, 7}, "+*-^/+*-+*/-+*^-+*/-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Symbols);
        Equation001 e;
        Load(e, c.X, c.Symbols);
        ASSERT_EQ(e.LetCoefficients(), 0);
        // The tolerance scales with the result but keeps a floor of 1e-12, so results near zero
        // can still be compared.
        EXPECT_NEAR(e.Evaluate(), Reference(c.X, c.Symbols), 1e-12 * (1 + std::fabs(Reference(c.X, c.Symbols))));
    }
}

TEST(Equation001Test, UnusualExpressions)
{
    Equation001 single;
    single.ConnectDouble(5.0);
    single.LetCoefficients();
    // A lone operand with no symbol evaluates to 0, not to the operand's 5.
    EXPECT_DOUBLE_EQ(single.Evaluate(), 0.0);

    // Operands read the records' current values at every evaluation.
    Parameter p;
    p.Value = 4.0;
    Equation001 e;
    e.ConnectParameter(&p);
    e.RaiseSymbol('*');
    e.ConnectDouble(2.0);
    e.LetCoefficients();
    EXPECT_DOUBLE_EQ(e.Evaluate(), 8.0);
    // Changed without another LetCoefficients call, so a value captured at that point would still
    // give 8.
    p.Value = 5.0;
    EXPECT_DOUBLE_EQ(e.Evaluate(), 10.0);

    // A function slot is never evaluated; the parts around it stand alone.
    Equation001 f;
    f.ConnectDouble(1.0);
    f.RaiseSymbol('+');
    f.ConnectDouble(2.0);
    f.RaiseSymbol(7);
    f.ConnectDouble(3.0);
    f.RaiseSymbol('*');
    f.ConnectDouble(4.0);
    // The -1 does not stop evaluation: the two parts give 3 and 12, and their sum 15 is expected
    // below.
    EXPECT_EQ(f.LetCoefficients(), -1);
    EXPECT_EQ(f.GetSymbolRecord(1).Precedence, Equation001::kNoPrecedence);
    EXPECT_DOUBLE_EQ(f.Evaluate(), (1.0 + 2.0) + 3.0 * 4.0);
}

TEST(Equation001Test, EquationTypeAppliesAFunction)
{
    // The expression is 2*5 = 10 in each case. Type 9 leaves it unchanged, just as type 0 does.
    const struct {
        int Type;
        double Expected;
    } cases[] = {{0, 10.0}, {1, std::exp(10.0)}, {2, std::log(10.0)}, {3, 1.0}, {9, 10.0}};
    for (const auto& c : cases) {
        Equation001 e;
        bool ok = false;
        e.GetParameter(0, ok).IntValue = c.Type;
        Load(e, {2, 5}, "*");
        e.LetCoefficients();
        EXPECT_DOUBLE_EQ(e.Evaluate(), c.Expected) << c.Type;
    }
}

TEST(Equation001Test, ResidualAndFiniteDifferencePartials)
{
    Equation001 e;
    SolvVariable x;
    SolvVariable y;
    x.Value = 2.0;
    y.Value = 5.0;
    // Full indices are matrix columns: x is 0, y is 1 and the result, set below, is 2, hence the
    // allocation of 3.
    x.SetFullIndex(0);
    y.SetFullIndex(1);
    e.ConnectVariable(&x);
    e.RaiseSymbol('*');
    e.ConnectDouble(3.0);
    e.RaiseSymbol('+');
    e.ConnectVariable(&y);
    ASSERT_EQ(e.LetCoefficients(), 0);
    bool ok = false;
    SolvVariable& result = e.GetSolvVariable(0, ok);
    result.Value = 4.0;
    result.SetFullIndex(2);
    ASSERT_EQ(e.CalcResiduals(), 0);
    EXPECT_DOUBLE_EQ(e.GetResidual(0), 2.0 * 3.0 + 5.0 - 4.0);

    PartialMatrix j;
    j.Allocate(3);
    j.Zero();
    ASSERT_EQ(e.GetPartials(j), 0);
    EXPECT_EQ(j.GetRow(), 1);
    // The operand partials come from finite differences and get a tolerance; the result enters
    // linearly with exactly -1.
    EXPECT_NEAR(j.GetPartial(0, 0), 3.0, 1e-9);
    EXPECT_NEAR(j.GetPartial(0, 1), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(j.GetPartial(0, 2), -1.0);
    // Perturbing x for the differences must leave no trace: its value and the residual 6 + 5 - 4 =
    // 7 are as before.
    EXPECT_DOUBLE_EQ(x.Value, 2.0);
    EXPECT_DOUBLE_EQ(e.GetResidual(0), 7.0);
}

TEST(Equation001Test, OutputResultIsComputedAndClamped)
{
    Equation001 e;
    bool ok = false;
    SolvVariable& result = e.GetSolvVariable(0, ok);
    // Marked as an output before LetCoefficients, the result becomes fixed and contributes no
    // residual. ProcessOutputs then computes 4*5 = 20 and clamps it to the upper limit 10.
    result.Kind = 'o';
    result.SetUpper(10.0);
    Load(e, {4, 5}, "*");
    ASSERT_EQ(e.LetCoefficients(), 0);
    EXPECT_EQ(e.GetResidualCount(), 0);
    EXPECT_TRUE(result.Fixed);
    ASSERT_EQ(e.ProcessOutputs(), 0);
    EXPECT_DOUBLE_EQ(result.Value, 10.0);
    PartialMatrix j;
    j.Allocate(1);
    EXPECT_EQ(e.GetPartials(j), 0);
    // With no residual, GetPartials succeeds but leaves the row counter where it was.
    EXPECT_EQ(j.GetRow(), 0);
}

TEST(Equation001Test, SelfGuessAndDirectCalculation)
{
    Equation001 e;
    SolvVariable x;
    e.ConnectVariable(&x);
    e.RaiseSymbol('+');
    e.ConnectDouble(1.0);
    e.LetCoefficients();
    bool ok = false;
    SolvVariable& result = e.GetSolvVariable(0, ok);
    e.SelfGuess();
    EXPECT_FALSE(result.Initialized);  // x has no guess yet
    x.SetGuess(3.0);
    // Guesses propagate from guesses, 3 + 1 = 4; the result stays uninitialized while an operand
    // lacks one.
    e.SelfGuess();
    EXPECT_DOUBLE_EQ(result.Guess, 4.0);

    x.Value = 6.0;
    e.Calculate();
    EXPECT_DOUBLE_EQ(result.DirectValue, Parameter::kUnsetDouble);  // not in direct calculation
    // Reduced mode turns on direct calculation, after which Calculate writes 6 + 1 = 7 to both
    // DirectValue and Value.
    e.SetReducedMode(1);
    e.Calculate();
    EXPECT_DOUBLE_EQ(result.DirectValue, 7.0);
    EXPECT_DOUBLE_EQ(result.Value, 7.0);
}

TEST(Equation001Test, LimitsOfTheExpression)
{
    ErrLog log;
    Equation001 e;
    e.SetErrLog(&log);
    // Symbols are accepted without operands at this stage; a missing operand is only detected by
    // LetCoefficients.
    for (int k = 0; k < Equation001::kMaxSymbols; ++k) ASSERT_EQ(e.RaiseSymbol('+'), 0);
    EXPECT_EQ(e.RaiseSymbol('+'), -1);
    EXPECT_EQ(log.GetText(), "Equation001::RaiseSymbol.exceed max allowed num");
    log.Reset();
    Equation001 f;
    f.SetErrLog(&log);
    EXPECT_EQ(f.RaiseSymbol('%'), -1);
    EXPECT_EQ(log.GetText(), "Equation001::RaiseSymbol.this symbol is not allowed");
    log.Reset();
    // Sized once up front because the equation is handed the elements' addresses, which growing
    // the vector would invalidate.
    std::vector<SolvVariable> vars(Equation001::kMaxVariables + 1);
    for (int k = 0; k < Equation001::kMaxVariables; ++k) ASSERT_EQ(f.ConnectVariable(&vars[k]), 0);
    EXPECT_EQ(f.ConnectVariable(&vars.back()), -1);
    // Constants count against the same operand limit as variables. Both refusals stay in the log,
    // joined by '+', until it is reset.
    EXPECT_EQ(f.ConnectDouble(1.0), -1);
    EXPECT_EQ(log.GetText(), "Equation001::ConnectVariable.exceed max allowed num+Equation001::ConnectDouble.exceed max allowed num");
    // A symbol without its right operand is refused when the component is finished.
    log.Reset();
    Equation001 g;
    g.SetErrLog(&log);
    g.ConnectDouble(1.0);
    g.RaiseSymbol('+');
    EXPECT_EQ(g.LetCoefficients(), -1);
    EXPECT_EQ(log.GetText(), "Equation001::LetCoefficients.missing operand");
    // After the refusal the expression evaluates to 0 rather than to its one operand.
    EXPECT_DOUBLE_EQ(g.Evaluate(), 0.0);
}

TEST(EquAdd001Test, SumsItsVariableOperands)
{
    EquAdd001 e;
    SolvVariable v[3];
    const double values[3] = {1.5, 2.5, 4.0};
    for (int k = 0; k < 3; ++k) {
        v[k].Value = values[k];
        v[k].SetFullIndex(k);
        e.ConnectVariable(&v[k]);
    }
    ASSERT_EQ(e.LetCoefficients(), 0);
    bool ok = false;
    SolvVariable& result = e.GetSolvVariable(0, ok);
    result.Value = 1.0;
    result.SetFullIndex(3);
    e.CalcResiduals();
    // The operands sum to 8 without any symbol being raised, so this residual does not depend on
    // Evaluate, which returns 0 here.
    EXPECT_DOUBLE_EQ(e.GetResidual(0), 8.0 - 1.0);
    EXPECT_DOUBLE_EQ(e.Evaluate(), 0.0);  // no symbols
    PartialMatrix j;
    j.Allocate(4);
    j.Zero();
    e.GetPartials(j);
    // Each operand enters the sum linearly, so its partial is exactly 1 and needs no difference
    // tolerance.
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(j.GetPartial(0, k), 1.0);
    EXPECT_DOUBLE_EQ(j.GetPartial(0, 3), -1.0);
    EXPECT_EQ(e.GetTypeID(), -2);
}

}  // namespace
