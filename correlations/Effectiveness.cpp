#include "correlations/Effectiveness.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "correlations/CorrelationHelpers.h"
#include "correlations/EffectivenessRelations.h"
#include "properties/FluidView.h"
#include "properties/aircoolant/WairPropertyDefinition.h"

namespace {
// The fluid the correlations read: the one the property front end has selected.
constexpr fluid::Selected kFluid{};

constexpr int kDryAirCp = 2;      // property column of the dry-air table
constexpr double kShellSideCp = 4200.0;

// Capacity rates below this ratio make the cross-flow forms 0/0.
constexpr double kSmallCr = 1e-5;

// A two-phase stream against one of capacity c: 1 - exp(-NTU) with Cr = 0.
double InfiniteCapacity(double c, double R) { return c * InfiniteCapacityEffectiveness(1.0 / (c * R)); }

// C_min * effectiveness of a single-phase pair of capacity rates by one of
// the relations above; a stream without flow exchanges nothing.
template <class Relation>
double SinglePhaseCmine(double c1, double c2, double R, Relation effectiveness)
{
    const double cmin = std::min(c1, c2);
    if (cmin == 0.0) return 0.0;
    const double cmax = std::max(c1, c2);
    return cmin * effectiveness(1.0 / (cmin * R), cmin / cmax);
}

bool Failed(const char* location)
{
    if (HXErrLog.ErrFlag == 0) return false;
    HXErrLog.RaiseError(location, "");
    return true;
}

// The refrigerant's capacity rate m_r cp_r; false (row written) on failure.
bool RefrigerantCapacity(double mr, TXP refr, const char* location, double& c)
{
    const double cp = kFluid.Cp(refr, false);
    if (Failed(location)) return false;
    c = mr * cp;
    return true;
}

// The three relations the segment models call share their course: a flag
// test on entry for the two-phase case, the refrigerant's cp otherwise.
template <class Relation>
double CmineAgainstStream(double R, double mr, double co, TXP refr, Relation singlePhase)
{
    constexpr const char* kLocation = "CmineCrossFlow";
    if (IsTwoPhase(refr.X)) {
        if (Failed(kLocation)) return -1.0;
        return InfiniteCapacity(co, R);
    }
    double cr = 0.0;
    if (!RefrigerantCapacity(mr, refr, kLocation, cr)) return -1.0;
    return singlePhase(cr, co);
}

}  // namespace

double CmineCrossFlow(double R, double mr, double mo, TXP refr, double /*unused*/, double cpOther)
{
    return CmineAgainstStream(R, mr, mo * cpOther, refr, [R](double cr, double co) {
        const double cmin = std::min(cr, co);
        if (cmin == 0.0) return 0.0;
        const double ntu = 1.0 / (cmin * R);
        double eff;
        if (co > cr) {
            // The refrigerant is C_min and mixed.
            const double ratio = cr / co;
            eff = ratio < kSmallCr ? InfiniteCapacityEffectiveness(ntu) : CrossFlowMixedEffectiveness(ntu, ratio);
        } else {
            // The other stream is C_min, the mixed refrigerant C_max.
            const double ratio = co / cr;
            eff = ratio < kSmallCr ? InfiniteCapacityEffectiveness(ntu) : CrossFlowOtherMixedEffectiveness(ntu, ratio);
        }
        return cmin * eff;
    });
}

double CmineCounterFlowCp(double R, double mr, double mo, TXP refr, double /*unused*/, double cpOther)
{
    return CmineAgainstStream(R, mr, mo * cpOther, refr, [R](double cr, double co) {
        return SinglePhaseCmine(cr, co, R, CounterFlowEffectiveness);
    });
}

double CmineParallelFlowCp(double R, double mr, double mo, TXP refr, double /*unused*/, double cpOther)
{
    return CmineAgainstStream(R, mr, mo * cpOther, refr, [R](double cr, double co) {
        return SinglePhaseCmine(cr, co, R, ParallelFlowEffectiveness);
    });
}

double CmineCounterFlow(double R, double mr, double mo, TXP refr, TXP other)
{
    constexpr const char* kLocation = "CmineCounerFlow";
    const bool firstTwoPhase = IsTwoPhase(refr.X);
    const bool secondTwoPhase = IsTwoPhase(other.X);
    if (firstTwoPhase && secondTwoPhase) return 1.0 / R;
    double c1 = 0.0;
    double c2 = 0.0;
    if (!firstTwoPhase && !RefrigerantCapacity(mr, refr, kLocation, c1)) return -1.0;
    if (!secondTwoPhase && !RefrigerantCapacity(mo, other, kLocation, c2)) return -1.0;
    if (firstTwoPhase) return InfiniteCapacity(c2, R);
    if (secondTwoPhase) {
        if (std::fabs(c1 * R) < 1e-20) {
            HXErrLog.RaiseError("CmineCounterFlow", "fabs(R*cmin)<1e-20");
            return -1.0;
        }
        return InfiniteCapacity(c1, R);
    }
    return SinglePhaseCmine(c1, c2, R, CounterFlowEffectiveness);
}

double CmineShellAndTube(double R, double mr, double mo, TXP refr)
{
    const double co = mo * kShellSideCp;
    if (IsTwoPhase(refr.X)) return InfiniteCapacity(co, R);
    double cr = 0.0;
    if (!RefrigerantCapacity(mr, refr, "CmineShellAndTube", cr)) return -1.0;
    return SinglePhaseCmine(cr, co, R, ShellPassEffectiveness);
}

double ResistanceCrossFlow(double cmine, double mr, double mo, TXP refr, double airT)
{
    constexpr const char* kLocation = "ResistanceCrossFlow";
    const double cpAir = WairDefinition.DryAir().Value(kDryAirCp, airT);
    if (Failed(kLocation)) return -1.0;
    const double co = mo * cpAir;
    auto domainError = [] {
        HXErrLog.RaiseError(kLocation, "log domain error");
        return -1.0;
    };
    if (IsTwoPhase(refr.X)) {
        const double eff = cmine / co;
        if (!(eff < 1.0)) return domainError();
        return 1.0 / (-std::log(1.0 - eff) * co);
    }
    double cr = 0.0;
    if (!RefrigerantCapacity(mr, refr, kLocation, cr)) return -1.0;
    if (co > cr) {
        const double eff = cmine / cr;
        const double ratio = cr / co;
        if (!(eff < 1.0)) return domainError();
        const double x = 1.0 + ratio * std::log(1.0 - eff);
        if (!(x > 0.0)) return domainError();
        return 1.0 / (-std::log(x) / ratio * cr);
    }
    const double y = 1.0 - cmine / cr;
    const double ratio = co / cr;
    if (!(y > 0.0)) return domainError();
    const double x = 1.0 + std::log(y) / ratio;
    if (!(x > 0.0)) return domainError();
    return 1.0 / (-std::log(x) * co);
}
