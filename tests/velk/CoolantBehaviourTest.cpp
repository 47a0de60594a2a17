// Physical behaviour of the solution correlations over their whole range:
// no corner of the fitted surfaces may bend the wrong way or leave water.

#include "tests/velk/VelkCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace velktest;

// Upper ends of one solution's range: concentration in percent and temperature in C. The lower
// ends are 0 % and the freezing point, which depends on the concentration.
struct Range {
    int id;
    double percentMax;
    double tMaxC;
};

const Range kSolutions[] = {{2, 50.0, 80.0}, {3, 50.0, 80.0}, {4, 20.0, 40.0},
                            {5, 25.0, 40.0}, {6, 30.0, 40.0}, {7, 30.0, 40.0}};

TEST(VelkCoolant, PropertiesBehaveOverTheWholeRange)
{
    for (const Range& r : kSolutions) {
        // Starts above 0 C so that the first step, 0 %, passes the same comparison as the later
        // ones.
        double previousFreezing = 1.0;
        for (int n = 0; n <= 20; ++n) {
            const double x = r.percentMax * n / 20.0;
            SCOPED_TRACE("id " + std::to_string(r.id) + " at " + std::to_string(x) + " %");
            // Asked at 20 C, a temperature inside the range of every solution listed, so the
            // freezing point is known before the sweep starts from it.
            const double freezing = CallCoolant(r.id, 20.0, x).freezingC;
            EXPECT_LT(freezing, previousFreezing);  // falls steadily from 0 C
            previousFreezing = freezing;
            Coolant previous;
            // The 0.01 keeps the first point above freezing when the temperature is rounded on its
            // way to the library.
            for (double t = freezing + 0.01; t <= r.tMaxC; t += 2.0) {
                const Coolant c = CallCoolant(r.id, t, x);
                ASSERT_EQ(c.error, VELK_COOLANT_OK) << "T " << t;
                EXPECT_GT(c.density, 900.0) << "T " << t;
                EXPECT_LT(c.density, 1300.0) << "T " << t;
                EXPECT_GT(c.cp, 2.5) << "T " << t;
                EXPECT_LT(c.cp, 4.5) << "T " << t;
                EXPECT_GT(c.conductivity, 0.3) << "T " << t;
                EXPECT_LT(c.conductivity, 0.7) << "T " << t;
                if (previous.error == VELK_COOLANT_OK) {
                    EXPECT_LT(c.viscosity, previous.viscosity) << "T " << t;
                    // Water is densest near 4 C; dilute solutions keep a trace of it.
                    if (t > 8.0) {
                        // With steps of 2 C the previous point lies above 6 C, so both points are
                        // past the density maximum of water.
                        EXPECT_LT(c.density, previous.density) << "T " << t;
                    }
                }
                previous = c;
            }
        }
    }
}

// At 0.01 % a solution must agree with water, id 1, at the same temperature. Ratios are compared,
// so each tolerance is relative: 0.002 allows 0.2 % in density, and viscosity gets the widest with
// 2 %.
TEST(VelkCoolant, DiluteSolutionsEndOnWater)
{
    for (const Range& r : kSolutions) {
        for (double t = 0.5; t <= r.tMaxC; t += 10.0) {
            SCOPED_TRACE("id " + std::to_string(r.id) + " T " + std::to_string(t));
            const Coolant water = CallCoolant(1, t, 0.0);
            const Coolant dilute = CallCoolant(r.id, t, 0.01);
            ASSERT_EQ(dilute.error, VELK_COOLANT_OK);
            EXPECT_NEAR(dilute.density / water.density, 1.0, 0.002);
            EXPECT_NEAR(dilute.cp / water.cp, 1.0, 0.005);
            EXPECT_NEAR(dilute.conductivity / water.conductivity, 1.0, 0.005);
            EXPECT_NEAR(dilute.viscosity / water.viscosity, 1.0, 0.02);
            EXPECT_NEAR(dilute.freezingC, 0.0, 0.01);
        }
    }
}

}  // namespace
