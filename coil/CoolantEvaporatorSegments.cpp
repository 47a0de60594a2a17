/*
 * Rates one refrigerant tube segment that takes up heat from a coolant stream or from a tank
 * around it. The whole-segment function fixes the outside coefficient, the coolant specific heat
 * and the inlet context once, then calls the length function to rate trial lengths and to find
 * where evaporation ends. In parallel flow and in a tank the sub-regions are solved in the
 * refrigerant's direction; in counter flow the coolant temperature between two sub-regions is
 * iterated. State travels in SegLContext records with their own geometry copy, so accumulators and
 * reported coefficients must be written back to the caller's CoilDimension at the end.
 */
#include "coil/CoolantEvaporatorSegments.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "coil/SegmentCommon.h"
#include "coil/EvaporatorSegments.h"
#include "correlations/BendAndHeader.h"
#include "correlations/Coolant.h"
#include "correlations/Effectiveness.h"
#include "correlations/InTubeFriction.h"
#include "correlations/PCM.h"
#include "numerics/RootFinders.h"
#include "properties/FluidView.h"
#include "properties/aircoolant/WairPropertyFunctions.h"

namespace {
// The coil's refrigerant: the fluid the property front end has selected.
constexpr fluid::Selected kFluid{};
}  // namespace

using namespace CondSegment;

namespace {

constexpr const char* kLocation = "CoolantEvap_SegL_Eeffectiveness";

// A tank keeps one temperature along the segment, has its own resistance formula and still
// exchanges heat when the coolant flux is zero, so many branches below depend on this test.
bool IsTank(const CoilDimension& cd) { return cd.finType == FinType::TubeInCoolant; }
// These two fin types accept an outside coefficient from the caller, and they also change what the
// whole-segment function returns: the UA instead of the inside coefficient.
bool CallerCoefficient(const CoilDimension& cd)
{
    return cd.finType == FinType::PlateCallerCoeff || cd.finType == FinType::TubeInTubeCallerCoeff;
}

// The value differs between call sites, and the 0.0 used for some failures would look like an
// exact root to a search. Only the error flag tells a failure from a result.
double Fail(const char* message, double value)
{
    HXErrLog.RaiseError(kLocation, message);
    return value;
}

}  // namespace

// Two fixed passes, without a convergence test: the first takes properties at the inlet, the
// second at the mean of the inlet and the first pass's outlet. The results go into the context, so
// after a search it describes the last length tried, which need not be the root.
double CoolantEvap_SegL_Eeffectiveness(double x, void* context)
{
    SegLContext& c = *static_cast<SegLContext*>(context);
    CoilDimension& cd = c.cd;
    const TXP in = kFluid.State(c.PIn, c.hIn);
    if (HXErrLog.ErrFlag) return Fail("TXPi", -1.0);
    const double xIn = in.X;
    const double L = cd.segmentLength;
    const double mr = c.Gr * cd.channelAreaCopy;
    const double mc = c.outsideFlux * cd.minFlowAreaPerSegment;
    const bool tank = IsTank(cd);
    const bool twoPhase = xIn > 0.0 && xIn < 1.0;
    const double Tc = c.outsideT;
    const double Ab = cd.primarySurfacePerSegment;
    const double ho = c.hDry;
    // Without an outside coefficient the huge resistance stands in for a division by zero and lets
    // practically no heat through. The tank formula below does not use Ro.
    const double Ro = ho > 0.0 ? 1.0 / (ho * Ab) : 1e10;
    cd.airSideResistance = Ro;
    cd.workCoeff[WorkCoeff::EvapAirCoeff] = ho;
    cd.airMassFlux = c.outsideFlux;
    const double insideFactor = xIn > 0.999 ? cd.F6 : cd.F2;
    const double frictionFactor = xIn > 0.999 ? cd.F7 : cd.F3;

    double hOut = c.hIn, POut = c.PIn, R = 0.0, dh = 0.0;
    TXP current = in;
    // A zero length skips the passes: the outlet equals the inlet, UA is 0, and the residual is
    // that of the inlet state. It also keeps L / x finite.
    if (x != 0.0) {
        // The resistances are those of the full segment, and a shorter piece has proportionally
        // less surface. With L = 0.4 and x = 0.1 the scale is 4, so R is four times the segment's.
        const double scale = L / x;
        double dPa = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            const double hi = ConvCoeffEvapInside(current, c.Gr, cd) * insideFactor;
            if (HXErrLog.ErrFlag || !(hi > 0.0)) return Fail("hi", 0.0);
            cd.workCoeff[WorkCoeff::LastInsideCoeff] = hi;
            const double Ri = 1.0 / (hi * cd.insideSurfacePerSegment);
            if (tank) {
                // Natural convection of the tank's material over the fin
                // depth; a negative fin pitch marks a phase-change material.
                double J = units::exact::kMPerFt / cd.finPitch;
                if (J < 0.0) J = ConvCoeff_PCM(Tc, Tc + 1.0, Tc - 1.0);
                const double wallFactor = xIn >= 0.9999 ? cd.F5 : cd.F1;
                R = (cd.wallResistance * wallFactor + Ri / cd.F4 +
                     cd.finThickness / (cd.finDepth * L * cd.finConductivity) + 1.0 / (5.678 * J * cd.finDepth * L)) *
                    scale;
            } else {
                R = (cd.wallResistance + Ro + Ri) * scale;
            }
            if (twoPhase) {
                if (tank) {
                    // Both sides are taken at constant temperature here, so the full difference
                    // acts over R and no effectiveness is needed.
                    dh = (Tc - current.T) / (R * mr);
                } else {
                    dh = CmineCrossFlow(R, mr, mc, current, Tc, c.outsideCp) * (Tc - current.T) / mr;
                }
            } else {
                double cmine;
                // The coolant flow of 1e10 makes the outside capacity practically unlimited, so
                // the tank temperature does not move as the vapour or liquid warms.
                if (tank)
                    cmine = CmineCrossFlow(R, mr, 1e10, current, Tc, c.outsideCp);
                else if (c.flowArrangement == 1)
                    cmine = CmineParallelFlowCp(R, mr, mc, current, Tc, c.outsideCp);
                else
                    cmine = CmineCounterFlowCp(R, mr, mc, current, Tc, c.outsideCp);
                // Single-phase effectiveness refers to the difference between the two inlet
                // temperatures, hence in.T in both passes, while the two-phase branch follows the
                // saturation temperature of the current mean state.
                dh = cmine * (Tc - in.T) / mr;
            }
            if (HXErrLog.ErrFlag) return Fail("q_dry", 0.0);
            if (tank) dh = std::max(dh, 0.0);
            hOut = c.hIn + dh;
            if (tank && xIn > 0.9999) {
                // Vapour in a tank is not heated past the tank temperature.
                const double hMax = kFluid.StateH(MakeTXP(Tc, 1.0, in.P));
                if (HXErrLog.ErrFlag) return Fail("TXPi", -1.0);
                hOut = std::min(hOut, hMax);
                // The heat is taken again from the limited outlet, so that the friction call sees
                // the same enthalpy rise as the outlet state.
                dh = hOut - c.hIn;
            }
            const double dPf = FricDP(current, mr / cd.channelAreaCopy, dh, cd) * frictionFactor * x / L;
            if (HXErrLog.ErrFlag) return Fail("DP_FR", -1.0);
            if (xIn > 0.05 && xIn < 0.99) {
                PreAccRecord r;
                r.dPf = dPf, r.Pin = in.P, r.hout = hOut, r.G = c.Gr, r.xin = xIn;
                // The acceleration drop needs a starting value: a tenth of the friction drop in
                // the first pass, the first pass's own result in the second.
                dPa = PreAcc(pass == 0 ? 0.1 * dPf : dPa, r) * cd.F3;
                if (HXErrLog.ErrFlag) return Fail("(Preacc)", -1.0);
            } else {
                dPa = 0.0;
            }
            POut = c.PIn - dPf - dPa;
            // This mean state feeds the second pass, and after the last pass it is the state at
            // which the charge is computed.
            current = kFluid.State(0.5 * (c.PIn + POut), 0.5 * (c.hIn + hOut));
            if (HXErrLog.ErrFlag) return Fail("TXPref", -1.0);
        }
    }

    double res, moved;
    if (!EvapSegment::LineResidual(hOut, POut, xIn, c.tolerance, kLocation, res, moved)) return -1.0;
    c.airOutW = c.airInW;
    // Heat balance on the coolant: a refrigerant rise of 20000 J/kg at 0.01 kg/s is 200 W, which
    // lowers 0.1 kg/s of coolant by 2000 J/kg.
    c.airOutH = mc > 0.0 ? c.airInH - (hOut - c.hIn) * mr / mc : c.airInH;
    c.wet = 0;
    c.hOut = hOut;
    c.POut = POut;
    c.length = x;
    c.UA = x > 0.0 && R > 0.0 ? 1.0 / R : 0.0;
    c.twoPhaseHeat = twoPhase ? (hOut - c.hIn) * mr : 0.0;
    if (!SubRegionCharge(c, current, x * cd.channelFlowArea)) return -1.0;
    // Dividing by 1000 keeps the sign and the root, but a fixed threshold on the returned value
    // then admits a residual a thousand times larger: 0.5 comes back as 0.0005.
    return tank ? res / 1000.0 : res;
}

namespace {

// Coolant inlet data for the heat balances. The concentration here belongs to the enthalpy pair
// coolantInCH; the one used for the coefficients comes separately from coolantIn.
struct CoolantStream {
    double hIn = 0.0;   // coolant inlet enthalpy
    double mc = 0.0;
    double mr = 0.0;
    double conc = 0.0;  // for the coolant's enthalpy and temperature
    double Tc = 0.0;
};

// The coolant temperature after the refrigerant has taken q [W] from it.
bool CooledTemperature(const CoolantStream& s, double q, const char* location, double& T)
{
    // With no coolant flow there is no balance to divide by, so the inlet temperature is kept.
    if (!(s.mc > 0.0)) {
        T = s.Tc;
        return true;
    }
    T = WHtoTP(WHPair{s.conc, s.hIn - q / s.mc}, TPPair{s.Tc, s.conc}).T;
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(location, "WHtoTP");
        return false;
    }
    return true;
}

// Hook for parallel flow: the coolant reaching the next sub-region has already served the earlier
// ones. Their heats are summed and taken from the coolant inlet each time, so property errors do
// not build up from step to step.
bool ParallelCoolant(SegLContext& next, const SegLContext* done, int doneCount, void* user)
{
    const CoolantStream& s = *static_cast<const CoolantStream*>(user);
    double q = 0.0;
    for (int i = 0; i < doneCount; ++i) q += (done[i].hOut - done[i].hIn) * s.mr;
    return CooledTemperature(s, q, "CoolantEvapTubeWholeSeg", next.outsideT);
}

}  // namespace

// On success ref and the coolant outlet hold the outlet states and cv the summed charge and
// volume. Failures return 0.0, possibly after cd has been partly updated.
double CoolantEvapTubeWholeSeg(double Gr, double ref[2], double Gc, const double coolantIn[2],
                               const double coolantInCH[2], double coolantOutCH[2], double cv[2], int chargeSwitch,
                               CoilDimension& cd, double hGiven)
{
    const TXP in = kFluid.State(ref[1], ref[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("EvapTubeWholeSeg", "TXPi");
        return 0.0;
    }
    cd.boilingForm = 1;
    const double xIn = in.X;
    const double Tc = coolantIn[0], concCoeff = coolantIn[1];
    const double mr = Gr * cd.channelAreaCopy;
    // Written as negated comparisons so that NaN is rejected too; both values are divisors further
    // on.
    if (!(mr > 0.0) || !(cd.segmentLength > 0.0)) {
        HXErrLog.RaiseError("EvapTubeWholeSeg", "no refrigerant flow");
        return 0.0;
    }
    const bool tank = IsTank(cd);
    const bool given = CallerCoefficient(cd) && hGiven > 0.0;
    const double Ab = cd.primarySurfacePerSegment;
    double ho = 0.0;
    if (Gc >= kNoFlowFlux) {
        if (given) {
            ho = hGiven;
        } else {
            const double factor = xIn > 0.995 ? cd.F5 : cd.F1;
            // The factor is applied inside the lambda so that the low-flux line is scaled as well.
            // If the correlation fails to be positive at G = 1 and gives 800 at G = 4, the result
            // is about 200.
            ho = WithLowFluxLine(Gc, [&](double G) { return ConvCoeffCoolant(Tc, concCoeff, G, cd) * factor; });
            if (HXErrLog.ErrFlag || !(ho > 0.0)) {
                HXErrLog.RaiseError("EvapTubeL", "FinEffect_Schmidt");
                return 0.0;
            }
        }
    }
    cd.workCoeff[WorkCoeff::LastAirCoeff] = ho;
    cd.workCoeff[WorkCoeff::SinglePhaseAirCoeff] = given ? 0.0 : ho;
    const double cpc = CPwairTW(Tc, coolantInCH[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("EvapTubeL", "wair.Cp");
        return 0.0;
    }
    CoolantStream stream;
    stream.hIn = coolantInCH[1];
    stream.mc = Gc * cd.minFlowAreaPerSegment;
    stream.mr = mr;
    stream.conc = coolantInCH[0];
    stream.Tc = Tc;

    // A tank is excluded because its heat does not depend on a coolant flux.
    if (Gc <= kNoFlowFlux && !tank) {
        if (!EvapSegment::AdiabaticSegment(Gr, ref, in, cv, chargeSwitch, cd)) return 0.0;
        coolantOutCH[0] = coolantInCH[0];
        coolantOutCH[1] = coolantInCH[1];
        return cd.workCoeff[WorkCoeff::LastInsideCoeff];
    }

    SegLContext ctx[3];
    SegLContext& c0 = ctx[0];
    SegmentCommon::SeedCoolantContext(c0, Gr, ref, Gc, Tc, concCoeff, cpc, cd);
    c0.airInW = coolantInCH[0];
    c0.airInH = coolantInCH[1];
    c0.hDry = ho;
    c0.wetModel = cd.wetModel;
    const double L = cd.segmentLength;
    const ScalarFunction f = CoolantEvap_SegL_Eeffectiveness;
    int n;
    if (cd.flowArrangement == 1 || tank) {
        // A tank passes no hook, since its temperature is the same for every sub-region.
        n = EvapSegment::SplitSegment(ctx, xIn, L, chargeSwitch, f, "CoolantEvap_SegL_Eeffectiveness",
                                      tank ? nullptr : ParallelCoolant, &stream);
        if (n == 0) return 0.0;
    } else {
        // Saved before the trial below writes results into c0; each iteration restarts from this
        // copy.
        const SegLContext first = c0;
        c0.chargeSwitch = chargeSwitch;
        // The whole segment is first rated as one piece at the coolant inlet temperature. Only a
        // residual below -0.001, an outlet clearly past the line, with an inlet quality under 0.99
        // leads to a split.
        const double resSeg = f(L, &c0);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("EvapTubeWholeSeg", "CoolantEvap_SegL_Eeffectiveness");
            return 0.0;
        }
        n = 1;
        if (resSeg < -0.001 && xIn < 0.99) {
            // Counter flow: the coolant meets the second sub-region first;
            // iterate on its temperature V where it reaches the first. A
            // search that does not settle keeps its last iteration.
            n = 2;
            double V = Tc - 0.001, lower = in.T, upper = Tc;
            for (int iteration = 0; iteration <= 20; ++iteration) {
                ctx[0] = first;
                ctx[0].outsideT = V;
                double L1 = Zbrent(1e-6, L, f, 1e-6, &ctx[0]);
                if (HXErrLog.ErrFlag) {
                    HXErrLog.ClearError("EvapTubeL_new", "Cool Temp Guess is low");
                    // At this V the first sub-region does not reach the line within the segment.
                    // It gets nearly all the length, and the second keeps a small non-zero rest:
                    // 0.0005 m of a 0.5 m segment.
                    L1 = 0.999 * L;
                    ctx[0] = first;
                    ctx[0].outsideT = V;
                }
                // The search may have stopped on another trial length, and FollowOn takes the next
                // inlet from this context's outlet.
                if (!EvaluateAt(L1, ctx[0], chargeSwitch, f)) return 0.0;
                FollowOn(ctx[1], first, ctx[0], chargeSwitch);
                ctx[1].outsideT = Tc;
                // The residual is ignored because the second sub-region simply fills the remaining
                // length; only its outlet and heat are needed.
                f(L - L1, &ctx[1]);
                if (HXErrLog.ErrFlag) {
                    HXErrLog.RaiseError("EvapTubeWholeSeg", "CoolantEvap_SegL_Eeffectiveness");
                    return 0.0;
                }
                double T1;
                if (!CooledTemperature(stream, (ctx[1].hOut - ctx[1].hIn) * mr, "EvapTubeWholeSeg", T1)) return 0.0;
                const bool converged = std::fabs(upper - lower) < 0.001 || std::fabs(V - T1) < 0.001;
                // A guess above the temperature it produces is too high and becomes the upper
                // bound, otherwise the lower. Iterations 0 to 6 adopt T1 directly; later ones
                // halve the bracket, which stops a substitution that swings back and forth.
                if (V > T1)
                    upper = V;
                else
                    lower = V;
                if (converged) break;
                V = iteration <= 6 ? T1 : 0.5 * (lower + upper);
            }
        }
    }

    const SegLContext& last = ctx[n - 1];
    if (!SegmentCommon::TakeOutlet(last, ref, "EvapTubeWholeSeg")) return 0.0;
    EvapSegment::AddRegionTotals(cd, ctx, n, xIn, mr);
    coolantOutCH[0] = coolantInCH[0];
    // The inlet enthalpy comes from ctx[0] because ref has already been handed over for the
    // outlet.
    coolantOutCH[1] = Gc > kNoFlowFlux && stream.mc > 0.0 ? stream.hIn + (ctx[0].hIn - last.hOut) * mr / stream.mc
                                                          : stream.hIn;
    cv[0] = cv[1] = 0.0;
    double UA = 0.0;
    for (int i = 0; i < n; ++i) {
        cv[0] += ctx[i].charge;
        cv[1] += ctx[i].volume;
        UA += ctx[i].UA;
    }
    cd.Acc(Region::AirConductance) += Ab * ho;
    if (CallerCoefficient(cd)) {
        // Back from the segment's UA with the outside coefficient in force.
        const double inside = UA > 0.0 && ho > 0.0 ? 1.0 / UA - 1.0 / (ho * Ab) : -1.0;
        cd.workCoeff[WorkCoeff::LastInsideCoeff] = inside > 0.0 ? 1.0 / (inside * cd.insideSurfacePerSegment) : 0.0;
        return UA;
    }
    // With several sub-regions the first one's coefficient represents the segment; it has to be
    // copied because the length function wrote it to the context's own geometry record.
    cd.workCoeff[WorkCoeff::LastInsideCoeff] = ctx[0].cd.workCoeff[WorkCoeff::LastInsideCoeff];
    return cd.workCoeff[WorkCoeff::LastInsideCoeff];
}
