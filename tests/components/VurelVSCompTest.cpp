// The variable-speed compressor on our model: the refit recovers the
// model's volumetric efficiency and its isentropic over electrical power,
// settles at an unchanged point, and a model the table does not know, or a
// point out of its range, fails the update with a row and keeps the
// efficiencies.

#include <gtest/gtest.h>

#include <string>

#include "components/refrigerant/VurelVSComp.h"
#include "platform/vurel/VurelModel.h"
#include "tests/components/CompressorTestFluid.h"
#include "tests/support/TestSupport.h"

namespace {

using efftest::Give;
using efftest::Props;
using efftest::Var;
using E1 = CompressorEffic001;
using V44 = VurelVSComp001;

// Starts each test from an R134a compressor at one stand point, 4200 rpm against a reference speed
// of 3000, with model number 202 selected.
class VurelComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on fluid
        // properties that did not load.
        ASSERT_TRUE(p.Ok());
        p.Attach(c);
        c.SetFolder(ReadInstallFolder());
        efftest::SetParameter(c, E1::Stand_Sup, 20.0);
        efftest::SetParameter(c, V44::MODNO, 202);
        efftest::SetParameter(c, V44::REFESPEED, 3000.0);
        efftest::StandPoint s;
        s.Rpm = 4200.0;
        efftest::LoadPoint(p, c, s);
        // LetCoefficients refuses the compressor with -1 while ETA_S is free, so both efficiencies
        // are fixed before a test calls it.
        Var(c, E1::ETA_S).SetFixed(true);
        Var(c, E1::ETA_V).SetFixed(true);
    }
    Props p{"R134a"};
    V44 c;
};

TEST_F(VurelComponent, RefitRecoversTheModelsEfficiencies)
{
    ASSERT_EQ(c.LetCoefficients(), 0);
    double m = 0.0, w = 0.0;
    VurelDetail d{};
    // The model is asked directly before the update, at the same point, so its detail record gives
    // expected values that do not come from the refit.
    ASSERT_EQ(c.VendorModel(m, w, &d), VUREL_OK);
    ASSERT_EQ(c.UpdateModel(0), 1) << HXErrLog.GetText();
    // The ratio is the stand speed over the reference speed: 4200 / 3000 = 1.4.
    EXPECT_NEAR(d.speed_ratio, 1.4, 1e-12);
    EXPECT_NEAR(Var(c, E1::ETA_V).Value, d.eta_volumetric, 1e-12);
    EXPECT_NEAR(Var(c, E1::ETA_S).Value, d.isentropic_power / w, 1e-12);
    bool ok = false;
    EXPECT_EQ(c.GetReducedVariable(0, ok).Value, Var(c, E1::ETA_V).Value);
    EXPECT_EQ(c.GetReducedVariable(1, ok).Value, Var(c, E1::ETA_S).Value);
    // The first update returned 1 for a change; at the same point the refit finds the same
    // efficiencies and returns 0.
    EXPECT_EQ(c.UpdateModel(0), 0);
}

TEST_F(VurelComponent, EfficienciesMustBeGiven)
{
    Var(c, E1::ETA_S).SetFixed(false);
    EXPECT_EQ(c.LetCoefficients(), -1);
}

TEST_F(VurelComponent, RefusedPointsFailTheUpdateWithARowAndKeepTheEfficiencies)
{
    miratest::ScopedWorkDir dir;
    struct Case {
        int model;
        double rpm;
        const char* text;
    };
    // Each case spoils one input: the unknown model keeps the normal 4200 rpm, and the known model
    // 202 gets 9000 rpm.
    const Case cases[] = {{999, 4200.0, "compressor model 999: unknown compressor model id"},
                          {202, 9000.0, "out of the model's range"}};
    for (const Case& k : cases) {
        efftest::FileLog file;
        ErrLog& log = file.log;
        c.SetErrLog(&log);
        efftest::SetParameter(c, V44::MODNO, k.model);
        Var(c, E1::RPM).Value = k.rpm;
        // Both values are set again for each case, so the exact comparisons below show that the
        // failed update wrote neither.
        Give(c, E1::ETA_S, 0.61);
        Give(c, E1::ETA_V, 0.83);
        EXPECT_EQ(c.UpdateModel(0), -1);
        EXPECT_EQ(Var(c, E1::ETA_S).Value, 0.61);
        EXPECT_EQ(Var(c, E1::ETA_V).Value, 0.83);
        EXPECT_NE(file.Text().find(k.text), std::string::npos) << k.text;
    }
}

}  // namespace
