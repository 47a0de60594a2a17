#pragma once
// DummyComponent001 (type 0): a place holder with one constant and ten value
// slots that links and transfers can reach like the variables of any other
// component. It solves nothing.
//
// Ports: none.
// Equations: none.
// Parameters: 0 CONST, a constant [no unit], 0 at construction.
// Variables: 0-9 VAR, input values [no unit]: kind 'o', fixed computed
//   outputs, 0 at construction, bounds 0 .. 1e20; the solver never solves
//   for them.
// A "y" in the direct-calculation field of its C row has no effect.
// System file: examples/fan-and-pump/fanpump.sys

#include <array>

#include "base/Component001.h"

class DummyComponent001 : public Component001 {
public:
    static constexpr int kTypeNumber = 0;
    static constexpr int kSlotCount = 10;

    DummyComponent001();
    std::string GetTitle() const override;

private:
    std::array<SolvVariable, kSlotCount> vars_;
    std::array<Parameter, 1> params_;
};
