/*
 * Strips line-end carriage returns once, then walks the text with one saved position that Next()
 * advances, while the two number parsers stand apart and judge a token already cut out.
 */
#include "base/TokenReader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

TokenReader::TokenReader(std::string text) : text_(std::move(text))
{
    std::string clean;
    clean.reserve(text_.size());
    for (std::size_t i = 0; i < text_.size(); ++i) {
        const char c = text_[i];
        if (c == '\r' && (i + 1 == text_.size() || text_[i + 1] == '\n')) continue;
        clean += c;
    }
    text_ = std::move(clean);
}

bool TokenReader::Next(std::string& token, std::string_view separators)
{
    token.clear();
    std::size_t start = text_.find_first_not_of(separators, pos_);
    if (start == std::string::npos) {
        pos_ = text_.size();
        return false;
    }
    std::size_t end = text_.find_first_of(separators, start);
    if (end == std::string::npos) {
        token.assign(text_, start, std::string::npos);
        pos_ = text_.size();
    } else {
        token.assign(text_, start, end - start);
        // The separator was found inside the text, so one past it is at most the size, the limit
        // that substr() in Rest() accepts without throwing.
        pos_ = end + 1;
    }
    return true;
}

std::string_view TokenReader::Rest() const
{
    return std::string_view(text_).substr(pos_);
}

bool ParseInt(std::string_view token, int& out)
{
    // strtol() needs a terminating null, which a view does not promise.
    const std::string text(token);
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol() sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseDouble(std::string_view token, double& out)
{
    const std::string text(token);
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) return false;
    out = value;
    return true;
}
