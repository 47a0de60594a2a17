// Reference transport correlations of the property library: values of each
// model family at tabulated states, the critical enhancement at the critical
// point, the reader's refusals, and the routing of TRNPRP and SURFT (pure
// fluids, pseudo-pure blends, blends corrected by their components).

#include "platform/refprop/FluidFiles.h"
#include "platform/refprop/RefpropApi.h"
#include "platform/refprop/ReferenceTransport.h"
#include "platform/refprop/TransportRouting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/refprop/RefpropCalls.h"
#include "tests/support/CaseNames.h"

namespace {

namespace fs = std::filesystem;
using namespace rplib;

// The committed reference transport and Helmholtz fluid files.
fs::path ReferenceFolder() {
    return fs::path(MIRA_FIXTURES_DIR) / ".." / ".." / "platform" / "refprop" / "fluids" / "helmholtz";
}

using refpropcalls::kBin;

const ReferenceFluid& Fluid(const std::string& name) {
    std::string err;
    static std::vector<std::pair<std::string, std::shared_ptr<const ReferenceFluid>>> cache;
    for (const auto& [n, f] : cache)
        if (n == name) return *f;
    auto f = std::make_shared<ReferenceFluid>();
    EXPECT_TRUE(loadReferenceFluid(ReferenceFolder(), name, *f, err)) << err;
    cache.emplace_back(name, f);
    return *f;
}

double Rel(double a, double b) { return std::fabs(a / b - 1.0); }

// ---------------------------------------------------------------------------
// Values of the published correlations at saturated states, from the
// reference property tables computed with those correlations (the table and
// the correlation's publication key named per case). The model is evaluated
// at the tabulated temperature and density, so the equation of state's own
// density does not enter; the critical enhancement uses the fluid's
// Helmholtz equation, as the tables do.
enum class Property { Viscosity, Conductivity, SurfaceTension };

struct CorrelationCase {
    const char* name;
    const char* fluid;
    Property property;
    double T;      // K
    double rho;    // kg/m3
    double value;  // Pa s, W/(m K), N/m
    const char* source;
};

void PrintTo(const CorrelationCase& c, std::ostream* os) { *os << c.name << " (" << c.source << ")"; }

const CorrelationCase kCorrelationCases[] = {
    // Collision-integral dilute gas, Rainwater-Friend, Batschinski-Hildebrand.
    {"R134a liquid viscosity", "R134A", Property::Viscosity, 273.15, 1294.777, 2.665286e-4,
     "Huber-IECR-2003, R134a.saturation.tsv"},
    {"R134a vapour viscosity", "R134A", Property::Viscosity, 273.15, 14.4282, 1.072613e-5,
     "Huber-IECR-2003, R134a.saturation.tsv"},
    // Kinetic-theory dilute gas (Neufeld collision integral).
    {"R125 liquid viscosity", "R125", Property::Viscosity, 273.15, 1319.818, 2.037163e-4,
     "Huber-IECR-2006, R125.saturation.tsv"},
    {"R125 vapour viscosity", "R125", Property::Viscosity, 273.15, 42.07002, 1.189348e-5,
     "Huber-IECR-2006, R125.saturation.tsv"},
    // Dilute gas as powers of T (pseudo-pure blend).
    {"R410A liquid viscosity", "R410A", Property::Viscosity, 273.15, 1169.946, 1.647293e-4,
     "Geller-PURDUE-2000, R410A-pseudo.saturation.tsv"},
    {"R410A vapour viscosity", "R410A", Property::Viscosity, 273.15, 30.5746, 1.203002e-5,
     "Geller-PURDUE-2000, R410A-pseudo.saturation.tsv"},
    // Batschinski-Hildebrand terms with exponentials in delta.
    {"DME liquid viscosity 273 K", "DME", Property::Viscosity, 273.15, 699.9821, 1.599912e-4,
     "Meng-JCED-2012, RE170.saturation.tsv"},
    {"DME liquid viscosity 373 K", "DME", Property::Viscosity, 373.15, 500.137, 6.190022e-5,
     "Meng-JCED-2012, RE170.saturation.tsv"},
    // Ratio-of-polynomials dilute gas, residual polynomial, critical enhancement.
    {"R134a liquid conductivity", "R134A", Property::Conductivity, 273.15, 1294.777, 0.09201469,
     "McLinden-IJR-2000, R134a.saturation.tsv"},
    {"R134a vapour conductivity near critical", "R134A", Property::Conductivity, 343.15, 115.5715, 0.02047671,
     "McLinden-IJR-2000, R134a.saturation.tsv"},
    {"Propane liquid conductivity", "PROPANE", Property::Conductivity, 273.15, 528.5938, 0.10617,
     "Marsh-JCED-2002, R290.saturation.tsv"},
    {"Propane vapour conductivity near critical", "PROPANE", Property::Conductivity, 343.15, 63.91618, 0.02941643,
     "Marsh-JCED-2002, R290.saturation.tsv"},
    {"R410A liquid conductivity", "R410A", Property::Conductivity, 273.15, 1169.946, 0.1034321,
     "Geller-IJT-2001, R410A-pseudo.saturation.tsv"},
    // Extended corresponding states over R134a.
    {"R143a liquid viscosity", "R143A", Property::Viscosity, 273.15, 1024.291, 1.420537e-4,
     "Klein-IJR-1997, R143a.saturation.tsv"},
    {"R143a vapour viscosity", "R143A", Property::Viscosity, 273.15, 27.30578, 1.023322e-5,
     "Klein-IJR-1997, R143a.saturation.tsv"},
    {"R143a liquid conductivity", "R143A", Property::Conductivity, 273.15, 1024.291, 0.0806957,
     "McLinden-IJR-2000, R143a.saturation.tsv"},
    {"R143a vapour conductivity", "R143A", Property::Conductivity, 273.15, 27.30578, 0.01323937,
     "McLinden-IJR-2000, R143a.saturation.tsv"},
    // Hand-coded forms of their publications: CO2's rational dilute gas and
    // triple-point scaled residual, its dilute conductivity as a ratio of
    // powers; water's factor forms and its crossover critical enhancement.
    {"CO2 liquid viscosity", "CO2", Property::Viscosity, 263.15, 982.9283, 1.188026e-4,
     "Laesecke-JPCRD-2017-CO2, R744.saturation.tsv"},
    {"CO2 vapour viscosity", "CO2", Property::Viscosity, 263.15, 71.18479, 1.365892e-5,
     "Laesecke-JPCRD-2017-CO2, R744.saturation.tsv"},
    {"CO2 liquid conductivity", "CO2", Property::Conductivity, 263.15, 982.9283, 0.1209895,
     "Huber-JPCRD-2016-CO2, R744.saturation.tsv"},
    {"CO2 vapour conductivity", "CO2", Property::Conductivity, 263.15, 71.18479, 0.01750684,
     "Huber-JPCRD-2016-CO2, R744.saturation.tsv"},
    {"Water liquid viscosity", "WATER", Property::Viscosity, 373.16, 958.3419, 2.815525e-4,
     "Huber-JPCRD-2009, R718.saturation.tsv"},
    {"Water vapour viscosity near critical", "WATER", Property::Viscosity, 613.16, 92.77664, 2.24781e-5,
     "Huber-JPCRD-2009, R718.saturation.tsv"},
    {"Water liquid conductivity", "WATER", Property::Conductivity, 373.16, 958.3419, 0.6772143,
     "Huber-JPCRD-2012, R718.saturation.tsv"},
    {"Water vapour conductivity near critical", "WATER", Property::Conductivity, 613.16, 92.77664, 0.1145406,
     "Huber-JPCRD-2012, R718.saturation.tsv"},
    // Residual-entropy scaling over Chung's dilute gas, on either side of
    // its crossover (x = 2 lies between the vapour and liquid states here).
    {"R32 liquid viscosity", "R32", Property::Viscosity, 273.15, 1055.258, 1.524306e-4,
     "Bell-PURDUE-2016-ETA, R32.saturation.tsv"},
    {"R32 vapour viscosity", "R32", Property::Viscosity, 273.15, 22.09097, 1.234472e-5,
     "Bell-PURDUE-2016-ETA, R32.saturation.tsv"},
    {"R1234yf vapour viscosity near critical", "R1234YF", Property::Viscosity, 343.15, 132.0404, 1.592657e-5,
     "Bell-PURDUE-2016-ETA, R1234yf.saturation.tsv"},
    {"R1234ze(E) liquid viscosity", "R1234ZE", Property::Viscosity, 273.15, 1240.123, 2.562306e-4,
     "Bell-PURDUE-2016-ETA, R1234zeE.saturation.tsv"},
    {"R152a vapour viscosity", "R152A", Property::Viscosity, 343.15, 62.56925, 1.35584e-5,
     "Bell-PURDUE-2016-ETA, R152a.saturation.tsv"},
    {"R22 liquid viscosity near critical", "R22", Property::Viscosity, 343.15, 969.7378, 7.326777e-5,
     "Bell-PURDUE-2016-ETA, R22.saturation.tsv"},
    // Corresponding-states conductivity over an entropy-scaled viscosity:
    // its dilute-gas part takes that viscosity's dilute gas (the
    // Lennard-Jones kinetic theory of the conductivity model is 5 to 8 %
    // low for these vapours).
    {"R32 vapour conductivity", "R32", Property::Conductivity, 273.15, 22.09097, 0.01275051,
     "Huber-IECR-2003, R32.saturation.tsv"},
    {"R22 vapour conductivity", "R22", Property::Conductivity, 273.15, 21.22938, 0.010185,
     "McLinden-IJR-2000, R22.saturation.tsv"},
    {"R22 liquid conductivity near critical", "R22", Property::Conductivity, 343.15, 969.7378, 0.06357951,
     "McLinden-IJR-2000, R22.saturation.tsv"},
    // The critical enhancements their publications give for one fluid each:
    // ammonia's scaled form along the critical isochore (about a tenth of
    // the vapour's conductivity at 383 K) and R123's bump.
    {"Ammonia liquid conductivity", "AMMONIA", Property::Conductivity, 273.15, 638.6382, 0.5593525,
     "Tufeu-BBPC-1984, R717.saturation.tsv"},
    {"Ammonia liquid conductivity near critical", "AMMONIA", Property::Conductivity, 383.15, 425.7359, 0.2582406,
     "Tufeu-BBPC-1984, R717.saturation.tsv"},
    {"Ammonia vapour conductivity near critical", "AMMONIA", Property::Conductivity, 383.15, 73.48069, 0.05829554,
     "Tufeu-BBPC-1984, R717.saturation.tsv"},
    {"R123 liquid conductivity", "R123", Property::Conductivity, 273.15, 1526.113, 0.08368782,
     "Laesecke-IJR-1996, R123.saturation.tsv"},
    {"R123 vapour conductivity near critical", "R123", Property::Conductivity, 433.15, 180.2423, 0.02163262,
     "Laesecke-IJR-1996, R123.saturation.tsv"},
    // Surface tension, one and two terms.
    {"R134a surface tension", "R134A", Property::SurfaceTension, 273.15, 0, 0.01142746,
     "Mulero-JPCRD-2012, R134a.saturation.tsv"},
    {"Water surface tension", "WATER", Property::SurfaceTension, 373.16, 0, 0.05891864,
     "Mulero-JPCRD-2012, R718.saturation.tsv"},
    {"R410A surface tension", "R410A", Property::SurfaceTension, 273.15, 0, 0.008778031,
     "Okada-IJT-1999, R410A-pseudo.saturation.tsv"},
};

class ReferenceCorrelation : public ::testing::TestWithParam<CorrelationCase> {};

TEST_P(ReferenceCorrelation, MatchesTheTabulatedValue) {
    const CorrelationCase& c = GetParam();
    const ReferenceFluid& f = Fluid(c.fluid);
    const double rho = c.rho / f.model.molarMass;  // mol/m3
    double v = 0;
    switch (c.property) {
        case Property::Viscosity:
            ASSERT_TRUE(f.model.eta.present);
            v = f.viscosity(c.T, rho);
            break;
        case Property::Conductivity:
            ASSERT_TRUE(f.model.tcx.present && f.model.eta.present);
            v = f.conductivity(c.T, rho, f.viscosity(c.T, rho));
            break;
        case Property::SurfaceTension:
            ASSERT_TRUE(f.model.sigma.present);
            v = referenceSurfaceTension(f.model.sigma, c.T);
            break;
    }
    // The tables carry seven significant digits.
    EXPECT_LT(Rel(v, c.value), 2e-5) << v << " against " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Published, ReferenceCorrelation, ::testing::ValuesIn(kCorrelationCases),
                         miratest::NameFrom<&CorrelationCase::name>{});

// ---------------------------------------------------------------------------
// The critical enhancement diverges at the critical point; the library's
// value there must be finite, larger than anywhere near it, and fall off
// with the distance from it, and vanish in the dilute gas.
TEST(CriticalEnhancement, FiniteAtTheCriticalPointAndFallingAway) {
    for (const char* name : {"R134A", "PROPANE", "R32"}) {
        const ReferenceFluid& f = Fluid(name);
        ASSERT_TRUE(f.model.tcx.hasCritical) << name;
        const double Tc = f.eos.Tc, rhoc = f.eos.rhoc;
        const double eta = f.model.eta.present ? f.viscosity(Tc, rhoc) : 3e-5;
        const double at = referenceCriticalEnhancement(f.model.tcx, f.eos, Tc, rhoc, eta);
        EXPECT_TRUE(std::isfinite(at)) << name;
        EXPECT_GT(at, 0.0) << name;
        EXPECT_TRUE(std::isfinite(f.conductivity(Tc, rhoc, eta))) << name;
        double previous = at;
        for (double dT : {0.1, 1.0, 10.0, 50.0}) {
            const double e = referenceCriticalEnhancement(f.model.tcx, f.eos, Tc + dT, rhoc, eta);
            EXPECT_TRUE(std::isfinite(e)) << name << " at Tc + " << dT;
            EXPECT_LT(e, previous) << name << " at Tc + " << dT;
            previous = e;
        }
        EXPECT_LT(referenceCriticalEnhancement(f.model.tcx, f.eos, 300.0, 1e-3, 1e-5), 1e-9) << name;
    }
}

// The two fluid-specific enhancements. R123's bump peaks at the critical
// point with its amplitude, 4.86742e-3 W/(m K). Ammonia's scaled form
// diverges at Tc; within 0.4 K of it the library holds the value at that
// distance, so it is finite at Tc and continuous where the hold ends, and it
// falls off away from Tc and as rho^2 below 0.6 rhoc (Tufeu et al.).
TEST(CriticalEnhancement, FluidSpecificFormsAreFiniteAndFallAway) {
    const ReferenceFluid& r123 = Fluid("R123");
    ASSERT_TRUE(r123.model.tcx.hasCritical);
    const double M123 = r123.model.molarMass;
    EXPECT_NEAR(referenceCriticalEnhancement(r123.model.tcx, r123.eos, 456.831, 550.0 / M123, 0.0), 4.86742e-3,
                1e-12);
    EXPECT_LT(referenceCriticalEnhancement(r123.model.tcx, r123.eos, 456.831 + 20.0, 550.0 / M123, 0.0), 4.86742e-3);
    EXPECT_LT(referenceCriticalEnhancement(r123.model.tcx, r123.eos, 456.831, 400.0 / M123, 0.0), 4.86742e-3);

    const ReferenceFluid& nh3 = Fluid("AMMONIA");
    ASSERT_TRUE(nh3.model.tcx.hasCritical);
    const double M = nh3.model.molarMass, Tc = 405.4, rhoc = 235.0 / M;
    auto enh = [&](double T, double rho) { return referenceCriticalEnhancement(nh3.model.tcx, nh3.eos, T, rho, 0.0); };
    // The form is kB T^2 times a function of t = |T - Tc|/Tc and rho; the
    // hold is on t.
    auto held = [&](double T, double rho) { return enh(T, rho) / (T * T); };
    for (double rr : {0.3, 0.6, 0.96, 1.0, 1.5}) {
        const double at = enh(Tc, rr * rhoc);
        EXPECT_TRUE(std::isfinite(at)) << rr;
        EXPECT_GT(at, 0.0) << rr;
        EXPECT_NEAR(held(Tc + 0.2, rr * rhoc), held(Tc, rr * rhoc), 1e-12 * held(Tc, rr * rhoc)) << rr;
        EXPECT_NEAR(held(Tc - 0.2, rr * rhoc), held(Tc, rr * rhoc), 1e-12 * held(Tc, rr * rhoc)) << rr;
        EXPECT_NEAR(held(Tc * (1.0 + 1e-3) + 1e-6, rr * rhoc), held(Tc, rr * rhoc), 1e-5 * held(Tc, rr * rhoc))
            << rr;
    }
    double previous = enh(Tc, rhoc);
    for (double dT : {1.0, 5.0, 20.0, 60.0}) {
        const double e = enh(Tc + dT, rhoc);
        EXPECT_LT(e, previous) << "Tc + " << dT;
        previous = e;
    }
    EXPECT_NEAR(enh(420.0, 0.1 * rhoc) / enh(420.0, 0.05 * rhoc), 4.0, 1e-12);
}

// ---------------------------------------------------------------------------
// Every committed reference transport file reads, with its equation of state
// and the reference fluids of its corresponding-states models.
TEST(ReferenceTransportFiles, EveryCommittedFileLoads) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(ReferenceFolder())) {
        if (e.path().extension() != ".htr") continue;
        ++files;
        ReferenceFluid f;
        std::string err;
        EXPECT_TRUE(loadReferenceFluid(ReferenceFolder(), e.path().stem().string(), f, err)) << err;
        EXPECT_EQ(f.model.name, e.path().stem().string());
        EXPECT_TRUE(f.model.eta.present || f.model.tcx.present || f.model.sigma.present) << f.model.name;
    }
    EXPECT_GE(files, 18);
}

// ---------------------------------------------------------------------------
// The reader refuses damaged files and says why.
struct ParserCase {
    const char* name;
    const char* text;
    const char* error;  // part of the expected message
};

void PrintTo(const ParserCase& c, std::ostream* os) { *os << c.name; }

#define HTR_HEAD "TRANSPORT 1\nNAME TEST\nMOLAR_MASS 0.1\n"
#define HTR_ETA "VISCOSITY key\nETA_LJ 300 5e-10\nETA_DILUTE_POWERS 1\n1e-5 0\n"
#define HTR_SIGMA "SURFACE_TENSION key\nSIGMA 370 1\n0.058 1.24\n"

const ParserCase kParserCases[] = {
    {"no header", "NAME TEST\nEND\n", "expected TRANSPORT"},
    {"unknown version", "TRANSPORT 2\nNAME TEST\nMOLAR_MASS 0.1\nEND\n", "unknown file version"},
    {"no molar mass", "TRANSPORT 1\nNAME TEST\nEND\n", "expected MOLAR_MASS"},
    {"negative molar mass", "TRANSPORT 1\nNAME TEST\nMOLAR_MASS -0.1\nEND\n", "molar mass must be positive"},
    {"unknown model", HTR_HEAD "VISCOSITY key\nETA_FRICTION_THEORY 3\nEND\n", "unknown model keyword ETA_FRICTION_THEORY"},
    {"model line before its block", HTR_HEAD "ETA_LJ 300 5e-10\nEND\n", "ETA_LJ before VISCOSITY"},
    {"count beyond any published set", HTR_HEAD "VISCOSITY key\nETA_DILUTE_POWERS 1000000\nEND\n", "bad count"},
    {"negative count", HTR_HEAD "SURFACE_TENSION key\nSIGMA 370 -1\nEND\n", "bad count"},
    {"fractional count", HTR_HEAD "SURFACE_TENSION key\nSIGMA 370 1.5\nEND\n", "bad count"},
    {"zero surface-tension terms", HTR_HEAD "SURFACE_TENSION key\nSIGMA 370 0\nEND\n", "bad count"},
    {"row too short", HTR_HEAD "SURFACE_TENSION key\nSIGMA 370 1\n0.058\nEND\n", "rows take 2 numbers, found 1"},
    {"row too long", HTR_HEAD "SURFACE_TENSION key\nSIGMA 370 1\n0.058 1.24 9\nEND\n", "rows take 2 numbers, found 3"},
    {"fewer rows than the count", HTR_HEAD "SURFACE_TENSION key\nSIGMA 370 2\n0.058 1.24\n",
     "file ends inside SIGMA"},
    {"more rows than the count", HTR_HEAD "SURFACE_TENSION key\nSIGMA 370 1\n0.058 1.24\n0.01 2\nEND\n",
     "unknown model keyword 0.01"},
    {"not a number", HTR_HEAD "SURFACE_TENSION key\nSIGMA 370 1\n0.058 x\nEND\n", "not a number: x"},
    {"not finite", HTR_HEAD "SURFACE_TENSION key\nSIGMA 370 1\n0.058 inf\nEND\n", "not a number: inf"},
    {"keyword twice", HTR_HEAD HTR_SIGMA "SIGMA 370 1\n0.058 1.24\nEND\n", "SIGMA given twice"},
    {"no END", HTR_HEAD HTR_SIGMA, "file ends before END"},
    {"text after END", HTR_HEAD HTR_SIGMA "END\nSIGMA 1 1\n", "text after END"},
    {"viscosity without dilute gas", HTR_HEAD "VISCOSITY key\nETA_LJ 300 5e-10\nEND\n",
     "VISCOSITY without a dilute-gas model"},
    {"two dilute-gas models", HTR_HEAD HTR_ETA "ETA_DILUTE_KINETIC\nEND\n", "more than one dilute-gas"},
    {"kinetic theory without Lennard-Jones", HTR_HEAD "VISCOSITY key\nETA_DILUTE_KINETIC\nEND\n", "needs ETA_LJ"},
    {"free-volume term without delta0", HTR_HEAD HTR_ETA "ETA_MBH 370 5000 0 1 0 0\n1e-4 0 0\nEND\n",
     "needs delta0 terms"},
    {"conductivity without residual",
     HTR_HEAD "CONDUCTIVITY key\nTCX_DILUTE_RATIO 1 1 1\n0.01 0\n1 0\nEND\n", "needs TCX_DILUTE_RATIO and TCX_RESIDUAL_POLY"},
    {"crossover constants not positive",
     HTR_HEAD "CONDUCTIVITY key\nTCX_CRITICAL_OS 1.03 1.239 0 1.94e-10 2e9 0.63 0\nEND\n", "must be positive"},
    {"corresponding states over itself", HTR_HEAD HTR_ETA "CONDUCTIVITY key\nTCX_ECS TEST 300 5e-10 5000 1 1\n1 0\n1e-3 0\nEND\n",
     "cannot be its own reference"},
    {"corresponding states mixed with own terms",
     HTR_HEAD "CONDUCTIVITY key\nTCX_ECS R134A 300 5e-10 5000 1 1\n1 0\n1e-3 0\nTCX_RESIDUAL_POLY 1 500 0\nEND\n",
     "takes the place"},
    {"factor with a fractional exponent", HTR_HEAD "VISCOSITY key\nETA_DILUTE_RATIO 647 1 1\n1e-4 0.5\n1 0\n"
     "ETA_EXP_FACTOR 647 322 1\n0.5 1.5 0\nEND\n", "exponents must be whole numbers"},
    {"factor with additive terms", HTR_HEAD HTR_ETA "ETA_EXP_FACTOR 647 322 1\n0.5 1 0\n"
     "ETA_MBH 370 5000 1 0 0 0\n1e-6 0 1 0 1\nEND\n", "excludes the additive"},
    {"two higher-density forms", HTR_HEAD HTR_ETA "ETA_MBH 370 5000 1 0 0 0\n1e-6 0 1 0 1\n"
     "ETA_TRIPLE 216 1178 0.36 0.12 8\nEND\n", "exclude each other"},
    {"blend fractions not summing to one", HTR_HEAD HTR_SIGMA "BLEND 2\nR32 0.5\nR125 0.4\nEND\n", "do not sum to 1"},
    {"blend component twice", HTR_HEAD HTR_SIGMA "BLEND 2\nR32 0.5\nR32 0.5\nEND\n", "names R32 twice"},
    {"blend of one component", HTR_HEAD HTR_SIGMA "BLEND 1\nR32 1\nEND\n", "bad count"},
    {"Chung dilute gas with Lennard-Jones parameters",
     HTR_HEAD "VISCOSITY key\nETA_LJ 300 5e-10\nETA_DILUTE_CHUNG 350 8000\nEND\n", "exclude each other"},
    {"Lennard-Jones parameters after the Chung dilute gas",
     HTR_HEAD "VISCOSITY key\nETA_DILUTE_CHUNG 350 8000\nETA_LJ 300 5e-10\nEND\n", "exclude each other"},
    {"entropy scaling with a positive critical value",
     HTR_HEAD "VISCOSITY key\nETA_DILUTE_CHUNG 350 8000\nETA_ENTROPY_SCALING 0.8 1e5 2 1 1\n1.2 1\n0.6 0\nEND\n",
     "must be negative"},
    {"entropy scaling without liquid terms",
     HTR_HEAD "VISCOSITY key\nETA_DILUTE_CHUNG 350 8000\nETA_ENTROPY_SCALING 0.8 -1e5 2 1 0\n1.2 1\nEND\n",
     "bad count of ETA_ENTROPY_SCALING liquid terms"},
    {"entropy scaling with fewer rows than its counts",
     HTR_HEAD "VISCOSITY key\nETA_DILUTE_CHUNG 350 8000\nETA_ENTROPY_SCALING 0.8 -1e5 2 2 1\n1.2 1\n0.6 0\nEND\n",
     "rows take 2 numbers, found 1"},
    {"entropy scaling with a step at the crossover",
     HTR_HEAD "VISCOSITY key\nETA_DILUTE_CHUNG 350 8000\nETA_ENTROPY_SCALING 0.8 -1e5 2 1 1\n1.2 1\n0.6 0\nEND\n",
     "do not meet at the crossover"},
    {"entropy scaling with additive terms",
     HTR_HEAD "VISCOSITY key\nETA_DILUTE_CHUNG 350 8000\nETA_ENTROPY_SCALING 0.8 -1e5 2 1 1\n1.2 1\n2.4 0\n"
     "ETA_MBH 370 5000 1 0 0 0\n1e-6 0 1 0 1\nEND\n", "excludes the other density dependences"},
    {"two critical enhancements",
     HTR_HEAD "CONDUCTIVITY key\nTCX_CRITICAL_BUMP 5e-3 456 550 -100 4 -7 2\n"
     "TCX_CRITICAL_OS 1.03 1.239 0.0496 1.94e-10 2e9 0.63 0\nEND\n", "more than one critical enhancement"},
    {"bump with a fractional exponent",
     HTR_HEAD "CONDUCTIVITY key\nTCX_CRITICAL_BUMP 5e-3 456 550 -100 4.5 -7 2\nEND\n", "whole numbers"},
    {"isochore form with a short amplitude row",
     HTR_HEAD "CONDUCTIVITY key\nTCX_CRITICAL_ISOCHORE 405 235\n1.2 0.63 1.24 0.5 1.34e-10 1 1.43\n"
     "2.6e-5 1.6e-5 2.18e5 1.2e4 17.8\n0.61 16.5 36 0.6 0.96\nEND\n", "rows take 8 numbers, found 7"},
    {"isochore form cut short",
     HTR_HEAD "CONDUCTIVITY key\nTCX_CRITICAL_ISOCHORE 405 235\n1.2 0.63 1.24 0.5 1.34e-10 1 1.43 4.2e-9\n"
     "2.6e-5 1.6e-5 2.18e5 1.2e4 17.8\n", "file ends inside TCX_CRITICAL_ISOCHORE width"},
    {"isochore form with no background viscosity",
     HTR_HEAD "CONDUCTIVITY key\nTCX_CRITICAL_ISOCHORE 405 235\n1.2 0.63 1.24 0.5 1.34e-10 1 1.43 4.2e-9\n"
     "0 1.6e-5 2.18e5 1.2e4 17.8\n0.61 16.5 36 0.6 0.96\nEND\n", "background viscosity must be positive"},
};

class ReferenceTransportReader : public ::testing::TestWithParam<ParserCase> {};

TEST_P(ReferenceTransportReader, RefusesWithTheReason) {
    const ParserCase& c = GetParam();
    std::istringstream in(c.text);
    ReferenceTransport m;
    std::string err;
    EXPECT_FALSE(readReferenceTransport(in, m, err));
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_EQ(err.rfind("line ", 0), 0u) << err;
}

INSTANTIATE_TEST_SUITE_P(Damaged, ReferenceTransportReader, ::testing::ValuesIn(kParserCases),
                         miratest::NameFrom<&ParserCase::name>{});

TEST(ReferenceTransportReader, ReadsAWindowsFileWithComments) {
    std::istringstream in("# a comment\r\n" HTR_HEAD "\r\n" HTR_SIGMA "END\r\n");
    ReferenceTransport m;
    std::string err;
    ASSERT_TRUE(readReferenceTransport(in, m, err)) << err;
    ASSERT_TRUE(m.sigma.present);
    // sigma = 0.058 (1 - 300/370)^1.24
    EXPECT_NEAR(referenceSurfaceTension(m.sigma, 300.0), 0.058 * std::pow(70.0 / 370.0, 1.24), 1e-15);
    EXPECT_EQ(referenceSurfaceTension(m.sigma, 370.0), 0.0);
}

// ---------------------------------------------------------------------------
// Routing through the library's entry points.

using refpropcalls::SetupMix;
using refpropcalls::SetupPure;
using refpropcalls::Status;

struct Transport {
    double eta = 0, tcx = 0, sigma = 0;
    int ierr = 0;
};

// TRNPRP at (T, rho [kg/m3]) and SURFT at T for the set-up fluid.
Transport AtMassDensity(double T, double rhoMass, double* z) {
    double wm = 0;
    WMOLdll(z, &wm);
    double t = T, D = rhoMass / wm;
    Transport r;
    Status st;
    TRNPRPdll(&t, &D, z, &r.eta, &r.tcx, &st.ierr, st.herr, RP_ERROR_LENGTH);
    r.ierr = st.ierr;
    SURFTdll(&t, &D, z, &r.sigma, &st.ierr, st.herr, RP_ERROR_LENGTH);
    r.ierr = std::max(r.ierr, st.ierr);
    return r;
}

// A pure fluid with a reference file gets its published correlations,
// whatever their family, from the saturated states of the reference tables:
// R134a at 0 C (Huber-IECR-2003, McLinden-IJR-2000, Mulero-JPCRD-2012), R32
// at 0 C (Bell-PURDUE-2016-ETA, Huber-IECR-2003, Mulero-JPCRD-2012) and
// ammonia vapour at 110 C (Fenghour-JPCRD-1995, Tufeu-BBPC-1984,
// Mulero-JPCRD-2012).
TEST(ReferenceRouting, PureFluidGetsItsPublishedCorrelations) {
    struct Case {
        const char* file;
        double T, rho;           // K, kg/m3
        double eta, tcx, sigma;  // uPa s, W/(m K), N/m
    };
    const Case cases[] = {
        {"R134A.fld", 273.15, 1294.777, 266.5286, 0.09201469, 0.01142746},
        {"R32.fld", 273.15, 1055.258, 152.4306, 0.1545685, 0.01097883},
        {"AMMONIA.fld", 383.15, 73.48069, 14.41704, 0.05829554, 0.003058168},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetupPure(c.file), 0) << c.file;
        double z[RP_MAX_COMPONENTS] = {1.0};
        const Transport r = AtMassDensity(c.T, c.rho, z);
        ASSERT_EQ(r.ierr, 0) << c.file;
        EXPECT_LT(Rel(r.eta, c.eta), 2e-5) << c.file << ": " << r.eta;
        EXPECT_LT(Rel(r.tcx, c.tcx), 2e-5) << c.file << ": " << r.tcx;
        EXPECT_LT(Rel(r.sigma, c.sigma), 2e-5) << c.file << ": " << r.sigma;
    }
}

// A blend at its standard composition gets its pseudo-pure correlations
// (R410A at 0 C, R410A-pseudo.saturation.tsv: Geller-PURDUE-2000,
// Geller-IJT-2001, Okada-IJT-1999), the saturated liquid and vapour alike.
TEST(ReferenceRouting, BlendAtItsStandardCompositionGetsThePseudoPureCorrelations) {
    std::vector<double> z;
    ASSERT_EQ(SetupMix("R410A", z), 0);
    const Transport l = AtMassDensity(273.15, 1169.946, z.data());
    ASSERT_EQ(l.ierr, 0);
    EXPECT_LT(Rel(l.eta, 164.7293), 2e-5);
    EXPECT_LT(Rel(l.tcx, 0.1034321), 2e-5);
    EXPECT_LT(Rel(l.sigma, 0.008778031), 2e-5);
    const Transport v = AtMassDensity(273.15, 30.5746, z.data());
    ASSERT_EQ(v.ierr, 0);
    EXPECT_LT(Rel(v.eta, 12.03002), 2e-5);
    EXPECT_LT(Rel(v.tcx, 0.01245455), 2e-5);
}

// The library's fitted fluids and their transport components; comps point
// into fluids, so both belong to the caller.
void CubicFluids(const std::vector<std::string>& names, std::vector<PureFluid>& fluids,
                 std::vector<TransportComponent>& comps) {
    fluids.clear();
    for (const auto& n : names) fluids.push_back(ReadFluidFile(kBin + "/fluids/" + n + ".fld"));
    comps.clear();
    for (const auto& f : fluids) {
        TransportComponent c;
        c.M = f.M, c.Tc = f.Tc, c.Pc = f.Pc, c.rhoc = f.rhoc, c.omega = f.omega;
        comps.push_back(c);
    }
    for (std::size_t i = 0; i < fluids.size(); ++i) comps[i].params = &fluids[i].transport;
}

// A blend without a pseudo-pure correlation is the fitted mixture model
// corrected by its components' reference ratios, so at a pure composition
// it is exactly that component's correlation (R1234yf at 0 C,
// R1234yf.saturation.tsv: Perkins-JCED-2011, Bell-PURDUE-2016-ETA), and a
// component without a reference conductivity (DME) leaves the fitted
// conductivity as it is.
TEST(ReferenceRouting, BlendCorrectionIsExactAtAPureComposition) {
    std::vector<PureFluid> fluids;
    std::vector<TransportComponent> comps;
    CubicFluids({"R32", "R1234YF"}, fluids, comps);
    const double T = 273.15, rho = 1176.117 / 114.042;  // mol/L
    double cp = 0, h = 0, s = 0;
    fluids[1].IdealGas(T, cp, h, s);
    const TransportResult r =
        ComputeTransportWithReference(ReferenceFolder(), fluids, comps, {0.0, 1.0}, T, rho, cp);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_LT(Rel(r.tcx, 0.07144956), 1e-4);
    EXPECT_LT(Rel(r.eta, 197.964), 1e-4);  // uPa s

    fluids[0].IdealGas(T, cp, h, s);
    const double rho32 = 1055.258 / 52.024;
    const TransportResult mixed =
        ComputeTransportWithReference(ReferenceFolder(), fluids, comps, {1.0, 0.0}, T, rho32, cp);
    ASSERT_EQ(mixed.ierr, 0) << mixed.herr;
    // R32's viscosity is its entropy-scaled correlation
    // (Bell-PURDUE-2016-ETA), its conductivity the corresponding-states one
    // over propane (Huber-IECR-2003), R32.saturation.tsv.
    EXPECT_LT(Rel(mixed.eta, 152.4306), 1e-4);
    EXPECT_LT(Rel(mixed.tcx, 0.1545685), 2e-3);

    CubicFluids({"DME", "R32"}, fluids, comps);
    fluids[0].IdealGas(T, cp, h, s);
    const double rhoDme = 699.9821 / 46.06844;
    const TransportResult dme =
        ComputeTransportWithReference(ReferenceFolder(), fluids, comps, {1.0, 0.0}, T, rhoDme, cp);
    const TransportResult fitted = ComputeTransport(comps, {1.0, 0.0}, T, rhoDme, cp);
    ASSERT_EQ(dme.ierr, 0) << dme.herr;
    EXPECT_NEAR(dme.tcx, fitted.tcx, 1e-9 * fitted.tcx);
    EXPECT_LT(Rel(dme.eta, 159.9912), 1e-4);  // Meng-JCED-2012, RE170.saturation.tsv
}

class TempFolder {
public:
    TempFolder() : path_(fs::temp_directory_path() / ("mira_htr_" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A reference file that cannot be used is an error, never a silent return
// to the fitted model: a damaged file, and a corresponding-states model whose
// reference fluid is missing.
TEST(ReferenceRouting, UnusableReferenceFileIsAnError) {
    struct Case {
        const char* name;
        const char* fluid;
        const char* error;
    };
    const Case cases[] = {
        {"damaged R134A.htr", "R134A", "R134A.htr"},
        {"R143A without its reference fluid", "R143A", "reference fluid R134A"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string name = c.fluid;
        if (name == "R134A")
            std::ofstream(dir.path() / "R134A.htr") << "TRANSPORT 1\nNAME R134A\nMOLAR_MASS 0.102\nSIGMA 1 1\n";
        else
            fs::copy_file(ReferenceFolder() / (name + ".htr"), dir.path() / (name + ".htr"));
        fs::copy_file(ReferenceFolder() / (name + ".hfe"), dir.path() / (name + ".hfe"));
        std::vector<PureFluid> fluids;
        std::vector<TransportComponent> comps;
        CubicFluids({name}, fluids, comps);
        const TransportResult r = ComputeTransportWithReference(dir.path(), fluids, comps, {1.0}, 273.15, 10.0, 80.0);
        EXPECT_GT(r.ierr, 0) << c.name;
        EXPECT_NE(r.herr.find(c.error), std::string::npos) << c.name << ": " << r.herr;
        const SurfaceTensionResult s = ComputeSurfaceTensionWithReference(dir.path(), fluids, comps, {1.0}, 273.15);
        EXPECT_GT(s.ierr, 0) << c.name;
    }
}

// A density beyond the close-packed limit of a free-volume viscosity term
// has no viscosity: a failed status, not a number.
TEST(ReferenceRouting, DensityBeyondTheViscosityCorrelationIsRefused) {
    ASSERT_EQ(SetupPure("R134A.fld"), 0);
    double z[RP_MAX_COMPONENTS] = {1.0};
    const ReferenceFluid& f = Fluid("R134A");
    // delta0 of R134a's free-volume term at 273.15 K in its reduced density.
    const double Tr = f.model.eta.mbhTr / 273.15;
    const double delta0 = 3.163695636 / (1.0 - 0.0890173375 / Tr + 0.100035295 / (Tr * Tr));
    const double rhoMass = 1.01 * delta0 * f.model.eta.mbhRhor * f.model.molarMass;
    double wm = 0;
    WMOLdll(z, &wm);
    double t = 273.15, D = rhoMass / wm, eta = -1, tcx = -1;
    Status st;
    TRNPRPdll(&t, &D, z, &eta, &tcx, &st.ierr, st.herr, RP_ERROR_LENGTH);
    EXPECT_GT(st.ierr, 0);
    EXPECT_NE(std::string(st.herr).find("outside the range"), std::string::npos) << st.herr;
    EXPECT_EQ(eta, 0.0);
}

}  // namespace
