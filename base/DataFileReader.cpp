/*
 * Reads a whole data file into memory, cuts its text into records at each '!' and hands the
 * records one by one to the caller's sink. The reader checks a record's length, looks for a second
 * record lost inside it and splits off two tokens before the sink sees it. The sink then pulls
 * numbers back through the record, which shares the reader's policy, log and file-wide last
 * number. A non-zero result from a check or from the sink ends the reading and becomes the result
 * of the call.
 */
#include "base/DataFileReader.h"

#include "base/FileFailures.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <sstream>

#include "base/KeywordText.h"

namespace datafile {

namespace {

std::size_t AfterLine(const std::string& text, std::size_t pos)
{
    const std::size_t feed = text.find('\n', pos);
    return feed == std::string::npos ? text.size() : feed + 1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HasContent(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        return kLeadSeparators.find(c) == std::string_view::npos && c != ' ';
    });
}

std::string Quoted(char key) { return std::string("'") + key + "'"; }

// The cast to unsigned char matters: toupper is undefined for a negative char, which a byte above
// 127 can be.
char Folded(char key, KeyCase keyCase)
{
    if (keyCase == KeyCase::Either) return static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    return key;
}

// Under KeyCase::Either the key is raised before the search, so a lower-case letter in Keys would
// never match.
bool Takes(const Policy& policy, char key)
{
    return policy.Keys.find(Folded(key, policy.Case)) != std::string::npos;
}

// The key of a line of `record` after its first line that starts with a
// key the file takes, and the key of the record itself; false when no
// line does. Lines before the record's first token (empty lines joining the
// record) do not count.
bool FindSwallowedRecord(std::string_view record, const Policy& policy, char& own, char& swallowed)
{
    std::size_t start = 0;
    bool seenContent = false;
    // With keys "HP", the record "P,1,2\nH,3" gives own 'P' and swallowed 'H', while "P,1,\n2,3"
    // passes because '2' is no key.
    for (std::size_t feed = record.find('\n'); feed != std::string_view::npos; feed = record.find('\n', start)) {
        const std::string_view line = record.substr(start, feed - start);
        if (!seenContent && HasContent(line)) {
            seenContent = true;
            const std::size_t k = line.find_first_not_of(std::string(kLeadSeparators) + " ");
            own = line[k];
        }
        start = feed + 1;
        // Without this skip, a record such as "\nH,1" would report its own key as swallowed.
        if (!seenContent) continue;
        std::size_t k = start;
        while (k < record.size() && IsBlank(record[k])) ++k;
        if (k < record.size() && Takes(policy, record[k])) {
            swallowed = record[k];
            return true;
        }
    }
    return false;
}

}  // namespace

// Stands outside the unnamed namespace because the header declares it and Record names it as a
// friend.
class Reader {
public:
    Reader(const Policy& policy, Sink& sink, ErrLog& log) : policy_(policy), sink_(sink), log_(log) {}

    int Read(const std::string& text)
    {
        // A text without any '!' is all header: no record is read and the result is 0.
        const std::size_t bang = text.find('!');
        std::size_t pos = bang == std::string::npos ? text.size() : AfterLine(text, bang);
        int r = 0;
        // Every pass moves pos past a '!' or to the end: an empty record
        // cannot hold the loop.
        while (pos < text.size() && r == 0) {
            const std::size_t end = text.find('!', pos);
            const std::size_t stop = end == std::string::npos ? text.size() : end;
            const std::string record = text.substr(pos, stop - pos);
            pos = end == std::string::npos ? text.size() : AfterLine(text, end);
            r = One(record);
        }
        return r;
    }

    const Policy& GetPolicy() const { return policy_; }
    ErrLog& Log() { return log_; }
    double& FileLast() { return fileLast_; }

private:
    int One(const std::string& text)
    {
        // Exactly MaxRecord characters still pass; line feeds inside the record count too.
        if (policy_.MaxRecord > 0 && text.size() > policy_.MaxRecord) {
            log_.RaiseError(policy_.Where, "record too long");
            return -1;
        }
        char own = 0, swallowed = 0;
        // Must come before the split into tokens: a line feed is a lead separator, so afterwards
        // the line starts are gone.
        if (FindSwallowedRecord(text, policy_, own, swallowed)) {
            log_.RaiseError(policy_.Where, "the record of key " + Quoted(own) + " runs on into the record of key " +
                                               Quoted(swallowed) + " on a later line: the " + Quoted(own) +
                                               " line lacks its '!'");
            return -1;
        }
        TokenReader tokens(text);
        std::string first, second;
        // Also lets blank text after the last '!' pass without an error, and comes before the key
        // check, so a lone token of an unknown key is skipped even under UnknownKey::Fail.
        if (!tokens.Next(first, kLeadSeparators) || !tokens.Next(second, kLeadSeparators)) return 0;
        const char key = Folded(first[0], policy_.Case);
        if (!Takes(policy_, key)) {
            if (policy_.Unknown == UnknownKey::Ignore) return 0;
            if (policy_.Unknown == UnknownKey::Fail) {
                log_.RaiseError(policy_.Where, "a record of key " + Quoted(first[0]) + ": " + policy_.Owner +
                                                   " reads no such records");
                return -1;
            }
        }
        // A new Record per pass restarts the record-scope memory at 0; the file-scope memory stays
        // in the reader.
        Record record(*this, key, first, std::move(second), std::move(tokens));
        return sink_.TakeRecord(record, log_);
    }

    const Policy& policy_;
    Sink& sink_;
    ErrLog& log_;
    double fileLast_ = 0.0;
};

// A scope named in the read wins over the policy's. The result is a reference so that each number
// read updates the memory for the next one.
double& Record::Memory(const NumberRead& read)
{
    const bool file = read.Scope == NumberRead::Memory::File ||
                      (read.Scope == NumberRead::Memory::Default && reader_.GetPolicy().Scope == NumberScope::File);
    return file ? reader_.FileLast() : recordLast_;
}

std::string Record::WhatOf(const NumberRead& read) const
{
    return read.What.empty() ? "the " + Quoted(key_) + " record" : read.What;
}

namespace {

// The read's own location comes first, then the policy's NumberWhere, then Where.
const std::string& WhereOf(const NumberRead& read, const Policy& policy)
{
    if (!read.Where.empty()) return read.Where;
    return policy.NumberWhere.empty() ? policy.Where : policy.NumberWhere;
}

}  // namespace

std::size_t Record::Numbers(std::span<double> target, const NumberRead& read)
{
    // Keeps the unsigned subtraction below from wrapping. With 10 elements, Offset 8 and Max 5,
    // room is 2.
    if (read.Offset >= target.size()) return 0;
    const std::size_t room = std::min(read.Max, target.size() - read.Offset);
    if (room == 0) return 0;
    // Each call starts again at the second token, but the tokens after it are consumed: a second
    // call does not see them again.
    return ReadNumberList(target.subspan(read.Offset, room), second_, tokens_,
                          read.NumberSeparators ? kNumberSeparators : kLeadSeparators, Memory(read), WhatOf(read),
                          WhereOf(read, reader_.GetPolicy()), reader_.Log());
}

double Record::Number(const std::string& token, const NumberRead& read)
{
    double& memory = Memory(read);
    TakeNumber(token, memory, WhatOf(read), WhereOf(read, reader_.GetPolicy()), reader_.Log());
    return memory;
}

void TakeNumber(const std::string& token, double& value, const std::string& what, const std::string& where,
                ErrLog& log)
{
    // Parsing into a local keeps value untouched when the token is no number.
    double x = 0.0;
    if (ParseDouble(token, x)) {
        value = x;
        return;
    }
    log.RaiseWarning(where, "the token \"" + token + "\" of " + what +
                                " is not a number: it takes the number before it, " + std::to_string(value));
}

std::size_t ReadNumberList(std::span<double> out, const std::string& first, TokenReader& tokens,
                           std::string_view separators, double& memory, const std::string& what,
                           const std::string& where, ErrLog& log)
{
    std::size_t found = 0;
    if (out.empty()) return 0;
    std::string token = first;
    do {
        // From memory 0, the tokens 5, x, 7 store 5, 5, 7; a leading x would store 0.
        TakeNumber(token, memory, what, where, log);
        out[found++] = memory;
    } while (found < out.size() && tokens.Next(token, separators));
    return found;
}

int ReadDataText(const std::string& text, const Policy& policy, Sink& sink, ErrLog& log)
{
    Reader reader(policy, sink, log);
    // Carriage returns go before the split, so they do not count towards the record limit.
    return reader.Read(WithoutCarriageReturns(text));
}

std::string DataFilePath(const std::string& path)
{
    std::string name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

int ReadDataFile(const std::string& path, const Policy& policy, Sink& sink, ErrLog& log)
{
    std::ifstream in(DataFilePath(path), std::ios::binary);
    if (!in) {
        log.RaiseError(policy.Where, FileFailureText("unable to open the map file", DataFilePath(path)));
        return -1;
    }
    // The sink runs inside this block too, so a standard exception it throws also ends as an error
    // row and -1.
    try {
        std::ostringstream all;
        all << in.rdbuf();
        return ReadDataText(all.str(), policy, sink, log);
    } catch (const std::exception& e) {
        log.RaiseError(policy.CatchWhere.empty() ? policy.Where + "()" : policy.CatchWhere,
                       TryCatchText("reading the file " + DataFilePath(path), e));
        return -1;
    }
}

}  // namespace datafile
