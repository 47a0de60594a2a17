// Restriction pressure drops and the pressure balances that split a
// section's refrigerant flow between its circuits.
//
// A circuit's flow resistance K = (inlet - outlet pressure) / G^2 comes from
// its last march; the balances move the junction pressures until the fluxes
// G = sqrt(dP / K) that the circuits then carry add up at every junction.

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ErrLog.h"
#include "coil/CoilRegistry.h"
#include "coil/gCoil.h"
#include "correlations/BendAndHeader.h"
#include "correlations/InTubeFriction.h"
#include "numerics/NRSolve.h"
#include "properties/FluidView.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {
// The coil's refrigerant: the fluid the property front end has selected.
constexpr fluid::Selected kFluid{};

// No restriction passes more than this drop, fixed values included.
constexpr double kMaxRestrictionDrop = 300.0;
// Below this the flow of a circuit is taken as this (kPa per K), so that the
// square root and its derivative stay finite.
constexpr double kMinDriving = 1e-6;

enum class JunctionKind { CoilInlet, Middle, CoilOutlet };

JunctionKind KindOf(const gCoil_Junction& j)
{
    if (!j.inflow.empty() && j.inflow[0] < 0) return JunctionKind::CoilInlet;
    if (!j.outflow.empty() && j.outflow[0] < 0) return JunctionKind::CoilOutlet;
    return JunctionKind::Middle;
}

}  // namespace

double gCoil_FlowRestriction::DP(double m, HP state) const
{
    const double D = diameter, L = length;
    if (D <= 0.0 || L <= 0.0) {
        double dp = 0.0;
        if (fixedDrop > -100.0)
            dp = fixedDrop;
        else if (dropCoefficient > -990.0)
            dp = dropCoefficient * m * m;
        return std::min(dp, kMaxRestrictionDrop);
    }
    const double pi = std::acos(-1.0);
    const double G = m / (pi * D * D / 4.0);
    const double factor = dropCoefficient > 0.0 ? dropCoefficient : 1.0;
    double dp = 0.0;
    double Pmid = state.P;
    // The drop is rated at the restriction's mean pressure, found by four
    // passes from the inlet.
    for (int pass = 0; pass < 4; ++pass) {
        const TXP s = kFluid.State(Pmid, state.H);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("gCoil_FlowRestriction::DP", "HPtoTXPref");
            return 0.0;
        }
        const double x = s.X;
        if (x > 0.999 || x < 0.001) {
            dp = FricDPSP_Smooth(s, G, D, L);
        } else {
            const double tp = FricDPTP_SmoothMethod(s, G, D, L, 0);
            dp = tp;
            if (x <= 0.05) {
                const double dp0 = FricDPSP_Smooth(MakeTXP(s.T, 0.0, s.P), G, D, L);
                dp = dp0 + (tp - dp0) * x / 0.05;
            } else if (x >= 0.95) {
                const double dp1 = FricDPSP_Smooth(MakeTXP(s.T, 1.0, s.P), G, D, L);
                dp = dp1 + (tp - dp1) * (1.0 - x) / 0.05;
            }
        }
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("gCoil_FlowRestriction::DP", "cal DP");
            return 0.0;
        }
        dp = std::min(dp * factor, kMaxRestrictionDrop);
        Pmid = state.P - dp / 2.0;
    }
    return std::min(dp, kMaxRestrictionDrop);
}

bool gCoil::InBalance(int c) const
{
    if (c < 0 || c >= static_cast<int>(circuits.size())) return false;
    const gCoil_Circuit& k = circuits[c];
    if (k.equalNumber == -2 || k.storedEqualNumber == -2) return false;
    return std::isfinite(k.flowResistance) && k.flowResistance > 0.0;
}

namespace {

// The flow fractions of a junction's circuits in the balance: each G over
// the mean G of those circuits; the others keep theirs.
void SetFractions(gCoil& coil, const std::vector<int>& list, double sign, bool onlySigned)
{
    double S = 0.0;
    int N = 0;
    for (int c : list) {
        if (!coil.InBalance(c)) continue;
        const double g = sign * coil.circuits[c].massFlux;
        if (onlySigned && g < 0.0) continue;
        S += g;
        ++N;
    }
    if (N == 0 || !(S > 0.0)) return;
    for (int c : list) {
        if (!coil.InBalance(c)) continue;
        const double g = sign * coil.circuits[c].massFlux;
        if (onlySigned && g < 0.0) continue;
        coil.circuits[c].flowFraction = coil.circuits[c].massFlux / (S / N);
    }
}

// The mass fluxes of a list of circuits summed; circuits out of the balance
// count with the flux they keep.
double SumFlux(const gCoil& coil, const std::vector<int>& list)
{
    double s = 0.0;
    for (int c : list)
        if (c >= 0 && c < static_cast<int>(coil.circuits.size())) s += coil.circuits[c].massFlux;
    return s;
}

// Relative imbalance (in - out) / in; 0 when nothing flows in.
double Imbalance(double in, double out) { return in > 0.0 ? (in - out) / in : 0.0; }

// One junction of the three-junction balance at trial upstream pressure p:
// its inflow circuits' fluxes from the pressure difference they see, its
// mass flux and its downstream state after the header. False after a row.
bool EvaluateJunction(gCoil& coil, gCoil_Junction& j, double p, double Pmin, double tubeArea)
{
    j.upstream.P = p;
    double sum = 0.0;
    int count = 0;
    for (int c : j.inflow) {
        if (c < 0 || c >= static_cast<int>(coil.circuits.size())) continue;
        gCoil_Circuit& k = coil.circuits[c];
        if (coil.InBalance(c) && k.inletJunction >= 0 && k.inletJunction < static_cast<int>(coil.junctions.size())) {
            const double dp = coil.junctions[k.inletJunction].downstream.P - p;
            k.massFlux = std::sqrt(std::max(kMinDriving, dp / k.flowResistance));
        }
        sum += k.massFlux;
        ++count;
    }
    j.massFlux = sum;
    double G = count > 0 ? sum / count : 0.0;
    HP state = MakeHP(j.upstream.H, p);
    if (p > Pmin + 100.0) {
        double scratch[2] = {0.0, 0.0};
        CondMan(j.fixedHeaderDrop, j.headerDropCoefficient, j.headerDiameter, j.headerLength, j.inflowCount,
                j.outflowCount, tubeArea, G, state, scratch);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("gCoil::BalanceDPs", "Header in");
            return false;
        }
    }
    j.downstream = state;
    return true;
}

}  // namespace

int gCoil::BalanceDPs(CoilDimension& geometry, double Pin, double dPsec, int section)
{
    if (section < 0 || section >= static_cast<int>(sections.size())) return 0;
    const std::vector<int>& list = sections[section].junctions;
    std::vector<int> inlets, middles, outlets;
    for (int id : list) {
        if (id < 0 || id >= static_cast<int>(junctions.size())) continue;
        switch (KindOf(junctions[id])) {
        case JunctionKind::CoilInlet: inlets.push_back(id); break;
        case JunctionKind::Middle: middles.push_back(id); break;
        case JunctionKind::CoilOutlet: outlets.push_back(id); break;
        }
    }
    if (inlets.empty() && middles.empty() && outlets.empty()) return 0;
    const double Pmin = RefrDefinition.GetLowerPressure();
    const double At = geometry.channelFlowArea;

    // Stage 1: the pressure of the middle junctions, so that the circuits
    // leaving the coil inlet carry its flow.
    double p = Pin;
    if (!middles.empty()) {
        double lo = std::max(Pmin, Pin - 3.0 * dPsec), hi = Pin;
        p = 0.5 * (lo + hi);
        for (int pass = 1;; ++pass) {
            for (int id : middles)
                if (!EvaluateJunction(*this, junctions[id], p, Pmin, At)) return -1;
            double r = 0.0;
            for (int id : inlets) {
                if (std::fabs(hi - lo) < 1e-6) {
                    r = 0.0;
                    lo = p;
                } else {
                    r = Imbalance(junctions[id].massFlux, SumFlux(*this, junctions[id].outflow));
                    (r > 0.0 ? hi : lo) = p;
                }
                p = 0.5 * (hi + lo);
            }
            if (std::fabs(r) <= 1e-6) break;
            if (pass >= 60) {
                HXErrLog.RaiseError("StructCond::BalanceDPs", "Max Iter1");
                return -1;
            }
        }
    }

    // Stage 2: the coil-outlet pressure, so that what enters the junctions
    // before it leaves through their circuits.
    double lo, hi;
    if (!middles.empty()) {
        hi = p;
        lo = std::max(Pmin, p - 2.0 * dPsec);
    } else {
        hi = Pin;
        lo = std::max(Pmin, Pin - 3.0 * dPsec);
    }
    const std::vector<int>& feeding = middles.empty() ? inlets : middles;
    double p2 = 0.5 * (hi + lo);
    for (int pass = 1;; ++pass) {
        for (int id : outlets)
            if (!EvaluateJunction(*this, junctions[id], p2, Pmin, At)) return -1;
        double T = 0.0, S = 0.0;
        for (int id : feeding) {
            T += junctions[id].massFlux;
            S += SumFlux(*this, junctions[id].outflow);
        }
        double r = 0.0;
        if (std::fabs(hi - lo) < 1e-6) {
            lo = p2;
        } else {
            r = Imbalance(T, S);
            (r > 0.0 ? hi : lo) = p2;
        }
        p2 = 0.5 * (hi + lo);
        if (std::fabs(r) <= 1e-6) break;
        if (pass >= 60) {
            HXErrLog.RaiseError("StructCond::_CondCircuit", "Max Iter2");
            return -1;
        }
    }

    for (int id : list) {
        if (id < 0 || id >= static_cast<int>(junctions.size())) continue;
        const gCoil_Junction& j = junctions[id];
        if (j.outflow.empty() || j.outflow[0] < 0) continue;
        SetFractions(*this, j.outflow, 1.0, false);
    }
    return 0;
}

namespace {

// The circuit's flux in the multi-junction balance: signed, so that a
// circuit may run backwards; `w` the derivative weight |v|^-1/2 / K used by
// the Jacobian, |v| floored so that a circuit without a pressure difference
// keeps a finite weight.
double SignedFlux(const gCoil& coil, const gCoil_Circuit& k, double& w)
{
    const double v = (coil.junctions[k.inletJunction].downstream.P - coil.junctions[k.outletJunction].upstream.P) /
                     k.flowResistance;
    w = 1.0 / (std::sqrt(std::max(kMinDriving, std::fabs(v))) * k.flowResistance);
    return v >= 0.0 ? std::sqrt(v) : -std::sqrt(-v);
}

bool HasEnds(const gCoil& coil, int c)
{
    const gCoil_Circuit& k = coil.circuits[c];
    const int nj = static_cast<int>(coil.junctions.size());
    return k.inletJunction >= 0 && k.inletJunction < nj && k.outletJunction >= 0 && k.outletJunction < nj;
}

// Adds sign * G_c of each balanced circuit of `list` to a flow row: the
// residual, or the Jacobian entries of row i.
void FlowTerms(gCoil& coil, const std::vector<int>& list, double sign, double* residual, double* J, int n, int i)
{
    for (int c : list) {
        if (c < 0 || c >= static_cast<int>(coil.circuits.size())) continue;
        gCoil_Circuit& k = coil.circuits[c];
        if (!coil.InBalance(c) || !HasEnds(coil, c)) {
            if (residual) *residual += sign * k.massFlux;
            continue;
        }
        double w;
        const double G = SignedFlux(coil, k, w);
        if (residual) {
            k.massFlux = G;
            *residual += sign * G;
        }
        if (J) {
            const int down = coil.junctions[k.inletJunction].balanceSlot[1];
            const int up = coil.junctions[k.outletJunction].balanceSlot[0];
            if (down >= 0) J[i + n * down] += sign * w;
            if (up >= 0) J[i + n * up] -= sign * w;
        }
    }
}

}  // namespace

// Rows: one flow row per coil-inlet and middle junction, then one pressure
// row per junction, along the section's junction list.
void gCoil::BalanceResiduals(int section, double* F)
{
    const std::vector<int>& list = sections[section].junctions;
    int row = 0;
    for (int id : list) {
        gCoil_Junction& j = junctions[id];
        const JunctionKind kind = KindOf(j);
        if (kind == JunctionKind::CoilOutlet) continue;
        double r = kind == JunctionKind::CoilInlet ? j.massFlux : 0.0;
        if (kind == JunctionKind::Middle) FlowTerms(*this, j.inflow, 1.0, &r, nullptr, 0, 0);
        FlowTerms(*this, j.outflow, -1.0, &r, nullptr, 0, 0);
        F[row++] = r;
    }
    for (int id : list) {
        const gCoil_Junction& j = junctions[id];
        F[row++] = j.upstream.P - j.downstream.P - j.headerPressureDrop;
    }
}

void gCoil::BalanceJacobian(int section, int n, double* J)
{
    std::fill(J, J + static_cast<std::size_t>(n) * n, 0.0);
    const std::vector<int>& list = sections[section].junctions;
    int row = 0;
    for (int id : list) {
        gCoil_Junction& j = junctions[id];
        const JunctionKind kind = KindOf(j);
        if (kind == JunctionKind::CoilOutlet) continue;
        if (kind == JunctionKind::Middle) FlowTerms(*this, j.inflow, 1.0, nullptr, J, n, row);
        FlowTerms(*this, j.outflow, -1.0, nullptr, J, n, row);
        ++row;
    }
    for (int id : list) {
        const gCoil_Junction& j = junctions[id];
        if (j.balanceSlot[0] >= 0) J[row + n * j.balanceSlot[0]] = 1.0;
        if (j.balanceSlot[1] >= 0) J[row + n * j.balanceSlot[1]] = -1.0;
        ++row;
    }
}

void gCoil::BalanceCallback(int* n, const double* x, double* F, double* J, int* /*ldJ*/, int* mode, void* user,
                            int* status)
{
    gCoil& coil = GetCoilObject(*static_cast<const int*>(user));
    const int s = coil.balancingSection;
    *status = 0;
    for (int id : coil.sections[s].junctions) {
        gCoil_Junction& j = coil.junctions[id];
        if (j.balanceSlot[0] >= 0) j.upstream.P = x[j.balanceSlot[0]];
        if (j.balanceSlot[1] >= 0) j.downstream.P = x[j.balanceSlot[1]];
    }
    if (*mode == 1)
        coil.BalanceResiduals(s, F);
    else
        coil.BalanceJacobian(s, *n, J);
}

int gCoil::BalanceMultiDPs(int section)
{
    if (section < 0 || section >= static_cast<int>(sections.size())) return 0;
    gCoil_Section& sec = sections[section];
    for (int id : sec.junctions) {
        if (id < 0 || id >= static_cast<int>(junctions.size())) {
            HXErrLog.RaiseError("gCoil::BalanceMultiDPs", "NR solver failed");
            return -1;
        }
    }
    balancingSection = section;
    int n = 2 * static_cast<int>(sec.junctions.size()) - 1;
    if (n < 1) return 0;
    for (std::vector<double>& b : sec.balance)
        if (static_cast<int>(b.size()) < n) b.resize(static_cast<std::size_t>(n), 0.0);
    std::fill(sec.balance[0].begin(), sec.balance[0].begin() + n, 0.0);
    std::fill(sec.balance[1].begin(), sec.balance[1].begin() + n, 0.0);
    for (int id : sec.junctions) junctions[id].balanceSlot[0] = junctions[id].balanceSlot[1] = -1;

    int k = 0;
    for (int id : sec.junctions) {
        gCoil_Junction& j = junctions[id];
        const JunctionKind kind = KindOf(j);
        const bool upstreamFixed = kind == JunctionKind::CoilInlet && orientation == 0;
        const bool downstreamFixed = kind == JunctionKind::CoilOutlet && orientation == 1;
        if (!upstreamFixed && k < n) {
            j.balanceSlot[0] = k;
            sec.balance[0][k++] = j.upstream.P;
        }
        if (!downstreamFixed && k < n) {
            j.balanceSlot[1] = k;
            sec.balance[0][k++] = j.downstream.P;
        }
    }
    if (k != n) {
        // Variables and rows agree only with one coil inlet and one outlet.
        HXErrLog.RaiseError("gCoil::BalanceMultiDPs", "NR solver failed");
        return -1;
    }

    double tolerance = 0.001;
    int id = coilId, stop = 0, option = 1, limit = 300;
    const int result = NRSolve(&gCoil::BalanceCallback, &n, sec.balance[0].data(), sec.balance[1].data(), &tolerance,
                               &id, &stop, &option, &limit);
    if (result != kNRConverged) {
        HXErrLog.RaiseError("gCoil::BalanceMultiDPs", "NR solver failed");
        return -1;
    }
    FractionsFromBalance(section);
    return 0;
}

void gCoil::FractionsFromBalance(int section)
{
    for (int id : sections[section].junctions) {
        const gCoil_Junction& j = junctions[id];
        const JunctionKind kind = KindOf(j);
        if (kind == JunctionKind::CoilOutlet) continue;
        if (kind == JunctionKind::CoilInlet) {
            SetFractions(*this, j.outflow, 1.0, false);
            continue;
        }
        // A middle junction: the circuits it feeds, forwards through its
        // outflow and backwards through its inflow.
        double S = 0.0;
        int N = 0;
        for (int c : j.outflow)
            if (InBalance(c) && circuits[c].massFlux >= 0.0) S += circuits[c].massFlux, ++N;
        for (int c : j.inflow)
            if (InBalance(c) && circuits[c].massFlux < 0.0) S -= circuits[c].massFlux, ++N;
        if (N == 0 || !(S > 0.0)) continue;
        for (int c : j.outflow)
            if (InBalance(c) && circuits[c].massFlux >= 0.0) circuits[c].flowFraction = circuits[c].massFlux / (S / N);
        for (int c : j.inflow)
            if (InBalance(c) && circuits[c].massFlux < 0.0) circuits[c].flowFraction = circuits[c].massFlux / (S / N);
    }
}
