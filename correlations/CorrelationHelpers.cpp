#include "correlations/CorrelationHelpers.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "properties/PropertyFrontEnd.h"

double MixtureGlideTerm(double a, double b, double c, double d)
{
    return a * b * c / d;
}

bool IsTwoPhase(double x)
{
    // (x - 0.5)^2 < 0.25 is 0 < x < 1 with both ends excluded.
    return (x - 0.5) * (x - 0.5) < 0.25;
}

double Xtt(TXP state)
{
    const double x = std::clamp(state.X, 1e-6, 0.999999);
    const double P = state.P;
    const double Tsat = PropertyTXPth(0, MakeTXP(state.T, 0.0, P), true);
    const TXP liquid = MakeTXP(Tsat, 0.0, P);
    const TXP vapour = MakeTXP(Tsat, 1.0, P);

    const double vl = PropertyTXPth(2, liquid, true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("Xtt", "vl");
        return -1.0;
    }
    const double mul = PropertyTXPtr(1, liquid, true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("Xtt", "mul");
        return -1.0;
    }
    const double vv = PropertyTXPth(2, vapour, true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("Xtt", "vv");
        return -1.0;
    }
    const double muv = PropertyTXPtr(1, vapour, true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("Xtt", "muv");
        return -1.0;
    }
    return std::pow((1.0 - x) / x, 0.9) * std::pow(vl / vv, 0.5) * std::pow(mul / muv, 0.1);
}

double ConvCoeffSP(TXP state, double G, double D)
{
    const double mu = PropertyTXPtr(1, state, false);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ConvCoeffSP", "mu");
        return -1.0;
    }
    const double cp = PropertyTXPtr(2, state, false);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ConvCoeffSP", "Cp");
        return -1.0;
    }
    const double k = PropertyTXPtr(0, state, false);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ConvCoeffSP", "k");
        return -1.0;
    }
    const double Re = G * D / mu;
    double Pr = cp * mu / k;
    if (Pr < 0.0) Pr = 1.2;
    const double Nu = Re < 2300.0 ? 3.66 : 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.333);
    return Nu * k / D;
}
