// Restriction drops and the pressure balances of a section's circuits,
// against closed forms: circuits in parallel between two junctions see one
// pressure difference dP, so each carries G = sqrt(dP / K) and a total flux
// M fixes dP = (M / sum K^-1/2)^2; equal K split the flow evenly, unequal K
// by the square-root law.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "base/ErrLog.h"
#include "coil/CoilRegistry.h"
#include "coil/gCoil.h"
#include "correlations/InTubeFriction.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/CoilSections.h"

namespace {

// ---- Restriction drops ----

struct RestrictionCase {
    const char* name;
    double D, L, fixed, coefficient;
    double m;          // kg/s
    double expected;   // kPa; < 0: geometric, checked against the friction at the mean pressure
    double quality;    // of the inlet state for geometric cases
};

void PrintTo(const RestrictionCase& c, std::ostream* os) { *os << c.name; }

const RestrictionCase kRestrictions[] = {
    {"none", -999.0, -999.0, -999.0, -999.0, 0.02, 0.0, 0.0},
    {"fixed_drop", 0.0, 0.0, 25.0, 3.0, 0.02, 25.0, 0.0},
    {"fixed_drop_capped", -999.0, 0.1, 450.0, -999.0, 0.02, 300.0, 0.0},
    {"coefficient", 0.001, -1.0, -999.0, 2.5e4, 0.02, 2.5e4 * 0.02 * 0.02, 0.0},
    {"coefficient_capped", -999.0, -999.0, -999.0, 1e9, 0.02, 300.0, 0.0},
    {"geometric_liquid", 0.002, 0.3, -999.0, -999.0, 0.01, -1.0, -1.0},
    {"geometric_two_phase", 0.002, 0.05, -999.0, -999.0, 0.01, -1.0, 0.4},
    {"geometric_capped", 0.0005, 2.0, -999.0, -999.0, 0.02, 300.0, 0.4},
};

class RestrictionDrop : public segtest::R410ATables, public ::testing::WithParamInterface<RestrictionCase> {};

TEST_P(RestrictionDrop, MatchesItsForm)
{
    const RestrictionCase& c = GetParam();
    gCoil_FlowRestriction r;
    r.diameter = c.D, r.length = c.L, r.fixedDrop = c.fixed, r.dropCoefficient = c.coefficient;
    const double P = Psat(5.0);
    const HP state = MakeHP(H(P, c.quality, 3.0), P);
    const double dp = r.DP(c.m, state);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    if (c.expected >= 0.0) {
        EXPECT_NEAR(dp, c.expected, 1e-9 * (1.0 + c.expected));
        return;
    }
    // A geometric drop is the smooth-tube friction at the mean pressure of
    // the restriction, P - dp/2, to within what four passes leave.
    const double G = c.m / (std::acos(-1.0) * c.D * c.D / 4.0);
    const TXP mid = HPtoTXP(MakeHP(state.H, P - dp / 2.0));
    const double ref = mid.X > 0.999 || mid.X < 0.001 ? FricDPSP_Smooth(mid, G, c.D, c.L)
                                                       : FricDPTP_SmoothMethod(mid, G, c.D, c.L, 0);
    EXPECT_GT(dp, 1.0);
    EXPECT_LT(dp, 300.0);
    EXPECT_NEAR(dp, ref, 1e-3 * ref);
}

INSTANTIATE_TEST_SUITE_P(Restrictions, RestrictionDrop, ::testing::ValuesIn(kRestrictions),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Balances ----

// A section of junctions in a chain: stage k's circuits run from junction k
// to junction k + 1; junction 0 is the coil inlet, the last the outlet.
struct Chain {
    std::vector<std::vector<double>> K;  // per stage, the circuits' flow resistances
    double headerDrop = 2.0;             // kPa at every junction
};

gCoil MakeChain(const Chain& chain, double Pin, double h, double M)
{
    gCoil coil;
    const int stages = static_cast<int>(chain.K.size());
    coil.sections.resize(1);
    coil.junctions.resize(stages + 1);
    gCoil_Section& s = coil.sections[0];
    for (int j = 0; j <= stages; ++j) {
        gCoil_Junction& J = coil.junctions[j];
        J.index = j;
        J.fixedHeaderDrop = chain.headerDrop;
        J.headerPressureDrop = chain.headerDrop;
        J.upstream = MakeHP(h, Pin);
        J.downstream = MakeHP(h, Pin - chain.headerDrop);
        s.junctions.push_back(j);
    }
    s.junctionCount = stages + 1;
    coil.junctions[0].inflow = {-1};
    coil.junctions[stages].outflow = {-1};
    coil.junctions[0].massFlux = M;
    for (int k = 0; k < stages; ++k) {
        for (double K : chain.K[k]) {
            const int id = static_cast<int>(coil.circuits.size());
            gCoil_Circuit c;
            c.index = id;
            c.flowResistance = K;
            c.inletJunction = k;
            c.outletJunction = k + 1;
            c.flowFraction = 1.0;
            c.massFlux = M / static_cast<double>(chain.K[k].size());
            coil.circuits.push_back(c);
            coil.junctions[k].outflow.push_back(id);
            coil.junctions[k + 1].inflow.push_back(id);
        }
    }
    for (gCoil_Junction& J : coil.junctions) {
        J.inflowCount = static_cast<int>(J.inflow.size());
        J.outflowCount = static_cast<int>(J.outflow.size());
    }
    coil.circuitCount = static_cast<int>(coil.circuits.size());
    coil.junctionCount = stages + 1;
    return coil;
}

struct BalanceCase {
    const char* name;
    Chain chain;
    bool multi;        // BalanceMultiDPs, else BalanceDPs
    bool flatStart;    // every junction pressure starts at the inlet pressure
};

void PrintTo(const BalanceCase& c, std::ostream* os) { *os << c.name; }

const BalanceCase kBalances[] = {
    {"two_equal_circuits", {{{0.02, 0.02}}}, false, false},
    {"two_unequal_circuits", {{{0.01, 0.04}}}, false, false},
    {"three_circuits_with_middle_header", {{{0.01, 0.03}, {0.02, 0.05, 0.02}}}, false, false},
    {"four_junctions_newton", {{{0.01, 0.04}, {0.02, 0.02}, {0.005, 0.03}}}, true, false},
    {"five_junctions_newton", {{{0.01, 0.04}, {0.02, 0.02, 0.08}, {0.005, 0.03}, {0.01, 0.01}}}, true, false},
    // Every circuit starts without a pressure difference: its flow weight
    // stays finite only with |v| floored.
    {"four_junctions_from_flat_pressures", {{{0.01, 0.04}, {0.02, 0.02}, {0.005, 0.03}}}, true, true},
};

class SectionBalance : public segtest::R410ATables, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(SectionBalance, SplitsByTheSquareRootLaw)
{
    const BalanceCase& bc = GetParam();
    const double Pin = Psat(7.0) + 150.0;
    const double h = H(Pin, 0.3);
    const double M = 300.0;
    const int id = 4711;
    gCoil& coil = GetCoilObject(id);
    coil = MakeChain(bc.chain, Pin, h, M);
    coil.coilId = id;
    coil.orientation = 0;
    const int stages = static_cast<int>(bc.chain.K.size());
    // Rough guesses of the pressures a march would leave.
    for (int j = 1; j <= stages; ++j) {
        const double guess = bc.flatStart ? Pin : Pin - 40.0 * j;
        coil.junctions[j].upstream.P = guess;
        coil.junctions[j].downstream.P = guess - (bc.flatStart ? 0.0 : bc.chain.headerDrop);
    }

    int rc;
    if (bc.multi)
        rc = coil.BalanceMultiDPs(0);
    else
        rc = coil.BalanceDPs(coil.sections[0].geometry = miratest::LouveredSection38(), Pin, 300.0, 0);
    ASSERT_EQ(rc, 0) << HXErrLog.GetText();
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();

    int c = 0;
    double P = Pin - bc.chain.headerDrop;  // downstream of the inlet header
    for (int k = 0; k < stages; ++k) {
        double sumInvRoot = 0.0;
        for (double K : bc.chain.K[k]) sumInvRoot += 1.0 / std::sqrt(K);
        const double dP = std::pow(M / sumInvRoot, 2.0);
        const double n = static_cast<double>(bc.chain.K[k].size());
        double fractionSum = 0.0;
        for (double K : bc.chain.K[k]) {
            const gCoil_Circuit& circuit = coil.circuits[c++];
            const double G = std::sqrt(dP / K);
            EXPECT_NEAR(circuit.massFlux, G, 1e-3 * G) << "stage " << k;
            // Each circuit's drop, K G^2, is the stage's.
            EXPECT_NEAR(circuit.flowResistance * circuit.massFlux * circuit.massFlux, dP, 0.1) << "stage " << k;
            EXPECT_NEAR(circuit.flowFraction, G / (M / n), 1e-3) << "stage " << k;
            fractionSum += circuit.flowFraction;
        }
        EXPECT_NEAR(fractionSum / n, 1.0, 1e-9) << "stage " << k;
        P -= dP;
        EXPECT_NEAR(coil.junctions[k + 1].upstream.P, P, 0.1) << "junction " << k + 1;
        P -= bc.chain.headerDrop;
    }
    CoilRegistry.Erase(id);
}

INSTANTIATE_TEST_SUITE_P(Balances, SectionBalance, ::testing::ValuesIn(kBalances),
                         [](const auto& info) { return std::string(info.param.name); });

// Circuits switched off or without a flow resistance (never marched with
// flow) stay out of both balances and keep their flux and fraction; the
// others split the flow among themselves.
class BalanceEdges : public segtest::R410ATables {};

TEST_F(BalanceEdges, CircuitsWithoutResistanceStayOut)
{
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "BalanceMultiDPs" : "BalanceDPs");
        const double Pin = Psat(7.0) + 150.0;
        const double M = 200.0;
        Chain chain;
        chain.K = multi ? std::vector<std::vector<double>>{{0.01, 0.04, 0.0, 0.02}, {0.02}, {0.02}}
                        : std::vector<std::vector<double>>{{0.01, 0.04, 0.0, 0.02}};
        const int id = 4712;
        gCoil& coil = GetCoilObject(id);
        coil = MakeChain(chain, Pin, H(Pin, 0.3), M);
        coil.coilId = id;
        coil.circuits[2].massFlux = 0.0;           // K = 0: no flow last march
        coil.circuits[2].flowFraction = 0.0;
        coil.circuits[3].equalNumber = -2;         // switched off
        coil.circuits[3].massFlux = 0.0;
        coil.circuits[3].flowFraction = 0.0;
        for (std::size_t j = 1; j < coil.junctions.size(); ++j) {
            coil.junctions[j].upstream.P = Pin - 40.0 * j;
            coil.junctions[j].downstream.P = Pin - 40.0 * j - 2.0;
        }
        const int rc = multi ? coil.BalanceMultiDPs(0)
                             : coil.BalanceDPs(coil.sections[0].geometry = miratest::LouveredSection38(), Pin, 300.0, 0);
        ASSERT_EQ(rc, 0) << HXErrLog.GetText();
        for (int c : {2, 3}) {
            EXPECT_EQ(coil.circuits[c].massFlux, 0.0);
            EXPECT_EQ(coil.circuits[c].flowFraction, 0.0);
        }
        const double dP = std::pow(M / (1.0 / std::sqrt(0.01) + 1.0 / std::sqrt(0.04)), 2.0);
        EXPECT_NEAR(coil.circuits[0].massFlux, std::sqrt(dP / 0.01), 1e-2);
        EXPECT_NEAR(coil.circuits[1].massFlux, std::sqrt(dP / 0.04), 1e-2);
        EXPECT_NEAR(coil.circuits[0].flowFraction + coil.circuits[1].flowFraction, 2.0, 1e-9);
        for (const gCoil_Circuit& k : coil.circuits) {
            EXPECT_TRUE(std::isfinite(k.massFlux));
            EXPECT_TRUE(std::isfinite(k.flowFraction));
        }
        CoilRegistry.Erase(id);
    }
}

TEST(SectionBalanceEdges, SectionWithoutJunctionsIsLeftAsItIs)
{
    gCoil coil;
    coil.sections.resize(1);
    CoilDimension cd;
    EXPECT_EQ(coil.BalanceDPs(cd, 1000.0, 50.0, 0), 0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(BalanceEdges, NewtonBalanceThatCannotConvergeFails)
{
    // Two circuits from the inlet to the outlet and a third outlet header
    // left out of the chain: no circuit reaches it, so its pressure row and
    // its circuits' flow rows cannot both be met.
    Chain chain;
    chain.K = {{0.01, 0.04}, {0.02}, {0.02}};
    const double Pin = Psat(7.0) + 150.0;
    const int id = 4713;
    gCoil& coil = GetCoilObject(id);
    coil = MakeChain(chain, Pin, H(Pin, 0.3), 200.0);
    coil.coilId = id;
    // Every circuit of the middle stage switched off: the middle junction's
    // flow row then has nothing to move.
    coil.circuits[2].equalNumber = -2;
    const int rc = coil.BalanceMultiDPs(0);
    EXPECT_EQ(rc, -1);
    EXPECT_NE(HXErrLog.ErrFlag, 0);
    EXPECT_NE(HXErrLog.GetText().find("NR solver failed"), std::string::npos);
    HXErrLog.ClearError("test", "");
    CoilRegistry.Erase(id);
}

}  // namespace
