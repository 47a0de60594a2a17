// The Helmholtz-energy equations of state of the reference fluids: the
// converted fluid files load and a damaged one is refused, every analytic
// derivative agrees with central differences, the non-analytic critical terms
// stay finite at the critical point, and the properties reproduce the
// published check values and reference tables.

#include "platform/refprop/Helmholtz.h"
#include "platform/refprop/HelmholtzFluid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace rplib;
namespace fs = std::filesystem;

const fs::path kHelmholtz = fs::path(MIRA_FIXTURES_DIR) / ".." / ".." / "platform" / "refprop" / "fluids" / "helmholtz";

// Each name serves both as the file stem and as the value expected in eq.name, so the two must
// match exactly. A name added here also enters the derivative and heat-capacity tests, which loop
// over the same list.
const std::vector<std::string> kFluids = {"R134A", "R32",     "R22",      "R125",   "CO2",    "WATER", "AMMONIA",
                                          "R123",  "R1234YF", "R1234ZE",  "R1233ZDE", "PROPANE", "ISOBUTAN", "DME",
                                          "R143A", "R152A",   "R410A",    "R404A",  "R407C",  "R507A"};

// Reads a fluid on first use and hands out the cached equation afterwards. References into a
// std::map survive later insertions, so a test may hold one fluid's reference while another is
// being loaded.
const HelmholtzEquation& Fluid(const std::string& name) {
    static std::map<std::string, HelmholtzEquation> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        HelmholtzEquation eq;
        std::string error;
        // ASSERT_TRUE needs a void function, so a failed read is only recorded here and execution
        // goes on.
        EXPECT_TRUE(readHelmholtzFluidFile(kHelmholtz / (name + ".hfe"), eq, error)) << error;
        // The equation is stored even after a failed read. The failure is then reported once, and
        // later callers receive whatever the reader left in eq.
        it = cache.emplace(name, eq).first;
    }
    return it->second;
}

// Returns the raw text for the damage cases to edit. A file that cannot be opened gives an empty
// string, which the parse of the unedited text in the damage test then reports.
std::string FileText(const std::string& name) {
    std::ifstream in(kHelmholtz / (name + ".hfe"));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(HelmholtzFluidFile, EveryConvertedFluidLoads) {
    for (const std::string& name : kFluids) {
        // A fresh equation per fluid, read past the cache, so nothing can carry over from the
        // fluid before.
        HelmholtzEquation eq;
        std::string error;
        ASSERT_TRUE(readHelmholtzFluidFile(kHelmholtz / (name + ".hfe"), eq, error)) << error;
        EXPECT_EQ(eq.name, name);
        EXPECT_FALSE(eq.terms.empty());
        // The density limit has to lie above the critical density, or the equation would cover no
        // liquid.
        EXPECT_GT(eq.rhoMax, eq.rhoc);
    }
    // The term counts of the publications: R134a 21 power terms
    // (Tillner-Roth and Baehr 1994), CO2 42 terms of which 3 non-analytic
    // (Span and Wagner 1996), water 56 of which 2 non-analytic (Wagner and
    // Pruss 2002), R125 18 (Lemmon and Jacobsen 2005), R32 19 (Tillner-Roth
    // and Yokozeki 1997).
    EXPECT_EQ(Fluid("R134A").terms.size(), 21u);
    EXPECT_EQ(Fluid("R32").terms.size(), 19u);
    // Non-analytic terms are held in a vector of their own, so a published total is the sum of
    // both sizes: 39 + 3 = 42 for CO2 and 54 + 2 = 56 for water.
    EXPECT_EQ(Fluid("CO2").terms.size() + Fluid("CO2").nonAnalytic.size(), 42u);
    EXPECT_EQ(Fluid("CO2").nonAnalytic.size(), 3u);
    EXPECT_EQ(Fluid("WATER").terms.size() + Fluid("WATER").nonAnalytic.size(), 56u);
    EXPECT_EQ(Fluid("WATER").nonAnalytic.size(), 2u);
    EXPECT_EQ(Fluid("R125").terms.size(), 18u);
}

// Replace the first occurrence of from by to.
std::string Edit(std::string text, const std::string& from, const std::string& to) {
    const auto pos = text.find(from);
    // A pattern that is missing fails here by name. Without this check the text would stay
    // undamaged, and the case would only show up later as a damaged file that was accepted.
    EXPECT_NE(pos, std::string::npos) << from;
    if (pos != std::string::npos) text.replace(pos, from.size(), to);
    return text;
}

TEST(HelmholtzFluidFile, DamagedFilesAreRefusedWithTheLine) {
    // The patterns below quote R32's own lines, such as "POWER 19" and "REDUCING 351.255", so a
    // change to that file has to be followed here.
    const std::string good = FileText("R32");
    {
        std::istringstream in(good);
        HelmholtzEquation eq;
        std::string error;
        // The unedited text must parse first; only then can a refusal below be put down to the
        // edit.
        ASSERT_TRUE(readHelmholtzFluid(in, eq, error)) << error;
    }
    struct Case {
        const char* what;
        std::string text;
    };
    // Each case makes one change to a good file. Raising the count to 20 makes the reader take the
    // line after the 19 rows as a row; lowering it to 18 leaves a row where a keyword is due. The
    // IDEAL_PLANCK edit inserts a row holding one number, and the IDEAL_LOGTAU edit renames the
    // keyword, so that a section turns up out of its place. The leading newline in some patterns
    // ties the match to the start of a line.
    const std::vector<Case> cases = {
        {"count larger than the rows", Edit(good, "\nPOWER 19\n", "\nPOWER 20\n")},
        {"count smaller than the rows", Edit(good, "\nPOWER 19\n", "\nPOWER 18\n")},
        {"row one number short", Edit(good, "\nIDEAL_PLANCK 4\n", "\nIDEAL_PLANCK 4\n2.5 \n")},
        {"non-numeric value", Edit(good, "MOLAR_MASS ", "MOLAR_MASS x")},
        {"negative count", Edit(good, "GAUSSIAN 0", "GAUSSIAN -1")},
        {"missing END", Edit(good, "END\n", "")},
        {"text after END", good + "POWER 0\n"},
        {"sections out of order", Edit(good, "IDEAL_LOGTAU", "IDEAL_LEAD")},
        {"non-positive reducing density", Edit(good, "REDUCING 351.255 ", "REDUCING 351.255 -")},
        {"unknown version", Edit(good, "HELMHOLTZ 1", "HELMHOLTZ 2")},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        HelmholtzEquation eq;
        std::string error;
        EXPECT_FALSE(readHelmholtzFluid(in, eq, error)) << c.what;
        // Only the presence of "line " is tested, not the number after it, so the cases do not
        // depend on the length of the file.
        EXPECT_NE(error.find("line "), std::string::npos) << c.what << ": " << error;
    }
}

// Central differences of alpha0 and alphar against their analytic
// derivatives at dilute gas, the critical density and dense liquid.
TEST(HelmholtzEquation, DerivativesMatchCentralDifferences) {
    // tau is the reducing temperature over T and delta the density over the reducing density, so
    // tau = 0.7 is a gas at about 1.43 Tr and tau = 1.5 a liquid at about 0.67 Tr.
    struct Point {
        const char* where;
        double tau, delta;
    };
    const std::vector<Point> points = {
        {"dilute gas", 0.7, 0.002}, {"critical density", 0.95, 1.0}, {"near critical", 0.99, 1.02},
        {"liquid", 1.5, 2.6},
    };
    for (const std::string& name : kFluids) {
        const HelmholtzEquation& eq = Fluid(name);
        for (const Point& pt : points) {
            // Part 0 is the ideal gas and part 1 the residual. They are checked apart because in a
            // sum the larger one could hide an error in the smaller, as in the dilute gas, where
            // the residual is tiny.
            for (int part = 0; part < 2; ++part) {
                auto f = [&](double tau, double delta) {
                    return part == 0 ? eq.idealGas(tau, delta) : eq.residual(tau, delta);
                };
                const HelmholtzDerivs a = f(pt.tau, pt.delta);
                // The steps are relative to the point: at delta = 0.002 the step is 2e-8, whereas
                // a fixed 1e-5 would be half a percent of delta. Truncation (about 1e-10 relative)
                // and rounding (about 1e-11) both stay well below the tolerance.
                const double ht = 1e-5 * pt.tau, hd = 1e-5 * pt.delta;
                const HelmholtzDerivs tp = f(pt.tau + ht, pt.delta), tm = f(pt.tau - ht, pt.delta);
                const HelmholtzDerivs dp = f(pt.tau, pt.delta + hd), dm = f(pt.tau, pt.delta - hd);
                // scale is the size of the differenced quantity divided by its variable, which
                // measures how much rounding error the numeric value can carry.
                struct Check {
                    const char* d;
                    double analytic, numeric, scale;
                };
                // Second derivatives are differences of the analytic first derivatives, which the
                // "d" and "t" rows check against a itself. Differencing a twice would divide its
                // rounding error by the square of the step. The mixed derivative is reached from
                // both sides, so d and t must also agree with each other.
                const std::vector<Check> checks = {
                    {"d", a.d, (dp.a - dm.a) / (2 * hd), std::fabs(a.a) / pt.delta},
                    {"t", a.t, (tp.a - tm.a) / (2 * ht), std::fabs(a.a) / pt.tau},
                    {"dd", a.dd, (dp.d - dm.d) / (2 * hd), std::fabs(a.d) / pt.delta},
                    {"tt", a.tt, (tp.t - tm.t) / (2 * ht), std::fabs(a.t) / pt.tau},
                    {"dt from d", a.dt, (tp.d - tm.d) / (2 * ht), std::fabs(a.d) / pt.tau},
                    {"dt from t", a.dt, (dp.t - dm.t) / (2 * hd), std::fabs(a.t) / pt.delta},
                };
                for (const Check& c : checks) {
                    // The scale keeps the test fair where a derivative passes through zero while
                    // its function is large. The ideal-gas dt is such a case: alpha0 is ln(delta)
                    // plus a function of tau, so dt is zero. The 1e-12 covers points where both
                    // parts vanish.
                    const double tol = 1e-6 * (std::fabs(c.analytic) + c.scale) + 1e-12;
                    EXPECT_NEAR(c.analytic, c.numeric, tol)
                        << name << " " << (part ? "residual" : "ideal gas") << " " << c.d << " at " << pt.where;
                }
            }
        }
    }
}

// The non-analytic terms contain ((delta-1)^2)^(1/(2 beta)) and Delta^(b-2),
// both of which a careless form divides by zero on delta = 1 or at the
// critical point itself.
TEST(HelmholtzEquation, NonAnalyticTermsStayFiniteAtTheCriticalPoint) {
    for (const char* name : {"CO2", "WATER"}) {
        const HelmholtzEquation& eq = Fluid(name);
        // Without non-analytic terms the loops below would pass without having tested anything.
        ASSERT_FALSE(eq.nonAnalytic.empty());
        // The grid takes in the critical point itself, the lines tau = 1 and delta = 1, and points
        // just off them. An offset of 1e-9 squares to 1e-18, which is not zero but can grow huge
        // under a negative power.
        for (double tau : {1.0, 1.0 - 1e-9, 1.0 + 1e-9, 1.0 - 1e-4, 1.02}) {
            for (double delta : {1.0, 1.0 - 1e-9, 1.0 + 1e-9, 1.0 + 1e-4, 0.98}) {
                const HelmholtzDerivs r = eq.residual(tau, delta);
                for (double v : {r.a, r.d, r.dd, r.t, r.tt, r.dt})
                    EXPECT_TRUE(std::isfinite(v)) << name << " tau " << tau << " delta " << delta;
                // The same point goes through the full property calculation, with tau and delta
                // turned back into T = Tr / tau and rho = delta * rhor. cp is not among the values
                // tested, since it diverges where dp/drho goes to zero.
                const HelmholtzState s = helmholtzState(eq, eq.Tr / tau, delta * eq.rhor);
                EXPECT_TRUE(std::isfinite(s.p) && std::isfinite(s.h) && std::isfinite(s.cv) && s.cv > 0)
                    << name << " tau " << tau << " delta " << delta;
            }
        }
        // The pressure of the equation at its own critical point.
        EXPECT_NEAR(helmholtzPressure(eq, eq.Tc, eq.rhoc), eq.pc, 1e-4 * eq.pc) << name;
    }
}

// Wagner and Pruss (2002), J. Phys. Chem. Ref. Data 31, 387, Table 6.6 (the
// check values of IAPWS-95, revised release 2018, Table 7): single-phase
// states (T, rho) with p [MPa], cv [kJ/(kg K)], w [m/s], s [kJ/(kg K)].
TEST(HelmholtzEquation, WaterReproducesThePublishedCheckValues) {
    struct Row {
        double T, rho, p, cv, w, s;
    };
    // Pressures are in MPa with the exponent written out, so 0.992418352e-1 is about 0.1 MPa. With
    // nine digits, rounding reaches 5e-9 relative for values starting with 1, which the tolerance
    // of 1e-8 just covers.
    const std::vector<Row> rows = {
        {300, 0.9965560e3, 0.992418352e-1, 0.413018112e1, 0.150151914e4, 0.393062643},
        {300, 0.1005308e4, 0.200022515e2, 0.406798347e1, 0.153492501e4, 0.387405401},
        {300, 0.1188202e4, 0.700004704e3, 0.346135580e1, 0.244357992e4, 0.132609616},
        {500, 0.4350000, 0.999679423e-1, 0.150817541e1, 0.548314253e3, 0.794488271e1},
        {500, 0.4532000e1, 0.999938125, 0.166991025e1, 0.535739001e3, 0.682502725e1},
        {500, 0.8380250e3, 0.100003858e2, 0.322106219e1, 0.127128441e4, 0.256690919e1},
        {500, 0.1084564e4, 0.700000405e3, 0.307437693e1, 0.241200877e4, 0.203237509e1},
        {647, 0.3580000e3, 0.220384756e2, 0.618315728e1, 0.252145078e3, 0.432092307e1},
        {900, 0.2410000, 0.100062559, 0.175890657e1, 0.724027147e3, 0.916653194e1},
        {900, 0.5261500e2, 0.200000690e2, 0.193510526e1, 0.698445674e3, 0.659070225e1},
        {900, 0.8707690e3, 0.700000006e3, 0.266422350e1, 0.201933608e4, 0.417223802e1},
    };
    const HelmholtzEquation& eq = Fluid("WATER");
    const double M = eq.molarMass;
    for (const Row& r : rows) {
        // The equation works per mole and the table per kilogram. Dividing by the molar mass in
        // kg/mol turns 996.556 kg/m3 into about 55317 mol/m3. Density is the input here, so no
        // density solver takes part.
        const HelmholtzState s = helmholtzState(eq, r.T, r.rho / M);
        EXPECT_NEAR(s.p * 1e-6, r.p, 1e-8 * r.p) << r.T << " K " << r.rho;
        // J/(mol K) over kg/mol gives J/(kg K), and 1e-3 makes it kJ. The speed of sound below
        // needs no conversion.
        EXPECT_NEAR(s.cv / M * 1e-3, r.cv, 1e-8 * r.cv) << r.T << " K " << r.rho;
        EXPECT_NEAR(s.w, r.w, 1e-8 * r.w) << r.T << " K " << r.rho;
        // Entropy is relative to a reference state and may be negative, so the tolerance takes its
        // magnitude; a negative tolerance could never be met.
        EXPECT_NEAR(s.s / M * 1e-3, r.s, 1e-8 * std::fabs(r.s)) << r.T << " K " << r.rho;
    }
}

// States of the project's reference tables (<fluid>.single-phase.tsv of the
// shared reference data, computed from the same published equations), copied
// here: compressed liquid and superheated vapour at 0.1, 0.3 and 0.6 Pc.
// R410A, R404A, R407C and R507A are the pseudo-pure equations and their
// tables (<blend>-pseudo.single-phase.tsv).
// Units: K, kPa, kg/m3, kJ/kg, kJ/(kg K), kJ/(kg K). Enthalpy and entropy are
// compared as differences from each fluid's first row, as the reference
// states of ammonia, water and CO2 are their own.
struct TableRow {
    const char* fluid;
    double T, P, rho, h, s, cp;
};
// The first row of each fluid is the anchor for its enthalpy and entropy, so reordering a fluid's
// rows changes what the others are compared with. The anchor's own h and s are not tested, but its
// density and cp are.
const std::vector<TableRow> kTable = {
    {"R134A", 242.5181, 405.9276, 1391.113, 160.0995, 0.8448211, 1.270801},
    {"R134A", 302.5181, 405.9276, 17.94362, 422.5184, 1.785854, 0.9224839},
    {"R134A", 315.0373, 1217.783, 1139.973, 259.2032, 1.198812, 1.50644},
    {"R134A", 309.5191, 2435.566, 1173.049, 250.8822, 1.168796, 1.453627},
    {"R134A", 369.5191, 2435.566, 111.3047, 458.9595, 1.77283, 1.327052},
    {"R32", 222.9333, 578.2645, 1209.816, 117.0625, 0.6658353, 1.587584},
    {"R32", 282.9333, 578.2645, 14.07504, 534.2471, 2.270447, 1.007368},
    {"R32", 294.1386, 1734.794, 978.7256, 237.9158, 1.130483, 1.889267},
    {"R32", 287.5107, 3469.587, 1014.07, 225.4463, 1.081627, 1.796099},
    {"R32", 347.5107, 3469.587, 87.8643, 544.3822, 2.067803, 1.658016},
    {"R22", 233.2124, 499, 1407.54, 155.0993, 0.8224455, 1.089631},
    {"R22", 293.2124, 499, 19.26338, 419.654, 1.802108, 0.7235141},
    {"R22", 307.1635, 1497, 1155.522, 241.7634, 1.141142, 1.298733},
    {"R22", 303.0948, 2994, 1182.765, 236.454, 1.119547, 1.253751},
    {"R22", 363.0948, 2994, 117.8021, 441.5281, 1.725186, 1.103479},
    {"R125", 215.0413, 361.8276, 1549.975, 132.36, 0.7231918, 1.093984},
    {"R125", 275.0413, 361.8276, 20.56522, 340.0537, 1.550625, 0.8056199},
    {"R125", 284.3607, 1085.483, 1266.811, 214.3152, 1.050207, 1.306701},
    {"R125", 276.4219, 2170.966, 1315.997, 204.1115, 1.010823, 1.250208},
    {"R125", 336.4219, 2170.966, 125.7887, 371.9173, 1.550447, 1.123771},
    {"CO2", 245.0901, 737.7298, 17.21634, 452.0187, 2.171035, 0.9157821},
    {"CO2", 251.9914, 2213.19, 1038.369, 151.9091, 0.8218421, 2.144602},
    {"CO2", 242.4666, 4426.379, 1088.845, 132.0643, 0.7331725, 2.022336},
    {"CO2", 302.4666, 4426.379, 103.9272, 459.8542, 1.913582, 1.478231},
    {"WATER", 450.549, 2206.4, 890.5917, 752.231, 2.112297, 4.389349},
    {"WATER", 510.549, 2206.4, 10.35971, 2859.997, 6.422333, 2.794889},
    {"WATER", 550.2186, 6619.2, 756.1982, 1221.369, 3.039849, 5.224534},
    {"WATER", 565.4209, 13238.4, 737.9775, 1297.853, 3.161082, 5.353316},
    {"WATER", 625.4209, 13238.4, 67.20953, 2805.867, 5.661473, 5.862392},
    {"AMMONIA", 262.2706, 1136.339, 653.7072, 296.3384, 1.295097, 4.551211},
    {"AMMONIA", 322.2706, 1136.339, 7.974833, 1691.613, 5.949323, 2.833199},
    {"AMMONIA", 339.4049, 3409.017, 534.3257, 670.3502, 2.528603, 5.360616},
    {"AMMONIA", 337.5884, 6818.035, 543.8395, 659.3614, 2.477462, 5.186637},
    {"AMMONIA", 397.5884, 6818.035, 49.97746, 1694.582, 5.245114, 4.926563},
    {"R123", 302.046, 366.1805, 1454.668, 229.2078, 1.100837, 1.02377},
    {"R123", 322.046, 366.1805, 1401.436, 249.9388, 1.167287, 1.049822},
    {"R123", 385.7915, 2197.083, 1213.715, 320.2111, 1.36216, 1.162125},
    {"R123", 445.7915, 2197.083, 126.3505, 484.7068, 1.753033, 1.066713},
    {"R1234YF", 235.2004, 338.4374, 1287.316, 152.7145, 0.8137323, 1.199077},
    {"R1234YF", 255.2004, 338.4374, 1230.973, 177.1641, 0.9134736, 1.247309},
    {"R1234YF", 302.8327, 2030.624, 1084.396, 240.1074, 1.13405, 1.39516},
    {"R1234YF", 362.8327, 2030.624, 105.4393, 427.3983, 1.689026, 1.303993},
    {"R1234ZE", 248.0934, 363.4871, 1310.805, 167.6402, 0.8753476, 1.271456},
    {"R1234ZE", 268.0934, 363.4871, 1255.331, 193.4087, 0.9752215, 1.307049},
    {"R1234ZE", 317.0447, 2180.922, 1106.941, 260.5444, 1.199696, 1.439344},
    {"R1234ZE", 377.0447, 2180.922, 108.8352, 456.6885, 1.757287, 1.30325},
    {"R1233ZDE", 289.9859, 358.2753, 1283.146, 219.515, 1.068475, 1.168389},
    {"R1233ZDE", 309.9859, 358.2753, 1234.365, 243.3035, 1.147787, 1.211271},
    {"R1233ZDE", 369.4585, 2149.652, 1072.525, 319.8912, 1.368872, 1.370236},
    {"R1233ZDE", 429.4585, 2149.652, 109.8767, 509.6601, 1.838201, 1.237659},
    {"PROPANE", 229.6039, 425.1165, 582.9071, 97.44708, 0.5919977, 2.23777},
    {"PROPANE", 249.6039, 425.1165, 559.1256, 143.173, 0.7828897, 2.338698},
    {"PROPANE", 302.4334, 2550.699, 490.4279, 276.7796, 1.252698, 2.716975},
    {"PROPANE", 362.4334, 2550.699, 51.15992, 687.5977, 2.469427, 2.609145},
    {"ISOBUTAN", 259.3294, 362.9, 596.4698, 169.1297, 0.8827267, 2.210606},
    {"ISOBUTAN", 279.3294, 362.9, 573.7022, 214.3631, 1.050704, 2.315222},
    {"ISOBUTAN", 338.1407, 2177.4, 499.84, 362.0393, 1.518419, 2.71435},
    {"ISOBUTAN", 398.1407, 2177.4, 52.82223, 737.7812, 2.52568, 2.674154},
    {"DME", 254.7027, 533.6665, 726.9058, 14.54143, 0.05546232, 2.255016},
    {"DME", 274.7027, 533.6665, 698.0759, 60.3042, 0.2283953, 2.324433},
    {"DME", 331.706, 3201.999, 608.3082, 201.2744, 0.6804395, 2.631244},
    {"DME", 391.706, 3201.999, 63.29146, 616.8434, 1.812213, 2.483649},
    {"R143A", 218.0605, 376.1818, 1188.335, 123.5009, 0.6888887, 1.303715},
    {"R143A", 238.0605, 376.1818, 1133.191, 150.1024, 0.8055708, 1.358343},
    {"R143A", 282.1735, 2257.091, 1002.262, 213.6498, 1.043343, 1.519759},
    {"R143A", 342.1735, 2257.091, 92.28105, 434.974, 1.741119, 1.42715},
    {"R152A", 249.0751, 451.675, 1011.945, 160.1547, 0.8466171, 1.623319},
    {"R152A", 269.0751, 451.675, 968.7929, 193.1859, 0.9741479, 1.68218},
    {"R152A", 320.1814, 2710.05, 848.3919, 284.4872, 1.275903, 1.897271},
    {"R152A", 380.1814, 2710.05, 79.3622, 582.9365, 2.115155, 1.78313},
    {"R410A", 218.6332, 490.12, 1360.133, 122.4113, 0.6847555, 1.363048},
    {"R410A", 238.6332, 490.12, 1295.645, 149.9685, 0.8053414, 1.396112},
    {"R410A", 281.2706, 2940.72, 1148.169, 212.4016, 1.038074, 1.533777},
    {"R410A", 341.3869, 2940.72, 104.0414, 456.5527, 1.808884, 1.406124},
    {"R404A", 218.5155, 373.48, 1332.74, 128.92, 0.7110431, 1.23683},
    {"R404A", 238.5155, 373.48, 1270.669, 154.0239, 0.8209446, 1.276163},
    {"R404A", 281.8017, 2240.88, 1126.467, 212.1378, 1.038584, 1.407071},
    {"R404A", 342.0885, 2240.88, 105.7137, 410.3643, 1.664386, 1.295707},
    {"R407C", 227.0355, 463.17, 1389.143, 137.5582, 0.7502307, 1.307812},
    {"R407C", 247.0355, 463.17, 1326.233, 164.0418, 0.8620043, 1.342935},
    {"R407C", 293.3093, 2779.02, 1169.415, 229.2902, 1.096947, 1.478344},
    {"R407C", 357.2094, 2779.02, 110.9429, 456.3225, 1.784613, 1.351572},
    {"R507A", 217.6291, 370.49, 1344.722, 128.3148, 0.7081072, 1.225219},
    {"R507A", 237.6291, 370.49, 1281.916, 153.1892, 0.8174278, 1.264846},
    {"R507A", 280.5146, 2222.94, 1137.404, 210.2545, 1.032028, 1.394006},
    {"R507A", 340.5515, 2222.94, 106.5592, 405.6508, 1.651672, 1.281126},
};

TEST(HelmholtzEquation, DensityFromTPAndPropertiesMatchTheReferenceTables) {
    std::map<std::string, std::pair<double, double>> anchor;  // first row's computed h, s [kJ/kg, kJ/(kg K)]
    // The pointers go into kTable, which is const and therefore never reallocates under them.
    std::map<std::string, const TableRow*> first;
    for (const TableRow& r : kTable) {
        const HelmholtzEquation& eq = Fluid(r.fluid);
        const double M = eq.molarMass;
        // Below Tc a pressure can have two stable densities, so the tabulated density decides
        // which is asked for: the first R134A row at 1391.113 kg/m3 takes the liquid root, the
        // second at 17.94362 kg/m3 the vapour root.
        const DensityRoot root = r.rho * 1.0 / M > eq.rhoc ? DensityRoot::Liquid : DensityRoot::Vapour;
        double rho = 0;
        ASSERT_TRUE(helmholtzDensity(eq, r.T, r.P * 1e3, root, rho)) << r.fluid << " " << r.T;
        const HelmholtzState s = helmholtzState(eq, r.T, rho);
        // Putting the density back into the equation must return the requested pressure. This
        // separates an error of the solver from a disagreement with the table.
        EXPECT_NEAR(s.p, r.P * 1e3, 1e-9 * r.P * 1e3);
        const double h = s.h / M * 1e-3, sm = s.s / M * 1e-3;
        EXPECT_NEAR(rho * M, r.rho, 1e-4 * r.rho) << r.fluid << " " << r.T << " K " << r.P << " kPa";
        EXPECT_NEAR(s.cp / M * 1e-3, r.cp, 5e-4 * r.cp) << r.fluid << " " << r.T << " K " << r.P << " kPa";
        if (!first.count(r.fluid)) {
            first[r.fluid] = &r;
            anchor[r.fluid] = {h, sm};
            continue;
        }
        const TableRow& f = *first[r.fluid];
        // For the second R134A row the tabulated difference is 422.5184 - 160.0995 = 262.4189
        // kJ/kg, which the computed one must meet within 0.02. Differences cancel the constant
        // offset between reference states.
        EXPECT_NEAR(h - anchor[r.fluid].first, r.h - f.h, 0.02) << r.fluid << " " << r.T << " K " << r.P << " kPa";
        EXPECT_NEAR(sm - anchor[r.fluid].second, r.s - f.s, 1e-4) << r.fluid << " " << r.T << " K " << r.P << " kPa";
    }
}

// Below Tc the isotherm crosses a pressure between the spinodals three times;
// the two stable roots are returned on request, the unstable one never.
TEST(HelmholtzEquation, BothStableDensityRootsAreFound) {
    const HelmholtzEquation& eq = Fluid("R134A");
    const double T = 300.0;
    // Near the saturation pressure of R134a at 300 K (about 0.70 MPa).
    const double P = 0.70e6;
    double rv = 0, rl = 0;
    // Both calls share T and P and differ only in the root requested, so the solver must not
    // settle on whichever root is nearer.
    ASSERT_TRUE(helmholtzDensity(eq, T, P, DensityRoot::Vapour, rv));
    ASSERT_TRUE(helmholtzDensity(eq, T, P, DensityRoot::Liquid, rl));
    EXPECT_LT(rv, eq.rhoc);
    EXPECT_GT(rl, eq.rhoc);
    for (double rho : {rv, rl}) {
        const HelmholtzState s = helmholtzState(eq, T, rho);
        EXPECT_NEAR(s.p, P, 1e-9 * P);
        // On the unstable middle root pressure falls as density rises, so a positive slope rules
        // it out. The pressure check alone would accept it.
        EXPECT_GT(s.dpdrho, 0.0);
    }
    double r = 0;
    // Vapour pressure rises from zero at zero density, so a negative pressure has no vapour root
    // and the call has to return false.
    EXPECT_FALSE(helmholtzDensity(eq, T, -1.0, DensityRoot::Vapour, r));
}

// cv, cp and the speed of sound against differences of the equation's own
// energies and pressure: (du/dT)_rho, (dh/dT)_P and (dp/drho)_s.
TEST(HelmholtzEquation, HeatCapacitiesAndSpeedOfSoundAreConsistentWithTheEnergies) {
    for (const std::string& name : kFluids) {
        const HelmholtzEquation& eq = Fluid(name);
        // Both temperatures lie above Tc, where pressure rises steadily with density and each
        // pressure has one density. That is why the Liquid root can be requested below even at
        // 0.01 of the critical density.
        for (double Tred : {1.3, 1.02}) {
            for (double dred : {0.01, 1.1, 2.4}) {
                const double T = Tred * eq.Tc, rho = dred * eq.rhoc;
                const HelmholtzState s = helmholtzState(eq, T, rho);
                const double dT = 1e-6 * T, dr = 1e-6 * rho;
                // Density is held while T moves by one part in a million either way. The reference
                // energy cancels in the difference.
                const double cv = (helmholtzState(eq, T + dT, rho).u - helmholtzState(eq, T - dT, rho).u) / (2 * dT);
                EXPECT_NEAR(s.cv, cv, 1e-6 * s.cv) << name << " " << Tred << " " << dred;
                double rp = 0, rm = 0;
                // For cp the pressure is held instead, so the density is solved again at each
                // shifted temperature.
                ASSERT_TRUE(helmholtzDensity(eq, T + dT, s.p, DensityRoot::Liquid, rp));
                ASSERT_TRUE(helmholtzDensity(eq, T - dT, s.p, DensityRoot::Liquid, rm));
                const double cp = (helmholtzState(eq, T + dT, rp).h - helmholtzState(eq, T - dT, rm).h) / (2 * dT);
                // The tolerance is ten times that of cv, because errors in the two solved
                // densities are divided by the small 2 dT as well.
                EXPECT_NEAR(s.cp, cp, 1e-5 * s.cp) << name << " " << Tred << " " << dred;
                // (dp/drho)_s: move rho and find the T of equal entropy by a
                // secant step on s(T).
                auto isentropicP = [&](double r2) {
                    // The secant needs two distinct starting temperatures. The true shift is tiny,
                    // as r2 differs from rho by only one part in a million.
                    double Ta = T, Tb = T * 1.001;
                    double fa = helmholtzState(eq, Ta, r2).s - s.s, fb = helmholtzState(eq, Tb, r2).s - s.s;
                    // Convergence is tested before each division by fb - fa, which would become
                    // 0/0 once both residuals vanish. The 1e-14 keeps the limit usable when the
                    // entropy is near zero. After 30 steps the last temperature is used as it is,
                    // and the comparison of w shows whether it was good enough.
                    for (int i = 0; i < 30 && std::fabs(fb) > 1e-13 * std::fabs(s.s) + 1e-14; ++i) {
                        const double Tn = Tb - fb * (Tb - Ta) / (fb - fa);
                        // The order matters: the old Tb and fb move to Ta and fa before Tb is
                        // overwritten, and fb is then evaluated at the new Tb.
                        Ta = Tb, fa = fb, Tb = Tn, fb = helmholtzState(eq, Tb, r2).s - s.s;
                    }
                    return helmholtzState(eq, Tb, r2).p;
                };
                // The slope is in Pa per mol/m3, that is J/mol; dividing by kg/mol gives m2/s2,
                // the square of the speed of sound. A negative slope would make the root below
                // NaN, which fails the comparison.
                const double w2 = (isentropicP(rho + dr) - isentropicP(rho - dr)) / (2 * dr) / eq.molarMass;
                EXPECT_NEAR(s.w, std::sqrt(w2), 1e-5 * s.w) << name << " " << Tred << " " << dred;
            }
        }
    }
}

}  // namespace
