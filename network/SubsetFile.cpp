// The subset file: chosen output variables next to chosen inputs, one row
// per run, for programs that post-process a batch. The columns come from the
// O and I definitions (system file or batch-input header):
//   O  id index  id index ...          solving variables
//   I  id kind index  ...              kind P/p a parameter, else a variable
// The file is named after the output file: "Out.xls" gives "OutSubset.xls".

#include <cerrno>
#include <fstream>
#include <vector>

#include "base/FileFailures.h"
#include "network/NRSys001.h"

namespace {

constexpr std::string_view kDefinitionSeparators = ",;\t!\n";
constexpr int kMaxEntries = 100;

using SubsetEntry = NRSys001::SubsetColumn;

// Reads entries of `fields` integers each (2: id index, 3: id kind index).
// False on a missing or unreadable field or when the entries reach the
// limit; `rest` is the text after the last field read.
bool ParseDefinition(const std::string& text, bool withKind, std::vector<SubsetEntry>& entries, std::string& rest)
{
    TokenReader tokens(text);
    std::string field;
    std::size_t after = 0;
    while (tokens.Next(field, kDefinitionSeparators)) {
        SubsetEntry e;
        if (!ParseInt(field, e.component)) return false;
        if (withKind) {
            if (!tokens.Next(field, kDefinitionSeparators)) return false;
            e.parameter = field.front() == 'P' || field.front() == 'p';
        }
        if (!tokens.Next(field, kDefinitionSeparators) || !ParseInt(field, e.index)) return false;
        entries.push_back(e);
        if (static_cast<int>(entries.size()) >= kMaxEntries) return false;
        after = tokens.Position();
    }
    rest = after < text.size() && !entries.empty() ? std::string(text.substr(after)) : std::string();
    // Read to its end: nothing remains but separators.
    TokenReader probe(rest);
    if (!probe.Next(field, kDefinitionSeparators)) rest.clear();
    return true;
}

}  // namespace

void NRSys001::PrintSubsetFile()
{
    std::vector<SubsetEntry> outputs;
    std::vector<SubsetEntry> inputs;
    std::string outputRest;
    std::string inputRest;
    if (outputDefinitionSet_ && !ParseDefinition(outputDefinition_, false, outputs, outputRest)) return;
    if (inputDefinitionSet_ && !ParseDefinition(inputDefinition_, true, inputs, inputRest)) return;
    if (outputs.empty() && inputs.empty()) return;

    std::string labels;
    for (SubsetEntry& e : outputs) labels += ResolveSubsetColumn(e);
    for (SubsetEntry& e : inputs) labels += ResolveSubsetColumn(e);

    const std::string name = SubsetFileName(outputFile_);
    errno = 0;
    std::ofstream out(name);
    if (!out) {
        Log().RaiseError("NRSys001::PrintSubsetFile", FileFailureText("cannot write the subset file", name));
        return;
    }
    out << "O\t" << outputs.size() << '\t' << outputRest << "\t!\toutput definition\n";
    out << "I\t" << inputs.size() << '\t' << inputRest << "\t!\tinput definition\n";
    WriteSubsetHeaderTexts(out);
    out << "!\t---\tOutput Data\t---\n";
    out << "! Status\t" << labels << '\n';
    for (int r = 0; r < runCount_; ++r) {
        out << GetStatusLetter(r) << '\t';
        for (const SubsetEntry& e : outputs) WriteSubsetValue(out, e, r);
        for (const SubsetEntry& e : inputs) WriteSubsetValue(out, e, r);
        out << '\n';
    }
    if (!ClosedCleanly(out))
        Log().RaiseError("NRSys001::PrintSubsetFile", FileFailureText("cannot write the subset file", name));
}

std::string NRSys001::ResolveSubsetColumn(SubsetColumn& e)
{
    std::string key = "NNN";
    if (Component001* c = GetComponent(e.component)) {
        bool ok = false;
        if (e.parameter) {
            const Parameter& p = c->GetParameter(e.index, ok);
            if (ok) key = p.Key;
            for (int i = 0; ok && i < GetBatchInputCount(); ++i) {
                const Parameter* b = batchInputs_[static_cast<std::size_t>(i)];
                if (b->RecordKind == 0 && b->Owner == e.component && b->RecordIndex == e.index) {
                    e.column = i;
                    break;
                }
            }
        } else {
            const SolvVariable& v = c->GetSolvVariable(e.index, ok);
            if (ok) key = v.Key;
            for (int i = 0; ok && i < GetOutputVariableCount(); ++i) {
                const SolvVariable* o = outputVariables_[static_cast<std::size_t>(i)];
                if (o->Owner == e.component && o->RecordIndex == e.index) {
                    e.column = i;
                    break;
                }
            }
        }
    }
    return std::to_string(e.component) + ":" + key + "\t";
}

void NRSys001::WriteSubsetHeaderTexts(std::ostream& out) const
{
    static const char kKeys[4] = {'U', 'C', 'R', 'T'};
    static const char* const kLabels[4] = {"Unit system", "Curve type", "No of reference data row",
                                           "EnergyPlus File Name"};
    for (int i = 0; i < 4; ++i)
        if (headerTextSet_[i]) out << kKeys[i] << '\t' << headerTexts_[i] << "\t!\t" << kLabels[i] << '\n';
}

void NRSys001::WriteSubsetValue(std::ostream& out, const SubsetColumn& e, int r)
{
    if (e.column < 0) {
        out << "NotMarked\t";
    } else if (!e.parameter) {
        out << GetRunTableValue(e.column, r) << '\t';
    } else if (r < batchRows_ && !batchTable_.empty()) {
        out << GetBatchValue(e.column, r) << '\t';
    } else {
        // No data line for this run (no batch file, or an empty one): the
        // value the run was made with.
        const Parameter& p = *batchInputs_[static_cast<std::size_t>(e.column)];
        out << p.InternalUnit.Convert(p.InputUnit, p.Value) << '\t';
    }
}

std::string NRSys001::SubsetFileName(const std::string& outputFile)
{
    const std::size_t dot = outputFile.find('.');
    if (dot == std::string::npos) return outputFile + "Subset.";
    return outputFile.substr(0, dot) + "Subset." + outputFile.substr(dot + 1);
}
