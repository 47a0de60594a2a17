#pragma once
// Rotary wheels between two moist-air streams: the process (supply) stream
// and the regeneration (return) stream. English units: F, psia, lbm/h of dry
// air, lbm water per lbm dry air, Btu/lbm dry air, Btu/h, SCFM (4.5 lbm/h of
// dry air per SCFM). Moist air through the property front end (substance
// 0). Temperatures are bounded below by -1000 F so that winter outdoor air
// below 0 F can be represented.
//
// EnergyWheel001 (type 62), "WHEEL\tENERGY BALANCE BETWEEN SUPPLY AND RETURN
// SIDE": the psychrometric relations of the four states, the SCFM of two
// streams, the pressure drops and the balances; no effectiveness model, so
// 14 of its 28 variables must be given.
//   Ports: 0 process (in: 0, 6, 2, 4; out: 0, 7, 3, 5), 1 regeneration (in:
//     1, 12, 8, 10; out: 1, 13, 9, 11); indices mass flow, P, T, W.
//   Equations, in row order (RH(T, W, P), WB(T, phi, P), h(T, phi, P) of
//   moist air; pi, ri, po, ro the process and regeneration inlet and outlet):
//     0-3   RH(pi), RH(ri), RH(po), RH(ro) - the phi variables      [-]
//     4     4.5 SCFMOUT_PROCESS - Mf_process                        [lbm/h]
//     5     4.5 SCFMIN_REGEN - Mf_regeneration                      [lbm/h]
//     6-9   WB(pi), WB(ri), WB(po), WB(ro) - the wet-bulb variables [F]
//     10    PIN_PROCESS - POUT_PROCESS - dpFactor DP_PROCESS        [psia]
//     11    PIN_REGEN - POUT_REGEN - dpFactor DP_REGEN              [psia]
//     12    (Wpi - Wpo) mp - (Wro - Wri) mr - WLOSS                 [lbm/h]
//     13    (h(pi) - h(po)) mp - (h(ro) - h(ri)) mr - QLOSS         [Btu/h]
//   (rows 12 and 13 only with baseRowCount 14; dpFactor 1, DP in psid.)
//   Parameters: 0 WHEEL_TYPE (kept, unused).
//   Variables: 0 Mf_process, 1 Mf_regeneration [lbm/h]; 2 TIN_PROCESS,
//     3 TOUT_PROCESS [F]; 4 HUMIN_PROCESS, 5 HUMOUT_PROCESS [-]; 6
//     PIN_PROCESS, 7 POUT_PROCESS [psia]; 8 TIN_REGEN, 9 TOUT_REGEN [F]; 10
//     HUMIN_REGEN, 11 HUMOUT_REGEN; 12 PIN_REGEN, 13 POUT_REGEN [psia]; 14-17
//     RHIN_PROCESS, RHOUT_PROCESS, RHIN_REGEN, RHOUT_REGEN [-]; 18-21 the wet
//     bulbs in the same order [F]; 22 QLOSS [Btu/h]; 23 WLOSS [lbm/h]; 24
//     SCFMOUT_PROCESS, 25 SCFMIN_REGEN [scfm]; 26 DP_PROCESS, 27 DP_REGEN
//     [psid].
//   System file: tests/fixtures/components/EnergyWheel001.sys
//
// SensibleWheel001 (type 63), "WHEEL\tSENSIBLE ENERGY RECOVERY WHEEL MODEL":
// EnergyWheel001 and a matrix at one surface temperature TS that each stream
// approaches by its own effectiveness.
//     14    TS - (TS - TIN_PROCESS)(1 - EFFECT_P) - TOUT_PROCESS    [F]
//     15    TS - (TS - TIN_REGEN)(1 - EFFECT_R) - TOUT_REGEN        [F]
//   Variables: the base's, 28 EFFECT_P, 29 EFFECT_R [-], 30 TS [F].
//   System file: tests/fixtures/components/SensibleWheel001.sys
//
// DessicantWheel002 (type 60), "WHEEL\tDESSICANT WHEEL MODEL W PROCES IDEAL
// STATE": EnergyWheel001 driving the process stream towards the ideal state
// (the inlet enthalpy at the regeneration inlet's relative humidity); H(T,
// W, P) the enthalpy from a humidity ratio.
//     14    (Wpi - Wid) EFFECT_M - (Wpi - Wpo)                      [-]
//     15    H(Tpi, Wpi, Ppi) - H(Tid, Wid, Ppo)                     [Btu/lbm]
//     16    RH(Tid, Wid, Ppo) - RHIN_REGEN                          [-]
//     17    (H(ri) - H(pi)) EFFECT_H - (H(po) - H(pi))              [Btu/lbm]
//   Variables: the base's, 28 EFFECT_M, 29 EFFECT_H [-], 30 ToIDEAL_PROCESS
//     [F], 31 HUMoIDEAL_PROCESS [-].
//   System file: tests/fixtures/components/DessicantWheel002.sys
//
// EnergyWheel002 (type 102), "WHEEL\tENERGY WHEEL DEFINED IN AHRI STD 1060":
// a wheel rated by sensible, latent and total effectiveness on the side of
// smaller flow, with the exhaust air transfer ratio EATR (X) and the outdoor
// air correction factor OACF (F) for the leakage between the sides.
//   Ports (the reverse of type 62): 0 return in (1, 12, 8, 10), exhaust out
//     (29, 13, 9, 11); 1 outdoor in (28, 6, 2, 4), supply out (0, 7, 3, 5).
//   Equations: rows 0-11 of EnergyWheel001 with process = outdoor/supply and
//   regeneration = return/exhaust (DP in inH2O, 0.03613 psi each), then
//   (Cmin, mmin on the smaller-flow side, returnIsMinimum; CSA = cpSA ms):
//     12    (TOA - TRA) E_SEN Cmin - (TOA - TSA) CSA                [Btu/h]
//     13    (WOA - WRA) E_LAT mmin - (WOA - WSA) ms                 [lbm/h]
//     14    (h(OA) - h(RA)) E_TOT mmin - (h(OA) - h(SA)) ms         [Btu/h]
//     15    (1 - X) ms - Mf_NETSA                                   [lbm/h]
//     16    F ms - Mf_OA
//     17    ((1 - X) TOA - (TSA - X TRA)) ms - mmin E_NETS (TOA - TRA)(1 - X)
//     18    the same in humidity ratios with E_NETL
//     19    the same in enthalpies with E_NETT
//     20    Mf_EA - (Mf_OA - Mf_NETSA) - Mf_NETRA
//     21    Mf_OA + Mf_RA - Mf_EA - Mf_SA                 (dry air)
//     22-25 4.5 SCFMOA - Mf_OA, SCFMEA - Mf_EA, SCFMNSUP - Mf_NETSA,
//           SCFMNRET - Mf_NETRA
//     26    WRA mr + WOA mo - (WEA me + WSA ms) - WLOSS   (moisture) [lbm/h]
//     27    h(RA) mr + h(OA) mo - (h(EA) me + h(SA) ms) - QLOSS     [Btu/h]
//   All twelve rating inputs (E_SEN, E_LAT, EATR, OACF, TOA, POA, TRA, PRA,
//   QLOSS, WLOSS, DP_SUPPLY, DP_RETURN) fixed, or the C row's "y": a direct
//   calculation without equations from the net SCFM and the dry and wet
//   bulbs. An inactive wheel passes outdoor air to supply and return air to
//   exhaust.
//   Variables: 0 Mf_SA, 1 Mf_RA; 2 TOA, 3 TSA; 4 HUMOA, 5 HUMSA; 6 POA, 7 PSA;
//     8 TRA, 9 TEA; 10 HUMRA, 11 HUMEA; 12 PRA, 13 PEA; 14-17 RHOA, RHSA,
//     RHRA, RHEA; 18-21 WBOA, WBSA, WBRA, WBEA; 22 QLOSS [Btu/h], 23 WLOSS
//     [lbm/h]; 24 SCFMSA, 25 SCFMRA; 26 DP_SUPPLY, 27 DP_RETURN [inH2O]; 28
//     Mf_OA, 29 Mf_EA; 30 SCFMOA, 31 SCFMEA; 32-37 E_SEN, E_LAT, E_TOT,
//     E_NETS, E_NETL, E_NETT; 38 EATR, 39 OACF; 40 Mf_NETSA, 41 Mf_NETRA; 42
//     SCFMNSUP, 43 SCFMNRET; outputs 44-47 HEA, HSA, HOA, HRA [Btu/lbm], 48
//     WSensCapa, 49 Capacity [Btu/h], 50 REMOVRATE [lbm/h].
//   The two drops are held in inH2O, but their records keep the base's
//   input unit, psid: a V row gives them in psid (0.018065 for 0.5 inH2O).
//   System file: tests/fixtures/components/EnergyWheel002.sys
//
// EnergyWheel003 (type 103), "WHEEL\tENERGY WHEEL W CURVE-FIT COEFFICIENTS":
// EnergyWheel002 whose effectivenesses, OACF, EATR and pressure drops are
// refitted from a wheel map after every solve (UpdateModel).
//   Map file (parameter 1 Map_File): header record, then rows keyed S, T, L
//   (2 rows each: TRA range in elements 1, 2; coefficients 5-10 of b, u), O
//   (3 rows: Do range 1, 2; coefficients 5-20), E (3 rows: De range 1, 2, G
//   range 3, 4; coefficients 5-20) and P (1 row: 5-7), either case; a
//   further row of a full key overwrites its last row.
//   Variables: EnergyWheel002's, 51 FlowScale (fixed 1), 52 EffFactor
//     (kind 'o': computed from the flows and TRA).
//   System file: tests/fixtures/components/EnergyWheel003.sys

#include <array>
#include <string>

#include "base/Component001.h"

namespace wheels {
// 0 when the process outlet tpo, 1 when the regeneration outlet tro lies
// outside the span of the inlet temperatures tpi and tri (a temperature
// cross); -1 when neither does.
int CrossedOutlet(double tpi, double tri, double tpo, double tro);
// The warning text of a crossed outlet.
std::string CrossText(const std::string& who, const std::string& key, double t, double tpi, double tri);
}  // namespace wheels

class EnergyWheel001 : public Component001 {
public:
    static constexpr int kTypeNumber = 62;
    enum Var {
        Mf_process = 0, Mf_regeneration, TIN_PROCESS, TOUT_PROCESS, HUMIN_PROCESS, HUMOUT_PROCESS, PIN_PROCESS,
        POUT_PROCESS, TIN_REGEN, TOUT_REGEN, HUMIN_REGEN, HUMOUT_REGEN, PIN_REGEN, POUT_REGEN, RHIN_PROCESS,
        RHOUT_PROCESS, RHIN_REGEN, RHOUT_REGEN, WBIN_PROCESS, WBOUT_PROCESS, WBIN_REGEN, WBOUT_REGEN, QLOSS, WLOSS,
        SCFMOUT_PROCESS, SCFMIN_REGEN, DP_PROCESS, DP_REGEN
    };
    static constexpr double kLbhPerScfm = 4.5;  // 60 min/h times 0.075 lbm/ft3

    EnergyWheel001();

    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int LetCoefficients() override { return 0; }
    int Calculate() override { return 0; }
    // After a solve: a warning row (once) when an outlet temperature lies
    // outside the span of the two inlet temperatures, a temperature cross
    // that no wheel reaches. Returns 0.
    int UpdateModel(int pass) override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override { return "WHEEL\tENERGY BALANCE BETWEEN SUPPLY AND RETURN SIDE"; }

    double DpFactor() const { return dpFactor; }
    int BaseRowCount() const { return baseRowCount; }

    // The four air states: the variable indices of T, W, P, phi and WB.
    struct State {
        int T, W, P, Phi, WB;
    };
    static constexpr State kProcessIn{TIN_PROCESS, HUMIN_PROCESS, PIN_PROCESS, RHIN_PROCESS, WBIN_PROCESS};
    static constexpr State kRegenIn{TIN_REGEN, HUMIN_REGEN, PIN_REGEN, RHIN_REGEN, WBIN_REGEN};
    static constexpr State kProcessOut{TOUT_PROCESS, HUMOUT_PROCESS, POUT_PROCESS, RHOUT_PROCESS, WBOUT_PROCESS};
    static constexpr State kRegenOut{TOUT_REGEN, HUMOUT_REGEN, POUT_REGEN, RHOUT_REGEN, WBOUT_REGEN};

    // Moist-air relations of the wheels.
    static double RH(double T, double W, double P);
    static double WB(double T, double phi, double P);
    static double H(double T, double phi, double P);   // from a relative humidity
    static double HW(double T, double W, double P);    // from a humidity ratio

    // Forward-difference steps of the property terms.
    static constexpr double kStepT = 0.1, kStepP = 0.1, kStepPhi = 0.01;
    // The humidity-ratio step: 1 % of the process inlet humidity ratio,
    // floored so that dry inlet air still has a slope.
    double HumidityStep() const;

protected:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    Parameter& Par(int i) { return params_[static_cast<std::size_t>(i)]; }
    void UseRecords(int variables, int parameters, int residuals);
    // Defines a variable with the wheels' bounds (temperatures from -1000 F).
    void DefineVar(int i, char kind, int unitCode, const char* key, const char* description, bool out);
    // The same without a lower bound: air enthalpies below 0 F and the
    // cooling capacity and moisture removal of a wheel that heats and
    // humidifies in winter are negative.
    void DefineSignedVar(int i, char kind, int unitCode, const char* key, const char* description, bool out);
    double Val(int i) const { return V(i).Value; }
    int Col(int i) const { return V(i).CurrentIndex; }
    // The h(T, phi, P) slopes at a state: dT, dphi, dP.
    std::array<double, 3> DH(const State& s) const;
    // A row of this component's identity at `where`; -1.
    int Fail(const std::string& where, const std::string& message);

    // The warning of UpdateModel; true once written.
    bool WarnTemperatureCross();
    bool warnedCross_ = false;

    const int substance = 0;
    double dpFactor = 1.0;
    int baseRowCount = 14;

private:
    std::array<SolvVariable, 53> vars_;
    std::array<Parameter, 2> params_;
};

class SensibleWheel001 : public EnergyWheel001 {
public:
    static constexpr int kTypeNumber = 63;
    enum OwnVar { EFFECT_P = 28, EFFECT_R, TS };
    SensibleWheel001();
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override { return "WHEEL\tSENSIBLE ENERGY RECOVERY WHEEL MODEL"; }
};

class DessicantWheel002 : public EnergyWheel001 {
public:
    static constexpr int kTypeNumber = 60;
    enum OwnVar { EFFECT_M = 28, EFFECT_H, ToIDEAL_PROCESS, HUMoIDEAL_PROCESS };
    DessicantWheel002();
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override { return "WHEEL\tDESSICANT WHEEL MODEL W PROCES IDEAL STATE"; }
};

class EnergyWheel002 : public EnergyWheel001 {
public:
    static constexpr int kTypeNumber = 102;
    enum RatedVar {
        Mf_SA = 0, Mf_RA, TOA, TSA, HUMOA, HUMSA, POA, PSA, TRA, TEA, HUMRA, HUMEA, PRA, PEA, RHOA, RHSA, RHRA, RHEA,
        WBOA, WBSA, WBRA, WBEA, QLOSS_R, WLOSS_R, SCFMSA, SCFMRA, DP_SUPPLY, DP_RETURN, Mf_OA, Mf_EA, SCFMOA,
        SCFMEA, E_SEN, E_LAT, E_TOT, E_NETS, E_NETL, E_NETT, EATR, OACF, Mf_NETSA, Mf_NETRA, SCFMNSUP, SCFMNRET,
        HEA, HSA, HOA, HRA, WSensCapa, Capacity, REMOVRATE, FlowScale, EffFactor
    };
    static constexpr double kPsiPerInH2O = 0.03613;

    EnergyWheel002();
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int ProcessOutputs() override;
    std::string GetTitle() const override { return "WHEEL\tENERGY WHEEL DEFINED IN AHRI STD 1060"; }

    // Inactive wheel: outdoor air becomes supply air, return air exhaust.
    int SetPassThrough();
    int ReturnIsMinimum() const { return returnIsMinimum; }
    void SetReturnIsMinimum(int flag) { returnIsMinimum = flag; }

protected:
    virtual std::string ClassName() const { return "EnergyWheel002"; }
    int returnIsMinimum = 0;
};

class EnergyWheel003 : public EnergyWheel002 {
public:
    static constexpr int kTypeNumber = 103;
    enum MapPar { Map_File = 1 };
    using Row = std::array<double, 25>;

    EnergyWheel003();
    int LetCoefficients() override;
    int UpdateModel(int pass) override;
    std::string GetTitle() const override { return "WHEEL\tENERGY WHEEL W CURVE-FIT COEFFICIENTS"; }

    // Reads the map into the coefficient rows; 0, or -1 after a row (the
    // rows read so far stay).
    int ReadCoilCoefficients(const std::string& file);
    // The effectiveness factor t of the map's rules at b, c and TRA
    // (before the flow correction).
    static double EffFactorRule(double b, double c, double tra);

    std::array<Row, 2> coefT{}, coefL{}, coefS{};
    std::array<Row, 3> coefE{}, coefO{};
    std::array<Row, 1> coefP{};
    double prevLatent = 0.5, prevTotal = 0.5, prevSensible = 0.5, prevEATR = 0.0, prevOACF = 1.0;

protected:
    std::string ClassName() const override { return "EnergyWheel003"; }
};
