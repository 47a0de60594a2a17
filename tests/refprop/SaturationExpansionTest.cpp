// The saturation expansions of the pure fluids: every fluid whose equation
// solves its own saturation has them in the data tree; they reproduce the
// exact equilibrium of the equation (equal pressure and Gibbs energy, solved
// to rounding) at points the fit never saw, near the triple point, in mid
// range and next to the top of their range close to the critical point, in
// T and in p; they are what SATT and SATP answer; and a missing or damaged
// file is refused with a warning, the saturation then being solved.

#include "platform/refprop/CubicEos.h"
#include "platform/refprop/HelmholtzFluid.h"
#include "platform/refprop/HelmholtzModel.h"
#include "platform/refprop/RefpropApi.h"
#include "platform/refprop/SaturationExpansion.h"
#include "platform/refprop/SaturationFit.h"

#include "RefpropCalls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace rplib;
namespace fs = std::filesystem;

const fs::path kSources = fs::path(MIRA_FIXTURES_DIR) / ".." / ".." / "platform" / "refprop" / "fluids" / "helmholtz";
const fs::path kInstalled = fs::path(MIRA_DATA_DIR) / "bin" / "fluids" / "helmholtz";

// The fluids whose equation solves its own saturation (the pseudo-pure blends
// take theirs from ancillaries and have no expansions).
std::vector<std::string> PureFluids() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kSources)) {
        if (entry.path().extension() != ".hfe") continue;
        HelmholtzEquation eq;
        std::string error;
        if (readHelmholtzFluidFile(entry.path(), eq, error) && eq.saturation == SaturationRule::EqualGibbs)
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Loaded {
    std::unique_ptr<HelmholtzModel> model;
    std::shared_ptr<SaturationExpansions> sx;
};

Loaded Load(const std::string& name) {
    Loaded out;
    HelmholtzEquation eq;
    std::string error;
    EXPECT_TRUE(readHelmholtzFluidFile(kSources / (name + ".hfe"), eq, error)) << error;
    out.model = std::make_unique<HelmholtzModel>(std::move(eq), PureFluid{});
    out.sx = std::make_shared<SaturationExpansions>();
    EXPECT_TRUE(readSaturationExpansionsFile(kInstalled / (name + ".hsx"), out.model->Equation(), *out.sx, error))
        << error;
    return out;
}

double Rel(double a, double b) { return std::fabs(a / b - 1.0); }

TEST(SaturationExpansions, EveryPureFluidHasThemInstalled) {
    const auto names = PureFluids();
    ASSERT_GE(names.size(), 10u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const Loaded f = Load(name);
        ASSERT_FALSE(f.sx->Empty());
        EXPECT_DOUBLE_EQ(f.sx->Tmin(), f.model->Equation().Ttriple);
        // They end close below the critical point: within 0.5 %.
        EXPECT_LT(f.sx->Tmax(), f.model->Equation().Tc);
        EXPECT_GT(f.sx->Tmax(), 0.995 * f.model->Equation().Tc);
    }
}

// The temperatures of the check: a quarter of the way between neighbouring
// Chebyshev-Lobatto nodes of the first, the middle and the last interval
// (the fit used the nodes and the points halfway), the triple point, the
// top of the range, and random points along the whole curve.
std::vector<double> CheckTemperatures(const SaturationExpansions& sx, std::mt19937& rng) {
    std::vector<double> Ts{sx.Tmin(), sx.Tmin() + 1e-3, sx.Tmax()};
    const int N = sx.Degree();
    const std::size_t count = sx.Intervals().size();
    for (std::size_t i : {std::size_t{0}, count / 2, count - 1}) {
        const auto& iv = sx.Intervals()[i];
        for (int j = 0; j < N; ++j)
            for (double off : {0.25, 0.75}) {
                const double x = std::cos(std::numbers::pi * (j + off) / N);
                Ts.push_back(0.5 * (iv.Ta + iv.Tb) + 0.5 * (iv.Tb - iv.Ta) * x);
            }
    }
    std::uniform_real_distribution<double> u(sx.Tmin(), sx.Tmax());
    for (int k = 0; k < 20; ++k) Ts.push_back(u(rng));
    return Ts;
}

TEST(SaturationExpansions, MatchTheExactEquilibriumBetweenTheNodes) {
    std::mt19937 rng(7);
    for (const auto& name : PureFluids()) {
        SCOPED_TRACE(name);
        Loaded f = Load(name);
        // The exact solve starts from the expansions, and goes on to
        // rounding from there.
        f.model->UseSaturationExpansions(f.sx);
        double worstT = 0, worstP = 0;
        for (double T : CheckTemperatures(*f.sx, rng)) {
            double P, l, v, Pe, le, ve;
            ASSERT_TRUE(f.sx->AtT(T, P, l, v)) << T;
            ASSERT_TRUE(f.model->ExactSaturationAtT(T, Pe, le, ve)) << T;
            EXPECT_LE(Rel(P, Pe), 1e-10) << T;
            EXPECT_LE(Rel(l, le), 1e-10) << T;
            EXPECT_LE(Rel(v, ve), 1e-10) << T;
            worstT = std::max({worstT, Rel(P, Pe), Rel(l, le), Rel(v, ve)});
            // The saturation temperature at the exact pressure.
            double Tp, lp, vp;
            ASSERT_TRUE(f.sx->AtP(Pe, Tp, lp, vp)) << Pe;
            EXPECT_LE(Rel(Tp, T), 1e-11) << Pe;
            EXPECT_LE(Rel(lp, le), 1e-10) << Pe;
            EXPECT_LE(Rel(vp, ve), 1e-10) << Pe;
            worstP = std::max({worstP, Rel(Tp, T), Rel(lp, le), Rel(vp, ve)});
        }
        RecordProperty(name + "_worst", std::to_string(std::max(worstT, worstP)));
    }
}

// The saturation temperature at a pressure is the root of the pressure
// expansion to rounding, and both searches end on the range's edges.
TEST(SaturationExpansions, TheInverseIsTheRootOfThePressureExpansion) {
    const Loaded f = Load("R134A");
    const auto& sx = *f.sx;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(std::log(sx.Pmin()), std::log(sx.Pmax()));
    for (int k = 0; k < 200; ++k) {
        const double P = std::exp(u(rng));
        double T, l, v, Pt, lt, vt;
        ASSERT_TRUE(sx.AtP(P, T, l, v));
        ASSERT_TRUE(sx.AtT(T, Pt, lt, vt));
        EXPECT_LE(Rel(Pt, P), 1e-13) << P;
        EXPECT_LE(Rel(lt, l), 1e-13) << P;
        EXPECT_LE(Rel(vt, v), 1e-13) << P;
    }
    double T, l, v, P;
    EXPECT_TRUE(sx.AtP(sx.Pmin(), T, l, v));
    EXPECT_NEAR(T, sx.Tmin(), 1e-9);
    EXPECT_TRUE(sx.AtP(sx.Pmax(), T, l, v));
    EXPECT_NEAR(T, sx.Tmax(), 1e-9);
    EXPECT_FALSE(sx.AtP(0.999 * sx.Pmin(), T, l, v));
    EXPECT_FALSE(sx.AtP(1.001 * sx.Pmax(), T, l, v));
    EXPECT_FALSE(sx.AtT(sx.Tmin() - 0.01, P, l, v));
    EXPECT_FALSE(sx.AtT(sx.Tmax() + 0.01, P, l, v));
}

// A fit written and read back is the same expansion, and the fitter meets
// its tolerance against the exact equilibrium at the points it checks.
TEST(SaturationExpansions, AFitWritesAndReadsBackExactly) {
    Loaded f = Load("R32");
    SaturationExpansions fitted;
    SaturationFitReport report;
    std::string error;
    SaturationFitOptions options;
    ASSERT_TRUE(fitSaturationExpansions(*f.model, options, fitted, report, error)) << error;
    EXPECT_LE(report.worst, options.roundingTolerance);
    std::stringstream text;
    ASSERT_TRUE(writeSaturationExpansions(text, fitted, saturationFingerprint(f.model->Equation()), "R32\ntest"));
    SaturationExpansions back;
    ASSERT_TRUE(readSaturationExpansions(text, f.model->Equation(), back, error)) << error;
    EXPECT_EQ(back.Degree(), fitted.Degree());
    EXPECT_EQ(back.Coefficients(), fitted.Coefficients());
    ASSERT_EQ(back.Intervals().size(), fitted.Intervals().size());
    for (std::size_t i = 0; i < back.Intervals().size(); ++i) {
        EXPECT_EQ(back.Intervals()[i].Ta, fitted.Intervals()[i].Ta);
        EXPECT_EQ(back.Intervals()[i].Tb, fitted.Intervals()[i].Tb);
    }
}

// ----------------------------------------------------------------- through the library's routines

struct Sat {
    int ierr = 0;
    double value = 0, Dl = 0, Dv = 0;
    char herr[RP_ERROR_LENGTH] = {};
};

Sat Saturation(bool atT, double in, int kph) {
    Sat s;
    double z[RP_MAX_COMPONENTS] = {1.0}, xl[RP_MAX_COMPONENTS], xv[RP_MAX_COMPONENTS];
    if (atT)
        SATTdll(&in, z, &kph, &s.value, &s.Dl, &s.Dv, xl, xv, &s.ierr, s.herr, RP_ERROR_LENGTH);
    else
        SATPdll(&in, z, &kph, &s.value, &s.Dl, &s.Dv, xl, xv, &s.ierr, s.herr, RP_ERROR_LENGTH);
    return s;
}

int SetupFluidFile(const fs::path& file, std::string& message) {
    int nc = 1;
    refpropcalls::Status st;
    auto hf = refpropcalls::Fixed(file.string(), RP_FILES_LENGTH);
    auto hm = refpropcalls::Fixed(refpropcalls::kBin + "/fluids/hmx.bnc", RP_PATH_LENGTH);
    auto hr = refpropcalls::Fixed("DEF", RP_REF_LENGTH);
    SETUPdll(&nc, hf.data(), hm.data(), hr.data(), &st.ierr, st.herr, RP_FILES_LENGTH, RP_PATH_LENGTH,
             RP_REF_LENGTH, RP_ERROR_LENGTH);
    message = st.herr;
    return st.ierr;
}

TEST(SaturationExpansions, AreWhatSattAndSatpAnswer) {
    std::string message;
    ASSERT_EQ(SetupFluidFile(fs::path(refpropcalls::kBin) / "fluids" / "R134A.fld", message), 0) << message;
    Loaded f = Load("R134A");
    for (double T : {170.0, 200.5, 247.0761, 300.0, 350.25, 373.9}) {
        for (int kph : {1, 2}) {
            const Sat s = Saturation(true, T, kph);
            ASSERT_EQ(s.ierr, 0) << s.herr;
            double P, l, v;
            ASSERT_TRUE(f.sx->AtT(T, P, l, v));
            // kPa and mol/L.
            EXPECT_DOUBLE_EQ(s.value, P / 1e3) << T;
            EXPECT_DOUBLE_EQ(s.Dl, l / 1e3) << T;
            EXPECT_DOUBLE_EQ(s.Dv, v / 1e3) << T;
            const Sat b = Saturation(false, s.value, kph);
            ASSERT_EQ(b.ierr, 0) << b.herr;
            EXPECT_NEAR(b.value, T, 1e-10 * T);
            EXPECT_LE(Rel(b.Dl, s.Dl), 1e-10);
            EXPECT_LE(Rel(b.Dv, s.Dv), 1e-10);
        }
    }
    // Above the expansions' range the saturation is solved, and meets them
    // at its lower end.
    const double top = f.sx->Tmax();
    const Sat below = Saturation(true, top, 1), above = Saturation(true, top + 1e-6, 1);
    ASSERT_EQ(above.ierr, 0) << above.herr;
    EXPECT_LE(Rel(above.value, below.value), 1e-7);
    EXPECT_LE(Rel(above.Dl, below.Dl), 1e-5);
    EXPECT_LE(Rel(above.Dv, below.Dv), 1e-5);
}

// ----------------------------------------------------------------- missing or damaged files

struct Folder {
    fs::path path;
    Folder() {
        path = fs::temp_directory_path() /
               ("mira_hsx_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path / "helmholtz");
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string Text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file with a valid checksum whose contents are changed by edit.
template <typename Edit>
std::string Rewritten(const Loaded& f, Edit edit) {
    std::vector<SaturationExpansions::Interval> iv = f.sx->Intervals();
    std::vector<double> c = f.sx->Coefficients();
    edit(iv, c);
    std::stringstream out;
    writeSaturationExpansions(out, SaturationExpansions(f.sx->Degree(), iv, c),
                              saturationFingerprint(f.model->Equation()), "edited");
    return out.str();
}

TEST(SaturationExpansions, AMissingOrDamagedFileIsRefusedAndTheSaturationSolved) {
    const Loaded f = Load("R134A");
    const std::string good = Text(kInstalled / "R134A.hsx");
    // The first coefficient row of the first and of the second interval.
    const std::size_t first = good.find('\n', good.find("\nINTERVAL ") + 1) + 1;
    const std::size_t second = good.find('\n', good.find("\nINTERVAL ", first) + 1) + 1;
    std::string digit = good;
    {
        // One digit of a coefficient of the second interval changed.
        const std::size_t at = good.find_first_of("123456789", second + 2);
        digit[at] = digit[at] == '7' ? '8' : '7';
    }
    const std::size_t n = static_cast<std::size_t>(f.sx->Degree() + 1);
    struct Case {
        const char* what;
        bool present;
        std::string text;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"missing", false, "", "not found"},
        {"empty", true, "", "file ends before"},
        {"cut short", true, good.substr(0, good.rfind('\n', good.size() / 2) + 1), "file ends"},
        {"a changed digit", true, digit, "damaged file"},
        {"CRLF line ends", true, std::string(), ""},  // filled below: accepted
        {"another fluid's", true, Text(kInstalled / "R32.hsx"), "another equation"},
        {"a gap between intervals", true,
         Rewritten(f, [](auto& iv, auto&) { iv[3].Ta += 0.01; }), "without a gap"},
        {"a falling pressure", true,
         Rewritten(f, [n](auto&, auto& c) { for (std::size_t k = 1; k < n; ++k) c[k] = -c[k]; }), "does not rise"},
        {"off the equation", true,
         Rewritten(f, [n](auto& iv, auto& c) { for (std::size_t i = 0; i < iv.size(); ++i) c[(i * 3 + 1) * n] *= 1.0 + 1e-7; }),
         "do not reproduce"},
        {"a wrong row width", true,
         std::string(good).insert(first, "1.5 "),
         "coefficient rows take"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "CRLF line ends") {
            for (char ch : good) {
                if (ch == '\n') c.text += '\r';
                c.text += ch;
            }
        }
        Folder dir;
        std::ofstream(dir.path / "R134A.fld") << Text(fs::path(refpropcalls::kBin) / "fluids" / "R134A.fld");
        fs::copy_file(kSources / "R134A.hfe", dir.path / "helmholtz" / "R134A.hfe");
        if (c.present) std::ofstream(dir.path / "helmholtz" / "R134A.hsx", std::ios::binary) << c.text;
        std::string message;
        const int ierr = SetupFluidFile(dir.path / "R134A.fld", message);
        if (*c.says == '\0') {
            EXPECT_EQ(ierr, 0) << message;
        } else {
            // A warning: the set-up stands and names the file and the fault.
            EXPECT_LT(ierr, 0) << message;
            EXPECT_NE(message.find("R134A.hsx"), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_NE(message.find("solved exactly"), std::string::npos) << message;
        }
        // Either way the saturation answers, within the solve's tolerance
        // of the exact equilibrium.
        for (double T : {180.0, 260.0, 330.0}) {
            const Sat s = Saturation(true, T, 1);
            ASSERT_EQ(s.ierr, 0) << s.herr;
            double P, l, v;
            ASSERT_TRUE(f.model->ExactSaturationAtT(T, P, l, v));
            EXPECT_LE(Rel(s.value, P / 1e3), 1e-9) << T;
            EXPECT_LE(Rel(s.Dl, l / 1e3), 1e-9) << T;
            EXPECT_LE(Rel(s.Dv, v / 1e3), 1e-9) << T;
            const Sat b = Saturation(false, s.value, 2);
            ASSERT_EQ(b.ierr, 0) << b.herr;
            EXPECT_NEAR(b.value, T, 1e-8 * T);
        }
    }
    // The library keeps checked expansions for later set-ups of the same
    // file, not for a file that has changed since (here by one digit, the
    // same size).
    Folder dir;
    std::ofstream(dir.path / "R134A.fld") << Text(fs::path(refpropcalls::kBin) / "fluids" / "R134A.fld");
    fs::copy_file(kSources / "R134A.hfe", dir.path / "helmholtz" / "R134A.hfe");
    std::ofstream(dir.path / "helmholtz" / "R134A.hsx", std::ios::binary) << good;
    std::string message;
    EXPECT_EQ(SetupFluidFile(dir.path / "R134A.fld", message), 0) << message;
    EXPECT_EQ(SetupFluidFile(dir.path / "R134A.fld", message), 0) << message;
    ASSERT_EQ(digit.size(), good.size());
    std::ofstream(dir.path / "helmholtz" / "R134A.hsx", std::ios::binary) << digit;
    fs::last_write_time(dir.path / "helmholtz" / "R134A.hsx",
                        fs::last_write_time(dir.path / "helmholtz" / "R134A.hsx") + std::chrono::seconds(1));
    EXPECT_LT(SetupFluidFile(dir.path / "R134A.fld", message), 0);
    EXPECT_NE(message.find("damaged file"), std::string::npos) << message;
}

}  // namespace
