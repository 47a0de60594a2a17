#include "base/TextReaders.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <ctime>

#include "base/ErrLog.h"
#include "base/TokenReader.h"

namespace {

constexpr int kMaxLineTries = 1000;
constexpr std::size_t kMaxNumberRun = 200;
constexpr int kMaxWord = 256;

// One whole line without its line end ("\n" or "\r\n"); false at the end of
// the file when nothing was read.
bool ReadLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// Calls `tryLine` on lines until it accepts one or the tries run out. An
// exhausted file can give nothing new, so the search ends there.
template <typename TryLine>
bool FindInLines(std::FILE* file, const char* location, TryLine tryLine)
{
    if (file == nullptr) {
        HXErrLog.RaiseError(location, "no file");
        return false;
    }
    std::string line;
    for (int i = 0; i < kMaxLineTries; ++i) {
        if (!ReadLine(file, line)) return false;
        if (tryLine(line)) return true;
    }
    return false;
}

bool FirstWord(const std::string& line, std::string& word)
{
    std::size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    if (j == i) return false;
    word.assign(line, i, j - i);
    return true;
}

// The run of number characters at the cursor (after skipping to it), or
// false when no complete run of acceptable length is there.
bool NumberRun(const char*& cursor, std::string& run)
{
    if (cursor == nullptr) return false;
    const char* p = cursor;
    while (*p != '\0' && !IsNumberChar(*p)) ++p;
    const char* start = p;
    while (*p != '\0' && IsNumberChar(*p)) ++p;
    cursor = p;
    if (*p == '\0') return false;  // ended inside the run (or found none)
    if (static_cast<std::size_t>(p - start) > kMaxNumberRun) return false;
    run.assign(start, p);
    return true;
}

}  // namespace

double ReadNextDouble(std::FILE* file)
{
    double value = 0.0;
    if (FindInLines(file, "ReadNextDouble", [&](const std::string& line) { return ParseDouble(line, value); }))
        return value;
    return 0.0;
}

void ReadNextString(std::FILE* file, std::string& out)
{
    std::string word;
    if (FindInLines(file, "ReadNextString", [&](const std::string& line) { return FirstWord(line, word); }))
        out = word;
}

int ReadNextInt(std::FILE* file)
{
    int value = 0;
    if (FindInLines(file, "ReadNextInt", [&](const std::string& line) { return ParseInt(line, value); }))
        return value;
    return 0;
}

int ScanNextDouble(const char*& cursor, double& out)
{
    std::string run;
    if (!NumberRun(cursor, run)) return 0;
    return ParseDouble(run, out) ? 1 : 0;
}

int ScanNextInt(const char*& cursor, int& out)
{
    std::string run;
    if (!NumberRun(cursor, run)) return 0;
    return ParseInt(run, out) ? 1 : 0;
}

int ScanNextWord(const char*& cursor)
{
    if (cursor == nullptr) return 0;
    while (*cursor != '\0' && IsBlankChar(*cursor)) ++cursor;
    for (int i = 0; i < kMaxWord; ++i) {
        if (*cursor == '\0') return 0;
        if (IsBlankChar(*cursor)) return 1;
        ++cursor;
    }
    return 0;
}

bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNumberChar(char c)
{
    return IsDigitChar(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

bool IsBlankChar(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

std::string CurrentTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &local);
    return text;
}

bool TruncateToInt(double x, int& out)
{
    if (!std::isfinite(x)) return false;
    const double t = std::trunc(x);
    if (t < static_cast<double>(INT_MIN) || t > static_cast<double>(INT_MAX)) return false;
    out = static_cast<int>(t);
    return true;
}

bool AlwaysTrue()
{
    return true;
}
