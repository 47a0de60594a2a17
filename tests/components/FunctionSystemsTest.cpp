// Every function component class runs the tiny system file its header
// comment names, as MiraSys runs a control file, and the solution meets a
// calculation by hand or the refrigerant states of the property front end.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "base/InstallFolder.h"
#include "network/ComponentFactory.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::SystemRunner;

// R134a through the front end (C, kPa, J/kg inside), in F, psia, Btu/lb.
class R134a {
public:
    // The folder has to be set before LetFluid(), which loads the tables. Only a return of 0
    // counts as loaded, and the test asserts Ok() before it compares any number.
    R134a()
    {
        fluid_.LetPath(ReadInstallFolder());
        ok_ = fluid_.LetFluid("R134a") == 0;
    }
    bool Ok() const { return ok_; }
    // The comma expression runs Select() before the lookup. Quality 0 gives the bubble temperature
    // and 1 the dew temperature at P; the leading 0.0 only fills the temperature slot.
    double Tsat(double P, double x) { return Select(), F(PropertyTXPth(0, TXP{0.0, x, P * kKPaPerPsi}, false)); }
    double H(double P, double T, double x)
    {
        return Select(), PropertyTXPth(1, TXP{C(T), x, P * kKPaPerPsi}, false) / kJPerBtuLb;
    }
    double Density(double P, double T, double x)
    {
        return Select(), PropertyTXPth(5, TXP{C(T), x, P * kKPaPerPsi}, false) / kLbPerFt3;
    }
    // Takes psia and Btu/lb and finds the state from pressure and enthalpy. Only T is converted
    // back, to F; the P of the result stays in kPa.
    TXP State(double P, double h)
    {
        Select();
        TXP s = HPtoTXP(HP{h * kJPerBtuLb, P * kKPaPerPsi});
        s.T = F(s.T);
        return s;
    }

private:
    static constexpr double kKPaPerPsi = 6.895;
    static constexpr double kJPerBtuLb = 2326.0;
    static constexpr double kLbPerFt3 = 16.018463373960145;
    static double F(double c) { return c * 1.8 + 32.0; }
    static double C(double f) { return (f - 32.0) / 1.8; }
    // The lookup functions take no fluid argument, so each of the four public lookups names R134a
    // before it calls them.
    void Select() { fluid_.LetConcentration("R134a", -1.0); }
    RefrObj003 fluid_;
    bool ok_ = false;
};

// The tables load once, on the first call from a test body, and all cases share the object.
R134a& Refrigerant()
{
    static R134a r;
    return r;
}

// One row per component class. Class serves three purposes: it names the .sys file, it must match
// the factory's ClassName, and it becomes the test name, so it may hold only letters, digits and
// underscores.
struct SystemCase {
    const char* Class;
    int Type;
    const char* Header;  // below components/functions/
    std::function<void(SystemRunner&)> Check;
    // Largest residual left: the solver stops on the size of its steps,
    // 0.001 in the probes' F and Btu/lb.
    double WorstResidual = 1e-6;
};

// A tolerance of 0.0 demands an exact match, as the checks on an exact quality of 1 or a value of
// 0 do.
void Near(SystemRunner& s, int component, int index, double expected, double tol)
{
    EXPECT_NEAR(s.Value(component, index), expected, tol) << "component " << component << ", variable " << index;
}

// The numbers inside each check repeat the inputs of that class's system file, so the two have to
// change together.
const SystemCase kCases[] = {
    {"ThermalResistance001", 65, "Resistance.h", [](SystemRunner& s) { Near(s, 0, 1, 20.0 / 0.01, 1e-6); }},
    {"ConvResist001", 66, "Resistance.h",
     [](SystemRunner& s) {
         Near(s, 0, 0, 1.0 / (5.0 * 10.0), 1e-12);
         Near(s, 0, 1, 20.0 * 5.0 * 10.0, 1e-6);
     }},
    {"CondResist001", 67, "Resistance.h",
     [](SystemRunner& s) {
         // This gives about 0.0031831. The shortened pi matters: with full precision r would move
         // by about 5e-11, far beyond the 1e-15 allowed below.
         const double r = 0.01 / (100.0 * 3.1415926 * 0.1 * 0.1);
         Near(s, 0, 0, r, 1e-15);
         Near(s, 0, 1, 20.0 / r, 1e-6);
     }},
    {"ThermalElectric001", 64, "ThermoElectric.h",
     [](SystemRunner& s) {
         // The module equations by hand: per element conduction Kc, half the
         // Joule heat J, the Peltier heat I alpha T.
         const double th = 63.0 / 1.8 + 273.14, tl = 48.0 / 1.8 + 273.14;
         // With th 308.14 and tl 299.807, conduction kc is 0.0125 and half the Joule heat j is
         // 0.02 per element.
         const double kc = 1e-6 * 1.5 * (th - tl) / 1e-3, j = 2.0 * 2.0 * 1e-5 * 1e-3 / (2.0 * 1e-6);
         // For 100 elements qc is about 8.742 and qh about 13.076. Conduction lowers both, while
         // the Joule half is taken from the cold side and added to the hot side.
         const double qc = 100.0 * (2.0 * 2e-4 * tl - kc - j), qh = 100.0 * (2.0 * 2e-4 * th - kc + j);
         Near(s, 0, 7, th, 1e-9);
         Near(s, 0, 8, tl, 1e-9);
         // The factor 3.412 turns watts into Btu/h. Variables 12 and 13 are in Btu/h, but the
         // power in variable 14 stays in watts.
         Near(s, 0, 13, 3.412 * qc, 1e-7);
         Near(s, 0, 12, 3.412 * qh, 1e-7);
         Near(s, 0, 14, qh - qc, 1e-8);
         // The power of about 4.333 over the current of 2 gives about 2.167.
         Near(s, 0, 15, (qh - qc) / 2.0, 1e-8);
         Near(s, 0, 3, 2e-4 * 2e-4 / (1.5 * 1e-5) * (th + tl) / 2.0, 1e-9);
         // Energy: what the hot side releases is what the cold side takes plus the power.
         EXPECT_NEAR(s.Value(0, 12), s.Value(0, 13) + 3.412 * s.Value(0, 14), 1e-7);
     }},
    {"FullBiQuardratic001", 26, "CurveFit.h", [](SystemRunner& s) { Near(s, 0, 2, 1.0 + 2.0 * 3.0 * 4.0, 1e-9); }},
    {"Map10Coeff001", 83, "CurveFit.h",
     [](SystemRunner& s) { Near(s, 0, 2, 2.0 * (3.0 + 0.5 * 4.0) + 5.0, 1e-9); }},
    {"Poly1D001", 30, "CurveFit.h",
     [](SystemRunner& s) {
         Near(s, 0, 1, 2.0 + 256.0, 1e-9);
         Near(s, 0, 3, 0.0, 0.0);
     }},
    {"PHtoSUBCOOLING001", 4, "PropertyProbes.h",
     [](SystemRunner& s) {
         R134a& r = Refrigerant();
         // The solved enthalpy goes back through the tables, so the check is on the state it
         // stands for: 5 F below the bubble temperature, with quality exactly 0.
         const TXP state = r.State(150.0, s.Value(0, 1));
         EXPECT_NEAR(state.T, r.Tsat(150.0, 0.0) - 5.0, 1e-3);
         EXPECT_DOUBLE_EQ(state.X, 0.0);
     },
     1e-3},
    {"PHtoSuperheat001", 5, "PropertyProbes.h",
     [](SystemRunner& s) {
         R134a& r = Refrigerant();
         const TXP state = r.State(50.0, s.Value(0, 1));
         EXPECT_NEAR(state.T, r.Tsat(50.0, 1.0) + 10.0, 1e-3);
         EXPECT_DOUBLE_EQ(state.X, 1.0);
     },
     1e-3},
    {"PHtoTX001", 43, "PropertyProbes.h",
     [](SystemRunner& s) {
         R134a& r = Refrigerant();
         Near(s, 0, 1, r.H(50.0, 60.0, 1.0), 1e-3);
         Near(s, 0, 3, 1.0, 0.0);
         const TXP state = r.State(50.0, 80.0);
         // Components 1 and 2 must both reach the table state at 50 psia and 80 Btu/lb, although
         // only component 2 adds a residual to the system, as the counts below show.
         for (int c : {1, 2}) {
             Near(s, c, 2, state.T, 1e-3);
             Near(s, c, 3, state.X, 1e-9);
         }
         EXPECT_EQ(s.Network().GetComponent(0)->GetResidualCount(), 0);
         EXPECT_EQ(s.Network().GetComponent(1)->GetResidualCount(), 0);
         EXPECT_EQ(s.Network().GetComponent(2)->GetResidualCount(), 1);
     },
     1e-3},
    {"PtoTdew001", 8, "PropertyProbes.h",
     [](SystemRunner& s) {
         R134a& r = Refrigerant();
         // The gauge reading plus one atmosphere makes 50 psia, the absolute pressure that the
         // tables need.
         const double P = 35.304 + 14.696, t = r.Tsat(P, 1.0);
         Near(s, 0, 1, t, 1e-3);
         // The saturated enthalpy by two table paths: 0.01 Btu/lb apart.
         Near(s, 0, 4, r.H(P, t, 1.0), 0.02);
         Near(s, 0, 8, r.Density(P, t, 1.0), 1e-3);
         // Variables 5 and 8 must be reciprocals, a specific volume and a density, whatever the
         // tables say.
         EXPECT_NEAR(s.Value(0, 5) * s.Value(0, 8), 1.0, 1e-5);
     },
     1e-3},
    {"PTSup001", 97, "PropertyProbes.h",
     [](SystemRunner& s) {
         R134a& r = Refrigerant();
         Near(s, 0, 2, 60.0 - r.Tsat(50.0, 1.0), 1e-4);
         Near(s, 0, 4, r.H(50.0, 60.0, 1.0), 1e-3);
     },
     1e-3},
    {"PTCH001", 92, "PropertyProbes.h",
     [](SystemRunner& s) {
         // The psychrometric enthalpy of moist air, 0 for dry air at 32 F.
         Near(s, 0, 1, 0.240 * (75.0 - 32.0) + 0.01 * (1061.0 + 0.444 * 75.0), 0.05);
         Near(s, 0, 5, 0.240 + 0.444 * 0.01, 0.01);
     },
     1e-3},
};

// GoogleTest finds this by argument lookup and prints the class name instead of the raw bytes of
// the row.
void PrintTo(const SystemCase& c, std::ostream* out) { *out << c.Class; }

class FunctionSystems : public ::testing::TestWithParam<SystemCase> {};

TEST_P(FunctionSystems, TheHeaderNamesTheFileAndMiraSysSolvesIt)
{
    const SystemCase& c = GetParam();
    ASSERT_TRUE(Refrigerant().Ok());
    const std::string file = std::string(c.Class) + ".sys";
    const std::string header = miratest::ReadFile(comptest::SourcePath(std::string("components/functions/") + c.Header));
    EXPECT_NE(header.find("tests/fixtures/components/" + file), std::string::npos) << c.Header;
    EXPECT_NE(header.find(std::string(c.Class) + " (type " + std::to_string(c.Type) + ")"), std::string::npos);
    // This has to be an ASSERT, because the next line reads through the pointer.
    ASSERT_NE(FindComponentType(c.Type), nullptr);
    EXPECT_STREQ(FindComponentType(c.Type)->ClassName, c.Class);

    // The control file, the system file and SysErrLog.htm are named relative to the working
    // folder, so the scoped folder must exist before any of them is written or read.
    miratest::ScopedWorkDir dir;
    std::filesystem::copy_file(miratest::Fixture("components/" + file), dir.Path() / file);
    comptest::WriteControlFile(file, "R134a");
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    // A network that was not built or allocated has no values to check, so the test stops here and
    // prints the error log.
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "P");
    EXPECT_LT(run.WorstResidual, c.WorstResidual);
    c.Check(runner);
}

INSTANTIATE_TEST_SUITE_P(Classes, FunctionSystems, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Class); });

}  // namespace
