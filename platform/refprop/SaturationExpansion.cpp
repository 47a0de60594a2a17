/*
 * Evaluates the saturation curve from piecewise Chebyshev expansions in temperature and carries
 * them to and from a checksummed text file. Each interval holds three rows of coefficients: ln p,
 * liquid density and ln of the vapour density. The constructor derives the pressure ends and an
 * inverse expansion from the ln p row, and the lookup by pressure relies on both. The reader ties
 * a file to one equation by its fingerprint, then checks the grid, the checksum and the states at
 * the interval ends before it hands the result over.
 */
#include "platform/refprop/SaturationExpansion.h"

#include "platform/refprop/CoefficientLines.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <numbers>
#include <ostream>
#include <sstream>

namespace rplib {

namespace {

// Both constants enter every fingerprint and checksum: changing either makes the reader refuse
// files that were already written.
constexpr std::uint64_t kFnvOffset = 1469598103934665603ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

void Mix(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= kFnvPrime;
    }
}

// Hashes the bytes of the double as they lie in memory, so any change in the last bit counts, and
// 0.0 and -0.0 give different sums.
void Mix(std::uint64_t& h, double v) { Mix(h, &v, sizeof v); }

// Always 16 lower-case digits, zero-padded: 255 becomes 00000000000000ff. The reader compares
// these texts rather than numbers, so the format is part of the file format.
std::string Hex(std::uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
    return buf;
}

// 17 significant digits are enough to restore a double exactly. The reader depends on this when it
// compares the shared end of two neighbouring intervals with !=.
std::string Number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Value and derivative in x of sum c_k T_k(x).
void ValueAndSlope(const double* c, int n, double x, double& f, double& df) {
    // t0, t1 are the two latest polynomials and d0, d1 their derivatives; each step applies T_k =
    // 2x T_(k-1) - T_(k-2) and its derivative. At x = 0.5 the first pass gives t2 = 2*0.5*0.5 - 1
    // = -0.5 and d2 = 1 + 1 - 0 = 2, which is 4x as expected for T_2.
    double t0 = 1.0, t1 = x, d0 = 0.0, d1 = 1.0;
    f = c[0] + (n > 1 ? c[1] * x : 0.0);
    df = n > 1 ? c[1] : 0.0;
    for (int k = 2; k < n; ++k) {
        const double t2 = 2.0 * x * t1 - t0, d2 = 2.0 * t1 + 2.0 * x * d1 - d0;
        f += c[k] * t2;
        df += c[k] * d2;
        t0 = t1, t1 = t2, d0 = d1, d1 = d2;
    }
}

// The three expansions of one interval (n coefficients each, one after the
// other) at x, their recurrences interleaved: each alone is bound by the
// latency of its chain of multiplications, three side by side cost about
// the same as one.
void ThreeValues(const double* c, int n, double x, double out[3]) {
    const double* c1 = c + n;
    const double* c2 = c + 2 * n;
    double a1 = 0, a2 = 0, b1 = 0, b2 = 0, d1 = 0, d2 = 0;
    const double x2 = 2.0 * x;
    for (int k = n - 1; k >= 1; --k) {
        const double a0 = c[k] + x2 * a1 - a2, b0 = c1[k] + x2 * b1 - b2, d0 = c2[k] + x2 * d1 - d2;
        a2 = a1, a1 = a0, b2 = b1, b1 = b0, d2 = d1, d1 = d0;
    }
    out[0] = c[0] + x * a1 - a2;
    out[1] = c1[0] + x * b1 - b2;
    out[2] = c2[0] + x * d1 - d2;
}

// Values and x-slopes of the three expansions of one interval at x, by the
// forward recurrence of T_k and T_k', which the three share.
void ThreeValuesAndSlopes(const double* c, int n, double x, double v[3], double d[3]) {
    const double* c1 = c + n;
    const double* c2 = c + 2 * n;
    double t0 = 1.0, t1 = x, s0 = 0.0, s1 = 1.0;
    // Reads c[1] of every row without a test, so n must be at least 2; the reader accepts no
    // degree below 2.
    v[0] = c[0] + c[1] * x, v[1] = c1[0] + c1[1] * x, v[2] = c2[0] + c2[1] * x;
    d[0] = c[1], d[1] = c1[1], d[2] = c2[1];
    for (int k = 2; k < n; ++k) {
        const double t2 = 2.0 * x * t1 - t0, s2 = 2.0 * t1 + 2.0 * x * s1 - s0;
        v[0] += c[k] * t2, v[1] += c1[k] * t2, v[2] += c2[k] * t2;
        d[0] += c[k] * s2, d[1] += c1[k] * s2, d[2] += c2[k] * s2;
        t0 = t1, t1 = t2, s0 = s1, s1 = s2;
    }
}

// The root x in [-1, 1] of sum c_k T_k(x) = target for an expansion that
// rises over the interval: Newton steps from x, kept in a bracket, until a
// step is below tol (the error after it is of the step's square).
double RisingRoot(const double* c, int n, double target, double x, double tol) {
    // The bracket starts as the whole interval without evaluating its ends. A target beyond the
    // expansion's range is therefore not reported: x just closes in on the nearer end, so callers
    // check the range first.
    double xlo = -1.0, xhi = 1.0;
    for (int it = 0; it < 60; ++it) {
        double f, df;
        ValueAndSlope(c, n, x, f, df);
        f -= target;
        if (f == 0.0) break;
        // Because the expansion rises, the sign of f alone tells on which side of x the root lies.
        // On a falling stretch this would discard the half that holds the root.
        if (f > 0) xhi = x; else xlo = x;
        double next = (df > 0) ? x - f / df : 0.5 * (xlo + xhi);
        // Bisects when the Newton step leaves the bracket; the negated test catches a NaN step as
        // well.
        if (!(next >= xlo && next <= xhi)) next = 0.5 * (xlo + xhi);
        const double step = std::fabs(next - x);
        x = next;
        if (step <= tol) break;
    }
    return x;
}

}  // namespace

// Clenshaw's backward recurrence: sums the series without forming any T_k. The last step takes x,
// not 2x, because T_1 = x. For c = {1, 2, 3} and x = 0.5, b1 runs through 3 and 5 and the result
// is 1 + 2.5 - 3 = 0.5.
double chebyshevValue(const double* c, int n, double x) {
    double b1 = 0.0, b2 = 0.0;
    for (int k = n - 1; k >= 1; --k) {
        const double b0 = c[k] + 2.0 * x * b1 - b2;
        b2 = b1;
        b1 = b0;
    }
    return c[0] + x * b1 - b2;
}

// The order of the fields and of the terms is part of the result. Adding, dropping or reordering a
// value here changes the fingerprint of every equation, and files written before then no longer
// match.
std::uint64_t saturationFingerprint(const HelmholtzEquation& eq) {
    std::uint64_t h = kFnvOffset;
    for (double v : {eq.gasConstant, eq.Tr, eq.rhor, eq.Tc, eq.rhoc, eq.Ttriple}) Mix(h, v);
    for (const SeparableTerm& t : eq.terms) {
        Mix(h, t.kind == SeparableTerm::Kind::GaoB ? 1.0 : 0.0);
        for (double v : {t.n, t.d, t.t, t.cd, t.l, t.ct, t.m, t.eta, t.eps, t.beta, t.gam, t.b}) Mix(h, v);
    }
    for (const NonAnalyticTerm& t : eq.nonAnalytic)
        for (double v : {t.n, t.a, t.b, t.beta, t.A, t.B, t.C, t.D}) Mix(h, v);
    return h;
}

// Needs a degree of at least 1, as it divides by it, and three rows of degree + 1 coefficients per
// interval; neither is tested here. lnPa and lnPb are filled in from the coefficients, whatever
// the caller put there.
SaturationExpansions::SaturationExpansions(int degree, std::vector<Interval> intervals, std::vector<double> coefficients)
    : degree_(degree), intervals_(std::move(intervals)), coef_(std::move(coefficients)) {
    const int n = degree_ + 1;
    // The inverse of each interval's ln p expansion, x as an expansion of
    // the same degree in y = (2 ln p - ln pa - ln pb) / (ln pb - ln pa),
    // through its roots at the Chebyshev-Lobatto nodes of y: a start for the
    // search at a pressure that one Newton step on ln p polishes.
    inverse_.assign(intervals_.size() * static_cast<std::size_t>(n), 0.0);
    std::vector<double> node(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < intervals_.size(); ++i) {
        const double* c = Block(static_cast<int>(i), 0);
        Interval& iv = intervals_[i];
        iv.lnPa = chebyshevValue(c, n, -1.0);
        iv.lnPb = chebyshevValue(c, n, 1.0);
        if (!(iv.lnPb > iv.lnPa)) continue;  // refused by the reader
        for (int j = 0; j < n; ++j) {
            const double y = std::cos(std::numbers::pi * j / degree_);
            const double target = iv.lnPa + 0.5 * (y + 1.0) * (iv.lnPb - iv.lnPa);
            // The two end nodes are set exactly, since lnPa and lnPb are the expansion's own
            // values at -1 and 1. Between them the search starts at x = y, which would be the root
            // if ln p were linear in x.
            node[static_cast<std::size_t>(j)] = j == 0 ? 1.0 : (j == degree_ ? -1.0 : RisingRoot(c, n, target, y, 1e-15));
        }
        double* inv = inverse_.data() + i * static_cast<std::size_t>(n);
        for (int k = 0; k < n; ++k) {
            // Turns node values into coefficients by a cosine sum, using T_k(cos a) = cos(k a).
            // The end nodes count half, and so do the first and last coefficients, so that
            // chebyshevValue can add the terms unweighted. For degree 2 and nodes 1, 0, -1, the
            // sum for k = 1 is 0.5 + 0 + 0.5 = 1 and the other two vanish, leaving x = y.
            double sum = 0.0;
            for (int j = 0; j < n; ++j)
                sum += (j == 0 || j == degree_ ? 0.5 : 1.0) * node[static_cast<std::size_t>(j)] *
                       std::cos(std::numbers::pi * static_cast<double>(j * k) / degree_);
            inv[k] = sum * 2.0 / degree_ * (k == 0 || k == degree_ ? 0.5 : 1.0);
        }
    }
}

// Both pressure limits need at least one interval, because front and back of an empty vector are
// undefined.
double SaturationExpansions::Pmin() const { return std::exp(intervals_.front().lnPa); }
double SaturationExpansions::Pmax() const { return std::exp(intervals_.back().lnPb); }

int SaturationExpansions::Find(double T) const {
    // Rounding may put the ends a hair outside the fitted range.
    if (intervals_.empty() || !(T >= Tmin() * (1.0 - 1e-12)) || !(T <= Tmax() * (1.0 + 1e-12))) return -1;
    // Finds the first interval whose end is not below T, so a joint belongs to the lower interval:
    // with 300-350 and 350-400, T = 350 gives index 0. A T slightly outside the range lands in the
    // first or last interval.
    int lo = 0, hi = static_cast<int>(intervals_.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (T > intervals_[static_cast<std::size_t>(mid)].Tb) lo = mid + 1; else hi = mid;
    }
    return lo;
}

bool SaturationExpansions::PressureAtT(double T, double& p) const {
    const int i = Find(T);
    if (i < 0) return false;
    const Interval& iv = intervals_[static_cast<std::size_t>(i)];
    // Maps the interval onto [-1, 1]: for 300-350, T = 325 gives (650 - 650) / 50 = 0.
    const double x = (2.0 * T - iv.Ta - iv.Tb) / (iv.Tb - iv.Ta);
    p = std::exp(chebyshevValue(Block(i, 0), degree_ + 1, x));
    return true;
}

bool SaturationExpansions::AtT(double T, double& p, double& rhoL, double& rhoV) const {
    const int i = Find(T);
    if (i < 0) return false;
    const Interval& iv = intervals_[static_cast<std::size_t>(i)];
    const double x = (2.0 * T - iv.Ta - iv.Tb) / (iv.Tb - iv.Ta);
    double v[3];
    ThreeValues(Block(i, 0), degree_ + 1, x, v);
    // Pressure and vapour density are stored as logarithms and need exp; the liquid density is
    // stored as it is.
    p = std::exp(v[0]);
    rhoL = v[1];
    rhoV = std::exp(v[2]);
    return true;
}

bool SaturationExpansions::AtP(double p, double& T, double& rhoL, double& rhoV) const {
    if (intervals_.empty() || !(p > 0) || !std::isfinite(p)) return false;
    const double target = std::log(p);
    // Lets a pressure that went through exp and log, such as Pmin or Pmax, still be accepted at
    // the ends despite rounding.
    const double tol = 1e-13 * std::max(1.0, std::fabs(target));
    if (!(target >= intervals_.front().lnPa - tol) || !(target <= intervals_.back().lnPb + tol)) return false;
    int lo = 0, hi = static_cast<int>(intervals_.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (target > intervals_[static_cast<std::size_t>(mid)].lnPb) lo = mid + 1; else hi = mid;
    }
    const Interval& iv = intervals_[static_cast<std::size_t>(lo)];
    const int n = degree_ + 1;
    // The inverse's x, then one Newton step on the ln p expansion itself,
    // which carries the densities along to first order: T is the
    // expansion's root to rounding (the error after a step is of the
    // step's square). An inverse off by more (it is not) would get the
    // bracketed search.
    const double y = (2.0 * target - iv.lnPa - iv.lnPb) / (iv.lnPb - iv.lnPa);
    // The inner clamp takes in a target just past the interval's ends, whether from the tolerance
    // above or from neighbours whose ln p differ slightly at their joint. The outer one keeps the
    // start inside [-1, 1], where RisingRoot has its bracket.
    double x = std::clamp(chebyshevValue(inverse_.data() + static_cast<std::size_t>(lo) * static_cast<std::size_t>(n), n,
                                         std::clamp(y, -1.0, 1.0)),
                          -1.0, 1.0);
    double v[3], d[3];
    ThreeValuesAndSlopes(Block(lo, 0), n, x, v, d);
    // A slope that is not positive sets dx to 1, which fails the 1e-8 test below and so selects
    // the bracketed search.
    const double dx = d[0] > 0 ? (target - v[0]) / d[0] : 1.0;
    if (std::fabs(dx) <= 1e-8 && std::fabs(x + dx) <= 1.0) {
        x += dx;
        v[1] += d[1] * dx;
        v[2] += d[2] * dx;
    } else {
        x = RisingRoot(Block(lo, 0), n, target, x, 1e-9);
        // The linear correction of the densities holds only for a tiny dx, so after a search all
        // three rows are evaluated afresh at the new x.
        ThreeValues(Block(lo, 0), n, x, v);
    }
    // Undoes the mapping of T to x: for 300-350, x = 0.5 gives 325 + 12.5 = 337.5.
    T = 0.5 * (iv.Ta + iv.Tb) + 0.5 * (iv.Tb - iv.Ta) * x;
    rhoL = v[1];
    rhoV = std::exp(v[2]);
    return true;
}

// ----------------------------------------------------------------- file

namespace {

constexpr const char* kMagic = "SATURATION_EXPANSIONS";

// The lines of a file as the checksum sees them: without a '\r' at the end.
struct RawLines {
    std::istream& in;
    std::uint64_t sum = kFnvOffset;
    int number = 0;
    bool next(std::string& line, bool counted = true) {
        if (!std::getline(in, line)) return false;
        // Counts every line, summed or not, so that error messages point at the true line of the
        // file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (counted) {
            // Adds a '\n' of its own for each line, as the writer does. With the '\r' dropped
            // above, a file converted to other line ends keeps its checksum.
            Mix(sum, line.data(), line.size());
            Mix(sum, "\n", 1);
        }
        return true;
    }
};

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream s(line);
    std::string t;
    while (s >> t) w.push_back(t);
    return w;
}

// True for a comment too, even when spaces or tabs precede the '#'. Skipping such a line does not
// take it out of the checksum: RawLines has already summed it if it was counted.
bool Blank(const std::string& line) {
    for (char ch : line)
        if (ch != ' ' && ch != '\t') return ch == '#';
    return true;
}

}  // namespace

bool writeSaturationExpansions(std::ostream& out, const SaturationExpansions& sx, std::uint64_t fingerprint,
                               const std::string& comment) {
    std::uint64_t sum = kFnvOffset;
    // Everything above the CHECKSUM line must be written through this helper; text sent straight
    // to out would be missing from the sum and the reader would reject the file.
    auto line = [&](const std::string& text) {
        Mix(sum, text.data(), text.size());
        Mix(sum, "\n", 1);
        out << text << '\n';
    };
    // Splits the comment so that each of its lines gets its own '#'; otherwise a second line would
    // be read as data. An empty comment writes nothing.
    std::istringstream c(comment);
    std::string cl;
    while (std::getline(c, cl)) line("# " + cl);
    line(std::string(kMagic) + " 1");
    line("EQUATION " + Hex(fingerprint));
    line("DEGREE " + std::to_string(sx.Degree()));
    line("INTERVALS " + std::to_string(sx.Intervals().size()));
    const std::size_t n = static_cast<std::size_t>(sx.Degree() + 1);
    for (std::size_t i = 0; i < sx.Intervals().size(); ++i) {
        line("INTERVAL " + Number(sx.Intervals()[i].Ta) + " " + Number(sx.Intervals()[i].Tb));
        for (std::size_t q = 0; q < 3; ++q) {
            std::string row;
            for (std::size_t k = 0; k < n; ++k) {
                if (k) row += ' ';
                // Rows lie interval by interval, in the order ln p, liquid density, ln vapour
                // density. With degree 10, interval 2, row 1 and k = 3 the index is (2*3 + 1)*11 +
                // 3 = 80.
                row += Number(sx.Coefficients()[(i * 3 + q) * n + k]);
            }
            line(row);
        }
    }
    out << "CHECKSUM " << Hex(sum) << "\nEND\n";
    // Stream errors stick, so this one test covers all the writes above.
    return static_cast<bool>(out);
}

bool readSaturationExpansions(std::istream& in, const HelmholtzEquation& eq, SaturationExpansions& sx,
                              std::string& error) {
    RawLines lines{in};
    std::string line;
    std::vector<std::string> w;
    // Returns false so that a check can report and leave in one statement.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lines.number) + ": " + what;
        return false;
    };
    // The next line that is not a comment, split into words.
    auto next = [&](const char* what) {
        while (lines.next(line)) {
            if (Blank(line)) continue;
            w = Words(line);
            return true;
        }
        error = "line " + std::to_string(lines.number) + ": file ends before " + what;
        return false;
    };
    auto count = [&](const char* key, double lo, double hi, int& value) {
        if (!next(key)) return false;
        double v = 0;
        // The range is tested before the cast to int, so the cast cannot overflow.
        if (w.size() != 2 || w[0] != key || !parseFiniteNumber(w[1], v) || v != std::floor(v) || v < lo || v > hi)
            return fail(std::string("expected ") + key + " <count from " + Number(lo) + " to " + Number(hi) + ">");
        value = static_cast<int>(v);
        return true;
    };

    if (!next(kMagic)) return false;
    if (w.size() != 2 || w[0] != kMagic || w[1] != "1") return fail(std::string("expected ") + kMagic + " 1");
    if (!next("EQUATION")) return false;
    if (w.size() != 2 || w[0] != "EQUATION") return fail("expected EQUATION <fingerprint>");
    // Checked before any numbers are read: expansions fitted to another equation would give
    // plausible but inconsistent saturated states.
    if (w[1] != Hex(saturationFingerprint(eq)))
        return fail("fitted to another equation (fingerprint " + w[1] + ", the equation's " +
                    Hex(saturationFingerprint(eq)) + ")");
    int degree = 0, count_ = 0;
    if (!count("DEGREE", 2, 64, degree) || !count("INTERVALS", 1, 10000, count_)) return false;
    const std::size_t n = static_cast<std::size_t>(degree + 1);
    std::vector<SaturationExpansions::Interval> intervals(static_cast<std::size_t>(count_));
    // The limits on degree and interval count bound this allocation to 10000 * 3 * 65 = 1950000
    // values, even for a damaged header.
    std::vector<double> coef(intervals.size() * 3 * n);
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        if (!next("INTERVAL")) return false;
        auto& iv = intervals[i];
        if (w.size() != 3 || w[0] != "INTERVAL" || !parseFiniteNumber(w[1], iv.Ta) || !parseFiniteNumber(w[2], iv.Tb))
            return fail("expected INTERVAL <Ta> <Tb>");
        if (!(iv.Tb > iv.Ta)) return fail("an interval must end above its start");
        if (i == 0 && !(std::fabs(iv.Ta - eq.Ttriple) <= 1e-9 * eq.Ttriple))
            return fail("the first interval must start at the triple point " + Number(eq.Ttriple) + " K");
        // Find looks only at the upper ends, so it would silently assign a T inside a gap to the
        // interval above it.
        if (i > 0 && iv.Ta != intervals[i - 1].Tb) return fail("the intervals must join without a gap");
        if (!(iv.Tb < eq.Tc)) return fail("the intervals must end below the critical temperature");
        for (std::size_t q = 0; q < 3; ++q) {
            if (!next("the coefficients")) return false;
            if (w.size() != n)
                return fail("coefficient rows take " + std::to_string(n) + " numbers, found " + std::to_string(w.size()));
            for (std::size_t k = 0; k < n; ++k)
                if (!parseFiniteNumber(w[k], coef[(i * 3 + q) * n + k])) return fail("not a number: " + w[k]);
        }
    }
    // Taken right after the last coefficient row, because the END line read further down goes
    // through the counting path and would alter lines.sum.
    const std::uint64_t sum = lines.sum;
    // The checksum line itself is not part of the sum.
    while (true) {
        if (!lines.next(line, false)) return fail("file ends before CHECKSUM");
        if (!Blank(line)) break;
    }
    w = Words(line);
    if (w.size() != 2 || w[0] != "CHECKSUM") return fail("expected CHECKSUM <sum>");
    if (w[1] != Hex(sum)) return fail("checksum " + w[1] + " does not match the contents (" + Hex(sum) + "): damaged file");
    if (!next("END") || w.size() != 1 || w[0] != "END") return fail("expected END");
    while (lines.next(line, false))
        if (!Blank(line)) return fail("text after END");

    // intervals and coef are moved from here on; the checks below go through out, whose
    // constructor has filled in lnPa and lnPb.
    SaturationExpansions out(degree, std::move(intervals), std::move(coef));
    // The curve must rise along the whole range, with the liquid denser than
    // the vapour at every end.
    for (std::size_t i = 0; i < out.Intervals().size(); ++i) {
        const auto& iv = out.Intervals()[i];
        double p, l, v;
        for (double T : {iv.Ta, iv.Tb}) {
            // The vapour density needs no finiteness test of its own, as it lies between 0 and a
            // finite liquid density.
            if (!out.AtT(T, p, l, v) || !(p > 0) || !(l > v) || !(v > 0) || !std::isfinite(p) || !std::isfinite(l))
                return fail("interval " + std::to_string(i + 1) + " gives no saturated states at its ends");
        }
        // The constructor leaves the inverse at zero for such an interval, so it must not get
        // through to AtP.
        if (!(iv.lnPb > iv.lnPa)) return fail("interval " + std::to_string(i + 1) + ": pressure does not rise");
    }
    // Assigned only after every check has passed, so on failure the caller's object is unchanged.
    sx = std::move(out);
    return true;
}

bool readSaturationExpansionsFile(const std::filesystem::path& path, const HelmholtzEquation& eq,
                                  SaturationExpansions& sx, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    if (!readSaturationExpansions(in, eq, sx, error)) {
        // Puts the path before the reader's own message, which already names the line.
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

}  // namespace rplib
