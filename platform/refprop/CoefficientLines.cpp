/*
 * Turns a text stream into word lists, one line per call, and converts single words to doubles,
 * reporting failure as false.
 */
#include "platform/refprop/CoefficientLines.h"

#include <cmath>
#include <sstream>

namespace rplib {

bool CoefficientLines::next(std::vector<std::string>& words) {
    std::string line;
    while (std::getline(in_, line)) {
        // Counted before the skip test, so number() includes comment and blank lines.
        ++number_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream ss(line);
        words.clear();
        for (std::string w; ss >> w;) words.push_back(w);
        return true;
    }
    return false;
}

bool parseFiniteNumber(const std::string& word, double& value) {
    std::size_t used = 0;
    try {
        // stod stops at the first unusable character: "1.5x" gives used = 3 of 4 and is rejected
        // below.
        value = std::stod(word, &used);
    } catch (...) {
        return false;
    }
    return used == word.size() && std::isfinite(value);
}

}  // namespace rplib
