// Small pieces shared by the coolant-side tube segment models.

#pragma once

#include "base/ErrLog.h"
#include "coil/CondenserSegments.h"
#include "properties/PropertyFrontEnd.h"

namespace SegmentCommon {

// The first sub-region's record of a coolant segment: the refrigerant
// inlet, the coolant stream and its coefficients, and the section's record.
inline void SeedCoolantContext(SegLContext& c0, double Gr, const double ref[2], double Gc, double Tc,
                               double concCoeff, double cpc, const CoilDimension& cd)
{
    c0.Gr = Gr;
    c0.hIn = c0.hOut = ref[0];
    c0.PIn = c0.POut = ref[1];
    c0.outsideFlux = Gc;
    c0.outsideT = Tc;
    c0.outsideSecond = concCoeff;
    c0.outsideCp = cpc;
    c0.tolerance = 1e-6;
    c0.flowArrangement = cd.flowArrangement;
    c0.cd = cd;
}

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
