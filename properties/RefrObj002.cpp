/*
 * Sets Kind to 1 and makes Initialize fail with an error row and -1.
 */
#include "properties/RefrObj002.h"

#include "framework/base/ErrLog.h"

RefrObj002::RefrObj002() { Kind = 1; }

int RefrObj002::Initialize(const std::string& name, int)
{
    HXErrLog.RaiseError("RefrObj002::Initialize", "REFPROP binding unavailable; fluid " + name + " not set up");
    return -1;
}
