#pragma once
// ENTU001 (type 12), "HEX\tNTU-Eeffectiveness mode with two-phase at one
// side" (title as system files and templates carry it): the conductance of
// an exchanger whose other side changes phase (infinite capacity, Cr = 0)
// tied to its effectiveness. No ports and no property calls.
//
//   Equations, in row order:
//     0  Cp Mf NTU - UA                                         [Btu/h F]
//     1  1 - exp(-NTU) - Effect                                 [-]
//   Parameters: none.
//   Variables (kind 'r', no unit records, step 0.1; Effect 0.001):
//     0 UA [Btu/h F] (0 .. 1e20), 1 Mf side-1 mass flow [lb/h] (0 .. 1e20),
//     2 Cp side-1 specific heat [Btu/lb F] (0 .. 1e20), 3 NTU [-] (computed
//     output, 0 .. 1e20), 4 Effect [-] (computed output, 0 .. 10).
//   Direct calculation: NTU = UA / (Cp Mf) (0 without flow), Effect =
//   1 - exp(-NTU).
//   Guesses: with Mf and Cp known, Effect 0.7 and NTU = -ln(1 - Effect),
//   UA = Cp Mf NTU; a given Effect of 1 or more has no finite NTU: a warning
//   row and no NTU or UA guess.
// System file: tests/fixtures/components/ENTU001.sys

#include <array>

#include "base/Component001.h"

class ENTU001 : public Component001 {
public:
    static constexpr int kTypeNumber = 12;
    enum Var { UA = 0, Mf = 1, Cp = 2, NTU = 3, Effect = 4 };

    ENTU001();

    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

private:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, 5> vars_;
};
