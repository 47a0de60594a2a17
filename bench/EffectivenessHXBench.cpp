// Cost of one evaluation of a refitted effectiveness exchanger: one
// GetResiduals and one GetPartials of EffectivenessHX002 with R134a
// condensing on side 0 (the install folder's tables, TAVOMIRA) and water on
// side 1, every variable a column. The second case puts subcooled R134a on
// side 1 as well: the difference is the cost of the coolant object's T(h),
// which selects the coolant tables and back for every call.
//
//   TAVOMIRA=<install folder> mira_bench --benchmark_filter=EffectivenessHX002

#include <benchmark/benchmark.h>

#include <vector>

#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "components/hx/EffectivenessHX.h"
#include "properties/fluids/AirCoolObjects.h"
#include "properties/fluids/RefrObj003.h"

namespace {

void Evaluate(benchmark::State& state, bool waterSide1)
{
    RefrObj003 r134a;
    r134a.LetPath(ReadInstallFolder());
    r134a.LetFluid("R134a");
    CoolObj001 water;
    water.LetPath(ReadInstallFolder());
    if (r134a.Initialize("R134a", 0) != 0 || water.Initialize("water", 1) != 0) {
        state.SkipWithError("no R134a tables below TAVOMIRA");
        return;
    }
    EffectivenessHX002 hx;
    bool ok = false;
    hx.GetParameter(EffectivenessHX001::FLDID_0, ok).IntValue = -1;
    hx.GetParameter(EffectivenessHX001::FLDID_1, ok).IntValue = waterSide1 ? 1 : -1;
    hx.SetSubstanceName0("R134a");
    hx.SetSubstanceName1("R134a");
    // A condenser at 150 psia on water entering at 70 Btu/lb.
    const std::vector<double> values = {0.53, 0.994, 400, 2000, 1, 2, 150, 149, 30, 28, 195, 102.5, 70, 88.5, 105.2,
                                        70.05, 88.66, -16.5, -37000, 1500, 0.75};
    for (std::size_t i = 0; i < values.size(); ++i) hx.GetSolvVariable(static_cast<int>(i), ok).Value = values[i];
    hx.GetSolvVariable(EffectivenessHX002::UA, ok).SetFixed(true);
    hx.LetCoefficients();
    hx.SetFluidObject(&r134a, 0);
    if (waterSide1) {
        hx.SetFluidObject(&water, 1);
    } else {
        // Subcooled R134a at 30 psia: 70 to 88 Btu/lb lies below its
        // saturated liquid.
        hx.SetFluidObject(&r134a, 1);
    }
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
void BM_EffectivenessHX002ResidualsAndPartials(benchmark::State& state) { Evaluate(state, true); }
void BM_EffectivenessHX002ResidualsAndPartialsRefrigerantSide1(benchmark::State& state) { Evaluate(state, false); }
BENCHMARK(BM_EffectivenessHX002ResidualsAndPartials);
BENCHMARK(BM_EffectivenessHX002ResidualsAndPartialsRefrigerantSide1);

}  // namespace
