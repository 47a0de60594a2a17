#pragma once
// The thermodynamic model behind the library's routines: one interface, one
// implementation per equation family (the cubic equation of the fluid files
// in Equilibrium/CubicModel, the reference Helmholtz equations of pure and
// pseudo-pure fluids in HelmholtzModel). SETUP and SETMIX choose the model by
// what the fluid files say; every other routine only talks to this
// interface.
//
// Units are those of the library's routines: T [K], P [kPa], densities
// [mol/L], energies [J/mol], entropies and heat capacities [J/(mol K)],
// speed of sound [m/s]; compositions are mole fractions (one entry 1.0 for a
// pure fluid).

#include "platform/refprop/CubicEos.h"
#include "platform/refprop/Equilibrium.h"

#include <string>
#include <vector>

namespace rplib {

// The reference state a routine asked for, resolved for one fluid: the
// saturated liquid (bubble point of a blend) at T gets h [kJ/kg] and s
// [kJ/(kg K)]; atNormalBoilingPoint puts it at the temperature where the
// saturation pressure is one atmosphere instead of T.
struct ReferencePoint {
    double T = 273.15, h = 200.0, s = 1.0;
    bool atNormalBoilingPoint = false;
};

// The reference point of the named state ("DEF", "IIR", "ASH", "NBP") for a
// fluid whose own default is given by its file (refIIR or refT, refH, refS).
// False for an unknown name.
bool ResolveReference(const std::string& name, const PureFluid& fileDefaults, ReferencePoint& point);

class ThermoModel {
public:
    virtual ~ThermoModel() = default;

    // kind 1: bubble point (liquid of composition z), 2: dew point.
    virtual bool SaturationAtT(double T, const std::vector<double>& z, int kind, SaturationResult& r,
                               std::string& err) const = 0;
    virtual bool SaturationAtP(double P, const std::vector<double>& z, int kind, SaturationResult& r,
                               std::string& err) const = 0;

    virtual FlashResult FlashTP(double T, double P, const std::vector<double>& z) const = 0;
    virtual FlashResult FlashPH(double P, double h, const std::vector<double>& z) const = 0;
    virtual FlashResult FlashPS(double P, double s, const std::vector<double>& z) const = 0;
    virtual FlashResult FlashPQ(double P, double q, const std::vector<double>& z) const = 0;
    virtual FlashResult FlashTQ(double T, double q, const std::vector<double>& z) const = 0;
    virtual FlashResult FlashTD(double T, double D, const std::vector<double>& z) const = 0;

    // Density of the requested phase at (T, P).
    virtual bool DensityTP(double T, double P, const std::vector<double>& z, Phase phase, double& D,
                           std::string& err) const = 0;
    // The state at (T, D) as it stands (no phase split); false where the
    // equation has none (density beyond its limit, non-positive input).
    virtual bool StateTD(double T, double D, const std::vector<double>& z, PhaseState& st) const = 0;
    // Critical point reported for composition z.
    virtual void Critical(const std::vector<double>& z, double& Tc, double& Pc, double& Dc) const = 0;

    // Sets the enthalpy and entropy offsets so that the reference state named
    // ref holds; z is the composition a blend's reference is taken at (empty:
    // its components' own). Returns an error text, empty on success.
    virtual std::string SetReference(const std::string& ref, const std::vector<double>& z) = 0;
};

}  // namespace rplib
