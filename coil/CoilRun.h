#pragma once
// The input and output records of one coil run, in the components' English
// units (F, psia, Btu/lbm, lbm/h, cfm or US gpm, Btu/h).
//
// The coil link hands CoilMainInput around as a record and addresses a few
// of its fields by byte offset; the layout below keeps those offsets, and
// the static_asserts after the record hold them:
//
//   offset  field
//   0       coilId (int)
//   4       uniformInletState
//   5       uniformInletFlow
//   6       balancePressure
//   7       spareSwitch
//   8       airInitialization
//   9       evaporator
//   10      applyFactors
//   11      clearPendingError
//   12      printLog
//   16      iterationMode (int)
//   24      target (double)
//   32      outletPressureMode

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kCoilRunSections = 20;
constexpr int kCoilRunInputArrays = 17;

// Per-section arrays of the run input, by their position.
namespace CoilRunIn {
enum : int {
    F1 = 0,              // outside factor, two-phase/vapour region
    F2 = 1,              // inside two-phase heat transfer
    F3 = 2,              // inside two-phase/vapour pressure drop
    F5 = 3,              // outside factor, single-phase region
    F6 = 4,              // inside single-phase heat transfer
    F7 = 5,              // inside single-phase pressure drop
    F4 = 6,              // wet outside factor
    MassFlow = 7,        // lbm/h
    Spare = 8,
    InletT = 9,          // F, used when the inlet quality is not inside (0, 1)
    InletX = 10,
    InletTsat = 11,      // F
    OutletTsat = 12,     // F, evaporator runs
    InletH = 13,         // Btu/lbm on the caller's datum
    VapourH = 14,        // saturated vapour, caller's datum
    LiquidH = 15,        // saturated liquid, caller's datum
    InletPressure = 16,  // kPa, used at or above the critical pressure
};
}  // namespace CoilRunIn

struct CoilMainInput {
    int coilId = 0;
    std::uint8_t uniformInletState = 1;
    std::uint8_t uniformInletFlow = 1;
    std::uint8_t balancePressure = 0;
    std::uint8_t spareSwitch = 0;
    std::uint8_t airInitialization = 0;
    std::uint8_t evaporator = 0;          // 1: evaporator run
    std::uint8_t applyFactors = 0;        // 1: arrays 0 to 6 go into each section's factors
    std::uint8_t clearPendingError = 1;
    std::uint8_t printLog = 0;
    int iterationMode = 0;                // 0 one solve, 1 to 6 iterate to the target
    double target = -99999.0;
    std::uint8_t outletPressureMode = 0;
    int targetSelector = 0;               // 0 mass flow, 1 inlet saturation temperature, 2 inlet pressure
    int refrigerantCode[kCoilRunSections] = {};
    double arrays[kCoilRunInputArrays][kCoilRunSections] = {};
    double outsidePressure = 0.0;         // psia
    double outsideInletT = 0.0;           // F
    double outsideHumidity = 0.0;         // kg/kg for moist air
    double outsideVolumeFlow = 0.0;       // cfm, or US gpm for a coolant
    double bypassRatio = 0.0;
    int outsideFluid = -1;                // below 0 moist air, 0 to 6 a coolant
};

static_assert(offsetof(CoilMainInput, uniformInletState) == 4);
static_assert(offsetof(CoilMainInput, airInitialization) == 8);
static_assert(offsetof(CoilMainInput, printLog) == 12);
static_assert(offsetof(CoilMainInput, iterationMode) == 16);
static_assert(offsetof(CoilMainInput, target) == 24);
static_assert(offsetof(CoilMainInput, outletPressureMode) == 32);

// Switches, arrays, outside values and outside fluid back to their defaults;
// coil id, iteration mode, target, outlet-pressure mode, target selector,
// refrigerant codes and bypass ratio are kept.
void ResetCoilMainInput(CoilMainInput& input);

constexpr int kCoilRunOutputArrays = 27;
constexpr int kCoilRunOutputExtraArrays = 6;

// Per-section arrays of the run output, by their position (English units).
namespace CoilRunOut {
enum : int {
    OutletT = 0,               // F
    OutletX = 1,
    OutletP = 2,               // psia
    Charge = 3,                // lbm
    Volume = 4,                // ft3, refrigerant side
    OutletSatDifference = 5,   // saturation temperature at the outlet minus the outlet temperature, F
    Heat = 6,                  // Btu/h given up by the refrigerant
    VapourShare = 7,           // of the section's zone lengths
    LiquidShare = 8,
    PressureDrop = 9,          // psi
    WetShare = 10,             // wet / (wet + dry) length
    PressureDropCoeff = 11,    // psi / (lbm/h)^2
    ZoneEffectiveness = 12,    // 12, 13, 14: vapour, two-phase, liquid
    SectionEffectiveness = 15,
    ZoneHeatPerDegree = 16,    // 16, 17, 18: Btu/(h F) per unit zone share
    SectionHeatPerDegree = 19, // Btu/(h F)
    VapourBoundaryH = 20,      // Btu/lbm, the caller's datum correction
    LiquidBoundaryH = 21,
    ZoneCharge = 22,           // 22, 23, 24: lbm per unit zone share
    ChargeOutsideZones = 25,   // lbm the three zone charges do not cover
    LengthShare = 26,          // of the coil's whole tube length
};
}  // namespace CoilRunOut

// The last six per-section arrays (SI), by their position.
namespace CoilRunExtra {
enum : int {
    LastAirCoeff = 0,
    SinglePhaseAirCoeff = 1,   // single-phase region (condenser) or wet surface (evaporator)
    ZoneUA = 2,                // 2, 3, 4: vapour, two-phase, liquid
    AirConductance = 5,
};
}  // namespace CoilRunExtra

// Coil values, by their position in CoilMainOutput::values.
namespace CoilRunValue {
enum : int {
    InletSaturation = 1,       // F; psia for a condenser iterating its inlet pressure
    MassFlow = 2,              // lbm/h, section 0
    OutsideOutletT = 3,        // F, after the bypass mix
    OutsideOutletW = 4,        // humidity ratio after the bypass mix
    OutsideDP = 5,             // inH2O for moist air, kPa for a coolant
    SensibleHeatRatio = 6,
    OutsideDPCoeff = 7,        // per (lbm/h)^2
    OutsideCp = 8,             // Btu/(lbm F)
};
}  // namespace CoilRunValue

struct CoilMainOutput {
    double arrays[kCoilRunOutputArrays][kCoilRunSections] = {};
    // Coil values 1 to 8 at positions 1 to 8; position 0 is not used. The
    // sensible heat ratio (6) is 1 unless a run computes it.
    double values[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    double extra[kCoilRunOutputExtraArrays][kCoilRunSections] = {};
};

// Rates the built coil of input.coilId once (or, for a coil of one section
// with iteration mode 1 to 6, iterates one inlet value of section 0 to the
// target) and fills the output. folder: the install folder of the property
// tables. 0, or -1 after an error row; a failed run leaves the output as far
// as it got.
int CondMain(const std::string& folder, const CoilMainInput& input, CoilMainOutput& output);

// The iteration's context: what the residual needs between solves.
struct CoilIterContext {
    int coilId = 0;
    int mode = 0;
    double target = 0.0;
    double Tin = 0.0, RHin = 0.0;    // outside inlet, C and 0..1
    double Tout = 0.0, RHout = 0.0;  // outside outlet of the last solve
    double V = 0.0;                  // outside volume flow through the coil, m3/s
    std::uint8_t evaporator = 0;
    int selector = 0;                // 0 mass flow, 1 inlet saturation temperature, 2 inlet pressure
    double scale = 0.0;
};

// Residual of the iteration: x into section 0's iterated inlet value, one
// circuitry solve, the scaled deviation from the target.
double IterWholeCoil(double x, void* context);
