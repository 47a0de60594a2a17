#pragma once
// Line reading shared by the readers of the library's coefficient files:
// '#' lines and blank lines are skipped, a trailing '\r' is dropped, the rest
// is split into words at blanks and tabs; the reader counts lines so that an
// error can name the line.

#include <istream>
#include <string>
#include <vector>

namespace rplib {

class CoefficientLines {
public:
    explicit CoefficientLines(std::istream& in) : in_(in) {}

    // Next non-comment, non-blank line split into words; false at the end.
    bool next(std::vector<std::string>& words);
    int number() const { return number_; }

private:
    std::istream& in_;
    int number_ = 0;
};

// The whole word as a finite number.
bool parseFiniteNumber(const std::string& word, double& value);

}  // namespace rplib
