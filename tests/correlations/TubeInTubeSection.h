#pragma once
// The tube-in-tube section of the correlation tests: a spirally fluted inner
// tube of 12 mm inside and 14.5 mm outside diameter in an annulus of 6 mm
// hydraulic diameter, 0.25 m segments.

#include "correlations/CoilDimension.h"

namespace miratest {

inline CoilDimension TubeInTubeSection(int tubeType = TubeType::TubeInTube)
{
    CoilDimension cd;
    cd.tubeType = tubeType;
    cd.innerTubeInsideDiameterCopy = 0.012;
    cd.innerTubeOutsideDiameterCopy = 0.0145;
    cd.annulusHydraulicDiameter = 0.006;
    cd.fluteHelixRatio = 0.35;
    cd.flutePitchRatio = 0.9;
    cd.fluteDepthToInside = 0.06;
    cd.sinHelixDhRatio = 0.03;
    cd.annulusRelativeRoughness = 2e-3;
    cd.segmentLength = 0.25;
    return cd;
}

}  // namespace miratest
