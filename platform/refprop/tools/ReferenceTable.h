#pragma once
// The reference property tables the development tools measure against:
// tab-separated, '#' comment lines and blank lines skipped, a header line
// naming the columns, then rows of numbers.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rptools {

struct ReferenceTable {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;
    // The index of a column, -1 when there is none.
    int col(const std::string& name) const {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == name) return static_cast<int>(i);
        return -1;
    }
};

// Reads `path` into `t`. A row whose width differs from the header's fails
// the read, or is skipped with `skipRagged`. False also for a missing file
// or one without a header.
inline bool ReadReferenceTable(const std::string& path, ReferenceTable& t, bool skipRagged = false) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        std::vector<std::string> words;
        for (std::string w; std::getline(ss, w, '\t');) words.push_back(w);
        if (t.columns.empty()) {
            t.columns = words;
            continue;
        }
        if (words.size() != t.columns.size()) {
            if (skipRagged) continue;
            return false;
        }
        std::vector<double> row;
        for (const auto& w : words) row.push_back(std::strtod(w.c_str(), nullptr));
        t.rows.push_back(row);
    }
    return !t.columns.empty();
}

}  // namespace rptools
