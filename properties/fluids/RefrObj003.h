#pragma once
// RefrObj003: the refrigerant fluid object on the program's own property
// tables.
//
// It owns no property data. Every operation first makes the object's own
// refrigerant current in RefrDefinition (so two objects of different fluids
// can be used in turn), converts its inputs from the caller's unit system to
// the front end's (C, kPa, J/kg), asks the property front end and converts
// the answer back. A front-end failure is cleared on HXErrLog (a "Clearing!"
// row at "Ext Prop Call") and comes back as kFailed; status operations return
// -1. An object whose fluid was never selected fails every operation.
//
// Fluid names: the alias table maps the usual spellings of the built-in
// refrigerants (exact, case-sensitive) to one canonical name and refrigerant
// code; any other name is a user fluid, code 1000 + its position in the
// definition's list of user fluids, whose table set and ".DEF" data lie below
// the folder. "AMMONIAWATER" depends on a concentration (the water mass
// fraction), which LetConcentration applies.

#include <string>

#include "properties/fluids/RefrObjOperations.h"
#include "properties/fluids/RefrPropBase001.h"

class RefrPropertyDefinition;

class RefrObj003 : public RefrPropBase001 {
public:
    RefrObj003();

    bool ComputesOnItsOwn() const override { return false; }
    int LetFluid(const std::string& name) override;
    int Initialize(const std::string& name, int index) override;
    // The operations of the base class (RefrObjOperations.h). MolarMass is
    // that of the object's own fluid; LetConcentration makes the object's
    // fluid current, a concentration >= 0 of a concentration-dependent fluid
    // applied first.
    REFR_OBJ_STATE_OPERATIONS
    REFR_OBJ_SATURATED_OPERATIONS

    int GetRefrigerantCode() const { return RefrigerantCode; }
    // The canonical name of a fluid of the alias table (empty otherwise).
    const std::string& GetCanonicalName() const { return FluidName; }

protected:
    // LetConcentration, then true when the definition holds the object's own
    // fluid; false (with an error row) when it could not be made current.
    bool SelectOwnFluid(double concentration);
    // The code of a user fluid: 1000 + its place in the definition's list of
    // user fluids, where a new name is added at the end.
    static int UserFluidCode(const std::string& name);
    // After a selection with this status: true, with the definition's
    // critical point taken, when the definition holds the object's fluid.
    bool TakeCriticalPoint(int status);

    int RefrigerantCode = 0;
};

// The one-dimensional secant search of the fluid objects and the exported
// entropy functions: from x, kept inside [lower, upper], until |f| <= tol.
// A residual <= -99999989 is a failed evaluation. 0 with x the root, or -1
// when the search fails (a failed start, a residual that stays flat, no
// convergence within 100 steps); x is left as given on failure.
using SecantResidual = double (*)(double x, void* context);
int RefrPropSecant(double& x, double lower, double upper, SecantResidual f, double tol, void* context);

// Enthalpy h [J/kg] of the current refrigerant's tables at (P [kPa], s
// [J/kg K]), the search of the table-backed PStoH and of the exported
// entropy functions. It starts at the saturated vapour and is bracketed by
// the vapour at upperT [C] and the liquid 40 K below the bubble point; an
// entropy below that liquid's widens the bracket to the set's lowest
// temperature (its saturated liquid where the set holds no liquid at P),
// so every state of the set up to upperT answers. Each step is Newton's with the exact slope of the
// isobar, dh/ds = T, kept inside the bracket (bisection once both sides
// are known), until |s(h) - s| <= 0.001 J/kg K.
// 0 with h the answer; -1 when the search failed (the front end's errors
// cleared); -2 when a lookup of its start or limits failed, the front end's
// error left standing.
int TableEnthalpyOfEntropy(double P, double s, double upperT, double& h);
// The lowest single-phase temperature [C] of the current set: that of its
// definition, within the liquid rows its tables hold.
double SetLowestT(RefrPropertyDefinition& d);
