#pragma once
// A blend of reference fluids on the multi-fluid Helmholtz model behind the
// library's routines (HelmholtzMixture, HelmholtzMixtureEquilibrium), with
// the reference state of the components' fluid files: each component's
// enthalpy and entropy offsets are those of its own reference point, and a
// blend whose components all take the IIR reference is shifted as a whole so
// that its bubble point at 0 C has h = 200 kJ/kg and s = 1 kJ/(kg K), as the
// cubic model does.
//
// Units are those of ThermoModel.h (K, kPa, mol/L, J/mol).

#include "platform/refprop/HelmholtzMixture.h"
#include "platform/refprop/HelmholtzMixtureEquilibrium.h"
#include "platform/refprop/ThermoModel.h"

#include <memory>
#include <string>
#include <vector>

namespace rplib {

class HelmholtzMixtureModel final : public ThermoModel {
public:
    // The fluids' files (each naming its Helmholtz file) and the equations read
    // from them; params holds the binary pairs. Setup() must succeed first.
    HelmholtzMixtureModel(std::vector<PureFluid> files, std::vector<HelmholtzEquation> equations);
    HelmholtzMixtureModel(const HelmholtzMixtureModel&) = delete;
    HelmholtzMixtureModel& operator=(const HelmholtzMixtureModel&) = delete;
    bool Setup(const MixtureParameters& params, std::string& error);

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

    const HelmholtzMixture& Mixture() const { return mix_; }

private:
    std::vector<PureFluid> files_;
    std::vector<HelmholtzEquation> equations_;
    HelmholtzMixture mix_;
    std::unique_ptr<HelmholtzMixtureEquilibrium> eq_;
    std::vector<double> hOffset_, sOffset_;  // per component, J/mol and J/(mol K)
    double mixH_ = 0, mixS_ = 0;             // the blend's own shift

    double HOffset(const std::vector<double>& z) const;
    double SOffset(const std::vector<double>& z) const;
    FlashResult Shifted(FlashResult r, const std::vector<double>& z) const;
};

// The mixture model of the given fluid files when every one names a
// Helmholtz file and the pair file beside the first of them (binary_pairs.hmx)
// has every pair; null otherwise, with the reason in why.
std::unique_ptr<HelmholtzMixtureModel> MakeHelmholtzMixtureModel(const std::vector<PureFluid>& files,
                                                                 std::string& why);

}  // namespace rplib
