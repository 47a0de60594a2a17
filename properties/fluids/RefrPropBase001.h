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
// sentinel (kFailed for the table-backed classes); an operation a class does
// not answer at all returns the default of its kind (NoAnswer, below).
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

    // ---- What an object returns for an operation it does not answer --------
    //
    // A class overrides the operations it answers and nothing else; every
    // other slot keeps the default of its kind. No default writes an error
    // row or touches HXErrLog's flag, and the output arguments of the status
    // operations are left as the caller set them: the sentinel is the whole
    // answer.
    //
    //   slot kind                                   slots               default
    //   fluid selection (LetFluid, Initialize)      2, 3                0: nothing to select, success
    //   properties and state values                 4-6, 9, 10, 13-19   -1
    //   saturation values from a quality            7, 8, 11, 12        1e20: no two-phase region
    //     (PXtoH, TXtoP, PXtoV, PXtoT)
    //   saturated properties (status)               20-22               -1, outputs untouched
    //   molar mass                                  23                  kFailed (-99999999)
    //   concentration                               24                  nothing
    //   state of a density and a temperature        25                  {0, 0, 0}
    //   substance number                            26                  -1, a refrigerant
    //
    // Slots 0 and 1 have one shared body (below) built on the others.
    struct NoAnswer {
        static constexpr int Selection = 0;
        static constexpr double Value = -1.0;
        static constexpr double Saturation = 1e20;
        static constexpr int Status = -1;
        static constexpr double MolarMass = kFailed;
        static constexpr int SubstanceNumber = -1;
    };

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
    virtual int LetFluid(const std::string&) { return NoAnswer::Selection; }
    // 3: 0 on success, negative on failure.
    virtual int Initialize(const std::string&, int) { return NoAnswer::Selection; }
    // 4: thermodynamic property: 0 saturation temperature, 1 enthalpy,
    // 2 specific volume, 3 entropy, 4 internal energy, 5 density,
    // 6 saturation pressure.
    virtual double PropTXPth(int, TXP, const std::string&, int, bool, double, int) { return NoAnswer::Value; }
    // 5: transport property: 0 conductivity, 1 viscosity, 2 specific heat,
    // 3 surface tension, 4 Prandtl number, 5 kinematic viscosity.
    virtual double PropTXPtr(int, TXP, const std::string&, int, bool, double, int) { return NoAnswer::Value; }
    // 6-19: h, P, v, T or quality from a pair of state values; the arguments
    // after the name are the two values, the unit flag, the concentration
    // and the trailing int.
    virtual double PStoH(const std::string&, double, double, int, double, int) { return NoAnswer::Value; }
    virtual double PXtoH(const std::string&, double, double, int, double, int) { return NoAnswer::Saturation; }
    virtual double TXtoP(const std::string&, double, double, int, double, int) { return NoAnswer::Saturation; }
    virtual double PTtoV(const std::string&, double, double, int, double, int) { return NoAnswer::Value; }
    virtual double PHtoV(const std::string&, double, double, int, double, int) { return NoAnswer::Value; }
    virtual double PXtoV(const std::string&, double, double, int, double, int) { return NoAnswer::Saturation; }
    virtual double PXtoT(const std::string&, double, double, int, double, int) { return NoAnswer::Saturation; }
    virtual double PHtoT(const std::string&, double, double, int, double, int) { return NoAnswer::Value; }
    virtual double PHtoX(const std::string&, double, double, int, double, int) { return NoAnswer::Value; }
    // 15: h on the vapour side at (P, T); the third value is a specific-volume
    // guess.
    virtual double PTtoHvap(const std::string&, double, double, double, int, double, int)
    {
        return NoAnswer::Value;
    }
    virtual double PTtoHliq(const std::string&, double, double, int, double, int) { return NoAnswer::Value; }
    virtual double PHtoTliq(const std::string&, double, double, int, double, int) { return NoAnswer::Value; }
    // 18: superheat (> 0), subcooling, or minus the quality.
    virtual double PHtoSupSub(const std::string&, double, double, int, double, int) { return NoAnswer::Value; }
    // 19: h from a superheat (> 0) or minus the quality (-1 .. 0).
    virtual double PSupSubtoH(const std::string&, double, double, int, double, int) { return NoAnswer::Value; }
    // 20-22: saturated properties at P or T; 0, or -1 on failure. Outputs in
    // order: 20 liquid and vapour viscosity, liquid and vapour conductivity,
    // liquid and vapour heat capacity; 21 liquid viscosity, conductivity and
    // heat capacity; 22 liquid and vapour specific volume, liquid enthalpy,
    // latent heat, vapour enthalpy.
    virtual int PtoSatTransport(const std::string&, double, double&, double&, double&, double&, double&, double&,
                                int, double)
    {
        return NoAnswer::Status;
    }
    virtual int TtoSatLiqTransport(const std::string&, double, double&, double&, double&, int, double)
    {
        return NoAnswer::Status;
    }
    virtual int PtoSatProps(const std::string&, double, double&, double&, double&, double&, double&, int, double)
    {
        return NoAnswer::Status;
    }
    // 23: [g/mol].
    virtual double MolarMass() { return NoAnswer::MolarMass; }
    virtual void LetConcentration(const std::string&, double) {}
    // 25: state of a density and a temperature.
    virtual TXP TDtoTXP(double, double, const std::string&, int, double, int) { return TXP{0.0, 0.0, 0.0}; }
    // 26: the substance number the object serves (-1 for refrigerants).
    virtual int GetSubstanceNumber() { return NoAnswer::SubstanceNumber; }
    // False for an object that answers through the property front end (the
    // table-backed one): it cannot be the front end's current fluid object,
    // which the front end would call again without end.
    virtual bool ComputesOnItsOwn() const { return true; }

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
    // Only a class that answers something is a fluid object.
    RefrPropBase001() = default;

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
