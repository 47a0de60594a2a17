#pragma once
// Property probes: small components that tie state variables of a system
// together through one fluid-property relation, so that a subcooling, a
// superheat, a temperature and quality or the properties of a state are
// solved with the rest of the network. English units (psia, F, Btu/lb); no
// ports; never computed directly (they keep their rows in the reduced
// model). The refrigerant probes call the side-0 fluid object with the
// component's side-0 substance name.
//
// PHtoSUBCOOLING001 (type 4), "PROPERTY\tP-H TO SUBCOOLING IN [F]":
//   Equation, row 0: SupSub(P, H) - subc                          [F]
//   where SupSub is the subcooling of a subcooled state, the superheat of a
//   superheated one, minus the quality inside the two-phase region.
//   Variables: 0 P [psia] (r, 0 .. 1e20), 1 H [Btu/lb] (r), 2 subc [R]
//     (g, -1 .. 1000). SelfGuess: subc 10.
//   PSubtoH(P, subcooling): the enthalpy of that subcooling (-1 .. 0: of
//   the saturated state of quality -value), 0 for anything below -1.
//   System file: tests/fixtures/components/PHtoSUBCOOLING001.sys
//
// PHtoSuperheat001 (type 5), "PROPERTY\tP-H TO SUPERHEAT IN [F]": the same
// relation (both share PHSupSubProbe) with 2 supc [R] (g, -1 .. 1e20);
// PSuptoH(P, superheat).
//   System file: tests/fixtures/components/PHtoSuperheat001.sys
//
// PHtoTX001 (type 43), "PROPERTY\tP-H TO TEMPERATURE AND QUALITY":
//   Parameter: 0 Substance (i; -1 refrigerant 0, -2 refrigerant 1, 0 air,
//     1 .. 7 coolants): the side-0 fluid.
//   Variables: 0 P [psia] (r, 0 .. 1e20), 1 H [Btu/lb] (r), 2 T [F] (r),
//     3 X quality (o, 0 .. 1; computed).
//   Equation, row 0: T(H, P) - T, unless T is an output (kind 'o': T and X
//   computed from P and H after every solve) or T and P are both given (H
//   and X computed from them, with X 1 above the dew temperature, 0 below
//   the bubble temperature and linear in T between; computed again in the
//   first SelfGuess, once the fluid of Substance is linked, and after every
//   solve).
//   System file: tests/fixtures/components/PHtoTX001.sys
//
// PtoTdew001 (type 8), "PROPERTY\tPressure-saturation temperature conversion":
//   with Pa = P + 14.696 when GAUGEP is 1 (else Pa = P) and Q = Quality:
//   Equations: 0 Tsat - Tsat(Pa, Q) [F]; 1 H(Pa, Q) - Enthalpy [Btu/lb].
//   Parameter: 0 GAUGEP (i, 1 gauge pressure).
//   Variables: 0 P [psia] (r, 0 .. 10000), 1 Tsat [F] (r, -200 .. 1000),
//     2 Quality (i, 1 given), 3 Concentration (o, -1 given), 4 Enthalpy
//     [Btu/lb] (r); outputs after every solve (o, 0 given): 5 SpecVolume
//     [ft3/lb], 6 Entropy [Btu/lb-R], 7 IntEnergy [Btu/lb], 8 Density
//     [lb/ft3], 9 K [Btu/h-ft-F], 10 Visc [lbm/ft h], 11 Cp [Btu/lb-R],
//     12 SurTension [lbf/ft], 13 PrandtlNum, 14 KineVisc [ft2/h], all of
//     the saturated state.
//   System file: tests/fixtures/components/PtoTdew001.sys
//
// PTSup001 (type 97), "PROPERTY\tPressure-temperature-superheat or
// subcooling conversion":
//   Equation, row 0: T - Tdew(Pa) - SUBSUP with isSUPERHEAT 1, else
//   Tbubble(Pa) - T - SUBSUP                                          [F]
//   Parameters: 0 GAUGEP (i, 0), 1 isSUPERHEAT (i).
//   Variables: 0 P [psia] (r, 0 .. 10000), 1 T [F] (r, -200 .. 1000),
//     2 SUBSUP [R] (r), 3 Concentration (o, -1 given); outputs after every
//     solve (o) 4 Enthalpy [Btu/lb] and 5 .. 14 as PtoTdew001, of the
//     single-phase state at (Pa, T) (vapour from the dew temperature up).
//   SelfGuess: P 100, T 80, SUBSUP 10.
//   System file: tests/fixtures/components/PTSup001.sys
//
// PTCH001 (type 92), "PROPERTY\tPressure-temperature-enthalpy-concentration
// conversion": moist air or a coolant through the English-unit property
// functions.
//   Equation, row 0: h(T, CONC, Pa) - H                           [Btu/lb]
//   Parameters: 0 Substance (i, 0 air, 1 .. 7 coolants), 1 WBID (i, 0
//     coolant concentration, 1 RH, 2 humidity ratio, 3 wet bulb [F]: taken
//     to a humidity ratio first), 2 GAUGEP (i, 0).
//   Variables: 0 P [psia] (r, 0 .. 1e20), 1 H [Btu/lb] (r), 2 T [F] (r),
//     3 CONC (r, by WBID); outputs after every solve (o): 4 SpecVol
//     [ft3/lb], 5 Cp [Btu/lb-R], 6 K [Btu/h-ft-F], 7 Visc [lbm/ft h],
//     8 FreezeTemp [F].
//   A Substance outside 0 .. 7 fails the build with a row.
//   System file: tests/fixtures/components/PTCH001.sys

#include <array>

#include "base/Component001.h"
#include "components/refrigerant/EnglishFluid.h"

// The relation the subcooling and superheat probes share; they differ in
// the key, the bounds and the title.
class PHSupSubProbe : public Component001 {
public:
    enum Var { P = 0, H = 1, S = 2 };

    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;

    int LetCoefficients() override
    {
        return RefrigerantObjectsReady("PHSupSubProbe::LetCoefficients") ? 0 : -1;
    }

protected:
    PHSupSubProbe(int type, const char* key, const char* description, double upper);
    refrigerant::EnglishFluid Fluid() { return {*FluidObject0, SubstanceName0}; }

    std::array<SolvVariable, 3> vars_;
};

class PHtoSUBCOOLING001 : public PHSupSubProbe {
public:
    static constexpr int kTypeNumber = 4;

    PHtoSUBCOOLING001();
    std::string GetTitle() const override;

    double PSubtoH(double P, double subcooling);
};

class PHtoSuperheat001 : public PHSupSubProbe {
public:
    static constexpr int kTypeNumber = 5;

    PHtoSuperheat001();
    std::string GetTitle() const override;

    double PSuptoH(double P, double superheat);
};

class PHtoTX001 : public Component001 {
public:
    static constexpr int kTypeNumber = 43;
    enum Var { P = 0, H = 1, T = 2, X = 3 };

    PHtoTX001();

    int LetCoefficients() override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

private:
    refrigerant::EnglishFluid Fluid() { return {*FluidObject0, SubstanceName0}; }
    bool TIsOutput() const;
    // H and X of the given T and P.
    void StateOfTP();

    std::array<SolvVariable, 4> vars_;
    std::array<Parameter, 1> params_;
};

class PtoTdew001 : public Component001 {
public:
    static constexpr int kTypeNumber = 8;
    static constexpr double kAtmosphere = 14.696;  // [psia] added to a gauge pressure
    enum Var {
        P = 0, Tsat = 1, Quality = 2, Concentration = 3, Enthalpy = 4, SpecVolume = 5, Entropy = 6,
        IntEnergy = 7, Density = 8, K = 9, Visc = 10, Cp = 11, SurTension = 12, PrandtlNum = 13, KineVisc = 14
    };

    PtoTdew001();

    int LetCoefficients() override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

private:
    refrigerant::EnglishFluid Fluid() { return {*FluidObject0, SubstanceName0, concentration_}; }
    double Pa() const { return vars_[P].Value + offset_; }

    std::array<SolvVariable, 15> vars_;
    std::array<Parameter, 1> params_;
    double offset_ = 0.0;
    double concentration_ = -1.0;
};

class PTSup001 : public Component001 {
public:
    static constexpr int kTypeNumber = 97;
    enum Var { P = 0, T = 1, SUBSUP = 2, Concentration = 3, Enthalpy = 4 };

    PTSup001();

    int LetCoefficients() override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

private:
    refrigerant::EnglishFluid Fluid() { return {*FluidObject0, SubstanceName0, concentration_}; }
    double Pa() const { return vars_[P].Value + offset_; }
    bool IsSuperheat() const { return params_[1].IntValue == 1; }

    std::array<SolvVariable, 15> vars_;
    std::array<Parameter, 2> params_;
    double offset_ = 0.0;
    double concentration_ = -1.0;
};

class PTCH001 : public Component001 {
public:
    static constexpr int kTypeNumber = 92;
    enum Var { P = 0, H = 1, T = 2, CONC = 3, SpecVol = 4, Cp = 5, K = 6, Visc = 7, FreezeTemp = 8 };
    enum Param { Substance = 0, WBID = 1, GAUGEP = 2 };

    PTCH001();

    int LetCoefficients() override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

private:
    // A property function of the substance at (T, CONC, Pa), with a wet
    // bulb of moist air taken to its humidity ratio first.
    double Property(double (*function)(double, double, double, int, int), double T, double conc, double Pa) const;
    double Pa() const { return vars_[P].Value + offset_; }

    std::array<SolvVariable, 9> vars_;
    std::array<Parameter, 3> params_;
    double offset_ = 0.0;
    int substance_ = 0;
    int wbid_ = 0;
};
