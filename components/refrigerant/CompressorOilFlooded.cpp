#include "components/refrigerant/CompressorOilFlooded.h"

#include <algorithm>
#include <cmath>

#include "base/UnitConstants.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {

constexpr int kDampingCount = 15;
constexpr double kW = CompressorEffic001::kBtuPerHourPerWatt;
// Unit conversions of the revolution model.
constexpr double kPaPerPsi = units::rounded::kPaPerPsi;
constexpr double kJPerBtu = units::exact::kJPerBtu;
constexpr double kKgPerLb = units::exact::kKgPerLbm;
constexpr double kM3KgPerFt3Lb = units::exact::kM3PerKgPerFt3PerLbmAsComputed;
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
    const double v = f.V(A), h = f.H(A), s = f.S(A);
    const double hs = f.Hps(X(P_dis), s);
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

namespace {

// The compressor's fluid through one revolution: English units (F, psia,
// Btu/lb) or, inside the compression, SI (kPa, J/kg, m3/kg, K); and the
// count of the property calls the revolution makes.
struct CycleFluid {
    CycleFluid(RefrPropBase001& fluid, const std::string& name) : English(fluid, name), SI(fluid, name, units::kSI) {}
    // A reading of the revolution, counted.
    double Count(fluid::Reading r)
    {
        ++calls;
        return r.value;
    }
    EnglishFluid English;
    fluid::Side SI;
    long calls = 0;
};

// The oil in the cylinder: its volume, heat capacity [Btu/F] and whether it
// takes heat at all (oil of no heat capacity does not).
struct CylinderOil {
    double Volume = 0.0;
    double Capacity = 0.0;
    bool Exchanges = false;
};

// The oil at To gives the gas at Tg the heat Q of one step [Btu] and cools
// by it, but never past the gas: a step that would cross gives the heat that
// brings the oil to the gas. The heat is 0 while no oil touches the gas.
double OilHeat(double& To, double Tg, double Q, const CylinderOil& oil)
{
    if (!oil.Exchanges) return Q;
    const double dT = To - Tg;
    To -= Q / oil.Capacity;
    if ((To - Tg) * dT < 0.0) {
        Q = dT * oil.Capacity;
        To = Tg;
    }
    return Q;
}

struct SuctionEnd {
    double Mass = 0.0;  // gas drawn in [lb]
    double Tg = 0.0;    // its temperature [F]
    double vg = 0.0;    // its specific volume [ft3/lb]
    double To = 0.0;    // the oil's temperature [F]
};

// The suction stroke in kSuctionSteps steps: gas enters at the state after
// the valve (Pin, Tin) and mixes with what is in the cylinder, heated by the
// oil in contact with it; the gas stays at least 0.001 F above saturation.
SuctionEnd SuctionStroke(CycleFluid& f, double V0, double tc, double To, double Pin, double Tin, double TsatIn,
                         double UA, const CylinderOil& oil)
{
    const double dt = tc / kSuctionSteps, dV = V0 / kSuctionSteps;
    double rem = oil.Volume - dV;
    const TXP in{Tin, 1.0, Pin};
    const double vin = f.Count(f.English.V(in)), uin = f.Count(f.English.U(in));
    double m = 0.0, u = uin, Tg = Tin, dm = dV / vin, vg = vin;
    for (int k = 1; k <= kSuctionSteps; ++k) {
        const double Q = OilHeat(To, Tg, (rem > 0.0 && oil.Exchanges) ? (To - Tg) * UA * dt : 0.0, oil);
        const double m1 = m + dm;
        u = (dm * uin + Q + m * u) / m1;
        double lower = std::min(Tg, To), upper = std::max(Tg, To), T = Tg;
        for (int halving = 0; upper - lower > 0.001 && halving < 20; ++halving) {
            T = 0.5 * (lower + upper);
            if (f.Count(f.English.U(TXP{T, 1.0, Pin})) > u) upper = T;
            else lower = T;
        }
        Tg = std::max(TsatIn + 0.001, T);
        vg = f.Count(f.English.V(TXP{Tg, 1.0, Pin}));
        dm = ((k + 1) * dV - m1 * vg) / vin;
        if (!(dm > 0.0)) dm = 0.0;
        rem -= dV;
        m = m1;
    }
    return {m, Tg, vg, To};
}

struct CompressionEnd {
    double Work = 0.0;      // of the closed compression [J]
    double vEnd = 0.0;      // the volume ratio's specific volume at the end [ft3/lb]
    double vDis = 0.0;      // ... when the discharge valve opened
    double Pdis = 0.0;      // the pressure then [Pa]
    double hDisJ = 0.0;     // the enthalpy then [J/kg]
    double Tg = 0.0;        // the gas's last temperature [F]
    double To = 0.0;        // the oil's [F]
};

// Compression and discharge in kCompressionSteps steps: while the pressure
// is below the discharge pressure plus the valve drop, each step's pressure
// is bisected so that the gas's volume from (P, h) is the cylinder's; after
// that the gas leaves at the target pressure, heated by the oil it meets.
CompressionEnd CompressionStroke(CycleFluid& f, double V0, double tc, double To, double Pin, double Ptarget,
                                 const SuctionEnd& gas, double UA, const CylinderOil& oil)
{
    const double dVc = V0 / kCompressionSteps, dtc = tc / kCompressionSteps;
    double Vo = 0.0, W = 0.0;
    double Pcur = Pin * kPaPerPsi;
    const double vs = gas.vg;
    double vprev = vs, vk = (V0 - dVc) * vs / V0;
    const double mkg = gas.Mass * kKgPerLb;
    double Tg = gas.Tg;
    double u = f.Count(f.English.U(TXP{Tg, 1.0, Pin})) * kJPerBtu / kKgPerLb;
    double h = 0.0, T = 0.0, vDis = -1.0, Pdis = 0.0, hDis = 0.0;
    for (int k = 1; k <= kCompressionSteps; ++k) {
        const double Q = OilHeat(To, Tg, (Vo > 0.0 && oil.Exchanges) ? UA * (To - Tg) * dtc : 0.0, oil);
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
                const double vc = f.Count(f.SI.Vph(P / 1000.0, h)) / kM3KgPerFt3Lb;
                if (vc >= vk && vc >= 0.0) lower = P;
                else upper = P;
            }
            W += Wk;
            u = u1;
            vprev = vk;
            T = f.Count(f.SI.Tph(P / 1000.0, h));
            Pcur = P;
        } else {
            if (vDis < 0.0) {
                vDis = vk;
                Pdis = Pcur;
                hDis = h;
            }
            u += QJ / mkg;
            h = vk * Ptarget * kM3KgPerFt3Lb + u;
            T = f.Count(f.SI.Tph(Ptarget / 1000.0, h));
        }
        Tg = (T - 273.15) * units::exact::kRPerK + 32.0;
        if (V0 - k * dVc < oil.Volume) Vo += dVc;
    }
    if (vDis < 0.0) {
        vDis = vk;
        Pdis = Pcur;
        hDis = h;
    }
    return {W, vk, vDis, Pdis, hDis, Tg, To};
}

}  // namespace

int CompressorOilFld002::RunCycleModel()
{
    RefrPropBase001* fluid = FluidObject0;
    if (fluid == nullptr) return -1;
    CycleFluid f(*fluid, SubstanceName0);
    const double V0 = X(DISPLACEVOL), rpm = X(RPM), mr = X(Mr);
    const double cpOil = X(CP_OIL), densOil = params_[DENSOIL].Value;
    if (!(rpm > 0.0) || !(V0 > 0.0)) return -1;

    // The suction state A (the standard superheat, at least 1 F) and the
    // state after the suction valve.
    const double tc = 0.016666666666666666 / rpm;
    const double To0 = X(TOUT_OIL) + SuctionOilDrop;
    const double dPs = ValveDrop(params_[DPSUCT].Value, mr);
    const double Ts = f.Count(f.English.Tdew(X(P_suc)));
    const TXP A{Ts + (X(Superheat) > 0.0 ? X(Superheat) : 1.0), 1.0, X(P_suc)};
    const double vA = f.Count(f.English.V(A)), hA = f.Count(f.English.H(A));
    const double Pin = X(P_suc) - dPs;
    const double TsatIn = f.Count(f.English.Tdew(Pin));
    const double Tin = f.Count(f.English.Tph(Pin, hA));
    CylinderOil oil;
    oil.Volume = std::min(V0, X(FLD_OIL) / densOil * tc);
    oil.Capacity = oil.Volume * cpOil * densOil;
    oil.Exchanges = oil.Capacity > 0.0;

    const SuctionEnd gas = SuctionStroke(f, V0, tc, To0, Pin, Tin, TsatIn, params_[UASUCT].Value, oil);
    const double oilDrop = To0 - gas.To;
    const double etaV = vA / gas.vg;

    const double dPd = ValveDrop(params_[DPDISC].Value, mr);
    const double Ptarget = (dPd + X(P_dis)) * kPaPerPsi;
    const CompressionEnd end =
        CompressionStroke(f, V0, tc, X(TIN_OIL), Pin, Ptarget, gas, params_[UADISC].Value, oil);
    DischargeStartH = end.hDisJ / (kJPerBtu / kKgPerLb);
    DischargeStartP = end.Pdis / kPaPerPsi;

    const double sA = f.Count(f.English.S(A));
    const double hs = f.Count(f.English.Hps(X(P_dis), sA));
    const double approach = std::max(1e-05, end.Tg - (end.To - oilDrop));
    // Shaft work of the revolution [J]: the closed compression, the flow
    // work of pushing the gas out less that of taking it in, and the valve
    // losses (volumes in m3/kg).
    const double mkg = gas.Mass * kKgPerLb;
    const double flowWork =
        mkg * (X(P_dis) * kPaPerPsi * end.vDis - X(P_suc) * kPaPerPsi * vA) * kM3KgPerFt3Lb;
    const double valves =
        mkg * vA * kM3KgPerFt3Lb * dPs * kPaPerPsi + end.vEnd * kM3KgPerFt3Lb * mkg * dPd * kPaPerPsi;
    const double work = end.Work + flowWork + valves;
    const double etaS = ((mkg / kKgPerLb) / tc * (hs - hA)) / ((work / (tc * 3600.0)) * kW);
    CyclePropertyCalls = f.calls;
    SuctionValveDrop = dPs;
    if (!std::isfinite(etaV) || !std::isfinite(etaS) || !std::isfinite(approach) || !(gas.Mass > 0.0)) return -1;
    SuctionOilDrop = oilDrop;
    CycleEtaV = etaV;
    CycleEtaS = etaS;
    CycleApproach = approach;
    return 0;
}
