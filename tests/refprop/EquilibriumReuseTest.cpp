// The library keeps bubble and dew points, isotherm loops and the last
// (P, q) flash of a mixture for the calls that come back to them. Whatever
// came before, a call answers with the very numbers a library that never
// saw another call gives.

#include "platform/refprop/CubicEos.h"
#include "platform/refprop/Equilibrium.h"
#include "platform/refprop/FluidFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace rplib;
namespace fs = std::filesystem;

// The components of R407A from the data tree, with the mixture set and the
// interaction file, as the library sets up a blend.
CubicMixture Blend()
{
    const fs::path fluids = fs::path(MIRA_DATA_DIR) / "bin" / "fluids";
    CubicMixture mix;
    for (const char* name : {"R32", "R125", "R134A"}) mix.components.push_back(ReadFluidFile(fluids / (std::string(name) + ".fld")));
    mix.ResetInteraction();
    for (auto& c : mix.components) c.UseMixtureSet();
    const InteractionTable table = ReadInteractionFile(fluids / "hmx.bnc");
    for (std::size_t i = 0; i < mix.Count(); ++i)
        for (std::size_t j = 0; j < mix.Count(); ++j) {
            if (i == j) continue;
            const auto it = table.find(PairKey(mix.components[i].name, mix.components[j].name));
            if (it != table.end()) mix.kij[i][j] = it->second;
        }
    return mix;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult SameFlash(const FlashResult& a, const FlashResult& b)
{
    const double va[] = {a.T, a.P, a.D, a.Dl, a.Dv, a.q, a.e, a.h, a.s, a.cv, a.cp, a.w};
    const double vb[] = {b.T, b.P, b.D, b.Dl, b.Dv, b.q, b.e, b.h, b.s, b.cv, b.cp, b.w};
    for (std::size_t i = 0; i < std::size(va); ++i)
        if (!SameBits(va[i], vb[i]))
            return ::testing::AssertionFailure() << "value " << i << ": " << va[i] << " against " << vb[i];
    if (a.x.size() != b.x.size() || a.y.size() != b.y.size()) return ::testing::AssertionFailure() << "phase sizes";
    for (std::size_t i = 0; i < a.x.size(); ++i)
        if (!SameBits(a.x[i], b.x[i]) || !SameBits(a.y[i], b.y[i]))
            return ::testing::AssertionFailure() << "phase composition " << i;
    if (a.ierr != b.ierr) return ::testing::AssertionFailure() << "error " << a.ierr << " against " << b.ierr;
    return ::testing::AssertionSuccess();
}

TEST(EquilibriumReuse, EveryCallGivesTheNumbersOfALibraryThatSawNoOther)
{
    const CubicMixture mix = Blend();
    const std::vector<double> z = {0.346419854, 0.300315552, 0.353264594};
    const std::vector<double> other = {0.5, 0.2, 0.3};
    using Call = std::function<FlashResult(const Equilibrium&)>;
    auto TP = [](double T, double P, const std::vector<double>& c) {
        return Call([=](const Equilibrium& e) { return e.FlashTP(T, P, c); });
    };
    auto PQ = [](double P, double q, const std::vector<double>& c) {
        return Call([=](const Equilibrium& e) { return e.FlashPQ(P, q, c); });
    };
    struct Step {
        const char* what;
        Call call;
        bool twoPhase;  // the state lies inside the two-phase region
    };
    // Compressed liquid, two-phase and superheated states of the blend at
    // -23 C and 10 C, and the same states at a second composition.
    const Step steps[] = {
        {"liquid at 250 K", TP(250.0, 400.0, z), false},
        {"two-phase at 250 K", TP(250.0, 230.0, z), true},
        {"vapour at 283.15 K", TP(283.15, 300.0, z), false},
        {"250 K again, another pressure", TP(250.0, 100.0, z), false},
        {"250 K at another composition", TP(250.0, 230.0, other), true},
        {"250 K back at the blend", TP(250.0, 230.0, z), true},
        {"q 0.3 at 300 kPa", PQ(300.0, 0.3, z), true},
        {"q 0 at 300 kPa", PQ(300.0, 0.0, z), false},
        {"q 0.3 at 300 kPa again", PQ(300.0, 0.3, z), true},
        {"q 0.3 at 301 kPa", PQ(301.0, 0.3, z), true},
        {"q 0.3 at 300 kPa after 301 kPa", PQ(300.0, 0.3, z), true},
        {"q 0.3 at 300 kPa, another composition", PQ(300.0, 0.3, other), true},
        {"q 0.3 at 300 kPa back at the blend", PQ(300.0, 0.3, z), true},
    };
    const Equilibrium shared(mix);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const FlashResult seen = s.call(shared);
        const Equilibrium fresh(mix);
        const FlashResult alone = s.call(fresh);
        EXPECT_EQ(seen.ierr, 0) << seen.herr;
        EXPECT_EQ(seen.q > 0.0 && seen.q < 1.0, s.twoPhase) << seen.q;
        EXPECT_TRUE(SameFlash(seen, alone));
    }
}

}  // namespace
