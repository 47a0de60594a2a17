// The block subset file of a run file: the subset file of one system written
// for a PATCH line, with the component and output-variable lists, whose
// output columns are also copied into the run file's block table. Its
// definitions carry a count:
//   O  n  id index  id index ...           n solving variables
//   I  m  id kind index ...                kind P/p a parameter, else a variable
// The file has the subset file's name ("Out.xls" gives "OutSubset.xls").

#include <cerrno>
#include <fstream>
#include <vector>

#include "base/FileFailures.h"
#include "network/NRSys001.h"

namespace {

constexpr std::string_view kSeparators = ",;\t!\n";
// Entries a counted definition may hold.
constexpr int kMaxBlockEntries = 100;

using BlockEntry = NRSys001::SubsetColumn;

// Reads a counted definition: the count, then that many pairs (or triples
// with a kind letter). An absent definition holds nothing. False on a count
// that is no number or above the limit, or on a missing field; `rest` is the
// text after the last field read (empty when nothing but separators follows).
bool ParseCountedDefinition(bool present, const std::string& text, bool withKind,
                            std::vector<BlockEntry>& entries, std::string& rest)
{
    entries.clear();
    rest.clear();
    if (!present) return true;
    TokenReader tokens(text);
    std::string field;
    if (!tokens.Next(field, kSeparators)) return true;
    int count = 0;
    if (!ParseInt(field, count) || count < 0 || count > kMaxBlockEntries) return false;
    for (int k = 0; k < count; ++k) {
        BlockEntry e;
        if (!tokens.Next(field, kSeparators) || !ParseInt(field, e.component)) return false;
        if (withKind) {
            if (!tokens.Next(field, kSeparators)) return false;
            e.parameter = field.front() == 'P' || field.front() == 'p';
        }
        if (!tokens.Next(field, kSeparators) || !ParseInt(field, e.index)) return false;
        entries.push_back(e);
    }
    rest = std::string(tokens.Rest());
    TokenReader probe(rest);
    if (!probe.Next(field, kSeparators)) rest.clear();
    return true;
}

bool PassesFilter(double x, double low, double high, int mode)
{
    switch (mode) {
    case -1: return x < low;
    case 0: return low <= x && x <= high;
    default: return x > low;  // mode 1; other modes are refused before
    }
}

}  // namespace

void NRSys001::PrintBlockSubsetFile(int offset, int blockRows, int blockColumns, bool filter, double low,
                                    double high, int mode, std::span<char> letters, std::span<double> block,
                                    int& status)
{
    std::vector<BlockEntry> outputs;
    std::vector<BlockEntry> inputs;
    std::string outputRest;
    std::string inputRest;
    if (!ParseCountedDefinition(outputDefinitionSet_, outputDefinition_, false, outputs, outputRest)) return;
    if (!ParseCountedDefinition(inputDefinitionSet_, inputDefinition_, true, inputs, inputRest)) return;
    if (outputs.empty()) return;

    std::string labels;
    for (BlockEntry& e : outputs) labels += ResolveSubsetColumn(e);
    for (BlockEntry& e : inputs) labels += ResolveSubsetColumn(e);

    const std::string name = SubsetFileName(outputFile_);
    errno = 0;
    std::ofstream out(name);
    if (!out) {
        Log().RaiseError("NRSys001::PrintBlockSubsetFile", FileFailureText("cannot write the subset file", name));
        return;
    }
    if (outputDefinitionSet_) out << "O\t" << outputs.size() << '\t' << outputRest << "\t!\toutput definition\n";
    if (inputDefinitionSet_) out << "I\t" << inputs.size() << '\t' << inputRest << "\t!\tinput definition\n";
    WriteSubsetHeaderTexts(out);
    out << "!\t---\tOutput Data\t---\n";
    out << "!\t---\tComponent List\t---\n";
    for (int i = 0; i < GetComponentCount(); ++i)
        out << "!\t" << i << '\t' << components_[static_cast<std::size_t>(i)]->GetName() << '\n';
    out << "!\t---\tOutput Variable List\t---\n";
    for (const SolvVariable* v : outputVariables_)
        out << "!\t" << v->Owner << '-' << v->Key << '\t' << v->Description << '\n';
    out << "!\t---\tOutput Data\t---\n";
    out << "! Status\t" << labels << '\n';

    // The block must hold every run of this system from `offset` on, and the
    // table handed in must be as large as its sizes say.
    const long long rowsNeeded = static_cast<long long>(offset) + runCount_;
    const bool blockFits = offset >= 0 && blockRows > 0 && blockColumns > 0 && rowsNeeded <= blockRows &&
                           letters.size() >= static_cast<std::size_t>(blockRows) &&
                           block.size() >= static_cast<std::size_t>(blockRows) * static_cast<std::size_t>(blockColumns);
    if (!blockFits) status = -1;
    if (filter && mode != -1 && mode != 0 && mode != 1) status = -1;

    auto put = [&](int column, int row, double value) {
        block[static_cast<std::size_t>(column) * static_cast<std::size_t>(blockRows) + static_cast<std::size_t>(row)] =
            value;
    };
    for (int r = 0; r < runCount_; ++r) {
        const char letter = GetStatusLetter(r);
        out << letter << '\t';
        const int row = offset + r;
        bool copy = status == 0;
        if (copy && filter) {
            const int first = outputs.front().column;
            copy = first >= 0 && letter != 'F' && PassesFilter(GetRunTableValue(first, r), low, high, mode);
        }
        const int shift = filter ? 1 : 0;  // with a filter, column 0 is the test value only
        for (std::size_t j = 0; j < outputs.size(); ++j) {
            const BlockEntry& e = outputs[j];
            if (e.column < 0) {
                out << "NotMarked\t";
                continue;
            }
            const double value = GetRunTableValue(e.column, r);
            out << value << '\t';
            const int target = static_cast<int>(j) - shift;
            if (copy && target >= 0 && target < blockColumns) {
                put(target, row, value);
                if (target == 0) letters[static_cast<std::size_t>(row)] = letter;
            }
        }
        for (const BlockEntry& e : inputs) WriteSubsetValue(out, e, r);
        out << '\n';
    }
    if (!ClosedCleanly(out))
        Log().RaiseError("NRSys001::PrintBlockSubsetFile", FileFailureText("cannot write the subset file", name));
}
