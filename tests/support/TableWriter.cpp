/*
 * Evaluates functions at given points and writes the resulting rows as text or as raw doubles.
 * Tabulate1d and Tabulate2d put the arguments first in each row and the function values after
 * them; both writers accept the same TableRows, so one set of rows can give a matching pair of
 * files.
 */
#include "tests/support/TableWriter.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace miratest {

TableRows Tabulate1d(const std::vector<double>& xs, const std::vector<std::function<double(double)>>& columns)
{
    TableRows rows;
    for (double x : xs) {
        std::vector<double> row{x};
        for (const auto& f : columns) row.push_back(f(x));
        rows.push_back(row);
    }
    return rows;
}

TableRows Tabulate2d(const std::vector<TableBlock>& blocks,
                     const std::vector<std::function<double(double, double)>>& columns)
{
    TableRows rows;
    // x2 varies fastest, and blocks may have x2 lists of different lengths.
    for (const auto& block : blocks)
        for (double x2 : block.x2) {
            std::vector<double> row{block.x1, x2};
            for (const auto& f : columns) row.push_back(f(block.x1, x2));
            rows.push_back(row);
        }
    return rows;
}

void WriteTextTable(const std::filesystem::path& path, const TableRows& rows, const std::string& separator)
{
    std::ofstream out(path, std::ios::binary);
    char buffer[64];
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out << separator;
            // The longest result has 24 characters, so the buffer has ample room.
            std::snprintf(buffer, sizeof buffer, "%.17g", row[c]);
            out << buffer;
        }
        out << '\n';
    }
}

void WriteBinaryTable(const std::filesystem::path& path, const TableRows& rows)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto& row : rows)
        for (double v : row) {
            const auto bits = std::bit_cast<std::uint64_t>(v);
            char bytes[8];
            // Shifting fixes the byte order whatever the machine's own: 1.0 becomes six zero
            // bytes, then F0 and 3F.
            for (int b = 0; b < 8; ++b) bytes[b] = static_cast<char>((bits >> (8 * b)) & 0xffu);
            out.write(bytes, 8);
        }
}

}  // namespace miratest
