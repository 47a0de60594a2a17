#pragma once
// Variable-speed fans and pumps: curves for several speeds, or the fan laws
// with an efficiency. English units: F, psia, lbm/h, ft3/h, W; the head in
// inH2O for air, psi otherwise; ff = 60 (air, CFM to ft3/h) or 8.022 (GPM to
// ft3/h). Ports, the stream rows 0-5 and the outputs are Fan005's
// (components/air/Fan.h); the curve file is the single-speed one
// (components/air/FanPump.h) with up to 20 curves.
//
// FanPumpVarSpeed001 (type 35), "FLOWMOV\tVARIABLE SPEED FAN OR PUMP CURVE-FIT
// MODEL": the curves of the bracketing speeds interpolated linearly at RPM
// (the end curve unchanged outside the range), then the single-speed rows.
// With x = HEAD / DP_Adj and Hc, Pc the interpolated curves:
//   Rows 0-5: Fan005's.
//     6  (Hc0 + Hc1 x + Hc2 x^2) ff flow_Adj - vol_flow_rate_in      (H/V rows)
//     7  (Pc0 + Pc1 x + Pc2 x^2) Power_Adj flow_Adj DP_Adj - Power   (P rows)
//   A given RPM is an input; otherwise RPM is searched between solves: the
//   map gives the speed at which the solved flow lies on it at the solved
//   head (the speeds of the two bracketing curves in proportion; the mean
//   with the previous estimate from the 17th pass of a run), until it moves
//   by less than 1 %. While searched, RPM, flow_Adj and Power_Adj are set by
//   the search and DP_Adj is the unknown that puts the operating point on
//   the current speed's curve; the map is then read at the head itself.
//   SpeedCorrection = DP_Adj / a3 (a3 the interpolated flow multiplier)
//   comes near 1 at a settled speed. A flow no pair of curves brackets
//   fails the pass with a row.
//   Parameters: 0 Substance, 1 HeatRatio, 2 CoefficientFile.
//   Variables: Fan005's, 14 Power_Adj, 15 DP_Adj, 16 flow_Adj [-],
//     17 RPM [RPM], 18 SpeedCorrection [-] (output).
//   Reduced variable 0: the speed.
//   Curve file: per curve an R row (speed [RPM] ascending, power and flow
//   multipliers, 1.0 when left out), an H (or V) row of the flow [CFM or GPM]
//   against the head and a P row of the power [W].
//   System file: tests/fixtures/components/FanPumpVarSpeed001.sys
//
// FanEff001 (type 93), "FLOWMOV\tVARIABLE SPEED FAN OR PUMP EFFICIENCY-BASED
// MODEL": flow proportional to the speed, head to its square, power from
// the flow work and an efficiency. With N = RPM, k = 0.03613 (air) or 1,
// C = 0.028316846592 / 3600 (ft3/h to m3/s):
//   Rows 0-5: Fan005's.
//     6  N ff VOLP1000 / 1000 flow_Adj - vol_flow_rate_in            [ft3/h]
//     7  Vi C (HEAD k 6895) Power_Adj / EFFICIENCY - Power           [W]
//     8  Hper1000 / 1e6 N^2 DP_Adj - HEAD                            [inH2O | psi]
//   An efficiency of 0 or less fails the rows with a row.
//   Parameters: 0 Substance, 1 HeatRatio.
//   Variables: Fan005's, 14 Power_Adj, 15 DP_Adj, 16 flow_Adj [-], 17 RPM
//     [RPM], 18 EFFICIENCY [-], 19 VOLP1000 [CFM or GPM per 1000 RPM],
//     20 Hper1000 [inH2O or psi per (1000 RPM)^2].
//   System file: tests/fixtures/components/FanEff001.sys
//
// FanEffMap001 (type 94), "FLOWMOV\tVARIABLE SPEED FAN OR PUMP EFFICIENCY-BASED
// MODEL WITH MAP": FanEff001's rows with EFFICIENCY, VOLP1000 and Hper1000
// derived between solves from a fan map, and a rotor speed tied to the
// stator speed by the speed ratio s (0.95 to start):
//     9  s STATSPEED - RPM                                           [RPM]
//   Map forms: R rows (a curve per stator speed: flow [CFM or GPM] and power
//   [W] quadratic in the head) or S rows (a curve per head per 1000 RPM:
//   flow as a ten-term series in the stator speed, power in the flow). The
//   update searches the stator speed (S form, when the flow or the power is
//   given) or the head (R form, when HEAD is not given) by bisection, then
//   s = flow / flow at no head, Hper1000 = x 1e6 / (s Ns)^2,
//   EFFICIENCY = flow work / power, VOLP1000 = flow at no head per 1000 RPM;
//   settled when the stator speed and the head move by less than 0.001
//   (0.005 after 20 passes, 0.01 after 30), the values averaged with the
//   previous ones after 4 passes. A stator speed or a head of 0 keeps the
//   map values, with a warning row.
//   Parameters: 0 Substance, 1 HeatRatio, 2 CoefficientFile.
//   Variables: FanEff001's, 21 STATSPEED [RPM].
//   Reduced variables: 0 Hper1000, 1 EFFICIENCY, 2 s, 3 VOLP1000.
//   System file: tests/fixtures/components/FanEffMap001.sys

#include <array>
#include <string>

#include "base/UnitConstants.h"
#include "components/air/FanPump.h"

class FanPumpVarSpeed001 : public FanPumpSingleSpeed001 {
public:
    static constexpr int kTypeNumber = 35;
    enum Own { RPM = 17, SpeedCorrection = 18 };

    FanPumpVarSpeed001();
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    int UpdateModel(int pass) override;
    int Calculate() override;
    int CalcResiduals() override;
    double* GetPowerCoeffs(int i, bool& ok) override;
    double* GetHeadCoeffs(int i, bool& ok) override;
    std::string GetTitle() const override;

    // The curves of the speeds that bracket `key` (a speed, or a head per
    // 1000 RPM for the S map), linearly, into the working curve and the
    // multipliers; the end curve outside the range. -1 without curves or
    // with keys that do not ascend.
    int InterpolateSpeedCurves(double key);

    bool SpeedGiven() const { return speedGiven_; }
    double FlowMultiplierAtSpeed() const { return a3_; }
    double PowerMultiplierAtSpeed() const { return a2_; }
    const std::array<double, 10>& FlowCurveOf(int i) const { return Hk_[static_cast<std::size_t>(i)]; }

protected:
    std::string ClassName() const override { return "FanPumpVarSpeed001"; }
    // A failure row naming this component.
    int FailRow(const std::string& where, const std::string& message);
    void WarnRow(const std::string& where, const std::string& message);

    std::array<std::array<double, 10>, kMaxCurves> Hk_{};
    std::array<std::array<double, 10>, kMaxCurves> Pk_{};
    double a3_ = 1.0, a2_ = 1.0;
    bool speedGiven_ = true;
    double previousSpeed_ = 0.0;
    double speedTolerance_ = 0.01;
    std::array<SolvVariable, 4> reduced_;

private:
    void SpeedCorrectionOutput();
};

class FanEff001 : public FanPumpVarSpeed001 {
public:
    static constexpr int kTypeNumber = 93;
    enum Own { EFFICIENCY = 18, VOLP1000 = 19, Hper1000 = 20 };
    // ft3/h to m3/s, and psi to Pa as the fan laws take it.
    static constexpr double kFt3HToM3S = units::exact::kM3PerFt3 / units::exact::kSecondsPerHour;
    static constexpr double kPaPerPsi = units::rounded::kKPaPerPsi * 1000.0;

    FanEff001();
    int LetCoefficients() override;
    int OnRunEvent(int, int, int) override { return 0; }
    int InitializeReducedVariable(int, double, double, int, double, int) override { return 0; }
    int UpdateModel(int pass) override;
    int SelfGuess() override;
    int Calculate() override { return 0; }
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

protected:
    std::string ClassName() const override { return "FanEff001"; }
};

class FanEffMap001 : public FanEff001 {
public:
    static constexpr int kTypeNumber = 94;
    enum Own { STATSPEED = 21 };
    enum Reduced { RedHper1000 = 0, RedEfficiency = 1, RedSpeedRatio = 2, RedVolp1000 = 3 };

    FanEffMap001();
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    int UpdateModel(int pass) override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

    double SpeedRatio() const { return reduced_[RedSpeedRatio].Value; }
    double Tolerance() const { return tolerance_; }
    // The update's tolerance after `counter` passes of a run.
    static double ToleranceAt(int counter);

protected:
    std::string ClassName() const override { return "FanEffMap001"; }

private:
    double previousStator_ = 0.0, previousHead_ = 0.0, previousRatio_ = 0.0, previousEfficiency_ = 0.0,
           previousH1000_ = 0.0, previousV1000_ = 0.0, tolerance_ = 0.0;
};
