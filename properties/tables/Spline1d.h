#pragma once
// One-dimensional property tables: a file of columns of doubles, one of which
// is the abscissa, with a natural cubic spline through every other column.
//
// Table files come in two forms, shared with the two-dimensional tables:
//
// Text form (any name): every line that holds a number is a data row, the
// first one included (no header). Numbers are separated by any characters
// that cannot start a number; a number starts at a digit or one of + - . E e,
// and reading resumes behind the run of those characters that forms it.
// Reading of a line stops where a number should start but none can be read
// (a word holding 'e', a lone sign). The first row fixes the column count.
// Lines are read whole, however long.
//
// Binary form: the row-major sequence of all numbers of the text form, each
// a 64-bit little-endian IEEE double; no header, no separators, no counts.
// The loader announces the column count beforehand (SetBinaryColumns); the
// row count is size / 8 / columns, and a trailing partial record is ignored
// (a 700-byte file of 7 columns holds 12 rows).
//
// Columns are numbered from 0 in file order. The abscissa column `xcol` must
// be strictly increasing; a table with fewer than two rows or an abscissa
// that does not increase is refused at load, since its intervals would have
// no width.
//
// Errors go to HXErrLog; every step judges success by its ErrFlag, so a flag
// left set by an earlier uncleared failure makes the step fail as well.

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include "properties/tables/SplineTableRegistry.h"

// Table-file reading and the spline kernels shared by both table kinds.
namespace TableFile {

// printf-style text for log rows.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The numbers of one text line by the reading rule above.
void ReadLineNumbers(const std::string& line, std::vector<double>& out);

// Every line of a text table as its numbers, blank lines included (empty).
// False when the file cannot be opened.
bool ReadTextLines(const std::filesystem::path& path, std::vector<std::vector<double>>& lines);

// Every whole record of a binary table, row-major into `values`.
// False when the file cannot be opened.
bool ReadBinaryRecords(const std::filesystem::path& path, int columns, std::vector<double>& values,
                       std::int64_t& records);

// Second derivatives of the natural cubic spline through (x, y), n >= 2
// points; `work` holds n doubles of scratch, so the call allocates nothing.
void NaturalSplineSetup(const double* x, const double* y, int n, double* y2, double* work);

// Value and slope of the spline at x. The interval is found by bisection;
// outside the table the first or last interval's cubic is extended.
void SplineEvaluate(const double* xa, const double* ya, const double* y2a, int n, double x, double& y,
                    double& dy);

// The last lookup of one property of a table: its arguments bit for bit and
// its results. A coil march asks for the same state again and again (a
// third to a half of all lookups repeat the previous one of the property),
// and a repeat takes the kept results, which are those the evaluation would
// give. Tables forget their lookups when they are (re)loaded or freed.
struct LastLookup {
    bool Matches(double a, double b) const
    {
        return kept && std::bit_cast<std::uint64_t>(a) == x1 && std::bit_cast<std::uint64_t>(b) == x2;
    }
    void Keep(double a, double b, double v, double s)
    {
        kept = true;
        x1 = std::bit_cast<std::uint64_t>(a);
        x2 = std::bit_cast<std::uint64_t>(b);
        value = v;
        slope = s;
    }
    bool kept = false;
    std::uint64_t x1 = 0;
    std::uint64_t x2 = 0;
    double value = 0.0;
    double slope = 0.0;
};

// SplineEvaluate starting from the interval of the previous lookup on the
// same abscissas (`hint`, updated): successive lookups of a march mostly
// fall in the same interval and then need no halving. The same interval,
// value and slope, bit for bit.
void SplineEvaluateNear(const double* xa, const double* ya, const double* y2a, int n, double x, int& hint,
                        double& y, double& dy);

// The interval SplineEvaluate takes for x (by halving).
int IntervalOf(const double* xa, int n, double x);

// The interval SplineEvaluateNear takes for x: its lower row, from `hint`
// (updated) when that interior interval holds x, else by halving.
inline int IntervalNear(const double* xa, int n, double x, int& hint)
{
    // An interior interval holding x is the one the halving finds; the end
    // intervals, which reach beyond the table, are left to the halving.
    const int klo = hint;
    if (klo > 0 && klo < n - 2 && xa[klo] <= x && x < xa[klo + 1]) return klo;
    return hint = IntervalOf(xa, n, x);
}

// The cubic of the interval (klo, khi) at x, its parts that depend on the
// abscissas alone worked out once: Value and Slope then give what
// SplineEvaluate gives for any ordinates on those abscissas, bit for bit.
struct IntervalCubic {
    void SetUp(const double* xa, int klo, int khi, double x)
    {
        lo = klo;
        hi = khi;
        h = xa[khi] - xa[klo];
        a = (xa[khi] - x) / h;
        b = (x - xa[klo]) / h;
        a3 = a * a * a - a;
        b3 = b * b * b - b;
        hh = h * h;
        da = (3.0 * a * a - 1.0) * h;
        db = (3.0 * b * b - 1.0) * h;
    }
    double Value(const double* ya, const double* y2a) const
    {
        return a * ya[lo] + b * ya[hi] + (a3 * y2a[lo] + b3 * y2a[hi]) * hh / 6.0;
    }
    double Slope(const double* ya, const double* y2a) const
    {
        return (ya[hi] - ya[lo]) / h - da * y2a[lo] / 6.0 + db * y2a[hi] / 6.0;
    }
    int lo = 0, hi = 0;
    double h = 0.0, a = 0.0, b = 0.0;
    double a3 = 0.0, b3 = 0.0;  // a^3 - a, b^3 - b
    double hh = 0.0;            // h^2
    double da = 0.0, db = 0.0;  // (3 a^2 - 1) h, (3 b^2 - 1) h
};

// A natural spline through at most four points whose abscissas are fixed:
// the parts of NaturalSplineSetup that depend on the abscissas alone worked
// out once (SetUp), so that the second derivatives for given ordinates
// (Solve) take only the steps that depend on them, in the same order, bit
// for bit.
struct SmallNaturalSpline {
    static constexpr int kMaxPoints = 4;
    // False when n is not 2 to 4.
    bool SetUp(const double* x, int n);
    void Solve(const double* y, double* y2) const;
    int n = 0;
    double sig[kMaxPoints] = {};
    double p[kMaxPoints] = {};
    double coef[kMaxPoints] = {};  // the elimination's factors, y2 before the back substitution
    double forward[kMaxPoints] = {};
    double backward[kMaxPoints] = {};
    double span[kMaxPoints] = {};
};

}  // namespace TableFile

class Spline1d {
public:
    Spline1d() = default;
    Spline1d(const std::string& fileName, int xcol, bool loadNow);

    // Columns per record of a binary file; 0 or below reads text.
    void SetBinaryColumns(int count) { binaryColumns_ = count; }
    int GetBinaryColumns() const { return binaryColumns_; }

    // (Re)loads the table from the file; success is read from HXErrLog.ErrFlag.
    void Load(const std::string& fileName);
    void Free();

    // Value and slope of property p at x; true on success. Outputs are
    // untouched when the table is unusable, p or x is out of range.
    bool Evaluate(int property, double x, double& value, double& derivative);
    double Value(int property, double x);
    double Derivative(int property, double x);
    // Slopes times 0.001 (per kPa to per Pa style scaling of the callers).
    double DerivativeMilliP1(double x) { return DerivativeMilli(1, x); }
    double DerivativeMilliP5(double x) { return DerivativeMilli(5, x); }
    double DerivativeMilli(int property, double x) { return 0.001 * Derivative(property, x); }

    void SetExtrapolationFraction(double fraction) { extrapolationFraction_ = fraction; }
    double GetExtrapolationFraction() const { return extrapolationFraction_; }
    void SetXcol(int xcol) { xcol_ = xcol; }
    int GetXcol() const { return xcol_; }

    bool IsLoaded() const { return loaded_ != 0; }
    bool IsInitialized() const { return notInitialized_ == 0; }
    const std::string& GetFileName() const { return fileName_; }
    int GetNProp() const { return nProp_; }
    int GetRowCount() const { return rowCapacity_ - 1; }
    double GetXmin() const { return xmin_; }
    double GetXmax() const { return xmax_; }

private:
    bool ScanFile();
    bool AllocateMemory();
    bool LoadData();

    std::string fileName_;
    int notInitialized_ = 1;
    double extrapolationFraction_ = 0.0;
    unsigned char loaded_ = 0;
    int nProp_ = 0;
    int rowCapacity_ = 0;
    std::vector<std::vector<double>> columns_;  // [0] abscissa, [1..nProp] properties
    std::vector<std::vector<double>> second_;   // one natural spline per property
    double xmin_ = 1e20;
    double xmax_ = -1e20;
    int xcol_ = 0;
    int binaryColumns_ = -1;
    std::vector<TableFile::LastLookup> last_;  // per property
    int intervalHint_ = 0;                       // interval of the last lookup

    // Rows read by ScanFile, consumed by LoadData.
    std::vector<double> raw_;
    int rawColumns_ = 0;
};

// The registry of user tables that a host addresses by integer id.
class Spline1DObjDefinition : public SplineTableRegistry<Spline1d> {
public:
    // Makes the table of id current, loading it from fileName when that
    // table is not loaded yet. 0, or -1 on failure.
    int LetTable(const std::string& fileName, int id);
    // Property of the current table at x; -1.0 on failure.
    double GetValue(int property, double x);
};

// The program-wide registry of one-dimensional user tables.
extern Spline1DObjDefinition Spline1DUserTables;
