/*
 * Supplies one equation, UA times a mean temperature difference minus Q, with the mean either
 * arithmetic or logarithmic as LogMeanForm decides. CalcResiduals and GetPartials test the same
 * switch and, in the logarithmic form, both go through Difference and LogMean, so the slopes match
 * the residual. SelfGuess seeds Q beforehand, and ProcessOutputs copies the result to QFINAL.
 */
#include "components/hx/UAATD.h"

#include <cmath>

#include "components/SecondLaw.h"
#include "components/hx/HXSupport.h"
#include "components/refrigerant/RefrigerantUnits.h"

using namespace refrigerant;

UAATD001::UAATD001()
{
    TypeID = kTypeNumber;
    NeverReduced = true;
    LetRecords(vars_, params_);
    SetResidualCount(1);
    params_[0].Define('i', kNoUnit, "TYPE", "correlation type: 0=arithmetic average DT; 1=log mean DT");

    const hx::VarRow rows[] = {
        {UA, 'g', kNoUnit, "UA", false, -1e20, 1e20, 0.1, "UA heat transfer unit, [Btu/h/R]"},
        {Q, 'r', kBtuPerHour, "Q", false, -1e20, 1e20, 0.1, "heat transfer rate, [Btu/h]"},
        {TcEND1, 'r', kFahrenheit, "TcEND1", false, -1e20, 1e20, 0.1, "temperature at end 1, cold side, [F]"},
        {TcEND2, 'r', kFahrenheit, "TcEND2", false, -1e20, 1e20, 0.1, "temperature at end 2, cold side, [F]"},
        {ThEND1, 'r', kFahrenheit, "ThEND1", false, -1e20, 1e20, 0.1, "temperature at end 1, hot side, [F]"},
        {ThEND2, 'r', kFahrenheit, "ThEND2", false, -1e20, 1e20, 0.1, "temperature at end 2, hot side, [F]"},
        {QFINAL, 'o', kBtuPerHour, "QFINAL", false, -1e20, 1e20, 0.1, "final heat transfer rate after converged [Btu/h]"},
    };
    hx::DefineRows(vars_, rows);
}

double UAATD001::LogMean(double a1, double a2, double& dA1, double& dA2)
{
    // A difference of zero would make the logarithm infinite, so both ends are floored first.
    a1 = std::fmax(a1, kMinDifference);
    a2 = std::fmax(a2, kMinDifference);
    const double mean = 0.5 * (a1 + a2);
    const double d = a2 - a1;
    // For equal ends the closed form is 0/0, hence the separate branch.
    if (std::fabs(d) <= kEqualDifferences * mean) {
        // The series of the log mean about equal differences is symmetric:
        // mean - d^2 / (12 mean) + ..., so both slopes are 1/2 to first order.
        dA1 = 0.5;
        dA2 = 0.5;
        return mean;
    }
    // log1p keeps the digits of ln(a2 / a1) while the ends nearly agree;
    // far apart, the ratio itself is exact enough.
    const double l = std::fabs(d) < 0.5 * a1 ? std::log1p(d / a1) : std::log(a2 / a1);
    // With ends of 10 and 20, d = 10 and l = 0.693, so the mean is 14.43.
    const double lmtd = d / l;
    // Quotient rule on d / l, where a1 enters both d and l. For ends of 10 and 20 the slopes are
    // about 0.639 and 0.402: the smaller end has the stronger pull.
    dA1 = (d / a1 - l) / (l * l);
    dA2 = (l - d / a2) / (l * l);
    return lmtd;
}

namespace {

// |x| floored as in the log mean, with its slope in x (0 on the floor).
double Difference(double x, double& slope)
{
    // The value returned is the plain magnitude, and LogMean applies the floor; just the slope is
    // zeroed here. For x = -5 the result is 5 with slope -1.
    const double a = std::fabs(x);
    slope = a > UAATD001::kMinDifference ? (x > 0.0 ? 1.0 : -1.0) : 0.0;
    return a;
}

}  // namespace

int UAATD001::CalcResiduals()
{
    const double ua = V(UA).Value;
    const double q = V(Q).Value;
    if (!LogMeanForm()) {
        // Half the sum of the two end differences. Hot ends of 100 and 80 against cold ends of 60
        // and 70 give 25, so UA = 1000 balances Q = 25000. The sign is kept here, unlike in the
        // logarithmic form.
        Residual[0] = (V(ThEND2).Value + V(ThEND1).Value - V(TcEND1).Value - V(TcEND2).Value) * ua * 0.5 - q;
        return 0;
    }
    double s1 = 0.0, s2 = 0.0, d1 = 0.0, d2 = 0.0;
    const double a1 = Difference(V(ThEND1).Value - V(TcEND1).Value, s1);
    const double a2 = Difference(V(ThEND2).Value - V(TcEND2).Value, s2);
    Residual[0] = ua * LogMean(a1, a2, d1, d2) - q;
    return 0;
}

int UAATD001::GetPartials(PartialMatrix& partials)
{
    const double ua = V(UA).Value;
    if (!LogMeanForm()) {
        partials.SetPartial(V(Q).CurrentIndex, -1.0);
        partials.SetPartial(V(UA).CurrentIndex,
                            (V(ThEND2).Value + V(ThEND1).Value - V(TcEND1).Value - V(TcEND2).Value) * 0.5);
        partials.SetPartial(V(ThEND1).CurrentIndex, 0.5 * ua);
        partials.SetPartial(V(ThEND2).CurrentIndex, 0.5 * ua);
        partials.SetPartial(V(TcEND1).CurrentIndex, -0.5 * ua);
        partials.SetPartial(V(TcEND2).CurrentIndex, -0.5 * ua);
        partials.NextEquation();
        return 0;
    }
    double s1 = 0.0, s2 = 0.0, d1 = 0.0, d2 = 0.0;
    const double a1 = Difference(V(ThEND1).Value - V(TcEND1).Value, s1);
    const double a2 = Difference(V(ThEND2).Value - V(TcEND2).Value, s2);
    const double lmtd = LogMean(a1, a2, d1, d2);
    partials.SetPartial(V(Q).CurrentIndex, -1.0);
    partials.SetPartial(V(UA).CurrentIndex, lmtd);
    // Chain rule through the magnitude: hot and cold temperatures move the difference in opposite
    // directions, so their entries are equal and opposite. At the floor the slope is 0 and the end
    // has no influence.
    partials.SetPartial(V(ThEND1).CurrentIndex, ua * d1 * s1);
    partials.SetPartial(V(TcEND1).CurrentIndex, -ua * d1 * s1);
    partials.SetPartial(V(ThEND2).CurrentIndex, ua * d2 * s2);
    partials.SetPartial(V(TcEND2).CurrentIndex, -ua * d2 * s2);
    partials.NextEquation();
    return 0;
}

int UAATD001::SelfGuess()
{
    // The guess needs all five values; if one is missing, Q keeps what it has.
    for (int i : {UA, TcEND1, TcEND2, ThEND1, ThEND2})
        if (!Known(V(i))) return 0;
    // The arithmetic mean serves as the starting point for both forms: ends of 10 and 20 give 15
    // against a log mean of 14.43.
    const double mean = (V(ThEND2).Value + V(ThEND1).Value) / 2.0 - (V(TcEND2).Value + V(TcEND1).Value) / 2.0;
    V(Q).SetGuess(mean * V(UA).Value);
    return 0;
}

int UAATD001::ProcessOutputs()
{
    // QFINAL appears in no equation, so it is filled from the solved Q.
    V(QFINAL).Value = V(Q).Value;
    V(QFINAL).SetFixed(true);
    return 0;
}

std::string UAATD001::GetTitle() const
{
    return "HEX\tAVERAGE TEMPERATURE DIFFERENCE OR LMTD MODEL";
}

void UAATD001::CheckSolvedState(int run)
{
    // At either end the hot stream stays above the cold one.
    secondlaw::Check(*this, run, secondlaw::NoCross(V(ThEND1).Value, V(TcEND1).Value, "the hot stream at end 1"));
    secondlaw::Check(*this, run, secondlaw::NoCross(V(ThEND2).Value, V(TcEND2).Value, "the hot stream at end 2"));
}
