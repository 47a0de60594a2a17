#pragma once
// A pure or pseudo-pure fluid on its reference Helmholtz equation behind the
// library's routines: saturation, the flashes, densities and states in the
// routines' units (K, kPa, mol/L, J/mol).
//
// Saturation of a pure fluid comes from its saturation expansions (Chebyshev
// expansions fitted at build time to the exact equilibrium, see
// SaturationExpansion.h) where it has them, and is solved otherwise: for
// equal pressure and Gibbs energy of the two phases by Newton steps in both
// densities, started from the ancillary densities; the saturation
// temperature at a pressure by Newton steps along the vapour-pressure curve
// (Clausius-Clapeyron slope) from the inverted pressure ancillary. The exact
// solve (ExactSaturationAtT/AtP) starts from the expansions when there are
// any; the last stretch below the critical point, beyond the expansions'
// range, is always solved. A pseudo-pure blend takes its bubble and dew
// pressures from its ancillaries (its single-fluid equation has no glide):
// the saturated liquid is the liquid root at the bubble pressure, the
// saturated vapour the vapour root at the dew pressure, and its two-phase
// states interpolate between them the way a blend of tiny glide does.
//
// The critical point reported is the one of the fluid file (the value the
// engine's fluid table carries); saturation ends at the equation's own.

#include "platform/refprop/Helmholtz.h"
#include "platform/refprop/SaturationExpansion.h"
#include "platform/refprop/ThermoModel.h"

#include <memory>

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
    // Molar mass [g/mol] of mass units: the one of the fluid file given,
    // which the library sets to the equation's own.
    double MolarMass() const { return file_.M; }

    // The two ends of the two-phase region in SI units (K, Pa, mol/m3): the
    // saturated liquid (Tl, Pl, rhoL) and vapour (Tv, Pv, rhoV). A pure
    // fluid has Tl = Tv and Pl = Pv.
    struct SatEnds {
        double Tl = 0, Tv = 0, Pl = 0, Pv = 0, rhoL = 0, rhoV = 0;
    };
    bool SaturationEndsAtT(double T, SatEnds& s) const;
    bool SaturationEndsAtP(double P, SatEnds& s) const;

    // The saturation expansions of this equation (a pure fluid's only);
    // null: every saturation is solved.
    void UseSaturationExpansions(std::shared_ptr<const SaturationExpansions> sx);
    const SaturationExpansions* Expansions() const { return sx_.get(); }
    // The exact equilibrium of a pure fluid (SI units), converged to
    // rounding, whatever the expansions: at T [K] (P [Pa], densities
    // [mol/m3]), and at P (T and the densities). Densities given (liquid
    // above vapour above 0) are the start, otherwise the expansions' or the
    // ancillaries'. False where the solver does not settle.
    bool ExactSaturationAtT(double T, double& P, double& rhoL, double& rhoV) const;
    bool ExactSaturationAtP(double P, double& T, double& rhoL, double& rhoV) const;

private:
    HelmholtzEquation eq_;
    PureFluid file_;                 // reference-state defaults and reported critical point
    double hOffset_ = 0, sOffset_ = 0;  // J/mol, J/(mol K)
    // Relative distance from the pressure ancillary within which the phase
    // of a (T, P) state is settled by the solved saturation.
    double ancillaryMargin_ = 0.01;

    struct SatCache {
        double key = -1;
        bool ok = false;
        SatEnds ends;
    };
    mutable SatCache satT_, satP_;
    std::shared_ptr<const SaturationExpansions> sx_;

    // tight: Newton steps on to rounding, past the tolerance of the
    // library's answers.
    bool EqualGibbsAtT(double T, double& P, double& rhoL, double& rhoV, bool tight = false) const;
    bool EqualGibbsAtP(double P, double& T, double& rhoL, double& rhoV) const;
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
    bool NewtonPX(double P, double target, bool entropy, int region, double Tlo, double Thi, double& T,
                  double& rho) const;
    FlashResult FlashPX(double P, double target, bool entropy, const std::vector<double>& z) const;
};

}  // namespace rplib
