// FTCoil003 between solves: the detailed coil run at the solved states, the
// choice of what that run must meet, the copy of its results into the
// variables, and the outputs derived from a run.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "components/hx/FTCoil.h"
#include "components/hx/HXSupport.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

using namespace hx::fintube;

constexpr int kLateThreshold = 30;
constexpr double kCheckTolerance = 0.02;

}  // namespace

void FTCoil003::Take(int i, double x)
{
    if (V(i).TakeValue(x)) movedInUpdate_ = true;
}

// ---- UpdateModel ----------------------------------------------------------------------------

void FTCoil003::FirstUpdate()
{
    if (!coil_.Sections.empty()) {
        gCoil_Wrapper::Section& s = coil_.Sections[0];
        s.Blend = 0;
        s.PreviousHeat = 0.0;
        s.PreviousDP = 0.0;
    }
    targetReached_ = false;
    coil_.Input.iterationMode = 0;
    reguess_ = false;
    coil_.Input.targetSelector = -1;
    if (V(TSIN).Fixed || V(PIN).Fixed || Supercritical() || CoolantTubes()) return;

    // A saturation temperature on the wrong side of the air cannot give the
    // heat the coil must move: start from one that can.
    reguess_ = true;
    const double d = V(SPEC_EXT).Value >= 0.0 ? V(SPEC_EXT).Value + 5.0 : 15.0;
    const double ti = V(TI_FLD).Value;
    const double bound = evaporator_ ? ti - d : ti + d;
    const bool violated = evaporator_ ? V(TSIN).Value > bound : V(TSIN).Value < bound;
    if (!violated) return;
    Reguess(V(TSIN), bound);
    const double p = Side0().Px(V(TSIN).Value, evaporator_ ? 0.0 : 1.0);
    Reguess(V(PIN), p);
    Reguess(V(POUT), p);
    if (!coil_.Sections.empty()) coil_.Sections[0].Values[gCoil_Wrapper::kTSIN].Value = V(TSIN).Value;
}

void FTCoil003::ChooseSelector(int& threshold)
{
    int& selector = coil_.Input.targetSelector;
    threshold = kLateThreshold;
    if (selector != -1) return;
    threshold = -1;
    if (Supercritical() && !IsInput(V(PIN))) {
        selector = 2;
    } else if ((coil_.FixedFluid1 != 0 && !V(TSIN).Fixed && !V(PIN).Fixed && !evaporator_) ||
               coil_.FixedFluid2 != 0 || !V(TI_FLD).Fixed) {
        selector = 1;
    } else if (GetCommit()) {
        selector = 0;
        threshold = kLateThreshold;
    } else {
        selector = reguess_ ? 1 : 0;
    }
}

int FTCoil003::SetRunTarget()
{
    CoilMainInput& in = coil_.Input;
    if (V(A_L).Fixed) {
        in.iterationMode = 3;
        in.target = V(A_L).Value;
    } else if (V(A_V).Fixed) {
        in.iterationMode = 3;
        in.target = V(A_V).Value;
    } else if (V(CHARGE).Fixed) {
        in.iterationMode = 2;
        in.target = V(CHARGE).Value * kLbToKg;
    } else {
        in.iterationMode = 1;
        double h = V(HOUT).Value;
        if (in.targetSelector == 1 && V(SPEC_EXT).Fixed) {
            const double exitState = V(SPEC_EXT).Value;
            const double p = V(PIN).Value - std::max(V(DP_R).Value, 0.0);
            const double t = evaporator_ ? V(TSIN).Value + exitState : V(TSIN).Value - exitState;
            if (evaporator_) {
                h = exitState <= 0.0 ? Side0().Hx(p, -exitState) : Side0().Hvap(p, t, Side0().Vpt(V(PIN).Value, t));
                in.iterationMode = 6;
                h -= Side0().Hx(p, 1.0);
            } else {
                h = exitState <= 0.0 ? Side0().Hx(p, -exitState) : Side0().Hliq(p, t);
                in.iterationMode = 5;
                h -= Side0().Hx(p, 0.0);
            }
        }
        in.target = h * kBtuLbToJKg;
    }
    return 0;
}

void FTCoil003::ReguessInletState()
{
    const CoilMainOutput& out = coil_.Output;
    Reguess(V(TSIN), out.values[kInletTotal]);
    // A coolant has no saturation pressure: its TSIN holds the inlet pressure.
    const double p = CoolantTubes() ? V(TSIN).Value : Side0().Px(V(TSIN).Value, evaporator_ ? 0.0 : 1.0);
    Reguess(V(PIN), p);
    Reguess(V(POUT), p - out.arrays[kPressureDrop][0]);
}

int FTCoil003::CheckRun(int r)
{
    CoilMainInput& in = coil_.Input;
    const auto deviation = [this] {
        const double heat = coil_.Output.arrays[kHeat][0];
        return std::fabs(std::fabs(V(Q_TOT).Value / heat / coil_.CircuitScale) - 1.0);
    };
    if (CoolantTubes() && V(MR).Fixed) {
        // Without saturated states a run that must meet an exit enthalpy
        // moves the flow, and the flow is given here: a run at any other
        // flow rates a stream that is not this one, whose drop, charge and
        // refit would not close the rows at MR. The plain run just made at
        // the solved flow is the check: within 2 % the model stands, else
        // the solve goes on with the model refit at MR.
        if (deviation() < kCheckTolerance) {
            targetReached_ = true;
            return 0;
        }
        return 1;
    }
    in.iterationMode = 4;
    in.target = V(HOUT).Value * kBtuLbToJKg;
    r = RunCoilModel();
    if (r < 0) return -1;
    const bool close = deviation() < kCheckTolerance;
    if (CoolantTubes()) {
        if (close) {
            targetReached_ = true;
            in.iterationMode = 0;
            return 0;
        }
        in.targetSelector = 0;
        SetRunTarget();
        return RunCoilModel();
    }
    if (close && r == 0) {
        targetReached_ = true;
        in.iterationMode = 0;
        return 0;
    }
    if (in.targetSelector != 0) {
        in.iterationMode = 4;
        return 1;
    }
    // The solved flow does not give the solved heat: let the run move the
    // inlet saturation state to meet the exit condition instead.
    in.targetSelector = 1;
    SetRunTarget();
    r = RunCoilModel();
    if (r >= 0) ReguessInletState();
    return r;
}

void FTCoil003::CopyBack()
{
    CopyCoefficients();
    const CoilMainOutput& out = coil_.Output;
    const double N = coil_.CircuitScale;
    const auto take = [this](int i, double x) { Take(i, x); };
    take(A_V, out.arrays[kVapourFraction][0]);
    take(A_L, out.arrays[kLiquidFraction][0]);
    take(A_TP, 1.0 - V(A_L).Value - V(A_V).Value);
    take(Q_TOT, out.arrays[kHeat][0] * N);
    take(CHARGE, out.arrays[kCharge][0] * N);
    take(DP_R, out.arrays[kPressureDrop][0]);
    if (coil_.Input.targetSelector == 2) take(PIN, out.values[kInletTotal]);
}

void FTCoil003::ApplyCondenserRun(bool subcritical)
{
    const CoilMainOutput& out = coil_.Output;
    const auto take = [this](int i, double x) { Take(i, x); };
    if (!CoolantTubes() && subcritical && !V(SPEC_EXT).Fixed) {
        const double x = out.arrays[kExitQuality][0];
        V(SPEC_EXT).Value = x >= kMinQuality ? -x : out.arrays[kSubcooling][0];
    }
    take(TSIN, out.values[kInletTotal]);
    // A run that moved the mass flow to meet its exit target rated the coil
    // at a flow other than MR: its heat over MR would be no state of this
    // stream (twice the stream's enthalpy drop and more). The solved exit
    // enthalpy stands, and the heat is the one that MR carries to it.
    const CoilMainInput& in = coil_.Input;
    if (in.targetSelector == 0 && in.iterationMode != 0) {
        take(Q_TOT, V(MR).Value * (V(HIN).Value - V(HOUT).Value));
        return;
    }
    const double heat = out.arrays[kHeat][0];
    take(Q_TOT, heat);
    // The exit enthalpy only where there is a flow to carry the heat.
    double h = V(HIN).Value - hx::PerFlow(heat, V(MR).Value);
    if (coil_.FixedFluid1 != 0) h = std::max(h, Side0().Hliq(V(POUT).Value, kWrappedLiquidT).value);
    take(HOUT, h);
}

void FTCoil003::ReguessForNextSolve()
{
    if (GetCommit()) return;
    const CoilMainOutput& out = coil_.Output;
    if (!reguess_) {
        Reguess(V(MR), out.values[kMassFlowTotal]);
        return;
    }
    if (!Supercritical() || coil_.Input.targetSelector != 2) {
        Reguess(V(TSIN), out.values[kInletTotal]);
        if (!coil_.Sections.empty()) coil_.Sections[0].Values[gCoil_Wrapper::kTSIN].Value = V(TSIN).Value;
        Reguess(V(PIN), Side0().Px(V(TSIN).Value, 1.0));
    } else {
        Reguess(V(PIN), out.values[kInletTotal]);
    }
}

void FTCoil003::UpdateExitHumidity()
{
    if (!(IsActive() && AirBalance())) {
        V(HUMO).Value = V(HUMI).Value;
        return;
    }
    const double p = V(P_FLD).Value;
    const double flow = V(FLD_FLOW_RATE).Value;
    double h = FluidEnthalpy(V(TI_FLD).Value, V(HUMI).Value, p, kMoistAir, kHumidityRatio);
    if (flow > 0.001) h += V(Q_TOT).Value / flow;
    const double w = MoistAirPropByH(V(TO_FLD).Value, 0.001, p, h, 7, 0);
    // A failed property search keeps the humidity the solve left.
    if (!Usable(w) || w < 0.0) return;
    V(HUMO).Value = V(HUMO).Fixed ? w : std::min(V(HUMI).Value, w);
}

int FTCoil003::UpdateModel(int)
{
    coil_.OuterIteration = UpdateCounter;
    const double pc = SetTubeFluidForUpdate();

    movedInUpdate_ = false;
    if (UpdateCounter == 0) FirstUpdate();
    if (UpdateCounter > kDampFrom && !coil_.Sections.empty()) coil_.Sections[0].Blend = 1;
    if (Refresh && UpdateCounter > 0) OnRunEvent(1, 0, 1);

    CoilMainInput& in = coil_.Input;
    LetRunSwitches(in);

    int threshold = kLateThreshold;
    ChooseSelector(threshold);
    if (UpdateCounter > threshold && !targetReached_) SetRunTarget();

    LetNodeValues();
    int r = RunCoilModel();
    // A failed run leaves every variable as the solve left it.
    if (r >= 0 && in.targetSelector == 1) ReguessInletState();
    if (in.iterationMode == 0 && r == 0 && !targetReached_) r = CheckRun(r);
    if (r >= 0) {
        CopyBack();
        if (!evaporator_ && (coil_.FixedFluid1 != 0 || V(PIN).Value > pc)) ApplyCondenserRun(V(PIN).Value < pc);
        ReguessForNextSolve();
        // The copy-back puts the run's results into the variables; a refit
        // that kept the old coefficients (the run moved too little to count)
        // would solve them straight back to the old state, and the next
        // copy-back would move them again, pass after pass. The reduced
        // model takes the fit of the run it copied.
        if (movedInUpdate_ && coil_.KeepLastFit(0) == 1) CopyCoefficients();
    }
    UpdateExitHumidity();
    ++UpdateCounter;
    // A re-guess or copy-back that moved a solving variable leaves rows the
    // last solve did not meet: the system is solved again.
    return r == 0 && movedInUpdate_ ? 1 : r;
}

// ---- Outputs --------------------------------------------------------------------------------

int FTCoil003::CalcBypassFactor()
{
    const double T1 = V(TI_FLD).Value;
    const double T2 = V(TO_FLD).Value;
    const double P = V(P_FLD).Value;
    const double w1 = V(HUMI).Value;
    SolvVariable& bf = V(BYPASSFAC);
    bf.SetFixed(true);
    if (T1 - T2 <= 0.0) {
        bf.Value = -1000.0;
        return 0;
    }
    const auto wsat = [P](double t) { return MoistAirProperty(t, 1.0, P, 7, 1); };
    const double s = (w1 - std::min(wsat(T2), V(HUMO).Value)) / (T1 - T2);
    if (s <= 0.0) {
        bf.Value = -1000.0;
        return 0;
    }
    // The apparatus dew point: where the line through the inlet and exit
    // states meets the saturation curve.
    const double dew = MoistAirProperty(T2, V(RHout).Value, P, 10, 1);
    double hi = T2;
    double lo = T2 >= 30.0 ? dew - 50.0 : dew - 20.0;
    double t = dew, w = 0.0, e = 0.0;
    double bestT = t, bestW = 0.0, bestE = HUGE_VAL;
    for (int trial = 0; trial < 51; ++trial) {
        if (trial > 0) t = 0.5 * (lo + hi);
        w = wsat(t);
        e = ((w1 - w) / std::max(T1 - t, 1e-4) - s) / s;
        if (std::fabs(e) < std::fabs(bestE)) bestT = t, bestW = w, bestE = e;
        if (e < 0.0)
            hi = t;
        else
            lo = t;
        if (std::fabs(e) <= 0.001 || std::fabs(hi - lo) <= 1e-4) break;
    }
    const bool found = std::fabs(bestE) <= 0.1;
    const double tAdp = found ? bestT : t;
    const double wAdp = found ? bestW : w;
    const double hin = MoistAirProperty(T1, V(RHin).Value, P, 3, 1);
    const double hout = MoistAirProperty(T2, V(RHout).Value, P, 3, 1);
    const double hadp = MoistAirProperty(tAdp, wAdp, P, 3, 2);
    const double ratio = (hout - hadp) / (hin - hadp);
    if (!found || !std::isfinite(ratio) || !Usable(hin) || !Usable(hout) || !Usable(hadp))
        bf.Value = -1001.0;
    else
        bf.Value = std::clamp(ratio, 0.0, 1.0);
    return 0;
}

int FTCoil003::ProcessOutputs()
{
    const auto put = [this](int i, double x) { V(i).Value = OutputValue(x); };
    double ua[6] = {};
    coil_.GetSectionUA(ua[0], ua[1], ua[2], ua[3], ua[4], ua[5], 0);
    for (int k = 0; k < 6; ++k) put(HO_DRY + k, ua[k]);

    const double N = coil_.CircuitScale;
    put(INNERVOL, N * coil_.InnerVolume);
    if (!coil_.Sections.empty()) {
        const ThreePhaseCoefficients& c = coil_.Sections[0].Coefficients;
        put(CHARG_V, V(A_V).Value * c.M_V);
        put(CHARG_TP, c.M_TP * V(A_TP).Value);
        put(CHARG_LIQ, c.M_L * V(A_L).Value);
    }
    put(Afront, N * coil_.FrontArea);
    put(AsPrimary, N * coil_.PrimarySurface);
    put(AsSecondary, N * coil_.SecondarySurface);

    const double p = V(P_FLD).Value;
    const double ti = V(TI_FLD).Value, wi = V(HUMI).Value;
    const double to = V(TO_FLD).Value, wo = V(HUMO).Value;
    put(RHin, FluidRH(ti, wi, p, kMoistAir, kHumidityRatio));
    const double rhOut = FluidRH(to, wo, p, kMoistAir, kHumidityRatio);
    put(RHout, Usable(rhOut) ? std::min(1.0, rhOut) : rhOut);
    const int fluid = coil_.Input.outsideFluid < 0 ? kMoistAir : coil_.Input.outsideFluid + 1;
    const double cpIn = FluidCp(ti, wi, p, fluid, kHumidityRatio);
    const double cpOut = FluidCp(to, wo, p, fluid, kHumidityRatio);
    put(Cp_fluid, Usable(cpIn) && Usable(cpOut) ? 0.5 * (cpIn + cpOut) : kOutsideLibFailed);

    const bool twbOutput = !IsInput(V(TWB));
    const bool trefinOutput = !IsInput(V(TREFIN));
    if (twbOutput) put(TWB, MoistAirProperty(ti, wi, p, 9, 2));
    const double conc = V(concentration).Value;
    put(TREFOUT, Side0().At(conc).Tph(V(POUT).Value, V(HOUT).Value));
    if (trefinOutput) put(TREFIN, Side0().At(conc).Tph(V(PIN).Value, V(HIN).Value));

    put(RHOAIRIN, Density(FluidSpecVolume(ti, wi, p, kMoistAir, kHumidityRatio)));
    // The air-side drop is in inH2O, the pressure in psia.
    const double dropPsi = coil_.Input.outsideFluid < 0 ? V(DP_FLD).Value / kInH2OPerPsi : V(DP_FLD).Value;
    put(RHOAIROUT, Density(FluidSpecVolume(to, wo, p - dropPsi, kMoistAir, kHumidityRatio)));
    put(TWBO, MoistAirProperty(to, wo, p, 9, 2));
    put(SCFMAIR, V(FLD_FLOW_RATE).Value / kScfmPerLbH);
    const double rhoOut = V(RHOAIROUT).Value;
    put(VAIROUT, rhoOut > 0.0 ? V(FLD_FLOW_RATE).Value / rhoOut / 60.0 : kOutsideLibFailed);

    // Outputs are processed for every component after each component's
    // update, so this coil may be asked before its own first run: an empty
    // run record would hand the solve an inlet saturation of 0 F and no heat,
    // and the coil's next run would start from them.
    if (!evaporator_ && coil_.FixedFluid1 != 0 && coil_.HasRunResults()) ApplyCondenserRun(true);

    if (!AirBalance()) {
        V(SHR).Value = 1.0;
        V(BYPASSFAC).Value = 0.0;
        return 0;
    }
    double shr = 1.0;
    if (wi < wo) {
        if (!V(HUMO).Fixed) V(HUMO).Value = wi;
    } else {
        const double dh = FluidEnthalpy(ti, wi, p, kMoistAir, kHumidityRatio) -
                          FluidEnthalpy(to, V(HUMO).Value, p, kMoistAir, kHumidityRatio);
        const double d = (ti - to) * FluidCp(ti, wi, p, kMoistAir, kHumidityRatio) / dh;
        // No enthalpy change: nothing latent either.
        shr = std::isfinite(d) ? std::min(1.0, d) : 1.0;
    }
    V(SHR).Value = shr;
    CalcBypassFactor();

    for (int i : std::initializer_list<int>{HO_DRY, HO_WET, UA_VAP, UA_TP, UA_LIQ, UAo_TOT, INNERVOL, CHARG_V,
                                            CHARG_TP, CHARG_LIQ, Afront, AsPrimary, AsSecondary, RHin, RHout,
                                            Cp_fluid, TREFOUT, RHOAIRIN, RHOAIROUT, TWBO, SCFMAIR, VAIROUT, SHR,
                                            BYPASSFAC})
        V(i).SetFixed(true);
    if (twbOutput) V(TWB).SetFixed(true);
    if (trefinOutput) V(TREFIN).SetFixed(true);
    return 0;
}

void FTCoil003::PrintDetails() { coil_.WriteCoilResults(); }
