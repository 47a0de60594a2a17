/*
 * Turns a coil's parameter records into one line of circuitry text and hands control to the
 * FTCoil003 set-up. The constructors only register records and a type number; the work is done in
 * LetCoefficients, which checks the step and row counts, raises the segment count if needed, fills
 * circuitry_ and then calls the base. FTCoil006 puts a coolant check and its tube-side settings in
 * front of that same path.
 */
#include "components/hx/FTCoilGenerated.h"

#include "base/ErrLog.h"
#include "components/hx/CoilBuilderText.h"
#include "components/refrigerant/RefrigerantUnits.h"


namespace {

constexpr const char* kPattern =
    "flow pattern-> 1: counter flow; -1: parallel flow; 0: crosse flow; step %; in condenser mode";

}  // namespace

namespace hx {

// The position of each number carries its meaning, so the order here must not change. The loop
// covers the whole array, giving 5 + 5 * 3 = 20 integers whatever steps says.
std::string StepCircuitryText(int evapOrCond, int rows, int segments, int steps, int layout,
                              const std::array<CircuitStep, 5>& stepList)
{
    CoilBuilderText t;
    t.Int(evapOrCond).Int(rows).Int(segments).Int(steps).Int(layout);
    for (const CircuitStep& s : stepList) t.Int(s[0]).Int(s[1]).Int(s[2]);
    return "F," + t.Finish();
}

}  // namespace hx

// ---- FTCoil004 ----------------------------------------------------------------------------

FTCoil004::FTCoil004()
{
    TypeID = kTypeNumber;
    UseRecords(kParameters, kVariables);
    static constexpr hx::ParamRow kRows[] = {
        {Dummy, 's', "Dummy", "input N directly"},
        {SEGNUM, 'i', "SEGNUM", "segment number of each tube"},
        {STEPNUM, 'i', "STEPNUM",
         "number of steps in the coil, <= 5; note: step counted from condenser refr flow direction"},
        {STAGGERED, 'i', "STAGGERED", "0=INLINE LAYOUT; 1=STAGGERED LAYOUT"},
    };
    for (const hx::ParamRow& r : kRows) P(r.Index).Define(r.Kind, kNoUnit, r.Key, r.Description);
    // Each step owns three consecutive records from 39 + 3k: step 2 has 45, 46 and 47, and step 4
    // ends at 53, the last of the 54. The enum must keep this spacing.
    for (int k = 0; k < kSteps; ++k) {
        const int first = CIRCNUM0 + 3 * k;
        P(first).Define('i', kNoUnit, hx::NumberedText("CIRCNUM%", k), hx::NumberedText("number of circuits in step %", k));
        P(first + 1).Define('i', kNoUnit, hx::NumberedText("TUBNUM%", k),
                            hx::NumberedText("number of tubes, at front row, per circ, in step %", k));
        P(first + 2).Define('i', kNoUnit, hx::NumberedText("PATTERN%", k), hx::NumberedText(kPattern, k));
    }
}

std::string FTCoil004::GetTitle() const { return "HEX\tSEGMENT-TO-SEGMENT FIN-TUBE COIL MODEL"; }

// Each division truncates: 3 steps and 4 rows give 33, then 8, then 4. Large counts can give 0,
// and a zero argument would divide by zero, so callers check first.
int FTCoil004::MinimumSegments(int steps, int rows)
{
    return ((100 / steps) / rows) / 2;
}

int FTCoil004::LetCoefficients()
{
    const int steps = P(STEPNUM).IntValue;
    const int rows = P(ROWNUM).IntValue;
    // Both divide the segment count below; an unset record holds -995.
    if (steps <= 0 || rows <= 0) {
        GetLog().RaiseError("FTCoil004::LetCoefficients", "STEPNUM and ROWNUM must be above 0");
        return -1;
    }
    const int least = MinimumSegments(steps, rows);
    // An unset SEGNUM is negative and is raised here too. Both number fields are written so that
    // they agree. The raised value stays in the record and is not lowered when a later call needs
    // less.
    if (P(SEGNUM).IntValue < least) {
        P(SEGNUM).IntValue = least;
        P(SEGNUM).Value = least;
    }
    std::array<hx::CircuitStep, kSteps> stepList{};
    for (int k = 0; k < kSteps; ++k) {
        const int first = CIRCNUM0 + 3 * k;
        stepList[static_cast<std::size_t>(k)] = {P(first).IntValue, P(first + 1).IntValue, P(first + 2).IntValue};
    }
    circuitry_ = hx::StepCircuitryText(P(Evap_or_Cond).IntValue, rows, P(SEGNUM).IntValue, steps,
                                       P(STAGGERED).IntValue, stepList);
    coil_.LetCircuitryMode(1);
    // circuitry_ is already filled, so CircuitryText() answers for the present parameters during
    // this call. The status is held back so that the bypass reset runs even after a failure.
    const int status = FTCoil003::LetCoefficients();
    // A generated coil takes the whole air flow.
    coil_.LetBypassFlowRatio(0.0);
    return status;
}

// ---- FTCoil005 ----------------------------------------------------------------------------

FTCoil005::FTCoil005() { TypeID = kTypeNumber; }

std::string FTCoil005::GetTitle() const
{
    return "HEX\tSEGMENT-TO-SEGMENT FIN-TUBE COIL MODEL W SUBCOOLING OR SUPERHEAT CURVE-FITS";
}

// ---- FTCoil006 ----------------------------------------------------------------------------

FTCoil006::FTCoil006()
{
    TypeID = kTypeNumber;
    P(COOLID).Define('i', kNoUnit, "COOLID",
                     "coolant id, 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  "
                     "chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water "
                     "mixture ");
}

std::string FTCoil006::GetTitle() const { return "HEX\tSEGMENT-TO-SEGMENT FIN-TUBE COIL MODEL W COOLANT-TO-AIR"; }

int FTCoil006::LetCoefficients()
{
    const int id = P(COOLID).IntValue;
    // Only a liquid coolant can run in coolant-tube mode: air (0) or a
    // refrigerant (-1, -2) would reach the coil model as a code it has no
    // tables for.
    if (id < 1 || id > 7) {
        GetLog().RaiseError("FTCoil006::LetCoefficients", "COOLID must be a coolant id 1 to 7");
        return -1;
    }
    // Both settings must stand before the base call, which sets the coil up with them.
    SubstanceCode0 = id;
    coil_.CoolantTubes = 1;
    return FTCoil004::LetCoefficients();
}

int FTCoil006::SelfGuess()
{
    // The base guesses come first so that the liquid ones have the last word; the base status is
    // returned.
    const int r = FTCoil004::SelfGuess();
    GuessLiquidTubes();
    return r;
}

