#pragma once

#include "components/refrigerant/EnglishFluid.h"

namespace refrigerant {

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
    Slopes Partials(EnglishFluid f, double pIn, double hIn, double pOut, double hOut) const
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
