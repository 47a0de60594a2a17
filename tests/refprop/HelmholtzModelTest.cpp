// The reference Helmholtz equations behind the library's routines:
// saturation against the reference equations' tables, the conditions of
// phase equilibrium and Clapeyron's relation, the Maxwell relation of the
// states, flash round trips in every region and at the critical point, the
// density search on metastable branches, the fluid file's choice of model
// and the reference states.

#include "platform/refprop/FluidFiles.h"
#include "platform/refprop/HelmholtzFluid.h"
#include "platform/refprop/HelmholtzModel.h"
#include "platform/refprop/RefpropApi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace rplib;
namespace fs = std::filesystem;

const fs::path kHelmholtz = fs::path(MIRA_FIXTURES_DIR) / ".." / ".." / "platform" / "refprop" / "fluids" / "helmholtz";
const fs::path kFluids = fs::path(MIRA_DATA_DIR) / "bin" / "fluids";
const std::vector<double> kPure{1.0};

bool PseudoPure(const std::string& name) {
    return name == "R410A" || name == "R404A" || name == "R407C" || name == "R507A";
}

// One model per fluid, in its default reference state.
HelmholtzModel& Model(const std::string& name) {
    static std::map<std::string, std::unique_ptr<HelmholtzModel>> models;
    auto it = models.find(name);
    if (it == models.end()) {
        HelmholtzEquation eq;
        std::string error;
        EXPECT_TRUE(readHelmholtzFluidFile(kHelmholtz / (name + ".hfe"), eq, error)) << error;
        PureFluid file = ReadFluidFile(kFluids / (name + (PseudoPure(name) ? ".PPF" : ".fld")));
        file.M = eq.molarMass * 1e3;  // as the library sets it up
        auto model = std::make_unique<HelmholtzModel>(std::move(eq), file);
        EXPECT_EQ(model->SetReference("DEF", {}), "");
        it = models.emplace(name, std::move(model)).first;
    }
    return *it->second;
}

double Rel(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

// Saturated states of the reference equations' tables (the project's
// <fluid>.saturation.tsv, computed from the same published equations),
// copied here: T [K], bubble and dew pressure [kPa], liquid and vapour
// density [kg/m3], latent heat [kJ/kg] and entropy of vaporisation
// [kJ/(kg K)]. The pseudo-pure blends take their bubble and dew pressures
// from their ancillary equations, with the glide of the real blend.
struct SatRow {
    const char* fluid;
    double T, Pb, Pd, rhoL, rhoV, hlv, slv;
};
const std::vector<SatRow> kSaturation = {
    {"R134A", 273.15, 292.8032, 292.8032, 1294.777, 14.4282, 198.6035, 0.727086},
    {"R32", 273.15, 813.1013, 813.1013, 1055.258, 22.09097, 315.2994, 1.154308},
    {"R22", 273.15, 497.9879, 497.9879, 1281.516, 21.22938, 205.0479, 0.750679},
    {"R125", 273.15, 670.5214, 670.5214, 1319.818, 42.07002, 133.1581, 0.48749},
    {"R123", 273.15, 32.64511, 32.64511, 1526.113, 2.241703, 181.4365, 0.664238},
    {"R143A", 273.15, 619.6728, 619.6728, 1024.291, 27.30578, 187.8066, 0.687559},
    {"R152A", 273.15, 263.9923, 263.9923, 959.1132, 8.358881, 307.1131, 1.124339},
    {"PROPANE", 273.15, 474.4575, 474.4575, 528.5938, 10.35053, 374.8661, 1.372382},
    {"ISOBUTAN", 273.15, 156.956, 156.956, 580.576, 4.256952, 354.3371, 1.297225},
    {"CO2", 273.15, 3485.141, 3485.141, 927.432, 97.64734, 230.8933, 0.845299},
    {"AMMONIA", 273.15, 429.2478, 429.2478, 638.6382, 3.456011, 1261.7731, 4.619342},
    {"R1234YF", 273.15, 315.8805, 315.8805, 1176.117, 17.6342, 163.4826, 0.598508},
    {"R1234ZE", 273.15, 216.55, 216.55, 1240.123, 11.71436, 184.18, 0.674281},
    {"R1233ZDE", 273.15, 48.5135, 48.5135, 1321.314, 2.856642, 202.8237, 0.742536},
    {"DME", 273.15, 266.6677, 266.6677, 699.9821, 5.817969, 435.00845, 1.5925624},
    {"WATER", 373.16, 101.4542, 101.4542, 958.3419, 0.5983695, 2256.3777, 6.046675},
    {"R410A", 273.15, 800.7054, 798.083, 1169.946, 30.5746, 221.3878, 0.8105823},
    {"R404A", 273.15, 610.1808, 600.273, 1149.981, 30.45659, 165.8178, 0.607758},
    {"R407C", 273.15, 567.8898, 460.7241, 1236.179, 19.69128, 209.3798, 0.7759833},
    {"R507A", 273.15, 624.3933, 623.9691, 1156.259, 32.24339, 162.0583, 0.593332},
};

TEST(HelmholtzSaturation, MatchesTheReferenceEquationsTables) {
    for (const SatRow& r : kSaturation) {
        const HelmholtzModel& m = Model(r.fluid);
        const double M = m.MolarMass();
        SaturationResult b, d;
        std::string err;
        ASSERT_TRUE(m.SaturationAtT(r.T, kPure, 1, b, err)) << r.fluid << ": " << err;
        ASSERT_TRUE(m.SaturationAtT(r.T, kPure, 2, d, err)) << r.fluid << ": " << err;
        EXPECT_LT(Rel(b.P, r.Pb), 2e-6) << r.fluid;
        EXPECT_LT(Rel(d.P, r.Pd), 2e-6) << r.fluid;
        EXPECT_LT(Rel(b.Dl * M, r.rhoL), 2e-6) << r.fluid;
        EXPECT_LT(Rel(d.Dv * M, r.rhoV), 2e-6) << r.fluid;
        const FlashResult L = m.FlashTQ(r.T, 0.0, kPure), V = m.FlashTQ(r.T, 1.0, kPure);
        ASSERT_EQ(L.ierr, 0) << L.herr;
        ASSERT_EQ(V.ierr, 0) << V.herr;
        EXPECT_NEAR((V.h - L.h) / M, r.hlv, 2e-3) << r.fluid;
        EXPECT_NEAR((V.s - L.s) / M, r.slv, 1e-5) << r.fluid;
        // Back from the pressure: the bubble and dew temperatures.
        SaturationResult tb, td;
        ASSERT_TRUE(m.SaturationAtP(r.Pb, kPure, 1, tb, err)) << r.fluid << ": " << err;
        ASSERT_TRUE(m.SaturationAtP(r.Pd, kPure, 2, td, err)) << r.fluid << ": " << err;
        EXPECT_NEAR(tb.T, r.T, 2e-5) << r.fluid;
        EXPECT_NEAR(td.T, r.T, 2e-5) << r.fluid;
    }
}

// Equal pressure and Gibbs energy of the coexisting phases, Clapeyron's
// dp/dT = (hv - hl) / (T (vv - vl)) against differences of the saturation
// pressure, from well below to close to the critical point.
TEST(HelmholtzSaturation, PhaseEquilibriumAndClapeyronHold) {
    for (const SatRow& row : kSaturation) {
        if (PseudoPure(row.fluid)) continue;  // saturation from the ancillaries
        const HelmholtzModel& m = Model(row.fluid);
        const HelmholtzEquation& eq = m.Equation();
        for (double Tred : {0.6, 0.8, 0.95, 0.995}) {
            const double T = std::max(Tred * eq.Tc, eq.Ttriple + 1.0);
            HelmholtzModel::SatEnds s;
            ASSERT_TRUE(m.SaturationEndsAtT(T, s)) << row.fluid << " " << T;
            const HelmholtzState L = helmholtzState(eq, T, s.rhoL), V = helmholtzState(eq, T, s.rhoV);
            const double RT = eq.gasConstant * T;
            // The liquid's pressure is a difference of large terms: equal
            // to its rounding.
            EXPECT_LT(Rel(L.p, V.p), 1e-7) << row.fluid << " " << T;
            EXPECT_NEAR((L.h - T * L.s) / RT, (V.h - T * V.s) / RT, 1e-9) << row.fluid << " " << T;
            EXPECT_GT(L.dpdrho, 0.0);
            EXPECT_GT(V.dpdrho, 0.0);
            const double dT = 1e-4 * T;
            HelmholtzModel::SatEnds up, down;
            ASSERT_TRUE(m.SaturationEndsAtT(T + dT, up));
            ASSERT_TRUE(m.SaturationEndsAtT(T - dT, down));
            const double slope = (up.Pl - down.Pl) / (2 * dT);
            const double clapeyron = (V.h - L.h) / (T * (1.0 / s.rhoV - 1.0 / s.rhoL));
            EXPECT_LT(Rel(slope, clapeyron), 5e-6) << row.fluid << " " << T;
        }
    }
}

// Along the whole curve, triple point to critical point, the saturation at
// T converges (the liquid's pressure is a difference of large terms whose
// rounding a too strict test never gets under), and the saturation at P
// comes back to the pressure it was given.
TEST(HelmholtzSaturation, ConvergesAlongTheWholeCurve) {
    for (const SatRow& row : kSaturation) {
        if (PseudoPure(row.fluid)) continue;
        const HelmholtzModel& m = Model(row.fluid);
        const HelmholtzEquation& eq = m.Equation();
        for (int i = 0; i < 400; ++i) {
            const double T = eq.Ttriple + 1e-6 + (eq.Tc - eq.Ttriple) * (i + 0.37) / 400.0;
            HelmholtzModel::SatEnds s;
            ASSERT_TRUE(m.SaturationEndsAtT(T, s)) << row.fluid << " " << T;
            ASSERT_TRUE(s.rhoL > eq.rhoc && s.rhoV < eq.rhoc) << row.fluid << " " << T;
        }
        HelmholtzModel::SatEnds low;
        ASSERT_TRUE(m.SaturationEndsAtT(eq.Ttriple + 0.01, low));
        for (int i = 0; i < 60; ++i) {
            const double P = low.Pl * std::pow(0.999 * eq.pc / low.Pl, (i + 0.5) / 60.0);
            HelmholtzModel::SatEnds s, back;
            ASSERT_TRUE(m.SaturationEndsAtP(P, s)) << row.fluid << " " << P;
            ASSERT_TRUE(m.SaturationEndsAtT(s.Tl, back)) << row.fluid << " " << s.Tl;
            EXPECT_LT(Rel(back.Pl, P), 1e-9) << row.fluid << " " << P;
        }
    }
}

// The Maxwell relation (ds/drho)_T = -(dp/dT)_rho / rho^2 at the saturated
// states and in the supercritical fluid: the entropy by differences in
// density, the pressure's temperature derivative analytic.
TEST(HelmholtzSaturation, MaxwellRelationOfTheStates) {
    for (const char* name : {"R134A", "CO2", "WATER", "R410A", "AMMONIA"}) {
        const HelmholtzModel& m = Model(name);
        const HelmholtzEquation& eq = m.Equation();
        HelmholtzModel::SatEnds s;
        ASSERT_TRUE(m.SaturationEndsAtT(0.85 * eq.Tc, s));
        for (const auto& [T, rho] : std::vector<std::pair<double, double>>{
                 {s.Tl, s.rhoL}, {s.Tv, s.rhoV}, {1.2 * eq.Tc, 1.5 * eq.rhoc}}) {
            const double dr = 1e-5 * rho;
            const double dsdrho = (helmholtzState(eq, T, rho + dr).s - helmholtzState(eq, T, rho - dr).s) / (2 * dr);
            const HelmholtzState st = helmholtzState(eq, T, rho);
            EXPECT_NEAR(dsdrho, -st.dpdT / (rho * rho), 1e-6 * std::fabs(dsdrho)) << name << " " << T << " " << rho;
        }
    }
}

// Close to and at the critical point the saturation stays finite and the
// phases stay apart until they meet there.
TEST(HelmholtzSaturation, EndsAtTheCriticalPoint) {
    for (const char* name : {"R134A", "CO2", "WATER", "R32", "PROPANE"}) {
        const HelmholtzModel& m = Model(name);
        const HelmholtzEquation& eq = m.Equation();
        double lastL = 1e300, lastV = 0;
        for (double gap : {1e-2, 1e-4, 1e-6}) {
            HelmholtzModel::SatEnds s;
            ASSERT_TRUE(m.SaturationEndsAtT(eq.Tc - gap, s)) << name << " " << gap;
            EXPECT_TRUE(std::isfinite(s.Pl) && s.Pl < eq.pc && s.Pl > 0.99 * eq.pc) << name << " " << gap;
            EXPECT_GT(s.rhoL, eq.rhoc) << name << " " << gap;
            EXPECT_LT(s.rhoV, eq.rhoc) << name << " " << gap;
            EXPECT_LT(s.rhoL, lastL);
            EXPECT_GT(s.rhoV, lastV);
            lastL = s.rhoL, lastV = s.rhoV;
        }
        HelmholtzModel::SatEnds c;
        ASSERT_TRUE(m.SaturationEndsAtT(eq.Tc, c));
        EXPECT_DOUBLE_EQ(c.rhoL, eq.rhoc);
        EXPECT_FALSE(m.SaturationEndsAtT(eq.Tc + 0.01, c)) << name;
        EXPECT_FALSE(m.SaturationEndsAtP(eq.pc, c)) << name;
    }
}

// ----------------------------------------------------------------- flashes

struct Region {
    const char* fluid;
    double T, P;   // K, kPa
    double label;  // the quality label the (T, P) flash gives
};

// Compressed liquid, superheated vapour, the supercritical fluid, the dense
// fluid above Pc below Tc, the gas above Tc below Pc and the near-critical
// fluid (CO2 and water there with their non-analytic terms).
const std::vector<Region> kRegions = {
    {"R134A", 250.0, 1000.0, kQualityLiquid},   {"R134A", 320.0, 300.0, kQualityVapour},
    {"R134A", 420.0, 6000.0, kQualitySupercritical}, {"R134A", 300.0, 6000.0, kQualityLiquid},
    {"R134A", 390.0, 2000.0, kQualityVapour},   {"R134A", 374.5, 4100.0, kQualitySupercritical},
    {"CO2", 250.0, 5000.0, kQualityLiquid},     {"CO2", 280.0, 2000.0, kQualityVapour},
    {"CO2", 304.5, 7400.0, kQualitySupercritical}, {"CO2", 350.0, 15000.0, kQualitySupercritical},
    {"WATER", 300.0, 101.325, kQualityLiquid},  {"WATER", 500.0, 100.0, kQualityVapour},
    {"WATER", 647.5, 22100.0, kQualitySupercritical}, {"R410A", 250.0, 2000.0, kQualityLiquid},
    {"R410A", 300.0, 800.0, kQualityVapour},    {"AMMONIA", 300.0, 200.0, kQualityVapour},
    {"PROPANE", 200.0, 100.0, kQualityLiquid},  {"R1233ZDE", 420.0, 500.0, kQualityVapour},
};

TEST(HelmholtzFlashes, RoundTripsInEveryRegion) {
    for (const Region& c : kRegions) {
        const HelmholtzModel& m = Model(c.fluid);
        const std::string where = std::string(c.fluid) + " " + std::to_string(c.T) + " K " + std::to_string(c.P) + " kPa";
        const FlashResult a = m.FlashTP(c.T, c.P, kPure);
        ASSERT_EQ(a.ierr, 0) << where << ": " << a.herr;
        EXPECT_DOUBLE_EQ(a.q, c.label) << where;
        EXPECT_GT(a.cp, a.cv) << where;
        const FlashResult h = m.FlashPH(c.P, a.h, kPure);
        ASSERT_EQ(h.ierr, 0) << where << ": " << h.herr;
        EXPECT_NEAR(h.T, c.T, 1e-8 * c.T) << where;
        EXPECT_NEAR(h.D, a.D, 1e-7 * a.D) << where;
        const FlashResult s = m.FlashPS(c.P, a.s, kPure);
        ASSERT_EQ(s.ierr, 0) << where << ": " << s.herr;
        EXPECT_NEAR(s.T, c.T, 1e-8 * c.T) << where;
        const FlashResult d = m.FlashTD(c.T, a.D, kPure);
        ASSERT_EQ(d.ierr, 0) << where << ": " << d.herr;
        EXPECT_NEAR(d.P, c.P, 1e-8 * c.P) << where;
        EXPECT_DOUBLE_EQ(d.q, c.label) << where;
        PhaseState st;
        ASSERT_TRUE(m.StateTD(c.T, a.D, kPure, st));
        EXPECT_NEAR(st.h, a.h, 1e-9 * std::fabs(a.h) + 1e-9) << where;
    }
}

// Either side of the saturation pressure, a hair away, the (T, P) flash
// gives the phase of that side, from the triple point to close to Tc (the
// published pressure ancillaries, which start the solver, are up to a
// factor 2 off for one fluid).
TEST(HelmholtzFlashes, ThePhaseFollowsTheSaturationPressure) {
    for (const SatRow& row : kSaturation) {
        if (PseudoPure(row.fluid)) continue;
        const HelmholtzModel& m = Model(row.fluid);
        const HelmholtzEquation& eq = m.Equation();
        for (int i = 0; i <= 8; ++i) {
            const double T = eq.Ttriple + 0.5 + (0.99 * eq.Tc - eq.Ttriple - 0.5) * i / 8.0;
            HelmholtzModel::SatEnds s;
            ASSERT_TRUE(m.SaturationEndsAtT(T, s)) << row.fluid << " " << T;
            const FlashResult above = m.FlashTP(T, 1.0005 * s.Pl * 1e-3, kPure);
            const FlashResult below = m.FlashTP(T, 0.9995 * s.Pl * 1e-3, kPure);
            ASSERT_EQ(above.ierr, 0) << above.herr;
            ASSERT_EQ(below.ierr, 0) << below.herr;
            EXPECT_DOUBLE_EQ(above.q, kQualityLiquid) << row.fluid << " " << T;
            EXPECT_DOUBLE_EQ(below.q, kQualityVapour) << row.fluid << " " << T;
            EXPECT_GE(above.D * 1e3, s.rhoL * (1.0 - 1e-9)) << row.fluid << " " << T;
            EXPECT_LE(below.D * 1e3, s.rhoV * (1.0 + 1e-9)) << row.fluid << " " << T;
        }
    }
}

// States drawn over each equation's whole range (triple point to twice Tc,
// 1 kPa to three times Pc): the (P, h), (P, s) and (T, D) flashes of each
// (T, P) state come back to it. This finds the states where a search can
// settle on a wrong branch: cold liquids above Pc (the wiggles an equation
// has inside its two-phase region), vapours below the triple point's
// pressure.
TEST(HelmholtzFlashes, RoundTripsAtStatesOverTheWholeRange) {
    std::mt19937 gen(20261227);
    auto uniform = [&gen]() { return static_cast<double>(gen()) / 4294967296.0; };
    for (const SatRow& row : kSaturation) {
        const HelmholtzModel& m = Model(row.fluid);
        const HelmholtzEquation& eq = m.Equation();
        const double Tlo = eq.Ttriple + 0.5, Thi = std::min(2.0 * eq.Tc, eq.Tc + 200.0);
        const double lnPlo = std::log(1.0), lnPhi = std::log(std::min(eq.pmax, 3.0 * eq.pc) * 1e-3);
        for (int i = 0; i < 120; ++i) {
            const double T = Tlo + (Thi - Tlo) * uniform(), P = std::exp(lnPlo + (lnPhi - lnPlo) * uniform());
            const FlashResult a = m.FlashTP(T, P, kPure);
            ASSERT_EQ(a.ierr, 0) << row.fluid << " " << T << " K " << P << " kPa: " << a.herr;
            if (a.q >= 0.0 && a.q <= 1.0) continue;  // inside a pseudo-pure blend's glide
            const FlashResult h = m.FlashPH(P, a.h, kPure), s = m.FlashPS(P, a.s, kPure), d = m.FlashTD(T, a.D, kPure);
            ASSERT_EQ(h.ierr + s.ierr + d.ierr, 0) << row.fluid << " " << T << " K " << P << " kPa";
            EXPECT_NEAR(h.T, T, 1e-7 * T) << row.fluid << " " << T << " K " << P << " kPa";
            EXPECT_NEAR(s.T, T, 1e-7 * T) << row.fluid << " " << T << " K " << P << " kPa";
            EXPECT_NEAR(d.P, P, 1e-7 * P) << row.fluid << " " << T << " K " << P << " kPa";
        }
    }
}

TEST(HelmholtzFlashes, TwoPhaseRoundTrips) {
    for (const char* name : {"R134A", "CO2", "WATER", "R410A", "R407C"}) {
        const HelmholtzModel& m = Model(name);
        const double T = 0.8 * m.Equation().Tc;
        for (double q : {0.0, 0.3, 1.0}) {
            const FlashResult a = m.FlashTQ(T, q, kPure);
            ASSERT_EQ(a.ierr, 0) << name << ": " << a.herr;
            const FlashResult b = m.FlashPQ(a.P, q, kPure);
            ASSERT_EQ(b.ierr, 0) << name << ": " << b.herr;
            EXPECT_NEAR(b.T, T, 1e-8 * T) << name << " q " << q;
            EXPECT_NEAR(b.h, a.h, 1e-8 * std::fabs(a.h) + 1e-6) << name << " q " << q;
            if (q > 0.0 && q < 1.0) {
                const FlashResult h = m.FlashPH(a.P, a.h, kPure);
                ASSERT_EQ(h.ierr, 0) << name << ": " << h.herr;
                EXPECT_NEAR(h.q, q, 1e-8) << name;
                EXPECT_NEAR(h.T, T, 1e-8 * T) << name;
                const FlashResult d = m.FlashTD(T, a.D, kPure);
                ASSERT_EQ(d.ierr, 0) << name << ": " << d.herr;
                EXPECT_NEAR(d.q, q, 1e-8) << name;
                EXPECT_NEAR(d.P, a.P, 1e-8 * a.P) << name;
                EXPECT_DOUBLE_EQ(a.cp, kTwoPhaseUndefined);
            }
        }
    }
}

// At the critical point: the state of (Tc, rhoc) has the critical pressure
// and finite energies (cp itself diverges there), just above it every
// property is finite, and the (T, P) and (P, h) flashes there come back.
TEST(HelmholtzFlashes, AtTheCriticalPoint) {
    for (const char* name : {"R134A", "CO2", "WATER"}) {
        const HelmholtzModel& m = Model(name);
        const HelmholtzEquation& eq = m.Equation();
        const FlashResult d = m.FlashTD(eq.Tc, eq.rhoc * 1e-3, kPure);
        ASSERT_EQ(d.ierr, 0) << name << ": " << d.herr;
        EXPECT_LT(Rel(d.P, eq.pc * 1e-3), 1e-4) << name;
        EXPECT_TRUE(std::isfinite(d.h) && std::isfinite(d.s) && std::isfinite(d.cv) && d.cv > 0) << name;
        const FlashResult n = m.FlashTD(1.001 * eq.Tc, eq.rhoc * 1e-3, kPure);
        ASSERT_EQ(n.ierr, 0) << name << ": " << n.herr;
        EXPECT_TRUE(std::isfinite(n.cp) && n.cp > n.cv && std::isfinite(n.w) && n.w > 0) << name;
        const FlashResult a = m.FlashTP(eq.Tc * (1 + 1e-6), eq.pc * 1e-3, kPure);
        ASSERT_EQ(a.ierr, 0) << name << ": " << a.herr;
        EXPECT_DOUBLE_EQ(a.q, kQualitySupercritical);
        const FlashResult h = m.FlashPH(eq.pc * 1e-3, a.h, kPure);
        ASSERT_EQ(h.ierr, 0) << name << ": " << h.herr;
        EXPECT_NEAR(h.T, a.T, 1e-7 * a.T) << name;
    }
}

// Between the saturated vapour and the vapour spinodal the vapour root is
// metastable but real: it is found, on the stable side of the isotherm,
// and a liquid root below the saturation pressure likewise.
TEST(HelmholtzDensitySearch, MetastableRootsAreBracketedOnTheirBranch) {
    const HelmholtzModel& m = Model("R134A");
    const HelmholtzEquation& eq = m.Equation();
    const double T = 300.0;
    HelmholtzModel::SatEnds s;
    ASSERT_TRUE(m.SaturationEndsAtT(T, s));
    double rv = 0, rl = 0;
    ASSERT_TRUE(helmholtzDensity(eq, T, 1.05 * s.Pl, DensityRoot::Vapour, rv));
    ASSERT_TRUE(helmholtzDensity(eq, T, 0.95 * s.Pl, DensityRoot::Liquid, rl));
    EXPECT_GT(rv, s.rhoV);
    EXPECT_LT(rv, eq.rhoc);
    EXPECT_LT(rl, s.rhoL);
    EXPECT_GT(rl, eq.rhoc);
    for (const auto& [rho, P] : std::vector<std::pair<double, double>>{{rv, 1.05 * s.Pl}, {rl, 0.95 * s.Pl}}) {
        const HelmholtzState st = helmholtzState(eq, T, rho);
        EXPECT_NEAR(st.p, P, 1e-10 * P);
        EXPECT_GT(st.dpdrho, 0.0);
    }
    // A start on the wrong side of the loop still ends on the asked branch.
    double r = 0;
    ASSERT_TRUE(helmholtzDensity(eq, T, s.Pl * 0.5, DensityRoot::Vapour, r, 0.9 * s.rhoL));
    EXPECT_LT(r, s.rhoV);
    ASSERT_TRUE(helmholtzDensity(eq, T, s.Pl * 2.0, DensityRoot::Liquid, r, 2.0 * s.rhoV));
    EXPECT_GT(r, s.rhoL);
}

// ----------------------------------------------------------------- model choice and reference states

struct TempFolder {
    fs::path path;
    TempFolder() {
        path = fs::temp_directory_path() / ("mira_hfe_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path / "helmholtz");
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string FileText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HelmholtzFluidChoice, TheFluidFileNamesItsModel) {
    TempFolder dir;
    const std::string base = FileText(kFluids / "R32.fld");
    // The installed file names its reference equation beside it.
    const PureFluid installed = ReadFluidFile(kFluids / "R32.fld");
    EXPECT_EQ(fs::path(installed.helmholtzFile).filename(), "R32.hfe");
    EXPECT_TRUE(fs::exists(installed.helmholtzFile));
    struct Case {
        const char* what;
        const char* line;
        bool ok;
        bool helmholtz;
    };
    const std::vector<Case> cases = {
        {"cubic", "EOS CUBIC", true, false},
        {"beside the file", "EOS HELMHOLTZ helmholtz/R32.hfe", true, true},
        {"backslashes", "EOS HELMHOLTZ helmholtz\\R32.hfe", true, true},
        {"out of the folder", "EOS HELMHOLTZ ../R32.hfe", false, false},
        {"absolute path", "EOS HELMHOLTZ /etc/R32.hfe", false, false},
        {"unknown model", "EOS VIRIAL", false, false},
        {"no file", "EOS HELMHOLTZ", false, false},
    };
    for (const Case& c : cases) {
        const fs::path file = dir.path / "TEST.fld";
        std::ofstream(file) << base << "\n" << c.line << "\n";
        if (!c.ok) {
            EXPECT_THROW(ReadFluidFile(file), std::runtime_error) << c.what;
            continue;
        }
        const PureFluid f = ReadFluidFile(file);
        EXPECT_EQ(f.helmholtzFile.empty(), !c.helmholtz) << c.what;
        if (c.helmholtz) {
            EXPECT_EQ(fs::path(f.helmholtzFile).parent_path().filename(), "helmholtz") << c.what;
        }
    }
}

std::vector<char> Fixed(const std::string& s, std::size_t n) {
    std::vector<char> v(n, ' ');
    std::memcpy(v.data(), s.data(), std::min(s.size(), n));
    return v;
}

int SetupFile(const fs::path& file, std::string& message) {
    int nc = 1, ierr = 0;
    char herr[RP_ERROR_LENGTH] = {};
    auto hf = Fixed(file.string(), RP_FILES_LENGTH);
    auto hm = Fixed((kFluids / "hmx.bnc").string(), RP_PATH_LENGTH);
    auto hr = Fixed("DEF", RP_REF_LENGTH);
    SETUPdll(&nc, hf.data(), hm.data(), hr.data(), &ierr, herr, RP_FILES_LENGTH, RP_PATH_LENGTH, RP_REF_LENGTH,
             RP_ERROR_LENGTH);
    message = herr;
    return ierr;
}

// A fluid file whose reference equation is missing or damaged sets nothing
// up and says which file; the same file on the cubic model works.
TEST(HelmholtzFluidChoice, AMissingOrDamagedEquationFailsTheSetUp) {
    TempFolder dir;
    const std::string base = FileText(kFluids / "R32.fld");
    std::string message;
    std::ofstream(dir.path / "MISSING.fld") << base << "\nEOS HELMHOLTZ helmholtz/NONE.hfe\n";
    EXPECT_GT(SetupFile(dir.path / "MISSING.fld", message), 0);
    EXPECT_NE(message.find("NONE.hfe"), std::string::npos) << message;
    std::ofstream(dir.path / "helmholtz" / "BAD.hfe") << FileText(kHelmholtz / "R32.hfe").substr(0, 400);
    std::ofstream(dir.path / "BAD.fld") << base << "\nEOS HELMHOLTZ helmholtz/BAD.hfe\n";
    EXPECT_GT(SetupFile(dir.path / "BAD.fld", message), 0);
    EXPECT_NE(message.find("BAD.hfe"), std::string::npos) << message;
    double wmm = -1, z[RP_MAX_COMPONENTS] = {1.0};
    WMOLdll(z, &wmm);
    EXPECT_EQ(wmm, 0.0);  // nothing set up
    std::ofstream(dir.path / "CUBIC.fld") << base << "\nEOS CUBIC\n";
    EXPECT_EQ(SetupFile(dir.path / "CUBIC.fld", message), 0) << message;
}

// The reference states: the saturated liquid at 0 C (IIR), at -40 C (ASH)
// and at the normal boiling point (NBP) gets the state's h and s.
TEST(HelmholtzReferenceState, EachNamedStateHoldsAtItsPoint) {
    struct Case {
        const char* ref;
        double T;  // 0: the normal boiling point
        double h, s;
    };
    const std::vector<Case> cases = {{"IIR", 273.15, 200.0, 1.0}, {"ASH", 233.15, 0.0, 0.0}, {"NBP", 0.0, 0.0, 0.0}};
    for (const char* name : {"R134A", "R410A", "PROPANE"}) {
        HelmholtzEquation eq;
        std::string error;
        ASSERT_TRUE(readHelmholtzFluidFile(kHelmholtz / (std::string(name) + ".hfe"), eq, error)) << error;
        PureFluid file = ReadFluidFile(kFluids / (std::string(name) + (PseudoPure(name) ? ".PPF" : ".fld")));
        file.M = eq.molarMass * 1e3;
        HelmholtzModel m(eq, file);
        const double M = m.MolarMass();
        for (const Case& c : cases) {
            ASSERT_EQ(m.SetReference(c.ref, {}), "") << c.ref;
            const FlashResult L = c.T > 0 ? m.FlashTQ(c.T, 0.0, kPure) : m.FlashPQ(101.325, 0.0, kPure);
            ASSERT_EQ(L.ierr, 0) << L.herr;
            EXPECT_NEAR(L.h / M, c.h, 1e-9) << name << " " << c.ref;
            EXPECT_NEAR(L.s / M, c.s, 1e-12) << name << " " << c.ref;
        }
        EXPECT_NE(m.SetReference("XYZ", {}), "") << name;
    }
}

}  // namespace
