/*
 * Splits an entering refrigerant stream into saturated liquid and vapour at the tank pressure, and
 * gives the solver five residuals with their partials. The solved pressure, quality and inlet flow
 * drive everything else, and the enthalpies come from the fluid object at that pressure.
 * CalcResiduals and GetPartials must list the equations in the same order, because the matrix is
 * filled row by row. The charge takes no part in the solve: ProcessOutputs works it out afterwards
 * from the solved state and the tank's dimensions.
 */
#include "components/refrigerant/FlashTank.h"

#include <algorithm>
#include <cmath>

#include "base/UnitConstants.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "correlations/VoidFraction.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {

constexpr double kPressureStep = 0.1;
constexpr double kPi = units::rounded::kPi;
constexpr double kLbPerKg = units::exact::kLbmPerKg;
constexpr double kMPerFt = units::exact::kMPerFt;
constexpr double kKPaPerPsi = units::rounded::kKPaPerPsi;
constexpr double kKgPerLb = units::exact::kKgPerLbm;
constexpr UnitType kInch = Unit(245);
constexpr UnitType kPound = Unit(334);

}  // namespace

FlashTank001::FlashTank001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    // Must equal the number of residuals written by CalcResiduals and of NextEquation calls made
    // by GetPartials.
    SetResidualCount(5);
    params_[CONC].Define('d', kNoUnit, "CONC", "refrigerant mixture concentration if any [0 to 1]");
    params_[CONC].Value = -1.0;
    params_[DIA].Define('d', kInch, "DIA", "tank inside diameter [in]");
    params_[DIA].Value = 0.0;
    params_[HEIGHT].Define('d', kInch, "HEIGHT", "tank height [in]");
    params_[HEIGHT].Value = 0.0;
    params_[MODELID].Define('i', kNoUnit, "MODELID", "Void fraction model id");
    // TwoPhaseVolume switches on IntValue, so this is the field that selects the model; 0 is the
    // slip-ratio model.
    params_[MODELID].IntValue = 0;
    params_[MODELID].Value = 0.0;
    params_[SlipRatio].Define('d', kNoUnit, "SlipRatio", "slip ratio between gas and liquid if slip ratio model is chosen");
    params_[SlipRatio].Value = 1.0;
    struct Row {
        char kind;
        UnitType unit;
        const char* key;
        bool out;
        double lower, upper;
        const char* description;
    };
    const Row rows[] = {
        {'r', kLbPerHour, "Mr_in", false, 0, 1e20, "flowing in mass flow rate [lbm/h]"},
        {'r', kBtuPerLb, "H_in", false, -1e20, 1e20, "flow in H [Btu/lbm]"},
        {'r', kPsia, "P", false, 0, 500000, "flashing pressure [psia]"},
        {'r', kNoUnit, "Qual", true, 0, 1.0, "quality [-]"},
        {'r', kLbPerHour, "Mr_liq", true, 0, 1e20, "exit liquid mass flow rate [lbm/h]"},
        {'r', kLbPerHour, "Mr_vap", true, 0, 1e20, "exit vapor mass flow rate [lbm/h]"},
        {'r', kBtuPerLb, "H_liq", true, -1e20, 1e20, "saturated liquid H [Btu/lbm]"},
        {'r', kBtuPerLb, "H_vap", true, -1e20, 1e20, "saturated vapor H [Btu/lbm]"},
        {'r', kBtuPerHour, "HEATLOSS", false, -1e20, 1e20, "heat loss rate during the process [Btu/h]"},
        {'o', kPound, "CHARGE", false, -1e20, 1e20, "charge mass in the tank [LBM]"},
    };
    // The position in the table is the variable's index, so the rows must stay in the order of
    // enum Var. The fourth entry, for instance, becomes index 3, Qual.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        vars_[i].Define(rows[i].kind, rows[i].unit, rows[i].key, rows[i].description);
        vars_[i].SetBounds(rows[i].out, rows[i].lower, rows[i].upper, 0.1);
    }
}

// Every operation asks the refrigerant's fluid object.
int FlashTank001::LetCoefficients() { return RefrigerantObjectsReady("FlashTank001::LetCoefficients") ? 0 : -1; }

std::string FlashTank001::GetTitle() const { return "TANK\tFlash tank; split vapor and liquid flow; EI units"; }

// Fluid() builds a new wrapper at each call, so the selection has to live in the fluid object
// itself. Make it before asking for properties, as the guesses, residuals, partials and charge do.
void FlashTank001::SelectConcentration() { Fluid().SelectConcentration(params_[CONC].Value); }

// Starts from an assumed quality of 0.1, with flows and enthalpies that agree with it: 1000 lb/h
// in gives guesses of 900 liquid and 100 vapour. Without a known pressure and inlet flow only the
// heat loss gets a guess.
int FlashTank001::SelfGuess()
{
    if (Known(V(P)) && Known(V(Mr_in))) {
        SelectConcentration();
        const double p = V(P).Value, m = V(Mr_in).Value;
        V(Qual).SetGuess(0.1);
        V(Mr_liq).SetGuess(0.9 * m);
        V(Mr_vap).SetGuess(0.1 * m);
        V(H_liq).SetGuess(Fluid().Hx(p, 0.0));
        V(H_vap).SetGuess(Fluid().Hx(p, 1.0));
        V(H_in).SetGuess(Fluid().Hx(p, 0.1));
    }
    V(HEATLOSS).SetGuess(0.0);
    return 0;
}

int FlashTank001::Calculate()
{
    if (!ReducedMode) return 0;
    const double p = V(P).Value, m = V(Mr_in).Value;
    double x = Fluid().Xph(p, V(H_in).Value);
    // Keeps both outlet flows between zero and the inlet flow: an inlet quality above 1 sends
    // everything out as vapour, one below 0 everything as liquid.
    x = std::clamp(x, 0.0, 1.0);
    SetDirectOutput(V(Qual), x);
    SetDirectOutput(V(Mr_liq), (1.0 - x) * m);
    SetDirectOutput(V(Mr_vap), x * m);
    SetDirectOutput(V(H_liq), Fluid().Hx(p, 0.0));
    SetDirectOutput(V(H_vap), Fluid().Hx(p, 1.0));
    return 0;
}

int FlashTank001::CalcResiduals()
{
    SelectConcentration();
    const double p = V(P).Value, x = V(Qual).Value, m = V(Mr_in).Value;
    // Without inlet flow the heat loss has nothing to act on: the tiny
    // floor keeps the row finite.
    const double mh = std::max(m, kMinFlow);
    // The heat loss is spread over the flow: 500 Btu/h at 1000 lb/h puts h(P, x) 0.5 Btu/lb below
    // H_in. Only this row uses the floored flow; the two mass rows keep the true one, so they
    // still balance at zero flow.
    Residual[0] = Fluid().Hx(p, x) + V(HEATLOSS).Value / mh - V(H_in).Value;
    Residual[1] = V(Mr_liq).Value - (1.0 - x) * m;
    Residual[2] = V(Mr_vap).Value - x * m;
    Residual[3] = V(H_liq).Value - Fluid().Hx(p, 0.0);
    Residual[4] = V(H_vap).Value - Fluid().Hx(p, 1.0);
    return 0;
}

int FlashTank001::GetPartials(PartialMatrix& mtx)
{
    SelectConcentration();
    auto id = [this](int i) { return V(i).CurrentIndex; };
    const double p = V(P).Value, x = V(Qual).Value, m = V(Mr_in).Value;
    const double q = V(HEATLOSS).Value;
    const double dx = QualityStep(x);
    const double h0 = Fluid().Hx(p, x);
    const double mh = std::max(m, kMinFlow);
    mtx.SetPartial(id(H_in), -1.0);
    mtx.SetPartial(id(P), (Fluid().Hx(p + kPressureStep, x) - h0) / kPressureStep);
    mtx.SetPartial(id(Qual), (Fluid().Hx(p, x + dx) - h0) / dx);
    // At or below the floor the divisor is the constant kMinFlow, so the row no longer depends on
    // the flow and its slope is 0.
    mtx.SetPartial(id(Mr_in), m > kMinFlow ? -q / (m * m) : 0.0);
    mtx.SetPartial(id(HEATLOSS), 1.0 / mh);
    mtx.NextEquation();
    mtx.SetPartial(id(Mr_liq), 1.0);
    mtx.SetPartial(id(Mr_in), -(1.0 - x));
    // Positive, since more quality means less liquid: d/dx of -(1 - x) m is +m. The vapour row
    // below has the opposite sign.
    mtx.SetPartial(id(Qual), m);
    mtx.NextEquation();
    mtx.SetPartial(id(Mr_vap), 1.0);
    mtx.SetPartial(id(Mr_in), -x);
    mtx.SetPartial(id(Qual), -m);
    mtx.NextEquation();
    // Both saturation rows have the same form, so one loop writes them; liquid must come first to
    // match residuals 3 and 4.
    for (const auto& [row, quality] : {std::pair{H_liq, 0.0}, {H_vap, 1.0}}) {
        mtx.SetPartial(id(row), 1.0);
        mtx.SetPartial(id(P), -(Fluid().Hx(p + kPressureStep, quality) - Fluid().Hx(p, quality)) / kPressureStep);
        mtx.NextEquation();
    }
    return 0;
}

// The mass flux matters only to models 3, 7, 9 and 10, and the diameter only to 3, 7 and 9. Model
// 1 and any unlisted number reach the default.
double FlashTank001::TwoPhaseVolume(TXP state, double G, double D) const
{
    switch (params_[MODELID].IntValue) {
    case 0: return VolumeTP_SlipRatio(state, params_[SlipRatio].Value);
    case 2: return VolumeTP_Zivi(state);
    case 3: return VolumeTP_HughMark(state, G, D);
    case 4: return VolumeTP_LockhartMartinelli(state);
    case 5: return VolumeTP_Slip2(state);
    case 6: return VolumeTP_Smith(state);
    case 7: return VolumeTP_Tandon(state, G, D);
    case 8: return VolumeTP_SlipPolynomial(state);
    case 9: return VolumeTP_Premoli(state, G, D);
    case 10: return VolumeTP_RouhaniAxelsson(state, G);
    case 11: return VolumeTP_Homogeneous(state);
    default: return VolumeTP_Baroczy(state);
    }
}

int FlashTank001::ProcessOutputs()
{
    const double D = params_[DIA].Value / 12.0 * kMPerFt;
    // Example: DIA 6 in and HEIGHT 12 in give D = 0.1524 m, A = 0.01824 m2 and a volume of 0.00556
    // m3. At a two-phase volume of 0.005 m3/kg the charge is 1.11 kg, or 2.45 lb.
    const double A = kPi * D * D / 4.0;
    const double volume = A * params_[HEIGHT].Value / 12.0 * kMPerFt;
    double charge = 0.0;
    // Also guards the mass flux below against division by a zero cross-section, which the default
    // diameter of 0 would give.
    if (volume > 0.0) {
        SelectConcentration();
        const double G = V(Mr_in).Value * kKgPerLb / 3600.0 / A;
        const TXP state{0.0, V(Qual).Value, V(P).Value * kKPaPerPsi};
        const double v = TwoPhaseVolume(state, G, D);
        // Turns away zero, negative, NaN and infinite volumes before the division.
        if (v > 0.0 && std::isfinite(v)) {
            charge = volume / v * kLbPerKg;
        } else {
            GetLog().RaiseError("FlashTank001::ProcessOutputs",
                                "the void-fraction model " + std::to_string(params_[MODELID].IntValue) +
                                    " gave no two-phase volume: the charge is not known");
            charge = Parameter::kUnsetDouble;
        }
    }
    V(CHARGE).Value = charge;
    V(CHARGE).DirectValue = charge;
    V(CHARGE).SetFixed(true);
    return 0;
}
