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
    // `substance` is the side's substance number, the trailing int of every
    // call (a coolant object tells its liquids apart by it).
    EnglishFluid(RefrPropBase001& fluid, const std::string& name, double concentration, int substance)
        : f_(fluid), name_(name), c_(concentration), substance_(substance)
    {
    }

    double Tdew(double P) { return Tx(P, 1.0); }
    double Tbubble(double P) { return Tx(P, 0.0); }
    double Tx(double P, double x) { return f_.PXtoT(name_, P, x, kUnits, c_, substance_); }
    double Psat(double T) { return Px(T, 1.0); }
    double Px(double T, double x) { return f_.TXtoP(name_, T, x, kUnits, c_, substance_); }
    double Hx(double P, double x) { return f_.PXtoH(name_, P, x, kUnits, c_, substance_); }
    double SupSub(double P, double h) { return f_.PHtoSupSub(name_, P, h, kUnits, c_, substance_); }
    double SupSubToH(double P, double v) { return f_.PSupSubtoH(name_, P, v, kUnits, c_, substance_); }
    double Vx(double P, double x) { return f_.PXtoV(name_, P, x, kUnits, c_, substance_); }
    double Xph(double P, double h) { return f_.PHtoX(name_, P, h, kUnits, c_, substance_); }
    // Temperature of (P, h) on the liquid side.
    double TphLiquid(double P, double h) { return f_.PHtoTliq(name_, P, h, kUnits, c_, substance_); }
    double Vph(double P, double h) { return f_.PHtoV(name_, P, h, kUnits, c_, substance_); }
    double Vpt(double P, double T) { return f_.PTtoV(name_, P, T, kUnits, c_, substance_); }
    double Tph(double P, double h) { return f_.PHtoT(name_, P, h, kUnits, c_, substance_); }
    // `v` is a specific-volume guess of the vapour state (0: none).
    double Hvap(double P, double T, double v = 0.0) { return f_.PTtoHvap(name_, P, T, v, kUnits, c_, substance_); }
    double Hliq(double P, double T) { return f_.PTtoHliq(name_, P, T, kUnits, c_, substance_); }
    double Hps(double P, double s) { return f_.PStoH(name_, P, s, kUnits, c_, substance_); }
    TXP State(double P, double h) { return f_.HPtoTXP(HP{h, P}, name_, kUnits, c_); }
    double H(TXP state) { return f_.TXPtoHP(state, name_, kUnits).H; }
    // Thermodynamic (code 0 .. 6) and transport (0 .. 5) properties of a state.
    double Thermo(int code, TXP state, bool saturatedOnly)
    {
        return f_.PropTXPth(code, state, name_, kUnits, saturatedOnly, c_, substance_);
    }
    double Transport(int code, TXP state, bool saturatedOnly)
    {
        return f_.PropTXPtr(code, state, name_, kUnits, saturatedOnly, c_, substance_);
    }
    double S(double P, double h) { return Thermo(3, State(P, h), false); }
    void Select() { f_.LetFluid(name_); }

private:
    RefrPropBase001& f_;
    const std::string& name_;
    double c_ = kOwnConcentration;
    int substance_ = 0;
};

// What a line binds while its side has no fluid object (a coolant the
// system could not make): every call the lines make answers the failed-call
// sentinel, as a failed table call would, so the line's rows stay finite
// and its run fails on them instead of on a missing object.
class MissingFluid final : public RefrPropBase001 {
public:
    static MissingFluid& Instance()
    {
        static MissingFluid none;
        return none;
    }
    static RefrPropBase001& Or(RefrPropBase001* fluid) { return fluid != nullptr ? *fluid : Instance(); }

    TXP HPtoTXP(HP state, const std::string&, int, double) override { return TXP{kFailed, kFailed, state.P}; }
    double PropTXPth(int, TXP, const std::string&, int, bool, double, int) override { return kFailed; }
    double PXtoH(const std::string&, double, double, int, double, int) override { return kFailed; }
    double TXtoP(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PXtoV(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PXtoT(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoX(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoT(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoTliq(const std::string&, double, double, int, double, int) override { return kFailed; }

private:
    MissingFluid() = default;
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
