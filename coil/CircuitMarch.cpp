// The circuit march: refrigerant through one circuit at a time, tube by
// tube and segment by segment, each segment rated by the tube segment model
// of the coil's outside fluid and orientation; the air leaving a tube row
// becomes the air entering the row behind it.

#include "coil/CircuitMarch.h"

#include <cstdint>
#include <vector>

#include "base/ErrLog.h"
#include "coil/CondenserSegments.h"
#include "coil/CoolantEvaporatorSegments.h"
#include "coil/CoolantSegments.h"
#include "coil/EvaporatorSegments.h"
#include "coil/WetSegments.h"
#include "correlations/BendAndHeader.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

constexpr const char* kMarch = "StructCond::Cal_HP";

int Fail(const char* location, const char* message)
{
    HXErrLog.RaiseError(location, message);
    return -1;
}

// The segment's wet state from the growth of the wet length during its
// rating: wholly wet, partly wet or dry.
int WetStateFromGrowth(double before, double after, double L)
{
    const double grown = after - before;
    if (grown > 0.0) return grown > 0.99 * L ? 1 : 0;
    return -1;
}

// Outside temperature, second value and extra value of a coolant segment
// by fin-type code: a tank or a caller-set boundary, else the segment's
// inlet.
void CoolantInlet(const gCoil_Segment& s, int finType, double& T, double& second, double& extra)
{
    if (finType == FinType::TubeInCoolant) {
        T = s.boundaryT, second = 0.0, extra = -1000.0;
    } else if (finType == FinType::PlateCallerCoeff || finType == FinType::TubeInTubeCallerCoeff) {
        T = s.boundaryT + s.airInT, second = s.airInRH, extra = s.boundarySecond;
    } else {
        T = s.airInT, second = s.airInRH, extra = -1000.0;
    }
}

// What every one-port step records once its segment is rated: the
// refrigerant state leaving it, the air leaving it, its wet state and the
// two coefficients of the rating.
void RecordSegment(gCoil_Segment& s, HP& state, const double ref[2], double airOutW, double airOutH, int wetState,
                   const CoilDimension& g)
{
    state = MakeHP(ref[0], ref[1]);
    s.airOutW = airOutW, s.airOutH = airOutH;
    s.wetState = wetState;
    s.Ho = g.workCoeff[WorkCoeff::EvapAirCoeff];
    s.Hi = g.workCoeff[WorkCoeff::LastInsideCoeff];
}

}  // namespace

int gCoil::ChooseSegmentModel(bool coolant, bool evaporator, int ports, bool finCode205)
{
    if (ports > 1) {
        if (evaporator) return 5;
        return coolant ? 7 : 6;
    }
    if (coolant) return evaporator ? 1 : 2;
    if (evaporator) return 3;
    return finCode205 ? 8 : 4;
}

// ---- Steps with one port per segment ----

int gCoil::StepCoolantEvap(int c, int t, int i, int finalPass, HP& state, CoilDimension& g, double pair[2])
{
    gCoil_Segment& s = tubes[t].segments[i];
    double T, second, extra;
    CoolantInlet(s, g.finType, T, second, extra);
    double ref[2] = {state.H, state.P};
    const double in[2] = {T, second}, inCH[2] = {s.airInW, s.airInH};
    double out[2] = {s.airInW, s.airInH};
    CoolantEvapTubeWholeSeg(circuits[c].massFlux, ref, s.airMassFlux, in, inCH, out, pair, finalPass, g, extra);
    if (HXErrLog.ErrFlag) return Fail(kMarch, "EvapTubeWholeSeg");
    RecordSegment(s, state, ref, out[0], out[1], -1, g);
    return 0;
}

int gCoil::StepCoolantCond(int c, int t, int i, int finalPass, HP& state, CoilDimension& g, double pair[2])
{
    gCoil_Segment& s = tubes[t].segments[i];
    double T, second, extra;
    CoolantInlet(s, g.finType, T, second, extra);
    double ref[2] = {state.H, state.P};
    double hOut = s.airInH;
    CoolantCondTubeWholeSeg(circuits[c].massFlux, ref, s.airMassFlux, T, second, s.airInW, &hOut, pair, finalPass, g,
                            1, extra);
    if (HXErrLog.ErrFlag) return Fail(kMarch, "CondTubeWholeSeg");
    RecordSegment(s, state, ref, s.airInW, hOut, -1, g);
    return 0;
}

int gCoil::StepAirEvap(int c, int t, int i, int finalPass, HP& state, CoilDimension& g, double pair[2])
{
    gCoil_Segment& s = tubes[t].segments[i];
    double ref[2] = {state.H, state.P};
    const double in[2] = {s.airInT, s.airInRH}, inWH[2] = {s.airInW, s.airInH};
    double out[2] = {s.airInW, s.airInH};
    const double wetBefore = g.Acc(Region::WetLength);
    EvapTubeWholeSeg(circuits[c].massFlux, ref, s.airMassFlux, in, inWH, out, pair, finalPass, g, s.frost,
                     s.frostFlag);
    if (HXErrLog.ErrFlag) return Fail(kMarch, "EvapTubeWholeSeg");
    RecordSegment(s, state, ref, out[0], out[1],
                  WetStateFromGrowth(wetBefore, g.Acc(Region::WetLength), g.segmentLength), g);
    return 0;
}

int gCoil::StepAirCond(int c, int t, int i, int finalPass, HP& state, CoilDimension& g, double pair[2])
{
    gCoil_Segment& s = tubes[t].segments[i];
    double ref[2] = {state.H, state.P};
    double hOut = s.airInH;
    CondTubeWholeSeg(circuits[c].massFlux, ref, s.airMassFlux, s.airInT, s.airInRH, s.airInW, &hOut, pair, finalPass,
                     g);
    if (HXErrLog.ErrFlag) return Fail(kMarch, "CondTubeWholeSeg");
    RecordSegment(s, state, ref, s.airInW, hOut, -1, g);
    return 0;
}

int gCoil::StepAirCondWet(int c, int t, int i, int finalPass, HP& state, CoilDimension& g, double pair[2])
{
    gCoil_Segment& s = tubes[t].segments[i];
    double ref[2] = {state.H, state.P};
    const double in[2] = {s.airInT, s.airInRH}, inWH[2] = {s.airInW, s.airInH};
    double out[2] = {s.airInW, s.airInH};
    const double wetBefore = g.Acc(Region::WetLength);
    CondTubeWholeSegWet(circuits[c].massFlux, ref, s.airMassFlux, in, inWH, out, pair, finalPass, g);
    if (HXErrLog.ErrFlag) return Fail(kMarch, "CondTubeWholeSeg");
    RecordSegment(s, state, ref, out[0], out[1],
                  WetStateFromGrowth(wetBefore, g.Acc(Region::WetLength), g.segmentLength), g);
    return 0;
}

// ---- Port steps ----

namespace {

// After a port: its refrigerant continues in the same port of the segment
// that follows in flow order.
void HandOver(gCoil_Tube& tube, int next, int k, const HP& out)
{
    if (next >= 0 && next < static_cast<int>(tube.segments.size()) &&
        k < static_cast<int>(tube.segments[next].ports.size()))
        tube.segments[next].ports[k].refIn = out;
}

}  // namespace

int gCoil::StepPortsEvap(int /*c*/, int t, int i, int finalPass, HP& state, CoilDimension& g, double pair[2],
                         int ports, double G, int /*position*/, int next)
{
    gCoil_Tube& tube = tubes[t];
    gCoil_Segment& s = tube.segments[i];
    if (ports < 1 || static_cast<int>(s.ports.size()) < ports) return Fail(kMarch, "EvapTubeWholeSeg");
    s.ports[0].airInW = s.airInW, s.ports[0].airInH = s.airInH;
    double T = s.airInT, RH = s.airInRH;
    double wet = 0.0, hSum = 0.0, PSum = 0.0;
    pair[0] = pair[1] = 0.0;
    for (int k = 0; k < ports; ++k) {
        gCoil_Port& p = s.ports[k];
        p.airInT = T, p.airInRH = RH;
        double ref[2] = {p.refIn.H, p.refIn.P};
        const double in[2] = {T, RH}, inWH[2] = {p.airInW, p.airInH};
        double out[2] = {p.airInW, p.airInH}, cv[2] = {0.0, 0.0};
        const double wetBefore = g.Acc(Region::WetLength);
        EvapTubeWholeSeg(G, ref, s.airMassFlux, in, inWH, out, cv, finalPass, g, p.frost, p.frostFlag);
        if (HXErrLog.ErrFlag) return Fail(kMarch, "EvapTubeWholeSeg");
        p.airOutW = out[0], p.airOutH = out[1];
        p.wetState = WetStateFromGrowth(wetBefore, g.Acc(Region::WetLength), g.segmentLength);
        wet += p.wetState == 1 ? 1.0 : p.wetState == 0 ? 0.5 : 0.0;
        p.refOut = MakeHP(ref[0], ref[1]);
        pair[0] += cv[0], pair[1] += cv[1];
        hSum += ref[0], PSum += ref[1];
        const TPPair next_air = WHtoTP(WHPair{out[0], out[1]}, TPPair{T, RH});
        if (HXErrLog.ErrFlag) return Fail(kMarch, "WHtoTP port level");
        T = next_air.T, RH = next_air.RH;
        if (k + 1 < ports) s.ports[k + 1].airInW = out[0], s.ports[k + 1].airInH = out[1];
        HandOver(tube, next, k, p.refOut);
    }
    s.wetState = wet < 0.5 ? -1 : wet > ports - 0.5 ? 1 : 0;
    s.Ho = g.workCoeff[WorkCoeff::EvapAirCoeff];
    s.Hi = g.workCoeff[WorkCoeff::LastInsideCoeff];
    state = MakeHP(hSum / ports, PSum / ports);
    s.airOutW = s.ports[ports - 1].airOutW, s.airOutH = s.ports[ports - 1].airOutH;
    return 0;
}

int gCoil::StepPortsCond(int /*c*/, int t, int i, int finalPass, HP& state, CoilDimension& g, double pair[2],
                         int ports, double G, int /*position*/, int next)
{
    gCoil_Tube& tube = tubes[t];
    gCoil_Segment& s = tube.segments[i];
    if (ports < 1 || static_cast<int>(s.ports.size()) < ports) return Fail(kMarch, "CondTubeWholeSeg");
    s.ports[0].airInW = s.airInW, s.ports[0].airInH = s.airInH;
    double T = s.airInT, RH = s.airInRH;
    double hSum = 0.0, PSum = 0.0;
    pair[0] = pair[1] = 0.0;
    for (int k = 0; k < ports; ++k) {
        gCoil_Port& p = s.ports[k];
        p.airInT = T, p.airInRH = RH;
        double ref[2] = {p.refIn.H, p.refIn.P};
        double cv[2] = {0.0, 0.0};
        const TXP in = HPtoTXP(p.refIn);
        if (HXErrLog.ErrFlag) return Fail(kMarch, "CondTubeWholeSeg");
        if (T >= 90.0 && in.X > 0.999) {
            // Vapour in air hotter than itself exchanges nothing here: the
            // port holds its own volume of refrigerant at its inlet state.
            p.airOutH = p.airInH;
            cv[1] = g.segmentLength * g.channelFlowArea;
            if (finalPass == 1) {
                const double v = PropertyTXPth(2, in, false);
                if (HXErrLog.ErrFlag || !(v > 0.0)) return Fail(kMarch, "CondTubeWholeSeg");
                cv[0] = cv[1] / v;
            }
        } else {
            double hOut = p.airInH;
            CondTubeWholeSeg(G, ref, s.airMassFlux, T, RH, p.airInW, &hOut, cv, finalPass, g);
            if (HXErrLog.ErrFlag) return Fail(kMarch, "CondTubeWholeSeg");
            p.airOutH = hOut;
        }
        p.airOutW = p.airInW;
        p.wetState = -1;
        p.refOut = MakeHP(ref[0], ref[1]);
        pair[0] += cv[0], pair[1] += cv[1];
        hSum += ref[0], PSum += ref[1];
        const TPPair next_air = WHtoTP(WHPair{p.airOutW, p.airOutH}, TPPair{T, RH});
        if (HXErrLog.ErrFlag) return Fail(kMarch, "WHtoTP port level");
        T = next_air.T, RH = next_air.RH;
        if (k + 1 < ports) s.ports[k + 1].airInW = p.airOutW, s.ports[k + 1].airInH = p.airOutH;
        HandOver(tube, next, k, p.refOut);
    }
    s.wetState = -1;
    s.Ho = g.workCoeff[WorkCoeff::EvapAirCoeff];
    s.Hi = g.workCoeff[WorkCoeff::LastInsideCoeff];
    state = MakeHP(hSum / ports, PSum / ports);
    s.airOutW = s.ports[ports - 1].airOutW, s.airOutH = s.ports[ports - 1].airOutH;
    return 0;
}

int gCoil::StepPortsCoolantCond(int /*c*/, int t, int i, int finalPass, HP& state, CoilDimension& g, double pair[2],
                                int ports, double G, int /*position*/, int next)
{
    gCoil_Tube& tube = tubes[t];
    gCoil_Segment& s = tube.segments[i];
    if (ports < 1 || static_cast<int>(s.ports.size()) < ports) return Fail(kMarch, "CondTubeWholeSeg");
    double T = s.airInT, second = s.airInRH;
    if (g.finType == FinType::TubeInCoolant) T = s.boundaryT, second = 0.0;
    gCoil_Port& p0 = s.ports[0];
    double ref[2] = {p0.refIn.H, p0.refIn.P};
    double hOut = p0.airInH, cv[2] = {0.0, 0.0};
    // The ports are alike: the first is rated for all of them.
    CoolantCondTubeWholeSeg(G, ref, s.airMassFlux, T, second, p0.airInW, &hOut, cv, finalPass, g, ports, 0.0);
    if (HXErrLog.ErrFlag) return Fail(kMarch, "CondTubeWholeSeg");
    p0.airOutH = hOut;
    p0.refOut = MakeHP(ref[0], ref[1]);
    for (int k = 0; k < ports; ++k) {
        gCoil_Port& p = s.ports[k];
        p.airInT = T, p.airInRH = second;
        if (k > 0) {
            p.airOutH = p0.airOutH;
            p.refOut = p0.refOut;
            p.airInW = p0.airInW, p.airInH = p0.airInH;
        }
        p.airOutW = p.airInW;
        p.wetState = -1;
        HandOver(tube, next, k, p.refOut);
    }
    state = p0.refOut;
    pair[0] = ports * cv[0], pair[1] = ports * cv[1];
    s.wetState = -1;
    s.Ho = g.workCoeff[WorkCoeff::EvapAirCoeff];
    s.Hi = g.workCoeff[WorkCoeff::LastInsideCoeff];
    s.airOutW = s.ports[ports - 1].airOutW, s.airOutH = s.ports[ports - 1].airOutH;
    return 0;
}

// ---- Tube air inlets ----

namespace StructEvap {

int Cal_HP(gCoil& coil, int t)
{
    gCoil_Tube& tube = coil.tubes[t];
    const bool uniform = coil.uniformInletState == 1 && coil.uniformInletFlow == 1;
    const int nt = static_cast<int>(coil.tubes.size());
    int u1 = uniform ? tube.alternateUpstream[0] : tube.upstream[0];
    int u2 = uniform ? tube.alternateUpstream[1] : tube.upstream[1];
    if (u1 >= nt) u1 = -1;
    if (u2 >= nt) u2 = -1;
    const int fin = coil.geometry.finType;
    if (fin == FinType::PlateCallerCoeff || fin == FinType::TubeInTubeCallerCoeff) return 0;
    for (std::size_t j = 0; j < tube.segments.size(); ++j) {
        gCoil_Segment& s = tube.segments[j];
        auto upstream = [&](int u) -> const gCoil_Segment* {
            if (u < 0 || j >= coil.tubes[u].segments.size()) return nullptr;
            return &coil.tubes[u].segments[j];
        };
        const gCoil_Segment* a = upstream(u1);
        const gCoil_Segment* b = upstream(u2);
        double W, h;
        if (a && b) {
            const double wa = a->airMassFlux, wb = b->airMassFlux;
            const double sum = wa + wb;
            if (!(sum > 0.0)) {
                W = 0.5 * (a->airOutW + b->airOutW), h = 0.5 * (a->airOutH + b->airOutH);
            } else {
                W = (wa * a->airOutW + wb * b->airOutW) / sum;
                h = (wa * a->airOutH + wb * b->airOutH) / sum;
            }
        } else if (a || b) {
            const gCoil_Segment* u = a ? a : b;
            W = u->airOutW, h = u->airOutH;
        } else {
            continue;
        }
        if (coil.airRelaxation == 1) W = 0.5 * (W + s.airInW), h = 0.5 * (h + s.airInH);
        const TPPair tp = WHtoTP(WHPair{W, h}, TPPair{s.airInT, s.airInRH});
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("StructEvap::Cal_HP", "Tub[TubeN].TPi");
            return -1;
        }
        s.airInT = tp.T, s.airInRH = tp.RH;
        s.airInW = W, s.airInH = h;
    }
    return 0;
}

}  // namespace StructEvap

int gCoil::UpdateCircuitAirInlets(int c)
{
    if (c < 0 || c >= static_cast<int>(circuits.size())) return -1;
    for (int t : circuits[c].tubes) {
        if (t < 0 || t >= static_cast<int>(tubes.size()) || tubes[t].row <= 0) continue;
        if (StructEvap::Cal_HP(*this, t) != 0) return -1;
    }
    return 0;
}

// ---- The march ----

namespace {

// The reference circuit's results, tube by tube and segment by segment by
// position in the two tube lists.
void CopyCircuit(gCoil& coil, int c, int r)
{
    gCoil_Circuit& k = coil.circuits[c];
    const gCoil_Circuit& ref = coil.circuits[r];
    k.outlet = ref.outlet;
    k.charge = ref.charge;
    k.innerVolume = ref.innerVolume;
    k.flowResistance = ref.flowResistance;
    k.twoPhaseLength = ref.twoPhaseLength;
    k.twoPhaseHeat = ref.twoPhaseHeat;
    for (int z = 0; z < 18; ++z) k.zoneTotals[z] = ref.zoneTotals[z];
    const int nt = static_cast<int>(coil.tubes.size());
    const std::size_t n = std::min(k.tubes.size(), ref.tubes.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int a = k.tubes[i], b = ref.tubes[i];
        if (a < 0 || a >= nt || b < 0 || b >= nt) continue;
        gCoil_Tube& t = coil.tubes[a];
        const gCoil_Tube& u = coil.tubes[b];
        t.inlet = u.inlet, t.outlet = u.outlet, t.charge = u.charge, t.innerVolume = u.innerVolume;
        const std::size_t ns = std::min(t.segments.size(), u.segments.size());
        for (std::size_t j = 0; j < ns; ++j) {
            gCoil_Segment& s = t.segments[j];
            const gCoil_Segment& v = u.segments[j];
            s.refIn = v.refIn, s.refOut = v.refOut;
            s.charge = v.charge, s.innerVolume = v.innerVolume;
            s.airInT = v.airInT, s.airInRH = v.airInRH;
            s.airInW = v.airInW, s.airInH = v.airInH;
            s.airOutW = v.airOutW, s.airOutH = v.airOutH;
            s.wetState = v.wetState;
        }
    }
}

}  // namespace

int gCoil::Cal_HP(CoilDimension& g, int position, HP& state, int finalPass)
{
    if (position > 1) return Fail(kMarch, "Wrong position");
    // Every exit leaves the geometry as it came, plus the totals of the
    // circuits marched: a failed march leaves no factor override, heat flux
    // or partial accumulator behind for the retries.
    CoilDimension result = g;
    const bool evaporator = orientation == 1;
    const int nc = static_cast<int>(circuits.size());
    const int nt = static_cast<int>(tubes.size());
    std::vector<std::uint8_t> marched(static_cast<std::size_t>(nc), 0);
    auto finish = [&](int rc) {
        const double lastAir = g.workCoeff[WorkCoeff::LastAirCoeff];
        const double singlePhaseAir = g.workCoeff[WorkCoeff::SinglePhaseAirCoeff];
        g = result;
        g.workCoeff[WorkCoeff::LastAirCoeff] = lastAir;
        g.workCoeff[WorkCoeff::SinglePhaseAirCoeff] = singlePhaseAir;
        return rc;
    };

    for (int c = 0; c < nc; ++c) {
        gCoil_Circuit& k = circuits[c];
        if (k.flowSet != 1) continue;
        for (Region r : kZoneTotalOrder) g.Acc(r) = 0.0;

        if (k.givenInlet[0] > -200.0 && k.givenInlet[1] > -1.0 && k.givenInlet[2] > 1.0) {
            state = TXPtoHP(MakeTXP(k.givenInlet[0], k.givenInlet[1], k.givenInlet[2]));
            if (HXErrLog.ErrFlag) return finish(Fail(kMarch, "CondTube"));
            k.inlet = state;
        } else {
            state = k.inlet;
        }
        const double Pin = state.P;
        const double floor = Pin - 200.0;

        bool copied = false;
        if (k.equalNumber != -1 && uniformInletState == 1 && uniformInletFlow == 1) {
            if (k.equalNumber == -2) return finish(Fail("gCoil::Cal_HP", "-2 or -1 used as Equal No"));
            const int r = k.equalNumber;
            // Only a reference marched in this call holds results to copy.
            if (r >= 0 && r < nc && r != c && marched[static_cast<std::size_t>(r)]) {
                CopyCircuit(*this, c, r);
                copied = true;
            }
        }
        if (!copied) {
            k.equalNumber = -1;
            const double G = k.massFlux;
            const double At = g.tubeFlowArea;
            state.P -= k.inletRestriction.DP(G * At, state);
            if (HXErrLog.ErrFlag) return finish(-1);
            if (k.factors[0] > 0.0) g.LetCircuitFactor0(k.factors[0]);
            if (k.factors[1] > 0.0) g.LetCircuitFactor1(k.factors[1]);
            if (k.factors[2] > 0.0) g.LetCircuitFactor2(k.factors[2]);
            if (k.factors[3] > 0.0) g.LetCircuitFactor3(k.factors[3]);
            // The in-tube correlations read the mean two-phase heat flux of
            // the circuit's previous march.
            if (k.twoPhaseLength >= 1e-6)
                g.heatFlux = k.twoPhaseHeat / ((k.twoPhaseLength / g.segmentLength) * g.insideSurfacePerSegment);
            else
                g.heatFlux = 1e-10;
            k.twoPhaseLength = k.twoPhaseHeat = 0.0;

            double charge = 0.0, volume = 0.0;
            const int count = static_cast<int>(k.tubes.size());
            const bool backward = k.flowFraction < 0.0;
            for (int n = 0; n < count; ++n) {
                const int t = k.tubes[backward ? count - 1 - n : n];
                if (t < 0 || t >= nt) return finish(Fail(kMarch, "CondTube"));
                gCoil_Tube& tube = tubes[t];
                tube.inlet = state;
                tube.charge = tube.innerVolume = 0.0;
                if (tube.row > 0 && StructEvap::Cal_HP(*this, t) != 0) return finish(Fail(kMarch, "Tai"));
                const int segs = static_cast<int>(tube.segments.size());
                if (segs == 0) return finish(Fail(kMarch, "CondTube"));
                const int ports = tube.segments[0].portCount;
                const bool forward = (!backward && tube.direction != 1) || (backward && tube.direction == 1);
                for (int i = 0; i < segs; ++i) {
                    const int s = forward ? i : segs - 1 - i;
                    const int nextRaw = forward ? s + 1 : s - 1;
                    const int next = nextRaw >= 0 && nextRaw < segs ? nextRaw : -1;
                    gCoil_Segment& seg = tube.segments[s];
                    if (i == 0 && ports > 1)
                        for (gCoil_Port& p : seg.ports) p.refIn = state;
                    const double tpBefore = g.Acc(Region::TwoPhaseLength);
                    if (state.P < floor) state.P = floor;
                    seg.refIn = state;
                    // The step follows the coil's present use: a coil run as a
                    // condenser and later as an evaporator changes its step.
                    segmentModel = ChooseSegmentModel(CoolantDefinition.IsCoolantMode(), evaporator, ports,
                                                      g.finType == FinType::PlainWetCondensing);
                    double pair[2] = {0.0, 0.0};
                    int rc = 0;
                    switch (segmentModel) {
                    case 1: rc = StepCoolantEvap(c, t, s, finalPass, state, g, pair); break;
                    case 2: rc = StepCoolantCond(c, t, s, finalPass, state, g, pair); break;
                    case 3: rc = StepAirEvap(c, t, s, finalPass, state, g, pair); break;
                    case 4: rc = StepAirCond(c, t, s, finalPass, state, g, pair); break;
                    case 5: rc = StepPortsEvap(c, t, s, finalPass, state, g, pair, ports, G, i, next); break;
                    case 6: rc = StepPortsCond(c, t, s, finalPass, state, g, pair, ports, G, i, next); break;
                    case 7: rc = StepPortsCoolantCond(c, t, s, finalPass, state, g, pair, ports, G, i, next); break;
                    default: rc = StepAirCondWet(c, t, s, finalPass, state, g, pair); break;
                    }
                    seg.refOut = state;
                    seg.charge = pair[0], seg.innerVolume = pair[1];
                    k.twoPhaseHeat += g.segmentTwoPhaseHeat;
                    k.twoPhaseLength += g.Acc(Region::TwoPhaseLength) - tpBefore;
                    if (rc != 0 || HXErrLog.ErrFlag) return finish(Fail(kMarch, "CondTube"));
                    tube.charge += pair[0], tube.innerVolume += pair[1];
                    charge += pair[0], volume += pair[1];
                }
                if (n + 1 < count && g.returnBendRadius > 0.0) {
                    double pair[2] = {0.0, 0.0};
                    CondReturnBend(G, state, pair, g);
                    if (HXErrLog.ErrFlag) return finish(Fail(kMarch, "CondTubeBend"));
                    tube.charge += pair[0], tube.innerVolume += pair[1];
                    charge += pair[0], volume += pair[1];
                }
                tube.outlet = state;
            }
            state.P -= k.outletRestriction.DP(G * At, state);
            if (HXErrLog.ErrFlag) return finish(-1);
            if (g.circuitFactors) g.RestoreFactors();
            k.outlet = state;
            k.charge = charge;
            k.innerVolume = volume;
            k.flowResistance = G != 0.0 ? (Pin - state.P) / (G * G) : 0.0;
            for (int z = 0; z < 18; ++z) {
                const Region r = kZoneTotalOrder[z];
                if (!evaporator && (r == Region::DryLength || r == Region::WetLength)) continue;
                k.zoneTotals[z] = g.Acc(r);
            }
        }
        marched[static_cast<std::size_t>(c)] = 1;
        k.solved = 1;
        for (int z = 0; z < 18; ++z) {
            const Region r = kZoneTotalOrder[z];
            if (!evaporator && (r == Region::DryLength || r == Region::WetLength)) continue;
            result.Acc(r) += k.zoneTotals[z];
        }
    }
    return finish(0);
}
