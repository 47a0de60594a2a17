/*
 * Stands a detailed coil in a system solve by keeping its section and coil-level values as solver
 * variables and copying them into an embedded link before each evaluation. LetCoefficients builds
 * the coil from the parameters and checks its section count; PrepareLink then hands over the
 * refrigerant set-up once, on the first SelfGuess or UpdateModel. Residuals, partials, guesses and
 * detailed runs all go through Link(), which refreshes the link from the variables. UpdateModel
 * reruns the detailed coil between solves and keeps its result for the tests.
 */
#include "tests/support/CoilLinkDouble.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "network/ComponentFactory.h"

namespace comptest {

namespace {

using W = gCoil_Wrapper;

struct ValueRow {
    const char* Key;
    bool Out;  // computed by the reduced rows, never given
    double Lower;
    double Upper;
    const char* Description;
};

// Row k describes section value k. The same k indexes SectionVar, Section::Values and StateColumn,
// so moving a row here without moving the others would put names and bounds on the wrong values.
constexpr ValueRow kSectionRows[W::kSectionValues] = {
    {"TSIN", false, -1000.0, 2000.0, "refrigerant entering saturation temperature [F]"},
    {"HIN", false, -1e20, 1e20, "refrigerant entering enthalpy [Btu/lb]"},
    {"HOUT", true, -1e20, 1e20, "refrigerant exit enthalpy [Btu/lb]"},
    {"MR", false, 0.0, 1e20, "refrigerant mass flow [lb/h]"},
    {"A_V", true, -1.0, 2.0, "vapour zone area fraction"},
    {"A_TP", true, -1.0, 2.0, "two-phase zone area fraction"},
    {"A_L", true, -1.0, 2.0, "liquid zone area fraction"},
    {"Q_V", true, -1e20, 1e20, "vapour zone heat [Btu/h]"},
    {"Q_TP", true, -1e20, 1e20, "two-phase zone heat [Btu/h]"},
    {"Q_L", true, -1e20, 1e20, "liquid zone heat [Btu/h]"},
    {"DP_R", true, -1e4, 1e4, "refrigerant pressure drop [psid]"},
    {"CHARGE", true, -1e4, 1e4, "refrigerant charge [lbm]"},
};

constexpr ValueRow kCoilRows[CoilLinkDouble::kCoilValues] = {
    {"FLUID_FLOW_RATE", false, 0.0, 1e20, "outside fluid flow [lb/h]"},
    {"DP_FLD", true, -1e4, 1e4, "outside fluid pressure drop [psid]"},
    {"TO_FLD", true, -1000.0, 2000.0, "outside fluid exit temperature [F]"},
    {"TI_FLD", false, -1000.0, 2000.0, "outside fluid entering temperature [F]"},
};

// The text of a file without its line ends; false when it cannot be read.
bool ReadText(const std::string& name, std::string& text)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // A file holding only blanks and line ends fails like a missing one. Blanks and line ends
    // inside the text stay; only the tail is cut.
    return !text.empty();
}

}  // namespace

CoilLinkDouble::CoilLinkDouble(int sections)
    : sections_(sections),
      vars_(static_cast<std::size_t>(W::kSectionValues * sections + kCoilValues)),
      params_(kParameters)
{
    TypeID = sections == 1 ? kOneSectionType : kThreeSectionType;
    // The coil's own reduced model stands in for it; there is no second,
    // coarser form.
    NeverReduced = true;
    LetRecords(vars_, params_);
    // Three sections give 9 * 3 + 2 = 29 rows; GetResiduals copies back exactly this many.
    SetResidualCount(sections == 1 ? ThreePhaseModel::kRows : 9 * sections + 2);
    const auto define = [this](int index, const ValueRow& row, const std::string& suffix) {
        SolvVariable& v = vars_[static_cast<std::size_t>(index)];
        v.Define('r', kNoUnit, row.Key + suffix, row.Description);
        v.SetBounds(false, row.Lower, row.Upper, 0.1);
    };
    for (int s = 0; s < sections; ++s) {
        // A single section keeps bare keys, several get a zero-based suffix: with three sections
        // the mass flow of the last is MR_2 at index 12 * 2 + 3 = 27.
        const std::string suffix = sections == 1 ? "" : "_" + std::to_string(s);
        for (int k = 0; k < W::kSectionValues; ++k) define(SectionVar(s, k), kSectionRows[k], suffix);
    }
    for (int k = 0; k < kCoilValues; ++k) define(CoilVar(k), kCoilRows[k], "");
    params_[EVAP].Define('i', kNoUnit, "EVAP", "0 condenser, 1 evaporator");
    params_[CIRCMODE].Define('i', kNoUnit, "CIRCMODE", "0 circuitry file, 1 file of a circuitry string");
    params_[CIRCUITRY].Define('s', kNoUnit, "CIRCUITRY", "circuitry file name");
    params_[GEOMETRY].Define('s', kNoUnit, "GEOMETRY", "file of the section geometry string");
    params_[PATM].Define('d', kNoUnit, "PATM", "outside pressure [psia]");
    params_[HUMI].Define('d', kNoUnit, "HUMI", "outside humidity ratio [lb/lb]");
}

int CoilLinkDouble::LetCoefficients()
{
    static constexpr const char* kWhere = "CoilLinkDouble::LetCoefficients";
    const int mode = params_[CIRCMODE].IntValue == 1 ? 1 : 0;
    // In mode 0 this file name itself goes to the build; in mode 1 ReadText replaces it with the
    // contents of that file.
    std::string circuitry = params_[CIRCUITRY].Description;
    std::string geometry;
    if (mode == 1 && !ReadText(params_[CIRCUITRY].Description, circuitry)) {
        GetLog().RaiseError(kWhere, "circuitry string file " + params_[CIRCUITRY].Description);
        return -1;
    }
    if (!ReadText(params_[GEOMETRY].Description, geometry)) {
        GetLog().RaiseError(kWhere, "geometry file " + params_[GEOMETRY].Description);
        return -1;
    }
    link_.LetCircuitryMode(static_cast<std::uint8_t>(mode));
    const std::uint8_t evaporator = params_[EVAP].IntValue == 1 ? 1 : 0;
    if (link_.BuildCoil(evaporator, 0, circuitry, geometry) != 0) {
        GetLog().RaiseError(kWhere, "coil build: " + HXErrLog.GetText());
        return -1;
    }
    // The variable layout and the row count were fixed in the constructor, so a coil with another
    // number of sections cannot be mapped onto them and is refused.
    if (link_.GetSectionCount() != sections_) {
        GetLog().RaiseError(kWhere, "the coil has " + std::to_string(link_.GetSectionCount()) + " sections, not " +
                                        std::to_string(sections_));
        return -1;
    }
    // The run switches of the detailed-coil components: uniform inlet state
    // and flow, no pressure balance, and the segments' air from the run's
    // outside inlet rather than from the circuitry file.
    link_.Input.uniformInletState = 1;
    link_.Input.uniformInletFlow = 1;
    link_.Input.balancePressure = 0;
    link_.Input.spareSwitch = 0;
    link_.Input.airInitialization = 1;
    link_.Input.applyFactors = 0;
    updates_.clear();
    return 0;
}

bool CoilLinkDouble::PrepareLink()
{
    // The flag is set only after the last step, so a failed set-up is tried again on the next
    // call. After a success PATM and HUMI are not read again.
    if (prepared_) return true;
    RefrPropBase001* fluid = GetFluidObject(0);
    if (fluid == nullptr) {
        GetLog().RaiseError("CoilLinkDouble", "no fluid object");
        return false;
    }
    link_.LetSubstance(SubstanceName0, fluid);
    link_.LetPropPath(GetFolder());
    if (link_.IdentifyRefrTables(SubstanceName0, fluid) != 0) {
        GetLog().RaiseError("CoilLinkDouble", "refrigerant " + SubstanceName0 + " has no tables");
        return false;
    }
    link_.LetFluidPressureHumidity(params_[PATM].Value, params_[HUMI].Value);
    prepared_ = true;
    return true;
}

gCoil_Wrapper& CoilLinkDouble::Link()
{
    // Stops at the smaller of the two counts, so no section the link does not hold is written.
    for (int s = 0; s < sections_ && s < link_.GetSectionCount(); ++s) {
        W::Section& section = link_.Sections[static_cast<std::size_t>(s)];
        for (int k = 0; k < W::kSectionValues; ++k) {
            const SolvVariable& v = vars_[static_cast<std::size_t>(SectionVar(s, k))];
            // The solving index travels with the value, so the link's rows can place their
            // partials in the right columns of the system matrix.
            section.Values[k] = {v.Value, v.CurrentIndex};
        }
    }
    const auto coil = [this](int k) {
        const SolvVariable& v = vars_[static_cast<std::size_t>(CoilVar(k))];
        return W::SolvingValue{v.Value, v.CurrentIndex};
    };
    link_.FluidFlow = coil(FLUID_FLOW_RATE);
    link_.FluidDP = coil(DP_FLD);
    link_.FluidExitT = coil(TO_FLD);
    link_.FluidInletT = coil(TI_FLD);
    return link_;
}

int CoilLinkDouble::SelfGuess()
{
    if (!PrepareLink()) return -1;
    // The reduced model at its build-time coefficients gives every section's
    // dependent values from the inlet guesses.
    gCoil_Wrapper& w = Link();
    double heat = 0.0;
    for (int s = 0; s < sections_; ++s) {
        // A section that fails to load or calculate keeps its earlier guesses and adds nothing to
        // the heat sum.
        if (w.LoadSection(s) != 0 || w.Calculate() != 0) continue;
        const ThreePhaseState& st = w.GetStates();
        for (int k = 0; k < W::kSectionValues; ++k) {
            if (!kSectionRows[k].Out) continue;
            vars_[static_cast<std::size_t>(SectionVar(s, k))].SetGuess(st[W::StateColumn(k)]);
        }
        heat += st.Q_V + st.Q_TP + st.Q_L;
    }
    const double flow = vars_[static_cast<std::size_t>(CoilVar(FLUID_FLOW_RATE))].Value;
    const double cp = w.Sections.empty() ? 0.24 : w.Sections[0].Coefficients.cp_F;
    // Fluid energy balance over all sections: 24000 Btu/h into 5000 lb/h at cp 0.24 gives a rise
    // of 24000 / 1200 = 20 F. Without flow the exit temperature keeps its value, which avoids a
    // division by zero.
    if (flow > 0.0 && cp > 0.0)
        vars_[static_cast<std::size_t>(CoilVar(TO_FLD))].SetGuess(
            vars_[static_cast<std::size_t>(CoilVar(TI_FLD))].Value + heat / (flow * cp));
    vars_[static_cast<std::size_t>(CoilVar(DP_FLD))].SetGuess(0.0);
    return 0;
}

int CoilLinkDouble::GetResiduals(ResidualVector& residuals)
{
    // The start row must be read before the push, which moves the row on; the component's own copy
    // is taken from there.
    const int first = residuals.GetRow();
    const int r = Link().PushResiduals(residuals);
    for (int i = 0; i < GetResidualCount(); ++i) Residual[static_cast<std::size_t>(i)] = residuals.GetResidual(first + i);
    return r;
}

int CoilLinkDouble::GetPartials(PartialMatrix& partials) { return Link().PushPartials(partials); }

int CoilLinkDouble::UpdateModel(int)
{
    if (!PrepareLink()) return -1;
    gCoil_Wrapper& w = Link();
    // The link gets the number of updates made before this one. The counter also moves on after a
    // failed run.
    w.OuterIteration = UpdateCounter;
    const int r = w.RunCoil();
    ++UpdateCounter;
    // Failed runs are recorded too, but a failed PrepareLink returns earlier and leaves no entry.
    updates_.push_back(r);
    if (r < 0) GetLog().RaiseError("CoilLinkDouble::UpdateModel", "detailed coil run: " + HXErrLog.GetText());
    return r;
}

void RegisterCoilLinkDoubles()
{
    // The type number alone decides the section count, since each factory passes its own constant
    // to the constructor.
    RegisterTestComponentType(CoilLinkDouble::kOneSectionType, [] { return std::make_unique<CoilLinkDouble>(1); });
    RegisterTestComponentType(CoilLinkDouble::kThreeSectionType, [] { return std::make_unique<CoilLinkDouble>(3); });
}

}  // namespace comptest
