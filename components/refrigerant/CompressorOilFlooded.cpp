#include "components/refrigerant/CompressorOilFlooded.h"

#include <algorithm>
#include <cmath>

#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {

constexpr int kDampingCount = 15;
constexpr double kW = CompressorEffic001::kBtuPerHourPerWatt;
// Unit conversions of the revolution model.
constexpr double kPaPerPsi = 6895.0;
constexpr double kJPerBtu = 1055.05585262;
constexpr double kKgPerLb = 0.45359237;
constexpr double kM3KgPerFt3Lb = 0.06242796057614459;
constexpr int kSuctionSteps = 100;
constexpr int kCompressionSteps = 500;

void SetFixedValue(SolvVariable& v, double x)
{
    v.Value = x;
    v.SetFixed(true);
}

// A valve drop: the value itself [psi], or -value Mr^2 when negative.
double ValveDrop(double value, double flow) { return value < 0.0 ? -value * flow * flow : value; }

}  // namespace

// ---- CompressorOilFld001 ------------------------------------------------------------

CompressorOilFld001::CompressorOilFld001()
{
    TypeID = kTypeNumber;
    struct Row {
        char kind;
        UnitType unit;
        const char* key;
        double lower, upper;
        const char* description;
    };
    const Row rows[] = {
        {'r', kRankine, "SUP_DISCHARGE", -1, 200, "Discharge supereheat degree [R]"},
        {'i', Unit(153), "CP_OIL", -1, 200, "Oil specific heat [Btu/lbm/R]"},
        {'g', kLbPerHour, "FLD_OIL", 0, 100000, "Oil flow rate [lbm/hr]"},
        {'g', kFahrenheit, "TIN_OIL", -1, 200, "Inlet oil temperature [F]"},
        {'r', kFahrenheit, "TOUT_OIL", -1, 200, "Outlet oil temperature [F]"},
        {'g', kRankine, "TAPPROACH", -1, 200, "Temperature approach between discharge and oil exit [R]"},
        {'r', kDimensionless, "EFFHT", 0, 1, "Heat tranfser effectiveness between oil and discharge gas [-]"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SolvVariable& v = vars_[static_cast<std::size_t>(SUP_DISCHARGE) + i];
        v.Define(rows[i].kind, rows[i].unit, rows[i].key, rows[i].description);
        v.SetBounds(false, rows[i].lower, rows[i].upper, SolvVariable::kDefaultStep);
    }
    SetFixedValue(reduced_[0], 0.7);
    SetFixedValue(reduced_[1], 1.0);
    LetRecords(std::span<SolvVariable>(vars_).first(kOilVariables), std::span<Parameter>(params_).first(1));
    LetReducedRecords(reduced_);
    SetResidualCount(kOilEquations);
}

std::string CompressorOilFld001::GetTitle() const { return "COMP\tEFFICIENCY-BASED OIL FLOODED COMPRESSOR MODEL "; }

int CompressorOilFld001::LetCoefficients()
{
    const int base = CompressorEffic001::LetCoefficients();
    if (!IsOutputKind(V(POLYN))) V(ETA_S).SetFixed(true);
    return base;
}

int CompressorOilFld001::SelfGuess()
{
    const int r = CompressorEffic001::SelfGuess();
    V(SUP_DISCHARGE).SetGuess(50.0);
    V(CP_OIL).SetGuess(0.4);
    V(FLD_OIL).SetGuess(1000.0);
    V(TIN_OIL).SetGuess(50.0);
    V(TAPPROACH).SetGuess(2.0);
    V(EFFHT).SetGuess(0.95);
    V(TOUT_OIL).SetGuess(X(DISCTEMP) - X(TAPPROACH));
    return r;
}

int CompressorOilFld001::CalcResiduals()
{
    const int r = CompressorEffic001::CalcResiduals();
    if (GetResidualCount() < kOilEquations) return r;
    Residual[11] = X(DISCTEMP) - X(T_Dis_Sat) - X(SUP_DISCHARGE);
    Residual[12] = X(DISCTEMP) - X(TOUT_OIL) - X(TAPPROACH);
    Residual[13] = (X(DISCTEMP) - X(TIN_OIL)) * X(EFFHT) - (X(TOUT_OIL) - X(TIN_OIL));
    Residual[14] = (X(H_Dis) - X(H_Suc)) * X(Mr) - X(Power) * kW - (X(TIN_OIL) - X(TOUT_OIL)) * X(CP_OIL) * X(FLD_OIL);
    return r;
}

int CompressorOilFld001::GetPartials(PartialMatrix& m)
{
    const int r = CompressorEffic001::GetPartials(m);
    if (GetResidualCount() < kOilEquations) return r;
    auto id = [this](int i) { return V(i).CurrentIndex; };
    m.SetPartial(id(DISCTEMP), 1.0);
    m.SetPartial(id(T_Dis_Sat), -1.0);
    m.SetPartial(id(SUP_DISCHARGE), -1.0);
    m.NextEquation();
    m.SetPartial(id(DISCTEMP), 1.0);
    m.SetPartial(id(TOUT_OIL), -1.0);
    m.SetPartial(id(TAPPROACH), -1.0);
    m.NextEquation();
    m.SetPartial(id(DISCTEMP), X(EFFHT));
    m.SetPartial(id(EFFHT), X(DISCTEMP) - X(TIN_OIL));
    m.SetPartial(id(TOUT_OIL), -1.0);
    m.SetPartial(id(TIN_OIL), 1.0 - X(EFFHT));
    m.NextEquation();
    m.SetPartial(id(Mr), X(H_Dis) - X(H_Suc));
    m.SetPartial(id(H_Dis), X(Mr));
    m.SetPartial(id(H_Suc), -X(Mr));
    m.SetPartial(id(Power), -kW);
    m.SetPartial(id(TOUT_OIL), X(CP_OIL) * X(FLD_OIL));
    m.SetPartial(id(TIN_OIL), -X(CP_OIL) * X(FLD_OIL));
    m.SetPartial(id(FLD_OIL), (X(TOUT_OIL) - X(TIN_OIL)) * X(CP_OIL));
    m.SetPartial(id(CP_OIL), (X(TOUT_OIL) - X(TIN_OIL)) * X(FLD_OIL));
    m.NextEquation();
    return r;
}

int CompressorOilFld001::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                                   int hasUpper)
{
    InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    if (index == 0 || index == 1) SetFixedValue(reduced_[static_cast<std::size_t>(index)], guess);
    return 0;
}

int CompressorOilFld001::WriteEfficiency(int record, int reduced, double e, double previous, double tolerance,
                                         bool clamp)
{
    if (clamp) e = std::clamp(e, V(record).Lower, V(record).Upper);
    SetFixedValue(V(record), e);
    SetFixedValue(reduced_[static_cast<std::size_t>(reduced)], e);
    return std::fabs(e - previous) >= tolerance ? 1 : 0;
}

int CompressorOilFld001::UpdateModel(int)
{
    if (UpdateCounter == 0) PrevEtaS = 0.0;
    if (IsOutputKind(V(POLYN))) {
        ++UpdateCounter;
        return 0;
    }
    const char* where = "CompressorOilFld001::UpdateModel";
    const EnglishFluid f = Side0();
    f.Select();
    const double n = X(POLYN);
    const double Ps = X(P_suc);
    if (!(n > 1.0)) {
        GetLog().RaiseError(where, "POLYN must be above 1");
        ++UpdateCounter;
        return -1;
    }
    const TXP A = SuctionVapourState();
    const double v = f.At(2, A), h = f.At(1, A), s = f.At(3, A);
    const double hs = f.EnthalpyPS(X(P_dis), s);
    const double r = Ps != 0.0 ? std::pow(X(P_dis) / Ps, (n - 1.0) / n) : 1.0;
    const double polytropic = (r - 1.0) * (n * X(Mr) / (n - 1.0)) * Ps * v * kFlowWorkWatts * kW;
    if (polytropic == 0.0 || !std::isfinite(polytropic)) {
        GetLog().RaiseError(where, "no polytropic work: pressure ratio 1 or no flow");
        ++UpdateCounter;
        return -1;
    }
    double e = (hs - h) * X(Mr) / polytropic;
    double tolerance = 0.0001;
    if (UpdateCounter > kDampingCount) {
        tolerance = 0.0005;
        e = 0.5 * (e + PrevEtaS);
    }
    const int result = WriteEfficiency(ETA_S, 0, e, PrevEtaS, tolerance, true);
    PrevEtaS = V(ETA_S).Value;
    ++UpdateCounter;
    return result;
}

// ---- CompressorOilFld002 ------------------------------------------------------------

CompressorOilFld002::CompressorOilFld002()
{
    TypeID = kTypeNumber;
    struct Row {
        int index;
        const char* key;
        double value;
        const char* description;
    };
    const Row rows[] = {
        {UASUCT, "UASUCT", 10.0, "UA during suction process [Btu/hr/F]"},
        {UADISC, "UADISC", 10.0, "UA during discharge process [Btu/hr/F]"},
        {DPSUCT, "DPSUCT", 1.0,
         "deltaP through suction valve [psiD] if positive; deltaP/(mr^2) if negative [psiD/(lbm/hr)^2]"},
        {DPDISC, "DPDISC", 1.0,
         "deltaP through discharge valve [psiD] if positive; deltaP/(mr^2) if negative [psiD/(lbm/hr)^2"},
        {DENSOIL, "DENSOIL", 55.0, "oil density [lbm/ft^3]"},
    };
    for (const Row& r : rows) {
        Parameter& p = params_[static_cast<std::size_t>(r.index)];
        p.Define('d', kNoUnit, r.key, r.description);
        p.Value = r.value;
    }
    LetRecords(std::span<SolvVariable>(vars_).first(kOilVariables), std::span<Parameter>(params_).first(6));
}

std::string CompressorOilFld002::GetTitle() const
{
    return "COMP\tEFFICIENCY-BASED OIL FLOODED COMPRESSOR MODEL W HEAT TRANSFER ";
}

int CompressorOilFld002::LetCoefficients()
{
    const int base = CompressorOilFld001::LetCoefficients();
    // Every refit fixes these three: fixed from the start, the numbering of
    // the unknowns stays the same from the first solve on.
    for (int v : {int{ETA_S}, int{ETA_V}, int{TAPPROACH}}) V(v).SetFixed(true);
    return base;
}

int CompressorOilFld002::UpdateModel(int)
{
    if (UpdateCounter == 0) PrevEtaS = PrevEtaV = 0.0;
    const int r = RunCycleModel();
    double eV = CycleEtaV, eS = CycleEtaS;
    double tolerance = 0.0001;
    if (UpdateCounter > kDampingCount) {
        tolerance = 0.0005;
        eS = 0.5 * (eS + PrevEtaS);
        eV = 0.5 * (eV + PrevEtaV);
    }
    const int movedS = WriteEfficiency(ETA_S, 0, eS, PrevEtaS, tolerance, true);
    const int movedV = WriteEfficiency(ETA_V, 1, eV, PrevEtaV, tolerance, false);
    SetFixedValue(V(TAPPROACH), CycleApproach);
    const int result = (movedS == 0 && movedV == 0) ? 0 : (r == 0 ? 1 : -1);
    ++UpdateCounter;
    PrevEtaV = V(ETA_V).Value;
    PrevEtaS = V(ETA_S).Value;
    return result;
}

int CompressorOilFld002::RunCycleModel()
{
    RefrPropBase001* fluid = FluidObject0;
    if (fluid == nullptr) return -1;
    const std::string& name = SubstanceName0;
    long calls = 0;
    auto english = [&](int code, const TXP& s) {
        ++calls;
        return fluid->PropTXPth(code, s, name, 2, false, -1.0, 0);
    };
    auto dew = [&](double P) {
        ++calls;
        return fluid->PXtoT(name, P, 1.0, 2, -1.0, 0);
    };
    const double V0 = X(DISPLACEVOL), rpm = X(RPM), mr = X(Mr);
    const double cpOil = X(CP_OIL), densOil = params_[DENSOIL].Value;
    if (!(rpm > 0.0) || !(V0 > 0.0)) return -1;

    // Suction stroke.
    const double tc = 0.016666666666666666 / rpm;
    const double dt = tc / kSuctionSteps, dV = V0 / kSuctionSteps;
    double To = X(TOUT_OIL) + SuctionOilDrop;
    const double To0 = To;
    const double dPs = ValveDrop(params_[DPSUCT].Value, mr);
    const double Ts = dew(X(P_suc));
    const TXP A{Ts + (X(Superheat) > 0.0 ? X(Superheat) : 1.0), 1.0, X(P_suc)};
    const double vA = english(2, A), hA = english(1, A);
    const double Pin = X(P_suc) - dPs;
    const double TsatIn = dew(Pin);
    ++calls;
    const double Tin = fluid->PHtoT(name, Pin, hA, 2, -1.0, 0);
    const double Voil = std::min(V0, X(FLD_OIL) / densOil * tc);
    double rem = Voil - dV;
    const double Co = Voil * cpOil * densOil;
    // Oil of no heat capacity takes no heat at all.
    const bool oilExchanges = Co > 0.0;
    const TXP in{Tin, 1.0, Pin};
    const double vin = english(2, in), uin = english(4, in);
    double m = 0.0, u = uin, Tg = Tin, dm = dV / vin, vg = vin;
    for (int k = 1; k <= kSuctionSteps; ++k) {
        const double dT = To - Tg;
        double Q = (rem > 0.0 && oilExchanges) ? dT * params_[UASUCT].Value * dt : 0.0;
        if (oilExchanges) {
            To -= Q / Co;
            if ((To - Tg) * dT < 0.0) {
                Q = dT * Co;
                To = Tg;
            }
        }
        const double m1 = m + dm;
        u = (dm * uin + Q + m * u) / m1;
        double lower = std::min(Tg, To), upper = std::max(Tg, To), T = Tg;
        for (int halving = 0; upper - lower > 0.001 && halving < 20; ++halving) {
            T = 0.5 * (lower + upper);
            if (english(4, TXP{T, 1.0, Pin}) > u) upper = T;
            else lower = T;
        }
        Tg = std::max(TsatIn + 0.001, T);
        vg = english(2, TXP{Tg, 1.0, Pin});
        dm = ((k + 1) * dV - m1 * vg) / vin;
        if (!(dm > 0.0)) dm = 0.0;
        rem -= dV;
        m = m1;
    }
    const double oilDrop = To0 - To;
    const double etaV = vA / vg;

    // Compression and discharge.
    const double dVc = V0 / kCompressionSteps, dtc = tc / kCompressionSteps;
    const double dPd = ValveDrop(params_[DPDISC].Value, mr);
    To = X(TIN_OIL);
    double Vo = 0.0, W = 0.0;
    double Pcur = Pin * kPaPerPsi;
    const double Ptarget = (dPd + X(P_dis)) * kPaPerPsi;
    const double vs = vg;
    double vprev = vs, vk = (V0 - dVc) * vs / V0;
    const double mkg = m * kKgPerLb;
    u = english(4, TXP{Tg, 1.0, Pin}) * kJPerBtu / kKgPerLb;
    double h = 0.0, T = 0.0, vDis = -1.0, Pdis = 0.0;
    for (int k = 1; k <= kCompressionSteps; ++k) {
        const double dT = To - Tg;
        double Q = (Vo > 0.0 && oilExchanges) ? params_[UADISC].Value * dT * dtc : 0.0;
        if (oilExchanges) {
            To -= Q / Co;
            if ((To - Tg) * dT < 0.0) {
                Q = dT * Co;
                To = Tg;
            }
        }
        const double QJ = Q * kJPerBtu;
        if (Ptarget > Pcur) {
            vk = (V0 - k * dVc) * vs / V0;
            double lower = Pcur, upper = Ptarget + 6.0;
            // A bracket closed from the start: the pressure stays and no
            // work is done in the step.
            double P = Pcur, Wk = 0.0, u1 = (mkg * u + QJ) / mkg;
            h = vk * P * kM3KgPerFt3Lb + u1;
            for (int halving = 0; upper - lower > 1.0 && halving < 100; ++halving) {
                P = 0.5 * (lower + upper);
                Wk = (vprev - vk) * mkg * kM3KgPerFt3Lb * (P + Pcur) * 0.5;
                u1 = (mkg * u + Wk + QJ) / mkg;
                h = vk * P * kM3KgPerFt3Lb + u1;
                ++calls;
                const double vc = fluid->PHtoV(name, P / 1000.0, h, 1, -1.0, 0) / kM3KgPerFt3Lb;
                if (vc >= vk && vc >= 0.0) lower = P;
                else upper = P;
            }
            W += Wk;
            u = u1;
            vprev = vk;
            ++calls;
            T = fluid->PHtoT(name, P / 1000.0, h, 1, -1.0, 0);
            Pcur = P;
        } else {
            if (vDis < 0.0) {
                vDis = vk;
                Pdis = Pcur;
                DischargeStartH = h / (kJPerBtu / kKgPerLb);
            }
            u += QJ / mkg;
            h = vk * Ptarget * kM3KgPerFt3Lb + u;
            ++calls;
            T = fluid->PHtoT(name, Ptarget / 1000.0, h, 1, -1.0, 0);
        }
        Tg = (T - 273.15) * 1.8 + 32.0;
        if (V0 - k * dVc < Voil) Vo += dVc;
    }
    if (vDis < 0.0) {
        vDis = vk;
        Pdis = Pcur;
        DischargeStartH = h / (kJPerBtu / kKgPerLb);
    }
    DischargeStartP = Pdis / kPaPerPsi;

    const double sA = english(3, A);
    ++calls;
    const double hs = fluid->PStoH(name, X(P_dis), sA, 2, -1.0, 0);
    const double approach = std::max(1e-05, Tg - (To - oilDrop));
    // Shaft work of the revolution [J]: the closed compression, the flow
    // work of pushing the gas out less that of taking it in, and the valve
    // losses (volumes in m3/kg).
    const double flowWork = mkg * (X(P_dis) * kPaPerPsi * vDis - X(P_suc) * kPaPerPsi * vA) * kM3KgPerFt3Lb;
    const double valves = mkg * vA * kM3KgPerFt3Lb * dPs * kPaPerPsi + vk * kM3KgPerFt3Lb * mkg * dPd * kPaPerPsi;
    const double work = W + flowWork + valves;
    const double etaS = ((mkg / kKgPerLb) / tc * (hs - hA)) / ((work / (tc * 3600.0)) * kW);
    CyclePropertyCalls = calls;
    SuctionValveDrop = dPs;
    if (!std::isfinite(etaV) || !std::isfinite(etaS) || !std::isfinite(approach) || !(m > 0.0)) return -1;
    SuctionOilDrop = oilDrop;
    CycleEtaV = etaV;
    CycleEtaS = etaS;
    CycleApproach = approach;
    return 0;
}
