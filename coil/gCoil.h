#pragma once
// gCoil: a detailed coil held as element records.
//
// A coil is a set of sections (geometry sets), junctions (headers where
// circuits split and merge), circuits (refrigerant branches), tubes, tube
// segments and, for microchannel tubes, the ports of each segment. Elements
// live in the coil's lists and refer to each other by id, the position in
// the list that holds them; -1 means none. Nothing holds a pointer into
// another element, so lists can grow, be copied or be freed as a whole.
//
// Units are SI as the property layer uses them: T degrees C, P kPa, h J/kg,
// mass flow kg/s, mass kg, volume m3. Refrigerant states are HP pairs. An
// unset state value is -999.0 unless a field says otherwise.
//
// The "stored" copies (lists, directions, ends, restrictions, equal numbers,
// flow fractions) keep the orientation as read, which is the condenser
// orientation. The readers write them once, at the end of a build; every
// orientation change starts from them and never from the current values.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/TextReaders.h"
#include "correlations/CoilDimension.h"
#include "properties/PropertyTypes.h"

// The value that ends every circuitry input.
constexpr int kCircuitryEndMarker = -256;
constexpr double kUnsetValue = -999.0;
// An id or count the input did not give as a readable integer: outside
// every list and above every cap, so the checks refuse it.
constexpr int kUnreadId = std::numeric_limits<int>::max();

// A stored number as an int, truncated toward zero; kUnreadId for a value
// no int can hold (NaN, infinite, out of range).
inline int TruncatedId(double v)
{
    int id = kUnreadId;
    TruncateToInt(v, id);
    return id;
}

// Caps of a circuitry input; a count above its cap refuses the input. They
// are far above real coils (a few hundred tubes of a few dozen segments) and
// keep a corrupt count from asking for gigabytes of records.
constexpr int kMaxCoilSections = 20;         // a run takes 1 to 20 sections
constexpr int kMaxCoilElements = 100000;     // junctions, circuits, tubes, tube rows
constexpr int kMaxSegmentsPerTube = 1000;
constexpr long kMaxCoilSegments = 200000;    // tubes x segments per tube

// A restriction (orifice, capillary) at one end of a circuit. Its pressure
// drop belongs to the circuit march.
struct gCoil_FlowRestriction {
    double diameter = kUnsetValue;         // m
    double length = kUnsetValue;           // m
    double fixedDrop = kUnsetValue;        // kPa
    double dropCoefficient = kUnsetValue;

    // The restriction's pressure drop in kPa for a refrigerant mass flow in
    // kg/s entering at `state`; at most 300 kPa. 0 after an error row.
    double DP(double massFlow, HP state) const;
};

// One refrigerant channel of a microchannel segment. Air crosses the ports
// of a segment one after another; refrigerant flows along each port from
// segment to segment. A new port is all zero.
struct gCoil_Port {
    HP refIn;
    HP refOut;
    double spare[2] = {0.0, 0.0};
    double airInW = 0.0;
    double airInH = 0.0;
    double airOutW = 0.0;
    double airOutH = 0.0;
    int wetState = 0;                      // -1 dry, 0 partly wet, 1 wholly wet
    double airInT = 0.0;
    double airInRH = 0.0;
    double frost[8] = {};                  // frost mass, its value before the last step, model values
    std::uint8_t frostFlag = 0;
};

struct gCoil_Segment {
    double airInT = 0.0;                   // C
    double airInRH = 0.0;                  // 0..1
    double boundaryT = 0.0;                // outside boundary temperature, C
    double boundarySecond = 0.0;           // outside RH of the profile, or an outside coefficient
    double storedBoundary1[2] = {0.0, 0.0};  // boundary T and second value of the first stored set
    double storedBoundary2[2] = {0.0, 0.0};  // the same of the second set
    double storedWeight1 = 0.0;            // air-flow weights of the two stored sets
    double storedWeight2 = 0.0;
    double airInW = 0.0;                   // kg/kg
    double airInH = 0.0;                   // J/kg
    double airOutW = 0.0;
    double airOutH = 0.0;
    double airMassFlux = 0.0;              // through the minimum free-flow area, kg/(m2 s)
    double airFlowWeight = 0.0;            // share weight in the front-face flow distribution
    HP refIn;
    HP refOut;
    double charge = 0.0;                   // kg
    double innerVolume = 0.0;              // m3
    double Hi = 0.0;                       // inside coefficient of the last march
    double Ho = 0.0;                       // outside coefficient of the last march
    int wetState = 0;                      // -1 dry, 0 partly wet, 1 wholly wet
    int portCount = 1;
    std::vector<gCoil_Port> ports;
    double frost[8] = {};                  // frost mass first, then its previous value, then model values
    std::uint8_t frostFlag = 0;

    // The air data of a circuitry input: the weight becomes the air mass
    // flux and the air-flow weight, the temperature the air inlet T and the
    // boundary T, the second value the air inlet RH and the boundary second
    // value.
    void LetAirData(double weight, double T, double second);
    // Sets the port count to n and appends n zeroed ports.
    void MakePorts(int n);
    // Empties the ports (port count back to 1) and releases the list.
    void FreePorts();
};

struct gCoil_Tube {
    int index = 0;
    int row = 0;                           // 0 at the air-inlet face
    int previousTube = -1;                 // in the current flow order; set by every orientation change
    int spareNeighbour = -1;
    int upstream[2] = {-1, -1};            // tubes of the previous row whose air leaves into this one
    int alternateUpstream[2] = {-1, -1};   // used instead when both uniform switches are on
    int perSegmentData = 0;                // -1: one line of air data per segment was given
    int direction = 0;                     // 1 reverses the segment order
    int storedDirection = 0;
    std::vector<gCoil_Segment> segments;   // exactly segments-per-tube entries
    HP inlet;                              // pressure -999.0 marks an idle tube
    HP outlet;
    double charge = 0.0;                   // kg, its segments and the following bend
    double innerVolume = 0.0;              // m3
    int section = 0;
    std::uint8_t portsMade = 0;

    // The layout fields of a circuitry input, with their copies: the
    // upstream tubes into the alternate upstream tubes, the direction into
    // the stored direction.
    void LetLayout(int index, int row, int previous, int upstream0, int upstream1, int direction, int perSegment);
    void FreeSegments();
};

// Position of a circuit accumulator among the zone totals, -1 when the
// circuit march does not total it.
constexpr int ZoneTotalIndex(Region r)
{
    for (int i = 0; i < 18; ++i)
        if (kZoneTotalOrder[i] == r) return i;
    return -1;
}

struct gCoil_Circuit {
    int index = 0;
    int equalNumber = -1;                  // circuit whose results this one copies; -1 none, -2 switched off
    int storedEqualNumber = -1;
    double flowFraction = 0.0;             // share of the inlet junction's mass flow
    double storedFlowFraction = 0.0;
    double massFlux = 0.0;                 // kg/(m2 s)
    int tubeCount = 0;
    std::vector<int> tubes;                // in the current flow order
    HP inlet;
    HP outlet;
    double charge = 0.0;                   // kg
    double innerVolume = 0.0;              // m3
    double flowResistance = 0.0;           // (inlet - outlet pressure) / mass flux^2
    // The segment models' accumulators totalled over the circuit, in the
    // order of kZoneTotalOrder; Zone() reaches one by its accumulator name.
    double zoneTotals[18] = {};
    int inletJunction = -1;
    int outletJunction = -1;
    int storedInletJunction = -1;
    int spare = 0;
    int storedOutletJunction = -1;
    double twoPhaseLength = 0.0;           // work sums of the march: two-phase length and heat
    double twoPhaseHeat = 0.0;
    double givenInlet[3] = {0.0, 0.0, 0.0};  // T (C), X, P (kPa); used when T > -200, X > -1, P > 1
    int section = -1;
    std::uint8_t flowSet = 0;
    std::uint8_t solved = 0;
    std::uint8_t equalLinked = 0;
    int spareInt = -1;
    double factors[4] = {0.0, 0.0, 0.0, 0.0};  // above 0: overrides a section correction factor
    gCoil_FlowRestriction inletRestriction;
    gCoil_FlowRestriction outletRestriction;
    std::vector<int> storedTubes;
    gCoil_FlowRestriction storedInletRestriction;
    gCoil_FlowRestriction storedOutletRestriction;

    // The zone total of an accumulator of kZoneTotalOrder; any other
    // accumulator does not compile.
    template <Region R>
    double& Zone()
    {
        static_assert(ZoneTotalIndex(R) >= 0, "not a zone total");
        return zoneTotals[ZoneTotalIndex(R)];
    }
    template <Region R>
    double Zone() const
    {
        static_assert(ZoneTotalIndex(R) >= 0, "not a zone total");
        return zoneTotals[ZoneTotalIndex(R)];
    }

    // Stored tube list, ends and restrictions := the current ones.
    void SaveEnds();
    // Current ones := the stored ones.
    void RestoreEnds();
    // Tube list := the stored one reversed; inlet and outlet junctions and
    // restrictions := the stored ones of the other end.
    void ReverseEnds();
    void FreeTubeList();
};

struct gCoil_Junction {
    int index = 0;
    int refrigerantCode = 0;               // at a coil inlet, above 0 makes that refrigerant current
    int inflowCount = 0;
    int outflowCount = 0;
    std::vector<int> inflow;               // first entry below 0: the coil's refrigerant inlet
    std::vector<int> outflow;              // first entry below 0: the coil's refrigerant outlet
    HP upstream;                           // mixed state arriving
    HP downstream;                         // after the header pressure drop
    double massFlux = 0.0;                 // total flow / one tube's flow area, kg/(m2 s)
    double headerDiameter = 0.0;           // m
    double headerLength = 0.0;             // m
    double fixedHeaderDrop = 0.0;          // kPa, used when above -100
    double headerDropCoefficient = 0.0;    // used when above -990
    double headerPressureDrop = 0.0;       // upstream minus downstream, kPa
    int section = 0;
    double headerCharge = 0.0;             // kg
    double headerVolume = 0.0;             // m3
    std::uint8_t stateSet = 0;
    std::uint8_t distributed = 0;
    int balanceSlot[2] = {0, 0};           // positions among the balance variables, -1 none
    int storedInflowCount = 0;
    int storedOutflowCount = 0;
    std::vector<int> storedInflow;
    std::vector<int> storedOutflow;

    // Stored counts and lists := the current ones.
    void SaveLists();
    // Current counts and lists := the stored ones.
    void RestoreLists();
    // Inflow := stored outflow, outflow := stored inflow.
    void ReverseLists();
    void FreeLists();
};

struct gCoil_Section {
    int index = 0;
    double refrigerantFlow = 0.0;          // kg/s entering in the current run
    double spareRunValue = 0.0;
    int refrigerantCode = 0;
    HP inlet;
    HP outlet;
    double charge = 0.0;                   // kg
    double innerVolume = 0.0;              // m3
    CoilDimension geometry;
    std::vector<double> balance[2];        // 2n-1 entries each for n junctions, none when n = 0
    int junctionCount = 0;
    std::vector<int> junctions;            // ascending junction ids

    void FreeJunctionArrays();
};

class gCoil {
public:
    std::string circuitryFile = "NNN";
    std::string circuitryDescription;      // when not empty, the next build reads it instead of the file
    std::string tableFolder;
    int segmentModel = 0;                  // 0 until the first march chooses one of the steps 1..8
    int coilId = -1;
    int buildStatus = 1;                   // 0 after a successful build
    int segmentsPerTube = 1;
    int tubeCount = 1;
    int circuitCount = 1;
    int junctionCount = 2;
    int tubeRows = 1;
    double headerValues[2] = {0.0, 0.0};   // kept from the circuitry, read by nothing
    std::vector<gCoil_Circuit> circuits;
    std::vector<gCoil_Junction> junctions;
    std::vector<gCoil_Tube> tubes;
    CoilDimension geometry;                // coil level: section 0's record and the coil results
    int sectionCount = 1;
    std::vector<gCoil_Section> sections;
    std::uint8_t uniformInletState = 1;
    std::uint8_t uniformInletFlow = 1;
    std::uint8_t uaResult = 0;
    std::uint8_t built = 0;
    std::uint8_t airInitialization = 1;
    std::uint8_t balancePressure = 0;
    std::uint8_t spareSwitch = 0;
    int balancingSection = 0;
    int finCodeOverride = -250;            // above 0 replaces the fin-type code of sections set later
    double overrideFin[10] = {};           // the first five go with the override, m
    std::uint8_t airRelaxation = 0;
    // Passes over the sections that the last circuitry solve made, its
    // final pass included.
    int passesMade = 0;
    std::uint8_t outletPressureMode = 0;
    double frontSegmentCount = 0.0;        // segments in tube row 0
    double frontWeightSum = 0.0;           // their air-flow weights, at least 1e-6
    std::uint8_t orientation = 0;          // 0 stored (condenser), 1 reversed (evaporator)
    // Work lists, sized by the readers: three per section, one per row,
    // three per circuit.
    std::vector<double> sectionInletPressure;
    std::vector<double> sectionOutletPressure;
    std::vector<double> sectionInletEnthalpy;
    std::vector<double> rowAirFlux;
    std::vector<double> circuitAirFlux;
    std::vector<double> circuitAirW;
    std::vector<double> circuitAirH;

    gCoil() = default;
    ~gCoil();
    gCoil(const gCoil&) = default;
    gCoil& operator=(const gCoil&) = default;
    gCoil(gCoil&&) = default;
    gCoil& operator=(gCoil&&) = default;

    // Deletes every element, empties the work lists and the description and
    // clears the built and orientation flags. Counts, file name, switches,
    // override and segment-model selector keep their values.
    void FreeElements();

    // Orientation changes; the run sets the orientation flag afterwards.
    void RestoreFlowDirection();
    void ReverseFlowDirection();
    // Gives every tube reached from the section's junctions its ports, once.
    void LinkMicrochannelPorts(int section);

    // Each outflow circuit's fraction := stored fraction / mean stored
    // fraction of its junction. -1 when a junction's sum is not positive and
    // finite or a fraction comes out negative; 0 otherwise.
    int NormalizeGrFac();

    // ---- Circuitry files (CircuitryFile.cpp) ----
    // 0 built, 1 failed with its row in HXErrLog. A name containing ".bin"
    // anywhere is read as binary.
    int BuildwithFile();
    int BuildwithBinary();
    // The record readers take the text after the record's key character.
    int ReadCoilRecord(const char* text);  // the list order, 1 when missing
    // 0, or -1 when a listed circuit id is outside the circuit list (the
    // item is stored, no circuit is linked).
    int ReadJunctionRecord(int listOrder, int junction, const char* text);
    int ReadCircuitRecord(int circuit, const char* text);
    void ReadOptionRecord(const char* text);
    void ListSectionJunctions(int section);
    void SaveAsRead();

    // ---- Steps every circuitry reader shares (files and description strings) ----
    // A reader sets the counts, calls CreateElements, fills the elements
    // (segments with gCoil_Tube::LetLayout and gCoil_Segment::LetAirData),
    // reads its end marker, then calls CheckCircuitry, AssignCircuitSections
    // and last CompleteBuild, the completion steps, whose result it returns.
    // Creates sections, junctions, circuits and tubes (tubes without
    // segments) from the counts, all with their defaults, and sizes the work
    // lists with zeros. False, creating nothing, when a count is negative,
    // above its cap or the section count is below 1.
    bool CreateElements();
    // Checks that the lists match the counts and that every id an element
    // holds lies inside the list it names: the circuits of junction lists
    // (entries below 0 are markers), junction section indices, the tubes,
    // end junctions and equal circuits of circuits (an equal circuit must
    // have as many tubes), the rows, previous and upstream tubes and segment
    // lists of tubes. On a fault: a warning row that names it, then an error
    // row (location, message), and false. Every reader calls it after its
    // end marker and before anything indexes by the ids it read.
    bool CheckCircuitry(const std::string& location, const std::string& message);
    // Every circuit's section := its inlet junction's (-256 when it has
    // none), and every tube of its list gets it. Needs CheckCircuitry.
    void AssignCircuitSections();
    // The completion steps every reader ends with: front-face sums,
    // NormalizeGrFac (failure logged at `location` with "NormalizeGrFac"),
    // the section junction lists, the equal-circuit links and SaveAsRead.
    // 0 done, 1 failed. Needs CheckCircuitry.
    int CompleteBuild(const std::string& location);

    // ---- Air side of the circuitry solve (CircuitrySolve.cpp) ----
    // Coil air mass flux through the minimum flow area of the front face;
    // with the uniform inlet flow switch 0 the row-0 segments get their
    // weighted shares. -1 (no flux set) when the front has no segment or no
    // flow area.
    double AirMassFlux(double airMassFlow);
    // Row by row each segment takes the air of its upstream tubes; then
    // every row is scaled to carry the mean flux G_air.
    void DistributeAirFlux(double airFlux);
    // Mean front-face enthalpy and humidity ratio: from the coil inlet state
    // (uniform inlet state) or flux-weighted over the row-0 segments'
    // boundary values. 0, or -1 after an error row.
    int InletAverageWH(double T, double RH, double airFlux, double& h, double& W);
    // Air inlet and outlet of every segment from the coil inlet (only with
    // the air initialisation switch on). 0, or -1 after an error row.
    int AirParaInitialization(double T, double RH, double W, double h);
    // Outside outlet: the energy balance, or the flux-weighted mean over the
    // last-row tubes. Without outside flow the outlet is the inlet and a
    // warning row says so. 0, or -1 after an error row.
    int OutletAverageWH(double Win, double hin, double dhAir, double& Wout, double& hout, int finalPass);
    // Once per solve: coil air mass flow and flux, flow fractions, the mean
    // face state, segment air, latent heat (the refrigerant residual's
    // scale), circuit start values and a trial of each section's in-tube
    // correlation. 0, or -1 after an error row.
    int Preprocess(double T, double RH, double V, double& airFlux, double& airMassFlow, double& h, double& W,
                   double& latentHeat);
    // A trial call of the in-tube coefficient that catches a failing
    // correlation before the march; 0, or -1 with the flag set.
    int InitializeHeatTransfer(CoilDimension& geometry, double P);
    // After every pass: section charges and volumes, the outside outlet
    // state (RH at most 0.99), then air initialisation on and pressure
    // balancing off. 0, or -1 after an error row.
    int Postprocess(double T, double W, double h, double dhAir, double& Wout, double& hout, double& Tout,
                    double& RHout, int finalPass);
    // Condenser solve: outside inlet T [C], RH, volume flow V [m3/s]; the
    // outside outlet state out. 0, or -1 after an error row.
    int CondCircuitry(double T, double RH, double V, double& Tout, double& RHout);
    // Evaporator solve; the outlet pair starts as a copy of the inlet pair.
    int EvapCircuitry(double V, const double in[2], double out[2]);
    // At the start of every pass: switched-off circuits (equal number -2)
    // pass their air unchanged. 0, or -1 after an error row.
    int DummyCircuits();
    // Whether every middle junction of the section has handed on its flow.
    bool SectionDistributed(int section) const;
    // Whether the junction has its state, is not yet distributed and every
    // circuit feeding it has been marched.
    bool JunctionReady(int junction) const;
    // Latent heat at P of the current refrigerant (120 kJ/kg near the
    // critical point); -1 after an error row.
    double LatentHeat(double P) const;

    // ---- Outside boundary sets and frost (BoundaryFile.cpp) ----
    // Reads an outside boundary file into the first (set 1) or the second
    // stored boundary set. 0, or -1 after an error row.
    int InitializeBoundarywFile(const std::string& fileName, int set);
    // Boundary T, second value and air-flow weight from the two stored sets,
    // c placed between a (first set) and b (second set).
    int InterpolateBoundarySets(double a, double b, double c);
    void ClearFrost();
    // Frost of every segment and port over a time step dt [s]. 0, or -1
    // after an error row.
    int AccumulatFrost(double dt);

    // ---- Circuit march (CircuitMarch.cpp) ----
    // Marches every circuit whose flow-set flag is 1 through its inlet
    // restriction, its tubes segment by segment, the return bends and its
    // outlet restriction, and stores the results in the circuit, tube and
    // segment records. position: 0 after the coil-inlet headers, 1 after a
    // pass over the middle junctions; state: the working state; finalPass:
    // the charge switch of the segment models. On return the geometry holds
    // its entry values with the totals of the circuits marched added to its
    // accumulators, on success and on failure alike. 0, or -1 after a row.
    int Cal_HP(CoilDimension& geometry, int position, HP& state, int finalPass);
    // The segment step for the outside fluid, the orientation, the port
    // count and fin code 205 (1..8).
    static int ChooseSegmentModel(bool coolant, bool evaporator, int ports, bool finCode205);
    // Segment steps: the segment `segment` of tube `tube` of circuit
    // `circuit` from the working state; pair: its {charge, volume}. 0, or -1
    // after a row.
    int StepCoolantEvap(int circuit, int tube, int segment, int finalPass, HP& state, CoilDimension& g, double pair[2]);
    int StepCoolantCond(int circuit, int tube, int segment, int finalPass, HP& state, CoilDimension& g, double pair[2]);
    int StepAirEvap(int circuit, int tube, int segment, int finalPass, HP& state, CoilDimension& g, double pair[2]);
    int StepAirCond(int circuit, int tube, int segment, int finalPass, HP& state, CoilDimension& g, double pair[2]);
    int StepAirCondWet(int circuit, int tube, int segment, int finalPass, HP& state, CoilDimension& g, double pair[2]);
    // Port steps: the ports of a microchannel segment one behind the other in
    // the air; `next` the segment that follows in flow order, -1 at the end
    // of the tube.
    int StepPortsEvap(int circuit, int tube, int segment, int finalPass, HP& state, CoilDimension& g, double pair[2],
                      int ports, double G, int position, int next);
    int StepPortsCond(int circuit, int tube, int segment, int finalPass, HP& state, CoilDimension& g, double pair[2],
                      int ports, double G, int position, int next);
    int StepPortsCoolantCond(int circuit, int tube, int segment, int finalPass, HP& state, CoilDimension& g,
                             double pair[2], int ports, double G, int position, int next);
    // The air inlets of every tube of a circuit whose row is above 0, from
    // the air leaving the tubes before them. 0, or -1 after a row.
    int UpdateCircuitAirInlets(int circuit);

    // ---- Pressure balance of a section's circuits (PressureBalance.cpp) ----
    // Both move the junction pressures until the flows that the circuits'
    // flow resistances allow add up at every junction, then reset the flow
    // fractions. 0, or -1 after an error row. A circuit switched off, or one
    // whose flow resistance is not positive and finite (it has had no
    // flow), stays out of the balance and keeps its mass flux and fraction.
    // At most three junctions: bisection on the middle, then the outlet
    // junction pressure. inletPressure: the section's inlet pressure;
    // sectionDrop: its pressure drop of the last march.
    int BalanceDPs(CoilDimension& geometry, double inletPressure, double sectionDrop, int section);
    // Four or more junctions: Newton-Raphson on the junction pressures.
    int BalanceMultiDPs(int section);
    // The balance's residual rows at the present junction pressures; the
    // circuit mass fluxes are stored on the way.
    void BalanceResiduals(int section, double* residuals);
    // The balance's Jacobian (n x n, column-major) at the present pressures.
    void BalanceJacobian(int section, int n, double* jacobian);
    // Flow fractions from the balanced circuit mass fluxes.
    void FractionsFromBalance(int section);
    // Whether circuit c takes part in a pressure balance.
    bool InBalance(int c) const;
    // NRSolve callback of BalanceMultiDPs; `user` points to the coil id.
    static void BalanceCallback(int* n, const double* x, double* F, double* J, int* ldJ, int* mode, void* user,
                                int* status);

    // ---- Build entry and description strings (defined with the string readers) ----
    void BuildObject();
    int BuildwithString();
    int BuildwithChannels(const std::string& text);
    int BuildwithPasses(const std::string& text);
    int BuildwithSteps(const std::string& text);
};
