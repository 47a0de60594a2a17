#pragma once
// AirState001 (type 101), "PROPERTY\tpsychrometric property functions": a
// moist-air state point. Seven state variables tied by four rows, so that
// any three of them given fix the rest; the model always evaluates the
// state from (Tdb, RH, Pa), Pa = Pressure + 14.696 psi when GAUGEP is 1.
//   Ports: none.
//   Equations, in row order (M(sel) = moist-air property at Tdb, RH, Pa):
//     0  M(enthalpy) - Enthalpy                 [Btu/lbm]
//     1  M(humidity ratio) - SpecHum            [lbmH2O/lbmDryAir]
//     2  M(wet bulb) - Twb                      [F]
//     3  M(dew point) - Tdew                    [F]
//   Parameters: 0 GAUGEP (1 gauge pressure, else absolute; 0).
//   Variables: 0 Pressure [psia], 1 Tdb [F], 2 Twb [F], 3 RH [-],
//     4 SpecHum [lbmH2O/lbmDryAir], 5 Tdew [F], 6 Enthalpy [Btu/lbm];
//     outputs after a solve: 7 SpecVol [ft3/lbm], 8 Cp [Btu/lbm R],
//     9 K [Btu/h ft F], 10 Visc [lbm/ft h].
//   System file: tests/fixtures/components/AirState001.sys

#include <array>
#include <string>

#include "base/Component001.h"

class AirState001 : public Component001 {
public:
    static constexpr int kTypeNumber = 101;
    enum Var { Pressure = 0, Tdb, Twb, RH, SpecHum, Tdew, Enthalpy, SpecVol, Cp, K, Visc };
    AirState001();
    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override { return -1; }
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int ProcessOutputs() override;
    std::string GetTitle() const override;

private:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    // The moist-air property `selector` at (T, RH, P + offset).
    double M(double T, double phi, double P, int selector) const;
    double offset_ = 0.0;
    std::array<SolvVariable, 11> vars_;
    std::array<Parameter, 1> params_;
};
