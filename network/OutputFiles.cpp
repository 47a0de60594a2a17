// The system output file and the component template.
//
// Both are tab-separated text; numbers go out as the stream writes them by
// default (at most six significant digits), so the tables read the same in
// a spreadsheet and in a diff.

#include <cerrno>
#include <exception>
#include <fstream>

#include "base/FileFailures.h"
#include "network/NRSys001.h"

namespace {
// The name has no folder, so the file lands in the current working directory. Its content is
// tab-separated text despite the extension.
constexpr const char* kTemplateFile = "ComponentsTemplate.xls";
}

// Writes the headings, each starting with an exclamation mark, and then the run results. The inner
// block ends the stream's life before the good guesses are considered, and that last step runs
// even when the output file could not be made.
void NRSys001::PrintOutputFile()
{
    {
        const char* where = "NRSys001::PrintOutputFile";
        // Cleared so that a value left by an earlier call cannot be taken for the reason this open
        // failed.
        errno = 0;
        std::ofstream out(outputFile_);
        // The run table keeps the results, but this file is what the user
        // reads: a file that cannot be made (a missing folder, a name too
        // long) must not pass silently.
        if (!out) {
            Log().RaiseError(where, FileFailureText("cannot create the output file", outputFile_) +
                                        "; the results of the batch are lost");
        } else {
            out << "!\t---\tComponent List\t---\tSystem\tREFR0: \t" << refrigerantName_[0] << "\tREFR1: \t"
                << refrigerantName_[1] << '\n';
            for (int i = 0; i < GetComponentCount(); ++i) {
                const Component001* c = components_[static_cast<std::size_t>(i)].get();
                out << "!\t" << i << '\t' << c->GetName() << '\t' << c->GetTitle() << '\n';
            }
            out << "!\t---\tOutput Variable List\t---\n";
            for (const SolvVariable* v : outputVariables_)
                out << "!\t" << v->Owner << '-' << v->Key << '\t' << UnitName(v->InputUnit) << '\t'
                    << v->Description << '\n';
            out << "!\t---\tOutput Data\t---\n";

            // Any mode but 2 gives one line per run and one column per variable. Mode 2 gives only
            // the last run, with names and values on alternate lines: two variables make six
            // lines, counting the status pair.
            if (outputMode_ != 2) {
                out << "Status\t";
                for (const SolvVariable* v : outputVariables_) out << v->Owner << ':' << v->Key << '\t';
                out << '\n';
                for (int r = 0; r < runCount_; ++r) {
                    out << GetStatusLetter(r) << '\t';
                    for (int i = 0; i < GetOutputVariableCount(); ++i) {
                        // In this table a value whose owner is absent or inactive goes out as
                        // kUnrecorded, whatever the run table holds, and the columns stay aligned
                        // with the headings.
                        const Component001* owner = GetComponent(outputVariables_[static_cast<std::size_t>(i)]->Owner);
                        const bool active = owner != nullptr && owner->IsActive();
                        out << (active ? GetRunTableValue(i, r) : kUnrecorded) << '\t';
                    }
                    out << '\n';
                }
            } else if (runCount_ > 0) {
                const int last = runCount_ - 1;
                out << "Status\n" << GetStatusLetter(last) << '\n';
                for (int i = 0; i < GetOutputVariableCount(); ++i) {
                    const SolvVariable* v = outputVariables_[static_cast<std::size_t>(i)];
                    out << v->Owner << ':' << v->Key << '\n' << GetRunTableValue(i, last) << '\n';
                }
            }
            // Output is buffered, so a failure such as a full disk may show only when the file is
            // closed.
            if (!ClosedCleanly(out))
                Log().RaiseError(where, FileFailureText("cannot write the output file", outputFile_) +
                                            "; its results are incomplete");
        }
    }

    const char last = GetStatusLetter(currentRun_ - 1);
    // Good guesses are written only when the latest run has status P or W and the flag does not
    // already hold 1.
    if (goodGuessesWritten_ != 1 && (last == 'P' || last == 'W')) PrintGoodGuesses();
}

// Builds one component for each given type and writes a system file template from them. The
// current network is discarded on the way, and the new components remain in place afterwards.
int NRSys001::PrintComponentList(const int* types, int count)
{
    const char* where = "NRSys001::PrintComponentList";
    // A null pointer is accepted when count is 0; the template then holds only its comment lines.
    if (count < 0 || (count > 0 && types == nullptr)) {
        Log().RaiseError(where, "no component types");
        return -1;
    }
    if (count > kMaxComponents) {
        Log().RaiseError(where, "more than " + std::to_string(kMaxComponents) + " components");
        return -1;
    }
    try {
        // The template's components take the places of any built before.
        connections_.clear();
        transfers_.clear();
        outputVariables_.clear();
        batchInputs_.clear();
        // Components go last because the lists cleared before can hold pointers to their variables
        // and parameters. All this happens before the file is opened, so a failed open still
        // leaves the network empty.
        components_.clear();

        std::ofstream out;
        // Set before the open so that a failed open throws as well as a failed write. Both end in
        // the handler below, and no single write needs a test.
        out.exceptions(std::ios::failbit | std::ios::badbit);
        out.open(kTemplateFile);
        out << "!\t\tComment line to describe the system - to be inputted\n";
        for (int i = 0; i < count; ++i) {
            bool ok = false;
            std::unique_ptr<Component001> c = CreateComponent(types[i], &ok);
            // An unknown type ends the work without a message here, keeping the components already
            // added. Rows are printed only after this loop, so the file then holds just its
            // opening comment line.
            if (!ok) return -1;
            // The stamped number equals the position in components_, which is also the number
            // written in the C row.
            c->StampIDs(i);
            c->SetFolder(installFolder_);
            components_.push_back(std::move(c));
        }
        for (int i = 0; i < count; ++i) {
            Component001* c = components_[static_cast<std::size_t>(i)].get();
            out << "C\t" << i << '\t' << types[i] << '\t' << (c->IsReducedMode() ? "y" : "n") << '\t'
                << c->GetTemplateNumber() << "\t\t\t\t!\t" << c->GetTitle() << '\n';
            int first = 0;
            c->PrintRecords(out, first);
            c->PrintParameterTemplate(out, first);
            c->PrintVariableTemplate(out, 0);
        }
        out << "!\t After this row, input variable linkages or transfers, starting with 'L' or 'T' \n\n";
        out << "!\t After this row, input batch run inputs, starting with 'B'\n\n";
    } catch (const std::exception&) {
        Log().RaiseError(where, "Printing error or raise component");
        return -1;
    }
    return 0;
}
