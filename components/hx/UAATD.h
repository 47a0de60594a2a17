#pragma once
// UAATD001 (type 57), "HEX\tAVERAGE TEMPERATURE DIFFERENCE OR LMTD MODEL":
// the heat rate of an exchanger from its conductance and the temperatures
// at its two ends, by the arithmetic-mean or the log-mean temperature
// difference. No ports and no property calls: its variables are tied to
// other components by variable links and equations. It takes part in the
// reduced model through its residual only.
//
// With a1 = |ThEND1 - TcEND1| and a2 = |ThEND2 - TcEND2|:
//   Equation (one row):
//     TYPE 0:     (ThEND1 + ThEND2 - TcEND1 - TcEND2) UA / 2 - Q     [Btu/h]
//     otherwise:  UA LMTD(a1, a2) - Q                               [Btu/h]
//   LMTD = (a2 - a1) / ln(a2 / a1), taken as (a1 + a2) / 2 when the two
//   differences agree within 1e-6 of their mean; each difference is floored
//   at kMinDifference, so that a pinch at one end gives a finite row.
//   Multiplied out as (a2 - a1) UA - ln(a2 / a1) Q the row would vanish for
//   equal end differences whatever UA and Q are.
// Parameter: 0 TYPE (int): 0 arithmetic mean, anything else (or unset) the
//   log mean.
// Variables (step 0.1, bounds -1e20 .. 1e20):
//   0 UA [Btu/h R] (no unit record), 1 Q [Btu/h], 2 TcEND1, 3 TcEND2 cold
//   side at ends 1 and 2 [F], 4 ThEND1, 5 ThEND2 hot side [F], 6 QFINAL
//   [Btu/h] output: Q once a pass has converged.
// System file: tests/fixtures/components/UAATD001.sys

#include <array>

#include "base/Component001.h"

class UAATD001 : public Component001 {
public:
    static constexpr int kTypeNumber = 57;
    enum Var { UA = 0, Q = 1, TcEND1 = 2, TcEND2 = 3, ThEND1 = 4, ThEND2 = 5, QFINAL = 6 };
    // Smallest end difference the log mean works with [F].
    static constexpr double kMinDifference = 1e-6;
    // Relative agreement of the end differences below which the log mean is
    // their arithmetic mean.
    static constexpr double kEqualDifferences = 1e-6;

    UAATD001();

    int SelfGuess() override;
    int Calculate() override { return 0; }
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    // After a solved run: the second-law warning rows (components/SecondLaw.h).
    void CheckSolvedState(int run) override;
    int ProcessOutputs() override;

    // The log-mean temperature difference of two end differences (floored as
    // above) and its partials in a1 and a2.
    static double LogMean(double a1, double a2, double& dA1, double& dA2);

private:
    bool LogMeanForm() const { return params_[0].IntValue != 0; }
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, 7> vars_;
    std::array<Parameter, 1> params_;
};
