/*
 * Sets up and updates detailed coil models whose segments see a tank wall or tank water instead of
 * an air stream. The classes reuse a fin-and-tube base, so a build lends the coolant record to the
 * base as a fin code, lets it write its geometry text and then puts the coolant back. Circuitry
 * comes from a file, from steps or from a generated uniform layout, and has to be chosen before
 * the base build starts. The node coils then finish in FinishTankSetup, which assigns segment
 * heights before it forms the nodes. Run events repeat the coolant exchange, since they write the
 * geometry again.
 */
#include "components/hx/WrapTankCoil.h"

#include <sstream>

#include "base/ErrLog.h"
#include "base/TextReaders.h"
#include "coil/CoilHandles.h"
#include "coil/gCoil.h"
#include "components/hx/CoilBuilderText.h"
#include "components/refrigerant/RefrigerantUnits.h"

namespace {

constexpr const char* kCoolantIds =
    "coolant id, 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  chloride-water; 5: "
    "calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water mixture ";
// The coil model counts the tank fluids from one lower, so COOLID 1 reaches it as 0 and 7 as 6.
constexpr int kLastCoolant = 7;

}  // namespace

namespace hx {

// The row indexes are used unchecked, so a class with more records than its base must call
// UseRecords first, as the constructors below do.
void DefineParamRows(std::span<Parameter> params, std::span<const ParamRow> rows)
{
    for (const ParamRow& r : rows) params[static_cast<std::size_t>(r.Index)].Define(r.Kind, kNoUnit, r.Key, r.Description);
}

// Redefines records the base constructor has already described. A derived constructor runs later
// and can redefine them once more, as SubTankCoil001 does for its fin records.
void DefineTankWallRecords(std::span<Parameter> params, bool tubeRecords)
{
    static constexpr ParamRow kRows[] = {
        {WrapTankCoil001::COOLID, 'i', "COOLID", kCoolantIds},
        {WrapTankCoil001::CONTACTWID, 'd', "CONTACTWID", "single tube and tank wall contact width [in]"},
        {WrapTankCoil001::TANKWALLTH, 'd', "TANKWALLTH", "tank wall thickness [in]"},
        {WrapTankCoil001::TANKCONDUCT, 'd', "TANKCONDUCT", "Tank wall material conductance, [Btu/hr-ft-F]"},
        {WrapTankCoil001::RES_MUL_C, 'd', "RES_MUL_C", "Tube wall resistance multiplier for subcooler [-]"},
        {WrapTankCoil001::RES_MUL_S, 'd', "RES_MUL_S", "Tube wall resistance multiplier for condenser [-]"},
        {WrapTankCoil001::Ratio_Ai, 'd', "Ratio_Ai", "Ratio of tube surface for heat transfer [-]"},
        {WrapTankCoil001::Dummy30, 'd', "Dummy", "Not used for wrapped tank coil"},
        {WrapTankCoil001::Dummy31, 'd', "Dummy", "Not used for wrapped tank coil"},
    };
    static constexpr ParamRow kTubeRows[] = {
        {WrapTankCoil001::PWet, 'd', "PWet", "wetted perimeter [in]"},
        {FTCoil003::TUBEID, 'd', "TUBEID", "Tube diameter of cross-sectional flow area, [in]"},
        {FTCoil003::TUBOD, 'd', "TUBOD", "Tube outside diameter, [in]"},
    };
    DefineParamRows(params, kRows);
    if (tubeRecords) DefineParamRows(params, kTubeRows);
}

void DefineTankWaterVariable(SolvVariable& v)
{
    v.Define('i', refrigerant::Unit(33), "TI_FLD", "average tank water temperature [F]");
    v.SetBounds(false, -1000.0, 2000.0, 0.1);
}

bool CoolantIdValid(ErrLog& log, const char* location, const char* key, int id)
{
    if (id >= 0 && id <= kLastCoolant) return true;
    log.RaiseError(location, std::string(key) + " " + std::to_string(id) + " is no coolant id 0 to 7");
    return false;
}

}  // namespace hx

// ---- WrapTankCoil001 ----------------------------------------------------------------------

WrapTankCoil001::WrapTankCoil001()
{
    TypeID = kTypeNumber;
    hx::DefineTankWallRecords(params_, true);
    hx::DefineTankWaterVariable(V(TI_FLD));
    // Every segment sees its own boundary: results of circuits marked equal
    // must not be copied from one another.
    runSwitches_[0] = 0;
}

std::string WrapTankCoil001::GetTitle() const { return "HEX\tSEG-TO-SEG WRAP-TANK COIL W 1 TEMPERATURE PROFILE"; }

// Record 4 has two readers: the base needs the tank-wall code in it, the user's input keeps the
// coolant id there. The id is therefore checked and saved first, and put back before the status is
// looked at, so that a failed build leaves the input unchanged too.
int WrapTankCoil001::LetCoefficients()
{
    const int coolant = P(COOLID).IntValue;
    if (!hx::CoolantIdValid(GetLog(), "WrapTankCoil001::LetCoefficients", "COOLID", coolant)) return -1;
    // The base writes record 4 as the fin code of its geometry text.
    P(COOLID).IntValue = kTankWallCode;
    const int r = FTCoil003::LetCoefficients();
    P(COOLID).IntValue = coolant;
    coil_.LetFluidType(coolant - 1);
    coil_.FixedFluid1 = 1;
    return r;
}

int WrapTankCoil001::OnRunEvent(int event, int index, int isParameter)
{
    // Taken at every call, so that a batch change of COOLID between runs
    // is what the refreshed coil gets.
    const int coolant = P(COOLID).IntValue;
    // The same exchange as in the build: the base may write its geometry text during the event and
    // must find the tank-wall code in record 4.
    P(COOLID).IntValue = kTankWallCode;
    const int r = FTCoil003::OnRunEvent(event, index, isParameter);
    P(COOLID).IntValue = coolant;
    coil_.LetFluidType(coolant - 1);
    return r;
}

// ---- WrapTankCoil002 ----------------------------------------------------------------------

WrapTankCoil002::WrapTankCoil002()
{
    TypeID = kTypeNumber;
    // The record counts grow before the rows are defined, because indexes 36 to 40 lie beyond the
    // records of the base class.
    UseRecords(kParameters, kVariables);
    static constexpr hx::ParamRow kRows[] = {
        {IniValue, 'd', "IniValue", "Value corresponding to the initial boundary conditions"},
        {IniBoundfile, 's', "IniBoundfile", "initial boundary condition file name"},
        {EndValue, 'd', "EndValue", "Value corresponding to the end boundary conditions"},
        {EndBoundfile, 's', "EndBoundfile", "end boundary condition file name"},
        {KeyValue, 'd', "KeyValue", "key value for interpolation between IniValue and EndValue"},
    };
    hx::DefineParamRows(params_, kRows);
}

std::string WrapTankCoil002::GetTitle() const
{
    return "HEX\tSEG-TO-SEG WRAP-TANK COIL WITH INTERPOLATING TWO BOUNDARY CONDITIONS";
}

int WrapTankCoil002::LetCoefficients()
{
    // The coil has to exist before its boundary sets are filled, so a failed base build returns
    // without opening either file.
    const int r = WrapTankCoil001::LetCoefficients();
    if (r != 0) return r;
    // Without the initial set the blend starts from zero boundaries: a
    // warning on the system's log (the coil model's row goes to a log the
    // run clears), and only the end set decides the build.
    if (coil_.InitBoundarywFile(P(IniBoundfile).Description, 1) != 0)
        GetLog().RaiseWarning("WrapTankCoil002::LetCoefficients",
                              "initial boundary file \"" + P(IniBoundfile).Description +
                                  "\" not read: the blend starts from zero boundaries");
    // The second argument picks the set: 1 fills the initial one, 0 the end one.
    const int end = coil_.InitBoundarywFile(P(EndBoundfile).Description, 0);
    if (end != 0)
        GetLog().RaiseError("WrapTankCoil002::LetCoefficients",
                            "end boundary file \"" + P(EndBoundfile).Description + "\" not read");
    return end;
}

int WrapTankCoil002::UpdateModel(int pass)
{
    // The three values are read again at each update, so a KeyValue that changes between updates
    // moves the boundaries. With IniValue 0, EndValue 10 and KeyValue 2.5, a segment at 120 F in
    // the initial set and 140 F in the end set gets 120 + 20 x 0.25 = 125 F. The blend comes first
    // because the base update rates the coil with these boundaries.
    coil_.InterpolateBoundary(P(IniValue).Value, P(EndValue).Value, P(KeyValue).Value);
    return FTCoil003::UpdateModel(pass);
}

// ---- WrapTankCoil003 ----------------------------------------------------------------------

WrapTankCoil003::WrapTankCoil003()
{
    TypeID = kTypeNumber;
    UseRecords(kParameters, kTankVariables);
    // TWALLAVG takes the slot that the base constructor defined as TI_FLD, so this variable is no
    // longer the water temperature.
    SolvVariable& wall = V(TWALLAVG);
    wall.Define('t', refrigerant::Unit(33), "TWALLAVG", "Average tank wall temperature [F]; attaching tubes");
    wall.SetBounds(false, -1000.0, 2000.0, 0.1);
}

std::string WrapTankCoil003::GetTitle() const { return "HEX\tSEG-TO-SEG WRAP-TANK COIL UP TO TEN NODES"; }

bool WrapTankCoil003::UniformMode() const
{
    // The match is exact: a lower-case "n" or a padded "N" is taken as a file name. A positive
    // NumStep wins over "N".
    return P(Circuitry_file).Description == "N" && P(NumStep).IntValue <= 0;
}

int WrapTankCoil003::BuildUniformCoil(const char* where)
{
    // FINLEN counts the segments per node here. The node count is checked
    // already; the product must stay a count the coil builder takes, so it is
    // bounded before it is formed.
    const int nodes = P(NumNode).IntValue;
    // Integer division keeps the product within the limit: if the limit were 100, 7 nodes would
    // allow 14 segments each, 98 in all. NodeCountValid must have passed before, as it rules out a
    // division by zero.
    const int most = kMaxSegmentsPerTube / nodes;
    int perNode = 0;
    // Fractions are cut off, so 3.9 gives 3 segments per node and 0.8 gives 0, which is refused.
    if (!TruncateToInt(P(FINLEN).Value, perNode) || perNode < 1 || perNode > most) {
        std::ostringstream text;
        text << "FINLEN " << P(FINLEN).Value << " segments per node: 1 to " << most << " with " << nodes
             << " nodes";
        GetLog().RaiseError(where, text.str());
        return -1;
    }
    const int segments = nodes * perNode;
    // Only the first step is filled, with all TUBNUM tubes; the others stay zero.
    std::array<hx::CircuitStep, kSteps> steps{};
    steps[0] = {P(TUBNUM).IntValue, 1, 0};
    circuitry_ = hx::StepCircuitryText(P(Evap_or_Cond).IntValue, 1, segments, 1, 0, steps);
    // In mode 1 circuitry_ holds the circuitry text itself, in mode 0 the name of a file. The mode
    // must match before the build reads it.
    coil_.LetCircuitryMode(1);
    // The qualified call goes past this class's own override, which would otherwise come back here
    // without end.
    return WrapTankCoil001::LetCoefficients();
}

int WrapTankCoil003::FinishTankSetup(int build, bool uniform, bool steps)
{
    // The tube and segment counts used by the loops below come from this query, so it has to
    // follow the build.
    QueryCoil();
    if (build == 0 && uniform) {
        const bool downwards = P(Dummy30).IntValue == 1;
        for (int t = 0; t < TubeCount; ++t)
            for (int j = 0; j < SegCount; ++j) {
                // The height is that of the segment's start. Four segments give 0, 0.25, 0.5 and
                // 0.75, or 1, 0.75, 0.5 and 0.25 when numbered downwards.
                const double h = static_cast<double>(j) / SegCount;
                LetCoilSegBoundaryH(t, j, downwards ? 1.0 - h : h, CoilID);
            }
    }
    // More than five steps only mark the placement; the five are placed.
    if (build == 0 && steps) PlaceSteps();
    // The nodes are formed after the heights are set, since a segment's height decides its node.
    // Inputs are fixed only if both the build and the nodes succeeded, and a build failure takes
    // precedence in the returned status.
    const int nodes = InitializeNodes();
    if (build == 0 && nodes == 0) FixNodeInputs();
    return build != 0 ? build : nodes;
}

int WrapTankCoil003::LetCoefficients()
{
    if (!NodeCountValid("WrapTankCoil003::LetCoefficients")) return -1;
    if (UniformMode()) {
        // All tubes of an "N" coil get the same heights, so results of equal circuits may be
        // shared. The switch is set on both paths because a rebuild can change the mode.
        runSwitches_[0] = 1;
        return FinishTankSetup(BuildUniformCoil("WrapTankCoil003::LetCoefficients"), true, false);
    }
    runSwitches_[0] = 0;
    const bool steps = P(NumStep).IntValue > 0;
    if (steps) {
        circuitry_ = StepCircuitry();
        coil_.LetCircuitryMode(1);
    } else {
        circuitry_ = P(Circuitry_file).Description;
        coil_.LetCircuitryMode(0);
        // The base writes record 8 as the fin density of its geometry text.
        if (P(Evap_or_Cond).IntValue == 0) P(NumSegs).Value = 1.0;
    }
    return FinishTankSetup(WrapTankCoil001::LetCoefficients(), false, steps);
}

int WrapTankCoil003::OnRunEvent(int event, int, int isParameter)
{
    static constexpr const char* kWhere = "WrapTankCoil003::OnRunEvent";
    // This event only marks the coil for a refresh; the geometry is left alone until another event
    // arrives.
    if (event == 0 && isParameter == 1) {
        Refresh = true;
        return 0;
    }
    const int coolant = P(COOLID).IntValue;
    P(COOLID).IntValue = kTankWallCode;
    // The text must be written while record 4 still holds the tank-wall code. A failure in reading
    // it leaves a row but does not return, so that the coolant id below is restored in any case.
    geometry_ = GeometryString(1.0);
    const int strings = coil_.LetTubFinStrings(geometry_, P(RefDPheader).IntValue);
    if (strings != 0) GetLog().RaiseError(kWhere, "section geometry not read");
    const int scale = ApplyCircuitScale(kWhere);
    InitializeNodes();
    P(COOLID).IntValue = coolant;
    coil_.LetFluidType(coolant - 1);
    return strings + scale;
}

// The pass number plays no part in a node update.
int WrapTankCoil003::UpdateModel(int) { return NodeUpdate(IsEvaporator()); }

// ---- WrapTankCoil004 ----------------------------------------------------------------------

WrapTankCoil004::WrapTankCoil004()
{
    TypeID = kTypeNumber;
    P(TCLID).Define('i', kNoUnit, "TCLID",
                    "tube side coolant id- 0: air; 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: "
                    "sodium  chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl "
                    "alcohol-water mixture ");
}

std::string WrapTankCoil004::GetTitle() const
{
    return "HEX\tSEG-TO-SEG WRAP-TANK COIL UP TO TEN NODES W INTERNAL COOLANT FLOW";
}

int WrapTankCoil004::LetCoefficients()
{
    const int id = P(TCLID).IntValue;
    if (!hx::CoolantIdValid(GetLog(), "WrapTankCoil004::LetCoefficients", "TCLID", id)) return -1;
    // Unlike COOLID, the tube coolant id is handed over without subtracting one. It and the
    // coolant switch are set before the base build, which then runs with liquid in the tubes.
    SubstanceCode0 = id;
    coil_.CoolantTubes = 1;
    return WrapTankCoil003::LetCoefficients();
}

int WrapTankCoil004::SelfGuess()
{
    // The order matters: the liquid guesses have to replace those the base makes for a
    // refrigerant.
    const int r = WrapTankCoil003::SelfGuess();
    GuessLiquidTubes();
    return r;
}

// ---- SubTankCoil001 -----------------------------------------------------------------------

SubTankCoil001::SubTankCoil001()
{
    TypeID = kTypeNumber;
    // These rows take back records that WrapTankCoil001 had given tank-wall meanings, among them
    // 6, 7 and 9, which hold fin depth, thickness and conductance again.
    static constexpr hx::ParamRow kRows[] = {
        {FINLEN, 'd', "FINLEN", "round fin: diameter; rectangular: Fin Length, [in]"},
        {FINDEP, 'd', "FINDEP", "rectangular: Fin Depth, [in]; otherwise: 0.0"},
        {FINTHICK, 'd', "FINTHICK", "Fin thickness, [in]"},
        {FINDENSITY, 'd', "FINDENSITY", "Fin density, fins/foot"},
        {FINCONDUCT, 'd', "FINCONDUCT", "Fin material conductance, [Btu/hr-ft-F]"},
        {HTADJ_NAT_D, 'd', "HTADJ_NAT_D", "Natural Convection Heat Transfer Multiplier for condenser only"},
        {HTADJ_NAT_S, 'd', "HTADJ_NAT_S", "Natural Convection Heat Transfer Multiplier for Subcooler Only"},
    };
    hx::DefineParamRows(params_, kRows);
}

std::string SubTankCoil001::GetTitle() const { return "HEX\tSEG-TO-SEG TANK SUBMERGED COIL UP TO TEN NODES"; }

int SubTankCoil001::LetCoefficients()
{
    if (!NodeCountValid("SubTankCoil001::LetCoefficients")) return -1;
    // A submerged coil has no steps: its circuitry is a file or "N".
    const bool uniform = P(Circuitry_file).Description == "N";
    if (uniform) {
        runSwitches_[0] = 1;
        return FinishTankSetup(BuildUniformCoil("SubTankCoil001::LetCoefficients"), true, false);
    }
    runSwitches_[0] = 0;
    circuitry_ = P(Circuitry_file).Description;
    coil_.LetCircuitryMode(0);
    return FinishTankSetup(WrapTankCoil001::LetCoefficients(), false, false);
}
