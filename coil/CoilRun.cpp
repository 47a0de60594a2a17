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

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "coil/CoilRegistry.h"
#include "correlations/AirFriction.h"
#include "correlations/Coolant.h"
#include "numerics/RootFinders.h"
#include "properties/EnglishSIConversions.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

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

double SatH(double P, double X) { return PropertyTXPth(1, MakeTXP(0.0, X, P), true); }

// The residual of a solve that failed (flag set or no finite residual): a
// large value that steers the bisection back towards the side it came from,
// with the flag cleared; modes without a known side keep the flag.
double Steered(const CoilIterContext& c, bool evap, double r)
{
    if (!Flag() && std::isfinite(r)) return r;
    const bool minus = evap ? (c.mode == 1 || c.mode == 3 || c.mode == 4 || c.mode == 6)
                            : (c.mode == 2 || c.mode == 3);
    const bool plus = evap ? c.mode == 2 : (c.mode == 1 || c.mode == 4 || c.mode == 5);
    if (minus || plus) {
        const double v = minus ? -1000.0 : 1000.0;
        HXErrLog.ClearError("IterWholeCoil", "continue");
        return c.selector == 0 ? v : -v;
    }
    return std::isfinite(r) ? r : 1000.0;
}

}  // namespace

double IterWholeCoil(double x, void* user)
{
    CoilIterContext& c = *static_cast<CoilIterContext*>(user);
    gCoil& coil = GetCoilObject(c.coilId);
    gCoil_Section& s = coil.sections[0];
    const bool evap = c.evaporator == 1;
    if (c.selector == 0) {
        s.refrigerantFlow = x;
    } else if (c.selector == 1) {
        const double P = PropertyTXPth(6, MakeTXP(x, evap ? 0.0 : 1.0, 0.0), false);
        if (Flag()) {
            // A saturation temperature the tables do not reach is no root of
            // the iteration: it steers the bisection like a failed solve
            // instead of reporting the target as met.
            HXErrLog.RaiseError("IterWholeCoil", "Prin");
            return Steered(c, evap, std::nan(""));
        }
        s.inlet.P = P;
        if (evap) s.outlet.P = P;
    } else if (c.selector == 2) {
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
    const double hs = SatH(s.outlet.P, evap ? 1.0 : 0.0);
    double r = 0.0;
    double Lv = 0, Ltp = 0, Ll = 0;
    Zone(s.geometry, Lv, Ltp, Ll);
    switch (c.mode) {
    case 1:
    case 4: r = (s.outlet.H - c.target) / c.scale; break;
    case 2: r = (s.charge - c.target) / c.target / 50.0; break;
    case 3: {
        const double L = Lv + Ltp + Ll;
        const double f = L > 0.0 ? (evap ? Lv : Ll) / L : 0.0;
        r = (f - c.target) / 10.0;
        break;
    }
    case 5:
    case 6: r = (s.outlet.H - hs - c.target) / std::max(1.0, std::fabs(c.target)) / 100.0; break;
    default: break;
    }
    return Steered(c, evap, r);
}

namespace {

struct SectionRun {
    double m = 0.0, Tsat = 0.0, P = 0.0;
    TXP txpIn{};
    HP hpIn{}, hpOut{};
    double charge = 0.0, volume = 0.0, Q = 0.0;
    bool satClamp = false, tClamp = false;
};

double Clamp(double v, double lo, double hi, bool& moved)
{
    const double c = std::min(std::max(v, lo), hi);
    moved = c != v;
    return c;
}

// The single-section iteration; x0 the start value, the bounds by selector.
int Iterate(gCoil& coil, const CoilMainInput& in, CoilIterContext& ctx, SectionRun& r0, bool supercritical)
{
    const bool evap = ctx.evaporator == 1;
    const gCoil_Section& s = coil.sections[0];
    if (in.iterationMode == 1 || in.iterationMode == 4) {
        ctx.target = r0.hpIn.H - in.arrays[CoilRunIn::InletH][0] / 4.299e-4 + in.target;
        ctx.scale = SatH(r0.P, 1.0) - SatH(r0.P, 0.0);
        // Above the critical point, and for a coolant, which the run treats
        // the same way, there is no latent heat to scale the residual by.
        if (supercritical) ctx.scale = 1e6;
        if (!evap && supercritical) {
            const double hmin = PropertyTXPth(1, MakeTXP(ctx.Tin + 0.1, 1.0, r0.P), false);
            if (hmin > ctx.target || ctx.target > r0.hpIn.H) ctx.target = hmin;
        }
        if (Flag() || !Usable(ctx.scale)) return RunFail("CondMain", "target scale");
    } else {
        if (in.iterationMode == 2 && in.target == 0.0) return RunFail("CondMain", "charge target 0");
        ctx.target = in.target;
        ctx.scale = 0.0;
    }
    double x0 = r0.m, a = 0.0, b = 0.0;
    const double TsMin = RefrDefinition.GetLowerSaturationT(), TsMax = RefrDefinition.GetUpperSaturationT();
    int sel = in.targetSelector;
    // Without saturated states there is no inlet saturation to move: the
    // flow is iterated instead, in either run.
    if (sel == 1 && supercritical) sel = 0;
    if (sel == 0) {
        ctx.selector = 0;
        a = 0.5 * r0.m;
        b = evap ? 1.3 * r0.m : 2.0 * r0.m;
    } else if (sel == 1) {
        ctx.selector = 1;
        x0 = r0.Tsat;
        a = evap ? std::max(TsMin, r0.Tsat - 15.0) : ctx.Tin + 1.0;
        b = evap ? ctx.Tin - 1.0 : std::min(TsMax, r0.Tsat + 22.2);
    } else if (sel == 2) {
        if (evap) return RunFail("IterCondCoil", "evap case 2 not ready");
        if (!supercritical) return RunFail("IterCondCoil", "can't iterate pressure if not supercritical");
        ctx.selector = 2;
        x0 = r0.P;
        a = RefrDefinition.GetCriticalPressure() + 100.0;
        b = RefrDefinition.GetUpperPressure() - 100.0;
    } else {
        return RunFail("IterCondCoil", evap ? "evap invalid case" : "invalid case");
    }
    const double r = IterWholeCoil(x0, &ctx);
    if (Flag()) return evap ? RunFail("EvapCoil", "IterEvapCoil") : RunFail("CondCoil", "IterCondCoil");
    double x = x0;
    const double test = in.iterationMode == 4 ? std::fabs(r) / 10.0 : std::fabs(r);
    if (test > 0.001) {
        x = Bisection1D(a, b, IterWholeCoil, 0.001, &ctx);
        if (!evap && ctx.selector == 0 && x < 0.0) {
            // The first bracket missed the flow: a wide second one.
            HXErrLog.ClearError("IterCondCoil", "dMrIter");
            x = Bisection1D(0.1 * r0.m, 30.0 * r0.m, IterWholeCoil, 0.001, &ctx);
        }
        if (Flag() || x == -999.0) {
            HXErrLog.ClearError(evap ? "IterEvapCoil" : "IterCondCoil", evap ? "StartIterTsat" : "dMrIter");
            IterWholeCoil(x0, &ctx);
            x = x0;
        } else {
            const double rx = IterWholeCoil(x, &ctx);
            if (std::fabs(rx) > std::fabs(r)) {
                IterWholeCoil(x0, &ctx);
                x = x0;
            }
        }
    }
    if (ctx.selector == 0) r0.m = x;
    else if (ctx.selector == 1) r0.Tsat = x;
    else r0.P = x;
    (void)s;
    return Flag() ? -1 : 0;
}

}  // namespace

int CondMain(const std::string& folder, const CoilMainInput& in, CoilMainOutput& out)
{
    if (!HXErrLog.IsEnabled()) HXErrLog.SetFile("./HXErrLog.htm");
    if (in.printLog != 0) HXErrLog.PrintOn();
    else HXErrLog.PrintOff();
    if (in.clearPendingError != 0 && Flag()) HXErrLog.ClearError("error clear by external call", "");

    if (in.outsideFluid < 0) {
        WairDefinition.LetAtm(PSItoKPA(in.outsidePressure), folder);
        CoolantDefinition.LetCoolantMode(0);
    } else {
        CoolantDefinition.LetCoolantMode(1);
        CoolantDefinition.LetCoolantType(in.outsideFluid, folder);
    }
    if (Flag()) return RunFail("CondMain", "wrong air folder");
    const bool coolant = CoolantDefinition.IsCoolantMode();

    gCoil& coil = GetCoilObject(in.coilId);
    coil.coilId = in.coilId;
    const int n = static_cast<int>(coil.sections.size());
    if (coil.sectionCount < 1 || coil.sectionCount > kCoilRunSections)
        return RunFail("CondMain", "SystemNum out of range");
    coil.tableFolder = folder;
    if (coil.buildStatus != 0 || coil.built == 0 || n != coil.sectionCount)
        return RunFail("CondMain", "not initialized");
    for (const gCoil_Section& s : coil.sections)
        if (s.geometry.geometrySet == 0) return RunFail("CondMain", "not initialized");
    if (in.iterationMode > 6) return RunFail("CondMain", "iteration mode out of range");

    coil.uniformInletState = in.uniformInletState;
    coil.uniformInletFlow = in.uniformInletFlow;
    coil.balancePressure = in.balancePressure;
    coil.spareSwitch = in.spareSwitch;
    coil.airInitialization = in.airInitialization;
    if (in.applyFactors != 0) {
        for (int j = 0; j < n; ++j) {
            CoilDimension& g = coil.sections[j].geometry;
            g.F1 = in.arrays[CoilRunIn::F1][j], g.F2 = in.arrays[CoilRunIn::F2][j];
            g.F3 = in.arrays[CoilRunIn::F3][j], g.F5 = in.arrays[CoilRunIn::F5][j];
            g.F6 = in.arrays[CoilRunIn::F6][j], g.F7 = in.arrays[CoilRunIn::F7][j];
            g.F4 = in.arrays[CoilRunIn::F4][j];
            g.SaveFactors();
        }
    }
    double V = coolant ? in.outsideVolumeFlow * 6.309e-5 : CFMtoM3S(in.outsideVolumeFlow);
    V *= 1.0 - in.bypassRatio;
    const double Tin = FtoC(in.outsideInletT);
    const double RHin = WtoP_bounds(Tin, in.outsideHumidity);
    if (Flag()) return RunFail("CondMain", "wrong air folder");

    const bool evap = in.evaporator == 1;
    std::vector<SectionRun> run(static_cast<std::size_t>(n));
    bool supercritical = false;
    for (int j = 0; j < n; ++j) {
        SectionRun& r = run[j];
        if (RefrDefinition.LetRefrigerant(in.refrigerantCode[j], folder) != 0 || Flag())
            return RunFail("CondMain", "wrong refrigerant type");
        r.m = LBMHtoKGS(in.arrays[CoilRunIn::MassFlow][j]);
        r.Tsat = FtoC(in.arrays[CoilRunIn::InletTsat][j]);
        const double Pc = RefrDefinition.GetCriticalPressure();
        if (in.arrays[CoilRunIn::InletPressure][j] >= Pc) {
            r.P = in.arrays[CoilRunIn::InletPressure][j];
            supercritical = true;
        } else {
            r.Tsat = Clamp(r.Tsat, RefrDefinition.GetLowerSaturationT(), RefrDefinition.GetUpperSaturationT(),
                           r.satClamp);
            r.P = PropertyTXPth(6, MakeTXP(r.Tsat, evap ? 0.0 : 1.0, 0.0), false);
            if (Flag()) return RunFail("CondMain", "Prin");
        }
        const double x = in.arrays[CoilRunIn::InletX][j];
        if (x > 0.0 && x < 1.0) {
            r.txpIn = MakeTXP(PropertyTXPth(0, MakeTXP(0.0, x, r.P), false), x, r.P);
            if (Flag()) return RunFail("CondMain", "TXPi");
        } else {
            const double T = Clamp(FtoC(in.arrays[CoilRunIn::InletT][j]), RefrDefinition.GetLowerSinglePhaseT(),
                                   RefrDefinition.GetUpperSinglePhaseT(), r.tClamp);
            r.txpIn = MakeTXP(T, x, r.P);
        }
        r.hpIn = TXPtoHP(r.txpIn);
        if (Flag()) return RunFail("CondMain", "HPi");
    }
    out.values[1] = in.targetSelector == 2 ? KPAtoPSI(run[0].P) : run[0].Tsat * units::exact::kRPerK + 32.0;
    out.values[2] = KGStoLBMH(run[0].m);

    CoilIterContext ctx;
    ctx.coilId = in.coilId, ctx.mode = in.iterationMode, ctx.Tin = Tin, ctx.RHin = RHin, ctx.V = V;
    ctx.evaporator = evap ? 1 : 0;
    double Tout = Tin, RHout = RHin;
    const bool iterate = n == 1 && in.iterationMode >= 1 && in.iterationMode <= 6;
    if (!evap) {
        if (coil.orientation == 1) {
            coil.RestoreFlowDirection();
            coil.orientation = 0;
        }
        coil.geometry = coil.sections[0].geometry;
        RefrDefinition.TwoPhaseMassFluxCap = 2000.0;
        for (int j = 0; j < n; ++j) {
            gCoil_Section& s = coil.sections[j];
            s.refrigerantFlow = run[j].m;
            s.spareRunValue = in.arrays[CoilRunIn::Spare][j];
            s.inlet = run[j].hpIn;
            s.refrigerantCode = in.refrigerantCode[j];
            if (coil.geometry.finType == 205) s.geometry.wetModel = 1;
        }
        if (iterate) {
            if (Iterate(coil, in, ctx, run[0], supercritical) != 0) return -1;
            Tout = ctx.Tout, RHout = ctx.RHout;
        } else {
            coil.CondCircuitry(Tin, RHin, V, Tout, RHout);
        }
        if (Flag()) return RunFail("CondCoil", "PerformanceSolve");
        for (int j = 0; j < n; ++j) {
            const gCoil_Section& s = coil.sections[j];
            run[j].hpOut = s.outlet, run[j].charge = s.charge, run[j].volume = s.innerVolume;
        }
        coil.geometry = coil.sections[0].geometry;
    } else {
        if (coil.orientation == 0) {
            coil.ReverseFlowDirection();
            coil.orientation = 1;
        }
        coil.outletPressureMode = in.outletPressureMode;
        coil.geometry = coil.sections[0].geometry;
        RefrDefinition.TwoPhaseMassFluxCap = 1000.0;
        for (int j = 0; j < n; ++j) {
            SectionRun& r = run[j];
            if (RefrDefinition.LetRefrigerant(in.refrigerantCode[j], folder) != 0 || Flag())
                return RunFail("CondMain", "Wrong Refr type");
            gCoil_Section& s = coil.sections[j];
            s.refrigerantCode = in.refrigerantCode[j];
            bool moved = false;
            const double Ts = Clamp(FtoC(in.arrays[CoilRunIn::OutletTsat][j]), RefrDefinition.GetLowerSaturationT(),
                                    RefrDefinition.GetUpperSaturationT(), moved);
            if (moved) r.satClamp = true;
            double Pout = PropertyTXPth(6, MakeTXP(Ts, 1.0, 0.0), false);
            if (Pout < 0.0) Pout = r.P;
            if (Flag()) return RunFail("CondMain", "HP.P");
            s.refrigerantFlow = r.m;
            s.spareRunValue = in.arrays[CoilRunIn::Spare][j];
            s.inlet = MakeHP(r.hpIn.H, in.outletPressureMode == 1 ? Pout : r.P);
            s.outlet = MakeHP(r.hpIn.H, Pout);
            s.geometry.wetModel = 1;
        }
        if (iterate) {
            if (Iterate(coil, in, ctx, run[0], supercritical) != 0) return -1;
            Tout = ctx.Tout, RHout = ctx.RHout;
        } else {
            const double ain[2] = {Tin, RHin};
            double aout[2] = {Tin, RHin};
            coil.EvapCircuitry(V, ain, aout);
            Tout = aout[0], RHout = aout[1];
        }
        if (Flag()) return RunFail("IterEvapCoil", "PerformanceSolve");
        for (int j = 0; j < n; ++j) {
            if (RefrDefinition.LetRefrigerant(in.refrigerantCode[j], folder) != 0 || Flag())
                return RunFail("CondMain", "Wrong Refr type");
            const gCoil_Section& s = coil.sections[j];
            SectionRun& r = run[j];
            r.hpOut = s.outlet, r.hpIn = s.inlet, r.charge = s.charge, r.volume = s.innerVolume;
            // A fluid without saturated states (a coolant) keeps the
            // temperature it was given: its bubble temperature is only a marker.
            if (!supercritical) r.Tsat = PropertyTXPth(0, MakeTXP(0.0, 0.0, r.hpIn.P), false);
            if (Flag()) return RunFail("CondMain", "Tsatin = PropertyTXPth(TSAT,TXPprop);");
            r.txpIn = HPtoTXP(r.hpIn);
            if (Flag()) return RunFail("CoilMain", "TXPi = HPtoTXP(HPi)");
        }
        coil.geometry = coil.sections[0].geometry;
    }
    out.values[1] = in.targetSelector == 2 && !evap ? KPAtoPSI(run[0].P) : run[0].Tsat * units::exact::kRPerK + 32.0;
    out.values[2] = KGStoLBMH(run[0].m);

    // ---- Outputs, first pass ----
    const bool wetRun = evap || coil.geometry.finType == 205;
    double sumQ = 0.0, sumM = 0.0, sumMT = 0.0, sumMPin = 0.0, sumMPout = 0.0, Ltot = 0.0, Lwet = 0.0;
    for (int j = 0; j < n; ++j) {
        SectionRun& r = run[j];
        const CoilDimension& g = coil.sections[j].geometry;
        if (RefrDefinition.LetRefrigerant(in.refrigerantCode[j], folder) != 0 || Flag())
            return RunFail("CondMain", "TXPo");
        const TXP o = HPtoTXP(r.hpOut);
        if (Flag()) return RunFail("CondMain", "TXPo");
        r.Q = r.m * (r.hpIn.H - r.hpOut.H);
        out.arrays[0][j] = CtoF(o.T);
        out.arrays[1][j] = o.X;
        out.arrays[2][j] = KPAtoPSI(o.P);
        out.arrays[3][j] = KGtoLBM(r.charge);
        out.arrays[4][j] = M3toFT3(r.volume);
        const double Tso = PropertyTXPth(0, o, false);
        if (Flag()) return RunFail("CondMain", "TXPo");
        out.arrays[5][j] = DCtoDF(Tso - o.T);
        out.arrays[6][j] = WtoBTUH(r.Q);
        double Lv, Ltp, Ll;
        Zone(g, Lv, Ltp, Ll);
        const double L = Lv + Ltp + Ll;
        out.arrays[7][j] = Quotient(Lv, L, 0.0, "vapour fraction");
        out.arrays[8][j] = Quotient(Ll, L, 0.0, "liquid fraction");
        double Pref = r.hpIn.P;
        // An inlet without saturated states had its flow iterated, not its
        // saturation: the drop is taken from the inlet pressure then.
        if (in.targetSelector == 1 && !supercritical)
            Pref = PropertyTXPth(6, MakeTXP(r.Tsat, evap ? 0.0 : 1.0, 0.0), false);
        else if (in.targetSelector == 2) Pref = r.P;
        if (Flag()) return RunFail("CondMain", "Prin");
        out.arrays[9][j] = KPAtoPSI_145(Pref - r.hpOut.P);
        out.extra[0][j] = g.workCoeff[WorkCoeff::LastAirCoeff];
        out.extra[1][j] = g.workCoeff[WorkCoeff::SinglePhaseAirCoeff];
        out.extra[2][j] = g.Acc(Region::VapourUA);
        out.extra[3][j] = g.Acc(Region::TwoPhaseUA);
        out.extra[4][j] = g.Acc(Region::LiquidUA);
        out.extra[5][j] = g.Acc(Region::AirConductance);
        sumQ += r.Q, sumM += r.m, sumMT += r.m * r.Tsat;
        sumMPin += r.m * r.hpIn.P, sumMPout += r.m * r.hpOut.P;
        Ltot += L;
        if (wetRun) Lwet += g.Acc(Region::WetLength);
    }

    // ---- Coil totals ----
    const double b = in.bypassRatio;
    double Vtot = V;
    if (b > 1e-6) {
        const double Wm = (1 - b) * WairHumidityRatio(Tout, RHout) + b * WairHumidityRatio(Tin, RHin);
        const double hm = (1 - b) * WairH(Tout, RHout) + b * WairH(Tin, RHin);
        const TPPair mix = WHtoTP(WHPair{Wm, hm}, TPPair{Tout, RHout});
        if (Flag()) return RunFail("CondMain", "bypass mix");
        Tout = mix.T, RHout = mix.RH;
        out.values[4] = Wm;
        Vtot = Quotient(V, 1.0 - b, 0.0, "bypass flow");
    } else {
        out.values[4] = WairHumidityRatio(Tout, RHout);
    }
    out.values[3] = CtoF(Tout);
    const double mo = Vtot * (coolant ? 1000.0 : 1.201);
    double cp = Quotient(sumQ, (Tout - Tin) * mo, -1.0, "outside specific heat");
    if (coil.geometry.finType == 202) cp = 4200.0;
    else if (cp < 0.0 && coil.geometry.finType != 205) cp = 1023.0;
    const double C = cp * mo;
    const double Tsat = Quotient(sumMT, sumM, 0.0, "mean saturation temperature");
    const double Pin = Quotient(sumMPin, sumM, 0.0, "mean inlet pressure");
    const double Pout = Quotient(sumMPout, sumM, 0.0, "mean outlet pressure");
    const double arg = 1.0 - Quotient(sumQ, C * (Tsat - Tin), 0.0, "coil UA");
    double UA = arg > 0.0 && std::isfinite(arg) ? -C * std::log(arg) : 0.0;
    if (!std::isfinite(UA)) UA = 0.0;
    if (!(arg > 0.0)) HXErrLog.RaiseWarning("CondMain", "coil UA: no logarithm, set to 0");
    coil.geometry.Acc(Region::CoilUA) = UA;
    coil.geometry.work[2] = Quotient(Pin - Pout, sumM * sumM, 0.0, "pressure drop coefficient");
    coil.uaResult = 1;
    out.values[8] = JKGtoBTULBM(cp) / DCtoDF(1.0);
    out.values[6] = 1.0;
    const double G = coil.geometry.airMassFlux;
    double dp = 0.0;
    const CoilDimension& cg = coil.geometry;
    if (coolant) {
        dp = CoolantFricDPSP(0.5 * (Tout + Tin), RHin, G, cg) * cg.F8;
    } else {
        dp = cg.F8 * 0.004015 * Circuit_DP_C(G, Tin, RHin, Tout, cg);
        if (Flag()) return RunFail("CondMain", "exit function");
        if (wetRun) {
            const double w = Quotient(Lwet, Ltot, 0.0, "wet share");
            const double wet = Quotient(dp * cg.F9, cg.F8, dp, "wet pressure drop");
            dp = dp * (1.0 - w) + w * wet;
        }
    }
    out.values[5] = dp;
    out.values[7] = Quotient(dp, KGStoLBMH(mo) * KGStoLBMH(mo), 0.0, "outside pressure drop coefficient");
    if (wetRun) {
        const double ca = CPwair(Tin, RHin);
        if (Flag()) return RunFail("CondMain", "Cpa");
        const double h1 = WairH(Tin, RHin), h2 = WairH(Tout, RHout);
        if (Flag()) return RunFail("CoilMain", "Hairin&out");
        out.values[6] = Quotient((Tin - Tout) * ca, h1 - h2, 1.0, "sensible heat ratio");
    }

    // ---- Outputs, second pass ----
    for (int j = 0; j < n; ++j) {
        SectionRun& r = run[j];
        const CoilDimension& g = coil.sections[j].geometry;
        if (RefrDefinition.LetRefrigerant(in.refrigerantCode[j], folder) != 0 || Flag())
            return RunFail("CoilMain", "wrong refr type");
        const double fv = out.arrays[7][j], fl = out.arrays[8][j], ftp = 1.0 - fv - fl;
        const double Lwj = g.Acc(Region::WetLength), Ldj = g.Acc(Region::DryLength);
        out.arrays[10][j] = wetRun ? Quotient(Lwj, Lwj + Ldj, 0.0, "wet fraction") : 0.0;
        // The coefficient gives back the drop reported above at this run's
        // flow. A run that moved its inlet saturation or pressure rated the
        // section from that inlet, not from the one it was handed (which a
        // condenser's run record still holds): a coefficient from the latter
        // would disagree with the drop, even in sign.
        out.arrays[11][j] = Quotient(out.arrays[9][j], KGStoLBMH(r.m) * KGStoLBMH(r.m), 0.0,
                                     "refrigerant pressure drop coefficient");
        double Lv, Ltp, Ll;
        Zone(g, Lv, Ltp, Ll);
        const double sj = Quotient(Lv + Ltp + Ll, Ltot, 0.0, "length share");
        out.arrays[26][j] = sj;
        const double dT = r.Tsat - Tin;
        const double f[3] = {fv, ftp, fl};
        const double Qz[3] = {g.Acc(Region::VapourHeat), g.Acc(Region::TwoPhaseHeat), g.Acc(Region::LiquidHeat)};
        const double Mz[3] = {g.Acc(Region::VapourCharge), g.Acc(Region::TwoPhaseCharge), g.Acc(Region::LiquidCharge)};
        double eps[3] = {0, 0, 0}, U[3] = {0, 0, 0}, M[3] = {0, 0, 0};
        bool present[3];
        for (int z = 0; z < 3; ++z) {
            present[z] = f[z] > 1e-5;
            if (!present[z]) continue;
            eps[z] = Quotient(Qz[z], dT * f[z] * mo * sj * cp, 1e-4, "zone effectiveness");
            U[z] = Quotient(WtoBTUH(Qz[z]), DCtoDF(dT) * f[z], 1e-6, "zone heat per degree");
            M[z] = KGtoLBM(1.0) * Mz[z] / f[z];
            // Only a zone that gave no heat, or heat the wrong way, takes the
            // floor: a large coolant flow makes a true effectiveness far
            // below it, and flooring that overstates the zone's heat.
            if (!(eps[z] > 0.0) && coil.geometry.finType != 205) eps[z] = 1e-4, U[z] = 1e-6;
        }
        auto volumeCharge = [&](double X, double P, bool sat) {
            const double v = PropertyTXPth(2, MakeTXP(0.0, X, P), sat);
            return Quotient(KGtoLBM(1.0) * r.volume, v, 0.0, "zone charge");
        };
        if (!present[0]) {
            const int k = present[1] ? 1 : 2;
            eps[0] = eps[k], U[0] = U[k];
            M[0] = volumeCharge(1.0, evap ? r.hpOut.P : r.hpIn.P, true);
        }
        if (!present[2]) {
            const int k = present[1] ? 1 : 0;
            eps[2] = eps[k], U[2] = U[k];
            M[2] = volumeCharge(0.0, evap ? r.hpIn.P : r.hpOut.P, true);
        }
        if (!present[1]) {
            const int k = present[0] ? 0 : 2;
            eps[1] = eps[k], U[1] = U[k];
            M[1] = volumeCharge(0.5, 0.5 * (r.hpIn.P + r.hpOut.P), false);
        }
        if (Flag()) return RunFail("CoilMain", "zone charge");
        for (int z = 0; z < 3; ++z) {
            out.arrays[12 + z][j] = eps[z];
            out.arrays[16 + z][j] = U[z];
            out.arrays[22 + z][j] = M[z];
        }
        out.arrays[25][j] = out.arrays[3][j] - (fl * M[2] + fv * M[0] + ftp * M[1]);
        // The caller's enthalpies (its datum) shift the zone boundaries.
        const double D = r.satClamp || r.tClamp ? 0.0 : JKGtoBTULBM(r.hpIn.H) - in.arrays[CoilRunIn::InletH][j];
        const double mj = r.m;
        double hbv, hbl;
        if (!evap) {
            hbv = r.hpIn.H - Quotient(Qz[0], mj, 0.0, "boundary enthalpy");
            hbl = r.hpIn.H - Quotient(Qz[0] + Qz[1], mj, 0.0, "boundary enthalpy");
        } else {
            hbv = r.hpOut.H + Quotient(Qz[0], mj, 0.0, "boundary enthalpy");
            hbl = r.hpOut.H + Quotient(Qz[0] + Qz[1], mj, 0.0, "boundary enthalpy");
        }
        out.arrays[20][j] = r.satClamp ? 0.0 : JKGtoBTULBM(hbv) - in.arrays[CoilRunIn::VapourH][j] - D;
        out.arrays[21][j] = r.satClamp ? 0.0 : JKGtoBTULBM(hbl) - in.arrays[CoilRunIn::LiquidH][j] - D;
        out.arrays[15][j] = Quotient(r.Q, (r.txpIn.T - Tin) * mo * cp / n, 0.0, "section effectiveness");
        out.arrays[19][j] = Quotient(out.arrays[6][j], DCtoDF(r.txpIn.T - Tin), 0.0, "section heat per degree");
        if (Flag()) return RunFail("CoilMain", "second output pass");
    }
    return 0;
}
