#pragma once
// Hand-built coil-section records for the correlation and coil tests, with
// the derived fields worked out the way the round-tube geometry reader
// derives them. Dimensions are typical of published fin-and-tube and
// microchannel samples; they are not a particular product.

#include <algorithm>
#include <cmath>

#include "correlations/CoilDimension.h"

namespace miratest {

// The inputs of a fin-and-tube section, SI.
struct FinTubeInputs {
    int finType = FinType::Louvered;
    double Do = 0.00952;          // 3/8 in tube, expanded
    double Di = 0.0087;
    double wall = 0.00041;
    double finPitch = 0.00181;    // 14 fins per inch
    double finThickness = 0.000115;
    double Pt = 0.0254;
    double Pl = 0.01905;
    double rows = 2.0;
    double tubesPerRow = 8.0;
    double tubeLength = 0.6;      // face width as well
    int segments = 6;
    double finConductivity = 200.0;   // aluminium
    double wallConductivity = 390.0;  // copper
};

// Derived fields of the round-tube reader: equivalent fin, per-segment
// surfaces and flow area, air-side hydraulic diameter.
inline CoilDimension FinTubeSection(const FinTubeInputs& in)
{
    const double pi = std::acos(-1.0);
    CoilDimension d;
    d.geometrySet = 1;
    d.tubeType = TubeType::RoundEnhanced;
    d.finType = in.finType;
    d.outsideDiameter = in.Do;
    d.innerDiameter = in.Di;
    d.wallThickness = in.wall;
    d.finPitch = in.finPitch;
    d.finThickness = in.finThickness;
    d.transversePitch = in.Pt;
    d.longitudinalPitch = in.Pl;
    d.rowCount = in.rows;
    d.tubeCount = in.rows * in.tubesPerRow;
    d.tubeHolesPerFin = d.tubeCount;
    d.finHeight = in.tubesPerRow * in.Pt;
    d.finDepth = in.rows * in.Pl;
    d.tubeLength = in.tubeLength;
    d.finStackLength = in.tubeLength;
    d.segmentsPerTube = in.segments;
    d.finConductivity = in.finConductivity;
    d.wallConductivity = in.wallConductivity;

    const double H = d.finHeight;
    const double D = d.finDepth;
    const double N = d.tubeCount;
    const double u = d.tubeHolesPerFin;
    const double Dc = in.Do + 2.0 * in.finThickness;
    const double re = std::sqrt(H * D / (N * pi));
    d.equivalentFinDiameter = 2.0 * re;
    d.radialFinHeight = std::max(re - Dc / 2.0, 0.0);
    d.inTubeDiameter[0] = d.inTubeDiameter[1] = in.Di;
    d.channelHydraulicDiameter = in.Di;
    d.channelFlowArea = d.channelAreaCopy = d.tubeFlowArea = pi * in.Di * in.Di / 4.0;
    d.channelPerimeter = pi * in.Di;
    const double Ls = in.tubeLength / in.segments;
    d.segmentLength = Ls;
    d.insideSurfacePerSegment = pi * in.Di * Ls;
    d.insideVolumePerSegment = d.tubeFlowArea * Ls;
    const double nf = Ls / in.finPitch;
    const double gap = (Ls - nf * in.finThickness) / nf;
    d.finsPerSegment = nf;
    d.primarySurfacePerSegment = pi * in.Do * Ls - nf * pi * in.finThickness * (in.Do - 2.0 * gap);
    d.finSurfacePerSegment = nf * (2.0 * H * D - pi / 2.0 * Dc * Dc * u + (u - N) * pi * Dc * gap) / N;
    d.minFlowAreaPerSegment =
        (1.0 - nf * in.finThickness * in.segments / d.finStackLength) * (1.0 - Dc / in.Pt) * in.Pt * Ls;
    d.wallResistance = std::log(in.Do / (in.Do - 2.0 * in.wall)) / (2.0 * pi * in.wallConductivity * Ls);
    d.airHydraulicDiameter = 4.0 * d.minFlowAreaPerSegment * D / (d.finSurfacePerSegment + d.primarySurfacePerSegment);
    d.faceArea = H * d.finStackLength;
    d.F1 = d.F2 = d.F3 = d.F4 = d.F5 = d.F6 = d.F7 = d.F8 = d.F9 = 1.0;
    d.microfinCount = 42.0;
    d.microfinApexAngle = 47.33;
    d.microfinHelixAngle = 20.0;
    d.microfinHeight = 0.0002;
    d.microfinFurther[0] = 0.000249;
    d.microfinFurther[1] = 0.0000737;
    d.microfinFurther[2] = 0.000419;
    d.SaveFactors();
    return d;
}

// A 3/8 in louvered fin-and-tube section: two rows of eight tubes, 14 fins
// per inch, 0.6 m tubes in six segments.
inline CoilDimension LouveredSection38(int finType = FinType::Louvered)
{
    FinTubeInputs in;
    in.finType = finType;
    return FinTubeSection(in);
}

// A microchannel section: one slab of 20 flat tubes, 12 ports each, 20 mm
// deep, louvered fins 8 mm high at 1.4 mm pitch, 0.5 m tubes in five
// segments. Surfaces per segment are those of one port, as the coil model
// refers them.
inline CoilDimension MicrochannelSection()
{
    CoilDimension d;
    d.geometrySet = 1;
    d.tubeType = TubeType::Microchannel;
    d.finType = FinType::Louvered;
    const double ports = 12.0;
    const double width = 0.020;      // tube width = fin depth
    const double thick = 0.0018;     // tube thickness
    const double finH = 0.008;       // fin height between tubes
    const double Fp = 0.0014;
    const double tf = 0.0001;
    const double Ls = 0.1;
    d.tubeHolesPerFin = ports;
    d.tubeCount = 20.0;
    d.rowCount = 1.0;
    d.finHeight = finH;
    d.finDepth = width;
    d.tubeLength = 0.5;
    d.finStackLength = 0.5;
    d.segmentsPerTube = 5;
    d.segmentLength = Ls;
    d.mcTubeThickness = thick;
    d.mcTubeWidth = width;
    d.finPitch = Fp;
    d.finThickness = tf;
    d.transversePitch = thick + finH;
    d.longitudinalPitch = width;
    d.outsideDiameter = thick + 2.0 * tf;
    d.radialFinHeight = finH / 2.0;
    d.channelHydraulicDiameter = 0.0008;
    d.inTubeDiameter[0] = d.inTubeDiameter[1] = 0.0008;
    d.innerDiameter = 0.0008;
    d.channelFlowArea = d.channelAreaCopy = 0.0012 * 0.0008;
    d.channelPerimeter = 2.0 * (0.0012 + 0.0008);
    d.tubeFlowArea = ports * d.channelFlowArea;
    const double nf = Ls / Fp;
    d.finsPerSegment = nf;
    d.primarySurfacePerSegment = 2.0 * (width + thick) * (Ls - nf * tf) / ports;
    d.finSurfacePerSegment = nf * 2.0 * finH * width / ports;
    d.minFlowAreaPerSegment = finH * (Ls - nf * tf);
    d.insideSurfacePerSegment = d.channelPerimeter * Ls;
    d.insideVolumePerSegment = d.channelFlowArea * Ls;
    d.airHydraulicDiameter =
        4.0 * d.minFlowAreaPerSegment * width / (ports * (d.finSurfacePerSegment + d.primarySurfacePerSegment));
    d.finConductivity = 200.0;
    d.wallConductivity = 200.0;
    d.faceArea = 0.5 * d.tubeCount * d.transversePitch;
    d.F1 = d.F2 = d.F3 = d.F4 = d.F5 = d.F6 = d.F7 = d.F8 = d.F9 = 1.0;
    d.SaveFactors();
    return d;
}

}  // namespace miratest
