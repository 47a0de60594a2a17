/*
 * Links the flows, pressures, enthalpies and temperatures of a two-sided exchanger through an
 * effectiveness. EffectivenessHX001 supplies the nine base rows and the property calls, and solves
 * the specific heat of side 1 as a tenth row. EffectivenessHX002 takes that row out and instead
 * refreshes cp, and the effectiveness when UA is given, in UpdateModel between solves;
 * ProcessOutputs finds UA afterwards when it was not given. EffectivenessHX003 turns the
 * concentrations into variables. EffectivenessHX004 adds pressure-drop laws, a side-0 exit
 * temperature and superheats. LetCoefficients must run first, because it settles the fluid numbers
 * and the choice of given quantities.
 */
#include "components/hx/EffectivenessHX.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <span>
#include <sstream>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "components/SecondLaw.h"
#include "components/hx/HXSupport.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "correlations/EffectivenessRelations.h"
#include "numerics/RootFinders.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;
using hx::DefineRows;
using hx::VarRow;

namespace {

constexpr UnitType kBtuPerLbR = Unit(153);
constexpr const char* kFluidText = hx::kSubstanceNumbers;

// One value for an int record that a 'd' or an 'i' row may set: the real
// when a row set it, else the int; both then hold it.
int ResolveIntRecord(Parameter& p)
{
    // A real further than 0.1 from the unset mark counts as set and wins over the int; 2.6 is
    // rounded to 3. Since both fields are then written, a repeated call gives the same answer.
    const bool realSet = std::fabs(p.Value - Parameter::kUnsetDouble) > 0.1;
    const int value = realSet ? static_cast<int>(std::lround(p.Value)) : p.IntValue;
    p.IntValue = value;
    p.Value = value;
    return value;
}

}  // namespace

// ---- EffectivenessHX001 ---------------------------------------------------------

EffectivenessHX001::EffectivenessHX001()
{
    TypeID = kTypeNumber;
    // Ten rows: the nine of CalcBaseRows and the specific-heat row. Derived constructors call
    // UseRecords again with their own counts, which replaces this choice.
    UseRecords(19, 6, 0, 10);

    P(Effect_Form).Define('i', kNoUnit, "Effect_Form", "heat exchanger formulas, 0 = twophase");
    P(SINGL_TWOSIDES).Define('i', kNoUnit, "SINGL_TWOSIDES", "if not 0, both sides single-phase");
    P(FLDID_0).Define('i', kNoUnit, "FLDID_0", kFluidText);
    P(FLDID_1).Define('i', kNoUnit, "FLDID_1", kFluidText);
    P(WEIGHTR0).Define('d', kNoUnit, "WEIGHTR0", "mixture weight ratio at side 0");
    P(WEIGHTR1).Define('d', kNoUnit, "WEIGHTR1", "mixture weight ratio at side 1");
    for (int i : {SINGL_TWOSIDES, FLDID_0, FLDID_1}) P(i).SetInt(0);
    P(WEIGHTR0).Value = 0.0;
    P(WEIGHTR1).Value = 0.0;

    const VarRow rows[] = {
        {HXEffect, 'g', kNoUnit, "HXEffect", false, 0, 10, 0.001, "heat exchanger effectiveness"},
        {Cp, 'g', kBtuPerLbR, "Cp", false, 0, 1e6, 0.1, "single phase fluid specific heat, [Btu/lb/F]"},
        {Mr0, 'r', kLbPerHour, "Mr0", false, 0, 1e20, 0.1, "mass flow rate at larger two-phase side - side 0 [lbm/h]"},
        {Mr1, 'r', kLbPerHour, "Mr1", false, 0, 1e20, 0.1, "mass flow rate at single-phase side- side 1 [lbm/h]"},
        {DP0, 'g', kPsid, "DP0", false, 0, 10000, 0.1, "DP at side 0 [pisd]"},
        {DP1, 'g', kPsid, "DP1", false, 0, 10000, 0.1, "DP at side 1 [pisd]"},
        {P0_IN, 'r', kPsia, "P0_IN", true, 0, 100000, 0.1, "entering pressure at side 0 [psia]"},
        {P0_OUT, 'r', kPsia, "P0_OUT", false, 0, 100000, 0.1, "exit pressure at side 0 [psia]"},
        {P1_IN, 'r', kPsia, "P1_IN", false, 0, 100000, 0.1, "entering pressure at side 1 [psia]"},
        {P1_OUT, 'r', kPsia, "P1_OUT", true, 0, 100000, 0.1, "exit pressure at side 1 [psia]"},
        {H0_IN, 'r', kBtuPerLb, "H0_IN", false, -1e20, 1e20, 0.1, "entering enthalpy at side 0 [Btu/lbm]"},
        {H0_OUT, 'r', kBtuPerLb, "H0_OUT", true, -1e20, 1e20, 0.1, "exit enthalpy at side 0 [Btu/lbm]"},
        {H1_IN, 'r', kBtuPerLb, "H1_IN", false, -1e20, 1e20, 0.1, "entering enthalpy at side 1 [Btu/lbm]"},
        {H1_OUT, 'r', kBtuPerLb, "H1_OUT", true, -1e20, 1e20, 0.1, "exit enthalpy at side 1 [Btu/lbm]"},
        {TSAT0, 'g', kFahrenheit, "TSAT0", true, -1000, 2000, 0.1, "saturation temperature at side 0 [F]"},
        {TIN1, 'g', kFahrenheit, "TIN1", true, -1000, 2000, 0.1, "entering fluid temperature at side 1 [F]"},
        {TOUT1, 'g', kFahrenheit, "TOUT1", true, -1000, 2000, 0.1, "exit fluid temperature at side 1 [F]"},
        {TAPPROCH, 'r', kRankine, "TAPPROCH", true, -1000, 1000, 0.1,
         "temperature approach between Tsat0 and Tout1 [F]"},
        {Q, 'r', kBtuPerHour, "Q", true, -1e20, 1e20, 0.1, "heat transfer rate [Btu/h]"},
    };
    DefineRows(vars_, rows);
}

// Hands the framework only the leading part of each array. A class that needs more records keeps
// the indices of its base and takes a longer prefix. The counts may not exceed the array sizes, as
// std::span::first requires, and `equations` must equal the number of rows that CalcResiduals
// fills and GetPartials closes.
void EffectivenessHX001::UseRecords(int variables, int parameters, int reduced, int equations)
{
    LetRecords(std::span(vars_).first(static_cast<std::size_t>(variables)),
               std::span(params_).first(static_cast<std::size_t>(parameters)));
    LetReducedRecords(std::span(reduced_).first(static_cast<std::size_t>(reduced)));
    SetResidualCount(equations);
}

int EffectivenessHX001::LetCoefficients()
{
    // The resolved numbers are kept in members because SelfGuess and the substance codes below use
    // them. They have to be settled before the range check.
    singleTwoSides_ = ResolveIntRecord(P(SINGL_TWOSIDES));
    fluidId0_ = ResolveIntRecord(P(FLDID_0));
    fluidId1_ = ResolveIntRecord(P(FLDID_1));
    int status = 0;
    // Both sides are checked before returning, so two bad numbers give two error rows in one
    // attempt.
    for (int side = 0; side < 2; ++side) {
        const int id = GetSubstance(side);
        if (id < -2 || id > 7) {
            GetLog().RaiseError("EffectivenessHX001::LetCoefficients",
                                std::string(side == 0 ? "FLDID_0" : "FLDID_1") + " " + std::to_string(id) +
                                    " is no substance number (-2 .. 7)");
            status = -1;
        }
    }
    SubstanceCode0 = fluidId0_;
    SubstanceCode1 = fluidId1_;
    // The fluid objects are asked for only when both numbers passed the range check; a failure of
    // either kind makes the set-up return -1.
    if (status == 0 && !RefrigerantObjectsReady("EffectivenessHX001::LetCoefficients", 2)) status = -1;
    return status;
}

double EffectivenessHX001::GetConcentration(int side)
{
    return side == 0 ? P(WEIGHTR0).Value : P(WEIGHTR1).Value;
}

// ---- Property calls ---------------------------------------------------------------

refrigerant::EnglishFluid EffectivenessHX001::SideFluid(int side)
{
    // Every property call of this class goes through here. A null object gives an error row, but
    // the wrapper is still built from what MissingFluid::Or returns, so callers need no null test.
    RefrPropBase001* f = GetFluidObject(side);
    if (f == nullptr) GetLog().RaiseError("EffectivenessHX001", "no fluid object on side " + std::to_string(side));
    return refrigerant::EnglishFluid(refrigerant::MissingFluid::Or(f), GetSubstanceName(side), GetConcentration(side),
                                     GetSubstance(side));
}

// Passes a property value through unchanged while noting failures. Only the first failure sets
// failedSide_, because the post-increment compares the count before it grows. The failed number
// still enters the row arithmetic; it is EvaluationResult that turns the count into a failed
// evaluation.
double EffectivenessHX001::Counted(double value, int side)
{
    if (value == RefrPropBase001::kFailed && propertyFailures_++ == 0) failedSide_ = side;
    return value;
}

int EffectivenessHX001::EvaluationResult()
{
    // Looks at the failures counted since CalcResiduals last cleared them, so it has to be called
    // after the last row is computed.
    if (propertyFailures_ == 0) return 0;
    // The error row is written for the first failing evaluation only, which keeps an iterating
    // solver from filling the log; later failures still return -1.
    if (!failureReported_) {
        failureReported_ = true;
        // The message quotes the entering pressure and enthalpy of the failing side, even when the
        // call that failed used the exit state.
        const int p = failedSide_ == 0 ? P0_IN : P1_IN, h = failedSide_ == 0 ? H0_IN : H1_IN;
        std::ostringstream text;
        text << Identity() << ": a property call of side "
             << failedSide_ << " failed at " << V(p).Key << " " << V(p).Value << " psia, " << V(h).Key << " "
             << V(h).Value << " Btu/lb; the evaluation fails";
        GetLog().RaiseError("EffectivenessHX001::CalcResiduals", text.str());
    }
    return -1;
}

double EffectivenessHX001::Side1Temperature(double p, double h)
{
    // The saturated enthalpies are looked up at the pressure in single
    // precision, as the tables are keyed.
    const double pf = static_cast<float>(p);
    const double hv = Counted(SideFluid(1).Hx(pf, 1.0), 1);
    const double hl = Counted(SideFluid(1).Hx(pf, 0.0), 1);
    // Above the saturated vapour enthalpy the general lookup is used, below the saturated liquid
    // enthalpy the liquid one. In between the temperature no longer depends on the enthalpy, so
    // the enthalpy slopes that PushBasePartials forms there are zero unless the step crosses a
    // limit.
    if (h > hv) return Counted(SideFluid(1).Tph(p, h), 1);
    if (h < hl) return Counted(SideFluid(1).TphLiquid(p, h), 1);
    return Counted(SideFluid(1).Tx(p, 1.0), 1);
}

double EffectivenessHX001::Side0Temperature(double p)
{
    // With both sides single-phase, side 0 has a true entering temperature that depends on H0_IN
    // as well as on pressure. Otherwise TSAT0 is the saturation temperature at quality 1 and
    // follows the pressure alone.
    return BothSingle() ? Counted(SideFluid(0).Tph(p, V(H0_IN).Value), 0) : Counted(SideFluid(0).Tx(p, 1.0), 0);
}

void EffectivenessHX001::CheckSolvedState(int run)
{
    // The side that gives heat (Q > 0: side 1) may leave no colder than the
    // other side enters, and the other side may leave no hotter than it
    // enters.
    // Side 0's temperatures the way side 1's are read: liquid, vapour or
    // the saturation temperature between.
    const auto side0 = [this](double p, double h) {
        const double pf = static_cast<float>(p);
        if (h > Counted(SideFluid(0).Hx(pf, 1.0), 0)) return Counted(SideFluid(0).Tph(p, h), 0);
        if (h < Counted(SideFluid(0).Hx(pf, 0.0), 0)) return Counted(SideFluid(0).TphLiquid(p, h), 0);
        return Counted(SideFluid(0).Tx(p, 1.0), 0);
    };
    // The model holds no temperature for each end of side 0 in a form the check could use, so both
    // are looked up from the solved pressure and enthalpy.
    const double t0In = side0(V(P0_IN).Value, V(H0_IN).Value);
    const double t0Out = side0(V(P0_OUT).Value, V(H0_OUT).Value);
    secondlaw::CheckExchanger(*this, run, V(Q).Value, {V(TIN1).Value, V(TOUT1).Value, "side 1"},
                              {t0In, t0Out, "side 0"});
}

// The secant specific heat of side 1, enthalpy change over temperature change, held within the
// limits of the class. A drop of 10 Btu/lb over 20 F gives 0.5.
double EffectivenessHX001::ClampSpecificHeat(double h1In, double h1Out, double tIn1, double tOut1) const
{
    const double dt = tIn1 - tOut1;
    // Equal temperatures would divide by zero. They occur without heat transfer and also when side
    // 1 changes phase at constant temperature; the upper limit stands in for the large capacity.
    if (std::fabs(dt) <= 1e-4) return cpUpper_;
    return std::clamp((h1In - h1Out) / dt, cpLower_, cpUpper_);
}

// ---- Rows -------------------------------------------------------------------------

double EffectivenessHX001::HeatRow(bool effectivenessForm) const
{
    // Two expressions for the same heat, positive when side 1 gives it. With Cp 1, Mr1 1000, an
    // effectiveness of 0.8 and 60 F against 40 F the first gives 16000 Btu/h; the second then
    // needs an enthalpy drop of 16 Btu/lb.
    if (effectivenessForm)
        return V(Cp).Value * V(Mr1).Value * V(HXEffect).Value * (V(TIN1).Value - V(TSAT0).Value) - V(Q).Value;
    return (V(H1_IN).Value - V(H1_OUT).Value) * V(Mr1).Value - V(Q).Value;
}

// Writes the slopes of HeatRow for the same form. Both branches set an entry for the same
// variables, with zeros for those the form does not use, so the row touches the same columns
// whichever form stands in it.
void EffectivenessHX001::HeatRowPartials(PartialMatrix& partials, bool effectivenessForm)
{
    const double cp = V(Cp).Value, m = V(Mr1).Value, e = V(HXEffect).Value;
    const double dt = V(TIN1).Value - V(TSAT0).Value;
    if (effectivenessForm) {
        partials.SetPartial(V(Mr1).CurrentIndex, e * cp * dt);
        partials.SetPartial(V(Cp).CurrentIndex, e * m * dt);
        partials.SetPartial(V(HXEffect).CurrentIndex, cp * m * dt);
        partials.SetPartial(V(TIN1).CurrentIndex, cp * m * e);
        partials.SetPartial(V(TSAT0).CurrentIndex, -cp * m * e);
        partials.SetPartial(V(H1_IN).CurrentIndex, 0.0);
        partials.SetPartial(V(H1_OUT).CurrentIndex, 0.0);
    } else {
        partials.SetPartial(V(Mr1).CurrentIndex, V(H1_IN).Value - V(H1_OUT).Value);
        partials.SetPartial(V(H1_IN).CurrentIndex, m);
        partials.SetPartial(V(H1_OUT).CurrentIndex, -m);
        for (int i : {Cp, HXEffect, TIN1, TSAT0}) partials.SetPartial(V(i).CurrentIndex, 0.0);
    }
    partials.SetPartial(V(Q).CurrentIndex, -1.0);
}

// Fills rows 0 to 8, which the classes here share; PushBasePartials must give their slopes in the
// same order. It leaves the failure count alone, so the caller clears it beforehand and reads it
// afterwards.
void EffectivenessHX001::CalcBaseRows()
{
    const bool fixed = FixedApproach();
    Residual[0] = V(P0_IN).Value - V(P0_OUT).Value - V(DP0).Value;
    Residual[1] = V(P1_IN).Value - V(P1_OUT).Value - V(DP1).Value;
    Residual[2] = (V(H0_OUT).Value - V(H0_IN).Value) * V(Mr0).Value - V(Q).Value;
    // Both heat forms are in the system in either case. FixedApproach only decides which of them
    // stands in row 3 and which in row 8, and the call at Residual[8] must use the opposite flag,
    // or one equation would appear twice and the other be lost.
    Residual[3] = HeatRow(fixed);
    Residual[4] = V(TSAT0).Value - Side0Temperature(V(P0_IN).Value);
    Residual[5] = V(TIN1).Value - Side1Temperature(V(P1_IN).Value, V(H1_IN).Value);
    Residual[6] = V(TOUT1).Value - Side1Temperature(V(P1_OUT).Value, V(H1_OUT).Value);
    Residual[7] = V(TOUT1).Value - V(TSAT0).Value - V(TAPPROCH).Value;
    Residual[8] = HeatRow(!fixed);
}

int EffectivenessHX001::CalcResiduals()
{
    // The count has to be cleared before the first property call, since GetPartials and the
    // guesses also raise it.
    propertyFailures_ = 0;
    CalcBaseRows();
    // Row 9 exists only where Cp is an unknown. With cpRow_ off the residual count is nine and
    // this element must not be written.
    if (cpRow_)
        Residual[9] = ClampSpecificHeat(V(H1_IN).Value, V(H1_OUT).Value, V(TIN1).Value, V(TOUT1).Value) -
                      V(Cp).Value;
    return EvaluationResult();
}

// Gives the slopes of rows 0 to 8, one NextEquation for each. Rows built from property calls use
// forward differences with kPropertyStep; the others are exact. A derived class appends its own
// rows after this call.
void EffectivenessHX001::PushBasePartials(PartialMatrix& partials)
{
    const double step = kPropertyStep;
    const bool fixed = FixedApproach();
    partials.SetPartial(V(P0_IN).CurrentIndex, 1.0);
    partials.SetPartial(V(P0_OUT).CurrentIndex, -1.0);
    partials.SetPartial(V(DP0).CurrentIndex, -1.0);
    partials.NextEquation();

    partials.SetPartial(V(P1_IN).CurrentIndex, 1.0);
    partials.SetPartial(V(P1_OUT).CurrentIndex, -1.0);
    partials.SetPartial(V(DP1).CurrentIndex, -1.0);
    partials.NextEquation();

    const double m0 = V(Mr0).Value;
    partials.SetPartial(V(Mr0).CurrentIndex, V(H0_OUT).Value - V(H0_IN).Value);
    partials.SetPartial(V(H0_OUT).CurrentIndex, m0);
    partials.SetPartial(V(H0_IN).CurrentIndex, -m0);
    partials.SetPartial(V(Q).CurrentIndex, -1.0);
    partials.NextEquation();

    HeatRowPartials(partials, fixed);
    partials.NextEquation();

    {
        const double p = V(P0_IN).Value;
        const double ts = Side0Temperature(p);
        partials.SetPartial(V(TSAT0).CurrentIndex, 1.0);
        // The row is TSAT0 minus the looked-up temperature, hence the minus sign before the
        // difference quotient.
        partials.SetPartial(V(P0_IN).CurrentIndex, -(Side0Temperature(p + step) - ts) / step);
        // Only the single-phase lookup reads H0_IN, so only then does the row have a slope in that
        // enthalpy.
        if (BothSingle()) {
            const double h = V(H0_IN).Value;
            partials.SetPartial(V(H0_IN).CurrentIndex, -(Counted(SideFluid(0).Tph(p, h + step), 0) - ts) / step);
        }
        partials.NextEquation();
    }

    // Rows 5 and 6 have the same shape, temperature minus lookup at one end of side 1. Each call
    // makes three temperature lookups: the base point and one step each in pressure and enthalpy.
    const auto side1Row = [&](int t, int pIndex, int hIndex) {
        const double p = V(pIndex).Value;
        const double h = V(hIndex).Value;
        const double t1 = Side1Temperature(p, h);
        partials.SetPartial(V(t).CurrentIndex, 1.0);
        partials.SetPartial(V(pIndex).CurrentIndex, -(Side1Temperature(p + step, h) - t1) / step);
        partials.SetPartial(V(hIndex).CurrentIndex, -(Side1Temperature(p, h + step) - t1) / step);
        partials.NextEquation();
    };
    side1Row(TIN1, P1_IN, H1_IN);
    side1Row(TOUT1, P1_OUT, H1_OUT);

    partials.SetPartial(V(TOUT1).CurrentIndex, 1.0);
    partials.SetPartial(V(TSAT0).CurrentIndex, -1.0);
    partials.SetPartial(V(TAPPROCH).CurrentIndex, -1.0);
    partials.NextEquation();

    HeatRowPartials(partials, !fixed);
    partials.SetPartial(V(TOUT1).CurrentIndex, 0.0);
    partials.NextEquation();
}

int EffectivenessHX001::GetPartials(PartialMatrix& partials)
{
    // The base slopes come first because the specific-heat row is the last one, number 9.
    PushBasePartials(partials);
    if (!cpRow_) return 0;
    // The secant's own slopes, zero where the clamp holds it. Water's
    // secant cp lies within 0.2 % of the upper limit 1.0: a forward step of
    // kPropertyStep in an enthalpy would cross the limit and flatten the
    // slope 25-fold, and Newton would stop short of the row.
    const double h1 = V(H1_IN).Value, h2 = V(H1_OUT).Value, t1 = V(TIN1).Value, t2 = V(TOUT1).Value;
    const double dt = t1 - t2;
    const double secant = std::fabs(dt) > 1e-4 ? (h1 - h2) / dt : cpUpper_;
    // `free` is true strictly between the limits. With t1 - t2 = 10 and an enthalpy drop of 9.98
    // the secant is 0.998; the slopes are then 0.1 and -0.1 in the enthalpies and -0.0998 and
    // 0.0998 in the temperatures.
    const bool free = std::fabs(dt) > 1e-4 && secant > cpLower_ && secant < cpUpper_;
    partials.SetPartial(V(Cp).CurrentIndex, -1.0);
    partials.SetPartial(V(H1_IN).CurrentIndex, free ? 1.0 / dt : 0.0);
    partials.SetPartial(V(H1_OUT).CurrentIndex, free ? -1.0 / dt : 0.0);
    partials.SetPartial(V(TIN1).CurrentIndex, free ? -secant / dt : 0.0);
    partials.SetPartial(V(TOUT1).CurrentIndex, free ? secant / dt : 0.0);
    partials.NextEquation();
    return 0;
}

// ---- Guesses and direct calculation ------------------------------------------------

int EffectivenessHX001::SelfGuess()
{
    // Negative numbers are the refrigerants here; the other fluids of side 0 are not given a
    // saturation pressure or saturation temperature by the guesses below.
    const bool refrigerant0 = fluidId0_ < 0;
    if (Known(V(TSAT0)) && !BothSingle() && refrigerant0)
        V(P0_IN).SetGuess(Counted(SideFluid(0).Px(V(TSAT0).Value, 1.0), 0));
    // A known pressure at one end is first copied to the other without the drop. The drop is
    // applied further down, once DP0 and DP1 are known.
    if (Known(V(P0_IN))) V(P0_OUT).SetGuess(V(P0_IN).Value);
    if (Known(V(P0_OUT))) V(P0_IN).SetGuess(V(P0_OUT).Value);
    if (Known(V(P1_IN))) V(P1_OUT).SetGuess(V(P1_IN).Value);
    if (Known(V(P1_OUT))) V(P1_IN).SetGuess(V(P1_OUT).Value);
    if (Known(V(TSAT0)) && !refrigerant0)
        V(H0_IN).SetGuess(Counted(SideFluid(0).Hliq(V(P0_IN).Value, V(TSAT0).Value), 0));

    // The full energy balance needs all of these. Until then the method returns 0, having written
    // only the guesses above, so an incomplete state is no error.
    for (int i : {P0_IN, P1_IN, DP0, DP1, Mr0, Mr1, H0_IN, H1_IN, Cp})
        if (!Known(V(i))) return 0;

    // The starting temperature of side 0 when its fluid is no refrigerant and no saturation lookup
    // is made.
    double ts = 80.0;
    if (refrigerant0) ts = Side0Temperature(V(P0_IN).Value);
    const double p1Out = V(P1_IN).Value - V(DP1).Value;
    if (Known(V(TOUT1)) && V(TOUT1).Value > ts)
        V(H1_OUT).SetGuess(Counted(SideFluid(1).Hliq(p1Out, V(TOUT1).Value), 1));
    // A known temperature is preferred; otherwise it follows from the entering pressure and
    // enthalpy, by the same lookup as row 5.
    const double t1In = Known(V(TIN1)) ? V(TIN1).Value : Side1Temperature(V(P1_IN).Value, V(H1_IN).Value);
    V(TSAT0).SetGuess(ts);
    const double q = (t1In - V(TSAT0).Value) * V(Cp).Value * V(Mr1).Value * V(HXEffect).Value;
    const double h1Out = q > 0.0 ? V(H1_IN).Value - 5.0 : V(H1_IN).Value - hx::PerFlow(q, V(Mr1).Value);
    const double t1Out = Side1Temperature(p1Out, h1Out);

    V(P0_OUT).SetGuess(V(P0_IN).Value - V(DP0).Value);
    V(P1_OUT).SetGuess(p1Out);
    V(H0_OUT).SetGuess(hx::PerFlow(q, V(Mr0).Value) + V(H0_IN).Value);
    V(H1_OUT).SetGuess(h1Out);
    V(TIN1).SetGuess(t1In);
    V(TOUT1).SetGuess(t1Out);
    V(TAPPROCH).SetGuess(10.0);
    V(Q).SetGuess(q);
    return 0;
}

int EffectivenessHX001::Calculate()
{
    // The explicit solution applies only in reduced mode; in the full model the rows do the work
    // and this call changes nothing.
    if (!ReducedMode) return 0;
    const double ts = Side0Temperature(V(P0_OUT).Value);
    const double t1In = Side1Temperature(V(P1_IN).Value, V(H1_IN).Value);
    const double p1Out = V(P1_IN).Value - V(DP1).Value;
    // The effectiveness form gives the heat directly from the inlet temperatures. The enthalpy
    // balances of both sides follow from it, and PerFlow makes the change zero on a side without
    // flow.
    const double q = V(Cp).Value * V(Mr1).Value * V(HXEffect).Value * (t1In - ts);
    const double h1Out = V(H1_IN).Value - hx::PerFlow(q, V(Mr1).Value);
    const double t1Out = Side1Temperature(p1Out, h1Out);
    // The direct calculation takes P0_OUT as its input on side 0 and returns the entering pressure
    // by adding the drop back. On side 1 it goes the other way.
    SetDirectOutput(V(P0_IN), V(DP0).Value + V(P0_OUT).Value);
    SetDirectOutput(V(P1_OUT), p1Out);
    SetDirectOutput(V(H0_OUT), hx::PerFlow(q, V(Mr0).Value) + V(H0_IN).Value);
    SetDirectOutput(V(H1_OUT), h1Out);
    SetDirectOutput(V(TSAT0), ts);
    SetDirectOutput(V(TIN1), t1In);
    SetDirectOutput(V(TOUT1), t1Out);
    SetDirectOutput(V(TAPPROCH), t1Out - ts);
    SetDirectOutput(V(Q), q);
    return 0;
}

// ---- Ports and title ----------------------------------------------------------------

int EffectivenessHX001::GetHinID(int port) { return port == 0 ? H0_IN : port == 1 ? H1_IN : -1; }
// These lookups give an index into the variable records, or -1 for a port other than 0 and 1.
int EffectivenessHX001::GetHoutID(int port) { return port == 0 ? H0_OUT : port == 1 ? H1_OUT : -1; }
int EffectivenessHX001::GetPinID(int port) { return port == 0 ? P0_IN : port == 1 ? P1_IN : -1; }
int EffectivenessHX001::GetPoutID(int port) { return port == 0 ? P0_OUT : port == 1 ? P1_OUT : -1; }
int EffectivenessHX001::GetMrinID(int port) { return port == 0 ? Mr0 : port == 1 ? Mr1 : -1; }
// Each side has a single flow variable, so inlet and outlet give the same index and mass is
// conserved without a row of its own.
int EffectivenessHX001::GetMroutID(int port) { return port == 0 ? Mr0 : port == 1 ? Mr1 : -1; }

std::string EffectivenessHX001::GetTitle() const
{
    return "HEX\tSimple Effectiveness HX model, side 0 -twophase, side 1- single phase, EI units";
}

// ---- EffectivenessHX002 ---------------------------------------------------------

EffectivenessHX002::EffectivenessHX002()
{
    TypeID = kTypeNumber;
    // Two more variables and two reduced ones, but only nine rows: the specific-heat row of the
    // base is gone, and reduced variable 1 carries Cp in its place.
    UseRecords(21, 6, 2, 9);
    const VarRow rows[] = {
        {UA, 'r', kNoUnit, "UA", false, 0, 1e20, 0.1, "UA Btu/h/F"},
        {NTU, 'o', kNoUnit, "NTU", false, 0, 1e20, 0.1, "Number of transfer units, [-]"},
    };
    DefineRows(vars_, rows);
    V(UA).Value = 300.0;
    // Must agree with the count of nine above, since CalcResiduals and GetPartials of the base
    // read this flag. The limits now bound the secant in UpdateModel.
    cpRow_ = false;
    cpLower_ = 0.1;
    cpUpper_ = 10.0;
}

int EffectivenessHX002::LetCoefficients()
{
    const char* where = "EffectivenessHX002::LetCoefficients";
    int status = EffectivenessHX001::LetCoefficients();
    // Cp is not solved for, so the rows use the starting value until the first refit. Zero would
    // remove the heat from the effectiveness form; the negation also refuses nan.
    if (!(V(Cp).Value > 0.0)) {
        GetLog().RaiseError(where, "Cp needs a starting value above 0 [Btu/lb F]");
        status = -1;
    }
    // Cp and NTU are held fixed during a solve and are rewritten only between solves or after
    // them.
    V(Cp).SetFixed(true);
    V(NTU).SetFixed(true);
    // Has to look at the flag before it is set below, where a given UA fixes the effectiveness as
    // well.
    if (V(HXEffect).Fixed) previousEffectiveness_ = V(HXEffect).Value;
    // Records whether UA was an input, and must come before UA itself is fixed two lines on.
    // UpdateModel and ProcessOutputs choose their direction by it: effectiveness from UA, or UA
    // from effectiveness.
    uaGiven_ = V(UA).Fixed;
    if (uaGiven_) V(HXEffect).SetFixed(true);
    V(UA).SetFixed(true);
    // A given UA has fixed HXEffect by now, so UA together with TAPPROCH draws this warning too.
    if (V(HXEffect).Fixed && V(TAPPROCH).Fixed)
        GetLog().RaiseWarning(where,
                              "Be careful with giving both Tapproach and Effectiveness, which could lead no solution");
    arrangement_ = P(Effect_Form).IntValue;
    reduced_[0].Value = V(HXEffect).Value;
    reduced_[1].Value = V(Cp).Value;
    reduced_[0].SetFixed(true);
    reduced_[1].SetFixed(true);
    return status;
}

// Copies a value set for a reduced variable into the ordinary record, because the rows read V(Cp)
// and V(HXEffect) and not reduced_. Index 1 is Cp. Index 0 is the effectiveness, which is copied
// only when it follows from UA; a given effectiveness is left alone.
int EffectivenessHX002::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                                  int hasUpper)
{
    const int status = InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    if (index == 1) {
        V(Cp).Value = guess;
        V(Cp).SetFixed(true);
    } else if (index == 0 && uaGiven_) {
        V(HXEffect).Value = guess;
        V(HXEffect).SetFixed(true);
    }
    return status;
}

// Gives the effectiveness for NTU = ua / (m cp) in the flow arrangement `code`. With ua 1000, m
// 500 and cp 1 NTU is 2, and the infinite-capacity relation gives 1 - exp(-2) = 0.865. A result of
// -1 means no answer, and `ntu` then keeps its old value.
double EffectivenessHX002::EffectivenessFromUA(double ua, double m, double cp, double cr, double n, int code,
                                               double& ntu)
{
    const double c = m * cp;
    if (!(c > 0.0)) return -1.0;
    const double x = ua / c;
    double e = 0.0;
    switch (code) {
    case 1: e = CounterFlowEffectiveness(x, cr); break;
    case 2: e = ParallelFlowEffectiveness(x, cr); break;
    case 3: e = CrossFlowUnmixedEffectiveness(x, cr); break;
    case 4: e = CrossFlowMixedEffectiveness(x, cr); break;
    case 5: e = CrossFlowOtherMixedEffectiveness(x, cr); break;
    case 6: e = ShellPassEffectiveness(x, cr); break;
    case 7: e = ShellPassesEffectiveness(x, cr, n); break;
    // Code 0 and every code outside 1 to 7 use the relation for infinite capacity on the other
    // side, which needs no capacity ratio.
    default: e = InfiniteCapacityEffectiveness(x); break;
    }
    if (!std::isfinite(e)) return -1.0;
    ntu = x;
    return e;
}

// Gives the capacity rate of side 1 over that of side 0; side 1 is taken as the smaller one and
// the ratio is not limited to 1. With Mr1 1000, cp 1, Mr0 2000 and cp0_ 1 it is 0.5. False means
// that an error row was written and `cr` is 0.
bool EffectivenessHX002::CapacityRatio(double cp, double& cr, const char* where)
{
    cr = 0.0;
    // Arrangement 0 has a ratio of zero by definition, so it works without any side-0 flow.
    if (arrangement_ == 0) return true;
    const double c0 = cp0_ * V(Mr0).Value;
    if (!(c0 > 0.0)) {
        GetLog().RaiseError(where, "no side-0 flow: the capacity ratio of Effect_Form " +
                                       std::to_string(arrangement_) + " is undefined");
        return false;
    }
    cr = V(Mr1).Value * cp / c0;
    return true;
}

// Refits cp from the solved temperatures and enthalpies and, with UA given, the effectiveness and
// NTU. It returns 1 when the effectiveness moved enough to call for another solve, 0 when it
// settled and -1 on failure.
int EffectivenessHX002::UpdateModel(int)
{
    const char* where = "EffectivenessHX002::UpdateModel";
    // The first refit of a run compares with fixed starting values, so that the result of an
    // earlier run has no influence.
    if (UpdateCounter == 0) {
        previousCp_ = kStartCp;
        previousEffectiveness_ = kStartEffectiveness;
    }
    double cp = ClampSpecificHeat(V(H1_IN).Value, V(H1_OUT).Value, V(TIN1).Value, V(TOUT1).Value);
    // The record's own bounds apply on top of the limits of the class.
    cp = std::clamp(cp, V(Cp).Lower, V(Cp).Upper);

    // On failure Cp stays as the last solve had it and the reduced copy is brought in line with
    // it; the previous values and the counter are not advanced.
    const auto fail = [&](const std::string& message) {
        GetLog().RaiseError(where, message);
        reduced_[1].Value = V(Cp).Value;
        reduced_[1].SetFixed(true);
        return -1;
    };
    double eps = previousEffectiveness_;
    double ntu = V(NTU).Value;
    // When UA is not given or side 1 has no flow, eps keeps the previous value and dev is 0, so
    // only cp takes part in the refit.
    if (uaGiven_ && V(Mr1).Value > 0.0) {
        double cr = 0.0;
        if (!CapacityRatio(cp, cr, where)) return fail("the effectiveness is not refitted");
        eps = EffectivenessFromUA(V(UA).Value, V(Mr1).Value, cp, cr, shellPasses_, arrangement_, ntu);
        // Catches the -1 of EffectivenessFromUA, negative results of a relation and nan with one
        // test.
        if (!(eps >= 0.0)) return fail("no effectiveness from UA (negative or not finite)");
    }

    const double dev = std::fabs(eps - previousEffectiveness_);
    int result = 0;
    // Convergence is judged by the effectiveness alone. Within the tolerance the new cp is still
    // taken over, but the effectiveness and NTU stay as solved and no change is counted.
    if (kUpdateTolerance > 0.0 && dev < kUpdateTolerance) {
        V(Cp).Value = cp;
        V(Cp).SetFixed(true);
    } else {
        // From the 17th change on both values move only half way, which damps a refit that swings
        // between two states: 0.60 before and 0.70 now give 0.65.
        if (UpdateCounter > 15) {
            cp = (cp + previousCp_) / 2.0;
            eps = (eps + previousEffectiveness_) / 2.0;
        }
        V(Cp).Value = cp;
        V(Cp).SetFixed(true);
        if (uaGiven_) {
            V(HXEffect).Value = eps;
            V(NTU).Value = ntu;
            reduced_[0].Value = eps;
            V(HXEffect).SetFixed(true);
            V(NTU).SetFixed(true);
            reduced_[0].SetFixed(true);
        }
        ++UpdateCounter;
        previousCp_ = cp;
        previousEffectiveness_ = eps;
        std::cout << "Update Dev E: " << dev << '\n';
        result = 1;
    }
    // reduced_[1] mirrors the Cp record on both paths and must be updated after it.
    reduced_[1].Value = V(Cp).Value;
    reduced_[1].SetFixed(true);
    return result;
}

namespace {

// Carries the fixed inputs of the search through the void pointer of the root finder. `ntu` is
// also an output: each successful evaluation overwrites it.
struct RootContext {
    double cp, m, cr, n, target;
    int code;
    double ntu = 0.001;
};

// Zero where the effectiveness at `ua` meets the target. Without a positive capacity rate
// EffectivenessFromUA returns -1 for every `ua`, so for a target of 0 or more the gap never
// changes sign.
double EffectivenessGap(double ua, void* user)
{
    auto& c = *static_cast<RootContext*>(user);
    return EffectivenessHX002::EffectivenessFromUA(ua, c.m, c.cp, c.cr, c.n, c.code, c.ntu) - c.target;
}

}  // namespace

int EffectivenessHX002::ProcessOutputs()
{
    // With UA given, UpdateModel has already written the effectiveness and NTU that belong to it.
    if (uaGiven_) return 0;
    double cr = 0.0;
    if (!CapacityRatio(V(Cp).Value, cr, "EffectivenessHX002::ProcessOutputs()")) return -1;
    RootContext context{V(Cp).Value, V(Mr1).Value, cr, shellPasses_, V(HXEffect).Value, arrangement_};
    // The flag and text of the shared error log are saved before the search; afterwards they tell
    // an old error from a new one.
    const int flagBefore = HXErrLog.ErrFlag;
    const std::string textBefore = HXErrLog.GetText();
    // Inverts the effectiveness relation for UA between 1e-5 and 1e6. With Cp 1, Mr1 1000,
    // arrangement 0 and a target of 0.8647, the root is near 2000, where NTU is 2.
    double ua = Zbrent(1e-5, 1e6, &EffectivenessGap, 1e-4, &context);
    // Only a failure of this very search is tolerated; an error that was
    // pending before belongs to its caller and stays.
    const bool failedHere = HXErrLog.ErrFlag != 0 && (flagBefore == 0 || HXErrLog.GetText() != textBefore);
    if (failedHere) {
        if (flagBefore == 0) HXErrLog.ClearError("EffectivenessHX002::ProcessOutputs()", "tolerate this error");
        // A target that no UA in the range reaches ends at the upper end of the range instead of
        // failing the run.
        ua = 1e6;
    }
    V(UA).Value = ua;
    // This is the NTU of the last successful evaluation in the search, not one recomputed from the
    // final `ua`.
    V(NTU).Value = context.ntu;
    V(UA).SetFixed(true);
    V(NTU).SetFixed(true);
    return 0;
}

std::string EffectivenessHX002::GetTitle() const
{
    return "HEX\tEffectiveness HX model with reduction procedure; side 0 -reference side; side 1- Cmin side, EI "
           "units";
}

// ---- EffectivenessHX003 ---------------------------------------------------------

EffectivenessHX003::EffectivenessHX003()
{
    TypeID = kTypeNumber;
    // Two more variables and two parameters fewer than the 002 model: the weight ratios move from
    // the parameters to the variables, where a connected stream can set them.
    UseRecords(23, 4, 2, 9);
    const VarRow rows[] = {
        {WEIGHTR0v, 'i', kNoUnit, "WEIGHTR0", false, 0, 1, 0.001, "mixture weight ratio at side 0"},
        {WEIGHTR1v, 'i', kNoUnit, "WEIGHTR1", false, 0, 1, 0.001, "mixture weight ratio at side 1"},
    };
    DefineRows(vars_, rows);
}

double EffectivenessHX003::GetConcentration(int side)
{
    return side == 0 ? V(WEIGHTR0v).Value : V(WEIGHTR1v).Value;
}

namespace {

// Stream ports of the exchangers with concentration variables: side 0 has
// no exit temperature variable of its own.
int StreamPort(int port, bool in, int fraction0, int fraction1, int& massFlow, int& pressure, int& temperature,
               int& fraction)
{
    using H = EffectivenessHX001;
    // The mass flow index is the same for inlet and outlet. A temperature index of -1 tells the
    // caller that no variable stands behind it, and for any other port the method returns -1 with
    // the four indices untouched.
    if (port == 0) {
        massFlow = H::Mr0;
        pressure = in ? H::P0_IN : H::P0_OUT;
        temperature = in ? H::TSAT0 : -1;
        fraction = fraction0;
        return 0;
    }
    if (port == 1) {
        massFlow = H::Mr1;
        pressure = in ? H::P1_IN : H::P1_OUT;
        temperature = in ? H::TIN1 : H::TOUT1;
        fraction = fraction1;
        return 0;
    }
    return -1;
}

}  // namespace

int EffectivenessHX003::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    return StreamPort(port, true, WEIGHTR0v, WEIGHTR1v, massFlow, pressure, temperature, fraction);
}

int EffectivenessHX003::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    return StreamPort(port, false, WEIGHTR0v, WEIGHTR1v, massFlow, pressure, temperature, fraction);
}

std::string EffectivenessHX003::GetTitle() const
{
    return "HEX\tEffectiveness HX model with reduction procedure; side 0 -reference side; side 1- Cmin side; EI "
           "units; two side weight concen must be input variables";
}

// ---- EffectivenessHX004 ---------------------------------------------------------

EffectivenessHX004::EffectivenessHX004()
{
    TypeID = kTypeNumber;
    // Twelve rows: the nine base rows, a pressure-drop law for each side and the side-0 exit
    // temperature.
    UseRecords(26, 10, 2, 12);
    const char* keys[] = {"DPref0", "Mfref0", "DPref1", "Mfref1", "N", "Nshell"};
    const char* descriptions[] = {"reference pressure drop at side 0 [psiD]",
                                  "mass flow rate at reference pressure drop [lbm/hr] at side 0",
                                  "reference pressure drop at side 1 [psiD]",
                                  "mass flow rate at reference pressure drop [lbm/hr] at side 1",
                                  "exponential number of pressure drop as a function of mass flow rate",
                                  "number of shell passes in shell-&-tube heat exchanger"};
    const double defaults[] = {0.0, 500.0, 0.0, 500.0, 2.0, 1.0};
    // Keys, descriptions and defaults run in parallel with consecutive parameter indices from
    // DPref0 on; a change of order has to be made in all of them.
    for (int i = 0; i < 6; ++i) {
        P(DPref0 + i).Define('d', kNoUnit, keys[i], descriptions[i]);
        P(DPref0 + i).Value = defaults[i];
    }
    const VarRow rows[] = {
        {TIN0, 'g', kFahrenheit, "TIN0", true, -1000, 2000, 0.1, "entering temperature at side 0 [F]"},
        {TOUT0, 'r', kFahrenheit, "TOUT0", true, -1000, 2000, 0.1, "exit temperature at side 0 [F]"},
        {TSUP0, 'o', kRankine, "TSUP0", true, -1000, 2000, 0.1, "exit superheat degree at side 0 [F]"},
        {TSUP1, 'o', kRankine, "TSUP1", true, -1000, 2000, 0.1, "exit superheat degree at side 1 [F]"},
        {WEIGHTR0v, 'i', kNoUnit, "WEIGHTR0", false, 0, 1, 0.001, "mixture weight ratio at side 0"},
        {WEIGHTR1v, 'i', kNoUnit, "WEIGHTR1", false, 0, 1, 0.001, "mixture weight ratio at side 1"},
    };
    DefineRows(vars_, rows);
    for (int i : {WEIGHTR0v, WEIGHTR1v}) {
        V(i).Value = -1.0;
        V(i).SetFixed(true);
    }
}

double EffectivenessHX004::GetConcentration(int side)
{
    return side == 0 ? V(WEIGHTR0v).Value : V(WEIGHTR1v).Value;
}

int EffectivenessHX004::LetCoefficients()
{
    int status = EffectivenessHX002::LetCoefficients();
    // DropLaw divides by a power of the reference flow, so zero or nan must be refused here. Both
    // sides are tested before returning.
    for (int i : {Mfref0, Mfref1}) {
        if (!(P(i).Value > 0.0)) {
            GetLog().RaiseError("EffectivenessHX004::LetCoefficients",
                                std::string(i == Mfref0 ? "Mfref0" : "Mfref1") + " must be above 0 [lbm/hr]");
            status = -1;
        }
    }
    shellPasses_ = P(Nshell).Value;
    return status;
}

// Pressure drop DPref (m / Mfref)^N and its slope in m. With DPref 2, Mfref 500, N 2 and m 1000, k
// is 8e-6, the drop 8 psid and the slope 0.016. The set-up check on Mfref is a precondition.
double EffectivenessHX004::DropLaw(int side, double m, double& slope) const
{
    const double n = params_[N].Value;
    const double k = params_[side == 0 ? DPref0 : DPref1].Value /
                     std::pow(params_[side == 0 ? Mfref0 : Mfref1].Value, n);
    // Without flow the law's slope is that of its limit: k for N = 1, 0 above.
    slope = m > 0.0 ? n * std::pow(m, n - 1.0) * k : (n == 1.0 ? k : 0.0);
    return k * std::pow(m, n);
}

int EffectivenessHX004::CalcResiduals()
{
    propertyFailures_ = 0;
    // Rows 9 to 11 go on where the base rows end. The slope is unused here, and EvaluationResult
    // comes last so that it also sees a failure of the side-0 exit lookup.
    CalcBaseRows();
    double slope = 0.0;
    Residual[9] = DropLaw(0, V(Mr0).Value, slope) - V(DP0).Value;
    Residual[10] = DropLaw(1, V(Mr1).Value, slope) - V(DP1).Value;
    Residual[11] = Counted(SideFluid(0).Tph(V(P0_OUT).Value, V(H0_OUT).Value), 0) - V(TOUT0).Value;
    return EvaluationResult();
}

int EffectivenessHX004::GetPartials(PartialMatrix& partials)
{
    PushBasePartials(partials);
    double slope = 0.0;
    DropLaw(0, V(Mr0).Value, slope);
    // Appended in the order of Residual[9] to Residual[11]. Here the drop variable is subtracted
    // from the law, so the flow slope enters with its own sign.
    partials.SetPartial(V(DP0).CurrentIndex, -1.0);
    partials.SetPartial(V(Mr0).CurrentIndex, slope);
    partials.NextEquation();
    DropLaw(1, V(Mr1).Value, slope);
    partials.SetPartial(V(DP1).CurrentIndex, -1.0);
    partials.SetPartial(V(Mr1).CurrentIndex, slope);
    partials.NextEquation();
    const double step = kPropertyStep;
    const double p = V(P0_OUT).Value, h = V(H0_OUT).Value;
    const double t = Counted(SideFluid(0).Tph(p, h), 0);
    partials.SetPartial(V(TOUT0).CurrentIndex, -1.0);
    // The row is lookup minus TOUT0, so these differences carry a plus sign, unlike those of the
    // base temperature rows.
    partials.SetPartial(V(P0_OUT).CurrentIndex, (Counted(SideFluid(0).Tph(p + step, h), 0) - t) / step);
    partials.SetPartial(V(H0_OUT).CurrentIndex, (Counted(SideFluid(0).Tph(p, h + step), 0) - t) / step);
    partials.NextEquation();
    return 0;
}

int EffectivenessHX004::SelfGuess()
{
    // The drops come first because the base guess waits until DP0 and DP1 are known. The reference
    // drops serve as they are, without scaling to the actual flow.
    V(DP0).SetGuess(P(DPref0).Value);
    V(DP1).SetGuess(P(DPref1).Value);
    const int status = EffectivenessHX001::SelfGuess();
    if (Known(V(P0_OUT)) && Known(V(H0_OUT)))
        V(TOUT0).SetGuess(Counted(SideFluid(0).Tph(V(P0_OUT).Value, V(H0_OUT).Value), 0));
    return status;
}

// Finds the specific heat of side 0 at its inlet by a difference quotient, choosing the method by
// the vapour quality. False means that an error row was written and the value must not be used.
bool EffectivenessHX004::Side0SpecificHeat(double& cp0)
{
    const double p = V(P0_IN).Value;
    const double h = V(H0_IN).Value;
    const double t = V(TIN0).Value;
    const double x = Counted(SideFluid(0).Xph(p, h), 0);
    if (x > 0.0 && x < 1.0) {
        // A two-phase inlet takes up heat at nearly constant temperature, so a very large value
        // stands for infinite capacity. With equal flows and a side-1 cp of 1 the capacity ratio
        // becomes 1e-6.
        cp0 = 1e6;
    } else if (x <= 0.0) {
        // Liquid is stepped down in temperature and vapour, below, is stepped up. Both steps lead
        // away from saturation, so the quotient stays within one phase.
        cp0 = (h - Counted(SideFluid(0).Hliq(p, t - kSide0CpStep), 0)) / kSide0CpStep;
    } else {
        const double v = Counted(SideFluid(0).Vpt(p, t), 0);
        cp0 = (Counted(SideFluid(0).Hvap(p, t + kSide0CpStep, v), 0) - h) / kSide0CpStep;
    }
    // A failed property call gives a sentinel, not a capacity.
    if (!std::isfinite(cp0) || !(cp0 > 0.0) || cp0 > 1e6 || x == RefrPropBase001::kFailed) {
        GetLog().RaiseError("EffectivenessHX004::UpdateModel", "no side-0 specific heat at the inlet state");
        return false;
    }
    return true;
}

int EffectivenessHX004::UpdateModel(int pass)
{
    double cp0 = 1e6;
    if (!Side0SpecificHeat(cp0)) return -1;
    // Must be set before the base refit, whose CapacityRatio divides by it. When the lookup fails
    // the method returns earlier and the old value stands.
    cp0_ = cp0;
    // Read again at each refit, so a parameter changed after set-up takes effect.
    shellPasses_ = P(Nshell).Value;
    return EffectivenessHX002::UpdateModel(pass);
}

int EffectivenessHX004::ProcessOutputs()
{
    // The status of the UA search is kept for the return; the superheats are written even when
    // that search failed.
    const int status = EffectivenessHX002::ProcessOutputs();
    // A side without a two-phase region (water, a coolant, air) has no
    // saturation temperature and so no superheat: its TSUP keeps the unset
    // mark instead of a difference with the no-answer value.
    const auto superheat = [this](int side, int tout, int pout) {
        // Superheat is measured against saturation at the exit pressure of the same side: 60 F
        // against 50 F gives 10, and a subcooled exit gives a negative number.
        const double ts = Counted(SideFluid(side).Tx(V(pout).Value, 1.0), side);
        return ts == RefrPropBase001::NoAnswer::Saturation ? Parameter::kUnsetDouble : V(tout).Value - ts;
    };
    V(TSUP0).Value = superheat(0, TOUT0, P0_OUT);
    V(TSUP1).Value = superheat(1, TOUT1, P1_OUT);
    V(TSUP0).SetFixed(true);
    V(TSUP1).SetFixed(true);
    return status;
}

int EffectivenessHX004::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    return StreamPort(port, true, WEIGHTR0v, WEIGHTR1v, massFlow, pressure, temperature, fraction);
}

int EffectivenessHX004::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    return StreamPort(port, false, WEIGHTR0v, WEIGHTR1v, massFlow, pressure, temperature, fraction);
}

std::string EffectivenessHX004::GetTitle() const
{
    return "HEX\tEffectiveness HX model w pressure drop; side 0 -reference side; side 1- Cmin side";
}
