// The function components on their own: thermal resistances, the
// thermoelectric element, the curve fits and the property probes, with the
// shared harness on their partials and closed forms for their results. The
// refrigerant probes run on the synthetic table set of tests/support, whose
// saturation line is in closed form.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/functions/CurveFit.h"
#include "components/functions/PropertyProbes.h"
#include "components/functions/Resistance.h"
#include "components/functions/ThermoElectric.h"
#include "components/refrigerant/EnglishFluid.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::ComponentHarness;
using comptest::ForwardDifference;
using comptest::PartialsOptions;

// Looks a variable up by index. A failed lookup is a non-fatal failure that prints the index, so
// the test goes on with whatever reference GetSolvVariable returned.
SolvVariable& Var(Component001& c, int i)
{
    bool ok = false;
    SolvVariable& v = c.GetSolvVariable(i, ok);
    EXPECT_TRUE(ok) << i;
    return v;
}

// The counterpart of Var for parameters, with the same non-fatal check.
Parameter& Par(Component001& c, int i)
{
    bool ok = false;
    Parameter& p = c.GetParameter(i, ok);
    EXPECT_TRUE(ok) << i;
    return p;
}

// Makes variable i a known of the test: its value is set and it is fixed, so it is not among the
// unknowns FreeOf collects.
void Given(Component001& c, int i, double x)
{
    Var(c, i).Value = x;
    Var(c, i).SetFixed(true);
}

// Fills both the double and the integer field, so a test need not know which one the class reads.
// The cast truncates towards zero: 0.05 gives IntValue 0, while -1 stays -1.
void SetParameter(Component001& c, int i, double x)
{
    Par(c, i).Value = x;
    Par(c, i).IntValue = static_cast<int>(x);
}

// ---- Synthetic refrigerant -----------------------------------------------------

// F, psia and Btu/lb of the synthetic fluid (C, kPa and J/kg), with the
// factors the fluid objects use.
constexpr double kKPaPerPsi = 6.895;
constexpr double kJPerBtuLb = 2326.0;
// Celsius to Fahrenheit: -45 C becomes -45 * 1.8 + 32 = -49 F. C below is its inverse.
double F(double c) { return c * 1.8 + 32.0; }
double C(double f) { return (f - 32.0) / 1.8; }

// The synthetic set in a folder of its own (not the working folder, which
// other tests change).
struct Synthetic {
    // The process id in the folder name keeps test processes that run at the same time from
    // writing to, or deleting, each other's tables.
    Synthetic() : folder(std::filesystem::temp_directory_path() / ("mira_functions_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
        // Down to one atmosphere's saturation temperature (-45 C).
        f.tMinSat = -60.0;
        f.subcooledMin = -80.0;
        // The limits in f must be set before this call, because the tables are written from f. The
        // path and Initialize follow once the files exist.
        miratest::WriteSyntheticTableSet(folder, f);
        fluid.LetPath(folder.string());
        // A constructor cannot use ASSERT, so the result is kept in ok and the tests that need the
        // fluid assert it first.
        ok = fluid.Initialize(f.name, 0) == 0;
    }
    ~Synthetic()
    {
        // The error_code overload reports a failure instead of throwing, which matters in a
        // destructor; a folder that cannot be removed is simply left behind.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Attach(Component001& c)
    {
        // The component is handed the address of this object's member, so the Synthetic has to
        // outlive the components attached to it. The static instance in R22 does.
        c.SetFluidObject(&fluid, 0);
        c.SetSubstanceName0(f.name);
    }
    // Closed-form saturation temperature in F for a pressure in psia. For example 72.5 psia is
    // 72.5 * 6.895 = 499.9 kPa, where the dew line is at 32 F.
    double Tsat(double P) const { return F(f.DewTemperature(P * kKPaPerPsi)); }
    // The dew temperature the fluid object interpolates, where a state
    // must lie exactly on the line.
    double TdewOfObject(double P) { return refrigerant::EnglishFluid(fluid, f.name).Tdew(P); }
    // Closed-form enthalpy from the temperature alone, T in F and the result in Btu/lb; the
    // pressure does not enter. The tests use these two as the reference for what the probes read
    // from the tables.
    double Hliquid(double T) const { return f.LiquidEnthalpy(C(T)) / kJPerBtuLb; }
    double Hvapour(double T) const { return f.VapourEnthalpy(C(T)) / kJPerBtuLb; }

    std::filesystem::path folder;
    miratest::SyntheticFluid f;
    RefrObj003 fluid;
    bool ok = false;
};

// One shared instance, built on first use and destroyed at program exit, so the tables are written
// once per process. The case table below holds just lambdas, so nothing is written while it is
// being initialised.
Synthetic& R22()
{
    static Synthetic s;
    return s;
}

// ---- Partials of every class ---------------------------------------------------

struct PartialsCase {
    const char* Name;
    // A factory rather than a component, so nothing is built during static initialisation and each
    // test gets a fresh object.
    std::function<std::unique_ptr<Component001>()> Make;
    // Handed unchanged to PartialsOptions::Forward: the variables whose columns need a forward
    // difference, each with its own setting. An empty list names none.
    std::vector<ForwardDifference> Forward;
    // The moist-air functions compute in single precision: their central
    // differences need wider steps and tolerances.
    bool SinglePrecision = false;
    // Material properties of the order 1e-5 need central steps below the
    // harness's smallest.
    double MinStep = 1e-6;
};

// Builds a component of class T at a given state. Both lists are assigned by index from 0, so
// their order must follow the class's own numbering, and entries beyond the end of a list keep
// their defaults. No variable is fixed here; a caller that needs knowns does that afterwards.
template <class T>
std::unique_ptr<Component001> Build(const std::vector<double>& values, const std::vector<double>& params = {},
                                    bool fluid = false)
{
    auto c = std::make_unique<T>();
    // Parameters come before LetCoefficients because the curve fits copy their coefficients there;
    // a parameter set later would not reach the function.
    for (std::size_t i = 0; i < params.size(); ++i) SetParameter(*c, static_cast<int>(i), params[i]);
    for (std::size_t i = 0; i < values.size(); ++i) Var(*c, static_cast<int>(i)).Value = values[i];
    // The fluid is linked before LetCoefficients as well, so that the build already finds it.
    if (fluid) R22().Attach(*c);
    EXPECT_EQ(c->LetCoefficients(), 0);
    return c;
}

// The fixture has no state of its own; it just carries the PartialsCase to the test body.
class FunctionPartials : public ::testing::TestWithParam<PartialsCase> {};

// Builds the component of the case, frees its variables and lets the harness compare the analytic
// rows with difference quotients. The state need not solve the equations, as derivatives can be
// compared at any point.
TEST_P(FunctionPartials, AnalyticRowsMeetCentralDifferences)
{
    // Asserted for every case, including those without a refrigerant, because Make has no way to
    // stop the test if the tables failed to load.
    ASSERT_TRUE(R22().ok);
    const PartialsCase& c = GetParam();
    std::unique_ptr<Component001> component = c.Make();
    ComponentHarness h(*component);
    // With all variables free, each one gets a column, so partials that a normal run with fixed
    // inputs would not use are checked too.
    h.FreeAll();
    PartialsOptions options;
    options.Forward = c.Forward;
    options.RelTol = 1e-5;
    options.MinStep = c.MinStep;
    // Single precision resolves about 1e-7 of a value. Over a relative step of 1e-3 that leaves
    // noise near 1e-7 / 1e-3 = 1e-4 in a quotient, which the tolerance of 1e-3 covers; a much
    // smaller step would drown in rounding.
    if (c.SinglePrecision) {
        options.RelStep = 1e-3;
        options.RelTol = 1e-3;
        options.AbsTol = 1e-3;
    }
    const comptest::PartialsReport r = h.CheckPartials(options);
    EXPECT_TRUE(r.Ok) << r.Message;
}

// States well inside one phase of the synthetic fluid (its dew line at
// 72.5 psia is 32 F).
const PartialsCase kPartialsCases[] = {
    {"ThermalResistance001", [] { return Build<ThermalResistance001>({0.02, 900.0, 110.0, 85.0}); }, {}},
    {"ConvResist001", [] { return Build<ConvResist001>({0.02, 900.0, 110.0, 85.0, 7.0, 3.0}); }, {}},
    {"CondResist001",
     [] { return Build<CondResist001>({0.0, 900.0, 110.0, 85.0}, {1, 0.05, 0.2, 0.02, 10.0, 5.0}); }, {}},
    {"ThermalElectric001",
     [] {
         // Sixteen values in the order of the variable indices. One of them is 1e-5, so the
         // default smallest step of 1e-6 would be a tenth of it; hence the 1e-12 at the end of
         // this case.
         return Build<ThermalElectric001>({2e-4, 1.5, 1e-5, 0.8, 1e-4, 2e-3, 2.0, 305.0, 299.0, 90.0, 78.0, 100.0,
                                           40.0, 30.0, 4.0, 2.0});
     },
     {},
     false,
     1e-12},
    {"FullBiQuardratic001",
     [] { return Build<FullBiQuardratic001>({1.5, -2.5, 3.0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}); }, {}},
    {"Map10Coeff001",
     [] { return Build<Map10Coeff001>({1.5, -2.5, 3.0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0.5, 1.7}); }, {}},
    {"Poly1D001", [] { return Build<Poly1D001>({1.3, 2.0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1}); }, {}},
    {"PHtoSUBCOOLING001", [] { return Build<PHtoSUBCOOLING001>({72.5, 10.0, 4.0}, {}, true); },
     {{PHtoSUBCOOLING001::P, 0.1, {}}, {PHtoSUBCOOLING001::H, 0.1, {}}}},
    {"PHtoSuperheat001", [] { return Build<PHtoSuperheat001>({72.5, 95.0, 4.0}, {}, true); },
     {{PHtoSuperheat001::P, 0.1, {}}, {PHtoSuperheat001::H, 0.1, {}}}},
    {"PHtoTX001", [] { return Build<PHtoTX001>({72.5, 95.0, 50.0}, {-1}, true); },
     {{PHtoTX001::P, 0.1, {}}, {PHtoTX001::H, 0.1, {}}}},
    {"PtoTdew001", [] { return Build<PtoTdew001>({72.5, 30.0, 1.0, -1.0, 90.0}, {0}, true); },
     {{PtoTdew001::P, 0.1, {}}}},
    {"PTSup001", [] { return Build<PTSup001>({72.5, 50.0, 10.0}, {0, 1}, true); }, {{PTSup001::P, 0.1, {}}}},
    {"PTCH001", [] { return Build<PTCH001>({14.696, 20.0, 75.0, 0.01}, {0, 2, 0}); },
     {{PTCH001::T, 0.1, {}}, {PTCH001::P, 0.1, {}}, {PTCH001::CONC, 1e-4, {}}}, true},
};

// The generator names each test after its case instead of its position. GoogleTest needs these
// names to be unique and free of spaces and punctuation, which holds for plain class names.
INSTANTIATE_TEST_SUITE_P(Classes, FunctionPartials, ::testing::ValuesIn(kPartialsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Thermal resistances -------------------------------------------------------

TEST(ThermalResistance, TwentyDegreesAcrossAHundredthCarryTwoThousand)
{
    ThermalResistance001 r;
    Given(r, ThermalResistance001::RESISTANCE, 0.01);
    Given(r, ThermalResistance001::Th, 100.0);
    Given(r, ThermalResistance001::Tl, 80.0);
    // The guess already applies the closed form Q = (Th - Tl) / R = 20 / 0.01 = 2000, so it is
    // exact here.
    ASSERT_EQ(r.SelfGuess(), 0);
    EXPECT_DOUBLE_EQ(Var(r, ThermalResistance001::Q).Value, 2000.0);
    Var(r, ThermalResistance001::Q).Value = 1.0;  // the solver finds it as well
    ComponentHarness h(r);
    // Q is the single unknown; the three givens stay fixed.
    ASSERT_TRUE(h.Free({ThermalResistance001::Q}));
    ASSERT_TRUE(h.Solve());
    EXPECT_NEAR(Var(r, ThermalResistance001::Q).Value, 2000.0, 1e-9);
    EXPECT_EQ(r.GetTitle(), "thermal resistance");
}

// The resistance is 1 / (U A) = 1 / (5 * 10) = 0.02, and the heat flow follows as 20 / 0.02 =
// 1000. Both are unknowns of the same solve.
TEST(ThermalResistance, ConvectiveResistanceOfTenSquareFeetAtFive)
{
    ConvResist001 r;
    Given(r, ThermalResistance001::A, 10.0);
    Given(r, ThermalResistance001::U, 5.0);
    Given(r, ThermalResistance001::Th, 100.0);
    Given(r, ThermalResistance001::Tl, 80.0);
    ASSERT_EQ(r.SelfGuess(), 0);
    EXPECT_DOUBLE_EQ(Var(r, ThermalResistance001::RESISTANCE).Value, 0.02);
    ComponentHarness h(r);
    // Both unknowns are moved well away from the guessed values, so the solve has to find the
    // answer and cannot just confirm the guess.
    Var(r, ThermalResistance001::RESISTANCE).Value = 0.5;
    Var(r, ThermalResistance001::Q).Value = 10.0;
    ASSERT_TRUE(h.Free({ThermalResistance001::RESISTANCE, ThermalResistance001::Q}));
    ASSERT_TRUE(h.Solve());
    EXPECT_NEAR(Var(r, ThermalResistance001::RESISTANCE).Value, 0.02, 1e-12);
    EXPECT_NEAR(Var(r, ThermalResistance001::Q).Value, 1000.0, 1e-8);
}

// A divisor of 0 leaves the variable without a guess instead of an infinite one.
TEST(ThermalResistance, ZeroDivisorsGuessNothing)
{
    using R = ThermalResistance001;
    // Givens are index and value pairs, and Unguessed is the variable whose closed form would
    // divide by zero.
    struct Case {
        const char* Name;
        bool Convective;
        std::vector<std::pair<int, double>> Givens;
        int Unguessed;
    };
    // In turn the divisions avoided are Q = 20 / 0, R = 20 / 0, R = 1 / (10 * 0) and U = 1 / (10 *
    // 0).
    const Case cases[] = {
        {"R 0", false, {{R::RESISTANCE, 0.0}, {R::Th, 100.0}, {R::Tl, 80.0}}, R::Q},
        {"Q 0", false, {{R::Q, 0.0}, {R::Th, 100.0}, {R::Tl, 80.0}}, R::RESISTANCE},
        {"U A 0", true, {{R::A, 10.0}, {R::U, 0.0}}, R::RESISTANCE},
        {"A R 0", true, {{R::A, 10.0}, {R::RESISTANCE, 0.0}}, R::U},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both branches must yield the same type, so the first one names the base-class pointer
        // explicitly and the second converts to it.
        std::unique_ptr<Component001> r =
            c.Convective ? std::unique_ptr<Component001>(new ConvResist001) : std::make_unique<ThermalResistance001>();
        for (const auto& [i, x] : c.Givens) Given(*r, i, x);
        // A missing guess is not an error: SelfGuess still returns 0. Initialized shows that no
        // guess was made, and the finite check also catches a value written without setting that
        // flag.
        EXPECT_EQ(r->SelfGuess(), 0);
        EXPECT_FALSE(Var(*r, c.Unguessed).Initialized);
        EXPECT_TRUE(std::isfinite(Var(*r, c.Unguessed).Value));
    }
}

// Sets parameters 1 to 5 of a fresh component (source radius, plate radius, thickness,
// conductivity, convection coefficient) and calls SpreadingResistance directly, without
// LetCoefficients.
double Spreading(double r1, double r2, double thick, double k, double heff)
{
    CondResist001 c;
    for (auto [i, x] : {std::pair{1, r1}, {2, r2}, {3, thick}, {4, k}, {5, heff}}) SetParameter(c, i, x);
    return c.SpreadingResistance();
}

TEST(ThermalResistance, SpreadingResistanceLimits)
{
    // Taken from the class, so that the closed forms below agree with it to the 1e-15 asked for,
    // whatever number of digits its constant has.
    constexpr double pi = CondResist001::kPi;
    // A source as wide as the plate conducts one-dimensionally: Thick/(K pi' R1^2).
    EXPECT_NEAR(Spreading(0.1, 0.1, 0.01, 100.0, 10.0), 0.01 / (100.0 * pi * 0.01), 1e-15);
    // Without convection the result is the same: both expressions reduce to 1 / (100 pi) =
    // 0.00318, as the coefficient has no influence once the source covers the whole plate.
    EXPECT_NEAR(Spreading(0.1, 0.1, 0.01, 100.0, 0.0), 0.1 / (pi * 100.0 * 0.1), 1e-15);
    // Without convection Phi is the limit 1/tanh(lambda tau), which a tiny
    // coefficient approaches.
    const double none = Spreading(0.02, 0.2, 0.01, 50.0, 0.0);
    // Stops here on an infinite or undefined result, since the tolerances below are themselves
    // multiples of this value.
    ASSERT_TRUE(std::isfinite(none));
    EXPECT_NEAR(none, Spreading(0.02, 0.2, 0.01, 50.0, 1e-9), 1e-6 * none);
    // eps is the ratio of the radii, 0.02 / 0.2, and tau the thickness over the plate radius, 0.01
    // / 0.2. Lambda is then about 8.78 and phi = 1 / tanh(0.439) = 2.42, which makes the
    // resistance about 0.695.
    const double eps = 0.1, tau = 0.05, lambda = 1.0 / (eps * std::sqrt(pi)) + pi;
    const double phi = 1.0 / std::tanh(lambda * tau);
    EXPECT_NEAR(none, ((1.0 - eps) * phi + eps * tau) / pi / 50.0 / 0.02, 1e-12 * none);
    // A larger coefficient spreads the heat better than none.
    EXPECT_LT(Spreading(0.02, 0.2, 0.01, 50.0, 100.0), none);
}

// Each case spoils the geometry in one way: zero conductivity, a zero source radius, a zero plate
// radius, zero thickness without convection, negative thickness, and a source radius left at its
// unset value. The build must fail and say where.
TEST(ThermalResistance, GeometryWithoutAResistanceFailsTheBuild)
{
    struct Case {
        double r1, r2, thick, k, heff;
    };
    for (const Case& c : {Case{0.1, 0.1, 0.01, 0.0, 10.0}, Case{0.0, 0.1, 0.01, 100.0, 10.0},
                          Case{0.1, 0.0, 0.01, 100.0, 10.0}, Case{0.1, 0.1, 0.0, 100.0, 0.0},
                          Case{0.1, 0.1, -0.01, 100.0, 10.0}, Case{-99999.0, 0.1, 0.01, 100.0, 10.0}}) {
        SCOPED_TRACE(testing::Message() << c.r1 << " " << c.r2 << " " << c.thick << " " << c.k << " " << c.heff);
        // Declared before the component, so it is destroyed after it and the pointer given to
        // SetErrLog stays valid. A new log per case keeps an earlier error from satisfying the
        // checks.
        ErrLog log;
        CondResist001 r;
        r.SetErrLog(&log);
        for (auto [i, x] : {std::pair{1, c.r1}, {2, c.r2}, {3, c.thick}, {4, c.k}, {5, c.heff}}) SetParameter(r, i, x);
        EXPECT_EQ(r.LetCoefficients(), -1);
        EXPECT_EQ(log.ErrFlag, 1);
        EXPECT_NE(log.GetText().find("CondResist001::SpreadingResistance"), std::string::npos);
        // A failed build must not leave the resistance marked as known.
        EXPECT_FALSE(Var(r, ThermalResistance001::RESISTANCE).Fixed);
    }
}

// The geometry decides the resistance: 0.01 / (100 * pi * 0.01) = 0.00318 replaces the 5.0 given
// by the user, at the build and again in UpdateModel.
TEST(ThermalResistance, ConductiveResistanceOverwritesAGivenOne)
{
    CondResist001 r;
    for (auto [i, x] : {std::pair{1, 0.1}, {2, 0.1}, {3, 0.01}, {4, 100.0}, {5, 10.0}}) SetParameter(r, i, x);
    Given(r, ThermalResistance001::RESISTANCE, 5.0);
    ASSERT_EQ(r.LetCoefficients(), 0);
    const double expected = 0.01 / (100.0 * CondResist001::kPi * 0.01);
    EXPECT_NEAR(Var(r, ThermalResistance001::RESISTANCE).Value, expected, 1e-15);
    // Spoiled once more, so that the next check proves UpdateModel recomputes the value and does
    // not merely leave it alone.
    Var(r, ThermalResistance001::RESISTANCE).Value = 5.0;
    EXPECT_EQ(r.UpdateModel(1), 0);
    EXPECT_NEAR(Var(r, ThermalResistance001::RESISTANCE).Value, expected, 1e-15);
}

// ---- Thermoelectric element ----------------------------------------------------

// A module of the test: alpha 200 uV/K, k 1.5 W/m K, rho 1e-5 ohm m,
// 1 mm2 by 1 mm, 100 elements at current I; the cold side at 80 F.
void Module(ThermalElectric001& t, double current)
{
    using E = ThermalElectric001;
    // The element data are in SI units while the cold side is in Fahrenheit. The hot side is left
    // open: the caller fixes either TFhigh or the cold side's heat flow.
    for (auto [i, x] : {std::pair{E::SEEBACK, 2e-4}, {E::K, 1.5}, {E::RHO, 1e-5}, {E::AREA, 1e-6},
                        {E::THICK, 1e-3}, {E::CURRENT, current}, {E::TFlow, 80.0}, {E::NUMELEM, 100.0}})
        Given(t, i, x);
}

// Collects the indices of the variables that are not fixed at the moment of the call, so it
// belongs after the last Given and after SelfGuess.
std::vector<int> FreeOf(Component001& c)
{
    std::vector<int> free;
    for (int i = 0; i < c.GetSolvVariableCount(); ++i)
        if (!Var(c, i).Fixed) free.push_back(i);
    return free;
}

// The class converts with an offset of 273.14: (95 - 32) / 1.8 + 273.14 = 308.14 K. The expected
// values use the same offset, and changing it on one side breaks the tolerances of 1e-9.
TEST(ThermalElectric, NinetyFiveFahrenheitIs308Point14Kelvin)
{
    using E = ThermalElectric001;
    ThermalElectric001 t;
    Module(t, 2.0);
    Given(t, E::TFhigh, 95.0);
    ASSERT_EQ(t.SelfGuess(), 0);
    ComponentHarness h(t);
    ASSERT_TRUE(h.Free(FreeOf(t)));
    ASSERT_TRUE(h.Solve());
    EXPECT_NEAR(Var(t, E::Thigh).Value, 308.14, 1e-9);
    EXPECT_NEAR(Var(t, E::Tlow).Value, 48.0 / 1.8 + 273.14, 1e-9);
    // The module equations by hand.
    const double th = 308.14, tl = 48.0 / 1.8 + 273.14;
    // Per element, kc is the heat conducted from hot to cold, 0.0125 W, and j is half the Joule
    // heat, I^2 rho L / (2 A) = 0.02 W.
    const double kc = 1e-6 * 1.5 * (th - tl) / 1e-3, j = 4.0 * 1e-5 * 1e-3 / 2e-6;
    // Half the Joule heat arrives at each side, so it lowers the heat taken from the cold side and
    // raises the heat given off: qc = 8.74 W and qh = 13.08 W for 100 elements.
    const double qc = 100.0 * (2.0 * 2e-4 * tl - kc - j), qh = 100.0 * (2.0 * 2e-4 * th - kc + j);
    // The heat flows are in Btu/h, hence the factor 3.412, whereas Power stays in watts: 13.08 -
    // 8.74 = 4.33 W, or 2.17 V at 2 A.
    EXPECT_NEAR(Var(t, E::Qlow).Value, 3.412 * qc, 1e-9);
    EXPECT_NEAR(Var(t, E::Qhigh).Value, 3.412 * qh, 1e-9);
    EXPECT_NEAR(Var(t, E::Power).Value, qh - qc, 1e-9);
    EXPECT_NEAR(Var(t, E::VOLTAGE).Value, (qh - qc) / 2.0, 1e-9);
    // Z = alpha^2 / (k rho) = 0.00267 per kelvin, times the mean temperature of 303.97 K, gives
    // about 0.81.
    EXPECT_NEAR(Var(t, E::ZT).Value, 4e-8 / (1.5 * 1e-5) * (th + tl) / 2.0, 1e-12);
    EXPECT_EQ(t.GetTitle(), "thermal electric element");
}

TEST(ThermalElectric, WithoutCurrentTheColdSideTakesTheLeak)
{
    using E = ThermalElectric001;
    ThermalElectric001 t;
    Module(t, 0.0);
    Given(t, E::TFhigh, 95.0);
    ASSERT_EQ(t.SelfGuess(), 0);
    EXPECT_FALSE(Var(t, E::VOLTAGE).Initialized) << "no voltage guess divides by a zero current";
    // Without current heat only leaks from the hot side to the cold one:
    // both sides carry -N Kc, no power, any voltage.
    const double th = 63.0 / 1.8 + 273.14, tl = 48.0 / 1.8 + 273.14;
    // Each element conducts 0.0125 W, so 100 of them leak 1.25 W or 4.27 Btu/h. The sign is
    // negative because heat flows into the cold side instead of being drawn from it.
    const double leak = -3.412 * 100.0 * 1e-6 * 1.5 * (th - tl) / 1e-3;
    // The state is written by hand and its residuals checked, instead of being solved for: at zero
    // current any voltage satisfies the equations, so a solve could not determine it. The 7.0 is
    // arbitrary.
    for (auto [i, x] : {std::pair{E::Thigh, th}, {E::Tlow, tl}, {E::Qlow, leak}, {E::Qhigh, leak},
                        {E::Power, 0.0}, {E::VOLTAGE, 7.0}, {E::ZT, 4e-8 / (1.5 * 1e-5) * (th + tl) / 2.0}})
        Var(t, i).Value = x;
    ASSERT_EQ(t.CalcResiduals(), 0);
    for (int row = 0; row < t.GetResidualCount(); ++row) EXPECT_NEAR(t.GetResidual(row), 0.0, 1e-12) << row;
    // A changed leak breaks the cold side's row.
    Var(t, E::Qlow).Value = 0.9 * leak;
    // GetResidual returns what the last CalcResiduals stored, so the rows must be computed again
    // after the change. The leak is off by a tenth, about 0.43 Btu/h, and row 0 has to show it.
    t.CalcResiduals();
    EXPECT_GT(std::fabs(t.GetResidual(0)), 1e-3);
}

// At the current alpha Tl A/(rho L) with nothing taken from the cold side
// the module holds its largest temperature difference, dT = Z Tl^2 / 2.
TEST(ThermalElectric, LargestTemperatureDifferenceIsHalfZTlSquared)
{
    using E = ThermalElectric001;
    ThermalElectric001 t;
    const double tl = 48.0 / 1.8 + 273.14;
    // The optimum current is 2e-4 * 299.81 * 1e-6 / (1e-5 * 1e-3), about 6.0 A.
    Module(t, 2e-4 * tl * 1e-6 / (1e-5 * 1e-3));
    // Here the cold side's heat flow is the given and the hot side's temperature the unknown, the
    // reverse of the tests above.
    Given(t, E::Qlow, 0.0);
    ASSERT_EQ(t.SelfGuess(), 0);
    ComponentHarness h(t);
    ASSERT_TRUE(h.Free(FreeOf(t)));
    ASSERT_TRUE(h.Solve());
    const double z = 4e-8 / (1.5 * 1e-5);
    // With Z = 0.00267 and Tl = 299.81 K the difference comes to about 119.8 K.
    EXPECT_NEAR(Var(t, E::Thigh).Value - Var(t, E::Tlow).Value, 0.5 * z * tl * tl, 1e-9);
}

// Second law: heat by itself only flows down the temperature difference,
// and a module makes entropy. Sound states write no row, the others a warning.
TEST(SecondLaw, ResistancesAndModulesWarnWhenTheyWouldDestroyEntropy)
{
    using R = ThermalResistance001;
    using E = ThermalElectric001;
    struct Case {
        const char* Name;
        double Resistance, Q, Rho;
        bool Warns;
    };
    // The log is written under a relative name, so the test runs in a working folder of its own,
    // which has to last until the file has been read.
    miratest::ScopedWorkDir dir;
    // The backwards resistance still satisfies its equation, since -20 / 0.01 = -2000 matches a
    // resistance of -0.01, yet its heat flows from 80 to 100 F. Only the second-law check can tell
    // it from a sound state.
    for (const Case& c : {Case{"sound", 0.01, 2000.0, 1e-5, false}, Case{"backwards", -0.01, -2000.0, -1e-5, true}}) {
        SCOPED_TRACE(c.Name);
        ErrLog log;
        ConvResist001 r;
        r.SetErrLog(&log);
        for (auto [i, x] : {std::pair{R::RESISTANCE, c.Resistance}, {R::Q, c.Q}, {R::Th, 100.0}, {R::Tl, 80.0}})
            Given(r, i, x);
        ASSERT_EQ(r.ProcessOutputs(), 0);
        EXPECT_EQ(log.GetText().empty(), true);  // warnings set no error text
        ThermalElectric001 t;
        t.SetErrLog(&log);
        Module(t, 2.0);
        // Overrides the value set by Module. A negative rho turns the Joule heat into a sink: qc
        // becomes 12.74 W and qh 9.08 W, so qh/Th - qc/Tl is about -0.013 W/K, where the sound
        // module has +0.013.
        Given(t, E::RHO, c.Rho);
        Given(t, E::TFhigh, 95.0);
        ASSERT_EQ(t.SelfGuess(), 0);
        ComponentHarness h(t);
        ASSERT_TRUE(h.Free(FreeOf(t)));
        ASSERT_TRUE(h.Solve());
        ASSERT_EQ(t.ProcessOutputs(), 0);
        // Warnings must not raise the error flag, or a run with a doubtful but solved state would
        // count as failed.
        EXPECT_EQ(log.ErrFlag, 0);
        // The rows themselves are in the log's file.
        log.SetFile("log.htm");
        // The outputs are processed a second time now that the log has a file, because the first
        // pass ran without one.
        log.PrintOn();
        r.ProcessOutputs();
        t.ProcessOutputs();
        // Closed before reading, so that the rows are complete in the file.
        log.Close();
        const std::string text = miratest::ReadFile("log.htm");
        // ConvResist001 reports under the name of ThermalResistance001. Comparing with Warns
        // checks both directions: the row is there for the bad state and absent for the sound one.
        EXPECT_EQ(text.find("ThermalResistance001::ProcessOutputs") != std::string::npos, c.Warns);
        EXPECT_EQ(text.find("ThermalElectric001::ProcessOutputs") != std::string::npos, c.Warns);
    }
}

// ---- Curve fits ----------------------------------------------------------------

struct FitCase {
    const char* Name;
    std::function<std::unique_ptr<Component001>()> Make;
    // Index of the dependent variable, 2 for the fits in x and y and 1 for the polynomial. F is
    // its expected value, and Dx and Dy are the slopes; Dy is not read when D is 1.
    int D;
    double F, Dx, Dy;
};

TEST(CurveFits, ValuesAndSlopesByHand)
{
    // By hand: 1 + 2 * 3 * 4 = 25 with slopes 2y = 8 and 2x = 6; the map scales its polynomial by
    // its last parameter and adds the one before, 2 * 3 + 5 = 11; and (-2)^8 = 256 with slope 8 *
    // (-2)^7 = -1024.
    const FitCase cases[] = {
        {"bi-quadratic 1 + 2 x y at (3, 4)",
         [] { return Build<FullBiQuardratic001>({3.0, 4.0, 0.0}, {1, 0, 0, 0, 0, 2, 0, 0, 0}); }, 2, 25.0, 8.0, 6.0},
        {"map 2 x + 5 at (3, 4)",
         [] { return Build<Map10Coeff001>({3.0, 4.0, 0.0}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 2}); }, 2, 11.0, 2.0,
         0.0},
        {"x^8 at -2", [] { return Build<Poly1D001>({-2.0, 0.0}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}); }, 1, 256.0, -1024.0,
         0.0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<Component001> fit = c.Make();
        // SelfGuess needs the independent variables known. For the polynomial, index 1 is the
        // dependent variable itself and must stay free.
        Var(*fit, 0).SetFixed(true);
        if (c.D == 2) Var(*fit, 1).SetFixed(true);
        ASSERT_EQ(fit->SelfGuess(), 0);
        EXPECT_DOUBLE_EQ(Var(*fit, c.D).Value, c.F);
        // The residual and the partials' row over x, y and D.
        Var(*fit, c.D).Value = 0.0;
        // Released again so that x and y get columns in the partials.
        Var(*fit, 0).SetFixed(false);
        Var(*fit, 1).SetFixed(false);
        ComponentHarness h(*fit);
        std::vector<int> cols = c.D == 2 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1};
        ASSERT_TRUE(h.Free(cols));
        std::vector<double> rows;
        int pushed = 0;
        h.Residuals(rows, pushed);
        ASSERT_EQ(pushed, 1);
        // The residual is f - D, and D was set to 0, so the row equals the function value.
        EXPECT_DOUBLE_EQ(rows[0], c.F);
        comptest::Matrix m;
        int advanced = 0;
        h.Partials(m, advanced);
        ASSERT_EQ(advanced, 1);
        EXPECT_DOUBLE_EQ(m[0][0], c.Dx);
        if (c.D == 2) {
            EXPECT_DOUBLE_EQ(m[0][1], c.Dy);
        }
        // The derivative of f - D with respect to D.
        EXPECT_DOUBLE_EQ(m[0][static_cast<std::size_t>(c.D)], -1.0);
    }
}

TEST(CurveFits, AnOutputIsComputedAfterTheSolveWithinItsBounds)
{
    // f = 12 for an output bounded by 0 .. 10.
    auto fit = std::make_unique<FullBiQuardratic001>();
    // With every other coefficient 0 the function is the constant 12, so x and y need no values.
    for (int i = 0; i < 9; ++i) SetParameter(*fit, i, i == 0 ? 12.0 : 0.0);
    // The kind has to be set before LetCoefficients, which then drops the equation and fixes the
    // variable instead of leaving an unknown without a row.
    Var(*fit, FullBiQuardratic001::Z).Kind = 'o';
    Var(*fit, FullBiQuardratic001::Z).Lower = 0.0;
    Var(*fit, FullBiQuardratic001::Z).Upper = 10.0;
    ASSERT_EQ(fit->LetCoefficients(), 0);
    EXPECT_EQ(fit->GetResidualCount(), 0) << "no equation";
    EXPECT_TRUE(Var(*fit, FullBiQuardratic001::Z).Fixed);
    ASSERT_EQ(fit->ProcessOutputs(), 0);
    EXPECT_DOUBLE_EQ(Var(*fit, FullBiQuardratic001::Z).Value, 10.0);
    // Below the lower bound it takes the bound.
    SetParameter(*fit, 0, -3.0);
    // A second fit of another class covers the lower bound: the constant -3 must come out as 0.
    auto low = std::make_unique<Poly1D001>();
    for (int i = 0; i < 9; ++i) SetParameter(*low, i, i == 0 ? -3.0 : 0.0);
    Var(*low, Poly1D001::Y).Kind = 'o';
    Var(*low, Poly1D001::Y).Lower = 0.0;
    ASSERT_EQ(low->LetCoefficients(), 0);
    low->ProcessOutputs();
    EXPECT_DOUBLE_EQ(Var(*low, Poly1D001::Y).Value, 0.0);
}

TEST(CurveFits, LogicTable)
{
    struct Case {
        int Logic;
        double Refv, Y, Violation;
    };
    // Logic -1 is satisfied by Y above REFV, 1 by Y below it and 0 by equality. The inequalities
    // are strict, so Y = REFV = 5 violates both. A NaN on either side violates as well, although
    // its comparisons are all false; a test written the other way round would let it pass.
    const Case cases[] = {{-1, 5.0, 6.0, 0.0}, {-1, 5.0, 5.0, 1.0}, {1, 5.0, 4.0, 0.0}, {1, 5.0, 5.0, 1.0},
                          {0, 5.0, 5.0, 0.0},  {0, 5.0, 5.1, 1.0}, {1, -999999.0, 3.0, 1.0},
                          {1, 5.0, std::nan(""), 1.0}, {-1, 5.0, std::nan(""), 1.0}, {0, std::nan(""), 1.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Logic " << c.Logic << " REFV " << c.Refv << " Y " << c.Y);
        Poly1D001 p;
        // The defaults are checked before the case overwrites them. With the default REFV of
        // -999999 and Logic 1, an ordinary Y such as 3 counts as a violation.
        EXPECT_DOUBLE_EQ(Var(p, Poly1D001::REFV).Value, -999999.0);
        EXPECT_TRUE(Var(p, Poly1D001::REFV).Fixed);
        EXPECT_EQ(Par(p, Poly1D001::Logic).IntValue, 1);
        SetParameter(p, Poly1D001::Logic, c.Logic);
        Var(p, Poly1D001::REFV).Value = c.Refv;
        Var(p, Poly1D001::Y).Value = c.Y;
        ASSERT_EQ(p.ProcessOutputs(), 0);
        EXPECT_DOUBLE_EQ(Var(p, Poly1D001::LogicVIOLATION).Value, c.Violation);
        EXPECT_TRUE(Var(p, Poly1D001::LogicVIOLATION).Fixed);
    }
}

TEST(CurveFits, AnUnsetCoefficientEntersAsItsUnsetValue)
{
    // C0 = 1 and C1 = 2 given, C2 .. C8 never set: x = 1 adds 7 times -99999.
    Poly1D001 p;
    // The parameter index of a coefficient equals its power of x.
    EXPECT_EQ(Par(p, 3).Key, "C3");
    EXPECT_EQ(Par(p, 3).Description, "coefficient 3");
    EXPECT_DOUBLE_EQ(Par(p, 3).Value, Parameter::kUnsetDouble);
    SetParameter(p, 0, 1.0);
    SetParameter(p, 1, 2.0);
    Var(p, Poly1D001::X).Value = 1.0;
    ASSERT_EQ(p.LetCoefficients(), 0);
    // 1 + 2 - 7 * 99999 = -699990: an unset coefficient is neither skipped nor taken as 0.
    EXPECT_DOUBLE_EQ(p.Evaluate(), 3.0 + 7.0 * Parameter::kUnsetDouble);
    // The coefficients are copied at the build: a later change does not reach f.
    SetParameter(p, 0, 100.0);
    EXPECT_DOUBLE_EQ(p.Evaluate(), 3.0 + 7.0 * Parameter::kUnsetDouble);
}

TEST(CurveFits, DirectCalculationOfEveryFit)
{
    std::unique_ptr<Component001> fits[] = {
        Build<FullBiQuardratic001>({3.0, 4.0, 0.0}, {1, 0, 0, 0, 0, 2, 0, 0, 0}),
        Build<Map10Coeff001>({3.0, 4.0, 0.0}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 2}),
        Build<Poly1D001>({-2.0, 0.0}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}),
    };
    // Expected values and dependent indices run parallel to fits, so the three arrays must be kept
    // in the same order.
    const double expected[] = {25.0, 11.0, 256.0};
    const int d[] = {2, 2, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(fits[i]->GetTitle());
        Component001& f = *fits[i];
        // Outside reduced mode Calculate must leave the dependent variable alone; it still holds
        // the 0 from Build.
        f.Calculate();
        EXPECT_DOUBLE_EQ(Var(f, d[i]).Value, 0.0) << "not in direct calculation";
        f.SetReducedMode(1);
        f.Calculate();
        // In reduced mode the result goes to both DirectValue and Value.
        EXPECT_DOUBLE_EQ(Var(f, d[i]).DirectValue, expected[i]);
        EXPECT_DOUBLE_EQ(Var(f, d[i]).Value, expected[i]);
        f.SetReducedMode(0);
    }
}

TEST(CurveFits, NoGuessWithoutTheIndependentVariables)
{
    // X is given but Y is not, so f cannot be evaluated. Unlike the resistances, the fit reports
    // this with -1.
    FullBiQuardratic001 f;
    Given(f, FullBiQuardratic001::X, 1.0);
    ASSERT_EQ(f.LetCoefficients(), 0);
    EXPECT_EQ(f.SelfGuess(), -1);
    EXPECT_FALSE(Var(f, FullBiQuardratic001::Z).Initialized);
}

// ---- Property probes -----------------------------------------------------------

TEST(PropertyProbes, FiveDegreesOfSubcoolingInBothProbes)
{
    Synthetic& s = R22();
    ASSERT_TRUE(s.ok);
    // The state is liquid 5 F below saturation at 100 psia, with its enthalpy in closed form.
    const double P = 100.0, tsat = s.Tsat(P), h = s.Hliquid(tsat - 5.0);
    PHtoSUBCOOLING001 sub;
    PHtoSuperheat001 sup;
    // Both probes number their variables alike: 0 is the pressure, 1 the enthalpy and 2 the
    // result. That lets one loop serve both classes.
    for (Component001* c : {static_cast<Component001*>(&sub), static_cast<Component001*>(&sup)}) {
        SCOPED_TRACE(c->GetTitle());
        s.Attach(*c);
        Given(*c, 0, P);
        Given(*c, 1, h);
        ASSERT_EQ(c->SelfGuess(), 0);
        // The guess is a constant 10, not the answer, so the solve has real work to do. Both
        // probes then report the subcooling as +5; the superheat probe does not turn its sign.
        EXPECT_DOUBLE_EQ(Var(*c, 2).Value, 10.0);
        ComponentHarness harness(*c);
        ASSERT_TRUE(harness.Free({2}));
        ASSERT_TRUE(harness.Solve());
        EXPECT_NEAR(Var(*c, 2).Value, 5.0, 1e-6);
    }
    // And back: the enthalpy of 5 F of subcooling, of a quality and of a superheat.
    // (Saturated enthalpies come from the tables' splines: 0.01 Btu/lb.)
    EXPECT_NEAR(sub.PSubtoH(P, 5.0), h, 1e-4);
    EXPECT_NEAR(sub.PSubtoH(P, 0.0), s.Hliquid(tsat), 0.02);
    EXPECT_NEAR(sup.PSuptoH(P, 0.0), s.Hliquid(tsat), 0.02) << "0 takes the quality branch";
    EXPECT_NEAR(sup.PSuptoH(P, 20.0), s.Hvapour(tsat + 20.0), 1e-4);
    EXPECT_NEAR(sub.PSubtoH(P, -1.0), s.Hvapour(tsat), 0.02);
    // Below -1 there is no such quality, and both functions return 0.
    EXPECT_DOUBLE_EQ(sub.PSubtoH(P, -1.5), 0.0);
    EXPECT_DOUBLE_EQ(sup.PSuptoH(P, -1.5), 0.0);
}

TEST(PropertyProbes, QualityPointThreeIsMinusPointThree)
{
    Synthetic& s = R22();
    ASSERT_TRUE(s.ok);
    const double P = 100.0, tsat = s.Tsat(P);
    // A mixture of 30 % vapour by mass; in the two-phase range the probes return minus the
    // quality.
    const double h = 0.7 * s.Hliquid(tsat) + 0.3 * s.Hvapour(tsat);
    PHtoSUBCOOLING001 sub;
    PHtoSuperheat001 sup;
    for (Component001* c : {static_cast<Component001*>(&sub), static_cast<Component001*>(&sup)}) {
        SCOPED_TRACE(c->GetTitle());
        s.Attach(*c);
        Given(*c, 0, P);
        Given(*c, 1, h);
        // Starts on the positive side, in the range of degrees, so the solve has to cross zero to
        // reach -0.3.
        Var(*c, 2).Value = 3.0;
        ComponentHarness harness(*c);
        ASSERT_TRUE(harness.Free({2}));
        ASSERT_TRUE(harness.Solve());
        EXPECT_NEAR(Var(*c, 2).Value, -0.3, 1e-6);
        EXPECT_GE(Var(*c, 2).Value, Var(*c, 2).Lower) << "the bounds admit the two-phase range";
    }
}

TEST(PropertyProbes, TemperatureAndQualityProbeInItsThreeUses)
{
    Synthetic& s = R22();
    ASSERT_TRUE(s.ok);
    const double P = 100.0, tsat = s.Tsat(P);
    // T an output: no equation, T and X after the solve.
    {
        ErrLog log;
        PHtoTX001 t;
        t.SetErrLog(&log);
        // Substance -1 makes the probe use the fluid object linked by Attach.
        SetParameter(t, 0, -1);
        s.Attach(t);
        // Marked as an output before LetCoefficients, which decides there whether the probe
        // contributes an equation.
        Var(t, PHtoTX001::T).Kind = 'o';
        Given(t, PHtoTX001::P, P);
        Given(t, PHtoTX001::H, s.Hvapour(tsat + 30.0));
        ASSERT_EQ(t.LetCoefficients(), 0);
        EXPECT_EQ(t.GetResidualCount(), 0);
        ComponentHarness h(t);
        std::vector<double> rows;
        // Starts at -1, so that a 0 afterwards shows the harness set it; the same holds for
        // advanced.
        int pushed = -1;
        h.Residuals(rows, pushed);
        comptest::Matrix m;
        int advanced = -1;
        h.Partials(m, advanced);
        EXPECT_EQ(pushed, 0);
        EXPECT_EQ(advanced, 0);
        ASSERT_EQ(t.ProcessOutputs(), 0);
        EXPECT_NEAR(Var(t, PHtoTX001::T).Value, tsat + 30.0, 1e-4);
        // Superheated vapour reports a quality of exactly 1.
        EXPECT_DOUBLE_EQ(Var(t, PHtoTX001::X).Value, 1.0);
        EXPECT_TRUE(Var(t, PHtoTX001::T).Fixed);
        EXPECT_EQ(log.ErrFlag, 0);
        EXPECT_TRUE(log.GetText().empty());
    }
    // T and P given: H and X from the linked fluid, at the first SelfGuess.
    struct Case {
        // H is a function so that each case can choose its own closed form, evaluated when the
        // case is checked.
        double T, X;
        std::function<double()> H;
    };
    // Superheated vapour, subcooled liquid, and a point exactly on the dew line, which must count
    // as vapour with X = 1. That last temperature comes from the fluid object, since the closed
    // form could fall slightly to the liquid side of the interpolated line.
    for (const Case& c : {Case{tsat + 10.0, 1.0, [&] { return s.Hvapour(tsat + 10.0); }},
                          Case{tsat - 10.0, 0.0, [&] { return s.Hliquid(tsat - 10.0); }},
                          Case{s.TdewOfObject(P), 1.0, [&] { return s.Hvapour(tsat); }}}) {
        SCOPED_TRACE(c.T);
        PHtoTX001 t;
        SetParameter(t, 0, -1);
        Given(t, PHtoTX001::P, P);
        Given(t, PHtoTX001::T, c.T);
        // A system gives a refrigerant side its object when it creates it.
        s.Attach(t);
        ASSERT_EQ(t.LetCoefficients(), 0);
        // With T and P both given nothing is left to solve: there is no equation, and H is already
        // fixed at the build.
        EXPECT_EQ(t.GetResidualCount(), 0);
        EXPECT_TRUE(Var(t, PHtoTX001::H).Fixed);
        EXPECT_EQ(t.GetSubstanceCode(0), -1);
        s.Attach(t);  // what the build links after LetCoefficients
        ASSERT_EQ(t.SelfGuess(), 0);
        EXPECT_DOUBLE_EQ(Var(t, PHtoTX001::X).Value, c.X);
        EXPECT_NEAR(Var(t, PHtoTX001::H).Value, c.H(), 1e-4);
    }
    // A Substance without a fluid object fails with a row.
    ErrLog log;
    // No fluid is attached to this probe, so the build must fail and name the substance in the
    // log.
    PHtoTX001 bad;
    bad.SetErrLog(&log);
    SetParameter(bad, 0, 8);
    EXPECT_EQ(bad.LetCoefficients(), -1);
    EXPECT_NE(log.GetText().find("Substance 8"), std::string::npos);
}

TEST(PropertyProbes, GaugeZeroIsOneAtmosphere)
{
    Synthetic& s = R22();
    ASSERT_TRUE(s.ok);
    PtoTdew001 d;
    s.Attach(d);
    // Parameter 0 set to 1 makes P a gauge pressure: 0 + 14.696 = 14.696 psia.
    SetParameter(d, 0, 1);
    Given(d, PtoTdew001::P, 0.0);
    ASSERT_EQ(d.LetCoefficients(), 0);
    ASSERT_EQ(d.SelfGuess(), 0);
    ComponentHarness h(d);
    ASSERT_TRUE(h.Free({PtoTdew001::Tsat, PtoTdew001::Enthalpy}));
    ASSERT_TRUE(h.Solve());
    const double tdew = s.Tsat(14.696);
    EXPECT_NEAR(Var(d, PtoTdew001::Tsat).Value, tdew, 1e-4);
    EXPECT_NEAR(Var(d, PtoTdew001::Enthalpy).Value, s.Hvapour(tdew), 0.02);
    // SpecVolume and Density are not among the unknowns of the solve; they are checked after
    // ProcessOutputs.
    ASSERT_EQ(d.ProcessOutputs(), 0);
    // The vapour of the synthetic fluid is an ideal gas.
    const double v = s.f.VapourVolume(C(tdew), 14.696 * kKPaPerPsi) * 16.018463373960145;
    EXPECT_NEAR(Var(d, PtoTdew001::SpecVolume).Value, v, 1e-3 * v);
    // Density must be the reciprocal of the specific volume, so the product with v is 1.
    EXPECT_NEAR(Var(d, PtoTdew001::Density).Value * v, 1.0, 1e-3);
    // Neither P nor Tsat known: no guesses.
    PtoTdew001 none;
    s.Attach(none);
    ASSERT_EQ(none.LetCoefficients(), 0);
    // Having nothing to guess from is not an error here; SelfGuess returns 0 and leaves both
    // variables uninitialised.
    ASSERT_EQ(none.SelfGuess(), 0);
    EXPECT_FALSE(Var(none, PtoTdew001::Tsat).Initialized);
    EXPECT_FALSE(Var(none, PtoTdew001::Enthalpy).Initialized);
}

TEST(PropertyProbes, SuperheatProbeAtTheDewTemperature)
{
    Synthetic& s = R22();
    ASSERT_TRUE(s.ok);
    const double P = 100.0, tsat = s.Tsat(P);
    // T is the probe's temperature and S the expected result: T - Tsat for a superheat probe and
    // Tsat - T for a subcooling probe. A subcooling probe 3 F above saturation therefore gives -3.
    struct Case {
        int IsSuperheat;
        double T, S;
    };
    // isSUPERHEAT unset (-995) is a subcooling probe.
    for (const Case& c : {Case{1, s.TdewOfObject(P), 0.0}, Case{1, tsat + 12.0, 12.0}, Case{0, tsat + 3.0, -3.0},
                          Case{-995, tsat - 4.0, 4.0}}) {
        SCOPED_TRACE(testing::Message() << c.IsSuperheat << " at " << c.T);
        PTSup001 p;
        s.Attach(p);
        // The parameter is left untouched for -995, so that this case tests the default and not a
        // written value.
        if (c.IsSuperheat != -995) SetParameter(p, 1, c.IsSuperheat);
        Given(p, PTSup001::P, P);
        Given(p, PTSup001::T, c.T);
        ASSERT_EQ(p.LetCoefficients(), 0);
        ASSERT_EQ(p.SelfGuess(), 0);
        ComponentHarness h(p);
        ASSERT_TRUE(h.Free({PTSup001::SUBSUP}));
        ASSERT_TRUE(h.Solve());
        EXPECT_NEAR(Var(p, PTSup001::SUBSUP).Value, c.S, 1e-6);
        ASSERT_EQ(p.ProcessOutputs(), 0);
        // Includes the case exactly at the dew temperature, where the enthalpy must already be
        // that of the vapour.
        if (c.IsSuperheat == 1) {
            EXPECT_NEAR(Var(p, PTSup001::Enthalpy).Value, s.Hvapour(c.T), 0.02) << "vapour from the dew line up";
        }
    }
}

TEST(PropertyProbes, AirProbeWithAWetBulbIsTheProbeOfItsHumidityRatio)
{
    const double P = 14.696, T = 80.0, wetBulb = 65.0;
    const double w = MoistAirProperty(T, wetBulb, P, 7, 3);
    // A plausibility check on the reference itself: two probes that agree on a useless ratio would
    // prove nothing.
    ASSERT_GT(w, 0.005);
    ASSERT_LT(w, 0.02);
    // Builds and evaluates an air probe at the same P and T. The second parameter says how conc is
    // read: 3 as a wet-bulb temperature, 2 as a humidity ratio.
    auto probe = [&](int wbid, double conc) {
        auto p = Build<PTCH001>({P, 0.0, T, conc}, {0, static_cast<double>(wbid), 0});
        // Fixed before SelfGuess, so that the probe treats them as its inputs.
        for (int i : {PTCH001::P, PTCH001::T, PTCH001::CONC}) Var(*p, i).SetFixed(true);
        EXPECT_EQ(p->SelfGuess(), 0);
        EXPECT_EQ(p->ProcessOutputs(), 0);
        return p;
    };
    auto byWetBulb = probe(3, wetBulb);
    auto byRatio = probe(2, w);
    for (int i : {PTCH001::H, PTCH001::SpecVol, PTCH001::Cp, PTCH001::K, PTCH001::Visc})
        EXPECT_DOUBLE_EQ(Var(*byWetBulb, i).Value, Var(*byRatio, i).Value) << i;
    // The psychrometric enthalpy (0 for dry air at 32 F).
    EXPECT_NEAR(Var(*byRatio, PTCH001::H).Value, 0.240 * (T - 32.0) + w * (1061.0 + 0.444 * T), 0.05);
    // Read as a humidity ratio, 65 would be no air at all.
    auto misread = Build<PTCH001>({P, 0.0, T, wetBulb}, {0, 2, 0});
    // The same 65 that was a wet bulb above is now passed under id 2. The enthalpy must differ,
    // which shows that the id really selects the reading.
    for (int i : {PTCH001::P, PTCH001::T, PTCH001::CONC}) Var(*misread, i).SetFixed(true);
    misread->SelfGuess();
    EXPECT_NE(Var(*misread, PTCH001::H).Value, Var(*byRatio, PTCH001::H).Value);
}

}  // namespace
