#pragma once
// Two-phase ejectors: a motive stream expands through a nozzle, entrains a
// suction stream, the two mix in a constant-area section and a diffuser
// recovers pressure. In the system equations an ejector is a merger whose
// outlet pressure follows from one pressure ratio K between the
// flow-weighted mean inlet pressure and the outlet pressure; K is a fixed
// reduced variable that only UpdateModel refits, from the one-dimensional
// model below, after each converged solve.
//
// Ejector001 (type 24), "EJECTOR\tTWO-TO-ONE; SIDE 1 IS THE THROTTLING
// NOZZLE; SIDE 2 IS THE SUCTION NOZZLE":
//   Ports: side 1 (motive) port 0: flow_rate_in1, H_in1, P_in1; side 2
//     (suction) port 1: flow_rate_in2, H_in2, P_in2; outlet:
//     flow_rate_out, H_out, P_out.
//   Equations, in row order:
//     0  m2 + m1 - m                                            [lb/h]
//     1  m2 h2 + m1 h1 - m h                                    [Btu/h]
//     2  m1 p1 + m2 p2 - (m2 + m1) K p                          [lb/h psia]
//     3  p - dp - p2                                            [psid]
//   Parameters (kind 'd', no unit; every one must be set and positive,
//     or LetCoefficients fails with a row naming it):
//     0 FLOWAREA_MOT motive nozzle exit area [ft^2], 1 FLOWAREA_SUC
//     suction nozzle exit area [ft^2], 2 FLOWAREA_OUT diffuser outlet area
//     [ft^2], 3 ISEN_ETA_THROTT motive nozzle efficiency [-],
//     4 ISEN_ETA_SUC suction nozzle efficiency [-], 5 ISEN_ETA_MIX mixing
//     efficiency [-].
//   Variables (step 0.1): 0 flow_rate_in1, 1 flow_rate_in2, 2 flow_rate_out
//     [lb/h]; 3 H_in1, 4 H_in2, 5 H_out [Btu/lb]; 6 P_in1, 7 P_in2, 8 P_out
//     [psia]; 9 DP outlet above suction [psid] (-1e20 .. 1e20). The outlet
//     flow, enthalpy and pressure and DP are computed outputs.
//   Reduced variable 0: K [-], fixed; 0.5 from LetCoefficients.
//   UpdateModel (SI, side-0 fluid): motive choking test (capacity G* A_mot
//     from the choked throat), nozzle expansions of both streams to their
//     areas (the unchoked motive nozzle on its subsonic branch, above the
//     choking pressure), the stream that leaves at the higher pressure
//     expanded on as a free jet (its nozzle's efficiency) to the other's,
//     constant-area mixing by momentum in A_mot + A_suc from that one
//     pressure (MixFromCommonPressure), diffuser to FLOWAREA_OUT,
//     K_model = (p2 m2 + p1 m_mot) / (m_t P_out); from the
//     17th update of a run K moves half way and the tolerance is 0.005;
//     writes "Update Dev: " and the relative change of K; 0 once the motive
//     flow is within capacity and K has settled, 1 while not, -1 (with a
//     row) when the model fails: no fluid, no total flow, an inlet state
//     outside the property tables, a non-finite value, or a bisection that
//     fails.
//   Diffuser: the pressure rise of the mixed stream's own quality (0 .. 1)
//     and density. After a solved run: a warning row (components/SecondLaw.h)
//     when m s(H_out, P_out) < m1 s1 + m2 s2.
//   System file: tests/fixtures/components/Ejector001.sys
//
// Ejector002 (type 107), "EJECTOR\tTWO-TO-ONE; SIDE 1 IS THE THROTTLING
// NOZZLE; SIDE 2 IS THE SUCTION NOZZLE; CONIDERING SHOCK AND OBLIQUE WAVES"
// (title typo kept): the motive nozzle is always choked at its throat
// (FLOWAREA_MOT) and expands to NOZ_FO; the suction stream chokes at a
// hypothetical throat in the mixing section (FLOWAREA_SUC) where the
// motive jet has expanded to its pressure; the mixed stream may pass a
// normal shock before the diffuser (FLOWAREA_OUT).
//   Ports, equations, variables and K: as Ejector001.
//   Parameters: 0-5 as Ejector001, 6 NOZ_FO motive nozzle outlet area
//     [ft^2], 7 AREAR correction of the motive jet's hypothetical area [-]
//     (1.0); all must be positive.
//   The model computes both inlet flows itself and imposes them: after each
//     update flow_rate_in1 and flow_rate_in2 hold the model's flows and are
//     fixed. A free inlet flow would be an unknown that nothing moves, so
//     LetCoefficients requires both given (fixed) in the system file; their
//     given values are the first solve's state.
//   The motive nozzle expands from its sonic throat on the supersonic
//   branch (ExpandFromThroat): below the throat pressure, to where the
//   expansion's mass flux has fallen to m / NOZ_FO.
//   The hypothetical throat compresses a motive jet that left its nozzle
//   below the suction throat's pressure with h_n + (h_s - h_n) / eta.
//   Mixing: both streams enter FLOWAREA_SUC at the suction throat's
//   pressure and mix to the subsonic root of momentum and continuity
//   (MixFromCommonPressure). When the section passes no mixed state at the
//   hypothetical throat's suction flow (a vapour choked at its own sound
//   speed beside a flashing jet), it passes the largest share of that
//   flow that has one; with none at all the update fails with a row.
//   UpdateModel: K_model capped at 1000; from the 17th update K moves half
//     way and the tolerance on the absolute change of K is 0.01 (0.001
//     before).
//   System file: tests/fixtures/components/Ejector002.sys
//
// The model operations are public so that each step can be run alone; all
// work in SI (kPa, J/kg, kg/s, m2, m/s) on the side-0 fluid object and
// return 0, or -1 after a row in the component's log.

#include <array>

#include "components/refrigerant/Merger.h"
#include "components/refrigerant/NozzleFlow.h"

class Ejector001 : public Merger001 {
public:
    static constexpr int kTypeNumber = 24;
    enum Param {
        FLOWAREA_MOT = 0, FLOWAREA_SUC, FLOWAREA_OUT, ISEN_ETA_THROTT, ISEN_ETA_SUC, ISEN_ETA_MIX, NOZ_FO, AREAR
    };
    enum Var { M1 = 0, M2, M, H1, H2, H, P1, P2, Pout, Dp };

    Ejector001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    // The entropy the solved ports make, m s(H_out, P_out) - m1 s1 - m2 s2,
    // at zero or more.
    void CheckSolvedState(int run) override;

    // The states of the last refit, stage by stage (static states, SI: kg/s,
    // kPa, J/kg), so that each stage can be judged on its own: the inlets,
    // the nozzle exits, the streams as they enter the mixing (after the
    // free jet, or at the hypothetical throat), the mixed stream, the
    // stream behind the shock (the mixed stream when there is none) and the
    // outlet at the stagnation enthalpy. `Valid` once a refit got through.
    struct StreamState {
        double m = 0.0, P = 0.0, h = 0.0;
    };
    struct Stages {
        StreamState MotiveIn, SuctionIn, MotiveExit, SuctionExit, MotiveMixing, SuctionMixing, Mixed, Shock, Out;
        bool Valid = false;
    };
    const Stages& GetLastStages() const { return stages_; }

    double GetPressureRatio() const { return PressureRatio.Value; }
    void SetPressureRatio(double k) { PressureRatio.Value = k; }
    double GetPrevPressureRatio() const { return prevPressureRatio; }
    double GetLastDeviation() const { return lastDeviation; }

    // ---- Model operations (SI) -------------------------------------------------

    using NozzleExit = refrigerant::NozzleExit;
    using ThroatState = refrigerant::ThroatState;
    using SoundSpeed = refrigerant::SoundSpeed;
    using MixedState = refrigerant::MixedState;

    struct DiffuserExit {
        double P = 0.0;  // outlet pressure [kPa]
        double X = 0.0;  // outlet quality, 0 .. 1
    };
    struct SuctionThroat {
        double Pss = 0.0, Vss = 0.0, hss = 0.0;  // suction throat
        double Vj = 0.0, hj = 0.0;               // motive jet (velocity over AREAR)
        double a = 0.0;                          // corrected suction area [m2]
        double ms = 0.0;                         // suction flow [kg/s]
    };
    struct ShockExit {
        double P = 0.0, V = 0.0, h = 0.0, A = 0.0;
        bool Shock = false;  // the flow was faster than sound
        bool Ideal = false;  // the ideal-gas relations gave the state
        int Iterations = 0;
    };
    struct ChokedOutlet {
        ThroatState Throat;
        NozzleExit Exit;
        double m = 0.0;  // choked flow [kg/s]
    };

    int NozzleExpansion(double Pin, double hin, double m, double eta, double A, double Vin, NozzleExit& out);
    int ChokedNozzle(double Pin, double T, double X, double eta, ThroatState& out);
    int LocalSoundSpeed(double h, double P, SoundSpeed& out);
    int TwoPhaseSoundSpeed(double P, double x, double& c);
    int DiffuserOutlet(double P, double Ain, double V, double hst, double Aout, double h0, DiffuserExit& out);
    int HypotheticalThroat(double mmot, double Pn, double hn, double Vn, double A, double Psuc, double hsuc,
                           double etaSuc, double etaMot, SuctionThroat& out);
    int NormalShock(double P1, double V1, double h1, double A1, ShockExit& out);
    // The ideal-gas normal-shock relations at Mach V1 / c1 with the ratio
    // of specific heats k; the area behind keeps the mass flow.
    int IdealNormalShock(double P1, double V1, double h1, double A1, double c1, double k, ShockExit& out);
    int ChokedNozzleOutlet(double Pin, double T, double X, double Athroat, double Aexit, double eta,
                           ChokedOutlet& out);
    int FlowForExitPressure(double Pin, double hin, double eta, double A, double Ptarget, double mMax, double& m);
    int MixStreams(double ma, double Aa, double Pa, double Va, double ha, double mb, double Ab, double Pb, double Vb,
                   double hb, double eta, MixedState& out);
    int MixingSection(double m1, double m2, double V1, double V2, double h1, double h2, double A1, double A2,
                      double Pa, double Pb, double upper, double eta, MixedState& out);
    // Pressure between `first` (the upper bound) and `second` at which a
    // compression from (P_in, s(h_in, P_in)) with efficiency eta reaches the
    // stagnation enthalpy h_in + V^2/2 within 0.1 J/kg (bracket 1e-5 kPa).
    int DiffuserPressureForHead(double Pin, double hin, double eta, double V, double first, double second, double& P,
                                double& h);

protected:
    refrigerant::NozzleFluid Side() const;
    double Area(int param) const { return params_[static_cast<std::size_t>(param)].Value * refrigerant::kM2PerFt2; }
    double Par(int param) const { return params_[static_cast<std::size_t>(param)].Value; }
    // Rows for every parameter of the list that is unset or not positive.
    bool CheckPositive(const char* where, std::initializer_list<int> params);
    // K from the model's ratio: damping from the 17th update of a run on.
    double DampedRatio(double kModel, double& factor) const;
    // The end of every update: prints the deviation, counts the update.
    void FinishUpdate(double k, double dev);

    std::array<SolvVariable, 1> reduced_;
    SolvVariable& PressureRatio = reduced_[0];
    double prevPressureRatio = 1000.0;
    double updateTol = 0.001;
    double dampedFactor = 5.0;  // widens updateTol once the refit damps
    double lastDeviation = 0.0;
    Stages stages_;
};

class Ejector002 : public Ejector001 {
public:
    static constexpr int kTypeNumber = 107;

    Ejector002();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    std::string GetTitle() const override;
};
