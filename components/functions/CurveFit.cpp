/*
 * Evaluates polynomial curves and maps as components that each contribute one equation, fitted
 * value minus dependent variable. The base class holds the solver-facing methods, while each
 * derived class supplies its formula in Evaluate and the matching derivatives in Slopes.
 * LetCoefficients must run before any evaluation, because the working coefficients start as zeros
 * and are filled there from the parameters. A dependent variable of output kind drops the equation
 * and is set in ProcessOutputs instead.
 */
#include "components/functions/CurveFit.h"

#include <algorithm>
#include <cmath>

#include "components/functions/FunctionSupport.h"

using namespace functions;

namespace {

// Gives the variable bounds so wide that they hardly limit a fit; computed is handed on as the
// first argument of SetBounds.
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

}  // namespace

// ---- The shared slots -----------------------------------------------------------

CurveFitComponent::CurveFitComponent(std::span<SolvVariable> variables, std::span<Parameter> parameters,
                                     int coefficients, int dependent, std::initializer_list<int> independents)
    : vars_(variables), params_(parameters), c_(static_cast<std::size_t>(coefficients), 0.0),
      dependent_(dependent), independents_(independents)
{
    // The records are the derived class's members, not built yet: only
    // their place is taken here.
    LetRecords(variables, parameters);
    // One equation is assumed at construction, when the kind of the dependent variable is not
    // settled; LetCoefficients takes it away for an output.
    SetResidualCount(1);
}

// Called from the derived constructor bodies, because the parameter records do not exist yet while
// the base is being built. The coefficients take the first places in the parameter list, so index
// i there is also index i in c_.
void CurveFitComponent::DefineCoefficients()
{
    // Unset until a P row gives them.
    for (std::size_t i = 0; i < c_.size(); ++i) {
        // Built by appending: GCC 12's -Wrestrict misreads "text" + string.
        std::string key = "C", description = "coefficient ";
        key += std::to_string(i);
        description += std::to_string(i);
        params_[i].Define('d', kNoUnit, key, description);
    }
}

int CurveFitComponent::LetCoefficients()
{
    // Copied once: a later change of a coefficient parameter does not reach f.
    for (std::size_t i = 0; i < c_.size(); ++i) c_[i] = params_[i].Value;
    if (IsOutputKind(Dependent())) {
        SetResidualCount(0);
        // Without an equation nothing would determine this variable in the solve, so it is
        // withdrawn from the unknowns.
        Dependent().SetFixed(true);
    }
    return 0;
}

int CurveFitComponent::SelfGuess()
{
    // One unknown independent variable is enough to refuse, with -1 and no guess made.
    for (int i : independents_)
        if (!Known(vars_[static_cast<std::size_t>(i)])) return -1;
    Dependent().SetGuess(Fit());
    return 0;
}

// Map10Coeff001 computes directly as its two sister classes do: without it
// a direct calculation would keep a stale Z.
int CurveFitComponent::Calculate()
{
    if (ReducedMode) refrigerant::SetDirectOutput(Dependent(), Fit());
    return 0;
}

int CurveFitComponent::CalcResiduals()
{
    // The order of this difference fixes the signs in GetPartials: -1 for the dependent variable
    // and the plain slopes for the others.
    if (GetResidualCount() != 0) Residual[0] = Fit() - Dependent().Value;
    return 0;
}

int CurveFitComponent::GetPartials(PartialMatrix& m)
{
    if (GetResidualCount() == 0) return 0;
    // The matrix skips what is not solved for.
    m.SetPartial(Dependent().CurrentIndex, -1.0);
    // Slopes must return its values in the order of the independents list given to the
    // constructor, since the two are paired by position. For the maps that is X, then Y.
    const std::vector<double> slopes = Slopes();
    for (std::size_t k = 0; k < independents_.size(); ++k)
        m.SetPartial(vars_[static_cast<std::size_t>(independents_[k])].CurrentIndex, slopes[k]);
    // Closes the row, so it comes after the last partial. A component without an equation returns
    // earlier and must not advance the matrix.
    m.NextEquation();
    return 0;
}

int CurveFitComponent::ProcessOutputs()
{
    SolvVariable& d = Dependent();
    // A dependent variable of another kind keeps the value the solve gave it.
    if (!IsOutputKind(d)) return 0;
    const double f = Fit();
    // A NaN fits neither test and is stored as the lower bound, because std::max returns its first
    // argument when the comparison fails.
    StoreOutput(d, f > d.Upper ? d.Upper : std::max(d.Lower, f));
    return 0;
}

// ---- FullBiQuardratic001 --------------------------------------------------------

FullBiQuardratic001::FullBiQuardratic001() : CurveFitComponent(vars_, params_, 9, Z, {X, Y})
{
    // The base was given the addresses of vars_ and params_ before they were built, so all their
    // definitions have to wait for this body.
    TypeID = kTypeNumber;
    DefineCoefficients();
    DefineVariable(vars_[X], 'g', "X", "Independent variable 1", false);
    DefineVariable(vars_[Y], 'g', "Y", "Independent variable 2", false);
    DefineVariable(vars_[Z], 'r', "Z", "Dependent variable", true);
}

double FullBiQuardratic001::Evaluate() const
{
    // The nine terms are the products of x and y with each power from 0 to 2. With c0 = 1, c5 = 2,
    // c8 = 0.5 and the rest 0, x = 2 and y = 3 give 1 + 12 + 18 = 31.
    const double x = Input(X), y = Input(Y);
    auto c = [this](int i) { return Coefficient(i); };
    return c(0) + c(1) * x + c(2) * x * x + c(3) * y + c(4) * y * y + c(5) * x * y + c(6) * x * y * y +
           c(7) * x * x * y + c(8) * x * x * y * y;
}

std::vector<double> FullBiQuardratic001::Slopes() const
{
    // Derived by hand from Evaluate, so a change to a term there needs the same change here;
    // otherwise the solver would step along wrong slopes. For the example above, the slopes are 6
    // + 18 = 24 in x and 4 + 12 = 16 in y.
    const double x = Input(X), y = Input(Y);
    auto c = [this](int i) { return Coefficient(i); };
    return {c(1) + 2.0 * c(2) * x + c(5) * y + c(6) * y * y + 2.0 * c(7) * x * y + 2.0 * c(8) * x * y * y,
            c(3) + 2.0 * c(4) * y + c(5) * x + 2.0 * c(6) * x * y + c(7) * x * x + 2.0 * c(8) * x * x * y};
}

std::string FullBiQuardratic001::GetTitle() const { return "FUNC\tBI-QUARDRATIC TRANSFER FUNCTION"; }

// ---- Map10Coeff001 --------------------------------------------------------------

Map10Coeff001::Map10Coeff001() : CurveFitComponent(vars_, params_, 10, Z, {X, Y})
{
    TypeID = kTypeNumber;
    DefineCoefficients();
    // A and B are defined apart from the coefficients because LetCoefficients does not copy them.
    params_[A].Define('d', kNoUnit, "A", "adjustment shift");
    params_[B].Define('d', kNoUnit, "B", "adjustment multiplier");
    DefineVariable(vars_[X], 'g', "X", "Independent variable 1", false);
    DefineVariable(vars_[Y], 'g', "Y", "Independent variable 2", false);
    DefineVariable(vars_[Z], 'r', "Z", "Dependent variable", true);
}

// A and B act at every evaluation, the coefficients as copied at the build.
double Map10Coeff001::Evaluate() const
{
    const double x = Input(X), y = Input(Y);
    auto c = [this](int i) { return Coefficient(i); };
    const double map = c(0) + c(1) * x + c(2) * x * x + c(3) * x * x * x + c(4) * y + c(5) * y * y +
                       c(6) * y * y * y + c(7) * x * y + c(8) * x * x * y + c(9) * x * y * y;
    // The multiplier acts before the shift: a map value of 10 with B = 2 and A = 5 gives 25.
    return params_[B].Value * map + params_[A].Value;
}

std::vector<double> Map10Coeff001::Slopes() const
{
    // A is a constant shift and drops out of both derivatives, while B scales both. B is read live
    // here as in Evaluate, so that value and slopes stay consistent when it changes.
    const double x = Input(X), y = Input(Y), b = params_[B].Value;
    auto c = [this](int i) { return Coefficient(i); };
    return {b * (c(1) + 2.0 * c(2) * x + 3.0 * c(3) * x * x + c(7) * y + 2.0 * c(8) * x * y + c(9) * y * y),
            b * (c(4) + 2.0 * c(5) * y + 3.0 * c(6) * y * y + c(7) * x + c(8) * x * x + 2.0 * c(9) * x * y)};
}

std::string Map10Coeff001::GetTitle() const { return "FUNC\tTEN-COEFFICIENT 2-INDEPENDENT-VARIABLE MAP"; }

// ---- Poly1D001 ------------------------------------------------------------------

Poly1D001::Poly1D001() : CurveFitComponent(vars_, params_, 9, Y, {X})
{
    TypeID = kTypeNumber;
    DefineCoefficients();
    params_[Logic].Define('i', kNoUnit, "Logic",
                          "compared with reference variable; 1: larger than; -1: less than; 0: equal to");
    // Both fields are set so that they agree; ProcessOutputs reads the integer one.
    params_[Logic].IntValue = 1;
    params_[Logic].Value = 1.0;
    DefineVariable(vars_[X], 'g', "X", "Independent variable", false);
    DefineVariable(vars_[Y], 'r', "Y", "Dependent variable", true);
    DefineVariable(vars_[REFV], 't', "REFV", "Reference variable", true);
    DefineVariable(vars_[LogicVIOLATION], 'o', "LogicVIOLATION", "Logic violation; 0: No; 1: Yes", true);
    // With this starting reference and Logic 1, a violation is reported unless Y lies below
    // -999999.
    StoreOutput(vars_[REFV], -999999.0);
    StoreOutput(vars_[LogicVIOLATION], 0.0);
}

// The powers through the library's pow, summed in the order of the terms.
double Poly1D001::Evaluate() const
{
    const double x = Input(X);
    // The first two terms need no pow, so the loop starts at the square. With C0 = 1, C1 = 3, C2 =
    // 0.5 and the rest 0, x = 2 gives 1 + 6 + 2 = 9.
    double f = Coefficient(0) + Coefficient(1) * x;
    for (int i = 2; i < 9; ++i) f += Coefficient(i) * std::pow(x, i);
    return f;
}

std::vector<double> Poly1D001::Slopes() const
{
    const double x = Input(X);
    // The constant term has vanished and the linear one leaves its coefficient. The same example
    // gives 3 + 2 * 0.5 * 2 = 5.
    double d = Coefficient(1);
    for (int i = 2; i < 9; ++i) d += i * Coefficient(i) * std::pow(x, i - 1);
    return {d};
}

std::string Poly1D001::GetTitle() const { return "FUNC\t1-D polynormial function"; }

int Poly1D001::ProcessOutputs()
{
    // Runs first so that a Y of output kind is up to date before it is compared.
    CurveFitComponent::ProcessOutputs();
    const double r = vars_[REFV].Value, y = vars_[Y].Value;
    // The sign of Logic picks the test, and the reference stands on the left. With reference 10
    // and Y 12, Logic 1 asks for 10 > 12 and reports a violation, while -1 is satisfied. Logic 0
    // needs exact equality, without a tolerance.
    const int logic = params_[Logic].IntValue;
    // Written as the comparisons that hold, so that a NaN fails every one.
    const bool holds = logic > 0 ? r > y : (logic == 0 ? r == y : y > r);
    StoreOutput(vars_[LogicVIOLATION], holds ? 0.0 : 1.0);
    return 0;
}
