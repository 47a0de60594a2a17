/*
 * Evaluates the residual Helmholtz energy of a mixture as the mole-fraction sum of its fluids'
 * residuals plus pair departure functions, all taken at one common tau and delta. The parameter
 * reader delivers pair rows and departure functions; Setup matches them to the fluids and unpacks
 * the terms into arrays, and has to succeed before any property is asked for. A property call then
 * runs Reducing, which mixes the reducing values, and Residual, whose result feeds pressure, the
 * full state or the fugacity coefficients. The ideal-gas part is separate and uses each fluid's
 * own reducing values.
 */
#include "platform/refprop/HelmholtzMixture.h"
#include "platform/refprop/CoefficientLines.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace rplib {

namespace {

// Accepts whole numbers from 0 to limit and leaves n untouched otherwise. The range is tested
// before the cast, since converting an out-of-range double to an integer is undefined.
bool parseCount(const std::string& s, std::size_t limit, std::size_t& n) {
    double v = 0;
    if (!parseFiniteNumber(s, v) || v < 0 || v != std::floor(v) || v > static_cast<double>(limit)) return false;
    n = static_cast<std::size_t>(v);
    return true;
}

// x_i x_j (x_i + x_j) / (beta^2 x_i + x_j) of one pair and its derivatives in
// x_i and x_j; all zero where both fractions are (the limit there).
struct PairShape {
    // The derivatives treat the two fractions as independent, not as summing to one;
    // ResidualChemicalPotentials accounts for the constraint later.
    double f = 0, fi = 0, fj = 0;
};

PairShape pairShape(double xi, double xj, double beta) {
    PairShape s;
    const double b2 = beta * beta;
    const double den = b2 * xi + xj;
    if (!(den > 0)) return s;
    const double sum = xi + xj;
    const double c = sum / den;
    s.f = xi * xj * c;
    // Product and quotient rule on x_i x_j sum / den. den grows by b2 per unit of x_i but by 1 per
    // unit of x_j, so only fi carries b2 in its last part. With both fractions 0.5 and beta = 1, f
    // = 0.25 and fi = 0.5 + 0.25 - 0.25 = 0.5.
    s.fi = xj * c + xi * xj / den - xi * xj * sum * b2 / (den * den);
    s.fj = xi * c + xi * xj / den - xi * xj * sum / (den * den);
    return s;
}

}  // namespace

// Sorts the terms by cost: plain ones without an exponential in tau go into parallel arrays for
// the loop in Add, the others into rest, which is evaluated through HelmholtzEquation::residual.
// Every array must receive one entry per term, because Add reads them all with the same index.
void HelmholtzMixture::TermSet::Build(const HelmholtzEquation& eq) {
    *this = TermSet{};
    for (const SeparableTerm& k : eq.terms) {
        if (k.kind != SeparableTerm::Kind::Plain || k.ct != 0) {
            rest.terms.push_back(k);
            continue;
        }
        // With cd = 0 the exponential is off whatever l says; clearing l makes li 0, which Add
        // skips.
        const double l = k.cd == 0 ? 0.0 : k.l;
        n.push_back(k.n);
        d.push_back(k.d);
        t.push_back(k.t);
        // The local l hides the member of the same name, hence this->.
        this->l.push_back(l);
        c.push_back(k.cd);
        eta.push_back(k.eta);
        eps.push_back(k.eps);
        beta.push_back(k.beta);
        gam.push_back(k.gam);
        const bool integral = l == std::floor(l) && l >= 0 && l <= kMaxIntegerL;
        // A whole l within the limit indexes the caller's table of delta powers. -1, as for l =
        // 1.5, sends Add to the slower exp(l ln delta).
        li.push_back(integral ? static_cast<int>(l) : -1);
    }
    rest.nonAnalytic = eq.nonAnalytic;
    hasRest = !rest.terms.empty() || !rest.nonAnalytic.empty();
}

// The logarithms and the power table must belong to the same tau and delta as the arguments;
// callers compute them once and share them between sets. Both must be positive. Results are added
// to out, so the caller starts from zero and can sum many sets.
void HelmholtzMixture::TermSet::Add(double tau, double delta, double lnTau, double lnDelta, const double* deltaPowers,
                                    double weight, HelmholtzDerivs& out, double* value) const {
    // Per term v = n exp(phi(delta) + chi(tau)) with
    //   phi = d ln delta - c delta^l - eta (delta - eps)^2,
    //   chi = t ln tau - beta (tau - gam)^2:
    //   v_delta = v phi',  v_deltadelta = v (phi'^2 + phi''),
    //   v_tau = v chi',  v_tautau = v (chi'^2 + chi''),  v_deltatau = v phi' chi'.
    HelmholtzDerivs s;
    const double id = 1.0 / delta, it = 1.0 / tau;
    for (std::size_t k = 0; k < n.size(); ++k) {
        double dl = 0;
        if (li[k] > 0) dl = c[k] * deltaPowers[li[k]];
        else if (li[k] < 0) dl = c[k] * std::exp(l[k] * lnDelta);
        const double de = delta - eps[k], tg = tau - gam[k];
        // All factors of the term are gathered into one exponent, so a term needs a single exp, or
        // two when l is not in the table.
        const double v = n[k] * std::exp(d[k] * lnDelta + t[k] * lnTau - dl - eta[k] * de * de - beta[k] * tg * tg);
        const double ldl = l[k] * dl;
        const double p1 = (d[k] - ldl) * id - 2.0 * eta[k] * de;
        // ldl is l c delta^l, so (l - 1) ldl / delta^2 is the second derivative of c delta^l. For
        // d = 1, l = 2, c = 1, delta = 1 and no Gaussian, p1 = 1 - 2 = -1 and p2 = -(1 + 2) = -3,
        // so the factor of v in s.dd is 1 - 3 = -2, as differentiating delta exp(-delta^2) twice
        // confirms.
        const double p2 = -(d[k] + (l[k] - 1.0) * ldl) * id * id - 2.0 * eta[k];
        const double c1 = t[k] * it - 2.0 * beta[k] * tg;
        const double c2 = -t[k] * it * it - 2.0 * beta[k];
        s.a += v;
        s.d += v * p1;
        s.dd += v * (p1 * p1 + p2);
        s.t += v * c1;
        s.tt += v * (c1 * c1 + c2);
        s.dt += v * p1 * c1;
    }
    if (hasRest) {
        const HelmholtzDerivs r = rest.residual(tau, delta);
        s.a += r.a, s.d += r.d, s.dd += r.dd, s.t += r.t, s.tt += r.tt, s.dt += r.dt;
    }
    out.a += weight * s.a;
    out.d += weight * s.d;
    out.dd += weight * s.dd;
    out.t += weight * s.t;
    out.tt += weight * s.tt;
    out.dt += weight * s.dt;
    // The unweighted sum: Residual needs it for the composition derivatives, even of a fluid whose
    // weight is zero.
    if (value) *value = s.a;
}

// Uses weight 1 and takes tau and delta as given, so the caller decides which reducing values they
// are formed with.
HelmholtzDerivs HelmholtzMixture::FluidResidual(std::size_t i, double tau, double delta) const {
    double powers[kMaxIntegerL + 1];
    powers[0] = 1.0;
    for (int k = 1; k <= kMaxIntegerL; ++k) powers[k] = powers[k - 1] * delta;
    HelmholtzDerivs r;
    fluidTerms_[i].Add(tau, delta, std::log(tau), std::log(delta), powers, 1.0, r, nullptr);
    return r;
}

bool readMixtureParameters(std::istream& in, MixtureParameters& params, std::string& error) {
    params = MixtureParameters{};
    CoefficientLines lines(in);
    std::vector<std::string> w;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lines.number()) + ": " + what;
        return false;
    };
    if (!lines.next(w) || w.size() != 2 || w[0] != "HMX" || w[1] != "1")
        return fail("expected HMX 1");
    std::size_t nPairs = 0;
    if (!lines.next(w) || w.size() != 2 || w[0] != "PAIRS" || !parseCount(w[1], 10000, nPairs))
        return fail("expected PAIRS <count>");
    for (std::size_t k = 0; k < nPairs; ++k) {
        if (!lines.next(w)) return fail("file ends inside PAIRS");
        if (w.size() != 8) return fail("pair rows take first second betaT gammaT betaV gammaV F departure");
        BinaryPair p;
        p.first = w[0];
        p.second = w[1];
        double v[5];
        for (int i = 0; i < 5; ++i)
            if (!parseFiniteNumber(w[2 + i], v[i])) return fail("not a number: " + w[2 + i]);
        p.betaT = v[0], p.gammaT = v[1], p.betaV = v[2], p.gammaV = v[3], p.F = v[4];
        if (!(p.betaT > 0 && p.gammaT > 0 && p.betaV > 0 && p.gammaV > 0))
            return fail("betaT, gammaT, betaV and gammaV must be positive");
        if (p.first == p.second) return fail("a pair of " + p.first + " with itself");
        // "-" leaves the name empty, which both the check at the end of the reader and Setup take
        // as no departure function.
        if (w[7] != "-") p.departure = w[7];
        params.pairs.push_back(p);
    }
    std::size_t nDep = 0;
    if (!lines.next(w) || w.size() != 2 || w[0] != "DEPARTURES" || !parseCount(w[1], 1000, nDep))
        return fail("expected DEPARTURES <count>");
    for (std::size_t k = 0; k < nDep; ++k) {
        std::size_t nTerms = 0;
        if (!lines.next(w) || w.size() != 3 || w[0] != "DEPARTURE" || !parseCount(w[2], 100, nTerms) ||
            nTerms == 0)
            return fail("expected DEPARTURE <name> <count of at least 1>");
        DepartureFunction fn;
        fn.name = w[1];
        for (const DepartureFunction& other : params.departures)
            if (other.name == fn.name) return fail("departure function " + fn.name + " given twice");
        for (std::size_t t = 0; t < nTerms; ++t) {
            if (!lines.next(w)) return fail("file ends inside DEPARTURE " + fn.name);
            if (w.size() != 8) return fail("departure rows take n d t l eta eps beta gam");
            double v[8];
            for (int i = 0; i < 8; ++i)
                if (!parseFiniteNumber(w[i], v[i])) return fail("not a number: " + w[i]);
            SeparableTerm term;
            term.n = v[0], term.d = v[1], term.t = v[2];
            const double l = v[3], beta = v[6], gam = v[7];
            term.eta = v[4], term.eps = v[5];
            if (l < 0 || term.eta < 0 || beta < 0) return fail("l, eta and beta must not be negative");
            if (l > 0 && beta != 0) return fail("a term takes either delta^l or beta (delta - gam), not both");
            if (l > 0) {
                term.cd = 1.0;
                term.l = l;
            } else if (beta > 0) {
                // exp(-beta (delta - gam)) = exp(beta gam) exp(-beta delta).
                term.cd = beta;
                term.l = 1.0;
                // For beta = 0.8 and gam = 0.5 the row becomes cd = 0.8, l = 1 and n times
                // exp(0.4), about 1.49. With l and beta both 0, cd stays 0 and no such factor
                // applies.
                term.n *= std::exp(beta * gam);
            }
            fn.form.terms.push_back(term);
        }
        params.departures.push_back(std::move(fn));
    }
    if (!lines.next(w) || w.size() != 1 || w[0] != "END") return fail("expected END");
    if (lines.next(w)) return fail("text after END");
    // PAIRS comes before DEPARTURES, so the names can be resolved only now. The message names the
    // pair rather than a line, as the reader is already past END.
    for (const BinaryPair& p : params.pairs) {
        if (p.departure.empty()) continue;
        const bool known = std::any_of(params.departures.begin(), params.departures.end(),
                                       [&](const DepartureFunction& d) { return d.name == p.departure; });
        if (!known) {
            error = "pair " + p.first + "/" + p.second + ": no departure function " + p.departure;
            return false;
        }
    }
    return true;
}

bool readMixtureParametersFile(const std::filesystem::path& path, MixtureParameters& params, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    if (!readMixtureParameters(in, params, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

// Works on local tables and assigns the members only after every pair is resolved, so a missing or
// repeated fluid leaves the previous mixture in place. Only entries with i < j are filled, and all
// later loops keep to that half.
bool HelmholtzMixture::Setup(const std::vector<HelmholtzEquation>& fluids, const MixtureParameters& params,
                             std::string& error) {
    if (fluids.empty()) {
        error = "a mixture needs at least one fluid";
        return false;
    }
    const std::size_t n = fluids.size();
    std::vector<std::vector<Pair>> pairs(n, std::vector<Pair>(n));
    std::vector<DepartureFunction> departures;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const std::string& a = fluids[i].name;
            const std::string& b = fluids[j].name;
            if (a == b) {
                error = "fluid " + a + " given twice in the mixture";
                return false;
            }
            const BinaryPair* found = nullptr;
            bool reversed = false;
            for (const BinaryPair& p : params.pairs) {
                if (p.first == a && p.second == b) found = &p, reversed = false;
                else if (p.first == b && p.second == a) found = &p, reversed = true;
                // The first row that matches in either order wins; later rows for the same pair
                // are ignored.
                if (found) break;
            }
            if (!found) {
                error = "no interaction parameters for the pair " + a + "/" + b;
                return false;
            }
            Pair& q = pairs[i][j];
            // beta belongs to the order of the file's row: swapping the pair
            // inverts it (gamma is symmetric).
            q.betaT = reversed ? 1.0 / found->betaT : found->betaT;
            // The inversion leaves the mixing rule unchanged. With beta = 2 and fractions 0.3 and
            // 0.7, beta / (beta^2 x_i + x_j) is 2 / 1.9 = 1.053; swapped with beta = 0.5 it is 0.5
            // / 0.475, the same.
            q.betaV = reversed ? 1.0 / found->betaV : found->betaV;
            q.Tij = q.betaT * found->gammaT * std::sqrt(fluids[i].Tr * fluids[j].Tr);
            const double c = std::cbrt(1.0 / fluids[i].rhor) + std::cbrt(1.0 / fluids[j].rhor);
            // The cube of the mean cube root of the two molar volumes: two equal volumes v give (2
            // cbrt(v))^3 / 8 = v.
            q.vij = q.betaV * found->gammaV * c * c * c / 8.0;
            q.F = found->F;
            if (q.F != 0.0 && !found->departure.empty()) {
                auto it = std::find_if(params.departures.begin(), params.departures.end(),
                                       [&](const DepartureFunction& d) { return d.name == found->departure; });
                if (it == params.departures.end()) {
                    error = "pair " + a + "/" + b + ": no departure function " + found->departure;
                    return false;
                }
                // The index is taken before the push, so it points at the copy about to be added.
                // Pairs that name the same function each get their own copy.
                q.departure = static_cast<int>(departures.size());
                departures.push_back(*it);
            }
        }
    }
    fluids_ = fluids;
    pairs_ = std::move(pairs);
    departures_ = std::move(departures);
    fluidTerms_.assign(n, TermSet{});
    for (std::size_t i = 0; i < n; ++i) fluidTerms_[i].Build(fluids_[i]);
    departureTerms_.assign(departures_.size(), TermSet{});
    for (std::size_t k = 0; k < departures_.size(); ++k) departureTerms_[k].Build(departures_[k].form);
    return true;
}

// Mixes reducing temperatures and molar volumes quadratically in x, and inverts the volume at the
// end. Reducing temperatures of 400 and 225 K at fractions 0.5 with unit parameters give Tij = 300
// and Tr = 100 + 56.25 + 2 * 300 * 0.25 = 306.25 K. The factor 2 stands for the pair (j, i), which
// the loop does not visit.
void HelmholtzMixture::Reducing(const std::vector<double>& x, double& Tr, double& rhor, std::vector<double>* dTr,
                                std::vector<double>* drhor) const {
    const std::size_t n = fluids_.size();
    double T = 0, v = 0;
    if (dTr) dTr->assign(n, 0.0);
    std::vector<double> dv;
    if (drhor) dv.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double Ti = fluids_[i].Tr, vi = 1.0 / fluids_[i].rhor;
        T += x[i] * x[i] * Ti;
        v += x[i] * x[i] * vi;
        if (dTr) (*dTr)[i] += 2.0 * x[i] * Ti;
        if (drhor) dv[i] += 2.0 * x[i] * vi;
        for (std::size_t j = i + 1; j < n; ++j) {
            const Pair& p = pairs_[i][j];
            const PairShape sT = pairShape(x[i], x[j], p.betaT);
            const PairShape sV = pairShape(x[i], x[j], p.betaV);
            T += 2.0 * p.Tij * sT.f;
            v += 2.0 * p.vij * sV.f;
            if (dTr) {
                (*dTr)[i] += 2.0 * p.Tij * sT.fi;
                (*dTr)[j] += 2.0 * p.Tij * sT.fj;
            }
            if (drhor) {
                dv[i] += 2.0 * p.vij * sV.fi;
                dv[j] += 2.0 * p.vij * sV.fj;
            }
        }
    }
    Tr = T;
    rhor = 1.0 / v;
    if (drhor) {
        drhor->resize(n);
        // Chain rule for rhor = 1/v: d rhor = -dv / v^2.
        for (std::size_t i = 0; i < n; ++i) (*drhor)[i] = -rhor * rhor * dv[i];
    }
}

// ax holds the derivative in each x_i at fixed tau and delta only; the part that acts through Tr
// and rhor is added in ResidualChemicalPotentials. T and rho must be positive because of the
// logarithms.
MixtureResidual HelmholtzMixture::Residual(double T, double rho, const std::vector<double>& x,
                                           bool composition) const {
    MixtureResidual m;
    Reducing(x, m.Tr, m.rhor, composition ? &m.dTr : nullptr, composition ? &m.drhor : nullptr);
    m.tau = m.Tr / T;
    m.delta = rho / m.rhor;
    const std::size_t n = fluids_.size();
    if (composition) m.ax.assign(n, 0.0);
    const double lnTau = std::log(m.tau), lnDelta = std::log(m.delta);
    double powers[kMaxIntegerL + 1];
    powers[0] = 1.0;
    for (int k = 1; k <= kMaxIntegerL; ++k) powers[k] = powers[k - 1] * m.delta;
    for (std::size_t i = 0; i < n; ++i) {
        // An absent fluid adds nothing to the sum, but its own ax is still wanted when composition
        // derivatives are, as its fugacity coefficient at zero fraction is finite.
        if (x[i] == 0.0 && !composition) continue;
        double a = 0;
        fluidTerms_[i].Add(m.tau, m.delta, lnTau, lnDelta, powers, x[i], m.r, &a);
        if (composition) m.ax[i] += a;
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const Pair& p = pairs_[i][j];
            if (p.departure < 0) continue;
            if (!composition && (x[i] == 0.0 || x[j] == 0.0)) continue;
            double a = 0;
            departureTerms_[static_cast<std::size_t>(p.departure)].Add(m.tau, m.delta, lnTau, lnDelta, powers,
                                                                      x[i] * x[j] * p.F, m.r, &a);
            if (composition) {
                // Derivatives of x_i x_j F a: with fractions 0.4 and 0.6, F = 1 and a = 0.1, the
                // sum gains 0.024, ax[i] 0.06 and ax[j] 0.04.
                m.ax[i] += x[j] * p.F * a;
                m.ax[j] += x[i] * p.F * a;
            }
        }
    }
    return m;
}

// Each fluid is reduced by its own Tr and rhor. The sums can still be combined with the mixture's
// residual because tau d/dtau does not depend on the temperature used for reducing.
HelmholtzMixture::Ideal HelmholtzMixture::IdealGas(double T, double rho, const std::vector<double>& x) const {
    Ideal g;
    for (std::size_t i = 0; i < fluids_.size(); ++i) {
        // x ln x tends to 0 with x, while log(0) would turn the product into NaN.
        if (x[i] <= 0.0) continue;
        const HelmholtzEquation& f = fluids_[i];
        const double tau = f.Tr / T;
        const HelmholtzDerivs d = f.idealGas(tau, rho / f.rhor);
        g.a += x[i] * (d.a + std::log(x[i]));
        g.tauT += x[i] * tau * d.t;
        g.tau2TT += x[i] * tau * tau * d.tt;
    }
    return g;
}

double HelmholtzMixture::GasConstant(const std::vector<double>& x) const {
    double R = 0;
    for (std::size_t i = 0; i < fluids_.size(); ++i) R += x[i] * fluids_[i].gasConstant;
    return R;
}

double HelmholtzMixture::MolarMass(const std::vector<double>& x) const {
    double M = 0;
    for (std::size_t i = 0; i < fluids_.size(); ++i) M += x[i] * fluids_[i].molarMass;
    return M;
}

double HelmholtzMixture::Pressure(double T, double rho, const std::vector<double>& x) const {
    const MixtureResidual m = Residual(T, rho, x, false);
    return rho * GasConstant(x) * T * (1.0 + m.delta * m.r.d);
}

void HelmholtzMixture::PressureAndSlope(double T, double rho, const std::vector<double>& x, double& p,
                                        double& dpdrho) const {
    const MixtureResidual m = Residual(T, rho, x, false);
    const double RT = GasConstant(x) * T;
    p = rho * RT * (1.0 + m.delta * m.r.d);
    // Follows from p by the product rule, as delta is proportional to rho at fixed composition, so
    // rho d/drho equals delta d/ddelta.
    dpdrho = RT * (1.0 + 2.0 * m.delta * m.r.d + m.delta * m.delta * m.r.dd);
}

HelmholtzState HelmholtzMixture::State(double T, double rho, const std::vector<double>& x) const {
    return StateOf(Residual(T, rho, x, false), T, rho, x);
}

// m must come from the same T, rho and x; taking it as an argument lets a caller that already has
// the residual avoid a second evaluation.
HelmholtzState HelmholtzMixture::StateOf(const MixtureResidual& m, double T, double rho,
                                         const std::vector<double>& x) const {
    const Ideal o = IdealGas(T, rho, x);
    const double R = GasConstant(x);
    const double tau = m.tau, delta = m.delta;
    const HelmholtzDerivs& r = m.r;
    HelmholtzState s;
    s.T = T;
    s.rho = rho;
    s.p = rho * R * T * (1.0 + delta * r.d);
    const double tauAt = o.tauT + tau * r.t;
    s.u = R * T * tauAt;
    s.h = R * T * (1.0 + tauAt + delta * r.d);
    s.s = R * (tauAt - o.a - r.a);
    const double cvR = -(o.tau2TT + tau * tau * r.tt);
    // num is (dp/dT)_rho / (rho R) and den is (dp/drho)_T / (R T). Without a residual part both
    // are 1, and cp - cv below becomes R.
    const double num = 1.0 + delta * r.d - delta * tau * r.dt;
    const double den = 1.0 + 2.0 * delta * r.d + delta * delta * r.dd;
    s.cv = R * cvR;
    s.cp = R * (cvR + num * num / den);
    s.dpdrho = R * T * den;
    s.dpdT = rho * R * num;
    const double w2 = R * T / MolarMass(x) * (den + num * num / cvR);
    // den is negative on the mechanically unstable part of an isotherm and can make w2 negative;
    // the speed is then given as 0.
    s.w = w2 > 0 ? std::sqrt(w2) : 0.0;
    return s;
}

// Gives alphar plus its mole-number derivative at constant T and volume. m must have been computed
// with composition set, otherwise dTr, drhor and ax are empty. Subtracting the x-weighted sums
// turns derivatives in independent fractions into derivatives in mole numbers. For one fluid they
// cancel, leaving alphar + delta alphar_delta.
void HelmholtzMixture::ResidualChemicalPotentials(const MixtureResidual& m, const std::vector<double>& x,
                                                  std::vector<double>& out) const {
    const std::size_t n = fluids_.size();
    double sumT = 0, sumRho = 0, sumA = 0;
    for (std::size_t k = 0; k < n; ++k) {
        sumT += x[k] * m.dTr[k];
        sumRho += x[k] * m.drhor[k];
        sumA += x[k] * m.ax[k];
    }
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double nT = m.dTr[i] - sumT;      // n (d T_r / d n_i)
        const double nRho = m.drhor[i] - sumRho;  // n (d rho_r / d n_i)
        // Adding moles at fixed volume raises rho, which gives the 1, and also shifts rhor, which
        // gives the nRho part; tau moves only through Tr.
        const double ndA = m.delta * m.r.d * (1.0 - nRho / m.rhor) + m.tau * m.r.t * nT / m.Tr + m.ax[i] - sumA;
        out[i] = m.r.a + ndA;
    }
}

void HelmholtzMixture::LnFugacityCoefficients(double T, double rho, const std::vector<double>& x,
                                              std::vector<double>& lnPhi, double* lnZ) const {
    FugacityOf(Residual(T, rho, x, true), x, lnPhi, lnZ);
}

void HelmholtzMixture::FugacityOf(const MixtureResidual& m, const std::vector<double>& x, std::vector<double>& lnPhi,
                                  double* lnZ) const {
    ResidualChemicalPotentials(m, x, lnPhi);
    // 1 + delta alphar_delta is the compressibility factor Z. It must be positive, hence a
    // positive pressure, for the logarithm to exist.
    const double lz = std::log(1.0 + m.delta * m.r.d);
    for (double& v : lnPhi) v -= lz;
    if (lnZ) *lnZ = lz;
}

// The smallest rhoMax / rhor among the fluids present limits delta, so that none is evaluated
// beyond its own range: ratios of 3.5 and 3.2 give 3.2 times the mixture's rhor.
double HelmholtzMixture::MaxDensity(const std::vector<double>& x) const {
    double Tr = 0, rhor = 0;
    Reducing(x, Tr, rhor, nullptr, nullptr);
    double ratio = 1e300;
    for (std::size_t i = 0; i < fluids_.size(); ++i)
        if (x[i] > 0) ratio = std::min(ratio, fluids_[i].rhoMax / fluids_[i].rhor);
    return rhor * ratio;
}

// A mole-fraction mean of the triple-point temperatures: equal parts of 200 and 100 K give 150 K,
// which lies below the first fluid's own limit.
double HelmholtzMixture::LowestTemperature(const std::vector<double>& x) const {
    double T = 0;
    for (std::size_t i = 0; i < fluids_.size(); ++i) T += x[i] * fluids_[i].Ttriple;
    return T;
}

}  // namespace rplib
