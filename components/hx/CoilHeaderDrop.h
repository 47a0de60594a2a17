#pragma once
// The inlet and outlet headers' pressure drop of the detailed-coil components,
// one rule for the coil that owns its link and the member that borrows one.
#include <algorithm>
#include <cmath>

namespace hx {

struct HeaderDropTerm {
    double stored = 0.0;    // refDrop (m / refFlow)^2, as the DPheader output shows it [psid]
    double used = 0.0;      // the part the rows take: stored, clamped to +-limit [psid]
    double dUsedDMR = 0.0;  // d used / d m [psid h/lb]; 0 where clamped
};

// No reference drop, no header term; a reference flow that is not positive
// was refused at set-up and adds nothing here either.
inline HeaderDropTerm HeaderDropAt(double refDrop, double refFlow, double m, double limit)
{
    HeaderDropTerm t;
    if (refDrop != 0.0 && refFlow > 0.0) {
        t.stored = refDrop * (m / refFlow) * (m / refFlow);
        if (std::fabs(t.stored) < limit) t.dUsedDMR = 2.0 * refDrop * m / (refFlow * refFlow);
    }
    t.used = std::clamp(t.stored, -limit, limit);
    return t;
}

}  // namespace hx
