#pragma once
// RefrPropBase001: the fluid object every component side holds.
//
// A caller asks for a property in its own unit system and never deals with
// tables or outside libraries. Unit flag 1 is SI as the fluid objects use
// it (K, kPa, J/kg, J/kg K, m3/kg, kg/m3, Pa s, W/m K, N/m, m2/s); 2 is
// English (F, psia, Btu/lbm, Btu/lbm R, ft3/lbm, lbm/ft3, lbm/ft h,
// Btu/h ft F, lbf/ft, ft2/h). TXP and HP states handed in or out hold their
// values in the caller's unit system. The concentration argument is a mass
// fraction (-1 for none); the trailing int of the property operations is
// passed on unchanged. A value that cannot be computed comes back as a
// sentinel (kFailed for the table-backed classes).
//
// Implementations: one class family per file (plain, table-backed,
// outside-library, air and coolant objects).

#include <string>

#include "properties/PropertyTypes.h"

class RefrPropBase001 {
public:
    static constexpr double kFailed = -99999999.0;
    // Molar gas constant [J/mol K] of the ideal-gas helpers.
    static constexpr double kGasConstant = 8.314;

    RefrPropBase001() = default;
    virtual ~RefrPropBase001() = default;
    RefrPropBase001(const RefrPropBase001&) = delete;
    RefrPropBase001& operator=(const RefrPropBase001&) = delete;

    // ---- Virtual operations, in slot order ----------------------------------

    // 0: state of {h, P}: quality 1 at or above the critical pressure; else
    // liquid, vapour or two-phase by the saturated enthalpies at P.
    virtual TXP HPtoTXP(HP state, const std::string& name, int unit, double concentration);
    // 1: {h, P} of a state; at or above the critical pressure the vapour branch.
    virtual HP TXPtoHP(TXP state, const std::string& name, int unit);
    // 2: selects the fluid; 0 on success, else the class's error code.
    virtual int LetFluid(const std::string& name) = 0;
    // 3: 0 on success, negative on failure.
    virtual int Initialize(const std::string& name, int index) = 0;
    // 4: thermodynamic property: 0 saturation temperature, 1 enthalpy,
    // 2 specific volume, 3 entropy, 4 internal energy, 5 density,
    // 6 saturation pressure.
    virtual double PropTXPth(int code, TXP state, const std::string& name, int unit, bool saturatedOnly,
                             double concentration, int flag) = 0;
    // 5: transport property: 0 conductivity, 1 viscosity, 2 specific heat,
    // 3 surface tension, 4 Prandtl number, 5 kinematic viscosity.
    virtual double PropTXPtr(int code, TXP state, const std::string& name, int unit, bool saturatedOnly,
                             double concentration, int flag) = 0;
    // 6-19: h, P, v, T or quality from a pair of state values.
    virtual double PStoH(const std::string& name, double P, double s, int unit, double concentration, int flag) = 0;
    virtual double PXtoH(const std::string& name, double P, double X, int unit, double concentration, int flag) = 0;
    virtual double TXtoP(const std::string& name, double T, double X, int unit, double concentration, int flag) = 0;
    virtual double PTtoV(const std::string& name, double P, double T, int unit, double concentration, int flag) = 0;
    virtual double PHtoV(const std::string& name, double P, double h, int unit, double concentration, int flag) = 0;
    virtual double PXtoV(const std::string& name, double P, double X, int unit, double concentration, int flag) = 0;
    virtual double PXtoT(const std::string& name, double P, double X, int unit, double concentration, int flag) = 0;
    virtual double PHtoT(const std::string& name, double P, double h, int unit, double concentration, int flag) = 0;
    virtual double PHtoX(const std::string& name, double P, double h, int unit, double concentration, int flag) = 0;
    // 15: h on the vapour side; vGuess is a specific-volume guess.
    virtual double PTtoHvap(const std::string& name, double P, double T, double vGuess, int unit,
                            double concentration, int flag) = 0;
    virtual double PTtoHliq(const std::string& name, double P, double T, int unit, double concentration, int flag) = 0;
    virtual double PHtoTliq(const std::string& name, double P, double h, int unit, double concentration, int flag) = 0;
    // 18: superheat (> 0), subcooling, or minus the quality.
    virtual double PHtoSupSub(const std::string& name, double P, double h, int unit, double concentration,
                              int flag) = 0;
    // 19: h from a superheat (> 0) or minus the quality (-1 .. 0).
    virtual double PSupSubtoH(const std::string& name, double P, double supSub, int unit, double concentration,
                              int flag) = 0;
    // 20-22: saturated properties at P or T; 0, or -1 on failure.
    virtual int PtoSatTransport(const std::string& name, double P, double& muLiquid, double& muVapour,
                                double& kLiquid, double& kVapour, double& cpLiquid, double& cpVapour, int unit,
                                double concentration) = 0;
    virtual int TtoSatLiqTransport(const std::string& name, double T, double& muLiquid, double& kLiquid,
                                   double& cpLiquid, int unit, double concentration) = 0;
    virtual int PtoSatProps(const std::string& name, double P, double& vLiquid, double& vVapour,
                            double& hLiquid, double& hLatent, double& hVapour, int unit,
                            double concentration) = 0;
    // 23: [g/mol].
    virtual double MolarMass() = 0;
    virtual void LetConcentration(const std::string& name, double concentration) = 0;
    // 25: state of a density and a temperature.
    virtual TXP TDtoTXP(double density, double T, const std::string& name, int unit, double concentration,
                        int flag) = 0;
    // 26: the substance number the object serves (-1 for refrigerants).
    virtual int GetSubstanceNumber() = 0;

    // ---- Shared helpers -----------------------------------------------------

    void LetPath(const std::string& folder) { Folder = folder; }
    // True once an outside library has named a user fluid.
    bool HasFluidName() const { return UserFluidName != "NNN"; }
    const std::string& GetFluidName() const { return UserFluidName; }
    // kPa and K for unit 1 or while no fluid is selected; else psia and R.
    int GetCritical(const std::string& name, double& pc, double& tc, int unit) const;

    // Ideal-gas speed of sound [m/s in both unit systems], ratio of heat
    // capacities and isochoric heat capacity [J/kg K or Btu/lbm R], from the
    // specific heat (transport code 2) and the molar mass. kFailed, with an
    // error row, when the specific heat or molar mass is a failed value or the
    // molar heat capacity does not exceed the gas constant.
    double SoundSpeed(const std::string& name, TXP state, int unit, double concentration, int flag);
    double HeatCapacityRatio(const std::string& name, TXP state, int unit, double concentration, int flag);
    double IsochoricHeatCapacity(const std::string& name, TXP state, int unit, double concentration, int flag);

    int GetKind() const { return Kind; }
    const std::string& GetFolder() const { return Folder; }
    bool IsConcentrationDependent() const { return ConcentrationDependent; }

protected:
    int Kind = 0;                             // 0 plain, air, coolant; 1 outside library; 2 tables
    double CriticalPressure = kFailed;        // [kPa] until a fluid is selected
    double CriticalTemperature = kFailed;     // [K]
    std::string FluidName;                    // canonical name chosen by LetFluid
    std::string UserFluidName = "NNN";
    std::string Folder = "NNN";               // below it: property tables and libraries
    bool ConcentrationDependent = false;
    int SetupKind = 100;
    double LastConcentration = -100.0;

private:
    // Molar heat capacity cp_m [J/mol K] and molar mass M [g/mol]; false
    // (after an error row at `location`) when they give no ideal gas.
    bool IdealGasHeat(const char* location, const std::string& name, const TXP& state, int unit,
                      double concentration, double& cpMolar, double& molarMass);
};
