/*
 * Describes a one-section fin-and-tube coil to an equation solver and supplies its residual and
 * derivative rows. Two static tables define the variable and parameter records, and the
 * constructor registers the arrays before filling them. LetCoefficients turns the parameters into
 * a built coil model held in coil_ and copies the section's coefficients into the reduced records.
 * During a solve, GetResiduals and GetPartials push the component's own rows, refresh the values
 * in coil_ and then push the section's rows. OnRunEvent renews inputs, frost state and geometry
 * text, so frostFactor_ and exitCorrection_ carry the inlet air state into the model.
 */
#include "components/hx/FTCoil.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/UnitType.h"
#include "components/SecondLaw.h"
#include "components/hx/FinTubeRows.h"
#include "components/hx/HXSupport.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/fluids/RefrPropBase001.h"

using refrigerant::Known;
using refrigerant::SetDirectOutput;
using refrigerant::Unit;

namespace {

constexpr UnitType kDimensionless = refrigerant::kDimensionless;
constexpr double kBig = 1e20;

// The solving-variable records in their index order.
constexpr hx::VarRow kVars[] = {
    {0, 'g', Unit(33), "TSIN", true, -kBig, kBig, 0.1,
     "entering saturation temp [F], if super-critical, it is the same as the inlet pressure"},
    {1, 'r', Unit(124), "HIN", false, -kBig, kBig, 0.1, "entering enthalpy [btu/lb]"},
    {2, 'r', Unit(124), "HOUT", true, -kBig, kBig, 0.1, "exit enthalpy [Btu/lb]"},
    {3, 'r', Unit(482), "MR", false, 0, kBig, 0.1, "refrigerant mass flow rate [lb/h]"},
    {4, 'r', kDimensionless, "A_V", true, -1, 2, 0.1, "vapor phase area"},
    {5, 'r', kDimensionless, "A_TP", true, -1, 2, 0.1, "two-phase area"},
    {6, 'r', kDimensionless, "A_L", true, -1, 2, 0.1, "liquid phase area"},
    {7, 'r', Unit(425), "Q_V", true, -kBig, kBig, 0.1, "vapor phase heat transfer rate [Btu/h]"},
    {8, 'r', Unit(425), "Q_TP", true, -kBig, kBig, 0.1, "two-phase heat transfer rate [Btu/h]"},
    {9, 'r', Unit(425), "Q_L", true, -kBig, kBig, 0.1, "liquid phase heat transfer rate [Btu/h]"},
    {10, 'r', Unit(3), "DP_R", true, 0, 1000, 0.1, "refrigerant side DP [pisd]"},
    {11, 'r', Unit(334), "CHARGE", true, 0, kBig, 0.1, "charge mass [lbm]"},
    {12, 'r', Unit(482), "FLD_FLOW_RATE", false, 0, kBig, 0.1, "working fluid mass flow rate [lb/hr]"},
    {13, 'r', Unit(16), "DP_FLD", true, 0, kBig, 0.1, "fluid dp; if air [inH2O]; else [psiD]"},
    {14, 'r', Unit(33), "TO_FLD", true, -1000, 2000, 0.1, "fluid exit temperature [F]"},
    {15, 'i', Unit(33), "TI_FLD", false, -1000, 2000, 0.1, "fluid entering temperature [F]"},
    {16, 'i', Unit(541), "HUMI", false, 0, 1, 0.1, "fluid entering concentration or air specific humidity"},
    {17, 'i', Unit(1), "P_FLD", false, 0, kBig, 0.1, "fluild pressure [psia]; if air - atmospheric pressure "},
    {18, 'r', Unit(1), "POUT", true, 0, 2000000, 0.1, "refrigerant exit pressure [psia]"},
    {19, 'r', Unit(1), "PIN", false, 0, 2000000, 0.1, " refrigerant entering pressure [psia]"},
    {20, 'r', Unit(425), "Q_TOT", true, -kBig, kBig, 0.1, "total heat transfer rate [Btu/h]"},
    {21, 'r', Unit(34), "SPEC_EXT", true, -kBig, kBig, 0.1,
     "exit subcooling, superheat dgree [F] or quality, quality is minus, if supercritical, the exit temp"},
    {22, 'o', kDimensionless, "SHR", false, -kBig, kBig, 0.1,
     "coil sensible heat tranfer ratio with no adjustment, output only"},
    {23, 'r', Unit(541), "HUMO", true, 0, 1, 0.1, "fluid exit concentration; if air - specific humidity"},
    {24, 'o', kDimensionless, "HO_DRY", true, 0, kBig, 0.1, "fluid side dry heat transfer coefficient"},
    {25, 'o', kDimensionless, "HO_WET", true, 0, kBig, 0.1,
     "fluid side wet (or subcooler) heat transfer coefficient"},
    {26, 'o', kDimensionless, "UA_VAP", true, 0, kBig, 0.1, "vapor phase UA"},
    {27, 'o', kDimensionless, "UA_TP", true, 0, kBig, 0.1, "two-phase UA"},
    {28, 'o', kDimensionless, "UA_LIQ", true, 0, kBig, 0.1, "liquid-phase UA"},
    {29, 'o', kDimensionless, "UAo_TOT", true, 0, kBig, 0.1, "total air side UA"},
    {30, 'o', kDimensionless, "RHin", true, 0, kBig, 0.1, "inlet relative humidity [-]"},
    {31, 'o', kDimensionless, "RHout", true, 0, kBig, 0.1, "outlet relative humidity [-]"},
    {32, 'o', kDimensionless, "concentration", true, 0, kBig, 0.1,
     "refrigerant mixture concentration [0 to 1]"},
    {33, 'o', kNoUnit, "TWB", true, 0, kBig, 0.1,
     "alternative air wet bulb input (attribute-i): IF 0.0 < Input <0.05, HUMIDITY RATIO; IF 0.05<=Input<=1, "
     "RELATIVE HUMIDITY; IF >1 or =<0, WET BULB TEMP OF AIR ENTERING THE HEAT EXCHANGER (F)"},
    {34, 'o', Unit(33), "TDBREF", true, 0, kBig, 0.1,
     "reference dry bulb temprerature for curve-fit functions (F)"},
    {35, 'o', Unit(33), "TWBREF", true, 0, kBig, 0.1,
     "reference wet bulb temprerature for curve-fit functions (F)"},
    {36, 'o', Unit(33), "TREFOUT", true, 0, kBig, 0.1, "exit refrigerant temperature [F])"},
    {37, 'o', Unit(65), "RHOAIRIN", true, 0, kBig, 0.1, "inlet air density [lbm/ft^3])"},
    {38, 'o', Unit(65), "RHOAIROUT", true, 0, kBig, 0.1, "outlet air density [lbm/ft^3])"},
    {39, 'o', Unit(33), "TWBO", true, 0, kBig, 0.1, "exit air wet bulb temprerature [F]"},
    {40, 'o', Unit(483), "SCFMAIR", true, 0, kBig, 0.1, "air flow [SCFM])"},
    {41, 'o', Unit(513), "VAIROUT", true, 0, kBig, 0.1, "exit volumetric air flow rate [cfm])"},
    {42, 'o', Unit(3), "DPheader", true, 0, kBig, 0.1, "gas header pressure drop [psiD]"},
    {43, 'o', Unit(3), "DPtot", true, 0, kBig, 0.1, "total heat exchanger pressure drop [psiD]"},
    {44, 'o', Unit(33), "TREFIN", true, 0, kBig, 0.1, "entering refrigerant temperature [F])"},
    {45, 'o', Unit(304), "INNERVOL", true, 0, kBig, 0.1, "total inner volume [ft^3]"},
    {46, 'o', Unit(334), "CHARG_V ", true, 0, kBig, 0.1, "vapor phase charge [lbm]"},
    {47, 'o', Unit(334), "CHARG_TP ", true, 0, kBig, 0.1, "two-phase charge [lbm]"},
    {48, 'o', Unit(334), "CHARG_LIQ ", true, 0, kBig, 0.1, "liquid-phase charge [lbm]"},
    {49, 'o', Unit(153), "Cp_fluid ", true, 0, kBig, 0.1,
     "average specific heat of single-phase fluid, e.g. air [Btu/F/lbm]"},
    {50, 'o', Unit(33), "TDBREF1", true, 0, kBig, 0.1,
     "secondary reference dry bulb temprerature for curve-fit functions (F)"},
    {51, 'o', Unit(33), "TWBREF1", true, 0, kBig, 0.1,
     "secondary reference wet bulb temprerature for curve-fit functions (F)"},
    {52, 'o', Unit(276), "Afront", true, 0, kBig, 0.1, "frontal flow area [ft^2]"},
    {53, 'o', Unit(276), "AsPrimary", true, 0, kBig, 0.1, "primary surface area [ft^2]"},
    {54, 'o', Unit(276), "AsSecondary", true, 0, kBig, 0.1, "secondary surface area [ft^2]"},
    {55, 'i', kDimensionless, "BYPASSFLRATIO", true, 0, kBig, 0.1, "bypass flow ratio [-]"},
    {56, 'o', kDimensionless, "BYPASSFAC", true, 0, kBig, 0.1, "bypass factor [-]"},
};
// Checks the number of rows alone. Two rows with swapped or repeated indices still compile, so a
// new row needs its index checked against the enum by hand.
static_assert(std::size(kVars) == FTCoil003::kVariables);

// One row of the parameter table. Kind 's' marks text, 'd' a number kept in Value and 'i' one kept
// in IntValue.
struct ParamRow {
    int Index;
    char Kind;
    const char* Key;
    // For the text record 0 this is more than help text: CircuitryText() returns the record's
    // Description as the circuitry to build.
    const char* Description;
};

// DefineRecords addresses each record by the row's Index, so the position in the table does not
// matter, but a repeated index would leave another record undefined.
constexpr ParamRow kParams[] = {
    {0, 's', "Circuitry_file", "replace these text with file name"},
    {1, 'd', "RefDPheader", "reference header pressure drop [psiD]"},
    {2, 'i', "Evap_or_Cond", "0 means condenser, other value mean evaporator"},
    {3, 'd', "RefDPmr", "reference refrigerant mass flow rate for header pressure drop [lbm/hr]"},
    {4, 'i', "FINTYP",
     "Fin type: 1-Plain fin; 2 - Wavy plate fin; 3 - slit fin; 4 - Louvered fin; 5 - Convex lourvered fin; 6- "
     "Smooth wavy fin"},
    {5, 'd', "FINLEN", "Fin Length, [in]"},
    {6, 'd', "FINDEP", "Fin Depth, [in]"},
    {7, 'd', "FINTHICK", "Fin thickness, [in]"},
    {8, 'd', "FINDENSITY", "Fin density, fins/foot"},
    {9, 'd', "FINCONDUCT", "Fin material conductance, [Btu/hr-ft-F]"},
    {10, 'i', "HOLENUM", "Hole count in the Fin"},
    {11, 'i', "TUBNUM", "Tube Count in the Fin"},
    {12, 'i', "TUBTYP", "Tube type, 0 -smooth tube, 1-internally enhanced tube"},
    {13, 'd', "TUBLENGTH", "Tube length, [in]"},
    {14, 'd', "CASELENGTH", "Casing length, i.e. finned tube length, [in]"},
    {15, 'd', "TUBEID", "Tube inside diameter, [in]"},
    {16, 'd', "TUBOD", "Tube outside diameter, [in]"},
    {17, 'd', "TUBWTHICK", "Tube Wall Thickness, [in]"},
    {18, 'd', "TUBCONDUCT", "Tube Wall Conductance, [Btu/hr-ft-F]"},
    {19, 'd', "Pt", "Tube Pitch Perpendicular to Airflow Direction, [in]"},
    {20, 'd', "Pr", "Tube Pitch along Airflow Direction, [in]"},
    {21, 'd', "RADBEND", "Radius of Return Bend, [in]"},
    {22, 'i', "ROWNUM", "Row Number"},
    {23, 'd', "HTADJ_AIR_D", "Air Side Heat Transfer Multiplier -Dry Heat Transfer"},
    {24, 'd', "HTADJ_REF", "Refrigerant Side Heat Tranfer Multiplier"},
    {25, 'd', "DPADJ_REF", "Refrigerant Side Pressure Drop Multiplier"},
    {26, 'd', "HTADJ_AIR_S", "Air Side Heat Transfer Multiplier for Subcooler Only"},
    {27, 'd', "HTADJ_REF_S", "Refrigerant Side Heat Tranfer Multiplier for Subcooler Only"},
    {28, 'd', "DPADJ_REF_S", "Refrigerant Side Pressure Drop Multiplier for subcooler Only"},
    {29, 'd', "HTADJ_AIR_W", "Air Side Heat Transfer Multiplier -Wet Heat Transfer"},
    {30, 'd', "DPADJ_AIR_D", "Air Side Pressure Drop Multiplier - Dry Coil"},
    {31, 'd', "DPADJ_AIR_W", "Air Side Pressure Drop Multiplier - Wet Coil"},
    {32, 'd', "AirHTFD",
     " < 1.0: Air side Heat Transfer Degradation Factor due to Frost Formation; abs > 1.0: correct exit fluid "
     "temperature [R]"},
    {33, 'd', "CIRCSCALE", "scaling factor for HX circuits"},
    {34, 'i', "LKTBLE", "whether use look-table properties, 1 - use (default), 0-not use"},
    {35, 'i', "EXTSPECSTATE", "user specified HX state, 1-pure vapor, 0-include 2-phase, -1 - pure liquid"},
};
static_assert(std::size(kParams) == FTCoil003::kParameters);

}  // namespace

FTCoil003::FTCoil003() : hx::FinTubeCoil("FTCoil003", true)
{
    TypeID = kTypeNumber;
    UseRecords(kParameters, kVariables);
    LetReducedRecords(reduced_);
    // This is the count with every row present. FinishSetup lowers it by one when HUMO is fixed.
    SetResidualCount(kEquations);
    DefineRecords();
}

// The spans view vars_ and params_ without copying them, so both counts must be non-negative and
// no larger than those arrays.
void FTCoil003::UseRecords(int parameters, int variables)
{
    LetRecords(std::span<SolvVariable>(vars_.data(), static_cast<std::size_t>(variables)),
               std::span<Parameter>(params_.data(), static_cast<std::size_t>(parameters)));
}

void FTCoil003::DefineRecords()
{
    for (const ParamRow& r : kParams) P(r.Index).Define(r.Kind, kNoUnit, r.Key, r.Description);
    P(Circuitry_file).Description = "replace these text with file name";
    P(RefDPheader).Value = 0.0;
    // The integer half of this record is the coil ID, unrelated to the pressure drop in Value.
    // BuildCoilAndFinish hands it to BuildCoil and then stores the ID the link reports.
    P(RefDPheader).IntValue = 200;
    // A positive reference flow keeps the ratio MR / RefDPmr defined as soon as a user enters a
    // header drop.
    P(RefDPmr).Value = 1.0;
    P(RefDPmr).IntValue = 0;
    P(AirHTFD).Value = 0.0;
    P(CIRCSCALE).Value = 1.0;
    P(LKTBLE).IntValue = 1;
    P(LKTBLE).Value = 1.0;
    // -5 is none of the codes 1, 0 and -1 that the record documents, so by default none of those
    // exit states is requested.
    P(EXTSPECSTATE).IntValue = -5;
    P(EXTSPECSTATE).Value = -5.0;

    hx::DefineRows(vars_, kVars);
    // Sets a value and marks it fixed in one step, so the variable enters the system as given and
    // not as an unknown.
    const auto preset = [this](int i, double x) {
        V(i).Value = x;
        V(i).SetFixed(true);
    };
    preset(TDBREF, 80.0);
    preset(TWBREF, 67.0);
    preset(TDBREF1, 80.0);
    preset(TWBREF1, 67.0);
    preset(concentration, -1.0);
    preset(BYPASSFLRATIO, 0.0);
    preset(DPheader, 0.0);
}

// ---- Build --------------------------------------------------------------------------------

std::string FTCoil003::GeometryString(double frost) const { return hx::GeometryText<FTCoil003>(params_, frost); }

// Maps Evap_or_Cond to the build settings: 0 is a condenser, -1 a condenser with another fin type
// and the air enthalpy balance, 1 an evaporator, and any other code, such as 2, an evaporator with
// outletPressureMode 1. The result is the status of BuildCoilAndFinish, 0 when every step
// succeeded.
int FTCoil003::LetCoefficients()
{
    SetRefrigerantSides(P(LKTBLE).IntValue);
    const int mode = P(Evap_or_Cond).IntValue;
    bool evaporator = true;
    // Cleared on each call, so that changing the mode from 2 to 1 does not leave the
    // outlet-pressure mode switched on.
    coil_.Input.outletPressureMode = 0;
    if (mode == 0) {
        evaporator = false;
    } else if (mode == -1) {
        evaporator = false;
        // Overwrites the user's fin type in the record itself. It has to happen before the build,
        // because GeometryString reads the fin type from params_.
        P(FINTYP).IntValue = 205;
        coil_.OwnerSwitch = 1;  // the air-side enthalpy balance
    } else if (mode != 1) {
        coil_.Input.outletPressureMode = 1;
    }
    const int status = BuildCoilAndFinish("FTCoil003::LetCoefficients", evaporator, SetupRecords{});
    coil_.LetBypassFlowRatio(V(BYPASSFLRATIO).Value);
    return status;
}

// The look-up switch does double duty. A value of 2 selects code -2 here and, being non-zero, also
// selects the tables in SetLookupTables; 0 gives code -1 here and the fluid object there.
void FTCoil003::SetRefrigerantSides(int lookup)
{
    if (CoolantTubes()) return;
    const int code = lookup == 2 ? -2 : -1;
    SubstanceCode0 = code;
    SubstanceCode1 = code;
}

// Adds up failures instead of stopping at the first one where it can. With RefDPheader 5 and
// RefDPmr 0 the status becomes -1 and the build still runs; if the circuitry then has two
// sections, the result is -2. A failed build or a wrong section count returns early, because the
// later steps need a usable section.
int FTCoil003::BuildCoilAndFinish(const char* location, bool evaporator, const SetupRecords& records)
{
    ErrLog& log = GetLog();
    // A reference flow that is not positive leaves a non-zero header drop
    // undefined; no solve can recover from that.
    int status = 0;
    // The negated comparison also catches a NaN flow, which a plain test for <= 0 would let
    // through.
    if (P(RefDPheader).Value != 0.0 && !(P(RefDPmr).Value > 0.0)) {
        log.RaiseError(location, "reference flow RefDPmr of the header drop not positive");
        status -= 1;
    }

    // The build uses the multipliers without frost. OnRunEvent later replaces the text with one
    // scaled by frostFactor_.
    geometry_ = GeometryString(1.0);
    evaporator_ = evaporator;
    coil_.UAGiven = 0;
    const int build = coil_.BuildCoil(evaporator_ ? 1 : 0, P(RefDPheader).IntValue, CircuitryText(), geometry_);
    // Stored before the build result is examined, so the record follows the link's ID after a
    // failed build too.
    P(RefDPheader).IntValue = coil_.GetCoilID();
    if (build != 0) {
        log.RaiseError(location, "coil not built from circuitry file \"" + CircuitryText() + "\"");
        return status + build;
    }
    // A coil with no section at all is refused here as well.
    if (coil_.GetSectionCount() != 1) {
        // The component declares the rows of one section; a coil of more
        // would push rows nobody counted.
        log.RaiseError(location, "circuitry of " + std::to_string(coil_.GetSectionCount()) +
                                     " sections; this coil takes one section");
        return status - 1;
    }
    // From here each step runs whatever the others return. A circuit scale of 0 together with an
    // unusable fluid object therefore gives two error returns, and the sum is -2.
    const int setup = FinishSetup();
    const int scale = ApplyCircuitScale(location, records.Scale);
    const int lookup = SetLookupTables(P(records.Lookup).IntValue);
    coil_.LetSpecifiedState(P(records.State).IntValue);
    return status + build + setup + scale + lookup;
}

int FTCoil003::ApplyCircuitScale(const char* location, int record)
{
    const int r = SetCircuitScale(P(record).Value);
    if (r != 0) GetLog().RaiseError(location, "circuit scale CIRCSCALE not positive");
    return r;
}

int FTCoil003::SetCircuitScale(double x)
{
    // The first test rejects zero, negative values and NaN, the second positive infinity.
    if (!(x > 0.0) || !std::isfinite(x)) return -1;
    coil_.CircuitScale = x;
    return 0;
}

int FTCoil003::SetLookupTables(int n)
{
    // Cleared first so that a refused fluid object leaves the coil on the look-up tables and not
    // on an earlier setting.
    coil_.UseFluidObject = 0;
    if (n == 0 && !hx::FluidObjectModeUsable(FluidObject0, GetLog(), "FTCoil003::SetLookupTables")) return -1;
    coil_.UseFluidObject = n == 0 ? 1 : 0;
    return 0;
}

// Copies by value, in the index order of the coefficient set. The reduced records do not follow
// the section by themselves, so any refit must be followed by another call. Without a section the
// records stay as they are.
void FTCoil003::CopyCoefficients()
{
    if (coil_.Sections.empty()) return;
    const ThreePhaseCoefficients& c = coil_.Sections[0].Coefficients;
    for (int i = 0; i < kReducedCount; ++i) {
        reduced_[static_cast<std::size_t>(i)].Value = c[i];
        // Fixed, so the solver takes the coefficients as constants of the reduced model and not as
        // unknowns.
        reduced_[static_cast<std::size_t>(i)].SetFixed(true);
    }
}

int FTCoil003::FinishSetup()
{
    ApplyInputs(true);
    CopyCoefficients();
    coil_.LetPropPath(Folder);
    // The two modes are mirror images: an evaporator marks a free inlet enthalpy as a computed
    // output and clears the mark on a free exit enthalpy, and a condenser does the reverse. A
    // fixed enthalpy is a given value, and its mark is left alone.
    if (evaporator_) {
        if (!V(HIN).Fixed) V(HIN).SetComputedOutput(true);
        if (!V(HOUT).Fixed) V(HOUT).SetComputedOutput(false);
    } else {
        if (!V(HIN).Fixed) V(HIN).SetComputedOutput(false);
        if (!V(HOUT).Fixed) V(HOUT).SetComputedOutput(true);
    }
    // A fixed exit humidity is overwritten with the inlet humidity, so a value entered for it does
    // not survive. The humidity row then has nothing to solve and is dropped. The same test on
    // HUMO sets fifthRow in OwnRows; the two must agree, or the declared row count would differ
    // from the rows pushed.
    if (V(HUMO).Fixed) {
        V(HUMO).Value = V(HUMI).Value;
        SetResidualCount(kEquations - 1);
    }
    return 0;
}

// Reads AirHTFD in two ways: between 0.01 and 1 as a frost multiplier, above 1 in magnitude as an
// exit temperature correction. It depends on the inlet temperature, humidity and pressure, so
// those must be current before the call.
void FTCoil003::UpdateFrost()
{
    const double a = P(AirHTFD).Value;
    const double ti = V(TI_FLD).Value;
    const double rh = FluidRH(ti, V(HUMI).Value, V(P_FLD).Value, 0, 0);
    // Frost applies strictly between 17 and 47 F and above 75 % relative humidity. With AirHTFD
    // 0.8, air at 35 F and 90 % gives a factor of 0.8; at 60 % it gives 1.0.
    if (a > 0.01 && a < 1.0 && ti > 17.0 && ti < 47.0) {
        frostFactor_ = rh > 0.75 ? a : 1.0;
        return;
    }
    frostFactor_ = 1.0;
    // The correction ramps up linearly between 30 % and 50 % humidity, without a jump at either
    // end. With AirHTFD 2 and a humidity of 0.4 it is (0.4 - 0.3) * 2 / 0.2 = 1.0; at 0.5 it
    // reaches 2. A negative value gives a negative correction in the same way.
    if (std::fabs(a) <= 1.0)
        exitCorrection_ = 0.0;
    else if (rh > 0.5)
        exitCorrection_ = a;
    else if (rh >= 0.3)
        exitCorrection_ = (rh - 0.3) * a / 0.2;
    else
        exitCorrection_ = 0.0;
}

int FTCoil003::OnRunEvent(int event, int, int isParameter)
{
    static constexpr const char* kWhere = "FTCoil003::OnRunEvent";
    int r = 0;
    if (event == 0) {
        if (isParameter == 1) Refresh = true;
    } else if (event == 1) {
        // The order matters: the inputs set the inlet air, the frost state is derived from that
        // air, and the geometry text then scales its heat-transfer multipliers by the new frost
        // factor.
        ApplyInputs(false);
        UpdateFrost();
        geometry_ = GeometryString(frostFactor_);
        // Passes new geometry to the coil already built under this ID, without reading the
        // circuitry again. A failure is reported, but the circuit scale is still applied and both
        // statuses are summed.
        const int strings = coil_.LetTubFinStrings(geometry_, coil_.GetCoilID());
        if (strings != 0) GetLog().RaiseError(kWhere, "section geometry not read");
        r = strings + ApplyCircuitScale(kWhere);
    }
    // Runs after every event, because a frost factor or exit correction depends on the inlet air
    // and may have changed the model. An AirHTFD of 0 requests nothing here.
    if (std::fabs(P(AirHTFD).Value) > 0.01) Refresh = true;
    return r;
}

// ---- Guesses --------------------------------------------------------------------------------

void FTCoil003::GuessLiquidTubes()
{
    // The refrigerant guesses of the base ask the coolant for saturation
    // states it does not have; guess a liquid stream that gives its heat to
    // the air (or takes it from the air in evaporator mode) instead.
    const double p = Known(V(PIN)) ? V(PIN).Value : 50.0;
    const double ti = V(TI_FLD).Value;
    // Without a known inlet enthalpy the stream starts 40 F above the air, or 20 F below it in
    // evaporator mode. With air at 80 F a condenser gets 120 F in, 100 F out and an air exit of 90
    // F; an evaporator gets 60, 70 and 75 F.
    const double tin = Known(V(HIN)) ? Side0().Tph(p, V(HIN).Value) : (evaporator_ ? ti - 20.0 : ti + 40.0);
    const double tout = 0.5 * (tin + ti);
    Reguess(V(HIN), Side0().Hliq(p, tin));
    Reguess(V(HOUT), Side0().Hliq(p, tout));
    // The three area shares must add up to one, and a coolant that stays liquid puts the whole
    // coil in the liquid zone.
    Reguess(V(A_V), 0.0);
    Reguess(V(A_TP), 0.0);
    Reguess(V(A_L), 1.0);
    Reguess(V(Q_V), 0.0);
    Reguess(V(Q_TP), 0.0);
    // Uses the enthalpies stored in the records, so it must follow the two Reguess calls above.
    // The sign comes out positive when the tubes give off heat: 1000 lb/h falling from 88 to 68
    // Btu/lb is 20000 Btu/h. An unknown flow gives a guess of zero.
    const double q = Known(V(MR)) ? V(MR).Value * (V(HIN).Value - V(HOUT).Value) : 0.0;
    Reguess(V(Q_L), q);
    Reguess(V(Q_TOT), q);
    Reguess(V(DP_R), 1.0);
    // A pressure goes into a variable that otherwise holds a temperature, because a coolant has no
    // saturation point here. The coil link receives the same pressure.
    Reguess(V(TSIN), p);
    coil_.SupercriticalPressure = p;
    // Matches the pressure drop guess of 1.0, so the outlet pressure row starts balanced when
    // there is no header drop: 50 psia in, 49 psia out.
    Reguess(V(POUT), p - 1.0);
    // Holds the exit temperature itself, since subcooling, superheat and quality have no meaning
    // without a saturation state.
    Reguess(V(SPEC_EXT), tout);
    Reguess(V(TO_FLD), 0.5 * (tout + ti));
}

// ---- Reduced model in the equations ------------------------------------------------------------

void FTCoil003::LinkNodeIDs()
{
    // Without a section the link's air values keep their indices too.
    if (coil_.Sections.empty()) return;
    hx::LinkSectionIDs<FTCoil003>(coil_, &coil_.Sections[0], vars_);
}

void FTCoil003::LetNodeValues()
{
    // Carries the correction found by UpdateFrost into the link on every evaluation, so residuals
    // and partials see the same offset.
    coil_.FluidTempOffset = exitCorrection_;
    hx::LetSectionValues<FTCoil003>(coil_, coil_.Sections.empty() ? nullptr : &coil_.Sections[0], vars_);
}

// Built afresh on each call, so the own rows follow the current pressures and not the state at
// build time.
hx::OwnRowSettings FTCoil003::OwnRows() const
{
    hx::OwnRowSettings s;
    s.supercritical = Supercritical();
    s.evaporator = evaporator_;
    // Quality 0 is saturated liquid and 1 saturated vapor. For a mixture with temperature glide
    // the two give different pressures at the same TSIN, so the choice has to match the mode.
    s.satQuality = evaporator_ ? 0.0 : 1.0;
    s.exitByPressure = CoolantTubes() || V(PIN).Value > CriticalPressure();
    s.airBalance = AirBalance();
    s.fifthRow = !V(HUMO).Fixed;
    return s;
}

// The push order fixes the row numbers: own rows first, then those of the section. LetNodeValues
// must run before PushResiduals, which works on the values held in the link and would otherwise
// use those of an earlier iterate.
int FTCoil003::GetResiduals(ResidualVector& residuals)
{
    PushOwnRows(residuals);
    LetNodeValues();
    return coil_.PushResiduals(residuals) == 0 ? 0 : -1;
}

// Keeps the same order as GetResiduals, so that each derivative row lines up with its residual.
// Any non-zero status from the link becomes -1.
int FTCoil003::GetPartials(PartialMatrix& partials)
{
    PushOwnPartials(partials);
    LetNodeValues();
    return coil_.PushPartials(partials) == 0 ? 0 : -1;
}

// ---- The family and the second law -----------------------------------------------------------

FTCoil003* DetailedCoilMember(Component001* member, ErrLog& log, const std::string& where, const std::string& what)
{
    // Casting a null pointer yields null, so a missing member takes the same error path as one of
    // another type.
    auto* coil = dynamic_cast<FTCoil003*>(member);
    if (coil == nullptr) log.RaiseError(where, what + " is not a detailed coil");
    return coil;
}

// Takes both temperatures from pressure and enthalpy. TSIN would not serve for the inlet, since it
// is a saturation temperature or, in some states, a pressure.
secondlaw::Stream FTCoil003::RefrigerantStream() const
{
    return {secondlaw::RefrigerantTemperature(FluidObject0, SubstanceName0, V(PIN).Value, V(HIN).Value),
            secondlaw::RefrigerantTemperature(FluidObject0, SubstanceName0, V(POUT).Value, V(HOUT).Value),
            "the refrigerant"};
}

void FTCoil003::CheckSolvedState(int run)
{
    // The pointer is tested but not followed, so passing nullptr to LetOutsideFromGroup turns the
    // check back on.
    if (outsideGroup_ != nullptr) return;
    // Heat rates are positive from the refrigerant to the outside fluid.
    secondlaw::CheckExchanger(*this, run, V(Q_TOT).Value, RefrigerantStream(),
                              {V(TI_FLD).Value, V(TO_FLD).Value, "the outside fluid"});
}
