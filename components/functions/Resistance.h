#pragma once
// Thermal resistances: a heat flow through a resistance between two
// temperatures. No ports, no fluid: the variables are tied to the rest of a
// system by links. Units: F, Btu/h, resistance F per Btu/h, ft, ft2,
// Btu/h ft F, Btu/h ft2 F.
//
// ThermalResistance001 (type 65), "thermal resistance".
//   Equation, row 0: Th - Tl - Q RESISTANCE                       [F]
//   Parameter: 0 TYPE (i, kept, read by no equation).
//   Variables (kind 'r' unless told, -1e20 .. 1e20, step 0.1):
//     0 RESISTANCE [F per Btu/h], 1 Q [Btu/h] (kind 'g'), 2 Th [F], 3 Tl [F].
//   SelfGuess: Q = (Th - Tl)/RESISTANCE, else RESISTANCE = (Th - Tl)/Q; a
//   divisor of 0 guesses nothing.
//   After a solve: a warning row when heat flows from the low to the high
//   temperature (Q (Th - Tl) < 0, a negative resistance), for all three.
//   System file: tests/fixtures/components/ThermalResistance001.sys
//
// ConvResist001 (type 66), "convective thermal resistance": the base's row
// and the convective relation of the resistance to a surface.
//   Equation, row 1: U A - 1/RESISTANCE                           [Btu/h F]
//   Added variables (kind 'g', 0 .. 1e20, step 0.1): 4 A [ft2],
//     5 U [Btu/h ft2 F].
//   SelfGuess: the base's, then with A known RESISTANCE = 1/(U A), or
//   U = 1/(A RESISTANCE); a divisor of 0 guesses nothing.
//   System file: tests/fixtures/components/ConvResist001.sys
//
// CondResist001 (type 67), "Conductive thermal resistance": the base's row
// with RESISTANCE fixed at the spreading resistance of a circular source of
// radius R1 on a convectively cooled circular plate of radius R2
// (SpreadingResistance), set at the build and after every solve; a
// RESISTANCE of the system file is overwritten.
//   Parameters: 0 TYPE (i, "1: spread res"; no equation reads it), 1 R1 [ft],
//     2 R2 [ft], 3 Thick [ft], 4 K [Btu/h ft F], 5 Heff [Btu/h ft2 F].
//   With pi' = 3.1415926, e = R1/R2, tau = Thick/R2, Bi = Heff R2/K:
//     lambda = 1/(e sqrt(pi')) + pi'
//     Phi    = (tanh(lambda tau) + lambda/Bi)/(1 + tanh(lambda tau) lambda/Bi)
//              (Heff 0: its limit 1/tanh(lambda tau))
//     R      = ((1 - e) Phi + e tau)/sqrt(pi')/K/R1/sqrt(pi')
//   K, R1 or R2 not above 0, a Thick below 0, or a resistance that is not
//   finite: -1 with a row (the build fails).
//   System file: tests/fixtures/components/CondResist001.sys

#include <array>

#include "base/Component001.h"
#include "base/UnitConstants.h"

class ThermalResistance001 : public Component001 {
public:
    static constexpr int kTypeNumber = 65;
    enum Var { RESISTANCE = 0, Q = 1, Th = 2, Tl = 3, A = 4, U = 5 };

    ThermalResistance001();

    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

protected:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    Parameter& P(int i) { return params_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, 6> vars_;
    std::array<Parameter, 6> params_;
};

class ConvResist001 : public ThermalResistance001 {
public:
    static constexpr int kTypeNumber = 66;

    ConvResist001();

    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
};

class CondResist001 : public ThermalResistance001 {
public:
    static constexpr int kTypeNumber = 67;
    enum Param { TYPE = 0, R1 = 1, R2 = 2, Thick = 3, K = 4, Heff = 5 };
    // The truncated pi of the resistance formula.
    static constexpr double kPi = units::rounded::kPi;

    CondResist001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    std::string GetTitle() const override;

    // The spreading resistance [F per Btu/h] of the parameters; -1 with a
    // row for geometry that has none.
    double SpreadingResistance();

private:
    // RESISTANCE := SpreadingResistance, fixed; 0 or -1.
    int SetResistance();
};
