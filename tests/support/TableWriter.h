#pragma once
// Writes property tables from analytic data for the table tests: the text
// form (one row per line) and the binary form (row-major little-endian
// doubles, no header) that the table loaders read.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace miratest {

using TableRows = std::vector<std::vector<double>>;

// Rows {x, f0(x), f1(x), ...} for every x.
TableRows Tabulate1d(const std::vector<double>& xs, const std::vector<std::function<double(double)>>& columns);

// One block per x1: rows {x1, x2, f0(x1, x2), ...} for every x2 of that block.
struct TableBlock {
    double x1 = 0.0;
    std::vector<double> x2;
};
TableRows Tabulate2d(const std::vector<TableBlock>& blocks,
                     const std::vector<std::function<double(double, double)>>& columns);

// Numbers written with 17 significant digits, so that text and binary tables
// hold the same doubles.
void WriteTextTable(const std::filesystem::path& path, const TableRows& rows, const std::string& separator = "\t");
void WriteBinaryTable(const std::filesystem::path& path, const TableRows& rows);

}  // namespace miratest
