/*
 * Models rotary heat and moisture wheels between two air streams as equations for a simultaneous
 * solver. A constructor declares the variables and the row count, SelfGuess starts the unknowns,
 * CalcResiduals fills the rows, and GetPartials writes their derivatives in the same row order.
 * Derived wheels call the base method first and append their own rows behind its 12 or 14, so a
 * change in one of the two methods needs its twin in the other. EnergyWheel002 can also drop its
 * rows and work out its states directly in Calculate. EnergyWheel003 adds no rows: it reads a
 * polynomial map and refits effectivenesses, carry-over and pressure drops in UpdateModel, which
 * returns 1 while they still move.
 */
#include "components/air/EnergyWheel.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <sstream>

#include "base/DataFileReader.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using refrigerant::Known;
using refrigerant::Unit;

namespace {

// A negative CurrentIndex means the variable has no column among the unknowns.
bool Solved(const SolvVariable& v) { return v.CurrentIndex >= 0; }

// Forward-difference slope of f at base, 0 for a variable the solver does
// not move (its column is never written).
template <class F>
double Slope(const SolvVariable& v, double base, F&& f, double step)
{
    // f takes the offset from the current state, not the shifted value itself, and base must be f
    // at offset 0. With base 0.50, step 0.01 and f(step) 0.52 the slope is 2.0. For an unsolved
    // variable f is not called, which saves a property evaluation.
    return Solved(v) ? (f(step) - base) / step : 0.0;
}

// The class name of a wheel type, for the rows.
std::string WheelClass(int type)
{
    // The result names the source of a warning. The default takes in the base wheel and any number
    // not listed.
    switch (type) {
    case SensibleWheel001::kTypeNumber: return "SensibleWheel001";
    case DessicantWheel002::kTypeNumber: return "DessicantWheel002";
    case EnergyWheel002::kTypeNumber: return "EnergyWheel002";
    case EnergyWheel003::kTypeNumber: return "EnergyWheel003";
    default: return "EnergyWheel001";
    }
}

// Sets a value as given rather than guessed: tests of Fixed made later, such as those in
// SetPassThrough, then find it true.
void Publish(SolvVariable& v, double x)
{
    v.Value = x;
    v.SetFixed(true);
}

}  // namespace

// ---- EnergyWheel001 --------------------------------------------------------

EnergyWheel001::EnergyWheel001()
{
    // A derived constructor runs after this one and overwrites the number, so WheelClass sees that
    // of the finished object.
    TypeID = kTypeNumber;
    NeverReduced = true;
    Par(0).Define('i', kNoUnit, "WHEEL_TYPE", "wheel type");
    // The last argument marks an outlet or computed quantity. The relative humidities and wet
    // bulbs are variables beside T, W and P because the first rows of CalcResiduals tie them
    // together.
    DefineVar(Mf_process, 'r', 482, "Mf_process", "process side dry air mass flow rate [lbm/h]", false);
    DefineVar(Mf_regeneration, 'r', 482, "Mf_regeneration", "regeneration side dry air mass flow rate [lbm/h]",
              false);
    DefineVar(TIN_PROCESS, 'r', 33, "TIN_PROCESS", "process inlet temperature [F]", false);
    DefineVar(TOUT_PROCESS, 'r', 33, "TOUT_PROCESS", "process outlet temperature [F]", true);
    DefineVar(HUMIN_PROCESS, 'r', 541, "HUMIN_PROCESS", "process inlet humidity ratio [-]", false);
    DefineVar(HUMOUT_PROCESS, 'r', 541, "HUMOUT_PROCESS", "process outlet humidity ratio [-]", true);
    DefineVar(PIN_PROCESS, 'r', 1, "PIN_PROCESS", "process inlet pressure [psia]", false);
    DefineVar(POUT_PROCESS, 'r', 1, "POUT_PROCESS", "process outlet pressure [psia]", true);
    DefineVar(TIN_REGEN, 'r', 33, "TIN_REGEN", "regeneration inlet temperature [F]", false);
    DefineVar(TOUT_REGEN, 'r', 33, "TOUT_REGEN", "regeneration outlet temperature [F]", true);
    DefineVar(HUMIN_REGEN, 'r', 541, "HUMIN_REGEN", "regeneration inlet humidity ratio [-]", false);
    DefineVar(HUMOUT_REGEN, 'r', 541, "HUMOUT_REGEN", "regeneration outlet humidity ratio [-]", true);
    DefineVar(PIN_REGEN, 'r', 1, "PIN_REGEN", "regeneration inlet pressure [psia]", false);
    DefineVar(POUT_REGEN, 'r', 1, "POUT_REGEN", "regeneration outlet pressure [psia]", true);
    DefineVar(RHIN_PROCESS, 'r', 0, "RHIN_PROCESS", "process inlet relative humidity [-]", false);
    DefineVar(RHOUT_PROCESS, 'r', 0, "RHOUT_PROCESS", "process outlet relative humidity [-]", true);
    DefineVar(RHIN_REGEN, 'r', 0, "RHIN_REGEN", "regeneration inlet relative humidity [-]", false);
    DefineVar(RHOUT_REGEN, 'r', 0, "RHOUT_REGEN", "regeneration outlet relative humidity [-]", true);
    DefineVar(WBIN_PROCESS, 'r', 33, "WBIN_PROCESS", "process inlet wet bulb temperature [F]", false);
    DefineVar(WBOUT_PROCESS, 'r', 33, "WBOUT_PROCESS", "process outlet wet bulb temperature [F]", true);
    DefineVar(WBIN_REGEN, 'r', 33, "WBIN_REGEN", "regeneration inlet wet bulb temperature [F]", false);
    DefineVar(WBOUT_REGEN, 'r', 33, "WBOUT_REGEN", "regeneration outlet wet bulb temperature [F]", true);
    DefineVar(QLOSS, 'g', 425, "QLOSS", "energy loss from the wheel[Btu/h]", true);
    // A water flow, kept under the energy unit of its record.
    DefineVar(WLOSS, 'g', 425, "WLOSS", "moisture loss from the wheel[lbm/h]", true);
    DefineVar(SCFMOUT_PROCESS, 'r', 483, "SCFMOUT_PROCESS", "SCFM at the process outlet [scfm]", true);
    DefineVar(SCFMIN_REGEN, 'r', 483, "SCFMIN_REGEN", "SCFM at the regeneration inlet [scfm]", true);
    DefineVar(DP_PROCESS, 'r', 3, "DP_PROCESS", "process side pressure drop [psid]", true);
    DefineVar(DP_REGEN, 'r', 3, "DP_REGEN", "regeneration side pressure drop [psid]", true);
    // The 14 rows are four relative humidities, two standard flows, four wet bulbs, two pressure
    // drops, and the moisture and energy balances. A derived constructor calls this again with its
    // larger counts.
    UseRecords(28, 1, 14);
}

void EnergyWheel001::UseRecords(int variables, int parameters, int residuals)
{
    // Hands out the leading slots of the fixed arrays, so the variables in use must be numbered
    // without gaps from 0. Neither count may exceed its array, which span::first requires.
    LetRecords(std::span<SolvVariable>(vars_).first(static_cast<std::size_t>(variables)),
               std::span<Parameter>(params_).first(static_cast<std::size_t>(parameters)));
    SetResidualCount(residuals);
}

void EnergyWheel001::DefineVar(int i, char kind, int unitCode, const char* key, const char* description, bool out)
{
    SolvVariable& v = V(i);
    v.Define(kind, unitCode > 0 ? Unit(unitCode) : kNoUnit, key, description);
    // Unit code 33 is that of the temperatures in F, which may fall below zero, so their lower
    // bound is -1000. Flows, pressures and humidities stop at 0.
    v.SetBounds(out, unitCode == 33 ? -1000.0 : 0.0, 1e20, 0.1);
}

void EnergyWheel001::DefineSignedVar(int i, char kind, int unitCode, const char* key, const char* description,
                                     bool out)
{
    DefineVar(i, kind, unitCode, key, description, out);
    // Replaces the lower bound of 0 that DefineVar has just set. Capacities need this: (hOA - hSA)
    // * mns turns negative when the wheel warms the outdoor air.
    V(i).SetBounds(out, -1e20, 1e20, 0.1);
}


int EnergyWheel001::Fail(const std::string& where, const std::string& message)
{
    // Returns -1 so that a caller can log and leave in one statement, as Calculate does.
    GetLog().RaiseError(where, Identity() + ": " + message);
    return -1;
}

// RH and HW take the humidity ratio W, WB and H the relative humidity phi. The trailing flag tells
// the property function which one it gets, so flag and argument must change together; both are
// plain doubles and the compiler won't notice a swap.
double EnergyWheel001::RH(double T, double W, double P) { return FluidRH(T, W, P, 0, 0); }
double EnergyWheel001::WB(double T, double phi, double P) { return AirWetBulb(T, phi, P, 1); }
double EnergyWheel001::H(double T, double phi, double P) { return FluidEnthalpy(T, phi, P, 0, 1); }
double EnergyWheel001::HW(double T, double W, double P) { return FluidEnthalpy(T, W, P, 0, 0); }

// One percent of the process inlet humidity ratio, used as the W step at every state of the wheel.
// At 0.010 the step is 0.0001; the floor of 1e-6 keeps the divisor in Slope above zero for dry
// air.
double EnergyWheel001::HumidityStep() const { return std::max(0.01 * Val(HUMIN_PROCESS), 1e-6); }

// Slopes of enthalpy in the order T, phi, P, which the callers rely on when they pair them with
// columns. There is no W slope because H is a function of phi; W reaches the enthalpy through the
// relative humidity rows.
std::array<double, 3> EnergyWheel001::DH(const State& s) const
{
    const double T = Val(s.T), phi = Val(s.Phi), P = Val(s.P), h = H(T, phi, P);
    return {Slope(V(s.T), h, [&](double d) { return H(T + d, phi, P); }, kStepT),
            Slope(V(s.Phi), h, [&](double d) { return H(T, phi + d, P); }, kStepPhi),
            Slope(V(s.P), h, [&](double d) { return H(T, phi, P + d); }, kStepP)};
}

// Returns 0 when the process outlet lies outside the span of the two inlets, 1 when the
// regeneration outlet does, -1 when neither does; if both do, the process side is reported. With
// inlets 95 and 75, outlets 80 and 96 give 1. The negated tests also count a NaN outlet as
// crossed.
int wheels::CrossedOutlet(double tpi, double tri, double tpo, double tro)
{
    const double lo = std::min(tpi, tri) - 1e-6, hi = std::max(tpi, tri) + 1e-6;
    if (!(tpo >= lo && tpo <= hi)) return 0;
    if (!(tro >= lo && tro <= hi)) return 1;
    return -1;
}

std::string wheels::CrossText(const std::string& who, const std::string& key, double t, double tpi, double tri)
{
    std::ostringstream text;
    text << who << ": the outlet temperature " << key << " = " << t << " F lies outside the inlet temperatures "
         << tpi << " F and " << tri << " F, a temperature cross (an effectiveness above 1)";
    return text.str();
}

bool EnergyWheel001::WarnTemperatureCross()
{
    // One warning per object: once the flag is set, later calls return true without testing the
    // temperatures again.
    if (warnedCross_) return true;
    const int crossed = wheels::CrossedOutlet(Val(TIN_PROCESS), Val(TIN_REGEN), Val(TOUT_PROCESS), Val(TOUT_REGEN));
    if (crossed < 0) return false;
    const int i = crossed == 0 ? TOUT_PROCESS : TOUT_REGEN;
    GetLog().RaiseWarning(WheelClass(TypeID) + "::UpdateModel",
                          wheels::CrossText(Identity(), V(i).Key, Val(i), Val(TIN_PROCESS), Val(TIN_REGEN)));
    warnedCross_ = true;
    return true;
}

// A temperature cross is reported but doesn't stop the run. The 0 means that nothing was changed
// and no further solve is asked for.
int EnergyWheel001::UpdateModel(int)
{
    WarnTemperatureCross();
    return 0;
}

// Port 0 is the process side and port 1 the regeneration side. For another port the references
// stay untouched and -1 comes back.
int EnergyWheel001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0 && port != 1) return -1;
    const State& s = port == 0 ? kProcessIn : kRegenIn;
    massFlow = port == 0 ? Mf_process : Mf_regeneration;
    pressure = s.P;
    temperature = s.T;
    fraction = s.W;
    return 0;
}

int EnergyWheel001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0 && port != 1) return -1;
    const State& s = port == 0 ? kProcessOut : kRegenOut;
    // The same flow variable serves inlet and outlet, since this wheel carries no air from one
    // side to the other. EnergyWheel002 has a flow for each of its four streams and overrides both
    // port methods.
    massFlow = port == 0 ? Mf_process : Mf_regeneration;
    pressure = s.P;
    temperature = s.T;
    fraction = s.W;
    return 0;
}

int EnergyWheel001::CalcResiduals()
{
    // GetPartials walks the states in this same order. Changing it in one place pairs residuals
    // with the derivatives of another state.
    const State order[] = {kProcessIn, kRegenIn, kProcessOut, kRegenOut};
    for (std::size_t i = 0; i < 4; ++i) {
        const State& s = order[i];
        Residual[i] = RH(Val(s.T), Val(s.W), Val(s.P)) - Val(s.Phi);
        // The wet bulb is taken from phi, not from W, so row i must hold before row 6 + i means
        // anything for a given humidity ratio.
        Residual[6 + i] = WB(Val(s.T), Val(s.Phi), Val(s.P)) - Val(s.WB);
    }
    // Row 4 ties the standard flow to the process outlet and row 5 to the regeneration inlet. Both
    // are linear, with the same conversion constant.
    Residual[4] = kLbhPerScfm * Val(SCFMOUT_PROCESS) - Val(Mf_process);
    Residual[5] = kLbhPerScfm * Val(SCFMIN_REGEN) - Val(Mf_regeneration);
    // dpFactor turns the pressure drop from the unit of its record into the psi of the inlet and
    // outlet pressures.
    Residual[10] = Val(PIN_PROCESS) - Val(POUT_PROCESS) - dpFactor * Val(DP_PROCESS);
    Residual[11] = Val(PIN_REGEN) - Val(POUT_REGEN) - dpFactor * Val(DP_REGEN);
    // EnergyWheel002 sets baseRowCount to 12 and closes moisture and energy itself over four
    // flows. Its rows start at index 12, where these two would otherwise stand.
    if (baseRowCount == 14) {
        const double mp = Val(Mf_process), mr = Val(Mf_regeneration);
        // Moisture given up by the process air less that taken up by the regeneration air is the
        // loss. At 1000 lbm/h on both sides, a process drop of 0.004 and a regeneration rise of
        // 0.003 give 4 - 3 = 1 lbm/h.
        Residual[12] = (Val(HUMIN_PROCESS) - Val(HUMOUT_PROCESS)) * mp -
                       (Val(HUMOUT_REGEN) - Val(HUMIN_REGEN)) * mr - Val(WLOSS);
        auto h = [&](const State& s) { return H(Val(s.T), Val(s.Phi), Val(s.P)); };
        Residual[13] = (h(kProcessIn) - h(kProcessOut)) * mp - (h(kRegenOut) - h(kRegenIn)) * mr - Val(QLOSS);
    }
    return 0;
}

// Writes one row per residual, each closed by NextEquation, so the position of a block decides
// which equation it belongs to. Property rows use forward differences, linear terms their exact
// coefficients.
int EnergyWheel001::GetPartials(PartialMatrix& partials)
{
    const double hw = HumidityStep();
    const State order[] = {kProcessIn, kRegenIn, kProcessOut, kRegenOut};
    for (const State& s : order) {
        const double T = Val(s.T), W = Val(s.W), P = Val(s.P), rh = RH(T, W, P);
        // The phi of these rows enters linearly with a minus sign, so its derivative is exact. T,
        // W and P go through the property function and need Slope.
        partials.SetPartial(Col(s.Phi), -1.0);
        partials.SetPartial(Col(s.T), Slope(V(s.T), rh, [&](double d) { return RH(T + d, W, P); }, kStepT));
        partials.SetPartial(Col(s.W), Slope(V(s.W), rh, [&](double d) { return RH(T, W + d, P); }, hw));
        partials.SetPartial(Col(s.P), Slope(V(s.P), rh, [&](double d) { return RH(T, W, P + d); }, kStepP));
        partials.NextEquation();
    }
    partials.SetPartial(Col(SCFMOUT_PROCESS), kLbhPerScfm);
    partials.SetPartial(Col(Mf_process), -1.0);
    partials.NextEquation();
    partials.SetPartial(Col(SCFMIN_REGEN), kLbhPerScfm);
    partials.SetPartial(Col(Mf_regeneration), -1.0);
    partials.NextEquation();
    // The wet bulb rows can't join the loop above, because rows 4 and 5, the standard flows, stand
    // between the two groups.
    for (const State& s : order) {
        const double T = Val(s.T), phi = Val(s.Phi), P = Val(s.P), wb = WB(T, phi, P);
        partials.SetPartial(Col(s.WB), -1.0);
        partials.SetPartial(Col(s.T), Slope(V(s.T), wb, [&](double d) { return WB(T + d, phi, P); }, kStepT));
        partials.SetPartial(Col(s.Phi),
                            Slope(V(s.Phi), wb, [&](double d) { return WB(T, phi + d, P); }, kStepPhi));
        partials.SetPartial(Col(s.P), Slope(V(s.P), wb, [&](double d) { return WB(T, phi, P + d); }, kStepP));
        partials.NextEquation();
    }
    partials.SetPartial(Col(DP_PROCESS), -dpFactor);
    partials.SetPartial(Col(PIN_PROCESS), 1.0);
    partials.SetPartial(Col(POUT_PROCESS), -1.0);
    partials.NextEquation();
    partials.SetPartial(Col(DP_REGEN), -dpFactor);
    partials.SetPartial(Col(PIN_REGEN), 1.0);
    partials.SetPartial(Col(POUT_REGEN), -1.0);
    partials.NextEquation();
    // Must agree with the test in CalcResiduals. A derived class that closes its own balances
    // continues writing from here at row 12.
    if (baseRowCount != 14) return 0;

    const double mp = Val(Mf_process), mr = Val(Mf_regeneration);
    partials.SetPartial(Col(WLOSS), -1.0);
    partials.SetPartial(Col(Mf_process), Val(HUMIN_PROCESS) - Val(HUMOUT_PROCESS));
    partials.SetPartial(Col(Mf_regeneration), -(Val(HUMOUT_REGEN) - Val(HUMIN_REGEN)));
    partials.SetPartial(Col(HUMIN_PROCESS), mp);
    partials.SetPartial(Col(HUMOUT_PROCESS), -mp);
    partials.SetPartial(Col(HUMIN_REGEN), mr);
    partials.SetPartial(Col(HUMOUT_REGEN), -mr);
    partials.NextEquation();

    auto h = [&](const State& s) { return H(Val(s.T), Val(s.Phi), Val(s.P)); };
    partials.SetPartial(Col(QLOSS), -1.0);
    partials.SetPartial(Col(Mf_process), h(kProcessIn) - h(kProcessOut));
    partials.SetPartial(Col(Mf_regeneration), -(h(kRegenOut) - h(kRegenIn)));
    // Expanding the energy row gives inlet enthalpies a plus sign and outlet enthalpies a minus
    // sign, each times the flow of its side.
    const std::pair<const State*, double> terms[] = {
        {&kProcessIn, mp}, {&kProcessOut, -mp}, {&kRegenIn, mr}, {&kRegenOut, -mr}};
    for (const auto& [s, factor] : terms) {
        const std::array<double, 3> d = DH(*s);
        partials.SetPartial(Col(s->T), factor * d[0]);
        partials.SetPartial(Col(s->Phi), factor * d[1]);
        partials.SetPartial(Col(s->P), factor * d[2]);
    }
    partials.NextEquation();
    return 0;
}

// Fills guesses from what is known: humidities and pressures first, then the flows, then the
// states that need both. It ends with -1 when a flow, an inlet temperature or the process inlet
// pressure has no value, as the formulas below would read unset numbers.
int EnergyWheel001::SelfGuess()
{
    V(QLOSS).SetGuess(0.0);
    V(WLOSS).SetGuess(0.0);
    V(RHIN_PROCESS).SetGuess(0.6);
    V(RHOUT_PROCESS).SetGuess(0.2);
    V(RHIN_REGEN).SetGuess(0.2);
    V(RHOUT_REGEN).SetGuess(0.7);
    for (int p : {PIN_PROCESS, POUT_PROCESS, PIN_REGEN, POUT_REGEN}) V(p).SetGuess(14.7);
    V(DP_PROCESS).SetGuess(0.0);
    V(DP_REGEN).SetGuess(0.0);
    // A known standard flow supplies the mass flow, so the test below can pass with either of the
    // two given.
    if (Known(V(SCFMOUT_PROCESS))) V(Mf_process).SetGuess(kLbhPerScfm * Val(SCFMOUT_PROCESS));
    if (Known(V(SCFMIN_REGEN))) V(Mf_regeneration).SetGuess(kLbhPerScfm * Val(SCFMIN_REGEN));
    for (int i : {Mf_process, Mf_regeneration, TIN_PROCESS, TIN_REGEN, PIN_PROCESS})
        if (!Known(V(i))) return -1;
    V(HUMIN_PROCESS).SetGuess(FluidHumidityRatio(Val(TIN_PROCESS), Val(RHIN_PROCESS), Val(PIN_PROCESS), 0, 1));
    V(HUMIN_REGEN).SetGuess(FluidHumidityRatio(Val(TIN_REGEN), Val(RHIN_REGEN), Val(PIN_PROCESS), 0, 1));
    // Outlets start midway between the inlets: 95 F and 75 F give 85 F on both sides. That lies
    // inside the inlet span, so the start itself is no temperature cross.
    const double Tm = 0.5 * (Val(TIN_PROCESS) + Val(TIN_REGEN));
    const double Wm = 0.5 * (Val(HUMIN_PROCESS) + Val(HUMIN_REGEN));
    V(TOUT_PROCESS).SetGuess(Tm);
    V(TOUT_REGEN).SetGuess(Tm);
    V(HUMOUT_PROCESS).SetGuess(Wm);
    V(HUMOUT_REGEN).SetGuess(Wm);
    V(SCFMOUT_PROCESS).SetGuess(Val(Mf_process) / kLbhPerScfm);
    V(SCFMIN_REGEN).SetGuess(Val(Mf_regeneration) / kLbhPerScfm);
    // The trailing 0 makes AirWetBulb read its second argument as a humidity ratio, whereas WB
    // passes 1 with a relative humidity.
    V(WBIN_PROCESS).SetGuess(AirWetBulb(Val(TIN_PROCESS), Val(HUMIN_PROCESS), 14.7, 0));
    V(WBIN_REGEN).SetGuess(AirWetBulb(Val(TIN_REGEN), Val(HUMIN_REGEN), 14.7, 0));
    V(WBOUT_PROCESS).SetGuess(AirWetBulb(Tm, Val(HUMOUT_PROCESS), 14.7, 0));
    V(WBOUT_REGEN).SetGuess(AirWetBulb(Tm, Val(HUMOUT_REGEN), 14.7, 0));
    return 0;
}

// ---- SensibleWheel001 ------------------------------------------------------

SensibleWheel001::SensibleWheel001()
{
    TypeID = kTypeNumber;
    DefineVar(EFFECT_P, 'r', 0, "EFFECT_P", "heat transfer effectiveness at the process side [-]", false);
    DefineVar(EFFECT_R, 'r', 0, "EFFECT_R", "heat transfer effectiveness at the regeneration side [-]", false);
    DefineVar(TS, 'r', 33, "TS", "wheel surface temperature [F]", true);
    // Three variables and two rows more than the base: 28 + 3 and 14 + 2.
    UseRecords(31, 1, 16);
}

int SensibleWheel001::CalcResiduals()
{
    EnergyWheel001::CalcResiduals();
    const double Ts = Val(TS);
    // Multiplied out, the outlet is EFFECT_P * Ts + (1 - EFFECT_P) * Tin. With a surface at 85 F,
    // an inlet at 95 F and 0.5 the outlet is 90 F; at 1 it reaches the surface temperature, at 0
    // it stays at the inlet. Both sides share TS, which couples them.
    Residual[14] = Ts - (Ts - Val(TIN_PROCESS)) * (1.0 - Val(EFFECT_P)) - Val(TOUT_PROCESS);
    Residual[15] = Ts - (Ts - Val(TIN_REGEN)) * (1.0 - Val(EFFECT_R)) - Val(TOUT_REGEN);
    return 0;
}

int SensibleWheel001::GetPartials(PartialMatrix& partials)
{
    // The base rows come first, leaving the matrix at row 14, where the two rows of this class
    // begin.
    EnergyWheel001::GetPartials(partials);
    const double Ts = Val(TS);
    const std::array<std::array<int, 3>, 2> sides{{{TIN_PROCESS, TOUT_PROCESS, EFFECT_P},
                                                   {TIN_REGEN, TOUT_REGEN, EFFECT_R}}};
    for (const auto& [in, out, eff] : sides) {
        partials.SetPartial(Col(out), -1.0);
        // The row is linear in each variable taken singly, so these four entries are exact and
        // need no step.
        partials.SetPartial(Col(eff), Ts - Val(in));
        partials.SetPartial(Col(in), 1.0 - Val(eff));
        partials.SetPartial(Col(TS), Val(eff));
        partials.NextEquation();
    }
    return 0;
}

int SensibleWheel001::SelfGuess()
{
    EnergyWheel001::SelfGuess();
    V(EFFECT_R).SetGuess(0.5);
    V(EFFECT_P).SetGuess(0.5);
    // With equal flows, specific heats and effectivenesses on the two sides, a balance at the
    // surface puts it at the mean of the inlets.
    V(TS).SetGuess(0.5 * (Val(TIN_REGEN) + Val(TIN_PROCESS)));
    return 0;
}

// ---- DessicantWheel002 -----------------------------------------------------

DessicantWheel002::DessicantWheel002()
{
    TypeID = kTypeNumber;
    DefineVar(EFFECT_M, 'g', 0, "EFFECT_M", "mass transfer effectiveness [-]", false);
    DefineVar(EFFECT_H, 'g', 0, "EFFECT_H", "enthalpy transfer effectiveness [-]", false);
    DefineVar(ToIDEAL_PROCESS, 'r', 33, "ToIDEAL_PROCESS", "process side ideal outlet temperature [F]", true);
    DefineVar(HUMoIDEAL_PROCESS, 'r', 541, "HUMoIDEAL_PROCESS", "process side ideal outlet humidity ratio [-]",
              true);
    // The ideal outlet state and the two effectivenesses make 28 + 4 variables; four rows join the
    // 14 of the base.
    UseRecords(32, 1, 18);
}

int DessicantWheel002::CalcResiduals()
{
    EnergyWheel001::CalcResiduals();
    const double Wpi = Val(HUMIN_PROCESS), Wid = Val(HUMoIDEAL_PROCESS), Tid = Val(ToIDEAL_PROCESS);
    // Enthalpies come from the humidity ratio here, not from phi as in the base rows, so the
    // derivatives of these rows fall on the W columns.
    const double Hpi = HW(Val(TIN_PROCESS), Wpi, Val(PIN_PROCESS));
    const double Hri = HW(Val(TIN_REGEN), Val(HUMIN_REGEN), Val(PIN_REGEN));
    const double Hpo = HW(Val(TOUT_PROCESS), Val(HUMOUT_PROCESS), Val(POUT_PROCESS));
    // The real drop in humidity is a fraction of the ideal one. From 0.012 with an ideal outlet of
    // 0.004 and 0.8, the drop is 0.0064 and the outlet 0.0056.
    Residual[14] = (Wpi - Wid) * Val(EFFECT_M) - (Wpi - Val(HUMOUT_PROCESS));
    // This row and the next fix the ideal outlet: it has the enthalpy of the process inlet and the
    // relative humidity of the regeneration inlet.
    Residual[15] = Hpi - HW(Tid, Wid, Val(POUT_PROCESS));
    Residual[16] = RH(Tid, Wid, Val(POUT_PROCESS)) - Val(RHIN_REGEN);
    // The process enthalpy moves toward that of the regeneration inlet by the fraction EFFECT_H.
    // From 30 toward 50 Btu/lbm with 0.2 it leaves at 34.
    Residual[17] = (Hri - Hpi) * Val(EFFECT_H) - (Hpo - Hpi);
    return 0;
}

int DessicantWheel002::GetPartials(PartialMatrix& partials)
{
    EnergyWheel001::GetPartials(partials);
    const double hw = HumidityStep();
    // Slopes of f(T, W, P) at the state of the three variables.
    auto slopes = [&](auto&& f, int iT, int iW, int iP) {
        const double T = Val(iT), W = Val(iW), P = Val(iP), base = f(T, W, P);
        // The fourth element is the function value itself, so the EFFECT_H derivative in the last
        // row can use it without another property call.
        return std::array<double, 4>{Slope(V(iT), base, [&](double d) { return f(T + d, W, P); }, kStepT),
                                     Slope(V(iW), base, [&](double d) { return f(T, W + d, P); }, hw),
                                     Slope(V(iP), base, [&](double d) { return f(T, W, P + d); }, kStepP), base};
    };
    auto set = [&](const std::array<double, 4>& d, double factor, int iT, int iW, int iP) {
        partials.SetPartial(Col(iT), factor * d[0]);
        partials.SetPartial(Col(iW), factor * d[1]);
        partials.SetPartial(Col(iP), factor * d[2]);
    };
    const double em = Val(EFFECT_M), eh = Val(EFFECT_H);
    partials.SetPartial(Col(EFFECT_M), Val(HUMIN_PROCESS) - Val(HUMoIDEAL_PROCESS));
    // Wpi stands in both terms of the row, once with EFFECT_M and once with -1, and the column
    // takes the sum.
    partials.SetPartial(Col(HUMIN_PROCESS), em - 1.0);
    partials.SetPartial(Col(HUMoIDEAL_PROCESS), -em);
    partials.SetPartial(Col(HUMOUT_PROCESS), 1.0);
    partials.NextEquation();

    // Kept in a variable because the process inlet enthalpy appears in this row and again in the
    // last one, there with the factor 1 - eh.
    const auto dpi = slopes(HW, TIN_PROCESS, HUMIN_PROCESS, PIN_PROCESS);
    const auto did = slopes(HW, ToIDEAL_PROCESS, HUMoIDEAL_PROCESS, POUT_PROCESS);
    set(dpi, 1.0, TIN_PROCESS, HUMIN_PROCESS, PIN_PROCESS);
    set(did, -1.0, ToIDEAL_PROCESS, HUMoIDEAL_PROCESS, POUT_PROCESS);
    partials.NextEquation();

    partials.SetPartial(Col(RHIN_REGEN), -1.0);
    set(slopes(RH, ToIDEAL_PROCESS, HUMoIDEAL_PROCESS, POUT_PROCESS), 1.0, ToIDEAL_PROCESS, HUMoIDEAL_PROCESS,
        POUT_PROCESS);
    partials.NextEquation();

    const auto dri = slopes(HW, TIN_REGEN, HUMIN_REGEN, PIN_REGEN);
    const auto dpo = slopes(HW, TOUT_PROCESS, HUMOUT_PROCESS, POUT_PROCESS);
    partials.SetPartial(Col(EFFECT_H), dri[3] - dpi[3]);
    set(dri, eh, TIN_REGEN, HUMIN_REGEN, PIN_REGEN);
    set(dpi, 1.0 - eh, TIN_PROCESS, HUMIN_PROCESS, PIN_PROCESS);
    set(dpo, -1.0, TOUT_PROCESS, HUMOUT_PROCESS, POUT_PROCESS);
    partials.NextEquation();
    return 0;
}

int DessicantWheel002::SelfGuess()
{
    EnergyWheel001::SelfGuess();
    V(EFFECT_M).SetGuess(0.8);
    V(EFFECT_H).SetGuess(0.2);
    // The base may have stopped early for want of an inlet temperature; the mean below needs both.
    if (!Known(V(TIN_PROCESS)) || !Known(V(TIN_REGEN))) return -1;
    V(ToIDEAL_PROCESS).SetGuess(0.5 * (Val(TIN_PROCESS) + Val(TIN_REGEN)));
    // The ideal outlet must lie beyond the real one for an effectiveness below 1, so it starts 10
    // percent drier: 0.010 gives 0.009.
    V(HUMoIDEAL_PROCESS).SetGuess(0.9 * Val(HUMOUT_PROCESS));
    return 0;
}

// ---- EnergyWheel002 --------------------------------------------------------

EnergyWheel002::EnergyWheel002()
{
    TypeID = kTypeNumber;
    // Unlike the wheels above, this one can run without rows, with Calculate in their place.
    NeverReduced = false;
    // DP_SUPPLY and DP_RETURN are in inH2O while the pressures are in psia. Base rows 10 and 11
    // pick the factor up from here.
    dpFactor = kPsiPerInH2O;
    // Makes the base stop before its two balances, which know one flow per side. Rows 26 and 27
    // replace them.
    baseRowCount = 12;
    struct Row {
        int i;
        char kind;
        int unit;
        const char* key;
        const char* description;
        bool out;
        bool signedValue = false;
    };
    // The first 28 entries follow the order of the base constructor's variables: process becomes
    // outdoor to supply air, regeneration becomes return to exhaust air. The other 23 belong to
    // this wheel. The base methods go on reading the first group, so its meaning must stay in step
    // with theirs.
    const Row rows[] = {
        {Mf_SA, 'r', 482, "Mf_SA", "supply dry air mass flow rate [lbm/h]", false},
        {Mf_RA, 'r', 482, "Mf_RA", "return dry air mass flow rate [lbm/h]", false},
        {TOA, 'r', 33, "TOA", "outdoor air temperature [F]", false},
        {TSA, 'r', 33, "TSA", "supply air temperature [F]", true},
        {HUMOA, 'r', 541, "HUMOA", "outdoor air humidity ratio [-]", false},
        {HUMSA, 'r', 541, "HUMSA", "supply air humidity ratio [-]", true},
        {POA, 'r', 1, "POA", "outdoor air pressure [psia]", false},
        {PSA, 'r', 1, "PSA", "supply air pressure [psia]", true},
        {TRA, 'r', 33, "TRA", "return air temperature [F]", false},
        {TEA, 'r', 33, "TEA", "exhaust air temperature [F]", true},
        {HUMRA, 'r', 541, "HUMRA", "return air humidity ratio [-]", false},
        {HUMEA, 'r', 541, "HUMEA", "exhaust air humidity ratio [-]", true},
        {PRA, 'r', 1, "PRA", "return air pressure [psia]", false},
        {PEA, 'r', 1, "PEA", "exhaust air pressure [psia]", true},
        {RHOA, 'r', 0, "RHOA", "outdoor air relative humidity [-]", false},
        {RHSA, 'r', 0, "RHSA", "supply air relative humidity [-]", true},
        {RHRA, 'r', 0, "RHRA", "return air relative humidity [-]", false},
        {RHEA, 'r', 0, "RHEA", "exhaust air relative humidity [-]", true},
        {WBOA, 'r', 33, "WBOA", "outdoor wet bulb temperature [F]", false},
        {WBSA, 'r', 33, "WBSA", "supply wet bulb temperature [F]", true},
        {WBRA, 'r', 33, "WBRA", "return wet bulb temperature [F]", false},
        {WBEA, 'r', 33, "WBEA", "exhaust wet bulb temperature [F]", true},
        {QLOSS_R, 'r', 425, "QLOSS", "energy loss from the wheel [Btu/h]", true},
        {WLOSS_R, 'r', 482, "WLOSS", "moisture loss from the wheel [lbm/h]", true},
        {SCFMSA, 'r', 483, "SCFMSA", "supply SCFM [scfm]", true},
        {SCFMRA, 'r', 483, "SCFMRA", "return SCFM [scfm]", true},
        {DP_SUPPLY, 'r', 16, "DP_SUPPLY", "pressure head across the supply side [inH2O]", true},
        {DP_RETURN, 'r', 16, "DP_RETURN", "pressure head across the return side [inH2O]", true},
        {Mf_OA, 'r', 482, "Mf_OA", "outdoor dry air mass flow rate [lbm/h]", false},
        {Mf_EA, 'r', 482, "Mf_EA", "exhaust dry air mass flow rate [lbm/h]", false},
        {SCFMOA, 'r', 483, "SCFMOA", "outdoor SCFM [scfm]", true},
        {SCFMEA, 'r', 483, "SCFMEA", "exhaust SCFM [scfm]", true},
        {E_SEN, 'g', 0, "E_SEN", "sensible effectiveness [-]", false},
        {E_LAT, 'r', 0, "E_LAT", "latent effectiveness [-]", false},
        {E_TOT, 'g', 0, "E_TOT", "total effectiveness [-]", false},
        {E_NETS, 'r', 0, "E_NETS", "net sensible effectiveness [-]", false},
        {E_NETL, 'r', 0, "E_NETL", "net latent effectiveness [-]", false},
        {E_NETT, 'r', 0, "E_NETT", "net total effectiveness [-]", false},
        {EATR, 'g', 0, "EATR", "exhaust air transfer ratio [-]", false},
        {OACF, 'g', 0, "OACF", "outdoor air correction factor [-]", false},
        {Mf_NETSA, 'r', 482, "Mf_NETSA", "net supply dry air mass flow rate [lbm/h]", false},
        {Mf_NETRA, 'r', 482, "Mf_NETRA", "net return dry air mass flow rate [lbm/h]", false},
        {SCFMNSUP, 'r', 483, "SCFMNSUP", "net supply SCFM [scfm]", true},
        {SCFMNRET, 'r', 483, "SCFMNRET", "net return SCFM [scfm]", true},
        {HEA, 'o', 124, "HEA", "exhaust air enthalpy [Btu/lbm]", true, true},
        {HSA, 'o', 124, "HSA", "supply air enthalpy [Btu/lbm]", true, true},
        {HOA, 'o', 124, "HOA", "outdoor air enthalpy [Btu/lbm]", true, true},
        {HRA, 'o', 124, "HRA", "return air enthalpy [Btu/lbm]", true, true},
        {WSensCapa, 'o', 425, "WSensCapa", "wheel sensible cooling capacity [Btu/h]", true, true},
        {Capacity, 'o', 425, "Capacity", "wheel cooling capacity [Btu/h]", true, true},
        {REMOVRATE, 'o', 482, "REMOVRATE", "wheel moisture removal rate [lbm/h]", true, true},
    };
    // Enthalpies, capacities and the removal rate are marked signed and may go below zero; the
    // rest keep the bounds of DefineVar.
    for (const Row& r : rows) {
        if (r.signedValue) DefineSignedVar(r.i, r.kind, r.unit, r.key, r.description, r.out);
        else DefineVar(r.i, r.kind, r.unit, r.key, r.description, r.out);
    }
    // 12 base rows and 16 of this class make 28.
    UseRecords(51, 1, 28);
}

// Port 0 is the return side and port 1 the outdoor side, the reverse of the base, where port 0 is
// the process side. Inlet and outlet ports of one number belong to the same side.
int EnergyWheel002::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port == 0) {
        massFlow = Mf_RA, pressure = PRA, temperature = TRA, fraction = HUMRA;
    } else if (port == 1) {
        massFlow = Mf_OA, pressure = POA, temperature = TOA, fraction = HUMOA;
    } else {
        return -1;
    }
    return 0;
}

int EnergyWheel002::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port == 0) {
        massFlow = Mf_EA, pressure = PEA, temperature = TEA, fraction = HUMEA;
    } else if (port == 1) {
        massFlow = Mf_SA, pressure = PSA, temperature = TSA, fraction = HUMSA;
    } else {
        return -1;
    }
    return 0;
}

int EnergyWheel002::LetCoefficients()
{
    EnergyWheel001::LetCoefficients();
    // An inactive wheel passes its air on unchanged and never reaches the choice between rows and
    // direct model.
    if (!IsActive()) return SetPassThrough();
    bool allFixed = true;
    for (int i : {E_SEN, E_LAT, EATR, OACF, TOA, POA, TRA, PRA, QLOSS_R, WLOSS_R, DP_SUPPLY, DP_RETURN})
        allFixed = allFixed && V(i).Fixed;
    if (ReducedMode || allFixed) {
        // The count must be zero before Calculate runs: it tests Residual.empty() to decide
        // whether its states are final values or mere guesses.
        SetResidualCount(0);
        Calculate();
    }
    return 0;
}

// Outdoor air leaves as supply air and return air as exhaust air, with no exchange. Each block
// waits until its own inputs are fixed, so one side can be passed on while the other is still
// open.
int EnergyWheel002::SetPassThrough()
{
    if (V(SCFMNSUP).Fixed) {
        // Without carry-over or leakage the net, inlet and outlet flows of a side are one number.
        const double m = kLbhPerScfm * Val(SCFMNSUP);
        for (int i : {Mf_NETSA, Mf_SA, Mf_OA}) Publish(V(i), m);
    }
    if (V(SCFMNRET).Fixed) {
        const double m = kLbhPerScfm * Val(SCFMNRET);
        for (int i : {Mf_NETRA, Mf_RA, Mf_EA}) Publish(V(i), m);
    }
    if (V(TRA).Fixed && V(WBRA).Fixed) {
        const double w = MoistAirProperty(Val(TRA), Val(WBRA), Val(PRA), 7, 3);
        Publish(V(HUMRA), w);
        Publish(V(TEA), Val(TRA));
        Publish(V(HUMEA), w);
        Publish(V(PEA), Val(PRA));
    }
    if (V(TOA).Fixed && V(WBOA).Fixed) {
        const double w = MoistAirProperty(Val(TOA), Val(WBOA), Val(POA), 7, 3);
        Publish(V(HUMOA), w);
        Publish(V(TSA), Val(TOA));
        Publish(V(HUMSA), w);
        Publish(V(PSA), Val(POA));
    }
    return 0;
}

// Works out the whole wheel without iteration of the solver: flows, then the supply state, then
// the exhaust state from the balances. It serves both as the final answer when there are no rows
// and as a source of guesses when there are.
int EnergyWheel002::Calculate()
{
    const double X = Val(EATR), F = Val(OACF), es = Val(E_SEN), el = Val(E_LAT);
    // A wheel whose supply is all carried-over exhaust has no supply flow
    // to divide the net flow by.
    if (std::fabs(1.0 - X) < 1e-6)
        return Fail(ClassName() + "::Calculate", "EATR " + std::to_string(X) +
                                                     " leaves no outdoor air in the supply: the flows are unbounded");
    const double toa = Val(TOA), poa = Val(POA), tra = Val(TRA), pra = Val(PRA);
    const double qloss = Val(QLOSS_R), wloss = Val(WLOSS_R);
    const double mns = kLbhPerScfm * Val(SCFMNSUP), mnr = kLbhPerScfm * Val(SCFMNRET);
    // With net flows of 900 lbm/h each, EATR 0.1 and OACF 1.05, the supply is 1000, the outdoor
    // flow 1050, the exhaust 1050 and the return 1000. These are rows 15, 16, 20 and 21 solved in
    // turn, and the order matters since each uses the one before.
    const double ms = mns / (1.0 - X), mo = F * ms, me = mo - mns + mnr, mr = me + ms - mo;
    const double psa = poa - kPsiPerInH2O * Val(DP_SUPPLY), pea = pra - kPsiPerInH2O * Val(DP_RETURN);
    const double cpRA = MoistAirProperty(tra, Val(WBRA), pra, 2, 3);
    const double cpOA = MoistAirProperty(toa, Val(WBOA), poa, 2, 3);
    const double phiRA = MoistAirProperty(tra, Val(WBRA), pra, 8, 3), wra = MoistAirProperty(tra, Val(WBRA), pra, 7, 3);
    const double phiOA = MoistAirProperty(toa, Val(WBOA), poa, 8, 3), woa = MoistAirProperty(toa, Val(WBOA), poa, 7, 3);
    // The flag chooses which flow the effectivenesses refer to. SelfGuess sets it; this method
    // only reads it.
    const bool retMin = returnIsMinimum == 1;
    double cps = cpOA, tsa = 0, wsa = 0, ens = 0, enl = 0, wea = 0, phiSA = 0, hOA = 0, hRA = 0, hSA = 0, hEA = 0;
    double et = 0, ent = 0;
    const double mmin = retMin ? mr : ms;
    // The specific heat of the supply air depends on the supply state being sought. The first pass
    // takes that of the outdoor air, the second that of the state just found.
    for (int pass = 0; pass < 2; ++pass) {
        const double CSA = cps * ms, Cmin = retMin ? cpRA * mr : CSA;
        if (ms >= 0.001) {
            // With the supply as the smaller side Cmin / CSA is 1, and 95 F outdoors, 75 F return
            // and 0.75 give 80 F. The formula holds unchanged in winter, when the difference
            // changes sign.
            tsa = toa - (toa - tra) * es * Cmin / CSA;
            wsa = woa - (woa - wra) * el * mmin / ms;
        } else {
            // Almost no supply flow would mean a division by nearly zero, so the supply takes the
            // return state.
            tsa = tra;
            wsa = wra;
        }
        // These cases would divide by zero below, as would equal outdoor and return values. Each
        // effectiveness then becomes 0.
        const bool noFlow = mmin < 0.001, noX = X == 1.0;
        // Takes the carried-over return air out of the supply before rating it. With EATR 0.1,
        // equal flows and 95, 75 and 80 F this is (85.5 - 72.5) / 18 = 0.72, less than the gross
        // 0.75.
        ens = (noFlow || toa == tra || noX) ? 0.0
                                            : ((1 - X) * toa - (tsa - X * tra)) * ms / ((toa - tra) * mmin * (1 - X));
        enl = (noFlow || woa == wra || noX) ? 0.0
                                            : ((1 - X) * woa - (wsa - X * wra)) * ms / ((woa - wra) * mmin * (1 - X));
        // The exhaust closes the moisture balance, as row 26 does, and the enthalpy below does the
        // same for row 27. Without exhaust flow it takes the outdoor value instead of dividing by
        // zero.
        wea = me < 0.001 ? woa : (wra * mr + woa * mo - wloss - wsa * ms) / me;
        phiSA = MoistAirProperty(tsa, wsa, psa, 8, 2);
        hOA = H(toa, phiOA, poa);
        hRA = H(tra, phiRA, pra);
        hSA = H(tsa, phiSA, psa);
        hEA = me < 0.001 ? hOA : (hRA * mr + hOA * mo - qloss - hSA * ms) / me;
        et = (noFlow || hOA == hRA) ? 0.0 : (hOA - hSA) * ms / ((hOA - hRA) * mmin);
        ent = (noFlow || hOA == hRA || noX)
                  ? 0.0
                  : ((1 - X) * hOA - (hSA - X * hRA)) * ms / ((hOA - hRA) * mmin * (1 - X));
        // Feeds the next pass, and after the last one the sensible capacity.
        cps = FluidCp(tsa, wsa, psa, 0, 0);
    }
    // Turns the exhaust enthalpy back into a temperature by one linear step from the return
    // temperature, at the exhaust humidity. This is close because moist air enthalpy is nearly
    // linear in temperature.
    const double tea = tra + (hEA - HW(tra, wea, pea)) / FluidCp(tra, wea, pea, 0, 0);
    const double phiEA = FluidRH(tea, wea, pea, 0, 0);
    // Capacities count the net supply flow, so air that merely circulates through carry-over earns
    // none.
    const double sens = (toa - tsa) * mns * cps, cap = (hOA - hSA) * mns, remov = (woa - wsa) * mns;

    const std::pair<int, double> states[] = {
        {Mf_SA, ms}, {Mf_RA, mr}, {TSA, tsa}, {HUMOA, woa}, {HUMSA, wsa}, {PSA, psa}, {TRA, tra}, {TEA, tea},
        {HUMRA, wra}, {HUMEA, wea}, {PEA, pea}, {WBSA, MoistAirProperty(tsa, phiSA, psa, 9, 1)},
        {WBEA, MoistAirProperty(tea, phiEA, pea, 9, 1)}, {SCFMOA, mo / kLbhPerScfm}, {SCFMSA, ms / kLbhPerScfm},
        {SCFMRA, mr / kLbhPerScfm}, {SCFMEA, me / kLbhPerScfm}, {RHOA, phiOA}, {RHRA, phiRA}, {RHSA, phiSA},
        {RHEA, phiEA}, {Mf_OA, mo}, {Mf_EA, me}, {E_NETS, ens}, {E_NETL, enl}, {E_TOT, et}, {E_NETT, ent},
        {Mf_NETSA, mns}, {Mf_NETRA, mnr}};
    const std::pair<int, double> outputs[] = {{HRA, hRA}, {HSA, hSA}, {HEA, hEA}, {HOA, hOA},
                                              {WSensCapa, sens}, {Capacity, cap}, {REMOVRATE, remov}};
    // The outputs have no rows that would solve for them, so they are published in both modes. The
    // states below are published only when there are no rows, and otherwise serve as guesses.
    for (const auto& [i, x] : outputs) Publish(V(i), x);
    if (Residual.empty()) {
        for (const auto& [i, x] : states) Publish(V(i), x);
        // Comes after the states are set, since the temperature cross check reads them.
        return UpdateModel(0);
    }
    for (const auto& [i, x] : states) V(i).SetGuess(x);
    return 0;
}

int EnergyWheel002::CalcResiduals()
{
    // Without rows the base method would write past the end of Residual.
    if (Residual.empty()) return 0;
    EnergyWheel001::CalcResiduals();
    const double ms = Val(Mf_SA), mr = Val(Mf_RA), mo = Val(Mf_OA), me = Val(Mf_EA), mns = Val(Mf_NETSA),
                 mnr = Val(Mf_NETRA);
    const double X = Val(EATR), F = Val(OACF);
    const double toa = Val(TOA), tra = Val(TRA), tsa = Val(TSA), woa = Val(HUMOA), wra = Val(HUMRA),
                 wsa = Val(HUMSA), wea = Val(HUMEA);
    const double hOA = H(toa, Val(RHOA), Val(POA)), hRA = H(tra, Val(RHRA), Val(PRA)),
                 hSA = H(tsa, Val(RHSA), Val(PSA)), hEA = H(Val(TEA), Val(RHEA), Val(PEA));
    const double cpSA = FluidCp(tsa, Val(RHSA), Val(PSA), 0, 1), cpRA = FluidCp(tra, Val(RHRA), Val(PRA), 0, 1);
    const double CSA = cpSA * ms;
    const bool retMin = returnIsMinimum == 1;
    const double mmin = retMin ? mr : ms, Cmin = retMin ? cpRA * mr : CSA;
    // The effectiveness rows are multiplied out rather than divided, so they stay finite at zero
    // flow or equal inlet states. Row 12 weighs with capacity rates, rows 13 and 14 with mass
    // flows.
    Residual[12] = (toa - tra) * Val(E_SEN) * Cmin - (toa - tsa) * CSA;
    Residual[13] = (woa - wra) * Val(E_LAT) * mmin - (woa - wsa) * ms;
    Residual[14] = (hOA - hRA) * Val(E_TOT) * mmin - (hOA - hSA) * ms;
    // EATR is the share of the supply flow that is carried-over return air; OACF is the ratio of
    // outdoor to supply flow.
    Residual[15] = (1 - X) * ms - mns;
    Residual[16] = F * ms - mo;
    Residual[17] = ((1 - X) * toa - (tsa - X * tra)) * ms - mmin * Val(E_NETS) * (toa - tra) * (1 - X);
    Residual[18] = ((1 - X) * woa - (wsa - X * wra)) * ms - mmin * Val(E_NETL) * (woa - wra) * (1 - X);
    Residual[19] = ((1 - X) * hOA - (hSA - X * hRA)) * ms - mmin * Val(E_NETT) * (hOA - hRA) * (1 - X);
    // Together with the next row this makes Mf_RA - Mf_NETRA equal Mf_SA - Mf_NETSA. In the
    // example in Calculate both are 100 lbm/h, the carried-over air.
    Residual[20] = me - (mo - mns) - mnr;
    Residual[21] = mo + mr - me - ms;
    Residual[22] = kLbhPerScfm * Val(SCFMOA) - mo;
    Residual[23] = kLbhPerScfm * Val(SCFMEA) - me;
    Residual[24] = kLbhPerScfm * Val(SCFMNSUP) - mns;
    Residual[25] = kLbhPerScfm * Val(SCFMNRET) - mnr;
    // Replaces the base moisture balance with one over four separate flows: what enters with
    // return and outdoor air less what leaves with exhaust and supply air.
    Residual[26] = wra * mr + woa * mo - (wea * me + wsa * ms) - Val(WLOSS_R);
    Residual[27] = hOA * mo + hRA * mr - (hEA * me + hSA * ms) - Val(QLOSS_R);
    return 0;
}

int EnergyWheel002::GetPartials(PartialMatrix& partials)
{
    if (Residual.empty()) return 0;
    const int r = EnergyWheel001::GetPartials(partials);
    const double ms = Val(Mf_SA), mr = Val(Mf_RA), mo = Val(Mf_OA), me = Val(Mf_EA);
    const double X = Val(EATR), F = Val(OACF);
    const double toa = Val(TOA), tra = Val(TRA), tsa = Val(TSA), woa = Val(HUMOA), wra = Val(HUMRA),
                 wsa = Val(HUMSA), wea = Val(HUMEA);
    // Relies on the outdoor, supply, return and exhaust variables sharing the slots of the base
    // states. setState writes through these, so a renumbering must keep them aligned.
    const State OA = kProcessIn, SA = kProcessOut, RA = kRegenIn, EA = kRegenOut;
    auto h = [&](const State& s) { return H(Val(s.T), Val(s.Phi), Val(s.P)); };
    const double hOA = h(OA), hRA = h(RA), hSA = h(SA), hEA = h(EA);
    const auto dOA = DH(OA), dRA = DH(RA), dSA = DH(SA), dEA = DH(EA);
    // The specific heats of the capacity rates: their slopes keep the
    // sensible row's derivatives those of the row itself.
    auto cp = [&](const State& s) { return FluidCp(Val(s.T), Val(s.Phi), Val(s.P), 0, 1); };
    auto dcp = [&](const State& s) {
        const double T = Val(s.T), phi = Val(s.Phi), P = Val(s.P), base = FluidCp(T, phi, P, 0, 1);
        return std::array<double, 3>{
            Slope(V(s.T), base, [&](double d) { return FluidCp(T + d, phi, P, 0, 1); }, kStepT),
            Slope(V(s.Phi), base, [&](double d) { return FluidCp(T, phi + d, P, 0, 1); }, kStepPhi),
            Slope(V(s.P), base, [&](double d) { return FluidCp(T, phi, P + d, 0, 1); }, kStepP)};
    };
    auto setState = [&](const State& s, const std::array<double, 3>& d, double factor) {
        partials.SetPartial(Col(s.T), factor * d[0]);
        partials.SetPartial(Col(s.Phi), factor * d[1]);
        partials.SetPartial(Col(s.P), factor * d[2]);
    };
    const double cpSA = cp(SA), cpRA = cp(RA), CSA = cpSA * ms;
    const bool retMin = returnIsMinimum == 1;
    const double mmin = retMin ? mr : ms, Cmin = retMin ? cpRA * mr : CSA;
    const int colMin = retMin ? Col(Mf_RA) : Col(Mf_SA);
    const double es = Val(E_SEN), el = Val(E_LAT), et = Val(E_TOT);

    // R12: the cp slopes of CSA (and of Cmin) enter beside the temperatures.
    {
        const double D = toa - tra;
        partials.SetPartial(Col(E_SEN), Cmin * D);
        partials.SetPartial(Col(TOA), es * Cmin - CSA);
        partials.SetPartial(Col(TSA), CSA);
        const std::array<double, 3> dSAcp = dcp(SA);
        // With the return as the smaller side, Cmin depends on the return state and flow, and CSA
        // on those of the supply, so both sets of columns get cp slopes. Otherwise Cmin is CSA and
        // the supply alone carries them.
        if (retMin) {
            partials.SetPartial(Col(Mf_RA), D * es * cpRA);
            partials.SetPartial(Col(Mf_SA), -(toa - tsa) * cpSA);
            const std::array<double, 3> dRAcp = dcp(RA);
            partials.SetPartial(Col(TRA), -es * Cmin + D * es * mr * dRAcp[0]);
            partials.SetPartial(Col(RHRA), D * es * mr * dRAcp[1]);
            partials.SetPartial(Col(PRA), D * es * mr * dRAcp[2]);
            partials.SetPartial(Col(TSA), CSA - (toa - tsa) * ms * dSAcp[0]);
            partials.SetPartial(Col(RHSA), -(toa - tsa) * ms * dSAcp[1]);
            partials.SetPartial(Col(PSA), -(toa - tsa) * ms * dSAcp[2]);
        } else {
            partials.SetPartial(Col(Mf_SA), D * es * cpSA - (toa - tsa) * cpSA);
            partials.SetPartial(Col(TRA), -es * Cmin);
            // With Cmin equal to CSA the row is cpSA * ms * (D * es - (toa - tsa)); k is
            // everything that multiplies cpSA.
            const double k = (D * es - (toa - tsa)) * ms;
            partials.SetPartial(Col(TSA), CSA + k * dSAcp[0]);
            partials.SetPartial(Col(RHSA), k * dSAcp[1]);
            partials.SetPartial(Col(PSA), k * dSAcp[2]);
        }
        partials.NextEquation();
    }
    // R13
    partials.SetPartial(Col(E_LAT), mmin * (woa - wra));
    partials.SetPartial(Col(HUMOA), mmin * el - ms);
    partials.SetPartial(Col(HUMRA), -el * mmin);
    partials.SetPartial(Col(HUMSA), ms);
    // The smaller flow moves the first term and the supply flow the second. If they are the same
    // variable, its column needs both in one entry.
    if (retMin) {
        partials.SetPartial(Col(Mf_RA), (woa - wra) * el);
        partials.SetPartial(Col(Mf_SA), -(woa - wsa));
    } else {
        partials.SetPartial(Col(Mf_SA), (woa - wra) * el - (woa - wsa));
    }
    partials.NextEquation();
    // R14
    partials.SetPartial(Col(E_TOT), mmin * (hOA - hRA));
    if (retMin) {
        partials.SetPartial(Col(Mf_RA), (hOA - hRA) * et);
        partials.SetPartial(Col(Mf_SA), -(hOA - hSA));
    } else {
        partials.SetPartial(Col(Mf_SA), (hOA - hRA) * et - (hOA - hSA));
    }
    // Enthalpy is no unknown of these rows, so its coefficient is spread over T, phi and P by the
    // chain rule.
    setState(OA, dOA, mmin * et - ms);
    setState(RA, dRA, -et * mmin);
    setState(SA, dSA, ms);
    partials.NextEquation();
    // R15, R16
    partials.SetPartial(Col(EATR), -ms);
    partials.SetPartial(Col(Mf_SA), 1 - X);
    partials.SetPartial(Col(Mf_NETSA), -1.0);
    partials.NextEquation();
    partials.SetPartial(Col(OACF), ms);
    partials.SetPartial(Col(Mf_SA), F);
    partials.SetPartial(Col(Mf_OA), -1.0);
    partials.NextEquation();
    // R17-R19: the same net-effectiveness form in T, W and h.
    struct Net {
        // Outdoor, return and supply value of the quantity, with the variable of its net
        // effectiveness in eff.
        double o, r, s;
        int eff;
    };
    const Net nets[] = {{toa, tra, tsa, E_NETS}, {woa, wra, wsa, E_NETL}, {hOA, hRA, hSA, E_NETT}};
    for (int n = 0; n < 3; ++n) {
        const Net& q = nets[n];
        const double en = Val(q.eff), D = q.o - q.r, K = (1 - X) * q.o - (q.s - X * q.r);
        // From the row K * ms - mmin * en * D * (1 - X), differentiated by outdoor, supply and
        // return value. X * ms appears for the return because K contains X times the return value.
        const double dO = (1 - X) * ms - mmin * en * (1 - X), dS = -ms, dR = mmin * en * (1 - X) + X * ms;
        if (retMin) {
            partials.SetPartial(Col(Mf_SA), K);
            partials.SetPartial(Col(Mf_RA), -en * D * (1 - X));
        } else {
            partials.SetPartial(colMin, K - en * D * (1 - X));
        }
        partials.SetPartial(Col(EATR), mmin * en * D + (q.r - q.o) * ms);
        partials.SetPartial(Col(q.eff), -mmin * D * (1 - X));
        // Temperature and humidity ratio are variables and take the coefficients directly;
        // enthalpy passes them on through its slopes.
        if (n == 0) {
            partials.SetPartial(Col(TOA), dO);
            partials.SetPartial(Col(TSA), dS);
            partials.SetPartial(Col(TRA), dR);
        } else if (n == 1) {
            partials.SetPartial(Col(HUMOA), dO);
            partials.SetPartial(Col(HUMSA), dS);
            partials.SetPartial(Col(HUMRA), dR);
        } else {
            setState(OA, dOA, dO);
            setState(SA, dSA, dS);
            setState(RA, dRA, dR);
        }
        partials.NextEquation();
    }
    // R20, R21
    partials.SetPartial(Col(Mf_EA), 1.0);
    partials.SetPartial(Col(Mf_OA), -1.0);
    partials.SetPartial(Col(Mf_NETSA), 1.0);
    partials.SetPartial(Col(Mf_NETRA), -1.0);
    partials.NextEquation();
    partials.SetPartial(Col(Mf_OA), 1.0);
    partials.SetPartial(Col(Mf_EA), -1.0);
    partials.SetPartial(Col(Mf_RA), 1.0);
    partials.SetPartial(Col(Mf_SA), -1.0);
    partials.NextEquation();
    // R22-R25
    const std::pair<int, int> scfm[] = {{SCFMOA, Mf_OA}, {SCFMEA, Mf_EA}, {SCFMNSUP, Mf_NETSA}, {SCFMNRET, Mf_NETRA}};
    for (const auto& [s, m] : scfm) {
        partials.SetPartial(Col(s), kLbhPerScfm);
        partials.SetPartial(Col(m), -1.0);
        partials.NextEquation();
    }
    // R26
    partials.SetPartial(Col(Mf_SA), -wsa);
    partials.SetPartial(Col(HUMSA), -ms);
    partials.SetPartial(Col(Mf_EA), -wea);
    partials.SetPartial(Col(HUMEA), -me);
    partials.SetPartial(Col(Mf_RA), wra);
    partials.SetPartial(Col(HUMRA), mr);
    partials.SetPartial(Col(Mf_OA), woa);
    partials.SetPartial(Col(HUMOA), mo);
    partials.SetPartial(Col(WLOSS_R), -1.0);
    partials.NextEquation();
    // R27
    partials.SetPartial(Col(Mf_SA), -hSA);
    setState(SA, dSA, -ms);
    partials.SetPartial(Col(Mf_EA), -hEA);
    setState(EA, dEA, -me);
    partials.SetPartial(Col(Mf_RA), hRA);
    setState(RA, dRA, mr);
    partials.SetPartial(Col(Mf_OA), hOA);
    setState(OA, dOA, mo);
    partials.SetPartial(Col(QLOSS_R), -1.0);
    partials.NextEquation();
    return r;
}

int EnergyWheel002::SelfGuess()
{
    if (!IsActive()) return SetPassThrough();
    // The direct model's states make the best guesses, once its inputs are
    // there: on values not set yet it would only plant numbers that win.
    bool inputsKnown = true;
    for (int i : {SCFMNSUP, SCFMNRET, EATR, OACF, E_SEN, E_LAT, TOA, WBOA, POA, TRA, WBRA, PRA, DP_SUPPLY, DP_RETURN,
                  QLOSS_R, WLOSS_R})
        inputsKnown = inputsKnown && Known(V(i));
    // Without rows this run gives the results themselves, so it takes place whether or not the
    // inputs test as known.
    if (inputsKnown || Residual.empty()) Calculate();
    // Given net flows start every flow of their side, so that the base
    // finds the flows it needs before its own guesses.
    if (Known(V(SCFMNSUP)))
        for (int i : {Mf_NETSA, Mf_SA, Mf_OA}) V(i).SetGuess(kLbhPerScfm * Val(SCFMNSUP));
    if (Known(V(SCFMNRET)))
        for (int i : {Mf_NETRA, Mf_RA, Mf_EA}) V(i).SetGuess(kLbhPerScfm * Val(SCFMNRET));
    const int r = EnergyWheel001::SelfGuess();
    // Gross, net and through flows start equal, which is exact for the EATR of 0 and OACF of 1
    // guessed below.
    if (Known(V(Mf_SA))) {
        V(Mf_OA).SetGuess(Val(Mf_SA));
        V(Mf_NETSA).SetGuess(Val(Mf_SA));
    }
    if (Known(V(Mf_RA))) {
        V(Mf_EA).SetGuess(Val(Mf_RA));
        V(Mf_NETRA).SetGuess(Val(Mf_RA));
    }
    if (Known(V(SCFMSA))) {
        V(SCFMOA).SetGuess(Val(SCFMSA));
        V(SCFMNSUP).SetGuess(Val(SCFMSA));
    }
    if (Known(V(SCFMRA))) {
        V(SCFMEA).SetGuess(Val(SCFMRA));
        V(SCFMNRET).SetGuess(Val(SCFMRA));
    }
    for (int i : {E_SEN, E_LAT, E_TOT, E_NETS, E_NETL, E_NETT}) V(i).SetGuess(0.5);
    // A free EATR starts with no carry-over: at 1 the supply flow would be
    // the net flow divided by zero.
    V(EATR).SetGuess(0.0);
    V(OACF).SetGuess(1.0);
    // Decided here from the starting flows and then held, so residuals and derivatives don't
    // switch branch between iterations. Equal flows count the supply as the smaller; 900 return
    // against 1000 supply gives 1.
    returnIsMinimum = Val(Mf_RA) < Val(Mf_SA) ? 1 : 0;
    return r;
}

int EnergyWheel002::ProcessOutputs()
{
    if (!IsActive()) {
        SetPassThrough();
        // With supply air equal to outdoor air there is no capacity and no moisture removed.
        for (int i : {WSensCapa, Capacity, REMOVRATE}) Publish(V(i), 0.0);
        return 0;
    }
    if (Residual.empty()) return Calculate();
    // After a solve the outputs are worked out from the solved states. Humidities enter as phi,
    // with the flag 1, matching CalcResiduals.
    const double cpSA = FluidCp(Val(TSA), Val(RHSA), Val(PSA), 0, 1), mns = Val(Mf_NETSA);
    const double hOA = H(Val(TOA), Val(RHOA), Val(POA)), hSA = H(Val(TSA), Val(RHSA), Val(PSA));
    Publish(V(HEA), H(Val(TEA), Val(RHEA), Val(PEA)));
    Publish(V(HOA), hOA);
    Publish(V(HRA), H(Val(TRA), Val(RHRA), Val(PRA)));
    Publish(V(HSA), hSA);
    Publish(V(WSensCapa), (Val(TOA) - Val(TSA)) * mns * cpSA);
    Publish(V(Capacity), (hOA - hSA) * mns);
    Publish(V(REMOVRATE), (Val(HUMOA) - Val(HUMSA)) * mns);
    return 0;
}

// ---- EnergyWheel003 --------------------------------------------------------

EnergyWheel003::EnergyWheel003()
{
    TypeID = kTypeNumber;
    Par(Map_File).Define('s', kNoUnit, "Map_File", "map file name");
    // The Description of this parameter carries the path of the map: LetCoefficients passes it to
    // ReadCoilCoefficients.
    Par(Map_File).Description = "replace these text with map file string";
    DefineVar(FlowScale, 'i', 0, "FlowScale", "map flow rate scaling factor", false);
    // UpdateModel divides the net flows by this before entering the map, so 1 uses them as they
    // are.
    V(FlowScale).Value = 1.0;
    V(FlowScale).SetFixed(true);
    // The kind decides who sets it: while it is 'o', UpdateModel overwrites the value by
    // EffFactorRule; with another kind the given value stands.
    DefineVar(EffFactor, 'o', 0, "EffFactor", "map efficiency scaling factor", false);
    // Two variables and one parameter more than EnergyWheel002 but the same 28 rows, since the
    // fits work between solves.
    UseRecords(53, 2, 28);
}

namespace {

// S, T, L rows: two each; E, O: three; P: one. The n-th row of a key goes
// to min(n, rows - 1), so a further row overwrites the last.
class WheelMapSink : public datafile::Sink {
public:
    // Writes straight into the coefficient arrays of the wheel, so rows taken before a read error
    // stay there. The wheel must outlive the sink.
    explicit WheelMapSink(EnergyWheel003& w) : w_(w) {}

    int TakeRecord(datafile::Record& record, ErrLog&) override
    {
        std::span<EnergyWheel003::Row> rows;
        int* count = nullptr;
        switch (record.Key()) {
        case 'T': rows = w_.coefT, count = &n_[0]; break;
        case 'S': rows = w_.coefS, count = &n_[1]; break;
        case 'L': rows = w_.coefL, count = &n_[2]; break;
        case 'E': rows = w_.coefE, count = &n_[3]; break;
        case 'O': rows = w_.coefO, count = &n_[4]; break;
        case 'P': rows = w_.coefP, count = &n_[5]; break;
        default: return 0;
        }
        const std::size_t k = std::min(static_cast<std::size_t>(*count), rows.size() - 1);
        // Counts on past the number of rows, and the line above caps the index.
        ++*count;
        EnergyWheel003::Row& row = rows[k];
        // Marks the row as read; Present tests this element before a fit uses the row.
        row[0] = 1.0;
        record.Numbers(std::span<double>(row), {.Offset = 1, .Max = 24, .NumberSeparators = false});
        return 0;
    }

private:
    EnergyWheel003& w_;
    int n_[6] = {0, 0, 0, 0, 0, 0};
};

bool Present(const EnergyWheel003::Row& row) { return row[0] > 0.01; }

}  // namespace

int EnergyWheel003::ReadCoilCoefficients(const std::string& file)
{
    const datafile::Policy policy{.Where = "EnergyWheel003::ReadCoilCoefficients",
                                  .Owner = "EnergyWheel003",
                                  .Keys = "STLEOP",
                                  .Case = datafile::KeyCase::Either,
                                  .Unknown = datafile::UnknownKey::Ignore,
                                  .Scope = datafile::NumberScope::File,
                                  .CatchWhere = "EnergyWheel003::ReadCoilCoefficients"};
    WheelMapSink sink(*this);
    const int r = datafile::ReadDataFile(file, policy, sink, GetLog());
    // The error is logged here, so a caller may ignore the result.
    if (r != 0) {
        GetLog().RaiseError("EnergyWheel003::ReadCoilCoefficients",
                            Identity() + ": the wheel map " + file + " was not read to its end");
    }
    return r;
}

int EnergyWheel003::LetCoefficients()
{
    // A map that cannot be read leaves the rows read so far (none for a
    // missing file): the wheel keeps the values its system file gives.
    ReadCoilCoefficients(Par(Map_File).Description);
    // Must follow the reading of the map: the direct model can end in UpdateModel, which fits from
    // the rows.
    EnergyWheel002::LetCoefficients();
    return 0;
}

// b is the net supply flow, c the net return flow. For 1000 and 800 the factor is 0.88 above 32 F
// return air and 0.84 at or below it. In the cold case, flows within 0.1 of each other are treated
// as equal and give 0.98.
double EnergyWheel003::EffFactorRule(double b, double c, double tra)
{
    if (tra > 32.0) return b > c ? c / b + 0.08 : 1.0;
    if (std::fabs(b - c) < 0.1) return 0.98;
    return b < c ? 0.985 : c / b + 0.04;
}

// Refits the wheel to the flows and pressures of the last solve. It returns 1 when a fitted
// quantity moved beyond the tolerance, so that a new solve can follow, and 0 when the fit has
// settled.
int EnergyWheel003::UpdateModel(int pass)
{
    EnergyWheel001::UpdateModel(pass);
    // Both effectivenesses fixed at about zero describe a wheel that transfers nothing, and the
    // map must not overwrite that.
    if (V(E_SEN).Fixed && V(E_LAT).Fixed && std::fabs(Val(E_LAT) + Val(E_SEN)) < 0.001) return 0;
    const int k = UpdateCounter;
    // The counter rises with each refit that changed something. After 15 of them the tolerance
    // widens from 1e-5 to 0.001, so that a slowly creeping fit can end.
    const double tol = k <= 15 ? 1e-5 : 0.001;
    // The first refit compares the map with the values the wheel holds now.
    if (k == 0) {
        prevLatent = Val(E_LAT);
        prevTotal = Val(E_TOT);
        prevSensible = Val(E_SEN);
        prevEATR = Val(EATR);
        prevOACF = Val(OACF);
    }
    const double scale = Val(FlowScale);
    // The map is entered at scaled flows: with a FlowScale of 2, a net supply of 2000 SCFM reads
    // the map at 1000.
    const double b = Val(SCFMNSUP) / scale, c = Val(SCFMNRET) / scale;
    if (Present(coefP[0])) {
        const Row& p = coefP[0];
        // With a P row the map sets the drops that the solver holds fixed; a free drop is left to
        // rows 10 and 11. Both sides use the same quadratic, each with its own flow.
        if (V(DP_SUPPLY).Fixed) V(DP_SUPPLY).Value = p[5] + p[6] * b + p[7] * b * b;
        if (V(DP_RETURN).Fixed) V(DP_RETURN).Value = p[5] + p[6] * c + p[7] * c * c;
    } else {
        // Without a P row a free drop is brought into line with the pressures, by the same
        // relation as the base rows.
        if (!V(DP_SUPPLY).Fixed) V(DP_SUPPLY).Value = (Val(POA) - Val(PSA)) / kPsiPerInH2O;
        if (!V(DP_RETURN).Fixed) V(DP_RETURN).Value = (Val(PRA) - Val(PEA)) / kPsiPerInH2O;
    }
    const double smaller = std::min(Val(Mf_SA), Val(Mf_RA));
    // The fits divide by both net flows and by the smaller flow: a wheel
    // without flow on a side has no effectiveness to fit.
    if (!(b > 0.0) || !(c > 0.0) || !(smaller > 0.0)) {
        GetLog().RaiseWarning("EnergyWheel003::UpdateModel",
                              Identity() + ": no refit of the wheel map at zero flow (net supply " +
                                  std::to_string(b) + ", net return " + std::to_string(c) + " SCFM)");
        return 0;
    }
    // Ratio of the larger to the smaller net flow, so never below 1: 1000 against 800 gives 1.25
    // whichever side is larger.
    const double u = c / b >= 1.0 ? c / b : b / c;
    double t = Val(EffFactor);
    if (V(EffFactor).Kind == 'o' || V(EffFactor).Kind == 'O') {
        t = EffFactorRule(b, c, Val(TRA));
        Publish(V(EffFactor), t);
    }
    // The rows multiply an effectiveness by the smaller flow. Scaling by Mf_SA / smaller makes
    // that product the fit times the supply flow; with 1000 supply and 800 return the factor is
    // 1.25.
    t *= Val(Mf_SA) / smaller;

    int changes = 0;
    // One fitted quantity: its previous value, the value it took last in
    // this call (-1 none), and the variable that holds it.
    struct Fitted {
        // A reference to the member of the wheel, so that the loop at the end stores the value for
        // the next call.
        double& prev;
        int var;
        double last = -1.0;
    };
    auto apply = [&](Fitted& q, double x) {
        // A change within the tolerance is recorded in last but not written to the variable, which
        // leaves the solved system as it was.
        if (std::fabs(x - q.prev) > tol) {
            ++changes;
            // Averaging damps an oscillating map; a quantity that had no
            // previous value (-1) takes the new one as it is.
            if (k > 15 && q.prev != -1.0) x = 0.5 * (x + q.prev);
            V(q.var).Value = x;
        }
        q.last = x;
    };
    Fitted sens{prevSensible, E_SEN}, total{prevTotal, E_TOT}, latent{prevLatent, E_LAT};
    Fitted oacf{prevOACF, OACF}, eatr{prevEATR, EATR};
    const double tra = Val(TRA);
    // Both rows of a key may match where their temperature ranges meet; the second then overwrites
    // the first.
    for (std::size_t r = 0; r < 2; ++r) {
        const std::pair<const Row*, Fitted*> fits[] = {{&coefS[r], &sens}, {&coefT[r], &total}, {&coefL[r], &latent}};
        for (const auto& [row, q] : fits) {
            const Row& a = *row;
            // Elements 1 and 2 bound the return temperature for which the row holds. If no row
            // fits, the quantity keeps its current value.
            if (!Present(a) || tra < a[1] || tra > a[2]) continue;
            apply(*q, (a[5] + a[6] * b + a[7] * u + a[8] * b * b + a[9] * u * u + a[10] * b * u) * t);
        }
    }
    // Pressure of the outdoor air over the exhaust air in inH2O, the third input of the OACF fit
    // beside the two net flows.
    const double Do = (Val(POA) - Val(PEA)) / kPsiPerInH2O;
    for (const Row& o : coefO) {
        if (!Present(o) || Do < o[1] || Do > o[2]) continue;
        apply(oacf, o[5] + o[6] * b + o[7] * c + o[8] * Do + o[9] * b * b + o[10] * c * c + o[11] * Do * Do +
                        o[12] * b * c + o[13] * c * Do + o[14] * b * Do + o[15] * b * Do * Do + o[16] * c * Do * Do +
                        o[17] * Do * b * b + o[18] * Do * c * c + o[19] * c * b * b + o[20] * b * c * c);
    }
    const double De = (Val(PRA) - Val(PSA)) / kPsiPerInH2O;
    // At 1000 SCFM and 0.5 inH2O this is 2. A difference of exactly zero is replaced by 0.01 to
    // avoid the division by zero.
    const double G = 0.001 * b / (De == 0.0 ? 0.01 : De);
    for (const Row& e : coefE) {
        if (!Present(e) || De < e[1] || De > e[2] || G < e[3] || G > e[4]) continue;
        const double B = e[5] + e[6] * b + e[7] * De;
        double R = 0.0;
        // Two forms share one row layout, and elements from 8 on mean different terms in each. At
        // 1000 SCFM a difference of 0.5 gives G = 2 and the short form; at 1.0, G = 1 selects the
        // long one with the flow ratio. A row's ranges must therefore lie on the side of the form
        // it was fitted to.
        if (De < 0.3 || G > 1.6) {
            R = B + e[8] * b * b + e[9] * De * De + e[10] * b * De + e[11] * b * b * b + e[12] * De * De * De +
                e[13] * b * De * De + e[14] * b * b * De;
        } else {
            const double s = b / c;
            R = B + e[8] * s + e[9] * b * b + e[10] * De * De + e[11] * s * s + e[12] * b * De + e[13] * De * s +
                e[14] * b * s + e[15] * b * s * s + e[16] * De * s * s + e[17] * s * b * b + e[18] * s * De * De +
                e[19] * De * b * b + e[20] * b * De * De;
        }
        // The fit is in percent: R = 3.5 gives an EATR of 0.035. Negative fits become 0, as
        // carry-over can't be negative.
        apply(eatr, std::max(0.0, 0.01 * R));
    }
    if (changes == 0) return 0;
    ++UpdateCounter;
    // A quantity that no row matched still has last = -1, so its previous value becomes -1 and its
    // next fit is taken without averaging.
    for (Fitted* q : {&sens, &total, &latent, &oacf, &eatr}) q->prev = q->last;
    return 1;
}
