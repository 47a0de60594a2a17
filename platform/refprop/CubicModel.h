#pragma once
// The cubic equation of the fluid files behind the library's routines: the
// model of every fluid that has no reference equation, and of the blends
// until a mixture model of reference equations takes them.

#include "platform/refprop/ThermoModel.h"

namespace rplib {

class CubicModel final : public ThermoModel {
public:
    // The mixture stays owned by the caller and must outlive the model; the
    // reference offsets are written into its components.
    explicit CubicModel(CubicMixture& mixture) : mix_(mixture), eq_(mixture) {}

    bool SaturationAtT(double T, const std::vector<double>& z, int kind, SaturationResult& r,
                       std::string& err) const override {
        return eq_.SaturationAtT(T, z, kind, r, err);
    }
    bool SaturationAtP(double P, const std::vector<double>& z, int kind, SaturationResult& r,
                       std::string& err) const override {
        return eq_.SaturationAtP(P, z, kind, r, err);
    }
    FlashResult FlashTP(double T, double P, const std::vector<double>& z) const override { return eq_.FlashTP(T, P, z); }
    FlashResult FlashPH(double P, double h, const std::vector<double>& z) const override { return eq_.FlashPH(P, h, z); }
    FlashResult FlashPS(double P, double s, const std::vector<double>& z) const override { return eq_.FlashPS(P, s, z); }
    FlashResult FlashPQ(double P, double q, const std::vector<double>& z) const override { return eq_.FlashPQ(P, q, z); }
    FlashResult FlashTQ(double T, double q, const std::vector<double>& z) const override { return eq_.FlashTQ(T, q, z); }
    FlashResult FlashTD(double T, double D, const std::vector<double>& z) const override { return eq_.FlashTD(T, D, z); }
    bool DensityTP(double T, double P, const std::vector<double>& z, Phase phase, double& D,
                   std::string& err) const override {
        return eq_.DensityTP(T, P, z, phase, D, err);
    }
    bool StateTD(double T, double D, const std::vector<double>& z, PhaseState& st) const override;
    void Critical(const std::vector<double>& z, double& Tc, double& Pc, double& Dc) const override {
        eq_.PseudoCritical(z, Tc, Pc, Dc);
    }
    std::string SetReference(const std::string& ref, const std::vector<double>& z) override;

private:
    CubicMixture& mix_;
    Equilibrium eq_;
};

}  // namespace rplib
