#pragma once
// The coil registry: every detailed coil of the program by integer id.
//
// Callers choose the ids (the coil link hands out new ones). Four ids are
// reserved for fixed coils that exist for the whole program and are never
// entries of the map, so erasing an id can never remove one of them.

#include <map>
#include <memory>

#include "coil/gCoil.h"

class gCoilRegistry {
public:
    static constexpr int kReservedIds[4] = {-3556, -3555, -2556, -2555};

    gCoilRegistry();

    // The coil of an id: a fixed coil for a reserved id, else the map entry,
    // inserted as a default coil when the id is new. It does not fail.
    gCoil& Get(int id);
    // Destroys and erases the map entry of id; false for a reserved id or an
    // id not in the map.
    bool Erase(int id);
    bool Contains(int id) const { return coils_.count(id) != 0; }
    std::size_t Size() const { return coils_.size(); }

    static bool IsReserved(int id);

    // An empty map and four default fixed coils, as at program start.
    void Reset();

private:
    std::map<int, std::unique_ptr<gCoil>> coils_;
    std::unique_ptr<gCoil> fixed_[4];
};

// The program's registry.
extern gCoilRegistry CoilRegistry;

// The coil of an id, through the program's registry.
gCoil& GetCoilObject(int id);
