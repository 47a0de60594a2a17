// The efficiency compressors of constant and map-calculated efficiencies:
// their partials through the shared component check, post-processing that
// recovers the efficiencies that built the states, the isentropic and
// polytropic exponents on the ideal-gas vapour of a synthetic table set,
// the typed efficiency map reader and its curve evaluators, the refit
// round trips against the efficiencies the maps were generated from, and
// the test stands solved as MiraSys solves them. Expected numbers come from
// the property front end at test time and from closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/refrigerant/CompressorEffic.h"
#include "components/refrigerant/VurelVSComp.h"
#include "tests/components/CompressorSystemChecks.h"
#include "tests/components/CompressorTestFluid.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/StubFluidObject.h"
#include "tests/support/TestSupport.h"

namespace {

using efftest::EfficOptions;
using efftest::EtaS;
using efftest::EtaV;
using efftest::Give;
using efftest::LoadPoint;
using efftest::Props;
using efftest::StandPoint;
using efftest::Var;
using E1 = CompressorEffic001;
using E2 = CompressorEffic002;

constexpr double kW = 3.412;

class EfficLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(p.Ok()) << "no R134a tables below TAVOMIRA"; }
    template <class T>
    std::unique_ptr<T> Make(const StandPoint& s = {})
    {
        auto c = std::make_unique<T>();
        p.Attach(*c);
        efftest::SetParameter(*c, E1::Stand_Sup, 20.0);
        LoadPoint(p, *c, s);
        return c;
    }
    Props p{"R134a"};
};

// ---- CompressorEffic001 -------------------------------------------------------

// Every class of the eleven rows (the map and model classes refit only
// between solves), at the map's rating superheat and off it.
TEST_F(EfficLibrary, PartialsOfTheElevenRowsMeetCentralDifferences)
{
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<Component001>(const StandPoint&)>>> classes = {
        {"CompressorEffic001", [this](const StandPoint& s) { return std::unique_ptr<Component001>(Make<E1>(s)); }},
        {"CompressorEffic002", [this](const StandPoint& s) { return std::unique_ptr<Component001>(Make<E2>(s)); }},
        {"CompressorEffic003",
         [this](const StandPoint& s) { return std::unique_ptr<Component001>(Make<CompressorEffic003>(s)); }},
        {"VurelVSComp001", [this](const StandPoint& s) { return std::unique_ptr<Component001>(Make<VurelVSComp001>(s)); }},
    };
    for (const auto& [name, make] : classes) {
        for (double superheat : {20.0, 8.0}) {
            StandPoint s;
            s.Superheat = superheat;
            auto c = make(s);
            // Off the solution, so that no row is trivially 0.
            Var(*c, E1::Mr).Value *= 1.03;
            Var(*c, E1::H_Dis).Value += 1.5;
            comptest::ComponentHarness h(*c);
            h.FreeAll();
            const comptest::PartialsReport r = h.CheckPartials(EfficOptions(p));
            EXPECT_TRUE(r.Ok) << name << " at superheat " << superheat << ": " << r.Message;
            EXPECT_EQ(r.Equations, 11) << name;
        }
    }
}

TEST_F(EfficLibrary, RowsVanishAtTheStatesTheEfficienciesBuilt)
{
    auto c = Make<E1>();
    ASSERT_EQ(c->CalcResiduals(), 0);
    // The isentropic enthalpy of the fluid object's search against the
    // bisection here: within its tolerance.
    const std::vector<double> tolerance = {1e-6, 0.05, 0.01, 0.01, 1e-3, 0.01, 1e-6, 1e-5, 1e-6, 0.01, 0.05};
    for (int row = 0; row < E1::kEquations; ++row)
        EXPECT_NEAR(c->GetResidual(row) / (row == 0 || row == 1 || row == 6 ? Var(*c, E1::Mr).Value : 1.0), 0.0,
                    tolerance[static_cast<std::size_t>(row)])
            << "row " << row;
}

TEST_F(EfficLibrary, DischargeBelowSuctionFailsOnlyWhenStrictlyBelow)
{
    auto c = Make<E1>();
    Var(*c, E1::T_Dis_Sat).Value = Var(*c, E1::T_Suc_Sat).Value;
    EXPECT_EQ(c->CalcResiduals(), 0);
    Var(*c, E1::T_Dis_Sat).Value -= 0.01;
    EXPECT_EQ(c->CalcResiduals(), -1);
}

TEST_F(EfficLibrary, WetSuctionHasMinusTheQualityAsSuperheat)
{
    auto c = Make<E1>();
    const double Ps = Var(*c, E1::P_suc).Value;
    // A state of quality 0.95 by the lever rule between the dew and bubble enthalpies.
    RefrObj003& f = p.Fluid();
    const double hv = f.PXtoH("R134a", Ps, 1.0, 2, -1.0, 0), hl = f.PXtoH("R134a", Ps, 0.0, 2, -1.0, 0);
    double sh = 0.0;
    c->DensityCorrection(Ps, hl + 0.95 * (hv - hl), sh);
    EXPECT_NEAR(sh, -0.95, 1e-3);
    Var(*c, E1::Superheat).Value = sh;
    c->ProcessOutputs();
    EXPECT_DOUBLE_EQ(Var(*c, E1::SUCT_TEMP).Value, Var(*c, E1::T_Suc_Sat).Value);
}

TEST_F(EfficLibrary, PostProcessingRecoversTheEfficienciesThatBuiltTheStates)
{
    auto c = Make<E1>();
    LoadPoint(p, *c, {}, 0.63, 0.87, 1.0);
    Var(*c, E1::ETA_S).Kind = 'o';
    Var(*c, E1::ETA_V).Kind = 'o';
    Var(*c, E1::ETA_S).Value = Var(*c, E1::ETA_V).Value = 0.0;
    ASSERT_EQ(c->LetCoefficients(), 0);
    EXPECT_EQ(c->GetResidualCount(), 0);
    ASSERT_EQ(c->ProcessOutputs(), 0);
    EXPECT_NEAR(Var(*c, E1::ETA_S).Value, 0.63, 2e-4);
    EXPECT_NEAR(Var(*c, E1::ETA_V).Value, 0.87, 1e-6);
    const double Ps = Var(*c, E1::P_suc).Value;
    EXPECT_NEAR(Var(*c, E1::PRESSURE_RATIO).Value, Var(*c, E1::P_dis).Value / Ps, 1e-12);
    // k = cp / (cp - R) of the suction vapour.
    const double T = p.Tdew(Ps) + 20.0;
    const double cp = p.Cp(Ps, T);
    EXPECT_NEAR(Var(*c, E1::ISENTROPICN).Value, cp / (cp - p.R()), 1e-6);
}

TEST_F(EfficLibrary, PostProcessingDivisionsByZeroKeepTheRecordsWithWarnings)
{
    miratest::ScopedWorkDir dir;
    efftest::FileLog file;
    ErrLog& log = file.log;
    auto c = Make<E1>();
    c->SetErrLog(&log);
    Var(*c, E1::ETA_S).Kind = 'o';
    Var(*c, E1::ETA_V).Kind = 'o';
    ASSERT_EQ(c->LetCoefficients(), 0);
    Var(*c, E1::H_Dis).Value = Var(*c, E1::H_Suc).Value;
    Var(*c, E1::RPM).Value = 0.0;
    Var(*c, E1::ETA_S).Value = 0.5;
    Var(*c, E1::ETA_V).Value = 0.6;
    EXPECT_EQ(c->ProcessOutputs(), 0);
    EXPECT_EQ(Var(*c, E1::ETA_S).Value, 0.5);
    EXPECT_EQ(Var(*c, E1::ETA_V).Value, 0.6);
    const std::string text = file.Text();
    EXPECT_NE(text.find("no enthalpy rise: ETA_S kept"), std::string::npos) << text;
    EXPECT_NE(text.find("no displaced volume: ETA_V kept"), std::string::npos) << text;
}

TEST_F(EfficLibrary, StandSupUnsetWarnsForConstantEfficienciesAndFailsForMaps)
{
    miratest::ScopedWorkDir dir;
    efftest::FileLog file;
    ErrLog& log = file.log;
    miratest::StubFluidObject fluid;
    E1 e1;
    e1.SetErrLog(&log);
    e1.SetFluidObject(&fluid, 0);
    EXPECT_EQ(e1.LetCoefficients(), 0);
    E2 e2;
    e2.SetErrLog(&log);
    e2.SetFluidObject(&fluid, 0);
    Var(e2, E1::ETA_S).SetFixed(true);
    Var(e2, E1::ETA_V).SetFixed(true);
    EXPECT_EQ(e2.LetCoefficients(), -1);
    const std::string text = file.Text();
    EXPECT_NE(text.find("Warning!"), std::string::npos);
    EXPECT_NE(text.find("CompressorEffic002::LetCoefficients"), std::string::npos);
    EXPECT_NE(text.find("Stand_Sup not set"), std::string::npos);
}

// After a solve a saturation temperature its pressure moved by more than
// 3 F (and less than 200 F) is guessed again: the dew point itself for a
// given pressure, else half way to it; the flow and power follow.
TEST_F(EfficLibrary, SaturationMovedByItsPressureIsGuessedAgain)
{
    struct Case {
        double Offset;
        bool PressureGiven;
        double Expected;  // offset from the dew point afterwards
    };
    const Case cases[] = {{10.0, false, 5.0}, {10.0, true, 0.0}, {2.0, false, 2.0}, {250.0, false, 250.0}};
    for (const Case& k : cases) {
        auto c = Make<E1>();
        ASSERT_EQ(c->LetCoefficients(), 0);
        const double dew = p.Tdew(Var(*c, E1::P_suc).Value);
        Var(*c, E1::P_suc).SetFixed(k.PressureGiven);
        Var(*c, E1::T_Suc_Sat).Value = dew + k.Offset;
        Var(*c, E1::T_Suc_Sat).SetInitialized(true);
        Var(*c, E1::Mr).SetInitialized(true);
        Var(*c, E1::Mr).Value = 1.0;
        ASSERT_EQ(c->ProcessOutputs(), 0);
        EXPECT_NEAR(Var(*c, E1::T_Suc_Sat).Value, dew + k.Expected, 0.01) << k.Offset;
        // Re-guessed or not, the flow follows only a re-guess.
        if (k.Expected != k.Offset) {
            EXPECT_GT(Var(*c, E1::Mr).Value, 100.0) << k.Offset;
        } else {
            EXPECT_EQ(Var(*c, E1::Mr).Value, 1.0) << k.Offset;
        }
    }
}

// The polytropic exponent of an isentropic compression of an ideal gas is
// its isentropic exponent: the synthetic vapour of constant cp.
TEST(EfficIdealGas, PolytropicExponentOfAnIsentropicPointIsK)
{
    efftest::IdealGas gas;
    Props& p = *gas.props;
    const miratest::SyntheticFluid& f = gas.f;
    ASSERT_TRUE(p.Ok());
    E1 c;
    p.Attach(c);
    efftest::SetParameter(c, E1::Stand_Sup, 20.0);
    const double PsKPa = f.DewPressure(0.0), Ps = PsKPa / Props::kKPaPerPsi, Pd = 3.0 * Ps;
    const double sh = 20.0;                                     // F
    const double T1 = (f.DewTemperature(PsKPa) + 273.15) + sh / 1.8;  // K
    const double k = gas.K();
    const double T2 = T1 * std::pow(3.0, (k - 1.0) / k);
    const double mr = 300.0;
    const double rise = f.cpVapour * (T2 - T1) / Props::kJPerBtuLb;  // Btu/lb
    Var(c, E1::P_suc).Value = Ps;
    Var(c, E1::P_dis).Value = Pd;
    Var(c, E1::T_Suc_Sat).Value = f.DewTemperature(PsKPa) * 1.8 + 32.0;
    Var(c, E1::Superheat).Value = sh;
    Var(c, E1::Mr).Value = mr;
    // The isentropic power in exact units; the engine's rounded factors
    // (0.05423, 3.412) move n by about 1e-4.
    Var(c, E1::Power).Value = mr * rise / 3.41214;
    Var(c, E1::H_Suc).Value = f.VapourEnthalpy(T1 - 273.15) / Props::kJPerBtuLb;
    Var(c, E1::H_Dis).Value = Var(c, E1::H_Suc).Value + rise;
    ASSERT_EQ(c.ProcessOutputs(), 0);
    EXPECT_NEAR(Var(c, E1::ISENTROPICN).Value, k, 1e-4);
    EXPECT_NEAR(Var(c, E1::POLYN).Value, k, 1e-3);
}

// ---- The typed efficiency map: reader ----------------------------------------------

std::string Numbers(int n, double first = 1.0)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(first + i);
    return s;
}

struct ReaderCase {
    const char* Name;
    std::string Text;  // the map after its header line
    int Result;
    int Sets;
    const char* Row;  // a text the log must hold ("" none)
    std::function<void(E2&)> Check;
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.Name; }

std::vector<ReaderCase> ReaderCases()
{
    const std::string ten = "M," + Numbers(10) + "!\nP," + Numbers(10) + "!\n";
    std::string sets21;
    for (int i = 0; i < 21; ++i) sets21 += "S," + std::to_string(1000 + 100 * i) + ",1,1!\n" + ten;
    return {
        {"SpeedOnly", "S,3600!\n" + ten, 0, 1, "",
         [](E2& c) {
             EXPECT_EQ(c.GetPowerCurveType(0), 1);
             EXPECT_EQ(c.GetMassCurveType(0), 1);
             EXPECT_EQ(c.GetMapPowerFactor(0), 1.0);
             EXPECT_EQ(c.GetMapFlowFactor(0), 1.0);
             bool ok = false;
             EXPECT_EQ(c.MassCoeffsOfSet(0, ok)[9], 10.0);
         }},
        {"Factors", "S,3600,1,1,0.95,1.02!\n" + ten, 0, 1, "",
         [](E2& c) {
             EXPECT_EQ(c.GetMapPowerFactor(0), 0.95);
             EXPECT_EQ(c.GetMapFlowFactor(0), 1.02);
             EXPECT_EQ(c.GetMapExtra(0, 3), 1.0);
         }},
        {"CapacitySet", "S,3000,-2,-2,10,5!\nM,1,2,3,4!\nP,5,6,7,8!\n", 0, 1, "",
         [](E2& c) {
             EXPECT_EQ(c.GetMapSuperheat(0), 10.0);
             EXPECT_EQ(c.GetMapSubcooling(0), 5.0);
             bool ok = false;
             EXPECT_EQ(c.PowerCoeffsOfSet(0, ok)[3], 8.0);
         }},
        {"Centrifugal", "S,3600,-3,-3!\n" + ten, 0, 1, "",
         [](E2& c) {
             EXPECT_EQ(Var(c, E1::DISPLACEVOL).Key, "DIAIMPELLER");
             EXPECT_EQ(Var(c, E1::DISPLACEVOL).Description, "impeller diameter [ft]");
             EXPECT_EQ(Var(c, E1::DISPLACEVOL).InternalUnit.Code, 246);
         }},
        {"TwentyShort", "S,3600,2,2!\nM," + Numbers(20) + "!\nP," + Numbers(19) + "!\n", -1, 1, "incomplete record",
         nullptr},
        {"TwentyLong", "S,3600,2,2!\nM," + Numbers(20) + "!\nP," + Numbers(21) + "!\n", 0, 1, "",
         [](E2& c) {
             bool ok = false;
             EXPECT_EQ(c.PowerCoeffsOfSet(0, ok)[19], 20.0);
         }},
        {"TypeWithoutCurve", "S,3600,5,5!\n" + ten, -1, 0, "curve type 5 has no curve", nullptr},
        {"LowerCaseKey", "S,3600!\n" + ten + "s,1800!\n", -1, 1, "the map takes S, M, P and R records only", nullptr},
        {"TypesDiffer", "S,3600,1,2!\n" + ten, -1, 0, "power type 1 and mass type 2 differ", nullptr},
        {"CoefficientsBeforeSets", ten, -1, 0, "stands before any S record", nullptr},
        {"TwentyOneSets", sets21, -1, 20, "more than 20 map sets", nullptr},
        {"RefrigerantName", "R,R410A !\nS,3600!\n" + ten, 0, 1, "",
         [](E2& c) { EXPECT_EQ(c.GetMapRefrigerant(), "R410A"); }},
        {"RefrigerantName249", "R," + std::string(249, 'x') + "!\n", 0, 0, "",
         [](E2& c) { EXPECT_EQ(c.GetMapRefrigerant().size(), 249u); }},
        {"RefrigerantName250", "R," + std::string(250, 'x') + "!\n", -1, 0, "250 characters or more", nullptr},
    };
}

class TypedMapReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(TypedMapReader, ReadsOrRefusesWithARow)
{
    const ReaderCase& k = GetParam();
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("case.map", "typed map of the reader test !\n" + k.Text);
    efftest::FileLog file;
    ErrLog& log = file.log;
    miratest::StubFluidObject fluid;
    E2 c;
    c.SetErrLog(&log);
    c.SetFluidObject(&fluid, 0);
    Give(c, E1::ETA_S, 0.7);
    Give(c, E1::ETA_V, 0.9);
    efftest::SetParameter(c, E1::Stand_Sup, 20.0);
    efftest::SetText(c, E2::Map_File, "case.map");
    EXPECT_EQ(c.LetCoefficients(), k.Result);
    EXPECT_EQ(c.GetMapSetCount(), k.Sets);
    const std::string text = file.Text();
    if (*k.Row) {
        EXPECT_NE(text.find(k.Row), std::string::npos) << text;
    }
    if (k.Result == 0) {
        EXPECT_EQ(text.find("Error!"), std::string::npos) << text;
    }
    if (k.Check) k.Check(c);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedMapReader, ::testing::ValuesIn(ReaderCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TypedMapReaderFile, MissingFileAndUngivenEfficienciesFail)
{
    miratest::ScopedWorkDir dir;
    E2 c;
    efftest::SetParameter(c, E1::Stand_Sup, 20.0);
    efftest::SetText(c, E2::Map_File, "none.map");
    EXPECT_EQ(c.LetCoefficients(), -1);  // ETA_S and ETA_V not given
    EXPECT_TRUE(c.IsMapLoaded());
    Give(c, E1::ETA_S, 0.7);
    Give(c, E1::ETA_V, 0.9);
    EXPECT_EQ(c.LetCoefficients(), -1);
    EXPECT_FALSE(c.IsMapLoaded());
    EXPECT_EQ(c.UpdateModel(0), 0);
    EXPECT_EQ(Var(c, E1::ETA_S).Value, 0.7);
}

// ---- Evaluators on unit-vector coefficients --------------------------------------------

struct TermCase {
    const char* Name;
    int Type;
    int Term;        // the coefficient set to 1 in both records
    double Factor;   // mass unit factor of the type
    // The term's value at S, D [F], Pd [psia], N [rpm], first set speed.
    std::function<double(double, double, double, double)> Value;
};

void PrintTo(const TermCase& c, std::ostream* out) { *out << c.Name; }

double Cel(double F) { return (F - 32.0) / 1.8; }

const TermCase kTerms[] = {
    {"Type1Constant", 1, 0, 1.0, [](double, double, double, double) { return 1.0; }},
    {"Type1SD", 1, 4, 1.0, [](double S, double D, double, double) { return S * D; }},
    {"Type11Pd", 11, 2, 1.0, [](double, double, double Pd, double) { return Pd; }},
    {"TypeM10Sc", -10, 7, 2.2046226218487757,
     [](double S, double D, double, double) { return Cel(S) * Cel(S) * Cel(D); }},
    {"TypeM11Bar", -11, 5, 2.2046226218487757 / 1000.0 * 3600.0,
     [](double, double, double Pd, double) { return std::pow(Pd * 6.895 / 100.0, 2); }},
    {"Type9", 9, 7, 1.0, [](double S, double D, double, double) { return S * S * D; }},
    {"Type2SDN", 2, 10, 1.0, [](double S, double D, double, double N) { return S * D * N; }},
    {"Type3Percent", 3, 19, 1.0, [](double, double, double, double N) { return std::pow(N / 3600.0 * 100.0, 3); }},
    {"TypeM15", -15, 14, 2.2046226218487757,
     [](double S, double D, double, double N) { return Cel(S) * Cel(D) * N / 60.0; }},
};

class TypedMapTerms : public EfficLibrary, public ::testing::WithParamInterface<TermCase> {};

TEST_P(TypedMapTerms, UnitVectorGivesTheTermItselfWithItsUnitFactor)
{
    const TermCase& k = GetParam();
    miratest::ScopedWorkDir dir;
    const int n = E2::CoefficientCount(k.Type);
    std::string unit;
    for (int i = 0; i < n; ++i) unit += (i ? "," : "") + std::string(i == k.Term ? "1" : "0");
    miratest::WriteFile("unit.map", "unit vectors !\nS,3600," + std::to_string(k.Type) + "," +
                                        std::to_string(k.Type) + "!\nM," + unit + "!\nP," + unit + "!\n");
    StandPoint s;
    s.Rpm = 2700.0;
    auto c = Make<E2>(s);
    Give(*c, E1::ETA_S, 0.7);
    Give(*c, E1::ETA_V, 0.9);
    efftest::SetText(*c, E2::Map_File, "unit.map");
    ASSERT_EQ(c->LetCoefficients(), 0);
    double eV = 0.0, eS = 0.0;
    ASSERT_EQ(c->EvalMapSet(0, eV, eS), 0);
    const double S = Var(*c, E1::T_Suc_Sat).Value, D = Var(*c, E1::T_Dis_Sat).Value;
    const double Ps = Var(*c, E1::P_suc).Value, Pd = Var(*c, E1::P_dis).Value;
    const double term = k.Value(S, D, Pd, s.Rpm);
    // The suction sits at the rating superheat: density factor 1.
    const double T = p.Tdew(Ps) + 20.0;
    const double speed = (k.Type == 2 || k.Type == 3 || k.Type == -15) ? s.Rpm : 3600.0;
    const double m = term * k.Factor;
    EXPECT_NEAR(eV, p.V(Ps, T) * m / (speed * 60.0 * s.Displacement), 1e-6 * std::fabs(eV) + 1e-12);
    EXPECT_NEAR(eS, (p.Hps(Pd, p.S(Ps, T)) - p.H(Ps, T)) * m / (term * kW), 2e-4 * std::fabs(eS));
    // An evaluator refuses a set of another type.
    EXPECT_EQ(c->CurveClearance(0, eV, eS), -1);
}

INSTANTIATE_TEST_SUITE_P(Types, TypedMapTerms, ::testing::ValuesIn(kTerms),
                         [](const auto& info) { return std::string(info.param.Name); });

// A wet suction is rated on the map at its saturated vapour, the density
// factor keeping the two-phase volume.
TEST_F(EfficLibrary, WetSuctionIsRatedAtItsSaturatedVapour)
{
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("one.map", "constant flow and power !\nS,3600,1,1!\nM,1,0,0,0,0,0,0,0,0,0!\nP,1,0,0,0,0,0,0,0,0,0!\n");
    auto c = Make<E2>();
    Give(*c, E1::ETA_S, 0.7);
    Give(*c, E1::ETA_V, 0.9);
    efftest::SetText(*c, E2::Map_File, "one.map");
    ASSERT_EQ(c->LetCoefficients(), 0);
    const double Ps = Var(*c, E1::P_suc).Value, Pd = Var(*c, E1::P_dis).Value;
    RefrObj003& f = p.Fluid();
    const double hv = f.PXtoH("R134a", Ps, 1.0, 2, -1.0, 0), hl = f.PXtoH("R134a", Ps, 0.0, 2, -1.0, 0);
    const double h = hl + 0.9 * (hv - hl);
    Var(*c, E1::H_Suc).Value = h;
    double eV = 0.0, eS = 0.0;
    ASSERT_EQ(c->EvalMapSet(0, eV, eS), 0);
    const double dew = p.Tdew(Ps);
    const double F = 0.75 * (p.V(Ps, dew + 20.0) / p.Vph(Ps, h) - 1.0) + 1.0;
    const double vDew = p.V(Ps, dew), sDew = p.S(Ps, dew), hDew = p.H(Ps, dew);
    EXPECT_NEAR(eV, vDew * F / (3600.0 * 60.0 * 0.002), 2e-3 * eV);
    EXPECT_NEAR(eS, (p.Hps(Pd, sDew) - hDew) * F / kW, 2e-3 * eS);
}

// The clearance curve on the ideal-gas vapour: eta_v = 1 + C - C PR^(1/k),
// and the density correction off from then on.
TEST(EfficIdealGas, ClearanceCurveIsTheReExpansionClosedForm)
{
    efftest::IdealGas gas;
    Props& p = *gas.props;
    const miratest::SyntheticFluid& f = gas.f;
    ASSERT_TRUE(p.Ok());
    miratest::WriteFile("clearance.map", "clearance !\nS,3600,-1,-1!\nM,0.05,0!\nP,0.8,0!\n");
    E2 c;
    p.Attach(c);
    efftest::SetParameter(c, E1::Stand_Sup, 20.0);
    Give(c, E1::ETA_S, 0.7);
    Give(c, E1::ETA_V, 0.9);
    efftest::SetText(c, E2::Map_File, "clearance.map");
    ASSERT_EQ(c.LetCoefficients(), 0);
    const double Ps = f.DewPressure(0.0) / Props::kKPaPerPsi;
    Var(c, E1::P_suc).Value = Ps;
    Var(c, E1::P_dis).Value = 3.0 * Ps;
    Var(c, E1::Superheat).Value = 20.0;
    Var(c, E1::RPM).Value = 3600.0;
    Var(c, E1::DISPLACEVOL).Value = 0.002;
    Var(c, E1::H_Suc).Value = p.H(Ps, p.Tdew(Ps) + 20.0);
    EXPECT_TRUE(c.IsDensityCorrectionOn());
    double eV = 0.0, eS = 0.0;
    ASSERT_EQ(c.EvalMapSet(0, eV, eS), 0);
    const double k = gas.K();
    EXPECT_NEAR(eV, 1.05 - 0.05 * std::pow(3.0, 1.0 / k), 1e-5);
    // Power: polytropic work at n = k over 0.8, so eta_s = 0.8 on an ideal gas
    // (up to the engine's rounded unit factors).
    EXPECT_NEAR(eS, 0.8, 2e-3);
    EXPECT_FALSE(c.IsDensityCorrectionOn());
    double sh = 0.0;
    EXPECT_EQ(c.DensityCorrection(Ps, Var(c, E1::H_Suc).Value + 5.0, sh), 1.0);
}

// The centrifugal curve: phi from A phi^2 + B phi + C = 0, a linear phi
// when A is 0, and a refusal when no phi reaches the pressure ratio.
TEST_F(EfficLibrary, CentrifugalFlowCoefficientAndItsRefusals)
{
    miratest::ScopedWorkDir dir;
    struct Case {
        const char* mass;
        int result;
    };
    // c0..c5: C = c1 Mu^2 + c0 Mu + c5 Mu^3 - PR; B = c4 Mu^2 + c2 Mu; A = c3 Mu.
    const Case cases[] = {{"0,0,1,0,0,0,0,0,0,0", 0},   // A = 0: phi = PR / Mu
                          {"0,0,0,1,0,0,0,0,0,0", 0},   // phi^2 Mu = PR
                          {"0,0,0,-1,0,0,0,0,0,0", -1}, // -phi^2 Mu = PR: no root
                          {"0,0,0,0,0,0,0,0,0,0", -1}}; // A = B = 0
    for (const Case& k : cases) {
        miratest::WriteFile("c.map", std::string("centrifugal !\nS,3600,-3,-3!\nM,") + k.mass +
                                         "!\nP,0,1,0,0,0,0,0,0,0,0!\n");
        auto c = Make<E2>();
        Give(*c, E1::ETA_S, 0.7);
        Give(*c, E1::ETA_V, 0.9);
        efftest::SetText(*c, E2::Map_File, "c.map");
        ASSERT_EQ(c->LetCoefficients(), 0);
        Var(*c, E1::DISPLACEVOL).Value = 0.3;  // impeller diameter [ft]
        double eV = -7.0, eS = -7.0;
        EXPECT_EQ(c->EvalMapSet(0, eV, eS), k.result) << k.mass;
        if (k.result != 0) {
            EXPECT_EQ(eS, -7.0);
            continue;
        }
        const double Ps = Var(*c, E1::P_suc).Value, PR = Var(*c, E1::P_dis).Value / Ps;
        const double a =
            p.Fluid().SoundSpeed("R134a", p.Fluid().HPtoTXP(HP{Var(*c, E1::H_Suc).Value, Ps}, "R134a", 2, -1.0),
                                 2, -1.0, 0);
        const double Mu = 3600.0 / 60.0 * 0.3 * 0.3048 / a;
        const double phi = std::string(k.mass)[4] == '1' ? PR / Mu : std::sqrt(PR / Mu);
        EXPECT_NEAR(eS, phi, 1e-9 * phi) << k.mass;  // p1 = 1: eta_s = phi
    }
}

// ---- Round trips: the refit recovers the efficiencies the maps were made from ----

struct TripCase {
    const char* Name;
    const char* Map;
    double Rpm;
    double S, D;
    bool Alternative;  // the map is of R410A, evaluated on side 1
    double Tolerance;  // the fit deviation of the map
    double Rated = 0;  // a single set rates at its own speed (0: at Rpm)
};

void PrintTo(const TripCase& c, std::ostream* out) { *out << c.Name; }

const TripCase kTrips[] = {
    {"OneSet", "Eff1.map", 3600.0, 45.0, 110.0, false, 1e-3},
    {"OneSetAnySpeed", "Eff1.map", 2000.0, 40.0, 120.0, false, 1e-3, 3600.0},
    {"SpeedsBlended", "Eff1Speeds.map", 2700.0, 45.0, 110.0, false, 1e-3},
    {"SpeedsBlendedHigh", "Eff1Speeds.map", 4800.0, 50.0, 100.0, false, 1e-3},
    {"LastSpeedAlone", "Eff1Speeds.map", 5399.95, 45.0, 110.0, false, 1e-3},
    {"CelsiusKgPerHour", "EffSI.map", 3600.0, 45.0, 110.0, false, 1e-3},
    {"AlternativeRefrigerant", "Eff1R410A.map", 3600.0, 45.0, 110.0, true, 1e-3},
    {"TwentyTerms", "Eff20.map", 3000.0, 45.0, 110.0, false, 0.01},
    {"PressureCapacity", "EffCapacity.map", 3600.0, 45.0, 110.0, false, 0.03},
};

class TypedMapRoundTrip : public EfficLibrary, public ::testing::WithParamInterface<TripCase> {};

TEST_P(TypedMapRoundTrip, UpdateModelRecoversTheGeneratingEfficiencies)
{
    const TripCase& k = GetParam();
    StandPoint s;
    s.S = k.S;
    s.D = k.D;
    s.Rpm = k.Rpm;
    auto c = Make<E2>(s);
    Give(*c, E1::ETA_S, 0.5);
    Give(*c, E1::ETA_V, 0.5);
    efftest::SetText(*c, E2::Map_File, miratest::Fixture(std::string("components/maps/") + k.Map).string());
    Props alt("R410A");
    if (k.Alternative) efftest::SetParameter(*c, E2::USEALTREFR, 1);
    ASSERT_EQ(c->LetCoefficients(), 0);
    if (k.Alternative) alt.Attach(*c, 1);
    ASSERT_EQ(c->UpdateModel(0), 1);
    Props& map = k.Alternative ? alt : p;
    const double ratio = map.Psat(k.D) / map.Psat(k.S);
    const double n = k.Rated > 0.0 ? k.Rated : k.Rpm;
    EXPECT_NEAR(Var(*c, E1::ETA_V).Value, EtaV(ratio, n), k.Tolerance);
    EXPECT_NEAR(Var(*c, E1::ETA_S).Value, EtaS(ratio, n), k.Tolerance);
    bool ok = false;
    EXPECT_EQ(c->GetReducedVariable(0, ok).Value, Var(*c, E1::ETA_V).Value);
    EXPECT_EQ(c->GetReducedVariable(1, ok).Value, Var(*c, E1::ETA_S).Value);
    // At an unchanged state the next update has settled.
    EXPECT_EQ(c->UpdateModel(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Maps, TypedMapRoundTrip, ::testing::ValuesIn(kTrips),
                         [](const auto& info) { return std::string(info.param.Name); });

// The clearance map on R134a: re-expansion at the exponent of the gas at
// the valve-throttled suction, work of that exponent over 0.8.
TEST_F(EfficLibrary, ClearanceMapRefitsToItsReciprocatingModel)
{
    auto c = Make<E2>();
    Give(*c, E1::ETA_S, 0.5);
    Give(*c, E1::ETA_V, 0.5);
    efftest::SetText(*c, E2::Map_File, miratest::Fixture("components/maps/EffClearance.map").string());
    ASSERT_EQ(c->LetCoefficients(), 0);
    ASSERT_EQ(c->UpdateModel(0), 1);
    const double Ps = Var(*c, E1::P_suc).Value, Pd = Var(*c, E1::P_dis).Value, Pin = 0.98 * Ps;
    const double T = p.Tdew(Ps) + 20.0;
    const double cp = p.Cp(Pin, T), k = cp / (cp - p.R());
    const double vA = p.V(Ps, T), vB = p.V(Pin, T), PR = Pd / Pin;
    const double eta = 1.05 - 0.05 * std::pow(PR, 1.0 / k);
    EXPECT_NEAR(Var(*c, E1::ETA_V).Value, eta * vA / vB, 1e-6);
    const double m = eta * 3600.0 * 60.0 * 0.002 / vB;
    const double W = (std::pow(PR, (k - 1.0) / k) - 1.0) * k * m / (k - 1.0) * Pin * vB * 0.05423 / 0.8;
    EXPECT_NEAR(Var(*c, E1::ETA_S).Value, (p.Hps(Pd, p.S(Ps, T)) - p.H(Ps, T)) * m / (W * kW), 2e-4);
}

TEST_F(EfficLibrary, RefitIsDampedFromTheSeventeenthUpdateWithAWiderTolerance)
{
    auto make = [this](double rpm) {
        StandPoint s;
        s.Rpm = rpm;
        auto c = Make<E2>(s);
        Give(*c, E1::ETA_S, 0.5);
        Give(*c, E1::ETA_V, 0.5);
        efftest::SetText(*c, E2::Map_File, miratest::Fixture("components/maps/Eff1Speeds.map").string());
        EXPECT_EQ(c->LetCoefficients(), 0);
        return c;
    };
    auto c = make(3600.0);
    for (int i = 0; i < 16; ++i) c->UpdateModel(0);
    const double v16 = Var(*c, E1::ETA_V).Value;
    // The 17th update at a speed whose efficiencies differ by 0.008 in eta_v:
    // half of it is written, below the tolerance of 0.005.
    Var(*c, E1::RPM).Value = 3600.0 * 1.4;
    auto fresh = make(3600.0 * 1.4);
    fresh->UpdateModel(0);
    const double target = Var(*fresh, E1::ETA_V).Value;
    ASSERT_GT(std::fabs(target - v16), 0.005);
    ASSERT_LT(std::fabs(target - v16), 0.01);
    EXPECT_EQ(c->UpdateModel(0), 0);
    EXPECT_NEAR(Var(*c, E1::ETA_V).Value, 0.5 * (v16 + target), 1e-12);
}

TEST_F(EfficLibrary, FailedEvaluationKeepsTheEfficienciesAndReportsMinusOne)
{
    miratest::ScopedWorkDir dir;
    // The whole suction pressure lost in the valve: no compression to rate.
    miratest::WriteFile("bad.map", "clearance !\nS,3600,-1,-1!\nM,0.05,1!\nP,0.8,0!\n");
    efftest::FileLog file;
    ErrLog& log = file.log;
    auto c = Make<E2>();
    c->SetErrLog(&log);
    Give(*c, E1::ETA_S, 0.61);
    Give(*c, E1::ETA_V, 0.83);
    efftest::SetText(*c, E2::Map_File, "bad.map");
    ASSERT_EQ(c->LetCoefficients(), 0);
    EXPECT_EQ(c->UpdateModel(0), -1);
    EXPECT_EQ(Var(*c, E1::ETA_S).Value, 0.61);
    EXPECT_EQ(Var(*c, E1::ETA_V).Value, 0.83);
    EXPECT_NE(file.Text().find("could not be evaluated"), std::string::npos);
}

// ---- CompressorEffic003: the map's own refrigerant --------------------------------------

TEST_F(EfficLibrary, MapRefrigerantThatCannotBeInitialisedFailsTheBuildWithItsName)
{
    miratest::ScopedWorkDir dir;
    const std::string ten = "M," + Numbers(10) + "!\nP," + Numbers(10) + "!\n";
    struct Case {
        const char* record;
        int result;
        const char* name;
    };
    const Case cases[] = {{"R,R410A!\n", 0, "R410A"},
                          {"R,../R410A!\n", -1, "\"../R410A\""},
                          {"", -1, "\"NNN\""}};
    for (const Case& k : cases) {
        miratest::WriteFile("r.map", std::string("own refrigerant !\n") + k.record + "S,3600!\n" + ten);
        efftest::FileLog file;
        ErrLog& log = file.log;
        CompressorEffic003 c;
        p.Attach(c);
        c.SetErrLog(&log);
        c.SetFolder(ReadInstallFolder());
        efftest::SetParameter(c, E1::Stand_Sup, 20.0);
        efftest::SetParameter(c, E2::USEALTREFR, 1);
        Give(c, E1::ETA_S, 0.7);
        Give(c, E1::ETA_V, 0.9);
        efftest::SetText(c, E2::Map_File, "r.map");
        EXPECT_EQ(c.LetCoefficients(), k.result) << k.record;
        const std::string text = file.Text();
        if (k.result != 0) {
            EXPECT_NE(text.find(k.name), std::string::npos) << text;
        } else {
            EXPECT_EQ(c.GetFluidObject(1), c.GetMapFluid());
        }
        HXErrLog.ErrFlag = 0;
    }
}

}  // namespace
