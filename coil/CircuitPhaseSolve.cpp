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
#include "properties/PropertyFrontEnd.h"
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
    const TXP in = HPtoTXP(MakeHP(c.hIn, c.PIn));
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return -1.0;
    }
    c.fixedInside = 0;
    if (in.X > 1e-6 && in.X < 1.0) {
        c.fixedInsideCoeff = 7000.0 * cd.F2;
        c.fixedInside = 1;
        // The stretch's saturation states must be readable at the inlet
        // pressure, from just above the inlet quality to just below the target.
        const double x0 = in.X - 0.01, x1 = c.targetQuality + 0.01;
        for (int k = 0; k < 5; ++k) {
            PropertyTXPth(0, MakeTXP(0.0, std::clamp(x0 + (x1 - x0) * k / 4.0, 0.0, 1.0), in.P), false);
            if (HXErrLog.ErrFlag) {
                HXErrLog.RaiseError("StructCond::Cal_HP", "Tai");
                return -1.0;
            }
        }
    }
    return CondTubeL_Circuit(s, c);
}

double CondTubeL_Circuit(double x, SegLContext& c)
{
    CoilDimension& cd = c.cd;
    const double L = cd.segmentLength;
    const double Ta = c.outsideT, RH = c.outsideSecond, Ga = c.outsideFlux;
    const double ha = ConvCoeffAir(Ta, RH, Ga, cd) * cd.F1;
    const double eta = FinEffect_Schmidt(ha, cd, -999.0);
    if (HXErrLog.ErrFlag || !(ha > 0.0) || !(x > 0.0)) {
        HXErrLog.RaiseError("CondTube", "");
        return -1.0;
    }
    const double Ra = 1.0 / ((eta * cd.finSurfacePerSegment + cd.primarySurfacePerSegment) * ha);
    cd.airSideResistance = Ra;
    const double pi = std::acos(-1.0);
    const double Do = cd.outsideDiameter;
    const double Rw = std::log(Do / (Do - 2.0 * cd.wallThickness)) / (2.0 * pi * cd.wallConductivity * L);
    const TXP in = HPtoTXP(MakeHP(c.hIn, c.PIn));
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return -1.0;
    }
    const bool vapour = in.X >= 0.99999;
    const int passes = in.X > 1e-6 && in.X < 1.0 ? 5 : 2;
    const double mr = c.Gr * cd.channelAreaCopy;
    const double ma = Ga * cd.minFlowAreaPerSegment * x / L;
    const double q = vapour ? 0.999999 : c.targetQuality;
    double POut = c.PIn, R = 0.0, ht = c.hIn, dPa = 0.0, hg = 0.0, hf = 0.0;
    TXP current = in;
    for (int pass = 0; pass < passes; ++pass) {
        double hi = c.fixedInsideCoeff;
        if (!c.fixedInside) {
            hi = ConvCoeffInside(current, c.Gr, cd.innerDiameter, cd) * cd.F2;
            if (HXErrLog.ErrFlag || !(hi > 0.0)) {
                HXErrLog.RaiseError("CondTubeL_new", "hi");
                return -1.0;
            }
        }
        cd.workCoeff[WorkCoeff::LastInsideCoeff] = hi;
        R = (1.0 / (hi * cd.insideSurfacePerSegment) + Rw + Ra) * L / x;
        hg = PropertyTXPth(1, MakeTXP(0.0, 1.0, POut), true);
        hf = PropertyTXPth(1, MakeTXP(0.0, 0.0, POut), true);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("CondTubeL_new", "TXPi");
            return -1.0;
        }
        ht = hf + q * (hg - hf);
        current = HPtoTXP(MakeHP(0.5 * (c.hIn + ht), 0.5 * (c.PIn + POut)));
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("CondTubeL_new", "TXPi");
            return -1.0;
        }
        // A stretch spans many segments; the correlation gives one segment's drop.
        const double dPf = FricDP(current, mr / cd.channelFlowArea, c.hIn - ht, cd) * cd.F3 * x / L;
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("CondTubeL_new", "DP_FR");
            return -1.0;
        }
        dPa = 0.0;
        if (in.X > 0.05 && in.X < 1.0) {
            PreAccRecord r;
            r.dPf = dPf, r.Pin = in.P, r.hout = ht, r.G = c.Gr, r.xin = in.X;
            dPa = PreAcc(pass == 0 ? -0.1 * dPf : dPa, r) * cd.F3;
            if (HXErrLog.ErrFlag) {
                HXErrLog.RaiseError("CondTubeL_new", "(Preacc)");
                return -1.0;
            }
        }
        POut = c.PIn - dPf - dPa;
    }
    hg = PropertyTXPth(1, MakeTXP(0.0, 1.0, POut), true);
    hf = PropertyTXPth(1, MakeTXP(0.0, 0.0, POut), true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return -1.0;
    }
    const double hq = hf + q * (hg - hf);
    const TXP target = HPtoTXP(MakeHP(hq, POut));
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return -1.0;
    }

    // What the stretch can deliver. Every part of it meets air at the inlet
    // state. Condensing at one temperature, that is the log-mean difference
    // between the refrigerant and the air at the stretch's two ends, as long
    // as the air would not leave warmer than the refrigerant. Vapour cools
    // towards the air as it goes: each length takes the effectiveness of its
    // air, and the refrigerant's temperature falls exponentially.
    const double hain = WairHTW(Ta, c.airInW);
    const double cpa = CPwairTW(Ta, c.airInW);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("StructCond::_CondCircuit", "hai");
        return -1.0;
    }
    double dhx = 0.0;
    if (vapour) {
        const double Ca = ma * cpa;
        const double epsAir = 1.0 - std::exp(-1.0 / (R * Ca));
        if (target.T < in.T && Ta < in.T) {
            const double Cr = mr * (c.hIn - hq) / (in.T - target.T);
            dhx = Cr * (in.T - Ta) * (1.0 - std::exp(-Ca * epsAir / Cr)) / mr;
        }
    } else {
        const double haout = hain + (c.hIn - hq) * mr / ma;
        // Air of that humidity at the refrigerant's outlet temperature.
        const double hAtRefrigerant = WairHTW(target.T, c.airInW);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("StructCond::_CondCircuit", "hai");
            return -1.0;
        }
        if (hAtRefrigerant > haout && Ta < in.T) {
            const double TaOut = Ta + (haout - hain) / cpa;
            const double dT1 = std::fabs(in.T - Ta), dT2 = std::fabs(target.T - TaOut);
            // Equal ends: the log mean is the difference itself.
            const double lmtd = dT2 <= 0.0 ? 0.0 : dT1 == dT2 ? dT1 : (dT1 - dT2) / std::log(dT1 / dT2);
            dhx = lmtd / R / mr;
        }
    }
    // Normalised by the latent heat down to the context's target quality,
    // as the segment residuals are (a vapour stretch's outlet quality lies
    // only 1e-6 below 1, too close to scale by).
    const double hTarget = hf + c.targetQuality * (hg - hf);
    const double latent = hg - hTarget;
    double res = 0.0;
    if (latent > 0.0)
        res = in.X >= 0.99999 ? (c.hIn - dhx - hg) / latent : (c.hIn - dhx - hTarget) / latent;
    // A stretch that cannot reach its target leaves with what it could give;
    // otherwise it leaves at the target, settled past the line at a root.
    if (res > 1e-6)
        c.hOut = c.hIn - dhx;
    else
        c.hOut = std::fabs(res) <= 1e-6 ? hq - 1e-4 * latent : hq;
    c.POut = POut;
    c.length = x;
    c.UA = 1.0 / R;
    return res;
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

namespace StructCond {

void CircuitPhaseSolve(gCoil& coil, int circuit, int chargeSwitch, const double in[2], double out[2], double cv[2],
                       CoilDimension& cd)
{
    if (circuit < 0 || circuit >= static_cast<int>(coil.circuits.size()) || coil.circuits[circuit].tubes.empty()) {
        HXErrLog.RaiseError("StructCond::CircuitPhaseSolve", "wrong ID");
        return;
    }
    gCoil_Circuit& cir = coil.circuits[circuit];
    const TXP inlet = HPtoTXP(MakeHP(in[0], in[1]));
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("StructCond::CircuitPhaseSolve", "TXPi");
        return;
    }
    const int nt = static_cast<int>(cir.tubes.size());
    const double uL = TubeLength(coil, cd);
    const double total = nt * uL;
    double Lc = total;
    SegLContext zone[3];  // vapour, two-phase, liquid
    for (SegLContext& z : zone) {
        z.tolerance = 1e-6;
        z.circuit = circuit;
        z.Gr = cir.massFlux;
        z.tubeLength = uL;
        z.cd = cd;
    }
    bool used[3] = {false, false, false};
    zone[0].hIn = zone[0].hOut = in[0];
    zone[0].PIn = zone[0].POut = in[1];
    double Lz[3] = {0.0, 0.0, 0.0};
    double xOut = 0.0;
    double dhLiquid = 0.0;
    double liquidCv[2] = {0.0, 0.0};
    CoilDimension march = cd;
    for (double& r : march.region) r = 0.0;
    // Starts zone `to` where zone `from` ended.
    auto follow = [&](int from, int to) {
        SegLContext& z = zone[to];
        z.hIn = z.hOut = zone[from].hOut;
        z.PIn = z.POut = zone[from].POut;
        z.startTube = zone[from].endTube;
        z.tubeLength = uL - zone[from].lastTubeLength;
        if (z.tubeLength <= 0.0 && z.startTube + 1 < nt) {
            ++z.startTube;
            z.tubeLength = uL;
        }
        z.cd.airSideResistance = zone[from].cd.airSideResistance;
    };
    auto solveAt = [&](SegLContext& z, double y) { return CircuitPhaseL(coil, y, z); };
    int stage = inlet.X >= 0.999999 ? 0 : inlet.X < 1e-6 ? 2 : 1;
    zone[stage].hIn = zone[stage].hOut = in[0];
    zone[stage].PIn = zone[stage].POut = in[1];
    bool done = false;
    if (stage == 0) {
        used[0] = true;
        const double res = solveAt(zone[0], Lc);
        if (HXErrLog.ErrFlag) return;
        if (res >= -0.001) {
            Lz[0] = Lc;
            done = true;
        } else {
            Lz[0] = ZBrent(coil, 1e-6, Lc, 1e-6, zone[0]);
            if (HXErrLog.ErrFlag) return;
            if (zone[0].length != Lz[0]) solveAt(zone[0], Lz[0]);
            if (HXErrLog.ErrFlag) return;
            Lc -= Lz[0];
            follow(0, 1);
            stage = 1;
        }
    }
    if (!done && stage == 1) {
        used[1] = true;
        const double res = solveAt(zone[1], Lc);
        if (HXErrLog.ErrFlag) return;
        if (res < -0.001) {
            Lz[1] = ZBrent(coil, 1e-6, Lc, 1e-6, zone[1]);
            if (HXErrLog.ErrFlag) return;
            if (zone[1].length != Lz[1]) solveAt(zone[1], Lz[1]);
            if (HXErrLog.ErrFlag) return;
            Lc -= Lz[1];
            follow(1, 2);
            stage = 2;
        } else {
            zone[1].qualityMode = 1;
            zone[1].length = Lc;
            xOut = ZBrent(coil, 1e-6, 0.8, 1e-6, zone[1]);
            if (HXErrLog.ErrFlag) return;
            if (zone[1].targetQuality != xOut) solveAt(zone[1], xOut);
            if (HXErrLog.ErrFlag) return;
            Lz[1] = Lc;
            done = true;
        }
    }
    if (!done) {
        used[2] = true;
        CircuitLiquidMarch(coil, circuit, chargeSwitch, dhLiquid, zone[2], liquidCv, march);
        if (HXErrLog.ErrFlag) return;
        Lz[2] = total - Lz[0] - Lz[1];
    }
    const SegLContext& last = zone[used[2] ? 2 : used[1] ? 1 : 0];
    out[0] = last.hOut;
    out[1] = last.POut;
    cir.outlet = MakeHP(out[0], out[1]);

    const double mr = cir.massFlux * cd.tubeFlowArea;
    double zoneHeat[3], perMetre[3];
    for (int i = 0; i < 3; ++i) {
        zoneHeat[i] = used[i] ? mr * (zone[i].hIn - zone[i].hOut) : 0.0;
        perMetre[i] = Lz[i] > 0.0 ? (zone[i].hIn - zone[i].hOut) / Lz[i] : 0.0;
    }
    perMetre[2] = dhLiquid;
    cd.Acc(Region::VapourUA) = used[0] ? zone[0].UA : 0.0;
    cd.Acc(Region::TwoPhaseUA) = used[1] ? zone[1].UA : 0.0;
    cd.Acc(Region::LiquidUA) = (used[2] ? zone[2].UA : 0.0) + march.Acc(Region::LiquidUA);
    cd.Acc(Region::VapourLength) = Lz[0];
    cd.Acc(Region::TwoPhaseLength) = Lz[1];
    cd.Acc(Region::LiquidLength) = Lz[2];
    cd.Acc(Region::VapourHeat) = zoneHeat[0];
    cd.Acc(Region::TwoPhaseHeat) = zoneHeat[1];
    cd.Acc(Region::LiquidHeat) = zoneHeat[2];

    // Air leaving the segments of the stretches: each tube takes the
    // length-weighted drop per metre of the zones it holds.
    const double L = cd.segmentLength;
    const double liquidStart = Lz[0] + Lz[1];
    const bool partial = used[2] && zone[2].tubeLength > 0.0 && zone[2].tubeLength < uL;
    const double liquidFirstEnd = liquidStart + (partial ? zone[2].tubeLength : 0.0);
    const double bounds[4] = {0.0, Lz[0], liquidStart, liquidFirstEnd};
    for (int p = 0; p < nt; ++p) {
        const double t0 = p * uL, t1 = t0 + uL;
        if (used[2] && t0 >= liquidFirstEnd - 1e-12 * uL) break;
        double dh = 0.0;
        for (int z = 0; z < 3; ++z) dh += Overlap(t0, t1, bounds[z], bounds[z + 1]) * perMetre[z];
        dh /= uL;
        gCoil_Tube& t = coil.tubes[cir.tubes[p]];
        for (gCoil_Segment& g : t.segments) {
            const double maSeg = g.airMassFlux * cd.minFlowAreaPerSegment;
            g.airOutH = maSeg > 0.0 ? g.airInH + dh * L * mr / maSeg : g.airInH;
            g.airOutW = g.airInW;
        }
    }

    cv[0] = liquidCv[0];
    cv[1] = liquidCv[1];
    if (chargeSwitch != 1) return;
    const double a = (uL * cd.channelFlowArea + cd.returnBendLength * cd.tubeFlowArea) / uL;
    if (used[0] && Lz[0] > 0.0) {
        const TXP mean = HPtoTXP(MakeHP(0.5 * (zone[0].hIn + zone[0].hOut), 0.5 * (zone[0].PIn + zone[0].POut)));
        const double flux = zoneHeat[0] / (cd.insideSurfacePerSegment * Lz[0] / L);
        const double v = HXErrLog.ErrFlag ? -1.0 : VolumeALL(mean, cir.massFlux, cd.innerDiameter, flux);
        if (HXErrLog.ErrFlag || !(v > 0.0)) {
            RaiseVolumeError(mean, cir.massFlux, cd.innerDiameter);
            return;
        }
        cv[0] += a * Lz[0] / v;
        cv[1] += a * Lz[0];
        cd.Acc(Region::VapourCharge) = a * Lz[0] / v;
        cd.Acc(Region::VapourVolume) = a * Lz[0];
    }
    if (used[1] && Lz[1] > 0.0) {
        const double flux = zoneHeat[1] / (cd.insideSurfacePerSegment * Lz[1] / L);
        double density = 0.0;
        for (int k = 0; k <= 9; ++k) {
            const double x = 1.0 - (1.0 - xOut) * k / 9.0;
            const double P = zone[1].PIn + (zone[1].POut - zone[1].PIn) * (1.0 - x) / (1.0 - xOut);
            const double T = PropertyTXPth(0, MakeTXP(0.0, x, P), false);
            if (HXErrLog.ErrFlag) {
                HXErrLog.RaiseError("StructCond::CircuitPhaseSolve", "TXPi");
                return;
            }
            const TXP s = MakeTXP(T, x, P);
            const double v = VolumeALL(s, cir.massFlux, cd.innerDiameter, flux);
            if (HXErrLog.ErrFlag || !(v > 0.0)) {
                RaiseVolumeError(s, cir.massFlux, cd.innerDiameter);
                return;
            }
            density += 0.1 / v;
        }
        // The quality falls about evenly along the zone: its charge is the
        // mean density over the ten qualities (not one over the mean specific
        // volume, which the vapour end would dominate).
        cv[0] += a * Lz[1] * density;
        cv[1] += a * Lz[1];
        cd.Acc(Region::TwoPhaseCharge) = a * Lz[1] * density;
        cd.Acc(Region::TwoPhaseVolume) = a * Lz[1];
    }
    cd.Acc(Region::LiquidCharge) = liquidCv[0];
    cd.Acc(Region::LiquidVolume) = liquidCv[1];
}

}  // namespace StructCond
