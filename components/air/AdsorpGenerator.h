#pragma once
// One bed of adsorbent that gives off refrigerant vapour (a desorber,
// DESORB 1) or takes it up (an adsorber) through one refrigerant port,
// while heat is exchanged with an outside medium. Quasi-steady within a time
// step; between steps NextStep advances the bed's refrigerant weight and its
// energy balance, (T0 - T1)(cp M + Chx) = q dt with q the net heat rate that
// cools the bed, until the bed reaches ENDREFRWEIGHT. English units: F,
// psia, lb, lb/h, Btu/lb, Btu/h; steps in s on the records. Pe is the
// adsorbent's equilibrium vapour pressure at (TS, CONCEN), L the latent heat
// of the vapour (the material's heat of adsorption for types 3, 4 and the
// reactions; the refrigerant's own latent heat for types 0 to 2), hg the
// saturated vapour at Pe; the refrigerant is the side-0 fluid object.
//
// AdsorpGenerator001 (type 61), "Adsortion asorber or desorber":
//   Ports: the refrigerant port is the outlet of a desorber and the inlet of
//     an adsorber: H0, Pvap, MF.
//   Equations, in row order (2 rows for the reaction types TYPE <= -100):
//     0  Pe - Pvap                                                [psia]
//     1  Q_LAT - L MF                                             [Btu/h]
//     2  Q_SEN - (H0 - hg(Pe)) MF                                 [Btu/h]
//     3  Tsat(Pvap) - TS0                                         [F]
//     4  superheat(Pvap, H0) - SUP0                               [R]
//   Parameters: 0 DESORB, 1 TYPE (0, 1, 2 band adsorbents, 3 and 4 salts,
//     -101 and -100 reactions), 2 Table2D (the 2-D table of type 4), 3
//     MATERIALWEIGHT, 4 INIREFRWEIGHT, 5 ENDREFRWEIGHT [lb], 6 DTMAX [F], 7
//     DWMAX [lb], 8 HXWEIGHT [lb], 9 CPHX [Btu/lb/R], 10 STEADYSTATE.
//   Variables: 0 CONCEN, 1 MF [lb/h], 2 TS [F], 3 H0 [Btu/lb], 4 Pvap
//     [psia], 5 TS0 [F], 6 SUP0 [R], 7 Q_TOT [Btu/h] (desorber positive), 8
//     Qratio, 9 Q_SEN, 10 Q_LAT [Btu/h], 11 EXTRAREFRLOSS [lb/h], 12
//     vINIREFRWEIGHT, 13 vENDREFRWEIGHT [lb], 14 vTIMESTEP [s].
//   System file: tests/fixtures/components/AdsorpGenerator001.sys
//
// AdsorpGenerator002 (type 76), "Adsortion asorber or desorber with mass
// transfer driving term": one more row, K As dP - MF with dP = Pvap - Prefr
// (desorber) or Prefr - Pvap; variables 15 K [lb/h/psi/ft2], 16 As [ft2], 17
// Prefr [psia], the port pressure.
//   System file: tests/fixtures/components/AdsorpGenerator002.sys

#include <array>
#include <string>

#include "base/Component001.h"
#include "components/refrigerant/EnglishFluid.h"

class AdsorpGenerator001 : public Component001 {
public:
    static constexpr int kTypeNumber = 61;
    enum Param {
        DESORB = 0, TYPE, Table2D, MATERIALWEIGHT, INIREFRWEIGHT, ENDREFRWEIGHT, DTMAX, DWMAX, HXWEIGHT, CPHX,
        STEADYSTATE
    };
    enum Var {
        CONCEN = 0, MF, TS, H0, Pvap, TS0, SUP0, Q_TOT, Qratio, Q_SEN, Q_LAT, EXTRAREFRLOSS, vINIREFRWEIGHT,
        vENDREFRWEIGHT, vTIMESTEP
    };

    AdsorpGenerator001();

    int NextStep() override;
    int LetCoefficients() override;
    int GetHinID(int) override { return Desorber() ? -1 : H0; }
    int GetHoutID(int) override { return Desorber() ? H0 : -1; }
    int GetPinID(int) override { return Desorber() ? -1 : PortPressure(); }
    int GetPoutID(int) override { return Desorber() ? PortPressure() : -1; }
    int GetMrinID(int) override { return Desorber() ? -1 : MF; }
    int GetMroutID(int) override { return Desorber() ? MF : -1; }
    int SelfGuess() override;
    int Calculate() override { return 0; }
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

    bool Desorber() const { return params_[DESORB].IntValue == 1; }
    bool Reduced() const { return type_ <= -100; }
    int MaterialType() const { return type_; }

protected:
    virtual int PortPressure() const { return Pvap; }
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    double P(int i) const { return params_[static_cast<std::size_t>(i)].Value; }
    // The material functions at (T, C), the component's own 2-D table made
    // current first.
    int Pe(double T, double c, double& out);
    int Heat(double T, double c, double& out);
    int Cp(double T, double c, double& out);
    // Latent heat of the vapour [Btu/lb] at (T, C).
    int Latent(double T, double c, double& out);
    // The vapour side's fluid (English units, its own concentration); only
    // once FluidReady().
    refrigerant::EnglishFluid Side0() const { return {*FluidObject0, SubstanceName0}; }
    bool FluidReady();

    std::array<SolvVariable, 18> vars_;
    std::array<Parameter, 11> params_;
    int type_ = 0;
    int tableId_ = -1;
    bool fixedStep_ = false;
    double savedT_ = 0.0;
};

class AdsorpGenerator002 : public AdsorpGenerator001 {
public:
    static constexpr int kTypeNumber = 76;
    enum MassVar { K = 15, As, Prefr };

    AdsorpGenerator002();
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

protected:
    int PortPressure() const override { return Prefr; }
};
