/*
 * Builds the network's fluid objects and reports why a refrigerant could not be initialised. The
 * makers hand ownership to the caller; InitializeRefrigerantObject works on an object made earlier
 * and needs the kind it was made with, since the kind picks the failure text.
 */
#include "network/FluidObjectMakers.h"

#include "properties/fluids/AirCoolObjects.h"
#include "properties/fluids/RefrObj001.h"
#include "properties/fluids/RefrObj002.h"
#include "properties/fluids/RefrObj003.h"
#include "properties/tables/RefrPropertyDefinition.h"

NRSys001::CoolantMaker DefaultCoolantMaker()
{
    return [](const std::string& folder, int id) -> std::unique_ptr<RefrPropBase001> {
        auto object = std::make_unique<CoolObj001>();
        object->LetPath(folder);
        // Any nonzero status drops the new object, unlike the refrigerant case below, where only a
        // negative one is a failure.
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

int InitializeRefrigerantObject(RefrPropBase001& object, int kind, const std::string& name, int index,
                                const std::string& installFolder, std::string& failure)
{
    failure.clear();
    // What an earlier fluid's reading left must not be told for this one.
    RefrDefinition.ClearReadFailure();
    object.LetPath(installFolder);
    const int status = object.Initialize(name, index);
    if (status >= 0) return status;
    // The read failure is shared state, cleared before Initialize, so text found here comes from
    // this call.
    if (kind == 2 && !RefrDefinition.GetReadFailure().empty()) {
        failure = RefrDefinition.GetReadFailure();
    } else {
        // An empty install folder (TAVOMIRA not set) means the working folder.
        failure = "install folder: " +
                  (installFolder.empty() ? std::string("none, the working folder") : installFolder);
    }
    return status;
}
