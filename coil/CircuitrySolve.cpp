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
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "coil/gCoil.h"
#include "correlations/Condensing.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

bool IsMiddle(const gCoil_Junction& j)
{
    return !j.inflow.empty() && !j.outflow.empty() && j.inflow[0] >= 0 && j.outflow[0] >= 0;
}

bool Positive(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

double gCoil::AirMassFlux(double airMassFlow)
{
    const double face = frontSegmentCount * geometry.minFlowAreaPerSegment;
    if (!Positive(face)) {
        HXErrLog.RaiseError("gCoil::AirMassFlux", "front flow area");
        return -1.0;
    }
    if (uniformInletFlow == 0 && Positive(frontWeightSum)) {
        for (gCoil_Tube& t : tubes) {
            if (t.row != 0) continue;
            for (gCoil_Segment& g : t.segments)
                g.airMassFlux = g.airFlowWeight * airMassFlow / frontWeightSum / geometry.minFlowAreaPerSegment;
        }
    }
    return airMassFlow / face;
}

void gCoil::DistributeAirFlux(double airFlux)
{
    if (rowAirFlux.size() < static_cast<std::size_t>(std::max(tubeRows, 0))) rowAirFlux.assign(tubeRows, 0.0);
    for (int r = 0; r < tubeRows; ++r) {
        double sum = 0.0;
        int count = 0;
        for (gCoil_Tube& t : tubes) {
            if (t.row != r) continue;
            for (std::size_t s = 0; s < t.segments.size(); ++s) {
                double& G = t.segments[s].airMassFlux;
                if (r == 0) {
                    if (uniformInletFlow == 1) G = airFlux;
                } else {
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
        const double mean = t.row >= 0 && t.row < tubeRows ? rowAirFlux[t.row] : 0.0;
        for (gCoil_Segment& g : t.segments) g.airMassFlux = Positive(mean) ? airFlux * g.airMassFlux / mean : 0.0;
    }
}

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
            g.airInRH = coolant ? RH : g.boundarySecond;
            const double hs = WairH(g.airInT, g.airInRH);
            const double Ws = HXErrLog.ErrFlag == 0 ? WairHumidityRatio(g.airInT, g.airInRH) : 0.0;
            if (HXErrLog.ErrFlag != 0) {
                HXErrLog.RaiseError("CondCircuit201", "hao");
                return -1;
            }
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

int gCoil::AirParaInitialization(double T, double RH, double W, double h)
{
    if (airInitialization != 1) return 0;
    const bool coolant = CoolantDefinition.IsCoolantMode();
    TPPair mean{T, RH};
    if (uniformInletState != 1) {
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
            g.airOutW = g.airInW;
            g.airOutH = g.airInH;
        }
    return 0;
}

int gCoil::OutletAverageWH(double Win, double hin, double dhAir, double& Wout, double& hout, int finalPass)
{
    if (segmentModel != 8 && finalPass == 1 && (orientation == 0 || CoolantDefinition.IsCoolantMode())) {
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
        if (circuit.equalNumber >= 0) continue;
        for (int id : circuit.tubes) {
            const gCoil_Tube& t = tubes[id];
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
        const std::size_t k = e >= 0 && static_cast<std::size_t>(e) < nc ? static_cast<std::size_t>(e) : c;
        G += circuitAirFlux[k], GW += circuitAirW[k], GH += circuitAirH[k];
    }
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

bool gCoil::SectionDistributed(int section) const
{
    if (section < 0 || static_cast<std::size_t>(section) >= sections.size()) return true;
    for (int id : sections[section].junctions) {
        const gCoil_Junction& j = junctions[id];
        if (IsMiddle(j) && j.distributed == 0) return false;
    }
    return true;
}

bool gCoil::JunctionReady(int junction) const
{
    if (junction < 0 || static_cast<std::size_t>(junction) >= junctions.size()) return false;
    const gCoil_Junction& j = junctions[junction];
    if (j.stateSet != 1 || j.distributed != 0) return false;
    for (int c : j.inflow)
        if (c >= 0 && circuits[c].flowFraction >= 0.0 && circuits[c].solved == 0) return false;
    for (int c : j.outflow)
        if (c >= 0 && circuits[c].flowFraction < 0.0 && circuits[c].solved == 0) return false;
    return true;
}

double gCoil::LatentHeat(double P) const
{
    if (P > 0.85 * RefrDefinition.GetCriticalPressure()) return 120000.0;
    const double hg = PropertyTXPth(1, MakeTXP(0.0, 1.0, P), true);
    const double hf = HXErrLog.ErrFlag == 0 ? PropertyTXPth(1, MakeTXP(0.0, 0.0, P), true) : 0.0;
    if (HXErrLog.ErrFlag != 0) {
        HXErrLog.RaiseError("StructCond::_Performance", "hfg");
        return -1.0;
    }
    return hg - hf;
}

int gCoil::InitializeHeatTransfer(CoilDimension& g, double P)
{
    if (g.tubeType < -1) return 0;
    double Pt = orientation == 1 ? P + 20.0 : P - 50.0;
    if (Pt < 10.0) Pt = P;
    const double T = PropertyTXPth(0, MakeTXP(0.0, 0.5, Pt), false);
    if (HXErrLog.ErrFlag != 0) return -1;
    if (orientation == 0) ConvCoeffInside(MakeTXP(T, 0.5, Pt), 500.0, g.innerDiameter, g);
    return HXErrLog.ErrFlag != 0 ? -1 : 0;
}

namespace {

int Fail(const char* location, const char* message)
{
    HXErrLog.RaiseError(location, message);
    return -1;
}

bool MakeCurrent(int code, const std::string& folder)
{
    return RefrDefinition.LetRefrigerant(code, folder) == 0 && HXErrLog.ErrFlag == 0;
}

}  // namespace

int gCoil::Preprocess(double T, double RH, double V, double& airFlux, double& airMassFlow, double& h, double& W,
                      double& latentHeat)
{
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
    const double meanP = n > 0 ? sumP / n : allP / static_cast<double>(sections.size());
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
        int g = 0;
        for (const gCoil_Circuit& c : circuits)
            if (c.section == static_cast<int>(j) && c.equalNumber != -2) ++g;
        for (gCoil_Circuit& c : circuits) {
            if (c.section != static_cast<int>(j)) continue;
            const int ports =
                c.tubes.empty() || tubes[c.tubes[0]].segments.empty() ? 1 : tubes[c.tubes[0]].segments[0].portCount;
            c.twoPhaseLength = c.tubeCount * s.geometry.segmentLength * segmentsPerTube * ports;
            c.twoPhaseHeat = g > 0 ? 0.8 * (s.refrigerantFlow / g) * latentHeat : 0.0;
        }
    }
    // The wavy-flow boundary of the condensing map is found anew by each
    // sweep of trial calls.
    ResetCondFlowPatternMinimum();
    for (gCoil_Section& s : sections) {
        if (!(s.refrigerantFlow > 0.0)) continue;
        if (!MakeCurrent(s.refrigerantCode, tableFolder)) return Fail("gCoil::Preprocess", "LetRefrigerant");
        if (s.inlet.P < RefrDefinition.GetCriticalPressure() && InitializeHeatTransfer(s.geometry, s.inlet.P) != 0)
            return Fail("StructCond::_Performance", "InitializeHeatTransfer");
    }
    sections[0].geometry.work[0] = T;
    sections[0].geometry.work[1] = RH;
    sections[0].geometry.airMassFlux = airFlux;
    for (gCoil_Junction& j : junctions) {
        j.upstream = MakeHP(kUnsetValue, kUnsetValue);
        j.downstream = MakeHP(kUnsetValue, kUnsetValue);
    }
    return 0;
}

int gCoil::Postprocess(double T, double W, double h, double dhAir, double& Wout, double& hout, double& Tout,
                       double& RHout, int finalPass)
{
    for (std::size_t j = 0; j < sections.size(); ++j) {
        gCoil_Section& s = sections[j];
        s.charge = 0.0;
        s.innerVolume = 0.0;
        if (!(s.refrigerantFlow > 0.0)) continue;
        for (const gCoil_Circuit& c : circuits)
            if (c.section == static_cast<int>(j)) s.charge += c.charge, s.innerVolume += c.innerVolume;
        for (int id : s.junctions) s.charge += junctions[id].headerCharge, s.innerVolume += junctions[id].headerVolume;
    }
    if (sections[0].geometry.finType == 202) {
        Wout = W;
        hout = h;
    } else if (OutletAverageWH(W, h, dhAir, Wout, hout, finalPass) != 0) {
        return Fail("StructCond::_Performance", "OutletAverageWH");
    }
    const TPPair out = WHtoTP(WHPair{Wout, hout}, TPPair{T - 5.0, 0.8});
    if (HXErrLog.ErrFlag != 0) return Fail("StructCond::_Performance", "WHtoTP");
    Tout = out.T;
    RHout = std::min(out.RH, 0.99);
    airInitialization = 1;
    balancePressure = 0;
    return 0;
}
