// The binding to the property library, exercised against the test library
// of tests/mockrefprop (an analytic fluid that records every call), and one
// smoke test through our own librefprop.so.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/ErrLog.h"
#include "properties/fluids/RefrObj002.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/mockrefprop/MockControl.h"
#include "tests/mockrefprop/MockFluid.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFailed = RefrPropBase001::kFailed;

// A plain substring search over the shared log, so text left there by an earlier step matches as
// well.
bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

// Each test gets a fresh test library record with RPPrefix pointing at the library's folder. Tests
// that need other paths are written as plain TESTs or set the variable again.
class RefrObj002Mock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // library that did not load.
        ASSERT_TRUE(mock.Loaded()) << "test library missing in " << mockrp::Folder();
        mock.Reset();
    }

    // An object on the test library that needs no table set of its own.
    void Start(RefrObj002& o, const std::string& name)
    {
        // This has to come before Initialize, which otherwise demands the fluid's own table files
        // and fails without them.
        o.SetTableIndependent(true);
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with an
        // object that is not set up.
        ASSERT_EQ(o.Initialize(name, 0), 0) << name << ": " << HXErrLog.GetText();
    }

    // Declared ahead of mock because members are built in order: the variable is in place before
    // the control looks for the library, and it is released after the control is gone.
    mockrp::EnvSetting prefix{"RPPrefix", mockrp::Folder().c_str()};
    mockrp::Control mock;
};

// ---------------------------------------------------------------------------
// Loading and set-up

TEST_F(RefrObj002Mock, LoadsTheLibraryAndSetsAPureFluidUp)
{
    RefrObj002 o;
    // The success message goes to stdout, not to the log, so it has to be captured around the
    // set-up.
    testing::internal::CaptureStdout();
    Start(o, "R134a");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("load refprop dll successfully!!! "), std::string::npos);
    EXPECT_EQ(o.GetLibraryPath(), mockrp::Folder() + "/librefprop.so");
    EXPECT_EQ(mock.Calls("SETUPdll"), 1);
    // Numbers and texts are counted separately in the record: number 0 is the component count,
    // while text 0 is the fluid file list.
    EXPECT_EQ(mock.Number("SETUPdll", 0), 1.0);
    EXPECT_EQ(mock.Text("SETUPdll", 0), mockrp::Fluids() + "R134A.fld");
    EXPECT_EQ(mock.Text("SETUPdll", 1), mockrp::Fluids() + "hmx.bnc");
    EXPECT_EQ(mock.Text("SETUPdll", 2), "DEF");
    // Hidden lengths of a gfortran-built library, in argument order.
    EXPECT_EQ(mock.Length("SETUPdll", 0), 10000);
    EXPECT_EQ(mock.Length("SETUPdll", 1), 255);
    EXPECT_EQ(mock.Length("SETUPdll", 2), 3);
    EXPECT_EQ(mock.Length("SETUPdll", 3), 255);
    EXPECT_EQ(mock.Calls("SETREFdll"), 1);
    EXPECT_EQ(mock.Number("SETREFdll", 0), 2.0);
    // A single component reports a bare "1.0"; mixtures report six decimals per component,
    // separated by bars.
    EXPECT_EQ(o.GetComposition(), "1.0");
    EXPECT_FALSE(o.IsMixture());
    double pc = 0, tc = 0, m = 0;
    EXPECT_EQ(o.GetCriticalPoint(pc, tc, m), 0);
    EXPECT_DOUBLE_EQ(pc, mockfluid::Pc);
    EXPECT_DOUBLE_EQ(tc, mockfluid::Tc);
    EXPECT_DOUBLE_EQ(m, mockfluid::DefaultMolarMass);
}

TEST_F(RefrObj002Mock, NamesBecomeFluidFilesOrMixtures)
{
    struct Case {
        const char* name;
        bool mix;
        std::string file;  // below the fluid or mixture folder
        bool refpropTransport;
    };
    // The spelling decides the file. R-410A drops its dash and becomes the pseudo-pure R410A.PPF,
    // for which the library gives no transport; r410a becomes R410A.fld and R410A.mix the mixture
    // file, both with transport. 504a gains its R, and R600a and DR-55 are replaced by other
    // names.
    const Case cases[] = {
        {"R-410A", false, "R410A.PPF", false},  {"504a", false, "R504A.PPF", false},
        {"R600a", false, "ISOBUTAN.fld", true}, {"R1233ZDE", false, "R1233ZDE.FLD", true},
        {"R454B", true, "R454B.MIX", true},     {"DR-55", true, "R452B.MIX", true},
        {"r410a", false, "R410A.fld", true},    {"R410A.mix", true, "R410A.MIX", true},
        {"R32.FLD", false, "R32.FLD", true},    {"Water", false, "WATER.fld", true},
    };
    for (const Case& c : cases) {
        // The mixture branch expects zero SETUPdll calls, so the calls of the previous name have
        // to be forgotten first.
        mock.Reset();
        RefrObj002 o;
        Start(o, c.name);
        EXPECT_EQ(o.HasRefpropTransport(), c.refpropTransport) << c.name;
        if (c.mix) {
            // A predefined mixture is set up by SETMIXdll in place of SETUPdll.
            EXPECT_EQ(mock.Calls("SETUPdll"), 0) << c.name;
            EXPECT_EQ(mock.Text("SETMIXdll", 0), mockrp::Mixtures() + c.file) << c.name;
            EXPECT_EQ(mock.Length("SETMIXdll", 3), 10000) << c.name;
            // The three mixture names share these files and fractions because they are the test
            // library's answer to SETMIXdll; the object takes them over instead of deriving them
            // from the name.
            EXPECT_EQ(o.GetFluidFiles(), "R32.FLD|R125.FLD|") << c.name;
            EXPECT_EQ(o.GetComponentCount(), 2);
            EXPECT_EQ(o.GetComposition(), "0.697614|0.302386");
            EXPECT_TRUE(o.IsMixture());
        } else {
            EXPECT_EQ(mock.Text("SETUPdll", 0), mockrp::Fluids() + c.file) << c.name;
            EXPECT_FALSE(o.IsMixture()) << c.name;
        }
    }
}

TEST_F(RefrObj002Mock, CompositionListsByMoleAndByMass)
{
    const std::string f = mockrp::Fluids();
    {
        RefrObj002 o;
        // The list alternates component and fraction. Without a MASS mark the fractions are mole
        // fractions, so no XMOLEdll conversion is needed.
        Start(o, "R32;0.7;R125;0.3");
        EXPECT_EQ(mock.Number("SETUPdll", 0), 2.0);
        // With several components each path ends in a bar, the last one too; a single fluid is
        // passed without one.
        EXPECT_EQ(mock.Text("SETUPdll", 0), f + "R32.fld|" + f + "R125.fld|");
        EXPECT_EQ(mock.Calls("XMOLEdll"), 0);
        const auto z = mock.Composition("CRITPdll", 3);
        EXPECT_DOUBLE_EQ(z[0], 0.7);
        EXPECT_DOUBLE_EQ(z[1], 0.3);
        // The entry behind the last component must be zero, as the library receives a composition
        // array longer than the mixture.
        EXPECT_DOUBLE_EQ(z[2], 0.0);
        EXPECT_EQ(o.GetComposition(), "0.700000|0.300000");
        EXPECT_TRUE(o.IsMixture());
        EXPECT_EQ(o.GetFluidName(), "R32_0.7_R125_0.3");
        // The molar mass is the mole-weighted sum: 36.4168 + 36.006 = 72.4228 g/mol.
        EXPECT_NEAR(o.MolarMass(), 0.7 * 52.024 + 0.3 * 120.02, 1e-12);
    }
    // Semicolons and commas both separate the entries, and MASS may stand alone or be joined to
    // the last number.
    for (const char* byMass : {"R32;0.7;R125;0.3;MASS", "R32,0.7,R125,0.3MASS"}) {
        mock.Reset();
        RefrObj002 o;
        Start(o, byMass);
        EXPECT_EQ(mock.Text("SETUPdll", 0), f + "R32.fld|" + f + "R125.fld|") << byMass;
        ASSERT_EQ(mock.Calls("XMOLEdll"), 1) << byMass;
        EXPECT_DOUBLE_EQ(o.GetMassFractions()[0], 0.7);
        EXPECT_DOUBLE_EQ(o.GetMassFractions()[1], 0.3);
        // Mass becomes mole fraction through the molar masses: 0.7 / 52.024 = 0.013455 and 0.3 /
        // 120.02 = 0.0025, so R32 makes up about 0.8433 of the moles. The library has to be given
        // this value, not 0.7.
        const double n32 = 0.7 / 52.024, n125 = 0.3 / 120.02;
        EXPECT_NEAR(o.GetMoleFractions()[0], n32 / (n32 + n125), 1e-12) << byMass;
        EXPECT_NEAR(mock.Composition("CRITPdll", 1)[0], n32 / (n32 + n125), 1e-12);
    }
    mock.Reset();
    RefrObj002 o;
    // Fractions that do not add up to one are scaled by their sum: 2 / (2 + 2) = 0.5.
    Start(o, "R32;2;R125;2");
    EXPECT_DOUBLE_EQ(o.GetMoleFractions()[0], 0.5);
    EXPECT_DOUBLE_EQ(o.GetMoleFractions()[1], 0.5);
}

TEST_F(RefrObj002Mock, BadCompositionListsFailBeforeTheLibrary)
{
    std::string many;
    // Twenty-one components are more than the object accepts, although each single entry is valid.
    for (int i = 0; i < 21; ++i) many += "R32;0.05;";
    struct Case {
        std::string name;
        int errorCode;
    };
    // After the overlong list come a zero sum that cannot be scaled, a negative fraction, a
    // fraction that is not a number, and a last component without its fraction.
    const Case cases[] = {{many, 1}, {"R32;0;R125;0", 0}, {"R32;-1;R125;0.5", 0}, {"R32;abc;R125;0.5", 0},
                          {"R32;0.7;R125", 0}};
    for (const Case& c : cases) {
        mock.Reset();
        RefrObj002 o;
        o.SetTableIndependent(true);
        EXPECT_EQ(o.Initialize(c.name, 0), -1) << c.name;
        EXPECT_EQ(mock.Calls("SETUPdll"), 0) << c.name;
        // A 0 in the case table means that the code is not checked, not that it has to be 0.
        if (c.errorCode > 0) {
            EXPECT_EQ(o.GetErrorCode(), c.errorCode) << c.name;
        }
        EXPECT_TRUE(LogHas("RefrObj002::SetupFluid")) << c.name;
        // A fluid that is not set up answers nothing and calls nothing.
        EXPECT_DOUBLE_EQ(o.PTtoV("", 500.0, 330.0, 1, -1.0, 0), kFailed);
        EXPECT_EQ(mock.Calls("TPFLSHdll"), 0);
        HXErrLog.ClearError("test", "");
    }
}

TEST_F(RefrObj002Mock, ConcentrationDependentFluidFollowsItsThresholds)
{
    RefrObj002 o;
    Start(o, "AMMONIAWATER");
    const std::string f = mockrp::Fluids();
    struct Case {
        double x;
        std::string files;
        int nc;
    };
    // The concentration is the mass fraction of water. Close to either end the fluid is set up as
    // the one pure component, in between as both, with 1 - x = 0.7 for ammonia at x = 0.3.
    const Case cases[] = {{0.005, f + "Ammonia.fld", 1},
                          {0.995, f + "Water.fld", 1},
                          {0.3, f + "Ammonia.fld|" + f + "Water.fld|", 2}};
    for (const Case& c : cases) {
        const int before = mock.Calls("SETUPdll");
        EXPECT_EQ(o.SetupFluid(c.x), 0);
        // The steps between these concentrations are far larger than the repeat tolerance, so each
        // one costs exactly one new set-up.
        EXPECT_EQ(mock.Calls("SETUPdll"), before + 1);
        EXPECT_EQ(mock.Text("SETUPdll", 0), c.files) << c.x;
        EXPECT_EQ(o.GetComponentCount(), c.nc);
    }
    EXPECT_DOUBLE_EQ(o.GetMassFractions()[0], 0.7);
    EXPECT_DOUBLE_EQ(o.GetMassFractions()[1], 0.3);
    // Within 1e-4 of the last concentration nothing is set up again, also
    // through a property call.
    const int setups = mock.Calls("SETUPdll");
    // The distance to the last concentration is 0.00005, half the tolerance.
    EXPECT_EQ(o.SetupFluid(0.30005), 0);
    o.PTtoV("", 500.0, 330.0, 1, 0.30005, 0);
    EXPECT_EQ(mock.Calls("SETUPdll"), setups);
    // The fifth argument carries the concentration, so a property call can itself trigger a
    // set-up: 0.5 is 0.2 away from the last one. Calls for ordinary fluids pass -1.0 there.
    o.PTtoV("", 500.0, 330.0, 1, 0.5, 0);
    EXPECT_EQ(mock.Calls("SETUPdll"), setups + 1);
    // A table row afterwards leaves the concentration behind.
    EXPECT_EQ(o.LetFluid("R22"), 0);
    EXPECT_FALSE(o.IsConcentrationDependent());
    // The concentration is now ignored: the files sent are those of R22 alone.
    EXPECT_EQ(o.SetupFluid(0.5), 0);
    EXPECT_EQ(mock.Text("SETUPdll", 0), f + "R22.fld");
}

// ---------------------------------------------------------------------------
// Cached calls

TEST_F(RefrObj002Mock, OneStateCostsOneLibraryCall)
{
    RefrObj002 o;
    Start(o, "R134a");
    const double v1 = o.PTtoV("", 500.0, 330.0, 1, -1.0, 0);
    // Same inputs, so the answer comes from the stored state without a second flash.
    const double v2 = o.PTtoV("", 500.0, 330.0, 1, -1.0, 0);
    EXPECT_EQ(mock.Calls("TPFLSHdll"), 1);
    EXPECT_DOUBLE_EQ(v1, v2);
    // The analytic vapour is an ideal gas. The factor 100 here and the factor 10 on energies below
    // fit a molar mass of 100 g/mol: mol/L times 100 gives kg/m3, and J/mol times 1000 / 100 gives
    // J/kg.
    EXPECT_NEAR(v1, mockfluid::R * 330.0 / (500.0 * 100.0), 1e-12);
    // One state is kept, not a list. This flash at a quality replaces it, so returning to the
    // first temperature and pressure costs a second TPFLSHdll call.
    o.PXtoH("", 500.0, 0.5, 1, -1.0, 0);
    o.PTtoV("", 500.0, 330.0, 1, -1.0, 0);
    EXPECT_EQ(mock.Calls("TPFLSHdll"), 2);

    // Transport of one state: one density root and one transport call.
    const TXP vapour{330.0, 1.0, 500.0};
    // The first argument picks the property: 0 conductivity, 1 viscosity, 2 heat capacity, 4
    // Prandtl number. They share one density and one transport result, which the call counts below
    // confirm.
    const double k = o.PropTXPtr(0, vapour, "", 1, false, -1.0, 0);
    const double mu = o.PropTXPtr(1, vapour, "", 1, false, -1.0, 0);
    const double cp = o.PropTXPtr(2, vapour, "", 1, false, -1.0, 0);
    EXPECT_EQ(mock.Calls("TPRHOdll"), 1);
    EXPECT_EQ(mock.Calls("TRNPRPdll"), 1);
    const double D = mockfluid::Dv(330.0, 500.0);
    EXPECT_NEAR(k, mockfluid::ConductivityVapour(330.0, D), 1e-12);
    // The library gives viscosity in micropascal seconds, the object in pascal seconds.
    EXPECT_NEAR(mu, mockfluid::ViscosityVapour(330.0, D) / 1e6, 1e-15);
    EXPECT_NEAR(cp, mockfluid::CpVapour * 10.0, 1e-9);
    const double pr = o.PropTXPtr(4, vapour, "", 1, false, -1.0, 0);
    EXPECT_NEAR(pr, mu * cp / k, 1e-9);
}

TEST_F(RefrObj002Mock, SaturatedEndsRefillHeatCapacities)
{
    RefrObj002 o;
    Start(o, "R134a");
    const double P = 1000.0;
    // At quality 1 the flash itself yields no usable heat capacities, so the object asks THERMdll
    // for them at the saturated end.
    o.PXtoH("", P, 1.0, 1, -1.0, 0);
    EXPECT_EQ(mock.Calls("THERMdll"), 1);
    // For an ideal gas cv is cp minus the gas constant.
    EXPECT_DOUBLE_EQ(o.GetState().cv, mockfluid::CpVapour - mockfluid::R);
    EXPECT_DOUBLE_EQ(o.GetState().cp, mockfluid::CpVapour);
    EXPECT_GT(o.GetState().w, 0.0);
    o.PXtoH("", P, 0.0, 1, -1.0, 0);
    EXPECT_EQ(mock.Calls("THERMdll"), 2);
    EXPECT_DOUBLE_EQ(o.GetState().cp, mockfluid::CpLiquid);
    // Inside the dome the two-phase values stay as the library gave them.
    o.PXtoH("", P, 0.5, 1, -1.0, 0);
    EXPECT_EQ(mock.Calls("THERMdll"), 2);
    // The library marks an undefined two-phase value with a large negative number, and the object
    // passes it on.
    EXPECT_LE(o.GetState().cv, -9999979.0);
}

TEST_F(RefrObj002Mock, AnswersInBothUnitSystems)
{
    RefrObj002 o;
    Start(o, "R134a");
    const double TK = 330.0, P = 500.0;
    // 330 K is 134.33 F and 500 kPa is about 72.516 psia. The divisor has to be the same rounded
    // 6.895 the object uses; the more exact 6.894757 would miss the tight tolerances below.
    const double TF = (TK - 273.15) * 1.8 + 32.0, Ppsi = P / 6.895;
    const double v = o.PTtoV("", P, TK, 1, -1.0, 0);
    EXPECT_NEAR(o.PTtoV("", Ppsi, TF, 2, -1.0, 0), v * 16.018463373960145, 1e-9);
    const double h = o.PXtoH("", P, 1.0, 1, -1.0, 0);
    EXPECT_NEAR(h, mockfluid::Hv(mockfluid::Tsat(P)) * 10.0, 1e-6);
    // Specific enthalpy converts by 2326 J/kg per Btu/lb, and entropy further down by 4186.8 J/kg
    // K per Btu/lb R.
    EXPECT_NEAR(o.PXtoH("", Ppsi, 1.0, 2, -1.0, 0), h / 2326.0, 1e-9);
    EXPECT_NEAR(o.PXtoT("", Ppsi, 1.0, 2, -1.0, 0), (mockfluid::Tsat(P) - 273.15) * 1.8 + 32.0, 1e-9);
    const double s = o.PropTXPth(3, TXP{TK, 1.0, P}, "", 1, false, -1.0, 0);
    EXPECT_NEAR(s, mockfluid::Sv(TK, P) * 10.0, 1e-6);
    // Round trip: the entropy found at temperature and pressure has to lead back to the enthalpy
    // of the same vapour state.
    EXPECT_NEAR(o.PStoH("", P, s, 1, -1.0, 0), mockfluid::Hv(TK) * 10.0, 1e-6);
    EXPECT_NEAR(o.PStoH("", Ppsi, s / 4186.8, 2, -1.0, 0), mockfluid::Hv(TK) * 10.0 / 2326.0, 1e-9);
    const double mu = o.PropTXPtr(1, TXP{TK, 1.0, P}, "", 1, false, -1.0, 0);
    EXPECT_NEAR(o.PropTXPtr(1, TXP{TF, 1.0, Ppsi}, "", 2, false, -1.0, 0), mu / 0.000413378873213765, 1e-9);
    const double k = o.PropTXPtr(0, TXP{TK, 1.0, P}, "", 1, false, -1.0, 0);
    EXPECT_NEAR(o.PropTXPtr(0, TXP{TF, 1.0, Ppsi}, "", 2, false, -1.0, 0), k / 1.7307346663713912, 1e-12);
    // Above the critical pressure: the critical temperature, in F as well.
    EXPECT_NEAR(o.PXtoT("", 4100.0 / 6.895, 1.0, 2, -1.0, 0), (mockfluid::Tc - 273.15) * 1.8 + 32.0, 1e-9);
    EXPECT_DOUBLE_EQ(o.PropTXPth(6, TXP{400.0, 1.0, 4100.0}, "", 1, true, -1.0, 0), mockfluid::Pc);
    // With the flag set, the enthalpy above the critical pressure answers one more than the
    // failure value, so a caller can tell this case from a failed call.
    EXPECT_DOUBLE_EQ(o.PropTXPth(1, TXP{400.0, 1.0, 4100.0}, "", 1, true, -1.0, 0), kFailed + 1.0);
}

TEST_F(RefrObj002Mock, RegionsOfTheStateProperties)
{
    RefrObj002 o;
    Start(o, "R134a");
    const double P = 1000.0;
    const double Ts = mockfluid::Tsat(P);
    // Just above the dew line counts as the two-phase state at quality
    // 0.999999, whose end state the library completes (the saturated vapour).
    const double h = o.PropTXPth(1, TXP{Ts + 0.0005, 1.0, P}, "", 1, false, -1.0, 0);
    EXPECT_DOUBLE_EQ(mock.Number("PQFLSHdll", 1), 0.999999);
    EXPECT_NEAR(h, mockfluid::Hv(Ts) * 10.0, 1e-6);
    // With quality 0 the temperature follows from the pressure alone, and the 0.0 given for it is
    // not used. The next check does the reverse and finds the pressure from the temperature.
    EXPECT_NEAR(o.PropTXPth(0, TXP{0.0, 0.0, P}, "", 1, false, -1.0, 0), Ts, 1e-9);
    EXPECT_NEAR(o.PropTXPth(6, TXP{Ts, 0.0, 0.0}, "", 1, true, -1.0, 0), P, 1e-9);
    EXPECT_NEAR(o.PropTXPth(2, TXP{Ts - 20.0, 0.0, P}, "", 1, false, -1.0, 0),
                1.0 / (100.0 * mockfluid::Dl(Ts - 20.0, P)), 1e-12);
    // Superheat, subcooling and minus the quality.
    const double hq = o.PXtoH("", P, 0.25, 1, -1.0, 0);
    EXPECT_NEAR(o.PHtoX("", P, hq, 1, -1.0, 0), 0.25, 1e-12);
    EXPECT_NEAR(o.PHtoSupSub("", P, hq, 1, -1.0, 0), -0.25, 1e-12);
    EXPECT_NEAR(o.PSupSubtoH("", P, -0.25, 1, -1.0, 0), hq, 1e-9);
    // -2 would be a quality of 2, which does not exist, so the call fails.
    EXPECT_DOUBLE_EQ(o.PSupSubtoH("", P, -2.0, 1, -1.0, 0), kFailed);
    const double hv = mockfluid::Hv(Ts + 10.0) * 10.0;
    EXPECT_NEAR(o.PHtoSupSub("", P, hv, 1, -1.0, 0), 10.0, 1e-9);
    EXPECT_NEAR(o.PSupSubtoH("", P, 10.0, 1, -1.0, 0), hv, 1e-6);
    // Subcooling comes back positive, just like superheat, so the number alone does not tell the
    // two apart. Going back, a positive 10 was taken as superheat.
    EXPECT_NEAR(o.PHtoSupSub("", P, mockfluid::Hl(Ts - 5.0) * 10.0, 1, -1.0, 0), 5.0, 1e-9);
    // A density inside the dome: a quality and a pressure on the line.
    const double vq = o.PXtoV("", P, 0.5, 1, -1.0, 0);
    const TXP s = o.TDtoTXP(1.0 / vq, Ts, "", 1, -1.0, 0);
    EXPECT_NEAR(s.X, 0.5, 1e-9);
    EXPECT_NEAR(s.P, P, 1e-6);
    double vL = 0, vV = 0, hL = 0, hLat = 0, hV = 0;
    EXPECT_EQ(o.PtoSatProps("", P, vL, vV, hL, hLat, hV, 1, -1.0), 0);
    EXPECT_NEAR(hLat, (mockfluid::Hv(Ts) - mockfluid::Hl(Ts)) * 10.0, 1e-6);
    double muL = 0, muV = 0, kL = 0, kV = 0, cpL = 0, cpV = 0;
    EXPECT_EQ(o.PtoSatTransport("", P, muL, muV, kL, kV, cpL, cpV, 1, -1.0), 0);
    EXPECT_NEAR(muL, mockfluid::ViscosityLiquid(Ts) / 1e6, 1e-15);
    EXPECT_NEAR(cpV, mockfluid::CpVapour * 10.0, 1e-9);
}

TEST_F(RefrObj002Mock, ZeroDensityIsAFailureNotANumber)
{
    RefrObj002 o;
    Start(o, "R134a");
    // A cleared state has zero density, whose reciprocal would be infinite; the volume has to be
    // the failure value with error code 1 instead.
    o.ClearState();
    EXPECT_DOUBLE_EQ(o.GetSpecificVolume(1), kFailed);
    EXPECT_EQ(o.GetErrorCode(), 1);
    testing::internal::CaptureStdout();
    const TXP s = o.TDtoTXP(0.0, 300.0, "", 1, -1.0, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("zero density in !!!!"), std::string::npos);
    EXPECT_DOUBLE_EQ(s.P, kFailed);
}

// ---------------------------------------------------------------------------
// Shared set-up, errors and fall-back

TEST_F(RefrObj002Mock, AnotherObjectsSetupIsReplacedBeforeTheNextCall)
{
    // Both objects work on one loaded library, which holds a single fluid at a time. Each has to
    // notice when the other has replaced its set-up.
    RefrObj002 a, b;
    Start(a, "R32");
    const double v = a.PTtoV("", 500.0, 330.0, 1, -1.0, 0);
    Start(b, "R134a");
    b.PTtoV("", 500.0, 330.0, 1, -1.0, 0);
    EXPECT_EQ(mock.Text("SETUPdll", 0), mockrp::Fluids() + "R134A.fld");
    const int setups = mock.Calls("SETUPdll");
    const int flashes = mock.Calls("TPFLSHdll");
    // Same inputs as a's last call, but the library holds b's fluid now.
    EXPECT_DOUBLE_EQ(a.PTtoV("", 500.0, 330.0, 1, -1.0, 0), v);
    EXPECT_EQ(mock.Calls("SETUPdll"), setups + 1);
    EXPECT_EQ(mock.Text("SETUPdll", 0), mockrp::Fluids() + "R32.fld");
    EXPECT_EQ(mock.Calls("TPFLSHdll"), flashes + 1);
    // While it stays a's, the cache holds.
    a.PTtoV("", 500.0, 330.0, 1, -1.0, 0);
    EXPECT_EQ(mock.Calls("TPFLSHdll"), flashes + 1);
}

// A set-up that stands with a warning (our library without a fluid's
// saturation expansions) works on, and each object says so once.
TEST_F(RefrObj002Mock, ASetUpWarningIsOneWarningRowPerObject)
{
    miratest::ScopedWorkDir dir;
    HXErrLog.SetFile("log.htm");
    HXErrLog.PrintOn();
    // Three set-ups are scripted to answer -117: a's first, b's, and a's repeat. A negative code
    // is a warning and the set-up stands; the positive codes in the next test are errors.
    mock.Fail("SETUPdll", 0, 3, -117);
    RefrObj002 a, b;
    Start(a, "R32");
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_GT(a.PTtoV("", 500.0, 330.0, 1, -1.0, 0), 0.0);
    Start(b, "R134a");
    // a's set-up is made again (with the same warning) before its next call.
    EXPECT_GT(a.PTtoV("", 500.0, 300.0, 1, -1.0, 0), 0.0);
    EXPECT_EQ(mock.Calls("SETUPdll"), 3);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    const std::string log = miratest::ReadFile(dir.Path() / "log.htm");
    std::size_t rows = 0;
    // Each search starts one character behind the last hit, so each occurrence is counted once.
    for (std::size_t at = log.find("library set-up warning -117"); at != std::string::npos;
         at = log.find("library set-up warning -117", at + 1))
        ++rows;
    // Three warnings were given but two rows are written: a's repeated set-up does not report
    // again.
    EXPECT_EQ(rows, 2u) << log;
    EXPECT_NE(log.find("Warning!"), std::string::npos);
    EXPECT_NE(log.find("scripted error"), std::string::npos);
}

TEST_F(RefrObj002Mock, LibraryErrorsFallBackToTheTablesAndKeepTheCode)
{
    miratest::ScopedWorkDir dir;
    const miratest::SyntheticFluid r22;
    miratest::WriteSyntheticTableSet(dir.Path(), r22);
    RefrObj002 o;
    o.LetPath(dir.Path().string());
    // Without table independence the object needs both the library and the synthetic tables, and
    // these tables are what it can fall back to.
    ASSERT_EQ(o.Initialize("R22", 0), 0) << HXErrLog.GetText();
    mock.Fail("TPFLSHdll", 0, 1, 5);
    const double T = 30.0, P = 300.0;  // superheated in the synthetic set
    const double v = o.PTtoV("", P, T + 273.15, 1, -1.0, 0);
    // The value now comes from interpolated tables, hence a tolerance of 0.1 percent instead of
    // rounding error.
    EXPECT_NEAR(v, r22.VapourVolume(T, P), 1e-3 * r22.VapourVolume(T, P));
    // The code stays although a usable value was returned, so a caller can see that the library
    // call failed.
    EXPECT_EQ(o.GetErrorCode(), 5);
    EXPECT_NE(o.GetErrorText().find("scripted error"), std::string::npos);
    // PropTXPth has no fall-back of its own: the code of the last call decides.
    mock.Fail("TPRHOdll", 0, 1, 3);
    EXPECT_DOUBLE_EQ(o.PropTXPth(3, TXP{T + 273.15, 1.0, P}, "", 1, false, -1.0, 0), kFailed);
    mock.Fail("PQFLSHdll", 0, 1, 2);
    double vL = 0, vV = 0, hL = 0, hLat = 0, hV = 0;
    // The saturation properties also stop at a library error, with a status of -1.
    EXPECT_EQ(o.PtoSatProps("", 500.0, vL, vV, hL, hLat, hV, 1, -1.0), -1);

    // The concentration-dependent fluid has no tables to fall back to.
    RefrObj002 aw;
    aw.LetPath(dir.Path().string());
    aw.SetTableIndependent(true);
    ASSERT_EQ(aw.Initialize("AMMONIAWATER", 0), 0);
    mock.Fail("TPFLSHdll", 0, 1, 5);
    EXPECT_DOUBLE_EQ(aw.PTtoV("", P, T + 273.15, 1, 0.3, 0), kFailed);
    EXPECT_EQ(aw.GetErrorCode(), 5);
}

TEST_F(RefrObj002Mock, NormalUseNeedsTheFluidsOwnTables)
{
    miratest::ScopedWorkDir dir;
    RefrObj002 o;
    o.LetPath(dir.Path().string());
    // Here the mixture is refused for want of its table files, before the library is asked to set
    // anything up.
    EXPECT_EQ(o.Initialize("R32;0.7;R125;0.3", 0), -1);
    EXPECT_TRUE(LogHas("no .DEF file"));
    EXPECT_EQ(mock.Calls("SETUPdll"), 0);
    // The name built from the list is entered among the user fluids even though Initialize failed;
    // separators become underscores.
    EXPECT_EQ(RefrDefinition.UserFluidNames().back(), "R32_0.7_R125_0.3");
    // Names that cannot name a table folder are refused.
    HXErrLog.ClearError("test", "");
    // The first name would lead out of the table folder, the second is too long for a folder name.
    EXPECT_EQ(o.Initialize("../R32", 0), -1);
    EXPECT_EQ(o.Initialize(std::string(300, 'A'), 0), -1);
    EXPECT_TRUE(LogHas("RefrObj002::LetFluid"));
}

TEST_F(RefrObj002Mock, ALibraryWithoutARoutineIsRefused)
{
    // Set after the fixture's own RPPrefix, so this folder is the one Initialize sees.
    mockrp::EnvSetting partial{"RPPrefix", mockrp::PartialFolder().c_str()};
    RefrObj002 o;
    o.SetTableIndependent(true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(o.Initialize("R134a", 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("successfully"), std::string::npos);
    // The missing routine is named although nothing here asks for surface tension: loading already
    // requires it.
    EXPECT_TRUE(LogHas("SURFTdll"));
    EXPECT_DOUBLE_EQ(o.PXtoH("", 500.0, 1.0, 1, -1.0, 0), kFailed);
    // Later calls on the refused library return the failure value and error code 1.
    EXPECT_EQ(o.GetErrorCode(), 1);
}

// These tests do without the fixture, whose RPPrefix would hide the search below the install
// folder.
TEST(RefrObj002Load, LibraryPathsFollowPrefixOrFolder)
{
    miratest::ScopedWorkDir dir;
    {
        // A null value takes the variable away, so the path given by LetPath decides.
        mockrp::EnvSetting prefix{"RPPrefix", nullptr};
        RefrObj002 o;
        o.LetPath(dir.Path().string());
        EXPECT_EQ(o.Initialize("R22", 0), -1);
        EXPECT_TRUE(LogHas((dir.Path() / "bin" / "librefprop.so").string()));
        // The second argument selects the library file: 0 means librefprop.so, 1 means
        // librefprop1.so.
        EXPECT_EQ(o.Initialize("R22", 1), -1);
        EXPECT_TRUE(LogHas((dir.Path() / "bin" / "librefprop1.so").string()));
    }
    {
        // With RPPrefix set, the library is looked for directly in that folder, without a bin
        // level.
        mockrp::EnvSetting prefix{"RPPrefix", (dir.Path() / "rp").string().c_str()};
        RefrObj002 o;
        EXPECT_EQ(o.Initialize("R22", 0), -1);
        EXPECT_TRUE(LogHas((dir.Path() / "rp" / "librefprop.so").string()));
    }
    {
        // The test library placed below an install folder, found without
        // RPPrefix, with its fluid folders below the install folder's bin/.
        std::filesystem::create_directories(dir.Path() / "bin");
        std::filesystem::create_symlink(mockrp::Folder() + "/librefprop.so", dir.Path() / "bin" / "librefprop.so");
        mockrp::EnvSetting prefix{"RPPrefix", nullptr};
        mockrp::EnvSetting install{"TAVOMIRA", dir.Path().string().c_str()};
        mockrp::Control mock;
        ASSERT_TRUE(mock.Loaded());
        mock.Reset();
        RefrObj002 o;
        o.LetPath(dir.Path().string());
        o.SetTableIndependent(true);
        EXPECT_EQ(o.Initialize("R134a", 0), 0);
        EXPECT_EQ(mock.Text("SETUPdll", 0), dir.Path().string() + "/bin/fluids/R134A.fld");
    }
}

TEST(RefrObj002Load, PathsTooLongForTheLibraryFailCleanly)
{
    miratest::ScopedWorkDir dir;
    // A library folder whose fluid-file paths exceed 255 characters.
    fs::path deep = dir.Path();
    while (deep.string().size() < 250) deep /= std::string(40, 'd');
    fs::create_directories(deep);
    fs::create_symlink(mockrp::Folder() + "/librefprop.so", deep / "librefprop.so");
    mockrp::EnvSetting prefix{"RPPrefix", deep.string().c_str()};
    mockrp::Control mock;
    ASSERT_TRUE(mock.Loaded());
    mock.Reset();
    RefrObj002 o;
    o.SetTableIndependent(true);
    EXPECT_EQ(o.Initialize("R134a", 0), -1);
    EXPECT_TRUE(LogHas("too long"));
    // The overlong path has to be caught before the call, since the library's 255-character fields
    // could not hold it.
    EXPECT_EQ(mock.Calls("SETUPdll"), 0);
}

// ---------------------------------------------------------------------------
// Our own library

TEST(RefrObj002Library, R134aThroughOurOwnLibrary)
{
    const std::filesystem::path lib = std::filesystem::path(MIRA_DATA_DIR) / "bin" / "librefprop.so";
    // The library is a build product and may be absent, in which case the test is skipped rather
    // than failed.
    if (!std::filesystem::exists(lib)) GTEST_SKIP() << "librefprop.so not built";
    mockrp::EnvSetting prefix{"RPPrefix", nullptr};
    mockrp::EnvSetting install{"TAVOMIRA", MIRA_DATA_DIR};
    RefrObj002 o;
    o.LetPath(MIRA_DATA_DIR);
    o.SetTableIndependent(true);
    ASSERT_EQ(o.Initialize("R134a", 0), 0) << HXErrLog.GetText();
    // Saturation pressure of R134a at 0 C: 292.8 kPa (handbook value).
    EXPECT_NEAR(o.PropTXPth(6, TXP{273.15, 0.0, 0.0}, "R134a", 1, true, -1.0, 0), 292.8, 6.0);
    EXPECT_EQ(o.GetErrorCode(), 0);
}

}  // namespace
