/*
 * Rates one tube segment whose refrigerant gives heat to a flowing coolant or a still tank, cut
 * into sub-regions where the refrigerant changes phase. The whole-segment function fixes the
 * outside resistance and the coolant inlet state, then seeds a context that the length function
 * rates for trial lengths. Parallel flow and tanks use the shared phase split, with a hook that
 * warms the coolant between sub-regions. Counter flow is iterated here on the coolant temperature
 * between two sub-regions. Results leave through ref, coolantOutH, cv and the totals in cd;
 * failures show in the error flag.
 */
#include "coil/CoolantSegments.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "coil/SegmentCommon.h"
#include "coil/CondenserSegments.h"
#include "correlations/Coolant.h"
#include "correlations/Effectiveness.h"
#include "correlations/FinEfficiency.h"
#include "numerics/RootFinders.h"
#include "properties/FluidView.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {
// The coil's refrigerant: the fluid the property front end has selected.
constexpr fluid::Selected kFluid{};
}  // namespace

using namespace CondSegment;

namespace {

bool IsTank(const CoilDimension& cd) { return cd.finType == FinType::TubeInCoolant; }

// Gives the resistance R of a sub-region of length x and the enthalpy drop dh of its refrigerant.
// The wall, outside and inside resistances belong to the full segment, so R scales with L / x:
// half the length has twice the resistance. False means an error has been raised and dh must not
// be used.
bool CoolantHeat(SegLContext& c, TXP in, TXP current, double x, double hi, double& R, double& dh)
{
    const CoilDimension& cd = c.cd;
    const double L = cd.segmentLength;
    const double mr = c.Gr * cd.channelAreaCopy;
    const double mc = c.outsideFlux * cd.minFlowAreaPerSegment;  // the whole stream passes every sub-region
    const bool liquid = in.X <= 1e-4;
    const bool twoPhase = in.X > 0.0 && in.X < 1.0;
    const double Ri = 1.0 / (hi * cd.insideSurfacePerSegment);
    const double Tc = c.outsideT;
    double cmine;
    if (IsTank(cd)) {
        const double factor = liquid ? cd.F5 : cd.F1;
        if (cd.finHeight > 0.0) {
            // The tank coefficient depends on the current refrigerant temperature, so it is worked
            // out here for each trial and not once per segment as for a flowing coolant.
            const double hnc =
                NaturalConvection_Churchill(current.T, Tc, c.outsideSecond, cd.outsideDiameter) * factor;
            if (HXErrLog.ErrFlag || !(hnc > 0.0)) {
                HXErrLog.RaiseError("CondTubeL_new", "q");
                return false;
            }
            // Without a radial fin height the efficiency is 0, which leaves only the primary
            // surface in Ro.
            const double eta = cd.radialFinHeight > 0.0 ? FinEffect_Schmidt(hnc, cd, -999.0) : 0.0;
            const double Ro = 1.0 / ((eta * cd.finSurfacePerSegment + cd.primarySurfacePerSegment) * hnc);
            R = (cd.wallResistance + Ro + Ri) * L / x;
        } else {
            R = (cd.wallResistance * factor + Ri / cd.F4 + cd.finThickness / (L * cd.finDepth * cd.finConductivity)) *
                L / x;
        }
        if (twoPhase) {
            // The tank stays at Tc and a two-phase refrigerant at its own temperature, so the heat
            // is simply the difference over R. With 10 K, R = 0.01 K/W and mr = 0.02 kg/s that is
            // 1000 W, or 50000 J/kg.
            dh = (current.T - Tc) / (R * mr);
        } else {
            // The huge outside capacity flow of 1e10 stands for a tank whose temperature does not
            // move, so the refrigerant is the limiting stream.
            cmine = CmineCrossFlow(R, mr, 1e10, current, Tc, c.outsideCp);
            if (HXErrLog.ErrFlag) {
                HXErrLog.RaiseError("CondTubeL_new", "q");
                return false;
            }
            dh = cmine * (in.T - Tc) / mr;
        }
        // The tank takes heat and never gives it; liquid goes no colder than
        // the tank.
        dh = std::max(dh, 0.0);
        // The floor is the enthalpy of liquid at the tank temperature. With hIn 40 kJ/kg above it,
        // dh is cut to 40 kJ/kg at most; the inner max keeps the limit from turning negative when
        // the inlet is already below the floor.
        if (in.X < 0.001) {
            const double hFloor = kFluid.StateH(MakeTXP(Tc, 0.0, in.P));
            if (HXErrLog.ErrFlag) {
                HXErrLog.RaiseError("CondTubeL_new", "TXPi");
                return false;
            }
            dh = std::min(dh, std::max(c.hIn - hFloor, 0.0));
        }
        return true;
    }
    // Liquid has its own outside resistance because its correction factor is F5 and not F1.
    const double Ro = liquid ? c.liquidOutsideResistance : cd.airSideResistance;
    R = (cd.wallResistance + Ro + Ri) * L / x;
    if (twoPhase)
        cmine = CmineCrossFlow(R, mr, mc, current, Tc, c.outsideCp);
    else if (c.flowArrangement == 1)
        cmine = CmineParallelFlowCp(R, mr, mc, current, Tc, c.outsideCp);
    else
        cmine = CmineCounterFlowCp(R, mr, mc, current, Tc, c.outsideCp);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "q");
        return false;
    }
    // The effectiveness of a single-phase stream is based on its inlet temperature, while a
    // two-phase stream is driven by its current saturation temperature, which shifts with
    // pressure.
    dh = cmine * ((twoPhase ? current.T : in.T) - Tc) / mr;
    return true;
}

// The coolant stream of a segment, for the temperature between sub-regions.
struct CoolantStream {
    double hIn = 0.0;      // coolant inlet enthalpy
    double mc = 0.0;       // coolant mass flow
    double mr = 0.0;       // refrigerant mass flow
    double concProp = 0.0;
    double Tc = 0.0;
};

// The coolant temperature after it has taken heat q [W].
bool CoolantTemperature(const CoolantStream& s, double q, double& T)
{
    // Without a coolant flow the division below has no meaning, so the inlet temperature is handed
    // back and the call succeeds.
    if (!(s.mc > 0.0)) {
        T = s.Tc;
        return true;
    }
    WHPair wh;
    wh.W = s.concProp;
    // Temperature is recovered from enthalpy, not from a constant cp. For example, 2000 W into 0.1
    // kg/s raises the enthalpy by 20000 J/kg, close to 5 K for water.
    wh.H = s.hIn + q / s.mc;
    TPPair guess;
    guess.T = s.Tc;
    guess.RH = s.concProp;
    T = WHtoTP(wh, guess).T;
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeWholeSeg", "WHtoTP");
        return false;
    }
    return true;
}

// Parallel flow: a later sub-region meets the coolant warmed by the ones
// before it.
bool ParallelCoolant(SegLContext& next, const SegLContext* done, int doneCount, void* user)
{
    const CoolantStream& s = *static_cast<const CoolantStream*>(user);
    double q = 0.0;
    // The heat is summed over the finished sub-regions from the segment inlet, so the result does
    // not build on an earlier coolant temperature and its rounding.
    for (int i = 0; i < doneCount; ++i) q += (done[i].hIn - done[i].hOut) * s.mr;
    return CoolantTemperature(s, q, next.outsideT);
}

}  // namespace

double CoolantCondTubeL(double x, void* context)
{
    SegLContext& c = *static_cast<SegLContext*>(context);
    const double res = RateSubRegion(x, c, CoolantHeat);
    // A residual can itself be -1.0, so callers have to test the error flag and not the value.
    if (HXErrLog.ErrFlag) return -1.0;
    // The scaling keeps the sign and the root, but the split thresholds then act on a residual
    // 1000 times smaller.
    return IsTank(c.cd) ? res / 1000.0 : res;
}

double CoolantCondTubeWholeSeg(double Gr, double ref[2], double Gc, double Tc, double concCoeff, double concProp,
                               double* coolantOutH, double cv[2], int chargeSwitch, CoilDimension& cd, int ports,
                               double hGiven)
{
    const TXP in = kFluid.State(ref[1], ref[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return -1.0;
    }
    cd.boilingForm = 0;
    const double xIn = in.X;
    const double K = ports;
    const double mr = Gr * cd.channelAreaCopy;
    if (!(mr > 0.0) || !(cd.segmentLength > 0.0)) {
        HXErrLog.RaiseError("CondTubeWholeSeg", "no refrigerant flow");
        return -1.0;
    }
    const bool tank = IsTank(cd);
    // A caller's coefficient counts only for these two fin types and when positive; otherwise the
    // correlation is used.
    const bool given =
        (cd.finType == FinType::PlateCallerCoeff || cd.finType == FinType::TubeInTubeCallerCoeff) && hGiven > 0.0;
    const double Ab = cd.primarySurfacePerSegment;
    // The default Ro of 1e10 makes the outside nearly insulating when no coefficient is found for
    // lack of flow.
    double ho = 0.0, Ro = 1e10;
    if (Gc >= kNoFlowFlux) {
        if (given) {
            ho = hGiven;
        } else {
            ho = WithLowFluxLine(Gc, [&](double G) { return ConvCoeffCoolant(Tc, concCoeff, G, cd) * cd.F1; });
            if (HXErrLog.ErrFlag || !(ho > 0.0 || Gc <= kNoFlowFlux)) {
                HXErrLog.RaiseError("CondTubeWholeSeg", "ho");
                return -1.0;
            }
        }
        if (ho > 0.0) Ro = 1.0 / (ho * Ab);
    }
    cd.airSideResistance = Ro;
    cd.workCoeff[WorkCoeff::LastAirCoeff] = ho;
    double Rliq = Ro;
    if (xIn <= 1e-4) {
        // ho already contains F1, so F5 / F1 swaps the factor. A raw 1000 with F1 = 1.1 and F5 =
        // 0.9 gives ho = 1100 and hLiq = 900. A caller's coefficient is not rescaled in Rliq.
        const double hLiq = ho > 0.0 ? cd.F5 / cd.F1 * ho : 0.0;
        cd.workCoeff[WorkCoeff::SinglePhaseAirCoeff] = hLiq;
        Rliq = Gc < kNoFlowFlux ? 1e10 : given ? Ro : 1.0 / (hLiq * Ab);
    }
    CoolantStream stream;
    stream.mc = Gc * cd.minFlowAreaPerSegment;
    stream.mr = mr;
    stream.concProp = concProp;
    stream.Tc = Tc;
    const double cpc = CPwairTW(Tc, concProp);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "Cpa");
        return -1.0;
    }
    stream.hIn = WairHTW(Tc, concProp);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "hai");
        return -1.0;
    }

    // A tank is let through with zero flux because its heat comes from natural convection, not
    // from Gc.
    if (Gc <= kNoFlowFlux && !tank) {
        if (!AdiabaticSegment(Gr, ref, in, cv, chargeSwitch, cd, K)) return -1.0;
        *coolantOutH = stream.hIn;
        cd.Acc(Region::AirConductance) += K / Ro;
        return cd.workCoeff[WorkCoeff::LastInsideCoeff];
    }

    SegLContext ctx[3];
    SegLContext& c0 = ctx[0];
    SegmentCommon::SeedCoolantContext(c0, Gr, ref, Gc, Tc, concCoeff, cpc, cd);
    c0.liquidOutsideResistance = Rliq;
    const double L = cd.segmentLength;
    int n;
    // A tank has no coolant stream to run along the tube: it is rated as
    // parallel flow at its own temperature.
    if (cd.flowArrangement == 1 || tank) {
        n = SplitSegment(ctx, xIn, L, chargeSwitch, CoolantCondTubeL, true, tank ? nullptr : ParallelCoolant,
                         &stream);
        if (n == 0) return -1.0;
    } else {
        // The untouched seed is kept because rating a length writes into the context; each pass
        // below must start again from the segment inlet.
        const SegLContext first = c0;
        c0.chargeSwitch = chargeSwitch;
        const double resSeg = CoolantCondTubeL(L, &c0);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("CondTubeL_new", "TXPi");
            return -1.0;
        }
        n = 1;
        // A clearly negative residual means the outlet lies past the saturation line, so the
        // segment is split. Otherwise the trial over the full length, charge included, stands as
        // the result.
        if (resSeg < -0.01 && xIn > 0.01 && ref[1] < RefrDefinition.GetCriticalPressure()) {
            // Counter flow: the coolant meets the second sub-region first;
            // iterate on its temperature V where it reaches the first.
            n = 2;
            // V is bracketed by the coolant inlet and the refrigerant inlet temperature, and
            // starts just above the cold end.
            double V = Tc + 0.001, lower = Tc, upper = in.T;
            for (int iteration = 0; iteration <= 20; ++iteration) {
                ctx[0] = first;
                ctx[0].outsideT = V;
                double L1 = Zbrent(0.0, L, CoolantCondTubeL, 1e-6, &ctx[0]);
                // A failed search is taken as V being too warm for the line to be reached within
                // L. The error is cleared, the context reset and nearly the whole length given to
                // the first sub-region, so that the iteration can go on.
                if (HXErrLog.ErrFlag) {
                    HXErrLog.ClearError("CondTubeL_new", "Cool Temp Guess is high");
                    L1 = 0.999 * L;
                    ctx[0] = first;
                    ctx[0].outsideT = V;
                }
                if (!EvaluateAt(L1, ctx[0], chargeSwitch, CoolantCondTubeL)) return -1.0;
                FollowOn(ctx[1], first, ctx[0], chargeSwitch);
                ctx[1].outsideT = Tc;
                CoolantCondTubeL(L - L1, &ctx[1]);
                if (HXErrLog.ErrFlag) {
                    HXErrLog.RaiseError("CondTubeL_new", "TXPi");
                    return -1.0;
                }
                double T1;
                if (!CoolantTemperature(stream, (ctx[1].hIn - ctx[1].hOut) * mr, T1)) return -1.0;
                const bool converged = std::fabs(upper - lower) < 0.001 || std::fabs(V - T1) < 0.001;
                // T1 above V means the guess was too cold. The first seven updates take T1
                // directly; later ones halve the bracket, so with limits of 27 and 40 the next V
                // is 33.5. After 21 passes the last pair of sub-regions is kept.
                if (T1 > V)
                    lower = V;
                else
                    upper = V;
                if (converged) break;
                V = iteration <= 6 ? T1 : 0.5 * (lower + upper);
            }
        }
    }

    // The last context holds the segment outlet whatever the split. The coolant outlet follows
    // from the overall balance: a refrigerant drop of 100 kJ/kg at 0.02 kg/s warms 0.1 kg/s of
    // coolant by 20 kJ/kg.
    const SegLContext& last = ctx[n - 1];
    if (!SegmentCommon::TakeOutlet(last, ref, "CondTubeL_new")) return -1.0;
    AddRegionTotals(cd, ctx, n, xIn, mr, K);
    *coolantOutH = Gc > kNoFlowFlux && stream.mc > 0.0 ? stream.hIn + (ctx[0].hIn - last.hOut) * mr / stream.mc
                                                       : stream.hIn;
    cv[0] = cv[1] = 0.0;
    double UA = 0.0;
    for (int i = 0; i < n; ++i) {
        cv[0] += ctx[i].charge;
        cv[1] += ctx[i].volume;
        UA += ctx[i].UA;
    }
    cd.Acc(Region::AirConductance) += K / Ro;
    double hi = ctx[0].cd.workCoeff[WorkCoeff::LastInsideCoeff];
    if (cd.finType == FinType::PlateCallerCoeff || cd.finType == FinType::TubeInTubeCallerCoeff) {
        // Back from the segment's UA with the outside coefficient in force.
        const double inside = UA > 0.0 && ho > 0.0 ? 1.0 / UA - 1.0 / (ho * Ab) : -1.0;
        // With UA = 500 W/K and ho * Ab = 1000 W/K the remainder is 0.001 K/W, and 0.1 m2 of
        // inside surface gives 10000 W/m2K. No wall term is subtracted, and a remainder that is
        // not positive yields 0.
        hi = inside > 0.0 ? 1.0 / (inside * cd.insideSurfacePerSegment) : 0.0;
    }
    cd.workCoeff[WorkCoeff::LastInsideCoeff] = hi;
    return hi;
}
