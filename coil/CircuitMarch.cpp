// The circuit march: refrigerant through one circuit at a time, tube by
// tube and segment by segment, each segment rated by the tube segment model
// of the coil's outside fluid and orientation; the air leaving a tube row
// becomes the air entering the row behind it.

#include "coil/CircuitMarch.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

#include "base/ErrLog.h"
#include "coil/CondenserSegments.h"
#include "coil/CoolantEvaporatorSegments.h"
#include "coil/CoolantSegments.h"
#include "coil/EvaporatorSegments.h"
#include "coil/WetSegments.h"
#include "correlations/BendAndHeader.h"
#include "properties/FluidView.h"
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
        if (evaporator) return SegmentModel::PortsEvap;
        return coolant ? SegmentModel::PortsCoolantCond : SegmentModel::PortsCond;
    }
    if (coolant) return evaporator ? SegmentModel::CoolantEvap : SegmentModel::CoolantCond;
    if (evaporator) return SegmentModel::AirEvap;
    return finCode205 ? SegmentModel::AirCondWet : SegmentModel::AirCond;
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
        const TXP in = fluid::Selected{}.State(p.refIn.P, p.refIn.H);
        if (HXErrLog.ErrFlag) return Fail(kMarch, "CondTubeWholeSeg");
        if (T >= 90.0 && in.X > 0.999) {
            // Vapour in air hotter than itself exchanges nothing here: the
            // port holds its own volume of refrigerant at its inlet state.
            p.airOutH = p.airInH;
            cv[1] = g.segmentLength * g.channelFlowArea;
            if (finalPass == 1) {
                const double v = fluid::Selected{}.V(in);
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

// The positions Cal_HP is called from: after the coil-inlet headers (0) and
// after a pass over the middle junctions (1).
constexpr int kLastPosition = 1;

// Equal numbers: a circuit that copies no other, and one switched off.
constexpr int kNoEqualCircuit = -1;
constexpr int kSwitchedOff = -2;

// A circuit's given inlet state replaces its junction's only when all three
// values are set. The readers mark an unset value with kUnsetValue (-999) and
// a record built without one holds zeros, so a value counts only above these.
constexpr double kGivenTemperatureAbove = -200.0;  // C
constexpr double kGivenQualityAbove = -1.0;
constexpr double kGivenPressureAbove = 1.0;        // kPa

// A segment's inlet pressure is held at most this far below the circuit's
// inlet pressure (after the given inlet state, before the inlet
// restriction): a runaway drop in one segment cannot carry the rest of the
// circuit to pressures the properties cannot answer.
constexpr double kLargestMarchPressureDrop = 200.0;  // kPa

// A circuit whose previous march left less two-phase length than this had
// no two-phase region; its correlations then read a heat flux that is as
// good as none, yet positive.
constexpr double kLeastTwoPhaseLength = 1e-6;  // m
constexpr double kNoTwoPhaseHeatFlux = 1e-10;  // W/m2

// The accumulators a circuit totals, one zone total each.
constexpr int kZoneTotalCount = static_cast<int>(std::size(kZoneTotalOrder));
static_assert(kZoneTotalCount == static_cast<int>(std::extent_v<decltype(gCoil_Circuit::zoneTotals)>),
              "a circuit holds one zone total per accumulator of the march");

// Whether the march totals the accumulator: a condenser has no dry and wet
// lengths.
bool Totalled(Region r, bool evaporator)
{
    return evaporator || (r != Region::DryLength && r != Region::WetLength);
}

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
    for (int z = 0; z < kZoneTotalCount; ++z) k.zoneTotals[z] = ref.zoneTotals[z];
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

bool HasGivenInlet(const gCoil_Circuit& k)
{
    return k.givenInlet[0] > kGivenTemperatureAbove && k.givenInlet[1] > kGivenQualityAbove &&
           k.givenInlet[2] > kGivenPressureAbove;
}

// The working state at the circuit's inlet: its given inlet state, which
// then becomes its inlet, or the inlet its junction handed it.
int CircuitInlet(gCoil_Circuit& k, HP& state)
{
    if (!HasGivenInlet(k)) {
        state = k.inlet;
        return 0;
    }
    const TXP given = MakeTXP(k.givenInlet[0], k.givenInlet[1], k.givenInlet[2]);
    // The front end's enthalpy of a state comes with the state's own pressure.
    state = MakeHP(fluid::Selected{}.StateH(given), given.P);
    if (HXErrLog.ErrFlag) return Fail(kMarch, "CondTube");
    k.inlet = state;
    return 0;
}

// With uniform inlets a circuit with an equal number takes the results of
// that circuit, once it has been marched in this call. `copied` says whether
// it did; -1 after a row.
int CopyFromEqual(gCoil& coil, int c, const std::vector<std::uint8_t>& marched, bool& copied)
{
    copied = false;
    const gCoil_Circuit& k = coil.circuits[c];
    if (k.equalNumber == kNoEqualCircuit || coil.uniformInletState != 1 || coil.uniformInletFlow != 1) return 0;
    if (k.equalNumber == kSwitchedOff) return Fail("gCoil::Cal_HP", "-2 or -1 used as Equal No");
    const int r = k.equalNumber;
    const int nc = static_cast<int>(coil.circuits.size());
    // Only a reference marched in this call holds results to copy.
    if (r >= 0 && r < nc && r != c && marched[static_cast<std::size_t>(r)]) {
        CopyCircuit(coil, c, r);
        copied = true;
    }
    return 0;
}

// What the march of one circuit carries from tube to tube and segment to
// segment.
struct CircuitWalk {
    int circuit;
    int finalPass;
    bool evaporator;
    bool backward;         // the flow runs against the tube list
    int tubeCount;
    double G;              // refrigerant mass flux, kg/(m2 s)
    double inletP;         // kPa, the circuit's inlet pressure
    double floorP;         // kPa, the lowest segment inlet pressure
    double charge = 0.0;   // kg, totals of the circuit so far
    double volume = 0.0;   // m3
};

// The circuit's own correction factors override the section's.
void LetCircuitFactors(const gCoil_Circuit& k, CoilDimension& g)
{
    if (k.factors[0] > 0.0) g.LetCircuitFactor0(k.factors[0]);
    if (k.factors[1] > 0.0) g.LetCircuitFactor1(k.factors[1]);
    if (k.factors[2] > 0.0) g.LetCircuitFactor2(k.factors[2]);
    if (k.factors[3] > 0.0) g.LetCircuitFactor3(k.factors[3]);
}

// The in-tube correlations read the mean two-phase heat flux of the
// circuit's previous march; the march sums them anew.
void StartTwoPhaseSums(gCoil_Circuit& k, CoilDimension& g)
{
    if (k.twoPhaseLength >= kLeastTwoPhaseLength)
        g.heatFlux = k.twoPhaseHeat / ((k.twoPhaseLength / g.segmentLength) * g.insideSurfacePerSegment);
    else
        g.heatFlux = kNoTwoPhaseHeatFlux;
    k.twoPhaseLength = k.twoPhaseHeat = 0.0;
}

// The step of the coil's segment model for segment s of tube t; `position`
// is the segment's place in flow order, `next` the segment after it.
int RunSegmentStep(gCoil& coil, const CircuitWalk& w, int t, int s, int position, int next, int ports,
                   CoilDimension& g, HP& state, double pair[2])
{
    const int c = w.circuit, finalPass = w.finalPass;
    switch (coil.segmentModel) {
    case SegmentModel::CoolantEvap: return coil.StepCoolantEvap(c, t, s, finalPass, state, g, pair);
    case SegmentModel::CoolantCond: return coil.StepCoolantCond(c, t, s, finalPass, state, g, pair);
    case SegmentModel::AirEvap: return coil.StepAirEvap(c, t, s, finalPass, state, g, pair);
    case SegmentModel::AirCond: return coil.StepAirCond(c, t, s, finalPass, state, g, pair);
    case SegmentModel::PortsEvap:
        return coil.StepPortsEvap(c, t, s, finalPass, state, g, pair, ports, w.G, position, next);
    case SegmentModel::PortsCond:
        return coil.StepPortsCond(c, t, s, finalPass, state, g, pair, ports, w.G, position, next);
    case SegmentModel::PortsCoolantCond:
        return coil.StepPortsCoolantCond(c, t, s, finalPass, state, g, pair, ports, w.G, position, next);
    default: return coil.StepAirCondWet(c, t, s, finalPass, state, g, pair);
    }
}

// The segment at `position` in flow order of tube t: rated from the working
// state, which it leaves at the segment's outlet; its charge and volume are
// added to the tube's and the circuit's.
int MarchSegment(gCoil& coil, CircuitWalk& w, int t, int position, bool forward, int ports, CoilDimension& g,
                 HP& state)
{
    gCoil_Circuit& k = coil.circuits[w.circuit];
    gCoil_Tube& tube = coil.tubes[t];
    const int segs = static_cast<int>(tube.segments.size());
    const int s = forward ? position : segs - 1 - position;
    const int nextRaw = forward ? s + 1 : s - 1;
    const int next = nextRaw >= 0 && nextRaw < segs ? nextRaw : -1;
    gCoil_Segment& seg = tube.segments[s];
    if (position == 0 && ports > 1)
        for (gCoil_Port& p : seg.ports) p.refIn = state;
    const double tpBefore = g.Acc(Region::TwoPhaseLength);
    if (state.P < w.floorP) state.P = w.floorP;
    seg.refIn = state;
    // The step follows the coil's present use: a coil run as a condenser and
    // later as an evaporator changes its step.
    coil.segmentModel = gCoil::ChooseSegmentModel(CoolantDefinition.IsCoolantMode(), w.evaporator, ports,
                                                  g.finType == FinType::PlainWetCondensing);
    double pair[2] = {0.0, 0.0};
    const int rc = RunSegmentStep(coil, w, t, s, position, next, ports, g, state, pair);
    seg.refOut = state;
    seg.charge = pair[0], seg.innerVolume = pair[1];
    k.twoPhaseHeat += g.segmentTwoPhaseHeat;
    k.twoPhaseLength += g.Acc(Region::TwoPhaseLength) - tpBefore;
    if (rc != 0 || HXErrLog.ErrFlag) return Fail(kMarch, "CondTube");
    tube.charge += pair[0], tube.innerVolume += pair[1];
    w.charge += pair[0], w.volume += pair[1];
    return 0;
}

// The n-th tube of the circuit in flow order: its air inlets, its segments
// and the return bend to the next tube.
int MarchTube(gCoil& coil, CircuitWalk& w, int n, CoilDimension& g, HP& state)
{
    const gCoil_Circuit& k = coil.circuits[w.circuit];
    const int nt = static_cast<int>(coil.tubes.size());
    const int t = k.tubes[w.backward ? w.tubeCount - 1 - n : n];
    if (t < 0 || t >= nt) return Fail(kMarch, "CondTube");
    gCoil_Tube& tube = coil.tubes[t];
    tube.inlet = state;
    tube.charge = tube.innerVolume = 0.0;
    if (tube.row > 0 && StructEvap::Cal_HP(coil, t) != 0) return Fail(kMarch, "Tai");
    const int segs = static_cast<int>(tube.segments.size());
    if (segs == 0) return Fail(kMarch, "CondTube");
    const int ports = tube.segments[0].portCount;
    const bool forward = (!w.backward && tube.direction != 1) || (w.backward && tube.direction == 1);
    for (int i = 0; i < segs; ++i)
        if (MarchSegment(coil, w, t, i, forward, ports, g, state) != 0) return -1;
    if (n + 1 < w.tubeCount && g.returnBendRadius > 0.0) {
        double pair[2] = {0.0, 0.0};
        CondReturnBend(w.G, state, pair, g);
        if (HXErrLog.ErrFlag) return Fail(kMarch, "CondTubeBend");
        tube.charge += pair[0], tube.innerVolume += pair[1];
        w.charge += pair[0], w.volume += pair[1];
    }
    tube.outlet = state;
    return 0;
}

// Circuit c from its inlet state through its inlet restriction, its tubes
// and its outlet restriction; its results go to its record.
int MarchCircuit(gCoil& coil, int c, CoilDimension& g, HP& state, int finalPass)
{
    gCoil_Circuit& k = coil.circuits[c];
    k.equalNumber = kNoEqualCircuit;
    const double Pin = state.P;
    CircuitWalk w{c, finalPass, coil.orientation == 1, k.flowFraction < 0.0, static_cast<int>(k.tubes.size()),
                  k.massFlux, Pin, Pin - kLargestMarchPressureDrop};
    const double G = w.G;
    const double At = g.tubeFlowArea;
    state.P -= k.inletRestriction.DP(G * At, state);
    if (HXErrLog.ErrFlag) return -1;
    LetCircuitFactors(k, g);
    StartTwoPhaseSums(k, g);
    for (int n = 0; n < w.tubeCount; ++n)
        if (MarchTube(coil, w, n, g, state) != 0) return -1;
    state.P -= k.outletRestriction.DP(G * At, state);
    if (HXErrLog.ErrFlag) return -1;
    if (g.circuitFactors) g.RestoreFactors();
    k.outlet = state;
    k.charge = w.charge;
    k.innerVolume = w.volume;
    k.flowResistance = G != 0.0 ? (Pin - state.P) / (G * G) : 0.0;
    for (int z = 0; z < kZoneTotalCount; ++z) {
        const Region r = kZoneTotalOrder[z];
        if (Totalled(r, w.evaporator)) k.zoneTotals[z] = g.Acc(r);
    }
    return 0;
}

void AddZoneTotals(const gCoil_Circuit& k, bool evaporator, CoilDimension& totals)
{
    for (int z = 0; z < kZoneTotalCount; ++z) {
        const Region r = kZoneTotalOrder[z];
        if (Totalled(r, evaporator)) totals.Acc(r) += k.zoneTotals[z];
    }
}

}  // namespace

int gCoil::Cal_HP(CoilDimension& g, int position, HP& state, int finalPass)
{
    if (position > kLastPosition) return Fail(kMarch, "Wrong position");
    // Every exit leaves the geometry as it came, plus the totals of the
    // circuits marched: a failed march leaves no factor override, heat flux
    // or partial accumulator behind for the retries.
    CoilDimension result = g;
    const bool evaporator = orientation == 1;
    const int nc = static_cast<int>(circuits.size());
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
        if (CircuitInlet(k, state) != 0) return finish(-1);
        bool copied = false;
        if (CopyFromEqual(*this, c, marched, copied) != 0) return finish(-1);
        if (!copied && MarchCircuit(*this, c, g, state, finalPass) != 0) return finish(-1);
        marched[static_cast<std::size_t>(c)] = 1;
        k.solved = 1;
        AddZoneTotals(k, evaporator, result);
    }
    return finish(0);
}
