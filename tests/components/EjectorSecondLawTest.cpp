// The second law stage by stage in both ejectors, the two-phase one on
// R410A, the shock one on the ideal-gas vapour and on R410A with a motive
// liquid that flashes in its nozzle: over a table of
// inlet states, flows and efficiencies from 0.5 to 1, every stage of a
// refit (nozzles, free jets or hypothetical throat, mixing, shock,
// diffuser) leaves its streams with no less entropy than it took in, from
// the tables' own entropies of the stage states the refit records; the
// outlet lies below the reversible limit of its inlets (the pressure at
// which the outlet at the mixed enthalpy has exactly their entropy); and
// with efficiencies of 1 the nozzles and jets are isentropic, so that all
// the loss is the mixing's and the diffuser's, and the two-phase ejector's
// mixed pressure is that of the homogeneous constant-area ejector of the
// literature, solved here on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "base/InstallFolder.h"
#include "components/refrigerant/Ejector.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/IdealGasVapour.h"

namespace {

constexpr double kLbPerH = 0.45359237 / 3600.0;  // kg/s per lb/h
constexpr double kPsia = 6.895;                  // kPa per psia, the ejector's
constexpr double kBtuPerLb = 1055.05585262 / 0.45359237;  // J/kg per Btu/lb, the ejector's
// Entropy the tables may lose to interpolation on an isentrope [J/(kg K)].
constexpr double kEntropyNoise = 0.05;

// A fluid object and its name: R410A on the installed tables, or the
// ideal-gas vapour of the synthetic set (k = 1.16), on which the shock
// ejector's supersonic nozzle and normal shock have a vapour to work on.
struct OnFluid {
    RefrPropBase001* object = nullptr;
    std::string name;
    bool ok = false;
    double S(double P, double h)
    {
        return object->PropTXPth(3, object->HPtoTXP(HP{h, P}, name, 1, -1.0), name, 1, false, -1.0, 0);
    }
};

OnFluid& Fluid(bool r410a)
{
    static RefrObj003 tables;
    static OnFluid r{&tables, "R410A", false};
    static comptest::SyntheticRefrigerant vapour(comptest::IdealGasVapour());
    static OnFluid gas{&vapour.Object(), vapour.Name(), vapour.Ready()};
    static bool once = [] {
        tables.LetPath(ReadInstallFolder());
        r.ok = tables.Initialize("R410A", 0) == 0;
        return true;
    }();
    (void)once;
    return r410a ? r : gas;
}

struct Case {
    const char* Name;
    int Type;               // 24 or 107; 107 runs on the ideal-gas vapour
    double P1, H1, M1;      // motive: psia, Btu/lb, lb/h
    double P2, H2, M2;      // suction
    double Amot, Anoz;      // motive nozzle exit (throat for 107), outlet for 107 [ft^2]
    double Asuc, Aout;      // suction exit (mixing section for 107), diffuser outlet [ft^2]
    double Eta;             // all three efficiencies
    bool Flashing = false;  // 107 on R410A: a flashing liquid motive stream
    // The section passes no mixed state even without suction flow: the
    // refit fails with a row instead of giving a number of no state.
    bool NoMixedState = false;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.Name << " eta " << c.Eta; }

// Condenser liquid driving evaporator vapour, as in the ejector cycle, at
// several lifts, flow ratios and nozzle sizes.
const Case kCases[] = {
    {"cycle", 24, 336.3, 105.0, 566.0, 133.5, 183.0, 465.0, 0.00004, 0.0, 0.001, 0.004, 0.9},
    {"cycle", 24, 336.3, 105.0, 566.0, 133.5, 183.0, 465.0, 0.00004, 0.0, 0.001, 0.004, 1.0},
    {"cycle", 24, 336.3, 105.0, 566.0, 133.5, 183.0, 465.0, 0.00004, 0.0, 0.001, 0.004, 0.5},
    {"hot motive", 24, 420.0, 115.0, 700.0, 127.7, 183.0, 575.0, 0.00004, 0.0, 0.001, 0.004, 0.7},
    {"hot motive", 24, 420.0, 115.0, 700.0, 127.7, 183.0, 575.0, 0.00004, 0.0, 0.001, 0.004, 1.0},
    {"wide nozzle", 24, 377.5, 109.8, 704.0, 127.7, 183.0, 575.0, 0.0002, 0.0, 0.001, 0.004, 0.9},
    {"little suction", 24, 380.0, 110.0, 600.0, 120.0, 182.0, 150.0, 0.00005, 0.0, 0.0005, 0.003, 0.8},
    {"little suction", 24, 380.0, 110.0, 600.0, 120.0, 182.0, 150.0, 0.00005, 0.0, 0.0005, 0.003, 1.0},
    // The shock ejector on vapour (motive 1500 kPa and 170 C, suction 250
    // kPa and 20 C; the model sets both flows): throat 1e-5 m2, nozzle
    // outlet 3e-5, mixing section 4e-5, diffuser outlet 8e-5 (in ft^2).
    {"vapour", 107, 217.55, 280.0, 0.0, 36.26, 180.0, 0.0, 0.00010764, 0.00032292, 0.00043056, 0.00086111, 0.9},
    {"vapour", 107, 217.55, 280.0, 0.0, 36.26, 180.0, 0.0, 0.00010764, 0.00032292, 0.00043056, 0.00086111, 1.0},
    // At a mixing efficiency of 0.5 the vapour jet keeps too little of its
    // momentum to pass the section at any pressure.
    {"vapour", 107, 217.55, 280.0, 0.0, 36.26, 180.0, 0.0, 0.00010764, 0.00032292, 0.00043056, 0.00086111, 0.5, false,
     true},
    {"vapour, short nozzle", 107, 217.55, 280.0, 0.0, 50.0, 180.0, 0.0, 0.00010764, 0.00016146, 0.00043056, 0.00086111,
     0.7},
    // The shock ejector on the cycle's R410A: a subcooled liquid motive
    // stream chokes as it starts to flash and expands two-phase in its
    // nozzle; the suction vapour chokes at the hypothetical throat, and the
    // section passes what its mixture can (flows given only as the first
    // state). Throat 4e-5 ft^2.
    {"flashing", 107, 377.5, 109.8, 600.0, 127.7, 183.0, 400.0, 0.00004, 0.00008, 0.0012, 0.004, 1.0, true},
    {"flashing", 107, 377.5, 109.8, 600.0, 127.7, 183.0, 400.0, 0.00004, 0.00008, 0.0012, 0.004, 0.9, true},
    {"flashing", 107, 377.5, 109.8, 600.0, 127.7, 183.0, 400.0, 0.00004, 0.00008, 0.0012, 0.004, 0.5, true},
    {"flashing, wide section", 107, 377.5, 109.8, 600.0, 127.7, 183.0, 400.0, 0.00004, 0.00008, 0.002, 0.004, 0.7,
     true},
    {"flashing, long nozzle", 107, 377.5, 109.8, 600.0, 127.7, 183.0, 400.0, 0.00004, 0.0002, 0.0012, 0.004, 0.9, true},
    {"flashing, hot motive", 107, 420.0, 115.0, 600.0, 127.7, 183.0, 400.0, 0.00004, 0.00012, 0.0015, 0.004, 0.8,
     true},
    {"flashing, hot motive", 107, 420.0, 115.0, 600.0, 127.7, 183.0, 400.0, 0.00004, 0.00012, 0.0015, 0.004, 1.0,
     true},
    {"flashing, cool motive", 107, 300.0, 100.0, 600.0, 120.0, 182.0, 400.0, 0.00004, 0.0001, 0.001, 0.003, 0.9, true},
};

void Set(Component001& c, int index, double value)
{
    bool ok = false;
    c.GetSolvVariable(index, ok).Value = value;
}

void SetParameter(Component001& c, int index, double value)
{
    bool ok = false;
    c.GetParameter(index, ok).Value = value;
}

class EjectorSecondLaw : public ::testing::TestWithParam<Case> {};

TEST_P(EjectorSecondLaw, NoStageMakesEntropyBelowZero)
{
    const Case& k = GetParam();
    OnFluid& r = Fluid(k.Type == 24 || k.Flashing);
    ASSERT_TRUE(r.ok) << "no fluid tables";
    ErrLog log;
    Ejector001 one;
    Ejector002 two;
    Ejector001& e = k.Type == 24 ? one : two;
    e.SetFluidObject(r.object, 0);
    e.SetSubstanceName0(r.name);
    if (k.Type == 107 && !k.Flashing) {
        // The vapour's enthalpies at 170 C and 20 C [Btu/lb].
        const miratest::SyntheticFluid& gas = comptest::IdealGasVapour();
        Set(e, Ejector001::H1, gas.VapourEnthalpy(170.0) / 2326.0);
        Set(e, Ejector001::H2, gas.VapourEnthalpy(20.0) / 2326.0);
    }
    e.SetErrLog(&log);
    SetParameter(e, Ejector001::FLOWAREA_MOT, k.Amot);
    SetParameter(e, Ejector001::FLOWAREA_SUC, k.Asuc);
    SetParameter(e, Ejector001::FLOWAREA_OUT, k.Aout);
    for (int i : {Ejector001::ISEN_ETA_THROTT, Ejector001::ISEN_ETA_SUC, Ejector001::ISEN_ETA_MIX})
        SetParameter(e, i, k.Eta);
    if (k.Type == 107) SetParameter(e, Ejector001::NOZ_FO, k.Anoz);
    Set(e, Ejector001::M1, k.M1);
    Set(e, Ejector001::M2, k.M2);
    if (k.Type == 24 || k.Flashing) {
        Set(e, Ejector001::H1, k.H1);
        Set(e, Ejector001::H2, k.H2);
    }
    Set(e, Ejector001::P1, k.P1);
    Set(e, Ejector001::P2, k.P2);
    bool ok = false;
    e.GetSolvVariable(Ejector001::M1, ok).SetFixed(true);
    e.GetSolvVariable(Ejector001::M2, ok).SetFixed(true);
    ASSERT_EQ(e.LetCoefficients(), 0) << log.GetText();
    std::ostringstream quiet;
    std::streambuf* previous = std::cout.rdbuf(quiet.rdbuf());
    const int status = e.UpdateModel(0);
    std::cout.rdbuf(previous);
    if (k.NoMixedState) {
        EXPECT_EQ(status, -1);
        EXPECT_NE(log.GetText().find("passes no suction flow"), std::string::npos) << log.GetText();
        EXPECT_FALSE(e.GetLastStages().Valid);
        return;
    }
    ASSERT_GE(status, 0) << log.GetText();
    const Ejector001::Stages& st = e.GetLastStages();
    ASSERT_TRUE(st.Valid);
    // The subsonic mixed state of the section, not the vacuum at which a
    // bisection over both roots lets the drawn flows 'pass'.
    EXPECT_GT(st.Mixed.P, 0.1 * st.SuctionMixing.P);
    EXPECT_LT(e.GetPressureRatio(), 1000.0);
    ASSERT_TRUE(st.Valid);

    const auto s = [&](const Ejector001::StreamState& x) { return r.S(x.P, x.h); };
    // Entropy each stage makes [W/K], with the tables' noise on its flow.
    struct Stage {
        const char* Name;
        double Made, Flow;
    };
    const double mt = st.Mixed.m;
    const Stage stages[] = {
        {"motive nozzle", st.MotiveIn.m * (s(st.MotiveExit) - s(st.MotiveIn)), st.MotiveIn.m},
        {"suction nozzle", st.SuctionIn.m * (s(st.SuctionExit) - s(st.SuctionIn)), st.SuctionIn.m},
        {"motive jet", st.MotiveIn.m * (s(st.MotiveMixing) - s(st.MotiveExit)), st.MotiveIn.m},
        {"suction jet", st.SuctionIn.m * (s(st.SuctionMixing) - s(st.SuctionExit)), st.SuctionIn.m},
        {"mixing", mt * s(st.Mixed) - st.MotiveIn.m * s(st.MotiveMixing) - st.SuctionIn.m * s(st.SuctionMixing), mt},
        {"shock", mt * (s(st.Shock) - s(st.Mixed)), mt},
        {"diffuser", mt * (s(st.Out) - s(st.Shock)), mt},
    };
    for (const Stage& g : stages) {
        ASSERT_TRUE(std::isfinite(g.Made)) << g.Name;
        EXPECT_GE(g.Made, -kEntropyNoise * g.Flow) << g.Name;
    }
    if (k.Eta == 1.0) {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(stages[i].Made, 0.0, kEntropyNoise * stages[i].Flow) << stages[i].Name << " is isentropic";
    }
    {
        // The mixing section conserves mass, momentum and energy. Every
        // stage is adiabatic, so each stream's velocity follows from its
        // static enthalpy below its stagnation one (the inlet's, the mixed
        // stream's Out.h).
        const auto speed = [](double stagnation, double h) { return std::sqrt(2.0 * std::max(0.0, stagnation - h)); };
        const double A = (k.Type == 24 ? k.Amot + k.Asuc : k.Asuc) * 0.3048 * 0.3048;
        const double P0 = st.MotiveMixing.P;
        const double v1 = speed(st.MotiveIn.h, st.MotiveMixing.h), v2 = speed(st.SuctionIn.h, st.SuctionMixing.h);
        const double vm = speed(st.Out.h, st.Mixed.h);
        EXPECT_NEAR(st.SuctionMixing.P, P0, 1e-9) << "both streams enter at one pressure";
        const double vc = mt * r.object->PHtoV(r.name, st.Mixed.P, st.Mixed.h, 1, -1.0, 0) / A;
        EXPECT_NEAR(vc, vm, 0.5 + 0.01 * vm) << "continuity [m/s]";
        const double in = k.Eta * (st.MotiveIn.m * v1 + st.SuctionIn.m * v2) + 1000.0 * P0 * A;
        EXPECT_NEAR(mt * vm + 1000.0 * st.Mixed.P * A, in, 0.01 * in) << "momentum [N]";
    }
    if (k.Type == 24 && k.Eta == 1.0) {
        // The homogeneous constant-area ejector of the literature, written
        // here on its own: both streams expand isentropically from rest to
        // the pressure they meet at, and mix in A_mot + A_suc by momentum,
        // continuity and energy; its mixed pressure is the model's.
        const double P0 = st.MotiveMixing.P;
        const double m1 = st.MotiveIn.m, m2 = st.SuctionIn.m;
        const auto jet = [&](const Ejector001::StreamState& in) {
            const double hs = r.object->PStoH(r.name, P0, s(in), 1, -1.0, 0);
            return std::sqrt(2.0 * (in.h - hs));
        };
        const double A = (k.Amot + k.Asuc) * 0.3048 * 0.3048;
        const double impulse = m1 * jet(st.MotiveIn) + m2 * jet(st.SuctionIn) + 1000.0 * P0 * A;
        const double h0 = st.Out.h;
        const auto surplus = [&](double P) {  // momentum's velocity less continuity's
            const double V = (impulse - 1000.0 * P * A) / mt;
            const double v = r.object->PHtoV(r.name, P, h0 - V * V / 2.0, 1, -1.0, 0);
            return V - mt * v / A;
        };
        double a = P0, b = impulse / (1000.0 * A);
        ASSERT_GT(surplus(a), 0.0) << "a subsonic mixed state above the meeting pressure";
        for (int i = 0; i < 80; ++i) (surplus(0.5 * (a + b)) > 0.0 ? a : b) = 0.5 * (a + b);
        EXPECT_NEAR(st.Mixed.P, a, 0.002 * a) << "mixed pressure [kPa]";
    }

    // The reversible limit of the inlets the model took (Ejector002 sets
    // its own flows), by bisection on the outlet's entropy.
    const double sIn = (st.MotiveIn.m * s(st.MotiveIn) + st.SuctionIn.m * s(st.SuctionIn)) / mt;
    double lo = st.SuctionIn.P, hi = st.MotiveIn.P;
    for (int i = 0; i < 60; ++i) {
        const double P = 0.5 * (lo + hi);
        (r.S(P, st.Out.h) > sIn ? lo : hi) = P;
    }
    EXPECT_LE(st.Out.P, lo) << "reversible limit " << lo / kPsia << " psia";
    EXPECT_GT(lo, st.SuctionIn.P);
    // The outlet is the inlets' mixed enthalpy.
    EXPECT_NEAR(st.Out.h * mt, st.MotiveIn.m * st.MotiveIn.h + st.SuctionIn.m * st.SuctionIn.h, 1e-9 * st.Out.h * mt);
    if (k.Type == 24) {
        EXPECT_NEAR(st.MotiveIn.P, k.P1 * kPsia, 1e-9);
        EXPECT_NEAR(st.SuctionIn.h, k.H2 * kBtuPerLb, 1e-6);
        EXPECT_NEAR(st.SuctionIn.m, k.M2 * kLbPerH, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EjectorSecondLaw, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = std::to_string(info.param.Type) + "_" + info.param.Name + "_" +
                       std::to_string(static_cast<int>(info.param.Eta * 10.0 + 0.5));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
});

}  // namespace
