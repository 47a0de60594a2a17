/*
 * Describes a thermoelectric module by seven residuals and their analytic derivatives, for a
 * solver to drive to zero. SelfGuess supplies the starting point, CalcResiduals and GetPartials
 * evaluate the same rows in the same order, and ProcessOutputs checks the solved state against the
 * second law. The equations work in W and K, so heat rates in Btu/h and temperatures in F are
 * converted where they enter a row. A changed equation therefore needs its derivative row changed
 * with it.
 */
#include "components/functions/ThermoElectric.h"

#include <cmath>

#include "base/UnitConstants.h"
#include "components/functions/FunctionSupport.h"

using namespace functions;

ThermalElectric001::ThermalElectric001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    // Must equal both the number of Residual entries and the number of NextEquation calls in
    // GetPartials.
    SetResidualCount(7);
    params_[0].Define('i', kNoUnit, "TYPE", "type of thermal electric element");
    struct Row {
        int index;
        UnitType unit;
        const char* key;
        const char* description;
    };
    const Row rows[] = {
        {SEEBACK, kNoUnit, "SEEBACK", "Seebeck coefficient [V/K]"},
        {K, kNoUnit, "K", "electric conductance [W/m-K]"},
        {RHO, kNoUnit, "RHO", "electrical resistivity [Ohm-m]"},
        {ZT, kNoUnit, "ZT", "dimensionless figure of merit"},
        {AREA, kSquareMetre, "AREA", "cross-sectional area of one element [m2]"},
        {THICK, kMetre, "THICK", "thickness of one element [m]"},
        {CURRENT, kNoUnit, "CURRENT", "electric current [A]"},
        {Thigh, kKelvin, "Thigh", "high side temperature [K]"},
        {Tlow, kKelvin, "Tlow", "low side temperature [K]"},
        // Recorded in K's category although their values are F: the
        // equations convert them.
        {TFhigh, kKelvin, "TFhigh", "high side temperature [F]"},
        {TFlow, kKelvin, "TFlow", "low side temperature [F]"},
        {NUMELEM, kNoUnit, "NUMELEM", "number of elements"},
        {Qhigh, kBtuPerHour, "Qhigh", "heat released at the high side [Btu/h]"},
        {Qlow, kBtuPerHour, "Qlow", "heat absorbed at the low side [Btu/h]"},
        {Power, kWatt, "Power", "electric input power [W]"},
        {VOLTAGE, kNoUnit, "VOLTAGE", "voltage [V]"},
    };
    // Each row carries its own variable index, so the order of the rows in the list does not
    // matter.
    for (const Row& r : rows) {
        V(r.index).Define('r', r.unit, r.key, r.description);
        V(r.index).SetBounds(false, -1e20, 1e20, 0.1);
    }
}

// Derived guesses read their operands back through X, so the order counts: properties come before
// SEEBACK, F temperatures before K ones, and all of these before the heat rates.
int ThermalElectric001::SelfGuess()
{
    V(ZT).SetGuess(0.8);
    V(K).SetGuess(1.0);
    V(RHO).SetGuess(9e-6);
    // The figure of merit equation solved for the square of SEEBACK at a mean of 300 K. With K 1,
    // ZT 0.8 and RHO 9e-6 it gives 2.4e-8, hence about 1.55e-4 V/K; a negative product has no root
    // and sets no guess.
    const double merit = X(K) * X(ZT) * X(RHO) / 300.0;
    if (merit >= 0.0) V(SEEBACK).SetGuess(std::sqrt(merit));
    V(CURRENT).SetGuess(1.0);
    V(THICK).SetGuess(0.005);
    V(AREA).SetGuess(1.0);
    V(NUMELEM).SetGuess(100.0);
    V(TFlow).SetGuess(80.0);
    V(TFhigh).SetGuess(95.0);
    V(Tlow).SetGuess(Kelvin(X(TFlow)));
    V(Thigh).SetGuess(Kelvin(X(TFhigh)));

    // One element's heat rates and power; the solver applies N.
    const double I = X(CURRENT), a = X(SEEBACK), k = X(K), rho = X(RHO);
    const double A = X(AREA), L = X(THICK), th = X(Thigh), tl = X(Tlow);
    const double kc = A * k * (th - tl) / L;
    const double j = I * I * rho * L / (2.0 * A);
    const double qh = I * a * th - kc + j;
    const double qc = I * a * tl - kc - j;
    // A zero thickness or area gives no finite guess.
    if (!std::isfinite(qh) || !std::isfinite(qc)) return 0;
    V(Power).SetGuess(qh - qc);
    V(Qlow).SetGuess(kBtuPerHourPerWatt * qc);
    V(Qhigh).SetGuess(kBtuPerHourPerWatt * qh);
    // The last equation solved for the voltage; at zero current that equation does not determine
    // it.
    if (I != 0.0) V(VOLTAGE).SetGuess((qh - qc) / I);
    return 0;
}

// THICK, AREA, K and RHO must not be 0, since each is a divisor here.
int ThermalElectric001::CalcResiduals()
{
    const double I = X(CURRENT), a = X(SEEBACK), k = X(K), rho = X(RHO);
    const double A = X(AREA), L = X(THICK), th = X(Thigh), tl = X(Tlow), n = X(NUMELEM);
    const double kc = A * k * (th - tl) / L;
    const double j = I * I * rho * L / (2.0 * A);
    // Half the Joule heat goes to each side, so j lowers the heat absorbed here and raises the
    // heat released in the next row; conduction lowers both.
    Residual[0] = (I * a * tl - kc - j) * n - X(Qlow) / kBtuPerHourPerWatt;
    Residual[1] = (I * a * th - kc + j) * n - X(Qhigh) / kBtuPerHourPerWatt;
    Residual[2] = X(Qhigh) - X(Qlow) - kBtuPerHourPerWatt * X(Power);
    // For example, a = 2e-4, k = 1, rho = 1e-5 and a mean of 300 K give 4e-8 / 1e-5 * 300 = 1.2.
    Residual[3] = a * a / (k * rho) * (th + tl) / 2.0 - X(ZT);
    Residual[4] = Kelvin(X(TFlow)) - tl;
    Residual[5] = Kelvin(X(TFhigh)) - th;
    Residual[6] = I * X(VOLTAGE) - X(Power);
    return 0;
}

// Fills one row per residual, naming just the variables that occur in it. NextEquation ends a row,
// so each entry must be set before the call that closes its row.
int ThermalElectric001::GetPartials(PartialMatrix& m)
{
    const double I = X(CURRENT), a = X(SEEBACK), k = X(K), rho = X(RHO);
    const double A = X(AREA), L = X(THICK), th = X(Thigh), tl = X(Tlow), n = X(NUMELEM);
    const double dT = th - tl;
    const double kc = A * k * dT / L;
    const double j = I * I * rho * L / (2.0 * A);
    const double perW = 1.0 / kBtuPerHourPerWatt;
    // The column is the variable's CurrentIndex, not its Var number.
    auto set = [&](int var, double x) { m.SetPartial(V(var).CurrentIndex, x); };

    set(SEEBACK, tl * I * n);
    set(CURRENT, (a * tl - I * rho * L / A) * n);
    set(Tlow, (I * a + A * k / L) * n);
    set(Thigh, -A * k / L * n);
    set(K, -A * dT / L * n);
    set(AREA, (I * I * rho * L / (2.0 * A * A) - dT * k / L) * n);
    set(THICK, (A * k * dT / (L * L) - I * I * rho / (2.0 * A)) * n);
    set(RHO, -I * I * L / (2.0 * A) * n);
    set(Qlow, -perW);
    set(NUMELEM, I * a * tl - kc - j);
    m.NextEquation();

    set(SEEBACK, th * I * n);
    set(CURRENT, (a * th + I * rho * L / A) * n);
    set(Thigh, (I * a - A * k / L) * n);
    set(Tlow, A * k / L * n);
    set(K, -A * dT / L * n);
    set(AREA, (-dT * k / L - I * I * rho * L / (2.0 * A * A)) * n);
    set(THICK, (I * I * rho / (2.0 * A) + A * k * dT / (L * L)) * n);
    set(RHO, I * I * L / (2.0 * A) * n);
    set(Qhigh, -perW);
    set(NUMELEM, I * a * th - kc + j);
    // This row mirrors the one before it with th in place of tl and the Joule terms reversed in
    // sign, while the conduction terms keep theirs.
    m.NextEquation();

    set(Qhigh, 1.0);
    set(Qlow, -1.0);
    set(Power, -kBtuPerHourPerWatt);
    m.NextEquation();

    const double mean = (th + tl) / 2.0;
    set(SEEBACK, 2.0 * a / (k * rho) * mean);
    set(K, -a * a / (k * k * rho) * mean);
    set(RHO, -a * a / (k * rho * rho) * mean);
    set(Thigh, a * a / (k * rho) / 2.0);
    set(Tlow, a * a / (k * rho) / 2.0);
    set(ZT, -1.0);
    // Each temperature enters through the mean, hence the extra division by 2 in its derivative.
    m.NextEquation();

    set(Tlow, -1.0);
    set(TFlow, units::exact::kKPerR);
    // The derivative of Kelvin is its slope alone, as both offsets drop out; a new slope there
    // must be repeated here and in the next row.
    m.NextEquation();
    set(Thigh, -1.0);
    set(TFhigh, units::exact::kKPerR);
    m.NextEquation();

    set(CURRENT, X(VOLTAGE));
    set(VOLTAGE, I);
    set(Power, -1.0);
    m.NextEquation();
    return 0;
}

std::string ThermalElectric001::GetTitle() const { return "thermal electric element"; }

int ThermalElectric001::ProcessOutputs()
{
    // The entropy the module gives the hot side must at least match what it
    // takes from the cold side (Joule heat and conduction only add to it).
    const double th = X(Thigh), tl = X(Tlow);
    // Entropy flow is heat over absolute temperature, so without two positive temperatures the
    // check is skipped.
    if (!(th > 0.0) || !(tl > 0.0)) return 0;
    const double generated = X(Qhigh) / th - X(Qlow) / tl;
    // Makes the tolerance relative, so rounding raises no warning: two flows of 10 give a scale of
    // 20 and allow a shortfall of 2e-8.
    const double scale = std::fabs(X(Qhigh) / th) + std::fabs(X(Qlow) / tl);
    if (generated < -1e-9 * scale)
        GetLog().RaiseWarning("ThermalElectric001::ProcessOutputs",
                              ComponentLabel(*this) + ": the module destroys entropy (Qhigh/Thigh below Qlow/Tlow)");
    return 0;
}
