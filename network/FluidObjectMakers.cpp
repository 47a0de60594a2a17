#include "network/FluidObjectMakers.h"

#include "properties/fluids/AirCoolObjects.h"
#include "properties/fluids/RefrObj001.h"
#include "properties/fluids/RefrObj002.h"
#include "properties/fluids/RefrObj003.h"

NRSys001::CoolantMaker DefaultCoolantMaker()
{
    return [](const std::string& folder, int id) -> std::unique_ptr<RefrPropBase001> {
        auto object = std::make_unique<CoolObj001>();
        object->LetPath(folder);
        if (object->Initialize(folder, id) != 0) return nullptr;
        return object;
    };
}

std::unique_ptr<RefrPropBase001> NewAirObject() { return std::make_unique<AirObj001>(); }

std::unique_ptr<RefrPropBase001> NRSys001::NewRefrigerantObject(int kind)
{
    switch (kind) {
    case 0: return std::make_unique<RefrObj001>();
    case 2: return std::make_unique<RefrObj003>();
    default: return std::make_unique<RefrObj002>();
    }
}
