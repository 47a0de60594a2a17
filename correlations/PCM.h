#pragma once
// Heat transfer of a phase-change material, for the phase-change-material
// tank and the tank form of the coolant-heated evaporating segment.
// Temperatures in C; coefficient in W/(m2 K).

// Melt fraction, 0 (solid) to 1 (liquid): 0 up to the solidus T_s, 1 above
// the liquidus T_l, linear in between; monotone in T. A material whose
// liquidus does not lie above its solidus melts at once at T_s (0 up to and
// including T_s, 1 above).
double PCMMeltFraction(double T, double liquidusT, double solidusT);

// Coefficient of the material at T: a sixth-degree fit in the melt fraction,
// 93.26 solid, 149.58431 liquid, held to 10 .. 1000.
double ConvCoeff_PCM(double T, double liquidusT, double solidusT);
