#pragma once
// MomentumMixer001 (type 23), "MERGER\tMOMENTUM MIXER, TWO-TO-ONE": two
// streams A and B enter through given exit areas with given velocities;
// mass, energy with kinetic energy, momentum and continuity hold at the
// outlet. No type of the component factory creates it: code builds it.
//   Ports: A = port 0 (P_in1, H_inA, flow_rate_inA), B = port 1 (P_in2,
//     record 4, flow_rate_inB); outlet P_out, H_out, flow_rate_out.
//   Equations, in row order (k(V) = (V 0.3048 / 3600)^2 / 2 / 2326, the
//   kinetic energy in Btu/lb of a velocity in ft/h; primes: SI):
//     0  m_A + m_B - m_out                                      [lb/h]
//     1  m_A (H_A + k(V_A)) + m_B (H_B + k(V_B))
//        - m_out (H_out + k(V_out))                             [Btu/h]
//     2  eta m_A' V_A' + eta m_B' V_B' + 6895 (P_in1 A_A' + P_in2 A_B'
//        - P_out (A_A' + A_B')) - m_out' V_out'                 [N]
//     3  V_out (A_A + A_B) / v(P_out, H_out) - m_out            [lb/h]
//   Partials: analytic, except row 3's in P_out and H_out (forward
//     differences of 0.1 psia and 0.1 Btu/lb).
//   Parameters (kind 'd', no unit; 4 records): 0 FLOWAREA_A [ft^2],
//     1 unnamed and unused, 2 FLOWAREA_B [ft^2], 3 ISEN_ETA_B mixing
//     efficiency [-].
//   Variables (kind 'r', step 0.1): 0 P_in1, 1 P_in2, 2 P_out [psia];
//     3 H_inA, 4 H_inA (port B's enthalpy under the same template key),
//     5 H_out [Btu/lb]; 6 flow_rate_inA, 7 flow_rate_inB, 8 flow_rate_out
//     [lb/h]; 9 VIN_A, 10 VIN_B, 11 VOUT [ft/h]. The outlet records are
//     computed outputs.
//   MixStreams (SI): bisection on the mixed pressure between the inlet
//     pressures (bracket 0.001 kPa, match 0.1 m/s, at most 200 midpoints;
//     a non-finite value or a zero flow fails it with a row; a bracket
//     closed from the start takes P_A).
//   After a solved run: a warning row (components/SecondLaw.h) when the
//     outlet carries less entropy than the two inlets.
//   No system file: the class has no type in the factory.

#include <array>

#include "base/Component001.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/NozzleFlow.h"

class MomentumMixer001 : public Component001 {
public:
    static constexpr int kTypeNumber = 23;
    enum Var { P1 = 0, P2, Pout, HA, HB, Hout, MA, MB, Mout, VA, VB, Vout };
    enum Param { FLOWAREA_A = 0, FLOWAREA_B = 2, ISEN_ETA_B = 3 };
    static constexpr double kStep = 0.1;

    MomentumMixer001();

    int NextStep() override { return 0; }
    int GetHinID(int port) override { return port == 0 ? HA : port == 1 ? HB : -1; }
    int GetHoutID(int) override { return Hout; }
    int GetPinID(int port) override { return port == 0 ? P1 : port == 1 ? P2 : -1; }
    int GetPoutID(int) override { return Pout; }
    int GetMrinID(int port) override { return port == 0 ? MA : port == 1 ? MB : -1; }
    int GetMroutID(int) override { return Mout; }
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    // The entropy the solved ports make, m_out s_out - m_A s_A - m_B s_B,
    // at zero or more.
    void CheckSolvedState(int run) override;
    void PrintDetails() override {}

    // SI; the static enthalpy of the mixed stream.
    int MixStreams(double mA, double mB, double AA, double AB, double PA, double PB, double VA, double VB, double hA,
                   double hB, double eta, refrigerant::MixedState& out);

private:
    // MixStreams at the records, converted back: P_out, H_out, VOUT.
    int MixRecords(double& P, double& H, double& Vel);
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    double Par(int i) const { return params_[static_cast<std::size_t>(i)].Value; }
    // The side in the English units of the residual rows.
    refrigerant::EnglishFluid English() const { return {*FluidObject0, SubstanceName0}; }

    std::array<SolvVariable, 12> vars_;
    std::array<Parameter, 4> params_;
};
