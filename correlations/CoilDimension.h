#pragma once
// CoilDimension: the geometry and correlation selection of one coil section.
//
// Every air-side and in-tube correlation takes this record and picks its
// branch by the tube-type or fin-type code held in it; the geometry readers
// fill it, and the tube segment models add their results into its region
// accumulators. It is plain data of fixed size: copied whole by value
// wherever a working copy is needed, owning nothing on the heap.
//
// Units are SI: lengths m, areas m2, volumes m3, conductivities W/(m K),
// coefficients W/(m2 K), heat W, charge kg, heat flux W/m2. "Segment" is one
// of the equal lengths into which each tube is divided.

#include <cstdint>
#include <type_traits>

// Tube-type codes. The port shapes -12 to -14 are turned into -11 by the
// reader once the port geometry is derived, so no correlation sees them.
namespace TubeType {
constexpr int RoundEnhanced = 0;
constexpr int Smooth = -1;
constexpr int RoundForm2 = -2;
constexpr int Microfin3 = -3;
constexpr int Herringbone = -4;
constexpr int Microfin5 = -5;
constexpr int Microfin6 = -6;
constexpr int Microfin7 = -7;
constexpr int RoundForm8 = -8;
constexpr int RoundForm9 = -9;
constexpr int RoundForm10 = -10;
constexpr int Microchannel = -11;
constexpr int MicrochannelRectangular = -12;
constexpr int MicrochannelTriangular = -13;
constexpr int MicrochannelTrapezoidal = -14;
constexpr int Plate = 200;
constexpr int TubeInTube = 201;
constexpr int Can = 206;
}  // namespace TubeType

// Fin-type codes.
namespace FinType {
constexpr int Plain = 1;
constexpr int Corrugated = 2;  // herringbone wavy; the setters compute the corrugation area factor
constexpr int Slit = 3;
constexpr int Louvered = 4;
constexpr int ConvexLouvered = 5;
constexpr int SmoothWavy = 6;
constexpr int CorrugatedNoAreaFactor = 7;
constexpr int Plate = 200;
constexpr int TubeInTube = 201;
constexpr int TubeInCoolant = 202;     // bare tube or annular fins in a coolant
constexpr int PlateCallerCoeff = 203;  // outside coefficient may come from the caller
constexpr int TubeInTubeCallerCoeff = 204;
constexpr int PlainWetCondensing = 205;  // plain fin, wet-surface condensing segment model
constexpr int Can = 206;
}  // namespace FinType

// The 22 region accumulators of CoilDimension::region, in record order.
enum class Region : int {
    Work = 0,          // a working value
    TwoPhaseVolume,
    LiquidVolume,
    VapourVolume,
    CircuitCopy,       // a value copied to the circuits
    LiquidLength,
    VapourLength,
    TwoPhaseLength,
    Cleared8,          // a cleared value
    TwoPhaseCharge,
    LiquidCharge,
    VapourCharge,
    CoilUA,            // cleared; at coil level the coil UA result
    LiquidUA,
    VapourUA,
    TwoPhaseUA,
    AirConductance,    // sum of 1/air-side resistance
    LiquidHeat,
    TwoPhaseHeat,
    VapourHeat,
    DryLength,         // evaporator runs: segments with a dry surface
    WetLength,         // evaporator runs: segments with a wet surface
    Count
};
constexpr int kRegionCount = static_cast<int>(Region::Count);
static_assert(kRegionCount == 22);

// The eighteen accumulators the segment models sum over a circuit, in the
// order the circuit march copies them into a circuit's zone totals.
inline constexpr Region kZoneTotalOrder[18] = {
    Region::VapourLength,  Region::TwoPhaseLength, Region::LiquidLength, Region::VapourVolume,
    Region::TwoPhaseVolume, Region::LiquidVolume,  Region::VapourCharge, Region::TwoPhaseCharge,
    Region::LiquidCharge,  Region::VapourUA,       Region::TwoPhaseUA,   Region::LiquidUA,
    Region::LiquidHeat,    Region::TwoPhaseHeat,   Region::VapourHeat,   Region::DryLength,
    Region::WetLength,     Region::AirConductance};
// The sixteen a condenser march totals (and its solve clears): the zone
// totals without the two lengths of evaporator runs.
inline constexpr Region kCondenserRegions[16] = {
    Region::VapourLength,  Region::TwoPhaseLength, Region::LiquidLength, Region::VapourVolume,
    Region::TwoPhaseVolume, Region::LiquidVolume,  Region::VapourCharge, Region::TwoPhaseCharge,
    Region::LiquidCharge,  Region::VapourUA,       Region::TwoPhaseUA,   Region::LiquidUA,
    Region::LiquidHeat,    Region::TwoPhaseHeat,   Region::VapourHeat,   Region::AirConductance};

// Written by the condensing and evaporating flow-pattern maps.
struct FlowPatternResult {
    int patternOnly = 0;     // non-zero: stop after the pattern and the dry angle
    double G_wavy = 0.0;     // stratified-wavy to intermittent/annular boundary [kg/(m2 s)]
    double G_strat = 0.0;    // stratified to stratified-wavy boundary
    double G_mist = 0.0;     // mist-flow boundary
    double G_bubbly = 0.0;   // bubbly-flow boundary (computed, not used for the pattern)
    double x_IA = 0.0;       // intermittent-to-annular transition quality
    double epsilon = 0.0;    // void fraction
    double theta_dry = 0.0;  // dry angle of the perimeter [rad]
    double delta = 0.0;      // liquid film thickness [m]
    double h_nb = 0.0;       // nucleate boiling (after the mixture factor)
    double h_cb = 0.0;       // convective boiling
    double h_v = 0.0;        // vapour on the dry perimeter
    double h_wet = 0.0;      // wet perimeter
    double h_tp = 0.0;       // resulting two-phase coefficient
    int pattern = 0;         // 0 stratified, 1 stratified-wavy, 2 intermittent, 3 annular, 4 mist
    std::uint8_t sweep = 0;  // used by the condensing map only
};

struct CoilDimension {
    std::uint8_t geometrySet = 0;
    double finHeight = 0.0;        // face height; microchannel: fin height between tubes; 202: annular fin OD
    double finDepth = 0.0;         // fin depth in the air-flow direction
    double tubeHolesPerFin = 0.0;  // microchannel: ports per tube
    double tubeCount = 0.0;
    double rowCount = 0.0;         // rows; plate, can, tube-in-tube: length divisions
    double finStackLength = 0.0;   // face width
    double innerDiameter = 0.0;
    double tubeLength = 0.0;
    double wallThickness = 0.0;
    double equivalentFinDiameter = 0.0;
    double finPitch = 0.0;
    double finThickness = 0.0;
    double transversePitch = 0.0;
    double returnBendRadius = 0.0;
    double longitudinalPitch = 0.0;
    double outsideDiameter = 0.0;
    double radialFinHeight = 0.0;
    double segmentLength = 0.0;
    double finsPerSegment = 0.0;
    double tubeFlowArea = 0.0;
    double insideSurfacePerSegment = 0.0;
    double primarySurfacePerSegment = 0.0;
    double finSurfacePerSegment = 0.0;
    double minFlowAreaPerSegment = 0.0;
    double insideVolumePerSegment = 0.0;
    double returnBendLength = 0.0;
    int segmentsPerTube = 0;
    double airSideResistance = 0.0;   // of the last segment [K/W]
    double wallResistance = 0.0;      // per segment [K/W]
    double F1 = 0.0;                  // outside heat transfer
    double F2 = 0.0;                  // inside two-phase heat transfer
    double F3 = 0.0;                  // inside pressure drop
    double F4 = 0.0;                  // wet outside heat transfer
    double wetCoefficientRatio = 0.0; // written by ConvCoeffAir after every call
    double F5 = 0.0;                  // outside, single-phase refrigerant region
    double F6 = 0.0;                  // inside single-phase heat transfer
    double F7 = 0.0;                  // inside single-phase (liquid) pressure drop
    double F8 = 0.0;                  // outside pressure drop
    double F9 = 0.0;                  // wet outside pressure drop
    double faceArea = 0.0;
    double wallConductivity = 0.0;
    double finConductivity = 0.0;
    double spare = 0.0;               // last number before the end marker; kept, not read
    double heatFlux = 0.0;            // of the current segment, may be signed
    double segmentTwoPhaseHeat = 0.0;
    FlowPatternResult flowPattern;
    double airMassFlux = 0.0;
    double work[3] = {0.0, 0.0, 0.0};
    double region[kRegionCount] = {};
    // Working coefficients of the segment models, see WorkCoeff.
    double workCoeff[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int tubeType = 0;
    double microfinCount = 0.0;
    double microfinApexAngle = 0.0;  // degrees
    double microfinHelixAngle = 0.0; // degrees
    double microfinHeight = 0.0;
    double microfinFurther[3] = {0.0, 0.0, 0.0};  // no correlation reads them
    double inTubeDiameter[2] = {0.0, 0.0};
    double channelFlowArea = 0.0;
    double channelPerimeter = 0.0;
    double channelHydraulicDiameter = 0.0;
    std::uint8_t wetModel = 0;
    int finType = 0;
    double airHydraulicDiameter = 0.0;
    std::uint8_t finOverride = 0;
    // Filled by the fin-code override; the first two serve the corrugated
    // fin (waves per row pitch, wave amplitude).
    double overrideFin[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    double mcTubeThickness = 0.0;
    double mcTubeWidth = 0.0;
    double channelAreaCopy = 0.0;
    double portAngle = 0.0;  // degrees
    double portSideA = 0.0;
    double portSideB = 0.0;
    double portSideC = 0.0;
    double portAspectRatio = 0.0;
    std::uint8_t extraFinLayer = 0;
    int flowArrangement = 0;  // 1 parallel flow, else counter flow
    char coefficientFile[500] = "NNN";
    // Plate exchanger and can data.
    int plateCount = 0;            // plates; can: coil turns
    double platePitch = 0.0;
    double plateWidth = 0.0;
    double plateLength = 0.0;
    double endAllowance = 0.0;
    double plateThickness = 0.0;   // can: tube wall thickness
    double statedArea = 0.0;
    double portDiameter[4] = {0.0, 0.0, 0.0, 0.0};
    double roughness = 0.0;
    double plateArea = 0.0;
    double packLength = 0.0;
    double flowLength = 0.0;
    int channelsPerSide = 0;
    int channelsOtherSide = 0;
    double channelGap = 0.0;
    double plateChannelFlowArea = 0.0;
    double volume = 0.0;
    // Six sets from the coefficient file: set 1 four values, sets 2 to 6 six each.
    double coefficientSets[34] = {};
    double spare2 = 0.0;
    std::uint8_t boilingForm = 0;
    std::uint8_t setPresent[6] = {0, 0, 0, 0, 0, 0};  // sets 1, 4, 3, 6, 2, 5
    // Tube-in-tube data.
    double innerTubeInsideDiameter = 0.0;
    double innerTubeOutsideDiameter = 0.0;
    double outerTubeInsideDiameter = 0.0;
    double tiTubeLength = 0.0;
    double innerSurfacePerLength = 0.0;
    double annulusSurfacePerLength = 0.0;
    double flutePitch = 0.0;
    double fluteDepth = 0.0;
    double fluteStarts = 0.0;
    double tiRoughness = 0.0;  // can: a surface multiplier
    int refrigerantInInner = 0;
    double innerTubeCount = 0.0;
    double tiSpare = 0.0;
    double tiTubeLengthCopy = 0.0;
    double innerTubeInsideDiameterCopy = 0.0;   // can: coil diameter 1
    double innerTubeOutsideDiameterCopy = 0.0;  // can: coil diameter 2
    double annulusHydraulicDiameter = 0.0;
    double fluteHelixRatio = 0.0;               // helix angle / 90 degrees
    double flutePitchRatio = 0.0;               // flute pitch / inner-tube inside diameter
    double fluteDepthToInside = 0.0;
    double fluteDepthToOutside = 0.0;
    double sinHelixDhRatio = 0.0;               // sin(helix) * annulus Dh / outer-tube inside diameter
    double annulusRelativeRoughness = 0.0;
    double innerTubeFlowArea = 0.0;
    double annulusFlowArea = 0.0;
    double innerSurface = 0.0;
    double annulusSurface = 0.0;
    double corrugationAreaFactor = 1.0;
    // F1, F2, F3, F5, F6, F7, F4, F8, F9.
    double factorBackup[9] = {0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0};
    std::uint8_t circuitFactors = 0;

    // Back to the state of a fresh record.
    void Initialize() { *this = CoilDimension{}; }

    double& Acc(Region r) { return region[static_cast<int>(r)]; }
    double Acc(Region r) const { return region[static_cast<int>(r)]; }

    void SaveFactors();
    void RestoreFactors();
    // A circuit's own factors; the circuit march calls each only for a
    // circuit value above 0.
    void LetCircuitFactor0(double value);  // F1 and F5
    void LetCircuitFactor1(double value);  // F4
    void LetCircuitFactor2(double value);  // F2 and F6
    void LetCircuitFactor3(double value);  // F3 and F7
};

// Slots of CoilDimension::workCoeff.
namespace WorkCoeff {
constexpr int Work0 = 0;
constexpr int Work1 = 1;
constexpr int EvapAirCoeff = 2;         // air-side coefficient of the evaporating model
constexpr int LastInsideCoeff = 3;
constexpr int LastAirCoeff = 4;
constexpr int SinglePhaseAirCoeff = 5;  // single-phase region (condenser) or wet surface (evaporator)
}  // namespace WorkCoeff

static_assert(std::is_trivially_copyable_v<CoilDimension>);
static_assert(std::is_trivially_copyable_v<FlowPatternResult>);
