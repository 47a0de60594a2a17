/*
 * Reaches a coil by its integer id: the boundary and frost functions look it up in the registry on
 * each call, while the last function unpacks a flat value block into a run record for CondMain.
 */
#include "coil/CoilRunHandles.h"

#include "coil/CoilRegistry.h"

int InitCoilBoundarywFile(const std::string& file, int setFlag, int id)
{
    return GetCoilObject(id).InitializeBoundarywFile(file, setFlag);
}

int InterpolateCoilBoundary(double a, double b, double c, int id)
{
    GetCoilObject(id).InterpolateBoundarySets(a, b, c);
    return 0;
}

int ClearCoilFrost(int id)
{
    GetCoilObject(id).ClearFrost();
    return 0;
}

int AccumulatCoilFrost(int id, double dt) { return GetCoilObject(id).AccumulatFrost(dt); }

#include "coil/CoilRun.h"

int CondMainArrays(const std::string& folder, int refrigerantCode, int id, const double (&arrays)[kCondMainArraysValues],
                   CoilMainOutput& output, unsigned char b4, unsigned char b5, unsigned char b6, unsigned char b7,
                   unsigned char b8, unsigned char b9, unsigned char b10, unsigned char b11, unsigned char b12)
{
    // Fields not set below keep their defaults, so iteration mode 0 gives one solve and
    // outsideFluid -1 means moist air.
    CoilMainInput in;
    in.coilId = id;
    in.uniformInletState = b4, in.uniformInletFlow = b5, in.balancePressure = b6, in.spareSwitch = b7;
    in.airInitialization = b8, in.evaporator = b9, in.applyFactors = b10, in.clearPendingError = b11;
    in.printLog = b12;
    for (int j = 0; j < kCoilRunSections; ++j) in.refrigerantCode[j] = refrigerantCode;
    // Array 16, InletPressure, has no place in the block and stays 0; array 7, section 3 is read
    // from 7 * 20 + 3 = 143.
    for (int a = 0; a < 16; ++a)
        for (int j = 0; j < kCoilRunSections; ++j) in.arrays[a][j] = arrays[a * kCoilRunSections + j];
    const double* tail = arrays + 16 * kCoilRunSections;
    in.outsidePressure = tail[0], in.outsideInletT = tail[1], in.outsideHumidity = tail[2];
    in.outsideVolumeFlow = tail[3];
    return CondMain(folder, in, output);
}
