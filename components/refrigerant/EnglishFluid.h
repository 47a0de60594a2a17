#pragma once
// Property calls on one fluid object in the English units of the
// refrigerant components (F, psia, Btu/lb, ft3/lb), at the fluid's own
// concentration.

#include <string>

#include "components/SecondLaw.h"
#include "properties/fluids/RefrPropBase001.h"

namespace refrigerant {

class EnglishFluid {
public:
    // The property routines' code of English units, and the concentration
    // that means the fluid's own.
    static constexpr int kUnits = 2;
    static constexpr double kOwnConcentration = -1.0;

    // `fluid` must not be null; `name` must outlive the object.
    EnglishFluid(RefrPropBase001* fluid, const std::string& name) : f_(*fluid), name_(name) {}
    EnglishFluid(RefrPropBase001& fluid, const std::string& name) : f_(fluid), name_(name) {}

    double Tdew(double P) { return f_.PXtoT(name_, P, 1.0, kUnits, kOwnConcentration, 0); }
    double Tbubble(double P) { return f_.PXtoT(name_, P, 0.0, kUnits, kOwnConcentration, 0); }
    double Psat(double T) { return f_.TXtoP(name_, T, 1.0, kUnits, kOwnConcentration, 0); }
    double Hx(double P, double x) { return f_.PXtoH(name_, P, x, kUnits, kOwnConcentration, 0); }
    double SupSub(double P, double h) { return f_.PHtoSupSub(name_, P, h, kUnits, kOwnConcentration, 0); }
    double SupSubToH(double P, double v) { return f_.PSupSubtoH(name_, P, v, kUnits, kOwnConcentration, 0); }
    double Vph(double P, double h) { return f_.PHtoV(name_, P, h, kUnits, kOwnConcentration, 0); }
    double Vpt(double P, double T) { return f_.PTtoV(name_, P, T, kUnits, kOwnConcentration, 0); }
    double Tph(double P, double h) { return f_.PHtoT(name_, P, h, kUnits, kOwnConcentration, 0); }
    double Hvap(double P, double T) { return f_.PTtoHvap(name_, P, T, 0.0, kUnits, kOwnConcentration, 0); }
    double Hliq(double P, double T) { return f_.PTtoHliq(name_, P, T, kUnits, kOwnConcentration, 0); }
    double Hps(double P, double s) { return f_.PStoH(name_, P, s, kUnits, kOwnConcentration, 0); }
    double S(double P, double h)
    {
        const TXP state = f_.HPtoTXP(HP{h, P}, name_, kUnits, kOwnConcentration);
        return f_.PropTXPth(3, state, name_, kUnits, false, kOwnConcentration, 0);
    }
    void Select() { f_.LetFluid(name_); }

private:
    RefrPropBase001& f_;
    const std::string& name_;
};

// The second-law bound of two streams (flow [lb/h], P [psia], h [Btu/lb])
// that leave as one: the entropy the outlet carries over the inlets'.
inline secondlaw::Bound MergedEntropy(EnglishFluid& f, double m1, double p1, double h1, double m2, double p2,
                                      double h2, double m, double p, double h)
{
    const double in = m1 * f.S(p1, h1) + m2 * f.S(p2, h2);
    return secondlaw::EntropyMade(m * f.S(p, h) - in, in, "the outlet against the two inlets");
}

}  // namespace refrigerant
