/*
 * Evaluates a closed-form two-component fluid and inverts it, so that tests can compare solver
 * results with exact values. The static forms build on Bubble and Glide; the virtual methods check
 * unit and pressure, count the call and then evaluate those forms. HPtoTXP does the phase
 * decision, and the methods taking P and h read their answer from its result.
 */
#include "tests/support/SolutionFluid.h"

#include <cmath>

namespace comptest {

namespace {
double Fraction(double X)
{
    // Only the lower end is clamped; a concentration above 1 passes through unchanged.
    return X < 0.0 ? 0.0 : X;
}
}  // namespace

double SolutionFluid::Bubble(double P, double X)
{
    // The logarithm needs P > 0. Valid() ensures this for the virtual methods, while direct
    // callers must do so themselves. P = 100 and X = 0.5 give about 128.2 F.
    return kA + kB * std::log(P) + kC * Fraction(X);
}

double SolutionFluid::Glide(double X)
{
    return kG0 + kG1 * Fraction(X);
}

double SolutionFluid::Liquid(double T, double X)
{
    X = Fraction(X);
    return (kCl0 + kCl1 * X) * (T - 32.0) - kDl * X;
}

double SolutionFluid::Vapour(double T, double X)
{
    return kL + kCv * (T - 32.0) - kDv * Fraction(X);
}

double SolutionFluid::TwoPhaseH(double P, double q, double X)
{
    const double tb = Bubble(P, X);
    return (1.0 - q) * Liquid(tb, X) + q * Vapour(tb + Glide(X), X);
}

TXP SolutionFluid::HPtoTXP(HP state, const std::string&, int unit, double X)
{
    ++calls_;
    const double P = state.P;
    // Tested before Bubble takes the logarithm of P. The call has been counted by then, so failed
    // requests count too.
    if (!Valid(unit, P)) return {kFailed, kFailed, kFailed};
    const double h = state.H;
    const double tb = Bubble(P, X);
    const double td = tb + Glide(X);
    const double hl = Liquid(tb, X);
    const double hv = Vapour(td, X);
    // Liquid() solved for T. Equality belongs here, so a saturated liquid gets quality exactly 0
    // and T = tb.
    if (h <= hl) return {32.0 + (h + kDl * Fraction(X)) / (kCl0 + kCl1 * Fraction(X)), 0.0, P};
    if (h >= hv) return {32.0 + (h - kL + kDv * Fraction(X)) / kCv, 1.0, P};
    // Both single-phase cases have returned, so hl < h < hv and the divisor is positive.
    const double q = (h - hl) / (hv - hl);
    return {tb + q * Glide(X), q, P};
}

double SolutionFluid::PropTXPth(int code, TXP state, const std::string& name, int unit, bool, double X, int flag)
{
    // Only these two codes are served; the count is raised in the method called, so an unsupported
    // code is not counted.
    switch (code) {
    case 0: return PXtoT(name, state.P, state.X, unit, X, flag);
    case 6: return TXtoP(name, state.T, state.X, unit, X, flag);
    default: return kFailed;
    }
}

double SolutionFluid::PXtoH(const std::string&, double P, double q, int unit, double X, int)
{
    ++calls_;
    return Valid(unit, P) ? TwoPhaseH(P, q, X) : kFailed;
}

double SolutionFluid::TXtoP(const std::string&, double T, double q, int unit, double X, int)
{
    ++calls_;
    if (unit != 2) return kFailed;
    // TwoPhaseT solved for ln P. With X = 0.5 and q = 0.5, T = 138.155 gives (138.155 + 40 - 30 -
    // 10) / 30 = 4.605, hence P = 100.
    return std::exp((T - kA - kC * Fraction(X) - q * Glide(X)) / kB);
}

double SolutionFluid::PXtoT(const std::string&, double P, double q, int unit, double X, int)
{
    ++calls_;
    return Valid(unit, P) ? TwoPhaseT(P, q, X) : kFailed;
}

double SolutionFluid::PHtoT(const std::string& name, double P, double h, int unit, double X, int)
{
    return HPtoTXP(HP{h, P}, name, unit, X).T;
}

double SolutionFluid::PHtoX(const std::string& name, double P, double h, int unit, double X, int)
{
    return HPtoTXP(HP{h, P}, name, unit, X).X;
}

double SolutionFluid::PTtoHvap(const std::string&, double P, double T, double, int unit, double X, int)
{
    ++calls_;
    // The phase is not checked: a T below the dew point extrapolates the vapour line. The volume
    // guess is ignored.
    return Valid(unit, P) ? Vapour(T, X) : kFailed;
}

double SolutionFluid::PTtoHliq(const std::string&, double P, double T, int unit, double X, int)
{
    ++calls_;
    return Valid(unit, P) ? Liquid(T, X) : kFailed;
}

double SolutionFluid::PHtoSupSub(const std::string& name, double P, double h, int unit, double X, int)
{
    const TXP s = HPtoTXP(HP{h, P}, name, unit, X);
    // Has to come first, since a failed state carries no usable quality and its P may not suit the
    // logarithm in Bubble.
    if (s.T == kFailed) return kFailed;
    // The sign tells the regions apart: a two-phase state returns minus its quality, such as
    // -0.25, while subcooling and superheat come back as positive temperature differences.
    if (s.X > 0.0 && s.X < 1.0) return -s.X;
    const double tb = Bubble(P, X);
    if (s.X <= 0.0) return tb - s.T;
    return s.T - (tb + Glide(X));
}

}  // namespace comptest
