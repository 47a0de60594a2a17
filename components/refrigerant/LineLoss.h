#pragma once
// The line family: a refrigerant line as balances between an inlet and an
// outlet state. Every later line, expansion device and accumulator derives
// from LineLoss002 and keeps its records, port mapping, residuals and
// partials; the storage below is sized for those descendants.
//
// Ports (the port number is not read): inlet H_in, P_in, MR; outlet H_out,
// P_out, MR.
//
// LineLoss001 (type 17), "LINE\tSIMPLE LINE LOSSS MODEL" (title typo kept:
// system files and templates carry it):
//   Equations, in row order:
//     0  H_in - H_out - DH                                      [Btu/lb]
//     1  P_in - P_out - DP                                      [psid]
//   Parameters (no unit, none is read): 0 pressure_flag, 1 enthalpy_flag,
//     2 pressure_coeff, 3 enthalpy_coeff ("Obsolete, input zero").
//   Variables: 0 MR [lb/h] (0 .. 1e20), 1 H_in [Btu/lb], 2 H_out [Btu/lb]
//     (computed output), 3 P_in [psia] (0 .. 1e20), 4 P_out [psia]
//     (computed output, 0 .. 1e20), 5 DP [psid] kind 'i', 6 DH [Btu/lb]
//     kind 'i'. Step 0.1 everywhere.
//   System file: tests/fixtures/components/LineLoss001.sys
//
// LineLoss002 (type 31), "LINE\tLINE LOSSS MODEL W HEAT TRANSFER AND
// PRESSURE DROP CALCULATIONS": adds the heat rate and the drop law
// DP = K (MR / FlowScale)^N DP_Adj.
//   Equations: rows 0 and 1 of LineLoss001, then
//     2  MR DH - DQ                                             [Btu/h]
//     3  K (MR / FlowScale)^N DP_Adj - DP                       [psid]
//   Parameters (no unit): 0 Length [ft], 1 ID [ft], 2 DP reference drop
//     [psid] (below -100: not given), 3 Mf_Refe reference flow [lb/h],
//     4 N exponent of the law.
//   Variables: 0-4 as LineLoss001; 5 DP [psid] and 6 DH [Btu/lb] now kind
//     'g'; 7 DQ line heat rate [Btu/h] (computed output); 8 DP_Adj drop
//     multiplier [dimensionless] (0 .. 1e20).
//   Reduced variables (no key, always fixed): 0 FlowCoef K
//     [psid/(lb/h)^N], 1 CpEff effective specific heat [Btu/lb R], 0.36.
//   LetCoefficients fails with a row naming the parameter when N is unset
//   or not positive, or when a reference drop is given (not below -100,
//   not 0) while Mf_Refe <= 0; a drop that is not given becomes 2 psid (and
//   RefDPNotGiven is set) and, with Mf_Refe <= 0, starts from K = 0.
//   System file: tests/fixtures/components/LineLoss002.sys

#include <array>

#include "base/Component001.h"

class LineLoss001 : public Component001 {
public:
    static constexpr int kTypeNumber = 17;
    // Storage of the whole family.
    static constexpr int kMaxParameters = 14;
    static constexpr int kMaxVariables = 20;
    static constexpr int kMaxReduced = 4;

    // Variable indices shared by the family.
    enum Var { MR = 0, H_in = 1, H_out = 2, P_in = 3, P_out = 4, DP = 5, DH = 6 };

    LineLoss001();

    int GetHinID(int) override { return H_in; }
    int GetHoutID(int) override { return H_out; }
    int GetPinID(int) override { return P_in; }
    int GetPoutID(int) override { return P_out; }
    int GetMrinID(int) override { return MR; }
    int GetMroutID(int) override { return MR; }
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

    bool GetRefDPNotGiven() const { return RefDPNotGiven; }
    double GetFlowScale() const { return FlowScale; }

protected:
    // Registers `variables`, `parameters` and `reduced` leading records of
    // the storage and sizes the equations.
    void UseRecords(int variables, int parameters, int reduced, int equations);
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    Parameter& P(int i) { return params_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, kMaxVariables> vars_;
    std::array<Parameter, kMaxParameters> params_;
    std::array<SolvVariable, kMaxReduced> reduced_;

    bool RefDPNotGiven = false;  // the reference drop was a not-given sentinel
    double FlowScale = 1.0;      // divides MR in the drop law (circuits of a derived line)
};

class LineLoss002 : public LineLoss001 {
public:
    static constexpr int kTypeNumber = 31;
    enum Var2 { DQ = 7, DP_Adj = 8 };
    enum Param { Length = 0, ID = 1, RefDP = 2, Mf_Refe = 3, N = 4 };
    // A reference drop below this is "not given"; it is then taken as kDefaultRefDP.
    static constexpr double kNotGivenBelow = -100.0;
    static constexpr double kDefaultRefDP = 2.0;
    static constexpr double kDefaultCpEff = 0.36;

    LineLoss002();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

    double GetFlowCoef() const { return FlowCoef.Value; }
    double GetCpEff() const { return CpEff.Value; }
    double GetDPExponent() const { return DPExponent; }
    double GetPrevDeviceFlow() const { return PrevDeviceFlow; }

protected:
    // K from the reference drop and flow; false (after a row naming the
    // parameter) when they give no coefficient.
    bool FitFlowCoefFromReference(const char* where);
    // (MR / FlowScale)^N at the current flow.
    double FlowFactor() const;

    SolvVariable& FlowCoef = reduced_[0];
    SolvVariable& CpEff = reduced_[1];
    double PrevDeviceFlow = 0.0;  // an expansion device's flow of the last refit
    double DPExponent = 2.0;
};
