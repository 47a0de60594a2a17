// The air-side coefficient: every fin form against the reference script's
// transcription, the dispatch by fin and tube code, the wet ratio written
// into the section, the low-Reynolds hold and the failure rows.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "correlations/AirFriction.h"
#include "correlations/AirHeatTransfer.h"
#include "tests/correlations/AirSideSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using airside::AirTables;
using airside::SampleSection;

// Compares air-side heat transfer and friction results with numbers from a fixture file, with
// per-form functions called directly, and with formulas written out by hand. Fixture rows are
// parsed into records and cases, each case names a section that SampleSection builds, and the
// coefficient is turned back into a j factor before the comparison. ConvCoeffAir also writes the
// wet ratio into the section it receives, and it shares the error log and an argument record with
// later calls. A test therefore has to read those results before calling again, and clear the flag
// before provoking a second failure.
struct ReferenceCase {
    std::string fin;
    std::string record;
    double T, RH, G, j, f;
};

// Geometry of one named section as the fixture states it. It is compared with SampleSection and
// never fed into a correlation.
struct ReferenceRecord {
    std::string name;
    double Do, Dc, Dh, Ls, Ap, Af, Amin;
};

struct ReferenceSet {
    std::vector<ReferenceRecord> records;
    std::vector<ReferenceCase> cases;
};

// The first word of a row decides what it holds, and rows starting with anything else, blank ones
// included, are skipped. A file that cannot be opened gives an empty set, which is why the callers
// assert the counts before they loop.
ReferenceSet ReadReferences()
{
    ReferenceSet set;
    std::ifstream in(miratest::Fixture("correlations/fin_correlations.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string key;
        row >> key;
        if (key == "record") {
            ReferenceRecord r;
            row >> r.name >> r.Do >> r.Dc >> r.Dh >> r.Ls >> r.Ap >> r.Af >> r.Amin;
            set.records.push_back(r);
        } else if (key == "case") {
            ReferenceCase c;
            row >> c.fin >> c.record >> c.T >> c.RH >> c.G >> c.j >> c.f;
            set.cases.push_back(c);
        }
    }
    return set;
}

// Both slit names map to one code because the outside diameter, not the fin code, selects the
// small-tube form.
int FinCodeOf(const std::string& fin)
{
    if (fin == "plain") return FinType::Plain;
    if (fin == "wavy") return FinType::Corrugated;
    if (fin == "slit" || fin == "slit5") return FinType::Slit;
    if (fin == "louver") return FinType::Louvered;
    if (fin == "convex") return FinType::ConvexLouvered;
    if (fin == "smoothwavy") return FinType::SmoothWavy;
    return 0;  // microchannel: the tube code decides
}

// Deviation as a share of b, so b must not be zero. One limit then serves diameters, areas and
// friction factors of very different size.
double Relative(double a, double b) { return std::fabs(a / b - 1.0); }

// Guards the case test below: if a section drifted from the script's geometry, every form using it
// would miss its reference although its formula was right.
TEST(FinReferences, SampleSectionsAreTheScriptsSections)
{
    const ReferenceSet set = ReadReferences();
    // Without the exact count an unreadable fixture would leave the loop empty and the test would
    // pass.
    ASSERT_EQ(set.records.size(), 11u);
    for (const ReferenceRecord& r : set.records) {
        const CoilDimension d = SampleSection(r.name);
        EXPECT_LT(Relative(d.outsideDiameter, r.Do), 1e-12) << r.name;
        // The section stores no collar diameter, so it is rebuilt here: a 0.005 m tube with a
        // 0.0001 m fin gives 0.0052 m.
        EXPECT_LT(Relative(d.outsideDiameter + 2 * d.finThickness, r.Dc), 1e-12) << r.name;
        EXPECT_LT(Relative(d.airHydraulicDiameter, r.Dh), 1e-12) << r.name;
        EXPECT_LT(Relative(d.segmentLength, r.Ls), 1e-12) << r.name;
        EXPECT_LT(Relative(d.primarySurfacePerSegment, r.Ap), 1e-12) << r.name;
        EXPECT_LT(Relative(d.finSurfacePerSegment, r.Af), 1e-12) << r.name;
        EXPECT_LT(Relative(d.minFlowAreaPerSegment, r.Amin), 1e-12) << r.name;
    }
}

TEST_F(AirTables, EveryFinFormMatchesTheIndependentTranscription)
{
    const ReferenceSet set = ReadReferences();
    ASSERT_EQ(set.cases.size(), 60u);
    for (const ReferenceCase& c : set.cases) {
        SCOPED_TRACE(c.fin + " " + c.record + " G=" + std::to_string(c.G));
        CoilDimension d = SampleSection(c.record);
        // The microchannel case keeps the fin code its section came with, since FinCodeOf has no
        // code for that name.
        if (c.fin != "micro") d.finType = FinCodeOf(c.fin);
        const double h = ConvCoeffAir(c.T, c.RH, c.G, d);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        const airside::Film film = airside::FilmAt(c.T, c.RH);
        double j = 0.0;
        if (c.fin == "smoothwavy") {
            // This form is based on a length of twice the gap between fins, so j is the Nusselt
            // number h D / k divided by the cube root of Pr.
            const double D = 2.0 * (d.finPitch - d.finThickness);
            j = h * D / film.k / std::cbrt(film.Pr);
        } else if (c.fin == "slit5") {
            const double v = AirSpecVolumeAtPatm(c.T);
            // The flux is raised by the ratio of frontal area to minimum flow area. The volume v
            // cancels in the next step, so j equals the usual Colburn factor divided by that
            // ratio.
            const double u = d.segmentLength * d.transversePitch / d.minFlowAreaPerSegment * c.G * v;
            // The exponent is exactly 2/3 here, while ColburnOf uses 0.666667. At a Pr near 0.7
            // the two differ by about 1e-7 in j, far more than the 1e-9 allowed below.
            j = h * std::pow(film.Pr, 2.0 / 3.0) * v / (u * film.cp);
        } else {
            j = airside::ColburnOf(h, c.T, c.RH, c.G);
        }
        EXPECT_LT(Relative(j, c.j), 1e-9) << j << " vs " << c.j;
        const double f = FricAir(c.T, c.RH, c.G, d);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        EXPECT_LT(Relative(f, c.f), 1e-9) << f << " vs " << c.f;
    }
}

// Fin codes that share a form, and codes without one.
TEST_F(AirTables, DispatchByFinCode)
{
    CoilDimension d = SampleSection("L38");
    // Captures the section by reference, so the code stays set and the wet ratio of the last call
    // can be read from d afterwards.
    const auto h = [&](int fin) {
        d.finType = fin;
        return ConvCoeffAir(20.0, 0.5, 3.0, d);
    };
    const auto f = [&](int fin) {
        d.finType = fin;
        return FricAir(20.0, 0.5, 3.0, d);
    };
    // Exact equality is intended: codes that share a form run the same arithmetic on the same
    // inputs.
    EXPECT_EQ(h(205), h(1));
    EXPECT_EQ(h(7), h(2));
    EXPECT_EQ(f(7), f(2));
    EXPECT_NE(h(1), h(2));
    // Codes without a form are not errors. They return the fixed values 86.0 and 1e-10, with a wet
    // ratio of 1.0.
    for (int code : {202, 0, 99, 200, 201, 206}) {
        EXPECT_EQ(h(code), 86.0) << code;
        EXPECT_EQ(d.wetCoefficientRatio, 1.0) << code;
        EXPECT_EQ(f(code), 1e-10) << code;
    }
    // Code 205 shares the plain form for heat transfer only; for friction it falls to the fixed
    // value.
    EXPECT_EQ(f(205), 1e-10);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // The instance keeps the last result.
    h(4);
    // The call just before has already stored this coefficient, so the comparison holds whichever
    // argument is evaluated first.
    EXPECT_EQ(ConvCoeffAirGeometry.coefficient, h(4));
    EXPECT_EQ(ConvCoeffAirGeometry.finType, 4);
}

TEST_F(AirTables, MicrochannelIgnoresFinCodeAndGeometry)
{
    CoilDimension a = SampleSection("MC");
    CoilDimension b = SampleSection("L38");
    // A finned-tube section relabelled by its tube code alone, with all its other dimensions left
    // different from a's. Equal results then prove that neither they nor the fin code are read.
    b.tubeType = TubeType::Microchannel;
    b.finType = 202;
    a.finType = 3;
    const double ha = ConvCoeffAir(25.0, 0.4, 4.0, a);
    EXPECT_EQ(ha, ConvCoeffAir(25.0, 0.4, 4.0, b));
    EXPECT_EQ(b.wetCoefficientRatio, 1.0);
    // The humidities differ on purpose: the friction of this form does not depend on them.
    EXPECT_EQ(FricAir(25.0, 0.4, 4.0, a), FricAir(25.0, 0.9, 4.0, b));
    const double T = 25.0;
    EXPECT_EQ(FricAir(25.0, 0.4, 4.0, a), FricAir_MicrochannelLouvered(4.0, &T));
    // Rules out a constant result, which would satisfy the equalities above as well.
    EXPECT_NE(ha, ConvCoeffAir(25.0, 0.4, 5.0, a));
}

TEST_F(AirTables, SmallTubeSlitFormUpTo55mm)
{
    // 0.0055 m itself takes the small-tube form.
    CoilDimension d = SampleSection("S5");
    d.finType = FinType::Slit;
    // Built once from the section. Only the diameter changes afterwards, so the other fields of g
    // keep matching those of d.
    FinGeometry g = MakeFinGeometry(20.0, 0.5, d);
    for (double Do : {0.005, 0.0055}) {
        // Both copies of the diameter must move together: the dispatcher reads the one in d, the
        // direct form the one in g.
        d.outsideDiameter = g.Do = Do;
        EXPECT_EQ(ConvCoeffAir(20.0, 0.5, 2.0, d), ConvCoeffAir_Slit_5mm(2.0, g)) << Do;
        EXPECT_EQ(FricAir(20.0, 0.5, 2.0, d), FricAir_Slit_5mm(2.0, g)) << Do;
    }
    // Just past the limit the ordinary slit form takes over.
    d.outsideDiameter = g.Do = 0.0056;
    EXPECT_EQ(ConvCoeffAir(20.0, 0.5, 2.0, d), ConvCoeffAir_Slit(2.0, g));
    EXPECT_EQ(FricAir(20.0, 0.5, 2.0, d), FricAir_Slit(2.0, g));
}

TEST_F(AirTables, ClearOverrideFlagIgnoresOverrideDimensions)
{
    for (const char* name : {"L38_wavy_ovr", "L38_louver_ovr", "L38_slit_ovr", "S5_ovr"}) {
        for (int fin : {2, 3, 4}) {
            CoilDimension overridden = SampleSection(name);
            overridden.finType = fin;
            // Three copies isolate the flag: overridden has flag and numbers, plain keeps the
            // numbers with the flag cleared, and bare has neither. If plain and bare agree, the
            // leftover numbers were not used.
            CoilDimension plain = overridden;
            plain.finOverride = 0;
            CoilDimension bare = plain;
            for (double& v : bare.overrideFin) v = 0.0;
            EXPECT_EQ(ConvCoeffAir(20.0, 0.5, 2.0, plain), ConvCoeffAir(20.0, 0.5, 2.0, bare)) << name << fin;
            EXPECT_EQ(FricAir(20.0, 0.5, 2.0, plain), FricAir(20.0, 0.5, 2.0, bare)) << name << fin;
        }
    }
    // Set, it acts (the reference cases check by how much).
    CoilDimension d = SampleSection("L38_louver_ovr");
    // Same numbers with only the flag cleared, so a difference in h can come from nothing else.
    CoilDimension e = d;
    e.finOverride = 0;
    EXPECT_NE(ConvCoeffAir(20.0, 0.5, 2.0, d), ConvCoeffAir(20.0, 0.5, 2.0, e));
}

// The wet ratio in the record after each kind of call.
TEST_F(AirTables, WetRatioWrittenIntoTheSection)
{
    // ownRatio is true where the form computes a wet ratio of its own and false where the section
    // must receive 1.0. Fin code 3 appears with both values, because the S5 tube is small enough
    // for the other slit form.
    struct Case {
        const char* record;
        int tube, fin;
        bool ownRatio;
    };
    const Case cases[] = {
        {"L38", 0, 1, true},  {"L38", 0, 205, true}, {"L38", 0, 2, true},   {"L38", 0, 3, true},
        {"L38", 0, 4, true},  {"L38", 0, 5, true},   {"L38", 0, 6, false},  {"S5", 0, 3, false},
        {"L38", 0, 202, false}, {"L38", 0, 99, false}, {"MC", -11, 4, false},
    };
    for (const Case& c : cases) {
        CoilDimension d = SampleSection(c.record);
        d.tubeType = c.tube;
        d.finType = c.fin;
        // An impossible value, so a call that forgot to write the ratio would fail both branches
        // below.
        d.wetCoefficientRatio = -5.0;
        ConvCoeffAir(15.0, 0.8, 2.0, d);
        if (c.ownRatio) {
            EXPECT_GT(d.wetCoefficientRatio, 0.3) << c.fin;
            EXPECT_NE(d.wetCoefficientRatio, 1.0) << c.fin;
        } else {
            EXPECT_EQ(d.wetCoefficientRatio, 1.0) << c.record << c.fin;
        }
        EXPECT_EQ(d.wetCoefficientRatio, ConvCoeffAirGeometry.wetCoefficientRatio);
    }
    // A failure leaves 1.0 as well.
    CoilDimension d = SampleSection("L38");
    d.finType = FinType::Louvered;
    d.wetCoefficientRatio = -5.0;
    // Zero flux makes the form fail with -1, yet the -5.0 must still be replaced, so a caller
    // never reads a stale ratio.
    EXPECT_EQ(ConvCoeffAir(15.0, 0.8, 0.0, d), -1.0);
    EXPECT_EQ(d.wetCoefficientRatio, 1.0);
}

// The plain-fin wet ratio by hand at one point.
TEST_F(AirTables, PlainWetRatioByHand)
{
    CoilDimension d = SampleSection("L38");
    d.finType = FinType::Plain;
    const double G = 3.0;
    // Called for its side effect: the ratio under test is the one it leaves in d.
    ConvCoeffAir(20.0, 0.5, G, d);
    const double Dc = d.outsideDiameter + 2 * d.finThickness;
    // Based on the collar diameter and the linear viscosity fit at the same 20 C, as the form
    // does; another length or viscosity would break the 1e-12 match.
    const double Re = G * Dc / AirViscosityLinear(20.0);
    const double Fp = d.finPitch;
    const double expected = 0.968 * std::pow(Re, 0.0172 * Dc / Fp + 0.0176 * std::log(Re) - 0.213) *
                            std::pow(Fp / Dc, 0.551 - 2.63 * Fp / Dc - 0.012 * 2.0);
    EXPECT_NEAR(d.wetCoefficientRatio / expected, 1.0, 1e-12);
}

TEST_F(AirTables, PlainFormSwitchesAboveOneRow)
{
    // 1.5 rows take the multi-row form; it continues smoothly from 1 row.
    miratest::FinTubeInputs in;
    in.finType = FinType::Plain;
    in.rows = 1.0;
    CoilDimension one = miratest::FinTubeSection(in);
    in.rows = 1.5;
    CoilDimension oneAndHalf = miratest::FinTubeSection(in);
    const double G = 2.5;
    // Taking the diameters from the one-row section is fine, since the two sections were built
    // from inputs that differ in the row count only.
    const double Re = G * (one.outsideDiameter + 2 * one.finThickness) / AirViscosityLinear(20.0);
    FinGeometry g = MakeFinGeometry(20.0, 0.5, oneAndHalf);
    const double L = std::log(Re), N = 1.5;
    const double Dc = g.Do + 2 * g.tf;
    // The exponents P3 to P6 are written out with N = 1.5. A form that rounded the row count, or
    // still used the one-row expression, would miss j by far more than 1e-9.
    const double P3 = -0.361 - 0.042 * N / L + 0.1581 * std::log(N * std::pow(g.Fp / Dc, 0.41));
    const double P4 = -1.224 - 0.076 * std::pow(g.Pl / g.Dh, 1.42) / L;
    const double P5 = -0.083 + 0.058 * N / L;
    const double P6 = -5.735 + 1.211 * std::log(Re / N);
    const double j = 0.086 * std::pow(Re, P3) * std::pow(N, P4) * std::pow(g.Fp / Dc, P5) *
                     std::pow(g.Fp / g.Dh, P6) * std::pow(g.Fp / g.Pt, -0.93);
    EXPECT_NEAR(airside::ColburnOf(ConvCoeffAir(20.0, 0.5, G, oneAndHalf), 20.0, 0.5, G) / j, 1.0, 1e-9);
    EXPECT_GT(ConvCoeffAir(20.0, 0.5, G, one), 0.0);
}

// Every fin and tube code over Re 1 .. 1e5: finite and positive, with j and f
// held below Re = 100.
TEST_F(AirTables, FiniteAndPositiveFromRe1To1e5)
{
    // Some fin codes appear with several sections, because row count or tube diameter can lead to
    // a different expression under the same code.
    const struct {
        const char* record;
        int tube, fin;
    } sections[] = {{"L38", 0, 1}, {"L38_1row", 0, 1}, {"L38", 0, 2}, {"L58", 0, 2}, {"L38", 0, 3},
                    {"L38_1row", 0, 3}, {"S5", 0, 3}, {"S5_2row", 0, 3}, {"L38", 0, 4}, {"L38_1row", 0, 4},
                    {"L38", 0, 5}, {"L38", 0, 6}, {"L38", 0, 7}, {"L38", 0, 205}, {"L38", 0, 202},
                    {"MC", -11, 4}};
    const double mu = AirViscosityLinear(20.0);
    for (const auto& s : sections) {
        CoilDimension d = SampleSection(s.record);
        d.tubeType = s.tube;
        d.finType = s.fin;
        const double Dc = d.outsideDiameter + 2 * d.finThickness;
        // Steps of half a decade, giving eleven points from 1 to 1e5. The limit lies slightly
        // above 1e5 so that accumulated rounding cannot drop the last one.
        for (double Re = 1.0; Re <= 1.0001e5; Re *= std::sqrt(10.0)) {
            // Re = G Dc / mu solved for G. For forms based on another length this only sets the
            // flux, not their own Reynolds number.
            const double G = Re * mu / Dc;
            const double h = ConvCoeffAir(20.0, 0.5, G, d);
            const double f = FricAir(20.0, 0.5, G, d);
            EXPECT_TRUE(std::isfinite(h) && h > 0.0) << s.record << " " << s.fin << " Re=" << Re << " h=" << h;
            EXPECT_TRUE(std::isfinite(f) && f > 0.0) << s.record << " " << s.fin << " Re=" << Re << " f=" << f;
            EXPECT_TRUE(std::isfinite(d.wetCoefficientRatio) && d.wetCoefficientRatio > 0.0);
            ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        }
    }
}

TEST_F(AirTables, BelowRe100TheFormIsHeldAtRe100)
{
    const double mu = AirViscosityLinear(20.0);
    for (int fin : {1, 2, 3, 4, 5, 6}) {
        CoilDimension d = SampleSection(fin == 3 ? "L38_1row" : "L38");
        d.finType = fin;
        // Reynolds number of the form: the collar diameter, or the fin gap.
        const double length = fin == 6 ? 2 * (d.finPitch - d.finThickness) : d.outsideDiameter + 2 * d.finThickness;
        const double G100 = 100.0 * mu / length;
        // The values at Re = 100 are taken first and the ratio is copied out, since each later
        // call overwrites it in d.
        const double h100 = ConvCoeffAir(20.0, 0.5, G100, d);
        const double wet100 = d.wetCoefficientRatio;
        for (double share : {0.5, 0.1, 0.01}) {
            // With j held, h stays proportional to G: at a share of 0.1 the Reynolds number is 10
            // and h is a tenth of h100. The wet ratio does not scale; it keeps its value.
            EXPECT_NEAR(ConvCoeffAir(20.0, 0.5, share * G100, d) / (share * h100), 1.0, 1e-12) << fin;
            EXPECT_NEAR(d.wetCoefficientRatio / wet100, 1.0, 1e-12) << fin;
        }
        if (fin != 6) {
            const double f100 = FricAir(20.0, 0.5, G100, d);
            EXPECT_NEAR(FricAir(20.0, 0.5, 0.3 * G100, d) / f100, 1.0, 1e-12) << fin;
        }
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
}

// The louvered friction's (ln Re - 4)^-1.093 has a negative base below
// Re = e^4 (about 55): it is held at its Re = 100 value, not NaN.
TEST_F(AirTables, LouveredFrictionBelowRe55IsHeldNotNaN)
{
    CoilDimension d = SampleSection("L38");
    d.finType = FinType::Louvered;
    const double mu = AirViscosityLinear(20.0);
    const double Dc = d.outsideDiameter + 2 * d.finThickness;
    // At Re = 40, ln Re is about 3.69, so the base would be -0.31 and a fractional power of it
    // NaN. At Re = 100 the base is about 0.61.
    const double f = FricAir(20.0, 0.5, 40.0 * mu / Dc, d);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_NEAR(f / FricAir(20.0, 0.5, 100.0 * mu / Dc, d), 1.0, 1e-12);
}

// One row per form: the section and fin code that reach it, and the location text expected at the
// front of its error message.
struct FailureCase {
    const char* name;
    int fin;
    const char* record;
    const char* location;
};

// GoogleTest finds this overload by its name and prints the case name in messages instead of raw
// bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface is combined with the fixture, because TestWithParam would bring in a second
// Test base.
class AirSideFailure : public airside::AirTables, public ::testing::WithParamInterface<FailureCase> {};

// A zero mass flux: "Re<= 0.0"; a flag already set: "mu" (the small-tube
// slit form: "specVol", and it has no Reynolds check of its own).
TEST_P(AirSideFailure, RowsUnderTheFormsName)
{
    const FailureCase& c = GetParam();
    CoilDimension d = SampleSection(c.record);
    d.finType = c.fin;
    const std::string small = "ConvCoeffAir_Slit_5mm";
    // One side is a std::string, so this compares the text and not the pointers.
    if (c.location != small) {
        EXPECT_EQ(ConvCoeffAir(20.0, 0.5, 0.0, d), -1.0);
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
        EXPECT_EQ(HXErrLog.GetText(), std::string(c.location) + ".Re<= 0.0");
        // The flag must be down again, or the text checked at the end would start with this first
        // failure and not with the caller's.
        HXErrLog.ClearError("test", "");
    } else {
        // At zero flux this form returns plain 0 and raises nothing.
        EXPECT_EQ(ConvCoeffAir(20.0, 0.5, 0.0, d), 0.0);
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
    // The flux below is valid, so the -1 can only come from the flag raised here. The form appends
    // its own location after a plus sign, as in caller.earlier+ConvCoeffAir_Plain.mu.
    HXErrLog.RaiseError("caller", "earlier");
    d.wetCoefficientRatio = 0.0;
    EXPECT_EQ(ConvCoeffAir(20.0, 0.5, 2.0, d), -1.0);
    EXPECT_EQ(d.wetCoefficientRatio, 1.0);
    EXPECT_EQ(HXErrLog.GetText(),
              std::string("caller.earlier+") + c.location + (c.location == small ? ".specVol" : ".mu"));
}

// The two slit rows share code 3 and are told apart by their sections, while the microchannel row
// reports under the louvered name. The names become part of the test names, so they must be unique
// and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Forms, AirSideFailure,
    ::testing::Values(FailureCase{"Plain", 1, "L38", "ConvCoeffAir_Plain"},
                      FailureCase{"Corrugated", 2, "L38", "ConvCoeffAir_Corrugated"},
                      FailureCase{"Slit", 3, "L38", "ConvCoeffAir_Slit"},
                      FailureCase{"Slit5mm", 3, "S5", "ConvCoeffAir_Slit_5mm"},
                      FailureCase{"Louvered", 4, "L38", "ConvCoeffAir_Louvered"},
                      FailureCase{"ConvexLouvered", 5, "L38", "ConvCoeffAir_ConvexLouvered"},
                      FailureCase{"SmoothWavy", 6, "L38", "ConvCoeffAir_SmoothWavy"},
                      FailureCase{"Microchannel", 4, "MC", "ConvCoeffAir_Louvered"}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST_F(AirTables, UnlistedCodeIsNoFailureEvenWithTheFlagSet)
{
    CoilDimension d = SampleSection("L38");
    d.finType = 202;
    HXErrLog.RaiseError("caller", "earlier");
    // The fixed value is returned without consulting the flag, and the log text stays exactly as
    // the caller left it.
    EXPECT_EQ(ConvCoeffAir(20.0, 0.5, 2.0, d), 86.0);
    EXPECT_EQ(FricAir(20.0, 0.5, 2.0, d), 1e-10);
    EXPECT_EQ(HXErrLog.GetText(), "caller.earlier");
}

TEST_F(AirTables, GeometryOutsideEveryFitIsRefused)
{
    // A zero fin pitch makes the forms' ratios infinite.
    CoilDimension d = SampleSection("L38");
    d.finType = FinType::Louvered;
    d.finPitch = 0.0;
    EXPECT_EQ(ConvCoeffAir(20.0, 0.5, 2.0, d), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_EQ(d.wetCoefficientRatio, 1.0);
    // Cleared so that the flag checked after the friction call is the one that call raised.
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(FricAir(20.0, 0.5, 2.0, d), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

TEST_F(AirTables, ProgramResetClearsBothArgumentRecords)
{
    CoilDimension d = SampleSection("L38");
    d.finType = FinType::Louvered;
    ConvCoeffAir(20.0, 0.5, 2.0, d);
    FricAir(20.0, 0.5, 2.0, d);
    // Both records must hold something first, otherwise the zeros after the reset would prove
    // nothing.
    ASSERT_GT(ConvCoeffAirGeometry.coefficient, 0.0);
    ASSERT_EQ(FricAirGeometry.finType, FinType::Louvered);
    ResetProgramState();
    EXPECT_EQ(ConvCoeffAirGeometry.coefficient, 0.0);
    EXPECT_EQ(ConvCoeffAirGeometry.finType, 0);
    EXPECT_EQ(FricAirGeometry.finType, 0);
    EXPECT_EQ(FricAirGeometry.Do, 0.0);
}

// Needs no moist-air tables: the viscosity is the linear fit written out, 1.8181e-5 at 20 C, which
// gives a Re of about 1650.
TEST(AirHeatTransfer, PowerLawsAndTheEmptyEntry)
{
    const double T = 20.0, G = 3.0, D = 0.01;
    const double Re = G * D / (4.7e-8 * T + 1.7241e-5);
    const double Gi = G * 7937.0 * 0.0929;
    EXPECT_NEAR(ConvCoeffAir_PowerLaw1(T, G, D), 5.678 * 0.021147 * Gi * std::pow(Re, -0.2), 1e-9);
    EXPECT_NEAR(ConvCoeffAir_PowerLaw2(T, G, D), 5.678 * 0.01693875 * Gi * std::pow(Re, -0.2012), 1e-9);
    EXPECT_NEAR(ConvCoeffAir_PowerLaw3(T, G, D), 5.678 * 0.01784505 * Gi * std::pow(Re, -0.2566), 1e-9);
    FinGeometry g;
    EXPECT_EQ(ConvCoeffAir_None(3.0, g), 0.0);
    EXPECT_EQ(FricAir_None(3.0, g), 0.0);
}

}  // namespace
