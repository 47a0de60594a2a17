#pragma once
// Property calls on one fluid object in the English units of the
// refrigerant components (F, psia, Btu/lb, ft3/lb), at the fluid's own
// concentration unless one is given.

#include <string>

#include "base/UnitConstants.h"
#include "components/SecondLaw.h"
#include "properties/fluids/RefrPropBase001.h"

namespace refrigerant {

class EnglishFluid {
public:
    // The property routines' code of English units, and the concentration
    // that means the fluid's own.
    static constexpr int kUnits = units::kEnglish;
    static constexpr double kOwnConcentration = -1.0;

    // Only an object binds: a component without one refuses in its
    // LetCoefficients and never gets here. `name` must outlive the view.
    EnglishFluid(RefrPropBase001* fluid, const std::string& name) = delete;
    EnglishFluid(RefrPropBase001* fluid, const std::string& name, double concentration) = delete;
    EnglishFluid(RefrPropBase001& fluid, const std::string& name) : f_(fluid), name_(name) {}
    EnglishFluid(RefrPropBase001& fluid, const std::string& name, double concentration)
        : f_(fluid), name_(name), c_(concentration)
    {
    }

    double Tdew(double P) { return Tx(P, 1.0); }
    double Tbubble(double P) { return Tx(P, 0.0); }
    double Tx(double P, double x) { return f_.PXtoT(name_, P, x, kUnits, c_, 0); }
    double Psat(double T) { return Px(T, 1.0); }
    double Px(double T, double x) { return f_.TXtoP(name_, T, x, kUnits, c_, 0); }
    double Hx(double P, double x) { return f_.PXtoH(name_, P, x, kUnits, c_, 0); }
    double SupSub(double P, double h) { return f_.PHtoSupSub(name_, P, h, kUnits, c_, 0); }
    double SupSubToH(double P, double v) { return f_.PSupSubtoH(name_, P, v, kUnits, c_, 0); }
    double Vph(double P, double h) { return f_.PHtoV(name_, P, h, kUnits, c_, 0); }
    double Vpt(double P, double T) { return f_.PTtoV(name_, P, T, kUnits, c_, 0); }
    double Tph(double P, double h) { return f_.PHtoT(name_, P, h, kUnits, c_, 0); }
    // `v` is a specific-volume guess of the vapour state (0: none).
    double Hvap(double P, double T, double v = 0.0) { return f_.PTtoHvap(name_, P, T, v, kUnits, c_, 0); }
    double Hliq(double P, double T) { return f_.PTtoHliq(name_, P, T, kUnits, c_, 0); }
    double Hps(double P, double s) { return f_.PStoH(name_, P, s, kUnits, c_, 0); }
    TXP State(double P, double h) { return f_.HPtoTXP(HP{h, P}, name_, kUnits, c_); }
    double H(TXP state) { return f_.TXPtoHP(state, name_, kUnits).H; }
    // Thermodynamic (code 0 .. 6) and transport (0 .. 5) properties of a state.
    double Thermo(int code, TXP state, bool saturatedOnly)
    {
        return f_.PropTXPth(code, state, name_, kUnits, saturatedOnly, c_, 0);
    }
    double Transport(int code, TXP state, bool saturatedOnly)
    {
        return f_.PropTXPtr(code, state, name_, kUnits, saturatedOnly, c_, 0);
    }
    double S(double P, double h) { return Thermo(3, State(P, h), false); }
    void Select() { f_.LetFluid(name_); }

private:
    RefrPropBase001& f_;
    const std::string& name_;
    double c_ = kOwnConcentration;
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
