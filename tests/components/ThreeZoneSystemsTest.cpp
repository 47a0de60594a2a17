// The three-zone exchangers' system files run as MiraSys runs them, their
// refits settling, and the solution against calculations made here: a
// moving-boundary rating written out from the data set, the two-phase
// closed form, and the subcooler's two parts from the R134a tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "components/hx/SubmergedHX.h"
#include "components/hx/VelkHX.h"
#include "correlations/PipeFriction.h"
#include "network/ComponentFactory.h"
#include "platform/velk/Velk7Rating.h"
#include "properties/fluids/RefrPropBase001.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::SystemRunner;
using T = ThreePhaseHX001;
// The unit selector handed to the property calls in this file.
constexpr int kEnglish = 2;

// Climbs from tests/fixtures/x through fixtures and tests to the root. The name x need not exist,
// since parent_path works on the text of the path alone.
std::filesystem::path SourceRoot()
{
    return miratest::Fixture("x").parent_path().parent_path().parent_path();
}

// The data set of tests/fixtures/components/HPDATA1.DAT.
struct DataSet {
    // These values repeat the data file by hand so that the expected results do not pass through
    // the program's own reader. They also serve the example folder's copy, so a change to either
    // file has to be made here too.
    double uaV = 300, uaTP = 2500, uaL = 400, volume = 0.05, kR = 1e-5, kF = 5e-7;
    double cpV = 0.27, cpL = 0.36, hfg = 68, rhoV = 3.0, rhoL = 72.0, cpF = 1.0;
};

struct Rated {
    double q = 0, charge = 0, tOut = 0, dp = 0;
};

// Counter-flow effectiveness of a single-phase zone.
double Eps(double ntu, double cr)
{
    // Without a capacity ratio the general form reduces to this one. At a ratio of 1 the general
    // form is 0 / 0, and its limit ntu / (1 + ntu) is used instead; an ntu of 1 then gives 0.5.
    if (cr < 1e-9) return 1.0 - std::exp(-ntu);
    if (std::fabs(cr - 1.0) < 1e-9) return ntu / (1.0 + ntu);
    return (1.0 - std::exp(-ntu * (1.0 - cr))) / (1.0 - cr * std::exp(-ntu * (1.0 - cr)));
}

// The moving-boundary condenser of the data set: vapour zone sized to
// desuperheat (its fraction found by halving), the two-phase zone linear in
// its fraction at Cr = 0, the liquid zone on what is left.
Rated MovingBoundary(const DataSet& d, double m, double tIn, double ts, double tf, double mf)
{
    const double cf = mf * d.cpF;
    // Heat of a zone with area fraction a. The fluid is split between the zones by area, so the
    // zone sees a times its capacity and a times the full conductance. The fraction must be above
    // zero, or the ratios divide by zero.
    const auto zone = [&](double a, double ua, double cr, double dT) {
        const double c = a * cf;
        return Eps(a * ua / std::min(c, cr), std::min(c, cr) / std::max(c, cr)) * std::min(c, cr) * dT;
    };
    const double crV = m * d.cpV, crL = m * d.cpL;
    // Heat needed to bring the vapour down to saturation; an inlet at or below saturation needs
    // none and gets no vapour zone.
    const double needV = tIn > ts ? crV * (tIn - ts) : 0.0;
    double lo = 0.0, hi = 1.0;
    if (needV > 0.0) {
        // The zone's heat grows with its fraction, so the half holding the answer follows from one
        // comparison. The conditional picks which bound takes the midpoint, and a hundred halvings
        // go beyond double precision.
        for (int i = 0; i < 100; ++i) ((zone(0.5 * (lo + hi), d.uaV, crV, tIn - tf) < needV) ? lo : hi) = 0.5 * (lo + hi);
    } else {
        hi = 0.0;
    }
    const double aV = hi;
    // Two-phase heat if the zone had the whole area. With UA 2500 and a capacity of 2000 it is
    // 2000 (1 - exp(-1.25)), about 1427 for each degree between ts and tf.
    const double perArea = cf * (1.0 - std::exp(-d.uaTP / cf)) * (ts - tf);
    // The zone takes the area needed to condense the whole flow, or what the vapour left if that
    // is less. In the second case the liquid fraction below comes out exactly zero, which the
    // tests on aL rely on.
    const double aTP = std::min(1.0 - aV, m * d.hfg / perArea);
    const double qTP = aTP * perArea;
    const double aL = 1.0 - aV - aTP;
    const double qL = aL > 0.0 ? zone(aL, d.uaL, crL, ts - tf) : 0.0;
    const double xEnd = aL > 0.0 ? 0.0 : 1.0 - qTP / (m * d.hfg);
    // Mean of the inlet quality 1 and the exit quality. With complete condensing it is 0.5, and
    // the mixture density becomes 1 / (0.5 / 3 + 0.5 / 72) = 5.76.
    const double xm = 0.5 * (1.0 + xEnd);
    Rated r;
    r.q = needV + qTP + qL;
    r.tOut = tf + r.q / cf;
    r.charge = d.volume * (aV * d.rhoV + aTP / (xm / d.rhoV + (1.0 - xm) / d.rhoL) + aL * d.rhoL);
    r.dp = d.kR * m * m;
    return r;
}

// Members are destroyed in reverse order, so the runner goes before its working directory. The
// tests read SysErrLog.htm by relative name while this object lives.
struct Solved {
    miratest::ScopedWorkDir dir;
    SystemRunner runner;
    comptest::SystemRun run;
};

// Runs a system file from the fixtures, or the given text in its place; file is not looked at when
// text is given. The result is returned whether or not the run succeeded, so callers check Built
// and Status themselves.
std::unique_ptr<Solved> RunFixture(const std::string& file, const std::string& text = "")
{
    auto s = std::make_unique<Solved>();
    const auto fixtures = miratest::Fixture("components");
    if (text.empty()) {
        std::filesystem::copy_file(fixtures / file, s->dir.Path() / "system.sys");
    } else {
        miratest::WriteFile(s->dir.Path() / "system.sys", text);
    }
    std::filesystem::copy_file(fixtures / "HPDATA1.DAT", s->dir.Path() / "HPDATA1.DAT");
    comptest::WriteControlFile("system.sys", "R134a");
    // Several systems run in one test process, so the reset comes before each run.
    VELK7RESET();
    s->run = s->runner.Run();
    return s;
}

double V(SystemRunner& s, int index) { return s.Value(0, index); }

// The fluid object is reached through the runner's network, so the reference must not outlive the
// runner.
RefrPropBase001& R134a(SystemRunner& s)
{
    return *s.Network().GetComponent(0)->GetFluidObject(0);
}

TEST(ThreeZoneSystems, HeadersNameTheirFilesAndTheFactoryMakesThem)
{
    struct Case {
        const char* cls;
        int type;
        const char* header;
        const char* file;
    };
    for (const Case c : {Case{"Velk6HX001", 15, "VelkHX.h", "Velk6HX001.sys"},
                         Case{"Velk7HX001", 37, "VelkHX.h", "Velk7HX001.sys"},
                         Case{"SubmergedHX001", 32, "SubmergedHX.h", "SubmergedHX001.sys"}}) {
        // Reads the header as text: its comments have to name the system file and give the type
        // number in the form "Class (type N)", so rewording them can break this test.
        const std::string text = miratest::ReadFile(SourceRoot() / "components" / "hx" / c.header);
        EXPECT_NE(text.find(std::string("tests/fixtures/components/") + c.file), std::string::npos) << c.cls;
        EXPECT_NE(text.find(std::string(c.cls) + " (type " + std::to_string(c.type) + ")"), std::string::npos);
        ASSERT_NE(FindComponentType(c.type), nullptr);
        EXPECT_STREQ(FindComponentType(c.type)->ClassName, c.cls);
    }
    // Type 14 may be unknown or listed without a Create function. The null test comes first so
    // that the pointer is not followed when there is no entry.
    EXPECT_EQ(FindComponentType(14) == nullptr || FindComponentType(14)->Create == nullptr, true)
        << "only the derived classes are made";
}

TEST(ThreeZoneSystems, Velk7CondenserMeetsTheMovingBoundaryRating)
{
    auto s = RunFixture("Velk7HX001.sys");
    ASSERT_EQ(s->run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s->run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->run.Recorded.Passed()) << s->run.Recorded.message;
    EXPECT_LT(s->run.WorstResidual, 0.1) << "heat rows of tens of thousands of Btu/h";
    SystemRunner& r = s->runner;
    const double ts = V(r, T::TSIN);
    EXPECT_NEAR(ts, R134a(r).PXtoT("R134a", 150.0, 1.0, kEnglish, -1.0, -1), 1e-4);
    const double tIn = R134a(r).PHtoT("R134a", 150.0, 195.0, kEnglish, -1.0, -1);
    ASSERT_GT(tIn, ts + 10.0) << "a superheated inlet";
    // The flow of 400, fluid inlet of 70 and fluid flow of 2000 repeat the inputs of the system
    // file, as do the 150 and 195 above.
    const Rated m = MovingBoundary(DataSet{}, 400.0, tIn, ts, 70.0, 2000.0);
    // The refit settles once the rated heat moves by less than 0.2 %.
    EXPECT_NEAR(V(r, T::Q_TOT), m.q, 2e-3 * m.q);
    // The tolerance is taken on the temperature rise, not on the temperature itself, which would
    // make it far looser.
    EXPECT_NEAR(V(r, T::TO_FLD), m.tOut, 2e-3 * (m.tOut - 70.0));
    EXPECT_NEAR(V(r, T::CHARGE), m.charge, 5e-3 * m.charge);
    EXPECT_NEAR(V(r, T::DP_R), m.dp, 1e-6);
    EXPECT_NEAR(V(r, T::A_V) + V(r, T::A_TP) + V(r, T::A_L), 1.0, 1e-6);
    EXPECT_NEAR(V(r, T::Q_TOT), 400.0 * (195.0 - V(r, T::HOUT)), 1e-3 * m.q) << "refrigerant side closes";
    EXPECT_DOUBLE_EQ(V(r, T::SHR), 1.0);
}

// Saturated vapour that stays two-phase over the whole area: the closed
// form C (1 - exp(-UA / C)) (Ts - Tfi).
TEST(ThreeZoneSystems, SaturatedVapourThatStaysTwoPhaseMeetsTheClosedForm)
{
    // The first run serves only to get the saturated vapour enthalpy from the property tables. Its
    // block ends before the second run, so its working directory is gone by then.
    double hv = 0.0;
    {
        auto probe = RunFixture("Velk7HX001.sys");
        ASSERT_EQ(probe->run.Built, 0);
        hv = R134a(probe->runner).PXtoH("R134a", 150.0, 1.0, kEnglish, -1.0, -1);
    }
    std::string text = miratest::ReadFile(miratest::Fixture("components/Velk7HX001.sys"));
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        // A failed assertion leaves the lambda, not the test, which goes on with the text
        // unchanged but is already marked as failed.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("HIN\t0\ty\t195", "HIN\t0\ty\t" + std::to_string(hv));
    // At a flow of 400 the latent heat is 27200, which about 19 degrees of difference would remove
    // over the whole area. At 1000 it is 68000 and would take nearly 48 degrees, so vapour remains
    // at the exit.
    replace("MR\t0\ty\t400", "MR\t0\ty\t1000");
    auto s = RunFixture("", text);
    ASSERT_EQ(s->run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->run.Recorded.Passed()) << s->run.Recorded.message;
    SystemRunner& r = s->runner;
    const double ts = V(r, T::TSIN);
    const double c = 2000.0 * 1.0;
    const double q = c * (1.0 - std::exp(-2500.0 / c)) * (ts - 70.0);
    ASSERT_LT(q, 1000.0 * 68.0) << "the vapour does not all condense";
    EXPECT_NEAR(V(r, T::Q_TOT), q, 3e-3 * q);
    EXPECT_NEAR(V(r, T::A_TP), 1.0, 2e-3);
    EXPECT_NEAR(V(r, T::TO_FLD), 70.0 + q / c, 3e-3 * q / c);
}

TEST(ThreeZoneSystems, Velk6BuildsAndItsRefitFailsWithARow)
{
    auto s = RunFixture("Velk6HX001.sys");
    ASSERT_EQ(s->run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    // Building succeeds and the failure comes at run time, with a message that names the cause.
    EXPECT_EQ(s->run.Status, "F");
    EXPECT_NE(miratest::ReadFile("SysErrLog.htm").find("no rating routine"), std::string::npos);
}

// The subcooler's two parts worked from the R134a tables at its solved
// inlet state (pressure p, enthalpy hin, flow mr, water tw): the condensing
// length, then the liquid subcooled towards the water by exp(-NTU).
struct Parts {
    // Heats are for both circuits together; the condensing length and pressure drop are for one.
    double qtp = 0, ql = 0, ltp = 0, dp = 0, t2 = 0;
};

Parts SubcoolerParts(SystemRunner& r, int c, double p, double hin, double mr, double tw)
{
    RefrPropBase001& f = *r.Network().GetComponent(c)->GetFluidObject(0);
    auto* hx = dynamic_cast<SubmergedHX001*>(r.Network().GetComponent(c));
    // An EXPECT with an explicit return, because the ASSERT macros can be used only in functions
    // returning void.
    EXPECT_NE(hx, nullptr);
    Parts out;
    if (hx == nullptr) return out;
    // The flow divides evenly over two circuits. Everything per tube uses mc, and the heats are
    // multiplied by 2 at the end.
    const double pi = 3.1415926, id = 0.03, od = 0.035, length = 30.0, mc = mr / 2.0;
    double vl, vv, hl, hfg, hvap, mul, muv, kl, kv, cpl, cpv;
    EXPECT_EQ(f.PtoSatProps("R134a", p, vl, vv, hl, hfg, hvap, kEnglish, -1.0), 0);
    EXPECT_EQ(f.PtoSatTransport("R134a", p, mul, muv, kl, kv, cpl, cpv, kEnglish, -1.0), 0);
    const double x = (hin - hl) / hfg;
    EXPECT_GT(x, 0.05) << "the case condenses";
    const double tIn = f.PXtoT("R134a", p, x, kEnglish, -1.0, -1);
    const double tsIn = f.PXtoT("R134a", p, 1.0, kEnglish, -1.0, -1);
    const double pout = r.Value(c, T::POUT);
    // Asked for at quality 1, which for a pure fluid is the same temperature as the bubble point.
    const double tBubble = f.PXtoT("R134a", pout, 1.0, kEnglish, -1.0, -1);
    const double g = mc / (pi * id * id / 4.0);
    // Condensing coefficient inside the tube, with the Reynolds number raised by the square root
    // of the vapour-to-liquid volume ratio. The last factor needs the saturation temperature above
    // the water's.
    const double hi = 0.1 * (kl / id) * std::pow(g * id / mul * std::sqrt(vv / vl), 0.667) *
                      std::pow(cpl * mul / kl, 0.3333) * std::pow(hfg / (cpl * (tsIn - tw)), 0.1667);
    // Inside and outside resistances in series, referred to the inside area; the outside one is
    // scaled by id / od. The tube wall adds no resistance here.
    const double u = 1.0 / (1.0 / hi + id / (od * hx->NaturalConvectionH(tIn, tw)));
    // The length at which the tube has given off the latent heat hfg * x of its flow at a constant
    // temperature difference.
    out.ltp = hfg * mc * x / ((tsIn - tw) * pi * id * u);
    EXPECT_LT(out.ltp, length);
    out.qtp = (hin - hl) * mc * 2.0;
    // The liquid part starts at the bubble temperature at the exit; its
    // outside coefficient at the wall reference of the solved SPEC_EXT.
    const double t1 = tBubble;
    const double subcooling = r.Value(c, T::SPEC_EXT);
    // The mean of the bubble temperature and the subcooled exit: 10 degrees of subcooling put it 5
    // below the bubble temperature. Without subcooling the bubble temperature itself is used.
    const double tRef = subcooling > 0.0 ? (tBubble + t1 - subcooling) / 2.0 : tBubble;
    double mu, k, cp;
    EXPECT_EQ(f.TtoSatLiqTransport("R134a", t1, mu, k, cp, kEnglish, -1.0), 0);
    const double hiL = 0.023 * std::pow(g * id / mu, 0.8) * std::pow(cp * mu / k, 0.333) * k / id;
    const double uL = 1.0 / (1.0 / hiL + id / (od * hx->NaturalConvectionH(tRef, tw)));
    const double ntu = uL * pi * id * (length - out.ltp) / (cp * mc);
    // The liquid closes in on the water temperature over the length left after condensing. An ntu
    // of 1 covers about 63 % of the difference, and no remaining length leaves t2 at t1.
    out.t2 = tw - std::exp(-ntu) * (tw - t1);
    // Starts from saturated liquid at the inlet pressure, where the condensing part stopped, and
    // ends at the exit pressure, so the two heats join without a gap.
    out.ql = (hl - f.PTtoHliq("R134a", pout, out.t2, kEnglish, -1.0, -1)) * mc * 2.0;
    // The drop is taken over the full tube, a length of 1000 diameters, at the liquid density,
    // with no separate term for the condensing part.
    out.dp = PipeDP_Blasius(id, length / id, mc, 1.0 / vl, mu);
    return out;
}

// Compares a solved subcooler with the hand calculation. The tolerance on both partial heats is a
// share of the total, so a small liquid part is not held to a tighter limit than the refit
// reaches.
void ExpectSubcooler(SystemRunner& r, int c, double p, double hin, double mr, double tw)
{
    const Parts e = SubcoolerParts(r, c, p, hin, mr, tw);
    const double q = e.qtp + e.ql;
    EXPECT_NEAR(r.Value(c, T::Q_TP), e.qtp, 2e-3 * q);
    EXPECT_NEAR(r.Value(c, T::Q_L), e.ql, 2e-3 * q);
    EXPECT_NEAR(r.Value(c, T::Q_TOT), q, 2e-3 * q);
    EXPECT_NEAR(r.Value(c, T::A_TP), e.ltp / 30.0, 2e-3);
    EXPECT_NEAR(r.Value(c, T::DP_R), e.dp, 2e-3 * e.dp);
    EXPECT_GE(e.t2, tw);
    EXPECT_DOUBLE_EQ(r.Value(c, T::TO_FLD), tw + 10.0) << "ten degrees above the water by construction";
}

TEST(ThreeZoneSystems, SubcoolerHeatIsItsCondensingAndSubcoolingParts)
{
    auto s = RunFixture("SubmergedHX001.sys");
    ASSERT_EQ(s->run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s->run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->run.Recorded.Passed()) << s->run.Recorded.message;
    // Pressure, enthalpy, flow and water temperature are the inputs of the fixture's system file.
    ExpectSubcooler(s->runner, 0, 150.0, 118.0, 400.0, 70.0);
}

// The example folder as a user runs it: the condenser leaves two-phase and
// the subcooler finishes the condensing and subcools.
TEST(ThreeZoneExample, CondenserAndSubcoolerMeetTheirIndependentRatings)
{
    miratest::ScopedWorkDir dir;
    const std::filesystem::path example = SourceRoot() / "examples" / "water-cooled-condenser";
    // The example brings its own SystemConfig.dat, so no control file is written here and the run
    // depends on the folder's files as they stand.
    for (const char* f : {"SystemConfig.dat", "system.sys", "HPDATA1.DAT"})
        std::filesystem::copy_file(example / f, dir.Path() / f);
    VELK7RESET();
    SystemRunner r;
    const comptest::SystemRun run = r.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    const double ts = r.Value(0, T::TSIN);
    const double tIn = R134a(r).PHtoT("R134a", 150.0, 195.0, kEnglish, -1.0, -1);
    // The same data set as in the fixture test, but at a flow of 500, where condensing is not
    // complete within the condenser.
    const Rated m = MovingBoundary(DataSet{}, 500.0, tIn, ts, 70.0, 2000.0);
    EXPECT_NEAR(r.Value(0, T::Q_TOT), m.q, 2e-3 * m.q);
    EXPECT_NEAR(r.Value(0, T::TO_FLD), m.tOut, 2e-3 * (m.tOut - 70.0));
    EXPECT_NEAR(r.Value(0, T::CHARGE), m.charge, 5e-3 * m.charge);
    EXPECT_NEAR(r.Value(0, T::DP_R), m.dp, 1e-6);
    // SPEC_EXT is positive for a subcooled exit and negative for a two-phase one, so its sign
    // tells the two components' exits apart.
    EXPECT_LT(r.Value(0, T::SPEC_EXT), 0.0) << "the condenser leaves two-phase";
    // The subcooler takes the condenser's exit.
    EXPECT_NEAR(r.Value(1, T::HIN), r.Value(0, T::HOUT), 1e-9);
    EXPECT_NEAR(r.Value(1, T::PIN), r.Value(0, T::POUT), 1e-9);
    // Pressure and enthalpy are the solved inlet values, not constants, so the check follows
    // whatever the condenser delivers; the flow of 500 and the water at 60 are the example's
    // inputs.
    ExpectSubcooler(r, 1, r.Value(1, T::PIN), r.Value(1, T::HIN), 500.0, 60.0);
    EXPECT_GT(r.Value(1, T::SPEC_EXT), 0.0) << "and leaves subcooled";
}

}  // namespace
