// The shared library's own translation unit: everything it exports comes from
// the routines of RefpropApi.cpp, linked in whole from mira_refprop.
#include "platform/refprop/RefpropApi.h"
