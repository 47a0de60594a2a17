#pragma once
// Expansion of a refrigerant stream with a given isentropic efficiency to a
// given minimum flow area. No type of the component factory creates these
// classes: code builds them (type numbers 21 and 22 are their own).
//
// IsentropicExpansion001 (type 21), "EXPANSION\tISENTROPIC EXPANSION
// PROCESS WITH EFFICIENCY": given the inlet state and the flow, the exit
// pressure at which the velocity the expansion gives equals the velocity
// continuity needs through FLOWAREA.
//   Ports (the port number is not read): inlet H_in, P_in, MR; outlet
//     H_out, P_out, MR.
//   Equations, in row order (English units; k = 2326 / 8.4666...e-05^2
//   turns Btu/lb into (ft/h)^2):
//     0  s(H_in, P_in) - SIN                                    [Btu/(lb R)]
//     1  (1 - ISEN_ETA) H_in + ISEN_ETA h_s(P_out, SIN) - H_out [Btu/lb]
//     2  V_out^2 - 2 k (H_in - H_out)                           [(ft/h)^2]
//     3  FLOWAREA V_out / v(P_out, H_out) - MR                  [lb/h]
//   Partials: analytic where a row is algebraic, forward differences of
//     step 0.1 (psia, Btu/lb, Btu/(lb R)) where a property enters. The
//     entropy step of 0.1 Btu/(lb R) in row 1 is coarse on purpose of the
//     original model and is kept; its truncation error is what the
//     partials carry.
//   Parameters (kind 'd', no unit): 0 FLOWAREA [ft^2], 1 ISEN_ETA [-].
//   Variables (step 0.1): 0 P_in [psia] kind 'g', 1 P_out [psia], 2 H_in
//     [Btu/lb], 3 H_out [Btu/lb], 4 MR [lb/h], 5 SIN [Btu/(lb R)], 6 V_out
//     [ft/h]; P_out, H_out, SIN and V_out are computed outputs.
//   ExpandToArea (SI): bisection on the exit pressure (bracket 0.001 kPa,
//     match 0.1 m/s, at most 200 midpoints); a narrow bracket ends it.
//
// CriticalExpansion002 (type 22), "CRITICAL THROTTLING PROCESS,
// CONSIDERING CRITICAL FLOW OR SUB-CRITICAL" (no group word): between
// solves the limiting flow, choked (critical) or, with the outlet above
// the choking pressure, the flow that expands exactly to the outlet
// pressure; the system holds the flow at that limit.
//   Equations: rows 0-3 above, then
//     4  FLOW_RATE - FlowLimit                                  [lb/h]
//   Variables: as above, 4 now FLOW_RATE [lb/h] (computed output).
//   Reduced variable 0: FlowLimit [lb/h], fixed.
//   CriticalFlow (SI): the throat where the expansion velocity meets the
//     sound speed: fixed fits of pressure for vapour (x > 0.99) and liquid
//     (x < 0.01), whatever the fluid, and the homogeneous two-phase speed
//     between.
//   UpdateModel: FlowLimit from the choked or sub-critical flow; from the
//     17th update of a run it moves half way and the tolerance is 0.005
//     (relative); 1 while it changes, 0 once settled, -1 (with a row) on a
//     failed step.
//
// Both fail a step on a non-finite value (a row, -1). No system file: the
// classes have no type in the factory.

#include <array>

#include "base/Component001.h"
#include "base/UnitConstants.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/NozzleFlow.h"

class IsentropicExpansion001 : public Component001 {
public:
    static constexpr int kTypeNumber = 21;
    enum Var { P_in = 0, P_out, H_in, H_out, MR, SIN, V_out };
    enum Param { FLOWAREA = 0, ISEN_ETA };
    // (ft/h)^2 per Btu/lb.
    static constexpr double kKinetic =
        refrigerant::kBtuPerLbFromJ / (refrigerant::kMPerSPerFtPerH * refrigerant::kMPerSPerFtPerH);
    static constexpr double kStep = 0.1;

    IsentropicExpansion001();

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

    // SI: exit pressure, velocity, enthalpy and the inlet entropy.
    int ExpandToArea(double Pin, double hin, double m, double eta, double A, refrigerant::NozzleExit& out);

protected:
    refrigerant::NozzleFluid Side() const;
    // The side in the English units of the residual rows.
    refrigerant::EnglishFluid English() const { return {*FluidObject0, SubstanceName0}; }
    // The expansion at the current records, converted back to them.
    int ExpandRecords(double& Pout, double& Hout, double& s, double& V);
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    double Par(int i) const { return params_[static_cast<std::size_t>(i)].Value; }

    std::array<SolvVariable, 7> vars_;
    std::array<Parameter, 2> params_;
    std::array<SolvVariable, 1> reduced_;
};

class CriticalExpansion002 : public IsentropicExpansion001 {
public:
    static constexpr int kTypeNumber = 22;

    CriticalExpansion002();

    int UpdateModel(int pass) override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

    int CriticalFlow(double Pin, double Tin, double Xin, double eta, refrigerant::ThroatState& out);
    int TwoPhaseSoundSpeed(double P, double x, double& c);
    int FlowForExitPressure(double Pin, double hin, double eta, double A, double Ptarget, double mMax, double& m);

    double GetFlowLimit() const { return FlowLimit.Value; }
    double GetPrevFlowLimit() const { return PrevFlowLimit; }

private:
    SolvVariable& FlowLimit = reduced_[0];
    double PrevFlowLimit = 0.0;
    double FlowLimitTol = 0.001;
};
