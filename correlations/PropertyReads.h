#pragma once
// Property reads of the in-tube correlations. Each correlation reads a
// handful of properties and, at the first failure, writes one row under its
// own location with the short name of the property and gives up; a reader
// that has failed asks nothing more, so one failure leaves exactly one row.

#include "base/ErrLog.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/PropertyTypes.h"

// Front-end property codes the correlations use.
namespace PropCode {
constexpr int SatTemperature = 0;  // thermodynamic
constexpr int Enthalpy = 1;
constexpr int Volume = 2;
constexpr int Density = 5;
constexpr int Conductivity = 0;  // transport
constexpr int Viscosity = 1;
constexpr int SpecificHeat = 2;
constexpr int SurfaceTension = 3;
}  // namespace PropCode

class PropertyReads {
public:
    explicit PropertyReads(const char* location) : location_(location) {}

    double Th(int code, TXP state, bool saturated, const char* name)
    {
        return Read(name, [&] { return PropertyTXPth(code, state, saturated); });
    }
    double Tr(int code, TXP state, bool saturated, const char* name)
    {
        return Read(name, [&] { return PropertyTXPtr(code, state, saturated); });
    }
    // Any other property function (coolant properties).
    template <class Fn>
    double Read(const char* name, Fn fn)
    {
        if (failed_) return 0.0;
        const double value = fn();
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError(location_, name);
            failed_ = true;
        }
        return value;
    }
    bool Failed() const { return failed_; }

private:
    const char* location_;
    bool failed_ = false;
};

// The saturated liquid and vapour of the state's pressure.
inline TXP SatLiquid(TXP s) { return MakeTXP(s.T, 0.0, s.P); }
inline TXP SatVapour(TXP s) { return MakeTXP(s.T, 1.0, s.P); }
