#pragma once
// The fin-and-tube coils whose circuitry is generated from parameters
// instead of read from a circuitry file. Each keeps the ports, the 57
// variables, the 16 (15 with HUMO fixed) equations, the reduced model and
// the refit of FTCoil003 (components/hx/FTCoil.h).
//
// FTCoil004 (type 47), "HEX\tSEGMENT-TO-SEGMENT FIN-TUBE COIL MODEL":
//   up to five steps (groups of parallel circuits in series along the
//   refrigerant, counted in the condenser's flow direction), each with its
//   circuits, front-row tubes per circuit and flow pattern (1 counter, -1
//   parallel, 0 cross flow). LetCoefficients raises SEGNUM to at least
//   ((100 / STEPNUM) / ROWNUM) / 2 (integer division) and hands the coil
//   builder the step text
//     F,Evap_or_Cond,ROWNUM,SEGNUM,STEPNUM,STAGGERED,
//       CIRCNUM0,TUBNUM0,PATTERN0, ... ,CIRCNUM4,TUBNUM4,PATTERN4,-256
//   (always all five steps). STEPNUM or ROWNUM not above 0 (or unset) is
//   refused with a row before anything is built. The air bypass of
//   FTCoil003 is not used: the coil always sees the whole air flow.
// FTCoil005 (type 78), "...W SUBCOOLING OR SUPERHEAT CURVE-FITS": FTCoil004
//   whose record 0 CoefficientFile names a coil coefficient file; with
//   SPEC_EXT fixed the exit state follows its fits (CurveFitCoil.h).
// FTCoil006 (type 88), "...W COOLANT-TO-AIR": FTCoil004 with a liquid
//   coolant in the tubes. Record 3 COOLID (1 water, 2 propylene glycol, 3
//   ethylene glycol, 4 sodium chloride, 5 calcium chloride, 6 methyl
//   alcohol, 7 ethyl alcohol, each in water) is the side-0 substance; any
//   other value (0 air, -1 and -2 refrigerants, unset 0) is refused with a
//   row. The header drop still takes the real value of record 3 as its
//   reference flow (1 lb/h unless a real value is given). A coolant has no
//   saturation, so its inlet counts as supercritical and TSIN holds the
//   inlet pressure: rows 1 and 2 read PIN = TSIN and POUT = TSIN - DP_R -
//   DPheader; SPEC_EXT is the coolant's exit temperature [F]. Evap_or_Cond
//   0 makes a heating coil (the coolant gives the heat), 1 or 2 a cooling
//   coil whose fins may run wet (chilled water).
//
// Parameters (54): 0 Dummy (text, not used; CoefficientFile in FTCoil005),
// 1-35 those of FTCoil003 (3 is COOLID in FTCoil006), 36 SEGNUM segments
// per tube, 37 STEPNUM steps (1 .. 5), 38 STAGGERED (0 in-line, 1
// staggered), 39-53 CIRCNUMk, TUBNUMk, PATTERNk for steps k = 0 .. 4.
// System files: tests/fixtures/components/FTCoil004.sys,
// tests/fixtures/components/FTCoil005.sys, tests/fixtures/components/FTCoil006.sys,
// tests/fixtures/components/FTCoil006-chilled.sys; the examples
// examples/coil-variants/refrigerant-coils.sys (FTCoil005), hot-water-coil.sys
// and chilled-water-coil.sys (FTCoil006).

#include <array>
#include <string>

#include "components/hx/CurveFitCoil.h"
#include "components/hx/FTCoil.h"

namespace hx {

// One parameter record as a constructor of the family registers it (no
// unit: units are stated in the descriptions).
struct ParamRow {
    int Index;
    char Kind;
    const char* Key;
    const char* Description;
};

// One step of a generated circuitry: circuits, front-row tubes per circuit,
// flow pattern.
using CircuitStep = std::array<int, 3>;

// The coil builder's step circuitry text (see FTCoil004 above).
std::string StepCircuitryText(int evapOrCond, int rows, int segments, int steps, int layout,
                              const std::array<CircuitStep, 5>& stepList);

}  // namespace hx

class FTCoil004 : public FTCoil003 {
public:
    static constexpr int kTypeNumber = 47;
    static constexpr int kParameters = 54;
    static constexpr int kSteps = 5;
    enum GeneratedParam : int {
        Dummy = 0, SEGNUM = 36, STEPNUM, STAGGERED, CIRCNUM0, TUBNUM0, PATTERN0, CIRCNUM1, TUBNUM1, PATTERN1,
        CIRCNUM2, TUBNUM2, PATTERN2, CIRCNUM3, TUBNUM3, PATTERN3, CIRCNUM4, TUBNUM4, PATTERN4
    };

    FTCoil004();

    int LetCoefficients() override;
    std::string GetTitle() const override;

    // ((100 / steps) / rows) / 2 in integer division (steps, rows > 0).
    static int MinimumSegments(int steps, int rows);
    // The circuitry text of the last LetCoefficients.
    std::string CircuitryText() const override { return circuitry_; }

protected:
    std::string circuitry_;
};

class FTCoil005 final : public CurveFitCoil<FTCoil004> {
public:
    static constexpr int kTypeNumber = 78;
    FTCoil005();
    std::string GetTitle() const override;
};

class FTCoil006 final : public FTCoil004 {
public:
    static constexpr int kTypeNumber = 88;
    enum CoolantParam : int { COOLID = 3 };
    FTCoil006();
    int LetCoefficients() override;
    // The guesses of a single-phase coolant: liquid all through the coil,
    // TSIN at the inlet pressure.
    int SelfGuess() override;
    std::string GetTitle() const override;

protected:
    // A coolant has no saturation: its inlet is always taken by its
    // pressure, as a supercritical one.
    double CriticalPressure() const override { return 0.0; }
};
