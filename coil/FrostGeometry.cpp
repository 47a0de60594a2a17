/*
 * Turns a frost mass into layers on tube and fins, then recomputes a segment's surfaces, minimum
 * flow area and hydraulic diameter with the thickened parts. Density sets both the conductivity
 * and the layer thickness; the resulting diameter and fin thickness enter the round or
 * microchannel geometry directly or through a frost record. The bare record is only read. Results
 * go into `work`, which must start as a copy of it, because a quantity whose divisor is zero keeps
 * the value already there.
 */
#include "coil/FrostGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
const double kPi = std::acos(-1.0);
}

// The floor at -25 C holds the density at about 2.2 or above; the cap acts above about -0.35 C,
// where the exponential passes 600.
double FrostDensity(double Tf) { return std::min(600.0, 650.0 * std::exp(0.227 * std::max(Tf, -25.0))); }

double FrostConductivity(double rho)
{
    // The two fits nearly meet at 156: the line gives 0.0595 and the quadratic 0.0591.
    const double k = rho > 156.0 ? 0.138 - 0.00101 * rho + 3.233e-6 * rho * rho : 0.023 + 0.000234 * rho;
    return std::clamp(k, 1e-6, 2.35);
}

void FrostedDimensions(const CoilDimension& cd, double m, double rho, double etaWet, double& Do, double& tf)
{
    const double Ab = cd.primarySurfacePerSegment, Afin = cd.finSurfacePerSegment;
    const double wetSurface = etaWet * Afin + Ab;
    // Without wet surface all frost goes to the tube. With Ab 0.01, Afin 0.09, etaWet 0.5, m 0.01
    // and rho 100, the tube takes 0.00182 kg and Do grows by 0.00364, while the fins thicken by
    // 0.00182. rho must be above zero.
    const double onTube = wetSurface > 0.0 ? m * Ab / wetSurface : m;
    Do = cd.outsideDiameter;
    tf = cd.finThickness;
    if (Ab > 0.0) Do = std::max(Do, cd.outsideDiameter + 2.0 * onTube / (Ab * rho));
    const double finArea = Afin * rho * cd.corrugationAreaFactor;
    if (finArea > 0.0) tf = std::max(tf, cd.finThickness + 2.0 * (m - onTube) / finArea);
}

double FrostGeometryRound(const CoilDimension& cd, double Do, double tf, CoilDimension& work)
{
    const double Ls = cd.segmentLength;
    const double nf = cd.finsPerSegment;
    const double n = cd.segmentsPerTube;
    const double H = cd.finHeight, D = cd.finDepth, N = cd.tubeCount, u = cd.tubeHolesPerFin;
    const double Pt = cd.transversePitch;
    // The fins keep their pitch: the frost fills the bare gap between them.
    const double s = nf > 0.0 ? (Ls - nf * cd.finThickness) / nf : 0.0;
    const double Dc = Do + 2.0 * tf;
    work.outsideDiameter = Do;
    work.finThickness = tf;
    work.primarySurfacePerSegment = kPi * Do * Ls - nf * kPi * tf * (Do - 2.0 * s);
    if (N > 0.0) work.finSurfacePerSegment = nf * (2.0 * H * D - (kPi / 2.0) * Dc * Dc * u + (u - N) * kPi * Dc * s) / N;
    // Not clamped: a collar diameter of 0.026 on a pitch of 0.025 gives -0.04, and the flow area
    // below turns negative with it.
    const double free = Pt > 0.0 ? 1.0 - Dc / Pt : 0.0;
    if (cd.finStackLength > 0.0) work.minFlowAreaPerSegment = (1.0 - nf * tf * n / cd.finStackLength) * free * Pt * Ls;
    const double re = N > 0.0 ? std::sqrt(H * D / (N * kPi)) : 0.0;
    work.radialFinHeight = std::max(re - Dc / 2.0, 0.0);
    const double surface = work.finSurfacePerSegment + work.primarySurfacePerSegment;
    if (surface > 0.0 && cd.rowCount > 0.0)
        work.airHydraulicDiameter = 4.0 * work.minFlowAreaPerSegment * (D / cd.rowCount) / surface;
    return free;
}

void FrostGeometryMicrochannel(const CoilDimension& cd, double Do, double tf, CoilDimension& work)
{
    const double Ls = cd.segmentLength;
    const double nf = cd.finsPerSegment;
    const double n = cd.segmentsPerTube;
    const double H = cd.finHeight, D = cd.finDepth, N = cd.tubeCount, u = cd.tubeHolesPerFin, R = cd.rowCount;
    const double Pt = cd.transversePitch;
    // The bare outside diameter already contains the bare fin collars, so only its growth is added
    // to the tube thickness.
    const double t = cd.mcTubeThickness + (Do - cd.outsideDiameter);
    const double w = cd.mcTubeWidth;
    work.outsideDiameter = Do;
    work.finThickness = tf;
    work.mcTubeThickness = t;
    if (u > 0.0) work.equivalentFinDiameter = 2.0 * std::sqrt(std::max(0.0, D * (H - 2.0 * tf) / (kPi * u)));
    work.radialFinHeight = H / 2.0 - tf;
    const bool extra = cd.extraFinLayer != 0;
    // Fin layers per tube: 20 tubes in 2 rows give 1.1 with the extra layer and 0.9 without.
    const double fl = N > 0.0 ? (extra ? (N + R) / N : (N - R) / N) : 0.0;
    if (u > 0.0 && N > 0.0) {
        if (extra)
            work.primarySurfacePerSegment = (2.0 * (t + w) * Ls - 2.0 * nf * tf * D) / u;
        else
            work.primarySurfacePerSegment = (2.0 * (t + w) * Ls * N - (N - R) * 2.0 * nf * tf * D) / N / u;
        work.finSurfacePerSegment = 2.0 * D * (H - 2.0 * tf) * nf * fl / u;
    }
    if (cd.finStackLength > 0.0 && Pt > 0.0)
        work.minFlowAreaPerSegment = (1.0 - nf * tf * n / cd.finStackLength) * (1.0 - (t + 2.0 * tf) / Pt) * fl * Ls * Pt;
    const double surface = work.finSurfacePerSegment + work.primarySurfacePerSegment;
    if (surface > 0.0) work.airHydraulicDiameter = 4.0 * work.minFlowAreaPerSegment * D * R / surface;
}

double FrostGeometryRound(const CoilDimension& cd, const double frost[8], CoilDimension& work)
{
    // The lower limits make a record of zeros yield the bare geometry.
    return FrostGeometryRound(cd, std::max(frost[FrostField::OutsideDiameter], cd.outsideDiameter),
                              std::max(frost[FrostField::FinThickness], cd.finThickness), work);
}

void FrostGeometryMicrochannel(const CoilDimension& cd, const double frost[8], CoilDimension& work)
{
    FrostGeometryMicrochannel(cd, std::max(frost[FrostField::OutsideDiameter], cd.outsideDiameter),
                              std::max(frost[FrostField::FinThickness], cd.finThickness), work);
}
