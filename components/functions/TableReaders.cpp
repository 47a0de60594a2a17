/*
 * Runs a table file as a system component: LetCoefficients loads the table and settles its rated
 * value and multiplier, then ProcessOutputs gathers the ten inputs, evaluates the table and writes
 * the results into the output variables. The group does no calculation; it passes a pointer to the
 * source reader's table to the other readers, so the source must be linked before them. Readers
 * bound this way also share the table's multiplier and result buffer, so what one sets is seen by
 * the next.
 */
#include "components/functions/TableReaders.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The description of TABLE_File until a P row gives the file's name.
constexpr char kFileHint[] = "replace these text with table file string";

// A value of this kind is taken as it stands: such an input is not divided by the size ratio, and
// such a Rated_V leaves the multiplier as LetCoefficients set it.
bool IsGivenKind(char kind)
{
    return kind == 'i' || kind == 'I';
}

}  // namespace

TableReaderBase::TableReaderBase()
{
    NeverReduced = true;
    SetResidualCount(0);
    vars_[kRatedV].Define('r', kNoUnit, "Rated_V", "rated value; e.g. capacity");
    for (int k = 0; k < 10; ++k) vars_[kFirstInput + k].Define('i', kNoUnit, "INPUT", "input value");
    for (int j = 0; j < kOutputs; ++j) vars_[kFirstOutput + j].Define('o', kNoUnit, "OUTPUT", "output value");
    for (SolvVariable& v : vars_) v.SetBounds(false, -1e20, 1e20, 0.1);
}


// Copies at once, because the next evaluation of the table overwrites result. Five results fill
// variables 11 to 15; the later outputs keep what they held, and an empty result changes nothing.
void TableReaderBase::PublishOutputs(const std::vector<double>& result)
{
    const int n = std::min<int>(static_cast<int>(result.size()), kOutputs);
    for (int j = 0; j < n; ++j) {
        SolvVariable& out = vars_[kFirstOutput + j];
        out.Value = result[j];
        out.SetFixed(true);
    }
}

TableReader001::TableReader001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    params_[0].Define('s', kNoUnit, "TABLE_File", kFileHint);
    params_[1].Define('i', kNoUnit, "idRATED", "ID of variable for rating; e.g. capacity. etc");
}

std::string TableReader001::GetTitle() const
{
    return "TABLE\tTABLE READER UP TO 10-D";
}

int TableReader001::LetCoefficients()
{
    static constexpr char kWhere[] = "TableReader001::LetCoefficients";
    const std::string& file = params_[0].Description;
    if (file == kFileHint || file == "NNN" || file.empty()) {
        GetLog().RaiseError(kWhere, Identity() + ": TABLE_File is not set: no table file was given");
        return -1;
    }
    if (table_.ReadTable(file) != 0) {
        GetLog().RaiseError(kWhere, Identity() + ": table file \"" + file + "\": " + table_.LastError());
        return -1;
    }
    outputCount_ = std::min(table_.GetOutputCount(), kOutputs);
    const int rated = params_[1].IntValue;
    const bool ratedFixed = vars_[kRatedV].Fixed;
    // The range is that of the whole table, not the 100 published outputs, so output 120 can be
    // the rated one although no variable shows it.
    if (rated < 0 || rated >= table_.GetOutputCount()) {
        // Without a rated output nothing can be scaled to this unit's size.
        if (ratedFixed) {
            GetLog().RaiseError(kWhere, Identity() + ": idRATED " + std::to_string(rated) + " names no output of \"" +
                                            file + "\" (0 .. " + std::to_string(table_.GetOutputCount() - 1) +
                                            ") while Rated_V is given");
            return -1;
        }
        // With a divisor of 1, ProcessOutputs uses Rated_V itself as the size ratio.
        rated_ = 1.0;
        table_.SetMultiplier(1.0);
        return 0;
    }
    rated_ = table_.GetRatedValue(rated);
    if (rated_ == 0.0 || !std::isfinite(rated_)) {
        GetLog().RaiseWarning(kWhere, Identity() + ": the rated value of \"" + file +
                                          "\" is 0: the table is not scaled to Rated_V");
        // Zero marks the table as unscaled: ProcessOutputs tests for it before dividing and then
        // takes a ratio of 1. This also replaces a rated value that is not finite.
        rated_ = 0.0;
        return 0;
    }
    // Must follow GetRatedValue, which resets the multiplier to 1.0.
    if (ratedFixed) table_.SetMultiplier(vars_[kRatedV].Value / rated_);
    return 0;
}

int TableReader001::ProcessOutputs()
{
    const SolvVariable& ratedV = vars_[kRatedV];
    // A rated value of 0 leaves the table at its own size.
    const double a = rated_ != 0.0 ? ratedV.Value / rated_ : 1.0;
    if (!IsGivenKind(ratedV.Kind)) table_.SetMultiplier(rated_ != 0.0 ? a : 1.0);
    std::array<double, TableND::kMaxDims> x{};
    for (int k = 0; k < TableND::kMaxDims; ++k) {
        const SolvVariable& in = vars_[kFirstInput + k];
        // With a rated value of 10 and Rated_V 20, a is 2: an input of 800 enters as 400, while
        // the multiplied outputs are doubled. A ratio of 0 leaves the inputs unscaled instead of
        // dividing by it.
        const double s = (!IsGivenKind(in.Kind) && a != 0.0) ? 1.0 / a : 1.0;
        x[k] = in.Value * s;
    }
    PublishOutputs(table_.Interpolate(x));
    return 0;
}

TableReader002::TableReader002()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, {});
}

std::string TableReader002::GetTitle() const
{
    return "TABLE\tTABLE READER UP TO 10-D; POINT TO AN EXISTING TABLE";
}

int TableReader002::ProcessOutputs()
{
    if (table_ == nullptr || !table_->IsLoaded()) {
        GetLog().RaiseError("TableReader002::ProcessOutputs",
                            Identity() + ": no table to read (bind it to a TableReader001 through a GroupTable001)");
        return -1;
    }
    // The multiplier stays in the shared table after this call, for whichever reader evaluates
    // next, until it is set again. A fixed Rated_V uses the multiplier it finds.
    if (!vars_[kRatedV].Fixed) table_->SetMultiplier(vars_[kRatedV].Value);
    std::array<double, TableND::kMaxDims> x{};
    for (int k = 0; k < TableND::kMaxDims; ++k) x[k] = vars_[kFirstInput + k].Value;
    PublishOutputs(table_->Interpolate(x));
    return 0;
}

GroupTable001::GroupTable001()
{
    TypeID = kTypeNumber;
    NeverReduced = true;
    LetRecords({}, params_);
    SetResidualCount(0);
    params_[0].Define('i', kNoUnit, "NTABLE", "number of table objects");
    params_[1].Define('i', kNoUnit, "SOURCETBL", "id of source table object");
    for (int i = 2; i <= kMaxTables; ++i)
        params_[i].Define('i', kNoUnit, "TBL_ID", "id of other objects referring to the source table");
}

std::string GroupTable001::GetTitle() const
{
    return "TABLE\tGROUP OF TABLES";
}

int GroupTable001::GetMemberCount()
{
    // Positions beyond the records would name nothing.
    return std::clamp(params_[0].IntValue, 0, kMaxTables);
}

// Record 0 holds the count, so position p reads record p + 1: NTABLE 3 reads records 1, 2 and 3,
// and the last position, 249, reads record 250.
int GroupTable001::GetMemberID(int position)
{
    if (position == 0) return params_[1].IntValue;
    if (position >= 1 && position < kMaxTables) return params_[position + 1].IntValue;
    return -1;
}

int GroupTable001::LinkMember(Component001* member, int position)
{
    static constexpr char kWhere[] = "GroupTable001::LinkMember";
    const std::string who = Identity();
    const int count = params_[0].IntValue;
    // Tests the raw count, since GetMemberCount clamps it: an NTABLE of 300 would otherwise pass
    // as 250 without a word.
    if (count > kMaxTables) {
        GetLog().RaiseError(kWhere, who + ": NTABLE " + std::to_string(count) + " is above " +
                                        std::to_string(kMaxTables));
        return -1;
    }
    if (position >= count || member == nullptr) return -1;
    const std::string what = "member " + std::to_string(position) + " (component " +
                             std::to_string(member->GetComponentIndex()) + ")";
    if (position == 0) {
        // A failed cast clears any earlier source, so the members that follow are refused rather
        // than bound to an old table.
        source_ = dynamic_cast<TableReader001*>(member);
        if (source_ == nullptr) {
            GetLog().RaiseError(kWhere, who + ": the source " + what + " is not a TableReader001");
            return -1;
        }
        return 0;
    }
    if (source_ == nullptr) {
        GetLog().RaiseError(kWhere, who + ": " + what + " cannot be bound: no source table is bound");
        return -1;
    }
    auto* reader = dynamic_cast<TableReader002*>(member);
    if (reader == nullptr) {
        GetLog().RaiseError(kWhere, who + ": " + what + " is not a TableReader002");
        return -1;
    }
    // The reader keeps a bare pointer into the source component, which must outlive it. A file the
    // source reads later shows through the same pointer.
    reader->SetTable(source_->GetTable());
    return 0;
}
