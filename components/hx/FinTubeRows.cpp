#include "components/hx/FinTubeRows.h"
#include "base/UnitConstants.h"

#include <limits>

namespace hx {

namespace {

using units::kEnglish;

}  // namespace

double CoilSideFluid::Call(PairOperation op, double a, double b, double conc) const
{
    RefrPropBase001* f = owner_.GetFluidObject(0);
    if (f == nullptr) {
        owner_.GetLog().RaiseError(where_, "no fluid object");
        return RefrPropBase001::kFailed;
    }
    return (f->*op)(owner_.GetSubstanceName(0), a, b, kEnglish, conc, 0);
}

double CoilSideFluid::PTtoHvap(double p, double t, double v) const
{
    RefrPropBase001* f = owner_.GetFluidObject(0);
    if (f == nullptr) {
        owner_.GetLog().RaiseError(where_, "no fluid object");
        return RefrPropBase001::kFailed;
    }
    return f->PTtoHvap(owner_.GetSubstanceName(0), p, t, v, kEnglish, -1.0, 0);
}

double CoilSideFluid::CriticalPressure() const
{
    RefrPropBase001* f = owner_.GetFluidObject(0);
    double pc = 0.0;
    double tc = 0.0;
    if (f == nullptr || f->GetCritical(owner_.GetSubstanceName(0), pc, tc, kEnglish) != 0 || !(pc > 0.0))
        return std::numeric_limits<double>::max();
    return pc;
}

void CoilSideFluid::SetConcentration(double c) const
{
    if (RefrPropBase001* f = owner_.GetFluidObject(0)) f->LetConcentration(owner_.GetSubstanceName(0), c);
}

double CoilSideFluid::ExitState(bool byPressure, bool evaporator, double P, double h) const
{
    if (byPressure) return PHtoSupSub(P, h);
    const double hv = PXtoH(P, 1.0);
    const double hl = PXtoH(P, 0.0);
    if (evaporator) {
        if (h >= hv) return PHtoT(P, h) - PXtoT(P, 1.0);
        if (h <= hl) return -(h - hv) / (hl - hv);
        return -PHtoX(P, h);
    }
    if (h <= hl) return PXtoT(P, 0.0) - PHtoTliq(P, h);
    if (h >= hv) return -(h - hl) / (hv - hl);
    return -PHtoX(P, h);
}

}  // namespace hx
