#pragma once
// Equation components: an extra equation of the system written in the system
// file instead of a component class.
//
// Equation001 (type -1): RESULT = f(expression)
//   Ports: none.
//   Equation, row 0: f(expression) - RESULT                     [no unit]
//     (no equation when RESULT's kind is 'o': RESULT is then computed after
//     each pass as an output and fixed)
//   Parameters: 0 EquationType [no unit]: f is 0 the identity, 1 exp,
//     2 ln, 3 log10.
//   Variables: 0 RESULT [no unit], a computed output, bounds -1e20 .. 1e20.
//   The expression is built by the E rows that follow the C row: operands
//   (another component's parameter or solving variable, or a constant) and
//   the symbols + - * / ^ between them, at most 20 symbols and 21 variable
//   operands. It is evaluated with the usual precedence: powers first (left
//   to right), then products and quotients left to right, then sums and
//   differences. An expression without a symbol is 0. A symbol slot without
//   an arithmetic symbol (a function code, or a symbol given after the
//   component was finished) is never evaluated: it splits the expression,
//   the parts on either side are evaluated separately and added.
//   System file: examples/chiller/chiller.sys
//
// EquAdd001 (type -2): RESULT = x1 + x2 + ... over its variable operands
//   Equation, row 0: sum of the variable operands - RESULT      [no unit]
//   Records, SelfGuess and Calculate as Equation001 (they evaluate the
//   expression, which without symbols is 0).
//   System file: tests/fixtures/coil/rated_coil_system.sys

#include <array>
#include <vector>

#include "base/Component001.h"

class Equation001 : public Component001 {
public:
    static constexpr int kTypeNumber = -1;
    static constexpr int kMaxSymbols = 20;
    static constexpr int kMaxVariables = 21;
    static constexpr int kNoPrecedence = -200;

    // One operator slot k: symbol s_k between operands x_k and x_(k+1).
    struct SymbolRecord {
        int Precedence = kNoPrecedence;
        char Symbol = 'N';
        double Result = 0.0;
        bool LeftIsRecord = false;
        bool RightIsRecord = false;
        bool HasLeft = false;
        bool HasRight = false;
        double LeftConstant = -1e20;
        double RightConstant = -1e20;
        const Parameter* LeftRecord = nullptr;
        const Parameter* RightRecord = nullptr;
        int Previous = 0;
        int Next = 0;
    };

    Equation001();

    // Operands, in expression order; 0, or -1 after an error row.
    int ConnectVariable(SolvVariable* variable);
    int ConnectParameter(Parameter* parameter);
    int ConnectDouble(double value);
    // The next symbol: + - * / ^; 0, or -1 after an error row.
    int RaiseSymbol(char symbol);
    // Takes the next symbol slot for a function code (not evaluated).
    int RaiseSymbol(int functionCode);

    // The expression's value with EquationType applied.
    double Evaluate();

    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

    int GetSymbolCount() const { return symbolCount_; }
    int GetVariableOperandCount() const { return static_cast<int>(variables_.size()); }
    const SymbolRecord& GetSymbolRecord(int k) const { return records_.at(static_cast<std::size_t>(k)); }

protected:
    SolvVariable& Result() { return vars_[0]; }
    const SolvVariable& Result() const { return vars_[0]; }
    std::vector<SolvVariable*> variables_;

private:
    // Stores an operand at the current symbol count.
    void StoreOperand(const Parameter* record, double constant);
    int RefuseOperand(const char* where);
    double OperandValue(int operandIndex, int firstOfChain) const;
    double EvaluateChain(int first, int last);
    double ExpressionValue();

    std::array<SolvVariable, 1> vars_;
    std::array<Parameter, 1> params_;
    std::array<SymbolRecord, kMaxSymbols> records_;
    int symbolCount_ = 0;
};

class EquAdd001 : public Equation001 {
public:
    static constexpr int kTypeNumber = -2;

    EquAdd001();

    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
};
