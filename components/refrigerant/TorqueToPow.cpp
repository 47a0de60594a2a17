/*
 * Links torque, speed and power through one product with a constant multiplier. LetCoefficients
 * rejects an unset multiplier, SelfGuess fills in one missing quantity from the other two, and the
 * solver then works with the residual and its slopes. In reduced mode Calculate gives the power
 * directly instead.
 */
#include "components/refrigerant/TorqueToPow.h"

#include <cmath>

#include "components/refrigerant/RefrigerantUnits.h"

using namespace refrigerant;

TorqueToPow001::TorqueToPow001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(1);
    params_[0].Define('d', kNoUnit, "MUL", "Multiplier");
    vars_[TORQUE].Define('r', kNoUnit, "TORQUE", "Torque");
    vars_[TORQUE].SetBounds(false, -1e20, 1e20, 0.1);
    vars_[SPEED].Define('r', kRpm, "SPEED", "Rotational speed");
    vars_[SPEED].SetBounds(false, -1e20, 1e20, 0.1);
    vars_[POW].Define('r', kWatt, "POW", "Power");
    vars_[POW].SetBounds(true, -1e20, 1e20, 0.1);
}

int TorqueToPow001::LetCoefficients()
{
    // Unset is a sentinel value, matched within 0.1 rather than exactly. A multiplier of 0 passes,
    // which is why SelfGuess tests its divisors.
    if (std::fabs(Mul() - Parameter::kUnsetDouble) <= 0.1) {
        GetLog().RaiseError("TorqueToPow001::LetCoefficients", "MUL is unset");
        return -1;
    }
    return 0;
}

int TorqueToPow001::SelfGuess()
{
    SolvVariable& torque = vars_[TORQUE];
    SolvVariable& speed = vars_[SPEED];
    SolvVariable& power = vars_[POW];
    if (Known(torque) && Known(speed) && Known(power)) return 0;
    if (Known(torque) && Known(speed)) {
        power.SetGuess(speed.Value * torque.Value * Mul());
        return 0;
    }
    // From here at most one of torque and speed is known, so without the power nothing can be
    // derived.
    if (!Known(power)) return -1;
    // A zero product would make the guess infinite: leave it to others.
    if (Known(speed)) {
        const double d = Mul() * speed.Value;
        if (d == 0.0) return -1;
        torque.SetGuess(power.Value / d);
        return 0;
    }
    if (Known(torque)) {
        const double d = Mul() * torque.Value;
        if (d == 0.0) return -1;
        speed.SetGuess(power.Value / d);
        return 0;
    }
    return -1;
}

int TorqueToPow001::Calculate()
{
    // Outside reduced mode the power is left to the residual row.
    if (!ReducedMode) return 0;
    SetDirectOutput(vars_[POW], vars_[SPEED].Value * vars_[TORQUE].Value * Mul());
    return 0;
}

int TorqueToPow001::CalcResiduals()
{
    Residual[0] = vars_[SPEED].Value * Mul() * vars_[TORQUE].Value - vars_[POW].Value;
    return 0;
}

// Each factor's slope is the product of the others: with MUL 0.1, torque 10 and speed 3000, the
// torque slope is 300 and the speed slope 1. At zero speed the row no longer responds to torque.
int TorqueToPow001::GetPartials(PartialMatrix& partials)
{
    partials.SetPartial(vars_[POW].CurrentIndex, -1.0);
    partials.SetPartial(vars_[TORQUE].CurrentIndex, Mul() * vars_[SPEED].Value);
    partials.SetPartial(vars_[SPEED].CurrentIndex, Mul() * vars_[TORQUE].Value);
    partials.NextEquation();
    return 0;
}

std::string TorqueToPow001::GetTitle() const
{
    return "TORQUE\tTorque to power calculation, power = torque*speed*multiplier";
}
