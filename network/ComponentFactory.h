#pragma once
// The component factory: the one table from type number to component class.
//
// Every type number a system file may name is listed with its class; a row
// whose class is not part of the engine yet has no constructor and is
// refused exactly like a number that is not in the table. Adding a class
// means giving its row a constructor, nothing more.
//
// Tests may register component doubles under a type number through the
// test-only registry below. It is kept apart from the engine's table,
// consulted first, and emptied whenever the program state is reset.

#include <functional>
#include <memory>
#include <span>

#include "base/Component001.h"

using ComponentConstructor = std::unique_ptr<Component001> (*)();

struct ComponentTypeEntry {
    int Type;
    const char* ClassName;
    ComponentConstructor Create;  // null: the type is refused
};

// The engine's table, in ascending type order.
std::span<const ComponentTypeEntry> ComponentTypeTable();
// The row of `type`, or null for a number without a class.
const ComponentTypeEntry* FindComponentType(int type);
// A new component of the class of `type`, or null when the type is refused.
std::unique_ptr<Component001> NewComponentOfType(int type);

// ---- Test-only registry -------------------------------------------------------

using TestComponentMaker = std::function<std::unique_ptr<Component001>()>;
void RegisterTestComponentType(int type, TestComponentMaker maker);
void ClearTestComponentTypes();
