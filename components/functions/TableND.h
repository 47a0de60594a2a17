#pragma once
// TableND: one table of up to ten independent variables (dimensions), up to
// 12 breakpoints each, and n_out outputs per grid point, read from a text
// table file and evaluated at ten inputs by Lagrange interpolation of order
// 3 (quadratic through three breakpoints inside a dimension's range, the
// straight line through its two end breakpoints outside), two dimensions at
// a time in the pairs (1, 2), (3, 4), ... (9, 10). Values carry no units.
//
// Table file, read line by line; tokens are separated by runs of
// , ; tab ! : blank and line ends (so '!' is no comment here):
//   1  n_out (>= 1)
//   2  a title (ignored)
//   3  reference inputs x1 .. x10 (the rated value is taken there)
//   4  breakpoint counts N1 .. N10 (1 .. 12); a count given declares its
//      dimension, a dimension without one has a single breakpoint
//   5, 6  breakpoint lines of dimensions 1 and 2: a label, then N_d
//      ascending breakpoints
//   then one breakpoint line per declared dimension among 3 .. 10
//   then data lines, by the first character of their first token:
//      F, P, W  one grid point: up to n_out values, dimension 1 fastest
//      M        the outputs (from 0) that the multiplier scales
//      V        column order: output o of a point is data column order[o]
//      E        end of the data (so is the last grid point)
//   other keys (lower case among them) are ignored.
// A file is read into a fresh store and takes the table's place only when
// it was read whole and passed every check, so a refused file leaves the
// table it would have replaced as it was.
//
// Evaluation allocates nothing: every buffer is sized when a file is read.
// It visits only the grid points in the interpolation stencils of the inputs.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TableND {
public:
    static constexpr int kMaxDims = 10;
    static constexpr int kMaxBreakpoints = 12;
    // Largest number of stored values (grid points times outputs) a file
    // may ask for: 400 MB of doubles.
    static constexpr std::int64_t kMaxValues = 50'000'000;

    TableND();

    // 0 when the file was read, or when `name` is the file last read (and a
    // table is loaded); -1 when it cannot be opened or is refused, with the
    // reason in LastError(). Writes no log row: the owner does.
    int ReadTable(const std::string& name);
    int GetOutputCount() const { return loaded_ ? store_.nOut : 0; }
    bool IsLoaded() const { return loaded_; }
    const std::string& LastError() const { return error_; }
    const std::string& LastFileName() const { return lastName_; }
    void SetMultiplier(double m) { multiplier_ = m; }
    double GetMultiplier() const { return multiplier_; }
    void FreeArrays();

    // All outputs at the ten inputs; the vector is the table's own and is
    // overwritten by the next evaluation. An empty table gives no outputs.
    const std::vector<double>& Interpolate(const std::array<double, kMaxDims>& x);
    // Output i at the reference inputs, with the multiplier set to 1.0 (it
    // stays 1.0). 0 for an output the table does not have.
    double GetRatedValue(int i);

    int GetRangeFlag(int i) const { return rangeFlags_[i]; }
    int GetCount(int d) const { return store_.counts[d]; }
    const std::array<double, kMaxDims>& ReferenceInputs() const { return store_.reference; }

private:
    struct Store {
        int nOut = 0;
        std::array<int, kMaxDims> counts{};
        std::array<std::array<double, kMaxBreakpoints>, kMaxDims> breakpoints{};
        std::array<double, kMaxDims> reference{};
        std::vector<double> grid;        // point k, output o at k * nOut + o
        std::vector<int> multiplied;     // -1: an empty position
        std::vector<int> order;
        std::int64_t points = 0;
        // Reduction buffers over (i3..i10), (i5..i10), (i7..i10), (i9, i10).
        std::array<std::vector<double>, 4> buffers;
        std::vector<double> result;
    };

    bool Fail(const std::string& reason);
    int ReadInto(const std::string& text, Store& s);
    void Stage(int stage, const double* from, std::vector<double>& to, double xa, double xb);

    Store store_;
    bool loaded_ = false;
    double multiplier_ = 1.0;
    std::array<int, kMaxDims> rangeFlags_{};
    // The nodes of each dimension that the interpolation reads.
    std::array<int, kMaxDims> needLo_{};
    std::array<int, kMaxDims> needHi_{};
    std::vector<double> work_;  // 100 x 100: one slice of a stage
    std::string lastName_ = "NNN";
    std::string error_;
};

// The value at (xa, xb) of the Lagrange interpolation of order `order` in
// the values[a * stride + b] over the ascending nodes ta[0 .. na-1] and
// tb[0 .. nb-1] (na, nb <= 100); each flag reports -1 (below the first
// node), 0 (inside or on a node) or +1 (above the last, or not comparable).
double LagrangeInterp2D(double xa, double xb, const double* ta, const double* tb, const double* values,
                        int stride, int na, int nb, int order, int& flagA, int& flagB);
// The polynomial through (t[i], y[i]), i = first .. last, at x (x no node).
void LagrangeInterp1D(double x, const double* y, const double* t, int first, int last, double& out);
