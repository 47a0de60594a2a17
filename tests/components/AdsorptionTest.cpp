// The adsorbent material functions against their band tables and reaction
// constants, the adsorption generator's rows and time step against the
// bed's energy balance, its desorber run under MiraSys on the bundled
// ammonia tables, and a desorber and an adsorber of a high-temperature salt
// in one system, each on its own synthetic 2-D table.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "base/ProgramState.h"
#include "components/air/Adsorbent.h"
#include "components/air/AdsorpGenerator.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/ComponentRecords.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TableWriter.h"
#include "tests/support/TestSupport.h"

namespace {

using A = AdsorpGenerator001;
using comptest::Set;
using comptest::SetParam;
using comptest::Var;

double Kelvin(double tF)
{
    return (tF - 32.0) / 1.8 + 273.15;
}
// A line of a band table in bar.
double Line(double a, double b, double tF)
{
    return a * std::exp(-b * 1000.0 / Kelvin(tF));
}
constexpr double kPsiaPerBar = 100.0 / 6.895;

TEST(AdsorbentFunctions, BandsSaltsAndReactions)
{
    double p = 0.0;
    const double t = 200.0;
    // Type 0: C = 0.4 lies in (0.3, 0.4] and gives its upper line; 0.35 the mean.
    ASSERT_EQ(AdsorbentVaporPressure(t, 0.4, 0, -1, 1, p), 0);
    EXPECT_NEAR(p, Line(123269, 2.888, t) * kPsiaPerBar, 1e-9 * p);
    AdsorbentVaporPressure(t, 0.35, 0, -1, 1, p);
    EXPECT_NEAR(p, 0.5 * (Line(123269, 2.888, t) + Line(123498, 2.982, t)) * kPsiaPerBar, 1e-9 * p);
    // Above 1 the line of 1; at or below the lowest edge the lowest line.
    AdsorbentVaporPressure(t, 1.2, 0, -1, 1, p);
    EXPECT_NEAR(p, Line(122529, 2.814, t) * kPsiaPerBar, 1e-9 * p);
    AdsorbentVaporPressure(t, 0.05, 1, -1, 1, p);
    EXPECT_NEAR(p, Line(123270, 3.669, t) * kPsiaPerBar, 1e-9 * p);
    AdsorbentVaporPressure(t, 0.05, 2, -1, 1, p);
    EXPECT_NEAR(p, Line(123395, 3.774, t) * kPsiaPerBar, 1e-9 * p);
    // Cold beds hold no vapour below 1 psia.
    AdsorbentVaporPressure(-100.0, 0.1, 0, -1, 1, p);
    EXPECT_EQ(p, 1.0);
    // Type 3 ignores the concentration.
    double p3a = 0.0, p3b = 0.0;
    AdsorbentVaporPressure(t, 0.2, 3, -1, 1, p3a);
    AdsorbentVaporPressure(t, 0.9, 3, -1, 1, p3b);
    EXPECT_EQ(p3a, p3b);
    // Reactions: the desorber's pressure is the adsorber's over f^2.
    for (const auto& [type, f2] : {std::pair{-101, 4.0}, std::pair{-100, 1.5625}}) {
        double d = 0.0, a = 0.0;
        AdsorbentVaporPressure(t, 0.5, type, -1, 1, d);
        AdsorbentVaporPressure(t, 0.5, type, -1, 0, a);
        EXPECT_NEAR(a / d, f2, 1e-12) << type;
        double s = 0.0;
        EXPECT_EQ(SaltVaporPressure(t, type, 1, s), 0);
        EXPECT_EQ(s, d);
    }
    double s = 0.0;
    EXPECT_EQ(SaltVaporPressure(t, 3, 1, s), -1);
    EXPECT_EQ(s, 14.7);
    // Heats: type 4 steps at 0.55 and 0.71; the band types have none.
    constexpr double kBtu = 1000.0 * 0.0009478171203133172 / 2.2046226218487757;
    double h = 0.0;
    AdsorbentHeat(t, 0.5499, 4, -1, 1, h);
    EXPECT_NEAR(h, 2634.12 * kBtu, 1e-9);
    AdsorbentHeat(t, 0.55, 4, -1, 1, h);
    EXPECT_NEAR(h, 2831.06 * kBtu, 1e-9);
    AdsorbentHeat(t, 0.71, 4, -1, 1, h);
    EXPECT_NEAR(h, 3052.59 * kBtu, 1e-9);
    EXPECT_EQ(AdsorbentHeat(t, 0.5, 0, -1, 1, h), -1);
    EXPECT_EQ(h, kAdsorbentFailed);
    double cp = 0.0;
    AdsorbentCp(t, 0.6, 4, -1, cp);
    EXPECT_NEAR(cp, (3.9474 * 0.36 - 8.5022 * 0.6 + 5.7533) * kBtu / 1.8, 1e-12);
    EXPECT_EQ(AdsorbentCp(t, 0.6, 7, -1, cp), -1);
    EXPECT_EQ(AdsorbentVaporPressure(t, 0.6, 7, -1, 1, p), -1);
    EXPECT_EQ(p, kAdsorbentFailed);
}

RefrPropBase001* Ammonia()
{
    static RefrObj003 fluid;
    static const bool ready = [] {
        fluid.LetPath(ReadInstallFolder());
        return fluid.LetFluid("AMMONIA") == 0;
    }();
    return ready ? &fluid : nullptr;
}

// A desorber of the fixture's make, its solve's heats given directly.
std::unique_ptr<AdsorpGenerator001> Bed(int type = 0, bool fixedStep = false)
{
    auto b = std::make_unique<AdsorpGenerator001>();
    SetParam(*b, A::DESORB, 1);
    SetParam(*b, A::TYPE, type);
    SetParam(*b, A::MATERIALWEIGHT, 100.0);
    SetParam(*b, A::INIREFRWEIGHT, 2.0);
    SetParam(*b, A::ENDREFRWEIGHT, 1.0);
    SetParam(*b, A::DTMAX, 5.0);
    SetParam(*b, A::DWMAX, 0.1);
    Set(*b, A::TS, 200.0, true);
    Var(*b, A::TS).SetLower(0.0);
    Var(*b, A::TS).SetUpper(400.0);
    Set(*b, A::CONCEN, 100.0 / 102.0, true);
    Set(*b, A::MF, 2.0, true);
    Set(*b, A::EXTRAREFRLOSS, 0.0, true);
    if (fixedStep) Set(*b, A::vTIMESTEP, 600.0, true);
    b->LetCoefficients();
    b->SetFluidObject(Ammonia(), 0);
    b->SetSubstanceName0("AMMONIA");
    Set(*b, A::Q_LAT, 800.0, false);
    Set(*b, A::Q_SEN, 20.0, false);
    Set(*b, A::Q_TOT, 2000.0, true);
    return b;
}

// The step's energy balance by hand: (T0 - T1) cp M = q dt with the band
// adsorbents' cp of 1.05 kJ/(kg K).
void ExpectBalanced(AdsorpGenerator001& b, double t0, double q, const char* name)
{
    const double cp = 1.05 * 1000.0 * 0.0009478171203133172 / 2.2046226218487757 / 1.8;
    const double dt = Var(b, A::vTIMESTEP).Value / 3600.0;
    // The step-length search stops within 1e-4 h.
    EXPECT_NEAR((t0 - Var(b, A::TS).Value) * cp * 100.0, q * dt, 1e-4 * std::fabs(q) + 1e-3) << name;
    EXPECT_NEAR(Var(b, A::vENDREFRWEIGHT).Value, Var(b, A::vINIREFRWEIGHT).Value - 2.0 * dt, 1e-12) << name;
}

TEST(AdsorpGeneratorStep, StepsAgainstTheEnergyBalance)
{
    ResetProgramState();
    ASSERT_NE(Ammonia(), nullptr);
    const double q = 800.0 + 20.0 - 2000.0;  // heat that cools the bed: here it warms it
    {
        auto b = Bed();
        ASSERT_EQ(b->NextStep(), 0);
        // dt = DWMAX / c = 0.05 h, a change of 2.35 F within DTMAX.
        EXPECT_NEAR(Var(*b, A::vTIMESTEP).Value, 180.0, 1e-6);
        ExpectBalanced(*b, 200.0, q, "a variable step within DTMAX");
        EXPECT_NEAR(Var(*b, A::CONCEN).Value, 100.0 / (100.0 + 1.9), 1e-12);
    }
    {
        auto b = Bed();
        SetParam(*b, A::DTMAX, 1.0);
        ASSERT_EQ(b->NextStep(), 0);
        EXPECT_NEAR(Var(*b, A::TS).Value, 201.0, 1e-9) << "shortened to DTMAX, upward for heat in";
        ExpectBalanced(*b, 200.0, q, "a step shortened to DTMAX");
        EXPECT_LT(Var(*b, A::vTIMESTEP).Value, 180.0);
    }
    {
        auto b = Bed(0, true);
        SetParam(*b, A::DTMAX, 1.0);
        ASSERT_EQ(b->NextStep(), 0);
        EXPECT_NEAR(Var(*b, A::vTIMESTEP).Value, 600.0, 1e-9) << "a fixed step is never limited";
        ExpectBalanced(*b, 200.0, q, "a fixed step");
    }
    {
        // No flow: the step in which the bed warms by DTMAX.
        auto b = Bed();
        Set(*b, A::MF, 0.0, true);
        ASSERT_EQ(b->NextStep(), 0);
        EXPECT_NEAR(Var(*b, A::TS).Value, 205.0, 1e-9);
        EXPECT_EQ(Var(*b, A::Q_LAT).Value, 0.0);
    }
    {
        // At its end weight the bed stops running (a desorber at or below it).
        auto b = Bed();
        Set(*b, A::vENDREFRWEIGHT, 1.0, true);
        b->NextStep();
        EXPECT_EQ(b->GetRunning(), 0);
        auto a = Bed();
        SetParam(*a, A::DESORB, 0);
        SetParam(*a, A::ENDREFRWEIGHT, 2.0);
        a->NextStep();
        EXPECT_EQ(a->GetRunning(), 0) << "an adsorber at or above its end weight";
    }
    {
        // Steady state: nothing moves.
        auto b = Bed();
        SetParam(*b, A::STEADYSTATE, 1);
        ASSERT_EQ(b->NextStep(), 0);
        EXPECT_EQ(Var(*b, A::TS).Value, 200.0);
        EXPECT_EQ(Var(*b, A::vTIMESTEP).Value, 0.0);
        EXPECT_EQ(b->GetRunning(), 1);
    }
    {
        // A bed that would cross its upper bound stops there and reports the
        // share of the heat it took.
        auto b = Bed(0, true);
        Set(*b, A::TS, 398.0, true);
        Var(*b, A::TS).SetUpper(400.0);
        ASSERT_EQ(b->NextStep(), 0);
        EXPECT_EQ(Var(*b, A::TS).Value, 400.0);
        EXPECT_GT(Var(*b, A::Qratio).Value, 0.0);
        EXPECT_LT(Var(*b, A::Qratio).Value, 1.0);
    }
    {
        // A heat no bed temperature in -200 .. 500 F can take: the step is
        // asked for again.
        auto b = Bed(0, true);
        Set(*b, A::Q_TOT, 1e9, true);
        EXPECT_EQ(b->NextStep(), -1);
        EXPECT_EQ(b->GetRepeatRequest(), 1);
        EXPECT_EQ(Var(*b, A::TS).Value, 200.0) << "nothing of the failed step is stored";
    }
}

TEST(AdsorpGeneratorRows, PartialsFullAndReduced)
{
    ResetProgramState();
    ASSERT_NE(Ammonia(), nullptr);
    struct Case {
        const char* Name;
        bool Mass;
        int Type;
        int Rows;
    };
    for (const Case& c : {Case{"61", false, 0, 5}, Case{"61 reaction", false, -101, 2}, Case{"76", true, 0, 6},
                          Case{"76 reaction", true, -100, 3}}) {
        std::unique_ptr<AdsorpGenerator001> b;
        if (c.Mass)
            b = std::make_unique<AdsorpGenerator002>();
        else
            b = std::make_unique<AdsorpGenerator001>();
        SetParam(*b, A::DESORB, 1);
        SetParam(*b, A::TYPE, c.Type);
        SetParam(*b, A::MATERIALWEIGHT, 100.0);
        SetParam(*b, A::INIREFRWEIGHT, 2.0);
        b->LetCoefficients();
        b->SetFluidObject(Ammonia(), 0);
        b->SetSubstanceName0("AMMONIA");
        ASSERT_EQ(b->GetResidualCount(), c.Rows) << c.Name;
        const double values[] = {0.98, 2.0, 200.0, 640.0, 780.0, 190.0, 10.0, 2000.0, 1.0, 20.0, 800.0, 0.0, 2.0, 2.0, 0.0,
                                 0.05, 2.0, 760.0};
        for (int i = 0; i < b->GetSolvVariableCount(); ++i)
            if (!Var(*b, i).Fixed) Var(*b, i).Value = values[i];
        for (int i : {A::Q_TOT, A::EXTRAREFRLOSS}) Var(*b, i).SetFixed(true);
        // For the band adsorbents the latent heat's concentration slope leaves
        // out the liquid's (taken as 0 by the model): that column is not the
        // exact derivative and is left out.
        if (c.Type >= 0 && c.Type <= 2) Var(*b, A::CONCEN).SetFixed(true);
        comptest::ComponentHarness h(*b);
        h.FreeAll();
        comptest::PartialsOptions o;
        o.RelTol = 1e-4;
        o.AbsTol = 1e-6;
        o.RelStep = 1e-4;
        o.Forward = {{A::TS, 0.1, {}}, {A::CONCEN, 0.01, {}}, {A::Pvap, 0.1, {}}, {A::H0, 0.5, {}}};
        const comptest::PartialsReport r = h.CheckPartials(o);
        EXPECT_TRUE(r.Ok) << c.Name << ": " << r.Message;
        EXPECT_EQ(r.ResidualRows, c.Rows) << c.Name;
    }
}

TEST(AdsorpGeneratorTables, TwoHighTemperatureBedsReadTheirOwnTables)
{
    ResetProgramState();
    ASSERT_NE(Ammonia(), nullptr);
    miratest::ScopedWorkDir dir;
    // Vapour pressures [bar] over (C, T in C), one table per bed.
    const std::vector<miratest::TableBlock> blocks = {{0.2, {50, 100, 150}}, {0.5, {50, 100, 150}}, {0.8, {50, 100, 150}}};
    miratest::WriteTextTable("adsorber.tbl", miratest::Tabulate2d(blocks, {[](double, double) { return 2.0; }}));
    miratest::WriteTextTable("desorber.tbl", miratest::Tabulate2d(blocks, {[](double, double) { return 5.0; }}));
    auto bed = [](const char* table) {
        auto b = std::make_unique<AdsorpGenerator001>();
        SetParam(*b, A::TYPE, 4);
        SetParam(*b, A::DESORB, 1);
        bool ok = false;
        b->GetParameter(A::Table2D, ok).Description = table;
        EXPECT_EQ(b->LetCoefficients(), 0) << table;
        b->SetFluidObject(Ammonia(), 0);
        b->SetSubstanceName0("AMMONIA");
        Set(*b, A::TS, 212.0, true);
        Set(*b, A::CONCEN, 0.5, true);
        Set(*b, A::Pvap, 0.0, false);
        return b;
    };
    auto first = bed("adsorber.tbl");
    auto second = bed("desorber.tbl");
    // Row 0 is Pe - Pvap: with Pvap 0, each bed's own equilibrium pressure,
    // whichever table was loaded last.
    for (int pass = 0; pass < 2; ++pass) {
        first->CalcResiduals();
        EXPECT_NEAR(first->GetResidual(0), 2.0 * 100.0 / 6.895, 1e-6) << pass;
        second->CalcResiduals();
        EXPECT_NEAR(second->GetResidual(0), 5.0 * 100.0 / 6.895, 1e-6) << pass;
    }
}

// The synthetic salt tables of tests/fixtures/components/salts: one
// Clausius-Clapeyron line per concentration, ln(P / bar) = A0 + A1 C -
// (B0 + B1 C) / T [K] (the constants of make_salt_tables.py there).
struct SaltLine {
    const char* Table;
    double A0, A1, B0, B1;
    double Psia(double c, double tF) const
    {
        return std::exp(A0 + A1 * c - (B0 + B1 * c) / Kelvin(tF)) * kPsiaPerBar;
    }
};
constexpr SaltLine kSaltA{"SaltA.tbl", 17.0, 1.0, 4600.0, 1800.0};
constexpr SaltLine kSaltB{"SaltB.tbl", 15.5, 1.0, 3600.0, 1500.0};

void CopySaltTables()
{
    for (const char* f : {"SaltA.tbl", "SaltB.tbl"})
        std::filesystem::copy_file(miratest::Fixture(std::string("components/salts/") + f), f);
}

// Between the table's rows (5 C apart) and blocks (0.05 in C) the splines
// follow the lines within this share (0.1 to 0.15 % here, the natural
// spline across at most four blocks of C); on a row of the table they meet
// them.
constexpr double kBetweenRows = 2e-3;

TEST(AdsorpGeneratorTables, ASaltBedReadsItsClausiusClapeyronLines)
{
    ResetProgramState();
    ASSERT_NE(Ammonia(), nullptr);
    miratest::ScopedWorkDir dir;
    CopySaltTables();
    auto b = std::make_unique<AdsorpGenerator001>();
    SetParam(*b, A::TYPE, 4);
    SetParam(*b, A::DESORB, 1);
    bool ok = false;
    b->GetParameter(A::Table2D, ok).Description = kSaltA.Table;
    ASSERT_EQ(b->LetCoefficients(), 0);
    b->SetFluidObject(Ammonia(), 0);
    b->SetSubstanceName0("AMMONIA");
    struct Case {
        double C, TF, RelTol;
    };
    for (const Case& c : {Case{0.75, 212.0, 1e-12},                // a row of the table: C 0.75, T 100 C
                          Case{0.5, 302.0, 1e-12},                 // the lean edge at 150 C
                          Case{0.77, 200.0, kBetweenRows},          // between rows and blocks
                          Case{0.62, 150.0, kBetweenRows},
                          Case{0.93, 100.0, kBetweenRows}}) {
        SCOPED_TRACE(testing::Message() << "C " << c.C << " at " << c.TF << " F");
        Set(*b, A::TS, c.TF, true);
        Set(*b, A::CONCEN, c.C, true);
        Set(*b, A::Pvap, 0.0, false);
        HXErrLog.ErrFlag = 0;
        b->CalcResiduals();
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        // Row 0 is Pe - Pvap: with Pvap 0, the bed's equilibrium pressure.
        const double expected = kSaltA.Psia(c.C, c.TF);
        EXPECT_NEAR(b->GetResidual(0), expected, c.RelTol * expected);
    }
    // A rich, cold bed lies below 1 psia on its line (0.31 psia at C 1,
    // 20 C) and is reported at 1 psia.
    ASSERT_LT(kSaltA.Psia(1.0, 68.0), 1.0);
    Set(*b, A::TS, 68.0, true);
    Set(*b, A::CONCEN, 1.0, true);
    b->CalcResiduals();
    EXPECT_DOUBLE_EQ(b->GetResidual(0), 1.0);
}

// The usual pair, a desorber and an adsorber of the high-temperature salt,
// in one system file with a table each: every step's solve puts each bed's
// vapour pressure on its own salt's line at the state it started from.
TEST(AdsorpGeneratorSystem, TwoSaltBedsInOneSystemReadTheirOwnTables)
{
    ResetProgramState();
    miratest::ScopedWorkDir dir;
    for (const char* f : {"AdsorpSaltPair.sys", "AdsorpSaltPair.dat"})
        std::filesystem::copy_file(miratest::Fixture(std::string("components/") + f), f);
    CopySaltTables();
    comptest::WriteControlFile("AdsorpSaltPair.sys", "AMMONIA");
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    EXPECT_EQ(run.Status.substr(0, 4), "PPPP");
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 4u);
    struct Bed {
        const char* Prefix;
        SaltLine Line;
        double T0, Flow;  // start temperature [F], weight change [lb/h]
    };
    for (const Bed& bed : {Bed{"0:", kSaltA, 200.0, -2.0}, Bed{"1:", kSaltB, 100.0, 2.0}}) {
        double t0 = bed.T0;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            SCOPED_TRACE(testing::Message() << bed.Line.Table << ", step " << k + 1);
            auto at = [&](const char* key) { return std::stod(rows[k].at(std::string(bed.Prefix) + key)); };
            const double w0 = at("vINIREFRWEIGHT");
            EXPECT_NEAR(at("vENDREFRWEIGHT"), w0 + bed.Flow * 300.0 / 3600.0, 1e-4);  // six digits in Out.xls
            // The solve saw the bed at t0 and C = M / (M + W0).
            const double c = 100.0 / (100.0 + w0);
            const double own = bed.Line.Psia(c, t0);
            EXPECT_NEAR(at("Pvap"), own, kBetweenRows * own);
            // The other bed's salt would put it elsewhere.
            const SaltLine& other = bed.Line.Table == kSaltA.Table ? kSaltB : kSaltA;
            EXPECT_GT(std::fabs(other.Psia(c, t0) - own), 0.2 * own);
            t0 = at("TS");
        }
        EXPECT_NE(t0, bed.T0) << "the bed's temperature moved";
    }
}

TEST(AdsorpGeneratorSystem, DesorberGivesOffItsRefrigerant)
{
    ResetProgramState();
    miratest::ScopedWorkDir dir;
    for (const char* f : {"AdsorpGenerator001.sys", "AdsorpGenerator001.dat"})
        std::filesystem::copy_file(miratest::Fixture(std::string("components/") + f), f);
    comptest::WriteControlFile("AdsorpGenerator001.sys", "AMMONIA");
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    std::string status = run.Status;
    while (!status.empty() && status.back() == ' ') status.pop_back();
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status, std::string(status.size(), 'P'));

    // Every step from Out.xls: the weight given off, the bed's energy
    // balance and its pressure on the band table's closed form.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> titles;
    std::istringstream in(miratest::ReadFile("Out.xls"));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream c(line);
        for (std::string cell; std::getline(c, cell, '\t');) cells.push_back(cell);
        if (line.rfind("Status", 0) == 0) titles = cells;
        else if (!titles.empty() && !cells.empty() && cells[0] == "P") rows.push_back(cells);
    }
    auto col = [&](const char* key) {
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == key) return i;
        return titles.size();
    };
    const std::size_t ts = col("0:TS"), p = col("0:Pvap"), lat = col("0:Q_LAT"), sen = col("0:Q_SEN"),
                      w0 = col("0:vINIREFRWEIGHT"), w1 = col("0:vENDREFRWEIGHT"), step = col("0:vTIMESTEP");
    ASSERT_LT(step, titles.size());
    const double cp = 1.05 * 1000.0 * 0.0009478171203133172 / 2.2046226218487757 / 1.8;
    double t0 = 200.0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        auto at = [&](std::size_t c) { return std::stod(rows[k][c]); };
        const double dt = at(step) / 3600.0;
        EXPECT_NEAR(at(w1), at(w0) - 2.0 * dt, 1e-5) << k;
        const double q = at(lat) + at(sen) - 2000.0;
        EXPECT_NEAR((t0 - at(ts)) * cp * 100.0, q * dt, 2e-3 * (1.0 + std::fabs(q * dt))) << k;
        // The solve of this row saw the bed at t0 and C = M / (M + W0).
        const double c = 100.0 / (100.0 + at(w0));
        const double lo = Line(123269, 2.888, t0), hi = Line(122529, 2.814, t0);
        EXPECT_NEAR(at(p), (lo + (hi - lo) * (c - 0.4) / 0.6) * kPsiaPerBar, 1e-5 * at(p)) << k;
        EXPECT_EQ(at(w0) <= 1.0, k + 1 == rows.size()) << k;
        t0 = at(ts);
    }
    // The bed gave off what it held above its end weight (in steps of 0.1 lb).
    EXPECT_NEAR(std::stod(rows.back()[w0]), 1.0, 1e-4);
    EXPECT_NEAR(2.0 - std::stod(rows.back()[w1]), 1.1, 1e-4);
}

}  // namespace
