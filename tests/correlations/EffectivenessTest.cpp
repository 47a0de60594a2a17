// Effectiveness-NTU relations against the textbook closed forms at NTU 1 and
// Cr 0.5 (tests/fixtures/correlations/effectiveness_cases.py), with the
// synthetic refrigerant's constant specific heats: liquid 1200, vapour 700
// J/(kg K).

#include "correlations/Effectiveness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/ErrLog.h"
#include "properties/aircoolant/MoistAirTables.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "tests/correlations/SyntheticFluidSuite.h"

namespace {

constexpr double kCounter = 0.564733401606;
constexpr double kParallel = 0.517913226568;
constexpr double kCrossCmaxMixed = 0.541968991569;
constexpr double kCrossCminMixed = 0.544763712015;
constexpr double kShellAndTube = 0.539939556106;
constexpr double kNoCapacityRatio = 0.632120558829;  // 1 - exp(-1)

constexpr double kCpLiquid = 1200.0;
constexpr double kCpVapour = 700.0;
constexpr double kMr = 0.05;  // C_r = 60 W/K
constexpr double kCr = kMr * kCpLiquid;

class Effectiveness : public miratest::SyntheticFluidSuite {
public:
    TXP Liquid() const { return MakeTXP(0.0, 0.0, Psat(10.0)); }
    TXP Vapour() const { return MakeTXP(40.0, 1.0, Psat(10.0)); }
    TXP TwoPhase(double x = 0.4) const { return MakeTXP(10.0, x, Psat(10.0)); }
};

// One relation with the other stream's capacity rate C_o, R given.
using Relation = std::function<double(const Effectiveness&, double R, double co, TXP refr)>;

struct RelationCase {
    const char* name;
    Relation relation;
    double refrigerantIsCmin;  // effectiveness with the refrigerant C_min (C_o = 2 C_r)
    double refrigerantIsCmax;  // with the other stream C_min (C_o = C_r / 2)
};

constexpr double kCpOther = 4000.0;

const RelationCase kRelations[] = {
    {"CrossFlow",
     [](const Effectiveness&, double R, double co, TXP s) {
         return CmineCrossFlow(R, kMr, co / kCpOther, s, -5.0, kCpOther);
     },
     kCrossCminMixed, kCrossCmaxMixed},
    {"CounterFlowCp",
     [](const Effectiveness&, double R, double co, TXP s) {
         return CmineCounterFlowCp(R, kMr, co / kCpOther, s, -5.0, kCpOther);
     },
     kCounter, kCounter},
    {"ParallelFlowCp",
     [](const Effectiveness&, double R, double co, TXP s) {
         return CmineParallelFlowCp(R, kMr, co / kCpOther, s, -5.0, kCpOther);
     },
     kParallel, kParallel},
    {"CounterFlowTwoStates",
     [](const Effectiveness& t, double R, double co, TXP s) {
         return CmineCounterFlow(R, kMr, co / kCpVapour, s, t.Vapour());
     },
     kCounter, kCounter},
    {"ShellAndTube",
     [](const Effectiveness&, double R, double co, TXP s) { return CmineShellAndTube(R, kMr, co / 4200.0, s); },
     kShellAndTube, kShellAndTube},
};

TEST_F(Effectiveness, TextbookValuesAtNtu1AndCr05)
{
    for (const RelationCase& c : kRelations) {
        SCOPED_TRACE(c.name);
        // Refrigerant C_min: C_o = 2 C_r, R = 1/C_r.
        const double a = c.relation(*this, 1.0 / kCr, 2.0 * kCr, Liquid());
        EXPECT_NEAR(a, kCr * c.refrigerantIsCmin, 1e-9);
        // Other stream C_min: C_o = C_r/2, R = 1/C_o.
        const double b = c.relation(*this, 2.0 / kCr, 0.5 * kCr, Liquid());
        EXPECT_NEAR(b, 0.5 * kCr * c.refrigerantIsCmax, 1e-9);
        EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    }
}

TEST_F(Effectiveness, TwoPhaseRefrigerantIsAnInfiniteCapacity)
{
    // Whatever the relation: C_o (1 - exp(-1/(C_o R))); quality 0 and 1 are
    // single phase and give the relation's own value instead.
    const double co = 45.0;
    for (const RelationCase& c : kRelations) {
        SCOPED_TRACE(c.name);
        for (double x : {1e-6, 0.4, 0.999}) {
            const double v = c.relation(*this, 1.0 / co, co, TwoPhase(x));
            EXPECT_NEAR(v, co * kNoCapacityRatio, 1e-9) << x;
        }
        EXPECT_GT(std::fabs(c.relation(*this, 1.0 / co, co, Liquid()) - co * kNoCapacityRatio), 1.0);
    }
    // Both streams two-phase: the resistance alone.
    EXPECT_DOUBLE_EQ(CmineCounterFlow(0.02, kMr, 0.3, TwoPhase(), TwoPhase(0.7)), 50.0);
    // Only the second stream two-phase: the first stream's capacity.
    EXPECT_NEAR(CmineCounterFlow(1.0 / kCr, kMr, 0.3, Liquid(), TwoPhase()), kCr * kNoCapacityRatio, 1e-9);
}

TEST_F(Effectiveness, CrossFlowWithTinyCapacityRatioIsOneMinusExp)
{
    // Cr below 1e-5 on both branches: 1 - exp(-NTU), NTU = 1.
    const double tiny = 1e-6;
    EXPECT_NEAR(CmineCrossFlow(1.0 / kCr, kMr, kCr / tiny / kCpOther, Liquid(), 0.0, kCpOther), kCr * kNoCapacityRatio,
                1e-9);
    const double co = kCr * tiny;
    EXPECT_NEAR(CmineCrossFlow(1.0 / co, kMr, co / kCpOther, Liquid(), 0.0, kCpOther), co * kNoCapacityRatio,
                1e-9 * co);
}

TEST_F(Effectiveness, EqualAndNearlyEqualRatesInCounterFlow)
{
    // NTU/(1 + NTU); just off equal the general form would lose about four
    // digits to cancellation.
    for (double offset : {0.0, 1e-12, -3e-10}) {
        SCOPED_TRACE(offset);
        const double co = kCr * (1.0 + offset);
        const double cmin = std::min(co, kCr);
        const double R = 0.5 / cmin;  // NTU 2
        EXPECT_NEAR(CmineCounterFlowCp(R, kMr, co / kCpOther, Liquid(), 0.0, kCpOther), cmin * 2.0 / 3.0, 1e-12 * cmin);
        EXPECT_NEAR(CmineCounterFlow(R, kMr, co / kCpVapour, Liquid(), Vapour()), cmin * 2.0 / 3.0, 1e-12 * cmin);
    }
}

TEST_F(Effectiveness, AStreamWithoutFlowExchangesNothing)
{
    for (const RelationCase& c : kRelations) {
        SCOPED_TRACE(c.name);
        const double v = c.relation(*this, 0.01, 0.0, Liquid());
        EXPECT_EQ(v, 0.0);
    }
    EXPECT_EQ(CmineCrossFlow(0.01, 0.0, 0.0, Liquid(), 0.0, kCpOther), 0.0);
    EXPECT_EQ(CmineCounterFlowCp(0.01, 0.0, 0.0, Liquid(), 0.0, kCpOther), 0.0);
}

TEST_F(Effectiveness, ASetFlagFailsTheRelationsTheSegmentModelsCall)
{
    for (const RelationCase& c : kRelations) {
        SCOPED_TRACE(c.name);
        for (TXP s : {Liquid(), TwoPhase()}) {
            HXErrLog.Reset();
            HXErrLog.ErrFlag = 1;
            const double v = c.relation(*this, 0.01, 30.0, s);
            // Shell and tube returns its two-phase value without a test (the
            // two-state counter flow still asks for its vapour stream's cp).
            if (s.X > 0.0 && std::string(c.name) == "ShellAndTube") {
                EXPECT_NEAR(v, 30.0 * (1.0 - std::exp(-1.0 / 0.3)), 1e-9);
            } else {
                EXPECT_EQ(v, -1.0);
            }
        }
    }
    HXErrLog.Reset();
    HXErrLog.ErrFlag = 1;
    EXPECT_EQ(CmineCrossFlow(0.01, kMr, 0.01, TwoPhase(), 0.0, kCpOther), -1.0);
    EXPECT_NE(HXErrLog.GetText().find("CmineCrossFlow"), std::string::npos);
    HXErrLog.Reset();
    HXErrLog.ErrFlag = 1;
    EXPECT_EQ(CmineCounterFlow(0.01, kMr, 0.01, Liquid(), Vapour()), -1.0);
    EXPECT_NE(HXErrLog.GetText().find("CmineCounerFlow"), std::string::npos);
}

TEST_F(Effectiveness, CounterFlowRefusesAVanishingCapacityAgainstATwoPhaseStream)
{
    EXPECT_EQ(CmineCounterFlow(0.01, 0.0, 0.3, Liquid(), TwoPhase()), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_NE(HXErrLog.GetText().find("CmineCounterFlow.fabs(R*cmin)<1e-20"), std::string::npos) << HXErrLog.GetText();
}

// The inverse of the cross-flow relation, the other stream dry air (cp 1006
// in the dry-air table).
class ResistanceCrossFlowTest : public Effectiveness {
protected:
    void SetUp() override
    {
        Effectiveness::SetUp();
        MoistAirTableLayout layout;
        layout.pressuresPsia = {14.696};
        layout.temperatures = {0.0, 20.0, 40.0};
        layout.humidities = {0.1, 0.5, 1.0};
        layout.dryAirTemperatures = {-20.0, 0.0, 20.0, 40.0, 60.0};
        const auto air = Folder() / "PropTables" / "AirProp";
        ASSERT_TRUE(WriteMoistAirTables(air, layout, true));
        ASSERT_EQ(WairDefinition.LetAtm(101.325, Folder().string()), 0);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    }
    static constexpr double kCpAir = 1006.0;
};

TEST_F(ResistanceCrossFlowTest, InvertsBothBranchesAndTheTwoPhaseForm)
{
    struct Case {
        const char* name;
        double mo;
        TXP state;
    };
    const Case cases[] = {{"refrigerant C_min", 3.0 * kCr / kCpAir, Liquid()},
                          {"air C_min", 0.4 * kCr / kCpAir, Liquid()},
                          {"two-phase", 0.04, TwoPhase()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (double R : {0.005, 0.02, 0.1}) {
            const double q = CmineCrossFlow(R, kMr, c.mo, c.state, 0.0, kCpAir);
            ASSERT_GT(q, 0.0);
            EXPECT_NEAR(ResistanceCrossFlow(q, kMr, c.mo, c.state, 25.0), R, 1e-10 * R);
        }
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(ResistanceCrossFlowTest, AnUnreachableHeatFlowIsALogDomainError)
{
    // No resistance gives more than C_min (1 - ...) of the relation.
    const double mo = 0.4 * kCr / kCpAir;
    EXPECT_EQ(ResistanceCrossFlow(mo * kCpAir, kMr, mo, Liquid(), 25.0), -1.0);
    EXPECT_NE(HXErrLog.GetText().find("ResistanceCrossFlow.log domain error"), std::string::npos);
    HXErrLog.Reset();
    EXPECT_EQ(ResistanceCrossFlow(0.04 * kCpAir * 1.01, kMr, 0.04, TwoPhase(), 25.0), -1.0);
    EXPECT_NE(HXErrLog.GetText().find("ResistanceCrossFlow.log domain error"), std::string::npos);
}

}  // namespace
