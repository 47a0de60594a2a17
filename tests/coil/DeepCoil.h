#pragma once

// A condenser of any depth for the tests and the benchmarks: the rated coil's
// fins and tubes in `rows` rows of 15 tubes, three counter-cross-flow circuits,
// each 5 tubes of every row, entering at the back row.

#include <sstream>
#include <string>
#include <vector>

namespace coiltest {

inline constexpr int kDeepTubesPerRow = 15;
inline constexpr int kDeepCircuits = 3;
inline constexpr int kDeepTubesPerCircuitRow = kDeepTubesPerRow / kDeepCircuits;

// The keyed circuitry of `rows` rows: tube r * 15 + k is tube k of row r
// (row 0 at the air inlet), staggered rows, each tube seeing the two tubes
// k and k + 1 of the row upstream in the air.
inline std::string DeepCircuitryText(int rows)
{
    const int tubes = rows * kDeepTubesPerRow;
    std::ostringstream out;
    out << "! Generated coil: " << rows << " rows of " << kDeepTubesPerRow << " tubes, " << kDeepCircuits
        << " counter-cross-flow circuits, 10 segments per tube.\n";
    out << "G,0," << rows << ",0,10," << kDeepCircuits << ",2," << tubes << ",1,1\n";
    out << "J,0,-1,0;1;2,0\nJ,1,0;1;2,-1,0\n";
    std::vector<std::vector<int>> paths(kDeepCircuits);
    for (int c = 0; c < kDeepCircuits; ++c) {
        for (int r = rows - 1; r >= 0; --r) {
            const bool forward = (rows - 1 - r) % 2 == 0;
            for (int m = 0; m < kDeepTubesPerCircuitRow; ++m) {
                const int k = c * kDeepTubesPerCircuitRow + (forward ? m : kDeepTubesPerCircuitRow - 1 - m);
                paths[static_cast<std::size_t>(c)].push_back(r * kDeepTubesPerRow + k);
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
        const int r = t / kDeepTubesPerRow;
        const int k = t % kDeepTubesPerRow;
        const int up1 = r == 0 ? -1 : (r - 1) * kDeepTubesPerRow + k;
        const int up2 = r == 0 || k + 1 >= kDeepTubesPerRow ? -1 : (r - 1) * kDeepTubesPerRow + k + 1;
        out << t << ' ' << r << ' ' << previous[static_cast<std::size_t>(t)] << ' ' << up1 << ' ' << up2 << ' '
            << direction[static_cast<std::size_t>(t)] << " 1 1.0 35.0 0.4\n";
    }
    out << "-256\n";
    return out.str();
}

// The rated coil's geometry with `rows` rows of 15 tubes.
inline std::string DeepGeometryText(int rows)
{
    const int tubes = rows * kDeepTubesPerRow;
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

}  // namespace coiltest
