#pragma once
// The expected values of the efficiency-compressor tests: a table fluid
// read through the property front end (SI), in the English units of the
// components, with the isentropic enthalpy found here by bisection on the
// front end's entropy rather than by the fluid object's own search.

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Component001.h"
#include "base/InstallFolder.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrObj003.h"
#include "components/refrigerant/CompressorEffic.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace efftest {

class Props {
public:
    static constexpr double kKPaPerPsi = 6.895;
    static constexpr double kJPerBtuLb = 2326.0;
    static constexpr double kJPerBtuLbR = 4186.8;
    static constexpr double kFt3LbPerM3Kg = 16.018463373960145;
    static constexpr double kDew = 0.9999;

    explicit Props(const std::string& name, const std::string& folder = ReadInstallFolder()) : name_(name)
    {
        fluid_.LetPath(folder);
        ok_ = fluid_.Initialize(name, 0) == 0;
    }
    bool Ok() const { return ok_; }
    RefrObj003& Fluid() { return fluid_; }
    const std::string& Name() const { return name_; }

    // Hands the fluid to side 0 (and 1) of a component.
    void Attach(Component001& c, int side = 0)
    {
        c.SetFluidObject(&fluid_, side);
        if (side == 0) c.SetSubstanceName0(name_);
        else c.SetSubstanceName1(name_);
    }

    double Tdew(double P)
    {
        Select();
        return PropertyTXPth(0, TXP{0.0, kDew, P * kKPaPerPsi}, false) * 1.8 + 32.0;
    }
    double Psat(double T)
    {
        Select();
        return PropertyTXPth(6, TXP{C(T), kDew, 0.0}, false) / kKPaPerPsi;
    }
    // Vapour at P [psia] and T [F].
    double H(double P, double T) { return Vapour(1, P, T) / kJPerBtuLb; }
    double V(double P, double T) { return Vapour(2, P, T) * kFt3LbPerM3Kg; }
    double S(double P, double T) { return Vapour(3, P, T) / kJPerBtuLbR; }
    double Cp(double P, double T)
    {
        Select();
        return PropertyTXPtr(2, TXP{C(T), 1.0, P * kKPaPerPsi}, false) / kJPerBtuLbR;
    }
    // The state of (P, h): T [F]; the volume [ft3/lb] and entropy [Btu/lb-R].
    double Tph(double P, double h) { return State(P, h).T * 1.8 + 32.0; }
    double Vph(double P, double h) { return PropertyTXPth(2, State(P, h), false) * kFt3LbPerM3Kg; }
    double Sph(double P, double h) { return PropertyTXPth(3, State(P, h), false) / kJPerBtuLbR; }
    // Enthalpy [Btu/lb] at P [psia] with entropy s [Btu/lb-R], by bisection.
    double Hps(double P, double s)
    {
        double lo = 50.0, hi = 400.0;
        for (int i = 0; i < 200 && hi - lo > 1e-10; ++i) {
            const double mid = 0.5 * (lo + hi);
            (Sph(P, mid) > s ? hi : lo) = mid;
        }
        return 0.5 * (lo + hi);
    }
    // Gas constant [Btu/lb-R] of the fluid's molar mass.
    double R() { return 8.3144621 / fluid_.MolarMass() * 1000.0 / kJPerBtuLbR; }

private:
    static double C(double F) { return (F - 32.0) / 1.8; }
    void Select() { fluid_.LetConcentration(name_, -1.0); }
    double Vapour(int code, double P, double T)
    {
        Select();
        return PropertyTXPth(code, TXP{C(T), 1.0, P * kKPaPerPsi}, false);
    }
    TXP State(double P, double h)
    {
        Select();
        return HPtoTXP(HP{h * kJPerBtuLb, P * kKPaPerPsi});
    }

    RefrObj003 fluid_;
    std::string name_;
    bool ok_ = false;
};

// Variable `index` of a component.
inline SolvVariable& Var(Component001& c, int index)
{
    bool ok = false;
    return c.GetSolvVariable(index, ok);
}

inline void Give(Component001& c, int index, double value)
{
    SolvVariable& v = Var(c, index);
    v.Value = value;
    v.SetFixed(true);
}

inline void SetParameter(Component001& c, int index, double value)
{
    bool ok = false;
    Parameter& p = c.GetParameter(index, ok);
    p.Value = value;
    p.IntValue = static_cast<int>(value);
}

inline void SetText(Component001& c, int index, const std::string& text)
{
    bool ok = false;
    c.GetParameter(index, ok).Description = text;
}

// The test-stand point: R134a, suction 20 F above the 45 F dew point,
// discharge at the 110 F dew pressure, 0.002 ft3 at 3600 rpm.
struct StandPoint {
    double S = 45.0, D = 110.0, Superheat = 20.0;
    double Displacement = 0.002, Rpm = 3600.0;
};

// Sets the records of an efficiency compressor at the point, every state
// variable consistent with the efficiencies.
inline void LoadPoint(Props& p, Component001& c, const StandPoint& s, double etaS = 0.7, double etaV = 0.9,
               double hgr = 0.95)
{
    const double Ps = p.Psat(s.S), Pd = p.Psat(s.D);
    const double T = p.Tdew(Ps) + s.Superheat;
    const double h = p.H(Ps, T), v = p.V(Ps, T), sSuc = p.S(Ps, T);
    const double hs = p.Hps(Pd, sSuc);
    const double mr = etaV * s.Rpm * 60.0 * s.Displacement / v;
    const double power = mr * (hs - h) / etaS / CompressorEffic001::kBtuPerHourPerWatt;
    const double hDis = h + power * CompressorEffic001::kBtuPerHourPerWatt * hgr / mr;
    const std::vector<std::pair<int, double>> values = {
        {CompressorEffic001::T_Suc_Sat, p.Tdew(Ps)}, {CompressorEffic001::T_Dis_Sat, p.Tdew(Pd)}, {CompressorEffic001::H_Suc, h}, {CompressorEffic001::H_Dis, hDis},
        {CompressorEffic001::Mr, mr}, {CompressorEffic001::Power, power}, {CompressorEffic001::Power_Adj, 1.0}, {CompressorEffic001::Mr_Adj, 1.0}, {CompressorEffic001::Heat_Gain_Ratio, hgr},
        {CompressorEffic001::P_suc, Ps}, {CompressorEffic001::P_dis, Pd}, {CompressorEffic001::Mr_adj_sup, 1.0}, {CompressorEffic001::Superheat, s.Superheat}, {CompressorEffic001::S_suc, sSuc},
        {CompressorEffic001::H_dis_s, hs}, {CompressorEffic001::VOL_suc, v}, {CompressorEffic001::DISPLACEVOL, s.Displacement}, {CompressorEffic001::RPM, s.Rpm},
        {CompressorEffic001::ETA_S, etaS}, {CompressorEffic001::ETA_V, etaV}, {CompressorEffic001::DISCTEMP, p.Tph(Pd, hDis)}};
    for (const auto& [i, x] : values) Var(c, i).Value = x;
}

// The options of the shared check for the eleven rows: property partials
// are forward differences, row 9 is differentiated in S_suc.
inline comptest::PartialsOptions EfficOptions(Props& p)
{
    comptest::PartialsOptions o;
    o.RelTol = 1e-5;
    o.AbsTol = 1e-7;
    for (int v : {int{CompressorEffic001::P_suc}, int{CompressorEffic001::P_dis}}) o.Forward.push_back({v, CompressorEffic001::kPressureStep, {}});
    for (int v : {int{CompressorEffic001::H_Suc}, int{CompressorEffic001::H_Dis}}) o.Forward.push_back({v, CompressorEffic001::kEnthalpyStep, {}});
    o.Forward.push_back({CompressorEffic001::S_suc, CompressorEffic001::kEntropyStep, {9}});
    RefrObj003* fluid = &p.Fluid();
    const std::string name = p.Name();
    o.Restated.push_back({9,
                          [fluid, name](Component001& c) {
                              return fluid->PStoH(name, Var(c, CompressorEffic001::P_dis).Value, Var(c, CompressorEffic001::S_suc).Value, 2, -1.0,
                                                  0) -
                                     Var(c, CompressorEffic001::H_dis_s).Value;
                          },
                          "the isentropic enthalpy is differentiated in S_suc, equal to s(H_Suc, P_suc) once row 8 "
                          "holds"});
    return o;
}

// An error log that prints into "log.htm" of the working folder.
class FileLog {
public:
    FileLog()
    {
        log.SetFile("log.htm");
        log.PrintOn();
    }
    // The rows written so far (the file is closed for it).
    std::string Text()
    {
        log.Close();
        return miratest::ReadFile("log.htm");
    }
    ErrLog log;
};

// The synthetic table set of an ideal-gas vapour of constant cp in its own
// working folder, as fluid "R22", vapour up to 200 K above the dew point.
struct IdealGas {
    IdealGas()
    {
        f.superheatSpan = 200.0;
        miratest::WriteSyntheticTableSet(dir.Path(), f);
        props = std::make_unique<Props>("R22", dir.Path().string());
    }
    // k = cp / (cp - R) of the vapour.
    double K() const { return f.cpVapour / (f.cpVapour - f.GasConstant()); }
    miratest::ScopedWorkDir dir;
    miratest::SyntheticFluid f;
    std::unique_ptr<Props> props;
};

}  // namespace efftest
