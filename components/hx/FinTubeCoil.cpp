/*
 * Ties one coil component's variables to the gCoil_Wrapper that Link() returns, which holds the
 * sections and the three-zone model. SelfGuess names the tube fluid and sets starting values,
 * Calculate runs the model on this coil's section, and PushOwnRows and PushOwnPartials feed the
 * solver. Most of the arithmetic sits in helpers that work on vars_, so the methods here mainly
 * prepare state in the right order. The fluid concentration is set again before property work
 * because later calls depend on it.
 */
#include "components/hx/FinTubeCoil.h"

#include "base/UnitType.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace hx {

namespace {

// The zone defaults of a section's coefficients.
void ResetZoneDefaults(ThreePhaseCoefficients& c, bool evaporator)
{
    // An evaporator starts all four zones alike, a condenser each with its own value. M_V, M_TP
    // and M_L keep what they held.
    c.eps_V = evaporator ? 2.0 : 1.2;
    c.eps_TP = evaporator ? 2.0 : 0.9;
    c.eps_L = evaporator ? 2.0 : 0.6;
    c.eps_1 = evaporator ? 2.0 : 0.7;
    c.UA_V = c.UA_TP = c.UA_L = c.UA_1 = 10000.0;
    c.dh_V = c.dh_L = 0.0;
    c.cp_F = 0.2401;
}

}  // namespace

std::string FinTubeCoil::GetTitle() const { return "HEX\tSEG-TO-SEG FIN-TUBE MODEL W CIRCUITRY INPUT"; }

// Derives HUMI from TWB and HIN from TREFIN when those are inputs, and fixes the results. Pass
// redefine only while TWB still holds the number as entered: a second pass could convert its unit
// twice.
void FinTubeCoil::ApplyInputs(bool redefine)
{
    SolvVariable& twb = V(TWB);
    if (IsInput(twb)) {
        if (redefine) {
            // The size of the number selects its meaning: 67 is a wet bulb temperature, 0.5 a
            // relative humidity and 0.01 a humidity ratio. Zero and negative values count as
            // temperatures.
            const double x = twb.Value;
            if (x > 1.0 || x <= 0.0) {
                twb.Define('i', refrigerant::Unit(33), "TWB", "WET BULB TEMP OF AIR ENTERING THE HEAT EXCHANGER [F]");
                if (twb.InputUnit.Code != twb.InternalUnit.Code) {
                    twb.Value = twb.InputUnit.Convert(twb.InternalUnit, twb.Value);
                    twb.SetFixed(true);
                }
            } else if (x > 0.049) {
                twb.Define('i', kNoUnit, "TWB", "IF 0.05<=Input<=1, RELATIVE HUMIDITY");
            } else {
                twb.Define('i', refrigerant::Unit(541), "TWB", "IF 0.0 < Input <0.05, HUMIDITY RATIO");
            }
        }
        V(HUMI).Value = HumidityToW(V(P_FLD).Value, V(TI_FLD).Value, twb.Value);
        V(HUMI).SetFixed(true);
    }
    // HIN depends on PIN as well as TREFIN, so it is worked out afresh on each call while the
    // solver moves PIN.
    if (IsInput(V(TREFIN))) {
        const double v = Side0().Vpt(V(PIN).Value, V(TREFIN).Value);
        V(HIN).Value = Side0().Hvap(V(PIN).Value, V(TREFIN).Value, v);
        V(HIN).SetFixed(true);
    }
}

int FinTubeCoil::SelfGuess()
{
    gCoil_Wrapper* link = Link();
    if (link == nullptr) return 0;
    if (SubstanceCode0 == -2) SubstanceName0 = SubstanceName1;
    // The coolant id is the integer of record RefDPmr; HeaderDrop reads the real value of the same
    // record as its reference flow.
    if (CoolantTubes()) {
        link->LetCoolantType(P(RefDPmr).IntValue, FluidObject0);
        link->LetSubstance("NNN", FluidObject0);
    } else {
        link->LetSubstance(SubstanceName0, FluidObject0);
        link->IdentifyRefrTables(SubstanceName0, FluidObject0);
    }
    SetFluidConcentration();

    ApplyInputs(false);
    link->LetFluidPressureHumidity(V(P_FLD).Value, V(HUMI).Value);
    link->FluidInletT.Value = V(TI_FLD).Value;
    V(SHR).Value = 1.0;
    V(SHR).SetFixed(true);
    // Cleared before the guess so that a pressure from an earlier start cannot remain; a result of
    // zero or more below sets it again.
    link->SupercriticalPressure = kNoSupercritical;

    const double supercritical =
        GuessRefrigerantSide<FinTubeCoil>(vars_, Side0(), evaporator_, link->Input.outsideFluid >= 0,
                                          evaporator_ ? 0.0 : CriticalPressure(), fixedHumoTakesGuess_);
    if (supercritical >= 0.0) {
        link->SupercriticalPressure = supercritical;
        if (gCoil_Wrapper::Section* s = OwnSection()) s->ZoneMode = 1;
    }
    GuessFluidDrop<FinTubeCoil>(vars_, OwnSection());
    // Comes last so that the nodes receive the finished guesses.
    LetNodeValues();
    return 0;
}

int FinTubeCoil::Calculate()
{
    gCoil_Wrapper* link = Link();
    if (link == nullptr) return 0;
    refrigerant::SetDirectOutput(V(TSIN), Side0().Tx(V(PIN).Value, 1.0));
    LetNodeValues();
    // The section must be loaded before the model runs, since the link can hold several. If
    // loading fails, the variables keep their values.
    if (link->LoadSection(SectionIndex()) != 0) return 0;
    if (link->ThreePhaseModel::Calculate() != 0) return 0;  // the model keeps its states and says why
    if (!ReducedMode) return 0;
    SetReducedOutputs<FinTubeCoil>(vars_, link->GetStates(), evaporator_,
                                   [this](double p, double h) { return GetSupSub(p, h); });
    return 0;
}

int FinTubeCoil::PushOwnRows(ResidualVector& residuals)
{
    // Inputs and the curve fit go first because they write HUMI, HIN and SPEC_EXT, which belong to
    // the state the rows are evaluated at.
    ApplyInputs(false);
    if (curveFit_) ApplyCurveFit();
    double dc = 0.0;
    const double c = HeaderDrop(dc);
    SetFluidConcentration();
    double rows[kOwnRows] = {};
    const int n = OwnRowResiduals<FinTubeCoil>(vars_, Side0(), OwnRows(), c, rows);
    for (int i = 0; i < n; ++i) {
        // The local copy is bounds-checked, while the solver receives all n rows.
        if (static_cast<std::size_t>(i) < Residual.size()) Residual[static_cast<std::size_t>(i)] = rows[i];
        residuals.SetResidual(rows[i], 1.0);
        residuals.NextEquation();
    }
    V(DPtot).Value = V(DP_R).Value + c;
    V(DPtot).SetFixed(true);
    return n;
}

// Must describe the same rows in the same order as PushOwnRows. Only the slope of the header drop
// is needed, so its value is dropped.
void FinTubeCoil::PushOwnPartials(PartialMatrix& partials)
{
    SetFluidConcentration();
    double dc = 0.0;
    HeaderDrop(dc);
    OwnRowPartials<FinTubeCoil>(vars_, partials, Side0(), OwnRows(), dc);
}

void FinTubeCoil::LetRunSwitches(CoilMainInput& in) const
{
    in.uniformInletState = runSwitches_[0];
    in.uniformInletFlow = runSwitches_[1];
    in.balancePressure = runSwitches_[2];
    in.spareSwitch = runSwitches_[3];
    in.airInitialization = runSwitches_[4];
    in.applyFactors = runSwitches_[5];
}

int FinTubeCoil::GetInPortIDs(int, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    return FluidPortIDs<FinTubeCoil>(false, massFlow, pressure, temperature, fraction);
}

int FinTubeCoil::GetOutPortIDs(int, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    return FluidPortIDs<FinTubeCoil>(true, massFlow, pressure, temperature, fraction);
}

int FinTubeCoil::LetSolvVariables(std::span<double> x)
{
    return LetLinkedVariables(*this, false, x, linkedFull_, linkedReduced_);
}

int FinTubeCoil::LetReducedVariables(std::span<double> x)
{
    return LetLinkedVariables(*this, true, x, linkedFull_, linkedReduced_);
}

int FinTubeCoil::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                           int hasUpper)
{
    gCoil_Wrapper::Section* s = OwnSection();
    // Cancels the supercritical zone mode set by SelfGuess, whatever the index and before the base
    // call reports its result.
    if (s != nullptr) s->ZoneMode = 0;
    const int r = InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    if (s == nullptr) return r;
    ThreePhaseCoefficients& c = s->Coefficients;
    // A valid index addresses the coefficient directly, and the guess is stored whatever r says.
    // Index 1000 restores the zone defaults instead.
    if (index >= 0 && index < kReducedCount) {
        c[index] = guess;
    } else if (index == 1000) {
        ResetZoneDefaults(c, Link()->Evaporator != 0);
    }
    return r;
}

// Without this balance the coil is treated as dry: UpdateExitHumidity copies HUMI to HUMO and
// ProcessOutputs sets SHR to 1.
bool FinTubeCoil::AirBalance() const
{
    const gCoil_Wrapper* link = Link();
    return link != nullptr && ((evaporator_ && link->Input.outsideFluid < 0) || link->OwnerSwitch != 0);
}

double FinTubeCoil::GetSupSub(double P, double h)
{
    // The supercritical test uses the inlet PIN, not P, so the pressure drop along the coil cannot
    // change how the exit is read.
    return ExitState(Side0(), CoolantTubes() || V(PIN).Value > CriticalPressure(), evaporator_, P, h);
}

int FinTubeCoil::ReadCoilCoefficients(const std::string& file)
{
    return ReadCoilCoefficientFile(file, std::string(className_) + "::ReadCoilCoefficients", GetLog(), fit_);
}

void FinTubeCoil::ApplyCurveFit()
{
    // The result replaces the SPEC_EXT that was passed in, and fixing it makes the solver take it
    // as given.
    V(SPEC_EXT).Value = CurveFitExitState(fit_, evaporator_, V(SPEC_EXT).Value, V(TDBREF).Value, V(TWBREF).Value,
                                          V(TDBREF1).Value, V(TWBREF1).Value);
    V(SPEC_EXT).SetFixed(true);
}

double FinTubeCoil::SetTubeFluidForUpdate()
{
    SetFluidConcentration();
    const double pc = CriticalPressure();
    // A PIN exactly at the critical pressure counts as subcritical. The limit is returned so that
    // UpdateModel can compare against the same number.
    Link()->SupercriticalPressure = V(PIN).Value > pc ? V(PIN).Value : kNoSupercritical;
    const double conc = V(concentration).Value;
    // A coolant's concentration passes unchanged, a refrigerant's is scaled by 100, so 0.25
    // becomes 25. Zero or less leaves the refrigerant setting as it was.
    if (CoolantTubes())
        RefrDefinition.Concentration = conc;
    else if (conc > 0.0)
        RefrDefinition.Concentration = conc * 100.0;
    return pc;
}

double FinTubeCoil::HeaderDrop(double& dcdMR)
{
    return OwnHeaderDrop<FinTubeCoil>(vars_, P(RefDPheader).Value, P(RefDPmr).Value, kHeaderClamp, dcdMR);
}

void FinTubeCoil::Reguess(SolvVariable& v, double x)
{
    // The flag is only raised here; UpdateModel clears it at its start and, if it is set after a
    // run that returned 0, asks for another solve.
    if (v.Reguess(x)) movedInUpdate_ = true;
}

}  // namespace hx
