// One 300 s step of a 10-node stratified tank (3000 sub-steps) and of the
// same tank filled with a phase-change material (one root search per node
// and sub-step), with constant liquid properties. The counter
// seconds_per_simulated_hour is the cost of an hour of simulated time.
//
//   mira_bench --benchmark_filter=TankStep

#include <benchmark/benchmark.h>

#include "base/ErrLog.h"
#include "components/storage/TankModel.h"

namespace {

class ConstantWater : public TankProperties {
public:
    double Density(double, double, double, int) const override { return 1000.0; }
    double SpecificHeat(double, double, double, int) const override { return 4180.0; }
};

// Tank stores only the address of this object in each model, so it has to outlive them; namespace
// scope ensures that.
const ConstantWater kWater;

TankModel Tank(int fluid)
{
    TankModel m;
    m.properties = &kWater;
    m.fluid = fluid;
    m.FillNodes();
    m.nodeCount = 10;
    m.volume = 0.2;
    m.height = 1.5;
    m.skinLoss = 0.5;
    m.extraConductivity = 0.1;
    m.heaterMode = 1;
    m.heater1 = {4500.0, 50.0, 5.0, 1.2, -1, false, false};
    m.heater2 = {4500.0, 50.0, 5.0, 0.2, -1, false, false};
    m.useInHeight = 0.05;
    m.useOutHeight = 1.5;
    m.useFlow = 0.05;
    m.tCold = 15.0;
    m.tAmbient = 20.0;
    m.tMaxTank = 90.0;
    m.hpTypeCode = TankModel::kWrappedCondenser;
    m.solidus = 40.0;
    m.liquidus = 45.0;
    for (int i = 0; i < 10; ++i) {
        // Node 0 is the top: it spans 1.0 to 0.9 of the height and node 9 spans 0.1 to 0.
        m.nodes[i].relTop = 1.0 - i / 10.0;
        m.nodes[i].relBottom = 1.0 - (i + 1) / 10.0;
        // Falls from 55 at the top to 28 at the bottom, so the melting range of 40 to 45 lies
        // inside the tank: node 3 (46) starts above it, node 4 (43) within it and node 6 (37)
        // below it.
        m.nodes[i].t = 55.0 - 3.0 * i;
        m.nodes[i].hpShare = 0.1;
        m.nodes[i].inversionRate = 0.01;
    }
    ErrLog log;
    // Comes after the dimensions and node limits have been set. The log is local, so messages
    // written to it are dropped on return.
    m.SetNodeGeometry(log);
    return m;
}

void BM_TankStepStratified(benchmark::State& state)
{
    TankModel m = Tank(1);
    double tag = 0.0;
    for (auto _ : state) {
        m.StepStratified(tag, 2000.0, 0.0, 300.0);
        // The tag counts hours, so a 300 s step adds 1/12. The model is not reset between
        // iterations: each step starts from the temperatures the last one left.
        tag += 300.0 / 3600.0;
        benchmark::DoNotOptimize(m.meanT);
    }
    // Twelve steps make an hour, so iterations / 12 is the simulated hours; kIsRate divides by the
    // elapsed time and kInvert turns the result over. For example, 120 steps in 0.5 s are 10 h, 20
    // h per second, reported as 0.05.
    state.counters["seconds_per_simulated_hour"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 12.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TankStepStratified)->Unit(benchmark::kMillisecond);

void BM_TankStepPCM(benchmark::State& state)
{
    TankModel m = Tank(TankModel::kPCMFluid);
    double tag = 0.0;
    for (auto _ : state) {
        m.StepPCM(tag, 2000.0, 0.0, 300.0);
        tag += 300.0 / 3600.0;
        benchmark::DoNotOptimize(m.meanT);
    }
    state.counters["seconds_per_simulated_hour"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 12.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TankStepPCM)->Unit(benchmark::kMillisecond);

}  // namespace
