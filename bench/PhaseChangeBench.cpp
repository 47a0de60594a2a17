// Cost of the in-tube two-phase calls that every segment pass makes:
// ConvCoeffInside (condensing), ConvCoeffEvapTP and VolumeALLwPattern, at
// two-phase states of the smooth, microfin, microchannel and plate codes on
// the build's R410A tables.
//
//   mira_bench --benchmark_filter=PhaseChange

#include <benchmark/benchmark.h>

#include <string>

#include "base/ErrLog.h"
#include "correlations/Condensing.h"
#include "correlations/Evaporating.h"
#include "correlations/VoidFraction.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/support/CoilSections.h"

namespace {

// The load runs once per process and later calls reuse its answer, so an error raised afterwards
// does not show here; Report catches that. The skip is set on each state passed in, and a caller
// has to return at once on false.
bool Ready(benchmark::State& state)
{
    static const bool loaded = RefrDefinition.LetRefrigerant(410, MIRA_DATA_DIR) == 0 && HXErrLog.ErrFlag == 0;
    if (!loaded) state.SkipWithError("R410A tables not loaded");
    return loaded;
}

// Smooth, microfin and plate codes share the louvered section, so they differ only in tubeType
// and, for the plate, in the channel diameter. The fields set last are the same for all codes,
// which keeps the timings comparable.
CoilDimension Section(int code)
{
    CoilDimension cd = code == TubeType::Microchannel ? miratest::MicrochannelSection() : miratest::LouveredSection38();
    cd.tubeType = code;
    if (code == TubeType::Plate) cd.channelHydraulicDiameter = 0.003;
    cd.flowLength = 0.3;
    cd.portAspectRatio = 1.5;
    cd.heatFlux = 8000.0;
    return cd;
}

// Qualities cycled through, so that no call repeats the previous state.
constexpr double kQualities[4] = {0.2, 0.45, 0.7, 0.9};

// Property 6 is the pressure, so the state's own P is left at 0; the quality of 0 takes the liquid
// end.
double Pressure(double T) { return PropertyTXPth(6, MakeTXP(T, 0.0, 0.0), false); }

void Report(benchmark::State& state)
{
    if (HXErrLog.ErrFlag) state.SkipWithError(HXErrLog.GetText().c_str());
}

void BM_PhaseChangeConvCoeffInside(benchmark::State& state)
{
    if (!Ready(state)) return;
    CoilDimension cd = Section(static_cast<int>(state.range(0)));
    const double P = Pressure(40.0);
    int i = 0;
    for (auto _ : state) {
        // The mask acts as modulo 4 because kQualities has four entries: i = 5 gives 5 & 3 = 1,
        // quality 0.45.
        const double h = ConvCoeffInside(MakeTXP(40.0, kQualities[i++ & 3], P), 300.0, 0.0, cd);
        benchmark::DoNotOptimize(h);
    }
    Report(state);
}

void BM_PhaseChangeConvCoeffEvapTP(benchmark::State& state)
{
    if (!Ready(state)) return;
    CoilDimension cd = Section(static_cast<int>(state.range(0)));
    const double P = Pressure(5.0);
    int i = 0;
    for (auto _ : state) {
        const double h = ConvCoeffEvapTP(MakeTXP(5.0, kQualities[i++ & 3], P), 200.0, cd);
        benchmark::DoNotOptimize(h);
    }
    Report(state);
}

void BM_PhaseChangeVolumeALLwPattern(benchmark::State& state)
{
    if (!Ready(state)) return;
    CoilDimension cd = Section(static_cast<int>(state.range(0)));
    const double P = Pressure(40.0);
    // RefrDefinition is shared with the other benchmarks, so the model is put back after the loop.
    // Ready has to return before this point.
    const int saved = RefrDefinition.VoidFractionModel;
    RefrDefinition.VoidFractionModel = 3;  // the coil's model
    // Run once at quality 0.5, outside the timing; all timed calls then read this one pattern,
    // whatever their own quality.
    ConvCoeffInside(MakeTXP(40.0, 0.5, P), 300.0, 0.0, cd);  // fills the pattern record
    int i = 0;
    for (auto _ : state) {
        const double v =
            VolumeALLwPattern(MakeTXP(40.0, kQualities[i++ & 3], P), 300.0, cd.innerDiameter, cd.flowPattern);
        benchmark::DoNotOptimize(v);
    }
    RefrDefinition.VoidFractionModel = saved;
    Report(state);
}

// Smooth, microfin, microchannel, plate.
#define PHASE_CHANGE_CODES Arg(-1)->Arg(-5)->Arg(-11)->Arg(200)
BENCHMARK(BM_PhaseChangeConvCoeffInside)->PHASE_CHANGE_CODES;
BENCHMARK(BM_PhaseChangeConvCoeffEvapTP)->PHASE_CHANGE_CODES;
BENCHMARK(BM_PhaseChangeVolumeALLwPattern)->PHASE_CHANGE_CODES;

}  // namespace
