/*
 * Turns the text of a fluid file into a HelmholtzEquation in one forward pass. A line reader drops
 * comments and blank lines, a parser checks one keyword line or one section per call, and
 * readHelmholtzFluid makes those calls in the file's fixed order and stores the numbers. The first
 * mismatch ends the read: the message is built with the current line number and false is passed
 * straight up. The words of the current line sit in one buffer shared by the parser's methods, so
 * each call overwrites what the previous one read.
 */
#include "platform/refprop/HelmholtzFluid.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace rplib {

namespace {

// Skipped lines are counted too, so number() agrees with the line an editor shows. Only a
// reference to the stream is kept, so the stream must outlive the reader.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}

    // Next non-comment, non-blank line split into words; false at the end.
    bool next(std::vector<std::string>& words) {
        std::string line;
        while (std::getline(in_, line)) {
            ++number_;
            // getline leaves the '\r' of a CRLF file in place. A blank line would then pass the
            // blank test below and come back with no words, and the callers index w[0].
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto first = line.find_first_not_of(" \t");
            // '#' opens a comment only as the first visible character; after a number it would be
            // split off as one more word and break the width check.
            if (first == std::string::npos || line[first] == '#') continue;
            std::istringstream ss(line);
            // The words are cleared only once a line is found, so at the end of the stream the old
            // ones remain and the return value has to be tested first.
            words.clear();
            for (std::string w; ss >> w;) words.push_back(w);
            return true;
        }
        return false;
    }
    int number() const { return number_; }

private:
    std::istream& in_;
    int number_ = 0;
};

// The whole word must be consumed: "1.5x" converts 3 of its 4 characters and is refused. stod
// throws on text and on values out of range, and it accepts "inf" and "nan", which isfinite then
// rejects. v may have changed even when the result is false.
bool toNumber(const std::string& s, double& v) {
    std::size_t used = 0;
    try {
        v = std::stod(s, &used);
    } catch (...) {
        return false;
    }
    return used == s.size() && std::isfinite(v);
}

struct Parser {
    LineReader lines;
    std::string& error;
    std::vector<std::string> w;

    // Always returns false, so that a check can report and leave in one statement. The number is
    // that of the last line read.
    bool fail(const std::string& what) {
        error = "line " + std::to_string(lines.number()) + ": " + what;
        return false;
    }

    // A keyword line with exactly n numbers after the keyword.
    bool numbers(const char* key, std::size_t n, std::vector<double>& out) {
        if (!lines.next(w)) return fail(std::string("file ends before ") + key);
        if (w[0] != key) return fail(std::string("expected ") + key + ", found " + w[0]);
        if (w.size() != n + 1) return fail(std::string(key) + " takes " + std::to_string(n) + " numbers");
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            if (!toNumber(w[i + 1], out[i])) return fail("not a number: " + w[i + 1]);
        return true;
    }

    // The value is a single word; a name containing a space gives three words and is refused.
    bool text(const char* key, std::string& out) {
        if (!lines.next(w)) return fail(std::string("file ends before ") + key);
        if (w[0] != key || w.size() != 2) return fail(std::string("expected ") + key + " <word>");
        out = w[1];
        return true;
    }

    // "KEY count" and count rows of width numbers each.
    bool section(const char* key, std::size_t width, std::vector<std::vector<double>>& rows) {
        if (!lines.next(w)) return fail(std::string("file ends before ") + key);
        if (w[0] != key || w.size() != 2) return fail(std::string("expected ") + key + " <count>");
        double c = 0;
        // The count is read as a double, so 2.5 has to be caught by the floor test. The cap
        // applies before the rows are allocated, which keeps a mistyped count from reserving huge
        // memory.
        if (!toNumber(w[1], c) || c < 0 || c != std::floor(c) || c > 1000)
            return fail(std::string("bad count of ") + key + ": " + w[1]);
        // Replaces whatever the caller's vector held, so one vector can serve section after
        // section. A count of 0 consumes the keyword line alone and leaves no rows.
        rows.assign(static_cast<std::size_t>(c), std::vector<double>(width));
        for (auto& row : rows) {
            if (!lines.next(w)) return fail(std::string("file ends inside ") + key);
            if (w.size() != width)
                return fail(std::string(key) + " rows take " + std::to_string(width) + " numbers, found " +
                            std::to_string(w.size()));
            for (std::size_t i = 0; i < width; ++i)
                if (!toNumber(w[i], row[i])) return fail("not a number: " + w[i]);
        }
        return true;
    }

    // "KEY form Tr reducing count" and count rows "n t".
    bool ancillary(const char* key, Ancillary& anc) {
        if (!lines.next(w)) return fail(std::string("file ends before ") + key);
        if (w[0] != key || w.size() != 5) return fail(std::string("expected ") + key + " <form> <Tr> <reducing> <count>");
        if (w[1] == "EXP_TAU")
            anc.form = Ancillary::Form::ExpTau;
        else if (w[1] == "EXP")
            anc.form = Ancillary::Form::Exp;
        else if (w[1] == "LINEAR")
            anc.form = Ancillary::Form::Linear;
        else
            return fail(std::string(key) + " form is EXP_TAU, EXP or LINEAR, not " + w[1]);
        double c = 0;
        if (!toNumber(w[2], anc.Tr) || !toNumber(w[3], anc.reducing) || !(anc.Tr > 0) || !(anc.reducing > 0))
            return fail(std::string(key) + " needs a positive reducing temperature and value");
        // At least one row is required here, whereas a term section may be empty.
        if (!toNumber(w[4], c) || c < 1 || c != std::floor(c) || c > 100)
            return fail(std::string("bad count of ") + key + ": " + w[4]);
        std::vector<std::vector<double>> rows(static_cast<std::size_t>(c), std::vector<double>(2));
        for (auto& row : rows) {
            if (!lines.next(w)) return fail(std::string("file ends inside ") + key);
            if (w.size() != 2) return fail(std::string(key) + " rows take 2 numbers");
            if (!toNumber(w[0], row[0]) || !toNumber(w[1], row[1])) return fail("not a number in " + std::string(key));
            // x = 1 - T/Tr reaches 0 at T = Tr, where a negative exponent would make x^t infinite.
            if (!(row[1] >= 0)) return fail(std::string(key) + " exponents must not be negative");
            // Coefficients are appended, so the ancillary must arrive empty; the reset of eq at
            // the start of readHelmholtzFluid sees to that.
            anc.n.push_back(row[0]);
            anc.t.push_back(row[1]);
        }
        return true;
    }
};

}  // namespace

// Each step returns at the first failure, so eq may be partly filled by then. The order of the
// calls is the order of the file: moving one changes the format.
bool readHelmholtzFluid(std::istream& in, HelmholtzEquation& eq, std::string& error) {
    eq = HelmholtzEquation{};
    Parser p{LineReader(in), error, {}};
    std::vector<double> v;
    if (!p.numbers("HELMHOLTZ", 1, v)) return false;
    if (v[0] != 1) return p.fail("unknown file version");
    if (!p.text("NAME", eq.name) || !p.text("SOURCE", eq.source)) return false;
    if (!p.numbers("MOLAR_MASS", 1, v)) return false;
    eq.molarMass = v[0];
    if (!p.numbers("GAS_CONSTANT", 1, v)) return false;
    eq.gasConstant = v[0];
    if (!p.numbers("REDUCING", 2, v)) return false;
    eq.Tr = v[0];
    eq.rhor = v[1];
    if (!p.numbers("CRITICAL", 3, v)) return false;
    eq.Tc = v[0];
    eq.pc = v[1];
    eq.rhoc = v[2];
    if (!p.numbers("LIMITS", 4, v)) return false;
    eq.Ttriple = v[0];
    eq.Tmax = v[1];
    eq.pmax = v[2];
    eq.rhoMax = v[3];
    if (!(eq.molarMass > 0 && eq.gasConstant > 0 && eq.Tr > 0 && eq.rhor > 0 && eq.Tc > 0 && eq.pc > 0 &&
          eq.rhoc > 0 && eq.rhoMax > eq.rhor))
        return p.fail("molar mass, gas constant, reducing, critical and limit values must be positive");
    if (!p.numbers("IDEAL_LEAD", 2, v)) return false;
    eq.ideal.a1 = v[0];
    eq.ideal.a2 = v[1];
    if (!p.numbers("IDEAL_LOGTAU", 1, v)) return false;
    eq.ideal.logTau = v[0];

    std::vector<std::vector<double>> rows;
    if (!p.section("IDEAL_POWER", 2, rows)) return false;
    for (const auto& r : rows) {
        eq.ideal.powN.push_back(r[0]);
        eq.ideal.powT.push_back(r[1]);
    }
    if (!p.section("IDEAL_PLANCK", 2, rows)) return false;
    for (const auto& r : rows) {
        // A positive theta keeps 1 - exp(-theta tau) between 0 and 1 for tau > 0, so its logarithm
        // exists.
        if (!(r[1] > 0)) return p.fail("Planck-Einstein temperatures must be positive");
        eq.ideal.peN.push_back(r[0]);
        eq.ideal.peTheta.push_back(r[1]);
    }
    // n d t l: n delta^d tau^t exp(-delta^l), no exponential for l = 0.
    if (!p.section("POWER", 4, rows)) return false;
    for (const auto& r : rows) {
        SeparableTerm k;
        k.n = r[0], k.d = r[1], k.t = r[2], k.l = r[3];
        // Without cd = 0 a row with l = 0 would still be multiplied by exp(-delta^0) = exp(-1),
        // about 0.37.
        k.cd = k.l > 0 ? 1.0 : 0.0;
        eq.terms.push_back(k);
    }
    // n d t l m: n delta^d tau^t exp(-delta^l) exp(-tau^m).
    if (!p.section("POWER_EXP_TAU", 5, rows)) return false;
    for (const auto& r : rows) {
        SeparableTerm k;
        k.n = r[0], k.d = r[1], k.t = r[2], k.l = r[3], k.m = r[4];
        k.cd = k.l > 0 ? 1.0 : 0.0;
        k.ct = k.m > 0 ? 1.0 : 0.0;
        eq.terms.push_back(k);
    }
    // n d t eta eps beta gamma: n delta^d tau^t exp(-eta (delta-eps)^2 - beta (tau-gamma)^2).
    if (!p.section("GAUSSIAN", 7, rows)) return false;
    for (const auto& r : rows) {
        SeparableTerm k;
        k.n = r[0], k.d = r[1], k.t = r[2], k.eta = r[3], k.eps = r[4], k.beta = r[5], k.gam = r[6];
        eq.terms.push_back(k);
    }
    // n d t eta eps beta gamma b: n delta^d tau^t exp(eta (delta-eps)^2 + 1/(beta (tau-gamma)^2 + b)).
    if (!p.section("GAO_B", 8, rows)) return false;
    for (const auto& r : rows) {
        SeparableTerm k;
        k.kind = SeparableTerm::Kind::GaoB;
        k.n = r[0], k.d = r[1], k.t = r[2], k.eta = r[3], k.eps = r[4], k.beta = r[5], k.gam = r[6], k.b = r[7];
        eq.terms.push_back(k);
    }
    // n a b beta A B C D.
    if (!p.section("NON_ANALYTIC", 8, rows)) return false;
    for (const auto& r : rows) {
        // Filled by position: the order of the columns must stay the order in which
        // NonAnalyticTerm declares its fields.
        NonAnalyticTerm k{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]};
        // The limits on beta and a keep both powers of (delta-1)^2 above 1 (beta = 0.3 gives 1/(2
        // beta) = 1.67), so their second derivatives in delta stay finite at delta = 1. Positive C
        // and D make psi fade away from the critical point.
        if (!(k.beta > 0 && k.beta < 0.5 && k.a > 1 && k.C > 0 && k.D > 0))
            return p.fail("non-analytic term outside its form (0 < beta < 1/2, a > 1, C, D > 0)");
        eq.nonAnalytic.push_back(k);
    }
    if (eq.terms.empty()) return p.fail("no residual terms");

    std::string rule;
    if (!p.text("SATURATION", rule)) return false;
    if (rule == "EQUAL_GIBBS")
        eq.saturation = SaturationRule::EqualGibbs;
    else if (rule == "ANCILLARIES")
        eq.saturation = SaturationRule::Ancillaries;
    else
        return p.fail("SATURATION is EQUAL_GIBBS or ANCILLARIES, not " + rule);
    if (!p.ancillary("ANCILLARY_P_BUBBLE", eq.pBubble) || !p.ancillary("ANCILLARY_P_DEW", eq.pDew) ||
        !p.ancillary("ANCILLARY_RHO_LIQUID", eq.rhoLiquid) || !p.ancillary("ANCILLARY_RHO_VAPOUR", eq.rhoVapour))
        return false;
    // Requiring END, and nothing but comments or blanks after it, catches a file that was cut off
    // or had another one appended.
    if (!p.lines.next(p.w) || p.w.size() != 1 || p.w[0] != "END") return p.fail("expected END");
    if (p.lines.next(p.w)) return p.fail("text after END");
    return true;
}

bool readHelmholtzFluidFile(const std::filesystem::path& path, HelmholtzEquation& eq, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    if (!readHelmholtzFluid(in, eq, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

}  // namespace rplib
