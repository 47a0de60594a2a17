// The second-law warning of a solved run, one row per broken bound naming
// the component, the run and the bound, with the results and the status
// letter left as they are: a condenser whose refrigerant leaves colder than
// its water enters (tests/fixtures/components/condenser_cross.sys, the
// cross checked from the tables), a compressor state whose power is below
// the isentropic work of its flow (the tables' isentrope), an ejector whose
// outlet holds less entropy than its inlets; and none from any bundled
// example.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "components/SecondLaw.h"
#include "components/refrigerant/Compressor.h"
#include "components/refrigerant/Ejector.h"
#include "properties/fluids/AirCoolObjects.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Warnings(const std::string& log)
{
    std::string rows;
    for (std::size_t at = log.find("SecondLaw"); at != std::string::npos; at = log.find("SecondLaw", at + 1))
        rows += log.substr(at, log.find("</TR>", at) - at) + "\n";
    return rows;
}

// R134a and water in English units on the installed tables.
struct Tables {
    Tables()
    {
        r134a.LetPath(ReadInstallFolder());
        water.LetPath(ReadInstallFolder());
        ok = r134a.Initialize("R134a", 0) == 0 && water.Initialize("water", 1) == 0;
    }
    RefrObj003 r134a;
    CoolObj001 water;
    bool ok = false;
};

TEST(SecondLawWarning, CondenserRefrigerantLeavingBelowTheEnteringWater)
{
    miratest::ScopedWorkDir dir;
    std::filesystem::copy_file(miratest::Fixture("components/condenser_cross.sys"), dir.Path() / "system.sys");
    comptest::WriteControlFile("system.sys", "R134a");
    comptest::SystemRunner s;
    const comptest::SystemRun run = s.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "P") << "the rows solve; the warning changes no letter";

    // The cross, from the tables: the refrigerant's exit temperature at its
    // solved enthalpy against the water's entering temperature.
    Tables t;
    ASSERT_TRUE(t.ok);
    const double pOut = s.Value(0, 7), hOut = s.Value(0, 11);
    const double tOut = t.r134a.PHtoTliq("R134a", pOut, hOut, 2, -1.0, 0);
    const double tWater = t.water.PHtoT("water", s.Value(0, 8), s.Value(0, 12), 2, -1.0, 1);
    ASSERT_LT(tOut, tWater - secondlaw::kCrossMargin) << tOut << " F against " << tWater << " F";
    EXPECT_NEAR(tWater, 100.0, 0.05);

    const std::string rows = Warnings(miratest::ReadFile("SysErrLog.htm"));
    EXPECT_NE(rows.find("component 0 (Condenser), run 1"), std::string::npos) << rows;
    EXPECT_NE(rows.find("temperature cross"), std::string::npos) << rows;
    EXPECT_NE(rows.find("side 0 leaves colder than side 1 enters"), std::string::npos) << rows;
}

// A map compressor's solved state on R32 whose power is less than the
// isentropic work of its flow (as the chiller's R410A map gives when run on
// R32: 1.065), and one at 0.7: the first warns, the second does not.
TEST(SecondLawWarning, CompressorPowerBelowTheIsentropicWork)
{
    RefrObj003 f;
    f.LetPath(ReadInstallFolder());
    ASSERT_EQ(f.Initialize("R32", 0), 0);
    const std::string n = "R32";
    const double pSuc = 150.0, pDis = 450.0, mr = 600.0;
    const double hSuc = f.PXtoH(n, pSuc, 1.0, 2, -1.0, 0) + 3.0;  // a little superheat [Btu/lb]
    const double sSuc = f.PropTXPth(3, f.HPtoTXP(HP{hSuc, pSuc}, n, 2, -1.0), n, 2, false, -1.0, 0);
    const double work = mr * (f.PStoH(n, pDis, sSuc, 2, -1.0, 0) - hSuc);  // isentropic [Btu/h]
    ASSERT_GT(work, 0.0);
    for (const double eta : {1.065, 0.7}) {
        SCOPED_TRACE(eta);
        miratest::ScopedWorkDir dir;
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        Compressor001 c;
        c.SetFluidObject(&f, 0);
        c.SetSubstanceName0(n);
        c.SetErrLog(&log);
        c.SetName("Compressor");
        bool ok = false;
        c.GetSolvVariable(Compressor001::P_suc, ok).Value = pSuc;
        c.GetSolvVariable(Compressor001::P_dis, ok).Value = pDis;
        c.GetSolvVariable(Compressor001::H_Suc, ok).Value = hSuc;
        c.GetSolvVariable(Compressor001::Mr, ok).Value = mr;
        c.GetSolvVariable(Compressor001::Power, ok).Value = work / eta / 3.412;
        c.CheckSolvedState(2);
        log.Close();
        const std::string rows = Warnings(miratest::ReadFile("SysErrLog.htm"));
        if (eta > 1.0) {
            EXPECT_NE(rows.find("component 0 (Compressor), run 2"), std::string::npos) << rows;
            EXPECT_NE(rows.find("isentropic efficiency 1.065"), std::string::npos) << rows;
        } else {
            EXPECT_EQ(rows, "");
        }
    }
}

// An ejector state with the outlet at the lift the earlier mixing gave
// (167.34 psia from 703.9 lb/h at 377.5 psia and 574.6 lb/h at 127.7 psia):
// its outlet has less entropy than its inlets; a lower outlet has not.
TEST(SecondLawWarning, EjectorOutletBelowItsInletsEntropy)
{
    RefrObj003 f;
    f.LetPath(ReadInstallFolder());
    ASSERT_EQ(f.Initialize("R410A", 0), 0);
    for (const double pOut : {167.34, 135.0}) {
        miratest::ScopedWorkDir dir;
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        Ejector001 e;
        e.SetFluidObject(&f, 0);
        e.SetSubstanceName0("R410A");
        e.SetErrLog(&log);
        e.SetName("Ejector");
        bool ok = false;
        const double m1 = 703.9, m2 = 574.6, h1 = 109.807, h2 = 183.0;
        const double values[][2] = {{Ejector001::M1, m1}, {Ejector001::M2, m2}, {Ejector001::M, m1 + m2},
                                    {Ejector001::H1, h1}, {Ejector001::H2, h2},
                                    {Ejector001::H, (m1 * h1 + m2 * h2) / (m1 + m2)},
                                    {Ejector001::P1, 377.5}, {Ejector001::P2, 127.7}, {Ejector001::Pout, pOut}};
        for (const auto& v : values) e.GetSolvVariable(static_cast<int>(v[0]), ok).Value = v[1];
        e.CheckSolvedState(3);
        log.Close();
        const std::string rows = Warnings(miratest::ReadFile("SysErrLog.htm"));
        if (pOut > 150.0) {
            EXPECT_NE(rows.find("component 0 (Ejector), run 3"), std::string::npos) << rows;
            EXPECT_NE(rows.find("entropy generation"), std::string::npos) << rows;
        } else {
            EXPECT_EQ(rows, "");
        }
        EXPECT_EQ(log.ErrFlag, 0) << "a warning is no error";
    }
}

// Every bundled example, run as its folder gives it, writes no second-law
// row.
class BundledExample : public ::testing::TestWithParam<const char*> {};

TEST_P(BundledExample, WritesNoSecondLawWarning)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath(std::string("examples/") + GetParam()), dir.Path());
    comptest::SystemRunner s;
    const comptest::SystemRun run = s.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(Warnings(miratest::ReadFile("SysErrLog.htm")), "");
}

INSTANTIATE_TEST_SUITE_P(Examples, BundledExample,
                         ::testing::Values("basic", "chiller", "coil-variants", "economizer", "ejector-cycle",
                                           "ftcoil-condenser", "group-coils", "hx-effectiveness", "manifold",
                                           "plate-exchangers", "water-cooled-condenser", "wraptank"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
