/*
 * Picks the air-side form for a coil section and holds the entry checks and air reads that the fin
 * correlations share. Each check writes its row to HXErrLog under the caller's location and
 * returns false, so its output arguments count only after a true.
 */
#include "correlations/FinCorrelationTerms.h"

#include "base/ErrLog.h"
#include "correlations/AirProperties.h"
#include "properties/aircoolant/WairPropertyFunctions.h"

namespace fincorr {

AirForm AirFormOf(const CoilDimension& s, bool heatTransfer)
{
    // The tube type is tested first, so a microchannel section never reaches the fin codes.
    if (s.tubeType == TubeType::Microchannel) return AirForm::Microchannel;
    switch (s.finType) {
    case FinType::Plain: return AirForm::Plain;
    case FinType::PlainWetCondensing: return heatTransfer ? AirForm::Plain : AirForm::None;
    case FinType::Corrugated:
    case FinType::CorrugatedNoAreaFactor: return AirForm::Corrugated;
    // In metres: 0.0055 itself still takes the small-tube form, 0.007 the slit form.
    case FinType::Slit: return s.outsideDiameter > 0.0055 ? AirForm::Slit : AirForm::SmallTubeSlit;
    case FinType::Louvered: return AirForm::Louvered;
    case FinType::ConvexLouvered: return AirForm::ConvexLouvered;
    case FinType::SmoothWavy: return AirForm::SmoothWavy;
    default: return AirForm::None;
    }
}

bool EvaluationReynolds(const char* where, double Re, double& ReEval)
{
    if (!(Re > 0.0)) {
        HXErrLog.RaiseError(where, "Re<= 0.0");
        return false;
    }
    // Re = 40 is evaluated at 100; Re = 500 passes unchanged.
    ReEval = std::max(Re, kReHold);
    return true;
}

bool FlagClearOnEntry(const char* where)
{
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(where, "mu");
        return false;
    }
    return true;
}

bool SmallSlitAir(const char* where, const FinGeometry& g, double& v, double& cp)
{
    v = AirSpecVolumeAtPatm(g.T);
    // A flag set before the call would be reported here as a specVol failure, so it must be clear
    // on entry.
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(where, "specVol");
        return false;
    }
    cp = CPwair(g.T, g.RH);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(where, "get_wair CP");
        return false;
    }
    return true;
}

}  // namespace fincorr
