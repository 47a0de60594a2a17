/*
 * Parses the text line by line, cuts each line at the separators and appends every non-blank piece
 * to one byte string in memory as eight bytes. The output file is opened only after the whole text
 * has been accepted, so a bad piece cannot leave a half-written table. Order is all that places a
 * number in the table, so skipping, adding or reordering a value shifts everything after it.
 */
#include "properties/tables/TableConvert.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "properties/tables/Spline1d.h"

namespace {

bool IsSeparator(char c) { return c == ',' || c == ';' || c == '\t' || c == '!' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\v' || c == '\f'; }

// The piece as one number, blanks around it allowed; false when it is not.
bool PieceNumber(const char* first, const char* last, double& value)
{
    while (first < last && IsBlank(*first)) ++first;
    while (last > first && IsBlank(last[-1])) --last;
    // from_chars takes no '+' sign; the C reader does.
    if (last - first > 1 && *first == '+' && (std::isdigit(static_cast<unsigned char>(first[1])) || first[1] == '.'))
        ++first;
    // from_chars ignores the locale, so the decimal sign is a point everywhere. Comparing ptr with
    // last refuses a piece such as "1.5abc", of which only "1.5" is read, and ec refuses a value
    // out of range such as "1e999".
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == last;
}

void AppendLittleEndian(std::string& out, double value)
{
    // Shifting the bits, rather than copying memory, gives the same file whatever the byte order
    // of the machine: 1.0 is written as six zero bytes, then F0 and 3F.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int b = 0; b < 8; ++b) out.push_back(static_cast<char>((bits >> (8 * b)) & 0xffu));
}

}  // namespace

bool ConvertTableToBinary(const std::filesystem::path& textName, const std::filesystem::path& binaryName)
{
    static const char* const kWhere = "ConvertTableToBinary";
    std::string bytes;
    try {
        std::ifstream in(textName, std::ios::binary);
        if (!in) return false;
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            std::size_t start = 0;
            // The last piece ends at line.size(), which sets start one past it and ends the loop.
            // Blank pieces are skipped without error, so "1,,2" gives two numbers, not three.
            while (start <= line.size()) {
                std::size_t end = start;
                while (end < line.size() && !IsSeparator(line[end])) ++end;
                const char* first = line.data() + start;
                const char* last = line.data() + end;
                bool blank = true;
                for (const char* c = first; c < last; ++c)
                    if (!IsBlank(*c)) blank = false;
                if (!blank) {
                    double value = 0.0;
                    if (!PieceNumber(first, last, value)) {
                        HXErrLog.RaiseError(kWhere,
                                            TableFile::Format("'%s' in line %d of %s is not a number",
                                                              std::string(first, last).c_str(), lineNo,
                                                              textName.string().c_str()));
                        // No table at all rather than an old or a shifted one.
                        std::error_code ec;
                        std::filesystem::remove(binaryName, ec);
                        return false;
                    }
                    AppendLittleEndian(bytes, value);
                }
                start = end + 1;
            }
        }
    } catch (const std::exception&) {
        HXErrLog.RaiseError(kWhere, TableFile::Format("cannot read %s", textName.string().c_str()));
        return false;
    }

    std::ofstream out(binaryName, std::ios::binary | std::ios::trunc);
    if (!out) {
        HXErrLog.RaiseError(kWhere, TableFile::Format("cannot create %s", binaryName.string().c_str()));
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the disk only at the close, so the stream is tested after it.
    out.close();
    if (!out) {
        std::error_code ec;
        std::filesystem::remove(binaryName, ec);
        HXErrLog.RaiseError(kWhere, TableFile::Format("cannot write %s", binaryName.string().c_str()));
        return false;
    }
    return true;
}
