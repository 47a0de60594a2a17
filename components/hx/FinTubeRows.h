#pragma once
// The calculations of the fin-and-tube coil that owns its link (the
// FTCoil003 family) and the interlaced member that borrows one (FTCoil010),
// whose shared class is hx::FinTubeCoil (FinTubeCoil.h): the view of the
// side-0 refrigerant in English units, the exit state, the header drop on
// their variables, and the coil's own five rows before the reduced model's,
// with their partials. Both number their variables alike (TSIN 0 ...
// TWBREF1 51); the row functions take the class for its indices.
//
// Own rows (psia, psia, Btu/h, F or -, Btu/h or -):
//   1  Psat(TSIN) [+ header, condenser] - DP_R - header - POUT
//   2  Psat(TSIN) [+ header, condenser] - PIN
//   3  Q_TOT - (Q_L + Q_V + Q_TP)
//   4  ExitState(POUT, HOUT) - SPEC_EXT
//   5  (h(TO_FLD, HUMO) - h(TI_FLD, HUMI)) FLD_FLOW_RATE - Q_TOT with the
//      air balance, else HUMI - HUMO
// A supercritical inlet takes TSIN as the inlet pressure itself.

#include <cmath>
#include <span>
#include <string>

#include "base/Component001.h"
#include "coil/CoilWrapper.h"
#include "components/hx/CoilBuilderText.h"
#include "components/hx/CoilHeaderDrop.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/FluidView.h"

namespace hx {

// What both coils read of a coil run's output: the per-section arrays and
// the coil values by position, and the constants of their copy-back.
namespace fintube {
constexpr int kExitQuality = 1;
constexpr int kCharge = 3;
constexpr int kSubcooling = 5;
constexpr int kHeat = 6;
constexpr int kVapourFraction = 7;
constexpr int kLiquidFraction = 8;
constexpr int kPressureDrop = 9;
constexpr int kInletTotal = 1;  // inlet saturation temperature, or inlet pressure when supercritical
constexpr int kMassFlowTotal = 2;

constexpr int kDampFrom = 15;              // updates before the refit blends its coefficients
constexpr double kMinQuality = 0.001;      // an exit quality below it reads as subcooled
constexpr double kWrappedLiquidT = 58.0;   // F, lowest exit of a tank-wrapped condenser
constexpr double kInH2OPerPsi = 6894.757 / 249.08891;
constexpr int kMoistAir = 0;               // outside-library fluid and humidity kind of the air
constexpr int kHumidityRatio = 0;

// A property result the outputs may take: finite and not a failure value.
inline bool Usable(double x) { return std::isfinite(x) && x != kOutsideLibFailed && x != kUnknownSelector; }
// x when it can be written into an output, else the failure value.
inline double OutputValue(double x) { return std::isfinite(x) ? x : kOutsideLibFailed; }
// The density of a specific volume, or the failure value.
inline double Density(double v) { return Usable(v) && v > 0.0 ? 1.0 / v : kOutsideLibFailed; }
}  // namespace fintube

// Finite-difference steps of the own rows' partials.
constexpr double kFinTubeTsinStep = 0.01;   // F
constexpr double kFinTubeSupSubStep = 0.1;  // psia, Btu/lb
constexpr double kFinTubeAirTStep = 0.1;    // F
constexpr double kFinTubeAirWStep = 1e-4;   // lb/lb

// The side-0 fluid of a coil component: the view every refrigerant property
// call of the coil goes through, in English units at the fluid's own
// concentration. Without a fluid object a row under `where`, and the view
// answers the failed sentinel.
refrigerant::EnglishFluid CoilSide(const Component001& owner, const char* where);
// Critical pressure [psia] of side 0; the largest double when the fluid
// gives none.
double CoilCriticalPressure(const Component001& owner);
// Side 0's fluid takes the concentration `c` (without a fluid object:
// nothing).
void LetCoilConcentration(const Component001& owner, double c);

// The exit state at (P [psia], h [Btu/lb]): superheat [F] of an
// evaporator's vapour or subcooling [F] of a condenser's liquid, minus
// the quality otherwise (beyond the other saturation line extrapolated
// in h); `byPressure` (coolant tubes, or an inlet above the critical
// pressure) takes the fluid's own superheat or subcooling.
double ExitState(const fluid::Side& f, bool byPressure, bool evaporator, double P, double h);

// How a coil's own rows read its state.
struct OwnRowSettings {
    bool supercritical = false;  // TSIN is the inlet pressure
    bool evaporator = false;     // the header drop is not in the saturation pressure
    double satQuality = 1.0;     // the quality at which TSIN is a saturation temperature
    bool exitByPressure = false; // ExitState's `byPressure`
    bool airBalance = false;     // row 5 closes the air's energy; else HUMO = HUMI
    bool fifthRow = true;        // row 5 is pushed at all
    // The share of FLD_FLOW_RATE that crosses this refrigerant system's own
    // tubes: 1 for a coil of its own, 1/count for a member of an interlaced
    // coil, whose FLD_FLOW_RATE is the whole coil's air.
    double airShare = 1.0;
};

// The saturation pressure of rows 1 and 2 [psia], with the header drop
// `header` of a subcritical condenser.
inline double OwnRowSatPressure(const fluid::Side& f, const OwnRowSettings& s, double tsin, double header)
{
    if (s.supercritical) return tsin;
    return f.Px(tsin, s.satQuality) + (s.evaporator ? 0.0 : header);
}

// Rows 1 to 5 into `rows`; the count of rows (4 without the fifth).
template <class C>
int OwnRowResiduals(std::span<const SolvVariable> v, const fluid::Side& f, const OwnRowSettings& s,
                    double header, double rows[5])
{
    const auto V = [v](int i) { return v[static_cast<std::size_t>(i)].Value; };
    const double ps = OwnRowSatPressure(f, s, V(C::TSIN), header);
    rows[0] = ps - V(C::DP_R) - header - V(C::POUT);
    rows[1] = ps - V(C::PIN);
    rows[2] = V(C::Q_TOT) - (V(C::Q_L) + V(C::Q_V) + V(C::Q_TP));
    rows[3] = ExitState(f, s.exitByPressure, s.evaporator, V(C::POUT), V(C::HOUT)) - V(C::SPEC_EXT);
    if (!s.fifthRow) return 4;
    if (s.airBalance) {
        const double p = V(C::P_FLD);
        rows[4] = (FluidEnthalpy(V(C::TO_FLD), V(C::HUMO), p, 0, 0) - FluidEnthalpy(V(C::TI_FLD), V(C::HUMI), p, 0, 0)) *
                      V(C::FLD_FLOW_RATE) * s.airShare -
                  V(C::Q_TOT);
    } else {
        rows[4] = V(C::HUMI) - V(C::HUMO);
    }
    return 5;
}

// The partials of the same rows; `dHeaderDMR` the header drop's slope in MR.
template <class C>
void OwnRowPartials(std::span<const SolvVariable> v, PartialMatrix& partials, const fluid::Side& f,
                    const OwnRowSettings& s, double dHeaderDMR)
{
    const auto V = [v](int i) { return v[static_cast<std::size_t>(i)].Value; };
    const auto set = [&](int i, double value) {
        partials.SetPartial(v[static_cast<std::size_t>(i)].CurrentIndex, value);
    };
    double slope = 1.0;
    // The header term enters the saturation pressure of a subcritical
    // condenser (row 2) and the exit pressure (row 1).
    double rowOneHeader = -dHeaderDMR;
    double rowTwoHeader = 0.0;
    if (!s.supercritical) {
        const double ts = V(C::TSIN);
        slope = (f.Px(ts + kFinTubeTsinStep, s.satQuality) - f.Px(ts, s.satQuality)) / kFinTubeTsinStep;
        if (!s.evaporator) {
            rowOneHeader = 0.0;
            rowTwoHeader = dHeaderDMR;
        }
    }
    set(C::TSIN, slope);
    set(C::POUT, -1.0);
    set(C::DP_R, -1.0);
    if (rowOneHeader != 0.0) set(C::MR, rowOneHeader);
    partials.NextEquation();
    set(C::PIN, -1.0);
    set(C::TSIN, slope);
    if (rowTwoHeader != 0.0) set(C::MR, rowTwoHeader);
    partials.NextEquation();
    set(C::Q_TOT, 1.0);
    set(C::Q_V, -1.0);
    set(C::Q_L, -1.0);
    set(C::Q_TP, -1.0);
    partials.NextEquation();
    const double po = V(C::POUT);
    const double ho = V(C::HOUT);
    const auto exit = [&](double p, double h) { return ExitState(f, s.exitByPressure, s.evaporator, p, h); };
    const double f0 = exit(po, ho);
    set(C::SPEC_EXT, -1.0);
    set(C::POUT, (exit(po + kFinTubeSupSubStep, ho) - f0) / kFinTubeSupSubStep);
    set(C::HOUT, (exit(po, ho + kFinTubeSupSubStep) - f0) / kFinTubeSupSubStep);
    partials.NextEquation();
    if (!s.fifthRow) return;
    if (s.airBalance) {
        const double p = V(C::P_FLD);
        const double m = V(C::FLD_FLOW_RATE) * s.airShare;
        const double to = V(C::TO_FLD), wo = V(C::HUMO);
        const double ti = V(C::TI_FLD), wi = V(C::HUMI);
        const auto h = [p](double t, double w) { return FluidEnthalpy(t, w, p, 0, 0); };
        const double hOut = h(to, wo);
        const double hIn = h(ti, wi);
        set(C::Q_TOT, -1.0);
        set(C::FLD_FLOW_RATE, (hOut - hIn) * s.airShare);
        set(C::TO_FLD, m * (h(to + kFinTubeAirTStep, wo) - hOut) / kFinTubeAirTStep);
        set(C::HUMO, m * (h(to, wo + kFinTubeAirWStep) - hOut) / kFinTubeAirWStep);
        set(C::TI_FLD, -m * (h(ti + kFinTubeAirTStep, wi) - hIn) / kFinTubeAirTStep);
        set(C::HUMI, -m * (h(ti, wi + kFinTubeAirWStep) - hIn) / kFinTubeAirWStep);
    } else {
        set(C::HUMI, 1.0);
        set(C::HUMO, -1.0);
    }
    partials.NextEquation();
}

// The header drop [psid] the rows take at the variables' MR, with its slope
// in MR; DPheader shows the unclamped drop (marked fixed).
template <class C>
double OwnHeaderDrop(std::span<SolvVariable> v, double refDrop, double refFlow, double limit, double& dcdMR)
{
    const HeaderDropTerm t = HeaderDropAt(refDrop, refFlow, v[static_cast<std::size_t>(C::MR)].Value, limit);
    dcdMR = t.dUsedDMR;
    SolvVariable& shown = v[static_cast<std::size_t>(C::DPheader)];
    shown.Value = t.stored;
    shown.SetFixed(true);
    return t.used;
}

// The refrigerant side's start values of a self-guess: the states, zone
// fractions, heats, drop and charge of an evaporator from its outlet or
// inlet saturation, of a condenser from its inlet pressure (above the
// critical pressure `pc` a supercritical gas cooler) or saturation. HUMO
// takes the inlet humidity (0.8 of it for an evaporator on air), as its
// value when `fixedHumoTakesGuess` and HUMO is fixed, else as a guess. The
// inlet pressure of a supercritical condenser, or a negative value.
template <class C>
double GuessRefrigerantSide(std::span<SolvVariable> v, const fluid::Side& f, bool evaporator, bool onCoolant,
                            double pc, bool fixedHumoTakesGuess)
{
    const auto V = [v](int i) -> SolvVariable& { return v[static_cast<std::size_t>(i)]; };
    const auto humo = [&](double w) {
        if (fixedHumoTakesGuess && V(C::HUMO).Fixed)
            V(C::HUMO).Value = w;
        else
            V(C::HUMO).SetGuess(w);
    };
    double supercriticalP = -1.0;
    if (evaporator) {
        double p = 0.0, t = 0.0;
        if (refrigerant::Known(V(C::POUT))) {
            p = V(C::POUT).Value;
            t = f.Tx(p, 1.0);
        } else {
            t = refrigerant::Known(V(C::TSIN)) ? V(C::TSIN).Value - 1.0 : 50.0;
            p = f.Px(t, 1.0);
        }
        const double hv = f.Hvap(p, t + 10.0, f.Vpt(p, t + 10.0));
        const double hl = f.Hx(p, 0.2);
        V(C::HIN).SetGuess(hl);
        V(C::HOUT).SetGuess(hv);
        V(C::A_V).SetGuess(0.2);
        V(C::A_TP).SetGuess(0.8);
        V(C::A_L).SetGuess(0.0);
        if (refrigerant::Known(V(C::MR))) {
            const double m = V(C::MR).Value;
            V(C::Q_V).SetGuess(0.1 * m * (hl - hv));
            V(C::Q_TP).SetGuess(0.9 * m * (hl - hv));
            V(C::Q_L).SetGuess(0.0);
        }
        V(C::DP_R).SetGuess(3.0);
        V(C::CHARGE).SetGuess(1.0);
        V(C::TSIN).SetGuess(t + 1.0);
        V(C::PIN).SetGuess(p + 3.0);
        V(C::POUT).SetGuess(p);
        V(C::TO_FLD).SetGuess(V(C::TI_FLD).Value - 20.0);
        V(C::Q_TOT).SetGuess(V(C::Q_L).Value + V(C::Q_V).Value + V(C::Q_TP).Value);
        V(C::SPEC_EXT).SetGuess(10.0);
        humo(onCoolant ? V(C::HUMI).Value : 0.8 * V(C::HUMI).Value);
        return supercriticalP;
    }
    double p = 0.0, t = 0.0;
    bool supercritical = false;
    if (refrigerant::Known(V(C::PIN))) {
        p = V(C::PIN).Value;
        if (p > pc) {
            supercritical = true;
            supercriticalP = p;
            t = p;
        } else {
            t = f.Tx(p, 1.0);
        }
    } else {
        t = refrigerant::Known(V(C::TSIN)) ? V(C::TSIN).Value : 110.0;
        p = f.Px(t, 1.0);
    }
    double h1 = 0.0, h2 = 0.0;
    if (supercritical) {
        h1 = f.Hvap(p, 170.0, f.Vpt(p, 170.0));
        h2 = f.Hvap(p, 110.0, f.Vpt(p, 170.0));
    } else {
        h1 = f.Hvap(p, t + 30.0, f.Vpt(p, t + 30.0));
        h2 = f.Hliq(p, t - 10.0);
    }
    V(C::HIN).SetGuess(h1);
    V(C::HOUT).SetGuess(h2);
    V(C::A_V).SetGuess(0.15);
    V(C::A_TP).SetGuess(0.7);
    V(C::A_L).SetGuess(0.15);
    if (refrigerant::Known(V(C::MR))) {
        const double m = V(C::MR).Value;
        V(C::Q_V).SetGuess(0.05 * m * (h1 - h2));
        V(C::Q_TP).SetGuess(0.9 * m * (h1 - h2));
        V(C::Q_L).SetGuess(0.05 * m * (h1 - h2));
    }
    V(C::DP_R).SetGuess(10.0);
    V(C::CHARGE).SetGuess(2.0);
    V(C::TSIN).SetGuess(t);
    V(C::PIN).SetGuess(p);
    V(C::POUT).SetGuess(p - 10.0 < 1.0 ? p : p - 10.0);
    V(C::TO_FLD).SetGuess(V(C::TI_FLD).Value + 20.0);
    V(C::Q_TOT).SetGuess(V(C::Q_L).Value + V(C::Q_V).Value + V(C::Q_TP).Value);
    V(C::SPEC_EXT).SetGuess(supercritical ? 110.0 : 10.0);
    humo(V(C::HUMI).Value);
    return supercriticalP;
}

// The direct outputs of a three-zone model's states `st` (reduced mode):
// the exit enthalpy (the inlet for an evaporator), fractions, heats, drops,
// charge and outside exit temperature. Any three-zone exchanger whose
// variables carry these names takes it.
template <class C>
void SetReducedStateOutputs(std::span<SolvVariable> v, const ThreePhaseState& st, bool evaporator)
{
    const auto V = [v](int i) -> SolvVariable& { return v[static_cast<std::size_t>(i)]; };
    using refrigerant::SetDirectOutput;
    if (evaporator)
        SetDirectOutput(V(C::HIN), st.HIN);
    else
        SetDirectOutput(V(C::HOUT), st.HOUT);
    SetDirectOutput(V(C::A_V), st.A_V);
    SetDirectOutput(V(C::A_TP), st.A_TP);
    SetDirectOutput(V(C::A_L), st.A_L);
    SetDirectOutput(V(C::Q_V), st.Q_V);
    SetDirectOutput(V(C::Q_TP), st.Q_TP);
    SetDirectOutput(V(C::Q_L), st.Q_L);
    SetDirectOutput(V(C::DP_R), st.DP_R);
    SetDirectOutput(V(C::CHARGE), st.CHARGE);
    SetDirectOutput(V(C::DP_FLD), st.DP_FLD);
    SetDirectOutput(V(C::TO_FLD), st.TO_FLD);
}

// The same outputs of a fin-and-tube coil, then POUT, Q_TOT, SPEC_EXT and HUMO from
// them; `exitState` is the coil's exit state at (pressure, enthalpy).
template <class C, class ExitFn>
void SetReducedOutputs(std::span<SolvVariable> v, const ThreePhaseState& st, bool evaporator, ExitFn exitState)
{
    SetReducedStateOutputs<C>(v, st, evaporator);
    const auto V = [v](int i) -> SolvVariable& { return v[static_cast<std::size_t>(i)]; };
    using refrigerant::SetDirectOutput;
    SetDirectOutput(V(C::POUT), V(C::PIN).Value - V(C::DP_R).Value);
    SetDirectOutput(V(C::Q_TOT), V(C::Q_V).Value + V(C::Q_TP).Value + V(C::Q_L).Value);
    SetDirectOutput(V(C::SPEC_EXT), exitState(V(C::PIN).Value - V(C::DP_R).Value, st.HOUT));
    SetDirectOutput(V(C::HUMO), V(C::HUMI).Value);
}

// The outside fluid's drop coefficient k_F of a section from a given drop
// and flow, or the drop's guess from the coefficient.
template <class C>
void GuessFluidDrop(std::span<SolvVariable> v, gCoil_Wrapper::Section* s)
{
    SolvVariable& flow = v[static_cast<std::size_t>(C::FLD_FLOW_RATE)];
    SolvVariable& drop = v[static_cast<std::size_t>(C::DP_FLD)];
    if (!refrigerant::Known(flow) || s == nullptr) return;
    const double f = flow.Value;
    double& k9 = s->Coefficients.k_F;
    if (refrigerant::Known(drop)) {
        // Only a flow can give the coefficient of a drop per flow squared.
        if (f > 0.0) k9 = drop.Value / (f * f);
    } else {
        drop.SetGuess(k9 * f * f);
    }
}

// The outside fluid's ports of both coils: its flow and pressure, with the
// entering temperature and humidity in and the leaving ones out; 0.
template <class C>
int FluidPortIDs(bool outlet, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    massFlow = C::FLD_FLOW_RATE;
    pressure = C::P_FLD;
    temperature = outlet ? C::TO_FLD : C::TI_FLD;
    fraction = outlet ? C::HUMO : C::HUMI;
    return 0;
}

// The section geometry text the coil builder reads, from the parameters
// both coils number alike, with the five heat-transfer multipliers times
// `frost`.
template <class C>
std::string GeometryText(std::span<const Parameter> p, double frost)
{
    const auto P = [p](int i) -> const Parameter& { return p[static_cast<std::size_t>(i)]; };
    CoilBuilderText t;
    t.Int(P(C::FINTYP).IntValue);
    for (int i : {C::FINLEN, C::FINDEP, C::FINTHICK, C::FINDENSITY, C::FINCONDUCT, C::HOLENUM, C::TUBNUM})
        t.Real(P(i).Value);
    t.Int(P(C::TUBTYP).IntValue);
    for (int i : {C::TUBLENGTH, C::CASELENGTH, C::TUBEID, C::TUBOD, C::TUBWTHICK, C::TUBCONDUCT, C::Pt, C::Pr,
                  C::RADBEND, C::ROWNUM})
        t.Real(P(i).Value);
    for (int i = C::HTADJ_AIR_D; i <= C::DPADJ_AIR_W; ++i) {
        const bool heat = i == C::HTADJ_AIR_D || i == C::HTADJ_REF || i == C::HTADJ_AIR_S || i == C::HTADJ_REF_S ||
                          i == C::HTADJ_AIR_W;
        t.Real(heat ? P(i).Value * frost : P(i).Value);
    }
    t.Real(P(C::AirHTFD).Value);
    return t.Finish();
}

// A coil's LetSolvVariables (reduced false) or LetReducedVariables: its
// link takes the indices of the numbering in use at every call, as the
// network may renumber between solves and full and reduced numbering
// exclude each other; then the values follow.
template <class C>
int LetLinkedVariables(C& coil, bool reduced, std::span<double> x, bool& linkedFull, bool& linkedReduced)
{
    coil.LinkNodeIDs();
    linkedFull = !reduced;
    linkedReduced = reduced;
    const int r = reduced ? coil.Component001::LetReducedVariables(x) : coil.Component001::LetSolvVariables(x);
    coil.LetNodeValues();
    return r;
}

// The section values of the coil link and the variables that hold them.
template <class C>
inline constexpr int kSectionNodeVars[gCoil_Wrapper::kSectionValues] = {
    C::TSIN, C::HIN, C::HOUT, C::MR, C::A_V, C::A_TP, C::A_L, C::Q_V, C::Q_TP, C::Q_L, C::DP_R, C::CHARGE};

// The solving indices of the variables into `section` (none: nullptr) and
// into the link's outside-fluid values.
template <class C>
void LinkSectionIDs(gCoil_Wrapper& link, gCoil_Wrapper::Section* section, std::span<const SolvVariable> v)
{
    const auto V = [v](int i) -> const SolvVariable& { return v[static_cast<std::size_t>(i)]; };
    if (section != nullptr)
        for (int k = 0; k < gCoil_Wrapper::kSectionValues; ++k)
            section->Values[k].Index = V(kSectionNodeVars<C>[k]).CurrentIndex;
    link.FluidFlow.Index = V(C::FLD_FLOW_RATE).CurrentIndex;
    link.FluidDP.Index = V(C::DP_FLD).CurrentIndex;
    link.FluidExitT.Index = V(C::TO_FLD).CurrentIndex;
    link.FluidInletT.Index = V(C::TI_FLD).CurrentIndex;
}

// The same variables' current values, and the outside pressure and
// humidity.
template <class C>
void LetSectionValues(gCoil_Wrapper& link, gCoil_Wrapper::Section* section, std::span<const SolvVariable> v)
{
    const auto V = [v](int i) -> const SolvVariable& { return v[static_cast<std::size_t>(i)]; };
    if (section != nullptr)
        for (int k = 0; k < gCoil_Wrapper::kSectionValues; ++k)
            section->Values[k].Value = V(kSectionNodeVars<C>[k]).Value;
    link.FluidFlow.Value = V(C::FLD_FLOW_RATE).Value;
    link.FluidDP.Value = V(C::DP_FLD).Value;
    link.FluidExitT.Value = V(C::TO_FLD).Value;
    link.FluidInletT.Value = V(C::TI_FLD).Value;
    link.LetFluidPressureHumidity(V(C::P_FLD).Value, V(C::HUMI).Value);
}

}  // namespace hx
