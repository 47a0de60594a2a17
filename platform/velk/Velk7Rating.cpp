// The moving-boundary three-zone rating behind VELK7RUN (see README.md,
// "Exchanger rating", for the file format and the model).

#include "platform/velk/Velk7Rating.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

// lbm/h per unit of element 8 for each fluid kind: standard air of
// 0.075 lbm/ft3 (cfm) and water of 8.3454 lbm/gal (gpm); MASS takes lbm/h.
constexpr double kAirLbmHPerCfm = 4.4987058;
// About 500.7 lbm/h per gpm, so 10 gpm is about 5007 lbm/h.
constexpr double kWaterLbmHPerGpm = 1.0 / 0.00199717016391692;

enum class FluidKind { Air, Water, Mass };

// The constants of one exchanger, as read by LoadFile. The defaults do not stand in for omitted
// keys: a file must give every key before its set is stored.
struct DataSet {
    double uaVapour = 0.0;   // zone conductances over the whole area [Btu/(h F)]
    double uaTwoPhase = 0.0;
    double uaLiquid = 0.0;
    double volume = 0.0;     // refrigerant-side volume [ft3]
    double kRefrigerant = 0.0;  // DP = k m^2 [psi/(lbm/h)^2]
    double kFluid = 0.0;
    double cpVapour = 0.0;   // [Btu/(lbm F)]
    double cpLiquid = 0.0;
    double latent = 0.0;     // [Btu/lbm]
    double rhoVapour = 0.0;  // [lbm/ft3]
    double rhoLiquid = 0.0;
    double dTdP = 0.0;       // slope of the saturation line [F/psi]
    FluidKind kind = FluidKind::Mass;
    double cpFluid = 0.0;
    double shr = 1.0;        // evaporator sensible heat ratio
};

// The sets live across calls, keyed by the id in ctrl[0]. Being local to the function, the map is
// built on first use and does not depend on the order of static initialization.
std::map<int, DataSet>& Sets()
{
    static std::map<int, DataSet> sets;
    return sets;
}

// A string of blanks gives an empty one, since a then runs up to b. The cast matters because
// isspace is undefined for negative char values.
std::string Trim(const std::string& s)
{
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])) != 0) {
        ++a;
    }
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])) != 0) {
        --b;
    }
    return s.substr(a, b - a);
}

std::string Upper(std::string s)
{
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// Accepts the text only when strtod consumes all of it, so "12.5x" and "1 2" are refused, as are
// "inf" and "nan". errno is cleared first because strtod sets it on a range error but does not
// reset it on success.
bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// One numeric key: its slot and the smallest value it may take (strictly
// above `lower` when `strict`).
struct NumericKey {
    const char* key;
    // A pointer to member, so one loop in LoadFile can store into whichever slot the matched key
    // names.
    double DataSet::*field;
    double lower;
    bool strict;
};

// Adding a row also makes its key mandatory, because the count below follows the table.
// Pressure-drop factors and the saturation slope may be zero; the other values are divisors or
// sizes that must be positive.
constexpr NumericKey kNumericKeys[] = {
    {"UA_VAPOR", &DataSet::uaVapour, 0.0, true},
    {"UA_TWOPHASE", &DataSet::uaTwoPhase, 0.0, true},
    {"UA_LIQUID", &DataSet::uaLiquid, 0.0, true},
    {"VOLUME", &DataSet::volume, 0.0, true},
    {"DP_REFRIGERANT", &DataSet::kRefrigerant, 0.0, false},
    {"DP_FLUID", &DataSet::kFluid, 0.0, false},
    {"CP_VAPOR", &DataSet::cpVapour, 0.0, true},
    {"CP_LIQUID", &DataSet::cpLiquid, 0.0, true},
    {"LATENT_HEAT", &DataSet::latent, 0.0, true},
    {"RHO_VAPOR", &DataSet::rhoVapour, 0.0, true},
    {"RHO_LIQUID", &DataSet::rhoLiquid, 0.0, true},
    {"DTSAT_DP", &DataSet::dTdP, 0.0, false},
    {"FLUID_CP", &DataSet::cpFluid, 0.0, true},
    {"SHR", &DataSet::shr, 0.0, true},
};
// Fourteen numeric keys and FLUID_KIND, 15 in all.
constexpr std::size_t kKeyCount = sizeof(kNumericKeys) / sizeof(kNumericKeys[0]) + 1;  // + FLUID_KIND

// Values go into set as they are read, so after a failure it may be half filled and the caller
// must discard it.
int LoadFile(const std::string& path, DataSet& set)
{
    std::ifstream file(path);
    if (!file) {
        return VELK7_FILE_MISSING;
    }
    std::map<std::string, bool> seen;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // An exclamation mark starts a comment that runs to the end of the line; a line holding
        // nothing else becomes empty and is skipped.
        const std::size_t bang = line.find('!');
        if (bang != std::string::npos) {
            line.erase(bang);
        }
        line = Trim(line);
        if (line.empty()) {
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            return VELK7_FILE_MALFORMED;
        }
        const std::string key = Upper(Trim(line.substr(0, eq)));
        const std::string value = Trim(line.substr(eq + 1));
        if (seen.count(key) != 0) {
            return VELK7_FILE_MALFORMED;  // a key given twice
        }
        seen[key] = true;
        if (key == "FLUID_KIND") {
            const std::string kind = Upper(value);
            if (kind == "AIR") {
                set.kind = FluidKind::Air;
            } else if (kind == "WATER") {
                set.kind = FluidKind::Water;
            } else if (kind == "MASS") {
                set.kind = FluidKind::Mass;
            } else {
                return VELK7_FILE_MALFORMED;
            }
            continue;
        }
        const NumericKey* found = nullptr;
        for (const NumericKey& k : kNumericKeys) {
            if (key == k.key) {
                found = &k;
            }
        }
        double x = 0.0;
        if (found == nullptr || !ParseNumber(value, x)) {
            return VELK7_FILE_MALFORMED;
        }
        if (found->strict ? !(x > found->lower) : !(x >= found->lower)) {
            return VELK7_FILE_MALFORMED;
        }
        set.*(found->field) = x;
    }
    // Unknown and repeated keys have already returned, so a matching count proves that each key
    // was given once. The last two limits can be tested only here: SHR has an upper bound as well,
    // and the densities are compared with each other whatever their order in the file.
    if (seen.size() != kKeyCount || !(set.shr <= 1.0) || !(set.rhoLiquid > set.rhoVapour)) {
        return VELK7_FILE_MALFORMED;
    }
    return VELK7_OK;
}

// Counter-flow effectiveness; Cr = 0 is the phase-change limit.
double Effectiveness(double ntu, double cr)
{
    if (cr < 1e-12) {
        return 1.0 - std::exp(-ntu);
    }
    // With equal capacity rates the general formula becomes 0 / 0, so its limit is used: ntu = 2
    // gives 2 / 3.
    if (std::fabs(1.0 - cr) < 1e-9) {
        return ntu / (1.0 + ntu);
    }
    // For ntu = 2 and cr = 0.5, e is exp(-1) = 0.368 and the effectiveness is 0.632 / 0.816 =
    // 0.775.
    const double e = std::exp(-ntu * (1.0 - cr));
    return (1.0 - e) / (1.0 - cr * e);
}

// Heat [Btu/h] of a single-phase zone of area fraction a: the fluid share
// a Cf against the refrigerant stream Cr with conductance a UA, driven by
// the temperature difference dT of the two entering streams.
double SinglePhaseHeat(double a, double ua, double cf, double cr, double dT)
{
    // A zone without area would make cmin zero and the divisions below undefined.
    if (!(a > 0.0)) {
        return 0.0;
    }
    // While the fluid share is the smaller stream, a cancels out of a * ua / cmin; once the
    // refrigerant is the smaller one, ntu grows with the area. The two cases are why the area for
    // a given heat is searched for rather than solved directly.
    const double c1 = a * cf;
    const double cmin = std::min(c1, cr);
    const double cmax = std::max(c1, cr);
    return Effectiveness(a * ua / cmin, cmin / cmax) * cmin * dT;
}

// The area fraction within [0, available] at which a single-phase zone
// gives `need`; `available` when even that area gives less.
double SinglePhaseArea(double need, double available, double ua, double cf, double cr, double dT)
{
    if (!(need > 0.0)) {
        return 0.0;
    }
    // Testing the whole area first makes sure that the bisection below has a root between its
    // ends.
    if (SinglePhaseHeat(available, ua, cf, cr, dT) <= need) {
        return available;
    }
    double lo = 0.0;
    double hi = available;
    // Heat rises with area, so the half that holds the root is known at each step. Starting from a
    // width of 1, about 50 halvings reach the tolerance; the count is a backstop.
    for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
        const double mid = 0.5 * (lo + hi);
        (SinglePhaseHeat(mid, ua, cf, cr, dT) < need ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

double FluidMassFlow(const DataSet& set, double element8)
{
    switch (set.kind) {
    case FluidKind::Air:
        return element8 * kAirLbmHPerCfm;
    case FluidKind::Water:
        return element8 * kWaterLbmHPerGpm;
    case FluidKind::Mass:
        break;
    }
    return element8;
}

// Slots are ordered by phase, not by flow: a condenser fills them from 0 to 2, an evaporator fills
// 1 and then 0. The area fractions add up to 1 apart from rounding.
struct Zones {
    double a[3] = {0.0, 0.0, 0.0};  // vapour, two-phase, liquid
    double q[3] = {0.0, 0.0, 0.0};
    double xEnd = 0.0;     // refrigerant quality where the two-phase zone ends
    double tExit = 0.0;    // refrigerant exit temperature
    double xExit = 0.0;
};

// Condenser: superheated vapour, condensing and subcooling zones in series.
bool RateCondenser(const DataSet& s, double m, double tIn, double ts, double xIn, double tf, double cf, Zones& z,
                   double& hIn, double& hExit)
{
    // Enthalpies are counted from saturated liquid at 0 F, with constant specific heats and latent
    // heat, so only differences between them have physical meaning.
    const double hl = s.cpLiquid * ts;
    const double hv = hl + s.latent;
    const bool superheated = xIn >= 1.0 && tIn > ts;
    const bool subcooled = xIn <= 0.0 && tIn < ts;
    // An inlet that is neither superheated nor subcooled is placed by its quality alone, and tIn
    // is ignored. With hl = 30, latent = 80 and xIn = 0.25, hIn is 50 Btu/lbm.
    hIn = superheated ? hv + s.cpVapour * (tIn - ts) : subcooled ? hl - s.cpLiquid * (ts - tIn) : hl + xIn * s.latent;
    const double crV = m * s.cpVapour;
    const double crL = m * s.cpLiquid;
    double left = 1.0;
    double h = hIn;
    z.tExit = tIn;
    z.xExit = xIn;
    if (superheated) {
        const double need = crV * (tIn - ts);
        // Each zone sees fluid entering at tf: the zones share the fluid stream by area, side by
        // side, and do not pass it from one to the next.
        z.a[0] = SinglePhaseArea(need, left, s.uaVapour, cf, crV, tIn - tf);
        z.q[0] = std::min(need, SinglePhaseHeat(z.a[0], s.uaVapour, cf, crV, tIn - tf));
        left -= z.a[0];
        h -= z.q[0] / m;
        if (z.q[0] < need * (1.0 - 1e-12)) {
            z.tExit = tIn - z.q[0] / crV;
            z.xExit = 1.0;
            z.xEnd = 1.0;
            hExit = h;
            return true;
        }
    }
    if (!subcooled) {
        const double x0 = superheated ? 1.0 : xIn;
        const double need = m * s.latent * x0;
        // Heat per unit of area fraction. The fluid share and the conductance both scale with
        // area, so ntu is the same for any fraction and the heat is linear in it. No search is
        // needed: a need of 6000 against 10000 per unit takes 0.6 of the area. It is positive
        // because Rate has required ts > tf.
        const double perArea = cf * Effectiveness(s.uaTwoPhase / cf, 0.0) * (ts - tf);
        z.a[1] = std::min(left, need / perArea);
        z.q[1] = std::min(need, z.a[1] * perArea);
        left = std::max(0.0, left - z.a[1]);
        h -= z.q[1] / m;
        z.tExit = ts;
        z.xEnd = std::max(0.0, x0 - z.q[1] / (m * s.latent));
        z.xExit = z.xEnd;
        // Short of the full need, the area is used up and the refrigerant leaves as a mixture at
        // ts. The margin keeps rounding in the divide and multiply above from passing for
        // unfinished condensation. A saturated liquid inlet has a need of zero and goes straight
        // on to the liquid zone.
        if (z.q[1] < need * (1.0 - 1e-12)) {
            hExit = h;
            return true;
        }
        z.xEnd = 0.0;
        z.xExit = 0.0;
    }
    const double tl = subcooled ? tIn : ts;
    if (left > 0.0 && tl > tf) {
        z.a[2] = left;
        z.q[2] = SinglePhaseHeat(left, s.uaLiquid, cf, crL, tl - tf);
        h -= z.q[2] / m;
        z.tExit = tl - z.q[2] / crL;
        z.xExit = 0.0;
    } else {
        // Liquid no warmer than the fluid gives up no heat here, but the area is still booked to
        // this zone so that its charge is counted.
        z.a[2] = left;
        z.tExit = tl;
    }
    hExit = h;
    return true;
}

// Evaporator: boiling from the inlet quality, then superheating.
bool RateEvaporator(const DataSet& s, double m, double ts, double xIn, double tf, double cf, Zones& z, double& hIn,
                    double& hExit)
{
    const double hl = s.cpLiquid * ts;
    // The inlet state comes from quality alone; an inlet temperature is not passed in. At a
    // quality of 1 the need is zero and the whole area goes to superheating.
    const double x0 = std::clamp(xIn, 0.0, 1.0);
    hIn = hl + x0 * s.latent;
    const double need = m * s.latent * (1.0 - x0);
    const double perArea = cf * Effectiveness(s.uaTwoPhase / cf, 0.0) * (tf - ts);
    z.a[1] = std::min(1.0, need / perArea);
    z.q[1] = std::min(need, z.a[1] * perArea);
    double left = std::max(0.0, 1.0 - z.a[1]);
    z.xEnd = std::min(1.0, x0 + z.q[1] / (m * s.latent));
    z.xExit = z.xEnd;
    z.tExit = ts;
    // Superheating starts only when boiling is complete and area remains; otherwise the
    // refrigerant leaves at ts with the quality reached.
    if (z.q[1] >= need * (1.0 - 1e-12) && left > 0.0) {
        const double crV = m * s.cpVapour;
        z.a[0] = left;
        z.q[0] = SinglePhaseHeat(left, s.uaVapour, cf, crV, tf - ts);
        z.tExit = ts + z.q[0] / crV;
        z.xExit = 1.0;
        z.xEnd = 1.0;
    } else {
        z.a[1] += left;  // rounding: the zones cover the whole area
    }
    // Heat is added to the refrigerant here, where the condenser subtracts it.
    hExit = hIn + (z.q[0] + z.q[1]) / m;
    return true;
}

// Checks the inputs, rates the zones and derives flows, pressure drops and charge from them.
// Results are gathered in doubles and copied to out only at the end, so a refused case leaves out
// as the caller prepared it.
int Rate(const DataSet& s, const float* in, float* out, int kind)
{
    const bool condenser = kind == VELK7_CONDENSER;
    const double m = in[0];
    const double tIn = in[2];
    const double ts = condenser ? in[3] : in[4];    // saturation temperature the zones work at
    const double tsOther = in[3];                   // condenser inlet, evaporator exit
    const double xIn = in[6];
    const double tf = in[7];
    const double mf = FluidMassFlow(s, in[8]);
    // All ten elements must be finite, including those that the chosen kind does not use, so a
    // caller has to fill the whole block.
    for (int i = 0; i < 10; ++i) {
        if (!std::isfinite(in[i])) {
            return VELK7_NO_SOLUTION;
        }
    }
    // Both flows end up as divisors in the zone calculations, so zero is refused along with
    // negative values.
    if (!(m > 0.0) || !(mf > 0.0) || xIn < 0.0 || xIn > 1.0) {
        return VELK7_NO_SOLUTION;
    }
    // Heat flows from the refrigerant to the fluid in a condenser and the
    // other way in an evaporator; a superheated inlet lies above saturation.
    if (condenser ? !(ts > tf) || (xIn >= 1.0 && tIn < ts - 1e-3) : !(tf > ts)) {
        // Equal temperatures are refused too: perArea would be zero and the two-phase area a
        // division by it.
        return VELK7_NO_SOLUTION;
    }
    const double cf = mf * s.cpFluid;
    Zones z;
    double hIn = 0.0;
    double hExit = 0.0;
    if (condenser) {
        RateCondenser(s, m, tIn, ts, xIn, tf, cf, z, hIn, hExit);
    } else {
        RateEvaporator(s, m, ts, xIn, tf, cf, z, hIn, hExit);
    }
    const double q = z.q[0] + z.q[1] + z.q[2];
    const double dpR = s.kRefrigerant * m * m;
    const double dpF = s.kFluid * mf * mf;
    // Two-phase zone: homogeneous density at the mean of its end qualities.
    const double xStart = condenser ? (xIn >= 1.0 ? 1.0 : xIn) : xIn;
    const double xMean = 0.5 * (xStart + z.xEnd);
    // Averages specific volumes, not densities. A mean quality of 0.5 with densities of 2 and 70
    // gives 1 / (0.25 + 0.00714) = 3.89 lbm/ft3, far closer to the vapour. Without a two-phase
    // zone the value drops out, as its area is zero.
    const double rhoTP = 1.0 / (xMean / s.rhoVapour + (1.0 - xMean) / s.rhoLiquid);
    const double charge[3] = {z.a[0] * s.volume * s.rhoVapour, z.a[1] * s.volume * rhoTP,
                              z.a[2] * s.volume * s.rhoLiquid};
    const double chargeTotal = charge[0] + charge[1] + charge[2];
    const double hl = s.cpLiquid * ts;
    // Starts at zero, so elements not assigned below, such as o[6], are returned as 0.
    double o[VELK7_BLOCK_OUT] = {};
    o[0] = z.tExit;
    // The pressure drop is turned into a shift along the saturation line: 5 psi at 0.3 F/psi moves
    // it by 1.5 F, down from ts for a condenser and up from in[3] for an evaporator.
    o[1] = condenser ? ts - s.dTdP * dpR : tsOther + s.dTdP * dpR;
    o[2] = z.xExit;
    o[3] = hExit;
    o[4] = mf;
    o[5] = chargeTotal;
    // The mixed outlet temperature of all the fluid shares, from the total heat.
    o[7] = condenser ? tf + q / cf : tf - q / cf;
    o[8] = hIn;
    o[9] = q;
    o[10] = dpR;
    o[11] = dpF;
    // Vapour, two-phase and liquid values sit side by side: areas in 12 to 14, heats in 15 to 17
    // and charges in 21 to 23.
    for (int i = 0; i < 3; ++i) {
        o[12 + i] = z.a[i];
        o[15 + i] = z.q[i];
        o[21 + i] = charge[i];
    }
    o[18] = hl;
    o[19] = hl + s.latent;
    o[20] = s.volume;
    o[24] = chargeTotal;
    o[25] = condenser ? 1.0 : s.shr;
    // One value that is not finite rejects the whole result before anything is copied.
    for (double v : o) {
        if (!std::isfinite(v)) {
            return VELK7_NO_SOLUTION;
        }
    }
    for (int i = 0; i < VELK7_BLOCK_OUT; ++i) {
        out[i] = static_cast<float>(o[i]);
    }
    return VELK7_OK;
}

}  // namespace

// Setup must succeed for an id before that id can be rated. ctrl[0] is the id in both modes;
// ctrl[1], the exchanger kind, is read only when rating. Without a status pointer there is nowhere
// to report, so the call does nothing.
extern "C" void VELK7RUN(float* in, float* out, int* ctrl, int* mode, int* status)
{
    if (status == nullptr) {
        return;
    }
    if (in == nullptr || out == nullptr || ctrl == nullptr || mode == nullptr) {
        *status = VELK7_BAD_ARGUMENT;
        return;
    }
    const int id = ctrl[0];
    if (*mode == VELK7_MODE_SETUP) {
        DataSet set;
        // The old set goes first, so a failed reload leaves the id not set up and later ratings do
        // not run on outdated data. The file name is relative: id 3 reads HPDATA3.DAT from the
        // working directory.
        Sets().erase(id);
        *status = LoadFile("HPDATA" + std::to_string(id) + ".DAT", set);
        if (*status == VELK7_OK) {
            Sets()[id] = set;
        }
        return;
    }
    if (*mode != VELK7_MODE_RATE) {
        *status = VELK7_UNKNOWN_MODE;
        return;
    }
    // Filled before the remaining checks, so an early return does not leave results of a previous
    // call behind. It also comes before in is read, so the two blocks must not overlap.
    std::fill(out, out + VELK7_BLOCK_OUT, VELK7_FAILED);
    const auto it = Sets().find(id);
    if (it == Sets().end()) {
        *status = VELK7_NOT_SET_UP;
        return;
    }
    if (ctrl[1] != VELK7_CONDENSER && ctrl[1] != VELK7_EVAPORATOR) {
        *status = VELK7_UNKNOWN_KIND;
        return;
    }
    *status = Rate(it->second, in, out, ctrl[1]);
    if (*status != VELK7_OK) {
        std::fill(out, out + VELK7_BLOCK_OUT, VELK7_FAILED);
    }
}

// Drops the sets of all ids; each must be set up again before its next rating.
extern "C" void VELK7RESET(void)
{
    Sets().clear();
}
