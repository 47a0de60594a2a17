#include "components/hx/EffectHX.h"

#include <cmath>
#include <iostream>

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
    params_[FLDID1].Define('i', kNoUnit, "FLDID1",
                           "-1: refrigerant 0; -2: refrigerant 1; 0: air; 1: water; 2: propylene glycol-water; 3: "
                           "ethylene glycol-water; 4: sodium  chloride-water; 5: calcium chloride-water; 6: methyl "
                           "alcohol-water; 7: ethyl alcohol-water mixture");
    struct Row {
        char kind;
        UnitType unit;
        const char* key;
        double lower;
        double upper;
        const char* description;
    };
    const Row rows[] = {
        {'g', kNoUnit, "EFFECT", 0.0, 1e20, "heat transfer transfer effectiveness, [-]"},
        {'g', kFahrenheit, "TIN0", -1e20, 1e20, "max mr*Cp inlet temperature. [F]"},
        {'g', kLbPerHour, "Mf", 0.0, 1e20, "air mass flow rate  of cmin, [lbm/h]"},
        {'g', kFahrenheit, "Tin1", -1e20, 1e20, "inlet temperature of cmin flow. [F]"},
        {'i', kNoUnit, "Humin", 0.0, 1.0, "inlet specific humidity [lb/lb] of cmin flow"},
        {'r', kFahrenheit, "Tout1", -1e20, 1e20, "outlet temperature of cmin flow. [F]"},
        {'i', kPsia, "PRESS", -1e20, 1e20, "substance pressure of cmin flow [psia]"},
        {'r', kBtuPerHour, "Q", -1e20, 1e20, "total heat transfer rate [Btu/h]"},
    };
    for (int i = 0; i < 8; ++i) {
        V(i).Define(rows[i].kind, rows[i].unit, rows[i].key, rows[i].description);
        V(i).SetBounds(false, rows[i].lower, rows[i].upper, 0.1);
    }
    reduced_[0].Value = kStartCp;
    reduced_[0].SetFixed(true);
}

double EffectHXSimple001::CminCp()
{
    if (!Known(V(Tin1))) return previousCp_;
    const double t = Known(V(Tout1)) ? (V(Tout1).Value + V(Tin1).Value) / 2.0 : V(Tin1).Value;
    return FluidCp(t, V(Humin).Value, V(PRESS).Value, params_[FLDID1].IntValue, 0);
}

int EffectHXSimple001::CalcResiduals()
{
    const double cp = reduced_[0].Value;
    const double mf = V(Mf).Value;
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
    if (cp * mf > 0.0) {
        partials.SetPartial(V(Q).CurrentIndex, -1.0 / (cp * mf));
        partials.SetPartial(V(Mf).CurrentIndex, V(Q).Value / cp / (mf * mf));
    }
    partials.NextEquation();
    return 0;
}

int EffectHXSimple001::SelfGuess()
{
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
    if (UpdateCounter == 0) previousCp_ = kStartCp;
    double cp = CminCp();
    int result = 0;
    if (!(cp >= 0.0) || !std::isfinite(cp)) {
        // A failed property call must not become the stream's capacity:
        // the rows go on with the last good cp.
        GetLog().RaiseError("EffectHXSimple001::UpdateModel", "FluidCp failed: the previous specific heat is kept");
        reduced_[0].SetFixed(true);
        return -1;
    }
    const double dev = std::fabs(cp - previousCp_);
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
