#pragma once
// Fans and pumps whose flow and power follow curves in the static head,
// read from a curve file.
//
// FanPumpCurves001: the abstract base of the curve chain (Fan005 with
// enthalpy ports, see components/air/Fan.h); it hands out the coefficient
// arrays of curve i to the curve-file reader.
//
// FanPumpSingleSpeed001 (type 34), "FLOWMOV\tSingle Speed Fan or Pump Curves":
// one curve of flow against head and one of power against head. With
// x = HEAD / DP_Adj, ff = 60 (air: CFM to ft3/h) or 8.022 (GPM to ft3/h):
//   Rows 0-5: Fan005's (entering and exit volume flows, energy, pressure
//     rise, entering and exit enthalpies).
//     6  (Hc0 + Hc1 x + Hc2 x^2) ff flow_Adj - vol_flow_rate_in      (H/V row)
//     7  (Pc0 + Pc1 x + Pc2 x^2) Power_Adj flow_Adj DP_Adj - Power   (P row)
//   Ports: Fan005's.
//   Parameters: 0 Substance, 1 HeatRatio, 2 CoefficientFile.
//   Variables: Fan005's, 14 Power_Adj, 15 DP_Adj, 16 flow_Adj (multipliers,
//     inputs).
//   Curve file: header record; an R (or S) row (speed, power and flow
//   multipliers); an H (or V) row c0 .. c9 of the flow [CFM or GPM] against
//   the head; a P row c0 .. c9 of the power [W]. Upper-case keys only: any
//   other key, a 21st R row or a coefficient row of a curve other than the
//   first ends the reading with -1.
//   System file: tests/fixtures/components/FanPumpSingleSpeed001.sys

#include <array>
#include <string>

#include "base/DataFileReader.h"
#include "components/air/Fan.h"

class FanPumpCurves001 : public Fan005 {
public:
    static constexpr int kMaxCurves = 20;
    // The ten power-curve (flow-curve) coefficients of curve i; ok tells
    // whether the class takes curve i.
    virtual double* GetPowerCoeffs(int i, bool& ok) = 0;
    virtual double* GetHeadCoeffs(int i, bool& ok) = 0;
};

class FanPumpSingleSpeed001 : public FanPumpCurves001 {
public:
    static constexpr int kTypeNumber = 34;
    static constexpr double kCfmToFt3H = 60.0;
    static constexpr double kGpmToFt3H = 8.022;

    FanPumpSingleSpeed001();
    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    double* GetPowerCoeffs(int i, bool& ok) override;
    double* GetHeadCoeffs(int i, bool& ok) override;

    int GetCurveCount() const { return curveCount_; }
    bool FileRead() const { return fileRead_; }
    bool SRowRead() const { return sRow_; }
    double CurveKey(int i) const { return K_[static_cast<std::size_t>(i)]; }
    double CurvePowerMultiplier(int i) const { return A2_[static_cast<std::size_t>(i)]; }
    double CurveFlowMultiplier(int i) const { return A3_[static_cast<std::size_t>(i)]; }
    const std::array<double, 10>& HeadCurve() const { return Hc_; }
    const std::array<double, 10>& PowerCurve() const { return Pc_; }
    double FlowResult() const { return flowResult_; }
    double PowerResult() const { return powerResult_; }

    // Ten coefficients of a curve row: the second token, then up to nine
    // more split at ',', ';' and tab; missing ones are 0.
    static void ReadCurveCoefficients(double* coefficients, datafile::Record& record);

protected:
    std::string ClassName() const override { return "FanPumpSingleSpeed001"; }
    // The curve file's rows into the curve arrays: the reader of the whole
    // chain; sets the residual count (8, 7 or 6) and returns 0 or -1.
    int ReadCurveFile();
    // x = HEAD / DP_Adj; -1 after a row when DP_Adj is no positive number.
    int HeadRatio(double& x, const std::string& where);

    std::array<double, 10> Hc_{};
    std::array<double, 10> Pc_{};
    std::array<double, kMaxCurves> K_{};
    std::array<double, kMaxCurves> A2_{};
    std::array<double, kMaxCurves> A3_{};
    int curveCount_ = 0;
    double flowResult_ = 0.0, powerResult_ = 0.0;
    bool fileRead_ = false;
    bool sRow_ = false;
};
