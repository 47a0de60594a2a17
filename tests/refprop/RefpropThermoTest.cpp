// The property library through its C interface: published saturation values,
// critical points, mixture glides, flash round trips, the two-phase and
// single-phase conventions, reference states, errors and file lookup.

#include "platform/refprop/RefpropApi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/refprop/RefpropCalls.h"
#include "tests/support/CaseNames.h"

namespace {

using refpropcalls::Fixed;
using refpropcalls::kBin;
using refpropcalls::SetupFiles;
using refpropcalls::SetupMix;
using refpropcalls::SetupPure;
using refpropcalls::Status;

// Molar mass in g/mol of composition z for the fluid now set up. The library works in molar units,
// so callers multiply mol/L by it to get kg/m3 and divide J/mol by it to get kJ/kg.
double MolarMass(double* z) {
    double wm = 0.0;
    WMOLdll(z, &wm);
    return wm;
}

// Answer of a saturation call. The meaning of value depends on the caller: a pressure in kPa from
// SatT, a temperature in K from SatP. Dl and Dv are molar densities, so comparing them with tables
// in kg/m3 needs the molar mass.
struct Sat {
    int ierr;
    double value, Dl, Dv;
};

// Saturation at temperature T. kph picks the line: 1 is the bubble line, 2 the dew line; for a
// pure fluid the two coincide. T and kph are taken by value because the C interface wants
// addresses of variables.
Sat SatT(double T, double* z, int kph) {
    // Zeroed first, so a field that the library leaves untouched on an error reads as 0 and not as
    // garbage. The phase compositions and the message below are dropped.
    Sat s{};
    double xl[RP_MAX_COMPONENTS], xv[RP_MAX_COMPONENTS];
    char herr[RP_ERROR_LENGTH];
    SATTdll(&T, z, &kph, &s.value, &s.Dl, &s.Dv, xl, xv, &s.ierr, herr, RP_ERROR_LENGTH);
    return s;
}

// The inverse of SatT: same kph meaning, but the pressure goes in and value comes back as a
// temperature.
Sat SatP(double P, double* z, int kph) {
    Sat s{};
    double xl[RP_MAX_COMPONENTS], xv[RP_MAX_COMPONENTS];
    char herr[RP_ERROR_LENGTH];
    SATPdll(&P, z, &kph, &s.value, &s.Dl, &s.Dv, xl, xv, &s.ierr, herr, RP_ERROR_LENGTH);
    return s;
}

// One thermodynamic state in the library's molar units: K, kPa, mol/L, J/mol and J/(mol K), with w
// in m/s. D is the overall density, Dl and Dv those of the phases. The quality q lies in 0..1 for
// two phases and outside that range for a single phase. The zero defaults also cover the inputs,
// which the flash wrappers overwrite.
struct State {
    double T = 0, P = 0, D = 0, Dl = 0, Dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
    double x[RP_MAX_COMPONENTS] = {}, y[RP_MAX_COMPONENTS] = {};
    int ierr = 0;
    char herr[RP_ERROR_LENGTH] = {};
};

// Flash from temperature and pressure. As in the wrappers that follow, the inputs are stored in
// the result and passed by address from there, so the returned State is complete and can feed
// another flash. The argument order differs from routine to routine, and most arguments are plain
// double pointers, so the compiler would not notice a swap.
State TP(double T, double P, double* z) {
    State r;
    r.T = T;
    r.P = P;
    TPFLSHdll(&r.T, &r.P, z, &r.D, &r.Dl, &r.Dv, r.x, r.y, &r.q, &r.e, &r.h, &r.s, &r.cv, &r.cp, &r.w, &r.ierr,
              r.herr, RP_ERROR_LENGTH);
    return r;
}

// Flash from pressure and molar enthalpy; T is an answer here and h an input, so h has to be in
// J/mol, as returned by the other flashes.
State PH(double P, double h, double* z) {
    State r;
    r.P = P;
    r.h = h;
    PHFLSHdll(&r.P, &r.h, z, &r.T, &r.D, &r.Dl, &r.Dv, r.x, r.y, &r.q, &r.e, &r.s, &r.cv, &r.cp, &r.w, &r.ierr,
              r.herr, RP_ERROR_LENGTH);
    return r;
}

// Same pattern with molar entropy as the second input; h becomes an answer.
State PS(double P, double s, double* z) {
    State r;
    r.P = P;
    r.s = s;
    PSFLSHdll(&r.P, &r.s, z, &r.T, &r.D, &r.Dl, &r.Dv, r.x, r.y, &r.q, &r.e, &r.h, &r.cv, &r.cp, &r.w, &r.ierr,
              r.herr, RP_ERROR_LENGTH);
    return r;
}

// Flash from pressure and quality: q = 0 gives the bubble state, q = 1 the dew state.
State PQ(double P, double q, double* z) {
    State r;
    r.P = P;
    r.q = q;
    // Selects quality on a molar basis, matching the molar enthalpies that the tests weigh with
    // it.
    int kq = 1;
    PQFLSHdll(&r.P, &r.q, z, &kq, &r.T, &r.D, &r.Dl, &r.Dv, r.x, r.y, &r.e, &r.h, &r.s, &r.cv, &r.cp, &r.w, &r.ierr,
              r.herr, RP_ERROR_LENGTH);
    return r;
}

// Counterpart of PQ at fixed temperature. For a blend with glide, q = 0 and q = 1 at one T have
// different pressures, whereas PQ yields different temperatures at one P.
State TQ(double T, double q, double* z) {
    State r;
    r.T = T;
    r.q = q;
    int kq = 1;
    TQFLSHdll(&r.T, &r.q, z, &kq, &r.P, &r.D, &r.Dl, &r.Dv, r.x, r.y, &r.e, &r.h, &r.s, &r.cv, &r.cp, &r.w, &r.ierr,
              r.herr, RP_ERROR_LENGTH);
    return r;
}

// Flash from temperature and overall molar density. It can land in one phase or in two, so q, Dl
// and Dv are answers.
State TD(double T, double D, double* z) {
    State r;
    r.T = T;
    r.D = D;
    TDFLSHdll(&r.T, &r.D, z, &r.P, &r.Dl, &r.Dv, r.x, r.y, &r.q, &r.e, &r.h, &r.s, &r.cv, &r.cp, &r.w, &r.ierr,
              r.herr, RP_ERROR_LENGTH);
    return r;
}

// Relative deviation of a from the reference b, which must not be zero. Callers put the published
// value second. If a is NaN the result is NaN, and EXPECT_LT then fails, so a broken property
// cannot pass unnoticed.
double Rel(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

// ----------------------------------------------------------------- published values

// Saturation states of the reference equations of state (the values of the
// NIST tables): T [K], P [kPa], saturated liquid and vapour density [kg/m3],
// latent heat [kJ/kg], liquid and vapour cp [kJ/(kg K)] (0 = not checked).
struct Published {
    const char* file;
    // Tc serves only to choose the tolerance; it is not compared with the library's own critical
    // temperature here.
    double Tc, T, P, rhoL, rhoV, hlv, cpL, cpV;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe a failing
// parameter; without it the struct would be printed as raw bytes.
void PrintTo(const Published& p, std::ostream* os) {
    *os << p.file << " saturated at " << p.T << " K (published P " << p.P << " kPa)";
}

// Whole kelvin or kilopascal in a test name ("R22_273K").
std::string NameNumber(double x, const char* unit) { return std::to_string(static_cast<int>(x)) + unit; }

class PublishedSaturation : public ::testing::TestWithParam<Published> {};

// Checks one table row in two steps: the saturation call against published pressure and densities,
// then flashes at the pressure just computed for latent heat and heat capacities.
TEST_P(PublishedSaturation, MatchesWithinTheLibrarysAccuracy) {
    const Published& p = GetParam();
    // The fluid has to be set up before anything else, since MolarMass and the property calls read
    // whatever the last set-up left in the library.
    ASSERT_EQ(SetupPure(p.file), 0) << p.file;
    double z[RP_MAX_COMPONENTS] = {1.0};
    const double M = MolarMass(z);
    const Sat s = SatT(p.T, z, 1);
    ASSERT_EQ(s.ierr, 0) << p.file;
    // Densities and latent heat get 2 % up to 0.85 Tc and 5 % above. R134A at 313.15 K is at
    // 313.15 / 374.21 = 0.837, so 2 % applies; at 353.15 K the ratio is 0.944 and 5 % applies.
    const double tol = (p.T <= 0.85 * p.Tc) ? 0.02 : 0.05;
    EXPECT_LT(Rel(s.value, p.P), 0.015) << p.file << " P at " << p.T;
    EXPECT_LT(Rel(s.Dl * M, p.rhoL), tol) << p.file << " liquid density at " << p.T;
    EXPECT_LT(Rel(s.Dv * M, p.rhoV), tol) << p.file << " vapour density at " << p.T;
    // The flashes use the library's pressure and not the published one. That makes the temperature
    // check below a strict self-consistency test to 1e-6 K; a published pressure that may differ
    // by 1.5 % would shift the temperature far more than that.
    const State L = PQ(s.value, 0.0, z), V = PQ(s.value, 1.0, z);
    ASSERT_EQ(L.ierr, 0);
    ASSERT_EQ(V.ierr, 0);
    EXPECT_NEAR(L.T, p.T, 1e-6);
    EXPECT_LT(Rel((V.h - L.h) / M, p.hlv), tol) << p.file << " latent heat at " << p.T;
    // A zero entry has to be skipped, because Rel would divide by it.
    if (p.cpL > 0) {
        EXPECT_LT(Rel(L.cp / M, p.cpL), 0.05) << p.file << " liquid cp at " << p.T;
    }
    if (p.cpV > 0) {
        EXPECT_LT(Rel(V.cp / M, p.cpV), 0.05) << p.file << " vapour cp at " << p.T;
    }
}

// Water's heat capacities lie at the edge of the 5 % band of this equation
// and are not checked here.
INSTANTIATE_TEST_SUITE_P(
    Fluids, PublishedSaturation,
    ::testing::Values(
        Published{"R22.fld", 369.295, 273.15, 497.988, 1281.52, 21.2294, 205.048, 1.1692, 0.73897},
        Published{"R22.fld", 369.295, 313.15, 1533.58, 1128.53, 66.1927, 166.6, 1.3389, 0.99483},
        Published{"R32.fld", 351.26, 233.15, 177.411, 1180.16, 5.0651, 368.792, 1.6077, 0.9401},
        Published{"R32.fld", 351.26, 273.15, 813.101, 1055.26, 22.091, 315.299, 1.745, 1.2511},
        Published{"R123.fld", 456.83, 273.15, 32.6451, 1526.11, 2.2417, 181.437, 0.99024, 0.65081},
        Published{"R123.fld", 456.83, 313.15, 154.471, 1424.78, 9.62951, 164.944, 1.0385, 0.72425},
        Published{"R125.fld", 339.18, 273.15, 670.521, 1319.82, 42.07, 133.158, 1.2547, 0.8797},
        Published{"R134A.fld", 374.21, 273.15, 292.803, 1294.78, 14.4282, 198.603, 1.341, 0.89723},
        Published{"R134A.fld", 374.21, 313.15, 1016.59, 1146.74, 50.085, 163.019, 1.4984, 1.1445},
        Published{"R143A.fld", 345.86, 273.15, 619.673, 1024.29, 27.3058, 187.807, 1.4951, 1.1087},
        Published{"R152A.fld", 386.41, 273.15, 263.992, 959.113, 8.35888, 307.113, 1.6972, 1.0935},
        Published{"R152A.fld", 386.41, 313.15, 909.268, 859.673, 28.28, 259.934, 1.8847, 1.3811},
        Published{"PROPANE.fld", 369.89, 273.15, 474.457, 528.594, 10.3505, 374.866, 2.4932, 1.7387},
        Published{"PROPANE.fld", 369.89, 313.15, 1369.42, 467.461, 30.1647, 307.066, 2.9127, 2.2632},
        Published{"ISOBUTAN.fld", 407.81, 273.15, 156.956, 580.576, 4.25695, 354.337, 2.2827, 1.6191},
        Published{"ISOBUTAN.fld", 407.81, 313.15, 531.208, 531.187, 13.666, 311.522, 2.5349, 1.921},
        Published{"CO2.fld", 304.13, 253.15, 1969.63, 1031.66, 51.6995, 282.443, 2.1653, 1.2893},
        Published{"AMMONIA.fld", 405.4, 273.15, 429.248, 638.638, 3.45601, 1261.77, 4.6097, 2.6962},
        Published{"AMMONIA.fld", 405.4, 313.15, 1554.53, 579.61, 12.0238, 1099.65, 4.9333, 3.5174},
        Published{"WATER.fld", 647.1, 313.15, 7.3851, 992.22, 0.051242, 2406.0, 0, 0},
        Published{"WATER.fld", 647.1, 373.15, 101.418, 958.35, 0.59817, 2256.4, 0, 0},
        Published{"WATER.fld", 647.1, 548.16, 5947.31, 758.988, 30.5247, 1574.21, 0, 0},
        Published{"R1234YF.fld", 367.85, 273.15, 315.88, 1176.12, 17.6342, 163.483, 1.2996, 0.92174},
        Published{"R1234ZE.fld", 382.513, 273.15, 216.55, 1240.12, 11.7144, 184.18, 1.3185, 0.88371},
        Published{"R1234ZE.fld", 382.513, 313.15, 766.451, 1111.51, 40.6359, 154.8, 1.4431, 1.0507},
        Published{"R1233ZDE.fld", 439.6, 273.15, 48.5135, 1321.31, 2.85664, 202.824, 1.1361, 0.74395},
        Published{"R1233ZDE.fld", 439.6, 313.15, 216.101, 1225.81, 11.6624, 183.112, 1.2192, 0.84594},
        Published{"DME.fld", 400.378, 273.15, 266.668, 699.982, 5.81797, 435.008, 2.3201, 1.5296},
        Published{"DME.fld", 400.378, 313.15, 889.737, 636.248, 18.6393, 376.743, 2.5276, 1.8578},
        // close to the critical point (0.94-0.95 Tc), where the heat capacities climb
        Published{"R134A.fld", 374.21, 353.15, 2633.2, 928.244, 155.078, 106.4, 2.0648, 2.0122},
        Published{"PROPANE.fld", 369.89, 348.15, 2849.31, 389.472, 73.1396, 210.6, 4.0529, 3.914},
        Published{"R22.fld", 369.295, 348.15, 3317.71, 934.361, 168.158, 113.0, 1.9127, 1.8322},
        Published{"R32.fld", 351.26, 333.15, 3933.23, 773.311, 135.214, 175.5, 3.0007, 3.4412},
        Published{"R1234YF.fld", 367.85, 348.15, 2272.23, 848.38, 153.322, 88.27, 1.9874, 1.8611},
        Published{"R410A.PPF", 344.5, 233.15, 175.498, 1312.92, 6.9896, 262.835, 1.3862, 0.86567},
        Published{"R410A.PPF", 344.5, 273.15, 800.705, 1169.95, 30.5746, 221.388, 1.5177, 1.1302},
        Published{"R404A.PPF", 345.2, 273.15, 610.181, 1149.98, 30.4566, 165.818, 1.3882, 0.99863},
        Published{"R507A.PPF", 343.77, 273.15, 624.393, 1156.26, 32.2434, 162.058, 1.3809, 0.99693}),
    [](const ::testing::TestParamInfo<Published>& info) {
        // Test names must be unique within the suite. The temperature is cut to whole kelvin,
        // 273.15 becoming "273K", so two rows for one file have to differ in that whole number.
        return miratest::FileTestName(info.param.file) + "_" + NameNumber(info.param.T, "K");
    });

// Published normal boiling points [K]: the saturation pressure there is one atmosphere.
TEST(PublishedValues, NormalBoilingPoints) {
    const struct {
        const char* file;
        double T;
    } cases[] = {{"R22.fld", 232.34},      {"R32.fld", 221.50},     {"R123.fld", 300.97},    {"R125.fld", 225.06},
                 {"R134A.fld", 247.08},    {"R143A.fld", 225.91},   {"R152A.fld", 249.13},   {"PROPANE.fld", 231.04},
                 {"ISOBUTAN.fld", 261.40}, {"AMMONIA.fld", 239.82}, {"WATER.fld", 373.12},   {"R1234YF.fld", 243.69},
                 {"R1234ZE.fld", 254.18},  {"DME.fld", 248.37}};
    // Mole fraction 1 for the first component and 0 for the rest, which is the composition of any
    // fluid set up from a single file.
    double z[RP_MAX_COMPONENTS] = {1.0};
    for (const auto& c : cases) {
        ASSERT_EQ(SetupPure(c.file), 0) << c.file;
        const Sat s = SatT(c.T, z, 1);
        ASSERT_EQ(s.ierr, 0) << c.file;
        EXPECT_LT(Rel(s.value, 101.325), 0.015) << c.file;
        // The way back, from one atmosphere to the temperature, asked on the dew line. For these
        // pure fluids it must agree with the bubble line used above.
        const Sat back = SatP(101.325, z, 2);
        ASSERT_EQ(back.ierr, 0) << c.file;
        EXPECT_NEAR(back.value, c.T, 0.4) << c.file;
    }
}

// Published triple points (T [K], P [kPa], liquid density [kg/m3]): below the
// fitted range the library extrapolates, and stays close. The triple points
// of R32 (0.39 Tc) and propane (0.23 Tc) lie far below their data, where
// vapour pressures of 48 Pa and 0.17 mPa are met within 20 % and 30 %.
TEST(PublishedValues, ExtrapolationToTheTriplePoint) {
    const struct {
        const char* file;
        double T, P, rhoL, tolP;
    } cases[] = {{"R134A.fld", 169.85, 0.3896, 1591.1, 0.15}, {"PROPANE.fld", 85.525, 1.685e-7, 733.1, 0.3},
                 {"CO2.fld", 216.592, 517.95, 1178.5, 0.15},  {"WATER.fld", 273.16, 0.611655, 999.79, 0.15},
                 {"R32.fld", 136.34, 0.0480, 1429.3, 0.2},    {"AMMONIA.fld", 195.495, 6.091, 732.9, 0.15}};
    double z[RP_MAX_COMPONENTS] = {1.0};
    for (const auto& c : cases) {
        ASSERT_EQ(SetupPure(c.file), 0) << c.file;
        const double M = MolarMass(z);
        // The small offset keeps rounding from putting the request just below the lower
        // temperature limit, where the library refuses to answer.
        const Sat s = SatT(c.T + 1e-6, z, 1);
        ASSERT_EQ(s.ierr, 0) << c.file;
        EXPECT_LT(Rel(s.value, c.P), c.tolP) << c.file;
        EXPECT_LT(Rel(s.Dl * M, c.rhoL), 0.08) << c.file;
        // Half a kelvin below the triple point the answer must be an error; extrapolation stops
        // there.
        EXPECT_GT(SatT(c.T - 0.5, z, 1).ierr, 0) << c.file;
    }
}

// ----------------------------------------------------------------- critical points

TEST(CriticalPoint, EqualsTheEnginesFluidTable) {
    const struct {
        const char* name;
        bool mixture;
        double Tc, Pc;
    } cases[] = {{"R22.fld", false, 369.295, 4990},       {"R32.fld", false, 351.26, 5782},
                 {"R134A.fld", false, 374.21, 4059.3},    {"CO2.fld", false, 304.1282, 7377.3},
                 {"AMMONIA.fld", false, 405.4, 11363},    {"WATER.fld", false, 647.1, 22064},
                 {"R1233ZDE.fld", false, 439.6, 3623.7},  {"R410A.PPF", false, 344.5, 4901.864},
                 {"R404A.PPF", false, 345.2, 3728.9},     {"R454B", true, 349.64, 5125.3},
                 {"R510A", true, 398.8165046, 5118.493223}, {"R407A", true, 355.41, 4515.28}};
    for (const auto& c : cases) {
        std::vector<double> z(RP_MAX_COMPONENTS, 0.0);
        // SetupMix fills z with the blend's own composition, whereas SetupPure knows nothing of z,
        // so the single component is set by hand. Pseudo-pure files such as R410A.PPF take the
        // second path.
        if (c.mixture) {
            ASSERT_EQ(SetupMix(c.name, z), 0) << c.name;
        } else {
            ASSERT_EQ(SetupPure(c.name), 0) << c.name;
            z[0] = 1.0;
        }
        double tc = 0, pc = 0, dc = 0;
        Status st;
        CRITPdll(z.data(), &tc, &pc, &dc, &st.ierr, st.herr, RP_ERROR_LENGTH);
        ASSERT_EQ(st.ierr, 0) << c.name;
        // EXPECT_DOUBLE_EQ allows only a few units in the last place. The critical temperature and
        // pressure must therefore come back as the tabulated constants; a value found by iteration
        // or rounded on the way would fail.
        EXPECT_DOUBLE_EQ(tc, c.Tc) << c.name;
        EXPECT_DOUBLE_EQ(pc, c.Pc) << c.name;
        // The density has no reference value in the table, so only its sign is checked.
        EXPECT_GT(dc, 0.0) << c.name;
    }
}

TEST(CriticalPoint, PureFluidSaturationEndsThere) {
    ASSERT_EQ(SetupPure("R32.fld"), 0);
    double z[RP_MAX_COMPONENTS] = {1.0};
    // A hundredth of a kelvin below Tc the solver still has to find two distinct densities, and
    // the pressure must be within 0.1 % of 5782 kPa, which is about 5.8 kPa.
    const Sat near = SatT(351.26 - 0.01, z, 1);
    ASSERT_EQ(near.ierr, 0);
    EXPECT_LT(Rel(near.value, 5782.0), 0.001);
    EXPECT_GT(near.Dl, near.Dv);
    EXPECT_GT(SatT(351.3, z, 1).ierr, 0);
    // The reference equation's own critical pressure is 5.7826 MPa (at the
    // published Tc and density of Tillner-Roth and Yokozeki, 1997).
    EXPECT_GT(SatP(5783.0, z, 1).ierr, 0);
}

// ----------------------------------------------------------------- mixtures

// Bubble and dew pressures at 0 C and the glide (dew minus bubble temperature)
// at the bubble pressure of 0 C, of the blends at their standard compositions;
// the bubble liquid and dew vapour at 0 C: densities [kg/m3], the enthalpy
// difference between them [kJ/kg] and their cp [kJ/(kg K)].
TEST(Mixtures, BubbleDewPressuresGlideAndSaturatedStates) {
    const struct {
        const char* name;
        double Pbub, Pdew, glide, rhoL, rhoV, dh, cpL, cpV;
    } cases[] = {{"R404A", 610.192, 600.33, 0.513, 1150.01, 30.4655, 165.82, 1.3882, 1.0012},
                 {"R407A", 600.666, 498.339, 5.521, 1248.93, 22.4407, 196.146, 1.3937, 0.95102},
                 {"R407C", 567.869, 460.713, 6.126, 1236.22, 19.6888, 209.506, 1.4163, 0.95665},
                 {"R410A", 800.702, 798.054, 0.104, 1169.98, 30.5763, 221.305, 1.5194, 1.1355},
                 {"R447A", 723.27, 614.668, 4.907, 1107.92, 19.5141, 271.517, 1.5946, 1.0671},
                 {"R447B", 736.977, 640.828, 4.239, 1110.57, 20.4867, 268.942, 1.5952, 1.0798},
                 {"R452B", 773.593, 744.292, 1.214, 1092.48, 24.5574, 256.814, 1.6088, 1.1532},
                 {"R454A", 660.729, 530.42, 6.786, 1117.09, 21.3796, 210.039, 1.4713, 1.0109},
                 {"R454B", 767.413, 732.422, 1.467, 1082.02, 23.7452, 261.284, 1.6197, 1.1515},
                 {"R455A", 706.434, 472.474, 12.545, 1125.28, 20.4469, 194.721, 1.4336, 0.9707},
                 {"R444B", 580.654, 417.396, 9.641, 1136.51, 14.7833, 251.256, 1.5135, 0.98467},
                 {"R507A", 624.383, 623.958, 0.022, 1156.3, 32.2508, 162.075, 1.3807, 0.99921},
                 {"R510A", 267.057, 266.997, 0.007, 682.362, 5.98458, 420.068, 2.3177, 1.547},
                 {"R512A", 263.878, 263.877, 0.0, 971.128, 8.50809, 302.078, 1.6843, 1.0855}};
    for (const auto& c : cases) {
        // Left empty on purpose: SetupMix sizes it to RP_MAX_COMPONENTS before its data is handed
        // to the C calls.
        std::vector<double> z;
        ASSERT_EQ(SetupMix(c.name, z), 0) << c.name;
        const double M = MolarMass(z.data());
        // Bubble and dew points at one temperature. For R407C the published pressures are 567.869
        // and 460.713 kPa, so the two answers are separate states and not two phases in
        // equilibrium.
        const Sat b = SatT(273.15, z.data(), 1), d = SatT(273.15, z.data(), 2);
        ASSERT_EQ(b.ierr, 0) << c.name;
        ASSERT_EQ(d.ierr, 0) << c.name;
        EXPECT_LT(Rel(b.value, c.Pbub), 0.015) << c.name;
        EXPECT_LT(Rel(d.value, c.Pdew), 0.015) << c.name;
        // Only the phase that has the blend's overall composition is compared: the liquid at the
        // bubble point, the vapour at the dew point. The other phase at each point has a different
        // composition and is not what the table lists.
        EXPECT_LT(Rel(b.Dl * M, c.rhoL), 0.02) << c.name;
        EXPECT_LT(Rel(d.Dv * M, c.rhoV), 0.02) << c.name;
        const State L = TQ(273.15, 0.0, z.data()), V = TQ(273.15, 1.0, z.data());
        ASSERT_EQ(L.ierr, 0) << c.name;
        ASSERT_EQ(V.ierr, 0) << c.name;
        // The flash and the saturation call must agree on the pressure to one part in 1e9, a check
        // between two routines that needs no published value.
        EXPECT_NEAR(L.P, b.value, 1e-9 * b.value);
        EXPECT_NEAR(V.P, d.value, 1e-9 * d.value);
        // Both states are at 273.15 K, so this is the enthalpy difference at constant temperature,
        // not at constant pressure.
        EXPECT_LT(Rel((V.h - L.h) / M, c.dh), 0.02) << c.name;
        EXPECT_LT(Rel(L.cp / M, c.cpL), 0.05) << c.name;
        EXPECT_LT(Rel(V.cp / M, c.cpV), 0.05) << c.name;
        // The glide is taken at constant pressure, so both calls use the published bubble
        // pressure. For R407C at 567.869 kPa the bubble temperature should be near 273.15 K and
        // the dew temperature 6.126 K higher, within 0.5 K.
        const Sat tb = SatP(c.Pbub, z.data(), 1), td = SatP(c.Pbub, z.data(), 2);
        ASSERT_EQ(tb.ierr, 0) << c.name;
        ASSERT_EQ(td.ierr, 0) << c.name;
        EXPECT_NEAR(tb.value, 273.15, 0.3) << c.name;
        EXPECT_NEAR(td.value - tb.value, c.glide, 0.5) << c.name;
        // Dew may not lie below bubble. The margin of 1e-6 K leaves room for solver noise in
        // blends with almost no glide, such as R512A with 0.0 K.
        EXPECT_GE(td.value - tb.value, -1e-6) << c.name;
    }
}

// The dew vapour of the R32 blends at 30 C (about 0.85 Tc), where the pairs'
// cross second-virial terms carry the density: dew pressure [kPa], vapour
// density [kg/m3] and cp [kJ/(kg K)].
TEST(Mixtures, DewVapourOfTheR32Blends) {
    const struct {
        const char* name;
        double Pdew, rhoV, cpV;
    } cases[] = {{"R454A", 1297.05, 53.0548, 1.23942}, {"R455A", 1167.93, 50.8512, 1.16488}};
    for (const auto& c : cases) {
        std::vector<double> z;
        ASSERT_EQ(SetupMix(c.name, z), 0) << c.name;
        const double M = MolarMass(z.data());
        // Kind 2 is the dew line, so Dv belongs to vapour with the blend's own composition and can
        // be compared directly.
        const Sat d = SatT(303.15, z.data(), 2);
        ASSERT_EQ(d.ierr, 0) << c.name;
        EXPECT_LT(Rel(d.value, c.Pdew), 0.015) << c.name;
        EXPECT_LT(Rel(d.Dv * M, c.rhoV), 0.02) << c.name;
        // cp is not part of the saturation answer, so the same dew state is computed once more as
        // a flash with quality 1.
        const State V = TQ(303.15, 1.0, z.data());
        ASSERT_EQ(V.ierr, 0) << c.name;
        EXPECT_LT(Rel(V.cp / M, c.cpV), 0.05) << c.name;
    }
}

// Close to the critical point a saturation temperature is either refused or
// right: the saturation pressure at the answered temperature is the one asked.
TEST(Mixtures, NearCriticalSaturationIsRightOrRefused) {
    for (const char* name : {"R404A", "R410A", "R454B", "R407C"}) {
        std::vector<double> z;
        ASSERT_EQ(SetupMix(name, z), 0) << name;
        // Only pc and tc are used below: pc scales the requested pressures and tc bounds the
        // bubble line.
        double tc, pc, dc;
        Status st;
        CRITPdll(z.data(), &tc, &pc, &dc, &st.ierr, st.herr, RP_ERROR_LENGTH);
        for (int kind : {1, 2}) {
            double lastT = 0.0;
            int answered = 0;
            // The fractions must rise, because each answered temperature is compared with the
            // previous one in lastT.
            for (double f : {0.5, 0.7, 0.8, 0.85, 0.9, 0.95, 0.98, 0.995}) {
                const Sat s = SatP(f * pc, z.data(), kind);
                // A refusal is acceptable at any of the eight pressures; the count after the loop
                // keeps a library that refuses nearly everything from passing.
                if (s.ierr != 0) continue;
                ++answered;
                EXPECT_GT(s.value, lastT) << name << " at " << f;
                // The bubble line ends at the critical point. The dew line of a
                // blend with glide passes it on its way to the cricondentherm, so
                // just below Pc its temperature may exceed Tc; it stays above the
                // bubble temperature at the same pressure.
                if (kind == 1) {
                    EXPECT_LT(s.value, tc) << name;
                } else {
                    // Wherever the dew line is answered, the bubble line must be answered too,
                    // otherwise there is nothing to compare with.
                    const Sat bubble = SatP(f * pc, z.data(), 1);
                    ASSERT_EQ(bubble.ierr, 0) << name << " at " << f;
                    EXPECT_GE(s.value, bubble.value) << name << " at " << f;
                }
                lastT = s.value;
                // Feeds the answered temperature back and expects the original pressure within
                // 1e-6 of pc. A solver that stopped at a wrong root would show up here even if its
                // temperature looked plausible.
                const Sat back = SatT(s.value, z.data(), kind);
                ASSERT_EQ(back.ierr, 0) << name;
                EXPECT_NEAR(back.value, f * pc, 1e-6 * pc) << name << " at " << f;
            }
            // At least three of the eight pressures must be answered on each line of each blend.
            EXPECT_GE(answered, 3) << name;
        }
    }
}

// The library hands the transport module the fluid's constants and states:
// published values of R134a at 0 C, and a blend.
TEST(Transport, SaturatedR134aAndABlend) {
    ASSERT_EQ(SetupPure("R134A.fld"), 0);
    double z[RP_MAX_COMPONENTS] = {1.0};
    const Sat s = SatT(273.15, z, 1);
    ASSERT_EQ(s.ierr, 0);
    // D is the molar density at which the transport routines work. Viscosity comes back in
    // micropascal seconds, thermal conductivity in W/(m K) and surface tension in N/m; the
    // published values below are in those units.
    double t = 273.15, D = s.Dl, eta = 0, tcx = 0, sigma = 0;
    Status st;
    TRNPRPdll(&t, &D, z, &eta, &tcx, &st.ierr, st.herr, RP_ERROR_LENGTH);
    ASSERT_EQ(st.ierr, 0) << st.herr;
    // A 10 % band: a viscosity between about 239.9 and 293.2 passes.
    EXPECT_LT(Rel(eta, 266.5), 0.10);
    EXPECT_LT(Rel(tcx, 0.0920), 0.10);
    // Same temperature, vapour side: only the density tells the routine which phase is meant.
    D = s.Dv;
    TRNPRPdll(&t, &D, z, &eta, &tcx, &st.ierr, st.herr, RP_ERROR_LENGTH);
    ASSERT_EQ(st.ierr, 0) << st.herr;
    EXPECT_LT(Rel(eta, 10.73), 0.10);
    EXPECT_LT(Rel(tcx, 0.01151), 0.10);
    // D still holds the vapour density at this point and has to be set back, as surface tension is
    // asked for with the liquid density.
    D = s.Dl;
    SURFTdll(&t, &D, z, &sigma, &st.ierr, st.herr, RP_ERROR_LENGTH);
    ASSERT_EQ(st.ierr, 0) << st.herr;
    EXPECT_LT(Rel(sigma, 0.01143), 0.10);
    // A negative density must give an error code. The status was checked to be 0 just before, so a
    // positive value can only come from this call.
    double bad = -1.0;
    TRNPRPdll(&t, &bad, z, &eta, &tcx, &st.ierr, st.herr, RP_ERROR_LENGTH);
    EXPECT_GT(st.ierr, 0);

    std::vector<double> zm;
    // Replaces R134a as the active fluid. From here on zm has to be used, as z describes a single
    // component.
    ASSERT_EQ(SetupMix("R410A", zm), 0);
    const Sat m = SatT(273.15, zm.data(), 1);
    ASSERT_EQ(m.ierr, 0);
    D = m.Dl;
    TRNPRPdll(&t, &D, zm.data(), &eta, &tcx, &st.ierr, st.herr, RP_ERROR_LENGTH);
    ASSERT_EQ(st.ierr, 0) << st.herr;
    // For the blend only plausible ranges are checked, wide enough for a liquid refrigerant but
    // narrow enough to catch a wrong unit or a vapour value.
    EXPECT_GT(eta, 50.0);
    EXPECT_LT(eta, 500.0);
    EXPECT_GT(tcx, 0.05);
    EXPECT_LT(tcx, 0.2);
}

TEST(Mixtures, SetmixReportsItsComponentsAndComposition) {
    std::vector<double> z;
    int nc = 0;
    std::string files;
    ASSERT_EQ(SetupMix("R407C", z, &nc, &files), 0);
    EXPECT_EQ(nc, 3);
    EXPECT_NE(files.find("R32.fld"), std::string::npos);
    EXPECT_NE(files.find("R134A.fld"), std::string::npos);
    EXPECT_NEAR(z[0] + z[1] + z[2], 1.0, 1e-12);
    // R407C is 23/25/52 % by mass of R32/R125/R134a.
    double mass[RP_MAX_COMPONENTS] = {0.23, 0.25, 0.52}, mole[RP_MAX_COMPONENTS] = {}, wmix = 0;
    // Converts with the molar masses of the components now set up, so it relies on the SetupMix
    // call above and on the mass fractions being in the order of the mixture's components.
    XMOLEdll(mass, mole, &wmix);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(mole[i], z[i], 1e-4);
    EXPECT_NEAR(wmix, 86.20, 0.02);  // published molar mass of R407C
    EXPECT_NEAR(MolarMass(z.data()), 86.20, 0.02);
}

TEST(Mixtures, CompositionListEqualsThePredefinedMixture) {
    std::vector<double> z;
    ASSERT_EQ(SetupMix("R410A", z), 0);
    // Has to be read before the next set-up, which replaces the predefined mixture in the library.
    const double pMix = SatT(273.15, z.data(), 1).value;
    // The list ends with a separator, which SetupFiles does not count: two separators give two
    // components.
    ASSERT_EQ(SetupFiles(kBin + "/fluids/R32.fld|" + kBin + "/fluids/R125.fld|"), 0);
    // R410A is 50/50 % by mass.
    double mass[RP_MAX_COMPONENTS] = {0.5, 0.5}, mole[RP_MAX_COMPONENTS] = {}, wmix = 0;
    XMOLEdll(mass, mole, &wmix);
    // Worked by hand: 0.5 / 52.024 = 0.009611 and 0.5 / 120.02 = 0.004166 add up to 0.013777, so
    // R32 has 0.009611 / 0.013777 = 0.6976 and the mixture 1 / 0.013777 = 72.585 g/mol.
    EXPECT_NEAR(mole[0], 0.6976, 1e-4);
    EXPECT_NEAR(wmix, 72.585, 0.01);
    const Sat s = SatT(273.15, mole, 1);
    ASSERT_EQ(s.ierr, 0);
    // Agreement is asked to 0.1 % and not exactly, since the composition here is converted from
    // rounded mass fractions.
    EXPECT_NEAR(s.value, pMix, 1e-3 * pMix);
}

// ----------------------------------------------------------------- flashes

struct FlashCase {
    const char* fluid;  // fluid file or mixture name
    bool mixture;
    double T, P;        // a single-phase state
    double Tsat;        // a temperature with two phases
};

void PrintTo(const FlashCase& c, std::ostream* os) {
    *os << c.fluid << (c.mixture ? " (mixture)" : "") << " at " << c.T << " K, " << c.P << " kPa; two phases at "
        << c.Tsat << " K";
}

// Sets up the case's fluid before each test and keeps its composition in z, so the test bodies
// treat fluid files and mixtures alike. A failed assertion in SetUp makes GoogleTest skip the
// body, so no flash runs on the wrong fluid.
class Flashes : public ::testing::TestWithParam<FlashCase> {
protected:
    std::vector<double> z;
    void SetUp() override {
        const FlashCase& c = GetParam();
        z.assign(RP_MAX_COMPONENTS, 0.0);
        if (c.mixture) {
            ASSERT_EQ(SetupMix(c.fluid, z), 0);
        } else {
            ASSERT_EQ(SetupPure(c.fluid), 0);
            z[0] = 1.0;
        }
    }
};

// Starts from (T, P) and returns through enthalpy, entropy and density. Each way back must find
// the original state to about one part in a million.
TEST_P(Flashes, SinglePhaseRoundTrips) {
    const FlashCase& c = GetParam();
    const State a = TP(c.T, c.P, z.data());
    ASSERT_EQ(a.ierr, 0) << a.herr;
    // Outside 0..1 means single phase; a value inside would show that the table's state is not
    // what the case claims.
    EXPECT_TRUE(a.q < 0.0 || a.q > 1.0) << a.q;
    EXPECT_GT(a.cp, a.cv);
    EXPECT_GT(a.w, 0.0);
    const State b = PH(c.P, a.h, z.data());
    ASSERT_EQ(b.ierr, 0) << b.herr;
    EXPECT_NEAR(b.T, c.T, 1e-6 * c.T);
    EXPECT_NEAR(b.D, a.D, 1e-6 * a.D);
    const State s = PS(c.P, a.s, z.data());
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_NEAR(s.T, c.T, 1e-6 * c.T);
    const State d = TD(c.T, a.D, z.data());
    ASSERT_EQ(d.ierr, 0) << d.herr;
    EXPECT_NEAR(d.P, c.P, 1e-6 * c.P);
    // THERM at the flash's state gives the same properties.
    double t = c.T, D = a.D, p, e, h, ss, cv, cp, w, hjt;
    THERMdll(&t, &D, z.data(), &p, &e, &h, &ss, &cv, &cp, &w, &hjt);
    // The absolute term of 1e-6 keeps the tolerance usable when h is close to zero, which depends
    // on the reference state.
    EXPECT_NEAR(h, a.h, 1e-8 * std::fabs(a.h) + 1e-6);
    EXPECT_NEAR(cp, a.cp, 1e-8 * a.cp);
    EXPECT_NEAR(p, c.P, 1e-6 * c.P);
    // cp is the temperature derivative of h at constant pressure.
    const State hi = TP(c.T + 0.01, c.P, z.data()), lo = TP(c.T - 0.01, c.P, z.data());
    // Central difference over 0.02 K, compared with the flash's cp to 0.2 %. Near the critical
    // pressure cp changes steeply along the isobar, and a wider step would average over the peak.
    EXPECT_NEAR((hi.h - lo.h) / 0.02, a.cp, 2e-3 * a.cp);
}

TEST_P(Flashes, TwoPhaseRoundTrips) {
    const FlashCase& c = GetParam();
    // Quality 0.4 at Tsat is the common starting state; its pressure, enthalpy, entropy and
    // density are then the inputs of the flashes below, each of which has to find 0.4 again.
    const State a = TQ(c.Tsat, 0.4, z.data());
    ASSERT_EQ(a.ierr, 0) << a.herr;
    // This exact value is the library's marker for a heat capacity that is undefined in the
    // two-phase region. A caller has to test for it before using cp or cv.
    EXPECT_DOUBLE_EQ(a.cp, -9999980.0);
    EXPECT_DOUBLE_EQ(a.cv, -9999980.0);
    // The overall density must lie between those of the liquid and the vapour.
    EXPECT_GT(a.Dl, a.D);
    EXPECT_LT(a.Dv, a.D);
    const State b = PQ(a.P, 0.4, z.data());
    ASSERT_EQ(b.ierr, 0) << b.herr;
    EXPECT_NEAR(b.T, c.Tsat, 1e-5);
    // A near-azeotrope (R512A) answers by the lever rule between its bubble
    // and dew states, taken at one T by (T, q) and at one P by (P, h) and
    // (P, s): the qualities agree to the glide's share, a few 1e-6.
    const double qTol = c.mixture ? 1e-5 : 1e-6;
    const State h = PH(a.P, a.h, z.data());
    ASSERT_EQ(h.ierr, 0) << h.herr;
    EXPECT_NEAR(h.q, 0.4, qTol);
    EXPECT_NEAR(h.T, c.Tsat, 1e-5);
    const State s = PS(a.P, a.s, z.data());
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_NEAR(s.q, 0.4, qTol);
    // Here the temperature and the overall density are given, so the pressure has to be found
    // along with the quality.
    const State d = TD(c.Tsat, a.D, z.data());
    ASSERT_EQ(d.ierr, 0) << d.herr;
    EXPECT_NEAR(d.q, 0.4, 1e-6);
    EXPECT_NEAR(d.P, a.P, 1e-6 * a.P);
    // The saturated boundaries carry the heat capacity of their phase.
    const State liq = PQ(a.P, 0.0, z.data()), vap = PQ(a.P, 1.0, z.data());
    ASSERT_EQ(liq.ierr, 0);
    ASSERT_EQ(vap.ierr, 0);
    // Without glide a pure fluid or near-azeotrope has one saturation temperature per pressure,
    // and (T, P) says nothing about the quality. The 0.1 K limit leaves such cases out.
    if (c.mixture && vap.T - liq.T > 0.1) {
        // (T, P) fixes a two-phase state only when the blend glides.
        const State tp = TP(c.Tsat, a.P, z.data());
        ASSERT_EQ(tp.ierr, 0) << tp.herr;
        EXPECT_NEAR(tp.q, 0.4, 1e-6);
    }
    EXPECT_GT(liq.cp, 0.0);
    EXPECT_GT(vap.cp, 0.0);
    EXPECT_LE(liq.T, vap.T + 1e-9);
    // Lever rule: h = 0.6 times liquid plus 0.4 times vapour. It is exact for a pure fluid. In a
    // blend the phases at q = 0.4 differ in composition from the bubble liquid and dew vapour, so
    // 1 % of the enthalpy difference is allowed.
    EXPECT_NEAR(a.h, 0.6 * liq.h + 0.4 * vap.h, c.mixture ? 0.01 * std::fabs(vap.h - liq.h) : 1e-6);
    // Just outside the boundaries the state is single phase.
    EXPECT_DOUBLE_EQ(TP(liq.T - 1.0, a.P, z.data()).q, -998.0);
    // The quality doubles as a phase flag: -998 for subcooled liquid and 998 for superheated
    // vapour. One kelvin on either side is enough to leave the two-phase region.
    EXPECT_DOUBLE_EQ(TP(vap.T + 1.0, a.P, z.data()).q, 998.0);
}

INSTANTIATE_TEST_SUITE_P(Fluids, Flashes,
                         ::testing::Values(FlashCase{"R134A.fld", false, 300.0, 2000.0, 280.0},
                                           FlashCase{"R134A.fld", false, 330.0, 500.0, 350.0},
                                           FlashCase{"R134A.fld", false, 400.0, 5000.0, 240.0},
                                           FlashCase{"CO2.fld", false, 320.0, 9000.0, 260.0},
                                           FlashCase{"WATER.fld", false, 450.0, 100.0, 400.0},
                                           FlashCase{"R410A.PPF", false, 250.0, 3000.0, 300.0},
                                           FlashCase{"R407C", true, 320.0, 800.0, 280.0},
                                           FlashCase{"R407C", true, 260.0, 3000.0, 310.0},
                                           FlashCase{"R455A", true, 300.0, 500.0, 260.0},
                                           FlashCase{"R410A", true, 280.0, 4000.0, 250.0},
                                           FlashCase{"R512A", true, 300.0, 200.0, 270.0},
                                           // just above Pc, where cp peaks steeply along the isobar
                                           FlashCase{"PROPANE.fld", false, 373.15, 4463.76, 300.0},
                                           FlashCase{"CO2.fld", false, 303.15, 7746.17, 280.0}),
                         [](const ::testing::TestParamInfo<FlashCase>& info) {
                             // Temperature and pressure are both in the name because several
                             // fluids appear more than once, and the mixture marker keeps a blend
                             // apart from a fluid file of similar name.
                             return miratest::FileTestName(info.param.fluid) + (info.param.mixture ? "_mixture_" : "_") +
                                    NameNumber(info.param.T, "K") + "_" + NameNumber(info.param.P, "kPa");
                         });

TEST(Flashes, DensityRootsAtAThreeRootState) {
    // TEST does not use the parameterized fixture of the same name, so no SetUp has run and the
    // fluid is set up here.
    ASSERT_EQ(SetupPure("R134A.fld"), 0);
    double z[RP_MAX_COMPONENTS] = {1.0};
    // At 273.15 K the published saturation pressure is 292.803 kPa. Just below it the vapour is
    // stable and the liquid metastable, so the equation has a liquid and a vapour root and the
    // phase argument decides which is returned.
    double t = 273.15, p = 292.0, Dl = 0, Dv = 0;
    // A guess flag of 0 means that the density variable carries no starting value.
    int liq = 1, vap = 2, guess = 0;
    Status st;
    TPRHOdll(&t, &p, z, &liq, &guess, &Dl, &st.ierr, st.herr, RP_ERROR_LENGTH);
    ASSERT_EQ(st.ierr, 0);
    TPRHOdll(&t, &p, z, &vap, &guess, &Dv, &st.ierr, st.herr, RP_ERROR_LENGTH);
    ASSERT_EQ(st.ierr, 0);
    // 102.032 g/mol is the molar mass of R134a and turns mol/L into kg/m3. The published saturated
    // densities are 1294.78 and 14.4282, so both limits separate the roots clearly.
    EXPECT_GT(Dl * 102.032, 1250.0);
    EXPECT_LT(Dv * 102.032, 20.0);
    int bad = 3;
    // Only the phase selector is wrong here; temperature and pressure are the ones that just
    // worked, so the error must come from the selector.
    TPRHOdll(&t, &p, z, &bad, &guess, &Dv, &st.ierr, st.herr, RP_ERROR_LENGTH);
    EXPECT_GT(st.ierr, 0);
}

// ----------------------------------------------------------------- reference states

TEST(ReferenceState, IirForRefrigerantsAndBubblePointForMixtures) {
    double z[RP_MAX_COMPONENTS] = {1.0};
    for (const char* f : {"R134A.fld", "R32.fld", "R410A.PPF", "CO2.fld"}) {
        ASSERT_EQ(SetupPure(f), 0);
        const double M = MolarMass(z);
        // Quality 0 at 273.15 K is the saturated liquid, the state at which the IIR convention
        // fixes 200 kJ/kg and 1 kJ/(kg K). The set-up helpers pass "DEF", so this checks the
        // default reference of each file.
        const State L = TQ(273.15, 0.0, z);
        ASSERT_EQ(L.ierr, 0) << f;
        EXPECT_NEAR(L.h / M, 200.0, 1e-6) << f;
        EXPECT_NEAR(L.s / M, 1.0, 1e-9) << f;
    }
    std::vector<double> zm;
    ASSERT_EQ(SetupMix("R407C", zm), 0);
    const double M = MolarMass(zm.data());
    // For the blend the values are fixed at the bubble point of the whole composition; R407C could
    // not meet them if only its components were set one by one.
    const State L = TQ(273.15, 0.0, zm.data());
    ASSERT_EQ(L.ierr, 0);
    EXPECT_NEAR(L.h / M, 200.0, 1e-6);
    EXPECT_NEAR(L.s / M, 1.0, 1e-9);
    // Water: saturated liquid at the triple point has h = s = 0.
    ASSERT_EQ(SetupPure("WATER.fld"), 0);
    const State W = TQ(273.16, 0.0, z);
    ASSERT_EQ(W.ierr, 0);
    // Compared in molar units without dividing by the molar mass, as the expected value is zero
    // either way.
    EXPECT_NEAR(W.h, 0.0, 1e-6);
    EXPECT_NEAR(W.s, 0.0, 1e-9);
}

// ----------------------------------------------------------------- errors and files

TEST(Errors, OutsideTheRangeIsReportedNotComputed) {
    double z[RP_MAX_COMPONENTS] = {1.0};
    ASSERT_EQ(SetupPure("WATER.fld"), 0);
    EXPECT_GT(SatT(260.0, z, 1).ierr, 0);          // below the triple point
    EXPECT_GT(TP(250.0, 100.0, z).ierr, 0);
    EXPECT_GT(SatT(700.0, z, 1).ierr, 0);          // above the critical temperature
    EXPECT_GT(SatP(30000.0, z, 2).ierr, 0);        // above the critical pressure
    EXPECT_GT(TP(300.0, -5.0, z).ierr, 0);         // negative pressure
    EXPECT_GT(TD(300.0, 0.0, z).ierr, 0);          // zero density
    EXPECT_GT(PQ(100.0, 1.5, z).ierr, 0);          // quality outside 0..1
    // Comparisons with NaN are false, so a range check of the form "T < Tmin" lets it through. The
    // library must still answer with an error.
    const State nan = TP(std::nan(""), 100.0, z);
    EXPECT_GT(nan.ierr, 0);
    ASSERT_EQ(SetupPure("R32.fld"), 0);
    const State cold = PH(500.0, -1e7, z);         // enthalpy far below the liquid range
    EXPECT_GT(cold.ierr, 0);
    // State starts with an empty message, so text in herr must have been written by the library.
    EXPECT_NE(std::string(cold.herr), "");
    // Between the triple point and -40 C the library still answers, smoothly.
    const Sat a = SatT(150.0, z, 1), b = SatT(151.0, z, 1);
    ASSERT_EQ(a.ierr, 0);
    ASSERT_EQ(b.ierr, 0);
    // Smoothness is checked in its simplest form: one kelvin more must give a higher vapour
    // pressure.
    EXPECT_GT(b.value, a.value);
    EXPECT_GT(SatT(130.0, z, 1).ierr, 0);          // below R32's triple point
}

TEST(Errors, MissingFileLeavesNoFluidSetUp) {
    // Tests in this program may have set up other fluids before, so a failed set-up also has to
    // discard whatever was active.
    EXPECT_GT(SetupPure("NOSUCHFLUID.fld"), 0);
    double z[RP_MAX_COMPONENTS] = {1.0};
    // With no fluid active the flash must return an error and not properties of an earlier fluid.
    const State r = TP(300.0, 100.0, z);
    EXPECT_GT(r.ierr, 0);
    // The message has to be terminated within its buffer, since callers read it as a C string.
    EXPECT_LT(std::strlen(r.herr), static_cast<std::size_t>(RP_ERROR_LENGTH));
    std::vector<double> zm;
    EXPECT_GT(SetupMix("NOSUCHMIX", zm), 0);
    // A component count of 21 together with a single file name must be refused as well; only a
    // positive code is asked for, not a particular one.
    int nc = 21;
    Status st;
    auto hf = Fixed("x", RP_FILES_LENGTH), hm = Fixed("", RP_PATH_LENGTH), hr = Fixed("DEF", RP_REF_LENGTH);
    SETUPdll(&nc, hf.data(), hm.data(), hr.data(), &st.ierr, st.herr, RP_FILES_LENGTH, RP_PATH_LENGTH,
             RP_REF_LENGTH, RP_ERROR_LENGTH);
    EXPECT_GT(st.ierr, 0);
}

TEST(Files, LookupIgnoresCaseAndAcceptsBackslashes) {
    std::string path = kBin + "\\FLUIDS\\r134a.FLD";
    // Converts the slashes of the base directory only, as the rest of the path is already written
    // with backslashes. The request then holds no forward slash and has a different case from the
    // "fluids/R134A.fld" used elsewhere.
    std::replace(path.begin(), path.begin() + static_cast<long>(kBin.size()), '/', '\\');
    // Calls SetupFiles directly because SetupPure would put its own forward-slash directory in
    // front.
    ASSERT_EQ(SetupFiles(path), 0);
    double z[RP_MAX_COMPONENTS] = {1.0};
    // The pressure check shows that the file found is really R134A, not merely that some file
    // opened.
    EXPECT_LT(Rel(SatT(273.15, z, 1).value, 292.803), 0.015);
    std::vector<double> zm;
    ASSERT_EQ(SetupMix("r510a", zm), 0);  // the binding's alias spelling
    EXPECT_LT(Rel(SatT(273.15, zm.data(), 1).value, 267.057), 0.015);
}

}  // namespace

namespace {

// The shared library exports exactly the routines the binding resolves by
// name, callable through the header's pointer types.
TEST(SharedLibrary, ExportsTheRoutinesByName) {
    const std::string path = kBin + "/librefprop.so";
    // RTLD_NOW resolves the symbols while loading, and RTLD_LOCAL keeps them from serving other
    // libraries, so the lookups below go through this handle.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Where the shared library cannot be loaded the test is skipped, not failed.
    if (lib == nullptr) GTEST_SKIP() << "librefprop.so not built: " << path;
    for (const char* name : {"SETUPdll", "SETMIXdll", "SETREFdll", "CRITPdll", "WMOLdll", "XMOLEdll", "THERMdll",
                             "TPFLSHdll", "PHFLSHdll", "PSFLSHdll", "PQFLSHdll", "TQFLSHdll", "TDFLSHdll", "TPRHOdll",
                             "SATTdll", "SATPdll", "TRNPRPdll", "SURFTdll"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // A reading routine must not be reachable under this plain name; only the C interface is.
    EXPECT_EQ(dlsym(lib, "ReadFluidFile"), nullptr);
    // dlsym returns an untyped pointer. The cast takes the signature from the header, so the calls
    // below also check that the header's types fit the exported routines.
    auto setup = reinterpret_cast<RP_SETUPdll>(dlsym(lib, "SETUPdll"));
    auto satt = reinterpret_cast<RP_SATTdll>(dlsym(lib, "SATTdll"));
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(satt, nullptr);
    // Starts at -1 so that the 0 expected after the call proves that the routine wrote it.
    int nc = 1, ierr = -1;
    auto hf = Fixed(kBin + "/fluids/R134A.fld", RP_FILES_LENGTH);
    auto hm = Fixed(kBin + "/fluids/hmx.bnc", RP_PATH_LENGTH);
    auto hr = Fixed("DEF", RP_REF_LENGTH);
    char herr[RP_ERROR_LENGTH];
    // The set-up goes through the loaded pointer, because the saturation routine called next must
    // find its fluid in that same library.
    setup(&nc, hf.data(), hm.data(), hr.data(), &ierr, herr, RP_FILES_LENGTH, RP_PATH_LENGTH, RP_REF_LENGTH,
          RP_ERROR_LENGTH);
    ASSERT_EQ(ierr, 0) << herr;
    double T = 273.15, z[RP_MAX_COMPONENTS] = {1.0}, P = 0, Dl = 0, Dv = 0, x[RP_MAX_COMPONENTS], y[RP_MAX_COMPONENTS];
    int kph = 1;
    satt(&T, z, &kph, &P, &Dl, &Dv, x, y, &ierr, herr, RP_ERROR_LENGTH);
    ASSERT_EQ(ierr, 0) << herr;
    EXPECT_LT(Rel(P, 292.803), 0.015);
    // Closed only after the last call, since setup and satt point into the library and are invalid
    // once it is unloaded.
    dlclose(lib);
}

}  // namespace
