/*
 * Reads coil section descriptions from a text file or a comma-separated string, converts their
 * units and derives the per-segment surfaces, flow areas, diameters and wall resistance. A reader
 * fills a local record in field order, checks the end marker, runs the derivation for its section
 * type and only then copies the record to the destination, so a refused input leaves the
 * destination as it was. DimensionARI410Str is the entry that looks at the fin type and hands
 * plate, can and tube-in-tube strings to their own readers. The derivations return -1 without an
 * error row; the readers raise it.
 */
#include "coil/SectionGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/ErrLog.h"
#include "base/FileFailures.h"
#include "base/TextReaders.h"
#include "base/UnitConstants.h"
#include "coil/CommaFields.h"
#include "correlations/PlateCoefficients.h"
#include "properties/EnglishSIConversions.h"

namespace {

const double kPi = std::acos(-1.0);
constexpr double kFT3toM3 = units::rounded::kM3PerFt3;
// Must stand directly after the last field. A missing or surplus field shifts the sequence, so
// that another value is normally found here and the input is refused.
constexpr int kEndMarker = -256;
// Limit handed to Text for the coefficient file name. ReadChannelHead copies the result without a
// further length test, so this must stay within the size of coefficientFile.
constexpr std::size_t kMaxCoefficientFileName = 499;
// Plate and can roughness: 1.25e-5 in.
constexpr double kPlateRoughnessIn = 1.25e-5;

// Goes through INtoM so that feet and inches share one conversion factor.
double FTtoM(double x) { return x * INtoM(12.0); }

// Geometry strings are split at commas only.
class GeometryFields : public CommaFields {
public:
    // A negative length becomes 0 here; cast directly to size_t it would turn into a huge count.
    GeometryFields(const std::string& text, int length)
        : CommaFields(text, length > 0 ? static_cast<std::size_t>(length) : 0, ",")
    {
    }
};

// False for NaN as well, so the `!Positive(x)` tests below refuse NaN, which `x <= 0` would let
// through. Infinity passes.
bool Positive(double x) { return x > 0.0; }

// The same fixed values go into every section whatever its tube type; no input field changes them.
void SetMicrofinConstants(CoilDimension& cd)
{
    cd.microfinCount = 42.0;
    cd.microfinApexAngle = 47.33;
    cd.microfinHelixAngle = 20.0;
    cd.microfinHeight = 0.0002;
    cd.microfinFurther[0] = 0.000249;
    cd.microfinFurther[1] = 0.0000737;
    cd.microfinFurther[2] = 0.000419;
}

// What every derivation ends with: F6 from the multipliers, the microfin
// constants, no override fin dimensions and empty accumulators.
void FinishDerivation(CoilDimension& cd, const GeometryMultipliers& m)
{
    // Replaces any F6 read before the derivation. For plate, can and tube-in-tube sections
    // FinishChannelSection replaces it once more with F2.
    cd.F6 = m[9];
    SetMicrofinConstants(cd);
    for (double& d : cd.overrideFin) d = 0.0;
    for (double& r : cd.region) r = 0.0;
}

// The fin-and-tube fields 2 to 8 and 10 to 29 of the file and the string
// (1 and 9, the fin and tube types, are read by the caller); `real` gives the
// next value.
template <typename NextReal>
void ReadFinTubeBody(CoilDimension& cd, NextReal real)
{
    // Each call of `real` consumes one field, so the order of these statements is the input format
    // and cannot be changed on its own.
    cd.finHeight = INtoM(real());
    cd.finDepth = INtoM(real());
    cd.finThickness = INtoM(real());
    const double finsPerFoot = real();
    // Fins per foot become a pitch in metres: 168 per foot gives 0.3048 / 168 = 0.00181 m. A
    // density of 0 is stored as pitch 0, which only DeriveRoundTube accepts, and only for a tube
    // in a coolant.
    cd.finPitch = finsPerFoot != 0.0 ? units::exact::kMPerFt / finsPerFoot : 0.0;
    cd.finConductivity = BTUHFTFtoWMK(real());
    cd.tubeHolesPerFin = real();
    cd.tubeCount = real();
}

// Continues directly after the tube type, which the caller has consumed. The factors are scaled
// while they are read, so the derivations see scaled values.
template <typename NextReal>
void ReadFinTubeTail(CoilDimension& cd, const GeometryMultipliers& m, bool microchannel, NextReal real)
{
    cd.tubeLength = INtoM(real());
    cd.finStackLength = INtoM(real());
    // A flat tube gives thickness and width in the two places where a round tube gives inner and
    // outer diameter, so the field count is the same for both.
    if (microchannel) {
        cd.mcTubeThickness = INtoM(real());
        cd.mcTubeWidth = INtoM(real());
    } else {
        cd.innerDiameter = INtoM(real());
        cd.outsideDiameter = INtoM(real());
    }
    cd.wallThickness = INtoM(real());
    cd.wallConductivity = BTUHFTFtoWMK(real());
    cd.transversePitch = INtoM(real());
    cd.longitudinalPitch = INtoM(real());
    cd.returnBendRadius = INtoM(real());
    cd.rowCount = real();
    // The field order is F1, F2, F3, F5, F6, F7, F4, F8, F9, not numerical. The first three
    // multipliers are used in turn for each group of three, then m[0] again for F4; F8 and F9 are
    // taken unscaled.
    cd.F1 = real() * m[0];
    cd.F2 = real() * m[1];
    cd.F3 = real() * m[2];
    cd.F5 = real() * m[0];
    cd.F6 = real() * m[1];
    cd.F7 = real() * m[2];
    cd.F4 = real() * m[0];
    cd.F8 = real();
    cd.F9 = real();
    cd.spare = real();
}

// The plate, can and tube-in-tube sections share their ends: the factors
// scaled by the first four multipliers, then the spare value.
void ReadChannelFactors(GeometryFields& f, CoilDimension& cd, const GeometryMultipliers& m)
{
    // Only four factors are given here, and F8 is scaled by m[3], unlike the fin-and-tube F8.
    // FinishChannelSection later copies these to the other five.
    cd.F1 = f.Real() * m[0];
    cd.F2 = f.Real() * m[1];
    cd.F3 = f.Real() * m[2];
    cd.F8 = f.Real() * m[3];
    cd.spare = f.Real();
}

// Plate, can and tube-in-tube sections have no fins and no return bends.
void ClearFinsAndBends(CoilDimension& cd)
{
    cd.equivalentFinDiameter = cd.radialFinHeight = cd.returnBendLength = 0.0;
    cd.finsPerSegment = cd.finSurfacePerSegment = 0.0;
}

// After a plate, can or tube-in-tube derivation: no bends, and the factors
// that these sections do not read separately follow the ones they do.
void FinishChannelSection(CoilDimension& cd)
{
    // Must run after the derivation, since FinishDerivation writes F6 from the multipliers and
    // would otherwise undo the copy of F2.
    cd.returnBendRadius = 0.0;
    cd.F5 = cd.F1;
    cd.F4 = cd.F1;
    cd.F6 = cd.F2;
    cd.F7 = cd.F3;
    cd.F9 = cd.F8;
}

// Segments per tube are checked first by every string reader.
bool CheckSegments(int segmentsPerTube, const char* location)
{
    if (segmentsPerTube > 0) return true;
    HXErrLog.RaiseError(location, "faulty seg num");
    return false;
}

// Raises the row and returns -1 so that a caller can refuse in one statement. Bad fields, a wrong
// marker and a failed derivation share this text; only the location differs.
int ParameterWrong(const char* location)
{
    HXErrLog.RaiseError(location, "parameter input wrong");
    return -1;
}

}  // namespace

namespace SectionGeometry {

// Expects the read fields in SI units with segmentsPerTube set. It can return -1 after it has
// already written several fields, so callers run it on a local record and drop that on failure.
int DeriveRoundTube(CoilDimension& cd, const GeometryMultipliers& m)
{
    const int finType = cd.finType;
    const bool tubeInCoolant = finType == FinType::TubeInCoolant;
    const double n = cd.segmentsPerTube;
    // Values that divide below. A tube in a coolant may come without fins
    // (fin density 0).
    if (n <= 0 || !Positive(cd.tubeCount) || !Positive(cd.rowCount) || !Positive(cd.tubeLength) ||
        !Positive(cd.finStackLength) || !Positive(cd.transversePitch) || !Positive(cd.outsideDiameter) ||
        !(Positive(cd.finPitch) || (tubeInCoolant && cd.finPitch == 0.0)))
        return -1;

    // The longer of the two lengths becomes the stack length, so their input order does not
    // matter: 0.9 and 0.6 m give a stack of 0.9. A tube in a coolant is exempt because its short
    // stack length may carry a perimeter, which a swap would turn into the tube length.
    if (!tubeInCoolant && cd.tubeLength > cd.finStackLength) std::swap(cd.tubeLength, cd.finStackLength);

    const double Do = cd.outsideDiameter;
    const double tf = cd.finThickness;
    const double H = cd.finHeight;
    const double D = cd.finDepth;
    const double N = cd.tubeCount;
    const double u = cd.tubeHolesPerFin;
    const double Di = cd.innerDiameter;

    // Outside diameter over the fin collar, taken to be one fin thickness thick on each side.
    const double Dc = Do + 2.0 * tf;
    // Radius of the circle with one tube's share of the fin plate. H 0.5, D 0.022 and 20 tubes
    // give 0.00055 m2 and a radius of 0.0132 m; with a collar diameter of 0.010 the radial fin
    // height is 0.0082 m. A collar wider than the circle gives height 0.
    const double re = std::sqrt(H * D / (N * kPi));
    cd.equivalentFinDiameter = 2.0 * re;
    cd.radialFinHeight = std::max(re - Dc / 2.0, 0.0);

    cd.inTubeDiameter[0] = cd.inTubeDiameter[1] = Di;
    cd.channelHydraulicDiameter = Di;
    // A round tube is a single channel, so the channel area and the tube area are the same.
    cd.channelFlowArea = cd.channelAreaCopy = cd.tubeFlowArea = kPi * Di * Di / 4.0;
    cd.channelPerimeter = kPi * Di;
    const double Ls = cd.tubeLength / n;
    cd.segmentLength = Ls;
    cd.insideSurfacePerSegment = kPi * Di * Ls;
    cd.insideVolumePerSegment = kPi * Di * Di / 4.0 * Ls;
    cd.returnBendLength = kPi * cd.returnBendRadius;

    // A tube in a coolant whose stack length is short against its length
    // gives the inside perimeter of a non-circular tube there.
    if (tubeInCoolant && cd.finStackLength / cd.tubeLength < 0.5) {
        // The hydraulic diameter is 4 A / P with A still the circle of Di: Di 0.01 and P 0.04 give
        // 0.00785. Once the perimeter is taken, the stack length is set to the tube length,
        // because the minimum flow area and face area below need a real length.
        const double P = cd.finStackLength;
        cd.channelPerimeter = P;
        cd.channelHydraulicDiameter = kPi * Di * Di / P;
        cd.insideSurfacePerSegment = P * Ls;
        cd.finStackLength = cd.tubeLength;
    }

    // Kept as a fraction: a segment of 0.1 m at a pitch of 0.0018 m has 55.6 fins. Rounding would
    // make the surfaces depend on the number of segments.
    double nf = cd.finPitch > 0.0 ? Ls / cd.finPitch : 0.0;
    // For a tube in a coolant H is the fin's outer diameter, so a tube at least that wide leaves
    // no fin.
    if (tubeInCoolant && Do >= H) nf = 0.0;
    cd.finsPerSegment = nf;
    // Clear gap between two fins, the pitch less the fin thickness. It stays 0 for a tube in a
    // coolant, which drops the collar terms from the primary surface.
    const double s = (nf > 0.0 && !tubeInCoolant) ? (Ls - nf * tf) / nf : 0.0;

    // With fins outside a coolant this equals nf * pi * Dc * s, the collar surface in the gaps. Ls
    // 0.1, nf 50, tf 0.0001, s 0.0019 and Do 0.01 give 0.00304 m2 either way. Without fins it is
    // the plain tube surface. FrostGeometryRound repeats this formula and those for fin surface
    // and flow area, so they must change together.
    cd.primarySurfacePerSegment = kPi * Do * Ls - nf * kPi * tf * (Do - 2.0 * s);
    if (tubeInCoolant) {
        // A depth of 0 marks circular fins: both faces of a ring between Do and H. With any other
        // depth the tube counts as having no fin surface.
        if (H > Do && D == 0.0) {
            cd.finSurfacePerSegment = nf * (kPi / 2.0) * (H * H - Do * Do);
            cd.radialFinHeight = (H - Do) / 2.0;
        } else {
            cd.finSurfacePerSegment = 0.0;
            cd.radialFinHeight = 0.0;
        }
    } else {
        // Both faces of the plate, less both sides of its u holes, plus the collar walls of the
        // holes that hold no tube, shared among the N tubes.
        cd.finSurfacePerSegment = nf * (2.0 * H * D - (kPi / 2.0) * Dc * Dc * u + (u - N) * kPi * Dc * s) / N;
    }

    const double Pt = cd.transversePitch;
    // The first factor is the share of the stack not filled by fins, the second the share of the
    // pitch between collars. 500 fins of 0.0001 m on a 1 m stack leave 0.95, a 0.010 collar on a
    // 0.025 pitch leaves 0.6; with Ls 0.1 the area is 0.001425 m2.
    cd.minFlowAreaPerSegment = (1.0 - nf * tf * n / cd.finStackLength) * (1.0 - Dc / Pt) * Pt * Ls;

    // The bore for wall conduction comes from the outside diameter and the wall, not from
    // innerDiameter. Conductivity is required only when there is a bore; otherwise the wall
    // resistance is taken as 0.
    const double bore = Do - 2.0 * cd.wallThickness;
    if (bore > 0.0) {
        if (!Positive(cd.wallConductivity)) return -1;
        cd.wallResistance = std::log(Do / bore) / (2.0 * kPi * cd.wallConductivity * Ls);
    } else {
        cd.wallResistance = 0.0;
    }

    const double surface = cd.finSurfacePerSegment + cd.primarySurfacePerSegment;
    // The hydraulic diameter divides by this sum, and the subtractions above can bring it to zero
    // or below.
    if (!Positive(surface)) return -1;
    // 4 A_c L / A_o over the whole coil: the free-flow area of one
    // transverse pitch belongs to one tube of each row, so the flow length
    // that goes with one tube's surfaces is the depth of one row.
    cd.airHydraulicDiameter = 4.0 * cd.minFlowAreaPerSegment * (D / cd.rowCount) / surface;
    cd.faceArea = H * cd.finStackLength;
    FinishDerivation(cd, m);
    return 0;
}

// Works per port: u is the number of ports in a tube, and the tube's outside surfaces are divided
// by it. The hydraulic diameter is an input here, unlike for round tubes, and tubeType must still
// name the port shape.
int DeriveMicrochannel(CoilDimension& cd, const GeometryMultipliers& m)
{
    const double n = cd.segmentsPerTube;
    const double Dh = cd.channelHydraulicDiameter;
    const double u = cd.tubeHolesPerFin;
    const double N = cd.tubeCount;
    const double R = cd.rowCount;
    if (n <= 0 || !Positive(Dh) || !Positive(u) || !Positive(N) || !Positive(R) || !Positive(cd.tubeLength) ||
        !Positive(cd.finStackLength) || !Positive(cd.finPitch) || !Positive(cd.transversePitch) ||
        !Positive(cd.wallConductivity))
        return -1;

    if (cd.tubeLength > cd.finStackLength) std::swap(cd.tubeLength, cd.finStackLength);

    const double theta = cd.portAngle * kPi / 180.0;
    // Sorting the two sides lets them be given in either order and keeps the aspect ratio h / W at
    // 1 or below.
    const double W = std::max(cd.portSideA, cd.portSideB);
    const double h = std::min(cd.portSideA, cd.portSideB);
    const double C = cd.portSideC;
    // r scales the hydraulic diameter to the in-tube diameter the correlations use, mr to the
    // diameter of a circle with the port's area. Both stay 1 for a shape without a case below,
    // which treats the port as a circle.
    double r = 1.0;
    double mr = 1.0;
    switch (cd.tubeType) {
    case TubeType::MicrochannelTrapezoidal: {
        if (!Positive(std::tan(theta)) || !Positive(std::sin(theta)) || !Positive(C) || !Positive(W)) return -1;
        // U is the long base of the trapezoid, W the short one and C the height; mr below comes
        // from the area C * (C / tan(theta) + W).
        const double U = 2.0 * C / std::tan(theta) + W;
        const double rho = W / U;
        r = 0.5 *
            (U / std::cos(theta - std::atan((rho * std::cos(theta) - std::cos(kPi - theta)) /
                                            (std::sin(kPi - theta) - rho * std::sin(theta)))) +
             U * std::tan(theta / 2.0)) /
            Dh;
        mr = std::sqrt(4.0 * C * (C / std::tan(theta) + W) / kPi) / Dh;
        break;
    }
    case TubeType::MicrochannelTriangular: {
        if (!Positive(std::tan(theta)) || !Positive(std::sin(theta))) return -1;
        // The base of an isosceles triangle follows from its hydraulic diameter and base angle, so
        // the port sides are not needed. At 60 degrees it is 1.732 Dh, which gives r = 1.5 and mr
        // = 1.286.
        const double side = (1.0 + std::cos(theta)) * Dh / std::sin(theta);
        r = 0.5 * (side / std::cos(2.0 * theta - kPi / 2.0) + side * std::tan(theta / 2.0)) / Dh;
        mr = std::sqrt(std::tan(theta)) * (1.0 + std::cos(theta)) / (std::sqrt(kPi) * std::sin(theta));
        break;
    }
    case TubeType::MicrochannelRectangular: {
        if (!Positive(h) || !Positive(W)) return -1;
        // A square port has a = 1, which gives r = 1.125 and mr = 1.128.
        const double a = h / W;
        cd.portAspectRatio = a;
        r = 2.0 / 3.0 + (11.0 / 24.0) * a * (2.0 - a);
        mr = (1.0 + a) / std::sqrt(kPi * a);
        break;
    }
    default:
        break;
    }
    // Some angles pass the sign tests and still make a cosine zero or negative; this stops their
    // infinite or negative ratios from reaching the diameters.
    if (!std::isfinite(r) || !std::isfinite(mr) || !Positive(r) || !Positive(mr)) return -1;

    const double t = cd.mcTubeThickness;
    const double w = cd.mcTubeWidth;
    const double tf = cd.finThickness;
    const double H = cd.finHeight;
    const double D = cd.finDepth;

    cd.innerDiameter = cd.inTubeDiameter[0] = cd.inTubeDiameter[1] = Dh * r;
    // For a flat tube this field holds the thickness with a fin collar on both faces.
    // FrostGeometryMicrochannel measures frost growth against it.
    cd.outsideDiameter = t + 2.0 * tf;
    cd.equivalentFinDiameter = 2.0 * std::sqrt(D * (H - 2.0 * tf) / (kPi * u));
    cd.radialFinHeight = H / 2.0 - tf;

    // Area of one port from its equal-area circle. The perimeter 4 Ap / Dh then keeps area,
    // perimeter and hydraulic diameter consistent, and the inside surface is that perimeter times
    // Ls.
    const double Ap = kPi * (Dh * mr) * (Dh * mr) / 4.0;
    cd.channelFlowArea = cd.channelAreaCopy = Ap;
    cd.tubeFlowArea = u * Ap;
    cd.channelPerimeter = 4.0 * Ap / Dh;
    const double Ls = cd.tubeLength / n;
    cd.segmentLength = Ls;
    cd.insideVolumePerSegment = Ap * Ls;
    cd.insideSurfacePerSegment = kPi * mr * mr * Dh * Ls;
    const double nf = Ls / cd.finPitch;
    cd.finsPerSegment = nf;
    cd.returnBendLength = kPi * cd.returnBendRadius;

    const bool extra = cd.extraFinLayer != 0;
    // Each row has one fin layer more or one fewer than it has tubes: 30 tubes in one row give
    // 31/30 or 29/30 layers per tube.
    const double fl = extra ? (N + R) / N : (N - R) / N;
    if (extra)
        cd.primarySurfacePerSegment = (2.0 * (t + w) * Ls - 2.0 * nf * tf * D) / u;
    else
        cd.primarySurfacePerSegment = (2.0 * (t + w) * Ls * N - (N - R) * 2.0 * nf * tf * D) / N / u;
    // Two faces per fin, with the height reduced by the collar at each end.
    // FrostGeometryMicrochannel repeats the surface and flow area formulas, so a change here
    // belongs there too.
    cd.finSurfacePerSegment = 2.0 * D * (H - 2.0 * tf) * nf * fl / u;
    const double Pt = cd.transversePitch;
    cd.minFlowAreaPerSegment = (1.0 - nf * tf * n / cd.finStackLength) * (1.0 - (t + 2.0 * tf) / Pt) * fl * Ls * Pt;
    // Treats the wall as a cylindrical shell around the in-tube diameter Dh * r, for one port over
    // one segment.
    cd.wallResistance = std::log((2.0 * cd.wallThickness + Dh * r) / (Dh * r)) / (2.0 * kPi * cd.wallConductivity * Ls);

    const double surface = cd.finSurfacePerSegment + cd.primarySurfacePerSegment;
    if (!Positive(surface)) return -1;
    cd.airHydraulicDiameter = 4.0 * cd.minFlowAreaPerSegment * D * R / surface;
    // Has to follow the surfaces and the hydraulic diameter, which use the full depth D.
    if (cd.finType == FinType::TubeInCoolant) cd.finDepth = D / u;
    FinishDerivation(cd, m);
    // Stack length times the height of one row, which is the pitch times the tubes per row, N / R.
    cd.faceArea = cd.finStackLength * Pt * N / R;
    return 0;
}

// rowCount is the number of segments along the flow here; segmentsPerTube is not used.
int DerivePlate(CoilDimension& cd, const GeometryMultipliers& m)
{
    const double N = cd.plateCount;
    const double b = cd.platePitch;
    const double W = cd.plateWidth;
    const double L = cd.plateLength;
    const double tp = cd.plateThickness;
    const double* d = cd.portDiameter;
    const double V = cd.volume;
    const double k = cd.rowCount;
    const double kw = cd.wallConductivity;

    cd.tubeType = TubeType::Plate;
    // The plate length less the mean of the first two port diameters, so the order of the port
    // fields matters.
    const double Lf = L - (d[0] + d[1]) / 2.0;
    const double g = b - tp;
    // Integer division rounds down: 20 plates give 9 channels on this side, 21 give 10.
    const int c1 = (cd.plateCount - 1) / 2;
    // Three plates at least, so that each side has a channel.
    if (!Positive(k) || cd.plateCount < 3 || c1 < 1 || !Positive(Lf) || !Positive(g) || !Positive(W) ||
        !Positive(kw))
        return -1;

    cd.flowLength = Lf;
    cd.plateArea = W * L - (kPi / 4.0) * (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
    const double Ls = Lf / k;
    cd.segmentLength = cd.tubeLength = Ls;
    cd.channelGap = g;
    cd.packLength = N * b + cd.endAllowance;
    cd.plateChannelFlowArea = cd.tubeFlowArea = g * W;
    cd.channelsPerSide = c1;
    cd.channelsOtherSide = cd.plateCount - c1;
    // Four times the area over the wetted perimeter of the rectangular gap: g 0.002 and W 0.1 give
    // 0.0039 m. The perimeter stored below is that of a circle with this diameter, not that of the
    // gap.
    const double Dp = 4.0 * g * W / (2.0 * (g + W));
    cd.channelHydraulicDiameter = cd.inTubeDiameter[0] = cd.inTubeDiameter[1] = cd.airHydraulicDiameter = Dp;
    cd.channelPerimeter = kPi * Dp;
    // Taken from the stated volume, spread over c1 channels of length Lf, whereas channelAreaCopy
    // and tubeFlowArea keep the gap times the width.
    cd.channelFlowArea = V / (c1 * Lf);
    cd.insideVolumePerSegment = V / (c1 * Lf) * Ls;
    cd.channelAreaCopy = g * W;
    cd.insideSurfacePerSegment = cd.primarySurfacePerSegment = 2.0 * cd.plateArea / k;
    // The other side's whole flow area divided by the channels of this side, so it goes with one
    // channel here.
    cd.minFlowAreaPerSegment = cd.channelsOtherSide * g * W / c1;
    cd.wallThickness = tp;
    // Flat wall: thickness over conductivity and the area Ls * W of one segment.
    cd.wallResistance = tp / (Ls * kw * W);
    ClearFinsAndBends(cd);
    FinishDerivation(cd, m);
    return 0;
}

// The can has few fields of its own and borrows those of other section types, as the notes below
// say; rowCount is the number of segments along the coil.
int DeriveCan(CoilDimension& cd, const GeometryMultipliers& m)
{
    const double a = cd.innerTubeInsideDiameterCopy;   // coil diameter 1
    const double b = cd.innerTubeOutsideDiameterCopy;  // coil diameter 2
    const double l = cd.mcTubeThickness;               // lead length
    const double c = cd.channelsOtherSide;             // parallel tubes
    const double e = cd.plateCount;                    // turns
    const double di = cd.innerDiameter;
    const double dO = cd.outsideDiameter;
    const double gs = cd.tiRoughness;                  // surface multiplier
    const double tw = cd.plateThickness;
    const double V = cd.volume;
    const double k = cd.rowCount;
    const double kw = cd.wallConductivity;

    cd.tubeType = TubeType::Can;
    cd.channelsPerSide = 1;
    // Mean coil diameter times pi times the turns, plus the lead: diameters 0.2 and 0.3, 10 turns
    // and a 0.5 m lead give 8.35 m.
    const double Lc = ((a + b) / 2.0) * kPi * e + l;
    if (!Positive(e) || !Positive(c) || !Positive(k) || !Positive(Lc) || !Positive(dO) || !Positive(dO - 2.0 * tw) ||
        !Positive(kw))
        return -1;
    const double q = (b - a) / c;
    const double wetted = 2.0 * l / e + q * kPi * c;
    if (!Positive(wetted)) return -1;

    cd.flowLength = Lc;
    cd.channelFlowArea = V / Lc;
    const double Ls = Lc / k;
    cd.segmentLength = cd.tubeLength = Ls;
    cd.insideVolumePerSegment = V / Lc * Ls;
    // The stated volume per length, less c circles of diameter q, where q is each parallel tube's
    // share of the difference between the coil diameters.
    const double An = V / Lc - q * q * (kPi / 4.0) * c;
    cd.plateChannelFlowArea = cd.tubeFlowArea = An;
    const double Dhc = 4.0 * An / wetted;
    cd.channelHydraulicDiameter = cd.inTubeDiameter[0] = cd.inTubeDiameter[1] = cd.annulusHydraulicDiameter = Dhc;
    cd.channelPerimeter = kPi * Dhc;
    // The channel fields describe the space around the tubes, so the "inside" surface is the
    // tubes' outer surface and the primary surface is their bore. The multiplier gs scales both,
    // and c counts all parallel tubes.
    cd.insideSurfacePerSegment = Lc * kPi * dO * gs * c / k;
    cd.primarySurfacePerSegment = di * kPi * gs * Lc * c / k;
    cd.minFlowAreaPerSegment = di * di * (kPi / 4.0) * c;
    ClearFinsAndBends(cd);
    cd.wallThickness = tw;
    cd.channelAreaCopy = An;
    cd.airHydraulicDiameter = di;
    // Shell resistance of one tube over one segment; the check above keeps the inner diameter dO -
    // 2 tw positive so that the logarithm exists.
    cd.wallResistance = std::log(dO / (dO - 2.0 * tw)) / (2.0 * kPi * kw * Ls);
    FinishDerivation(cd, m);
    return 0;
}

// Unlike the other derivations it receives lengths in feet and inches and converts them in place,
// so it must run exactly once on a record.
int DeriveTubeInTube(CoilDimension& cd, const GeometryMultipliers& m)
{
    const double k = cd.rowCount;
    const double ns = cd.fluteStarts;
    const double Lft = cd.tiTubeLength;  // still in ft
    cd.tubeType = TubeType::TubeInTube;
    if (!Positive(k) || !Positive(Lft) || !Positive(cd.innerTubeInsideDiameter) ||
        !Positive(cd.innerTubeOutsideDiameter) || !Positive(cd.outerTubeInsideDiameter) ||
        !Positive(cd.innerTubeCount) || !Positive(cd.wallConductivity))
        return -1;

    // A flute pitch above 1 is a helix angle in degrees.
    if (cd.flutePitch > 1.0) {
        // Diameter and pitch are both still in inches here, so this has to precede the conversion.
        // 45 degrees with 4 starts on a 1 in tube gives a pitch of 0.785 in. An angle without
        // starts gives 0 turns and is refused.
        const double turns = std::tan(cd.flutePitch * kPi / 180.0) * ns;
        if (!Positive(turns)) return -1;
        cd.flutePitch = kPi * cd.innerTubeOutsideDiameter / turns;
    }
    // A positive surface is the total and is divided by the length; a negative one is already per
    // foot with its sign as the flag. Over 6 ft both 12 and -2 give 2.
    auto perLength = [Lft](double S) { return S > 0.0 ? S / Lft : -S; };
    const double innerPerFt = perLength(cd.innerSurfacePerLength);
    const double annulusPerFt = perLength(cd.annulusSurfacePerLength);

    const double L = FTtoM(Lft);
    const double di = INtoM(cd.innerTubeInsideDiameter);
    const double dO = INtoM(cd.innerTubeOutsideDiameter);
    const double Dout = INtoM(cd.outerTubeInsideDiameter);
    const double p = INtoM(cd.flutePitch);
    const double depth = INtoM(cd.fluteDepth);
    // Annular gap across the diameter, which is also the hydraulic diameter of a plain annulus. It
    // divides below, so an inner tube that fills the outer one is refused.
    const double Da = Dout - dO;
    if (!Positive(Da) || (ns >= 0.001 && !Positive(p))) return -1;

    cd.tiTubeLength = L;
    cd.innerTubeInsideDiameter = di;
    cd.innerTubeOutsideDiameter = dO;
    cd.outerTubeInsideDiameter = Dout;
    cd.flutePitch = p;
    cd.fluteDepth = depth;
    // Square feet per foot is a length, so one conversion from feet gives square metres per metre.
    cd.innerSurfacePerLength = FTtoM(innerPerFt);
    cd.annulusSurfacePerLength = FTtoM(annulusPerFt);
    cd.tiRoughness = FTtoM(cd.tiRoughness);

    cd.tiTubeLengthCopy = L;
    cd.innerTubeInsideDiameterCopy = di;
    cd.innerTubeOutsideDiameterCopy = dO;
    cd.annulusHydraulicDiameter = Da;

    double phi = 0.0;
    // Below 0.001 starts the tube counts as smooth: the helix angle and the ratios built on it are
    // 0. Otherwise the angle is recovered from the pitch, so 45 degrees given as input returns
    // here as a ratio of 0.5 to a right angle.
    if (ns >= 0.001) {
        phi = std::atan(dO * kPi / (ns * p));
        cd.fluteHelixRatio = phi / (kPi / 2.0);
    } else {
        cd.fluteHelixRatio = 0.0;
    }
    cd.fluteDepthToInside = depth / di;
    cd.flutePitchRatio = p / di;
    cd.fluteDepthToOutside = depth / dO;
    cd.annulusRelativeRoughness = cd.tiRoughness / Da;
    cd.sinHelixDhRatio = std::sin(phi) * Da / Dout;

    cd.innerTubeFlowArea = kPi * di * di / 4.0;
    cd.annulusFlowArea = (Dout * Dout - dO * dO) * kPi / 4.0;
    cd.innerSurface = L * cd.innerSurfacePerLength;
    cd.annulusSurface = L * cd.annulusSurfacePerLength;

    // From here on one flag decides which passage fills the channel fields and which the air-side
    // fields. Both surfaces are divided by k, the number of segments.
    const bool inner = cd.refrigerantInInner != 0;
    const double refDiameter = inner ? di : Da;
    const double refArea = inner ? cd.innerTubeFlowArea : cd.annulusFlowArea;
    const double refSurface = (inner ? cd.innerSurface : cd.annulusSurface) / k;
    const double otherSurface = (inner ? cd.annulusSurface : cd.innerSurface) / k;
    const double otherArea = inner ? cd.annulusFlowArea : cd.innerTubeFlowArea;
    const double otherDiameter = inner ? Da : di;

    cd.volume = L * refArea;
    cd.tubeFlowArea = cd.channelFlowArea = cd.channelAreaCopy = refArea;
    cd.insideSurfacePerSegment = refSurface;
    cd.primarySurfacePerSegment = otherSurface;
    cd.minFlowAreaPerSegment = otherArea;
    cd.airHydraulicDiameter = otherDiameter;
    cd.channelHydraulicDiameter = cd.inTubeDiameter[0] = cd.inTubeDiameter[1] = cd.innerDiameter = refDiameter;
    cd.channelPerimeter = kPi * refDiameter;
    cd.segmentLength = cd.tubeLength = L / k;
    cd.flowLength = L;
    cd.insideVolumePerSegment = refArea * L / k;
    ClearFinsAndBends(cd);
    cd.wallThickness = (dO - di) / 2.0;
    cd.outsideDiameter = dO;
    // The inner tubes conduct in parallel, so the resistance of a segment of length L / k falls in
    // proportion to their count.
    cd.wallResistance = std::log(dO / di) / (2.0 * kPi * cd.wallConductivity * cd.innerTubeCount * L / k);
    FinishDerivation(cd, m);
    return 0;
}

}  // namespace SectionGeometry

// File counterpart of the fin-and-tube branch of DimensionARI410Str, for round tubes only. Errors
// in the contents are reported under "Condenser", not under the function name.
int CondDimensionARI(const std::string& fileName, int segmentsPerTube, const GeometryMultipliers& multipliers,
                     CoilDimension& destination)
{
    if (segmentsPerTube <= 0) {
        HXErrLog.RaiseError("CondDimensionARI", "Parameters not found");
        return -1;
    }
    // The deleter closes the file on every return path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "r"), &std::fclose);
    if (!file) {
        HXErrLog.RaiseError("CondDimensionARI", FileFailureText("File not found:", fileName));
        return -1;
    }
    CoilDimension cd;
    std::FILE* fp = file.get();
    auto real = [fp]() { return ReadNextDouble(fp); };
    // The fin type is a code and the marker an int: a file value no int holds
    // is a faulty file, not a number to convert.
    const bool finTypeRead = TruncateToInt(real(), cd.finType);
    ReadFinTubeBody(cd, real);
    std::string word;
    // The tube type word is consumed to keep the field order, but its value is not used: a file
    // section is always RoundEnhanced.
    ReadNextString(fp, word);
    ReadFinTubeTail(cd, multipliers, false, real);
    const double marker = real();
    // Nothing is read after the marker, so the file is released before the checks and the
    // derivation.
    file.reset();
    cd.segmentsPerTube = segmentsPerTube;
    cd.tubeType = TubeType::RoundEnhanced;
    int markerValue = 0;
    if (!finTypeRead || !TruncateToInt(marker, markerValue) || markerValue != kEndMarker)
        return ParameterWrong("Condenser");
    if (SectionGeometry::DeriveRoundTube(cd, multipliers) != 0) return ParameterWrong("Condenser");
    destination = cd;
    return 0;
}

// The fin type decides the layout of the whole string, so it is read first. The specialised
// readers get the full text and parse it again from the beginning.
int DimensionARI410Str(const std::string& text, int length, int segmentsPerTube,
                       const GeometryMultipliers& multipliers, CoilDimension& destination)
{
    constexpr const char* kWhere = "DimensionARI410Str";
    if (!CheckSegments(segmentsPerTube, kWhere)) return -1;
    GeometryFields f(text, length);
    CoilDimension cd;
    cd.finType = f.Int();
    // An unreadable first field is not dispatched; the string runs through the fin-and-tube path
    // and is refused by the Good test at the end.
    if (f.Good()) {
        switch (cd.finType) {
        case FinType::Plate:
        case FinType::PlateCallerCoeff:
            return DimensionPHEStr(text, length, segmentsPerTube, multipliers, destination);
        case FinType::TubeInTube:
        case FinType::TubeInTubeCallerCoeff:
            return DimensiontubintubeStr(text, length, segmentsPerTube, multipliers, destination);
        case FinType::Can:
            return DimensionCANStr(text, length, segmentsPerTube, multipliers, destination);
        default:
            break;
        }
    }
    auto real = [&f]() { return f.Real(); };
    ReadFinTubeBody(cd, real);
    // The string numbers tube types one higher than TubeType does.
    cd.tubeType = f.Int() - 1;
    const bool microchannel = cd.tubeType <= TubeType::Microchannel;
    ReadFinTubeTail(cd, multipliers, microchannel, real);
    if (microchannel) {
        // These six fields exist only for microchannels and stand between the common tail and the
        // marker.
        cd.channelHydraulicDiameter = INtoM(f.Real());
        cd.portAngle = f.Real();
        cd.portSideA = INtoM(f.Real());
        cd.portSideB = INtoM(f.Real());
        cd.portSideC = INtoM(f.Real());
        cd.extraFinLayer = f.Int() != 0 ? 1 : 0;
    }
    const int marker = f.Int();
    // Fields are not tested one by one: this is the one point where unreadable values are caught,
    // and it must come before the derivation.
    if (marker != kEndMarker || !f.Good()) return ParameterWrong(kWhere);
    cd.segmentsPerTube = segmentsPerTube;
    if (microchannel) {
        if (SectionGeometry::DeriveMicrochannel(cd, multipliers) != 0) return ParameterWrong(kWhere);
        // The specific port shape is replaced only now, because DeriveMicrochannel selects its
        // port formulas by it.
        cd.tubeType = TubeType::Microchannel;
    } else if (SectionGeometry::DeriveRoundTube(cd, multipliers) != 0) {
        return ParameterWrong(kWhere);
    }
    destination = cd;
    return 0;
}

namespace {

// The first two fields of the plate, can and tube-in-tube strings: the type
// code and the coefficient file name.
void ReadChannelHead(GeometryFields& f, CoilDimension& cd)
{
    cd.finType = f.Int();
    // Holds the type code only until the derivation sets the tube type.
    cd.tubeType = cd.finType;
    const std::string name = f.Text(kMaxCoefficientFileName);
    // Without a name the field keeps its initial content. Clearing it first leaves no remains
    // behind a shorter name.
    if (!name.empty()) {
        std::memset(cd.coefficientFile, 0, sizeof cd.coefficientFile);
        std::memcpy(cd.coefficientFile, name.data(), name.size());
    }
}

// The end of the plate, can and tube-in-tube strings: the factors, the end
// marker, then the section's derivation and the factors it does not read.
// -1 with the row at `where` when the string is refused.
int ReadChannelTail(GeometryFields& f, CoilDimension& cd, int segmentsPerTube, const GeometryMultipliers& multipliers,
                    const char* where, int (*derive)(CoilDimension&, const GeometryMultipliers&))
{
    ReadChannelFactors(f, cd, multipliers);
    const int marker = f.Int();
    if (marker != kEndMarker || !f.Good()) return ParameterWrong(where);
    cd.segmentsPerTube = segmentsPerTube;
    if (derive(cd, multipliers) != 0) return ParameterWrong(where);
    FinishChannelSection(cd);
    return 0;
}

}  // namespace

int DimensionPHEStr(const std::string& text, int length, int segmentsPerTube, const GeometryMultipliers& multipliers,
                    CoilDimension& destination)
{
    constexpr const char* kWhere = "DimensionPHEStr";
    if (!CheckSegments(segmentsPerTube, kWhere)) return -1;
    GeometryFields f(text, length);
    CoilDimension cd;
    ReadChannelHead(f, cd);
    cd.flowArrangement = f.Int();
    cd.plateCount = f.Int();
    cd.platePitch = INtoM(f.Real());
    cd.plateWidth = INtoM(f.Real());
    cd.plateLength = INtoM(f.Real());
    cd.endAllowance = INtoM(f.Real());
    cd.plateThickness = INtoM(f.Real());
    cd.statedArea = FT2toM2(f.Real());
    for (double& d : cd.portDiameter) d = INtoM(f.Real());
    cd.volume = f.Real() * kFT3toM3;
    cd.wallConductivity = BTUHFTFtoWMK(f.Real());
    cd.rowCount = f.Real();
    if (ReadChannelTail(f, cd, segmentsPerTube, multipliers, kWhere, &SectionGeometry::DerivePlate) != 0) return -1;
    cd.roughness = INtoM(kPlateRoughnessIn);
    ReadPHECoefficient(cd);
    destination = cd;
    return 0;
}

int DimensionCANStr(const std::string& text, int length, int segmentsPerTube, const GeometryMultipliers& multipliers,
                    CoilDimension& destination)
{
    constexpr const char* kWhere = "DimensionCANStr";
    if (!CheckSegments(segmentsPerTube, kWhere)) return -1;
    GeometryFields f(text, length);
    CoilDimension cd;
    ReadChannelHead(f, cd);
    cd.flowArrangement = f.Int();
    cd.innerTubeInsideDiameterCopy = INtoM(f.Real());
    cd.innerTubeOutsideDiameterCopy = INtoM(f.Real());
    cd.mcTubeThickness = INtoM(f.Real());
    cd.channelsOtherSide = f.Int();
    cd.plateCount = f.Int();
    cd.innerDiameter = INtoM(f.Real());
    cd.outsideDiameter = INtoM(f.Real());
    cd.tiRoughness = f.Real();
    cd.plateThickness = INtoM(f.Real());
    cd.portDiameter[2] = INtoM(f.Real());
    cd.portDiameter[3] = INtoM(f.Real());
    cd.volume = f.Real() * kFT3toM3;
    cd.wallConductivity = BTUHFTFtoWMK(f.Real());
    cd.rowCount = f.Real();
    if (ReadChannelTail(f, cd, segmentsPerTube, multipliers, kWhere, &SectionGeometry::DeriveCan) != 0) return -1;
    cd.roughness = INtoM(kPlateRoughnessIn);
    destination = cd;
    return 0;
}

int DimensiontubintubeStr(const std::string& text, int length, int segmentsPerTube,
                          const GeometryMultipliers& multipliers, CoilDimension& destination)
{
    constexpr const char* kWhere = "DimensiontubintubeStr";
    if (!CheckSegments(segmentsPerTube, kWhere)) return -1;
    GeometryFields f(text, length);
    CoilDimension cd;
    ReadChannelHead(f, cd);
    cd.refrigerantInInner = f.Int();
    cd.flowArrangement = f.Int();
    cd.tiTubeLength = f.Real();
    cd.fluteStarts = f.Real();
    // The count of parallel units comes as a real: one below 0 or beyond an
    // int is no count.
    const double units = f.Real();
    if (!TruncateToInt(units, cd.channelsPerSide) || cd.channelsPerSide < 0) {
        std::ostringstream text;
        text << "parallel unit count " << units << " is no count";
        HXErrLog.RaiseError(kWhere, text.str());
        return -1;
    }
    cd.annulusSurfacePerLength = f.Real();
    cd.innerSurfacePerLength = f.Real();
    cd.tubeCount = f.Real() + 1.0;
    cd.flutePitch = f.Real();
    cd.fluteDepth = f.Real();
    cd.innerTubeOutsideDiameter = f.Real();
    cd.innerTubeInsideDiameter = f.Real();
    cd.outerTubeInsideDiameter = f.Real();
    cd.wallConductivity = f.Real();
    cd.innerTubeCount = f.Real();
    cd.tiRoughness = f.Real();
    cd.rowCount = f.Real();
    if (ReadChannelTail(f, cd, segmentsPerTube, multipliers, kWhere, &SectionGeometry::DeriveTubeInTube) != 0)
        return -1;
    destination = cd;
    return 0;
}

void ReadPHECoefficient(CoilDimension& record)
{
    const std::string name(record.coefficientFile, strnlen(record.coefficientFile, sizeof record.coefficientFile));
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        HXErrLog.RaiseWarning("ReadPHECoefficient", FileFailureText("File not found:", name));
        return;
    }
    constexpr std::size_t kRecord = 7;
    double row[kRecord];
    while (in.read(reinterpret_cast<char*>(row), sizeof row)) {
        if (!std::isfinite(row[0])) continue;
        const double code = std::trunc(row[0]);
        if (code < 1.0 || code > 6.0) continue;
        const int set = static_cast<int>(code);
        const int count = set == 1 ? 4 : 6;
        double* dst = record.coefficientSets + PlateCoefficients::Offset(set);
        for (int i = 0; i < count; ++i) dst[i] = row[1 + i];
        record.setPresent[PlateCoefficients::FlagIndex(set)] = 1;
    }
}
