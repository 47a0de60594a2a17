/*
 * Computes fin efficiency in two ways: tanh(X)/X on a straight or equivalent length, and the
 * annular fin with modified Bessel functions. Both start from m, which grows with the air-side
 * coefficient and falls with fin conductivity and thickness, and multiply it by a length or by
 * radii. FinEffect takes its Bessel values from the numerics library in SI units, while
 * FinEffect_Inch and FinEfficiency_Kestrin convert the section to Btu units and use the polynomial
 * routines defined here. Failures are returned as 0 or 1e-6.
 */
#include "correlations/FinEfficiency.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "numerics/SpecialFunctions.h"

namespace {

// tanh(X)/X, 1 where X is too small for the quotient (0/0 at X = 0).
double TanhRatio(double X)
{
    // X = 1 gives 0.762; the quotient tends to 1 as X falls, so the switch at 1e-8 leaves no step.
    return X < 1e-8 ? 1.0 : std::tanh(X) / X;
}

// Schmidt's equivalent length of a circular fin of outside radius ro and
// fin height H: ro (R - 1)(1 + 0.35 ln R).
double SchmidtLength(double ro, double H)
{
    // With ro = H = 0.005, R is 2 and the length is 0.005 * (1 + 0.35 * 0.693) = 0.0062, longer
    // than the bare height.
    const double R = (ro + H) / ro;
    return ro * (R - 1.0) * (1.0 + 0.35 * std::log(R));
}

// Annular fin on radii r1 < r2 with the Bessel values at m r1 and m r2.
double AnnularFin(double m, double r1, double r2, double I0a, double K0a, double I1a, double K1a, double I1b,
                  double K1b)
{
    const double R = r2 / r1;
    // With r2 > r1 both 1 - R^2 and the first Bessel bracket are negative, so the result is
    // positive. R = 1 or m = 0 would divide by zero, which is why callers return 1 before getting
    // here.
    return 2.0 / ((1.0 - R * R) * m * r1) * (I1a - I1b * K1a / K1b) / (I0a + I1b * K0a / K1b);
}

double Horner(const double* c, int n, double t)
{
    // c[0] is the constant term; the loop starts at the highest power, so n must match the length
    // of the table.
    double v = 0.0;
    for (int i = n - 1; i >= 0; --i) v = v * t + c[i];
    return v;
}

}  // namespace

double FinEffect_Schmidt(double h, const CoilDimension& s, double k)
{
    const double kf = k > 0.0 ? k : s.finConductivity;
    const double tf = s.finThickness;
    const double H = s.radialFinHeight;
    const double m2 = 2.0 * h / (kf * tf);
    // Also the straight fin: a square root of a negative m^2 would be NaN.
    if (!(m2 >= 0.0)) {
        HXErrLog.RaiseError("FinEffect_Schmidt", "h/(k*yb)<0.0");
        return 1e-6;
    }
    const double m = std::sqrt(m2);
    double X = 0.0;
    if (s.tubeType == TubeType::Microchannel) {
        X = m * H;
    } else {
        // Without the height test a negative H could put a negative ratio into the logarithm; here
        // it simply gives efficiency 1.
        X = H > 0.0 ? m * SchmidtLength(s.outsideDiameter / 2.0, H) : 0.0;
    }
    // std::clamp passes a NaN through, so it has to be caught first. A zero outside diameter is
    // one source: R becomes infinite and is multiplied by a zero radius.
    if (std::isnan(X)) {
        HXErrLog.RaiseError("FinEffect_Schmidt", "fin geometry");
        return 1e-6;
    }
    // The lower limit keeps the result positive, so a caller can divide by it.
    return std::clamp(TanhRatio(X), 1e-6, 1.0);
}

double FinEffect_SchmidtExplicit(double h, double k, double tf, double finHeight, double Do, double kOverride)
{
    const double kf = kOverride > 0.0 ? kOverride : k;
    const double m2 = 2.0 * h / (kf * tf);
    if (m2 < 0.0) {
        HXErrLog.RaiseError("FinEffect_Schmidt", "h/(k*yb)<0.0");
        return 0.0;
    }
    const double X = finHeight > 0.0 ? std::sqrt(m2) * SchmidtLength(Do / 2.0, finHeight) : 0.0;
    return TanhRatio(X);
}

double FinEffect_Straight(double h, double k, double tf, double L, double kOverride)
{
    const double kf = kOverride > 0.0 ? kOverride : k;
    // L = 0 gives X = 0 and so an efficiency of 1.
    return TanhRatio(std::sqrt(2.0 * h / (kf * tf)) * L);
}

double FinEffect(double h, const CoilDimension& s, double k)
{
    const double kf = k > 0.0 ? k : s.finConductivity;
    const double tf = s.finThickness;
    const double m2 = h / (kf * tf / 2.0);
    if (m2 < 0.0) {
        HXErrLog.RaiseError("FinEffect", "h/(k*yb)<0.0");
        return 0.0;
    }
    const double m = std::sqrt(m2);
    // The collar adds one fin thickness to the tube radius: 0.0095 and 0.0001 give r1 = 0.00485.
    // The fin height is then counted from the collar, not from the tube.
    const double r1 = (s.outsideDiameter + 2.0 * tf) / 2.0;
    const double r2 = r1 + s.radialFinHeight;
    if (m * (r2 - r1) < 1e-8) return 1.0;  // no fin, or one that loses no heat
    const double a = m * r1;
    const double b = m * r2;
    return AnnularFin(m, r1, r2, BesselI0(a), BesselK0(a), BesselI1(a), BesselK1(a), BesselI1(b), BesselK1(b));
}

double FinEffect_Inch(double h, const CoilDimension& s)
{
    const double hi = h / 5.678;                 // Btu/(h ft2 F)
    const double ki = s.finConductivity / 1.731; // Btu/(h ft F)
    const double tf = s.finThickness / units::exact::kMPerIn;   // in
    // This is 2 h / (k tf) again: tf in inches brings a factor 12 and per ft2 to per in2 divides
    // by 144, so 2 * 12 / 144 = 1/6.
    const double m2 = hi / (6.0 * ki * tf);      // per in2
    if (!(m2 >= 0.0)) return 0.0;
    const double m = std::sqrt(m2);
    const double r1 = (s.outsideDiameter / units::exact::kMPerIn + 2.0 * tf) / 2.0;
    const double r2 = r1 + s.radialFinHeight / units::exact::kMPerIn;
    if (m * (r2 - r1) < 1e-8) return 1.0;
    double I0a = 0.0, K0a = 0.0, I1a = 0.0, K1a = 0.0, I1b = 0.0, K1b = 0.0;
    BesselI0K0(m * r1, I0a, K0a);
    BesselI1K1(m * r1, I1a, K1a);
    // The annular formula needs only the first-order functions at the outer radius.
    BesselI1K1(m * r2, I1b, K1b);
    return AnnularFin(m, r1, r2, I0a, K0a, I1a, K1a, I1b, K1b);
}

void BesselI0K0(double x, double& I0, double& K0)
{
    static const double iSmall[] = {1.0, 3.5156229, 3.0899424, 1.2067492, 0.2659732, 0.0360768, 0.0045813};
    static const double iLarge[] = {0.39894228, 0.01328592, 0.00225319, -0.00157565, 0.00916281,
                                    -0.02057706, 0.02635537, -0.01647633, 0.00392377};
    static const double kSmall[] = {-0.57721566, 0.42278420, 0.23069756, 0.03488590, 0.00262698, 0.00010750, 0.00000740};
    static const double kLarge[] = {1.25331414, -0.07832358, 0.02189568, -0.01062446, 0.00587872, -0.00251540, 0.00053208};
    const double ax = std::fabs(x);
    if (ax <= 3.75) {
        const double t = x / 3.75;
        // The series is in even powers, so the polynomial takes the square of t.
        I0 = Horner(iSmall, 7, t * t);
    } else {
        I0 = std::exp(ax) / std::sqrt(ax) * Horner(iLarge, 9, 3.75 / ax);
    }
    if (x <= 2.0) {
        const double t = x / 2.0;
        // Uses the I0 just computed, so the I0 branch must come first. x has to be positive, since
        // the logarithm is infinite at 0. At x = 1 this gives 0.693 * 1.266 - 0.457 = 0.421.
        K0 = -std::log(t) * I0 + Horner(kSmall, 7, t * t);
    } else {
        K0 = std::exp(-x) / std::sqrt(x) * Horner(kLarge, 7, 2.0 / x);
    }
}

void BesselI1K1(double x, double& I1, double& K1)
{
    static const double iSmall[] = {0.5, 0.87890594, 0.51498869, 0.15084934, 0.02658733, 0.00301532, 0.00032411};
    static const double iLarge[] = {0.39894228, -0.03988024, -0.00362018, 0.00163801, -0.01031555,
                                    0.02282967, -0.02895312, 0.01787654, -0.00420059};
    static const double kSmall[] = {1.0, 0.15443144, -0.67278579, -0.18156897, -0.01919402, -0.00110404, -0.00004686};
    static const double kLarge[] = {1.25331414, 0.23498619, -0.03655620, 0.01504268, -0.00780353, 0.00325614, -0.00068245};
    const double ax = std::fabs(x);
    if (ax <= 3.75) {
        const double t = x / 3.75;
        I1 = x * Horner(iSmall, 7, t * t);
    } else {
        I1 = std::exp(ax) / std::sqrt(ax) * Horner(iLarge, 9, 3.75 / ax);
        // I1 is odd. The small-argument form gets its sign from the factor x, but this one works
        // on |x| and must restore it.
        if (x < 0.0) I1 = -I1;
    }
    if (x <= 2.0) {
        const double t = x / 2.0;
        // Depends on I1 from above in the same way; near zero the result grows as 1/x.
        K1 = (x * std::log(t) * I1 + Horner(kSmall, 7, t * t)) / x;
    } else {
        K1 = std::exp(-x) / std::sqrt(x) * Horner(kLarge, 7, 2.0 / x);
    }
}

double FinEfficiency_Kestrin(double h, const CoilDimension& s)
{
    const char* where = "FinEfficiency_Kestrin";
    double c = 0.0;
    if (s.finType == 10) {
        c = 1.0;
    } else if (s.finType == 11 || s.finType == 12) {
        c = 0.9;
    } else {
        HXErrLog.RaiseError(where, "no such a fin");
        return 0.0;
    }
    constexpr double kFoot = units::exact::kMPerFt;
    const double Pt = s.transversePitch / kFoot;
    const double Pl = s.longitudinalPitch / kFoot;
    const double tf = s.finThickness / kFoot;
    const double Do = s.outsideDiameter / kFoot;
    const double hi = h / 5.678;
    const double ki = s.finConductivity / 1.731;
    // Diameter of the circle with the area Pt * Pl of one tube's fin cell, plus a fin thickness.
    // Pitches of one inch (0.0833 ft) give 0.0940 ft before tf is added.
    const double r = 2.0 * std::sqrt(Pt * Pl / 3.1415927) + tf;
    const double a = 2.0 * c * tf + 1.045 * Do;
    const double m = std::sqrt(hi / (ki * tf));
    // Positive only while a stays below 1/12 ft. Beyond that, with r still above a, x2 turns
    // negative and the check below refuses the section.
    const double q = (0.11785 / 12.0) / (1.0 / 12.0 - a) / r;
    const double sm = m * (r - a) / 2.0;
    const double x2 = sm * q;
    const double x1 = x2 * a / r;
    // Also refuses NaN arguments (a negative h).
    if (!(x2 / 2.0 > 0.0) || !(x1 / 2.0 > 0.0)) {
        HXErrLog.RaiseError(where, "feeding negative to log");
        return 0.0;
    }
    double I0a = 0.0, K0a = 0.0, I1a = 0.0, K1a = 0.0, I0b = 0.0, K0b = 0.0, I1b = 0.0, K1b = 0.0;
    BesselI0K0(x1, I0a, K0a);
    BesselI1K1(x1, I1a, K1a);
    BesselI0K0(x2, I0b, K0b);
    BesselI1K1(x2, I1b, K1b);
    // With x1 < x2 the first bracket is positive, because I1 rises and K1 falls with the argument.
    return (K1a * I1b - K1b * I1a) * 1.4142 / ((r / a + 1.0) * sm) / (K0a * I1b + K1b * I0a);
}

void PolyEval2D(int rows, int columns, const double* coefficients, double x, double y, double& value)
{
    value = 0.0;
    // Horner's rule nested: each row is summed in y, then the rows in x, both from the highest
    // power down. For a 2 by 2 table {1, 2, 3, 4} with x = 10 and y = 1 the rows give 7 and 3, so
    // value is 7 * 10 + 3 = 73.
    for (int r = rows - 1; r >= 0; --r) {
        double row = 0.0;
        for (int c = columns - 1; c >= 0; --c) row = row * y + coefficients[r * columns + c];
        value = value * x + row;
    }
}
