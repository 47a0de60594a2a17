/*
 * Keeps one current fluid for the program: a selection turns a code into a name, critical data and
 * limits, then points the current table set at a cached group of splines. LetRefrigerant runs
 * SetRefrigerantData first, which saves the old state, changes the fields and restores them on
 * failure, and then fills the group through EnsureGroup and LoadGroup. Groups are owned by two
 * maps, while the table sets only hold pointers into them, so freeing a group must first redirect
 * the sets to the blank group. Table loading reports through the shared error flag of HXErrLog,
 * which must be down before a load is tried.
 */
#include "properties/tables/RefrPropertyDefinition.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "base/ErrLog.h"
#include "base/FileFailures.h"
#include "base/ProgramState.h"
#include "properties/PropertyFrontEnd.h"

RefrPropertyDefinition RefrDefinition;

namespace {
// The constant exists so that the registration runs during static initialisation. It stands after
// RefrDefinition because objects in one source file are initialised in order, so the registered
// function refers to an object that is already built.
const int kResetDefinition = RegisterStateReset([] { RefrDefinition.Reset(); });
}  // namespace

// ---------------------------------------------------------------------------
// Field readers shared with the concentration list

namespace RefrDefinitionText {

// Runs of separators count as one, so empty fields vanish and later fields move up: "4990,,86.5"
// gives two fields, not three. A reader that goes by position therefore cannot detect a field that
// was left blank. Blanks are not separators and stay inside the field.
std::vector<std::string> SplitFields(const std::string& line)
{
    static const char* const kSeparators = ",;\t!\n:";
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t start = line.find_first_not_of(kSeparators, i);
        if (start == std::string::npos) break;
        std::size_t end = line.find_first_of(kSeparators, start);
        if (end == std::string::npos) end = line.size();
        fields.push_back(line.substr(start, end - start));
        i = end;
    }
    return fields;
}

// Only the start of the field has to be a number: "4990kPa" reads as 4990. On failure value keeps
// what it held, so callers can pass a member directly.
bool ReadDouble(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // A number that does not start the field, or one that is not finite,
    // would only spread nonsense through every later property call.
    if (end == begin || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Reads a decimal prefix, so "1.9" gives 1. The accepted range is symmetric, -2147483647 to
// 2147483647, and value is untouched when the field is refused.
bool ReadInt(const std::string& text, int& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || v < -2147483647L || v > 2147483647L) return false;
    value = static_cast<int>(v);
    return true;
}

bool NextLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line)) return false;
    // getline removes only the '\n', so a file with Windows line ends would otherwise leave a '\r'
    // glued to its last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace RefrDefinitionText

// Any ".." is refused, even inside a name such as "A..B", because the name is used both as a
// folder and as the stem of the file names in it.
bool IsSafeFluidName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos) return false;
    // The cast matters: iscntrl is undefined for negative values, which a plain char can hold for
    // non-ASCII letters.
    for (char c : name)
        if (c == '/' || c == '\\' || std::iscntrl(static_cast<unsigned char>(c))) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Table groups and sets

RefrTableGroup::RefrTableGroup()
{
    // Column numbers count from 0 in the file record. The saturation files are read twice with
    // different abscissas, column 0 for pressure and column 1 for temperature, so one file serves
    // two roles.
    satVapourP.SetXcol(0);
    satLiquidP.SetXcol(0);
    satVapourT.SetXcol(1);
    satLiquidT.SetXcol(1);
    satLiquidTransport.SetXcol(0);
    satVapourTransport.SetXcol(0);
    superheatedPT.SetColumns(0, 1);
    subcooledPT.SetColumns(0, 1);
    // Files 005 and 006 start with P, T, h, so (0, 2) looks the same records up by pressure and
    // enthalpy that (0, 1) looks up by pressure and temperature.
    superheatedPH.SetColumns(0, 2);
    subcooledPH.SetColumns(0, 2);
    superheatedTransport.SetColumns(0, 1);
    subcooledTransport.SetColumns(0, 1);
    // The single-phase transport tables may be read a full table width
    // beyond their range; every other role refuses points outside it.
    superheatedTransport.SetExtrapolationFraction(1.0);
    subcooledTransport.SetExtrapolationFraction(1.0);
    // File 009 has the quality X in column 1 and T in column 2, which moves the enthalpy to column
    // 3, one further than in the single-phase files.
    twoPhasePH.SetColumns(0, 3);
    twoPhasePX.SetColumns(0, 1);
    twoPhaseTension.SetColumns(0, 1);
}

// Takes addresses only and owns nothing, so the group has to outlive the set or the set must be
// pointed elsewhere first. A new role needs a line here as well as in the group, LoadGroup,
// GroupComplete and FreeGroup.
void RefrTableSet::PointAt(RefrTableGroup& g)
{
    satVapourP = &g.satVapourP;
    satLiquidP = &g.satLiquidP;
    satVapourT = &g.satVapourT;
    satLiquidT = &g.satLiquidT;
    satLiquidTransport = &g.satLiquidTransport;
    satVapourTransport = &g.satVapourTransport;
    superheatedPT = &g.superheatedPT;
    subcooledPT = &g.subcooledPT;
    superheatedPH = &g.superheatedPH;
    subcooledPH = &g.subcooledPH;
    superheatedTransport = &g.superheatedTransport;
    subcooledTransport = &g.subcooledTransport;
    twoPhasePH = &g.twoPhasePH;
    twoPhasePX = &g.twoPhasePX;
    twoPhaseTension = &g.twoPhaseTension;
}

// One pointer is enough to decide, because PointAt sets all of them from the same group.
bool RefrTableSet::PointsInto(const RefrTableGroup& g) const { return satVapourP == &g.satVapourP; }

namespace {

struct RoleFile {
    int file;         // 1 .. 10
    const char* tag;  // name part of the text form
    int columns;      // record width of the binary form
};
// Indexed directly by file number, which is why entry 0 is an empty filler. The order of the rows
// must therefore stay equal to the numbers in their first column.
constexpr RoleFile kFiles[11] = {{0, "", 0},        {1, "tpvth", 7}, {2, "tplth", 7}, {3, "tpvtr", 7},
                                 {4, "tpltr", 7},   {5, "shth", 7},  {6, "scth", 7},  {7, "shtr", 7},
                                 {8, "sctr", 7},    {9, "tpthx", 8}, {10, "tptrx", 3}};

// A pure fluid needs the twelve saturation and single-phase tables. A blend needs the three
// two-phase tables too, so the same group can be complete for one value of blend and not for the
// other.
bool GroupComplete(const RefrTableGroup& g, bool blend)
{
    const bool single = g.satVapourP.IsLoaded() && g.satLiquidP.IsLoaded() && g.satVapourT.IsLoaded() &&
                        g.satLiquidT.IsLoaded() && g.satLiquidTransport.IsLoaded() &&
                        g.satVapourTransport.IsLoaded() && g.superheatedPT.IsLoaded() &&
                        g.subcooledPT.IsLoaded() && g.superheatedPH.IsLoaded() && g.subcooledPH.IsLoaded() &&
                        g.superheatedTransport.IsLoaded() && g.subcooledTransport.IsLoaded();
    if (!single || !blend) return single;
    return g.twoPhasePH.IsLoaded() && g.twoPhasePX.IsLoaded() && g.twoPhaseTension.IsLoaded();
}

}  // namespace

// ---------------------------------------------------------------------------
// Built-in fluids

struct RefrPropertyDefinition::FluidRow {
    // The code is what gets stored as the current code and used as the cache key. Aliases only
    // lead to the row and are replaced by its code during selection.
    int code;
    int aliases[2];  // 0: none
    const char* name;
    double criticalPressure;                      // [kPa]
    double criticalTemperature;                   // [K]
    double molarMass;                             // [g/mol]
    double upperSinglePhaseT, lowerSinglePhaseT;  // [C]
    double upperSaturationT, lowerSaturationT;    // [C]
    double upperPressure, lowerPressure;          // [kPa]
    int blend;
};

// The rows are static, so pointers to them stay valid for the whole run and the index in
// FindFluidRow can keep them. Values are filled by position, with the upper limit ahead of the
// lower one in each pair.
const RefrPropertyDefinition::FluidRow* RefrPropertyDefinition::FluidRows(std::size_t& count)
{
    static const FluidRow kRows[] = {
    {22, {622, 0}, "R22", 4990, 369.295, 86.468, 190, -90, 94, -79, 4800, 50, 0},
    {32, {632, 0}, "R32", 5782, 351.26, 52.024, 190, -90, 76, -79, 5500, 50, 0},
    {101, {0, 0}, "Water", 22064, 647.1, 18.015, 280, -100, 250, 2, 3900, 0.657, 0},
    {123, {623, 0}, "R123", 3661.8, 456.83, 152.93, 190, -90, 115, -79, 1050, 0.3, 0},
    {134, {634, 0}, "R134a", 4059.3, 374.21, 102.03, 190, -90, 99, -79, 3900, 8, 0},
    {152, {0, 0}, "R152A", 4516.75, 386.411, 66.051, 190, -90, 110, -70, 4227.06913, 3.88888979, 0},
    {290, {0, 0}, "R290", 4251.2, 369.89, 44.096, 190, -90, 90, -70, 4224.97908, 17.4515085, 0},
    {404, {604,904}, "R404A", 3728.9, 345.2, 97.604, 190, -90, 69.5, -79, 3550, 15, 1},
    {407, {607, 0}, "R407C", 4629.3, 359.18, 86.204, 190, -90, 82.5, -79, 4200, 20, 1},
    {410, {610,910}, "R410A", 4901.864, 344.5, 72.585, 190, -90, 68.5, -79, 4600, 20, 1},
    {454, {0, 0}, "R454B", 5125.3, 349.64, 62.614, 190, -90, 75, -79, 5000, 20, 1},
    {455, {0, 0}, "R455A", 4653.819777, 358.7586906, 87.453, 190, -90, 84.5, -79, 4622.55139, 23.373645, 1},
    {507, {657, 0}, "R507A", 3705.02, 343.77, 98.859, 190, -90, 68, -78, 3500, 18, 1},
    {510, {0, 0}, "R510A", 5118.493223, 398.8165046, 47.244, 190, -90, 122, -70, 4729.67727, 4.83109532, 1},
    {512, {0, 0}, "R512A", 4497.280135, 385.9954187, 67.237, 190, -90, 110, -70, 4241.64045, 4.16047976, 1},
    {600, {0, 0}, "R600a", 3629, 407.81, 58.122, 190, -90, 95, -70, 1968.11549, 2.75693543147372, 0},
    {640, {0, 0}, "XL40", 4941.24, 358.866, 80.468, 190, -90, 77, -77, 4204.42292, 20.0902025, 1},
    {744, {0, 0}, "CO2", 7377.3, 304.1282, 44.01, 190, -90, 30.9, -78, 7377, 18, 0},
    {1234, {0, 0}, "R1234yf", 3382.2, 367.85, 114.04, 190, -90, 90, -50, 3368.64103331345, 34.5033097, 0},
    {4071, {0, 0}, "R407A", 4515.28, 355.41, 90.111, 190, -90, 78, -78, 4400.94399, 14.324714, 1},
    {4101, {0, 0}, "R410A3290", 5415.49, 348.2, 58.82, 190, -90, 68.5, -79, 5300, 20, 1},
    {8001, {0, 0}, "AMMONIA", 11363, 405.4, 17.03, 190, -60, 127, -55, 10000, 50, 0},
    {9003, {0, 0}, "DR3", 3947.5, 355.55, 90.776, 190, -90, 83, -79, 4038, 20, 1},
    {9055, {0, 0}, "DR55", 5097.8, 348.84, 63.525, 190, -90, 75, -79, 5041, 20, 1},
    {9093, {0, 0}, "DR93", 4355.5, 356.45, 89.479, 190, -90, 81, -79, 4215, 20, 1},
    {9200, {0, 0}, "N20b", 4104.9, 360.23, 96.239, 190, -90, 85, -79, 4050, 20, 1},
    {9201, {0, 0}, "ARM20a", 4549.106659, 366.15844704, 87.605, 190, -90, 90, -77, 4402.85608, 14.6865312, 1},
    {9202, {0, 0}, "ARM20b", 4733.8, 358.5, 76.544, 190, -90, 84, -79, 4655, 20, 1},
    {9412, {0, 0}, "L412", 5335.8, 355.19, 63.045, 190, -90, 80, -79, 5200, 20, 1},
    {9413, {0, 0}, "L41z", 5500.1297, 354.45, 62.123, 190, -90, 80, -79, 5253.25961, 18.3594174, 1},
    {9444, {0, 0}, "R444B", 4970.3, 364.62, 72.76, 190, -90, 87, -79, 4663, 20, 1},
    {9711, {0, 0}, "ARM71a", 5279, 352.13, 62.985, 190, -90, 77, -79, 5088, 20, 1},
    {12331, {0, 0}, "R1233ZDE", 3623.7, 439.6, 130.5, 190, -90, 160, -70, 3400.55792513142, 0.724517769552774, 0},
    {12341, {0, 0}, "R1234ze", 3634.9, 382.513, 114.04, 190, -90, 90, -70, 3008.11786, 2.7204331, 0},
    };
    count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

// Finds a row by code or alias, or returns null. For example 910 and 610 both lead to the R410A
// row with code 410. Codes and aliases have to be unique across the table, since the sort gives no
// promise about which of two equal keys comes first.
const RefrPropertyDefinition::FluidRow* RefrPropertyDefinition::FindFluidRow(int code)
{
    // Codes and aliases sorted once, so that a selection is a binary search:
    // table-backed fluid objects select their fluid before every call.
    struct Key {
        int code;
        const FluidRow* row;
    };
    // Room for 64 rows with a code and two aliases each. The loop stops before a row that might
    // not fit, so a table grown past this limit would need a larger value for its last rows to be
    // found.
    static constexpr std::size_t kMaxKeys = 3 * 64;
    static const auto index = [] {
        std::array<Key, kMaxKeys> keys{};
        std::size_t n = 0;
        std::size_t count = 0;
        const FluidRow* rows = FluidRows(count);
        for (std::size_t i = 0; i < count && n + 3 <= kMaxKeys; ++i) {
            keys[n++] = Key{rows[i].code, &rows[i]};
            for (int alias : rows[i].aliases)
                if (alias != 0) keys[n++] = Key{alias, &rows[i]};
        }
        std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n),
                  [](const Key& a, const Key& b) { return a.code < b.code; });
        // The number of used keys travels with the array. The unused tail holds zero keys, which
        // would break the ascending order that lower_bound relies on if they were searched too.
        return std::pair{keys, n};
    }();
    const auto first = index.first.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(index.second);
    const auto it = std::lower_bound(first, last, code, [](const Key& k, int c) { return k.code < c; });
    // lower_bound gives the first key not below the code, which may be a different, larger one: 23
    // lands on 32. Hence the equality test.
    return it != last && it->code == code ? it->row : nullptr;
}

std::vector<int> RefrPropertyDefinition::BuiltInFluidCodes()
{
    std::size_t count = 0;
    const FluidRow* rows = FluidRows(count);
    std::vector<int> codes;
    for (std::size_t i = 0; i < count; ++i) codes.push_back(rows[i].code);
    return codes;
}

// ---------------------------------------------------------------------------
// Construction

RefrPropertyDefinition::RefrPropertyDefinition() : blank_(std::make_unique<RefrTableGroup>())
{
    // The sets point at a group that is never loaded, so readers can follow the pointers before
    // the first selection without testing for null.
    PointAtBlank(current_);
    PointAtBlank(lowSet_);
    PointAtBlank(highSet_);
}

RefrPropertyDefinition::~RefrPropertyDefinition()
{
    if (loaded_) FreeAllTables();
}

void RefrPropertyDefinition::Reset()
{
    // Runs before anything else is cleared, because FreeGroup has to compare the sets with groups
    // that still exist.
    FreeAllTables();
    refrigerantTables_.clear();
    concentrationTables_.clear();
    PointAtBlank(current_);
    PointAtBlank(lowSet_);
    PointAtBlank(highSet_);
    userNames_.clear();
    currentCode_ = 0;
    loadedCode_ = kNoLoadedCode;
    blend_ = 0;
    upperSinglePhaseT_ = lowerSinglePhaseT_ = upperSaturationT_ = lowerSaturationT_ = 0.0;
    upperPressure_.fill(0.0);
    lowerPressure_.fill(0.0);
    mode_ = 0;
    name_.clear();
    criticalPressure_ = criticalTemperature_ = molarMass_ = 0.0;
    folder_.clear();
    loaded_ = 0;
    binaryTables_ = 1;
    loadedStatus_ = 0;
    fileLoads_ = 0;
    readFailure_.clear();
    listRead_ = 0;
    concentrationCount_ = 0;
    records_.fill(ConcentrationRecord{});
    lowId_ = highId_ = lowIndex_ = highIndex_ = 0;
    lastConcentration_ = -100.0;
    lowConcentration_ = highConcentration_ = 0.0;
    bracketChosen_ = false;
    DewCacheP = DewCacheT = BubbleCacheP = BubbleCacheT = -99999.0;
    VoidFractionModel = 0;
    TwoPhaseMassFluxCap = 2000.0;
    Concentration = -1.0;
    ClearCurrentFluidObject();
}

// Called when the fluid changes. The caches hold a pressure and a temperature but no fluid code,
// so an old entry could otherwise answer for the new fluid at the same pressure.
void RefrPropertyDefinition::ResetSaturationCaches()
{
    DewCacheP = DewCacheT = BubbleCacheP = BubbleCacheT = kCacheReset;
}

// An index outside 0 to count - 1 yields a shared record of zeros with id 0 instead of failing.
// The returned reference shows the live entry, so its content changes when the records do.
const ConcentrationRecord& RefrPropertyDefinition::GetConcentrationRecord(int index) const
{
    static const ConcentrationRecord kNone{};
    if (index < 0 || index >= concentrationCount_) return kNone;
    return records_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------
// Selection

RefrPropertyDefinition::Selection RefrPropertyDefinition::Save() const
{
    // Filled by position, so the order must match the members of Selection exactly. Many
    // neighbours are doubles, and a swapped pair would still compile.
    return Selection{currentCode_,       mode_,
                     blend_,             upperSinglePhaseT_,
                     lowerSinglePhaseT_, upperSaturationT_,
                     lowerSaturationT_,  upperPressure_,
                     lowerPressure_,     name_,
                     criticalPressure_,  criticalTemperature_,
                     molarMass_,         DewCacheP,
                     DewCacheT,          BubbleCacheP,
                     BubbleCacheT,       folder_,
                     current_,           loadedCode_,
                     loaded_,            loadedStatus_};
}

// Puts back pointers to the current tables, not the tables themselves, so the group that was
// current at the time of Save must still exist. The concentration sets, the requested
// concentration and the user names are not part of a selection.
void RefrPropertyDefinition::Restore(const Selection& s)
{
    currentCode_ = s.currentCode;
    mode_ = s.mode;
    blend_ = s.blend;
    upperSinglePhaseT_ = s.upperSinglePhaseT;
    lowerSinglePhaseT_ = s.lowerSinglePhaseT;
    upperSaturationT_ = s.upperSaturationT;
    lowerSaturationT_ = s.lowerSaturationT;
    upperPressure_ = s.upperPressure;
    lowerPressure_ = s.lowerPressure;
    name_ = s.name;
    criticalPressure_ = s.criticalPressure;
    criticalTemperature_ = s.criticalTemperature;
    molarMass_ = s.molarMass;
    DewCacheP = s.dewP;
    DewCacheT = s.dewT;
    BubbleCacheP = s.bubbleP;
    BubbleCacheT = s.bubbleT;
    folder_ = s.folder;
    current_ = s.current;
    loadedCode_ = s.loadedCode;
    loaded_ = s.loaded;
    loadedStatus_ = s.loadedStatus;
}

// The file tables and the .DEF file carry one pressure pair, which is copied to all three so that
// every pair index gives the same limits.
void RefrPropertyDefinition::SetPressureLimits(double upper, double lower)
{
    upperPressure_.fill(upper);
    lowerPressure_.fill(lower);
}

void RefrPropertyDefinition::TakeFluidRow(const FluidRow& r)
{
    name_ = r.name;
    criticalPressure_ = r.criticalPressure;
    criticalTemperature_ = r.criticalTemperature;
    molarMass_ = r.molarMass;
    blend_ = static_cast<unsigned char>(r.blend != 0);
    upperSinglePhaseT_ = r.upperSinglePhaseT;
    lowerSinglePhaseT_ = r.lowerSinglePhaseT;
    upperSaturationT_ = r.upperSaturationT;
    lowerSaturationT_ = r.lowerSaturationT;
    SetPressureLimits(r.upperPressure, r.lowerPressure);
}

// Uses name_, so the name has to be set first. Folder "C:\Refr" with R32 gives
// "C:/Refr/PropTables/R32".
std::filesystem::path RefrPropertyDefinition::FluidFolder() const
{
    // Folders written on Windows separate their parts with '\'.
    std::string folder = folder_;
    for (char& c : folder)
        if (c == '\\') c = '/';
    return std::filesystem::path(folder) / "PropTables" / name_;
}

// Works in three steps: it settles mode and code, returns early if that code is already loaded,
// and otherwise saves the state, changes it and restores it on failure. It reads no table and does
// not set loadedCode_, so calling it twice for a code that LetRefrigerant has not loaded does the
// full work twice.
int RefrPropertyDefinition::SetRefrigerantData(int code, const std::string& folder)
{
    // The new mode and code first: a repeated selection of the loaded code
    // changes nothing else and must stay cheap.
    int mode = mode_ == -1 ? -1 : 0;
    int current = code;
    const FluidRow* row = nullptr;
    if (code >= 0 && code <= 7) {
        mode = -2;
    } else if (code == kConcentrationFluidCode) {
        if (mode != -1) mode = 1;
    } else if (code == loadedCode_) {
        // The loaded code is never an alias: nothing to look up.
    } else if ((row = FindFluidRow(code)) != nullptr) {
        // An alias becomes the row's own code before the comparison below: with 404 loaded, a
        // request for 604 or 904 counts as a repeat and shares its cache entry.
        current = row->code;
    }
    if (current == loadedCode_) {
        mode_ = mode;
        currentCode_ = current;
        return 0;
    }

    // Has to come before the first assignment, since the branches below write straight into the
    // members.
    const Selection before = Save();
    mode_ = mode;
    currentCode_ = current;
    if (current >= 0 && current <= 7) {
        criticalPressure_ = -99999.0;
        // Coolants have no row of their own, so this is derived from the lower limit left by the
        // fluid selected before.
        criticalTemperature_ = lowerSinglePhaseT_ + 0.1;
    } else if (current == kConcentrationFluidCode && mode_ != -1) {
        blend_ = 0;
    }
    folder_ = folder;
    ResetSaturationCaches();

    int status = 0;
    // Built-in rows come before the user range although the two overlap: 1234 is R1234yf and never
    // reaches user entry 234.
    if (row != nullptr) {
        TakeFluidRow(*row);
    } else if (current == kConcentrationFluidCode) {
        name_ = "AMMONIAWATER";
    } else if (current >= 0 && current <= 7) {
        // A coolant keeps the name and data it found.
    } else if (current >= kFirstUserCode) {
        // User codes start at 1000, so 1002 names entry 2. An index beyond the list makes the
        // selection fail.
        const auto k = static_cast<std::size_t>(current - kFirstUserCode);
        if (k >= userNames_.size()) {
            status = -1;
        } else if (!IsSafeFluidName(userNames_[k])) {
            HXErrLog.RaiseError("RefrPropertyDefinition::SetRefrigerantData",
                                "user fluid name unfit for a file name: " + userNames_[k]);
            status = -1;
        } else {
            // The name is set before FluidFolder is called, because the folder is built from it.
            // For a name N the definition is then looked for as N.DEF inside PropTables/N.
            name_ = userNames_[k];
            status = LaterRefrInitialize((FluidFolder() / name_).string());
        }
    } else {
        status = -1;
    }
    if (status != 0) {
        // A failed selection leaves the previous fluid selected as it was.
        Restore(before);
        return -1;
    }
    // Only a code that can be selected gets a cache entry.
    if (mode_ == 0) current_.PointAt(GroupOf(refrigerantTables_, currentCode_));
    return 0;
}

// Adds the loading to SetRefrigerantData and records the outcome. A code that cannot be selected
// changes nothing and returns -1; a set with missing files also returns -1 but becomes the current
// fluid.
int RefrPropertyDefinition::LetRefrigerant(int code, const std::string& folder)
{
    if (SetRefrigerantData(code, folder) != 0) return -1;
    // The selection took the loaded code without any work: no file is read
    // then, only a concentration change may pick other sets.
    const bool repeated = currentCode_ == loadedCode_ && loaded_;

    int status = 0;
    if (mode_ == 1) {
        status = LoadConcentrationTables(!repeated);
    } else if (mode_ == 0) {
        // The cheap path for a repeated, complete set. With a status of -1 the call goes on to
        // EnsureGroup, which answers for an incomplete set without reading files again unless it
        // was never tried.
        if (repeated && loadedStatus_ == 0) return 0;
        // An incomplete set is tried again only when the code comes back
        // after another one (and then only once); a set that was never tried
        // (an error was up at its selection) is tried now.
        RefrTableGroup& group = GroupOf(refrigerantTables_, currentCode_);
        // Suppose 410 lacks a file. The first selection fails, and a second one straight after is
        // a repeat, so no retry is allowed. Selecting 22 and then 410 makes repeated false, and
        // the missing files get their one retry.
        if (!EnsureGroup(group, FluidFolder(), name_, blend_ != 0, !repeated)) status = -1;
    } else if (repeated) {
        return loadedStatus_;
    }
    // Recorded even when status is -1, so that the next selection of this code is recognised as a
    // repeat and does not start over.
    loaded_ = 1;
    loadedCode_ = currentCode_;
    loadedStatus_ = status;
    return status;
}

// Reads the first line of the file as ten fields in fixed order and succeeds only if all ten are
// good. Fields go into the members as they are read, so a failure half way leaves the earlier ones
// changed; SetRefrigerantData undoes that with Restore, while a direct caller has to do it itself.
int RefrPropertyDefinition::LaterRefrInitialize(const std::string& path)
{
    static const char* const kWhere = "RefrPropertyDefinition::LaterRefrInitialize";
    for (char c : path)
        if (std::iscntrl(static_cast<unsigned char>(c))) {
            HXErrLog.RaiseError(kWhere, "control character in the .DEF path");
            return -1;
        }
    std::string line;
    readFailure_.clear();
    try {
        std::string name = path + ".DEF";
        std::ifstream in(name);
        if (!in) {
            // Second try for a path written with '\' on a system that separates folders with '/'.
            // A successful open clears the stream's failed state, so the test below covers both
            // tries.
            std::string slashed = name;
            for (char& c : slashed)
                if (c == '\\') c = '/';
            in.open(slashed);
        }
        if (!in) {
            HXErrLog.RaiseError(kWhere, "no .DEF file");
            readFailure_ = "folder searched: " + std::filesystem::path(name).parent_path().string() +
                           ", file that failed: " + name;
            return -1;
        }
        if (!RefrDefinitionText::NextLine(in, line)) return -1;
    } catch (const std::exception& e) {
        HXErrLog.RaiseError(kWhere, TryCatchText("reading the refrigerant definition " + path + ".DEF", e));
        return -1;
    }

    const std::vector<std::string> fields = RefrDefinitionText::SplitFields(line);
    // The array gives the order of the fields in the file, where lower limits precede upper ones,
    // the reverse of the built-in table. Slot 7 is null because that field is the blend flag, read
    // as an integer.
    double* const doubles[10] = {&criticalPressure_,  &criticalTemperature_, &molarMass_,
                                 &lowerPressure_[0],  &upperPressure_[0],    &lowerSaturationT_,
                                 &upperSaturationT_,  nullptr,               &lowerSinglePhaseT_,
                                 &upperSinglePhaseT_};
    int read = 0;
    for (; read < 10; ++read) {
        if (static_cast<std::size_t>(read) >= fields.size()) break;
        const std::string& field = fields[static_cast<std::size_t>(read)];
        if (read == 7) {
            int flag = 0;
            if (!RefrDefinitionText::ReadInt(field, flag)) break;
            // Only the value 1 marks a blend; 2 or -1 counts as a pure fluid.
            blend_ = static_cast<unsigned char>(flag == 1);
        } else if (!RefrDefinitionText::ReadDouble(field, *doubles[read])) {
            break;
        }
    }
    // The flag is the eighth field. If reading stopped before or at it, blend_ would still belong
    // to the previous fluid.
    if (read < 8) blend_ = 0;
    upperPressure_[1] = upperPressure_[2] = upperPressure_[0];
    lowerPressure_[1] = lowerPressure_[2] = lowerPressure_[0];
    return read == 10 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Table caches

RefrTableGroup& RefrPropertyDefinition::GroupOf(std::map<int, std::unique_ptr<RefrTableGroup>>& cache, int key)
{
    auto& slot = cache[key];
    if (!slot) slot = std::make_unique<RefrTableGroup>();
    return *slot;
}

// Tries each missing role, even after one has failed, so that as many tables as possible work.
// Returns false with the error flag raised if any load failed or a required role is still empty.
bool RefrPropertyDefinition::LoadGroup(RefrTableGroup& g, const std::filesystem::path& fluidFolder,
                                        const std::string& stem, bool blend)
{
    static const char* const kWhere = "RefrPropertyDefinition::LetRefrigerant";
    // Every table judges its load by the error flag; one that is already up
    // would make each of them fail without being tried.
    readFailure_.clear();
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(kWhere, "tables of " + stem + " not read: an earlier error is still set");
        readFailure_ = "folder searched: " + fluidFolder.string() + ", no file read: an earlier error is still set";
        return false;
    }
    struct Role {
        Spline1d* one;
        Spline2d* two;
        int file;
    };
    // The last three entries are the two-phase roles and must stay last, because a pure fluid
    // simply stops after the first twelve.
    const Role roles[15] = {{&g.satVapourP, nullptr, 1},
                            {&g.satLiquidP, nullptr, 2},
                            {&g.satVapourT, nullptr, 1},
                            {&g.satLiquidT, nullptr, 2},
                            {&g.satLiquidTransport, nullptr, 4},
                            {&g.satVapourTransport, nullptr, 3},
                            {nullptr, &g.superheatedPT, 5},
                            {nullptr, &g.subcooledPT, 6},
                            {nullptr, &g.superheatedPH, 5},
                            {nullptr, &g.subcooledPH, 6},
                            {nullptr, &g.superheatedTransport, 7},
                            {nullptr, &g.subcooledTransport, 8},
                            {nullptr, &g.twoPhasePH, 9},
                            {nullptr, &g.twoPhasePX, 9},
                            {nullptr, &g.twoPhaseTension, 10}};
    const int count = blend ? 15 : 12;
    bool failed = false;
    for (int i = 0; i < count; ++i) {
        const Role& r = roles[i];
        const bool loaded = r.one != nullptr ? r.one->IsLoaded() : r.two->IsLoaded();
        // Lets a retry read just the roles that are missing, while those loaded earlier keep their
        // data.
        if (loaded) continue;
        const RoleFile& f = kFiles[r.file];
        char number[8];
        std::snprintf(number, sizeof number, "%03d", f.file);
        // File 5 of R32 is "R32005.bin" in binary form and "R32shth.tbl" in text form.
        const std::string leaf = binaryTables_ ? stem + number + ".bin" : stem + f.tag + ".tbl";
        const std::string file = (fluidFolder / leaf).string();
        // A binary record carries no width of its own in this call, so the count from kFiles is
        // passed along; -1 is passed for the text form.
        const int columns = binaryTables_ ? f.columns : -1;
        // Counts load attempts by role, failed ones included. A full pure set adds 12 from 8
        // files, a full blend set 15 from 10 files.
        ++fileLoads_;
        if (r.one != nullptr) {
            r.one->SetBinaryColumns(columns);
            r.one->Load(file);
        } else {
            r.two->SetBinaryColumns(columns);
            r.two->Load(file);
        }
        if (HXErrLog.ErrFlag) {
            // Each file is judged by its own load: the failure is on record,
            // the flag is cleared for the next file and raised again below.
            if (!failed) readFailure_ = "folder searched: " + fluidFolder.string() + ", file that failed: " + file;
            failed = true;
            HXErrLog.ClearError(kWhere, "table file " + file + " failed; trying the next");
        }
    }
    // The completeness test also catches a load that raised no error yet left its table empty.
    if (failed || !GroupComplete(g, blend)) {
        HXErrLog.RaiseError(kWhere, "table set of " + stem + " is incomplete");
        return false;
    }
    return true;
}

// Works on its own reader and a local group, so the selection and caches of RefrDefinition stay as
// they are and the tables vanish on return. The error log is still the shared one, so an error
// that is already up makes the check fail without reading.
bool RefrPropertyDefinition::TableSetLoads(const std::filesystem::path& folder, const std::string& stem,
                                           std::string& failure)
{
    RefrPropertyDefinition reader;
    RefrTableGroup group;
    const bool loaded = reader.LoadGroup(group, folder, stem, true);
    // The reader has no failure text when a table stayed empty without raising an error; the log
    // text then stands in.
    failure = loaded ? std::string() : !reader.readFailure_.empty() ? reader.readFailure_ : HXErrLog.GetText();
    return loaded;
}

// Allows at most two rounds of reading in the life of a group: the first try and one retry. After
// that an incomplete group answers false at once, without touching a file or raising an error.
bool RefrPropertyDefinition::EnsureGroup(RefrTableGroup& g, const std::filesystem::path& fluidFolder,
                                          const std::string& stem, bool blend, bool allowRetry)
{
    if (GroupComplete(g, blend)) return true;
    const bool firstTry = !g.attempted;
    const bool retry = g.attempted && allowRetry && !g.retried;
    if (!firstTry && !retry) return false;
    // With an error already up nothing is tried (LoadGroup says so), and the
    // attempt is not counted against the set.
    if (HXErrLog.ErrFlag) return LoadGroup(g, fluidFolder, stem, blend);
    if (firstTry)
        g.attempted = true;
    else
        g.retried = true;
    return LoadGroup(g, fluidFolder, stem, blend);
}

// Leaves attempted and retried as they are. Its callers drop the group from the map afterwards,
// and the new group made at the next selection starts with both flags clear.
void RefrPropertyDefinition::FreeGroup(RefrTableGroup& g)
{
    // Sets that point into the group must not keep pointing at freed tables.
    if (current_.PointsInto(g)) PointAtBlank(current_);
    if (lowSet_.PointsInto(g)) PointAtBlank(lowSet_);
    if (highSet_.PointsInto(g)) PointAtBlank(highSet_);
    g.satVapourP.Free();
    g.satLiquidP.Free();
    g.satVapourT.Free();
    g.satLiquidT.Free();
    g.satLiquidTransport.Free();
    g.satVapourTransport.Free();
    g.superheatedPT.Free();
    g.subcooledPT.Free();
    g.superheatedPH.Free();
    g.subcooledPH.Free();
    g.superheatedTransport.Free();
    g.subcooledTransport.Free();
    g.twoPhasePH.Free();
    g.twoPhasePX.Free();
    g.twoPhaseTension.Free();
}

// Expects the stored code, not an alias, since the cache is keyed by it: 604 finds nothing where
// 404 would. Concentration tables live in the other map and are not affected.
void RefrPropertyDefinition::FreeTables(int code)
{
    auto it = refrigerantTables_.find(code);
    if (it == refrigerantTables_.end()) return;
    // Must come before the erase, which destroys the group that the sets may still point into.
    FreeGroup(*it->second);
    refrigerantTables_.erase(it);
    // The code's tables are gone: its next selection must read them again.
    if (loadedCode_ == code) loadedCode_ = kNoLoadedCode;
}

// Also forgets the user fluid names, so user codes cannot be selected again until the list is
// refilled. Name, current code, critical data and limits of the fluid remain; Reset clears those
// as well.
void RefrPropertyDefinition::FreeAllTables()
{
    for (auto& [key, group] : refrigerantTables_) FreeGroup(*group);
    refrigerantTables_.clear();
    userNames_.clear();
    for (auto& [key, group] : concentrationTables_) FreeGroup(*group);
    concentrationTables_.clear();
    loaded_ = 0;
    loadedCode_ = kNoLoadedCode;
    // The concentration list and the chosen bracket describe tables that have just been freed, so
    // their state goes back to the starting values together with them.
    listRead_ = 0;
    lowId_ = 0;
    concentrationCount_ = 0;
    bracketChosen_ = false;
    lastConcentration_ = -100.0;
    mode_ = 0;
}
