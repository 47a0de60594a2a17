/*
 * Gives the coil rows one English-unit view of the side-0 fluid and reduces an exit pressure and
 * enthalpy to one signed number. The three fluid helpers look the fluid object up afresh at each
 * call and each handle its absence; ExitState works only on the view passed in.
 */
#include "components/hx/FinTubeRows.h"
#include "base/UnitConstants.h"

#include <limits>

namespace hx {

refrigerant::EnglishFluid CoilSide(const Component001& owner, const char* where)
{
    RefrPropBase001* f = owner.GetFluidObject(0);
    if (f == nullptr) owner.GetLog().RaiseError(where, "no fluid object");
    return refrigerant::EnglishFluid(refrigerant::MissingFluid::Or(f), owner.GetSubstanceName(0));
}

double CoilCriticalPressure(const Component001& owner)
{
    RefrPropBase001* f = owner.GetFluidObject(0);
    double pc = 0.0;
    double tc = 0.0;
    if (f == nullptr) return std::numeric_limits<double>::max();
    const refrigerant::EnglishFluid side(*f, owner.GetSubstanceName(0));
    // The negated test also turns a NaN pressure into the huge value, so a caller's p > pc stays
    // false and the inlet counts as subcritical.
    if (side.Critical(pc, tc).value != 0 || !(pc > 0.0)) return std::numeric_limits<double>::max();
    return pc;
}

void LetCoilConcentration(const Component001& owner, double c)
{
    if (RefrPropBase001* f = owner.GetFluidObject(0))
        refrigerant::EnglishFluid(*f, owner.GetSubstanceName(0)).SelectConcentration(c);
}

double ExitState(const fluid::Side& f, bool byPressure, bool evaporator, double P, double h)
{
    // Leaves before the saturation enthalpies are asked for, as none exist above the critical
    // pressure.
    if (byPressure) return f.SupSub(P, h);
    const double hv = f.Hx(P, 1.0);
    const double hl = f.Hx(P, 0.0);
    if (evaporator) {
        if (h >= hv) return f.Tph(P, h) - f.Tdew(P);
        if (h <= hl) return -(h - hv) / (hl - hv);
        return -f.Xph(P, h);
    }
    if (h <= hl) return f.Tbubble(P) - f.TphLiquid(P, h);
    // Continues the quality linearly past the dome, meeting -1 at hv: with hl 30, hv 110 and h 118
    // it gives -88/80 = -1.1.
    if (h >= hv) return -(h - hl) / (hv - hl);
    return -f.Xph(P, h);
}

}  // namespace hx
