#pragma once
// ThreePhaseModel: the lumped three-zone model of a refrigerant-to-fluid
// exchanger that the system solver works on in place of a detailed coil.
//
// The exchanger area is split into a vapour, a two-phase and a liquid zone
// (area fractions A_V, A_TP, A_L); each zone gives heat to a single-phase
// outside fluid in proportion to its area and to TSIN - TI_FLD, the
// refrigerant saturation temperature less the fluid inlet temperature. The
// zone coefficient K_z is UA_z (UA form) or C_F eps_z with the fluid
// capacity rate C_F = phi m_F cp_F (effectiveness form). Eleven residual
// rows tie the states together through eighteen coefficients, which a
// detailed model refits between solves:
//
//   row   zone mode 0 (three zones)        1 (vapour only)       -1 (liquid only)
//   r0    Q_V - A_V K_V dT                 Q_V - K_1 (T_1 - TI)  A_V
//   r1    Q_TP - A_TP K_TP dT              A_TP                  A_TP
//   r2    Q_L - A_L K_L dT                 A_L                   Q_L - K_1 (T_1 - TI)
//   r3    vapour-zone energy               Q_L                   Q_V
//   r4    two-phase energy                 Q_TP                  Q_TP
//   r5    1 - A_V - A_TP - A_L             1 - A_V               1 - A_L
//   r6    HOUT - (HIN - (sum of the mode's zone heats) / MR)
//   r7    DP_R - k_R MR^2
//   r8    CHARGE - sum M_z A_z - M_0       CHARGE - M_V - M_0    CHARGE - M_L - M_0
//   r9    DP_FLD - k_F (phi m_F)^2
//   r10   (TI_FLD + delta - TO_FLD) C_F + (HIN - HOUT) MR
//
// The vapour-zone energy is Q_V - (HIN - h_v - dh_V) MR for a condenser and
// -Q_V - (HOUT - h_v - dh_V) MR for an evaporator, the two-phase energy
// s Q_TP - (dh_V - dh_L + h_v - h_l) MR with s = 1 (condenser) or -1
// (evaporator). h_v and h_l are the saturated enthalpies at
// P = TXtoP(TSIN, X_s). In the vapour-only mode T_1 = PHtoT(P_1, HIN) with
// P_1 = TSIN when the supercritical pressure is above 0.1 (TSIN then holds
// the inlet pressure) and P otherwise; in the liquid-only mode
// T_1 = PHtoTliq(P, HIN). With a fixed-fluid switch at 1 rows 9 and 10 are
// DP_FLD - 1 and TI_FLD - TO_FLD.
//
// Units are the components' English units: F, psia, psid, Btu/lbm, lbm/h,
// Btu/h, lbm. Heat rates are positive from the refrigerant to the fluid, so
// an evaporator's are negative. Every property call goes to the owner's
// fluid object with unit flag 2, no concentration (-1) and the model's
// refrigerant name.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "properties/FluidView.h"

class RefrPropBase001;

// The states of the model; the order of LetStates and of the partial
// columns.
struct ThreePhaseState {
    double TSIN = 0.0;    // entering saturation temperature (supercritical: inlet pressure)
    double HIN = 0.0;     // entering enthalpy
    double HOUT = 0.0;    // exit enthalpy
    double MR = 0.0;      // refrigerant mass flow
    double A_V = 0.0;     // area fractions
    double A_TP = 0.0;
    double A_L = 0.0;
    double Q_V = 0.0;     // zone heat rates
    double Q_TP = 0.0;
    double Q_L = 0.0;
    double DP_R = 0.0;    // refrigerant pressure drop
    double TI_FLD = 0.0;  // fluid entering temperature
    double m_F = 0.0;     // fluid mass flow
    double DP_FLD = 0.0;  // fluid pressure drop
    double TO_FLD = 0.0;  // fluid exit temperature
    double CHARGE = 0.0;  // refrigerant charge

    enum Column { kTSIN, kHIN, kHOUT, kMR, kA_V, kA_TP, kA_L, kQ_V, kQ_TP, kQ_L, kDP_R,
                  kTI_FLD, km_F, kDP_FLD, kTO_FLD, kCHARGE, kCount };
    double& operator[](int column);
    double operator[](int column) const;
};

// The coefficients of the model, in their index order 0 .. 17.
struct ThreePhaseCoefficients {
    double eps_V = 0.0;   // 0-2 zone effectiveness factors per area fraction
    double eps_TP = 0.0;
    double eps_L = 0.0;
    double eps_1 = 0.0;   // 3 effectiveness factor of a single-zone exchanger
    double UA_V = 0.0;    // 4-6 zone conductances for the whole area
    double UA_TP = 0.0;
    double UA_L = 0.0;
    double UA_1 = 0.0;    // 7 conductance of a single-zone exchanger
    double k_R = 0.0;     // 8 DP_R = k_R MR^2
    double k_F = 0.0;     // 9 DP_FLD = k_F (phi m_F)^2
    double dh_V = 0.0;    // 10 shift of the saturated-vapour enthalpy at the vapour/two-phase boundary
    double dh_L = 0.0;    // 11 shift of the saturated-liquid enthalpy at the two-phase/liquid boundary
    double cp_F = 0.0;    // 12 fluid specific heat
    double M_V = 0.0;     // 13-15 zone charge when the zone fills the whole area
    double M_TP = 0.0;
    double M_L = 0.0;
    double M_0 = 0.0;     // 16 charge outside the zones
    double phi = 1.0;     // 17 share of the fluid flow through this exchanger or section

    static constexpr int kCount = 18;
    double& operator[](int index);
    double operator[](int index) const;
};

class ThreePhaseModel {
public:
    static constexpr int kRows = 11;
    static constexpr int kColumns = ThreePhaseState::kCount;
    static constexpr std::size_t kNameLength = 250;
    static constexpr std::size_t kPathLength = 500;
    // Forward-difference steps of the partials taken through properties.
    static constexpr double kTsinStep = 0.01;
    static constexpr double kHinStep = 0.05;

    ThreePhaseModel();

    // Keeps at most 250 characters of the name and the object (not owned).
    int LetSubstance(const std::string& name, RefrPropBase001* object);
    int LetPropPath(const std::string& path);
    // Copies the states; X_s := 1 for a condenser, 0 for an evaporator.
    int LetStates(const ThreePhaseState& states);
    int LetParameters(const ThreePhaseCoefficients& coefficients);

    // n nodes; from two on, n zeroed nodes of a conductance and two values
    // whose products make the node form's refrigerant-side heat. With one
    // node the model holds no node arrays.
    int AllocateNodes(int n);
    // -1 when i is not a node of the arrays.
    int LetNode(int i, double conductance, double value1, double value2);

    // The eleven residuals of the current zone mode; 0, or -1 (with an
    // error row) without a fluid object.
    int CalcResiduals();
    // Fills the dependent states from TSIN, HIN (evaporator in three-zone
    // mode: HOUT), MR, TI_FLD, m_F and the coefficients. -1, with an error
    // row and every state as it was, when the evaluation would divide by
    // zero (no refrigerant flow; TSIN = TI_FLD or a zero zone coefficient
    // in three-zone mode; no fluid capacity rate where the fluid exit
    // temperature is worked out) or there is no fluid object.
    int Calculate();
    // Rows 9 and 10 over the whole fluid flow (no phi) with the node sums.
    int CalcNodeResiduals();
    // The 11 x 16 partials of the current zone mode; 0, or -1 (with an
    // error row) without a fluid object.
    int CalcPartials();

    // Partials of the node form of rows 9 and 10.
    int GetFluidDPPartials(double& dm_F, double& dDP_FLD) const;
    int GetFluidEnergyPartials(double& dTI_FLD, double& dTO_FLD, double& dm_F) const;
    // -1 when i is not a node of the arrays.
    int GetNodePartials(int i, double& dConductance, double& dValue1, double& dValue2) const;

    // Rows at or above 11 (columns at or above 16) leave the output as it was.
    int GetResidual(int i, double& out) const;
    int GetPartial(int i, int j, double& out) const;
    // PXtoH(TXtoP(T, X_s), x).
    int SatEnthalpy(double T, double x, double& out) const;
    void ClearPartials();

    const ThreePhaseState& GetStates() const { return State; }
    const ThreePhaseCoefficients& GetParameters() const { return Coef; }
    int GetNodeCount() const { return NodeCount; }
    const std::string& GetSubstance() const { return Substance; }
    const std::string& GetPropPath() const { return PropPath; }

    // ---- Switches and values the owners set directly ----
    std::uint8_t Evaporator = 0;   // 0 condenser, non-zero evaporator
    std::uint8_t UAGiven = 0;      // set: K_z = UA_z; clear: K_z = C_F eps_z
    std::uint8_t FixedFluid1 = 0;  // tank-wrapped coils
    std::uint8_t FixedFluid2 = 0;  // plate, can and tube-in-tube exchangers
    std::uint8_t OwnerSwitch = 0;  // the owner's own; the model never reads it
    double FluidTempOffset = 0.0;  // delta, added to TI_FLD in the fluid energy row
    // Inlet pressure [psia] when above the critical pressure, else 0 or -999.
    double SupercriticalPressure = 0.0;
    int ZoneMode = 0;              // 0 three zones, 1 vapour only, -1 liquid only

protected:
    // The view of the fluid object every property call goes through
    // (English units); only with a fluid object.
    fluid::Side Side() const;

    std::string Substance;
    std::string PropPath;
    RefrPropBase001* Fluid = nullptr;
    double Residual[kRows] = {};
    double Partial[kRows][kColumns] = {};
    int NodeCount = 1;
    std::vector<double> NodeConductance;
    std::vector<double> NodeValue1;
    std::vector<double> NodeValue2;
    ThreePhaseState State;
    ThreePhaseCoefficients Coef;
    double Xs = 1.0;               // saturation quality of TSIN: 1 condenser, 0 evaporator
    int PartialRow = 0;            // running row of CalcPartials

private:
    bool IsSupercritical() const { return SupercriticalPressure > 0.1; }
    bool FixedFluid() const { return FixedFluid1 == 1 || FixedFluid2 == 1; }
    double CapacityRate() const { return Coef.phi * State.m_F * Coef.cp_F; }
    // K of a zone (eps or UA of it) and of the single-zone exchanger.
    double ZoneCoefficient(double eps, double UA) const { return UAGiven != 0 ? UA : CapacityRate() * eps; }
    // The single zone's entering temperature T_1 at a TSIN and HIN.
    double SingleZoneInletT(double tsin, double hin) const;
    // Saturated vapour and liquid enthalpies at TSIN.
    void SatEnthalpies(double tsin, double& hv, double& hl) const;
    bool HasFluid(const char* location) const;
    // Row i of CalcPartials: its entries in the running row.
    void Set(int column, double value) { Partial[PartialRow][column] = value; }
};
