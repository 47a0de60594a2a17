#pragma once
// States of R410A through the property front end and of water on its
// coolant tables, read at test time (the tables the engine installs), and
// the relations the refrigerant tests check the components against, written
// out once more without the component classes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/InstallFolder.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/AirCoolObjects.h"
#include "properties/fluids/RefrObj003.h"

namespace reftest {

// R410A's critical point (NIST reference values).
constexpr double kPc = 4901.2;  // [kPa]
constexpr double kTc = 344.49;  // [K]
constexpr double kKPaPerPsi = 6.895;
constexpr double kJPerKgPerBtuLb = 2326.0;
constexpr double kFt3PerLbPerM3PerKg = 16.018463;


class Properties {
public:
    Properties()
    {
        r410a_.LetPath(ReadInstallFolder());
        ok_ = r410a_.LetFluid("R410A") == 0;
        water_.LetPath(ReadInstallFolder());
        ok_ = ok_ && water_.Initialize("water", 1) == 0;
    }
    bool Ok() const { return ok_; }

    // R410A through the front end (degrees C, kPa, J/kg inside).
    double Tdew(double P) { return Select(), F(PropertyTXPth(0, TXP{0.0, 0.9999, P * kKPaPerPsi}, false)); }
    double Tbubble(double P) { return Select(), F(PropertyTXPth(0, TXP{0.0, 0.0, P * kKPaPerPsi}, false)); }
    double Pdew(double T) { return Select(), PropertyTXPth(6, TXP{C(T), 0.9999, 0.0}, false) / kKPaPerPsi; }
    double Hvapour(double P, double T) { return Select(), PropertyTXPth(1, TXP{C(T), 1.0, P * kKPaPerPsi}, false) / kJPerKgPerBtuLb; }
    double Vvapour(double P, double T) { return Select(), PropertyTXPth(2, TXP{C(T), 1.0, P * kKPaPerPsi}, false); }
    double Volume(double P, double h)
    {
        Select();
        return PropertyTXPth(2, HPtoTXP(HP{h * kJPerKgPerBtuLb, P * kKPaPerPsi}), false);
    }
    // Entropy [J/(kg K)] of (P [psia], h [Btu/lb]).
    double S(double P, double h)
    {
        Select();
        return PropertyTXPth(3, HPtoTXP(HP{h * kJPerKgPerBtuLb, P * kKPaPerPsi}), false);
    }
    // Temperature [F] and quality of (P [psia], h [Btu/lb]).
    double T(double P, double h) { return Select(), F(HPtoTXP(HP{h * kJPerKgPerBtuLb, P * kKPaPerPsi}).T); }
    double X(double P, double h) { return Select(), HPtoTXP(HP{h * kJPerKgPerBtuLb, P * kKPaPerPsi}).X; }
    // Saturated volume [ft3/lb] of quality x (0 liquid, 1 vapour) at P [psia].
    double Vsat(double P, double x)
    {
        Select();
        const double t = PropertyTXPth(0, TXP{0.0, x, P * kKPaPerPsi}, false);
        return PropertyTXPth(2, TXP{t, x, P * kKPaPerPsi}, false) * kFt3PerLbPerM3PerKg;
    }
    // Saturated enthalpy [Btu/lb] of quality x (0 liquid, 1 vapour) at P [psia].
    double Hsat(double P, double x)
    {
        Select();
        const double t = PropertyTXPth(0, TXP{0.0, x, P * kKPaPerPsi}, false);
        return PropertyTXPth(1, TXP{t, x, P * kKPaPerPsi}, false) / kJPerKgPerBtuLb;
    }
    // Water enthalpy [Btu/lb] at T [F] and P [psia], as the exchangers read it.
    double Hwater(double P, double T) { return water_.PTtoHliq("water", P, T, 2, 0.0, 1); }

    // The pi-group short-tube correlation [lb/h] at the inlet (P [psia], h [Btu/lb]).
    double ShortTubeFlow(double P, double h, double length, double id)
    {
        Select();
        const double pUp = P * kKPaPerPsi;
        const TXP in = HPtoTXP(HP{h * kJPerKgPerBtuLb, pUp});
        EXPECT_LT(in.X, 1e-6) << "the example's orifice is fed liquid";
        const double tIn = in.T + 273.15;
        const double pSat = PropertyTXPth(6, TXP{in.T, 0.0, 0.0}, false);
        const double tSat = PropertyTXPth(0, TXP{0.0, 0.0, pUp}, false) + 273.15;
        const double tBubble = PropertyTXPth(0, TXP{0.0, 0.0, pSat}, false);
        const double rhoF = 1.0 / PropertyTXPth(2, TXP{tBubble, 0.0, pSat}, false);
        const double tDew = PropertyTXPth(0, TXP{0.0, 1.0, pSat}, false);
        const double rhoG = 1.0 / PropertyTXPth(2, TXP{tDew, 1.0, pSat}, false);
        const double D = id * 0.3048, L = length * 0.3048;
        const double area = M_PI / 4.0 * D * D;
        const double piP = (pUp - pSat) / kPc;
        const double piT = (tSat - tIn) / kTc;
        const double m = area * std::sqrt(1000.0 * rhoF * kPc) *
                         (0.38811 + 11.427 * piP - 14.194 * piT + 1.0703 * rhoG / rhoF - 0.091928 * std::log(L / D)) /
                         (1.0 + 21.425 * piP - 581.95 * piT * piT);
        return m / 0.45359237 * 3600.0;
    }

private:
    void Select() { r410a_.LetConcentration("R410A", -1.0); }
    static double C(double F) { return (F - 32.0) / 1.8; }
    static double F(double C) { return C * 1.8 + 32.0; }
    RefrObj003 r410a_;
    CoolObj001 water_;
    bool ok_ = false;
};

// Heat the water gives a refrigerant side at tSat [F] (negative when it
// takes heat), as the effectiveness exchanger computes it: Cp Mw eps
// (Tw,in - Tsat), Cp the water's mean specific heat between its inlet (at
// pIn [psia]) and its outlet Tw,in - eps (Tw,in - Tsat) (at pIn - drop),
// held within 0.1 .. 1.0.
inline double WaterHeat(Properties& p, double tIn, double tSat, double effect, double flow, double pIn, double drop)
{
    const double tOut = tIn - effect * (tIn - tSat);
    const double cp = (p.Hwater(pIn, tIn) - p.Hwater(pIn - drop, tOut)) / (tIn - tOut);
    return std::clamp(cp, 0.1, 1.0) * flow * effect * (tIn - tSat);
}

}  // namespace reftest
