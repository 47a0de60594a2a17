// Writes the saturation expansions of every pure fluid among the Helmholtz
// fluid files given, fitted to the exact equilibrium of its equation:
//   mira_saturation_expansions <output folder> <fluid.hfe>...
// One <fluid>.hsx per pure fluid; a pseudo-pure blend (whose saturation comes
// from its ancillaries) gets none. Any fluid that cannot be fitted fails the
// whole run (exit status 1), so that the build stops rather than install a
// partial set.

#include "platform/refprop/CubicEos.h"
#include "platform/refprop/HelmholtzFluid.h"
#include "platform/refprop/HelmholtzModel.h"
#include "platform/refprop/SaturationFit.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace rplib;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <fluid.hfe>...\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code ec;
    fs::create_directories(folder, ec);
    SaturationFitOptions options;
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const fs::path file = argv[i];
        HelmholtzEquation eq;
        std::string error;
        if (!readHelmholtzFluidFile(file, eq, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
            continue;
        }
        if (eq.saturation != SaturationRule::EqualGibbs) continue;
        const auto start = std::chrono::steady_clock::now();
        const HelmholtzModel model(std::move(eq), PureFluid{});
        SaturationExpansions sx;
        SaturationFitReport report;
        // As close to the critical point as the exact values allow: there
        // the two phases merge and the equilibrium's rounding grows, and the
        // range ends a little lower where it outgrows the tolerance.
        bool fitted = false;
        for (double top : {1e-4, 2e-4, 5e-4, 1e-3, 2e-3, 5e-3}) {
            options.top = top;
            report = SaturationFitReport{};
            error.clear();
            if ((fitted = fitSaturationExpansions(model, options, sx, report, error))) break;
        }
        if (!fitted) {
            std::fprintf(stderr, "%s: %s\n", file.string().c_str(), error.c_str());
            ++failures;
            continue;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char comment[400];
        std::snprintf(comment, sizeof comment,
                      "Saturation expansions of %s (%s), fitted to the exact equilibrium of its equation:\n"
                      "%zu intervals of degree %d from %.10g to %.10g K (Tc (1 - %.0e)); largest relative\n"
                      "deviation halfway between the nodes %.2e (tolerance %.0e).",
                      model.Equation().name.c_str(), file.filename().string().c_str(), sx.Intervals().size(),
                      sx.Degree(), sx.Tmin(), sx.Tmax(), options.top, report.worst, options.tolerance);
        const fs::path out = folder / (file.stem().string() + ".hsx");
        const fs::path tmp = folder / (file.stem().string() + ".hsx.tmp");
        {
            std::ofstream os(tmp);
            if (!os || !writeSaturationExpansions(os, sx, saturationFingerprint(model.Equation()), comment)) {
                std::fprintf(stderr, "cannot write %s\n", tmp.string().c_str());
                ++failures;
                continue;
            }
        }
        fs::rename(tmp, out, ec);
        if (ec) {
            std::fprintf(stderr, "cannot write %s: %s\n", out.string().c_str(), ec.message().c_str());
            ++failures;
            continue;
        }
        std::printf("%-10s %3zu intervals up to Tc (1 - %.0e), worst %.2e, %d solves, %.2f s\n",
                    model.Equation().name.c_str(), sx.Intervals().size(), options.top, report.worst, report.solves,
                    seconds);
    }
    return failures == 0 ? 0 : 1;
}
