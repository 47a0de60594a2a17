// Writes the moist-air ("AirProp") and coolant ("Coolant") table sets below
// an install folder, in the binary form the engine reads:
//   mira_tablegen <install folder>
// gives <install folder>/PropTables/AirProp/... and .../Coolant/....
// The build runs it, so a fresh build finds its tables where TAVOMIRA points.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/ErrLog.h"
#include "properties/aircoolant/CoolantPropertyTables.h"
#include "properties/aircoolant/MoistAirTables.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <install folder>\n", argc > 0 ? argv[0] : "mira_tablegen");
        return 2;
    }
    const std::filesystem::path tables = std::filesystem::path(argv[1]) / "PropTables";
    if (!WriteMoistAirTables(tables / "AirProp", StandardMoistAirTables(), true) ||
        !WriteCoolantTables(tables / "Coolant", CoolantTableLayout{}, true)) {
        std::fprintf(stderr, "mira_tablegen: %s\n", HXErrLog.GetText().c_str());
        return 1;
    }
    // The build's record that the set is complete.
    std::ofstream stamp(tables / "airtables.stamp", std::ios::trunc);
    stamp << "AirProp Coolant\n";
    return stamp ? 0 : 1;
}
