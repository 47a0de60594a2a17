/*
 * Reads keyword files of transport correlations into a ReferenceTransport and evaluates viscosity,
 * thermal conductivity and surface tension from them in SI units, at a temperature and a molar
 * density. Loading pairs the .htr file with the .hfe equation of state of the same name and, for a
 * corresponding-states model, loads the reference fluids the file names. The viscosity has to be
 * known before the conductivity, because the crossover form of the critical enhancement divides by
 * it. Loaded fluids and failed loads stay in a process-wide cache behind a mutex. The blend
 * functions at the end turn the component models into logarithmic corrections to a fitted mixture
 * model.
 */
#include "platform/refprop/ReferenceTransport.h"

#include "platform/refprop/CoefficientLines.h"
#include "platform/refprop/HelmholtzFluid.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <set>

namespace rplib {

namespace {

constexpr double kAvogadro = 6.02214076e23;   // 1/mol
constexpr double kBoltzmann = 1.380649e-23;   // J/K
// About 8.314463 J/(mol K). It serves the triple-point viscosity scale; code that works on an
// equation of state takes that equation's own gasConstant instead, so that derived properties stay
// consistent with it.
constexpr double kGasConstantSI = kAvogadro * kBoltzmann;  // J/(mol K)
// No published set comes near this many terms; a larger count is a damaged file.
constexpr double kMaxRows = 64;

// Cursor over the file. w holds the words of the line read last, and the row readers overwrite it,
// so a keyword that is still needed for a message must be copied before rows are read. error is
// the caller's string, held by reference, and must outlive the Reader.
struct Reader {
    CoefficientLines lines;
    std::string& error;
    std::vector<std::string> w;

    // Returns false so that a parse step can report and leave in one statement, as in "return
    // fail(...)".
    bool fail(const std::string& what) {
        error = "line " + std::to_string(lines.number()) + ": " + what;
        return false;
    }

    // The numbers of the current keyword line; exactly n of them.
    bool args(std::size_t n, std::vector<double>& v) {
        // The keyword itself is w[0], so n numbers make n + 1 words. args(0, v) therefore demands
        // a bare keyword.
        if (w.size() != n + 1) return fail(w[0] + " takes " + std::to_string(n) + " numbers");
        v.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            if (!parseFiniteNumber(w[i + 1], v[i])) return fail("not a number: " + w[i + 1]);
        return true;
    }

    // Counts are parsed as doubles, so 3.5 has to be refused here, as does 65, which is above
    // kMaxRows. The range is tested before the cast because converting a double that does not fit
    // into size_t is undefined; a NaN fails the first comparison.
    bool count(double c, std::size_t least, const char* what, std::size_t& n) {
        if (c != std::floor(c) || c < static_cast<double>(least) || c > kMaxRows)
            return fail(std::string("bad count of ") + what + ": " + std::to_string(c));
        n = static_cast<std::size_t>(c);
        return true;
    }

    // n rows of width numbers each.
    bool rows(std::size_t n, std::size_t width, const char* what, std::vector<std::vector<double>>& out) {
        // assign drops what an earlier keyword left in a reused buffer. With n = 0 nothing is read
        // and out is empty, which is how optional term groups are declared absent.
        out.assign(n, std::vector<double>(width));
        for (auto& row : out) {
            // Each row is a line of its own and replaces w, the keyword line included.
            if (!lines.next(w)) return fail(std::string("file ends inside ") + what);
            if (w.size() != width)
                return fail(std::string(what) + " rows take " + std::to_string(width) + " numbers, found " +
                            std::to_string(w.size()));
            for (std::size_t i = 0; i < width; ++i)
                if (!parseFiniteNumber(w[i], row[i])) return fail("not a number: " + w[i]);
        }
        return true;
    }

    // Rows of "coefficient exponent". The result replaces out as a whole, and out is left
    // untouched when a row is bad.
    bool pairs(std::size_t n, const char* what, std::vector<CoefExp>& out) {
        std::vector<std::vector<double>> r;
        if (!rows(n, 2, what, r)) return false;
        out.clear();
        for (const auto& x : r) out.push_back({x[0], x[1]});
        return true;
    }

    // A keyword line "KEY <word> n1 ... nk": the word and exactly k numbers.
    bool wordArgs(std::size_t n, std::string& word, std::vector<double>& v) {
        // The keyword and the name take the first two words, so the numbers start at w[2].
        if (w.size() != n + 2) return fail(w[0] + " takes a fluid name and " + std::to_string(n) + " numbers");
        word = w[1];
        v.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            if (!parseFiniteNumber(w[i + 2], v[i])) return fail("not a number: " + w[i + 2]);
        return true;
    }

    // "KEY Tr nA nB" and the numerator and denominator rows of a ratio of
    // powers of T/Tr.
    bool ratio(double& Tr, std::vector<CoefExp>& A, std::vector<CoefExp>& B, std::size_t& na, std::size_t& nb) {
        std::vector<double> v;
        // Copied because pairs() reads further lines into w while the labels still need the
        // keyword.
        const std::string key = w[0];
        if (!args(3, v)) return false;
        if (!(v[0] > 0)) return fail(key + ": reducing temperature must be positive");
        if (!count(v[1], 1, "numerator terms", na) || !count(v[2], 1, "denominator terms", nb)) return false;
        Tr = v[0];
        // The numerator rows come first: "KEY 300 2 1" is followed by two numerator rows and then
        // one denominator row. Each count is at least 1, since an empty denominator would sum to
        // zero.
        return pairs(na, (key + " numerator").c_str(), A) && pairs(nb, (key + " denominator").c_str(), B);
    }

    // "KEY Tr rhor n" and n rows "c i j" of whole exponents.
    bool expFactor(double& Tr, double& rhor, std::vector<ExpFactorTerm>& terms) {
        std::vector<double> v;
        std::size_t n = 0;
        const std::string key = w[0];
        if (!args(3, v)) return false;
        if (!(v[0] > 0 && v[1] > 0)) return fail(key + ": reducing temperature and density must be positive");
        if (!count(v[2], 1, "factor terms", n)) return false;
        Tr = v[0], rhor = v[1];
        std::vector<std::vector<double>> rowsOut;
        if (!rows(n, 3, key.c_str(), rowsOut)) return false;
        for (const auto& x : rowsOut) {
            // The bases tau - 1 and d - 1 change sign at the reducing point. pow of a negative
            // base with a fractional exponent is NaN, and a negative exponent would divide by zero
            // right at that point.
            if (x[1] != std::floor(x[1]) || x[2] != std::floor(x[2]) || x[1] < 0 || x[2] < 0)
                return fail(key + ": exponents must be whole numbers");
            terms.push_back({x[0], x[1], x[2]});
        }
        return true;
    }

    bool source(std::string& out) {
        if (w.size() != 2) return fail(w[0] + " takes one publication key");
        out = w[1];
        return true;
    }
};

// Declared ahead of its definition because readModels evaluates both sides of the entropy-scaling
// fit at their crossover.
double sumPowers(const std::vector<CoefExp>& terms, double x);

// Which model block a keyword belongs to.
enum class Block { None, Viscosity, Conductivity, SurfaceTension };

// Tests prefixes, so a misspelt ETA_ keyword still belongs to the viscosity block. END, BLEND and
// the keywords that open a block belong to none and may stand anywhere before the end.
Block blockOf(const std::string& key) {
    if (key.rfind("ETA_", 0) == 0) return Block::Viscosity;
    if (key.rfind("TCX_", 0) == 0) return Block::Conductivity;
    if (key == "SIGMA") return Block::SurfaceTension;
    return Block::None;
}

// Reads keywords until the stream ends and stores them in m as it goes, so m is partly filled
// after a failure. Rules that depend on order (a block opened before its members, ETA_LJ before
// its users) are checked as the keyword is met; rules about combinations wait until after the
// loop, when the whole file is known.
bool readModels(Reader& r, ReferenceTransport& m) {
    std::vector<double> v;
    std::vector<std::vector<double>> rows;
    std::set<std::string> seen;
    bool hasLj = false, hasDilute = false;
    bool hasTcxDilute = false, hasTcxResidual = false;
    bool chungLj = false;  // the Lennard-Jones parameters come from ETA_DILUTE_CHUNG
    bool ended = false;
    while (r.lines.next(r.w)) {
        const std::string key = r.w[0];
        // Reading goes on past END so that trailing text is refused instead of being ignored.
        if (ended) return r.fail("text after END");
        // With repeated keywords refused here, the push_back calls below start from empty lists
        // and cannot mix the terms of two entries.
        if (!seen.insert(key).second) return r.fail(key + " given twice");
        const Block block = blockOf(key);
        if (block == Block::Viscosity && !m.eta.present) return r.fail(key + " before VISCOSITY");
        if (block == Block::Conductivity && !m.tcx.present) return r.fail(key + " before CONDUCTIVITY");
        if (block == Block::SurfaceTension && !m.sigma.present) return r.fail(key + " before SURFACE_TENSION");
        // The duplicate test above compares whole keywords, so two different enhancement forms
        // would pass it. This catches the second one by its prefix.
        if (key.rfind("TCX_CRITICAL_", 0) == 0 && m.tcx.hasCritical) return r.fail("more than one critical enhancement");

        if (key == "END") {
            if (r.w.size() != 1) return r.fail("END takes nothing");
            ended = true;
        } else if (key == "VISCOSITY") {
            if (!r.source(m.eta.source)) return false;
            m.eta.present = true;
        } else if (key == "CONDUCTIVITY") {
            if (!r.source(m.tcx.source)) return false;
            m.tcx.present = true;
        } else if (key == "SURFACE_TENSION") {
            if (!r.source(m.sigma.source)) return false;
            m.sigma.present = true;
        } else if (key == "ETA_LJ") {
            if (chungLj) return r.fail("ETA_LJ and ETA_DILUTE_CHUNG exclude each other");
            if (!r.args(2, v)) return false;
            if (!(v[0] > 0 && v[1] > 0)) return r.fail("ETA_LJ: epsilon/k and sigma must be positive");
            m.eta.epsK = v[0];
            // sigma is in metres and epsilon/k in kelvin; the evaluation converts sigma to
            // Angstrom or nanometres where a correlation wants it.
            m.eta.sigma = v[1];
            hasLj = true;
        } else if (key == "ETA_ECS") {
            std::size_t n = 0;
            if (hasDilute) return r.fail("more than one dilute-gas viscosity model");
            // The corresponding-states model counts as the dilute-gas model too: it uses kinetic
            // theory with the fluid's own ETA_LJ parameters, and takes only the density-dependent
            // part from the reference fluid.
            hasDilute = true;
            if (!r.wordArgs(2, m.eta.ecsReference, v)) return false;
            if (!(v[0] > 0)) return r.fail("ETA_ECS: reducing density must be positive");
            if (!r.count(v[1], 1, "ETA_ECS psi terms", n)) return false;
            if (!hasLj) return r.fail("ETA_ECS needs ETA_LJ first");
            // m.name comes from the NAME line, which is read before any model keyword.
            if (m.eta.ecsReference == m.name) return r.fail("ETA_ECS: a fluid cannot be its own reference");
            m.eta.ecs = true;
            m.eta.ecsRhor = v[0];
            m.eta.dilute = ViscosityModel::Dilute::KineticTheory;
            m.eta.ciM = m.molarMass;
            if (!r.pairs(n, "ETA_ECS psi", m.eta.ecsPsi)) return false;
        } else if (key == "TCX_ECS") {
            // Carries its own epsilon/k and sigma, since a file may have a conductivity model and
            // no viscosity block to borrow them from. The psi rows precede the f_int rows.
            std::size_t np = 0, nf = 0;
            if (!r.wordArgs(5, m.tcx.ecsReference, v)) return false;
            if (!(v[0] > 0 && v[1] > 0 && v[2] > 0))
                return r.fail("TCX_ECS: epsilon/k, sigma and reducing density must be positive");
            if (!r.count(v[3], 1, "TCX_ECS psi terms", np) || !r.count(v[4], 1, "TCX_ECS f_int terms", nf))
                return false;
            if (m.tcx.ecsReference == m.name) return r.fail("TCX_ECS: a fluid cannot be its own reference");
            m.tcx.ecs = true;
            m.tcx.ecsEpsK = v[0], m.tcx.ecsSigma = v[1], m.tcx.ecsRhor = v[2];
            if (!r.pairs(np, "TCX_ECS psi", m.tcx.ecsPsi) || !r.pairs(nf, "TCX_ECS f_int", m.tcx.ecsFint))
                return false;
        } else if (key == "ETA_DILUTE_LAESECKE") {
            if (hasDilute) return r.fail("more than one dilute-gas viscosity model");
            hasDilute = true;
            // Exactly eight numbers, which referenceDiluteViscosity uses by position as a[0] to
            // a[7]; a[0] scales the whole result.
            if (!r.args(8, v)) return false;
            if (!(v[0] > 0)) return r.fail("ETA_DILUTE_LAESECKE: the constant must be positive");
            m.eta.dilute = ViscosityModel::Dilute::Laesecke;
            std::copy(v.begin(), v.end(), m.eta.laesecke);
        } else if (key == "ETA_DILUTE_CHUNG") {
            if (hasDilute) return r.fail("more than one dilute-gas viscosity model");
            hasDilute = true;
            if (hasLj) return r.fail("ETA_LJ and ETA_DILUTE_CHUNG exclude each other");
            if (!r.args(2, v)) return false;
            if (!(v[0] > 0 && v[1] > 0))
                return r.fail("ETA_DILUTE_CHUNG: critical temperature and density must be positive");
            // Chung's Lennard-Jones parameters from the critical point:
            // epsilon/k = Tc/1.2593, sigma = 0.809 Vc^(1/3) Angstrom with
            // Vc in cm3/mol.
            m.eta.epsK = v[0] / 1.2593;
            // The critical density is in mol/m3, so 1e6 / v[1] is the critical volume in cm3/mol.
            // For 8000 mol/m3 that is 125, its cube root is 5 and sigma becomes 4.045e-10 m.
            m.eta.sigma = 0.809e-10 * std::cbrt(1e6 / v[1]);
            m.eta.dilute = ViscosityModel::Dilute::KineticTheory;
            m.eta.ciM = m.molarMass;
            // Setting hasLj lets a later ETA_INITIAL_RF use these parameters; chungLj makes a
            // later ETA_LJ fail, so it cannot overwrite them.
            hasLj = chungLj = true;
        } else if (key == "ETA_ENTROPY_SCALING") {
            std::size_t nv = 0, nl = 0;
            if (!r.args(5, v)) return false;
            // The evaluation divides rho s_r by this value. Residual entropy is normally negative,
            // so a negative divisor gives a positive scaled variable, which the fractional powers
            // need.
            if (!(v[1] < 0)) return r.fail("ETA_ENTROPY_SCALING: rho s_r at the critical point must be negative");
            if (!(v[2] > 0)) return r.fail("ETA_ENTROPY_SCALING: the crossover must be positive");
            if (!r.count(v[3], 1, "ETA_ENTROPY_SCALING vapour terms", nv) ||
                !r.count(v[4], 1, "ETA_ENTROPY_SCALING liquid terms", nl))
                return false;
            m.eta.hasEntropyScaling = true;
            m.eta.esC = v[0], m.eta.esRhoSrCritical = v[1], m.eta.esCrossover = v[2];
            if (!r.pairs(nv, "ETA_ENTROPY_SCALING vapour", m.eta.esVapour) ||
                !r.pairs(nl, "ETA_ENTROPY_SCALING liquid", m.eta.esLiquid))
                return false;
            // The published sides meet at the crossover to their printed
            // digits; a step there is a damaged coefficient.
            const double fv = sumPowers(m.eta.esVapour, v[2]), fl = sumPowers(m.eta.esLiquid, v[2]);
            if (!(std::fabs(fv - fl) <= 1e-4 * (1.0 + std::fabs(fv))))
                return r.fail("ETA_ENTROPY_SCALING: the vapour and liquid terms do not meet at the crossover");
        } else if (key == "ETA_DILUTE_RATIO") {
            std::size_t na = 0, nb = 0;
            if (hasDilute) return r.fail("more than one dilute-gas viscosity model");
            hasDilute = true;
            if (!r.ratio(m.eta.ratioTr, m.eta.ratioA, m.eta.ratioB, na, nb)) return false;
            m.eta.dilute = ViscosityModel::Dilute::Ratio;
        } else if (key == "ETA_EXP_FACTOR" || key == "TCX_EXP_FACTOR") {
            double Tr = 0, rhor = 0;
            std::vector<ExpFactorTerm> terms;
            if (!r.expFactor(Tr, rhor, terms)) return false;
            if (key == "ETA_EXP_FACTOR") {
                m.eta.hasExpFactor = true;
                // The reducing density of the factor is a mass density, so the viscosity model
                // keeps the molar mass to convert with. The conductivity model receives it as an
                // argument at evaluation.
                m.eta.expTr = Tr, m.eta.expRhor = rhor, m.eta.expM = m.molarMass;
                m.eta.expTerms = std::move(terms);
            } else {
                m.tcx.hasExpFactor = true;
                m.tcx.expTr = Tr, m.tcx.expRhor = rhor;
                m.tcx.expTerms = std::move(terms);
                // The factor multiplies the dilute-gas value and so stands in for the residual
                // part; without the flag the closing check would demand TCX_RESIDUAL_POLY.
                hasTcxResidual = true;
            }
        } else if (key == "ETA_TRIPLE") {
            if (!r.args(5, v)) return false;
            if (!(v[0] > 0 && v[1] > 0))
                return r.fail("ETA_TRIPLE: triple-point temperature and liquid density must be positive");
            // ETA_MBH holds the mirror image of this test, so the exclusion works whichever
            // keyword comes first.
            if (m.eta.hasMbh) return r.fail("ETA_TRIPLE and ETA_MBH exclude each other");
            m.eta.hasTriple = true;
            // The liquid density is in kg/m3: the evaluation multiplies the molar density by
            // tripleM before dividing by it.
            m.eta.tripleT = v[0], m.eta.tripleRho = v[1], m.eta.tripleC1 = v[2], m.eta.tripleC2 = v[3];
            m.eta.tripleGamma = v[4];
            m.eta.tripleM = m.molarMass;
        } else if (key == "ETA_DILUTE_CI" || key == "ETA_DILUTE_KINETIC" || key == "ETA_DILUTE_POWERS") {
            if (hasDilute) return r.fail("more than one dilute-gas viscosity model");
            hasDilute = true;
            std::size_t n = 0;
            if (key == "ETA_DILUTE_CI") {
                if (!r.args(3, v)) return false;
                if (!(v[0] > 0 && v[1] > 0)) return r.fail("ETA_DILUTE_CI: constant and molar mass must be positive");
                if (!r.count(v[2], 1, "collision-integral terms", n)) return false;
                m.eta.dilute = ViscosityModel::Dilute::CollisionIntegral;
                m.eta.ciC = v[0];
                // The molar mass belongs to the correlation and is read from this line, where the
                // other kinetic-theory forms take the MOLAR_MASS of the header.
                m.eta.ciM = v[1];
                if (!r.pairs(n, "ETA_DILUTE_CI", m.eta.ci)) return false;
                if (!hasLj) return r.fail("ETA_DILUTE_CI needs ETA_LJ first");
            } else if (key == "ETA_DILUTE_KINETIC") {
                if (!r.args(0, v)) return false;
                if (!hasLj) return r.fail("ETA_DILUTE_KINETIC needs ETA_LJ first");
                m.eta.dilute = ViscosityModel::Dilute::KineticTheory;
                m.eta.ciM = m.molarMass;
            } else {
                if (!r.args(1, v)) return false;
                if (!r.count(v[0], 1, "dilute-gas terms", n)) return false;
                m.eta.dilute = ViscosityModel::Dilute::PowersOfT;
                if (!r.pairs(n, "ETA_DILUTE_POWERS", m.eta.powers)) return false;
            }
        } else if (key == "ETA_INITIAL_RF") {
            std::size_t n = 0;
            if (!r.args(1, v) || !r.count(v[0], 1, "Rainwater-Friend terms", n)) return false;
            // The second viscosity virial coefficient is reduced with epsilon/k and sigma, so both
            // must already be set.
            if (!hasLj) return r.fail("ETA_INITIAL_RF needs ETA_LJ first");
            if (!r.pairs(n, "ETA_INITIAL_RF", m.eta.rf)) return false;
        } else if (key == "ETA_MBH") {
            std::size_t na = 0, nf = 0, ng = 0, np = 0;
            if (!r.args(6, v)) return false;
            if (m.eta.hasTriple) return r.fail("ETA_TRIPLE and ETA_MBH exclude each other");
            if (!(v[0] > 0 && v[1] > 0)) return r.fail("ETA_MBH: reducing temperature and density must be positive");
            // Each of the four groups may be empty, so a file can give the plain terms, the
            // free-volume term or both.
            if (!r.count(v[2], 0, "ETA_MBH terms", na) || !r.count(v[3], 0, "ETA_MBH free-volume terms", nf) ||
                !r.count(v[4], 0, "ETA_MBH delta0 numerator terms", ng) ||
                !r.count(v[5], 0, "ETA_MBH delta0 denominator terms", np))
                return false;
            // delta0 is a ratio of two sums. With no denominator rows it would divide by zero, and
            // with no numerator rows the pole would sit at zero density.
            if (nf > 0 && (ng == 0 || np == 0)) return r.fail("ETA_MBH: a free-volume term needs delta0 terms");
            m.eta.hasMbh = true;
            m.eta.mbhTr = v[0];
            m.eta.mbhRhor = v[1];
            // The groups follow one another in the order of their counts: plain terms, free-volume
            // terms, then numerator and denominator of delta0. rows is a shared buffer and has to
            // be unpacked before the next group is read.
            if (!r.rows(na, 5, "ETA_MBH", rows)) return false;
            for (const auto& x : rows) m.eta.mbh.push_back({x[0], x[1], x[2], x[3], x[4]});
            if (!r.rows(nf, 3, "ETA_MBH free-volume", rows)) return false;
            for (const auto& x : rows) m.eta.mbhF.push_back({x[0], x[1], x[2]});
            if (!r.pairs(ng, "ETA_MBH delta0 numerator", m.eta.mbhG) ||
                !r.pairs(np, "ETA_MBH delta0 denominator", m.eta.mbhP))
                return false;
        } else if (key == "TCX_DILUTE_RATIO") {
            std::size_t na = 0, nb = 0;
            if (!r.ratio(m.tcx.dilTr, m.tcx.dilA, m.tcx.dilB, na, nb)) return false;
            hasTcxDilute = true;
        } else if (key == "TCX_RESIDUAL_POLY") {
            std::size_t n = 0;
            if (!r.args(3, v)) return false;
            if (!(v[0] > 0 && v[1] > 0)) return r.fail("TCX_RESIDUAL_POLY: reducing temperature and density must be positive");
            // A count of zero is allowed and still satisfies the closing check, so a conductivity
            // without a residual part is written as "TCX_RESIDUAL_POLY Tr rhor 0".
            if (!r.count(v[2], 0, "residual conductivity terms", n)) return false;
            m.tcx.resTr = v[0];
            m.tcx.resRhor = v[1];
            if (!r.rows(n, 3, "TCX_RESIDUAL_POLY", rows)) return false;
            for (const auto& x : rows) m.tcx.res.push_back({x[0], x[1], x[2]});
            hasTcxResidual = true;
        } else if (key == "TCX_CRITICAL_BUMP") {
            if (!r.args(7, v)) return false;
            if (!(v[1] > 0 && v[2] > 0)) return r.fail("TCX_CRITICAL_BUMP: reducing temperature and density must be positive");
            // The bases are distances from the reducing point and negative on one side of it,
            // where pow needs whole exponents.
            if (v[4] != std::floor(v[4]) || v[6] != std::floor(v[6]) || v[4] < 0 || v[6] < 0)
                return r.fail("TCX_CRITICAL_BUMP: exponents must be whole numbers");
            m.tcx.hasCritical = true;
            m.tcx.critical = ConductivityModel::Critical::Bump;
            m.tcx.bumpA = v[0], m.tcx.bumpTr = v[1], m.tcx.bumpRhor = v[2];
            m.tcx.bumpB = v[3], m.tcx.bumpI = v[4], m.tcx.bumpC = v[5], m.tcx.bumpJ = v[6];
        } else if (key == "TCX_CRITICAL_ISOCHORE") {
            if (!r.args(2, v)) return false;
            if (!(v[0] > 0 && v[1] > 0)) return r.fail("TCX_CRITICAL_ISOCHORE: Tc and rhoc must be positive");
            // One keyword line followed by three single-row groups of 8, 5 and 5 numbers:
            // amplitudes and exponents, background properties, then width and density cut-off.
            // hasCritical is set last, after each of them has passed.
            IsochoreEnhancement& e = m.tcx.isochore;
            e.Tc = v[0], e.rhoc = v[1];
            if (!r.rows(1, 8, "TCX_CRITICAL_ISOCHORE amplitude", rows)) return false;
            e.Lambda = rows[0][0], e.nu = rows[0][1], e.gamma = rows[0][2], e.Delta = rows[0][3];
            e.zeta0 = rows[0][4], e.aZeta = rows[0][5], e.aChi = rows[0][6], e.Gamma0 = rows[0][7];
            if (!(e.Lambda > 0 && e.nu > 0 && e.gamma > 0 && e.zeta0 > 0 && e.Gamma0 > 0))
                return r.fail("TCX_CRITICAL_ISOCHORE: Lambda, nu, gamma, zeta0 and Gamma0 must be positive");
            if (!r.rows(1, 5, "TCX_CRITICAL_ISOCHORE background", rows)) return false;
            e.etaB0 = rows[0][0], e.etaB1 = rows[0][1], e.dpdT0 = rows[0][2], e.dpdT1 = rows[0][3];
            e.dpdT2 = rows[0][4];
            if (!(e.etaB0 > 0)) return r.fail("TCX_CRITICAL_ISOCHORE: the background viscosity must be positive");
            if (!r.rows(1, 5, "TCX_CRITICAL_ISOCHORE width", rows)) return false;
            e.width0 = rows[0][0], e.width1 = rows[0][1], e.damping = rows[0][2], e.lowFraction = rows[0][3];
            e.centreFraction = rows[0][4];
            // lowFraction must be positive because the fall-off below the cut-off divides by
            // lowFraction times rhoc.
            if (!(e.width0 > 0 && e.lowFraction > 0 && e.damping >= 0))
                return r.fail("TCX_CRITICAL_ISOCHORE: width and density cut-off must be positive, damping not negative");
            m.tcx.hasCritical = true;
            m.tcx.critical = ConductivityModel::Critical::Isochore;
        } else if (key == "TCX_CRITICAL_OS") {
            if (!r.args(7, v)) return false;
            // A Tref of zero is accepted and means the default of 1.5 times the critical
            // temperature, chosen at evaluation. gamma (an exponent) and GAMMA (an amplitude) are
            // separate fields.
            if (!(v[0] > 0 && v[1] > 0 && v[2] > 0 && v[3] > 0 && v[4] > 0 && v[5] > 0 && v[6] >= 0))
                return r.fail("TCX_CRITICAL_OS: R0, gamma, GAMMA, zeta0, qD and nu must be positive, Tref not negative");
            m.tcx.hasCritical = true;
            m.tcx.critical = ConductivityModel::Critical::OlchowySengers;
            m.tcx.R0 = v[0], m.tcx.gamma = v[1], m.tcx.GAMMA = v[2], m.tcx.zeta0 = v[3];
            m.tcx.qD = v[4], m.tcx.nu = v[5], m.tcx.Tref = v[6];
        } else if (key == "BLEND") {
            std::size_t n = 0;
            if (!r.args(1, v) || !r.count(v[0], 2, "blend components", n)) return false;
            double sum = 0;
            std::set<std::string> names;
            // These rows start with a name, so they are parsed here and not through rows(), which
            // takes numbers only.
            for (std::size_t i = 0; i < n; ++i) {
                if (!r.lines.next(r.w)) return r.fail("file ends inside BLEND");
                BlendShare b;
                if (r.w.size() != 2 || !parseFiniteNumber(r.w[1], b.x))
                    return r.fail("BLEND rows take a component name and a mole fraction");
                b.component = r.w[0];
                if (!(b.x > 0 && b.x <= 1)) return r.fail("BLEND mole fractions must lie in (0, 1]");
                if (!names.insert(b.component).second) return r.fail("BLEND names " + b.component + " twice");
                sum += b.x;
                m.blend.push_back(b);
            }
            // Shares have to be written with enough digits: three times 0.3333 sums to 0.9999 and
            // fails, while three times 0.33333333 passes.
            if (std::fabs(sum - 1.0) > 1e-6) return r.fail("BLEND mole fractions do not sum to 1");
        } else if (key == "SIGMA") {
            std::size_t n = 0;
            if (!r.args(2, v)) return false;
            if (!(v[0] > 0)) return r.fail("SIGMA: critical temperature must be positive");
            if (!r.count(v[1], 1, "surface-tension terms", n)) return false;
            m.sigma.Tc = v[0];
            if (!r.pairs(n, "SIGMA", m.sigma.terms)) return false;
        } else {
            return r.fail("unknown model keyword " + key);
        }
    }
    // Demanding END tells a truncated file from a complete one even when the cut falls between two
    // keywords.
    if (!ended) return r.fail("file ends before END");
    // A present viscosity block thus has a dilute-gas form, which the evaluation starts from in
    // each of its branches.
    if (m.eta.present && !hasDilute) return r.fail("VISCOSITY without a dilute-gas model");
    // referenceViscosity returns as soon as it meets the factor, so additive terms given beside it
    // would be ignored silently. The entropy-scaling test below exists for the same reason.
    if (m.eta.hasExpFactor && (m.eta.hasMbh || m.eta.hasTriple || !m.eta.rf.empty() || m.eta.ecs))
        return r.fail("ETA_EXP_FACTOR excludes the additive higher-density terms");
    if (m.eta.hasEntropyScaling &&
        (m.eta.hasExpFactor || m.eta.hasMbh || m.eta.hasTriple || !m.eta.rf.empty() || m.eta.ecs))
        return r.fail("ETA_ENTROPY_SCALING excludes the other density dependences");
    if (m.tcx.hasExpFactor && !m.tcx.res.empty()) return r.fail("TCX_EXP_FACTOR excludes TCX_RESIDUAL_POLY");
    if (m.tcx.present && m.tcx.ecs && (hasTcxDilute || hasTcxResidual))
        return r.fail("TCX_ECS takes the place of TCX_DILUTE_RATIO and TCX_RESIDUAL_POLY");
    // Both parts are required without TCX_ECS, as the dilute ratio would otherwise be evaluated
    // from empty sums, zero over zero.
    if (m.tcx.present && !m.tcx.ecs && !(hasTcxDilute && hasTcxResidual))
        return r.fail("CONDUCTIVITY needs TCX_DILUTE_RATIO and TCX_RESIDUAL_POLY, or TCX_ECS");
    // SIGMA requires at least one term, so an empty list means that the keyword was absent.
    if (m.sigma.present && m.sigma.terms.empty()) return r.fail("SURFACE_TENSION without SIGMA");
    return true;
}

// An empty list gives 0. A fractional exponent needs x to be non-negative, which is for the caller
// to ensure.
double sumPowers(const std::vector<CoefExp>& terms, double x) {
    double s = 0;
    for (const auto& k : terms) s += k.c * std::pow(x, k.e);
    return s;
}

// exp(d sum c (tau - 1)^i (d - 1)^j) of the water formulations.
double expFactor(const std::vector<ExpFactorTerm>& terms, double tau, double d) {
    // The sum is multiplied by d, so the factor is exp(0) = 1 at zero density and the product
    // falls back to the dilute-gas value.
    double s = 0;
    for (const auto& k : terms) s += k.c * std::pow(tau - 1.0, k.i) * std::pow(d - 1.0, k.j);
    return std::exp(d * s);
}

// Takes the molar density and reduces it as a mass density through M. Temperature enters inverted,
// as resTr / T. No terms give 0.
double residualConductivity(const ConductivityModel& m, double M, double T, double rho) {
    const double tau = m.resTr / T, delta = rho * M / m.resRhor;
    double lambda = 0;
    for (const auto& k : m.res) lambda += k.b * std::pow(tau, k.t) * std::pow(delta, k.d);
    return lambda;
}

}  // namespace

// Checks the fixed header (TRANSPORT 1, NAME, MOLAR_MASS, in that order) and leaves the rest to
// readModels. The model is reset first and may be partly filled on failure, so the return value
// decides whether it can be used.
bool readReferenceTransport(std::istream& in, ReferenceTransport& model, std::string& error) {
    model = ReferenceTransport{};
    Reader r{CoefficientLines(in), error, {}};
    std::vector<double> v;
    if (!r.lines.next(r.w) || r.w[0] != "TRANSPORT") return r.fail("expected TRANSPORT <version>");
    if (!r.args(1, v)) return false;
    if (v[0] != 1) return r.fail("unknown file version");
    if (!r.lines.next(r.w) || r.w[0] != "NAME" || r.w.size() != 2) return r.fail("expected NAME <word>");
    model.name = r.w[1];
    if (!r.lines.next(r.w) || r.w[0] != "MOLAR_MASS") return r.fail("expected MOLAR_MASS");
    if (!r.args(1, v)) return false;
    if (!(v[0] > 0)) return r.fail("molar mass must be positive");
    // In kg/mol; the kinetic-theory formulas multiply by 1000 to get g/mol.
    model.molarMass = v[0];
    return readModels(r, model);
}

bool readReferenceTransportFile(const std::filesystem::path& path, ReferenceTransport& model, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    if (!readReferenceTransport(in, model, error)) {
        // The line message is already in error, so the path is put in front of it.
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

// Takes epsK in K, sigma in m, M in kg/mol and returns Pa s. omega is the reduced collision
// integral as a function of T / epsK; at T = epsK it is about 1.16145 + 0.24225 + 0.18882 = 1.593.
// It falls as T rises, so the viscosity grows faster than the square root of T.
double kineticDiluteViscosity(double epsK, double sigma, double M, double T) {
    const double Ts = T / epsK;
    const double omega = 1.16145 * std::pow(Ts, -0.14874) + 0.52487 * std::exp(-0.77320 * Ts) +
                         2.16178 * std::exp(-2.43787 * Ts);
    const double sigmaA = sigma * 1e10;
    // Chapman-Enskog: 26.692 sqrt(M T) / (sigma^2 Omega) uP with M in g/mol,
    // sigma in Angstrom, the constant of the corresponding-states
    // correlations built on it.
    return 2.6692e-6 * std::sqrt(1000.0 * M * T) / (sigmaA * sigmaA * omega);
}

// Zero-density limit in Pa s. The density-dependent models build on this value, and ecsViscosity
// subtracts it from the reference fluid's full viscosity.
double referenceDiluteViscosity(const ViscosityModel& m, double T) {
    switch (m.dilute) {
        case ViscosityModel::Dilute::CollisionIntegral: {
            // ln T* is negative below epsilon/k, so the polynomial relies on whole exponents
            // there.
            const double lnTs = std::log(T / m.epsK);
            double lnOmega = 0;
            for (const auto& k : m.ci) lnOmega += k.c * std::pow(lnTs, k.e);
            const double sigmaNm = m.sigma * 1e9;
            // The series gives the logarithm of the collision integral, hence the exp. The
            // constant goes with M in g/mol and sigma in nm, which the two conversions supply.
            return m.ciC * std::sqrt(1000.0 * m.ciM * T) / (sigmaNm * sigmaNm * std::exp(lnOmega));
        }
        case ViscosityModel::Dilute::KineticTheory:
            return kineticDiluteViscosity(m.epsK, m.sigma, m.ciM, T);
        case ViscosityModel::Dilute::Laesecke: {
            const double* a = m.laesecke;
            const double t3 = std::cbrt(T);
            return a[0] * std::sqrt(T) /
                   (a[1] + a[2] * std::pow(T, 1.0 / 6.0) + a[3] * std::exp(a[4] * t3) + (a[5] + a[6] * t3) / std::exp(t3) +
                    a[7] * std::sqrt(T));
        }
        case ViscosityModel::Dilute::Ratio: {
            // Here T is divided by the reducing temperature, the inverse of the tau used in the
            // density-dependent terms.
            const double Tr = T / m.ratioTr;
            return sumPowers(m.ratioA, Tr) / sumPowers(m.ratioB, Tr);
        }
        // Leaves the switch for the return below, which sums powers of T in kelvin without
        // reducing it.
        case ViscosityModel::Dilute::PowersOfT:
            break;
    }
    return sumPowers(m.powers, T);
}

// There are three exclusive shapes: the dilute value times an exponential factor, the dilute value
// times an entropy-scaling factor, or a sum of additive terms on top of it. Corresponding-states
// models are not handled here but chosen in ReferenceFluid::viscosity. The result can be NaN
// beyond the range of a free-volume term.
double referenceViscosity(const ViscosityModel& m, const HelmholtzEquation& eos, double T, double rho) {
    const double eta0 = referenceDiluteViscosity(m, T);
    if (m.hasExpFactor) return eta0 * expFactor(m.expTerms, m.expTr / T, rho * m.expM / m.expRhor);
    if (m.hasEntropyScaling) {
        const double tau = eos.Tr / T;
        const HelmholtzDerivs ar = eos.residual(tau, rho / eos.rhor);
        // Residual entropy from the reduced residual Helmholtz energy, s_r = R (tau a_tau - a). It
        // goes to zero with the density.
        const double sr = eos.gasConstant * (tau * ar.t - ar.a);  // J/(mol K)
        const double x = rho * sr / m.esRhoSrCritical;
        // x is 1 at the critical point by its definition. Small values are the vapour side and
        // take the vapour terms; the reader has checked that both sides agree at the crossover, so
        // the switch makes no visible step.
        const double F = sumPowers(x < m.esCrossover ? m.esVapour : m.esLiquid, x);
        // expm1 keeps digits when F is near zero, where exp(F) - 1 would cancel. F = 0 returns the
        // dilute-gas value.
        return eta0 * (1.0 + m.esC * std::expm1(F));
    }
    double eta = eta0;
    if (!m.rf.empty()) {
        // Initial-density term of Rainwater and Friend: the reduced virial coefficient times N_A
        // sigma^3 is a molar volume, and the contribution is linear in density.
        const double Bstar = sumPowers(m.rf, T / m.epsK);
        const double Beta = kAvogadro * m.sigma * m.sigma * m.sigma * Bstar;  // m3/mol
        eta += eta0 * Beta * rho;
    }
    if (m.hasTriple) {
        // Viscosity scale at the triple point made from liquid density, thermal energy and molar
        // mass. The moles cancel and kg/(m s), which is Pa s, remains.
        const double etaTL = std::pow(m.tripleRho, 2.0 / 3.0) * std::sqrt(kGasConstantSI * m.tripleT) /
                             (std::pow(m.tripleM, 1.0 / 6.0) * std::cbrt(kAvogadro));
        const double Tr = T / m.tripleT, rr = rho * m.tripleM / m.tripleRho;
        eta += etaTL * (m.tripleC1 * Tr * rr * rr * rr + (rr * rr + std::pow(rr, m.tripleGamma)) / (Tr - m.tripleC2));
    }
    if (m.hasMbh) {
        const double tau = m.mbhTr / T, delta = rho / m.mbhRhor;
        // Each term is a product of powers, damped by an exponential in density; a gamma of zero
        // leaves the plain power term.
        for (const auto& k : m.mbh)
            eta += k.a * std::pow(tau, k.t) * std::pow(delta, k.d) * std::exp(k.gamma * std::pow(delta, k.l));
        if (!m.mbhF.empty()) {
            double F = 0;
            for (const auto& k : m.mbhF) F += k.f * std::pow(tau, k.t) * std::pow(delta, k.d);
            const double delta0 = sumPowers(m.mbhG, tau) / sumPowers(m.mbhP, tau);
            // The free-volume term has its pole at delta0, the close-packed
            // density; beyond it the correlation has no meaning.
            if (F != 0 && !(delta < delta0)) return std::numeric_limits<double>::quiet_NaN();
            // Subtracting 1/delta0 makes the term vanish at zero density, so the dilute-gas value
            // is kept. With delta0 = 3 and delta = 1 the bracket is 1/2 - 1/3 = 1/6, and it grows
            // without bound as delta nears 3.
            if (F != 0) eta += F * (1.0 / (delta0 - delta) - 1.0 / delta0);
        }
    }
    return eta;
}

// Conductivity without the critical enhancement, for a fluid with a dilute ratio of its own. The
// density enters either as a factor on the dilute part or as an added residual, never both.
double referenceBackgroundConductivity(const ConductivityModel& m, double M, double T, double rho) {
    const double Tr = T / m.dilTr;
    const double lambda0 = sumPowers(m.dilA, Tr) / sumPowers(m.dilB, Tr);
    if (m.hasExpFactor) return lambda0 * expFactor(m.expTerms, m.expTr / T, rho * M / m.expRhor);
    return lambda0 + residualConductivity(m, M, T, rho);
}

namespace {

// The isochore form diverges at Tc (t^-nu, ln t), and its density width X
// turns negative just above it (for ammonia at t = 1.7e-4); its fit does not
// reach that close. Within this reduced distance of Tc (0.4 K for ammonia)
// the form keeps its value at the distance, finite and continuous.
constexpr double kIsochoreMinDistance = 1e-3;

// Takes the mass density. The value on the critical isochore is computed first, then spread over
// density by a bell-shaped factor, then faded out towards the dilute gas.
double isochoreEnhancement(const IsochoreEnhancement& e, double T, double rhoMass) {
    // The distance is unsigned, so both sides of Tc are treated alike. With Tc = 405.4 K, a
    // temperature of 405.5 K is 2.5e-4 away and is held at 1e-3.
    const double t = std::max(std::fabs(T - e.Tc) / e.Tc, kIsochoreMinDistance);
    // Correlation length and, on the next line, susceptibility: a leading power law that grows
    // towards Tc, times one correction term that dies out there.
    const double xi = e.zeta0 * std::pow(t, -e.nu) * (1.0 + e.aZeta * std::pow(t, e.Delta));
    const double chi = e.Gamma0 * std::pow(t, -e.gamma) * (1.0 + e.aChi * std::pow(t, e.Delta));
    const double etaB = e.etaB0 + e.etaB1 * t;
    const double dpdT = e.dpdT0 - e.dpdT1 * std::exp(-e.dpdT2 * t);
    const double onIsochore = e.Lambda * kBoltzmann * T * T * dpdT * dpdT * chi /
                              (6.0 * std::numbers::pi * etaB * xi) * std::exp(-e.damping * t * t);
    // ln t is negative, so with a positive width1 the bell narrows as Tc is approached.
    const double X = e.width0 * e.rhoc + e.width1 * std::log(t);
    // Below the cut-off density the value there, falling off as rho^2
    // towards the dilute gas.
    const double low = e.lowFraction * e.rhoc;
    const double d = std::max(rhoMass, low) - e.centreFraction * e.rhoc;
    // The factor is 1 at the centre density and 1/2 where the distance d equals the width X. The
    // test avoids zero over zero when both vanish.
    const double spread = X * X + d * d > 0 ? X * X / (X * X + d * d) : 1.0;
    // At half the cut-off density this is 0.25. It equals 1 at the cut-off, so the two pieces join
    // without a step.
    const double fall = rhoMass < low ? (rhoMass / low) * (rhoMass / low) : 1.0;
    return std::max(onIsochore * spread * fall, 0.0);
}

}  // namespace

// Amount to add to the background conductivity, 0 for a model that has none. eta is the full
// viscosity at the same state and is used by the Olchowy-Sengers form alone; the other two forms
// ignore it.
double referenceCriticalEnhancement(const ConductivityModel& m, const HelmholtzEquation& eos, double T,
                                    double rho, double eta) {
    if (!m.hasCritical) return 0.0;
    const double rhoMass = rho * eos.molarMass;
    switch (m.critical) {
        case ConductivityModel::Critical::Bump:
            return m.bumpA * std::exp(m.bumpB * std::pow(m.bumpTr / T - 1.0, m.bumpI) +
                                      m.bumpC * std::pow(rhoMass / m.bumpRhor - 1.0, m.bumpJ));
        case ConductivityModel::Critical::Isochore:
            return isochoreEnhancement(m.isochore, T, rhoMass);
        case ConductivityModel::Critical::OlchowySengers:
            break;
    }
    // The crossover form divides by eta. A NaN viscosity fails this comparison as well and gives
    // no enhancement.
    if (!(eta > 0)) return 0.0;
    // The susceptibility is reduced with the critical pressure and the
    // equation's reducing density, as the correlations were fitted.
    const double pc = eos.pc, rhoc = eos.rhor;
    // (dp/drho)_T vanishes at the critical point; a floor far inside the
    // region where the crossover form saturates keeps the susceptibility,
    // the correlation length and cp finite there.
    const double dpdrhoFloor = 1e-9 * pc / rhoc;
    const HelmholtzState s = helmholtzState(eos, T, rho);
    double dpdrho = s.dpdrho;
    // The negated test replaces a negative slope inside the two-phase region and a NaN as well as
    // a small one.
    if (!(dpdrho > dpdrhoFloor)) dpdrho = dpdrhoFloor;
    const double Tref = m.Tref > 0 ? m.Tref : 1.5 * eos.Tc;
    // The same density at the reference temperature, where critical fluctuations are taken as
    // negligible, gives the background that is subtracted from the susceptibility.
    const HelmholtzState sr = helmholtzState(eos, Tref, rho);
    if (!(sr.dpdrho > 0)) return 0.0;
    const double scale = pc * rho / (rhoc * rhoc);
    const double dchi = scale * (1.0 / dpdrho - (Tref / T) / sr.dpdrho);
    // Away from the critical region the difference is zero or negative and there is no
    // enhancement. Zero density also ends here, since scale is then 0, which keeps the later
    // divisions by rho out of reach.
    if (!(dchi > 0)) return 0.0;
    // The correlation length follows from the susceptibility excess by a power law; dchi equal to
    // GAMMA gives zeta0 itself.
    const double xi = m.zeta0 * std::pow(dchi / m.GAMMA, m.nu / m.gamma);
    // cp from cv and (dp/dT)_rho with the bounded (dp/drho)_T, so that it
    // stays finite where the equation's own cp diverges.
    const double tau = eos.Tr / T, delta = rho / eos.rhor;
    const HelmholtzDerivs ar = eos.residual(tau, delta);
    // (dp/dT) at constant density from the residual derivatives. With zero residual terms it
    // reduces to the ideal-gas rho R.
    const double dpdT = rho * eos.gasConstant * (1.0 + delta * ar.d - delta * tau * ar.dt);
    const double cv = s.cv;
    const double cp = cv + T * dpdT * dpdT / (rho * rho * dpdrho);
    const double y = m.qD * xi;
    constexpr double pi = std::numbers::pi;
    // omega is the crossover function and omega0 its background. Their difference fades for small
    // y = qD xi, that is, for a correlation length short against the cut-off length 1/qD.
    const double omega = 2.0 / pi * ((cp - cv) / cp * std::atan(y) + cv / cp * y);
    const double rr = rhoc / rho;
    const double omega0 = 2.0 / pi * (1.0 - std::exp(-1.0 / (1.0 / y + y * y * rr * rr / 3.0)));
    // Stokes-Einstein form: rho cp times a diffusivity k T / (6 pi eta xi). Rounding and the
    // subtraction can leave it slightly negative, so the return clamps it.
    const double lambda = rho * cp * m.R0 * kBoltzmann * T / (6.0 * pi * eta * xi) * (omega - omega0);
    return std::max(lambda, 0.0);
}

// Zero at and above the critical temperature. This also keeps the base 1 - T/Tc positive for the
// fractional exponents; at T = 0.9 Tc the base is 0.1.
double referenceSurfaceTension(const SurfaceTensionModel& m, double T) {
    if (!(T < m.Tc)) return 0.0;
    return sumPowers(m.terms, 1.0 - T / m.Tc);
}

}  // namespace rplib

namespace rplib {

namespace {

// Largest step of the conformal-state Newton iteration in ln T0 and ln rho0.
constexpr double kMaxLogStep = 0.25;

}  // namespace

// Finds the state (T0, rho0) of the reference fluid at which its reduced residual Helmholtz energy
// and its Z - 1 equal those of the fluid at (T, rho). The search is a Newton iteration in ln T0
// and ln rho0, which keeps both positive. rho must be above zero, as its logarithm starts the
// search. A state is returned in each case, from the last iterate if nothing converged.
ConformalState conformalState(const HelmholtzEquation& fluid, const HelmholtzEquation& ref, double T, double rho) {
    const double delta = rho / fluid.rhor;
    const HelmholtzDerivs a = fluid.residual(fluid.Tr / T, delta);
    const double A = a.a, Zm1 = delta * a.d;
    // Starting point with equal reduced temperature and density relative to the critical points;
    // it also serves as the yardstick for accepting the root.
    const double T0s = T * ref.Tc / fluid.Tc, rho0s = rho * ref.rhoc / fluid.rhoc;
    double x = std::log(T0s), y = std::log(rho0s);
    bool solved = false;
    for (int it = 0; it < 60 && !solved; ++it) {
        const double tau0 = ref.Tr / std::exp(x), d0 = std::exp(y) / ref.rhor;
        const HelmholtzDerivs r = ref.residual(tau0, d0);
        const double F1 = r.a - A, F2 = d0 * r.d - Zm1;
        // Derivatives by ln T0 and ln rho0 through the chain rule: tau0 changes by -tau0 and d0 by
        // +d0 per unit of the logarithms.
        const double J11 = -tau0 * r.t, J12 = d0 * r.d;
        const double J21 = -tau0 * d0 * r.dt, J22 = d0 * r.d + d0 * d0 * r.dd;
        const double det = J11 * J22 - J12 * J21;
        // Both conditions reduce to the same second-virial one in the dilute
        // gas: the system is then singular and the temperature undetermined.
        if (!(std::fabs(det) > 1e-8 * (std::fabs(J11 * J22) + std::fabs(J12 * J21)))) break;
        double dx = (-F1 * J22 + F2 * J12) / det, dy = (-J11 * F2 + J21 * F1) / det;
        const double big = std::max(std::fabs(dx), std::fabs(dy));
        if (!std::isfinite(big)) break;
        // Both steps are scaled by one factor, so the direction is kept. A step of 0.25 changes T0
        // or rho0 by at most a factor of 1.28.
        if (big > kMaxLogStep) dx *= kMaxLogStep / big, dy *= kMaxLogStep / big;
        x += dx, y += dy;
        // big is the length before scaling, so a shortened step cannot pass for convergence.
        solved = big < 1e-11;
    }
    // A conformal temperature far from the critical-point scaling is a root
    // of the ill-conditioned dilute-gas system, not a corresponding state.
    if (!solved || std::fabs(x - std::log(T0s)) > 1.0) {
        // Fallback: T0 is fixed at the critical-point scaling and the density alone is solved from
        // Z - 1. The restart drops whatever the two-dimensional search had reached.
        x = std::log(T0s), y = std::log(rho0s);
        const double tau0 = ref.Tr / T0s;
        for (int it = 0; it < 60; ++it) {
            const double d0 = std::exp(y) / ref.rhor;
            const HelmholtzDerivs r = ref.residual(tau0, d0);
            const double F2 = d0 * r.d - Zm1, J22 = d0 * r.d + d0 * d0 * r.dd;
            if (!(std::fabs(J22) > 0)) break;
            double dy = -F2 / J22;
            if (!std::isfinite(dy)) break;
            // One unknown remains, so clipping the step is enough here.
            dy = std::clamp(dy, -kMaxLogStep, kMaxLogStep);
            y += dy;
            if (std::fabs(dy) < 1e-12) break;
        }
    }
    ConformalState cs;
    cs.T0 = std::exp(x);
    cs.rho0 = std::exp(y);
    // f and h are the temperature and volume scaling ratios; both callers use them to scale the
    // reference fluid's residual property.
    cs.f = T / cs.T0;
    cs.h = cs.rho0 / rho;
    return cs;
}

// The fluid's own dilute-gas viscosity plus the density-dependent part of the reference fluid at
// the conformal state, scaled by sqrt(f M / Mref) h^(-2/3).
double ecsViscosity(const ViscosityModel& m, double M, const HelmholtzEquation& eos, const ViscosityModel& ref,
                    double Mref, const HelmholtzEquation& refEos, double T, double rho) {
    const double eta0 = kineticDiluteViscosity(m.epsK, m.sigma, M, T);
    const ConformalState cs = conformalState(eos, refEos, T, rho);
    // psi is an empirical density correction fitted for this fluid; it shifts the reference
    // density while T0 stays as found.
    const double rho0 = cs.rho0 * sumPowers(m.ecsPsi, rho / m.ecsRhor);
    // The reference fluid's dilute-gas part is removed at the same temperature, since eta0 already
    // supplies that of the fluid.
    const double dEta = referenceViscosity(ref, refEos, cs.T0, rho0) - referenceDiluteViscosity(ref, cs.T0);
    return eta0 + dEta * std::sqrt(cs.f * M / Mref) * std::pow(cs.h, -2.0 / 3.0);
}

double ecsBackgroundConductivity(const ConductivityModel& m, double M, const HelmholtzEquation& eos,
                                 const ConductivityModel& ref, double Mref, const HelmholtzEquation& refEos,
                                 double T, double rho, double etaDilute) {
    const double R = eos.gasConstant;
    // A positive dilute viscosity from the caller is preferred; otherwise kinetic theory with the
    // conductivity model's own parameters supplies it.
    const double eta0 = etaDilute > 0 ? etaDilute : kineticDiluteViscosity(m.ecsEpsK, m.ecsSigma, M, T);
    const double tau = eos.Tr / T;
    // Ideal-gas heat capacity from the second tau derivative of the ideal-gas Helmholtz energy.
    const double cp0 = R * (1.0 - tau * tau * eos.idealGas(tau, rho / eos.rhor).tt);
    // f_int is published for eta0 in uPa s over M in g/mol: 1e6 / 1e3.
    const double fint = 1000.0 * sumPowers(m.ecsFint, T);
    // Eucken form: translation gives 3.75 R and the internal modes (cp0 - 2.5 R) weighted by
    // f_int. For a monatomic gas cp0 is 2.5 R, so eta0 / M times 3.75 R remains.
    const double dilute = eta0 / M * (fint * (cp0 - 2.5 * R) + 3.75 * R);
    const ConformalState cs = conformalState(eos, refEos, T, rho);
    const double rho0 = cs.rho0 * sumPowers(m.ecsPsi, rho / m.ecsRhor);
    const double res = residualConductivity(ref, Mref, cs.T0, rho0);
    // The mass ratio is the inverse of the one in ecsViscosity, because a lighter fluid conducts
    // better. The critical enhancement is added later by ReferenceFluid::conductivity from this
    // fluid's own equation.
    return dilute + res * std::sqrt(cs.f * Mref / M) * std::pow(cs.h, -2.0 / 3.0);
}

double ReferenceFluid::viscosity(double T, double rho) const {
    // loadFluid sets etaReference whenever it accepts a corresponding-states viscosity, so the
    // pointer is not tested here. A fluid put together by hand has to keep that rule.
    if (model.eta.ecs)
        return ecsViscosity(model.eta, model.molarMass, eos, etaReference->model.eta, etaReference->model.molarMass,
                            etaReference->eos, T, rho);
    return referenceViscosity(model.eta, eos, T, rho);
}

// eta is the viscosity at the same state, needed by the crossover enhancement. An etaDilute that
// is not positive means not given: the fluid's own viscosity model supplies it, and without one
// the corresponding-states branch falls back to kinetic theory.
double ReferenceFluid::conductivity(double T, double rho, double eta, double etaDilute) const {
    if (!(etaDilute > 0) && model.eta.present) etaDilute = referenceDiluteViscosity(model.eta, T);
    const double background =
        model.tcx.ecs ? ecsBackgroundConductivity(model.tcx, model.molarMass, eos, tcxReference->model.tcx,
                                                  tcxReference->model.molarMass, tcxReference->eos, T, rho,
                                                  etaDilute)
                      : referenceBackgroundConductivity(model.tcx, model.molarMass, T, rho);
    return background + referenceCriticalEnhancement(model.tcx, eos, T, rho, eta);
}

namespace {

// Reads both files of one fluid and then its reference fluids through itself. With asReference
// set, corresponding-states models are refused, so the recursion ends after one level and cannot
// run in a circle.
bool loadFluid(const std::filesystem::path& folder, const std::string& name, bool asReference, ReferenceFluid& fluid,
               std::string& error) {
    if (!readReferenceTransportFile(folder / (name + ".htr"), fluid.model, error)) return false;
    if (!readHelmholtzFluidFile(folder / (name + ".hfe"), fluid.eos, error)) return false;
    const ReferenceTransport& m = fluid.model;
    if (asReference && ((m.eta.present && m.eta.ecs) || (m.tcx.present && m.tcx.ecs))) {
        error = name + ": a reference fluid of a corresponding-states model needs models of its own";
        return false;
    }
    auto reference = [&](const std::string& other, std::shared_ptr<const ReferenceFluid>& out) {
        auto r = std::make_shared<ReferenceFluid>();
        if (!loadFluid(folder, other, true, *r, error)) {
            // The inner message is kept and extended, so the text names the chain from the fluid
            // asked for down to the file at fault.
            error = name + ": reference fluid " + other + ": " + error;
            return false;
        }
        out = std::move(r);
        return true;
    };
    if (m.eta.present && m.eta.ecs) {
        if (!reference(m.eta.ecsReference, fluid.etaReference)) return false;
        // The reference file can be valid and still lack the block that is needed here, which
        // would leave nothing to scale.
        if (!fluid.etaReference->model.eta.present) {
            error = name + ": reference fluid " + m.eta.ecsReference + " has no viscosity model";
            return false;
        }
    }
    if (m.tcx.present && m.tcx.ecs) {
        if (!reference(m.tcx.ecsReference, fluid.tcxReference)) return false;
        if (!fluid.tcxReference->model.tcx.present) {
            error = name + ": reference fluid " + m.tcx.ecsReference + " has no conductivity model";
            return false;
        }
    }
    return true;
}

}  // namespace

bool loadReferenceFluid(const std::filesystem::path& folder, const std::string& name, ReferenceFluid& fluid,
                        std::string& error) {
    // The reset also drops reference fluids that a reused object still holds.
    fluid = ReferenceFluid{};
    return loadFluid(folder, name, false, fluid, error);
}

// Loads a fluid once per folder and name and hands out shared, read-only objects. A null result
// with an empty error means there is no such .htr file; a null result with a message means loading
// failed. Both outcomes are cached, so a file added or repaired later is not noticed while the
// process runs.
std::shared_ptr<const ReferenceFluid> findReferenceFluid(const std::filesystem::path& folder,
                                                         const std::string& name, std::string& error) {
    struct Entry {
        std::shared_ptr<const ReferenceFluid> fluid;
        std::string error;
    };
    static std::mutex guard;
    static std::map<std::string, Entry> cache;
    const std::string key = (folder / name).string();
    // Held across the load, so two threads asking for the same fluid do not read it twice. Loading
    // does not call back into this function, which would deadlock on the mutex.
    std::lock_guard<std::mutex> lock(guard);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Entry e;
        std::error_code ec;
        if (std::filesystem::exists(folder / (name + ".htr"), ec)) {
            auto f = std::make_shared<ReferenceFluid>();
            // On failure the partly filled object is dropped and the entry keeps the message
            // alone.
            if (loadReferenceFluid(folder, name, *f, e.error))
                e.fluid = std::move(f);
        }
        it = cache.emplace(key, std::move(e)).first;
    }
    // Assigned on each call, so a message from an earlier lookup is cleared on success.
    error = it->second.error;
    return it->second.fluid;
}

}  // namespace rplib

namespace rplib {

namespace {

// Looks beside the module that contains this very function, found by its address, and then in the
// installation tree named by the environment variable. The place beside the module wins when both
// exist; an empty path means neither was found.
std::filesystem::path locateReferenceTransportFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&locateReferenceTransportFolder), &info) != 0 && info.dli_fname != nullptr) {
        const fs::path beside = fs::path(info.dli_fname).parent_path() / "fluids" / "helmholtz";
        if (fs::is_directory(beside, ec)) return beside;
    }
    if (const char* install = std::getenv("TAVOMIRA"); install != nullptr && *install != '\0') {
        const fs::path tree = fs::path(install) / "bin" / "fluids" / "helmholtz";
        if (fs::is_directory(tree, ec)) return tree;
    }
    return {};
}

}  // namespace

std::filesystem::path referenceTransportFolder() {
    // The library's place does not change while it is loaded.
    static const std::filesystem::path folder = locateReferenceTransportFolder();
    return folder;
}

// Finds the blend file whose component names equal the given ones in any order. Mole fractions are
// not compared, so judging whether the composition matches is left to the caller. Without a match
// the result is null and error is left as it was.
std::shared_ptr<const ReferenceFluid> findPseudoPureBlend(const std::filesystem::path& folder,
                                                          const std::vector<std::string>& components,
                                                          std::string& error) {
    // The folder's blend files, listed once.
    static std::mutex guard;
    static std::map<std::string, std::vector<std::string>> blendsOf;
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(guard);
        auto it = blendsOf.find(folder.string());
        if (it == blendsOf.end()) {
            std::vector<std::string> found;
            std::error_code ec;
            // With the error code given, a folder that cannot be opened yields no entries instead
            // of an exception, and the empty list is then cached like any other.
            for (const auto& e : std::filesystem::directory_iterator(folder, ec))
                if (e.path().extension() == ".htr") found.push_back(e.path().stem().string());
            // Directory order is unspecified; sorting makes the choice between two blends of the
            // same components repeatable.
            std::sort(found.begin(), found.end());
            it = blendsOf.emplace(folder.string(), std::move(found)).first;
        }
        // Copied so that the lock is released before the fluids are loaded, which reads files and
        // takes the mutex of findReferenceFluid.
        names = it->second;
    }
    std::vector<std::string> want = components;
    std::sort(want.begin(), want.end());
    for (const auto& name : names) {
        std::string err;
        auto f = findReferenceFluid(folder, name, err);
        // A file that fails to load ends the search, even when it may describe another blend, so
        // the damage is reported and not passed over.
        if (!err.empty()) {
            error = err;
            return nullptr;
        }
        // Pure fluids have an empty blend list and drop out here, as do blends with another number
        // of components.
        if (!f || f->model.blend.size() != want.size()) continue;
        std::vector<std::string> have;
        for (const auto& b : f->model.blend) have.push_back(b.component);
        std::sort(have.begin(), have.end());
        if (have == want) return f;
    }
    return nullptr;
}

namespace {

// Tiny density at which a fitted model gives its dilute-gas viscosity.
constexpr double kDiluteDensity = 1e-6;  // mol/m3

// Rejects zero, negative values, infinities and NaN, so the logarithm of a ratio of two accepted
// values is defined.
bool positive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

// Viscosity and conductivity of component i, each from the reference model where the file has one
// and from the fitted model otherwise. The fitted model is called just when one of the two is
// missing.
FittedTransport referenceComponentTransport(const ReferenceFluid& fluid, std::size_t i, double T, double rho,
                                            const FittedComponentTransport& fitted) {
    const ReferenceTransport& m = fluid.model;
    FittedTransport out;
    FittedTransport fit;
    if (!m.eta.present || !m.tcx.present) {
        fit = fitted(i, T, rho);
        if (!fit.ok) return out;
    }
    out.eta = m.eta.present ? fluid.viscosity(T, rho) : fit.eta;
    if (m.tcx.present) {
        double etaDilute = 0;
        // The conductivity model may need a dilute-gas viscosity that this fluid cannot supply, so
        // the fitted model gives it at a tiny density. When the fluid has its own viscosity model,
        // 0 is passed and conductivity() works it out.
        if (!m.eta.present) {
            const FittedTransport dilute = fitted(i, T, kDiluteDensity);
            if (!dilute.ok) return out;
            etaDilute = dilute.eta;
        }
        // out.eta must be set by now, whichever model it came from, since the critical enhancement
        // divides by it.
        out.tcx = fluid.conductivity(T, rho, out.eta, etaDilute);
    } else {
        out.tcx = fit.tcx;
    }
    out.ok = positive(out.eta) && positive(out.tcx);
    return out;
}

namespace {

// The mixture's pseudo-critical temperature and the molar volume factor of
// the corresponding states of its components.
void pseudoCritical(const std::vector<BlendComponent>& comps, const std::vector<double>& x, double& Tcm,
                    double& vcm) {
    // Mole-fraction averages of the critical temperature and of the critical molar volume 1/rhoc.
    // Each rhoc must be nonzero, even for a component with a zero share.
    Tcm = vcm = 0;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Tcm += x[i] * comps[i].Tc;
        vcm += x[i] / comps[i].rhoc;
    }
}

}  // namespace

// Sums x_i ln(reference / fitted) over the components, each taken at its own corresponding state.
// exp of a sum is the factor for the mixture's fitted value. A component without a reference
// model, with a zero share or with a failed evaluation adds nothing, which leaves the fitted model
// as it is for that part.
BlendCorrection blendCorrection(const std::vector<BlendComponent>& comps, const std::vector<double>& x, double T,
                                double rho, const FittedComponentTransport& fitted) {
    BlendCorrection c;
    double Tcm, vcm;
    pseudoCritical(comps, x, Tcm, vcm);
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const ReferenceFluid* f = comps[i].fluid;
        if (f == nullptr || !(x[i] > 0) || !(f->model.eta.present || f->model.tcx.present)) continue;
        // Each component is evaluated at the mixture's reduced state. For equal shares with rhoc
        // of 4000 and 8000, vcm is 1.875e-4 and the densities become 0.75 rho and 1.5 rho. For a
        // single component with x = 1 the state is unchanged and the correction reproduces the
        // reference value.
        const double Ti = T * comps[i].Tc / Tcm, rhoi = rho * comps[i].rhoc * vcm;
        const FittedTransport fit = fitted(i, Ti, rhoi);
        if (!fit.ok) continue;
        const FittedTransport ref = referenceComponentTransport(*f, i, Ti, rhoi, fitted);
        if (!ref.ok) continue;
        // A share of 0.5 with a ratio of 1.04 adds 0.5 * 0.0392 = 0.0196, a factor of about 1.02
        // on the mixture.
        if (f->model.eta.present) c.lnEta += x[i] * std::log(ref.eta / fit.eta);
        if (f->model.tcx.present) c.lnTcx += x[i] * std::log(ref.tcx / fit.tcx);
    }
    return c;
}

// The same logarithmic correction for surface tension, which needs the temperature alone; vcm is
// computed by the shared helper and not used.
double blendSurfaceTensionCorrection(const std::vector<BlendComponent>& comps, const std::vector<double>& x,
                                     double T, const FittedComponentSurfaceTension& fitted) {
    double Tcm, vcm, ln = 0;
    pseudoCritical(comps, x, Tcm, vcm);
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const ReferenceFluid* f = comps[i].fluid;
        if (f == nullptr || !(x[i] > 0) || !f->model.sigma.present) continue;
        const double Ti = T * comps[i].Tc / Tcm;
        const double fit = fitted(i, Ti), ref = referenceSurfaceTension(f->model.sigma, Ti);
        // At or above the component's critical temperature the reference value is 0 and its
        // logarithm would be infinite, so the component is left out.
        if (positive(fit) && positive(ref)) ln += x[i] * std::log(ref / fit);
    }
    return ln;
}

}  // namespace rplib
