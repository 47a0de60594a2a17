/*
 * Resolves an integer id to its coil, trying the fixed slots before the map, and builds a map coil
 * on first lookup.
 */
#include "coil/CoilRegistry.h"

#include "base/ProgramState.h"

gCoilRegistry CoilRegistry;

namespace {
// Must stay below CoilRegistry's definition, so the registry is constructed before its reset is
// registered.
const int kResetRegistry = RegisterStateReset([] { CoilRegistry.Reset(); });
}  // namespace

gCoilRegistry::gCoilRegistry()
{
    for (auto& coil : fixed_) coil = std::make_unique<gCoil>();
}

bool gCoilRegistry::IsReserved(int id)
{
    for (int reserved : kReservedIds)
        if (id == reserved) return true;
    return false;
}

gCoil& gCoilRegistry::Get(int id)
{
    // Slots pair by index: id -3555 gives fixed_[1].
    for (int i = 0; i < 4; ++i)
        if (id == kReservedIds[i]) return *fixed_[i];
    // A new id inserts a null pointer here, filled next.
    auto& slot = coils_[id];
    if (!slot) slot = std::make_unique<gCoil>();
    return *slot;
}

bool gCoilRegistry::Erase(int id)
{
    if (IsReserved(id)) return false;
    return coils_.erase(id) != 0;
}

void gCoilRegistry::Reset()
{
    // Destroys the map's coils, so references Get returned for them dangle.
    coils_.clear();
    // In place: a fixed coil keeps its address for the whole program.
    for (auto& coil : fixed_) *coil = gCoil{};
}

gCoil& GetCoilObject(int id)
{
    return CoilRegistry.Get(id);
}
