// Cost per call of the property library's flashes and saturation routine, for
// a pure fluid (R134a, its reference equation) and a blend with glide (R407C).
//   TAVOMIRA=<build>/tavomira mira_bench --benchmark_filter=BM_

#include "platform/refprop/RefpropApi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The data tree is the one TAVOMIRA names, as for the engine.
const std::string kBin = std::string(std::getenv("TAVOMIRA") ? std::getenv("TAVOMIRA") : "tavomira") + "/bin";

std::vector<char> Field(const std::string& s, std::size_t n) {
    std::vector<char> v(n, ' ');
    std::memcpy(v.data(), s.data(), std::min(s.size(), n));
    return v;
}

// Sets the fluid up; returns its composition (empty on failure).
std::vector<double> Setup(bool mixture) {
    std::vector<double> z(RP_MAX_COMPONENTS, 0.0);
    int ierr = 0;
    char herr[RP_ERROR_LENGTH];
    auto hm = Field(kBin + "/fluids/hmx.bnc", RP_PATH_LENGTH);
    auto hr = Field("DEF", RP_REF_LENGTH);
    if (mixture) {
        auto hx = Field(kBin + "/mixtures/R407C.MIX", RP_PATH_LENGTH);
        std::vector<char> hf(RP_FILES_LENGTH, 0);
        int nc = 0;
        SETMIXdll(hx.data(), hm.data(), hr.data(), &nc, hf.data(), z.data(), &ierr, herr, RP_PATH_LENGTH,
                  RP_PATH_LENGTH, RP_REF_LENGTH, RP_FILES_LENGTH, RP_ERROR_LENGTH);
    } else {
        auto hf = Field(kBin + "/fluids/R134A.fld", RP_FILES_LENGTH);
        int nc = 1;
        SETUPdll(&nc, hf.data(), hm.data(), hr.data(), &ierr, herr, RP_FILES_LENGTH, RP_PATH_LENGTH, RP_REF_LENGTH,
                 RP_ERROR_LENGTH);
        z[0] = 1.0;
    }
    if (ierr != 0) z.clear();
    return z;
}

struct Out {
    double T, P, D, Dl, Dv, q, e, h, s, cv, cp, w;
    double x[RP_MAX_COMPONENTS], y[RP_MAX_COMPONENTS];
    int ierr;
    char herr[RP_ERROR_LENGTH];
};

void BM_TPFLSH(benchmark::State& state) {
    auto z = Setup(state.range(0) != 0);
    if (z.empty()) return state.SkipWithError("set-up failed");
    Out o{};
    // Alternate a liquid, a two-phase (for the blend) and a vapour state.
    const double Ts[] = {270.0, 280.0, 320.0}, Ps[] = {1500.0, 500.0, 400.0};
    std::size_t i = 0;
    for (auto _ : state) {
        double T = Ts[i % 3], P = Ps[i % 3];
        TPFLSHdll(&T, &P, z.data(), &o.D, &o.Dl, &o.Dv, o.x, o.y, &o.q, &o.e, &o.h, &o.s, &o.cv, &o.cp, &o.w,
                  &o.ierr, o.herr, RP_ERROR_LENGTH);
        benchmark::DoNotOptimize(o.h);
        ++i;
    }
}

void BM_PHFLSH(benchmark::State& state) {
    auto z = Setup(state.range(0) != 0);
    if (z.empty()) return state.SkipWithError("set-up failed");
    Out o{};
    double M = 0.0;
    WMOLdll(z.data(), &M);
    // Subcooled liquid, two-phase and superheated vapour at 500 kPa.
    const double hs[] = {180.0 * M, 300.0 * M, 440.0 * M};
    std::size_t i = 0;
    for (auto _ : state) {
        double P = 500.0, h = hs[i % 3];
        PHFLSHdll(&P, &h, z.data(), &o.T, &o.D, &o.Dl, &o.Dv, o.x, o.y, &o.q, &o.e, &o.s, &o.cv, &o.cp, &o.w,
                  &o.ierr, o.herr, RP_ERROR_LENGTH);
        benchmark::DoNotOptimize(o.T);
        ++i;
    }
}

void BM_SATT(benchmark::State& state) {
    auto z = Setup(state.range(0) != 0);
    if (z.empty()) return state.SkipWithError("set-up failed");
    Out o{};
    std::size_t i = 0;
    for (auto _ : state) {
        double T = 240.0 + static_cast<double>(i % 10) * 8.0;
        int kph = 1 + static_cast<int>(i % 2);
        SATTdll(&T, z.data(), &kph, &o.P, &o.Dl, &o.Dv, o.x, o.y, &o.ierr, o.herr, RP_ERROR_LENGTH);
        benchmark::DoNotOptimize(o.P);
        ++i;
    }
}

// The saturation temperature at a pressure, from 100 to 1600 kPa (R134a
// from -27 to 57 C), bubble and dew points in turn.
void BM_SATP(benchmark::State& state) {
    auto z = Setup(state.range(0) != 0);
    if (z.empty()) return state.SkipWithError("set-up failed");
    Out o{};
    std::size_t i = 0;
    for (auto _ : state) {
        double P = 100.0 * std::pow(16.0, static_cast<double>(i % 10) / 9.0);
        int kph = 1 + static_cast<int>(i % 2);
        SATPdll(&P, z.data(), &kph, &o.T, &o.Dl, &o.Dv, o.x, o.y, &o.ierr, o.herr, RP_ERROR_LENGTH);
        benchmark::DoNotOptimize(o.T);
        ++i;
    }
}

// R134a at a new pressure every call (200 to 800 kPa), so that no
// saturation or density of an earlier call is reused: superheated vapour,
// h(T, P) and T(P, h) (argument 0), and two-phase states at h = 300 kJ/kg,
// whose saturation at the pressure is found afresh each time (argument 1).
void BM_TPFLSH_NewVapour(benchmark::State& state) {
    auto z = Setup(false);
    if (z.empty()) return state.SkipWithError("set-up failed");
    Out o{};
    std::size_t i = 0;
    for (auto _ : state) {
        double T = 330.0 + static_cast<double>(i % 7) * 3.0, P = 200.0 + static_cast<double>(i % 11) * 60.0;
        TPFLSHdll(&T, &P, z.data(), &o.D, &o.Dl, &o.Dv, o.x, o.y, &o.q, &o.e, &o.h, &o.s, &o.cv, &o.cp, &o.w,
                  &o.ierr, o.herr, RP_ERROR_LENGTH);
        benchmark::DoNotOptimize(o.h);
        ++i;
    }
}

void BM_PHFLSH_NewPressure(benchmark::State& state) {
    auto z = Setup(false);
    if (z.empty()) return state.SkipWithError("set-up failed");
    const bool twoPhase = state.range(0) != 0;
    Out o{};
    double M = 0.0;
    WMOLdll(z.data(), &M);
    std::size_t i = 0;
    for (auto _ : state) {
        double P = 200.0 + static_cast<double>(i % 11) * 60.0;
        double h = (twoPhase ? 300.0 : 440.0 + static_cast<double>(i % 7) * 3.0) * M;
        PHFLSHdll(&P, &h, z.data(), &o.T, &o.D, &o.Dl, &o.Dv, o.x, o.y, &o.q, &o.e, &o.s, &o.cv, &o.cp, &o.w,
                  &o.ierr, o.herr, RP_ERROR_LENGTH);
        benchmark::DoNotOptimize(o.T);
        ++i;
    }
}

}  // namespace

BENCHMARK(BM_TPFLSH_NewVapour);
// Argument 0: superheated vapour; 1: two-phase.
BENCHMARK(BM_PHFLSH_NewPressure)->Arg(0)->Arg(1);
// Argument 0: R134a; 1: R407C.
BENCHMARK(BM_TPFLSH)->Arg(0)->Arg(1);
BENCHMARK(BM_PHFLSH)->Arg(0)->Arg(1);
BENCHMARK(BM_SATT)->Arg(0)->Arg(1);
BENCHMARK(BM_SATP)->Arg(0)->Arg(1);
