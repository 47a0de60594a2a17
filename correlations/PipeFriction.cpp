#include "correlations/PipeFriction.h"
#include "base/UnitConstants.h"

#include <cmath>

namespace {

// The pipe forms use this value of pi for the Reynolds number and the flux.
constexpr double kPipePi = units::rounded::kPi;

struct PipeFlow {
    double Re;  // 4 mdot / (pi D mu)
    double G;   // 4 mdot / (pi D^2), lbm/(ft2 h)
};

PipeFlow PipeFlowOf(double D, double mdot, double mu)
{
    const double m = std::fabs(mdot);
    return PipeFlow{4.0 * m / (kPipePi * D * mu), 4.0 * m / (kPipePi * D * D)};
}

// G^2 fD (L/D) / (2 rho g_c) with the flux in lbm/(ft2 h) and the result in
// psi: 3600^2 turns hours into seconds, 32.174 is g_c, 144 in2 per ft2.
double DarcyDrop(double G, double fDarcy, double LD, double rho)
{
    return G * G * fDarcy * LD / (3600.0 * 3600.0 * 2.0 * rho * 32.174 * 144.0);
}

}  // namespace

double ColebrookFricFactor(double Re, double roughness, double D)
{
    if (!(Re > 0.0)) return 0.0;
    if (Re <= 2300.0) return 16.0 / Re;
    const double relative = roughness / (3.7 * D);
    double lower = 0.0001;
    double upper = 0.17;
    double f = 0.5 * (lower + upper);
    for (int i = 0; i < 29; ++i) {
        f = 0.5 * (lower + upper);
        const double root = std::sqrt(4.0 * f);
        const double r = -2.0 * std::log10(2.51 / (root * Re) + relative) - 1.0 / root;
        if (std::fabs(r) <= 0.001 / root) break;
        if (r < 0.0)
            lower = f;
        else
            upper = f;
    }
    return f;
}

double PipeDP_Colebrook(double D, double LD, double roughness, double mdot, double rho, double mu)
{
    if (mdot == 0.0) return 0.0;
    const PipeFlow flow = PipeFlowOf(D, mdot, mu);
    return DarcyDrop(flow.G, 4.0 * ColebrookFricFactor(flow.Re, roughness, D), LD, rho);
}

double PipeDP_Blasius(double D, double LD, double mdot, double rho, double mu)
{
    if (mdot == 0.0) return 0.0;
    const PipeFlow flow = PipeFlowOf(D, mdot, mu);
    const double f = flow.Re < 20000.0 ? 0.316 * std::pow(flow.Re, -0.25) : 0.184 * std::pow(flow.Re, -0.2);
    return DarcyDrop(flow.G, f, LD, rho);
}
