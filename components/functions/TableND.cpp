/*
 * Reads a text table of up to kMaxDims inputs and several outputs, and interpolates it at a point.
 * The file is parsed into a fresh store that replaces the current one only when parsing succeeds.
 * Interpolation then collapses the grid two dimensions at a time: each stage reads the previous
 * stage's buffer and writes a smaller one, until one value per output remains. The node choice in
 * Stencil is shared by the pruning of slices and by the interpolation itself, and the two must
 * agree. A table has to be loaded before interpolating, and the returned values live in a buffer
 * that the next call overwrites.
 */
#include "components/functions/TableND.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string_view>

namespace {

// Row stride of the work matrix and length of the scratch arrays in LagrangeInterp2D, so neither
// dimension passed there may have more nodes than this.
constexpr int kWorkSize = 100;

// A comma always separates, so "1,5" is two tokens, 1 and 5, not a decimal number. The carriage
// return is listed because Lines cuts only at the line feed.
bool IsSeparator(char c)
{
    return c == ',' || c == ';' || c == '\t' || c == '!' || c == '\n' || c == ':' || c == ' ' || c == '\r';
}

// The tokens of one line: runs of separators count as one.
std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// "%lf" and "%d" from the start of a token: false (the value unchanged)
// when the token does not begin with a number.
bool ReadReal(std::string_view token, double& value)
{
    // strtod needs a terminated string, which a view into the line is not. Trailing characters are
    // ignored: "12abc" reads as 12.
    const std::string t(token);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str()) return false;
    value = v;
    return true;
}

// Reading stops at the first character that is no digit, so "2.5" gives 2.
bool ReadInt(std::string_view token, long long& value)
{
    const std::string t(token);
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (end == t.c_str()) return false;
    value = v;
    return true;
}

// Lines of a text, each without its line end; `ended` tells whether a line
// feed ended the line.
struct Line {
    std::string_view text;
    bool ended;
};

// The views point into `text`, which must outlive them. A final line feed does not add an empty
// line.
std::vector<Line> Lines(const std::string& text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back({std::string_view(text).substr(start), false});
            break;
        }
        lines.push_back({std::string_view(text).substr(start, end - start), true});
        start = end + 1;
    }
    return lines;
}

std::string Num(double x)
{
    std::ostringstream s;
    s << x;
    return s.str();
}

// The stencil of one dimension: -1 in `exact` unless x is a node; first and
// last node of the stencil otherwise.
void Stencil(double x, const double* t, int n, int order, int& flag, int& exact, int& first, int& last)
{
    flag = 0;
    exact = -1;
    // At most `order` nodes, fewer when the dimension is smaller. With nodes 10, 20, 30, 40 and
    // order 3, x 32 takes nodes 1 to 3 and x 15 takes nodes 0 to 2.
    int d = std::min(order, n);
    int above = -1;
    for (int i = 0; i < n; ++i) {
        const double diff = x - t[i];
        if (diff < 0.0) {
            above = i;
            break;
        }
        if (diff == 0.0) {
            // `first` and `last` are left untouched on a node, so callers must test `exact` before
            // using them.
            exact = i;
            return;
        }
    }
    // Above the last node the stencil shrinks to the last two, so the extrapolation is linear
    // rather than a parabola that could swing far away. Below the first node the same is done with
    // flag -1.
    if (above < 0) {
        flag = 1;
        d = std::min(d, 2);
        first = n - d;
        last = n - 1;
        return;
    }
    if (above == 0) {
        flag = -1;
        d = std::min(d, 2);
    }
    first = std::max(above - (d + 1) / 2, 0);
    last = first + d - 1;
    if (last > n - 1) {
        first = n - d;
        last = n - 1;
    }
}

}  // namespace

TableND::TableND() : work_(kWorkSize * kWorkSize, 0.0)
{
    // An undeclared dimension is treated as having a single node at 1.0.
    for (auto& row : store_.breakpoints) row.fill(1.0);
}

void TableND::FreeArrays()
{
    store_ = Store{};
    for (auto& row : store_.breakpoints) row.fill(1.0);
    loaded_ = false;
}

// Returns false so that the header lambda can pass it on; elsewhere the comma operator discards it
// and returns -1.
bool TableND::Fail(const std::string& reason)
{
    error_ = reason;
    return false;
}

int TableND::ReadTable(const std::string& name)
{
    error_.clear();
    // Only the first 250 characters are compared, so a repeated request for the loaded table costs
    // no file access, and names that differ only beyond that count as the same.
    if (name.compare(0, 250, lastName_, 0, 250) == 0) {
        if (loaded_) return 0;
        error_ = "no table file was given";
        return -1;
    }
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = "unable to open the table file";
        return -1;
    }
    // On any failure below, the previous table and lastName_ stay as they were, and asking for the
    // failed name again reads the file again.
    Store fresh;
    try {
        std::ostringstream buffer;
        buffer << in.rdbuf();
        if (ReadInto(buffer.str(), fresh) != 0) return -1;
    } catch (const std::bad_alloc&) {
        error_ = "the table is too large to hold";
        return -1;
    }
    store_ = std::move(fresh);
    loaded_ = true;
    lastName_ = name;
    return 0;
}

int TableND::ReadInto(const std::string& text, Store& s)
{
    const std::vector<Line> lines = Lines(text);
    std::size_t next = 0;
    // Takes the next line even when it is blank, because the header lines are told apart by
    // position alone.
    auto header = [&](const char* what, std::vector<std::string_view>& tokens) {
        if (next >= lines.size()) return Fail(std::string("the file ends before ") + what);
        tokens = Tokens(lines[next++].text);
        return true;
    };
    std::vector<std::string_view> tokens;

    // 1: the output count.
    long long nOut = 0;
    if (!header("the output count (line 1)", tokens)) return -1;
    if (tokens.empty() || !ReadInt(tokens[0], nOut)) return Fail("line 1 gives no output count"), -1;
    if (nOut < 1) return Fail("output count " + std::to_string(nOut) + " below 1"), -1;
    // 2: the title.
    if (!header("the title (line 2)", tokens)) return -1;
    // 3: the reference inputs.
    if (!header("the reference inputs (line 3)", tokens)) return -1;
    for (std::size_t d = 0; d < tokens.size() && d < kMaxDims; ++d) ReadReal(tokens[d], s.reference[d]);
    // 4: the counts; a count given declares its dimension.
    if (!header("the breakpoint counts (line 4)", tokens)) return -1;
    // A count of 1 that is written out still declares its dimension, and from the third dimension
    // on only a declared one has a breakpoint line.
    std::array<bool, kMaxDims> declared{};
    s.counts.fill(1);
    for (std::size_t d = 0; d < tokens.size() && d < kMaxDims; ++d) {
        long long n = 1;
        if (!ReadInt(tokens[d], n)) continue;
        if (n < 1 || n > kMaxBreakpoints)
            return Fail("dimension " + std::to_string(d + 1) + " declares " + std::to_string(n) +
                        " breakpoints (1 to 12 are allowed)"),
                   -1;
        s.counts[d] = static_cast<int>(n);
        declared[d] = true;
    }
    std::int64_t points = 1;
    for (int n : s.counts) points *= n;
    // Checked before anything is sized by the grid, since the product of the counts grows very
    // fast.
    if (points * nOut > kMaxValues)
        return Fail(std::to_string(points) + " grid points of " + std::to_string(nOut) +
                    " outputs are more than the table holds"),
               -1;
    s.nOut = static_cast<int>(nOut);
    s.points = points;

    // Breakpoint lines: dimensions 1 and 2 always, then the declared ones.
    for (auto& row : s.breakpoints) row.fill(1.0);
    for (int d = 0; d < kMaxDims; ++d) {
        if (d >= 2 && !declared[d]) continue;
        const std::string what = "the breakpoints of dimension " + std::to_string(d + 1);
        if (!header(what.c_str(), tokens)) return -1;
        if (tokens.empty()) return Fail(what + " are missing (a blank line)"), -1;
        // The first token is a label and is skipped. A value that is missing or unreadable stays
        // 1.0: a count of 3 with only 10 and 20 given then fails the ascending check below.
        for (int k = 0; k < s.counts[d] && k + 1 < static_cast<int>(tokens.size()); ++k)
            ReadReal(tokens[k + 1], s.breakpoints[d][k]);
        // Strict ascent also rules out equal nodes, which would make a denominator of the
        // interpolation zero.
        for (int k = 1; k < s.counts[d]; ++k)
            if (!(s.breakpoints[d][k] > s.breakpoints[d][k - 1]))
                return Fail(what + " do not ascend (" + Num(s.breakpoints[d][k - 1]) + ", " +
                            Num(s.breakpoints[d][k]) + ")"),
                       -1;
    }

    // Data lines.
    std::vector<double> columns(static_cast<std::size_t>(points * nOut), 0.0);
    s.multiplied.assign(static_cast<std::size_t>(nOut), -1);
    s.order.resize(static_cast<std::size_t>(nOut));
    for (int o = 0; o < nOut; ++o) s.order[o] = o;
    // Counts the grid points read so far. Reading stops with the last point, so an M or V line
    // takes effect only if it stands before that. Points missing from the file stay 0.
    std::int64_t k = 0;
    for (; next < lines.size() && k < points; ++next) {
        tokens = Tokens(lines[next].text);
        if (tokens.empty()) continue;
        const char key = tokens[0].front();
        if (key == 'E') break;
        if (key == 'F' || key == 'P' || key == 'W') {
            // The first dimension varies fastest in the file order of the points, as the indexing
            // in Stage expects.
            double* point = &columns[static_cast<std::size_t>(k * nOut)];
            for (int o = 0; o < nOut && o + 1 < static_cast<int>(tokens.size()); ++o) ReadReal(tokens[o + 1], point[o]);
            ++k;
        } else if (key == 'M') {
            // A later M line replaces an earlier one entirely. Its entries are output indices from
            // 0; one outside the range is dropped, and one listed twice is scaled twice.
            std::fill(s.multiplied.begin(), s.multiplied.end(), -1);
            for (int o = 0; o < nOut && o + 1 < static_cast<int>(tokens.size()); ++o) {
                long long m = -1;
                if (ReadInt(tokens[o + 1], m)) s.multiplied[o] = m >= 0 && m < nOut ? static_cast<int>(m) : -1;
            }
        } else if (key == 'V') {
            for (int o = 0; o < nOut && o + 1 < static_cast<int>(tokens.size()); ++o) {
                long long c = 0;
                if (!ReadInt(tokens[o + 1], c)) continue;
                if (c < 0 || c >= nOut)
                    return Fail("column order entry " + std::to_string(c) + " outside 0 .. " +
                                std::to_string(nOut - 1)),
                           -1;
                // Output o takes its values from file column c: "V 1 0" swaps the first two. An
                // entry that is no number leaves its output's order unchanged.
                s.order[o] = static_cast<int>(c);
            }
        }
    }
    // The column order applies to every point, before and after its line.
    s.grid.assign(columns.size(), 0.0);
    for (std::int64_t p = 0; p < points; ++p)
        for (int o = 0; o < nOut; ++o)
            s.grid[static_cast<std::size_t>(p * nOut + o)] = columns[static_cast<std::size_t>(p * nOut + s.order[o])];

    // Each stage removes two dimensions: with counts 3, 2, 4 and the rest 1, the 24 points leave 4
    // slices after the first stage and 1 after the second.
    std::int64_t rest = points;
    for (int stage = 0; stage < 4; ++stage) {
        rest /= s.counts[2 * stage] * s.counts[2 * stage + 1];
        s.buffers[stage].assign(static_cast<std::size_t>(rest * nOut), 0.0);
    }
    s.result.assign(static_cast<std::size_t>(nOut), 0.0);
    return 0;
}

// Interpolates one pair of dimensions for each needed combination of the later ones. Slices that
// are skipped keep old numbers in `to`, which is harmless only because needLo_ and needHi_ cover
// the nodes that later stages use.
void TableND::Stage(int stage, const double* from, std::vector<double>& to, double xa, double xb)
{
    const Store& s = store_;
    const int da = 2 * stage, db = da + 1;
    const int na = s.counts[da], nb = s.counts[db];
    const std::int64_t slices = static_cast<std::int64_t>(to.size()) / s.nOut;
    for (std::int64_t r = 0; r < slices; ++r) {
        // Later stages read only the nodes of their stencils: the slices of
        // other nodes would give the same result and are not evaluated.
        std::int64_t rest = r;
        bool needed = true;
        // Splits the slice number into node indices of the later dimensions, the earliest varying
        // fastest: with counts 4 and 3, slice 6 is node 2 of the first and node 1 of the second.
        for (int d = db + 1; d < kMaxDims && needed; ++d) {
            const int i = static_cast<int>(rest % s.counts[d]);
            rest /= s.counts[d];
            needed = i >= needLo_[d] && i <= needHi_[d];
        }
        if (!needed) continue;
        for (int o = 0; o < s.nOut; ++o) {
            // Transposes into the layout LagrangeInterp2D wants, with the first dimension of the
            // pair as the row.
            for (int a = 0; a < na; ++a)
                for (int b = 0; b < nb; ++b)
                    work_[a * kWorkSize + b] = from[((r * nb + b) * na + a) * s.nOut + o];
            to[static_cast<std::size_t>(r * s.nOut + o)] =
                LagrangeInterp2D(xa, xb, s.breakpoints[da].data(), s.breakpoints[db].data(), work_.data(), kWorkSize,
                                 na, nb, 3, rangeFlags_[da], rangeFlags_[db]);
        }
    }
}

const std::vector<double>& TableND::Interpolate(const std::array<double, kMaxDims>& x)
{
    Store& s = store_;
    if (!loaded_) return s.result;
    // The node ranges of all dimensions must be known before the first stage, which already skips
    // slices by them. The order 3 has to match the one passed to LagrangeInterp2D.
    for (int d = 0; d < kMaxDims; ++d) {
        int flag = 0, exact = -1, first = 0, lastNode = 0;
        Stencil(x[d], s.breakpoints[d].data(), s.counts[d], 3, flag, exact, first, lastNode);
        needLo_[d] = exact >= 0 ? exact : first;
        needHi_[d] = exact >= 0 ? exact : lastNode;
    }
    const double* from = s.grid.data();
    int last = 0;
    for (int stage = 0; stage < 4; ++stage) {
        Stage(stage, from, s.buffers[stage], x[2 * stage], x[2 * stage + 1]);
        from = s.buffers[stage].data();
        last = stage;
        bool rest = false;
        // Stops once the remaining dimensions have one node each, since the current buffer then
        // holds exactly one value per output.
        for (int d = 2 * stage + 2; d < kMaxDims; ++d) rest = rest || s.counts[d] > 1;
        if (!rest) break;
    }
    // The four stages cover eight dimensions; a ninth or tenth with more than one node needs this
    // extra step.
    if (last == 3 && (s.counts[8] > 1 || s.counts[9] > 1)) {
        std::vector<double>& r = s.result;
        // The last stage writes straight into the result.
        const int na = s.counts[8], nb = s.counts[9];
        for (int o = 0; o < s.nOut; ++o) {
            for (int a = 0; a < na; ++a)
                for (int b = 0; b < nb; ++b) work_[a * kWorkSize + b] = from[(b * na + a) * s.nOut + o];
            r[o] = LagrangeInterp2D(x[8], x[9], s.breakpoints[8].data(), s.breakpoints[9].data(), work_.data(),
                                    kWorkSize, na, nb, 3, rangeFlags_[8], rangeFlags_[9]);
        }
    } else {
        std::copy(from, from + s.nOut, s.result.begin());
    }
    // Scaling comes after the interpolation, so the stored grid stays unscaled and the multiplier
    // can change between calls.
    for (int m : s.multiplied)
        if (m >= 0 && m < s.nOut) s.result[m] *= multiplier_;
    return s.result;
}

// Evaluates the table at its reference inputs, unscaled. The multiplier stays at 1 afterwards and
// the shared result is overwritten, so a caller must set the multiplier again before the next
// scaled lookup. An index out of range gives 0.
double TableND::GetRatedValue(int i)
{
    multiplier_ = 1.0;
    const std::vector<double>& r = Interpolate(store_.reference);
    return i >= 0 && i < static_cast<int>(r.size()) ? r[i] : 0.0;
}


// x must not equal a node of the stencil, since x - t[i] is a divisor; Stencil's `exact` sorts
// those cases out beforehand. For nodes 10 and 20 with values 1 and 3, x 15 gives p -25 and both w
// -50, so the sum is -0.08 and the result 2.
void LagrangeInterp1D(double x, const double* y, const double* t, int first, int last, double& out)
{
    double p = 1.0;
    for (int k = first; k <= last; ++k) p *= x - t[k];
    double sum = 0.0;
    for (int i = first; i <= last; ++i) {
        double w = x - t[i];
        for (int j = first; j <= last; ++j)
            if (j != i) w *= t[i] - t[j];
        sum += y[i] / w;
    }
    out = p * sum;
}

// Interpolates along the first dimension at each stencil node of the second, then once along the
// second. When a coordinate lies on a node, that direction is skipped, which also avoids the
// division by zero in LagrangeInterp1D.
double LagrangeInterp2D(double xa, double xb, const double* ta, const double* tb, const double* values,
                        int stride, int na, int nb, int order, int& flagA, int& flagB)
{
    int exactA = -1, firstA = 0, lastA = 0, exactB = -1, firstB = 0, lastB = 0;
    Stencil(xa, ta, na, order, flagA, exactA, firstA, lastA);
    Stencil(xb, tb, nb, order, flagB, exactB, firstB, lastB);
    if (exactA >= 0 && exactB >= 0) return values[exactA * stride + exactB];
    double out = 0.0;
    if (exactA >= 0) {
        // A row is contiguous in `values` and can be passed directly, whereas a column has to be
        // gathered into `u` first.
        LagrangeInterp1D(xb, values + exactA * stride, tb, firstB, lastB, out);
        return out;
    }
    std::array<double, kWorkSize> u{};
    if (exactB >= 0) {
        for (int k = 0; k <= lastA; ++k) u[k] = values[k * stride + exactB];
        LagrangeInterp1D(xa, u.data(), ta, firstA, lastA, out);
        return out;
    }
    std::array<double, kWorkSize> v{};
    // Only v[firstB] to v[lastB] are filled, which are the entries the final call reads.
    for (int l = firstB; l <= lastB; ++l) {
        for (int k = firstA; k <= lastA; ++k) u[k] = values[k * stride + l];
        LagrangeInterp1D(xa, u.data(), ta, firstA, lastA, v[l]);
    }
    LagrangeInterp1D(xb, v.data(), tb, firstB, lastB, out);
    return out;
}
