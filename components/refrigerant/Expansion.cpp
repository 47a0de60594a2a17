/*
 * Models refrigerant accelerating through a given exit area with an isentropic efficiency, and the
 * same process with its flow capped at choking. Records hold English units; the searches for exit
 * pressure, throat and flow run in SI, so values are converted on the way in and out. SelfGuess
 * and the reduced-mode Calculate solve the expansion directly, while CalcResiduals and GetPartials
 * give the solver the same physics as equation rows, whose order must agree between the two. The
 * choked class adds one row tying the flow to FlowLimit, which UpdateModel recomputes between
 * solves.
 */
#include "components/refrigerant/Expansion.h"

#include <cmath>
#include <span>

#include "base/UnitConstants.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {
using units::kEnglish;
constexpr UnitType kBtuPerLbR = Unit(153);
constexpr UnitType kFtPerHour = Unit(601);
}  // namespace

// ---- IsentropicExpansion001 ----------------------------------------------------------

IsentropicExpansion001::IsentropicExpansion001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(4);
    params_[FLOWAREA].Define('d', kNoUnit, "FLOWAREA", "the minimum exit flow area, [ft^2]");
    params_[ISEN_ETA].Define('d', kNoUnit, "ISEN_ETA", "isentropic expansion efficiency, [-]");
    struct Row {
        char kind;
        UnitType unit;
        const char* key;
        bool out;
        double lower;
        const char* description;
    };
    // Descriptions keep their historical unit slips: templates carry them.
    const Row rows[] = {
        {'g', kPsia, "P_in", false, 0.0, "inlet pressure, psi"},
        {'r', kPsia, "P_out", true, 0.0, "exit pressure, psi"},
        {'r', kBtuPerLb, "H_in", false, -1e20, "entering enthalpy, [Btu/h]"},
        {'r', kBtuPerLb, "H_out", true, -1e20, "exit enthalpy, [Btu/h]"},
        {'r', kLbPerHour, "MR", false, 0.0, "refrigerant mass flow rate [lb/h]"},
        {'r', kBtuPerLbR, "SIN", true, -1e20, "refrigerant inlet entropy [lb/h]"},
        {'r', kFtPerHour, "V_out", true, -1e20, "velocity out [ft/h]"},
    };
    // The row position is the variable's index, so the table must stay in the order of enum Var.
    for (int i = 0; i < 7; ++i) {
        V(i).Define(rows[i].kind, rows[i].unit, rows[i].key, rows[i].description);
        V(i).SetBounds(rows[i].out, rows[i].lower, 1e20, kStep);
    }
}

NozzleFluid IsentropicExpansion001::Side() const
{
    return {MissingFluid::Or(FluidObject0), SubstanceName0, GetLog()};
}

int IsentropicExpansion001::ExpandToArea(double Pin, double hin, double m, double eta, double A, NozzleExit& out)
{
    return ExpandThroughArea(Side(), "IsentropicExpansion001::ExpandToArea", Pin, hin, m, eta, A, 0.0, out);
}

// Solves for the exit state directly from P_in, H_in and MR. The four outputs are written only on
// success; on -1 the caller's values stay as they were.
int IsentropicExpansion001::ExpandRecords(double& Pout, double& Hout, double& s, double& Vout)
{
    if (FluidObject0 == nullptr) {
        return FluidObjectNotReady("IsentropicExpansion001::ExpandToArea");
    }
    NozzleExit exit;
    if (ExpandToArea(V(P_in).Value * kKPaPerPsia, V(H_in).Value * kJPerKgPerBtuPerLb, V(MR).Value * kKgPerSPerLbPerH,
                     Par(ISEN_ETA), Par(FLOWAREA) * kM2PerFt2, exit) != 0)
        return -1;
    Pout = exit.P / kKPaPerPsia;
    Hout = exit.h / kBtuPerLbFromJ;
    s = exit.sIn / kJPerKgKPerBtuPerLbR;
    Vout = exit.V / kMPerSPerFtPerH;
    return 0;
}

int IsentropicExpansion001::SelfGuess()
{
    // Missing inputs are no failure here: the guess is skipped with 0 and the records stay
    // untouched.
    if (!Known(V(P_in)) || !Known(V(MR)) || FluidObject0 == nullptr) return 0;
    // The inlet enthalpy is guessed as saturated vapour (quality 1) at P_in. This must come first,
    // because ExpandRecords reads H_in.
    V(H_in).SetGuess(English().Hx(V(P_in).Value, 1.0));
    double p = 0.0, h = 0.0, s = 0.0, v = 0.0;
    if (ExpandRecords(p, h, s, v) != 0) return -1;
    V(P_out).SetGuess(p);
    V(H_out).SetGuess(h);
    V(SIN).SetGuess(s);
    V(V_out).SetGuess(v);
    return 0;
}

int IsentropicExpansion001::Calculate()
{
    // Outside reduced mode the equation rows determine the outputs, so nothing is written here.
    if (!ReducedMode) return 0;
    double p = 0.0, h = 0.0, s = 0.0, v = 0.0;
    if (ExpandRecords(p, h, s, v) != 0) return -1;
    SetDirectOutput(V(P_out), p);
    SetDirectOutput(V(H_out), h);
    SetDirectOutput(V(SIN), s);
    SetDirectOutput(V(V_out), v);
    return 0;
}

int IsentropicExpansion001::CalcResiduals()
{
    // English() dereferences FluidObject0, so this test has to precede it.
    if (FluidObject0 == nullptr) return -1;
    const EnglishFluid f = English();
    const double eta = Par(ISEN_ETA);
    Residual[0] = f.S(V(P_in).Value, V(H_in).Value) - V(SIN).Value;
    // Only the share eta of the isentropic drop is realised: with H_in 100, eta 0.8 and an
    // isentropic exit enthalpy of 90, the row is zero at H_out = 20 + 72 = 92.
    Residual[1] = (1.0 - eta) * V(H_in).Value + eta * f.Hps(V(P_out).Value, V(SIN).Value) - V(H_out).Value;
    // Kept in squared form, the row needs no square root and stays finite when a trial H_out
    // exceeds H_in.
    Residual[2] = V(V_out).Value * V(V_out).Value - 2.0 * kKinetic * (V(H_in).Value - V(H_out).Value);
    Residual[3] = Par(FLOWAREA) * V(V_out).Value / f.Vph(V(P_out).Value, V(H_out).Value) - V(MR).Value;
    return 0;
}

int IsentropicExpansion001::GetPartials(PartialMatrix& partials)
{
    if (FluidObject0 == nullptr) return -1;
    const EnglishFluid f = English();
    // Fills the column of a variable in the current row; NextEquation closes that row, so the
    // blocks below must follow the order of Residual[0] to Residual[3].
    auto set = [&](int var, double value) { partials.SetPartial(V(var).CurrentIndex, value); };
    const double eta = Par(ISEN_ETA);
    const double hin = V(H_in).Value, pin = V(P_in).Value;
    const double pout = V(P_out).Value, hout = V(H_out).Value, s = V(SIN).Value;

    const double s0 = f.S(pin, hin);
    set(H_in, (f.S(pin, hin + kStep) - s0) / kStep);
    set(P_in, (f.S(pin + kStep, hin) - s0) / kStep);
    set(SIN, -1.0);
    partials.NextEquation();

    const double hs = f.Hps(pout, s);
    set(H_in, 1.0 - eta);
    set(P_out, eta * (f.Hps(pout + kStep, s) - hs) / kStep);
    set(SIN, eta * (f.Hps(pout, s + kStep) - hs) / kStep);
    set(H_out, -1.0);
    partials.NextEquation();

    set(H_in, -2.0 * kKinetic);
    set(H_out, 2.0 * kKinetic);
    set(V_out, 2.0 * V(V_out).Value);
    partials.NextEquation();

    const double area = Par(FLOWAREA);
    // The flow row depends on 1/v, so the differences below are taken on the reciprocal volume,
    // with this v as their common base.
    const double v = f.Vph(pout, hout);
    const double vout = V(V_out).Value;
    set(MR, -1.0);
    set(V_out, area / v);
    set(P_out, (1.0 / f.Vph(pout + kStep, hout) - 1.0 / v) * vout * area / kStep);
    set(H_out, (1.0 / f.Vph(pout, hout + kStep) - 1.0 / v) * vout * area / kStep);
    partials.NextEquation();
    return 0;
}

std::string IsentropicExpansion001::GetTitle() const
{
    return "EXPANSION\tISENTROPIC EXPANSION PROCESS WITH EFFICIENCY";
}

// ---- CriticalExpansion002 -------------------------------------------------------------

CriticalExpansion002::CriticalExpansion002()
{
    // The base constructor has already run, so the type number, the residual count and the MR
    // definition set here replace its own.
    TypeID = kTypeNumber;
    LetReducedRecords(reduced_);
    SetResidualCount(5);
    V(MR).Define('r', kLbPerHour, "FLOW_RATE", "fluid mass flow rate [lb/hr]");
    V(MR).SetBounds(true, 0.0, 1e20, kStep);
    // Fixed means the solver treats the limit as given; its value moves only between solves and in
    // SelfGuess.
    FlowLimit.SetFixed(true);
}

int CriticalExpansion002::TwoPhaseSoundSpeed(double P, double x, double& c)
{
    return HomogeneousSoundSpeed(Side(), "CriticalExpansion002::TwoPhaseSoundSpeed", P, x, c);
}

int CriticalExpansion002::CriticalFlow(double Pin, double Tin, double Xin, double eta, ThroatState& out)
{
    const char* where = "CriticalExpansion002::CriticalFlow";
    const NozzleFluid f = Side();
    const TXP inlet{Tin, Xin, Pin};
    // Sound speed by the quality of the expanded state.
    const auto sound = [&](double h, double P) {
        const double hv = f.H(TXP{f.Tx(P, 1.0), 1.0, P});
        const double hl = f.H(TXP{f.Tx(P, 0.0), 0.0, P});
        // Linear in enthalpy and not clamped: hl 50, hv 150 and h 70 give 0.2, while superheated
        // states exceed 1 and subcooled ones fall below 0, which leads them to the single-phase
        // fits.
        const double x = (h - hl) / (hv - hl);
        // P arrives in kPa and the fits take MPa; at 1000 kPa the vapour fit gives 179.95 - 11.417
        // = 168.533.
        const double p = P / 1000.0;
        if (x > 0.99) return 179.95 - 11.417 * p;
        if (x < 0.01) return 748.52 - 270.02 * p + 55.034 * p * p + 5.5523 * p * p * p;
        // The lambda can return only a number, so NaN carries a failed two-phase calculation to
        // the throat search.
        double c = NAN;
        return TwoPhaseSoundSpeed(P, x, c) == 0 ? c : NAN;
    };
    return FindChokedThroat(f, where, Pin, f.H(inlet), f.S(inlet), eta, sound, out);
}

int CriticalExpansion002::FlowForExitPressure(double Pin, double hin, double eta, double A, double Ptarget,
                                              double mMax, double& m)
{
    return FlowForExit(Side(), "CriticalExpansion002::FlowForExitPressure", Pin, hin, eta, A, Ptarget, mMax, m);
}

int CriticalExpansion002::UpdateModel(int)
{
    const char* where = "CriticalExpansion002::UpdateModel";
    // Starting from zero makes the relative change 2 on the first update with a positive flow, so
    // that update cannot report a settled limit.
    if (UpdateCounter == 0) PrevFlowLimit = 0.0;
    if (FluidObject0 == nullptr) {
        return FluidObjectNotReady(where);
    }
    const NozzleFluid f = Side();
    const double pin = V(P_in).Value * kKPaPerPsia, hin = V(H_in).Value * kJPerKgPerBtuPerLb;
    const double A = Par(FLOWAREA) * kM2PerFt2, eta = Par(ISEN_ETA);
    const TXP inlet = f.State(pin, hin);
    ThroatState throat;
    if (CriticalFlow(pin, inlet.T, inlet.X, eta, throat) != 0) return -1;
    double m = throat.G * A;
    const double pdown = V(P_out).Value * kKPaPerPsia;
    // An outlet at or below the throat pressure keeps the choked flow. Above it, the choked flow
    // is the upper limit of the search; mMax is passed by value, so writing the result into m does
    // not disturb it.
    if (pdown > throat.P && FlowForExitPressure(pin, hin, eta, A, pdown, m, m) != 0) return -1;

    const double flow = m / kLbPerHFromKgPerS;
    double factor = 1.0;
    // Averaging damps a limit that swings between solves. With a previous 100 and a new flow of
    // 102 the limit becomes 101, a change of 0.00995 against 0.005, so it returns 1; another 102
    // gives 101.5 and 0.0049, which counts as settled.
    if (UpdateCounter > 15) {
        FlowLimit.Value = (PrevFlowLimit + flow) / 2.0;
        factor = 5.0;
    } else {
        FlowLimit.Value = flow;
    }
    FlowLimit.SetFixed(true);
    // A NaN would make the test on sum false and dev zero, so the update would look settled; it
    // must be caught before it reaches PrevFlowLimit.
    if (!std::isfinite(FlowLimit.Value)) {
        GetLog().RaiseError(where, "the flow limit is not finite");
        return -1;
    }
    const double sum = std::fabs(FlowLimit.Value + PrevFlowLimit);
    // The change is relative to the mean of both limits, and two zero limits count as no change
    // rather than dividing by zero.
    const double dev = sum > 0.0 ? 2.0 * std::fabs(FlowLimit.Value - PrevFlowLimit) / sum : 0.0;
    PrevFlowLimit = FlowLimit.Value;
    ++UpdateCounter;
    return dev >= factor * FlowLimitTol ? 1 : 0;
}

int CriticalExpansion002::SelfGuess()
{
    if (!Known(V(MR))) return 0;
    // Starting the limit at the known flow makes the fifth row zero at the first evaluation.
    FlowLimit.Value = V(MR).Value;
    FlowLimit.SetFixed(true);
    return IsentropicExpansion001::SelfGuess();
}

int CriticalExpansion002::Calculate()
{
    if (!ReducedMode) return 0;
    // The flow must be set before the base call, which reads MR to find the exit state.
    SetDirectOutput(V(MR), FlowLimit.Value);
    return IsentropicExpansion001::Calculate();
}

int CriticalExpansion002::CalcResiduals()
{
    if (IsentropicExpansion001::CalcResiduals() != 0) return -1;
    Residual[4] = V(MR).Value - FlowLimit.Value;
    return 0;
}

int CriticalExpansion002::GetPartials(PartialMatrix& partials)
{
    // The base writes its four rows first and leaves the matrix at the fifth. FlowLimit is fixed,
    // so that row has an entry for MR alone.
    if (IsentropicExpansion001::GetPartials(partials) != 0) return -1;
    partials.SetPartial(V(MR).CurrentIndex, 1.0);
    partials.NextEquation();
    return 0;
}

std::string CriticalExpansion002::GetTitle() const
{
    return "CRITICAL THROTTLING PROCESS, CONSIDERING CRITICAL FLOW OR SUB-CRITICAL";
}
