/*
 * Computes refrigerant properties from pressure, enthalpy, temperature or quality by short
 * formulas built on the inherited saturation functions. The fluid name and the trailing arguments
 * are ignored. The class adds no state of its own, and its property calls report no errors: those
 * with a status return 0.
 */
#pragma once
// The closed-form refrigerant of the three-zone model tests with the
// operations the three-zone exchangers call besides: qualities, superheat
// and subcooling, single-phase enthalpies and constant saturated volumes and
// transport properties (English units, synthetic numbers).

#include <algorithm>

#include "tests/coil/ZoneTestFluid.h"

namespace hxtest {

class ThreeZoneFluid : public coiltest::ZoneTestFluid {
public:
    static constexpr double kVl = 0.013, kVv = 0.3;               // ft3/lb
    static constexpr double kMul = 0.4, kMuv = 0.03;              // lb/(ft h)
    static constexpr double kKl = 0.05, kKv = 0.008;              // Btu/(h ft F)
    static constexpr double kCpl = 0.35, kCpv = 0.25;             // Btu/(lb F)

    // Clamping gives 0 for subcooled liquid and 1 for superheated vapour. Hv(P) must differ from
    // Hl(P), or the division fails.
    static double Quality(double P, double h) { return std::clamp((h - Hl(P)) / (Hv(P) - Hl(P)), 0.0, 1.0); }

    double PXtoT(const std::string&, double P, double X, int, double, int) override { return Bubble(P) + X * kGlide; }
    double PHtoX(const std::string&, double P, double h, int, double, int) override { return Quality(P, h); }
    // Outside the dome the result is a temperature difference from saturation; inside it is minus
    // the quality, so h midway between Hl and Hv returns -0.5.
    double PHtoSupSub(const std::string&, double P, double h, int, double, int) override
    {
        if (h >= Hv(P)) return VapourT(P, h) - Dew(P);
        if (h <= Hl(P)) return Bubble(P) - LiquidT(P, h);
        return -Quality(P, h);
    }
    double PTtoHvap(const std::string&, double P, double T, double, int, double, int) override
    {
        // Not clamped: T below the dew point extrapolates to less than Hv. The slope is the
        // inherited kCv, not kCpv.
        return Hv(P) + kCv * (T - Dew(P));
    }
    double PTtoHliq(const std::string&, double P, double T, int, double, int) override
    {
        return Hl(P) - kCl * (Bubble(P) - T);
    }
    double PTtoV(const std::string&, double, double, int, double, int) override { return kVv; }
    // Linear in X, so X = 0.5 gives 0.013 + 0.5 * 0.287 = 0.1565.
    double PXtoV(const std::string&, double, double X, int, double, int) override { return kVl + X * (kVv - kVl); }
    int PtoSatProps(const std::string&, double P, double& vl, double& vv, double& hl, double& hfg, double& hv, int,
                    double) override
    {
        vl = kVl;
        vv = kVv;
        hl = Hl(P);
        hv = Hv(P);
        // Reads the outputs hv and hl, so both must be set first.
        hfg = hv - hl;
        return 0;
    }
    int PtoSatTransport(const std::string&, double, double& mul, double& muv, double& kl, double& kv, double& cpl,
                        double& cpv, int, double) override
    {
        mul = kMul;
        muv = kMuv;
        kl = kKl;
        kv = kKv;
        cpl = kCpl;
        cpv = kCpv;
        return 0;
    }
    int TtoSatLiqTransport(const std::string&, double, double& mu, double& k, double& cp, int, double) override
    {
        mu = kMul;
        k = kKl;
        cp = kCpl;
        return 0;
    }
};

}  // namespace hxtest
