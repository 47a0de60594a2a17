#pragma once
// Efficiency compressors: the mass flow from a volumetric efficiency ETA_V
// and the displacement, the power from an isentropic efficiency ETA_S and
// the isentropic enthalpy rise, the discharge enthalpy from a heat-gain
// ratio. They compute in F, psia, Btu/lb, Btu/lb-R, ft3/lb, lb/h, W, ft3
// per revolution and rpm on the fluid object and substance name of side 0
// (saturation at quality 1); 3.412 Btu/h per W.
//
// Ports (the port number is not read): inlet H_Suc, P_suc, Mr; outlet
// H_Dis, P_dis, Mr.
//
// CompressorEffic001 (type 40), "COMP\tCOMPRESSOR MODEL W CONST EFFICIENCIES":
//   Equations, in row order (v = VOL_suc, F and sh from the density
//   correction below, s = s(H_Suc, P_suc)):
//     0  RPM 60 DISPLACEVOL ETA_V Mr_Adj - Mr v                  [ft3/h]
//     1  (H_dis_s - H_Suc) Mr Power_Adj - ETA_S Power 3.412 Mr_Adj [Btu/h]
//     2  T_Suc_Sat - Tdew(P_suc)                                 [F]
//     3  T_Dis_Sat - Tdew(P_dis)                                 [F]
//     4  Mr_adj_sup - F(P_suc, H_Suc)                            [-]
//     5  Superheat - sh(P_suc, H_Suc)                            [R]
//     6  Power 3.412 Heat_Gain_Ratio - (H_Dis - H_Suc) Mr        [Btu/h]
//     7  v(P_suc, H_Suc) - VOL_suc                               [ft3/lb]
//     8  s(H_Suc, P_suc) - S_suc                                 [Btu/lb-R]
//     9  h(P_dis, s) - H_dis_s                                   [Btu/lb]
//    10  T(H_Dis, P_dis) - DISCTEMP                              [F]
//   Property partials are forward differences of 0.1 psia, 0.1 Btu/lb and
//   0.01 Btu/lb-R; row 9 is differentiated in S_suc, which equals s once
//   row 8 holds. A residual evaluation with T_Dis_Sat below T_Suc_Sat
//   fails (-1; the rows are stored all the same).
//   Density correction: the standard suction state is Stand_Sup above the
//   dew point (Stand_Sup > 0) or the return-gas temperature -Stand_Sup [F],
//   at least 0.1 F above the dew point; F = 0.75 (v_std / v - 1) + 1; a wet
//   suction takes its two-phase volume and sh = minus the quality.
//   Post-processing: ETA_S and ETA_V both given with kind 'o' make the
//   component rowless; after each solve ProcessOutputs derives ETA_S =
//   (h_s - H_Suc) / (H_Dis - H_Suc), ETA_V = v Mr / (RPM 60 DISPLACEVOL),
//   S_suc and VOL_suc from the connected states (records not given).
//   ProcessOutputs, in both modes: PRESSURE_RATIO, SUCT_TEMP, the
//   isentropic exponent ISENTROPICN = cp / (cp - R) of the suction vapour,
//   and (POLYN of kind 'o') the polytropic exponent whose work
//   (PR^((n-1)/n) - 1) n/(n-1) Mr P_suc v equals Power. A division by 0
//   or cp <= R leaves the record as it was, with a warning row.
//   Parameters: 0 Stand_Sup [F] (unset: a warning row at LetCoefficients).
//   Variables (step 0.1; out = computed output): 0 T_Suc_Sat [F], 1
//     T_Dis_Sat [F], 2 H_Suc [Btu/lb], 3 H_Dis [Btu/lb] (out), 4 Mr [lb/h]
//     (out), 5 Power [W] (out), 6 Power_Adj [-], 7 Mr_Adj [-], 8
//     Heat_Gain_Ratio [-], 9 P_suc [psia] (out), 10 P_dis [psia] (out), 11
//     Mr_adj_sup [-] (out), 12 Superheat [R] (out; minus the quality when
//     wet), 13 S_suc [Btu/lb-R] (out), 14 H_dis_s [Btu/lb] (out), 15
//     VOL_suc [ft3/lb] (out), 16 DISPLACEVOL [ft3], 17 RPM [rpm], 18 ETA_S
//     [-], 19 ETA_V [-], 20 DISCTEMP (out), 21 PRESSURE_RATIO [-] (output),
//     22 SUCT_TEMP (output), 23 POLYN [-] (output), 24 ISENTROPICN [-]
//     (output). DISCTEMP and SUCT_TEMP hold F although their unit code is
//     34 (R), as templates and earlier system files carry it: a row that
//     gives them another unit of that category would convert the value.
//   System file: tests/fixtures/components/CompressorEffic001.sys
//
// CompressorEffic002 (type 41), "COMP\tCOMPRESSOR MODEL W CALCULATED
// EFFICIENCIES": ETA_S and ETA_V (both given) are refitted after every
// converged solve from a typed efficiency map (below) at the solved state
// and speed; UpdateModel reports 1 while they move by 0.001 or more (from
// the 17th update of a run: averaged 1:1 with the previous values,
// tolerance 0.005), 0 once settled, -1 with a row when the map could not be
// evaluated (efficiencies kept). Rows and variables as CompressorEffic001.
//   Parameters: 0 Stand_Sup [F] (must be set: "Stand_Sup not set"), 1
//     Map_File (path), 2 USEALTREFR (0 the system refrigerant; 1 map
//     evaluated with refrigerant 1 on side 1; -1 both sides refrigerant 1;
//     -2 both sides refrigerant 1, map with side 1), 3 USEPRESS (1: map
//     saturation temperatures of side 1 at the solved pressures).
//   Reduced variables (no key): 0 ETA_V, 1 ETA_S.
//   Typed map file: a header line (up to the first '!'), then records
//   ended by '!', tokens at ',', ';', tab, line feed and ':':
//     S, speed [rpm], power type, mass type [, extras]   opens a set (20 at most)
//     M, n numbers   mass-flow curve of the set (n by its mass type)
//     P, n numbers   power curve [W] of the set (n by its power type)
//     R, name        refrigerant of the map (CompressorEffic003)
//   Types (both of a set must agree) and counts: 1 (10, in S, D [F]), 11
//   (10, S [F] and P_dis [psia]), -10 (10, S, D [C], kg/h), -11 (10, S [C],
//   P_dis [bar], g/s), 9 (9, biquadratic in S, D [F]), 2 (20, S, D [F] and
//   N [rpm]), 3 (20, N in percent of set 0's speed), -15 (15, S, D [C], N
//   [rev/s], kg/h), -2 (4, capacity [Btu/h] and power linear in P_dis,
//   P_suc and P_dis/P_suc; extras: superheat and subcooling [R]), -1 (2,
//   clearance ratio and suction-pressure loss; power: two efficiency
//   coefficients), -3 (10, centrifugal by impeller Mach number; the
//   displacement record becomes DIAIMPELLER [ft]). Types 1/1 take up to
//   five extras: power factor, flow factor and three stored values.
//   A wet suction is evaluated on the maps at its saturated vapour.
//   System file: tests/fixtures/components/CompressorEffic002.sys
//
// CompressorEffic003 (type 100), "COMP\tCOMPRESSOR MODEL W DIFFERENT
// REFRIGERANT NAME FOR MAP": CompressorEffic002 whose map refrigerant (the
// R record) is served by a table fluid object of its own on side 1
// (USEALTREFR 1). LetCoefficients fails with a row naming the refrigerant
// when that object cannot be initialised.
//   System file: tests/fixtures/components/CompressorEffic003.sys

#include <array>
#include <memory>
#include <span>
#include <string>

#include "base/Component001.h"
#include "base/UnitConstants.h"
#include "components/refrigerant/EnglishFluid.h"
#include "properties/PropertyTypes.h"

class RefrPropBase001;
class TokenReader;

class CompressorEffic001 : public Component001 {
public:
    static constexpr int kTypeNumber = 40;
    static constexpr int kVariables = 25;
    static constexpr int kEquations = 11;
    // Storage of the family.
    static constexpr int kMaxVariables = 32;
    static constexpr int kMaxParameters = 6;
    static constexpr int kMaxReduced = 2;
    static constexpr double kBtuPerHourPerWatt = units::rounded::kBtuhPerW;
    // Forward-difference steps [psia, Btu/lb, Btu/lb-R].
    static constexpr double kPressureStep = 0.1;
    static constexpr double kEnthalpyStep = 0.1;
    static constexpr double kEntropyStep = 0.01;
    // Universal gas constant [J/mol K] and Btu/lb-R per J/kg-K, of k = cp / (cp - R).
    static constexpr double kGasConstant = 8.3144621;
    static constexpr double kJPerBtuR = units::rounded::kJPerKgKPerBtuPerLbmR;
    // psia ft3/h in W.
    static constexpr double kFlowWorkWatts = 0.05423;

    enum Var {
        T_Suc_Sat = 0, T_Dis_Sat = 1, H_Suc = 2, H_Dis = 3, Mr = 4, Power = 5, Power_Adj = 6, Mr_Adj = 7,
        Heat_Gain_Ratio = 8, P_suc = 9, P_dis = 10, Mr_adj_sup = 11, Superheat = 12, S_suc = 13, H_dis_s = 14,
        VOL_suc = 15, DISPLACEVOL = 16, RPM = 17, ETA_S = 18, ETA_V = 19, DISCTEMP = 20, PRESSURE_RATIO = 21,
        SUCT_TEMP = 22, POLYN = 23, ISENTROPICN = 24
    };
    enum Param { Stand_Sup = 0 };

    CompressorEffic001();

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
    int ProcessOutputs() override;

    // F at suction pressure P [psia] and enthalpy h [Btu/lb], with the
    // superheat (minus the quality when wet).
    double DensityCorrection(double P, double h, double& superheat);
    bool IsDensityCorrectionOn() const { return DensityCorrectionOn; }
    // The isentropic exponent cp / (cp - R) of the suction vapour (the
    // superheat if positive, else 1 F above the dew point); false when cp <= R.
    bool IsentropicExponent(double& k, TXP& state);

protected:
    // The sides' fluids in English units; a side without a fluid object
    // answers the failed sentinel to every call.
    refrigerant::EnglishFluid Side0() { return {refrigerant::MissingFluid::Or(FluidObject0), SubstanceName0}; }
    refrigerant::EnglishFluid Side1() { return {refrigerant::MissingFluid::Or(FluidObject1), SubstanceName1}; }
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    double X(int i) const { return vars_[static_cast<std::size_t>(i)].Value; }
    Parameter& P(int i) { return params_[static_cast<std::size_t>(i)]; }
    static bool IsOutputKind(const Parameter& p) { return p.Kind == 'o' || p.Kind == 'O'; }
    // Suction state of the cycle calculations: the dew point at P_suc plus
    // the superheat if positive, else 1 F.
    TXP SuctionVapourState();
    // Mr and Power from the current efficiencies, as guesses and direct values.
    void DirectEvaluate();
    // Stand_Sup never given: a warning row at `where`.
    bool StandSupUnset() const;
    // The records of the family from index `first` on: a re-guess of a
    // saturation temperature when its pressure moved it by more than 3 F.
    bool ReguessSaturation(int temperature, int pressure);

    std::array<SolvVariable, kMaxVariables> vars_;
    std::array<Parameter, kMaxParameters> params_;
    std::array<SolvVariable, kMaxReduced> reduced_;
    bool DensityCorrectionOn = true;
};

// What one map evaluation yields.
struct MapEfficiencies {
    double EtaV = 0.0;
    double EtaS = 0.0;
};

class CompressorEffic002 : public CompressorEffic001 {
public:
    // One record of the typed map (key, second token, the tokens after it)
    // for the data-file reader; 0 or -1 after an error row.
    int MapRecord(char key, std::string second, TokenReader& tokens, int& sets);
    static constexpr int kTypeNumber = 41;
    static constexpr int kMaxSets = 20;
    static constexpr int kMaxCoefficients = 20;
    static constexpr double kDefaultTolerance = 0.001;
    enum Param2 { Map_File = 1, USEALTREFR = 2, USEPRESS = 3 };
    using Coeffs = std::array<double, kMaxCoefficients>;

    CompressorEffic002();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    std::string GetTitle() const override;

    // The reader of the typed map; 0 or -1.
    int ReadCoeffRecord(std::span<double> coefficients, const std::string& first, TokenReader& tokens);
    // One set at the current state; 0, or -1 for a type without evaluator.
    int EvalMapSet(int set, double& etaV, double& etaS);
    int CurveTenCoeff(int set, double& etaV, double& etaS);
    int CurveTenCoeffPsia(int set, double& etaV, double& etaS);
    int CurveTenCoeffSI(int set, double& etaV, double& etaS);
    int CurveTenCoeffBar(int set, double& etaV, double& etaS);
    int CurveNineCoeff(int set, double& etaV, double& etaS);
    int CurveTwentyCoeff(int set, double& etaV, double& etaS);
    int CurveFifteenCoeffSI(int set, double& etaV, double& etaS);
    int CurvePressureCapacity(int set, double& etaV, double& etaS);
    int CurveClearance(int set, double& etaV, double& etaS);
    int CurveCentrifugal(int set, double& etaV, double& etaS);
    // Map mass flow [lb/h] and power [W] at `speed` [rpm] into efficiencies.
    int MapToEfficiencies(double speed, double m, double W, double f, const TXP& state, double& etaV,
                          double& etaS);
    const double* PowerCoeffsOfSet(int set, bool& ok) const;
    const double* MassCoeffsOfSet(int set, bool& ok) const;
    // Coefficients a curve type reads; 0 for a type outside the table.
    static int CoefficientCount(int type);

    int GetMapSetCount() const { return MapSetCount; }
    bool IsMapLoaded() const { return MapLoaded; }
    const std::string& GetMapRefrigerant() const { return MapRefrigerant; }
    double GetMapSetSpeed(int set) const { return MapSetSpeed[Index(set)]; }
    int GetPowerCurveType(int set) const { return PowerCurveType[Index(set)]; }
    int GetMassCurveType(int set) const { return MassCurveType[Index(set)]; }
    double GetMapPowerFactor(int set) const { return MapPowerFactor[Index(set)]; }
    double GetMapFlowFactor(int set) const { return MapFlowFactor[Index(set)]; }
    double GetMapExtra(int set, int which) const;
    double GetMapSuperheat(int set) const { return MapSuperheat[Index(set)]; }
    double GetMapSubcooling(int set) const { return MapSubcooling[Index(set)]; }

protected:
    static std::size_t Index(int set) { return static_cast<std::size_t>(set < 0 || set >= kMaxSets ? 0 : set); }
    // Side-1 or side-0 evaluation of the polynomial curves: S, D and the
    // suction state at which the map flow is turned into efficiencies.
    struct CurveInputs {
        double S = 0.0, D = 0.0, Ps = 0.0, Pd = 0.0, N = 0.0, f = 1.0;
        TXP State{};
    };
    CurveInputs PolynomialInputs(int types);
    int EvaluatePolynomial(int set, double massFactor, double speed, double m, double W,
                           const CurveInputs& in, double& etaV, double& etaS);
    bool BothTypes(int set, int type) const
    {
        return PowerCurveType[Index(set)] == type && MassCurveType[Index(set)] == type;
    }
    // The file reader's body; 0 or -1.
    int ReadMap(const std::string& path);
    // Stand_Sup must be given: the map flow is rated at it.
    bool RequireStandSup();

    std::string MapRefrigerant = "NNN";
    std::array<double, kMaxSets> MapSetSpeed{};
    std::array<int, kMaxSets> PowerCurveType{};
    std::array<int, kMaxSets> MassCurveType{};
    std::array<Coeffs, kMaxSets> MapMassCoeffs{};
    std::array<Coeffs, kMaxSets> MapPowerCoeffs{};
    std::array<double, kMaxSets> MapPowerFactor{};
    std::array<double, kMaxSets> MapFlowFactor{};
    std::array<double, kMaxSets> MapExtra3{};
    std::array<double, kMaxSets> MapExtra4{};
    std::array<double, kMaxSets> MapExtra5{};
    std::array<double, kMaxSets> MapSuperheat{};
    std::array<double, kMaxSets> MapSubcooling{};
    int MapSetCount = 0;
    bool MapLoaded = true;
    double MapTolerance = kDefaultTolerance;
    double PrevEtaV = 0.0;
    double PrevEtaS = 0.0;
    double LastSValue = 0.0;  // number memory of the reader's S values
    char ReadingKey = 'M';    // key of the coefficient record being read
};

class CompressorEffic003 : public CompressorEffic002 {
public:
    static constexpr int kTypeNumber = 100;
    // Longest refrigerant name of an R record [characters].
    static constexpr std::size_t kMaxRefrigerantName = 249;

    CompressorEffic003();
    ~CompressorEffic003() override;

    int LetCoefficients() override;
    int SelfGuess() override;
    std::string GetTitle() const override;
    RefrPropBase001* GetMapFluid() const { return MapFluid.get(); }

private:
    // The map refrigerant's object on side 1; 0 or -1 (no row).
    int SetUpMapFluid();
    std::unique_ptr<RefrPropBase001> MapFluid;
};
