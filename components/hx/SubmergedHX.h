#pragma once
// SubmergedHX001 (type 32), "HEX\tSubmerged subcooler": a three-zone
// exchanger (ThreePhaseHX001: its ports, 17 equations and refit) whose
// detailed rating is parallel circuits of straight tube submerged in still
// water at TI_FLD: the inlet vapour condenses over a length Ltp, the rest
// of the length subcools the liquid.
//
// Rating (per circuit, mc = MR / NumCircs, G = mc / (pi ID^2 / 4)):
//   condensing part (inlet quality above 0.001): hi = Hi_Mul 0.1 (k_l/ID)
//     (G ID / mu_l sqrt(rho_l / rho_v))^0.667 Pr_l^0.3333
//     (h_fg / (cp_l (Ts - Tw)))^0.1667, U = 1 / (1/hi + ID / (OD ho)),
//     Ltp = h_fg mc x_in / ((Ts - Tw) pi ID U), at most Length (then the
//     exit quality stays above 0);
//   subcooling part (more than 0.0001 ft left): Dittus-Boelter inside,
//     NTU = U pi ID (Length - Ltp) / (cp mc), T2 = Tw - min(1, e^-NTU)
//     (Tw - T1);
//   outside coefficient ho = Ho_Mul NaturalConvectionH (Churchill-Chu for
//     a horizontal cylinder in water, fits of the water properties in the
//     film temperature; the expansion coefficient is 1 / (Tb + 460));
//   tube pressure drop DP_Mul PipeDP_Blasius.
// The water flow is fixed at 1000 lb/h and the rated fluid exit 10 F above
// the water, so the refit's fluid cp carries the rated heat.
// Parameters (real): 4 Hi_Mul, 5 Ho_Mul, 6 DP_Mul multipliers [-] (not
//   negative), 7 Length circuit length [ft], 8 ID, 9 OD tube diameters
//   [ft], 10 NumCircs parallel circuits (all four above 0).
// System file: tests/fixtures/components/SubmergedHX001.sys

#include "base/UnitConstants.h"
#include "components/hx/ThreePhaseHX.h"

class SubmergedHX001 : public ThreePhaseHX001 {
public:
    static constexpr int kTypeNumber = 32;
    static constexpr double kPi = units::rounded::kPi;
    enum Param { Hi_Mul = 4, Ho_Mul = 5, DP_Mul = 6, Length = 7, ID = 8, OD = 9, NumCircs = 10 };

    SubmergedHX001();

    int LetCoefficients() override;
    std::string GetTitle() const override;
    int RunDetailedModel() override;

    // Outside coefficient [Btu/(h ft2 F)] of the tube in water between the
    // wall temperature Ta and the water temperature Tb [F].
    double NaturalConvectionH(double Ta, double Tb) const;

    // Length of the condensing part and the exit quality of the last rating.
    double GetCondensingLength() const { return ltp_; }
    double GetExitQuality() const { return xo_; }

private:
    double ltp_ = 0.0;
    double xo_ = 0.0;
};
