#pragma once
// FlashTank001 (type 10), "TANK\tFlash tank; split vapor and liquid flow; EI
// units": an entering refrigerant flow, flashed at the tank pressure P,
// leaves as saturated liquid (port 0: H_liq, P, Mr_liq) and saturated
// vapour (port 1: H_vap, P, Mr_vap); the inlet (H_in, P, Mr_in) may lose
// heat on the way. Units: lb/h, Btu/lb, psia, Btu/h, lb; the charge is
// computed in SI.
//   Equations, in row order (h(P, x) the enthalpy of quality x at P):
//     0  h(P, Qual) + HEATLOSS / max(Mr_in, 1e-6) - H_in            [Btu/lb]
//     1  Mr_liq - (1 - Qual) Mr_in                                  [lb/h]
//     2  Mr_vap - Qual Mr_in                                        [lb/h]
//     3  H_liq - h(P, 0)                                            [Btu/lb]
//     4  H_vap - h(P, 1)                                            [Btu/lb]
//   Partials of the property terms are forward differences: 0.1 psia and a
//   quality step of 0.001 (backward above a quality of 0.999).
//   Parameters: 0 CONC (mixture concentration, -1 none), 1 DIA [in], 2
//     HEIGHT [in], 3 MODELID (void-fraction model of the charge: 0 slip
//     ratio SlipRatio, 1 Baroczy, 2 Zivi, 3 Hughmark, 4 Lockhart-Martinelli,
//     5 Slip2, 6 Smith, 7 Tandon, 8 slip polynomial, 9 Premoli, 10
//     Rouhani-Axelsson, 11 homogeneous, others Baroczy; the models that
//     need a diameter take the tank's), 4 SlipRatio [-].
//   Variables (step 0.1): 0 Mr_in [lb/h], 1 H_in [Btu/lb], 2 P [psia], 3
//     Qual [-] (out, 0 .. 1), 4 Mr_liq, 5 Mr_vap [lb/h] (out), 6 H_liq, 7
//     H_vap [Btu/lb] (out), 8 HEATLOSS [Btu/h], 9 CHARGE [lb] (output: the
//     tank volume over the two-phase volume at the mass flux of Mr_in over
//     the tank's cross-section; 0 without a volume, -99999 with a row when
//     the void-fraction model fails).
//   LetCoefficients: a system without its refrigerant (no REFR line) fails
//     the build with "Fluid object is not ready!".
//   System file: tests/fixtures/components/FlashTank001.sys

#include <array>

#include "base/Component001.h"
#include "components/refrigerant/EnglishFluid.h"
#include "properties/PropertyTypes.h"

class FlashTank001 : public Component001 {
public:
    static constexpr int kTypeNumber = 10;
    enum Var { Mr_in = 0, H_in = 1, P = 2, Qual = 3, Mr_liq = 4, Mr_vap = 5, H_liq = 6, H_vap = 7, HEATLOSS = 8,
               CHARGE = 9 };
    enum Param { CONC = 0, DIA = 1, HEIGHT = 2, MODELID = 3, SlipRatio = 4 };
    // The smallest inlet flow the heat loss is spread over [lb/h].
    static constexpr double kMinFlow = 1e-6;

    FlashTank001();

    int GetHinID(int) override { return H_in; }
    int GetHoutID(int port) override { return port == 0 ? H_liq : port == 1 ? H_vap : -1; }
    int GetPinID(int) override { return P; }
    int GetPoutID(int) override { return P; }
    int GetMrinID(int) override { return Mr_in; }
    int GetMroutID(int port) override { return port == 0 ? Mr_liq : port == 1 ? Mr_vap : -1; }
    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

    // The two-phase specific volume [m3/kg] of MODELID at `state` (SI, P in
    // kPa), mass flux G [kg/m2 s] and tank diameter D [m].
    double TwoPhaseVolume(TXP state, double G, double D) const;
    // The quality step of the partials at quality x.
    static double QualityStep(double x) { return x > 0.999 ? -0.001 : 0.001; }

private:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    refrigerant::EnglishFluid Fluid() const { return {*FluidObject0, SubstanceName0}; }
    void SelectConcentration();

    std::array<SolvVariable, 10> vars_;
    std::array<Parameter, 5> params_;
};
