#pragma once
// One exchanger built by the system builder from a few system-file rows, in
// a temporary working folder, so that its sides carry the network's R134a
// and water objects; it lives as long as the object.

#include <functional>
#include <memory>
#include <string>

#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace hxtest {

struct BuiltComponent {
    miratest::ScopedWorkDir Dir;
    std::unique_ptr<comptest::SystemRunner> Runner;
    int Status = -1;  // the build's result
    Component001* Component = nullptr;
};

// Component 0 of type `type` with the P and V rows `rows` (tab-separated,
// one per line). `prepare` runs first in the working folder (files the
// component reads by a relative name).
inline std::unique_ptr<BuiltComponent> BuildOne(int type, const std::string& rows,
                                                const std::function<void()>& prepare = {},
                                                const std::string& refrigerant = "R134a")
{
    auto b = std::make_unique<BuiltComponent>();
    if (prepare) prepare();
    miratest::WriteFile("probe.sys", "! one exchanger of a test\nC\t0\t" + std::to_string(type) +
                                         "\tn\t10001\tY\t! probe\n" + rows);
    comptest::WriteControlFile("probe.sys", refrigerant);
    b->Runner = std::make_unique<comptest::SystemRunner>();
    b->Status = b->Runner->System().GetSystemCtrl("SystemConfig.dat");
    b->Component = b->Runner->Network().GetComponent(0);
    return b;
}

}  // namespace hxtest
