#pragma once
// The one reader of component data files: compressor and efficiency maps,
// coil and fan coefficient files, fan or pump curve files, and the wheel,
// mode and sky maps. What the formats share lives here; what differs from file to file
// is the reader's Policy, and what a record means is the Sink's business.
//
// Shared rules (every file):
//   - The header, the text up to the first '!' and the rest of that line, is
//     skipped, whatever it holds (a header written like a data record too).
//   - Each further record is the text up to the next '!'; the '!' and the
//     rest of its line are a comment. A record may run over line feeds (a
//     number list continued after a comma); the last one may end at the end
//     of the file. A '\r' before a line feed is dropped. An empty record
//     ("!!") is skipped like any record of fewer than two tokens.
//   - A record of more than 999 characters is refused ("record too long",
//     -1): it is never cut. (A policy may lift the limit.)
//   - Tokens split at ',', ';', tab, '!', line feed and ':' (never at
//     blanks); the record's key is the first character of its first token.
//   - Numbers read with "%lf"; a token that does not read as a number takes
//     the previous number, with a warning row naming the token.
//   - A file that cannot be opened: "unable to open the map file" and -1; an
//     exception while reading: "try-catch" (at the location with "()") and
//     -1. Both at Policy::Where.
//   - A line of a record followed by a line that starts with one of the
//     policy's keys is refused (-1): the '!' that ends the first record is
//     missing and the second record would be lost inside it.
//   - Reading stops at the first record the sink or the reader refuses.
//
// Per-file policy (Policy):
//   - MaxRecord: the record limit (0 lifts it, for a format never bound to
//     a buffer).
//   - Keys: the keys the file takes; Case: whether a lower-case key reads as
//     its upper-case one (KeyCase::Either) or is a key of its own (Exact).
//   - Unknown: what a record of another key does: ignored, refused with a
//     row and -1, or handed to the sink all the same (the sink then decides).
//   - Scope: what a non-number repeats: the previous number of the record
//     (0 at its start) or the previous number of the file (0 at its start).
//     Record::Numbers may name a scope of its own for one kind of record.
//   - Number reads (Record::Numbers): how many numbers, into which element
//     offset of the sink's array, and whether the values after the first
//     split only at ',', ';' and tab.
//
// Using it: derive a Sink, fill a Policy, call ReadDataFile. In TakeRecord
// the sink asks the record for its key and numbers:
//
//     struct CurveSink : datafile::Sink {
//         int TakeRecord(datafile::Record& r, ErrLog& log) override
//         {
//             if (r.Key() == 'H') r.Numbers(std::span<double>(flow_), {.Max = 10});
//             return 0;
//         }
//         std::array<double, 10> flow_{};
//     };
//     datafile::Policy p{.Where = "Fan::LetCoefficients", .Owner = "Fan", .Keys = "HP"};
//     CurveSink sink;
//     int r = datafile::ReadDataFile(path, p, sink, log);

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/ErrLog.h"
#include "base/TokenReader.h"

namespace datafile {

// Longest record accepted [characters].
inline constexpr std::size_t kMaxRecordLength = 999;
// Separators of the key and the leading values; of the values after the
// first one in a number list.
inline constexpr std::string_view kLeadSeparators = ",;\t!\n:";
inline constexpr std::string_view kNumberSeparators = ",;\t";

enum class KeyCase { Exact, Either };
enum class UnknownKey { Ignore, Fail, ToSink };
enum class NumberScope { Record, File };

struct Policy {
    std::string Where{};       // location of the file-level rows
    std::string Owner{};       // class name in the messages
    std::string Keys{};        // keys the file takes (upper case for KeyCase::Either)
    KeyCase Case = KeyCase::Exact;
    UnknownKey Unknown = UnknownKey::Ignore;
    NumberScope Scope = NumberScope::Record;
    std::string NumberWhere{}; // location of the number warnings; empty: Where
    std::string CatchWhere{};  // location of "try-catch"; empty: Where and "()"
    // Longest record accepted; 0: records of any length (a format that was
    // never bound to a buffer).
    std::size_t MaxRecord = kMaxRecordLength;
};

// One number read.
struct NumberRead {
    std::size_t Offset = 0;  // first element of the target written
    std::size_t Max = 1;     // numbers taken at most; more are ignored
    bool NumberSeparators = true;  // after the first value: only ",;\t" split
    // Scope of the repeated number; Default: the policy's.
    enum class Memory { Default, Record, File } Scope = Memory::Default;
    std::string What{};        // names the record in warnings; empty: "the 'K' record"
    std::string Where{};       // location of its warnings; empty: the policy's
};

class Reader;

// A record as the sink sees it.
class Record {
public:
    // The key (upper case under KeyCase::Either).
    char Key() const { return key_; }
    // The record's first token (the key and what stands with it) and its
    // second token, its first value.
    const std::string& First() const { return first_; }
    const std::string& Second() const { return second_; }
    // The tokens after the second one.
    TokenReader& Tokens() { return tokens_; }
    // Reads up to read.Max numbers from the second token on into
    // target[read.Offset ..] (the span bounds the writes); returns how many
    // were read. Elements after the last number keep their contents.
    std::size_t Numbers(std::span<double> target, const NumberRead& read = {});
    // The next token of the record (lead separators); false at its end.
    bool NextToken(std::string& token) { return tokens_.Next(token, kLeadSeparators); }
    // "%lf" of one token under the policy's scope, with the warning row.
    double Number(const std::string& token, const NumberRead& read = {});

private:
    friend class Reader;
    Record(Reader& reader, char key, std::string first, std::string second, TokenReader tokens)
        : reader_(reader), key_(key), first_(std::move(first)), second_(std::move(second)), tokens_(std::move(tokens))
    {
    }
    double& Memory(const NumberRead& read);
    std::string WhatOf(const NumberRead& read) const;

    Reader& reader_;
    char key_;
    std::string first_;
    std::string second_;
    TokenReader tokens_;
    double recordLast_ = 0.0;
};

class Sink {
public:
    virtual ~Sink() = default;
    // One record of a key the policy takes (or of any key under
    // UnknownKey::ToSink): 0 to go on, -1 (after an error row) to stop.
    virtual int TakeRecord(Record& record, ErrLog& log) = 0;
};

// `path` with '\\' read as '/' (a path written on Windows).
std::string DataFilePath(const std::string& path);

// Reads the file at `path` ('\\' and '/' both separate folders); 0 or -1.
int ReadDataFile(const std::string& path, const Policy& policy, Sink& sink, ErrLog& log);
// The same on text already read (a '\r' before a line feed is dropped).
int ReadDataText(const std::string& text, const Policy& policy, Sink& sink, ErrLog& log);

// "%lf" of `token` into `value`; a token that is no number keeps `value`
// (the number before it) after a warning row at `where` naming `what`.
void TakeNumber(const std::string& token, double& value, const std::string& what, const std::string& where,
                ErrLog& log);

// A number list: `first`, then tokens of `tokens` (split at `separators`),
// into `out` until it is full or the tokens end; a non-number repeats
// `memory`, which follows every number read. Returns the count read.
std::size_t ReadNumberList(std::span<double> out, const std::string& first, TokenReader& tokens,
                           std::string_view separators, double& memory, const std::string& what,
                           const std::string& where, ErrLog& log);

}  // namespace datafile
