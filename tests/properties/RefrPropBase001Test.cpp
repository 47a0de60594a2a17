/*
 * Checks the base class's state conversions and ideal-gas helpers on a made-up fluid whose
 * saturation lines and heat capacities are simple formulas, so the expected numbers can be worked
 * out by hand. The fluid overrides the single-property lookups and records their names and
 * concentrations; the conversions under test call those lookups, and the tests check both the
 * result and the route taken. Failures travel as the kFailed sentinel and through the global
 * HXErrLog, which carries over from one step to the next unless it is cleared.
 */
#include "properties/fluids/RefrPropBase001.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "tests/support/CaseNames.h"

namespace {

// An analytic fluid in SI (K, kPa, J/kg): a zeotropic two-phase region with
// a linear temperature glide, constant liquid and vapour specific heats, an
// ideal-gas vapour volume, and a critical pressure of 5000 kPa.
//   bubble T(P) = 200 + 0.02 P, dew T(P) = bubble + 10
//   hl(P) = 1000 (Tb - 200), hv = hl + 200000
class AnalyticFluid : public RefrPropBase001 {
public:
    // With critical false the two critical values stay as the base class set them, which lets a
    // test see the unset state.
    explicit AnalyticFluid(bool critical = true)
    {
        if (critical) {
            CriticalPressure = 5000.0;
            CriticalTemperature = 320.0;
        }
    }

    static double Bubble(double P) { return 200.0 + 0.02 * P; }
    static double Hl(double P) { return 1000.0 * (Bubble(P) - 200.0); }
    static double Hv(double P) { return Hl(P) + kLatent; }
    static constexpr double kLatent = 200000.0;
    static constexpr double kGlide = 10.0;
    static constexpr double kCpL = 1000.0;
    static constexpr double kCpV = 2000.0;

    int LetFluid(const std::string& name) override
    {
        FluidName = name;
        return 0;
    }
    int Initialize(const std::string& name, int) override { return LetFluid(name); }
    double PropTXPtr(int code, TXP, const std::string&, int, bool, double, int) override
    {
        // Goes straight to calls and not through Note, so concentrations has no entry for it and
        // the two lists need not line up. Only code 2 is answered with cp; a helper asking for
        // another code gets the sentinel.
        calls.push_back("PropTXPtr");
        return code == 2 ? cp : kFailed;
    }
    double PXtoH(const std::string&, double P, double X, int, double c, int) override
    {
        Note("PXtoH", c);
        return Hl(P) + X * kLatent;
    }
    double PTtoV(const std::string&, double P, double T, int, double c, int) override
    {
        Note("PTtoV", c);
        // At 250 K and 1000 kPa this gives 0.1 * 250 / 1000 = 0.025, the volume TXPtoHP must hand
        // on to PTtoHvap.
        return 0.1 * T / P;
    }
    double PXtoT(const std::string&, double P, double X, int, double c, int) override
    {
        Note("PXtoT", c);
        // Fails strictly inside the dome only. The bubble and dew ends still answer, because the
        // interpolating fallback needs both.
        if (failMidT && X > 0.0 && X < 1.0) return kFailed;
        return Bubble(P) + kGlide * X;
    }
    double PHtoT(const std::string&, double P, double h, int, double c, int) override
    {
        Note("PHtoT", c);
        // Exact inverse of PTtoHvap, measured from the dew point: 240000 J/kg at 1000 kPa is 20000
        // above hv, so T = 230 + 20000 / 2000 = 240 K.
        return Bubble(P) + kGlide + (h - Hv(P)) / kCpV;
    }
    double PHtoX(const std::string&, double P, double h, int, double c, int) override
    {
        Note("PHtoX", c);
        if (failQuality) return kFailed;
        return (h - Hl(P)) / kLatent;
    }
    double PTtoHvap(const std::string&, double P, double T, double v, int, double c, int) override
    {
        Note("PTtoHvap", c);
        lastVolume = v;
        return Hv(P) + kCpV * (T - Bubble(P) - kGlide);
    }
    double PTtoHliq(const std::string&, double P, double T, int, double c, int) override
    {
        Note("PTtoHliq", c);
        return Hl(P) + kCpL * (T - Bubble(P));
    }
    double PHtoTliq(const std::string&, double P, double h, int, double c, int) override
    {
        Note("PHtoTliq", c);
        // Exact inverse of PTtoHliq, measured from the bubble point: 15000 J/kg at 1000 kPa gives
        // 220 - 5000 / 1000 = 215 K.
        return Bubble(P) + (h - Hl(P)) / kCpL;
    }
    double MolarMass() override { return molarMass; }

    bool Called(const std::string& op) const
    {
        for (const std::string& c : calls)
            if (c == op) return true;
        return false;
    }

    // Grows over the life of the object, so a check that an operation was not called needs a fresh
    // fluid or a cleared list.
    std::vector<std::string> calls;
    std::vector<double> concentrations;
    bool failQuality = false;
    bool failMidT = false;
    double lastVolume = 0.0;
    // Returned whatever the unit system, since the fake ignores the units argument; a test in
    // English units must set a converted value itself.
    double cp = 1005.0;
    double molarMass = 28.97;

private:
    void Note(const char* op, double c)
    {
        calls.push_back(op);
        concentrations.push_back(c);
    }
};

const std::string kName = "TESTFLUID";

TEST(RefrPropBase001, NewObjectHasNoFluid)
{
    AnalyticFluid f(false);
    EXPECT_FALSE(f.HasFluidName());
    EXPECT_EQ(f.GetFluidName(), "NNN");
    EXPECT_EQ(f.GetFolder(), "NNN");
    EXPECT_EQ(f.GetKind(), 0);
    EXPECT_FALSE(f.IsConcentrationDependent());
    f.LetPath("/opt/tavomira");
    EXPECT_EQ(f.GetFolder(), "/opt/tavomira");

    // Started at zero so that finding the sentinel afterwards proves GetCritical wrote both
    // outputs.
    double pc = 0.0, tc = 0.0;
    EXPECT_EQ(f.GetCritical(kName, pc, tc, 2), 0);  // unset values are not converted
    EXPECT_EQ(pc, RefrPropBase001::kFailed);
    EXPECT_EQ(tc, RefrPropBase001::kFailed);
}

TEST(RefrPropBase001, CriticalDataInEitherUnitSystem)
{
    AnalyticFluid f;
    double pc = 0.0, tc = 0.0;
    f.GetCritical(kName, pc, tc, 1);
    EXPECT_EQ(pc, 5000.0);
    EXPECT_EQ(tc, 320.0);
    f.GetCritical(kName, pc, tc, 2);
    EXPECT_NEAR(pc, 5000.0 / 6.895, 1e-9);
    // 320 K * 1.8 = 576 on the absolute Rankine scale, with no offset to Fahrenheit.
    EXPECT_NEAR(tc, 576.0, 1e-9);  // R
}

struct HPCase {
    const char* label;
    double P;
    double h;
    double X;
    double T;
    const char* op;  // the operation that gave T
};

void PrintTo(const HPCase& c, std::ostream* os)
{
    *os << c.label << " (P " << c.P << " kPa, h " << c.h << " J/kg: T " << c.T << " K by " << c.op << ")";
}

// At P = 1000 kPa: bubble 220 K, dew 230 K, hl = 20000, hv = 220000 J/kg.
const HPCase kHPCases[] = {
    {"subcooled", 1000.0, 15000.0, 0.0, 215.0, "PHtoTliq"},
    {"saturated liquid within 0.001", 1000.0, 20000.0009, 0.0, 220.0000009, "PHtoTliq"},
    {"saturated vapour within 0.001", 1000.0, 219999.9991, 1.0, 229.99999955, "PHtoT"},
    {"superheated", 1000.0, 240000.0, 1.0, 240.0, "PHtoT"},
    {"two-phase", 1000.0, 70000.0, 0.25, 222.5, "PXtoT"},
    {"at the critical pressure", 5000.0, 15000.0, 1.0, 300.0 + 10.0 + (15000.0 - 300000.0) / 2000.0, "PHtoT"},
    {"above the critical pressure", 6000.0, 500000.0, 1.0, 320.0 + 10.0 + (500000.0 - 320000.0) / 2000.0, "PHtoT"},
};

class HPtoTXPCase : public ::testing::TestWithParam<HPCase> {};

// At exactly 5000 kPa the case has h = 15000, far below hl = 100000, yet vapour is expected: a
// pressure equal to the critical one already skips the comparison with the saturated enthalpies.
TEST_P(HPtoTXPCase, PicksTheBranchByTheSaturatedEnthalpies)
{
    const HPCase& c = GetParam();
    AnalyticFluid f;
    const TXP s = f.HPtoTXP(MakeHP(c.h, c.P), kName, 1, -1.0);
    // Exact on purpose. Within 0.001 J/kg of saturation the quality must be set to 0 or 1, not
    // computed: 20000.0009 would otherwise give 4.5e-9.
    EXPECT_EQ(s.X, c.X) << c.label;
    EXPECT_NEAR(s.T, c.T, 1e-6) << c.label;
    EXPECT_EQ(s.P, c.P);
    EXPECT_TRUE(f.Called(c.op)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Branches, HPtoTXPCase, ::testing::ValuesIn(kHPCases), miratest::NameFrom<&HPCase::label>{});

TEST(RefrPropBase001, TwoPhaseFallsBackToInterpolation)
{
    AnalyticFluid f;
    f.failQuality = true;
    f.failMidT = true;
    const TXP s = f.HPtoTXP(MakeHP(170000.0, 1000.0), kName, 1, 0.3);
    // Linear in h between the saturated ends, and linear in quality
    // between the bubble and dew temperatures.
    EXPECT_NEAR(s.X, 0.75, 1e-12);
    // h lies 150000 of 200000 above hl, so X = 0.75 and T = 220 + 0.75 * 10 = 227.5 K.
    EXPECT_NEAR(s.T, 227.5, 1e-12);
    // The caller's concentration must reach the fallback's lookups as well as the first attempts.
    for (double c : f.concentrations) EXPECT_EQ(c, 0.3);
}

TEST(RefrPropBase001, EnglishUnitsCompareWithTheConvertedCriticalPressure)
{
    AnalyticFluid f;
    // 800 psia is above 5000 kPa / 6.895 = 725.2 psia: vapour branch.
    TXP s = f.HPtoTXP(MakeHP(0.0, 800.0), kName, 2, -1.0);
    // The fluid's formulas take no notice of units, so only the choice of branch means anything
    // here, not T.
    EXPECT_EQ(s.X, 1.0);
    EXPECT_TRUE(f.Called("PHtoT"));
    EXPECT_FALSE(f.Called("PXtoH"));
    // 700 psia is below it: the dome is searched.
    s = f.HPtoTXP(MakeHP(0.0, 700.0), kName, 2, -1.0);
    // The list was not cleared, but PXtoH was absent just before, so this entry comes from the
    // second call.
    EXPECT_TRUE(f.Called("PXtoH"));
}

TEST(RefrPropBase001, TXPtoHPBranches)
{
    AnalyticFluid f;
    HP h = f.TXPtoHP(MakeTXP(210.0, 0.0, 1000.0), kName, 1);
    // 20000 + 1000 * (210 - 220) = 10000 J/kg.
    EXPECT_NEAR(h.H, 10000.0, 1e-9);  // subcooled liquid
    EXPECT_EQ(h.P, 1000.0);
    EXPECT_TRUE(f.Called("PTtoHliq"));

    h = f.TXPtoHP(MakeTXP(250.0, 1.0, 1000.0), kName, 1);
    EXPECT_NEAR(h.H, 260000.0, 1e-9);
    EXPECT_NEAR(f.lastVolume, 0.025, 1e-15);  // the volume of PTtoV is handed on

    h = f.TXPtoHP(MakeTXP(0.0, 0.4, 1000.0), kName, 1);
    // Inside the dome the quality decides and the zero temperature plays no part: 20000 + 0.4 *
    // 200000 = 100000.
    EXPECT_NEAR(h.H, 100000.0, 1e-9);

    // Above the critical pressure the given quality is ignored.
    f.calls.clear();
    h = f.TXPtoHP(MakeTXP(400.0, 0.3, 6000.0), kName, 1);
    // At 6000 kPa the formulas give a dew point of 330 K and hv = 320000, so 400 K yields 460000
    // J/kg.
    EXPECT_NEAR(h.H, 320000.0 + 2000.0 * (400.0 - 330.0), 1e-9);
    EXPECT_TRUE(f.Called("PTtoHvap"));
    EXPECT_FALSE(f.Called("PXtoH"));

    for (double c : f.concentrations) EXPECT_EQ(c, -1.0);  // always "none"
}

// Ideal-gas speed of sound against handbook values: dry air (cp 1005 J/kg K,
// M 28.97) at 300 K, 347.2 m/s; helium (cp 5193, M 4.0026) at 273.15 K, 972 m/s.
TEST(RefrPropBase001, IdealGasHelpers)
{
    AnalyticFluid air;
    const TXP air300 = MakeTXP(300.0, 1.0, 101.325);
    EXPECT_NEAR(air.SoundSpeed(kName, air300, 1, -1.0, 0), 347.2, 0.2);
    EXPECT_NEAR(air.HeatCapacityRatio(kName, air300, 1, -1.0, 0), 1.40, 0.002);
    // cv = cp - R / M = 1005 - 8314 / 28.97, about 718 J/kg K.
    EXPECT_NEAR(air.IsochoricHeatCapacity(kName, air300, 1, -1.0, 0), 718.0, 0.1);

    // The same air in English units: Btu/lbm R and F; the speed stays m/s.
    air.cp = 1005.0 / 4186.8;
    // 300 K is 80.33 F; the temperature goes in as Fahrenheit, not Rankine.
    const TXP airF = MakeTXP((300.0 - 273.15) * 1.8 + 32.0, 1.0, 14.696);
    EXPECT_NEAR(air.SoundSpeed(kName, airF, 2, -1.0, 0), 347.2, 0.2);
    EXPECT_NEAR(air.IsochoricHeatCapacity(kName, airF, 2, -1.0, 0), 718.0 / 4186.8, 1e-4);

    AnalyticFluid helium;
    helium.cp = 5193.0;
    helium.molarMass = 4.0026;
    const TXP he = MakeTXP(273.15, 1.0, 101.325);
    EXPECT_NEAR(helium.SoundSpeed(kName, he, 1, -1.0, 0), 972.0, 1.0);
    EXPECT_NEAR(helium.HeatCapacityRatio(kName, he, 1, -1.0, 0), 5.0 / 3.0, 0.002);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// A failed or unphysical specific heat gives the sentinel, never the root
// of a negative number.
TEST(RefrPropBase001, IdealGasHelpersReturnTheSentinelForUnusableHeatCapacity)
{
    // The molar cp must exceed R = 8.314 or cv is not positive: 200 * 28.97 / 1000 = 5.79 would
    // make cv negative, and equality would make the ratio divide by zero. NaN has its own row
    // because it compares false with every limit.
    const struct {
        const char* label;
        double cp;
        double molarMass;
    } cases[] = {
        {"failed cp", RefrPropBase001::kFailed, 28.97},
        {"cp just above the failure mark", -999.0, 28.97},
        {"cp not finite", std::numeric_limits<double>::quiet_NaN(), 28.97},
        {"cp_m below R", 200.0, 28.97},
        {"cp_m equal to R", 8.314 * 1000.0 / 28.97, 28.97},
        {"failed molar mass", 1005.0, RefrPropBase001::kFailed},
    };
    for (const auto& c : cases) {
        // The flag check at the end of the pass must see an error raised by this case, not one
        // left by the case before.
        HXErrLog.ClearError("test", "");
        AnalyticFluid f;
        f.cp = c.cp;
        f.molarMass = c.molarMass;
        const TXP s = MakeTXP(300.0, 1.0, 100.0);
        // Equality also rules out a NaN result, since NaN equals nothing.
        EXPECT_EQ(f.SoundSpeed(kName, s, 1, -1.0, 0), RefrPropBase001::kFailed) << c.label;
        EXPECT_EQ(f.HeatCapacityRatio(kName, s, 1, -1.0, 0), RefrPropBase001::kFailed) << c.label;
        EXPECT_EQ(f.IsochoricHeatCapacity(kName, s, 1, -1.0, 0), RefrPropBase001::kFailed) << c.label;
        EXPECT_EQ(HXErrLog.ErrFlag, 1) << c.label;
    }
    AnalyticFluid cold;
    // The heat capacity is usable here; -500 F is below absolute zero (-459.67 F), so the
    // temperature alone must give the sentinel.
    EXPECT_EQ(cold.SoundSpeed(kName, MakeTXP(-500.0, 1.0, 14.7), 2, -1.0, 0), RefrPropBase001::kFailed);
}

}  // namespace
