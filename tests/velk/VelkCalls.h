#pragma once
// SI front of the two library calls for the tests: the library speaks English
// units through float pointers; the published values the tests check are SI.

#include "platform/velk/VelkLib.h"

namespace velktest {

struct Air {
    int flag = -1;
    double rh = 0, w = 0, wetBulbC = 0, h = 0, dewPointC = 0;  // h kJ/kg dry air
    double viscosity = 0, conductivity = 0, cp = 0, volume = 0; // Pa s, W/(m K), kJ/(kg K), m3/kg dry air
};

struct Coolant {
    int error = -1;
    double density = 0, cp = 0, conductivity = 0, viscosity = 0, freezingC = 0;  // kg/m3, kJ/(kg K), W/(m K), Pa s
};

inline double CToF(double c) { return c * 1.8 + 32.0; }
inline double FToC(double f) { return (f - 32.0) / 1.8; }
constexpr double kKPaPerPsia = 6.894757293168361;

// kind 1: x is RH; kind 2: x is W; kind 3: x is the wet bulb [C].
inline Air CallAir(double pKPa, double tC, int kind, double x, int flagIn = 0)
{
    float p = static_cast<float>(pKPa / kKPaPerPsia);
    float t = static_cast<float>(CToF(tC));
    float rh = kind == 1 ? static_cast<float>(x) : 0.0f;
    float w = kind == 2 ? static_cast<float>(x) : 0.0f;
    float wb = kind == 3 ? static_cast<float>(CToF(x)) : 0.0f;
    float h, dew, mu, k, cp, rho;
    int flag = flagIn;
    MOISTAIRDLL(&p, &t, &kind, &rh, &w, &wb, &h, &dew, &mu, &k, &cp, &rho, &flag);
    Air a;
    a.flag = flag;
    a.rh = rh;
    a.w = w;
    a.wetBulbC = FToC(wb);
    a.h = h * 2.326;
    a.dewPointC = FToC(dew);
    a.viscosity = mu * 0.45359237 / 0.3048 / 3600.0;
    a.conductivity = k * 1055.05585262 / 3600.0 / 0.3048 * 1.8;
    a.cp = cp * 4.1868;
    a.volume = 1.0 / (rho * 0.45359237 / 0.028316846592);
    return a;
}

inline Coolant CallCoolant(int id, double tC, double percent)
{
    float t = static_cast<float>(CToF(tC));
    float x = static_cast<float>(percent);
    float mu, k, cp, rho, tf;
    int error = 0;
    GLYWPROPDLL(&id, &t, &x, &mu, &k, &cp, &rho, &tf, &error);
    Coolant c;
    c.error = error;
    c.density = rho * 0.45359237 / 0.028316846592;
    c.cp = cp * 4.1868;
    c.conductivity = k * 1055.05585262 / 3600.0 / 0.3048 * 1.8;
    c.viscosity = mu * 0.45359237 / 0.3048 / 3600.0;
    c.freezingC = FToC(tf);
    return c;
}

}  // namespace velktest
