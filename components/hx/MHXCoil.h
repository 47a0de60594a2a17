#pragma once
// The detailed microchannel coils: flat multi-port tubes with louvered
// fins, rated segment by segment through the coil link and solved on the
// three-zone reduced model with the refit of FTCoil003
// (components/hx/FTCoil.h), whose ports, 57 variables, 18 reduced variables
// and 16 (15 with HUMO fixed) equations they keep.
//
// MHXCoil003 (type 18), "HEX\tMICROCHANNEL FIN-TUBE MODEL W CIRCUITRY INPUT":
//   circuitry from the file named by record 0. Any non-zero Evap_or_Cond is
//   an evaporator (-1 has no wet-condenser meaning here). Geometry text (35
//   values and -256): FINTYP, FINLEN, FINDEP, FINTHICK, FINDENSITY,
//   FINCONDUCT, HOLENUM, TUBNUM, TUBTYP, TUBLENGTH, CASELENGTH, TUB_H,
//   TUB_W, TUBWTHICK, TUBCONDUCT, Pt, Pr, RADBEND, ROWNUM, the nine
//   multipliers, AirHTFD, Dhi, Theta, PortA, PortB, PortH, ExtFins.
//   OnRunEvent: a changed parameter (event 0, isParameter 1) only asks for a
//   refresh; every other event re-derives HUMI from a TWB input, scales the
//   five heat-transfer multipliers by the frost factor (AirHTFD while
//   0.01 < AirHTFD < 1, 17 F < TI_FLD < 47 F and RH above 0.75, else 1) and
//   hands the coil the new geometry text. While 0.01 < AirHTFD < 1 every
//   call asks for a refresh before the next solve. There is no
//   exit-temperature correction and no air bypass.
// MHXCoil004 (type 42), "HEX\tSINGLE-ROW MICROCHANNEL COIL MODEL": passes
//   generated from PASSNUM and TUBNSTEP1 .. TUBNSTEP10. One row (ROWNUM
//   within 0.001 of 1): the pass text M,Evap_or_Cond,SEGNUM,PASSNUM,
//   TUBNSTEP1..10,-256 with SEGNUM at least 50. Several rows with
//   |TUBNSTEP6 - 1| <= 2: the step text of FTCoil004 with PASSNUM steps of
//   TUBNSTEPk circuits of one front-row tube and the flow pattern
//   TUBNSTEP(k+5), k = 1 .. 5 (in-line), SEGNUM at least 50 / ROWNUM.
//   Otherwise the rows are lumped into one: FINDEP, Pr and TUB_W times
//   ROWNUM, HOLENUM the truncated ROWNUM x HOLENUM, ROWNUM 1 (the
//   parameters keep these values), pass text. ROWNUM not above 0 (or
//   unset) is refused with a row unless the coil has one row.
// MHXCoil005 (type 79), "...W SUBCOOLING OR SUPERHEAT CURVE-FITS":
//   MHXCoil004 whose record 0 CoefficientFile names a coil coefficient file
//   (CurveFitCoil.h).
//
// Parameters of MHXCoil003 (42): 0 Circuitry_file, 1-3 as FTCoil003, 4
// FINTYP (multi-louver), 5 FINLEN, 6 FINDEP of a single fin [in], 7-9 as
// FTCoil003, 10 HOLENUM ports per tube, 11 TUBNUM total tubes, 12 TUBTYP
// (-10 round, -11 rectangular, -12 triangular, -13 trapezoidal ports),
// 13-14 as FTCoil003, 15 TUB_H tube height, 16 TUB_W tube width, 17
// TUBWTHICK equivalent wall [in], 18-31 as FTCoil003, 32 AirHTFD frost
// factor, 33 Dhi port hydraulic diameter [in], 34 Theta port angle [deg],
// 35 PortA, 36 PortB, 37 PortH port dimensions [in], 38 ExtFins (0 no
// extruded fins on the boundary tubes), 39 CIRCSCALE, 40 LKTBLE, 41
// EXTSPECSTATE. Records 33 to 35 start with what FTCoil003 stored there
// (Dhi 1.0, Theta 1, PortA -5).
// MHXCoil004 and MHXCoil005 (54): 0 Dummy (CoefficientFile in MHXCoil005),
// 1-39 as MHXCoil003, 40 SEGNUM (starts at 1), 41 PASSNUM (starts at -5),
// 42-51 TUBNSTEP1 .. TUBNSTEP10, 52 LKTBLE, 53 EXTSPECSTATE.
// System files: tests/fixtures/components/MHXCoil003.sys,
// tests/fixtures/components/MHXCoil004.sys, tests/fixtures/components/MHXCoil005.sys;
// the example examples/coil-variants/refrigerant-coils.sys (MHXCoil004).

#include <string>

#include "components/hx/CurveFitCoil.h"
#include "components/hx/FTCoil.h"

class MHXCoil003 : public FTCoil003 {
public:
    static constexpr int kTypeNumber = 18;
    static constexpr int kParameters = 42;
    // The records that differ from FTCoil003 by place or meaning.
    enum MicroParam : int {
        TUB_H = 15, TUB_W = 16, Dhi = 33, Theta, PortA, PortB, PortH, ExtFins, MHX_CIRCSCALE, MHX_LKTBLE,
        MHX_EXTSPECSTATE
    };

    MHXCoil003();

    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    std::string GetTitle() const override;
    std::string GeometryString(double frost) const override;

    const std::string& GetGeometryText() const { return geometry_; }

protected:
    // Records of the look-up switch and the specified exit state (they move
    // in MHXCoil004).
    int lookupRecord_ = MHX_LKTBLE;
    int stateRecord_ = MHX_EXTSPECSTATE;
};

class MHXCoil004 : public MHXCoil003 {
public:
    static constexpr int kTypeNumber = 42;
    static constexpr int kParameters = 54;
    static constexpr int kSteps = 10;
    enum PassParam : int {
        Dummy = 0, SEGNUM = 40, PASSNUM, TUBNSTEP1, TUBNSTEP2, TUBNSTEP3, TUBNSTEP4, TUBNSTEP5, TUBNSTEP6,
        TUBNSTEP7, TUBNSTEP8, TUBNSTEP9, TUBNSTEP10, PASS_LKTBLE, PASS_EXTSPECSTATE
    };
    // How the circuitry text is written.
    enum class Form { Passes, Steps, Lumped };

    MHXCoil004();

    int LetCoefficients() override;
    std::string GetTitle() const override;

    // The circuitry text and form of the last LetCoefficients.
    std::string CircuitryText() const override { return circuitry_; }
    Form GetForm() const { return form_; }

protected:
    std::string circuitry_;
    Form form_ = Form::Passes;
};

class MHXCoil005 final : public CurveFitCoil<MHXCoil004> {
public:
    static constexpr int kTypeNumber = 79;
    MHXCoil005();
    std::string GetTitle() const override;
};
