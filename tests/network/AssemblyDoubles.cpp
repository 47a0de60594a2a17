/*
 * A test component whose behaviour is chosen by its parameters is put into real networks, to drive
 * assembly and solving down normal and failing paths. The MODE parameter selects the equations or
 * the failure, while counters and a text log show which hooks the network called. Tests build a
 * network from a fixture through BuiltSystem, reach its parts with Free and Var, and may solve it
 * with SolveFull. SolveFull hands SolverCallback to NRSolve, which calls back for residuals or the
 * Jacobian.
 */
#include "tests/network/AssemblyDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "network/ComponentFactory.h"
#include "network/LeastSquares.h"
#include "numerics/NRSolve.h"
#include "tests/support/TestSupport.h"

namespace asmtest {

namespace {

// A prefix with a number appended ("X0"). Built by appending: GCC 12 at -O3
// warns (-Wrestrict) on a literal plus a temporary string, which inserts
// in front of the temporary.
std::string Numbered(const char* prefix, std::size_t i)
{
    std::string text = prefix;
    text += std::to_string(i);
    return text;
}

}  // namespace

// The records have to be attached before the loops define them. The kept variant differs in its
// type and in NeverReduced.
FreeDouble::FreeDouble(bool kept)
{
    TypeID = kept ? kKeptType : kFreeType;
    NeverReduced = kept;
    LetRecords(vars_, params_);
    LetReducedRecords(reduced_);
    SetResidualCount(0);
    for (std::size_t i = 0; i < vars_.size(); ++i) {
        vars_[i].Define('r', kNoUnit, Numbered("X", i), Numbered("free value X", i));
        vars_[i].SetBounds(false, -1e20, 1e20, 1e-7);
    }
    for (std::size_t i = 0; i < reduced_.size(); ++i) {
        reduced_[i].Define('r', kNoUnit, Numbered("M", i), Numbered("reduced value M", i));
        reduced_[i].Value = 0.0;
    }
    const char* keys[] = {"COUNT", "MODE", "GUESS", "SKIP", "UPDATE"};
    for (std::size_t i = 0; i < params_.size(); ++i) params_[i].Define('i', kNoUnit, keys[i], keys[i]);
    // The loop above made every parameter an integer; GUESS is defined again because it holds a
    // real value.
    params_[2].Define('d', kNoUnit, "GUESS", "self guess");
}

int FreeDouble::LetCoefficients()
{
    // Without COUNT one variable stays free. With COUNT 2, X0 and X1 are free and the rest are
    // fixed at zero, except those already fixed, which keep their value.
    int count = params_[0].IntValue == Parameter::kUnsetInt ? 1 : params_[0].IntValue;
    for (int i = count; i < static_cast<int>(vars_.size()); ++i) {
        SolvVariable& v = vars_[static_cast<std::size_t>(i)];
        if (!v.Fixed) v.Value = 0.0;
        v.SetFixed(true);
    }
    if (Mode() == 1) {
        SetResidualCount(2);
        // One scale the solvers take as it is, one they replace by 1.
        ResidualScale[0] = 100.0;
        ResidualScale[1] = 1e-6;
    }
    // These modes have one equation each. In the modes not named here the residual count stays as
    // it was, zero from the constructor.
    if (Mode() == 3 || Mode() == 5) SetResidualCount(1);
    return 0;
}

int FreeDouble::SelfGuess()
{
    ++SelfGuessCalls;
    if (params_[2].Value == Parameter::kUnsetDouble) return 0;
    // SKIP is the index of the one variable that gets no guess.
    for (std::size_t i = 0; i < vars_.size(); ++i)
        if (static_cast<int>(i) != params_[3].IntValue) vars_[i].SetGuess(params_[2].Value);
    return 0;
}

int FreeDouble::UpdateModel(int)
{
    ++UpdateCalls;
    return params_[4].IntValue == Parameter::kUnsetInt ? 0 : params_[4].IntValue;
}

int FreeDouble::CalcResiduals()
{
    if (Mode() == 1) {
        // Two linear equations with the solution X0 = 2, X1 = 1.
        Residual[0] = vars_[0].Value + vars_[1].Value - 3.0;
        Residual[1] = vars_[0].Value - vars_[1].Value - 1.0;
    } else if (Mode() == 3) {
        Residual[0] = std::numeric_limits<double>::infinity();
    } else if (Mode() == 5) {
        Residual[0] = vars_[0].Value - 1.0;
    }
    return 0;
}

int FreeDouble::GetPartials(PartialMatrix& partials)
{
    if (Mode() == 1) {
        partials.SetPartial(vars_[0].CurrentIndex, 1.0);
        partials.SetPartial(vars_[1].CurrentIndex, 1.0);
        partials.NextEquation();
        partials.SetPartial(vars_[0].CurrentIndex, 1.0);
        partials.SetPartial(vars_[1].CurrentIndex, -1.0);
        partials.NextEquation();
    } else if (Mode() == 3) {
        // The partial is finite, so in this mode the trouble comes from the infinite residual
        // alone.
        partials.SetPartial(vars_[0].CurrentIndex, 1.0);
        partials.NextEquation();
    } else if (Mode() == 5) {
        // The row is closed without any partial, and the failure is then reported through the
        // return value.
        partials.NextEquation();
        return -1;
    }
    return 0;
}

int FreeDouble::AdjustSolvVector(std::span<double>)
{
    ++AdjustCalls;
    return Mode() == 2 ? 1 : 0;
}

int FreeDouble::LetReducedVariables(std::span<double> x)
{
    ++ReducedCalls;
    // The base class runs first in every mode, so mode 4 reports a failure after the normal work
    // is done.
    const int r = Component001::LetReducedVariables(x);
    return Mode() == 4 ? 1 : r;
}

int FreeDouble::ProcessOutputs()
{
    ++ProcessCalls;
    return 0;
}

int FreeDouble::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                          int hasUpper)
{
    // The guess is cut to a whole number: index 0 with a guess of 2.7 adds "0:2 ".
    InitializeCalls += std::to_string(index) + ":" + std::to_string(static_cast<int>(guess)) + " ";
    return Component001::InitializeReducedVariable(index, guess, lower, hasLower, upper, hasUpper);
}

void RegisterAssemblyDoubles()
{
    RegisterTestComponentType(kFreeType, [] { return std::make_unique<FreeDouble>(false); });
    RegisterTestComponentType(kKeptType, [] { return std::make_unique<FreeDouble>(true); });
}

FreeDouble* Free(NRSys001& net, int index)
{
    // The expectation does not end the test, so a wrong index or type still returns null to the
    // caller.
    auto* d = dynamic_cast<FreeDouble*>(net.GetComponent(index));
    EXPECT_NE(d, nullptr) << "component " << index << " is no FreeDouble";
    return d;
}

SolvVariable& Var(NRSys001& net, int component, int var)
{
    // Gives the reference something valid to refer to when the component is missing. It is shared
    // between calls.
    static SolvVariable none;
    Component001* c = net.GetComponent(component);
    if (c == nullptr) {
        ADD_FAILURE() << "no component " << component;
        return none;
    }
    bool ok = false;
    SolvVariable& v = c->GetSolvVariable(var, ok);
    EXPECT_TRUE(ok);
    return v;
}

BuiltSystem::BuiltSystem()
{
    net.SetErrLog(&log);
}

int BuiltSystem::Build(const std::string& fixture)
{
    // Must come before the build, which needs the creators to make components of these types.
    RegisterAssemblyDoubles();
    return net.Build(miratest::Fixture("assembly/" + fixture).string());
}

void SolverCallback(int* n, const double* x, double* F, double* J, int*, int* mode, void* user, int* status)
{
    auto& net = *static_cast<NRSys001*>(user);
    // The solver's x is const, while the least-squares functions are handed a writable array.
    std::vector<double> copy(x, x + *n);
    int m = *n;
    if (*mode == 1) {
        // The least-squares callback loads and assembles exactly as the
        // driver's residual mode does.
        LeastSqResiduals(&m, n, copy.data(), F, user);
        *status = 0;
    } else if (net.IsReducedMode()) {
        // x is not loaded in this branch, so the partials belong to the state the network already
        // has, normally that of the preceding residual call.
        net.AssembleReducedPartials();
        const PartialMatrix& p = net.GetReducedPartials();
        const ResidualVector& r = net.GetReducedResiduals();
        // J is stored by columns: with two unknowns, equation 0 and unknown 1 is J[2]. Each row is
        // divided by its residual scale to match scaled residuals.
        for (int j = 0; j < *n; ++j)
            for (int i = 0; i < *n; ++i)
                J[i + j * *n] = p.GetPartial(i, j) / UsableResidualScale(r.GetScale(i));
        *status = 0;
    } else {
        *status = LeastSqJacobian(n, &m, copy.data(), J, user) != 0 ? 1 : 0;
    }
}


int SolveFull(NRSys001& net, double tolerance)
{
    int n = net.GetUnknownCount();
    std::vector<double> x(static_cast<std::size_t>(n));
    std::vector<double> F(static_cast<std::size_t>(n));
    // Starts from the network's current values, so guesses set by a test beforehand take effect.
    net.GetScaledUnknowns(x);
    int stop = 0;
    int method = 1;
    int limit = 300;
    return NRSolve(SolverCallback, &n, x.data(), F.data(), &tolerance, &net, &stop, &method, &limit);
}

}  // namespace asmtest
