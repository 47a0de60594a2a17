// The jobs the engine's speed is judged by, beside the coil rating of
// CoilRatingBench.cpp and the chiller of CycleBench.cpp:
//
// - the rated condenser deepened to 1, 2, 4 and 8 rows of 15 tubes, its
//   circuitry generated here (three counter-cross-flow circuits, each 5 tubes
//   of every row, entering at the back row);
// - the table (h, P) flash and h(T, P) of the bundled R410A set, at a new
//   state every call;
// - the reading of the whole R410A table set, the part of a process start-up
//   that does not depend on the run;
// - the hot-water coil of examples/coil-variants as one in-process run.
//
//   mira_bench --benchmark_filter='CoilRows|R410ATable|HotWaterCoil'

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "coil/CoilRun.h"
#include "coil/gCoil.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "system/TAVOMIRA001.h"
#include "tests/coil/RatedCoilRuns.h"

namespace {

constexpr int kTubesPerRow = 15;
constexpr int kCircuits = 3;
constexpr int kTubesPerCircuitRow = kTubesPerRow / kCircuits;

// The keyed circuitry of `rows` rows: tube r * 15 + k is tube k of row r
// (row 0 at the air inlet), staggered rows, each tube seeing the two tubes
// k and k + 1 of the row upstream in the air.
std::string CircuitryText(int rows)
{
    const int tubes = rows * kTubesPerRow;
    std::ostringstream out;
    out << "! Generated coil: " << rows << " rows of " << kTubesPerRow << " tubes, " << kCircuits
        << " counter-cross-flow circuits, 10 segments per tube.\n";
    out << "G,0," << rows << ",0,10," << kCircuits << ",2," << tubes << ",1,1\n";
    out << "J,0,-1,0;1;2,0\nJ,1,0;1;2,-1,0\n";
    std::vector<std::vector<int>> paths(kCircuits);
    for (int c = 0; c < kCircuits; ++c) {
        for (int r = rows - 1; r >= 0; --r) {
            const bool forward = (rows - 1 - r) % 2 == 0;
            for (int m = 0; m < kTubesPerCircuitRow; ++m) {
                const int k = c * kTubesPerCircuitRow + (forward ? m : kTubesPerCircuitRow - 1 - m);
                paths[static_cast<std::size_t>(c)].push_back(r * kTubesPerRow + k);
            }
        }
        out << "C," << c << ",-1,1.0,";
        for (std::size_t i = 0; i < paths[static_cast<std::size_t>(c)].size(); ++i)
            out << (i ? ">" : "") << paths[static_cast<std::size_t>(c)][i];
        out << "\n";
    }
    out << "#,0,U,N\nTube block of the generated coil (35 C air at RH 0.4, one weight per segment)\n";
    out << "index row previous upstream1 upstream2 direction perSegment weight T RH\n";
    std::vector<int> previous(static_cast<std::size_t>(tubes), -1);
    std::vector<int> direction(static_cast<std::size_t>(tubes), 0);
    for (const auto& path : paths)
        for (std::size_t i = 0; i < path.size(); ++i) {
            previous[static_cast<std::size_t>(path[i])] = i == 0 ? -1 : path[i - 1];
            direction[static_cast<std::size_t>(path[i])] = static_cast<int>(i % 2);
        }
    for (int t = 0; t < tubes; ++t) {
        const int r = t / kTubesPerRow;
        const int k = t % kTubesPerRow;
        const int up1 = r == 0 ? -1 : (r - 1) * kTubesPerRow + k;
        const int up2 = r == 0 || k + 1 >= kTubesPerRow ? -1 : (r - 1) * kTubesPerRow + k + 1;
        out << t << ' ' << r << ' ' << previous[static_cast<std::size_t>(t)] << ' ' << up1 << ' ' << up2 << ' '
            << direction[static_cast<std::size_t>(t)] << " 1 1.0 35.0 0.4\n";
    }
    out << "-256\n";
    return out.str();
}

// The rated coil's geometry with `rows` rows of 15 tubes.
std::string GeometryText(int rows)
{
    const int tubes = rows * kTubesPerRow;
    std::ostringstream out;
    out << "Generated fin-and-tube coil: the rated coil's fins and tubes, " << rows << " rows of 15 tubes.\n"
        << "One value per line, label after it.\n"
        << "4 fin type\n15.0 fin height\n" << 0.866 * rows << " fin depth\n0.0045 fin thickness\n"
        << "168 fin density\n118 fin conductivity\n" << tubes << " tube holes per fin\n" << tubes
        << " tube count\ncopper tube material\n24.0 tube length\n24.0 fin stack length\n"
        << "0.335 tube inner diameter\n0.375 tube outside diameter\n0.02 tube wall thickness\n"
        << "225 wall conductivity\n1.0 transverse tube pitch\n0.866 longitudinal tube pitch\n"
        << "0.5 return bend radius\n" << rows << " rows\n";
    for (const char* f : {"F1", "F2", "F3", "F5", "F6", "F7", "F4", "F8", "F9"}) out << "1.0 " << f << "\n";
    out << "0 spare\n-256 end\n";
    return out.str();
}

bool BuildRowsCoil(int id, int rows)
{
    HXErrLog.ClearError("BuildRowsCoil", "");
    if (RefrDefinition.LetRefrigerant(410, MIRA_DATA_DIR) != 0) return false;
    WairDefinition.LetAtm(101.3, MIRA_DATA_DIR);
    const auto dir = std::filesystem::temp_directory_path() / "mira_bench_rows";
    std::filesystem::create_directories(dir);
    const auto circuitry = dir / ("rows" + std::to_string(rows) + ".txt");
    const auto geometry = dir / ("rows" + std::to_string(rows) + ".geo");
    std::ofstream(circuitry) << CircuitryText(rows);
    std::ofstream(geometry) << GeometryText(rows);
    return LetCoilFileName(circuitry.string(), id) == 0 && BuildCoil(id) == 0 &&
           LetCoilTubFinFile(geometry.string(), id, 0) == 0;
}

// One condenser rating of the deepened coil at the rated coil's run, the
// refrigerant flow raised with the tube count (25 g/s for two rows).
void BM_CoilRowsCondenser(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const int id = 9400 + rows;
    if (!BuildRowsCoil(id, rows)) {
        state.SkipWithError(("coil of " + std::to_string(rows) + " rows not built: " + HXErrLog.GetText()).c_str());
        return;
    }
    const CoilMainInput in = coiltest::RatedRunInput(id, false, 0.0125 * rows);
    CoilMainOutput out;
    for (auto _ : state) {
        if (CondMain(MIRA_DATA_DIR, in, out) != 0) {
            state.SkipWithError(HXErrLog.GetText().c_str());
            break;
        }
        benchmark::DoNotOptimize(out.arrays[6][0]);
    }
    // The outer passes of the last circuitry solve of a rating.
    state.counters["passes"] = GetCoilObject(id).passesMade;
    DeleteCoil(id);
}
BENCHMARK(BM_CoilRowsCondenser)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// 64 R410A states spread over the tables: superheated by 15 K, two-phase and
// subcooled by 10 K at saturation temperatures from -35 to 60 C.
struct R410AStates {
    std::vector<HP> hp;
    std::vector<TXP> superheated;
};

const R410AStates* States(benchmark::State& state)
{
    static const R410AStates states = [] {
        HXErrLog.ClearError("R410AStates", "");
        R410AStates s;
        if (RefrDefinition.LetRefrigerant(410, MIRA_DATA_DIR) != 0) return s;
        for (int k = 0; k < 64; ++k) {
            const double Ts = -35.0 + 1.5 * k;
            const double P = PropertyTXPth(6, TXP{Ts, 0.0, 0.0}, true);
            const double T = k % 3 == 0 ? Ts + 15.0 : k % 3 == 1 ? Ts : Ts - 10.0;
            const double X = k % 3 == 0 ? 1.0 : k % 3 == 1 ? 0.5 : 0.0;
            s.hp.push_back(HP{PropertyTXPth(1, TXP{T, X, P}, false), P});
            s.superheated.push_back(TXP{Ts + 15.0, 1.0, P});
        }
        if (HXErrLog.ErrFlag) s.hp.clear();
        return s;
    }();
    if (states.hp.empty() || RefrDefinition.LetRefrigerant(410, MIRA_DATA_DIR) != 0) {
        state.SkipWithError("bundled R410A set not loaded");
        return nullptr;
    }
    return &states;
}

void BM_R410ATableFlashHP(benchmark::State& state)
{
    const R410AStates* s = States(state);
    if (!s) return;
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(HPtoTXP(s->hp[i++ & 63]));
    if (HXErrLog.ErrFlag) state.SkipWithError("flash failed");
}
BENCHMARK(BM_R410ATableFlashHP);

void BM_R410ATableEnthalpyTP(benchmark::State& state)
{
    const R410AStates* s = States(state);
    if (!s) return;
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PropertyTXPth(1, s->superheated[i++ & 63], false));
    if (HXErrLog.ErrFlag) state.SkipWithError("enthalpy failed");
}
BENCHMARK(BM_R410ATableEnthalpyTP);

// Every table of the bundled R410A set read as a selection reads it.
void BM_R410ATableSetLoad(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::path(MIRA_DATA_DIR) / "PropTables" / "R410A";
    std::string failure;
    HXErrLog.ClearError("BM_R410ATableSetLoad", "");
    for (auto _ : state) {
        if (!RefrPropertyDefinition::TableSetLoads(folder, "R410A", failure)) {
            state.SkipWithError(("R410A set not read: " + failure).c_str());
            break;
        }
    }
}
BENCHMARK(BM_R410ATableSetLoad)->Unit(benchmark::kMillisecond);

// The hot-water coil of examples/coil-variants, one whole in-process run.
void BM_HotWaterCoil(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / "mira_bench_hot_water_coil";
    std::filesystem::create_directories(dir);
    for (const auto& e : std::filesystem::directory_iterator(MIRA_BENCH_EXAMPLES "/coil-variants"))
        std::filesystem::copy_file(e.path(), dir / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "SystemConfig.dat") << "Hot-water coil !\nREFR, R410A !\nINFILE, hot-water-coil.sys !\n"
                                               "OUTFILE, Out.xls !\n";
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::ostringstream sink;
    auto* out = std::cout.rdbuf(sink.rdbuf());
    bool solved = true;
    for (auto _ : state) {
        RunToken token;
        TAVOMIRA001 system;
        const std::string& folder = ReadInstallFolder();
        system.GetNetwork().SetInstallFolder(folder.empty() ? std::string(MIRA_BENCH_INSTALL_FOLDER) : folder);
        system.GetNetwork().SetRunToken(&token);
        if (system.GetSystemCtrl("SystemConfig.dat") != 0 || system.AllocateSolvingSpace() != 0) {
            solved = false;
            break;
        }
        system.BatchSolve();
        solved = solved && system.GetNetwork().GetStatusLetter(0) == 'P';
        system.FreeSolvingSpace();
        sink.str("");
    }
    std::cout.rdbuf(out);
    std::filesystem::current_path(previous);
    if (!solved) state.SkipWithError("the hot-water coil did not solve");
}
BENCHMARK(BM_HotWaterCoil)->Unit(benchmark::kMillisecond);

}  // namespace
