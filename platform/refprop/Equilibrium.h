#pragma once
// Phase equilibrium and flashes on the cubic equation of state: saturation of
// pure fluids, bubble and dew points of mixtures (successive substitution on
// K-values with the pressure or temperature updated in the same loop),
// two-phase flashes (Rachford-Rice), and the flashes at given (T, P), (P, h),
// (P, s), (P, q), (T, q) and (T, D). Single-phase roots are chosen by Gibbs
// energy or by the region the saturation boundaries give.

#include "platform/refprop/CubicEos.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace rplib {

struct SaturationResult {
    double T = 0.0, P = 0.0, Dl = 0.0, Dv = 0.0;  // K, kPa, mol/L
    std::vector<double> x, y;                     // liquid and vapour compositions
};

struct FlashResult {
    double T = 0.0, P = 0.0, D = 0.0, Dl = 0.0, Dv = 0.0, q = 0.0;
    std::vector<double> x, y;
    double e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
    int ierr = 0;
    std::string herr;
};

// A flash at a given quality takes only 0 to 1: true, with the failed
// result in `r`, for anything else.
inline bool RefuseQuality(double q, FlashResult& r)
{
    if (q >= 0.0 && q <= 1.0) return false;
    r.ierr = 1;
    r.herr = "quality must lie between 0 and 1";
    return true;
}

// Quality labels of single-phase states and the undefined heat capacities of
// two-phase states.
constexpr double kQualityLiquid = -998.0;
constexpr double kQualityVapour = 998.0;
constexpr double kQualitySupercritical = 999.0;
constexpr double kTwoPhaseUndefined = -9999980.0;

enum class Phase { Liquid, Vapour, Stable };

// The loop of a pure fluid's isotherm below Tc. A fitted correction can add
// wiggles to it: inside the unstable region and, close to Tc, on the liquid
// branch itself. The phases' roots are the outermost ones: the liquid root
// the smallest volume at which P(V) reaches P, the vapour root the largest.
struct IsothermLoop {
    std::vector<double> minV, minP, maxV, maxP;  // extrema, in rising volume
    double V1 = 0.0, V2 = 0.0;                   // lowest minimum, last maximum
    // Upper end of the liquid root's bracket: the first minimum below P (the
    // branch before it stays above P, so the root there is the first one).
    double LiquidEnd(double P) const {
        for (std::size_t i = 0; i < minV.size(); ++i)
            if (minP[i] < P) return minV[i];
        return V1;
    }
    // Lower end of the vapour root's bracket: the last maximum above P.
    double VapourStart(double P) const {
        for (std::size_t i = maxV.size(); i-- > 0;)
            if (maxP[i] > P) return maxV[i];
        return V2;
    }
};

class Equilibrium {
public:
    explicit Equilibrium(const CubicMixture& mixture) : mix_(mixture) {}

    // kind 1: bubble point (liquid of composition z), 2: dew point.
    bool SaturationAtT(double T, const std::vector<double>& z, int kind, SaturationResult& r,
                       std::string& err) const;
    bool SaturationAtP(double P, const std::vector<double>& z, int kind, SaturationResult& r,
                       std::string& err) const;

    FlashResult FlashTP(double T, double P, const std::vector<double>& z) const;
    FlashResult FlashPH(double P, double h, const std::vector<double>& z) const;
    FlashResult FlashPS(double P, double s, const std::vector<double>& z) const;
    FlashResult FlashPQ(double P, double q, const std::vector<double>& z) const;
    FlashResult FlashTQ(double T, double q, const std::vector<double>& z) const;
    FlashResult FlashTD(double T, double D, const std::vector<double>& z) const;

    // Density [mol/L] of the requested root at (T, P); the only root when the
    // cubic has one.
    bool DensityTP(double T, double P, const std::vector<double>& z, Phase phase, double& D,
                   std::string& err) const;

    // Critical point reported for composition z: the mixture's pseudo-critical
    // point of the one-fluid parameters (exactly Tc, Pc for a pure fluid).
    void PseudoCritical(const std::vector<double>& z, double& Tc, double& Pc, double& Dc) const;

    // Pure-fluid saturation pressure and untranslated volumes at T; false
    // above the critical temperature.
    static bool PureSaturation(const PureFluid& f, double T, double& P, double& Vl, double& Vv);

private:
    const CubicMixture& mix_;

    // One-entry caches: the engine asks many properties of one state or one
    // pressure in a row. They hold results of this object's fluid only.
    struct SatCache {
        double key = -1.0, out = 0.0, vl = 0.0, vv = 0.0;
        bool ok = false;
    };
    struct SpinodalCache {
        double T = -1.0;
        bool ok = false;
        IsothermLoop loop;
    };
    struct MixCache {
        double key = -1.0, out = 0.0;
        std::vector<double> z, K, w;
        bool ok = false;
    };
    // Bubble and dew points at T solved from the library's own first guess,
    // by kind and T, for composition z. That solution depends on (T, z, kind)
    // alone, so a point met again (the tables' sweeps come back to the same
    // grid temperatures row after row) is taken from here instead of being
    // solved again, with the very same numbers. Points solved from a
    // caller's guess are never kept here: they differ in the last digits.
    struct FreshSaturation {
        double P = 0.0;
        std::vector<double> K, w;
        bool ok = false;
    };
    struct FreshSaturationCache {
        static constexpr std::size_t kMaxPoints = 4096;  // per kind; the whole cache is dropped beyond
        std::vector<double> z;
        std::unordered_map<double, FreshSaturation> points[2];
    };
    mutable SatCache pureSatT_, pureSatP_;
    mutable SpinodalCache spinodal_;
    mutable MixCache mixSatT_[2], mixSatP_[2];
    mutable FreshSaturationCache freshSatT_;
    // The loops of the corrected isotherms of mixture phases, by T and
    // composition: a bubble or dew point iteration asks for the loop of its
    // given phase at every step, and the loop does not depend on pressure.
    struct LoopCache {
        double T = -1.0;
        std::vector<double> x;
        bool ok = false;
        IsothermLoop loop;
    };
    mutable std::array<LoopCache, 4> mixLoops_;
    mutable std::size_t nextMixLoop_ = 0;
    // The last (P, q) flash of a mixture. It depends on (P, q, z) and on the
    // bubble and dew points at P it finds in mixSatP_; the serial counts
    // their solutions, so a flash is taken from here only while it would
    // find the same ones (the table sweeps flash each state several times).
    struct PQCache {
        double P = -1.0, q = -1.0;
        unsigned long serial = 0;
        std::vector<double> z;
        FlashResult r;
    };
    mutable unsigned long mixSatPSerial_ = 0;
    mutable PQCache lastPQ_;
    mutable std::vector<double> vapourSlope_;  // components' ln P slopes in (1 - Tc/T)

    bool PureSaturationAtT(double T, double& P, double& Vl, double& Vv) const;
    bool PureSaturationAtPCompute(double P, double& T, double& Vl, double& Vv) const;
    bool MixtureSaturationAtTCompute(double T, const std::vector<double>& z, int kind, double& P,
                                     std::vector<double>& K, std::vector<double>& w) const;
    bool MixtureSaturationAtPCompute(double P, const std::vector<double>& z, int kind, double& T,
                                     std::vector<double>& K, std::vector<double>& w) const;
    bool MixtureSaturationAtT(double T, const std::vector<double>& z, int kind, double& P,
                              std::vector<double>& K, std::vector<double>& w) const;
    bool MixtureSaturationAtP(double P, const std::vector<double>& z, int kind, double& T,
                              std::vector<double>& K, std::vector<double>& w) const;
    bool PureSaturationAtP(double P, double& T, double& Vl, double& Vv) const;
    bool PureRoots(double T, double P, double& Vl, double& Vv) const;
    // Untranslated liquid and vapour volumes of a mixture phase at (T, P).
    bool MixVolumes(double T, double P, const std::vector<double>& x, double& Vl, double& Vv) const;
    // The loop of the corrected isotherm at T of composition x (with its
    // one-fluid parameters p); null when it has none.
    const IsothermLoop* MixtureLoop(double T, const std::vector<double>& x, const CubicMixture::Params& p) const;
    bool TwoPhaseTP(double T, double P, const std::vector<double>& z, std::vector<double>& K,
                    double& beta, std::vector<double>& x, std::vector<double>& y) const;
    double RootVolume(double T, double P, const std::vector<double>& x, Phase phase) const;
    PhaseState PhaseAt(double T, double P, const std::vector<double>& x, Phase phase) const;
    FlashResult SinglePhase(double T, double P, const std::vector<double>& z, Phase phase,
                            double q) const;
    FlashResult TwoPhase(double T, double P, double beta, const std::vector<double>& x,
                         const std::vector<double>& y) const;
    FlashResult FlashPX(double P, double target, bool entropy, const std::vector<double>& z) const;
    FlashResult MixturePQ(double P, double q, const std::vector<double>& z) const;
    bool SolveTOnBranch(double P, double target, bool entropy, const std::vector<double>& z,
                        Phase phase, double Tlo, double Thi, double& T) const;
    bool CheckTemperature(double T, const std::vector<double>& z, FlashResult& r) const;
    double LowestT(const std::vector<double>& z) const { return mix_.LowestTemperature(z); }
    double HighestT() const { return 2.0 * mix_.CriticalTemperatureBound() + 100.0; }
    double SinglePhaseLabel(double T, double P, const std::vector<double>& z, Phase phase) const;
};

}  // namespace rplib
