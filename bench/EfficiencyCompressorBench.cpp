// The efficiency compressors on the bundled R134a table set (TAVOMIRA,
// else the build's own install folder): one residual and Jacobian
// evaluation of CompressorEffic001, and one revolution of the oil-flooded
// compressor's cycle model, each with the fluid-object calls it makes as
// the counter "calls".
//
//   mira_bench --benchmark_filter=Effic

#include <benchmark/benchmark.h>

#include <string>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "components/refrigerant/CompressorOilFlooded.h"
#include "properties/fluids/RefrObj003.h"

namespace {

// The table object, counting the operations the efficiency compressors
// call (the shared HPtoTXP body counts the operations it is built on).
class CountedTables : public RefrObj003 {
public:
    long Calls = 0;
    using S = const std::string&;
    double PXtoT(S n, double P, double X, int u, double c, int f) override { return ++Calls, RefrObj003::PXtoT(n, P, X, u, c, f); }
    double TXtoP(S n, double T, double X, int u, double c, int f) override { return ++Calls, RefrObj003::TXtoP(n, T, X, u, c, f); }
    double PHtoX(S n, double P, double h, int u, double c, int f) override { return ++Calls, RefrObj003::PHtoX(n, P, h, u, c, f); }
    double PHtoV(S n, double P, double h, int u, double c, int f) override { return ++Calls, RefrObj003::PHtoV(n, P, h, u, c, f); }
    double PTtoV(S n, double P, double T, int u, double c, int f) override { return ++Calls, RefrObj003::PTtoV(n, P, T, u, c, f); }
    double PXtoV(S n, double P, double X, int u, double c, int f) override { return ++Calls, RefrObj003::PXtoV(n, P, X, u, c, f); }
    double PHtoT(S n, double P, double h, int u, double c, int f) override { return ++Calls, RefrObj003::PHtoT(n, P, h, u, c, f); }
    double PStoH(S n, double P, double s, int u, double c, int f) override { return ++Calls, RefrObj003::PStoH(n, P, s, u, c, f); }
    double PropTXPth(int k, TXP t, S n, int u, bool so, double c, int f) override
    {
        return ++Calls, RefrObj003::PropTXPth(k, t, n, u, so, c, f);
    }
    double PropTXPtr(int k, TXP t, S n, int u, bool so, double c, int f) override
    {
        return ++Calls, RefrObj003::PropTXPtr(k, t, n, u, so, c, f);
    }
};

std::string BenchFolder()
{
    const std::string& folder = ReadInstallFolder();
    return folder.empty() ? std::string(MIRA_BENCH_INSTALL_FOLDER) : folder;
}

// The test stand's point: R134a, 45 F suction dew with 20 F superheat,
// 110 F discharge dew, 0.002 ft3 at 3600 rpm, 200 lb/h of oil.
template <class T>
bool Load(T& c, CountedTables& fluid, benchmark::State& state)
{
    fluid.LetPath(BenchFolder());
    if (fluid.LetFluid("R134a") != 0) {
        state.SkipWithError("no R134a tables below TAVOMIRA");
        return false;
    }
    c.SetFluidObject(&fluid, 0);
    c.SetSubstanceName0("R134a");
    bool ok = false;
    c.GetParameter(0, ok).Value = 20.0;
    const double values[] = {45.0, 110.0, 177.25, 191.084, 424.382, 1811.25, 1.0, 1.0, 0.95, 54.72, 161.0, 1.0,
                             20.0, 0.419571, 187.444, 0.916156, 0.002, 3600.0, 0.7, 0.9, 149.016, 2.94, 65.0, 1.1,
                             1.1, 39.0, 0.45, 200.0, 100.0, 144.1, 4.9, 0.9};
    int counter = 0;
    for (int i = 0; i < c.GetSolvVariableCount(); ++i) {
        SolvVariable& v = c.GetSolvVariable(i, ok);
        v.Value = values[i];
        if (v.Kind != 'o') v.SetFullIndex(counter++);
    }
    return true;
}

void BM_EfficCompressorEvaluation(benchmark::State& state)
{
    CountedTables fluid;
    CompressorEffic001 c;
    ErrLog log;
    c.SetErrLog(&log);
    if (!Load(c, fluid, state)) return;
    const int rows = c.GetResidualCount();
    ResidualVector residuals;
    residuals.Allocate(rows);
    PartialMatrix partials;
    partials.Allocate(c.GetSolvVariableCount());
    fluid.Calls = 0;
    long evaluations = 0;
    for (auto _ : state) {
        residuals.ResetRow();
        partials.Zero();
        partials.ResetRow();
        benchmark::DoNotOptimize(c.GetResiduals(residuals));
        benchmark::DoNotOptimize(c.GetPartials(partials));
        ++evaluations;
    }
    state.counters["calls"] = evaluations > 0 ? static_cast<double>(fluid.Calls) / static_cast<double>(evaluations) : 0.0;
}
BENCHMARK(BM_EfficCompressorEvaluation);

void BM_EfficOilFloodedRevolution(benchmark::State& state)
{
    CountedTables fluid;
    CompressorOilFld002 c;
    ErrLog log;
    c.SetErrLog(&log);
    if (!Load(c, fluid, state)) return;
    fluid.Calls = 0;
    long revolutions = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.RunCycleModel());
        ++revolutions;
    }
    state.counters["calls"] = revolutions > 0 ? static_cast<double>(fluid.Calls) / static_cast<double>(revolutions) : 0.0;
}
BENCHMARK(BM_EfficOilFloodedRevolution);

}  // namespace
