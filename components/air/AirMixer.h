#pragma once
// Two streams of moist air (or of one coolant) joined into one, on the
// enthalpy merger MergerMrH002. English units: F, psia, lb/h, Btu/lb of dry
// air, lb water / lb dry air. With a coolant (Substance 1 to 7) the humidity
// variables hold its concentration (a fraction), the RH variables 100 times
// it, and the enthalpies are the coolant's cp T; the wet bulbs are always
// those of air. h(T, RH) and RH(T, W) are the fluid functions at PATM.
//
// AirMixer001 (type 55), "MIXER\tCOOLANT OR AIR MIXER":
//   Ports: inlets 0 (flow_rate_in1, PATM, TIN1, WIN1) and 1 (flow_rate_in2,
//     PATM, TIN2, WIN2), outlet 0 (flow_rate_out, PATM, TOUT, WOUT); one
//     pressure, PATM, on all ports.
//   Equations, in row order:
//     0  m1 + m2 - mo                                   [lb/h]
//     1  m1 h1 + m2 h2 - mo ho                          [Btu/h]
//     2  m2 W2 + m1 W1 - mo Wo                          [lb/h]
//     3  h(T1, RH1) - h1;  4  h(T2, RH2) - h2;  5  h(To, RHo) - ho
//     6  RH(T1, W1) - RH1; 7  RH(T2, W2) - RH2; 8  RH(To, Wo) - RHo
//   With HUMEQUA 1 rows 6 to 8 are dropped and the RH variables are fixed,
//   rewritten from the humidity ratios at each evaluation.
//   Parameters: 0 Substance (0 air, 1 to 7 a coolant), 1 HUMEQUA.
//   Variables: 0 flow_rate_in1, 1 flow_rate_in2, 2 flow_rate_out [lb/h],
//     3 H_in1, 4 H_in2, 5 H_out [Btu/lb], 6 PATM [psia], 7 TIN1 [F], 8 WIN1,
//     9 TIN2 [F], 10 WIN2, 11 TOUT [F], 12 WOUT, 13 RHIN1, 14 RHIN2, 15
//     RHOUT, outputs 16 WB1, 17 WB2, 18 WBOUT [F] (wet bulbs).
//   System file: tests/fixtures/components/AirMixer001.sys
//
// AirMixer002 (type 108), "MIXER\tCOOLANT OR AIR MIXER W REDUCED EQUATIONS":
//   three rows, temperatures mixed by mass (no enthalpy balance):
//     0  m2 + m1 - mo;  1  m2 W2 + m1 W1 - mo Wo;  2  (To - T2) m2 + (To - T1) m1
//   the enthalpies and RH variables are outputs computed after the solve.
//   With HUMEQUA -1 it has no rows: the outlet is computed directly.
//   System file: tests/fixtures/components/AirMixer002.sys

#include "components/refrigerant/Merger.h"

class AirMixer001 : public MergerMrH002 {
public:
    static constexpr int kTypeNumber = 55;
    enum Var {
        M1 = 0, M2, MO, H1, H2, HO, PATM, TIN1, WIN1, TIN2, WIN2, TOUT, WOUT, RHIN1, RHIN2, RHOUT, WB1, WB2, WBOUT
    };

    AirMixer001();
    int UpdateModel(int) override { return 0; }
    int LetCoefficients() override;
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override;
    int Calculate() override { return 0; }
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

protected:
    double H(double T, double rh) const;
    double RH(double T, double w) const;

    int substance_ = 0;
    bool humEqua_ = false;
};

class AirMixer002 : public AirMixer001 {
public:
    static constexpr int kTypeNumber = 108;

    AirMixer002();
    int LetCoefficients() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;
};
