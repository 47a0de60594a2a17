#include "components/functions/CurveFit.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <utility>

#include "components/functions/FunctionSupport.h"

using namespace functions;

namespace {

// Parameters C0 .. C(n-1): unset until a P row gives them.
void DefineCoefficients(std::span<Parameter> params, int n)
{
    for (int i = 0; i < n; ++i)
        params[static_cast<std::size_t>(i)].Define('d', kNoUnit, "C" + std::to_string(i),
                                                   "coefficient " + std::to_string(i));
}

void DefineVariable(SolvVariable& v, char kind, const char* key, const char* description, bool computed)
{
    v.Define(kind, kNoUnit, key, description);
    v.SetBounds(computed, -1e20, 1e20, 0.1);
}

// A dependent variable of kind 'o' is computed after the solve, not solved.
bool IsOutputKind(const SolvVariable& d)
{
    return d.Kind == 'o' || d.Kind == 'O';
}

// The working copy of the coefficients; the equation is dropped for an
// output D.
template <std::size_t N>
void CopyCoefficients(std::array<double, N>& c, std::span<const Parameter> params)
{
    for (std::size_t i = 0; i < N; ++i) c[i] = params[i].Value;
}

int GuessDependent(std::initializer_list<const SolvVariable*> inputs, SolvVariable& d, double f)
{
    for (const SolvVariable* v : inputs)
        if (!Known(*v)) return -1;
    d.SetGuess(f);
    return 0;
}

void ClampDependent(SolvVariable& d, double f)
{
    if (!IsOutputKind(d)) return;
    StoreOutput(d, f > d.Upper ? d.Upper : std::max(d.Lower, f));
}

// -1 for D and the slopes of f for the independent variables; the matrix
// skips what is not solved for.
void FitPartials(PartialMatrix& m, const SolvVariable& d,
                 std::initializer_list<std::pair<const SolvVariable*, double>> slopes)
{
    m.SetPartial(d.CurrentIndex, -1.0);
    for (const auto& [v, slope] : slopes) m.SetPartial(v->CurrentIndex, slope);
    m.NextEquation();
}

}  // namespace

// The three classes share the slot bodies below; only f and its slopes
// differ.
#define MIRA_FIT_COMMON_SLOTS(Class, D)                                                           \
    int Class::Calculate()                                                                        \
    {                                                                                             \
        if (ReducedMode) refrigerant::SetDirectOutput(At(vars_, D), Evaluate());                  \
        return 0;                                                                                 \
    }                                                                                             \
    int Class::CalcResiduals()                                                                    \
    {                                                                                             \
        if (GetResidualCount() != 0) Residual[0] = Evaluate() - At(vars_, D).Value;               \
        return 0;                                                                                 \
    }

// ---- FullBiQuardratic001 --------------------------------------------------------

FullBiQuardratic001::FullBiQuardratic001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(1);
    DefineCoefficients(params_, 9);
    DefineVariable(vars_[X], 'g', "X", "Independent variable 1", false);
    DefineVariable(vars_[Y], 'g', "Y", "Independent variable 2", false);
    DefineVariable(vars_[Z], 'r', "Z", "Dependent variable", true);
}

double FullBiQuardratic001::Evaluate() const
{
    const double x = vars_[X].Value, y = vars_[Y].Value;
    return c_[0] + c_[1] * x + c_[2] * x * x + c_[3] * y + c_[4] * y * y + c_[5] * x * y + c_[6] * x * y * y +
           c_[7] * x * x * y + c_[8] * x * x * y * y;
}

int FullBiQuardratic001::LetCoefficients()
{
    CopyCoefficients(c_, params_);
    if (IsOutputKind(vars_[Z])) {
        SetResidualCount(0);
        vars_[Z].SetFixed(true);
    }
    return 0;
}

int FullBiQuardratic001::SelfGuess() { return GuessDependent({&vars_[X], &vars_[Y]}, vars_[Z], Evaluate()); }

MIRA_FIT_COMMON_SLOTS(FullBiQuardratic001, Z)

int FullBiQuardratic001::GetPartials(PartialMatrix& m)
{
    if (GetResidualCount() == 0) return 0;
    const double x = vars_[X].Value, y = vars_[Y].Value;
    const double dx = c_[1] + 2.0 * c_[2] * x + c_[5] * y + c_[6] * y * y + 2.0 * c_[7] * x * y +
                      2.0 * c_[8] * x * y * y;
    const double dy = c_[3] + 2.0 * c_[4] * y + c_[5] * x + 2.0 * c_[6] * x * y + c_[7] * x * x +
                      2.0 * c_[8] * x * x * y;
    FitPartials(m, vars_[Z], {{&vars_[X], dx}, {&vars_[Y], dy}});
    return 0;
}

std::string FullBiQuardratic001::GetTitle() const { return "FUNC\tBI-QUARDRATIC TRANSFER FUNCTION"; }

int FullBiQuardratic001::ProcessOutputs()
{
    ClampDependent(vars_[Z], Evaluate());
    return 0;
}

// ---- Map10Coeff001 --------------------------------------------------------------

Map10Coeff001::Map10Coeff001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(1);
    DefineCoefficients(params_, 10);
    params_[A].Define('d', kNoUnit, "A", "adjustment shift");
    params_[B].Define('d', kNoUnit, "B", "adjustment multiplier");
    DefineVariable(vars_[X], 'g', "X", "Independent variable 1", false);
    DefineVariable(vars_[Y], 'g', "Y", "Independent variable 2", false);
    DefineVariable(vars_[Z], 'r', "Z", "Dependent variable", true);
}

double Map10Coeff001::Evaluate() const
{
    const double x = vars_[X].Value, y = vars_[Y].Value;
    const double map = c_[0] + c_[1] * x + c_[2] * x * x + c_[3] * x * x * x + c_[4] * y + c_[5] * y * y +
                       c_[6] * y * y * y + c_[7] * x * y + c_[8] * x * x * y + c_[9] * x * y * y;
    return params_[B].Value * map + params_[A].Value;
}

int Map10Coeff001::LetCoefficients()
{
    CopyCoefficients(c_, params_);
    if (IsOutputKind(vars_[Z])) {
        SetResidualCount(0);
        vars_[Z].SetFixed(true);
    }
    return 0;
}

int Map10Coeff001::SelfGuess() { return GuessDependent({&vars_[X], &vars_[Y]}, vars_[Z], Evaluate()); }

// Computed directly as its two sister classes are: without it a direct
// calculation would keep a stale Z.
MIRA_FIT_COMMON_SLOTS(Map10Coeff001, Z)

int Map10Coeff001::GetPartials(PartialMatrix& m)
{
    if (GetResidualCount() == 0) return 0;
    const double x = vars_[X].Value, y = vars_[Y].Value, b = params_[B].Value;
    const double dx = b * (c_[1] + 2.0 * c_[2] * x + 3.0 * c_[3] * x * x + c_[7] * y + 2.0 * c_[8] * x * y +
                           c_[9] * y * y);
    const double dy = b * (c_[4] + 2.0 * c_[5] * y + 3.0 * c_[6] * y * y + c_[7] * x + c_[8] * x * x +
                           2.0 * c_[9] * x * y);
    FitPartials(m, vars_[Z], {{&vars_[X], dx}, {&vars_[Y], dy}});
    return 0;
}

std::string Map10Coeff001::GetTitle() const { return "FUNC\tTEN-COEFFICIENT 2-INDEPENDENT-VARIABLE MAP"; }

int Map10Coeff001::ProcessOutputs()
{
    ClampDependent(vars_[Z], Evaluate());
    return 0;
}

// ---- Poly1D001 ------------------------------------------------------------------

Poly1D001::Poly1D001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(1);
    DefineCoefficients(params_, 9);
    params_[Logic].Define('i', kNoUnit, "Logic",
                          "compared with reference variable; 1: larger than; -1: less than; 0: equal to");
    params_[Logic].IntValue = 1;
    params_[Logic].Value = 1.0;
    DefineVariable(vars_[X], 'g', "X", "Independent variable", false);
    DefineVariable(vars_[Y], 'r', "Y", "Dependent variable", true);
    DefineVariable(vars_[REFV], 't', "REFV", "Reference variable", true);
    DefineVariable(vars_[LogicVIOLATION], 'o', "LogicVIOLATION", "Logic violation; 0: No; 1: Yes", true);
    StoreOutput(vars_[REFV], -999999.0);
    StoreOutput(vars_[LogicVIOLATION], 0.0);
}

double Poly1D001::Evaluate() const
{
    const double x = vars_[X].Value;
    double f = c_[0] + c_[1] * x;
    for (int i = 2; i < 9; ++i) f += c_[static_cast<std::size_t>(i)] * std::pow(x, i);
    return f;
}

double Poly1D001::Slope() const
{
    const double x = vars_[X].Value;
    double d = c_[1];
    for (int i = 2; i < 9; ++i) d += i * c_[static_cast<std::size_t>(i)] * std::pow(x, i - 1);
    return d;
}

int Poly1D001::LetCoefficients()
{
    CopyCoefficients(c_, params_);
    if (IsOutputKind(vars_[Y])) {
        SetResidualCount(0);
        vars_[Y].SetFixed(true);
    }
    return 0;
}

int Poly1D001::SelfGuess() { return GuessDependent({&vars_[X]}, vars_[Y], Evaluate()); }

MIRA_FIT_COMMON_SLOTS(Poly1D001, Y)

int Poly1D001::GetPartials(PartialMatrix& m)
{
    if (GetResidualCount() == 0) return 0;
    FitPartials(m, vars_[Y], {{&vars_[X], Slope()}});
    return 0;
}

std::string Poly1D001::GetTitle() const { return "FUNC\t1-D polynormial function"; }

int Poly1D001::ProcessOutputs()
{
    ClampDependent(vars_[Y], Evaluate());
    const double r = vars_[REFV].Value, y = vars_[Y].Value;
    const int logic = params_[Logic].IntValue;
    // Written as the comparisons that hold, so that a NaN fails every one.
    const bool holds = logic > 0 ? r > y : (logic == 0 ? r == y : y > r);
    StoreOutput(vars_[LogicVIOLATION], holds ? 0.0 : 1.0);
    return 0;
}
