/*
 * Joins two streams into one by balances of mass, humidity and energy, for air or a coolant. The
 * first model keeps the enthalpies as unknowns: the merger base supplies the flow and energy rows,
 * and the rows added here tie enthalpy, temperature, relative humidity and humidity ratio together
 * at the one pressure PATM. The second mixes temperatures by mass, so its residuals and partials
 * need no property call. LetCoefficients has to run first, because it caches the substance and
 * settles the row count that residuals and partials must both follow. ProcessOutputs fills in the
 * quantities that no row solves for.
 */
#include "components/air/AirMixer.h"

#include <string>

#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using refrigerant::kBtuPerLb;
using refrigerant::kFahrenheit;
using refrigerant::kPsia;
using refrigerant::Known;
using refrigerant::MixedValue;
using refrigerant::Unit;

namespace {
// Forward-difference steps for the slopes in GetPartials, in the units of the variable they move:
// F, relative humidity, humidity ratio and psia.
constexpr double kTStep = 0.1;
constexpr double kRHStep = 0.001;
// Humidity ratios of moist air are often near 0.01, so this step moves such a value by about one
// percent; the 0.1 used for temperature would swamp it.
constexpr double kWStep = 1e-4;
constexpr double kPStep = 0.1;
const UnitType kHumidity = Unit(541);
}  // namespace

AirMixer001::AirMixer001()
{
    TypeID = kTypeNumber;
    // 19 variables (indices 0 to WBOUT = 18), 2 parameters and 9 rows; the counts must follow the
    // enum and CalcResiduals.
    UseRecords(19, 2, 9);
    params_[0].Define('i', kNoUnit, "Substance",
                      "0: air; 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  "
                      "chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water "
                      "mixture");
    params_[1].Define('i', kNoUnit, "HUMEQUA", "not use RH during iteration; 1: Not usd; others: use");
    // Both fields are set because they are read separately: AirMixer001 tests IntValue for 1,
    // AirMixer002 tests Value for -1. The default of 0 keeps the relative humidity rows.
    params_[1].IntValue = 0;
    params_[1].Value = 0.0;
    DefineVariable(PATM, kPsia, "PATM", "reference air pressure [psia]", false, -1e20, 'g');
    DefineVariable(TIN1, kFahrenheit, "TIN1", "entering temperature at inlet 1 [F]", false, -1e20);
    DefineVariable(WIN1, kHumidity, "WIN1", "entering specific humidity at inlet 1", false, -1e20);
    DefineVariable(TIN2, kFahrenheit, "TIN2", "entering temperature at inlet 2 [F]", false, -1e20);
    DefineVariable(WIN2, kHumidity, "WIN2", "entering specific humidity at inlet 2", true, -1e20);
    DefineVariable(TOUT, kFahrenheit, "TOUT", "exit temperature [F]", false, -1e20);
    DefineVariable(WOUT, kHumidity, "WOUT", "exit specific humidity", true, -1e20);
    DefineVariable(RHIN1, kNoUnit, "RHIN1", "entering relative humidity at inlet 1 [lb/lb]", false, -1e20);
    DefineVariable(RHIN2, kNoUnit, "RHIN2", "entering relative humidity at inlet 2", true, -1e20);
    DefineVariable(RHOUT, kNoUnit, "RHOUT", "exit relative humidity", true, -1e20);
    DefineVariable(WB1, kFahrenheit, "WB1", "entering wet bulb at inlet 1 [F]", false, -1e20, 'o');
    DefineVariable(WB2, kFahrenheit, "WB2", "entering wet bulb at inlet 2 [F]", true, -1e20, 'o');
    DefineVariable(WBOUT, kFahrenheit, "WBOUT", "exit wet bulb [F]", true, -1e20, 'o');
}

std::string AirMixer001::GetTitle() const
{
    return "MIXER\tCOOLANT OR AIR MIXER";
}


int AirMixer001::LetCoefficients()
{
    substance_ = params_[0].IntValue;
    humEqua_ = params_[1].IntValue == 1;
    if (humEqua_) {
        // Three unknowns leave together with the three rows 6 to 8, so the balance of unknowns and
        // equations is kept when the count drops from 9 to 6.
        for (int i : {RHIN1, RHIN2, RHOUT}) V(i).SetFixed(true);
        SetResidualCount(6);
    }
    return 0;
}

// Both inlets and the outlet hand out the same PATM index, which is why no row balances pressure.
// A port other than 0 or 1 returns -1 and leaves the references untouched.
int AirMixer001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0 && port != 1) return -1;
    massFlow = port == 0 ? M1 : M2;
    pressure = PATM;
    temperature = port == 0 ? TIN1 : TIN2;
    fraction = port == 0 ? WIN1 : WIN2;
    return 0;
}

int AirMixer001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0) return -1;
    massFlow = MO;
    pressure = PATM;
    temperature = TOUT;
    fraction = WOUT;
    return 0;
}

// The closing 1 goes with a relative humidity as second argument; SelfGuess calls the same
// function with a humidity ratio and 0.
double AirMixer001::H(double T, double rh) const
{
    return FluidEnthalpy(T, rh, V(PATM).Value, substance_, 1);
}

double AirMixer001::RH(double T, double w) const
{
    return FluidRH(T, w, V(PATM).Value, substance_, 0);
}

// Works from the inlets to the outlet, since later guesses read earlier ones. Without a known PATM
// it gives up with -1, as the property calls below all need a pressure. An inlet whose temperature
// or humidity is unknown is skipped.
int AirMixer001::SelfGuess()
{
    SolvVariable& p = V(PATM);
    if (!Known(p)) return -1;
    // A free pressure outside 10 to 18 psia is replaced before it reaches the property functions:
    // 1 becomes 14.6, while a fixed 9 stays 9.
    if ((p.Value > 18.0 || p.Value < 10.0) && !p.Fixed) p.Value = 14.6;
    const double pa = p.Value;
    if (Known(V(TIN1)) && Known(V(WIN1))) {
        V(H1).SetGuess(FluidEnthalpy(V(TIN1).Value, V(WIN1).Value, pa, substance_, 0));
        V(RHIN1).SetGuess(RH(V(TIN1).Value, V(WIN1).Value));
    }
    if (Known(V(TIN2)) && Known(V(WIN2))) {
        V(H2).SetGuess(FluidEnthalpy(V(TIN2).Value, V(WIN2).Value, pa, substance_, 0));
        V(RHIN2).SetGuess(RH(V(TIN2).Value, V(WIN2).Value));
    }
    // Called after the inlet enthalpies are guessed, so that the base finds them in place, and
    // before the flows are read, so that its flow guesses count.
    const int r = MergerMrH002::SelfGuess();
    const double m1 = V(M1).Value, m2 = V(M2).Value;
    // Without flow there is nothing to weigh the inlets by.
    if (m1 + m2 > 0.0) {
        // Mass-weighted mean: 300 lb/h at 80 F and 100 lb/h at 60 F give (6000 + 24000) / 400 = 75
        // F.
        if (Known(V(TIN1)) && Known(V(TIN2))) V(TOUT).SetGuess((m2 * V(TIN2).Value + m1 * V(TIN1).Value) / (m1 + m2));
        if (Known(V(WIN1)) && Known(V(WIN2))) V(WOUT).SetGuess((m2 * V(WIN2).Value + m1 * V(WIN1).Value) / (m1 + m2));
    }
    if (Known(V(TOUT)) && Known(V(WOUT))) V(RHOUT).SetGuess(RH(V(TOUT).Value, V(WOUT).Value));
    return r;
}

// The base fills rows 0 and 1, this method the rest. Rows 3 to 5 read the stored relative
// humidities, so they are evaluated before the HUMEQUA branch overwrites those.
int AirMixer001::CalcResiduals()
{
    MergerMrH002::CalcResiduals();
    const double m1 = V(M1).Value, m2 = V(M2).Value, mo = V(MO).Value;
    Residual[2] = m2 * V(WIN2).Value + m1 * V(WIN1).Value - mo * V(WOUT).Value;
    Residual[3] = H(V(TIN1).Value, V(RHIN1).Value) - V(H1).Value;
    Residual[4] = H(V(TIN2).Value, V(RHIN2).Value) - V(H2).Value;
    Residual[5] = H(V(TOUT).Value, V(RHOUT).Value) - V(HO).Value;
    const double rh1 = RH(V(TIN1).Value, V(WIN1).Value);
    const double rh2 = RH(V(TIN2).Value, V(WIN2).Value);
    const double rho = RH(V(TOUT).Value, V(WOUT).Value);
    if (!humEqua_) {
        Residual[6] = rh1 - V(RHIN1).Value;
        Residual[7] = rh2 - V(RHIN2).Value;
        Residual[8] = rho - V(RHOUT).Value;
    } else {
        // The next evaluation's enthalpy rows read these: one evaluation late.
        V(RHIN1).Value = rh1;
        V(RHIN2).Value = rh2;
        V(RHOUT).Value = rho;
    }
    return 0;
}

// Rows are emitted in the order of CalcResiduals. The base has to close its two rows first, and
// each NextEquation moves on by one, so a row added or dropped here needs the same change there.
int AirMixer001::GetPartials(PartialMatrix& partials)
{
    MergerMrH002::GetPartials(partials);
    const double m1 = V(M1).Value, m2 = V(M2).Value, mo = V(MO).Value;
    partials.SetPartial(V(M1).CurrentIndex, V(WIN1).Value);
    partials.SetPartial(V(WIN1).CurrentIndex, m1);
    partials.SetPartial(V(M2).CurrentIndex, V(WIN2).Value);
    partials.SetPartial(V(WIN2).CurrentIndex, m2);
    partials.SetPartial(V(MO).CurrentIndex, -V(WOUT).Value);
    partials.SetPartial(V(WOUT).CurrentIndex, -mo);
    partials.NextEquation();
    const double p = V(PATM).Value;
    // Row h(T, RH) - h: -1 for the enthalpy itself, forward differences for the rest. H reads the
    // pressure from PATM and cannot be shifted, so the pressure slope calls FluidEnthalpy directly
    // at p + 0.1.
    auto enthalpyRow = [&](int h, int t, int rh) {
        const double tv = V(t).Value, r = V(rh).Value, h0 = H(tv, r);
        partials.SetPartial(V(h).CurrentIndex, -1.0);
        partials.SetPartial(V(t).CurrentIndex, (H(tv + kTStep, r) - h0) / kTStep);
        partials.SetPartial(V(rh).CurrentIndex, (H(tv, r + kRHStep) - h0) / kRHStep);
        partials.SetPartial(V(PATM).CurrentIndex, (FluidEnthalpy(tv, r, p + kPStep, substance_, 1) - h0) / kPStep);
        partials.NextEquation();
    };
    enthalpyRow(H1, TIN1, RHIN1);
    enthalpyRow(H2, TIN2, RHIN2);
    enthalpyRow(HO, TOUT, RHOUT);
    // Stops after six rows, matching the count that LetCoefficients set for this mode.
    if (humEqua_) return 0;
    // Same pattern for RH(T, W) - RH: the temperature slope holds the humidity ratio constant, and
    // the pressure slope again goes past the RH helper.
    auto rhRow = [&](int rh, int t, int w) {
        const double tv = V(t).Value, wv = V(w).Value, r0 = RH(tv, wv);
        partials.SetPartial(V(rh).CurrentIndex, -1.0);
        partials.SetPartial(V(t).CurrentIndex, (RH(tv + kTStep, wv) - r0) / kTStep);
        partials.SetPartial(V(w).CurrentIndex, (RH(tv, wv + kWStep) - r0) / kWStep);
        partials.SetPartial(V(PATM).CurrentIndex, (FluidRH(tv, wv, p + kPStep, substance_, 0) - r0) / kPStep);
        partials.NextEquation();
    };
    rhRow(RHIN1, TIN1, WIN1);
    rhRow(RHIN2, TIN2, WIN2);
    rhRow(RHOUT, TOUT, WOUT);
    return 0;
}

int AirMixer001::ProcessOutputs()
{
    const double p = V(PATM).Value;
    const int pairs[3][3] = {{WB1, TIN1, WIN1}, {WB2, TIN2, WIN2}, {WBOUT, TOUT, WOUT}};
    for (const auto& q : pairs) {
        V(q[0]).Value = AirWetBulb(V(q[1]).Value, V(q[2]).Value, p, 0);
        // Fixed, so that a value computed after the solve does not count as an unknown.
        V(q[0]).SetFixed(true);
    }
    return 0;
}

// ---- AirMixer002 --------------------------------------------------------------

AirMixer002::AirMixer002()
{
    TypeID = kTypeNumber;
    params_[1].Define('i', kNoUnit, "HUMEQUA", "not used for now");
    DefineVariable(H1, kBtuPerLb, "H_in1", "enthalpy", false, -1e20, 'o');
    DefineVariable(H2, kBtuPerLb, "H_in2", "enthalpy", false, -1e20, 'o');
    DefineVariable(HO, kBtuPerLb, "H_out", "enthalpy", true, -1e20, 'o');
    DefineVariable(RHIN1, kNoUnit, "RHIN1", "entering relative humidity at inlet 1", false, -1e20, 'o');
    DefineVariable(RHIN2, kNoUnit, "RHIN2", "entering relative humidity at inlet 2", true, -1e20, 'o');
    DefineVariable(RHOUT, kNoUnit, "RHOUT", "exit relative humidity", true, -1e20, 'o');
    SetResidualCount(3);
}

std::string AirMixer002::GetTitle() const
{
    return "MIXER\tCOOLANT OR AIR MIXER W REDUCED EQUATIONS";
}

// The base call may set the row count to 6 (HUMEQUA 1), so the count is set again after it.
int AirMixer002::LetCoefficients()
{
    const int r = AirMixer001::LetCoefficients();
    if (params_[1].Value == -1.0) {
        // Must come before Calculate, which does nothing while the count is other than 0.
        SetResidualCount(0);
        Calculate();
    } else {
        SetResidualCount(3);
    }
    return r;
}

// Direct mode only: with rows present the solver owns the outlet and this returns at once.
int AirMixer002::Calculate()
{
    if (GetResidualCount() != 0) return 0;
    const double m1 = V(M1).Value, m2 = V(M2).Value;
    // Written as a negated comparison so that a NaN flow also raises the warning.
    if (!(m1 + m2 > 0.0))
        GetLog().RaiseWarning("AirMixer002::Calculate",
                              Identity() + ": no flow enters: the outlet takes the mean of the inlet states");
    const double values[3] = {m1 + m2, MixedValue(m1, V(TIN1).Value, m2, V(TIN2).Value),
                              MixedValue(m1, V(WIN1).Value, m2, V(WIN2).Value)};
    const int targets[3] = {MO, TOUT, WOUT};
    for (int i = 0; i < 3; ++i) {
        V(targets[i]).Value = values[i];
        // The outlet is now a result and has no row of its own, so it must not stay an unknown.
        V(targets[i]).SetFixed(true);
    }
    return 0;
}

int AirMixer002::CalcResiduals()
{
    if (GetResidualCount() == 0) return 0;
    const double m1 = V(M1).Value, m2 = V(M2).Value, mo = V(MO).Value, to = V(TOUT).Value;
    Residual[0] = m2 + m1 - mo;
    Residual[1] = m2 * V(WIN2).Value + m1 * V(WIN1).Value - mo * V(WOUT).Value;
    // Uses the inlet flows instead of mo and is zero at the mass-weighted mean: with 300 lb/h at
    // 80 F, 100 lb/h at 60 F and To = 75 F it reads 15 * 100 - 5 * 300 = 0.
    Residual[2] = (to - V(TIN2).Value) * m2 + (to - V(TIN1).Value) * m1;
    return 0;
}

// Exact derivatives, since the three rows are products of the variables. In direct mode no row may
// be emitted, hence the early return.
int AirMixer002::GetPartials(PartialMatrix& partials)
{
    if (GetResidualCount() == 0) return 0;
    const double m1 = V(M1).Value, m2 = V(M2).Value, mo = V(MO).Value, to = V(TOUT).Value;
    partials.SetPartial(V(M1).CurrentIndex, 1.0);
    partials.SetPartial(V(M2).CurrentIndex, 1.0);
    partials.SetPartial(V(MO).CurrentIndex, -1.0);
    partials.NextEquation();
    partials.SetPartial(V(M1).CurrentIndex, V(WIN1).Value);
    partials.SetPartial(V(WIN1).CurrentIndex, m1);
    partials.SetPartial(V(M2).CurrentIndex, V(WIN2).Value);
    partials.SetPartial(V(WIN2).CurrentIndex, m2);
    partials.SetPartial(V(MO).CurrentIndex, -V(WOUT).Value);
    partials.SetPartial(V(WOUT).CurrentIndex, -mo);
    partials.NextEquation();
    partials.SetPartial(V(M1).CurrentIndex, to - V(TIN1).Value);
    partials.SetPartial(V(M2).CurrentIndex, to - V(TIN2).Value);
    partials.SetPartial(V(TIN1).CurrentIndex, -m1);
    partials.SetPartial(V(TIN2).CurrentIndex, -m2);
    partials.SetPartial(V(TOUT).CurrentIndex, m1 + m2);
    partials.NextEquation();
    return 0;
}

int AirMixer002::ProcessOutputs()
{
    AirMixer001::ProcessOutputs();
    const int r = Calculate();
    const int states[3][4] = {{RHIN1, TIN1, WIN1, H1}, {RHIN2, TIN2, WIN2, H2}, {RHOUT, TOUT, WOUT, HO}};
    for (const auto& s : states) {
        // Comes before the enthalpy, because H below reads the relative humidity just stored. The
        // columns of states are RH, T, W and enthalpy.
        V(s[0]).Value = RH(V(s[1]).Value, V(s[2]).Value);
        V(s[0]).SetFixed(true);
        V(s[3]).Value = H(V(s[1]).Value, V(s[0]).Value);
        V(s[3]).SetFixed(true);
    }
    return r;
}
