#pragma once
// The coil coefficient file: curve fits of a detailed coil's exit state
// (subcooling of a condenser, superheat of an evaporator) in reference air
// temperatures.
//
// Format (text, Windows line ends accepted), read by the shared data-file
// reader (base/DataFileReader.h) without its record limit:
//   - the first line is a title: everything up to the first '!' and the rest
//     of that line is skipped;
//   - each record is the text up to the next '!', of any length, and may run
//     over several lines; the rest of the line after its '!' is a comment.
//     Text after the last '!' counts as a record too;
//   - a record splits into tokens at any of ",;\t!\n:"; the first character
//     of its first token is its key, and a record of fewer than two tokens
//     is ignored;
//   - keys (either case): C and D fill the condenser array A, H and I the
//     evaporator array B, with up to 14 numbers each. C and D exclude each
//     other, and so do H and I; a record of fewer than three numbers leaves
//     its form cleared (the numbers it gave stay in the array). Any other
//     key is ignored;
//   - a token that is not a number repeats the number read before it (0
//     before the first); later records overwrite earlier ones.
//
// The 14 values: 0 lower bound, 1 upper bound of the result, 2 offset, 3
// multiplier of the polynomial, 4 to 13 its coefficients (the forms choose
// the reference temperatures; see FTCoil003::ApplyCurveFit).

#include <array>
#include <string>

class ErrLog;

namespace hx {

struct CoilCurveFit {
    static constexpr int kValues = 14;
    std::array<double, kValues> A{};  // condenser fits (C, D)
    std::array<double, kValues> B{};  // evaporator fits (H, I)
    bool FormC = false;
    bool FormD = false;
    bool FormH = false;
    bool FormI = false;
};

// Reads `file` into `fit`. A file that cannot be opened writes the row
// "unable to open the map file" under `location` on `log` and leaves `fit`
// as it was, so no curve fit is used; 0. A file that leaves no form set (an
// empty or title-only one among them) gives a warning row naming it and 0. A value that reads as nan or an infinity gives
// an error row naming the file and the token, clears that record's form and
// returns -1.
int ReadCoilCoefficientFile(const std::string& file, const std::string& location, ErrLog& log, CoilCurveFit& fit);

// The exit state the fits give at the reference temperatures (dry and wet
// bulb, and their secondary values), clamped to the fit's bounds; `current`
// (itself limited to +-1e6) when no form of the coil's kind is set.
double CurveFitExitState(const CoilCurveFit& fit, bool evaporator, double current, double tdb, double twb,
                         double tdb1, double twb1);

}  // namespace hx
