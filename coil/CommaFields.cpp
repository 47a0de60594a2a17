/*
 * Cuts a separated line into trimmed fields once, in the constructor, and then hands them out in
 * order through one cursor that every reader advances. A failure does not stop the reading: the
 * readers return 0 or an empty text and set a flag that stays set, so a caller can read its fields
 * in a row and test once at the end.
 */
#include "coil/CommaFields.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

std::string Trim(const std::string& s)
{
    const char* blanks = " \t\r\n";
    const std::size_t a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return std::string();
    const std::size_t b = s.find_last_not_of(blanks);
    return s.substr(a, b - a + 1);
}

bool ParseReal(const std::string& s, double& value)
{
    value = 0.0;
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The end pointer must reach the closing NUL, so "12abc" is refused as a whole. The finite
    // test refuses "inf", "nan" and an overflow such as 1e999.
    if (end == s.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace

CommaFields::CommaFields(const std::string& text, std::size_t length, const char* separators)
{
    std::string s = text.substr(0, std::min(length, text.size()));
    const std::size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t cut = s.find_first_of(separators, start);
        if (cut == std::string::npos) cut = s.size();
        fields_.push_back(Trim(s.substr(start, cut - start)));
        start = cut + 1;
    }
    // What follows the last separator (often a line end) is a field only
    // when it holds something.
    if (!fields_.empty() && fields_.back().empty()) fields_.pop_back();
}

const std::string* CommaFields::Next()
{
    if (missing_) return nullptr;
    if (next_ >= fields_.size()) {
        missing_ = true;
        return nullptr;
    }
    return &fields_[next_++];
}

double CommaFields::Real()
{
    const std::string* f = Next();
    if (f == nullptr) return 0.0;
    double value = 0.0;
    if (!ParseReal(*f, value)) wrong_ = true;
    return value;
}

int CommaFields::Int()
{
    const std::string* f = Next();
    if (f == nullptr) return 0;
    double real = 0.0;
    if (!ParseReal(*f, real)) {
        wrong_ = true;
        return 0;
    }
    errno = 0;
    // ParseReal has already accepted the whole field, so strtol may stop early here: "2.7" gives 2
    // and "1e3" gives 1. The range test matters where long is wider than int.
    const long value = std::strtol(f->c_str(), nullptr, 10);
    if (errno != 0 || value > INT_MAX || value < INT_MIN) {
        wrong_ = true;
        return 0;
    }
    return static_cast<int>(value);
}

std::string CommaFields::Text(std::size_t maxLength)
{
    const std::string* f = Next();
    if (f == nullptr) return std::string();
    if (f->empty() || f->size() > maxLength) {
        wrong_ = true;
        return std::string();
    }
    return *f;
}
