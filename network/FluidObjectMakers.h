#pragma once
// The fluid objects a network makes for itself: its refrigerant objects by
// class (NRSys001::NewRefrigerantObject: 0 RefrObj001 without data,
// 2 RefrObj003 on the property tables, any other RefrObj002 on REFPROP), the
// coolant objects of its air and coolant sides (CoolObj001 by substance
// number 0 to 7) and its moist-air object (AirObj001).

#include <memory>

#include "network/NRSys001.h"

class RefrPropBase001;

// The maker every network starts with: a CoolObj001 with the folder, or
// null for an id that names no coolant.
NRSys001::CoolantMaker DefaultCoolantMaker();
std::unique_ptr<RefrPropBase001> NewAirObject();
