#pragma once
// The run inputs of the rated coil's two rating points, shared by the coil
// run tests and the rating benchmark: R410A condensing at 45 C from 20 K of
// superheat against air at 35 C, RH 0.4; and evaporating at 7 C from 20 %
// quality, 5 C at the outlet, against air at 26.7 C with a 19.4 C wet bulb.
// 0.3 m3/s of air at 101.3 kPa.

#include "coil/CoilRun.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/WairPropertyFunctions.h"

namespace coiltest {

inline CoilMainInput RatedRunInput(int id, bool evaporator, double massFlow)
{
    CoilMainInput in;
    in.coilId = id;
    in.airInitialization = 1;
    in.refrigerantCode[0] = 410;
    in.outsidePressure = 101.3 / 6.895;
    in.outsideVolumeFlow = 0.3 / 0.0004719;
    in.evaporator = evaporator ? 1 : 0;
    in.arrays[CoilRunIn::MassFlow][0] = KGStoLBMH(massFlow);
    if (evaporator) {
        in.arrays[CoilRunIn::InletTsat][0] = CtoF(7.0);
        in.arrays[CoilRunIn::OutletTsat][0] = CtoF(5.0);
        in.arrays[CoilRunIn::InletX][0] = 0.2;
        in.outsideInletT = CtoF(26.7);
        in.outsideHumidity = 0.0113;
    } else {
        in.arrays[CoilRunIn::InletTsat][0] = CtoF(45.0);
        in.arrays[CoilRunIn::InletX][0] = 1.0;
        in.arrays[CoilRunIn::InletT][0] = CtoF(65.0);
        in.outsideInletT = CtoF(35.0);
        in.outsideHumidity = WairHumidityRatio(35.0, 0.4);
    }
    return in;
}

}  // namespace coiltest
