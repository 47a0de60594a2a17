/*
 * Ties an exchanger's conductance UA to its effectiveness through the number of transfer units,
 * for a single-phase stream against a side of infinite capacity. The constructor lays down the
 * variable records and SelfGuess supplies starting values. CalcResiduals and GetPartials then give
 * the solver the same two equations in the same order. In reduced mode Calculate evaluates both
 * equations explicitly instead.
 */
#include "components/hx/ENTU.h"

#include <cmath>

#include "components/hx/HXSupport.h"
#include "components/refrigerant/RefrigerantUnits.h"

using namespace refrigerant;

ENTU001::ENTU001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, {});
    SetResidualCount(2);
    const hx::VarRow rows[] = {
        {UA, 'r', kNoUnit, "UA", false, 0, 1e20, 0.1, "UA Btu/h/F"},
        {Mf, 'r', kNoUnit, "Mf", false, 0, 1e20, 0.1, "mass flow rate at single-phase side- side 1 [lbm/h]"},
        {Cp, 'r', kNoUnit, "Cp", false, 0, 1e20, 0.1, "single phase fluid specific heat, [Btu/lb/F]"},
        {NTU, 'r', kNoUnit, "NTU", true, 0, 1e20, 0.1, "Number of transfer units, [-]"},
        {Effect, 'r', kNoUnit, "Effect", true, 0, 10.0, 0.001, "two-phase effectiveness, [-]"},
    };
    hx::DefineRows(vars_, rows);
}

int ENTU001::CalcResiduals()
{
    const double ntu = V(NTU).Value;
    Residual[0] = V(Cp).Value * V(Mf).Value * ntu - V(UA).Value;
    Residual[1] = 1.0 - std::exp(-ntu) - V(Effect).Value;
    return 0;
}

int ENTU001::GetPartials(PartialMatrix& partials)
{
    const double ntu = V(NTU).Value;
    const double cp = V(Cp).Value;
    const double mf = V(Mf).Value;
    partials.SetPartial(V(NTU).CurrentIndex, cp * mf);
    partials.SetPartial(V(Mf).CurrentIndex, ntu * cp);
    partials.SetPartial(V(Cp).CurrentIndex, ntu * mf);
    partials.SetPartial(V(UA).CurrentIndex, -1.0);
    // Closes the slopes of Residual[0]; what follows belongs to Residual[1]. The two methods must
    // keep the same row order.
    partials.NextEquation();
    partials.SetPartial(V(NTU).CurrentIndex, std::exp(-ntu));
    partials.SetPartial(V(Effect).CurrentIndex, -1.0);
    partials.NextEquation();
    return 0;
}

int ENTU001::SelfGuess()
{
    if (!Known(V(Mf)) || !Known(V(Cp))) return 0;
    V(Effect).SetGuess(0.7);
    // Effect is read back because a given value stands against the guess. With 0.7, NTU = -ln(0.3)
    // = 1.204, and with Cp 1 and Mf 1000 UA becomes 1204.
    const double effect = V(Effect).Value;
    // Written as a negation so that a nan is also turned away before the logarithm.
    if (!(effect < 1.0)) {
        GetLog().RaiseWarning("ENTU001::SelfGuess", "an Effect of 1 or more has no finite NTU: no NTU and UA guesses");
        return 0;
    }
    const double ntu = -std::log(1.0 - effect);
    V(NTU).SetGuess(ntu);
    V(UA).SetGuess(V(Cp).Value * V(Mf).Value * ntu);
    return 0;
}

int ENTU001::Calculate()
{
    if (!ReducedMode) return 0;
    const double ntu = hx::PerFlow(V(UA).Value, V(Cp).Value * V(Mf).Value);
    SetDirectOutput(V(NTU), ntu);
    SetDirectOutput(V(Effect), 1.0 - std::exp(-ntu));
    return 0;
}

std::string ENTU001::GetTitle() const
{
    return "HEX\tNTU-Eeffectiveness mode with two-phase at one side";
}
