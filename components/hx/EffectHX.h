#pragma once
// The simple effectiveness exchangers: one stream (the C_min stream) heated
// or cooled towards the inlet temperature of another by a given
// effectiveness. The stream's specific heat is not solved for: it is a
// reduced variable refreshed between solves from the fluid's property
// function.
//
// EffectHXbase001: the abstract base of the family; no slot of its own.
//
// EffectHXSimple001 (type 51), "Simple Effectiveness Heat Exchanger". It
// takes part in the reduced model through its residuals only.
//   Ports 0 and 1 (stream ports, the same indices): in mass flow Mf,
//     pressure PRESS, temperature Tin1, fraction Humin; out Mf, PRESS,
//     Tout1, Humin.
//   Equations, in row order (cp the reduced variable):
//     0  (Tin1 - TIN0) Mf EFFECT cp - Q                          [Btu/h]
//     1  Tin1 - Q / (cp Mf) - Tout1, and Tin1 - Tout1 without flow  [F]
//   Parameters (int, unset by default): 0 HXTYPE (read by nothing),
//     1 FLDID1 fluid of the stream for FluidCp (0 moist air, 1 water,
//     2 propylene glycol, 3 ethylene glycol, 4 sodium chloride, 5 calcium
//     chloride, 6 methyl alcohol, 7 ethyl alcohol, each with water).
//   Variables (step 0.1): 0 EFFECT [-] (0 .. 1e20), 1 TIN0 inlet temperature
//     of the other stream [F], 2 Mf stream mass flow [lb/h] (0 .. 1e20),
//     3 Tin1 stream inlet temperature [F], 4 Humin humidity ratio or
//     concentration of the stream [lb/lb] (0 .. 1), 5 Tout1 stream exit
//     temperature [F], 6 PRESS stream pressure [psia], 7 Q heat rate
//     [Btu/h].
//   Reduced variable 0: cp [Btu/lb F], 0.36 and fixed at construction.
//   Refit (UpdateModel): cp = FluidCp at the stream's mean temperature (its
//     inlet temperature while the exit is unknown; the previous cp while the
//     inlet is unknown); a change of 0.001 or more is a change ("Update Dev
//     E: " line), averaged with the previous cp from the 17th change of a
//     run on. A failed FluidCp keeps the previous cp, writes an error row and
//     fails the refit (-1).
// System file: tests/fixtures/components/EffectHXSimple001.sys

#include <array>

#include "base/Component001.h"

class EffectHXbase001 : public Component001 {
public:
    EffectHXbase001() = default;
};

class EffectHXSimple001 : public EffectHXbase001 {
public:
    static constexpr int kTypeNumber = 51;
    enum Var { EFFECT = 0, TIN0 = 1, Mf = 2, Tin1 = 3, Humin = 4, Tout1 = 5, PRESS = 6, Q = 7 };
    enum Param { HXTYPE = 0, FLDID1 = 1 };
    static constexpr double kStartCp = 0.36;
    static constexpr double kUpdateTolerance = 0.001;

    EffectHXSimple001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override { return 0; }
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override;
    int Calculate() override { return -1; }
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    // After a solved run: the second-law warning rows (components/SecondLaw.h).
    void CheckSolvedState(int run) override;

    // Specific heat of the C_min stream [Btu/lb F]; FluidCp's failure value
    // (negative) when it fails.
    double CminCp();
    double GetMf() const { return vars_[Mf].Value; }
    int GetMfIndex() const { return vars_[Mf].CurrentIndex; }
    double GetCp() const { return reduced_[0].Value; }
    double GetPreviousCp() const { return previousCp_; }

private:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, 8> vars_;
    std::array<Parameter, 2> params_;
    std::array<SolvVariable, 1> reduced_;
    double previousCp_ = kStartCp;
};
