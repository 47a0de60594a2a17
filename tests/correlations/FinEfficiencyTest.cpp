// Fin efficiency: Schmidt's equivalent fin against the exact annular fin,
// the exact fin itself, the straight fin of microchannel coils, the limits,
// and the Bessel approximations against tabulated values.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "base/ErrLog.h"
#include "correlations/FinEfficiency.h"
#include "tests/support/CoilSections.h"

namespace {

// Exact efficiencies of annular fins of uniform thickness with an adiabatic
// tip, eta = 2 r1 / (m (r2^2 - r1^2)) (K1(mr1) I1(mr2) - I1(mr1) K1(mr2)) /
// (I0(mr1) K1(mr2) + K0(mr1) I1(mr2)), worked with 20-digit Bessel values.
struct AnnularCase {
    double m, r1, r2;  // 1/m, m, m
    double exact;
};

const AnnularCase kAnnular[] = {
    {100.0, 0.005, 0.010, 0.895635912778}, {50.0, 0.005, 0.010, 0.971372532502},
    {200.0, 0.005, 0.010, 0.691539772136}, {100.0, 0.004, 0.012, 0.736998944397},
    {150.0, 0.0049, 0.0143, 0.49471229067}, {600.0, 0.005, 0.009, 0.338021924852},
};

void PrintTo(const AnnularCase& c, std::ostream* os) { *os << "m=" << c.m << " r1=" << c.r1 << " r2=" << c.r2; }

constexpr double kFinK = 200.0;
constexpr double kFinT = 0.0002;

// h of a given m for the fin above: m^2 = 2 h / (k t).
double CoefficientFor(double m) { return m * m * kFinK * kFinT / 2.0; }

// A round-tube record whose fin root is at r1: the outside diameter for
// Schmidt's form, the collar for the exact fin.
CoilDimension RoundFin(double rootRadius, double tipRadius, bool collar)
{
    CoilDimension d;
    d.finThickness = kFinT;
    d.finConductivity = kFinK;
    d.outsideDiameter = 2.0 * rootRadius - (collar ? 2.0 * kFinT : 0.0);
    d.radialFinHeight = tipRadius - rootRadius;
    return d;
}

class AnnularFin : public ::testing::TestWithParam<AnnularCase> {};

TEST_P(AnnularFin, SchmidtWithin2PercentOfTheExactFin)
{
    const AnnularCase& c = GetParam();
    const double eta = FinEffect_Schmidt(CoefficientFor(c.m), RoundFin(c.r1, c.r2, false), -999.0);
    EXPECT_NEAR(eta / c.exact, 1.0, 0.02);
    EXPECT_DOUBLE_EQ(eta, FinEffect_SchmidtExplicit(CoefficientFor(c.m), kFinK, kFinT, c.r2 - c.r1, 2 * c.r1, -1.0));
}

TEST_P(AnnularFin, ExactFormGivesTheExactValue)
{
    const AnnularCase& c = GetParam();
    EXPECT_NEAR(FinEffect(CoefficientFor(c.m), RoundFin(c.r1, c.r2, true), -999.0) / c.exact, 1.0, 2e-6);
    // Worked in inch units with rounded conversion factors.
    EXPECT_NEAR(FinEffect_Inch(CoefficientFor(c.m), RoundFin(c.r1, c.r2, true)) / c.exact, 1.0, 5e-4);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(Fins, AnnularFin, ::testing::ValuesIn(kAnnular));

TEST(FinEffect, SchmidtAtTheTextbookPoint)
{
    // m = 100 1/m, r1 = 5 mm, r2 = 10 mm: X = 0.5 (1 + 0.35 ln 2).
    const double X = 0.5 * (1.0 + 0.35 * std::log(2.0));
    const double eta = FinEffect_Schmidt(CoefficientFor(100.0), RoundFin(0.005, 0.010, false), -999.0);
    EXPECT_NEAR(eta, std::tanh(X) / X, 1e-14);
    EXPECT_NEAR(eta, 0.8885, 5e-5);
}

TEST(FinEffect, MicrochannelFinIsAStraightFin)
{
    CoilDimension d = miratest::MicrochannelSection();
    const double h = 80.0;
    const double m = std::sqrt(2.0 * h / (d.finConductivity * d.finThickness));
    const double X = m * d.radialFinHeight;
    EXPECT_NEAR(FinEffect_Schmidt(h, d, -999.0), std::tanh(X) / X, 1e-14);
    // The outside diameter plays no part.
    const double eta = FinEffect_Schmidt(h, d, -999.0);
    d.outsideDiameter *= 3.0;
    EXPECT_EQ(FinEffect_Schmidt(h, d, -999.0), eta);
    EXPECT_NEAR(FinEffect_Straight(h, d.finConductivity, d.finThickness, d.radialFinHeight, -1.0), eta, 1e-15);
}

TEST(FinEffect, ConductivityArgumentReplacesTheRecordsWhenPositive)
{
    const CoilDimension d = miratest::LouveredSection38();
    const double h = 60.0;
    for (double k : {-999.0, 0.0, -1.0}) EXPECT_EQ(FinEffect_Schmidt(h, d, k), FinEffect_Schmidt(h, d, 200.0)) << k;
    EXPECT_LT(FinEffect_Schmidt(h, d, 100.0), FinEffect_Schmidt(h, d, 200.0));
    EXPECT_EQ(FinEffect(h, d, 100.0) < FinEffect(h, d, -999.0), true);
}

// 0 .. 1e6 W/(m2 K): within [1e-6, 1], 1 at h = 0 and for a bare tube.
TEST(FinEffect, BoundedForEveryCoefficient)
{
    CoilDimension round = miratest::LouveredSection38();
    CoilDimension micro = miratest::MicrochannelSection();
    double previous = 2.0;
    for (const CoilDimension* d : {&round, &micro}) {
        previous = 2.0;
        for (double h : {0.0, 1e-12, 1e-3, 1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6}) {
            const double eta = FinEffect_Schmidt(h, *d, -999.0);
            EXPECT_GE(eta, 1e-6) << h;
            EXPECT_LE(eta, 1.0) << h;
            EXPECT_LE(eta, previous) << h;
            previous = eta;
        }
        EXPECT_EQ(FinEffect_Schmidt(0.0, *d, -999.0), 1.0);
    }
    round.radialFinHeight = 0.0;
    EXPECT_EQ(FinEffect_Schmidt(50.0, round, -999.0), 1.0);
    EXPECT_EQ(FinEffect(50.0, round, -999.0), 1.0);
    EXPECT_EQ(FinEffect_SchmidtExplicit(0.0, kFinK, kFinT, 0.005, 0.01, -1.0), 1.0);
    EXPECT_EQ(FinEffect_Straight(0.0, kFinK, kFinT, 0.005, -1.0), 1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(FinEffect, NegativeCoefficientIsReported)
{
    const CoilDimension d = miratest::LouveredSection38();
    EXPECT_EQ(FinEffect_Schmidt(-5.0, d, -999.0), 1e-6);
    EXPECT_EQ(HXErrLog.GetText(), "FinEffect_Schmidt.h/(k*yb)<0.0");
    HXErrLog.ClearError("test", "");
    const CoilDimension micro = miratest::MicrochannelSection();
    EXPECT_EQ(FinEffect_Schmidt(-5.0, micro, -999.0), 1e-6);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(FinEffect(-5.0, d, -999.0), 0.0);
    EXPECT_EQ(HXErrLog.GetText(), "FinEffect.h/(k*yb)<0.0");
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(FinEffect_SchmidtExplicit(-5.0, kFinK, kFinT, 0.005, 0.01, -1.0), 0.0);
    EXPECT_EQ(HXErrLog.GetText(), "FinEffect_Schmidt.h/(k*yb)<0.0");
}

// Tabulated modified Bessel functions (Abramowitz and Stegun, table 9.8, to
// the digits given there), on both sides of the forms' switch points.
TEST(Bessel, PolynomialFormsAgainstTabulatedValues)
{
    const struct { double x, I0, I1, K0, K1; } table[] = {
        {0.5, 1.06348337074, 0.257894305391, 0.924419071228, 1.65644112},
        {1.0, 1.26606587775, 0.565159103992, 0.421024438241, 0.601907230197},
        {2.0, 2.27958530234, 1.59063685464, 0.11389387275, 0.139865881817},
        {3.0, 4.88079258587, 3.9533702174, 0.0347395043863, 0.0401564311282},
        {3.75, 9.11894586084, 7.78001522982, 0.0147742508771, 0.0166381917547},
        {5.0, 27.2398718236, 24.3356421425, 0.00369109833404, 0.00404461344545},
        {10.0, 2815.71662847, 2670.9883037, 1.77800623162e-5, 1.86487734538e-5},
    };
    for (const auto& t : table) {
        double I0 = 0, K0 = 0, I1 = 0, K1 = 0;
        BesselI0K0(t.x, I0, K0);
        BesselI1K1(t.x, I1, K1);
        EXPECT_NEAR(I0 / t.I0, 1.0, 5e-7) << t.x;
        EXPECT_NEAR(I1 / t.I1, 1.0, 5e-7) << t.x;
        EXPECT_NEAR(K0 / t.K0, 1.0, 5e-7) << t.x;
        EXPECT_NEAR(K1 / t.K1, 1.0, 5e-7) << t.x;
    }
    double I0 = 0, K0 = 0, I1 = 0, K1 = 0;
    BesselI0K0(1.0, I0, K0);
    BesselI1K1(1.0, I1, K1);
    EXPECT_NEAR(I0, 1.266066, 1e-6);
    EXPECT_NEAR(K1, 0.601907, 1e-6);
}

// The equivalent-annulus method worked by hand in inch-foot units, with
// the tabulated-accuracy Bessel values.
TEST(FinEffect, KestrinMethodByHand)
{
    CoilDimension d = miratest::LouveredSection38();
    const double h = 60.0;
    for (int code : {10, 11, 12}) {
        d.finType = code;
        const double c = code == 10 ? 1.0 : 0.9;
        const double ft = 0.3048;
        const double Pt = d.transversePitch / ft, Pl = d.longitudinalPitch / ft, tf = d.finThickness / ft,
                     Do = d.outsideDiameter / ft;
        const double r = 2.0 * std::sqrt(Pt * Pl / 3.1415927) + tf;
        const double a = 2.0 * c * tf + 1.045 * Do;
        const double m = std::sqrt((h / 5.678) / (d.finConductivity / 1.731 * tf));
        const double q = (0.11785 / 12.0) / (1.0 / 12.0 - a) / r;
        const double s = m * (r - a) / 2.0;
        const double x2 = s * q, x1 = x2 * a / r;
        const double expected = (std::cyl_bessel_k(1, x1) * std::cyl_bessel_i(1, x2) -
                                 std::cyl_bessel_k(1, x2) * std::cyl_bessel_i(1, x1)) *
                                1.4142 / ((r / a + 1.0) * s) /
                                (std::cyl_bessel_k(0, x1) * std::cyl_bessel_i(1, x2) +
                                 std::cyl_bessel_k(1, x2) * std::cyl_bessel_i(0, x1));
        EXPECT_NEAR(FinEfficiency_Kestrin(h, d) / expected, 1.0, 2e-6) << code;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    d.finType = FinType::Plain;
    EXPECT_EQ(FinEfficiency_Kestrin(h, d), 0.0);
    EXPECT_EQ(HXErrLog.GetText(), "FinEfficiency_Kestrin.no such a fin");
    HXErrLog.ClearError("test", "");
    d.finType = 10;
    EXPECT_EQ(FinEfficiency_Kestrin(0.0, d), 0.0);
    EXPECT_EQ(HXErrLog.GetText(), "FinEfficiency_Kestrin.feeding negative to log");
}

TEST(PolyEval2D, SumsEveryTerm)
{
    // 1 + 2y + 3y^2 + x (4 + 5y + 6y^2)
    const double c[6] = {1, 2, 3, 4, 5, 6};
    double v = 0.0;
    const double x = 1.5, y = -0.7;
    PolyEval2D(2, 3, c, x, y, v);
    EXPECT_NEAR(v, 1 + 2 * y + 3 * y * y + x * (4 + 5 * y + 6 * y * y), 1e-14);
    PolyEval2D(0, 3, c, x, y, v);
    EXPECT_EQ(v, 0.0);
}

}  // namespace
