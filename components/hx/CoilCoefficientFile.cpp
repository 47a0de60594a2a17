#include "components/hx/CoilCoefficientFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "base/DataFileReader.h"
#include "base/ErrLog.h"
#include "base/FileFailures.h"
#include "base/KeywordText.h"

namespace hx {

namespace {

constexpr int kMinimumNumbers = 3;

// C/D rows fill the condenser array, H/I rows the evaporator array; the
// key is the first character of the first token after its blanks.
class FitSink : public datafile::Sink {
public:
    FitSink(CoilCurveFit& fit, const std::string& file, const std::string& location)
        : fit_(fit), file_(file), location_(location)
    {
    }

    int TakeRecord(datafile::Record& record, ErrLog& log) override
    {
        const std::string& first = record.First();
        std::size_t k = 0;
        while (k < first.size() && std::isspace(static_cast<unsigned char>(first[k]))) ++k;
        if (k == first.size()) return 0;
        const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(first[k])));
        std::array<double, CoilCurveFit::kValues>* values = nullptr;
        bool* form = nullptr;
        switch (key) {
        case 'C': fit_.FormC = true, fit_.FormD = false, values = &fit_.A, form = &fit_.FormC; break;
        case 'D': fit_.FormD = true, fit_.FormC = false, values = &fit_.A, form = &fit_.FormD; break;
        case 'H': fit_.FormH = true, fit_.FormI = false, values = &fit_.B, form = &fit_.FormH; break;
        case 'I': fit_.FormI = true, fit_.FormH = false, values = &fit_.B, form = &fit_.FormI; break;
        default: return 0;
        }
        // A fit of nan or an infinity clamps every exit state to a bound or
        // to nothing: such a file is refused, not read around.
        {
            TokenReader rest = record.Tokens();
            std::string token = record.Second();
            do {
                const char* begin = token.c_str();
                char* end = nullptr;
                const double x = std::strtod(begin, &end);
                if (end != begin && !std::isfinite(x)) {
                    *form = false;
                    log.RaiseError(location_, "\"" + file_ + "\": the value \"" + token + "\" is not a number");
                    return -1;
                }
            } while (rest.Next(token, datafile::kLeadSeparators));
        }
        const std::size_t read = record.Numbers(*values, {.Max = CoilCurveFit::kValues, .NumberSeparators = false});
        if (read < kMinimumNumbers) *form = false;
        return 0;
    }

private:
    CoilCurveFit& fit_;
    const std::string& file_;
    const std::string& location_;
};

}  // namespace

int ReadCoilCoefficientFile(const std::string& file, const std::string& location, ErrLog& log, CoilCurveFit& fit)
{
    // A missing file leaves the coil without a fit: a row, not a failure.
    if (!std::ifstream(datafile::DataFilePath(file), std::ios::binary)) {
        log.RaiseError(location, FileFailureText("unable to open the map file", file));
        return 0;
    }
    // Every key goes to the sink, which takes C, D, H and I in either case;
    // the format has no record limit and no keys to miss a '!' before.
    const datafile::Policy policy{.Where = location,
                                  .Owner = location,
                                  .Keys = "",
                                  .Case = datafile::KeyCase::Either,
                                  .Unknown = datafile::UnknownKey::ToSink,
                                  .Scope = datafile::NumberScope::File,
                                  .MaxRecord = 0};
    FitSink sink(fit, file, location);
    if (datafile::ReadDataFile(file, policy, sink, log) != 0) return -1;
    // An empty or title-only file (or one of no usable record) is a readable
    // file that fits nothing: the coil then solves its exit state instead,
    // which the user must learn of.
    if (!(fit.FormC || fit.FormD || fit.FormH || fit.FormI))
        log.RaiseWarning(location, "\"" + file + "\" sets no curve fit (no C, D, H or I record of three numbers)");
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
