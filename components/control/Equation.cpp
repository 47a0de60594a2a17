/*
 * Turns operands and operator symbols, stored slot by slot, into a number that either gives the
 * solver one residual or sets RESULT as an output. The connect calls and RaiseSymbol must come in
 * expression order, because each operand is placed by the symbol count reached so far.
 * LetCoefficients then gives the slots their precedence; until it has run no slot counts as usable
 * and the expression is 0. After that Evaluate serves the guess, the direct calculation, the
 * residual and the output alike. EquAdd001 replaces the residual and its partials with a plain sum
 * over the connected variables.
 */
#include "components/control/Equation.h"

#include <algorithm>
#include <cmath>

namespace {

// Doubles as the validity test for a symbol: a character outside the five operators, such as the
// 'N' of an untouched slot, gives kNoPrecedence.
int PrecedenceOf(char symbol)
{
    switch (symbol) {
    case '^': return 3;
    case '*':
    case '/': return 2;
    case '+':
    case '-': return 1;
    default: return Equation001::kNoPrecedence;
    }
}

bool IsOutputKind(char kind)
{
    return kind == 'o' || kind == 'O';
}

}  // namespace

Equation001::Equation001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(1);

    params_[0].Define('i', kNoUnit, "EquationType", "0-sum, 1-exp, 2-log, 3-log10");
    params_[0].SetInt(0);
    vars_[0].Define('r', kNoUnit, "RESULT", "result of the equation");
    vars_[0].LetRowName();
    vars_[0].SetBounds(true, -1e20, 1e20, 0.1);

    // The links at both ends point outside the array: slot 0 gets Previous -1 and slot 19 gets
    // Next 20.
    for (int k = 0; k < kMaxSymbols; ++k) {
        records_[static_cast<std::size_t>(k)].Previous = k - 1;
        records_[static_cast<std::size_t>(k)].Next = k + 1;
    }
}

// ---- Building the expression ------------------------------------------------

int Equation001::RefuseOperand(const char* where)
{
    // A null record ends here as well as a full list, with the same message. Nothing has been
    // stored at this point, so the expression is unchanged.
    GetLog().RaiseError(where, "exceed max allowed num");
    return -1;
}

// Writes an operand into both slots it touches. For x0 + x1 * x2, x1 arrives when one symbol is
// counted, so it becomes the left side of slot 1 and the right side of slot 0. The operand after
// the twentieth symbol has no slot of its own and fills just the right side of slot 19. A second
// operand without a symbol in between replaces the first.
void Equation001::StoreOperand(const Parameter* record, double constant)
{
    // Operand x_n sits left of symbol n and right of symbol n-1.
    const int n = symbolCount_;
    if (n < kMaxSymbols) {
        SymbolRecord& r = records_[static_cast<std::size_t>(n)];
        r.LeftIsRecord = record != nullptr;
        r.LeftRecord = record;
        // A bound record is read through its pointer at each evaluation, so the constant beside it
        // is a filler.
        r.LeftConstant = record != nullptr ? -1e20 : constant;
        r.HasLeft = true;
    }
    if (n > 0) {
        SymbolRecord& r = records_[static_cast<std::size_t>(n - 1)];
        r.RightIsRecord = record != nullptr;
        r.RightRecord = record;
        r.RightConstant = record != nullptr ? -1e20 : constant;
        r.HasRight = true;
    }
}

int Equation001::ConnectVariable(SolvVariable* variable)
{
    if (static_cast<int>(variables_.size()) >= kMaxVariables || variable == nullptr)
        return RefuseOperand("Equation001::ConnectVariable");
    // The list is kept besides the slots because SelfGuess and GetPartials walk it. The pointer is
    // stored as given, so the variable must outlive this component.
    variables_.push_back(variable);
    StoreOperand(variable, 0.0);
    return 0;
}

int Equation001::ConnectParameter(Parameter* parameter)
{
    if (static_cast<int>(variables_.size()) >= kMaxVariables || parameter == nullptr)
        return RefuseOperand("Equation001::ConnectParameter");
    // A parameter stays out of variables_: it gets no partial derivative and does not hold back
    // the guess.
    StoreOperand(parameter, 0.0);
    return 0;
}

int Equation001::ConnectDouble(double value)
{
    if (static_cast<int>(variables_.size()) >= kMaxVariables)
        return RefuseOperand("Equation001::ConnectDouble");
    StoreOperand(nullptr, value);
    return 0;
}

int Equation001::RaiseSymbol(char symbol)
{
    if (symbolCount_ >= kMaxSymbols) {
        GetLog().RaiseError("Equation001::RaiseSymbol", "exceed max allowed num");
        return -1;
    }
    if (PrecedenceOf(symbol) == kNoPrecedence) {
        GetLog().RaiseError("Equation001::RaiseSymbol", "this symbol is not allowed");
        return -1;
    }
    // Stored before the count moves on; the next operand then lands to the right of this symbol.
    records_[static_cast<std::size_t>(symbolCount_)].Symbol = symbol;
    ++symbolCount_;
    return 0;
}

// An int argument selects this overload and a char the other. The slot keeps its 'N', so
// LetCoefficients returns -1 for it without writing an error row.
int Equation001::RaiseSymbol(int)
{
    if (symbolCount_ >= kMaxSymbols) {
        GetLog().RaiseError("Equation001::RaiseSymbol", "exceed max allowed num");
        return -1;
    }
    // The slot is taken but holds no symbol: it is never evaluated.
    ++symbolCount_;
    return 0;
}

// ---- Evaluation ---------------------------------------------------------------

double Equation001::OperandValue(int i, int firstOfChain) const
{
    // Operand i is taken from the right side of slot i-1, except for the first of the chain. This
    // lets the last operand, b+1, be read without touching slot b+1, which may lie outside the
    // array or belong to another part.
    const SymbolRecord& r = records_[static_cast<std::size_t>(i > firstOfChain ? i - 1 : i)];
    if (i > firstOfChain) return r.RightIsRecord ? r.RightRecord->Value : r.RightConstant;
    return r.LeftIsRecord ? r.LeftRecord->Value : r.LeftConstant;
}

// Slots a..b are usable; operands a..b+1. Powers bind tightest, then * and /,
// then + and -, each level from left to right.
double Equation001::EvaluateChain(int a, int b)
{
    // The nested lambdas share one moving slot index, each consuming the operators of its own
    // level. For 2 + 3 * 4 ^ 2, factor gives 16, term gives 48 and the outer loop 50. Result keeps
    // the running value at each operator.
    auto symbol = [this](int slot) { return records_[static_cast<std::size_t>(slot)].Symbol; };
    auto store = [this](int slot, double v) { records_[static_cast<std::size_t>(slot)].Result = v; };

    auto factor = [&](int& slot) {
        double v = OperandValue(slot, a);
        // Working from the left makes 2 ^ 3 ^ 2 equal to 8 ^ 2 = 64, not 2 ^ 9.
        while (slot <= b && symbol(slot) == '^') {
            v = std::pow(v, OperandValue(slot + 1, a));
            store(slot, v);
            ++slot;
        }
        return v;
    };
    auto term = [&](int& slot) {
        double v = factor(slot);
        while (slot <= b && (symbol(slot) == '*' || symbol(slot) == '/')) {
            // Operand n and the symbol to its right share an index, so stepping past the symbol
            // lands on its right operand.
            const int s = slot++;
            const double f = factor(slot);
            v = symbol(s) == '*' ? v * f : v / f;
            store(s, v);
        }
        return v;
    };

    int slot = a;
    double v = term(slot);
    while (slot <= b) {
        const int s = slot++;
        const double t = term(slot);
        // Anything other than '+' must be '-' here, since term has consumed the higher levels and
        // the chain holds usable slots alone.
        v = symbol(s) == '+' ? v + t : v - t;
        store(s, v);
    }
    return v;
}

double Equation001::ExpressionValue()
{
    auto usable = [this](int k) {
        const SymbolRecord& r = records_[static_cast<std::size_t>(k)];
        return r.Precedence >= 1 && r.Precedence <= 3 && r.HasLeft && r.HasRight;
    };
    double sum = 0.0;
    int k = 0;
    while (k < symbolCount_) {
        if (!usable(k)) {
            ++k;
            continue;
        }
        // Extends the run to the last usable neighbour. With 2 + 3, a function code, then 4 * 5,
        // slot 1 splits the row into runs 0..0 and 2..2, giving 5 + 20 = 25.
        int last = k;
        while (last + 1 < symbolCount_ && usable(last + 1)) ++last;
        sum += EvaluateChain(k, last);
        k = last + 1;
    }
    return sum;
}

double Equation001::Evaluate()
{
    const double value = ExpressionValue();
    // The logarithms are not guarded: zero gives minus infinity and a negative value NaN, which
    // pass on to the caller.
    switch (params_[0].IntValue) {
    case 1: return std::exp(value);
    case 2: return std::log(value);
    case 3: return std::log10(value);
    default: return value;
    }
}

// ---- Slots ----------------------------------------------------------------------

int Equation001::LetCoefficients()
{
    // A bad slot does not end the loop, so the remaining slots still get their precedence.
    int result = 0;
    for (int k = 0; k < symbolCount_; ++k) {
        SymbolRecord& r = records_[static_cast<std::size_t>(k)];
        r.Precedence = PrecedenceOf(r.Symbol);
        if (r.Precedence == kNoPrecedence) {
            result = -1;
        } else if (!r.HasLeft || !r.HasRight) {
            // A symbol without an operand on both sides cannot be evaluated.
            GetLog().RaiseError("Equation001::LetCoefficients", "missing operand");
            result = -1;
        }
    }
    if (IsOutputKind(Result().Kind)) {
        SetResidualCount(0);
        // Fixing RESULT also keeps Calculate from writing its Value, which leaves that to
        // ProcessOutputs.
        Result().SetFixed(true);
    }
    return result;
}

int Equation001::SelfGuess()
{
    SolvVariable& result = Result();
    if (result.Initialized || result.Fixed) return 0;
    // One unknown operand ends the attempt without a guess. The return is still 0, so the caller
    // cannot tell this from success.
    for (const SolvVariable* v : variables_)
        if (!v->Initialized && !v->Fixed) return 0;
    result.SetGuess(Evaluate());
    return 0;
}

int Equation001::Calculate()
{
    if (!ReducedMode) return 0;
    const double x = Evaluate();
    SolvVariable& result = Result();
    result.DirectValue = x;
    // A fixed RESULT keeps its value, while DirectValue still shows what the expression gave.
    if (!result.Fixed) result.Value = x;
    return 0;
}

int Equation001::CalcResiduals()
{
    if (Residual.empty()) return 0;
    Residual[0] = Evaluate() - Result().Value;
    return 0;
}

int Equation001::GetPartials(PartialMatrix& partials)
{
    if (Residual.empty()) return 0;
    int sum = CalcResiduals();
    ResidualBackup = Residual;
    // The residual is f - RESULT, hence -1 for RESULT's own column.
    if (Result().CurrentIndex >= 0) partials.SetPartial(Result().CurrentIndex, -1.0);
    // Operands that stand for one unknown (a variable named twice, variables
    // tied by a link, the result itself) move together, so that the column
    // of that unknown holds the whole derivative.
    std::array<SolvVariable*, kMaxVariables + 1> moved{};
    std::array<double, kMaxVariables + 1> original{};
    for (std::size_t a = 0; a < variables_.size(); ++a) {
        const int column = variables_[a]->CurrentIndex;
        if (column < 0) continue;
        bool done = false;
        for (std::size_t b = 0; b < a; ++b) done = done || variables_[b]->CurrentIndex == column;
        if (done) continue;
        std::size_t count = 0;
        auto take = [&](SolvVariable* w) {
            if (w->CurrentIndex != column || w->Fixed) return;
            // The same variable named twice must be shifted once. For x + x, one shift of h
            // changes the sum by 2h and gives the slope 2; a second entry would also save the
            // shifted value as the original.
            for (std::size_t k = 0; k < count; ++k)
                if (moved[k] == w) return;
            moved[count++] = w;
        };
        for (SolvVariable* w : variables_) take(w);
        take(&Result());
        const double h = variables_[a]->GetStep();
        for (std::size_t k = 0; k < count; ++k) {
            original[k] = moved[k]->Value;
            moved[k]->Value = original[k] + h;
        }
        sum += CalcResiduals();
        partials.SetPartial(column, (Residual[0] - ResidualBackup[0]) / h);
        // Restored before the next column, so that each difference is taken from the same base
        // point.
        for (std::size_t k = 0; k < count; ++k) moved[k]->Value = original[k];
    }
    // The shifted evaluations overwrote the residual, so the value at the base point is put back.
    Residual = ResidualBackup;
    partials.NextEquation();
    if (sum != 0) GetLog().RaiseError("Equation001::GetPartials()", "mistaken");
    return sum;
}

std::string Equation001::GetTitle() const
{
    return "FUNC\tGeneric equation, contain up to 20 calculus symbols";
}

int Equation001::ProcessOutputs()
{
    SolvVariable& result = Result();
    if (!IsOutputKind(result.Kind)) return 0;
    const double v = Evaluate();
    // A NaN fails the first comparison and std::max then returns its first argument, so it ends up
    // as the lower bound.
    result.Value = v > result.Upper ? result.Upper : std::max(result.Lower, v);
    result.SetFixed(true);
    return 0;
}

// ---- EquAdd001 ------------------------------------------------------------------

EquAdd001::EquAdd001()
{
    // The base constructor has already set its own type number, along with the records this class
    // shares.
    TypeID = kTypeNumber;
}

// Sums the connected variables directly; parameters, constants and symbols have no part in this
// residual.
int EquAdd001::CalcResiduals()
{
    if (Residual.empty()) return 0;
    double sum = 0.0;
    for (const SolvVariable* v : variables_) sum += v->Value;
    Residual[0] = sum - Result().Value;
    return 0;
}

int EquAdd001::GetPartials(PartialMatrix& partials)
{
    if (Residual.empty()) return 0;
    if (Result().CurrentIndex >= 0) partials.SetPartial(Result().CurrentIndex, -1.0);
    // Operands that share one unknown add up in its column.
    for (std::size_t a = 0; a < variables_.size(); ++a) {
        const int column = variables_[a]->CurrentIndex;
        if (column < 0) continue;
        bool done = false;
        for (std::size_t b = 0; b < a; ++b) done = done || variables_[b]->CurrentIndex == column;
        if (done) continue;
        // Starts from RESULT's own share when the column is also RESULT's. One operand tied to
        // RESULT gives -1 + 1 = 0, while two operands tied to each other give 2. The sum is
        // linear, so these values are exact and no variable has to be shifted.
        double d = Result().CurrentIndex == column ? -1.0 : 0.0;
        for (const SolvVariable* w : variables_)
            if (w->CurrentIndex == column) d += 1.0;
        partials.SetPartial(column, d);
    }
    partials.NextEquation();
    return 0;
}

std::string EquAdd001::GetTitle() const
{
    return "FUNC\tGeneric addition, sum up all variables, e.g. used for system charge cal";
}
