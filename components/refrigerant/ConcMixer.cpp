/*
 * Balances two branches of a two-component fluid against one total stream, with a mode switch that
 * only changes which records count as inlets and which as outlets. SelfGuess fills start values,
 * and CalcResiduals and GetPartials then write the same equations in the same row order, so a row
 * added to one must be added to the other at the same place. ConcMixer002 calls the base version
 * of each first and appends its property rows after the base's six. Property rows build a fluid at
 * the concentration of their own port, which is why the concentrations are guessed before anything
 * else.
 */
#include "components/refrigerant/ConcMixer.h"

#include <span>

#include "base/UnitConstants.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {
// Guessed superheat of branch 0 above its dew point, and subcooling [R].
constexpr double kGuessSuperheat = 20.0;
constexpr double kGuessSubcooling = 20.0;
}  // namespace

// ---- ConcMixer001 ---------------------------------------------------------------

ConcMixer001::ConcMixer001()
{
    TypeID = kTypeNumber;
    // Only the first 15 slots are registered here; the storage is sized for the larger derived
    // mixer, which registers the whole array again.
    LetRecords(std::span(vars_).first(15), std::span(params_).first(1));
    SetResidualCount(6);

    params_[0].Define('i', kNoUnit, "MIXorSPLIT", "mix or split: 1= mix; others=split");
    struct Row {
        UnitType unit;
        const char* key;
        const char* description;
    };
    const Row rows[] = {
        {kLbPerHour, "flow_rate_0", "mass flow rate at branch 0; [lb/h]"},
        {kLbPerHour, "flow_rate_1", "mass flow rate at branch 1; [lb/h]"},
        {kLbPerHour, "flow_rate_tot", "total mass flow rate; [lb/h]"},
        {kBtuPerLb, "H0", "enthalpy at branch 0; [btu/lb]"},
        {kBtuPerLb, "H1", "enthalpy at branch 1; [btu/lb]"},
        {kBtuPerLb, "Htot", "total enthalpy; [btu/lb]"},
        {kPsia, "P0", "pressure at branch 0; [psia]"},
        {kPsia, "P1", "pressure at branch 1; [psia]"},
        {kPsia, "Ptot", "total pressure; [psia]"},
        {kNoUnit, "X0", "concentration at branch 0; 0.0 to 1.0"},
        {kNoUnit, "X1", "concentration at branch 1; 0.0 to 1.0"},
        {kNoUnit, "Xtot", "concentration  at total; 0.0 to 1.0"},
        {kBtuPerHour, "Q", "process heat transfer rate; [Btu/h]"},
        {kPsid, "DP", "DP between average branches and total pressures; [psiD]"},
        {kFahrenheit, "TSAT0", "saturated temperature at vapor side - branch 0; [F]"},
    };
    // Row i describes variable i, so the table must stay in the order of the Var enum.
    for (int i = 0; i < 15; ++i) {
        V(i).Define('r', rows[i].unit, rows[i].key, rows[i].description);
        V(i).SetBounds(false, -1e20, 1e20, 0.1);
    }
}

// Stops the run before solving when side 0 has no fluid, since the dew-point row could not be
// evaluated.
int ConcMixer001::LetCoefficients()
{
    if (FluidObject0 == nullptr) {
        return FluidObjectNotReady("ConcMixer001::LetCoefficients");
    }
    return 0;
}

// The port lookups pick a branch by adding 0 or 1 to the first index, so each pair (H0, H1), (P0,
// P1) and (F0, F1) must stay adjacent in the enum. A mixer asked for inlet port 1 answers H1; a
// splitter answers Ht for every inlet port.
int ConcMixer001::GetHinID(int port) { return IsMixer() ? Branch(H0, port) : Ht; }
int ConcMixer001::GetHoutID(int port) { return IsMixer() ? Ht : Branch(H0, port); }
int ConcMixer001::GetPinID(int port) { return IsMixer() ? Branch(P0, port) : Pt; }
int ConcMixer001::GetPoutID(int port) { return IsMixer() ? Pt : Branch(P0, port); }
int ConcMixer001::GetMrinID(int port) { return IsMixer() ? Branch(F0, port) : Ft; }
int ConcMixer001::GetMroutID(int port) { return IsMixer() ? Ft : Branch(F0, port); }

// The order matters: concentrations come first because the saturation guess needs X0, and flows
// come before the mixed enthalpy and concentration because these are weighted by them.
int ConcMixer001::SelfGuess()
{
    V(X0).SetGuess(0.0);
    V(X1).SetGuess(0.5);
    V(Xt).SetGuess(0.3);
    // Saturation links P0 and TSAT0, so whichever is known gives the other. A known TSAT0 takes
    // precedence, and P0 is then guessed from it even if P0 is known too.
    if (HasSaturationRow() && FluidObject0 != nullptr) {
        if (Known(V(TSAT0)))
            V(P0).SetGuess(Fluid(V(X0).Value).Psat(V(TSAT0).Value));
        else if (Known(V(P0)))
            V(TSAT0).SetGuess(Fluid(V(X0).Value).Tdew(V(P0).Value));
    }
    GuessJunctionFlows(V(F0), V(F1), V(Ft));

    // One known enthalpy serves as the guess for all three; the weighted mean below then refines
    // Ht when both branches have a value.
    SpreadGuess({&V(H0), &V(H1), &V(Ht)}, LastKnownValue({&V(H0), &V(H1), &V(Ht)}));
    V(Q).SetGuess(0.0);
    const double f0 = V(F0).Value;
    const double f1 = V(F1).Value;
    if (Known(V(H0)) && Known(V(H1))) V(Ht).SetGuess(MixedValue(f0, V(H0).Value, f1, V(H1).Value, V(Q).Value));

    SpreadGuess({&V(P0), &V(P1), &V(Pt)}, LastKnownValue({&V(P0), &V(P1), &V(Pt)}));
    V(DP).SetGuess(0.0);
    if (Known(V(X0)) && Known(V(X1))) V(Xt).SetGuess(MixedValue(f0, V(X0).Value, f1, V(X1).Value));
    return 0;
}

// Row order here is the contract with GetPartials. The mode is not consulted, so signs are the
// same for mixing and splitting.
int ConcMixer001::CalcResiduals()
{
    // Checked before any residual is written, so a failed call leaves the previous residuals
    // untouched.
    if (HasSaturationRow() && FluidObject0 == nullptr) return -1;
    const double f0 = V(F0).Value;
    const double f1 = V(F1).Value;
    const double ft = V(Ft).Value;
    Residual[0] = f1 + f0 - ft;
    // Positive Q lowers the total enthalpy. With f0 = 100, H0 = 50, f1 = 300, H1 = 70 and Q = 400,
    // the row is zero at Ht = (5000 + 21000 - 400) / 400 = 64.
    Residual[1] = f1 * V(H1).Value + f0 * V(H0).Value - V(Q).Value - ft * V(Ht).Value;
    Residual[2] = V(P0).Value - V(P1).Value;
    // The mean of the branches less DP gives the total pressure: branches at 100 and DP = 2 put Pt
    // at 98. In a splitter whose branches lie below the total, DP is therefore negative.
    Residual[3] = (V(P1).Value + V(P0).Value) * 0.5 - V(DP).Value - V(Pt).Value;
    Residual[4] = f1 * V(X1).Value + V(X0).Value * f0 - ft * V(Xt).Value;
    if (HasSaturationRow()) Residual[5] = Fluid(V(X0).Value).Tdew(V(P0).Value) - V(TSAT0).Value;
    return 0;
}

// Rows 0 to 4 are differentiated exactly; the dew-point row uses forward differences. Each
// NextEquation closes a row, so the count of calls must match the residual count.
int ConcMixer001::GetPartials(PartialMatrix& partials)
{
    if (HasSaturationRow() && FluidObject0 == nullptr) return -1;
    // Partials are addressed through CurrentIndex, not through the enum value, so the enum order
    // need not be the column order.
    auto set = [&](int var, double value) { partials.SetPartial(V(var).CurrentIndex, value); };
    set(F0, 1.0);
    set(F1, 1.0);
    set(Ft, -1.0);
    partials.NextEquation();
    set(F0, V(H0).Value);
    set(F1, V(H1).Value);
    set(Ft, -V(Ht).Value);
    set(H0, V(F0).Value);
    set(H1, V(F1).Value);
    set(Ht, -V(Ft).Value);
    set(Q, -1.0);
    partials.NextEquation();
    set(P0, 1.0);
    set(P1, -1.0);
    partials.NextEquation();
    set(P0, 0.5);
    set(P1, 0.5);
    set(DP, -1.0);
    set(Pt, -1.0);
    partials.NextEquation();
    set(F0, V(X0).Value);
    set(F1, V(X1).Value);
    set(Ft, -V(Xt).Value);
    set(X0, V(F0).Value);
    set(X1, V(F1).Value);
    set(Xt, -V(Ft).Value);
    partials.NextEquation();
    // The whole row, with its NextEquation, is skipped for the desiccant mixer; leaving only the
    // NextEquation would add an empty equation.
    if (HasSaturationRow()) {
        const double p = V(P0).Value;
        const double x = V(X0).Value;
        // The unperturbed dew point is evaluated once and shared by the pressure and concentration
        // differences.
        const double t = Fluid(x).Tdew(p);
        set(TSAT0, -1.0);
        set(P0, (Fluid(x).Tdew(p + kPressureStep) - t) / kPressureStep);
        set(X0, (Fluid(x + kConcentrationStep).Tdew(p) - t) / kConcentrationStep);
        partials.NextEquation();
    }
    return 0;
}

std::string ConcMixer001::GetTitle() const
{
    return "MIXER OR SPLITTER WITH CONCENTRATION CHAGNE";
}

// ---- ConcMixer002 ---------------------------------------------------------------

namespace {
// The three ports of ConcMixer002's property rows.
struct PortVars {
    int H, P, X, T, Quality;
};
// The position in this table is the port number used by the saturation rows and by the bubble
// guesses: 0 and 1 are the branches, 2 is the total. It also sets the order of the three
// temperature rows.
constexpr PortVars kPorts[] = {
    {ConcMixer001::H0, ConcMixer001::P0, ConcMixer001::X0, ConcMixer001::T0, ConcMixer001::Quality0},
    {ConcMixer001::H1, ConcMixer001::P1, ConcMixer001::X1, ConcMixer001::T1, ConcMixer001::Quality1},
    {ConcMixer001::Ht, ConcMixer001::Pt, ConcMixer001::Xt, ConcMixer001::Ttot, ConcMixer001::Qualitytot},
};
// Bubble-temperature rows (port, variable) and subcooling rows.
struct SatRow {
    int Port, Var;
};
// Branch 0 has no entry because it is handled as the vapour side, with its dew point already in
// the base rows.
constexpr SatRow kBubbleRows[] = {{1, ConcMixer001::TSAT1}, {2, ConcMixer001::TSATTOT}};
constexpr SatRow kSupSubRows[] = {{1, ConcMixer001::SUB1}, {2, ConcMixer001::SUBTOT}};
}  // namespace

ConcMixer002::ConcMixer002()
{
    // The base constructor has already run with its own type, 15 variables and 6 equations; these
    // calls replace all three. The 13 residuals are 6 base rows, 3 temperatures, 2 bubble points
    // and 2 subcoolings.
    TypeID = kTypeNumber;
    LetRecords(vars_, std::span(params_).first(1));
    SetResidualCount(13);
    struct Row {
        char kind;
        UnitType unit;
        const char* key;
        const char* description;
    };
    const Row rows[] = {
        {'r', kFahrenheit, "T0", "temperature at branch 0 [F]"},
        {'r', kFahrenheit, "T1", "temperature at branch 1 [F]"},
        {'r', kFahrenheit, "Ttot", "total temperature [F]"},
        {'r', kFahrenheit, "TSAT1", "saturation liquid temperature at branch1 [F]"},
        {'r', kFahrenheit, "TSATTOT", "saturation liquid temperature at total [F]"},
        {'r', kRankine, "SUB1", "subcooling degree at branch1 [R]; negative is quality [0 to 1]"},
        {'r', kRankine, "SUBTOT", "subcooling degree at total; negative is quality [0 to 1]"},
        {'o', kNoUnit, "Quality0", "quality at branch 0"},
        {'o', kNoUnit, "Quality1", "quality at branch 1"},
        {'o', kNoUnit, "Qualitytot", "total quality"},
    };
    // The offset from T0 ties this table to the enum: row 3, for instance, lands on TSAT1.
    for (int i = 0; i < 10; ++i) {
        V(T0 + i).Define(rows[i].kind, rows[i].unit, rows[i].key, rows[i].description);
        V(T0 + i).SetBounds(false, -1e20, 1e20, 0.1);
    }
}

double ConcMixer002::PortTemperature(double H, double P, double X, double& quality)
{
    const TXP state = Fluid(X).State(P, H);
    quality = state.X;
    return state.T;
}

// Compares T with the dew and bubble points at P. Above dew it is vapour, below bubble liquid, and
// anything from bubble to dew takes the half-vapour enthalpy: with bubble 100 F and dew 150 F, a T
// of 120 F gets quality 0.5. The bubble point is handed back so the caller need not compute it
// twice.
double ConcMixer002::EnthalpyGuess(double P, double T, double X, double& bubble)
{
    const EnglishFluid f = Fluid(X);
    const double dew = f.Tdew(P);
    bubble = f.Tbubble(P);
    if (T > dew) return f.Hvap(P, T, 0.0);
    if (T < bubble) return f.Hliq(P, T);
    return f.Hx(P, 0.5);
}

// Builds on the base guesses: temperatures are derived from its pressures and concentrations, then
// enthalpies from those temperatures.
int ConcMixer002::SelfGuess()
{
    ConcMixer001::SelfGuess();
    if (FluidObject0 == nullptr) return 0;
    V(SUB1).SetGuess(kGuessSubcooling);
    V(SUBTOT).SetGuess(kGuessSubcooling);
    if (Known(V(P0)) && Known(V(X0)))
        V(T0).SetGuess(Fluid(V(X0).Value).Tdew(V(P0).Value) + kGuessSuperheat);
    // The total is guessed as saturated liquid, while branch 0 was guessed as superheated vapour.
    if (Known(V(Pt)) && Known(V(Xt))) V(Ttot).SetGuess(Fluid(V(Xt).Value).Tbubble(V(Pt).Value));
    if (IsMixer()) {
        // Mixing lets branch 1 sit as far from the total as the total sits towards branch 0,
        // halfway: T0 = 200 and Ttot = 80 give 140. A splitter starts both branches at one
        // temperature.
        if (Known(V(T0)) && Known(V(Ttot))) V(T1).SetGuess((V(Ttot).Value + V(T0).Value) * 0.5);
    } else if (Known(V(T0))) {
        V(T1).SetGuess(V(T0).Value);
    }
    // Indexed like kPorts; -1 marks branch 0, which has no bubble-temperature variable.
    const int bubbleVars[] = {-1, TSAT1, TSATTOT};
    for (int k = 0; k < 3; ++k) {
        const PortVars& p = kPorts[k];
        // A port lacking any one of pressure, temperature or concentration keeps its earlier
        // enthalpy guess.
        if (!Known(V(p.P)) || !Known(V(p.T)) || !Known(V(p.X))) continue;
        double bubble = 0.0;
        V(p.H).SetGuess(EnthalpyGuess(V(p.P).Value, V(p.T).Value, V(p.X).Value, bubble));
        if (bubbleVars[k] >= 0) V(bubbleVars[k]).SetGuess(bubble);
    }
    return 0;
}

int ConcMixer002::CalcResiduals()
{
    if (FluidObject0 == nullptr) return -1;
    // The result can be ignored because the base fails only for a missing fluid, which was just
    // ruled out.
    ConcMixer001::CalcResiduals();
    // Appending starts right after the base rows 0 to 5; the three loops below must run in the
    // same order as in GetPartials.
    int row = 6;
    for (const PortVars& p : kPorts) {
        double quality = 0.0;
        Residual[static_cast<std::size_t>(row++)] =
            PortTemperature(V(p.H).Value, V(p.P).Value, V(p.X).Value, quality) - V(p.T).Value;
        // The quality falls out of the same state call as the temperature. It is an output, so it
        // is stored and fixed rather than solved for.
        V(p.Quality).Value = quality;
        V(p.Quality).SetFixed(true);
    }
    for (const SatRow& r : kBubbleRows) {
        const PortVars& p = kPorts[r.Port];
        Residual[static_cast<std::size_t>(row++)] = Fluid(V(p.X).Value).Tbubble(V(p.P).Value) - V(r.Var).Value;
    }
    for (const SatRow& r : kSupSubRows) {
        const PortVars& p = kPorts[r.Port];
        Residual[static_cast<std::size_t>(row++)] =
            Fluid(V(p.X).Value).SupSub(V(p.P).Value, V(p.H).Value) - V(r.Var).Value;
    }
    return 0;
}

// The base call leaves the matrix at the seventh equation, so these rows follow on directly. The
// temperature overload used here drops the quality, so perturbed states never overwrite the stored
// outputs.
int ConcMixer002::GetPartials(PartialMatrix& partials)
{
    if (FluidObject0 == nullptr) return -1;
    ConcMixer001::GetPartials(partials);
    auto set = [&](int var, double value) { partials.SetPartial(V(var).CurrentIndex, value); };
    for (const PortVars& p : kPorts) {
        const double h = V(p.H).Value;
        const double pr = V(p.P).Value;
        const double x = V(p.X).Value;
        const double t = PortTemperature(h, pr, x);
        set(p.T, -1.0);
        set(p.P, (PortTemperature(h, pr + kPressureStep, x) - t) / kPressureStep);
        set(p.H, (PortTemperature(h + kEnthalpyStep, pr, x) - t) / kEnthalpyStep);
        set(p.X, (PortTemperature(h, pr, x + kConcentrationStep) - t) / kConcentrationStep);
        partials.NextEquation();
    }
    for (const SatRow& r : kBubbleRows) {
        const PortVars& p = kPorts[r.Port];
        const double pr = V(p.P).Value;
        const double x = V(p.X).Value;
        const double t = Fluid(x).Tbubble(pr);
        set(r.Var, -1.0);
        set(p.P, (Fluid(x).Tbubble(pr + kPressureStep) - t) / kPressureStep);
        set(p.X, (Fluid(x + kConcentrationStep).Tbubble(pr) - t) / kConcentrationStep);
        partials.NextEquation();
    }
    for (const SatRow& r : kSupSubRows) {
        const PortVars& p = kPorts[r.Port];
        const double h = V(p.H).Value;
        const double pr = V(p.P).Value;
        const double x = V(p.X).Value;
        // Base value for three differences. Pressure, concentration and enthalpy each get their
        // own step, and the reported variable enters linearly with -1.
        const double s = Fluid(x).SupSub(pr, h);
        set(r.Var, -1.0);
        set(p.P, (Fluid(x).SupSub(pr + kPressureStep, h) - s) / kPressureStep);
        set(p.X, (Fluid(x + kConcentrationStep).SupSub(pr, h) - s) / kConcentrationStep);
        set(p.H, (Fluid(x).SupSub(pr, h + kEnthalpyStep) - s) / kEnthalpyStep);
        partials.NextEquation();
    }
    return 0;
}

std::string ConcMixer002::GetTitle() const
{
    return "MIXER OR SPLITTER WITH CONCENTRATION CHAGNE; USUALLY USED FOR ABSORBER OR GENERATOR";
}
