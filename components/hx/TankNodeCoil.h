#pragma once
// The tank-node machinery of the coils wrapped around (or submerged in) a
// stratified storage tank of up to ten horizontal water nodes, numbered
// from the top. Every coil segment sits at a relative height of the tank
// (1 top, 0 bottom), kept in the coil as the segment's boundary
// heat-transfer value (a tank-wall segment, fin code 202, never reads that
// value as a coefficient). Before the detailed runs of an outer loop the
// tank temperature at each segment's height becomes its boundary
// temperature; once the coil has settled, its heat is split among the
// nodes and each node gets the temperature the coil can drive it to.
//
// The coupling to the tank is explicit, between outer updates: no rows of
// its own, the residuals and partials are the base coil's.
//
// Records (kFirst is the first node record: 36 on the fin-and-tube tank
// coils, 42 on the microchannel one):
//   parameter 8 NumSegs segments per tube; kFirst NumNode (1 .. 10),
//   kFirst+1 TempFunc (0 node temperature, 1 linear profile), kFirst+2 ..
//   kFirst+11 H_BOT0 .. H_BOT9 relative height of each node's bottom,
//   kFirst+12 NumStep, then per step i (0 .. 4) iCIRC circuits, TUBi tubes
//   per circuit, UPi and BOTi the relative heights of its top and bottom
//   tube centrelines;
//   variables 57 .. 99 unused (0, fixed), 100 .. 109 TNOD0 .. TNOD9 node
//   temperatures [F] (inputs), 110 .. 119 R0 .. R9 heat shares [-], 120 ..
//   129 TMAX0 .. TMAX9 node limit temperatures [F] (outputs, 1000 and fixed
//   until computed).
//
// Node k covers the heights (NodeBottom[k], NodeTop[k]], NodeTop[0] = 1 and
// NodeTop[k] = NodeBottom[k-1]; the lowest node in use also holds its
// bottom, so that a tube at the tank bottom belongs to a node. Heights
// outside every band (step placement may put a tube below the tank) belong
// to no node: their boundary stays as it was and their heat is not shared.

#include <array>
#include <cstdint>
#include <string>

#include "components/hx/FTCoil.h"

template <class Base, int kFirst>
class TankNodeCoil : public Base {
public:
    static constexpr int kNodes = 10;
    static constexpr int kSteps = 5;
    static constexpr int kTankVariables = 130;
    static constexpr int kFirstUnused = 57;
    static constexpr int kUpdateLimit = 40;
    enum NodeParam : int {
        NumSegs = 8, NumNode = kFirst, TempFunc, H_BOT0, NumStep = kFirst + 12, FirstStep = kFirst + 13
    };
    enum NodeVar : int { TNOD0 = 100, R0 = 110, TMAX0 = 120 };
    // Fields of a step record block.
    enum StepField : int { kCircuits = 0, kTubes, kUpper, kLower };

    // ---- Node operations ----
    // Node bands from NumNode and H_BOT; equal working shares. 0, or -1 with
    // a row (no node in use) for NumNode outside 1 .. 10.
    int InitializeNodes();
    // The tank temperatures onto the boundaries of the segments in a node
    // band, their mean into variable 15 (fixed) and the coil's
    // outside-fluid inlet; the status of the last height query.
    int LetTankProfile();
    // R0 .. R9 (fixed) and the working shares from the segment heats of the
    // last run, each new share averaged with the previous one.
    int CalcNodeRatios();
    // TMAX0 .. TMAX9 of a condenser (mean segment refrigerant temperature
    // of each node, kept within 95 F and the hottest refrigerant) and of an
    // evaporator (the mirror image); the status of the last query.
    int CalcNodeMaxTemps();
    int CalcNodeMinTemps();
    // The linear profile's temperature [C] at height x in node k.
    double GetProfileTemp(int k, double x) const;
    // The node whose band holds height e; -1 for none.
    int NodeOf(double e) const;

    std::string CircuitryText() const override { return circuitry_; }
    // After a solved run: the refrigerant against the coldest node in use
    // (the hottest for an evaporator), which no segment's wall can pass.
    void CheckSolvedState(int run) override;

    // ---- Fields (NodeRatio, NodeLimit, SavedQTotal and NodesDone are read
    // by the group of two coils on one tank) ----
    std::array<double, kNodes> NodeRatio{};
    std::array<double, kNodes> NodeLimit{};  // F
    double SavedQTotal = 0.0;                // Btu/h at the last shares
    std::uint8_t NodesDone = 0;
    int CoilID = 0;
    int TubeCount = 0;
    int SegCount = 0;
    int NodeCount = 0;
    int CircuitCount = 0;
    std::array<double, kNodes> NodeTempC{};
    std::array<double, kNodes> NodeTop{};
    std::array<double, kNodes> NodeBottom{};
    std::array<double, kNodes> NodeSlope{};       // C per unit relative height
    std::array<double, kNodes> NodeBottomTemp{};  // C
    std::array<double, kNodes> NodeHeat{};

protected:
    TankNodeCoil();

    int StepRecord(int step, int field) const { return FirstStep + 4 * step + field; }
    // The node-coupled outer update: the profile once per run, the base's
    // refit until it settles (or the 40th update), then the node work once.
    int NodeUpdate(bool evaporatorLimits);
    // CoilID, TubeCount, SegCount, CircuitCount from the built coil.
    void QueryCoil();
    // Every segment of `tube` at relative height h.
    void PlaceTube(int tube, double h);
    // Tube heights of the step records (steps 0 .. NumStep - 1; a step
    // number above 4 turns the status to -1); the status.
    int PlaceSteps();
    // `count` tubes from `first` on, spread evenly from `upper` down to
    // `lower`.
    void SpreadTubes(int first, int count, double upper, double lower);
    // The coil builder's step text of the step records.
    std::string StepCircuitry() const;
    // NumNode within 1 .. 10 (a row otherwise).
    bool NodeCountValid(const char* location) const;
    int NodeLimits(bool evaporator);
    // The inputs the system must see fixed before it is numbered: the node
    // temperatures of the nodes not in use (0 F) and, through a first
    // profile, variable 15.
    void FixNodeInputs();

    std::string circuitry_;
};
