/*
 * Marches refrigerant through one tube segment, or part of one, whose air side may be wet, giving
 * the outlet state, pressure drop and outlet air humidity. MarchSubRegion runs two passes over a
 * length x, choosing between the enthalpy-driven wet model and the dry model, and RefrigerantPass
 * turns the chosen heat into the mean state for the next pass. CondTubeL_Wet wraps that march as
 * the length function SplitSegment works with, and CondTubeWholeSegWet prepares the air side and
 * sums the resulting regions. Failures travel through the shared HXErrLog flag, so it is tested
 * after property and correlation calls.
 */
#include "coil/WetSegments.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "coil/EvaporatorSegments.h"
#include "coil/SegmentCommon.h"
#include "correlations/AirHeatTransfer.h"
#include "correlations/BendAndHeader.h"
#include "correlations/Condensing.h"
#include "correlations/Effectiveness.h"
#include "correlations/FinEfficiency.h"
#include "correlations/InTubeFriction.h"
#include "properties/FluidView.h"
#include "properties/aircoolant/WairPropertyFunctions.h"

namespace {
// The coil's refrigerant: the fluid the property front end has selected.
constexpr fluid::Selected kFluid{};
}  // namespace

using namespace CondSegment;

namespace {

constexpr const char* kWetLocation = "Evap_SegL_Eeffectiveness";

bool Refuse(const char* message)
{
    HXErrLog.RaiseError(kWetLocation, message);
    return false;
}

}  // namespace

namespace WetSurface {

// Heat is driven by the air enthalpy less that of saturated air at refrigerant temperature T, so Q
// is positive into the refrigerant and negative when the refrigerant is the hotter side. The air
// flow ma must be above zero. On a false return some fields of out may already be written.
bool EnthalpyPotentialPass(double T, double ma, double Ta, double hAirIn, double cpa, double hWet, double Rwet,
                           double Rw, double Ri, double scale, const CoilDimension& cd, PassResult& out)
{
    const double Afin = cd.finSurfacePerSegment, Ab = cd.primarySurfacePerSegment;
    const double hs = SatWairH(T);
    if (HXErrLog.ErrFlag) return Refuse("H_SAT");
    // The slope of the saturated-air enthalpy at the refrigerant temperature.
    const double cs = (hs - SatWairH(T - 0.1)) / 0.1;
    if (HXErrLog.ErrFlag || !(cs > 0.0)) return Refuse("get C_S");
    // The coefficient hWet / cpa is on an enthalpy basis, so the fin conductivity is divided by cs
    // to match it; mixing the two bases would distort the fin efficiency.
    const double etaf = FinEffect_Schmidt(hWet / cpa, cd, cd.finConductivity / cs);
    const double etao = 1.0 - Afin / (Afin + Ab) * (1.0 - etaf);
    const double Row = 1.0 / (etao * hWet * (Afin + Ab)) * scale;
    // cs turns the wall and inside resistances, and cpa the air-side one, from a temperature to an
    // enthalpy basis so that they can be added. If the exponent is -1, d is 0.368 and the air
    // covers 63.2 % of the way from hAirIn to hs.
    const double d = std::exp(-1.0 / (ma * (cs * Rw * scale + cs * Ri * scale + cpa * Row)));
    out.Q = (1.0 - d) * ma * (hAirIn - hs);
    out.hAirOut = hAirIn - out.Q / ma;
    // Finds the surface enthalpy that would give the same air outlet through the air-side
    // resistance alone. With air going from 60 to 50 and a bracket of 0.5, hse is 60 - 10 / 0.5 =
    // 40; Ts is then the saturation temperature at that enthalpy.
    const double hse = hAirIn - (hAirIn - out.hAirOut) / (1.0 - std::exp(-1.0 / (Row * ma * cpa)));
    out.Ts = HPtoTP(hse, 1.0).T;
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("Get_Q_EVA", "TP_S_O");
        return false;
    }
    const double b = std::exp(-1.0 / (Rwet * scale * ma * cpa));
    out.TAirOut = b * (Ta - out.Ts) + out.Ts;
    return true;
}

bool OutletHumidity(double TAirOut, double hAirOut, double Win, bool neverAbove, double& Wout)
{
    Wout = Win;
    // The humidity is sought only between 5 % and saturation at TAirOut; an enthalpy outside those
    // bounds is clamped, so THtoTP is not asked for a state beyond them.
    const double hmin = WairH(TAirOut, 0.05);
    const double hmax = SatWairH(TAirOut);
    if (HXErrLog.ErrFlag) return Refuse("HH_min&HH_max");
    double RHout;
    if (hAirOut >= hmax) {
        RHout = 0.999;
    } else if (hAirOut <= hmin) {
        RHout = 0.05;
    } else {
        RHout = THtoTP(TAirOut, hAirOut).RH;
        if (HXErrLog.ErrFlag) {
            // A failed inversion is not fatal: the error is cleared and the air is taken as nearly
            // saturated.
            HXErrLog.ClearError(kWetLocation, "TP_O");
            RHout = 0.999;
        }
    }
    const double W = WairHumidityRatio(TAirOut, RHout);
    // With neverAbove set the air cannot gain moisture: Win 0.0100 and W 0.0105 give 0.0100, while
    // without it the result is 0.0105. If the humidity call failed, Win replaces either value
    // below.
    Wout = neverAbove ? std::min(Win, W) : W;
    if (HXErrLog.ErrFlag) {
        HXErrLog.ClearError(kWetLocation, "W_O");
        Wout = Win;
    }
    return true;
}

// Each pass starts again from the inlet values in c, so a second pass replaces the first rather
// than adding to it. Both current and dPa carry over between passes: current is read for the
// friction and then overwritten with the new mean state. mr must not be zero.
bool RefrigerantPass(const SegLContext& c, const CoilDimension& cd, const TXP& in, double Q, double mr, double x,
                     double frictionFactor, int pass, double& dPa, double& hOut, double& POut, TXP& current)
{
    const double xIn = in.X;
    hOut = c.hIn + Q / mr;
    const double dPf = FricDP(current, mr / cd.channelFlowArea, Q / mr, cd) * frictionFactor * x / cd.segmentLength;
    if (HXErrLog.ErrFlag) return Refuse("DP_FR");
    if (xIn > 0.05 && xIn < 0.99) {
        PreAccRecord r;
        r.dPf = dPf, r.Pin = in.P, r.hout = hOut, r.G = c.Gr, r.xin = xIn;
        // The first pass has no earlier acceleration loss to hand over, so it passes a tenth of
        // the friction loss; the second passes the result of the first.
        dPa = PreAcc(pass == 0 ? 0.1 * dPf : dPa, r) * cd.F3;
        if (HXErrLog.ErrFlag) return Refuse("(Preacc)");
    } else {
        dPa = 0.0;
    }
    POut = c.PIn - dPf - dPa;
    current = kFluid.State(0.5 * (c.PIn + POut), 0.5 * (c.hIn + hOut));
    if (HXErrLog.ErrFlag) return Refuse("TXPref");
    return true;
}

namespace {

// The refrigerant's enthalpy change of a pass whose surface is not wholly
// wet: the dry model's dhd, except near the dew point on its dry side,
// where the surface is taken as partly wet and dhd is blended over 0.2 K
// into the wet model's dhw.
double BlendedEnthalpyChange(bool evaporating, double dhd, double dhw, double Ts, double Tdew)
{
    // The blend meets the wet result at the dew point, which avoids a jump in heat where the model
    // changes. With Tdew 10 and Ts 10.05 the weight is 0.25, giving dhw + 0.25 (dhd - dhw). The
    // other branch mirrors this below the dew point.
    if (evaporating) {
        if (Ts >= Tdew && Ts < Tdew + 0.2) return dhw + (dhd - dhw) * (Ts - Tdew) / 0.2;
    } else if (Ts > Tdew - 0.2 && Ts <= Tdew) {
        return dhw + (dhd - dhw) * (Tdew - Ts) / 0.2;
    }
    return dhd;
}

// The tube wall's resistance over the segment's length L: the section
// record's (frosted where frost has grown) for an evaporating surface, the
// bare round tube's for a condensing one.
double WallResistance(bool evaporating, const CoilDimension& cd, double L)
{
    if (evaporating) return cd.wallResistance;
    const double pi = std::acos(-1.0);
    const double Do = cd.outsideDiameter;
    return std::log(Do / (Do - 2.0 * cd.wallThickness)) / (2.0 * pi * cd.wallConductivity * L);
}

}  // namespace

// On false, failValue is what the caller should return as its own result: -1 for a failed inlet
// state or refrigerant pass, 0 for a failure in the surface and heat steps or the outlet humidity.
// A length of zero skips the passes, which would divide by x, and gives the inlet state back.
bool MarchSubRegion(SegLContext& c, double x, bool evaporating, SubRegion& s, double& failValue)
{
    CoilDimension& cd = c.cd;
    failValue = -1.0;
    const TXP in = kFluid.State(c.PIn, c.hIn);
    if (HXErrLog.ErrFlag) return Refuse("TXPi");
    s.in = in;
    const double xIn = s.xIn = in.X;
    const double L = s.L = cd.segmentLength;
    const double mr = s.mr = c.Gr * cd.channelAreaCopy;
    const double ma = s.ma = c.outsideFlux * cd.minFlowAreaPerSegment * x / L;
    const bool twoPhase = s.twoPhase = xIn > 0.0 && xIn < 1.0;
    const double Afin = cd.finSurfacePerSegment, Ab = cd.primarySurfacePerSegment;
    const double Rd = s.Rd = 1.0 / ((Afin * c.etaDry + Ab) * c.hDry);
    const double Rwet = 1.0 / ((Afin * c.etaWet + Ab) * c.hWet);
    const double Rw = s.Rw = WallResistance(evaporating, cd, L);
    const bool wetModel = c.wetModel == 1 && c.hWet > 0.0;
    const double insideFactor = (evaporating ? xIn > 0.999 : xIn < 0.001) ? cd.F6 : cd.F2;
    const double frictionFactor = xIn > 0.999 ? cd.F7 : cd.F3;
    const double Ta = c.outsideT, cpa = c.outsideCp, hain = c.airInH;

    double hOut = c.hIn, POut = c.PIn, haout = hain;
    double Ri = 0.0, Ts = 0.0, TaOut = Ta, Tdew = 0.0;
    bool wetPass = false;
    TXP current = in;
    if (x != 0.0) {
        // The segment's resistances belong to its whole length; a sub-region
        // of length x sees them L/x times larger, as its air flow is x/L of
        // the segment's.
        const double scale = L / x;
        failValue = 0.0;
        if (wetModel) {
            Tdew = WPtoTP(c.airInW, 1.0).T;
            if (HXErrLog.ErrFlag) return Refuse("TP_dew");
        }
        double dPa = 0.0;
        // The first pass takes its properties at the inlet state, the second at the mean state the
        // first one left in current.
        for (int pass = 0; pass < 2; ++pass) {
            const double hi = (evaporating ? ConvCoeffEvapInside(current, c.Gr, cd)
                                           : ConvCoeffInside(current, c.Gr, cd.innerDiameter, cd)) *
                              insideFactor;
            if (HXErrLog.ErrFlag || !(hi > 0.0)) return Refuse("hi");
            cd.workCoeff[WorkCoeff::LastInsideCoeff] = hi;
            Ri = 1.0 / (hi * cd.insideSurfacePerSegment);
            const double R = (Rw + Rd + Ri) * scale;

            double Qw = 0.0, haoutW = hain;
            if (wetModel) {
                PassResult p;
                if (!EnthalpyPotentialPass(current.T, ma, Ta, hain, cpa, c.hWet, Rwet, Rw, Ri, scale, cd, p))
                    return false;
                Qw = p.Q, haoutW = p.hAirOut, Ts = p.Ts, TaOut = p.TAirOut;
            }
            double Q;
            // An evaporating surface is wet when colder than the dew point; a condensing one
            // counts as wet when warmer than it, so water can pass into the air.
            wetPass = wetModel && (evaporating ? Ts < Tdew : Ts > Tdew);
            if (wetPass) {
                Q = Qw;
                haout = haoutW;
            } else {
                const double cmine = CmineCrossFlow(R, mr, ma, current, Ta, cpa);
                if (HXErrLog.ErrFlag) return Refuse("q_dry");
                // A two-phase refrigerant uses the mean-state temperature, which follows the
                // pressure. A single-phase one keeps its inlet temperature, since the exchanger
                // relation works on the inlet difference and a mean would understate it.
                const double dhd = cmine * (Ta - (twoPhase ? current.T : in.T)) / mr;
                Q = mr * (wetModel ? BlendedEnthalpyChange(evaporating, dhd, Qw / mr, Ts, Tdew) : dhd);
                haout = hain - Q / ma;
            }
            failValue = -1.0;
            if (!RefrigerantPass(c, cd, in, Q, mr, x, frictionFactor, pass, dPa, hOut, POut, current)) return false;
            failValue = 0.0;
        }
    }

    // The air's humidity after a wet pass.
    failValue = 0.0;
    s.Wout = c.airInW;
    if (wetPass && !OutletHumidity(TaOut, haout, c.airInW, evaporating, s.Wout)) return false;
    s.current = current;
    s.hOut = hOut, s.POut = POut, s.haout = haout;
    s.Ri = Ri, s.Ts = Ts, s.TaOut = TaOut;
    s.wetPass = wetPass;
    return true;
}

void StoreSubRegion(SegLContext& c, double x, const SubRegion& s)
{
    // A humidity drop takes the liquid's enthalpy out of the air stream, and a rise adds it. With
    // Ts 10 and a drop of 0.001 the term is (41.877 + 0.0594) * 1000 * 0.001, about 41.9.
    c.airOutW = s.Wout;
    // The condensate leaves at the surface temperature.
    c.airOutH = s.haout - (4.1877 * s.Ts + 0.0594) * 1000.0 * (c.airInW - s.Wout);
    c.surfaceT = s.Ts;
    c.hOut = s.hOut;
    c.POut = s.POut;
    c.length = x;
    // UA shrinks with length: half the segment doubles the resistance and halves UA. The dry
    // air-side resistance is used after wet passes too.
    c.UA = x > 0.0 ? 1.0 / ((s.Rw + s.Rd + s.Ri) * s.L / x) : 0.0;
}

}  // namespace WetSurface

double CondTubeL_Wet(double x, void* context)
{
    SegLContext& c = *static_cast<SegLContext*>(context);
    WetSurface::SubRegion s;
    double failValue;
    if (!WetSurface::MarchSubRegion(c, x, false, s, failValue)) return failValue;

    double res, latent;
    if (!SaturationResidual(s.hOut, s.POut, s.xIn, 0.0, kWetLocation, "Hsatg", "Hsatf", res, latent)) return -1.0;
    // This must come before StoreSubRegion, which copies both hOut and haout. A moved enthalpy of
    // 2 at mr 0.01 and ma 0.1 changes the air enthalpy by 0.2.
    const double moved = SettleOnLine(x, c.tolerance, latent, res, s.hOut);
    // The enthalpy the refrigerant gives up past the line goes to the air.
    if (s.ma > 0.0) s.haout += moved * s.mr / s.ma;

    WetSurface::StoreSubRegion(c, x, s);
    c.twoPhaseHeat = s.twoPhase ? (c.hIn - s.hOut) * s.mr : 0.0;
    if (!SubRegionCharge(c, s.current, x * c.cd.channelFlowArea)) return -1.0;
    return res;
}

// ref holds enthalpy then pressure and is updated in place; airInWH and airOutWH hold humidity
// ratio then enthalpy. Failure shows only in HXErrLog, and the outputs may then be unset.
void CondTubeWholeSegWet(double Gr, double ref[2], double Ga, const double airIn[2], const double airInWH[2],
                         double airOutWH[2], double cv[2], int chargeSwitch, CoilDimension& cd)
{
    const TXP in = kFluid.State(ref[1], ref[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "TXPi");
        return;
    }
    const double xIn = in.X;
    const double Ta = airIn[0], RH = airIn[1];
    const double mr = Gr * cd.channelAreaCopy;
    if (!(mr > 0.0) || !(cd.segmentLength > 0.0)) {
        HXErrLog.RaiseError("CondTubeWholeSeg", "no refrigerant flow");
        return;
    }

    double hd = 0.0, hw = 0.0, etad = 1.0, etaw = 1.0, Rd = 1e10;
    if (Ga >= kNoFlowFlux) {
        hd = WithLowFluxLine(Ga, [&](double G) { return ConvCoeffAir(Ta, RH, G, cd) * cd.F1; });
        if (HXErrLog.ErrFlag || !(hd > 0.0 || Ga <= kNoFlowFlux)) {
            HXErrLog.RaiseError("CondTubeWholeSeg", "ha");
            return;
        }
        if (hd > 0.0) {
            etad = FinEffect_Schmidt(hd, cd, -999.0);
            Rd = 1.0 / ((etad * cd.finSurfacePerSegment + cd.primarySurfacePerSegment) * hd);
            // Dividing by F1 removes the dry correction already in hd before the wet factors
            // apply: hd 60 with F1 1.2 gives 50, which a ratio of 1 and F4 of 0.9 turn into 45.
            hw = (xIn < 0.001 ? cd.F5 : cd.F4) * cd.wetCoefficientRatio * hd / cd.F1;
            etaw = FinEffect_Schmidt(hw, cd, -999.0);
        }
    }
    cd.airSideResistance = Rd;
    cd.workCoeff[WorkCoeff::LastAirCoeff] = hd;
    if (xIn <= 1e-4) cd.workCoeff[WorkCoeff::SinglePhaseAirCoeff] = hd > 0.0 ? cd.F5 / cd.F1 * hd : 0.0;
    const double cpa = CPwairTW(Ta, airInWH[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondTubeL_new", "Cpa");
        return;
    }

    // A flux exactly at the limit has passed through the coefficient block above and still ends
    // here, with the air leaving as it entered.
    if (Ga <= kNoFlowFlux) {
        if (!AdiabaticSegment(Gr, ref, in, cv, chargeSwitch, cd, 1.0)) return;
        airOutWH[0] = airInWH[0];
        airOutWH[1] = airInWH[1];
        cd.Acc(Region::AirConductance) += (etad * cd.finSurfacePerSegment + cd.primarySurfacePerSegment) * hd;
        return;
    }

    SegLContext ctx[3];
    SegmentCommon::SeedWetAirContext(ctx[0], Gr, ref, Ga, Ta, RH, cpa, airInWH, hw, etaw, hd, etad, cd.wetModel, cd);
    ctx[0].liquidOutsideResistance = Rd;
    const int n = SplitSegment(ctx, xIn, cd.segmentLength, chargeSwitch, CondTubeL_Wet, false, nullptr, nullptr);
    if (n == 0) return;
    if (!SegmentCommon::TakeOutlet(ctx[n - 1], ref, "CondTubeL_new")) return;
    AddRegionTotals(cd, ctx, n, xIn, mr, 1.0);
    double W = 0.0, h = 0.0, length = 0.0;
    cv[0] = cv[1] = 0.0;
    for (int i = 0; i < n; ++i) {
        // Air flow is proportional to length, so length weights give the mixed outlet: 0.3 at
        // 0.008 and 0.1 at 0.010 mix to 0.0085. Charge and volume are plain sums.
        W += ctx[i].length * ctx[i].airOutW;
        h += ctx[i].length * ctx[i].airOutH;
        length += ctx[i].length;
        cv[0] += ctx[i].charge;
        cv[1] += ctx[i].volume;
    }
    airOutWH[0] = length > 0.0 ? W / length : airInWH[0];
    airOutWH[1] = length > 0.0 ? h / length : airInWH[1];
    cd.Acc(Region::AirConductance) += (etad * cd.finSurfacePerSegment + cd.primarySurfacePerSegment) * hd;
    // The march writes into the context's own coil record, so the first region's inside
    // coefficient has to be copied back to the caller's.
    cd.workCoeff[WorkCoeff::LastInsideCoeff] = ctx[0].cd.workCoeff[WorkCoeff::LastInsideCoeff];
}
