/*
 * Rates one tube segment whose refrigerant gives heat to the outside air, from inlet enthalpy and
 * pressure to the outlet. CondTubeWholeSeg prepares the air-side resistances, then SplitSegment
 * searches for the lengths at which the refrigerant crosses a saturation line, which leaves one to
 * three sub-regions. Each trial length goes through RateSubRegion, which takes the heat from a
 * callback and returns the signed distance to the line as the residual. A SegLContext carries the
 * inlet and results of a sub-region, and the totals go into the CoilDimension of the caller.
 * Failures travel through the flag in HXErrLog.
 */
#include "coil/CondenserSegments.h"

#include <cmath>

#include "base/ErrLog.h"
#include "coil/SegmentCommon.h"
#include "correlations/AirHeatTransfer.h"
#include "correlations/BendAndHeader.h"
#include "correlations/Condensing.h"
#include "correlations/Effectiveness.h"
#include "correlations/FinEfficiency.h"
#include "correlations/InTubeFriction.h"
#include "correlations/VoidFraction.h"
#include "numerics/FormatText.h"
#include "properties/FluidView.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {
// The coil's refrigerant: the fluid the property front end has selected.
constexpr fluid::Selected kFluid{};
}  // namespace

namespace CondSegment {

// The residual is the outlet's distance from the line ahead, in units of the latent heat: positive
// before the line, negative past it. False means a property call failed.
bool SaturationResidual(double hOut, double POut, double xIn, double targetQuality, const char* location,
                        const char* vapourMessage, const char* liquidMessage, double& residual, double& latent)
{
    residual = 0.0;
    latent = 0.0;
    // A supercritical state has no saturation line to reach: such segments
    // are never split, and 0 keeps the latent-heat division out.
    const double Pc = RefrDefinition.GetCriticalPressure();
    if (Pc > 0.0 && POut >= Pc) return true;
    const double hg = kFluid.H(MakeTXP(0.0, 1.0, POut), true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(location, vapourMessage);
        return false;
    }
    const double hf = kFluid.H(MakeTXP(0.0, 0.0, POut), true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(location, liquidMessage);
        return false;
    }
    const double ht = hf + targetQuality * (hg - hf);
    latent = hg - ht;
    // The negated test also catches a latent heat that is not a number. The residual stays 0,
    // which SplitSegment reads as a line not passed.
    if (!(latent > 0.0)) {
        latent = 0.0;
        return true;
    }
    // A vapour inlet heads for hg, any other for the target quality. With hf 30, hg 110 and target
    // 0, an outlet at 22 from a two-phase inlet gives (22 - 30) / 80 = -0.1.
    residual = xIn >= 0.99999999 ? (hOut - hg) / latent : (hOut - ht) / latent;
    return true;
}

// Returns the enthalpy taken off the outlet. Within the tolerance the outlet moves 1e-4 of the
// latent heat past the line, 0.008 for a latent heat of 80, so that the next sub-region starts on
// the far side and not on the line itself.
double SettleOnLine(double x, double tolerance, double latent, double& residual, double& hOut)
{
    if (x == 0.0 && residual < 0.0) {
        residual = 0.0;
        return 0.0;
    }
    if (std::fabs(residual) <= tolerance) {
        hOut -= 1e-4 * latent;
        return 1e-4 * latent;
    }
    return 0.0;
}

void RaiseVolumeError(TXP state, double Gr, double Di)
{
    HXErrLog.RaiseError("CondTubeL_new", numerics_detail::FormatText("v TXPi=(%lf,%lf,%lf) Gr=%lf Di=%lf\n", state.T,
                                                                      state.X, state.P, Gr, Di));
}

// The volume is stored in every case, the charge only when asked for; a region without volume
// succeeds with charge 0. A volume of 0.002 at 0.05 per unit mass holds 0.04.
bool SubRegionCharge(SegLContext& c, TXP state, double volume)
{
    c.volume = volume;
    c.charge = 0.0;
    if (c.chargeSwitch != 1 || volume <= 0.0) return true;
    const double v = VolumeALLwPattern(state, c.Gr, c.cd.innerDiameter, c.cd.flowPattern);
    if (HXErrLog.ErrFlag || !(v > 0.0)) {
        RaiseVolumeError(state, c.Gr, c.cd.innerDiameter);
        return false;
    }
    c.charge = volume / v;
    return true;
}

// The context of the sub-region after `prev`: its outlet as the inlet, a
// fresh geometry copy (the section's), results cleared.
void FollowOn(SegLContext& next, const SegLContext& first, const SegLContext& prev, int chargeSwitch)
{
    next = first;
    // Outlet equal to inlet makes a context that has not been rated yet read as a region without
    // heat or pressure drop.
    next.hIn = next.hOut = prev.hOut;
    next.PIn = next.POut = prev.POut;
    next.charge = next.volume = next.length = next.UA = next.twoPhaseHeat = 0.0;
    next.chargeSwitch = chargeSwitch;
}

// A root search ended at x; the context must hold the evaluation there, with
// the charge when it is asked for (the searches run without it).
bool EvaluateAt(double x, SegLContext& c, int chargeSwitch, ScalarFunction f)
{
    // c.length tells where the last evaluation took place, which need not be the root that the
    // search returned.
    if (chargeSwitch == 1 || c.length != x) {
        c.chargeSwitch = chargeSwitch;
        f(x, &c);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("CondTubeL_new", "TXPi");
            return false;
        }
    }
    return true;
}

// Returns how many entries of ctx hold results, 1 to 3, or 0 after an error. The full length is
// tried first, and only an overshoot cuts the segment at the crossing; what remains starts from
// the outlet of the part before. The hook, if given, gets each follow-on context before it is
// rated, and its false ends the split with 0.
int SplitSegment(SegLContext ctx[3], double xIn, double L, int chargeSwitch, ScalarFunction f, bool bisectionRetry,
                 NextContextHook hook, void* user)
{
    // The first context as the section's record holds it, before any
    // evaluation writes into its copy.
    const SegLContext first = ctx[0];
    ctx[0].chargeSwitch = chargeSwitch;
    const double resSeg = f(L, &ctx[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return 0;
    }
    const double Pc = RefrDefinition.GetCriticalPressure();
    // An overshoot of up to 1% of the latent heat stays in one region, which avoids slivers of
    // length. Inlets at or near liquid have no line left to cross, and at or above the critical
    // pressure there is none.
    if (!(resSeg < -0.01 && xIn > 0.01 && ctx[0].PIn < Pc)) return 1;

    // The trial over L has written outlet values and work coefficients into ctx[0], so the search
    // starts again from the untouched record.
    ctx[0] = first;
    ctx[0].chargeSwitch = 0;
    // At length 0 the residual is not negative, as SettleOnLine lifts it to 0, and at L it was
    // below -0.01, so the crossing lies inside the bracket.
    double L1 = Zbrent(0.0, L, f, 1e-6, &ctx[0]);
    if (HXErrLog.ErrFlag) {
        if (!bisectionRetry) {
            HXErrLog.RaiseError("CondTubeWholeSeg", "entPhaseL");
            return 0;
        }
        // The flag has to be down before the second search: RateSubRegion tests it after its first
        // property call and would fail at once.
        HXErrLog.ClearError("CondTubeWholeSeg", "entPhaseL");
        L1 = Bisection1D(0.0, L, f, 1e-6, &ctx[0]);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("CondTubeWholeSeg", "entPhaseL");
            return 0;
        }
    }
    if (!EvaluateAt(L1, ctx[0], chargeSwitch, f)) return 0;

    FollowOn(ctx[1], first, ctx[0], chargeSwitch);
    if (hook && !hook(ctx[1], ctx, 1, user)) return 0;
    const double resRest = f(L - L1, &ctx[1]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return 0;
    }
    // Only a vapour inlet has a second line ahead. The first part ended slightly below hg, so the
    // second starts as two-phase and its residual is measured against the target quality.
    if (!(resRest < -0.01 && xIn >= 0.9999999)) return 2;

    // Entered as vapour and the rest reaches subcooled liquid.
    ctx[1].chargeSwitch = 0;
    const double L2 = Zbrent(0.0, L - L1, f, 1e-6, &ctx[1]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeWholeSeg", "midPhaseL");
        return 0;
    }
    if (!EvaluateAt(L2, ctx[1], chargeSwitch, f)) return 0;
    FollowOn(ctx[2], first, ctx[1], chargeSwitch);
    if (hook && !hook(ctx[2], ctx, 2, user)) return 0;
    // The last part takes the length that is left: with L = 1, L1 = 0.2 and L2 = 0.5 it is 0.3.
    f(L - L1 - L2, &ctx[2]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return 0;
    }
    return 3;
}

// Adds the regions of one segment, weighted by K, to the running totals of cd; nothing here clears
// those totals first.
void AddRegionTotals(CoilDimension& cd, const SegLContext* ctx, int count, double xIn, double mr, double K)
{
    double twoPhaseHeat = 0.0;
    for (int i = 0; i < count; ++i) {
        const SegLContext& c = ctx[i];
        // One region: by the inlet phase. Split: vapour then two-phase for a
        // vapour inlet, else two-phase then liquid; a third is liquid.
        int region;  // 0 vapour, 1 two-phase, 2 liquid
        if (count == 1)
            region = xIn >= 1.0 ? 0 : xIn <= 0.0 ? 2 : 1;
        else if (i == 2)
            region = 2;
        else
            region = (xIn >= 1.0 ? 0 : 1) + i;
        static constexpr Region kLength[3] = {Region::VapourLength, Region::TwoPhaseLength, Region::LiquidLength};
        static constexpr Region kUA[3] = {Region::VapourUA, Region::TwoPhaseUA, Region::LiquidUA};
        static constexpr Region kCharge[3] = {Region::VapourCharge, Region::TwoPhaseCharge, Region::LiquidCharge};
        static constexpr Region kVolume[3] = {Region::VapourVolume, Region::TwoPhaseVolume, Region::LiquidVolume};
        static constexpr Region kHeat[3] = {Region::VapourHeat, Region::TwoPhaseHeat, Region::LiquidHeat};
        cd.Acc(kLength[region]) += K * c.length;
        cd.Acc(kUA[region]) += K * c.UA;
        cd.Acc(kCharge[region]) += K * c.charge;
        cd.Acc(kVolume[region]) += K * c.volume;
        // Positive when the refrigerant gives off heat: a fall from 110 to 100 at a flow of 50
        // adds 500 for K = 1.
        cd.Acc(kHeat[region]) += K * (c.hIn - c.hOut) * mr;
        twoPhaseHeat += c.twoPhaseHeat;
    }
    // Unlike the totals above, this is assigned and holds the value of the latest segment only.
    cd.segmentTwoPhaseHeat = K * twoPhaseHeat;
}

// Without heat the enthalpy ref[0] stays as it is and only the pressure ref[1] falls. Charge and
// volume are booked by the inlet phase; no length, UA or heat is added.
bool AdiabaticSegment(double Gr, double ref[2], TXP in, double cv[2], int chargeSwitch, CoilDimension& cd, double K)
{
    const double factor = in.X <= 1e-4 ? cd.F7 : cd.F3;
    const double dP = FricDP(in, Gr, 100.0, cd);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeWholeSeg", "adiabatic DP_FR");
        return false;
    }
    ref[1] -= dP * factor;
    // The state itself is not kept. The call checks that the properties can be evaluated at the
    // lowered pressure.
    kFluid.State(ref[1], ref[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeWholeSeg", "adiabatic TXPo");
        return false;
    }
    const double volume = cd.segmentLength * cd.channelFlowArea;
    double charge = 0.0;
    if (chargeSwitch == 1) {
        const double v = VolumeALLwPattern(in, Gr, cd.innerDiameter, cd.flowPattern);
        if (HXErrLog.ErrFlag || !(v > 0.0)) {
            HXErrLog.RaiseError("CondTubeL_new", "adiabatic charge");
            return false;
        }
        charge = volume / v;
    }
    cv[0] = charge;
    cv[1] = volume;
    const int region = in.X >= 1.0 ? 0 : in.X <= 0.0 ? 2 : 1;
    static constexpr Region kCharge[3] = {Region::VapourCharge, Region::TwoPhaseCharge, Region::LiquidCharge};
    static constexpr Region kVolume[3] = {Region::VapourVolume, Region::TwoPhaseVolume, Region::LiquidVolume};
    cd.Acc(kCharge[region]) += K * charge;
    cd.Acc(kVolume[region]) += K * volume;
    cd.segmentTwoPhaseHeat = 0.0;
    return true;
}

}  // namespace CondSegment

using namespace CondSegment;

namespace CondSegment {

// Repeats heat and pressure drop at an updated mean state and returns the residual of
// SaturationResidual. A failure returns -1, which is also a possible residual, so callers must
// test HXErrLog.ErrFlag and not the value.
double RateSubRegion(double x, SegLContext& c, SubRegionHeat heat)
{
    CoilDimension& cd = c.cd;
    const TXP in = kFluid.State(c.PIn, c.hIn);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return -1.0;
    }
    const double xIn = in.X;
    const double L = cd.segmentLength;
    const double mr = c.Gr * cd.channelAreaCopy;
    const bool twoPhase = xIn > 0.0 && xIn < 1.0;
    const bool liquid = xIn <= 1e-4;
    const double insideFactor = liquid ? cd.F6 : cd.F2;
    const double frictionFactor = liquid ? cd.F7 : cd.F3;

    double hOut = c.hIn;
    double POut = c.PIn;
    double R = 0.0;
    TXP current = in;
    if (x != 0.0) {
        // The first pass uses the inlet state, the later ones the mean of inlet and outlet.
        // Two-phase flow gets one pass more, which also refines the acceleration term from its
        // first estimate.
        const int passes = twoPhase ? 3 : 2;
        double dPa = 0.0;
        for (int pass = 0; pass < passes; ++pass) {
            const double hi = ConvCoeffInside(current, c.Gr, cd.innerDiameter, cd) * insideFactor;
            if (HXErrLog.ErrFlag || !(hi > 0.0)) {
                HXErrLog.RaiseError("CondTubeL_new", "hi");
                return -1.0;
            }
            cd.workCoeff[WorkCoeff::LastInsideCoeff] = hi;
            double dh;
            if (!heat(c, in, current, x, hi, R, dh)) return -1.0;
            hOut = c.hIn - dh;
            // The correlation gives the drop of a whole segment; a sub-region
            // takes its share of the length.
            const double dPf = FricDP(current, mr / cd.channelFlowArea, dh, cd) * frictionFactor * x / L;
            if (HXErrLog.ErrFlag) {
                HXErrLog.RaiseError("CondTubeL_new", "DP_FR");
                return -1.0;
            }
            if (xIn > 0.05 && xIn < 0.99) {
                // Condensing slows the flow and recovers some pressure, hence the negative start
                // value: a friction drop of 0.5 gives -0.05 and a net drop of 0.45.
                const double estimate = pass == 0 ? -0.1 * dPf : dPa;
                PreAccRecord r;
                r.dPf = dPf, r.Pin = in.P, r.hout = hOut, r.G = c.Gr, r.xin = xIn;
                dPa = PreAcc(estimate, r) * cd.F3;
                if (HXErrLog.ErrFlag) {
                    HXErrLog.RaiseError("CondTubeL_new", "(Preacc)");
                    // A failure of this term does not end the rating. The flag is cleared so that
                    // the next test does not take it for its own, and the rough estimate stands
                    // in.
                    HXErrLog.ClearError("CondTubeL_new", "(Preacc)");
                    dPa = -0.1 * dPf;
                }
            } else {
                dPa = 0.0;
            }
            POut = c.PIn - dPf - dPa;
            // This mean state feeds the next pass and, after the last one, the charge.
            current = kFluid.State(0.5 * (c.PIn + POut), 0.5 * (c.hIn + hOut));
            if (HXErrLog.ErrFlag) {
                HXErrLog.RaiseError("CondTubeL_new", "TXPi");
                return -1.0;
            }
        }
    }

    double res, latent;
    if (!SaturationResidual(hOut, POut, xIn, c.targetQuality, "CondTubeL_new", "TXPi", "TXPi", res, latent))
        return -1.0;
    // Must come before the outlet is stored, because the next sub-region starts from the settled
    // enthalpy and the heat is taken from it.
    SettleOnLine(x, c.tolerance, latent, res, hOut);

    c.hOut = hOut;
    c.POut = POut;
    c.length = x;
    // At length 0 the loop is skipped and R is still 0, so the division has to be avoided.
    c.UA = x > 0.0 ? 1.0 / R : 0.0;
    c.twoPhaseHeat = twoPhase ? (c.hIn - hOut) * mr : 0.0;
    if (!SubRegionCharge(c, current, x * cd.channelFlowArea)) return -1.0;
    return res;
}

}  // namespace CondSegment

namespace {

// Dry air across the sub-region: cross flow with the refrigerant mixed, the
// two-phase refrigerant at its current temperature, a single-phase one from
// its inlet temperature.
bool AirHeat(SegLContext& c, TXP in, TXP current, double x, double hi, double& R, double& dh)
{
    // x must be above 0, since the resistance is divided by it; RateSubRegion skips the heat
    // callback at length 0.
    const CoilDimension& cd = c.cd;
    const double L = cd.segmentLength;
    const double mr = c.Gr * cd.channelAreaCopy;
    const double ma = c.outsideFlux * cd.minFlowAreaPerSegment * x / L;
    const double Ro = in.X <= 1e-4 ? c.liquidOutsideResistance : cd.airSideResistance;
    // A sub-region has its share of surface and of air: at a quarter of the length the resistance
    // is four times that of the segment and the air flow a quarter.
    R = (Ro + cd.wallResistance + 1.0 / (hi * cd.insideSurfacePerSegment)) * L / x;
    const double cmine = CmineCrossFlow(R, mr, ma, current, c.outsideT, c.outsideCp);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "q");
        return false;
    }
    const bool twoPhase = in.X > 0.0 && in.X < 1.0;
    // cmine serves as heat per degree: 20 with a difference of 30 degrees and a flow of 50 gives
    // an enthalpy fall of 12.
    dh = cmine * ((twoPhase ? current.T : in.T) - c.outsideT) / mr;
    return true;
}

}  // namespace

// Gives the rating the plain function form that the root searches call; context must point to a
// SegLContext.
double CondTubeL_new(double x, void* context)
{
    return RateSubRegion(x, *static_cast<SegLContext*>(context), AirHeat);
}

// On entry ref holds the inlet enthalpy and pressure, on success the outlet's. There is no return
// value, so the caller must test HXErrLog.ErrFlag; every failing path leaves airOutH unwritten.
void CondTubeWholeSeg(double Gr, double ref[2], double Ga, double Ta, double RH, double W, double* airOutH,
                      double cv[2], int chargeSwitch, CoilDimension& cd)
{
    const TXP in = kFluid.State(ref[1], ref[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return;
    }
    const double xIn = in.X;
    const double mr = Gr * cd.channelAreaCopy;
    // Both values are divisors further on. The negated form refuses zero, negative and
    // not-a-number values alike.
    if (!(mr > 0.0) || !(cd.segmentLength > 0.0)) {
        HXErrLog.RaiseError("CondTubeWholeSeg", "no refrigerant flow");
        return;
    }

    // The huge resistances stand for an outside surface that passes practically no heat, and
    // remain when there is no usable air coefficient.
    double ha = 0.0, Ra = 1e10, Rliq = 1e10;
    if (Ga >= kNoFlowFlux) {
        ha = WithLowFluxLine(Ga, [&](double G) { return ConvCoeffAir(Ta, RH, G, cd) * cd.F1; });
        const double eta = FinEffect_Schmidt(ha, cd, -999.0);
        if (HXErrLog.ErrFlag || !(ha > 0.0 || Ga <= kNoFlowFlux)) {
            HXErrLog.RaiseError("CondTubeWholeSeg", "ha");
            return;
        }
        if (ha > 0.0) Ra = 1.0 / ((eta * cd.finSurfacePerSegment + cd.primarySurfacePerSegment) * ha);
    }
    cd.airSideResistance = Ra;
    if (xIn <= 1e-4) {
        // Replaces the factor F1 inside ha by F5: with F1 = 0.8, F5 = 1.2 and ha = 8 the result is
        // 12. The fin efficiency depends on the coefficient and is therefore worked out anew.
        const double hLiq = Ga >= kNoFlowFlux ? cd.F5 / cd.F1 * ha : 0.0;
        if (hLiq > 0.0) {
            const double etaLiq = FinEffect_Schmidt(hLiq, cd, -999.0);
            Rliq = 1.0 / ((etaLiq * cd.finSurfacePerSegment + cd.primarySurfacePerSegment) * hLiq);
        }
        cd.workCoeff[WorkCoeff::SinglePhaseAirCoeff] = hLiq;
    } else {
        // AirHeat chooses by the inlet quality of each sub-region, so a liquid part behind a split
        // reads this value even though the segment did not enter as liquid.
        Rliq = Ra;
    }
    cd.workCoeff[WorkCoeff::LastAirCoeff] = ha;
    const double ma = Ga * cd.minFlowAreaPerSegment;
    const double cpa = CPwairTW(Ta, W);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "Cpa");
        return;
    }

    // Air that does not flow takes up no heat, so the segment is adiabatic and the air keeps its
    // entering enthalpy.
    if (Ga <= kNoFlowFlux) {
        if (!AdiabaticSegment(Gr, ref, in, cv, chargeSwitch, cd, 1.0)) return;
        const double hai = WairHTW(Ta, W);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("CondTubeL_new", "hai");
            return;
        }
        *airOutH = hai;
        cd.Acc(Region::AirConductance) += 1.0 / Ra;
        return;
    }

    SegLContext ctx[3];
    SegmentCommon::SeedContext(ctx[0], Gr, ref, Ga, Ta, cpa, cd);
    ctx[0].liquidOutsideResistance = Rliq;
    // Quality 0 makes the liquid line the target of a two-phase inlet.
    ctx[0].targetQuality = 0.0;
    const int n = SplitSegment(ctx, xIn, cd.segmentLength, chargeSwitch, CondTubeL_new, true, nullptr, nullptr);
    if (n == 0) return;
    const SegLContext& last = ctx[n - 1];
    if (!SegmentCommon::TakeOutlet(last, ref, "CondTubeL_new")) return;
    AddRegionTotals(cd, ctx, n, xIn, mr, 1.0);
    // The leaving air follows from the heat balance over all sub-regions: refrigerant at 50 losing
    // 12 to air at 100 raises the air enthalpy by 6.
    const double hai = WairHTW(Ta, W);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "hai");
        return;
    }
    *airOutH = ma > 0.0 ? hai + (ctx[0].hIn - last.hOut) * mr / ma : hai;
    cv[0] = cv[1] = 0.0;
    for (int i = 0; i < n; ++i) {
        cv[0] += ctx[i].charge;
        cv[1] += ctx[i].volume;
    }
    cd.Acc(Region::AirConductance) += 1.0 / Ra;
    // The rating wrote its coefficient into the context's own copy of the geometry, so the first
    // region's value is brought back to the caller here.
    cd.workCoeff[WorkCoeff::LastInsideCoeff] = ctx[0].cd.workCoeff[WorkCoeff::LastInsideCoeff];
}
