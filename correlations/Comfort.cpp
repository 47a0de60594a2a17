/*
 * Balances the metabolic heat of a person against six heat losses and turns the remainder into a
 * comfort vote and a percentage. The losses by radiation and convection need the clothing-surface
 * temperature, so that is iterated first.
 */
#include "correlations/Comfort.h"
#include "base/UnitConstants.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kKelvin = units::rounded::kKelvinAtZeroC;
constexpr double kWattsPerMet = 58.15;  // W/m2
constexpr int kMaxClothingIterations = 150;
}  // namespace

int CalcPMVPPD(double& pmv, double& ppd, double airT, double radiantT, double relHumidity, double airVelocity,
               double metabolicRate, double clothing, double externalWork)
{
    // Water-vapour partial pressure [Pa].
    const double pa = relHumidity * 10.0 * std::exp(16.6536 - 4030.183 / (airT + 235.0));
    const double icl = 0.155 * clothing;  // m2 K/W
    // The two lines nearly meet at 0.078, giving 1.1006 and 1.1003; clothing of 1 clo gives icl
    // 0.155 and fcl 1.15.
    const double fcl = icl <= 0.078 ? 1.0 + 1.29 * icl : 1.05 + 0.645 * icl;
    const double m = kWattsPerMet * metabolicRate;
    const double mw = m - kWattsPerMet * externalWork;
    const double hcf = 12.1 * std::sqrt(airVelocity);
    const double taa = airT + kKelvin;
    const double tra = radiantT + kKelvin;

    // Clothing-surface temperature by a damped fixed-point iteration on
    // x = T_cl / 100.
    const double tcla = taa + (35.5 - airT) / (3.5 * icl + 0.1);
    const double p1 = icl * fcl;
    const double p2 = 3.96 * p1;
    const double p3 = 100.0 * p1;
    const double p4 = p1 * taa;
    const double p5 = 308.7 - 0.028 * mw + p2 * std::pow(tra / 100.0, 4);
    double xn = tcla / 100.0;
    // Twice the value of xn, so that the loop is entered; a start of xn 3.0 and xf 6.0 makes the
    // first averaged xf 4.5.
    double xf = tcla / 50.0;
    double hc = hcf;
    int iterations = 0;
    while (std::fabs(xn - xf) > 0.00015) {
        if (++iterations > kMaxClothingIterations) return -1;
        xf = 0.5 * (xf + xn);
        const double hcn = 2.38 * std::pow(std::fabs(100.0 * xf - taa), 0.25);
        // The stronger of forced and natural convection applies, chosen anew in each round since
        // hcn follows the clothing temperature.
        hc = std::max(hcf, hcn);
        xn = (p5 + p4 * hc - p2 * std::pow(xf, 4)) / (100.0 + p3 * hc);
    }
    const double tcl = 100.0 * xn - kKelvin;

    // Heat losses [W/m2]: skin diffusion, sweating, latent and dry
    // respiration, radiation, convection.
    const double hl1 = 0.00305 * (5733.0 - 6.99 * mw - pa);
    const double hl2 = mw > kWattsPerMet ? 0.42 * (mw - kWattsPerMet) : 0.0;
    const double hl3 = 1.7e-5 * m * (5867.0 - pa);
    const double hl4 = 0.0014 * m * (34.0 - airT);
    const double hl5 = 3.96 * fcl * (std::pow(xn, 4) - std::pow(tra / 100.0, 4));
    const double hl6 = fcl * hc * (tcl - airT);

    pmv = (0.303 * std::exp(-0.036 * m) + 0.028) * (mw - hl1 - hl2 - hl3 - hl4 - hl5 - hl6);
    // A vote of 0 gives 5 percent, the lowest value possible, and votes of equal size and opposite
    // sign give the same figure.
    ppd = 100.0 - 95.0 * std::exp(-0.03353 * std::pow(pmv, 4) - 0.2179 * pmv * pmv);
    return 0;
}
