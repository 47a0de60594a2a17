/*
 * Keeps the selected coolant and its spline tables, loading a file on first selection and reusing
 * it later. Water has two one-dimensional splines of its own, while solutions live in maps by id
 * and are reached through two pointers. Those pointers refer to either a map entry or the empty
 * none2d_, so the accessors have a table to return before any selection, and code that erases
 * entries must rebind them.
 */
#include "properties/aircoolant/CoolantPropertyDefinition.h"

#include "base/ErrLog.h"
#include "base/ProgramState.h"

CoolantPropertyDefinition CoolantDefinition;

namespace {
const int kResetCoolant = RegisterStateReset([] { CoolantDefinition.Reset(); });

constexpr const char* kNames[7] = {"Water", "PGLYCOL", "EGLYCOL", "SODIUMCHLORIDE", "CALCIUMCHLORIDE", "METHANOL",
                                   "ETHANOL"};
}  // namespace

CoolantPropertyDefinition::CoolantPropertyDefinition() : solutionByT_(&none2d_), solutionByH_(&none2d_) {}

std::string CoolantPropertyDefinition::NameOf(int id)
{
    return id >= 0 && id <= 6 ? kNames[id] : "";
}

void CoolantPropertyDefinition::Reset()
{
    byT_.clear();
    byH_.clear();
    waterByT_.Free();
    waterByH_.Free();
    solutionByT_ = &none2d_;
    solutionByH_ = &none2d_;
    coolantId_ = kNoCoolant;
    loadedId_ = kNoCoolant;
    name_.clear();
    coolantTables_ = 0;
    binary_ = 1;
    mode_ = 0;
    installFolder_.clear();
}

std::string CoolantPropertyDefinition::TablePath() const
{
    return installFolder_ + "/PropTables/Coolant/" + name_ + (binary_ ? ".bin" : ".tbl");
}

int CoolantPropertyDefinition::LetCoolantType(int id, const std::string& folder)
{
    // An id without tables changes nothing, not even the requested id.
    if (id < 0 || id > 6) return -1;
    coolantId_ = id;
    if (id != loadedId_) {
        installFolder_ = folder;
        if (id >= 1) BindTablesOf(id);
        name_ = kNames[id];
    }
    if (id >= 1) {
        if (!solutionByT_->IsLoaded()) {
            const std::string path = TablePath();
            const int columns = binary_ ? 8 : -1;
            solutionByT_->SetBinaryColumns(columns);
            solutionByT_->SetColumns(0, 1);
            solutionByT_->SetExtrapolationFraction(1.0);
            solutionByT_->Load(path);
            solutionByH_->SetBinaryColumns(columns);
            solutionByH_->SetColumns(0, 2);
            solutionByH_->SetExtrapolationFraction(0.0);
            solutionByH_->Load(path);
        }
        coolantTables_ = 1;
    } else if (!waterByT_.IsLoaded()) {
        const std::string path = TablePath();
        const int columns = binary_ ? 7 : -1;
        waterByT_.SetBinaryColumns(columns);
        waterByT_.SetXcol(0);
        waterByT_.SetExtrapolationFraction(0.0);
        waterByT_.Load(path);
        waterByH_.SetBinaryColumns(columns);
        waterByH_.SetXcol(1);
        waterByH_.SetExtrapolationFraction(0.0);
        waterByH_.Load(path);
    }
    // Set whether or not the load worked. Selecting the same id again then skips the binding and
    // ignores the new folder, but a table that is still unloaded is read again.
    loadedId_ = id;
    return 0;
}

void CoolantPropertyDefinition::BindTablesOf(int id)
{
    // The first use of an id creates an empty table here. Map entries keep their addresses while
    // other ids are added or erased, so the pointers stay valid.
    solutionByT_ = &byT_[id];
    solutionByH_ = &byH_[id];
}

void CoolantPropertyDefinition::BindTables()
{
    if (loadedId_ >= 1 && loadedId_ <= 6) BindTablesOf(loadedId_);
}

void CoolantPropertyDefinition::FreeCoolant(int id)
{
    auto t = byT_.find(id);
    if (t != byT_.end() && solutionByT_ == &t->second) {
        // The selection must not keep pointing at freed tables; the next
        // selection of the id loads them again.
        solutionByT_ = &none2d_;
        solutionByH_ = &none2d_;
        // Forces the next selection to bind again; otherwise the same id would count as bound and
        // its file would be loaded into none2d_.
        loadedId_ = kNoCoolant;
    }
    byT_.erase(id);
    byH_.erase(id);
}

void CoolantPropertyDefinition::FreeCoolantTables()
{
    // Frees the solutions only; the water tables stay loaded until Reset.
    for (int id = 1; id <= 6; ++id) FreeCoolant(id);
    coolantTables_ = 0;
}
