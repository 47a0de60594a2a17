/*
 * Computes the refrigerant's single-phase heat transfer coefficient, choosing the correlation by
 * the section's tube type code. The correlations here read their properties through a reader that
 * writes one row at the first failure, and they then return -1. The dispatcher judges success by
 * the shared HXErrLog flag, not by the returned number, so that flag must be clear on entry.
 */
#include "correlations/SinglePhase.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "correlations/PlateCoefficients.h"
#include "correlations/PropertyReads.h"
#include "correlations/TubeInTube.h"

namespace {

struct Transport {
    double mu = 0.0, cp = 0.0, k = 0.0;
    double Pr() const { return cp * mu / k; }
};

// mu, cp and k at the state itself; false (one row) on failure.
bool ReadTransport(TXP s, const char* location, Transport& t)
{
    // After a failed read the later ones return 0 without asking, so the transport values must not
    // be used on false: k = 0 would make Pr() divide by zero.
    PropertyReads rd(location);
    t.mu = rd.Get(&fluid::Selected::Mu, s, false, "mu");
    t.cp = rd.Get(&fluid::Selected::Cp, s, false, "Cp");
    t.k = rd.Get(&fluid::Selected::K, s, false, "k");
    return !rd.Failed();
}

double PlateChannel(TXP s, double G, double Dh, const CoilDimension& cd, const char* location)
{
    Transport t;
    if (!ReadTransport(s, location, t)) return -1.0;
    return ConvCoeffSP_PlateFit(G * Dh / t.mu, t.Pr(), t.k, Dh, cd);
}

double MicrofinSinglePhase(TXP s, double G, const CoilDimension& cd)
{
    Transport t;
    if (!ReadTransport(s, "ConvCoeffSP_Microfin", t)) return -1.0;
    const double d1 = cd.innerDiameter;
    const double d2 = cd.inTubeDiameter[0];
    const double d3 = cd.inTubeDiameter[1];
    // The squared ratio converts the flux from the d1 cross-section to that of d3 at equal mass
    // flow, so d1/d3 = 1.1 raises G by 21 %.
    const double Re = G * (d1 / d3) * (d1 / d3) * d2 / t.mu;
    double C = 0.0479;
    double n = 0.8;
    // This test comes first, so a Microfin3 tube keeps its own pair even with a helix angle below
    // 2.
    if (cd.tubeType == TubeType::Microfin3) {
        C = 0.012;
        n = 0.95;
    } else if (cd.microfinHelixAngle < 2.0) {
        C = 0.0136;
        n = 0.91;
    }
    return C * std::pow(Re, n) * std::pow(t.Pr(), 0.4) * t.k / d1;
}

}  // namespace

double PlainTubeNusselt(double Re, double Pr)
{
    // A negative base under the fractional exponent below would give NaN.
    if (Pr < 0.0) Pr = 1.2;
    // There is no transition blend: at Pr = 1 the value steps from 3.66 to about 11.2 at Re 2300.
    return Re < 2300.0 ? 3.66 : 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.333);
}

double ConvCoeffSP(TXP state, double G, const CoilDimension& cd)
{
    const int code = cd.tubeType;
    double h;
    if (code == TubeType::Plate) {
        if (state.X > 0.99 && cd.boilingForm == 0)
            h = CondRTPHTC_PHE_Longo2015_Superheat(state, cd.channelHydraulicDiameter, G, std::fabs(cd.heatFlux), 1.0);
        else
            h = PlateChannel(state, G, cd.channelHydraulicDiameter, cd, "ConvCoeffSP");
    } else if (code == TubeType::TubeInTube) {
        h = ConvCoeffSP_TubInTub(state, G, cd);
    } else if (code == TubeType::Can || code <= TubeType::Microchannel) {
        // The upper-bound tests run upwards, so microchannel codes must be caught here before the
        // wider round-tube test below would take them.
        h = ConvCoeffSP(state, G, cd.channelHydraulicDiameter);
    } else if (code <= TubeType::RoundForm2) {
        h = MicrofinSinglePhase(state, G, cd);
    } else {
        // The smooth tube -1 and every other code: the plain tube of the
        // in-tube diameter at the flux of that diameter, referred to the
        // inner diameter; an enhanced tube (0 and up) gains 75 %.
        const double d1 = cd.innerDiameter;
        const double d2 = cd.inTubeDiameter[0];
        // With d1 = 10 mm and d2 = 9 mm the flux rises by 1.235, and the result is multiplied by
        // 0.9, which keeps coefficient times perimeter unchanged.
        h = ConvCoeffSP(state, G * (d1 / d2) * (d1 / d2), d2) * d2 / d1;
        if (code >= 0) h *= 1.75;
    }
    // A failed helper's value may already have been scaled above, so it is replaced by a plain -1.
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ConvCoeffSP", "h_sp_con");
        return -1.0;
    }
    return h;
}

double ConvCoeffSP(TXP state, double G, double Dh, const CoilDimension& cd)
{
    return PlateChannel(state, G, Dh, cd, "ConvCoeffSP");
}

double ConvCoeffSP_PlateFit(double Re, double Pr, double k, double Dh, const CoilDimension& cd)
{
    double Ct = 0.1576789656259855, Cl = 0.34909, ce = -2755.2, Ret = 216.0;
    if (const double* set = PlateCoefficientSet(cd, 1)) {
        Ct = set[0];
        Cl = set[1];
        ce = set[2];
        Ret = set[3];
    }
    // g is the inverse of the Nusselt shape Re^0.74 Pr^0.45 k/Dh.
    const double g = std::pow(Re, -0.74) * std::pow(Pr, -0.45) * Dh / k;
    double C = Ct;
    if (!(Re > Ret)) {
        const double laminar = Cl * std::exp(ce * g);
        // With the built-in Re_t = 216 the join starts at 194.4; at Re 205.2 C is the mean of the
        // laminar and turbulent values.
        C = Re > 0.9 * Ret ? laminar + (Ct - laminar) * (Re - 0.9 * Ret) / (0.1 * Ret) : laminar;
    }
    // Dividing by g restores the Nusselt shape. At zero flow g is infinite and the built-in set
    // ends at the floor of 10.
    return std::max(10.0, 1.3 * C / g);
}

double CondRTPHTC_PHE_Longo2015_Superheat(TXP state, double Dh, double G, double q, double Phi)
{
    PropertyReads rd("CondRTPHTC_PHE_Longo2015");
    const TXP liquid = SatLiquid(state);
    const TXP vapour = SatVapour(state);
    const double hl = rd.Get(&fluid::Selected::H, liquid, true, "h_l");
    const double rhol = rd.Get(&fluid::Selected::Rho, liquid, true, "rho_l");
    const double mul = rd.Get(&fluid::Selected::Mu, liquid, true, "mu_l");
    const double cpl = rd.Get(&fluid::Selected::Cp, liquid, true, "Cp_l");
    const double kl = rd.Get(&fluid::Selected::K, liquid, true, "k_l");
    const double Tdew = rd.Get(&fluid::Selected::SatT, vapour, true, "Tsat_v");
    const double hv = rd.Get(&fluid::Selected::H, vapour, true, "h_g");
    const double rhov = rd.Get(&fluid::Selected::Rho, vapour, true, "rho_g");
    const double muv = rd.Get(&fluid::Selected::Mu, vapour, true, "mu_g");
    const double cpv = rd.Get(&fluid::Selected::Cp, vapour, true, "Cp_g");
    const double kv = rd.Get(&fluid::Selected::K, vapour, true, "k_g");
    if (rd.Failed()) return -1.0;

    const double x = state.X;
    const double PrL = cpl * mul / kl;
    const double PrV = cpv * muv / kv;
    // The equivalent Reynolds number weights the vapour share by the root of the density ratio: at
    // x = 1 and a ratio of 25, G counts five times.
    const double ReEq = G * (x * std::sqrt(rhol / rhov) + (1.0 - x)) * Dh / mul;
    const double hc = 1.875 * Phi * (kl / Dh) * std::pow(ReEq, 0.445) * std::cbrt(PrL);
    const double hfc = 0.2267 * (kv / Dh) * std::pow(G * Dh / muv, 0.631) * std::cbrt(PrV);
    // Without heat flux the de-superheating form is 0/0; its limit is the
    // forced-convection coefficient.
    if (!(q > 0.0)) return hfc;
    // This is the temperature drop that carries q through the condensing coefficient; subtracting
    // it from the dew temperature estimates the wall.
    const double dTc = q / hc;
    const double Tw = Tdew - dTc;
    const double T = state.T;
    // At T = Tdew the leading ratio is 1 and the superheat term 0, leaving hc. With dTc = 0.5 K
    // and 0.5 K of superheat, both ratios become 0.5 and 1.
    const double hsh = std::fabs(dTc / (T - Tw)) * (std::fabs((T - Tdew) / dTc) * (cpv * q / (hv - hl) + hfc) + hc);
    return std::max(hfc, hsh);
}

double ConvCoeffSP_Microfin(TXP state, double G, const CoilDimension& cd) { return MicrofinSinglePhase(state, G, cd); }

double ConvCoeffSP_TubInTub(TXP state, double G, const CoilDimension& cd)
{
    return cd.refrigerantInInner != 0 ? FL_HT_TB_SP(state, G, cd) : FL_HT_ANN_SP(state, G, cd);
}

double ConvCoeffSP_DittusBoelter(int type, double /*unused1*/, double G, double /*unused2*/, double cp, double Pr,
                                 double Re)
{
    const double C = type == 2 ? 0.0243 : 0.0265;
    const double n = type == 2 ? 0.4 : 0.3;
    // Since Re Pr k/D equals G cp, this matches C Re^0.8 Pr^n k/D without needing the conductivity
    // or diameter.
    return C * G * cp * std::pow(Pr, n - 1.0) * std::pow(Re, -0.2);
}
