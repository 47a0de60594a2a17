/*
 * Does its work between time steps: NextStep closes the finished step under the mode kept in
 * mode_, then picks the mode of the coming step, sets the return air and looks up the control
 * variables. The lookup uses the maps that LetCoefficients reads from a data file through
 * ModeMapSink, so that call has to come first. mode_, timeInMode_ and offTime_ carry the state
 * between steps; the timers drive the start-up ramps and the minimum off time.
 */
#include "components/storage/TransCool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <span>
#include <string>

#include "base/DataFileReader.h"
#include "base/UnitConstants.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "correlations/Comfort.h"
#include "properties/aircoolant/OutsideLibProperties.h"

namespace {
constexpr double kBtuPerWatt = units::rounded::kBtuhPerW;
constexpr double kDeadBand = 0.01;  // |differential| below it switches the unit off
constexpr int kOff = 0;
constexpr int kVentOnly = -10;
constexpr int kHeld = 10;
constexpr int kMixing = -9;

// In these modes NextStep sets DirectStep to 1 and skips the map, so the control variables keep
// their last values.
bool StopsSolve(int mode)
{
    return mode == kOff || mode == kVentOnly || mode == kHeld;
}

// Reads the mode map records into the component's maps.
class ModeMapSink : public datafile::Sink {
public:
    ModeMapSink(std::array<TransCool001::Map, TransCool001::kMaps>& maps, int& count, bool& pointsRead,
                std::string where)
        : maps_(maps), count_(count), pointsRead_(pointsRead), where_(std::move(where))
    {
    }

    // A return of -1 ends reading, 0 goes on. Data rows belong to the map opened by the latest M
    // record, so that record has to come before them.
    int TakeRecord(datafile::Record& r, ErrLog& log) override
    {
        const char key = r.Key();
        if (key == 'M' && r.First()[0] == 'M') return TakeMap(r);
        if (key == 'M') return 0;  // a lower-case 'm' is no key of this file
        if (count_ == 0) return -1;  // a data row before any map ends reading
        TransCool001::Map& map = maps_[static_cast<std::size_t>(count_ - 1)];
        if (key == 'I') {
            std::array<double, TransCool001::kPoints> x = map.X;
            r.Numbers(std::span<double>(x), {.Max = TransCool001::kPoints});
            // Count comes from the M record and is checked only here. FindBracket reads X[0] and
            // X[Count - 1], so a map may be used only once this row has passed.
            if (map.Count < 1 || map.Count > TransCool001::kPoints) {
                log.RaiseError(where_, "breakpoint count outside 1..10 in the mode map");
                return -1;
            }
            // The negated test also refuses equal neighbours and NaN: 1, 2, 2 fails at k = 2. The
            // row is still in the copy x then, so map.X stays as it was.
            for (int k = 1; k < map.Count; ++k)
                if (!(x[static_cast<std::size_t>(k)] > x[static_cast<std::size_t>(k - 1)])) {
                    log.RaiseError(where_, "breakpoints of the mode map do not ascend");
                    return -1;
                }
            map.X = x;
            map.PointsRead = true;
            pointsRead_ = true;
            return 0;
        }
        const auto row = static_cast<std::size_t>(key - 'A');
        r.Numbers(std::span<double>(map.Rows[row]), {.Max = TransCool001::kPoints});
        map.RowRead[row] = true;
        return 0;
    }

private:
    int TakeMap(datafile::Record& r)
    {
        if (count_ >= TransCool001::kMaps) return -1;  // a fourth map ends reading
        TransCool001::Map& map = maps_[static_cast<std::size_t>(count_)];
        ++count_;
        std::string token = r.Second();
        map.Id = ReadInt(token);
        if (r.NextToken(token)) map.Count = ReadInt(token);
        if (r.NextToken(token)) map.Id2 = ReadInt(token);
        return 0;
    }
    // "%d"; a token that is no integer repeats the one read before it.
    int ReadInt(const std::string& token)
    {
        int v = 0;
        // For M,1,5,x the last token fails to parse and Id2 becomes 5, the count read just before
        // it.
        if (std::sscanf(token.c_str(), "%d", &v) == 1) lastInt_ = v;
        return lastInt_;
    }

    std::array<TransCool001::Map, TransCool001::kMaps>& maps_;
    int& count_;
    bool& pointsRead_;
    std::string where_;
    int lastInt_ = 0;
};
}  // namespace

TransCool001::TransCool001()
{
    using namespace refrigerant;
    TypeID = kTypeNumber;
    // The base gets only the first 12 of the 26 parameters; TransHeat001 calls LetRecords again
    // with the whole array.
    LetRecords(vars_, std::span<Parameter>(params_).first(kCoolParams));
    // No equations: the unit is worked out between steps, never in a solve.
    SetResidualCount(0);
    TransientCount = 1;
    Running = 1;
    NeverReduced = true;

    params_[ModeMap].Define('s', kNoUnit, "ModeMap", "map control variables in each mode vs. differential input");
    params_[Substance].Define('i', kNoUnit, "Substance",
                              "0: air; 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  "
                              "chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-"
                              "water mixture");
    params_[Staged].Define('i', kNoUnit, "Staged", "1= staged control; others=interpolate control map");
    params_[WaitTime].Define('d', kNoUnit, "WaitTime", "unit-off wait time [s]");
    params_[SenCapConst].Define('d', kNoUnit, "SenCapConst", "sensible-capacity time constant [s]");
    params_[PowerConst].Define('d', kNoUnit, "PowerConst", "power time constant [s]");
    params_[MoistConst].Define('d', kNoUnit, "MoistConst", "moisture-addition time constant [s]");
    params_[Tmax].Define('d', kNoUnit, "Tmax", "highest outdoor temperature at which the unit runs [F]");
    params_[Tmin].Define('d', kNoUnit, "Tmin", "lowest outdoor temperature at which the unit runs [F]");
    params_[OverwriteCtrl].Define('i', kNoUnit, "OverwriteCtrl",
                                  "overwrite control differential: 0=no overwrite; 1=PMV index");
    params_[Ttarget].Define('d', kNoUnit, "Ttarget", "control target temperature [F]");
    params_[RHtarget].Define('d', kNoUnit, "RHtarget", "control target relative humidity (fraction)");

    const UnitType sec = Unit(633);
    const UnitType humid = Unit(541);
    const UnitType vol = Unit(512);
    const std::string hum =
        "IF 0.0 < Input <0.05, HUMIDITY RATIO; IF 0.05<=Input<=1, RELATIVE HUMIDITY; IF >1 or =<0, WET BULB TEMP "
        "OF AIR ENTERING THE HEAT EXCHANGER (F)";
    struct Row {
        int index;
        char kind;
        UnitType unit;
        const char* key;
        std::string description;
        double lower;
    };
    const Row rows[] = {
        {Tstep, 'i', sec, "Tstep", "time step", 0.0},
        {ElaspeTime, 'i', sec, "ElaspeTime", "elapsed time", 0.0},
        {WorkMode, 'i', kNoUnit, "WorkMode", "requested work mode", 0.0},
        {Differential, 'i', kNoUnit, "Differential", "control differential", 0.0},
        {Poutdoor, 'i', kPsia, "Poutdoor", "outdoor air pressure", 0.0},
        {Toutdoor, 'i', kFahrenheit, "Toutdoor", "outdoor air temperature", 0.0},
        {Woutdoor, 'i', humid, "Woutdoor", "outdoor humidity input: " + hum, 0.0},
        {Pindoor, 'i', kPsia, "Pindoor", "indoor air pressure", 0.0},
        {Tindoor, 'i', kFahrenheit, "Tindoor", "indoor air temperature", 0.0},
        {Windoor, 'i', humid, "Windoor", "indoor humidity input: " + hum, 0.0},
        {VentFlow, 'i', vol, "VentFlow", "ventilation flow", 0.0},
        {VentPower, 'i', kWatt, "VentPower", "power of ventilation alone", 0.0},
        {MairCircStead, 't', kLbPerHour, "MairCircStead", "steady-state indoor air circulation", 0.0},
        {SenCapaSteady, 't', kBtuPerHour, "SenCapaSteady", "steady-state sensible capacity", -1e20},
        {PowerSteady, 't', kWatt, "PowerSteady", "steady-state power", 0.0},
        {MoistAddStead, 't', kLbPerHour, "MoistAddStead ", "steady-state moisture-addition rate", -1e20},
        {TotCapaSteady, 't', kBtuPerHour, "TotCapaSteady ", "steady-state total capacity", -1e20},
        {Pret, 't', kPsia, "Pret", "pressure of the return air", 0.0},
        {Tret, 't', kFahrenheit, "Tret", "temperature of the return air", 0.0},
        {Wret, 't', humid, "Wret", "humidity ratio of the return air", 0.0},
        // The outputs ramp towards the steady values, whose sign says cooling
        // or heating, drying or humidifying: they take the same range.
        {SenCapaOut, 'o', kBtuPerHour, "SenCapaOut", "sensible capacity output", -1e20},
        {PowerOut, 'o', kWatt, "PowerOut", "power output", 0.0},
        {MoistAddOut, 'o', kLbPerHour, "MoistAddOut", "moisture-addition rate output", -1e20},
        {TotCapaOut, 'o', kBtuPerHour, "TotCapaOut", "total capacity output", -1e20},
        {MfldCirc, 'o', kLbPerHour, "MfldCirc ", "air circulation output", 0.0},
        {COP, 'o', kNoUnit, "COP", "coefficient of performance", 0.0},
    };
    for (const Row& r : rows) {
        SolvVariable& v = vars_[static_cast<std::size_t>(r.index)];
        v.Define(r.kind, r.unit, r.key, r.description);
        v.SetBounds(false, r.lower, 1e20, 0.1);
        // What the unit writes itself is known to the solver from the start.
        if (r.index >= Pret) {
            v.Value = 0.0;
            v.SetFixed(true);
        }
    }
    // Indices 26 to 30 become Ctrl, 31 to 40 Output; the end value 41 has to match the length of
    // vars_.
    for (int k = Ctrl1; k < 41; ++k) {
        SolvVariable& v = vars_[static_cast<std::size_t>(k)];
        const bool ctrl = k < Output1;
        v.Define('t', kNoUnit, ctrl ? "Ctrl" : "Output", ctrl ? "control variable" : "output variable");
        v.SetBounds(false, 0.0, 1e20, 0.1);
        v.Value = 0.0;
        v.SetFixed(true);
    }
}

std::string TransCool001::GetTitle() const
{
    return "TRANSIENT\tTRANSIENT COOLING OPERATION";
}


int TransCool001::UpdateModel(int /*pass*/) { return 0; }
int TransCool001::Calculate() { return 0; }
int TransCool001::GetPartials(PartialMatrix& /*partials*/) { return 0; }
int TransCool001::CalcResiduals() { return 0; }
int TransCool001::LinkMember(Component001* /*member*/, int /*position*/) { return 0; }
int TransCool001::GetMemberCount() { return 0; }
int TransCool001::GetMemberID(int /*position*/) { return -1; }

int TransCool001::OnRunEvent(int event, int /*index*/, int /*isParameter*/)
{
    if (event == 0) SetRefresh(false);
    return 0;
}

// Writing also fixes the variable, so the solver takes it as given. This applies to inputs too,
// such as Differential when the comfort index replaces it.
void TransCool001::Put(int i, double v)
{
    SolvVariable& var = vars_[static_cast<std::size_t>(i)];
    var.Value = v;
    var.SetFixed(true);
}

double TransCool001::Win()
{
    return HumidityToW(Val(Pindoor), Val(Tindoor), Val(Windoor));
}

double TransCool001::Wout()
{
    return HumidityToW(Val(Poutdoor), Val(Toutdoor), Val(Woutdoor));
}

double TransCool001::VentMass()
{
    if (Val(VentFlow) <= 0.0) return 0.0;
    const double v = FluidSpecVolume(Val(Toutdoor), Wout(), Val(Poutdoor), substance_, 0);
    // The negated comparison catches NaN as well as zero and negative volumes.
    if (!(v > 0.0)) {
        GetLog().RaiseWarning(Identity(), "outdoor specific volume not positive: no ventilation flow");
        return 0.0;
    }
    return 60.0 * Val(VentFlow) / v;
}

// Only mode -9 blends in outdoor air, weighted by mass flow: 1000 lb/h of circulation with 200
// lb/h from outdoors, at 70 F inside and 30 F outside, returns (800 * 70 + 200 * 30) / 1000 = 62
// F.
void TransCool001::SetReturn(int mode)
{
    const double tin = Val(Tindoor);
    const double win = Win();
    double t = tin;
    double w = win;
    if (mode == kMixing) {
        const double m = Val(MairCircStead);
        if (m > 0.0) {
            // Capped at the circulation so that the indoor share m - mv cannot turn negative.
            const double mv = std::min(VentMass(), m);
            t = ((m - mv) * tin + mv * Val(Toutdoor)) / m;
            w = ((m - mv) * win + mv * Wout()) / m;
        } else {
            GetLog().RaiseWarning(Identity(), "MairCircStead not positive in a mixing mode: return air not mixed");
        }
    }
    Put(Pret, Val(Pindoor));
    Put(Tret, t);
    Put(Wret, w);
}

int TransCool001::LetCoefficients()
{
    DirectStep = 1;
    substance_ = I(Substance);
    SubstanceCode0 = substance_;
    pointsRead_ = false;
    datafile::Policy policy{.Where = "TransCool001::LetCoefficients",
                            .Owner = "TransCool001",
                            .Keys = "MIABCDE",
                            .Case = datafile::KeyCase::Either,
                            .Unknown = datafile::UnknownKey::Ignore,
                            .Scope = datafile::NumberScope::Record};
    ModeMapSink sink(maps_, mapCount_, pointsRead_, policy.Where);
    const std::string path = params_[ModeMap].Description;
    // Marks the end of the log, so the search below sees only rows added by this read.
    const std::size_t before = GetLog().GetText().size();
    const int r = datafile::ReadDataFile(path, policy, sink, GetLog());
    // A refused record only ends reading; what came before stays in force.
    // Only a file that cannot be opened or read fails the build.
    if (r == 0) return 0;
    const std::string rows = GetLog().GetText().substr(before);
    // The result hangs on the wording of the log rows: if the reader's messages change, these
    // phrases have to change with them, or an unreadable file would return 0.
    const bool fatal = rows.find("unable to open the map file") != std::string::npos ||
                       rows.find("try-catch") != std::string::npos;
    return fatal ? -1 : 0;
}

// Starts from unmixed indoor air. The no-solve flag is cleared here for an inactive unit because
// NextStep returns early for it and never reaches the flag.
int TransCool001::SelfGuess()
{
    if (!IsActive()) DirectStep = 0;
    Put(Pret, Val(Pindoor));
    Put(Tret, Val(Tindoor));
    Put(Wret, Win());
    return 0;
}

int TransCool001::ProcessOutputs()
{
    SetReturn(mode_);
    return 0;
}

// Mean over the step t0..t1 of an output that rises linearly from 0 to s within tau, then stays at
// s. With tau 60 and s 1000, the step 0..30 gives 0.5 * (0 + 500) = 250.
double TransCool001::RampAverage(double t0, double t1, double tau, double s)
{
    if (tau <= 0.0 || t0 >= tau) return s;
    // The step crosses the end of the ramp, so the sloped and flat parts are weighted by their
    // share of it: 30..90 gives 750 * 30 / 60 + 1000 * 30 / 60 = 875. Here t0 < tau <= t1, so the
    // divisor is positive.
    if (t1 >= tau) return 0.5 * (s * t0 / tau + s) * (tau - t0) / (t1 - t0) + s * (t1 - tau) / (t1 - t0);
    return 0.5 * (s * t0 / tau + s * t1 / tau);
}

// Two equal indices tell InterpolateRow to take that breakpoint's value as it is. This happens at
// or beyond either end, which rules out extrapolation, and between breakpoints in staged control.
// With breakpoints 1, 2, 4 and x = 3 the result is {1, 2}, or {1, 1} when staged.
std::pair<int, int> TransCool001::FindBracket(int map, double x) const
{
    const Map& m = maps_[static_cast<std::size_t>(map)];
    const int n = m.Count;
    if (x <= m.X[0]) return {0, 0};
    if (x >= m.X[static_cast<std::size_t>(n - 1)]) return {n - 1, n - 1};
    for (int k = 0; k < n - 1; ++k)
        if (m.X[static_cast<std::size_t>(k)] <= x && x < m.X[static_cast<std::size_t>(k + 1)])
            return {k, I(Staged) == 1 ? k : k + 1};
    return {n - 1, n - 1};
}

double TransCool001::InterpolateRow(const std::array<double, kPoints>& y, int lo, int hi, double x, int map) const
{
    const Map& m = maps_[static_cast<std::size_t>(map)];
    const int n = m.Count;
    if (hi > n - 1) return y[static_cast<std::size_t>(n - 1)];
    if (lo < 0) return y[0];
    const double xl = m.X[static_cast<std::size_t>(lo)];
    const double xh = m.X[static_cast<std::size_t>(hi)];
    const double yl = y[static_cast<std::size_t>(lo)];
    // Covers equal indices, where the slope would divide by zero. Values 10, 20, 40 over
    // breakpoints 1, 2, 4 give 30 at x = 3, or 20 when staged.
    if (std::fabs(xh - xl) < 1e-6) return yl;
    return yl + (y[static_cast<std::size_t>(hi)] - yl) * (x - xl) / (xh - xl);
}

// Closes the finished step, so mode_ must still be the mode that step ran in. A second call for
// the same step would advance the timers twice.
int TransCool001::UpdateOutputs()
{
    const double tin = Val(Tindoor);
    const double pin = Val(Pindoor);
    const double win = Win();
    const double cp = FluidCp(tin, win, pin, substance_, 0);
    const double hin = FluidEnthalpy(tin, win, pin, substance_, 0);
    const double mv = VentMass();
    const double qv = mv * cp * (Val(Toutdoor) - tin);
    const double wv = (Wout() - win) * mv;
    const double dt = Val(Tstep);
    double latent = 0.0;
    if (mode_ == kVentOnly) {
        timeInMode_ = 0.0;
        // Ventilation alone counts as off time, so WaitTime runs down while outdoor air still
        // flows.
        offTime_ += dt;
        Put(MfldCirc, mv);
        Put(SenCapaOut, qv);
        Put(PowerOut, Val(VentPower));
        Put(MoistAddOut, wv);
        // Both enthalpies are taken at the indoor temperature, which leaves only the humidity
        // part; the temperature part is already in qv.
        latent = (FluidEnthalpy(tin, Wout(), pin, substance_, 0) - hin) * mv;
    } else if (mode_ == kOff) {
        offTime_ += dt;
        timeInMode_ = 0.0;
        Put(SenCapaOut, 0.0);
        Put(PowerOut, 0.0);
        Put(MoistAddOut, 0.0);
        Put(MfldCirc, 1e-6);
    } else if (mode_ == kHeld) {
        // Neither timer runs while held: the next start ramps from zero, and a later stop has to
        // wait out the full WaitTime.
        offTime_ = 0.0;
        timeInMode_ = 0.0;
    } else {
        offTime_ = 0.0;
        const double t0 = timeInMode_;
        const double t1 = t0 + dt;
        // Changing from one running mode to another does not restart the ramps; only off,
        // ventilation-only and held steps reset this time.
        timeInMode_ = t1;
        const double m = Val(MairCircStead);
        if (m > 0.0) latent = (FluidEnthalpy(tin, win + Val(MoistAddOut) / m, pin, substance_, 0) - hin) * m;
        Put(SenCapaOut, RampAverage(t0, t1, P(SenCapConst), Val(SenCapaSteady)));
        Put(PowerOut, RampAverage(t0, t1, P(PowerConst), Val(PowerSteady)));
        Put(MoistAddOut, RampAverage(t0, t1, P(MoistConst), Val(MoistAddStead)));
        Put(MfldCirc, m);
        // The ventilation load is added after the ramps, so it counts in full even in the first
        // step after a start.
        if (mode_ == kMixing) {
            Put(SenCapaOut, Val(SenCapaOut) + qv);
            Put(MoistAddOut, Val(MoistAddOut) + wv);
        }
    }
    Put(TotCapaOut, Val(SenCapaOut) + latent);
    // The magnitude keeps the figure positive for cooling and heating alike; 12000 Btu/h at 1000 W
    // is about 3.5. Zero power gives 0 instead of a division by zero.
    Put(COP, Val(PowerOut) > 0.0 ? std::fabs(Val(TotCapaOut)) / Val(PowerOut) / kBtuPerWatt : 0.0);
    return 0;
}

int TransCool001::NextStep()
{
    if (!IsActive()) {
        mode_ = static_cast<int>(Val(WorkMode));
        return 0;
    }
    if (I(OverwriteCtrl) == 1) {
        // Differential becomes the PMV of the indoor air minus that of the target state: 0.8
        // against 0.3 gives 0.5. Temperatures go in as Celsius, humidities as percent. If either
        // call returns non-zero, Differential keeps its value.
        const double phi = FluidRH(Val(Tindoor), Win(), Val(Pindoor), substance_, 0);
        const double ta = (Val(Tindoor) - 32.0) / units::exact::kRPerK;
        double pmvIn = 0.0, ppd = 0.0, pmvT = 0.0;
        if (CalcPMVPPD(pmvIn, ppd, ta, ta, 100.0 * phi, 0.1, 1.1, 0.7, 0.0) == 0) {
            const double tt = (P(Ttarget) - 32.0) / units::exact::kRPerK;
            if (CalcPMVPPD(pmvT, ppd, tt, tt, 100.0 * P(RHtarget), 0.1, 1.1, 0.7, 0.0) == 0)
                Put(Differential, pmvIn - pmvT);
        }
    }
    // TransHeat001 calls UpdateOutputs itself before entering here, so the type check keeps its
    // timers from advancing twice.
    if (TypeID == kTypeNumber) UpdateOutputs();

    const double d = Val(Differential);
    const double tout = Val(Toutdoor);
    int c = 0;
    // With WaitTime 300 and 60 s steps, the request is considered again after the fifth off step.
    // offTime_ starts at 1e6, so a shorter wait does not delay the first start.
    if (mode_ == kOff && offTime_ < P(WaitTime)) {
        c = kOff;
    } else if (mode_ == kVentOnly && offTime_ < P(WaitTime)) {
        c = kVentOnly;
    } else {
        c = static_cast<int>(Val(WorkMode));
        if (c != kHeld && (tout > P(Tmax) || tout < P(Tmin) || std::fabs(d) < kDeadBand)) c = kOff;
    }
    // Ventilation turns off into -10 and a running mode into -9. The search below then looks for
    // -9 instead of the requested mode, so a map for ventilated running needs -9 as one of its
    // ids.
    if (VentMass() > 0.0) {
        if (c == kOff || c == kVentOnly) c = kVentOnly;
        else if (c != kHeld) c = kMixing;
    }
    SetReturn(c);
    DirectStep = 0;
    RepeatRequest = 0;
    if (StopsSolve(c)) {
        DirectStep = 1;
    } else if (pointsRead_) {
        for (int k = 0; k < mapCount_; ++k) {
            const Map& m = maps_[static_cast<std::size_t>(k)];
            // The first map with a matching id ends the search, even if its breakpoints were never
            // read.
            if (m.Id != c && m.Id2 != c) continue;
            if (m.PointsRead) {
                const auto [lo, hi] = FindBracket(k, d);
                for (std::size_t row = 0; row < 5; ++row)
                    if (m.RowRead[row]) Put(Ctrl1 + static_cast<int>(row), InterpolateRow(m.Rows[row], lo, hi, d, k));
            }
            break;
        }
    }
    // Stored last, because the outputs and the off-time test above need the mode of the finished
    // step.
    mode_ = c;
    return 0;
}
