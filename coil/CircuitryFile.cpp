// Circuitry files: the keyed and the positional text layouts and the binary
// rows of 500 doubles.
//
// Values come from file text through the engine's scanners, so an id or a
// count is whatever the file says; nothing read here is used as an index
// before CheckCircuitry has seen it (the 'J' record links its circuits only
// after a bounds test of its own).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/ErrLog.h"
#include "base/FileFailures.h"
#include "base/TextReaders.h"
#include "base/TokenReader.h"
#include "base/UnitConstants.h"
#include "coil/gCoil.h"

namespace {

constexpr const char* kFileWhere = "StructCond::StructCond";
constexpr const char* kNotFound = "File not found";
constexpr const char* kInputWrong = "File Input Wrong";
constexpr int kMaxRecordLines = 9999;
constexpr int kBinaryRowValues = 500;
constexpr std::size_t kBinaryRowBytes = kBinaryRowValues * 8;
constexpr int kMinBinaryRows = 16;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Names written on Windows separate folders with '\'.
std::string PortableName(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

FileHandle OpenCircuitry(const std::string& name)
{
    FileHandle f(std::fopen(name.c_str(), "rb"));
    if (!f && name.find('\\') != std::string::npos) f.reset(std::fopen(PortableName(name).c_str(), "rb"));
    return f;
}

// One whole line, however long. A '\r' before the line end is dropped; the
// '\n' is kept, because the cursor scanners take a number only when some
// character follows it. False at the end of the file when nothing was read.
bool ReadWholeLine(std::FILE* f, std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line += '\n';
            return true;
        }
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

void SkipLines(std::FILE* f, int n)
{
    std::string line;
    for (int i = 0; i < n; ++i) ReadWholeLine(f, line);
}

// The key of a record line: the first character of its first token, tokens
// separated by ',', ';', tab or blank; 0 for a line without one. `rest`
// becomes the text after the key character.
char LineKey(const std::string& line, const char*& rest)
{
    std::size_t i = line.find_first_not_of(",; \t");
    if (i == std::string::npos || line[i] == '\n') return 0;
    rest = line.c_str() + i + 1;
    return line[i];
}

// The items of a list field, separated by ';' or '>'. An item that is no
// number repeats the previous one (`first` for a first item).
std::vector<int> ListItems(const std::string& field, int first)
{
    std::vector<int> items;
    TokenReader reader(field);
    std::string item;
    int previous = first;
    while (reader.Next(item, ";>")) {
        int value = previous;
        if (!ParseInt(item, value)) value = previous;
        items.push_back(value);
        previous = value;
    }
    return items;
}

// Cursor scans into a field; a number that is missing or unreadable leaves
// the field as it is.
void Scan(const char*& cursor, int& field)
{
    ScanNextInt(cursor, field);
}
void Scan(const char*& cursor, double& field)
{
    ScanNextDouble(cursor, field);
}
template <typename... Fields>
void ScanAll(const char*& cursor, Fields&... fields)
{
    (Scan(cursor, fields), ...);
}

// A list count of a positional line; false for a count no list can have.
bool ListCountFits(int count)
{
    return count >= 0 && count <= kMaxCoilElements;
}

// n ids of a positional line. An id the line does not give (it ends first,
// or the number is unreadable) reads as kUnreadId and fails the check.
std::vector<int> ScanIds(const char*& cursor, int n)
{
    std::vector<int> ids(static_cast<std::size_t>(n), kUnreadId);
    for (int& id : ids) ScanNextInt(cursor, id);
    return ids;
}

void ScanRestriction(const char*& cursor, gCoil_FlowRestriction& r)
{
    // Diameter, length, coefficient, fixed drop: not the record's own order.
    ScanAll(cursor, r.diameter, r.length, r.dropCoefficient, r.fixedDrop);
}

// The failure rows of a malformed input: what is wrong, then the reader's
// own row.
int InputWrong(const std::string& where, const std::string& fault)
{
    if (!fault.empty()) HXErrLog.RaiseWarning(where, fault);
    HXErrLog.RaiseError(kFileWhere, kInputWrong);
    return 1;
}

// The binary rows of a file, decoded from little-endian doubles.
class BinaryRows {
public:
    explicit BinaryRows(std::vector<double> values) : values_(std::move(values)) {}
    int Count() const { return static_cast<int>(values_.size() / kBinaryRowValues); }
    double At(int row, int position) const
    {
        return values_[static_cast<std::size_t>(row) * kBinaryRowValues + static_cast<std::size_t>(position)];
    }
    int IntAt(int row, int position) const { return TruncatedId(At(row, position)); }

private:
    std::vector<double> values_;
};

double LittleEndianDouble(const unsigned char* bytes)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
    return std::bit_cast<double>(bits);
}

}  // namespace

// ---- Keyed records ----

int gCoil::ReadCoilRecord(const char* text)
{
    TokenReader reader(text != nullptr ? text : "");
    int listOrder = 1;
    int* fields[9] = {nullptr, &tubeRows, nullptr, &segmentsPerTube, &circuitCount, &junctionCount, &tubeCount,
                      &listOrder, &sectionCount};
    std::string token;
    for (int* field : fields) {
        if (!reader.Next(token, ",;\t!\n")) break;
        int value = 0;
        if (field != nullptr && ParseInt(token, value)) *field = value;
    }
    headerValues[0] = 1.0;
    headerValues[1] = 5.0;
    return listOrder;
}

int gCoil::ReadJunctionRecord(int listOrder, int junction, const char* text)
{
    if (junction < 0 || junction >= static_cast<int>(junctions.size())) return -1;
    TokenReader reader(text != nullptr ? text : "");
    std::string fields[4];
    int present = 0;
    while (present < 4 && reader.Next(fields[present], ",\t!\n")) ++present;

    const std::vector<int> first = present >= 2 ? ListItems(fields[1], -1) : std::vector<int>{};
    const std::vector<int> second = present >= 3 ? ListItems(fields[2], -1) : std::vector<int>{};
    gCoil_Junction& j = junctions[junction];
    j.inflow = listOrder == 1 ? first : second;
    j.outflow = listOrder == 1 ? second : first;
    j.inflowCount = static_cast<int>(j.inflow.size());
    j.outflowCount = static_cast<int>(j.outflow.size());
    j.section = 0;
    if (present >= 4) ParseInt(fields[3], j.section);
    j.index = junction;
    j.refrigerantCode = -256;
    j.headerDiameter = j.headerLength = j.fixedHeaderDrop = j.headerDropCoefficient = kUnsetValue;

    // Inflow circuits end here, outflow circuits start here. Items below 0
    // are markers; items beyond the circuit list are kept for the check to
    // refuse and link nothing.
    int result = 0;
    const auto link = [&](const std::vector<int>& list, int gCoil_Circuit::*end) {
        for (int c : list) {
            if (c < 0) continue;
            if (c >= static_cast<int>(circuits.size())) result = -1;
            else circuits[c].*end = junction;
        }
    };
    link(j.inflow, &gCoil_Circuit::outletJunction);
    link(j.outflow, &gCoil_Circuit::inletJunction);
    return result;
}

int gCoil::ReadCircuitRecord(int circuit, const char* text)
{
    if (circuit < 0 || circuit >= static_cast<int>(circuits.size())) return -1;
    TokenReader reader(text != nullptr ? text : "");
    std::string fields[4];
    int present = 0;
    while (present < 4 && reader.Next(fields[present], ",\t!\n")) ++present;

    gCoil_Circuit& c = circuits[circuit];
    c.index = circuit;
    c.equalLinked = 0;
    c.equalNumber = -1;
    if (present >= 2 && !ParseInt(fields[1], c.equalNumber)) c.equalNumber = -1;
    c.flowFraction = 0.0;
    if (present >= 3 && !ParseDouble(fields[2], c.flowFraction)) c.flowFraction = 0.0;
    c.storedEqualNumber = c.equalNumber;
    c.storedFlowFraction = c.flowFraction;
    c.tubes = present >= 4 ? ListItems(fields[3], 0) : std::vector<int>{};
    c.tubeCount = static_cast<int>(c.tubes.size());
    c.spareInt = 0;
    for (double& f : c.factors) f = kUnsetValue;
    c.inletRestriction = c.outletRestriction = gCoil_FlowRestriction{};
    for (double& g : c.givenInlet) g = kUnsetValue;
    return 0;
}

void gCoil::ReadOptionRecord(const char* text)
{
    TokenReader reader(text != nullptr ? text : "");
    std::string token;
    const char* separators = ",;\t!\n";
    // Option characters 1 and 2 are read and not used; the third announces
    // the fin data with 'F'.
    for (int i = 0; i < 3; ++i) {
        if (!reader.Next(token, separators)) return;
    }
    if (token.empty() || token[0] != 'F') return;
    if (!reader.Next(token, separators)) return;
    ParseInt(token, finCodeOverride);
    for (int i = 0; i < 5; ++i) {
        if (!reader.Next(token, separators)) return;
        double value = 0.0;
        if (!ParseDouble(token, value)) continue;
        // Fin dimensions below 1 are inches; wave counts and the like are not.
        overrideFin[i] = value < 1.0 ? value * units::exact::kMPerIn : value;
    }
}

// ---- Text files ----

namespace {

// The positional element lines: eight header values, then a heading and one
// line per junction, a heading and one line per circuit. False, with a
// warning row that names it, for a count no list can have.
bool ReadPositionalElements(gCoil& coil, std::FILE* f)
{
    const auto fault = [](const std::string& what) {
        HXErrLog.RaiseWarning("gCoil::BuildwithFile", what);
        return false;
    };
    coil.sectionCount = TruncatedId(ReadNextDouble(f));
    coil.junctionCount = TruncatedId(ReadNextDouble(f));
    coil.circuitCount = TruncatedId(ReadNextDouble(f));
    coil.tubeRows = TruncatedId(ReadNextDouble(f));
    coil.tubeCount = TruncatedId(ReadNextDouble(f));
    coil.segmentsPerTube = TruncatedId(ReadNextDouble(f));
    coil.headerValues[0] = ReadNextDouble(f);
    coil.headerValues[1] = ReadNextDouble(f);
    if (!coil.CreateElements()) return false;

    std::string line;
    SkipLines(f, 1);
    for (std::size_t i = 0; i < coil.junctions.size(); ++i) {
        gCoil_Junction& j = coil.junctions[i];
        ReadWholeLine(f, line);
        const char* cursor = line.c_str();
        ScanAll(cursor, j.index, j.section, j.refrigerantCode, j.headerDiameter, j.headerLength,
                j.headerDropCoefficient, j.fixedHeaderDrop, j.inflowCount, j.outflowCount);
        if (!ListCountFits(j.inflowCount) || !ListCountFits(j.outflowCount))
            return fault("junction " + std::to_string(i) + ": list counts");
        j.inflow = ScanIds(cursor, j.inflowCount);
        j.outflow = ScanIds(cursor, j.outflowCount);
    }
    SkipLines(f, 1);
    for (std::size_t i = 0; i < coil.circuits.size(); ++i) {
        gCoil_Circuit& c = coil.circuits[i];
        ReadWholeLine(f, line);
        const char* cursor = line.c_str();
        ScanAll(cursor, c.index, c.equalNumber, c.flowFraction, c.spareInt, c.factors[0], c.factors[1],
                c.factors[2], c.factors[3]);
        ScanRestriction(cursor, c.inletRestriction);
        ScanRestriction(cursor, c.outletRestriction);
        ScanAll(cursor, c.givenInlet[0], c.givenInlet[1], c.givenInlet[2], c.inletJunction, c.outletJunction,
                c.tubeCount);
        if (!ListCountFits(c.tubeCount)) return fault("circuit " + std::to_string(i) + ": tube count");
        c.tubes = ScanIds(cursor, c.tubeCount);
        c.storedEqualNumber = c.equalNumber;
        c.storedFlowFraction = c.flowFraction;
        c.equalLinked = 0;
    }
    return true;
}

// Two heading lines, then one line per tube, each followed by one line per
// segment when its per-segment flag is -1.
void ReadTubeBlock(gCoil& coil, std::FILE* f)
{
    std::string line;
    SkipLines(f, 2);
    for (gCoil_Tube& t : coil.tubes) {
        t.segments.assign(static_cast<std::size_t>(std::max(coil.segmentsPerTube, 0)), gCoil_Segment{});
        ReadWholeLine(f, line);
        const char* cursor = line.c_str();
        int index = t.index, row = t.row, previous = t.previousTube, up0 = t.upstream[0], up1 = t.upstream[1];
        int direction = t.direction, perSegment = t.perSegmentData;
        double weight = 0.0, T = 0.0, second = 0.0;
        ScanAll(cursor, index, row, previous, up0, up1, direction, perSegment, weight, T, second);
        t.LetLayout(index, row, previous, up0, up1, direction, perSegment);
        for (gCoil_Segment& s : t.segments) {
            if (perSegment == -1) {
                ReadWholeLine(f, line);
                cursor = line.c_str();
                weight = T = second = 0.0;
                ScanAll(cursor, weight, T, second);
            }
            s.LetAirData(weight, T, second);
        }
    }
}

}  // namespace

int gCoil::BuildwithFile()
{
    if (circuitryFile.find(".bin") != std::string::npos) return BuildwithBinary();
    try {
        FileHandle file = OpenCircuitry(circuitryFile);
        if (!file) {
            HXErrLog.RaiseError(kFileWhere, kNotFound);
            return 1;
        }
        std::FILE* f = file.get();

        // Record lines, up to the '#' line.
        int listOrder = -1;
        int nextJunction = 0;
        int nextCircuit = 0;
        bool coilRecordSeen = false;
        std::string line;
        for (int n = 1; n <= kMaxRecordLines && ReadWholeLine(f, line); ++n) {
            const char* rest = nullptr;
            const char key = LineKey(line, rest);
            const std::string at = "line " + std::to_string(n) + ": ";
            if (key == 'G') {
                // A second one would recreate the elements and silently drop
                // the records read before it.
                if (coilRecordSeen) return InputWrong("gCoil::BuildwithFile", at + "a second 'G' record");
                coilRecordSeen = true;
                listOrder = ReadCoilRecord(rest);
                if (listOrder >= 0 && !CreateElements()) return InputWrong("gCoil::BuildwithFile", "");
            } else if (key == 'J') {
                if (nextJunction >= static_cast<int>(junctions.size()))
                    return InputWrong("gCoil::BuildwithFile",
                                      at + "'J' record beyond the junction count or before the 'G' record");
                if (ReadJunctionRecord(listOrder, nextJunction, rest) != 0)
                    return InputWrong("gCoil::BuildwithFile", at + "circuit id beyond the circuit count");
                ++nextJunction;
            } else if (key == 'C') {
                if (nextCircuit >= static_cast<int>(circuits.size()))
                    return InputWrong("gCoil::BuildwithFile",
                                      at + "'C' record beyond the circuit count or before the 'G' record");
                ReadCircuitRecord(nextCircuit, rest);
                ++nextCircuit;
            } else if (key == '#') {
                ReadOptionRecord(rest);
                break;
            }
        }

        if (listOrder < 0 && !ReadPositionalElements(*this, f)) return InputWrong("gCoil::BuildwithFile", "");
        ReadTubeBlock(*this, f);
        if (TruncatedId(ReadNextDouble(f)) != kCircuitryEndMarker) {
            HXErrLog.RaiseError(kFileWhere, kInputWrong);
            return 1;
        }
        file.reset();

        if (!CheckCircuitry(kFileWhere, kInputWrong)) return 1;
        if (listOrder >= 0 && listOrder != 1) {
            // The records were written against the stored flow direction:
            // reverse the tube lists and exchange the restrictions, keeping
            // the junctions the 'J' records gave.
            for (gCoil_Circuit& c : circuits) {
                c.SaveEnds();
                c.storedOutletJunction = c.inletJunction;
                c.storedInletJunction = c.outletJunction;
                c.ReverseEnds();
            }
        }
        AssignCircuitSections();
        return CompleteBuild("gCoil::BuildwithFile");
    } catch (const std::exception& e) {
        HXErrLog.RaiseError("gCoil::BuildwithFile", TryCatchText("reading the circuitry file " + circuitryFile, e));
        return 1;
    }
}

// ---- Binary files ----

int gCoil::BuildwithBinary()
{
    try {
        std::string name = circuitryFile;
        std::ifstream in(name, std::ios::binary);
        if (!in && name.find('\\') != std::string::npos) {
            name = PortableName(name);
            in.open(name, std::ios::binary);
        }
        if (!in) {
            HXErrLog.RaiseError(kFileWhere, kNotFound);
            return 1;
        }
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(name, ec);
        const std::uintmax_t rowCount = ec ? 0 : size / kBinaryRowBytes;
        if (rowCount < static_cast<std::uintmax_t>(kMinBinaryRows)) {
            HXErrLog.RaiseError("gCoil::BuildwithBinary()", "no data");
            return 1;
        }
        if (rowCount > static_cast<std::uintmax_t>(std::numeric_limits<int>::max() / kBinaryRowValues))
            return InputWrong("gCoil::BuildwithBinary", "too many rows");
        std::vector<unsigned char> bytes(static_cast<std::size_t>(rowCount) * kBinaryRowBytes);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
            return InputWrong("gCoil::BuildwithBinary", "rows could not be read");
        in.close();
        std::vector<double> values(bytes.size() / 8);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = LittleEndianDouble(&bytes[i * 8]);
        const BinaryRows rows(std::move(values));

        sectionCount = rows.IntAt(1, 0);
        junctionCount = rows.IntAt(2, 0);
        circuitCount = rows.IntAt(3, 0);
        tubeRows = rows.IntAt(4, 0);
        tubeCount = rows.IntAt(5, 0);
        segmentsPerTube = rows.IntAt(6, 0);
        headerValues[0] = rows.At(7, 0);
        headerValues[1] = rows.At(8, 0);
        if (!CreateElements()) return InputWrong("gCoil::BuildwithBinary", "");

        // A list that would run past the row's last position, or a row
        // beyond the file's last one, refuses the file.
        const auto listFits = [](int start, int a, int b) {
            return ListCountFits(a) && ListCountFits(b) && start + a + b <= kBinaryRowValues;
        };
        const auto ids = [&](int row, int start, int n) {
            std::vector<int> list(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) list[k] = rows.IntAt(row, start + k);
            return list;
        };
        int row = 10;
        for (std::size_t i = 0; i < junctions.size(); ++i, ++row) {
            if (row >= rows.Count()) return InputWrong("gCoil::BuildwithBinary", "rows end in the junctions");
            gCoil_Junction& j = junctions[i];
            j.index = rows.IntAt(row, 0);
            j.section = rows.IntAt(row, 1);
            j.refrigerantCode = rows.IntAt(row, 2);
            j.headerDiameter = rows.At(row, 3);
            j.headerLength = rows.At(row, 4);
            j.headerDropCoefficient = rows.At(row, 5);
            j.fixedHeaderDrop = rows.At(row, 6);
            j.inflowCount = rows.IntAt(row, 7);
            j.outflowCount = rows.IntAt(row, 8);
            if (!listFits(9, j.inflowCount, j.outflowCount))
                return InputWrong("gCoil::BuildwithBinary",
                                  "junction " + std::to_string(i) + ": lists run past the row");
            j.inflow = ids(row, 9, j.inflowCount);
            j.outflow = ids(row, 9 + j.inflowCount, j.outflowCount);
        }
        ++row;
        for (std::size_t i = 0; i < circuits.size(); ++i, ++row) {
            if (row >= rows.Count()) return InputWrong("gCoil::BuildwithBinary", "rows end in the circuits");
            gCoil_Circuit& c = circuits[i];
            c.index = rows.IntAt(row, 0);
            c.equalNumber = c.storedEqualNumber = rows.IntAt(row, 1);
            c.flowFraction = c.storedFlowFraction = rows.At(row, 2);
            c.spareInt = rows.IntAt(row, 3);
            for (int k = 0; k < 4; ++k) c.factors[k] = rows.At(row, 4 + k);
            for (auto [r, start] : {std::pair{&c.inletRestriction, 8}, std::pair{&c.outletRestriction, 12}}) {
                r->diameter = rows.At(row, start);
                r->length = rows.At(row, start + 1);
                r->dropCoefficient = rows.At(row, start + 2);
                r->fixedDrop = rows.At(row, start + 3);
            }
            for (int k = 0; k < 3; ++k) c.givenInlet[k] = rows.At(row, 16 + k);
            c.inletJunction = rows.IntAt(row, 19);
            c.outletJunction = rows.IntAt(row, 20);
            c.tubeCount = rows.IntAt(row, 21);
            if (!listFits(22, c.tubeCount, 0))
                return InputWrong("gCoil::BuildwithBinary",
                                  "circuit " + std::to_string(i) + ": tube list runs past the row");
            c.tubes = ids(row, 22, c.tubeCount);
            c.equalLinked = 0;
        }
        row += 2;
        for (std::size_t i = 0; i < tubes.size(); ++i) {
            if (row >= rows.Count()) return InputWrong("gCoil::BuildwithBinary", "rows end in the tubes");
            gCoil_Tube& t = tubes[i];
            t.segments.assign(static_cast<std::size_t>(segmentsPerTube), gCoil_Segment{});
            t.LetLayout(rows.IntAt(row, 0), rows.IntAt(row, 1), rows.IntAt(row, 2), rows.IntAt(row, 3),
                        rows.IntAt(row, 4), rows.IntAt(row, 5), rows.IntAt(row, 6));
            const int tubeRow = row++;
            for (gCoil_Segment& s : t.segments) {
                if (t.perSegmentData != -1) {
                    s.LetAirData(rows.At(tubeRow, 7), rows.At(tubeRow, 8), rows.At(tubeRow, 9));
                    continue;
                }
                if (row >= rows.Count()) return InputWrong("gCoil::BuildwithBinary", "rows end in the segments");
                s.LetAirData(rows.At(row, 0), rows.At(row, 1), rows.At(row, 2));
                ++row;
            }
        }
        if (row >= rows.Count() || rows.IntAt(row, 0) != kCircuitryEndMarker) {
            HXErrLog.RaiseError(kFileWhere, kInputWrong);
            return 1;
        }
        if (!CheckCircuitry(kFileWhere, kInputWrong)) return 1;
        AssignCircuitSections();
        return CompleteBuild("gCoil::BuildwithBinary");
    } catch (const std::exception& e) {
        HXErrLog.RaiseError("gCoil::BuildwithBinary", TryCatchText("reading the circuitry file " + circuitryFile, e));
        return 1;
    }
}
