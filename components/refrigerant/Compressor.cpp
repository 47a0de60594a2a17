#include "components/refrigerant/Compressor.h"

#include <cmath>
#include <span>

#include "base/UnitConstants.h"
#include "components/SecondLaw.h"
#include "components/refrigerant/CompressorRecords.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {

// Forward-difference steps of the property rows [psia, Btu/lb].
constexpr double kStep = 0.1;
constexpr double kW = Compressor001::kBtuPerHourPerWatt;
// Below this quality the suction is too wet for the map.
constexpr double kWettestSuction = 0.9;
// Re-guess thresholds of the outer updates [F].
constexpr double kReguessChange = 3.0;
constexpr double kReguessLimit = 200.0;

using V = Compressor001::Var;

using comprecords::IsUnset;

// Records 0 to 12 and the two parameters every map compressor shares.
void DefineMapRecords(std::span<SolvVariable> v, std::span<Parameter> p)
{
    const char* mapText = "replace these text with map file string";
    p[0].Define('s', kNoUnit, "Map_File", mapText);
    p[1].Define('d', kNoUnit, "Stand_Sup",
                "positive-standard suction superheat; negative-absolulate return gas temperature [F]");
    // Descriptions keep their historical slips: templates carry them.
    const comprecords::RecordRow rows[] = {
        {'g', kFahrenheit, "T_Suc_Sat", -400, 2000, false, "Compressor suction saturation T [F]"},
        {'g', kFahrenheit, "T_Dis_Sat", -400, 3000, false, "Compressor discharge saturation T [F]"},
        {'r', kBtuPerLb, "H_Suc", -1e20, 1e20, false, "Compressor suction H [Btu/lbm]"},
        {'r', kBtuPerLb, "H_Dis", -1e20, 1e20, true, "Compressor discharge H [Btu/lbm]"},
        {'r', kLbPerHour, "Mr", 0, 1e20, true, "Compressor mass flow rate [lbm/h]"},
        {'r', kWatt, "Power", 0, 1e20, true, "Compressor power [W]"},
        {'g', kDimensionless, "Power_Adj", 0, 1e20, false, "Compressor power multiplier [-]"},
        {'g', kDimensionless, "Mr_Adj", 0, 1e20, false, "Compressor flow rate multiplier [-]"},
        {'g', kDimensionless, "Heat_Gain_Ratio", 0, 1e20, false, "Compressor heat gain ratio [-]"},
        {'r', kPsia, "P_suc", 0, 100000, true, "Compressor suction pressure [psia]"},
        {'r', kPsia, "P_dis", 0, 500000, true, "Compressor discharge pressure [psia]"},
        {'r', kDimensionless, "Mr_adj_sup", 0.01, 20, true,
         "Compressor flow rate multiplier [-], considering differed suction state"},
        {'r', kRankine, "Superheat", -1, 1000, true, "superheat dgree, positive-superheat, negative-quality"},
    };
    comprecords::DefineRecordRows(v, rows, kStep);
}

void DefineSpeedRecord(SolvVariable& v)
{
    v.Define('r', kRpm, "RPM", "Compressor rational speed in RPM, referring to map coefficients");
    v.SetBounds(false, 1, 1e20, kStep);
}

void DefineDischargeTemperature(SolvVariable& v)
{
    v.Define('r', kFahrenheit, "DISCTEMP", "discharge temperature [F]");
    v.SetBounds(false, -1e20, 1e20, kStep);
}

void Reguess(SolvVariable& v, double x)
{
    v.SetInitialized(false);
    v.SetGuess(x);
}

// What the map compressors share beyond their map: the suction correction,
// the saturation states, the seven rows and their partials, the guesses.
class MapCore {
public:
    MapCore(std::span<SolvVariable> v, RefrPropBase001* fluid, const std::string& name, double standSup)
        : v_(v), fluid_(*fluid, name), standSup_(standSup)
    {
    }

    double Value(int i) const { return v_[static_cast<std::size_t>(i)].Value; }
    SolvVariable& Var(int i) { return v_[static_cast<std::size_t>(i)]; }

    refrigerant::EnglishFluid& Fluid() { return fluid_; }

    // The superheat at (P, h), minus the quality when wet; x and the dew
    // point on the way.
    double Superheat(double P, double h, double& x, double& dew)
    {
        x = fluid_.Xph(P, h);
        dew = fluid_.Tdew(P);
        return x >= 1.0 ? fluid_.Tph(P, h) - dew : -x;
    }

    double Correction(double P, double h, double& superheat)
    {
        double x = 0.0, dew = 0.0;
        superheat = Superheat(P, h, x, dew);
        double rated = standSup_ > 0.0 ? dew + standSup_ : -standSup_;
        rated = std::max(dew + 0.1, rated);
        const double v = x >= 1.0 ? fluid_.Vph(P, h) : fluid_.Vx(P, x);
        const double vMap = fluid_.Vpt(P, rated);
        return (vMap / v - 1.0) * 0.75 + 1.0;
    }

    // Everything of Calculate after the map values; the direct outputs when
    // `direct`.
    void Evaluate(double mrMap, double powerMap, bool direct, CompressorMapResults& r)
    {
        r.MrMap = mrMap;
        r.PowerMap = powerMap;
        r.PDisCalc = fluid_.Psat(Value(V::T_Dis_Sat));
        r.PSucCalc = fluid_.Psat(Value(V::T_Suc_Sat));
        r.MrAdjSupCalc = Correction(r.PSucCalc, Value(V::H_Suc), r.SuperheatCalc);
        r.MrCalc = Value(V::Mr_Adj) * mrMap * r.MrAdjSupCalc;
        r.PowerCalc = Value(V::Power_Adj) * powerMap;
        // Without flow the energy balance gives no discharge state: the gas
        // leaves as it came.
        r.HDisCalc = r.MrCalc > 0.0 ? r.PowerCalc * kW * Value(V::Heat_Gain_Ratio) / r.MrCalc + Value(V::H_Suc)
                                    : Value(V::H_Suc);
        if (!direct) return;
        SetDirectOutput(Var(V::Mr), r.MrCalc);
        SetDirectOutput(Var(V::Power), r.PowerCalc);
        SetDirectOutput(Var(V::H_Dis), r.HDisCalc);
        SetDirectOutput(Var(V::P_dis), r.PDisCalc);
        SetDirectOutput(Var(V::P_suc), r.PSucCalc);
        SetDirectOutput(Var(V::Superheat), r.SuperheatCalc);
        SetDirectOutput(Var(V::Mr_adj_sup), r.MrAdjSupCalc);
    }

    // Rows 0 to 6; -1 for a suction dew point above the discharge one.
    int Residuals(const CompressorMapResults& r, std::span<double> residual, bool energyBalance)
    {
        residual[0] = r.MrCalc - Value(V::Mr);
        residual[1] = r.PowerCalc - Value(V::Power);
        residual[2] = Value(V::T_Suc_Sat) - fluid_.Tdew(Value(V::P_suc));
        residual[3] = Value(V::T_Dis_Sat) - fluid_.Tdew(Value(V::P_dis));
        residual[4] = Value(V::Mr_adj_sup) - r.MrAdjSupCalc;
        residual[5] = Value(V::Superheat) - r.SuperheatCalc;
        residual[6] = energyBalance ? r.PowerCalc * kW * Value(V::Heat_Gain_Ratio) -
                                          (Value(V::H_Dis) - Value(V::H_Suc)) * Value(V::Mr)
                                    : 0.0;
        return Value(V::T_Suc_Sat) > Value(V::T_Dis_Sat) ? -1 : 0;
    }

    // Map derivatives in S, D and (speedIndex >= 0) N.
    struct Slopes {
        double S = 0.0, D = 0.0, N = 0.0;
    };

    void Partials(PartialMatrix& m, const CompressorMapResults& r, const Slopes& dM, const Slopes& dW, int speedIndex,
                  bool energyBalance)
    {
        auto id = [this](int i) { return Var(i).CurrentIndex; };
        const double a = Value(V::Mr_Adj), b = Value(V::Mr_adj_sup), pa = Value(V::Power_Adj);
        const double g = Value(V::Heat_Gain_Ratio);
        m.SetPartial(id(V::T_Suc_Sat), a * b * dM.S);
        m.SetPartial(id(V::T_Dis_Sat), a * b * dM.D);
        m.SetPartial(speedIndex, a * b * dM.N);
        m.SetPartial(id(V::Mr), -1.0);
        m.SetPartial(id(V::Mr_Adj), r.MrMap * b);
        m.SetPartial(id(V::Mr_adj_sup), r.MrMap * a);
        m.NextEquation();

        m.SetPartial(id(V::Power), -1.0);
        m.SetPartial(id(V::T_Suc_Sat), pa * dW.S);
        m.SetPartial(id(V::T_Dis_Sat), pa * dW.D);
        m.SetPartial(speedIndex, pa * dW.N);
        m.SetPartial(id(V::Power_Adj), r.PowerMap);
        m.NextEquation();

        for (int row = 2; row <= 3; ++row) {
            const int t = row == 2 ? V::T_Suc_Sat : V::T_Dis_Sat;
            const int p = row == 2 ? V::P_suc : V::P_dis;
            const double P = Value(p);
            m.SetPartial(id(t), 1.0);
            m.SetPartial(id(p), -(fluid_.Tdew(P + kStep) - fluid_.Tdew(P)) / kStep);
            m.NextEquation();
        }

        const double P = Value(V::P_suc), h = Value(V::H_Suc);
        double sh = 0.0, shP = 0.0, shH = 0.0;
        const double F = Correction(P, h, sh);
        const double FP = Correction(P + kStep, h, shP);
        const double FH = Correction(P, h + kStep, shH);
        m.SetPartial(id(V::Mr_adj_sup), 1.0);
        m.SetPartial(id(V::P_suc), -(FP - F) / kStep);
        m.SetPartial(id(V::H_Suc), -(FH - F) / kStep);
        m.NextEquation();
        m.SetPartial(id(V::Superheat), 1.0);
        m.SetPartial(id(V::P_suc), -(shP - sh) / kStep);
        m.SetPartial(id(V::H_Suc), -(shH - sh) / kStep);
        m.NextEquation();

        if (!energyBalance) return;
        const double mr = Value(V::Mr);
        m.SetPartial(id(V::T_Suc_Sat), kW * pa * g * dW.S);
        m.SetPartial(id(V::T_Dis_Sat), kW * pa * g * dW.D);
        m.SetPartial(speedIndex, kW * pa * g * dW.N);
        m.SetPartial(id(V::H_Suc), mr);
        m.SetPartial(id(V::H_Dis), -mr);
        m.SetPartial(id(V::Mr), -(Value(V::H_Dis) - Value(V::H_Suc)));
        m.SetPartial(id(V::Heat_Gain_Ratio), kW * r.PowerMap * pa);
        m.SetPartial(id(V::Power_Adj), kW * r.PowerMap * g);
        m.NextEquation();
    }

    // Tdis(P_dis, H_Dis) - DISCTEMP and its row of partials with the given
    // steps.
    double DischargeTemperatureResidual(int discTemp)
    {
        return fluid_.Tph(Value(V::P_dis), Value(V::H_Dis)) - Value(discTemp);
    }
    void DischargeTemperaturePartials(PartialMatrix& m, int discTemp, double pressureStep, double enthalpyStep)
    {
        const double P = Value(V::P_dis), h = Value(V::H_Dis);
        const double T = fluid_.Tph(P, h);
        m.SetPartial(Var(discTemp).CurrentIndex, -1.0);
        m.SetPartial(Var(V::P_dis).CurrentIndex, (fluid_.Tph(P + pressureStep, h) - T) / pressureStep);
        m.SetPartial(Var(V::H_Dis).CurrentIndex, (fluid_.Tph(P, h + enthalpyStep) - T) / enthalpyStep);
        m.NextEquation();
    }

    // The guesses before the first Calculate.
    void Guess()
    {
        Var(V::Mr_adj_sup).SetGuess(1.0);
        Var(V::Superheat).SetGuess(20.0);
        Var(V::T_Suc_Sat).SetGuess(50.0);
        Var(V::T_Dis_Sat).SetGuess(110.0);
        Var(V::Power_Adj).SetGuess(1.0);
        Var(V::Mr_Adj).SetGuess(1.0);
        Var(V::Heat_Gain_Ratio).SetGuess(0.9);
        Var(V::P_suc).SetGuess(fluid_.Psat(Value(V::T_Suc_Sat)));
        Var(V::P_dis).SetGuess(fluid_.Psat(Value(V::T_Dis_Sat)));
        Var(V::H_Suc).SetGuess(fluid_.Hvap(Value(V::P_suc), Value(V::T_Suc_Sat) + 10.0, 0.0));
    }

    void GuessOutputs(const CompressorMapResults& r)
    {
        Var(V::H_Dis).SetGuess(r.HDisCalc);
        Var(V::Mr).SetGuess(r.MrCalc);
        Var(V::Power).SetGuess(r.PowerCalc);
    }

    void ReguessFlowAndPower(const CompressorMapResults& r)
    {
        Reguess(Var(V::Mr), r.MrCalc);
        Reguess(Var(V::Power), r.PowerCalc);
    }

    // The guess-transfer part of the outer update: T_Suc_Sat follows the
    // transferred P_suc; true when it moved by more than 3 F (the caller
    // then runs Calculate and re-guesses flow and power).
    bool FollowTransferredSuction(bool& transferred)
    {
        transferred = Var(V::P_suc).GetTransMode() == 'G';
        if (!transferred) return false;
        const double dew = fluid_.Tdew(Value(V::P_suc));
        const double old = Value(V::T_Suc_Sat);
        Reguess(Var(V::T_Suc_Sat), dew);
        return std::fabs(old - dew) > kReguessChange;
    }

private:
    std::span<SolvVariable> v_;
    refrigerant::EnglishFluid fluid_;
    double standSup_;
};

// The ten-term powers of (S, D) in the map's term order.
std::array<double, 10> TenTerms(double S, double D)
{
    return {1.0, S, D, S * S, S * D, D * D, S * S * S, S * S * D, S * D * D, D * D * D};
}

template <std::size_t N>
double Dot(const std::array<double, N>& c, const std::array<double, N>& t)
{
    double x = 0.0;
    for (std::size_t i = 0; i < N; ++i) x += c[i] * t[i];
    return x;
}

// The twenty-term powers of (S, D, N) in the map's term order, and their
// derivatives.
std::array<double, 20> TwentyTerms(double S, double D, double N)
{
    return {1.0,       S,         D,         N,         S * D,     S * N,     D * N,
            S * S,     D * D,     N * N,     S * D * N, S * S * D, S * S * N, S * S * S,
            S * D * D, D * D * N, D * D * D, S * N * N, D * N * N, N * N * N};
}
std::array<double, 20> TwentyTermsDS(double S, double D, double N)
{
    return {0, 1, 0, 0, D, N, 0, 2 * S, 0, 0, D * N, 2 * S * D, 2 * S * N, 3 * S * S, D * D, 0, 0, N * N, 0, 0};
}
std::array<double, 20> TwentyTermsDD(double S, double D, double N)
{
    return {0, 0, 1, 0, S, 0, N, 0, 2 * D, 0, S * N, S * S, 0, 0, 2 * S * D, 2 * D * N, 3 * D * D, 0, N * N, 0};
}
std::array<double, 20> TwentyTermsDN(double S, double D, double N)
{
    return {0, 0, 0, 1, 0, S, D, 0, 0, 2 * N, S * D, 0, S * S, 0, 0, D * D, 0, 2 * S * N, 2 * D * N, 3 * N * N};
}

}  // namespace

// ---- CompressorMap001 -----------------------------------------------------------

double* CompressorMap001::CoefficientArray(char key, int set, bool& ok)
{
    ok = false;
    switch (key) {
    case 'P': return GetPowerCoeffs(set, &ok);
    case 'M': return GetMassFlowCoeffs(set, &ok);
    case 'T': return GetInjTsatCoeffs(set, &ok);
    case 'I': return GetInjFlowCoeffs(set, &ok);
    case 'C': return GetCondFlowCoeffs(set, &ok);
    default: return nullptr;
    }
}

// ---- Compressor001 --------------------------------------------------------------

Compressor001::Compressor001()
{
    TypeID = kTypeNumber;
    LetRecords(std::span(vars_).first(13), std::span(params_).first(2));
    SetResidualCount(7);
    DefineMapRecords(vars_, params_);
}

const compmap::MapReaderSetup& Compressor001::ReaderSetup()
{
    static const compmap::MapReaderSetup setup{"Compressor001::LetCoefficients", "Compressor001::ReadCoeffRecord",
                                             "Compressor001", "PMTIC", kCoefficients, kMaxSets};
    return setup;
}

double* Compressor001::GetPowerCoeffs(int set, bool* ok)
{
    *ok = set == 0;
    return *ok ? PowerCoeffs.data() : nullptr;
}

double* Compressor001::GetMassFlowCoeffs(int set, bool* ok)
{
    *ok = set == 0;
    return *ok ? MrCoeffs.data() : nullptr;
}

double* Compressor001::GetInjTsatCoeffs(int, bool* ok)
{
    *ok = false;
    return nullptr;
}

double* Compressor001::GetInjFlowCoeffs(int, bool* ok)
{
    *ok = false;
    return nullptr;
}

double* Compressor001::GetCondFlowCoeffs(int, bool* ok)
{
    *ok = false;
    return nullptr;
}

void Compressor001::StoreSetValues(int set, const std::array<double, compmap::kSetValues>& values, int count)
{
    if (set < 0 || set >= kMaxSets) return;
    const auto k = static_cast<std::size_t>(set);
    std::array<double, kMaxSets>* arrays[] = {&SetSpeed, &SetPowerFactor, &SetFlowFactor,
                                              &SetHeatGainRatio, &SetValue5, &SetValue6};
    for (int i = 0; i < count && i < compmap::kSetValues; ++i) (*arrays[i])[k] = values[static_cast<std::size_t>(i)];
}

int Compressor001::ReadCoeffRecord(std::span<double> coefficients, const std::string& first, TokenReader& tokens)
{
    return compmap::ReadCoefficientRecord(coefficients, first, tokens, ReaderSetup(), 0, GetLog());
}

int Compressor001::LetCoefficients()
{
    if (IsUnset(P(Stand_Sup).Value)) {
        // The unset value would rate the map at a 99999 F return gas.
        GetLog().RaiseError("Compressor001::LetCoefficients", "Stand_Sup not set");
        return -1;
    }
    if (FluidObject0 == nullptr) {
        return FluidObjectNotReady("Compressor001::LetCoefficients");
    }
    return compmap::ReadMapFile(P(Map_File).Description, ReaderSetup(), *this, GetLog(), SetCount);
}

double Compressor001::MapValue(const Coeffs& c, double S, double D) { return Dot(c, TenTerms(S, D)); }

double Compressor001::MapDerivS(const Coeffs& c, double S, double D)
{
    return c[1] + 2 * c[3] * S + c[4] * D + 3 * c[6] * S * S + 2 * c[7] * S * D + c[8] * D * D;
}

double Compressor001::MapDerivD(const Coeffs& c, double S, double D)
{
    return c[2] + c[4] * S + 2 * c[5] * D + c[7] * S * S + 2 * c[8] * S * D + 3 * c[9] * D * D;
}

double Compressor001::DensityCorrection(double P, double h, double& superheat)
{
    MapCore core(SolvVar, FluidObject0, SubstanceName0, params_[Stand_Sup].Value);
    return core.Correction(P, h, superheat);
}

double Compressor001::SuctionSuperheat(double P, double h)
{
    MapCore core(SolvVar, FluidObject0, SubstanceName0, params_[Stand_Sup].Value);
    double x = 0.0, dew = 0.0;
    return core.Superheat(P, h, x, dew);
}

int Compressor001::Calculate()
{
    MapCore core(SolvVar, FluidObject0, SubstanceName0, P(Stand_Sup).Value);
    const double S = V(T_Suc_Sat).Value, D = V(T_Dis_Sat).Value;
    core.Evaluate(MapValue(MrCoeffs, S, D), MapValue(PowerCoeffs, S, D), ReducedMode, Calc);
    return 0;
}

void Compressor001::CheckSolvedState(int run)
{
    secondlaw::CheckCompression(*this, run, FluidObject0, SubstanceName0, V(Mr).Value, V(P_suc).Value,
                                V(H_Suc).Value, V(P_dis).Value, kBtuPerHourPerWatt * V(Power).Value,
                                "the isentropic work of the flow over the power of the map");
}

int Compressor001::CalcResiduals()
{
    Calculate();
    MapCore core(SolvVar, FluidObject0, SubstanceName0, P(Stand_Sup).Value);
    return core.Residuals(Calc, Residual, EnergyBalanceOn);
}

int Compressor001::GetPartials(PartialMatrix& partials)
{
    MapCore core(SolvVar, FluidObject0, SubstanceName0, P(Stand_Sup).Value);
    const double S = V(T_Suc_Sat).Value, D = V(T_Dis_Sat).Value;
    const MapCore::Slopes dM{MapDerivS(MrCoeffs, S, D), MapDerivD(MrCoeffs, S, D), 0.0};
    const MapCore::Slopes dW{MapDerivS(PowerCoeffs, S, D), MapDerivD(PowerCoeffs, S, D), 0.0};
    core.Partials(partials, Calc, dM, dW, -1, EnergyBalanceOn);
    return 0;
}

int Compressor001::SelfGuess()
{
    MapCore core(SolvVar, FluidObject0, SubstanceName0, P(Stand_Sup).Value);
    core.Guess();
    const int result = Calculate();
    core.GuessOutputs(Calc);
    return result;
}

int Compressor001::UpdateModel(int)
{
    const double sh = V(Superheat).Value;
    if (sh > -kWettestSuction && sh < 0.0) {
        ++UpdateCounter;
        GetLog().RaiseError("Compressor001::UpdateModel",
                            "two-phase suction of quality " + std::to_string(-sh) +
                                ", below 0.9: the map does not hold for it");
        return -1;
    }
    MapCore core(SolvVar, FluidObject0, SubstanceName0, P(Stand_Sup).Value);
    bool transferred = false;
    const bool changed = core.FollowTransferredSuction(transferred);
    // Without a map, Calculate gives no flow and power: the solved ones stay.
    if (transferred && HasMap) {
        Calculate();
        core.ReguessFlowAndPower(Calc);
    }
    ++UpdateCounter;
    return changed ? 1 : 0;
}

int Compressor001::ProcessOutputs()
{
    if (!Active) return 0;
    MapCore core(SolvVar, FluidObject0, SubstanceName0, P(Stand_Sup).Value);
    bool reguessed = false;
    const int pairs[2][2] = {{T_Suc_Sat, P_suc}, {T_Dis_Sat, P_dis}};
    for (const auto& pair : pairs) {
        SolvVariable& t = V(pair[0]);
        const SolvVariable& p = V(pair[1]);
        const double dew = core.Fluid().Tdew(p.Value);
        const double gap = std::fabs(dew - t.Value);
        if (gap > kReguessChange && gap < kReguessLimit) {
            Reguess(t, p.Fixed ? dew : 0.5 * (dew + t.Value));
            reguessed = true;
        }
    }
    if (reguessed) {
        Calculate();
        core.ReguessFlowAndPower(Calc);
    }
    return 0;
}

std::string Compressor001::GetTitle() const { return "COMP\tARI TEN COEFF MODEL, TSAT_SUC & TSAT_DISCARGE IN [F]"; }

// ---- CompVarSpeedMap001 ---------------------------------------------------------

CompVarSpeedMap001::CompVarSpeedMap001()
{
    TypeID = kTypeNumber;
    LetRecords(std::span(vars_).first(16), std::span(params_).first(2));
    LetReducedRecords(reduced_);
    SetResidualCount(8);
    DefineSpeedRecord(V(RPM));
    V(SpeedCorrection).Define('o', kNoUnit, "SpeedCorrection", "shall close to 1.0 or -99999, if converged");
    V(SpeedCorrection).SetBounds(false, 0, 1e20, 0.1);
    DefineDischargeTemperature(V(DISCTEMP));
    SetSpeed.fill(0.0);
    SetPowerFactor.fill(1.0);
    SetFlowFactor.fill(1.0);
    SetValue5.fill(1.0);
    SetHeatGainRatio.fill(1.0);
    SetValue6.fill(1.0);
}

double* CompVarSpeedMap001::GetPowerCoeffs(int set, bool* ok)
{
    *ok = set >= 0 && set < kMaxSets;
    return *ok ? SpeedPowerCoeffs[static_cast<std::size_t>(set)].data() : nullptr;
}

double* CompVarSpeedMap001::GetMassFlowCoeffs(int set, bool* ok)
{
    *ok = set >= 0 && set < kMaxSets;
    return *ok ? SpeedMrCoeffs[static_cast<std::size_t>(set)].data() : nullptr;
}

bool CompVarSpeedMap001::SpeedsAscend() const
{
    for (int k = 0; k + 1 < SetCount; ++k)
        if (!(SetSpeed[static_cast<std::size_t>(k)] < SetSpeed[static_cast<std::size_t>(k) + 1])) return false;
    return true;
}

int CompVarSpeedMap001::InterpolateAtSpeed()
{
    const int n = SetCount;
    if (n <= 0 || n > kMaxSets) return -1;
    const double N = V(RPM).Value;
    auto copy = [this](std::size_t k) {
        MrCoeffs = SpeedMrCoeffs[k];
        PowerCoeffs = SpeedPowerCoeffs[k];
        FlowFactorAtSpeed = SetFlowFactor[k];
        PowerFactorAtSpeed = SetPowerFactor[k];
        HeatGainRatioAtSpeed = SetHeatGainRatio[k];
    };
    const auto last = static_cast<std::size_t>(n - 1);
    if (N <= SetSpeed[0]) {
        copy(0);
        return 0;
    }
    if (N >= SetSpeed[last]) {
        copy(last);
        return 0;
    }
    for (std::size_t k = 0; k < last; ++k) {
        if (!(SetSpeed[k] <= N && N < SetSpeed[k + 1])) continue;
        const double t = (N - SetSpeed[k]) / (SetSpeed[k + 1] - SetSpeed[k]);
        auto mix = [t](double a, double b) { return a + t * (b - a); };
        for (std::size_t i = 0; i < kCoefficients; ++i) {
            MrCoeffs[i] = mix(SpeedMrCoeffs[k][i], SpeedMrCoeffs[k + 1][i]);
            PowerCoeffs[i] = mix(SpeedPowerCoeffs[k][i], SpeedPowerCoeffs[k + 1][i]);
        }
        FlowFactorAtSpeed = mix(SetFlowFactor[k], SetFlowFactor[k + 1]);
        PowerFactorAtSpeed = mix(SetPowerFactor[k], SetPowerFactor[k + 1]);
        HeatGainRatioAtSpeed = mix(SetHeatGainRatio[k], SetHeatGainRatio[k + 1]);
        return 0;
    }
    return -1;
}

int CompVarSpeedMap001::LetCoefficients()
{
    static const char* kWhere = "CompVarSpeedMap001::LetCoefficients";
    // The search fixes RPM itself: only the system file's RPM tells the
    // mode, and every later refresh keeps it and the equation count.
    if (!ModeDecided) {
        SpeedGiven = V(RPM).Fixed;
        ModeDecided = true;
    }
    SetResidualCount(SpeedGiven ? 8 : 9);
    int r = Compressor001::LetCoefficients();
    if (r != 0) return r;
    if (SetCount == 0) {
        GetLog().RaiseError(kWhere, "the map file holds no map set (S record)");
        return -1;
    }
    if (!SpeedsAscend()) {
        GetLog().RaiseError(kWhere, "the speeds of the map sets do not ascend");
        return -1;
    }
    if (!SpeedGiven) {
        V(RPM).SetGuess(3600.0);
        V(RPM).SetFixed(true);
    }
    r += InterpolateAtSpeed();
    if (!SpeedGiven) {
        V(Heat_Gain_Ratio).Value = HeatGainRatioAtSpeed;
        V(Heat_Gain_Ratio).SetFixed(true);
        V(Mr_Adj).SetFixed(false);
        V(Power_Adj).SetFixed(false);
        V(Power_Adj).SetBounds(true, 0, 1e20, 0.1);
    }
    reduced_[0].Value = V(RPM).Value;
    reduced_[0].SetFixed(true);
    return r;
}

int CompVarSpeedMap001::OnRunEvent(int event, int index, int isParameter)
{
    if (event == 0) {
        if (index == RPM && isParameter == 0) Refresh = true;
        return 0;
    }
    if (event == 1) return LetCoefficients();
    return 0;
}

int CompVarSpeedMap001::SelfGuess()
{
    const int result = Compressor001::SelfGuess();
    V(DISCTEMP).SetGuess(180.0);
    return result;
}

int CompVarSpeedMap001::Calculate()
{
    if (!SpeedGiven) {
        SetDirectOutput(V(SpeedCorrection), V(Mr_Adj).Value / FlowFactorAtSpeed);
        V(Heat_Gain_Ratio).Value = HeatGainRatioAtSpeed;
        V(Heat_Gain_Ratio).SetFixed(true);
        if (ReducedMode) SetDirectOutput(V(Power_Adj), V(SpeedCorrection).Value * PowerFactorAtSpeed);
    }
    return Compressor001::Calculate();
}

int CompVarSpeedMap001::CalcResiduals()
{
    if (V(RPM).Fixed) InterpolateAtSpeed();
    const int result = Compressor001::CalcResiduals();
    MapCore core(SolvVar, FluidObject0, SubstanceName0, P(Stand_Sup).Value);
    Residual[7] = core.DischargeTemperatureResidual(DISCTEMP);
    if (!SpeedGiven) {
        V(Heat_Gain_Ratio).Value = HeatGainRatioAtSpeed;
        V(Heat_Gain_Ratio).SetFixed(true);
        SetDirectOutput(V(SpeedCorrection), V(Mr_Adj).Value / FlowFactorAtSpeed);
        Residual[8] = V(Power_Adj).Value - V(Mr_Adj).Value / FlowFactorAtSpeed * PowerFactorAtSpeed;
    }
    return result;
}

int CompVarSpeedMap001::GetPartials(PartialMatrix& partials)
{
    const int result = Compressor001::GetPartials(partials);
    MapCore core(SolvVar, FluidObject0, SubstanceName0, P(Stand_Sup).Value);
    core.DischargeTemperaturePartials(partials, DISCTEMP, 1.0, 0.2);
    if (!SpeedGiven) {
        partials.SetPartial(V(Power_Adj).CurrentIndex, 1.0);
        partials.SetPartial(V(Mr_Adj).CurrentIndex, -PowerFactorAtSpeed / FlowFactorAtSpeed);
        partials.NextEquation();
    }
    return result;
}

int CompVarSpeedMap001::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                                  int hasUpper)
{
    InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    if (index == 0 && !SpeedGiven) {
        V(RPM).Value = guess;
        V(RPM).SetFixed(true);
    }
    return 0;
}

int CompVarSpeedMap001::UpdateModel(int pass)
{
    if (SpeedGiven) {
        reduced_[0].Value = V(RPM).Value;
        reduced_[0].SetFixed(true);
        return Compressor001::UpdateModel(pass);
    }
    if (SetCount <= 0 || SetCount > kMaxSets) {
        // A refresh that could not read the map left no sets to search.
        ++UpdateCounter;
        GetLog().RaiseError("CompVarSpeedMap001::UpdateModel", "no map set to search the speed in");
        return -1;
    }
    if (UpdateCounter == 0) LastSpeed = 0.0;
    const double c = LastSpeed;
    const double m = V(Mr).Value;
    const double af = V(Mr_adj_sup).Value * FlowFactorAtSpeed;
    const double S = V(T_Suc_Sat).Value, D = V(T_Dis_Sat).Value;
    const int n = SetCount;
    auto flow = [&](int k) { return MapValue(SpeedMrCoeffs[static_cast<std::size_t>(k)], S, D) * af; };
    auto speed = [this](int k) { return SetSpeed[static_cast<std::size_t>(k)]; };
    double e = 0.0;
    bool found = true;
    if (m <= flow(0)) {
        e = speed(0);
    } else if (m >= flow(n - 1)) {
        e = speed(n - 1);
    } else {
        found = false;
        for (int k = 0; k + 1 < n; ++k) {
            const double lo = flow(k), hi = flow(k + 1);
            if (lo <= m && m < hi) {
                e = speed(k) + (m - lo) / (hi - lo) * (speed(k + 1) - speed(k));
                found = true;
                break;
            }
        }
    }
    if (!found) {
        // The map flow does not rise with the speed here: no speed meets
        // the flow, and a speed of 0 would leave the map.
        ++UpdateCounter;
        GetLog().RaiseError("CompVarSpeedMap001::UpdateModel",
                            "no pair of map sets brackets the flow of " + std::to_string(m) +
                                " lb/h: the speed stays at " + std::to_string(V(RPM).Value) + " RPM");
        return -1;
    }
    if (UpdateCounter > 15) e = 0.5 * (e + LastSpeed);
    V(RPM).Value = e;
    V(RPM).SetFixed(true);
    reduced_[0].Value = e;
    reduced_[0].SetFixed(true);
    int result = 0;
    if (!(2.0 * std::fabs(e - c) / (c + e) < SpeedTolerance)) {
        result = InterpolateAtSpeed();
        if (result == 0) result = 1;
    }
    ++UpdateCounter;
    LastSpeed = e;
    return result;
}

std::string CompVarSpeedMap001::GetTitle() const
{
    return "COMP\tVARIABLE SPEED ARI TEN COEFF MODEL, TSAT_SUC & TSAT_DISCARGE IN [F]";
}

// ---- Comp20Map001 ---------------------------------------------------------------

Comp20Map001::Comp20Map001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(8);
    DefineMapRecords(vars_, params_);
    DefineSpeedRecord(V(RPM));
    V(DUMMY).Define('o', kNoUnit, "DUMMY", "place holder, not used");
    V(DUMMY).SetBounds(false, 0, 1e20, kStep);
    V(DUMMY).Value = 1.0;
    V(DUMMY).SetFixed(true);
    DefineDischargeTemperature(V(DISCTEMP));
}

const compmap::MapReaderSetup& Comp20Map001::ReaderSetup()
{
    static const compmap::MapReaderSetup setup{"Comp20Map001::LetCoefficients", "Comp20Map001::ReadCoeffRecord",
                                             "Comp20Map001", "PM", kCoefficients, 1};
    return setup;
}

double* Comp20Map001::GetPowerCoeffs(int set, bool* ok)
{
    *ok = set == 0;
    return *ok ? PowerCoeffs.data() : nullptr;
}

double* Comp20Map001::GetMassFlowCoeffs(int set, bool* ok)
{
    *ok = set == 0;
    return *ok ? MrCoeffs.data() : nullptr;
}

double* Comp20Map001::CoefficientArray(char key, int set, bool& ok)
{
    ok = false;
    if (key == 'P') return GetPowerCoeffs(set, &ok);
    if (key == 'M') return GetMassFlowCoeffs(set, &ok);
    return nullptr;
}

void Comp20Map001::StoreSetValues(int, const std::array<double, compmap::kSetValues>& values, int count)
{
    for (int i = 0; i < count && i < compmap::kSetValues; ++i)
        SetValues[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
}

int Comp20Map001::ReadCoeffRecord(std::span<double> coefficients, const std::string& first, TokenReader& tokens)
{
    return compmap::ReadCoefficientRecord(coefficients, first, tokens, ReaderSetup(), 0, GetLog());
}

int Comp20Map001::LetCoefficients()
{
    if (IsUnset(params_[Stand_Sup].Value)) {
        GetLog().RaiseError("Comp20Map001::LetCoefficients", "Stand_Sup not set");
        return -1;
    }
    if (FluidObject0 == nullptr) {
        return FluidObjectNotReady("Comp20Map001::LetCoefficients");
    }
    return compmap::ReadMapFile(params_[Map_File].Description, ReaderSetup(), *this, GetLog(), SetCount);
}

double Comp20Map001::MapValue(const Coeffs& c, double S, double D, double N) { return Dot(c, TwentyTerms(S, D, N)); }
double Comp20Map001::MapDerivS(const Coeffs& c, double S, double D, double N) { return Dot(c, TwentyTermsDS(S, D, N)); }
double Comp20Map001::MapDerivD(const Coeffs& c, double S, double D, double N) { return Dot(c, TwentyTermsDD(S, D, N)); }
double Comp20Map001::MapDerivN(const Coeffs& c, double S, double D, double N) { return Dot(c, TwentyTermsDN(S, D, N)); }

double Comp20Map001::SuctionDensityCorrection(double P, double h, double& superheat)
{
    MapCore core(SolvVar, FluidObject0, SubstanceName0, params_[Stand_Sup].Value);
    return core.Correction(P, h, superheat);
}

int Comp20Map001::Calculate()
{
    MapCore core(SolvVar, FluidObject0, SubstanceName0, params_[Stand_Sup].Value);
    const double S = V(T_Suc_Sat).Value, D = V(T_Dis_Sat).Value, N = V(RPM).Value;
    core.Evaluate(MapValue(MrCoeffs, S, D, N), MapValue(PowerCoeffs, S, D, N), ReducedMode, Calc);
    return 0;
}

int Comp20Map001::CalcResiduals()
{
    Calculate();
    MapCore core(SolvVar, FluidObject0, SubstanceName0, params_[Stand_Sup].Value);
    const int result = core.Residuals(Calc, Residual, true);
    Residual[7] = core.DischargeTemperatureResidual(DISCTEMP);
    return result;
}

int Comp20Map001::GetPartials(PartialMatrix& partials)
{
    MapCore core(SolvVar, FluidObject0, SubstanceName0, params_[Stand_Sup].Value);
    const double S = V(T_Suc_Sat).Value, D = V(T_Dis_Sat).Value, N = V(RPM).Value;
    const MapCore::Slopes dM{MapDerivS(MrCoeffs, S, D, N), MapDerivD(MrCoeffs, S, D, N), MapDerivN(MrCoeffs, S, D, N)};
    const MapCore::Slopes dW{MapDerivS(PowerCoeffs, S, D, N), MapDerivD(PowerCoeffs, S, D, N),
                             MapDerivN(PowerCoeffs, S, D, N)};
    core.Partials(partials, Calc, dM, dW, V(RPM).CurrentIndex, true);
    core.DischargeTemperaturePartials(partials, DISCTEMP, kStep, kStep);
    return 0;
}

int Comp20Map001::SelfGuess()
{
    MapCore core(SolvVar, FluidObject0, SubstanceName0, params_[Stand_Sup].Value);
    core.Guess();
    V(DISCTEMP).SetGuess(180.0);
    const int result = Calculate();
    core.GuessOutputs(Calc);
    return result;
}

int Comp20Map001::UpdateModel(int)
{
    MapCore core(SolvVar, FluidObject0, SubstanceName0, params_[Stand_Sup].Value);
    bool transferred = false;
    const bool changed = core.FollowTransferredSuction(transferred);
    if (transferred) {
        Calculate();
        core.ReguessFlowAndPower(Calc);
    }
    ++UpdateCounter;
    return changed ? 1 : 0;
}

std::string Comp20Map001::GetTitle() const { return "COMP\tARI 20 COEFF MODEL, TSAT_SUC & TSAT_DISCARGE IN [F]"; }

void Comp20Map001::CheckSolvedState(int run)
{
    secondlaw::CheckCompression(*this, run, FluidObject0, SubstanceName0, V(Mr).Value, V(P_suc).Value,
                                V(H_Suc).Value, V(P_dis).Value, Compressor001::kBtuPerHourPerWatt * V(Power).Value,
                                "the isentropic work of the flow over the power of the map");
}
