// Developer check of the reference transport models against tabulated
// reference data (the saturation and single-phase tables of the property
// reference set): for each state it evaluates viscosity, conductivity and
// surface tension at the tabulated temperature and density and prints the
// worst relative deviation per property.
//
//   refprop_trn_check <fluid folder> <NAME> <reference tables prefix> [<fluid file>]
//
// With the library's fluid file (.fld or .PPF) it prints the fitted model's
// worst deviations beside them ("fit_" rows), for comparison.
// e.g. refprop_trn_check platform/refprop/fluids/helmholtz R134A ref/R134a,
// which reads ref/R134a.saturation.tsv and ref/R134a.single-phase.tsv. Not a
// test: the tables are not part of the project.

#include "platform/refprop/FluidFiles.h"
#include "platform/refprop/ReferenceTransport.h"
#include "platform/refprop/Transport.h"
#include "platform/refprop/tools/ReferenceTable.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace rplib;

namespace {

using Table = rptools::ReferenceTable;

// Rows of another width than the header are passed over.
bool readTable(const std::string& path, Table& t) { return rptools::ReadReferenceTable(path, t, true); }

struct Worst {
    double dev = 0, T = 0, rho = 0;
    int n = 0;
    void add(double model, double ref, double T_, double rho_) {
        if (!(ref > 0)) return;
        const double d = model / ref - 1.0;
        ++n;
        if (!(std::fabs(d) <= std::fabs(dev))) dev = d, T = T_, rho = rho_;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <fluid folder> <NAME> <reference tables prefix> [<fluid file>]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1], name = argv[2], prefix = argv[3];
    ReferenceFluid fluid;
    std::string err;
    // A fluid without a reference transport file is measured on its fitted
    // models alone.
    const bool hasReference = std::filesystem::exists(folder + "/" + name + ".htr");
    if (hasReference && !loadReferenceFluid(folder, name, fluid, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    const ReferenceTransport& m = fluid.model;
    if (!hasReference && argc != 5) {
        std::fprintf(stderr, "%s has no reference transport file; give its fluid file\n", name.c_str());
        return 1;
    }
    bool haveFit = false;
    PureFluid fitted;
    TransportComponent comp;
    if (argc == 5) {
        try {
            fitted = ReadFluidFile(argv[4]);
            haveFit = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        comp.params = &fitted.transport;
        comp.M = fitted.M, comp.Tc = fitted.Tc, comp.Pc = fitted.Pc, comp.omega = fitted.omega;
        comp.rhoc = fitted.rhoc > 0.0 ? fitted.rhoc : 1.0 / (CriticalCompressibility() * kGasConstant * fitted.Tc / fitted.Pc);
    }
    const double M = hasReference ? m.molarMass : fitted.M / 1000.0;
    std::map<std::string, Worst> worst;
    auto state = [&](const char* tag, double T, double rhoMass, double mu, double k) {
        const double rho = rhoMass / M;
        // As the library does: a conductivity model over a fitted viscosity
        // takes that viscosity (critical enhancement) and its dilute-gas
        // value (corresponding states).
        double eta = 0, etaDilute = 0, etaFit = mu;
        if (haveFit) {
            double cp0, h0, s0;
            fitted.IdealGas(T, cp0, h0, s0);
            const TransportResult f = ComputeTransport({comp}, {1.0}, T, rho / 1000.0, cp0);
            worst[std::string("fit_mu_") + tag].add(f.eta * 1e-6, mu, T, rhoMass);
            worst[std::string("fit_k_") + tag].add(f.tcx, k, T, rhoMass);
            etaFit = f.eta * 1e-6;
            etaDilute = 1e-6 * ComputeTransport({comp}, {1.0}, T, 1e-9, cp0).eta;
        }
        if (m.eta.present) {
            eta = fluid.viscosity(T, rho);
            worst[std::string("mu_") + tag].add(eta, mu, T, rhoMass);
        }
        if (m.tcx.present) {
            const double etaK = m.eta.present ? eta : etaFit;
            const double lam = fluid.conductivity(T, rho, etaK, m.eta.present ? 0.0 : etaDilute);
            worst[std::string("k_") + tag].add(lam, k, T, rhoMass);
        }
    };
    Table sat, one;
    if (readTable(prefix + ".saturation.tsv", sat)) {
        const int cT = sat.col("T_K"), cl = sat.col("rho_l"), cv = sat.col("rho_v"), cml = sat.col("mu_l"),
                  cmv = sat.col("mu_v"), ckl = sat.col("k_l"), ckv = sat.col("k_v"), cs = sat.col("sigma");
        for (const auto& r : sat.rows) {
            state("sat_liq", r[cT], r[cl], r[cml], r[ckl]);
            state("sat_vap", r[cT], r[cv], r[cmv], r[ckv]);
            if (haveFit && cs >= 0)
                worst["fit_sigma"].add(ComputeSurfaceTension({comp}, {1.0}, r[cT]).sigma, r[cs], r[cT], 0);
            if (m.sigma.present && cs >= 0) worst["sigma"].add(referenceSurfaceTension(m.sigma, r[cT]), r[cs], r[cT], 0);
        }
    }
    if (readTable(prefix + ".single-phase.tsv", one)) {
        const int cT = one.col("T_K"), cr = one.col("rho"), cm = one.col("mu"), ck = one.col("k");
        for (const auto& r : one.rows) state("single", r[cT], r[cr], r[cm], r[ck]);
    }
    std::printf("%s\n", name.c_str());
    for (const auto& [key, w] : worst)
        std::printf("  %-12s n=%3d worst %+9.4f %%  at T=%.2f K rho=%.4g kg/m3\n", key.c_str(), w.n, 100 * w.dev,
                    w.T, w.rho);
    return 0;
}
