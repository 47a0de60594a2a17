// Single-phase heat transfer on the synthetic refrigerant, whose transport
// properties are linear in T: liquid mu = 2.5e-4 - 1.5e-6 T, k = 0.095 -
// 2.5e-4 T, cp 1200; vapour mu = 1.2e-5 + 4e-8 T, k = 0.010 + 6e-5 T,
// cp 700 (T in C).

#include "correlations/SinglePhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/ErrLog.h"
#include "correlations/PlateCoefficients.h"
#include "correlations/TubeInTube.h"
#include "tests/correlations/SyntheticFluidSuite.h"
#include "tests/correlations/TubeInTubeSection.h"

namespace {

// Checks the single-phase coefficients in three ways. Dispatch tests compare ConvCoeffSP, given a
// section, with a direct call of the form that section should select. By-hand tests rebuild a
// correlation from the property values and compare numbers. The last test raises the shared error
// log's flag before each call and looks for the rows and the -1.0 that follow. HXErrLog is global
// state, so the tests that expect no error also check its flag at the end.
bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

class SinglePhase : public miratest::SyntheticFluidSuite {
protected:
    // At 0 C the slope terms vanish, so the by-hand tests can use mu = 2.5e-4 and k = 0.095
    // directly.
    TXP Liquid() const { return MakeTXP(0.0, 0.0, P); }
    // At 40 C the linear laws give mu = 1.2e-5 + 1.6e-6 = 1.36e-5 and k = 0.010 + 0.0024 = 0.0124,
    // the numbers the plate test uses.
    TXP Vapour() const { return MakeTXP(40.0, 1.0, P); }
    // The four diameters all differ, so a form that reads the wrong one gives a different
    // coefficient and fails.
    static CoilDimension RoundTube(int code)
    {
        CoilDimension cd;
        cd.tubeType = code;
        cd.innerDiameter = 0.0085;
        cd.inTubeDiameter[0] = 0.0081;
        cd.inTubeDiameter[1] = 0.0089;
        cd.channelHydraulicDiameter = 0.0012;
        cd.microfinHelixAngle = 20.0;
        return cd;
    }
    // Saturation at 10 C puts Liquid() 10 K below it and Vapour() 30 K above it.
    const double P = Psat(10.0);
};

TEST_F(SinglePhase, RoundTubesByCode)
{
    const double G = 400.0;
    for (TXP s : {Liquid(), Vapour()}) {
        SCOPED_TRACE(s.X);
        // Equal mass flow needs G d^2 constant: 400 at 0.0085 becomes about 440.5 at 0.0081. The
        // final factor d2 / d1 moves the coefficient to the larger perimeter.
        const double d1 = 0.0085, d2 = 0.0081;
        // -1: the plain tube of d2 at the flux of d1's area, referred to d1.
        const double smooth = ConvCoeffSP(s, G * (d1 / d2) * (d1 / d2), d2) * d2 / d1;
        EXPECT_DOUBLE_EQ(ConvCoeffSP(s, G, RoundTube(-1)), smooth);
        // 0 and every other unnamed code from 0 up: 1.75 times that.
        for (int code : {0, 1, 7, 199, 202})
            EXPECT_DOUBLE_EQ(ConvCoeffSP(s, G, RoundTube(code)), 1.75 * smooth) << code;
        // Microchannel and can: the plain tube of the channel diameter.
        for (int code : {-11, -12, 206})
            EXPECT_DOUBLE_EQ(ConvCoeffSP(s, G, RoundTube(code)), ConvCoeffSP(s, G, 0.0012)) << code;
        // -2 .. -10: the microfin form.
        for (int code = -10; code <= -2; ++code)
            EXPECT_DOUBLE_EQ(ConvCoeffSP(s, G, RoundTube(code)), ConvCoeffSP_Microfin(s, G, RoundTube(code))) << code;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(SinglePhase, MicrofinFormByHand)
{
    const double G = 300.0;
    const double mu = 2.5e-4, k = 0.095, Pr = 1200.0 * mu / k;
    // Three diameters take part: 0.0089 sets the flux (300 becomes about 273.6), 0.0081 is the
    // length in Re (about 8866), and 0.0085 divides the conductivity in h.
    const double Re = G * (0.0085 / 0.0089) * (0.0085 / 0.0089) * 0.0081 / mu;
    auto h = [&](double C, double n) { return C * std::pow(Re, n) * std::pow(Pr, 0.4) * k / 0.0085; };
    EXPECT_NEAR(ConvCoeffSP_Microfin(Liquid(), G, RoundTube(-5)), h(0.0479, 0.8), 1e-9);
    // Only the tube code differs from the line above; the helix angle stays at 20, so the code
    // alone selects this pair of constants.
    EXPECT_NEAR(ConvCoeffSP_Microfin(Liquid(), G, RoundTube(-3)), h(0.012, 0.95), 1e-9);
    CoilDimension lowHelix = RoundTube(-5);
    // The code is -5 again, so the small angle alone moves the result to the third pair.
    lowHelix.microfinHelixAngle = 1.5;
    EXPECT_NEAR(ConvCoeffSP_Microfin(Liquid(), G, lowHelix), h(0.0136, 0.91), 1e-9);
}

TEST_F(SinglePhase, TubeInTubeByTheInnerTubeSwitch)
{
    CoilDimension cd = miratest::TubeInTubeSection();
    const double G = 200.0;
    cd.refrigerantInInner = 1;
    EXPECT_DOUBLE_EQ(ConvCoeffSP(Liquid(), G, cd), FL_HT_TB_SP(Liquid(), G, cd));
    EXPECT_DOUBLE_EQ(ConvCoeffSP_TubInTub(Liquid(), G, cd), FL_HT_TB_SP(Liquid(), G, cd));
    cd.refrigerantInInner = 0;
    EXPECT_DOUBLE_EQ(ConvCoeffSP(Liquid(), G, cd), FL_HT_ANN_SP(Liquid(), G, cd));
    // The two forms must differ on this section, otherwise the equalities above would hold even if
    // the switch were ignored.
    EXPECT_NE(FL_HT_ANN_SP(Liquid(), G, cd), FL_HT_TB_SP(Liquid(), G, cd));
}

TEST_F(SinglePhase, PlateVapourInACondenserTakesTheDesuperheatingForm)
{
    CoilDimension cd;
    cd.tubeType = TubeType::Plate;
    cd.channelHydraulicDiameter = 0.003;
    // The flux is negative here, while the desuperheating form is expected to receive its
    // magnitude, 4000.
    cd.heatFlux = -4000.0;
    const double G = 30.0;
    EXPECT_DOUBLE_EQ(ConvCoeffSP(Vapour(), G, cd), CondRTPHTC_PHE_Longo2015_Superheat(Vapour(), 0.003, G, 4000.0, 1.0));
    // In an evaporator, and at a quality of exactly 0.99, the plate fit.
    const TXP nearlyDry = MakeTXP(10.0, 0.99, P);
    EXPECT_DOUBLE_EQ(ConvCoeffSP(nearlyDry, G, cd), ConvCoeffSP(nearlyDry, G, 0.003, cd));
    // The flux stays negative, so boilingForm alone turns the same vapour state over to the plate
    // fit.
    cd.boilingForm = 1;
    EXPECT_DOUBLE_EQ(ConvCoeffSP(Vapour(), G, cd), ConvCoeffSP(Vapour(), G, 0.003, cd));
    const double mu = 1.36e-5, k = 0.0124;
    EXPECT_NEAR(ConvCoeffSP(Vapour(), G, 0.003, cd), ConvCoeffSP_PlateFit(G * 0.003 / mu, 700.0 * mu / k, k, 0.003, cd),
                1e-9);
}

TEST(PlateFit, ContinuousAtTheTransitionAndNeverBelowTen)
{
    CoilDimension cd;
    const double Pr = 3.0, k = 0.09, Dh = 0.004;
    const double Ret = 216.0;
    auto fit = [&](double Re) { return ConvCoeffSP_PlateFit(Re, Pr, k, Dh, cd); };
    // With g as defined, 1/g carries the turbulent form's powers of Re and Pr; the laminar form
    // adds an exponential damping and its own factor.
    auto laminar = [&](double Re) {
        const double g = std::pow(Re, -0.74) * std::pow(Pr, -0.45) * Dh / k;
        return 1.3 * 0.34909 * std::exp(-2755.2 * g) / g;
    };
    auto turbulent = [&](double Re) {
        return 1.3 * 0.1576789656259855 * std::pow(Re, 0.74) * std::pow(Pr, 0.45) * k / Dh;
    };
    EXPECT_NEAR(fit(Ret), turbulent(Ret), 1e-9 * turbulent(Ret));
    // The next double above Ret catches a jump between the blended and the turbulent branch.
    EXPECT_NEAR(fit(std::nextafter(Ret, 1e9)), turbulent(Ret), 1e-9 * turbulent(Ret));
    EXPECT_NEAR(fit(0.9 * Ret), laminar(0.9 * Ret), 1e-9 * laminar(0.9 * Ret));
    EXPECT_NEAR(fit(0.9 * Ret * (1.0 + 1e-12)), laminar(0.9 * Ret), 1e-9 * laminar(0.9 * Ret));
    // Between 0.9 Ret = 194.4 and Ret = 216 the fit blends linearly; 205.2 is halfway, so each
    // form weighs one half.
    EXPECT_NEAR(fit(0.95 * Ret), 0.5 * (laminar(0.95 * Ret) + turbulent(0.95 * Ret)), 1e-9 * turbulent(Ret));
    EXPECT_NEAR(fit(1000.0), turbulent(1000.0), 1e-9 * turbulent(1000.0));
    // At Re = 1 the exponent is about -74.7, so the laminar value all but vanishes and the floor
    // of 10 decides.
    EXPECT_EQ(fit(1.0), 10.0);
    EXPECT_EQ(fit(0.0), 10.0);
}

TEST(PlateFit, CoefficientSetOneReplacesTheBuiltInValues)
{
    CoilDimension cd;
    cd.setPresent[PlateCoefficients::FlagIndex(1)] = 1;
    // In order: turbulent factor, laminar factor, exponent factor, transition Re. With the
    // transition at 400 the blend starts at 360, so Re 300 is purely laminar and 1000 purely
    // turbulent.
    const double set1[4] = {0.2, 0.5, -1000.0, 400.0};
    std::copy(set1, set1 + 4, cd.coefficientSets + PlateCoefficients::Offset(1));
    const double Pr = 3.0, k = 0.09, Dh = 0.004;
    auto g = [&](double Re) { return std::pow(Re, -0.74) * std::pow(Pr, -0.45) * Dh / k; };
    EXPECT_NEAR(ConvCoeffSP_PlateFit(1000.0, Pr, k, Dh, cd), 1.3 * 0.2 / g(1000.0), 1e-9);
    EXPECT_NEAR(ConvCoeffSP_PlateFit(300.0, Pr, k, Dh, cd), 1.3 * 0.5 * std::exp(-1000.0 * g(300.0)) / g(300.0), 1e-9);
    // 300 lies above the built-in Re_t: without the set it would be turbulent.
    cd.setPresent[PlateCoefficients::FlagIndex(1)] = 0;
    // Only the flag was cleared; the four values are still in the array and must be ignored.
    EXPECT_NEAR(ConvCoeffSP_PlateFit(300.0, Pr, k, Dh, cd), 1.3 * 0.1576789656259855 / g(300.0), 1e-9);
}

TEST_F(SinglePhase, LongoDesuperheatingByHand)
{
    const miratest::SyntheticFluid& f = Fluid();
    const double Tsat = 10.0, Dh = 0.003, G = 30.0, q = 5000.0, Phi = 1.1;
    const double hl = f.LiquidEnthalpy(Tsat), hv = f.VapourEnthalpy(Tsat);
    const double rl = f.liquidDensity, rv = 1.0 / f.VapourVolume(Tsat, P);
    const double mul = f.LiquidViscosity(Tsat), kl = f.LiquidConductivity(Tsat);
    // Vapour properties are taken at saturation too, not at the superheated 30 C.
    const double muv = f.VapourViscosity(Tsat), kv = f.VapourConductivity(Tsat);
    const double PrL = 1200.0 * mul / kl, PrV = 700.0 * muv / kv;
    const double x = 1.0;
    // At x = 1 this reduces to G sqrt(rl / rv) Dh / mul.
    const double ReEq = G * (x * std::sqrt(rl / rv) + 1.0 - x) * Dh / mul;
    const double hc = 1.875 * Phi * (kl / Dh) * std::pow(ReEq, 0.445) * std::cbrt(PrL);
    const double hfc = 0.2267 * (kv / Dh) * std::pow(G * Dh / muv, 0.631) * std::cbrt(PrV);
    const double T = 30.0;
    const double dTc = q / hc;
    // At T = Tsat the first factor is 1 and the sensible term 0, which leaves hc. As q goes to 0,
    // the dTc ratios cancel and leave hfc.
    const double hsh =
        std::fabs(dTc / (T - Tsat + dTc)) * (std::fabs((T - Tsat) / dTc) * (700.0 * q / (hv - hl) + hfc) + hc);
    const double h = CondRTPHTC_PHE_Longo2015_Superheat(MakeTXP(T, 1.0, P), Dh, G, q, Phi);
    EXPECT_NEAR(h, std::max(hfc, hsh), 1e-7 * h);
    // At the dew temperature: the larger of the two coefficients.
    EXPECT_NEAR(CondRTPHTC_PHE_Longo2015_Superheat(MakeTXP(Tsat, 1.0, P), Dh, G, q, Phi), std::max(hfc, hc), 1e-7 * hc);
    // Without heat flux (the march's first segment): the forced-convection
    // coefficient, finite also at the dew temperature; above the dew
    // temperature the smallest flux approaches it.
    for (double Tv : {T, Tsat}) {
        // With q = 0, dTc is 0, and at Tsat the blend above would be 0/0, so the function needs a
        // separate path for it.
        const double h0 = CondRTPHTC_PHE_Longo2015_Superheat(MakeTXP(Tv, 1.0, P), Dh, G, 0.0, Phi);
        EXPECT_NEAR(h0, hfc, 1e-7 * hfc) << Tv;
    }
    EXPECT_NEAR(CondRTPHTC_PHE_Longo2015_Superheat(MakeTXP(T, 1.0, P), Dh, G, 1e-10, Phi), hfc, 1e-6 * hfc);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST(DittusBoelter, StantonFormByType)
{
    const double G = 200.0, cp = 1500.0, Pr = 3.0, Re = 20000.0;
    // The Stanton form carries each Nusselt exponent less one: Pr^0.4 becomes Pr^-0.6 and Re^0.8
    // becomes Re^-0.2. The -1.0 arguments do not enter the expected value.
    EXPECT_NEAR(ConvCoeffSP_DittusBoelter(2, -1.0, G, -1.0, cp, Pr, Re),
                0.0243 * G * cp * std::pow(Pr, -0.6) * std::pow(Re, -0.2), 1e-9);
    EXPECT_NEAR(ConvCoeffSP_DittusBoelter(1, -1.0, G, -1.0, cp, Pr, Re),
                0.0265 * G * cp * std::pow(Pr, -0.7) * std::pow(Re, -0.2), 1e-9);
    // Nu = St Re Pr: with k = mu cp / Pr and D = Re mu / G this is 0.0243 Re^0.8 Pr^0.4 k / D.
    const double mu = 1e-4, D = Re * mu / G, k = mu * cp / Pr;
    // Here D = 0.01 and k = 0.05. The unused arguments are now 0.0 instead of -1.0, and the result
    // must still agree.
    EXPECT_NEAR(ConvCoeffSP_DittusBoelter(2, 0.0, G, 0.0, cp, Pr, Re),
                0.0243 * std::pow(Re, 0.8) * std::pow(Pr, 0.4) * k / D, 1e-9);
}

TEST_F(SinglePhase, AFailureBelowTheDispatcherAddsItsRow)
{
    // Raising the flag beforehand makes the first property check fail without a broken fluid; the
    // inner form and the dispatcher must then each add a row.
    HXErrLog.ErrFlag = 1;
    EXPECT_EQ(ConvCoeffSP(Liquid(), 300.0, RoundTube(-5)), -1.0);
    EXPECT_TRUE(LogHas("ConvCoeffSP_Microfin.mu"));
    EXPECT_TRUE(LogHas("ConvCoeffSP.h_sp_con"));
    // Clears the rows of the first half; the flag is then raised again for the second call.
    HXErrLog.Reset();
    HXErrLog.ErrFlag = 1;
    EXPECT_EQ(CondRTPHTC_PHE_Longo2015_Superheat(Vapour(), 0.003, 30.0, 100.0, 1.0), -1.0);
    // The row name has no "_Superheat" suffix, unlike the function called.
    EXPECT_TRUE(LogHas("CondRTPHTC_PHE_Longo2015.h_l"));
}

}  // namespace
