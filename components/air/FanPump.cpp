/*
 * Reads flow and power curves against head from a text file and adds them to the fan balances as
 * up to two more equations. Loading runs first: each record goes to a sink that fills the
 * coefficient arrays and raises a flag per curve kind. Those flags then decide which rows exist,
 * so the residual count, the residuals and the partials must test them in the same order, flow
 * before power. Curves are quadratics in head divided by its multiplier, and that ratio is refused
 * when the multiplier is not positive.
 */
#include "components/air/FanPump.h"

#include <fstream>

#include "components/refrigerant/RefrigerantUnits.h"

using refrigerant::Known;

namespace {

// HeatRatio keeps index 1 here, so the file cannot use Fan002's CoefficientFile index, which is
// also 1.
constexpr int kCurveFile = 2;  // the parameter that names the curve file

std::string Quoted(char key) { return std::string("'") + key + "'"; }

// R/S rows open curves, H/V and P rows fill the current curve's arrays
// through the class's coefficient operations.
class CurveSink : public datafile::Sink {
public:
    // Only references are kept, so the fan, the name and the arrays must outlive the sink; rows
    // read before a failure stay written.
    CurveSink(FanPumpCurves001& fan, const std::string& where, std::array<double, 20>& K, std::array<double, 20>& A2,
              std::array<double, 20>& A3, bool& sRow, bool& head, bool& power)
        : fan_(fan), where_(where), K_(K), A2_(A2), A3_(A3), sRow_(sRow), head_(head), power_(power)
    {
    }

    int TakeRecord(datafile::Record& record, ErrLog& log) override
    {
        const char key = record.Key();
        if (key == 'R' || key == 'S') {
            // Tested before any write: with 20 curves open, the next index would be 20, one past
            // the end of the arrays.
            if (curves_ >= FanPumpCurves001::kMaxCurves) {
                log.RaiseError(where_, "curve row number " + std::to_string(curves_ + 1) + ": at most " +
                                           std::to_string(FanPumpCurves001::kMaxCurves) + " curves");
                return -1;
            }
            const auto i = static_cast<std::size_t>(curves_);
            K_[i] = record.Number(record.Second());
            if (key == 'S') sRow_ = true;
            // A curve row without its multipliers runs at 1.0, not at zero
            // flow and power.
            A2_[i] = 1.0;
            A3_[i] = 1.0;
            std::string token;
            if (record.NextToken(token)) {
                // The power multiplier comes before the flow multiplier; a row with only one of
                // them leaves the flow multiplier at 1.0.
                A2_[i] = record.Number(token);
                if (record.NextToken(token)) A3_[i] = record.Number(token);
            }
            // Counted once the row is stored, so curves_ - 1 is the open curve for the H, V and P
            // rows that follow.
            ++curves_;
            return 0;
        }
        const bool headRow = key == 'H' || key == 'V';
        bool ok = false;
        // Before any R or S row the index is -1, and after a second one it is 1; the single-speed
        // class accepts only 0. It returns a non-null pointer even when it refuses, so ok has to
        // be tested too.
        double* array = headRow ? fan_.GetHeadCoeffs(curves_ - 1, ok) : fan_.GetPowerCoeffs(curves_ - 1, ok);
        if (!ok || array == nullptr) {
            log.RaiseError(where_, "the " + Quoted(key) + " row of curve " + std::to_string(curves_) +
                                       (curves_ == 0 ? " stands before any R or S row" : " is refused: the class takes no such curve"));
            return -1;
        }
        FanPumpSingleSpeed001::ReadCurveCoefficients(array, record);
        (headRow ? head_ : power_) = true;
        return 0;
    }

    int Curves() const { return curves_; }

private:
    FanPumpCurves001& fan_;
    const std::string& where_;
    std::array<double, 20>&K_, &A2_, &A3_;
    bool &sRow_, &head_, &power_;
    int curves_ = 0;
};

}  // namespace

FanPumpSingleSpeed001::FanPumpSingleSpeed001()
{
    TypeID = kTypeNumber;
    Par(kCurveFile).Define('s', kNoUnit, "CoefficientFile", "data file containing curve-fit coefficients");
    const std::pair<int, const char*> multipliers[] = {{Power_Adj, "Power multiplier [-]"},
                                                       {DP_Adj, "static head multiplier multiplier [-]"},
                                                       {flow_Adj, "flow rate multiplier [-]"}};
    for (const auto& [i, text] : multipliers) {
        V(i).Define('i', kNoUnit, i == Power_Adj ? "Power_Adj" : i == DP_Adj ? "DP_Adj" : "flow_Adj", text);
        V(i).SetBounds(false, 0.0, 1e20, 0.1);
    }
    // 17 variables reach index 16, flow_Adj, and 3 parameters reach the curve file at index 2.
    UseRecords(17, 3);
    SetResidualCount(8);
}

std::string FanPumpSingleSpeed001::GetTitle() const { return "FLOWMOV\tSingle Speed Fan or Pump Curves"; }

double* FanPumpSingleSpeed001::GetPowerCoeffs(int i, bool& ok)
{
    ok = i == 0;
    return Pc_.data();
}

double* FanPumpSingleSpeed001::GetHeadCoeffs(int i, bool& ok)
{
    ok = i == 0;
    return Hc_.data();
}

void FanPumpSingleSpeed001::ReadCurveCoefficients(double* coefficients, datafile::Record& record)
{
    std::span<double> c(coefficients, 10);
    // Clearing first keeps a short row from inheriting the tail of an earlier row for the same
    // curve. The caller's array must hold ten elements.
    std::fill(c.begin(), c.end(), 0.0);
    record.Numbers(c, {.Max = 10, .NumberSeparators = true, .Scope = datafile::NumberRead::Memory::Record});
}

int FanPumpSingleSpeed001::ReadCurveFile()
{
    // The variable-speed classes read the same file with this reader and
    // its rows.
    const std::string where = "FanPumpSingleSpeed001::LetCoefficients";
    const std::string& file = Par(kCurveFile).Description;
    // The file is opened here only to learn whether it can be; if not, the curve count below is 0.
    fileRead_ = static_cast<bool>(std::ifstream(datafile::DataFilePath(file)));
    const datafile::Policy policy{.Where = where,
                                  .Owner = ClassName(),
                                  .Keys = "RSHVP",
                                  .Case = datafile::KeyCase::Exact,
                                  .Unknown = datafile::UnknownKey::Fail,
                                  .Scope = datafile::NumberScope::Record,
                                  .CatchWhere = where + "()"};
    CurveSink sink(*this, where, K_, A2_, A3_, sRow_, headCurve_, powerX_);
    int r = datafile::ReadDataFile(file, policy, sink, GetLog());
    curveCount_ = fileRead_ ? sink.Curves() : 0;
    // Six inherited rows plus one per curve kind found: an H row without a P row gives 7.
    const int n = 6 + (headCurve_ ? 1 : 0) + (powerX_ ? 1 : 0);
    SetResidualCount(n);
    // Raised only if the reading itself succeeded, so an earlier failure is not followed by a
    // second message.
    if (n == 6 && r == 0) r = Fail(where, "the curve file " + file + " holds no flow or power curve");
    return r;
}

int FanPumpSingleSpeed001::LetCoefficients()
{
    if (const int r = Fan002::LetCoefficients(); r != 0) return r;
    // Every substance but air counts in GPM: a curve value of 100 becomes 6000 ft3/h for air and
    // 802.2 ft3/h otherwise.
    flowFactor_ = substance_ == 0 ? kCfmToFt3H : kGpmToFt3H;
    return ReadCurveFile();
}

int FanPumpSingleSpeed001::HeadRatio(double& x, const std::string& where)
{
    const double D = V(DP_Adj).Value;
    // Written as a negated comparison so that NaN is refused along with zero and negatives; x is
    // then left unchanged.
    if (!(D > 0.0)) return Fail(where, "DP_Adj " + std::to_string(D) + " is no positive head multiplier");
    x = V(HEAD).Value / D;
    return 0;
}

int FanPumpSingleSpeed001::Calculate()
{
    double x = 0.0;
    if (HeadRatio(x, ClassName() + "::Calculate") != 0) return -1;
    // Only c0 to c2 of the ten stored coefficients enter. The results stay in curve units without
    // multipliers, which SelfGuess applies.
    flowResult_ = Hc_[0] + Hc_[1] * x + Hc_[2] * x * x;
    powerResult_ = Pc_[0] + Pc_[1] * x + Pc_[2] * x * x;
    return 0;
}

int FanPumpSingleSpeed001::CalcResiduals()
{
    const int r = Fan005::CalcResiduals();
    double x = 0.0;
    // Without a head multiplier no curve row has a value.
    if (HeadRatio(x, ClassName() + "::CalcResiduals") != 0) return -1;
    const double fA = V(flow_Adj).Value, pA = V(Power_Adj).Value, D = V(DP_Adj).Value;
    // The index advances only for curves present, so the power row takes slot 6 when there is no
    // flow curve. With coefficients 1000, -100, 0, x = 2 and flow_Adj = 1, the air curve gives 800
    // CFM, or 48000 ft3/h.
    std::size_t i = 6;
    if (headCurve_)
        Residual[i++] = (Hc_[0] + Hc_[1] * x + Hc_[2] * x * x) * flowFactor_ * fA - V(vol_flow_rate_in).Value;
    // Power scales with both flow and head multipliers: flow_Adj 1.1 and DP_Adj 1.2 raise it by
    // 1.32 at the same x.
    if (powerX_) Residual[i++] = (Pc_[0] + Pc_[1] * x + Pc_[2] * x * x) * pA * fA * D - V(Power).Value;
    return r;
}

int FanPumpSingleSpeed001::GetPartials(PartialMatrix& partials)
{
    const int r = Fan005::GetPartials(partials);
    const double H = V(HEAD).Value, fA = V(flow_Adj).Value, pA = V(Power_Adj).Value, D = V(DP_Adj).Value;
    const double ff = flowFactor_;
    // A head multiplier of 0 has its row refused by CalcResiduals; the rows
    // are still closed so that the equation count holds.
    const bool usable = D > 0.0;
    const double x = usable ? H / D : 0.0;
    if (headCurve_) {
        if (usable) {
            const double Qc = Hc_[0] + Hc_[1] * x + Hc_[2] * x * x;
            partials.SetPartial(V(vol_flow_rate_in).CurrentIndex, -1.0);
            partials.SetPartial(V(flow_Adj).CurrentIndex, Qc * ff);
            // Chain rule with dx/dHEAD = 1/D. For DP_Adj the factor is -HEAD/D^2: at HEAD 2, D 1,
            // Hc1 -100, Hc2 0, ff 60 and flow_Adj 1 the slopes are -6000 and +12000.
            partials.SetPartial(V(HEAD).CurrentIndex, (2.0 * Hc_[2] * H / (D * D) + Hc_[1] / D) * ff * fA);
            partials.SetPartial(V(DP_Adj).CurrentIndex,
                                (-2.0 * Hc_[2] * H * H / (D * D * D) - Hc_[1] * H / (D * D)) * ff * fA);
        }
        partials.NextEquation();
    }
    if (powerX_) {
        if (usable) {
            const double Pc = Pc_[0] + Pc_[1] * x + Pc_[2] * x * x;
            partials.SetPartial(V(Power).CurrentIndex, -1.0);
            partials.SetPartial(V(Power_Adj).CurrentIndex, Pc * fA * D);
            partials.SetPartial(V(flow_Adj).CurrentIndex, Pc * pA * D);
            // DP_Adj acts twice, inside x and as a factor, hence the two terms. With Pc = 100 + 50
            // x, HEAD 2 and the multipliers at 1 they are -100 and +200, so the slope is 100.
            partials.SetPartial(V(DP_Adj).CurrentIndex,
                                (-2.0 * Pc_[2] * H * H / (D * D * D) - Pc_[1] * H / (D * D)) * fA * D * pA +
                                    Pc * fA * pA);
            partials.SetPartial(V(HEAD).CurrentIndex, (2.0 * Pc_[2] * H / (D * D) + Pc_[1] / D) * fA * D * pA);
        }
        partials.NextEquation();
    }
    return r;
}

int FanPumpSingleSpeed001::SelfGuess()
{
    // Unless head and all three multipliers are known, this returns 0 with no guess made, and the
    // inherited guess is not run either.
    if (!(Known(V(HEAD)) && Known(V(flow_Adj)) && Known(V(DP_Adj)) && Known(V(Power_Adj)))) return 0;
    // The class's own curves (the variable-speed classes evaluate theirs).
    if (Calculate() != 0) return 0;
    const double fA = V(flow_Adj).Value, pA = V(Power_Adj).Value, D = V(DP_Adj).Value;
    V(vol_flow_rate_in).SetGuess(flowResult_ * flowFactor_ * fA);
    V(Power).SetGuess(powerResult_ * pA * fA * D);
    // Runs last, so the inherited guess finds the entering flow and power already set.
    return Fan005::SelfGuess();
}
