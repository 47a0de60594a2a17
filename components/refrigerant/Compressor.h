#pragma once
// Map compressors: mass flow and power from coefficient maps of the suction
// and discharge dew temperatures, read from a compressor map file
// (CompressorMapFile.h). All of them compute in °F, psia, Btu/lb, lb/h and
// W on the fluid object and substance name of side 0.
//
// Ports (the port number is not read): inlet H_Suc, P_suc, Mr; outlet
// H_Dis, P_dis, Mr.
//
// Density correction: the map is rated at a suction state of its own
// (Stand_Sup > 0: that superheat above the suction dew point; otherwise the
// return-gas temperature -Stand_Sup [F], at least 0.1 F above the dew
// point); F = 0.75 (v_map / v - 1) + 1 with v the actual suction volume
// (the two-phase volume for a wet suction, whose superheat is then minus
// the quality).
//
// Compressor001 (type 1), "COMP\tARI TEN COEFF MODEL, TSAT_SUC &
// TSAT_DISCARGE IN [F]" (title typo kept: templates carry it):
//   Map: X = c0 + c1 S + c2 D + c3 S^2 + c4 S D + c5 D^2 + c6 S^3
//        + c7 S^2 D + c8 S D^2 + c9 D^3 (AHRI Standard 540), S = T_Suc_Sat,
//        D = T_Dis_Sat [F]; M record: lb/h, P record: W; one map set.
//   Equations, in row order:
//     0  Mr_Adj MrMap F - Mr                                     [lb/h]
//     1  Power_Adj PowerMap - Power                              [W]
//     2  T_Suc_Sat - Tdew(P_suc)                                 [F]
//     3  T_Dis_Sat - Tdew(P_dis)                                 [F]
//     4  Mr_adj_sup - F(Psat(S), H_Suc)                          [-]
//     5  Superheat - superheat(Psat(S), H_Suc)                   [F]
//     6  3.412 Power HGR - (H_Dis - H_Suc) Mr                    [Btu/h]
//   The partials of row 0 take Mr_adj_sup for F, those of rows 4 and 5 F
//   and the superheat at the solved P_suc (forward differences of 0.1
//   psia, 0.1 Btu/lb); at a solution both forms agree.
//   Parameters: 0 Map_File (the map file's path), 1 Stand_Sup [F] (must be
//     set: LetCoefficients fails with "Stand_Sup not set").
//   Variables (step 0.1): 0 T_Suc_Sat [F], 1 T_Dis_Sat [F], 2 H_Suc
//     [Btu/lb], 3 H_Dis [Btu/lb] (out), 4 Mr [lb/h] (out), 5 Power [W]
//     (out), 6 Power_Adj [-], 7 Mr_Adj [-], 8 Heat_Gain_Ratio [-], 9 P_suc
//     [psia] (out), 10 P_dis [psia] (out), 11 Mr_adj_sup [-] (out, 0.01 ..
//     20), 12 Superheat [F] (out, -1 .. 1000; minus the quality when wet).
//   A residual evaluation with T_Suc_Sat above T_Dis_Sat fails (-1, no
//   rows). Without map flow H_Dis is H_Suc. UpdateModel fails with a row
//   for a two-phase suction of quality below 0.9, and refits T_Suc_Sat, Mr
//   and Power when P_suc comes from a guess transfer.
//   After a solved run: a warning row (components/SecondLaw.h) when the
//     isentropic efficiency Mr (h_s - H_Suc) / (3.412 Power) leaves 0 .. 1.
//   System file: tests/fixtures/components/Compressor001.sys
//
// CompVarSpeedMap001 (type 16), "COMP\tVARIABLE SPEED ARI TEN COEFF MODEL,
// TSAT_SUC & TSAT_DISCARGE IN [F]": up to 20 map sets, one per speed (S
// record: speed [RPM], power factor, flow factor, heat-gain ratio),
// ascending; the map at RPM is interpolated linearly between the sets that
// bracket it (the first or last set outside them).
//   Given speed (RPM fixed in the system file): rows 0 to 6, then
//     7  Tdis(P_dis, H_Dis) - DISCTEMP                           [F]
//   Speed search (RPM not fixed): Mr is met by Mr_Adj; Heat_Gain_Ratio is
//     the set's; Power_Adj a computed output; between solves the speed is
//     moved to where the map flow meets Mr (damped from the 17th update),
//     and SpeedCorrection = Mr_Adj / flow factor tends to 1. One row more:
//     8  Power_Adj - Mr_Adj / flow factor * power factor         [-]
//   The mode is read once from the system file. LetCoefficients fails with
//   a row for a map without sets or with speeds not ascending; a search
//   without sets (a refresh that could not read the map) or whose flow no
//   pair of sets brackets fails with a row and keeps the speed.
//   Variables 0 to 12 as Compressor001, 13 RPM [RPM] (1 .. 1e20), 14
//     SpeedCorrection [-] (output), 15 DISCTEMP [F]. Reduced variable 0
//     (no key): the speed.
//   System files: tests/fixtures/components/CompVarSpeedMap001.sys (given
//     speed), tests/fixtures/components/CompVarSpeedMapSearch.sys (search).
//
// Comp20Map001 (type 90), "COMP\tARI 20 COEFF MODEL, TSAT_SUC &
// TSAT_DISCARGE IN [F]": one map set of twenty coefficients in S, D and
// N = RPM:
//   X = c0 + c1 S + c2 D + c3 N + c4 S D + c5 S N + c6 D N + c7 S^2
//       + c8 D^2 + c9 N^2 + c10 S D N + c11 S^2 D + c12 S^2 N + c13 S^3
//       + c14 S D^2 + c15 D^2 N + c16 D^3 + c17 S N^2 + c18 D N^2 + c19 N^3
//   Equations: rows 0 to 6 as Compressor001 (with N), then
//     7  Tdis(P_dis, H_Dis) - DISCTEMP                           [F]
//   Variables 0 to 12 as Compressor001, 13 RPM [RPM] (1 .. 1e20), 14 DUMMY
//     (output, 1, fixed), 15 DISCTEMP [F]. Its map file holds one S record
//     and M and P records of twenty numbers; T, I and C records are
//     ignored.
//   System file: tests/fixtures/components/Comp20Map001.sys

#include <array>
#include <span>

#include "base/Component001.h"
#include "base/UnitConstants.h"
#include "components/refrigerant/CompressorMapFile.h"

// Results of a map compressor's last Calculate.
struct CompressorMapResults {
    double MrMap = 0.0;         // map mass flow [lb/h]
    double PowerMap = 0.0;      // map power [W]
    double PowerCalc = 0.0;     // Power_Adj PowerMap [W]
    double MrCalc = 0.0;        // Mr_Adj MrMap F [lb/h]
    double HDisCalc = 0.0;      // discharge enthalpy of the energy balance [Btu/lb]
    double PDisCalc = 0.0;      // dew pressure at T_Dis_Sat [psia]
    double PSucCalc = 0.0;      // dew pressure at T_Suc_Sat [psia]
    double MrAdjSupCalc = 0.0;  // density correction F [-]
    double SuperheatCalc = 0.0; // suction superheat, minus the quality when wet [F]
};

// The abstract base of the map compressors: the map reader asks these five
// operations for the coefficient array of a map set, one per record key.
class CompressorMap001 : public Component001, public compmap::MapRecordTarget {
public:
    virtual double* GetPowerCoeffs(int set, bool* ok) = 0;       // P
    virtual double* GetMassFlowCoeffs(int set, bool* ok) = 0;    // M
    virtual double* GetInjTsatCoeffs(int set, bool* ok) = 0;     // T
    virtual double* GetInjFlowCoeffs(int set, bool* ok) = 0;     // I
    virtual double* GetCondFlowCoeffs(int set, bool* ok) = 0;    // C

    // The reader's dispatch by key.
    double* CoefficientArray(char key, int set, bool& ok) override;
};

class Compressor001 : public CompressorMap001 {
public:
    static constexpr int kTypeNumber = 1;
    static constexpr int kMaxSets = 20;
    static constexpr int kCoefficients = 10;
    // Storage of the family.
    static constexpr int kMaxVariables = 43;
    static constexpr int kMaxParameters = 7;
    static constexpr int kMaxEquations = 22;
    // Btu/h per W.
    static constexpr double kBtuPerHourPerWatt = units::rounded::kBtuhPerW;

    enum Var {
        T_Suc_Sat = 0, T_Dis_Sat = 1, H_Suc = 2, H_Dis = 3, Mr = 4, Power = 5, Power_Adj = 6, Mr_Adj = 7,
        Heat_Gain_Ratio = 8, P_suc = 9, P_dis = 10, Mr_adj_sup = 11, Superheat = 12
    };
    enum Param { Map_File = 0, Stand_Sup = 1 };

    using Coeffs = std::array<double, kCoefficients>;

    Compressor001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int GetHinID(int) override { return H_Suc; }
    int GetHoutID(int) override { return H_Dis; }
    int GetPinID(int) override { return P_suc; }
    int GetPoutID(int) override { return P_dis; }
    int GetMrinID(int) override { return Mr; }
    int GetMroutID(int) override { return Mr; }
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;
    // The isentropic efficiency the solved map state implies,
    // Mr (h_s(P_dis, s(P_suc, H_Suc)) - H_Suc) / (3.412 Power), within 0 .. 1.
    void CheckSolvedState(int run) override;

    double* GetPowerCoeffs(int set, bool* ok) override;
    double* GetMassFlowCoeffs(int set, bool* ok) override;
    double* GetInjTsatCoeffs(int set, bool* ok) override;
    double* GetInjFlowCoeffs(int set, bool* ok) override;
    double* GetCondFlowCoeffs(int set, bool* ok) override;
    void StoreSetValues(int set, const std::array<double, compmap::kSetValues>& values, int count) override;

    // F and the superheat at suction pressure P [psia] and enthalpy h [Btu/lb].
    double DensityCorrection(double P, double h, double& superheat);
    // The superheat alone (minus the quality when wet): no rating state.
    double SuctionSuperheat(double P, double h);
    // Ten coefficients of one record into `coefficients`; 0 or -1.
    int ReadCoeffRecord(std::span<double> coefficients, const std::string& first, TokenReader& tokens);

    // The ten-term map and its derivatives at (S, D).
    static double MapValue(const Coeffs& c, double S, double D);
    static double MapDerivS(const Coeffs& c, double S, double D);
    static double MapDerivD(const Coeffs& c, double S, double D);

    int GetSetCount() const { return SetCount; }
    const Coeffs& GetMrCoeffs() const { return MrCoeffs; }
    const Coeffs& GetPowerCoeffsArray() const { return PowerCoeffs; }
    double GetSetSpeed(int k) const { return SetSpeed[static_cast<std::size_t>(k)]; }
    const CompressorMapResults& GetResults() const { return Calc; }

protected:
    // The map reader's keys, counts and locations of this family.
    static const compmap::MapReaderSetup& ReaderSetup();

    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    Parameter& P(int i) { return params_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, kMaxVariables> vars_;
    std::array<Parameter, kMaxParameters> params_;

    Coeffs MrCoeffs{};
    Coeffs PowerCoeffs{};
    std::array<double, kMaxSets> SetSpeed{};
    std::array<double, kMaxSets> SetPowerFactor{};
    std::array<double, kMaxSets> SetFlowFactor{};
    std::array<double, kMaxSets> SetValue5{};
    std::array<double, kMaxSets> SetHeatGainRatio{};
    std::array<double, kMaxSets> SetValue6{};
    CompressorMapResults Calc;
    bool EnergyBalanceOn = true;
    // False for a class whose rows hold no map: the outer update then has
    // no map flow and power to re-guess from.
    bool HasMap = true;
    int SetCount = 0;
};

class CompVarSpeedMap001 : public Compressor001 {
public:
    static constexpr int kTypeNumber = 16;
    enum Var16 { RPM = 13, SpeedCorrection = 14, DISCTEMP = 15 };
    // Relative speed change below which the search has settled.
    static constexpr double kSpeedTolerance = 0.01;

    CompVarSpeedMap001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    std::string GetTitle() const override;
    double* GetPowerCoeffs(int set, bool* ok) override;
    double* GetMassFlowCoeffs(int set, bool* ok) override;

    // The map at the value of RPM; 0, or -1 without sets or for speeds that
    // are not ascending (nothing changed then).
    int InterpolateAtSpeed();

    bool IsSpeedGiven() const { return SpeedGiven; }
    double GetFlowFactorAtSpeed() const { return FlowFactorAtSpeed; }
    double GetPowerFactorAtSpeed() const { return PowerFactorAtSpeed; }
    double GetHeatGainRatioAtSpeed() const { return HeatGainRatioAtSpeed; }
    double GetLastSpeed() const { return LastSpeed; }

private:
    // Speeds of the sets strictly ascending.
    bool SpeedsAscend() const;

    std::array<SolvVariable, 1> reduced_;
    std::array<Coeffs, kMaxSets> SpeedMrCoeffs{};
    std::array<Coeffs, kMaxSets> SpeedPowerCoeffs{};
    double FlowFactorAtSpeed = 1.0;
    double PowerFactorAtSpeed = 1.0;
    double HeatGainRatioAtSpeed = 1.0;
    bool SpeedGiven = true;
    bool ModeDecided = false;  // the system file's RPM decided the mode
    double LastSpeed = 0.0;
    double SpeedTolerance = kSpeedTolerance;
};

class Comp20Map001 : public Component001, public compmap::MapRecordTarget {
public:
    static constexpr int kTypeNumber = 90;
    static constexpr int kCoefficients = 20;
    enum Var {
        T_Suc_Sat = 0, T_Dis_Sat = 1, H_Suc = 2, H_Dis = 3, Mr = 4, Power = 5, Power_Adj = 6, Mr_Adj = 7,
        Heat_Gain_Ratio = 8, P_suc = 9, P_dis = 10, Mr_adj_sup = 11, Superheat = 12, RPM = 13, DUMMY = 14,
        DISCTEMP = 15
    };
    enum Param { Map_File = 0, Stand_Sup = 1 };
    using Coeffs = std::array<double, kCoefficients>;

    Comp20Map001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int GetHinID(int) override { return H_Suc; }
    int GetHoutID(int) override { return H_Dis; }
    int GetPinID(int) override { return P_suc; }
    int GetPoutID(int) override { return P_dis; }
    int GetMrinID(int) override { return Mr; }
    int GetMroutID(int) override { return Mr; }
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    // After a solved run: the second-law warning rows (components/SecondLaw.h).
    void CheckSolvedState(int run) override;

    double* GetPowerCoeffs(int set, bool* ok);
    double* GetMassFlowCoeffs(int set, bool* ok);
    double* CoefficientArray(char key, int set, bool& ok) override;
    void StoreSetValues(int set, const std::array<double, compmap::kSetValues>& values, int count) override;
    int ReadCoeffRecord(std::span<double> coefficients, const std::string& first, TokenReader& tokens);
    double SuctionDensityCorrection(double P, double h, double& superheat);

    // The twenty-term map and its derivatives at (S, D, N).
    static double MapValue(const Coeffs& c, double S, double D, double N);
    static double MapDerivS(const Coeffs& c, double S, double D, double N);
    static double MapDerivD(const Coeffs& c, double S, double D, double N);
    static double MapDerivN(const Coeffs& c, double S, double D, double N);

    const Coeffs& GetMrCoeffs() const { return MrCoeffs; }
    const Coeffs& GetPowerCoeffsArray() const { return PowerCoeffs; }
    int GetSetCount() const { return SetCount; }
    const CompressorMapResults& GetResults() const { return Calc; }

private:
    static const compmap::MapReaderSetup& ReaderSetup();
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, 16> vars_;
    std::array<Parameter, 2> params_;
    Coeffs MrCoeffs{};
    Coeffs PowerCoeffs{};
    std::array<double, compmap::kSetValues> SetValues{};
    int SetCount = 0;
    CompressorMapResults Calc;
};
