/*
 * Models a refrigerant heat exchanger as up to three zones (vapour, two-phase, liquid) sharing one
 * surface, against a second fluid stream. The caller loads states and coefficients through the Let
 * methods; the equations can then be used in two ways. CalcResiduals and CalcPartials give an
 * equation solver eleven residuals and their derivatives, while Calculate solves the same balances
 * directly and writes the result back to the state. Heats are positive when the refrigerant gives
 * them off, so they are negative in an evaporator. With two or more nodes the fluid-side equations
 * come from the node arrays instead, through CalcNodeResiduals and the node partials. Residual
 * rows and partial rows share one order, so a change to an equation has to be made in both places
 * and in Calculate.
 */
#include "coil/ThreePhaseModel.h"

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "properties/fluids/RefrPropBase001.h"

namespace {

using units::kEnglish;
constexpr double kNoConcentration = -1.0;
constexpr int kPassOn = 0;

using S = ThreePhaseState;
using C = ThreePhaseCoefficients;

// The position in this table is the column number that operator[] answers to, so the order has to
// agree with the S::k constants CalcPartials uses as columns. A missing entry would still compile
// and leave a null member pointer at the end.
constexpr double S::* kStateColumns[S::kCount] = {
    &S::TSIN, &S::HIN,  &S::HOUT, &S::MR,   &S::A_V,    &S::A_TP,   &S::A_L,    &S::Q_V,
    &S::Q_TP, &S::Q_L,  &S::DP_R, &S::TI_FLD, &S::m_F, &S::DP_FLD, &S::TO_FLD, &S::CHARGE};

constexpr double C::* kCoefficientIndex[C::kCount] = {
    &C::eps_V, &C::eps_TP, &C::eps_L, &C::eps_1, &C::UA_V, &C::UA_TP, &C::UA_L, &C::UA_1, &C::k_R,
    &C::k_F,   &C::dh_V,   &C::dh_L,  &C::cp_F,  &C::M_V,  &C::M_TP,  &C::M_L,  &C::M_0,  &C::phi};

// The zone modes; any value other than the two single-zone ones is taken as
// three zones.
constexpr int kVapourOnly = 1;
// Compared by value throughout, so a mode of 0 or 2 both select the three-zone equations.
constexpr int kLiquidOnly = -1;

}  // namespace

// The index is not range-checked here or in the three operators below; it has to lie between 0 and
// kCount - 1.
double& ThreePhaseState::operator[](int column) { return this->*kStateColumns[column]; }
double ThreePhaseState::operator[](int column) const { return this->*kStateColumns[column]; }
double& ThreePhaseCoefficients::operator[](int index) { return this->*kCoefficientIndex[index]; }
double ThreePhaseCoefficients::operator[](int index) const { return this->*kCoefficientIndex[index]; }

ThreePhaseModel::ThreePhaseModel() = default;

int ThreePhaseModel::LetSubstance(const std::string& name, RefrPropBase001* object)
{
    // A longer name is cut to kNameLength characters. A null object is accepted here and only
    // reported by HasFluid when a calculation needs properties.
    Substance = name.substr(0, kNameLength);
    Fluid = object;
    return 0;
}

int ThreePhaseModel::LetPropPath(const std::string& path)
{
    PropPath = path.substr(0, kPathLength);
    return 0;
}

int ThreePhaseModel::LetStates(const ThreePhaseState& states)
{
    State = states;
    // Xs is the quality at which TSIN is turned into a saturation pressure: 1 (dew point) for a
    // condenser, 0 (bubble point) for an evaporator. It is set only here, so Evaporator has to
    // hold its value before the states are loaded.
    Xs = Evaporator == 0 ? 1.0 : 0.0;
    return 0;
}

int ThreePhaseModel::LetParameters(const ThreePhaseCoefficients& coefficients)
{
    Coef = coefficients;
    return 0;
}

int ThreePhaseModel::AllocateNodes(int n)
{
    NodeCount = n;
    // Fewer than two nodes leaves the arrays empty, and LetNode then refuses every index.
    // NodeCount still keeps n, and Calculate tests it to decide who owns the fluid side. Calling
    // this again clears all node values.
    const std::size_t size = n >= 2 ? static_cast<std::size_t>(n) : 0;
    NodeConductance.assign(size, 0.0);
    NodeValue1.assign(size, 0.0);
    NodeValue2.assign(size, 0.0);
    return 0;
}

int ThreePhaseModel::LetNode(int i, double conductance, double value1, double value2)
{
    if (i < 0 || static_cast<std::size_t>(i) >= NodeConductance.size()) return -1;
    NodeConductance[i] = conductance;
    NodeValue1[i] = value1;
    NodeValue2[i] = value2;
    return 0;
}

// ---- Properties -----------------------------------------------------------------

fluid::Side ThreePhaseModel::Side() const
{
    // Built anew for each property call from the current fluid and name. It dereferences Fluid, so
    // public methods go through HasFluid first.
    return fluid::Side(*Fluid, Substance, kEnglish, kNoConcentration, kPassOn);
}

bool ThreePhaseModel::HasFluid(const char* location) const
{
    if (Fluid != nullptr) return true;
    HXErrLog.RaiseError(location, "no fluid object");
    return false;
}

double ThreePhaseModel::SingleZoneInletT(double tsin, double hin) const
{
    // The all-liquid zone uses the liquid-only temperature lookup, with the pressure taken from
    // TSIN as a saturation temperature.
    if (ZoneMode == kLiquidOnly) return Side().TphLiquid(Side().Px(tsin, Xs), hin);
    // A supercritical inlet is given by its pressure.
    const double P = IsSupercritical() ? tsin : Side().Px(tsin, Xs);
    return Side().Tph(P, hin);
}

void ThreePhaseModel::SatEnthalpies(double tsin, double& hv, double& hl) const
{
    // Both enthalpies are taken at one pressure, the one TSIN fixes at quality Xs. For a blend
    // whose dew and bubble temperatures differ, only the one matching Xs belongs to TSIN itself.
    const double P = Side().Px(tsin, Xs);
    hv = Side().Hx(P, 1.0);
    hl = Side().Hx(P, 0.0);
}

int ThreePhaseModel::SatEnthalpy(double T, double x, double& out) const
{
    if (!HasFluid("ThreePhaseModel::SatEnthalpy")) return -1;
    // T is read at quality Xs to get the pressure, and x is applied at that pressure. On failure
    // out is left unchanged.
    out = Side().Hx(Side().Px(T, Xs), x);
    return 0;
}

// ---- Residuals ----------------------------------------------------------------------

int ThreePhaseModel::CalcResiduals()
{
    if (!HasFluid("ThreePhaseModel::CalcResiduals")) return -1;
    const S& s = State;
    const C& c = Coef;
    const double dT = s.TSIN - s.TI_FLD;
    double* r = Residual;
    // Each mode fills rows 0 to 6 and row 8. In the single-zone modes the absent zones' heats and
    // areas are residuals by themselves, which drives them to zero and keeps the system at eleven
    // equations.
    if (ZoneMode == kVapourOnly) {
        const double K1 = ZoneCoefficient(c.eps_1, c.UA_1);
        r[0] = s.Q_V - K1 * (SingleZoneInletT(s.TSIN, s.HIN) - s.TI_FLD);
        r[1] = s.A_TP;
        r[2] = s.A_L;
        r[3] = s.Q_L;
        r[4] = s.Q_TP;
        r[5] = 1.0 - s.A_V;
        // Energy balance of the refrigerant: a heat of 1500 at a flow of 100 lowers the enthalpy
        // by 15.
        r[6] = s.HOUT - (s.HIN - s.Q_V / s.MR);
        r[8] = s.CHARGE - c.M_V - c.M_0;
    } else if (ZoneMode == kLiquidOnly) {
        const double K1 = ZoneCoefficient(c.eps_1, c.UA_1);
        r[0] = s.A_V;
        r[1] = s.A_TP;
        r[2] = s.Q_L - K1 * (SingleZoneInletT(s.TSIN, s.HIN) - s.TI_FLD);
        r[3] = s.Q_V;
        r[4] = s.Q_TP;
        r[5] = 1.0 - s.A_L;
        r[6] = s.HOUT - (s.HIN - s.Q_L / s.MR);
        r[8] = s.CHARGE - c.M_L - c.M_0;
    } else {
        double hv = 0.0;
        double hl = 0.0;
        SatEnthalpies(s.TSIN, hv, hl);
        // Evaporator heats are negative while the enthalpy difference in row 4 stays positive.
        // With hv - hl = 80, both dh terms 0 and MR = 100, Q_TP = -8000 and the row gives 8000 -
        // 8000 = 0.
        const double sign = Evaporator != 0 ? -1.0 : 1.0;
        r[0] = s.Q_V - s.A_V * ZoneCoefficient(c.eps_V, c.UA_V) * dT;
        r[1] = s.Q_TP - s.A_TP * ZoneCoefficient(c.eps_TP, c.UA_TP) * dT;
        r[2] = s.Q_L - s.A_L * ZoneCoefficient(c.eps_L, c.UA_L) * dT;
        // The vapour zone lies at the outlet of an evaporator and at the inlet of a condenser, so
        // its heat is measured from HOUT or from HIN. dh_V shifts the zone's boundary away from
        // hv.
        r[3] = Evaporator != 0 ? -s.Q_V - (s.HOUT - hv - c.dh_V) * s.MR : s.Q_V - (s.HIN - hv - c.dh_V) * s.MR;
        r[4] = sign * s.Q_TP - (c.dh_V - c.dh_L + hv - hl) * s.MR;
        r[5] = 1.0 - s.A_V - s.A_TP - s.A_L;
        r[6] = s.HOUT - (s.HIN - (s.Q_V + s.Q_TP + s.Q_L) / s.MR);
        r[8] = s.CHARGE - c.M_V * s.A_V - c.M_TP * s.A_TP - c.M_L * s.A_L - c.M_0;
    }
    r[7] = s.DP_R - c.k_R * s.MR * s.MR;
    // A fixed fluid has no flow-dependent balance; these two rows pin its pressure drop at 1 and
    // its outlet temperature to the inlet, so the unknowns stay determined.
    if (FixedFluid()) {
        r[9] = s.DP_FLD - 1.0;
        r[10] = s.TI_FLD - s.TO_FLD;
    } else {
        const double flow = c.phi * s.m_F;
        r[9] = s.DP_FLD - c.k_F * flow * flow;
        r[10] = (s.TI_FLD + FluidTempOffset - s.TO_FLD) * CapacityRate() + (s.HIN - s.HOUT) * s.MR;
    }
    return 0;
}

int ThreePhaseModel::CalcNodeResiduals()
{
    const S& s = State;
    // Replaces rows 9 and 10, so it has to run after CalcResiduals, which writes its own form of
    // them. The refrigerant's heat is here the sum over the nodes of conductance times the
    // difference of the two node values.
    double refrigerantHeat = 0.0;
    for (std::size_t i = 0; i < NodeConductance.size(); ++i)
        refrigerantHeat += NodeConductance[i] * (NodeValue1[i] - NodeValue2[i]);
    Residual[9] = s.DP_FLD - Coef.k_F * s.m_F * s.m_F;
    Residual[10] = (s.TI_FLD + FluidTempOffset - s.TO_FLD) * s.m_F * Coef.cp_F + refrigerantHeat;
    return 0;
}

// ---- Direct evaluation ----------------------------------------------------------------

int ThreePhaseModel::Calculate()
{
    static constexpr const char* kWhere = "ThreePhaseModel::Calculate";
    if (!HasFluid(kWhere)) return -1;
    const auto refuse = [](const char* why) {
        HXErrLog.RaiseError(kWhere, why);
        return -1;
    };
    const C& c = Coef;
    // Working on a copy means that a refusal further down, even the late one for the fluid
    // capacity rate, leaves State as it was.
    S s = State;  // written back only when the evaluation succeeds
    if (s.MR == 0.0) return refuse("no refrigerant flow");
    const double dT = s.TSIN - s.TI_FLD;
    const bool threeZones = ZoneMode != kVapourOnly && ZoneMode != kLiquidOnly;

    if (ZoneMode == kVapourOnly) {
        s.Q_V = ZoneCoefficient(c.eps_1, c.UA_1) * (SingleZoneInletT(s.TSIN, s.HIN) - s.TI_FLD);
        s.Q_TP = s.Q_L = 0.0;
        s.A_V = 1.0;
        s.A_TP = s.A_L = 0.0;
    } else if (ZoneMode == kLiquidOnly) {
        s.Q_L = ZoneCoefficient(c.eps_1, c.UA_1) * (SingleZoneInletT(s.TSIN, s.HIN) - s.TI_FLD);
        s.Q_V = s.Q_TP = 0.0;
        s.A_V = s.A_TP = 0.0;
        s.A_L = 1.0;
    } else {
        const double KV = ZoneCoefficient(c.eps_V, c.UA_V);
        const double KTP = ZoneCoefficient(c.eps_TP, c.UA_TP);
        // The area fractions below divide by dT, KV and KTP, hence these checks. The liquid
        // coefficient may be zero, since A_L is found as a remainder.
        if (dT == 0.0) return refuse("saturation temperature equals the fluid inlet temperature");
        if (KV == 0.0 || KTP == 0.0) return refuse("vapour or two-phase zone coefficient is zero");
        double hv = 0.0;
        double hl = 0.0;
        SatEnthalpies(s.TSIN, hv, hl);
        const double sign = Evaporator != 0 ? -1.0 : 1.0;
        // The zone heats follow from the enthalpies alone; the areas are then whatever is needed
        // to transfer them. With Q_V = 1500, dT = 20 and KV = 300, A_V is 0.25.
        s.Q_V = Evaporator != 0 ? -(s.HOUT - hv - c.dh_V) * s.MR : (s.HIN - hv - c.dh_V) * s.MR;
        s.Q_TP = sign * (c.dh_V - c.dh_L + hv - hl) * s.MR;
        s.A_V = s.Q_V / (dT * KV);
        s.A_TP = s.Q_TP / (dT * KTP);
        // The liquid zone gets the surface that is left, without clamping: fractions of 0.3 and
        // 0.8 leave -0.1.
        s.A_L = 1.0 - s.A_V - s.A_TP;
        s.Q_L = s.A_L * ZoneCoefficient(c.eps_L, c.UA_L) * dT;
    }

    const double heat = s.Q_V + s.Q_TP + s.Q_L;
    // A three-zone evaporator starts from a given HOUT and finds HIN; the other cases run from HIN
    // to HOUT. With HOUT = 108, heat = -8500 and MR = 100, HIN is 23. This has to precede the
    // fluid outlet temperature, which uses both enthalpies.
    if (threeZones && Evaporator != 0)
        s.HIN = s.HOUT + heat / s.MR;
    else
        s.HOUT = s.HIN - heat / s.MR;
    s.DP_R = c.k_R * s.MR * s.MR;
    if (ZoneMode == kVapourOnly)
        s.CHARGE = c.M_0 + c.M_V;
    else if (ZoneMode == kLiquidOnly)
        s.CHARGE = c.M_0 + c.M_L;
    else
        s.CHARGE = c.M_0 + c.M_V * s.A_V + c.M_TP * s.A_TP + c.M_L * s.A_L;

    // With several nodes the fluid side belongs to the owner.
    if (NodeCount < 2) {
        if (FixedFluid()) {
            s.TO_FLD = s.TI_FLD;
            s.DP_FLD = 1.0;
        } else {
            const double CF = c.phi * s.m_F * c.cp_F;
            if (CF == 0.0) return refuse("no fluid capacity rate");
            s.DP_FLD = c.k_F * (c.phi * s.m_F) * (c.phi * s.m_F);
            s.TO_FLD = s.TI_FLD + FluidTempOffset + (s.HIN - s.HOUT) * s.MR / CF;
        }
    }
    State = s;
    return 0;
}

// ---- Partial derivatives ----------------------------------------------------------------

void ThreePhaseModel::ClearPartials()
{
    // CalcPartials sets only the entries an equation depends on, so entries from an earlier mode
    // would otherwise survive.
    for (auto& row : Partial)
        for (double& p : row) p = 0.0;
}

int ThreePhaseModel::CalcPartials()
{
    if (!HasFluid("ThreePhaseModel::CalcPartials")) return -1;
    ClearPartials();
    const S& s = State;
    const C& c = Coef;
    const double dT = s.TSIN - s.TI_FLD;
    const bool effectiveness = UAGiven == 0;
    const double cpFlow = c.phi * c.cp_F;  // d C_F / d m_F
    // Rows are written strictly in the order of Residual, with next() closing each one. A skipped
    // or extra next() would shift all later derivatives to the wrong equation.
    PartialRow = 0;
    const auto next = [this] { ++PartialRow; };
    // Row 6 over the zone heats the mode counts.
    const auto energyRow = [&](std::initializer_list<int> heats, double heat) {
        // Row 6 is HOUT - HIN + heat / MR, so its flow derivative is -heat / MR²: -0.15 for a heat
        // of 1500 at a flow of 100.
        Set(S::kHOUT, 1.0);
        Set(S::kHIN, -1.0);
        Set(S::kMR, -heat / (s.MR * s.MR));
        for (int q : heats) Set(q, 1.0 / s.MR);
    };

    if (ZoneMode == kVapourOnly || ZoneMode == kLiquidOnly) {
        const bool vapour = ZoneMode == kVapourOnly;
        const double K1 = ZoneCoefficient(c.eps_1, c.UA_1);
        const double T1 = SingleZoneInletT(s.TSIN, s.HIN);
        // The liquid zone's enthalpy step goes down, into the liquid.
        const double hStep = vapour ? kHinStep : -kHinStep;
        // Forward differences, since the property lookup has no analytic derivative here. For a
        // supercritical inlet outside the liquid mode TSIN is a pressure, and the step is then a
        // pressure step.
        const double dT1dTsin = (SingleZoneInletT(s.TSIN + kTsinStep, s.HIN) - T1) / kTsinStep;
        const double dT1dHin = (SingleZoneInletT(s.TSIN, s.HIN + hStep) - T1) / hStep;
        const auto zoneRow = [&](int heat) {
            Set(heat, 1.0);
            Set(S::kTSIN, -K1 * dT1dTsin);
            Set(S::kHIN, -K1 * dT1dHin);
            Set(S::kTI_FLD, K1);
            // Only with given effectiveness does the zone coefficient vary with the fluid flow; a
            // given UA has no entry here.
            if (effectiveness) Set(S::km_F, -cpFlow * c.eps_1 * (T1 - s.TI_FLD));
        };
        if (vapour) zoneRow(S::kQ_V); else Set(S::kA_V, 1.0);
        next();
        Set(S::kA_TP, 1.0);
        next();
        if (vapour) Set(S::kA_L, 1.0); else zoneRow(S::kQ_L);
        next();
        Set(vapour ? S::kQ_L : S::kQ_V, 1.0);
        next();
        Set(S::kQ_TP, 1.0);
        next();
        Set(vapour ? S::kA_V : S::kA_L, -1.0);
        next();
        if (vapour) energyRow({S::kQ_V}, s.Q_V); else energyRow({S::kQ_L}, s.Q_L);
        next();
    } else {
        double hv = 0.0;
        double hl = 0.0;
        double hv2 = 0.0;
        double hl2 = 0.0;
        SatEnthalpies(s.TSIN, hv, hl);
        // A second saturation lookup one step higher gives the slopes of hv and hl, through which
        // TSIN enters rows 3 and 4.
        SatEnthalpies(s.TSIN + kTsinStep, hv2, hl2);
        const double dhvdT = (hv2 - hv) / kTsinStep;
        const double dhldT = (hl2 - hl) / kTsinStep;
        const auto zoneRow = [&](int heat, int area, double A, double eps, double UA) {
            const double K = ZoneCoefficient(eps, UA);
            Set(heat, 1.0);
            Set(S::kTSIN, -A * K);
            Set(area, -dT * K);
            Set(S::kTI_FLD, A * K);
            if (effectiveness) Set(S::km_F, -cpFlow * eps * A * dT);
        };
        zoneRow(S::kQ_V, S::kA_V, s.A_V, c.eps_V, c.UA_V);
        next();
        zoneRow(S::kQ_TP, S::kA_TP, s.A_TP, c.eps_TP, c.UA_TP);
        next();
        zoneRow(S::kQ_L, S::kA_L, s.A_L, c.eps_L, c.UA_L);
        next();
        // Both forms of row 3 contain +hv * MR, so this entry has the same sign for evaporator and
        // condenser.
        Set(S::kTSIN, s.MR * dhvdT);
        if (Evaporator != 0) {
            Set(S::kQ_V, -1.0);
            Set(S::kHOUT, -s.MR);
            Set(S::kMR, -(s.HOUT - hv - c.dh_V));
        } else {
            Set(S::kQ_V, 1.0);
            Set(S::kHIN, -s.MR);
            Set(S::kMR, -(s.HIN - hv - c.dh_V));
        }
        next();
        Set(S::kQ_TP, Evaporator != 0 ? -1.0 : 1.0);
        Set(S::kTSIN, -s.MR * (dhvdT - dhldT));
        Set(S::kMR, -(c.dh_V - c.dh_L + hv - hl));
        next();
        Set(S::kA_V, -1.0);
        Set(S::kA_TP, -1.0);
        Set(S::kA_L, -1.0);
        next();
        energyRow({S::kQ_V, S::kQ_TP, S::kQ_L}, s.Q_V + s.Q_TP + s.Q_L);
        next();
    }

    Set(S::kDP_R, 1.0);
    Set(S::kMR, -2.0 * c.k_R * s.MR);
    next();
    Set(S::kCHARGE, 1.0);
    // With a single zone the charge depends on no area, so CHARGE is the row's only entry.
    if (ZoneMode != kVapourOnly && ZoneMode != kLiquidOnly) {
        Set(S::kA_V, -c.M_V);
        Set(S::kA_TP, -c.M_TP);
        Set(S::kA_L, -c.M_L);
    }
    next();
    Set(S::kDP_FLD, 1.0);
    if (!FixedFluid()) Set(S::km_F, -2.0 * c.k_F * c.phi * c.phi * s.m_F);
    next();
    if (FixedFluid()) {
        Set(S::kTI_FLD, 1.0);
        Set(S::kTO_FLD, -1.0);
    } else {
        // Derivatives of the fluid energy balance; the refrigerant's share (HIN - HOUT) * MR
        // supplies the last three entries.
        const double CF = CapacityRate();
        Set(S::kTI_FLD, CF);
        Set(S::kTO_FLD, -CF);
        Set(S::km_F, cpFlow * (s.TI_FLD + FluidTempOffset - s.TO_FLD));
        Set(S::kHIN, s.MR);
        Set(S::kHOUT, -s.MR);
        Set(S::kMR, s.HIN - s.HOUT);
    }
    next();
    return 0;
}

int ThreePhaseModel::GetFluidDPPartials(double& dm_F, double& dDP_FLD) const
{
    // Derivatives of row 9 as CalcNodeResiduals writes it, for an owner that assembles the fluid
    // side itself.
    dm_F = -2.0 * Coef.k_F * State.m_F;
    dDP_FLD = 1.0;
    return 0;
}

int ThreePhaseModel::GetFluidEnergyPartials(double& dTI_FLD, double& dTO_FLD, double& dm_F) const
{
    // Covers only the fluid's part of the node energy row; GetNodePartials supplies the
    // refrigerant's part node by node.
    dTI_FLD = State.m_F * Coef.cp_F;
    dTO_FLD = -State.m_F * Coef.cp_F;
    dm_F = (State.TI_FLD + FluidTempOffset - State.TO_FLD) * Coef.cp_F;
    return 0;
}

int ThreePhaseModel::GetNodePartials(int i, double& dConductance, double& dValue1, double& dValue2) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= NodeConductance.size()) return -1;
    // Derivatives of one term, conductance * (value1 - value2), of the node heat sum. An index
    // outside the allocated nodes returns -1 and leaves the outputs unchanged.
    dConductance = NodeValue1[i] - NodeValue2[i];
    dValue1 = NodeConductance[i];
    dValue2 = -NodeConductance[i];
    return 0;
}

int ThreePhaseModel::GetResidual(int i, double& out) const
{
    // An index out of range leaves out unchanged and still returns 0, so the return value does not
    // tell whether a residual was read.
    if (i >= 0 && i < kRows) out = Residual[i];
    return 0;
}

int ThreePhaseModel::GetPartial(int i, int j, double& out) const
{
    // Same rule as GetResidual: out is written only when both row and column are in range.
    if (i >= 0 && i < kRows && j >= 0 && j < kColumns) out = Partial[i][j];
    return 0;
}
