// The refrigerant objects the network makes for the control file's REFR
// lines, by class: 0 plain, 1 outside library, 2 table-backed. A class that
// is not part of the engine yet gives no object, and LetRefrigerant then
// refuses the line.

#include "framework/network/NRSys001.h"
#include "properties/RefrPropBase001.h"

std::unique_ptr<RefrPropBase001> NRSys001::NewRefrigerantObject(int)
{
    return nullptr;
}
