#pragma once
// WairPropertyDefinition: the program-wide definition of the moist-air
// tables.
//
// Moist-air properties are tabulated for a list of atmospheric pressures.
// The definition reads that list once, picks the two listed pressures that
// bracket the current atmospheric pressure, loads the tables of both (once
// each, kept for the run) and binds them as the current lower and upper
// sets; the moist-air table functions evaluate both and blend linearly in
// pressure. A dry-air table by temperature, the same at every pressure, is
// loaded beside them.
//
// Files below the install folder D, in D/PropTables/AirProp/ (binary ".bin"
// by default, text ".dat" for the list and ".tbl" for the tables):
//   100      the pressure list: pressures in psia, each above 0, ended by
//            -256 (text: numbers separated by blanks; binary: raw doubles)
//   111<i>   moist air at the i-th listed pressure (i from 0, "%d"): blocks
//            of equal T [degC], rows of rising RH; 7 columns T, RH [0..1],
//            wet bulb [degC], dew point [degC], cp [J/kg K], W [kg/kg dry
//            air], h [J/kg dry air]. Read three times, with RH, h and W as
//            the second abscissa.
//   010<i>   saturated air at that pressure: 3 columns T [degC], W, h; read
//            three times, by T, by W and by h.
//   200      dry air by T [degC]: 8 columns T, conductivity [W/m K],
//            viscosity [Pa s], cp [J/kg K], density at 101.325 kPa [kg/m3],
//            h [J/kg], Prandtl number, kinematic viscosity [m2/s].
// No table extrapolates.
//
// A missing pressure list is reported once and not retried; a missing table
// stays unloaded (its loader reports it) and is tried again at the next
// LetAtm. Callers test HXErrLog.ErrFlag after LetAtm.

#include <map>
#include <string>
#include <vector>

#include "properties/tables/Spline1d.h"
#include "properties/tables/Spline2d.h"

// The six tables of one listed pressure, as the table functions read them.
struct WairTableSet {
    Spline2d* byRH = nullptr;  // x2 = RH: wet bulb, dew point, cp, W, h
    Spline2d* byH = nullptr;   // x2 = h: RH, wet bulb, dew point, cp, W
    Spline2d* byW = nullptr;   // x2 = W: RH, wet bulb, dew point, cp, h
    Spline1d* satByT = nullptr;  // saturated air by T: W, h
    Spline1d* satByW = nullptr;  // by W: T, h
    Spline1d* satByH = nullptr;  // by h: T, W
};

class WairPropertyDefinition {
public:
    static constexpr double kNotPicked = -256.0;

    WairPropertyDefinition();
    WairPropertyDefinition(const WairPropertyDefinition&) = delete;
    WairPropertyDefinition& operator=(const WairPropertyDefinition&) = delete;

    // Selects the atmospheric pressure [kPa], picks the brackets and loads
    // what is missing. 0; -1 for a pressure that is not a positive number.
    int LetAtm(double Patm, const std::string& folder);
    // Reads the pressure list (converted to kPa).
    void GetAtmList();
    void PickBrackets();
    void BindTables();
    void FreePressureTables(int index);
    void FreeTables();

    // Linear in pressure between the two brackets; the lower value when the
    // bracket pressures coincide.
    double BlendByPressure(double lower, double upper) const;
    // Whether the upper set has to be evaluated at all.
    bool BlendsTwoSets() const;

    // Back to the state at program start.
    void Reset();

    void SetBinary(bool binary) { binary_ = binary ? 1 : 0; }
    bool IsBinary() const { return binary_ != 0; }
    bool IsInitialized() const { return initialized_ != 0; }
    double GetPatm() const { return Patm_; }
    double GetLastPressure() const { return lastPressure_; }
    double GetLowerPressure() const { return lowerPressure_; }
    double GetUpperPressure() const { return upperPressure_; }
    int GetLowerIndex() const { return lowerIndex_; }
    int GetUpperIndex() const { return upperIndex_; }
    int GetPressureCount() const { return pressureCount_; }
    const std::vector<double>& GetPressureList() const { return pressures_; }
    const std::string& GetInstallFolder() const { return installFolder_; }
    // Counts the picks, so that values cached per pressure can tell when the
    // bracket changed.
    unsigned GetPickCount() const { return pickCount_; }

    const WairTableSet& Lower() const { return lower_; }
    const WairTableSet& Upper() const { return upper_; }
    Spline1d& DryAir() { return dryAir_; }
    bool HasPressureTables(int index) const { return byRH_.count(index) != 0; }

private:
    std::string TablePath(const std::string& stem, bool table) const;
    WairTableSet SetOf(int index);
    void LoadPressureTables(int index);

    double Patm_ = 101.3;
    double lastPressure_ = kNotPicked;
    double upperPressure_ = 101.3;
    double lowerPressure_ = 101.3;
    unsigned char initialized_ = 0;
    unsigned char binary_ = 1;
    std::vector<double> pressures_;
    int lowerIndex_ = 0;
    int upperIndex_ = 0;
    int pressureCount_ = 0;
    std::string installFolder_;
    unsigned pickCount_ = 0;

    // Tables by pressure index, created on first use. Map nodes do not move,
    // so the bound sets may point into them.
    std::map<int, Spline2d> byRH_;
    std::map<int, Spline2d> byH_;
    std::map<int, Spline2d> byW_;
    std::map<int, Spline1d> satByT_;
    std::map<int, Spline1d> satByW_;
    std::map<int, Spline1d> satByH_;
    WairTableSet lower_;
    WairTableSet upper_;
    // Bound while nothing else is: tables that refuse every lookup.
    Spline2d none2d_;
    Spline1d none1d_;
    Spline1d dryAir_;
};

// The program-wide moist-air table definition.
extern WairPropertyDefinition WairDefinition;
