#pragma once
// Fans, blowers and pumps on one stream of moist air, a coolant or a
// refrigerant. English units: F, psia, lbm/h, ft3/h, inH2O, W; 3.412 Btu/h
// per W. Stream properties: moist air (Substance 0) and the coolants
// (1 water .. 7 ethyl alcohol-water, W their concentration) through the
// property front end, refrigerants (-1, -2) through the side-0 fluid object.
//
// Fan002 (type 53), "SIMPLE FAN OR PUMP MODEL, DIRECTLY INPUT FLOW RATE AND
// POWER CONSUMPTION, DP": mass flow, volume flows, head, exit pressure and
// power linked by four balances.
//   Ports: in 0 (mass_flow_rate, PIN, Tin, W), out 0 (mass_flow_rate, POUT,
//     Tout, W).
//   Equations, in row order (vi, vo, ci, co: specific volume [ft3/lbm] and
//   cp [Btu/lbm F] at the entering and the exit state; k = 0.03613 psi per
//   inH2O for air, 1 otherwise, the head then counting as psi):
//     0  vol_flow_rate_in - vi mass_flow_rate                      [ft3/h]
//     1  3.412 HeatRatio Power - (ci + co)/2 m (Tout - Tin)        [Btu/h]
//     2  vol_flow_rate_out - vo mass_flow_rate                     [ft3/h]
//     3  k HEAD + PIN - POUT                                       [psia]
//   A vol_flow_rate_out row of kind 'o' (or the direct set) makes it a
//   direct calculation without equations: Tout, POUT and both volume flows
//   come out fixed (4500 lbm/h and 1000 ft3/h stand in when neither flow is
//   known).
//   Parameters: 0 Substance (-2 .. 7), 1 HeatRatio (share of the power that
//     heats the stream, 1.0).
//   Variables: 0 mass_flow_rate [lbm/h] (dry air for air), 1 HEAD [inH2O],
//     2 Tin [F], 3 Tout [F], 4 vol_flow_rate_in [ft3/h], 5 Power [W],
//     6 PIN [psia], 7 POUT [psia], 8 W (humidity ratio; Concentration for
//     other substances), 9 vol_flow_rate_out [ft3/h], 10 TWB: an input
//     humidity of air (0 < x <= 0.049 a humidity ratio, 0.049 < x <= 1 a
//     relative humidity, otherwise a wet bulb [F]) or, of kind 'o', the
//     entering wet bulb computed.
//   System file: tests/fixtures/components/Fan002.sys
//
// Fan003 (type 80), "FAN MODEL, CURVE-FIT FLOW RATE AND POWER CONSUMPTION":
// Fan002 with exit flow and power fitted in speed N and Tin (C and W rows of
// the coefficient file). Rows 0-3 as Fan002, then
//     4  60 FlowMultiplier Q(N, Tin) - vol_flow_rate_out  (valid C row)
//     5  FlowMultiplier Pc(N, Tin) - Power                (valid W row)
//   A fixed RPM makes it a direct calculation; an inactive one moves nothing.
//   Parameters: 0 Substance, 1 CoefficientFile, 2 FlowMultiplier (1.0).
//   Variables: Fan002's (HEAD fixed at 0.1), 11 RPM [RPM].
//   System file: tests/fixtures/components/Fan003.sys
//
// Fan004 (type 81), "BLOWER MODEL, CURVE-FIT POWER CONSUMPTION AND DP":
// Fan002 with the head fitted in Q = vol_flow_rate_out/60 [CFM] and N (D
// row) and the power in Q and HEAD (X row). Rows 0-3, then
//     4  Hc(Q, N) - HEAD                                   (valid D row)
//     5  Pc(Q, HEAD) - Power                               (valid X row)
//   Parameters: 0 Substance, 1 CoefficientFile. Variables: Fan002's, 11 RPM.
//   System file: tests/fixtures/components/Fan004.sys
//
// Coefficient file (Fan002::ReadCoilCoefficients): header record, then rows
// keyed C, D (flow or head curve, exclusive) and W, X (power curve,
// exclusive), either case: [lower limit, upper limit, a, b, c0 .. c9], the
// curve a + b poly(x, y), poly = c0 + c1 x + c2 x^2 + c3 x^3 + c4 y + c5 y^2
// + c6 y^3 + c7 x y + c8 x^2 y + c9 x y^2. C limits are in CFM. A row of
// fewer than 3 numbers is no curve; 14 numbers are kept; a word repeats the
// file's previous number.
//
// Fan005 (type 98), "SIMPLE FAN OR PUMP MODEL W IN AND OUT ENTHALPY": Fan002
// with enthalpy ports, for loops whose links carry h, P and mass flow. Rows
// 0-3 as Fan002, then (h: moist-air or coolant enthalpy; T(P, h): the
// refrigerant's temperature)
//     4  h(Tin, PIN) - Hin        or  T(PIN, Hin) - Tin      [Btu/lbm | F]
//     5  h(Tout, POUT) - Hout     or  T(POUT, Hout) - Tout
//   Ports: Fan002's, and h in 12, h out 13, P in 6, P out 7, flow 0.
//   Parameters: Fan002's. Variables: Fan002's, 11 TWBo (exit wet bulb [F],
//     output), 12 Hin, 13 Hout [Btu/lbm].
//   System file: tests/fixtures/components/Fan005.sys
//
// Fan001 (type 2), "FLOWMOV\tSIMPLE FAN OR PUMP MODEL, DIRECTLY INPUT FLOW RATE
// AND POWER CONSUMPTION": moist air or a coolant with a given volume flow
// and power; no ports.
//     0  vol_flow_rate - v mass_flow_rate                       [ft3/h]
//     1  3.412 Power - cp mass_flow_rate (Tout - Tin)           [Btu/h]
//   (v, cp at the entering state, RH read as a relative humidity.)
//   Parameters: 0 Substance (0 .. 7). Variables: 0 mass_flow_rate [lbm/h],
//     1 DP (always 0), 2 Tin [F], 3 Tout [F], 4 vol_flow_rate [ft3/h],
//     5 Power [W], 6 PIN [psia], 7 RH [-].
//   System file: tests/fixtures/components/Fan001.sys

#include <array>
#include <optional>
#include <string>

#include "base/Component001.h"
#include "base/UnitConstants.h"
#include "components/refrigerant/EnglishFluid.h"

class Fan002 : public Component001 {
public:
    static constexpr int kTypeNumber = 53;
    enum Var {
        mass_flow_rate = 0, HEAD, Tin, Tout, vol_flow_rate_in, Power, PIN, POUT, W, vol_flow_rate_out, TWB,
        // the derived classes' own
        RPM = 11, TWBo = 11, Hin = 12, Hout = 13, Power_Adj = 14, DP_Adj = 15, flow_Adj = 16
    };
    enum Par { Substance = 0, HeatRatio = 1, CoefficientFile = 1, FlowMultiplier = 2 };
    static constexpr double kBtuhPerW = units::rounded::kBtuhPerW;
    static constexpr double kPsiPerInH2O = 0.03613;

    Fan002();

    int LetCoefficients() override;
    // After a solve: a warning row (once) when the flow work V k HEAD is
    // more than the power, an efficiency above 1 that no fan reaches.
    int UpdateModel(int pass) override;
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int ProcessOutputs() override;
    std::string GetTitle() const override;

    // Specific volume [ft3/lbm] and cp [Btu/lbm F] of the stream.
    double StreamSpecVolume(double T, double w, double P);
    double StreamCp(double T, double w, double P);

    // Reads a coefficient file (C, D, W, X rows); 0 or -1 after a row.
    int ReadCoilCoefficients(const std::string& file);

    // What the coefficient file left.
    bool FlowCurveValid() const { return flowCurve_; }
    bool HeadCurveValid() const { return headCurve_; }
    bool PowerCurveW() const { return powerW_; }
    bool PowerCurveX() const { return powerX_; }
    const std::array<double, 14>& FlowCoeffs() const { return F_; }
    const std::array<double, 14>& PowerCoeffs() const { return P_; }
    double Vmin() const { return Vmin_; }
    double Vmax() const { return Vmax_; }
    double Hmin() const { return Hmin_; }
    double Hmax() const { return Hmax_; }
    double Pmin() const { return Pmin_; }
    double Pmax() const { return Pmax_; }
    double HeadFactor() const { return k_; }
    double FlowUnitFactor() const { return flowFactor_; }
    int StreamSubstance() const { return substance_; }

    // The ten-term polynomial of a curve row and its slopes, over the row's
    // c0 .. c9 (elements 4 .. 13).
    static double Poly(const std::array<double, 14>& row, double x, double y);
    static double PolyDx(const std::array<double, 14>& row, double x, double y);
    static double PolyDy(const std::array<double, 14>& row, double x, double y);
    // hi when v > hi, else the larger of lo and v.
    static double Clamp(double v, double lo, double hi) { return v > hi ? hi : (lo > v ? lo : v); }

protected:
    // Records of the whole family: the derived classes hand on more of them.
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    Parameter& Par(int i) { return params_[static_cast<std::size_t>(i)]; }
    void UseRecords(int variables, int parameters);
    double StreamProperty(bool transport, double T, double w, double P);
    // The side-0 refrigerant (English units) at a concentration; none while
    // the side has no fluid object.
    std::optional<refrigerant::EnglishFluid> Side0(
        double concentration = refrigerant::EnglishFluid::kOwnConcentration) const
    {
        RefrPropBase001* fluid = GetFluidObject(0);
        if (fluid == nullptr) return std::nullopt;
        return refrigerant::EnglishFluid(*fluid, GetSubstanceName(0), concentration);
    }

    bool TwbIsInput() const { return V(TWB).Kind != 'o' && V(TWB).Kind != 'O'; }
    // An input TWB that sets W; a class solving W from its own humidity rows
    // sets ownHumidity_.
    bool TwbSetsW() const { return !ownHumidity_ && TwbIsInput(); }
    bool ownHumidity_ = false;
    // The humidity of an input TWB follows the current PIN and Tin; false
    // (W unchanged) when the property layer finds none.
    bool RefreshHumidity();
    // W for a direct calculation: the known value, else a guess at 50 %.
    double DirectHumidity();
    // A failure row of this component (its identity) at `where`.
    int Fail(const std::string& where, const std::string& message);
    // The class name for rows.
    virtual std::string ClassName() const { return "Fan002"; }

    struct Direct {
        double m = 4500.0, Vi = 1000.0, To = 0.0, Po = 0.0, vo = 0.0, Pw = 0.0, dP = 0.0;
    };
    // The working steps of Fan002::Calculate; -1 after a row on a specific
    // volume that no flow can be divided by.
    int DirectCalculation(Direct& d);

    double k_ = 1.0;          // psi per unit of HEAD
    double flowFactor_ = 1.0; // curve flow unit to ft3/h
    double heatFactor_ = kBtuhPerW;
    int substance_ = 0;
    Direct last_;
    double Pmin_ = -1e10, Pmax_ = 1e10, Vmin_ = -1e10, Vmax_ = 1e10, Hmin_ = -1e10, Hmax_ = 1e10;
    bool flowCurve_ = false, headCurve_ = false, powerW_ = false, powerX_ = false;
    bool warnedEfficiency_ = false;
    std::array<double, 14> F_{};
    std::array<double, 14> P_{};

private:
    int PlainResiduals();
    std::array<SolvVariable, 22> vars_;  // the variable-speed classes use all
    std::array<Parameter, 3> params_;
};

class Fan003 : public Fan002 {
public:
    static constexpr int kTypeNumber = 80;
    Fan003();
    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int ProcessOutputs() override;
    std::string GetTitle() const override;

    // Curve flow Vo* [ft3/h] and power Pw* [W] at the current speed and Tin
    // (clamped to the rows' limits; 0 without a curve or a known N and Tin).
    void EvaluateCurves(double& Vo, double& Pw);

protected:
    std::string ClassName() const override { return "Fan003"; }
};

class Fan004 : public Fan002 {
public:
    static constexpr int kTypeNumber = 81;
    Fan004();
    int LetCoefficients() override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

protected:
    std::string ClassName() const override { return "Fan004"; }
};

class Fan005 : public Fan002 {
public:
    static constexpr int kTypeNumber = 98;
    Fan005();
    int GetHinID(int) override { return Hin; }
    int GetHoutID(int) override { return Hout; }
    int GetPinID(int) override { return PIN; }
    int GetPoutID(int) override { return POUT; }
    int GetMrinID(int) override { return mass_flow_rate; }
    int GetMroutID(int) override { return mass_flow_rate; }
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int ProcessOutputs() override;
    std::string GetTitle() const override;

    // Set by classes that write the exit-enthalpy row themselves.
    void SetNoExitEnthalpy(bool flag) { noExitEnthalpy_ = flag; }

protected:
    std::string ClassName() const override { return "Fan005"; }
    // Enthalpy of the stream (s >= 0) and temperature of a refrigerant.
    double StreamH(double T, double P);
    double RefrigerantT(double P, double h);
    // Rows 4 and 5 at the positions given; written rows.
    int EnthalpyResiduals(std::size_t first);
    bool noExitEnthalpy_ = false;
};

class Fan001 : public Component001 {
public:
    static constexpr int kTypeNumber = 2;
    enum Var { mass_flow_rate = 0, DP, Tin, Tout, vol_flow_rate, Power, PIN, RH };
    Fan001();
    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

private:
    struct Direct {
        double m = 0.0, To = 0.0, Pw = 0.0;
    };
    int DirectCalculation(Direct& d);
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    double Volume(double T, double phi, double P) const;
    double Cp(double T, double phi, double P) const;
    std::array<SolvVariable, 8> vars_;
    std::array<Parameter, 1> params_;
};
