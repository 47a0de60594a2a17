// The map compressors: their polynomials, the suction-density correction
// on the bundled R410A tables, their partials through the shared component
// check, the variable-speed interpolation and search, the outer updates,
// a refused trial point in a small system, and the compressor test stand
// solved as MiraSys solves it. Expected values come from the property front
// end at test time and from the map files' own numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "components/refrigerant/Compressor.h"
#include "network/LeastSquares.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/network/NetworkDoubles.h"

namespace {

using C1 = Compressor001;
using C16 = CompVarSpeedMap001;
using C90 = Comp20Map001;

// ---- The property library, through the front end --------------------------------

// R410A of the bundled tables; every call first makes it the current fluid.
// Saturation is taken just inside the dome, at quality 0.9999, as the fluid
// objects take it.
class Library {
public:
    Library()
    {
        fluid_.LetPath(ReadInstallFolder());
        ok_ = fluid_.LetFluid("R410A") == 0;
    }
    bool Ok() const { return ok_; }
    RefrObj003& Fluid() { return fluid_; }

    // Dew temperature [F] at P [psia].
    double Tdew(double P)
    {
        Select();
        return PropertyTXPth(0, TXP{0.0, kDew, P * kKPaPerPsi}, false) * 1.8 + 32.0;
    }
    // Dew pressure [psia] at T [F].
    double Psat(double T)
    {
        Select();
        return PropertyTXPth(6, TXP{(T - 32.0) / 1.8, kDew, 0.0}, false) / kKPaPerPsi;
    }
    // Enthalpy [Btu/lb] of vapour at P [psia] and T [F], or of quality x.
    double Hvapour(double P, double T)
    {
        Select();
        return PropertyTXPth(1, TXP{(T - 32.0) / 1.8, 1.0, P * kKPaPerPsi}, false) / kJPerBtuLb;
    }
    double Hquality(double P, double x)
    {
        Select();
        const double T = PropertyTXPth(0, TXP{0.0, x, P * kKPaPerPsi}, false);
        return PropertyTXPth(1, TXP{T, x, P * kKPaPerPsi}, false) / kJPerBtuLb;
    }
    // The state of (P, h): T [F] and quality; the specific volume [m3/kg].
    TXP State(double P, double h)
    {
        Select();
        TXP s = HPtoTXP(HP{h * kJPerBtuLb, P * kKPaPerPsi});
        return s;
    }
    double Volume(const TXP& s)
    {
        Select();
        return PropertyTXPth(2, s, false);
    }
    // The density correction of a map rated at standSup, at (P, h), with the
    // superheat (minus the quality when wet).
    double Correction(double standSup, double P, double h, double& superheat)
    {
        const double dew = Tdew(P);
        double rated = standSup > 0.0 ? dew + standSup : -standSup;
        rated = std::max(rated, dew + 0.1);
        const TXP s = State(P, h);
        superheat = s.X >= 1.0 ? s.T * 1.8 + 32.0 - dew : -s.X;
        const double v = Volume(s);
        const double vMap = Volume(TXP{(rated - 32.0) / 1.8, 1.0, P * kKPaPerPsi});
        return 0.75 * (vMap / v - 1.0) + 1.0;
    }
    // Temperature [F] at (P, h).
    double T(double P, double h) { return State(P, h).T * 1.8 + 32.0; }

private:
    void Select() { fluid_.LetConcentration("R410A", -1.0); }
    static constexpr double kKPaPerPsi = 6.895;
    static constexpr double kDew = 0.9999;
    static constexpr double kJPerBtuLb = 2326.0;
    RefrObj003 fluid_;
    bool ok_ = false;
};

// ---- The maps' own numbers --------------------------------------------------------

// The numbers of the first record of `key` in a map file, read here without
// the engine's reader.
std::vector<double> MapNumbers(const std::filesystem::path& file, char key, int occurrence = 0)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // the title
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != key || occurrence-- > 0) continue;
        std::vector<double> out;
        std::stringstream fields(line.substr(2, line.find('!') - 2));
        std::string field;
        while (std::getline(fields, field, ',')) out.push_back(std::stod(field));
        return out;
    }
    return {};
}

std::filesystem::path Map(const std::string& name) { return miratest::Fixture("components/maps/" + name); }

// The map polynomials as the term lists spell them.
double Ten(const std::vector<double>& c, double S, double D)
{
    const double t[] = {1, S, D, S * S, S * D, D * D, S * S * S, S * S * D, S * D * D, D * D * D};
    double x = 0.0;
    for (std::size_t i = 0; i < 10; ++i) x += c.at(i) * t[i];
    return x;
}

double Twenty(const std::vector<double>& c, double S, double D, double N)
{
    const double t[] = {1,         S,         D,         N,         S * D,     S * N,     D * N,
                        S * S,     D * D,     N * N,     S * D * N, S * S * D, S * S * N, S * S * S,
                        S * D * D, D * D * N, D * D * D, S * N * N, D * N * N, N * N * N};
    double x = 0.0;
    for (std::size_t i = 0; i < 20; ++i) x += c.at(i) * t[i];
    return x;
}

// ---- Polynomials ------------------------------------------------------------------

// Each coefficient alone at S 2, D 3 (N 5) gives its own term: a term in the
// wrong place shows at once.
TEST(CompressorPolynomial, EachCoefficientGivesItsTermOfTheTenTermMap)
{
    const double terms[10] = {1, 2, 3, 4, 6, 9, 8, 12, 18, 27};  // 1 S D S2 SD D2 S3 S2D SD2 D3
    for (std::size_t i = 0; i < 10; ++i) {
        C1::Coeffs c{};
        c[i] = 1.0;
        EXPECT_DOUBLE_EQ(C1::MapValue(c, 2.0, 3.0), terms[i]) << "coefficient " << i;
    }
}

TEST(CompressorPolynomial, EachCoefficientGivesItsTermOfTheTwentyTermMap)
{
    // 1 S D N SD SN DN S2 D2 N2 SDN S2D S2N S3 SD2 D2N D3 SN2 DN2 N3
    const double terms[20] = {1, 2, 3, 5, 6, 10, 15, 4, 9, 25, 30, 12, 20, 8, 18, 45, 27, 50, 75, 125};
    for (std::size_t i = 0; i < 20; ++i) {
        C90::Coeffs c{};
        c[i] = 1.0;
        EXPECT_DOUBLE_EQ(C90::MapValue(c, 2.0, 3.0, 5.0), terms[i]) << "coefficient " << i;
    }
}

TEST(CompressorPolynomial, DerivativesMatchCentralDifferences)
{
    const std::vector<double> m10 = MapNumbers(Map("Synthetic10.map"), 'P');
    const std::vector<double> m20 = MapNumbers(Map("Synthetic20.map"), 'P');
    ASSERT_EQ(m10.size(), 10u);
    ASSERT_EQ(m20.size(), 20u);
    C1::Coeffs a{};
    C90::Coeffs b{};
    std::copy(m10.begin(), m10.end(), a.begin());
    std::copy(m20.begin(), m20.end(), b.begin());
    const double h = 1e-3;
    for (const auto& [S, D, N] : {std::array<double, 3>{20, 80, 1800}, {45, 120, 3600}, {55, 140, 5000}}) {
        auto near = [](double analytic, double numeric) { EXPECT_NEAR(analytic, numeric, 1e-6 * (1 + std::fabs(numeric))); };
        near(C1::MapDerivS(a, S, D), (C1::MapValue(a, S + h, D) - C1::MapValue(a, S - h, D)) / (2 * h));
        near(C1::MapDerivD(a, S, D), (C1::MapValue(a, S, D + h) - C1::MapValue(a, S, D - h)) / (2 * h));
        near(C90::MapDerivS(b, S, D, N), (C90::MapValue(b, S + h, D, N) - C90::MapValue(b, S - h, D, N)) / (2 * h));
        near(C90::MapDerivD(b, S, D, N), (C90::MapValue(b, S, D + h, N) - C90::MapValue(b, S, D - h, N)) / (2 * h));
        near(C90::MapDerivN(b, S, D, N), (C90::MapValue(b, S, D, N + h) - C90::MapValue(b, S, D, N - h)) / (2 * h));
    }
}

// ---- Components on the R410A tables ------------------------------------------------

class CompressorOnR410A : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lib_.Ok()) << "no R410A tables below TAVOMIRA"; }

    template <class T>
    std::unique_ptr<T> Make(const std::string& map, double standSup = 20.0, std::function<void(T&)> before = {})
    {
        auto c = std::make_unique<T>();
        bool ok = false;
        c->GetParameter(0, ok).Description = Map(map).string();
        c->GetParameter(1, ok).Value = standSup;
        c->SetFluidObject(&lib_.Fluid(), 0);
        c->SetSubstanceName0("R410A");
        c->SetErrLog(&log_);
        if (before) before(*c);
        EXPECT_EQ(c->LetCoefficients(), 0) << log_.GetText();
        return c;
    }

    // Suction at the dew point of S [F] with `superheat` (a quality when
    // negative), discharge at the dew point of D; the rest at sound values.
    void Place(Component001& c, double S, double D, double superheat, double rpm = 3600.0)
    {
        auto set = [&c](int i, double x) {
            bool ok = false;
            c.GetSolvVariable(i, ok).Value = x;
        };
        const double Ps = lib_.Psat(S), Pd = lib_.Psat(D);
        const double h = superheat >= 0 ? lib_.Hvapour(Ps, S + superheat) : lib_.Hquality(Ps, -superheat);
        set(C1::T_Suc_Sat, S);
        set(C1::T_Dis_Sat, D);
        set(C1::H_Suc, h);
        set(C1::H_Dis, h + 18.0);
        set(C1::Mr, 560.0);
        set(C1::Power, 3100.0);
        set(C1::Power_Adj, 1.02);
        set(C1::Mr_Adj, 0.98);
        set(C1::Heat_Gain_Ratio, 0.9);
        set(C1::P_suc, Ps + 0.3);
        set(C1::P_dis, Pd - 0.4);
        set(C1::Mr_adj_sup, 1.01);
        set(C1::Superheat, superheat);
        if (c.GetSolvVariableCount() > 13) {
            set(13, rpm);
            if (dynamic_cast<C90*>(&c) == nullptr) set(14, 1.0);
            set(15, lib_.T(Pd, h + 18.0) + 0.5);
        }
    }

    Library lib_;
    ErrLog log_;
};

struct CorrectionCase {
    const char* Name;
    double StandSup;
    double Superheat;  // negative: minus a quality
    // -1: F below 1, 0: F = 1, 1: F above 1
    int Side;
};

void PrintTo(const CorrectionCase& c, std::ostream* out) { *out << c.Name; }

class DensityCorrection : public CompressorOnR410A, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(DensityCorrection, FollowsTheVolumesOfThePropertyLibrary)
{
    const CorrectionCase& c = GetParam();
    auto comp = Make<C1>("Synthetic10.map", c.StandSup);
    const double P = lib_.Psat(45.0);
    const double h = c.Superheat >= 0 ? lib_.Hvapour(P, 45.0 + c.Superheat) : lib_.Hquality(P, -c.Superheat);
    double superheat = 0.0, expectedSuperheat = 0.0;
    const double F = comp->DensityCorrection(P, h, superheat);
    const double expected = lib_.Correction(c.StandSup, P, h, expectedSuperheat);
    EXPECT_NEAR(F, expected, 1e-9);
    EXPECT_NEAR(superheat, expectedSuperheat, 1e-9);
    EXPECT_NEAR(superheat, c.Superheat, 0.02);
    // Comp20Map001 corrects the same way.
    auto twenty = Make<C90>("Synthetic20.map", c.StandSup);
    double superheat20 = 0.0;
    EXPECT_DOUBLE_EQ(twenty->SuctionDensityCorrection(P, h, superheat20), F);
    if (c.Side == 0) {
        EXPECT_NEAR(F, 1.0, 1e-4);
    } else if (c.Side > 0) {
        EXPECT_GT(F, 1.0 + 1e-3);
    } else {
        EXPECT_LT(F, 1.0 - 1e-3);
    }
}

// At 45 F dew a return gas of 65 F is the 20 F superheat of the rating; a
// Stand_Sup of 0 rates the map just above the dew point.
INSTANTIATE_TEST_SUITE_P(
    Ratings, DensityCorrection,
    ::testing::Values(CorrectionCase{"RatingSuperheat", 20, 20, 0}, CorrectionCase{"DenserGas", 20, 10, 1},
                      CorrectionCase{"LighterGas", 20, 35, -1}, CorrectionCase{"ReturnGas65F", -65, 20, 0},
                      CorrectionCase{"ReturnGas65FDenser", -65, 5, 1}, CorrectionCase{"AtDewPoint", 0, 10, -1},
                      CorrectionCase{"TwoPhase", 20, -0.95, 1}, CorrectionCase{"TwoPhaseAtDewPoint", 0, -0.97, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Partials ----------------------------------------------------------------------

// Row 0 is differentiated with the solved density factor, rows 4 and 5 at
// the solved suction pressure; at a solution they equal the residuals.
template <class T>
comptest::PartialsOptions Options(bool withDischargeRow, double pressureStep7, double enthalpyStep7)
{
    comptest::PartialsOptions o;
    o.RelTol = 1e-5;
    o.Forward = {{C1::P_suc, 0.1, {2, 4, 5}}, {C1::H_Suc, 0.1, {4, 5}}, {C1::P_dis, 0.1, {3}}};
    if (withDischargeRow) {
        o.Forward.push_back({C1::P_dis, pressureStep7, {7}});
        o.Forward.push_back({C1::H_Dis, enthalpyStep7, {7}});
    }
    auto value = [](Component001& c, int i) {
        bool ok = false;
        return c.GetSolvVariable(i, ok).Value;
    };
    o.Restated.push_back({0,
                          [value](Component001& c) {
                              const double S = value(c, C1::T_Suc_Sat), D = value(c, C1::T_Dis_Sat);
                              double map = 0.0;
                              if constexpr (std::is_same_v<T, C90>)
                                  map = C90::MapValue(dynamic_cast<C90&>(c).GetMrCoeffs(), S, D, value(c, C90::RPM));
                              else
                                  map = C1::MapValue(dynamic_cast<C1&>(c).GetMrCoeffs(), S, D);
                              return value(c, C1::Mr_Adj) * map * value(c, C1::Mr_adj_sup) - value(c, C1::Mr);
                          },
                          "flow row with the solved Mr_adj_sup for F"});
    for (int row : {4, 5}) {
        o.Restated.push_back({row,
                              [value, row](Component001& c) {
                                  double sh = 0.0;
                                  const double P = value(c, C1::P_suc), h = value(c, C1::H_Suc);
                                  double F = 0.0;
                                  if constexpr (std::is_same_v<T, C90>)
                                      F = dynamic_cast<C90&>(c).SuctionDensityCorrection(P, h, sh);
                                  else
                                      F = dynamic_cast<C1&>(c).DensityCorrection(P, h, sh);
                                  return row == 4 ? value(c, C1::Mr_adj_sup) - F : value(c, C1::Superheat) - sh;
                              },
                              "suction rows at the solved P_suc"});
    }
    return o;
}

struct PartialsCase {
    const char* Name;
    int Type;
    double Superheat;
    bool Search = false;
};

void PrintTo(const PartialsCase& c, std::ostream* out) { *out << c.Name; }

class CompressorPartials : public CompressorOnR410A, public ::testing::WithParamInterface<PartialsCase> {};

TEST_P(CompressorPartials, AgreeWithTheirResiduals)
{
    const PartialsCase& p = GetParam();
    std::unique_ptr<Component001> c;
    comptest::PartialsOptions o;
    int rows = 7;
    if (p.Type == 1) {
        c = Make<C1>("Synthetic10.map");
        o = Options<C1>(false, 0, 0);
    } else if (p.Type == 16) {
        c = Make<C16>("Synthetic3Speed.map", 20.0, [&p](C16& x) {
            bool ok = false;
            x.GetSolvVariable(C16::RPM, ok).Value = 2700.0;
            x.GetSolvVariable(C16::RPM, ok).SetFixed(!p.Search);
        });
        o = Options<C16>(true, 1.0, 0.2);
        rows = p.Search ? 9 : 8;
    } else {
        c = Make<C90>("Synthetic20.map");
        o = Options<C90>(true, 0.1, 0.1);
        rows = 8;
    }
    Place(*c, 45.0, 120.0, p.Superheat, 2700.0);
    comptest::ComponentHarness h(*c);
    h.FreeAll();
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.ResidualRows, rows);
    EXPECT_EQ(r.PartialRows, rows);
}

INSTANTIATE_TEST_SUITE_P(Classes, CompressorPartials,
                         ::testing::Values(PartialsCase{"Compressor001Superheated", 1, 15.0},
                                           PartialsCase{"Compressor001TwoPhase", 1, -0.95},
                                           PartialsCase{"CompVarSpeedMap001Superheated", 16, 15.0},
                                           PartialsCase{"CompVarSpeedMap001TwoPhase", 16, -0.95},
                                           PartialsCase{"CompVarSpeedMap001Search", 16, 15.0, true},
                                           PartialsCase{"Comp20Map001Superheated", 90, 15.0},
                                           PartialsCase{"Comp20Map001TwoPhase", 90, -0.95}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A suction dew point above the discharge one is no compressor state: the
// evaluation fails and pushes no rows.
TEST_F(CompressorOnR410A, SuctionAboveDischargeFailsWithoutRows)
{
    auto one = Make<C1>("Synthetic10.map");
    auto twenty = Make<C90>("Synthetic20.map");
    for (Component001* c : {static_cast<Component001*>(one.get()), static_cast<Component001*>(twenty.get())}) {
        Place(*c, 90.0, 80.0, 10.0);
        ResidualVector v;
        v.Allocate(10);
        EXPECT_EQ(c->GetResiduals(v), -1) << c->GetTitle();
        EXPECT_EQ(v.GetRow(), 0) << c->GetTitle();
    }
}

// A heat-gain ratio of 0 takes the power out of the energy balance, not out
// of the power row.
TEST_F(CompressorOnR410A, NoHeatGainLeavesThePowerRowItsSlopes)
{
    auto c = Make<C1>("Synthetic10.map");
    Place(*c, 45.0, 120.0, 10.0);
    bool ok = false;
    c->GetSolvVariable(C1::Heat_Gain_Ratio, ok).Value = 0.0;
    comptest::ComponentHarness h(*c);
    h.FreeAll();
    c->Calculate();
    comptest::Matrix rows;
    int advanced = 0;
    ASSERT_EQ(h.Partials(rows, advanced), 0);
    ASSERT_EQ(advanced, 7);
    const std::vector<double> p = MapNumbers(Map("Synthetic10.map"), 'P');
    C1::Coeffs w{};
    std::copy(p.begin(), p.end(), w.begin());
    const auto& columns = h.Columns();
    auto column = [&columns](int variable) {
        return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), variable) - columns.begin());
    };
    EXPECT_EQ(rows[6][column(C1::T_Suc_Sat)], 0.0);
    EXPECT_EQ(rows[6][column(C1::T_Dis_Sat)], 0.0);
    EXPECT_DOUBLE_EQ(rows[1][column(C1::T_Suc_Sat)], 1.02 * C1::MapDerivS(w, 45.0, 120.0));
    EXPECT_DOUBLE_EQ(rows[1][column(C1::T_Dis_Sat)], 1.02 * C1::MapDerivD(w, 45.0, 120.0));
}

// Without map flow there is no energy balance to give the discharge state.
TEST_F(CompressorOnR410A, NoFlowLeavesTheSuctionEnthalpy)
{
    auto c = Make<C1>("Synthetic10.map");
    Place(*c, 45.0, 120.0, 20.0);
    bool ok = false;
    c->GetSolvVariable(C1::Mr_Adj, ok).Value = 0.0;
    c->Calculate();
    EXPECT_EQ(c->GetResults().MrCalc, 0.0);
    EXPECT_EQ(c->GetResults().HDisCalc, c->GetSolvVariable(C1::H_Suc, ok).Value);
}

// ---- Outer updates ----------------------------------------------------------------

TEST_F(CompressorOnR410A, UpdateModelRefusesWetSuctionBelowQualityNinetyPercent)
{
    struct Case {
        double Superheat;
        int Result;
    };
    for (const Case k : {Case{-0.95, 0}, Case{-0.5, -1}, Case{0.0, 0}, Case{12.0, 0}}) {
        ErrLog log;
        auto c = Make<C1>("Synthetic10.map");
        c->SetErrLog(&log);
        Place(*c, 45.0, 120.0, 10.0);
        bool ok = false;
        c->GetSolvVariable(C1::Superheat, ok).Value = k.Superheat;
        EXPECT_EQ(c->UpdateModel(0), k.Result) << k.Superheat;
        EXPECT_EQ(c->GetUpdateCounter(), 1);
        EXPECT_EQ(log.ErrFlag != 0, k.Result != 0) << log.GetText();
        if (k.Result != 0) {
            EXPECT_NE(log.GetText().find("below 0.9"), std::string::npos);
        }
    }
}

TEST_F(CompressorOnR410A, ATransferredSuctionPressureMovesTheSuctionDewPoint)
{
    struct Case {
        double Offset;  // T_Suc_Sat above the dew point of P_suc [F]
        int Result;
    };
    for (int type : {1, 90}) {
        for (const Case k : {Case{2.99, 0}, Case{-2.99, 0}, Case{3.01, 1}, Case{-3.01, 1}}) {
            std::unique_ptr<Component001> c;
            if (type == 1) c = Make<C1>("Synthetic10.map");
            else c = Make<C90>("Synthetic20.map");
            Place(*c, 45.0, 120.0, 10.0);
            bool ok = false;
            SolvVariable& P = c->GetSolvVariable(C1::P_suc, ok);
            P.Value = lib_.Psat(45.0);
            P.SetTransMode('G');
            const double dew = lib_.Tdew(P.Value);
            c->GetSolvVariable(C1::T_Suc_Sat, ok).Value = dew + k.Offset;
            EXPECT_EQ(c->UpdateModel(0), k.Result) << type << " " << k.Offset;
            EXPECT_NEAR(c->GetSolvVariable(C1::T_Suc_Sat, ok).Value, dew, 1e-6);
            // Flow and power follow the new suction state.
            const double mr = type == 1 ? dynamic_cast<C1&>(*c).GetResults().MrCalc
                                        : dynamic_cast<C90&>(*c).GetResults().MrCalc;
            EXPECT_NEAR(c->GetSolvVariable(C1::Mr, ok).Value, mr, 1e-9 * mr);
        }
    }
    // Without a transfer nothing moves and the update only counts.
    auto c = Make<C90>("Synthetic20.map");
    Place(*c, 50.0, 120.0, 10.0);
    EXPECT_EQ(c->UpdateModel(0), 0);
    bool ok = false;
    EXPECT_EQ(c->GetSolvVariable(C1::T_Suc_Sat, ok).Value, 50.0);
    EXPECT_EQ(c->GetUpdateCounter(), 1);
}

TEST_F(CompressorOnR410A, ProcessOutputsReseedsDewPointsThatDriftedModerately)
{
    struct Case {
        double Offset;
        bool Fixed;
        double Expected;  // of T_Suc_Sat - dew
    };
    for (const Case k : {Case{10.0, false, 5.0}, Case{10.0, true, 0.0}, Case{2.0, false, 2.0},
                         Case{200.5, false, 200.5}, Case{199.0, true, 0.0}}) {
        auto c = Make<C1>("Synthetic10.map");
        Place(*c, 45.0, 120.0, 10.0);
        bool ok = false;
        SolvVariable& P = c->GetSolvVariable(C1::P_suc, ok);
        P.Value = lib_.Psat(45.0);
        P.SetFixed(k.Fixed);
        c->GetSolvVariable(C1::P_dis, ok).Value = lib_.Psat(120.0);
        const double dew = lib_.Tdew(P.Value);
        c->GetSolvVariable(C1::T_Suc_Sat, ok).Value = dew + k.Offset;
        c->GetSolvVariable(C1::T_Dis_Sat, ok).Value = lib_.Tdew(lib_.Psat(120.0));
        EXPECT_EQ(c->ProcessOutputs(), 0);
        EXPECT_NEAR(c->GetSolvVariable(C1::T_Suc_Sat, ok).Value - dew, k.Expected, 1e-6) << k.Offset;
    }
}

// ---- Variable speed --------------------------------------------------------------

class VarSpeed : public CompressorOnR410A {
protected:
    std::unique_ptr<C16> Given(const std::string& map, double rpm)
    {
        return Make<C16>(map, 20.0, [rpm](C16& x) {
            bool ok = false;
            x.GetSolvVariable(C16::RPM, ok).Value = rpm;
            x.GetSolvVariable(C16::RPM, ok).SetFixed(true);
        });
    }
    // A map of speed sets whose flows are the constants `flows` [lb/h].
    std::string SpeedMap(const std::vector<double>& speeds, const std::vector<double>& flows)
    {
        std::string text = "Speed sets of constant flow !\n";
        for (std::size_t k = 0; k < speeds.size(); ++k) {
            text += "S," + std::to_string(speeds[k]) + ",1,1,0.9 !\nM," + std::to_string(flows[k]) +
                    ",0,0,0,0,0,0,0,0,0 !\nP,1000,0,0,0,0,0,0,0,0,0 !\n";
        }
        const std::filesystem::path file = dir_.Path() / ("speeds" + std::to_string(files_++) + ".map");
        miratest::WriteFile(file, text);
        return file.string();
    }
    std::unique_ptr<C16> Searching(const std::string& path)
    {
        auto c = std::make_unique<C16>();
        bool ok = false;
        c->GetParameter(0, ok).Description = path;
        c->GetParameter(1, ok).Value = 20.0;
        c->SetFluidObject(&lib_.Fluid(), 0);
        c->SetSubstanceName0("R410A");
        c->SetErrLog(&log_);
        EXPECT_EQ(c->LetCoefficients(), 0) << log_.GetText();
        Place(*c, 45.0, 120.0, 10.0);
        c->GetSolvVariable(C1::Mr_adj_sup, ok).Value = 1.0;
        return c;
    }
    double Update(C16& c, double flow, int& result)
    {
        bool ok = false;
        c.GetSolvVariable(C1::Mr, ok).Value = flow;
        result = c.UpdateModel(0);
        return c.GetSolvVariable(C16::RPM, ok).Value;
    }

    miratest::ScopedWorkDir dir_;
    int files_ = 0;
};

TEST_F(VarSpeed, InterpolatesAtBetweenAndOutsideTheSetSpeeds)
{
    const std::vector<double> mr = MapNumbers(Map("Synthetic10.map"), 'M');
    const std::vector<double> pw = MapNumbers(Map("Synthetic10.map"), 'P');
    // The sets of 1800, 3600 and 5400 RPM are the machine's map times N / 3600.
    struct Case {
        double Rpm;
        double Factor;
    };
    for (const Case k : {Case{1800, 0.5}, Case{2700, 0.75}, Case{3600, 1.0}, Case{4500, 1.25}, Case{5400, 1.5},
                         Case{900, 0.5}, Case{7200, 1.5}}) {
        auto c = Given("Synthetic3Speed.map", k.Rpm);
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_NEAR(c->GetMrCoeffs()[i], k.Factor * mr[i], 1e-12 * std::fabs(mr[i])) << k.Rpm << " M" << i;
            EXPECT_NEAR(c->GetPowerCoeffsArray()[i], k.Factor * pw[i], 1e-12 * std::fabs(pw[i])) << k.Rpm;
        }
        EXPECT_DOUBLE_EQ(c->GetHeatGainRatioAtSpeed(), 0.9);
    }
    // One set serves every speed.
    for (double rpm : {100.0, 3600.0, 9000.0}) {
        auto c = Given("Synthetic10.map", rpm);
        for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(c->GetMrCoeffs()[i], mr[i]);
    }
}

TEST_F(VarSpeed, TheSearchRecoversTheSpeedOfAFlow)
{
    auto c = Searching(Map("Synthetic3Speed.map").string());
    EXPECT_FALSE(c->IsSpeedGiven());
    bool ok = false;
    const std::vector<double> mr = MapNumbers(Map("Synthetic10.map"), 'M');
    const double a = 1.03;
    c->GetSolvVariable(C1::Mr_adj_sup, ok).Value = a;
    // Flow proportional to the speed: N = 3600 m / (M3600 a).
    for (double flow : {300.0, 450.0, 700.0}) {
        int result = 0;
        const double rpm = Update(*c, flow, result);
        EXPECT_NEAR(rpm, 3600.0 * flow / (Ten(mr, 45.0, 120.0) * a), 1e-9 * rpm) << flow;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(c->GetSolvVariable(C16::RPM, ok).Fixed, true);
    }
}

TEST_F(VarSpeed, ARelativeChangeOfOnePercentAsksForAnotherSolve)
{
    struct Case {
        double Low, High;
        int Result;
    };
    // 2 (1005 - 995) / 2000 = 0.01; 2 (1004.5 - 995.5) / 2000 = 0.009.
    for (const Case k : {Case{995.0, 1005.0, 1}, Case{995.5, 1004.5, 0}}) {
        auto c = Searching(SpeedMap({k.Low, k.High}, {100.0, 200.0}));
        int result = 0;
        EXPECT_EQ(Update(*c, 1.0, result), k.Low);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Update(*c, 1000.0, result), k.High);
        EXPECT_EQ(result, k.Result) << k.Low;
        EXPECT_EQ(c->GetLastSpeed(), k.High);
    }
}

TEST_F(VarSpeed, TheSeventeenthUpdateAveragesTheSpeed)
{
    for (int stillUpdates : {15, 16}) {
        auto c = Searching(SpeedMap({1000.0, 2000.0}, {100.0, 200.0}));
        int result = 0;
        for (int i = 0; i < stillUpdates; ++i) EXPECT_EQ(Update(*c, 1.0, result), 1000.0);
        // The update of counter 16 is the 17th: damped 1:1 with the last speed.
        const double rpm = Update(*c, 1000.0, result);
        EXPECT_EQ(rpm, stillUpdates == 16 ? 1500.0 : 2000.0) << stillUpdates;
        EXPECT_EQ(result, 1);
    }
}

TEST_F(VarSpeed, AFlowThatNoSetsBracketKeepsTheSpeedAndFails)
{
    ErrLog log;
    auto c = Searching(SpeedMap({1000.0, 2000.0}, {100.0, 200.0}));
    c->SetErrLog(&log);
    int result = 0;
    Update(*c, 150.0, result);
    bool ok = false;
    const double before = c->GetSolvVariable(C16::RPM, ok).Value;
    EXPECT_NEAR(before, 1500.0, 1e-9);
    EXPECT_EQ(Update(*c, std::nan(""), result), before);
    EXPECT_EQ(result, -1);
    EXPECT_NE(log.GetText().find("no pair of map sets brackets"), std::string::npos) << log.GetText();
}

// A refresh that finds no map leaves the search nothing to search in.
TEST_F(VarSpeed, ASearchWithoutMapSetsFails)
{
    ErrLog log;
    const std::string path = SpeedMap({1000.0, 2000.0}, {100.0, 200.0});
    auto c = Searching(path);
    c->SetErrLog(&log);
    std::filesystem::remove(path);
    EXPECT_EQ(c->OnRunEvent(1, 0, 1), -1);
    EXPECT_EQ(c->GetSetCount(), 0);
    int result = 0;
    Update(*c, 150.0, result);
    EXPECT_EQ(result, -1);
    EXPECT_NE(log.GetText().find("no map set to search the speed in"), std::string::npos) << log.GetText();
}

// The search fixes RPM itself; a refresh after a batch changed RPM must keep
// the mode and its nine rows in both slots.
TEST_F(VarSpeed, ARefreshKeepsTheSearchModeAndItsRowCount)
{
    auto c = Searching(Map("Synthetic3Speed.map").string());
    bool ok = false;
    ASSERT_TRUE(c->GetSolvVariable(C16::RPM, ok).Fixed);
    c->GetSolvVariable(C16::RPM, ok).Value = 3000.0;
    EXPECT_EQ(c->OnRunEvent(0, C16::RPM, 0), 0);
    EXPECT_TRUE(c->WantsRefresh());
    EXPECT_EQ(c->OnRunEvent(1, 0, 1), 0);
    EXPECT_FALSE(c->IsSpeedGiven());
    EXPECT_EQ(c->GetResidualCount(), 9);
    comptest::ComponentHarness h(*c);
    h.FreeAll();
    const comptest::PartialsReport r = h.CheckPartials(Options<C16>(true, 1.0, 0.2));
    EXPECT_EQ(r.ResidualRows, 9);
    EXPECT_EQ(r.PartialRows, 9);
    // A given speed stays given the same way.
    auto g = Given("Synthetic3Speed.map", 2000.0);
    g->OnRunEvent(1, 0, 1);
    EXPECT_TRUE(g->IsSpeedGiven());
    EXPECT_EQ(g->GetResidualCount(), 8);
}

// ---- A refused trial point in a small system ---------------------------------------

TEST(CompressorTrialPoint, SuctionAboveDischargeIsAFailedStepOnBothSolverPaths)
{
    miratest::ScopedWorkDir dir;
    std::filesystem::copy(miratest::Fixture("components/maps"), dir.Path() / "maps");
    std::filesystem::copy_file(miratest::Fixture("components/Compressor001.sys"), dir.Path() / "system.sys");
    comptest::WriteControlFile("system.sys", "R410A");
    comptest::SystemRunner runner;
    TAVOMIRA001& system = runner.System();
    ASSERT_EQ(system.GetSystemCtrl("SystemConfig.dat"), 0);
    ASSERT_EQ(system.AllocateSolvingSpace(), 0);
    NRSys001& net = runner.Network();
    int n = net.GetUnknownCount();
    ASSERT_GT(n, 0);
    std::vector<double> x(static_cast<std::size_t>(n)), F(static_cast<std::size_t>(n), 0.0);
    net.GetScaledUnknowns(x);
    // Component 1's suction dew point far above its discharge one.
    bool ok = false;
    const SolvVariable& t = net.GetComponent(1)->GetSolvVariable(C1::T_Suc_Sat, ok);
    ASSERT_GE(t.CurrentIndex, 0);
    x[static_cast<std::size_t>(t.CurrentIndex)] = 200.0 / t.Scale;

    LeastSqResiduals(&n, &n, x.data(), F.data(), &net);
    for (double f : F) EXPECT_EQ(f, -100000.0);

    int mode = 1, status = 0, ld = n;
    std::vector<double> J(static_cast<std::size_t>(n * n));
    TAVOMIRA001::FullSystemCallback(&n, x.data(), F.data(), J.data(), &ld, &mode, &net, &status);
    EXPECT_EQ(status, 1);
    system.FreeSolvingSpace();
}

// ---- The test stand, solved as MiraSys solves it ---------------------------------

class CompressorStand : public CompressorOnR410A {
protected:
    // A given value of the stand's system file: variable `index` of
    // component `component`.
    struct Given {
        int Component;
        int Index;
        double Value;
    };

    comptest::SystemRun RunStand(const std::string& file, const std::vector<Given>& given = {})
    {
        std::filesystem::copy(miratest::Fixture("components/maps"), dir_.Path() / "maps");
        std::string text = miratest::ReadFile(miratest::Fixture("components/" + file));
        for (const Given& g : given)
            EXPECT_TRUE(comptest::SetSystemValue(text, g.Component, g.Index, g.Value)) << g.Component << " " << g.Index;
        miratest::WriteFile(dir_.Path() / file, text);
        comptest::WriteControlFile(file, "R410A");
        comptest::SystemRun run = runner_.Run();
        EXPECT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
        EXPECT_EQ(run.Allocated, 0);
        EXPECT_EQ(run.Status, "P");
        EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
        return run;
    }
    double Value(int component, int index) { return runner_.Value(component, index); }

    // Flow and power of component k against the map polynomial `map` at the
    // dew points of its given pressures and the density factor of its given
    // suction state; the energy balance of its discharge enthalpy.
    void CheckAgainstMap(int k, const std::function<double(double S, double D, char key)>& map)
    {
        const double Ps = Value(k, C1::P_suc), Pd = Value(k, C1::P_dis), h = Value(k, C1::H_Suc);
        const double S = lib_.Tdew(Ps), D = lib_.Tdew(Pd);
        double superheat = 0.0;
        const double F = lib_.Correction(20.0, Ps, h, superheat);
        const double mr = Value(k, C1::Mr_Adj) * map(S, D, 'M') * F;
        const double power = Value(k, C1::Power_Adj) * map(S, D, 'P');
        EXPECT_NEAR(Value(k, C1::T_Suc_Sat), S, 1e-6) << k;
        EXPECT_NEAR(Value(k, C1::T_Dis_Sat), D, 1e-6) << k;
        EXPECT_NEAR(Value(k, C1::Mr) / mr, 1.0, 1e-6) << k;
        EXPECT_NEAR(Value(k, C1::Power) / power, 1.0, 1e-6) << k;
        EXPECT_NEAR(Value(k, C1::Mr_adj_sup) / F, 1.0, 1e-6) << k;
        // The component takes the suction pressure back from its dew point,
        // a round trip through the tables.
        EXPECT_NEAR(Value(k, C1::Superheat), superheat, 1e-3) << k;
        // The Newton solve stops on steps below 0.1 % of the scales; the
        // bilinear energy balance is the last row to settle.
        const double hDis = h + 3.412 * Value(k, C1::Power) * Value(k, C1::Heat_Gain_Ratio) / Value(k, C1::Mr);
        EXPECT_NEAR(Value(k, C1::H_Dis) / hDis, 1.0, 1e-5) << k;
    }

    miratest::ScopedWorkDir dir_;
    comptest::SystemRunner runner_;
};

TEST_F(CompressorStand, TenCoefficientsAtTwoSuperheats)
{
    // Suction at the 45 F dew point with 20 F (the rating) and 10 F of
    // superheat, discharge at the 120 F dew point, all from the tables.
    const double Ps = lib_.Psat(45.0), Pd = lib_.Psat(120.0);
    RunStand("Compressor001.sys", {{0, C1::H_Suc, lib_.Hvapour(Ps, 65.0)},
                                   {0, C1::P_suc, Ps},
                                   {0, C1::P_dis, Pd},
                                   {1, C1::H_Suc, lib_.Hvapour(Ps, 55.0)},
                                   {1, C1::P_suc, Ps},
                                   {1, C1::P_dis, Pd}});
    const std::vector<double> m = MapNumbers(Map("Synthetic10.map"), 'M');
    const std::vector<double> p = MapNumbers(Map("Synthetic10.map"), 'P');
    for (int k : {0, 1})
        CheckAgainstMap(k, [&](double S, double D, char key) { return Ten(key == 'M' ? m : p, S, D); });
    EXPECT_NEAR(Value(0, C1::Superheat), 20.0, 0.05);
    EXPECT_NEAR(Value(1, C1::Superheat), 10.0, 0.05);
    EXPECT_NEAR(Value(0, C1::Mr_adj_sup), 1.0, 1e-4);
    EXPECT_GT(Value(1, C1::Mr_adj_sup), 1.01);
}

TEST_F(CompressorStand, ThreeSpeedsAtAGivenSpeed)
{
    RunStand("CompVarSpeedMap001.sys");
    // 2700 RPM lies halfway between the sets of 1800 and 3600 RPM.
    const std::vector<double> m1 = MapNumbers(Map("Synthetic3Speed.map"), 'M', 0);
    const std::vector<double> m2 = MapNumbers(Map("Synthetic3Speed.map"), 'M', 1);
    const std::vector<double> p1 = MapNumbers(Map("Synthetic3Speed.map"), 'P', 0);
    const std::vector<double> p2 = MapNumbers(Map("Synthetic3Speed.map"), 'P', 1);
    for (int k : {0, 1}) {
        CheckAgainstMap(k, [&](double S, double D, char key) {
            return key == 'M' ? 0.5 * (Ten(m1, S, D) + Ten(m2, S, D)) : 0.5 * (Ten(p1, S, D) + Ten(p2, S, D));
        });
        EXPECT_NEAR(Value(k, C16::DISCTEMP), lib_.T(Value(k, C1::P_dis), Value(k, C1::H_Dis)), 1e-3);
        EXPECT_EQ(Value(k, C16::SpeedCorrection), Parameter::kUnsetDouble);
    }
}

TEST_F(CompressorStand, ThreeSpeedsSearchTheSpeedOfTheFlow)
{
    RunStand("CompVarSpeedMapSearch.sys");
    const std::vector<double> m = MapNumbers(Map("Synthetic10.map"), 'M');
    const double Ps = Value(0, C1::P_suc), Pd = Value(0, C1::P_dis), h = Value(0, C1::H_Suc);
    double superheat = 0.0;
    const double F = lib_.Correction(20.0, Ps, h, superheat);
    // Sets proportional to the speed: the flow at N is N / 3600 times the
    // machine's map at 3600 RPM.
    const double rpm = 3600.0 * 450.0 / (Ten(m, lib_.Tdew(Ps), lib_.Tdew(Pd)) * F);
    // The search stops within its 1 % tolerance; the flow multiplier makes up
    // the rest and is reported as the speed correction.
    EXPECT_NEAR(Value(0, C16::RPM) / rpm, 1.0, 0.01);
    EXPECT_NEAR(Value(0, C16::SpeedCorrection), Value(0, C1::Mr_Adj), 1e-12);
    EXPECT_NEAR(Value(0, C16::SpeedCorrection) * Value(0, C16::RPM) / rpm, 1.0, 1e-6);
    EXPECT_NEAR(Value(0, C1::Mr), 450.0, 1e-6);
    EXPECT_NEAR(Value(0, C1::Power_Adj), Value(0, C1::Mr_Adj), 1e-9);
}

TEST_F(CompressorStand, TwentyCoefficientsEqualTenAtTheRatingSpeed)
{
    RunStand("Comp20Map001.sys");
    const std::vector<double> m20 = MapNumbers(Map("Synthetic20.map"), 'M');
    const std::vector<double> p20 = MapNumbers(Map("Synthetic20.map"), 'P');
    const std::vector<double> m10 = MapNumbers(Map("Synthetic10.map"), 'M');
    const std::vector<double> p10 = MapNumbers(Map("Synthetic10.map"), 'P');
    for (int k : {0, 1, 2}) {
        const double N = Value(k, C90::RPM);
        CheckAgainstMap(k, [&](double S, double D, char key) { return Twenty(key == 'M' ? m20 : p20, S, D, N); });
        EXPECT_NEAR(Value(k, C90::DISCTEMP), lib_.T(Value(k, C1::P_dis), Value(k, C1::H_Dis)), 1e-3);
    }
    // At 3600 RPM the speed terms vanish: the ten-coefficient machine.
    for (int k : {0, 1}) {
        const double S = lib_.Tdew(Value(k, C1::P_suc)), D = lib_.Tdew(Value(k, C1::P_dis));
        EXPECT_NEAR(Twenty(m20, S, D, 3600.0) / Ten(m10, S, D), 1.0, 1e-12);
        EXPECT_NEAR(Twenty(p20, S, D, 3600.0) / Ten(p10, S, D), 1.0, 1e-12);
        CheckAgainstMap(k, [&](double S1, double D1, char key) { return Ten(key == 'M' ? m10 : p10, S1, D1); });
    }
}

}  // namespace
