#pragma once
// TorqueToPow001 (type 27), "TORQUE\tTorque to power calculation, power =
// torque*speed*multiplier": ties a shaft power to torque and speed; the
// multiplier carries the unit conversion (for torque in N m and speed in
// RPM to power in W, MUL = 2 pi / 60).
//   Ports: none. Fluid: none.
//   Equation, row 0: SPEED MUL TORQUE - POW                     [W]
//   Parameter: 0 MUL multiplier (no unit); LetCoefficients fails with a
//     row while it is unset.
//   Variables (kind 'r', -1e20 .. 1e20, step 0.1): 0 TORQUE (no unit),
//     1 SPEED [RPM], 2 POW [W] (computed output).
//   SelfGuess: POW from TORQUE and SPEED; TORQUE or SPEED from POW and the
//   other one unless the product it divides by is 0 (then no guess, -1).
//   System file: tests/fixtures/components/TorqueToPow001.sys

#include <array>

#include "base/Component001.h"

class TorqueToPow001 : public Component001 {
public:
    static constexpr int kTypeNumber = 27;
    enum Var { TORQUE = 0, SPEED = 1, POW = 2 };

    TorqueToPow001();

    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

private:
    double Mul() const { return params_[0].Value; }

    std::array<SolvVariable, 3> vars_;
    std::array<Parameter, 1> params_;
};
