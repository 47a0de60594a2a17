#include "coil/CoilRun.h"

void ResetCoilMainInput(CoilMainInput& input)
{
    CoilMainInput fresh;
    fresh.coilId = input.coilId;
    fresh.iterationMode = input.iterationMode;
    fresh.target = input.target;
    fresh.outletPressureMode = input.outletPressureMode;
    fresh.targetSelector = input.targetSelector;
    for (int j = 0; j < kCoilRunSections; ++j) fresh.refrigerantCode[j] = input.refrigerantCode[j];
    fresh.bypassRatio = input.bypassRatio;
    input = fresh;
}

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "coil/CoilRegistry.h"
#include "correlations/AirFriction.h"
#include "correlations/Coolant.h"
#include "numerics/RootFinders.h"
#include "properties/EnglishSIConversions.h"
#include "properties/FluidView.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

// The refrigerant the front end has selected: the section's, once the run
// has let its code.
constexpr fluid::Selected kRefrigerant{};

// Iteration modes, by what the target is.
namespace Mode {
enum : int {
    OutletEnthalpy = 1,       // J/kg on the caller's datum
    Charge = 2,               // section charge, kg
    ZoneShare = 3,            // vapour (evaporator) or liquid (condenser) share of the length
    OutletEnthalpyCheck = 4,  // as 1, for the coil link's check run: a looser start test
    CondenserExit = 5,        // outlet enthalpy above saturated liquid
    EvaporatorExit = 6,       // outlet enthalpy above saturated vapour
};
}  // namespace Mode

// Iterated variables (the context's selector).
namespace Selector {
enum : int { MassFlow = 0, InletSaturation = 1, InletPressure = 2 };
}  // namespace Selector

// The residual a failed trial solve reports, signed to steer the bisection
// back towards the side it came from.
constexpr double kSteeringResidual = 1000.0;
// Residual scales: the charge's relative deviation, the zone share's and the
// enthalpy above saturation's (per J/kg of target, at least 1).
constexpr double kChargeResidualScale = 50.0;
constexpr double kZoneShareResidualScale = 10.0;
constexpr double kExitResidualScale = 100.0;
// Without latent heat (above the critical point, a coolant) the outlet
// enthalpy's deviation is scaled by this.
constexpr double kNoLatentHeatScale = 1e6;
// Gas just warmer than the outside inlet: the lowest outlet enthalpy a
// supercritical condenser can reach (K above the outside inlet).
constexpr double kSupercriticalApproach = 0.1;

// A start residual within this needs no bisection; the bisection's own tolerance.
constexpr double kIterationTolerance = 0.001;
// Mode 4's start test is this much looser.
constexpr double kCheckRunLooseness = 10.0;
// Bisection1D's answer when its interval holds no sign change.
constexpr double kNoBracket = -999.0;
// Brackets of the iterated variable around the start value: the mass flow as
// shares of it (the condenser's retry much wider), the saturation
// temperature in K from it, kept this far from the outside inlet, and the
// pressure kept this far inside the tables' supercritical range (kPa).
constexpr double kFlowLowShare = 0.5;
constexpr double kEvaporatorFlowHighShare = 1.3;
constexpr double kCondenserFlowHighShare = 2.0;
constexpr double kRetryFlowLowShare = 0.1;
constexpr double kRetryFlowHighShare = 30.0;
constexpr double kEvaporatorTsatBelow = 15.0;
constexpr double kCondenserTsatAbove = 22.2;
constexpr double kOutsideApproach = 1.0;
constexpr double kPressureMargin = 100.0;

int RunFail(const char* location, const char* message)
{
    HXErrLog.RaiseError(location, message);
    return -1;
}

bool Flag() { return HXErrLog.ErrFlag != 0; }

bool Usable(double v) { return std::isfinite(v) && v != 0.0; }

// A quotient formed only from a non-zero finite divisor; otherwise
// `fallback` with a warning row that names the output.
double Quotient(double num, double den, double fallback, const char* what)
{
    const double q = num / den;
    if (Usable(den) && std::isfinite(q)) return q;
    HXErrLog.RaiseWarning("CondMain", std::string(what) + ": no divisor, set to a default");
    return fallback;
}

void Zone(const CoilDimension& g, double& Lv, double& Ltp, double& Ll)
{
    Lv = g.Acc(Region::VapourLength);
    Ltp = g.Acc(Region::TwoPhaseLength);
    Ll = g.Acc(Region::LiquidLength);
}

// The saturated state of quality X at P.
TXP OnLine(double P, double X) { return MakeTXP(0.0, X, P); }
// The saturation temperature's state of quality X (for its pressure).
TXP AtSaturationT(double T, double X) { return MakeTXP(T, X, 0.0); }

// The residual of a solve that failed (flag set or no finite residual): a
// large value that steers the bisection back towards the side it came from,
// with the flag cleared; modes without a known side keep the flag.
double Steered(const CoilIterContext& c, bool evap, double r)
{
    if (!Flag() && std::isfinite(r)) return r;
    const int m = c.mode;
    const bool minus = evap ? (m == Mode::OutletEnthalpy || m == Mode::ZoneShare || m == Mode::OutletEnthalpyCheck ||
                               m == Mode::EvaporatorExit)
                            : (m == Mode::Charge || m == Mode::ZoneShare);
    const bool plus = evap ? m == Mode::Charge
                           : (m == Mode::OutletEnthalpy || m == Mode::OutletEnthalpyCheck || m == Mode::CondenserExit);
    if (minus || plus) {
        const double v = minus ? -kSteeringResidual : kSteeringResidual;
        HXErrLog.ClearError("IterWholeCoil", "continue");
        return c.selector == Selector::MassFlow ? v : -v;
    }
    return std::isfinite(r) ? r : kSteeringResidual;
}

}  // namespace

double IterWholeCoil(double x, void* user)
{
    CoilIterContext& c = *static_cast<CoilIterContext*>(user);
    gCoil& coil = GetCoilObject(c.coilId);
    gCoil_Section& s = coil.sections[0];
    const bool evap = c.evaporator == 1;
    if (c.selector == Selector::MassFlow) {
        s.refrigerantFlow = x;
    } else if (c.selector == Selector::InletSaturation) {
        const double P = kRefrigerant.SatP(AtSaturationT(x, evap ? 0.0 : 1.0));
        if (Flag()) {
            // A saturation temperature the tables do not reach is no root of
            // the iteration: it steers the bisection like a failed solve
            // instead of reporting the target as met.
            HXErrLog.RaiseError("IterWholeCoil", "Prin");
            return Steered(c, evap, std::nan(""));
        }
        s.inlet.P = P;
        if (evap) s.outlet.P = P;
    } else if (c.selector == Selector::InletPressure) {
        s.inlet.P = x;
    }
    if (evap) {
        const double in[2] = {c.Tin, c.RHin};
        double out[2] = {c.Tin, c.RHin};
        coil.EvapCircuitry(c.V, in, out);
        c.Tout = out[0], c.RHout = out[1];
    } else {
        coil.CondCircuitry(c.Tin, c.RHin, c.V, c.Tout, c.RHout);
    }
    const double hs = kRefrigerant.H(OnLine(s.outlet.P, evap ? 1.0 : 0.0), true);
    double r = 0.0;
    double Lv = 0, Ltp = 0, Ll = 0;
    Zone(s.geometry, Lv, Ltp, Ll);
    switch (c.mode) {
    case Mode::OutletEnthalpy:
    case Mode::OutletEnthalpyCheck: r = (s.outlet.H - c.target) / c.scale; break;
    case Mode::Charge: r = (s.charge - c.target) / c.target / kChargeResidualScale; break;
    case Mode::ZoneShare: {
        const double L = Lv + Ltp + Ll;
        const double f = L > 0.0 ? (evap ? Lv : Ll) / L : 0.0;
        r = (f - c.target) / kZoneShareResidualScale;
        break;
    }
    case Mode::CondenserExit:
    case Mode::EvaporatorExit:
        r = (s.outlet.H - hs - c.target) / std::max(1.0, std::fabs(c.target)) / kExitResidualScale;
        break;
    default: break;
    }
    return Steered(c, evap, r);
}

namespace {

// Fin-type codes the run treats apart: a tube in a coolant (the outside is
// water) and the plain fin rated with the wet-surface condensing model.
constexpr int kTubeInCoolantFin = 202;
constexpr int kWetCondensingFin = 205;

// The correlations' cap on the two-phase mass flux, kg/(m2 s), by run.
constexpr double kCondenserTwoPhaseFluxCap = 2000.0;
constexpr double kEvaporatorTwoPhaseFluxCap = 1000.0;

// The outside fluid as the totals rate it: the densities (kg/m3) of a
// coolant and of air, the specific heats (J/(kg K)) of water around a tube
// in a coolant and of air when the heat balance gives none.
constexpr double kCoolantDensity = 1000.0;
constexpr double kAirDensity = 1.201;
constexpr double kWaterCp = 4200.0;
constexpr double kAirCp = 1023.0;
// Bypass ratios at or below this leave the whole flow to the coil.
constexpr double kNoBypass = 1e-6;

// The three zones of a section, in the order of the output arrays.
constexpr int kVapour = 0, kTwoPhase = 1, kLiquid = 2, kZones = 3;
// A zone is present above this share of the section's length.
constexpr double kZonePresentShare = 1e-5;
// What a zone without heat reports: its effectiveness and heat per degree.
constexpr double kEffectivenessFloor = 1e-4;
constexpr double kHeatPerDegreeFloor = 1e-6;
// An absent two-phase zone's charge is taken at this quality and the mean pressure.
constexpr double kTwoPhaseMeanQuality = 0.5;

struct SectionRun {
    double m = 0.0, Tsat = 0.0, P = 0.0;
    TXP txpIn{};
    HP hpIn{}, hpOut{};
    double charge = 0.0, volume = 0.0, Q = 0.0;
    bool satClamp = false, tClamp = false;
};

// The outside fluid through the coil and its inlet state.
struct OutsideInlet {
    bool coolant = false;
    double V = 0.0;     // m3/s through the coil
    double Tin = 0.0;   // C
    double RHin = 0.0;  // 0..1 (a coolant: its second value)
};

// What the run carries from step to step.
struct CoilRunState {
    CoilRunState(const std::string& f, const CoilMainInput& i, gCoil& c) : folder(f), in(i), coil(c) {}
    const std::string& folder;
    const CoilMainInput& in;
    gCoil& coil;
    int n = 0;  // sections
    bool evap = false;
    bool supercritical = false;  // some section's inlet at or above its critical pressure
    OutsideInlet air;
    double Tout = 0.0, RHout = 0.0;  // outside outlet of the solve, after the bypass mix from the totals on
    std::vector<SectionRun> run;
};

// The first output pass's sums over the sections.
struct SectionSums {
    double Q = 0.0, m = 0.0, mTsat = 0.0, mPin = 0.0, mPout = 0.0;
    double L = 0.0, Lwet = 0.0;  // tube lengths: all zones, wet
};

// The outside totals the second pass rates the zones by.
struct OutsideTotals {
    double mo = 0.0;  // outside mass flow, kg/s, bypass included
    double cp = 0.0;  // its effective specific heat, J/(kg K)
};

double Clamp(double v, double lo, double hi, bool& moved)
{
    const double c = std::min(std::max(v, lo), hi);
    moved = c != v;
    return c;
}

bool LetSectionRefrigerant(const CoilRunState& r, int j)
{
    return RefrDefinition.LetRefrigerant(r.in.refrigerantCode[j], r.folder) == 0 && !Flag();
}

bool WetRun(const CoilRunState& r) { return r.evap || r.coil.geometry.finType == kWetCondensingFin; }

// ---- The single-section iteration ----

// The target on the iterated solve's scale, and the scale.
int SetIterationTarget(const CoilMainInput& in, CoilIterContext& ctx, const SectionRun& r0, bool supercritical)
{
    const bool evap = ctx.evaporator == 1;
    if (in.iterationMode == Mode::OutletEnthalpy || in.iterationMode == Mode::OutletEnthalpyCheck) {
        // The caller's datum moved onto the property datum.
        ctx.target = r0.hpIn.H - in.arrays[CoilRunIn::InletH][0] / units::rounded::kBtuPerLbmPerJPerKg + in.target;
        ctx.scale = kRefrigerant.H(OnLine(r0.P, 1.0), true) - kRefrigerant.H(OnLine(r0.P, 0.0), true);
        // Above the critical point, and for a coolant, which the run treats
        // the same way, there is no latent heat to scale the residual by.
        if (supercritical) ctx.scale = kNoLatentHeatScale;
        if (!evap && supercritical) {
            const double hmin = kRefrigerant.H(MakeTXP(ctx.Tin + kSupercriticalApproach, 1.0, r0.P));
            if (hmin > ctx.target || ctx.target > r0.hpIn.H) ctx.target = hmin;
        }
        if (Flag() || !Usable(ctx.scale)) return RunFail("CondMain", "target scale");
    } else {
        if (in.iterationMode == Mode::Charge && in.target == 0.0) return RunFail("CondMain", "charge target 0");
        ctx.target = in.target;
        ctx.scale = 0.0;
    }
    return 0;
}

// The iterated variable: its start value and bisection interval.
struct IterationStart {
    double x0 = 0.0, a = 0.0, b = 0.0;
};

int ChooseIteratedVariable(const CoilMainInput& in, CoilIterContext& ctx, const SectionRun& r0, bool supercritical,
                           IterationStart& st)
{
    const bool evap = ctx.evaporator == 1;
    st.x0 = r0.m;
    const double TsMin = RefrDefinition.GetLowerSaturationT(), TsMax = RefrDefinition.GetUpperSaturationT();
    int sel = in.targetSelector;
    // Without saturated states there is no inlet saturation to move: the
    // flow is iterated instead, in either run.
    if (sel == Selector::InletSaturation && supercritical) sel = Selector::MassFlow;
    if (sel == Selector::MassFlow) {
        ctx.selector = Selector::MassFlow;
        st.a = kFlowLowShare * r0.m;
        st.b = evap ? kEvaporatorFlowHighShare * r0.m : kCondenserFlowHighShare * r0.m;
    } else if (sel == Selector::InletSaturation) {
        ctx.selector = Selector::InletSaturation;
        st.x0 = r0.Tsat;
        st.a = evap ? std::max(TsMin, r0.Tsat - kEvaporatorTsatBelow) : ctx.Tin + kOutsideApproach;
        st.b = evap ? ctx.Tin - kOutsideApproach : std::min(TsMax, r0.Tsat + kCondenserTsatAbove);
    } else if (sel == Selector::InletPressure) {
        if (evap) return RunFail("IterCondCoil", "evap case 2 not ready");
        if (!supercritical) return RunFail("IterCondCoil", "can't iterate pressure if not supercritical");
        ctx.selector = Selector::InletPressure;
        st.x0 = r0.P;
        st.a = RefrDefinition.GetCriticalPressure() + kPressureMargin;
        st.b = RefrDefinition.GetUpperPressure() - kPressureMargin;
    } else {
        return RunFail("IterCondCoil", evap ? "evap invalid case" : "invalid case");
    }
    return 0;
}

// Bisects from the start residual r; the coil is left solved at the
// accepted value, which is returned.
double BisectFromStart(CoilIterContext& ctx, const SectionRun& r0, const IterationStart& st, double r)
{
    const bool evap = ctx.evaporator == 1;
    double x = Bisection1D(st.a, st.b, IterWholeCoil, kIterationTolerance, &ctx);
    if (!evap && ctx.selector == Selector::MassFlow && x < 0.0) {
        // The first bracket missed the flow: a wide second one.
        HXErrLog.ClearError("IterCondCoil", "dMrIter");
        x = Bisection1D(kRetryFlowLowShare * r0.m, kRetryFlowHighShare * r0.m, IterWholeCoil, kIterationTolerance,
                        &ctx);
    }
    if (Flag() || x == kNoBracket) {
        HXErrLog.ClearError(evap ? "IterEvapCoil" : "IterCondCoil", evap ? "StartIterTsat" : "dMrIter");
        IterWholeCoil(st.x0, &ctx);
        return st.x0;
    }
    const double rx = IterWholeCoil(x, &ctx);
    if (std::fabs(rx) > std::fabs(r)) {
        IterWholeCoil(st.x0, &ctx);
        return st.x0;
    }
    return x;
}

int Iterate(const CoilMainInput& in, CoilIterContext& ctx, SectionRun& r0, bool supercritical)
{
    const bool evap = ctx.evaporator == 1;
    if (SetIterationTarget(in, ctx, r0, supercritical) != 0) return -1;
    IterationStart st;
    if (ChooseIteratedVariable(in, ctx, r0, supercritical, st) != 0) return -1;
    const double r = IterWholeCoil(st.x0, &ctx);
    if (Flag()) return evap ? RunFail("EvapCoil", "IterEvapCoil") : RunFail("CondCoil", "IterCondCoil");
    double x = st.x0;
    const double test = in.iterationMode == Mode::OutletEnthalpyCheck ? std::fabs(r) / kCheckRunLooseness : std::fabs(r);
    if (test > kIterationTolerance) x = BisectFromStart(ctx, r0, st, r);
    if (ctx.selector == Selector::MassFlow) r0.m = x;
    else if (ctx.selector == Selector::InletSaturation) r0.Tsat = x;
    else r0.P = x;
    return Flag() ? -1 : 0;
}

// ---- Run set-up ----

void SetUpErrorLog(const CoilMainInput& in)
{
    if (!HXErrLog.IsEnabled()) HXErrLog.SetFile("./HXErrLog.htm");
    if (in.printLog != 0) HXErrLog.PrintOn();
    else HXErrLog.PrintOff();
    if (in.clearPendingError != 0 && Flag()) HXErrLog.ClearError("error clear by external call", "");
}

int SelectOutsideFluid(const std::string& folder, const CoilMainInput& in)
{
    if (in.outsideFluid < 0) {
        WairDefinition.LetAtm(PSItoKPA(in.outsidePressure), folder);
        CoolantDefinition.LetCoolantMode(0);
    } else {
        CoolantDefinition.LetCoolantMode(1);
        CoolantDefinition.LetCoolantType(in.outsideFluid, folder);
    }
    if (Flag()) return RunFail("CondMain", "wrong air folder");
    return 0;
}

// The coil must be built, with a geometry in every section.
int CheckCoil(CoilRunState& r)
{
    gCoil& coil = r.coil;
    coil.coilId = r.in.coilId;
    r.n = static_cast<int>(coil.sections.size());
    if (coil.sectionCount < 1 || coil.sectionCount > kCoilRunSections)
        return RunFail("CondMain", "SystemNum out of range");
    coil.tableFolder = r.folder;
    if (coil.buildStatus != 0 || coil.built == 0 || r.n != coil.sectionCount)
        return RunFail("CondMain", "not initialized");
    for (const gCoil_Section& s : coil.sections)
        if (s.geometry.geometrySet == 0) return RunFail("CondMain", "not initialized");
    if (r.in.iterationMode > Mode::EvaporatorExit) return RunFail("CondMain", "iteration mode out of range");
    return 0;
}

void ApplySwitchesAndFactors(gCoil& coil, const CoilMainInput& in, int n)
{
    coil.uniformInletState = in.uniformInletState;
    coil.uniformInletFlow = in.uniformInletFlow;
    coil.balancePressure = in.balancePressure;
    coil.spareSwitch = in.spareSwitch;
    coil.airInitialization = in.airInitialization;
    if (in.applyFactors == 0) return;
    for (int j = 0; j < n; ++j) {
        CoilDimension& g = coil.sections[j].geometry;
        g.F1 = in.arrays[CoilRunIn::F1][j], g.F2 = in.arrays[CoilRunIn::F2][j];
        g.F3 = in.arrays[CoilRunIn::F3][j], g.F5 = in.arrays[CoilRunIn::F5][j];
        g.F6 = in.arrays[CoilRunIn::F6][j], g.F7 = in.arrays[CoilRunIn::F7][j];
        g.F4 = in.arrays[CoilRunIn::F4][j];
        g.SaveFactors();
    }
}

int ReadOutsideInlet(const CoilMainInput& in, OutsideInlet& air)
{
    air.V = air.coolant ? in.outsideVolumeFlow * units::rounded::kM3sPerGpm : CFMtoM3S(in.outsideVolumeFlow);
    air.V *= 1.0 - in.bypassRatio;
    air.Tin = FtoC(in.outsideInletT);
    air.RHin = WtoP_bounds(air.Tin, in.outsideHumidity);
    if (Flag()) return RunFail("CondMain", "wrong air folder");
    return 0;
}

// Section j's inlet: its pressure from the inlet saturation (or the given
// supercritical pressure) and its state from the quality or the temperature.
int ReadSectionInlet(CoilRunState& r, int j)
{
    const CoilMainInput& in = r.in;
    SectionRun& s = r.run[j];
    if (!LetSectionRefrigerant(r, j)) return RunFail("CondMain", "wrong refrigerant type");
    s.m = LBMHtoKGS(in.arrays[CoilRunIn::MassFlow][j]);
    s.Tsat = FtoC(in.arrays[CoilRunIn::InletTsat][j]);
    const double Pc = RefrDefinition.GetCriticalPressure();
    if (in.arrays[CoilRunIn::InletPressure][j] >= Pc) {
        s.P = in.arrays[CoilRunIn::InletPressure][j];
        r.supercritical = true;
    } else {
        s.Tsat = Clamp(s.Tsat, RefrDefinition.GetLowerSaturationT(), RefrDefinition.GetUpperSaturationT(), s.satClamp);
        s.P = kRefrigerant.SatP(AtSaturationT(s.Tsat, r.evap ? 0.0 : 1.0));
        if (Flag()) return RunFail("CondMain", "Prin");
    }
    const double x = in.arrays[CoilRunIn::InletX][j];
    if (x > 0.0 && x < 1.0) {
        s.txpIn = MakeTXP(kRefrigerant.SatT(OnLine(s.P, x)), x, s.P);
        if (Flag()) return RunFail("CondMain", "TXPi");
    } else {
        const double T = Clamp(FtoC(in.arrays[CoilRunIn::InletT][j]), RefrDefinition.GetLowerSinglePhaseT(),
                               RefrDefinition.GetUpperSinglePhaseT(), s.tClamp);
        s.txpIn = MakeTXP(T, x, s.P);
    }
    // The state's enthalpy by the fluid's own route, at the state's pressure
    // (which the route keeps for every fluid a code can select).
    s.hpIn = MakeHP(kRefrigerant.StateH(s.txpIn), s.txpIn.P);
    if (Flag()) return RunFail("CondMain", "HPi");
    return 0;
}

// Coil values 1 and 2 from section 0: its inlet pressure when that is what
// the run moves, else its inlet saturation temperature; its mass flow.
void WriteInletValues(const CoilRunState& r, bool pressure, CoilMainOutput& out)
{
    const SectionRun& s0 = r.run[0];
    out.values[CoilRunValue::InletSaturation] =
        pressure ? KPAtoPSI(s0.P) : s0.Tsat * units::exact::kRPerK + 32.0;
    out.values[CoilRunValue::MassFlow] = KGStoLBMH(s0.m);
}

// ---- The solve ----

// A coil of one section with an iteration mode is iterated to its target;
// any other is solved once.
int SolveCoil(CoilRunState& r)
{
    const CoilMainInput& in = r.in;
    CoilIterContext ctx;
    ctx.coilId = in.coilId, ctx.mode = in.iterationMode, ctx.Tin = r.air.Tin, ctx.RHin = r.air.RHin, ctx.V = r.air.V;
    ctx.evaporator = r.evap ? 1 : 0;
    r.Tout = r.air.Tin, r.RHout = r.air.RHin;
    const bool iterate =
        r.n == 1 && in.iterationMode >= Mode::OutletEnthalpy && in.iterationMode <= Mode::EvaporatorExit;
    if (iterate) {
        if (Iterate(in, ctx, r.run[0], r.supercritical) != 0) return -1;
        r.Tout = ctx.Tout, r.RHout = ctx.RHout;
    } else if (r.evap) {
        const double ain[2] = {r.air.Tin, r.air.RHin};
        double aout[2] = {r.air.Tin, r.air.RHin};
        r.coil.EvapCircuitry(r.air.V, ain, aout);
        r.Tout = aout[0], r.RHout = aout[1];
    } else {
        r.coil.CondCircuitry(r.air.Tin, r.air.RHin, r.air.V, r.Tout, r.RHout);
    }
    return 0;
}

int RunCondenser(CoilRunState& r)
{
    gCoil& coil = r.coil;
    if (coil.orientation == 1) {
        coil.RestoreFlowDirection();
        coil.orientation = 0;
    }
    coil.geometry = coil.sections[0].geometry;
    RefrDefinition.TwoPhaseMassFluxCap = kCondenserTwoPhaseFluxCap;
    for (int j = 0; j < r.n; ++j) {
        gCoil_Section& s = coil.sections[j];
        s.refrigerantFlow = r.run[j].m;
        s.spareRunValue = r.in.arrays[CoilRunIn::Spare][j];
        s.inlet = r.run[j].hpIn;
        s.refrigerantCode = r.in.refrigerantCode[j];
        if (coil.geometry.finType == kWetCondensingFin) s.geometry.wetModel = 1;
    }
    if (SolveCoil(r) != 0) return -1;
    if (Flag()) return RunFail("CondCoil", "PerformanceSolve");
    for (int j = 0; j < r.n; ++j) {
        const gCoil_Section& s = coil.sections[j];
        r.run[j].hpOut = s.outlet, r.run[j].charge = s.charge, r.run[j].volume = s.innerVolume;
    }
    coil.geometry = coil.sections[0].geometry;
    return 0;
}

// Section j of an evaporator run: its outlet pressure from the outlet
// saturation temperature, its flow and its starting states.
int SetEvaporatorSection(CoilRunState& r, int j)
{
    SectionRun& run = r.run[j];
    if (!LetSectionRefrigerant(r, j)) return RunFail("CondMain", "Wrong Refr type");
    gCoil_Section& s = r.coil.sections[j];
    s.refrigerantCode = r.in.refrigerantCode[j];
    bool moved = false;
    const double Ts = Clamp(FtoC(r.in.arrays[CoilRunIn::OutletTsat][j]), RefrDefinition.GetLowerSaturationT(),
                            RefrDefinition.GetUpperSaturationT(), moved);
    if (moved) run.satClamp = true;
    double Pout = kRefrigerant.SatP(AtSaturationT(Ts, 1.0));
    if (Pout < 0.0) Pout = run.P;
    if (Flag()) return RunFail("CondMain", "HP.P");
    s.refrigerantFlow = run.m;
    s.spareRunValue = r.in.arrays[CoilRunIn::Spare][j];
    s.inlet = MakeHP(run.hpIn.H, r.in.outletPressureMode == 1 ? Pout : run.P);
    s.outlet = MakeHP(run.hpIn.H, Pout);
    s.geometry.wetModel = 1;
    return 0;
}

// Section j's solved states; its inlet saturation is the bubble temperature
// at the solved inlet pressure.
int ReadEvaporatorSection(CoilRunState& r, int j)
{
    if (!LetSectionRefrigerant(r, j)) return RunFail("CondMain", "Wrong Refr type");
    const gCoil_Section& s = r.coil.sections[j];
    SectionRun& run = r.run[j];
    run.hpOut = s.outlet, run.hpIn = s.inlet, run.charge = s.charge, run.volume = s.innerVolume;
    // A fluid without saturated states (a coolant) keeps the
    // temperature it was given: its bubble temperature is only a marker.
    if (!r.supercritical) run.Tsat = kRefrigerant.SatT(OnLine(run.hpIn.P, 0.0));
    if (Flag()) return RunFail("CondMain", "Tsatin = PropertyTXPth(TSAT,TXPprop);");
    run.txpIn = kRefrigerant.State(run.hpIn.P, run.hpIn.H);
    if (Flag()) return RunFail("CoilMain", "TXPi = HPtoTXP(HPi)");
    return 0;
}

int RunEvaporator(CoilRunState& r)
{
    gCoil& coil = r.coil;
    if (coil.orientation == 0) {
        coil.ReverseFlowDirection();
        coil.orientation = 1;
    }
    coil.outletPressureMode = r.in.outletPressureMode;
    coil.geometry = coil.sections[0].geometry;
    RefrDefinition.TwoPhaseMassFluxCap = kEvaporatorTwoPhaseFluxCap;
    for (int j = 0; j < r.n; ++j)
        if (SetEvaporatorSection(r, j) != 0) return -1;
    if (SolveCoil(r) != 0) return -1;
    if (Flag()) return RunFail("IterEvapCoil", "PerformanceSolve");
    for (int j = 0; j < r.n; ++j)
        if (ReadEvaporatorSection(r, j) != 0) return -1;
    coil.geometry = coil.sections[0].geometry;
    return 0;
}

// ---- Outputs, first pass ----

// Section j's outlet state, heat, zone shares and pressure drop, added
// into the sums.
int FirstPassSection(CoilRunState& r, int j, CoilMainOutput& out, SectionSums& sums)
{
    namespace O = CoilRunOut;
    namespace E = CoilRunExtra;
    SectionRun& s = r.run[j];
    const CoilDimension& g = r.coil.sections[j].geometry;
    if (!LetSectionRefrigerant(r, j)) return RunFail("CondMain", "TXPo");
    const TXP o = kRefrigerant.State(s.hpOut.P, s.hpOut.H);
    if (Flag()) return RunFail("CondMain", "TXPo");
    s.Q = s.m * (s.hpIn.H - s.hpOut.H);
    out.arrays[O::OutletT][j] = CtoF(o.T);
    out.arrays[O::OutletX][j] = o.X;
    out.arrays[O::OutletP][j] = KPAtoPSI(o.P);
    out.arrays[O::Charge][j] = KGtoLBM(s.charge);
    out.arrays[O::Volume][j] = M3toFT3(s.volume);
    const double Tso = kRefrigerant.SatT(o);
    if (Flag()) return RunFail("CondMain", "TXPo");
    out.arrays[O::OutletSatDifference][j] = DCtoDF(Tso - o.T);
    out.arrays[O::Heat][j] = WtoBTUH(s.Q);
    double Lv, Ltp, Ll;
    Zone(g, Lv, Ltp, Ll);
    const double L = Lv + Ltp + Ll;
    out.arrays[O::VapourShare][j] = Quotient(Lv, L, 0.0, "vapour fraction");
    out.arrays[O::LiquidShare][j] = Quotient(Ll, L, 0.0, "liquid fraction");
    double Pref = s.hpIn.P;
    // An inlet without saturated states had its flow iterated, not its
    // saturation: the drop is taken from the inlet pressure then.
    if (r.in.targetSelector == Selector::InletSaturation && !r.supercritical)
        Pref = kRefrigerant.SatP(AtSaturationT(s.Tsat, r.evap ? 0.0 : 1.0));
    else if (r.in.targetSelector == Selector::InletPressure) Pref = s.P;
    if (Flag()) return RunFail("CondMain", "Prin");
    out.arrays[O::PressureDrop][j] = KPAtoPSI_145(Pref - s.hpOut.P);
    out.extra[E::LastAirCoeff][j] = g.workCoeff[WorkCoeff::LastAirCoeff];
    out.extra[E::SinglePhaseAirCoeff][j] = g.workCoeff[WorkCoeff::SinglePhaseAirCoeff];
    out.extra[E::ZoneUA + kVapour][j] = g.Acc(Region::VapourUA);
    out.extra[E::ZoneUA + kTwoPhase][j] = g.Acc(Region::TwoPhaseUA);
    out.extra[E::ZoneUA + kLiquid][j] = g.Acc(Region::LiquidUA);
    out.extra[E::AirConductance][j] = g.Acc(Region::AirConductance);
    sums.Q += s.Q, sums.m += s.m, sums.mTsat += s.m * s.Tsat;
    sums.mPin += s.m * s.hpIn.P, sums.mPout += s.m * s.hpOut.P;
    sums.L += L;
    if (WetRun(r)) sums.Lwet += g.Acc(Region::WetLength);
    return 0;
}

// ---- Coil totals ----

// The bypass mixed into the coil's outside exit; the whole outside volume flow.
int MixBypass(CoilRunState& r, CoilMainOutput& out, double& Vtot)
{
    const double b = r.in.bypassRatio;
    const double Tin = r.air.Tin, RHin = r.air.RHin;
    Vtot = r.air.V;
    if (b > kNoBypass) {
        const double Wm = (1 - b) * WairHumidityRatio(r.Tout, r.RHout) + b * WairHumidityRatio(Tin, RHin);
        const double hm = (1 - b) * WairH(r.Tout, r.RHout) + b * WairH(Tin, RHin);
        const TPPair mix = WHtoTP(WHPair{Wm, hm}, TPPair{r.Tout, r.RHout});
        if (Flag()) return RunFail("CondMain", "bypass mix");
        r.Tout = mix.T, r.RHout = mix.RH;
        out.values[CoilRunValue::OutsideOutletW] = Wm;
        Vtot = Quotient(r.air.V, 1.0 - b, 0.0, "bypass flow");
    } else {
        out.values[CoilRunValue::OutsideOutletW] = WairHumidityRatio(r.Tout, r.RHout);
    }
    out.values[CoilRunValue::OutsideOutletT] = CtoF(r.Tout);
    return 0;
}

// The coil's UA from its heat against the mean saturation temperature, and
// the refrigerant pressure-drop coefficient.
void CoilUA(CoilRunState& r, const SectionSums& sums, double C)
{
    const double Tsat = Quotient(sums.mTsat, sums.m, 0.0, "mean saturation temperature");
    const double Pin = Quotient(sums.mPin, sums.m, 0.0, "mean inlet pressure");
    const double Pout = Quotient(sums.mPout, sums.m, 0.0, "mean outlet pressure");
    const double arg = 1.0 - Quotient(sums.Q, C * (Tsat - r.air.Tin), 0.0, "coil UA");
    double UA = arg > 0.0 && std::isfinite(arg) ? -C * std::log(arg) : 0.0;
    if (!std::isfinite(UA)) UA = 0.0;
    if (!(arg > 0.0)) HXErrLog.RaiseWarning("CondMain", "coil UA: no logarithm, set to 0");
    r.coil.geometry.Acc(Region::CoilUA) = UA;
    r.coil.geometry.work[2] = Quotient(Pin - Pout, sums.m * sums.m, 0.0, "pressure drop coefficient");
    r.coil.uaResult = 1;
}

// The outside pressure drop: kPa for a coolant, inH2O for air (the wet
// share of the coil with its own factor).
int OutsidePressureDrop(const CoilRunState& r, const SectionSums& sums, double& dp)
{
    const double Tin = r.air.Tin, RHin = r.air.RHin;
    const CoilDimension& cg = r.coil.geometry;
    const double G = cg.airMassFlux;
    if (r.air.coolant) {
        dp = CoolantFricDPSP(0.5 * (r.Tout + Tin), RHin, G, cg) * cg.F8;
        return 0;
    }
    dp = cg.F8 * units::rounded::kInH2OPerPa * Circuit_DP_C(G, Tin, RHin, r.Tout, cg);
    if (Flag()) return RunFail("CondMain", "exit function");
    if (WetRun(r)) {
        const double w = Quotient(sums.Lwet, sums.L, 0.0, "wet share");
        const double wet = Quotient(dp * cg.F9, cg.F8, dp, "wet pressure drop");
        dp = dp * (1.0 - w) + w * wet;
    }
    return 0;
}

int CoilTotals(CoilRunState& r, const SectionSums& sums, CoilMainOutput& out, OutsideTotals& t)
{
    const double Tin = r.air.Tin, RHin = r.air.RHin;
    double Vtot = 0.0;
    if (MixBypass(r, out, Vtot) != 0) return -1;
    t.mo = Vtot * (r.air.coolant ? kCoolantDensity : kAirDensity);
    t.cp = Quotient(sums.Q, (r.Tout - Tin) * t.mo, -1.0, "outside specific heat");
    if (r.coil.geometry.finType == kTubeInCoolantFin) t.cp = kWaterCp;
    else if (t.cp < 0.0 && r.coil.geometry.finType != kWetCondensingFin) t.cp = kAirCp;
    CoilUA(r, sums, t.cp * t.mo);
    out.values[CoilRunValue::OutsideCp] = JKGtoBTULBM(t.cp) / DCtoDF(1.0);
    out.values[CoilRunValue::SensibleHeatRatio] = 1.0;
    double dp = 0.0;
    if (OutsidePressureDrop(r, sums, dp) != 0) return -1;
    out.values[CoilRunValue::OutsideDP] = dp;
    out.values[CoilRunValue::OutsideDPCoeff] =
        Quotient(dp, KGStoLBMH(t.mo) * KGStoLBMH(t.mo), 0.0, "outside pressure drop coefficient");
    if (WetRun(r)) {
        const double ca = CPwair(Tin, RHin);
        if (Flag()) return RunFail("CondMain", "Cpa");
        const double h1 = WairH(Tin, RHin), h2 = WairH(r.Tout, r.RHout);
        if (Flag()) return RunFail("CoilMain", "Hairin&out");
        out.values[CoilRunValue::SensibleHeatRatio] = Quotient((Tin - r.Tout) * ca, h1 - h2, 1.0, "sensible heat ratio");
    }
    return 0;
}

// ---- Outputs, second pass ----

struct ZoneFigures {
    double eps[kZones] = {0, 0, 0};  // effectiveness
    double U[kZones] = {0, 0, 0};    // heat per degree and unit share, Btu/(h F)
    double M[kZones] = {0, 0, 0};    // charge per unit share, lbm
};

// Each present zone's figures from its heat and charge; an absent zone
// takes a neighbour's figures and the charge of the section's volume at
// its own state.
int RateZones(const CoilRunState& r, int j, const double f[kZones], double sj, const OutsideTotals& t,
              ZoneFigures& z)
{
    const SectionRun& s = r.run[j];
    const CoilDimension& g = r.coil.sections[j].geometry;
    const double dT = s.Tsat - r.air.Tin;
    const double Qz[kZones] = {g.Acc(Region::VapourHeat), g.Acc(Region::TwoPhaseHeat), g.Acc(Region::LiquidHeat)};
    const double Mz[kZones] = {g.Acc(Region::VapourCharge), g.Acc(Region::TwoPhaseCharge),
                               g.Acc(Region::LiquidCharge)};
    bool present[kZones];
    for (int k = 0; k < kZones; ++k) {
        present[k] = f[k] > kZonePresentShare;
        if (!present[k]) continue;
        z.eps[k] = Quotient(Qz[k], dT * f[k] * t.mo * sj * t.cp, kEffectivenessFloor, "zone effectiveness");
        z.U[k] = Quotient(WtoBTUH(Qz[k]), DCtoDF(dT) * f[k], kHeatPerDegreeFloor, "zone heat per degree");
        z.M[k] = KGtoLBM(1.0) * Mz[k] / f[k];
        // Only a zone that gave no heat, or heat the wrong way, takes the
        // floor: a large coolant flow makes a true effectiveness far
        // below it, and flooring that overstates the zone's heat.
        if (!(z.eps[k] > 0.0) && r.coil.geometry.finType != kWetCondensingFin)
            z.eps[k] = kEffectivenessFloor, z.U[k] = kHeatPerDegreeFloor;
    }
    auto volumeCharge = [&](double X, double P, bool onLine) {
        const double v = kRefrigerant.V(OnLine(P, X), onLine);
        return Quotient(KGtoLBM(1.0) * s.volume, v, 0.0, "zone charge");
    };
    auto takeFrom = [&](int zone, int from) { z.eps[zone] = z.eps[from], z.U[zone] = z.U[from]; };
    if (!present[kVapour]) {
        takeFrom(kVapour, present[kTwoPhase] ? kTwoPhase : kLiquid);
        z.M[kVapour] = volumeCharge(1.0, r.evap ? s.hpOut.P : s.hpIn.P, true);
    }
    if (!present[kLiquid]) {
        takeFrom(kLiquid, present[kTwoPhase] ? kTwoPhase : kVapour);
        z.M[kLiquid] = volumeCharge(0.0, r.evap ? s.hpIn.P : s.hpOut.P, true);
    }
    if (!present[kTwoPhase]) {
        takeFrom(kTwoPhase, present[kVapour] ? kVapour : kLiquid);
        z.M[kTwoPhase] = volumeCharge(kTwoPhaseMeanQuality, 0.5 * (s.hpIn.P + s.hpOut.P), false);
    }
    if (Flag()) return RunFail("CoilMain", "zone charge");
    return 0;
}

// The zone boundaries' enthalpies, shifted onto the caller's datum by its
// own enthalpies.
void WriteBoundaryEnthalpies(const CoilRunState& r, int j, CoilMainOutput& out)
{
    const SectionRun& s = r.run[j];
    const CoilDimension& g = r.coil.sections[j].geometry;
    const double Qv = g.Acc(Region::VapourHeat), Qtp = g.Acc(Region::TwoPhaseHeat);
    const double D = s.satClamp || s.tClamp ? 0.0 : JKGtoBTULBM(s.hpIn.H) - r.in.arrays[CoilRunIn::InletH][j];
    const double mj = s.m;
    double hbv, hbl;
    if (!r.evap) {
        hbv = s.hpIn.H - Quotient(Qv, mj, 0.0, "boundary enthalpy");
        hbl = s.hpIn.H - Quotient(Qv + Qtp, mj, 0.0, "boundary enthalpy");
    } else {
        hbv = s.hpOut.H + Quotient(Qv, mj, 0.0, "boundary enthalpy");
        hbl = s.hpOut.H + Quotient(Qv + Qtp, mj, 0.0, "boundary enthalpy");
    }
    out.arrays[CoilRunOut::VapourBoundaryH][j] =
        s.satClamp ? 0.0 : JKGtoBTULBM(hbv) - r.in.arrays[CoilRunIn::VapourH][j] - D;
    out.arrays[CoilRunOut::LiquidBoundaryH][j] =
        s.satClamp ? 0.0 : JKGtoBTULBM(hbl) - r.in.arrays[CoilRunIn::LiquidH][j] - D;
}

// Section j's zone figures, shares and boundaries, from the first pass and
// the totals.
int SecondPassSection(const CoilRunState& r, int j, const SectionSums& sums, const OutsideTotals& t,
                      CoilMainOutput& out)
{
    namespace O = CoilRunOut;
    const SectionRun& s = r.run[j];
    const CoilDimension& g = r.coil.sections[j].geometry;
    if (!LetSectionRefrigerant(r, j)) return RunFail("CoilMain", "wrong refr type");
    const double fv = out.arrays[O::VapourShare][j], fl = out.arrays[O::LiquidShare][j], ftp = 1.0 - fv - fl;
    const double Lwj = g.Acc(Region::WetLength), Ldj = g.Acc(Region::DryLength);
    out.arrays[O::WetShare][j] = WetRun(r) ? Quotient(Lwj, Lwj + Ldj, 0.0, "wet fraction") : 0.0;
    // The coefficient gives back the drop reported above at this run's
    // flow. A run that moved its inlet saturation or pressure rated the
    // section from that inlet, not from the one it was handed (which a
    // condenser's run record still holds): a coefficient from the latter
    // would disagree with the drop, even in sign.
    out.arrays[O::PressureDropCoeff][j] = Quotient(out.arrays[O::PressureDrop][j], KGStoLBMH(s.m) * KGStoLBMH(s.m),
                                                   0.0, "refrigerant pressure drop coefficient");
    double Lv, Ltp, Ll;
    Zone(g, Lv, Ltp, Ll);
    const double sj = Quotient(Lv + Ltp + Ll, sums.L, 0.0, "length share");
    out.arrays[O::LengthShare][j] = sj;
    const double f[kZones] = {fv, ftp, fl};
    ZoneFigures z;
    if (RateZones(r, j, f, sj, t, z) != 0) return -1;
    for (int k = 0; k < kZones; ++k) {
        out.arrays[O::ZoneEffectiveness + k][j] = z.eps[k];
        out.arrays[O::ZoneHeatPerDegree + k][j] = z.U[k];
        out.arrays[O::ZoneCharge + k][j] = z.M[k];
    }
    out.arrays[O::ChargeOutsideZones][j] =
        out.arrays[O::Charge][j] - (fl * z.M[kLiquid] + fv * z.M[kVapour] + ftp * z.M[kTwoPhase]);
    WriteBoundaryEnthalpies(r, j, out);
    const double Tin = r.air.Tin;
    out.arrays[O::SectionEffectiveness][j] =
        Quotient(s.Q, (s.txpIn.T - Tin) * t.mo * t.cp / r.n, 0.0, "section effectiveness");
    out.arrays[O::SectionHeatPerDegree][j] =
        Quotient(out.arrays[O::Heat][j], DCtoDF(s.txpIn.T - Tin), 0.0, "section heat per degree");
    if (Flag()) return RunFail("CoilMain", "second output pass");
    return 0;
}

}  // namespace

int CondMain(const std::string& folder, const CoilMainInput& in, CoilMainOutput& out)
{
    SetUpErrorLog(in);
    if (SelectOutsideFluid(folder, in) != 0) return -1;
    const bool coolant = CoolantDefinition.IsCoolantMode();
    CoilRunState r{folder, in, GetCoilObject(in.coilId)};
    r.air.coolant = coolant;
    if (CheckCoil(r) != 0) return -1;
    ApplySwitchesAndFactors(r.coil, in, r.n);
    if (ReadOutsideInlet(in, r.air) != 0) return -1;

    r.evap = in.evaporator == 1;
    r.run.resize(static_cast<std::size_t>(r.n));
    for (int j = 0; j < r.n; ++j)
        if (ReadSectionInlet(r, j) != 0) return -1;
    WriteInletValues(r, in.targetSelector == Selector::InletPressure, out);

    if ((r.evap ? RunEvaporator(r) : RunCondenser(r)) != 0) return -1;
    // An evaporator run always reports its saturation temperature.
    WriteInletValues(r, in.targetSelector == Selector::InletPressure && !r.evap, out);

    SectionSums sums;
    for (int j = 0; j < r.n; ++j)
        if (FirstPassSection(r, j, out, sums) != 0) return -1;
    OutsideTotals totals;
    if (CoilTotals(r, sums, out, totals) != 0) return -1;
    for (int j = 0; j < r.n; ++j)
        if (SecondPassSection(r, j, sums, totals, out) != 0) return -1;
    return 0;
}
