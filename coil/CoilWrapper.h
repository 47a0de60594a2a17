#pragma once
// gCoil_Wrapper: the coil link through which a detailed-coil component owns
// one detailed coil and stands in for it in the system equations.
//
// The link is a ThreePhaseModel extended by the coil's sections: it builds
// the coil (circuitry and section geometry) under its own id, keeps per
// section the twelve values TSIN, HIN, HOUT, MR, A_V, A_TP, A_L, Q_V, Q_TP,
// Q_L, DP_R, CHARGE with the solving index of each and the section's
// coefficients, and pushes the reduced model's rows section by section,
// reloading its ThreePhaseModel part for each. Coil-level values (fluid
// mass flow, pressure drop, exit and entering temperature) are shared by
// the sections.
//
// Rows: a coil of one section pushes the model's 11 rows; a coil of n
// sections pushes rows 0 .. 8 of every section and then two coil-level rows
// in the node form, the fluid pressure drop over the whole flow and the
// fluid energy balance against the refrigerant-side heat of all sections,
// sum MR_i (HIN_i - HOUT_i): 9 n + 2 rows.
//
// Between solves the coefficients of every section are refitted from the
// detailed results (RefitSections); a section whose heat and pressure drop
// moved less than the tolerance keeps its old coefficients.
//
// Units are the components' English units (F, psia, Btu/lbm, lbm/h, Btu/h,
// lbm; areas ft2, volumes ft3).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "coil/CoilRun.h"
#include "coil/ThreePhaseModel.h"

class PartialMatrix;
class ResidualVector;
class RefrPropBase001;

class gCoil_Wrapper : public ThreePhaseModel {
public:
    static constexpr int kUnassignedId = -9999112;
    static constexpr int kFirstCoilId = 100;

    // The section values in their order; CHARGE is the model's column 15.
    enum SectionValue { kTSIN, kHIN, kHOUT, kMR, kA_V, kA_TP, kA_L, kQ_V, kQ_TP, kQ_L, kDP_R, kCHARGE,
                        kSectionValues };
    // The model's state column of section value k.
    static constexpr int StateColumn(int k) { return k == kCHARGE ? static_cast<int>(ThreePhaseState::kCHARGE) : k; }

    // A value with the system solving index of the variable that holds it.
    struct SolvingValue {
        double Value = 0.0;
        int Index = 0;
    };

    struct Section {
        std::array<SolvingValue, kSectionValues> Values{};
        ThreePhaseCoefficients Coefficients;
        ThreePhaseCoefficients Backup;     // taken before each refit
        // The coefficients of the last refit that judged the section
        // unchanged and so put the backup back; cleared by a later refit
        // that keeps its own and by KeepLastFit.
        ThreePhaseCoefficients SetAside;
        bool HasSetAside = false;
        int ZoneMode = 0;
        double Deviation = 0.0;            // last relative change of the detailed results
        std::uint8_t Blend = 0;            // set by the owner: the refit averages old and new
        double PreviousDP = 0.0;           // detailed refrigerant pressure drop of the last run
        double PreviousHeat = 0.0;         // detailed heat of the last run
    };

    // What a refit reads of one section's detailed results (English units,
    // for the circuit scale 1). A coil run's output holds them in its
    // per-section arrays (number in brackets) and coil values (v).
    struct SectionResults {
        double Heat = 0.0;                 // [6] Btu/h, negative for an evaporator
        double VapourFraction = 0.0;       // [7] vapour length fraction
        double LiquidFraction = 0.0;       // [8]
        double PressureDrop = 0.0;         // [9] psi
        double DropPerFlowSquared = 0.0;   // [11] psi / (lbm/h)^2
        double ZoneEffectiveness[3] = {};  // [12-14] vapour, two-phase, liquid
        double Effectiveness = 0.0;        // [15] whole section
        double ZoneUA[3] = {};             // [16-18] Btu/h F per unit zone fraction
        double UA = 0.0;                   // [19] whole section
        double VapourShift = 0.0;          // [20], [21] boundary enthalpy corrections, Btu/lbm
        double LiquidShift = 0.0;
        double ZoneCharge[3] = {};         // [22-24] lbm per unit zone fraction
        double RemainingCharge = 0.0;      // [25]
        double LengthShare = 0.0;          // [26] share of the coil's tube length
        double FluidDropPerFlowSquared = 0.0;  // v7, outside fluid
        double FluidSpecificHeat = 0.0;        // v8
    };

    gCoil_Wrapper();
    // Deletes the coil of its id.
    ~gCoil_Wrapper();
    gCoil_Wrapper(const gCoil_Wrapper&) = delete;
    gCoil_Wrapper& operator=(const gCoil_Wrapper&) = delete;

    // Builds the coil from a circuitry file name (string mode 0) or a
    // description string (1) and reads every section's geometry from the
    // comma string. The first build takes a negative requested id as it is
    // and otherwise the next number of the program's counter (100, 101,
    // ...). 0, or -1 (with an error row) when the circuitry build or a
    // geometry read failed or the coil has no inner volume.
    int BuildCoil(std::uint8_t evaporator, int requestedId, const std::string& circuitry,
                  const std::string& geometry);
    // The tube-side fluid code of a refrigerant name (the object's own name
    // when it has one); -1, code 410 and a console line for a name that
    // matches nothing.
    int IdentifyRefrTables(const std::string& name, RefrPropBase001* object);

    // Section i into the ThreePhaseModel part; -1 for no such section.
    int LoadSection(int i);
    // The reduced rows of all sections at the running row; -1 (rows still
    // pushed) when a property step failed or the coil was never built.
    int PushResiduals(ResidualVector& residuals);
    int PushPartials(PartialMatrix& partials);
    // The 11 rows of one section.
    int PushSectionResiduals(ResidualVector& residuals, int i);
    int PushSectionPartials(PartialMatrix& partials, int i);

    // ---- Run ----
    // The detailed run at the section values and the refit of every
    // section from its output: 1 changed (or the run needed a second
    // attempt), 0 unchanged, -1 when three attempts failed or a deviation is
    // not finite (with an error row). Up to three attempts; after a failed
    // one and from the 36th outer iteration on, the input is blended
    // halfway towards the input of the last successful run.
    int RunCoil();
    // new = (1 - x) saved + x current for the 16 blended arrays of every
    // section and the four outside values. Without a successful run there is
    // nothing to blend towards and the input stays as it is.
    int RelaxCoilInput(double x);
    // The switches, the per-section arrays, the outside values and the
    // outside fluid of `current` into `saved`.
    int SaveCoilInput(const CoilMainInput& current, CoilMainInput& saved);
    // The refit's view of section i of a run output.
    static SectionResults ResultsOf(const CoilMainOutput& output, int i);
    // Writes "CoilResults_<id>.dat" in the working folder: the refrigerant
    // leaving every segment, circuit by circuit along the flow, then the air
    // leaving every segment. 0, or -1 when the file cannot be written.
    int WriteCoilResults() const;

    // ---- Refit ----
    // max(|2 (Q - Qp) / (Qp + Q)|, |2 (DP - DPp) / (DPp + DP)| / 10); a value
    // that did not move counts as no change, also when it stays 0 (a section
    // that is not fed). Not a number when either input is not.
    static double SectionDeviation(double heat, double previousHeat, double drop, double previousDrop);
    // Refits section i from its results: 1 changed (new coefficients kept),
    // 0 unchanged (old coefficients restored), -1 for a deviation that is not
    // finite (new coefficients kept). `factor` multiplies the tolerance; a
    // blended section raises it to 3 for itself and the later sections, and
    // outer iterations above 35 and 45 set it to 5 and 10. Prints
    // "Update Dev: " and the deviation.
    int RefitSection(int i, const SectionResults& results, double& factor);
    // Every section in turn, starting from factor 1: -1 at the first
    // deviation that is not finite, else 1 when any section changed, else 0.
    int RefitSections(const std::vector<SectionResults>& results);
    // Section i takes the coefficients its last refit set aside: the owner
    // copied that run's results into the section's values, and the kept
    // coefficients would solve them back to another state. 1 when they
    // were taken, 0 when no refit had set any aside, -1 without section i.
    int KeepLastFit(int i);

    // ---- Setters and getters ----
    int LetBypassFlowRatio(double ratio);
    int LetFluidPressureHumidity(double pressure, double humidity);
    int LetFluidBoundary(double volumeFlow, double spare, double humidity, double pressure);
    // Coolant index 0 .. 7 becomes the tube-side fluid code; -1 (code kept)
    // otherwise. The object is kept either way.
    int LetCoolantType(int index, RefrPropBase001* object);
    int LetCircuitryMode(std::uint8_t mode);
    // Outside fluid of the run: -1 moist air, 0 .. 6 a coolant.
    int LetFluidType(int index);
    // The coil's outside boundary file and the blend of its two sets.
    int InitBoundarywFile(const std::string& file, int setFlag);
    int InterpolateBoundary(double a, double b, double c);
    // Section i's two air-side coefficients (Btu/h ft2 F), its vapour,
    // two-phase and liquid UA and its air-side conductance sum (Btu/h F)
    // from the last run; -1 for i outside 0 .. 19.
    int GetSectionUA(double& airCoeff, double& singlePhaseAirCoeff, double& vapourUA, double& twoPhaseUA,
                     double& liquidUA, double& airConductance, int i) const;
    // Every section's geometry from the string into the coil `id`; minus the
    // number of sections that failed.
    int LetTubFinStrings(const std::string& geometry, int id);
    // -1, 0 or 1 (pure liquid, with two-phase, pure vapour) switches the
    // specified exit state on; any other value switches it off.
    int LetSpecifiedState(int state);
    // The section is not fed: its refrigerant flow := -10.
    int ResetSectionFlow(int i);
    // Every section value and the coil-level fluid flow, pressure drop and
    // exit temperature from the solving vector at their indices (indices
    // outside the vector are skipped; the entering temperature is not
    // taken), and the nodes from the sections.
    int LetSolvingValues(std::span<const double> x);
    int GetCoilID() const { return CoilId; }
    // A detailed run has succeeded: Output holds results of this coil.
    bool HasRunResults() const { return HasSavedInput; }
    double GetSHR() const;
    int GetSectionCount() const { return SectionCount; }
    int GetReducedRows() const { return ReducedRows; }
    int DeleteCoil();
    int FreeArrays();
    static void InitCoefficients(ThreePhaseCoefficients& c);
    static void CopyCoefficients(const ThreePhaseCoefficients& from, ThreePhaseCoefficients& to);

    // ---- Values the owner sets and reads ----
    std::vector<Section> Sections;
    SolvingValue FluidFlow;         // lbm/h
    SolvingValue FluidDP;
    SolvingValue FluidExitT;        // F
    SolvingValue FluidInletT;       // F
    double CircuitScale = 1.0;      // identical coils the modelled coil stands for
    std::uint8_t UseFluidObject = 0;
    int OuterIteration = 0;         // detailed-model updates so far in the run
    std::uint8_t CoolantTubes = 0;  // the tubes carry a single-phase coolant
    double FluidExitTemperature = -2000.0;
    double InnerVolume = 0.0;       // ft3
    double FrontArea = 0.0;         // ft2
    double PrimarySurface = 0.0;
    double SecondarySurface = 0.0;
    int TubeFluidCode = 410;
    RefrPropBase001* TubeFluid = nullptr;  // not owned
    ThreePhaseState Scratch;        // the state record last handed to the model part
    double SpareValue = 0.0;
    double OutsideHumidity = 0.0;   // humidity ratio or concentration
    double OutsidePressure = 0.0;   // psia
    double OutsideVolumeFlow = 0.0; // cfm of moist air before the circuit scale
    double SensibleHeatRatio = 0.0;
    double Tolerance = 0.001;
    std::uint8_t StringMode = 0;    // 0 circuitry file name, 1 description string
    std::uint8_t SpecifiedStateSwitch = 0;
    int SpecifiedState = 0;
    double BypassRatio = 0.0;
    CoilMainInput Input;            // of the next or last run
    CoilMainOutput Output;          // of the last run
    CoilMainInput SavedInput;       // of the last successful run

private:
    // The run input from the section and coil-level values; -1 when a
    // property call failed.
    int FillCoilInput();
    void AppendDebugLine() const;
    bool HasSavedInput = false;
    // The state record of section i with the coil-level fluid values.
    ThreePhaseState SectionState(int i) const;
    // Section i into the model part as the rows take it: coolant tubes
    // make it liquid only.
    void LoadForRows(int i);
    // Every section's MR, HIN and HOUT as its node.
    void LoadNodes();
    // One row of the model's partials by the solving indices of section i.
    void PushPartialRow(PartialMatrix& partials, int i, int row) const;
    bool HasSections(const char* location) const;

    int ReducedRows = 0;
    int CoilId = kUnassignedId;
    int SectionCount = 0;
};
