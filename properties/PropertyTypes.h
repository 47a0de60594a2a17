#pragma once
// The two state types every property call takes or returns.
// In the property front end: T in degrees C, X quality 0..1, P in kPa,
// h in J/kg. Fluid objects hold them in their caller's unit system.

struct TXP {
    double T = 0.0;
    double X = 0.0;
    double P = 0.0;
};

struct HP {
    double H = 0.0;
    double P = 0.0;
};

inline TXP MakeTXP(double T, double X, double P) { return TXP{T, X, P}; }
inline HP MakeHP(double h, double P) { return HP{h, P}; }
