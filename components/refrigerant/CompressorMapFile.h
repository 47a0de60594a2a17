#pragma once
// The record reader of compressor map files, shared by every map compressor
// (each passes its own keys, counts and message locations). It is the
// compressors' policy and sink on the shared data-file reader
// (base/DataFileReader.h), which holds the rules every data file follows.
//
// File layout:
//   - A header: the text up to the first '!' and the rest of that line.
//   - Records: the text up to the next '!'; the '!' and the rest of its line
//     are a comment. A record may run over line feeds (a number list
//     continued after a comma); the last record may end at the end of the
//     file. A record holds at most 999 characters. A '\r' before a line
//     feed is dropped.
//   - Tokens at ',', ';', tab, '!', line feed and ':' (not at blanks); the
//     key is the first character of the first token, case-sensitive; a
//     record of fewer than two tokens is ignored, as is a key the reader
//     does not take.
//   - S records open the next map set: up to six numbers (values 1 to 6 of
//     the set), separated like the first tokens. A token that is not a
//     number takes the last number any S value of the file read (0 at
//     first), with a warning row.
//   - Coefficient records (the reader's coefficient keys): the key, then
//     exactly `Coefficients` numbers for the current set; from the second
//     number on only ',', ';' and tab separate. A token that is not a
//     number takes the number before it in the record (0 for the first),
//     with a warning row; numbers after the last one are ignored.
//
// Refused files, each with an error row and the result -1 (records read
// before stay stored): a file that cannot be opened; a record longer than
// 999 characters ("record too long"); a line of a record followed by a line
// that starts with a key the reader takes (the '!' that ends the first
// record is missing, and the second would be lost); more S records than
// the reader's sets; a coefficient record before any S record, for a set or
// a key the target refuses; a coefficient record of too few numbers
// ("incomplete record", at the record location). A reader may also hand
// the S records and records of keys of its own to the target, give each key
// and set its own count of numbers, and refuse records of other keys.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "base/DataFileReader.h"
#include "base/ErrLog.h"
#include "base/TokenReader.h"

namespace compmap {

// Values an S record can carry.
inline constexpr int kSetValues = 6;
// Longest record accepted [characters].
inline constexpr std::size_t kMaxRecordLength = datafile::kMaxRecordLength;

// Separators of the key, the first number and the S values; of the
// coefficients after the first one.
inline constexpr std::string_view kLeadSeparators = datafile::kLeadSeparators;
inline constexpr std::string_view kNumberSeparators = datafile::kNumberSeparators;

struct MapReaderSetup {
    std::string FileWhere;    // location of the file-level rows
    std::string RecordWhere;  // location of "incomplete record"
    std::string Owner;        // class name in the messages
    std::string CoefficientKeys;  // keys of coefficient records, e.g. "PMTIC"
    int Coefficients = 10;    // numbers of a coefficient record
    int MaxSets = 20;         // S records accepted
};

// What a reader of a map form of its own adds.
struct MapReaderOptions {
    // Keys of records the target reads itself (MapRecordTarget::ReadOwnRecord).
    std::string OwnKeys;
    // The target reads the S records itself (a set of its own layout).
    bool TargetReadsSets = false;
    // A record of a key the reader does not take ends the reading with a row
    // and -1 instead of being ignored.
    bool UnknownKeyFails = false;
};

// What a map compressor hands the reader.
class MapRecordTarget {
public:
    virtual ~MapRecordTarget() = default;
    // The coefficient array of `key` for map set `set` (Coefficients
    // entries), or null with ok false when the class has no such set or key.
    virtual double* CoefficientArray(char key, int set, bool& ok) = 0;
    // An S record opened set `set` with `values`; only the first `count`
    // were given.
    virtual void StoreSetValues(int set, const std::array<double, kSetValues>& values, int count) = 0;
    // Numbers of a coefficient record of `key` for `set`; 0: the setup's count.
    // The array CoefficientArray hands out must hold that many.
    virtual int CoefficientCount(char, int) const { return 0; }
    // A record of one of the setup's OwnKeys, or an S record when the target
    // reads the sets (`set` is then the set it opens, else the current one):
    // `second` is its second token, `tokens` stands after it. 0, or -1 after
    // an error row; an accepted S record opens the set.
    virtual int ReadOwnRecord(char, int, const std::string&, TokenReader&, ErrLog&) { return 0; }
};

// The warning row of a map that was read without error but holds no set.
void WarnNoMapSet(const std::string& path, const std::string& where, ErrLog& log);

// Reads the file at `path` ('\\' and '/' both separate folders). Returns 0
// or -1; `setCount` is the number of S records accepted; a map of no set
// gets the warning row of WarnNoMapSet.
int ReadMapFile(const std::string& path, const MapReaderSetup& setup, MapRecordTarget& target, ErrLog& log,
                int& setCount, const MapReaderOptions& options = {});

// One coefficient record: `first` is the first-number token, `tokens` stands
// after it; `key` names the record in warnings (0: none). Fills
// `coefficients` (all of it) and returns 0, or -1 after an "incomplete
// record" row (the numbers found are stored all the same).
int ReadCoefficientRecord(std::span<double> coefficients, const std::string& first, TokenReader& tokens,
                          const MapReaderSetup& setup, char key, ErrLog& log);

}  // namespace compmap
