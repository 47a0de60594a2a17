#pragma once
// ThreePhaseHX001 (type 14, never created by the factory: only its derived
// classes are), "HEX\trefrigerant-to-singlePhaseFluid": a refrigerant
// stream (port 0) against a single-phase fluid (port 1: air, water or a
// coolant). The system equations see a lumped three-zone model
// (ThreePhaseModel, vapour, two-phase and liquid zones) driven by 18
// coefficients; after each converged solve UpdateModel has the derived
// class rate the exchanger in detail (RunDetailedModel) at the solved inlet
// states and refits the coefficients to that rating.
//
// English units throughout (F, psia, psid, Btu/lb, lb/h, Btu/h, lbm); no
// record has a unit. Heat rates are positive from the refrigerant to the
// fluid. Ports: port 0 HIN 1, HOUT 2, PIN 18, POUT 17, mass flow 3; port 1
// P in 16, P out 21, mass flow 12.
//
// Equations (17 rows), Psat(T) = TXtoP(T, 1), S = PHtoSupSub:
//   0  Psat(TSIN) - DP_R - POUT                               [psia]
//   1  Psat(TSIN) - PIN                                       [psia]
//   2  Q_TOT - (Q_L + Q_V + Q_TP)                             [Btu/h]
//   3  S(POUT, HOUT) - SPEC_EXT                               [F]
//   4  P_FLD - POUT_FLD - DP_FLD                              [psid]
//   5  HUMI - HUMO; an evaporator on air (Fluid_Type 0):
//      (TWtoHa(TO_FLD, HUMO) - TWtoHa(TI_FLD, HUMI)) FLUID_FLOW_RATE - Q_TOT
//   6-16 the eleven rows of ThreePhaseModel at the loaded state (its
//      columns TSIN .. DP_R are variables 0 .. 10, then TI_FLD, flow,
//      DP_FLD, TO_FLD and CHARGE).
// Property partials: TSIN step 0.01, S steps 0.1, TWtoHa steps 0.1 and
// 0.0001 (forward differences).
//
// Parameters (int): 0 Evap_or_Cond (0 condenser, else evaporator), 1 Dummy
//   (non-zero: the zone rows use conductances, coefficients 4-7), 2
//   Flow_arrangement (not read), 3 Fluid_Type (substance number of the
//   fluid: 0 air, 1 water, 2-7 coolants; sets the default cp and the
//   flow-to-volume factor). Derived classes add theirs at 4 to 10.
// Variables: 0 TSIN [F], 1 HIN, 2 HOUT [Btu/lb], 3 MR [lb/h], 4 A_V,
//   5 A_TP, 6 A_L zone area fractions, 7 Q_V, 8 Q_TP, 9 Q_L [Btu/h],
//   10 DP_R [psid], 11 CHARGE [lbm], 12 FLUID_FLOW_RATE [lb/h], 13 DP_FLD
//   [psid], 14 TO_FLD, 15 TI_FLD [F], 16 P_FLD, 17 POUT, 18 PIN [psia],
//   19 Q_TOT [Btu/h], 20 SPEC_EXT [F, minus a quality], 21 POUT_FLD [psia],
//   22 HUMI, 23 HUMO [lb/lb], 24 SHR (output).
// Reduced variables 0-17: the coefficients, fixed after each refit.
//
// Refit: a failed rating is retried twice with the inputs halfway towards
// the last accepted ones; before any accepted rating it fails at once. The
// refit is formed in a copy and committed only when all 18 coefficients
// and the deviation are finite and the fluid cp positive.
// System files: tests/fixtures/components/SubmergedHX001.sys,
//   tests/fixtures/components/Velk7HX001.sys

#include <array>
#include <string>

#include "base/Component001.h"
#include "coil/ThreePhaseModel.h"
#include "components/refrigerant/EnglishFluid.h"
#include "properties/fluids/RefrPropBase001.h"

class ThreePhaseHX001 : public Component001 {
public:
    static constexpr int kTypeNumber = 14;
    static constexpr int kEquations = 17;
    static constexpr int kCoefficients = 18;
    static constexpr int kRatingInputs = 10;
    static constexpr int kRatingResults = 17;
    static constexpr double kTsinStep = 0.01;
    static constexpr double kSupSubStep = 0.1;
    static constexpr double kAirTStep = 0.1;
    static constexpr double kAirWStep = 0.0001;

    enum Var {
        TSIN = 0, HIN, HOUT, MR, A_V, A_TP, A_L, Q_V, Q_TP, Q_L, DP_R, CHARGE, FLUID_FLOW_RATE, DP_FLD, TO_FLD,
        TI_FLD, P_FLD, POUT, PIN, Q_TOT, SPEC_EXT, POUT_FLD, HUMI, HUMO, SHR
    };
    enum Param { Evap_or_Cond = 0, Dummy = 1, Flow_arrangement = 2, Fluid_Type = 3 };

    ThreePhaseHX001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int OnRunEvent(int, int, int) override { return 0; }
    int GetHinID(int port) override { return port == 0 ? HIN : -1; }
    int GetHoutID(int port) override { return port == 0 ? HOUT : -1; }
    int GetPinID(int port) override { return port == 0 ? PIN : port == 1 ? P_FLD : -1; }
    int GetPoutID(int port) override { return port == 0 ? POUT : port == 1 ? POUT_FLD : -1; }
    int GetMrinID(int port) override { return port == 0 ? MR : port == 1 ? FLUID_FLOW_RATE : -1; }
    int GetMroutID(int port) override { return GetMrinID(port); }
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override { return -1; }
    int GetResiduals(ResidualVector& residuals) override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    std::string GetTitle() const override;
    // After a solved run: the second-law warning rows (components/SecondLaw.h).
    void CheckSolvedState(int run) override;

    // 26: rates the exchanger from RatingInputs into RatingResults; 0 on
    // success.
    virtual int RunDetailedModel() = 0;

    // Hands the current states and the coefficients to the model.
    void LoadModel();
    // Each rating input := (1 - x) last accepted + x itself.
    void BlendRatingInputs(double x);
    // The fluid flow a rating receives in field 8 for the current flow.
    double GetRatingFlow() const;

    const std::array<double, kCoefficients>& GetCoefficients() const { return coeffs_; }
    int GetZoneMode() const { return zoneMode_; }
    bool IsEvaporator() const { return evaporator_; }
    double GetFlowToVolume() const { return flowToVolume_; }
    bool HasAcceptedRating() const { return accepted_; }
    const std::array<double, kRatingInputs>& GetRatingInputs() const { return in_; }

protected:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    Parameter& P(int i) { return params_[static_cast<std::size_t>(i)]; }
    const Parameter& P(int i) const { return params_[static_cast<std::size_t>(i)]; }
    // Hands the base the first `parameters` parameter records.
    void UseParameters(int parameters);
    int FluidType() const { return P(Fluid_Type).IntValue; }
    bool AirBalance() const { return evaporator_ && FluidType() == 0; }

    // Side 0's fluid, the view of every refrigerant property call (English
    // units, the fluid's own concentration). Without a fluid object a row,
    // and the view answers the failed sentinel.
    refrigerant::EnglishFluid Side0() const;
    RefrPropBase001* Fluid() const { return GetFluidObject(0); }

    // Rating records, as RunDetailedModel reads and fills them.
    std::array<double, kRatingInputs> in_{};
    std::array<double, kRatingResults> R_{};

private:
    void FillRatingInputs();
    // The refit of the rating into `c`; false (with a row) when it fails.
    bool Refit(std::array<double, kCoefficients>& c, int& zoneMode, double& multiplier);
    void FormRows();

    std::array<SolvVariable, 25> vars_;
    std::array<Parameter, 11> params_;
    std::array<SolvVariable, kCoefficients> reduced_;

    std::array<double, kCoefficients> coeffs_{};
    ThreePhaseModel model_;
    bool evaporator_ = false;
    int zoneMode_ = 0;
    double qPrev_ = 0.0;
    double dpPrev_ = 0.0;
    double flowToVolume_ = 1.0;
    std::array<double, kRatingInputs> lastAccepted_{};
    bool accepted_ = false;
    double tolerance_ = 0.002;
    std::array<double, kEquations> rows_{};
};
