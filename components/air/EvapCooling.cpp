/*
 * Models a moist air stream passing a wetted surface, as residual equations and their partial
 * derivatives for an equation solver. The base class writes the air rows, and a virtual pair of
 * methods supplies row 0, so a derived class changes the effectiveness law without touching the
 * rest. LetCoefficients has to run first, because it settles how many air rows exist; residuals
 * and partials must then list the rows in the same order. One derived class advances the medium's
 * water and temperature between solves, and another appends three rows for a fluid that sets the
 * surface temperature.
 */
#include "components/air/EvapCooling.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "base/ErrLog.h"
#include "components/SecondLaw.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "numerics/RootFinders.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using refrigerant::kBtuPerHour;
using refrigerant::kBtuPerLb;
using refrigerant::kFahrenheit;
using refrigerant::kLbPerHour;
using refrigerant::kPsia;
using refrigerant::kPsid;
using refrigerant::Known;
using refrigerant::Unit;

namespace {

constexpr int kAir = 0;
// These are the increments for one-sided difference quotients of the property functions. Each
// quotient has to divide by the same step it added to the argument.
constexpr double kTStep = 0.1;    // F
constexpr double kPStep = 0.1;    // psia
constexpr double kRHStep = 0.001;
const UnitType kHumidity = Unit(541);  // lb water / lb dry air
const UnitType kPound = Unit(334);
const UnitType kSecond = Unit(633);


}  // namespace

// ---- EvapCooling001 -----------------------------------------------------------

EvapCooling001::EvapCooling001()
{
    TypeID = kTypeNumber;
    NeverReduced = true;
    // Thirteen variables against six rows leave seven to be given, the same seven that SelfGuess
    // asks for.
    UseRecords(13, 2, 6);
    params_[0].Define('i', kNoUnit, "TYPE", "type of evaporative cooling, [-]");
    params_[1].Define('i', kNoUnit, "HUMEQUA", "not use RH during iteration; 1: Not usd; others: use");
    params_[1].IntValue = 0;
    params_[1].Value = 0.0;
    DefineVariable(EFFECT, 'g', kNoUnit, "EFFECTH", "enthalpy transfer effectiveness");
    DefineVariable(EFFECTS, 'g', kNoUnit, "EFFECTS", "sensible heat transfer effectiveness");
    DefineVariable(Ts, 'g', kFahrenheit, "Ts", "media surface temperature [F]");
    DefineVariable(Mfairin, 'g', kLbPerHour, "Mfairin", "entering wet-air mass flow rate [lb/h]");
    DefineVariable(Tairin, 'g', kFahrenheit, "Tairin", "air inlet temperature [F]");
    DefineVariable(Humin, 'g', kHumidity, "Humin", "air inlet humidity ratio", 0.0, 1.0);
    DefineVariable(Tairout, 'r', kFahrenheit, "Tairout", "air outlet temperature [F]");
    DefineVariable(Humout, 'r', kHumidity, "Humout", "air outlet humidity ratio", 0.0, 1.0);
    DefineVariable(PATM, 'i', kPsia, "PATM", "atmospheric pressure [psia]");
    DefineVariable(Q, 'r', kBtuPerHour, "Q", "total heat and mass transfer rate [Btu/h]");
    DefineVariable(RHin, 'r', kNoUnit, "RHin", "air inlet relative humidity", 0.0, 1e20);
    DefineVariable(RHout, 'r', kNoUnit, "RHout", "air outlet relative humidity", 0.0, 1e20);
    DefineVariable(WEVAPRATE, 'r', kLbPerHour, "WEVAPRATE", "water evaporation rate [lb/h]");
}

// Publishes just the leading part of the fixed arrays. Derived constructors call it again with
// larger counts, and the records that the base constructor defined stay in place. The counts may
// not exceed the array sizes, 19 variables and 10 parameters, since std::span::first has no
// defined result beyond them.
void EvapCooling001::UseRecords(int variables, int parameters, int equations)
{
    LetRecords(std::span(vars_).first(static_cast<std::size_t>(variables)),
               std::span(params_).first(static_cast<std::size_t>(parameters)));
    SetResidualCount(equations);
}

void EvapCooling001::DefineVariable(int i, char kind, const UnitType& unit, const char* key,
                                    const char* description, double lower, double upper, bool computed)
{
    V(i).Define(kind, unit, key, description);
    V(i).SetBounds(computed, lower, upper, 0.1);
}

std::string EvapCooling001::GetTitle() const
{
    return "EVAPCOOL\tEVAPORATIVE COOLING";
}

// Must run before residuals or partials are asked for, because humEqua_ decides which rows they
// write. With HUMEQUA 1, two rows and two unknowns go together: the base class falls from 6 rows
// to 4, and a derived class with 9 falls to 7.
int EvapCooling001::LetCoefficients()
{
    humEqua_ = I(1) == 1;
    if (humEqua_) {
        SetResidualCount(GetResidualCount() - 2);
        V(RHin).SetFixed(true);
        V(RHout).SetFixed(true);
    }
    return 0;
}

int EvapCooling001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0) return -1;
    massFlow = Mfairin;
    pressure = PATM;
    temperature = Tairin;
    fraction = Humin;
    return 0;
}

// The outlet hands out the inlet's own flow and pressure indices, so no row is needed to equate
// them.
int EvapCooling001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0) return -1;
    massFlow = Mfairin;
    pressure = PATM;
    temperature = Tairout;
    fraction = Humout;
    return 0;
}

// The last argument of the property calls tells what the humidity argument is: 1 goes with a
// relative humidity, 0 with a humidity ratio. Swapping them would still compile, as both are plain
// doubles.
double EvapCooling001::H(double T, double rh) const
{
    return FluidEnthalpy(T, rh, V(PATM).Value, kAir, 1);
}

double EvapCooling001::RH(double T, double w) const
{
    return FluidRH(T, w, V(PATM).Value, kAir, 0);
}

double EvapCooling001::Wsat(double T) const
{
    return FluidHumidityRatio(T, 1.0, V(PATM).Value, kAir, 1);
}

// The step scales with the inlet humidity: 0.008 gives 0.00008, and below 0.0001 the floor of
// 0.000001 takes over. The outlet row uses this same inlet-based step.
double EvapCooling001::HumidityStep() const
{
    // Dry air would make a step of 0 and a partial of 0/0.
    return std::max(0.01 * V(Humin).Value, 1e-6);
}

void EvapCooling001::EffectivenessResidual()
{
    const double m = V(Mfairin).Value;
    Residual[0] = (H(V(Ts).Value, 1.0) - H(V(Tairin).Value, V(RHin).Value)) * m * V(EFFECT).Value - V(Q).Value;
}

// Fills row 0 without calling NextEquation; AirPartials does that, and an override must leave it
// to AirPartials too. Flow, effectiveness and Q enter linearly and have exact entries, while
// temperature, humidity and pressure go through the property functions and are differenced. PATM
// acts on both enthalpies, hence the difference of two slopes.
void EvapCooling001::EffectivenessPartials(PartialMatrix& partials)
{
    const double m = V(Mfairin).Value, e = V(EFFECT).Value;
    const double ts = V(Ts).Value, ti = V(Tairin).Value, rhi = V(RHin).Value;
    const double hs = H(ts, 1.0), hi = H(ti, rhi);
    const double p = V(PATM).Value;
    const double dhsP = (FluidEnthalpy(ts, 1.0, p + kPStep, kAir, 1) - hs) / kPStep;
    const double dhiP = (FluidEnthalpy(ti, rhi, p + kPStep, kAir, 1) - hi) / kPStep;
    partials.SetPartial(V(Q).CurrentIndex, -1.0);
    partials.SetPartial(V(EFFECT).CurrentIndex, (hs - hi) * m);
    partials.SetPartial(V(Mfairin).CurrentIndex, (hs - hi) * e);
    partials.SetPartial(V(Ts).CurrentIndex, m * e * (H(ts + kTStep, 1.0) - hs) / kTStep);
    partials.SetPartial(V(Tairin).CurrentIndex, -e * m * (H(ti + kTStep, rhi) - hi) / kTStep);
    partials.SetPartial(V(RHin).CurrentIndex, -e * m * (H(ti, rhi + kRHStep) - hi) / kRHStep);
    partials.SetPartial(V(PATM).CurrentIndex, m * e * (dhsP - dhiP));
}

// In the full form the rows chain: row 0 ties Q to the effectiveness, row 1 gives Tairout, row 2
// then RHout, row 4 Humout and row 5 the evaporation rate. A derived class that replaces row 0
// changes where this chain starts.
void EvapCooling001::AirResiduals()
{
    const double m = V(Mfairin).Value;
    const double ts = V(Ts).Value, ti = V(Tairin).Value, to = V(Tairout).Value;
    const double wi = V(Humin).Value, wo = V(Humout).Value;
    EffectivenessResidual();
    // With Ts 60, Tairin 90 and EFFECTS 0.8 this gives Tairout = 60 - (-30)(0.2) = 66, so the air
    // covers 0.8 of the 30 degrees to the surface. EFFECTS 1 would bring it to Ts.
    Residual[1] = ts - (ts - ti) * (1.0 - V(EFFECTS).Value) - to;
    Residual[2] = (H(to, V(RHout).Value) - H(ti, V(RHin).Value)) * m - V(Q).Value;
    if (!humEqua_) {
        Residual[3] = RH(ti, wi) - V(RHin).Value;
        Residual[4] = RH(to, wo) - V(RHout).Value;
        Residual[5] = (wo - wi) * m - V(WEVAPRATE).Value;
    } else {
        // The evaporation row moves up to position 3 so that the rows stay contiguous; LatentHX001
        // places its own rows right after it.
        Residual[3] = (wo - wi) * m - V(WEVAPRATE).Value;
        // The relative humidities follow the humidity ratios one evaluation late.
        V(RHin).Value = RH(ti, wi);
        // These writes come after rows 0 and 2 have read the old values. AirPartials does not
        // refresh them and works with whatever RHin and RHout hold when it is called.
        V(RHout).Value = RH(to, wo);
    }
}

int EvapCooling001::CalcResiduals()
{
    AirResiduals();
    return 0;
}

// Writes the rows in the order of AirResiduals and closes each with NextEquation, the last one
// included, so a caller can go on with its own rows at once. A row added, dropped or moved in one
// of the two methods needs the same change in the other.
void EvapCooling001::AirPartials(PartialMatrix& partials)
{
    const double m = V(Mfairin).Value;
    const double ts = V(Ts).Value, ti = V(Tairin).Value, to = V(Tairout).Value;
    const double wi = V(Humin).Value, wo = V(Humout).Value;
    const double rhi = V(RHin).Value, rho = V(RHout).Value, p = V(PATM).Value;
    const double es = V(EFFECTS).Value;
    const double dw = HumidityStep();

    EffectivenessPartials(partials);
    partials.NextEquation();

    partials.SetPartial(V(Tairout).CurrentIndex, -1.0);
    partials.SetPartial(V(EFFECTS).CurrentIndex, ts - ti);
    // Row 1 expands to Ts EFFECTS + Tairin (1 - EFFECTS) - Tairout, which is why these entries are
    // exact and need no difference step.
    partials.SetPartial(V(Ts).CurrentIndex, es);
    partials.SetPartial(V(Tairin).CurrentIndex, 1.0 - es);
    partials.NextEquation();

    const double hi = H(ti, rhi), ho = H(to, rho);
    partials.SetPartial(V(Q).CurrentIndex, -1.0);
    partials.SetPartial(V(Mfairin).CurrentIndex, ho - hi);
    partials.SetPartial(V(Tairin).CurrentIndex, -m * (H(ti + kTStep, rhi) - hi) / kTStep);
    partials.SetPartial(V(RHin).CurrentIndex, -m * (H(ti, rhi + kRHStep) - hi) / kRHStep);
    partials.SetPartial(V(Tairout).CurrentIndex, m * (H(to + kTStep, rho) - ho) / kTStep);
    partials.SetPartial(V(RHout).CurrentIndex, m * (H(to, rho + kRHStep) - ho) / kRHStep);
    partials.SetPartial(V(PATM).CurrentIndex, m * ((FluidEnthalpy(to, rho, p + kPStep, kAir, 1) - ho) -
                                                   (FluidEnthalpy(ti, rhi, p + kPStep, kAir, 1) - hi)) /
                                                  kPStep);
    partials.NextEquation();

    if (!humEqua_) {
        // One lambda serves inlet and outlet, taking the indices of a temperature, a humidity
        // ratio and a relative humidity. It closes its own row, so the order of the two calls
        // below sets the order of rows 3 and 4.
        auto rhRow = [&](int t, int w, int rh) {
            const double tv = V(t).Value, wv = V(w).Value, r = RH(tv, wv);
            partials.SetPartial(V(rh).CurrentIndex, -1.0);
            partials.SetPartial(V(t).CurrentIndex, (RH(tv + kTStep, wv) - r) / kTStep);
            partials.SetPartial(V(w).CurrentIndex, (RH(tv, wv + dw) - r) / dw);
            partials.SetPartial(V(PATM).CurrentIndex, (FluidRH(tv, wv, p + kPStep, kAir, 0) - r) / kPStep);
            partials.NextEquation();
        };
        rhRow(Tairin, Humin, RHin);
        rhRow(Tairout, Humout, RHout);
    }
    // This row is written in both forms, as row 5 or as row 3, so it stays outside the condition.
    partials.SetPartial(V(WEVAPRATE).CurrentIndex, -1.0);
    partials.SetPartial(V(Mfairin).CurrentIndex, wo - wi);
    partials.SetPartial(V(Humout).CurrentIndex, m);
    partials.SetPartial(V(Humin).CurrentIndex, -m);
    partials.NextEquation();
}

int EvapCooling001::GetPartials(PartialMatrix& partials)
{
    AirPartials(partials);
    return 0;
}

// Gives up before setting any guess if one of the seven inputs is not known. The rest follows in
// dependency order: Tairout from the sensible effectiveness, Humout from Tairout at an assumed
// relative humidity of 0.9, then the values built on both. The inlet enthalpy is taken from Humin
// rather than RHin, which is itself still to be guessed here.
int EvapCooling001::SelfGuess()
{
    for (int i : {EFFECT, EFFECTS, Ts, Mfairin, Tairin, Humin, PATM})
        if (!Known(V(i))) return -1;
    const double p = V(PATM).Value, ts = V(Ts).Value, ti = V(Tairin).Value, wi = V(Humin).Value;
    const double m = V(Mfairin).Value;
    const double hi = FluidEnthalpy(ti, wi, p, kAir, 0);
    const double hs = H(ts, 1.0);
    const double to = ts - (ts - ti) * (1.0 - V(EFFECTS).Value);
    const double wo = FluidHumidityRatio(to, 0.9, p, kAir, 1);
    V(Tairout).SetGuess(to);
    V(Humout).SetGuess(wo);
    V(Q).SetGuess((hs - hi) * m * V(EFFECT).Value);
    V(RHout).SetGuess(RH(to, wo));
    V(RHin).SetGuess(RH(ti, wi));
    V(WEVAPRATE).SetGuess((wo - wi) * m);
    return 0;
}

// ---- EvapCooling002 -----------------------------------------------------------

EvapCooling002::EvapCooling002()
{
    TypeID = kTypeNumber;
    // Redefines variable 0 alone; the base constructor has already run and set up the others.
    DefineVariable(EFFECT, 'g', kNoUnit, "EFFECTW", "mass transfer effectiveness");
}

// AirResiduals reaches this through the virtual call. With Ws 0.011, Humin 0.005 and effectiveness
// 0.5, Humout is 0.011 - 0.006 * 0.5 = 0.008. Q no longer appears in row 0, so the enthalpy
// balance of row 2 is what determines it.
void EvapCooling002::EffectivenessResidual()
{
    const double ws = Wsat(V(Ts).Value);
    Residual[0] = ws - (ws - V(Humin).Value) * (1.0 - V(EFFECT).Value) - V(Humout).Value;
}

void EvapCooling002::EffectivenessPartials(PartialMatrix& partials)
{
    const double ts = V(Ts).Value, e = V(EFFECT).Value, p = V(PATM).Value;
    const double ws = Wsat(ts);
    // Ws appears twice in the row, as Ws - Ws (1 - e), so its net factor is e. The PATM entry
    // below carries the same factor.
    partials.SetPartial(V(Ts).CurrentIndex, e * (Wsat(ts + kTStep) - ws) / kTStep);
    partials.SetPartial(V(Humin).CurrentIndex, 1.0 - e);
    partials.SetPartial(V(EFFECT).CurrentIndex, ws - V(Humin).Value);
    partials.SetPartial(V(Humout).CurrentIndex, -1.0);
    partials.SetPartial(V(PATM).CurrentIndex, e * (FluidHumidityRatio(ts, 1.0, p + kPStep, kAir, 1) - ws) / kPStep);
}

// ---- EvapCoolTrans001 ---------------------------------------------------------

EvapCoolTrans001::EvapCoolTrans001()
{
    TypeID = kTypeNumber;
    TransientCount = 1;
    Running = 1;
    // The row count stays at 6 although six variables are added: no equation is written for them,
    // and they are given or set between steps.
    UseRecords(19, 10, 6);
    struct Row {
        int index;
        const char* key;
        const char* description;
    };
    const Row rows[] = {
        {MATERIALWEIGHT, "MATERIALWEIGHT", "weight of the medium material [lbm]"},
        {INIWATERWEIGHT, "INIWATERWEIGHT", "water weight held at the start [lbm]"},
        {ENDWATERWEIGHT, "ENDWATERWEIGHT", "water weight at which the run ends [lbm]"},
        {CPMATERIAL, "CPMATERIAL", "specific heat of the material [Btu/lbm/R]"},
        {DTMAX, "DTMAX", "largest change of the media temperature in one time step [F]"},
        {DWMAX, "DWMAX", "water weight to evaporate in one time step [lbm]"},
        {DRUMWEIGHT, "DRUMWEIGHT", "drum weight [lbm]"},
        {CPDRUM, "CPDRUM", "specific heat of the drum [Btu/lbm/R]"},
    };
    for (const Row& r : rows) params_[r.index].Define('d', kNoUnit, r.key, r.description);
    // A drum weight and specific heat of 0 leave the drum out of the stored heat unless the input
    // gives them.
    params_[DRUMWEIGHT].Value = 0.0;
    params_[CPDRUM].Value = 0.0;
    DefineVariable(EXTRAHEATLOSS, 'r', kBtuPerHour, "EXTRAHEATLOSS", "further heat drawn from the medium [Btu/h]");
    DefineVariable(EXTRAWATERLOSS, 'r', kBtuPerHour, "EXTRAWATERLOSS",
                   "further water loss of the medium, used as [lbm/h]");
    V(EXTRAHEATLOSS).SetGuess(0.0);
    V(EXTRAWATERLOSS).SetGuess(0.0);
    DefineVariable(vINIWATERWEIGHT, 'o', kPound, "vINIWATERWEIGHT", "water weight at the beginning of the step [lb]",
                   0.0);
    DefineVariable(vENDWATERWEIGHT, 'o', kPound, "vENDWATERWEIGHT", "water weight at the end of the step [lb]", 0.0);
    DefineVariable(vTIMESTEP, 'r', kSecond, "vTIMESTEP", "length of the step [s]", 0.0);
    DefineVariable(TOTTIME, 'o', kSecond, "TOTTIME", "total time run [s]", 0.0);
}

std::string EvapCoolTrans001::GetTitle() const
{
    return "EVAPCOOL\tTRANSIENT HEAT AND MASS TRANSFER";
}

int EvapCoolTrans001::LetCoefficients()
{
    EvapCooling002::LetCoefficients();
    // The medium's temperature is a state of the time steps: the solve of a
    // step never moves it.
    if (V(Ts).Value == Parameter::kUnsetDouble || !std::isfinite(V(Ts).Value)) {
        GetLog().RaiseError("EvapCoolTrans001::LetCoefficients",
                            Identity() + ": Ts, the medium's starting temperature, is not given");
        return -1;
    }
    V(Ts).SetFixed(true);
    V(TOTTIME).Value = 0.0;
    V(TOTTIME).SetFixed(true);
    // Has to be read before the SetFixed call below, which would make a step length that was not
    // given look like a given one.
    fixedStep_ = V(vTIMESTEP).Fixed;
    if (!fixedStep_) {
        V(vTIMESTEP).Value = 0.0;
        V(vTIMESTEP).SetFixed(true);
    }
    // Both weights start at INIWATERWEIGHT because NextStep takes its starting water from
    // vENDWATERWEIGHT, the end of the step before.
    V(vINIWATERWEIGHT).Value = V(vENDWATERWEIGHT).Value = P(INIWATERWEIGHT);
    V(vINIWATERWEIGHT).SetFixed(true);
    V(vENDWATERWEIGHT).SetFixed(true);
    return 0;
}

namespace {

// The medium's stored energy over a step [Btu]; the last evaluation's end
// temperature and water weight are the step's.
struct StepBalance {
    // Start water in lb and start temperature in F, heat capacity of the dry parts in Btu/F, then
    // heat loss in Btu/h and water loss in lb/h. The step dt is therefore in hours.
    double w0, t0, storage, qt, mt;
    double dt = 0.0, t1 = 0.0, w1 = 0.0;
    // Returns the fall in stored energy less the heat drawn off, which is zero when the end
    // temperature and the step length fit together. Each call also records its trial values: with
    // w0 10, mt 2 and dt 0.5, w1 becomes 9.
    double At(double t1In, double dtIn)
    {
        t1 = t1In;
        dt = dtIn;
        w1 = w0 - dt * mt;
        return w0 * EvapCoolTrans001::WaterEnthalpy(t0) - w1 * EvapCoolTrans001::WaterEnthalpy(t1) +
               storage * (t0 - t1) - dt * qt;
    }
};

// The two callbacks search the same balance along different unknowns. This one keeps dt and varies
// the end temperature; OfStepLength keeps t1 and varies dt. The user pointer must be a StepBalance
// whose other unknown is already set.
double OfEndTemperature(double t1, void* user)
{
    auto* b = static_cast<StepBalance*>(user);
    return b->At(t1, b->dt);
}

double OfStepLength(double dt, void* user)
{
    auto* b = static_cast<StepBalance*>(user);
    return b->At(b->t1, dt);
}

}  // namespace

// Uses the loss rates of the step just solved to find the medium's state for the next one. It
// first solves for the end temperature at a chosen step length; if that fails or moves too far on
// a variable step, it fixes the temperature change and solves for the length. It returns -1 with
// RepeatRequest 1 when the search it depends on fails.
int EvapCoolTrans001::NextStep()
{
    RepeatRequest = 0;
    const double w0 = V(vENDWATERWEIGHT).Value;
    // The test looks at the water left by the previous step, so a step may carry the weight below
    // ENDWATERWEIGHT before the run is seen to be over.
    if (w0 <= P(ENDWATERWEIGHT)) {
        Running = 0;
        V(vTIMESTEP).Value = 0.0;
        V(vTIMESTEP).SetFixed(true);
    } else {
        Running = 1;
    }
    V(vINIWATERWEIGHT).Value = w0;
    V(vINIWATERWEIGHT).SetFixed(true);

    // Storage adds the dry parts: 20 lb at 0.4 plus a drum of 10 lb at 0.1 makes 9 Btu/F. Q counts
    // as a loss because it is the enthalpy the air gains.
    StepBalance b{w0, V(Ts).Value, P(MATERIALWEIGHT) * P(CPMATERIAL) + P(DRUMWEIGHT) * P(CPDRUM),
                  V(Q).Value + V(EXTRAHEATLOSS).Value, V(WEVAPRATE).Value + V(EXTRAWATERLOSS).Value};
    const double t0 = b.t0;
    bool limit = false;
    if (fixedStep_) {
        // The variable is in seconds while the rates are per hour, so 1800 becomes 0.5.
        b.dt = V(vTIMESTEP).Value / 3600.0;
    } else if (std::fabs(b.mt) > 1e-8) {
        // With DWMAX 0.5 lb and a loss of 2 lb/h the step is 0.25 h. The absolute value keeps the
        // length positive when the medium takes up water.
        b.dt = std::fabs(P(DWMAX) / b.mt);
    } else if (std::fabs(b.qt) > 1e-8) {
        // Nothing evaporates: the step is the one in which the medium's
        // temperature moves by DTMAX.
        limit = true;
    } else {
        GetLog().RaiseWarning("EvapCoolTrans001::NextStep",
                              Identity() + ": neither heat nor water leaves the medium: a step of length 0");
        // Returns with Ts, the water weight and TOTTIME unchanged.
        V(vTIMESTEP).Value = 0.0;
        V(vTIMESTEP).SetFixed(true);
        return 0;
    }

    // Only this step's searches decide whether it failed.
    const int earlier = HXErrLog.ErrFlag;
    if (!limit) {
        // Cleared so that a nonzero flag after the search can be put down to the search itself.
        HXErrLog.ErrFlag = 0;
        Zbrent(0.0, 500.0, &OfEndTemperature, 1e-4, &b);
        if (HXErrLog.ErrFlag != 0) {
            // A given step length may not be altered, so a failed search ends the step here. A
            // variable step still has the other search to fall back on.
            if (fixedStep_) {
                HXErrLog.ClearError("EvapCoolTrans001:: Iteration1", "");
                RepeatRequest = 1;
                return -1;
            }
            HXErrLog.ClearError("EvapCoolTrans001:: Iteration0", "");
            limit = true;
        } else if (!fixedStep_ && std::fabs(b.t1 - t0) > P(DTMAX)) {
            // With Ts at 80 and DTMAX 2, an end temperature of 75 has moved by 5, so the step is
            // solved again from the temperature side.
            limit = true;
        }
    }
    if (limit) {
        // The sign of the heat loss picks the direction: from 80 with DTMAX 2 the end is 78 when
        // heat leaves and 82 when it enters. The search then looks for a length between 0 and 1
        // hour, and the end water weight follows from that length instead of DWMAX.
        b.t1 = b.qt >= 0.0 ? t0 - P(DTMAX) : t0 + P(DTMAX);
        HXErrLog.ErrFlag = 0;
        Zbrent(0.0, 1.0, &OfStepLength, 1e-4, &b);
        if (HXErrLog.ErrFlag != 0) {
            HXErrLog.ClearError("EvapCoolTrans001:: Iteration1", "");
            RepeatRequest = 1;
            return -1;
        }
    }
    // Puts back the flag that stood before the searches, so an error raised earlier elsewhere is
    // not lost.
    HXErrLog.ErrFlag = earlier;
    // The new state is stored after the searches have succeeded, so a return of -1 leaves Ts, the
    // end weight and TOTTIME as they were.
    V(vENDWATERWEIGHT).Value = b.w1;
    V(Ts).Value = b.t1;
    V(vTIMESTEP).Value = b.dt * 3600.0;
    V(TOTTIME).Value += b.dt * 3600.0;
    // The casts give the list one element type, since Ts belongs to a different enum from the
    // other three.
    for (int i : {int(vENDWATERWEIGHT), int(Ts), int(vTIMESTEP), int(TOTTIME)}) V(i).SetFixed(true);
    return 0;
}

// ---- LatentHX001 --------------------------------------------------------------

LatentHX001::LatentHX001()
{
    TypeID = kTypeNumber;
    // Nine rows are the six air rows plus three for side 0. Variables from 13 on have a different
    // meaning here than in EvapCoolTrans001.
    UseRecords(19, 6, 9);
    params_[Effect_Form].Define('i', kNoUnit, "Effect_Form", "heat exchanger formulas, 0 = twophase");
    params_[SINGL_TWOSIDES].Define('i', kNoUnit, "SINGL_TWOSIDES", "if not 0, both sides single-phase");
    params_[FLDID_0].Define('i', kNoUnit, "FLDID_0",
                            "-1: refrigerant 0; -2: refrigerant 1; 0: air; 1: water; 2: propylene glycol-water; "
                            "3: ethylene glycol-water; 4: sodium  chloride-water; 5: calcium chloride-water; "
                            "6: methyl alcohol-water; 7: ethyl alcohol-water mixture");
    params_[WEIGHTR0].Define('d', kNoUnit, "WEIGHTR0", "mixture weight ratio (concentration) of side 0");
    for (int i : {SINGL_TWOSIDES, FLDID_0}) {
        params_[i].IntValue = 0;
        params_[i].Value = 0.0;
    }
    params_[WEIGHTR0].Value = 0.0;
    DefineVariable(Mr0, 'r', kLbPerHour, "Mr0", "mass flow rate of side 0 [lb/h]", 0.0);
    DefineVariable(DP0, 'g', kPsid, "DP0", "pressure drop of side 0 [psid]", 0.0, 10000.0);
    DefineVariable(P0_IN, 'r', kPsia, "P0_IN", "entering pressure of side 0 [psia]", 0.0, 100000.0, true);
    DefineVariable(P0_OUT, 'r', kPsia, "P0_OUT", "exit pressure of side 0 [psia]", 0.0, 100000.0);
    DefineVariable(H0_IN, 'r', kBtuPerLb, "H0_IN", "entering enthalpy of side 0 [Btu/lb]");
    DefineVariable(H0_OUT, 'r', kBtuPerLb, "H0_OUT", "exit enthalpy of side 0 [Btu/lb]", -1e20, 1e20, true);
}

std::string LatentHX001::GetTitle() const
{
    return "LATENTHEX\tLATENT HEAT EXCHAGNER CONSIDERING HEAT AND MASS TRANSFER.";
}

int LatentHX001::LetCoefficients()
{
    // Needed for more than the row count: it also sets humEqua_, from which AirRows works out
    // where the side 0 rows begin.
    EvapCooling002::LetCoefficients();
    SubstanceCode0 = I(FLDID_0);
    // This is a warning and not a failure: the method still returns 0. Codes outside 1 to 7 do not
    // trigger it.
    if (SubstanceCode0 >= 1 && SubstanceCode0 <= 7 && !SinglePhase())
        GetLog().RaiseWarning("LatentHX001::LetCoefficients",
                              Identity() + ": side 0 is a coolant (FLDID_0 " + std::to_string(SubstanceCode0) +
                                  "), which has no saturation state: it needs SINGL_TWOSIDES 1");
    return 0;
}

// Guards the dereference of FluidObject0 in Side0, so residuals, partials and guesses call it
// before they use the fluid.
bool LatentHX001::FluidReady()
{
    if (FluidObject0 != nullptr) return true;
    FluidObjectNotReady("LatentHX001");
    return false;
}

// In two-phase mode the enthalpy is ignored and pressure alone sets the temperature; GetPartials
// relies on this when it leaves out the H0_IN entry.
double LatentHX001::SurfaceT(double p, double h)
{
    const refrigerant::EnglishFluid side = Side0();
    if (SinglePhase()) return side.Tph(p, h);
    return side.Tdew(p);
}

int LatentHX001::CalcResiduals()
{
    if (!FluidReady()) return -1;
    AirResiduals();
    // The side rows start at 6, or at 4 with HUMEQUA 1.
    const int k = AirRows();
    Residual[k] = V(P0_IN).Value - V(P0_OUT).Value - V(DP0).Value;
    // What the air gains, side 0 loses: entering at 110, leaving at 100 with a flow of 100 gives
    // -1000, which balances Q = 1000.
    Residual[k + 1] = (V(H0_OUT).Value - V(H0_IN).Value) * V(Mr0).Value + V(Q).Value;
    Residual[k + 2] = V(Ts).Value - SurfaceT(V(P0_IN).Value, V(H0_IN).Value);
    return 0;
}

int LatentHX001::GetPartials(PartialMatrix& partials)
{
    if (!FluidReady()) return -1;
    AirPartials(partials);
    // AirPartials has already moved on to the next row, so this starts the pressure-drop row
    // directly.
    partials.SetPartial(V(P0_IN).CurrentIndex, 1.0);
    partials.SetPartial(V(P0_OUT).CurrentIndex, -1.0);
    partials.SetPartial(V(DP0).CurrentIndex, -1.0);
    partials.NextEquation();
    const double m = V(Mr0).Value;
    partials.SetPartial(V(Mr0).CurrentIndex, V(H0_OUT).Value - V(H0_IN).Value);
    partials.SetPartial(V(H0_OUT).CurrentIndex, m);
    partials.SetPartial(V(H0_IN).CurrentIndex, -m);
    partials.SetPartial(V(Q).CurrentIndex, 1.0);
    partials.NextEquation();
    const double p = V(P0_IN).Value, h = V(H0_IN).Value, t = SurfaceT(p, h);
    partials.SetPartial(V(Ts).CurrentIndex, 1.0);
    // The minus sign comes from the row, Ts minus the surface temperature. Steps are 0.1 psia here
    // and 0.1 Btu/lb for the enthalpy.
    partials.SetPartial(V(P0_IN).CurrentIndex, -(SurfaceT(p + 0.1, h) - t) / 0.1);
    if (SinglePhase()) partials.SetPartial(V(H0_IN).CurrentIndex, -(SurfaceT(p, h + 0.1) - t) / 0.1);
    partials.NextEquation();
    return 0;
}

// Side 0 can be guessed from Ts even if the air side lacked an input, so a failed air guess does
// not stop it; its result is still what the caller receives.
int LatentHX001::SelfGuess()
{
    const int r = EvapCooling002::SelfGuess();
    if (!Known(V(Ts))) return r;
    if (!FluidReady()) return -1;
    const refrigerant::EnglishFluid side = Side0();
    const double ts = V(Ts).Value;
    double h1 = 0.0, h2 = 0.0;
    if (!SinglePhase()) {
        // The two-phase guess needs no given pressure: it takes saturation at Ts for both ends and
        // assumes no pressure drop.
        const double ps = side.Psat(ts);
        V(P0_IN).SetGuess(ps);
        V(P0_OUT).SetGuess(ps);
        V(DP0).SetGuess(0.0);
        h1 = side.Hx(ps, 0.2);
        h2 = side.Hx(ps, 1.0);
    } else {
        // A liquid's pressure cannot be found from Ts, so without P0_IN side 0 gets no guesses.
        // Otherwise the exit is assumed 10 F warmer than the entry, as when side 0 cools the air.
        if (!Known(V(P0_IN))) return r;
        V(P0_OUT).SetGuess(V(P0_IN).Value);
        V(DP0).SetGuess(0.0);
        h1 = side.Hliq(V(P0_IN).Value, ts);
        h2 = side.Hliq(V(P0_IN).Value, ts + 10.0);
    }
    V(H0_IN).SetGuess(h1);
    V(H0_OUT).SetGuess(h2);
    return r;
}

void EvapCooling001::CheckSolvedState(int run)
{
    // Written as a negated comparison so that a NaN flow is skipped along with zero and negative
    // ones.
    if (!(V(Mfairin).Value > 0.0)) return;
    // The sensible direction (the air may gain enthalpy as it cools, by the
    // water it takes up): from the air to the surface when it enters warmer.
    const double ts = V(Ts).Value;
    // Air entering at 90 over a surface at 60 gives a driving difference of +30. The surface is
    // passed with the same temperature at both ends because the model holds it uniform.
    secondlaw::CheckExchanger(*this, run, V(Tairin).Value - ts, {V(Tairin).Value, V(Tairout).Value, "the air"},
                              {ts, ts, "the wetted surface"});
}
