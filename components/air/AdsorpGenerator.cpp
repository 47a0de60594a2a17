/*
 * Models an adsorbent bed that takes up or releases refrigerant, as equations for one moment and a
 * march in time between moments. LetCoefficients prepares the material type, the table and the
 * starting weights, which the equations and the march then rely on. SelfGuess supplies starting
 * values, while CalcResiduals and GetPartials describe the same equations in the same order.
 * NextStep takes the solved flow and heat rates, balances the bed's energy over a step and stores
 * the new weight, temperature or heat rate as inputs for the following solution. The derived class
 * adds one mass transfer equation behind those of its base.
 */
#include "components/air/AdsorpGenerator.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "components/air/Adsorbent.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "numerics/RootFinders.h"
#include "properties/exports/FluidPropertyExports.h"
#include "properties/fluids/RefrPropBase001.h"

using refrigerant::EnglishFluid;
using refrigerant::kBtuPerHour;
using refrigerant::kBtuPerLb;
using refrigerant::kFahrenheit;
using refrigerant::kLbPerHour;
using refrigerant::kPsia;
using refrigerant::kRankine;
using refrigerant::Known;
using refrigerant::Unit;

namespace {
const UnitType kPound = Unit(334);
const UnitType kSecond = Unit(633);
const UnitType kSquareFeet = Unit(276);
}  // namespace

AdsorpGenerator001::AdsorpGenerator001()
{
    TypeID = kTypeNumber;
    TransientCount = 1;
    Running = 1;
    // Only the first 15 variables belong to this class; the derived constructor registers the
    // whole array again.
    LetRecords(std::span(vars_).first(15), params_);
    SetResidualCount(5);
    const ParameterRow ps[] = {
        {DESORB, 'i', "DESORB", "1 = desorber; others = asorber"},
        {TYPE, 'i', "TYPE", "type of adsorption material; 0-2GK; 1-2GS; 2-VM5CC0408; 3-Low temp salt; 4-High temp salt"},
        {Table2D, 's', "Table2D", "property table, C-T-Pv-VapHeat-Cp"},
        {MATERIALWEIGHT, 'd', "MATERIALWEIGHT", "ADSORP MATERIAL WEIGHT [LBM]"},
        {INIREFRWEIGHT, 'd', "INIREFRWEIGHT", "INITIAL REFRIGERANT WEIGHT [LBM]"},
        {ENDREFRWEIGHT, 'd', "ENDREFRWEIGHT", "END REFIGERANT WEIGHT [LBM]"},
        {DTMAX, 'd', "DTMAX", "max material temp change in each time step [F]"},
        {DWMAX, 'd', "DWMAX", "max refrigerant weight change in each time step [LBM]"},
        {HXWEIGHT, 'd', "HXWEIGHT", "Heat exchanger weight [LBM]"},
        {CPHX, 'd', "CPHX", "heat exchanger material Cp [BTU/LBM/R]"},
        {STEADYSTATE, 'i', "STEADYSTATE", "1=steady-state; 0=quasi-steady-state"},
    };
    DefineParameters(params_, ps);
    // With both at zero the heat exchanger adds no heat capacity, and the step balance sees the
    // adsorbent alone.
    params_[HXWEIGHT].Value = params_[CPHX].Value = 0.0;
    params_[STEADYSTATE].IntValue = 0;
    params_[STEADYSTATE].Value = 0.0;
    struct Vr {
        int i;
        char kind;
        UnitType unit;
        const char* key;
        const char* description;
        double lower;
    };
    const Vr vs[] = {
        {CONCEN, 'g', kNoUnit, "CONCEN", "material weight concentration [0 to 1]", -1e20},
        {MF, 'r', kLbPerHour, "MF", "refrigerant mass flow rate [lb/h]", -1e20},
        {TS, 'g', kFahrenheit, "TS", "material bulk temperature [F]", -1e20},
        {H0, 'r', kBtuPerLb, "H0", "refrigerant entering or leaving enthalpy [Btu/lbm]", -1e20},
        {Pvap, 'r', kPsia, "Pvap", "surface vapour pressure [psia]", -1e20},
        {TS0, 'g', kFahrenheit, "TS0", "refrigerant saturated vapour temperature [F]", -1e20},
        {SUP0, 'r', kRankine, "SUP0", "refrigerant vapor superheat degree at inlet/outlet [F]", -1e20},
        {Q_TOT, 'i', kBtuPerHour, "Q_TOT",
         "heat transfer rate with external media [Btu/h]; desorber positive; absorber negative", -1e20},
        {Qratio, 'o', kNoUnit, "Qratio", "Ratio of Q_TOT received", 0.0},
        {Q_SEN, 'r', kBtuPerHour, "Q_SEN", "sensible heat transfer rate [Btu/h]", -1e20},
        {Q_LAT, 'r', kBtuPerHour, "Q_LAT", "latent heat transfer rate [Btu/h]", -1e20},
        {EXTRAREFRLOSS, 'r', kLbPerHour, "EXTRAREFRLOSS", "extra refrigerant loss rate [Lbm/hr]", -1e20},
        {vINIREFRWEIGHT, 'o', kPound, "vINIREFRWEIGHT", "refrigerant weight at the beginnig of the moment [lbm]", 0.0},
        {vENDREFRWEIGHT, 'o', kPound, "vENDREFRWEIGHT", "refrigerant weight at the end of the moment [lbm]", 0.0},
        {vTIMESTEP, 'r', kSecond, "vTIMESTEP", "required time step [s]", 0.0},
    };
    for (const Vr& v : vs) {
        V(v.i).Define(v.kind, v.unit, v.key, v.description);
        V(v.i).SetBounds(false, v.lower, 1e20, 0.1);
    }
    // Qratio is not an unknown of the equations. NextStep resets it to 1 and lowers it only when a
    // step is cut off at a temperature bound.
    V(Qratio).Value = 1.0;
    V(Qratio).SetFixed(true);
    V(EXTRAREFRLOSS).SetGuess(0.0);
}

std::string AdsorpGenerator001::GetTitle() const
{
    return "Adsortion asorber or desorber";
}


int AdsorpGenerator001::LetCoefficients()
{
    // This must be read before the step is fixed below, because afterwards a step given by the
    // user and a computed one look alike. NextStep chooses its search by this flag.
    fixedStep_ = V(vTIMESTEP).Fixed;
    if (!fixedStep_) {
        V(vTIMESTEP).Value = 0.0;
        V(vTIMESTEP).SetFixed(true);
    }
    // Both weights start at the initial charge, since NextStep takes the end weight of one step as
    // the start of the next.
    V(vINIREFRWEIGHT).Value = V(vENDREFRWEIGHT).Value = P(INIREFRWEIGHT);
    V(vINIREFRWEIGHT).SetFixed(true);
    V(vENDREFRWEIGHT).SetFixed(true);
    type_ = params_[TYPE].IntValue;
    if (type_ >= 4) {
        tableId_ = GetNewTableID();
        if (Let2DTable(params_[Table2D].Description, tableId_) != 0) {
            GetLog().RaiseError("AdsorpGenerator001::LetCoefficients",
                                Identity() + ": the 2-D table \"" + params_[Table2D].Description + "\" could not be loaded");
            return -1;
        }
    }
    // The reduced form keeps the vapour pressure and latent heat equations, plus the mass transfer
    // one for the derived type. The variables that appear only in the dropped equations are fixed
    // at 0 so that they are not left as unknowns.
    if (Reduced()) {
        SetResidualCount(TypeID == AdsorpGenerator002::kTypeNumber ? 3 : 2);
        for (int i : {TS0, H0, SUP0, Q_SEN}) {
            V(i).Value = 0.0;
            V(i).SetFixed(true);
        }
    }
    return 0;
}

int AdsorpGenerator001::Pe(double T, double c, double& out)
{
    // Two beds of type 4 each read their own table.
    if (type_ >= 4 && tableId_ >= 0) Let2DTable(params_[Table2D].Description, tableId_);
    return AdsorbentVaporPressure(T, c, type_, tableId_, params_[DESORB].IntValue, out);
}

int AdsorpGenerator001::Heat(double T, double c, double& out)
{
    return AdsorbentHeat(T, c, type_, tableId_, params_[DESORB].IntValue, out);
}

int AdsorpGenerator001::Cp(double T, double c, double& out)
{
    return AdsorbentCp(T, c, type_, tableId_, out);
}

bool AdsorpGenerator001::FluidReady()
{
    if (FluidObject0 != nullptr) return true;
    FluidObjectNotReady("AdsorpGenerator001");
    return false;
}

// Types from 3 up and from -100 down take their heat from the material data. The others use the
// refrigerant's own heat of evaporation at the bed's vapour pressure, saturated vapour less
// saturated liquid.
int AdsorpGenerator001::Latent(double T, double c, double& out)
{
    if (type_ >= 3 || type_ <= -100) return Heat(T, c, out);
    double pe = 0.0;
    const int r = Pe(T, c, pe);
    const EnglishFluid vapour = Side0();
    out = vapour.Hx(pe, 1.0) - vapour.Hx(pe, 0.0);
    return r;
}

int AdsorpGenerator001::CalcResiduals()
{
    if (!FluidReady()) return -1;
    const double t = V(TS).Value, c = V(CONCEN).Value, m = V(MF).Value;
    double pe = 0.0, l = 0.0;
    // The statuses are 0 or -1, so joining them with a bitwise or gives -1 as soon as one of them
    // fails.
    int r = Pe(t, c, pe);
    r |= Latent(t, c, l);
    Residual[0] = pe - V(Pvap).Value;
    Residual[1] = V(Q_LAT).Value - l * m;
    if (Reduced()) return r;
    const EnglishFluid vapour = Side0();
    // Sensible heat is counted from saturated vapour at the bed's pressure. With H0 10 Btu/lb
    // above it and 50 lb/h, Q_SEN is 500 Btu/h.
    Residual[2] = V(Q_SEN).Value - (V(H0).Value - vapour.Hx(pe, 1.0)) * m;
    Residual[3] = vapour.Tdew(V(Pvap).Value) - V(TS0).Value;
    Residual[4] = vapour.SupSub(V(Pvap).Value, V(H0).Value) - V(SUP0).Value;
    return r;
}

// Fills one row per residual, in the order of CalcResiduals, and NextEquation closes each row. A
// change in one method needs the same change in the other, or the derivatives land on the wrong
// equation.
int AdsorpGenerator001::GetPartials(PartialMatrix& partials)
{
    if (!FluidReady()) return -1;
    auto set = [&](int var, double value) { partials.SetPartial(V(var).CurrentIndex, value); };
    const EnglishFluid vapour = Side0();
    const double t = V(TS).Value, c = V(CONCEN).Value, m = V(MF).Value, p = V(Pvap).Value, h = V(H0).Value;
    double pe = 0.0, peT = 0.0, peC = 0.0, l = 0.0, lT = 0.0, lC = 0.0;
    // Forward differences of 0.1 F and 0.01 in concentration. The divisors further down repeat
    // these steps and must change with them.
    int r = Pe(t, c, pe) | Pe(t + 0.1, c, peT) | Pe(t, c + 0.01, peC);
    r |= Latent(t, c, l) | Latent(t + 0.1, c, lT);
    if (type_ >= 3 || type_ <= -100) {
        r |= Latent(t, c + 0.01, lC);
    } else {
        // The liquid's enthalpy is taken as independent of the concentration.
        lC = vapour.Hx(peC, 1.0) - vapour.Hx(pe, 0.0);
    }
    set(CONCEN, (peC - pe) / 0.01);
    set(TS, (peT - pe) / 0.1);
    set(Pvap, -1.0);
    partials.NextEquation();
    set(Q_LAT, 1.0);
    set(MF, -l);
    set(TS, -m * (lT - l) / 0.1);
    set(CONCEN, -m * (lC - l) / 0.01);
    partials.NextEquation();
    if (Reduced()) return r;
    // The residual contains +m * hg, so the temperature and concentration terms are positive.
    // Evaluating Hx at peT and peC already carries the effect of the bed pressure on hg.
    const double hg = vapour.Hx(pe, 1.0);
    set(Q_SEN, 1.0);
    set(MF, -(h - hg));
    set(H0, -m);
    set(TS, m * (vapour.Hx(peT, 1.0) - hg) / 0.1);
    set(CONCEN, m * (vapour.Hx(peC, 1.0) - hg) / 0.01);
    partials.NextEquation();
    set(Pvap, (vapour.Tdew(p + 0.1) - vapour.Tdew(p)) / 0.1);
    set(TS0, -1.0);
    partials.NextEquation();
    // The pressure step goes down and the enthalpy step goes up, and both share the base value s.
    // The division by -0.1 keeps the sign of the slope.
    const double s = vapour.SupSub(p, h);
    set(Pvap, (vapour.SupSub(p - 0.1, h) - s) / -0.1);
    set(H0, (vapour.SupSub(p, h + 0.5) - s) / 0.5);
    set(SUP0, -1.0);
    partials.NextEquation();
    return r;
}

// Works from whatever is known towards the rest, so the order matters: pressure and saturation
// temperature come before the enthalpy, and the heats before the mass flow that is derived from
// them.
int AdsorpGenerator001::SelfGuess()
{
    if (!FluidReady()) return -1;
    const double mass = P(MATERIALWEIGHT);
    SolvVariable& c = V(CONCEN);
    // A fixed concentration is recomputed from the weights: 80 lb of material with 20 lb of
    // refrigerant gives 0.8.
    if (c.Fixed)
        c.Value = mass / (mass + P(INIREFRWEIGHT));
    else
        c.SetGuess(0.8);
    V(EXTRAREFRLOSS).SetGuess(0.0);
    V(SUP0).SetGuess(20.0);
    const double t = V(TS).Value;
    int r = 0;
    if (Reduced() && Known(V(TS))) {
        double pe = 0.0, dh = 0.0;
        r = Pe(t, c.Value, pe) | Heat(t, c.Value, dh);
        V(Pvap).SetGuess(pe);
        V(Q_LAT).SetGuess(dh * V(MF).Value);
        V(Q_TOT).SetGuess(Desorber() ? dh * V(MF).Value : -dh * V(MF).Value);
    }
    const EnglishFluid vapour = Side0();
    if (Known(V(TS0)))
        V(Pvap).SetGuess(vapour.Psat(V(TS0).Value));
    else if (Known(V(Pvap)))
        V(TS0).SetGuess(vapour.Tdew(V(Pvap).Value));
    if (Known(V(TS0)) && Known(V(SUP0))) {
        const double p = V(Pvap).Value, sup = V(SUP0).Value;
        // A superheat above zero is added to the saturation temperature. Otherwise the negated
        // value is taken as vapour quality, so -0.9 means a quality of 0.9.
        if (sup > 0.0) {
            const double tv = V(TS0).Value + sup;
            V(H0).SetGuess(vapour.Hvap(p, tv, vapour.Vpt(p, tv)));
        } else {
            V(H0).SetGuess(vapour.Hx(p, -sup));
        }
    }
    if (Known(V(Q_LAT))) V(Q_TOT).SetGuess(V(Q_LAT).Value);
    if (Known(V(Q_TOT))) V(Q_LAT).SetGuess(V(Q_TOT).Value);
    // The remaining guesses need the bed's vapour pressure, which cannot be had without its
    // temperature.
    if (!Known(V(TS))) return r;
    double pe = 0.0, lg = 0.0;
    r = Pe(t, c.Value, pe);
    V(Pvap).SetGuess(pe);
    if (type_ >= 3 || type_ <= -100)
        r |= Heat(t, c.Value, lg);
    else
        lg = vapour.Hx(pe, 1.0) - vapour.Hx(pe, 0.0);
    // The magnitude keeps the guessed flow from going negative, and a zero latent heat gives no
    // flow in place of a division by zero.
    const double mg = lg != 0.0 ? std::fabs(V(Q_LAT).Value / lg) : 0.0;
    V(MF).SetGuess(mg);
    if (Known(V(H0))) V(Q_SEN).SetGuess((V(H0).Value - vapour.Hx(pe, 1.0)) * mg);
    return r;
}

namespace {

// One step of the bed from (T0, W0) to (T1, W1): the residual of its energy
// balance [Btu]; the last evaluation's W1 is the step's.
struct StepBalance {
    // c is the rate at which refrigerant leaves the bed [lb/h], negative while it is taken up, and
    // dt is in hours. q is the net rate at which the bed loses heat [Btu/h], and chx is the heat
    // exchanger's heat capacity [Btu/F].
    AdsorpGenerator001* bed;
    int (*cp)(AdsorpGenerator001*, double, double, double&);
    double mass, chx, c, t0, w0, q, dt, t1, w1;
    double At()
    {
        w1 = w0 - c * dt;
        double cp0 = 0.0, cp1 = 0.0;
        cp(bed, t0, mass / (mass + w0), cp0);
        cp(bed, t1, mass / (mass + w1), cp1);
        // The specific heat is the mean of the start and end states. With 50 Btu/F in total, q =
        // 1000 and dt = 0.1 h, the residual vanishes at a drop of 2 F.
        return (t0 - t1) * (0.5 * (cp0 + cp1) * mass + chx) - q * dt;
    }
};

// The three callbacks differ only in which member they treat as the unknown. They write the trial
// value into the balance, and NextStep reads the result from there and not from the root finder's
// return value.
double OfEndTemperature(double x, void* u)
{
    auto* b = static_cast<StepBalance*>(u);
    b->t1 = x;
    return b->At();
}
double OfHeat(double x, void* u)
{
    auto* b = static_cast<StepBalance*>(u);
    b->q = x;
    return b->At();
}
double OfStepLength(double x, void* u)
{
    auto* b = static_cast<StepBalance*>(u);
    b->dt = x;
    return b->At();
}

}  // namespace

// Advances the bed by one step from the solved moment. It first looks for the end temperature or
// the heat rate at a given step length, and turns to a search for the length when the temperature
// would move too far. When a search fails with no other left to try, it sets RepeatRequest and
// returns -1 without storing the step.
int AdsorpGenerator001::NextStep()
{
    RepeatRequest = 0;
    // A steady state has no march in time: the weights stay as they are and the step is 0.
    if (params_[STEADYSTATE].IntValue == 1) {
        Running = 1;
        V(vTIMESTEP).Value = 0.0;
        V(vTIMESTEP).SetFixed(true);
        return 0;
    }
    const double w0 = V(vENDREFRWEIGHT).Value, we = P(ENDREFRWEIGHT);
    const bool desorb = Desorber();
    // A desorber is done once its weight has fallen to the end weight, an adsorber once it has
    // risen to it.
    const bool finished = desorb ? w0 <= we : w0 >= we;
    if (finished) {
        Running = 0;
        V(vTIMESTEP).Value = 0.0;
        V(vTIMESTEP).SetFixed(true);
    } else {
        Running = 1;
    }
    V(vINIREFRWEIGHT).Value = w0;
    V(vINIREFRWEIGHT).SetFixed(true);
    V(Qratio).Value = 1.0;
    V(Qratio).SetFixed(true);

    double c = V(MF).Value + V(EXTRAREFRLOSS).Value;
    double qLat = V(Q_LAT).Value, qSen = V(Q_SEN).Value;
    // The floor of 1e-4 lb/h keeps the divisions by c below finite. With practically no flow there
    // is no latent or sensible heat either, so both are taken as 0.
    const bool noFlow = c < 1e-4;
    if (noFlow) {
        c = 1e-4;
        qLat = qSen = 0.0;
        if (!V(Q_LAT).Fixed) V(Q_LAT).Value = 0.0;
        if (!V(Q_SEN).Fixed) V(Q_SEN).Value = 0.0;
    }
    const double qTot = V(Q_TOT).Value;
    // Positive q cools the bed. A desorber with 900 Btu/h of latent and sensible heat and 1000
    // supplied gets q = -100 and warms. An adsorber with the same 900 and Q_TOT = -1000 gets q =
    // 100 and cools.
    double q = desorb ? (qLat + qSen) - qTot : -qTot - (qLat + qSen);
    // A negative rate makes the adsorber's weight grow in StepBalance.
    if (!desorb) c = -std::fabs(c);

    const double t = V(TS).Value;
    const SolvVariable& ts = V(TS);
    // A step given by the user is converted from seconds to hours. Otherwise it is the time to
    // move DWMAX: 0.5 lb at 10 lb/h takes 0.05 h.
    double dt = fixedStep_ ? V(vTIMESTEP).Value / 3600.0 : std::fabs(P(DWMAX) / c);
    double dT = P(DTMAX);
    // The permitted change shrinks to the room left before the bound in the direction the bed
    // moves. At 245 F, warming towards an upper bound of 250 F, a DTMAX of 10 becomes 5.
    if (q > 0.0 && t - ts.Lower < dT) dT = t - ts.Lower;
    if (q < 0.0 && ts.Upper - t < dT) dT = ts.Upper - t;

    StepBalance b{this, [](AdsorpGenerator001* g, double tt, double cc, double& out) { return g->Cp(tt, cc, out); },
                  P(MATERIALWEIGHT), P(HXWEIGHT) * P(CPHX), c, t, w0, q, dt, t, w0};
    const bool tsFixed = ts.Fixed;
    // The error flag is shared with other code. It is cleared before each search so that a set
    // flag means this search failed, and the earlier value is put back once the step is complete.
    const int earlier = HXErrLog.ErrFlag;
    bool lengthSearch = noFlow && !fixedStep_;
    bool failed = false;
    if (!lengthSearch) {
        HXErrLog.ErrFlag = 0;
        // A fixed TS is an input, so the heat rate is known and the end temperature is sought.
        // Otherwise the solution has already given the end temperature, and the heat rate that
        // leads to it is sought.
        if (tsFixed) {
            b.t0 = t;
            Zbrent(-200.0, 500.0, &OfEndTemperature, 1e-4, &b);
        } else {
            b.t1 = t;
            // The step starts at the temperature kept from the previous call. While the weight is
            // still the initial one there is no previous step, so start and end temperature are
            // equal.
            b.t0 = std::fabs(w0 - P(INIREFRWEIGHT)) > 1e-4 ? savedT_ : t;
            Zbrent(-1e6, 1e6, &OfHeat, 1e-4, &b);
            savedT_ = t;
            dT = 1000.0;
        }
        failed = HXErrLog.ErrFlag != 0;
        if (failed) {
            // Only a free step with a fixed temperature has another way to go, the search for the
            // length.
            if (!fixedStep_ && tsFixed) {
                HXErrLog.ClearError("AdsorpGenerator001::NextStep", "");
                lengthSearch = true;
            } else {
                HXErrLog.ClearError("AdsorpGenerator001::NextStep1", "");
                RepeatRequest = 1;
                return -1;
            }
        } else if (!fixedStep_ && std::fabs(b.t1 - t) > dT) {
            lengthSearch = true;
        } else if ((b.q > 0.0 && b.t1 < ts.Lower) || (b.q < 0.0 && b.t1 > ts.Upper)) {
            const double bound = b.q > 0.0 ? ts.Lower : ts.Upper;
            // The share of the temperature change that fits inside the bound. From 240 F towards
            // 260 F with a bound of 250 F it is 10 / 20 = 0.5, and the step ends at 250 F.
            V(Qratio).Value = std::fabs((b.t0 - bound) / (b.t0 - b.t1));
            b.t1 = bound;
        }
    }
    if (lengthSearch) {
        // The longest step tried is 10 h or the time to the end weight, whichever is shorter: from
        // 12 lb to 10 lb at 4 lb/h it is 0.5 h.
        const double span = std::min(10.0, std::fabs((w0 - we) / c));
        if (!(span > 1e-10)) {
            // At the end weight there is no step left to take.
            b.dt = 0.0;
            b.t1 = t;
            b.w1 = w0;
            Running = 0;
        } else {
            // The first search may have changed these members, so they are set again. The end
            // temperature is now given, dT above the start when q is negative and dT below it
            // otherwise.
            b.q = q;
            b.t0 = t;
            b.t1 = q < 0.0 ? t + dT : t - dT;
            HXErrLog.ErrFlag = 0;
            Bisection1D(1e-10, span, &OfStepLength, 1e-4, &b);
            if (HXErrLog.ErrFlag != 0) {
                HXErrLog.ClearError("AdsorpGenerator001::NextStep", "");
                // When no length fits, the same temperature change is tried in the opposite
                // direction before the step is given up.
                b.t1 = q < 0.0 ? t - dT : t + dT;
                Bisection1D(1e-10, span, &OfStepLength, 1e-4, &b);
                if (HXErrLog.ErrFlag != 0) {
                    HXErrLog.ClearError("AdsorpGenerator001::NextStep1", "");
                    RepeatRequest = 1;
                    return -1;
                }
            }
        }
    }
    HXErrLog.ErrFlag = earlier;
    V(vENDREFRWEIGHT).Value = b.w1;
    V(vENDREFRWEIGHT).SetFixed(true);
    // Whichever of temperature and heat rate was the input is updated for the next moment. Q_TOT
    // comes from solving the definition of q above for it.
    if (tsFixed) {
        V(TS).Value = b.t1;
    } else {
        V(Q_TOT).Value = (desorb ? (qLat + qSen) : -(qLat + qSen)) - b.q;
        V(Q_TOT).SetFixed(true);
    }
    V(vTIMESTEP).Value = b.dt * 3600.0;
    V(vTIMESTEP).SetFixed(true);
    // The concentration follows the new weight only while it is an input: 80 lb of material with
    // 15 lb left gives 80 / 95 = 0.842. A free one is left to the equations.
    if (V(CONCEN).Fixed) V(CONCEN).Value = P(MATERIALWEIGHT) / (P(MATERIALWEIGHT) + b.w1);
    return 0;
}

// ---- AdsorpGenerator002 -------------------------------------------------------

AdsorpGenerator002::AdsorpGenerator002()
{
    TypeID = kTypeNumber;
    // Replaces the base registration of 15 variables with the full array, and the residual count
    // grows from 5 to 6 for the mass transfer equation.
    LetRecords(vars_, params_);
    SetResidualCount(6);
    V(K).Define('g', kNoUnit, "K", "mass transfer coefficient [lbm/hr-psi-ft^2]");
    V(As).Define('g', kSquareFeet, "As", "mass transfer surface [ft^2]");
    V(Prefr).Define('r', kPsia, "Prefr", "source/sink refrigerant pressure [psia]");
    for (int i : {int(K), int(As), int(Prefr)}) V(i).SetBounds(false, -1e20, 1e20, 0.1);
}

std::string AdsorpGenerator002::GetTitle() const
{
    return "Adsortion asorber or desorber with mass transfer driving term";
}

int AdsorpGenerator002::CalcResiduals()
{
    const int r = AdsorpGenerator001::CalcResiduals();
    const double kc = V(K).Value * V(As).Value;
    const double dp = Desorber() ? V(Pvap).Value - V(Prefr).Value : V(Prefr).Value - V(Pvap).Value;
    // The equation takes the last row, index 5 in the full form and 2 in the reduced one, behind
    // the rows the base has filled. With K = 0.5, As = 100 and a pressure difference of 2 psi, the
    // flow is 100 lb/h.
    Residual[GetResidualCount() - 1] = kc * dp - V(MF).Value;
    return r;
}

int AdsorpGenerator002::GetPartials(PartialMatrix& partials)
{
    // The base closes its last row before returning, so the entries set below belong to the mass
    // transfer equation.
    const int r = AdsorpGenerator001::GetPartials(partials);
    auto set = [&](int var, double value) { partials.SetPartial(V(var).CurrentIndex, value); };
    const double kc = V(K).Value * V(As).Value;
    const double dp = Desorber() ? V(Pvap).Value - V(Prefr).Value : V(Prefr).Value - V(Pvap).Value;
    set(MF, -1.0);
    set(As, V(K).Value * dp);
    set(K, V(As).Value * dp);
    set(Pvap, Desorber() ? kc : -kc);
    set(Prefr, Desorber() ? -kc : kc);
    partials.NextEquation();
    return r;
}

int AdsorpGenerator002::SelfGuess()
{
    const int r = AdsorpGenerator001::SelfGuess();
    // The base guesses have to come first, as they may supply Pvap and MF. The flow equation is
    // then solved for Prefr: a desorber at 60 psia with 100 lb/h and K * As = 50 gives 58 psia, an
    // adsorber 62.
    if (Known(V(K)) && Known(V(As)) && Known(V(Pvap)) && Known(V(MF))) {
        const double kc = V(K).Value * V(As).Value;
        if (kc != 0.0) V(Prefr).SetGuess(Desorber() ? V(Pvap).Value - V(MF).Value / kc : V(Pvap).Value + V(MF).Value / kc);
    }
    return r;
}
