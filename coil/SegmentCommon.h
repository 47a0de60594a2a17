// Small pieces shared by the tube segment models.

#pragma once

#include <cstdint>

#include "base/ErrLog.h"
#include "coil/CondenserSegments.h"
#include "properties/FluidView.h"

namespace SegmentCommon {

// The first sub-region's record of a segment: the refrigerant inlet, the
// outside stream's mass flux, temperature and heat capacity, and the
// section's record.
inline void SeedContext(SegLContext& c0, double Gr, const double ref[2], double flux, double T, double cp,
                        const CoilDimension& cd)
{
    c0.Gr = Gr;
    c0.hIn = c0.hOut = ref[0];
    c0.PIn = c0.POut = ref[1];
    c0.outsideFlux = flux;
    c0.outsideT = T;
    c0.outsideCp = cp;
    c0.tolerance = 1e-6;
    c0.cd = cd;
}

// The first sub-region's record of a segment against air on a wettable
// surface: the air's inlet state {T, RH} and {W, h}, and the dry and wet
// surface coefficients with their fin efficiencies.
inline void SeedWetAirContext(SegLContext& c0, double Gr, const double ref[2], double Ga, double Ta, double RH,
                              double cpa, const double airInWH[2], double hw, double etaw, double hd, double etad,
                              std::uint8_t wetModel, const CoilDimension& cd)
{
    SeedContext(c0, Gr, ref, Ga, Ta, cpa, cd);
    c0.outsideSecond = RH;
    c0.airInW = airInWH[0];
    c0.airInH = airInWH[1];
    c0.hWet = hw;
    c0.etaWet = etaw;
    c0.hDry = hd;
    c0.etaDry = etad;
    c0.wetModel = wetModel;
}

// The first sub-region's record of a coolant segment: the refrigerant
// inlet, the coolant stream and its coefficients, and the section's record.
inline void SeedCoolantContext(SegLContext& c0, double Gr, const double ref[2], double Gc, double Tc,
                               double concCoeff, double cpc, const CoilDimension& cd)
{
    SeedContext(c0, Gr, ref, Gc, Tc, cpc, cd);
    c0.outsideSecond = concCoeff;
    c0.flowArrangement = cd.flowArrangement;
}

// The refrigerant leaving the last sub-region becomes the segment's outlet;
// an outlet the property tables cannot place is raised at `location` and
// reported false.
inline bool TakeOutlet(const SegLContext& last, double ref[2], const char* location)
{
    ref[0] = last.hOut;
    ref[1] = last.POut;
    fluid::Selected{}.State(ref[1], ref[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(location, "TXPo");
        return false;
    }
    return true;
}

}  // namespace SegmentCommon
