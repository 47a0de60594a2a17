// The psychrometric state point solved from any three of its seven
// variables, and the capacity calculator's outputs.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/ErrLog.h"
#include "components/air/AirState.h"
#include "components/air/CapacityCal.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/TestSupport.h"

namespace {

// Drives the air-state and capacity components directly, without a system file, and checks their
// numbers against reference states, hand arithmetic and their own partials. Two small accessors
// hand out references into a component, so a test writes inputs and reads results through the same
// call. Each setup helper follows one order: parameters and given values go in, then
// LetCoefficients, then either SelfGuess ahead of a harness solve or ProcessOutputs directly.
// CapacityCal001 takes the second path because it is given both ends of the stream. The reference
// states come from a fixture table that several tests share.
SolvVariable& Var(Component001& c, int i)
{
    bool ok = false;
    return c.GetSolvVariable(i, ok);
}

Parameter& Par(Component001& c, int i)
{
    bool ok = false;
    return c.GetParameter(i, ok);
}

struct State {
    double Tdb, Twb, RH, W, Tdew, h;
};

// Rows are whitespace-separated in the field order of State; blank lines and lines starting with
// '#' are skipped. A file that cannot be opened yields an empty vector, which callers notice
// through the size check or through at(0) throwing.
std::vector<State> AshraeStates()
{
    std::ifstream in(miratest::Fixture("components/airstate/ashrae_states.txt"));
    std::vector<State> states;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        State s{};
        row >> s.Tdb >> s.Twb >> s.RH >> s.W >> s.Tdew >> s.h;
        states.push_back(s);
    }
    return states;
}

using A = AirState001;

// Fixes the given variables at the reference state, starts the others at
// the class's own guesses and solves the four rows.
void SolveFrom(A& a, const State& s, const std::vector<int>& given, double gauge = 0.0)
{
    // Indexed by the component's variable numbers, so the order must stay pressure, dry bulb, wet
    // bulb, RH, humidity ratio, dew point, enthalpy. A gauge offset of 14.696 turns the pressure
    // entry into 0.
    const double value[] = {14.696 - gauge, s.Tdb, s.Twb, s.RH, s.W, s.Tdew, s.h};
    ASSERT_EQ(a.LetCoefficients(), 0);
    // The given values are fixed before SelfGuess runs, so the guesses are made with them already
    // in place.
    for (int v : given) {
        Var(a, v).Value = value[v];
        Var(a, v).SetFixed(true);
    }
    ASSERT_EQ(a.SelfGuess(), 0);
    // Whatever is still not fixed becomes an unknown: seven variables less three given leaves
    // four, matching the four rows. Giving more or fewer than three would leave the system without
    // a square shape.
    std::vector<int> free;
    for (int v = A::Pressure; v <= A::Enthalpy; ++v)
        if (!Var(a, v).Fixed) free.push_back(v);
    comptest::ComponentHarness h(a);
    ASSERT_TRUE(h.Free(free)) << h.Message();
    // The wet bulb and dew point come from inner iterations of the property
    // layer: the rows settle to 1e-4 F, far inside the table's accuracy.
    ASSERT_TRUE(h.Solve(1e-4, 80)) << "Tdb " << Var(a, A::Tdb).Value << " RH " << Var(a, A::RH).Value;
}

TEST(AirState, AnyThreeGivenGiveTheAshraeState)
{
    const std::vector<State> states = AshraeStates();
    // Guards the loops below: with an empty table they would run no checks and the test would
    // still pass.
    ASSERT_EQ(states.size(), 2u);
    const std::pair<const char*, std::vector<int>> triples[] = {
        {"P, Tdb, Twb", {A::Pressure, A::Tdb, A::Twb}},
        {"P, Tdb, RH", {A::Pressure, A::Tdb, A::RH}},
        {"P, Tdb, Tdew", {A::Pressure, A::Tdb, A::Tdew}},
        {"P, W, h", {A::Pressure, A::SpecHum, A::Enthalpy}},
    };
    for (const State& s : states) {
        for (const auto& [name, given] : triples) {
            SCOPED_TRACE(std::string(name) + " at Tdb " + std::to_string(s.Tdb));
            // A fresh component for each triple, since variables fixed for one triple would
            // otherwise stay fixed in the next.
            A a;
            SolveFrom(a, s, given);
            EXPECT_NEAR(Var(a, A::Tdb).Value, s.Tdb, 0.15);
            EXPECT_NEAR(Var(a, A::Twb).Value, s.Twb, 0.15);
            EXPECT_NEAR(Var(a, A::RH).Value, s.RH, 4e-3);
            EXPECT_NEAR(Var(a, A::SpecHum).Value, s.W, 1e-4);
            EXPECT_NEAR(Var(a, A::Tdew).Value, s.Tdew, 0.2);
            EXPECT_NEAR(Var(a, A::Enthalpy).Value, s.h, 0.1);
            // Pressure is among the givens of every triple, so it has to come back unchanged; the
            // looser tolerances above allow for the property fits and the rounding of the table.
            EXPECT_NEAR(Var(a, A::Pressure).Value, 14.696, 1e-9);
        }
    }
}

TEST(AirState, AGaugePressureAddsOneAtmosphere)
{
    const State s = AshraeStates().at(0);
    A a;
    // Parameter 0 set to 1 makes the component read its pressure as gauge. SolveFrom then passes
    // 14.696 - 14.696 = 0, yet the humidity results must equal those of the absolute case.
    Par(a, 0).IntValue = 1;
    SolveFrom(a, s, {A::Pressure, A::Tdb, A::Twb}, 14.696);
    EXPECT_DOUBLE_EQ(Var(a, A::Pressure).Value, 0.0);
    EXPECT_NEAR(Var(a, A::SpecHum).Value, s.W, 1e-4);
    EXPECT_NEAR(Var(a, A::RH).Value, s.RH, 4e-3);
    // The outputs come at the absolute pressure too: the ideal-gas volume.
    ASSERT_EQ(a.ProcessOutputs(), 0);
    // Volume per lb of dry air, divided by the absolute 14.696 because the variable itself holds 0
    // here. At 80 F and W 0.011166 it gives 0.370486 * 539.67 * 1.01795 / 14.696, about 13.85
    // ft3/lb.
    const double v = 0.370486 * (s.Tdb + 459.67) * (1.0 + 1.607858 * s.W) / 14.696;
    EXPECT_NEAR(Var(a, A::SpecVol).Value, v, 0.02);
    EXPECT_TRUE(Var(a, A::SpecVol).Fixed);
}

TEST(AirState, PartialsMatchTheRows)
{
    // The partials are compared at the self-guessed state, with nothing fixed and no solve, since
    // derivatives can be checked at a point that does not satisfy the rows.
    A a;
    ASSERT_EQ(a.LetCoefficients(), 0);
    ASSERT_EQ(a.SelfGuess(), 0);
    comptest::ComponentHarness h(a);
    h.FreeAll();
    comptest::PartialsOptions options;
    // The properties come from fits, and the dew point bends over the
    // class's 0.1 F forward step: central differences over a step like it.
    options.RelTol = 1e-4;
    options.AbsTol = 1e-6;
    options.RelStep = 1e-3;
    options.MinStep = 1e-3;
    options.Forward = {{A::Tdb, 0.1, {}}, {A::RH, 0.005, {}}, {A::Pressure, 0.1, {}}};
    const comptest::PartialsReport r = h.CheckPartials(options);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.ResidualRows, 4);
}

// ---- CapacityCal001 ----------------------------------------------------------

using C = CapacityCal001;

// Fills both ends of a stream with equal flow and pressure and computes the outputs at once. The w
// arguments are humidity ratios for substance 0 and concentrations for the coolants. A failed
// ASSERT leaves only this helper, not the calling test.
void Stream(C& c, int substance, double Ti, double wi, double To, double wo, double m)
{
    Par(c, 0).IntValue = substance;
    ASSERT_EQ(c.LetCoefficients(), 0);
    const std::pair<int, double> values[] = {{C::TIN, Ti},  {C::PIN, 14.696},  {C::HUM_IN, wi}, {C::Ma_IN, m},
                                             {C::TOUT, To}, {C::POUT, 14.696}, {C::HUM_OUT, wo}, {C::Ma_OUT, m}};
    for (const auto& [v, x] : values) Var(c, v).Value = x;
    ASSERT_EQ(c.ProcessOutputs(), 0);
}

TEST(CapacityCal, CapacitiesAreMagnitudesOfEitherDirection)
{
    // The same stream cooled and heated: the same positive figures.
    C cooled, heated;
    Stream(cooled, 0, 80.0, 0.0112, 55.0, 0.0090, 1000.0);
    Stream(heated, 0, 55.0, 0.0090, 80.0, 0.0112, 1000.0);
    for (int v : {C::QTOT, C::QSEN, C::SHR, C::MREMOV}) {
        EXPECT_GT(Var(cooled, v).Value, 0.0) << v;
        // The tolerance is relative because the loop mixes Btu/h figures in the thousands with a
        // ratio near one.
        EXPECT_NEAR(Var(heated, v).Value, Var(cooled, v).Value, 1e-9 * Var(cooled, v).Value) << v;
        EXPECT_TRUE(Var(heated, v).Fixed);
    }
    // Scale multiplies every capacity.
    C scaled;
    Par(scaled, 1).Value = 2.0;
    Stream(scaled, 0, 80.0, 0.0112, 55.0, 0.0090, 1000.0);
    EXPECT_NEAR(Var(scaled, C::QTOT).Value, 2.0 * Var(cooled, C::QTOT).Value, 1e-9);
    // Moisture removed is 1000 * (0.0112 - 0.0090) = 2.2 lb/h, doubled by the scale to 4.4.
    EXPECT_NEAR(Var(scaled, C::MREMOV).Value, 4.4, 1e-9);
}

TEST(CapacityCal, ACoolantReportsItsConcentrationChangeAndWaterCapacity)
{
    // 5000 lb/h of water from 55 to 45 F: about 1 Btu/lb F.
    C c;
    Stream(c, 1, 55.0, 0.0, 45.0, 0.0, 5000.0);
    EXPECT_NEAR(Var(c, C::QTOT).Value, 50000.0, 0.01 * 50000.0);
    EXPECT_NEAR(Var(c, C::SHR).Value, 1.0, 0.01);
    C glycol;
    Stream(glycol, 2, 55.0, 0.30, 45.0, 0.28, 5000.0);
    // For a coolant the same output carries the concentration change times the flow: (0.30 - 0.28)
    // * 5000 = 100.
    EXPECT_NEAR(Var(glycol, C::MREMOV).Value, 0.02 * 5000.0, 1e-9);
}

TEST(CapacityCal, NoCapacityGivesASensibleRatioOfZeroWithAWarning)
{
    miratest::ScopedWorkDir dir;
    // Declared before the component, which is handed a pointer to it, so the log is destroyed
    // after the component.
    ErrLog log;
    log.SetFile((dir.Path() / "log.htm").string());
    log.PrintOn();
    C c;
    c.SetErrLog(&log);
    // Identical ends make the total exactly 0, so the sensible ratio would be 0/0. The exact
    // comparisons below would fail on a NaN.
    Stream(c, 0, 70.0, 0.008, 70.0, 0.008, 1000.0);
    EXPECT_EQ(Var(c, C::QTOT).Value, 0.0);
    EXPECT_EQ(Var(c, C::SHR).Value, 0.0);
    // Closed before the file is read back, so that the rows are on disk.
    log.Close();
    const std::string text = miratest::ReadFile(dir.Path() / "log.htm");
    EXPECT_NE(text.find("CapacityCal001::ProcessOutputs"), std::string::npos) << text;
    EXPECT_NE(text.find("the total capacity is 0"), std::string::npos) << text;
}

TEST(CapacityCal, AnyPortButZeroIsTheOppositeSide)
{
    C c;
    int m = -1, p = -1, t = -1, x = -1;
    const std::vector<int> inlet{C::Ma_IN, C::PIN, C::TIN, C::HUM_IN}, outlet{C::Ma_OUT, C::POUT, C::TOUT, C::HUM_OUT};
    // The two lookups mirror each other: port 0 is the side the method is named for, and 1 or 2
    // gives the other. IDs come back in the order mass flow, pressure, temperature, humidity.
    const std::tuple<bool, int, std::vector<int>> cases[] = {
        {true, 0, inlet}, {true, 1, outlet}, {false, 0, outlet}, {false, 2, inlet}};
    for (const auto& [in, port, expected] : cases) {
        EXPECT_EQ(in ? c.GetInPortIDs(port, m, p, t, x) : c.GetOutPortIDs(port, m, p, t, x), 0);
        EXPECT_EQ((std::vector<int>{m, p, t, x}), expected) << in << " port " << port;
    }
}

// ---- CapacityCal002 ----------------------------------------------------------

using Q = CapacityCal002;

// A stream from (Tin, xi) to (Tout, xo) of 1000 lb/h, the state rows free.
void Capacity(Q& q, int substance, int useRh, double Ti, double xi, double To, double xo)
{
    Par(q, Q::Substance).IntValue = substance;
    Par(q, Q::USE_RH).IntValue = useRh;
    // The TWB and TWBo slots change meaning with the parameters: wet bulbs for air, relative
    // humidities when USE_RH is 1, concentrations for a coolant. Fixing these seven leaves ten
    // unknowns for the ten rows.
    const std::pair<int, double> given[] = {{Q::mass_flow_rate, 1000.0}, {Q::HEAD, 0.0}, {Q::Tin, Ti},
                                            {Q::Tout, To}, {Q::PIN, 14.696}, {Q::TWB, xi}, {Q::TWBo, xo}};
    for (const auto& [v, x] : given) {
        Var(q, v).Value = x;
        Var(q, v).SetFixed(true);
    }
    ASSERT_EQ(q.LetCoefficients(), 0);
    ASSERT_EQ(q.SelfGuess(), 0);
}

TEST(CapacityCal2, ACoolantSolvesItsWaterCapacity)
{
    // Water from 55 to 45 F at about 1 Btu/lb F: 10000 Btu/h of cooling.
    Q q;
    Capacity(q, 1, 0, 55.0, 0.0, 45.0, 0.0);
    comptest::ComponentHarness h(q);
    h.FreeAll();
    ASSERT_TRUE(h.Solve(1e-6, 60));
    // This class signs its capacities, unlike CapacityCal001: 1000 lb/h * 1 Btu/(lb F) * (45 - 55)
    // F = -10000.
    EXPECT_NEAR(Var(q, Q::Qtot).Value, -10000.0, 0.01 * 10000.0);
    EXPECT_NEAR(Var(q, Q::SHR).Value, 1.0, 0.01);
    EXPECT_DOUBLE_EQ(Var(q, Q::HumOut).Value, 0.0);
}

TEST(CapacityCal2, RelativeHumiditiesGiveTheSameStateAsWetBulbs)
{
    // 80 F at 51.09 % is the 67 F wet bulb of the ASHRAE state; the
    // outlet at 55 F, 90 % (a sensible heat ratio needs some capacity).
    const State s = AshraeStates().at(0);
    Q q;
    Capacity(q, 0, 1, s.Tdb, s.RH, 55.0, 0.9);
    comptest::ComponentHarness h(q);
    h.FreeAll();
    ASSERT_TRUE(h.Solve(1e-4, 60));
    EXPECT_NEAR(Var(q, Q::W).Value, s.W, 1e-4);
    EXPECT_NEAR(Var(q, Q::Hin).Value, s.h, 0.1);
    // Cooling is negative, so the total lies below the sensible part by the latent heat of the
    // moisture removed.
    EXPECT_LT(Var(q, Q::Qtot).Value, Var(q, Q::Qsen).Value);
    EXPECT_LT(Var(q, Q::Qsen).Value, 0.0);
}

TEST(CapacityCal2, PartialsMatchTheRows)
{
    // One case for each reading of the humidity slots: air by wet bulb, air by relative humidity,
    // and a glycol by concentration.
    for (const auto& [substance, useRh] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{2, 0}}) {
        SCOPED_TRACE("substance " + std::to_string(substance) + " USE_RH " + std::to_string(useRh));
        Q q;
        if (substance == 0) Capacity(q, 0, useRh, 80.0, useRh == 1 ? 0.5 : 67.0, 55.0, useRh == 1 ? 0.9 : 54.0);
        else Capacity(q, substance, 0, 55.0, 0.3, 45.0, 0.3);
        // Written after Capacity so these values replace its guesses. They are a plausible state,
        // not a solution: 13800 ft3/h is 1000 lb/h at 13.8 ft3/lb, while the heats and enthalpies
        // agree only roughly.
        const std::pair<int, double> state[] = {{Q::vol_flow_rate_in, 13800.0}, {Q::Qsen, -6000.0},
                                                {Q::vol_flow_rate_out, 13100.0}, {Q::POUT, 14.696},
                                                {Q::W, substance == 0 ? 0.011 : 0.3}, {Q::Hin, 23.0},
                                                {Q::Hout, 15.0}, {Q::SHR, 0.7}, {Q::Qtot, -8800.0},
                                                {Q::HumOut, substance == 0 ? 0.0086 : 0.3}};
        for (const auto& [v, x] : state) Var(q, v).Value = x;
        comptest::ComponentHarness h(q);
        h.FreeAll();
        comptest::PartialsOptions options;
        options.RelTol = 1e-4;
        options.AbsTol = 1e-5;
        options.RelStep = 1e-3;
        options.MinStep = 1e-3;
        for (int v : {Q::Tin, Q::Tout, Q::PIN, Q::POUT}) options.Forward.push_back({v, 0.1, {}});
        // The humidity ratio is entered twice because its forward step differs between the two
        // groups of rows, 0.001 and 0.0005.
        options.Forward.push_back({Q::W, 0.001, {0, 1, 2}});
        options.Forward.push_back({Q::W, 0.0005, {4, 5}});
        const comptest::PartialsReport r = h.CheckPartials(options);
        EXPECT_TRUE(r.Ok) << r.Message;
        EXPECT_EQ(r.ResidualRows, 10);
    }
}

}  // namespace
