#include "correlations/FinCorrelationTerms.h"

#include "base/ErrLog.h"

namespace fincorr {

bool EvaluationReynolds(const char* where, double Re, double& ReEval)
{
    if (!(Re > 0.0)) {
        HXErrLog.RaiseError(where, "Re<= 0.0");
        return false;
    }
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

}  // namespace fincorr
