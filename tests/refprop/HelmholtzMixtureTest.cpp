// The multi-fluid Helmholtz model of the built-in blends: the binary-pair
// file loads and a damaged one is refused, the reducing functions reproduce
// the published HFC mixing rule, every composition derivative and the
// fugacity coefficients agree with differences of the model itself, one fluid
// alone is that fluid's own equation, the bubble and dew points of the blends
// at 0 C match the reference equations, the solved points satisfy fugacity
// equality, and the flashes come back to the state they started from, also
// close to the critical point, which the criticality conditions give: a
// fluid's own for one fluid, the reference values for the blends, the end
// of their bubble and dew lines; compressed liquid near the critical
// pressure is the dense root, whatever state was flashed before.

#include "platform/refprop/FluidFiles.h"
#include "platform/refprop/Helmholtz.h"
#include "platform/refprop/HelmholtzFluid.h"
#include "platform/refprop/HelmholtzMixture.h"
#include "platform/refprop/HelmholtzMixtureEquilibrium.h"
#include "platform/refprop/HelmholtzMixtureModel.h"
#include "platform/refprop/RefpropApi.h"

#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace rplib;
namespace fs = std::filesystem;

const fs::path kRefprop = fs::path(MIRA_FIXTURES_DIR) / ".." / ".." / "platform" / "refprop";
const fs::path kHelmholtz = kRefprop / "fluids" / "helmholtz";

const MixtureParameters& Pairs() {
    static const MixtureParameters params = [] {
        MixtureParameters p;
        std::string error;
        EXPECT_TRUE(readMixtureParametersFile(kHelmholtz / "binary_pairs.hmx", p, error)) << error;
        return p;
    }();
    return params;
}

HelmholtzEquation Fluid(const std::string& name) {
    HelmholtzEquation eq;
    std::string error;
    EXPECT_TRUE(readHelmholtzFluidFile(kHelmholtz / (name + ".hfe"), eq, error)) << error;
    return eq;
}

// A blend of the library's mixture files with its model and equilibrium.
struct Blend {
    HelmholtzMixture mix;
    std::unique_ptr<HelmholtzMixtureEquilibrium> eq;
    std::vector<double> z;
    double M = 0;  // g/mol
};

std::unique_ptr<Blend> MakeBlend(const std::vector<std::string>& fluids, const std::vector<double>& z) {
    auto b = std::make_unique<Blend>();
    std::vector<HelmholtzEquation> eqs;
    for (const std::string& f : fluids) eqs.push_back(Fluid(f));
    std::string error;
    EXPECT_TRUE(b->mix.Setup(eqs, Pairs(), error)) << error;
    b->eq = std::make_unique<HelmholtzMixtureEquilibrium>(b->mix);
    b->z = z;
    b->M = b->mix.MolarMass(z) * 1e3;
    return b;
}

// The library's routines take blank-padded text fields.
const std::string kBin = std::string(MIRA_DATA_DIR) + "/bin";
std::vector<char> Fixed(const std::string& s, std::size_t n) {
    std::vector<char> v(n, ' ');
    std::memcpy(v.data(), s.data(), std::min(s.size(), n));
    return v;
}

// The library set up from a blend's mixture file; x receives its mole fractions.
void SetUpFromMixtureFile(const std::string& blend, double* x) {
    auto hx = Fixed(kBin + "/mixtures/" + blend + ".MIX", RP_PATH_LENGTH);
    auto hm = Fixed(kBin + "/fluids/hmx.bnc", RP_PATH_LENGTH);
    auto hr = Fixed("DEF", RP_REF_LENGTH);
    std::vector<char> hf(RP_FILES_LENGTH, 0);
    int nc = 0, ierr = 0;
    char herr[RP_ERROR_LENGTH] = {};
    SETMIXdll(hx.data(), hm.data(), hr.data(), &nc, hf.data(), x, &ierr, herr, RP_PATH_LENGTH, RP_PATH_LENGTH,
              RP_REF_LENGTH, RP_FILES_LENGTH, RP_ERROR_LENGTH);
    ASSERT_EQ(ierr, 0) << std::string(herr, RP_ERROR_LENGTH);
}

std::unique_ptr<Blend> LoadBlend(const std::string& name) {
    const MixtureFile file = ReadMixtureFile(kRefprop / "mixtures" / (name + ".MIX"));
    std::vector<std::string> fluids;
    for (const std::string& f : file.files) fluids.push_back(ToUpper(f.substr(0, f.find('.'))));
    return MakeBlend(fluids, file.x);
}

// ---------------------------------------------------------------------------
// The parameter file.

TEST(MixtureParameterFile, TheCommittedFileHoldsEveryPairOfTheBlends) {
    const MixtureParameters& p = Pairs();
    EXPECT_GT(p.pairs.size(), 20u);
    for (const char* blend : {"R404A", "R407A", "R407C", "R410A", "R444B", "R447A", "R447B", "R452B", "R454A",
                              "R454B", "R455A", "R507A", "R510A", "R512A"}) {
        const MixtureFile file = ReadMixtureFile(kRefprop / "mixtures" / (std::string(blend) + ".MIX"));
        std::vector<HelmholtzEquation> eqs;
        for (const std::string& f : file.files) eqs.push_back(Fluid(ToUpper(f.substr(0, f.find('.')))));
        HelmholtzMixture mix;
        std::string error;
        EXPECT_TRUE(mix.Setup(eqs, p, error)) << blend << ": " << error;
    }
}

struct DamagedFile {
    const char* name;
    const char* text;
    const char* message;  // part of the expected error
};

void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }

class MixtureParameterFileDamaged : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(MixtureParameterFileDamaged, IsRefusedWithTheLine) {
    std::istringstream in(GetParam().text);
    MixtureParameters p;
    std::string error;
    EXPECT_FALSE(readMixtureParameters(in, p, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

const DamagedFile kDamaged[] = {
    {"wrong version", "HMX 2\nPAIRS 0\nDEPARTURES 0\nEND\n", "line 1: expected HMX 1"},
    {"pair count beyond the rows", "HMX 1\nPAIRS 2\nA B 1 1 1 1 0 -\nDEPARTURES 0\nEND\n", "line 4"},
    {"short pair row", "HMX 1\nPAIRS 1\nA B 1 1 1 1 0\nDEPARTURES 0\nEND\n", "line 3: pair rows take"},
    {"not a number", "HMX 1\nPAIRS 1\nA B 1 x 1 1 0 -\nDEPARTURES 0\nEND\n", "not a number: x"},
    {"negative gamma", "HMX 1\nPAIRS 1\nA B 1 -1 1 1 0 -\nDEPARTURES 0\nEND\n", "must be positive"},
    {"pair with itself", "HMX 1\nPAIRS 1\nA A 1 1 1 1 0 -\nDEPARTURES 0\nEND\n", "with itself"},
    {"negative count", "HMX 1\nPAIRS -1\nDEPARTURES 0\nEND\n", "line 2: expected PAIRS"},
    {"unknown departure", "HMX 1\nPAIRS 1\nA B 1 1 1 1 1 F1\nDEPARTURES 0\nEND\n", "no departure function F1"},
    {"departure row width", "HMX 1\nPAIRS 0\nDEPARTURES 1\nDEPARTURE F1 1\n1 1 1 1\nEND\n",
     "line 5: departure rows take"},
    {"both exponential forms", "HMX 1\nPAIRS 0\nDEPARTURES 1\nDEPARTURE F1 1\n1 1 1 1 0 0 1 0\nEND\n",
     "either delta^l"},
    {"departure given twice",
     "HMX 1\nPAIRS 0\nDEPARTURES 2\nDEPARTURE F1 1\n1 1 1 1 0 0 0 0\nDEPARTURE F1 1\n1 1 1 1 0 0 0 0\nEND\n",
     "given twice"},
    {"no END", "HMX 1\nPAIRS 0\nDEPARTURES 0\n", "expected END"},
    {"text after END", "HMX 1\nPAIRS 0\nDEPARTURES 0\nEND\nPAIRS 0\n", "text after END"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MixtureParameterFileDamaged, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return miratest::TestName(info.param.name); });

TEST(MixtureParameterFile, WindowsLineEndsAndCommentsAreRead) {
    std::istringstream in(
        "# comment\r\nHMX 1\r\nPAIRS 1\r\nB A 1.1 1.2 0.9 1.05 0.5 F1\r\nDEPARTURES 1\r\nDEPARTURE F1 1\r\n"
        "0.1 2 1.5 1 0 0 0 0\r\nEND\r\n");
    MixtureParameters p;
    std::string error;
    ASSERT_TRUE(readMixtureParameters(in, p, error)) << error;
    ASSERT_EQ(p.pairs.size(), 1u);
    EXPECT_EQ(p.pairs[0].departure, "F1");
    EXPECT_DOUBLE_EQ(p.pairs[0].gammaV, 1.05);
    ASSERT_EQ(p.departures.size(), 1u);
    EXPECT_EQ(p.departures[0].form.terms.size(), 1u);
}

TEST(HelmholtzMixture, APairWithoutParametersIsRefusedByName) {
    MixtureParameters none;
    HelmholtzMixture mix;
    std::string error;
    EXPECT_FALSE(mix.Setup({Fluid("R32"), Fluid("R125")}, none, error));
    EXPECT_NE(error.find("R32/R125"), std::string::npos) << error;
    EXPECT_FALSE(mix.Setup({}, Pairs(), error));
}

// ---------------------------------------------------------------------------
// Reducing functions and derivatives.

// The HFC pairs are published in the quadratic mixing rule
//   T_r = sum x_i T_ci + x_1 x_2 xi,  v_r = sum x_i v_ci + x_1 x_2 zeta
// (R32/R125: xi = 28.95 K, zeta = -6.008 cm3/mol; R125/R143a: xi = 5.551 K,
// zeta = -0.4452 cm3/mol; Lemmon and Jacobsen 2004). The file holds them in
// the beta/gamma form; both must give the same reducing state.
TEST(HelmholtzMixture, ReducingFunctionsReproduceThePublishedQuadraticRule) {
    struct Case {
        const char *a, *b;
        double xi, zeta;
    };
    for (const Case& c : {Case{"R32", "R125", 28.95, -6.008e-6}, Case{"R125", "R143A", 5.551, -4.452e-7}}) {
        const HelmholtzEquation A = Fluid(c.a), B = Fluid(c.b);
        HelmholtzMixture mix;
        std::string error;
        ASSERT_TRUE(mix.Setup({A, B}, Pairs(), error)) << error;
        for (double x1 : {0.0, 0.2, 0.5, 0.7, 1.0}) {
            const std::vector<double> x = {x1, 1.0 - x1};
            double Tr = 0, rhor = 0;
            mix.Reducing(x, Tr, rhor, nullptr, nullptr);
            const double Texp = x1 * A.Tr + (1 - x1) * B.Tr + x1 * (1 - x1) * c.xi;
            const double vexp = x1 / A.rhor + (1 - x1) / B.rhor + x1 * (1 - x1) * c.zeta;
            EXPECT_NEAR(Tr, Texp, 1e-9 * Texp) << c.a << "/" << c.b << " x1 = " << x1;
            EXPECT_NEAR(1.0 / rhor, vexp, 1e-9 * vexp) << c.a << "/" << c.b << " x1 = " << x1;
        }
    }
}

struct DerivativeCase {
    const char* blend;
    double T, P;  // K, kPa
    DensityRoot root;
    const char* where;
};

void PrintTo(const DerivativeCase& c, std::ostream* os) { *os << c.blend << " " << c.where; }

class MixtureDerivatives : public ::testing::TestWithParam<DerivativeCase> {};

// Differences of the model's own alphar in (tau, delta) and in the mole
// numbers at constant (T, V) check the analytic derivatives.
TEST_P(MixtureDerivatives, MatchCentralDifferences) {
    const DerivativeCase c = GetParam();
    const auto b = LoadBlend(c.blend);
    const HelmholtzMixture& mix = b->mix;
    const std::vector<double>& z = b->z;
    const std::size_t n = z.size();
    double rho = 0;
    ASSERT_TRUE(b->eq->Density(c.T, c.P * 1e3, z, c.root, rho));
    const MixtureResidual m = mix.Residual(c.T, rho, z, true);

    // tau and delta, at fixed reducing state (fixed composition).
    auto alphaAt = [&](double tau, double delta) { return mix.Residual(m.Tr / tau, delta * m.rhor, z, false).r; };
    const double h = 1e-5;
    const HelmholtzDerivs tp = alphaAt(m.tau + h, m.delta), tm = alphaAt(m.tau - h, m.delta);
    const HelmholtzDerivs dp = alphaAt(m.tau, m.delta + h), dm = alphaAt(m.tau, m.delta - h);
    auto near = [](double a, double e, const char* what) {
        EXPECT_NEAR(a, e, 1e-6 * std::max(1.0, std::fabs(e))) << what;
    };
    near(m.r.t, (tp.a - tm.a) / (2 * h), "alphar_tau");
    near(m.r.d, (dp.a - dm.a) / (2 * h), "alphar_delta");
    near(m.r.tt, (tp.t - tm.t) / (2 * h), "alphar_tautau");
    near(m.r.dd, (dp.d - dm.d) / (2 * h), "alphar_deltadelta");
    near(m.r.dt, (dp.t - dm.t) / (2 * h), "alphar_deltatau");

    // Composition: reducing functions and alphar at constant tau, delta.
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> xp = z, xm = z;
        const double hx = 1e-6;
        xp[i] += hx;
        xm[i] -= hx;
        double Tp, rp, Tm, rm;
        mix.Reducing(xp, Tp, rp, nullptr, nullptr);
        mix.Reducing(xm, Tm, rm, nullptr, nullptr);
        EXPECT_NEAR(m.dTr[i], (Tp - Tm) / (2 * hx), 1e-6 * m.Tr) << "dTr/dx" << i;
        EXPECT_NEAR(m.drhor[i], (rp - rm) / (2 * hx), 1e-6 * m.rhor) << "drhor/dx" << i;
        // alphar at the same tau and delta, i.e. T and rho scaled with the
        // perturbed reducing state.
        const double ap = mix.Residual(Tp / m.tau, m.delta * rp, xp, false).r.a;
        const double am = mix.Residual(Tm / m.tau, m.delta * rm, xm, false).r.a;
        EXPECT_NEAR(m.ax[i], (ap - am) / (2 * hx), 1e-6 * std::max(1.0, std::fabs(m.ax[i]))) << "dalphar/dx" << i;
    }

    // n (d n alphar / d n_i) at constant T and V from differences in n_i.
    std::vector<double> mu;
    mix.ResidualChemicalPotentials(m, z, mu);
    const double V = 1.0 / rho;  // volume of one mole of mixture
    auto nAlpha = [&](const std::vector<double>& moles) {
        double ntot = 0;
        for (double v : moles) ntot += v;
        std::vector<double> x = moles;
        for (double& v : x) v /= ntot;
        return ntot * mix.Residual(c.T, ntot / V, x, false).r.a;
    };
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> np = z, nm = z;
        const double hn = 1e-6;
        np[i] += hn;
        nm[i] -= hn;
        EXPECT_NEAR(mu[i], (nAlpha(np) - nAlpha(nm)) / (2 * hn), 1e-6 * std::max(1.0, std::fabs(mu[i])))
            << "n dn alphar/dn" << i;
    }

    // ln phi sum to the residual Gibbs energy: sum x ln phi = alphar + Z - 1 - ln Z.
    std::vector<double> lnPhi;
    double lnZ = 0;
    mix.LnFugacityCoefficients(c.T, rho, z, lnPhi, &lnZ);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += z[i] * lnPhi[i];
    const double Z = 1.0 + m.delta * m.r.d;
    EXPECT_NEAR(std::exp(lnZ), Z, 1e-12 * Z);
    EXPECT_NEAR(sum, m.r.a + Z - 1.0 - std::log(Z), 1e-10);
}

const DerivativeCase kDerivativeCases[] = {
    {"R407C", 280.0, 2000.0, DensityRoot::Liquid, "liquid"},
    {"R407C", 300.0, 500.0, DensityRoot::Vapour, "vapour"},
    {"R455A", 260.0, 5000.0, DensityRoot::Liquid, "compressed liquid"},
    {"R455A", 365.0, 3000.0, DensityRoot::Vapour, "dense gas"},
    {"R444B", 250.0, 1000.0, DensityRoot::Liquid, "liquid"},
    {"R404A", 346.0, 3800.0, DensityRoot::Vapour, "near critical"},
    {"R510A", 320.0, 20.0, DensityRoot::Vapour, "dilute gas"},
    {"R452B", 300.0, 2500.0, DensityRoot::Liquid, "liquid"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MixtureDerivatives, ::testing::ValuesIn(kDerivativeCases),
                         [](const auto& info) {
                             return miratest::TestName(std::string(info.param.blend) + " " + info.param.where);
                         });

// ---------------------------------------------------------------------------
// One fluid alone is that fluid's equation.

TEST(HelmholtzMixture, OneFluidIsThePureEquation) {
    for (const char* name : {"R32", "CO2", "R1234YF"}) {
        const HelmholtzEquation eq = Fluid(name);
        HelmholtzMixture mix;
        std::string error;
        ASSERT_TRUE(mix.Setup({eq}, Pairs(), error)) << error;
        const std::vector<double> x = {1.0};
        for (double Tf : {0.8, 1.0, 1.3}) {
            for (double df : {0.01, 0.9, 2.5}) {
                const double T = Tf * eq.Tc, rho = df * eq.rhoc;
                const HelmholtzState a = mix.State(T, rho, x), e = helmholtzState(eq, T, rho);
                EXPECT_NEAR(a.p, e.p, 1e-12 * std::fabs(e.p) + 1e-9) << name;
                EXPECT_NEAR(a.h, e.h, 1e-10 * std::fabs(e.h) + 1e-9) << name;
                EXPECT_NEAR(a.s, e.s, 1e-10 * std::fabs(e.s) + 1e-9) << name;
                // (inside the unstable loop cp is negative)
                EXPECT_NEAR(a.cp, e.cp, 1e-10 * std::fabs(e.cp)) << name;
                EXPECT_NEAR(a.w, e.w, 1e-10 * e.w) << name;
            }
        }
    }
}

// A blend with a vanishing second component boils like the first fluid:
// the bubble and dew points meet at the pure saturation pressure, at which
// the pure equation's two roots have equal pressure and Gibbs energy. The
// pure R32 value at 0 C is that of its reference equation (Tillner-Roth and
// Yokozeki 1997): 813.10 kPa, 1055.26 and 22.091 kg/m3.
TEST(HelmholtzMixtureEquilibrium, TheLimitOfOneComponentIsThePureSaturation) {
    const auto b = MakeBlend({"R32", "R125"}, {1.0, 0.0});
    const HelmholtzEquation r32 = Fluid("R32");
    const double M = r32.molarMass * 1e3;
    SaturationResult bub, dew;
    std::string err;
    ASSERT_TRUE(b->eq->SaturationAtT(273.15, b->z, 1, bub, err)) << err;
    ASSERT_TRUE(b->eq->SaturationAtT(273.15, b->z, 2, dew, err)) << err;
    EXPECT_NEAR(bub.P, 813.1013, 1e-4 * 813.1013);
    EXPECT_NEAR(dew.P, bub.P, 1e-8 * bub.P);
    EXPECT_NEAR(bub.Dl * M, 1055.258, 1e-4 * 1055.258);
    EXPECT_NEAR(dew.Dv * M, 22.09097, 1e-4 * 22.09097);
    const HelmholtzState L = helmholtzState(r32, 273.15, bub.Dl * 1e3);
    const HelmholtzState V = helmholtzState(r32, 273.15, bub.Dv * 1e3);
    EXPECT_NEAR(L.p, V.p, 1e-7 * V.p);
    EXPECT_NEAR(L.h - 273.15 * L.s, V.h - 273.15 * V.s, 1e-6 * std::fabs(V.h));

    // The same through the library's routines, set up with a list of two
    // fluid files and given either fluid alone as the composition (R125 at
    // 0 C: 670.52 kPa, Lemmon and Jacobsen 2005).
    int nc = 2, ierr = 0;
    char herr[RP_ERROR_LENGTH] = {};
    auto hf = Fixed(kBin + "/fluids/R32.fld|" + kBin + "/fluids/R125.fld", RP_FILES_LENGTH);
    auto hm = Fixed(kBin + "/fluids/hmx.bnc", RP_PATH_LENGTH);
    auto hr = Fixed("DEF", RP_REF_LENGTH);
    SETUPdll(&nc, hf.data(), hm.data(), hr.data(), &ierr, herr, RP_FILES_LENGTH, RP_PATH_LENGTH, RP_REF_LENGTH,
             RP_ERROR_LENGTH);
    ASSERT_EQ(ierr, 0) << std::string(herr, RP_ERROR_LENGTH);
    struct Limit {
        double x[RP_MAX_COMPONENTS];
        double P;
    };
    for (Limit c : {Limit{{1.0, 0.0}, 813.1013}, Limit{{0.0, 1.0}, 670.5214}}) {
        double T = 273.15, P = 0, Dl = 0, Dv = 0, xl[RP_MAX_COMPONENTS], xv[RP_MAX_COMPONENTS];
        for (int kind : {1, 2}) {
            SATTdll(&T, c.x, &kind, &P, &Dl, &Dv, xl, xv, &ierr, herr, RP_ERROR_LENGTH);
            ASSERT_EQ(ierr, 0) << std::string(herr, RP_ERROR_LENGTH);
            EXPECT_NEAR(P, c.P, 1e-4 * c.P);
        }
    }
}

// ---------------------------------------------------------------------------
// Bubble and dew points of the blends at 0 C. Reference values of the
// multi-fluid model with the published pure-fluid equations and mixing
// parameters (Lemmon and Jacobsen 2004 for the HFC pairs, Bell 2022 and 2023
// for the HFO pairs, the published pair estimates otherwise), at the blends'
// standard compositions: P [kPa], saturated liquid and vapour density [kg/m3].

struct BlendPoint {
    const char* blend;
    double Pbubble, Pdew, rhoL, rhoV;
};

void PrintTo(const BlendPoint& c, std::ostream* os) { *os << c.blend; }

class BlendSaturation : public ::testing::TestWithParam<BlendPoint> {};

TEST_P(BlendSaturation, MatchesTheReferenceAtZeroCelsius) {
    const BlendPoint c = GetParam();
    const auto b = LoadBlend(c.blend);
    SaturationResult bub, dew;
    std::string err;
    ASSERT_TRUE(b->eq->SaturationAtT(273.15, b->z, 1, bub, err)) << err;
    ASSERT_TRUE(b->eq->SaturationAtT(273.15, b->z, 2, dew, err)) << err;
    const double tol = 2e-4;  // the aim is 0.2 %; the tables carry 7 digits
    EXPECT_NEAR(bub.P, c.Pbubble, tol * c.Pbubble);
    EXPECT_NEAR(dew.P, c.Pdew, tol * c.Pdew);
    EXPECT_NEAR(bub.Dl * b->M, c.rhoL, tol * c.rhoL);
    EXPECT_NEAR(dew.Dv * b->M, c.rhoV, tol * c.rhoV);
    // The same points found from their pressures.
    SaturationResult bubP, dewP;
    ASSERT_TRUE(b->eq->SaturationAtP(c.Pbubble, b->z, 1, bubP, err)) << err;
    ASSERT_TRUE(b->eq->SaturationAtP(c.Pdew, b->z, 2, dewP, err)) << err;
    EXPECT_NEAR(bubP.T, 273.15, 0.01);
    EXPECT_NEAR(dewP.T, 273.15, 0.01);

    // The library's routines, set up from the blend's mixture file, answer
    // the same: a blend of reference fluids runs on this model.
    double x[RP_MAX_COMPONENTS] = {}, xl[RP_MAX_COMPONENTS], xv[RP_MAX_COMPONENTS];
    ASSERT_NO_FATAL_FAILURE(SetUpFromMixtureFile(c.blend, x));
    int ierr = 0;
    char herr[RP_ERROR_LENGTH] = {};
    double wm = 0;
    WMOLdll(x, &wm);
    for (int kind : {1, 2}) {
        double T = 273.15, P = 0, Dl = 0, Dv = 0;
        SATTdll(&T, x, &kind, &P, &Dl, &Dv, xl, xv, &ierr, herr, RP_ERROR_LENGTH);
        ASSERT_EQ(ierr, 0) << std::string(herr, RP_ERROR_LENGTH);
        if (kind == 1) {
            EXPECT_NEAR(P, c.Pbubble, tol * c.Pbubble) << "through the library";
            EXPECT_NEAR(Dl * wm, c.rhoL, tol * c.rhoL) << "through the library";
        } else {
            EXPECT_NEAR(P, c.Pdew, tol * c.Pdew) << "through the library";
            EXPECT_NEAR(Dv * wm, c.rhoV, tol * c.rhoV) << "through the library";
        }
    }
}

const BlendPoint kBlendPoints[] = {
    {"R404A", 610.1919, 600.3297, 1150.013, 30.4655},  {"R407A", 600.6657, 498.3392, 1248.927, 22.44073},
    {"R407C", 567.869, 460.7132, 1236.22, 19.68883},   {"R410A", 800.702, 798.0536, 1169.976, 30.57634},
    {"R444B", 580.6539, 417.3957, 1136.511, 14.7833},  {"R447A", 723.2698, 614.668, 1107.925, 19.51407},
    {"R447B", 736.9771, 640.8276, 1110.567, 20.48671}, {"R452B", 773.5928, 744.2919, 1092.476, 24.55736},
    {"R454A", 660.7291, 530.4198, 1117.087, 21.37959}, {"R454B", 767.4129, 732.4223, 1082.017, 23.7452},
    {"R455A", 706.4337, 472.4737, 1125.276, 20.44688}, {"R507A", 624.3827, 623.9581, 1156.301, 32.25077},
    {"R510A", 267.057, 266.9967, 682.3617, 5.984583},  {"R512A", 263.8776, 263.877, 971.1281, 8.50809},
};

INSTANTIATE_TEST_SUITE_P(Blends, BlendSaturation, ::testing::ValuesIn(kBlendPoints),
                         [](const auto& info) { return miratest::TestName(info.param.blend); });

// ---------------------------------------------------------------------------
// Fugacity equality and equal pressure at the solved points.

struct EquilibriumCase {
    const char* blend;
    bool atT;
    double value;  // K or kPa
    int kind;
};

void PrintTo(const EquilibriumCase& c, std::ostream* os) {
    *os << c.blend << (c.atT ? " T " : " P ") << c.value << (c.kind == 1 ? " bubble" : " dew");
}

class SolvedSaturation : public ::testing::TestWithParam<EquilibriumCase> {};

TEST_P(SolvedSaturation, HasEqualFugacitiesAndPressures) {
    const EquilibriumCase c = GetParam();
    const auto b = LoadBlend(c.blend);
    SaturationResult r;
    std::string err;
    const bool ok = c.atT ? b->eq->SaturationAtT(c.value, b->z, c.kind, r, err)
                          : b->eq->SaturationAtP(c.value, b->z, c.kind, r, err);
    ASSERT_TRUE(ok) << err;
    // The given phase keeps the blend's composition.
    const std::vector<double>& given = c.kind == 1 ? r.x : r.y;
    for (std::size_t i = 0; i < b->z.size(); ++i) EXPECT_NEAR(given[i], b->z[i], 1e-12);
    std::vector<double> lpl, lpv;
    b->mix.LnFugacityCoefficients(r.T, r.Dl * 1e3, r.x, lpl);
    b->mix.LnFugacityCoefficients(r.T, r.Dv * 1e3, r.y, lpv);
    for (std::size_t i = 0; i < b->z.size(); ++i)
        EXPECT_NEAR(std::log(r.x[i]) + lpl[i], std::log(r.y[i]) + lpv[i], 1e-8) << "component " << i;
    const double pl = b->mix.Pressure(r.T, r.Dl * 1e3, r.x), pv = b->mix.Pressure(r.T, r.Dv * 1e3, r.y);
    EXPECT_NEAR(pl * 1e-3, r.P, 1e-9 * r.P);
    EXPECT_NEAR(pv * 1e-3, r.P, 1e-9 * r.P);
    EXPECT_GT(r.Dl, 2.0 * r.Dv);
}

const EquilibriumCase kEquilibriumCases[] = {
    {"R407C", true, 233.15, 1}, {"R407C", true, 330.0, 2},  {"R455A", true, 250.0, 1},
    {"R455A", false, 2500.0, 2}, {"R444B", false, 300.0, 1}, {"R404A", false, 3000.0, 2},
    {"R410A", true, 320.0, 1},  {"R512A", false, 100.0, 2}, {"R447A", true, 300.0, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, SolvedSaturation, ::testing::ValuesIn(kEquilibriumCases),
                         [](const auto& info) {
                             std::ostringstream s;
                             PrintTo(info.param, &s);
                             return miratest::TestName(s.str());
                         });

// ---------------------------------------------------------------------------
// Flash round trips: a state fixed by (T, P) or (T, q), then found again from
// (P, h), (P, s), (T, D), (P, q) and (T, q).

struct FlashCase {
    const char* blend;
    double T, P, q;  // K, kPa (P <= 0: two-phase state at T of quality q)
    const char* region;
};

void PrintTo(const FlashCase& c, std::ostream* os) { *os << c.blend << " " << c.region; }

// The state s found again from (P, h), (P, s), (T, D) and, two-phase, from
// (P, q) and (T, q); where names the state in a failure.
void ExpectRoundTrips(const HelmholtzMixtureEquilibrium& eq, const std::vector<double>& z, const FlashResult& s,
                      const std::string& where) {
    auto same = [&](const FlashResult& r, const char* how) {
        SCOPED_TRACE(where + " " + how);
        ASSERT_EQ(r.ierr, 0) << r.herr;
        EXPECT_NEAR(r.T, s.T, 1e-6);
        EXPECT_NEAR(r.P, s.P, 1e-6 * s.P);
        EXPECT_NEAR(r.D, s.D, 1e-6 * s.D);
        EXPECT_NEAR(r.h, s.h, 1e-5 * std::max(1.0, std::fabs(s.h)));
        if (s.q >= 0 && s.q <= 1) EXPECT_NEAR(r.q, s.q, 1e-6);
        else EXPECT_EQ(r.q, s.q);
    };
    same(eq.FlashPH(s.P, s.h, z), "PH");
    same(eq.FlashPS(s.P, s.s, z), "PS");
    same(eq.FlashTD(s.T, s.D, z), "TD");
    if (s.q > 0 && s.q < 1) {
        same(eq.FlashPQ(s.P, s.q, z), "PQ");
        same(eq.FlashTQ(s.T, s.q, z), "TQ");
        // Lever rule and phase balance of the two-phase state.
        for (std::size_t i = 0; i < z.size(); ++i)
            EXPECT_NEAR((1 - s.q) * s.x[i] + s.q * s.y[i], z[i], 1e-9) << where;
        EXPECT_EQ(s.cp, kTwoPhaseUndefined) << where;
    }
}

class MixtureFlashRoundTrip : public ::testing::TestWithParam<FlashCase> {};

TEST_P(MixtureFlashRoundTrip, ComesBackToTheState) {
    const FlashCase c = GetParam();
    const auto b = LoadBlend(c.blend);
    const HelmholtzMixtureEquilibrium& eq = *b->eq;
    const FlashResult s = c.P > 0 ? eq.FlashTP(c.T, c.P, b->z) : eq.FlashTQ(c.T, c.q, b->z);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    if (c.P > 0) {
        EXPECT_NEAR(s.P, c.P, 1e-9 * c.P);
    } else {
        EXPECT_NEAR(s.q, c.q, 1e-9);
    }
    ExpectRoundTrips(eq, b->z, s, c.region);
}

const FlashCase kFlashCases[] = {
    {"R407C", 260.0, 1500.0, 0, "subcooled liquid"},  {"R407C", 330.0, 800.0, 0, "superheated vapour"},
    {"R407C", 280.0, 0, 0.35, "two phase"},            {"R410A", 275.0, 0, 0.6, "two phase small glide"},
    {"R455A", 300.0, 0, 0.2, "two phase wide glide"},  {"R455A", 360.0, 6000.0, 0, "supercritical"},
    {"R444B", 240.0, 300.0, 0, "liquid"},              {"R510A", 350.0, 500.0, 0, "vapour"},
    {"R512A", 300.0, 0, 0.9, "two phase near dew"},    {"R404A", 320.0, 0, 0.02, "two phase near bubble"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MixtureFlashRoundTrip, ::testing::ValuesIn(kFlashCases),
                         [](const auto& info) {
                             return miratest::TestName(std::string(info.param.blend) + " " + info.param.region);
                         });

// The two-phase (T, P) state lies between its bubble and dew points, and
// mass balances; single-phase states carry the library's labels.
TEST(HelmholtzMixtureEquilibrium, TPFlashFollowsTheSaturationBoundaries) {
    const auto b = LoadBlend("R407C");
    const HelmholtzMixtureEquilibrium& eq = *b->eq;
    SaturationResult bub, dew;
    std::string err;
    ASSERT_TRUE(eq.SaturationAtP(1000.0, b->z, 1, bub, err)) << err;
    ASSERT_TRUE(eq.SaturationAtP(1000.0, b->z, 2, dew, err)) << err;
    EXPECT_GT(dew.T - bub.T, 4.0);  // R407C glides by about 5 K
    EXPECT_EQ(eq.FlashTP(bub.T - 1.0, 1000.0, b->z).q, kQualityLiquid);
    EXPECT_EQ(eq.FlashTP(dew.T + 1.0, 1000.0, b->z).q, kQualityVapour);
    double last = -1;
    for (double w : {0.1, 0.5, 0.9}) {
        const FlashResult r = eq.FlashTP(bub.T + w * (dew.T - bub.T), 1000.0, b->z);
        ASSERT_EQ(r.ierr, 0) << r.herr;
        EXPECT_GT(r.q, last);  // the vapour fraction rises with T
        EXPECT_LT(r.q, 1.0);
        last = r.q;
    }
}

// ---------------------------------------------------------------------------
// Bad input fails with a message instead of a number.

TEST(HelmholtzMixtureEquilibrium, BadInputFailsWithAMessage) {
    const auto b = LoadBlend("R410A");
    const HelmholtzMixtureEquilibrium& eq = *b->eq;
    const std::vector<double>& z = b->z;
    struct Case {
        const char* what;
        FlashResult r;
    };
    const Case cases[] = {
        {"one fraction short", eq.FlashTP(280.0, 500.0, {1.0})},
        {"negative fraction", eq.FlashTP(280.0, 500.0, {1.2, -0.2})},
        {"fractions not summing to 1", eq.FlashTP(280.0, 500.0, {0.5, 0.3})},
        {"NaN fraction", eq.FlashTP(280.0, 500.0, {std::nan(""), 0.5})},
        {"negative pressure", eq.FlashTP(280.0, -1.0, z)},
        {"zero temperature", eq.FlashTP(0.0, 500.0, z)},
        {"NaN enthalpy", eq.FlashPH(500.0, std::nan(""), z)},
        {"quality above 1", eq.FlashPQ(500.0, 1.5, z)},
        {"negative quality", eq.FlashTQ(280.0, -0.1, z)},
        {"zero density", eq.FlashTD(280.0, 0.0, z)},
        {"density beyond the equations", eq.FlashTD(280.0, 1e6, z)},
        {"temperature above the critical point", eq.FlashTQ(400.0, 0.5, z)},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.r.ierr, 0) << c.what;
        EXPECT_FALSE(c.r.herr.empty()) << c.what;
    }
    SaturationResult s;
    std::string err;
    EXPECT_FALSE(eq.SaturationAtT(280.0, z, 3, s, err));
    EXPECT_FALSE(eq.SaturationAtT(400.0, z, 1, s, err));  // above the blend's critical point
    EXPECT_FALSE(err.empty());
    double D = 0;
    EXPECT_FALSE(eq.DensityTP(280.0, 0.0, z, Phase::Liquid, D, err));
}

// Where the isotherm has no vapour branch at P the vapour root is reported
// missing, not answered with the liquid root; the stable root is the liquid.
TEST(HelmholtzMixtureEquilibrium, AMissingDensityBranchIsReported) {
    const auto b = LoadBlend("R407C");
    const HelmholtzMixtureEquilibrium& eq = *b->eq;
    SaturationResult bub;
    std::string err;
    ASSERT_TRUE(eq.SaturationAtT(260.0, b->z, 1, bub, err)) << err;
    const double P = 10.0 * bub.P;  // far above the vapour spinodal
    double Dl = 0, Dv = 0, Ds = 0;
    EXPECT_TRUE(eq.DensityTP(260.0, P, b->z, Phase::Liquid, Dl, err)) << err;
    EXPECT_FALSE(eq.DensityTP(260.0, P, b->z, Phase::Vapour, Dv, err));
    EXPECT_TRUE(eq.DensityTP(260.0, P, b->z, Phase::Stable, Ds, err)) << err;
    EXPECT_DOUBLE_EQ(Ds, Dl);
    EXPECT_GT(Dl, bub.Dl);
    // Below the dew pressure both roots exist and the vapour is the stable one.
    EXPECT_TRUE(eq.DensityTP(260.0, 0.5 * bub.P, b->z, Phase::Stable, Ds, err)) << err;
    EXPECT_TRUE(eq.DensityTP(260.0, 0.5 * bub.P, b->z, Phase::Vapour, Dv, err)) << err;
    EXPECT_DOUBLE_EQ(Ds, Dv);
}


// ---------------------------------------------------------------------------
// The model behind the library's routines.

std::unique_ptr<HelmholtzMixtureModel> ModelOf(const std::vector<std::string>& fluids) {
    std::vector<PureFluid> files;
    for (const std::string& f : fluids)
        files.push_back(ReadFluidFile(fs::path(MIRA_DATA_DIR) / "bin" / "fluids" / (f + ".fld")));
    std::string why;
    auto model = MakeHelmholtzMixtureModel(files, why);
    EXPECT_TRUE(model) << why;
    return model;
}

// Each component keeps its own reference point (ASH: saturated liquid at
// -40 C has h = s = 0), and a blend of IIR components is shifted as a whole
// so that its bubble point at 0 C has h = 200 kJ/kg, s = 1 kJ/(kg K).
TEST(HelmholtzMixtureModel, ComponentsKeepTheirReferenceAndIirBlendsAreShifted) {
    auto m = ModelOf({"R32", "R125"});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->SetReference("ASH", {}), "");
    for (const std::vector<double>& z : {std::vector<double>{1.0, 0.0}, std::vector<double>{0.0, 1.0}}) {
        const FlashResult L = m->FlashTQ(233.15, 0.0, z);
        ASSERT_EQ(L.ierr, 0) << L.herr;
        EXPECT_NEAR(L.h, 0.0, 1e-6);
        EXPECT_NEAR(L.s, 0.0, 1e-9);
    }
    const std::vector<double> z = {0.697614699, 0.302385301};  // R410A
    EXPECT_EQ(m->SetReference("IIR", z), "");
    const double M = m->Mixture().MolarMass(z) * 1e3;
    const FlashResult L = m->FlashTQ(273.15, 0.0, z);
    ASSERT_EQ(L.ierr, 0) << L.herr;
    EXPECT_NEAR(L.h / M, 200.0, 1e-6);
    EXPECT_NEAR(L.s / M, 1.0, 1e-9);
    // The offsets move h and s, never the state: PH finds the same T again.
    const FlashResult back = m->FlashPH(L.P, L.h, z);
    ASSERT_EQ(back.ierr, 0) << back.herr;
    EXPECT_NEAR(back.T, 273.15, 1e-6);
    EXPECT_NE(m->SetReference("XYZ", z), "");
}

// StateTD carries the Joule-Thomson coefficient -(dh/dP)_T / cp [K/kPa];
// differences of h along the isotherm check it.
TEST(HelmholtzMixtureModel, JouleThomsonCoefficientMatchesDifferences) {
    auto m = ModelOf({"R32", "R125", "R134A"});
    ASSERT_TRUE(m);
    const std::vector<double> z = {0.381109420, 0.179558889, 0.439331691};  // R407C
    struct Case {
        double T, P;
        Phase phase;
    };
    for (const Case& c : {Case{260.0, 1500.0, Phase::Liquid}, Case{330.0, 800.0, Phase::Vapour}}) {
        double D = 0;
        std::string err;
        ASSERT_TRUE(m->DensityTP(c.T, c.P, z, c.phase, D, err)) << err;
        PhaseState st;
        ASSERT_TRUE(m->StateTD(c.T, D, z, st));
        EXPECT_NEAR(st.P, c.P, 1e-8 * c.P);
        const double dP = 1e-3 * c.P;
        double Dp = 0, Dm = 0;
        ASSERT_TRUE(m->DensityTP(c.T, c.P + dP, z, c.phase, Dp, err));
        ASSERT_TRUE(m->DensityTP(c.T, c.P - dP, z, c.phase, Dm, err));
        PhaseState sp, sm;
        ASSERT_TRUE(m->StateTD(c.T, Dp, z, sp));
        ASSERT_TRUE(m->StateTD(c.T, Dm, z, sm));
        const double hjt = -(sp.h - sm.h) / (2 * dP) / st.cp;
        EXPECT_NEAR(st.hjt, hjt, 1e-5 * std::fabs(hjt) + 1e-9);
    }
    PhaseState st;
    EXPECT_FALSE(m->StateTD(300.0, -1.0, z, st));
    EXPECT_FALSE(m->StateTD(300.0, 1.0, {1.0}, st));
}

// A blend whose fluid has no reference equation is not taken by this model.
TEST(HelmholtzMixtureModel, IsRefusedForAFluidWithoutAReferenceEquation) {
    std::vector<PureFluid> files = {ReadFluidFile(fs::path(MIRA_DATA_DIR) / "bin" / "fluids" / "R32.fld"),
                                    ReadFluidFile(fs::path(MIRA_DATA_DIR) / "bin" / "fluids" / "R125.fld")};
    files[1].helmholtzFile.clear();
    std::string why;
    EXPECT_FALSE(MakeHelmholtzMixtureModel(files, why));
    EXPECT_NE(why.find("no reference equation"), std::string::npos) << why;
    files.resize(1);
    EXPECT_FALSE(MakeHelmholtzMixtureModel(files, why));
}

// ---------------------------------------------------------------------------
// The critical point of a mixture from the criticality conditions.

// A fluid alone, as a composition with the other components at zero, has
// its equation's own critical point: there (dp/drho)_T and (d^2p/drho^2)_T
// of the pure equation vanish, and the point is the critical point its
// publication states (to the few mK and hundredths of a percent by which an
// equation's own critical point may differ from the stated one).
struct PureCriticalCase {
    const char* blend;  // a blend with the fluid as a component
    std::size_t component;
};

void PrintTo(const PureCriticalCase& c, std::ostream* os) { *os << c.blend << " component " << c.component; }

class PureCompositionCritical : public ::testing::TestWithParam<PureCriticalCase> {};

TEST_P(PureCompositionCritical, IsTheFluidsOwnCriticalPoint) {
    const PureCriticalCase c = GetParam();
    const auto b = LoadBlend(c.blend);
    std::vector<double> z(b->z.size(), 0.0);
    z[c.component] = 1.0;
    double T = 0, P = 0, D = 0;
    std::string err;
    ASSERT_TRUE(b->eq->CriticalPoint(z, T, P, D, err)) << err;
    const HelmholtzEquation& f = b->mix.Fluid(c.component);
    SCOPED_TRACE(f.name);
    EXPECT_NEAR(T, f.Tc, 0.01);
    EXPECT_NEAR(P, f.pc * 1e-3, 1e-3 * f.pc * 1e-3);
    EXPECT_NEAR(D, f.rhoc * 1e-3, 1e-3 * f.rhoc * 1e-3);
    // The pure equation's criticality conditions, scaled by R T and rho / (R T).
    const double rho = D * 1e3, RT = f.gasConstant * T, h = 1e-4 * rho;
    EXPECT_NEAR(helmholtzState(f, T, rho).dpdrho / RT, 0.0, 1e-6);
    const double d2p = (helmholtzState(f, T, rho + h).dpdrho - helmholtzState(f, T, rho - h).dpdrho) / (2 * h);
    EXPECT_NEAR(d2p * rho / RT, 0.0, 1e-4);
    EXPECT_NEAR(helmholtzPressure(f, T, rho) * 1e-3, P, 1e-9 * P);
}

const PureCriticalCase kPureCritical[] = {
    {"R455A", 0}, {"R455A", 1}, {"R455A", 2}, {"R404A", 0}, {"R404A", 1}, {"R404A", 2},
    {"R444B", 1}, {"R444B", 2}, {"R510A", 0}, {"R510A", 1},
};

INSTANTIATE_TEST_SUITE_P(Fluids, PureCompositionCritical, ::testing::ValuesIn(kPureCritical),
                         [](const auto& info) {
                             std::ostringstream s;
                             PrintTo(info.param, &s);
                             return miratest::TestName(s.str());
                         });

// Critical temperature [K] and pressure [kPa] of the blends at their standard
// compositions as given with the saturation tables of the reference
// equations (the same multi-fluid equations and pair parameters). For six
// blends these are the equations' own critical point. For the others they are
// the blend's stated critical point, rounded, which the equations do not
// pass through: their tabulated bubble and dew pressures up to 0.92 Tc agree
// with this model to 1e-6, and their own bubble and dew lines meet elsewhere
// (the envelope test below); the library's CRITP hands them to callers at
// the standard composition, as the mixture files give them.
struct BlendCritical {
    const char* blend;
    double Tc, Pc;
    bool solved;  // the equations' own critical point
};

void PrintTo(const BlendCritical& c, std::ostream* os) { *os << c.blend; }

class BlendCriticalPoint : public ::testing::TestWithParam<BlendCritical> {};

TEST_P(BlendCriticalPoint, MatchesTheReferenceValues) {
    const BlendCritical c = GetParam();
    const auto b = LoadBlend(c.blend);
    double T = 0, P = 0, D = 0;
    std::string err;
    ASSERT_TRUE(b->eq->CriticalPoint(b->z, T, P, D, err)) << err;
    if (c.solved) {
        EXPECT_NEAR(T, c.Tc, 0.01);
        EXPECT_NEAR(P, c.Pc, 2e-4 * c.Pc);
    }
    // The pressure is that of the equation at the point.
    EXPECT_NEAR(b->mix.Pressure(T, D * 1e3, b->z) * 1e-3, P, 1e-9 * P);

    // CRITP: the stated values at the standard composition, the solved
    // critical point of any other.
    double x[RP_MAX_COMPONENTS] = {};
    ASSERT_NO_FATAL_FAILURE(SetUpFromMixtureFile(c.blend, x));
    int ierr = 0;
    char herr[RP_ERROR_LENGTH] = {};
    double tc = 0, pc = 0, dc = 0;
    CRITPdll(x, &tc, &pc, &dc, &ierr, herr, RP_ERROR_LENGTH);
    ASSERT_EQ(ierr, 0) << std::string(herr, RP_ERROR_LENGTH);
    if (!c.solved) {
        EXPECT_NEAR(tc, c.Tc, 1e-3);
        EXPECT_NEAR(pc, c.Pc, 1e-6 * c.Pc);
    }
    std::vector<double> moved = b->z;
    moved[0] += 0.01;
    moved[1] -= 0.01;
    std::copy(moved.begin(), moved.end(), x);
    CRITPdll(x, &tc, &pc, &dc, &ierr, herr, RP_ERROR_LENGTH);
    ASSERT_EQ(ierr, 0) << std::string(herr, RP_ERROR_LENGTH);
    ASSERT_TRUE(b->eq->CriticalPoint(moved, T, P, D, err)) << err;
    EXPECT_NEAR(tc, T, 1e-6);
    EXPECT_NEAR(pc, P, 1e-8 * P);
    EXPECT_GT(std::fabs(tc - c.Tc) + std::fabs(pc - c.Pc), 0.01);  // the composition moved the point
}

const BlendCritical kBlendCritical[] = {
    {"R404A", 345.2702, 3734.888, true},  {"R407A", 355.3969, 4513.894, true},
    {"R407C", 359.2879, 4639.305, true},  {"R410A", 344.5000, 4901.864, true},
    {"R444B", 364.6200, 4970.300, false}, {"R447A", 355.1900, 5335.800, false},
    {"R447B", 354.4500, 5500.130, false}, {"R452B", 348.8400, 5097.800, false},
    {"R454A", 358.8660, 4941.240, false}, {"R454B", 349.6400, 5125.300, false},
    {"R455A", 358.7587, 4653.820, false}, {"R507A", 343.7700, 3705.020, true},
    {"R510A", 398.8165, 5118.493, false}, {"R512A", 385.9954, 4497.280, true},
};

INSTANTIATE_TEST_SUITE_P(Blends, BlendCriticalPoint, ::testing::ValuesIn(kBlendCritical),
                         [](const auto& info) { return miratest::TestName(info.param.blend); });

// The bubble and dew lines end at the critical point: just below its
// pressure one of them (both for a blend without glide) has coexisting
// phases on either side of the critical density, close to the critical
// temperature, whose density gap closes as the square root of the distance
// in pressure (a tenth of the distance, about 0.32 of the gap).
class BlendEnvelope : public ::testing::TestWithParam<BlendCritical> {};

TEST_P(BlendEnvelope, BubbleAndDewLinesMeetAtTheCriticalPoint) {
    const auto b = LoadBlend(GetParam().blend);
    double Tc = 0, Pc = 0, Dc = 0;
    std::string err;
    ASSERT_TRUE(b->eq->CriticalPoint(b->z, Tc, Pc, Dc, err)) << err;
    double gaps[2] = {};
    SaturationResult nearest;
    for (int k = 0; k < 2; ++k) {
        const double eps = k == 0 ? 1e-2 : 1e-3;
        double best = 1e300;
        for (int kind : {1, 2}) {
            SaturationResult r;
            ASSERT_TRUE(b->eq->SaturationAtP((1 - eps) * Pc, b->z, kind, r, err)) << err << " at 1 - " << eps;
            const double gap = (r.Dl - r.Dv) / Dc;
            EXPECT_GT(gap, 0.0);
            if (gap < best) best = gap, nearest = r;
        }
        gaps[k] = best;
    }
    EXPECT_LT(gaps[1], 0.5 * gaps[0]);
    EXPECT_LT(gaps[1], 0.16);
    EXPECT_NEAR(nearest.T, Tc, 0.1);
    EXPECT_GT(nearest.Dl, Dc);
    EXPECT_LT(nearest.Dv, Dc);
    // A true saturated state, not the trivial solution: equal fugacities.
    std::vector<double> lpl, lpv;
    b->mix.LnFugacityCoefficients(nearest.T, nearest.Dl * 1e3, nearest.x, lpl);
    b->mix.LnFugacityCoefficients(nearest.T, nearest.Dv * 1e3, nearest.y, lpv);
    for (std::size_t i = 0; i < b->z.size(); ++i)
        EXPECT_NEAR(std::log(nearest.x[i]) + lpl[i], std::log(nearest.y[i]) + lpv[i], 1e-8) << "component " << i;
}

INSTANTIATE_TEST_SUITE_P(Blends, BlendEnvelope, ::testing::ValuesIn(kBlendCritical),
                         [](const auto& info) { return miratest::TestName(info.param.blend); });

// R454A, a blend of wide glide, close to its critical pressure: every state
// of the two-phase region and next to it comes back from each flash.
TEST(HelmholtzMixtureEquilibrium, NearCriticalFlashesOfR454AComeBack) {
    const auto b = LoadBlend("R454A");
    const HelmholtzMixtureEquilibrium& eq = *b->eq;
    double Tc = 0, Pc = 0, Dc = 0;
    std::string err;
    ASSERT_TRUE(eq.CriticalPoint(b->z, Tc, Pc, Dc, err)) << err;
    for (double f : {0.9, 0.95, 0.97, 0.98, 0.985, 0.99}) {
        const double P = f * Pc;
        SaturationResult bub, dew;
        ASSERT_TRUE(eq.SaturationAtP(P, b->z, 1, bub, err)) << err << " at " << f << " Pc";
        ASSERT_TRUE(eq.SaturationAtP(P, b->z, 2, dew, err)) << err << " at " << f << " Pc";
        EXPECT_LT(bub.T, dew.T);
        for (double q : {-1.0, 0.02, 0.5, 0.98, 2.0}) {
            const FlashResult s = q < 0   ? eq.FlashTP(bub.T - 0.5, P, b->z)
                                  : q > 1 ? eq.FlashTP(dew.T + 0.5, P, b->z)
                                          : eq.FlashPQ(P, q, b->z);
            std::ostringstream where;
            where << f << " Pc, " << (q < 0 ? "liquid" : q > 1 ? "vapour" : "q " + std::to_string(q));
            ASSERT_EQ(s.ierr, 0) << where.str() << ": " << s.herr;
            ExpectRoundTrips(eq, b->z, s, where.str());
        }
    }
}

// Compressed liquid just below the critical pressure, far below its bubble
// point (which lies close to the critical point): the liquid is the dense
// root of the reference equations (values of the published equations,
// rounded), whichever state was flashed before; the density a start from
// the near-critical bubble point reaches inside the two-phase region is an
// artefact of the isotherm's loop, not a phase.
struct CompressedLiquid {
    const char* blend;
    double T, P, rho;  // K, kPa, kg/m3
};

void PrintTo(const CompressedLiquid& c, std::ostream* os) { *os << c.blend << " " << c.T << " K " << c.P << " kPa"; }

class NearCriticalCompressedLiquid : public ::testing::TestWithParam<CompressedLiquid> {};

TEST_P(NearCriticalCompressedLiquid, IsTheDenseRootWhateverCameBefore) {
    const CompressedLiquid& c = GetParam();
    const auto fresh = LoadBlend(c.blend);
    const FlashResult first = fresh->eq->FlashTP(c.T, c.P, fresh->z);
    ASSERT_EQ(first.ierr, 0) << first.herr;
    EXPECT_EQ(first.q, kQualityLiquid);
    EXPECT_NEAR(first.D * fresh->M, c.rho, 1e-3 * c.rho);
    // The same state after a (P, h) flash to it and after flashes of other
    // liquids at that pressure.
    const auto used = LoadBlend(c.blend);
    const HelmholtzMixtureEquilibrium& eq = *used->eq;
    for (double T : {c.T + 20.0, c.T - 30.0}) ASSERT_EQ(eq.FlashTP(T, c.P, used->z).ierr, 0);
    const FlashResult ph = eq.FlashPH(c.P, first.h, used->z);
    ASSERT_EQ(ph.ierr, 0) << ph.herr;
    EXPECT_NEAR(ph.T, c.T, 1e-6 * c.T);
    const FlashResult again = eq.FlashTP(c.T, c.P, used->z);
    EXPECT_NEAR(again.D, first.D, 1e-9 * first.D);
}

const CompressedLiquid kCompressedLiquids[] = {
    {"R410A", 295.322, 4832.07, 1099.0},
    {"R410A", 260.0, 4850.0, 1237.0},
    {"R454B", 297.19, 5228.0, 1014.0},
};

INSTANTIATE_TEST_SUITE_P(Blends, NearCriticalCompressedLiquid, ::testing::ValuesIn(kCompressedLiquids),
                         [](const auto& info) {
                             return miratest::TestName(info.param.blend) + "_" +
                                    std::to_string(static_cast<int>(info.param.T));
                         });

// A scan of compressed liquid around the critical pressure (230 to 300 K,
// 0.96 to 1.02 Pc): every flash gives the dense root.
TEST(HelmholtzMixtureEquilibrium, CompressedLiquidAroundTheCriticalPressureIsTheDenseRoot) {
    for (const char* blend : {"R410A", "R454B"}) {
        const auto b = LoadBlend(blend);
        const HelmholtzMixtureEquilibrium& eq = *b->eq;
        double Tc = 0, Pc = 0, Dc = 0;
        std::string err;
        ASSERT_TRUE(eq.CriticalPoint(b->z, Tc, Pc, Dc, err)) << err;
        for (double T = 230.0; T <= 300.0; T += 10.0) {
            for (double f = 0.96; f <= 1.0201; f += 0.01) {
                const FlashResult r = eq.FlashTP(T, f * Pc, b->z);
                double dense = 0;
                ASSERT_TRUE(eq.DensityTP(T, f * Pc, b->z, Phase::Liquid, dense, err)) << err;
                ASSERT_EQ(r.ierr, 0) << blend << " " << T << " K " << f << " Pc: " << r.herr;
                EXPECT_NEAR(r.D, dense, 1e-3 * dense) << blend << " " << T << " K " << f << " Pc";
                // Far from the loop's artefacts: a liquid of more than twice
                // the critical density.
                EXPECT_GT(r.D, 2.0 * Dc) << blend << " " << T << " K " << f << " Pc";
            }
        }
    }
}

// Compressed liquid around the critical pressure, some 30 K below the
// critical temperature, where the isotherm's loop has a rising stretch that
// crosses the pressure again (R455A at 320 to 330 K): every flash gives the
// liquid root, scanned upwards and then downwards through the states so that
// no answer leans on the one before.
struct LiquidScan {
    const char* blend;
    double T0, T1, dT;  // K
};

void PrintTo(const LiquidScan& c, std::ostream* os) { *os << c.blend; }

class CompressedLiquidScan : public ::testing::TestWithParam<LiquidScan> {};

TEST_P(CompressedLiquidScan, IsTheLiquidRootInEitherCallOrder) {
    const LiquidScan& c = GetParam();
    const auto b = LoadBlend(c.blend);
    const HelmholtzMixtureEquilibrium& eq = *b->eq;
    double Tc = 0, Pc = 0, Dc = 0;
    std::string err;
    ASSERT_TRUE(eq.CriticalPoint(b->z, Tc, Pc, Dc, err)) << err;
    std::vector<std::pair<double, double>> states;
    for (double T = c.T0; T <= c.T1 + 1e-9; T += c.dT)
        for (double f = 0.95; f <= 1.0501; f += 0.025) states.emplace_back(T, f * Pc);
    std::vector<double> dense;
    for (const auto& [T, P] : states) {
        double d = 0;
        ASSERT_TRUE(eq.DensityTP(T, P, b->z, Phase::Liquid, d, err)) << err;
        dense.push_back(d);
    }
    for (bool upwards : {true, false}) {
        for (std::size_t k = 0; k < states.size(); ++k) {
            const std::size_t i = upwards ? k : states.size() - 1 - k;
            const auto [T, P] = states[i];
            const FlashResult r = eq.FlashTP(T, P, b->z);
            ASSERT_EQ(r.ierr, 0) << c.blend << " " << T << " K " << P << " kPa: " << r.herr;
            EXPECT_NEAR(r.D, dense[i], 1e-3 * dense[i]) << c.blend << " " << T << " K " << P << " kPa";
        }
    }
}

const LiquidScan kLiquidScans[] = {
    {"R455A", 320.0, 330.0, 1.0}, {"R404A", 300.0, 310.0, 5.0}, {"R407A", 320.0, 330.0, 5.0},
    {"R407C", 320.0, 330.0, 5.0}, {"R410A", 300.0, 310.0, 5.0}, {"R444B", 320.0, 330.0, 5.0},
    {"R447A", 320.0, 330.0, 5.0}, {"R447B", 320.0, 330.0, 5.0}, {"R452B", 310.0, 320.0, 5.0},
    {"R454A", 320.0, 330.0, 5.0}, {"R454B", 310.0, 320.0, 5.0}, {"R507A", 305.0, 315.0, 5.0},
    {"R510A", 370.0, 380.0, 5.0}, {"R512A", 350.0, 360.0, 5.0},
};

INSTANTIATE_TEST_SUITE_P(Blends, CompressedLiquidScan, ::testing::ValuesIn(kLiquidScans),
                         [](const auto& info) { return miratest::TestName(info.param.blend); });

}  // namespace
