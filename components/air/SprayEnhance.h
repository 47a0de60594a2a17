#pragma once
// SprayEnhanceHa001 (type 28), "MULTIPLIER\tAir side heat transfer
// enhancement using spray water": the multiplier of a condenser coil's
// air-side heat transfer when condensate is sprayed on it. The evaporating
// water adds its latent heat to the sensible heat the air carries:
//   HAMUL = 1 + me 1050 PERC CONDCORR / (DELTAIR MA 0.24)
// with me = CONDRATE when it is positive, else the evaporation of a pool of
// PANAREA at TCOND into air of WAIRIN by a laminar flat-plate coefficient
// (Re on the side of the pan, Pr 0.7) and the Lewis analogy,
//   me = hc / (0.24 0.8^(2/3)) PANAREA (Ws(TCOND) - WAIRIN) / 14.5.
//   Ports and equations: none; the multiplier is refitted in UpdateModel
//   after each solve (damped from the 17th call of a run) until it moves by
//   0.001 or less.
//   Parameters: 0 PANAREA [ft2], 1 PERC (a fraction), 2 CONDCORR.
//   Variables: 0 AIRVEL [ft/h], 1 TCOND [F], 2 CONDRATE [lb/h], 3 DELTAIR
//     [R], 4 MA [lb/h], 5 WAIRIN, 6 HAMUL (output, 1 where the inputs give no
//     finite multiplier).
//   System file: tests/fixtures/components/SprayEnhanceHa001.sys

#include <array>

#include "base/Component001.h"

class SprayEnhanceHa001 : public Component001 {
public:
    static constexpr int kTypeNumber = 28;
    enum Var { AIRVEL = 0, TCOND, CONDRATE, DELTAIR, MA, WAIRIN, HAMUL };

    SprayEnhanceHa001();
    int UpdateModel(int pass) override;
    std::string GetTitle() const override;

    // The multiplier at the current inputs, before damping.
    double Multiplier() const;

private:
    std::array<SolvVariable, 7> vars_;
    std::array<Parameter, 3> params_;
    double previous_ = 1.0;
};
