#pragma once
// The fluid objects a network makes for itself: its refrigerant objects by
// class (NRSys001::NewRefrigerantObject: 0 RefrObj001 without data,
// 2 RefrObj003 on the property tables, any other RefrObj002 on REFPROP), the
// coolant objects of its air and coolant sides (CoolObj001 by substance
// number 0 to 7) and its moist-air object (AirObj001).

#include <memory>
#include <string>

#include "network/NRSys001.h"

class RefrPropBase001;

// The maker every network starts with: a CoolObj001 with the folder, or
// null for an id that names no coolant.
NRSys001::CoolantMaker DefaultCoolantMaker();
std::unique_ptr<RefrPropBase001> NewAirObject();

// Gives `object` the install folder and initialises it for refrigerant
// `name` as entry `index` of the network; the result of Initialize. When it
// fails, `failure` tells where: for the table-backed kind (2) the folder
// searched and the file that failed, else (or when no file was read) the
// install folder.
int InitializeRefrigerantObject(RefrPropBase001& object, int kind, const std::string& name, int index,
                                const std::string& installFolder, std::string& failure);
