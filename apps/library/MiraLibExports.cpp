// The forwarders of MiraLib: older hosts know the fluid-property functions
// under these names. Including both headers makes the compiler check that
// the host's declarations match the engine's.
#include "apps/library/MiraLib.h"
#include "properties/exports/FluidPropertyExports.h"

extern "C" {

// Takes the fluid by name, so it forwards to PropTXPCth and not to PropertyTXPCth, which expects a
// numeric code. Failure values come back unchanged, because the result is returned as it is.
double PropertyTXPCthS(const char* name, int prop, double T, double X, double P, double concentration, int mode)
{
    return PropTXPCth(name, prop, T, X, P, concentration, mode);
}

double PropertyTXPCtrS(const char* name, int prop, double T, double X, double P, double concentration, int mode)
{
    return PropTXPCtr(name, prop, T, X, P, concentration, mode);
}

// The state is h, then P. Both are doubles, so swapping them in the call would still compile.
double PropertyHPCthS(const char* name, int prop, double h, double P, double concentration, int mode)
{
    return PropHPCth(name, prop, h, P, concentration, mode);
}

double PropertyHPCtrS(const char* name, int prop, double h, double P, double concentration, int mode)
{
    return PropHPCtr(name, prop, h, P, concentration, mode);
}

// The called name differs from this one only in its small last letter. With a capital S the
// function would call itself without end.
double hrpscS(const char* name, double P, double s, double concentration, int mode)
{
    return hrpscs(name, P, s, concentration, mode);
}

// The STD names take a numeric code, so they forward to the Property functions rather than the
// Prop ones.
double PropertyTXPCthSTD(int code, int prop, double T, double X, double P, double concentration, int mode)
{
    return PropertyTXPCth(code, prop, T, X, P, concentration, mode);
}

double PropertyTXPCtrSTD(int code, int prop, double T, double X, double P, double concentration, int mode)
{
    return PropertyTXPCtr(code, prop, T, X, P, concentration, mode);
}

double PropertyHPCthSTD(int code, int prop, double h, double P, double concentration, int mode)
{
    return PropertyHPCth(code, prop, h, P, concentration, mode);
}

double PropertyHPCtrSTD(int code, int prop, double h, double P, double concentration, int mode)
{
    return PropertyHPCtr(code, prop, h, P, concentration, mode);
}

double hrpscSTD(int code, double P, double s, double concentration, int mode)
{
    return hrpsc(code, P, s, concentration, mode);
}

// Here fluid is a number from the moist air and coolant list, not a refrigerant code. inputKind
// and mode are both int, so the compiler does not check their order.
double FluidPropertySTD(int fluid, int property, double T, double second, double P, int inputKind, int mode)
{
    return FluidProperty(fluid, property, T, second, P, inputKind, mode);
}

}  // extern "C"
