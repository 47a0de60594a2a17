/*
 * Turns the coolant's temperature, concentration and mass flux into film coefficients and a
 * friction drop, with the coil record supplying the geometry. The coefficient functions for forced
 * flow share one property read, build Re on the diameter their passage calls for and hand over to
 * a correlation. ConvCoeffCoolant chooses among them by section, while CoolantFricDPSP makes its
 * own separate choice, so a new section type has to be added to both. A failed read ends a
 * coefficient with -1 but the friction drop with 0, which a caller can't tell from no flow.
 */
#include "correlations/Coolant.h"

#include <cmath>

#include "base/UnitConstants.h"
#include "correlations/InTubeFriction.h"
#include "correlations/PropertyReads.h"
#include "correlations/SinglePhase.h"
#include "correlations/TubeInTube.h"
#include "properties/aircoolant/WairPropertyFunctions.h"

namespace {

struct CoolantTransport {
    double mu = 0.0, cp = 0.0, k = 0.0;
    // Meaningful only after a successful read; on the zero defaults it is 0/0.
    double Pr() const { return cp * mu / k; }
};

bool ReadCoolantTransport(double T, double c, const char* location, CoolantTransport& t)
{
    // The three reads share one location and are tested once at the end, so on false the contents
    // of t must be discarded.
    PropertyReads rd(location);
    t.mu = rd.Read("mu", [&] { return CoolantVisc(T, c); });
    t.cp = rd.Read("Cp", [&] { return CPwair(T, c); });
    t.k = rd.Read("k", [&] { return CoolantConductance(T, c); });
    return !rd.Failed();
}

}  // namespace

double ConvCoeffCoolant(double T, double concentration, double G, const CoilDimension& cd)
{
    // The fin type is tested before the tube type, so still coolant wins whatever the tube type,
    // and no property is read.
    if (cd.finType == FinType::TubeInCoolant) return 100.0;
    if (cd.tubeType == TubeType::TubeInTube) return ConvCoeffCoolantTUBINTUB(T, concentration, G, cd);
    if (cd.tubeType == TubeType::Can) return ConvCoeffCoolantTube(T, concentration, G, cd.innerDiameter);
    return ConvCoeffCoolantPHE(T, concentration, G, cd);
}

double ConvCoeffCoolantPHE(double T, double concentration, double G, const CoilDimension& cd)
{
    CoolantTransport t;
    if (!ReadCoolantTransport(T, concentration, "ConvCoeffCoolantPHE", t)) return -1.0;
    const double Dh = cd.channelHydraulicDiameter;
    return ConvCoeffSP_PlateFit(Dh * G / t.mu, t.Pr(), t.k, Dh, cd);
}

double ConvCoeffCoolantTUBINTUB(double T, double concentration, double G, const CoilDimension& cd)
{
    CoolantTransport t;
    if (!ReadCoolantTransport(T, concentration, "ConvCoeffCoolantTUBINTUB", t)) return -1.0;
    if (cd.refrigerantInInner == 0) {
        // The coolant in the inner tube, plain or fluted.
        return ConvCoeffSP_FlutedTube(cd.innerTubeInsideDiameterCopy, G, cd.fluteDepthToInside, cd.flutePitchRatio,
                                      cd.fluteHelixRatio, t.Pr(), t.k, t.mu);
    }
    // Re and the conversion from Nu to a coefficient must use the same diameter, here the inner
    // tube's outside one.
    const double Do = cd.innerTubeOutsideDiameterCopy;
    const double Re = Do * G / t.mu;
    double ratio = 1.0;
    // Only the enhancement ratio is wanted here and the returned friction factor is dropped.
    // Without a helix the ratio stays 1, the plain annulus.
    if (cd.fluteHelixRatio > 0.0) FricFactor_FlutedAnnulus(Re, cd.annulusRelativeRoughness, cd.sinHelixDhRatio, ratio);
    return 0.023 * std::pow(Re, 0.8) * std::pow(t.Pr(), 0.333) * (t.k / Do) * ratio;
}

double ConvCoeffCoolantTube(double T, double concentration, double G, double D)
{
    CoolantTransport t;
    if (!ReadCoolantTransport(T, concentration, "ConvCoeffCoolantPHE", t)) return -1.0;
    return PlainTubeNusselt(D * G / t.mu, t.Pr()) * t.k / D;
}

double NaturalConvection_Churchill(double T1, double T2, double concentration, double D)
{
    // All properties are taken at the mean of surface and coolant temperature, so swapping T1 and
    // T2 changes nothing.
    const double Tf = 0.5 * (T1 + T2);
    PropertyReads rd("NaturalConvection_Churchill");
    const double mu = rd.Read("mu", [&] { return CoolantVisc(Tf, concentration); });
    const double cp = rd.Read("Cp", [&] { return CPwair(Tf, concentration); });
    const double k = rd.Read("k", [&] { return CoolantConductance(Tf, concentration); });
    const double rho = rd.Read("k", [&] { return CoolantDensity(Tf, concentration); });
    if (rd.Failed()) return -1.0;
    // Expansion coefficient of water [1/K]; the fit turns negative below a
    // film temperature of about 0.9 C (water's density maximum lies near
    // 4 C), where the buoyancy acts the other way with the same strength.
    const double beta = std::fabs((11.242 * Tf - 0.0374 * Tf * Tf - 9.598) * 1e-6);
    const double alpha = k / (rho * cp);
    const double nu = mu / rho;
    const double Pr = cp * mu / k;
    // Equal temperatures give Ra = 0, hence root = 0.6 and Nu = 0.36, so the coefficient stays
    // above zero. At a film temperature of 20 C beta is about 2.0e-4 1/K.
    const double Ra = 9.81 * beta * std::fabs(T1 - T2) * D * D * D / (nu * alpha);
    const double root =
        0.6 + 0.387 * std::pow(Ra, 1.0 / 6.0) / std::pow(1.0 + std::pow(0.559 / Pr, 9.0 / 16.0), 8.0 / 27.0);
    return root * root * k / D;
}

double CoolantFricDPSP(double T, double concentration, double G, const CoilDimension& cd)
{
    PropertyReads rd("CoolantFricDPSP");
    const double rho = rd.Read("mu", [&] { return CoolantDensity(T, concentration); });
    const double mu = rd.Read("mu", [&] { return CoolantVisc(T, concentration); });
    if (rd.Failed()) return 0.0;
    if (cd.finType == FinType::TubeInCoolant) return units::rounded::kKPaPerPsi;
    // Leaves before Re = 0 can reach the friction forms.
    if (G == 0.0) return 0.0;
    const double Re = cd.channelHydraulicDiameter * G / mu;
    const double L = cd.segmentLength;
    double dp;
    if (cd.tubeType == TubeType::TubeInTube && cd.refrigerantInInner != 0) {
        // The coolant in the annulus.
        double ratio = 1.0;
        const double f = FricFactor_FlutedAnnulus(Re, cd.annulusRelativeRoughness, cd.sinHelixDhRatio, ratio);
        // The factor 0.001 turns Pa into kPa: G = 1000, rho = 1000, f = 0.02, L = 1 and a diameter
        // of 0.01 give 1 kPa.
        dp = G * G * (0.001 / rho) * 0.5 * f * L / cd.annulusHydraulicDiameter;
    } else if (cd.tubeType == TubeType::TubeInTube) {
        dp = FricDPSP_FlutedTube(G, mu, rho, cd.innerTubeInsideDiameterCopy, cd.fluteDepthToInside, cd.flutePitchRatio,
                                 cd);
    } else if (cd.tubeType == TubeType::Can) {
        const double D = cd.innerDiameter;
        dp = FricDPSP_SmoothRe(G, D, rho, D * G / mu, L);
    } else {
        // The plate form takes the specific volume, where the tube forms above take the density.
        dp = FricDPSP_Plate(G, Re, 1.0 / rho, cd.channelHydraulicDiameter, cd);
    }
    // The fixed drop for still coolant returns earlier and is not multiplied.
    return dp * cd.rowCount;
}
