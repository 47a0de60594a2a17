/*
 * Couples a detailed coil simulation to an equation solver through a reduced model with one set of
 * coefficients per section. BuildCoil creates the coil and its sections with starting
 * coefficients, and until it has run the section list is empty. The solver then writes its
 * unknowns into the sections, and the residual and partial pushes load one section at a time into
 * the model and copy its rows out. RunCoil works the other way: it turns the current section
 * values into a run input, runs the simulation and refits the coefficients from the output. The
 * model holds one loaded section, so a row calculation has to follow the load of its own section.
 */
#include "coil/CoilWrapper.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

#include "base/DebugFlag.h"
#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "base/ResidualVector.h"
#include "base/UnitConstants.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRunHandles.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrPropBase001.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

// The next coil id the links hand out.
int NextCoilId = gCoil_Wrapper::kFirstCoilId;
// The constant exists so that the registration runs during static initialization. The callback
// puts the counter back to its first value, so ids repeat after a reset.
const int kResetCoilIds = RegisterStateReset([] { NextCoilId = gCoil_Wrapper::kFirstCoilId; });

// The section flow of a section that is not fed.
constexpr double kUnfedFlow = -10.0;
// With several sections, rows 0 to 8 are pushed per section and rows 9 and 10 once for the coil.
// Three sections give 9 * 3 + 2 = 29 rows.
constexpr int kReducedRowsPerSection = 9;

// Refrigerant names and their property-table codes. Spellings are compared
// exactly: only the listed cases match.
struct RefrigerantName {
    const char* Name;
    int Code;
};
// Searched from the top, and the first exact match wins. Several names may share a code, and
// AMMONIAWATER has a negative one, so the sign of a code is no error flag.
constexpr RefrigerantName kRefrigerantNames[] = {
    {"R22", 22},        {"R32", 32},         {"R123", 123},       {"R134a", 134},      {"R134A", 134},
    {"R404A", 404},     {"R404a", 404},      {"R407C", 407},      {"R407c", 407},      {"R410A", 410},
    {"R410a", 410},     {"R410A1", 4101},    {"R507A", 507},      {"R507a", 507},      {"R510a", 510},
    {"R512a", 512},     {"R152a", 152},      {"XL40", 640},       {"R454A", 640},      {"R600a", 600},
    {"R290", 290},      {"R1234yf", 1234},   {"AMMONIA", 8001},   {"AMMONIAWATER", -201},
    {"R1234ze", 12341}, {"L412", 9412},      {"R447A", 9412},     {"L41z", 9413},      {"R447B", 9413},
    {"N20b", 9200},     {"R444B", 9444},     {"DR55", 9055},      {"R452B", 9055},     {"R454B", 454},
    {"R454b", 454},     {"R455A", 455},      {"R455a", 455},      {"DR3", 9003},       {"DR93", 9093},
    {"ARM20b", 9202},   {"ARM20a", 9201},    {"ARM71a", 9711},    {"R407A", 4071},     {"R1233ZDE", 12331},
    {"CO2", 744},       {"WATER", 101},
};
constexpr int kFallbackCode = 410;
// A user fluid's code is this base plus its position in the user list: the third name gets 1002.
// Reordering that list changes the codes.
constexpr int kUserFluidCodes = 1000;

// Section values TSIN .. DP_R sit in the model's own columns; only CHARGE moves.
constexpr bool SameColumn(gCoil_Wrapper::SectionValue v, ThreePhaseState::Column c)
{
    return static_cast<int>(v) == static_cast<int>(c);
}
// Five columns are pinned at compile time, so a change to either enum that shifts one of them
// stops the build instead of sending values to the wrong column.
static_assert(SameColumn(gCoil_Wrapper::kTSIN, ThreePhaseState::kTSIN) &&
              SameColumn(gCoil_Wrapper::kMR, ThreePhaseState::kMR) &&
              SameColumn(gCoil_Wrapper::kA_V, ThreePhaseState::kA_V) &&
              SameColumn(gCoil_Wrapper::kQ_L, ThreePhaseState::kQ_L) &&
              SameColumn(gCoil_Wrapper::kDP_R, ThreePhaseState::kDP_R));

// |2 (x - previous) / (previous + x)|, 0 when x did not move.
double RelativeChange(double x, double previous)
{
    const double change = x - previous;
    // Without this exit two zeros would give 0/0. Opposite values such as 5 and -5 still divide by
    // zero, and RefitSection rejects the infinite result. A move from 100 to 110 gives 20/210,
    // about 0.095.
    if (change == 0.0) return 0.0;
    return std::fabs(2.0 * change / (previous + x));
}

// Run constants: the English-unit conversions of the run input and of the
// section conductances, and the limits of the inlet state.
constexpr double kCfmPerLbmH = 1.0 / units::rounded::kLbmhPerScfm;  // moist air
constexpr double kGpmPerLbmH = units::rounded::kGalPerFt3 / 3745.8;  // coolant
constexpr double kKPaPerPsi = units::rounded::kKPaPerPsi;
// Holds Btu per joule; the 3600 seconds of the hour sit in kPerK and kPerM2K. The factor gives
// hourly units only together with one of those divisors.
constexpr double kBtuHPerW = units::exact::kBtuPerJ;
// W/K -> Btu/h F with kBtuHPerW
constexpr double kPerK = units::exact::kRPerK / units::exact::kSecondsPerHour;
// W/m2 K -> Btu/h ft2 F with kBtuHPerW
constexpr double kPerM2K = kPerK / (units::exact::kMPerFtAsComputed * units::exact::kMPerFtAsComputed);
constexpr double kMaxInletT = 356.0;                     // F, cap of a vapour inlet
constexpr double kEvaporatorOutletDefault = 50.0;        // F, outlet saturation of a condenser run
// Counts the first run too, so at most two reruns follow it.
constexpr int kAttempts = 3;
constexpr int kBlendedArrays = 16;                       // arrays 0 .. 15; 16 is the inlet pressure
using units::kEnglish;
constexpr double kNoConcentration = -1.0;
constexpr int kPassOn = 0;

// A property answer a run can use: finite and neither a failure sentinel
// nor a no-answer value.
bool Answered(double v)
{
    // The last test is an upper bound: anything at or above the Saturation marker is refused, not
    // just the marker itself.
    return std::isfinite(v) && v != RefrPropBase001::kFailed && v < RefrPropBase001::NoAnswer::Saturation;
}

}  // namespace

gCoil_Wrapper::gCoil_Wrapper() = default;

gCoil_Wrapper::~gCoil_Wrapper()
{
    // The leading :: selects the free function, since the plain name would find the member that
    // takes no id. An object that never got an id has nothing to delete.
    if (CoilId != kUnassignedId) ::DeleteCoil(CoilId);
}

bool gCoil_Wrapper::HasSections(const char* location) const
{
    // The list is empty before the first build, after a build that failed on its circuitry and
    // after FreeArrays.
    if (!Sections.empty()) return true;
    HXErrLog.RaiseError(location, "coil not built");
    return false;
}

// ---- Build ----------------------------------------------------------------------

int gCoil_Wrapper::BuildCoil(std::uint8_t evaporator, int requestedId, const std::string& circuitry,
                             const std::string& geometry)
{
    static constexpr const char* kWhere = "gCoil_Wrapper::BuildCoil";
    Evaporator = evaporator;
    // The id is drawn once and kept over rebuilds. A negative request is used as it stands; any
    // other request is ignored in favour of the counter, so asking for 5 yields the next free
    // number.
    if (CoilId == kUnassignedId) CoilId = requestedId < 0 ? requestedId : NextCoilId++;

    // The old sections go first, so a circuitry failure below leaves an empty list that
    // HasSections refuses.
    Sections.clear();
    SectionCount = 0;
    ReducedRows = 0;
    if (StringMode == 1)
        LetCoilString(circuitry, CoilId);
    else
        LetCoilFileName(circuitry, CoilId);
    int count = 0;
    // The order matters: the section count is read only after the build has succeeded. A count
    // below 1 is refused because the length share below divides by it.
    if (::BuildCoil(CoilId) != 0 || GetCoilSectionNum(count, CoilId) != 0 || count < 1) {
        HXErrLog.RaiseError(kWhere, "circuitry build");
        return -1;
    }
    SectionCount = count;

    // Failures are counted rather than returned at once. The other sections still get their
    // geometry, and the object is fully set up before -1 is returned at the end.
    int geometryFailures = 0;
    for (int s = 0; s < SectionCount; ++s)
        if (LetCoilTubFinString(geometry, CoilId, s) != 0) ++geometryFailures;

    GetCoilFrontArea(FrontArea, CoilId);
    GetCoilSurfaceArea(PrimarySurface, SecondarySurface, CoilId);
    // The outcome is remembered and reported last. The starting charges below use InnerVolume even
    // if this read failed.
    const bool volumeRead = GetCoilInnerVolume(InnerVolume, CoilId) == 0;

    // LoadNodes writes one node per section, so the node storage has to follow the new section
    // count.
    AllocateNodes(SectionCount);
    Sections.assign(static_cast<std::size_t>(SectionCount), Section{});
    // Fresh solving values also drop the solver indices of an earlier build, so these have to be
    // assigned again after a rebuild.
    FluidFlow = FluidDP = FluidExitT = FluidInletT = SolvingValue{};
    // A single section pushes the model's full row set. Otherwise the count is nine per section
    // plus the two coil rows: 20 for two sections.
    ReducedRows = SectionCount == 1 ? kRows : kReducedRowsPerSection * SectionCount + 2;

    const bool evap = Evaporator != 0;
    // These are starting values that serve until the first accepted refit. The evaporator flag
    // changes only the four effectiveness guesses.
    for (Section& s : Sections) {
        ThreePhaseCoefficients& c = s.Coefficients;
        c.eps_V = evap ? 2.0 : 1.2;
        c.eps_TP = evap ? 2.0 : 0.9;
        c.eps_L = evap ? 2.0 : 0.6;
        c.eps_1 = evap ? 2.0 : 0.7;
        c.UA_V = c.UA_TP = c.UA_L = c.UA_1 = 10000.0;
        c.k_R = c.k_F = 1e-20;
        c.dh_V = c.dh_L = 0.0;
        c.cp_F = 0.2401;
        // The three starting charges stand in the ratio 1 : 8 : 100 and use the inner volume of
        // the whole coil, not a section's share of it.
        c.M_V = InnerVolume * 0.6243;
        c.M_TP = InnerVolume * 4.9944;
        c.M_L = InnerVolume * 62.43;
        c.M_0 = 0.0;
        // Equal length shares that add up to one, for example 0.25 each for four sections. A refit
        // replaces them with the shares the run reports.
        c.phi = 1.0 / SectionCount;
        InitCoefficients(s.Backup);
        if (SpecifiedStateSwitch != 0) s.ZoneMode = SpecifiedState;
    }

    if (geometryFailures != 0) {
        HXErrLog.RaiseError(kWhere, "section geometry");
        return -1;
    }
    if (!volumeRead) {
        HXErrLog.RaiseError(kWhere, "GetCoilInnerVolume");
        return -1;
    }
    return 0;
}

// ---- Refrigerant --------------------------------------------------------------------

int gCoil_Wrapper::IdentifyRefrTables(const std::string& name, RefrPropBase001* object)
{
    // Stored before the name is looked up, so the object is kept even when the lookup fails.
    TubeFluid = object;
    // A name carried by the object wins over the name passed in.
    const std::string& fluid = object != nullptr && object->HasFluidName() ? object->GetFluidName() : name;
    for (const RefrigerantName& r : kRefrigerantNames) {
        if (fluid == r.Name) {
            TubeFluidCode = r.Code;
            return 0;
        }
    }
    const std::vector<std::string>& user = RefrDefinition.UserFluidNames();
    const auto found = std::find(user.begin(), user.end(), fluid);
    if (found != user.end()) {
        TubeFluidCode = kUserFluidCodes + static_cast<int>(found - user.begin());
        return 0;
    }
    std::cout << "Failed to Identify Refr Tables, Using R410A Instead !!!" << std::endl;
    // The code is usable even though the method returns -1: a caller may go on with the fallback
    // or treat the result as an error.
    TubeFluidCode = kFallbackCode;
    return -1;
}

// ---- Sections into the model ------------------------------------------------------------

ThreePhaseState gCoil_Wrapper::SectionState(int i) const
{
    // Combines two sources: the section's own values and the four outside-fluid values shared by
    // the sections. The index is not checked here, so the caller must pass a valid one.
    const Section& s = Sections[i];
    ThreePhaseState state;
    for (int k = 0; k < kSectionValues; ++k) state[StateColumn(k)] = s.Values[k].Value;
    state.TI_FLD = FluidInletT.Value;
    state.m_F = FluidFlow.Value;
    state.DP_FLD = FluidDP.Value;
    state.TO_FLD = FluidExitT.Value;
    return state;
}

void gCoil_Wrapper::LoadForRows(int i)
{
    Section& s = Sections[i];
    // The forced mode is written back into the section, so it outlasts this load. The model's
    // ZoneMode must be taken after this line.
    if (CoolantTubes != 0) s.ZoneMode = -1;
    ZoneMode = s.ZoneMode;
    Scratch = SectionState(i);
    LetStates(Scratch);
    LetParameters(s.Coefficients);
}

// The checked way into LoadForRows for callers that pass an index from outside. It raises no error
// itself; the callers add the message with their own location.
int gCoil_Wrapper::LoadSection(int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= Sections.size()) return -1;
    LoadForRows(i);
    return 0;
}

void gCoil_Wrapper::LoadNodes()
{
    // A single section needs no nodes, because its full row set already includes the coil-level
    // rows.
    if (Sections.size() < 2) return;
    for (std::size_t i = 0; i < Sections.size(); ++i) {
        const Section& s = Sections[i];
        LetNode(static_cast<int>(i), s.Values[kMR].Value, s.Values[kHIN].Value, s.Values[kHOUT].Value);
    }
}

// ---- Rows -------------------------------------------------------------------------------

int gCoil_Wrapper::PushResiduals(ResidualVector& residuals)
{
    if (!HasSections("gCoil_Wrapper::PushResiduals")) return -1;
    const int n = static_cast<int>(Sections.size());
    if (n == 1) return PushSectionResiduals(residuals, 0);
    // The coil-level energy row counts the heat of every section through
    // the nodes, whoever loaded the section values.
    LoadNodes();
    // A failed calculation is remembered but does not end the loop. The vector still advances by
    // the full number of equations, so later rows keep their places.
    int result = 0;
    double r = 0.0;
    for (int i = 0; i < n; ++i) {
        LoadForRows(i);
        if (CalcResiduals() != 0) result = -1;
        for (int row = 0; row < kReducedRowsPerSection; ++row) {
            GetResidual(row, r);
            residuals.SetResidual(r, 1.0);
            residuals.NextEquation();
        }
    }
    // Must come after the loop: it needs the nodes filled above and runs with the last section
    // still loaded. PushPartials follows the same row order, which has to stay in step with this
    // one.
    CalcNodeResiduals();
    for (int row : {9, 10}) {
        GetResidual(row, r);
        residuals.SetResidual(r, 1.0);
        residuals.NextEquation();
    }
    return result;
}

// Pushes the complete row set of one section, including the two rows that PushResiduals handles at
// coil level when there are several sections.
int gCoil_Wrapper::PushSectionResiduals(ResidualVector& residuals, int i)
{
    if (LoadSection(i) != 0) {
        HXErrLog.RaiseError("gCoil_Wrapper::PushSectionResiduals", "no section " + std::to_string(i));
        return -1;
    }
    const int result = CalcResiduals() == 0 ? 0 : -1;
    double r = 0.0;
    for (int row = 0; row < kRows; ++row) {
        GetResidual(row, r);
        residuals.SetResidual(r, 1.0);
        residuals.NextEquation();
    }
    return result;
}

// Scatters one model row into the solver's columns: k runs over the model's columns, while Index
// says where each value sits among the solver's unknowns. Moving on to the next equation is left
// to the caller.
void gCoil_Wrapper::PushPartialRow(PartialMatrix& partials, int i, int row) const
{
    const Section& s = Sections[i];
    double p = 0.0;
    for (int k = 0; k < kSectionValues; ++k) {
        GetPartial(row, StateColumn(k), p);
        partials.SetPartial(s.Values[k].Index, p);
    }
    GetPartial(row, ThreePhaseState::kTI_FLD, p);
    partials.SetPartial(FluidInletT.Index, p);
    GetPartial(row, ThreePhaseState::km_F, p);
    partials.SetPartial(FluidFlow.Index, p);
    GetPartial(row, ThreePhaseState::kDP_FLD, p);
    partials.SetPartial(FluidDP.Index, p);
    GetPartial(row, ThreePhaseState::kTO_FLD, p);
    partials.SetPartial(FluidExitT.Index, p);
}

int gCoil_Wrapper::PushPartials(PartialMatrix& partials)
{
    if (!HasSections("gCoil_Wrapper::PushPartials")) return -1;
    const int n = static_cast<int>(Sections.size());
    if (n == 1) return PushSectionPartials(partials, 0);
    // The energy row at the end reads its derivatives from the nodes, so they must hold the
    // current section values first.
    LoadNodes();
    int result = 0;
    for (int i = 0; i < n; ++i) {
        LoadForRows(i);
        if (CalcPartials() != 0) result = -1;
        for (int row = 0; row < kReducedRowsPerSection; ++row) {
            PushPartialRow(partials, i, row);
            partials.NextEquation();
        }
    }
    // The coil-level rows, with the coefficients of the last section.
    double dFlow = 0.0;
    double dDrop = 0.0;
    // The pressure-drop row precedes the energy row, as rows 9 and 10 do in PushResiduals.
    // Swapping them would pair derivatives with the wrong residuals.
    GetFluidDPPartials(dFlow, dDrop);
    partials.SetPartial(FluidFlow.Index, dFlow);
    partials.SetPartial(FluidDP.Index, dDrop);
    partials.NextEquation();
    double dInlet = 0.0;
    double dExit = 0.0;
    // dFlow is reused here and now holds the flow derivative of the energy row.
    GetFluidEnergyPartials(dInlet, dExit, dFlow);
    partials.SetPartial(FluidFlow.Index, dFlow);
    partials.SetPartial(FluidInletT.Index, dInlet);
    partials.SetPartial(FluidExitT.Index, dExit);
    // The energy row depends on the flow and both enthalpies of every section, so three sections
    // add nine entries to the three set above.
    for (int j = 0; j < n; ++j) {
        double dFlowJ = 0.0;
        double dIn = 0.0;
        double dOut = 0.0;
        GetNodePartials(j, dFlowJ, dIn, dOut);
        const Section& s = Sections[j];
        partials.SetPartial(s.Values[kMR].Index, dFlowJ);
        partials.SetPartial(s.Values[kHIN].Index, dIn);
        partials.SetPartial(s.Values[kHOUT].Index, dOut);
    }
    partials.NextEquation();
    return result;
}

int gCoil_Wrapper::PushSectionPartials(PartialMatrix& partials, int i)
{
    if (LoadSection(i) != 0) {
        HXErrLog.RaiseError("gCoil_Wrapper::PushSectionPartials", "no section " + std::to_string(i));
        return -1;
    }
    const int result = CalcPartials() == 0 ? 0 : -1;
    for (int row = 0; row < kRows; ++row) {
        PushPartialRow(partials, i, row);
        partials.NextEquation();
    }
    return result;
}

// ---- Refit --------------------------------------------------------------------------------

double gCoil_Wrapper::SectionDeviation(double heat, double previousHeat, double drop, double previousDrop)
{
    const double dQ = RelativeChange(heat, previousHeat);
    // Pressure drop counts a tenth as much as heat: a 20 % change in drop weighs like a 2 % change
    // in heat.
    const double dP = RelativeChange(drop, previousDrop) / 10.0;
    // std::max compares with <, which is false for NaN, so a NaN in dP would vanish behind dQ. It
    // is passed on explicitly for RefitSection to catch.
    if (std::isnan(dQ) || std::isnan(dP)) return std::nan("");
    return std::max(dQ, dP);
}

// Returns 1 when the new coefficients were taken, 0 when the change was within the limit and -1 on
// an error. factor is a reference, so a value set for one section carries over to the next ones in
// the same pass.
int gCoil_Wrapper::RefitSection(int i, const SectionResults& r, double& factor)
{
    if (i < 0 || static_cast<std::size_t>(i) >= Sections.size()) {
        HXErrLog.RaiseError("gCoil_Wrapper::RefitSection", "no section " + std::to_string(i));
        return -1;
    }
    Section& s = Sections[i];
    const double N = CircuitScale;
    // Kept so that the old coefficients can be put back if the change proves small.
    s.Backup = s.Coefficients;

    // The coefficients every zone mode takes from the results as they are.
    ThreePhaseCoefficients fresh;
    fresh.eps_V = r.ZoneEffectiveness[0];
    fresh.eps_TP = r.ZoneEffectiveness[1];
    fresh.eps_L = r.ZoneEffectiveness[2];
    fresh.eps_1 = r.Effectiveness;
    fresh.UA_V = r.ZoneUA[0];
    fresh.UA_TP = r.ZoneUA[1];
    fresh.UA_L = r.ZoneUA[2];
    fresh.UA_1 = r.UA;
    // The run is fed the flow divided by N, so its charges are multiplied by N to stand for the
    // whole coil.
    fresh.M_V = r.ZoneCharge[0] * N;
    fresh.M_TP = r.ZoneCharge[1] * N;
    fresh.M_L = r.ZoneCharge[2] * N;
    fresh.M_0 = r.RemainingCharge * N;
    // The run's drop is k (m/N)^2, which equals (k/N^2) m^2 in terms of the full flow m. With N =
    // 2, a run value of 8 becomes 2.
    fresh.k_R = r.DropPerFlowSquared / (N * N);
    fresh.k_F = r.FluidDropPerFlowSquared / (N * N);
    fresh.dh_V = r.VapourShift;
    fresh.dh_L = r.LiquidShift;
    fresh.phi = r.LengthShare;
    fresh.cp_F = r.FluidSpecificHeat;

    // A blended section moves only halfway: an old UA of 10000 and a new one of 6000 give 8000. It
    // stays in mode 0 and accepts three times the usual tolerance.
    if (s.Blend != 0) {
        s.ZoneMode = 0;
        for (int k = 0; k < ThreePhaseCoefficients::kCount; ++k)
            s.Coefficients[k] = 0.5 * (s.Coefficients[k] + fresh[k]);
        factor = 3.0;
    } else {
        // The section counts as one zone only when vapour or liquid fills more than 99.5 % of it;
        // anything less keeps the three-zone mode.
        if (r.VapourFraction > 0.995)
            s.ZoneMode = 1;
        else if (r.LiquidFraction > 0.995)
            s.ZoneMode = -1;
        else
            s.ZoneMode = 0;
        if (s.ZoneMode != 0) {
            // One zone: the section's own effectiveness and UA throughout.
            fresh.eps_V = fresh.eps_TP = fresh.eps_L = fresh.eps_1 = r.Effectiveness;
            fresh.UA_V = fresh.UA_TP = fresh.UA_L = fresh.UA_1 = r.UA;
        } else {
            // A zone the run did not see borrows its neighbour's value.
            if (fresh.eps_TP <= 0.0) fresh.eps_TP = fresh.eps_V;
            // Follows the two-phase line so that a borrowed value is passed along: with 0.7 for
            // vapour and zero for the others, both end up at 0.7. The UA lines depend on the same
            // order.
            if (fresh.eps_L <= 0.0) fresh.eps_L = fresh.eps_TP;
            if (fresh.UA_TP <= 0.0) fresh.UA_TP = fresh.UA_V;
            if (fresh.UA_L <= 0.0) fresh.UA_L = fresh.UA_TP;
        }
        s.Coefficients = fresh;
    }
    // Overrides just the mode. The coefficients above were still chosen from the fractions of the
    // run.
    if (SpecifiedStateSwitch != 0) s.ZoneMode = SpecifiedState;

    const double deviation = SectionDeviation(r.Heat, s.PreviousHeat, r.PressureDrop, s.PreviousDP);
    s.Deviation = deviation;
    // NaN compares false with any limit and would pass for a small change below, so it is turned
    // into an error first.
    if (!std::isfinite(deviation)) {
        HXErrLog.RaiseError("gCoil_Wrapper::RefitSection", "deviation of section " + std::to_string(i));
        return -1;
    }
    std::cout << "Update Dev: " << deviation << std::endl;

    // Late iterations replace the factor rather than multiply it. With a tolerance of 0.001 the
    // limit is 0.005 at iteration 40 and 0.01 at iteration 46.
    if (OuterIteration > 45)
        factor = 10.0;
    else if (OuterIteration > 35)
        factor = 5.0;
    const bool changed = deviation > factor * Tolerance;
    // On a small change the old coefficients go back, so the solver's equations do not move, and
    // the new fit waits in SetAside for KeepLastFit.
    s.HasSetAside = !changed;
    if (!changed) {
        s.SetAside = s.Coefficients;
        s.Coefficients = s.Backup;
    }
    // Updated whether or not the fit was taken, so the deviation compares one run with the run
    // before it.
    s.PreviousHeat = r.Heat;
    s.PreviousDP = r.PressureDrop;
    std::cout << std::endl;
    return changed ? 1 : 0;
}

// Takes over the fit that RefitSection had set aside. Clearing the flag makes it work once: the
// first call returns 1, and a repeat returns 0 until another refit sets a fit aside.
int gCoil_Wrapper::KeepLastFit(int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= Sections.size()) {
        HXErrLog.RaiseError("gCoil_Wrapper::KeepLastFit", "no section " + std::to_string(i));
        return -1;
    }
    Section& s = Sections[static_cast<std::size_t>(i)];
    if (!s.HasSetAside) return 0;
    s.Coefficients = s.SetAside;
    s.HasSetAside = false;
    return 1;
}

int gCoil_Wrapper::RefitSections(const std::vector<SectionResults>& results)
{
    if (results.size() != Sections.size()) {
        HXErrLog.RaiseError("gCoil_Wrapper::RefitSections", std::to_string(results.size()) + " results for " +
                                                                std::to_string(Sections.size()) + " sections");
        return -1;
    }
    // Starts at 1 for each pass and is then shared by the sections in order, so their order can
    // affect the limit that applies.
    double factor = 1.0;
    bool anyChanged = false;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const int outcome = RefitSection(static_cast<int>(i), results[i], factor);
        // Stops at the first failure; the sections before it have already been refitted.
        if (outcome < 0) return -1;
        anyChanged = anyChanged || outcome == 1;
    }
    return anyChanged ? 1 : 0;
}

// ---- Setters and getters --------------------------------------------------------------------

int gCoil_Wrapper::LetBypassFlowRatio(double ratio)
{
    BypassRatio = ratio;
    return 0;
}

int gCoil_Wrapper::LetFluidPressureHumidity(double pressure, double humidity)
{
    OutsidePressure = pressure;
    OutsideHumidity = humidity;
    return 0;
}

int gCoil_Wrapper::LetFluidBoundary(double volumeFlow, double spare, double humidity, double pressure)
{
    OutsideVolumeFlow = volumeFlow;
    SpareValue = spare;
    OutsideHumidity = humidity;
    OutsidePressure = pressure;
    return 0;
}

int gCoil_Wrapper::LetCoolantType(int index, RefrPropBase001* object)
{
    // The object is stored even if the index is then rejected; the old code stays in place in that
    // case.
    TubeFluid = object;
    if (index < 0 || index > 7) return -1;
    TubeFluidCode = index;
    return 0;
}

int gCoil_Wrapper::LetCircuitryMode(std::uint8_t mode)
{
    StringMode = mode;
    return 0;
}

// Returns the sum of the call results, so 0 also comes back when there are no sections. It uses
// the id passed in, not the object's own.
int gCoil_Wrapper::LetTubFinStrings(const std::string& geometry, int id)
{
    int sum = 0;
    for (int s = 0; s < SectionCount; ++s) sum += LetCoilTubFinString(geometry, id, s);
    return sum;
}

int gCoil_Wrapper::LetSpecifiedState(int state)
{
    // Any value outside -1 to 1 switches the override off: passing 5 restores the automatic
    // choice. Existing sections feel a change at their next refit or at a rebuild.
    const bool valid = state >= -1 && state <= 1;
    SpecifiedStateSwitch = valid ? 1 : 0;
    SpecifiedState = valid ? state : 0;
    return 0;
}

int gCoil_Wrapper::ResetSectionFlow(int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= Sections.size()) return -1;
    Sections[i].Values[kMR].Value = kUnfedFlow;
    return 0;
}

int gCoil_Wrapper::LetSolvingValues(std::span<const double> x)
{
    // A value whose index is negative or beyond x keeps what it had, so quantities the solver does
    // not own stay fixed.
    const auto take = [x](SolvingValue& v) {
        if (v.Index >= 0 && static_cast<std::size_t>(v.Index) < x.size()) v.Value = x[v.Index];
    };
    for (Section& s : Sections)
        for (SolvingValue& v : s.Values) take(v);
    take(FluidFlow);
    take(FluidDP);
    take(FluidExitT);
    // The nodes hold copies of the flows and enthalpies, which would be stale after the values
    // above changed.
    LoadNodes();
    return 0;
}

double gCoil_Wrapper::GetSHR() const { return std::min(1.0, SensibleHeatRatio); }

int gCoil_Wrapper::DeleteCoil() { return ::DeleteCoil(CoilId); }

int gCoil_Wrapper::FreeArrays()
{
    // With the list empty, rows and runs are refused until BuildCoil has filled it again.
    Sections.clear();
    return 0;
}

void gCoil_Wrapper::InitCoefficients(ThreePhaseCoefficients& c) { c = ThreePhaseCoefficients{}; }

void gCoil_Wrapper::CopyCoefficients(const ThreePhaseCoefficients& from, ThreePhaseCoefficients& to) { to = from; }

// ---- Run ------------------------------------------------------------------------------------

int gCoil_Wrapper::FillCoilInput()
{
    // Named after RunCoil because this is its first step, so errors appear under the call the user
    // made.
    static constexpr const char* kWhere = "gCoil_Wrapper::RunCoil";
    CoilMainInput& in = Input;
    in.coilId = CoilId;
    in.printLog = DebugFlag != 0 ? 1 : 0;
    in.clearPendingError = 1;
    in.evaporator = Evaporator;
    in.outsideInletT = FluidInletT.Value;
    in.outsideHumidity = OutsideHumidity;
    in.outsidePressure = OutsidePressure;
    // Only ratios strictly between 0 and 1 count. Both limits and anything outside them, or a NaN,
    // become 0.
    in.bypassRatio = BypassRatio > 0.0 && BypassRatio < 1.0 ? BypassRatio : 0.0;

    const double N = CircuitScale;
    // A negative fluid index means air: the mass flow becomes a volume flow that is also kept in
    // OutsideVolumeFlow. Other indices take the coolant conversion. Either way the run gets the
    // flow divided by N.
    if (in.outsideFluid < 0) {
        OutsideVolumeFlow = FluidFlow.Value * kCfmPerLbmH;
        in.outsideVolumeFlow = OutsideVolumeFlow / N;
    } else {
        in.outsideVolumeFlow = FluidFlow.Value * kGpmPerLbmH / N;
    }

    if (TubeFluid == nullptr) {
        HXErrLog.RaiseError(kWhere, "no tube-side fluid object");
        return -1;
    }
    const fluid::Side f(*TubeFluid, GetSubstance(), kEnglish, kNoConcentration, kPassOn);
    bool answered = true;
    // Passes the value through and only records a failure. The section is computed to its end, and
    // one test there covers its property calls.
    const auto check = [&answered](double v) {
        if (!Answered(v)) answered = false;
        return v;
    };
    const bool supercritical = SupercriticalPressure > 0.1;
    // The saturation quality of TSIN, as the model part takes it with its states.
    const double xs = Evaporator == 0 ? 1.0 : 0.0;
    for (int i = 0; i < SectionCount && i < kCoilRunSections; ++i) {
        Section& s = Sections[i];
        const double tsin = s.Values[kTSIN].Value;
        const double hin = s.Values[kHIN].Value;
        in.refrigerantCode[i] = TubeFluidCode;
        for (int a = CoilRunIn::F1; a <= CoilRunIn::F4; ++a) in.arrays[a][i] = 1.0;
        in.arrays[CoilRunIn::Spare][i] = 0.0;
        in.arrays[CoilRunIn::InletPressure][i] = SupercriticalPressure * kKPaPerPsi;

        // A supercritical section without coolant tubes keeps the quality of 1 and is therefore
        // treated as vapour.
        double P = 0.0;
        double x = 1.0;
        if (supercritical) {
            P = SupercriticalPressure;
            if (CoolantTubes != 0) {
                s.ZoneMode = -1;
                x = check(f.Xph(P, hin));
            } else {
                s.ZoneMode = 1;
            }
        } else {
            // The pressure is not a solver value here; it follows from the saturation temperature,
            // and the quality then follows from pressure and enthalpy.
            P = check(f.Px(tsin, xs));
            x = check(f.Xph(P, hin));
        }
        x = std::clamp(x, 0.0, 1.0);
        in.arrays[CoilRunIn::InletX][i] = x;
        double tin = tsin;
        // At the ends of the quality range the temperature differs from saturation and is found
        // from pressure and enthalpy; a vapour result of 400 F is cut to 356 F. In between, the
        // saturation temperature stands.
        if (x > 0.99999999)
            tin = std::min(check(f.Tph(P, hin)), kMaxInletT);
        else if (x < 1e-8)
            tin = check(f.TphLiquid(P, hin));
        in.arrays[CoilRunIn::InletT][i] = tin;
        in.arrays[CoilRunIn::InletTsat][i] = tsin;
        in.arrays[CoilRunIn::MassFlow][i] = s.Values[kMR].Value / N;
        double outletTsat = kEvaporatorOutletDefault;
        if (CoolantTubes != 0) {
            outletTsat = tsin;
        } else if (Evaporator != 0) {
            // The drop is taken off in pressure, not temperature: an inlet at 150 with a drop of 5
            // gives the saturation temperature of vapour at 145.
            const double Pin = check(f.Px(tsin, 0.0));
            outletTsat = check(f.Tx(Pin - s.Values[kDP_R].Value, 1.0));
        }
        in.arrays[CoilRunIn::OutletTsat][i] = outletTsat;
        in.arrays[CoilRunIn::InletH][i] = hin;
        if (CoolantTubes != 0) {
            // A coolant has no saturated states to bound its zones; it runs
            // liquid all through.
            in.arrays[CoilRunIn::VapourH][i] = hin;
            in.arrays[CoilRunIn::LiquidH][i] = hin;
        } else {
            in.arrays[CoilRunIn::VapourH][i] = check(f.Hx(P, 1.0));
            in.arrays[CoilRunIn::LiquidH][i] = check(f.Hx(P, 0.0));
        }
        // Tested once per section, so the message can name the one that failed before its bad
        // values reach a run.
        if (!answered) {
            HXErrLog.RaiseError(kWhere, "inlet state of section " + std::to_string(i) + " from the fluid object");
            return -1;
        }
    }
    return 0;
}

// The positions are a contract with the output layout of the run: a shifted column would feed
// wrong values to the refit without an error.
gCoil_Wrapper::SectionResults gCoil_Wrapper::ResultsOf(const CoilMainOutput& o, int i)
{
    SectionResults r;
    r.Heat = o.arrays[6][i];
    r.VapourFraction = o.arrays[7][i];
    r.LiquidFraction = o.arrays[8][i];
    r.PressureDrop = o.arrays[9][i];
    r.DropPerFlowSquared = o.arrays[11][i];
    // Vapour, two-phase and liquid lie in consecutive columns, so z = 1 reads columns 13, 17 and
    // 23. The whole-section values follow the first two groups, in columns 15 and 19.
    for (int z = 0; z < 3; ++z) {
        r.ZoneEffectiveness[z] = o.arrays[12 + z][i];
        r.ZoneUA[z] = o.arrays[16 + z][i];
        r.ZoneCharge[z] = o.arrays[22 + z][i];
    }
    r.Effectiveness = o.arrays[15][i];
    r.UA = o.arrays[19][i];
    r.VapourShift = o.arrays[20][i];
    r.LiquidShift = o.arrays[21][i];
    r.RemainingCharge = o.arrays[25][i];
    r.LengthShare = o.arrays[26][i];
    // These two are values of the whole coil, so each section receives the same number.
    r.FluidDropPerFlowSquared = o.values[7];
    r.FluidSpecificHeat = o.values[8];
    return r;
}

// Returns -1 on failure, 1 when a section changed or the run needed another attempt, and 0 when
// the first attempt left the coefficients in place.
int gCoil_Wrapper::RunCoil()
{
    static constexpr const char* kWhere = "gCoil_Wrapper::RunCoil";
    if (!HasSections(kWhere)) return -1;
    if (SectionCount > kCoilRunSections) {
        HXErrLog.RaiseError(kWhere, "more sections than a run takes");
        return -1;
    }
    // Written as a negated comparison so that NaN fails too. The scale divides the flows and the
    // drop coefficients, so zero cannot be allowed.
    if (!(CircuitScale > 0.0) || !std::isfinite(CircuitScale)) {
        HXErrLog.RaiseError(kWhere, "circuit scale not positive");
        return -1;
    }
    if (FillCoilInput() != 0) return -1;
    // The run's fluid switch holds for this run only: whatever the front end
    // was on before comes back on every way out.
    const FluidSelectionGuard keepSelection;
    // Must follow the guard, which would otherwise remember this run's selection as the one to
    // restore.
    LetCoilRefrObject(UseFluidObject, TubeFluidCode, TubeFluid);
    // Late iterations start from the mean of the new input and the last accepted one, to damp
    // swings between runs.
    if (OuterIteration > 35) RelaxCoilInput(0.5);

    int attempts = 0;
    bool ran = false;
    while (!ran && attempts < kAttempts) {
        ++attempts;
        ran = CondMain(GetPropPath(), Input, Output) == 0;
        if (!ran) {
            if (DebugFlag != 0) std::cout << HXErrLog.GetText() << std::endl;
            // Each failure halves the remaining distance to the saved input: the new values weigh
            // 50 % in the second attempt and 25 % in the third. Without a saved input the same
            // input is tried again.
            RelaxCoilInput(0.5);
        }
    }
    if (!ran) {
        HXErrLog.RaiseError(kWhere, "the detailed run failed three times");
        return -1;
    }

    SensibleHeatRatio = Output.values[6];
    FluidExitTemperature = Output.values[3];
    std::vector<SectionResults> results;
    results.reserve(Sections.size());
    for (int i = 0; i < SectionCount; ++i) results.push_back(ResultsOf(Output, i));
    const int refit = RefitSections(results);
    // Leaving before the save keeps SavedInput at the last run that was also refitted.
    if (refit < 0) return -1;

    SaveCoilInput(Input, SavedInput);
    HasSavedInput = true;
    if (DebugFlag != 0) AppendDebugLine();
    // A rerun used a relaxed input, not the one asked for, so it is reported as a change even when
    // the refit found none.
    return attempts > 1 ? 1 : refit;
}

// x is the weight of the new input: with 0.5, a saved 10 and a new 20 give 15. Before the first
// accepted run there is nothing to blend with, and the input stays as it is.
int gCoil_Wrapper::RelaxCoilInput(double x)
{
    if (!HasSavedInput) return 0;
    const double keep = 1.0 - x;
    for (int i = 0; i < kCoilRunSections; ++i)
        for (int a = 0; a < kBlendedArrays; ++a)
            Input.arrays[a][i] = keep * SavedInput.arrays[a][i] + x * Input.arrays[a][i];
    Input.outsidePressure = keep * SavedInput.outsidePressure + x * Input.outsidePressure;
    Input.outsideInletT = keep * SavedInput.outsideInletT + x * Input.outsideInletT;
    Input.outsideHumidity = keep * SavedInput.outsideHumidity + x * Input.outsideHumidity;
    Input.outsideVolumeFlow = keep * SavedInput.outsideVolumeFlow + x * Input.outsideVolumeFlow;
    return 0;
}

// Copies field by field, and the coil id, bypass ratio and refrigerant codes are not among the
// fields. That is enough for RelaxCoilInput, which reads the arrays and the four outside values.
int gCoil_Wrapper::SaveCoilInput(const CoilMainInput& current, CoilMainInput& saved)
{
    saved.uniformInletState = current.uniformInletState;
    saved.uniformInletFlow = current.uniformInletFlow;
    saved.balancePressure = current.balancePressure;
    saved.spareSwitch = current.spareSwitch;
    saved.airInitialization = current.airInitialization;
    saved.evaporator = current.evaporator;
    saved.applyFactors = current.applyFactors;
    saved.clearPendingError = current.clearPendingError;
    saved.printLog = current.printLog;
    for (int a = 0; a < kCoilRunInputArrays; ++a)
        for (int i = 0; i < kCoilRunSections; ++i) saved.arrays[a][i] = current.arrays[a][i];
    saved.outsidePressure = current.outsidePressure;
    saved.outsideInletT = current.outsideInletT;
    saved.outsideHumidity = current.outsideHumidity;
    saved.outsideVolumeFlow = current.outsideVolumeFlow;
    saved.outsideFluid = current.outsideFluid;
    return 0;
}

void gCoil_Wrapper::AppendDebugLine() const
{
    // The file is tab-separated text that grows by one entry per debug run. Failing to open it is
    // only a warning, so the finished run still counts.
    std::ofstream out("HXDebug.xls", std::ios::app);
    if (!out) {
        HXErrLog.RaiseWarning("gCoil_Wrapper::RunCoil", "HXDebug.xls cannot be opened");
        return;
    }
    out << "---" << '\t' << Input.arrays[CoilRunIn::MassFlow][0] << '\t' << Input.outsideInletT << '\t'
        << Input.arrays[CoilRunIn::InletTsat][0] << '\t' << Input.arrays[CoilRunIn::InletT][0] << '\t'
        << Input.arrays[CoilRunIn::InletPressure][0] << '\t' << Input.outsideVolumeFlow << "---" << '\n'
        << '\n';
}

int gCoil_Wrapper::WriteCoilResults() const
{
    const std::string name = "CoilResults_" + std::to_string(CoilId) + ".dat";
    // Replaces the results of an earlier call for the same coil id.
    std::ofstream out(name, std::ios::trunc);
    if (!out) {
        HXErrLog.RaiseError("gCoil_Wrapper::WriteCoilResults", name + " cannot be written");
        return -1;
    }
    const int id = CoilId;
    const int segments = GetCoilSegNum(id);
    out << "! Detailed Heat Exchanger Outputs\n";
    out << "CircID\tTubeID\tSegID\tTr\tXr\tPr\tHi\n";
    const int circuits = GetCoilCircNum(id);
    for (int c = 0; c < circuits; ++c) {
        int tube = 0;
        int direction = 0;
        // The number of tubes in a circuit is not asked for; the loop ends when the lookup returns
        // a nonzero code.
        for (int p = 0; GetCoilCircTub(id, c, p, tube, direction) == 0; ++p) {
            for (int k = 0; k < segments; ++k) {
                // Follows the flow through the tube. With 10 segments and a nonzero direction, k =
                // 0 reads segment 9. The printed SegID is k, the place along the flow, not the
                // segment read.
                const int s = direction == 0 ? k : segments - 1 - k;
                TXP state{};
                double Hi = 0.0;
                GetCoilSegRef(tube, s, state, Hi, id);
                out << c << '\t' << tube << '\t' << k << '\t' << state.T << '\t' << state.X << '\t' << state.P
                    << '\t' << Hi << '\n';
            }
        }
    }
    out << "TubeID\tSegID\tTa\tRHa\tGa\tWet\tHo\n";
    const int tubes = GetCoilTubNum(-1, id);
    for (int t = 0; t < tubes; ++t) {
        // This table goes by tube, and its SegID is the segment index itself. For tubes run in
        // reverse it therefore counts opposite to the table above.
        for (int k = 0; k < segments; ++k) {
            double Ta = 0.0, RHa = 0.0, Ga = 0.0, Ho = 0.0;
            int wet = 0;
            GetCoilSegAir(t, k, 0, Ta, RHa, Ga, wet, Ho, id);
            out << t << '\t' << k << '\t' << Ta << '\t' << RHa << '\t' << Ga << '\t' << wet << '\t' << Ho << '\n';
        }
    }
    // A write that failed on the way leaves the stream bad, so the caller learns of it here
    // through -1, without a message.
    return out.good() ? 0 : -1;
}

int gCoil_Wrapper::LetFluidType(int index)
{
    // The sign steers FillCoilInput: a negative index selects the air conversion, any other the
    // coolant one.
    Input.outsideFluid = index;
    return 0;
}

int gCoil_Wrapper::InitBoundarywFile(const std::string& file, int setFlag)
{
    return InitCoilBoundarywFile(file, setFlag, CoilId);
}

int gCoil_Wrapper::InterpolateBoundary(double a, double b, double c) { return InterpolateCoilBoundary(a, b, c, CoilId); }

int gCoil_Wrapper::GetSectionUA(double& airCoeff, double& singlePhaseAirCoeff, double& vapourUA, double& twoPhaseUA,
                                double& liquidUA, double& airConductance, int i) const
{
    if (i < 0 || i >= kCoilRunSections) {
        HXErrLog.RaiseError("gCoil_Wrapper::GetSectionUA", "no section " + std::to_string(i));
        return -1;
    }
    // Converts the last run's output from SI to English units: 1 W/m2 K becomes about 0.176 Btu/h
    // ft2 F, and below, 1 W/K becomes about 1.896 Btu/h F.
    airCoeff = Output.extra[0][i] * kBtuHPerW / kPerM2K;
    singlePhaseAirCoeff = Output.extra[1][i] * kBtuHPerW / kPerM2K;
    vapourUA = Output.extra[2][i] * kBtuHPerW / kPerK;
    twoPhaseUA = Output.extra[3][i] * kBtuHPerW / kPerK;
    liquidUA = Output.extra[4][i] * kBtuHPerW / kPerK;
    airConductance = Output.extra[5][i] * kBtuHPerW / kPerK;
    return 0;
}
