/*
 * Rates one evaporating tube segment against air that may be dried and may have left frost on the
 * surface. The segment function first builds a frosted working copy of the geometry, derives dry
 * and wet air coefficients from it, and seeds a context. The phase split then calls the length
 * function over trial lengths, reading from the sign of its residual whether a saturation line was
 * crossed, and chains up to three contexts from inlet to outlet. Outlet states, charge and region
 * totals are gathered last, and the frost record carries surface temperature and wet fin
 * efficiency on to a later call.
 */
#include "coil/EvaporatorSegments.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "coil/FrostGeometry.h"
#include "coil/SegmentCommon.h"
#include "coil/WetSegments.h"
#include "correlations/AirHeatTransfer.h"
#include "correlations/BendAndHeader.h"
#include "correlations/CorrelationHelpers.h"
#include "correlations/Effectiveness.h"
#include "correlations/Evaporating.h"
#include "correlations/FinEfficiency.h"
#include "correlations/InTubeFriction.h"
#include "correlations/SinglePhase.h"
#include "properties/FluidView.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {
// The coil's refrigerant: the fluid the property front end has selected.
constexpr fluid::Selected kFluid{};
}  // namespace

using namespace CondSegment;

// The dry-out quality depends on cd.heatFlux, so that field must hold the current flux before the
// call. After a failed correlation the next one is skipped, and the single check at the end turns
// the failure into -1.
double ConvCoeffEvapInside(TXP state, double G, CoilDimension& cd)
{
    const double x = state.X;
    auto at = [&](double q) { return MakeTXP(state.T, q, state.P); };
    double h;
    const double xd = DryoutQuality(state, G, cd.heatFlux, cd);
    if (!HXErrLog.ErrFlag) {
        if (x >= 1.0 || x <= 0.0) {
            h = ConvCoeffSP(state, G, cd);
        } else if (x < 0.1) {
            // With 500 for liquid and 3000 at quality 0.1, a quality of 0.04 gives 500 + 2500 *
            // 0.4 = 1500. This branch is tested before dry-out, so it also applies when xd lies
            // below 0.1.
            const double h0 = ConvCoeffSP(at(0.0), G, cd);
            const double h1 = HXErrLog.ErrFlag ? 0.0 : ConvCoeffEvapTP(at(0.1), G, cd);
            h = h0 + (h1 - h0) * x / 0.1;
        } else if (x > xd) {
            // Here xd < x < 1, so the divisor 1 - xd is positive. With hd = 5000 at xd = 0.8 and
            // hv = 300, a quality of 0.9 gives 300 + 4700 * 0.5 = 2650.
            const double hd = ConvCoeffEvapTP(at(xd), G, cd);
            const double hv = HXErrLog.ErrFlag ? 0.0 : ConvCoeffSP(at(1.0), G, cd);
            h = hv - (hv - hd) * (1.0 - x) / (1.0 - xd);
        } else {
            h = ConvCoeffEvapTP(state, G, cd);
        }
    }
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ConvCoeffEvapInside", "");
        return -1.0;
    }
    return h;
}

namespace {

constexpr const char* kLengthLocation = "Evap_SegL_Eeffectiveness";

}  // namespace

double Evap_SegL_Eeffectiveness(double x, void* context)
{
    SegLContext& c = *static_cast<SegLContext*>(context);
    WetSurface::SubRegion s;
    double failValue;
    // failValue is passed through because a failed march can report different values; the error
    // flag is what marks the failure.
    if (!WetSurface::MarchSubRegion(c, x, true, s, failValue)) return failValue;

    double res, moved;
    // This may raise s.hOut, so it has to run before the results are stored and before the
    // two-phase heat is taken from that enthalpy.
    if (!EvapSegment::LineResidual(s.hOut, s.POut, s.xIn, c.tolerance, kLengthLocation, res, moved)) return -1.0;
    // The enthalpy moved past the line comes from the air.
    if (s.ma > 0.0) s.haout -= moved * s.mr / s.ma;

    c.wet = s.wetPass ? 1 : 0;
    WetSurface::StoreSubRegion(c, x, s);
    // Heat taken up by the refrigerant counts as positive here, and a single-phase sub-region
    // contributes none.
    c.twoPhaseHeat = s.twoPhase ? (s.hOut - c.hIn) * s.mr : 0.0;
    if (!SubRegionCharge(c, s.current, x * c.cd.channelFlowArea)) return -1.0;
    return res;
}

namespace EvapSegment {

bool LineResidual(double& hOut, double POut, double xIn, double tolerance, const char* location, double& res,
                  double& moved)
{
    res = moved = 0.0;
    const double Pc = RefrDefinition.GetCriticalPressure();
    // Above the critical pressure there is no line to cross. The zero residual makes the phase
    // split keep the segment in one piece.
    if (Pc > 0.0 && POut >= Pc) return true;
    const double hg = kFluid.H(MakeTXP(0.0, 1.0, POut), true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(location, "Hsatg");
        return false;
    }
    const double hf = kFluid.H(MakeTXP(0.0, 0.0, POut), true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(location, "Hsatf");
        return false;
    }
    const double latent = hg - hf;
    if (!(latent > 0.0)) return true;
    // A negative residual means the line was passed. With hf = 200 and hg = 400, a liquid inlet
    // leaving at 250 gives -0.25, and a two-phase inlet leaving at 420 gives -0.1. An inlet that
    // is already vapour is negative too, so the split has to exclude it by its quality.
    res = xIn <= 1e-5 ? (hf - hOut) / latent : (hg - hOut) / latent;
    if (std::fabs(res) <= tolerance) {
        // Past the line, so that the next sub-region starts on its far side.
        moved = 1e-4 * latent;
        // With a latent heat of 200 kJ/kg the shift is 0.02 kJ/kg. The residual keeps its value
        // from before the shift, so a root search still sees the distance to the line itself.
        hOut += moved;
    }
    return true;
}

bool AdiabaticSegment(double Gr, double ref[2], TXP in, double cv[2], int chargeSwitch, CoilDimension& cd)
{
    const double dP = FricDP(in, Gr, 100.0, cd) * cd.F3;
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("EvapTubeWholeSeg", "adiabatic DP_FR");
        return false;
    }
    // The pressure is lowered in place before the outlet is checked, so after a failure ref[1]
    // already holds the reduced value.
    ref[1] -= dP;
    // The state is discarded; the call only proves that the properties can be evaluated at the
    // outlet pressure.
    kFluid.State(ref[1], ref[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("EvapTubeWholeSeg", "TXPo");
        return false;
    }
    const double volume = cd.segmentLength * cd.channelFlowArea;
    double charge = 0.0;
    if (chargeSwitch == 1) {
        // A scratch context with its own copy of the record feeds the charge model, which needs no
        // heat transfer data from a rated sub-region.
        SegLContext c;
        c.Gr = Gr;
        c.cd = cd;
        c.chargeSwitch = 1;
        if (!SubRegionCharge(c, in, volume)) {
            HXErrLog.RaiseError("EvapTubeWholeSeg", "adiabatic charge");
            return false;
        }
        charge = c.charge;
    }
    cv[0] = charge;
    cv[1] = volume;
    // The whole segment is booked under the inlet phase, since the enthalpy does not change and no
    // split is made.
    const int region = in.X >= 0.9999999 ? 2 : in.X <= 1e-6 ? 0 : 1;
    static constexpr Region kCharge[3] = {Region::LiquidCharge, Region::TwoPhaseCharge, Region::VapourCharge};
    static constexpr Region kVolume[3] = {Region::LiquidVolume, Region::TwoPhaseVolume, Region::VapourVolume};
    cd.Acc(kCharge[region]) += charge;
    cd.Acc(kVolume[region]) += volume;
    cd.segmentTwoPhaseHeat = 0.0;
    return true;
}

int SplitSegment(SegLContext ctx[3], double xIn, double L, int chargeSwitch, ScalarFunction f, const char* wholeMessage,
                 NextContextHook hook, void* user)
{
    // The seed is saved because the trial over the full length overwrites ctx[0], and the later
    // contexts are also derived from it.
    const SegLContext first = ctx[0];
    ctx[0].chargeSwitch = chargeSwitch;
    const double resSeg = f(L, &ctx[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("EvapTubeWholeSeg", wholeMessage);
        return 0;
    }
    // The small margin keeps an outlet lying on the line from creating a sub-region of almost no
    // length. The quality limit keeps vapour inlets, whose residual is negative anyway, in one
    // piece.
    if (!(resSeg < -0.001 && xIn < 0.99)) return 1;

    ctx[0] = first;
    // Charge is left out during the search, as only the residual matters there; EvaluateAt rates
    // the found length once more with the caller's switch.
    ctx[0].chargeSwitch = 0;
    double L1 = Zbrent(1e-6, L, f, 1e-6, &ctx[0]);
    if (HXErrLog.ErrFlag) {
        // The first failure is cleared, or the flag would make the retry look failed as well.
        // Bisection reports its own failure through the flag or a negative length.
        HXErrLog.ClearError("EvapTubeWholeSeg", "entPhaseL");
        L1 = Bisection1D(0.0, L, f, 1e-6, &ctx[0]);
        if (HXErrLog.ErrFlag || L1 < 0.0) {
            HXErrLog.RaiseError("EvapTubeWholeSeg", "entPhaseL");
            return 0;
        }
    }
    if (!EvaluateAt(L1, ctx[0], chargeSwitch, f)) return 0;

    FollowOn(ctx[1], first, ctx[0], chargeSwitch);
    // The hook adjusts the outside stream of the new context, so it has to run before that context
    // is rated.
    if (hook && !hook(ctx[1], ctx, 1, user)) return 0;
    const double resRest = f(L - L1, &ctx[1]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("EvapTubeWholeSeg", wholeMessage);
        return 0;
    }
    // Only a liquid inlet can meet a second line; a two-phase inlet has crossed its one line
    // already.
    if (!(resRest < -0.001 && xIn < 1e-6)) return 2;

    // Entered as liquid and the rest reaches vapour.
    ctx[1].chargeSwitch = 0;
    const double L2 = Zbrent(1e-6, L - L1, f, 1e-6, &ctx[1]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("EvapTubeWholeSeg", "midPhaseL");
        return 0;
    }
    if (!EvaluateAt(L2, ctx[1], chargeSwitch, f)) return 0;
    FollowOn(ctx[2], first, ctx[1], chargeSwitch);
    if (hook && !hook(ctx[2], ctx, 2, user)) return 0;
    // The third piece takes what remains: with L = 1 m, L1 = 0.2 m and L2 = 0.5 m it is 0.3 m
    // long. Its residual is ignored since no line follows.
    f(L - L1 - L2, &ctx[2]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("EvapTubeWholeSeg", "endL");
        return 0;
    }
    return 3;
}

void AddRegionTotals(CoilDimension& cd, const SegLContext* ctx, int count, double xIn, double mr)
{
    // 0 liquid, 1 two-phase, 2 vapour.
    int start;
    // A single sub-region may be in any of the three phases, but a split segment cannot begin as
    // vapour, so only liquid and two-phase are told apart then.
    if (count == 1)
        start = xIn >= 0.9999999 ? 2 : xIn <= 1e-6 ? 0 : 1;
    else
        start = xIn <= 1e-6 ? 0 : 1;
    static constexpr Region kLength[3] = {Region::LiquidLength, Region::TwoPhaseLength, Region::VapourLength};
    static constexpr Region kUA[3] = {Region::LiquidUA, Region::TwoPhaseUA, Region::VapourUA};
    static constexpr Region kCharge[3] = {Region::LiquidCharge, Region::TwoPhaseCharge, Region::VapourCharge};
    static constexpr Region kVolume[3] = {Region::LiquidVolume, Region::TwoPhaseVolume, Region::VapourVolume};
    static constexpr Region kHeat[3] = {Region::LiquidHeat, Region::TwoPhaseHeat, Region::VapourHeat};
    double twoPhaseHeat = 0.0;
    for (int i = 0; i < count; ++i) {
        const SegLContext& c = ctx[i];
        // A split from quality 0.3 fills regions 1 and 2, one from liquid 0, 1 and, if present, 2.
        // The cap keeps the index inside the tables.
        const int region = std::min(start + i, 2);
        cd.Acc(kLength[region]) += c.length;
        cd.Acc(kUA[region]) += c.UA;
        cd.Acc(kCharge[region]) += c.charge;
        cd.Acc(kVolume[region]) += c.volume;
        // Heat is counted as given off by the refrigerant, so evaporation adds negative values
        // here, opposite in sign to twoPhaseHeat.
        cd.Acc(kHeat[region]) += (c.hIn - c.hOut) * mr;
        cd.Acc(c.wet ? Region::WetLength : Region::DryLength) += c.length;
        twoPhaseHeat += c.twoPhaseHeat;
    }
    // This is set, not accumulated, so it describes the latest segment while the region totals
    // keep growing.
    cd.segmentTwoPhaseHeat = twoPhaseHeat;
}

}  // namespace EvapSegment

namespace {

// The working copy of the section record on the frosted geometry. Returns
// false when the frost has closed the air passage.
bool ApplyFrost(const CoilDimension& cd, double Tin, double frost[8], std::uint8_t& flag, CoilDimension& work)
{
    using namespace FrostField;
    work = cd;
    const double m = frost[Mass];
    // Without frost the bare dimensions are written to the record, so that its geometry fields are
    // valid for a reader either way.
    if (!(m > kNoFrostMass)) {
        frost[PrimarySurface] = cd.primarySurfacePerSegment;
        frost[FinSurface] = cd.finSurfacePerSegment;
        frost[OutsideDiameter] = cd.outsideDiameter;
        frost[FinThickness] = cd.finThickness;
        return true;
    }
    // Frost properties are taken at the mean of the refrigerant inlet temperature and the surface
    // temperature held in the record.
    const double rho = FrostDensity(0.5 * (Tin + frost[SurfaceT]));
    const double kf = FrostConductivity(rho);
    // The flag limits this step to one run until a caller resets it; later calls reuse the
    // diameter and fin thickness kept in the record.
    if (flag == 0) {
        FrostedDimensions(cd, m, rho, frost[WetFinEfficiency], frost[OutsideDiameter], frost[FinThickness]);
        flag = 1;
    }
    if (cd.tubeType <= TubeType::Microchannel)
        FrostGeometryMicrochannel(cd, frost, work);
    else
        FrostGeometryRound(cd, frost, work);
    const double Do = work.outsideDiameter, tf = work.finThickness;
    // Metal and frost conduct side by side along the fin, weighted by thickness. A 0.1 mm fin at
    // 200 W/mK under 0.2 mm of frost at 0.2 W/mK gives about 67 W/mK over 0.3 mm.
    if (tf > 0.0) work.finConductivity = ((tf - cd.finThickness) * kf + cd.finThickness * cd.finConductivity) / tf;
    // The frost on the tube adds the resistance of a cylindrical shell, ln(Do/D) / (2 pi k L), in
    // series with the bare wall.
    if (cd.outsideDiameter > 0.0 && cd.segmentLength > 0.0)
        work.wallResistance = cd.wallResistance + std::log(Do / cd.outsideDiameter) / (kf * 6.2831852 * cd.segmentLength);
    frost[PrimarySurface] = work.primarySurfacePerSegment;
    frost[FinSurface] = work.finSurfacePerSegment;
    // Frost that leaves the passage (almost) shut: held at a small share of
    // the bare area, and the segment is rated without air flow.
    const double floor = kBlockedFlowShare * cd.minFlowAreaPerSegment;
    // The negated comparison also catches an area that is not a number.
    if (!(work.minFlowAreaPerSegment >= floor)) {
        work.minFlowAreaPerSegment = floor;
        return false;
    }
    return true;
}

}  // namespace

// Nothing is returned, so callers must test the error flag; after a failure the outlet values may
// be unset or only partly updated.
void EvapTubeWholeSeg(double Gr, double ref[2], double Ga, const double airIn[2], const double airInWH[2],
                      double airOutWH[2], double cv[2], int chargeSwitch, CoilDimension& cd, double frost[8],
                      std::uint8_t& frostFlag)
{
    const TXP in = kFluid.State(ref[1], ref[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("EvapTubeWholeSeg", "TXPi");
        return;
    }
    const double xIn = in.X;
    const double Ta = airIn[0], RH = airIn[1];
    const double mr = Gr * cd.channelAreaCopy;
    if (!(mr > 0.0) || !(cd.segmentLength > 0.0)) {
        HXErrLog.RaiseError("EvapTubeWholeSeg", "no refrigerant flow");
        return;
    }

    // Heat transfer is rated on this frosted copy, while totals and working coefficients go to cd,
    // whose bare dimensions stay as they were.
    CoilDimension work;
    const bool open = ApplyFrost(cd, in.T, frost, frostFlag, work);
    if (!open) HXErrLog.RaiseWarning("EvapTubeWholeSeg", "frost blocks the air passage");
    // A blocked segment passes no air over its surface.
    const double GaRated = open ? Ga : 0.0;
    // The same air mass flow through the frosted passage.
    const double GaFrost = work.minFlowAreaPerSegment > 0.0
                               ? GaRated * cd.minFlowAreaPerSegment / work.minFlowAreaPerSegment
                               : GaRated;

    double hd = 0.0, hw = 0.0, etad = 1.0, etaw = 1.0;
    const bool vapourSide = xIn > 0.995;
    if (GaRated >= kNoFlowFlux) {
        double hraw = ConvCoeffAir(Ta, RH, GaFrost, work);
        cd.wetCoefficientRatio = work.wetCoefficientRatio;
        // If the correlation gives nothing usable at a low flux, its value at a flux of 4 is
        // scaled down in a straight line that reaches zero at kNoFlowFlux. One unit of flux above
        // that limit gives about a quarter of it.
        if (!HXErrLog.ErrFlag && !(cd.F1 * hraw > 0.0))
            hraw = ConvCoeffAir(Ta, RH, 4.0, work) / 3.999999 * (GaRated - kNoFlowFlux);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("EvapTubeL", "FinEffect_Schmidt");
            return;
        }
        hd = (vapourSide ? cd.F5 : cd.F1) * hraw;
        hw = (vapourSide ? cd.F5 : cd.F4) * work.wetCoefficientRatio * hraw;
        // Dry and wet surfaces need separate efficiencies, because a higher coefficient lowers the
        // efficiency of the same fin.
        etad = FinEffect_Schmidt(hd, work, -999.0);
        etaw = FinEffect_Schmidt(hw, work, -999.0);
        if (HXErrLog.ErrFlag || !(hd > 0.0)) {
            HXErrLog.RaiseError("EvapTubeL", "FinEffect_Schmidt");
            return;
        }
        // Frost growth reads this value before the coefficients are computed, so it works with the
        // efficiency left by an earlier call.
        frost[FrostField::WetFinEfficiency] = etaw;
        cd.workCoeff[WorkCoeff::EvapAirCoeff] = hd;
        cd.airMassFlux = Ga;
        cd.airSideResistance = 1.0 / ((etad * cd.finSurfacePerSegment + cd.primarySurfacePerSegment) * hd);
    }
    cd.workCoeff[WorkCoeff::LastAirCoeff] = hd;
    cd.workCoeff[WorkCoeff::SinglePhaseAirCoeff] = hw;
    const double cpa = CPwairTW(Ta, airInWH[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("EvapTubeL", "wair.Cp");
        return;
    }

    if (GaRated <= kNoFlowFlux) {
        // No heat; only the friction of the segment.
        if (!EvapSegment::AdiabaticSegment(Gr, ref, in, cv, chargeSwitch, cd)) return;
        airOutWH[0] = airInWH[0];
        airOutWH[1] = airInWH[1];
        return;
    }

    SegLContext ctx[3];
    SegmentCommon::SeedWetAirContext(ctx[0], Gr, ref, GaFrost, Ta, RH, cpa, airInWH, hw, etaw, hd, etad, cd.wetModel,
                                     work);
    // No hook is passed, so the split itself does not change the air between sub-regions: the air
    // crosses the tube and is not handed along it.
    const int n = EvapSegment::SplitSegment(ctx, xIn, cd.segmentLength, chargeSwitch, Evap_SegL_Eeffectiveness,
                                            "Evap_SegL_Eeffectiveness", nullptr, nullptr);
    if (n == 0) return;
    if (!SegmentCommon::TakeOutlet(ctx[n - 1], ref, "EvapTubeWholeSeg")) return;
    EvapSegment::AddRegionTotals(cd, ctx, n, xIn, mr);
    // The sub-regions' humidity is averaged as the water each one takes
    // out of the air: a mean of equal humidities rounds, and would leave
    // the air a few units in the last place wetter than it came.
    double dW = 0.0, h = 0.0, length = 0.0;
    cv[0] = cv[1] = 0.0;
    for (int i = 0; i < n; ++i) {
        // Lengths of 0.4 and 0.6 m that remove 0.001 and 0.002 give a mean of 0.0016, so air
        // entering at 0.0100 leaves at 0.0084.
        dW += ctx[i].length * (airInWH[0] - ctx[i].airOutW);
        h += ctx[i].length * ctx[i].airOutH;
        length += ctx[i].length;
        cv[0] += ctx[i].charge;
        cv[1] += ctx[i].volume;
    }
    airOutWH[0] = length > 0.0 ? airInWH[0] - dW / length : airInWH[0];
    airOutWH[1] = length > 0.0 ? h / length : airInWH[1];
    cd.Acc(Region::AirConductance) += (etad * work.finSurfacePerSegment + work.primarySurfacePerSegment) * hd;
    cd.workCoeff[WorkCoeff::LastInsideCoeff] = ctx[0].cd.workCoeff[WorkCoeff::LastInsideCoeff];
    // The surface temperature at the refrigerant inlet end is kept for the frost density of a
    // later call.
    frost[FrostField::SurfaceT] = ctx[0].surfaceT;
}
