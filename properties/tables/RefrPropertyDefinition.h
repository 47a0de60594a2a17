#pragma once
// RefrPropertyDefinition: the program-wide description of the current fluid
// behind the property front end. It says which refrigerant or coolant is
// selected (by refrigerant code), its name, critical data, molar mass and
// working limits, where its properties come from (the property source mode)
// and which of the loaded property tables are current.
//
// Property source modes:
//    0  the current refrigerant's property tables (the default)
//    1  two table sets of neighbouring concentrations ("AMMONIAWATER", -201)
//   -1  a fluid object handed over by the coil model
//   -2  coolant functions (codes 0 to 7)
//
// Table sets. A fluid F with name N under the install folder D keeps its
// ten files as D/PropTables/N/N001.bin ... N010.bin (text form N + tag +
// ".tbl"); they are loaded into fifteen tables by role, one table per role
// and cache key. A code's set is read at its first selection and kept for the
// run, so no property call ever reads a file. The tables of the
// concentration-dependent fluid are cached under their concentration ids in a
// cache of their own, so an id never meets a refrigerant code.
//
// A selection either succeeds completely or leaves the previous selection in
// place: code, name, data, mode and current table set are restored when it
// fails. A table set with a missing file still becomes current (its other
// tables work), the selection returns -1, and the missing files are tried once
// more at the next selection of the code after another code.

#include <array>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "properties/tables/Spline1d.h"
#include "properties/tables/Spline2d.h"

// The fifteen tables of one cache key, by role.
struct RefrTableGroup {
    Spline1d satVapourP;            // 001, abscissa P: T h v s u density
    Spline1d satLiquidP;            // 002, abscissa P
    Spline1d satVapourT;            // 001, abscissa T: P h v s u density
    Spline1d satLiquidT;            // 002, abscissa T
    Spline1d satLiquidTransport;    // 004, abscissa P: k mu cp sigma Pr nu
    Spline1d satVapourTransport;    // 003, abscissa P
    Spline2d superheatedPT;         // 005, (P, T): h v s u density
    Spline2d subcooledPT;           // 006, (P, T)
    Spline2d superheatedPH;         // 005, (P, h): T v s u density
    Spline2d subcooledPH;           // 006, (P, h)
    Spline2d superheatedTransport;  // 007, (P, T): k mu cp Pr nu
    Spline2d subcooledTransport;    // 008, (P, T)
    Spline2d twoPhasePH;            // 009, (P, h): X T v s u density
    Spline2d twoPhasePX;            // 009, (P, X): T h v s u density
    Spline2d twoPhaseTension;       // 010, (P, X): sigma

    // Set once the files of the group have been tried; retried is set when
    // the missing ones have been tried a second time.
    bool attempted = false;
    bool retried = false;

    RefrTableGroup();
    RefrTableGroup(const RefrTableGroup&) = delete;
    RefrTableGroup& operator=(const RefrTableGroup&) = delete;
};

// References to the tables that the table functions read. Never null: an
// empty set points at tables that are not loaded and refuse every lookup.
struct RefrTableSet {
    Spline1d* satVapourP = nullptr;
    Spline1d* satLiquidP = nullptr;
    Spline1d* satVapourT = nullptr;
    Spline1d* satLiquidT = nullptr;
    Spline1d* satLiquidTransport = nullptr;
    Spline1d* satVapourTransport = nullptr;
    Spline2d* superheatedPT = nullptr;
    Spline2d* subcooledPT = nullptr;
    Spline2d* superheatedPH = nullptr;
    Spline2d* subcooledPH = nullptr;
    Spline2d* superheatedTransport = nullptr;
    Spline2d* subcooledTransport = nullptr;
    Spline2d* twoPhasePH = nullptr;
    Spline2d* twoPhasePX = nullptr;
    Spline2d* twoPhaseTension = nullptr;

    void PointAt(RefrTableGroup& group);
    bool PointsInto(const RefrTableGroup& group) const;
};

// One line of the concentration list "LstConcentration.dat".
struct ConcentrationRecord {
    int id = 0;
    double concentration = 0.0;      // [%]
    double criticalPressure = 0.0;   // [kPa]
    double criticalTemperature = 0.0;  // [K]
    double molarMass = 0.0;          // [g/mol]
    double upperSinglePhaseT = 0.0;  // [C]
    double lowerSinglePhaseT = 0.0;
    double upperSaturationT = 0.0;
    double lowerSaturationT = 0.0;
    double upperPressure = 0.0;      // [kPa]
    double lowerPressure = 0.0;
};

class RefrPropertyDefinition {
public:
    static constexpr int kNoLoadedCode = -90571;
    static constexpr int kConcentrationFluidCode = -201;
    static constexpr int kFirstUserCode = 1000;
    static constexpr int kMaxConcentrations = 21;
    static constexpr double kCacheReset = -1e20;

    RefrPropertyDefinition();
    ~RefrPropertyDefinition();
    RefrPropertyDefinition(const RefrPropertyDefinition&) = delete;
    RefrPropertyDefinition& operator=(const RefrPropertyDefinition&) = delete;

    // Selects a fluid and makes its tables current, loading them on first
    // use; 0 on success, -1 when the code cannot be selected or a table of
    // its set is missing.
    int LetRefrigerant(int code, const std::string& folder);
    // The selection alone (mode, code, name, data, current table set).
    int SetRefrigerantData(int code, const std::string& folder);
    // Reads a user fluid's ".DEF" file, path + ".DEF"; 0 or -1.
    int LaterRefrInitialize(const std::string& path);
    void FreeAllTables();
    void FreeTables(int code);
    int GetRefType() const { return currentCode_; }
    // Where the last reading of table or definition files failed ("folder
    // searched: ..., file that failed: ..."); empty when it succeeded. Kept
    // until files are read again, so that the caller of a failed selection
    // can name them.
    const std::string& GetReadFailure() const { return readFailure_; }
    void ClearReadFailure() { readFailure_.clear(); }

    // Codes of the built-in fluid table, in table order.
    static std::vector<int> BuiltInFluidCodes();

    // Reads every table of the set folder/stem + number + ".bin" (those of a
    // blend included) as a selection does; true when each one loads. On
    // failure `failure` names the file, and the error stays raised.
    static bool TableSetLoads(const std::filesystem::path& folder, const std::string& stem, std::string& failure);

    // Concentration-dependent fluid. Loading reads each concentration's set
    // at its first use (and once more when allowed); 0 when both current
    // sets are complete, else -1.
    int LoadConcentrationTables(bool allowRetry = true);
    void LetConcentrationList(const std::string& fluidFolder);
    void BindConcentrationSets();
    void SelectLowConcentration();
    void SelectHighConcentration();
    double InterpolateConcentration(double lower, double upper) const;
    // Weight of the upper concentration set in InterpolateConcentration.
    double UpperConcentrationWeight() const;

    // Back to the constructor values, freeing every table (between tests).
    void Reset();

    // Everything a failed selection must give back, and what a caller that
    // switches the fluid for a while puts back afterwards.
    struct Selection {
        int currentCode;
        int mode;
        unsigned char blend;
        double upperSinglePhaseT, lowerSinglePhaseT, upperSaturationT, lowerSaturationT;
        std::array<double, 3> upperPressure, lowerPressure;
        std::string name;
        double criticalPressure, criticalTemperature, molarMass;
        double dewP, dewT, bubbleP, bubbleT;
        std::string folder;
        RefrTableSet current;
        int loadedCode;
        unsigned char loaded;
        int loadedStatus;
    };
    Selection SaveSelection() const { return Save(); }
    void RestoreSelection(const Selection& s) { Restore(s); }

    // ---- Current fluid -----------------------------------------------------
    int GetMode() const { return mode_; }
    // Only the coil model's fluid-object switch of the front end sets the mode
    // directly; every other change goes through a selection.
    void SetMode(int mode) { mode_ = mode; }
    int GetLoadedCode() const { return loadedCode_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetFolder() const { return folder_; }
    double GetCriticalPressure() const { return criticalPressure_; }
    double GetCriticalTemperature() const { return criticalTemperature_; }
    double GetMolarMass() const { return molarMass_; }
    bool IsBlend() const { return blend_ != 0; }
    bool IsLoaded() const { return loaded_ != 0; }
    bool UsesBinaryTables() const { return binaryTables_ != 0; }
    double GetUpperSinglePhaseT() const { return upperSinglePhaseT_; }
    double GetLowerSinglePhaseT() const { return lowerSinglePhaseT_; }
    double GetUpperSaturationT() const { return upperSaturationT_; }
    double GetLowerSaturationT() const { return lowerSaturationT_; }
    // The three pressure pairs [kPa]; every selection sets them alike.
    double GetUpperPressure(int pair = 1) const { return upperPressure_[PairIndex(pair)]; }
    double GetLowerPressure(int pair = 1) const { return lowerPressure_[PairIndex(pair)]; }

    // User fluids: code 1000 + k names entry k.
    std::vector<std::string>& UserFluidNames() { return userNames_; }

    // The current table set, read by the table functions.
    const RefrTableSet& Tables() const { return current_; }
    const RefrTableSet& LowConcentrationTables() const { return lowSet_; }
    const RefrTableSet& HighConcentrationTables() const { return highSet_; }
    // How many table files have been read since start (the retry rules of the
    // selections are checked against it).
    long GetFileLoadCount() const { return fileLoads_; }
    // Cache keys that hold a table set, refrigerant codes and concentrations.
    std::size_t CachedRefrigerantSets() const { return refrigerantTables_.size(); }
    std::size_t CachedConcentrationSets() const { return concentrationTables_.size(); }

    // Saturation caches of the table functions: pressure [kPa] and dew or
    // bubble temperature [C] of the last lookup.
    double DewCacheP = -99999.0;
    double DewCacheT = -99999.0;
    double BubbleCacheP = -99999.0;
    double BubbleCacheT = -99999.0;
    void ResetSaturationCaches();

    // Held for the coil model and the correlations.
    int VoidFractionModel = 0;
    double TwoPhaseMassFluxCap = 2000.0;

    // Requested concentration [%] of the concentration-dependent fluid, and
    // the coolant concentration handed to the coolant functions.
    double Concentration = -1.0;

    // ---- Concentration data (read-only views for callers and tests) --------
    int GetConcentrationCount() const { return concentrationCount_; }
    const ConcentrationRecord& GetConcentrationRecord(int index) const;
    int GetLowConcentrationId() const { return lowId_; }
    int GetHighConcentrationId() const { return highId_; }
    double GetLowConcentration() const { return lowConcentration_; }
    double GetHighConcentration() const { return highConcentration_; }
    bool IsConcentrationListRead() const { return listRead_ != 0; }

private:
    struct FluidRow;
    Selection Save() const;
    void Restore(const Selection& s);

    static std::size_t PairIndex(int pair) { return pair == 2 ? 1u : pair == 3 ? 2u : 0u; }
    static const FluidRow* FluidRows(std::size_t& count);
    static const FluidRow* FindFluidRow(int code);
    // Folder of the current fluid's tables: <folder>/PropTables/<name>.
    std::filesystem::path FluidFolder() const;
    void TakeFluidRow(const FluidRow& row);
    void SetPressureLimits(double upper, double lower);

    RefrTableGroup& GroupOf(std::map<int, std::unique_ptr<RefrTableGroup>>& cache, int key);
    // Loads the group's roles from D/stem + number (+ ".bin"); true when every
    // required role is loaded. Roles already loaded are left alone.
    bool LoadGroup(RefrTableGroup& group, const std::filesystem::path& fluidFolder, const std::string& stem,
                   bool blend);
    // Loads a group at its first use and retries its missing roles once when
    // allowed; true when every required role is loaded.
    bool EnsureGroup(RefrTableGroup& group, const std::filesystem::path& fluidFolder, const std::string& stem,
                     bool blend, bool allowRetry);
    void ChooseConcentrationBracket();
    void FreeGroup(RefrTableGroup& group);
    void PointAtBlank(RefrTableSet& set) { set.PointAt(*blank_); }

    std::vector<std::string> userNames_;
    int currentCode_ = 0;
    int loadedCode_ = kNoLoadedCode;
    unsigned char blend_ = 0;
    double upperSinglePhaseT_ = 0.0;
    double lowerSinglePhaseT_ = 0.0;
    double upperSaturationT_ = 0.0;
    double lowerSaturationT_ = 0.0;
    std::array<double, 3> upperPressure_{};
    std::array<double, 3> lowerPressure_{};
    int mode_ = 0;
    std::string name_;
    double criticalPressure_ = 0.0;
    double criticalTemperature_ = 0.0;
    double molarMass_ = 0.0;
    std::string folder_;
    unsigned char loaded_ = 0;
    unsigned char binaryTables_ = 1;
    // Status of the last completed selection: an incomplete table set keeps
    // answering -1 when the same code is selected again.
    int loadedStatus_ = 0;
    long fileLoads_ = 0;
    std::string readFailure_;

    unsigned char listRead_ = 0;
    int concentrationCount_ = 0;
    std::array<ConcentrationRecord, kMaxConcentrations> records_{};
    int lowId_ = 0;
    int highId_ = 0;
    int lowIndex_ = 0;
    int highIndex_ = 0;
    double lastConcentration_ = -100.0;
    double lowConcentration_ = 0.0;
    double highConcentration_ = 0.0;
    bool bracketChosen_ = false;

    std::map<int, std::unique_ptr<RefrTableGroup>> refrigerantTables_;
    std::map<int, std::unique_ptr<RefrTableGroup>> concentrationTables_;
    std::unique_ptr<RefrTableGroup> blank_;
    RefrTableSet current_;
    RefrTableSet lowSet_;
    RefrTableSet highSet_;
};

// The program-wide definition of the current fluid.
extern RefrPropertyDefinition RefrDefinition;

// True when a fluid name may become part of a file path: not empty, no
// folder separator, no "..", no control character.
bool IsSafeFluidName(const std::string& name);

// Readers of the one-line ".DEF" file and of the concentration list: fields
// split at any of ",;\t!\n:" (empty fields skipped), numbers read from the
// start of a field.
namespace RefrDefinitionText {
std::vector<std::string> SplitFields(const std::string& line);
bool ReadDouble(const std::string& text, double& value);
bool ReadInt(const std::string& text, int& value);
// The next line without its '\r'; false at the end of the stream.
bool NextLine(std::istream& in, std::string& line);
}  // namespace RefrDefinitionText
