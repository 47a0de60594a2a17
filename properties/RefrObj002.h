#pragma once
// RefrObj002: the refrigerant fluid object whose properties come from the
// REFPROP library, with the program's own tables (RefrObj003) as its
// fall-back.
//
// The binding to the library is not part of this build yet: Initialize
// reports the object unavailable and returns -1, so every owner sees a
// failed set-up instead of numbers from an unset fluid. Until a fluid has
// been selected the inherited table operations fail with their sentinel.

#include <string>

#include "properties/RefrObj003.h"

class RefrObj002 : public RefrObj003 {
public:
    RefrObj002();

    int Initialize(const std::string& name, int index) override;
};
