#pragma once
// The junction family: two refrigerant streams joined into one. The
// splitters and ejectors derive from these classes and keep the first two
// rows (mass, then energy); the storage is sized for them.
//
// MergerMrH002 (type 19), "MERGER\tMERGER H-Flow (no pressure), TWO-TO-ONE":
//   Ports: inlets 0 and 1 (flow_rate_in1/H_in1, flow_rate_in2/H_in2),
//     outlet 0 (flow_rate_out, H_out, for any port); no pressures.
//   Equations, in row order:
//     0  m2 + m1 - m                                            [lb/h]
//     1  m2 h2 + m1 h1 - m h                                    [Btu/h]
//   Parameters: none.
//   Variables (kind 'r', step 0.1): 0 flow_rate_in1, 1 flow_rate_in2,
//     2 flow_rate_out [lb/h] (0 .. 1e20), 3 H_in1, 4 H_in2, 5 H_out
//     [Btu/lb]; flow_rate_out and H_out are computed outputs.
//   With no flow the mixed enthalpy of Calculate and SelfGuess is the plain
//   mean of the inlet enthalpies.
//   System file: tests/fixtures/components/MergerMrH002.sys
//
// Merger001 (type 7), "MERGER\tMERGER P-H-FLOW, TWO-TO-ONE": adds pressures,
//   both inlets at one pressure and the outlet lower by DP.
//   Ports: as MergerMrH002, inlet pressures P_in1 (port 0), P_in2 (port 1),
//     outlet pressure P_out.
//   Equations: rows 0 and 1 above, then
//     2  p1 - p2                                                [psid]
//     3  (p2 + p1) 0.5 - dp - p                                 [psid]
//   Variables: 0-5 as above, 6 P_in1, 7 P_in2, 8 P_out [psia] (computed
//     output), 9 DP [psid] kind 'g'; all pressures 0 .. 1e20.
//   System file: tests/fixtures/components/Merger001.sys

#include <array>

#include "base/Component001.h"

class MergerMrH002 : public Component001 {
public:
    static constexpr int kTypeNumber = 19;
    static constexpr int kMaxParameters = 8;
    static constexpr int kMaxVariables = 19;

    MergerMrH002();

    int GetHinID(int port) override { return port == 0 ? 3 : port == 1 ? 4 : -1; }
    int GetHoutID(int) override { return 5; }
    int GetMrinID(int port) override { return port == 0 ? 0 : port == 1 ? 1 : -1; }
    int GetMroutID(int) override { return 2; }
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

protected:
    // Registers the leading records of the storage and sizes the equations.
    void UseRecords(int variables, int parameters, int equations);
    // Defines variable i ('r' unless given) with its bounds and step 0.1.
    void DefineVariable(int i, const UnitType& unit, const char* key, const char* description, bool out,
                        double lower, char kind = 'r');
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, kMaxVariables> vars_;
    std::array<Parameter, kMaxParameters> params_;
};

class Merger001 : public MergerMrH002 {
public:
    static constexpr int kTypeNumber = 7;

    Merger001();

    int GetPinID(int port) override { return port == 0 ? 6 : port == 1 ? 7 : -1; }
    int GetPoutID(int) override { return 8; }
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
};
