#pragma once
// CoolantPropertyDefinition: the program-wide definition of the coolant
// (secondary fluid) that the table-based moist-air and coolant functions
// serve, and the mode byte that switches those functions between moist air
// (0) and the selected coolant (1).
//
// Coolant ids and their table files below the install folder D, in
// D/PropTables/Coolant/<name>.bin (text form <name>.tbl):
//    0 "Water"            two Spline1d, 7 columns: T [degC], h [J/kg],
//                         density [kg/m3], cp [J/kg K], conductivity
//                         [W/m K], viscosity [Pa s], freezing point [degC]
//    1 "PGLYCOL"          propylene glycol - water
//    2 "EGLYCOL"          ethylene glycol - water
//    3 "SODIUMCHLORIDE"   sodium chloride - water
//    4 "CALCIUMCHLORIDE"  calcium chloride - water
//    5 "METHANOL"         methyl alcohol - water
//    6 "ETHANOL"          ethyl alcohol - water
// A solution file has 8 columns: concentration (mass fraction), T [degC],
// h, density, cp, conductivity, viscosity, freezing point; rows are blocks
// of equal concentration. It is read twice: by (concentration, T), which
// accepts a concentration up to one full concentration range beyond each end
// of the table, and by (concentration, h), which accepts none. The reading by
// T extends the temperature range by the same fraction, so that a state below
// a block's freezing point is extrapolated, not refused.
//
// Tables, once loaded, stay loaded for the run; selecting another coolant
// binds its tables without freeing the others. A failed load is reported by
// the table loaders and tried again at the next selection of that coolant;
// callers test HXErrLog.ErrFlag.

#include <map>
#include <string>

#include "properties/tables/Spline1d.h"
#include "properties/tables/Spline2d.h"

class CoolantPropertyDefinition {
public:
    static constexpr int kNoCoolant = -90571;

    CoolantPropertyDefinition();
    CoolantPropertyDefinition(const CoolantPropertyDefinition&) = delete;
    CoolantPropertyDefinition& operator=(const CoolantPropertyDefinition&) = delete;

    // Selects and loads the coolant: 0, or -1 for an id outside 0 to 6.
    int LetCoolantType(int id, const std::string& folder);
    void LetCoolantMode(unsigned char mode) { mode_ = mode; }
    void FreeCoolantTables();
    void FreeCoolant(int id);
    void BindTables();
    void Reset();

    unsigned char GetMode() const { return mode_; }
    bool IsCoolantMode() const { return mode_ == 1; }
    int GetCoolantId() const { return coolantId_; }
    int GetLoadedId() const { return loadedId_; }
    const std::string& GetName() const { return name_; }
    bool HasCoolantTables() const { return coolantTables_ != 0; }
    void SetBinary(bool binary) { binary_ = binary ? 1 : 0; }
    bool IsBinary() const { return binary_ != 0; }
    const std::string& GetInstallFolder() const { return installFolder_; }

    // The tables of the selected solution (unloaded tables when none).
    Spline2d& SolutionByT() { return *solutionByT_; }
    Spline2d& SolutionByH() { return *solutionByH_; }
    Spline1d& WaterByT() { return waterByT_; }
    Spline1d& WaterByH() { return waterByH_; }

    // Table file name of a coolant id, "" outside 0 to 6.
    static std::string NameOf(int id);

private:
    std::string TablePath() const;
    void BindTablesOf(int id);

    int coolantId_ = kNoCoolant;
    int loadedId_ = kNoCoolant;
    std::string name_;
    unsigned char coolantTables_ = 0;
    unsigned char binary_ = 1;
    unsigned char mode_ = 0;
    std::string installFolder_;

    std::map<int, Spline2d> byT_;
    std::map<int, Spline2d> byH_;
    Spline2d none2d_;
    Spline2d* solutionByT_ = nullptr;
    Spline2d* solutionByH_ = nullptr;
    Spline1d waterByT_;
    Spline1d waterByH_;
};

// The program-wide coolant definition.
extern CoolantPropertyDefinition CoolantDefinition;
