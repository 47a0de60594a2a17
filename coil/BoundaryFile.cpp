// Outside boundary sets of the segments: the boundary file that fills one of
// the two stored sets, the blend of the two sets between runs, and the frost
// that a cold segment collects from the air it dries.
//
// A boundary file is text: two heading lines, then per tube (in tube order)
// one line laid out like a tube line of a circuitry file, seven integers and
// three numbers (air-flow weight, boundary T in C, boundary second value).
// When the seventh integer is -1, one line of the three numbers per segment
// follows; otherwise the tube's numbers go to each of its segments. The file
// ends with -256.

#include <cmath>
#include <cstdio>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/FileFailures.h"
#include "base/TextReaders.h"
#include "coil/gCoil.h"
#include "properties/FluidView.h"
#include "properties/aircoolant/WairPropertyFunctions.h"

namespace {
// The coil's refrigerant: the fluid the property front end has selected.
constexpr fluid::Selected kFluid{};

const char* const kWhere = "gCoil::InitializeBoundarywFile";
const char* const kInputWrong = "File Input Wrong";

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f) std::fclose(f);
    }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// One whole line without its line end; false at the end of the file.
bool ReadLine(std::FILE* f, std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// The three numbers of a line after `skipInts` integers; false when the line
// does not hold them all. A blank is appended so that a number ending the
// line is followed by another character, as the scanners require.
bool ScanValues(const std::string& text, int skipInts, int* ints, double values[3])
{
    const std::string padded = text + " ";
    const char* cursor = padded.c_str();
    for (int i = 0; i < skipInts; ++i)
        if (ScanNextInt(cursor, ints[i]) != 1) return false;
    for (int i = 0; i < 3; ++i)
        if (ScanNextDouble(cursor, values[i]) != 1 || !std::isfinite(values[i])) return false;
    return true;
}

void StoreValues(gCoil_Segment& g, int set, const double v[3])
{
    if (set == 1) {
        g.storedWeight1 = v[0];
        g.storedBoundary1[0] = v[1];
        g.storedBoundary1[1] = v[2];
    } else {
        g.storedWeight2 = v[0];
        g.storedBoundary2[0] = v[1];
        g.storedBoundary2[1] = v[2];
    }
}

void MakeSetCurrent(gCoil& coil, int set)
{
    for (gCoil_Tube& t : coil.tubes)
        for (gCoil_Segment& g : t.segments) {
            g.airFlowWeight = set == 1 ? g.storedWeight1 : g.storedWeight2;
            g.boundaryT = set == 1 ? g.storedBoundary1[0] : g.storedBoundary2[0];
            g.boundarySecond = set == 1 ? g.storedBoundary1[1] : g.storedBoundary2[1];
        }
}

int InputWrong()
{
    HXErrLog.RaiseError(kWhere, kInputWrong);
    return -1;
}

}  // namespace

int gCoil::InitializeBoundarywFile(const std::string& fileName, int set)
{
    // The whole name is used: a long path must not be cut.
    FileHandle file(std::fopen(fileName.c_str(), "rb"));
    if (!file) {
        HXErrLog.RaiseError(kWhere, FileFailureText("File not found:", fileName));
        return -1;
    }
    std::FILE* f = file.get();
    std::string line;
    for (int i = 0; i < 2; ++i)
        if (!ReadLine(f, line)) return InputWrong();

    // Every value is read first and stored only when the whole file reads,
    // so that a bad file leaves both stored sets as they were.
    std::vector<std::vector<std::array<double, 3>>> values(tubes.size());
    for (std::size_t t = 0; t < tubes.size(); ++t) {
        int ints[7] = {0, 0, 0, 0, 0, 0, 0};
        double v[3] = {0.0, 0.0, 0.0};
        if (!ReadLine(f, line) || !ScanValues(line, 7, ints, v)) return InputWrong();
        if (ints[0] != static_cast<int>(t)) return InputWrong();
        const std::size_t n = tubes[t].segments.size();
        values[t].assign(n, {v[0], v[1], v[2]});
        if (ints[6] != -1) continue;
        for (std::size_t s = 0; s < n; ++s) {
            if (!ReadLine(f, line) || !ScanValues(line, 0, nullptr, v)) return InputWrong();
            values[t][s] = {v[0], v[1], v[2]};
        }
    }
    if (TruncatedId(ReadNextDouble(f)) != kCircuitryEndMarker) return InputWrong();
    for (std::size_t t = 0; t < tubes.size(); ++t)
        for (std::size_t s = 0; s < tubes[t].segments.size(); ++s)
            StoreValues(tubes[t].segments[s], set, values[t][s].data());
    // A tank wall has no air face to re-initialise: its second set stays as
    // read, for the blend of the two sets.
    if (set == 1 || (!sections.empty() && sections[0].geometry.finType == FinType::TubeInCoolant)) return 0;

    // The second set re-initialises the segment air inlets: the face is
    // shifted so that its mean follows the first set's mean state, each
    // segment keeping the second set's deviation.
    MakeSetCurrent(*this, 1);
    double h1 = 0.0, W1 = 0.0;
    InletAverageWH(35.0, 0.0, 1.0, h1, W1);
    TPPair mean1{};
    if (HXErrLog.ErrFlag == 0) mean1 = WHtoTP(WHPair{W1, h1}, TPPair{35.0, 0.0});
    if (HXErrLog.ErrFlag != 0) {
        HXErrLog.RaiseError(kWhere, "TPavgFrontIni");
        return -1;
    }
    MakeSetCurrent(*this, 2);
    double h2 = 0.0, W2 = 0.0;
    if (InletAverageWH(35.0, 0.0, 1.0, h2, W2) != 0 || AirParaInitialization(mean1.T, mean1.RH, W2, h2) != 0) {
        HXErrLog.RaiseError(kWhere, "TPavgFront");
        return -1;
    }
    for (gCoil_Tube& t : tubes)
        for (gCoil_Segment& g : t.segments) {
            g.storedWeight2 = g.airMassFlux;
            g.storedBoundary2[0] = g.airInT;
            g.storedBoundary2[1] = g.airInRH;
        }
    return 0;
}

int gCoil::InterpolateBoundarySets(double a, double b, double c)
{
    const double d = b - a;
    int pick = 0;  // 1 first set, 2 second set, 0 blend
    if ((d >= 0.0 && a >= c) || (d <= 0.0 && a <= c))
        pick = 1;
    else if ((d >= 0.0 && b <= c) || (d <= 0.0 && b >= c))
        pick = 2;
    const double f = pick == 0 ? (c - a) / d : 0.0;
    auto blend = [&](double first, double second) {
        return pick == 1 ? first : pick == 2 ? second : first + (second - first) * f;
    };
    for (gCoil_Tube& t : tubes)
        for (gCoil_Segment& g : t.segments) {
            g.boundaryT = blend(g.storedBoundary1[0], g.storedBoundary2[0]);
            g.boundarySecond = blend(g.storedBoundary1[1], g.storedBoundary2[1]);
            g.airFlowWeight = blend(g.storedWeight1, g.storedWeight2);
        }
    return 0;
}

void gCoil::ClearFrost()
{
    for (gCoil_Tube& t : tubes)
        for (gCoil_Segment& g : t.segments) {
            g.frost[0] = g.frost[1] = 0.0;
            g.frostFlag = 0;
            for (gCoil_Port& p : g.ports) {
                p.frost[0] = p.frost[1] = 0.0;
                p.frostFlag = 0;
            }
        }
}

namespace {

// Frost mass and its previous value over one step: the water the air lost
// freezes on a surface whose refrigerant enters below 1 C; a warmer surface
// sheds its frost at once.
void FrostStep(double* frost, std::uint8_t& flag, double T, double Win, double Wout, double airFlow, double dt)
{
    if (T < 1.0) {
        frost[1] = frost[0];
        frost[0] += (Win - Wout) * airFlow * dt;
    } else {
        frost[0] = 0.0;
        frost[1] = 0.0;
    }
    flag = 0;
}

}  // namespace

int gCoil::AccumulatFrost(double dt)
{
    for (gCoil_Tube& t : tubes)
        for (gCoil_Segment& g : t.segments) {
            const TXP in = kFluid.State(g.refIn.P, g.refIn.H);
            if (HXErrLog.ErrFlag != 0) {
                HXErrLog.RaiseError("AccumulatFrost", "TXPin");
                return -1;
            }
            const double airFlow = g.airMassFlux * geometry.minFlowAreaPerSegment;
            FrostStep(g.frost, g.frostFlag, in.T, g.airInW, g.airOutW, airFlow, dt);
            for (gCoil_Port& p : g.ports) FrostStep(p.frost, p.frostFlag, in.T, p.airInW, p.airOutW, airFlow, dt);
        }
    return 0;
}
