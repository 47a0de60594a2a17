// Cost of the engine's hottest calls: PropertyTXPth on saturated and
// superheated states and HPtoTXP, on a loaded table set of a synthetic fluid
// (the layout and sizes of a generated set: 56 saturation pressures, 56
// superheated blocks of 17 rows), and the enthalpy at (P, s) on the bundled
// R134a set.
//
//   mira_bench --benchmark_filter=FrontEnd

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrObj003.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/support/SyntheticTableSet.h"

namespace {

const miratest::SyntheticFluid& Fluid()
{
    static const miratest::SyntheticFluid fluid;
    return fluid;
}

// Writes the set once and selects code 22 on it.
bool LoadSet()
{
    static const bool loaded = [] {
        const auto folder = std::filesystem::temp_directory_path() / "mira-frontend-bench";
        miratest::WriteSyntheticTableSet(folder, Fluid());
        return RefrDefinition.LetRefrigerant(22, folder.string()) == 0;
    }();
    return loaded;
}

// Pressures spread over the table, so that each call misses the dew cache.
std::vector<double> Pressures()
{
    std::vector<double> p;
    for (int i = 0; i < 64; ++i) p.push_back(Fluid().DewPressure(-35.0 + 1.5 * i));
    return p;
}

bool Ready(benchmark::State& state)
{
    if (LoadSet() && HXErrLog.ErrFlag == 0) return true;
    state.SkipWithError("table set not loaded");
    return false;
}

void Check(benchmark::State& state)
{
    if (HXErrLog.ErrFlag) state.SkipWithError("property call failed");
}

void BM_FrontEndPropertyTXPthSaturated(benchmark::State& state)
{
    if (!Ready(state)) return;
    const std::vector<double> P = Pressures();
    std::size_t i = 0;
    for (auto _ : state) {
        const TXP s{0.0, 1.0, P[i++ & 63]};
        benchmark::DoNotOptimize(PropertyTXPth(1, s, true));
    }
    Check(state);
}
BENCHMARK(BM_FrontEndPropertyTXPthSaturated);

// Several properties at one pressure, as components ask them: the dew cache
// answers after the first.
void BM_FrontEndPropertyTXPthSuperheatedSameP(benchmark::State& state)
{
    if (!Ready(state)) return;
    const double P = Fluid().DewPressure(10.0);
    double T = 20.0;
    for (auto _ : state) {
        T = T > 80.0 ? 20.0 : T + 0.37;
        benchmark::DoNotOptimize(PropertyTXPth(1, TXP{T, 1.0, P}, false));
    }
    Check(state);
}
BENCHMARK(BM_FrontEndPropertyTXPthSuperheatedSameP);

void BM_FrontEndPropertyTXPthSuperheated(benchmark::State& state)
{
    if (!Ready(state)) return;
    const std::vector<double> P = Pressures();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 63;
        const double T = -35.0 + 1.5 * static_cast<double>(k) + 20.0;
        benchmark::DoNotOptimize(PropertyTXPth(1, TXP{T, 1.0, P[k]}, false));
    }
    Check(state);
}
BENCHMARK(BM_FrontEndPropertyTXPthSuperheated);

void BM_FrontEndHPtoTXP(benchmark::State& state)
{
    if (!Ready(state)) return;
    const std::vector<double> P = Pressures();
    // Alternating superheated, two-phase and subcooled states.
    std::vector<HP> states;
    for (int k = 0; k < 64; ++k) {
        const double Ts = -35.0 + 1.5 * k;
        const double h = k % 3 == 0   ? Fluid().VapourEnthalpy(Ts + 15.0)
                         : k % 3 == 1 ? 0.5 * (Fluid().VapourEnthalpy(Ts) + Fluid().LiquidEnthalpy(Ts))
                                      : Fluid().LiquidEnthalpy(Ts - 10.0);
        states.push_back(HP{h, P[static_cast<std::size_t>(k)]});
    }
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(HPtoTXP(states[i++ & 63]));
    Check(state);
}
BENCHMARK(BM_FrontEndHPtoTXP);

// The bundled R134a set (the search needs the vapour at 200 C, beyond the
// synthetic set), and 64 states on it: superheated by 15 K, two-phase and
// subcooled by 10 K (within the search's usual bracket, so that the older
// search below answers them too) at saturation temperatures from -35 to
// 60 C.
struct EntropyStates {
    std::vector<double> P, s;
};

const EntropyStates* BundledEntropyStates(benchmark::State& state)
{
    static const EntropyStates states = [] {
        EntropyStates e;
        if (RefrDefinition.LetRefrigerant(134, MIRA_BENCH_INSTALL_FOLDER) != 0) return e;
        for (int k = 0; k < 64; ++k) {
            const double Ts = -35.0 + 1.5 * k;
            const double P = PropertyTXPth(6, TXP{Ts, 0.0, 0.0}, true);
            const double T = k % 3 == 0 ? Ts + 15.0 : k % 3 == 1 ? Ts : Ts - 10.0;
            const double X = k % 3 == 0 ? 1.0 : k % 3 == 1 ? 0.5 : 0.0;
            e.P.push_back(P);
            e.s.push_back(PropertyTXPth(3, TXP{T, X, P}, false));
        }
        if (HXErrLog.ErrFlag) e.P.clear();
        return e;
    }();
    if (states.P.empty() || RefrDefinition.LetRefrigerant(134, MIRA_BENCH_INSTALL_FOLDER) != 0) {
        state.SkipWithError("bundled R134a set not loaded");
        return nullptr;
    }
    return &states;
}

// The tables' enthalpy at (P, s), the search of the table-backed PStoH and
// of hrpsc, at a new pressure every call.
void BM_TableEnthalpyOfEntropy(benchmark::State& state)
{
    const EntropyStates* e = BundledEntropyStates(state);
    if (!e) return;
    std::size_t i = 0;
    double h = 0.0;
    for (auto _ : state) {
        const std::size_t k = i++ & 63;
        if (TableEnthalpyOfEntropy(e->P[k], e->s[k], 200.0, h) != 0) return state.SkipWithError("search failed");
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_TableEnthalpyOfEntropy);

// The same states by RefrPropSecant's finite-difference secant over the
// usual bracket, the way the search went before it knew the slope.
struct SecantEntropy {
    double s = 0.0, P = 0.0;
};

double SecantEntropyResidual(double h, void* context)
{
    const auto* c = static_cast<const SecantEntropy*>(context);
    const TXP state = HPtoTXP(HP{h, c->P});
    return PropertyTXPth(3, state, false) - c->s;
}

void BM_TableEnthalpyOfEntropySecant(benchmark::State& state)
{
    const EntropyStates* e = BundledEntropyStates(state);
    if (!e) return;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 63;
        const double P = e->P[k];
        double h = PropertyTXPth(1, TXP{0.0, 1.0, P}, true);
        const double upper = PropertyTXPth(1, TXP{200.0, 1.0, P}, false);
        const double Tb = PropertyTXPth(0, TXP{200.0, 0.0, P}, true);
        const double lower = PropertyTXPth(1, TXP{Tb - 40.0, 0.0, P}, false);
        SecantEntropy c{e->s[k], P};
        if (RefrPropSecant(h, lower, upper, SecantEntropyResidual, 0.001, &c) != 0)
            return state.SkipWithError("search failed");
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_TableEnthalpyOfEntropySecant);

}  // namespace

namespace {

// Table-backed fluid objects select their fluid before every call: a
// selection of the loaded code, and one by alias after another code.
void BM_FrontEndRepeatedSelection(benchmark::State& state)
{
    if (!Ready(state)) return;
    const std::string folder = RefrDefinition.GetFolder();
    for (auto _ : state) benchmark::DoNotOptimize(RefrDefinition.LetRefrigerant(22, folder));
    Check(state);
}
BENCHMARK(BM_FrontEndRepeatedSelection);

}  // namespace
