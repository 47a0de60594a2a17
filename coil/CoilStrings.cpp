// The build entry and the circuitry description strings: a generic string
// that lists every count and element field in the order of the positional
// circuitry file, and three short strings whose first letter picks a
// generator of a regular circuitry (B, C, T parallel channels; M passes of
// a microchannel coil; F steps of circuits of a fin-and-tube coil).
//
// Fields are separated by ',' or ';'. Every string describes one section
// and ends with -256. Whatever the input, nothing is indexed by a count or
// id it gave before CheckCircuitry has accepted the elements.

#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "coil/CommaFields.h"
#include "coil/gCoil.h"

namespace {

constexpr const char* kWhere = "gCoil::BuildwithString";
constexpr const char* kWrong = "String Input Wrong";
constexpr const char* kSeparators = ",;";
// The text after the first letter of a generator string must be shorter.
constexpr std::size_t kMaxGeneratorText = 500;
constexpr int kMaxPasses = 10;
constexpr int kMaxSteps = 5;

int StringWrong()
{
    HXErrLog.RaiseError(kWhere, kWrong);
    return 1;
}

// Counts of a generated coil; the segment and element caps are checked on
// the products before anything is created.
bool SetGeneratedCounts(gCoil& coil, long junctions, long circuits, long rows, long tubes, long segments)
{
    if (junctions < 0 || circuits < 0 || rows < 0 || tubes < 0 || segments < 0 || junctions > kMaxCoilElements ||
        circuits > kMaxCoilElements || rows > kMaxCoilElements || tubes > kMaxCoilElements ||
        segments > kMaxSegmentsPerTube || tubes * segments > kMaxCoilSegments)
        return false;
    coil.sectionCount = 1;
    coil.junctionCount = static_cast<int>(junctions);
    coil.circuitCount = static_cast<int>(circuits);
    coil.tubeRows = static_cast<int>(rows);
    coil.tubeCount = static_cast<int>(tubes);
    coil.segmentsPerTube = static_cast<int>(segments);
    coil.headerValues[0] = 1.0;
    coil.headerValues[1] = 1.0;
    return coil.CreateElements();
}

// The values every generated junction, circuit and segment shares.
void GeneratedJunction(gCoil_Junction& j, int index, std::vector<int> inflow, std::vector<int> outflow)
{
    j.index = index;
    j.section = 0;
    j.refrigerantCode = -256;
    j.headerDiameter = j.headerLength = j.fixedHeaderDrop = j.headerDropCoefficient = kUnsetValue;
    j.inflowCount = static_cast<int>(inflow.size());
    j.outflowCount = static_cast<int>(outflow.size());
    j.inflow = std::move(inflow);
    j.outflow = std::move(outflow);
}

void UnsetCircuitExtras(gCoil_Circuit& c)
{
    for (double& f : c.factors) f = kUnsetValue;
    c.inletRestriction = gCoil_FlowRestriction{};
    c.outletRestriction = gCoil_FlowRestriction{};
    for (double& v : c.givenInlet) v = kUnsetValue;
}

void GeneratedCircuit(gCoil_Circuit& c, int index, int equal, int inlet, int outlet)
{
    c.index = index;
    c.equalNumber = c.storedEqualNumber = equal;
    c.flowFraction = c.storedFlowFraction = 1.0;
    c.spareInt = 0;
    UnsetCircuitExtras(c);
    c.inletJunction = inlet;
    c.outletJunction = outlet;
    c.equalLinked = 0;
}

void GeneratedSegments(gCoil& coil, gCoil_Tube& t, double boundaryT, double boundarySecond)
{
    t.segments.assign(static_cast<std::size_t>(coil.segmentsPerTube), gCoil_Segment{});
    for (gCoil_Segment& s : t.segments) {
        s.LetAirData(4.0, 35.0, 0.2);
        s.boundaryT = boundaryT;
        s.boundarySecond = boundarySecond;
    }
}

// Junctions that chain P passes: junction 0 feeds pass 0 from the coil
// inlet, junction k joins pass k-1 to pass k, junction P collects the last
// pass into the coil outlet. `first[k]` is the first circuit of pass k,
// first[P] the circuit count.
void ChainPasses(gCoil& coil, const std::vector<int>& first)
{
    const int P = static_cast<int>(first.size()) - 1;
    auto circuitsOf = [&](int k) {
        std::vector<int> ids;
        for (int c = first[k]; c < first[k + 1]; ++c) ids.push_back(c);
        return ids;
    };
    for (int k = 0; k <= P; ++k) {
        std::vector<int> in = k == 0 ? std::vector<int>{-1} : circuitsOf(k - 1);
        std::vector<int> out = k == P ? std::vector<int>{-1} : circuitsOf(k);
        GeneratedJunction(coil.junctions[k], k, std::move(in), std::move(out));
    }
}

// The end of every string reader: the end marker must be there and every
// field good, then the elements are checked, get their sections and the
// completion steps run.
int FinishBuild(gCoil& coil, CommaFields& f)
{
    const int marker = f.Int();
    if (!f.Good() || marker != kCircuitryEndMarker) return StringWrong();
    if (!coil.CheckCircuitry(kWhere, kWrong)) return 1;
    coil.AssignCircuitSections();
    return coil.CompleteBuild(kWhere);
}

// Reads a count that must lie in [low, high]; marks the fields wrong
// otherwise.
int CountField(CommaFields& f, int low, int high)
{
    const int n = f.Int();
    if (f.Good() && (n < low || n > high)) f.SetWrong();
    return n;
}

// The ids of a list of `n` entries (n already checked to be >= 0).
std::vector<int> IdList(CommaFields& f, int n)
{
    std::vector<int> ids;
    for (int i = 0; i < n && f.Good(); ++i) ids.push_back(f.Int());
    return ids;
}

}  // namespace

void gCoil::BuildObject()
{
    buildStatus = 0;
    if (built != 0) return;
    const bool fromString = !circuitryDescription.empty();
    buildStatus = fromString ? BuildwithString() : BuildwithFile();
    if (buildStatus != 0) {
        HXErrLog.RaiseError("gCoil::BuildObject", fromString ? "Data String Input Wrong" : "File Input Wrong");
        FreeElements();
        return;
    }
    uniformInletState = 1;
    uniformInletFlow = 1;
    built = 1;
    airInitialization = 1;
    uaResult = 0;
    balancePressure = 0;
    for (gCoil_Section& s : sections) s.geometry.geometrySet = 0;
}

int gCoil::BuildwithString()
{
    const std::string& text = circuitryDescription;
    const std::size_t cut = text.find_first_of(kSeparators);
    const std::string first = text.substr(0, cut);
    const std::string rest = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    sectionCount = 1;
    const char letter = first.empty() ? '\0' : first[0];
    switch (letter) {
    case 'B':
    case 'C':
    case 'T':
    case 'b':
    case 'c':
    case 't':
        return BuildwithChannels(rest);
    case 'M':
    case 'm':
        return BuildwithPasses(rest);
    case 'F':
        return BuildwithSteps(rest);
    default:
        break;
    }

    // The generic string: the first field belongs to it too.
    CommaFields f(text, kSeparators);
    f.Skip();  // the first field is not used
    junctionCount = CountField(f, 0, kMaxCoilElements);
    circuitCount = CountField(f, 0, kMaxCoilElements);
    int rows = f.Int();
    const bool extended = rows < 0;
    if (extended) rows = f.Int();
    tubeRows = rows;
    tubeCount = CountField(f, 0, kMaxCoilElements);
    segmentsPerTube = CountField(f, 0, kMaxSegmentsPerTube);
    headerValues[0] = f.Real();
    headerValues[1] = f.Real();
    if (!f.Good() || !CreateElements()) return StringWrong();

    for (int j = 0; j < junctionCount && f.Good(); ++j) {
        gCoil_Junction& jn = junctions[j];
        f.Int();  // its index: junctions are taken in order
        jn.index = j;
        jn.section = f.Int();
        // Every description string holds the one section 0.
        if (f.Good() && jn.section != 0) f.SetWrong();
        jn.refrigerantCode = f.Int();
        jn.headerDiameter = f.Real();
        jn.headerLength = f.Real();
        jn.headerDropCoefficient = f.Real();
        jn.fixedHeaderDrop = f.Real();
        const int a = CountField(f, 0, kMaxCoilElements);
        const int b = CountField(f, 0, kMaxCoilElements);
        if (!f.Good()) break;
        jn.inflow = IdList(f, a);
        jn.outflow = IdList(f, b);
        jn.inflowCount = a;
        jn.outflowCount = b;
    }
    for (int m = 0; m < circuitCount && f.Good(); ++m) {
        gCoil_Circuit& c = circuits[m];
        f.Int();  // its index
        c.index = m;
        c.equalNumber = c.storedEqualNumber = f.Int();
        if (f.Good() && circuitCount == 1 && c.equalNumber != -1) f.SetWrong();
        c.flowFraction = c.storedFlowFraction = f.Real();
        UnsetCircuitExtras(c);
        c.spareInt = 0;
        if (extended) {
            c.spareInt = f.Int();
            for (double& v : c.factors) v = f.Real();
            for (gCoil_FlowRestriction* r : {&c.inletRestriction, &c.outletRestriction}) {
                r->diameter = f.Real();
                r->length = f.Real();
                r->dropCoefficient = f.Real();
                r->fixedDrop = f.Real();
            }
        }
        for (double& v : c.givenInlet) v = f.Real();
        c.inletJunction = f.Int();
        c.outletJunction = f.Int();
        const int n = CountField(f, 0, kMaxCoilElements);
        if (!f.Good()) break;
        c.tubes = IdList(f, n);
        c.tubeCount = n;
        c.equalLinked = 0;
    }
    for (int t = 0; t < tubeCount && f.Good(); ++t) {
        gCoil_Tube& tb = tubes[t];
        tb.segments.assign(static_cast<std::size_t>(segmentsPerTube), gCoil_Segment{});
        f.Int();  // its index
        const int row = f.Int();
        const int previous = f.Int();
        const int up0 = f.Int();
        const int up1 = f.Int();
        const int direction = f.Int();
        const int perSegment = f.Int();
        tb.LetLayout(t, row, previous, up0, up1, direction, perSegment);
        const double weight = f.Real();
        const double T = f.Real();
        const double second = f.Real();
        if (perSegment == -1) {
            for (gCoil_Segment& s : tb.segments) {
                const double w = f.Real();
                const double sT = f.Real();
                const double s2 = f.Real();
                s.LetAirData(w, sT, s2);
            }
        } else {
            for (gCoil_Segment& s : tb.segments) s.LetAirData(weight, T, second);
        }
    }
    return FinishBuild(*this, f);
}

int gCoil::BuildwithChannels(const std::string& text)
{
    if (text.size() >= kMaxGeneratorText) return StringWrong();
    CommaFields f(text, kSeparators);
    const int E = f.Int();
    const int F = f.Int();
    const int C = CountField(f, 1, kMaxCoilElements);
    const int R = CountField(f, 1, kMaxCoilElements);
    if (!f.Good()) return StringWrong();
    if (!SetGeneratedCounts(*this, 2, C, R, static_cast<long>(R) * C, 1)) return StringWrong();

    std::vector<int> all;
    for (int c = 0; c < C; ++c) all.push_back(c);
    GeneratedJunction(junctions[0], 0, {-1}, all);
    GeneratedJunction(junctions[1], 1, all, {-1});

    // The built circuitry is in the condenser orientation: a condenser in
    // parallel flow and an evaporator in counter flow enter at row 0.
    const bool fromRow0 = (E != 0) != (F != 0);
    for (int c = 0; c < C; ++c) {
        gCoil_Circuit& cc = circuits[c];
        GeneratedCircuit(cc, c, c == 0 ? -1 : 0, 0, 1);
        cc.tubeCount = R;
        cc.tubes.clear();
        for (int k = 0; k < R; ++k) cc.tubes.push_back(c * R + k);
    }
    for (int t = 0; t < R * C; ++t) {
        const int k = t % R;
        const int previous = k == 0 ? -1 : t - 1;
        int row = 0;
        int up = -1;
        if (fromRow0) {
            row = k;
            up = row == 0 ? -1 : t - 1;
        } else {
            row = R - 1 - k;
            up = row == 0 ? -1 : t + 1;
        }
        tubes[t].LetLayout(t, row, previous, up, up, 0, 1);
        GeneratedSegments(*this, tubes[t], 0.0, 0.0);
    }
    return FinishBuild(*this, f);
}

int gCoil::BuildwithPasses(const std::string& text)
{
    if (text.size() >= kMaxGeneratorText) return StringWrong();
    CommaFields f(text, kSeparators);
    f.Skip();  // not used
    const int S = CountField(f, 1, kMaxSegmentsPerTube);
    const int P = CountField(f, 1, kMaxPasses);
    int d[kMaxPasses] = {};
    for (int& v : d) v = f.Int();
    if (!f.Good()) return StringWrong();
    // Every pass in use needs a circuit; the others must not be negative.
    long N = 0;
    std::vector<int> first(1, 0);
    for (int k = 0; k < kMaxPasses; ++k) {
        if (d[k] < 0 || (k < P && d[k] < 1)) return StringWrong();
        if (k < P) {
            N += d[k];
            if (N > kMaxCoilElements) return StringWrong();
            first.push_back(static_cast<int>(N));
        }
    }
    if (!SetGeneratedCounts(*this, P + 1, N, 1, N, S)) return StringWrong();
    ChainPasses(*this, first);
    for (int k = 0; k < P; ++k) {
        for (int i = first[k]; i < first[k + 1]; ++i) {
            GeneratedCircuit(circuits[i], i, i == first[k] ? -1 : first[k], k, k + 1);
            circuits[i].tubeCount = 1;
            circuits[i].tubes.assign(1, i);
            tubes[i].LetLayout(i, 0, -1, -1, -1, k % 2, 1);
            GeneratedSegments(*this, tubes[i], 35.0, 0.2);
        }
    }
    return FinishBuild(*this, f);
}

int gCoil::BuildwithSteps(const std::string& text)
{
    if (text.size() >= kMaxGeneratorText) return StringWrong();
    CommaFields f(text, kSeparators);
    f.Skip();  // not used
    const int R = CountField(f, 1, kMaxCoilElements);
    const int S = CountField(f, 1, kMaxSegmentsPerTube);
    const int P = CountField(f, 1, kMaxSteps);
    const int Z = f.Int();
    int c[kMaxSteps] = {};
    int tf[kMaxSteps] = {};
    int pattern[kMaxSteps] = {};
    for (int i = 0; i < kMaxSteps; ++i) {
        c[i] = f.Int();
        tf[i] = f.Int();
        pattern[i] = f.Int();
    }
    if (!f.Good()) return StringWrong();

    // Steps in use: P, unless a later step with circuits follows the first
    // P; then the leading steps up to the first empty one, merged so that
    // they make P passes.
    int m = P;
    int firstEmpty = -1;
    for (int i = 0; i < kMaxSteps && firstEmpty < 0; ++i)
        if (c[i] < 1) firstEmpty = i;
    if (P < kMaxSteps && c[P] >= 1 && firstEmpty >= 0) m = firstEmpty;
    // Merging must leave every pass a step of its own: pass 0 gets steps
    // 0 .. m-P, so m below P would leave passes without circuits.
    if (m < P) return StringWrong();
    long T = 0;
    long N = 0;
    long offsets[kMaxSteps + 1] = {};
    for (int i = 0; i < kMaxSteps; ++i) {
        if (c[i] < 0 || tf[i] < 0 || c[i] > kMaxCoilElements || tf[i] > kMaxCoilElements) return StringWrong();
        if (c[i] >= 1 && (pattern[i] < -2 || pattern[i] > 2)) return StringWrong();
    }
    for (int i = 0; i < m; ++i) {
        if (c[i] < 1 || tf[i] < 1) return StringWrong();
        // A pattern through the first column only cannot take a circuit of
        // more than one front-row tube: it would place tubes twice.
        if ((pattern[i] == 2 || pattern[i] == -2) && tf[i] > 1) return StringWrong();
        offsets[i] = T;
        T += static_cast<long>(c[i]) * R * tf[i];
        N += c[i];
        if (T > kMaxCoilElements || N > kMaxCoilElements) return StringWrong();
    }
    const long W = T / R;
    if (!SetGeneratedCounts(*this, P + 1, N, R, T, S)) return StringWrong();

    // Circuits of pass k: steps are numbered into consecutive circuits.
    std::vector<int> stepFirst(static_cast<std::size_t>(m) + 1, 0);
    for (int i = 0; i < m; ++i) stepFirst[i + 1] = stepFirst[i] + c[i];
    auto passOf = [&](int step) { return step <= m - P ? 0 : step - (m - P); };
    std::vector<int> passFirst(static_cast<std::size_t>(P) + 1, 0);
    for (int k = 0; k < P; ++k) passFirst[k] = stepFirst[k == 0 ? 0 : k + (m - P)];
    passFirst[P] = static_cast<int>(N);
    ChainPasses(*this, passFirst);

    // Air-side neighbours by position: tubes are numbered row by row.
    for (int t = 0; t < T; ++t) {
        const int row = static_cast<int>(t / W);
        const int u = static_cast<int>(t - row * W);
        int up0 = -1;
        int up1 = -1;
        if (row > 0) {
            if (Z == 0) {
                up0 = up1 = t - static_cast<int>(W);
            } else if (row % 2 == 0) {
                up0 = t - static_cast<int>(W);
                up1 = u == W - 1 ? -1 : t - static_cast<int>(W) + 1;
            } else {
                up0 = u == 0 ? -1 : t - static_cast<int>(W) - 1;
                up1 = t - static_cast<int>(W);
            }
        }
        tubes[t].LetLayout(t, row, -1, up0, up1, 0, 1);
        GeneratedSegments(*this, tubes[t], 35.0, 0.2);
    }

    for (int i = 0; i < m; ++i) {
        const int k = passOf(i);
        const int ti = tf[i];
        const int Ri = static_cast<int>(offsets[i] / R);
        for (int q = 0; q < c[i]; ++q) {
            const int id = stepFirst[i] + q;
            gCoil_Circuit& cc = circuits[id];
            GeneratedCircuit(cc, id, q == 0 ? -1 : stepFirst[i], k, k + 1);
            cc.tubeCount = ti * R;
            cc.tubes.clear();
            const int b = Ri + q * ti;
            int previous = -1;
            for (int l = 0; l < ti * R; ++l) {
                int row = 0;
                int col = 0;
                switch (pattern[i]) {
                case -1:
                    row = l / ti;
                    col = row % 2 == 0 ? l % ti : ti - 1 - l % ti;
                    break;
                case 1:
                    row = R - 1 - l / ti;
                    col = row % 2 == 1 ? l % ti : ti - 1 - l % ti;
                    break;
                case 0: {
                    const int kk = l / R;
                    row = kk % 2 == 0 ? l % R : R - 1 - l % R;
                    col = kk;
                    break;
                }
                case -2:
                    row = l % R;
                    break;
                default:  // 2
                    row = R - 1 - l % R;
                    break;
                }
                const int t = row * static_cast<int>(W) + b + col;
                gCoil_Tube& tb = tubes[t];
                cc.tubes.push_back(t);
                tb.direction = l % 2;
                tb.previousTube = previous;
                previous = t;
                if (tb.upstream[0] == -1 && row != 0)
                    tb.upstream[0] = (row - 1) * static_cast<int>(W) + Ri + ti - 1;
                else if (tb.upstream[1] == -1 && row != 0)
                    tb.upstream[1] = (row - 1) * static_cast<int>(W) + Ri;
            }
        }
    }
    for (gCoil_Tube& tb : tubes) {
        tb.alternateUpstream[0] = tb.upstream[0];
        tb.alternateUpstream[1] = tb.upstream[1];
        tb.storedDirection = tb.direction;
    }
    return FinishBuild(*this, f);
}
