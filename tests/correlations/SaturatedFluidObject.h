#pragma once
// A fluid object for the correlation tests that answers every property
// request with the saturated liquid's value (quality below 0.5) or the
// saturated vapour's (0.5 and above), whatever the temperature: the
// two-phase correlations read only saturated properties, so a test can hand
// them exact, published property values. Selected as the coil model's fluid
// object (front-end mode -1); SI units as fluid objects use them (K).

#include <string>

#include "properties/PropertyFrontEnd.h"
#include "tests/support/StubFluidObject.h"

namespace miratest {

struct SaturatedPhase {
    double T = 0.0;      // saturation temperature [C]
    double h = 0.0;      // [J/kg]
    double v = 0.0;      // [m3/kg]
    double k = 0.0;      // [W/m K]
    double mu = 0.0;     // [Pa s]
    double cp = 0.0;     // [J/kg K]
    double sigma = 0.0;  // [N/m]
};

class SaturatedFluidObject : public StubFluidObject {
public:
    SaturatedPhase liquid;
    SaturatedPhase vapour;

    const SaturatedPhase& Phase(const TXP& s) const { return s.X < 0.5 ? liquid : vapour; }

    double PropTXPth(int code, TXP s, const std::string&, int, bool, double, int) override
    {
        const SaturatedPhase& p = Phase(s);
        switch (code) {
        case 0: return p.T + 273.15;
        case 1: return p.h;
        case 2: return p.v;
        case 5: return 1.0 / p.v;
        default: return kFailed;
        }
    }
    double PropTXPtr(int code, TXP s, const std::string&, int, bool, double, int) override
    {
        const SaturatedPhase& p = Phase(s);
        switch (code) {
        case 0: return p.k;
        case 1: return p.mu;
        case 2: return p.cp;
        case 3: return liquid.sigma;
        default: return kFailed;
        }
    }
    double MolarMass() override { return 102.03; }
};

// R134a saturated at 40 C (1016.6 kPa), rounded published values.
inline void SetR134aAt40C(SaturatedFluidObject& f)
{
    f.liquid = SaturatedPhase{40.0, 256410.0, 1.0 / 1146.7, 0.074677, 161.45e-6, 1497.9, 0.0061};
    f.vapour = SaturatedPhase{40.0, 419430.0, 1.0 / 50.085, 0.015385, 12.373e-6, 1145.0, 0.0061};
}

}  // namespace miratest
