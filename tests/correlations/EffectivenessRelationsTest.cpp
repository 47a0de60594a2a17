// The pure effectiveness-NTU relations: each written for stream 1 must hold
// for a larger stream 1 (Cr > 1) as the same exchanger seen from stream 2,
// eps1(NTU, Cr) = eps2(NTU Cr, 1 / Cr) / Cr, and every relation must reach
// 1 - exp(-NTU) as Cr goes to 0.

#include "correlations/EffectivenessRelations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

namespace {

using Relation = std::function<double(double, double)>;

struct Pair {
    const char* Name;
    Relation Stream1;
    Relation Stream2;  // the same exchanger with the streams exchanged
};

const Pair kPairs[] = {
    {"CounterFlow", CounterFlowEffectiveness, CounterFlowEffectiveness},
    {"ParallelFlow", ParallelFlowEffectiveness, ParallelFlowEffectiveness},
    // Stream 1 mixed is, seen from stream 2, the other stream mixed.
    {"CrossFlowMixed", CrossFlowMixedEffectiveness, CrossFlowOtherMixedEffectiveness},
    {"CrossFlowOtherMixed", CrossFlowOtherMixedEffectiveness, CrossFlowMixedEffectiveness},
    {"ShellPass", ShellPassEffectiveness, ShellPassEffectiveness},
    {"ThreeShellPasses", [](double n, double c) { return ShellPassesEffectiveness(n, c, 3.0); },
     [](double n, double c) { return ShellPassesEffectiveness(n, c, 3.0); }},
};

void PrintTo(const Pair& p, std::ostream* os) { *os << p.Name; }

class EffectivenessRelation : public ::testing::TestWithParam<Pair> {};

TEST_P(EffectivenessRelation, ALargerStreamOneIsTheExchangerSeenFromTheOtherStream)
{
    const Pair& p = GetParam();
    for (double ntu : {0.3, 1.0, 2.5})
        for (double cr : {1.5, 2.0, 4.0}) {
            const double seenFromTwo = p.Stream2(ntu * cr, 1.0 / cr) / cr;
            EXPECT_NEAR(p.Stream1(ntu, cr), seenFromTwo, 1e-12) << "NTU " << ntu << ", Cr " << cr;
            EXPECT_LE(p.Stream1(ntu, cr), 1.0 / cr) << "stream 1 cannot take more than stream 2 can give";
        }
}

TEST_P(EffectivenessRelation, ATinyCapacityRatioIsAPhaseChange)
{
    const Pair& p = GetParam();
    for (double ntu : {0.5, 1.0, 3.0}) {
        EXPECT_NEAR(p.Stream1(ntu, 0.0), 1.0 - std::exp(-ntu), 1e-12);
        EXPECT_NEAR(p.Stream1(ntu, 1e-7), 1.0 - std::exp(-ntu), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Relations, EffectivenessRelation, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(EffectivenessRelation, EqualCapacitiesTakeTheLimitsOfTheirForms)
{
    // Counter flow: NTU / (1 + NTU) within 1e-9 of Cr = 1, the general form
    // beyond, and the two meet.
    EXPECT_DOUBLE_EQ(CounterFlowEffectiveness(2.0, 1.0), 2.0 / 3.0);
    EXPECT_NEAR(CounterFlowEffectiveness(2.0, 1.0 + 1e-6), 2.0 / 3.0, 1e-6);
    // n shell passes at Cr = 1: n eps1 / (1 + (n - 1) eps1), finite.
    const double e1 = ShellPassEffectiveness(1.0, 1.0);
    EXPECT_DOUBLE_EQ(ShellPassesEffectiveness(2.0, 1.0, 2.0), 2.0 * e1 / (1.0 + e1));
    EXPECT_NEAR(ShellPassesEffectiveness(2.0, 1.0 + 2e-6, 2.0), 2.0 * e1 / (1.0 + e1), 1e-5);
}

}  // namespace
