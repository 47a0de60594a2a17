/*
 * Turns the library's text data files into records in memory, and holds the string and path
 * helpers this needs. A reader takes its file line by line, has SplitWords cut off comments and
 * split the rest, picks a branch by the upper-cased first word and converts values through
 * ToNumber. Fluid and mixture files are strict: a malformed value throws, and a check after the
 * last line rejects incomplete data. The interaction file is lenient: a missing file or an
 * unusable row just leaves pairs out of the table. No state is kept between calls.
 */
#include "platform/refprop/FluidFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace rplib {

namespace fs = std::filesystem;

// The text ends at the first NUL or at length, whichever comes first, so the field needs no
// terminator. Blanks and tabs go from the end, but only blanks from the front. An 8-character
// field holding "  R32   " gives "R32"; a null pointer or a length of zero or less gives an empty
// string.
std::string FromFixed(const char* text, long length) {
    if (text == nullptr || length <= 0) return {};
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(length) && text[n] != '\0') ++n;
    std::string s(text, n);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t first = 0;
    while (first < s.size() && s[first] == ' ') ++first;
    return s.substr(first);
}

void ToFixed(const std::string& text, char* field, long length) {
    if (field == nullptr || length <= 0) return;
    // One byte is held back, so the field always ends in a NUL: "WATER" in a field of 5 becomes
    // "WATE" and a zero. With length 1 nothing is copied and the single byte is cleared.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(length) - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, static_cast<std::size_t>(length) - n);
}

std::string ToUpper(std::string s) {
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char first.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

fs::path ResolvePathIgnoringCase(const std::string& raw) {
    std::string p = raw;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty()) return {};
    std::error_code ec;
    // The path as spelled wins when it exists; the directory walk below is only the fallback.
    if (fs::exists(p, ec)) return fs::path(p);
    // Walk the components, fixing the case of each one that does not exist.
    fs::path given(p);
    // A relative path is walked from "." so that the first component also has a directory to list.
    fs::path current = given.is_absolute() ? given.root_path() : fs::path(".");
    bool relative = !given.is_absolute();
    for (const auto& part : given.relative_path()) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        fs::path candidate = current / part;
        // An exact match is preferred to one that differs in case, and ".." is taken as it stands
        // because directory listings do not contain it.
        if (name == ".." || fs::exists(candidate, ec)) {
            current = candidate;
            continue;
        }
        const std::string upper = ToUpper(name);
        bool found = false;
        // Construction and increment both report through ec, so a directory that cannot be read
        // ends the loop without an exception and the component counts as not found. If several
        // entries differ only in case, the first one listed is taken, and that order is
        // unspecified.
        for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
            if (ToUpper(it->path().filename().string()) == upper) {
                current = it->path();
                found = true;
                break;
            }
        }
        if (!found) return {};
    }
    if (relative) {
        // Drop the leading "./" that the walk started from.
        std::string s = current.string();
        if (s.rfind("./", 0) == 0) s = s.substr(2);
        return fs::path(s);
    }
    return current;
}

std::vector<std::string> SplitWords(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A '#' cuts the line even inside a word: "0.01#old" leaves "0.01".
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::vector<std::string> words;
    std::string w;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!w.empty()) words.push_back(w), w.clear();
        } else {
            w.push_back(c);
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

namespace {

double ToNumber(const std::string& word, const std::string& what) {
    std::size_t used = 0;
    double v = 0.0;
    try {
        v = std::stod(word, &used);
    } catch (const std::exception&) {
        // SplitWords never yields an empty word, so a count of zero always fails the length test
        // below and gives the common error message.
        used = 0;
    }
    // stod stops quietly at the first character it cannot use, so the count must cover the whole
    // word: "1.0D-3" would otherwise read as 1.0. It also accepts "nan" and "inf", which the
    // second test rejects.
    if (used != word.size() || !std::isfinite(v))
        throw std::runtime_error("bad number \"" + word + "\" for " + what);
    return v;
}

// A keyword with nothing after it gives an empty list, not an error; the caller has to check where
// values are required.
std::vector<double> Numbers(const std::vector<std::string>& words, std::size_t from,
                            const std::string& what) {
    std::vector<double> v;
    for (std::size_t i = from; i < words.size(); ++i) v.push_back(ToNumber(words[i], what));
    return v;
}

double One(const std::vector<std::string>& words, const std::string& what) {
    if (words.size() != 2) throw std::runtime_error(what + " needs one value");
    return ToNumber(words[1], what);
}

// Reads one coefficient line into c; false when key names no coefficient.
bool ReadCoefficient(const std::string& key, const std::vector<std::string>& words, EquationCoefficients& c) {
    if (key == "ALPHA")
        c.alpha = Numbers(words, 1, key);
    else if (key == "VTRANS")
        c.vtrans = Numbers(words, 1, key);
    else if (key == "VTRANSTRMIN")
        c.vtransTrMin = One(words, key);
    else if (key == "RESIDSCALE")
        c.resScale = One(words, key);
    else if (key == "RESID1")
        c.res1 = Numbers(words, 1, key);
    else if (key == "RESID2")
        c.res2 = Numbers(words, 1, key);
    else if (key == "RESID3")
        c.res3 = Numbers(words, 1, key);
    else if (key == "RESID4")
        c.res4 = Numbers(words, 1, key);
    else if (key == "RESID5")
        c.res5 = Numbers(words, 1, key);
    else
        return false;
    return true;
}

}  // namespace

PureFluid ReadFluidFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open fluid file " + path.string());
    PureFluid f;
    // The file's stem serves as the name until a NAME line replaces it.
    f.name = ToUpper(path.stem().string());
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error message
        // matches a text editor's.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto words = SplitWords(line);
        if (words.empty()) continue;
        const std::string key = ToUpper(words[0]);
        try {
            // Tested before the other keywords and given the raw line, with any '#' comment still
            // in it, rather than the split words.
            if (key.rfind("TRN", 0) == 0) {
                ParseTransportLine(f.transport, line);
            } else if (key == "NAME") {
                if (words.size() >= 2) f.name = ToUpper(words[1]);
            } else if (key == "MM") {
                f.M = One(words, key);
            } else if (key == "TC") {
                f.Tc = One(words, key);
            } else if (key == "PC") {
                f.Pc = One(words, key);
            } else if (key == "RHOC") {
                f.rhoc = One(words, key);
            } else if (key == "OMEGA") {
                f.omega = One(words, key);
            } else if (key == "TMIN") {
                f.Tmin = One(words, key);
            } else if (key == "TNBP") {
                f.Tnbp = One(words, key);
            } else if (ReadCoefficient(key, words, f)) {
                // a fitted coefficient of the equation
            } else if (key.rfind("MIX", 0) == 0) {
                // the same keywords for the set used in mixtures
                f.hasMixtureSet = true;
                // Dropping the first three letters maps MIXALPHA to ALPHA, stored in the mixture
                // set instead of the fluid itself. Unlike other unknown keywords, one that starts
                // with MIX is an error.
                if (!ReadCoefficient(key.substr(3), words, f.mixtureSet))
                    throw std::runtime_error("unknown keyword " + key);
            } else if (key == "EOS") {
                const std::string model = words.size() >= 2 ? ToUpper(words[1]) : std::string();
                if (model == "CUBIC" && words.size() == 2) {
                    // Clearing the name lets a later EOS CUBIC line override an earlier HELMHOLTZ
                    // one.
                    f.helmholtzFile.clear();
                } else if (model == "HELMHOLTZ" && words.size() == 3) {
                    // A plain relative path inside the fluid folder: the file
                    // cannot point the library elsewhere.
                    std::string rel = words[2];
                    // Separators are unified before the path is split; where only '/' separates,
                    // "..\x" would be a single component and pass the ".." test below.
                    std::replace(rel.begin(), rel.end(), '\\', '/');
                    const fs::path relPath(rel);
                    bool inside = !relPath.is_absolute() && !relPath.has_root_name() && !rel.empty() && rel[0] != '/';
                    for (const auto& part : relPath)
                        if (part == "..") inside = false;
                    if (!inside) throw std::runtime_error("EOS HELMHOLTZ needs a file inside the fluid folder");
                    // Relative to the folder of the fluid file, not the working directory. The
                    // file is not opened here.
                    f.helmholtzFile = (path.parent_path() / relPath).string();
                } else {
                    throw std::runtime_error("EOS needs CUBIC or HELMHOLTZ <file>");
                }
            } else if (key == "CP0") {
                f.cp0 = Numbers(words, 1, key);
            } else if (key == "REF") {
                if (words.size() == 2 && ToUpper(words[1]) == "IIR") {
                    f.refIIR = true;
                } else if (words.size() == 4) {
                    f.refIIR = false;
                    f.refT = ToNumber(words[1], key);
                    f.refH = ToNumber(words[2], key);
                    f.refS = ToNumber(words[3], key);
                } else {
                    throw std::runtime_error("REF needs IIR or T h s");
                }
            }
            // Other keywords are informative and ignored.
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(path.filename().string() + " line " + std::to_string(lineNo) +
                                     ": " + e.what());
        }
    }
    // Checked after the whole file is read, so the keywords may come in any order. The negated
    // form also fails on NaN.
    if (!(f.M > 0.0) || !(f.Tc > 0.0) || !(f.Pc > 0.0))
        throw std::runtime_error(path.filename().string() + ": MM, TC and PC must be positive");
    // Also reached when a CP0 line is present but has no values.
    if (f.cp0.empty()) throw std::runtime_error(path.filename().string() + ": no CP0 line");
    if (f.alpha.size() > 14) throw std::runtime_error(path.filename().string() + ": ALPHA too long");
    if (f.hasMixtureSet && (f.mixtureSet.alpha.empty() || f.mixtureSet.alpha.size() > 14))
        throw std::runtime_error(path.filename().string() + ": MIXALPHA missing or too long");
    // Without a positive TMIN the lower limit is 0.3 Tc, for example 90 K for a Tc of 300 K.
    if (!(f.Tmin > 0.0)) f.Tmin = 0.3 * f.Tc;
    // Runs last so that it sees the final values, including the Tmin filled in above.
    f.Derive();
    return f;
}

MixtureFile ReadMixtureFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open mixture file " + path.string());
    MixtureFile m;
    std::string line;
    while (std::getline(in, line)) {
        const auto words = SplitWords(line);
        if (words.empty()) continue;
        const std::string key = ToUpper(words[0]);
        if (key == "COMPONENT") {
            if (words.size() != 3) throw std::runtime_error("COMPONENT needs a file and a mole fraction");
            m.files.push_back(words[1]);
            // Pushed together with the file name, so files[i] and x[i] describe the same
            // component.
            m.x.push_back(ToNumber(words[2], key));
            if (m.files.size() > kMaxComponents) throw std::runtime_error("more than 20 components");
        } else if (key == "CRIT") {
            if (words.size() < 3) throw std::runtime_error("CRIT needs Tc and Pc");
            m.Tc = ToNumber(words[1], key);
            m.Pc = ToNumber(words[2], key);
            // The density is optional; without it Dc keeps its default of 0 although hasCritical
            // is set.
            if (words.size() >= 4) m.Dc = ToNumber(words[3], key);
            m.hasCritical = true;
        }
    }
    if (m.files.empty()) throw std::runtime_error(path.filename().string() + ": no components");
    double sum = 0.0;
    for (double v : m.x) {
        // A fraction of zero is allowed and its component stays in the list.
        if (!(v >= 0.0)) throw std::runtime_error(path.filename().string() + ": negative fraction");
        sum += v;
    }
    if (!(sum > 0.0)) throw std::runtime_error(path.filename().string() + ": fractions sum to zero");
    // Only the ratios matter, so fractions may be given as percentages: 70 and 30 become 0.7 and
    // 0.3. The test above keeps the divisor positive.
    for (double& v : m.x) v /= sum;
    return m;
}

// Sorting the names makes the key independent of their order: R32 with R125 and R125 with R32 both
// give "R125|R32". Lookups must build their key here too.
std::string PairKey(const std::string& a, const std::string& b) {
    std::string A = ToUpper(a), B = ToUpper(b);
    if (B < A) std::swap(A, B);
    return A + "|" + B;
}

InteractionTable ReadInteractionFile(const fs::path& path) {
    InteractionTable table;
    std::ifstream in(path);
    if (!in) return table;  // no file: every pair interacts with k = 0
    std::string line;
    while (std::getline(in, line)) {
        const auto words = SplitWords(line);
        if (words.size() < 4) continue;
        const std::string key = ToUpper(words[0]);
        if (key != "KIJ" && key != "VIR") continue;
        // KIJ and VIR rows of a pair share one entry and fill different fields, so neither
        // disturbs the other. A repeated row of the same kind replaces the earlier values.
        BinaryParameter& p = table[PairKey(words[1], words[2])];
        try {
            // Both numbers are converted before either is stored, so a row with a bad second value
            // leaves the pair's parameters as they were.
            const double a = ToNumber(words[3], key);
            const double b = words.size() >= 5 ? ToNumber(words[4], key) : 0.0;
            if (key == "KIJ")
                p.k0 = a, p.k1 = b;
            else
                p.v1 = a, p.v2 = b;
        } catch (const std::runtime_error&) {
            // A bad number drops this row alone and reading goes on with the next.
            continue;
        }
    }
    return table;
}

}  // namespace rplib
