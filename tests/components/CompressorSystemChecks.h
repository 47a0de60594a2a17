#pragma once
// Hand checks of the efficiency-compressor test stands (system files of
// tests/fixtures/components/), shared by the table of refrigerant systems
// and the map stands: each recomputes the solved component's outputs from
// its given states with the property front end.

#include <string>

#include "tests/support/SystemRun.h"

namespace efftest {

// Mr, Power, H_dis_s, VOL_suc, S_suc, H_Dis and DISCTEMP of an efficiency
// compressor from its solved suction and discharge states and efficiencies.
// A refit after the last solve may have moved the efficiencies by up to
// `refitTol` (the refit's tolerance): Mr and Power are checked within it.
void CheckStand(comptest::SystemRunner& s, int component, const std::string& refrigerant, double refitTol = 0.0);

// The stands of the efficiency compressors (R134a).
void CheckEffic001Stand(comptest::SystemRunner& s);
void CheckOilFld001Stand(comptest::SystemRunner& s);
void CheckOilFld002Stand(comptest::SystemRunner& s);
void CheckVurelStand(comptest::SystemRunner& s);

}  // namespace efftest
