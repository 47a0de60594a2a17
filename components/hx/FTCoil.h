#pragma once
// FTCoil003 (type 3), "HEX\tSEG-TO-SEG FIN-TUBE MODEL W CIRCUITRY INPUT": the
// detailed fin-and-tube coil. Refrigerant (or, in coolant-tube mode, a
// liquid coolant) flows through tubes whose circuitry is read from a
// circuitry file; moist air (or a coolant) flows over the fins. The coil is
// rated segment by segment by the detailed coil model through the coil link
// (gCoil_Wrapper) the component owns; the system equations see the
// three-zone reduced model of the coil's one section, which UpdateModel
// refits from a detailed run after every converged solve.
//
// English units: F, psia, psid, Btu/lb, lb/h, Btu/h, inH2O (air drop), lb.
// Heat rates are positive from the refrigerant to the outside fluid.
//
// Ports: HIN 1, HOUT 2, PIN 19, POUT 18, MR 3 (every port number); outside
// stream in: flow 12, pressure 17, temperature 15, humidity 16; out: flow 12,
// pressure 17, temperature 14, humidity 23.
//
// Equations, in row order (c = DPheader clamped to [-60, 60]; Ps =
// TXtoP(TSIN, X) with X 0 evaporator, 1 condenser, plus c for a condenser;
// Ps = TSIN while supercritical, TSIN then holds the inlet pressure):
//   1  Ps - DP_R - c - POUT                                        [psia]
//   2  Ps - PIN                                                    [psia]
//   3  Q_TOT - (Q_L + Q_V + Q_TP)                                  [Btu/h]
//   4  GetSupSub(POUT, HOUT) - SPEC_EXT                            [F or -]
//   5  (only while HUMO is free) an evaporator on moist air, or the
//      enthalpy-balance mode:
//      (h(TO_FLD, HUMO) - h(TI_FLD, HUMI)) FLD_FLOW_RATE - Q_TOT   [Btu/h]
//      otherwise HUMI - HUMO
//   6-16 the eleven rows of the section's three-zone model (the coil link)
// The header drop DPheader = RefDPheader (MR / RefDPmr)^2 (0 when
// RefDPheader is 0) sits between the inlet and the saturation point of a
// condenser and after the coil of an evaporator.
//
// Parameters (36): 0 Circuitry_file (text), 1 RefDPheader [psid] (its
// integer value is the coil id), 2 Evap_or_Cond (0 condenser, -1 condenser
// with the wet-fin model and the air enthalpy balance, 1 evaporator, other
// evaporator with the outlet-pressure mode), 3 RefDPmr [lb/h], 4-22 the fin
// and tube geometry (FINTYP, FINLEN, FINDEP, FINTHICK [in], FINDENSITY
// [fins/ft], FINCONDUCT [Btu/h ft F], HOLENUM, TUBNUM, TUBTYP, TUBLENGTH,
// CASELENGTH, TUBEID, TUBOD, TUBWTHICK [in], TUBCONDUCT [Btu/h ft F], Pt, Pr,
// RADBEND [in], ROWNUM), 23-31 multipliers, 32 AirHTFD (frost factor below
// 1, exit-temperature correction [R] above 1 in magnitude), 33 CIRCSCALE, 34
// LKTBLE, 35 EXTSPECSTATE.
// Variables (57): 0 TSIN [F], 1 HIN, 2 HOUT [Btu/lb], 3 MR [lb/h], 4-6 A_V,
// A_TP, A_L, 7-9 Q_V, Q_TP, Q_L [Btu/h], 10 DP_R [psid], 11 CHARGE [lb],
// 12 FLD_FLOW_RATE [lb/h], 13 DP_FLD [inH2O], 14 TO_FLD, 15 TI_FLD [F],
// 16 HUMI, 17 P_FLD [psia], 18 POUT, 19 PIN [psia], 20 Q_TOT [Btu/h],
// 21 SPEC_EXT [R, minus a quality], 22 SHR, 23 HUMO, 24-56 outputs (see the
// record table in the source).
// Reduced variables 0-17: the 18 coefficients of the section's model,
// fixed after each refit.
//
// A coil of several sections is refused: the component declares the rows of
// one section only.
// System files: tests/fixtures/components/FTCoil003.sys (condenser),
//   tests/fixtures/components/FTCoil003Evaporator.sys; the example
//   examples/ftcoil-condenser.

#include <string>

#include "base/UnitConstants.h"
#include "coil/CoilWrapper.h"
#include "components/SecondLaw.h"
#include "components/hx/FinTubeCoil.h"

class FTCoil003 : public hx::FinTubeCoil {
public:
    static constexpr int kTypeNumber = 3;
    static constexpr int kVariables = 57;
    static constexpr double kBtuLbToJKg = units::exact::kJPerKgPerBtuPerLbm;
    static constexpr double kLbToKg = units::exact::kKgPerLbm;
    static constexpr double kScfmPerLbH = units::rounded::kLbmhPerScfmDryAirAt68F;

    // The records past the family's (FinTubeCoil.h).
    enum : int { Afront = TWBREF1 + 1, AsPrimary, AsSecondary, BYPASSFLRATIO, BYPASSFAC };
    enum : int { Circuitry_file = 0 };

    FTCoil003();

    // ---- Slots ----
    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    int GetPartials(PartialMatrix& partials) override;
    int GetResiduals(ResidualVector& residuals) override;
    // After a solved run: the second-law warning rows (components/SecondLaw.h),
    // the refrigerant against the outside fluid; none on a coil whose
    // outside is another coil's refrigerant (a group states that pair's
    // bound).
    void CheckSolvedState(int run) override;
    // The refrigerant's entering and leaving temperatures [F] at the solved
    // state (NaN where the properties give none).
    secondlaw::Stream RefrigerantStream() const;
    // The group whose coil faces this one's segments (GroupTPHX001).
    void LetOutsideFromGroup(const Component001* group) { outsideGroup_ = group; }
    int ProcessOutputs() override;
    void PrintDetails() override;

    // ---- Operations of the family ----
    // The common end of every LetCoefficients of the family; 0.
    int FinishSetup();
    // The current variable values (and the outside pressure and humidity)
    // into section 0 of the coil link.
    void LetNodeValues() override;
    // The current solving indices into section 0 of the coil link.
    void LinkNodeIDs() override;
    // x > 0 becomes the coil link's circuit scale (0); otherwise -1 and the
    // scale stays.
    int SetCircuitScale(double x);
    // 0: the coil model calls the fluid object; otherwise look-up tables.
    int SetLookupTables(int n);
    // Iteration mode and target of the next coil run from the fixed
    // variables; 0.
    int SetRunTarget();
    // BYPASSFAC from the solved air states.
    int CalcBypassFactor();
    // The section geometry text of the parameters with the five heat-transfer
    // multipliers times `frost`.
    virtual std::string GeometryString(double frost) const;
    // The circuitry handed to the coil builder: the circuitry file named by
    // record 0, or the text of a coil that generates its circuitry.
    virtual std::string CircuitryText() const { return P(Circuitry_file).Description; }

    // ---- State the family and its tests read ----
    gCoil_Wrapper& Coil() { return coil_; }
    const gCoil_Wrapper& Coil() const { return coil_; }
    double GetExitCorrection() const { return exitCorrection_; }

protected:
    // Hands the base the first `parameters` and `variables` records of the
    // arrays (derived classes register theirs after the base's).
    void UseRecords(int parameters, int variables);

    gCoil_Wrapper* Link() override { return &coil_; }
    const gCoil_Wrapper* Link() const override { return &coil_; }
    gCoil_Wrapper::Section* OwnSection() override { return coil_.Sections.empty() ? nullptr : &coil_.Sections[0]; }
    int SectionIndex() const override { return 0; }

    // The one call of the detailed model; derived classes and tests may put
    // another model behind it. Same results as gCoil_Wrapper::RunCoil.
    virtual int RunCoilModel() { return coil_.RunCoil(); }

    // The frost factor and the exit-temperature correction from AirHTFD at
    // the current inlet air state.
    void UpdateFrost();
    // SetCircuitScale of the record's value with an error row under
    // `location` when refused.
    int ApplyCircuitScale(const char* location, int record = CIRCSCALE);
    // The records of the circuit scale, the look-up switch and the
    // specified exit state (derived coils keep them elsewhere).
    struct SetupRecords {
        int Scale = CIRCSCALE;
        int Lookup = LKTBLE;
        int State = EXTSPECSTATE;
    };
    // Both sides' substance numbers from the look-up switch (2: the system's
    // second refrigerant, else the first), unless the tubes carry a coolant.
    void SetRefrigerantSides(int lookup);
    // The build every LetCoefficients of the family shares: the header-drop
    // check, the geometry text, the coil from CircuitryText() (one section
    // only), FinishSetup, the circuit scale, the look-up tables and the
    // specified exit state; the sum of the statuses, with a row under
    // `location` for each failure.
    int BuildCoilAndFinish(const char* location, bool evaporator, const SetupRecords& records);
    // The exit humidity after a refit (update step 15).
    void UpdateExitHumidity();
    // A copy-back of a model result; a move beyond a converged step is
    // remembered for the update's result.
    void Take(int i, double x);
    // The guesses of a single-phase coolant in the tubes: liquid all through
    // the coil, TSIN at the inlet pressure (after the refrigerant guesses of
    // SelfGuess, which ask the coolant for saturation states it lacks).
    void GuessLiquidTubes();
    // Step 9 of the update: TSIN, PIN and POUT from the run's inlet total.
    void ReguessInletState();

    gCoil_Wrapper coil_;
    double exitCorrection_ = 0.0;

    // Section 0's coefficients into the reduced records, each fixed.
    void CopyCoefficients();
    // How the own rows read this coil's state now.
    hx::OwnRowSettings OwnRows() const override;
    // Steps of UpdateModel, for derived classes that arrange their own.
    void FirstUpdate();
    void ChooseSelector(int& threshold);
    // Whether the solved model stands against the detailed coil; a coolant
    // coil whose flow is given is checked at that flow, never re-run at
    // another.
    int CheckRun(int r);
    void CopyBack();
    // The run's heat, exit state and inlet saturation into the variables of
    // a condenser whose exit the run decides (tank-wrapped or supercritical);
    // SPEC_EXT only when `subcritical`. After a run that moved the flow the
    // solved exit enthalpy stays and Q_TOT is MR (HIN - HOUT).
    void ApplyCondenserRun(bool subcritical);
    void ReguessForNextSolve();

private:
    const Component001* outsideGroup_ = nullptr;
    void DefineRecords();
};

// The one typed check of the components that work on a member's coil link
// (the group exchangers, the transient heating unit): the member as a coil
// of the FTCoil003 family, each of which holds a link of its own; nullptr,
// after an error row "<what> is not a detailed coil" at `where`, for any
// other component or none.
FTCoil003* DetailedCoilMember(Component001* member, ErrLog& log, const std::string& where, const std::string& what);
