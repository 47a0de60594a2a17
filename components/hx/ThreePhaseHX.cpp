/*
 * Represents a refrigerant-to-fluid heat exchanger as a cheap lumped model inside the system
 * equations and re-tunes that model against a detailed rating between solves. LetCoefficients has
 * to come first, because it sets the condenser or evaporator case, the starting coefficients and
 * the model's fluid, on which the guesses and equations depend. During a solve, GetResiduals and
 * GetPartials each push the current variables and coeffs_ into model_ through LoadModel and emit
 * their rows in the same order. Afterwards UpdateModel fills in_, lets RunDetailedModel turn it
 * into R_, and has Refit convert R_ into new coefficients, which then drive the next solve.
 */
#include "components/hx/ThreePhaseHX.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/UnitConstants.h"
#include "base/UnitType.h"
#include "components/SecondLaw.h"
#include "components/hx/FinTubeRows.h"
#include "components/hx/HXSupport.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using refrigerant::Known;
using refrigerant::SetDirectOutput;

namespace {

// A zone whose area fraction is at or below this counts as absent in Refit. Its coefficients would
// come from dividing by almost nothing, so they are borrowed from a zone that is present.
constexpr double kMinFraction = 1e-5;

// Defaults of the coefficients: condenser, evaporator.
constexpr std::array<double, 18> kCondenserDefaults = {1.2, 0.9, 0.6, 0.7, 10000, 10000, 10000, 10000, 1e-20,
                                                       1e-20, 0, 0, 0.2401, 0.006243, 0.049944, 0.6243, 0, 1.0};
// Only the first four entries differ from the condenser set. Slot meanings follow from Refit: 0-3
// and 4-7 are the two forms of the heat transfer coefficients, 8 and 9 the pressure drops, 10 and
// 11 enthalpy offsets, 12 the fluid cp, 13-16 charge.
constexpr std::array<double, 18> kEvaporatorDefaults = {2.0, 2.0, 2.0, 2.0, 10000, 10000, 10000, 10000, 1e-20,
                                                        1e-20, 0, 0, 0.2401, 0.006243, 0.049944, 0.6243, 0, 1.0};

// The leading number of each row equals the matching value of enum Var, by which V() indexes the
// records, so a new variable needs the same position in both.
constexpr hx::VarRow kVars[] = {
    {0, 'g', kNoUnit, "TSIN", true, -1000, 2000, 0.1, "refrigerant entering saturation temp [F]"},
    {1, 'r', kNoUnit, "HIN", false, -1e20, 1e20, 0.1, "refrigerant entering enthalpy [btu/lb]"},
    {2, 'r', kNoUnit, "HOUT", true, -1e20, 1e20, 0.1, "refrigerant exit enthalpy [Btu/lb]"},
    {3, 'r', kNoUnit, "MR", false, 0, 1e20, 0.1, "refrigerant mass flow rate [lb/h]"},
    {4, 'r', kNoUnit, "A_V", true, -1, 2, 0.1, "vapor phase area ratio"},
    {5, 'r', kNoUnit, "A_TP", true, -1, 2, 0.1, "two-phase area ratio"},
    {6, 'r', kNoUnit, "A_L", true, -1, 2, 0.1, "liquid phase area ratio"},
    {7, 'r', kNoUnit, "Q_V", true, -1e20, 1e20, 0.1, "vapor phase heat transfer rate [Btu/h]"},
    {8, 'r', kNoUnit, "Q_TP", true, -1e20, 1e20, 0.1, "two-phase heat transfer rate [Btu/h]"},
    {9, 'r', kNoUnit, "Q_L", true, -1e20, 1e20, 0.1, "liquid phase heat transfer rate [Btu/h]"},
    {10, 'r', kNoUnit, "DP_R", true, 0, 10000, 0.1, "refrigerant side DP [pisd]"},
    {11, 'r', kNoUnit, "CHARGE", true, 0, 1000, 0.1, "charge mass [lbm]"},
    {12, 'r', kNoUnit, "FLUID_FLOW_RATE", false, 0, 1e20, 0.1, "[lb/hr]"},
    {13, 'r', kNoUnit, "DP_FLD", true, 0, 10000, 0.1, "fluid side dp [psid]"},
    {14, 'r', kNoUnit, "TO_FLD", true, -1000, 20000, 0.1, "fluid exit temperature [F]"},
    {15, 'i', kNoUnit, "TI_FLD", false, -1000, 20000, 0.1, "fluid entering temperature [F]"},
    {16, 'i', kNoUnit, "P_FLD", false, 0, 20000, 0.1, "fluid entering pressure [psia]"},
    {17, 'r', kNoUnit, "POUT", true, 0, 200000, 0.1, "refrigerant exit pressure [psia]"},
    {18, 'r', kNoUnit, "PIN", false, 0, 200000, 0.1, " refrigerant entering pressure [psia]"},
    {19, 'r', kNoUnit, "Q_TOT", true, -1e20, 1e20, 0.1, "total heat transfer rate [Btu/h]"},
    {20, 'r', kNoUnit, "SPEC_EXT", true, -1e20, 1e20, 0.1,
     "HX exit subcooling, superheat dgree [F] or quality, quality is minus"},
    {21, 'r', kNoUnit, "POUT_FLD", true, 0, 100000, 0.1, "fluid exit pressure [psia]"},
    {22, 'i', kNoUnit, "HUMI", false, 0, 1, 0.1, "air entering specific humidity"},
    {23, 'r', kNoUnit, "HUMO", true, 0, 1, 0.1, "air exit specific humidity"},
    {24, 'o', kNoUnit, "SHR", false, -1e20, 1e20, 0.1, "coil sensible heat tranfer ratio, output only"},
};

// Model column -> variable index.
constexpr int kColumnVar[ThreePhaseModel::kColumns] = {
    ThreePhaseHX001::TSIN, ThreePhaseHX001::HIN,  ThreePhaseHX001::HOUT, ThreePhaseHX001::MR,
    ThreePhaseHX001::A_V,  ThreePhaseHX001::A_TP, ThreePhaseHX001::A_L,  ThreePhaseHX001::Q_V,
    ThreePhaseHX001::Q_TP, ThreePhaseHX001::Q_L,  ThreePhaseHX001::DP_R, ThreePhaseHX001::TI_FLD,
    ThreePhaseHX001::FLUID_FLOW_RATE, ThreePhaseHX001::DP_FLD, ThreePhaseHX001::TO_FLD, ThreePhaseHX001::CHARGE};

// Relative change 2 (a - b) / (a + b); no change when both are 0.
double RelativeChange(double now, double before)
{
    // Without this test 0/0 would give NaN, and UpdateModel would reject an otherwise good rating.
    if (now == 0.0 && before == 0.0) return 0.0;
    // Against a previous value of 0 the result is 2 whatever the size of the new one, for example
    // |2 (500 - 0) / 500|, so a first comparison reads as a large change. Values that are exact
    // opposites divide by zero and give infinity, which UpdateModel refuses.
    return std::fabs(2.0 * (now - before) / (before + now));
}

}  // namespace

ThreePhaseHX001::ThreePhaseHX001()
{
    TypeID = kTypeNumber;
    UseParameters(4);
    LetReducedRecords(reduced_);
    SetResidualCount(kEquations);
    hx::DefineRows(vars_, kVars);
    params_[0].Define('i', kNoUnit, "Evap_or_Cond", "0 means condenser, other value mean evaporator");
    params_[1].Define('i', kNoUnit, "Dummy", "dummy input, should always be zero");
    params_[2].Define('i', kNoUnit, "Flow_arrangement", "not used yet, please put zero for now");
    params_[3].Define('i', kNoUnit, "Fluid_Type", std::string(hx::kSubstanceNumbers) + " ");
}

void ThreePhaseHX001::UseParameters(int parameters)
{
    // The count must not exceed the 11 records of params_, since the span is built without a range
    // check.
    LetRecords(vars_, std::span<Parameter>(params_.data(), static_cast<std::size_t>(parameters)));
}

std::string ThreePhaseHX001::GetTitle() const
{
    return "HEX\trefrigerant-to-singlePhaseFluid";
}

// ---- Property calls -----------------------------------------------------------------

refrigerant::EnglishFluid ThreePhaseHX001::Side0() const
{
    RefrPropBase001* f = Fluid();
    if (f == nullptr) GetLog().RaiseError("ThreePhaseHX001", "no fluid object");
    return refrigerant::EnglishFluid(refrigerant::MissingFluid::Or(f), SubstanceName0);
}

// ---- Build and guesses --------------------------------------------------------------

int ThreePhaseHX001::LetCoefficients()
{
    // Set before the defaults are chosen below, and kept as a member because SelfGuess, AirBalance
    // and Refit branch on it later.
    evaporator_ = P(Evap_or_Cond).IntValue != 0;
    model_.LetSubstance(SubstanceName0, Fluid());
    model_.AllocateNodes(1);
    model_.Evaporator = evaporator_ ? 1 : 0;
    model_.UAGiven = P(Dummy).IntValue != 0 ? 1 : 0;
    // A single-zone mode belongs to one particular refit, so a fresh set of coefficients starts
    // again with all three zones.
    zoneMode_ = 0;
    coeffs_ = evaporator_ ? kEvaporatorDefaults : kCondenserDefaults;
    // Slot 12 is the fluid cp; the value in the table is replaced for fluid type 1 before the
    // records get their chance to override it.
    if (FluidType() == 1) coeffs_[12] = 0.9991;
    if (FluidType() == 0) flowToVolume_ = 0.22228615171945676;
    if (FluidType() == 1) flowToVolume_ = 0.00199717016391692;
    for (std::size_t i = 0; i < reduced_.size(); ++i) {
        // A given or initialised coefficient keeps its value.
        if (Known(reduced_[i])) {
            coeffs_[i] = reduced_[i].Value;
        } else {
            // The default is also put in the record because SelfGuess reads the fluid pressure
            // drop coefficient from there, and Refit averages with the record values.
            reduced_[i].SetGuess(coeffs_[i]);
        }
    }
    return 0;
}

int ThreePhaseHX001::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                               int hasUpper)
{
    // Coefficients entered from outside no longer match the zone mode of the last refit, so it
    // goes back to three zones. The value is then copied to coeffs_, since LoadModel reads that
    // array and not the records; an index outside 0-17 leaves the array alone.
    zoneMode_ = 0;
    const int r = InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    if (index >= 0 && index < kCoefficients) coeffs_[static_cast<std::size_t>(index)] = guess;
    return r;
}

int ThreePhaseHX001::SelfGuess()
{
    V(P_FLD).SetGuess(14.66);
    if (!evaporator_) {
        // The condenser guesses hang on one saturation point at the inlet: from PIN if that is
        // known, else from TSIN, else from 110 F.
        double p = 0.0, t = 0.0;
        if (Known(V(PIN))) {
            p = V(PIN).Value;
            t = Side0().Tx(p, 1.0);
        } else {
            t = Known(V(TSIN)) ? V(TSIN).Value : 110.0;
            p = Side0().Px(t, 1.0);
        }
        // The inlet is guessed as vapour 30 F above saturation and the outlet as liquid 10 F below
        // it, so that all three zones exist at the start.
        const double hv = Side0().Hvap(p, t + 30.0, Side0().Vpt(p, t + 30.0));
        const double hl = Side0().Hliq(p, t - 10.0);
        V(HIN).SetGuess(hv);
        V(HOUT).SetGuess(hl);
        V(A_V).SetGuess(0.15);
        V(A_TP).SetGuess(0.7);
        V(A_L).SetGuess(0.15);
        if (Known(V(MR))) {
            const double m = V(MR).Value;
            // The heat is split 5/90/5 percent over the zones and is positive, as the refrigerant
            // gives it up. With m = 400 lb/h and hv - hl = 80 Btu/lb the zones get 1600, 28800 and
            // 1600 Btu/h.
            V(Q_V).SetGuess(m * 0.05 * (hv - hl));
            V(Q_TP).SetGuess(m * 0.9 * (hv - hl));
            V(Q_L).SetGuess(m * 0.05 * (hv - hl));
        }
        V(DP_R).SetGuess(10.0);
        V(CHARGE).SetGuess(2.0);
        V(TSIN).SetGuess(t);
        V(PIN).SetGuess(p);
        V(POUT).SetGuess(p - 10.0);
        V(TO_FLD).SetGuess(V(TI_FLD).Value + 20.0);
        // Has to follow the zone guesses, because it adds up the values those records hold now.
        V(Q_TOT).SetGuess(V(Q_L).Value + V(Q_V).Value + V(Q_TP).Value);
        V(SPEC_EXT).SetGuess(10.0);
        V(HUMO).SetGuess(V(HUMI).Value);
        // Row 5 keeps the humidity of a condenser unchanged, so all of its heat is sensible and
        // the ratio can be fixed at 1.
        V(SHR).Value = 1.0;
        V(SHR).SetFixed(true);
    } else {
        // The evaporator guesses are anchored at the outlet instead, from POUT, else TSIN, else 50
        // F.
        double p = 0.0, t = 0.0;
        if (Known(V(POUT))) {
            p = V(POUT).Value;
            t = Side0().Tx(p, 1.0);
        } else {
            // The 1 F taken off here is added back in the TSIN guess below: a known TSIN of 45 F
            // gives t = 44 F at the outlet and 45 F again at the inlet.
            t = Known(V(TSIN)) ? V(TSIN).Value - 1.0 : 50.0;
            p = Side0().Px(t, 1.0);
        }
        const double hv = Side0().Hvap(p, t + 10.0, Side0().Vpt(p, t + 10.0));
        // The inlet is guessed at quality 0.2, already two-phase, which is why the liquid zone
        // gets no area and no heat.
        const double hi = Side0().Hx(p, 0.2);
        V(HIN).SetGuess(hi);
        V(HOUT).SetGuess(hv);
        V(A_V).SetGuess(0.2);
        V(A_TP).SetGuess(0.8);
        V(A_L).SetGuess(0.0);
        if (Known(V(MR))) {
            const double m = V(MR).Value;
            // hi lies below hv, so these heat rates come out negative: the refrigerant takes up
            // heat.
            V(Q_V).SetGuess(m * 0.1 * (hi - hv));
            V(Q_TP).SetGuess(m * 0.9 * (hi - hv));
            V(Q_L).SetGuess(0.0);
        }
        V(DP_R).SetGuess(3.0);
        V(CHARGE).SetGuess(1.0);
        V(TSIN).SetGuess(t + 1.0);
        V(PIN).SetGuess(p + 3.0);
        V(POUT).SetGuess(p);
        V(TO_FLD).SetGuess(V(TI_FLD).Value - 20.0);
        V(Q_TOT).SetGuess(V(Q_L).Value + V(Q_V).Value + V(Q_TP).Value);
        V(SPEC_EXT).SetGuess(10.0);
        V(HUMO).SetGuess(0.8 * V(HUMI).Value);
    }
    // Fluid pressure drop is modelled as coefficient 9 times flow squared. A known drop fixes the
    // coefficient; otherwise the coefficient yields a guess of the drop.
    if (Known(V(FLUID_FLOW_RATE))) {
        const double f = V(FLUID_FLOW_RATE).Value;
        SolvVariable& k9 = reduced_[9];
        if (Known(V(DP_FLD))) {
            // The model reads the coefficient, not its record: both take the
            // fitted value, and only a flow can give one.
            if (f > 0.0) {
                // For example, 0.5 psid at 1000 lb/h gives 0.5 / 1000000 = 5e-7.
                k9.Value = V(DP_FLD).Value / (f * f);
                k9.SetFixed(true);
                coeffs_[9] = k9.Value;
            }
        } else {
            V(DP_FLD).SetGuess(f * k9.Value * f);
        }
    }
    // Placed last because the branch above may just have set DP_FLD.
    V(POUT_FLD).SetGuess(V(P_FLD).Value - V(DP_FLD).Value);
    return 0;
}

// ---- Reduced model ------------------------------------------------------------------

void ThreePhaseHX001::LoadModel()
{
    // Has to run again before each evaluation of the model: the model works on its own copy, so
    // skipping this would evaluate its rows at an earlier iterate or with coefficients from before
    // a refit.
    model_.ZoneMode = zoneMode_;
    ThreePhaseState s;
    for (int c = 0; c < ThreePhaseModel::kColumns; ++c) s[c] = V(kColumnVar[c]).Value;
    model_.LetStates(s);
    ThreePhaseCoefficients k;
    for (int i = 0; i < kCoefficients; ++i) k[i] = coeffs_[static_cast<std::size_t>(i)];
    model_.LetParameters(k);
}

int ThreePhaseHX001::Calculate()
{
    // TSIN is the first column of the model, so it is derived from the inlet pressure before the
    // states are loaded.
    const double ts = Side0().Tx(V(PIN).Value, 1.0);
    SetDirectOutput(V(TSIN), ts);
    LoadModel();
    if (model_.Calculate() != 0) return 0;  // the model keeps its states and says why
    if (!ReducedMode) return 0;
    const ThreePhaseState& s = model_.GetStates();
    hx::SetReducedStateOutputs<ThreePhaseHX001>(vars_, s, evaporator_);
    // The outputs from here on are not columns of the model, so they are formed from its results
    // and the records.
    SetDirectOutput(V(POUT), V(PIN).Value - s.DP_R);
    SetDirectOutput(V(Q_TOT), s.Q_V + s.Q_TP + s.Q_L);
    SetDirectOutput(V(SPEC_EXT), Side0().SupSub(V(PIN).Value - s.DP_R, V(HOUT).Value));
    SetDirectOutput(V(POUT_FLD), V(P_FLD).Value - V(DP_FLD).Value);
    SetDirectOutput(V(HUMO), V(HUMI).Value);
    return 0;
}

void ThreePhaseHX001::FormRows()
{
    // Rows 0 and 1 share this saturation pressure. Together they tie PIN - POUT to DP_R and TSIN
    // to the inlet pressure.
    const double psat = Side0().Px(V(TSIN).Value, 1.0);
    rows_[0] = psat - V(DP_R).Value - V(POUT).Value;
    rows_[1] = psat - V(PIN).Value;
    rows_[2] = V(Q_TOT).Value - (V(Q_L).Value + V(Q_V).Value + V(Q_TP).Value);
    rows_[3] = Side0().SupSub(V(POUT).Value, V(HOUT).Value) - V(SPEC_EXT).Value;
    rows_[4] = V(P_FLD).Value - V(POUT_FLD).Value - V(DP_FLD).Value;
    // On air an evaporator can remove moisture, so the exit humidity follows from an energy
    // balance. With 2000 lb/h of air falling from 30 to 25 Btu/lb the first term is -10000 Btu/h,
    // which matches a Q_TOT of -10000.
    if (AirBalance()) {
        rows_[5] = (TWtoHa(V(TO_FLD).Value, V(HUMO).Value, V(P_FLD).Value) -
                    TWtoHa(V(TI_FLD).Value, V(HUMI).Value, V(P_FLD).Value)) *
                       V(FLUID_FLOW_RATE).Value -
                   V(Q_TOT).Value;
    } else {
        rows_[5] = V(HUMI).Value - V(HUMO).Value;
    }
    LoadModel();
    model_.CalcResiduals();
    // The rows of the model are appended after the six formed here; GetPartials has to keep the
    // same sequence.
    for (int i = 0; i < ThreePhaseModel::kRows; ++i) model_.GetResidual(i, rows_[static_cast<std::size_t>(6 + i)]);
}

int ThreePhaseHX001::GetResiduals(ResidualVector& residuals)
{
    // All rows are formed first and then handed over one by one, with NextEquation after each, so
    // a row's position in rows_ is its equation number.
    FormRows();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Residual[i] = rows_[i];
        residuals.SetResidual(rows_[i], 1.0);
        residuals.NextEquation();
    }
    return 0;
}

int ThreePhaseHX001::GetPartials(PartialMatrix& partials)
{
    // Writes into the current row at the variable's place in the system, not at its index in this
    // component. Each block below therefore has to end with NextEquation, or its entries would mix
    // with those of the next row.
    const auto set = [&](int var, double value) { partials.SetPartial(V(var).CurrentIndex, value); };
    const double ts = V(TSIN).Value;
    // One difference quotient serves rows 0 and 1, which hold the same Psat(TSIN).
    const double dPsat = (Side0().Px(ts + kTsinStep, 1.0) - Side0().Px(ts, 1.0)) / kTsinStep;
    set(TSIN, dPsat);
    set(POUT, -1.0);
    set(DP_R, -1.0);
    partials.NextEquation();
    set(PIN, -1.0);
    set(TSIN, dPsat);
    partials.NextEquation();
    set(Q_TOT, 1.0);
    set(Q_V, -1.0);
    set(Q_L, -1.0);
    set(Q_TP, -1.0);
    partials.NextEquation();
    const double po = V(POUT).Value;
    const double ho = V(HOUT).Value;
    // The unshifted value is computed once and shared by both forward differences.
    const double s0 = Side0().SupSub(po, ho);
    set(SPEC_EXT, -1.0);
    set(POUT, (Side0().SupSub(po + kSupSubStep, ho) - s0) / kSupSubStep);
    set(HOUT, (Side0().SupSub(po, ho + kSupSubStep) - s0) / kSupSubStep);
    partials.NextEquation();
    set(P_FLD, 1.0);
    set(POUT_FLD, -1.0);
    set(DP_FLD, -1.0);
    partials.NextEquation();
    // Must branch on the same condition as FormRows; otherwise the derivatives would describe a
    // different equation from the residual.
    if (AirBalance()) {
        const double p = V(P_FLD).Value;
        const double to = V(TO_FLD).Value, wo = V(HUMO).Value;
        const double ti = V(TI_FLD).Value, wi = V(HUMI).Value;
        const double f = V(FLUID_FLOW_RATE).Value;
        const double hoA = TWtoHa(to, wo, p);
        const double hiA = TWtoHa(ti, wi, p);
        set(Q_TOT, -1.0);
        set(FLUID_FLOW_RATE, hoA - hiA);
        set(TO_FLD, f * (TWtoHa(to + kAirTStep, wo, p) - hoA) / kAirTStep);
        set(HUMO, f * (TWtoHa(to, wo + kAirWStep, p) - hoA) / kAirWStep);
        set(TI_FLD, -f * (TWtoHa(ti + kAirTStep, wi, p) - hiA) / kAirTStep);
        set(HUMI, -f * (TWtoHa(ti, wi + kAirWStep, p) - hiA) / kAirWStep);
    } else {
        set(HUMI, 1.0);
        set(HUMO, -1.0);
    }
    partials.NextEquation();
    // Loaded again rather than trusting an earlier GetResiduals call, so the partials belong to
    // the present variable values.
    LoadModel();
    model_.CalcPartials();
    for (int i = 0; i < ThreePhaseModel::kRows; ++i) {
        for (int c = 0; c < ThreePhaseModel::kColumns; ++c) {
            double d = 0.0;
            model_.GetPartial(i, c, d);
            // Zero entries are not passed on, so a row gets entries just for the columns it
            // depends on at this state.
            if (d != 0.0) set(kColumnVar[c], d);
        }
        partials.NextEquation();
    }
    return 0;
}

// ---- Rating and refit ---------------------------------------------------------------

double ThreePhaseHX001::GetRatingFlow() const
{
    // A rating normally takes the flow in lb/h. Type 15 takes it scaled by fluid: 2000 lb/h of
    // fluid type 0 becomes 444.6, and of fluid type 1 becomes 4.002.
    const double f = V(FLUID_FLOW_RATE).Value;
    if (TypeID != 15) return f;
    if (FluidType() == 0) return f * 0.2223;
    if (FluidType() == 1) return f * 0.002001;
    return 0.0;
}

void ThreePhaseHX001::FillRatingInputs()
{
    const double pin = V(PIN).Value;
    const double hin = V(HIN).Value;
    const double x = Side0().Xph(pin, hin);
    in_[0] = pin;
    // Inside the two-phase region temperature is taken from pressure and quality; near its edges
    // and beyond, from pressure and enthalpy. This needs the raw x, which exceeds the range 0 to 1
    // for a single phase, so the clamp comes after it.
    in_[3] = (x > 0.999 || x < 0.001) ? Side0().Tph(pin, hin) : Side0().Tx(pin, x);
    in_[1] = std::clamp(x, 0.0, 1.0);
    in_[2] = hin;
    in_[4] = Side0().Tx(V(POUT).Value, 1.0);
    in_[5] = V(TSIN).Value;
    in_[6] = V(MR).Value;
    in_[7] = V(TI_FLD).Value;
    in_[8] = GetRatingFlow();
    in_[9] = V(HUMI).Value;
}

void ThreePhaseHX001::BlendRatingInputs(double x)
{
    // Overwrites in_, so repeated calls close in on the accepted point: with an accepted inlet
    // pressure of 300 psia and a current one of 340, two calls with 0.5 give 320 and then 310.
    for (std::size_t i = 0; i < in_.size(); ++i) in_[i] = (1.0 - x) * lastAccepted_[i] + x * in_[i];
}

bool ThreePhaseHX001::Refit(std::array<double, kCoefficients>& c, int& zoneMode, double& multiplier)
{
    // Solves the lumped model's relations backwards, so that with the new coefficients it
    // reproduces the rating in R_. Writes nothing but its arguments, which lets UpdateModel drop a
    // failed result.
    const auto& R = R_;
    const double ratingFlow = GetRatingFlow();
    // Brings the rated flow back to lb/h, including any blending of in_[8]. With a flow of 2000
    // lb/h, a rating flow of 444.6 and a blended input of 400.14, m is 1800 lb/h.
    const double m = ratingFlow != 0.0 ? in_[8] * V(FLUID_FLOW_RATE).Value / ratingFlow : 0.0;
    const double qt = R[1] + R[2] + R[3];
    c[17] = 1.0;
    // An effective cp that makes the fluid's energy balance give the rated heat: 24000 Btu/h over
    // a rise of 20 F at 5000 lb/h gives 0.24. For an evaporator heat and temperature change are
    // both negative, so cp stays positive.
    const double cp = qt / ((R[0] - in_[7]) * m);
    c[12] = cp;
    const double dT = in_[5] - in_[7];
    const double pin = V(PIN).Value, pout = V(POUT).Value;
    const double zoneQ[3] = {R[1], R[2], R[3]};
    const double zoneA[3] = {R[4], R[5], R[6]};
    const double zoneM[3] = {R[7], R[8], R[9]};
    for (int z = 0; z < 3; ++z) {
        if (!(zoneA[z] > kMinFraction)) continue;
        const auto zi = static_cast<std::size_t>(z);
        // Heat per degree of driving difference and unit of area fraction, first relative to the
        // fluid's m cp and then as a plain conductance. With m cp = 1200, dT = 30 F, 21600 Btu/h
        // and an area fraction of 0.72, the two are 0.833 and 1000.
        c[zi] = zoneQ[z] / (dT * zoneA[z] * m * cp);
        c[4 + zi] = zoneQ[z] / (dT * zoneA[z]);
        c[13 + zi] = zoneM[z] / zoneA[z];
        // A zone whose heat runs against dT would get a negative coefficient; both forms are held
        // at a small positive value instead.
        if (c[zi] < 1e-4) {
            c[zi] = 1e-4;
            c[4 + zi] = 1e-6;
        }
    }
    // Copies both forms together, so the model finds matching values whichever one it is told to
    // use. The callers pick a source that is present, provided any zone is.
    const auto borrow = [&](int to, int from) {
        c[static_cast<std::size_t>(to)] = c[static_cast<std::size_t>(from)];
        c[static_cast<std::size_t>(4 + to)] = c[static_cast<std::size_t>(4 + from)];
    };
    if (!(zoneA[0] > kMinFraction)) {
        borrow(0, zoneA[1] > kMinFraction ? 1 : 2);
        // An absent zone has no charge to divide by area, so its charge per area is what the whole
        // volume R[16] would hold as saturated vapour. The vapour end is the inlet of a condenser
        // and the outlet of an evaporator; the liquid case below uses the opposite ends.
        c[13] = R[16] / Side0().Vx(evaporator_ ? pout : pin, 1.0);
    }
    if (!(zoneA[2] > kMinFraction)) {
        borrow(2, zoneA[1] > kMinFraction ? 1 : 0);
        c[15] = R[16] / Side0().Vx(evaporator_ ? pin : pout, 0.0);
    }
    if (!(zoneA[1] > kMinFraction)) {
        borrow(1, zoneA[0] > kMinFraction ? 0 : 2);
        c[14] = R[16] / Side0().Vx((pin + pout) / 2.0, 0.5);
    }
    // The part of the rated charge that the zones do not explain: 3.2 lbm in total against 3.0 in
    // the zones leaves 0.2.
    c[16] = R[10] - (R[6] * c[15] + R[4] * c[13] + R[5] * c[14]);
    const double hv = Side0().Hx(in_[0], 1.0);
    const double hl = Side0().Hx(in_[0], 0.0);
    const double mr = in_[6];
    const double h = in_[2];
    if (!evaporator_) {
        // Walks along the refrigerant path and records how far the enthalpy at each zone boundary
        // lies from saturation. With h = 125, 10 Btu/lb given up in the vapour zone and hv = 113,
        // the offset is +2.
        c[10] = h - R[1] / mr - hv;
        c[11] = h - (R[1] + R[2]) / mr - hl;
    } else {
        // An evaporator is passed in the opposite order, liquid zone first, so the sums start from
        // R[3]. The heat is negative, and subtracting it raises the enthalpy.
        c[10] = h - (R[2] + R[3]) / mr - hv;
        c[11] = h - R[3] / mr - hl;
    }
    c[8] = R[13] / (mr * mr);
    c[9] = R[14] / (m * m);
    // The single-zone coefficients use the true inlet temperature, not saturation, because with
    // one phase filling the exchanger the inlet state sets the driving difference.
    const double dT2 = in_[3] - in_[7];
    c[3] = qt / (dT2 * m * cp);
    c[7] = qt / dT2;

    // When the updates keep going this long, new and previous coefficients are averaged to damp
    // swings between them, and the tolerance triples from 0.002 to 0.006.
    if (UpdateCounter > 15) {
        zoneMode = 0;
        for (std::size_t i = 0; i < c.size(); ++i) c[i] = 0.5 * (c[i] + reduced_[i].Value);
        multiplier = 3.0;
    } else {
        multiplier = 1.0;
        // With more than 99.5 percent of the area in vapour or liquid the other zones carry no
        // usable information, so all of them take the single-zone values.
        if (R[4] > 0.995 || R[6] > 0.995) {
            zoneMode = R[4] > 0.995 ? 1 : -1;
            c[0] = c[1] = c[2] = c[3];
            c[4] = c[5] = c[6] = c[7];
        } else {
            zoneMode = 0;
            // Order matters: slot 1 is repaired before slot 2 may copy from it. Written as !(x >
            // 0) so that NaN is replaced too.
            if (!(c[1] > 0.0)) c[1] = c[0];
            if (!(c[5] > 0.0)) c[5] = c[4];
            if (!(c[2] > 0.0)) c[2] = c[1];
            if (!(c[6] > 0.0)) c[6] = c[5];
        }
    }
    // Zero flows or temperature differences are not tested at each division above; for instance, a
    // zero mr shows up here as a coefficient that is not finite.
    const bool finite = std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
    if (!finite || !(cp > 0.0)) {
        GetLog().RaiseError("ThreePhaseHX001::UpdateModel",
                            !finite ? "refit not finite" : "fluid specific heat not positive");
        return false;
    }
    return true;
}

int ThreePhaseHX001::UpdateModel(int)
{
    // Clearing the history on the first pass makes both relative changes 2 for nonzero results, so
    // the deviation alone cannot report convergence before there is something to compare with.
    if (UpdateCounter == 0) {
        qPrev_ = 0.0;
        dpPrev_ = 0.0;
    }
    FillRatingInputs();
    int r = RunDetailedModel();
    for (int attempt = 1; attempt < 3 && r != 0; ++attempt) {
        // Halving towards nothing would rate a state that was never solved.
        if (!accepted_) break;
        BlendRatingInputs(0.5);
        r = RunDetailedModel();
    }
    if (r != 0) {
        GetLog().RaiseError("ThreePhaseHX001::UpdateModel",
                            accepted_ ? "rating failed" : "rating failed before any accepted rating");
        return -1;
    }
    // Answers 0 when the coefficients have settled, 1 when the system should be solved again with
    // the new ones, and -1 on failure.
    std::array<double, kCoefficients> c = coeffs_;
    int zoneMode = zoneMode_;
    double multiplier = 1.0;
    if (!Refit(c, zoneMode, multiplier)) return -1;
    const double qt = R_[1] + R_[2] + R_[3];
    // Pressure drop counts a tenth as much as heat. Going from 24000 to 24060 Btu/h gives 0.0025,
    // above the 0.002 tolerance, while 10 to 10.1 psid adds just 0.001.
    const double dev = std::max(RelativeChange(qt, qPrev_), RelativeChange(R_[13], dpPrev_) / 10.0);
    if (!std::isfinite(dev)) {
        GetLog().RaiseError("ThreePhaseHX001::UpdateModel", "deviation not finite");
        return -1;
    }
    std::cout << "Update Dev: " << dev << std::endl;
    int result = dev > multiplier * tolerance_ ? 1 : 0;
    // Also settled when the rating agrees with the solved state itself within 0.1 percent, however
    // far the rating moved since last time. A zero Q_TOT or DP_R makes the comparison false, so
    // the deviation decides.
    if (std::fabs(1.0 - qt / V(Q_TOT).Value) < 0.001 && std::fabs(1.0 - R_[13] / V(DP_R).Value) < 0.001) {
        result = 0;
    }
    // The failure exits all lie above this point, so a rejected rating leaves the accepted inputs,
    // coefficients and counter as they were.
    lastAccepted_ = in_;
    accepted_ = true;
    coeffs_ = c;
    zoneMode_ = zoneMode;
    ++UpdateCounter;
    for (std::size_t i = 0; i < reduced_.size(); ++i) {
        // The records must follow coeffs_, since the next Refit may average with them.
        reduced_[i].Value = coeffs_[i];
        reduced_[i].SetFixed(true);
    }
    qPrev_ = qt;
    dpPrev_ = R_[13];
    return result;
}

void ThreePhaseHX001::CheckSolvedState(int run)
{
    // Heat rates are positive from the refrigerant to the outside fluid.
    secondlaw::CheckRefrigerantExchanger(*this, run, FluidObject0, SubstanceName0, V(PIN).Value, V(HIN).Value,
                                         V(POUT).Value, V(HOUT).Value, V(Q_TOT).Value,
                                         {V(TI_FLD).Value, V(TO_FLD).Value, "the outside fluid"});
}
