/*
 * Formats in two passes, the first measuring the length and the second writing, so no fixed buffer
 * cuts a message short; a failed or empty format gives an empty string.
 */
#pragma once
// printf-style formatting into a std::string for log messages of the solvers.

#include <cstdarg>
#include <cstdio>
#include <string>

namespace numerics_detail {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // writing pass.
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (size > 0) {
        // The extra character is room for the terminating null, dropped again below.
        text.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(size));
    }
    va_end(args);
    return text;
}

}  // namespace numerics_detail
