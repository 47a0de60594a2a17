/*
 * Models one stream that moves towards another stream's inlet temperature by a given
 * effectiveness. The two residual rows take the specific heat as a constant from reduced_[0], so
 * the solver never sees it as an unknown. Between solves UpdateModel recomputes it through CminCp
 * from the latest temperatures and returns 1 while it still moves, 0 once it has settled and -1 on
 * failure. previousCp_ carries the last counted value from one refit to the next, and
 * UpdateCounter marks the start of a run.
 */
#include "components/hx/EffectHX.h"

#include <cmath>
#include <iostream>

#include "components/SecondLaw.h"
#include "components/hx/HXSupport.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using namespace refrigerant;

EffectHXSimple001::EffectHXSimple001()
{
    TypeID = kTypeNumber;
    NeverReduced = true;
    LetRecords(vars_, params_);
    LetReducedRecords(reduced_);
    SetResidualCount(2);

    params_[HXTYPE].Define('i', kNoUnit, "HXTYPE", "type of heat exchanger, [-]");
    params_[FLDID1].Define('i', kNoUnit, "FLDID1", hx::kSubstanceNumbers);
    const hx::VarRow rows[] = {
        {EFFECT, 'g', kNoUnit, "EFFECT", false, 0.0, 1e20, 0.1, "heat transfer transfer effectiveness, [-]"},
        {TIN0, 'g', kFahrenheit, "TIN0", false, -1e20, 1e20, 0.1, "max mr*Cp inlet temperature. [F]"},
        {Mf, 'g', kLbPerHour, "Mf", false, 0.0, 1e20, 0.1, "air mass flow rate  of cmin, [lbm/h]"},
        {Tin1, 'g', kFahrenheit, "Tin1", false, -1e20, 1e20, 0.1, "inlet temperature of cmin flow. [F]"},
        {Humin, 'i', kNoUnit, "Humin", false, 0.0, 1.0, 0.1, "inlet specific humidity [lb/lb] of cmin flow"},
        {Tout1, 'r', kFahrenheit, "Tout1", false, -1e20, 1e20, 0.1, "outlet temperature of cmin flow. [F]"},
        {PRESS, 'i', kPsia, "PRESS", false, -1e20, 1e20, 0.1, "substance pressure of cmin flow [psia]"},
        {Q, 'r', kBtuPerHour, "Q", false, -1e20, 1e20, 0.1, "total heat transfer rate [Btu/h]"},
    };
    hx::DefineRows(vars_, rows);
    // The residual rows read this value directly, so it has to hold a usable number before the
    // first UpdateModel.
    reduced_[0].Value = kStartCp;
    reduced_[0].SetFixed(true);
}

double EffectHXSimple001::CminCp()
{
    if (!Known(V(Tin1))) return previousCp_;
    // With Tin1 80 and Tout1 60 the property is taken at 70 F; before an exit temperature exists,
    // at 80 F.
    const double t = Known(V(Tout1)) ? (V(Tout1).Value + V(Tin1).Value) / 2.0 : V(Tin1).Value;
    return FluidCp(t, V(Humin).Value, V(PRESS).Value, params_[FLDID1].IntValue, 0);
}

int EffectHXSimple001::CalcResiduals()
{
    const double cp = reduced_[0].Value;
    const double mf = V(Mf).Value;
    // Q is positive when the stream is the hotter one. With Tin1 80, TIN0 50, Mf 1000, EFFECT 0.8
    // and cp 0.24, Q is 5760 Btu/h and the next row gives Tout1 = 80 - 5760 / 240 = 56 F.
    Residual[0] = (V(Tin1).Value - V(TIN0).Value) * mf * V(EFFECT).Value * cp - V(Q).Value;
    Residual[1] = V(Tin1).Value - hx::PerFlow(V(Q).Value, cp * mf) - V(Tout1).Value;
    return 0;
}

int EffectHXSimple001::GetPartials(PartialMatrix& partials)
{
    const double cp = reduced_[0].Value;
    const double mf = V(Mf).Value;
    const double e = V(EFFECT).Value;
    const double dt = V(Tin1).Value - V(TIN0).Value;
    partials.SetPartial(V(Q).CurrentIndex, -1.0);
    partials.SetPartial(V(EFFECT).CurrentIndex, dt * cp * mf);
    partials.SetPartial(V(Mf).CurrentIndex, cp * e * dt);
    partials.SetPartial(V(Tin1).CurrentIndex, mf * e * cp);
    partials.SetPartial(V(TIN0).CurrentIndex, -e * mf * cp);
    partials.NextEquation();
    partials.SetPartial(V(Tout1).CurrentIndex, -1.0);
    partials.SetPartial(V(Tin1).CurrentIndex, 1.0);
    // Without flow the second row shrinks to Tin1 - Tout1, so Q and Mf have no slope there and the
    // divisions must be skipped.
    if (cp * mf > 0.0) {
        partials.SetPartial(V(Q).CurrentIndex, -1.0 / (cp * mf));
        partials.SetPartial(V(Mf).CurrentIndex, V(Q).Value / cp / (mf * mf));
    }
    partials.NextEquation();
    return 0;
}

int EffectHXSimple001::SelfGuess()
{
    // All inputs of the explicit solution are needed; until they are known no guess is written and
    // the call returns -1.
    for (int i : {TIN0, EFFECT, Mf, Tin1, Humin, PRESS})
        if (!Known(V(i))) return -1;
    const double cp = CminCp();
    const double mf = V(Mf).Value;
    const double q = mf * V(EFFECT).Value * cp * (V(Tin1).Value - V(TIN0).Value);
    V(Tout1).SetGuess(V(Tin1).Value - hx::PerFlow(q, cp * mf));
    V(Q).SetGuess(q);
    return 0;
}

int EffectHXSimple001::UpdateModel(int)
{
    // A new run starts from the construction value, not from where the last run ended.
    if (UpdateCounter == 0) previousCp_ = kStartCp;
    double cp = CminCp();
    int result = 0;
    // The negated comparison also catches nan. previousCp_ and UpdateCounter stay untouched on
    // this path.
    if (!(cp >= 0.0) || !std::isfinite(cp)) {
        // A failed property call must not become the stream's capacity:
        // the rows go on with the last good cp.
        GetLog().RaiseError("EffectHXSimple001::UpdateModel", "FluidCp failed: the previous specific heat is kept");
        reduced_[0].SetFixed(true);
        return -1;
    }
    const double dev = std::fabs(cp - previousCp_);
    // The change is measured against the last counted cp, so small drifts add up. Two steps of
    // 0.0006 in one direction give 0.0006, not counted, then 0.0012, counted.
    if (dev >= kUpdateTolerance) {
        if (UpdateCounter > 15) cp = (cp + previousCp_) / 2.0;
        previousCp_ = cp;
        ++UpdateCounter;
        std::cout << "Update Dev E: " << dev << '\n';
        result = 1;
    }
    reduced_[0].Value = cp;
    reduced_[0].SetFixed(true);
    return result;
}

int EffectHXSimple001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0 && port != 1) return -1;
    massFlow = Mf;
    pressure = PRESS;
    temperature = Tin1;
    fraction = Humin;
    return 0;
}

int EffectHXSimple001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0 && port != 1) return -1;
    massFlow = Mf;
    pressure = PRESS;
    temperature = Tout1;
    fraction = Humin;
    return 0;
}

std::string EffectHXSimple001::GetTitle() const
{
    return "Simple Effectiveness Heat Exchanger";
}

void EffectHXSimple001::CheckSolvedState(int run)
{
    // The stream goes towards the other stream's inlet temperature and may
    // not pass it: Q > 0 when it gives heat.
    if (!(V(Mf).Value > 0.0)) return;
    // TIN0 stands for both ends of the other stream, since the model has no exit temperature for
    // it.
    secondlaw::CheckExchanger(*this, run, V(Q).Value, {V(Tin1).Value, V(Tout1).Value, "the stream"},
                              {V(TIN0).Value, V(TIN0).Value, "the other stream"});
}
