/*
 * Keeps the moist-air tables bound to the current atmospheric pressure. LetAtm drives it: the
 * first call reads the pressure list, a changed pressure picks new brackets and binds their map
 * entries, and then whatever is bound but still empty is loaded. Indices into the list double as
 * file numbers and map keys, so list, files and maps must agree. Freeing a bound table resets
 * lastPressure_, which forces the next LetAtm to pick again. BlendByPressure then works from the
 * stored pressures alone.
 */
#include "properties/aircoolant/WairPropertyDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "properties/EnglishSIConversions.h"

WairPropertyDefinition WairDefinition;

namespace {
// Runs during static initialisation, after WairDefinition is constructed, because objects of one
// source file are initialised in the order they are defined.
const int kResetWair = RegisterStateReset([] { WairDefinition.Reset(); });

constexpr double kListEnd = -256.0;
// The list file holds at most this many numbers, its end mark included.
constexpr std::size_t kMaxListValues = 499;
// Patm has to move by this much [kPa] before the brackets are picked again,
// and two bracket pressures closer than this are one.
constexpr double kSamePressure = 0.002;
// A listed pressure this close [kPa] to Patm serves as both brackets.
constexpr double kBracketSlack = 0.01;

// Every whitespace-separated number of a text file; false when the file
// cannot be opened or holds something that is not a number.
enum class ListRead { Ok, NoFile, NotANumber };
ListRead ReadTextNumbers(const std::string& path, std::vector<double>& values, std::string& bad)
{
    values.clear();
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::string name = path;
            // Second try with forward slashes, for a folder written with backslashes on a system
            // that does not take them as separators.
            std::replace(name.begin(), name.end(), '\\', '/');
            in = std::ifstream(name, std::ios::binary);
        }
        if (!in) return ListRead::NoFile;
        std::string token;
        while (in >> token) {
            char* end = nullptr;
            const double v = std::strtod(token.c_str(), &end);
            // The whole token must be used up: "14.7psia" is refused although strtod would read
            // 14.7 from it.
            if (end == token.c_str() || *end != '\0') {
                bad = token;
                values.clear();
                return ListRead::NotANumber;
            }
            values.push_back(v);
        }
    } catch (const std::exception&) {
        values.clear();
        return ListRead::NoFile;
    }
    return ListRead::Ok;
}
}  // namespace

WairPropertyDefinition::WairPropertyDefinition()
{
    // The sets are never null, so a lookup before the first LetAtm reaches an empty table. They
    // point at members of this same object, which is why it must not be copied.
    lower_ = WairTableSet{&none2d_, &none2d_, &none2d_, &none1d_, &none1d_, &none1d_};
    upper_ = lower_;
}

// Clearing the maps leaves the bound sets dangling until they are bound to the empty tables at the
// end, so no lookup may come in between.
void WairPropertyDefinition::Reset()
{
    byRH_.clear();
    byH_.clear();
    byW_.clear();
    satByT_.clear();
    satByW_.clear();
    satByH_.clear();
    dryAir_.Free();
    Patm_ = 101.3;
    lastPressure_ = kNotPicked;
    upperPressure_ = 101.3;
    lowerPressure_ = 101.3;
    initialized_ = 0;
    binary_ = 1;
    pressures_.clear();
    lowerIndex_ = 0;
    upperIndex_ = 0;
    pressureCount_ = 0;
    installFolder_.clear();
    pickCount_ = 0;
    lower_ = WairTableSet{&none2d_, &none2d_, &none2d_, &none1d_, &none1d_, &none1d_};
    upper_ = lower_;
}

// The stem "1113" gives .../AirProp/1113.bin in binary mode and 1113.tbl in text mode; the flag
// matters only for text.
std::string WairPropertyDefinition::TablePath(const std::string& stem, bool table) const
{
    const char* extension = binary_ ? ".bin" : (table ? ".tbl" : ".dat");
    return installFolder_ + "/PropTables/AirProp/" + stem + extension;
}

// The order matters: the list before the pick, and the pick before the loading, which fills the
// sets just bound. A new folder affects only what is read from then on; tables already loaded
// stay.
int WairPropertyDefinition::LetAtm(double Patm, const std::string& folder)
{
    if (!std::isfinite(Patm) || Patm <= 0.0) {
        HXErrLog.RaiseError("WairPropertyDefinition::LetAtm", TableFile::Format("Patm=%lf kPa", Patm));
        return -1;
    }
    Patm_ = Patm;
    installFolder_ = folder;
    if (!initialized_) {
        // A missing list is reported once: the definition counts as
        // initialised whatever the reading gave.
        GetAtmList();
        initialized_ = 1;
    }
    // lastPressure_ starts at -256, so the first valid pressure always leads to a pick.
    if (std::fabs(Patm - lastPressure_) >= kSamePressure) PickBrackets();

    LoadPressureTables(lowerIndex_);
    // With equal indices both sets share their tables, and this call returns at once if the first
    // one loaded them.
    LoadPressureTables(upperIndex_);
    for (const WairTableSet* set : {&lower_, &upper_}) {
        // satByW answers for all three readings of the file.
        if (set->satByW->IsLoaded()) continue;
        const std::string path = TablePath("010" + std::to_string(set == &lower_ ? lowerIndex_ : upperIndex_), true);
        const int columns = binary_ ? 3 : -1;
        Spline1d* tables[3] = {set->satByT, set->satByW, set->satByH};
        for (int col = 0; col < 3; ++col) {
            tables[col]->SetBinaryColumns(columns);
            tables[col]->SetXcol(col);
            tables[col]->SetExtrapolationFraction(0.0);
            tables[col]->Load(path);
        }
    }
    if (!dryAir_.IsLoaded()) {
        dryAir_.SetBinaryColumns(binary_ ? 8 : -1);
        dryAir_.SetXcol(0);
        dryAir_.SetExtrapolationFraction(0.0);
        dryAir_.Load(TablePath("200", true));
    }
    lastPressure_ = Patm;
    return 0;
}

// The index must be one of the two bound ones: any other would load its file into the upper set.
void WairPropertyDefinition::LoadPressureTables(int index)
{
    const WairTableSet& set = index == lowerIndex_ ? lower_ : upper_;
    if (set.byRH->IsLoaded()) return;
    const std::string path = TablePath("111" + std::to_string(index), true);
    const int columns = binary_ ? 7 : -1;
    // Second abscissa of each reading: RH, W and h.
    const std::pair<Spline2d*, int> tables[3] = {{set.byRH, 1}, {set.byH, 6}, {set.byW, 5}};
    // Columns count from 0, so 1 is RH, 6 is h and 5 is W, each beside T in column 0.
    for (const auto& [table, ycol] : tables) {
        table->SetBinaryColumns(columns);
        table->SetColumns(0, ycol);
        table->SetExtrapolationFraction(0.0);
        table->Load(path);
    }
}

// The list is emptied first and filled only at the very end, so every refusal leaves no pressures
// and PickBrackets takes its branch for an empty list.
void WairPropertyDefinition::GetAtmList()
{
    static const char* const kWhere = "WairPropertyDefinition::GetAtmList";
    pressures_.clear();
    pressureCount_ = 0;
    std::vector<double> values;
    const std::string path = TablePath("100", false);
    if (binary_) {
        std::int64_t records = 0;
        if (!TableFile::ReadBinaryRecords(path, 1, values, records)) {
            HXErrLog.RaiseError(kWhere, "no Patmlst file");
            return;
        }
    } else {
        std::string bad;
        const ListRead read = ReadTextNumbers(path, values, bad);
        if (read == ListRead::NoFile) {
            HXErrLog.RaiseError(kWhere, "no Patmlst file");
            return;
        }
        if (read == ListRead::NotANumber) {
            HXErrLog.RaiseError(kWhere, TableFile::Format("not a number: %s", bad.c_str()));
            return;
        }
    }
    if (values.size() > kMaxListValues) {
        HXErrLog.RaiseError(kWhere, "too many Patm");
        return;
    }
    if (values.empty()) {
        HXErrLog.RaiseError(kWhere, "no input");
        return;
    }
    // The end mark shows that the file was read to its end. It is removed before the sign test
    // below, which would refuse it; a list of the mark alone passes with no pressures.
    if (std::fabs(values.back() - kListEnd) > 0.001) {
        HXErrLog.RaiseError(kWhere, "wrong ending");
        return;
    }
    values.pop_back();
    // A list with a pressure that is not positive is refused whole: its
    // later entries could not be trusted to be in psia either.
    for (double& p : values) {
        if (!(std::isfinite(p) && p > 0.0)) {
            HXErrLog.RaiseError(kWhere, "minus Patm");
            return;
        }
        p = PSItoKPA(p);
    }
    pressures_ = std::move(values);
    pressureCount_ = static_cast<int>(pressures_.size());
}

// Takes the highest pressure not above Patm and the lowest not below it, so the list need not be
// sorted. With 100 and 101.325 kPa listed, Patm = 101.3 picks both, while 101.32 is within 0.01 of
// 101.325 and uses that one alone.
void WairPropertyDefinition::PickBrackets()
{
    int lo = -1;
    int hi = -1;
    for (int i = 0; i < pressureCount_; ++i) {
        const double p = pressures_[static_cast<std::size_t>(i)];
        if (p <= Patm_ + kBracketSlack && (lo < 0 || p > pressures_[static_cast<std::size_t>(lo)])) lo = i;
        if (p >= Patm_ - kBracketSlack && (hi < 0 || p < pressures_[static_cast<std::size_t>(hi)])) hi = i;
    }
    if (lo < 0 && hi < 0) {
        // Without a list the index stays as it was, and equal pressures switch the blending off.
        lowerIndex_ = upperIndex_;
        lowerPressure_ = upperPressure_ = 1e6;
    } else {
        // Outside the listed range the nearest pressure serves as both brackets, so nothing is
        // extrapolated: Patm = 90 with 100 as the lowest uses the tables of 100.
        if (lo < 0) lo = hi;
        if (hi < 0) hi = lo;
        lowerIndex_ = lo;
        upperIndex_ = hi;
        lowerPressure_ = pressures_[static_cast<std::size_t>(lo)];
        upperPressure_ = pressures_[static_cast<std::size_t>(hi)];
    }
    ++pickCount_;
    BindTables();
}

WairTableSet WairPropertyDefinition::SetOf(int index)
{
    // operator[] creates a missing entry, so an index has tables in the maps once it is bound,
    // even if loading them fails.
    WairTableSet set;
    set.byRH = &byRH_[index];
    set.byH = &byH_[index];
    set.byW = &byW_[index];
    set.satByT = &satByT_[index];
    set.satByW = &satByW_[index];
    set.satByH = &satByH_[index];
    return set;
}

void WairPropertyDefinition::BindTables()
{
    lower_ = SetOf(lowerIndex_);
    upper_ = SetOf(upperIndex_);
}

// Erasing an absent index does nothing. If one bound index is freed, both sets are unbound; the
// other's tables stay in the maps and are bound again without reading.
void WairPropertyDefinition::FreePressureTables(int index)
{
    byRH_.erase(index);
    byH_.erase(index);
    byW_.erase(index);
    satByT_.erase(index);
    satByW_.erase(index);
    satByH_.erase(index);
    // The bound sets must not keep pointing at freed tables: bind the empty
    // ones and let the next LetAtm pick and load again.
    if (index == lowerIndex_ || index == upperIndex_) {
        lower_ = WairTableSet{&none2d_, &none2d_, &none2d_, &none1d_, &none1d_, &none1d_};
        upper_ = lower_;
        lastPressure_ = kNotPicked;
    }
}

// The next LetAtm reads the list again. The dry-air table belongs to no pressure and stays loaded.
void WairPropertyDefinition::FreeTables()
{
    for (int i = 0; i < pressureCount_; ++i) FreePressureTables(i);
    // Entries of an index outside the list (an empty list binds index 0).
    while (!byRH_.empty()) FreePressureTables(byRH_.begin()->first);
    pressures_.clear();
    pressureCount_ = 0;
    initialized_ = 0;
    lastPressure_ = kNotPicked;
}

bool WairPropertyDefinition::BlendsTwoSets() const
{
    return std::fabs(upperPressure_ - lowerPressure_) >= kSamePressure;
}

// With 0.0160 at 100 kPa and 0.0156 at 102 kPa, Patm = 101.5 gives 0.0160 - 0.0004 / 2 * 1.5 =
// 0.0157. The test before it also keeps the divisor from being zero.
double WairPropertyDefinition::BlendByPressure(double lower, double upper) const
{
    if (!BlendsTwoSets()) return lower;
    return lower + (upper - lower) / (upperPressure_ - lowerPressure_) * (Patm_ - lowerPressure_);
}
