#pragma once
// Curve-fit functions: a dependent variable D equals a polynomial f of one
// or two independent variables whose coefficients are parameters. No units
// (values pass unchanged), no ports, no fluid. The three classes share
// their slots through CurveFitComponent (below).
//   Equation, row 0: f - D (dropped when the system file gives D the kind
//   'o': D is then computed after every solve and held within its bounds).
//   Coefficients: parameters C0, C1, ... (d, "coefficient n"), copied at the
//   build: later changes do not reach f. An unset coefficient enters f as
//   -99999.
//   Variables: no unit, -1e20 .. 1e20, step 0.1.
//   SelfGuess: D = f once every independent variable is known, else -1.
//   Calculate (direct calculation): D = f unless D is given.
//
// FullBiQuardratic001 (type 26), "FUNC\tBI-QUARDRATIC TRANSFER FUNCTION":
//   f = C0 + C1 x + C2 x^2 + C3 y + C4 y^2 + C5 x y + C6 x y^2 + C7 x^2 y
//       + C8 x^2 y^2
//   Parameters 0 .. 8 C0 .. C8. Variables: 0 X (g), 1 Y (g), 2 Z (r, D,
//   computed output).
//   System file: tests/fixtures/components/FullBiQuardratic001.sys
//
// Map10Coeff001 (type 83), "FUNC\tTEN-COEFFICIENT 2-INDEPENDENT-VARIABLE MAP":
//   f = B (C0 + C1 x + C2 x^2 + C3 x^3 + C4 y + C5 y^2 + C6 y^3 + C7 x y
//       + C8 x^2 y + C9 x y^2) + A, with the current A and B.
//   Parameters 0 .. 9 C0 .. C9, 10 A (adjustment shift), 11 B (adjustment
//   multiplier). Variables as FullBiQuardratic001.
//   System file: tests/fixtures/components/Map10Coeff001.sys
//
// Poly1D001 (type 30), "FUNC\t1-D polynormial function":
//   f = C0 + C1 x + C2 x^2 + ... + C8 x^8
//   Parameters 0 .. 8 C0 .. C8, 9 Logic (i, 1: REFV > Y must hold, 0:
//   REFV = Y, -1: Y > REFV; 1 at construction). Variables: 0 X (g), 1 Y (r,
//   D, computed output), 2 REFV (t, reference, -999999 and given at
//   construction), 3 LogicVIOLATION (o, 1 when the comparison fails after a
//   solve, else 0; a NaN never compares).
//   System file: tests/fixtures/components/Poly1D001.sys

#include <array>
#include <initializer_list>
#include <span>
#include <vector>

#include "base/Component001.h"

// The slots the three fits share: the working coefficients, the dropped
// equation of an output D, the guess, the direct value, the residual, the
// partials and the clamped output. A fit gives its f and its slopes.
class CurveFitComponent : public Component001 {
public:
    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int ProcessOutputs() override;

protected:
    // `dependent` is D's record index, `independents` those of x (and y).
    CurveFitComponent(std::span<SolvVariable> variables, std::span<Parameter> parameters, int coefficients,
                      int dependent, std::initializer_list<int> independents);
    // C0 .. C(n-1); the derived constructor calls it once its records exist.
    void DefineCoefficients();
    // f, and its slopes by the independent variables in their order.
    virtual double Fit() const = 0;
    virtual std::vector<double> Slopes() const = 0;
    // Working coefficient i.
    double Coefficient(int i) const { return c_[static_cast<std::size_t>(i)]; }
    SolvVariable& Dependent() { return vars_[static_cast<std::size_t>(dependent_)]; }
    double Input(int i) const { return vars_[static_cast<std::size_t>(i)].Value; }

private:
    std::span<SolvVariable> vars_;
    std::span<Parameter> params_;
    std::vector<double> c_;
    int dependent_;
    std::vector<int> independents_;
};

class FullBiQuardratic001 : public CurveFitComponent {
public:
    static constexpr int kTypeNumber = 26;
    enum Var { X = 0, Y = 1, Z = 2 };

    FullBiQuardratic001();
    std::string GetTitle() const override;
    double Evaluate() const;

private:
    double Fit() const override { return Evaluate(); }
    std::vector<double> Slopes() const override;

    std::array<SolvVariable, 3> vars_;
    std::array<Parameter, 9> params_;
};

class Map10Coeff001 : public CurveFitComponent {
public:
    static constexpr int kTypeNumber = 83;
    enum Var { X = 0, Y = 1, Z = 2 };
    enum Param { A = 10, B = 11 };

    Map10Coeff001();
    std::string GetTitle() const override;
    double Evaluate() const;

private:
    double Fit() const override { return Evaluate(); }
    std::vector<double> Slopes() const override;

    std::array<SolvVariable, 3> vars_;
    std::array<Parameter, 12> params_;
};

class Poly1D001 : public CurveFitComponent {
public:
    static constexpr int kTypeNumber = 30;
    enum Var { X = 0, Y = 1, REFV = 2, LogicVIOLATION = 3 };
    enum Param { Logic = 9 };

    Poly1D001();
    std::string GetTitle() const override;
    int ProcessOutputs() override;
    double Evaluate() const;

private:
    double Fit() const override { return Evaluate(); }
    std::vector<double> Slopes() const override;

    std::array<SolvVariable, 4> vars_;
    std::array<Parameter, 10> params_;
};
