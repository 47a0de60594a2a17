#pragma once
// Capacity calculators of one stream of moist air or a coolant (Substance
// 0 air, 1 water .. 7 ethyl alcohol-water; HUM_* the humidity ratio of air
// or the concentration of a coolant). English units: F, psia, lbm/h, Btu/h.
//
// CapacityCal001 (type 87), "CAPACITYCAL MODEL - CALCUALTE COOLANT SIDE
// CAPACITY BASED ON INLET AND OUTLET STATES": outputs only, no equations.
//   Ports: in 0 (Ma_IN, PIN, TIN, HUM_IN), out 0 (Ma_OUT, POUT, TOUT,
//     HUM_OUT); any other port number gives the opposite side, so the
//     outlet may be linked as an inlet.
//   After a solve (m = Ma_OUT, S = Scale, h and cp of the stream, cp at the
//   mean of the two states):
//     QTOT = |hi - ho| m S, QSEN = |TOUT - TIN| cp m S,
//     SHR = QSEN/QTOT (0, with a warning row, when QTOT is 0),
//     MREMOV = |HUM_IN - HUM_OUT| m S. Capacities are magnitudes.
//   Parameters: 0 Substance (0 .. 7), 1 Scale (1.0).
//   Variables: 0 TIN [F], 1 PIN [psia], 2 HUM_IN [-], 3 Ma_IN [lbm/h],
//     4 TOUT [F], 5 POUT [psia], 6 HUM_OUT [-], 7 Ma_OUT [lbm/h],
//     8 QTOT [Btu/h], 9 QSEN [Btu/h], 10 SHR [-], 11 MREMOV [lbm/h].
//   System file: tests/fixtures/components/CapacityCal001.sys
//
// CapacityCal002 (type 99), "PROPERTY\tCAPACITYCAL MODEL - CALCUALTE
// CAPACITY": Fan005 (type 98) solving the capacities of a stream whose two
// states are given by temperatures and wet bulbs (USE_RH 1: relative
// humidities). Negative capacities are cooling, positive heating.
//   Ports: Fan005's.
//   Equations, in row order (m = mass_flow_rate, M(T, x, P, sel) moist-air
//   property at P + 14.696 psi when GAUGEP is 1; x the wet bulb or RH):
//     0-3  Fan002's rows, row 1 reading Qsen = cbar m (Tout - Tin)
//     4    h(Tin, W, PIN) - Hin                               [Btu/lbm]
//     5    air: M(Tout, TWBo, POUT, h) - Hout; coolant: h(Tout, W, POUT) - Hout
//     6    Qtot SHR - Qsen                                    [Btu/h]
//     7    (Hout - Hin) m - Qtot                              [Btu/h]
//     8    air: M(Tin, TWB, PIN, W) - W; coolant: TWB - W
//     9    air: M(Tout, TWBo, POUT, W) - HumOut; coolant: TWBo - ConcOut
//   Parameters: 0 Substance (0 .. 7), 1 GAUGEP (1 gauge pressure),
//     2 USE_RH (1 relative humidities, else wet bulbs).
//   Variables: Fan005's, with 5 Qsen [Btu/h], 10 TWB and 11 TWBo the inlet
//     and outlet wet bulbs [F] or RH [-], 14 HumOut [lbmH2O/lbmDryAir]
//     (ConcOut [-] for a coolant), 15 SHR [-], 16 Qtot [Btu/h].
//   System file: tests/fixtures/components/CapacityCal002.sys

#include <array>
#include <string>

#include "base/Component001.h"
#include "components/air/Fan.h"

class CapacityCal001 : public Component001 {
public:
    static constexpr int kTypeNumber = 87;
    enum Var { TIN = 0, PIN, HUM_IN, Ma_IN, TOUT, POUT, HUM_OUT, Ma_OUT, QTOT, QSEN, SHR, MREMOV };
    CapacityCal001();
    int LetCoefficients() override;
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override { return 0; }
    int Calculate() override { return 0; }
    int GetPartials(PartialMatrix&) override { return 0; }
    int CalcResiduals() override { return 0; }
    int ProcessOutputs() override;
    std::string GetTitle() const override;

private:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    int substance_ = 0;
    bool warnedShr_ = false;
    std::array<SolvVariable, 12> vars_;
    std::array<Parameter, 2> params_;
};

class CapacityCal002 : public Fan005 {
public:
    static constexpr int kTypeNumber = 99;
    enum Own { Qsen = 5, HumOut = 14, SHR = 15, Qtot = 16 };
    enum OwnPar { GAUGEP = 1, USE_RH = 2 };
    CapacityCal002();
    int LetCoefficients() override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

protected:
    std::string ClassName() const override { return "CapacityCal002"; }

private:
    double M(double T, double x, double P, int selector) const;
    int kind_ = 3;
    double offset_ = 0.0;
};
