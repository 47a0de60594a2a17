/*
 * Relates pressure, enthalpy, temperature, quality, superheat or subcooling and humidity of a
 * refrigerant, air or coolant, as equations the solver can close in whichever direction the known
 * values allow. The constructors declare the variables and the number of equations,
 * LetCoefficients checks and copies parameters at the build, and SelfGuess supplies starting
 * values. The solver then works on CalcResiduals with the slopes from GetPartials, mostly forward
 * differences of the property calls, and ProcessOutputs fills the values that follow from the
 * solved state. Partials must be set in the order of the residuals, with one NextEquation per
 * residual.
 */
#include "components/functions/PropertyProbes.h"

#include <span>

#include "components/functions/FunctionSupport.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using namespace functions;
using refrigerant::EnglishFluid;

namespace {

constexpr UnitType kFt3PerLb = Unit(94);
constexpr UnitType kLbPerFt3 = Unit(65);
constexpr UnitType kBtuPerLbR = Unit(153);
constexpr UnitType kBtuPerHFtF = Unit(218);
constexpr UnitType kLbfPerFt = Unit(453);

// The shift from gauge to absolute pressure, shared by the three probes that have a GAUGEP
// parameter, so the same reading means the same state in each.
constexpr double kGauge = PtoTdew001::kAtmosphere;

// One table line for DefineVars. A row that names no limits gets -1e20 .. 1e20, which in practice
// leaves the variable unbounded.
struct VarRow {
    char kind;
    UnitType unit;
    const char* key;
    const char* description;
    double lower = -1e20;
    double upper = 1e20;
};

// Writes rows[0] to vars[first], rows[1] to vars[first + 1] and so on, so the row order must
// follow the component's variable enum and the array must hold first + rows.size() records. The
// step of 0.1 is the same for all rows.
void DefineVars(std::span<SolvVariable> vars, int first, std::span<const VarRow> rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SolvVariable& v = vars[static_cast<std::size_t>(first) + i];
        v.Define(rows[i].kind, rows[i].unit, rows[i].key, rows[i].description);
        v.SetBounds(false, rows[i].lower, rows[i].upper, 0.1);
    }
}

// The saturated or single-phase properties that PtoTdew001 (from the
// volume on) and PTSup001 (from the enthalpy on) report: thermodynamic codes
// 1 .. 5 then transport codes 0 .. 5.
constexpr VarRow kStateOutputs[] = {
    {'o', kBtuPerLb, "Enthalpy", "enthalpy [Btu/lb]"},
    {'o', kFt3PerLb, "SpecVolume", "specific volume [ft3/lb]"},
    {'o', kBtuPerLbR, "Entropy", "entropy [Btu/lb-R]"},
    {'o', kBtuPerLb, "IntEnergy", "internal energy [Btu/lb]"},
    {'o', kLbPerFt3, "Density", "density [lb/ft3]"},
    {'o', kBtuPerHFtF, "K", "thermal conductivity [Btu/h-ft-F]"},
    {'o', kLbfPerFt, "Visc", "viscosity [lbm/ft-h]"},
    {'o', kBtuPerLbR, "Cp", "specific heat [Btu/lb-R]"},
    {'o', kLbfPerFt, "SurTension", "surface tension [lbf/ft]"},
    {'o', kNoUnit, "PrandtlNum", "Prandtl number [-]"},
    {'o', kNoUnit, "KineVisc", "kinematic viscosity [ft^2/hr]"},
};

// Stores thermodynamic codes firstCode .. 5 into vars[first ..] and the six
// transport properties after them, each fixed.
void StoreStateOutputs(std::span<SolvVariable> vars, int first, int firstCode, EnglishFluid fluid, TXP state,
                       bool saturatedOnly)
{
    // The index runs on through both loops, so the target slots must be contiguous and in the
    // order of kStateOutputs. From code 1 the loops fill 5 + 6 = 11 slots, from code 2 they fill 4
    // + 6 = 10.
    std::size_t i = static_cast<std::size_t>(first);
    for (int code = firstCode; code <= 5; ++code) StoreOutput(vars[i++], fluid.Th(code, state, saturatedOnly));
    for (int code = 0; code <= 5; ++code) StoreOutput(vars[i++], fluid.Tr(code, state, saturatedOnly));
}

// Gives a factor for kGauge: only an integer value of exactly 1 selects gauge pressure, and 0, 2
// or -1 all mean absolute.
int GaugeOffset(const Parameter& gauge)
{
    return gauge.IntValue == 1 ? 1 : 0;
}

// The enthalpy of a saturated state of quality -value (value -1 .. 0), else
// the single-phase enthalpy `beyond` gives for value > 0; 0 below -1.
template <class Beyond>
double SupSubEnthalpy(EnglishFluid fluid, double P, double value, Beyond beyond)
{
    // `beyond` is called only for a positive value, so its single-phase property calls are not
    // made for a two-phase state. A value of -0.3 skips it and gives the enthalpy at quality 0.3.
    if (value > 0.0) return beyond();
    if (value >= -1.0) return fluid.Hx(P, -value);
    return 0.0;
}

}  // namespace

// ---- PHtoSUBCOOLING001 and PHtoSuperheat001 --------------------------------------

PHSupSubProbe::PHSupSubProbe(int type, const char* key, const char* description, double upper)
{
    // The derived classes differ in type number, key, description and upper limit; the equation is
    // common to both. The lower limit of -1 leaves room for the two-phase range, where the value
    // is minus the quality.
    TypeID = type;
    LetRecords(vars_, {});
    SetResidualCount(1);
    NeverReduced = true;
    const VarRow rows[] = {
        {'r', kPsia, "P", "pressure [psia]", 0.0, 1e20},
        {'r', kBtuPerLb, "H", "enthalpy [Btu/lb]"},
        {'g', kRankine, key, description, -1.0, upper},
    };
    DefineVars(vars_, 0, rows);
}

int PHSupSubProbe::SelfGuess()
{
    // A constant start that does not look at P or H; being positive, it lies on the single-phase
    // side of the scale.
    vars_[S].SetGuess(10.0);
    return 0;
}

int PHSupSubProbe::CalcResiduals()
{
    // Zero when S equals the degree the property call finds at P and H. S enters linearly, hence
    // its exact slope of -1 in GetPartials.
    Residual[0] = Fluid().SupSub(vars_[P].Value, vars_[H].Value) - vars_[S].Value;
    return 0;
}

int PHSupSubProbe::GetPartials(PartialMatrix& m)
{
    // Forward differences around one base value e: f moves the pressure by 0.1, d the enthalpy by
    // 0.1. Each divisor must stay equal to its step, or the slopes are scaled wrongly.
    EnglishFluid fluid = Fluid();
    const double p = vars_[P].Value, h = vars_[H].Value;
    const double e = fluid.SupSub(p, h);
    const double f = fluid.SupSub(p + 0.1, h);
    const double d = fluid.SupSub(p, h + 0.1);
    m.SetPartial(vars_[S].CurrentIndex, -1.0);
    m.SetPartial(vars_[P].CurrentIndex, (f - e) / 0.1);
    m.SetPartial(vars_[H].CurrentIndex, (d - e) / 0.1);
    m.NextEquation();
    return 0;
}

PHtoSUBCOOLING001::PHtoSUBCOOLING001()
    : PHSupSubProbe(kTypeNumber, "subc",
                    "subcooling degree; positive in the subcooled region, minus the quality inside the two-phase "
                    "region [R]",
                    1000.0)
{
}

std::string PHtoSUBCOOLING001::GetTitle() const { return "PROPERTY\tP-H TO SUBCOOLING IN [F]"; }

// Inverse direction of the probe for direct use, without the solver. A positive subcooling is
// taken off the bubble temperature: with a bubble point of 90 F and 15 R of subcooling the liquid
// enthalpy is read at 75 F.
double PHtoSUBCOOLING001::PSubtoH(double P, double subcooling)
{
    EnglishFluid fluid = Fluid();
    return SupSubEnthalpy(fluid, P, subcooling, [&] { return fluid.Hliq(P, fluid.Tbubble(P) - subcooling); });
}

PHtoSuperheat001::PHtoSuperheat001() : PHSupSubProbe(kTypeNumber, "supc", "superheat degree [R]", 1e20) {}

std::string PHtoSuperheat001::GetTitle() const { return "PROPERTY\tP-H TO SUPERHEAT IN [F]"; }

// Here the degree is added to the dew temperature. The vapour enthalpy call also needs the
// specific volume, so that is found from P and T first.
double PHtoSuperheat001::PSuptoH(double P, double superheat)
{
    EnglishFluid fluid = Fluid();
    return SupSubEnthalpy(fluid, P, superheat, [&] {
        const double T = fluid.Tdew(P) + superheat;
        return fluid.Hvap(P, T, fluid.Vpt(P, T));
    });
}

// ---- PHtoTX001 ------------------------------------------------------------------

PHtoTX001::PHtoTX001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(1);
    NeverReduced = true;
    params_[0].Define('i', kNoUnit, "Substance",
                      "-1: refrigerant 0; -2: refrigerant 1; 0: air; 1: water; 2: propylene glycol-water; "
                      "3: ethylene glycol-water; 4: sodium  chloride-water; 5: calcium chloride-water; "
                      "6: methyl alcohol-water; 7: ethyl alcohol-water mixture");
    const VarRow rows[] = {
        {'r', kPsia, "P", "pressure [psia]", 0.0, 1e20},
        {'r', kBtuPerLb, "H", "enthalpy [Btu/lb]"},
        {'r', kFahrenheit, "T", "temperature [F]"},
        {'o', kNoUnit, "X", "quality [-]", 0.0, 1.0},
    };
    DefineVars(vars_, 0, rows);
}

// The constructor declares T as 'r', so this holds only once the kind has been changed to output
// afterwards. Either letter case counts.
bool PHtoTX001::TIsOutput() const { return vars_[T].Kind == 'o' || vars_[T].Kind == 'O'; }

int PHtoTX001::LetCoefficients()
{
    // Decides how many equations the component brings. It keeps the constructor's one equation
    // unless T is an output or both T and P are fixed; -1 reports a bad Substance or refrigerant
    // objects that are not ready.
    const int substance = params_[0].IntValue;
    // Only these codes have a fluid object; the linking would refuse the
    // others without saying why.
    if (substance < -2 || substance > 7) {
        GetLog().RaiseError("PHtoTX001::LetCoefficients",
                            ComponentLabel(*this) + ": Substance " + std::to_string(substance) +
                                " is none of -2 .. 7");
        return -1;
    }
    SubstanceCode0 = substance;
    if (TIsOutput()) {
        // With T as an output the equation is dropped, because ProcessOutputs computes T and X
        // directly from P and H after the solve.
        SetResidualCount(0);
    } else if (vars_[T].Fixed && vars_[P].Fixed) {
        // H and X follow from T and P; they are computed once the fluid of
        // Substance is linked (in SelfGuess), not with the object every
        // component starts with.
        SetResidualCount(0);
        vars_[H].SetFixed(true);
        vars_[X].SetFixed(true);
    }
    if (!RefrigerantObjectsReady("PHtoTX001::LetCoefficients")) return -1;
    return 0;
}

// Finds quality and enthalpy when T and P are the inputs. Between the bubble and dew points the
// quality is interpolated linearly in temperature: with bubble 40 F, dew 50 F and T 43 F it is (43
// - 40) / (50 - 40) = 0.3.
void PHtoTX001::StateOfTP()
{
    EnglishFluid fluid = Fluid();
    const double t = vars_[T].Value, p = vars_[P].Value;
    const double tdew = fluid.Tdew(p), tbub = fluid.Tbubble(p);
    // This start value remains when bubble and dew temperatures coincide and T lies exactly on
    // them: the state then counts as saturated vapour, and the division by zero is avoided.
    double x = 1.0;
    if (t > tdew) x = 1.0;
    else if (t < tbub) x = 0.0;
    else if (tdew > tbub) x = (t - tbub) / (tdew - tbub);
    StoreOutput(vars_[X], x);
    StoreOutput(vars_[H], fluid.StateH(TXP{t, x, p}));
}

int PHtoTX001::SelfGuess()
{
    // With both inputs fixed there is no equation to iterate, so H and X get their final values
    // here and not a guess.
    if (!TIsOutput() && vars_[T].Fixed && vars_[P].Fixed) {
        StateOfTP();
        return 0;
    }
    // Each remaining path needs a pressure; without one, no variable is touched.
    if (!Known(vars_[P])) return 0;
    EnglishFluid fluid = Fluid();
    const double p = vars_[P].Value;
    // H is tried before T, because P and H together determine temperature and quality, also inside
    // the two-phase region.
    if (Known(vars_[H])) {
        const TXP state = fluid.State(p, vars_[H].Value);
        vars_[T].SetGuess(state.T);
        StoreOutput(vars_[X], state.X);
    } else if (Known(vars_[T])) {
        const double t = vars_[T].Value;
        // A rough choice of side, vapour above the dew point and liquid otherwise, good enough to
        // start H. The quality stored with it is replaced once the state is evaluated from P and
        // H.
        const double x = t > fluid.Tdew(p) ? 1.0 : 0.0;
        vars_[H].SetGuess(fluid.H(TXP{t, x, p}));
        StoreOutput(vars_[X], x);
    }
    return 0;
}

int PHtoTX001::CalcResiduals()
{
    // With the equation dropped there is no residual to write, and GetPartials must leave by the
    // same test so that it adds no row.
    if (GetResidualCount() == 0) return 0;
    EnglishFluid fluid = Fluid();
    const TXP state = fluid.State(vars_[P].Value, vars_[H].Value);
    // X has no equation of its own; it is refreshed with each residual evaluation, so it follows
    // the current P and H.
    StoreOutput(vars_[X], state.X);
    Residual[0] = state.T - vars_[T].Value;
    return 0;
}

int PHtoTX001::GetPartials(PartialMatrix& m)
{
    if (GetResidualCount() == 0) return 0;
    EnglishFluid fluid = Fluid();
    const double p = vars_[P].Value, h = vars_[H].Value;
    // The slopes of T(P, H) by forward difference, with steps of 0.1 in each input. T itself
    // enters the residual as -T, which gives the exact -1.
    const double e = fluid.Tph(p, h);
    const double f = fluid.Tph(p, h + 0.1);
    const double d = fluid.Tph(p + 0.1, h);
    m.SetPartial(vars_[H].CurrentIndex, (f - e) / 0.1);
    m.SetPartial(vars_[P].CurrentIndex, (d - e) / 0.1);
    m.SetPartial(vars_[T].CurrentIndex, -1.0);
    m.NextEquation();
    return 0;
}

std::string PHtoTX001::GetTitle() const { return "PROPERTY\tP-H TO TEMPERATURE AND QUALITY"; }

int PHtoTX001::ProcessOutputs()
{
    // Covers the two cases without an equation. When the equation was solved nothing is left to
    // do, since T is a solver variable and CalcResiduals has already stored X.
    if (TIsOutput()) {
        EnglishFluid fluid = Fluid();
        const TXP state = fluid.State(vars_[P].Value, vars_[H].Value);
        StoreOutput(vars_[T], state.T);
        StoreOutput(vars_[X], state.X);
    } else if (vars_[T].Fixed && vars_[P].Fixed) {
        StateOfTP();
    }
    return 0;
}

// ---- PtoTdew001 -----------------------------------------------------------------

PtoTdew001::PtoTdew001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(2);
    NeverReduced = true;
    params_[0].Define('i', kNoUnit, "GAUGEP", "1=gauge pressure; others=absolute pressure");
    const VarRow rows[] = {
        {'r', kPsia, "P", "pressure [psia]", 0.0, 10000.0},
        {'r', kFahrenheit, "Tsat", "saturation temperature [F]", -200.0, 1000.0},
        {'i', kNoUnit, "Quality", "input refrigerant quality; 0 to 1 [-]"},
        {'o', kNoUnit, "Concentration", "concentration [-]"},
        {'r', kBtuPerLb, "Enthalpy", "saturated enthalpy [Btu/lb]"},
    };
    DefineVars(vars_, 0, rows);
    // The first shared row, the enthalpy, is skipped because here Enthalpy is a solved variable
    // with its own equation, declared in the rows above.
    DefineVars(vars_, SpecVolume, std::span<const VarRow>(kStateOutputs).subspan(1));
    // The starting quality of 1 puts the probe on the dew line. Storing the values as fixed, here
    // and for the zeros below, lets the solver take them as known before the first ProcessOutputs.
    StoreOutput(vars_[Quality], 1.0);
    StoreOutput(vars_[Concentration], -1.0);
    for (int i = SpecVolume; i <= KineVisc; ++i) StoreOutput(vars_[static_cast<std::size_t>(i)], 0.0);
}

int PtoTdew001::LetCoefficients()
{
    // Offset and concentration are copied, so a later change of the parameter or the variable has
    // no effect until this method runs again.
    offset_ = GaugeOffset(params_[0]) * kGauge;
    concentration_ = vars_[Concentration].Value;
    if (!RefrigerantObjectsReady("PtoTdew001::LetCoefficients")) return -1;
    return 0;
}

int PtoTdew001::SelfGuess()
{
    // Quality selects the point between bubble and dew line, so neither direction can be guessed
    // without it. P is preferred if P and Tsat are both known.
    if (!Known(vars_[Quality])) return 0;
    const double q = vars_[Quality].Value;
    EnglishFluid fluid = Fluid();
    if (Known(vars_[P])) {
        vars_[Tsat].SetGuess(fluid.Tx(Pa(), q));
    } else if (Known(vars_[Tsat])) {
        // The saturation call returns an absolute pressure; taking off the offset brings it back
        // to the scale in which P is entered.
        vars_[P].SetGuess(fluid.Px(vars_[Tsat].Value, q) - offset_);
    } else {
        return 0;
    }
    // Must come after the branches above: Pa() depends on P, which the Tsat branch has only just
    // set.
    vars_[Enthalpy].SetGuess(fluid.Hx(Pa(), q));
    return 0;
}

int PtoTdew001::CalcResiduals()
{
    EnglishFluid fluid = Fluid();
    const double q = vars_[Quality].Value;
    // Two equations at the same pressure and quality, first the temperature, then the enthalpy.
    // Their signs are opposite: Tsat enters with +1, Enthalpy with -1, and GetPartials repeats
    // both order and signs.
    Residual[0] = vars_[Tsat].Value - fluid.Tx(Pa(), q);
    Residual[1] = fluid.Hx(Pa(), q) - vars_[Enthalpy].Value;
    return 0;
}

int PtoTdew001::GetPartials(PartialMatrix& m)
{
    EnglishFluid fluid = Fluid();
    // Quality gets no column, as it is an input and not an unknown. The minus in the first P slope
    // comes from the residual Tsat - Tx(P, q).
    const double q = vars_[Quality].Value, pa = Pa();
    m.SetPartial(vars_[Tsat].CurrentIndex, 1.0);
    m.SetPartial(vars_[P].CurrentIndex, -(fluid.Tx(pa + 0.1, q) - fluid.Tx(pa, q)) / 0.1);
    m.NextEquation();
    m.SetPartial(vars_[Enthalpy].CurrentIndex, -1.0);
    m.SetPartial(vars_[P].CurrentIndex, (fluid.Hx(pa + 0.1, q) - fluid.Hx(pa, q)) / 0.1);
    m.NextEquation();
    return 0;
}

std::string PtoTdew001::GetTitle() const { return "PROPERTY\tPressure-saturation temperature conversion"; }

int PtoTdew001::ProcessOutputs()
{
    // The outputs are taken at the solved saturation state. They start at thermodynamic code 2
    // because code 1, the enthalpy, is already known from the second equation.
    const TXP state{vars_[Tsat].Value, vars_[Quality].Value, Pa()};
    StoreStateOutputs(vars_, SpecVolume, 2, Fluid(), state, true);
    return 0;
}

// ---- PTSup001 -------------------------------------------------------------------

PTSup001::PTSup001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(1);
    NeverReduced = true;
    params_[0].Define('i', kNoUnit, "GAUGEP", "1=gauge pressure; others=absolute pressure");
    params_[0].IntValue = 0;
    params_[0].Value = 0.0;
    params_[1].Define('i', kNoUnit, "isSUPERHEAT", "1=superheat calculation; others = subcooling calculation");
    const VarRow rows[] = {
        {'r', kPsia, "P", "pressure [psia]", 0.0, 10000.0},
        {'r', kFahrenheit, "T", "temperature [F]", -200.0, 1000.0},
        {'r', kRankine, "SUBSUP", "superheat or subcooling degree [R]"},
        {'o', kNoUnit, "Concentration", "concentration [-]"},
    };
    DefineVars(vars_, 0, rows);
    // Unlike in PtoTdew001, all eleven shared rows are used: the enthalpy is a plain output here,
    // and the single equation links only P, T and SUBSUP.
    DefineVars(vars_, Enthalpy, kStateOutputs);
    StoreOutput(vars_[Concentration], -1.0);
}

int PTSup001::LetCoefficients()
{
    offset_ = GaugeOffset(params_[0]) * kGauge;
    concentration_ = vars_[Concentration].Value;
    if (!RefrigerantObjectsReady("PTSup001::LetCoefficients")) return -1;
    return 0;
}

int PTSup001::SelfGuess()
{
    // Constant starting values, whatever is known and whether superheat or subcooling is asked
    // for.
    vars_[P].SetGuess(100.0);
    vars_[T].SetGuess(80.0);
    vars_[SUBSUP].SetGuess(10.0);
    return 0;
}

int PTSup001::CalcResiduals()
{
    EnglishFluid fluid = Fluid();
    const double t = vars_[T].Value, s = vars_[SUBSUP].Value;
    // The degree is counted away from the saturation line and is positive on the single-phase
    // side. At T = 80 F a dew point of 70 F gives a superheat of 10, and a bubble point of 95 F
    // gives a subcooling of 15.
    Residual[0] = IsSuperheat() ? t - fluid.Tdew(Pa()) - s : fluid.Tbubble(Pa()) - t - s;
    return 0;
}

int PTSup001::GetPartials(PartialMatrix& m)
{
    EnglishFluid fluid = Fluid();
    // x picks the saturation line (1 dew, 0 bubble) and b the sign of T in the residual. For
    // superheat the T slope is +1 and the P slope is minus that of the dew temperature; for
    // subcooling both signs turn round.
    const double x = IsSuperheat() ? 1.0 : 0.0, b = IsSuperheat() ? 1.0 : -1.0;
    const double d = fluid.Tx(Pa(), x), e = fluid.Tx(Pa() + 0.1, x);
    m.SetPartial(vars_[SUBSUP].CurrentIndex, -1.0);
    m.SetPartial(vars_[P].CurrentIndex, -b * (e - d) / 0.1);
    m.SetPartial(vars_[T].CurrentIndex, b);
    m.NextEquation();
    return 0;
}

std::string PTSup001::GetTitle() const
{
    return "PROPERTY\tPressure-temperature-superheat or subcooling conversion";
}

int PTSup001::ProcessOutputs()
{
    EnglishFluid fluid = Fluid();
    const double t = vars_[T].Value;
    // The phase is judged from the solved temperature and not from isSUPERHEAT. A state exactly on
    // the dew line counts as vapour, anything below it as liquid.
    const double x = t >= fluid.Tdew(Pa()) ? 1.0 : 0.0;
    StoreStateOutputs(vars_, Enthalpy, 1, fluid, TXP{t, x, Pa()}, false);
    return 0;
}

// ---- PTCH001 --------------------------------------------------------------------

PTCH001::PTCH001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(1);
    NeverReduced = true;
    params_[Substance].Define('i', kNoUnit, "Substance",
                              "0: air; 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  "
                              "chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl "
                              "alcohol-water mixture");
    params_[WBID].Define('i', kNoUnit, "WBID",
                         "0: coolant concentration input; 1: input is RH; 2: input is specific humidity; 3: input "
                         "is wet bulb temperature [F]");
    params_[GAUGEP].Define('i', kNoUnit, "GAUGEP", "1=gauge pressure; others=absolute pressure");
    // Defaults are a plain concentration input and absolute pressure. Both the integer and the
    // real value are set, so the two forms of the parameter agree.
    for (int i : {WBID, GAUGEP}) {
        params_[static_cast<std::size_t>(i)].IntValue = 0;
        params_[static_cast<std::size_t>(i)].Value = 0.0;
    }
    const VarRow rows[] = {
        {'r', kPsia, "P", "pressure [psia]", 0.0, 1e20},
        {'r', kBtuPerLb, "H", "enthalpy [Btu/lb]"},
        {'r', kFahrenheit, "T", "temperature [F]"},
        {'r', kNoUnit, "CONC", "air humidity or coolant concentration input; regarding WBID"},
        {'o', kFt3PerLb, "SpecVol", "specific volume [ft3/lb]"},
        {'o', kBtuPerLbR, "Cp", "specific heat [Btu/lb-R]"},
        {'o', kBtuPerHFtF, "K", "thermal conductivity [Btu/h-ft-F]"},
        {'o', kLbfPerFt, "Visc", "viscosity [lbm/ft-h]"},
        {'o', kFahrenheit, "FreezeTemp", "freezing temperature of the coolant [F]"},
    };
    DefineVars(vars_, 0, rows);
}

int PTCH001::LetCoefficients()
{
    // The parameters are copied here, and the residual, slopes and outputs work from the copies.
    // Refrigerant objects are not checked, because this probe uses the free property functions for
    // air and coolants.
    offset_ = GaugeOffset(params_[GAUGEP]) * kGauge;
    substance_ = params_[Substance].IntValue;
    wbid_ = params_[WBID].IntValue;
    // The property functions know air and seven coolants; any other code
    // would come back as sentinels in every row.
    if (substance_ < 0 || substance_ > 7) {
        GetLog().RaiseError("PTCH001::LetCoefficients", ComponentLabel(*this) + ": Substance " +
                                                             std::to_string(substance_) + " is none of 0 .. 7");
        return -1;
    }
    return 0;
}

// Single gateway for the residual, its slopes and most outputs, so they read CONC the same way.
// The wet bulb is converted anew at the t and pa passed in; a slope by T or P is therefore taken
// at constant wet bulb, not at constant humidity ratio.
double PTCH001::Property(double (*function)(double, double, double, int, int), double t, double conc,
                         double pa) const
{
    // The property functions read a humidity as RH (kind 1) or as a humidity
    // ratio (any other kind): a wet bulb must become a humidity ratio first.
    if (substance_ == 0 && wbid_ == 3) return function(t, MoistAirProperty(t, conc, pa, 7, 3), pa, substance_, 2);
    return function(t, conc, pa, substance_, wbid_);
}

int PTCH001::SelfGuess()
{
    // Only H can be started, as it follows explicitly from the other three. If H is given and
    // another one is missing, no guess is made.
    if (Known(vars_[P]) && Known(vars_[T]) && Known(vars_[CONC]))
        vars_[H].SetGuess(Property(FluidEnthalpy, vars_[T].Value, vars_[CONC].Value, Pa()));
    return 0;
}

int PTCH001::CalcResiduals()
{
    Residual[0] = Property(FluidEnthalpy, vars_[T].Value, vars_[CONC].Value, Pa()) - vars_[H].Value;
    return 0;
}

int PTCH001::GetPartials(PartialMatrix& m)
{
    // The step in CONC is matched to its scale: a humidity ratio is a small number, so 0.010 moves
    // only to 0.0101, while a wet bulb in degrees moves by 0.1 and the other inputs by 0.001. The
    // same c must divide the difference.
    const double c = wbid_ == 2 ? 1e-4 : (wbid_ == 3 ? 0.1 : 0.001);
    const double t = vars_[T].Value, x = vars_[CONC].Value, pa = Pa();
    const double h = Property(FluidEnthalpy, t, x, pa);
    m.SetPartial(vars_[T].CurrentIndex, (Property(FluidEnthalpy, t + 0.1, x, pa) - h) / 0.1);
    m.SetPartial(vars_[P].CurrentIndex, (Property(FluidEnthalpy, t, x, pa + 0.1) - h) / 0.1);
    m.SetPartial(vars_[CONC].CurrentIndex, (Property(FluidEnthalpy, t, x + c, pa) - h) / c);
    m.SetPartial(vars_[H].CurrentIndex, -1.0);
    m.NextEquation();
    return 0;
}

std::string PTCH001::GetTitle() const
{
    return "PROPERTY\tPressure-temperature-enthalpy-concentration conversion";
}

int PTCH001::ProcessOutputs()
{
    // Evaluated from the solved T, CONC and absolute pressure, so the outputs belong to the same
    // state as H.
    const double t = vars_[T].Value, x = vars_[CONC].Value, pa = Pa();
    StoreOutput(vars_[SpecVol], Property(FluidSpecVolume, t, x, pa));
    StoreOutput(vars_[Cp], Property(FluidCp, t, x, pa));
    StoreOutput(vars_[K], Property(FluidConductivity, t, x, pa));
    StoreOutput(vars_[Visc], Property(FluidViscosity, t, x, pa));
    StoreOutput(vars_[FreezeTemp], CoolantProperty(t, x, pa, substance_, 6));
    return 0;
}
