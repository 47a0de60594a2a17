/*
 * Lets several refrigerant systems share one fin-and-tube coil: each system is a component working
 * on its own section of a common link, and a group component holds that link and the air side. The
 * group's LetCoefficients lends the link to the members, has member 0 build the coil and then lets
 * the others take their sections. On each update the group passes the node values of the active
 * members to the link and runs the coil once; TakeCoilResults brings a section's results back into
 * its member. A member's rows are its own followed by those of its section, while the group adds
 * four rows for total heat, air pressure drop, sensible heat and air enthalpy.
 */
#include "components/hx/InterlacedCoil.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "coil/CoilHandles.h"
#include "components/SecondLaw.h"
#include "components/hx/FTCoil.h"
#include "components/hx/HXSupport.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/fluids/RefrPropBase001.h"
#include "properties/tables/RefrPropertyDefinition.h"

using refrigerant::Known;
using refrigerant::SetDirectOutput;

using namespace hx::fintube;

// ==== FTCoil010 =================================================================================

FTCoil010::FTCoil010() : hx::FinTubeCoil("FTCoil010", false)
{
    TypeID = kTypeNumber;
    // The records are FTCoil003's, taken from a coil of that class so the
    // two tables can never drift apart.
    {
        // A temporary coil, needed only while its records are copied.
        FTCoil003 proto;
        bool ok = true;
        for (int i = 0; i < kParameters; ++i) P(i) = proto.GetParameter(i, ok);
        for (int i = 0; i < kVariables; ++i) V(i) = proto.GetSolvVariable(i, ok);
    }
    // The changes to the copied records start here and must stay after the copy, which would
    // overwrite them.
    Parameter& id = P(SYSid);
    id.Define('i', kNoUnit, "SYSid", "system id in the interlaced coil; starting from 0");
    id.IntValue = Parameter::kUnsetInt;
    id.Value = Parameter::kUnsetDouble;
    id.Description = "system id in the interlaced coil; starting from 0";
    P(AirHTFD).Value = Parameter::kUnsetDouble;
    P(AirHTFD).Description = "Air side Heat Transfer Degradation Factor due to Frost Formation";
    V(SHR).Description = "coil sensible heat tranfer ratio, output only";
    // Values are used as given: no record converts.
    const std::span<Parameter> params(params_.data(), kParameters);
    const std::span<SolvVariable> vars(vars_.data(), kVariables);
    for (Parameter& p : params) p.InternalUnit = p.InputUnit = kNoUnit;
    for (SolvVariable& v : vars) v.InternalUnit = v.InputUnit = kNoUnit;

    LetRecords(vars, params);
    LetReducedRecords(reduced_);
    SetResidualCount(kEquations);
}

gCoil_Wrapper::Section* FTCoil010::Section()
{
    // Null when no link was lent, the index is negative or the link holds fewer sections than the
    // index needs, as it can before the coil is built. Callers have to test the result.
    if (link_ == nullptr || s_ < 0 || static_cast<std::size_t>(s_) >= link_->Sections.size()) return nullptr;
    return &link_->Sections[static_cast<std::size_t>(s_)];
}

const gCoil_Wrapper::Section* FTCoil010::Section() const
{
    // The lookup itself changes nothing, so the const form can reuse it and both keep the same
    // range test.
    return const_cast<FTCoil010*>(this)->Section();
}

// ---- Set-up ------------------------------------------------------------------------------------

void FTCoil010::SetCoilLink(gCoil_Wrapper& link, int index)
{
    link_ = &link;
    s_ = index;
    // The index is written to the parameter too, because LetCoefficients reads it back from there.
    P(SYSid).IntValue = index;
    P(SYSid).Value = index;
}

std::string FTCoil010::GeometryString(double frost) const { return hx::GeometryText<FTCoil010>(params_, frost); }

int FTCoil010::LetCoefficients()
{
    static constexpr const char* kWhere = "FTCoil010::LetCoefficients";
    // A negative id falls back to system 0.
    s_ = std::max(P(SYSid).IntValue, 0);
    if (!CoolantTubes()) {
        // The two codes name refrigerant 0 (-1) and refrigerant 1 (-2); LKTBLE 2 selects the
        // second.
        const int code = P(LKTBLE).IntValue == 2 ? -2 : -1;
        SubstanceCode0 = code;
        SubstanceCode1 = code;
    }
    // The system builder finishes the member before the group lends it the
    // coil: the substance numbers are all it can settle now.
    if (link_ == nullptr) return 0;

    int status = 0;
    // The negated comparison rejects a NaN reference flow along with zero and negative ones. The
    // flow matters only where a header drop is given.
    if (P(RefDPheader).Value != 0.0 && !(P(RefDPmr).Value > 0.0)) {
        GetLog().RaiseError(kWhere, "reference flow RefDPmr of the header drop not positive");
        status -= 1;
    }
    int build = 0;
    // The flag is up only while the group sets up its members, so a later call refreshes the
    // section without building the coil again.
    if (setup_) {
        const int mode = P(Evap_or_Cond).IntValue;
        bool evaporator = true;
        // Cleared before the mode is looked at, as the link is shared and only the last branch
        // sets it. Mode 0 is a condenser, -1 a condenser with its own fin type and owner switch, 1
        // an evaporator, and every other value an evaporator with the outlet pressure mode on.
        link_->Input.outletPressureMode = 0;
        if (mode == 0) {
            evaporator = false;
        } else if (mode == -1) {
            evaporator = false;
            P(FINTYP).IntValue = 205;
            link_->OwnerSwitch = 1;
        } else if (mode != 1) {
            link_->Input.outletPressureMode = 1;
        }
        if (s_ == 0) geometry_ = GeometryString(1.0);
        evaporator_ = evaporator;
        link_->UAGiven = 0;
        // One build serves all systems; a second one from another member would replace the coil
        // the first had made.
        if (s_ == 0) {
            build = link_->BuildCoil(evaporator_ ? 1 : 0, P(RefDPheader).IntValue, circuitryFile_, geometry_);
            if (build != 0)
                GetLog().RaiseError(kWhere, "coil not built from circuitry file \"" + circuitryFile_ + "\"");
            link_->LetSpecifiedState(P(EXTSPECSTATE).IntValue);
            // Comes after the build and overrides its status, so an unusable fluid object fails
            // the set-up even if the coil was built.
            if (SetLookupTables(P(LKTBLE).IntValue) != 0) build = -1;
        }
    }
    // The integer slot of this parameter carries the coil id, which the geometry update passes
    // back to the link, while the double slot remains the header drop tested above.
    P(RefDPheader).IntValue = link_->GetCoilID();
    // Has to follow the build, since it copies the coefficients of a section that may not exist
    // before.
    const int setup = FinishSetup();
    int scale = SetCircuitScale(P(CIRCSCALE).Value);
    if (scale != 0) GetLog().RaiseError(kWhere, "circuit scale CIRCSCALE not positive");
    return status + build + setup + scale;
}

void FTCoil010::CopyCoefficients()
{
    const gCoil_Wrapper::Section* s = Section();
    if (s == nullptr) return;
    // Copied one by one by index, so the order of the reduced records must match that of the
    // section's coefficients. They are fixed because the solve takes them as constants.
    for (int i = 0; i < kReducedCount; ++i) {
        reduced_[static_cast<std::size_t>(i)].Value = s->Coefficients[i];
        reduced_[static_cast<std::size_t>(i)].SetFixed(true);
    }
}

int FTCoil010::FinishSetup()
{
    CopyCoefficients();
    if (link_ != nullptr) link_->LetPropPath(Folder);
    const bool heatIn = evaporator_;
    // An evaporator gets HIN as its computed output and a condenser HOUT. A value the user has
    // fixed is left alone.
    if (!V(HIN).Fixed) V(HIN).SetComputedOutput(heatIn);
    if (!V(HOUT).Fixed) V(HOUT).SetComputedOutput(!heatIn);
    return 0;
}

int FTCoil010::SetCircuitScale(double x)
{
    // Zero, negative, NaN and infinite scales are refused, and the link keeps the scale it had.
    if (link_ == nullptr || !(x > 0.0) || !std::isfinite(x)) return -1;
    link_->CircuitScale = x;
    return 0;
}

int FTCoil010::SetLookupTables(int n)
{
    if (s_ != 0 || link_ == nullptr) return 0;
    // Switched off first, so that a refused fluid object leaves the link on the property tables.
    link_->UseFluidObject = 0;
    if (n == 0 && !hx::FluidObjectModeUsable(FluidObject0, GetLog(), "FTCoil010::SetLookupTables")) return -1;
    link_->UseFluidObject = n == 0 ? 1 : 0;
    return 0;
}

int FTCoil010::OnRunEvent(int event, int, int isParameter)
{
    static constexpr const char* kWhere = "FTCoil010::OnRunEvent";
    // Only system 0 speaks for the shared coil.
    if (s_ > 0) {
        Refresh = false;
        return 0;
    }
    int r = 0;
    const double a = P(AirHTFD).Value;
    // Only a degradation factor strictly between 0.01 and 1 turns the frost logic on; 1 would
    // change nothing.
    const bool frosting = a > 0.01 && a < 1.0;
    if (event == 0) {
        // A changed parameter only raises the flag here; the geometry is rewritten by event 1,
        // which UpdateModel sends.
        if (isParameter == 1) Refresh = true;
    } else if (event == 1 && link_ != nullptr) {
        // The inputs are applied before the air state is read, so the humidity test below sees
        // current values.
        ApplyInputs(false);
        const double ti = V(TI_FLD).Value;
        const bool wet = FluidRH(ti, V(HUMI).Value, V(P_FLD).Value, kMoistAir, kHumidityRatio) > 0.75;
        // With a factor of 0.8, air at 35 and 90 % relative humidity gives 0.8. At 50, or at 60 %
        // humidity, the factor is 1.0 and the geometry is that of a frost-free coil.
        frostFactor_ = frosting && ti > 17.0 && ti < 47.0 && wet ? a : 1.0;
        geometry_ = GeometryString(frostFactor_);
        const int strings = link_->LetTubFinStrings(geometry_, P(RefDPheader).IntValue);
        if (strings != 0) GetLog().RaiseError(kWhere, "section geometry not read");
        const int scale = SetCircuitScale(P(CIRCSCALE).Value);
        if (scale != 0) GetLog().RaiseError(kWhere, "circuit scale CIRCSCALE not positive");
        r = strings + scale;
    }
    // While a frost factor is given the flag stays up, so every later update tests the air again
    // and frost can come and go within a run.
    if (frosting) Refresh = true;
    return r;
}

// ---- Guesses ------------------------------------------------------------------------------------

// ---- Section s in the equations --------------------------------------------------------------

void FTCoil010::LinkNodeIDs()
{
    if (link_ != nullptr) hx::LinkSectionIDs<FTCoil010>(*link_, Section(), vars_);
}

void FTCoil010::LetNodeValues()
{
    if (link_ != nullptr) hx::LetSectionValues<FTCoil010>(*link_, Section(), vars_);
}

void FTCoil010::GetHeatRate(double& value, int& index) const
{
    // The solving index goes along with the value so that the group can place the derivative of
    // its heat sum in this member's column.
    value = V(Q_TOT).Value;
    index = V(Q_TOT).CurrentIndex;
}

hx::OwnRowSettings FTCoil010::OwnRows() const
{
    // The member keeps its fifth row with HUMO fixed, and its saturation
    // pressure is the dew pressure in either use.
    hx::OwnRowSettings s;
    s.supercritical = Supercritical();
    s.evaporator = evaporator_;
    s.satQuality = 1.0;
    s.exitByPressure = CoolantTubes() || V(PIN).Value > CriticalPressure();
    s.airBalance = AirBalance();
    s.fifthRow = true;
    s.airShare = AirShare();
    return s;
}

double FTCoil010::AirShare() const
{
    // FLD_FLOW_RATE is the whole coil's air; the group gives each running
    // section its share of it.
    const gCoil_Wrapper::Section* s = Section();
    // With three active systems the group sets phi to 1/3, so 9000 of coil air becomes 3000 for
    // this section. Without a section or a positive share the member counts the whole flow as its
    // own.
    return s != nullptr && s->Coefficients.phi > 0.0 ? s->Coefficients.phi : 1.0;
}

int FTCoil010::GetResiduals(ResidualVector& residuals)
{
    PushOwnRows(residuals);  // all five: the member keeps its fifth row
    // The section rows are evaluated from the link's copy of the values, so the current ones must
    // be there first.
    LetNodeValues();
    if (link_ == nullptr) return -1;
    return link_->PushSectionResiduals(residuals, s_) == 0 ? 0 : -1;
}

int FTCoil010::GetPartials(PartialMatrix& partials)
{
    // Own rows first and section rows after them, in the order GetResiduals pushes them; otherwise
    // derivatives would stand beside the wrong residuals.
    PushOwnPartials(partials);
    // The link's air values are shared by every system of the coil and
    // carry the solving indices of whichever member was given its variables
    // last: point them at this member's own air variables, or its section
    // rows would land in another member's columns.
    LinkNodeIDs();
    LetNodeValues();
    if (link_ == nullptr) return -1;
    return link_->PushSectionPartials(partials, s_) == 0 ? 0 : -1;
}

// ---- Between solves ---------------------------------------------------------------------------

int FTCoil010::UpdateModel(int)
{
    // A member without a coil still counts its updates but asks for no further pass.
    if (link_ == nullptr) {
        ++UpdateCounter;
        return 0;
    }
    SetTubeFluidForUpdate();

    // Lowered at the start of each update; TakeCoilResults raises it when a value moves, and the
    // return below reports it.
    movedInUpdate_ = false;
    gCoil_Wrapper::Section* s = Section();
    // The first update of a run clears the damping memory, so heat and pressure drop of an earlier
    // run do not enter this one.
    if (UpdateCounter == 0) {
        if (s != nullptr) {
            s->Blend = 0;
            s->PreviousHeat = 0.0;
            s->PreviousDP = 0.0;
        }
        targetReached_ = false;
        link_->Input.iterationMode = 0;
        reguess_ = false;
        // Only where saturation temperature and pressure at the inlet are both free, and the tubes
        // carry a subcritical refrigerant, is there a saturation state to guess.
        if (!V(TSIN).Fixed && !V(PIN).Fixed && !Supercritical() && !CoolantTubes()) {
            // A saturation temperature on the wrong side of the air cannot
            // give the heat the coil must move: start from one that can.
            reguess_ = true;
            // The starting distance from the air temperature: a SPEC_EXT of 10 gives 15, as does
            // any negative one.
            const double d = V(SPEC_EXT).Value < 0.0 ? 15.0 : V(SPEC_EXT).Value + 5.0;
            const double ti = V(TI_FLD).Value;
            bool moved = false;
            // With air at 80 and a distance of 15, an evaporator starting at 85 is moved to 65.
            if (evaporator_ && V(TSIN).Value > ti - 0.5) {
                Reguess(V(TSIN), ti - d);
                // With air at 95 and a distance of 15, a condenser starting at 90 is moved to 110.
                moved = true;
            } else if (!evaporator_ && V(TSIN).Value < ti + 2.0) {
                Reguess(V(TSIN), ti + d);
                moved = true;
            }
            if (moved) {
                // The pressure has to follow the new temperature to stay on the saturation line,
                // and the link's copy is brought along for the coil run.
                Reguess(V(PIN), Side0().Px(V(TSIN).Value, 1.0));
                if (s != nullptr) s->Values[gCoil_Wrapper::kTSIN].Value = V(TSIN).Value;
            }
        }
    }
    if (UpdateCounter > kDampFrom && s != nullptr) s->Blend = 1;
    // Skipped at count 0; from the second update on, a raised flag rewrites the section geometry
    // for the present air state.
    if (Refresh && UpdateCounter > 0) OnRunEvent(1, 0, 1);

    LetRunSwitches(link_->Input);
    ++UpdateCounter;
    // A re-guess of the inlet state leaves rows the last solve did not meet.
    return movedInUpdate_ ? 1 : 0;
}

void FTCoil010::TakeCoilResults()
{
    if (link_ == nullptr || Section() == nullptr) return;
    CopyCoefficients();
    const CoilMainOutput& out = link_->Output;
    const std::size_t i = static_cast<std::size_t>(s_);
    // Heat and charge grow with the circuit scale, while the zone fractions and the pressure drop
    // do not: at a scale of 2, a heat of 5000 becomes 10000 and the drop stays.
    const double N = link_->CircuitScale;
    const auto take = [this](int k, double x) {
        if (V(k).TakeValue(x)) movedInUpdate_ = true;
    };
    take(A_V, out.arrays[kVapourFraction][i]);
    take(A_L, out.arrays[kLiquidFraction][i]);
    // Must come after the two fractions above, from which it takes the remainder: 0.1 liquid and
    // 0.3 vapour leave 0.6 for the two-phase zone.
    take(A_TP, 1.0 - V(A_L).Value - V(A_V).Value);
    take(Q_TOT, out.arrays[kHeat][i] * N);
    take(CHARGE, out.arrays[kCharge][i] * N);
    take(DP_R, out.arrays[kPressureDrop][i]);
    if (link_->Input.targetSelector == 2 && !V(PIN).Fixed) take(PIN, out.values[kInletTotal]);
    // Once committed, the results are kept but the guesses for the next solve are left alone.
    if (GetCommit()) return;
    // Chooses the unknown that the coil run improves. With the inlet state not open to a guess it
    // is the mass flow; otherwise it is the saturation temperature with its pressure, or the
    // pressure alone for a supercritical coil with target 2.
    if (!reguess_) {
        Reguess(V(MR), out.values[kMassFlowTotal]);
    } else if (!Supercritical() || link_->Input.targetSelector != 2) {
        Reguess(V(TSIN), out.values[kInletTotal]);
        Section()->Values[gCoil_Wrapper::kTSIN].Value = V(TSIN).Value;
        Reguess(V(PIN), Side0().Px(V(TSIN).Value, 1.0));
    } else {
        Reguess(V(PIN), out.values[kInletTotal]);
    }
}

int FTCoil010::ProcessOutputs()
{
    if (link_ == nullptr) return 0;
    // Stores a result and fixes it, so that the solver does not take an output for an unknown.
    const auto put = [this](int k, double x) {
        V(k).Value = OutputValue(x);
        V(k).SetFixed(true);
    };
    put(SHR, std::min(link_->GetSHR(), 1.0));
    double ua[6] = {};
    link_->GetSectionUA(ua[0], ua[1], ua[2], ua[3], ua[4], ua[5], s_);
    // Relies on the six UA variables standing next to each other from HO_DRY on, in the order in
    // which the link returns them.
    for (int k = 0; k < 6; ++k) put(HO_DRY + k, ua[k]);
    put(INNERVOL, link_->InnerVolume);
    // The charge of each zone is its mass coefficient times its share of the coil, so the
    // fractions must have been taken before.
    if (const gCoil_Wrapper::Section* s = Section()) {
        put(CHARG_V, s->Coefficients.M_V * V(A_V).Value);
        put(CHARG_TP, s->Coefficients.M_TP * V(A_TP).Value);
        put(CHARG_LIQ, s->Coefficients.M_L * V(A_L).Value);
    }
    const double p = V(P_FLD).Value;
    const double ti = V(TI_FLD).Value, wi = V(HUMI).Value;
    const double to = V(TO_FLD).Value, wo = V(HUMO).Value;
    put(RHin, FluidRH(ti, wi, p, kMoistAir, kHumidityRatio));
    put(RHout, FluidRH(to, wo, p, kMoistAir, kHumidityRatio));
    // A negative outside-fluid code means moist air; the other codes are shifted by one for the
    // property calls.
    const int fluid = link_->Input.outsideFluid < 0 ? kMoistAir : link_->Input.outsideFluid + 1;
    const double cpIn = FluidCp(ti, wi, p, fluid, kHumidityRatio);
    const double cpOut = FluidCp(to, wo, p, fluid, kHumidityRatio);
    // The mean of inlet and outlet, or the failure marker if either value is unusable, so that
    // half a mean is not reported.
    put(Cp_fluid, Usable(cpIn) && Usable(cpOut) ? 0.5 * (cpIn + cpOut) : kOutsideLibFailed);
    // A wet bulb the user gave is an input and must not be overwritten; the same holds for TREFIN
    // below.
    if (!IsInput(V(TWB))) put(TWB, MoistAirProperty(ti, wi, p, 9, 2));
    const double conc = V(concentration).Value;
    put(TREFOUT, Side0().At(conc).Tph(V(POUT).Value, V(HOUT).Value));
    if (!IsInput(V(TREFIN))) put(TREFIN, Side0().At(conc).Tph(V(PIN).Value, V(HIN).Value));
    put(RHOAIRIN, Density(FluidSpecVolume(ti, wi, p, kMoistAir, kHumidityRatio)));
    // The air-side drop is in inH2O, the pressure in psia.
    const double dropPsi = link_->Input.outsideFluid < 0 ? V(DP_FLD).Value / kInH2OPerPsi : V(DP_FLD).Value;
    put(RHOAIROUT, Density(FluidSpecVolume(to, wo, p - dropPsi, kMoistAir, kHumidityRatio)));
    put(TWBO, MoistAirProperty(to, wo, p, 9, 2));
    // Only this section's share of the coil air goes into the two volume flows below.
    const double ownAir = V(FLD_FLOW_RATE).Value * AirShare();
    put(SCFMAIR, ownAir / kScfmPerLbH);
    const double rhoOut = V(RHOAIROUT).Value;
    // From mass per hour to volume per minute: 4500 at a density of 0.075 gives 4500 / 0.075 / 60
    // = 1000. A density that is not positive gives the failure marker instead of a division by
    // zero.
    put(VAIROUT, rhoOut > 0.0 ? ownAir / rhoOut / 60.0 : kOutsideLibFailed);

    if (link_->FixedFluid1 != 0 && !evaporator_ && Section() != nullptr) {
        const CoilMainOutput& out = link_->Output;
        const std::size_t i = static_cast<std::size_t>(s_);
        if (!V(SPEC_EXT).Fixed) {
            const double x = out.arrays[kExitQuality][i];
            // The sign tells the two meanings apart: an exit quality is stored negated, a
            // subcooling as it is.
            V(SPEC_EXT).Value = x >= kMinQuality ? -x : out.arrays[kSubcooling][i];
        }
        const double heat = out.arrays[kHeat][i];
        if (!V(Q_TOT).Fixed) V(Q_TOT).Value = heat;
        // The exit enthalpy only where there is a flow to carry the heat.
        const double h = std::max(Side0().Hliq(V(POUT).Value, kWrappedLiquidT).value,
                                  V(HIN).Value - hx::PerFlow(heat, V(MR).Value));
        // An inlet enthalpy of 120 with a heat of 50000 on a flow of 1000 gives 70. Without flow
        // PerFlow returns 0 and the exit keeps the inlet enthalpy; the liquid enthalpy is the
        // lower limit in both cases.
        if (!V(HOUT).Fixed) V(HOUT).Value = h;
        if (!V(TSIN).Fixed) V(TSIN).Value = out.values[kInletTotal];
    }
    return 0;
}

void FTCoil010::PrintDetails()
{
    // The results belong to the whole coil, so one member writes them and they appear once.
    if (s_ == 0 && link_ != nullptr) link_->WriteCoilResults();
}

// ==== InterlacedFTC001 ==========================================================================

namespace {

constexpr double kBig = 1e20;

struct GroupVarRow {
    int Index;
    char Kind;
    const char* Key;
    bool Out;
    const char* Description;
};

constexpr GroupVarRow kGroupVars[] = {
    {0, 'r', "QTOT", false, "total heat transfer rate [Btu/hr]"},
    {1, 'r', "MC", false, "total fluid mass flow rate [lbm/hr]"},
    {2, 'r', "TIN", false, "fluid inlet temperature [F]"},
    {3, 'r', "WIN", false, "fluid inlet specific humdity [lb/lb]"},
    {4, 'r', "PIN", false, "fluid inlet pressure [psia]"},
    {5, 'o', "TWB", true,
     "alternative air wet bulb input (attribute-i): IF 0.0 < Input <0.05, HUMIDITY RATIO; IF 0.05<=Input<=1, "
     "RELATIVE HUMIDITY; IF >1 or =<0, WET BULB TEMP OF AIR ENTERING THE HEAT EXCHANGER (F)"},
    {6, 'r', "TMIXOUT", false, "mixed fluid exit temperature [F]"},
    {7, 'r', "WMIXOUT", false, "mixed fluid exit specific humidity [lb/lb]"},
    {8, 'r', "POUT", false, "fluid outlet pressure [psia]"},
    {9, 'o', "WBOUT", false, "fluid outlet wet bulb temperature [F]"},
    {10, 'o', "SHR", false, "sensible heat ratio"},
};
// Catches a row added to or dropped from the table without the variable count being changed; the
// Index entries themselves are not checked.
static_assert(std::size(kGroupVars) == InterlacedFTC001::kVariables);

// These two fix the fluid to moist air and the humidity argument to a humidity ratio, so residuals
// and partials evaluate the same property.
double AirH(double t, double w, double p) { return FluidEnthalpy(t, w, p, kMoistAir, kHumidityRatio); }
double AirCp(double t, double w, double p) { return FluidCp(t, w, p, kMoistAir, kHumidityRatio); }

}  // namespace

InterlacedFTC001::InterlacedFTC001()
{
    TypeID = kTypeNumber;
    P(CoilFile).Define('s', kNoUnit, "CoilFile", "replace these text with interlaced coil file name");
    P(NUMSYS).Define('i', kNoUnit, "NUMSYS", "number of systems in the interlaced coil");
    // The id records follow each other from COIL0 on, which GetMemberID relies on when it adds the
    // position.
    for (int k = 0; k < kMaxSystems; ++k) {
        const std::string n = std::to_string(k);
        P(COIL0 + k).Define('i', kNoUnit, "COIL" + n, "component ID of coil " + n);
    }
    for (const GroupVarRow& r : kGroupVars) {
        V(r.Index).Define(r.Kind, kNoUnit, r.Key, r.Description);
        V(r.Index).SetBounds(r.Out, 0.0, kBig, 0.1);
    }
    // The heat the air takes: an evaporator's is negative.
    V(QTOT).SetBounds(false, -kBig, kBig, 0.1);
    LetRecords(vars_, params_);
    SetResidualCount(kEquations);
    ResetResiduals();
    NeverReduced = true;
}

std::string InterlacedFTC001::GetTitle() const { return "HEX\tINTERLACED FIN-AND-TUBE COIL"; }

int InterlacedFTC001::GetInPortIDs(int, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    // Inlet and outlet ports share the one flow variable MC, so the air mass balance holds without
    // a row of its own.
    massFlow = MC;
    pressure = PIN;
    temperature = TIN;
    fraction = WIN;
    return 0;
}

int InterlacedFTC001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    // Port 1 is the inlet; every other number is answered with the outlet variables.
    if (port == 1) return GetInPortIDs(port, massFlow, pressure, temperature, fraction);
    massFlow = MC;
    pressure = POUT;
    temperature = TMIXOUT;
    fraction = WMIXOUT;
    return 0;
}

int InterlacedFTC001::LinkMember(Component001* member, int position)
{
    // Checked against the capacity and not against NUMSYS, which LetCoefficients compares with the
    // members later.
    if (position < 0 || position >= kMaxSystems) return -1;
    auto* coil = dynamic_cast<FTCoil010*>(member);
    if (coil == nullptr) {
        // Another class has no section of the shared coil to work on.
        GetLog().RaiseError("InterlacedFTC001::LinkMember",
                            "member " + std::to_string(position) + " is not an interlaced coil system (type 105)");
        return -1;
    }
    members_[static_cast<std::size_t>(position)] = coil;
    return 0;
}

int InterlacedFTC001::GetMemberCount() { return P(NUMSYS).IntValue; }

int InterlacedFTC001::GetMemberID(int position)
{
    if (position < 0 || position >= kMaxSystems) return -1;
    return P(COIL0 + position).IntValue;
}

FTCoil010* InterlacedFTC001::GetMember(int k) const
{
    return k >= 0 && k < kMaxSystems ? members_[static_cast<std::size_t>(k)] : nullptr;
}

bool InterlacedFTC001::IsMemberActive(int k) const
{
    return k >= 0 && k < kMaxSystems && active_[static_cast<std::size_t>(k)] != 0;
}

void InterlacedFTC001::ApplyInputs()
{
    // Without a TWB input WIN stays as given or solved. CalcResiduals repeats the conversion, so
    // WIN follows a change of inlet temperature or pressure during the solve.
    if (!IsInput(V(TWB))) return;
    V(WIN).Value = HumidityToW(V(PIN).Value, V(TIN).Value, V(TWB).Value);
    V(WIN).SetFixed(true);
}

int InterlacedFTC001::LetCoefficients()
{
    static constexpr const char* kWhere = "InterlacedFTC001::LetCoefficients";
    // Lowered until the end of the set-up; while it is down, updates and residuals return -1 and
    // SelfGuess leaves the members alone.
    ready_ = false;
    active_.fill(0);
    const int n = P(NUMSYS).IntValue;
    if (n < 1 || n > kMaxSystems) {
        GetLog().RaiseError(kWhere, "NUMSYS " + std::to_string(n) + " outside 1 to 10");
        return -1;
    }
    for (int k = 0; k < n; ++k) {
        if (GetMember(k) == nullptr) {
            GetLog().RaiseError(kWhere, "system " + std::to_string(k) + " has no member coil");
            return -1;
        }
    }
    // Stored only after each of the n positions was found filled, so loops up to this count may
    // use the members without a null test.
    systems_ = n;
    ApplyInputs();
    for (int k = 0; k < n; ++k) {
        FTCoil010* m = GetMember(k);
        // The link, index, file name and set-up flag must all be in place before any member runs
        // LetCoefficients, which builds or takes its section from them.
        m->SetCoilLink(link_, k);
        m->SetCoilFileName(P(CoilFile).Description);
        m->SetSetupFlag(true);
    }
    // Member 0 builds the coil; the others take their sections of it.
    int status = GetMember(0)->LetCoefficients();
    coilId_ = link_.GetCoilID();
    // A circuitry file with fewer sections than systems would leave the last members without one,
    // so the set-up stops before they are asked.
    if (status == 0 && link_.GetSectionCount() < n) {
        GetLog().RaiseError(kWhere, "coil of " + std::to_string(link_.GetSectionCount()) + " sections for " +
                                        std::to_string(n) + " systems");
        status = -1;
    }
    if (status != 0) {
        // The flags go down on failure too; left up, a later member call would start another
        // build.
        for (int k = 0; k < n; ++k) GetMember(k)->SetSetupFlag(false);
        return status;
    }
    int activeCount = 0;
    for (int k = 0; k < n; ++k) {
        FTCoil010* m = GetMember(k);
        // Member 0 has already run above, and a second call would build the coil again.
        if (k >= 1) status += m->LetCoefficients();
        m->SetSetupFlag(false);
        if (!m->IsActive()) {
            // An unused system stays part of the coil geometry but is taken out of the flow, and
            // it gets no share of the air.
            DisconnectCoilSection(coilId_, k);
            status += link_.ResetSectionFlow(k);
        } else {
            active_[static_cast<std::size_t>(k)] = 1;
            ++activeCount;
        }
    }
    // A second loop, because the number of active systems is known only after the first. Three
    // active ones get 1/3 each; with none, the division is not reached.
    for (int k = 0; k < n; ++k)
        if (IsMemberActive(k)) link_.Sections[static_cast<std::size_t>(k)].Coefficients.phi = 1.0 / activeCount;
    ready_ = status == 0;
    return status;
}

int InterlacedFTC001::SelfGuess()
{
    ApplyInputs();
    if (!Ready()) return 0;
    for (int k = 0; k < systems_; ++k) {
        GetMember(k)->SelfGuess();
        // Passes each guess on to the link, so that the first solve and the shared coil start from
        // the same state.
        GetMember(k)->LetNodeValues();
    }
    return 0;
}

int InterlacedFTC001::UpdateModel(int)
{
    if (!Ready()) return -1;
    link_.OuterIteration = UpdateCounter;
    for (int k = 0; k < systems_; ++k) {
        // All sections must be up to date before the single coil run below, which rates them
        // together. Inactive ones are reset each time so that no flow is left in them.
        if (IsMemberActive(k))
            GetMember(k)->LetNodeValues();
        else
            link_.ResetSectionFlow(k);
    }
    const int r = link_.RunCoil();
    ++UpdateCounter;
    return r;
}

double InterlacedFTC001::PressureDropCoefficient() const { return link_.GetParameters().k_F; }

int InterlacedFTC001::CalcResiduals()
{
    if (!Ready()) return -1;
    ApplyInputs();
    // Taken from the last coil run, capped at 1 and fixed, so the sensible-heat row treats it as a
    // constant and GetPartials has no column for it.
    V(SHR).Value = std::min(link_.GetSHR(), 1.0);
    V(SHR).SetFixed(true);
    double sum = 0.0;
    for (int k = 0; k < systems_; ++k) {
        // Inactive systems add nothing to the sum; GetPartials skips the same ones.
        if (!IsMemberActive(k)) continue;
        double q = 0.0;
        int index = -1;
        GetMember(k)->GetHeatRate(q, index);
        sum += q;
    }
    const double Q = V(QTOT).Value;
    const double m = V(MC).Value;
    const double c = PressureDropCoefficient();
    const double cp = AirCp(V(TIN).Value, V(WIN).Value, V(PIN).Value);
    const double hIn = AirH(V(TIN).Value, V(WIN).Value, V(PIN).Value);
    const double hOut = AirH(V(TMIXOUT).Value, V(WMIXOUT).Value, V(POUT).Value);
    Residual[0] = sum - Q;
    // The drop grows with the square of the flow: a coefficient of 0.0001 and a flow of 100 ask
    // for a difference of 1 between inlet and outlet pressure.
    Residual[1] = m * c * m - (V(PIN).Value - V(POUT).Value);
    // Uses cp at the entering state only, which is why the partials vary it with TIN and WIN but
    // not with TMIXOUT.
    Residual[2] = (V(TMIXOUT).Value - V(TIN).Value) * cp * m - V(SHR).Value * Q;
    Residual[3] = (hOut - hIn) * m - Q;
    return 0;
}

int InterlacedFTC001::GetPartials(PartialMatrix& partials)
{
    const auto set = [&](int var, double value) { partials.SetPartial(V(var).CurrentIndex, value); };
    // Row 0. The heat of each active member enters with derivative 1 in that member's own column.
    if (Ready()) {
        for (int k = 0; k < systems_; ++k) {
            if (!IsMemberActive(k)) continue;
            double q = 0.0;
            int index = -1;
            GetMember(k)->GetHeatRate(q, index);
            partials.SetPartial(index, 1.0);
        }
    }
    set(QTOT, -1.0);
    // Closes the row; the four blocks have to keep the order of the residuals in CalcResiduals.
    partials.NextEquation();

    // Row 1. The derivative of c m m by the flow is 2 c m, and the two pressures enter linearly.
    const double m = V(MC).Value;
    const double c = PressureDropCoefficient();
    set(PIN, -1.0);
    set(POUT, 1.0);
    set(MC, c * 2.0 * m);
    partials.NextEquation();

    const double p = V(PIN).Value;
    const double ti = V(TIN).Value, wi = V(WIN).Value;
    const double to = V(TMIXOUT).Value, wo = V(WMIXOUT).Value;
    const double cp = AirCp(ti, wi, p);
    // The row is (TMIXOUT - TIN) cp m: the temperatures carry the flow,
    // and the entering state moves cp as well.
    const double dcpdT = (AirCp(ti + kAirTStep, wi, p) - cp) / kAirTStep;
    const double dcpdW = (AirCp(ti, wi + kAirWStep, p) - cp) / kAirWStep;
    set(QTOT, -V(SHR).Value);
    set(MC, (to - ti) * cp);
    set(TMIXOUT, cp * m);
    set(TIN, -cp * m + (to - ti) * m * dcpdT);
    set(WIN, (to - ti) * m * dcpdW);
    partials.NextEquation();

    // Row 3. The enthalpies have no closed derivative here, so each state is evaluated at its base
    // point and again with a small step in temperature and in humidity. The inlet terms carry a
    // minus sign because the row uses outlet minus inlet.
    const double h0 = AirH(ti, wi, p), h1 = AirH(ti + kAirTStep, wi, p), h2 = AirH(ti, wi + kAirWStep, p);
    const double g0 = AirH(to, wo, p), g1 = AirH(to + kAirTStep, wo, p), g2 = AirH(to, wo + kAirWStep, p);
    set(QTOT, -1.0);
    set(MC, g0 - h0);
    set(TMIXOUT, (g1 - g0) * m / kAirTStep);
    set(WMIXOUT, (g2 - g0) * m / kAirWStep);
    set(TIN, (h1 - h0) * (-m) / kAirTStep);
    set(WIN, (h2 - h0) * (-m) / kAirWStep);
    partials.NextEquation();
    return 0;
}

int InterlacedFTC001::ProcessOutputs()
{
    // A wet bulb given as input stays; otherwise it is worked out from the solved inlet state.
    if (!IsInput(V(TWB))) {
        V(TWB).Value = OutputValue(MoistAirProperty(V(TIN).Value, V(WIN).Value, V(PIN).Value, 9, 2));
        V(TWB).SetFixed(true);
    }
    V(WBOUT).Value = OutputValue(MoistAirProperty(V(TMIXOUT).Value, V(WMIXOUT).Value, V(POUT).Value, 9, 2));
    V(WBOUT).SetFixed(true);
    return 0;
}

void FTCoil010::CheckSolvedState(int run)
{
    // Heat rates are positive from the refrigerant to the outside fluid.
    secondlaw::CheckRefrigerantExchanger(*this, run, FluidObject0, SubstanceName0, V(PIN).Value, V(HIN).Value,
                                         V(POUT).Value, V(HOUT).Value, V(Q_TOT).Value,
                                         {V(TI_FLD).Value, V(TO_FLD).Value, "the outside fluid"});
}
