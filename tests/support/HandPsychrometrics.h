#pragma once
// Moist air by the handbook's English-unit formulas, for checking the air
// components against a calculation of their own: the saturation pressure of
// water over liquid water (Hyland and Wexler's fit, T in R, p in psia), the
// humidity ratio and relative humidity from the vapour pressure, and the
// enthalpy h = 0.240 T + W (1061 + 0.444 T) Btu/lb of dry air.

#include <cmath>

namespace handair {

inline double SaturationPressure(double T)  // psia, T in F (above 32 F)
{
    const double R = T + 459.67;
    return std::exp(-1.0440397e4 / R - 1.1294650e1 - 2.7022355e-2 * R + 1.2890360e-5 * R * R -
                    2.4780681e-9 * R * R * R + 6.5459673 * std::log(R));
}

// Over ice (below 32 F).
inline double IceSaturationPressure(double T)  // psia, T in F
{
    const double R = T + 459.67;
    return std::exp(-1.0214165e4 / R - 4.8932428 - 5.3765794e-3 * R + 1.9202377e-7 * R * R +
                    3.5575832e-10 * R * R * R - 9.0344688e-14 * R * R * R * R + 4.1635019 * std::log(R));
}

inline double W(double T, double phi, double P)
{
    const double pw = phi * SaturationPressure(T);
    return 0.621945 * pw / (P - pw);
}

inline double Phi(double T, double w, double P)
{
    const double pw = P * w / (0.621945 + w);
    return pw / SaturationPressure(T);
}

// The humidity ratio of air at dry bulb T and wet bulb Twb (the wet
// bulb over water, or over ice below 32 F).
inline double WFromWetBulb(double T, double Twb, double P)
{
    if (Twb >= 32.0) {
        const double ws = W(Twb, 1.0, P);
        return ((1093.0 - 0.556 * Twb) * ws - 0.240 * (T - Twb)) / (1093.0 + 0.444 * T - Twb);
    }
    const double pws = IceSaturationPressure(Twb), ws = 0.621945 * pws / (P - pws);
    return ((1220.0 - 0.04 * Twb) * ws - 0.240 * (T - Twb)) / (1220.0 + 0.444 * T - 0.48 * Twb);
}

inline double H(double T, double w) { return 0.240 * T + w * (1061.0 + 0.444 * T); }

// The temperature of enthalpy h at humidity ratio w.
inline double TOfH(double h, double w) { return (h - 1061.0 * w) / (0.240 + 0.444 * w); }

// cp of moist air per lb of dry air.
// Specific volume of moist air [ft3/lb dry air] as an ideal-gas mixture.
inline double V(double T, double w, double P) { return 0.370486 * (T + 459.67) * (1.0 + 1.607858 * w) / P; }

inline double Cp(double w) { return 0.240 + 0.444 * w; }

}  // namespace handair
