#include "components/hx/CoilCoefficientFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/ErrLog.h"
#include "base/FileFailures.h"
#include "base/KeywordText.h"

namespace hx {

namespace {

constexpr const char* kSeparators = ",;\t!\n:";
constexpr int kMinimumNumbers = 3;

// The file's text, Windows line ends read as plain ones.
std::string ReadText(std::ifstream& in)
{
    std::ostringstream all;
    all << in.rdbuf();
    return WithoutCarriageReturns(all.str());
}

std::vector<std::string> Tokens(const std::string& record)
{
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (start <= record.size()) {
        const std::size_t end = record.find_first_of(kSeparators, start);
        const std::string token = record.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!token.empty()) tokens.push_back(token);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return tokens;
}

// One record into the fit; `last` carries the last number read.
void ApplyRecord(const std::string& record, CoilCurveFit& fit, double& last)
{
    const std::vector<std::string> tokens = Tokens(record);
    if (tokens.size() < 2) return;
    std::size_t k = 0;
    while (k < tokens[0].size() && std::isspace(static_cast<unsigned char>(tokens[0][k]))) ++k;
    if (k == tokens[0].size()) return;
    const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(tokens[0][k])));
    std::array<double, CoilCurveFit::kValues>* values = nullptr;
    bool* form = nullptr;
    switch (key) {
    case 'C':
        fit.FormC = true, fit.FormD = false, values = &fit.A, form = &fit.FormC;
        break;
    case 'D':
        fit.FormD = true, fit.FormC = false, values = &fit.A, form = &fit.FormD;
        break;
    case 'H':
        fit.FormH = true, fit.FormI = false, values = &fit.B, form = &fit.FormH;
        break;
    case 'I':
        fit.FormI = true, fit.FormH = false, values = &fit.B, form = &fit.FormI;
        break;
    default:
        return;
    }
    int read = 0;
    for (std::size_t t = 1; t < tokens.size() && read < CoilCurveFit::kValues; ++t) {
        const char* begin = tokens[t].c_str();
        char* end = nullptr;
        const double x = std::strtod(begin, &end);
        if (end != begin) last = x;
        (*values)[static_cast<std::size_t>(read++)] = last;
    }
    if (read < kMinimumNumbers) *form = false;
}

}  // namespace

int ReadCoilCoefficientFile(const std::string& file, const std::string& location, ErrLog& log, CoilCurveFit& fit)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log.RaiseError(location, FileFailureText("unable to open the map file", file));
        return 0;
    }
    const std::string text = ReadText(in);
    // The title: up to the first '!' and then to the end of that line; a
    // file without one has no records.
    if (text.find('!') == std::string::npos) return 0;
    std::size_t at = 0;
    std::string record;
    NextBangRecord(text, at, record);
    double last = 0.0;
    while (NextBangRecord(text, at, record)) ApplyRecord(record, fit, last);
    return 0;
}

double CurveFitExitState(const CoilCurveFit& fit, bool evaporator, double current, double tdb, double twb,
                         double tdb1, double twb1)
{
    static constexpr double kLimit = 1e6;
    double value = std::clamp(current, -kLimit, kLimit);
    const auto& A = fit.A;
    const auto& B = fit.B;
    if (evaporator) {
        double x = 0.0, y = 0.0, z = 0.0;
        if (fit.FormH) {
            x = tdb1, y = twb1, z = tdb;
        } else if (fit.FormI) {
            x = tdb, y = tdb1, z = twb1;
        } else {
            return value;
        }
        const double poly = B[4] + B[5] * x + B[6] * x * x + B[7] * y + B[8] * y * y + B[9] * z + B[10] * z * z +
                            B[11] * x * y + B[12] * x * z + B[13] * y * z;
        return std::clamp(B[2] + B[3] * poly, std::min(B[0], B[1]), std::max(B[0], B[1]));
    }
    double x = 0.0, y = 0.0;
    if (fit.FormC) {
        x = tdb1, y = twb;
    } else if (fit.FormD) {
        x = tdb, y = tdb1;
    } else {
        return value;
    }
    const double poly = A[4] + A[5] * x + A[6] * x * x + A[7] * x * x * x + A[8] * y + A[9] * y * y +
                        A[10] * y * y * y + A[11] * x * y + A[12] * x * x * y + A[13] * x * y * y;
    return std::clamp(A[2] + A[3] * poly, std::min(A[0], A[1]), std::max(A[0], A[1]));
}

}  // namespace hx
