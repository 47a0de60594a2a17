// The analytic partials of the coils derived from the fin-and-tube coil
// against central differences of their own rows (the shared harness), each
// built from its system file and seeded by its own guesses: five rows of the
// component and the eleven of the coil link's three-zone model.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "coil/ThreePhaseModel.h"
#include "components/hx/FTCoil.h"
#include "tests/components/CoilFamilyBuild.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ComponentHarness.h"

namespace {

using C = FTCoil003;
using coilfamilytest::BuildFamily;
using coilfamilytest::IntRow;

struct PartialsCase {
    const char* Name;
    const char* Fixture;
    std::string Extra;
    int Rows = 16;  // 15 with HUMO fixed
    double RelStep = 1e-5;
    double RelTol = 1e-5;
};

void PrintTo(const PartialsCase& c, std::ostream* os) { *os << c.Name; }

class CoilFamilyPartials : public ::testing::TestWithParam<PartialsCase> {};

TEST_P(CoilFamilyPartials, SixteenRowsMatchCentralDifferences)
{
    const PartialsCase& k = GetParam();
    auto b = BuildFamily(k.Fixture, k.Extra);
    ASSERT_EQ(b->Status, 0) << b->Log();
    C& c = *b->Coil;
    ASSERT_EQ(c.SelfGuess(), 0);
    comptest::ComponentHarness h(c);
    h.FreeAll();
    comptest::PartialsOptions o;
    o.RelTol = k.RelTol;
    o.RelStep = k.RelStep;
    o.AbsTol = 1e-6;
    // The first rows are the component's (property slopes by forward
    // differences), the last eleven the model's.
    std::vector<int> model;
    for (int i = k.Rows - 11; i < k.Rows; ++i) model.push_back(i);
    o.Forward = {{C::TSIN, C::kTsinStep, {0, 1}},
                 {C::POUT, C::kSupSubStep, {3}},
                 {C::HOUT, C::kSupSubStep, {3}},
                 {C::TSIN, ThreePhaseModel::kTsinStep, model},
                 {C::HIN, ThreePhaseModel::kHinStep, model},
                 {C::HOUT, ThreePhaseModel::kHinStep, model}};
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_EQ(r.ResidualRows, k.Rows);
    EXPECT_EQ(r.PartialRows, k.Rows);
    EXPECT_TRUE(r.Ok) << r.Message;
}

INSTANTIATE_TEST_SUITE_P(
    Types, CoilFamilyPartials,
    ::testing::Values(PartialsCase{"FTCoil004 condenser", "FTCoil004.sys", ""},
                      // With HUMO fixed: the moist-air enthalpy comes in single
                      // precision, too coarse for the harness's central steps.
                      PartialsCase{"FTCoil004 evaporator", "FTCoil004.sys",
                                   IntRow(2, "Evap_or_Cond", 1) + "V\t19\tr\tPIN\t0\ty\t!\n" +
                                       "V\t18\ti\tPOUT\t0\ty\t130\t!\nV\t15\ti\tTI_FLD\t0\ty\t80\t!\n" +
                                       "V\t44\to\tTREFIN\t0\ty\t!\nV\t23\ti\tHUMO\t0\ty\t0.007\t!\n",
                                   15},
                      PartialsCase{"FTCoil005 condenser on its curve fit", "FTCoil005.sys", ""},
                      PartialsCase{"FTCoil006 hot-water coil", "FTCoil006.sys", ""},
                      // HUMO fixed for the same reason as the evaporator above.
                      PartialsCase{"FTCoil006 chilled-water coil", "FTCoil006-chilled.sys",
                                   "V\t23\ti\tHUMO\t0\ty\t0.010\t!\n", 15},
                      PartialsCase{"MHXCoil003 condenser", "MHXCoil003.sys", ""},
                      PartialsCase{"MHXCoil004 condenser", "MHXCoil004.sys", ""},
                      PartialsCase{"MHXCoil005 condenser on its curve fit", "MHXCoil005.sys", ""},
                      PartialsCase{"WrapTankCoil001 condenser on a tank wall", "WrapTankCoil001.sys", ""},
                      PartialsCase{"WrapTankCoil002 between two boundary sets", "WrapTankCoil002.sys", ""},
                      PartialsCase{"WrapTankCoil003 N coil over four nodes", "WrapTankCoil003.sys", ""},
                      // A coolant's enthalpy is cp T with the coolant library's
                      // cp in single precision: below about 0.01 Btu/lb its
                      // exit temperature follows 1 / cp alone, and every
                      // difference quotient over 0.1 Btu/lb carries about 1e-4
                      // of rounding. Central steps of 1e-3 and that tolerance.
                      PartialsCase{"WrapTankCoil004 hot water in the tubes", "WrapTankCoil004.sys", "", 16, 1e-3, 2e-4},
                      PartialsCase{"SubTankCoil001 N coil in the tank", "SubTankCoil001.sys", ""},
                      PartialsCase{"WrapTankMHX001 four passes over four nodes", "WrapTankMHX001.sys", ""}),
    miratest::NameFrom<&PartialsCase::Name>{});

}  // namespace
