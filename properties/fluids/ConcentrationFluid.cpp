/*
 * Answers properties of a mixture tabulated at a few listed concentrations by working on the two
 * listed neighbours of the requested one and mixing the results linearly. LoadConcentrationTables
 * drives the set-up: read the list, choose the bracket, bind the two sets, then load both table
 * groups. Combine makes first the lower and then the upper set current and runs the ordinary table
 * function on it, while HPtoTXP_PH reads both sets directly. They share the bracket kept in
 * RefrDefinition and the flag of HXErrLog, which marks a failed side, so the bracket must be
 * chosen before a property is asked for.
 */
#include "properties/fluids/ConcentrationFluid.h"

#include <cmath>
#include <fstream>
#include <string>

#include "base/ErrLog.h"
#include "base/FileFailures.h"
#include "properties/fluids/RefrPropBase001.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "properties/tables/TableProperties.h"

using TableFile::Format;

// ---------------------------------------------------------------------------
// Concentration list and sets of the refrigerant definition

double RefrPropertyDefinition::InterpolateConcentration(double lower, double upper) const
{
    // Ends closer than 0.01, such as one record serving as both, would mean dividing by zero or
    // nearly so; the mean is taken instead, which for equal values is the value itself. Otherwise,
    // with ends 0.3 and 0.4 and a request of 0.325, the result is lower + 0.25 * (upper - lower).
    if (std::fabs(highConcentration_ - lowConcentration_) < 0.01) return (lower + upper) / 2.0;
    return lower + (upper - lower) * (Concentration - lowConcentration_) / (highConcentration_ - lowConcentration_);
}

double RefrPropertyDefinition::UpperConcentrationWeight() const
{
    // The threshold has to match the one in InterpolateConcentration, because this weight decides
    // whether a failed side counts. At 0.5 both sides count, as they do in the mean.
    if (std::fabs(highConcentration_ - lowConcentration_) < 0.01) return 0.5;
    return (Concentration - lowConcentration_) / (highConcentration_ - lowConcentration_);
}

void RefrPropertyDefinition::LetConcentrationList(const std::string& fluidFolder)
{
    static const char* const kWhere = "RefrPropertyDefinition::LetConcentrationList";
    // Rows are gathered locally and copied to records_ at the end, so a missing file, an
    // exception, an overlong list or an empty one leaves the previous records in force.
    std::array<ConcentrationRecord, kMaxConcentrations> read{};
    int count = 0;
    try {
        std::ifstream in(std::filesystem::path(fluidFolder) / "LstConcentration.dat");
        if (!in) {
            HXErrLog.RaiseError(kWhere, "no lst file");
            return;
        }
        std::string line;
        while (RefrDefinitionText::NextLine(in, line)) {
            const std::vector<std::string> f = RefrDefinitionText::SplitFields(line);
            ConcentrationRecord r;
            // The order of these pointers is the column order of the file after the leading id.
            double* const values[10] = {&r.concentration,     &r.criticalPressure,  &r.criticalTemperature,
                                        &r.molarMass,         &r.upperPressure,     &r.lowerPressure,
                                        &r.upperSinglePhaseT, &r.lowerSinglePhaseT, &r.upperSaturationT,
                                        &r.lowerSaturationT};
            bool complete = f.size() >= 11 && RefrDefinitionText::ReadInt(f[0], r.id);
            for (std::size_t k = 0; complete && k < 10; ++k)
                complete = RefrDefinitionText::ReadDouble(f[k + 1], *values[k]);
            if (!complete) break;  // the first line without all fields ends the list
            // Tested before storing: exactly kMaxConcentrations rows are accepted, and one more
            // complete row rejects the whole list.
            if (count == kMaxConcentrations) {
                HXErrLog.RaiseError(kWhere, "too many concentrations");
                return;
            }
            read[static_cast<std::size_t>(count++)] = r;
        }
    } catch (const std::exception& e) {
        HXErrLog.RaiseError(kWhere, TryCatchText("reading the concentration list of " + fluidFolder, e));
        return;
    }
    if (count == 0) {
        HXErrLog.RaiseError(kWhere, "no input");
        return;
    }
    records_ = read;
    concentrationCount_ = count;
    // A negative concentration is reported, but the list is already in force and stays so.
    for (int i = 0; i < count; ++i)
        if (records_[static_cast<std::size_t>(i)].concentration < 0.0)
            HXErrLog.RaiseError(kWhere, "minus concentration");
}

void RefrPropertyDefinition::ChooseConcentrationBracket()
{
    const double C = Concentration;
    int low = -1;
    int high = -1;
    for (int i = 0; i < concentrationCount_; ++i) {
        const double c = records_[static_cast<std::size_t>(i)].concentration;
        if (c <= C && (low < 0 || c >= records_[static_cast<std::size_t>(low)].concentration)) low = i;
    }
    for (int i = 0; i < concentrationCount_; ++i) {
        const double c = records_[static_cast<std::size_t>(i)].concentration;
        if (c < C) continue;
        // When the request equals a listed value, that row is already the lower end and must not
        // become the upper one as well.
        if (low >= 0 && !(c > records_[static_cast<std::size_t>(low)].concentration)) continue;
        if (high < 0 || c <= records_[static_cast<std::size_t>(high)].concentration) high = i;
    }
    // Outside the listed range the one end found serves as both, so a fresh bracket does not
    // extrapolate: with 0.4 as the highest entry, a request of 0.5 uses the 0.4 tables twice.
    if (low < 0) low = high;
    if (high < 0) high = low;
    if (low < 0) {
        // No records: the ids stay, and nothing is interpolated.
        lowConcentration_ = highConcentration_ = 100000.0;
        return;
    }
    lowIndex_ = low;
    highIndex_ = high;
    lowId_ = records_[static_cast<std::size_t>(low)].id;
    highId_ = records_[static_cast<std::size_t>(high)].id;
    lowConcentration_ = records_[static_cast<std::size_t>(low)].concentration;
    highConcentration_ = records_[static_cast<std::size_t>(high)].concentration;
}

void RefrPropertyDefinition::BindConcentrationSets()
{
    lowSet_.PointAt(GroupOf(concentrationTables_, lowId_));
    highSet_.PointAt(GroupOf(concentrationTables_, highId_));
    if (concentrationCount_ <= 0) return;
    const ConcentrationRecord& a = records_[static_cast<std::size_t>(lowIndex_)];
    const ConcentrationRecord& b = records_[static_cast<std::size_t>(highIndex_)];
    // These values are mixed once per bracket, while table properties use the live Concentration
    // at each call. After a step below 0.002 they still belong to the concentration at which the
    // bracket was chosen.
    criticalPressure_ = InterpolateConcentration(a.criticalPressure, b.criticalPressure);
    criticalTemperature_ = InterpolateConcentration(a.criticalTemperature, b.criticalTemperature);
    molarMass_ = InterpolateConcentration(a.molarMass, b.molarMass);
    upperSinglePhaseT_ = InterpolateConcentration(a.upperSinglePhaseT, b.upperSinglePhaseT);
    lowerSinglePhaseT_ = InterpolateConcentration(a.lowerSinglePhaseT, b.lowerSinglePhaseT);
    upperSaturationT_ = InterpolateConcentration(a.upperSaturationT, b.upperSaturationT);
    lowerSaturationT_ = InterpolateConcentration(a.lowerSaturationT, b.lowerSaturationT);
    SetPressureLimits(InterpolateConcentration(a.upperPressure, b.upperPressure),
                      InterpolateConcentration(a.lowerPressure, b.lowerPressure));
}

int RefrPropertyDefinition::LoadConcentrationTables(bool allowRetry)
{
    const std::filesystem::path folder = FluidFolder();
    if (!listRead_) LetConcentrationList(folder.string());
    // The last concentration moves only with a new bracket, so that small
    // steps cannot add up to a concentration outside the chosen pair.
    if (!bracketChosen_ || std::fabs(Concentration - lastConcentration_) >= 0.002) {
        ChooseConcentrationBracket();
        BindConcentrationSets();
        bracketChosen_ = true;
        lastConcentration_ = Concentration;
    }
    bool ok = concentrationCount_ > 0;
    RefrTableGroup& low = GroupOf(concentrationTables_, lowId_);
    // EnsureGroup stands to the left of && so that it runs even when ok is already false; both
    // groups get their attempt.
    ok = EnsureGroup(low, folder, name_ + std::to_string(lowId_), false, allowRetry) && ok;
    RefrTableGroup& high = GroupOf(concentrationTables_, highId_);
    ok = EnsureGroup(high, folder, name_ + std::to_string(highId_), false, allowRetry) && ok;
    // Set even after a failure, so later calls do not read the list again on account of it; with
    // no records the result stays -1.
    listRead_ = 1;
    return ok ? 0 : -1;
}

void RefrPropertyDefinition::SelectLowConcentration()
{
    // Saturation values cached from the other set must not answer for the one selected next.
    ResetSaturationCaches();
    current_ = lowSet_;
}

void RefrPropertyDefinition::SelectHighConcentration()
{
    ResetSaturationCaches();
    current_ = highSet_;
}

// ---------------------------------------------------------------------------
// Mode-1 properties

namespace {

using TableFunction = double (*)(int, TXP, bool);

// Runs f on the lower set, then on the upper, and mixes the answers. ErrFlag should be clear on
// entry, since it is the sign of failure tested after each run. The upper set is left current on
// the failure paths too.
double Combine(TableFunction f, int code, const TXP& state, bool saturatedOnly, const char* where)
{
    RefrPropertyDefinition& d = RefrDefinition;
    const double w = d.UpperConcentrationWeight();

    d.SelectLowConcentration();
    double a = f(code, state, saturatedOnly);
    if (HXErrLog.ErrFlag) {
        if (w != 1.0) {
            // The failed side carries weight: its failure is the answer.
            d.SelectHighConcentration();
            HXErrLog.RaiseError(where, Format("lower concentration prop=%d T=%lf X=%lf P=%lf", code, state.T,
                                              state.X, state.P));
            return -1.0;
        }
        // The lower side has weight 0 here, so its error is wiped before the upper run; otherwise
        // the test after that run would blame the upper side.
        HXErrLog.ClearError("clear low bound error", "");
        a = RefrPropBase001::kFailed;
    }

    d.SelectHighConcentration();
    double b = f(code, state, saturatedOnly);
    if (HXErrLog.ErrFlag) {
        if (w != 0.0) {
            HXErrLog.RaiseError(where, Format("upper concentration prop=%d T=%lf X=%lf P=%lf", code, state.T,
                                              state.X, state.P));
            return -1.0;
        }
        HXErrLog.ClearError("clear high bound error", "");
        b = RefrPropBase001::kFailed;
    }
    // Interpolating would compute a + (b - a), and with the failure value in a the rounding could
    // swallow b. For w = 0 the formula needs no such exit, because the difference is multiplied by
    // zero.
    if (w == 1.0) return b;
    return d.InterpolateConcentration(a, b);
}

}  // namespace

double PropertyTXPthConcentration(int code, TXP state, bool saturatedOnly)
{
    return Combine(PropertyTXPthTBL, code, state, saturatedOnly, "PropertyTXPth");
}

double PropertyTXPtrConcentration(int code, TXP state, bool saturatedOnly)
{
    return Combine(PropertyTXPtrTBL, code, state, saturatedOnly, "PropertyTXPtr");
}

// Finds the phase by comparing h with the mixed saturation enthalpies, then takes the temperature
// from the tables of that phase. On failure T and X carry no meaning; the caller has to look at
// the error flag.
TXP HPtoTXP_PH(HP state)
{
    RefrPropertyDefinition& d = RefrDefinition;
    const RefrTableSet& lo = d.LowConcentrationTables();
    const RefrTableSet& hi = d.HighConcentrationTables();
    const double h = state.H;
    const double P = state.P;
    const double w = d.UpperConcentrationWeight();
    TXP out{0.0, 0.0, P};
    // NaN fails both phase comparisons below and would otherwise pass as a two-phase state.
    if (std::isnan(h) || std::isnan(P)) {
        HXErrLog.RaiseError("HPtoTXP", Format("H=%lf P=%lf", h, P));
        return out;
    }
    bool failed = false;

    // One side's value; a failure of a side without weight is cleared.
    auto side = [&](double value, bool lower) -> double {
        if (!HXErrLog.ErrFlag) return value;
        const double weight = lower ? 1.0 - w : w;
        if (weight != 0.0) {
            failed = true;
            return -1.0;
        }
        HXErrLog.ClearError(lower ? "clear low bound error" : "clear high bound error", "");
        return RefrPropBase001::kFailed;
    };
    // Evaluates one quantity on both sets. The lower side is judged before the upper is evaluated,
    // so a raised flag belongs to one known side, and after a counted failure further calls return
    // -1 at once.
    auto both = [&](auto&& eval) -> double {
        if (failed) return -1.0;
        const double a = side(eval(lo), true);
        if (failed) return -1.0;
        const double b = side(eval(hi), false);
        if (failed) return -1.0;
        if (w == 1.0) return b;
        return d.InterpolateConcentration(a, b);
    };

    double hl = 0.0;
    double hv = 0.0;
    // Above the critical pressure there is no saturation, so both limits are placed below h. The
    // test h > hv then holds, and the superheated tables answer with X = 1.
    if (P >= d.GetCriticalPressure()) {
        hv = h - 100.0;
        hl = h - 200.0;
    } else {
        hl = both([&](const RefrTableSet& s) { return s.satLiquidP->Value(1, P); });
        hv = both([&](const RefrTableSet& s) { return s.satVapourP->Value(1, P); });
    }
    if (!failed) {
        if (h > hv) {
            out.X = 1.0;
            out.T = both([&](const RefrTableSet& s) { return RefPropSPthPH::T(*s.superheatedPH, P, h); });
        } else if (h < hl) {
            out.X = 0.0;
            out.T = both([&](const RefrTableSet& s) { return RefPropSPthPH::T(*s.subcooledPH, P, h); });
        } else {
            // With hl = 200, hv = 1400 and h = 500 the quality is 0.25. Equal or crossed limits
            // give 0 instead of a division by zero.
            out.X = hv > hl ? (h - hl) / (hv - hl) : 0.0;
            const double Tb = both([&](const RefrTableSet& s) { return s.satLiquidP->Value(0, P); });
            const double Td = both([&](const RefrTableSet& s) { return s.satVapourP->Value(0, P); });
            // Bubble and dew temperatures of a mixture differ at one pressure, so T moves linearly
            // from Tb to Td with the quality.
            out.T = Tb + (Td - Tb) * out.X;
        }
    }
    if (HXErrLog.ErrFlag) HXErrLog.RaiseError("HPtoTXP", Format("H=%lf P=%lf", h, P));
    return out;
}
