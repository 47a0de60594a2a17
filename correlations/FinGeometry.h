#pragma once
// FinGeometry: the argument record of the fin correlations, filled from a
// section's CoilDimension at every air-side call. ConvCoeffAir and FricAir
// each keep one process-wide instance (so neither is re-entrant; the engine
// calls them from one thread).

#include <cstdint>

#include "correlations/CoilDimension.h"

struct FinGeometry {
    double T = 0.0;    // air temperature [C]
    double RH = 0.0;   // relative humidity 0..1
    double Do = 0.0;   // outside diameter
    double equivalentFinDiameter = 0.0;
    double Fp = 0.0;   // fin pitch
    double tf = 0.0;   // fin thickness
    double Pt = 0.0;   // transverse pitch
    double Pl = 0.0;   // longitudinal pitch
    double Ap = 0.0;   // primary surface per segment
    double N = 0.0;    // row count
    int finType = 0;
    double finConductivity = 0.0;
    double radialFinHeight = 0.0;
    double finsPerSegment = 0.0;
    double Af = 0.0;   // fin surface per segment
    double Amin = 0.0; // minimum flow area per segment
    double Dh = 0.0;   // air-side hydraulic diameter
    double d[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // override fin dimensions d1..d5
    double coefficient = 0.0;       // last result of ConvCoeffAir
    double wetCoefficientRatio = 0.0;
    double Ls = 0.0;   // segment length
    std::uint8_t overrideFlag = 0;
};

// The record's fields for an air state (T [C], RH).
FinGeometry MakeFinGeometry(double T, double RH, const CoilDimension& section);
