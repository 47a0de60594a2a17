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
