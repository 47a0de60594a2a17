#pragma once
// The liquid-desiccant family: air meeting a film of aqueous salt solution
// (lithium chloride, or calcium chloride for LD 2), dried or humidified
// toward the air in equilibrium with the solution. English units: F, psia,
// lb/h (air as dry air), Btu/lb, Btu/h, lb water / lb dry air, salt mass
// fractions. h(T, RH) and hW(T, W) are the moist-air functions at PATM, he
// the moist air in equilibrium with the entering solution, hL the
// solution's enthalpy.
//
// LiqDessicant001 (type 111), "EVAPCOOL\tLIQUID DESSICANT COOLING":
//   Ports: air in/out 0 (Mfairin, PATM, Tairin / Tairout, Humin / Humout);
//     solution in/out 1 (MASSFLOWLIQIN / MASSFLOWLIQOUT, Pld, TLin / TLout,
//     Xin / Xout).
//   Equations, in row order:
//     0  EFFECTH (he - hi) + hi - ho                               [Btu/lb]
//     1  mLout - mLin - (Humin - Humout) Mfairin                   [lb/h]
//     2  mLin Xin - mLout Xout                                     [lb/h]
//     3  (hi - ho) Mfairin + hLin mLin - hLout mLout               [Btu/h]
//     4  (ho - hi) Mfairin - Q                                     [Btu/h]
//     5  RH(Tairin, Humin) - RHin;  6  RH(Tairout, Humout) - RHout
//     7  (Humout - Humin) Mfairin - WEVAPRATE                      [lb/h]
//     8  Weq(Teff, (Xin + Xout)/2) - HUMeff
//     9  (ho - hi) / (1 - exp(-Le NTU)) + hi - hW(Teff, HUMeff)   [Btu/lb]
//    10  exp(-NTU) (Humin - HUMeff) + HUMeff - Humout
//   Between solves UpdateModel refits EFFECTH from NTU (a given NTU) or NTU
//   from EFFECTH by the counter-flow effectiveness at the capacity ratio of
//   the solved solution states; both are fixed for the solve.
//   Parameters: 0 HXTYPE (kept), 1 LD (desiccant type).
//   Variables: 0 EFFECTH, 1 NTU, 2 Le (1), 3 Mfairin [lb/h], 4 Tairin [F], 5
//     Humin, 6 Tairout [F], 7 Humout, 8 PATM [psia], 9 Q [Btu/h], 10 RHin, 11
//     RHout, 12 WEVAPRATE [lb/h], 13 MASSFLOWLIQIN, 14 MASSFLOWLIQOUT [lb/h],
//     15 TLin, 16 TLout [F], 17 Xin, 18 Xout, 19 Teff [F], 20 HUMeff, 21 Pld
//     [psia], 22 Tcristal [F] (output: crystallisation at the stronger
//     solution).
//   System file: tests/fixtures/components/LiqDessicant001.sys
//
// LiqDessicant002 (type 118), "EVAPCOOL\tLIQUID DESSICANT DESCRITIZED
// COOLING MODEL": rows 0 to 7 above; EFFECTH, Xout, Teff and HUMeff come from
// a segment model of the exchanger (counter, parallel or cross flow) run
// between solves. Parameters: 2 FlowPattern (1 counter, 0 cross, -1
// parallel; others counter), 3 YNumSegs, 4 XNumSegs, 5 "WETFRAC ".
//   System file: tests/fixtures/components/LiqDessicant002.sys
//
// LDMixer001 (type 122), "MIXER OR SPLITTER WITH CONCENTRATION CHAGNE; LIQUID
// DESICCANT MIXER/SPLITTER": ConcMixer001's balances (rows 0 to 4), then
//     5  H0 - hL(T0, X0);  6  H1 - hL(T1, X1);  7  Htot - hL(Ttot, Xtot)
//     8  Ratio2To1 flow_rate_0 - flow_rate_1
//   Ports (flow, pressure, temperature, concentration), in and out alike:
//     0 the total stream, 1 branch 0, 2 branch 1. Its one parameter LD is also
//     what the base's enthalpy, pressure and flow ports read as the mix (1)
//     or split switch.
//   Variables: 0 .. 13 as ConcMixer001, 14 T0, 15 T1, 16 Ttot [F], 17 Ratio2To1.
//   System file: tests/fixtures/components/LDMixer001.sys

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/Component001.h"
#include "components/refrigerant/ConcMixer.h"

class LiqDessicant001 : public Component001 {
public:
    static constexpr int kTypeNumber = 111;
    enum Var {
        EFFECTH = 0, NTU, Le, Mfairin, Tairin, Humin, Tairout, Humout, PATM, Q, RHin, RHout, WEVAPRATE,
        MASSFLOWLIQIN, MASSFLOWLIQOUT, TLin, TLout, Xin, Xout, Teff, HUMeff, Pld, Tcristal
    };
    // The message of an effectiveness the exchanger cannot reach.
    static constexpr const char* kUnreachable =
        "air flow rate >> liquid dessicant flow rate at the given effectiveness, considering revising "
        "effectivess or either flow rate !!!";

    LiqDessicant001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override;
    int Calculate() override { return 0; }
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    int ProcessOutputs() override;
    std::string GetTitle() const override;

    // The counter-flow effectiveness-NTU refit between the solution states
    // (T1, X1) and (T2, X2) for air and solution flows ma and mL.
    int EffectNTU_LD(double t1, double x1, double t2, double x2, double ma, double mL);
    double CapacityRatio(double t1, double x1, double t2, double x2, double ma, double mL) const;

protected:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    int I(int i) const { return params_[static_cast<std::size_t>(i)].IntValue; }
    double H(double T, double rh) const;
    double HW(double T, double w) const;
    double RH(double T, double w) const;
    double HumidityStep() const { return std::max(0.01 * V(Humin).Value, 1e-6); }
    void Define(int i, char kind, const UnitType& unit, const char* key, const char* description,
                double lower = -1e20, double upper = 1e20);

    std::array<SolvVariable, 23> vars_;
    std::array<Parameter, 6> params_;
    int type_ = 0;
    bool ntuGiven_ = false;
    double previousEffect_ = 0.0;
    double previousNtu_ = 0.0;
};

// The segment-by-segment exchanger of LiqDessicant002. Flows in kg/s (only
// their ratios matter), temperatures F, enthalpies Btu/lbm; lengths are 1.
class LDSegmentModel {
public:
    int type = 0;
    double ntu = 0.0, pressure = 14.696, le = 1.0, wetFraction = 1.0;
    double tlIn = 0.0, tlOut = 0.0, taOut = 0.0, taIn = 0.0, waOut = 0.0, waIn = 0.0;
    double xIn = 0.0, xOut = 0.0, mlIn = 0.0, mlOut = 0.0, haOut = 0.0, haIn = 0.0, ma = 0.0;
    double meanW = 0.0, meanHeq = 0.0, tEff = 0.0;
    int sweeps = 0;  // of the last counter-flow solve

    // Storage for `ny` segments along the flow, and a grid of ny x nx for
    // cross flow (nx > 1). False for ny <= 0 or, with cross, nx <= 0.
    bool SetUp(int ny, int nx, bool cross);
    // 0 solved, 1 refused (an inlet outside -30 .. 300 F or not finite).
    int Solve(int flowPattern, ErrLog& log);
    void Summarise();

private:
    void Transfer(double wa, double ha, double tl, double x, double& e, double& g) const;
    void Parallel();
    void Counter();
    void Cross(ErrLog& log);

    int ny_ = 0, nx_ = 1;
    std::vector<double> tl_, ta_, wa_, ha_, x_, ml_;
    std::vector<double> gtl_, gta_, gwa_, gha_, gx_, gml_, ghl_;  // (ny + 1) x (nx + 1)
};

class LiqDessicant002 : public LiqDessicant001 {
public:
    static constexpr int kTypeNumber = 118;
    enum Param { FlowPattern = 2, YNumSegs, XNumSegs, WETFRAC };

    LiqDessicant002();
    int LetCoefficients() override;
    int UpdateModel(int pass) override;
    std::string GetTitle() const override;
    const LDSegmentModel& Segments() const { return model_; }

private:
    LDSegmentModel model_;
};

class LDMixer001 : public ConcMixer001 {
public:
    static constexpr int kTypeNumber = 122;
    enum LDVar { T0L = 14, T1L, TtotL, Ratio2To1 };

    LDMixer001();
    int UpdateModel(int) override { return 0; }
    int LetCoefficients() override { return 0; }
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

private:
    int type_ = 0;
};
