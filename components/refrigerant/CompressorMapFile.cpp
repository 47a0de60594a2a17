/*
 * Routes the records of a compressor map file into the caller's MapRecordTarget. ReadMapFile
 * builds the key policy and a sink, then the shared reader hands that sink one record at a time.
 * The sink and the caller share one counter, setCount: an accepted S record raises it, and
 * coefficient and own records go to the set numbered one below it. So an S record has to come
 * before the coefficients of its set.
 */
#include "components/refrigerant/CompressorMapFile.h"

#include "base/DataFileReader.h"
#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

#include "base/FileFailures.h"
#include "base/KeywordText.h"

namespace compmap {

namespace {

std::string Quoted(char key) { return std::string("'") + key + "'"; }

// The map compressor's records on the shared data-file reader: S records
// open the sets, coefficient and own records go to the target.
class MapSink : public datafile::Sink {
public:
    MapSink(const MapReaderSetup& setup, const MapReaderOptions& options, MapRecordTarget& target, int& sets)
        : setup_(setup), options_(options), target_(target), sets_(sets)
    {
    }

    int TakeRecord(datafile::Record& record, ErrLog& log) override
    {
        const char key = record.Key();
        // Even when the target parses S records itself, the limit check and the counting stay in
        // the sink, so set numbers mean the same in both modes.
        if (key == 'S' && options_.TargetReadsSets) return OwnSetRecord(record, log);
        if (key == 'S') return SetRecord(record, log);
        // Own keys are tested first, so a key listed both as own and as coefficient key goes to
        // ReadOwnRecord. Before the first S record the set passed here is -1.
        if (options_.OwnKeys.find(key) != std::string::npos)
            return target_.ReadOwnRecord(key, sets_ - 1, record.Second(), record.Tokens(), log);
        return CoefficientRecord(key, record, log);
    }

private:
    bool TooManySets(ErrLog& log)
    {
        // The count is also the zero-based index of the set about to open. With MaxSets 1 the
        // first S record passes at 0; the second finds 1 and is refused before anything is stored.
        if (sets_ < setup_.MaxSets) return false;
        log.RaiseError(setup_.FileWhere, "S record number " + std::to_string(sets_ + 1) + ": " + setup_.Owner +
                                             " reads at most " + std::to_string(setup_.MaxSets) + " map set" +
                                             (setup_.MaxSets == 1 ? "" : "s"));
        return true;
    }

    int OwnSetRecord(datafile::Record& record, ErrLog& log)
    {
        if (TooManySets(log)) return -1;
        const int r = target_.ReadOwnRecord('S', sets_, record.Second(), record.Tokens(), log);
        // A refused S record leaves the count alone, so its index is not used up.
        if (r == 0) ++sets_;
        return r;
    }

    // The S values share one memory over the file: a set that repeats the
    // speed of the one before may say so with a word.
    int SetRecord(datafile::Record& record, ErrLog& log)
    {
        if (TooManySets(log)) return -1;
        std::array<double, kSetValues> values{};
        const datafile::NumberRead read{.Max = kSetValues,
                                        .NumberSeparators = false,
                                        .Scope = datafile::NumberRead::Memory::File,
                                        .What = "S record " + std::to_string(sets_ + 1),
                                        .Where = setup_.FileWhere};
        const auto count = static_cast<int>(record.Numbers(values, read));
        // Stored under the count before it is raised: the first S record fills set 0, and
        // coefficient records then find it as count minus one.
        target_.StoreSetValues(sets_, values, count);
        ++sets_;
        return 0;
    }

    int CoefficientRecord(char key, datafile::Record& record, ErrLog& log)
    {
        const int set = sets_ - 1;
        bool ok = false;
        double* array = target_.CoefficientArray(key, set, ok);
        if (!ok || array == nullptr) {
            bool keyOk = false;
            // Asked again with set 0 just to word the error: a refusal here blames the key,
            // otherwise the set is at fault. The returned pointer is dropped.
            target_.CoefficientArray(key, 0, keyOk);
            std::string why;
            if (!keyOk) why = setup_.Owner + " reads no " + Quoted(key) + " coefficients";
            else if (set < 0) why = "it stands before any S record";
            else why = setup_.Owner + " has no map set " + std::to_string(set + 1);
            log.RaiseError(setup_.FileWhere, "the " + Quoted(key) + " record is refused: " + why);
            return -1;
        }
        // A count of 0 or less from the target falls back to the setup's number. The span built
        // from it is the one bound on writes into the target's array.
        const int own = target_.CoefficientCount(key, set);
        const int count = own > 0 ? own : setup_.Coefficients;
        return ReadCoefficientRecord(std::span<double>(array, static_cast<std::size_t>(count)), record.Second(),
                                     record.Tokens(), setup_, key, log);
    }

    const MapReaderSetup& setup_;
    const MapReaderOptions& options_;
    MapRecordTarget& target_;
    int& sets_;
};

}  // namespace

int ReadCoefficientRecord(std::span<double> coefficients, const std::string& first, TokenReader& tokens,
                          const MapReaderSetup& setup, char key, ErrLog& log)
{
    const std::string what = key != 0 ? "the " + Quoted(key) + " record" : std::string("a coefficient record");
    double value = 0.0;
    const std::size_t found =
        datafile::ReadNumberList(coefficients, first, tokens, kNumberSeparators, value, what, setup.RecordWhere, log);
    // With 10 coefficients expected and 7 found, the record fails here.
    if (found < coefficients.size()) {
        log.RaiseError(setup.RecordWhere, "incomplete record");
        return -1;
    }
    return 0;
}

void WarnNoMapSet(const std::string& path, const std::string& where, ErrLog& log)
{
    log.RaiseWarning(where, "the map file \"" + path + "\" holds no map set (S record)");
}

int ReadMapFile(const std::string& path, const MapReaderSetup& setup, MapRecordTarget& target, ErrLog& log,
                int& setCount, const MapReaderOptions& options)
{
    // Reset before the sink binds to it, since set indexes are derived from it.
    setCount = 0;
    const datafile::Policy policy{.Where = setup.FileWhere,
                                  .Owner = setup.Owner,
                                  .Keys = "S" + setup.CoefficientKeys + options.OwnKeys,
                                  .Unknown = options.UnknownKeyFails ? datafile::UnknownKey::Fail
                                                                     : datafile::UnknownKey::Ignore};
    MapSink sink(setup, options, target, setCount);
    const int result = datafile::ReadDataFile(path, policy, sink, log);
    // A map of no set is a readable map, but every curve of it is zero:
    // the compressor would run at no flow and no power.
    if (result == 0 && setCount == 0) WarnNoMapSet(path, setup.FileWhere, log);
    return result;
}

}  // namespace compmap
