#pragma once
// Property reads of the in-tube correlations. Each correlation reads a
// handful of properties and, at the first failure, writes one row under its
// own location with the short name of the property and gives up; a reader
// that has failed asks nothing more, so one failure leaves exactly one row.

#include "base/ErrLog.h"
#include "properties/FluidView.h"
#include "properties/PropertyTypes.h"

// A named property of the selected fluid: &fluid::Selected::H, ::Mu, ...
using SelectedProperty = fluid::Reading (fluid::StateProperties<fluid::Selected>::*)(TXP, bool) const;

class PropertyReads {
public:
    explicit PropertyReads(const char* location) : location_(location) {}

    // `property` of the selected fluid at `state` (`onLine`: on the
    // saturation line at the state's pressure).
    double Get(SelectedProperty property, TXP state, bool onLine, const char* name)
    {
        return Read(name, [&] { return (fluid::Selected{}.*property)(state, onLine).value; });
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
