// Small pieces shared by the coolant-side tube segment models.

#pragma once

#include "base/ErrLog.h"
#include "coil/CondenserSegments.h"
#include "properties/PropertyFrontEnd.h"

namespace SegmentCommon {

// The refrigerant leaving the last sub-region becomes the segment's outlet;
// an outlet the property tables cannot place is raised at `location` and
// reported false.
inline bool TakeOutlet(const SegLContext& last, double ref[2], const char* location)
{
    ref[0] = last.hOut;
    ref[1] = last.POut;
    HPtoTXP(MakeHP(ref[0], ref[1]));
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(location, "TXPo");
        return false;
    }
    return true;
}

}  // namespace SegmentCommon
