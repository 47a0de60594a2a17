#pragma once
// Splitters: one refrigerant stream divided into two.
//
// Splitter001 (type 6), "SPLITER\tMASS FLOW SPLITTER, ONE-TO-TWO" (title
// typo kept): a mass balance only, with no ports; its flows are tied to
// the system by variable links and equations. It never takes part in
// direct calculation (its residual speaks for it in the reduced model).
//   Equation, row 0: Mr_in - (Mr_out2 + Mr_out1)                 [lb/h]
//   Parameters: none.
//   Variables (kind 'r', lb/h, 0 .. 1e20, step 0.1): 0 Mr_in, 1 and 2 the
//     outlet flows. Both outlets carry the template key "Mr_out1" and the
//     description of outlet 1, as system files written for it expect; a V
//     row gives each its own key (the only records whose key a row sets).
//   Calculate always sets Mr_in to the sum of the outlet flows.
//   System file: tests/fixtures/components/Splitter001.sys
//
// Splitter002 (type 48), "SPLITTER\tSplitter P-H-Flow, ONE-TO-TWO": the
// rows of Merger001 read backwards, the merger inlets being the splitter
// outlets.
//   Ports: inlet flow_rate_in/H_in/P_in (any port); outlets 0 and 1
//     (flow_rate_out1/H_out1/P_out1, flow_rate_out2/H_out2/P_out2).
//   Equations, in row order:
//     0  out2 + out1 - in                                       [lb/h]
//     1  out2 H_out2 + out1 H_out1 - in H_in                    [Btu/h]
//     2  P_out1 - P_out2                                        [psid]
//     3  (P_out2 + P_out1) 0.5 - DP - P_in                      [psid]
//   Row 1 is the only energy row: it holds the flow-weighted mean of the
//   outlet enthalpies, so each outlet enthalpy must come from a link or an
//   equation of the system. Row 3 puts the outlets DP above the inlet: a
//   positive DP means the outlets are at the higher pressure.
//   Variables (indices of Merger001): 0 flow_rate_out1, 1 flow_rate_out2,
//     2 flow_rate_in [lb/h]; 3 H_out1, 4 H_out2, 5 H_in [Btu/lb]; 6 P_out1,
//     7 P_out2, 8 P_in [psia]; 9 DP [psid] kind 'g'. flow_rate_in, H_in and
//     P_in are computed outputs.
//   System file: tests/fixtures/components/Splitter002.sys

#include <array>

#include "base/Component001.h"
#include "components/refrigerant/Merger.h"

class Splitter001 : public Component001 {
public:
    static constexpr int kTypeNumber = 6;

    Splitter001();

    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

private:
    std::array<SolvVariable, 3> vars_;
};

class Splitter002 : public Merger001 {
public:
    static constexpr int kTypeNumber = 48;

    Splitter002();

    int GetHinID(int) override { return 5; }
    int GetHoutID(int port) override { return port == 0 ? 3 : port == 1 ? 4 : -1; }
    int GetPinID(int) override { return 8; }
    int GetPoutID(int port) override { return port == 0 ? 6 : port == 1 ? 7 : -1; }
    int GetMrinID(int) override { return 2; }
    int GetMroutID(int port) override { return port == 0 ? 0 : port == 1 ? 1 : -1; }
    std::string GetTitle() const override;
};
