#pragma once
// Small functions that several correlation families share: the vapour-side
// glide term of the zeotropic-mixture corrections, the two-phase test of the
// effectiveness relations, the Lockhart-Martinelli parameter and the
// plain-tube single-phase coefficient. SI units: C, kPa, kg/(m2 s), m, J/kg,
// W/(m2 K).

#include "properties/PropertyTypes.h"

// a b c / d, called as (x, cp_v, glide T_dew - T_bub, h_lv). No guard.
double MixtureGlideTerm(double a, double b, double c, double d);

// True strictly inside the dome: 0 < x < 1.
bool IsTwoPhase(double x);

// Lockhart-Martinelli parameter of the turbulent-turbulent regime at the
// state's pressure, the quality held to 1e-6 .. 0.999999. -1 on a failed
// property call (error row under "Xtt", flag left set).
double Xtt(TXP state);

// Plain-tube single-phase coefficient at the state: Nu = 3.66 below
// Re = 2300, Dittus-Boelter from 2300 on. -1 on a failed property call.
double ConvCoeffSP(TXP state, double G, double D);
