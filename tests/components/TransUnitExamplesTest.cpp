// The two transient-unit examples run as MiraSys runs them and checked by
// hand: the room air conditioner's day of hourly steps (its modes from the
// transition rules, its ramped step averages, ventilation loads and
// return-air mix), and the heat pump whose defrosts follow its timers while
// the frost on its outdoor coil grows and is cleared.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "coil/CoilRegistry.h"
#include "components/storage/TransHeat.h"
#include "system/RunSteps.h"
#include "tests/support/HandPsychrometrics.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using Rows = std::vector<std::map<std::string, std::string>>;

double At(const Rows& rows, std::size_t run, const std::string& column)
{
    return std::stod(rows.at(run - 1).at(column));
}

// Within a relative share of the expected value, or an absolute floor.
void Near(double actual, double expected, double share, double floor, const std::string& what)
{
    EXPECT_NEAR(actual, expected, std::max(floor, share * std::fabs(expected))) << what;
}

// The mean over [t0, t0 + dt] of a value rising linearly from 0 to S over
// tau and then flat, by the area under it.
double RampMean(double t0, double dt, double tau, double s)
{
    const double t1 = t0 + dt;
    if (tau <= 0.0 || t0 >= tau) return s;
    const double rising = std::min(t1, tau);
    const double area = 0.5 * s * (t0 + rising) / tau * (rising - t0) + s * std::max(0.0, t1 - tau);
    return area / dt;
}

TEST(TransUnitExamples, RoomAirConditionerThroughADay)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/room-ac-day"), dir.Path());
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    const Rows rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 24u);

    // The modes by the transition rules, decided at the end of each hour
    // from that hour's row (WaitTime 5400 s, Tmin 70 F, 100 CFM of outdoor
    // air): hour 1 off (the build), hours 2-8 ventilation only (outdoors
    // below 70 F after hours 1-7), 9-13 cooling with outdoor air mixed in,
    // 14-15 ventilation only (the dead-band differential 0.005 of hour 13,
    // then 3600 s of the 5400 s wait), 16-24 cooling, and ventilation only
    // after hour 24 (69 F). Runs whose solve the unit lets the framework
    // skip are W.
    std::vector<int> mode(26, -10);
    mode[1] = 0;
    for (int h = 9; h <= 13; ++h) mode[h] = -9;
    mode[14] = mode[15] = -10;
    for (int h = 16; h <= 24; ++h) mode[h] = -9;
    std::string status;
    for (int h = 1; h <= 24; ++h) status += mode[h] == -9 ? 'P' : 'W';
    EXPECT_EQ(run.Status, status);

    const double win = 0.0095, wout = 0.012, p = 14.696, m = 2000.0;
    double timeInMode = 0.0, moistureBefore = 0.0, ctrl = 0.0;
    for (int h = 1; h <= 24; ++h) {
        const auto hr = static_cast<std::size_t>(h);
        const std::string at = "hour " + std::to_string(h);
        const double tout = At(rows, hr, "0:Toutdoor"), tin = At(rows, hr, "0:Tindoor");
        const double d = At(rows, hr, "0:Differential");
        const double mv = 60.0 * 100.0 / handair::V(tout, wout, p);  // 100 "ft3/h" read as CFM
        const double qv = mv * handair::Cp(win) * (tout - tin);
        const double wv = (wout - win) * mv;
        double sen = 0, power = 0, moist = 0, tot = 0, circ = 1e-6;
        if (mode[h] == -10) {
            sen = qv, power = 60, moist = wv, circ = mv;
            tot = sen + (handair::H(tin, wout) - handair::H(tin, win)) * mv;
            timeInMode = 0.0;
        } else if (mode[h] == -9) {
            // The latent part from the moisture output of the hour before.
            const double latent = moistureBefore * (1061.0 + 0.444 * tin);
            sen = RampMean(timeInMode, 3600, 900, -18000) + qv;
            power = RampMean(timeInMode, 3600, 300, 1500);
            moist = RampMean(timeInMode, 3600, 1800, -2.0) + wv;
            tot = sen + latent;
            circ = m;
            timeInMode += 3600;
        }
        Near(At(rows, hr, "0:SenCapaOut"), sen, 2e-3, 1e-6, at);
        Near(At(rows, hr, "0:PowerOut"), power, 1e-9, 1e-9, at);
        Near(At(rows, hr, "0:MoistAddOut"), moist, 2e-3, 2e-3, at);
        // The handbook's moist-air relations against the engine's: within
        // 0.2 % of the sensible and latent parts, 3 Btu/h at these flows.
        Near(At(rows, hr, "0:TotCapaOut"), tot, 2e-3, 3.0, at);
        Near(At(rows, hr, "0:MfldCirc "), circ, 2e-3, 1e-9, at);
        Near(At(rows, hr, "0:COP"), power > 0 ? std::fabs(tot) / power / 3.412 : 0.0, 3e-3,
             power > 0 ? 3.0 / power / 3.412 : 1e-9, at);
        moistureBefore = At(rows, hr, "0:MoistAddOut");
        // Return air for the next hour's mode: mixed while it cools.
        const int next = mode[h + 1];
        const double share = next == -9 ? mv / m : 0.0;
        Near(At(rows, hr, "0:Tret"), (1 - share) * tin + share * tout, 1e-5, 1e-4, at);
        Near(At(rows, hr, "0:Wret"), (1 - share) * win + share * wout, 1e-5, 1e-7, at);
        // The compressor speed from the map (0.4, 0.7, 1.0 at 0, 0.5, 1:
        // 0.4 + 0.6 D) for a running next hour; otherwise it keeps its value.
        if (next == -9) ctrl = 0.4 + 0.6 * d;
        Near(At(rows, hr, "0:Ctrl"), ctrl, 1e-9, 1e-9, at);
    }
}

// The network's own steps, with the total frost mass of a coil taken after
// every time step.
class FrostWatch : public NetworkRunSteps {
public:
    FrostWatch(NRSys001& network, ErrLog& log, int coilId) : NetworkRunSteps(network, log), coilId_(coilId) {}
    int AdvanceTimeStep(bool ok) override
    {
        const int failed = NetworkRunSteps::AdvanceTimeStep(ok);
        double sum = 0.0;
        for (const gCoil_Tube& t : GetCoilObject(coilId_).tubes)
            for (const gCoil_Segment& g : t.segments) {
                sum += g.frost[0];
                for (const gCoil_Port& port : g.ports) sum += port.frost[0];
            }
        Frost.push_back(sum);
        return failed;
    }
    std::vector<double> Frost;

private:
    int coilId_;
};

TEST(TransUnitExamples, HeatPumpDefrostsByItsTimersAndClearsTheCoilFrost)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/heat-pump-defrost"), dir.Path());
    comptest::SystemRunner runner;
    TAVOMIRA001& system = runner.System();
    ASSERT_EQ(system.GetSystemCtrl("SystemConfig.dat"), 0);
    ASSERT_EQ(system.AllocateSolvingSpace(), 0);
    auto* unit = dynamic_cast<TransHeat001*>(system.GetNetwork().GetComponent(1));
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->CoilRegistryId(), TransHeat001::kNoCoil);
    FrostWatch watch(system.GetNetwork(), system.GetLog(), unit->CoilRegistryId());
    system.SetRunSteps(&watch);
    system.BatchSolve();
    system.PrintResults();
    system.SetRunSteps(nullptr);
    std::string status;
    for (int r = 0; r < system.GetNetwork().GetRunCount(); ++r) status += system.GetNetwork().GetStatusLetter(r);
    const Rows rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 16u);
    ASSERT_EQ(watch.Frost.size(), 16u);

    // The timers by hand (300 s steps, SurfSet 30 F, DeTimeWait 1200 s,
    // dDefrostTime 600 s): run 1 is made off and unsolved, so the coil's Ts
    // is still its 51 F guess; from run 2 on Ts is the solved 19.8 F, and
    // the frost timer reaches 1200 s at the end of run 5. A defrost of
    // 600 / 300 = 2 steps (runs 6 and 7, no solve) follows; the timer starts
    // again from 0 in run 8 and the next defrost takes runs 12 and 13.
    EXPECT_EQ(status, "WPPPPWWPPPPWWPPP");
    const auto defrost = [](std::size_t r) { return r == 6 || r == 7 || r == 12 || r == 13; };
    const double vin = handair::V(68, 0.006, 14.692);
    for (std::size_t r = 1; r <= 16; ++r) {
        const std::string at = "run " + std::to_string(r);
        EXPECT_EQ(At(rows, r, "1:Ts"), At(rows, r, "0:TSIN")) << at;  // the transfer
        if (r >= 2) {
            EXPECT_LT(At(rows, r, "1:Ts"), 30.0) << at;
        }
        if (defrost(r)) {
            EXPECT_EQ(At(rows, r, "1:SenCapaOut"), -8000.0) << at;
            EXPECT_EQ(At(rows, r, "1:PowerOut"), 2500.0) << at;
            Near(At(rows, r, "1:MfldCirc "), 60.0 * 800.0 / vin, 2e-3, 0, at);
            Near(At(rows, r, "1:COP"), 8000.0 / 2500.0 / 3.412, 1e-5, 0, at);
        } else if (r >= 2) {
            // Running: the first step after a start ramps (120 s and 60 s).
            const bool first = r == 2 || r == 8 || r == 14;
            Near(At(rows, r, "1:SenCapaOut"), first ? 5600.0 * (1 - 120.0 / 600) : 5600.0, 1e-6, 0, at);
            Near(At(rows, r, "1:PowerOut"), first ? 470.0 * (1 - 60.0 / 600) : 470.0, 1e-6, 0, at);
        }
    }

    // Frost: none while Ts is above SurfSet (run 1); it grows after every
    // running step whose next step runs too, by the water the coil takes
    // from the air in FrostMassRatio (0.05) of the step; a defrost clears
    // it as it starts (after runs 5 and 11) and none grows while defrosting.
    EXPECT_EQ(watch.Frost[0], 0.0);
    const double lbPerHourToKgPerS = 0.45359237 / 3600.0;
    for (std::size_t r = 2; r <= 16; ++r) {
        const std::string at = "after run " + std::to_string(r);
        const bool grows = !defrost(r) && !defrost(r + 1);
        if (grows) {
            const double water = At(rows, r, "0:FLD_FLOW_RATE") * lbPerHourToKgPerS *
                                 (runner.Value(0, 16) - At(rows, r, "0:HUMO")) * 300.0 * 0.05;
            ASSERT_GT(water, 0.0) << at;
            Near(watch.Frost[r - 1] - watch.Frost[r - 2], water, 0.02, 0, at);
        } else {
            EXPECT_EQ(watch.Frost[r - 1], 0.0) << at;
        }
    }
}

}  // namespace
