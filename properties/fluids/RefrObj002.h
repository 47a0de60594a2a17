#pragma once
// RefrObj002: the refrigerant fluid object whose properties come from the
// property library loaded at run time (librefprop.so: "$RPPrefix/librefprop.so"
// when RPPrefix is set, else bin/librefprop.so below the object's folder),
// with the program's own tables (RefrObj003) as its fall-back.
//
// Fluid names: the alias table maps the usual spellings of the built-in
// refrigerants to a library file (".fld", ".FLD", ".PPF" or a predefined
// ".MIX") and a refrigerant code; any other name is a user fluid: a single
// fluid file ("R32", "R32.FLD"), a predefined mixture ("R410A.MIX") or a
// composition list "A;x;B;y" (or with commas), mole fractions unless the list
// ends in "MASS". "AMMONIAWATER" is set up at the concentration (water mass
// fraction) of each call.
//
// Every library call is guarded by a one-entry cache of its inputs, so a
// caller asking several properties of one state costs one flash. The state
// record holds the library's answer in its molar units: T [K], P [kPa],
// densities [mol/L], quality (molar), e and h [J/mol], s, cv, cp [J/mol K],
// w [m/s], viscosity [uPa s], conductivity [W/m K], surface tension [N/m].
//
// A library error (positive error code) makes the single-valued operations
// answer from the fluid's tables (the error code stays set and GetErrorCode
// reports it); the others answer kFailed or status -1. The library keeps one
// set-up for all objects; an object that finds another object's set-up in
// force repeats its own before calling.

#include <array>
#include <cstdint>
#include <string>

#include "properties/fluids/RefrObj003.h"
#include "properties/fluids/RefrObjOperations.h"

struct RefpropLibrary;

// The library's answer of the last call, in its molar units.
struct RefpropState {
    double T = 0.0, P = 0.0, D = 0.0, Dl = 0.0, Dv = 0.0, q = 0.0;
    double e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
    double eta = 0.0, tcx = 0.0, sigma = 0.0, hjt = 0.0;
};

class RefrObj002 : public RefrObj003 {
public:
    static constexpr int kMaxComponents = 20;
    using Composition = std::array<double, kMaxComponents>;

    RefrObj002();
    ~RefrObj002() override = default;

    // The library computes; the tables only stand in for a failed call.
    bool ComputesOnItsOwn() const override { return true; }

    int LetFluid(const std::string& name) override;
    int Initialize(const std::string& name, int index) override;

    // The operations of the base class (RefrObjOperations.h); MolarMass is
    // computed once per set-up.
    REFR_OBJ_STATE_OPERATIONS
    REFR_OBJ_SATURATED_OPERATIONS

    // Sets the library up for the selected fluid; the concentration is the
    // water mass fraction of "AMMONIAWATER" and is not used otherwise. 0 or -1.
    int SetupFluid(double concentration);
    // Pc [kPa], Tc [K] and M [g/mol] of the set-up fluid; 0, or -1.
    int GetCriticalPoint(double& pc, double& tc, double& molarMass);
    // The thermodynamic error code if positive, else the transport one, else 0.
    int GetErrorCode() const;
    // Zeroes the state and the error codes and invalidates every cache key.
    void ClearState();
    // The fluid-file list last given to the library.
    const std::string& GetFluidFiles() const { return fluidFiles_; }
    // "1.0" for one component, else the mole fractions ("%f") joined by "|".
    std::string GetComposition() const;

    // For the table generator: the library is set up whatever the program's
    // own tables hold (a fresh install has none), the fluid is not made
    // current in the refrigerant definition, and no answer falls back to
    // tables.
    void SetTableIndependent(bool on) { tableIndependent_ = on; }

    // ---- State and conversions ----------------------------------------------
    const RefpropState& GetState() const { return state_; }
    int GetComponentCount() const { return componentCount_; }
    const Composition& GetMoleFractions() const { return z_; }
    const Composition& GetMassFractions() const { return massFractions_; }
    bool IsMixture() const { return mixture_; }
    bool HasRefpropTransport() const { return refpropTransport_; }
    const std::string& GetFileExtension() const { return extension_; }
    const std::string& GetErrorText() const { return errorText_; }
    const std::string& GetLibraryPath() const;

    double GetTemperature(int unit) const;
    double GetPressure(int unit) const;
    // kFailed, with the thermodynamic error code set, when the density is
    // not positive.
    double GetSpecificVolume(int unit);
    double GetEnthalpy(int unit);
    double GetEntropy(int unit);
    double GetInternalEnergy(int unit);
    double ToMolarDensity(int unit, double rho);
    double ToMolarEnthalpy(int unit, double h);
    double ToMolarEntropy(int unit, double s);

    // ---- Cached library calls (library units) -------------------------------
    void FlashPS(double P, double s);
    void FlashPQ(double P, double q);
    void FlashTQ(double T, double q);
    void FlashTP(double T, double P);
    void FlashPH(double P, double h);
    void FlashTD(double T, double D);
    void DensityTPVapour(double P, double T);
    void DensityTPLiquid(double P, double T);
    void SaturationT(double T, int selector);
    void SaturationP(double P, int selector);

private:
    enum class Call { None, PS, PQ, TQ, TP, PH, TD, DensityVapour, DensityLiquid, SaturationT, SaturationP };

    std::string LibraryPath(int index) const;
    // True when the library may be called for this object's fluid (its
    // set-up repeated first when another set-up is in force); else the
    // thermodynamic error code is 1.
    bool Ready();
    // True when the call must go to the library; false on a cache hit or
    // when the library is not ready.
    bool BeginCall(Call call, double a, double b, int selector = -1);
    // The density at T and P on the root the selector names (1 liquid, 2
    // vapour), with the state evaluated there.
    void DensityTP(Call call, int root, double P, double T);
    void AfterFlash();
    void AfterSaturation(int selector);
    void Therm();
    void Transport();
    // Transport() at the current state and, when it and the state are
    // good, viscosity [Pa s], conductivity and cp [J/kg K] with M [g/mol].
    bool LibraryTransport(double M, double& mu, double& k, double& cp);
    double SurfaceTension(double D, Composition& x);
    // What the set-up gives the library: a mixture file, or fluid files with
    // their count, the fractions in z_ (by mass when byMass).
    struct SetupChoice {
        bool useMix = false;
        bool byMass = false;
        int nc = 1;
    };
    int DoSetup(double concentration);
    // The files of the selected fluid (x, the ammonia-water concentration,
    // clamped to 0 .. 1); 0 or -1.
    int ChooseFiles(double& x, const std::string& fluidFolder, const std::string& mixtureFolder,
                    SetupChoice& choice);
    // SETUP or SETMIX with the chosen files; the library's set-up is this
    // object's afterwards whatever the outcome. 0 or -1.
    int LoadIntoLibrary(SetupChoice& choice, double x);
    // Mole fractions, the reference state and the critical point of the
    // loaded fluid; 0 or -1.
    int FinishSetup(const SetupChoice& choice);
    int ComposeFromName(const std::string& upper, const std::string& fluidFolder, bool& byMass);
    void Concentrate(double concentration);
    bool OwnsSetup() const;
    // True when the program's own tables of the fluid are current.
    bool TablesReady();
    // The library's answer when it gave one without error, else the
    // tables' answer (kFailed where the fluid has no tables).
    template <typename Fn>
    double FallBack(double answer, Fn&& tables);
    double Molar(int unit, double value, double englishFactor);

    RefpropLibrary* lib_ = nullptr;
    std::uint64_t id_ = 0;
    std::uint64_t serial_ = 0;
    bool setUp_ = false;
    bool tableIndependent_ = false;

    bool mixture_ = true;
    std::string extension_;
    std::string errorText_;
    // The library's last set-up warning this object wrote a row for: a set-up
    // repeated at every change of owner says it once.
    std::string setupWarning_;
    std::string transportErrorText_;
    std::string mixingRulePath_;
    std::string mixturePath_;
    std::string fluidFiles_;
    int componentCount_ = 0;
    int phaseSelector_ = 0;
    Composition z_{};
    Composition xliq_{};
    Composition yvap_{};
    Composition massFractions_{};
    int thermoError_ = 0;
    int transportError_ = 0;
    RefpropState state_;
    double molarMass_ = 0.0;
    bool molarMassValid_ = false;
    bool refpropTransport_ = false;

    Call lastCall_ = Call::None;
    double key1_ = kFailed;
    double key2_ = kFailed;
    int keySelector_ = -1;
    double vapourTransportP_ = kFailed, vapourTransportT_ = kFailed;
    double liquidTransportP_ = kFailed, liquidTransportT_ = kFailed;
};
