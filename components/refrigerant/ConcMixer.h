#pragma once
// Concentration mixers: streams of a two-component working fluid (a
// solution whose concentration changes, as in absorption machines) joined
// or divided with mass, species, energy and pressure balances.
//
// ConcMixer001 (type 58), "MIXER OR SPLITTER WITH CONCENTRATION CHAGNE"
// (title typo kept):
//   Ports: with MIXorSPLIT = 1 (mixer) branches 0 and 1 are the inlets
//     (port 0 branch 0, any other port branch 1) and the total the outlet;
//     with any other value (splitter) the total is the inlet and the
//     branches the outlets. Concentrations have no port: link them.
//   Equations, in row order (identical in both modes):
//     0  f1 + f0 - ft                                           [lb/h]
//     1  f1 H1 + f0 H0 - Q - ft Ht                              [Btu/h]
//     2  P0 - P1                                                [psid]
//     3  (P1 + P0) 0.5 - DP - Pt                                [psid]
//     4  f1 X1 + X0 f0 - ft Xt                                  [lb/h]
//     5  Tdew(P0; X0) - TSAT0                                   [F]
//   Row 5 (and its guesses) is left out by the liquid-desiccant mixer
//   (type 122), which derives from this class.
//   Parameter: 0 MIXorSPLIT (kind 'i', no unit).
//   Variables (kind 'r', -1e20 .. 1e20, step 0.1): 0 flow_rate_0,
//     1 flow_rate_1, 2 flow_rate_tot [lb/h]; 3 H0, 4 H1, 5 Htot [Btu/lb];
//     6 P0, 7 P1, 8 Ptot [psia]; 9 X0, 10 X1, 11 Xtot concentrations [-];
//     12 Q process heat removed [Btu/h]; 13 DP [psid]; 14 TSAT0 dew
//     temperature of branch 0 [F].
//   Properties: the side-0 fluid object in English units, at each port's
//   concentration. With no flow the guessed mixed enthalpy and
//   concentration are the plain means of the branches.
//   System file: tests/fixtures/components/ConcMixer001.sys
//
// ConcMixer002 (type 59), "MIXER OR SPLITTER WITH CONCENTRATION CHAGNE;
// USUALLY USED FOR ABSORBER OR GENERATOR": adds the port temperatures,
// bubble temperatures, subcooling and qualities.
//   Equations: rows 0-5 above, then
//     6  T(H0, P0; X0) - T0                                     [F]
//     7  T(H1, P1; X1) - T1                                     [F]
//     8  T(Ht, Pt; Xt) - Ttot                                   [F]
//     9  Tbubble(P1; X1) - TSAT1                                [F]
//    10  Tbubble(Pt; Xt) - TSATTOT                              [F]
//    11  SupSub(P1, H1; X1) - SUB1                              [R]
//    12  SupSub(Pt, Ht; Xt) - SUBTOT                            [R]
//   Rows 6-8 also write the port's quality into Quality0, Quality1 or
//   Qualitytot and fix it. Rows 5-12 have forward-difference partials
//   (0.1 psia, 0.1 Btu/lb, 0.01 in concentration).
//   Variables: 0-14 above, 15 T0, 16 T1, 17 Ttot, 18 TSAT1, 19 TSATTOT [F],
//     20 SUB1, 21 SUBTOT [R] (negative: minus the quality), 22 Quality0,
//     23 Quality1, 24 Qualitytot (kind 'o').
//   System file: tests/fixtures/components/ConcMixer002.sys
//
// LetCoefficients fails with a row when side 0 has no fluid object: every
// row from 5 on asks it.

#include <array>

#include "base/Component001.h"
#include "components/refrigerant/EnglishFluid.h"

class ConcMixer001 : public Component001 {
public:
    static constexpr int kTypeNumber = 58;
    static constexpr int kDesiccantMixerType = 122;
    static constexpr int kMaxParameters = 2;
    static constexpr int kMaxVariables = 25;
    // Forward-difference steps of the property rows.
    static constexpr double kPressureStep = 0.1;
    static constexpr double kEnthalpyStep = 0.1;
    static constexpr double kConcentrationStep = 0.01;

    enum Var {
        F0 = 0, F1, Ft, H0, H1, Ht, P0, P1, Pt, X0, X1, Xt, Q, DP, TSAT0,
        T0, T1, Ttot, TSAT1, TSATTOT, SUB1, SUBTOT, Quality0, Quality1, Qualitytot
    };

    ConcMixer001();

    int LetCoefficients() override;
    int GetHinID(int port) override;
    int GetHoutID(int port) override;
    int GetPinID(int port) override;
    int GetPoutID(int port) override;
    int GetMrinID(int port) override;
    int GetMroutID(int port) override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

    bool IsMixer() const { return params_[0].IntValue == 1; }

protected:
    // The branch variable of a port (0 for port 0, 1 for any other).
    static int Branch(int first, int port) { return port == 0 ? first : first + 1; }
    bool HasSaturationRow() const { return TypeID != kDesiccantMixerType; }
    // The side-0 fluid at concentration X.
    refrigerant::EnglishFluid Fluid(double X) const { return {*FluidObject0, SubstanceName0, X}; }
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, kMaxVariables> vars_;
    std::array<Parameter, kMaxParameters> params_;
};

class ConcMixer002 : public ConcMixer001 {
public:
    static constexpr int kTypeNumber = 59;

    ConcMixer002();

    int UpdateModel(int) override { return 0; }
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

private:
    // Temperature [F] and quality of (H, P) at concentration X.
    double PortTemperature(double H, double P, double X, double& quality);
    double PortTemperature(double H, double P, double X)
    {
        double quality = 0.0;
        return PortTemperature(H, P, X, quality);
    }
    // Enthalpy guess of a port at (P, T, X) by its phase.
    double EnthalpyGuess(double P, double T, double X, double& bubble);
};
