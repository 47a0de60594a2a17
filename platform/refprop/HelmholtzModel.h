#pragma once
// A pure or pseudo-pure fluid on its reference Helmholtz equation behind the
// library's routines: saturation, the flashes, densities and states in the
// routines' units (K, kPa, mol/L, J/mol).
//
// Saturation of a pure fluid is solved for equal pressure and Gibbs energy of
// the two phases by Newton steps in both densities, started from the
// ancillary densities; the saturation temperature at a pressure by Newton
// steps along the vapour-pressure curve (Clausius-Clapeyron slope) from the
// inverted pressure ancillary. A pseudo-pure blend takes its bubble and dew
// pressures from its ancillaries (its single-fluid equation has no glide):
// the saturated liquid is the liquid root at the bubble pressure, the
// saturated vapour the vapour root at the dew pressure, and its two-phase
// states interpolate between them the way a blend of tiny glide does.
//
// The critical point reported is the one of the fluid file (the value the
// engine's fluid table carries); saturation ends at the equation's own.

#include "platform/refprop/Helmholtz.h"
#include "platform/refprop/ThermoModel.h"

namespace rplib {

class HelmholtzModel final : public ThermoModel {
public:
    HelmholtzModel(HelmholtzEquation eq, const PureFluid& file);

    bool SaturationAtT(double T, const std::vector<double>& z, int kind, SaturationResult& r,
                       std::string& err) const override;
    bool SaturationAtP(double P, const std::vector<double>& z, int kind, SaturationResult& r,
                       std::string& err) const override;
    FlashResult FlashTP(double T, double P, const std::vector<double>& z) const override;
    FlashResult FlashPH(double P, double h, const std::vector<double>& z) const override;
    FlashResult FlashPS(double P, double s, const std::vector<double>& z) const override;
    FlashResult FlashPQ(double P, double q, const std::vector<double>& z) const override;
    FlashResult FlashTQ(double T, double q, const std::vector<double>& z) const override;
    FlashResult FlashTD(double T, double D, const std::vector<double>& z) const override;
    bool DensityTP(double T, double P, const std::vector<double>& z, Phase phase, double& D,
                   std::string& err) const override;
    bool StateTD(double T, double D, const std::vector<double>& z, PhaseState& st) const override;
    void Critical(const std::vector<double>& z, double& Tc, double& Pc, double& Dc) const override;
    std::string SetReference(const std::string& ref, const std::vector<double>& z) override;

    const HelmholtzEquation& Equation() const { return eq_; }

    // The two ends of the two-phase region in SI units (K, Pa, mol/m3): the
    // saturated liquid (Tl, Pl, rhoL) and vapour (Tv, Pv, rhoV). A pure
    // fluid has Tl = Tv and Pl = Pv.
    struct SatEnds {
        double Tl = 0, Tv = 0, Pl = 0, Pv = 0, rhoL = 0, rhoV = 0;
    };
    bool SaturationEndsAtT(double T, SatEnds& s) const;
    bool SaturationEndsAtP(double P, SatEnds& s) const;

private:
    HelmholtzEquation eq_;
    PureFluid file_;                 // reference-state defaults and reported critical point
    double hOffset_ = 0, sOffset_ = 0;  // J/mol, J/(mol K)

    struct SatCache {
        double key = -1;
        bool ok = false;
        SatEnds ends;
    };
    mutable SatCache satT_, satP_;

    bool EqualGibbsAtT(double T, double& P, double& rhoL, double& rhoV) const;
    bool NearCriticalAtT(double T, double& P, double& rhoL, double& rhoV) const;
    bool ComputeEndsAtT(double T, SatEnds& s) const;
    bool ComputeEndsAtP(double P, SatEnds& s) const;
    bool InvertPressureAncillary(const Ancillary& anc, double P, double& T) const;

    double LowestT() const { return eq_.Ttriple; }
    double HighestT() const { return 2.0 * file_.Tc + 100.0; }
    bool CheckTemperature(double T, FlashResult& r) const;
    // Density [mol/m3] of the stable phase at (T, P [Pa]); region gives the
    // branch: -1 liquid, 1 vapour, 0 decide from saturation.
    bool StableDensity(double T, double P, int region, double& rho, double guess = 0.0) const;
    PhaseState StateSI(double T, double rho) const;
    double Label(double T, double P, double rho) const;
    FlashResult Single(double T, double rho, double label, const std::vector<double>& z) const;
    FlashResult TwoPhase(double T, double P, double q, const PhaseState& L, const PhaseState& V,
                         const std::vector<double>& z) const;
    FlashResult TwoPhaseAtP(double P, double q, const std::vector<double>& z) const;
    double GlideQuality(double T, double P) const;
    bool GlidePressure(double T, double q, double v, double& P) const;
    FlashResult FlashPX(double P, double target, bool entropy, const std::vector<double>& z) const;
};

}  // namespace rplib
