/*
 * Finds the two outlet states of a wheel by mixing the inlet potentials F1 and F2, then closing
 * the water and energy balances. The model exists twice: as ten residual rows with their partials
 * for the equation solver, started by SelfGuess, and as a direct solve in Calculate. Both must
 * express the same relations. CalcResiduals leaves potentials and enthalpies in members that
 * GetPartials takes as base points, so it has to run first at the same variable values; SelfGuess
 * and Calculate refresh just the inlet potentials.
 */
#include "components/air/DessicantWheel.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "base/UnitType.h"
#include "components/air/EnergyWheel.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "numerics/RootFinders.h"
#include "numerics/ZeroFinders2D3D.h"

using refrigerant::Known;
using refrigerant::SetDirectOutput;
using refrigerant::Unit;

namespace {

double Kelvin(double T) { return (T - 32.0) / units::exact::kRPerK + 273.15; }

// Forward-difference steps of the potentials and enthalpies.
constexpr double kStepT = 0.1, kStepW = 1e-4;

}  // namespace

DessicantWheel001::DessicantWheel001()
{
    TypeID = kTypeNumber;
    NeverReduced = true;
    params_[0].Define('i', kNoUnit, "WHEEL_TYPE", "dessicant wheel type, 0 - silicon gel, [-]");
    // Unit 0 stands for no unit, and out marks the variables that the model determines.
    struct Row {
        int i;
        char kind;
        int unit;
        const char* key;
        const char* description;
        bool out;
        double lower;
    };
    // The potentials get an open lower bound because they can be negative: at 80 F and W = 0.01,
    // F1 is about -0.502 and F2 about -0.0098.
    const Row rows[] = {
        {PROC_EFFECT, 'g', 0, "PROC_EFFECT", "process side effectiveness [-]", false, 0.0},
        {REGEN_EFFECT, 'g', 0, "REGEN_EFFECT", "regeneration side effectiveness [-]", false, 0.0},
        {Mf_process, 'g', 482, "Mf_process", "process dry air mass flow rate [lbm/h]", false, 0.0},
        {Mf_regeneration, 'g', 482, "Mf_regeneration", "regeneration dry air mass flow rate [lbm/h]", false, 0.0},
        {TIN_PROCESS, 'g', 33, "TIN_PROCESS", "process inlet temperature [F]", false, -1000.0},
        {TOUT_PROCESS, 'r', 33, "TOUT_PROCESS", "process outlet temperature [F]", true, -1000.0},
        {HUMIN_PROCESS, 'g', 541, "HUMIN_PROCESS", "process inlet humidity ratio [-]", false, 0.0},
        {HUMOUT_PROCESS, 'r', 541, "HUMOUT_PROCESS", "process outlet humidity ratio [-]", true, 0.0},
        {TIN_REGEN, 'g', 33, "TIN_REGEN", "regeneration inlet temperature [F]", false, -1000.0},
        {TOUT_REGEN, 'r', 33, "TOUT_REGEN", "regeneration outlet temperature [F]", true, -1000.0},
        {HUMIN_REGEN, 'g', 541, "HUMIN_REGEN", "regeneration inlet humidity ratio [-]", false, 0.0},
        {HUMOUT_REGEN, 'r', 541, "HUMOUT_REGEN", "regeneration outlet humidity ratio [-]", true, 0.0},
        {F1IN_PROCESS, 'r', 0, "F1IN_PROCESS", "F1 at the process inlet [-]", true, -1e20},
        {F1IN_REGEN, 'r', 0, "F1IN_REGEN", "F1 at the regeneration inlet [-]", true, -1e20},
        {F1OUT_PROCESS, 'r', 0, "F1OUT_PROCESS", "F1 at the process outlet [-]", true, -1e20},
        {F2IN_PROCESS, 'r', 0, "F2IN_PROCESS", "F2 at the process inlet [-]", true, -1e20},
        {F2IN_REGEN, 'r', 0, "F2IN_REGEN", "F2 at the regeneration inlet [-]", true, -1e20},
        {F2OUT_PROCESS, 'r', 0, "F2OUT_PROCESS", "F2 at the process outlet [-]", true, -1e20},
        {PATM, 'i', 1, "PATM", "atmospheric pressure [psia]", false, -1e20},
    };
    for (const Row& r : rows) {
        SolvVariable& v = V(r.i);
        v.Define(r.kind, r.unit > 0 ? Unit(r.unit) : kNoUnit, r.key, r.description);
        v.SetBounds(r.out, r.lower, 1e20, 0.1);
    }
    LetRecords(vars_, params_);
    // Ten rows of the table are flagged out, one for each equation. A new unknown needs a new
    // residual and its row of partials.
    SetResidualCount(10);
}

// Rises with both temperature and humidity. W must not be negative and the kelvin temperature must
// be positive, or the powers give NaN.
double DessicantWheel001::TWtoF1(double T, double W)
{
    return 4.344 * std::pow(W, 0.8624) - 2865.0 / std::pow(Kelvin(T), 1.49);
}

// Rises with temperature but falls with humidity. This opposite response to W is what lets a pair
// of F1 and F2 values fix one T and W.
double DessicantWheel001::TWtoF2(double T, double W)
{
    return std::pow(Kelvin(T), 1.49) / 6360.0 - 1.127 * std::pow(W, 0.07969);
}

// The pressure is fixed, so PATM enters none of the balances; it serves the ports.
double DessicantWheel001::Enthalpy(double T, double W) { return TWtoHa(T, W, 14.7); }

// Callback of the two-dimensional search: x[0] is the temperature and x[1] the humidity ratio, and
// data points to the SolveData holding the target potentials. Returns the sum of the squared
// residuals.
double DessicantWheel001::F1F2Residuals(const double* x, double* r, void* data)
{
    const SolveData& d = *static_cast<const SolveData*>(data);
    r[0] = TWtoF1(x[0], x[1]) - d.F1;
    r[1] = TWtoF2(x[0], x[1]) - d.F2;
    return r[0] * r[0] + r[1] * r[1];
}

// Points on the edge count as inside. This matters when both effectivenesses are 0, because the
// outlet is then the process inlet itself, a corner of the box.
int DessicantWheel001::F1F2OutOfBounds(const double* x, double*, void* data)
{
    const SolveData& d = *static_cast<const SolveData*>(data);
    return (x[0] < d.Tmin || x[0] > d.Tmax || x[1] < d.Wmin || x[1] > d.Wmax) ? 1 : 0;
}

// Zero where air at the fixed humidity d.W has the enthalpy d.h. Both must be set before the
// search starts.
double DessicantWheel001::TtoHaResidual(double T, void* data)
{
    const SolveData& d = *static_cast<const SolveData*>(data);
    return TWtoHa(T, d.W, 14.7) - d.h;
}

int DessicantWheel001::UpdateModel(int)
{
    // The flag lasts as long as the object, so later solves stay silent after the first warning.
    if (warnedCross_) return 0;
    const double tpi = Val(TIN_PROCESS), tri = Val(TIN_REGEN);
    // A negative result means no outlet lies beyond the inlets, 0 names the process outlet and any
    // other value the regeneration outlet.
    const int crossed = wheels::CrossedOutlet(tpi, tri, Val(TOUT_PROCESS), Val(TOUT_REGEN));
    if (crossed < 0) return 0;
    const int i = crossed == 0 ? TOUT_PROCESS : TOUT_REGEN;
    std::ostringstream who;
    who << "component " << GetComponentIndex() << " (" << GetName() << ")";
    GetLog().RaiseWarning("DessicantWheel001::UpdateModel",
                          wheels::CrossText(who.str(), vars_[static_cast<std::size_t>(i)].Key, Val(i), tpi, tri));
    warnedCross_ = true;
    return 0;
}

// An unknown port returns -1 and leaves the references untouched.
int DessicantWheel001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0 && port != 1) return -1;
    massFlow = port == 0 ? Mf_process : Mf_regeneration;
    pressure = PATM;
    temperature = port == 0 ? TIN_PROCESS : TIN_REGEN;
    fraction = port == 0 ? HUMIN_PROCESS : HUMIN_REGEN;
    return 0;
}

// The mass flow index is the one the inlet port gives: flows are dry air, which passes through
// unchanged, while the moving water shows up in the humidity ratios.
int DessicantWheel001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0 && port != 1) return -1;
    massFlow = port == 0 ? Mf_process : Mf_regeneration;
    pressure = PATM;
    temperature = port == 0 ? TOUT_PROCESS : TOUT_REGEN;
    fraction = port == 0 ? HUMOUT_PROCESS : HUMOUT_REGEN;
    return 0;
}

int DessicantWheel001::CalcResiduals()
{
    const double Tpi = Val(TIN_PROCESS), Wpi = Val(HUMIN_PROCESS), Tri = Val(TIN_REGEN), Wri = Val(HUMIN_REGEN);
    const double Tpo = Val(TOUT_PROCESS), Wpo = Val(HUMOUT_PROCESS), Tro = Val(TOUT_REGEN), Wro = Val(HUMOUT_REGEN);
    // Stored in members, not locals, because GetPartials differences against these values.
    F1pi = TWtoF1(Tpi, Wpi), F2pi = TWtoF2(Tpi, Wpi);
    F1ri = TWtoF1(Tri, Wri), F2ri = TWtoF2(Tri, Wri);
    F1po = TWtoF1(Tpo, Wpo), F2po = TWtoF2(Tpo, Wpo);
    hpi = Enthalpy(Tpi, Wpi), hri = Enthalpy(Tri, Wri), hpo = Enthalpy(Tpo, Wpo), hro = Enthalpy(Tro, Wro);
    // Rows 0 to 5 tie the potential variables to their states, which leaves rows 6 and 7 free of
    // the power laws.
    Residual[0] = F1pi - Val(F1IN_PROCESS);
    Residual[1] = F2pi - Val(F2IN_PROCESS);
    Residual[2] = F1ri - Val(F1IN_REGEN);
    Residual[3] = F2ri - Val(F2IN_REGEN);
    Residual[4] = F1po - Val(F1OUT_PROCESS);
    Residual[5] = F2po - Val(F2OUT_PROCESS);
    // Effectiveness 0 keeps the process inlet value and 1 reaches the regeneration inlet value.
    // With F1 of -0.50 and -0.30 at the two inlets and 0.8, the outlet gets 0.2 * 0.8 - 0.50 =
    // -0.34.
    Residual[6] = (Val(F1IN_REGEN) - Val(F1IN_PROCESS)) * Val(PROC_EFFECT) + Val(F1IN_PROCESS) - Val(F1OUT_PROCESS);
    Residual[7] = (Val(F2IN_REGEN) - Val(F2IN_PROCESS)) * Val(REGEN_EFFECT) + Val(F2IN_PROCESS) - Val(F2OUT_PROCESS);
    const double mp = Val(Mf_process), mr = Val(Mf_regeneration);
    // Water lost by one stream is gained by the other: 1000 lbm/h drying from 0.012 to 0.008 gives
    // up 4 lbm/h, which must appear in the regeneration outlet.
    Residual[8] = (Wpi - Wpo) * mp + (Wri - Wro) * mr;
    Residual[9] = (hpi - hpo) * mp + (hri - hro) * mr;
    return 0;
}

// Fills the rows in the order of Residual, with NextEquation closing each one. A changed order in
// one method must be repeated in the other.
int DessicantWheel001::GetPartials(PartialMatrix& partials)
{
    // One-sided slopes at the base point of the last residuals.
    auto slopes = [](double (*f)(double, double), double base, double T, double W) {
        // Reusing the stored base saves one evaluation per slope, but a stale base is costly: an
        // error of 1e-6 in it becomes 0.01 in the W slope after division by 1e-4.
        return std::array<double, 2>{(f(T + kStepT, W) - base) / kStepT, (f(T, W + kStepW) - base) / kStepW};
    };
    struct Potential {
        int T, W, var;
        double (*f)(double, double);
        double base;
    };
    // Same order as residuals 0 to 5; each entry pairs a state with its potential variable,
    // function and stored value.
    const Potential rows[] = {
        {TIN_PROCESS, HUMIN_PROCESS, F1IN_PROCESS, TWtoF1, F1pi}, {TIN_PROCESS, HUMIN_PROCESS, F2IN_PROCESS, TWtoF2, F2pi},
        {TIN_REGEN, HUMIN_REGEN, F1IN_REGEN, TWtoF1, F1ri},       {TIN_REGEN, HUMIN_REGEN, F2IN_REGEN, TWtoF2, F2ri},
        {TOUT_PROCESS, HUMOUT_PROCESS, F1OUT_PROCESS, TWtoF1, F1po}, {TOUT_PROCESS, HUMOUT_PROCESS, F2OUT_PROCESS, TWtoF2, F2po},
    };
    for (const Potential& p : rows) {
        const auto d = slopes(p.f, p.base, Val(p.T), Val(p.W));
        partials.SetPartial(Col(p.T), d[0]);
        partials.SetPartial(Col(p.W), d[1]);
        // The potential variable is subtracted in its row, so its slope is exact.
        partials.SetPartial(Col(p.var), -1.0);
        partials.NextEquation();
    }
    const std::array<std::array<int, 4>, 2> moves{{{PROC_EFFECT, F1IN_PROCESS, F1IN_REGEN, F1OUT_PROCESS},
                                                   {REGEN_EFFECT, F2IN_PROCESS, F2IN_REGEN, F2OUT_PROCESS}}};
    for (const auto& [eff, in, regen, out] : moves) {
        partials.SetPartial(Col(eff), Val(regen) - Val(in));
        partials.SetPartial(Col(regen), Val(eff));
        // The inlet value appears twice in the row, as -in * eff and as +in, hence 1 - eff.
        partials.SetPartial(Col(in), 1.0 - Val(eff));
        partials.SetPartial(Col(out), -1.0);
        partials.NextEquation();
    }
    const double mp = Val(Mf_process), mr = Val(Mf_regeneration);
    // Row 8 is linear in each variable taken alone, so its slopes are exact: humidity differences
    // for the flows, and flows for the humidities.
    partials.SetPartial(Col(Mf_process), Val(HUMIN_PROCESS) - Val(HUMOUT_PROCESS));
    partials.SetPartial(Col(Mf_regeneration), Val(HUMIN_REGEN) - Val(HUMOUT_REGEN));
    partials.SetPartial(Col(HUMIN_PROCESS), mp);
    partials.SetPartial(Col(HUMOUT_PROCESS), -mp);
    partials.SetPartial(Col(HUMIN_REGEN), mr);
    partials.SetPartial(Col(HUMOUT_REGEN), -mr);
    partials.NextEquation();

    partials.SetPartial(Col(Mf_process), hpi - hpo);
    partials.SetPartial(Col(Mf_regeneration), hri - hro);
    // Outlets carry a negative flow because their enthalpy is subtracted in row 9.
    const std::tuple<int, int, double, double> states[] = {{TIN_PROCESS, HUMIN_PROCESS, hpi, mp},
                                                           {TOUT_PROCESS, HUMOUT_PROCESS, hpo, -mp},
                                                           {TIN_REGEN, HUMIN_REGEN, hri, mr},
                                                           {TOUT_REGEN, HUMOUT_REGEN, hro, -mr}};
    for (const auto& [iT, iW, h, factor] : states) {
        // Enthalpy depends on T and W together, so each state contributes two slopes, scaled by
        // its signed flow.
        const auto d = slopes(Enthalpy, h, Val(iT), Val(iW));
        partials.SetPartial(Col(iT), factor * d[0]);
        partials.SetPartial(Col(iW), factor * d[1]);
    }
    partials.NextEquation();
    return 0;
}

int DessicantWheel001::SelfGuess()
{
    // Every input must be known before a guess is possible; otherwise -1 is returned and no guess
    // is set.
    for (int i : {PROC_EFFECT, REGEN_EFFECT, Mf_process, Mf_regeneration, TIN_PROCESS, HUMIN_PROCESS, TIN_REGEN,
                  HUMIN_REGEN, PATM})
        if (!Known(V(i))) return -1;
    const double Tpi = Val(TIN_PROCESS), Wpi = Val(HUMIN_PROCESS), Tri = Val(TIN_REGEN), Wri = Val(HUMIN_REGEN);
    F1pi = TWtoF1(Tpi, Wpi), F2pi = TWtoF2(Tpi, Wpi);
    F1ri = TWtoF1(Tri, Wri), F2ri = TWtoF2(Tri, Wri);
    V(F1IN_PROCESS).SetGuess(F1pi);
    V(F2IN_PROCESS).SetGuess(F2pi);
    V(F1IN_REGEN).SetGuess(F1ri);
    V(F2IN_REGEN).SetGuess(F2ri);
    // The same mixing as rows 6 and 7, so those rows start at zero.
    V(F1OUT_PROCESS).SetGuess((F1ri - F1pi) * Val(PROC_EFFECT) + F1pi);
    V(F2OUT_PROCESS).SetGuess((F2ri - F2pi) * Val(REGEN_EFFECT) + F2pi);
    for (int i : {TOUT_PROCESS, TOUT_REGEN}) V(i).SetGuess(0.5 * (Tpi + Tri));
    // Both outlets start from the mean of the inlets. With equal flows this already satisfies the
    // moisture row.
    for (int i : {HUMOUT_PROCESS, HUMOUT_REGEN}) V(i).SetGuess(0.5 * (Wpi + Wri));
    return 0;
}

int DessicantWheel001::Calculate()
{
    const double mp = Val(Mf_process), mr = Val(Mf_regeneration);
    // The regeneration outlet takes the process stream's water and heat per
    // unit of regeneration flow: without that flow there is no outlet.
    if (!(mr > 0.0)) {
        std::ostringstream text;
        text << "component " << GetComponentIndex() << " (" << GetName()
             << "): no regeneration flow (Mf_regeneration " << mr << " lbm/h) to carry the process moisture";
        GetLog().RaiseError("DessicantWheel001::Calculate", text.str());
        return -1;
    }
    const double Tpi = Val(TIN_PROCESS), Wpi = Val(HUMIN_PROCESS), Tri = Val(TIN_REGEN), Wri = Val(HUMIN_REGEN);
    F1pi = TWtoF1(Tpi, Wpi), F2pi = TWtoF2(Tpi, Wpi);
    F1ri = TWtoF1(Tri, Wri), F2ri = TWtoF2(Tri, Wri);
    SolveData d;
    // The effectiveness relations give the outlet potentials outright, which leaves T and W to be
    // found from them.
    d.F1 = (F1ri - F1pi) * Val(PROC_EFFECT) + F1pi;
    d.F2 = (F2ri - F2pi) * Val(REGEN_EFFECT) + F2pi;
    // The process outlet is sought between the two inlet states, in temperature and in humidity.
    d.Tmin = std::min(Tpi, Tri), d.Tmax = std::max(Tpi, Tri);
    d.Wmin = std::min(Wpi, Wri), d.Wmax = std::max(Wpi, Wri);
    // The midpoint is inside the box for any pair of inlets, even when two limits coincide.
    double x[2] = {0.5 * (d.Tmin + d.Tmax), 0.5 * (d.Wmin + d.Wmax)};
    const double norm = FindZero2DConst(x, F1F2Residuals, F1F2OutOfBounds, 1e-4, &d);
    int result = -1;
    // Cleared before the norm is tested, so a search that does not converge leaves zeros instead
    // of an earlier result.
    outlet_ = {};
    // A NaN norm fails this comparison too, and the method then returns -1.
    if (std::fabs(norm) < 0.001) {
        outlet_.Tpo = x[0];
        outlet_.Wpo = x[1];
        // The flow ratio scales the change: with mp = 1000, mr = 500 and a process drop of 0.004,
        // the regeneration humidity rises by 0.008.
        outlet_.Wro = Wri + (Wpi - x[1]) * mp / mr;
        d.W = outlet_.Wro;
        // The energy balance solved for the regeneration outlet enthalpy. It needs the process
        // outlet just found, and the temperature search below needs both d.W and d.h.
        d.h = Enthalpy(Tri, Wri) + (Enthalpy(Tpi, Wpi) - Enthalpy(x[0], x[1])) * mp / mr;
        outlet_.Tro = Zbrent(d.Tmin, d.Tmax, TtoHaResidual, 1e-4, &d);
        result = 0;
    }
    // Outside this mode the component's variables are left alone and the result is read through
    // LastOutlet. The target potentials are written as the outlet potentials, which keeps rows 6
    // and 7 satisfied.
    if (ReducedMode) {
        const std::pair<int, double> values[] = {
            {TOUT_PROCESS, outlet_.Tpo}, {TOUT_REGEN, outlet_.Tro}, {HUMOUT_PROCESS, outlet_.Wpo},
            {HUMOUT_REGEN, outlet_.Wro}, {F1IN_PROCESS, F1pi},      {F1IN_REGEN, F1ri},
            {F1OUT_PROCESS, d.F1},       {F2IN_PROCESS, F2pi},      {F2IN_REGEN, F2ri},
            {F2OUT_PROCESS, d.F2}};
        for (const auto& [i, v] : values) SetDirectOutput(V(i), v);
    }
    return result;
}
