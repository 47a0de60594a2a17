#include "coil/CoilRun.h"

void ResetCoilMainInput(CoilMainInput& input)
{
    CoilMainInput fresh;
    fresh.coilId = input.coilId;
    fresh.iterationMode = input.iterationMode;
    fresh.target = input.target;
    fresh.outletPressureMode = input.outletPressureMode;
    fresh.targetSelector = input.targetSelector;
    for (int j = 0; j < kCoilRunSections; ++j) fresh.refrigerantCode[j] = input.refrigerantCode[j];
    fresh.bypassRatio = input.bypassRatio;
    input = fresh;
}
