#pragma once
// DessicantWheel001 (type 20), "WHEEL\tDESSICANT WHEEL MODEL W F1 AND F2
// POTENTIALS": a silica-gel wheel described by two combined potentials of
// moist air, F1 and F2 (Tk in kelvin, W the humidity ratio):
//     F1(T, W) = 4.344 W^0.8624 - 2865 / Tk^1.49
//     F2(T, W) = Tk^1.49 / 6360 - 1.127 W^0.07969
// Each potential of the process stream moves from its inlet value towards
// the regeneration inlet's by its own effectiveness; the regeneration outlet
// follows from the moisture and energy balances. English units: F, lbm/h of
// dry air, lbm water per lbm dry air, Btu/lbm dry air (h = TWtoHa at 14.7
// psia), psia. Temperatures are bounded below by -1000 F.
//   Ports (mass flow, P, T, W; one pressure PATM for all): 0 process (in 2,
//     18, 4, 6; out 2, 18, 5, 7), 1 regeneration (in 3, 18, 8, 10; out 3,
//     18, 9, 11).
//   Equations, in row order (pi, ri, po, ro the four states):
//     0-5   F1(pi) - F1IN_PROCESS, F2(pi) - F2IN_PROCESS, F1(ri) -
//           F1IN_REGEN, F2(ri) - F2IN_REGEN, F1(po) - F1OUT_PROCESS,
//           F2(po) - F2OUT_PROCESS                                   [-]
//     6     (F1IN_REGEN - F1IN_PROCESS) PROC_EFFECT + F1IN_PROCESS - F1OUT_PROCESS
//     7     (F2IN_REGEN - F2IN_PROCESS) REGEN_EFFECT + F2IN_PROCESS - F2OUT_PROCESS
//     8     (Wpi - Wpo) mp + (Wri - Wro) mr                (moisture) [lbm/h]
//     9     (hpi - hpo) mp + (hri - hro) mr                (energy)   [Btu/h]
//   Parameters: 0 WHEEL_TYPE (0 silica gel; kept, unused).
//   Variables: 0 PROC_EFFECT, 1 REGEN_EFFECT [-]; 2 Mf_process, 3
//     Mf_regeneration [lbm/h]; 4 TIN_PROCESS, 5 TOUT_PROCESS [F]; 6
//     HUMIN_PROCESS, 7 HUMOUT_PROCESS [-]; 8 TIN_REGEN, 9 TOUT_REGEN [F]; 10
//     HUMIN_REGEN, 11 HUMOUT_REGEN [-]; 12-17 F1IN_PROCESS, F1IN_REGEN,
//     F1OUT_PROCESS, F2IN_PROCESS, F2IN_REGEN, F2OUT_PROCESS [-]; 18 PATM
//     [psia].
//   Calculate solves the same model directly (the two potentials by a
//   two-dimensional Newton search, the regeneration outlet temperature by
//   Brent's method on its enthalpy).
//   System file: tests/fixtures/components/DessicantWheel001.sys

#include <array>
#include <string>

#include "base/Component001.h"

class DessicantWheel001 : public Component001 {
public:
    static constexpr int kTypeNumber = 20;
    enum Var {
        PROC_EFFECT = 0, REGEN_EFFECT, Mf_process, Mf_regeneration, TIN_PROCESS, TOUT_PROCESS, HUMIN_PROCESS,
        HUMOUT_PROCESS, TIN_REGEN, TOUT_REGEN, HUMIN_REGEN, HUMOUT_REGEN, F1IN_PROCESS, F1IN_REGEN, F1OUT_PROCESS,
        F2IN_PROCESS, F2IN_REGEN, F2OUT_PROCESS, PATM
    };

    DessicantWheel001();

    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int LetCoefficients() override { return 0; }
    // After a solve: a warning row (once) on an outlet temperature beyond
    // both inlet temperatures. Returns 0.
    int UpdateModel(int pass) override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override { return "WHEEL\tDESSICANT WHEEL MODEL W F1 AND F2 POTENTIALS"; }

    static double TWtoF1(double T, double W);
    static double TWtoF2(double T, double W);
    static double Enthalpy(double T, double W);  // Btu/lbm dry air at 14.7 psia

    // Targets and bounds of the direct solve.
    struct SolveData {
        double F1 = 0.0, F2 = 0.0;
        double Tmin = 0.0, Tmax = 0.0, Wmin = 0.0, Wmax = 0.0;
        double W = 0.0, h = 0.0;  // of the temperature search
    };
    static double F1F2Residuals(const double* x, double* r, void* data);
    static int F1F2OutOfBounds(const double* x, double* r, void* data);
    static double TtoHaResidual(double T, void* data);

    // The outlet states of the last Calculate (0 after a failed one).
    struct Outlet {
        double Tpo = 0.0, Wpo = 0.0, Tro = 0.0, Wro = 0.0;
    };
    const Outlet& LastOutlet() const { return outlet_; }

private:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    double Val(int i) const { return vars_[static_cast<std::size_t>(i)].Value; }
    int Col(int i) const { return vars_[static_cast<std::size_t>(i)].CurrentIndex; }

    std::array<SolvVariable, 19> vars_;
    std::array<Parameter, 1> params_;
    // Working values of the last CalcResiduals (or SelfGuess, Calculate).
    double F1pi = 0, F2pi = 0, F1ri = 0, F2ri = 0, F1po = 0, F2po = 0;
    double hpi = 0, hri = 0, hpo = 0, hro = 0;
    Outlet outlet_;
    bool warnedCross_ = false;
};
