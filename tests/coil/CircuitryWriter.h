#pragma once
// Test helpers for circuitry files: the binary form of a coil written from
// its positional text description, and a text dump of a built coil that two
// builds of the same coil must share.

#include <filesystem>
#include <string>
#include <vector>

#include "coil/gCoil.h"

namespace coiltest {

// The rows of 500 doubles of the binary form of a positional circuitry text:
// row 0 and row 9 empty, the eight header values at position 0 of rows 1 to
// 8, one row per junction line from row 10, an empty row, one row per
// circuit line, two empty rows, one row per tube line and per segment line,
// and the end marker row. Each line's numbers fill its row from position 0.
std::vector<std::vector<double>> BinaryRowsFromPositional(const std::string& text);

// Writes rows as little-endian doubles, 500 per row, and `extraBytes` zero
// bytes after them.
void WriteBinaryRows(const std::filesystem::path& path, const std::vector<std::vector<double>>& rows,
                     std::size_t extraBytes = 0);

// A coil with its elements created from the counts and every tube given its
// segments, for filling by hand.
gCoil CoilWithElements(int sections, int junctions, int circuits, int tubes, int segments = 1);

// A junction's lists with their counts.
void SetLists(gCoil_Junction& j, std::vector<int> inflow, std::vector<int> outflow);

// Every element field a circuitry reader writes, one line per element.
std::string DumpElements(const gCoil& coil);

}  // namespace coiltest
