// Liquid water and dilute water vapour: IAPWS-IF97 region 1 for density and
// heat capacity, the IAPWS viscosity and conductivity formulations for the
// transport properties (without the critical enhancement, which is below
// 0.3 % for liquid up to 200 C).

#include "platform/velk/VelkCore.h"

#include <algorithm>
#include <cmath>

namespace velk {

namespace {

constexpr double kTCritical = 647.096;   // K
constexpr double kRhoCritical = 322.0;   // kg/m3
constexpr double kGasConstant = 461.526; // J/(kg K)

struct Region1Term {
    int i;
    int j;
    double n;
};

constexpr Region1Term kRegion1[34] = {
    {0, -2, 0.14632971213167},     {0, -1, -0.84548187169114},    {0, 0, -3.756360367204},
    {0, 1, 3.3855169168385},       {0, 2, -0.95791963387872},     {0, 3, 0.15772038513228},
    {0, 4, -0.016616417199501},    {0, 5, 8.1214629983568e-4},    {1, -9, 2.8319080123804e-4},
    {1, -7, -6.0706301565874e-4},  {1, -1, -0.018990068218419},   {1, 0, -0.032529748770505},
    {1, 1, -0.021841717175414},    {1, 3, -5.283835796993e-5},    {2, -3, -4.7184321073267e-4},
    {2, 0, -3.0001780793026e-4},   {2, 1, 4.7661393906987e-5},    {2, 3, -4.4141845330846e-6},
    {2, 17, -7.2694996297594e-16}, {3, -4, -3.1679644845054e-5},  {3, 0, -2.8270797985312e-6},
    {3, 6, -8.5205128120103e-10},  {4, -5, -2.2425281908e-6},     {4, -2, -6.5171222895601e-7},
    {4, 10, -1.4341729937924e-13}, {5, -8, -4.0516996860117e-7},  {8, -11, -1.2734301741641e-9},
    {8, -6, -1.7424871230634e-10}, {21, -29, -6.8762131295531e-19}, {23, -31, 1.4478307828521e-20},
    {29, -38, 2.6335781662795e-23}, {30, -39, -1.1947622640071e-23}, {31, -40, 1.8228094581404e-24},
    {32, -41, -9.3537087292458e-26},
};

// The exponents of the region-1 terms: i from 0 to 32, j from -41 to 17
// (gTauTau needs b^(j - 2) down to b^-43). The powers come from tables
// filled by repeated multiplication: a general pow on each of the 68 terms
// would cost more than the rest of a water property together.
constexpr int kMaxI = 32;
constexpr int kMinJ = -43;
constexpr int kMaxJ = 17;

// One term of a derivative of the Gibbs function: c a^ai b^bj.
struct DerivativeTerm {
    double c;
    int ai;
    int bj;
};

// The terms of -d(gamma)/d(pi) (c = -n i, powers i - 1 and j) and of
// d2(gamma)/d(tau)2 (c = n j (j - 1), powers i and j - 2), the coefficients
// folded at compile time and the terms whose coefficient is zero dropped.
constexpr int CountNonZero(bool pressure)
{
    int count = 0;
    for (const Region1Term& t : kRegion1) count += pressure ? t.i != 0 : t.j * (t.j - 1) != 0;
    return count;
}
constexpr int kPiTerms = CountNonZero(true);
constexpr int kTauTauTerms = CountNonZero(false);

template <int N>
struct DerivativeTerms {
    DerivativeTerm terms[N];
};

constexpr DerivativeTerms<kPiTerms> MakePiTerms()
{
    DerivativeTerms<kPiTerms> out{};
    int k = 0;
    for (const Region1Term& t : kRegion1)
        if (t.i != 0) out.terms[k++] = {-t.n * t.i, t.i - 1, t.j};
    return out;
}

constexpr DerivativeTerms<kTauTauTerms> MakeTauTauTerms()
{
    DerivativeTerms<kTauTauTerms> out{};
    int k = 0;
    for (const Region1Term& t : kRegion1)
        if (t.j * (t.j - 1) != 0) out.terms[k++] = {t.n * (t.j * (t.j - 1)), t.i, t.j - 2};
    return out;
}

constexpr DerivativeTerms<kPiTerms> kPiDerivative = MakePiTerms();
constexpr DerivativeTerms<kTauTauTerms> kTauTauDerivative = MakeTauTauTerms();

// Density [kg/m3] and cp [J/(kg K)] of compressed liquid at (T [K], p [Pa]).
void Region1(double tK, double pPa, double& density, double& cp)
{
    const double pi = pPa / 16.53e6;
    const double tau = 1386.0 / tK;
    const double a = 7.1 - pi;
    const double b = tau - 1.222;
    // The tables are filled along four interleaved chains and the sums kept
    // in four partial sums, so that the steps do not all wait on each other.
    double aPow[kMaxI + 1];
    aPow[0] = 1.0;
    aPow[1] = a;
    aPow[2] = a * a;
    aPow[3] = aPow[2] * a;
    const double a4 = aPow[2] * aPow[2];
    for (int k = 4; k <= kMaxI; ++k) aPow[k] = aPow[k - 4] * a4;
    double bPowStore[kMaxJ - kMinJ + 1];
    double* const bPow = bPowStore - kMinJ;  // bPow[j] = b^j
    bPow[0] = 1.0;
    bPow[1] = b;
    bPow[2] = b * b;
    bPow[3] = bPow[2] * b;
    const double b4 = bPow[2] * bPow[2];
    for (int k = 4; k <= kMaxJ; ++k) bPow[k] = bPow[k - 4] * b4;
    const double bInverse = 1.0 / b;
    bPow[-1] = bInverse;
    bPow[-2] = bInverse * bInverse;
    bPow[-3] = bPow[-2] * bInverse;
    const double bInverse4 = bPow[-2] * bPow[-2];
    for (int k = -4; k >= kMinJ; --k) bPow[k] = bPow[k + 4] * bInverse4;
    auto sum = [&](const auto& terms) {
        double part[4] = {0.0, 0.0, 0.0, 0.0};
        int n = 0;
        for (const DerivativeTerm& t : terms) part[n++ & 3] += t.c * aPow[t.ai] * bPow[t.bj];
        return (part[0] + part[1]) + (part[2] + part[3]);
    };
    const double gPi = sum(kPiDerivative.terms);
    const double gTauTau = sum(kTauTauDerivative.terms);
    const double v = kGasConstant * tK / pPa * pi * gPi;
    density = 1.0 / v;
    cp = -kGasConstant * tau * tau * gTauTau;
}

// sum c[k] x^k for k = 0 .. n - 1, the powers by repeated multiplication.
template <int N>
double PowerSeries(const double (&c)[N], double x)
{
    double sum = 0.0;
    double power = 1.0;
    for (int k = 0; k < N; ++k) {
        sum += c[k] * power;
        power *= x;
    }
    return sum;
}

double DiluteViscosity(double tBar)
{
    constexpr double h[4] = {1.67752, 2.20462, 0.6366564, -0.241605};
    double sum = 0.0;
    double power = 1.0;
    for (int i = 0; i < 4; ++i) {
        sum += h[i] / power;
        power *= tBar;
    }
    return 100.0 * std::sqrt(tBar) / sum;  // micro Pa s
}

double DiluteConductivity(double tBar)
{
    constexpr double l[5] = {2.443221e-3, 1.323095e-2, 6.770357e-3, -3.454586e-3, 4.096266e-4};
    double sum = 0.0;
    double power = 1.0;
    for (int i = 0; i < 5; ++i) {
        sum += l[i] / power;
        power *= tBar;
    }
    return std::sqrt(tBar) / sum;  // mW/(m K)
}

double Viscosity(double tK, double density)
{
    constexpr double h[6][7] = {
        {5.20094e-1, 2.22531e-1, -2.81378e-1, 1.61913e-1, -3.25372e-2, 0.0, 0.0},
        {8.50895e-2, 9.99115e-1, -9.06851e-1, 2.57399e-1, 0.0, 0.0, 0.0},
        {-1.08374, 1.88797, -7.72479e-1, 0.0, 0.0, 0.0, 0.0},
        {-2.89555e-1, 1.26613, -4.89837e-1, 0.0, 6.98452e-2, 0.0, -4.35673e-3},
        {0.0, 0.0, -2.57040e-1, 0.0, 0.0, 8.72102e-3, 0.0},
        {0.0, 1.20573e-1, 0.0, 0.0, 0.0, 0.0, -5.93264e-4},
    };
    const double tBar = tK / kTCritical;
    const double rBar = density / kRhoCritical;
    double outer = 0.0;
    double power = 1.0;
    for (int i = 0; i < 6; ++i) {
        outer += power * PowerSeries(h[i], rBar - 1.0);
        power *= 1.0 / tBar - 1.0;
    }
    return DiluteViscosity(tBar) * std::exp(rBar * outer) * 1e-6;
}

double Conductivity(double tK, double density)
{
    constexpr double l[5][6] = {
        {1.60397357, -0.646013523, 0.111443906, 0.102997357, -0.0504123634, 0.00609859258},
        {2.33771842, -2.78843778, 1.53616167, -0.463045512, 0.0832827019, -0.00719201245},
        {2.19650529, -4.54580785, 3.55777244, -1.40944978, 0.275418278, -0.0205938816},
        {-1.21051378, 1.60812989, -0.621178141, 0.0716373224, 0.0, 0.0},
        {-2.7203370, 4.57586331, -3.18369245, 1.1168348, -0.19268305, 0.012913842},
    };
    const double tBar = tK / kTCritical;
    const double rBar = density / kRhoCritical;
    double outer = 0.0;
    double power = 1.0;
    for (int i = 0; i < 5; ++i) {
        outer += power * PowerSeries(l[i], rBar - 1.0);
        power *= 1.0 / tBar - 1.0;
    }
    return DiluteConductivity(tBar) * std::exp(rBar * outer) * 1e-3;
}

}  // namespace

LiquidProperties WaterLiquid(double tK)
{
    // Coolant loops run near atmospheric pressure; above the normal boiling
    // point the liquid can only exist at its saturation pressure or above.
    const double p = std::max(101325.0, SaturationPressureWater(tK));
    LiquidProperties out;
    Region1(tK, p, out.density, out.cp);
    out.viscosity = Viscosity(tK, out.density);
    out.conductivity = Conductivity(tK, out.density);
    return out;
}

double WaterVapourViscosity(double tK)
{
    return DiluteViscosity(tK / kTCritical) * 1e-6;
}

double WaterVapourConductivity(double tK)
{
    return DiluteConductivity(tK / kTCritical) * 1e-3;
}

}  // namespace velk
