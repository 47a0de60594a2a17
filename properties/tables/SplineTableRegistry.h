#pragma once
// The registry behind the user tables that a host addresses by integer id:
// each id names one table, loaded from its file on first request and kept
// until it is freed. One registry per table kind (1-D, 2-D).

#include <map>
#include <string>

#include "base/ErrLog.h"

template <class Table>
class SplineTableRegistry {
public:
    static constexpr int kNoCurrent = -2555555;

    SplineTableRegistry() = default;
    SplineTableRegistry(const SplineTableRegistry&) = delete;
    SplineTableRegistry& operator=(const SplineTableRegistry&) = delete;

    void FreeAll()
    {
        entries_.clear();
        ForgetCurrent();
    }

    void FreeTable(int id)
    {
        auto it = entries_.find(id);
        if (it == entries_.end()) return;
        // The current table must not outlive its entry.
        if (current_ == &it->second.table) ForgetCurrent();
        if (it->second.table.IsLoaded()) it->second.table.Free();
        entries_.erase(it);
    }

    void SelectCurrent()
    {
        current_ = &EntryOf(lastId_).table;
        currentId_ = lastId_;
        hasCurrent_ = 1;
    }

    // Back to the state of a new registry (between tests).
    void Reset()
    {
        FreeAll();
        lastFileName_.clear();
        lastId_ = kNoCurrent;
    }

    int GetCurrentId() const { return currentId_; }
    bool HasCurrent() const { return hasCurrent_ != 0; }
    int GetLastId() const { return lastId_; }
    const std::string& GetLastFileName() const { return lastFileName_; }
    std::size_t TableCount() const { return entries_.size(); }

    Table* Find(int id)
    {
        auto it = entries_.find(id);
        return it == entries_.end() ? nullptr : &it->second.table;
    }

protected:
    // Makes the table of id current, loading it from fileName when it is not
    // loaded yet. 0, or -1 with a row at location on failure.
    int LetTableAt(const char* location, const std::string& fileName, int id)
    {
        lastFileName_ = fileName;
        // Looked up by id every time, so the current table is always the one
        // of the id asked for, even after an earlier failed request.
        lastId_ = id;
        Entry& entry = EntryOf(id);
        current_ = &entry.table;
        if (!entry.table.IsLoaded()) {
            entry.fileName = fileName;
            entry.table.Load(fileName);
        }
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError(location, "Failed to locate the file");
            return -1;
        }
        currentId_ = id;
        hasCurrent_ = 1;
        return 0;
    }

    // Evaluates the current table through lookup (which calls the table's
    // Value); -1.0 with a row at location on failure.
    template <class Lookup>
    double ValueAt(const char* location, Lookup lookup)
    {
        if (current_ == nullptr) {
            HXErrLog.RaiseError(location, "Failed to interpolate");
            return -1.0;
        }
        const double value = lookup(*current_);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError(location, "Failed to interpolate");
            return -1.0;
        }
        return value;
    }

private:
    struct Entry {
        Table table;
        std::string fileName;
    };

    Entry& EntryOf(int id) { return entries_[id]; }

    void ForgetCurrent()
    {
        current_ = nullptr;
        currentId_ = kNoCurrent;
        hasCurrent_ = 0;
    }

    unsigned char hasCurrent_ = 0;
    std::string lastFileName_;
    int lastId_ = kNoCurrent;
    int currentId_ = kNoCurrent;
    std::map<int, Entry> entries_;
    Table* current_ = nullptr;
};
