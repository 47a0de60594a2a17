/*
 * Loads a table of properties over two abscissas and interpolates it with cubic splines, first
 * along x2 inside the blocks around x1, then across those blocks. Load runs ScanFile,
 * AllocateMemory and LoadData in that order, because each relies on the sizes or rows the one
 * before it left, and lookups are refused until all three succeed. A lookup passes the range
 * checks and a per-property cache in EvaluateAt, then takes its coefficients from SetUpSplines and
 * its position from PlaceOf. An error flag already set in HXErrLog makes both loads and lookups
 * fail. Lookups write to caches inside the table, so threads sharing one table need a lock.
 */
#include "properties/tables/Spline2d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "properties/tables/Spline1d.h"

Spline2DObjDefinition Spline2DUserTables;

namespace {
// Initialising this constant is what registers the reset, so no start-up code has to call it. The
// lambda touches the registry only when the reset is run.
const int kResetSpline2D = RegisterStateReset([] { Spline2DUserTables.Reset(); });
}  // namespace

using TableFile::Format;

// A load from here always reads the text layout, because binaryColumns_ is still -1. For a binary
// table pass loadNow as false, call SetBinaryColumns, then Load.
Spline2d::Spline2d(const std::string& fileName, int xcol, int ycol, bool loadNow)
    : fileName_(fileName), xcol_(xcol), ycol_(ycol)
{
    if (loadNow) Load(fileName);
}

void Spline2d::Load(const std::string& fileName)
{
    fileName_ = fileName;
    if (loaded_) Free();
    columns_.clear();
    second_.clear();
    blockX1_.clear();
    blockStart_.clear();
    blockLength_.clear();
    blockCount_ = 0;
    uniformX1_ = 0;
    notInitialized_ = 1;

    // The chain stops at the first step that fails, so LoadData never runs on arrays that were not
    // sized. The raw rows are released either way, since LoadData has copied them into columns_ by
    // then.
    const bool ok = ScanFile() && AllocateMemory() && LoadData();
    raw_.clear();
    raw_.shrink_to_fit();
    if (!ok) {
        Free();
        // AllocateMemory returns false without raising an error when memory runs out, so this row
        // is the one that reports it.
        HXErrLog.RaiseError("Spline", "Spline");
        return;
    }
    notInitialized_ = 0;
    loaded_ = 1;
}

bool Spline2d::ScanFile()
{
    static const char* const kWhere = "Spline2d::ScanFile";
    raw_.clear();
    if (HXErrLog.ErrFlag) return false;

    int rows = 0;
    // A positive column count selects the binary layout; the default of -1 selects text.
    if (binaryColumns_ > 0) {
        std::int64_t records = 0;
        if (!TableFile::ReadBinaryRecords(fileName_, binaryColumns_, raw_, records)) {
            HXErrLog.RaiseError(kWhere, Format("Can not open file %s", fileName_.c_str()));
            return false;
        }
        // Rows are counted and indexed with int from here on, so the 64-bit record count must be
        // bounded before it is narrowed.
        if (records > 0x3fffffff) {
            HXErrLog.RaiseError(kWhere, Format("File too large %s", fileName_.c_str()));
            return false;
        }
        rawColumns_ = binaryColumns_;
        nProp_ = binaryColumns_ - 2;
        if (records < 1) {
            HXErrLog.RaiseError(kWhere, Format("No data rows in file %s", fileName_.c_str()));
            return false;
        }
        if (xcol_ < 0 || ycol_ < 0 || xcol_ >= rawColumns_ || ycol_ >= rawColumns_) {
            HXErrLog.RaiseError(kWhere, "xcol or ycol not found");
            return false;
        }
        rows = static_cast<int>(records);
    } else {
        std::vector<std::vector<double>> lines;
        if (!TableFile::ReadTextLines(fileName_, lines)) {
            HXErrLog.RaiseError(kWhere, Format("Can not open file %s", fileName_.c_str()));
            return false;
        }
        // The first line fixes the column count for the whole file. With 7 numbers on it, two are
        // abscissas and nProp_ becomes 5.
        const int count = lines.empty() ? 0 : static_cast<int>(lines[0].size());
        if (xcol_ < 0 || ycol_ < 0 || xcol_ >= count || ycol_ >= count) {
            HXErrLog.RaiseError(kWhere, "xcol or ycol not found");
            return false;
        }
        rawColumns_ = count;
        nProp_ = count - 2;
        for (const auto& numbers : lines) {
            if (static_cast<int>(numbers.size()) != count) {
                HXErrLog.RaiseError(kWhere,
                                    Format("cnt(%d) != nProp(%d)", static_cast<int>(numbers.size()), nProp_));
                return false;
            }
            // Rows are laid end to end, so column c of row i sits at i * rawColumns_ + c. With 5
            // columns, column 1 of row 2 is element 11.
            raw_.insert(raw_.end(), numbers.begin(), numbers.end());
            ++rows;
        }
    }
    // Two different valid columns imply at least two columns, so past this check nProp_ cannot be
    // negative. It also ensures that skipping both abscissas leaves exactly nProp_ property
    // columns in AllocateMemory.
    if (xcol_ == ycol_) {
        HXErrLog.RaiseError(kWhere, "xcol and ycol name the same column");
        return false;
    }

    // Blocks: runs of equal x1.
    nData_ = 2;
    // nData_ and nX_ start at 2 for the first row and so end one above the true counts: 6 rows in
    // 2 blocks give nData_ 7 and nX_ 3. LoadData and GetRowCount subtract that one again, so a
    // change here must be matched there.
    nX_ = 2;
    nY_ = 1;
    int length = 1;
    double x1 = raw_[static_cast<std::size_t>(xcol_)];
    for (int i = 1; i < rows; ++i) {
        const double v = raw_[static_cast<std::size_t>(i) * static_cast<std::size_t>(rawColumns_) +
                              static_cast<std::size_t>(xcol_)];
        ++nData_;
        if (v != x1) {
            ++nX_;
            nY_ = std::max(nY_, length);
            length = 1;
            x1 = v;
        } else {
            ++length;
        }
    }
    // The loop records a block's length only when the next block begins, so the last block is
    // counted here. nY_ sizes splineWork_, which must hold the longest block.
    nY_ = std::max(nY_, length);
    return HXErrLog.ErrFlag == 0;
}

bool Spline2d::AllocateMemory()
{
    if (HXErrLog.ErrFlag) return false;
    try {
        const auto rows = static_cast<std::size_t>(nData_);
        columns_.assign(static_cast<std::size_t>(nProp_) + 2, std::vector<double>(rows, 0.0));
        // Each property's splines are set up on its first lookup
        // (SetUpSplines), in room taken here: a lookup allocates nothing.
        // The room is left unwritten until then, so that the memory of the
        // properties a run never asks for is never touched.
        second_.clear();
        second_.reserve(static_cast<std::size_t>(nProp_));
        for (int p = 0; p < nProp_; ++p) second_.push_back(std::make_unique_for_overwrite<double[]>(rows));
        splinesReady_.assign(static_cast<std::size_t>(nProp_), 0);
        splineWork_.assign(static_cast<std::size_t>(nY_), 0.0);
        blockX1_.assign(static_cast<std::size_t>(nX_), 0.0);
        blockStart_.assign(static_cast<std::size_t>(nX_), 0);
        blockLength_.assign(static_cast<std::size_t>(nX_), 0);
        propertyColumn_.clear();
        // Maps property numbers to file columns. With 5 columns, xcol 0 and ycol 2, properties 0,
        // 1 and 2 are columns 1, 3 and 4.
        for (int c = 0; c < nProp_ + 2; ++c)
            if (c != xcol_ && c != ycol_) propertyColumn_.push_back(c);
    } catch (const std::bad_alloc&) {
        columns_.clear();
        second_.clear();
        return false;
    }
    return true;
}

// Turns the raw rows into columns and splits them into blocks, checking the order the splines
// depend on. The state used by lookups is built only after every row has passed.
bool Spline2d::LoadData()
{
    static const char* const kWhere = "Spline2d::LoadData";
    if (HXErrLog.ErrFlag) return false;
    x2min_ = 1e20;
    x2max_ = -1e20;
    smallestX2Step_ = 1e20;

    const int rows = nData_ - 1;
    const auto cols = static_cast<std::size_t>(rawColumns_);
    for (int i = 0; i < rows; ++i)
        for (std::size_t c = 0; c < cols; ++c)
            columns_[c][static_cast<std::size_t>(i)] = raw_[static_cast<std::size_t>(i) * cols + c];

    const std::vector<double>& x1 = columns_[static_cast<std::size_t>(xcol_)];
    const std::vector<double>& x2 = columns_[static_cast<std::size_t>(ycol_)];

    int k = 0;  // current block
    blockX1_[0] = x1[0];
    blockStart_[0] = 0;
    uniformX1_ = 1;
    double firstStep = 0.0;
    // Closes block k with end as the row after its last: a block starting at row 3 and closed at 7
    // has 4 rows. k is captured by reference, so this must run before k moves on.
    auto closeBlock = [&](int end) -> bool {
        blockLength_[static_cast<std::size_t>(k)] = end - blockStart_[static_cast<std::size_t>(k)];
        if (blockLength_[static_cast<std::size_t>(k)] < 2) {
            HXErrLog.RaiseError(kWhere, Format("block %d (x1=%le) holds a single row", k,
                                               blockX1_[static_cast<std::size_t>(k)]));
            return false;
        }
        return true;
    };
    for (int i = 0; i < rows; ++i) {
        const auto row = static_cast<std::size_t>(i);
        if (i > 0) {
            // This is the same exact comparison ScanFile used to count blocks, which keeps k
            // within the arrays sized from nX_.
            if (x1[row] != blockX1_[static_cast<std::size_t>(k)]) {
                // The negated test also refuses NaN, which a plain "less or equal" would let
                // through. The x2 check below is written the same way.
                if (!(x1[row] > blockX1_[static_cast<std::size_t>(k)])) {
                    HXErrLog.RaiseError(kWhere, Format("x1 not increasing at row %d (%le after %le)", i, x1[row],
                                                       blockX1_[static_cast<std::size_t>(k)]));
                    return false;
                }
                const double step = x1[row] - blockX1_[static_cast<std::size_t>(k)];
                // Every later step is compared with the first one. Blocks at 100, 200 and 300 stay
                // uniform; 100, 200 and 350 do not, as 150 differs from 100. A table of two blocks
                // is always uniform.
                if (k == 0)
                    firstStep = step;
                else if (std::fabs(step - firstStep) > 1e-6)
                    uniformX1_ = 0;
                if (!closeBlock(i)) return false;
                ++k;
                blockX1_[static_cast<std::size_t>(k)] = x1[row];
                blockStart_[static_cast<std::size_t>(k)] = i;
            } else {
                if (!(x2[row] > x2[row - 1])) {
                    HXErrLog.RaiseError(kWhere, Format("x2 not increasing at row %d (%le after %le)", i, x2[row],
                                                       x2[row - 1]));
                    return false;
                }
                // Only steps inside a block count, because x2 may jump back where a new block
                // starts. Evaluate uses the result as its spacing in mode 3.
                smallestX2Step_ = std::min(smallestX2Step_, std::fabs(x2[row] - x2[row - 1]));
            }
        }
        x2min_ = std::min(x2min_, x2[row]);
        x2max_ = std::max(x2max_, x2[row]);
    }
    // No change of x1 follows the last block, so it is closed by hand. This also refuses a file
    // with a single row.
    if (!closeBlock(rows)) return false;
    blockCount_ = k + 1;
    if (blockCount_ < 2) {
        HXErrLog.RaiseError(kWhere, Format("fewer than two x1 blocks in file %s", fileName_.c_str()));
        return false;
    }

    last_.assign(static_cast<std::size_t>(nProp_), TableFile::LastLookup{});
    blockHint_.assign(static_cast<std::size_t>(blockCount_), 0);
    SetUpAcrossSplines();
    return HXErrLog.ErrFlag == 0;
}

// The caller must have checked the property number. Each block is solved on its own, with results
// stored at the same row indices as the data, so one row number serves x2, y and y2 alike.
void Spline2d::SetUpSplines(int property)
{
    unsigned char& ready = splinesReady_[static_cast<std::size_t>(property)];
    if (ready) return;
    // A run touches a few properties of a few tables: the natural splines
    // along x2 of the others are never needed, so each property's are set up
    // on its first lookup rather than for every table loaded.
    double* y2 = second_[static_cast<std::size_t>(property)].get();
    const double* x2 = columns_[static_cast<std::size_t>(ycol_)].data();
    const double* y = columns_[static_cast<std::size_t>(propertyColumn_[static_cast<std::size_t>(property)])].data();
    for (int b = 0; b < blockCount_; ++b) {
        const auto s = static_cast<std::size_t>(blockStart_[static_cast<std::size_t>(b)]);
        TableFile::NaturalSplineSetup(x2 + s, y + s, blockLength_[static_cast<std::size_t>(b)], y2 + s,
                                      splineWork_.data());
    }
    ready = 1;
}

void Spline2d::SetUpAcrossSplines()
{
    // place_ holds a pointer into across_, so it is dropped before that vector is rebuilt. Free
    // does the same.
    place_ = StatePlace{};
    across_.assign(static_cast<std::size_t>(blockCount_ - 1), AcrossSplines{});
    for (int klo = 0; klo + 1 < blockCount_; ++klo) {
        AcrossSplines& a = across_[static_cast<std::size_t>(klo)];
        // The window reaches one block beyond the pair on each side, cut off at the table's ends.
        // With 5 blocks, klo 0 uses blocks 0 to 2, klo 1 uses 0 to 3 and klo 3 uses 2 to 4.
        a.from = std::max(klo - 1, 0);
        const int to = std::min(klo + 2, blockCount_ - 1);
        a.spline.SetUp(blockX1_.data() + a.from, to - a.from + 1);
    }
}

// Finds the blocks and intervals for a state, or returns the kept place if the state is unchanged.
// The reference is to place_, so the next call with another state overwrites it. The table must be
// loaded and x1 and x2 already range-checked.
const Spline2d::StatePlace& Spline2d::PlaceOf(double x1, double x2)
{
    StatePlace& p = place_;
    // The key is the exact bit pattern, so 0.0 and -0.0 count as different states and are merely
    // worked out again.
    const auto b1 = std::bit_cast<std::uint64_t>(x1);
    const auto b2 = std::bit_cast<std::uint64_t>(x2);
    if (p.kept && p.x1 == b1 && p.x2 == b2) return p;

    const int blocks = blockCount_;
    const double first = blockX1_[0];
    int klo = 0;
    if (uniformX1_) {
        // Even spacing gives the block by division. With blocks at 100, 200, 300 and 400, x1 = 250
        // gives t = 1.5 and klo 1, while 450 gives 3.5 and is held at 2, the last pair. An x1
        // below the first block keeps klo 0.
        const double t = (x1 - first) / (blockX1_[1] - first);
        if (t > 0.0) klo = t < static_cast<double>(blocks - 2) ? static_cast<int>(t) : blocks - 2;
    } else {
        int khi = blocks - 1;
        // Bisection down to a neighbouring pair. With blocks at 100, 200, 500 and 900, x1 = 600
        // moves klo from 0 to 1 to 2 and stops with khi at 3. An x1 outside the table ends on the
        // first or last pair.
        while (khi - klo > 1) {
            const int k = (khi + klo) >> 1;
            const bool above = blockX1_[static_cast<std::size_t>(k)] > x1;
            khi = above ? k : khi;
            klo = above ? klo : k;
        }
    }
    const AcrossSplines& across = across_[static_cast<std::size_t>(klo)];
    const double* px = blockX1_.data() + across.from;
    const int m = across.spline.n;
    // The interval is searched again inside the window, since klo numbers blocks of the table
    // while j counts from across.from.
    const int j = TableFile::IntervalOf(px, m, x1);
    p.from = across.from;
    p.across = &across.spline;
    p.acrossCubic.SetUp(px, j, j + 1, x1);

    const double* x2col = columns_[static_cast<std::size_t>(ycol_)].data();
    for (int k = 0; k < m; ++k) {
        const auto block = static_cast<std::size_t>(p.from + k);
        const int s = blockStart_[block];
        const int lo = TableFile::IntervalNear(x2col + s, blockLength_[block], x2, blockHint_[block]);
        // The indices are rows of the whole table, not of the block, so EvaluateAt can apply this
        // cubic to the full column of whichever property is asked for.
        p.block[k].SetUp(x2col, s + lo, s + lo + 1, x2);
    }
    p.kept = true;
    p.x1 = b1;
    p.x2 = b2;
    return p;
}

// Drops the data and everything derived from it but keeps the file name, column choice, binary
// column count and extrapolation fraction, so Load can follow directly.
void Spline2d::Free()
{
    place_ = StatePlace{};
    splinesReady_.clear();
    splineWork_.clear();
    across_.clear();
    last_.clear();
    blockHint_.clear();
    columns_.clear();
    columns_.shrink_to_fit();
    second_.clear();
    second_.shrink_to_fit();
    blockX1_.clear();
    blockStart_.clear();
    blockLength_.clear();
    blockCount_ = 0;
    loaded_ = 0;
    notInitialized_ = 1;
}

bool Spline2d::EvaluateAt(int property, double x1, double x2, double& value, double& dx1)
{
    static const char* const kWhere = "Spline2d::Evaluate";
    if (notInitialized_ || !loaded_) {
        HXErrLog.RaiseError(kWhere, "Spline2d never initialized properly.");
        return false;
    }
    if (property < 0 || property >= nProp_) {
        HXErrLog.RaiseError(kWhere, Format("Property out-of-range (0 < %d < %d)", property, nProp_));
        return false;
    }
    // The margin is a fraction of the full table width, not of one block's. With x2 from 200 to
    // 400 and a fraction of 0.1, values from 180 to 420 are accepted.
    const double g = (x2max_ - x2min_) * extrapolationFraction_;
    if (!(x2 >= x2min_ - g && x2 <= x2max_ + g)) {  // NaN is refused as well
        HXErrLog.RaiseError(kWhere, Format("Data x2 out-of-range (%le<%le<%le)", x2min_, x2, x2max_));
        return false;
    }
    const int blocks = blockCount_;
    const double first = blockX1_[0];
    const double last = blockX1_[static_cast<std::size_t>(blocks) - 1];
    const double l = (last - first) * extrapolationFraction_;
    if (!(x1 >= first - l && x1 <= last + l)) {
        HXErrLog.RaiseError(kWhere, Format("Data x1 out-of-range (%le<%le<%le) in file [%s]", first, x1, last,
                                           fileName_.c_str()));
        return false;
    }
    // This comes before the cache check, so a repeated lookup outside the table still warns.
    if (x1 < first || x1 > last)
        HXErrLog.RaiseWarning(kWhere, Format("Extrapolating x1 within allowed %lf%% of table full width (%le<%le<%le).",
                                             extrapolationFraction_ * 100.0, first, x1, last));

    TableFile::LastLookup& kept = last_[static_cast<std::size_t>(property)];
    // With the error flag set the kept result is passed over, so the call goes on to the failure
    // return below instead of reporting success.
    if (kept.Matches(x1, x2) && !HXErrLog.ErrFlag) {
        value = kept.value;
        dx1 = kept.slope;
        return true;
    }

    SetUpSplines(property);
    const StatePlace& p = PlaceOf(x1, x2);
    const double* y = columns_[static_cast<std::size_t>(propertyColumn_[static_cast<std::size_t>(property)])].data();
    const double* y2 = second_[static_cast<std::size_t>(property)].get();
    constexpr int kMax = TableFile::SmallNaturalSpline::kMaxPoints;
    double py[kMax];
    double across[kMax];
    // First reduce each block to one value at x2, then fit those two to four values across x1.
    // Only the across spline yields a slope, which is why d/dx1 comes with every lookup and d/dx2
    // needs more work.
    for (int k = 0; k < p.across->n; ++k) py[k] = p.block[k].Value(y, y2);
    p.across->Solve(py, across);
    const double v = p.acrossCubic.Value(py, across);
    const double dv = p.acrossCubic.Slope(py, across);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(kWhere, "splint");
        return false;
    }
    value = v;
    dx1 = dv;
    // Kept only after the error check, so a failed lookup never leaves a result for a later call
    // to reuse.
    kept.Keep(x1, x2, v, dv);
    return true;
}

bool Spline2d::Evaluate(int property, double x1, double x2, int mode, double& value, double& dx1, double& dx2)
{
    if (!EvaluateAt(property, x1, x2, value, dx1)) return false;
    if (mode != 3) return true;

    // d/dx2 from a spline through four values straddling x2 at the table's
    // finest x2 spacing.
    const double d = smallestX2Step_;
    // With d = 10 and x2 = 300 the points are 285, 295, 305 and 315, so x2 falls midway in the
    // central interval. Each point passes through the range check, so x2 must lie at least 1.5 d
    // inside the accepted range.
    double xs[4] = {x2 - 1.5 * d, x2 - 0.5 * d, x2 + 0.5 * d, x2 + 1.5 * d};
    double ys[4];
    for (int j = 0; j < 4; ++j) {
        double unused = 0.0;
        if (!EvaluateAt(property, x1, xs[j], ys[j], unused)) {
            HXErrLog.RaiseError("Spline2d", "Evaluate");
            return false;
        }
    }
    double y2[4];
    double work[4];
    TableFile::NaturalSplineSetup(xs, ys, 4, y2, work);
    double v = 0.0;
    double dv = 0.0;
    TableFile::SplineEvaluate(xs, ys, y2, 4, x2, v, dv);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("Spline2d", "Evaluate");
        return false;
    }
    // This replaces the direct value so that value and dx2 belong to the same curve. dx1 stays as
    // the first lookup at x2 itself gave it.
    value = v;
    dx2 = dv;
    return true;
}

double Spline2d::Value(int property, double x1, double x2)
{
    double value = 0.0;
    double dx1 = 0.0;
    double dx2 = 0.0;
    // A property may really be 0.0, so callers have to look at HXErrLog to tell a failure from a
    // result, as RefPropSPthPH::T does.
    return Evaluate(property, x1, x2, 1, value, dx1, dx2) ? value : 0.0;
}

double Spline2d::Evaluate2(int property, double x1, double x2, int mode)
{
    double value = 0.0;
    double dx1 = 0.0;
    double dx2 = 0.0;
    if (!Evaluate(property, x1, x2, mode, value, dx1, dx2)) return 0.0;
    // Mode 2 differs from mode 1 only in what is returned here; Evaluate has computed dx1 in both.
    if (mode == 2) return dx1;
    if (mode == 3) return dx2;
    return value;
}

// ---------------------------------------------------------------------------
// RefPropSPthPH

double RefPropSPthPH::T(Spline2d& table, double P, double h)
{
    const double value = table.Value(0, P, h);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("RefPropSPthPH::T",
                            Format("T(P=%lf,h=%lf)=%lf (%s)", P, h, value, table.GetFileName().c_str()));
        return 0.0;
    }
    return value;
}

void RefPropSPthPH::rhoPlusDerivatives(Spline2d& table, double P, double h, double& rho, double& drhodP,
                                       double& drhodh)
{
    if (!table.Evaluate(4, P, h, 3, rho, drhodP, drhodh) || HXErrLog.ErrFlag)
        HXErrLog.RaiseError("RefPropSPthPH::rhoPlusDerivatives",
                            Format("rhoPlusDerivatives(P=%lf,h=%lf) (%s)", P, h, table.GetFileName().c_str()));
    // P is in kPa, so the table's slope is per kPa: 0.02 per kPa becomes 0.00002 per Pa. drhodh
    // needs no scaling.
    drhodP *= 0.001;
}

// ---------------------------------------------------------------------------
// Spline2DObjDefinition

int Spline2DObjDefinition::LetTable(const std::string& fileName, int id)
{
    return LetTableAt("Spline2DObjDefinition::LetTable", fileName, id);
}

double Spline2DObjDefinition::GetValue2D(int property, double x1, double x2)
{
    // Value gives 0.0 on failure; ValueAt sees the error flag and turns that into -1.0.
    return ValueAt("Spline2DObjDefinition::GetValue2D",
                   [&](Spline2d& table) { return table.Value(property, x1, x2); });
}

