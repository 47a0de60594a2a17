// One residual and Jacobian evaluation of the map compressors on the bundled
// R410A table set (TAVOMIRA, else the build's own install folder), with the
// fluid-object calls each evaluation makes as the counter "calls".
//
//   mira_bench --benchmark_filter=Compressor

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "components/refrigerant/Compressor.h"
#include "properties/fluids/RefrObj003.h"

namespace {

// Forwards every call to the table-backed object and counts it.
class CountingFluid : public RefrPropBase001 {
public:
    explicit CountingFluid(RefrPropBase001& inner) : inner_(inner) {}
    long Calls = 0;

    int LetFluid(const std::string& n) override { return ++Calls, inner_.LetFluid(n); }
    int Initialize(const std::string& n, int i) override { return ++Calls, inner_.Initialize(n, i); }
    double PropTXPth(int c, TXP s, const std::string& n, int u, bool so, double x, int f) override
    {
        return ++Calls, inner_.PropTXPth(c, s, n, u, so, x, f);
    }
    double PropTXPtr(int c, TXP s, const std::string& n, int u, bool so, double x, int f) override
    {
        return ++Calls, inner_.PropTXPtr(c, s, n, u, so, x, f);
    }
    double PStoH(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PStoH(n, a, b, u, x, f);
    }
    double PXtoH(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PXtoH(n, a, b, u, x, f);
    }
    double TXtoP(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.TXtoP(n, a, b, u, x, f);
    }
    double PTtoV(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PTtoV(n, a, b, u, x, f);
    }
    double PHtoV(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PHtoV(n, a, b, u, x, f);
    }
    double PXtoV(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PXtoV(n, a, b, u, x, f);
    }
    double PXtoT(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PXtoT(n, a, b, u, x, f);
    }
    double PHtoT(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PHtoT(n, a, b, u, x, f);
    }
    double PHtoX(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PHtoX(n, a, b, u, x, f);
    }
    double PTtoHvap(const std::string& n, double a, double b, double g, int u, double x, int f) override
    {
        return ++Calls, inner_.PTtoHvap(n, a, b, g, u, x, f);
    }
    double PTtoHliq(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PTtoHliq(n, a, b, u, x, f);
    }
    double PHtoTliq(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PHtoTliq(n, a, b, u, x, f);
    }
    double PHtoSupSub(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PHtoSupSub(n, a, b, u, x, f);
    }
    double PSupSubtoH(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PSupSubtoH(n, a, b, u, x, f);
    }
    int PtoSatTransport(const std::string& n, double P, double& a, double& b, double& c, double& d, double& e,
                        double& g, int u, double x) override
    {
        return ++Calls, inner_.PtoSatTransport(n, P, a, b, c, d, e, g, u, x);
    }
    int TtoSatLiqTransport(const std::string& n, double T, double& a, double& b, double& c, int u,
                           double x) override
    {
        return ++Calls, inner_.TtoSatLiqTransport(n, T, a, b, c, u, x);
    }
    int PtoSatProps(const std::string& n, double P, double& a, double& b, double& c, double& d, double& e, int u,
                    double x) override
    {
        return ++Calls, inner_.PtoSatProps(n, P, a, b, c, d, e, u, x);
    }
    double MolarMass() override { return ++Calls, inner_.MolarMass(); }
    void LetConcentration(const std::string& n, double x) override
    {
        ++Calls;
        inner_.LetConcentration(n, x);
    }
    TXP TDtoTXP(double d, double T, const std::string& n, int u, double x, int f) override
    {
        return ++Calls, inner_.TDtoTXP(d, T, n, u, x, f);
    }
    int GetSubstanceNumber() override { return inner_.GetSubstanceNumber(); }

private:
    RefrPropBase001& inner_;
};

std::string InstallFolderOfBench()
{
    const std::string& folder = ReadInstallFolder();
    return folder.empty() ? std::string(MIRA_BENCH_INSTALL_FOLDER) : folder;
}

std::string MapFile(const char* name) { return std::string(MIRA_BENCH_MAPS) + "/" + name; }

// The component at 45 F suction dew with 10 F superheat and 120 F discharge
// dew (the compressor test stand's second state), every variable solved.
template <class T>
void Evaluate(benchmark::State& state, const char* map)
{
    RefrObj003 r410a;
    r410a.LetPath(InstallFolderOfBench());
    if (r410a.LetFluid("R410A") != 0) {
        state.SkipWithError("no R410A tables below TAVOMIRA");
        return;
    }
    CountingFluid fluid(r410a);
    ErrLog log;
    T c;
    bool ok = false;
    c.GetParameter(0, ok).Description = MapFile(map);
    c.GetParameter(1, ok).Value = 20.0;
    c.SetFluidObject(&fluid, 0);
    c.SetSubstanceName0("R410A");
    c.SetErrLog(&log);
    if (c.LetCoefficients() != 0) {
        state.SkipWithError("map not read");
        return;
    }
    const double values[] = {45.0, 120.0, 184.258, 200.87, 580.8, 3141.7, 1.0, 1.0, 0.9,
                             144.5552, 436.1263, 1.0289, 10.0, 3600.0, 1.0, 169.8};
    int counter = 0;
    for (int i = 0; i < c.GetSolvVariableCount(); ++i) {
        SolvVariable& v = c.GetSolvVariable(i, ok);
        v.Value = values[i];
        v.SetFullIndex(counter++);
    }
    const int rows = c.GetResidualCount();
    ResidualVector residuals;
    residuals.Allocate(rows);
    PartialMatrix partials;
    partials.Allocate(counter > rows ? counter : rows);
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

void BM_CompressorTenCoefficientsEvaluation(benchmark::State& state)
{
    Evaluate<Compressor001>(state, "Synthetic10.map");
}
BENCHMARK(BM_CompressorTenCoefficientsEvaluation);

void BM_CompressorTwentyCoefficientsEvaluation(benchmark::State& state)
{
    Evaluate<Comp20Map001>(state, "Synthetic20.map");
}
BENCHMARK(BM_CompressorTwentyCoefficientsEvaluation);

}  // namespace
