/*
 * Evaluates fits for aqueous lithium or calcium chloride and for moist air, with no state kept
 * between calls. The solution functions take F and a salt fraction, work in Celsius or kelvin and
 * SI units, and convert the result to English units at the return. Psat_Water feeds EquilW_LD,
 * which in turn feeds EquilAirEnthalpy_LD; the other fits stand alone.
 */
#include "components/air/DesiccantProperties.h"

#include <algorithm>
#include <cmath>

#include "base/UnitConstants.h"
#include "properties/aircoolant/OutsideLibProperties.h"

namespace {

double Celsius(double tF)
{
    return (tF - 32.0) / units::exact::kRPerK;
}

// The fits hold down to about -45 C (cp_w turns complex below 228 K).
constexpr double kLowestKelvin = 228.15;

// The floor is about -49 F. It keeps v in Cp_LD above zero, since a negative base under a
// fractional power gives NaN.
double Kelvin(double tF)
{
    return std::max(Celsius(tF) + 273.15, kLowestKelvin);
}

double Fraction(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// p[0..2], p[3..5] and p[6..8] are the scale, inner and outer exponents of the factors a, b and cc
// in EquilW_LD; p[9] weights its bump d.
struct VapourConstants {
    double p[10];
};
constexpr VapourConstants kLiCl{{0.28, 4.3, 0.6, 0.21, 5.1, 0.49, 0.362, -4.75, -0.4, 0.03}};
constexpr VapourConstants kCaCl2{{0.31, 3.698, 0.6, 0.231, 4.584, 0.49, 0.478, -5.2, -0.4, 0.018}};

}  // namespace

double Psat_Water(double T)
{
    const double tk = Celsius(T) + 273.15;
    // The floor keeps the fractional powers real at and above the critical temperature, where the
    // result levels off near 22064 kPa.
    const double tau = std::max(1.0 - tk / 647.14, 1e-6);
    const double ln = 647.14 / tk *
                      (-7.85823 * tau + 1.83991 * std::pow(tau, 1.5) - 11.7811 * std::pow(tau, 3.0) +
                       22.6705 * std::pow(tau, 3.5) - 15.9393 * std::pow(tau, 4.0) + 1.77516 * std::pow(tau, 7.5));
    return 22064.0 * std::exp(ln) / units::rounded::kKPaPerPsi;
}

// Scales the pressure of pure water by two concentration factors. Pure water with LiCl at x = 0
// gives a = b = 1, cc = 0 and d = 0.135, so p = (1 - 0.03 * 0.135) pw = 0.996 pw.
double EquilW_LD(int type, double T, double x)
{
    const VapourConstants& c = type == 2 ? kCaCl2 : kLiCl;
    const double xi = Fraction(x);
    const double pw = Psat_Water(T) * units::rounded::kKPaPerPsi;
    const double theta = (Celsius(T) + 273.15) / 647.1;
    // At xi = 0 the C term is pow(0, negative) = inf: 1 - C then vanishes in
    // the limit the fit is built on, 1 / (1 + inf)^0.4 = 0.
    const double a = std::pow(1.0 + std::pow(xi / c.p[0], c.p[1]), c.p[2]);
    const double b = std::pow(1.0 + std::pow(xi / c.p[3], c.p[4]), c.p[5]);
    const double cc = std::pow(1.0 + std::pow(xi / c.p[6], c.p[7]), c.p[8]);
    const double d = std::exp(-(xi - 0.1) * (xi - 0.1) / 0.005);
    const double p = (2.0 - a + (b - 1.0) * theta) * (1.0 - cc - c.p[9] * d) * pw;
    // The negated test also catches NaN, and it keeps the denominator below positive.
    if (!(p < 101.3)) return kOutsideLibFailed;
    return 0.622 * p / (101.3 - p);
}

double Enthalpy_LD(int type, double T, double x)
{
    const double t = Celsius(T);
    // These polynomials take the concentration in percent, unlike the other fits here.
    const double X = 100.0 * Fraction(x);
    const double X2 = X * X, X3 = X2 * X, X4 = X3 * X;
    double h = 0.0;
    if (type != 2) {
        h = t * t * (-8.09689e-4 + 2.18145e-4 * X - 1.36194e-5 * X2 + 3.20998e-7 * X3 - 2.64266e-9 * X4) +
            t * (4.5751 - 0.146924 * X + 0.006307226 * X2 - 1.38054e-4 * X3 + 1.0669e-6 * X4) +
            (-66.2324 + 11.2711 * X - 0.79853 * X2 + 0.021534 * X3 - 1.66352e-4 * X4);
    } else {
        h = (214.301719 + 4.264902584 * t - 8.43215e-4 * t * t) +
            (-0.042846967 * X + 0.001455972 * X2 - 2.04778e-5 * X3 + 9.7043e-8 * X4) +
            t * (-0.076268866 * X + 7.38026e-4 * X2 + 3.32436e-6 * X3 - 7.25474e-10 * X4) +
            t * t * (1.92645e-4 * X - 4.68708e-6 * X2 + 5.81802e-9 * X3 - 2.88e-11 * X4);
    }
    // The two salts have different zero points: at 32 F and x = 0 this gives about -28.5 for LiCl
    // and 92.1 for CaCl2, so enthalpies of different types must not be subtracted.
    return h / 2.326;
}

// Reduces the heat capacity of water, cpw, by a concentration factor f1 times a temperature factor
// f2. At x = 0 f1 is 0 and cpw is returned.
double Cp_LD(int type, double T, double x)
{
    const double xi = Fraction(x);
    const double v = Kelvin(T) / 228.0 - 1.0;
    const double cpw = 88.7891 - 120.1959 * std::pow(v, 0.02) - 16.9264 * std::pow(v, 0.04) +
                       52.4654 * std::pow(v, 0.06) + 0.10826 * std::pow(v, 1.8) + 0.46988 * std::pow(v, 8.0);
    const double f2 = 58.5225 * std::pow(v, 0.02) - 105.6343 * std::pow(v, 0.04) + 47.7948 * std::pow(v, 0.06);
    double f1 = 0.0;
    if (type != 2)
        f1 = xi < 0.31 ? 1.4398 * xi - 1.24317 * xi * xi - 0.1207 * xi * xi * xi : 0.62934 * xi + 0.12825;
    else
        f1 = xi < 0.31 ? 1.63799 * xi - 1.69002 * xi * xi + 1.05124 * xi * xi * xi : 0.62934 * xi;
    return (1.0 - f1 * f2) * cpw / 4.186798188;
}

double CrystalT_LD(int type, double x)
{
    const double xi = Fraction(x);
    struct Band {
        double upper, a0, a1, a2, e;
    };
    // Each band holds up to and including its upper limit. The last limit, 2.0, lies above any
    // clamped fraction, so the search ends inside the table.
    static constexpr Band kLiClBands[] = {
        {0.253, 0.422088, -0.09041, -2.93635, 2.5}, {0.287, -0.00534, 2.01589, -3.11459, 2.0},
        {0.369, -0.56036, 4.72308, -5.81105, 2.0},  {0.452, -0.31522, 2.82248, -2.62433, 2.0},
        {0.558, -1.31231, 6.17767, -5.03479, 2.0},  {2.0, -1.3568, 3.44854, 0.0, 2.0},
    };
    static constexpr Band kCaCl2Bands[] = {
        {0.2985, 0.422088, -0.066933, -0.282395, 2.5}, {0.4984, -0.37895, 3.4569, -3.53131, 2.0},
        {0.5663, -0.51997, 3.40097, -2.85129, 2.0},    {0.7486, -2.385836, 8.084829, -5.303476, 2.0},
        {2.0, -2.80756, 4.67825, 0.0, 2.0},
    };
    const Band* bands = type == 2 ? kCaCl2Bands : kLiClBands;
    int i = 0;
    while (xi > bands[i].upper) ++i;
    // For LiCl at x = 0.30 the search passes 0.253 and 0.287 and stops at the third band.
    const Band& b = bands[i];
    double theta = b.a0 + b.a1 * xi + b.a2 * std::pow(xi, b.e);
    // This steep term matters near the top of the band: at x = 0.2985 it lowers the result by
    // about 27 K.
    if (type == 2 && i == 0) theta += -355.514247 * std::pow(xi, 7.5);
    // theta is a fraction of 647.15 K. At x = 0 it is 0.422088, or 273.154 K, which returns the
    // freezing point of water, 32 F.
    return (theta * 647.15 - 273.15) * units::exact::kRPerK + 32.0;
}

double EquilAirEnthalpy_LD(int type, double T, double x, double P)
{
    // P reaches the enthalpy call alone; the humidity ratio stays on its 101.3 kPa basis.
    return FluidEnthalpy(T, EquilW_LD(type, T, x), P, 0, 2);
}

double AirEnthalpy_LD(double T, double w)
{
    const double t = Celsius(T);
    return (1.006 * t + w * (2501.0 + 1.84 * t)) / 2.326;
}

// Solves the relation of AirEnthalpy_LD for t, so the constants of both must change together or a
// round trip no longer returns the same temperature.
double AirTemperature_LD(double h, double w)
{
    return (2.326 * h - 2501.0 * w) / (1.84 * w + 1.006) * units::exact::kRPerK + 32.0;
}
