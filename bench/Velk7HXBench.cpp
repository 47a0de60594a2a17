// Cost of one evaluation of a rating-block exchanger in the system solve:
// one GetResiduals and one GetPartials of Velk7HX001, a condenser of R134a
// (the install folder's tables, TAVOMIRA) on water at the state the example
// water-cooled-condenser solves to, every free variable a column.
//
//   TAVOMIRA=<install folder> mira_bench --benchmark_filter=Velk7HX001

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "components/hx/VelkHX.h"
#include "properties/fluids/RefrObj003.h"

namespace {

void BM_Velk7HX001ResidualsAndPartials(benchmark::State& state)
{
    RefrObj003 r134a;
    r134a.LetPath(ReadInstallFolder());
    r134a.LetFluid("R134a");
    if (r134a.Initialize("R134a", 0) != 0) {
        state.SkipWithError("no R134a tables below TAVOMIRA");
        return;
    }
    // The set-up call reads its data set from the working folder.
    const auto folder = std::filesystem::temp_directory_path() / "mira-bench-velk7";
    std::filesystem::create_directories(folder);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::ofstream("HPDATA1.DAT") << "UA_VAPOR = 300\nUA_TWOPHASE = 2500\nUA_LIQUID = 400\nVOLUME = 0.05\n"
                                    "DP_REFRIGERANT = 1e-5\nDP_FLUID = 5e-7\nCP_VAPOR = 0.27\nCP_LIQUID = 0.36\n"
                                    "LATENT_HEAT = 68\nRHO_VAPOR = 3\nRHO_LIQUID = 72\nDTSAT_DP = 0.4\n"
                                    "FLUID_KIND = WATER\nFLUID_CP = 1\nSHR = 1\n";
    Velk7HX001 hx;
    bool ok = false;
    for (int i = 0; i < 4; ++i) hx.GetParameter(i, ok).IntValue = i == 3 ? 1 : 0;
    hx.GetParameter(Velk7HX001::TAVO_SYSID, ok).IntValue = 1;
    hx.SetSubstanceName0("R134a");
    hx.SetFluidObject(&r134a, 0);
    const int built = hx.LetCoefficients();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    if (built != 0) {
        state.SkipWithError("the rating set-up failed");
        return;
    }
    const std::vector<double> values = {105.19, 195, 125.1, 500, 0.46, 0.54, 0, 7686, 27240, 0, 2.5, 0.2, 2000,
                                        2, 87.46, 70, 30, 147.5, 150, 34927, -0.21, 28, 0, 0, 1};
    for (std::size_t i = 0; i < values.size(); ++i) hx.GetSolvVariable(static_cast<int>(i), ok).Value = values[i];
    for (int i : {ThreePhaseHX001::HIN, ThreePhaseHX001::MR, ThreePhaseHX001::FLUID_FLOW_RATE,
                  ThreePhaseHX001::TI_FLD, ThreePhaseHX001::P_FLD, ThreePhaseHX001::PIN, ThreePhaseHX001::HUMI})
        hx.GetSolvVariable(i, ok).SetFixed(true);
    int counter = 0;
    hx.AssignSolvingIDs(counter);
    ResidualVector residuals;
    residuals.Allocate(hx.GetResidualCount());
    PartialMatrix partials;
    partials.Allocate(counter > hx.GetResidualCount() ? counter : hx.GetResidualCount());
    for (auto _ : state) {
        residuals.ResetRow();
        partials.ResetRow();
        hx.GetResiduals(residuals);
        hx.GetPartials(partials);
        benchmark::DoNotOptimize(residuals.Values());
        benchmark::DoNotOptimize(partials.Data());
    }
}
BENCHMARK(BM_Velk7HX001ResidualsAndPartials);

}  // namespace
