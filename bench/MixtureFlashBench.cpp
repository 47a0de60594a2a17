// Cost per call of a blend's (P, h) flash on the multi-fluid Helmholtz model,
// through the library's routine: R407C (three fluids, about 5 K glide),
// R410A (two fluids, near-azeotropic) and R455A (three fluids with CO2, wide
// glide). "Same" keeps the pressure, as a component's repeated flashes at its
// operating pressure do, so the bubble and dew points at that pressure are
// solved once; "New" moves the pressure on every call through 64 values, more
// than the library keeps, so each flash solves them afresh.
//   TAVOMIRA=<build>/tavomira mira_bench --benchmark_filter=BM_BlendPH

#include "platform/refprop/RefpropApi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kBin = std::string(std::getenv("TAVOMIRA") ? std::getenv("TAVOMIRA") : "tavomira") + "/bin";
const char* const kBlends[] = {"R407C", "R410A", "R455A"};

std::vector<char> Field(const std::string& s, std::size_t n) {
    std::vector<char> v(n, ' ');
    std::memcpy(v.data(), s.data(), std::min(s.size(), n));
    return v;
}

struct Flash {
    double T = 0, D = 0, Dl = 0, Dv = 0, q = 0, e = 0, s = 0, cv = 0, cp = 0, w = 0;
    double x[RP_MAX_COMPONENTS] = {}, y[RP_MAX_COMPONENTS] = {};
    int ierr = 0;
    char herr[RP_ERROR_LENGTH] = {};
};

void BlendPH(benchmark::State& state, bool newPressure) {
    std::vector<double> z(RP_MAX_COMPONENTS, 0.0);
    int ierr = 0, nc = 0;
    char herr[RP_ERROR_LENGTH];
    auto hx = Field(kBin + "/mixtures/" + kBlends[state.range(0)] + ".MIX", RP_PATH_LENGTH);
    auto hm = Field(kBin + "/fluids/hmx.bnc", RP_PATH_LENGTH);
    auto hr = Field("DEF", RP_REF_LENGTH);
    std::vector<char> hf(RP_FILES_LENGTH, 0);
    SETMIXdll(hx.data(), hm.data(), hr.data(), &nc, hf.data(), z.data(), &ierr, herr, RP_PATH_LENGTH, RP_PATH_LENGTH,
              RP_REF_LENGTH, RP_FILES_LENGTH, RP_ERROR_LENGTH);
    if (ierr != 0) return state.SkipWithError("set-up failed");
    // The enthalpies of a liquid, a two-phase state (quality 0.4) and a
    // vapour state at each pressure, from the library itself.
    constexpr int kP = 64;
    std::vector<double> Ps, hs;
    for (int k = 0; k < kP; ++k) Ps.push_back(400.0 * std::pow(4.0, k / (kP - 1.0)));  // 400 to 1600 kPa
    Flash f;
    for (double P : Ps) {
        double p = P, t = 0, d = 0, hq[3] = {};
        const double qs[3] = {0.0, 0.4, 1.0};
        int kq = 1;  // molar quality
        for (int j = 0; j < 3; ++j) {
            double q = qs[j];
            PQFLSHdll(&p, &q, z.data(), &kq, &t, &d, &f.Dl, &f.Dv, f.x, f.y, &f.e, &hq[j], &f.s, &f.cv, &f.cp,
                      &f.w, &f.ierr, f.herr, RP_ERROR_LENGTH);
            if (f.ierr != 0) return state.SkipWithError("saturation failed");
        }
        const double h0 = hq[0] - 3000.0, h1 = hq[2] + 3000.0;
        hs.insert(hs.end(), {h0, hq[1], h1});
    }
    std::size_t i = 0;
    int failures = 0;
    for (auto _ : state) {
        const std::size_t k = newPressure ? i % kP : kP / 2;
        double P = Ps[k], h = hs[3 * k + (newPressure ? (i / kP) % 3 : i % 3)];
        PHFLSHdll(&P, &h, z.data(), &f.T, &f.D, &f.Dl, &f.Dv, f.x, f.y, &f.q, &f.e, &f.s, &f.cv, &f.cp, &f.w,
                  &f.ierr, f.herr, RP_ERROR_LENGTH);
        failures += f.ierr != 0;
        benchmark::DoNotOptimize(f.T);
        ++i;
    }
    if (failures) state.SkipWithError("a flash failed");
}

void BM_BlendPH_SamePressure(benchmark::State& state) { BlendPH(state, false); }
void BM_BlendPH_NewPressure(benchmark::State& state) { BlendPH(state, true); }

}  // namespace

// Argument: 0 R407C, 1 R410A, 2 R455A.
BENCHMARK(BM_BlendPH_SamePressure)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendPH_NewPressure)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
