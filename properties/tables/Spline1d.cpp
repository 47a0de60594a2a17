/*
 * Reads tables of doubles from text or binary files, fits a natural cubic spline through every
 * column but the abscissa, and answers value and slope lookups. Load runs ScanFile, AllocateMemory
 * and LoadData in that order: the first leaves the rows in raw_ and the sizes in nProp_,
 * rawColumns_ and rowCapacity_, and the others depend on them. Evaluate then works on columns_ and
 * second_ through the TableFile kernels. A lookup also updates last_ and intervalHint_, so it
 * changes the table object and threads sharing one must take turns. Failures are raised in
 * HXErrLog, whose flag also stops later steps.
 */
#include "properties/tables/Spline1d.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <new>

#include "base/ErrLog.h"
#include "base/ProgramState.h"

Spline1DObjDefinition Spline1DUserTables;

namespace {
// The constant exists so that the registration runs during static initialization. It stands below
// Spline1DUserTables because objects of one unit are constructed in order, so the registry exists
// before the callback is handed over.
const int kResetSpline1D = RegisterStateReset([] { Spline1DUserTables.Reset(); });

// E and e count so that 1.5e-3 stays one run. The price is that a word such as Pressure also opens
// a run at its first e, where the conversion then fails.
bool CanStartNumber(char c)
{
    // isdigit is undefined for negative arguments, which plain char gives for bytes above 127
    // where it is signed; hence the cast.
    return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'E' ||
           c == 'e';
}
}  // namespace

// ---------------------------------------------------------------------------
// Table files and spline kernels

namespace TableFile {

// Formats twice: the first pass only measures, the second fills a buffer of exactly that size, so
// text of any length fits.
std::string Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The measuring pass uses up the list it is given, so it gets a copy and args stays fresh for
    // the second pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    // A negative count is a formatting error and zero is empty text; both return an empty string.
    if (needed > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
        text.assign(buffer.data(), static_cast<std::size_t>(needed));
    }
    va_end(args);
    return text;
}

void ReadLineNumbers(const std::string& line, std::vector<double>& out)
{
    out.clear();
    const std::size_t n = line.size();
    std::size_t i = 0;
    for (;;) {
        while (i < n && !CanStartNumber(line[i])) ++i;
        if (i >= n) break;
        std::size_t j = i;
        while (j < n && CanStartNumber(line[j])) ++j;
        const char* first = line.data() + i;
        const char* last = line.data() + j;
        // A leading '+' is a sign the C reader accepts and from_chars does not.
        if (*first == '+' && first + 1 < last &&
            (std::isdigit(static_cast<unsigned char>(first[1])) || first[1] == '.'))
            ++first;
        double value = 0.0;
        // from_chars ignores the locale, so the decimal point is '.' whatever the host program has
        // set.
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        // A number out of range, such as 1e999, ends the line as well; the numbers before it stay
        // in out.
        if (result.ec != std::errc()) break;  // a word or a lone sign ends the line
        out.push_back(value);
        // Resuming behind the whole run, not behind the characters converted, means that 1.5-2.5
        // yields 1.5 alone and the rest is skipped.
        i = j;
    }
}

static std::ifstream OpenTable(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (in) return in;
    // Names written on Windows separate folders with '\'.
    std::string name = path.string();
    // With no backslash there is no second spelling to try, so the failed stream goes back and the
    // caller's test of it reports the failure.
    if (name.find('\\') == std::string::npos) return in;
    std::replace(name.begin(), name.end(), '\\', '/');
    return std::ifstream(name, std::ios::binary);
}

bool ReadTextLines(const std::filesystem::path& path, std::vector<std::vector<double>>& lines)
{
    lines.clear();
    try {
        std::ifstream in = OpenTable(path);
        if (!in) return false;
        std::string line;
        std::vector<double> numbers;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ReadLineNumbers(line, numbers);
            lines.push_back(numbers);
        }
    } catch (const std::exception&) {
        // Lines read before the exception are dropped, so a caller never sees part of a file.
        lines.clear();
        return false;
    }
    return true;
}

bool ReadBinaryRecords(const std::filesystem::path& path, int columns, std::vector<double>& values,
                       std::int64_t& records)
{
    values.clear();
    records = 0;
    if (columns <= 0) return false;
    try {
        std::ifstream in = OpenTable(path);
        if (!in) return false;
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size < 0) return false;
        in.seekg(0, std::ios::beg);
        records = static_cast<std::int64_t>(size) / 8 / columns;
        const std::size_t count = static_cast<std::size_t>(records) * static_cast<std::size_t>(columns);
        // The records are little-endian doubles: read straight into place,
        // and swap the bytes only on a big-endian machine.
        values.resize(count);
        if (count > 0) in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * 8));
        // A short read sets the stream's fail state and nothing partial is kept. An empty file
        // passes here with zero records; ScanFile refuses it for having too few rows.
        if (!in) {
            values.clear();
            records = 0;
            return false;
        }
        if constexpr (std::endian::native != std::endian::little) {
            for (double& v : values) {
                auto bits = std::bit_cast<std::uint64_t>(v);
                std::uint64_t swapped = 0;
                for (int b = 0; b < 8; ++b) {
                    // The lowest byte enters first and is pushed up by the seven that follow, so
                    // it ends as the highest.
                    swapped = (swapped << 8) | (bits & 0xffu);
                    bits >>= 8;
                }
                v = std::bit_cast<double>(swapped);
            }
        }
    } catch (const std::exception&) {
        values.clear();
        records = 0;
        return false;
    }
    return true;
}

void NaturalSplineSetup(const double* x, const double* y, int n, double* y2, double* u)
{
    if (n < 2) return;
    y2[0] = 0.0;
    u[0] = 0.0;
    for (int i = 1; i < n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        // With strictly increasing x, sig lies between 0 and 1 and the previous factor is above -1
        // and at most 0, so p stays above 1 and the divisions by it are sound.
        const double p = sig * y2[i - 1] + 2.0;
        // Until the back substitution y2 holds elimination factors, not second derivatives.
        y2[i] = (sig - 1.0) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    // Zero qn and un make the second derivative vanish at the last point, as the zeros in y2[0]
    // and u[0] do at the first.
    const double qn = 0.0;
    const double un = 0.0;
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    // Must run downwards: each step needs the finished y2[k + 1] and overwrites the factor in
    // y2[k].
    for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

namespace {
inline void CubicOnInterval(const double* xa, const double* ya, const double* y2a, int klo, int khi, double x,
                            double& y, double& dy)
{
    IntervalCubic c;
    c.SetUp(xa, klo, khi, x);
    y = c.Value(ya, y2a);
    dy = c.Slope(ya, y2a);
}

// The lower end of the interval of x by halving [0, n-1].
inline int Bisect(const double* xa, int n, double x)
{
    // The result stays within 0 to n-2 for n of at least 2, also for x outside the table. For
    // abscissas 0, 10, 20, 30 and x = 20, klo goes 0, 1, 2: an x equal to an inner row belongs to
    // the interval above it. x = 30 gives 2 and x = -5 gives 0.
    int klo = 0;
    int khi = n - 1;
    // Written with selects rather than branches: the halving is the same,
    // but a lookup at a random abscissa no longer pays a mispredicted branch
    // per step.
    while (khi - klo > 1) {
        const int k = (khi + klo) >> 1;
        const bool above = xa[k] > x;
        khi = above ? k : khi;
        klo = above ? klo : k;
    }
    return klo;
}
}  // namespace

void SplineEvaluate(const double* xa, const double* ya, const double* y2a, int n, double x, double& y, double& dy)
{
    const int klo = Bisect(xa, n, x);
    CubicOnInterval(xa, ya, y2a, klo, n > 1 ? klo + 1 : klo, x, y, dy);
}

// Gives the inline IntervalNear in the header a linkable entry to the halving, which is local to
// this unit.
int IntervalOf(const double* xa, int n, double x) { return Bisect(xa, n, x); }

void SplineEvaluateNear(const double* xa, const double* ya, const double* y2a, int n, double x, int& hint,
                        double& y, double& dy)
{
    // IntervalNear checks the hint against n and x before using it, so a stale one costs a halving
    // and not a wrong interval. n must be at least 2, since row klo + 1 is read.
    const int klo = IntervalNear(xa, n, x, hint);
    CubicOnInterval(xa, ya, y2a, klo, klo + 1, x, y, dy);
}

bool SmallNaturalSpline::SetUp(const double* x, int count)
{
    // A refused count leaves the earlier contents as they were. Solve needs a successful SetUp
    // first, because with n at 0 it would index before its arrays.
    if (count < 2 || count > kMaxPoints) return false;
    n = count;
    coef[0] = 0.0;
    for (int i = 1; i < n - 1; ++i) {
        sig[i] = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        // coef takes the part y2 plays during the elimination in NaturalSplineSetup.
        p[i] = sig[i] * coef[i - 1] + 2.0;
        coef[i] = (sig[i] - 1.0) / p[i];
        forward[i] = x[i + 1] - x[i];
        backward[i] = x[i] - x[i - 1];
        span[i] = x[i + 1] - x[i - 1];
    }
    return true;
}

void SmallNaturalSpline::Solve(const double* y, double* y2) const
{
    double u[kMaxPoints];
    u[0] = 0.0;
    for (int i = 1; i < n - 1; ++i) {
        const double d = (y[i + 1] - y[i]) / forward[i] - (y[i] - y[i - 1]) / backward[i];
        // Keep the divisions and their order as in NaturalSplineSetup; multiplying by stored
        // reciprocals could change the last bits of the result.
        u[i] = (6.0 * d / span[i] - sig[i] * u[i - 1]) / p[i];
    }
    const double qn = 0.0;
    const double un = 0.0;
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * coef[n - 2] + 1.0);
    for (int k = n - 2; k >= 0; --k) y2[k] = coef[k] * y2[k + 1] + u[k];
}

}  // namespace TableFile

// ---------------------------------------------------------------------------
// Spline1d

Spline1d::Spline1d(const std::string& fileName, int xcol, bool loadNow) : fileName_(fileName), xcol_(xcol)
{
    // A load from here reads text, since binaryColumns_ is still -1. For a binary file pass
    // loadNow as false, call SetBinaryColumns, then Load.
    if (loadNow) Load(fileName);
}

void Spline1d::Load(const std::string& fileName)
{
    fileName_ = fileName;
    // The old table goes before the new file is read, so a failed reload leaves no table, not the
    // previous one.
    if (loaded_) Free();
    columns_.clear();
    second_.clear();
    notInitialized_ = 1;

    if (!ScanFile()) {
        raw_.clear();
        HXErrLog.RaiseError("Spline1d::Spline1d", "ScanFile");
        return;
    }
    if (!AllocateMemory()) {
        raw_.clear();
        HXErrLog.RaiseError("Spline1d::Spline1d", "AllocateMemory");
        return;
    }
    if (!LoadData()) {
        raw_.clear();
        columns_.clear();
        second_.clear();
        HXErrLog.RaiseError("Spline1d::Spline1d", "LoadData");
        return;
    }
    raw_.clear();
    raw_.shrink_to_fit();
    // Set only after every step has succeeded; until then Evaluate refuses the table.
    notInitialized_ = 0;
    loaded_ = 1;
}

bool Spline1d::ScanFile()
{
    static const char* const kWhere = "Spline1d::ScanFile";
    raw_.clear();
    if (HXErrLog.ErrFlag) return false;

    int rows = 0;
    if (binaryColumns_ > 0) {
        std::int64_t records = 0;
        if (!TableFile::ReadBinaryRecords(fileName_, binaryColumns_, raw_, records)) {
            HXErrLog.RaiseError(kWhere, "File not found");
            return false;
        }
        // Checked before the narrowing to int, so that rows and rows + 1 both fit.
        if (records > 0x3fffffff) {
            HXErrLog.RaiseError(kWhere, "File too large");
            return false;
        }
        nProp_ = binaryColumns_ - 1;
        rawColumns_ = binaryColumns_;
        rows = static_cast<int>(records);
    } else {
        std::vector<std::vector<double>> lines;
        if (!TableFile::ReadTextLines(fileName_, lines)) {
            HXErrLog.RaiseError(kWhere, "File not found");
            return false;
        }
        for (const auto& numbers : lines) {
            if (numbers.empty()) continue;  // no number on it: not a row
            if (rows == 0) {
                nProp_ = static_cast<int>(numbers.size()) - 1;
                rawColumns_ = static_cast<int>(numbers.size());
            } else if (static_cast<int>(numbers.size()) - 1 != nProp_) {
                HXErrLog.RaiseError(kWhere, TableFile::Format("cnt(%d) != nProp(%d)",
                                                              static_cast<int>(numbers.size()) - 1, nProp_));
                return false;
            }
            raw_.insert(raw_.end(), numbers.begin(), numbers.end());
            ++rows;
        }
    }
    if (rows < 2) {
        HXErrLog.RaiseError(kWhere, TableFile::Format("fewer than two data rows (%d)", rows));
        return false;
    }
    // One more than the rows read: 12 rows give 13. Users of the row count subtract the one again.
    rowCapacity_ = rows + 1;
    return HXErrLog.ErrFlag == 0;
}

bool Spline1d::AllocateMemory()
{
    if (HXErrLog.ErrFlag) return false;
    try {
        const auto cap = static_cast<std::size_t>(rowCapacity_);
        columns_.assign(static_cast<std::size_t>(nProp_) + 1, std::vector<double>(cap, 0.0));
        second_.assign(static_cast<std::size_t>(nProp_), std::vector<double>(cap, 0.0));
    } catch (const std::bad_alloc&) {
        columns_.clear();
        second_.clear();
        return false;
    }
    return true;
}

bool Spline1d::LoadData()
{
    static const char* const kWhere = "Spline1d::LoadData";
    if (HXErrLog.ErrFlag) return false;
    xmax_ = -1e20;
    xmin_ = 1e20;
    // Can only be checked now, because SetXcol accepts any number and the column count comes from
    // the scan.
    if (xcol_ < 0 || xcol_ > nProp_) {
        HXErrLog.RaiseError(kWhere, "Invalid xcol.");
        return false;
    }
    const int rows = rowCapacity_ - 1;
    for (int i = 0; i < rows; ++i) {
        const double* row = raw_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(rawColumns_);
        // Properties keep file order with the abscissa left out. With three columns and xcol_ = 1,
        // file column 0 becomes property 0 and file column 2 becomes property 1.
        int p = 1;
        for (int c = 0; c < rawColumns_; ++c) {
            if (c == xcol_)
                columns_[0][static_cast<std::size_t>(i)] = row[c];
            else
                columns_[static_cast<std::size_t>(p++)][static_cast<std::size_t>(i)] = row[c];
        }
        const double x = row[xcol_];
        if (x > xmax_) xmax_ = x;
        if (x < xmin_) xmin_ = x;
        // Equal or falling abscissas leave intervals of no or negative width.
        if (i > 0 && !(x > columns_[0][static_cast<std::size_t>(i) - 1])) {
            // The negated comparison refuses a NaN abscissa too; one in the first row is caught
            // when the second is compared with it.
            HXErrLog.RaiseError(kWhere, TableFile::Format("abscissa not increasing at row %d (%lf after %lf)", i,
                                                          x, columns_[0][static_cast<std::size_t>(i) - 1]));
            return false;
        }
    }
    std::vector<double> work(static_cast<std::size_t>(rowCapacity_));
    for (int p = 0; p < nProp_; ++p)
        TableFile::NaturalSplineSetup(columns_[0].data(), columns_[static_cast<std::size_t>(p) + 1].data(), rows,
                                      second_[static_cast<std::size_t>(p)].data(), work.data());
    // Fresh entries match nothing, so no result of an earlier table can be returned for this one.
    last_.assign(static_cast<std::size_t>(nProp_), TableFile::LastLookup{});
    return HXErrLog.ErrFlag == 0;
}

void Spline1d::Free()
{
    last_.clear();
    columns_.clear();
    columns_.shrink_to_fit();
    second_.clear();
    second_.shrink_to_fit();
    loaded_ = 0;
    notInitialized_ = 1;
}

bool Spline1d::Evaluate(int property, double x, double& value, double& derivative)
{
    static const char* const kWhere = "Spline1d::Evaluate";
    if (notInitialized_ || !loaded_) {
        HXErrLog.RaiseError(kWhere, "Spline1d never initialized properly.");
        return false;
    }
    if (property < 0 || property >= nProp_) {
        HXErrLog.RaiseError(kWhere, "Property out of range");
        return false;
    }
    // The margin is a fraction of the table's width: a range of 0 to 100 with fraction 0.05
    // accepts -5 to 105. The default of 0 accepts the table's own range only.
    const double a = (xmax_ - xmin_) * extrapolationFraction_;
    if (!(x >= xmin_ - a && x <= xmax_ + a)) {  // written so that NaN is refused too
        HXErrLog.RaiseError(kWhere, TableFile::Format("Input out of range (x=%lf >xmax=%lf or <xmin=%lf)", x,
                                                      xmax_, xmin_));
        return false;
    }
    const auto p = static_cast<std::size_t>(property);
    TableFile::LastLookup& last = last_[p];
    // The second argument is a constant 0.0 because this table has one abscissa. With the error
    // flag set a repeat is not answered here, so it reaches the failure return below.
    if (last.Matches(x, 0.0) && !HXErrLog.ErrFlag) {
        value = last.value;
        derivative = last.slope;
        return true;
    }
    // One hint serves all properties, since they share the abscissas in columns_[0].
    TableFile::SplineEvaluateNear(columns_[0].data(), columns_[p + 1].data(), second_[p].data(), rowCapacity_ - 1,
                                  x, intervalHint_, value, derivative);
    last.Keep(x, 0.0, value, derivative);
    // This catches a flag that was already up. The outputs have been written by now, although the
    // call returns false.
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(kWhere, TableFile::Format("splint: prop=%d x=%lf a=%lf da=%lf", property, x, value,
                                                      derivative));
        return false;
    }
    return true;
}

double Spline1d::Value(int property, double x)
{
    double value = 0.0;
    double derivative = 0.0;
    // A failed lookup and a true zero look alike here; HXErrLog.ErrFlag tells them apart.
    return Evaluate(property, x, value, derivative) ? value : 0.0;
}

double Spline1d::Derivative(int property, double x)
{
    double value = 0.0;
    double derivative = 0.0;
    return Evaluate(property, x, value, derivative) ? derivative : 0.0;
}

// ---------------------------------------------------------------------------
// Spline1DObjDefinition

int Spline1DObjDefinition::LetTable(const std::string& fileName, int id)
{
    return LetTableAt("Spline1DObjDefinition::LetTable", fileName, id);
}

double Spline1DObjDefinition::GetValue(int property, double x)
{
    // Value turns a refused lookup into 0.0 with the error flag raised, so the lambda's result
    // alone does not show a failure.
    return ValueAt("Spline1DObjDefinition::GetValue",
                   [&](Spline1d& table) { return table.Value(property, x); });
}

