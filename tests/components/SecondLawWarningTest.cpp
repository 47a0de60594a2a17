// The second-law warning of a solved run, one row per broken bound naming
// the component, the run and the bound, with the results and the status
// letter left as they are: a condenser whose refrigerant leaves colder than
// its water enters (tests/fixtures/components/condenser_cross.sys, the
// cross checked from the tables), a compressor state whose power is below
// the isentropic work of its flow (the tables' isentrope), an ejector whose
// outlet holds less entropy than its inlets; every exchanger and compressor
// family's bound on a state that breaks it and one that does not (the
// detailed, curve-fit, microchannel, plate, tube-in-tube, interlaced,
// block and tank-node coils, the UA-ATD and simple effectiveness
// exchangers, the efficiency and twenty-coefficient compressors, a coupled
// pair judged by its group); and none from any bundled example.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "components/air/EvapCooling.h"
#include "components/SecondLaw.h"
#include "components/hx/EffectHX.h"
#include "components/hx/GroupHX.h"
#include "components/hx/InterlacedCoil.h"
#include "components/hx/MHXCoil.h"
#include "components/hx/SegToSegHX.h"
#include "components/hx/UAATD.h"
#include "components/hx/VelkHX.h"
#include "components/hx/WrapTankCoil.h"
#include "components/refrigerant/Compressor.h"
#include "components/refrigerant/CompressorEffic.h"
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

// The warning rows `check` writes on a log of its own, in a folder of its
// own.
std::string WarningRows(const std::function<void(ErrLog&)>& check)
{
    miratest::ScopedWorkDir dir;
    ErrLog log;
    log.SetFile("SysErrLog.htm");
    log.PrintOn();
    check(log);
    log.Close();
    EXPECT_EQ(log.ErrFlag, 0) << "a warning is no error";
    return Warnings(miratest::ReadFile("SysErrLog.htm"));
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

// ---- Every family's bound, state by state ------------------------------------------

// R410A on the installed tables, English units.
RefrObj003& R410A()
{
    static RefrObj003 f;
    static const bool ok = [] {
        f.LetPath(ReadInstallFolder());
        return f.Initialize("R410A", 0) == 0;
    }();
    EXPECT_TRUE(ok);
    return f;
}

void SetVar(Component001& c, int index, double value)
{
    bool ok = false;
    c.GetSolvVariable(index, ok).Value = value;
    ASSERT_TRUE(ok) << index;
}

// A condensing refrigerant at 400 psia (dew point about 120 F) entering as
// vapour at 160 F and leaving as liquid at 90 F, giving 10000 Btu/h to an
// outside fluid that warms from `tIn` to tIn + 10 F: entering at 95 F the
// outside fluid is hotter than the leaving refrigerant (a cross of 5 F), at
// 85 F it is not.
template <class Coil>
void CondensingState(Component001& c, double tIn)
{
    RefrObj003& f = R410A();
    const std::string n = "R410A";
    c.SetFluidObject(&f, 0);
    c.SetSubstanceName0(n);
    const double p = 400.0;
    SetVar(c, Coil::PIN, p);
    SetVar(c, Coil::POUT, p);
    SetVar(c, Coil::HIN, f.PTtoHvap(n, p, 160.0, 0.0, 2, -1.0, 0));
    SetVar(c, Coil::HOUT, f.PTtoHliq(n, p, 90.0, 2, -1.0, 0));
    SetVar(c, Coil::Q_TOT, 10000.0);
    SetVar(c, Coil::TI_FLD, tIn);
    SetVar(c, Coil::TO_FLD, tIn + 10.0);
}

struct FamilyCase {
    const char* Name;
    // Builds the component at the breaking state (true) or a sound one.
    std::function<std::unique_ptr<Component001>(bool breaks)> Make;
    const char* Bound;  // text of the row the breaking state writes
};

template <class Coil>
FamilyCase CoilCase(const char* name)
{
    return {name,
            [](bool breaks) {
                auto c = std::make_unique<Coil>();
                CondensingState<Coil>(*c, breaks ? 95.0 : 85.0);
                return std::unique_ptr<Component001>(std::move(c));
            },
            "the refrigerant leaves colder than the outside fluid enters"};
}

// A component of given values, one of which breaks the bound or not.
template <class Unit>
FamilyCase GivenCase(const char* name, std::vector<std::pair<int, double>> given, int index, double breaking,
                     double sound, const char* bound)
{
    return {name,
            [=](bool breaks) {
                auto c = std::make_unique<Unit>();
                for (const auto& [i, x] : given) SetVar(*c, i, x);
                SetVar(*c, index, breaks ? breaking : sound);
                return std::unique_ptr<Component001>(std::move(c));
            },
            bound};
}

template <class Compressor>
FamilyCase CompressionCase(const char* name)
{
    return {name,
            [](bool breaks) {
                RefrObj003& f = R410A();
                const std::string n = "R410A";
                auto c = std::make_unique<Compressor>();
                c->SetFluidObject(&f, 0);
                c->SetSubstanceName0(n);
                const double pSuc = 130.0, pDis = 400.0, mr = 500.0;
                const double hSuc = f.PXtoH(n, pSuc, 1.0, 2, -1.0, 0) + 3.0;
                const double sSuc = f.PropTXPth(3, f.HPtoTXP(HP{hSuc, pSuc}, n, 2, -1.0), n, 2, false, -1.0, 0);
                const double work = mr * (f.PStoH(n, pDis, sSuc, 2, -1.0, 0) - hSuc);  // isentropic [Btu/h]
                SetVar(*c, Compressor::P_suc, pSuc);
                SetVar(*c, Compressor::P_dis, pDis);
                SetVar(*c, Compressor::H_Suc, hSuc);
                SetVar(*c, Compressor::Mr, mr);
                SetVar(*c, Compressor::Power, work / (breaks ? 1.1 : 0.7) / 3.412);
                return std::unique_ptr<Component001>(std::move(c));
            },
            "isentropic efficiency 1.1 outside 0 .. 1"};
}

const FamilyCase kFamilies[] = {
    CoilCase<FTCoil003>("FTCoil003"),
    CoilCase<FTCoil005>("FTCoil005 curve-fit coil"),
    CoilCase<MHXCoil003>("MHXCoil003"),
    CoilCase<BPHE001>("BPHE001"),
    CoilCase<TubInTub001>("TubInTub001"),
    CoilCase<FTCoil010>("FTCoil010 interlaced member"),
    CoilCase<Velk6HX001>("Velk6HX001"),
    // A tank-node coil: against the coldest of its two nodes in use (95 F
    // and 100 F), not against the tank's mean.
    {"WrapTankCoil003",
     [](bool breaks) {
         auto c = std::make_unique<WrapTankCoil003>();
         CondensingState<WrapTankCoil003>(*c, 60.0);
         c->NodeCount = 2;
         SetVar(*c, WrapTankCoil003::TNOD0, 100.0);
         SetVar(*c, WrapTankCoil003::TNOD0 + 1, breaks ? 95.0 : 85.0);
         return std::unique_ptr<Component001>(std::move(c));
     },
     "the refrigerant leaves colder than the coldest tank node enters"},
    GivenCase<UAATD001>("UAATD001",
                        {{UAATD001::ThEND1, 140.0}, {UAATD001::TcEND1, 120.0}, {UAATD001::ThEND2, 90.0}},
                        UAATD001::TcEND2, 95.0, 85.0, "temperature cross of 5 F: the hot stream at end 2"),
    // A stream heated towards 120 F that leaves at 125 F.
    GivenCase<EffectHXSimple001>("EffectHXSimple001",
                                 {{EffectHXSimple001::TIN0, 120.0}, {EffectHXSimple001::Tin1, 80.0},
                                  {EffectHXSimple001::Mf, 1000.0}, {EffectHXSimple001::Q, -1000.0}},
                                 EffectHXSimple001::Tout1, 125.0, 115.0,
                                 "the stream leaves hotter than the other stream enters"),
    // Air at 95 F over a wetted surface at 65 F, leaving at 60 F.
    GivenCase<EvapCooling002>("EvapCooling002",
                              {{EvapCooling002::Ts, 65.0}, {EvapCooling002::Tairin, 95.0},
                               {EvapCooling002::Mfairin, 5000.0}},
                              EvapCooling002::Tairout, 60.0, 70.0,
                              "the air leaves colder than the wetted surface enters"),
    CompressionCase<CompressorEffic001>("CompressorEffic001"),
    CompressionCase<Comp20Map001>("Comp20Map001"),
};

void PrintTo(const FamilyCase& c, std::ostream* out) { *out << c.Name; }

class FamilyBound : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FamilyBound, TheBreakingStateWarnsTheSoundOneNot)
{
    const FamilyCase& k = GetParam();
    for (const bool breaks : {true, false}) {
        SCOPED_TRACE(breaks ? "breaking state" : "sound state");
        const std::string rows = WarningRows([&](ErrLog& log) {
            std::unique_ptr<Component001> c = k.Make(breaks);
            c->SetErrLog(&log);
            c->SetName("Unit");
            c->CheckSolvedState(4);
        });
        if (breaks) {
            EXPECT_NE(rows.find("component 0 (Unit), run 4"), std::string::npos) << rows;
            EXPECT_NE(rows.find(k.Bound), std::string::npos) << rows;
        } else {
            EXPECT_EQ(rows, "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyBound, ::testing::ValuesIn(kFamilies), [](const auto& info) {
    std::string name = info.param.Name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// A wrap-tank coil's variable 15 is the tank's mean water temperature: a
// coil may leave colder than the mean where the water beside its exit is
// colder, so that is no bound and no row.
TEST(SecondLawWarning, AWrapTankCoilAgainstTheMeanTankWaterWritesNoRow)
{
    const std::string rows = WarningRows([](ErrLog& log) {
        WrapTankCoil001 c;
        CondensingState<WrapTankCoil001>(c, 110.0);
        c.SetErrLog(&log);
        c.CheckSolvedState(1);
    });
    EXPECT_EQ(rows, "");
}

// Two coils facing each other in a group: the pair is judged, refrigerant
// against refrigerant, by the group; the coils' own check (against an
// outside temperature that is only the group's reference) stays silent.
TEST(SecondLawWarning, ACoupledPairIsJudgedByItsGroup)
{
    for (const bool breaks : {true, false}) {
        SCOPED_TRACE(breaks ? "breaking state" : "sound state");
        const std::string rows = WarningRows([&](ErrLog& log) {
            BPHE001 hot, cold;
            GroupTPHX001 pair;
            for (Component001* c : {static_cast<Component001*>(&hot), static_cast<Component001*>(&cold),
                                    static_cast<Component001*>(&pair)})
                c->SetErrLog(&log);
            pair.SetName("Pair");
            hot.SetName("Hot pass");
            cold.SetName("Cold pass");
            ASSERT_EQ(pair.LinkMember(&hot, 0), 0);
            ASSERT_EQ(pair.LinkMember(&cold, 1), 0);
            // The hot pass condenses (160 F in, 90 F out) with its reference
            // at 200 F; the cold one evaporates at 100 psia from liquid at
            // 20 F to vapour at 170 F, hotter than the hot pass enters, or at
            // 80 F.
            CondensingState<BPHE001>(hot, 200.0);
            RefrObj003& f = R410A();
            CondensingState<BPHE001>(cold, 0.0);
            SetVar(cold, BPHE001::PIN, 100.0);
            SetVar(cold, BPHE001::POUT, 100.0);
            SetVar(cold, BPHE001::HIN, f.PTtoHliq("R410A", 100.0, 20.0, 2, -1.0, 0));
            SetVar(cold, BPHE001::HOUT, f.PTtoHvap("R410A", 100.0, breaks ? 170.0 : 80.0, 0.0, 2, -1.0, 0));
            SetVar(cold, BPHE001::Q_TOT, -10000.0);
            for (Component001* c : {static_cast<Component001*>(&hot), static_cast<Component001*>(&cold),
                                    static_cast<Component001*>(&pair)})
                c->CheckSolvedState(2);
        });
        if (breaks) {
            EXPECT_NE(rows.find("component 0 (Pair), run 2"), std::string::npos) << rows;
            EXPECT_NE(rows.find("the refrigerant of component 0 (Cold pass) leaves hotter than the refrigerant of "
                                "component 0 (Hot pass) enters"),
                      std::string::npos)
                << rows;
            EXPECT_EQ(rows.find("outside fluid"), std::string::npos) << rows;
        } else {
            EXPECT_EQ(rows, "");
        }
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
                         ::testing::Values("adsorption", "basic", "chiller", "coil-variants", "economizer",
                                           "ejector-cycle", "energy-recovery", "evap-cooling", "fan-and-pump",
                                           "ftcoil-condenser", "group-coils", "hpwh-day", "hx-effectiveness",
                                           "liquid-desiccant", "manifold", "plate-exchangers", "sky-cooling",
                                           "two-region-tank", "unit-map", "water-cooled-condenser", "water-heater",
                                           "wraptank"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
