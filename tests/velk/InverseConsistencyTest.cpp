// The three input kinds describe one state: a state given by RH, then by the
// W and by the wet bulb the library returned for it, must come back the same.

#include "tests/velk/VelkCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

using namespace velktest;

TEST(VelkInverse, RelativeHumidityHumidityRatioAndWetBulbRoundTrip)
{
    const double pressures[] = {101.325, 84.0, 6.0 * kKPaPerPsia, 16.0 * kKPaPerPsia};
    const double temperatures[] = {-40.0, -20.0, -5.0, 0.0, 0.5, 2.0, 10.0, 25.0, 40.0, 60.0};
    const double humidities[] = {0.02, 0.1, 0.3, 0.5, 0.8, 0.95, 1.0};
    for (double p : pressures) {
        for (double t : temperatures) {
            for (double rh : humidities) {
                SCOPED_TRACE("p " + std::to_string(p) + " T " + std::to_string(t) + " RH " + std::to_string(rh));
                const Air byRH = CallAir(p, t, 1, rh);
                ASSERT_EQ(byRH.flag, VELK_AIR_OK);
                EXPECT_LE(byRH.dewPointC, byRH.wetBulbC + 1e-6);
                EXPECT_LE(byRH.wetBulbC, t + 1e-5);
                if (rh == 1.0) {
                    EXPECT_NEAR(byRH.wetBulbC, t, 1e-4);
                    EXPECT_NEAR(byRH.dewPointC, t, 1e-4);
                }

                const Air byW = CallAir(p, t, 2, byRH.w);
                ASSERT_EQ(byW.flag, VELK_AIR_OK);
                EXPECT_NEAR(byW.rh, rh, 1e-5);
                EXPECT_NEAR(byW.wetBulbC, byRH.wetBulbC, 1e-4);
                EXPECT_NEAR(byW.dewPointC, byRH.dewPointC, 1e-4);
                EXPECT_NEAR(byW.h, byRH.h, 1e-4 * (1.0 + std::fabs(byRH.h)));

                const Air byWB = CallAir(p, t, 3, byRH.wetBulbC);
                ASSERT_EQ(byWB.flag, VELK_AIR_OK);
                EXPECT_NEAR(byWB.w, byRH.w, 2e-4 * byRH.w + 1e-8);
                EXPECT_NEAR(byWB.rh, rh, 2e-4);
                EXPECT_NEAR(byWB.dewPointC, byRH.dewPointC, 0.01);
                EXPECT_NEAR(byWB.h, byRH.h, 1e-3 * (1.0 + std::fabs(byRH.h)));
                EXPECT_NEAR(byWB.volume, byRH.volume, 1e-5 * byRH.volume);
            }
        }
    }
}

TEST(VelkInverse, WetBulbRisesWithHumidityThroughFreezing)
{
    // At a dry bulb above freezing the wet bulb crosses 0 C as the air gets
    // wetter; it must rise steadily on both sides of the change from ice to
    // water, and each one must give back its W.
    for (double p : {101.325, 84.0}) {
        double previous = -1e9;
        for (double rh = 0.01; rh <= 1.0 + 1e-9; rh += 0.01) {
            SCOPED_TRACE("p " + std::to_string(p) + " RH " + std::to_string(rh));
            const Air a = CallAir(p, 4.0, 1, rh);
            ASSERT_EQ(a.flag, VELK_AIR_OK);
            EXPECT_GE(a.wetBulbC, previous);
            previous = a.wetBulbC;
            const Air back = CallAir(p, 4.0, 3, a.wetBulbC);
            ASSERT_EQ(back.flag, VELK_AIR_OK);
            EXPECT_NEAR(back.w, a.w, 2e-4 * a.w);
        }
        EXPECT_LT(CallAir(p, 4.0, 1, 0.05).wetBulbC, 0.0);
        EXPECT_GT(CallAir(p, 4.0, 1, 0.9).wetBulbC, 0.0);
    }
}

}  // namespace
