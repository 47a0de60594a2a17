#pragma once
// TwoRegionTank001 (type 70), "TANK\tTRANSIENT 2-REGION STORAGE TANK MODEL":
// a tank whose stored fluid is one lumped average temperature TAVG, moved
// forward after every batch run by the tank's energy balance, and split by
// one equation into a bottom and a top region whose temperatures the system
// solver finds. Heat enters at Q; make-up fluid enters at Tmakeup while the
// same mass MF leaves at the supply port (top or bottom). The step is given
// (vTIMESTEP fixed in the system file) or chosen by the tank as the time in
// which TAVG moves by DTMAX. The tank has finished once its sensor passes
// TEND, which ends a time-stepped batch. English units throughout.
//   Ports: none (links and transfers of its variables).
//   Equation 0 (energy split) [Btu/F x F]:
//     V (1 - h) e(TTOP) + V h e(TBOT) - V e(TAVG),  e(T) = cp(T) T / v(T)
//   Step: E = (cp(Tmakeup) Tmakeup - cp(Tsup) Tsup) MF + Q [Btu/h],
//     C = V cp(TAVG) / v(TAVG) [Btu/F]; given step: TAVG += E dt / 3600 / C;
//     chosen step: TAVG += +-DTMAX and vTIMESTEP = C DTMAX / |E| 3600 [s].
//   Parameters: 0 FLDID, 1 TANKVOL [ft3], 2 RELSEPARATEH h [-] (bottom
//     region's share), 3 DTMAX [R], 4 TEND [F], 5 SENSOR (1 top, 0 bottom,
//     else average), 6 HEAT (1 heating, else cooling), 7 SUP_PORT (0 bottom,
//     else top).
//   Variables: 0 PRESSURE [psia], 1 CONCEN, 2 TAVG [F], 3 TBOT, 4 TTOP [F],
//     5 Q [Btu/h], 6 MF [lb/h], 7 Tmakeup [F], 8 vTIMESTEP [s].
//   System file: tests/fixtures/components/TwoRegionTank001.sys

#include <array>
#include <string>

#include "base/Component001.h"

class TwoRegionTank001 : public Component001 {
public:
    static constexpr int kTypeNumber = 70;
    enum Param { FLDID = 0, TANKVOL, RELSEPARATEH, DTMAX, TEND, SENSOR, HEAT, SUP_PORT };
    enum Var { PRESSURE = 0, CONCEN, TAVG, TBOT, TTOP, Q, MF, Tmakeup, vTIMESTEP };

    TwoRegionTank001();

    int UpdateModel(int pass) override;
    int NextStep() override;
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int ProcessOutputs() override;
    std::string GetTitle() const override;

    // Energy per unit volume relative to 0 F [Btu/ft3].
    double EnergyDensity(double tF) const;
    double Cp(double tF) const;

private:
    double P(int i) const { return params_[static_cast<std::size_t>(i)].Value; }
    int I(int i) const { return params_[static_cast<std::size_t>(i)].IntValue; }
    double& V(int i) { return vars_[static_cast<std::size_t>(i)].Value; }

    std::array<SolvVariable, 9> vars_;
    std::array<Parameter, 8> params_;
    int fluid_ = 1;
    bool stepGiven_ = false;
    bool zeroRateWarned_ = false;
};
