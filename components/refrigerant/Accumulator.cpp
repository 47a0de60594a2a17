/*
 * Computes the charge held in a receiver or accumulator and the state of the refrigerant leaving
 * it. The residual and partial methods append the vessel's rows to those of LineLoss002.
 * CalcResiduals writes SUPSUB from ExitStateValue in two-phase and from the saved GivenSupSub
 * otherwise. In the J-pipe classes UpdateModel refits ExitStateValue between solves and returns 1
 * while a value still moves; the last class instead adds a surface heat row to the plain vessel.
 */
#include "components/refrigerant/Accumulator.h"

#include <algorithm>
#include <cmath>

#include "base/UnitConstants.h"
#include "components/refrigerant/RefrigerantUnits.h"

using namespace refrigerant;

namespace {

constexpr double kPi = units::rounded::kPi;
constexpr double kStep = 0.1;
constexpr int kDampAfter = 15;

void DefineParameter(Parameter& p, const char* key, const char* description)
{
    p.Define('d', kNoUnit, key, description);
}

}  // namespace

// ---- Accumulator001 -------------------------------------------------------------

Accumulator001::Accumulator001()
{
    TypeID = kTypeNumber;
    UseRecords(12, 8, 3, 5);
    DefineParameter(P(InnerVolume), "InnerVolume", "inner volume [ft^3]");
    DefineParameter(P(ExitQuality), "ExitQuality", "negative exit quality if two-phase; 0.0 to -1.0 [-]");
    DefineParameter(P(7), "Concentration", "concentration [0 to 1.0]");
    V(VAPRATIO).Define('r', kNoUnit, "VAPRATIO", "vapor volume ratio");
    V(CHARG).Define('r', Unit(334), "CHARG", "charge mass, [lbm]");
    V(SUPSUB).Define('t', kRankine, "SUPSUB",
                     " given superheat or subcooling if pure liquid or vapor; output negative quality in case of "
                     "two-phase");
    for (int i : {VAPRATIO, CHARG, SUPSUB}) V(i).SetBounds(false, -1e20, 1e20, 0.1);
    V(SUPSUB).Value = 10.0;
    V(SUPSUB).SetFixed(true);
    ExitStateValue.Value = -0.99;
    ExitStateValue.SetFixed(true);
}

int Accumulator001::LetCoefficients()
{
    if (LineLoss002::LetCoefficients() != 0) return -1;
    if (!RefrigerantObjectsReady("Accumulator001::LetCoefficients")) return -1;
    // CalcResiduals overwrites SUPSUB with minus the exit quality in two-phase, so the given
    // superheat or subcooling is kept here, and taken again at event 1. Without the copy it would
    // be lost at the first two-phase evaluation.
    GivenSupSub = V(SUPSUB).Value;
    return 0;
}

int Accumulator001::OnRunEvent(int event, int, int)
{
    if (event == 0) Refresh = true;
    if (event == 1) GivenSupSub = V(SUPSUB).Value;
    return 0;
}

double Accumulator001::Charge(double p, double vr, double c)
{
    EnglishFluid f = Fluid(c);
    const double v = P(InnerVolume).Value;
    // Each phase's share of the volume is divided by its saturated specific volume. With 0.2 ft3,
    // vr 0.5 and volumes of 0.0125 and 0.5 ft3/lb this gives 8 lb of liquid plus 0.2 lb of vapour.
    return (1.0 - vr) * v / f.Vx(p, 0.0) + vr * v / f.Vx(p, 1.0);
}

int Accumulator001::SelfGuess()
{
    LineLoss002::SelfGuess();
    V(VAPRATIO).SetGuess(0.5);
    if (Known(V(P_in))) V(CHARG).SetGuess(Charge(V(P_in).Value, V(VAPRATIO).Value, -1.0));
    return 0;
}

int Accumulator001::CalcResiduals()
{
    LineLoss002::CalcResiduals();
    // Copied at every evaluation, so a changed ExitQuality takes effect at the next one. The
    // J-pipe classes set ExitStateDriven, because this copy would undo the value UpdateModel
    // fitted.
    if (!ExitStateDriven) {
        ExitStateValue.Value = P(ExitQuality).Value;
        ExitStateValue.SetFixed(true);
    }
    const double p = V(P_out).Value, v = P(InnerVolume).Value;
    EnglishFluid pure = Fluid(-1.0);
    const double mVap = v / pure.Vx(p, 1.0);
    const double mLiq = v / pure.Vx(p, 0.0);
    const double charge = V(CHARG).Value, vr = V(VAPRATIO).Value;
    // A fixed charge outside the saturated limits has no ratio between 0 and 1. With 0.2 ft3 and
    // volumes of 0.0125 and 0.5 ft3/lb the limits are 16 and 0.4 lb; a charge of 0.3 lb would need
    // a ratio of 1.006, so the row pins it at 1 instead. A charge that is not fixed takes the last
    // branch.
    if (mVap > charge && V(CHARG).Fixed) {
        Residual[4] = vr - 1.0;
        V(SUPSUB).Value = GivenSupSub;
    } else if (charge > mLiq && V(CHARG).Fixed) {
        Residual[4] = vr;
        V(SUPSUB).Value = GivenSupSub;
    } else {
        Residual[4] = Charge(p, vr, Concentration()) - charge;
        // Only a fixed ratio at either end counts as single-phase here. A ratio still being solved
        // may touch 0 or 1 during the iteration without switching SUPSUB to the given value.
        const bool singlePhase = V(VAPRATIO).Fixed && (vr > 0.9999 || vr < 0.0001);
        V(SUPSUB).Value = singlePhase ? GivenSupSub : ExitStateValue.Value;
    }
    V(SUPSUB).SetFixed(true);
    return 0;
}

int Accumulator001::GetPartials(PartialMatrix& partials)
{
    LineLoss002::GetPartials(partials);
    const double c = Concentration();
    EnglishFluid f = Fluid(c);
    const double p = V(P_out).Value, v = P(InnerVolume).Value;
    const double vv = f.Vx(p, 1.0), vl = f.Vx(p, 0.0);
    const double charge = V(CHARG).Value, vr = V(VAPRATIO).Value;
    const bool fixedCharge = V(CHARG).Fixed;
    // Must pick the same case as CalcResiduals. Both pinned rows, vr - 1 and vr, have slope 1 in
    // VAPRATIO and none in the other variables, so one block serves both.
    if ((v / vv > charge && fixedCharge) || (charge > v / vl && fixedCharge)) {
        partials.SetPartial(V(VAPRATIO).CurrentIndex, 1.0);
        partials.SetPartial(V(P_out).CurrentIndex, 0.0);
        partials.SetPartial(V(H_out).CurrentIndex, 0.0);
        partials.SetPartial(V(CHARG).CurrentIndex, 0.0);
    } else {
        partials.SetPartial(V(P_out).CurrentIndex, (Charge(p + kStep, vr, c) - Charge(p, vr, c)) / kStep);
        partials.SetPartial(V(H_out).CurrentIndex, 0.0);
        partials.SetPartial(V(CHARG).CurrentIndex, -1.0);
        partials.SetPartial(V(VAPRATIO).CurrentIndex, v / vv - v / vl);
    }
    partials.NextEquation();
    return 0;
}

std::string Accumulator001::GetTitle() const { return "TANK\tRECEIVER OR ACCUMULATOR"; }

// ---- Accumulator002 -------------------------------------------------------------

Accumulator002::Accumulator002()
{
    TypeID = kTypeNumber;
    UseRecords(12, 10, 3, 5);
    ExitStateDriven = true;
    // Records 7 and 8 are hole diameters in this class, so the concentration moves from 7 to 9.
    // Concentration() reads through this index, which keeps the inherited methods right.
    ConcParamIndex = 9;
    DefineParameter(P(ACCUHEIGHT), "ACCUHEIGHT", "Height of accumulator [ft]");
    DefineParameter(P(PIPEID), "PIPEID", " J pipe inside diameter [ft]");
    DefineParameter(P(HDIS), "HDIS", "VERTICAL DISTANCE BETWEEN HOLES  [FT]");
    DefineParameter(P(DIA0), "DIA0", "inside diameter of bottom oil return hole [FT]");
    DefineParameter(P(DIA1), "DIA1", "inside diameter of top oil return hole [FT]");
    DefineParameter(P(9), "Concentration", "concentration [0 to 1.0]");
}

int Accumulator002::LetCoefficients()
{
    if (Accumulator001::LetCoefficients() != 0) return -1;
    // The J pipe divides by its area and the holes' head needs a height.
    const struct {
        int index;
        const char* message;
    } needed[] = {{ACCUHEIGHT, "ACCUHEIGHT must be a positive height"},
                  {PIPEID, "PIPEID must be a positive diameter"},
                  {DIA0, "DIA0 must be a positive diameter"}};
    // The negated comparison also refuses NaN, and isfinite refuses infinity. DIA1 is not in the
    // list: at 0 it merely makes the top hole's flow 0.
    for (const auto& n : needed) {
        const double x = P(n.index).Value;
        if (!(x > 0.0) || !std::isfinite(x)) {
            GetLog().RaiseError("Accumulator002::LetCoefficients", n.message);
            return -1;
        }
    }
    return 0;
}

// Works from JPipeID and the hole members, not from the parameters, so UpdateModel must copy them
// first; JPipeID starts at 0 and is a divisor here.
double Accumulator002::JPipeExitQuality(double X, double MR, double P, double level)
{
    const double m = MR / 3600.0;
    // Without flow the holes draw no share of it: the outlet state stands.
    if (!(m > 0.0)) return X;
    EnglishFluid f = Fluid(Concentration());
    const double vl = f.Vx(P, 0.0), vv = f.Vx(P, 1.0);
    const double rhoL = 1.0 / vl;
    const double G = m * X / (kPi * JPipeID * JPipeID / 4.0);
    // The dynamic pressure of the vapour in the pipe adds to the liquid head as the pull on both
    // holes, so more flow draws in more liquid even at a constant level.
    const double q = 0.5 * G * G * vv;
    const double f0 = std::sqrt(2.0 * rhoL * (rhoL * level * 32.2 + q)) * kPi * HoleDia0 * HoleDia0 / 4.0 * 0.585;
    const double f1 = level > HoleDistance
                          ? std::sqrt(2.0 * rhoL * (rhoL * (level - HoleDistance) * 32.2 + q)) * kPi * HoleDia1 *
                                HoleDia1 / 4.0 * 0.585
                          : 0.0;
    // At 360 lb/h, m is 0.1 lb/s: hole flows of 0.002 lb/s together give 0.98, while 0.01 lb/s
    // would give 0.9 and is held at 0.95.
    return std::clamp(1.0 - (f0 + f1) / m, 0.95, 0.999);
}

int Accumulator002::UpdateModel(int)
{
    // The far-off start value makes the first update of a run return 1, so there is at least one
    // more solve with the fitted state.
    if (UpdateCounter == 0) PrevExitState = 1000.0;
    const TXP out = Fluid(-1.0).State(V(P_out).Value, V(H_out).Value);
    double next = -out.X;
    const double vr = V(VAPRATIO).Value;
    if (vr > 0.0 && vr < 1.0 && V(MR).Value > 0.0) {
        JPipeID = P(PIPEID).Value;
        HoleDistance = P(HDIS).Value;
        HoleDia0 = P(DIA0).Value;
        HoleDia1 = P(DIA1).Value;
        next = -JPipeExitQuality(out.X, V(MR).Value, V(P_out).Value, vr * P(ACCUHEIGHT).Value);
    }
    // From -0.97 to a new -0.99 the averaged value is -0.98. The test below compares this stored
    // value, so while averaging a raw move under 0.002 already counts as settled.
    ExitStateValue.Value = UpdateCounter > kDampAfter ? 0.5 * (PrevExitState + next) : next;
    ExitStateValue.SetFixed(true);
    const int result = std::fabs(ExitStateValue.Value - PrevExitState) >= 0.001 ? 1 : 0;
    PrevExitState = ExitStateValue.Value;
    ++UpdateCounter;
    return result;
}

std::string Accumulator002::GetTitle() const { return "TANK\tSUCTION LINE ACCUMULATOR W J PIPE"; }

// ---- Accumulator003 -------------------------------------------------------------

Accumulator003::Accumulator003()
{
    TypeID = kTypeNumber;
    UseRecords(14, 11, 3, 5);
    ConcParamIndex = 10;
    DefineParameter(P(SubTor), "SubTor", "torlerance for solving subcooling degree [R]");
    DefineParameter(P(10), "Concentration", "concentration [0 to 1.0]");
    V(SUBCDRV).Define('r', kRankine, "SUBCDRV", "subcooling degree driven by the accumulator state [R]");
    V(REFDPMUL).Define('r', kNoUnit, "REFDPMUL", "reference DP multiplier in the fixed orifice [-]");
    for (int i : {SUBCDRV, REFDPMUL}) V(i).SetBounds(false, -1e20, 1e20, 0.1);
}

int Accumulator003::LetCoefficients()
{
    if (Accumulator002::LetCoefficients() != 0) return -1;
    V(SUBCDRV).SetGuess(10.0);
    V(REFDPMUL).SetGuess(1.0);
    return 0;
}

int Accumulator003::UpdateModel(int pass)
{
    // The brackets must be reset before the base call, which increments UpdateCounter and would
    // hide the start of the run.
    if (UpdateCounter == 0) {
        SubBracketHi = 40.0;
        SubBracketLo = -0.1;
        MulBracketHi = 10.0;
        MulBracketLo = 0.1;
    }
    const int r = Accumulator002::UpdateModel(pass);
    const double mul = V(REFDPMUL).Value, sub = V(SUBCDRV).Value;
    // The search needs REFDPMUL free and SUBCDRV fixed. It also ends once half the subcooling
    // bracket is below SubTor or the multiplier bracket has closed, even if REFDPMUL is not yet
    // near 1; the J pipe's own result is then returned.
    if (r < 0 || std::fabs(mul - 1.0) < 0.02 || V(REFDPMUL).Fixed || !V(SUBCDRV).Fixed ||
        0.5 * std::fabs(SubBracketHi - SubBracketLo) < P(SubTor).Value || std::fabs(MulBracketHi - MulBracketLo) < 0.001)
        return r;
    double next = 0.0;
    // Takes the multiplier to rise with the subcooling. From the start brackets, a subcooling of
    // 10 with a multiplier of 1.5 becomes the upper end and the next try is 4.95; with 0.5 it
    // becomes the lower end and the next try is 25.
    if (mul > 1.0) {
        MulBracketHi = mul;
        SubBracketHi = sub;
        next = 0.5 * (sub + SubBracketLo);
    } else {
        SubBracketLo = sub;
        MulBracketLo = mul;
        next = 0.5 * (SubBracketHi + sub);
    }
    V(SUBCDRV).Value = next;
    V(SUBCDRV).SetFixed(true);
    return 1;
}

std::string Accumulator003::GetTitle() const
{
    return "TANK\tSUCTION LINE ACCUMULATOR W J PIPE AND DRIVE A SUBCOOLING DEGREE";
}

// ---- Accumulator004 -------------------------------------------------------------

Accumulator004::Accumulator004()
{
    TypeID = kTypeNumber;
    UseRecords(15, 10, 3, 6);
    DefineParameter(P(UHEAT), "UHEAT", "overall heat transfer conductance Btu/h/R/ft^2");
    DefineParameter(P(AHEAT), "AHEAT", "heat transfer surface area [ft^2]");
    V(TENVIR).Define('i', kFahrenheit, "TENVIR", "enviroment temperature for heat transfer with the line surface [F]");
    V(TREFIN).Define('o', kFahrenheit, "TREFIN", "inlet refrigerant temperture [F]");
    V(TREFOUT).Define('o', kFahrenheit, "TREFOUT", "outlet refrigerant temperture [F]");
    for (int i : {TENVIR, TREFIN, TREFOUT}) V(i).SetBounds(true, -1e20, 1e20, 0.1);
}

SurfaceHeatRow Accumulator004::HeatRow() const
{
    // The temperatures come from TREFIN and TREFOUT as last stored, so CalcResiduals has to write
    // them before it asks for the row.
    SurfaceHeatRow row;
    row.UA = params_[AHEAT].Value * params_[UHEAT].Value;
    row.TIn = vars_[TREFIN].Value;
    row.TOut = vars_[TREFOUT].Value;
    row.TEnv = vars_[TENVIR].Value;
    return row;
}

int Accumulator004::CalcResiduals()
{
    EnglishFluid f = Fluid(Concentration());
    const double tIn = f.Tph(V(P_in).Value, V(H_in).Value);
    const double tOut = f.Tph(V(P_out).Value, V(H_out).Value);
    Accumulator001::CalcResiduals();
    V(TREFIN).Value = tIn;
    V(TREFOUT).Value = tOut;
    V(TREFIN).SetFixed(true);
    V(TREFOUT).SetFixed(true);
    // A UA of 20 with 40 F in, 50 F out and surroundings at 95 F gives 20 (45 - 95) = -1000 Btu/h,
    // so a negative DQ means heat taken up by the refrigerant.
    Residual[5] = HeatRow().Residual(V(DQ).Value);
    return 0;
}

int Accumulator004::GetPartials(PartialMatrix& partials)
{
    Accumulator001::GetPartials(partials);
    const SurfaceHeatRow::Slopes s =
        HeatRow().Partials(Fluid(Concentration()), V(P_in).Value, V(H_in).Value, V(P_out).Value, V(H_out).Value);
    partials.SetPartial(V(DQ).CurrentIndex, -1.0);
    partials.SetPartial(V(P_in).CurrentIndex, s.PIn);
    partials.SetPartial(V(P_out).CurrentIndex, s.POut);
    partials.SetPartial(V(H_in).CurrentIndex, s.HIn);
    partials.SetPartial(V(H_out).CurrentIndex, s.HOut);
    // A surroundings temperature that the system solves needs its column.
    partials.SetPartial(V(TENVIR).CurrentIndex, -HeatRow().UA);
    partials.NextEquation();
    return 0;
}

std::string Accumulator004::GetTitle() const { return "TANK\tSUCTION LINE ACCUMULATOR W SURFACE HEAT TRANSFER"; }
