// Viscosity and thermal conductivity of a single phase.
//
// The base estimate is the corresponding-states method of Chung, Ajlan, Lee
// and Starling (Ind. Eng. Chem. Res. 27 (1988) 671): a dilute-gas term from
// the Lennard-Jones collision integral with a polarity and association
// correction, and a dense-fluid term in the packing fraction y = rho Vc / 6.
// Mixtures are treated as one pseudo-fluid through the method's van der
// Waals one-fluid mixing rules. A fluid file may add a fitted correction
// factor f(Tr, rho/rhoc) per component; for a mixture ln f is the
// mole-fraction average of the components' ln f, each evaluated at the
// mixture's reduced state, so a mixture at x_i = 1 is exactly that fluid.

#include "platform/refprop/Transport.h"
#include "platform/refprop/TransportModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace rplib {
namespace transport {

namespace {

// The finiteness test comes first because floor of an infinity equals itself and would otherwise
// pass as a whole number.
bool IsInteger(double v) { return std::isfinite(v) && std::floor(v) == v; }

// Layout check shared by ETA and TCX; an empty return means acceptable. CorrectionLog indexes and
// clamps without checks of its own, so every property it relies on is established here: at least
// one coefficient, ordered bounds for the clamps, and a length that matches nt times nd.
std::string ValidateCorrection(const std::vector<double>& v) {
    if (v.size() < 6) return "needs trmin trmax dmax nt nd and coefficients";
    const double trmin = v[0], trmax = v[1], dmax = v[2], nt = v[3], nd = v[4];
    // Written as negated comparisons so that a NaN would fail too. Equal trmin and trmax are
    // allowed and simply pin Tr to one value.
    if (!(trmin > 0.0) || !(trmax >= trmin) || !(dmax > 0.0))
        return "range must satisfy 0 < trmin <= trmax and dmax > 0";
    // This has to precede the casts below: converting a negative or huge double to size_t is
    // undefined.
    if (!IsInteger(nt) || !IsInteger(nd) || nt < 1 || nd < 1 || nt > kMaxCorrectionTerms ||
        nd > kMaxCorrectionTerms)
        return "term counts nt and nd must be whole numbers from 1 to " +
               std::to_string(kMaxCorrectionTerms);
    // Five header numbers plus one coefficient per (i, j) pair: nt = 3 and nd = 2 need 5 + 6 = 11
    // numbers.
    const std::size_t want = 5 + static_cast<std::size_t>(nt) * static_cast<std::size_t>(nd);
    if (v.size() != want)
        return "expects " + std::to_string(want - 5) + " coefficients, found " +
               std::to_string(v.size() - 5);
    return {};
}

}  // namespace

// Keys are matched in upper case only, which ParseTransportLine ensures before calling.
// ComputeTransport runs the same check again on each record it uses, so a rule added here takes
// effect both when a file is read and when a value is computed.
std::string ValidateEntry(const std::string& key, const std::vector<double>& v) {
    // strtod accepts words such as "nan" and "inf" and turns an overflowing number into infinity,
    // so these are caught here. The range tests below can then use plain comparisons, which a NaN
    // would slip through.
    for (double d : v)
        if (!std::isfinite(d)) return "non-finite number";
    if (key == "CRIT") {
        if (v.size() != 3) return "expects Tc rhoc omega";
        // Both end up as divisors, in T / Tc and in 1000 / rhoc.
        if (!(v[0] > 0.0) || !(v[1] > 0.0)) return "Tc and rhoc must be positive";
        if (v[2] <= -1.0 || v[2] >= 2.0) return "acentric factor out of range";
        return {};
    }
    if (key == "DIPOLE") {
        if (v.size() != 1) return "expects one value";
        if (v[0] < 0.0 || v[0] > 10.0) return "dipole moment out of range";
        return {};
    }
    if (key == "KAPPA") {
        if (v.size() != 1) return "expects one value";
        if (v[0] < 0.0 || v[0] > 0.5) return "association factor out of range";
        return {};
    }
    if (key == "ETA" || key == "TCX") return ValidateCorrection(v);
    if (key == "STN") {
        if (v.empty() || v.size() % 2 != 0) return "expects pairs of sigma0 and exponent";
        // Exponents sit at the odd positions 1, 3, 5 and so on. They must be positive so that each
        // term falls to zero at T = Tc.
        for (std::size_t k = 1; k < v.size(); k += 2)
            if (!(v[k] > 0.0) || v[k] > 10.0) return "exponents must lie in (0, 10]";
        return {};
    }
    return "unknown transport keyword";
}

// The pointer refers into params.entries, so it is invalidated when an entry is added to the
// record.
const std::vector<double>* FindEntry(const TransportParams& params, const std::string& key) {
    for (const auto& e : params.entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

// Returns the logarithm, not the factor, so that a mixture can average the values by mole fraction
// before taking the exponential. The entry must already have passed ValidateEntry.
double CorrectionLog(const std::vector<double>& c, double tr, double d) {
    const double t = std::clamp(tr, c[0], c[1]);
    const double dd = std::clamp(d, 0.0, c[2]);
    const int nt = static_cast<int>(c[3]);
    const int nd = static_cast<int>(c[4]);
    double sum = 0.0;
    double ti = 1.0;
    for (int i = 0; i < nt; ++i) {
        double dj = 1.0;
        for (int j = 0; j < nd; ++j) {
            // Coefficients are stored with j running fastest: with nd = 3, c(1,2) is at 5 + 1 * 3
            // + 2 = 10. ti and dj hold Tr^i and d^j as running products, both starting at 1 for
            // the constant term.
            sum += c[5 + static_cast<std::size_t>(i * nd + j)] * ti * dj;
            dj *= dd;
        }
        ti *= t;
    }
    return sum;
}

}  // namespace transport

// Splits off the comment, recognises the keyword, reads the numbers and stores them only once they
// pass ValidateEntry. A record therefore holds at most one valid entry per key when filled through
// this function alone.
bool ParseTransportLine(TransportParams& params, const std::string& rawLine) {
    // Line ends are stripped first so that they do not end up inside the error message, which
    // quotes the line.
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    const std::size_t cut = line.find_first_of("!#");
    const std::string body = cut == std::string::npos ? line : line.substr(0, cut);

    std::istringstream in(body);
    std::string first;
    if (!(in >> first)) return false;
    for (char& ch : first) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // compare stops at the end of a shorter word, so a first word of one or two letters is just
    // unequal and the line is left to the caller.
    if (first.compare(0, 3, "TRN") != 0) return false;

    // Keeps only the first error of a record; later ones are dropped. It returns true because a
    // malformed transport line still counts as consumed.
    auto fail = [&](const std::string& why) {
        if (params.ierr == 0) {
            params.ierr = 1;
            params.herr = "[TRN] " + why + ": " + line;
        }
        return true;
    };

    // "TRN KEY ..." or the compact "TRNKEY ..."; keywords ignore case.
    std::string key = first.substr(3);
    if (key.empty() && !(in >> key)) return true;  // a comment line
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

    std::vector<double> values;
    std::string token;
    while (in >> token) {
        const char* begin = token.c_str();
        char* end = nullptr;
        const double v = std::strtod(begin, &end);
        // The whole token must convert: "abc" leaves end at begin, while "1.5x" stops at the x,
        // and both are refused.
        if (end == begin || *end != '\0') return fail("'" + token + "' is not a number");
        values.push_back(v);
    }
    const std::string why = transport::ValidateEntry(key, values);
    if (!why.empty()) return fail(key + " " + why);
    // A repeated key is an error rather than an override, and the first entry stays in place.
    // FindEntry would return the first one anyway, so a second would go unnoticed.
    if (transport::FindEntry(params, key)) return fail(key + " given twice");
    params.entries.emplace_back(key, std::move(values));
    return true;
}

namespace {

constexpr double kR = 8.314462618;  // J/(mol K)

// Coefficients a, b, c, d of E_i = a + b omega + c mu_r^4 + d kappa
// (viscosity) and B_i (conductivity) of the corresponding-states method.
constexpr double kEta[10][4] = {
    {6.324, 50.412, -51.680, 1189.0},      {1.210e-3, -1.154e-3, -6.257e-3, 0.03728},
    {5.283, 254.209, -168.48, 3898.0},     {6.623, 38.096, -8.464, 31.42},
    {19.745, 7.630, -14.354, 31.53},       {-1.900, -12.537, 4.985, -18.15},
    {24.275, 3.450, -11.291, 69.35},       {0.7972, 1.117, 0.01235, -4.117},
    {-0.2382, 0.06770, -0.8163, 4.025},    {0.06863, 0.3479, 0.5926, -0.727}};
constexpr double kTcx[7][4] = {
    {2.4166, 7.4824e-1, -9.1858e-1, 1.2172e2},   {-5.0924e-1, -1.5094, -4.9991e1, 6.9983e1},
    {6.6107, 5.6207, 6.4760e1, 2.7039e1},        {1.4543e1, -8.9139, -5.6379, 7.4344e1},
    {7.9274e-1, 8.2019e-1, -6.9369e-1, 6.3173},  {-5.8634, 1.2801e1, 9.5893, 6.5529e1},
    {9.1089e1, 1.2811e2, -5.4217e1, 5.2381e2}};

struct Pseudo {        // one fluid or the one-fluid mixture
    double M = 0.0;    // g/mol
    double Tc = 0.0;   // K
    double Vc = 0.0;   // cm3/mol
    double omega = 0.0;
    double mur4 = 0.0; // reduced dipole moment to the fourth power
    double kappa = 0.0;
};

// A component actually present, after the CRIT, DIPOLE and KAPPA entries have been applied and
// with its mole fraction rescaled. params is borrowed from the caller and may be null.
struct Member {
    const TransportParams* params = nullptr;
    double M, Tc, Vc, omega, dipole, kappa, x;
};

// Collision integral of viscosity for the Lennard-Jones potential
// (Neufeld, Janzen and Aziz).
double OmegaV(double ts) {
    return 1.16145 * std::pow(ts, -0.14874) + 0.52487 * std::exp(-0.77320 * ts) +
           2.16178 * std::exp(-2.43787 * ts);
}

// G2 of the dense-fluid terms; the limit y -> 0 is 1.
double G2(double y, double a1, double a2, double a3, double a4, double a5) {
    // The pole at y = 1 is kept out of reach by the y < 0.8 test in ComputeTransport.
    const double g1 = (1.0 - 0.5 * y) / ((1.0 - y) * (1.0 - y) * (1.0 - y));
    // At y = 0 the quotient would be 0 / 0; its limit is a1 * a4. With g1 and the exponential both
    // 1 there, the numerator equals the denominator and G2 is exactly 1.
    const double first = y > 1e-10 ? a1 * (1.0 - std::exp(-a4 * y)) / y : a1 * a4;
    return (first + a2 * g1 * std::exp(a5 * y) + a3 * g1) / (a1 * a4 + a2 + a3);
}

double Coef(const double (&row)[4], const Pseudo& p) {
    return row[0] + row[1] * p.omega + row[2] * p.mur4 + row[3] * p.kappa;
}

// One-fluid mixture with the unlike interaction parameters at 1.
Pseudo Mix(const std::vector<Member>& m) {
    Pseudo p;
    // The mixing sums below reduce to the same values for one member, but only up to rounding in
    // the roots and powers. Copying the constants keeps a pure fluid exact.
    if (m.size() == 1) {
        const Member& a = m[0];
        p.M = a.M;
        p.Tc = a.Tc;
        p.Vc = a.Vc;
        p.omega = a.omega;
        // With a dipole of 2 debye, Vc = 200 and Tc = 350, mur is 262.6 / 264.6 = 0.99 and its
        // fourth power about 0.97.
        const double mur = 131.3 * a.dipole / std::sqrt(a.Vc * a.Tc);
        p.mur4 = mur * mur * mur * mur;
        p.kappa = a.kappa;
        return p;
    }
    double s3 = 0.0, e = 0.0, w = 0.0, mm = 0.0, mu4 = 0.0, kap = 0.0;
    for (const Member& a : m) {
        const double sa = 0.809 * std::cbrt(a.Vc), ea = a.Tc / 1.2593;
        // Runs over ordered pairs, so each unlike pair counts twice. Fractions 0.3 and 0.7 give
        // weights 0.09 + 2 * 0.21 + 0.49 = 1, which is why the fractions must be normalised
        // beforehand.
        for (const Member& b : m) {
            const double sb = 0.809 * std::cbrt(b.Vc), eb = b.Tc / 1.2593;
            const double xx = a.x * b.x;
            const double sij = std::sqrt(sa * sb), eij = std::sqrt(ea * eb);
            const double sij3 = sij * sij * sij;
            // Twice the reduced mass, so equal partners give back their own M; 20 and 60 g/mol
            // give 30.
            const double mij = 2.0 * a.M * b.M / (a.M + b.M);
            s3 += xx * sij3;
            e += xx * eij * sij3;
            w += xx * 0.5 * (a.omega + b.omega) * sij3;
            mm += xx * eij * sij * sij * std::sqrt(mij);
            mu4 += xx * a.dipole * a.dipole * b.dipole * b.dipole / sij3;
            // The geometric mean makes a cross term vanish unless both partners associate; the
            // dipole product above acts likewise.
            kap += xx * std::sqrt(a.kappa * b.kappa);
        }
    }
    const double sm = std::cbrt(s3);
    // The sums for e and w carry sij3 as a weight, so dividing by s3 turns them into averages. s3
    // is positive because ComputeTransport admits only members with a positive Vc.
    const double em = e / s3;
    p.omega = w / s3;
    // The sum holds energy times size squared times the root of the mass; dividing by the first
    // two leaves the root of M, squared on the next line.
    const double rootM = mm / (em * sm * sm);
    p.M = rootM * rootM;
    p.Tc = 1.2593 * em;
    p.Vc = std::pow(sm / 0.809, 3.0);
    const double mum = std::sqrt(std::sqrt(s3 * mu4));
    const double mur = 131.3 * mum / std::sqrt(p.Vc * p.Tc);
    p.mur4 = mur * mur * mur * mur;
    p.kappa = kap;
    return p;
}

TransportResult Fail(int code, const std::string& why) {
    TransportResult r;
    r.ierr = code;
    r.herr = "[TRNPRP] " + why;
    r.eta = 0.0;
    r.tcx = 0.0;
    return r;
}

}  // namespace

// Checks the input, gathers the present components into members, reduces them to one pseudo-fluid
// with Mix, evaluates both properties for it and finally applies the fitted factors. Any failure
// returns through Fail, with zero values and a positive code.
TransportResult ComputeTransport(const std::vector<TransportComponent>& components,
                                 const std::vector<double>& x, double T, double rho, double cp0) {
    if (components.empty()) return Fail(1, "no components");
    if (x.size() != components.size()) return Fail(1, "composition does not match the components");
    if (!std::isfinite(T) || T <= 0.0) return Fail(2, "temperature must be positive");
    if (!std::isfinite(rho) || rho < 0.0) return Fail(3, "density must not be negative");
    // cp0 - R is the ideal-gas cv, which has to be positive for the conductivity term.
    if (!std::isfinite(cp0) || cp0 <= kR) return Fail(4, "ideal-gas heat capacity must exceed R");
    double xsum = 0.0;
    for (double xi : x) {
        if (!std::isfinite(xi) || xi < 0.0) return Fail(1, "mole fractions must not be negative");
        xsum += xi;
    }
    if (std::fabs(xsum - 1.0) > 1e-6) return Fail(1, "mole fractions do not sum to 1");

    std::vector<Member> members;
    for (std::size_t i = 0; i < components.size(); ++i) {
        // Absent components are skipped before their records and constants are examined, so faulty
        // data of a component at zero fraction does no harm. A mixture at x = {1, 0} also reaches
        // the single-member branch of Mix this way.
        if (x[i] <= 0.0) continue;
        const TransportComponent& c = components[i];
        // 1000 / rhoc converts mol/L to cm3/mol: 10 mol/L gives 100. A missing rhoc becomes a Vc
        // of 0, which is refused below unless a CRIT entry supplies it.
        Member m{c.params, c.M, c.Tc, c.rhoc > 0.0 ? 1000.0 / c.rhoc : 0.0, c.omega, 0.0, 0.0,
                 x[i] / xsum};
        if (c.params) {
            if (c.params->ierr != 0) return Fail(5, c.params->herr);
            // TransportParams is a plain struct that can be filled without the parser, and
            // CorrectionLog trusts the counts stored in an entry.
            for (const auto& e : c.params->entries) {
                const std::string why = transport::ValidateEntry(e.first, e.second);
                if (!why.empty()) return Fail(5, "[TRN] " + e.first + " " + why);
            }
            if (const auto* crit = transport::FindEntry(*c.params, "CRIT")) {
                m.Tc = (*crit)[0];
                m.Vc = 1000.0 / (*crit)[1];
                m.omega = (*crit)[2];
            }
            if (const auto* d = transport::FindEntry(*c.params, "DIPOLE")) m.dipole = (*d)[0];
            if (const auto* k = transport::FindEntry(*c.params, "KAPPA")) m.kappa = (*k)[0];
        }
        // Tested after CRIT has been applied, so a fluid file may supply critical constants the
        // caller left at zero. The molar mass can come only from the caller.
        if (!(m.M > 0.0) || !(m.Tc > 0.0) || !(m.Vc > 0.0) || !std::isfinite(m.omega))
            return Fail(6, "component " + std::to_string(i + 1) +
                               " lacks molar mass, critical temperature or critical density");
        members.push_back(m);
    }

    const Pseudo p = Mix(members);
    // At the critical density rho * Vc is 1000, so y is 1/6; the limit of 0.8 below corresponds to
    // 4.8 times the critical density.
    const double y = rho * p.Vc / 6000.0;  // rho in mol/L, Vc in cm3/mol
    // Beyond close packing the dense-fluid terms have a pole; no fluid state
    // the equation of state delivers comes near it.
    if (y >= 0.8) return Fail(3, "density beyond the range of the transport model");
    const double tr = T / p.Tc;
    const double ts = 1.2593 * tr;
    const double vc23 = std::pow(p.Vc, 2.0 / 3.0);
    const double fc = 1.0 - 0.2756 * p.omega + 0.059035 * p.mur4 + p.kappa;

    // Viscosity [micropoise].
    double E[10];
    for (int i = 0; i < 10; ++i) E[i] = Coef(kEta[i], p);
    const double g2v = G2(y, E[0], E[1], E[2], E[3], E[4]);
    const double etaStarStar = E[6] * y * y * g2v * std::exp(E[7] + E[8] / ts + E[9] / (ts * ts));
    // At zero density g2v is 1 and etaStarStar is 0, so eta becomes the dilute value eta0 below:
    // 36.344 * sqrt(1.2593) = 40.785. A change to one prefactor must be matched in the other.
    const double etaStar = std::sqrt(ts) / OmegaV(ts) * fc * (1.0 / g2v + E[5] * y) + etaStarStar;
    double eta = etaStar * 36.344 * std::sqrt(p.M * p.Tc) / vc23;
    const double eta0 = 40.785 * fc * std::sqrt(p.M * T) / (vc23 * OmegaV(ts));  // dilute gas

    // Conductivity [W/m K].
    double B[7];
    for (int i = 0; i < 7; ++i) B[i] = Coef(kTcx[i], p);
    // This is cv / R - 3/2. A monatomic gas with cp0 = 2.5 R gives 0, and psi is then exactly 1.
    const double alpha = (cp0 - kR) / kR - 1.5;
    const double beta = 0.7862 - 0.7109 * p.omega + 1.3168 * p.omega * p.omega;
    const double Z = 2.0 + 10.5 * tr * tr;
    const double psi = 1.0 + alpha * (0.215 + 0.28288 * alpha - 1.061 * beta + 0.26665 * Z) /
                                 (0.6366 + beta * Z + 1.061 * alpha * beta);
    const double mkg = p.M / 1000.0;
    const double q = 3.586e-3 * std::sqrt(p.Tc / mkg) / vc23;
    const double g2k = G2(y, B[0], B[1], B[2], B[3], B[4]);
    // The conductivity builds on the dilute viscosity eta0, not on eta, with 1e-7 converting
    // micropoise to Pa s. The second term vanishes at zero density.
    double tcx = 31.2 * (eta0 * 1e-7) * psi / mkg * (1.0 / g2k + B[5] * y) +
                 q * B[6] * y * y * std::sqrt(tr) * g2k;

    // Fitted corrections at the mixture's reduced state.
    const double d = y * 6.0;  // rho / rhoc
    // Components without a record or without the entry add nothing, which amounts to a factor of 1
    // at their mole fraction.
    double lnEta = 0.0, lnTcx = 0.0;
    for (const Member& m : members) {
        if (!m.params) continue;
        if (const auto* c = transport::FindEntry(*m.params, "ETA"))
            lnEta += m.x * transport::CorrectionLog(*c, tr, d);
        if (const auto* c = transport::FindEntry(*m.params, "TCX"))
            lnTcx += m.x * transport::CorrectionLog(*c, tr, d);
    }
    // The limits apply to the averaged logarithm, not to each component, and keep the factor
    // between 0.2 and 5.
    const double lo = std::log(transport::kMinCorrection), hi = std::log(transport::kMaxCorrection);
    eta *= std::exp(std::clamp(lnEta, lo, hi));
    tcx *= std::exp(std::clamp(lnTcx, lo, hi));

    if (!std::isfinite(eta) || !std::isfinite(tcx) || eta <= 0.0 || tcx <= 0.0)
        return Fail(7, "transport model gave no valid value at this state");
    TransportResult r;
    r.eta = 0.1 * eta;  // micropoise -> uPa s
    r.tcx = tcx;
    return r;
}

}  // namespace rplib
