#pragma once
// The wetted-medium family: one moist-air stream through a wetted medium
// whose surface at Ts saturates the air touching it. English units: F, psia,
// lb/h, Btu/lb of dry air, Btu/h, lb water / lb dry air, RH as a fraction.
// h(T, RH) and RH(T, W) are the moist-air functions at PATM.
//
// EvapCooling001 (type 50), "EVAPCOOL\tEVAPORATIVE COOLING":
//   Ports: air in 0 (Mfairin, PATM, Tairin, Humin), air out 0 (Mfairin,
//     PATM, Tairout, Humout): the medium changes neither flow nor pressure.
//   Equations, in row order:
//     0  (h(Ts, 1) - h(Tairin, RHin)) Mfairin EFFECTH - Q          [Btu/h]
//     1  Ts - (Ts - Tairin)(1 - EFFECTS) - Tairout                  [F]
//     2  (h(Tairout, RHout) - h(Tairin, RHin)) Mfairin - Q          [Btu/h]
//     3  RH(Tairin, Humin) - RHin       (not with HUMEQUA 1)
//     4  RH(Tairout, Humout) - RHout    (not with HUMEQUA 1)
//     5  (Humout - Humin) Mfairin - WEVAPRATE                       [lb/h]
//   With HUMEQUA 1 rows 3 and 4 are dropped: RHin and RHout are fixed and
//   rewritten from the humidity ratios at each evaluation, so the
//   enthalpies lag one evaluation behind.
//   Parameters: 0 TYPE (kept, not used), 1 HUMEQUA.
//   Variables: 0 EFFECTH, 1 EFFECTS, 2 Ts [F], 3 Mfairin [lb/h], 4 Tairin
//     [F], 5 Humin, 6 Tairout [F], 7 Humout, 8 PATM [psia], 9 Q [Btu/h], the
//     enthalpy the air gains, 10 RHin, 11 RHout, 12 WEVAPRATE [lb/h].
//   System file: tests/fixtures/components/EvapCooling001.sys
//
// EvapCooling002 (type 52), the same title: row 0 becomes the humidity-ratio
// effectiveness toward saturation at Ts,
//     0  Ws - (Ws - Humin)(1 - EFFECTW) - Humout,  Ws = W(Ts, RH 1)
//   and variable 0 is EFFECTW.
//   System file: tests/fixtures/components/EvapCooling002.sys
//
// EvapCoolTrans001 (type 54), "EVAPCOOL\tTRANSIENT HEAT AND MASS TRANSFER":
//   EvapCooling002 within a time step, Ts held fixed; between steps it
//   integrates the medium's stored water and heat,
//     W0 hw(T0) - W1 hw(T1) + (Mm cm + Cd)(T0 - T1) = dt Qt,  W1 = W0 - dt Mt,
//   hw(T) = 1.0006 T - 31.985 [Btu/lb], Qt = Q + EXTRAHEATLOSS, Mt =
//   WEVAPRATE + EXTRAWATERLOSS, for the next Ts = T1, until the water at the
//   start of a step is down to ENDWATERWEIGHT. A given vTIMESTEP is a fixed
//   step; otherwise each step evaporates DWMAX and is shortened so that Ts
//   moves by DTMAX at most.
//   Parameters: 2 MATERIALWEIGHT [lb], 3 INIWATERWEIGHT [lb], 4
//     ENDWATERWEIGHT [lb], 5 CPMATERIAL [Btu/lb/R], 6 DTMAX [F], 7 DWMAX
//     [lb], 8 DRUMWEIGHT [lb], 9 CPDRUM [Btu/lb/R].
//   Variables: 13 EXTRAHEATLOSS [Btu/h], 14 EXTRAWATERLOSS [lb/h], outputs
//     15 vINIWATERWEIGHT, 16 vENDWATERWEIGHT [lb], 17 vTIMESTEP, 18 TOTTIME [s].
//   System file: tests/fixtures/components/EvapCoolTrans001.sys
//
// LatentHX001 (type 77), "LATENTHEX\tLATENT HEAT EXCHAGNER CONSIDERING HEAT
// AND MASS TRANSFER.": EvapCooling002's air side on a surface that side 0
// holds at Ts: a refrigerant at its dew temperature (two-phase) or, with
// SINGL_TWOSIDES 1, a liquid entering at Ts.
//   Ports: the air ports above; side 0 in and out: Mr0, P0_IN / P0_OUT,
//     H0_IN / H0_OUT.
//   Equations: the air rows, then
//     P0_IN - P0_OUT - DP0                                          [psid]
//     (H0_OUT - H0_IN) Mr0 + Q                                      [Btu/h]
//     Ts - Tdew(P0_IN), or Ts - T(P0_IN, H0_IN) single-phase        [F]
//   Parameters: 2 Effect_Form (kept), 3 SINGL_TWOSIDES, 4 FLDID_0 (side-0
//     substance code), 5 WEIGHTR0 (its concentration).
//   Variables: 13 Mr0 [lb/h], 14 DP0 [psid], 15 P0_IN, 16 P0_OUT [psia],
//     17 H0_IN, 18 H0_OUT [Btu/lb].
//   System file: tests/fixtures/components/LatentHX001.sys

#include <array>

#include "base/Component001.h"
#include "components/refrigerant/EnglishFluid.h"

class EvapCooling001 : public Component001 {
public:
    static constexpr int kTypeNumber = 50;
    enum Var {
        EFFECT = 0, EFFECTS, Ts, Mfairin, Tairin, Humin, Tairout, Humout, PATM, Q, RHin, RHout, WEVAPRATE
    };

    EvapCooling001();

    int LetCoefficients() override;
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override;
    int Calculate() override { return -1; }
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    // After a solved run: the air goes towards the surface temperature Ts
    // and may not pass it (components/SecondLaw.h).
    void CheckSolvedState(int run) override;

    // Rows of the air side, 6 or 4 with HUMEQUA 1.
    int AirRows() const { return humEqua_ ? 4 : 6; }

protected:
    // The air-side rows at positions 0 .. AirRows() - 1.
    void AirResiduals();
    void AirPartials(PartialMatrix& partials);
    // Row 0, by the family member's effectiveness.
    virtual void EffectivenessResidual();
    virtual void EffectivenessPartials(PartialMatrix& partials);
    // The one-sided humidity step: 1 % of the inlet humidity ratio.
    double HumidityStep() const;

    double H(double T, double rh) const;
    double RH(double T, double w) const;
    double Wsat(double T) const;

    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    double P(int i) const { return params_[static_cast<std::size_t>(i)].Value; }
    int I(int i) const { return params_[static_cast<std::size_t>(i)].IntValue; }
    void UseRecords(int variables, int parameters, int equations);
    void DefineVariable(int i, char kind, const UnitType& unit, const char* key, const char* description,
                        double lower = -1e20, double upper = 1e20, bool computed = false);

    std::array<SolvVariable, 19> vars_;
    std::array<Parameter, 10> params_;
    bool humEqua_ = false;
};

class EvapCooling002 : public EvapCooling001 {
public:
    static constexpr int kTypeNumber = 52;
    EvapCooling002();

protected:
    void EffectivenessResidual() override;
    void EffectivenessPartials(PartialMatrix& partials) override;
};

class EvapCoolTrans001 : public EvapCooling002 {
public:
    static constexpr int kTypeNumber = 54;
    enum Param {
        MATERIALWEIGHT = 2, INIWATERWEIGHT, ENDWATERWEIGHT, CPMATERIAL, DTMAX, DWMAX, DRUMWEIGHT, CPDRUM
    };
    enum TransVar { EXTRAHEATLOSS = 13, EXTRAWATERLOSS, vINIWATERWEIGHT, vENDWATERWEIGHT, vTIMESTEP, TOTTIME };

    EvapCoolTrans001();
    int LetCoefficients() override;
    int NextStep() override;
    std::string GetTitle() const override;
    bool FixedStep() const { return fixedStep_; }

    // Water's enthalpy in the medium [Btu/lb], T in F.
    static double WaterEnthalpy(double T) { return 1.0006 * T - 31.985; }

private:
    bool fixedStep_ = false;
};

class LatentHX001 : public EvapCooling002 {
public:
    static constexpr int kTypeNumber = 77;
    enum Param { Effect_Form = 2, SINGL_TWOSIDES, FLDID_0, WEIGHTR0 };
    enum SideVar { Mr0 = 13, DP0, P0_IN, P0_OUT, H0_IN, H0_OUT };

    LatentHX001();
    int LetCoefficients() override;
    int GetHinID(int port) override { return port == 0 ? H0_IN : -1; }
    int GetHoutID(int port) override { return port == 0 ? H0_OUT : -1; }
    int GetPinID(int port) override { return port == 0 ? P0_IN : -1; }
    int GetPoutID(int port) override { return port == 0 ? P0_OUT : -1; }
    int GetMrinID(int port) override { return port == 0 ? Mr0 : -1; }
    int GetMroutID(int port) override { return port == 0 ? Mr0 : -1; }
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

private:
    bool SinglePhase() const { return I(SINGL_TWOSIDES) == 1; }
    // The surface temperature side 0 sets at (P0_IN, H0_IN).
    double SurfaceT(double p, double h);
    // Side 0's fluid (English units) at its concentration WEIGHTR0 and
    // substance code FLDID_0; only once FluidReady().
    refrigerant::EnglishFluid Side0() const { return {*FluidObject0, SubstanceName0, P(WEIGHTR0), I(FLDID_0)}; }
    bool FluidReady();
};
