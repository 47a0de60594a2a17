// The two-stage injection compressors with a typed map: CompInjection005
// and CompInjection006 (see CompInjection.h).

#include <algorithm>
#include <cmath>

#include "base/UnitConstants.h"
#include "components/refrigerant/CompInjection.h"
#include "components/refrigerant/CompressorRecords.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {

constexpr double kStep = 0.1;
constexpr double kW = Compressor001::kBtuPerHourPerWatt;
constexpr double kLbPerKg = units::exact::kLbmPerKg;
// Within this many RPM of a set's speed the set is used alone.
constexpr double kSpeedSnap = 0.1;
// Bisection limits of the calibration.
constexpr int kMaxHalvings = 100;
constexpr double kEtaWidth = 1e-5;
constexpr double kTemperatureWidth = 0.01;
constexpr double kEtaLow = 0.05;
constexpr double kEtaHigh = 1.0;
// Below this isentropic efficiency the discharge search has left the map.
constexpr double kEtaFloor = 0.3;
// Limits of the two searches [F].
constexpr double kDischargeTop = 150.0;
constexpr double kSuctionBottom = -30.0;

using comprecords::IsUnset;

// Map-refrigerant property calls (English units).

// Numbers per record of a curve type; 0 for a type the file may not hold.
int TypeCount(int type)
{
    switch (type) {
    case 1: return 10;
    case 2: return 20;
    case 3: return 20;
    case 9: return 9;
    case 11: return 10;
    case -1: return 2;
    case -2: return 4;
    case -10: return 10;
    case -11: return 10;
    case -15: return 15;
    default: return 0;
    }
}

// Types whose curves this component evaluates.
bool TypeEvaluated(int type) { return type == 1 || type == 2 || type == -10; }

Compressor001::Coeffs First10(const CompInjection005::MapCoeffs& c)
{
    Compressor001::Coeffs out{};
    std::copy_n(c.begin(), out.size(), out.begin());
    return out;
}

Comp20Map001::Coeffs All20(const CompInjection005::MapCoeffs& c)
{
    Comp20Map001::Coeffs out{};
    std::copy_n(c.begin(), out.size(), out.begin());
    return out;
}

double Celsius(double F) { return (F - 32.0) / units::exact::kRPerK; }

}  // namespace

// ---- CompInjection005 -------------------------------------------------------------

CompInjection005::CompInjection005()
{
    TypeID = kTypeNumber;
    LetRecords(std::span(vars_).first(40), std::span(params_).first(6));
    SetResidualCount(19);
    params_[SUPINJ].Define('d', kNoUnit, "SUPINJ", "injection superheat degree at map condition [F]");
    params_[SUBCMAP].Define('d', kNoUnit, "SUBCMAP", "condenser subcooling degree at map condition [F]");
    params_[TAPPRMAP].Define('d', kNoUnit, "TAPPRMAP",
                             "temperature deviation between liquid and two-phase refrigerant in the economizer at "
                             "map condition [F]");
    params_[USETSAT].Define('i', kNoUnit, "USETSAT",
                            "=1: use saturation temperatures for an alternative compressor map; others: using "
                            "pressures");
    params_[USETSAT].IntValue = 0;
    params_[USETSAT].Value = 0.0;
    // The refit owns three of the four efficiencies.
    const std::pair<int, char> kinds[] = {{ETAS_L, 't'}, {ETAV_L, 't'}, {ETAS_H, 'g'}, {ETAV_H, 't'}};
    for (const auto& [i, kind] : kinds) V(i).SetKind(kind);
}

std::string CompInjection005::GetTitle() const { return "COMP\tTWO-STAGE VAPOR INJECTION WITH MAP"; }

const compmap::MapReaderSetup& CompInjection005::TypedReaderSetup()
{
    static const compmap::MapReaderSetup setup{"CompInjection005::LetCoefficients", "CompInjection005::ReadCoeffRecord",
                                             "CompInjection005", "PMT", 10, kMaxSets};
    return setup;
}

double* CompInjection005::GetPowerCoeffs(int set, bool* ok)
{
    *ok = set >= 0 && set < kMaxSets;
    return *ok ? MapPowerCoeffs[static_cast<std::size_t>(set)].data() : nullptr;
}

double* CompInjection005::GetMassFlowCoeffs(int set, bool* ok)
{
    *ok = set >= 0 && set < kMaxSets;
    return *ok ? MapMrCoeffs[static_cast<std::size_t>(set)].data() : nullptr;
}

double* CompInjection005::GetInjTsatCoeffs(int set, bool* ok)
{
    *ok = set >= 0 && set < kMaxSets;
    return *ok ? MapInjTsatCoeffs[static_cast<std::size_t>(set)].data() : nullptr;
}

const CompInjection005::MapCoeffs& CompInjection005::GetMapInjTsatCoeffs(int k, bool& ok) const
{
    ok = k >= 0 && k < kMaxSets;
    return MapInjTsatCoeffs[static_cast<std::size_t>(ok ? k : 0)];
}

std::array<double, 5> CompInjection005::GetMapExtras(int k) const
{
    const auto i = static_cast<std::size_t>(k);
    return {MapExtra1.at(i), MapExtra2.at(i), MapExtra3.at(i), MapExtra4.at(i), MapExtra5.at(i)};
}

int CompInjection005::CoefficientCount(char key, int set) const
{
    if (set < 0 || set >= kMaxSets) return 0;
    const auto k = static_cast<std::size_t>(set);
    return TypeCount(key == 'P' ? MapTypeP[k] : MapTypeM[k]);
}

int CompInjection005::ReadOwnRecord(char key, int set, const std::string& second, TokenReader& tokens, ErrLog& log)
{
    if (key == 'S') return ReadSetRecord(set, second, tokens, log);
    // R: the map refrigerant; blanks before a comment are no part of it.
    std::string name = second.substr(0, 249);
    const std::size_t first = name.find_first_not_of(' ');
    const std::size_t last = name.find_last_not_of(' ');
    MapRefrigerant = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    return 0;
}

int CompInjection005::ReadSetRecord(int set, const std::string& second, TokenReader& tokens, ErrLog& log)
{
    static const char* kWhere = "CompInjection005::LetCoefficients";
    const std::string which = "S record " + std::to_string(set + 1);
    double speed = 0.0;
    if (!ParseDouble(second, speed)) {
        log.RaiseError(kWhere, which + ": the speed \"" + second + "\" is not a number");
        return -1;
    }
    std::string a, b;
    int typeP = 0, typeM = 0;
    if (!tokens.Next(a, compmap::kLeadSeparators) || !tokens.Next(b, compmap::kLeadSeparators)) {
        log.RaiseError(kWhere, which + " lacks its two curve types after the speed");
        return -1;
    }
    if (!ParseInt(a, typeP) || !ParseInt(b, typeM)) {
        log.RaiseError(kWhere, which + ": the curve types \"" + a + "\" and \"" + b + "\" are not integers");
        return -1;
    }
    for (int type : {typeP, typeM}) {
        if (TypeCount(type) == 0) {
            log.RaiseError(kWhere, which + ": unknown curve type " + std::to_string(type));
            return -1;
        }
        // Such a set would give no flow, no power and -1000 F: refused.
        if (!TypeEvaluated(type)) {
            log.RaiseError(kWhere, which + ": curve type " + std::to_string(type) +
                                       " is read but not evaluated by this compressor");
            return -1;
        }
    }
    if (set > 0 && !(speed > MapSpeed[static_cast<std::size_t>(set) - 1])) {
        log.RaiseError(kWhere, which + ": the speeds of the map sets do not ascend");
        return -1;
    }
    const auto k = static_cast<std::size_t>(set);
    MapSpeed[k] = speed;
    MapTypeP[k] = typeP;
    MapTypeM[k] = typeM;
    if (typeP == 1 && typeM == 1) {
        std::array<double, kMaxSets>* extras[] = {&MapExtra1, &MapExtra2, &MapExtra3, &MapExtra4, &MapExtra5};
        std::string token;
        for (auto* extra : extras) {
            if (!tokens.Next(token, compmap::kLeadSeparators)) break;
            double x = 0.0;
            if (!ParseDouble(token, x)) {
                log.RaiseError(kWhere, which + ": the extra value \"" + token + "\" is not a number");
                return -1;
            }
            (*extra)[k] = x;
        }
    }
    return 0;
}

int CompInjection005::LetCoefficients()
{
    static const char* kWhere = "CompInjection005::LetCoefficients";
    if (IsUnset(P(Stand_Sup).Value)) {
        GetLog().RaiseError(kWhere, "Stand_Sup not set");
        return -1;
    }
    for (int i : {SUPINJ, SUBCMAP, TAPPRMAP}) {
        if (IsUnset(P(i).Value)) {
            GetLog().RaiseError(kWhere, P(i).Key + " not set");
            return -1;
        }
    }
    SubstanceCode0 = -1;
    SubstanceCode1 = -2;
    // Side 1 may be the map's own fluid (loaded after the map), side 0 never.
    if (!RefrigerantObjectsReady(kWhere)) return -1;
    int count = 0;
    const compmap::MapReaderOptions options{"R", true, true};
    int result = compmap::ReadMapFile(P(Map_File).Description, TypedReaderSetup(), *this, GetLog(), count, options);
    MapSetCount = count;
    if (result == 0 && MapSetCount == 0) {
        GetLog().RaiseError(kWhere, "the map file holds no map set (S record)");
        result = -1;
    }
    if (result == 0) result = AfterMapRead();
    if (SubstanceName0 == MapFluidName()) {
        P(USETSAT).IntValue = 1;
        P(USETSAT).Value = 1.0;
    }
    // The refit fixes them: the solver never owns them.
    for (int i : {ETAS_L, ETAV_L, ETAV_H}) V(i).SetFixed(true);
    LastSpeed = -1.0;
    if (result == 0) InterpolateCoeffsAtSpeed();
    return result;
}

void CompInjection005::SpeedBracket(int& k, double& t, bool& inside) const
{
    const int n = MapSetCount;
    const double N = vars_[RPM].Value;
    k = 0;
    t = 0.0;
    inside = false;
    if (n <= 1 || N <= MapSpeed[0] + kSpeedSnap) return;
    if (N >= MapSpeed[static_cast<std::size_t>(n - 1)] - kSpeedSnap) {
        k = n - 1;
        return;
    }
    for (int j = 0; j + 1 < n; ++j) {
        const double lo = MapSpeed[static_cast<std::size_t>(j)], hi = MapSpeed[static_cast<std::size_t>(j) + 1];
        if (N < hi) {
            k = j;
            t = (N - lo) / (hi - lo);
            inside = true;
            return;
        }
    }
    k = n - 1;
}

template <class F>
double CompInjection005::AtSpeed(F&& value)
{
    int k = 0;
    double t = 0.0;
    bool inside = false;
    SpeedBracket(k, t, inside);
    const double a = value(k);
    return inside ? a + (value(k + 1) - a) * t : a;
}

double CompInjection005::SetMassFlow(double S, double D, int set)
{
    const auto k = static_cast<std::size_t>(set);
    const MapCoeffs& c = MapMrCoeffs[k];
    switch (MapTypeP[k]) {
    case 1: return MapValue(First10(c), S, D);
    case 2: return Comp20Map001::MapValue(All20(c), S, D, V(RPM).Value);
    case -10: return MapValue(First10(c), Celsius(S), Celsius(D)) * kLbPerKg;
    default: return 0.0;
    }
}

double CompInjection005::SetPower(double S, double D, int set)
{
    const auto k = static_cast<std::size_t>(set);
    const MapCoeffs& c = MapPowerCoeffs[k];
    switch (MapTypeP[k]) {
    case 1: return MapValue(First10(c), S, D);
    case 2: return Comp20Map001::MapValue(All20(c), S, D, V(RPM).Value);
    case -10: return MapValue(First10(c), Celsius(S), Celsius(D));
    default: return 0.0;
    }
}

double CompInjection005::SetInjTsat(double S, double D, int set)
{
    const auto k = static_cast<std::size_t>(set);
    const MapCoeffs& c = MapInjTsatCoeffs[k];
    switch (MapTypeP[k]) {
    case 1: return MapValue(First10(c), S, D);
    case 2: return Comp20Map001::MapValue(All20(c), S, D, V(RPM).Value);
    case -10: return MapValue(First10(c), Celsius(S), Celsius(D)) * units::exact::kRPerK + 32.0;
    default: return -1000.0;
    }
}

double CompInjection005::MapMassFlow(double S, double D)
{
    return AtSpeed([&](int k) { return SetMassFlow(S, D, k); });
}

double CompInjection005::MapPower(double S, double D)
{
    return AtSpeed([&](int k) { return SetPower(S, D, k); });
}

double CompInjection005::MapInjTsat(double S, double D)
{
    return AtSpeed([&](int k) { return SetInjTsat(S, D, k); });
}

std::array<double, 3> CompInjection005::PowerMapSlopes(double S, double D)
{
    // The slopes of each set by its form; the speed interpolation then
    // applies to them as to the values, and between two sets the power
    // rises with the speed by their difference.
    const double N = V(RPM).Value;
    auto slopes = [&](int set) -> std::array<double, 3> {
        const auto k = static_cast<std::size_t>(set);
        const MapCoeffs& c = MapPowerCoeffs[k];
        switch (MapTypeP[k]) {
        case 1: return {MapDerivS(First10(c), S, D), MapDerivD(First10(c), S, D), 0.0};
        case 2:
            return {Comp20Map001::MapDerivS(All20(c), S, D, N), Comp20Map001::MapDerivD(All20(c), S, D, N),
                    Comp20Map001::MapDerivN(All20(c), S, D, N)};
        case -10:
            return {MapDerivS(First10(c), Celsius(S), Celsius(D)) / units::exact::kRPerK,
                    MapDerivD(First10(c), Celsius(S), Celsius(D)) / units::exact::kRPerK, 0.0};
        default: return {0.0, 0.0, 0.0};
        }
    };
    int k = 0;
    double t = 0.0;
    bool inside = false;
    SpeedBracket(k, t, inside);
    std::array<double, 3> d = slopes(k);
    if (!inside) return d;
    const std::array<double, 3> e = slopes(k + 1);
    for (std::size_t i = 0; i < 3; ++i) d[i] += (e[i] - d[i]) * t;
    const double span = MapSpeed[static_cast<std::size_t>(k) + 1] - MapSpeed[static_cast<std::size_t>(k)];
    d[2] += (SetPower(S, D, k + 1) - SetPower(S, D, k)) / span;
    return d;
}

int CompInjection005::InterpolateCoeffsAtSpeed()
{
    const double N = V(RPM).Value;
    if (std::fabs(N - LastSpeed) < kSpeedSnap) return 0;
    LastSpeed = N;
    const int n = MapSetCount;
    auto copy = [this](std::size_t k) {
        PowerCoeffs = First10(MapPowerCoeffs[k]);
        MrCoeffs = First10(MapMrCoeffs[k]);
        TsatCoeffsAtSpeed = First10(MapInjTsatCoeffs[k]);
    };
    if (n <= 0 || N <= MapSpeed[0]) {
        copy(0);
        return 0;
    }
    const auto last = static_cast<std::size_t>(std::min(n, kMaxSets) - 1);
    if (N >= MapSpeed[last]) {
        copy(last);
        return 0;
    }
    for (std::size_t k = 0; k < last; ++k) {
        if (!(MapSpeed[k] <= N && N < MapSpeed[k + 1])) continue;
        const double t = (N - MapSpeed[k]) / (MapSpeed[k + 1] - MapSpeed[k]);
        for (std::size_t i = 0; i < kCoefficients; ++i) {
            PowerCoeffs[i] = MapPowerCoeffs[k][i] + t * (MapPowerCoeffs[k + 1][i] - MapPowerCoeffs[k][i]);
            MrCoeffs[i] = MapMrCoeffs[k][i] + t * (MapMrCoeffs[k + 1][i] - MapMrCoeffs[k][i]);
            TsatCoeffsAtSpeed[i] =
                MapInjTsatCoeffs[k][i] + t * (MapInjTsatCoeffs[k + 1][i] - MapInjTsatCoeffs[k][i]);
        }
        return 0;
    }
    return -1;
}

void CompInjection005::MapTemperatures(double& S, double& D)
{
    if (P(USETSAT).IntValue != 0) {
        S = V(T_Suc_Sat).Value;
        D = V(T_Dis_Sat).Value;
        return;
    }
    EnglishFluid map = MapSide();
    S = map.Tdew(V(P_suc).Value);
    D = map.Tdew(V(P_dis).Value);
}

InjectionMapPoint CompInjection005::EvaluateMapPoint(double N, double Ts, double Pi, double Td, double Pd, double m)
{
    static const char* kWhere = "CompInjection005::EvaluateMapPoint";
    InjectionMapPoint out;
    EnglishFluid map = MapSide();
    const double Ti = map.Tdew(Pi);
    const double Tb = map.Tbubble(Pd);
    const double hc = map.Hliq(Pd, Tb - P(SUBCMAP).Value);
    const double he = map.Hliq(Pd, Ti + P(TAPPRMAP).Value);
    const double hi = map.Hvap(Pi, Ti + P(SUPINJ).Value);
    const double standSup = P(Stand_Sup).Value;
    const double Tr = standSup < 0.0 ? -standSup : standSup + Ts;
    const double Ps = map.Psat(Ts);
    const double hs = map.Hvap(Ps, std::max(Ts + 2.0, Tr));
    const double hls = map.Hps(Pi, map.S(Ps, hs));
    const double Q = MapPower(Ts, Td) * kW;
    // The economiser balance needs injected vapour above the condenser
    // liquid, and the stages a flow to share the power.
    if (!(hi - hc > 0.0)) {
        GetLog().RaiseError(kWhere, "the injected vapour (" + std::to_string(hi) +
                                        " Btu/lb) lies not above the condenser liquid (" + std::to_string(hc) +
                                        " Btu/lb)");
        out.Status = -1;
        return out;
    }
    const double mi = (hc - he) * m / (hi - hc);
    const double mt = mi + m;
    if (!(mt > 0.0)) {
        GetLog().RaiseError(kWhere, "no total flow at the map point (" + std::to_string(mt) + " lb/h)");
        out.Status = -1;
        return out;
    }
    double lo = kEtaLow, hiEta = kEtaHigh, eta = 0.5 * (lo + hiEta), hm = hs;
    for (int i = 0; i < kMaxHalvings && hiEta - lo >= kEtaWidth; ++i) {
        eta = 0.5 * (lo + hiEta);
        const double dl = (hls - hs) / eta;
        hm = ((hs + dl) * m + mi * hi) / mt;
        const double hhs = map.Hps(Pd, map.S(Pi, hm));
        if (Q - (hhs - hm) / eta * mt - dl * m > 0.0) hiEta = eta;
        else lo = eta;
    }
    const double vm = map.Vph(Pi, hm);
    out.Eta = eta;
    out.EtaVH = vm * mt / (N * 60.0 * V(DISPLVHIGH).Value);
    out.MrInj = mi;
    return out;
}

int CompInjection005::CalcResiduals()
{
    const int result = CompInjection004::CalcResiduals();
    if (MapFluidObject() == nullptr) {
        GetLog().RaiseError("CompInjection005::CalcResiduals", "no fluid object for the map refrigerant");
        return -1;
    }
    double S = 0.0, D = 0.0;
    MapTemperatures(S, D);
    Residual[18] = MapPower(S, D) * V(Power_Adj).Value - V(Power).Value;
    return result;
}

int CompInjection005::GetPartials(PartialMatrix& m)
{
    const int result = CompInjection004::GetPartials(m);
    if (MapFluidObject() == nullptr) return -1;
    auto id = [this](int i) { return V(i).CurrentIndex; };
    double S = 0.0, D = 0.0;
    MapTemperatures(S, D);
    const double d = MapPower(S, D);
    const std::array<double, 3> slope = PowerMapSlopes(S, D);
    const double a = V(Power_Adj).Value;
    m.SetPartial(id(Power), -1.0);
    if (P(USETSAT).IntValue != 0) {
        m.SetPartial(id(T_Suc_Sat), a * slope[0]);
        m.SetPartial(id(T_Dis_Sat), a * slope[1]);
    } else {
        EnglishFluid map = MapSide();
        m.SetPartial(id(P_suc), a * slope[0] * (map.Tdew(V(P_suc).Value + kStep) - S) / kStep);
        m.SetPartial(id(P_dis), a * slope[1] * (map.Tdew(V(P_dis).Value + kStep) - D) / kStep);
    }
    m.SetPartial(id(RPM), a * slope[2]);
    m.SetPartial(id(Power_Adj), d);
    m.NextEquation();
    return result;
}

int CompInjection005::SelfGuess()
{
    if (MapFluidObject() == nullptr) {
        GetLog().RaiseError("CompInjection005::SelfGuess", "no fluid object for the map refrigerant");
        return -1;
    }
    InterpolateCoeffsAtSpeed();
    // The map guesses need the states they are read at: an unset dew point
    // would pin the injection dew point at its bound and keep the stage
    // guesses from their own values.
    const bool saturation = Known(V(T_Suc_Sat)) && Known(V(T_Dis_Sat));
    if (saturation) V(T_Inj_Sat).SetGuess(MapInjTsat(V(T_Suc_Sat).Value, V(T_Dis_Sat).Value));
    if (P(USETSAT).IntValue != 0 ? saturation : Known(V(P_suc)) && Known(V(P_dis))) {
        double S = 0.0, D = 0.0;
        MapTemperatures(S, D);
        V(Power).SetGuess(MapPower(S, D) * V(Power_Adj).Value);
    }
    return CompInjection004::SelfGuess();
}

int CompInjection005::UpdateModel(int)
{
    static const char* kWhere = "CompInjection005::UpdateModel";
    if (MapFluidObject() == nullptr) {
        ++UpdateCounter;
        GetLog().RaiseError(kWhere, "no fluid object for the map refrigerant");
        return -1;
    }
    const int c = UpdateCounter;
    double tolerance = 0.001;
    if (c > 40) tolerance = 1.0;
    else if (c > 30) tolerance = 0.01;
    else if (c > 20) tolerance = 0.005;
    if (c == 0) PrevEtaVH = PrevEtaVL = PrevEtaS = 0.0;

    EnglishFluid map = MapSide();
    auto v = [this](int i) { return V(i).Value; };
    double Ts = 0.0, Td = 0.0, Ti = 0.0;
    if (P(USETSAT).IntValue == 1) {
        Ts = v(T_Suc_Sat);
        Td = v(T_Dis_Sat);
        Ti = v(T_Inj_Sat);
    } else {
        Ts = map.Tdew(v(P_suc));
        Td = map.Tdew(v(P_dis));
        Ti = map.Tdew(v(P_inj));
    }
    const double N = v(RPM), Pi = v(P_inj);
    const double standSup = P(Stand_Sup).Value;
    const double Tr = standSup < 0.0 ? -standSup : standSup + Ts;

    // Low stage: the map flow at the rating suction volume.
    const double vr = map.Vpt(v(P_suc), std::max(Ts + 2.0, Tr));
    SetDirectOutput(V(Mr_adj_sup), vr / v(VOL_suc));
    V(Mr_adj_sup).SetFixed(true);
    const double etaVL = vr * MapMassFlow(Ts, Td) / (N * 60.0 * v(DISPLVLOW));

    auto fail = [&](const char* where) {
        ++UpdateCounter;
        GetLog().RaiseError(kWhere, std::string("the map point of the ") + where +
                                        " search failed: the efficiencies stay");
        return -1;
    };

    // Discharge search: the map discharge dew point whose injection dew
    // point is the solved one.
    double Tsel = Td;
    InjectionMapPoint e;
    bool evaluated = false, stopped = false;
    if (std::fabs(kDischargeTop - (Ti + 10.0)) > kTemperatureWidth) {
        double lo = Ti + 10.0, hi = kDischargeTop;
        for (int i = 0; i < kMaxHalvings && std::fabs(hi - lo) >= kTemperatureWidth; ++i) {
            const double C = 0.5 * (lo + hi);
            const double tInj = MapInjTsat(Ts, C);
            e = EvaluateMapPoint(N, Ts, Pi, C, map.Psat(C), MapMassFlow(Ts, C));
            evaluated = true;
            if (e.Status != 0) return fail("discharge");
            if (tInj > Ti) {
                hi = C;
                Tsel = C;
            } else if (e.Eta < kEtaFloor) {
                stopped = true;
                break;
            } else {
                lo = C;
                Tsel = C;
            }
        }
    }
    if (!evaluated || stopped) {
        e = EvaluateMapPoint(N, Ts, Pi, Tsel, map.Psat(Tsel), MapMassFlow(Ts, Tsel));
        if (e.Status != 0) return fail("discharge");
    }
    const double eta1 = e.Eta, etaVH1 = e.EtaVH;

    // Suction search: the map suction dew point whose injection dew point
    // is the solved one, at the solved discharge.
    const double Pd = v(P_dis), Tdd = map.Tdew(Pd);
    double Gsel = 0.0, etaVH2 = 0.0;
    if (std::fabs((Ti - 10.0) - kSuctionBottom) > kTemperatureWidth) {
        double lo = kSuctionBottom, hi = Ti - 10.0;
        for (int i = 0; i < kMaxHalvings && std::fabs(hi - lo) >= kTemperatureWidth; ++i) {
            const double G = 0.5 * (lo + hi);
            const double tInj = MapInjTsat(G, Tdd);
            e = EvaluateMapPoint(N, G, Pi, Tdd, Pd, MapMassFlow(G, Tdd));
            if (e.Status != 0) return fail("suction");
            if (tInj > Ti) {
                hi = G;
                Gsel = G;
            } else if (e.MrInj < 0.0) {
                break;
            } else {
                lo = G;
                Gsel = G;
            }
        }
        if (e.MrInj < 0.0) {
            e = EvaluateMapPoint(N, Gsel, Pi, Tdd, Pd, MapMassFlow(Gsel, Tdd));
            if (e.Status != 0) return fail("suction");
        }
        etaVH2 = e.EtaVH;
    }

    SetDirectOutput(V(Tsat_inj_Map), MapInjTsat(map.Tdew(v(P_suc)), Tdd));
    V(Tsat_inj_Map).SetFixed(true);

    double etaVH = 0.5 * (etaVH1 + etaVH2), etaVLNew = etaVL, etaS = eta1;
    if (UpdateCounter > 6) {
        etaVH = 0.5 * (etaVH + PrevEtaVH);
        etaVLNew = 0.5 * (etaVLNew + PrevEtaVL);
        etaS = 0.5 * (etaS + PrevEtaS);
    }
    const std::pair<int, double> fitted[] = {{ETAS_L, etaS}, {ETAV_L, etaVLNew}, {ETAV_H, etaVH}};
    for (const auto& [i, x] : fitted) {
        V(i).Value = x;
        V(i).SetFixed(true);
    }
    const bool moved = std::fabs(etaS - PrevEtaS) > tolerance || std::fabs(etaVLNew - PrevEtaVL) > tolerance ||
                       std::fabs(etaVH - PrevEtaVH) > tolerance;
    PrevEtaS = etaS;
    PrevEtaVL = etaVLNew;
    PrevEtaVH = etaVH;
    ++UpdateCounter;
    return moved ? 1 : 0;
}

// ---- CompInjection006 -------------------------------------------------------------

std::string CompInjection006::GetTitle() const
{
    return "COMP\tVI COMPRESSOR MODEL W DIFFERENT REFRIGERANT NAME FOR MAP";
}

int CompInjection006::SetUpMapFluid()
{
    MapFluid.LetPath(Folder);
    if (MapFluid.Initialize(MapRefrigerant, 1) != 0) {
        MapReady = false;
        GetLog().RaiseError("CompInjection006::LetCoefficients",
                            "the map refrigerant \"" + MapRefrigerant + "\" cannot be loaded");
        return -1;
    }
    MapReady = true;
    FluidObject1 = &MapFluid;
    SubstanceName1 = MapRefrigerant;
    return 0;
}

int CompInjection006::AfterMapRead() { return SetUpMapFluid(); }

int CompInjection006::SelfGuess()
{
    // The builder links side 1 after LetCoefficients: the map fluid takes
    // it back on every guess.
    SetUpMapFluid();
    return CompInjection005::SelfGuess();
}
