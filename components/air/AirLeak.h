#pragma once
// Losses of an air path: a leak between two pressures and a cabinet that a
// stream passes through. English units: F, psia, lbm/h (dry air for moist
// air), ft3/h, Btu/lbm, Btu/h; humidity ratios lbm water per lbm dry air.
//
// AirLeak001 (type 56), "LEAK\tAIR LEAKAGE MODEL": Fan002's stream rows
// (components/air/Fan.h) on moist air, with the heat gain in place of the
// power and HEAD counted in the unit of the pressures (psi: POUT = PIN +
// HEAD), plus the flow law HEAD = FLOWCOEF F^2, F = mass_flow_rate
// (CVDEPEND 1) or vol_flow_rate_in (otherwise).
//   Ports: in 0 (mass_flow_rate, PIN, Tin, W), out 0 (mass_flow_rate, POUT,
//     Tout, W).
//   Equations, in row order (v, c: specific volume and cp of moist air):
//     0  vol_flow_rate_in - vi mass_flow_rate                    [ft3/h]
//     1  3.412 HeatGain - (ci + co)/2 m (Tout - Tin)             [Btu/h]
//     2  vol_flow_rate_out - vo mass_flow_rate                   [ft3/h]
//     3  HEAD + PIN - POUT                                       [psia]
//     4  F^2 FLOWCOEF - HEAD        (only with FLOWCOEF given)   [psi]
//   Without a given FLOWCOEF it is refitted after every solve as HEAD/F^2
//   until it moves by less than 1 % (absolutely, for a coefficient of 0);
//   a zero flow keeps the last coefficient, with a warning row.
//   Parameters: 0 Substance (not read: the stream is moist air),
//     1 CVDEPEND (1 mass flow, otherwise volume flow).
//   Variables: Fan002's 0-4 and 6-10, 5 HeatGain [W], 11 FLOWCOEF
//     [psi/(lbm/h)^2 or psi/(ft3/h)^2].
//   Reduced variable 0: the flow coefficient.
//   System file: tests/fixtures/components/AirLeak001.sys
//
// Cabinet001 (type 82), "CABINET MODEL - ACCOUNT FOR CABINET LEAKAGE; HEAT GAIN
// AND FLOW PRESSURE DROP": one stream through an enclosure with a wall gain,
// a flow pressure drop and a leak whose direction follows DPleak (> 0 out at
// the outlet state, < 0 in from the surroundings at TAMB and TWB_AMB, 0
// none). f = 0.03613 psi per inH2O for air (1 for a coolant, DPleak and
// DPrefe then in psi); c = DPrefe / (Volrefe_Refe^2 3600); the leak volume
// Cv sqrt(|DPleak|) counts as ft3/h. v, h: specific volume and enthalpy of
// the stream; Wa, ha: the surroundings at PIN - f DPleak.
//   Ports: in 0 (Ma_IN, PIN, TIN, HUM_IN), out 0 (Ma_OUT, POUT, TOUT, HUM_OUT).
//   Equations, in row order:
//     0  vol_flow_rate_in - v(in) Ma_IN                          [ft3/h]
//     1  vol_flow_rate_out - v(out) Ma_OUT                       [ft3/h]
//     2  PIN - POUT - f c vol_flow_rate_out^2                    [psia]
//     3  Q - A U (TAMB - TIN)                                    [Btu/h]
//     4  out: (Ma_IN - Ma_OUT) v(out) - Cv sqrt(DPleak); in: Cv sqrt(-DPleak)
//        + (Ma_IN - Ma_OUT) v(out); none: Ma_IN - Ma_OUT
//     5  out, none: HUM_IN - HUM_OUT; in: HUM_OUT Ma_OUT - HUM_IN Ma_IN
//        - (Ma_OUT - Ma_IN) Wa
//     6  out, none: (h(out) - h(in)) Ma_IN - Q; in: h(out) Ma_OUT
//        - h(in) Ma_IN - Q - ha (Ma_OUT - Ma_IN)                  [Btu/h]
//   A lower-case y on the C row computes it directly, without equations. A
//   given TWB_IN sets HUM_IN (fixed) before every evaluation. No inlet flow
//   passes the inlet state on, with a warning row.
//   Parameters: 0 Substance (0 air .. 7), 1 U [Btu/h/R/ft^2], 2 A [ft^2],
//     3 Cv [ft3/h/inH2O^0.5] (psi^0.5 for a coolant), 4 Volrefe_Refe [CFM],
//     5 DPrefe [inH2O].
//   Variables: 0 DPleak [inH2O], 1 TIN [F], 2 PIN [psia], 3 HUM_IN [-],
//     4 TWB_IN [F], 5 Ma_IN [lbm/h], 6 vol_flow_rate_in [ft3/h], 7 TOUT [F],
//     8 POUT [psia], 9 HUM_OUT [-], 10 TWB_OUT [F], 11 Ma_OUT [lbm/h],
//     12 vol_flow_rate_out [ft3/h], 13 TAMB [F], 14 TWB_AMB [F], 15 Q
//     [Btu/h] (sensible, heat gain positive), 16 QTOT [Btu/h], 17 SCFMGAIN
//     [SCFM] (the key ends with a blank).
//   System file: tests/fixtures/components/Cabinet001.sys

#include <array>
#include <string>

#include "base/UnitConstants.h"
#include "components/air/Fan.h"

class AirLeak001 : public Fan002 {
public:
    static constexpr int kTypeNumber = 56;
    enum Own { HeatGain = 5, FLOWCOEF = 11 };
    enum OwnPar { CVDEPEND = 1 };

    AirLeak001();
    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    std::string GetTitle() const override;

    bool CoefficientGiven() const { return given_; }
    double ReducedCoefficient() const { return reduced_[0].Value; }

protected:
    std::string ClassName() const override { return "AirLeak001"; }

private:
    int FlowVariable() const { return byMass_ ? mass_flow_rate : vol_flow_rate_in; }
    bool byMass_ = false;
    bool given_ = false;
    double previous_ = 0.0;
    std::array<SolvVariable, 1> reduced_;
};

class Cabinet001 : public Component001 {
public:
    static constexpr int kTypeNumber = 82;
    enum Var {
        DPleak = 0, TIN, PIN, HUM_IN, TWB_IN, Ma_IN, vol_flow_rate_in, TOUT, POUT, HUM_OUT, TWB_OUT, Ma_OUT,
        vol_flow_rate_out, TAMB, TWB_AMB, Q, QTOT, SCFMGAIN
    };
    enum Par { Substance = 0, U, A, Cv, Volrefe_Refe, DPrefe };
    // lbm/h of dry air per standard ft3/min.
    static constexpr double kLbHPerScfm = units::rounded::kLbmhPerScfm;

    Cabinet001();
    int LetCoefficients() override;
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int ProcessOutputs() override;
    std::string GetTitle() const override;

    double HeadFactor() const { return f_; }
    double DropCoefficient() const { return c_; }

private:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    double P(int i) const { return params_[static_cast<std::size_t>(i)].Value; }
    int S() const { return params_[Substance].IntValue; }
    double Volume(double T, double W, double p) const;
    double Enthalpy(double T, double W, double p) const;
    double Cp(double T, double W, double p) const;
    // The surroundings' humidity ratio and enthalpy at PIN - f DPleak.
    void Ambient(double Pi, double& Wa, double& ha) const;
    void HumidityFromWetBulb();
    bool TwbInGiven() const { return vars_[TWB_IN].Kind != 'o' && vars_[TWB_IN].Kind != 'O'; }

    double f_ = 1.0;
    double c_ = 0.0;
    bool warnedNoFlow_ = false;
    std::array<SolvVariable, 18> vars_;
    std::array<Parameter, 6> params_;
};
