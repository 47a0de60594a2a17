// Transport properties and surface tension of the property library: published
// saturation values of five fluids, the transport lines of the fluid files,
// refusal of bad input, and the mixing rules.

#include "platform/refprop/Transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using rplib::ComputeSurfaceTension;
using rplib::ComputeTransport;
using rplib::ParseTransportLine;
using rplib::TransportComponent;
using rplib::TransportParams;

// The committed transport files of the library's fluids.
std::filesystem::path FluidFolder() {
    return std::filesystem::path(MIRA_FIXTURES_DIR) / ".." / ".." / "platform" / "refprop" / "fluids";
}

TransportParams LoadParams(const std::string& name) {
    TransportParams p;
    std::ifstream in(FluidFolder() / (name + ".trn"));
    EXPECT_TRUE(in.good()) << "missing transport file of " << name;
    std::string line;
    while (std::getline(in, line)) EXPECT_TRUE(ParseTransportLine(p, line)) << line;
    EXPECT_EQ(p.ierr, 0) << p.herr;
    return p;
}

// Critical constants of the reference equations of state: M [g/mol], Tc [K],
// Pc [kPa], rhoc [kg/m3], acentric factor.
struct Constants {
    double M, Tc, Pc, rhoc, omega;
};
const std::map<std::string, Constants> kConstants = {
    {"R134A", {102.032, 374.21, 4059.3, 511.9, 0.3268}},
    {"PROPANE", {44.096, 369.89, 4251.2, 220.5, 0.1521}},
    {"CO2", {44.010, 304.13, 7377.3, 467.6, 0.2239}},
    {"WATER", {18.015, 647.10, 22064.0, 322.0, 0.3443}},
    {"AMMONIA", {17.031, 405.56, 11363.4, 233.25, 0.2557}},
    {"R32", {52.024, 351.26, 5782.0, 424.0, 0.2769}},
    {"R125", {120.021, 339.17, 3617.7, 573.6, 0.3052}},
};

struct Fluid {
    TransportParams params;
    TransportComponent comp;
};

const Fluid& GetFluid(const std::string& name) {
    static std::map<std::string, Fluid> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        it = cache.emplace(name, Fluid{LoadParams(name), {}}).first;
        const Constants& c = kConstants.at(name);
        TransportComponent& comp = it->second.comp;
        comp.params = &it->second.params;
        comp.M = c.M;
        comp.Tc = c.Tc;
        comp.Pc = c.Pc;
        comp.rhoc = c.rhoc / c.M;
        comp.omega = c.omega;
    }
    return it->second;
}

// Saturated liquid and vapour (NIST reference formulations): T [K], densities
// [kg/m3], ideal-gas cp [kJ/kg K], viscosity [uPa s], conductivity [W/m K],
// surface tension [N/m].
struct SatCase {
    const char* fluid;
    double T, rhoL, rhoV, cp0, muL, muV, kL, kV, sigma;
};
const SatCase kSaturation[] = {
    {"R134A", 273.15, 1294.78, 14.428, 0.7880, 266.53, 10.726, 0.092015, 0.011514, 0.011427},
    {"R134A", 298.15, 1206.71, 32.350, 0.8334, 194.89, 11.693, 0.081137, 0.013826, 0.0080312},
    {"R134A", 313.15, 1146.74, 50.085, 0.8598, 161.45, 12.373, 0.074719, 0.015448, 0.0061149},
    {"PROPANE", 273.15, 528.594, 10.3505, 1.5547, 125.59, 7.4473, 0.10617, 0.015742, 0.010131},
    {"PROPANE", 298.15, 492.363, 20.6179, 1.6632, 97.132, 8.2700, 0.093864, 0.018961, 0.0070236},
    {"PROPANE", 313.15, 467.461, 30.1647, 1.7303, 82.844, 8.8915, 0.087041, 0.021434, 0.0052621},
    {"CO2", 253.15, 1031.66, 51.6995, 0.7951, 139.69, 12.932, 0.13281, 0.015501, 0.0083732},
    {"CO2", 273.15, 927.432, 97.6473, 0.8172, 100.40, 14.561, 0.10915, 0.020401, 0.0044835},
    {"WATER", 278.16, 999.917, 0.0068067, 1.8599, 1517.8, 9.0905, 0.56775, 0.017084, 0.075007},
    {"WATER", 298.16, 997.001, 0.0230878, 1.8644, 889.83, 9.7012, 0.60648, 0.018434, 0.072054},
    {"WATER", 313.16, 992.171, 0.0512680, 1.8685, 652.59, 10.185, 0.62845, 0.019510, 0.069678},
    {"AMMONIA", 273.15, 638.638, 3.45601, 2.0491, 170.16, 9.0559, 0.55935, 0.023365, 0.026295},
    {"AMMONIA", 298.15, 602.960, 7.80093, 2.0869, 131.84, 9.8348, 0.48590, 0.026158, 0.020486},
    {"AMMONIA", 313.15, 579.610, 12.0238, 2.1119, 114.15, 10.326, 0.44384, 0.028377, 0.017092},
};

TEST(TransportTest, SaturatedStatesMatchPublishedValuesWithinTenPercent) {
    constexpr double kTol = 0.10;
    for (const SatCase& c : kSaturation) {
        SCOPED_TRACE(std::string(c.fluid) + " at " + std::to_string(c.T) + " K");
        const Fluid& f = GetFluid(c.fluid);
        const double M = f.comp.M;
        const auto liq = ComputeTransport({f.comp}, {1.0}, c.T, c.rhoL / M, c.cp0 * M);
        const auto vap = ComputeTransport({f.comp}, {1.0}, c.T, c.rhoV / M, c.cp0 * M);
        const auto st = ComputeSurfaceTension({f.comp}, {1.0}, c.T);
        ASSERT_EQ(liq.ierr, 0) << liq.herr;
        ASSERT_EQ(vap.ierr, 0) << vap.herr;
        ASSERT_EQ(st.ierr, 0) << st.herr;
        EXPECT_NEAR(liq.eta / c.muL, 1.0, kTol) << "liquid viscosity " << liq.eta;
        EXPECT_NEAR(vap.eta / c.muV, 1.0, kTol) << "vapour viscosity " << vap.eta;
        EXPECT_NEAR(liq.tcx / c.kL, 1.0, kTol) << "liquid conductivity " << liq.tcx;
        EXPECT_NEAR(vap.tcx / c.kV, 1.0, kTol) << "vapour conductivity " << vap.tcx;
        EXPECT_NEAR(st.sigma / c.sigma, 1.0, kTol) << "surface tension " << st.sigma;
    }
}

TEST(TransportTest, EveryCommittedFluidFileParsesAndGivesPlausibleValues) {
    const char* names[] = {"R22",     "R32",     "R123",     "R125",   "R134A", "R143A", "R152A",
                           "PROPANE", "ISOBUTAN", "CO2",     "AMMONIA", "WATER", "R1234YF",
                           "R1234ZE", "R1233ZDE", "DME",     "R410A",  "R404A", "R407C", "R507A"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const TransportParams p = LoadParams(name);
        // The file brings its own reducing constants; the component's are a
        // fall-back that the file overrides.
        TransportComponent c;
        c.params = &p;
        c.M = 100.0;
        c.Tc = 350.0;
        c.Pc = 4000.0;
        c.rhoc = 5.0;
        c.omega = 0.3;
        const auto gas = ComputeTransport({c}, {1.0}, 300.0, 0.01, 80.0);
        ASSERT_EQ(gas.ierr, 0) << gas.herr;
        EXPECT_GT(gas.eta, 3.0);
        EXPECT_LT(gas.eta, 30.0);
        EXPECT_GT(gas.tcx, 0.003);
        EXPECT_LT(gas.tcx, 0.06);
        const auto st = ComputeSurfaceTension({c}, {1.0}, 250.0);
        ASSERT_EQ(st.ierr, 0) << st.herr;
        EXPECT_GT(st.sigma, 0.003);
        EXPECT_LT(st.sigma, 0.1);
    }
}

// Outside the range the corrections were fitted over they are held at their
// edge values, so states far from saturation stay physical: finite, positive,
// and along a supercritical isotherm viscosity and conductivity grow with
// density once the dense-fluid contribution dominates, as they do in every
// real fluid (in the dilute gas the first density correction of viscosity
// may have either sign, so there only a weak dependence is asked for).
TEST(TransportTest, StatesBeyondTheFittedRangeStayPhysical) {
    const char* names[] = {"R134A", "PROPANE", "CO2", "WATER", "AMMONIA", "R32", "R125"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Fluid& f = GetFluid(name);
        const double Tc = f.comp.Tc, rhoc = f.comp.rhoc, cp0 = 10.0 * 8.314;
        for (double tr : {1.05, 1.3, 2.0}) {
            const auto dilute = ComputeTransport({f.comp}, {1.0}, tr * Tc, 0.0, cp0);
            ASSERT_EQ(dilute.ierr, 0) << dilute.herr;
            double prevEta = 0.0, prevTcx = dilute.tcx;
            for (int j = 1; j <= 20; ++j) {
                const double d = 0.1 * j;  // up to twice the critical density
                SCOPED_TRACE("Tr " + std::to_string(tr) + " rho/rhoc " + std::to_string(d));
                const auto r = ComputeTransport({f.comp}, {1.0}, tr * Tc, d * rhoc, cp0);
                ASSERT_EQ(r.ierr, 0) << r.herr;
                EXPECT_TRUE(std::isfinite(r.eta) && std::isfinite(r.tcx));
                if (d < 0.35) {
                    EXPECT_GT(r.eta, 0.97 * dilute.eta);
                    EXPECT_LT(r.eta, 1.25 * dilute.eta);
                } else {
                    EXPECT_GT(r.eta, prevEta);
                }
                EXPECT_GT(r.tcx, prevTcx);
                prevEta = r.eta;
                prevTcx = r.tcx;
            }
        }
        // Dilute gas far above and a dense liquid far below the fitted range.
        const auto hot = ComputeTransport({f.comp}, {1.0}, 3.0 * Tc, 0.001 * rhoc, cp0);
        const auto cold = ComputeTransport({f.comp}, {1.0}, 0.4 * Tc, 3.0 * rhoc, cp0);
        ASSERT_EQ(hot.ierr, 0) << hot.herr;
        ASSERT_EQ(cold.ierr, 0) << cold.herr;
        EXPECT_GT(cold.eta, 10.0 * hot.eta / 3.0);
        EXPECT_GT(cold.tcx, hot.tcx);
    }
}

TEST(TransportTest, ParsesTransportLines) {
    TransportParams p;
    EXPECT_FALSE(ParseTransportLine(p, "TC 374.21"));
    EXPECT_FALSE(ParseTransportLine(p, ""));
    EXPECT_FALSE(ParseTransportLine(p, "  # TRN in a comment"));
    EXPECT_TRUE(ParseTransportLine(p, "TRN ! a comment line"));
    EXPECT_TRUE(ParseTransportLine(p, "TRN CRIT 374.21 5.0175 0.3268 ! Tc rhoc omega\r"));
    EXPECT_TRUE(ParseTransportLine(p, "trn dipole 2.058"));
    EXPECT_TRUE(ParseTransportLine(p, "TRNSTN 0.0578 1.24   # compact keyword"));
    EXPECT_TRUE(ParseTransportLine(p, "TRN ETA 0.6 1.0 3.0 1 2 0.1 -0.05"));
    EXPECT_EQ(p.ierr, 0) << p.herr;
    ASSERT_EQ(p.entries.size(), 4u);
    EXPECT_EQ(p.entries[0].first, "CRIT");
    EXPECT_EQ(p.entries[0].second, (std::vector<double>{374.21, 5.0175, 0.3268}));
    EXPECT_EQ(p.entries[1].first, "DIPOLE");
    EXPECT_EQ(p.entries[2].first, "STN");
    EXPECT_EQ(p.entries[2].second, (std::vector<double>{0.0578, 1.24}));
    EXPECT_EQ(p.entries[3].second.size(), 7u);
}

TEST(TransportTest, RejectsMalformedTransportLines) {
    const char* bad[] = {
        "TRN CRIT 374.21 5.0",                 // too few numbers
        "TRN CRIT 374.21 abc 0.3",             // not a number
        "TRN CRIT 374.21 5.0 0.3 extra",       // trailing junk
        "TRN CRIT -374.21 5.0 0.3",            // negative Tc
        "TRN DIPOLE",                          // no value
        "TRN KAPPA 3",                         // out of range
        "TRN STN 0.05",                        // sigma0 without exponent
        "TRN STN 0.05 -1.2",                   // negative exponent
        "TRN ETA 0.6 1.0 3.0 2 2 0.1 0.2 0.3", // three of four coefficients
        "TRN ETA 0.6 1.0 3.0 1000000000 1 0.1",// absurd term count
        "TRN ETA 0.6 1.0 3.0 1.5 2 0.1 0.2",   // fractional term count
        "TRN TCX 1.0 0.6 3.0 1 1 0.1",         // inverted range
        "TRN ETA 0.6 1.0 3.0 1 1 nan",         // non-finite coefficient
        "TRN VISCO 1 2 3",                     // unknown keyword
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        TransportParams p;
        EXPECT_TRUE(ParseTransportLine(p, line));  // consumed ...
        EXPECT_NE(p.ierr, 0);                      // ... but flagged
        EXPECT_NE(p.herr.find("TRN"), std::string::npos) << p.herr;
        EXPECT_TRUE(p.entries.empty());
    }
    TransportParams twice;
    ParseTransportLine(twice, "TRN DIPOLE 1.0");
    ParseTransportLine(twice, "TRN DIPOLE 2.0");
    EXPECT_NE(twice.ierr, 0);
    EXPECT_NE(twice.herr.find("twice"), std::string::npos) << twice.herr;
}

TEST(TransportTest, RefusesDamagedParametersAndBadStates) {
    const Fluid& r134a = GetFluid("R134A");
    const TransportComponent good = r134a.comp;
    const double rhoL = 1206.71 / good.M, cp0 = 0.8334 * good.M;

    TransportParams flagged;
    ParseTransportLine(flagged, "TRN STN 0.05");
    TransportComponent damaged = good;
    damaged.params = &flagged;
    EXPECT_NE(ComputeTransport({damaged}, {1.0}, 298.15, rhoL, cp0).ierr, 0);
    EXPECT_NE(ComputeSurfaceTension({damaged}, {1.0}, 298.15).ierr, 0);

    // Entries built by hand are checked as well as parsed ones.
    TransportParams handMade;
    handMade.entries.push_back({"ETA", {0.6, 1.0, 3.0, 4, 4, 0.1}});
    handMade.entries.push_back({"STN", {0.05}});
    TransportComponent short_ = good;
    short_.params = &handMade;
    EXPECT_NE(ComputeTransport({short_}, {1.0}, 298.15, rhoL, cp0).ierr, 0);
    EXPECT_NE(ComputeSurfaceTension({short_}, {1.0}, 298.15).ierr, 0);

    TransportComponent noTc = good;
    noTc.params = nullptr;
    noTc.Tc = 0.0;
    struct StateCase {
        const char* what;
        std::vector<TransportComponent> comps;
        std::vector<double> x;
        double T, rho, cp0;
    };
    const StateCase cases[] = {
        {"no components", {}, {}, 298.15, rhoL, cp0},
        {"composition size", {good}, {0.5, 0.5}, 298.15, rhoL, cp0},
        {"fractions sum", {good, good}, {0.5, 0.4}, 298.15, rhoL, cp0},
        {"negative fraction", {good, good}, {1.5, -0.5}, 298.15, rhoL, cp0},
        {"zero temperature", {good}, {1.0}, 0.0, rhoL, cp0},
        {"NaN temperature", {good}, {1.0}, std::nan(""), rhoL, cp0},
        {"negative density", {good}, {1.0}, 298.15, -1.0, cp0},
        {"infinite density", {good}, {1.0}, 298.15, INFINITY, cp0},
        {"density beyond packing", {good}, {1.0}, 298.15, 50.0, cp0},
        {"cp0 below R", {good}, {1.0}, 298.15, rhoL, 5.0},
        {"missing Tc", {noTc}, {1.0}, 298.15, rhoL, cp0},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = ComputeTransport(c.comps, c.x, c.T, c.rho, c.cp0);
        EXPECT_NE(r.ierr, 0);
        EXPECT_FALSE(r.herr.empty());
        EXPECT_EQ(r.eta, 0.0);
        if (c.comps.empty() || c.x.size() != c.comps.size() || !std::isfinite(c.T) || c.T <= 0) {
            EXPECT_NE(ComputeSurfaceTension(c.comps, c.x, c.T).ierr, 0);
        }
    }

    // Zero density (the dilute-gas limit) is a state, not an error; above
    // the critical temperature there is no interface, and no tension.
    const auto dilute = ComputeTransport({good}, {1.0}, 298.15, 0.0, cp0);
    EXPECT_EQ(dilute.ierr, 0) << dilute.herr;
    EXPECT_GT(dilute.eta, 5.0);
    const auto above = ComputeSurfaceTension({good}, {1.0}, 400.0);
    EXPECT_EQ(above.ierr, 0);
    EXPECT_EQ(above.sigma, 0.0);
}

// R32/R125 as in R410A (50/50 by mass, x_R32 = 0.6976) at 0 C.
struct Blend {
    double T = 273.15;
    double rhoL32 = 1055.26, rhoL125 = 1319.82;  // saturated liquids [kg/m3]
    double cp0_32 = 0.7901, cp0_125 = 0.7461;     // ideal-gas cp [kJ/kg K]
};

TEST(TransportTest, BinaryAtPureCompositionIsThePureFluid) {
    const Blend b;
    const Fluid& r32 = GetFluid("R32");
    const Fluid& r125 = GetFluid("R125");
    const double rho = b.rhoL32 / r32.comp.M, cp0 = b.cp0_32 * r32.comp.M;
    const auto pure = ComputeTransport({r32.comp}, {1.0}, b.T, rho, cp0);
    const auto both = ComputeTransport({r32.comp, r125.comp}, {1.0, 0.0}, b.T, rho, cp0);
    const auto swapped = ComputeTransport({r125.comp, r32.comp}, {0.0, 1.0}, b.T, rho, cp0);
    ASSERT_EQ(pure.ierr, 0) << pure.herr;
    EXPECT_DOUBLE_EQ(both.eta, pure.eta);
    EXPECT_DOUBLE_EQ(both.tcx, pure.tcx);
    EXPECT_DOUBLE_EQ(swapped.eta, pure.eta);
    EXPECT_DOUBLE_EQ(swapped.tcx, pure.tcx);
    const auto sPure = ComputeSurfaceTension({r32.comp}, {1.0}, b.T);
    const auto sBoth = ComputeSurfaceTension({r32.comp, r125.comp}, {1.0, 0.0}, b.T);
    EXPECT_DOUBLE_EQ(sBoth.sigma, sPure.sigma);
    // A trace of the second component changes the result by a trace only.
    const auto trace = ComputeTransport({r32.comp, r125.comp}, {1.0 - 1e-9, 1e-9}, b.T, rho, cp0);
    EXPECT_NEAR(trace.eta / pure.eta, 1.0, 1e-6);
    EXPECT_NEAR(trace.tcx / pure.tcx, 1.0, 1e-6);
}

TEST(TransportTest, BinaryIsContinuousInCompositionAndStaysNearItsComponents) {
    const Blend b;
    const Fluid& r32 = GetFluid("R32");
    const Fluid& r125 = GetFluid("R125");
    const double M32 = r32.comp.M, M125 = r125.comp.M;
    // Liquid of ideal mixing: molar volumes add.
    auto state = [&](double x32, double& rho, double& cp0) {
        const double v = x32 * M32 / b.rhoL32 + (1.0 - x32) * M125 / b.rhoL125;  // L/mol
        rho = 1.0 / v;
        cp0 = x32 * b.cp0_32 * M32 + (1.0 - x32) * b.cp0_125 * M125;
    };
    double rho0, cp00, rho1, cp01;
    state(0.0, rho0, cp00);
    state(1.0, rho1, cp01);
    const auto p125 = ComputeTransport({r125.comp}, {1.0}, b.T, rho0, cp00);
    const auto p32 = ComputeTransport({r32.comp}, {1.0}, b.T, rho1, cp01);
    const double s125 = ComputeSurfaceTension({r125.comp}, {1.0}, b.T).sigma;
    const double s32 = ComputeSurfaceTension({r32.comp}, {1.0}, b.T).sigma;
    ASSERT_EQ(p125.ierr, 0);
    ASSERT_EQ(p32.ierr, 0);

    const double etaSpan = std::fabs(p32.eta - p125.eta), tcxSpan = std::fabs(p32.tcx - p125.tcx);
    double prevEta = p125.eta, prevTcx = p125.tcx, prevSigma = s125;
    const int steps = 200;
    for (int i = 1; i <= steps; ++i) {
        const double x32 = static_cast<double>(i) / steps;
        SCOPED_TRACE("x_R32 = " + std::to_string(x32));
        double rho, cp0;
        state(x32, rho, cp0);
        const auto r = ComputeTransport({r32.comp, r125.comp}, {x32, 1.0 - x32}, b.T, rho, cp0);
        const auto s = ComputeSurfaceTension({r32.comp, r125.comp}, {x32, 1.0 - x32}, b.T);
        ASSERT_EQ(r.ierr, 0) << r.herr;
        ASSERT_EQ(s.ierr, 0) << s.herr;
        // No jumps: one step in x moves the value by a small share of the
        // difference between the pure fluids.
        EXPECT_LT(std::fabs(r.eta - prevEta), 0.05 * etaSpan + 0.01 * p32.eta);
        EXPECT_LT(std::fabs(r.tcx - prevTcx), 0.05 * tcxSpan + 0.01 * p32.tcx);
        EXPECT_LT(std::fabs(s.sigma - prevSigma), 0.05 * std::fabs(s32 - s125) + 1e-5);
        // Near the components: within their range widened by a fifth.
        EXPECT_GT(r.eta, 0.8 * std::min(p32.eta, p125.eta));
        EXPECT_LT(r.eta, 1.2 * std::max(p32.eta, p125.eta));
        EXPECT_GT(r.tcx, 0.8 * std::min(p32.tcx, p125.tcx));
        EXPECT_LT(r.tcx, 1.2 * std::max(p32.tcx, p125.tcx));
        EXPECT_GT(s.sigma, 0.8 * std::min(s32, s125));
        EXPECT_LT(s.sigma, 1.2 * std::max(s32, s125));
        prevEta = r.eta;
        prevTcx = r.tcx;
        prevSigma = s.sigma;
    }
}

// The mixing rules against the published properties of R410A's saturated
// liquid at 0 C (x_R32 = 0.6976, 1169.98 kg/m3): 164.7 uPa s, 0.1034 W/m K,
// 0.00878 N/m. The mixture has no fitted corrections of its own, so the
// tolerance is wider than for the pure fluids.
TEST(TransportTest, R32R125MixtureApproachesPublishedR410AValues) {
    const Blend b;
    const Fluid& r32 = GetFluid("R32");
    const Fluid& r125 = GetFluid("R125");
    const double x32 = 0.6976;
    const double M = x32 * r32.comp.M + (1.0 - x32) * r125.comp.M;
    const double cp0 = x32 * b.cp0_32 * r32.comp.M + (1.0 - x32) * b.cp0_125 * r125.comp.M;
    const auto r = ComputeTransport({r32.comp, r125.comp}, {x32, 1.0 - x32}, b.T, 1169.98 / M, cp0);
    const auto s = ComputeSurfaceTension({r32.comp, r125.comp}, {x32, 1.0 - x32}, b.T);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_NEAR(r.eta / 164.7, 1.0, 0.15) << r.eta;
    EXPECT_NEAR(r.tcx / 0.1034, 1.0, 0.15) << r.tcx;
    EXPECT_NEAR(s.sigma / 0.00878, 1.0, 0.15) << s.sigma;
}

}  // namespace
