/*
 * Rates parallel tubes in still water for the three-zone base class, which shares the arrays in_
 * (inputs) and R_ (results) with it. LetCoefficients has to accept the parameters first, because
 * the rating divides by four of them without testing again. RunDetailedModel then works on one
 * circuit: it sizes the condensing length, gives the remaining length to subcooling, and scales
 * heats and masses back up by the number of circuits. Both parts get their outside coefficient
 * from NaturalConvectionH, each with its own estimate of the wall temperature.
 */
#include "components/hx/SubmergedHX.h"

#include <algorithm>
#include <cmath>

#include "base/UnitConstants.h"
#include "correlations/PipeFriction.h"
#include "components/refrigerant/EnglishFluid.h"
#include "properties/fluids/RefrPropBase001.h"

SubmergedHX001::SubmergedHX001()
{
    TypeID = kTypeNumber;
    UseParameters(11);
    P(Hi_Mul).Define('d', kNoUnit, "Hi_Mul", "tube side HT multiplier");
    P(Ho_Mul).Define('d', kNoUnit, "Ho_Mul", "outside HT multiplier");
    P(DP_Mul).Define('d', kNoUnit, "DP_Mul", "tube side PD multiplier");
    P(Length).Define('d', kNoUnit, "Length", "Circuit Equivalent line length [ft]");
    P(ID).Define('d', kNoUnit, "ID", "inside diameter [ft]");
    P(OD).Define('d', kNoUnit, "OD", "outside diameter of the tube [ft]");
    P(NumCircs).Define('d', kNoUnit, "NumCircs", "Number of parallel circuits");
}

std::string SubmergedHX001::GetTitle() const
{
    return "HEX\tSubmerged subcooler";
}

int SubmergedHX001::LetCoefficients()
{
    // Unset records hold -99999: every one of them fails here with its key.
    int status = 0;
    // These four are divisors in the rating. The negated comparison also catches NaN, and the loop
    // runs on after a failure so that one call reports every bad record.
    for (int i : {NumCircs, ID, OD, Length}) {
        if (!(P(i).Value > 0.0)) {
            GetLog().RaiseError("SubmergedHX001::LetCoefficients", P(i).Key + " not above 0");
            status = -1;
        }
    }
    // Zero is allowed: 1/hi or ID/(OD ho) becomes infinite, U becomes 0, and the condensing length
    // is cut to Length with the quality unchanged.
    for (int i : {Hi_Mul, Ho_Mul, DP_Mul}) {
        if (!(P(i).Value >= 0.0)) {
            GetLog().RaiseError("SubmergedHX001::LetCoefficients", P(i).Key + " negative or unset");
            status = -1;
        }
    }
    if (status != 0) return status;
    for (const auto& [var, value] : {std::pair{P_FLD, 14.6}, std::pair{FLUID_FLOW_RATE, 1000.0}, std::pair{HUMI, 0.0}}) {
        V(var).Value = value;
        V(var).SetFixed(true);
    }
    return ThreePhaseHX001::LetCoefficients();
}

// The property fits take the film temperature in kelvin: Ta = 100 F and Tb = 60 F give 80 F, or
// 299.8 K. Viscosity is per hour, so gravity, 32.2 ft/s2, is scaled by 3600 squared. The absolute
// difference serves a wall warmer or colder than the water. With equal temperatures ra is 0 and
// the Nusselt number stays at 0.6 squared, 0.36, so the coefficient does not vanish.
double SubmergedHX001::NaturalConvectionH(double Ta, double Tb) const
{
    const double T = ((Ta + Tb) / 2.0 - 32.0) * 5.0 / 9.0 + 273.15;
    const double mu = 2.41909 * std::exp(0.030185 - 2191.6 / T + 638605.0 / (T * T));
    const double k = 0.577789 * (-0.61694 + 0.00717851 * T - 1.167e-5 * T * T + 4.70358e-9 * T * T * T);
    const double cp = 0.239006 * (17.6611 - 0.147914 * T + 6.08619e-4 * T * T - 1.11867e-6 * T * T * T +
                                  7.80297e-10 * T * T * T * T);
    const double pr = cp * mu / k;
    const double rho = 0.06243 * (198.89 + 7.0822 * T - 0.019738 * T * T + 1.6647e-5 * T * T * T);
    const double nu = mu / rho;
    const double od = P(OD).Value;
    const double ra = od * od * od * std::fabs(Ta - Tb) * 32.2 * 3600.0 * 3600.0 / ((Tb + 460.0) * nu * nu) * pr;
    const double nusselt =
        std::pow(0.6 + 0.387 * std::pow(ra, 0.1667) / std::pow(1.0 + std::pow(0.559 / pr, 0.5625), 0.2963), 2.0);
    return nusselt * k / od;
}

int SubmergedHX001::RunDetailedModel()
{
    RefrPropBase001* object = Fluid();
    if (object == nullptr) {
        GetLog().RaiseError("SubmergedHX001::RunDetailedModel", "no fluid object");
        return -1;
    }
    const refrigerant::EnglishFluid f(*object, SubstanceName0);
    const double nc = P(NumCircs).Value;
    const double id = P(ID).Value;
    const double od = P(OD).Value;
    const double length = P(Length).Value;
    const double mc = in_[6] / nc;
    const double af = kPi * id * id / 4.0;
    const double g = mc / af;
    double vl = 0.0, vv = 0.0, hl = 0.0, hfg = 0.0, hv = 0.0;
    int s = f.SatProps(in_[0], vl, vv, hl, hfg, hv);
    // These starting values describe a liquid inlet: no condensing length, and subcooling that
    // begins at the inlet enthalpy and temperature. The block below replaces them when there is
    // vapour to condense.
    double ltp = 0.0, xo = 0.0, rhoTP = 0.0, qtp = 0.0, h1 = in_[2], t1 = in_[3], mu = 0.0;
    if (in_[1] > 0.001) {
        const double dTsw = in_[5] - in_[7];
        if (!(dTsw > 0.0)) {
            // Nothing condenses against water at or above the saturation
            // temperature, and the condensing length would divide by zero.
            GetLog().RaiseError("SubmergedHX001::RunDetailedModel", "water not below the saturation temperature");
            return -1;
        }
        const double ho = P(Ho_Mul).Value * NaturalConvectionH(in_[3], in_[7]);
        double mul = 0.0, muv = 0.0, kl = 0.0, kv = 0.0, cpl = 0.0, cpv = 0.0;
        s += f.SatTransport(in_[0], mul, muv, kl, kv, cpl, cpv);
        const double hi = P(Hi_Mul).Value * 0.1 * (kl / id) *
                          std::pow(g * id / mul * std::pow((1.0 / vl) / (1.0 / vv), 0.5), 0.667) *
                          std::pow(cpl * mul / kl, 0.3333) * std::pow(hfg / (cpl * dTsw), 0.1667);
        const double u = 1.0 / (1.0 / hi + id / (od * ho));
        ltp = hfg * mc * in_[1] / (dTsw * kPi * id * u);
        // If full condensation from quality 0.5 needs 50 ft and the tube has 30 ft, the exit
        // quality is 0.5 - 0.5 x 30/50 = 0.2.
        if (ltp > length) {
            ltp = length;
            xo = in_[1] - dTsw * length * kPi * id * u / (hfg * mc);
        } else {
            xo = 0.0;
        }
        rhoTP = 1.0 / (((xo + in_[1]) / 2.0) * (vv - vl) + vl);
        h1 = f.Hx(in_[0], xo);
        // Taken from the enthalpy drop, so it also counts inlet enthalpy beyond hfg times quality,
        // although the length was sized on hfg alone.
        qtp = (in_[2] - h1) * mc;
        t1 = in_[4];
        mu = mul;
    }
    double ql = 0.0;
    if (length > ltp + 0.0001 && s == 0) {
        const double tw = V(SPEC_EXT).Value > 0.0 ? (in_[4] + t1 - V(SPEC_EXT).Value) / 2.0 : in_[4];
        const double ho = P(Ho_Mul).Value * NaturalConvectionH(tw, in_[7]);
        double k = 0.0, cp = 0.0;
        s = f.SatLiquidTransport(t1, mu, k, cp);
        const double hi = P(Hi_Mul).Value * 0.023 * std::pow(g * id / mu, 0.8) * std::pow(cp * mu / k, 0.333) * k / id;
        const double u = 1.0 / (1.0 / hi + id / (od * ho));
        const double ntu = u * kPi * id * (length - ltp) / (cp * mc);
        // The water temperature is constant, so the difference decays exponentially: water at 60
        // F, liquid at 100 F and NTU 1 give 60 + 0.368 x 40 = 74.7 F. The cap at 1 keeps a
        // negative NTU from moving the liquid away from the water temperature.
        const double t2 = in_[7] - std::min(1.0, std::exp(-ntu)) * (in_[7] - t1);
        const double h2 = f.Hliq(V(POUT).Value, t2);
        ql = (h1 - h2) * mc;
    }
    const double dp = P(DP_Mul).Value * PipeDP_Blasius(id, length / id, mc, 1.0 / vl, mu);
    ltp_ = ltp;
    xo_ = xo;
    R_[0] = in_[7] + 10.0;
    R_[1] = 0.0;
    R_[2] = qtp * nc;
    R_[3] = ql * nc;
    R_[4] = 0.0;
    R_[5] = ltp / length;
    R_[6] = (length - ltp) / length;
    R_[7] = 0.0;
    // Refrigerant mass is density times length times flow area over all circuits. Without a
    // condensing part both rhoTP and ltp are 0, and so is this term.
    R_[8] = rhoTP * ltp * af * nc;
    R_[9] = (1.0 / vl) * (length - ltp) * af * nc;
    R_[10] = R_[8] + R_[9];
    R_[11] = f.Hx(in_[0], 1.0);
    R_[12] = f.Hx(in_[0], 0.0);
    R_[13] = dp;
    R_[14] = 0.00001;
    R_[15] = in_[2];
    R_[16] = length * af * nc;
    // Written last on purpose: the wall estimate and the start of subcooling above used the
    // earlier value.
    in_[4] = f.Tx(in_[0] - dp, 0.0);
    V(SHR).Value = 1.0;
    V(SHR).SetFixed(true);
    return s;
}
