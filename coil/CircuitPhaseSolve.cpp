#include "coil/CircuitPhaseSolve.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "correlations/AirHeatTransfer.h"
#include "correlations/BendAndHeader.h"
#include "correlations/Condensing.h"
#include "correlations/FinEfficiency.h"
#include "correlations/InTubeFriction.h"
#include "correlations/VoidFraction.h"
#include "numerics/FormatText.h"
#include "properties/FluidView.h"
#include "properties/aircoolant/WairPropertyFunctions.h"

using namespace CondSegment;

namespace {

double TubeLength(const gCoil& coil, const CoilDimension& cd) { return coil.segmentsPerTube * cd.segmentLength; }

// Segment k (in refrigerant flow order) of a tube.
const gCoil_Segment& FlowSegment(const gCoil_Tube& t, int k)
{
    const int n = static_cast<int>(t.segments.size());
    return t.segments[t.direction == 1 ? n - 1 - k : k];
}
gCoil_Segment& FlowSegment(gCoil_Tube& t, int k)
{
    const int n = static_cast<int>(t.segments.size());
    return t.segments[t.direction == 1 ? n - 1 - k : k];
}

// The length two spans [a0, a1] and [b0, b1] share.
double Overlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// The air over a stretch of a circuit's tubes, from `from` (m) in the tube
// at position p0 to `to` in the tube at p1, each segment weighted by the
// length of it the stretch covers.
struct StretchAir {
    double G = 0.0;    // mean mass flux
    double h = 0.0;    // flux-weighted inlet enthalpy, humidity ratio and RH
    double W = 0.0;
    double RH = 0.0;
    double T = 0.0;    // of the moist air (W, h)
};

bool MeanAir(const gCoil& coil, const gCoil_Circuit& circuit, int p0, double from, int p1, double to, double L,
             StretchAir& air)
{
    double wG = 0.0, wGh = 0.0, wGW = 0.0, wGRH = 0.0, w = 0.0;
    const double uL = coil.segmentsPerTube * L;
    for (int p = p0; p <= p1; ++p) {
        const gCoil_Tube& t = coil.tubes[circuit.tubes[p]];
        const double a = p == p0 ? from : 0.0;
        const double b = p == p1 ? to : uL;
        for (int k = 0; k < static_cast<int>(t.segments.size()); ++k) {
            const double o = Overlap(k * L, (k + 1) * L, a, b);
            if (o <= 0.0) continue;
            const gCoil_Segment& g = FlowSegment(t, k);
            w += o;
            wG += o * g.airMassFlux;
            wGh += o * g.airMassFlux * g.airInH;
            wGW += o * g.airMassFlux * g.airInW;
            wGRH += o * g.airMassFlux * g.airInRH;
        }
    }
    if (!(w > 0.0) || !(wG > 0.0)) {
        HXErrLog.RaiseError("StructCond::Cal_HP", "Tai");
        return false;
    }
    air.G = wG / w;
    air.h = wGh / wG;
    air.W = wGW / wG;
    air.RH = wGRH / wG;
    // The segments' inlet enthalpies are those of moist air: its
    // temperature follows from the enthalpy and the humidity ratio together.
    TPPair guess;
    guess.T = FlowSegment(coil.tubes[circuit.tubes[p0]], 0).airInT;
    guess.RH = air.RH;
    WHPair wh;
    wh.W = air.W;
    wh.H = air.h;
    air.T = WHtoTP(wh, guess).T;
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("StructCond::Cal_HP", "Tai");
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The refrigerant the front end has selected: the circuit's.
constexpr fluid::Selected kRefrigerant{};

// Inlet qualities of a stretch: at or above kVapourQuality it is vapour
// (cooling towards the line); strictly between kLiquidQuality and 1 it is
// two-phase.
constexpr double kVapourQuality = 0.99999;
constexpr double kLiquidQuality = 1e-6;
// A vapour stretch aims just short of the line.
constexpr double kVapourTargetQuality = 0.999999;
// A two-phase stretch takes this inside coefficient (W/(m2 K), times F2)
// instead of the in-tube correlation, and its saturation states must be
// readable at this many qualities from just above its inlet to just below
// its target.
constexpr double kTwoPhaseInsideCoeff = 7000.0;
constexpr int kSaturationProbes = 5;
constexpr double kProbeQualityMargin = 0.01;
// Pressure passes of a stretch, each rating the inside at the mean state of
// the one before: two-phase, else.
constexpr int kTwoPhasePasses = 5;
constexpr int kSinglePhasePasses = 2;
// Above this inlet quality a two-phase drop has an acceleration part; the
// first pass guesses it as this share of the friction drop.
constexpr double kAccelerationQuality = 0.05;
constexpr double kFirstAccelerationShare = -0.1;
// A stretch whose residual is within this has reached its target; at a
// root it settles this share of the latent heat past the line.
constexpr double kReachedResidual = 1e-6;
constexpr double kSettleShare = 1e-4;
// FinEffect_Schmidt's conductivity argument that keeps the record's.
constexpr double kRecordFinConductivity = -999.0;

// Whether the calls before failed; if so, with this row.
bool FailedWith(const char* location, const char* message)
{
    if (!HXErrLog.ErrFlag) return false;
    HXErrLog.RaiseError(location, message);
    return true;
}

TXP OnLine(double P, double X) { return MakeTXP(0.0, X, P); }

// The stretch's outlet: the pressure and resistance its passes end with,
// the saturation enthalpies there and the state at the target quality.
struct StretchOutlet {
    double POut = 0.0;
    double R = 0.0;             // refrigerant to air over the stretch, K/W
    double hg = 0.0, hf = 0.0;  // saturated vapour and liquid at POut
    double hq = 0.0;            // at the target quality
    TXP target{};
};

bool LineEnthalpies(double P, double& hg, double& hf)
{
    hg = kRefrigerant.H(OnLine(P, 1.0), true);
    hf = kRefrigerant.H(OnLine(P, 0.0), true);
    return !FailedWith("CondTubeL_new", "TXPi");
}

// The outside (also kept in the record) and wall resistances of one
// segment length of the stretch x.
bool StretchResistances(SegLContext& c, double x, double& Ra, double& Rw)
{
    CoilDimension& cd = c.cd;
    const double ha = ConvCoeffAir(c.outsideT, c.outsideSecond, c.outsideFlux, cd) * cd.F1;
    const double eta = FinEffect_Schmidt(ha, cd, kRecordFinConductivity);
    if (HXErrLog.ErrFlag || !(ha > 0.0) || !(x > 0.0)) {
        HXErrLog.RaiseError("CondTube", "");
        return false;
    }
    Ra = 1.0 / ((eta * cd.finSurfacePerSegment + cd.primarySurfacePerSegment) * ha);
    cd.airSideResistance = Ra;
    const double pi = std::acos(-1.0);
    const double Do = cd.outsideDiameter;
    Rw = std::log(Do / (Do - 2.0 * cd.wallThickness)) / (2.0 * pi * cd.wallConductivity * cd.segmentLength);
    return true;
}

// The passes over the stretch x towards quality q: the inside coefficient,
// the resistance and the friction and acceleration drops at the mean state.
bool PressurePasses(SegLContext& c, double x, const TXP& in, double q, double Ra, double Rw, StretchOutlet& o)
{
    CoilDimension& cd = c.cd;
    const double L = cd.segmentLength;
    const int passes = in.X > kLiquidQuality && in.X < 1.0 ? kTwoPhasePasses : kSinglePhasePasses;
    const double mr = c.Gr * cd.channelAreaCopy;
    double POut = c.PIn, R = 0.0, ht = c.hIn, dPa = 0.0, hg = 0.0, hf = 0.0;
    TXP current = in;
    for (int pass = 0; pass < passes; ++pass) {
        double hi = c.fixedInsideCoeff;
        if (!c.fixedInside) {
            hi = ConvCoeffInside(current, c.Gr, cd.innerDiameter, cd) * cd.F2;
            if (HXErrLog.ErrFlag || !(hi > 0.0)) {
                HXErrLog.RaiseError("CondTubeL_new", "hi");
                return false;
            }
        }
        cd.workCoeff[WorkCoeff::LastInsideCoeff] = hi;
        R = (1.0 / (hi * cd.insideSurfacePerSegment) + Rw + Ra) * L / x;
        if (!LineEnthalpies(POut, hg, hf)) return false;
        ht = hf + q * (hg - hf);
        current = kRefrigerant.State(0.5 * (c.PIn + POut), 0.5 * (c.hIn + ht));
        if (FailedWith("CondTubeL_new", "TXPi")) return false;
        // A stretch spans many segments; the correlation gives one segment's drop.
        const double dPf = FricDP(current, mr / cd.channelFlowArea, c.hIn - ht, cd) * cd.F3 * x / L;
        if (FailedWith("CondTubeL_new", "DP_FR")) return false;
        dPa = 0.0;
        if (in.X > kAccelerationQuality && in.X < 1.0) {
            PreAccRecord r;
            r.dPf = dPf, r.Pin = in.P, r.hout = ht, r.G = c.Gr, r.xin = in.X;
            dPa = PreAcc(pass == 0 ? kFirstAccelerationShare * dPf : dPa, r) * cd.F3;
            if (FailedWith("CondTubeL_new", "(Preacc)")) return false;
        }
        POut = c.PIn - dPf - dPa;
    }
    o.POut = POut;
    o.R = R;
    return true;
}

// What the stretch can deliver per unit refrigerant flow. Every part of it
// meets air at the inlet state. Condensing at one temperature, that is the
// log-mean difference between the refrigerant and the air at the stretch's
// two ends, as long as the air would not leave warmer than the refrigerant.
// Vapour cools towards the air as it goes: each length takes the
// effectiveness of its air, and the refrigerant's temperature falls
// exponentially.
bool DeliverableHeat(const SegLContext& c, double x, const TXP& in, bool vapour, const StretchOutlet& o,
                     double& dhx)
{
    const CoilDimension& cd = c.cd;
    const double Ta = c.outsideT;
    const double mr = c.Gr * cd.channelAreaCopy;
    const double ma = c.outsideFlux * cd.minFlowAreaPerSegment * x / cd.segmentLength;
    const double hain = WairHTW(Ta, c.airInW);
    const double cpa = CPwairTW(Ta, c.airInW);
    if (FailedWith("StructCond::_CondCircuit", "hai")) return false;
    dhx = 0.0;
    if (vapour) {
        const double Ca = ma * cpa;
        const double epsAir = 1.0 - std::exp(-1.0 / (o.R * Ca));
        if (o.target.T < in.T && Ta < in.T) {
            const double Cr = mr * (c.hIn - o.hq) / (in.T - o.target.T);
            dhx = Cr * (in.T - Ta) * (1.0 - std::exp(-Ca * epsAir / Cr)) / mr;
        }
        return true;
    }
    const double haout = hain + (c.hIn - o.hq) * mr / ma;
    // Air of that humidity at the refrigerant's outlet temperature.
    const double hAtRefrigerant = WairHTW(o.target.T, c.airInW);
    if (FailedWith("StructCond::_CondCircuit", "hai")) return false;
    if (hAtRefrigerant > haout && Ta < in.T) {
        const double TaOut = Ta + (haout - hain) / cpa;
        const double dT1 = std::fabs(in.T - Ta), dT2 = std::fabs(o.target.T - TaOut);
        // Equal ends: the log mean is the difference itself.
        const double lmtd = dT2 <= 0.0 ? 0.0 : dT1 == dT2 ? dT1 : (dT1 - dT2) / std::log(dT1 / dT2);
        dhx = lmtd / o.R / mr;
    }
    return true;
}

// The residual normalised by the latent heat down to the context's target
// quality, as the segment residuals are (a vapour stretch's outlet quality
// lies only 1e-6 below 1, too close to scale by); the stretch's results
// into the context.
double SettleStretch(SegLContext& c, double x, bool vapour, const StretchOutlet& o, double dhx)
{
    const double hTarget = o.hf + c.targetQuality * (o.hg - o.hf);
    const double latent = o.hg - hTarget;
    double res = 0.0;
    if (latent > 0.0) res = vapour ? (c.hIn - dhx - o.hg) / latent : (c.hIn - dhx - hTarget) / latent;
    // A stretch that cannot reach its target leaves with what it could give;
    // otherwise it leaves at the target, settled past the line at a root.
    if (res > kReachedResidual)
        c.hOut = c.hIn - dhx;
    else
        c.hOut = std::fabs(res) <= kReachedResidual ? o.hq - kSettleShare * latent : o.hq;
    c.POut = o.POut;
    c.length = x;
    c.UA = 1.0 / o.R;
    return res;
}

}  // namespace

double CircuitPhaseL(gCoil& coil, double y, SegLContext& c)
{
    CoilDimension& cd = c.cd;
    const gCoil_Circuit& circuit = coil.circuits[c.circuit];
    const int nt = static_cast<int>(circuit.tubes.size());
    const double uL = TubeLength(coil, cd);
    const double s = c.qualityMode ? c.length : y;
    if (!c.qualityMode) c.targetQuality = 0.0;
    else c.targetQuality = y;

    // Where the stretch ends.
    const double used0 = uL - c.tubeLength;  // already used in the start tube
    if (s <= c.tubeLength) {
        c.endTube = c.startTube;
        c.lastTubeLength = used0 + s;
    } else {
        const double rest = s - c.tubeLength;
        const int whole = static_cast<int>(std::floor(rest / uL));
        c.endTube = std::min(c.startTube + 1 + whole, nt - 1);
        c.lastTubeLength = std::min(rest - whole * uL, uL);
        if (c.startTube + 1 + whole > nt - 1) c.lastTubeLength = uL;
    }
    StretchAir air;
    if (!MeanAir(coil, circuit, c.startTube, used0, c.endTube, c.lastTubeLength, cd.segmentLength, air)) return -1.0;
    c.outsideFlux = air.G;
    c.outsideT = air.T;
    c.outsideSecond = air.RH;
    c.airInW = air.W;
    c.airInH = air.h;
    const TXP in = kRefrigerant.State(c.PIn, c.hIn);
    if (FailedWith("CondTubeL_new", "TXPi")) return -1.0;
    c.fixedInside = 0;
    if (in.X > kLiquidQuality && in.X < 1.0) {
        c.fixedInsideCoeff = kTwoPhaseInsideCoeff * cd.F2;
        c.fixedInside = 1;
        const double x0 = in.X - kProbeQualityMargin, x1 = c.targetQuality + kProbeQualityMargin;
        for (int k = 0; k < kSaturationProbes; ++k) {
            const double x = std::clamp(x0 + (x1 - x0) * k / (kSaturationProbes - 1.0), 0.0, 1.0);
            kRefrigerant.SatT(OnLine(in.P, x));
            if (FailedWith("StructCond::Cal_HP", "Tai")) return -1.0;
        }
    }
    return CondTubeL_Circuit(s, c);
}

double CondTubeL_Circuit(double x, SegLContext& c)
{
    double Ra = 0.0, Rw = 0.0;
    if (!StretchResistances(c, x, Ra, Rw)) return -1.0;
    const TXP in = kRefrigerant.State(c.PIn, c.hIn);
    if (FailedWith("CondTubeL_new", "TXPi")) return -1.0;
    const bool vapour = in.X >= kVapourQuality;
    const double q = vapour ? kVapourTargetQuality : c.targetQuality;
    StretchOutlet o;
    if (!PressurePasses(c, x, in, q, Ra, Rw, o)) return -1.0;
    if (!LineEnthalpies(o.POut, o.hg, o.hf)) return -1.0;
    o.hq = o.hf + q * (o.hg - o.hf);
    o.target = kRefrigerant.State(o.POut, o.hq);
    if (FailedWith("CondTubeL_new", "TXPi")) return -1.0;
    double dhx = 0.0;
    if (!DeliverableHeat(c, x, in, vapour, o, dhx)) return -1.0;
    return SettleStretch(c, x, vapour, o, dhx);
}

double ZBrent(gCoil& coil, double a, double b, double tol, SegLContext& context)
{
    double fa = CircuitPhaseL(coil, a, context);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ZBrent", "Initial fa");
        return 0.0;
    }
    double fb = CircuitPhaseL(coil, b, context);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ZBrent", numerics_detail::FormatText("Initial fb (fa=%lf,fb=%lf)", fa, fb));
        return 0.0;
    }
    if (std::min(std::fabs(fa), std::fabs(fb)) <= tol) return std::fabs(fa) < std::fabs(fb) ? a : b;
    if (fa * fb > 0.0) {
        HXErrLog.RaiseError("Zbrent", numerics_detail::FormatText(
                                          "Root must be bracketed: fa(a=%.3lf)=%.3lf fb(b=%.3lf)=%.3lf", a, fa, b, fb));
        return b;
    }
    double c = b, fc = fb, d = 0.0, e = 0.0;
    for (int evaluations = 2;; ++evaluations) {
        if (fb * fc > 0.0) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b, b = c, c = a;
            fa = fb, fb = fc, fc = fa;
        }
        const double tol1 = 6e-8 * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::fabs(fb) <= tol) return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p, q;
            if (a == c) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                const double qq = fa / fc, r = fb / fc;
                p = s * (2.0 * xm * qq * (qq - r) - (b - a) * (r - 1.0));
                q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            const double min1 = 3.0 * xm * q - std::fabs(tol1 * q), min2 = std::fabs(e * q);
            if (2.0 * p < std::min(min1, min2)) {
                e = d;
                d = p / q;
            } else {
                d = e = xm;
            }
        } else {
            d = e = xm;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol1 ? d : (xm > 0.0 ? tol1 : -tol1);
        fb = CircuitPhaseL(coil, b, context);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("ZBrent", "fb");
            return b;
        }
        if (std::fabs(fb) <= tol) return b;
        if (evaluations >= 40) {
            if (std::fabs(fb) > 1e-5)
                HXErrLog.RaiseError("ZBrent",
                                    numerics_detail::FormatText("Max iterations. tol=%le/%le", std::fabs(fb), tol));
            return b;
        }
    }
}

void CircuitLiquidMarch(gCoil& coil, int circuit, int chargeSwitch, double& dhPerMetre, SegLContext& liquid,
                        double cv[2], CoilDimension& cd)
{
    gCoil_Circuit& cir = coil.circuits[circuit];
    const int nt = static_cast<int>(cir.tubes.size());
    const double L = cd.segmentLength;
    const double uL = TubeLength(coil, cd);
    cv[0] = cv[1] = 0.0;
    dhPerMetre = 0.0;
    double ref[2] = {liquid.hIn, liquid.PIn};
    liquid.hOut = liquid.hIn;
    liquid.POut = liquid.PIn;
    liquid.length = liquid.UA = 0.0;
    // Nothing left of the start tube when the two-phase zone filled it.
    int next = liquid.tubeLength > 0.0 ? liquid.startTube : liquid.startTube + 1;
    if (liquid.tubeLength > 0.0 && liquid.tubeLength < uL) {
        // The rest of the tube where the liquid starts, in one stretch at
        // its segments' mean air.
        StretchAir air;
        if (!MeanAir(coil, cir, liquid.startTube, uL - liquid.tubeLength, liquid.startTube, uL, L, air)) return;
        liquid.outsideT = air.T;
        liquid.outsideCp = CPwairTW(air.T, air.W);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("StructCond::Cal_HP", "Tai");
            return;
        }
        liquid.outsideFlux = air.G;
        liquid.liquidOutsideResistance = liquid.cd.airSideResistance;
        liquid.chargeSwitch = chargeSwitch;
        liquid.tolerance = 1e-6;
        CondTubeL_new(liquid.tubeLength, &liquid);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("StructCond::CircuitPhaseSolve", "TXPi");
            return;
        }
        dhPerMetre = (liquid.hIn - liquid.hOut) / liquid.tubeLength;
        ref[0] = liquid.hOut;
        ref[1] = liquid.POut;
        cv[0] += liquid.charge;
        cv[1] += liquid.volume;
        next = liquid.startTube + 1;
    }
    for (int p = next; p < nt; ++p) {
        gCoil_Tube& t = coil.tubes[cir.tubes[p]];
        for (int k = 0; k < static_cast<int>(t.segments.size()); ++k) {
            gCoil_Segment& g = FlowSegment(t, k);
            g.refIn = MakeHP(ref[0], ref[1]);
            double segCv[2] = {0.0, 0.0};
            CondTubeWholeSeg(cir.massFlux, ref, g.airMassFlux, g.airInT, g.airInRH, g.airInW, &g.airOutH, segCv,
                             chargeSwitch, cd);
            if (HXErrLog.ErrFlag) {
                HXErrLog.RaiseError("StructCond::CircuitPhaseSolve", "TXPi");
                return;
            }
            g.airOutW = g.airInW;
            g.refOut = MakeHP(ref[0], ref[1]);
            g.charge = segCv[0];
            g.innerVolume = segCv[1];
            cv[0] += segCv[0];
            cv[1] += segCv[1];
        }
    }
    liquid.hOut = ref[0];
    liquid.POut = ref[1];
}

namespace {

// Inlet qualities of a circuit: at or above kVapourInlet it starts in the
// vapour zone, below kLiquidInlet in the liquid zone.
constexpr double kVapourInlet = 0.999999;
constexpr double kLiquidInlet = 1e-6;
// A zone whose stretch over the rest of the circuit has a residual at or
// above this fills that rest.
constexpr double kFillsRest = -0.001;
// The stretch lengths searched (m) start here; the search's tolerance and
// the zones' own.
constexpr double kShortestStretch = 1e-6;
constexpr double kStretchTolerance = 1e-6;
constexpr double kZoneTolerance = 1e-6;
// A circuit that ends two-phase leaves at a quality below this.
constexpr double kHighestOutletQuality = 0.8;
// The two-phase zone's charge is its mean density over this many
// qualities, evenly spaced from 1 to its outlet quality.
constexpr int kDensityQualities = 10;
// Tube starts this share of a tube length short of the liquid march's
// first segment are the march's.
constexpr double kLengthRounding = 1e-12;

enum : int { kVapourZone = 0, kTwoPhaseZone = 1, kLiquidZone = 2, kZones = 3 };

// The three zones of a circuit as the solve finds them.
struct CircuitZones {
    SegLContext zone[kZones];
    bool used[kZones] = {false, false, false};
    double L[kZones] = {0.0, 0.0, 0.0};  // zone lengths, m
    double xOut = 0.0;       // outlet quality of a circuit that ends two-phase
    double dhLiquid = 0.0;   // enthalpy drop per metre in the liquid zone's first tube
    double liquidCv[2] = {0.0, 0.0};
    CoilDimension march;     // the liquid march's accumulators
    double uL = 0.0;         // tube length
    int nt = 0;              // tubes
};

// Starts zone `to` where zone `from` ended.
void Follow(CircuitZones& z, int from, int to)
{
    SegLContext& next = z.zone[to];
    const SegLContext& prev = z.zone[from];
    next.hIn = next.hOut = prev.hOut;
    next.PIn = next.POut = prev.POut;
    next.startTube = prev.endTube;
    next.tubeLength = z.uL - prev.lastTubeLength;
    if (next.tubeLength <= 0.0 && next.startTube + 1 < z.nt) {
        ++next.startTube;
        next.tubeLength = z.uL;
    }
    next.cd.airSideResistance = prev.cd.airSideResistance;
}

// Zone i ends inside the remaining length Lc: its length is the root, the
// zone is left solved there and the next zone starts where it ends.
bool EndZoneAtRoot(gCoil& coil, CircuitZones& z, int i, double& Lc)
{
    z.L[i] = ZBrent(coil, kShortestStretch, Lc, kStretchTolerance, z.zone[i]);
    if (HXErrLog.ErrFlag) return false;
    if (z.zone[i].length != z.L[i]) CircuitPhaseL(coil, z.L[i], z.zone[i]);
    if (HXErrLog.ErrFlag) return false;
    Lc -= z.L[i];
    Follow(z, i, i + 1);
    return true;
}

// The zones in flow order from the one the inlet is in: each either fills
// the rest of the circuit or ends where the next begins; the liquid zone is
// marched to the circuit's end.
bool SolveZones(gCoil& coil, int circuit, int chargeSwitch, const TXP& inlet, const double in[2], CircuitZones& z)
{
    double Lc = z.nt * z.uL;
    int stage = inlet.X >= kVapourInlet ? kVapourZone : inlet.X < kLiquidInlet ? kLiquidZone : kTwoPhaseZone;
    z.zone[stage].hIn = z.zone[stage].hOut = in[0];
    z.zone[stage].PIn = z.zone[stage].POut = in[1];
    if (stage == kVapourZone) {
        z.used[kVapourZone] = true;
        const double res = CircuitPhaseL(coil, Lc, z.zone[kVapourZone]);
        if (HXErrLog.ErrFlag) return false;
        if (res >= kFillsRest) {
            z.L[kVapourZone] = Lc;
            return true;
        }
        if (!EndZoneAtRoot(coil, z, kVapourZone, Lc)) return false;
        stage = kTwoPhaseZone;
    }
    if (stage == kTwoPhaseZone) {
        SegLContext& tp = z.zone[kTwoPhaseZone];
        z.used[kTwoPhaseZone] = true;
        const double res = CircuitPhaseL(coil, Lc, tp);
        if (HXErrLog.ErrFlag) return false;
        if (res < kFillsRest) {
            if (!EndZoneAtRoot(coil, z, kTwoPhaseZone, Lc)) return false;
        } else {
            // The rest of the circuit, at the outlet quality it reaches.
            tp.qualityMode = 1;
            tp.length = Lc;
            z.xOut = ZBrent(coil, kShortestStretch, kHighestOutletQuality, kStretchTolerance, tp);
            if (HXErrLog.ErrFlag) return false;
            if (tp.targetQuality != z.xOut) CircuitPhaseL(coil, z.xOut, tp);
            if (HXErrLog.ErrFlag) return false;
            z.L[kTwoPhaseZone] = Lc;
            return true;
        }
    }
    z.used[kLiquidZone] = true;
    CircuitLiquidMarch(coil, circuit, chargeSwitch, z.dhLiquid, z.zone[kLiquidZone], z.liquidCv, z.march);
    if (HXErrLog.ErrFlag) return false;
    z.L[kLiquidZone] = z.nt * z.uL - z.L[kVapourZone] - z.L[kTwoPhaseZone];
    return true;
}

// The zones' UA, lengths and heats set in cd; each zone's heat and
// enthalpy drop per metre.
void SetZoneTotals(const CircuitZones& z, double mr, CoilDimension& cd, double zoneHeat[kZones],
                   double perMetre[kZones])
{
    for (int i = 0; i < kZones; ++i) {
        zoneHeat[i] = z.used[i] ? mr * (z.zone[i].hIn - z.zone[i].hOut) : 0.0;
        perMetre[i] = z.L[i] > 0.0 ? (z.zone[i].hIn - z.zone[i].hOut) / z.L[i] : 0.0;
    }
    perMetre[kLiquidZone] = z.dhLiquid;
    cd.Acc(Region::VapourUA) = z.used[kVapourZone] ? z.zone[kVapourZone].UA : 0.0;
    cd.Acc(Region::TwoPhaseUA) = z.used[kTwoPhaseZone] ? z.zone[kTwoPhaseZone].UA : 0.0;
    cd.Acc(Region::LiquidUA) = (z.used[kLiquidZone] ? z.zone[kLiquidZone].UA : 0.0) + z.march.Acc(Region::LiquidUA);
    cd.Acc(Region::VapourLength) = z.L[kVapourZone];
    cd.Acc(Region::TwoPhaseLength) = z.L[kTwoPhaseZone];
    cd.Acc(Region::LiquidLength) = z.L[kLiquidZone];
    cd.Acc(Region::VapourHeat) = zoneHeat[kVapourZone];
    cd.Acc(Region::TwoPhaseHeat) = zoneHeat[kTwoPhaseZone];
    cd.Acc(Region::LiquidHeat) = zoneHeat[kLiquidZone];
}

// Air leaving the segments of the stretches: each tube takes the
// length-weighted drop per metre of the zones it holds (the liquid march
// set its own segments).
void SetStretchAirOutlets(gCoil& coil, const gCoil_Circuit& cir, const CircuitZones& z, double mr,
                          const double perMetre[kZones], const CoilDimension& cd)
{
    const double L = cd.segmentLength, uL = z.uL;
    const SegLContext& liquid = z.zone[kLiquidZone];
    const double liquidStart = z.L[kVapourZone] + z.L[kTwoPhaseZone];
    const bool partial = z.used[kLiquidZone] && liquid.tubeLength > 0.0 && liquid.tubeLength < uL;
    const double liquidFirstEnd = liquidStart + (partial ? liquid.tubeLength : 0.0);
    const double bounds[4] = {0.0, z.L[kVapourZone], liquidStart, liquidFirstEnd};
    for (int p = 0; p < z.nt; ++p) {
        const double t0 = p * uL, t1 = t0 + uL;
        if (z.used[kLiquidZone] && t0 >= liquidFirstEnd - kLengthRounding * uL) break;
        double dh = 0.0;
        for (int i = 0; i < kZones; ++i) dh += Overlap(t0, t1, bounds[i], bounds[i + 1]) * perMetre[i];
        dh /= uL;
        gCoil_Tube& t = coil.tubes[cir.tubes[p]];
        for (gCoil_Segment& g : t.segments) {
            const double maSeg = g.airMassFlux * cd.minFlowAreaPerSegment;
            g.airOutH = maSeg > 0.0 ? g.airInH + dh * L * mr / maSeg : g.airInH;
            g.airOutW = g.airInW;
        }
    }
}

// The vapour zone's charge at its mean state, the two-phase zone's at its
// mean density, added into cv and set in cd; false after an error row.
bool AddZoneCharges(const gCoil_Circuit& cir, const CircuitZones& z, const double zoneHeat[kZones], double cv[2],
                    CoilDimension& cd)
{
    const double L = cd.segmentLength, uL = z.uL;
    const double a = (uL * cd.channelFlowArea + cd.returnBendLength * cd.tubeFlowArea) / uL;
    const SegLContext& vz = z.zone[kVapourZone];
    const double Lv = z.L[kVapourZone];
    if (z.used[kVapourZone] && Lv > 0.0) {
        const TXP mean = kRefrigerant.State(0.5 * (vz.PIn + vz.POut), 0.5 * (vz.hIn + vz.hOut));
        const double flux = zoneHeat[kVapourZone] / (cd.insideSurfacePerSegment * Lv / L);
        const double v = HXErrLog.ErrFlag ? -1.0 : VolumeALL(mean, cir.massFlux, cd.innerDiameter, flux);
        if (HXErrLog.ErrFlag || !(v > 0.0)) {
            RaiseVolumeError(mean, cir.massFlux, cd.innerDiameter);
            return false;
        }
        cv[0] += a * Lv / v;
        cv[1] += a * Lv;
        cd.Acc(Region::VapourCharge) = a * Lv / v;
        cd.Acc(Region::VapourVolume) = a * Lv;
    }
    const SegLContext& tz = z.zone[kTwoPhaseZone];
    const double Ltp = z.L[kTwoPhaseZone];
    if (z.used[kTwoPhaseZone] && Ltp > 0.0) {
        const double flux = zoneHeat[kTwoPhaseZone] / (cd.insideSurfacePerSegment * Ltp / L);
        const double xOut = z.xOut;
        double density = 0.0;
        for (int k = 0; k < kDensityQualities; ++k) {
            const double x = 1.0 - (1.0 - xOut) * k / (kDensityQualities - 1.0);
            const double P = tz.PIn + (tz.POut - tz.PIn) * (1.0 - x) / (1.0 - xOut);
            const double T = kRefrigerant.SatT(OnLine(P, x));
            if (FailedWith("StructCond::CircuitPhaseSolve", "TXPi")) return false;
            const TXP s = MakeTXP(T, x, P);
            const double v = VolumeALL(s, cir.massFlux, cd.innerDiameter, flux);
            if (HXErrLog.ErrFlag || !(v > 0.0)) {
                RaiseVolumeError(s, cir.massFlux, cd.innerDiameter);
                return false;
            }
            density += (1.0 / kDensityQualities) / v;
        }
        // The quality falls about evenly along the zone: its charge is the
        // mean density over the qualities (not one over the mean specific
        // volume, which the vapour end would dominate).
        cv[0] += a * Ltp * density;
        cv[1] += a * Ltp;
        cd.Acc(Region::TwoPhaseCharge) = a * Ltp * density;
        cd.Acc(Region::TwoPhaseVolume) = a * Ltp;
    }
    return true;
}

}  // namespace

namespace StructCond {

void CircuitPhaseSolve(gCoil& coil, int circuit, int chargeSwitch, const double in[2], double out[2], double cv[2],
                       CoilDimension& cd)
{
    if (circuit < 0 || circuit >= static_cast<int>(coil.circuits.size()) || coil.circuits[circuit].tubes.empty()) {
        HXErrLog.RaiseError("StructCond::CircuitPhaseSolve", "wrong ID");
        return;
    }
    gCoil_Circuit& cir = coil.circuits[circuit];
    const TXP inlet = kRefrigerant.State(in[1], in[0]);
    if (FailedWith("StructCond::CircuitPhaseSolve", "TXPi")) return;

    CircuitZones z;
    z.nt = static_cast<int>(cir.tubes.size());
    z.uL = TubeLength(coil, cd);
    for (SegLContext& zc : z.zone) {
        zc.tolerance = kZoneTolerance;
        zc.circuit = circuit;
        zc.Gr = cir.massFlux;
        zc.tubeLength = z.uL;
        zc.cd = cd;
    }
    z.zone[kVapourZone].hIn = z.zone[kVapourZone].hOut = in[0];
    z.zone[kVapourZone].PIn = z.zone[kVapourZone].POut = in[1];
    z.march = cd;
    for (double& r : z.march.region) r = 0.0;
    if (!SolveZones(coil, circuit, chargeSwitch, inlet, in, z)) return;

    const SegLContext& last = z.zone[z.used[kLiquidZone] ? kLiquidZone : z.used[kTwoPhaseZone] ? kTwoPhaseZone : kVapourZone];
    out[0] = last.hOut;
    out[1] = last.POut;
    cir.outlet = MakeHP(out[0], out[1]);

    const double mr = cir.massFlux * cd.tubeFlowArea;
    double zoneHeat[kZones], perMetre[kZones];
    SetZoneTotals(z, mr, cd, zoneHeat, perMetre);
    SetStretchAirOutlets(coil, cir, z, mr, perMetre, cd);

    cv[0] = z.liquidCv[0];
    cv[1] = z.liquidCv[1];
    if (chargeSwitch != 1) return;
    if (!AddZoneCharges(cir, z, zoneHeat, cv, cd)) return;
    cd.Acc(Region::LiquidCharge) = z.liquidCv[0];
    cd.Acc(Region::LiquidVolume) = z.liquidCv[1];
}

}  // namespace StructCond
