#pragma once
// Expansion devices: in the system equations a LineLoss002 line law,
// DP = K MR^2 DP_Adj (FlowScale 1, exponent 2); between solves the device's
// own flow correlation is evaluated at the solved inlet state and K is
// refitted so that the law passes through that flow at the solved drop.
// Ports, rows 0 to 3 and records 0 to 8 are LineLoss002's (LineLoss.h):
//     0  H_in - H_out - DH                                         [Btu/lb]
//     1  P_in - P_out - DP                                         [psid]
//     2  MR DH - DQ                                                [Btu/h]
//     3  K MR^2 DP_Adj - DP                                        [psid]
//
// ExpDev001 (abstract): CalcDeviceFlow (flow, coefficient) gives the device
// flow [lb/h] and K = (P_in - P_out) / flow^2. UpdateModel: the relative
// flow change |flow - previous| / |flow + previous| below 0.001 is converged
// (0: K := the device's coefficient); else another solve is asked for (1)
// with a refitted K; a failed device flow fails the update (-1, with a row).
// An inlet beyond the correlation's reach (a solve from a first K far from
// the device's overshoots into a subcooling the short tube's fit cannot
// take, or into a vapour inlet) is no failure: the refit takes the longest
// step that lowers K (more device flow than the law's) or raises it (less),
// and asks for another solve.
// The previous flow is reset at the first update of each run.
//   The refit: the first fit takes the device's coefficient (averaged with
//   the old K from the 17th update of the run on); a K kept from an earlier
//   run moves towards it by at most a factor e^0.25. Later updates of the run
//   solve g(ln K) = ln(coefficient / K) / 2 = 0 by false position between
//   the passes on either side of it (by the secant of the last two passes,
//   at most 0.25 in ln K and never past the plain step, until one pass has
//   crossed): taking the coefficient every time overshoots as soon as the
//   device flow moves with K faster than the law does, as a short tube fed
//   by water-side exchangers does through the subcooling.
//
// ShortTube001 (type 33), "EXPANSION\tSHORT TUBE ORIFICE MODEL": the flow of
// a short-tube orifice from the pi-group correlation of the subcooled inlet,
//   m = A sqrt(1000 rho_f Pc) (0.38811 + 11.427 piP - 14.194 piT
//       + 1.0703 rho_g/rho_f - 0.091928 ln(L/D)) / (1 + 21.425 piP
//       - 581.95 piT^2)                                             [kg/s]
//   piP = (P_up - P_sat)/Pc, piT = (T_sat(P_up) - T_in)/Tc, P_sat the bubble
//   pressure at the inlet temperature, densities of the saturated liquid
//   and vapour at P_sat; a two-phase inlet (quality x >= 1e-6) multiplies it
//   by min(1, C_tp) of the two-phase factor at min(x, 0.06); times Area_adj
//   and Num_Circs.
//   Parameters: 0 Length [ft], 1 ID [ft], 2 ChamferL [ft] (unused), 3 Angle
//     [deg] (only the first flow guess), 4 Num_Circs, 5 Area_adj [-],
//     6 SIZEORIFICE (1: size the orifice after each outer pass).
//   Variables: 0-8 as LineLoss002, outputs 9 SIZEDDIA [ft] (the diameter
//     that passes the solved MR; ID when not sized), 10 XOUT outlet quality.
//   The orifice refuses, with a row naming the check, an inlet quality
//   above 0.999, a missing saturation pressure, temperature or density, a
//   two-phase inlet at or above the critical pressure and a negative flow;
//   the update then fails, except for a subcooled inlet whose flow the fit
//   has carried through the pole of its denominator (1 + 21.425 piP -
//   581.95 piT^2 at or below 0) or whose temperature has no saturation
//   pressure (beyond its range: kBeyondRange), and a vapour inlet (quality
//   above 0.999: kShortOfRange). SelfGuess takes the first flow and K from the
//   orifice at the guessed states when the flow guess gives none.
//   System file: tests/fixtures/components/ShortTube001.sys
//
// AdjExpV001 (type 71), "EXPANSION\tTXV OR EXV MODEL": a short tube
// throttled by DP_Adj (1 fully open). Superheat (variable 9 [R], given to the
// rest of the system by links or equations) is an input of every solve:
// SupTarget while the valve can hold it; with DP_Adj free, after each
// refit a DP_Adj below 1 (the valve would need to open wider than fully
// open) moves the superheat by bisection between 2 and 40 R until DP_Adj
// is 1 within the brackets (SupTor). Parameters 0-5 as ShortTube001, 6
// SupTarget [R] (negative: a plain short tube), 7 SupTor [R]. A bisection
// step to a superheat of 0 or less fails the update with a row.
//   System file: tests/fixtures/components/AdjExpV001.sys

#include <string>

#include "base/UnitConstants.h"
#include "components/refrigerant/LineLoss.h"
#include "properties/PropertyTypes.h"

class ExpDev001 : public LineLoss002 {
public:
    // 26: the device flow [lb/h] at the current inlet state and, when it is
    // usable, the coefficient of the law; 0, -1 when the flow is not, or
    // kBeyondRange / kShortOfRange when the inlet lies beyond what the
    // device's correlation reaches on the side of more flow (a subcooling
    // past the fit's pole or below the property range) or of less flow (a
    // vapour inlet).
    virtual int CalcDeviceFlow(double* flow, double* coefficient) = 0;
    static constexpr int kBeyondRange = 2;
    static constexpr int kShortOfRange = 3;

    int UpdateModel(int pass) override;
    static constexpr double kConverged = 0.001;

private:
    // The coefficient of the next solve from the device's coefficient.
    double NextCoefficient(double coefficient);
    // Passes of the run on either side of a matched flow, in ln K.
    struct RefitBracket {
        int Points = 0;
        bool HasAbove = false, HasBelow = false;
        double UAbove = 0.0, GAbove = 0.0, UBelow = 0.0, GBelow = 0.0;
        int LastSide = 0;
        double PrevU = 0.0, PrevG = 0.0;
    };
    static constexpr double kMaxLogStep = 0.25;
    RefitBracket Bracket;
    bool KeptFit = false;  // K comes from a refit of an earlier pass
};

class ShortTube001 : public ExpDev001 {
public:
    static constexpr int kTypeNumber = 33;
    enum ParamST { Length = 0, ID = 1, ChamferL = 2, Angle = 3, Num_Circs = 4, Area_adj = 5, SIZEORIFICE = 6 };
    enum VarST { SIZEDDIA = 9, XOUT = 10 };
    static constexpr double kLbPerKg = units::exact::kLbmPerKg;
    static constexpr double kJPerKgPerBtuLb = units::exact::kJPerKgPerBtuPerLbm;
    static constexpr double kKPaPerPsi = units::rounded::kKPaPerPsi;

    ShortTube001();

    int LetCoefficients() override;
    int SelfGuess() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;
    int CalcDeviceFlow(double* flow, double* coefficient) override;

    // The orifice flow [kg/s] at the inlet (h [J/kg], P [kPa]); status 0, or
    // -1 when a check failed (OrificeCheck names it).
    double OrificeFlow(HP inlet, HP outlet, int& status);
    const std::string& OrificeCheck() const { return LastCheck; }

protected:
    bool HasOutputRecords = true;  // SIZEDDIA and XOUT are records of the class

private:
    void Refuse(int& status, const std::string& check);
    std::string LastCheck;
    // Where the last orifice inlet lay: 0 within the fit, kBeyondRange or
    // kShortOfRange.
    int Range = 0;
};

class AdjExpV001 : public ShortTube001 {
public:
    static constexpr int kTypeNumber = 71;
    enum ParamAV { SupTarget = 6, SupTor = 7 };
    enum VarAV { Superheat = 9 };

    AdjExpV001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    std::string GetTitle() const override;

    double SupBracketHi = 40.0;
    double SupBracketLo = 2.0;
    double AdjBracketHi = 10.0;
    double AdjBracketLo = 0.1;

private:
    void ResetBrackets();
    void FixSuperheatAtTarget();
};
