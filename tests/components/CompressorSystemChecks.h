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

// The efficiencies the typed maps were generated from
// (tests/fixtures/components/maps/make_efficiency_maps.py) at the map
// refrigerant's pressure ratio and the speed n [rpm].
inline double EtaV(double ratio, double n) { return 0.92 - 0.02 * (n / 3600.0 - 1.0) - 0.01 * (ratio - 3.0); }
inline double EtaS(double ratio, double n)
{
    return 0.68 - 0.005 * (ratio - 3.0) * (ratio - 3.0) + 0.01 * (n / 3600.0 - 1.0);
}

// The stands of the efficiency compressors (R134a).
void CheckEffic001Stand(comptest::SystemRunner& s);
void CheckEffic002Stand(comptest::SystemRunner& s);  // map of R134a
void CheckEffic003Stand(comptest::SystemRunner& s);  // map of R410A
void CheckOilFld001Stand(comptest::SystemRunner& s);
void CheckOilFld002Stand(comptest::SystemRunner& s);
void CheckVurelStand(comptest::SystemRunner& s);

}  // namespace efftest
