// Surface tension of a saturated liquid.
//
// A pure fluid uses its fitted terms sigma = sum s_k (1 - T/Tc)^n_k. A fluid
// without them falls back on the corresponding-states estimate of Curl and
// Pitzer, which needs only Tc, Pc and the acentric factor. A mixture follows
// corresponding states as well: with the pseudo-critical temperature
// Tcm = sum x_i Tc_i every component is evaluated at the mixture's reduced
// temperature and the values are averaged by mole fraction. That keeps the
// result continuous in composition, equal to the pure fluid at x_i = 1 and
// zero only where the mixture itself is above its pseudo-critical point.

#include "platform/refprop/Transport.h"
#include "platform/refprop/TransportModel.h"

#include <cmath>

namespace rplib {
namespace {

SurfaceTensionResult Fail(int code, const std::string& why) {
    SurfaceTensionResult r;
    r.ierr = code;
    r.herr = "[SURFT] " + why;
    return r;
}

// Curl-Pitzer estimate [N/m] at 1 - Tr = tau; Pc in kPa.
double CurlPitzer(double Tc, double Pc, double omega, double tau) {
    const double pcBar = Pc / 100.0;
    const double group = (1.86 + 1.18 * omega) / 19.05 *
                         std::pow((3.75 + 0.91 * omega) / (0.291 - 0.08 * omega), 2.0 / 3.0);
    return 1e-3 * std::pow(pcBar, 2.0 / 3.0) * std::cbrt(Tc) * group * std::pow(tau, 11.0 / 9.0);
}

}  // namespace

SurfaceTensionResult ComputeSurfaceTension(const std::vector<TransportComponent>& components,
                                           const std::vector<double>& x, double T) {
    if (components.empty()) return Fail(1, "no components");
    if (x.size() != components.size()) return Fail(1, "composition does not match the components");
    if (!std::isfinite(T) || T <= 0.0) return Fail(2, "temperature must be positive");
    double xsum = 0.0;
    for (double xi : x) {
        if (!std::isfinite(xi) || xi < 0.0) return Fail(1, "mole fractions must not be negative");
        xsum += xi;
    }
    if (std::fabs(xsum - 1.0) > 1e-6) return Fail(1, "mole fractions do not sum to 1");

    struct Member {
        const std::vector<double>* terms;
        double Tc, Pc, omega, x;
    };
    std::vector<Member> members;
    double tcm = 0.0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (x[i] <= 0.0) continue;
        const TransportComponent& c = components[i];
        Member m{nullptr, c.Tc, c.Pc, c.omega, x[i] / xsum};
        if (c.params) {
            if (c.params->ierr != 0) return Fail(5, c.params->herr);
            if (const auto* crit = transport::FindEntry(*c.params, "CRIT")) {
                if (!transport::ValidateEntry("CRIT", *crit).empty())
                    return Fail(5, "[TRN] CRIT malformed");
                m.Tc = (*crit)[0];
                m.omega = (*crit)[2];
            }
            m.terms = transport::FindEntry(*c.params, "STN");
            if (m.terms && !transport::ValidateEntry("STN", *m.terms).empty())
                return Fail(5, "[TRN] STN malformed");
        }
        if (!(m.Tc > 0.0)) return Fail(6, "component " + std::to_string(i + 1) + " lacks Tc");
        if (!m.terms && !(m.Pc > 0.0))
            return Fail(6, "component " + std::to_string(i + 1) +
                               " has no surface tension terms and no critical pressure");
        tcm += m.x * m.Tc;
        members.push_back(m);
    }

    SurfaceTensionResult r;
    const double tau = 1.0 - T / tcm;
    if (tau <= 0.0) return r;  // at or above the critical point: no interface
    double sigma = 0.0;
    for (const Member& m : members) {
        double s = 0.0;
        if (m.terms) {
            for (std::size_t k = 0; k + 1 < m.terms->size(); k += 2)
                s += (*m.terms)[k] * std::pow(tau, (*m.terms)[k + 1]);
        } else {
            s = CurlPitzer(m.Tc, m.Pc, m.omega, tau);
        }
        sigma += m.x * s;
    }
    if (!std::isfinite(sigma)) return Fail(7, "surface tension model gave no valid value");
    r.sigma = sigma > 0.0 ? sigma : 0.0;
    return r;
}

}  // namespace rplib
