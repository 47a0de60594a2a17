#pragma once
// The effectiveness exchangers: two streams, side 0 the reference side (as a
// rule a refrigerant that condenses or evaporates at TSAT0) and side 1 a
// single-phase stream (the C_min side) from TIN1 to TOUT1. The heat rate is
// Q = Cp Mr1 HXEffect (TIN1 - TSAT0), positive when side 1 gives heat to
// side 0. Each side has its own fluid (refrigerant, air or a coolant) by its
// substance number and, for mixtures, a concentration.
//
// EffectiveHX000: the abstract base; GetConcentration (side) is the mixture
// concentration passed to every property call of that side.
//
// Substance numbers (FLDID_0, FLDID_1) and SINGL_TWOSIDES: LetCoefficients
// takes one value per record, the real when a P row set it (a 'd' row sets
// only the real), else the int, writes it back to both, and every operation
// reads that value: -1 refrigerant 0, -2 refrigerant 1, 0 air, 1 water,
// 2 propylene glycol, 3 ethylene glycol, 4 sodium chloride, 5 calcium
// chloride, 6 methyl alcohol, 7 ethyl alcohol (each with water). A number
// outside -2 .. 7 fails the build with a row.
//
// Every property call goes to the side's fluid object with English units,
// the side's concentration and its substance number as the trailing int. A
// call that answers the failed sentinel fails the evaluation (CalcResiduals
// -1; the first one gets a row naming the side's inlet state), and a
// refrigerant side without a fluid object fails LetCoefficients with
// "Fluid object is not ready!".
// Side1Temperature (P, h): PHtoT above the saturated-vapour enthalpy at P,
// PHtoTliq below the saturated-liquid enthalpy, else the dew temperature (a
// coolant has no saturation: always PHtoTliq). Ts(P) is PHtoT (P, H0_IN)
// when both sides are single-phase (SINGL_TWOSIDES 1), else PXtoT (P, 1).
//
// EffectivenessHX001 (type 11), "HEX\tSimple Effectiveness HX model, side 0
// -twophase, side 1- single phase, EI units":
//   Ports 0 (side 0) and 1 (side 1): H in 10 / 12, H out 11 / 13, P in 6 / 8,
//   P out 7 / 9, mass flow 2 / 3.
//   Equations, in row order ("fixed approach": TAPPROCH is given):
//     0  P0_IN - P0_OUT - DP0                                      [psid]
//     1  P1_IN - P1_OUT - DP1                                      [psid]
//     2  (H0_OUT - H0_IN) Mr0 - Q                                  [Btu/h]
//     3  fixed approach: Cp Mr1 HXEffect (TIN1 - TSAT0) - Q, else
//        (H1_IN - H1_OUT) Mr1 - Q                                  [Btu/h]
//     4  TSAT0 - Ts(P0_IN)                                         [F]
//     5  TIN1 - Side1Temperature (P1_IN, H1_IN)                    [F]
//     6  TOUT1 - Side1Temperature (P1_OUT, H1_OUT)                 [F]
//     7  TOUT1 - TSAT0 - TAPPROCH                                  [F]
//     8  the other form of row 3                                   [Btu/h]
//     9  clamp((H1_IN - H1_OUT) / (TIN1 - TOUT1), 0.1, 1.0) - Cp, the upper
//        limit for |TIN1 - TOUT1| <= 1e-4                          [Btu/lb F]
//   Property partials are forward differences of step 0.1; row 9's are the
//   secant's exact slopes (zero where the clamp holds it).
//   After a solved run (all four types): a warning row (components/SecondLaw.h)
//   when a side leaves beyond the other side's entering temperature.
//   Parameters: 0 Effect_Form flow-arrangement code (int; read by 13, 25,
//     86), 1 SINGL_TWOSIDES (int 0; 1 both sides single-phase), 2 FLDID_0,
//     3 FLDID_1 (int 0), 4 WEIGHTR0, 5 WEIGHTR1 mixture mass fractions of
//     sides 0 and 1 (0).
//   Variables: 0 HXEffect [-] (0 .. 10, step 0.001), 1 Cp side-1 specific
//     heat [Btu/lb R], 2 Mr0, 3 Mr1 mass flows [lb/h], 4 DP0, 5 DP1 pressure
//     drops [psid], 6 P0_IN, 7 P0_OUT, 8 P1_IN, 9 P1_OUT [psia], 10 H0_IN,
//     11 H0_OUT, 12 H1_IN, 13 H1_OUT [Btu/lb], 14 TSAT0 side-0 saturation
//     temperature [F], 15 TIN1, 16 TOUT1 side-1 temperatures [F],
//     17 TAPPROCH TOUT1 - TSAT0 [R], 18 Q heat rate [Btu/h].
//   Direct calculation, guesses: Q / Mr0 and Q / Mr1 are 0 without flow (the
//   exit equals the inlet).
//   System file: tests/fixtures/components/EffectivenessHX001.sys
//
// EffectivenessHX002 (type 13), "HEX\tEffectiveness HX model with reduction
// procedure; side 0 -reference side; side 1- Cmin side, EI units": rows 0 to
// 8 of type 11 (9 equations); the effectiveness and Cp are kept out of the
// solve (reduced variables 0 and 1) and refitted after each converged solve.
//   Variables 19 UA [Btu/h F] (300), 20 NTU [-] (output).
//   LetCoefficients decides once: UA given (fixed in the system file) ->
//     the effectiveness follows from UA by EffectivenessFromUA after each
//     solve; else the effectiveness is given and ProcessOutputs finds the UA
//     that yields it (Zbrent on [1e-5, 1e6]). Cp must start above 0.
//   Refit (UpdateModel): cp = ClampSpecificHeat (limits 0.1 and 10); Cr = 0
//     for code 0, else Mr1 cp / (cp0 Mr0) with cp0 the side-0 specific heat
//     (1e6, a two-phase side, unless type 86 finds one); a change of the
//     effectiveness of 0.001 or more is a change ("Update Dev E: " line),
//     averaged 1:1 with the previous values from the 17th change of a run on.
//     Without side-1 flow the previous effectiveness stays; without side-0
//     flow (code other than 0), or a non-finite or negative effectiveness,
//     the refit fails with a row (-1).
//   EffectivenessFromUA codes (Effect_Form): 1 counter flow, 2 parallel
//     flow, 3 cross flow both streams unmixed, 4 cross flow with side 1
//     mixed (the textbook's C_min mixed, C_max unmixed), 5 cross flow with
//     side 0 mixed (C_max mixed, C_min unmixed), 6 one shell pass (2, 4, ...
//     tube passes), 7 N shell passes, any other (0 included) side 0 of
//     infinite capacity, 1 - exp(-NTU).
//   System file: tests/fixtures/components/EffectivenessHX002.sys
//
// EffectivenessHX003 (type 25), "HEX\tEffectiveness HX model with reduction
// procedure; side 0 -reference side; side 1- Cmin side; EI units; two side
// weight concen must be input variables": parameters 0 to 3 only; the
// concentrations are variables 21 WEIGHTR0 and 22 WEIGHTR1 [-] (0 .. 1).
//   Stream ports (mass flow, pressure, temperature, fraction): in 0: 2, 6,
//   14, 21; in 1: 3, 8, 15, 22; out 0: 2, 7, -1, 21; out 1: 3, 9, 16, 22.
//   System file: tests/fixtures/components/EffectivenessHX003.sys
//
// EffectivenessHX004 (type 86), "HEX\tEffectiveness HX model w pressure
// drop; side 0 -reference side; side 1- Cmin side": 12 equations, rows 0 to
// 8 of type 11, then
//     9  DPref0 / Mfref0^N Mr0^N - DP0                             [psid]
//    10  DPref1 / Mfref1^N Mr1^N - DP1                             [psid]
//    11  PHtoT (P0_OUT, H0_OUT) on side 0 - TOUT0                   [F]
//   Parameters 4 DPref0 [psid] (0), 5 Mfref0 [lb/h] (500), 6 DPref1 [psid]
//     (0), 7 Mfref1 [lb/h] (500), 8 N drop exponent (2), 9 Nshell shell
//     passes (1); Mfref0 or Mfref1 not above 0 fails the build with a row.
//   Variables: 14 is TIN0 side-0 inlet temperature [F] (row 4 ties it to
//     Ts(P0_IN)); 21 TOUT0 [F], 22 TSUP0, 23 TSUP1 exit superheats [R]
//     (outputs; -99999, unset, on a side with no saturation such as
//     water), 24 WEIGHTR0, 25 WEIGHTR1 [-] (-1, no mixture, fixed).
//   Side 0 two-phase at its inlet: cp0 = 1e6; subcooled or superheated: cp0
//     from a half-degree enthalpy difference at TIN0. Side 1 need not be the
//     smaller stream: the relations take Cr > 1.
//   Stream ports as type 25 with 24 and 25 for the fractions.
//   System file: tests/fixtures/components/EffectivenessHX004.sys

#include <array>
#include <string>

#include "base/Component001.h"
#include "components/refrigerant/EnglishFluid.h"
#include "properties/fluids/RefrPropBase001.h"

class EffectiveHX000 : public Component001 {
public:
    EffectiveHX000() = default;
    // 26: the mixture concentration of side 0 or side 1 (any other side).
    virtual double GetConcentration(int side) = 0;
};

class EffectivenessHX001 : public EffectiveHX000 {
public:
    static constexpr int kTypeNumber = 11;
    static constexpr int kMaxParameters = 10;
    static constexpr int kMaxVariables = 26;
    static constexpr int kMaxEquations = 13;
    static constexpr double kPropertyStep = 0.1;

    enum Var {
        HXEffect = 0, Cp = 1, Mr0 = 2, Mr1 = 3, DP0 = 4, DP1 = 5, P0_IN = 6, P0_OUT = 7, P1_IN = 8, P1_OUT = 9,
        H0_IN = 10, H0_OUT = 11, H1_IN = 12, H1_OUT = 13, TSAT0 = 14, TIN1 = 15, TOUT1 = 16, TAPPROCH = 17, Q = 18
    };
    enum Param { Effect_Form = 0, SINGL_TWOSIDES = 1, FLDID_0 = 2, FLDID_1 = 3, WEIGHTR0 = 4, WEIGHTR1 = 5 };

    EffectivenessHX001();

    int LetCoefficients() override;
    int GetHinID(int port) override;
    int GetHoutID(int port) override;
    int GetPinID(int port) override;
    int GetPoutID(int port) override;
    int GetMrinID(int port) override;
    int GetMroutID(int port) override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    double GetConcentration(int side) override;
    // No temperature cross between the two sides beyond the shared margin.
    void CheckSolvedState(int run) override;

    // Side-1 temperature [F] at (P [psia], h [Btu/lb]).
    double Side1Temperature(double P, double h);
    // Side-0 saturation (or, both sides single-phase, inlet) temperature.
    double Side0Temperature(double P);
    // (H1_IN - H1_OUT) / (TIN1 - TOUT1) held within the specific-heat limits;
    // the upper limit when |TIN1 - TOUT1| <= 1e-4.
    double ClampSpecificHeat(double h1In, double h1Out, double tIn1, double tOut1) const;

    // The resolved record values (after LetCoefficients).
    int GetSubstance(int side) const { return side == 0 ? fluidId0_ : fluidId1_; }
    bool BothSingle() const { return singleTwoSides_ == 1; }
    double GetCpLower() const { return cpLower_; }
    double GetCpUpper() const { return cpUpper_; }

protected:
    // Registers the leading records and sizes the equations.
    void UseRecords(int variables, int parameters, int reduced, int equations);
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    Parameter& P(int i) { return params_[static_cast<std::size_t>(i)]; }
    bool FixedApproach() const { return V(TAPPROCH).Fixed; }

    // Rows 0 to 8 and their partials.
    void CalcBaseRows();
    void PushBasePartials(PartialMatrix& partials);

    // The view of a side's fluid every property call goes through: English
    // units, the side's fluid object, name, concentration and substance
    // number. Without a fluid object a row, and the view answers the failed
    // sentinel.
    refrigerant::EnglishFluid SideFluid(int side);
    // The answer of a side's property call, counted when it is the failed
    // sentinel: residuals of such an evaluation are no residuals.
    double Counted(double value, int side);
    // The result of an evaluation: -1 when a property call of it failed,
    // with one row (the first time) naming the component and the inlet
    // state of the side whose call failed.
    int EvaluationResult();
    int propertyFailures_ = 0;
    int failedSide_ = 0;
    bool failureReported_ = false;

    std::array<SolvVariable, kMaxVariables> vars_;
    std::array<Parameter, kMaxParameters> params_;
    std::array<SolvVariable, 2> reduced_;

    bool cpRow_ = true;      // row 9 ties Cp to the side-1 enthalpy change
    double cpLower_ = 0.1;   // limits of the derived specific heat [Btu/lb F]
    double cpUpper_ = 1.0;
    double cp0_ = 1e6;       // side-0 specific heat of the capacity ratio
    int singleTwoSides_ = 0;
    int fluidId0_ = 0;
    int fluidId1_ = 0;

private:
    // The effectiveness (true) or enthalpy (false) form of rows 3 and 8.
    double HeatRow(bool effectivenessForm) const;
    void HeatRowPartials(PartialMatrix& partials, bool effectivenessForm);
};

class EffectivenessHX002 : public EffectivenessHX001 {
public:
    static constexpr int kTypeNumber = 13;
    enum Var2 { UA = 19, NTU = 20 };
    static constexpr double kStartCp = 0.36;
    static constexpr double kStartEffectiveness = 0.7;
    static constexpr double kUpdateTolerance = 0.001;

    EffectivenessHX002();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

    // Effectiveness of side 1 for a conductance UA, side-1 flow m [lb/h] and
    // specific heat cp, capacity ratio Cr = C1 / C0, n shell passes and an
    // arrangement code (above); ntu receives UA / (m cp). -1 (ntu untouched)
    // without side-1 capacity or for a non-finite result.
    static double EffectivenessFromUA(double ua, double m, double cp, double cr, double n, int code, double& ntu);

    bool IsUAGiven() const { return uaGiven_; }
    int GetArrangement() const { return arrangement_; }
    double GetPreviousCp() const { return previousCp_; }
    double GetPreviousEffectiveness() const { return previousEffectiveness_; }
    double GetSide0Cp() const { return cp0_; }
    double GetShellPasses() const { return shellPasses_; }

protected:
    // Cr of the refit at side-1 specific heat cp; false (after a row under
    // `where`) when side 0 has no flow and the arrangement needs one.
    bool CapacityRatio(double cp, double& cr, const char* where);

    double previousCp_ = kStartCp;
    double previousEffectiveness_ = kStartEffectiveness;
    bool uaGiven_ = true;
    int arrangement_ = 0;
    double shellPasses_ = 1.0;
};

class EffectivenessHX003 : public EffectivenessHX002 {
public:
    static constexpr int kTypeNumber = 25;
    enum Var3 { WEIGHTR0v = 21, WEIGHTR1v = 22 };

    EffectivenessHX003();

    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    std::string GetTitle() const override;
    double GetConcentration(int side) override;
};

class EffectivenessHX004 : public EffectivenessHX002 {
public:
    static constexpr int kTypeNumber = 86;
    enum Var4 { TIN0 = 14, TOUT0 = 21, TSUP0 = 22, TSUP1 = 23, WEIGHTR0v = 24, WEIGHTR1v = 25 };
    enum Param4 { DPref0 = 4, Mfref0 = 5, DPref1 = 6, Mfref1 = 7, N = 8, Nshell = 9 };
    // Half-degree enthalpy differences of a single-phase side 0 [F].
    static constexpr double kSide0CpStep = 0.5;

    EffectivenessHX004();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;
    double GetConcentration(int side) override;

    // The side-0 specific heat at the inlet state; false (after a row) when
    // a property call fails.
    bool Side0SpecificHeat(double& cp0);

private:
    // DPref / Mfref^N m^N and its slope in m.
    double DropLaw(int side, double m, double& slope) const;
};
