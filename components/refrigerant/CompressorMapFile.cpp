#include "components/refrigerant/CompressorMapFile.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

#include "base/FileFailures.h"
#include "base/KeywordText.h"

namespace compmap {

namespace {

// The file's text, Windows line ends read as plain ones.
std::string ReadText(std::ifstream& in)
{
    std::ostringstream all;
    all << in.rdbuf();
    return WithoutCarriageReturns(all.str());
}

// Position after the line feed that ends the line holding `pos` (the end
// of the text when there is none).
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

// The key of a line of `record` after its first line that starts with a
// key the reader takes, and the key of the record itself; false when no
// line does. Lines before the record's first token (empty lines joining the
// record) do not count.
bool FindSwallowedRecord(std::string_view record, std::string_view keys, char& own, char& swallowed)
{
    std::size_t start = 0;
    bool seenContent = false;
    for (std::size_t feed = record.find('\n'); feed != std::string_view::npos; feed = record.find('\n', start)) {
        const std::string_view line = record.substr(start, feed - start);
        if (!seenContent && HasContent(line)) {
            seenContent = true;
            const std::size_t k = line.find_first_not_of(std::string(kLeadSeparators) + " ");
            own = line[k];
        }
        start = feed + 1;
        if (!seenContent) continue;
        std::size_t k = start;
        while (k < record.size() && IsBlank(record[k])) ++k;
        if (k < record.size() && keys.find(record[k]) != std::string_view::npos) {
            swallowed = record[k];
            return true;
        }
    }
    return false;
}

std::string Quoted(char key) { return std::string("'") + key + "'"; }

// "%lf" of a token; a token that is not a number keeps `value` (the number
// before it) after a warning row.
void TakeNumber(const std::string& token, double& value, const std::string& what, const std::string& where,
                ErrLog& log)
{
    double x = 0.0;
    if (ParseDouble(token, x)) {
        value = x;
        return;
    }
    log.RaiseWarning(where, "the token \"" + token + "\" of " + what +
                                " is not a number: it takes the number before it, " + std::to_string(value));
}

class FileReader {
public:
    FileReader(const MapReaderSetup& setup, const MapReaderOptions& options, MapRecordTarget& target, ErrLog& log)
        : setup_(setup), options_(options), target_(target), log_(log)
    {
    }

    int Read(const std::string& text, int& setCount)
    {
        setCount = 0;
        const std::size_t bang = text.find('!');
        std::size_t pos = bang == std::string::npos ? text.size() : AfterLine(text, bang);
        int r = 0;
        while (pos < text.size() && r == 0) {
            std::size_t end = text.find('!', pos);
            const std::size_t stop = end == std::string::npos ? text.size() : end;
            const std::string record = text.substr(pos, stop - pos);
            pos = end == std::string::npos ? text.size() : AfterLine(text, end);
            r = Record(record, setCount);
        }
        return r;
    }

private:
    int Record(const std::string& record, int& sets)
    {
        if (record.size() > kMaxRecordLength) {
            log_.RaiseError(setup_.FileWhere, "record too long");
            return -1;
        }
        const std::string keys = "S" + setup_.CoefficientKeys + options_.OwnKeys;
        char own = 0, swallowed = 0;
        if (FindSwallowedRecord(record, keys, own, swallowed)) {
            log_.RaiseError(setup_.FileWhere, "the record of key " + Quoted(own) + " runs on into the record of key " +
                                                 Quoted(swallowed) + " on a later line: the " + Quoted(own) +
                                                 " line lacks its '!'");
            return -1;
        }
        TokenReader tokens(record);
        std::string first, second;
        if (!tokens.Next(first, kLeadSeparators) || !tokens.Next(second, kLeadSeparators)) return 0;
        const char key = first[0];
        if (key == 'S' && options_.TargetReadsSets) return OwnSetRecord(second, tokens, sets);
        if (key == 'S') return SetRecord(second, tokens, sets);
        if (options_.OwnKeys.find(key) != std::string::npos)
            return target_.ReadOwnRecord(key, sets - 1, second, tokens, log_);
        if (setup_.CoefficientKeys.find(key) == std::string::npos) {
            if (!options_.UnknownKeyFails) return 0;
            log_.RaiseError(setup_.FileWhere, "a record of key " + Quoted(key) + ": " + setup_.Owner +
                                                 " reads no such records");
            return -1;
        }
        return CoefficientRecord(key, second, tokens, sets);
    }

    bool TooManySets(int sets)
    {
        if (sets < setup_.MaxSets) return false;
        log_.RaiseError(setup_.FileWhere, "S record number " + std::to_string(sets + 1) + ": " + setup_.Owner +
                                             " reads at most " + std::to_string(setup_.MaxSets) + " map set" +
                                             (setup_.MaxSets == 1 ? "" : "s"));
        return true;
    }

    int OwnSetRecord(const std::string& second, TokenReader& tokens, int& sets)
    {
        if (TooManySets(sets)) return -1;
        const int r = target_.ReadOwnRecord('S', sets, second, tokens, log_);
        if (r == 0) ++sets;
        return r;
    }

    int SetRecord(const std::string& second, TokenReader& tokens, int& sets)
    {
        if (TooManySets(sets)) return -1;
        std::array<double, kSetValues> values{};
        int count = 0;
        std::string token = second;
        do {
            TakeNumber(token, lastSetValue_, "S record " + std::to_string(sets + 1), setup_.FileWhere, log_);
            values[static_cast<std::size_t>(count++)] = lastSetValue_;
        } while (count < kSetValues && tokens.Next(token, kLeadSeparators));
        target_.StoreSetValues(sets, values, count);
        ++sets;
        return 0;
    }

    int CoefficientRecord(char key, const std::string& second, TokenReader& tokens, int sets)
    {
        const int set = sets - 1;
        bool ok = false;
        double* array = target_.CoefficientArray(key, set, ok);
        if (!ok || array == nullptr) {
            bool keyOk = false;
            target_.CoefficientArray(key, 0, keyOk);
            std::string why;
            if (!keyOk) why = setup_.Owner + " reads no " + Quoted(key) + " coefficients";
            else if (set < 0) why = "it stands before any S record";
            else why = setup_.Owner + " has no map set " + std::to_string(set + 1);
            log_.RaiseError(setup_.FileWhere, "the " + Quoted(key) + " record is refused: " + why);
            return -1;
        }
        const int own = target_.CoefficientCount(key, set);
        const int count = own > 0 ? own : setup_.Coefficients;
        return ReadCoefficientRecord(std::span<double>(array, static_cast<std::size_t>(count)), second, tokens, setup_,
                                     key, log_);
    }

    const MapReaderSetup& setup_;
    const MapReaderOptions& options_;
    MapRecordTarget& target_;
    ErrLog& log_;
    double lastSetValue_ = 0.0;  // the S-value memory of the file
};

}  // namespace

int ReadCoefficientRecord(std::span<double> coefficients, const std::string& first, TokenReader& tokens,
                          const MapReaderSetup& setup, char key, ErrLog& log)
{
    const std::string what = key != 0 ? "the " + Quoted(key) + " record" : std::string("a coefficient record");
    double value = 0.0;
    std::size_t found = 0;
    std::string token = first;
    do {
        TakeNumber(token, value, what, setup.RecordWhere, log);
        coefficients[found++] = value;
    } while (found < coefficients.size() && tokens.Next(token, kNumberSeparators));
    if (found < coefficients.size()) {
        log.RaiseError(setup.RecordWhere, "incomplete record");
        return -1;
    }
    return 0;
}

int ReadMapFile(const std::string& path, const MapReaderSetup& setup, MapRecordTarget& target, ErrLog& log,
                int& setCount, const MapReaderOptions& options)
{
    setCount = 0;
    std::string name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        log.RaiseError(setup.FileWhere, FileFailureText("unable to open the map file", name));
        return -1;
    }
    try {
        const std::string text = ReadText(in);
        FileReader reader(setup, options, target, log);
        return reader.Read(text, setCount);
    } catch (const std::exception& e) {
        log.RaiseError(setup.FileWhere + "()", TryCatchText("reading the map file " + name, e));
        return -1;
    }
}

}  // namespace compmap
