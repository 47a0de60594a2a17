// The air side of the circuitry solve: the air mass flux of every segment,
// the mean front-face state, the segment air inlets, the outside outlet, and
// the readiness tests of the junction passes.
//
// Air mass fluxes are referred to the minimum free-flow area of one segment
// (the coil-level geometry's); enthalpies are J/kg of dry air, humidity
// ratios kg/kg. In coolant mode the same functions carry the coolant, the
// "RH" slot holding its concentration.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "coil/CircuitMarch.h"
#include "coil/gCoil.h"
#include "correlations/BendAndHeader.h"
#include "correlations/Condensing.h"
#include "properties/FluidView.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

// Only the first entry on each side is looked at: a circuit index of zero or more on both sides
// makes the junction an inner one, while a negative first entry marks a connection to the outside
// of the coil.
bool IsMiddle(const gCoil_Junction& j)
{
    return !j.inflow.empty() && !j.outflow.empty() && j.inflow[0] >= 0 && j.outflow[0] >= 0;
}

// False for NaN and infinity as well as for zero and negative values, so one test guards the
// divisors below.
bool Positive(double v) { return std::isfinite(v) && v > 0.0; }

// The refrigerant the solve has made current.
const fluid::Selected kSelectedFluid{};

}  // namespace

// Returns the mean flux over the whole face. When the inlet flow is not uniform it also writes the
// weighted flux of each front-row segment, which InletAverageWH and DistributeAirFlux read later,
// so it has to run before both.
double gCoil::AirMassFlux(double airMassFlow)
{
    const double face = frontSegmentCount * geometry.minFlowAreaPerSegment;
    if (!Positive(face)) {
        HXErrLog.RaiseError("gCoil::AirMassFlux", "front flow area");
        return -1.0;
    }
    // With two segments of weights 1 and 3 (sum 4), a flow of 0.4 kg/s and an area of 0.01 m2
    // each, the segments get 10 and 30 kg/(m2 s), and the mean returned below is 20.
    if (uniformInletFlow == 0 && Positive(frontWeightSum)) {
        for (gCoil_Tube& t : tubes) {
            if (t.row != 0) continue;
            for (gCoil_Segment& g : t.segments)
                g.airMassFlux = g.airFlowWeight * airMassFlow / frontWeightSum / geometry.minFlowAreaPerSegment;
        }
    }
    return airMassFlow / face;
}

// Works in two sweeps: the first carries the front-row pattern back through the rows, the second
// scales each row to the mean flux. The scaling waits until all rows are filled, because the first
// sweep reads the unscaled fluxes of upstream tubes.
void gCoil::DistributeAirFlux(double airFlux)
{
    // The buffer only grows; entries beyond tubeRows can be left over from before, but the loops
    // below do not read them.
    if (rowAirFlux.size() < static_cast<std::size_t>(std::max(tubeRows, 0))) rowAirFlux.assign(tubeRows, 0.0);
    for (int r = 0; r < tubeRows; ++r) {
        double sum = 0.0;
        int count = 0;
        for (gCoil_Tube& t : tubes) {
            if (t.row != r) continue;
            for (std::size_t s = 0; s < t.segments.size(); ++s) {
                double& G = t.segments[s].airMassFlux;
                if (r == 0) {
                    // For a non-uniform inlet flow the front row keeps the weighted values that
                    // AirMassFlux wrote.
                    if (uniformInletFlow == 1) G = airFlux;
                } else {
                    // A tube takes the mean of its two upstream tubes, or the flux of the one it
                    // has; with neither, the segment keeps the flux it already held. The same
                    // segment index is used in the upstream tube, which therefore needs at least
                    // as many segments.
                    const int u1 = t.upstream[0], u2 = t.upstream[1];
                    auto flux = [&](int u) { return tubes[u].segments[s].airMassFlux; };
                    if (u1 >= 0 && u2 >= 0)
                        G = 0.5 * (flux(u1) + flux(u2));
                    else if (u1 >= 0)
                        G = flux(u1);
                    else if (u2 >= 0)
                        G = flux(u2);
                }
                sum += G;
                ++count;
            }
        }
        rowAirFlux[r] = count > 0 ? sum / count : 0.0;
    }
    // Every row carries the mean flux; a row without flow keeps none.
    for (gCoil_Tube& t : tubes) {
        // A tube whose row number lies outside the coil gets a mean of zero and so no flux.
        // Elsewhere the pattern is kept and only its level moves: fluxes 8 and 12 (mean 10) become
        // 16 and 24 for an airFlux of 20.
        const double mean = t.row >= 0 && t.row < tubeRows ? rowAirFlux[t.row] : 0.0;
        for (gCoil_Segment& g : t.segments) g.airMassFlux = Positive(mean) ? airFlux * g.airMassFlux / mean : 0.0;
    }
}

// Gives the mean enthalpy and humidity ratio of the air entering. A uniform state is converted
// directly; otherwise the front-row segments take their boundary states and are averaged by flux.
// The averages are of h and W, not of T and RH, because those are the quantities that mix
// linearly.
int gCoil::InletAverageWH(double T, double RH, double airFlux, double& h, double& W)
{
    if (uniformInletState == 1) {
        h = WairH(T, RH);
        if (HXErrLog.ErrFlag != 0) {
            HXErrLog.RaiseError("StructCond::_CondCircuit", "hai");
            return -1;
        }
        W = WairHumidityRatio(T, RH);
        if (HXErrLog.ErrFlag != 0) {
            HXErrLog.RaiseError("StructCond::_CondCircuit", "Wai");
            return -1;
        }
        return 0;
    }
    const bool coolant = CoolantDefinition.IsCoolantMode();
    double sw = 0.0, swh = 0.0, swW = 0.0, sh = 0.0, sW = 0.0;
    int n = 0;
    for (gCoil_Tube& t : tubes) {
        if (t.row != 0) continue;
        for (gCoil_Segment& g : t.segments) {
            g.airInT = g.boundaryT;
            // In coolant mode this slot is the concentration, which is the same across the face;
            // only the temperature follows the boundary profile.
            g.airInRH = coolant ? RH : g.boundarySecond;
            const double hs = WairH(g.airInT, g.airInRH);
            // The second property call is skipped after a failure of the first, and the one test
            // below catches either.
            const double Ws = HXErrLog.ErrFlag == 0 ? WairHumidityRatio(g.airInT, g.airInRH) : 0.0;
            if (HXErrLog.ErrFlag != 0) {
                HXErrLog.RaiseError("CondCircuit201", "hao");
                return -1;
            }
            // With a uniform flow the segment fluxes are not yet set for this run, since
            // DistributeAirFlux comes later, so the face mean serves as the weight.
            const double w = uniformInletFlow == 1 ? airFlux : g.airMassFlux;
            sw += w, swh += w * hs, swW += w * Ws;
            sh += hs, sW += Ws, ++n;
        }
    }
    if (Positive(sw)) {
        h = swh / sw;
        W = swW / sw;
    } else if (n > 0) {
        // No air crosses the face: its plain mean is the inlet state.
        h = sh / n;
        W = sW / n;
    } else {
        HXErrLog.RaiseError("CondCircuit201", "hao");
        return -1;
    }
    return 0;
}

// Fills every segment with a starting air state, but only when airInitialization is 1; otherwise
// the segments keep the states of an earlier solve as their start. It does not clear the flag
// itself.
int gCoil::AirParaInitialization(double T, double RH, double W, double h)
{
    if (airInitialization != 1) return 0;
    const bool coolant = CoolantDefinition.IsCoolantMode();
    TPPair mean{T, RH};
    if (uniformInletState != 1) {
        // The mean front state is needed in T and RH so that the boundary profile can be expressed
        // as deviations from it.
        mean = WHtoTP(WHPair{W, h}, TPPair{T, RH});
        if (HXErrLog.ErrFlag != 0) {
            HXErrLog.RaiseError("gCoil::AirParaInitialization", "TPavgFront");
            return -1;
        }
    }
    for (gCoil_Tube& t : tubes)
        for (gCoil_Segment& g : t.segments) {
            double Ts = T, RHs = RH;
            if (uniformInletState != 1 && t.row == 0) {
                // The segment keeps its deviation from the mean, applied to the requested T: with
                // T = 27, a mean of 25 and a boundary value of 24 it starts at 26. Rows behind the
                // front start from the plain T and RH.
                Ts = T - mean.T + g.boundaryT;
                RHs = coolant ? RH : RH - mean.RH + g.boundarySecond;
            }
            g.airInT = Ts;
            g.airInRH = RHs;
            g.airInW = WairHumidityRatio(Ts, RHs);
            g.airInH = HXErrLog.ErrFlag == 0 ? WairHTW(Ts, g.airInW) : 0.0;
            if (HXErrLog.ErrFlag != 0) {
                HXErrLog.RaiseError("StructEvap::_EvapCircuit", "WHo");
                return -1;
            }
            // Outlet equals inlet at the start, as if no heat had been exchanged, so a row that
            // reads its upstream neighbours before they are rated finds a usable state.
            g.airOutW = g.airInW;
            g.airOutH = g.airInH;
        }
    return 0;
}

// Finds the outside outlet in one of two ways: from the refrigerant-side heat balance in the final
// pass of the cases named below, or by mixing the air that leaves the last row.
int gCoil::OutletAverageWH(double Win, double hin, double dhAir, double& Wout, double& hout, int finalPass)
{
    // The heat balance leaves the humidity ratio at its inlet value, so the wet model is kept out
    // of this branch and has to mix its segments.
    if (segmentModel != SegmentModel::AirCondWet && finalPass == 1 && (orientation == 0 || CoolantDefinition.IsCoolantMode())) {
        hout = hin + dhAir;
        Wout = Win;
        return 0;
    }
    const std::size_t nc = circuits.size();
    circuitAirFlux.assign(nc, 0.0);
    circuitAirW.assign(nc, 0.0);
    circuitAirH.assign(nc, 0.0);
    for (std::size_t c = 0; c < nc; ++c) {
        const gCoil_Circuit& circuit = circuits[c];
        // A circuit with an equal number of zero or more is represented by another circuit and is
        // not summed here. Switched-off circuits carry -2, so they are summed and their unchanged
        // air takes part in the mixing.
        if (circuit.equalNumber >= 0) continue;
        for (int id : circuit.tubes) {
            const gCoil_Tube& t = tubes[id];
            // Only tubes in the last row hand their air to the outside.
            if (t.row != tubeRows - 1) continue;
            for (const gCoil_Segment& g : t.segments) {
                circuitAirFlux[c] += g.airMassFlux;
                circuitAirW[c] += g.airMassFlux * g.airOutW;
                circuitAirH[c] += g.airMassFlux * g.airOutH;
            }
        }
    }
    double G = 0.0, GW = 0.0, GH = 0.0;
    for (std::size_t c = 0; c < nc; ++c) {
        const int e = circuits[c].equalNumber;
        // An equal circuit counts with the sums of its representative: with equal numbers of -1, 0
        // and 0, the sums of circuit 0 enter three times. This needs all sums of the loop above to
        // be complete first.
        const std::size_t k = e >= 0 && static_cast<std::size_t>(e) < nc ? static_cast<std::size_t>(e) : c;
        G += circuitAirFlux[k], GW += circuitAirW[k], GH += circuitAirH[k];
    }
    // Without this exit the two divisions below would divide by zero; it is a warning and not an
    // error, so the solve goes on.
    if (!Positive(G)) {
        HXErrLog.RaiseWarning("OutletAverageWH", "no outside flow: outlet = inlet");
        Wout = Win;
        hout = hin;
        return 0;
    }
    Wout = GW / G;
    hout = GH / G;
    return 0;
}

// Tells JunctionPasses when to stop. Inlet and outlet headers are left out, because they are
// handled outside those passes; a section without middle junctions is therefore done at once.
bool gCoil::SectionDistributed(int section) const
{
    // An unknown section counts as done, which ends the caller's loop.
    if (section < 0 || static_cast<std::size_t>(section) >= sections.size()) return true;
    for (int id : sections[section].junctions) {
        const gCoil_Junction& j = junctions[id];
        if (IsMiddle(j) && j.distributed == 0) return false;
    }
    return true;
}

// A junction can be mixed once some circuit has been started towards it and every circuit feeding
// it is solved. The sign of flowFraction decides who feeds: inflow circuits with a fraction of
// zero or more, and outflow circuits with a negative one, which run backwards.
bool gCoil::JunctionReady(int junction) const
{
    if (junction < 0 || static_cast<std::size_t>(junction) >= junctions.size()) return false;
    const gCoil_Junction& j = junctions[junction];
    // A junction already distributed is refused, so its flow is not handed on twice in the same
    // pass.
    if (j.stateSet != 1 || j.distributed != 0) return false;
    for (int c : j.inflow)
        if (c >= 0 && circuits[c].flowFraction >= 0.0 && circuits[c].solved == 0) return false;
    for (int c : j.outflow)
        if (c >= 0 && circuits[c].flowFraction < 0.0 && circuits[c].solved == 0) return false;
    return true;
}

// The difference of saturated vapour and liquid enthalpy at P, for whichever refrigerant is
// current, so MakeCurrent has to come first. Returns -1 with the error flag set when a property
// call fails.
double gCoil::LatentHeat(double P) const
{
    // The difference shrinks to zero at the critical point, and callers divide by this value, so a
    // fixed 120000 J/kg replaces it from 85 % of the critical pressure upwards.
    if (P > 0.85 * RefrDefinition.GetCriticalPressure()) return 120000.0;
    const double hg = kSelectedFluid.H(MakeTXP(0.0, 1.0, P), true);
    const double hf = HXErrLog.ErrFlag == 0 ? kSelectedFluid.H(MakeTXP(0.0, 0.0, P), true).value : 0.0;
    if (HXErrLog.ErrFlag != 0) {
        HXErrLog.RaiseError("StructCond::_Performance", "hfg");
        return -1.0;
    }
    return hg - hf;
}

// Makes trial calls at a pressure shifted off P; the returned coefficient is dropped, and success
// is judged by the error flag alone. Saturation must exist at the trial pressure, which is why
// Preprocess skips supercritical sections.
int gCoil::InitializeHeatTransfer(CoilDimension& g, double P)
{
    if (g.tubeType < -1) return 0;
    double Pt = orientation == 1 ? P + 20.0 : P - 50.0;
    // The downward shift can go below zero at a low pressure: P = 40 would give -10, so P itself
    // is used.
    if (Pt < 10.0) Pt = P;
    const double T = kSelectedFluid.SatT(MakeTXP(0.0, 0.5, Pt));
    if (HXErrLog.ErrFlag != 0) return -1;
    if (orientation == 0) ConvCoeffInside(MakeTXP(T, 0.5, Pt), 500.0, g.innerDiameter, g);
    return HXErrLog.ErrFlag != 0 ? -1 : 0;
}

namespace {

// Raises the error and returns -1, so a caller can report and leave in one statement.
int Fail(const char* location, const char* message)
{
    HXErrLog.RaiseError(location, message);
    return -1;
}

// True only if the call succeeds and the error flag is clear, so an error still standing from
// earlier work also makes it false.
bool MakeCurrent(int code, const std::string& folder)
{
    return RefrDefinition.LetRefrigerant(code, folder) == 0 && HXErrLog.ErrFlag == 0;
}

}  // namespace

// Prepares everything the passes read and runs once per solve. The order of the air steps matters:
// the fluxes weight the inlet mean, and that mean is what AirParaInitialization sets the segment
// states from. At least one section must exist.
int gCoil::Preprocess(double T, double RH, double V, double& airFlux, double& airMassFlow, double& h, double& W,
                      double& latentHeat)
{
    // The volume flow is converted with a fixed factor and not with a density at T: V = 0.5 gives
    // 0.6005 in air mode and 500 in coolant mode.
    airMassFlow = (CoolantDefinition.IsCoolantMode() ? 1000.0 : 1.201) * V;
    airFlux = AirMassFlux(airMassFlow);
    if (HXErrLog.ErrFlag != 0) return Fail("gCoil::Preprocess", "AirMassFlux");
    if (balancePressure == 0 && NormalizeGrFac() != 0) return Fail("gCoil::Preprocess", "NormalizeGrFac");
    if (InletAverageWH(T, RH, airFlux, h, W) != 0) return Fail("StructEvap::_Performance", "InletAverageWH");
    DistributeAirFlux(airFlux);
    if (AirParaInitialization(T, RH, W, h) != 0) return Fail("StructEvap::_Performance", "AirParaInitialization");

    // Latent heat at the sections' mean pressure; a coil without flow takes
    // the mean of all its sections.
    double sumP = 0.0, allP = 0.0;
    int n = 0;
    for (const gCoil_Section& s : sections) {
        const double P = orientation == 1 ? s.outlet.P : s.inlet.P;
        allP += P;
        if (s.refrigerantFlow > 0.0) sumP += P, ++n;
    }
    // Only sections with flow enter the mean when there are some, so the pressure of an unused
    // section does not shift it.
    const double meanP = n > 0 ? sumP / n : allP / static_cast<double>(sections.size());
    // One latent heat serves the whole coil, taken with the refrigerant of the first section.
    if (!MakeCurrent(sections[0].refrigerantCode, tableFolder)) return Fail("gCoil::Preprocess", "LetRefrigerant");
    latentHeat = LatentHeat(meanP);
    if (HXErrLog.ErrFlag != 0) return -1;

    // Every stored equal number first, then the circuits of the sections
    // without flow switched off, so that no order of sections brings a
    // switched-off circuit back.
    for (gCoil_Circuit& c : circuits) c.equalNumber = c.storedEqualNumber;
    for (std::size_t j = 0; j < sections.size(); ++j)
        if (!(sections[j].refrigerantFlow > 0.0))
            for (gCoil_Circuit& c : circuits)
                if (c.section == static_cast<int>(j)) c.equalNumber = -2;
    for (std::size_t j = 0; j < sections.size(); ++j) {
        const gCoil_Section& s = sections[j];
        if (!(s.refrigerantFlow > 0.0)) continue;
        // Counts the circuits that share the section's flow, including those represented by an
        // equal circuit, since they carry refrigerant too.
        int g = 0;
        for (const gCoil_Circuit& c : circuits)
            if (c.section == static_cast<int>(j) && c.equalNumber != -2) ++g;
        for (gCoil_Circuit& c : circuits) {
            if (c.section != static_cast<int>(j)) continue;
            // The first segment of the first tube gives the port count for the whole circuit; an
            // empty circuit or tube counts as one port.
            const int ports =
                c.tubes.empty() || tubes[c.tubes[0]].segments.empty() ? 1 : tubes[c.tubes[0]].segments[0].portCount;
            c.twoPhaseLength = c.tubeCount * s.geometry.segmentLength * segmentsPerTube * ports;
            // A first estimate with equal shares: a flow of 0.1 kg/s over 5 circuits with 200000
            // J/kg gives 0.8 x 0.02 x 200000 = 3200 W.
            c.twoPhaseHeat = g > 0 ? 0.8 * (s.refrigerantFlow / g) * latentHeat : 0.0;
        }
    }
    // The wavy-flow boundary of the condensing map is found anew by each
    // sweep of trial calls.
    ResetCondFlowPatternMinimum();
    for (gCoil_Section& s : sections) {
        if (!(s.refrigerantFlow > 0.0)) continue;
        // Sections may hold different refrigerants, and both the critical pressure and the trial
        // call below refer to the current one.
        if (!MakeCurrent(s.refrigerantCode, tableFolder)) return Fail("gCoil::Preprocess", "LetRefrigerant");
        if (s.inlet.P < RefrDefinition.GetCriticalPressure() && InitializeHeatTransfer(s.geometry, s.inlet.P) != 0)
            return Fail("StructCond::_Performance", "InitializeHeatTransfer");
    }
    // The inlet state and the mean air flux are written into the geometry of section 0 alone.
    sections[0].geometry.work[0] = T;
    sections[0].geometry.work[1] = RH;
    sections[0].geometry.airMassFlux = airFlux;
    // Junction states of an earlier solve are wiped, so a junction that is not reached this time
    // shows as unset.
    for (gCoil_Junction& j : junctions) {
        j.upstream = MakeHP(kUnsetValue, kUnsetValue);
        j.downstream = MakeHP(kUnsetValue, kUnsetValue);
    }
    return 0;
}

// Runs at the end of every pass, called by ClosePass: it sums the charge and inner volume of each
// section and turns the outside outlet into temperature and humidity.
int gCoil::Postprocess(double T, double W, double h, double dhAir, double& Wout, double& hout, double& Tout,
                       double& RHout, int finalPass)
{
    for (std::size_t j = 0; j < sections.size(); ++j) {
        gCoil_Section& s = sections[j];
        // Zeroed before the flow test, so a section without flow reports nothing instead of an
        // earlier result.
        s.charge = 0.0;
        s.innerVolume = 0.0;
        if (!(s.refrigerantFlow > 0.0)) continue;
        for (const gCoil_Circuit& c : circuits)
            if (c.section == static_cast<int>(j)) s.charge += c.charge, s.innerVolume += c.innerVolume;
        for (int id : s.junctions) s.charge += junctions[id].headerCharge, s.innerVolume += junctions[id].headerVolume;
    }
    // For this fin type the outside state is passed through unchanged and no segment outlets are
    // averaged.
    if (sections[0].geometry.finType == 202) {
        Wout = W;
        hout = h;
    } else if (OutletAverageWH(W, h, dhAir, Wout, hout, finalPass) != 0) {
        return Fail("StructCond::_Performance", "OutletAverageWH");
    }
    const TPPair out = WHtoTP(WHPair{Wout, hout}, TPPair{T - 5.0, 0.8});
    if (HXErrLog.ErrFlag != 0) return Fail("StructCond::_Performance", "WHtoTP");
    Tout = out.T;
    // The humidity reported is capped at 0.99; Wout and hout are not altered to match.
    RHout = std::min(out.RH, 0.99);
    // Asks the next Preprocess to start the air states afresh. It does not disturb the passes of
    // the running solve, because they do not call Preprocess again.
    airInitialization = 1;
    // Balance acts only while this flag is 1, so clearing it stops the balancing after the pass
    // that has just ended unless something sets it again.
    balancePressure = 0;
    return 0;
}

// ---- The circuitry solves ----

namespace {

// The location texts that tell a condenser solve from an evaporator solve.
struct SolveTexts {
    const char* solve;     // march failures, construction, tolerance
    const char* midLoc;    // a middle header
    const char* midMsg;
    const char* extLoc;    // the coil-outlet header
    const char* reversed;  // a circuit that cannot flow backwards here
    const char* loop;      // closed loop
    const char* balance;
};

// The texts are matched to the fields by position, and all are plain strings, so a swapped pair
// compiles without complaint; keep the order of SolveTexts.
constexpr SolveTexts kCondTexts{"StructCond::_CondCircuit", "StructCond::_CondCircuit", "Header mid",
                                "StructCond::_CondCircuit", "Condenser Circuitry", "Circuit::CodenserPerformance",
                                "gCoil::CondCircuitry"};
constexpr SolveTexts kEvapTexts{"StructEvap::_EvapCircuit", "StructEvap::_CondCircuit", "Header ext",
                                "StructEvap::_CondCircuit", "evaporator Circuitry", "Circuit::EvapPerformance",
                                "gCoil::EvapCircuitry"};

bool IsCoilInlet(const gCoil_Junction& j) { return !j.inflow.empty() && j.inflow[0] < 0; }
bool IsCoilOutlet(const gCoil_Junction& j) { return !j.outflow.empty() && j.outflow[0] < 0; }

// Passes the junction's dimensions to CondMan. G and state go in as the incoming values and are
// taken back as the outgoing ones; the callers store pair as header charge and volume.
void Header(const gCoil_Junction& j, double in, double out, double At, double& G, HP& state, double pair[2])
{
    CondMan(j.fixedHeaderDrop, j.headerDropCoefficient, j.headerDiameter, j.headerLength, in, out, At, G, state, pair);
}

// Resets the whole coil, not just one section. Each section therefore has to be carried from inlet
// to outlet headers before the next one starts.
void ClearFlags(gCoil& coil)
{
    for (gCoil_Circuit& c : coil.circuits) c.flowSet = 0, c.solved = 0;
    for (gCoil_Junction& j : coil.junctions) j.stateSet = 0, j.distributed = 0;
}

// Leaves `solved` and the junction flags standing, because JunctionReady needs them in the
// following junction pass.
void ClearFlowSet(gCoil& coil)
{
    for (gCoil_Circuit& c : coil.circuits) c.flowSet = 0;
}

// Hands the flow on at every ready middle junction of the section.
int MiddleJunctions(gCoil& coil, int section, const SolveTexts& texts)
{
    const double At = coil.sections[section].geometry.tubeFlowArea;
    // A junction reached through a circuit started in this same sweep is not ready yet, as that
    // circuit is still unsolved; it waits for the next march.
    for (int id : coil.sections[section].junctions) {
        gCoil_Junction& j = coil.junctions[id];
        if (!IsMiddle(j) || !coil.JunctionReady(id)) continue;
        double m = 0.0, mh = 0.0, mP = 0.0;
        int nf = 0;
        // Adds one feeding circuit. Enthalpy and pressure are weighted by mass flux, so a circuit
        // with little flow hardly moves the mixed state.
        auto feed = [&](int c) {
            const gCoil_Circuit& k = coil.circuits[c];
            m += k.massFlux, mh += k.massFlux * k.outlet.H, mP += k.massFlux * k.outlet.P, ++nf;
        };
        for (int c : j.inflow)
            if (c >= 0 && coil.circuits[c].flowFraction >= 0.0) feed(c);
        for (int c : j.outflow)
            if (c >= 0 && coil.circuits[c].flowFraction < 0.0) feed(c);
        // Catches a junction without feeding flow before the division by m.
        if (!Positive(m) || nf == 0) return Fail(texts.midLoc, texts.midMsg);
        j.upstream = MakeHP(mh / m, mP / m);
        j.massFlux = m;
        // Header takes the mean flux of a feeding circuit; G is passed by reference, and the
        // shares below are taken from the value it leaves.
        double G = m / nf;
        HP state = j.upstream;
        double pair[2] = {0.0, 0.0};
        // Reversed circuits change sides in the count. With 2 inflow and 3 outflow connections and
        // one outflow circuit reversed, 3 circuits feed and 2 + 3 - 3 = 2 are fed.
        Header(j, nf, j.inflowCount + j.outflowCount - nf, At, G, state, pair);
        if (HXErrLog.ErrFlag != 0) return Fail(texts.midLoc, texts.midMsg);
        j.headerCharge = pair[0], j.headerVolume = pair[1];
        j.downstream = state;
        j.headerPressureDrop = j.upstream.P - j.downstream.P;
        // Keeps JunctionReady from choosing this junction again and lets SectionDistributed see
        // the progress.
        j.distributed = 1;
        for (int c : j.outflow) {
            if (c < 0) continue;
            gCoil_Circuit& k = coil.circuits[c];
            if (k.flowFraction < 0.0) continue;
            k.inlet = state, k.massFlux = G * k.flowFraction, k.flowSet = 1;
            // The junction at the far end becomes a candidate now, but JunctionReady still holds
            // it back until its feeding circuits are solved.
            if (k.outletJunction >= 0) coil.junctions[k.outletJunction].stateSet = 1;
        }
        for (int c : j.inflow) {
            if (c < 0) continue;
            gCoil_Circuit& k = coil.circuits[c];
            if (k.flowFraction >= 0.0) continue;
            // A reversed circuit has a negative fraction, so the minus sign gives a positive flux:
            // G = 20 and a fraction of -0.5 give 10. It discharges at its inlet junction, which is
            // the one marked next.
            k.inlet = state, k.massFlux = -G * k.flowFraction, k.flowSet = 1;
            if (k.inletJunction >= 0) coil.junctions[k.inletJunction].stateSet = 1;
        }
    }
    return 0;
}

// The junction passes of a section after its first march.
int JunctionPasses(gCoil& coil, int section, HP& state, int finalPass, const SolveTexts& texts)
{
    int count = 0;
    // Each turn feeds the circuits behind the ready junctions and then marches them, which makes
    // further junctions ready. The body runs once even for a section without middle junctions.
    do {
        ++count;
        if (MiddleJunctions(coil, section, texts) != 0) return -1;
        if (coil.Cal_HP(coil.sections[section].geometry, 1, state, finalPass) != 0)
            return Fail(texts.solve, "Cal_HP(P,1)");
        ClearFlowSet(coil);
    } while (count < 100 && !coil.SectionDistributed(section));
    // Circuits joined in a ring wait for one another, so their junctions never become ready; the
    // pass count is what reveals this.
    if (count > 98) return Fail(texts.loop, "closed loop identified");
    return 0;
}

// Mixes the circuits at every coil-outlet header of the section; the last
// header's outlet state goes to `out`, its enthalpy into `exitSum`.
int OutletHeaders(gCoil& coil, int section, const SolveTexts& texts, HP& out, double& exitSum)
{
    const double At = coil.sections[section].geometry.tubeFlowArea;
    for (int id : coil.sections[section].junctions) {
        gCoil_Junction& j = coil.junctions[id];
        // A junction open to the outside on both sides has no circuit outlet to mix and is passed
        // over.
        if (!IsCoilOutlet(j) || IsCoilInlet(j)) continue;
        double m = 0.0, mh = 0.0, mP = 0.0;
        for (int c : j.inflow) {
            if (c < 0) continue;
            const gCoil_Circuit& k = coil.circuits[c];
            // A reversed circuit here would have to draw its refrigerant from the coil outlet,
            // whose state is not known.
            if (k.flowFraction < 0.0) return Fail(texts.reversed, "can not be reversed here");
            m += k.massFlux, mh += k.massFlux * k.outlet.H, mP += k.massFlux * k.outlet.P;
        }
        if (!Positive(m) || j.inflowCount < 1) return Fail(texts.extLoc, "Header ext");
        j.upstream = MakeHP(mh / m, mP / m);
        double G = m / j.inflowCount;
        // Holds the total flux of all circuits, stored before Header can change G.
        j.massFlux = j.inflowCount * G;
        HP state = j.upstream;
        double pair[2] = {0.0, 0.0};
        Header(j, j.inflowCount, j.outflowCount, At, G, state, pair);
        if (HXErrLog.ErrFlag != 0) return Fail(texts.extLoc, "Header ext");
        j.headerCharge = pair[0], j.headerVolume = pair[1];
        j.downstream = state;
        j.headerPressureDrop = j.upstream.P - j.downstream.P;
        j.stateSet = j.distributed = 1;
        out = state;
        exitSum += state.H;
    }
    return 0;
}

int Balance(gCoil& coil, int section, double inletP, double outletP, const SolveTexts& texts)
{
    if (coil.balancePressure != 1) return 0;
    gCoil_Section& s = coil.sections[section];
    // Sections with at most three junctions are balanced from the overall pressure drop; larger
    // ones go to the routine that takes only the section.
    const int rc = s.junctions.size() <= 3 ? coil.BalanceDPs(s.geometry, inletP, inletP - outletP, section)
                                           : coil.BalanceMultiDPs(section);
    if (rc != 0 || HXErrLog.ErrFlag != 0) return Fail(texts.balance, "balance DPs");
    return 0;
}

// The convergence test after a pass; true when the loop ends.
struct Convergence {
    bool evaporator;
    int passLimit;
    double resTol = 0.0, uTol = 0.0;
    // Decides after each pass whether to stop, and switches to the final pass first. It changes k,
    // res, finalPass and relaxation in the caller, so the loop counter there is not a plain count
    // of passes.
    bool Leave(int& k, double& res, double u, int& finalPass, std::uint8_t& relaxation)
    {
        resTol = evaporator ? 5e-5 : 1e-6;
        uTol = 1e-4;
        // In the second half of the allowed passes the air tolerance is loosened and relaxation is
        // turned on, to bring a slowly settling or swinging solve to an end. With a limit of 50
        // this starts at k = 26.
        if (k > passLimit / 2) {
            resTol = evaporator ? 5e-4 : 1e-6;
            uTol = 1e-3;
            relaxation = 1;
        }
        const bool converged = std::fabs(res) < resTol && std::fabs(u) < uTol;
        // NaN residuals fail both comparisons, so such a solve still reaches this branch at the
        // pass limit.
        if (finalPass == 0 && (converged || k == passLimit)) {
            // One more pass, the final one, which also computes the charge.
            finalPass = 1;
            res = 1.0;
            // Gives the final pass a number even at the limit: at k = 50 of 50 the counter drops
            // to 49, the test below fails because res is 1, and the caller's increment brings k
            // back to 50 for the last pass.
            --k;
        }
        return (std::fabs(res) <= resTol && std::fabs(u) <= uTol) || k >= passLimit;
    }
};

// Judges the residual the loop ended with. The condenser solve passes 0.01, so there a warning
// comes with an error; the evaporator solve passes 0.02, so a residual of 0.015 gives a warning
// alone.
int Tolerance(const char* where, double res, double errorAbove)
{
    if (std::fabs(res) > 0.01) {
        char text[64];
        std::snprintf(text, sizeof text, "Iter Res =(%lf)", res);
        HXErrLog.RaiseWarning(where, text);
    }
    // Written as a negated comparison so that a NaN residual fails as well.
    if (!(std::fabs(res) <= errorAbove)) return Fail(where, "can't reach the required tolerance");
    return 0;
}

}  // namespace

// Lets the air pass unchanged through the tubes of switched-off circuits. It has to be repeated in
// every pass, because the air reaching these tubes changes with the rows in front of them.
int gCoil::DummyCircuits()
{
    for (gCoil_Circuit& c : circuits) {
        if (c.equalNumber != -2) continue;
        c.flowSet = 0;
        for (int id : c.tubes) {
            gCoil_Tube& t = tubes[id];
            t.inlet.P = kUnsetValue;
            t.outlet.P = kUnsetValue;
            // Front-row tubes keep the air states they were given at the start, as no row lies
            // upstream of them.
            if (t.row <= 0) continue;
            if (StructEvap::Cal_HP(*this, id) != 0 || HXErrLog.ErrFlag != 0)
                return Fail("StructEvap::_dummycircuit", "TubAirInUpdate");
            for (gCoil_Segment& g : t.segments) g.airOutW = g.airInW, g.airOutH = g.airInH;
        }
    }
    return 0;
}

namespace {

// What both solves do after the sections of a pass: the outside outlet and
// the two residuals.
struct PassResult {
    // `res` is the change of the refrigerant's exit enthalpy since the last pass, in latent heats;
    // `u` is the change of the air outlet enthalpy, as a share of the air's total change.
    double H = 0.0, res = 0.0, u = 0.0, Wout = 0.0, hout = 0.0;
};

int ClosePass(gCoil& coil, int solved, double exitSum, double prevH, double prevHout, double T, double W, double h,
              double airMassFlow, double latentHeat, int finalPass, double& Tout, double& RHout, PassResult& r)
{
    double dhAir = 0.0;
    for (const gCoil_Section& s : coil.sections)
        if (s.refrigerantFlow > 0.0) dhAir += (s.inlet.H - s.outlet.H) * s.refrigerantFlow;
    // Either side without flow means no heat exchange, and this flag also guards the division by
    // the air mass flow.
    const bool noFlow = solved == 0 || !Positive(airMassFlow);
    dhAir = noFlow ? 0.0 : dhAir / airMassFlow;
    r.H = solved > 0 ? exitSum / solved : 0.0;
    // An exit enthalpy that moved by 2000 J/kg with a latent heat of 200000 J/kg gives 0.01.
    // Without a solved section or a usable latent heat the residual counts as zero.
    r.res = solved > 0 && Positive(latentHeat) ? (r.H - prevH) / latentHeat : 0.0;
    if (coil.Postprocess(T, W, h, dhAir, r.Wout, r.hout, Tout, RHout, finalPass) != 0)
        return Fail("StructCond::_Performance", "Postprocess");
    // Needs the outlet that Postprocess has just filled. With h = 50000, an outlet of 40000 and
    // 40100 in the pass before, u is -100 / 10000 = -0.01; a span of zero gives 0 instead of a
    // division by zero.
    const double span = h - r.hout;
    r.u = span != 0.0 && std::isfinite(span) ? (r.hout - prevHout) / span : 0.0;
    const int fin = coil.sections[0].geometry.finType;
    // These coils are not iterated: zero residuals make Convergence accept the pass at once.
    if (coil.tubeRows == 1 || fin == 203 || fin == 204) r.res = r.u = 0.0;
    if (noFlow) {
        // Nothing to exchange: the outside passes unchanged.
        HXErrLog.RaiseWarning("gCoil::Circuitry", solved == 0 ? "no section with refrigerant flow: adiabatic"
                                                              : "no outside flow: adiabatic");
        r.res = r.u = 0.0;
        r.Wout = W, r.hout = h;
        // Overwrites what Postprocess computed, so that the reported temperature and humidity
        // belong to the unchanged inlet state.
        const TPPair in = WHtoTP(WHPair{W, h}, TPPair{T, 0.5});
        if (HXErrLog.ErrFlag != 0) return Fail("StructCond::_Performance", "WHtoTP");
        Tout = in.T;
        RHout = std::min(in.RH, 0.99);
    }
    return 0;
}

// The rows of a deep coil pass their air to one another against the
// refrigerant's march: each pass rates the back rows on the air the front rows
// left in the pass before, so the passes settle geometrically, more slowly the
// more rows there are. Once the air leaving the segments has settled into a
// steady ratio from pass to pass, it is carried to where that series sums to
// (Aitken's extrapolation of the air-outlet enthalpies); the passes that follow
// rate the coil on it, so the converged coil is the same, reached sooner.
class AirOutletExtrapolation {
public:
    // Called once per pass, it needs four calls to act: a snapshot, a first step, a first ratio
    // and a second ratio that agrees with it. After an extrapolation the count begins again.
    void Pass(gCoil& coil)
    {
        std::size_t n = 0;
        for (const gCoil_Tube& t : coil.tubes) n += t.segments.size();
        std::vector<double> now;
        now.reserve(2 * n);
        // Humidity ratio and enthalpy alternate, so enthalpies sit at the odd indices; the loops
        // below depend on this layout.
        for (const gCoil_Tube& t : coil.tubes)
            for (const gCoil_Segment& g : t.segments) now.push_back(g.airOutW), now.push_back(g.airOutH);
        if (last_.size() != now.size()) {
            Restart(now);
            return;
        }
        std::vector<double> step(now.size());
        for (std::size_t i = 0; i < now.size(); ++i) step[i] = now[i] - last_[i];
        last_ = now;
        if (step_.size() != step.size()) {
            step_ = step;
            return;
        }
        double num = 0.0, den = 0.0;
        // The least-squares ratio between this step and the last one, taken over the enthalpies
        // alone because they are far larger numbers than the humidity ratios.
        for (std::size_t i = 1; i < step.size(); i += 2) num += step[i] * step_[i], den += step_[i] * step_[i];
        const double ratio = den > 0.0 ? num / den : 0.0;
        step_ = step;
        // After a restart ratio_ is zero, and a ratio cannot lie within 3 % of itself from zero,
        // so the first one never counts as steady.
        const bool steady = ratio > kLowest && ratio < kHighest && std::fabs(ratio - ratio_) < kAgreement * ratio;
        ratio_ = ratio;
        if (!steady) return;
        // The sum of all steps still to come, r + r^2 + ... = r / (1 - r). At a ratio of 0.5 the
        // gain is 1: after a step of 100, the remaining 50 + 25 + ... add up to another 100.
        const double gain = ratio / (1.0 - ratio);
        std::size_t i = 0;
        for (gCoil_Tube& t : coil.tubes)
            for (gCoil_Segment& g : t.segments) {
                // The humidity ratio is carried on with the gain found from the enthalpies, which
                // keeps the two moving together.
                g.airOutW += gain * step[i];
                g.airOutH += gain * step[i + 1];
                i += 2;
            }
        // The extrapolated state starts a new series.
        last_.clear();
        step_.clear();
        ratio_ = 0.0;
    }

private:
    // Takes over the snapshot by swapping, which leaves old data in `now`; the caller must not use
    // it afterwards.
    void Restart(std::vector<double>& now)
    {
        last_.swap(now);
        step_.clear();
        ratio_ = 0.0;
    }
    // Ratios outside these bounds are not a settled geometric series (or are
    // too fast to be worth it); two in a row agreeing to 3 % are.
    static constexpr double kLowest = 0.1, kHighest = 0.9, kAgreement = 0.03;
    // The outlet states of the last call, and how far they moved from the call before it.
    std::vector<double> last_, step_;
    double ratio_ = 0.0;
};

}  // namespace

// Repeats passes over all sections until refrigerant exit and air outlet stop changing. In each
// fed section the inlet headers start the circuits, the march and junction passes carry them
// through, and the outlet headers mix them; each stage needs the results of the one before.
int gCoil::CondCircuitry(double T, double RH, double V, double& Tout, double& RHout)
{
    const SolveTexts& texts = kCondTexts;
    if (buildStatus != 0) return Fail(texts.solve, "Class fails to be constructed");
    // Deep coils settle more slowly and get more passes: 4 rows give 50, 8 rows give 80.
    const int passLimit = std::max(50, 10 * tubeRows);
    airRelaxation = 0;
    double G = 0.0, m = 0.0, h = 0.0, W = 0.0, L = 0.0;
    if (Preprocess(T, RH, V, G, m, h, W, L) != 0) return Fail("StructCond::_Performance", "Preprocess");
    // A one-row coil has its residuals set to zero in ClosePass, so its first pass is already the
    // final one and must include the charge.
    int finalPass = tubeRows == 1 ? 1 : 0;
    // So far from a real enthalpy that the first pass of a deeper coil cannot look converged.
    double prevH = 1e10, prevHout = 1e10;
    Convergence conv{false, passLimit};
    AirOutletExtrapolation accelerate;
    passesMade = 0;
    for (int k = 1;; ++k) {
        // Counted apart from k, which Leave sets back by one before the final pass.
        ++passesMade;
        if (DummyCircuits() != 0) return Fail("StructEvap::_Performance", "DummyCircuits");
        double exitSum = 0.0;
        int solved = 0;
        for (std::size_t j = 0; j < sections.size(); ++j) {
            gCoil_Section& s = sections[j];
            // The zone totals are gathered afresh in each pass; without this they would add up
            // over the passes.
            for (Region r : kCondenserRegions) s.geometry.Acc(r) = 0.0;
            s.geometry.boilingForm = 0;
            HP state = s.inlet;
            if (!(s.refrigerantFlow > 0.0)) {
                // A section that is not fed exchanges nothing: its refrigerant
                // leaves as it came, not in the state of an earlier solve.
                s.outlet = s.inlet;
                continue;
            }
            if (!MakeCurrent(s.refrigerantCode, tableFolder)) return Fail(texts.solve, "LetRefrigerant");
            ClearFlags(*this);
            const double At = s.geometry.tubeFlowArea;
            for (int id : s.junctions) {
                gCoil_Junction& jn = junctions[id];
                if (!IsCoilInlet(jn)) continue;
                // An inlet header may name its own refrigerant, which then stays current for the
                // march that follows.
                if (jn.refrigerantCode > 0 && !MakeCurrent(jn.refrigerantCode, tableFolder))
                    return Fail(texts.solve, "LetRefrigerant");
                jn.upstream = s.inlet;
                double Gb = s.refrigerantFlow / At;
                jn.massFlux = Gb;
                HP hs = s.inlet;
                double pair[2] = {0.0, 0.0};
                Header(jn, jn.inflowCount, jn.outflowCount, At, Gb, hs, pair);
                if (HXErrLog.ErrFlag != 0) return Fail("StructCond::_CondCircuit", "Header in");
                jn.headerCharge = pair[0], jn.headerVolume = pair[1];
                jn.downstream = hs;
                jn.headerPressureDrop = jn.upstream.P - jn.downstream.P;
                jn.stateSet = jn.distributed = 1;
                for (int c : jn.outflow) {
                    if (c < 0) continue;
                    gCoil_Circuit& cc = circuits[c];
                    cc.inlet = hs;
                    cc.massFlux = Gb * cc.flowFraction;
                    // A circuit fed by the inlet header cannot run backwards into it; a share of
                    // zero is let through here.
                    if (cc.massFlux < 0.0) return Fail(texts.reversed, "can not be reversed here");
                    cc.flowSet = 1;
                    if (cc.outletJunction >= 0) junctions[cc.outletJunction].stateSet = 1;
                }
            }
            if (Cal_HP(s.geometry, 0, state, finalPass) != 0) return Fail(texts.solve, "Cal_HP(P,0)");
            ClearFlowSet(*this);
            if (JunctionPasses(*this, static_cast<int>(j), state, finalPass, texts) != 0) return -1;
            // Has to follow the junction passes, since it mixes the outlet states of circuits that
            // may only be solved there.
            if (OutletHeaders(*this, static_cast<int>(j), texts, s.outlet, exitSum) != 0) return -1;
            ++solved;
            if (Balance(*this, static_cast<int>(j), s.inlet.P, s.outlet.P, texts) != 0) return -1;
        }
        PassResult r;
        if (ClosePass(*this, solved, exitSum, prevH, prevHout, T, W, h, m, L, finalPass, Tout, RHout, r) != 0)
            return -1;
        // A copy, because Leave overwrites it when it asks for the final pass.
        double res = r.res;
        if (conv.Leave(k, res, r.u, finalPass, airRelaxation)) {
            airRelaxation = 0;
            return Tolerance(texts.solve, res, 0.01);
        }
        // Left out once the final pass is set, so that its results come from rated air states, and
        // once relaxation is on, as the two would act on the same series.
        if (finalPass == 0 && airRelaxation == 0) accelerate.Pass(*this);
        prevH = r.H;
        prevHout = r.hout;
    }
}

namespace {

// With the outlet pressure given (outlet pressure mode 1) a section's inlet
// pressure starts this far above its outlet, and the inlet headers aim at
// it.
constexpr double kStartingSectionDrop = 30.0;  // kPa

// In the first pass the circuit inlet restrictions are rated this far above
// the inlet header's outlet pressure; a mean drop below the negligible one
// leaves the header's pressure as it is. At most this many trials settle
// the header and the restrictions.
constexpr double kRestrictionTrialRise = 150.0;   // kPa
constexpr double kNegligibleRestrictionDrop = 0.5;  // kPa
constexpr int kInletPressureTrials = 4;

// Section inlets and outlets at the start of the evaporator solve, and the
// circuits fed by every coil-inlet junction.
void SeedEvapSections(gCoil& coil)
{
    for (std::size_t j = 0; j < coil.sections.size(); ++j) {
        gCoil_Section& s = coil.sections[j];
        // In this mode the outlet pressure is what is given, so the inlet pressure is a guess: an
        // outlet at 600 kPa starts the inlet at 630.
        if (coil.outletPressureMode == 1) s.inlet.P = s.outlet.P + kStartingSectionDrop;
        // The solve works on these three per-section copies and writes them back to the sections
        // after each pass.
        coil.sectionInletEnthalpy[j] = s.inlet.H;
        coil.sectionInletPressure[j] = coil.outletPressureMode == 1 ? s.outlet.P + kStartingSectionDrop : s.inlet.P;
        coil.sectionOutletPressure[j] = s.outlet.P;
        s.geometry.boilingForm = 1;
        if (!(s.refrigerantFlow > 0.0)) continue;
        const double At = s.geometry.tubeFlowArea;
        for (int id : s.junctions) {
            gCoil_Junction& jn = coil.junctions[id];
            if (!IsCoilInlet(jn)) continue;
            jn.upstream = jn.downstream = s.inlet;
            jn.massFlux = s.refrigerantFlow / At;
            for (int c : jn.outflow) {
                if (c < 0) continue;
                gCoil_Circuit& cc = coil.circuits[c];
                cc.inlet = s.inlet, cc.outlet = s.outlet;
                // An equal split over the connections, then scaled by the circuit's fraction; a
                // header without connections gives zero and no division.
                cc.massFlux =
                    jn.outflowCount > 0 ? s.refrigerantFlow / (jn.outflowCount * At) * cc.flowFraction : 0.0;
                cc.flowSet = 1;
            }
        }
    }
}

// The first pass: the inlet restrictions move the section inlet pressure
// that the header has to deliver. Header and restrictions are rated in turn
// until they agree (or the trials run out); `Gb` and `hs` leave as the
// header's last mass flux and outlet state.
int SettleInletPressure(gCoil& coil, int section, gCoil_Junction& jn, double At, double Gin, double& Gb, HP& hs,
                        double pair[2])
{
    const gCoil_Section& s = coil.sections[section];
    // A reference, so the new pressure goes straight into the coil's working copy, where
    // EvapInletHeader reads it again.
    double& inletP = coil.sectionInletPressure[section];
    // The header's own pressure drop, renewed at the end of each trial.
    double D = jn.upstream.P - hs.P;
    double P = hs.P + kRestrictionTrialRise;
    for (int trial = 0; trial < kInletPressureTrials; ++trial) {
        double sum = 0.0;
        int n = 0;
        for (int c : jn.outflow) {
            if (c < 0) continue;
            coil.circuits[c].inlet.P = P;
            sum += coil.circuits[c].inletRestriction.DP(Gb * At, MakeHP(hs.H, P));
            ++n;
        }
        if (HXErrLog.ErrFlag != 0) return Fail("EvapCircuit", "Manifold");
        const double mean = n > 0 ? sum / n : 0.0;
        // Checked in the first trial alone. Restrictions that take almost nothing leave the
        // section inlet pressure as it was, and the trial rise is removed from the circuits again.
        if (trial == 0 && std::fabs(mean) < kNegligibleRestrictionDrop) {
            P -= kRestrictionTrialRise;
            for (int c : jn.outflow)
                if (c >= 0) coil.circuits[c].inlet.P = P;
            break;
        }
        // The inlet has to cover every drop in series: an outlet of 600, a starting drop of 30,
        // restrictions of 80 and a header drop of 5 kPa give 715.
        inletP = s.outlet.P + kStartingSectionDrop + mean + D;
        hs = MakeHP(coil.sectionInletEnthalpy[section], inletP);
        // Header changes its flux argument, so each trial starts again from the incoming value.
        Gb = Gin;
        Header(jn, jn.inflowCount, jn.outflowCount, At, Gb, hs, pair);
        if (HXErrLog.ErrFlag != 0) return Fail("EvapCircuit", "Manifold");
        P = hs.P;
        D = inletP - P;
    }
    return 0;
}

// The circuits the header feeds start from its outlet state with their
// shares of its mass flux.
int FeedEvapCircuits(gCoil& coil, int section, const gCoil_Junction& jn, const HP& hs, double Gb,
                     const SolveTexts& texts)
{
    const gCoil_Section& s = coil.sections[section];
    for (int c : jn.outflow) {
        if (c < 0) continue;
        gCoil_Circuit& cc = coil.circuits[c];
        cc.inlet.H = hs.H;
        // Moves the circuit inlet by the amount the computed outlet missed the given one: with 612
        // kPa computed and 600 given, it falls by 12. The circuit pressure is shifted rather than
        // taken from the header, so the restriction settled in the first pass stays in it.
        if (coil.outletPressureMode == 1)
            cc.inlet.P = cc.inlet.P - coil.sectionOutletPressure[section] + s.outlet.P;
        cc.massFlux = Gb * cc.flowFraction;
        // Stricter than the condenser solve: a share of zero is refused too, and the negated test
        // also catches NaN.
        if (!(cc.massFlux > 0.0)) return Fail(texts.reversed, "can not be reversed here");
        cc.flowSet = 1;
        if (cc.outletJunction >= 0) coil.junctions[cc.outletJunction].stateSet = 1;
    }
    return 0;
}

// One coil-inlet header of the section in pass `pass`.
int EvapInletHeader(gCoil& coil, int section, gCoil_Junction& jn, int pass, const SolveTexts& texts)
{
    const gCoil_Section& s = coil.sections[section];
    const double At = s.geometry.tubeFlowArea;
    if (jn.refrigerantCode > 0 && !MakeCurrent(jn.refrigerantCode, coil.tableFolder))
        return Fail(texts.solve, "LetRefrigerant");
    // Comes before the division by inflowCount below.
    if (jn.inflowCount < 1) return Fail("EvapCircuit", "Manifold");
    jn.massFlux = s.refrigerantFlow / At;
    const double Gin = s.refrigerantFlow / (jn.inflowCount * At);
    jn.upstream = MakeHP(coil.sectionInletEnthalpy[section], coil.sectionInletPressure[section]);
    double Gb = Gin;
    HP hs = jn.upstream;
    double pair[2] = {0.0, 0.0};
    Header(jn, jn.inflowCount, jn.outflowCount, At, Gb, hs, pair);
    if (HXErrLog.ErrFlag != 0) return Fail("EvapCircuit", "Manifold");
    // Later passes do not repeat the trials; EvapSectionOutlet corrects the inlet pressure for
    // them.
    if (pass == 1) {
        if (SettleInletPressure(coil, section, jn, At, Gin, Gb, hs, pair) != 0) return -1;
        // The trials may have moved the section inlet pressure, so the upstream state is built
        // anew before the header drop is taken from it.
        jn.upstream = MakeHP(coil.sectionInletEnthalpy[section], coil.sectionInletPressure[section]);
    }
    jn.downstream = hs;
    jn.headerPressureDrop = jn.upstream.P - jn.downstream.P;
    // The pair from Header is not stored for these headers, so in the section totals of
    // Postprocess they add neither charge nor volume.
    jn.headerCharge = jn.headerVolume = 0.0;
    jn.stateSet = jn.distributed = 1;
    return FeedEvapCircuits(coil, section, jn, hs, Gb, texts);
}

// The section's outlet from its coil-outlet headers: the outlet pressure
// the solve carries (relaxed after the first half of the passes) and the
// section's enthalpy leaving.
int EvapSectionOutlet(gCoil& coil, int section, const SolveTexts& texts, double& exitSum)
{
    gCoil_Section& s = coil.sections[section];
    // Starts as the present outlet, so a section without an outlet header keeps its state.
    HP exit = s.outlet;
    if (OutletHeaders(coil, section, texts, exit, exitSum) != 0) return -1;
    double& outletP = coil.sectionOutletPressure[section];
    // Relaxation goes halfway: 610 kPa found and 600 carried give 605, which damps a pressure that
    // swings between passes.
    outletP = coil.airRelaxation == 1 ? 0.5 * (exit.P + outletP) : exit.P;
    // With a given outlet pressure the inlet makes up for the miss: an inlet of 650 with an outlet
    // of 612 instead of 600 becomes 638 for the next pass. Otherwise the inlet stays and the
    // outlet follows the result.
    if (coil.outletPressureMode == 1)
        coil.sectionInletPressure[section] = coil.sectionInletPressure[section] - outletP + s.outlet.P;
    else
        s.outlet.P = outletP;
    s.outlet.H = exit.H;
    return 0;
}

// One section in one pass of the evaporator solve: its inlet headers, the
// march of its circuits, its junction passes and its outlet headers.
int EvapSection(gCoil& coil, int section, int pass, int finalPass, const SolveTexts& texts, double& exitSum,
                int& solved)
{
    gCoil_Section& s = coil.sections[section];
    for (Region r : kZoneTotalOrder) s.geometry.Acc(r) = 0.0;
    // Built from the working copies, because the section's own inlet is updated only after all
    // sections are done.
    HP state = MakeHP(coil.sectionInletEnthalpy[section], coil.sectionInletPressure[section]);
    if (!(s.refrigerantFlow > 0.0)) {
        // Not fed: the refrigerant leaves with its inlet enthalpy (the
        // outlet pressure stays the run's).
        s.outlet.H = coil.sectionInletEnthalpy[section];
        // Returns without raising `solved`, so the section does not enter the mean exit enthalpy.
        return 0;
    }
    if (!MakeCurrent(s.refrigerantCode, coil.tableFolder)) return Fail(texts.solve, "LetRefrigerant");
    ClearFlags(coil);
    for (int id : s.junctions) {
        gCoil_Junction& jn = coil.junctions[id];
        if (IsCoilInlet(jn) && EvapInletHeader(coil, section, jn, pass, texts) != 0) return -1;
    }
    if (coil.Cal_HP(s.geometry, 0, state, finalPass) != 0) return Fail(texts.solve, "Cal_HP(P,0)");
    ClearFlowSet(coil);
    if (JunctionPasses(coil, section, state, finalPass, texts) != 0) return -1;
    if (EvapSectionOutlet(coil, section, texts, exitSum) != 0) return -1;
    ++solved;
    return Balance(coil, section, coil.sectionInletPressure[section], coil.sectionOutletPressure[section], texts);
}

}  // namespace

// Follows the same stages as the condenser solve, but carries inlet and outlet pressures from pass
// to pass as unknowns. `in` and `out` hold temperature and humidity, or concentration in coolant
// mode.
int gCoil::EvapCircuitry(double V, const double in[2], double out[2])
{
    const SolveTexts& texts = kEvapTexts;
    // An early failure leaves the inlet state in `out` rather than whatever the caller had there.
    out[0] = in[0], out[1] = in[1];
    if (buildStatus != 0) return Fail(texts.solve, "Class fails to be constructed");
    const int passLimit = std::max(50, 10 * tubeRows);
    airRelaxation = 0;
    const std::size_t ns = sections.size();
    sectionInletPressure.resize(ns, 0.0);
    sectionOutletPressure.resize(ns, 0.0);
    sectionInletEnthalpy.resize(ns, 0.0);
    double G = 0.0, m = 0.0, h = 0.0, W = 0.0, L = 0.0;
    if (Preprocess(in[0], in[1], V, G, m, h, W, L) != 0) return Fail("StructCond::_Performance", "Preprocess");
    // Follows Preprocess, which rates the sections at the pressures they came in with; in outlet
    // pressure mode 1 this call replaces the inlet pressure.
    SeedEvapSections(*this);
    // Even a one-row coil makes two passes here, the first of which settles the inlet pressure.
    int finalPass = 0;
    double prevH = 1e10, prevHout = 1e10;
    Convergence conv{true, passLimit};
    passesMade = 0;
    // `pass` runs apart from k because Leave sets k back: a one-row coil has k = 1 twice, and the
    // inlet pressure trials must run in the first pass alone.
    for (int k = 1, pass = 1;; ++k, ++pass) {
        passesMade = pass;
        if (DummyCircuits() != 0) return Fail("StructEvap::_Performance", "DummyCircuits");
        double exitSum = 0.0;
        int solved = 0;
        for (std::size_t j = 0; j < ns; ++j)
            if (EvapSection(*this, static_cast<int>(j), pass, finalPass, texts, exitSum, solved) != 0) return -1;
        // Writes the working state back before ClosePass, which reads the sections' enthalpies for
        // the heat balance. In outlet pressure mode 1 the given outlet pressure is left alone.
        for (std::size_t j = 0; j < ns; ++j) {
            sections[j].inlet = MakeHP(sectionInletEnthalpy[j], sectionInletPressure[j]);
            if (outletPressureMode != 1) sections[j].outlet.P = sectionOutletPressure[j];
        }
        PassResult r;
        if (ClosePass(*this, solved, exitSum, prevH, prevHout, in[0], W, h, m, L, finalPass, out[0], out[1], r) != 0)
            return -1;
        double res = r.res;
        if (conv.Leave(k, res, r.u, finalPass, airRelaxation)) {
            airRelaxation = 0;
            return Tolerance(texts.solve, res, 0.02);
        }
        prevH = r.H;
        prevHout = r.hout;
    }
}
