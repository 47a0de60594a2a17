/*
 * Evaluates small shared relations, two of them on properties of the currently selected fluid.
 * Those two pass their property results through Fetched, which watches the shared HXErrLog flag,
 * and stop with -1 at the first failure.
 */
#include "correlations/CorrelationHelpers.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "properties/FluidView.h"

namespace {
// The fluid the correlations read: the one the property front end has selected.
constexpr fluid::Selected kFluid{};
}  // namespace

// For example 0.5 * 1000 * 5 / 200000 = 0.0125; zero glide gives 0.
double MixtureGlideTerm(double a, double b, double c, double d)
{
    return a * b * c / d;
}

bool IsTwoPhase(double x)
{
    // (x - 0.5)^2 < 0.25 is 0 < x < 1 with both ends excluded.
    return (x - 0.5) * (x - 0.5) < 0.25;
}

namespace {
// A property value, or a row under `where` when the call set the flag.
bool Fetched(double value, double& out, const char* where, const char* name)
{
    // The property call has already run as an argument, so the flag shows its outcome. The flag is
    // not cleared here, so one still set from earlier work also counts as a failure.
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(where, name);
        return false;
    }
    out = value;
    return true;
}
}  // namespace

double Xtt(TXP state)
{
    // Keeps (1 - x) / x positive and finite: x = 0 gives a first factor of about 2.5e5 instead of
    // a division by zero.
    const double x = std::clamp(state.X, 1e-6, 0.999999);
    const double P = state.P;
    // Both phases are read at this one temperature, found at quality 0.
    const double Tsat = kFluid.SatT(MakeTXP(state.T, 0.0, P), true);
    const TXP liquid = MakeTXP(Tsat, 0.0, P);
    const TXP vapour = MakeTXP(Tsat, 1.0, P);
    double vl = 0.0, mul = 0.0, vv = 0.0, muv = 0.0;
    if (!Fetched(kFluid.V(liquid, true), vl, "Xtt", "vl")) return -1.0;
    if (!Fetched(kFluid.Mu(liquid, true), mul, "Xtt", "mul")) return -1.0;
    if (!Fetched(kFluid.V(vapour, true), vv, "Xtt", "vv")) return -1.0;
    if (!Fetched(kFluid.Mu(vapour, true), muv, "Xtt", "muv")) return -1.0;
    // At x = 0.5 the first factor is 1; vl/vv = 0.01 and mul/muv = 10 then give about 0.126.
    return std::pow((1.0 - x) / x, 0.9) * std::pow(vl / vv, 0.5) * std::pow(mul / muv, 0.1);
}

double ConvCoeffSP(TXP state, double G, double D)
{
    double mu = 0.0, cp = 0.0, k = 0.0;
    if (!Fetched(kFluid.Mu(state, false), mu, "ConvCoeffSP", "mu")) return -1.0;
    if (!Fetched(kFluid.Cp(state, false), cp, "ConvCoeffSP", "Cp")) return -1.0;
    if (!Fetched(kFluid.K(state, false), k, "ConvCoeffSP", "k")) return -1.0;
    const double Re = G * D / mu;
    double Pr = cp * mu / k;
    // A negative base under the fractional power below would give NaN.
    if (Pr < 0.0) Pr = 1.2;
    // Nu jumps at the switch: with Pr = 1 it goes from 3.66 to about 11.2, which an iteration
    // crossing Re = 2300 will feel.
    const double Nu = Re < 2300.0 ? 3.66 : 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.333);
    return Nu * k / D;
}
