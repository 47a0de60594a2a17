/*
 * Copies a section's dimensions and the air state into a fresh argument record.
 */
#include "correlations/FinGeometry.h"

FinGeometry MakeFinGeometry(double T, double RH, const CoilDimension& s)
{
    // The two result fields, coefficient and wetCoefficientRatio, are not filled below and stay 0.
    FinGeometry g;
    g.T = T;
    g.RH = RH;
    g.Do = s.outsideDiameter;
    g.equivalentFinDiameter = s.equivalentFinDiameter;
    g.Fp = s.finPitch;
    g.tf = s.finThickness;
    g.Pt = s.transversePitch;
    g.Pl = s.longitudinalPitch;
    g.Ap = s.primarySurfacePerSegment;
    g.N = s.rowCount;
    g.finType = s.finType;
    g.finConductivity = s.finConductivity;
    g.radialFinHeight = s.radialFinHeight;
    g.finsPerSegment = s.finsPerSegment;
    g.Af = s.finSurfacePerSegment;
    g.Amin = s.minFlowAreaPerSegment;
    g.Dh = s.airHydraulicDiameter;
    // Copied even with the override off; readers such as Override test the flag themselves.
    for (int i = 0; i < 5; ++i) g.d[i] = s.overrideFin[i];
    g.Ls = s.segmentLength;
    g.overrideFlag = s.finOverride;
    return g;
}
