#pragma once
// The one way components, the coil and the correlations ask for a
// fluid's properties: a view of one side's fluid in the caller's own units,
// whose named operations return the value together with whether the call
// answered it.
//
//   fluid::Side      a component side's fluid object, in the unit system
//                    the component computes in (units::kEnglish: F, psia,
//                    Btu/lbm, ft3/lbm; units::kSI: K, kPa, J/kg, m3/kg),
//                    at the side's concentration and substance number;
//   fluid::Selected  the fluid the property front end has selected (the
//                    coil's and the correlations' fluid), in the front end's
//                    units (C, kPa, J/kg, m3/kg).
//
// Beneath both are the fluid objects' slots and the front end's functions,
// called with exactly the arguments a caller would pass them: a view adds
// the name of the property and the status, never a conversion.
//
// Status: a reading is ok when the call raised no error row and did not
// answer the failed sentinel (a state: as its temperature). A Result
// converts to its value, so a caller that judges failures elsewhere (the
// run's count of property rows, the coil's error flag) reads it as a
// number.

#include <string>
#include <type_traits>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/PropertyTypes.h"
#include "properties/fluids/RefrPropBase001.h"

namespace fluid {

template <class T>
struct Result {
    T value{};
    bool ok = false;
    operator const T&() const { return value; }
};
using Reading = Result<double>;

// Readings that failed without a row of their own (a sentinel answered
// quietly): the run judges a component's evaluation by them as by its rows.
extern int UnansweredReadings;

// Whether a property call failed while the watch was on: a row was raised
// (counted even where the object cleared the flag behind its sentinel), or
// a reading answered the sentinel without one.
class FailedCallWatch {
public:
    FailedCallWatch() : rows_(HXErrLog.GetErrorCount()), quiet_(UnansweredReadings) {}
    bool Seen() const { return HXErrLog.GetErrorCount() != rows_ || UnansweredReadings != quiet_; }

private:
    int rows_;
    int quiet_;
};

// Runs one property call and judges it. Always inlined, with the view's
// inner steps: a view's call must cost no more than the slot's own (the
// coil reads properties a million times a rating).
template <class Fn>
[[gnu::always_inline]] inline auto Read(Fn call) -> Result<decltype(call())>
{
    const int rowsBefore = HXErrLog.GetErrorCount();
    auto value = call();
    bool ok = HXErrLog.GetErrorCount() == rowsBefore;
    if constexpr (std::is_same_v<decltype(value), double>) ok = ok && value != RefrPropBase001::kFailed;
    if constexpr (std::is_same_v<decltype(value), TXP>) ok = ok && value.T != RefrPropBase001::kFailed;
    if (!ok && HXErrLog.GetErrorCount() == rowsBefore) ++UnansweredReadings;
    return {value, ok};
}

// The named properties of a state, on top of the property codes of the
// slots beneath (thermodynamic 0..6, transport 0..5). `onLine`: the
// property on the saturation line at the state's pressure, the vapour side
// for a quality of 0.5 or more, else the liquid side.
template <class View>
class StateProperties {
public:
    Reading SatT(TXP s, bool onLine = false) const { return Th(0, s, onLine); }  // at (P, X)
    Reading H(TXP s, bool onLine = false) const { return Th(1, s, onLine); }
    Reading V(TXP s, bool onLine = false) const { return Th(2, s, onLine); }
    Reading S(TXP s, bool onLine = false) const { return Th(3, s, onLine); }
    Reading U(TXP s, bool onLine = false) const { return Th(4, s, onLine); }
    Reading Rho(TXP s, bool onLine = false) const { return Th(5, s, onLine); }
    Reading SatP(TXP s, bool onLine = false) const { return Th(6, s, onLine); }  // at (T, X)

    Reading K(TXP s, bool onLine = false) const { return Tr(0, s, onLine); }
    Reading Mu(TXP s, bool onLine = false) const { return Tr(1, s, onLine); }
    Reading Cp(TXP s, bool onLine = false) const { return Tr(2, s, onLine); }
    Reading Sigma(TXP s, bool onLine = false) const { return Tr(3, s, onLine); }
    Reading Pr(TXP s, bool onLine = false) const { return Tr(4, s, onLine); }
    Reading Nu(TXP s, bool onLine = false) const { return Tr(5, s, onLine); }

    // By code, for a caller whose code is data (a probe's selector).
    [[gnu::always_inline]] Reading Th(int code, TXP s, bool onLine) const
    {
        return Read([&] { return Self().Thermo(code, s, onLine); });
    }
    [[gnu::always_inline]] Reading Tr(int code, TXP s, bool onLine) const
    {
        return Read([&] { return Self().Transport(code, s, onLine); });
    }

private:
    const View& Self() const { return static_cast<const View&>(*this); }
};

class Side : public StateProperties<Side> {
public:
    // The concentration that means the fluid's own.
    static constexpr double kOwnConcentration = -1.0;

    // Only an object binds (a component without one refuses in its
    // LetCoefficients; a line without one binds refrigerant::MissingFluid).
    // `name` must outlive the view.
    Side(RefrPropBase001* fluid, const std::string& name, int unitSystem) = delete;
    Side(RefrPropBase001& fluid, const std::string& name, int unitSystem,
         double concentration = kOwnConcentration, int substance = 0)
        : f_(&fluid), name_(&name), units_(unitSystem), c_(concentration), substance_(substance)
    {
    }

    // Saturation at a quality.
    Reading Tx(double P, double x) const { return Call(&RefrPropBase001::PXtoT, P, x); }
    Reading Tdew(double P) const { return Tx(P, 1.0); }
    Reading Tbubble(double P) const { return Tx(P, 0.0); }
    Reading Px(double T, double x) const { return Call(&RefrPropBase001::TXtoP, T, x); }
    Reading Psat(double T) const { return Px(T, 1.0); }
    Reading Hx(double P, double x) const { return Call(&RefrPropBase001::PXtoH, P, x); }
    Reading Vx(double P, double x) const { return Call(&RefrPropBase001::PXtoV, P, x); }
    // States of (P, h).
    Reading Tph(double P, double h) const { return Call(&RefrPropBase001::PHtoT, P, h); }
    Reading TphLiquid(double P, double h) const { return Call(&RefrPropBase001::PHtoTliq, P, h); }
    Reading Xph(double P, double h) const { return Call(&RefrPropBase001::PHtoX, P, h); }
    Reading Vph(double P, double h) const { return Call(&RefrPropBase001::PHtoV, P, h); }
    // Superheat (+) or subcooling (-) of (P, h), and its inverse.
    Reading SupSub(double P, double h) const { return Call(&RefrPropBase001::PHtoSupSub, P, h); }
    Reading SupSubToH(double P, double d) const { return Call(&RefrPropBase001::PSupSubtoH, P, d); }
    // States of (P, T) and (P, s).
    Reading Vpt(double P, double T) const { return Call(&RefrPropBase001::PTtoV, P, T); }
    // `v` is a specific-volume guess of the vapour state (0: none).
    Reading Hvap(double P, double T, double v = 0.0) const
    {
        return Read([&] { return f_->PTtoHvap(*name_, P, T, v, units_, c_, substance_); });
    }
    Reading Hliq(double P, double T) const { return Call(&RefrPropBase001::PTtoHliq, P, T); }
    Reading Hps(double P, double s) const { return Call(&RefrPropBase001::PStoH, P, s); }
    // The state of (P, h), and the enthalpy of a state (the state's own
    // routes, which need not agree with H(state) to the last digit).
    Result<TXP> State(double P, double h) const
    {
        return Read([&] { return f_->HPtoTXP(HP{h, P}, *name_, units_, c_); });
    }
    Reading StateH(TXP s) const
    {
        return Read([&] { return f_->TXPtoHP(s, *name_, units_).H; });
    }
    // Entropy of (P, h) through its state.
    using StateProperties<Side>::S;
    Reading S(double P, double h) const { return S(State(P, h).value); }
    // Saturated properties at P (the liquid's transport at T): the slot's
    // status, 0 or -1, with its outputs in the slot's order.
    Result<int> SatProps(double P, double& vl, double& vv, double& hl, double& hfg, double& hv) const
    {
        return Read([&] { return f_->PtoSatProps(*name_, P, vl, vv, hl, hfg, hv, units_, c_); });
    }
    Result<int> SatTransport(double P, double& muL, double& muV, double& kL, double& kV, double& cpL,
                             double& cpV) const
    {
        return Read([&] { return f_->PtoSatTransport(*name_, P, muL, muV, kL, kV, cpL, cpV, units_, c_); });
    }
    Result<int> SatLiquidTransport(double T, double& mu, double& k, double& cp) const
    {
        return Read([&] { return f_->TtoSatLiqTransport(*name_, T, mu, k, cp, units_, c_); });
    }
    Reading MolarMass() const
    {
        return Read([&] { return f_->MolarMass(); });
    }
    Reading SoundSpeed(TXP s) const
    {
        return Read([&] { return f_->SoundSpeed(*name_, s, units_, c_, substance_); });
    }
    // The critical pressure and temperature (the status of the slot: 0 when
    // it answered).
    Result<int> Critical(double& pc, double& tc) const
    {
        return Read([&] { return f_->GetCritical(*name_, pc, tc, units_); });
    }

    // The slots beneath the named state properties.
    double Thermo(int code, TXP s, bool onLine) const
    {
        return f_->PropTXPth(code, s, *name_, units_, onLine, c_, substance_);
    }
    double Transport(int code, TXP s, bool onLine) const
    {
        return f_->PropTXPtr(code, s, *name_, units_, onLine, c_, substance_);
    }

    // The same side at another concentration.
    Side At(double concentration) const
    {
        Side s = *this;
        s.c_ = concentration;
        return s;
    }
    void Select() const { f_->LetFluid(*name_); }
    // Sets the concentration the object itself holds for the fluid (the
    // view's own concentration is the argument its calls pass).
    void SelectConcentration(double concentration) const { f_->LetConcentration(*name_, concentration); }
    RefrPropBase001& Object() const { return *f_; }
    const std::string& Name() const { return *name_; }
    int Units() const { return units_; }
    double Concentration() const { return c_; }
    int Substance() const { return substance_; }

private:
    using Slot = double (RefrPropBase001::*)(const std::string&, double, double, int, double, int);
    [[gnu::always_inline]] Reading Call(Slot slot, double a, double b) const
    {
        return Read([&] { return (f_->*slot)(*name_, a, b, units_, c_, substance_); });
    }

    RefrPropBase001* f_;
    const std::string* name_;
    int units_;
    double c_;
    int substance_;
};

// The front end's selected fluid.
class Selected : public StateProperties<Selected> {
public:
    Result<TXP> State(double P, double h) const
    {
        return Read([&] { return HPtoTXP(HP{h, P}); });
    }
    Reading StateH(TXP s) const
    {
        return Read([&] { return TXPtoHP(s).H; });
    }

    double Thermo(int code, TXP s, bool onLine) const { return PropertyTXPth(code, s, onLine); }
    double Transport(int code, TXP s, bool onLine) const { return PropertyTXPtr(code, s, onLine); }
};

}  // namespace fluid
