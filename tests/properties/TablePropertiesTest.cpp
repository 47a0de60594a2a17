/*
 * Checks the table-based refrigerant properties against a synthetic fluid whose formulas are
 * known. The fluid's table set is written into a scratch directory and selected through the global
 * RefrDefinition; the tests then query properties and convert between temperature and enthalpy
 * states, comparing with the formulas or with direct lookups in the loaded splines. X = 1 means
 * vapour, 0 liquid, and values between them a two-phase state. The selection, its saturation
 * caches and the HXErrLog flag are shared, so selecting comes first and a provoked error is
 * cleared before the next good lookup.
 */
#include "properties/tables/TableProperties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/ErrLog.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using miratest::ScopedWorkDir;
using miratest::SyntheticFluid;

bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

// With a glide of 5 K, the bubble line lies 5 K below the dew line at a given pressure, so the
// two-phase temperature depends on X.
SyntheticFluid BlendFluid()
{
    SyntheticFluid f;
    f.name = "R410A";
    f.molarMass = 72.585;
    f.glide = 5.0;
    return f;
}

// One fixture per fluid: the set is written and selected, code 22 for the
// pure fluid and 410 for the blend (critical pressures 4990 and 4901.864).
class TableFluid : public ::testing::Test {
protected:
    // The files have to be written before LetRefrigerant reads them. A failed ASSERT returns from
    // Select alone, but since SetUp makes the call, the test body is then not run.
    void Select(const SyntheticFluid& f, int code)
    {
        fluid = f;
        miratest::WriteSyntheticTableSet(dir.Path(), fluid);
        ASSERT_EQ(RefrDefinition.LetRefrigerant(code, dir.Path().string()), 0);
        ASSERT_EQ(HXErrLog.ErrFlag, 0);
    }
    // Codes as the tests use them: 0 temperature, 1 enthalpy, 2 specific volume, 3 entropy, 4
    // internal energy, 5 density, 6 saturation pressure. The sat flag asks for the saturated state
    // at P.
    double Th(int code, double T, double X, double P, bool sat = false)
    {
        return PropertyTXPthTBL(code, TXP{T, X, P}, sat);
    }
    // Codes as the tests use them: 0 conductivity, 1 viscosity, 2 specific heat, 3 surface
    // tension, 4 Prandtl number, 5 viscosity times specific volume.
    double Tr(int code, double T, double X, double P, bool sat = false)
    {
        return PropertyTXPtrTBL(code, TXP{T, X, P}, sat);
    }

    // Lives as long as the test, so the written tables stay in place for a second LetRefrigerant
    // within it.
    ScopedWorkDir dir;
    SyntheticFluid fluid;
};

class PureTables : public TableFluid {
protected:
    void SetUp() override { Select(SyntheticFluid{}, 22); }
};

class BlendTables : public TableFluid {
protected:
    void SetUp() override { Select(BlendFluid(), 410); }
};

// ---------------------------------------------------------------------------
// Saturation

TEST_F(PureTables, SaturationTemperatureAndPressureFollowTheAnalyticCurve)
{
    for (double T : {-35.0, -3.3, 25.0, 61.7}) {
        SCOPED_TRACE(T);
        const double P = fluid.DewPressure(T);
        EXPECT_NEAR(Th(0, 0.0, 1.0, P), T, 2e-3);
        EXPECT_NEAR(Th(0, 0.0, 0.0, P), T, 2e-3);
        // A pure fluid has one saturation temperature per pressure, so X = 1, 0 and 0.5 must
        // agree.
        EXPECT_NEAR(Th(0, 0.0, 0.5, P, true), T, 2e-3);
        EXPECT_NEAR(Th(6, T, 1.0, 0.0), P, 1e-3 * P);
        EXPECT_NEAR(Th(6, T, 0.0, 0.0), P, 1e-3 * P);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(BlendTables, DewAndBubbleLinesAreApartByTheGlide)
{
    const double P = fluid.DewPressure(20.0);
    EXPECT_NEAR(Th(0, 0.0, 1.0, P), 20.0, 2e-3);
    EXPECT_NEAR(Th(0, 0.0, 0.0, P), 20.0 - fluid.glide, 2e-3);
    // Saturation pressure at T: dew, bubble, and in between linear in X.
    const double Pd = fluid.DewPressure(20.0);
    const double Pb = fluid.BubblePressure(20.0);
    EXPECT_NEAR(Th(6, 20.0, 1.0, 0.0), Pd, 1e-3 * Pd);
    EXPECT_NEAR(Th(6, 20.0, 0.0, 0.0), Pb, 1e-3 * Pb);
    // The expected value is built from the interface's own two end values, which takes the table
    // error out and allows a tolerance of 1e-9.
    EXPECT_NEAR(Th(6, 20.0, 0.25, 0.0), Th(6, 20.0, 0.0, 0.0) + 0.25 * (Th(6, 20.0, 1.0, 0.0) - Th(6, 20.0, 0.0, 0.0)),
                1e-9);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// ---------------------------------------------------------------------------
// Phases

TEST_F(PureTables, SaturationBandIsOneTenThousandthOfAKelvin)
{
    const double P = fluid.DewPressure(12.3);
    const double Td = Th(0, 0.0, 1.0, P);
    const RefrTableSet& t = RefrDefinition.Tables();
    const double hvSat = t.satVapourP->Value(1, P);
    // Up to 0.0001 K above dew the saturation table answers; at 0.0002 K the superheated table
    // does. Vapour asked for below the dew point, here by 3 K, also gets the saturated value.
    EXPECT_DOUBLE_EQ(Th(1, Td + 0.0001, 1.0, P), hvSat);
    EXPECT_DOUBLE_EQ(Th(1, Td + 0.0002, 1.0, P), t.superheatedPT->Value(0, P, Td + 0.0002));
    EXPECT_DOUBLE_EQ(Th(2, Td - 3.0, 1.0, P), t.satVapourP->Value(2, P));

    const double Tb = Th(0, 0.0, 0.0, P);
    const double hlSat = t.satLiquidP->Value(1, P);
    // The liquid side mirrors this: 0.0001 K below bubble is still saturated, and at 0.0002 K the
    // subcooled table takes over.
    EXPECT_DOUBLE_EQ(Th(1, Tb - 0.0001, 0.0, P), hlSat);
    EXPECT_DOUBLE_EQ(Th(1, Tb - 0.0002, 0.0, P), t.subcooledPT->Value(0, P, Tb - 0.0002));
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

struct SinglePhaseCase {
    double T;
    double Tsat;  // sets P
    bool vapour;
};

TEST_F(PureTables, SinglePhasePropertiesMatchTheAnalyticFluid)
{
    // Vapour cases lie above Tsat and liquid cases below it, by 8 to 54 K, far outside the band in
    // which the saturation tables answer.
    const SinglePhaseCase cases[] = {{30.0, 10.0, true}, {95.0, 41.0, true}, {-20.0, -37.0, true},
                                     {0.0, 25.0, false}, {-45.0, -21.0, false}, {55.0, 63.0, false}};
    for (const SinglePhaseCase& c : cases) {
        SCOPED_TRACE(c.T);
        const double P = fluid.DewPressure(c.Tsat);
        const double X = c.vapour ? 1.0 : 0.0;
        if (c.vapour) {
            EXPECT_NEAR(Th(1, c.T, X, P), fluid.VapourEnthalpy(c.T), 1e-6);
            // Volume and density are curved between the nodes and get a relative 1e-3. Enthalpy
            // and internal energy of this vapour depend on T alone and are met to 1e-6.
            EXPECT_NEAR(Th(2, c.T, X, P), fluid.VapourVolume(c.T, P), 1e-3 * fluid.VapourVolume(c.T, P));
            EXPECT_NEAR(Th(3, c.T, X, P), fluid.VapourEntropy(c.T, P), 0.05);
            EXPECT_NEAR(Th(4, c.T, X, P), fluid.VapourInternalEnergy(c.T), 1e-6);
            EXPECT_NEAR(Th(5, c.T, X, P), 1.0 / fluid.VapourVolume(c.T, P), 1e-3 / fluid.VapourVolume(c.T, P));
        } else {
            EXPECT_NEAR(Th(1, c.T, X, P), fluid.LiquidEnthalpy(c.T), 1e-6);
            EXPECT_NEAR(Th(2, c.T, X, P), fluid.LiquidVolume(), 1e-12);
            EXPECT_NEAR(Th(3, c.T, X, P), fluid.LiquidEntropy(c.T), 0.05);
            EXPECT_NEAR(Th(4, c.T, X, P), fluid.LiquidInternalEnergy(c.T, P), 1e-3);
            EXPECT_NEAR(Th(5, c.T, X, P), fluid.liquidDensity, 1e-9);
        }
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(PureTables, AtOrAboveTheCriticalPressure)
{
    const double P = 5000.0;  // above 4990 kPa
    // No saturation line exists here, so code 0 answers with the critical temperature, 96.145 C,
    // and not with the 120 asked for. Code 6 likewise gives the critical pressure.
    EXPECT_DOUBLE_EQ(Th(0, 120.0, 1.0, P), 369.295 - 273.15);
    EXPECT_DOUBLE_EQ(Th(6, 120.0, 0.0, P), 4990.0);
    // A saturated enthalpy has no meaning here, and the answer is X - 9999999, far out of scale: X
    // = 0.3 gives -9999998.7.
    EXPECT_DOUBLE_EQ(Th(1, 120.0, 0.3, P, true), 0.3 - 9999999.0);
    // A pressure equal to the critical one already takes this branch.
    EXPECT_DOUBLE_EQ(Th(0, 120.0, 0.0, 4990.0), 369.295 - 273.15);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // Other codes come from the superheated table, which this set does not
    // extend past the critical pressure.
    EXPECT_DOUBLE_EQ(Th(1, 120.0, 0.0, P), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_TRUE(LogHas("(end) prop=1"));
}

TEST_F(PureTables, TwoPhaseIsLinearInQualityForAPureFluid)
{
    const double P = fluid.DewPressure(5.0);
    const RefrTableSet& t = RefrDefinition.Tables();
    for (int code : {1, 2, 3, 4, 5}) {
        // The saturated values at the same pressure are the ends of the line, and X = 0.5 must
        // give their mean for all five codes.
        const double yl = t.satLiquidP->Value(code, P);
        const double yv = t.satVapourP->Value(code, P);
        EXPECT_DOUBLE_EQ(Th(code, 0.0, 0.5, P), yl + 0.5 * (yv - yl)) << code;
    }
    // Density is the mean of the saturated densities, not the inverse of the
    // mean specific volume.
    const double rhoMean = (fluid.liquidDensity + 1.0 / fluid.VapourVolume(5.0, P)) / 2.0;
    EXPECT_NEAR(Th(5, 0.0, 0.5, P), rhoMean, 1e-3 * rhoMean);
    EXPECT_GT(std::fabs(Th(5, 0.0, 0.5, P) - 1.0 / Th(2, 0.0, 0.5, P)), 100.0);
    EXPECT_NEAR(Th(0, 0.0, 0.3, P), 5.0, 2e-3);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(BlendTables, TwoPhaseTemperatureComesFromTheQualityTable)
{
    const double P = fluid.DewPressure(20.0);
    // The bubble point is 15 C, so the table gives 18.75 at X = 0.5 where a straight line would
    // give 17.5. The tolerance of 0.01 tells the two apart.
    const double Tb = 20.0 - fluid.glide;
    // Tb + glide (2X - X^2) = Tb + 0.75 glide at X = 0.5; linear would give 0.5.
    EXPECT_NEAR(Th(0, 0.0, 0.5, P), Tb + 0.75 * fluid.glide, 0.01);
    EXPECT_NEAR(Th(0, 0.0, 0.2, P), fluid.TwoPhaseTemperature(P, 0.2), 0.01);
    // Enthalpy stays linear in X for blends.
    const RefrTableSet& t = RefrDefinition.Tables();
    const double hl = t.satLiquidP->Value(1, P);
    const double hv = t.satVapourP->Value(1, P);
    EXPECT_DOUBLE_EQ(Th(1, 0.0, 0.5, P), hl + 0.5 * (hv - hl));
    EXPECT_NEAR(Th(1, 0.0, 0.5, P), fluid.TwoPhaseEnthalpy(P, 0.5), 0.5);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(BlendTables, NearTheCriticalPressureTheGlideIsLinear)
{
    // Ask at 0.9 Pc: the saturation tables of this set do not reach there,
    // so point the definition at a lower critical pressure through a user
    // fluid with the same tables.
    RefrDefinition.UserFluidNames().push_back(fluid.name);
    const double P = fluid.DewPressure(30.0);
    // Dividing by 0.95 puts P at 95 per cent of the critical pressure. The definition file has to
    // be rewritten with it before LetRefrigerant selects the user fluid, or the old value would be
    // read.
    const double pc = P / 0.95;
    miratest::WriteFile(dir.Path() / "PropTables" / fluid.name / (fluid.name + ".DEF"),
                        miratest::SyntheticDefinitionLine(fluid, pc, 360.0));
    ASSERT_EQ(RefrDefinition.LetRefrigerant(1000, dir.Path().string()), 0);
    const double Tb = Th(0, 0.0, 0.0, P);
    const double Td = Th(0, 0.0, 1.0, P);
    // The quality table would put this state a quarter of the glide, 1.25 K, above the line, so
    // the check shows which rule was used.
    EXPECT_NEAR(Th(0, 0.0, 0.5, P), Tb + 0.5 * (Td - Tb), 1e-9);
    const double sl = Tr(3, 0.0, 0.0, P, true);
    const double sv = Tr(3, 0.0, 1.0, P, true);
    EXPECT_NEAR(Tr(3, 0.0, 0.5, P), sl + 0.5 * (sv - sl), 1e-12);
    // The way back from enthalpy has to follow the same straight line, or the two directions would
    // disagree on T for one X.
    const TXP state = HPtoTXPTBL(HP{fluid.TwoPhaseEnthalpy(P, 0.5), P});
    EXPECT_NEAR(state.X, 0.5, 1e-3);
    EXPECT_NEAR(state.T, Tb + state.X * (Td - Tb), 1e-9);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// ---------------------------------------------------------------------------
// Transport

TEST_F(PureTables, TransportPropertiesByPhase)
{
    const double P = fluid.DewPressure(15.0);
    // Viscosity is not blended in the two-phase region: at X = 0.49 the liquid value answers, at
    // 0.5 the vapour value.
    EXPECT_NEAR(Tr(1, 0.0, 0.49, P), fluid.LiquidViscosity(15.0), 1e-9);
    EXPECT_NEAR(Tr(1, 0.0, 0.5, P), fluid.VapourViscosity(15.0), 1e-11);
    EXPECT_NEAR(Tr(3, 0.0, 0.3, P), fluid.SurfaceTension(15.0), 1e-9);
    EXPECT_NEAR(Tr(0, 60.0, 1.0, P), fluid.VapourConductivity(60.0), 1e-9);
    EXPECT_NEAR(Tr(2, -10.0, 0.0, P), fluid.cpLiquid, 1e-6);
    const double mu = fluid.VapourViscosity(60.0);
    const double k = fluid.VapourConductivity(60.0);
    // Code 4 is mu cp / k and code 5 is mu v. The second gets the wider, relative tolerance
    // because the tabulated volume is curved.
    EXPECT_NEAR(Tr(4, 60.0, 1.0, P), mu * fluid.cpVapour / k, 1e-6);
    EXPECT_NEAR(Tr(5, 60.0, 1.0, P), mu * fluid.VapourVolume(60.0, P), 1e-3 * mu * fluid.VapourVolume(60.0, P));
    // Surface tension of a single-phase state is the saturated one.
    EXPECT_NEAR(Tr(3, 60.0, 1.0, P), fluid.SurfaceTension(15.0), 1e-9);
    EXPECT_NEAR(Tr(1, 15.0, 1.0, P, true), fluid.VapourViscosity(15.0), 1e-11);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_DOUBLE_EQ(Tr(6, 0.0, 1.0, P), -1.0);
    EXPECT_TRUE(LogHas("no such prop"));
}

TEST_F(BlendTables, TwoPhaseSurfaceTensionComesFromItsTable)
{
    const double P = fluid.DewPressure(20.0);
    EXPECT_NEAR(Tr(3, 0.0, 0.5, P), fluid.TwoPhaseTension(P, 0.5), 1e-6);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(TableTransport, NegativeSuperheatedCpIsTakenTenKelvinFurther)
{
    ScopedWorkDir dir;
    SyntheticFluid f;
    f.cpSlopeVapour = 20.0;  // cp = 700 + 20 (T - pivot)
    f.cpPivot = 60.0;        // negative below 25 C
    miratest::WriteSyntheticTableSet(dir.Path(), f);
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, dir.Path().string()), 0);
    const double P = f.DewPressure(0.0);
    // At 20 C the formula gives 700 + 20 (20 - 60) = -100, so the value at 30 C, which is +100, is
    // returned instead. At 40 C it is 300 and is used as it stands.
    EXPECT_LT(f.VapourCp(20.0), 0.0);
    EXPECT_NEAR(PropertyTXPtrTBL(2, TXP{20.0, 1.0, P}, false), f.VapourCp(30.0), 1e-6);
    EXPECT_NEAR(PropertyTXPtrTBL(2, TXP{40.0, 1.0, P}, false), f.VapourCp(40.0), 1e-6);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// ---------------------------------------------------------------------------
// Enthalpy to state

struct RoundTrip {
    // Does not matter in the two-phase rows, which carry 0.0 here; the temperature expected back
    // for them is Tsat.
    double T;
    double X;
    // Sets the pressure through the dew curve.
    double Tsat;
};

TEST_F(PureTables, EnthalpyRoundTripsInEveryRegion)
{
    const RoundTrip cases[] = {{45.0, 1.0, 20.0},  {-10.0, 1.0, -30.0}, {90.0, 1.0, 60.0}, {0.0, 0.0, 20.0},
                               {-55.0, 0.0, -30.0}, {50.0, 0.0, 60.0},  {0.0, 0.3, 20.0}, {0.0, 0.85, -12.0}};
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.T << " " << c.X);
        const double P = fluid.DewPressure(c.Tsat);
        const HP hp = TXPtoHPTBL(TXP{c.T, c.X, P});
        const TXP back = HPtoTXPTBL(hp);
        EXPECT_DOUBLE_EQ(back.P, P);
        EXPECT_DOUBLE_EQ(hp.P, P);
        // In a two-phase state X has to be recovered from the enthalpy and T is the saturation
        // temperature. In a single phase X comes back as exactly 0 or 1 and T has to be recovered.
        if (c.X > 0.0 && c.X < 1.0) {
            EXPECT_NEAR(back.X, c.X, 1e-9);
            EXPECT_NEAR(back.T, c.Tsat, 2e-3);
        } else {
            EXPECT_DOUBLE_EQ(back.X, c.X);
            EXPECT_NEAR(back.T, c.T, 1e-6);
        }
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(PureTables, SaturatedEnthalpiesGiveSaturatedStates)
{
    const double P = fluid.DewPressure(33.0);
    const RefrTableSet& t = RefrDefinition.Tables();
    // An enthalpy equal to hv or hl sits on the border between two regions. It must come out as X
    // = 1 or X = 0 at the saturation temperature.
    const TXP v = HPtoTXPTBL(HP{t.satVapourP->Value(1, P), P});
    EXPECT_DOUBLE_EQ(v.X, 1.0);
    EXPECT_NEAR(v.T, 33.0, 2e-3);
    const TXP l = HPtoTXPTBL(HP{t.satLiquidP->Value(1, P), P});
    EXPECT_DOUBLE_EQ(l.X, 0.0);
    EXPECT_NEAR(l.T, 33.0, 2e-3);
    // Above the critical pressure every enthalpy is vapour.
    EXPECT_DOUBLE_EQ(HPtoTXPTBL(HP{100.0, 5000.0}).X, 1.0);
}

TEST_F(BlendTables, EnthalpyRoundTripsThroughTheGlide)
{
    const double P = fluid.DewPressure(10.0);
    for (double X : {0.1, 0.5, 0.9}) {
        const TXP back = HPtoTXPTBL(TXPtoHPTBL(TXP{0.0, X, P}));
        // X is met to 1e-3 here, against 1e-9 for the pure fluid, and T must follow the curved
        // glide, not a straight line.
        EXPECT_NEAR(back.X, X, 1e-3) << X;
        EXPECT_NEAR(back.T, fluid.TwoPhaseTemperature(P, X), 0.01) << X;
    }
    for (double T : {-50.0, 40.0}) {
        // The dew point is 10 C and the bubble point 5 C, so 40 is vapour and -50 is liquid.
        const double X = T > 10.0 ? 1.0 : 0.0;
        const TXP back = HPtoTXPTBL(TXPtoHPTBL(TXP{T, X, P}));
        EXPECT_NEAR(back.T, T, 1e-6);
        EXPECT_DOUBLE_EQ(back.X, X);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(TableEnthalpy, StatesWithinFiveJoulesOfSaturationRecover)
{
    ScopedWorkDir dir;
    SyntheticFluid f;
    miratest::WriteSyntheticTableSet(dir.Path(), f);
    // Without the superheated tables every lookup above hv fails.
    std::filesystem::remove(dir.Path() / "PropTables" / "R22" / "R22005.bin");
    // The missing file is reported with -1, but the tables that did load are kept, so the
    // saturation splines stay usable once the error is cleared.
    EXPECT_EQ(RefrDefinition.LetRefrigerant(22, dir.Path().string()), -1);
    HXErrLog.ClearError("test", "");

    const double P = f.DewPressure(0.0);
    const double hv = RefrDefinition.Tables().satVapourP->Value(1, P);
    const double Td = RefrDefinition.Tables().satVapourP->Value(0, P);
    // 4 J/kg above hv is within the 5 allowed, so the failed superheated lookup is answered with
    // the dew state and no flag stays set. At 6 J/kg the error stands, though X is still 1.
    const TXP near = HPtoTXPTBL(HP{hv + 4.0, P});
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_DOUBLE_EQ(near.X, 1.0);
    EXPECT_DOUBLE_EQ(near.T, Td);
    EXPECT_DOUBLE_EQ(near.P, P);

    const TXP far = HPtoTXPTBL(HP{hv + 6.0, P});
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_TRUE(LogHas("H=" + std::to_string(hv + 6.0)));
    EXPECT_DOUBLE_EQ(far.X, 1.0);
}

TEST(TableEnthalpy, FailedSaturationLookupReturnsTheStartState)
{
    ScopedWorkDir dir;
    SyntheticFluid f;
    miratest::WriteSyntheticTableSet(dir.Path(), f);
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, dir.Path().string()), 0);
    // The saturation lookup fails, so the starting values T = 0 and X = 0 come back with the
    // pressure that was given. The error flag is what tells this from a real state.
    const TXP out = HPtoTXPTBL(HP{300000.0, 1.0});  // below the table's pressures
    EXPECT_TRUE(LogHas("hl(P) H=300000.000000 P=1.000000"));
    EXPECT_DOUBLE_EQ(out.T, 0.0);
    EXPECT_DOUBLE_EQ(out.X, 0.0);
    EXPECT_DOUBLE_EQ(out.P, 1.0);
    HXErrLog.ClearError("test", "");
    const HP hp = TXPtoHPTBL(TXP{20.0, 1.0, 1.0});
    // The enthalpy is -1 on failure, while the pressure still passes through.
    EXPECT_DOUBLE_EQ(hp.H, -1.0);
    EXPECT_DOUBLE_EQ(hp.P, 1.0);
    EXPECT_TRUE(LogHas("TXP=(20.000000,1.000000,1.000000)"));
}

// ---------------------------------------------------------------------------
// Caches and failures

TEST_F(PureTables, DewCacheAnswersOnlyAtItsPressure)
{
    const double P = fluid.DewPressure(10.0);
    // This lookup fills the dew cache with its pressure and temperature.
    const double Td = Th(0, 0.0, 1.0, P);
    EXPECT_DOUBLE_EQ(RefrDefinition.DewCacheP, P);
    EXPECT_DOUBLE_EQ(RefrDefinition.DewCacheT, Td);
    // A marked cache value shows which calls use the cache.
    RefrDefinition.DewCacheT = 123.0;
    EXPECT_DOUBLE_EQ(Th(0, 0.0, 1.0, P), 123.0);
    // A pressure 5e-7 away still counts as the cached one. At 1e-5 away it does not: that lookup
    // goes to the table and moves the cache to its own pressure.
    EXPECT_DOUBLE_EQ(Th(0, 0.0, 1.0, P + 5e-7), 123.0);
    EXPECT_NEAR(Th(0, 0.0, 1.0, P + 1e-5), Td, 1e-4);
    EXPECT_DOUBLE_EQ(RefrDefinition.DewCacheP, P + 1e-5);
    // A new selection resets the caches.
    ASSERT_EQ(RefrDefinition.LetRefrigerant(5, dir.Path().string()), 0);
    // -1e20 is so far from any real pressure that the next lookup cannot match it, and no
    // temperature of the earlier selection is handed out.
    EXPECT_DOUBLE_EQ(RefrDefinition.DewCacheP, -1e20);
    EXPECT_DOUBLE_EQ(RefrDefinition.BubbleCacheT, -1e20);
}

TEST_F(PureTables, FailuresReportAndReturnMinusOne)
{
    const double P = fluid.DewPressure(10.0);
    EXPECT_DOUBLE_EQ(Th(7, 20.0, 1.0, P), -1.0);
    // Two entries are expected: the cause, and a closing one that names the property asked for.
    EXPECT_TRUE(LogHas("no such prop"));
    EXPECT_TRUE(LogHas("(end) prop=7"));
    HXErrLog.ClearError("test", "");

    EXPECT_DOUBLE_EQ(Th(1, 20.0, 1.0, 1.0), -1.0);  // below the saturation table
    EXPECT_TRUE(LogHas("prop=1 T=20.000000 X=1.000000 P=1.000000"));
    HXErrLog.ClearError("test", "");

    EXPECT_DOUBLE_EQ(Th(6, 500.0, 1.0, P), -1.0);
    EXPECT_TRUE(LogHas("PSAT"));
    HXErrLog.ClearError("test", "");

    // States that are no number are refused, not answered with one.
    const double nan = std::nan("");
    // One NaN at a time, in X, P and T. The last state has X = 0.5, where T does not enter a
    // two-phase result, and is refused all the same. Comparisons with NaN are false, so an
    // unchecked state would slip through the phase tests into some branch.
    const TXP bad[] = {{20.0, nan, P}, {20.0, 1.0, nan}, {nan, 0.5, P}};
    for (const TXP& s : bad) {
        EXPECT_DOUBLE_EQ(PropertyTXPthTBL(1, s, false), -1.0);
        EXPECT_DOUBLE_EQ(PropertyTXPtrTBL(1, s, false), -1.0);
        EXPECT_TRUE(LogHas("state is no number"));
        HXErrLog.ClearError("test", "");
    }
    // A NaN enthalpy gives back X = 0, which could be real liquid, so the flag has to be checked
    // as well.
    EXPECT_DOUBLE_EQ(HPtoTXPTBL(HP{nan, P}).X, 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.ClearError("test", "");

    // An error left set by an earlier call fails the next one too.
    HXErrLog.RaiseError("earlier", "failure");
    // The state itself is good; both calls give -1 because of the flag raised above.
    EXPECT_DOUBLE_EQ(Th(1, 20.0, 1.0, P), -1.0);
    EXPECT_DOUBLE_EQ(Tr(0, 20.0, 1.0, P), -1.0);
}

}  // namespace
