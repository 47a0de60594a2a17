#pragma once
// ThermalElectric001 (type 64), "thermal electric element": a module of N
// identical thermoelectric (Peltier) elements, electrically in series and
// thermally in parallel. SI units (K, m, m2, A, V, W, ohm m) except the two
// heat rates [Btu/h] and the two side temperatures given in F.
//   Ports: none. Fluid: none.
//   With Kc = A k (Th - Tl)/L (conduction per element [W]),
//   J = I^2 rho L/(2 A) (half the Joule heat per element [W]), 3.412 Btu/h
//   per W and T[K] = (T[F] - 32)/1.8 + 273.14 (this 273.14, not 273.15):
//   Equations, in row order:
//     0  (I alpha Tl - Kc - J) N - Qlow/3.412          cold side       [W]
//     1  (I alpha Th - Kc + J) N - Qhigh/3.412         hot side        [W]
//     2  Qhigh - Qlow - 3.412 Power                    energy balance  [Btu/h]
//     3  alpha^2/(k rho) (Th + Tl)/2 - ZT              figure of merit
//     4  (TFlow - 32)/1.8 + 273.14 - Tl                               [K]
//     5  (TFhigh - 32)/1.8 + 273.14 - Th                              [K]
//     6  I VOLTAGE - Power                                            [W]
//   Parameter: 0 TYPE (i, kept, read by no equation).
//   Variables (kind 'r', -1e20 .. 1e20, step 0.1): 0 SEEBACK alpha [V/K],
//     1 K k [W/m K], 2 RHO rho [ohm m], 3 ZT, 4 AREA A [m2], 5 THICK L [m],
//     6 CURRENT I [A], 7 Thigh Th [K], 8 Tlow Tl [K], 9 TFhigh [F],
//     10 TFlow [F] (both recorded in K's category, read as F), 11 NUMELEM N,
//     12 Qhigh [Btu/h], 13 Qlow [Btu/h], 14 Power [W], 15 VOLTAGE [V].
//   SelfGuess: ZT 0.8, K 1, RHO 9e-6, SEEBACK from them at 300 K, CURRENT 1,
//   THICK 0.005, AREA 1, NUMELEM 100, TFlow 80, TFhigh 95, the two K
//   temperatures, then the heat rates and power of one element and
//   VOLTAGE = Power/I (no guess at I = 0).
//   After a solve: a warning row when the module would destroy entropy,
//   Qhigh/Th < Qlow/Tl (only material properties below 0 make it so).
//   System file: tests/fixtures/components/ThermalElectric001.sys

#include <array>

#include "base/Component001.h"
#include "base/UnitConstants.h"

class ThermalElectric001 : public Component001 {
public:
    static constexpr int kTypeNumber = 64;
    enum Var {
        SEEBACK = 0, K = 1, RHO = 2, ZT = 3, AREA = 4, THICK = 5, CURRENT = 6, Thigh = 7, Tlow = 8,
        TFhigh = 9, TFlow = 10, NUMELEM = 11, Qhigh = 12, Qlow = 13, Power = 14, VOLTAGE = 15
    };
    static constexpr double kBtuPerHourPerWatt = units::rounded::kBtuhPerW;
    static constexpr double kZeroCelsius = units::rounded::kKelvinAtZeroC;

    ThermalElectric001();

    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

    // F to K as this component converts.
    static double Kelvin(double fahrenheit) { return (fahrenheit - 32.0) / units::exact::kRPerK + kZeroCelsius; }

private:
    double X(int i) const { return vars_[static_cast<std::size_t>(i)].Value; }
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, 16> vars_;
    std::array<Parameter, 1> params_;
};
