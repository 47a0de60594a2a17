#pragma once
// Two-dimensional property tables: a table file (the text or binary layout of
// Spline1d.h) in which two columns are abscissas, x1 (`xcol`) and x2
// (`ycol`), and the rows are grouped into blocks of equal x1. Every other
// column is a property, numbered from 0 in file order with the two abscissa
// columns skipped.
//
// Rows of equal x1 are consecutive (a block), x1 rises from block to block
// and x2 rises within a block; blocks may cover different x2 ranges (as the
// blocks of a superheated table, each starting at its saturation state). A
// text table holds the same count of numbers on every line, blank lines
// included. Tables with fewer than two blocks, a block of a single row or
// abscissas that do not rise are refused at load: their splines would have
// intervals of no width.
//
// Along x2 every block carries one natural cubic spline per property (set
// up on the property's first lookup). A
// value at (x1, x2) comes from the splines of the two to four blocks around
// x1, evaluated at x2 (a block's end cubic is extended when x2 lies beyond
// its rows), and a natural spline across their x1. Mode 3 also gives d/dx2
// from a spline through four such values spaced by the smallest x2 step.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "properties/tables/Spline1d.h"
#include "properties/tables/SplineTableRegistry.h"

class Spline2d {
public:
    Spline2d() = default;
    Spline2d(const std::string& fileName, int xcol, int ycol, bool loadNow);

    void SetBinaryColumns(int count) { binaryColumns_ = count; }
    int GetBinaryColumns() const { return binaryColumns_; }
    void Load(const std::string& fileName);
    void Free();

    // Mode 1 and 2: value and d/dx1; mode 3: also d/dx2, the value then
    // coming from the x2 fit. Outputs not reached keep the caller's values.
    // True on success.
    bool Evaluate(int property, double x1, double x2, int mode, double& value, double& dx1, double& dx2);
    double Value(int property, double x1, double x2);
    // d/dx1 for mode 2, d/dx2 for mode 3, else the value; 0.0 on failure.
    double Evaluate2(int property, double x1, double x2, int mode);
    double DerivativeX1(int property, double x1, double x2) { return Evaluate2(property, x1, x2, 2); }
    double DerivativeX2(int property, double x1, double x2) { return Evaluate2(property, x1, x2, 3); }
    double DerivativeX1Milli(int property, double x1, double x2) { return 0.001 * DerivativeX1(property, x1, x2); }
    double DerivativeX2Unscaled(int property, double x1, double x2) { return DerivativeX2(property, x1, x2); }

    void SetExtrapolationFraction(double fraction) { extrapolationFraction_ = fraction; }
    double GetExtrapolationFraction() const { return extrapolationFraction_; }
    void SetColumns(int xcol, int ycol)
    {
        xcol_ = xcol;
        ycol_ = ycol;
    }
    int GetXcol() const { return xcol_; }
    int GetYcol() const { return ycol_; }

    bool IsLoaded() const { return loaded_ != 0; }
    bool IsInitialized() const { return notInitialized_ == 0; }
    const std::string& GetFileName() const { return fileName_; }
    int GetNProp() const { return nProp_; }
    int GetRowCount() const { return nData_ - 1; }
    int GetBlockCount() const { return blockCount_; }
    int GetLongestBlock() const { return nY_; }
    bool IsUniformX1() const { return uniformX1_ != 0; }
    double GetSmallestX2Step() const { return smallestX2Step_; }
    double GetX2min() const { return x2min_; }
    double GetX2max() const { return x2max_; }

private:
    bool ScanFile();
    bool AllocateMemory();
    bool LoadData();
    // Value and d/dx1 at (x1, x2): range checks, bracketing and the spline
    // across the neighbouring blocks.
    bool EvaluateAt(int property, double x1, double x2, double& value, double& dx1);
    // The natural splines along x2 of every block for one property, set up
    // once, on the first lookup of that property, in room taken at load.
    void SetUpSplines(int property);

    // Where a state (x1, x2) falls, the same for every property: the blocks
    // around x1 with the spline across them and its interval at x1, and in
    // each block the interval of x2 with its cubic. Several properties asked
    // at one state share it.
    struct StatePlace {
        bool kept = false;
        std::uint64_t x1 = 0;
        std::uint64_t x2 = 0;
        int from = 0;  // first block
        const TableFile::SmallNaturalSpline* across = nullptr;
        TableFile::IntervalCubic acrossCubic;  // on the blocks' x1, from `from`
        TableFile::IntervalCubic block[TableFile::SmallNaturalSpline::kMaxPoints];  // rows of the table
    };
    const StatePlace& PlaceOf(double x1, double x2);
    // The spline across the blocks around each pair of neighbouring blocks
    // (the two to four blocks from `from`), set up at load.
    struct AcrossSplines {
        int from = 0;
        TableFile::SmallNaturalSpline spline;
    };
    void SetUpAcrossSplines();

    std::string fileName_;
    int notInitialized_ = 1;
    double extrapolationFraction_ = 0.0;
    unsigned char loaded_ = 0;
    int nProp_ = 0;
    int nData_ = 0;
    int nX_ = 0;
    int nY_ = 0;
    int binaryColumns_ = -1;
    int xcol_ = 0;
    int ycol_ = 1;
    double smallestX2Step_ = 1e20;
    int uniformX1_ = 0;
    std::vector<std::vector<double>> columns_;  // file columns in file order
    std::vector<std::unique_ptr<double[]>> second_;  // per property, aligned with the rows
    std::vector<unsigned char> splinesReady_;   // per property: second_ set up
    std::vector<double> splineWork_;            // room for the set-up, the longest block
    std::vector<int> propertyColumn_;           // file column of each property
    std::vector<double> blockX1_;
    std::vector<int> blockStart_;
    std::vector<int> blockLength_;
    std::vector<TableFile::LastLookup> last_;  // per property, of EvaluateAt
    std::vector<int> blockHint_;                // interval of the last lookup in each block
    std::vector<AcrossSplines> across_;         // per lower block of x1
    StatePlace place_;                          // of the last state looked up
    int blockCount_ = 0;
    double x2min_ = 1e20;
    double x2max_ = -1e20;

    std::vector<double> raw_;  // rows read by ScanFile, consumed by LoadData
    int rawColumns_ = 0;
};

// Pressure-enthalpy lookups of the superheated and subcooled tables
// (x1 = P [kPa], x2 = h [J/kg]).
struct RefPropSPthPH {
    // Property 0, the temperature; 0.0 on failure.
    static double T(Spline2d& table, double P, double h);
    // Property 4, the density, with d/dP (per Pa: scaled by 0.001) and d/dh.
    static void rhoPlusDerivatives(Spline2d& table, double P, double h, double& rho, double& drhodP, double& drhodh);
};

// The registry of two-dimensional user tables that a host addresses by id.
class Spline2DObjDefinition : public SplineTableRegistry<Spline2d> {
public:
    // Makes the table of id current, loading it from fileName when that
    // table is not loaded yet. 0, or -1 on failure.
    int LetTable(const std::string& fileName, int id);
    // Property of the current table at (x1, x2); -1.0 on failure.
    double GetValue2D(int property, double x1, double x2);
};

// The program-wide registry of two-dimensional user tables.
extern Spline2DObjDefinition Spline2DUserTables;
