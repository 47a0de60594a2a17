#pragma once
// The property calls of the line family on one side's fluid object: English
// units (F, psia, Btu/lb, ft3/lb) at a fixed concentration, the side's
// substance number as the trailing int. A missing object answers the
// failed-call sentinel, as a failed table call would.

#include <string>

#include "base/UnitConstants.h"
#include "properties/PropertyTypes.h"
#include "properties/fluids/RefrPropBase001.h"

namespace refrigerant {

class LineFluid {
public:
    static constexpr int kEnglish = units::kEnglish;

    LineFluid(RefrPropBase001* fluid, const std::string& name, double concentration, int substance = 0)
        : fluid_(fluid), name_(name), c_(concentration), substance_(substance)
    {
    }

    bool Ready() const { return fluid_ != nullptr; }
    double Tph(double P, double h) const { return Call(&RefrPropBase001::PHtoT, P, h); }
    double TphLiquid(double P, double h) const { return Call(&RefrPropBase001::PHtoTliq, P, h); }
    double Xph(double P, double h) const { return Call(&RefrPropBase001::PHtoX, P, h); }
    double Vph(double P, double h) const { return Call(&RefrPropBase001::PHtoV, P, h); }
    double Hpx(double P, double x) const { return Call(&RefrPropBase001::PXtoH, P, x); }
    double Tpx(double P, double x) const { return Call(&RefrPropBase001::PXtoT, P, x); }
    double Vpx(double P, double x) const { return Call(&RefrPropBase001::PXtoV, P, x); }
    double Ptx(double T, double x) const { return Call(&RefrPropBase001::TXtoP, T, x); }
    // The state {T [F], X, P [psia]} of (h, P).
    TXP State(double h, double P) const
    {
        if (fluid_ == nullptr) return TXP{RefrPropBase001::kFailed, RefrPropBase001::kFailed, P};
        return fluid_->HPtoTXP(HP{h, P}, name_, kEnglish, c_);
    }
    // Specific volume [ft3/lb] of a state.
    double Volume(const TXP& s) const
    {
        return fluid_ ? fluid_->PropTXPth(2, s, name_, kEnglish, false, c_, substance_) : RefrPropBase001::kFailed;
    }

private:
    using Pair = double (RefrPropBase001::*)(const std::string&, double, double, int, double, int);
    double Call(Pair op, double a, double b) const
    {
        return fluid_ ? (fluid_->*op)(name_, a, b, kEnglish, c_, substance_) : RefrPropBase001::kFailed;
    }

    RefrPropBase001* fluid_;
    const std::string& name_;
    double c_;
    int substance_;
};

// The heat a line or vessel gives its surroundings, UA ((T_in + T_out)/2 -
// T_env), as a residual row against DQ, with its forward-difference partials
// (step 0.1 on the scaled pressure and on the enthalpy) from the stored
// refrigerant temperatures.
struct SurfaceHeatRow {
    double UA = 0.0;           // [Btu/h R]
    double PresFactor = 1.0;   // multiplies the pressures before a property call
    double TIn = 0.0, TOut = 0.0, TEnv = 0.0;  // [F]

    double Residual(double dq) const { return UA * (0.5 * (TIn + TOut) - TEnv) - dq; }

    // d/dP_in, d/dP_out, d/dH_in, d/dH_out of the row.
    struct Slopes {
        double PIn = 0.0, POut = 0.0, HIn = 0.0, HOut = 0.0;
    };
    Slopes Partials(const LineFluid& f, double pIn, double hIn, double pOut, double hOut) const
    {
        constexpr double step = 0.1;
        const double fp = PresFactor;
        Slopes s;
        s.PIn = 0.5 * UA * fp * (f.Tph(fp * pIn + step, hIn) - TIn) / step;
        s.POut = 0.5 * UA * fp * (f.Tph(fp * pOut + step, hOut) - TOut) / step;
        s.HIn = 0.5 * UA * (f.Tph(fp * pIn, hIn + step) - TIn) / step;
        s.HOut = 0.5 * UA * (f.Tph(fp * pOut, hOut + step) - TOut) / step;
        return s;
    }
};

}  // namespace refrigerant
