#pragma once
// The refrigerant coils wrapped around the outside of a water storage tank
// (and the coil submerged in one): tubes in contact with the tank wall,
// rated segment by segment by the detailed coil model, whose every segment
// has the tank wall at its boundary temperature as its outside instead of
// an air stream. They keep the ports, the 57 variables, the 16 equations
// (15 with HUMO fixed), the reduced model and the refit of FTCoil003
// (components/hx/FTCoil.h); the tank water is the outside fluid, a coolant
// chosen by COOLID. The base's fin-and-tube geometry text is written with
// the fin code 202 (tank wall; 205 for Evap_or_Cond -1), so that several
// fin and air-side positions carry tank-wall values:
//   4 COOLID coolant of the tank (0 .. 7: 1 water, 2 propylene glycol, 3
//     ethylene glycol, 4 sodium chloride, 5 calcium chloride, 6 methyl
//     alcohol, 7 ethyl alcohol, each in water; others refused with a row),
//   6 CONTACTWID tube-to-wall contact width [in], 7 TANKWALLTH wall
//   thickness [in], 9 TANKCONDUCT wall conductivity [Btu/h ft F], 14 PWet
//   wetted perimeter [in], 15 TUBEID flow-area diameter [in], 16 TUBOD
//   [in], 23 RES_MUL_C and 26 RES_MUL_S tube-wall resistance multipliers of
//   the subcooler and the condenser, 29 Ratio_Ai share of the tube surface
//   that transfers heat, 30 and 31 Dummy.
// Variable 15 TI_FLD is the average tank water temperature [F]. The first
// coil-run switch is off: circuits marked equal still see their own
// boundaries, so their results are never copied from one another.
//
// WrapTankCoil001 (type 68), "HEX\tSEG-TO-SEG WRAP-TANK COIL W 1 TEMPERATURE
//   PROFILE": circuitry from the file of record 0; the boundaries are what
//   the circuitry file gave.
// WrapTankCoil002 (type 69), "...WITH INTERPOLATING TWO BOUNDARY
//   CONDITIONS": parameters 36 IniValue, 37 IniBoundfile, 38 EndValue, 39
//   EndBoundfile, 40 KeyValue (41 parameters). Two boundary files fill the
//   coil's initial and end sets (a bad initial file leaves only its row; a
//   bad end file fails the build); before every outer update the segment
//   boundaries are the initial set for KeyValue on the initial side of
//   IniValue, the end set at or beyond EndValue, and between them
//   v_ini + (v_end - v_ini) (KeyValue - IniValue) / (EndValue - IniValue).
// WrapTankCoil003 (type 74), "...UP TO TEN NODES": the tank-node coil
//   (components/hx/TankNodeCoil.h), 69 parameters and 130 variables,
//   variable 15 TWALLAVG the mean boundary temperature of the segments in
//   the nodes [F]. Circuitry from a file, from NumStep (1 .. 5) steps
//   (text F,Evap_or_Cond,1,NumSegs,NumStep,0, then iCIRC,TUB,-1 of the five
//   steps, -256, tubes placed from UP down to BOT circuit by circuit), or,
//   with record 0 exactly "N" and no steps, TUBNUM one-tube circuits of
//   NumNode x int(FINLEN) segments each, segment j of every tube at height
//   j / segments (1 - j / segments with record 30 set to 1).
// WrapTankCoil004 (type 112, "...W INTERNAL COOLANT FLOW"): WrapTankCoil003
//   with a liquid coolant in the tubes, record 3 TCLID (0 .. 7 as COOLID).
// SubTankCoil001 (type 117, "HEX\tSEG-TO-SEG TANK SUBMERGED COIL UP TO TEN
//   NODES"): a finned or bare coil submerged in the tank; records 5 to 9
//   are fin parameters again (23 HTADJ_NAT_D, 26 HTADJ_NAT_S natural
//   convection multipliers), file or "N" circuitry, no steps.
// System files: tests/fixtures/components/WrapTankCoil001.sys,
// tests/fixtures/components/WrapTankCoil002.sys,
// tests/fixtures/components/WrapTankCoil003.sys,
// tests/fixtures/components/WrapTankCoil004.sys,
// tests/fixtures/components/SubTankCoil001.sys (and examples/wraptank/).

#include <span>
#include <string>

#include "components/hx/FTCoil.h"
#include "components/hx/FTCoilGenerated.h"
#include "components/hx/TankNodeCoil.h"

namespace hx {

// Each row's record (no unit) in `params`.
void DefineParamRows(std::span<Parameter> params, std::span<const ParamRow> rows);
// The tank-wall meanings of the fin and air-side records (4, 6, 7, 9, 23,
// 26, 29, 30, 31) shared by the wrapped coils; `tubeRecords` adds 14 to 16.
void DefineTankWallRecords(std::span<Parameter> params, bool tubeRecords);
// Variable 15 as the average tank water temperature.
void DefineTankWaterVariable(SolvVariable& v);
// COOLID or TCLID within 0 .. 7, else a row under `location`.
bool CoolantIdValid(ErrLog& log, const char* location, const char* key, int id);

}  // namespace hx

class WrapTankCoil001 : public FTCoil003 {
public:
    static constexpr int kTypeNumber = 68;
    static constexpr int kTankWallCode = 202;
    enum TankParam : int {
        COOLID = 4, CONTACTWID = 6, TANKWALLTH = 7, TANKCONDUCT = 9, PWet = 14, RES_MUL_C = 23, RES_MUL_S = 26,
        Ratio_Ai = 29, Dummy30 = 30, Dummy31 = 31
    };

    WrapTankCoil001();
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    std::string GetTitle() const override;
    // The tank's mean water temperature (variable 15) bounds nothing: a
    // coil may leave colder than the mean where the water beside its exit
    // is colder. The coils whose boundaries are node temperatures check
    // against the coldest (hottest) node in use (TankNodeCoil).
    void CheckSolvedState(int) override {}
};

class WrapTankCoil002 final : public WrapTankCoil001 {
public:
    static constexpr int kTypeNumber = 69;
    static constexpr int kParameters = 41;
    enum BoundaryParam : int { IniValue = 36, IniBoundfile, EndValue, EndBoundfile, KeyValue };

    WrapTankCoil002();
    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    std::string GetTitle() const override;
};

class WrapTankCoil003 : public TankNodeCoil<WrapTankCoil001, 36> {
public:
    static constexpr int kTypeNumber = 74;
    static constexpr int kParameters = 69;
    enum : int { TWALLAVG = 15 };

    WrapTankCoil003();
    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    std::string GetTitle() const override;

    // The "N" coil: TUBNUM one-tube circuits of NumNode x int(FINLEN)
    // segments, built through the tank-wall build; its status.
    int BuildUniformCoil(const char* where);

protected:
    // "N" mode: record 0 exactly "N" and no steps.
    bool UniformMode() const;
    // Steps 4 to 6 of the set-up after a build of status `build`: coil
    // counts, the heights of an "N" coil (`uniform`) or of the steps
    // (`steps`), the node bands. The build status, else the node status.
    int FinishTankSetup(int build, bool uniform, bool steps);
};

class WrapTankCoil004 final : public WrapTankCoil003 {
public:
    static constexpr int kTypeNumber = 112;
    enum : int { TCLID = 3 };

    WrapTankCoil004();
    int LetCoefficients() override;
    // The liquid guesses of a coolant in the tubes after the base's.
    int SelfGuess() override;
    std::string GetTitle() const override;

protected:
    // A coolant has no saturation: its inlet is always taken by its
    // pressure, as a supercritical one (TSIN holds the inlet pressure).
    double CriticalPressure() const override { return 0.0; }
};

class SubTankCoil001 final : public WrapTankCoil003 {
public:
    static constexpr int kTypeNumber = 117;
    enum : int { HTADJ_NAT_D = 23, HTADJ_NAT_S = 26 };

    SubTankCoil001();
    int LetCoefficients() override;
    std::string GetTitle() const override;
};
