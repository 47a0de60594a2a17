/*
 * Turns a positional circuitry text into rows of 500 doubles, writes such rows as a binary file,
 * and builds and prints coils for comparison. The text is split into lines and read front to back
 * with one cursor, so the reading steps must keep the order of the text. The resulting rows can go
 * straight to WriteBinaryRows. CoilWithElements and SetLists make a coil by hand, and DumpElements
 * turns a coil into text through the two Put overloads, so that two coils can be compared as
 * strings. The functions share no state.
 */
#include "CircuitryWriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace coiltest {

namespace {

// The numbers of a line, each a run that strtod reads; other text separates.
std::vector<double> LineNumbers(const std::string& line)
{
    // Reads "3,4;x5" as 3, 4 and 5. The scan moves forward on each pass, by the length of a number
    // or by one character, so it ends at the terminating null. An empty line gives an empty list.
    std::vector<double> out;
    const char* p = line.c_str();
    while (*p != '\0') {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end != p) {
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

// Tells a value line from a heading: strtod leaves end at p when nothing converts, so blank lines
// and lines that start with a word give false.
bool BeginsWithNumber(const std::string& line)
{
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    std::strtod(p, &end);
    return end != p;
}

}  // namespace

std::vector<std::vector<double>> BinaryRowsFromPositional(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    const auto isOptionLine = [](const std::string& l) {
        // Separators before the '#' are passed over, so ",; # options" counts as an option line. A
        // line of separators alone gives npos and does not count.
        const std::size_t k = l.find_first_not_of(",; \t");
        return k != std::string::npos && l[k] == '#';
    };
    std::size_t i = 0;
    while (i < lines.size() && !isOptionLine(lines[i])) ++i;
    if (i == lines.size()) throw std::runtime_error("no '#' line");
    ++i;
    // Passes over lines that do not begin with a number, then takes the first number only: "12
    // junctions 3" gives 12. The test on the line's beginning ensures that at(0) finds an element.
    const auto nextValue = [&]() {
        while (i < lines.size() && !BeginsWithNumber(lines[i])) ++i;
        if (i == lines.size()) throw std::runtime_error("header value missing");
        return LineNumbers(lines[i++]).at(0);
    };
    // Unlike nextValue this takes the very next line, whatever it holds; a line without numbers
    // becomes an all-zero row.
    const auto nextLine = [&]() {
        if (i == lines.size()) throw std::runtime_error("element line missing");
        return LineNumbers(lines[i++]);
    };
    // Numbers past the 500th are dropped and a short list is padded with zeros, so row({}) is the
    // empty separator row.
    const auto row = [](const std::vector<double>& values) {
        std::vector<double> r(500, 0.0);
        for (std::size_t k = 0; k < values.size() && k < 500; ++k) r[k] = values[k];
        return r;
    };
    std::vector<std::vector<double>> rows(10, std::vector<double>(500, 0.0));
    double header[8];
    for (int k = 0; k < 8; ++k) header[k] = nextValue();
    // Header value k goes to row 1 + k, which leaves rows 0 and 9 zero. With 2 junctions and 3
    // circuits, the junctions take rows 10 and 11, the circuits rows 13 to 15, and the tubes start
    // at row 18.
    for (int k = 0; k < 8; ++k) rows[1 + k][0] = header[k];
    const int junctions = static_cast<int>(header[1]);
    const int circuits = static_cast<int>(header[2]);
    const int tubes = static_cast<int>(header[4]);
    const int segments = static_cast<int>(header[5]);
    // nextLine skips nothing, so the heading has to be stepped over by hand; otherwise it would be
    // read as the first junction.
    ++i;  // heading
    for (int k = 0; k < junctions; ++k) rows.push_back(row(nextLine()));
    rows.push_back(row({}));
    ++i;  // heading
    for (int k = 0; k < circuits; ++k) rows.push_back(row(nextLine()));
    rows.push_back(row({}));
    rows.push_back(row({}));
    i += 2;  // headings
    for (int k = 0; k < tubes; ++k) {
        const std::vector<double> tube = nextLine();
        rows.push_back(row(tube));
        // A seventh number of -1 says that segment lines follow this tube. The size test comes
        // first because a tube line may hold fewer than seven numbers.
        if (tube.size() > 6 && tube[6] == -1.0)
            for (int s = 0; s < segments; ++s) rows.push_back(row(nextLine()));
    }
    rows.push_back(row({nextValue()}));
    return rows;
}

// Writes 4000 bytes per row whatever the row's length: short rows are filled with zeros and longer
// ones are cut at 500.
void WriteBinaryRows(const std::filesystem::path& path, const std::vector<std::vector<double>>& rows,
                     std::size_t extraBytes)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::vector<double>& r : rows) {
        for (std::size_t k = 0; k < 500; ++k) {
            const double v = k < r.size() ? r[k] : 0.0;
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, 8);
            unsigned char bytes[8];
            // Shifting the bit pattern puts the low byte first on a host of either byte order: 1.0
            // is written as six zero bytes, then F0 and 3F.
            for (int b = 0; b < 8; ++b) bytes[b] = static_cast<unsigned char>(bits >> (8 * b));
            out.write(reinterpret_cast<const char*>(bytes), 8);
        }
    }
    const std::string tail(extraBytes, '\0');
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
}

// The counts must be set before CreateElements, which sizes the lists from them. It leaves the
// tubes without segments, so those are added afterwards. Refused counts throw.
gCoil CoilWithElements(int sections, int junctions, int circuits, int tubes, int segments)
{
    gCoil coil;
    coil.sectionCount = sections;
    coil.junctionCount = junctions;
    coil.circuitCount = circuits;
    coil.tubeCount = tubes;
    coil.segmentsPerTube = segments;
    if (!coil.CreateElements()) throw std::runtime_error("counts refused");
    for (gCoil_Tube& t : coil.tubes) t.segments.resize(static_cast<std::size_t>(segments));
    return coil;
}

// The counts are taken from the member lists after the moves, since the parameters no longer hold
// the data by then. The stored copies are not touched.
void SetLists(gCoil_Junction& j, std::vector<int> inflow, std::vector<int> outflow)
{
    j.inflow = std::move(inflow);
    j.outflow = std::move(outflow);
    j.inflowCount = static_cast<int>(j.inflow.size());
    j.outflowCount = static_cast<int>(j.outflow.size());
}

namespace {

void Put(std::ostream& o, const gCoil_FlowRestriction& r)
{
    o << " [" << r.diameter << ',' << r.length << ',' << r.fixedDrop << ',' << r.dropCoefficient << ']';
}
// The braces show where a list ends, and an empty list prints as " { }", so neighbouring lists
// cannot run together in a comparison.
void Put(std::ostream& o, const std::vector<int>& list)
{
    o << " {";
    for (int v : list) o << ' ' << v;
    o << " }";
}

}  // namespace

std::string DumpElements(const gCoil& c)
{
    std::ostringstream o;
    // Seventeen significant digits keep any two different finite doubles apart in the text, so
    // even a last-bit difference shows.
    o.precision(17);
    o << "coil sections " << c.sectionCount << " junctions " << c.junctionCount << " circuits " << c.circuitCount
      << " tubes " << c.tubeCount << " rows " << c.tubeRows << " segments " << c.segmentsPerTube << " headers "
      << c.headerValues[0] << ' ' << c.headerValues[1] << " front " << c.frontSegmentCount << ' '
      << c.frontWeightSum << " override " << c.finCodeOverride;
    for (double d : c.overrideFin) o << ' ' << d;
    // Only the lengths of the work lists are printed; a difference in their values does not show.
    // The same holds for the sections' balance lists and the segments' ports.
    o << " work " << c.sectionInletPressure.size() << ' ' << c.sectionOutletPressure.size() << ' '
      << c.sectionInletEnthalpy.size() << ' ' << c.rowAirFlux.size() << ' ' << c.circuitAirFlux.size() << ' '
      << c.circuitAirW.size() << ' ' << c.circuitAirH.size() << '\n';
    for (const gCoil_Section& s : c.sections) {
        o << "section " << s.index << " junctions " << s.junctionCount;
        Put(o, s.junctions);
        o << " balance " << s.balance[0].size() << ' ' << s.balance[1].size() << '\n';
    }
    for (const gCoil_Junction& j : c.junctions) {
        o << "junction " << j.index << " section " << j.section << " refr " << j.refrigerantCode << " header "
          << j.headerDiameter << ' ' << j.headerLength << ' ' << j.fixedHeaderDrop << ' ' << j.headerDropCoefficient
          << " in " << j.inflowCount;
        Put(o, j.inflow);
        o << " out " << j.outflowCount;
        Put(o, j.outflow);
        o << " stored " << j.storedInflowCount;
        Put(o, j.storedInflow);
        o << ' ' << j.storedOutflowCount;
        Put(o, j.storedOutflow);
        o << '\n';
    }
    for (const gCoil_Circuit& k : c.circuits) {
        o << "circuit " << k.index << " equal " << k.equalNumber << ' ' << k.storedEqualNumber << " fraction "
          << k.flowFraction << ' ' << k.storedFlowFraction << " tubes " << k.tubeCount;
        Put(o, k.tubes);
        Put(o, k.storedTubes);
        o << " ends " << k.inletJunction << ' ' << k.outletJunction << ' ' << k.storedInletJunction << ' '
          << k.storedOutletJunction << " section " << k.section << " spare " << k.spareInt << " linked "
          << int(k.equalLinked) << " given " << k.givenInlet[0] << ' ' << k.givenInlet[1] << ' ' << k.givenInlet[2]
          << " factors";
        for (double f : k.factors) o << ' ' << f;
        Put(o, k.inletRestriction);
        Put(o, k.outletRestriction);
        Put(o, k.storedInletRestriction);
        Put(o, k.storedOutletRestriction);
        o << '\n';
    }
    for (const gCoil_Tube& t : c.tubes) {
        o << "tube " << t.index << " row " << t.row << " previous " << t.previousTube << " up " << t.upstream[0]
          << ' ' << t.upstream[1] << " alt " << t.alternateUpstream[0] << ' ' << t.alternateUpstream[1]
          << " flag " << t.perSegmentData << " dir " << t.direction << ' ' << t.storedDirection << " section "
          << t.section << " segments " << t.segments.size() << '\n';
        for (const gCoil_Segment& s : t.segments)
            o << "  seg " << s.airMassFlux << ' ' << s.airFlowWeight << ' ' << s.airInT << ' ' << s.boundaryT << ' '
              << s.airInRH << ' ' << s.boundarySecond << ' ' << s.portCount << ' ' << s.ports.size() << '\n';
    }
    return o.str();
}

}  // namespace coiltest
