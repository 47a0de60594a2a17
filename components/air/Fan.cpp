/*
 * Models fans, pumps and blowers as equations for a simultaneous solver, with a direct calculation
 * for cases that need no iteration. Fan002 writes four balances: inlet volume flow, heating by the
 * power, outlet volume flow and pressure rise. Fan003, Fan004 and Fan005 reuse them and append
 * rows from index 4, while Fan001 stands apart with two rows. LetCoefficients must run first,
 * because it sets the substance, the head factor and the number of rows that the later calls rely
 * on. CalcResiduals and GetPartials must emit the same rows in the same order. An empty Residual
 * marks the direct mode, in which results are written as fixed values.
 */
#include "components/air/Fan.h"

#include <cmath>
#include <sstream>

#include "base/DataFileReader.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using refrigerant::Known;
using refrigerant::SetDirectOutput;
using refrigerant::Unit;

namespace {

constexpr UnitType kLbH = Unit(482);
constexpr UnitType kInH2O = Unit(16);
constexpr UnitType kF = Unit(33);
constexpr UnitType kFt3H = Unit(512);
constexpr UnitType kW = Unit(421);
constexpr UnitType kPsia = Unit(1);
constexpr UnitType kHumidityRatio = Unit(541);
constexpr UnitType kRpm = Unit(571);
constexpr UnitType kBtuLb = Unit(124);

// Property steps of the forward differences.
constexpr double kStepT = 0.1, kStepP = 0.1, kStepW = 0.001;

// The default range starts at zero, which suits flows, pressures and powers. Temperatures in F can
// be negative, so their records pass a range of their own.
void DefineVar(SolvVariable& v, char kind, const UnitType& unit, const char* key, const char* description,
               bool out, double lower = 0.0, double upper = 1e20)
{
    v.Define(kind, unit, key, description);
    v.SetBounds(out, lower, upper, 0.1);
}

// A negative CurrentIndex means the variable has no column in the current solve. The partials use
// this test to skip property calls whose slope nobody would read.
bool Solved(const SolvVariable& v) { return v.CurrentIndex >= 0; }

}  // namespace

// ---- Fan002 ---------------------------------------------------------------

Fan002::Fan002()
{
    // Inside Fan002's methods kTypeNumber is Fan002's own constant. Derived constructors run after
    // this one and assign TypeID again, so a test of TypeID against it singles out the plain fan.
    TypeID = kTypeNumber;
    Par(Substance).Define('i', kNoUnit, "Substance",
                          "-1: refrigerant 0; -2: refrigerant 1; 0: air; 1: water; 2: propylene glycol-water; 3: "
                          "ethylene glycol-water; 4: sodium  chloride-water; 5: calcium chloride-water; 6: methyl "
                          "alcohol-water; 7: ethyl alcohol-water mixture");
    Par(HeatRatio).Define('d', kNoUnit, "HeatRatio", "ratio of power to heat the stream");
    Par(HeatRatio).Value = 1.0;
    DefineVar(V(mass_flow_rate), 'r', kLbH, "mass_flow_rate",
              "mass flow rate [lbm/h]; for air, it is dry air mass flow", true);
    DefineVar(V(HEAD), 'r', kInH2O, "HEAD", "static head, [inH2O] for air stream", true);
    DefineVar(V(Tin), 'g', kF, "Tin", "entering fluid temperature, [F]", false, -1000.0, 20000.0);
    DefineVar(V(Tout), 'r', kF, "Tout", "exit fluid temperature, [F]", true, -1000.0, 20000.0);
    DefineVar(V(vol_flow_rate_in), 'g', kFt3H, "vol_flow_rate_in", "ent volumetric flow rate, [ft^3/h]", false);
    DefineVar(V(Power), 'r', kW, "Power", "Power consumption, [W]", true);
    DefineVar(V(PIN), 'g', kPsia, "PIN", "entering pressure, [psia]", false);
    DefineVar(V(POUT), 'r', kPsia, "POUT", "exit pressure, [psia]", false);
    DefineVar(V(W), 'i', kHumidityRatio, "W",
              "entering mixture fraction, for example, specific humdity of air, [lbh20/lbda]", false);
    DefineVar(V(vol_flow_rate_out), 'r', kFt3H, "vol_flow_rate_out", "ext volumetric flow rate, [ft^3/h]", false);
    DefineVar(V(TWB), 'o', kF, "TWB",
              "alternative air wet bulb input (attribute-i): IF 0.0 < Input <0.05, HUMIDITY RATIO; IF "
              "0.05<=Input<=1, RELATIVE HUMIDITY; IF >1 or =<0, WET BULB TEMP OF AIR ENTERING THE HEAT "
              "EXCHANGER (F)",
              true);
    // Eleven variables and two parameters are visible for the plain fan. Derived constructors call
    // UseRecords again to expose a longer stretch of the same arrays, so a new variable must come
    // after the existing ones.
    UseRecords(11, 2);
    SetResidualCount(4);
}

void Fan002::UseRecords(int variables, int parameters)
{
    // The spans point into the member arrays and copy nothing. The counts must not exceed the
    // array sizes, which is a precondition of span::first.
    LetRecords(std::span<SolvVariable>(vars_).first(static_cast<std::size_t>(variables)),
               std::span<Parameter>(params_).first(static_cast<std::size_t>(parameters)));
}

std::string Fan002::GetTitle() const
{
    return "SIMPLE FAN OR PUMP MODEL, DIRECTLY INPUT FLOW RATE AND POWER CONSUMPTION, DP";
}

// Logs the message with the component's index and name and returns -1, so a caller can report and
// leave in one statement.
int Fan002::Fail(const std::string& where, const std::string& message)
{
    std::ostringstream text;
    text << "component " << GetComponentIndex() << " (" << GetName() << "): " << message;
    GetLog().RaiseError(where, text.str());
    return -1;
}

// Compares the work done on the flow with the heat equivalent of the power. It only warns, and the
// result stays zero either way.
int Fan002::UpdateModel(int)
{
    // One warning per object is enough: the flag stays set, and later updates skip the comparison.
    if (warnedEfficiency_) return 0;
    // k_ turns HEAD into psi, so the product is psi ft3/h before conversion. For example, 60000
    // ft3/h against 1 inH2O, about 0.0361 psi, gives roughly 2170 psi ft3/h, or about 400 Btu/h.
    const double work = PSIFT3toBTU(V(vol_flow_rate_in).Value * k_ * V(HEAD).Value);  // Btu/h
    const double power = heatFactor_ * V(Power).Value;
    // Zero or negative work is not judged. The small relative margin keeps rounding from raising a
    // warning at an efficiency of exactly 1.
    if (work > 0.0 && work > power * (1.0 + 1e-9)) {
        std::ostringstream text;
        text << "component " << GetComponentIndex() << " (" << GetName() << "): the flow work " << work
             << " Btu/h exceeds the power " << power << " Btu/h, an efficiency above 1";
        GetLog().RaiseWarning(ClassName() + "::UpdateModel", text.str());
        warnedEfficiency_ = true;
    }
    return 0;
}

// The inlet and outlet ports hand out the same mass flow and W records. Conservation of both
// across the fan therefore needs no equation; only pressure and temperature differ between the
// ports.
int Fan002::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0) return -1;
    massFlow = mass_flow_rate;
    pressure = PIN;
    temperature = Tin;
    fraction = W;
    return 0;
}

int Fan002::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0) return -1;
    massFlow = mass_flow_rate;
    pressure = POUT;
    temperature = Tout;
    fraction = W;
    return 0;
}

// The specific volume or cp: a refrigerant is vapour above its dew point
// (at the stream's concentration W), its properties those of the fluid's
// own concentration.
double Fan002::StreamProperty(bool transport, double T, double w, double P)
{
    // Codes from zero up go to the fluid functions, negative codes to a refrigerant object. The
    // transport flag chooses the result: true gives cp, false gives specific volume.
    if (substance_ >= 0)
        return transport ? FluidCp(T, w, P, substance_, 0) : FluidSpecVolume(T, w, P, substance_, 0);
    const auto side = Side0();
    // The failure value comes back as an ordinary number, so callers have to check the result
    // before dividing by it or trusting a balance built on it.
    if (!side) return kOutsideLibFailed;
    const double dew = side->At(w).Tdew(P);
    // The quality is either 1 or 0, never between, so a two-phase stream is not represented. The
    // comparison with the dew point is strict: a stream exactly at that temperature is treated as
    // liquid.
    const TXP state{T, T > dew ? 1.0 : 0.0, P};
    return transport ? side->Cp(state) : side->V(state);
}

double Fan002::StreamSpecVolume(double T, double w, double P) { return StreamProperty(false, T, w, P); }

double Fan002::StreamCp(double T, double w, double P) { return StreamProperty(true, T, w, P); }

// Validates the substance, settles the unit of HEAD, turns a TWB input into W and decides between
// the direct and the solved mode. Fan003 and Fan004 call it before they read their curves, and
// their own row count then replaces the one left here.
int Fan002::LetCoefficients()
{
    const std::string where = ClassName() + "::LetCoefficients";
    const int s = Par(Substance).IntValue;
    // A code the system has no fluid object for would fail the linking
    // without a word: say which record is wrong.
    if (s < -2 || s > 7) return Fail(where, "Substance " + std::to_string(s) + " is none of -2 .. 7");
    // The property calls of this class read this member, not the parameter, so a changed Substance
    // takes effect only when LetCoefficients runs again.
    substance_ = s;
    if (s == 0) {
        // For air HEAD is in inches of water and the pressures are in psia, so the pressure
        // balance needs this factor.
        k_ = kPsiPerInH2O;
        SolvVariable& twb = V(TWB);
        if (TwbSetsW()) {
            if (twb.Value == Parameter::kUnsetDouble) return Fail(where, "TWB is an input without a value");
            // The size of the number decides its meaning: 65 is a wet bulb in F, 0.5 is a relative
            // humidity and 0.008 is a humidity ratio. Zero and negative values count as wet bulb
            // temperatures.
            const double x = twb.Value;
            // The builder stored the row's value in the record's unit (F)
            // already: a wet bulb given in C is converted once, there.
            if (x > 1.0 || x <= 0.0) {
                twb.Define('i', kF, "TWB", "WET BULB TEMP OF AIR ENTERING THE HEAT EXCHANGER [F]");
                twb.SetFixed(true);
            } else if (x > 0.049) {
                // This branch takes values above 0.049 up to and including 1.0.
                twb.Define('i', refrigerant::kDimensionless, "TWB", "IF 0.05<=Input<=1, RELATIVE HUMIDITY");
            } else {
                twb.Define('i', kHumidityRatio, "TWB", "IF 0.0 < Input <0.05, HUMIDITY RATIO");
            }
            // W follows from TWB at the current inlet pressure and temperature. Fixing it keeps it
            // out of the unknowns and also arms RefreshHumidity, which repeats this conversion as
            // the inlet state moves.
            V(W).Value = HumidityToW(V(PIN).Value, V(Tin).Value, twb.Value);
            V(W).SetFixed(true);
            // A wet bulb above the dry bulb or one of air drier than dry air
            // has no humidity ratio: say so rather than carry the sentinel.
            if (!(V(W).Value >= 0.0))
                return Fail(where, "TWB " + std::to_string(twb.Value) + " gives no humidity ratio at Tin " +
                                       std::to_string(V(Tin).Value) + " F and PIN " + std::to_string(V(PIN).Value) +
                                       " psia");
        }
    } else {
        // For the other substances HEAD enters the pressure balance unscaled, and so acts as a
        // pressure rise in psi.
        k_ = 1.0;
        SolvVariable& w = V(W);
        // Only the unit and the texts change. Passing the present Kind back in keeps whatever role
        // the record already had.
        w.Define(w.Kind, kNoUnit, "Concentration", "Mixture mass concentration [-]");
    }
    SubstanceCode0 = s;
    // A plain fan whose outlet volume flow is just an output can be worked out from inlet to
    // outlet without iteration, as can one in reduced mode. The rows must be dropped before
    // Calculate runs, because it fixes the outputs only when Residual is empty.
    if (TypeID == kTypeNumber && (V(vol_flow_rate_out).Kind == 'o' || ReducedMode)) {
        SetResidualCount(0);
        return Fan002::Calculate();
    }
    return 0;
}

// Keeps W in step with a TWB input while the solver moves Tin and PIN. Without it, a relative
// humidity of 0.5 would stay converted at the first inlet temperature. Returns true when there is
// nothing to refresh.
bool Fan002::RefreshHumidity()
{
    if (!(TwbSetsW() && V(W).Fixed && substance_ == 0)) return true;
    // The comparison below is written as a negation so that a NaN is refused as well as a negative
    // value.
    const double w = HumidityToW(V(PIN).Value, V(Tin).Value, V(TWB).Value);
    // A trial state whose humidity the property layer refuses keeps the
    // last humidity ratio and fails the evaluation.
    if (!(w >= 0.0)) return false;
    V(W).Value = w;
    return true;
}

// Gives the direct calculations a W to work with. When W is unknown, this also writes a guess into
// the record, so the call is not a pure read.
double Fan002::DirectHumidity()
{
    if (Known(V(W))) return V(W).Value;
    return V(W).SetGuess(FluidHumidityRatio(V(Tin).Value, 0.5, V(PIN).Value, substance_, 1));
}

// Fills rows 0 to 3, which every solved Fan002 descendant shares. All rows are written even when a
// property fails; the return value alone tells the solver that the state was bad.
int Fan002::PlainResiduals()
{
    // This has to come before W is read below, or the properties would belong to the previous
    // inlet state.
    const bool humid = RefreshHumidity();
    const double m = V(mass_flow_rate).Value, Ti = V(Tin).Value, To = V(Tout).Value;
    const double Pi = V(PIN).Value, Po = V(POUT).Value, w = V(W).Value;
    const double vi = StreamSpecVolume(Ti, w, Pi), vo = StreamSpecVolume(To, w, Po);
    const double ci = StreamCp(Ti, w, Pi), co = StreamCp(To, w, Po);
    Residual[0] = V(vol_flow_rate_in).Value - vi * m;
    // The heat taken up uses the mean of the inlet and outlet cp, so the exit temperature appears
    // both in the difference and in the property.
    Residual[1] = heatFactor_ * Par(HeatRatio).Value * V(Power).Value - 0.5 * (ci + co) * m * (To - Ti);
    Residual[2] = V(vol_flow_rate_out).Value - vo * m;
    // Linear in all its variables. With k_ equal to 1, a HEAD of 5 and an inlet of 15 psia, the
    // row is zero at an outlet of 20 psia.
    Residual[3] = k_ * V(HEAD).Value + Pi - Po;
    return (vi < 0.0 || vo < 0.0 || !humid) ? -1 : 0;
}

// In the direct mode there are no rows to fill, and writing to index 0 would run past the empty
// vector.
int Fan002::CalcResiduals()
{
    if (Residual.empty()) return 0;
    return PlainResiduals();
}

// Writes the derivatives of the four rows of PlainResiduals, in that order, with NextEquation
// closing each one. Balances are differentiated by hand and only the fluid properties by forward
// differences. A change to a residual must be repeated here.
int Fan002::GetPartials(PartialMatrix& partials)
{
    if (Residual.empty()) return 0;
    // The slopes must be taken at the same W as the residuals. The slopes for Tin and PIN then
    // hold that W constant.
    RefreshHumidity();
    const SolvVariable &vm = V(mass_flow_rate), &vTi = V(Tin), &vTo = V(Tout), &vPi = V(PIN), &vPo = V(POUT),
                       &vW = V(W);
    const double m = vm.Value, Ti = vTi.Value, To = vTo.Value, Pi = vPi.Value, Po = vPo.Value, w = vW.Value;
    const double HR = Par(HeatRatio).Value;
    const double vi = StreamSpecVolume(Ti, w, Pi), vo = StreamSpecVolume(To, w, Po);
    const double ci = StreamCp(Ti, w, Pi), co = StreamCp(To, w, Po);
    // The stepped property is evaluated only for a variable being solved; otherwise the slope is
    // zero and the call is saved. For example, a volume going from 13.3000 to 13.3025 ft3/lb over
    // a step of 0.1 F gives 0.025 per F.
    auto slope = [](bool solved, double base, auto&& f, double step) {
        return solved ? (f(step) - base) / step : 0.0;
    };
    const double dviT = slope(Solved(vTi), vi, [&](double d) { return StreamSpecVolume(Ti + d, w, Pi); }, kStepT);
    const double dviP = slope(Solved(vPi), vi, [&](double d) { return StreamSpecVolume(Ti, w, Pi + d); }, kStepP);
    const double dviW = slope(Solved(vW), vi, [&](double d) { return StreamSpecVolume(Ti, w + d, Pi); }, kStepW);
    const double dvoT = slope(Solved(vTo), vo, [&](double d) { return StreamSpecVolume(To + d, w, Po); }, kStepT);
    const double dvoP = slope(Solved(vPo), vo, [&](double d) { return StreamSpecVolume(To, w, Po + d); }, kStepP);
    const double dvoW = slope(Solved(vW), vo, [&](double d) { return StreamSpecVolume(To, w + d, Po); }, kStepW);
    const double dciT = slope(Solved(vTi), ci, [&](double d) { return StreamCp(Ti + d, w, Pi); }, kStepT);
    const double dciP = slope(Solved(vPi), ci, [&](double d) { return StreamCp(Ti, w, Pi + d); }, kStepP);
    const double dciW = slope(Solved(vW), ci, [&](double d) { return StreamCp(Ti, w + d, Pi); }, kStepW);
    const double dcoT = slope(Solved(vTo), co, [&](double d) { return StreamCp(To + d, w, Po); }, kStepT);
    const double dcoP = slope(Solved(vPo), co, [&](double d) { return StreamCp(To, w, Po + d); }, kStepP);
    const double dcoW = slope(Solved(vW), co, [&](double d) { return StreamCp(To, w + d, Po); }, kStepW);
    const double cbar = 0.5 * (ci + co), dT = To - Ti;

    partials.SetPartial(V(vol_flow_rate_in).CurrentIndex, 1.0);
    partials.SetPartial(vm.CurrentIndex, -vi);
    partials.SetPartial(vTi.CurrentIndex, -m * dviT);
    partials.SetPartial(vPi.CurrentIndex, -m * dviP);
    partials.SetPartial(vW.CurrentIndex, -m * dviW);
    partials.NextEquation();

    partials.SetPartial(V(Power).CurrentIndex, heatFactor_ * HR);
    partials.SetPartial(vm.CurrentIndex, -cbar * dT);
    // The product rule gives two terms: the temperature difference grows with Tout, and the outlet
    // cp, which has half the weight in the mean, changes with it.
    partials.SetPartial(vTo.CurrentIndex, -m * cbar - 0.5 * dcoT * m * dT);
    // The first term is positive because a warmer inlet shrinks the temperature difference that
    // the row subtracts.
    partials.SetPartial(vTi.CurrentIndex, m * cbar - 0.5 * dciT * m * dT);
    partials.SetPartial(vPi.CurrentIndex, -0.5 * dciP * m * dT);
    partials.SetPartial(vPo.CurrentIndex, -0.5 * dcoP * m * dT);
    // Both ends share one W, so the inlet and outlet cp slopes add up in a single entry.
    partials.SetPartial(vW.CurrentIndex, -0.5 * (dciW + dcoW) * m * dT);
    partials.NextEquation();

    partials.SetPartial(V(vol_flow_rate_out).CurrentIndex, 1.0);
    partials.SetPartial(vm.CurrentIndex, -vo);
    partials.SetPartial(vTo.CurrentIndex, -m * dvoT);
    partials.SetPartial(vPo.CurrentIndex, -m * dvoP);
    partials.SetPartial(vW.CurrentIndex, -m * dvoW);
    partials.NextEquation();

    partials.SetPartial(vPi.CurrentIndex, 1.0);
    // The coefficient is the same k_ as in the residual: the inches of water factor for air, 1
    // otherwise.
    partials.SetPartial(V(HEAD).CurrentIndex, k_);
    partials.SetPartial(vPo.CurrentIndex, -1.0);
    partials.NextEquation();
    return 0;
}

// Works from inlet to outlet in a fixed order: flow, exit temperature, exit pressure, then exit
// volume. The results go into d, and the variables stay untouched apart from a possible guess for
// W.
int Fan002::DirectCalculation(Direct& d)
{
    d = Direct{};
    d.dP = k_ * V(HEAD).Value;
    d.Pw = V(Power).Value;
    const double w = DirectHumidity();
    const double Ti = V(Tin).Value, Pi = V(PIN).Value;
    const double vi = StreamSpecVolume(Ti, w, Pi), ci = StreamCp(Ti, w, Pi);
    // A known mass flow takes precedence when both flows are known. The volume flow is then
    // derived from it, not checked against it.
    if (Known(V(mass_flow_rate))) {
        d.m = V(mass_flow_rate).Value;
        d.Vi = d.m * vi;
    } else if (Known(V(vol_flow_rate_in))) {
        // Written as a negation so that zero, a negative failure value and NaN are all stopped
        // before the division.
        if (!(vi > 0.0))
            return Fail(ClassName() + "::Calculate",
                        "the entering specific volume " + std::to_string(vi) + " ft3/lbm gives no mass flow");
        d.Vi = V(vol_flow_rate_in).Value;
        d.m = d.Vi / vi;
    }
    // Dividing by a flow near zero would give an absurd temperature. At 0.001 lb/h or less, or
    // without a usable cp, the stream leaves at its entering temperature.
    d.To = (d.m > 0.001 && ci > 0.0) ? Ti + heatFactor_ * d.Pw / (d.m * ci) : Ti;
    d.Po = Pi + d.dP;
    // The exit volume depends on both To and Po, so it has to come last.
    d.vo = StreamSpecVolume(d.To, w, d.Po);
    return 0;
}

int Fan002::Calculate()
{
    // The result is kept in a member because SelfGuess reads it after calling this method.
    Direct& d = last_;
    if (DirectCalculation(d) != 0) return -1;
    // The plain fan in direct mode fixes its outputs, and reduced mode uses SetDirectOutput. In
    // any other case only last_ is filled, so the unknowns of a running solve are not disturbed.
    if (Residual.empty() && TypeID == kTypeNumber) {
        const std::pair<int, double> outputs[] = {
            {vol_flow_rate_in, d.Vi}, {Tout, d.To}, {POUT, d.Po}, {vol_flow_rate_out, d.vo * d.m}};
        for (const auto& [i, x] : outputs) {
            V(i).Value = x;
            V(i).SetFixed(true);
        }
    } else if (ReducedMode) {
        SetDirectOutput(V(Power), d.Pw);
        SetDirectOutput(V(mass_flow_rate), d.m);
        SetDirectOutput(V(vol_flow_rate_in), d.Vi);
        SetDirectOutput(V(Tout), d.To);
        SetDirectOutput(V(POUT), d.Po);
    }
    return 0;
}

// Provides starting values from the direct calculation. It needs one known flow together with Tin,
// W and PIN, and otherwise leaves the other guesses alone without reporting an error.
int Fan002::SelfGuess()
{
    if (TwbSetsW()) {
        const double w = HumidityToW(V(PIN).Value, V(Tin).Value, V(TWB).Value);
        // A W fixed by TWB is overwritten directly, since it is a derived value and not an
        // unknown. In the other cases the number is offered only as a guess.
        if (V(W).Fixed && substance_ == 0) V(W).Value = w;
        else V(W).SetGuess(w);
    }
    if (!((Known(V(vol_flow_rate_in)) || Known(V(mass_flow_rate))) && Known(V(Tin)) && Known(V(W)) &&
          Known(V(PIN))))
        return 0;
    // A state that gives no mass flow leaves the guesses to others.
    if (Fan002::Calculate() != 0) return 0;
    // The qualified call above has just filled this. Naming Fan002 avoids dispatch to a derived
    // Calculate that does not write last_.
    const Direct& d = last_;
    V(HEAD).SetGuess(d.dP);
    V(POUT).SetGuess(V(PIN).Value + d.dP);
    V(Power).SetGuess(d.Pw);
    V(Tout).SetGuess(d.To);
    V(mass_flow_rate).SetGuess(d.m);
    V(vol_flow_rate_in).SetGuess(d.Vi);
    // The inlet volume flow serves as the starting value for the outlet one; the solver corrects
    // for the change of density.
    V(vol_flow_rate_out).SetGuess(d.Vi);
    return 0;
}

int Fan002::ProcessOutputs()
{
    // When TWB was not given, it is reported back from the inlet temperature, W and pressure.
    // Refrigerants have no such value and are left out.
    if (!TwbIsInput() && substance_ >= 0) {
        V(TWB).Value = MoistAirProperty(V(Tin).Value, V(W).Value, V(PIN).Value, 9, 2);
        V(TWB).SetFixed(true);
    }
    // Limits are applied after the solve, and only to values that are not fixed, so inputs pass
    // unchanged. Other results, such as Tout, are not recomputed from a limited value.
    auto clamp = [](SolvVariable& v, double lo, double hi) {
        if (v.Fixed) return;
        if (v.Value > hi) v.Value = hi;
        else if (v.Value < lo) v.Value = lo;
    };
    clamp(V(Power), Pmin_, Pmax_);
    clamp(V(HEAD), Hmin_, Hmax_);
    clamp(V(vol_flow_rate_out), Vmin_, Vmax_);
    clamp(V(vol_flow_rate_in), Vmin_, Vmax_);
    // The plain fan in direct mode is calculated afresh, so its outputs match the inputs as they
    // now stand.
    if (Residual.empty() && TypeID == kTypeNumber) return Fan002::Calculate();
    return 0;
}

// Evaluates the ten cubic terms in x and y held in entries 4 to 13. Entries 0 and 1 are the
// limits, and callers form the curve as entry 2 plus entry 3 times this sum. With r[4]=1, r[5]=2,
// r[8]=3, r[11]=4 and the rest zero, x=2 and y=5 give 1+4+15+40 = 60.
double Fan002::Poly(const std::array<double, 14>& r, double x, double y)
{
    return r[4] + r[5] * x + r[6] * x * x + r[7] * x * x * x + r[8] * y + r[9] * y * y + r[10] * y * y * y +
           r[11] * x * y + r[12] * x * x * y + r[13] * x * y * y;
}

// Must stay in step with Poly. The scale in entry 3 is not included, so callers multiply it in. In
// the example given for Poly the result is 2 + 4*5 = 22.
double Fan002::PolyDx(const std::array<double, 14>& r, double x, double y)
{
    return r[5] + 2.0 * r[6] * x + 3.0 * r[7] * x * x + r[11] * y + 2.0 * r[12] * x * y + r[13] * y * y;
}

// The same derivative with respect to y, again without the scale: 3 + 4*2 = 11 in the example
// given for Poly.
double Fan002::PolyDy(const std::array<double, 14>& r, double x, double y)
{
    return r[8] + 2.0 * r[9] * y + 3.0 * r[10] * y * y + r[11] * x + r[12] * x * x + 2.0 * r[13] * x * y;
}

namespace {

// C/D rows fill the flow-or-head array, W/X rows the power array; the last
// valid row of each pair wins.
class CoefficientSink : public datafile::Sink {
public:
    // Holds references to the fan's own members, so each accepted row takes effect at once. The
    // sink must not outlive the fan that created it.
    explicit CoefficientSink(Fan002& fan, std::array<double, 14>& F, std::array<double, 14>& P, bool& flow,
                             bool& head, bool& powerW, bool& powerX, double& Vmin, double& Vmax, double& Hmin,
                             double& Hmax, double& Pmin, double& Pmax)
        : F_(F), P_(P), flow_(flow), head_(head), powerW_(powerW), powerX_(powerX), Vmin_(Vmin), Vmax_(Vmax),
          Hmin_(Hmin), Hmax_(Hmax), Pmin_(Pmin), Pmax_(Pmax)
    {
        (void)fan;
    }

    int TakeRecord(datafile::Record& record, ErrLog&) override
    {
        const char key = record.Key();
        const bool flowPair = key == 'C' || key == 'D';
        // C and D share one array, as do W and X. Reading a row therefore overwrites the numbers
        // of its partner.
        std::array<double, 14>& row = flowPair ? F_ : P_;
        const std::size_t n = record.Numbers(row, {.Max = row.size(), .NumberSeparators = false});
        // The reader's policy lists only the keys C, D, W and X, so the last alternative here
        // stands for X.
        bool& sets = key == 'C' ? flow_ : key == 'D' ? head_ : key == 'W' ? powerW_ : powerX_;
        bool& clears = key == 'C' ? head_ : key == 'D' ? flow_ : key == 'W' ? powerX_ : powerW_;
        // The partner's flag is cleared before the length is checked, because its coefficients
        // have already been overwritten. A row that is too short thus leaves both flags of the
        // pair off.
        clears = false;
        // Two limits and the offset are the least that makes a curve, namely a constant one.
        sets = n >= 3;
        if (!sets) return 0;
        if (key == 'C') {
            // The row's limits are in CFM.
            Vmin_ = 60.0 * row[0];
            Vmax_ = 60.0 * row[1];
        } else if (key == 'D') {
            // Head limits are stored as read, in the unit of HEAD, unlike the flow limits, which
            // are scaled to ft3/h.
            Hmin_ = row[0];
            Hmax_ = row[1];
        } else {
            Pmin_ = row[0];
            Pmax_ = row[1];
        }
        return 0;
    }

private:
    std::array<double, 14>& F_;
    std::array<double, 14>& P_;
    bool &flow_, &head_, &powerW_, &powerX_;
    double &Vmin_, &Vmax_, &Hmin_, &Hmax_, &Pmin_, &Pmax_;
};

}  // namespace

// Reads the curve file into F_ and P_ through the sink. The return code tells whether the reading
// failed, while the flags tell which curves were found; callers check both.
int Fan002::ReadCoilCoefficients(const std::string& file)
{
    const datafile::Policy policy{.Where = "Fan002::ReadCoilCoefficients",
                                  .Owner = ClassName(),
                                  .Keys = "CDWX",
                                  .Case = datafile::KeyCase::Either,
                                  .Unknown = datafile::UnknownKey::Ignore,
                                  .Scope = datafile::NumberScope::File,
                                  .CatchWhere = "Fan002::ReadCoilCoefficients"};
    CoefficientSink sink(*this, F_, P_, flowCurve_, headCurve_, powerW_, powerX_, Vmin_, Vmax_, Hmin_, Hmax_, Pmin_,
                         Pmax_);
    return datafile::ReadDataFile(file, policy, sink, GetLog());
}

// ---- Fan003 ---------------------------------------------------------------

Fan003::Fan003()
{
    TypeID = kTypeNumber;
    Par(CoefficientFile).Define('s', kNoUnit, "CoefficientFile", "data file containing curve-fit coefficients");
    Par(FlowMultiplier).Define('d', kNoUnit, "FlowMultiplier", "flow multiplier from fan curves");
    Par(FlowMultiplier).Value = 1.0;
    // The curves of this model give flow and power, not head. HEAD therefore changes from an
    // unknown to a fixed record with a preset value of 0.1.
    DefineVar(V(HEAD), 'o', kInH2O, "HEAD", "static head, [inH2O] for air stream", true);
    V(HEAD).Value = 0.1;
    V(HEAD).SetFixed(true);
    DefineVar(V(RPM), 'r', kRpm, "RPM", "motor rotational speed [RPM]", true);
    UseRecords(12, 3);
    // Four balances plus a flow and a power curve. LetCoefficients sets the real number once it
    // knows which curves the file holds.
    SetResidualCount(6);
}

std::string Fan003::GetTitle() const { return "FAN MODEL, CURVE-FIT FLOW RATE AND POWER CONSUMPTION"; }

int Fan003::LetCoefficients()
{
    // A switched-off fan gets zero flow and power with no equations. This returns before the
    // substance check and the file reading, so neither can fail for an inactive component.
    if (!IsActive()) {
        SetResidualCount(0);
        V(mass_flow_rate).Value = 0.0;
        V(mass_flow_rate).SetFixed(true);
        V(Power).Value = 0.0;
        V(Power).SetFixed(true);
        return 0;
    }
    if (const int r = Fan002::LetCoefficients(); r != 0) return r;
    // The file name is stored in the parameter's Description, not in its Value.
    const int r = ReadCoilCoefficients(Par(CoefficientFile).Description);
    if (V(RPM).Fixed) {
        // Calculate looks at Residual to choose between fixed results and guesses, so the rows
        // must be gone before it is called.
        SetResidualCount(0);
        // A fan at a given speed without its curves would run at zero flow
        // and power: the reader's failure stands.
        if (r != 0) return r;
        return Calculate();
    }
    // Only the C and W curves count here; a file with just D or X rows adds no equation. The count
    // must equal the number of rows written by CalcResiduals and GetPartials.
    const int n = 4 + (flowCurve_ ? 1 : 0) + (powerW_ ? 1 : 0);
    SetResidualCount(n);
    if (n == 4) return r != 0 ? r : Fail("Fan003::LetCoefficients", "the coefficient file has no C or W curve");
    return r;
}

// Gives outlet volume flow in ft3/h and power from speed and inlet temperature. A missing curve or
// an unknown speed or temperature yields zero, not an error.
void Fan003::EvaluateCurves(double& Vo, double& Pw)
{
    RefreshHumidity();
    const double N = V(RPM).Value, Ti = V(Tin).Value, FM = Par(FlowMultiplier).Value;
    const bool known = Known(V(RPM)) && Known(V(Tin));
    const double Pc = (powerW_ && known) ? Clamp(P_[2] + P_[3] * Poly(P_, N, Ti), Pmin_, Pmax_) : 0.0;
    // The curve is in ft3/min: 500 becomes 30000 ft3/h, the unit of the limits. The limit applies
    // before the multiplier, so with a multiplier of 2 the flow can reach twice Vmax_.
    const double Q = (flowCurve_ && known) ? Clamp(60.0 * (F_[2] + F_[3] * Poly(F_, N, Ti)), Vmin_, Vmax_) : 0.0;
    Vo = FM * Q;
    Pw = FM * Pc;
}

// Solves the curve fan without the solver. The curve fixes the outlet volume flow, but the mass
// flow depends on the exit volume, which depends on the heating and so on the mass flow again.
int Fan003::Calculate()
{
    double Vo = 0.0, Pw = 0.0;
    EvaluateCurves(Vo, Pw);
    const double w = DirectHumidity();
    const double Ti = V(Tin).Value, Pi = V(PIN).Value;
    const double vi = StreamSpecVolume(Ti, w, Pi), ci = StreamCp(Ti, w, Pi);
    const double Po = Pi + k_ * V(HEAD).Value;
    const std::string where = "Fan003::Calculate";
    if (!(vi > 0.0)) return Fail(where, "the entering specific volume " + std::to_string(vi) + " ft3/lbm gives no mass flow");
    // The first estimate uses the inlet volume, and two passes then refine it. For 133000 ft3/h at
    // 13.3 ft3/lb it is 10000 lb/h; if heating raises the volume to 13.325, the pass corrects it
    // to about 9981 lb/h.
    double m = Vo / vi, To = Ti;
    for (int pass = 0; pass < 2; ++pass) {
        To = (m > 0.001 && ci > 0.0) ? Ti + heatFactor_ * Pw / (ci * m) : Ti;
        const double vo = StreamSpecVolume(To, w, Po);
        if (!(vo > 0.0)) return Fail(where, "the exit specific volume " + std::to_string(vo) + " ft3/lbm gives no mass flow");
        m = Vo / vo;
    }
    const double Vi = m * vi;
    const std::pair<int, double> values[] = {{mass_flow_rate, m}, {Tout, To}, {Power, Pw},
                                             {POUT, Po},          {vol_flow_rate_in, Vi}, {vol_flow_rate_out, Vo}};
    for (const auto& [i, x] : values) {
        // With equations present the numbers are only starting guesses. Without them they are the
        // final answer and are fixed.
        if (!Residual.empty()) {
            V(i).SetGuess(x);
        } else {
            V(i).Value = x;
            V(i).SetFixed(true);
        }
    }
    return 0;
}

int Fan003::SelfGuess()
{
    // The return value is dropped, so a state that gives no flow does not make the guessing step
    // itself fail.
    Calculate();
    return 0;
}

int Fan003::CalcResiduals()
{
    if (Residual.empty()) return 0;
    const int r = Fan002::CalcResiduals();
    // Rows 0 to 3 belong to Fan002. The curve rows follow without gaps, flow before power, and
    // GetPartials has to keep that order.
    std::size_t i = 4;
    const double N = V(RPM).Value, Ti = V(Tin).Value, FM = Par(FlowMultiplier).Value;
    // The curve is used without its limits here. A limited curve would be flat outside its range
    // and no longer agree with the slopes in GetPartials; ProcessOutputs applies the limits after
    // the solve.
    if (flowCurve_) Residual[i++] = 60.0 * FM * (F_[2] + F_[3] * Poly(F_, N, Ti)) - V(vol_flow_rate_out).Value;
    if (powerW_) Residual[i++] = FM * (P_[2] + P_[3] * Poly(P_, N, Ti)) - V(Power).Value;
    return r;
}

int Fan003::GetPartials(PartialMatrix& partials)
{
    if (Residual.empty()) return 0;
    const int r = Fan002::GetPartials(partials);
    const double N = V(RPM).Value, Ti = V(Tin).Value, FM = Par(FlowMultiplier).Value;
    if (flowCurve_) {
        // Speed is the x of the polynomial and inlet temperature its y. The factors 60, multiplier
        // and scale from the residual carry over to each slope.
        partials.SetPartial(V(RPM).CurrentIndex, 60.0 * FM * F_[3] * PolyDx(F_, N, Ti));
        partials.SetPartial(V(Tin).CurrentIndex, 60.0 * FM * F_[3] * PolyDy(F_, N, Ti));
        partials.SetPartial(V(vol_flow_rate_out).CurrentIndex, -1.0);
        partials.NextEquation();
    }
    if (powerW_) {
        partials.SetPartial(V(RPM).CurrentIndex, FM * P_[3] * PolyDx(P_, N, Ti));
        partials.SetPartial(V(Tin).CurrentIndex, FM * P_[3] * PolyDy(P_, N, Ti));
        partials.SetPartial(V(Power).CurrentIndex, -1.0);
        partials.NextEquation();
    }
    return r;
}

int Fan003::ProcessOutputs()
{
    int r = 0;
    // In direct mode the results are refreshed before the shared output step, which calculates
    // afresh only for the plain fan.
    if (IsActive() && Residual.empty()) r = Calculate();
    const int q = Fan002::ProcessOutputs();
    // Both steps run in any case, and the failure of the first takes precedence.
    return r != 0 ? r : q;
}

// ---- Fan004 ---------------------------------------------------------------

Fan004::Fan004()
{
    TypeID = kTypeNumber;
    Par(CoefficientFile).Define('s', kNoUnit, "CoefficientFile", "data file containing curve-fit coefficients");
    DefineVar(V(RPM), 'r', kRpm, "RPM", "motor rotational speed [RPM]", true);
    UseRecords(12, 2);
    SetResidualCount(6);
}

std::string Fan004::GetTitle() const { return "BLOWER MODEL, CURVE-FIT POWER CONSUMPTION AND DP"; }

int Fan004::LetCoefficients()
{
    if (const int r = Fan002::LetCoefficients(); r != 0) return r;
    const int r = ReadCoilCoefficients(Par(CoefficientFile).Description);
    // Only the D and X curves count for this model. A file without either leaves four rows, which
    // is reported as an error unless the reader has already failed.
    const int n = 4 + (headCurve_ ? 1 : 0) + (powerX_ ? 1 : 0);
    SetResidualCount(n);
    if (n == 4) return r != 0 ? r : Fail("Fan004::LetCoefficients", "the coefficient file has no D or X curve");
    return r;
}

// Adds a head curve over flow and speed and a power curve over flow and head. Since head feeds the
// power curve, speed acts on the power only through the head.
int Fan004::CalcResiduals()
{
    const int r = Fan002::CalcResiduals();
    std::size_t i = 4;
    // The curves expect ft3/min while the record holds ft3/h: 60000 becomes 1000.
    const double Q = V(vol_flow_rate_out).Value / 60.0, N = V(RPM).Value, H = V(HEAD).Value;
    if (headCurve_) Residual[i++] = F_[2] + F_[3] * Poly(F_, Q, N) - H;
    if (powerX_) Residual[i++] = P_[2] + P_[3] * Poly(P_, Q, H) - V(Power).Value;
    return r;
}

int Fan004::GetPartials(PartialMatrix& partials)
{
    const int r = Fan002::GetPartials(partials);
    const double Q = V(vol_flow_rate_out).Value / 60.0, N = V(RPM).Value, H = V(HEAD).Value;
    if (headCurve_) {
        // Dividing by 60 carries the conversion of the flow through the derivative, because the
        // solver's unknown is in ft3/h.
        partials.SetPartial(V(vol_flow_rate_out).CurrentIndex, F_[3] * PolyDx(F_, Q, N) / 60.0);
        partials.SetPartial(V(RPM).CurrentIndex, F_[3] * PolyDy(F_, Q, N));
        partials.SetPartial(V(HEAD).CurrentIndex, -1.0);
        partials.NextEquation();
    }
    if (powerX_) {
        partials.SetPartial(V(vol_flow_rate_out).CurrentIndex, P_[3] * PolyDx(P_, Q, H) / 60.0);
        partials.SetPartial(V(HEAD).CurrentIndex, P_[3] * PolyDy(P_, Q, H));
        partials.SetPartial(V(Power).CurrentIndex, -1.0);
        partials.NextEquation();
    }
    return r;
}

// Builds the guesses as a chain: inlet flow gives outlet flow, flow and speed give head, flow and
// head give power. Fan002's guess comes last because it uses HEAD and Power for the exit state.
int Fan004::SelfGuess()
{
    SolvVariable &Vo = V(vol_flow_rate_out), &H = V(HEAD);
    if (Known(V(vol_flow_rate_in))) Vo.SetGuess(V(vol_flow_rate_in).Value);
    // The guess is kept within the curve's limits, unlike the residual, so that a cubic far
    // outside its range does not give a wild starting point.
    if (headCurve_ && Known(Vo) && Known(V(RPM)))
        H.SetGuess(Clamp(F_[2] + F_[3] * Poly(F_, Vo.Value / 60.0, V(RPM).Value), Hmin_, Hmax_));
    if (powerX_ && Known(Vo) && Known(H))
        V(Power).SetGuess(Clamp(P_[2] + P_[3] * Poly(P_, Vo.Value / 60.0, H.Value), Pmin_, Pmax_));
    return Fan002::SelfGuess();
}

// ---- Fan005 ---------------------------------------------------------------

Fan005::Fan005()
{
    TypeID = kTypeNumber;
    NeverReduced = true;
    DefineVar(V(TWBo), 'o', kF, "TWBo", "exit wet bulb temperature [F]", true);
    DefineVar(V(Hin), 'r', kBtuLb, "Hin", "inlet fluid enthalpy [Btu/lbm]", false);
    DefineVar(V(Hout), 'r', kBtuLb, "Hout", "outlet fluid enthalpy [Btu/lbm]", false);
    UseRecords(14, 2);
    // Four balances and one enthalpy row for each end of the fan.
    SetResidualCount(6);
}

std::string Fan005::GetTitle() const { return "SIMPLE FAN OR PUMP MODEL W IN AND OUT ENTHALPY"; }

double Fan005::StreamH(double T, double P) { return FluidEnthalpy(T, V(W).Value, P, substance_, 2); }

// Finds the temperature from pressure and enthalpy. For a two-phase refrigerant, temperature and
// pressure do not determine the enthalpy, so the refrigerant rows are written in this direction.
double Fan005::RefrigerantT(double P, double h)
{
    const auto side = Side0(V(W).Value);
    if (!side) return kOutsideLibFailed;
    return side->Tph(P, h);
}

// Writes the rows that tie enthalpy to temperature, starting at the given index, and returns how
// many it wrote. Refrigerants compare temperatures, the other fluids compare enthalpies.
int Fan005::EnthalpyResiduals(std::size_t first)
{
    const double Ti = V(Tin).Value, To = V(Tout).Value, Pi = V(PIN).Value, Po = V(POUT).Value;
    const double hi = V(Hin).Value, ho = V(Hout).Value;
    if (substance_ < 0) {
        Residual[first] = RefrigerantT(Pi, hi) - Ti;
        Residual[first + 1] = RefrigerantT(Po, ho) - To;
        return 2;
    }
    Residual[first] = StreamH(Ti, Pi) - hi;
    // Without an exit enthalpy only the inlet row exists. GetPartials makes the same test, and the
    // two must agree or the rows would shift.
    if (noExitEnthalpy_) return 1;
    Residual[first + 1] = StreamH(To, Po) - ho;
    return 2;
}

int Fan005::CalcResiduals()
{
    const int r = Fan002::CalcResiduals();
    EnthalpyResiduals(4);
    return r;
}

// Follows the two forms of EnthalpyResiduals, so the signs differ: for refrigerants the
// temperature has the slope -1, for other fluids the enthalpy has it.
int Fan005::GetPartials(PartialMatrix& partials)
{
    const int r = Fan002::GetPartials(partials);
    const double Ti = V(Tin).Value, To = V(Tout).Value, Pi = V(PIN).Value, Po = V(POUT).Value;
    const double hi = V(Hin).Value, ho = V(Hout).Value;
    if (substance_ < 0) {
        const double ti = RefrigerantT(Pi, hi), to = RefrigerantT(Po, ho);
        partials.SetPartial(V(PIN).CurrentIndex, (RefrigerantT(Pi + kStepP, hi) - ti) / kStepP);
        // The step for enthalpy is 0.1 Btu/lb.
        partials.SetPartial(V(Hin).CurrentIndex, (RefrigerantT(Pi, hi + 0.1) - ti) / 0.1);
        partials.SetPartial(V(Tin).CurrentIndex, -1.0);
        partials.NextEquation();
        partials.SetPartial(V(POUT).CurrentIndex, (RefrigerantT(Po + kStepP, ho) - to) / kStepP);
        partials.SetPartial(V(Hout).CurrentIndex, (RefrigerantT(Po, ho + 0.1) - to) / 0.1);
        partials.SetPartial(V(Tout).CurrentIndex, -1.0);
        partials.NextEquation();
        return r;
    }
    const double w = V(W).Value;
    // Serves both ends: h, T and P are variable indices, while t and p are the values at that end.
    // W is read once outside, as both ends share it.
    auto row = [&](int h, int T, int P, double t, double p) {
        const double base = StreamH(t, p);
        partials.SetPartial(V(h).CurrentIndex, -1.0);
        partials.SetPartial(V(P).CurrentIndex, (StreamH(t, p + kStepP) - base) / kStepP);
        partials.SetPartial(V(T).CurrentIndex, (StreamH(t + kStepT, p) - base) / kStepT);
        constexpr double dw = 0.0005;
        partials.SetPartial(V(W).CurrentIndex, (FluidEnthalpy(t, w + dw, p, substance_, 2) - base) / dw);
        partials.NextEquation();
    };
    row(Hin, Tin, PIN, Ti, Pi);
    if (!noExitEnthalpy_) row(Hout, Tout, POUT, To, Po);
    return r;
}

int Fan005::SelfGuess()
{
    const int r = Fan002::SelfGuess();
    // Read only after Fan002's guess, which may just have supplied Tout and POUT.
    const double Ti = V(Tin).Value, To = V(Tout).Value, Pi = V(PIN).Value, Po = V(POUT).Value;
    // A state nobody knows yet gives no enthalpy worth a first guess.
    const bool inKnown = Known(V(Tin)) && Known(V(PIN)), outKnown = Known(V(Tout)) && Known(V(POUT));
    if (substance_ < 0) {
        const auto side = Side0(V(W).Value);
        if (!side) return r;
        const refrigerant::EnglishFluid& f = *side;
        // At or above the dew point the guess is the saturated vapour enthalpy plus 2 Btu/lb,
        // which places it slightly into the superheated region; below it, the liquid enthalpy at
        // that temperature is used.
        if (inKnown) V(Hin).SetGuess(Ti >= f.Tdew(Pi) ? f.Hx(Pi, 1.0) + 2.0 : f.Hliq(Pi, Ti));
        if (outKnown) V(Hout).SetGuess(To >= f.Tdew(Po) ? f.Hx(Po, 1.0) + 2.0 : f.Hliq(Po, To));
        return r;
    }
    if (inKnown) V(Hin).SetGuess(StreamH(Ti, Pi));
    if (outKnown) V(Hout).SetGuess(StreamH(To, Po));
    return r;
}

int Fan005::ProcessOutputs()
{
    const int r = Fan002::ProcessOutputs();
    // The exit wet bulb is reported only for air, and only while the record is still an output.
    if (V(TWBo).Kind == 'o' && substance_ == 0) {
        V(TWBo).Value = MoistAirProperty(V(Tout).Value, V(W).Value, V(POUT).Value, 9, 2);
        V(TWBo).SetFixed(true);
    }
    return r;
}

// ---- Fan001 ---------------------------------------------------------------

Fan001::Fan001()
{
    TypeID = kTypeNumber;
    params_[0].Define('i', kNoUnit, "Substance",
                      "0: air; 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  "
                      "chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water "
                      "mixture");
    DefineVar(V(mass_flow_rate), 'r', kLbH, "mass_flow_rate", "mass flow rate [lbm/h]", true);
    DefineVar(V(DP), 'r', kInH2O, "DP", "static head, [inH2O] for air stream", true);
    DefineVar(V(Tin), 'g', kF, "Tin", "entering fluid temperature, [F]", false, -1000.0, 20000.0);
    DefineVar(V(Tout), 'r', kF, "Tout", "exit fluid temperature, [F]", true, -1000.0, 20000.0);
    DefineVar(V(vol_flow_rate), 'r', kFt3H, "vol_flow_rate", "volumetric flow rate, [ft^3/h]", false);
    DefineVar(V(Power), 'r', kW, "Power", "Power consumption, [W]", true);
    DefineVar(V(PIN), 'i', kPsia, "PIN", "entering pressure, [psia]", false);
    DefineVar(V(RH), 'i', kHumidityRatio, "RH", "entering mixture fraction, for example, RH of air, [-]", false);
    LetRecords(vars_, params_);
    // A provisional number; LetCoefficients reduces it to the two rows this model writes.
    SetResidualCount(4);
}

std::string Fan001::GetTitle() const
{
    return "FLOWMOV\tSIMPLE FAN OR PUMP MODEL, DIRECTLY INPUT FLOW RATE AND POWER CONSUMPTION";
}

double Fan001::Volume(double T, double phi, double P) const
{
    // The last argument is 1, where Fan002 passes 0 to the same function. The two classes' helpers
    // are therefore not interchangeable.
    return FluidSpecVolume(T, phi, P, params_[0].IntValue, 1);
}

double Fan001::Cp(double T, double phi, double P) const { return FluidCp(T, phi, P, params_[0].IntValue, 1); }

int Fan001::LetCoefficients()
{
    const int s = params_[0].IntValue;
    if (s < 0 || s > 7) {
        std::ostringstream text;
        text << "component " << GetComponentIndex() << " (" << GetName() << "): Substance " << s
             << " is none of 0 .. 7";
        GetLog().RaiseError("Fan001::LetCoefficients", text.str());
        return -1;
    }
    // One row for volume flow and one for heating. The pressure rise is fixed at zero below, so it
    // needs no equation.
    SetResidualCount(2);
    SolvVariable& dp = V(DP);
    dp.Value = 0.0;
    dp.SetFixed(true);
    dp.Define('o', kNoUnit, "DP", dp.Description);
    V(Power).SetBounds(false, 0.0, 1e20, 0.1);
    return 0;
}

// Unlike Fan002, this uses the inlet cp alone, so the exit temperature enters linearly and no exit
// property is needed. Heating 4500 lb/h with a cp of 0.24 by 1 F takes 1080 Btu/h, or about 317 W.
int Fan001::CalcResiduals()
{
    const double m = V(mass_flow_rate).Value, Ti = V(Tin).Value, Pi = V(PIN).Value, phi = V(RH).Value;
    const double v = Volume(Ti, phi, Pi), cp = Cp(Ti, phi, Pi);
    Residual[0] = V(vol_flow_rate).Value - v * m;
    Residual[1] = Fan002::kBtuhPerW * V(Power).Value - cp * m * (V(Tout).Value - Ti);
    return (v < 0.0 || cp < 0.0) ? -1 : 0;
}

int Fan001::GetPartials(PartialMatrix& partials)
{
    const SolvVariable &vTi = V(Tin), &vPi = V(PIN), &vphi = V(RH);
    const double m = V(mass_flow_rate).Value, Ti = vTi.Value, Pi = vPi.Value, phi = vphi.Value;
    const double dT = V(Tout).Value - Ti;
    const double v = Volume(Ti, phi, Pi), cp = Cp(Ti, phi, Pi);
    // This helper receives a value that is already computed, so it cannot save the property call.
    // The conditions in the lines below do that, and pass the base value when the variable is not
    // solved.
    auto d = [](bool solved, double f, double base, double step) { return solved ? (f - base) / step : 0.0; };
    const bool sT = Solved(vTi), sP = Solved(vPi), sW = Solved(vphi);
    const double dvT = d(sT, sT ? Volume(Ti + kStepT, phi, Pi) : v, v, kStepT);
    const double dvP = d(sP, sP ? Volume(Ti, phi, Pi + kStepP) : v, v, kStepP);
    const double dvW = d(sW, sW ? Volume(Ti, phi + kStepW, Pi) : v, v, kStepW);
    const double dcT = d(sT, sT ? Cp(Ti + kStepT, phi, Pi) : cp, cp, kStepT);
    const double dcP = d(sP, sP ? Cp(Ti, phi, Pi + kStepP) : cp, cp, kStepP);
    const double dcW = d(sW, sW ? Cp(Ti, phi + kStepW, Pi) : cp, cp, kStepW);
    partials.SetPartial(V(vol_flow_rate).CurrentIndex, 1.0);
    partials.SetPartial(V(mass_flow_rate).CurrentIndex, -v);
    partials.SetPartial(vTi.CurrentIndex, -m * dvT);
    partials.SetPartial(vPi.CurrentIndex, -m * dvP);
    partials.SetPartial(vphi.CurrentIndex, -m * dvW);
    partials.NextEquation();
    partials.SetPartial(V(Power).CurrentIndex, Fan002::kBtuhPerW);
    partials.SetPartial(V(mass_flow_rate).CurrentIndex, -cp * dT);
    partials.SetPartial(V(Tout).CurrentIndex, -m * cp);
    // The inlet temperature acts twice: it reduces the temperature difference, which gives the
    // positive term, and it changes cp.
    partials.SetPartial(vTi.CurrentIndex, cp * m - m * dcT * dT);
    partials.SetPartial(vPi.CurrentIndex, -m * dcP * dT);
    partials.SetPartial(vphi.CurrentIndex, -m * dcW * dT);
    partials.NextEquation();
    return 0;
}

// Computes mass flow from the volume flow, then the exit temperature from the power. A volume that
// is not positive, NaN included, is an error, since it would be the divisor.
int Fan001::DirectCalculation(Direct& d)
{
    const double Ti = V(Tin).Value, Pi = V(PIN).Value, phi = V(RH).Value;
    const double v = Volume(Ti, phi, Pi), cp = Cp(Ti, phi, Pi);
    if (!(v > 0.0)) {
        std::ostringstream text;
        text << "component " << GetComponentIndex() << " (" << GetName() << "): the specific volume " << v
             << " ft3/lbm gives no mass flow";
        GetLog().RaiseError("Fan001::Calculate", text.str());
        return -1;
    }
    d.Pw = V(Power).Value;
    d.m = V(vol_flow_rate).Value / v;
    // The same guard as in Fan002: with hardly any flow the exit temperature equals the inlet one.
    d.To = (d.m > 0.001 && cp > 0.0) ? Ti + Fan002::kBtuhPerW * d.Pw / (d.m * cp) : Ti;
    return 0;
}

int Fan001::Calculate()
{
    Direct d;
    if (DirectCalculation(d) != 0) return -1;
    // Outside reduced mode the call changes no variable and only shows whether the state can be
    // calculated.
    if (ReducedMode) {
        SetDirectOutput(V(DP), 0.0);
        SetDirectOutput(V(Power), d.Pw);
        SetDirectOutput(V(mass_flow_rate), d.m);
        SetDirectOutput(V(Tout), d.To);
    }
    return 0;
}

int Fan001::SelfGuess()
{
    if (!(Known(V(vol_flow_rate)) && Known(V(Tin)) && Known(V(RH)) && Known(V(PIN)))) return 0;
    Direct d;
    // Calculate keeps its results local, so the direct calculation is repeated to obtain them. A
    // failure leaves the guesses unset and is not passed on.
    if (Calculate() != 0 || DirectCalculation(d) != 0) return 0;
    V(DP).SetGuess(0.0);
    V(Power).SetGuess(d.Pw);
    V(Tout).SetGuess(d.To);
    V(mass_flow_rate).SetGuess(d.m);
    return 0;
}
