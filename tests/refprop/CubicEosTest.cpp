// The equation of state's internals: the near-critical terms keep the
// critical point, a mixture's correction is consistent with its fugacities,
// and a fluid file's mixture coefficients are used in mixtures only.

#include "platform/refprop/CubicEos.h"
#include "platform/refprop/Equilibrium.h"
#include "platform/refprop/FluidFiles.h"
#include "platform/refprop/RefpropApi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace rplib;
namespace fs = std::filesystem;

const fs::path kFluids = fs::path(MIRA_DATA_DIR) / "bin" / "fluids";

// A test fluid with every correction term switched on, the odd one large.
PureFluid TestFluid(double Tc, double Pc) {
    PureFluid f;
    f.name = "TEST";
    f.M = 100.0;
    f.Tc = Tc;
    f.Pc = Pc;
    f.omega = 0.3;
    f.Tmin = 150.0;
    f.alpha = {0.8, -0.5, 1.2};
    f.cp0 = {4.0, 2.0};
    f.res1 = {-0.3, -2.0, -3.0};
    f.res2 = {-0.05, 0.05};
    f.res3 = {-0.03, 0.2};
    f.res4 = {-0.4, 0.3};
    f.res5 = {-0.6, 2.5};
    f.resScale = 0.9;
    f.Derive();
    return f;
}

// Pressure of the pure fluid's untranslated equation at T and V.
double P(const PureFluid& f, double T, double V) {
    double a, da, d2a, dPdV;
    f.EnergyParameter(T, a, da, d2a);
    return f.PressureTV(T, V, a, dPdV);
}

TEST(CubicEos, NearCriticalTermsKeepTheCriticalPoint) {
    const PureFluid f = TestFluid(370.0, 4000.0);
    const double Vc = f.CriticalVolume(), T = f.Tc;
    const double h = 1e-3 * Vc;
    const double p0 = P(f, T, Vc), pm = P(f, T, Vc - h), pp = P(f, T, Vc + h);
    EXPECT_NEAR(p0, f.Pc, 1e-9 * f.Pc);
    // dP/dV and d2P/dV2 vanish: only the third-order term is left
    EXPECT_NEAR((pp - pm) / (2.0 * h), 0.0, 1e-3 * f.Pc / Vc);
    EXPECT_NEAR((pp - 2.0 * p0 + pm) / (h * h), 0.0, 1e-1 * f.Pc / (Vc * Vc));
    // while off the critical isotherm the odd term does change the pressure
    PureFluid plain = f;
    plain.res4.clear();
    EXPECT_GT(std::fabs(P(f, 0.9 * T, 0.5 * Vc) - P(plain, 0.9 * T, 0.5 * Vc)), 1e-3 * f.Pc);
}

// Every derivative of the correction against differences of the one below,
// from the dilute gas through the critical density to the liquid.
TEST(CubicEos, CorrectionDerivativesMatchDifferences) {
    const PureFluid f = TestFluid(370.0, 4000.0);
    const double h = 1e-5;
    for (double tau : {1.0, 1.3, 2.2}) {
        for (double d : {0.05, 0.4, 1.0, 1.7, 2.8}) {
            const PureFluid::Residual r = f.CorrectionReduced(tau, d);
            const PureFluid::Residual tp = f.CorrectionReduced(tau + h, d), tm = f.CorrectionReduced(tau - h, d);
            const PureFluid::Residual dp = f.CorrectionReduced(tau, d + h), dm = f.CorrectionReduced(tau, d - h);
            const double scale = 1.0 + std::fabs(r.phi);
            EXPECT_NEAR(r.t, (tp.phi - tm.phi) / (2.0 * h), 1e-6 * scale) << tau << " " << d;
            EXPECT_NEAR(r.tt, (tp.t - tm.t) / (2.0 * h), 1e-5 * scale) << tau << " " << d;
            EXPECT_NEAR(r.d, (dp.phi - dm.phi) / (2.0 * h), 1e-6 * scale) << tau << " " << d;
            EXPECT_NEAR(r.dd, (dp.d - dm.d) / (2.0 * h), 1e-5 * scale) << tau << " " << d;
            EXPECT_NEAR(r.dt, (tp.d - tm.d) / (2.0 * h), 1e-5 * scale) << tau << " " << d;
        }
    }
    // the vapour term is there: without it the vapour's correction changes
    PureFluid noVapour = f;
    noVapour.res5.clear();
    EXPECT_GT(std::fabs(f.CorrectionReduced(1.3, 0.4).phi - noVapour.CorrectionReduced(1.3, 0.4).phi), 1e-3);
}

// n d(n a_r)/dn_i of the correction at fixed T and total volume, by
// differences, against the correction's share of the mixture's ln(phi_i).
TEST(CubicEos, MixtureCorrectionMatchesItsFugacities) {
    CubicMixture mix;
    mix.components = {TestFluid(340.0, 3700.0), TestFluid(380.0, 4900.0)};
    mix.components[1].res4 = {0.25, -0.5};
    mix.ResetInteraction();
    mix.kij[0][1].v1 = mix.kij[1][0].v1 = 0.4;  // a cross second-virial term as well
    mix.kij[0][1].v2 = mix.kij[1][0].v2 = -0.3;
    const double T = 320.0;
    int checked = 0;
    for (double Vmolar : {0.09, 0.15, 0.3, 2.0}) {
        for (double x0 : {0.2, 0.6}) {
            const std::vector<double> n = {x0, 1.0 - x0};  // total 1 mol
            const double Vtot = Vmolar;
            auto nPhi = [&](const std::vector<double>& nn) {
                const double N = nn[0] + nn[1];
                const std::vector<double> x = {nn[0] / N, nn[1] / N};
                return N * mix.CorrectionAt(T, Vtot / N, x).phi;
            };
            // ln(phi) with and without the corrections differ by the
            // correction's derivative and the change of ln Z.
            CubicMixture bare = mix;
            for (auto& c : bare.components) c.res1.clear(), c.res2.clear(), c.res3.clear(), c.res4.clear(), c.res5.clear();
            bare.kij[0][1].v1 = bare.kij[1][0].v1 = bare.kij[0][1].v2 = bare.kij[1][0].v2 = 0.0;
            std::vector<double> withC, without;
            mix.LnPhiTV(T, Vtot, n, withC);
            bare.LnPhiTV(T, Vtot, n, without);
            const CubicMixture::Params p = mix.MixParams(T, n);
            const double Zpr = CubicMixture::Pressure(p, T, Vtot) * Vtot / (kGasConstant * T);
            const double D = mix.CorrectionAt(T, Vtot, n).D;
            if (!(Zpr > 0.0) || !(Zpr + D > 0.0)) continue;  // no real state there
            ++checked;
            for (std::size_t i = 0; i < 2; ++i) {
                const double h = 1e-6;
                std::vector<double> up = n, dn = n;
                up[i] += h;
                dn[i] -= h;
                const double dnPhi = (nPhi(up) - nPhi(dn)) / (2.0 * h);
                const double expected = dnPhi - std::log(Zpr + D) + std::log(Zpr);
                EXPECT_NEAR(withC[i] - without[i], expected, 1e-6)
                    << "V " << Vmolar << " x0 " << x0 << " component " << i;
            }
        }
    }
    EXPECT_GE(checked, 4);  // liquid-like states among them
}

// A fluid file with a mixture set: the pure fluid answers with its own
// coefficients, a mixture (here the fluid with itself) with the others.
TEST(CubicEos, MixtureCoefficientsAreUsedInMixturesOnly) {
    const fs::path dir = fs::temp_directory_path() / "mira_eos_mixture_set";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string common =
        "MM 100\nTC 370\nPC 4000\nRHOC 5\nOMEGA 0.3\nTMIN 150\nCP0 4 2\nREF IIR\n";
    {
        std::ofstream(dir / "A.fld") << common << "ALPHA 0.8 -0.5 1.2\nMIXALPHA 0.95 -0.5 1.2\n";
        std::ofstream(dir / "B.fld") << common << "ALPHA 0.95 -0.5 1.2\n";
    }
    PureFluid a = ReadFluidFile(dir / "A.fld");
    ASSERT_TRUE(a.hasMixtureSet);
    EXPECT_DOUBLE_EQ(a.alpha[0], 0.8);
    a.UseMixtureSet();
    EXPECT_DOUBLE_EQ(a.alpha[0], 0.95);
    EXPECT_FALSE(a.hasMixtureSet);

    auto psat = [&](const std::string& files, int nc, std::vector<double> z) {
        char hf[RP_FILES_LENGTH] = {}, hm[RP_PATH_LENGTH] = {}, hr[RP_REF_LENGTH + 1] = "DEF", he[RP_ERROR_LENGTH] = {};
        std::strncpy(hf, files.c_str(), sizeof hf - 1);
        int ierr = 0;
        SETUPdll(&nc, hf, hm, hr, &ierr, he, RP_FILES_LENGTH, RP_PATH_LENGTH, RP_REF_LENGTH, RP_ERROR_LENGTH);
        EXPECT_EQ(ierr, 0) << he;
        z.resize(RP_MAX_COMPONENTS, 0.0);
        double T = 300.0, p = 0, dl = 0, dv = 0, xl[RP_MAX_COMPONENTS], xv[RP_MAX_COMPONENTS];
        int kph = 1;
        SATTdll(&T, z.data(), &kph, &p, &dl, &dv, xl, xv, &ierr, he, RP_ERROR_LENGTH);
        EXPECT_EQ(ierr, 0) << he;
        return p;
    };
    const std::string A = (dir / "A.fld").string(), B = (dir / "B.fld").string();
    const double pureA = psat(A, 1, {1.0}), pureB = psat(B, 1, {1.0});
    const double mixAA = psat(A + "|" + A, 2, {0.5, 0.5});
    EXPECT_GT(std::fabs(pureA - pureB), 0.05 * pureB);  // the two sets differ clearly
    EXPECT_NEAR(mixAA, pureB, 1e-4 * pureB);
    fs::remove_all(dir);
}

// Interaction rows: a pair's KIJ and VIR rows fill one parameter set, in
// either order of the names; unreadable rows are skipped.
TEST(CubicEos, InteractionFileCarriesCrossVirialRows) {
    const fs::path file = fs::temp_directory_path() / "mira_eos_hmx.bnc";
    std::ofstream(file) << "# pairs\nKIJ R32 R125 0.01 -0.002\nVIR R125 R32 0.3 -0.1\nVIR R32 R134A x 1\n";
    const InteractionTable t = ReadInteractionFile(file);
    const auto it = t.find(PairKey("R32", "R125"));
    ASSERT_NE(it, t.end());
    EXPECT_DOUBLE_EQ(it->second.k0, 0.01);
    EXPECT_DOUBLE_EQ(it->second.k1, -0.002);
    EXPECT_DOUBLE_EQ(it->second.v1, 0.3);
    EXPECT_DOUBLE_EQ(it->second.v2, -0.1);
    const auto bad = t.find(PairKey("R32", "R134A"));
    EXPECT_TRUE(bad == t.end() || !bad->second.HasVirial());
    fs::remove(file);
}

// In the dilute gas every fluid is ideal: the residual heat capacity
// vanishes, for each committed fluid file and for a blend of its components.
TEST(CubicEos, DiluteGasHasTheIdealGasHeatCapacity) {
    std::vector<PureFluid> all;
    for (const auto& entry : fs::directory_iterator(kFluids)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".fld" && ext != ".PPF") continue;
        all.push_back(ReadFluidFile(entry.path()));
    }
    ASSERT_GE(all.size(), 20u);
    for (const PureFluid& f : all) {
        CubicMixture one;
        one.components = {f};
        one.ResetInteraction();
        for (double T : {0.6 * f.Tc, 1.2 * f.Tc}) {
            const PhaseState st = one.StateTV(T, 1e7, {1.0});
            EXPECT_NEAR(st.cp, one.IdealCp(T, {1.0}), 1e-5 * st.cp) << f.name << " at " << T;
        }
    }
    CubicMixture blend;
    for (const PureFluid& f : all)
        if (f.name == "R32" || f.name == "R125") blend.components.push_back(f);
    ASSERT_EQ(blend.Count(), 2u);
    for (auto& c : blend.components) c.UseMixtureSet();
    blend.ResetInteraction();
    blend.kij[0][1].v1 = blend.kij[1][0].v1 = -0.4;
    const std::vector<double> x = {0.7, 0.3};
    const PhaseState st = blend.StateTV(250.0, 1e7, x);
    EXPECT_NEAR(st.cp, blend.IdealCp(250.0, x), 1e-5 * st.cp);
}

// The saturation line of every committed fluid is continuous: no step in the
// vapour pressure or the saturated volumes from one temperature to the next
// (a wiggle of the corrected isotherm between the phases once put the liquid
// root on the wiggle).
TEST(CubicEos, SaturationLinesAreContinuous) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kFluids)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".fld" && ext != ".PPF") continue;
        ++files;
        const PureFluid f = ReadFluidFile(entry.path());
        double lastP = 0.0, lastVl = 0.0, lastVv = 0.0;
        for (double T = f.Tmin + 0.5; T < 0.998 * f.Tc; T += 0.25) {
            double P, Vl, Vv;
            ASSERT_TRUE(Equilibrium::PureSaturation(f, T, P, Vl, Vv)) << f.name << " at " << T;
            if (lastP > 0.0) {
                // rising pressure, expanding liquid, shrinking vapour
                EXPECT_GT(P, lastP) << f.name << " at " << T;
                EXPECT_GT(Vl, lastVl) << f.name << " liquid at " << T;
                EXPECT_LT(Vv, lastVv) << f.name << " vapour at " << T;
                if (T < 0.95 * f.Tc) {  // and small steps away from Tc
                    EXPECT_LT(Vl / lastVl - 1.0, 0.01) << f.name << " liquid at " << T;
                    EXPECT_LT(1.0 - Vv / lastVv, 0.2) << f.name << " vapour at " << T;
                }
            }
            lastP = P, lastVl = Vl, lastVv = Vv;
        }
    }
    EXPECT_GE(files, 20);
}

// The committed components of the blends carry their mixture set.
TEST(CubicEos, BlendComponentsCarryAMixtureSet) {
    for (const char* name : {"R32", "R125", "R134A", "R143A", "R152A", "R1234YF", "R1234ZE", "DME", "ISOBUTAN"}) {
        const PureFluid f = ReadFluidFile(kFluids / (std::string(name) + ".fld"));
        EXPECT_TRUE(f.hasMixtureSet) << name;
        EXPECT_FALSE(f.mixtureSet.res1.empty()) << name;
    }
}

}  // namespace
