/*
 * Models heat and moisture exchange between air and a salt solution, and the mixing or splitting
 * of solution streams. LiqDessicant001 balances the whole exchanger with an effectiveness that
 * UpdateModel refits between solves, returning 1 until it settles. LiqDessicant002 keeps the
 * balance rows but takes the effectiveness and outlet concentration from LDSegmentModel, which
 * marches both streams through small segments. LetCoefficients must run before a solve: it fixes
 * the values the refit owns and, for the segmented exchanger, sizes the arrays. LDMixer001 adds
 * the link between enthalpy, temperature and concentration to ConcMixer001's rows.
 */
#include "components/air/LiqDesiccant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "components/air/DesiccantProperties.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "correlations/EffectivenessRelations.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using refrigerant::kBtuPerHour;
using refrigerant::kBtuPerLb;
using refrigerant::kFahrenheit;
using refrigerant::kLbPerHour;
using refrigerant::kPsia;
using refrigerant::Known;
using refrigerant::Unit;

namespace {
constexpr int kAir = 0;
// Forward-difference steps for the property derivatives in GetPartials, in F, psia and plain
// fractions.
constexpr double kTStep = 0.1, kPStep = 0.1, kRHStep = 0.001, kXStep = 0.001;
const UnitType kHumidity = Unit(541);
constexpr double kKgsPerLbh = units::exact::kKgsPerLbmh;
}  // namespace

// ---- LiqDessicant001 ----------------------------------------------------------

LiqDessicant001::LiqDessicant001()
{
    TypeID = kTypeNumber;
    NeverReduced = true;
    // Registers only the first two parameters; LiqDessicant002 registers the whole array for its
    // segment settings.
    LetRecords(vars_, std::span(params_).first(2));
    // The count also acts as a switch: CalcResiduals and GetPartials include the three surface
    // rows only when it is 11.
    SetResidualCount(11);
    params_[0].Define('i', kNoUnit, "HXTYPE", "type of heat and mass exchanger");
    params_[1].Define('i', kNoUnit, "LD", "liquid dessicant ID");
    Define(EFFECTH, 't', kNoUnit, "EFFECTH", "enthalpy transfer effectiveness");
    Define(NTU, 'i', kNoUnit, "NTU", "number of heat transfer units");
    Define(Le, 'i', kNoUnit, "Le", "Lewis number");
    // With a Lewis number of 1, heat and moisture follow the same exponent in the surface rows
    // unless another value is entered.
    V(Le).Value = 1.0;
    V(Le).SetFixed(true);
    Define(Mfairin, 'g', kLbPerHour, "Mfairin", "entering dry-air mass flow [lb/h]");
    Define(Tairin, 'g', kFahrenheit, "Tairin", "air inlet temperature [F]");
    Define(Humin, 'r', kHumidity, "Humin", "air inlet humidity ratio", 0.0, 1.0);
    Define(Tairout, 'r', kFahrenheit, "Tairout", "air outlet temperature [F]");
    Define(Humout, 'r', kHumidity, "Humout", "air outlet humidity ratio", 0.0, 1.0);
    Define(PATM, 'i', kPsia, "PATM", "atmospheric pressure [psia]");
    Define(Q, 'r', kBtuPerHour, "Q", "total energy transfer rate [Btu/h]");
    Define(RHin, 'g', kNoUnit, "RHin", "air inlet relative humidity", 0.0, 1e20);
    Define(RHout, 'r', kNoUnit, "RHout", "air outlet relative humidity", 0.0, 1e20);
    Define(WEVAPRATE, 'r', kLbPerHour, "WEVAPRATE", "water evaporation rate into the air [lb/h]");
    Define(MASSFLOWLIQIN, 'g', kLbPerHour, "MASSFLOWLIQIN", "inlet solution flow [lb/h]");
    Define(MASSFLOWLIQOUT, 'r', kLbPerHour, "MASSFLOWLIQOUT", "outlet solution flow [lb/h]");
    Define(TLin, 'g', kFahrenheit, "TLin", "inlet solution temperature [F]");
    Define(TLout, 'r', kFahrenheit, "TLout", "outlet solution temperature [F]");
    Define(Xin, 'g', kNoUnit, "Xin", "inlet salt concentration");
    Define(Xout, 'r', kNoUnit, "Xout", "outlet salt concentration");
    Define(Teff, 'r', kFahrenheit, "Teff", "effective surface temperature of the solution [F]");
    Define(HUMeff, 'r', kHumidity, "HUMeff", "effective surface humidity ratio [F]");
    Define(Pld, 'i', kPsia, "Pld", "solution pressure [psia]");
    Define(Tcristal, 'o', kFahrenheit, "Tcristal", "Critialization temperature [F]");
}

void LiqDessicant001::Define(int i, char kind, const UnitType& unit, const char* key, const char* description,
                             double lower, double upper)
{
    V(i).Define(kind, unit, key, description);
    V(i).SetBounds(false, lower, upper, 0.1);
}

std::string LiqDessicant001::GetTitle() const
{
    return "EVAPCOOL\tLIQUID DESSICANT COOLING";
}


// The last argument tells FluidEnthalpy how to read the second one: 1 for relative humidity, 2 for
// a humidity ratio as in HW. Pressure comes from PATM, so a pressure derivative cannot go through
// these helpers.
double LiqDessicant001::H(double T, double rh) const
{
    return FluidEnthalpy(T, rh, V(PATM).Value, kAir, 1);
}

double LiqDessicant001::HW(double T, double w) const
{
    return FluidEnthalpy(T, w, V(PATM).Value, kAir, 2);
}

double LiqDessicant001::RH(double T, double w) const
{
    return FluidRH(T, w, V(PATM).Value, kAir, 2);
}

int LiqDessicant001::LetCoefficients()
{
    type_ = I(1);
    // The refit between solves moves NTU or EFFECTH: neither is an unknown
    // of the solve. A given NTU decides which of them the refit derives.
    ntuGiven_ = V(NTU).Fixed;
    V(NTU).SetFixed(true);
    V(EFFECTH).SetFixed(true);
    return 0;
}

// Port 0 is the air and port 1 the solution. An unknown port returns -1 and leaves the four
// arguments untouched.
int LiqDessicant001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port == 0) {
        massFlow = Mfairin, pressure = PATM, temperature = Tairin, fraction = Humin;
        return 0;
    }
    if (port == 1) {
        massFlow = MASSFLOWLIQIN, pressure = Pld, temperature = TLin, fraction = Xin;
        return 0;
    }
    return -1;
}

// The air leaves with its inlet flow variable because that flow counts dry air only. The solution
// has a separate outlet flow, since it gains or loses water.
int LiqDessicant001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port == 0) {
        massFlow = Mfairin, pressure = PATM, temperature = Tairout, fraction = Humout;
        return 0;
    }
    if (port == 1) {
        massFlow = MASSFLOWLIQOUT, pressure = Pld, temperature = TLout, fraction = Xout;
        return 0;
    }
    return -1;
}

// Evaluates the balances of the whole exchanger; GetPartials has to supply its rows in the same
// order. It fails only when the surface rows are active and NTU is not positive.
int LiqDessicant001::CalcResiduals()
{
    const double ma = V(Mfairin).Value, wi = V(Humin).Value, wo = V(Humout).Value;
    const double ti = V(Tairin).Value, to = V(Tairout).Value;
    const double mli = V(MASSFLOWLIQIN).Value, mlo = V(MASSFLOWLIQOUT).Value;
    const double hi = H(ti, V(RHin).Value), ho = H(to, V(RHout).Value);
    const double he = EquilAirEnthalpy_LD(type_, V(TLin).Value, V(Xin).Value, V(PATM).Value);
    const double hli = Enthalpy_LD(type_, V(TLin).Value, V(Xin).Value);
    const double hlo = Enthalpy_LD(type_, V(TLout).Value, V(Xout).Value);
    // The effectiveness compares the air's enthalpy change with the change to air in equilibrium
    // with the entering solution: hi = 30, he = 20 and 0.6 give ho = 24.
    Residual[0] = V(EFFECTH).Value * (he - hi) + hi - ho;
    // Water lost by the air enters the solution: 1000 lb/h of air drying from 0.015 to 0.010 adds
    // 5 lb/h.
    Residual[1] = mlo - mli - (wi - wo) * ma;
    // Salt stays in the solution, so 100 lb/h at 0.30 leaving as 105 lb/h has a concentration of
    // about 0.286.
    Residual[2] = mli * V(Xin).Value - mlo * V(Xout).Value;
    Residual[3] = (hi - ho) * ma + hli * mli - hlo * mlo;
    // Q is positive when the air gains enthalpy, just as WEVAPRATE is positive when the air gains
    // water.
    Residual[4] = (ho - hi) * ma - V(Q).Value;
    Residual[5] = RH(ti, wi) - V(RHin).Value;
    Residual[6] = RH(to, wo) - V(RHout).Value;
    Residual[7] = (wo - wi) * ma - V(WEVAPRATE).Value;
    if (GetResidualCount() == 11) {
        const double ntu = V(NTU).Value;
        // At NTU 0 the term 1 - exp(-Le * NTU) would be 0 and the surface enthalpy row would
        // divide by it. The negated test also stops NaN.
        if (!(ntu > 0.0)) {
            GetLog().RaiseError("LiqDessicant001::CalcResiduals",
                                Identity() + ": NTU " + std::to_string(ntu) + " must be above 0");
            return -1;
        }
        // The surface is evaluated at the mean of inlet and outlet concentration.
        const double x = 0.5 * (V(Xin).Value + V(Xout).Value);
        const double he2 = V(HUMeff).Value;
        Residual[8] = EquilW_LD(type_, V(Teff).Value, x) - he2;
        // Infers the surface enthalpy from the air's total change; Le scales the exponent here but
        // not in the humidity row.
        Residual[9] = (ho - hi) / (1.0 - std::exp(-V(Le).Value * ntu)) + hi - HW(V(Teff).Value, he2);
        // The humidity approaches the surface value exponentially: 0.015 toward 0.005 at NTU 1
        // leaves 0.005 + 0.010 * 0.368, about 0.0087.
        Residual[10] = std::exp(-ntu) * (wi - he2) + he2 - wo;
    }
    return 0;
}

// Gives the derivatives row by row in the order of Residual, with one NextEquation closing each
// row. Flow terms are exact and property terms are forward differences. NTU has no column because
// LetCoefficients holds it fixed.
int LiqDessicant001::GetPartials(PartialMatrix& partials)
{
    auto set = [&](int var, double value) { partials.SetPartial(V(var).CurrentIndex, value); };
    const double p = V(PATM).Value, ma = V(Mfairin).Value, e = V(EFFECTH).Value;
    const double ti = V(Tairin).Value, to = V(Tairout).Value, rhi = V(RHin).Value, rho = V(RHout).Value;
    const double wi = V(Humin).Value, wo = V(Humout).Value;
    const double tli = V(TLin).Value, xi = V(Xin).Value, tlo = V(TLout).Value, xo = V(Xout).Value;
    const double mli = V(MASSFLOWLIQIN).Value, mlo = V(MASSFLOWLIQOUT).Value;
    const double dw = HumidityStep();
    const double hi = H(ti, rhi), ho = H(to, rho);
    const double dhiT = (H(ti + kTStep, rhi) - hi) / kTStep, dhiR = (H(ti, rhi + kRHStep) - hi) / kRHStep;
    const double dhoT = (H(to + kTStep, rho) - ho) / kTStep, dhoR = (H(to, rho + kRHStep) - ho) / kRHStep;
    // Calls FluidEnthalpy directly because H would read the unshifted PATM.
    const double dhiP = (FluidEnthalpy(ti, rhi, p + kPStep, kAir, 1) - hi) / kPStep;
    const double dhoP = (FluidEnthalpy(to, rho, p + kPStep, kAir, 1) - ho) / kPStep;
    const double he = EquilAirEnthalpy_LD(type_, tli, xi, p);

    set(EFFECTH, he - hi);
    set(Tairin, (1.0 - e) * dhiT);
    set(RHin, (1.0 - e) * dhiR);
    set(Tairout, -dhoT);
    set(RHout, -dhoR);
    set(Xin, e * (EquilAirEnthalpy_LD(type_, tli, xi + kXStep, p) - he) / kXStep);
    set(TLin, e * (EquilAirEnthalpy_LD(type_, tli + kTStep, xi, p) - he) / kTStep);
    set(PATM, (1.0 - e) * dhiP - dhoP + e * (EquilAirEnthalpy_LD(type_, tli, xi, p + kPStep) - he) / kPStep);
    partials.NextEquation();

    set(MASSFLOWLIQOUT, 1.0);
    set(MASSFLOWLIQIN, -1.0);
    set(Mfairin, wo - wi);
    set(Humin, -ma);
    set(Humout, ma);
    partials.NextEquation();

    set(MASSFLOWLIQOUT, -xo);
    set(MASSFLOWLIQIN, xi);
    set(Xin, mli);
    set(Xout, -mlo);
    partials.NextEquation();

    // The energy row reuses the air derivatives from above; only the solution's enthalpies need
    // new differences, each multiplied by the flow that carries it.
    const double hli = Enthalpy_LD(type_, tli, xi), hlo = Enthalpy_LD(type_, tlo, xo);
    set(Tairin, ma * dhiT);
    set(RHin, ma * dhiR);
    set(Tairout, -ma * dhoT);
    set(RHout, -ma * dhoR);
    set(PATM, ma * (dhiP - dhoP));
    set(Mfairin, hi - ho);
    set(MASSFLOWLIQIN, hli);
    set(MASSFLOWLIQOUT, -hlo);
    set(TLin, mli * (Enthalpy_LD(type_, tli + kTStep, xi) - hli) / kTStep);
    set(Xin, mli * (Enthalpy_LD(type_, tli, xi + kXStep) - hli) / kXStep);
    set(TLout, -mlo * (Enthalpy_LD(type_, tlo + kTStep, xo) - hlo) / kTStep);
    set(Xout, -mlo * (Enthalpy_LD(type_, tlo, xo + kXStep) - hlo) / kXStep);
    partials.NextEquation();

    set(Q, -1.0);
    set(Mfairin, ho - hi);
    set(Tairin, -ma * dhiT);
    set(RHin, -ma * dhiR);
    set(Tairout, ma * dhoT);
    set(RHout, ma * dhoR);
    set(PATM, ma * (dhoP - dhiP));
    partials.NextEquation();

    // Rows 5 and 6 have the same form, so one helper writes both. FluidRH is called directly for
    // the pressure step, as RH is tied to PATM.
    auto rhRow = [&](int rh, int t, int w) {
        const double tv = V(t).Value, wv = V(w).Value, r0 = RH(tv, wv);
        set(rh, -1.0);
        set(t, (RH(tv + kTStep, wv) - r0) / kTStep);
        set(w, (RH(tv, wv + dw) - r0) / dw);
        set(PATM, (FluidRH(tv, wv, p + kPStep, kAir, 2) - r0) / kPStep);
        partials.NextEquation();
    };
    // Inlet first and outlet second, matching Residual[5] and Residual[6].
    rhRow(RHin, Tairin, Humin);
    rhRow(RHout, Tairout, Humout);

    set(WEVAPRATE, -1.0);
    set(Mfairin, wo - wi);
    set(Humout, ma);
    set(Humin, -ma);
    partials.NextEquation();

    if (GetResidualCount() == 11) {
        const double te = V(Teff).Value, we = V(HUMeff).Value, ntu = V(NTU).Value;
        const double x = 0.5 * (xi + xo);
        const double weq = EquilW_LD(type_, te, x);
        set(HUMeff, -1.0);
        set(Teff, (EquilW_LD(type_, te + kTStep, x) - weq) / kTStep);
        // The row uses the mean concentration, so a step of kXStep at one end moves x by half of
        // it. The same derivative therefore serves Xin and Xout.
        const double dx = (EquilW_LD(type_, te, x + 0.5 * kXStep) - weq) / kXStep;
        set(Xin, dx);
        set(Xout, dx);
        partials.NextEquation();

        // The row equals k * (ho - hi) + hi - hw, so inlet terms carry 1 - k and outlet terms k.
        // For Le * NTU = 1, k is about 1.58 and the inlet factor about -0.58.
        const double k = 1.0 / (1.0 - std::exp(-V(Le).Value * ntu));
        const double hw = HW(te, we);
        set(Tairin, (1.0 - k) * dhiT);
        set(RHin, (1.0 - k) * dhiR);
        set(Tairout, k * dhoT);
        set(RHout, k * dhoR);
        set(HUMeff, -(HW(te, we + dw) - hw) / dw);
        set(Teff, -(HW(te + kTStep, we) - hw) / kTStep);
        set(PATM, (1.0 - k) * dhiP + k * dhoP - (FluidEnthalpy(te, we, p + kPStep, kAir, 2) - hw) / kPStep);
        partials.NextEquation();

        set(HUMeff, 1.0 - std::exp(-ntu));
        set(Humin, std::exp(-ntu));
        set(Humout, -1.0);
        partials.NextEquation();
    }
    return 0;
}

// Uses the slope of the equilibrium air enthalpy between two solution temperatures as a specific
// heat for the air, then compares the capacity of air and solution. A fall of 5 Btu/lb over 10 F
// gives 0.5; with 1000 lb/h of air against 2000 lb/h of solution at 0.8 the ratio is 0.3125.
double LiqDessicant001::CapacityRatio(double t1, double x1, double t2, double x2, double ma, double mL) const
{
    const double cpl = Cp_LD(type_, t1, x1);
    // Equal temperatures define no slope, so one is taken over 1 F instead; t2 is a copy and the
    // caller's value does not change.
    if (t2 == t1) t2 = t1 + 1.0;
    const double h1 = AirEnthalpy_LD(t1, EquilW_LD(type_, t1, x1));
    const double h2 = AirEnthalpy_LD(t2, EquilW_LD(type_, t2, x2));
    return (h1 - h2) / (t1 - t2) * ma / (cpl * mL);
}

// Derives whichever of EFFECTH and NTU was not given from the other, treating the exchanger as
// counter-flow, and leaves the result fixed for the next solve.
int LiqDessicant001::EffectNTU_LD(double t1, double x1, double t2, double x2, double ma, double mL)
{
    const double cr = CapacityRatio(t1, x1, t2, x2, ma, mL);
    SolvVariable& eff = V(EFFECTH);
    SolvVariable& ntu = V(NTU);
    const double le = V(Le).Value;
    if (ntuGiven_) {
        eff.Value = CounterFlowEffectiveness(le * ntu.Value, cr);
        eff.SetFixed(true);
        return 0;
    }
    const double e = eff.Value;
    double n = 0.0;
    // For these combinations the counter-flow relation is not inverted; a very large transfer
    // number stands in for the result. The form !(e < 1.0) also sends NaN this way.
    if (e * cr > 1.0 || cr > 1.0 || !(e < 1.0)) {
        std::printf("%s\n", kUnreachable);
        n = 10000.0;
    } else {
        n = CounterFlowNTU(e, cr);
    }
    // The relation works with Le * NTU, as in the branch above, so Le is divided out again: 2.0 at
    // Le 1.25 is stored as 1.6.
    ntu.Value = n / le;
    ntu.SetFixed(true);
    return 0;
}

// Builds a starting state from the inlet conditions and returns -1 if one of them is unknown. The
// order matters, since later guesses read earlier ones: the surface state needs the inlet humidity
// and the outlet state needs the surface state.
int LiqDessicant001::SelfGuess()
{
    V(EFFECTH).SetGuess(0.5);
    for (int i : {EFFECTH, Mfairin, Tairin, RHin, PATM, MASSFLOWLIQIN, TLin, Xin})
        if (!Known(V(i))) return -1;
    const double p = V(PATM).Value, ti = V(Tairin).Value, rhi = V(RHin).Value, e = V(EFFECTH).Value;
    const double ma = V(Mfairin).Value;
    V(MASSFLOWLIQOUT).SetGuess(V(MASSFLOWLIQIN).Value);
    V(Teff).SetGuess(0.5 * (ti + V(TLin).Value));
    const double w = FluidHumidityRatio(ti, rhi, p, kAir, 1);
    V(Humin).SetGuess(w);
    V(HUMeff).SetGuess(0.5 * (EquilW_LD(type_, V(Teff).Value, V(Xin).Value) + w));
    // Moves the outlet humidity toward the surface value by the effectiveness: 0.015 against 0.005
    // at 0.5 gives 0.010.
    const double wo = (1.0 - e) * (V(Humin).Value - V(HUMeff).Value) + V(HUMeff).Value;
    V(Humout).SetGuess(wo);
    // The direction of moisture transfer sets the sign of the other guesses: air that gains water
    // is assumed to cool while the solution grows stronger, and drying air the reverse.
    const bool gains = w < wo;
    V(RHout).SetGuess(gains ? rhi + 0.1 : rhi - 0.1);
    V(Tairout).SetGuess(gains ? ti - 5.0 : ti + 5.0);
    V(Xout).SetGuess(gains ? V(Xin).Value + 0.01 : V(Xin).Value - 0.01);
    V(TLout).SetGuess(V(Teff).Value);
    V(WEVAPRATE).SetGuess((wo - w) * ma);
    V(Q).SetGuess((HW(V(Tairout).Value, wo) - H(ti, rhi)) * ma);
    // The outlet solution temperature was guessed as Teff, so Teff stands for it in the first fit
    // of effectiveness and NTU.
    return EffectNTU_LD(V(TLin).Value, V(Xin).Value, V(Teff).Value, V(Xout).Value, ma, V(MASSFLOWLIQIN).Value);
}

// Refits effectiveness or NTU to the solved state and returns 1 until both have settled. The
// values are compared with those of the previous pass, which start at 0, so a fresh run normally
// needs at least a second solve.
int LiqDessicant001::UpdateModel(int)
{
    double tolerance = 0.001;
    if (UpdateCounter == 0) previousEffect_ = previousNtu_ = 0.0;
    if (UpdateCounter > 10) tolerance = 0.01;
    EffectNTU_LD(V(TLin).Value, V(Xin).Value, V(TLout).Value, V(Xout).Value, V(Mfairin).Value,
                 V(MASSFLOWLIQIN).Value);
    // Too weak a solution fails the pass, and the pass is not counted.
    if (V(Xin).Value < 0.02) {
        GetLog().RaiseError("LiqDessicant001::UpdateModel",
                            Identity() + ": the entering solution's concentration " + std::to_string(V(Xin).Value) +
                                " is below 0.02");
        return -1;
    }
    SolvVariable& eff = V(EFFECTH);
    SolvVariable& ntu = V(NTU);
    // A relative change of NTU cannot be taken near 0.
    const double ntuChange = std::fabs(ntu.Value) > 1e-9 ? std::fabs((previousNtu_ - ntu.Value) / ntu.Value)
                                                          : std::fabs(previousNtu_ - ntu.Value);
    ++UpdateCounter;
    if (std::fabs(previousEffect_ - eff.Value) <= tolerance && ntuChange <= tolerance) {
        previousEffect_ = eff.Value;
        previousNtu_ = ntu.Value;
        return 0;
    }
    // The counter has already been advanced, so averaging starts on the twelfth pass, the same one
    // on which the tolerance widens to 0.01. A given NTU equals its previous value and is not
    // moved by the averaging.
    if (UpdateCounter > 11) {
        eff.Value = 0.5 * (eff.Value + previousEffect_);
        ntu.Value = 0.5 * (ntu.Value + previousNtu_);
        eff.SetFixed(true);
        ntu.SetFixed(true);
    }
    previousEffect_ = eff.Value;
    previousNtu_ = ntu.Value;
    return 1;
}

int LiqDessicant001::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                               int hasUpper)
{
    InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    // Only the two values the refit owns accept a guess, and only while they are not fixed.
    if ((index == EFFECTH || index == NTU) && !V(index).Fixed) V(index).Value = guess;
    return 0;
}

int LiqDessicant001::ProcessOutputs()
{
    // Takes the stronger end of the solution, which is the inlet when it absorbs water and the
    // outlet when it gives water off.
    V(Tcristal).Value = CrystalT_LD(type_, std::max(V(Xin).Value, V(Xout).Value));
    V(Tcristal).SetFixed(true);
    return 0;
}

// ---- The segment model --------------------------------------------------------

bool LDSegmentModel::SetUp(int ny, int nx, bool cross)
{
    if (ny <= 0 || (cross && nx <= 0)) return false;
    ny_ = ny;
    nx_ = cross ? nx : 1;
    const std::size_t n = static_cast<std::size_t>(ny) + 1;
    for (auto* v : {&tl_, &ta_, &wa_, &ha_, &x_, &ml_}) v->assign(n, 0.0);
    if (cross) {
        const std::size_t cells = n * (static_cast<std::size_t>(nx_) + 1);
        for (auto* v : {&gtl_, &gta_, &gwa_, &gha_, &gx_, &gml_, &ghl_}) v->assign(cells, 0.0);
    }
    return true;
}

// Gives the enthalpy e and water g that a pound of air would hand to the solution over the whole
// exchanger at these local conditions; callers multiply by their segment's share. Both are
// positive toward the solution. With NTU 2, wet fraction 0.9 and humidities 0.015 against 0.010, g
// is 0.009. At Le 1 the humidity term of e vanishes.
void LDSegmentModel::Transfer(double wa, double ha, double tl, double x, double& e, double& g) const
{
    const double weq = EquilW_LD(type, tl, x);
    const double heq = AirEnthalpy_LD(tl, weq);
    g = ntu * wetFraction * (wa - weq);
    // The latent share of a Lewis number other than 1 goes with the humidity
    // difference, as the enthalpy difference does with the enthalpies.
    e = le * ntu * wetFraction * ((1.0 / le - 1.0) * 1075.0 * (wa - weq) + (ha - heq));
}

// Condenses a finished run into one surface state: mean air humidity with the mean equilibrium
// enthalpy of the solution's two ends, from which the temperature follows. It reads the outlets,
// so it has to run after the march.
void LDSegmentModel::Summarise()
{
    meanW = 0.5 * (waIn + waOut);
    meanHeq = 0.5 * (AirEnthalpy_LD(tlIn, EquilW_LD(type, tlIn, xIn)) +
                     AirEnthalpy_LD(tlOut, EquilW_LD(type, tlOut, xOut)));
    tEff = AirTemperature_LD(meanHeq, meanW);
}

// Both streams enter at index 0, so a single pass suffices: each segment's transfer is computed
// from the state entering it and gives the state leaving it.
void LDSegmentModel::Parallel()
{
    const double d = 1.0 / ny_;
    tl_[0] = tlIn, x_[0] = xIn, ml_[0] = mlIn;
    ta_[0] = taIn, wa_[0] = waIn, ha_[0] = haIn;
    for (int j = 0; j < ny_; ++j) {
        double e = 0.0, g = 0.0;
        Transfer(wa_[j], ha_[j], tl_[j], x_[j], e, g);
        ha_[j + 1] = ha_[j] - e * d;
        wa_[j + 1] = wa_[j] - g * d;
        // The air temperature is not marched itself; it follows from enthalpy and humidity, so
        // both must be advanced first.
        ta_[j + 1] = AirTemperature_LD(ha_[j + 1], wa_[j + 1]);
        ml_[j + 1] = ml_[j] + ma * g * d;
        // The salt a segment carries in leaves it: the concentration follows
        // the solution's flow.
        x_[j + 1] = x_[j] * ml_[j] / ml_[j + 1];
        // The temperature rise uses the flow and specific heat entering the segment, the same
        // state Transfer was given.
        tl_[j + 1] = tl_[j] + ma * e * d / (Cp_LD(type, tl_[j], x_[j]) * ml_[j]);
    }
    taOut = ta_[ny_], waOut = wa_[ny_], haOut = AirEnthalpy_LD(taOut, waOut);
    tlOut = tl_[ny_], xOut = x_[ny_], mlOut = ml_[ny_];
}

// The solution enters at index 0 and the air at index ny_. Neither stream's profile is known in
// advance, so the march is repeated until the outlets stop moving.
void LDSegmentModel::Counter()
{
    const double d = 1.0 / ny_;
    // Starts with inlet air everywhere. The entry at ny_ is not written again and remains the
    // air's inlet condition in each sweep.
    for (int j = 0; j <= ny_; ++j) ta_[j] = taIn, wa_[j] = waIn, ha_[j] = haIn, tl_[j] = tlIn;
    double lastW = waIn, lastT = tlIn;
    tlOut = tlIn;
    sweeps = 0;
    // Each sweep takes the solution down the exchanger against the air of
    // the sweep before, then the air up it against this sweep's solution,
    // segment by segment with the same transfer terms: both streams cross
    // the whole exchanger in every sweep, so the sweeps reach the state in
    // which the water the air gives up is the water the solution takes up.
    while (true) {
        ++sweeps;
        tl_[0] = tlIn, x_[0] = xIn, ml_[0] = mlIn;
        for (int j = 0; j < ny_; ++j) {
            double e = 0.0, g = 0.0;
            // A segment pairs the solution entering at j with the air entering at j + 1; the air
            // pass below uses the same pair.
            Transfer(wa_[j + 1], ha_[j + 1], tl_[j], x_[j], e, g);
            ml_[j + 1] = ml_[j] + ma * g * d;
            x_[j + 1] = x_[j] * ml_[j] / ml_[j + 1];
            tl_[j + 1] = tl_[j] + ma * e * d / (Cp_LD(type, tl_[j], x_[j]) * ml_[j]);
        }
        for (int j = ny_ - 1; j >= 0; --j) {
            double e = 0.0, g = 0.0;
            Transfer(wa_[j + 1], ha_[j + 1], tl_[j], x_[j], e, g);
            double h = ha_[j + 1] - e * d;
            double w = wa_[j + 1] - g * d;
            // After 100 sweeps the new air state is averaged with the former one to damp an
            // oscillation.
            if (sweeps > 100) {
                h = 0.5 * (h + ha_[j]);
                w = 0.5 * (w + wa_[j]);
            }
            ha_[j] = h;
            // The floor keeps the humidity positive before a temperature is computed from it.
            wa_[j] = std::max(w, 1e-5);
            ta_[j] = AirTemperature_LD(ha_[j], wa_[j]);
        }
        taOut = ta_[0], waOut = wa_[0], haOut = AirEnthalpy_LD(taOut, waOut);
        tlOut = tl_[ny_], xOut = x_[ny_], mlOut = ml_[ny_];
        const double tTol = sweeps > 100 ? 0.1 : 0.001;
        // Outlet humidity and solution temperature must both repeat from one sweep to the next.
        // The temperature limit widens from 0.001 to 0.1 F after 100 sweeps, and sweep 201 is the
        // last in any case.
        const bool settled = std::fabs(waOut - lastW) <= 1e-5 && std::fabs(tlOut - lastT) <= tTol;
        lastW = waOut, lastT = tlOut;
        if (settled || sweeps > 200) break;
    }
    std::printf("---Liquid desiccant HX Iterate: %d-Tsi %g-Tso %g\n", sweeps, tlIn, tlOut);
}

// Solves a grid in which the solution runs along i and the air along j. A cell reads its own node
// and writes the air to (i, j + 1) and the solution to (i + 1, j), so row by row both inputs are
// ready and no sweeps are needed.
void LDSegmentModel::Cross(ErrLog& log)
{
    const double dx = 1.0 / nx_, dy = 1.0 / ny_;
    const int cols = nx_ + 1;
    // Flattens the grid row by row: with nx_ = 3 there are 4 columns and node (2, 1) is element 9.
    auto at = [cols](int i, int j) { return static_cast<std::size_t>(i) * cols + static_cast<std::size_t>(j); };
    const double hlIn = Enthalpy_LD(type, tlIn, xIn);
    for (int j = 0; j <= nx_; ++j) gtl_[at(0, j)] = tlIn, gx_[at(0, j)] = xIn, gml_[at(0, j)] = mlIn, ghl_[at(0, j)] = hlIn;
    for (int i = 0; i <= ny_; ++i) gta_[at(i, 0)] = taIn, gwa_[at(i, 0)] = waIn, gha_[at(i, 0)] = haIn;
    bool unsettled = false;
    for (int i = 0; i < ny_; ++i) {
        for (int j = 0; j < nx_; ++j) {
            double e = 0.0, g = 0.0;
            Transfer(gwa_[at(i, j)], gha_[at(i, j)], gtl_[at(i, j)], gx_[at(i, j)], e, g);
            gha_[at(i, j + 1)] = gha_[at(i, j)] - e * dx;
            gwa_[at(i, j + 1)] = gwa_[at(i, j)] - g * dx;
            gta_[at(i, j + 1)] = AirTemperature_LD(gha_[at(i, j + 1)], gwa_[at(i, j + 1)]);
            const double gm = g * ma, ml = gml_[at(i, j)];
            gml_[at(i + 1, j)] = ml + gm * dy;
            // Follows from the change of flow times enthalpy being ma * e * dy: the water taken up
            // increases the flow, so its share is subtracted before dividing by ml.
            ghl_[at(i + 1, j)] = ghl_[at(i, j)] - (ghl_[at(i, j)] * gm - ma * e) * dy / ml;
            gx_[at(i + 1, j)] = gx_[at(i, j)] * ml / gml_[at(i + 1, j)];
            // The solution's temperature at its new enthalpy, by Newton on the fit.
            const double target = ghl_[at(i + 1, j)], x = gx_[at(i + 1, j)];
            // Starts from the temperature entering the cell and uses the specific heat as the
            // slope, stopping when the enthalpy is within 0.01.
            double t = gtl_[at(i, j)];
            int k = 0;
            for (; k < 100; ++k) {
                const double miss = Enthalpy_LD(type, t, x) - target;
                if (std::fabs(miss) <= 0.01) break;
                t -= miss / Cp_LD(type, t, x);
            }
            // Only a loop without a break reaches 100. The flag collects such cells so that a
            // single error row is logged after the grid is done.
            if (k == 100) unsettled = true;
            gtl_[at(i + 1, j)] = t;
        }
    }
    if (unsettled)
        log.RaiseError("LDSegmentModel::Solve", "the solution temperature of a cross-flow cell did not settle");
    double sa = 0.0, sw = 0.0;
    // Averages the air over the ny_ rows that contain cells; row ny_ holds only the solution
    // leaving. The solution is averaged over nx_ columns for the same reason.
    for (int i = 0; i < ny_; ++i) sa += gta_[at(i, nx_)], sw += gwa_[at(i, nx_)];
    taOut = sa / ny_, waOut = sw / ny_, haOut = AirEnthalpy_LD(taOut, waOut);
    double st = 0.0, sx = 0.0, sm = 0.0;
    // The flows are averaged and not summed because each column was started with the full inlet
    // flow.
    for (int j = 0; j < nx_; ++j) st += gtl_[at(ny_, j)], sx += gx_[at(ny_, j)], sm += gml_[at(ny_, j)];
    tlOut = st / nx_, xOut = sx / nx_, mlOut = sm / nx_;
}

// Runs the march for the chosen flow pattern and then the summary. A return of 1 means nothing was
// computed and the outlet fields are as the caller set them.
int LDSegmentModel::Solve(int flowPattern, ErrLog& log)
{
    // The outlet temperatures are tested too, although the march replaces them, so a diverged
    // solve is turned away here.
    const bool finite = std::isfinite(tlIn) && std::isfinite(tlOut) && std::isfinite(taIn) && std::isfinite(taOut);
    if (!finite || tlIn > 300.0 || tlIn < -30.0) {
        std::printf("-----------incorrect inlet LD temperature, no update --------------\n");
        return 1;
    }
    // Any pattern other than parallel or cross runs as counter flow, and so does cross flow when
    // no grid has been allocated.
    if (flowPattern == -1)
        Parallel();
    else if (flowPattern == 0 && !gtl_.empty())
        Cross(log);
    else
        Counter();
    Summarise();
    return 0;
}

// ---- LiqDessicant002 ----------------------------------------------------------

LiqDessicant002::LiqDessicant002()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    // With eight rows the base class leaves out the surface equations; Teff and HUMeff come from
    // the segment model instead.
    SetResidualCount(8);
    params_[FlowPattern].Define('i', kNoUnit, "FlowPattern", "flow pattern: 1: counter; 0:cross; -1: parallel");
    params_[YNumSegs].Define('i', kNoUnit, "YNumSegs", "number of segments in the height direction");
    params_[XNumSegs].Define('i', kNoUnit, "XNumSegs", "number of segments in the length direction");
    params_[WETFRAC].Define('d', kNoUnit, "WETFRAC ", "fraction of wet surface area");
    // Counter flow, 100 segments in height and 1 in length. The loop relies on FlowPattern,
    // YNumSegs and XNumSegs being consecutive indices, and sets the integer and the floating value
    // alike.
    const int defaults[] = {1, 100, 1};
    for (int i = 0; i < 3; ++i) {
        params_[FlowPattern + i].IntValue = defaults[i];
        params_[FlowPattern + i].Value = defaults[i];
    }
    params_[WETFRAC].Value = 1.0;
    Define(Xout, 't', kNoUnit, "Xout", "outlet salt concentration");
    Define(Teff, 'o', kFahrenheit, "Teff", "effective surface temperature of the solution [F]");
    Define(HUMeff, 'o', kHumidity, "HUMeff", "effective surface humidity ratio [F]");
}

std::string LiqDessicant002::GetTitle() const
{
    return "EVAPCOOL\tLIQUID DESSICANT DESCRITIZED COOLING MODEL";
}

int LiqDessicant002::LetCoefficients()
{
    LiqDessicant001::LetCoefficients();
    // The segment model sets the outlet concentration between solves.
    V(Xout).SetFixed(true);
    // XNumSegs counts only for cross flow, so a zero there is accepted for the other patterns.
    const bool cross = I(FlowPattern) == 0;
    if (!model_.SetUp(I(YNumSegs), I(XNumSegs), cross)) {
        GetLog().RaiseError("LiqDessicant002::LetCoefficients",
                            Identity() + ": YNumSegs " + std::to_string(I(YNumSegs)) +
                                (cross ? " and XNumSegs " + std::to_string(I(XNumSegs)) : std::string()) +
                                " must be 1 or more");
        return -1;
    }
    model_.type = I(1);
    return 0;
}

// Runs the segment model on the solved inlet state and converts its outlet into the effectiveness
// and concentration held fixed in the next solve. NTU is an input here, unlike in the base class,
// where it may be the derived value.
int LiqDessicant002::UpdateModel(int)
{
    double tolerance = 0.001;
    if (UpdateCounter == 0) previousEffect_ = 0.0;
    if (UpdateCounter > 10) tolerance = 0.01;
    LDSegmentModel& m = model_;
    m.ntu = V(NTU).Value;
    m.pressure = V(PATM).Value;
    m.le = V(Le).Value;
    m.wetFraction = params_[WETFRAC].Value;
    m.type = I(1);
    // The solved outlets are passed along because Solve tests them for being finite before it
    // overwrites them.
    m.tlIn = V(TLin).Value, m.tlOut = V(TLout).Value;
    m.taIn = V(Tairin).Value, m.taOut = V(Tairout).Value;
    m.waIn = V(Humin).Value, m.waOut = V(Humout).Value;
    m.xIn = V(Xin).Value, m.xOut = V(Xout).Value;
    // Air and solution flows are converted by the same factor, so the ratio of the two that drives
    // the march is unaffected.
    m.mlIn = V(MASSFLOWLIQIN).Value * kKgsPerLbh, m.mlOut = V(MASSFLOWLIQOUT).Value * kKgsPerLbh;
    m.haIn = AirEnthalpy_LD(m.taIn, m.waIn), m.haOut = AirEnthalpy_LD(m.taOut, m.waOut);
    m.ma = V(Mfairin).Value * kKgsPerLbh;
    if (m.Solve(I(FlowPattern), GetLog()) != 0) {
        GetLog().RaiseError("LiqDessicant002::UpdateModel",
                            Identity() + ": the solution enters at " + std::to_string(m.tlIn) +
                                " F, outside -30 .. 300 F: the exchanger is not rated");
        return -1;
    }
    const double p = V(PATM).Value;
    const double hin = FluidEnthalpy(V(Tairin).Value, V(Humin).Value, p, 0, 2);
    // Forms the effectiveness with the enthalpy functions of row 0, so that row reproduces the
    // model's outlet: enthalpies of 30 in, 24 out and 20 at equilibrium give 0.6.
    double e = (FluidEnthalpy(m.taOut, m.waOut, p, 0, 2) - hin) /
               (EquilAirEnthalpy_LD(type_, V(TLin).Value, V(Xin).Value, p) - hin);
    SolvVariable& eff = V(EFFECTH);
    // An undefined effectiveness (no driving difference) keeps the last one.
    if (!std::isfinite(e)) e = eff.Value;
    // Keeps the value within the variable's bounds before it is fixed as an input.
    e = std::clamp(e, eff.Lower, eff.Upper);
    V(HUMeff).Value = m.meanW;
    V(Teff).Value = m.tEff;
    V(Xout).Value = m.xOut;
    eff.Value = e;
    for (int i : {int(HUMeff), int(Teff), int(Xout), int(EFFECTH)}) V(i).SetFixed(true);
    // TLout remains an unknown; the model's value only serves as a starting guess, offered after
    // the initialized mark is cleared.
    V(TLout).SetInitialized(false);
    V(TLout).SetGuess(m.tlOut);
    int result = 0;
    // The test is on the absolute change of effectiveness. From the twelfth pass the new value is
    // averaged with the previous one, and the averaged value is what gets remembered.
    if (std::fabs(previousEffect_ - e) > tolerance) {
        if (UpdateCounter > 10) eff.Value = 0.5 * (e + previousEffect_);
        result = 1;
    }
    ++UpdateCounter;
    previousEffect_ = eff.Value;
    return result;
}

// ---- LDMixer001 ---------------------------------------------------------------

LDMixer001::LDMixer001()
{
    TypeID = kTypeNumber;
    LetRecords(std::span(vars_).first(18), std::span(params_).first(1));
    // Rows 0 to 4 are left to ConcMixer001; rows 5 to 8 are set in this class.
    SetResidualCount(9);
    params_[0].Define('i', kNoUnit, "LD", "liquid dessicant ID");
    params_[0].IntValue = 0;
    params_[0].Value = 0.0;
    const struct {
        int i;
        UnitType unit;
        const char* key;
        const char* description;
    } rows[] = {
        {T0L, kFahrenheit, "T0", "temperature at branch 0 [F]"},
        {T1L, kFahrenheit, "T1", "temperature at branch 1 [F]"},
        {TtotL, kFahrenheit, "Ttot", "temperature of the total stream [F]"},
        {Ratio2To1, kNoUnit, "Ratio2To1", "mass flow ratio of branch 1 to branch 0"},
    };
    for (const auto& r : rows) {
        V(r.i).Define('r', r.unit, r.key, r.description);
        // Practically unlimited in both directions, so temperatures below 0 F are allowed.
        V(r.i).SetBounds(false, -1e20, 1e20, 0.1);
    }
}

std::string LDMixer001::GetTitle() const
{
    return "MIXER OR SPLITTER WITH CONCENTRATION CHAGNE; LIQUID DESICCANT MIXER/SPLITTER";
}

// Port 0 is the total stream, and ports 1 and 2 are branches 0 and 1. Other numbers return -1
// without touching the arguments.
int LDMixer001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    static constexpr int kPorts[3][4] = {{Ft, Pt, TtotL, Xt}, {F0, P0, T0L, X0}, {F1, P1, T1L, X1}};
    if (port < 0 || port > 2) return -1;
    massFlow = kPorts[port][0], pressure = kPorts[port][1], temperature = kPorts[port][2], fraction = kPorts[port][3];
    return 0;
}

// Uses the same table as the inlets because the unit can mix or split, so a port may serve in
// either direction.
int LDMixer001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    return GetInPortIDs(port, massFlow, pressure, temperature, fraction);
}

// Adds three rows that tie each stream's enthalpy to its temperature and concentration, and one
// for the flow ratio, after the base rows are in place.
int LDMixer001::CalcResiduals()
{
    const int r = ConcMixer001::CalcResiduals();
    Residual[5] = V(H0).Value - Enthalpy_LD(type_, V(T0L).Value, V(X0).Value);
    Residual[6] = V(H1).Value - Enthalpy_LD(type_, V(T1L).Value, V(X1).Value);
    Residual[7] = V(Ht).Value - Enthalpy_LD(type_, V(TtotL).Value, V(Xt).Value);
    // Written as a product so that a zero flow in branch 0 needs no division; a ratio of 2 with F0
    // = 50 balances at F1 = 100.
    Residual[8] = V(Ratio2To1).Value * V(F0).Value - V(F1).Value;
    return r;
}

// Continues after the base class's rows and must keep the order branch 0, branch 1, total, ratio
// used in CalcResiduals.
int LDMixer001::GetPartials(PartialMatrix& partials)
{
    const int r = ConcMixer001::GetPartials(partials);
    auto set = [&](int var, double value) { partials.SetPartial(V(var).CurrentIndex, value); };
    const int streams[3][3] = {{H0, T0L, X0}, {H1, T1L, X1}, {Ht, TtotL, Xt}};
    for (const auto& s : streams) {
        // The enthalpy is differenced numerically, with steps of 0.1 F and 0.001 in concentration;
        // h is the shared base point.
        const double t = V(s[1]).Value, x = V(s[2]).Value, h = Enthalpy_LD(type_, t, x);
        set(s[0], 1.0);
        set(s[1], -(Enthalpy_LD(type_, t + 0.1, x) - h) / 0.1);
        set(s[2], -(Enthalpy_LD(type_, t, x + 0.001) - h) / 0.001);
        partials.NextEquation();
    }
    set(Ratio2To1, V(F0).Value);
    set(F0, V(Ratio2To1).Value);
    set(F1, -1.0);
    partials.NextEquation();
    return r;
}

int LDMixer001::SelfGuess()
{
    // The solution type is read first because the enthalpy guesses below depend on it.
    type_ = params_[0].IntValue;
    V(Ratio2To1).SetGuess(1.0);
    // Streams with known temperature and concentration get an enthalpy guess before the base class
    // makes its own; the others are passed over.
    const int streams[3][3] = {{H0, T0L, X0}, {H1, T1L, X1}, {Ht, TtotL, Xt}};
    for (const auto& s : streams)
        if (Known(V(s[2])) && Known(V(s[1]))) V(s[0]).SetGuess(Enthalpy_LD(type_, V(s[1]).Value, V(s[2]).Value));
    return ConcMixer001::SelfGuess();
}
