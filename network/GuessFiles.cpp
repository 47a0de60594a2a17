// Guess files: values for chosen unknowns read before a run is tried again,
// the good-guess file written after the first good batch (a ready guess file
// once copied under a guess-file name), and the trace of guesses that the
// debug switch asks for.
//
// A guess file holds records as the system file does: the text up to each
// '!' (newlines included), the rest of that line a comment; the first record
// is a title. Its lines have the layout of the guess template:
//   C id ! name
//   V index key unit kind value [lower upper] ! description
//   M index key unit kind value [lower upper] ! description   (reduced variable)
// The key and unit fields are not read: the variable's own input unit applies.

#include <exception>
#include <fstream>
#include <sstream>

#include "base/FileFailures.h"
#include "base/KeywordText.h"
#include "network/NRSys001.h"

namespace {

constexpr const char* kReadWhere = "NRSys001::InputGuessesbyFile";
constexpr std::string_view kGuessSeparators = ",;\t!\n:";

bool NextIntField(TokenReader& tokens, int& out)
{
    std::string field;
    return tokens.Next(field, kGuessSeparators) && ParseInt(field, out);
}

// The optional value, lower and upper fields after the kind field; each is
// converted from the input unit into the internal unit unless `raw`.
struct GuessFields {
    bool hasValue = false;
    bool hasLower = false;
    bool hasUpper = false;
    double value = 0.0;
    double lower = 0.0;
    double upper = 0.0;
};

GuessFields ReadGuessFields(TokenReader& tokens)
{
    GuessFields f;
    std::string field;
    // Key and unit are skipped; without the kind field nothing follows.
    if (!tokens.Next(field, kGuessSeparators) || !tokens.Next(field, kGuessSeparators) ||
        !tokens.Next(field, kGuessSeparators))
        return f;
    if (tokens.Next(field, kGuessSeparators)) f.hasValue = ParseDouble(field, f.value);
    if (tokens.Next(field, kGuessSeparators)) f.hasLower = ParseDouble(field, f.lower);
    if (tokens.Next(field, kGuessSeparators)) f.hasUpper = ParseDouble(field, f.upper);
    return f;
}

}  // namespace

int NRSys001::InputGuessesbyFile(int number)
{
    const std::string name = guessRoot_ + std::to_string(number) + ".dat";
    int result = 0;
    try {
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            Log().RaiseError(kReadWhere, "No guess data file " + name + " (guess root \"" + guessRoot_ +
                                             "\" and the try's number; see GUESSROOT)");
            result = 2;
        } else {
            std::ostringstream buffer;
            buffer << in.rdbuf();
            const std::string text = WithoutCarriageReturns(buffer.str());

            ClearGuesses();
            std::size_t pos = 0;
            std::string record;
            NextBangRecord(text, pos, record);  // the title
            Component001* current = nullptr;
            while (result == 0 && NextBangRecord(text, pos, record)) {
                TokenReader tokens(record);
                std::string first;
                if (!tokens.Next(first, kGuessSeparators)) continue;
                const char key = first.front();
                if (key == 'C') {
                    int id = -1;
                    if (!NextIntField(tokens, id) || id < 0 || id >= GetComponentCount()) {
                        Log().RaiseError(kReadWhere, "wrong component id");
                        result = -1;
                        break;
                    }
                    current = GetComponent(id);
                } else if (key == 'V' || key == 'M') {
                    int index = -1;
                    const bool reduced = key == 'M';
                    const int count = current == nullptr ? 0
                                      : reduced          ? current->GetReducedVariableCount()
                                                         : current->GetSolvVariableCount();
                    if (!NextIntField(tokens, index) || index < 0 || index >= count) {
                        Log().RaiseError(kReadWhere, "No such a variable in the component");
                        result = -1;
                        break;
                    }
                    bool ok = false;
                    SolvVariable& v = reduced ? current->GetReducedVariable(index, ok)
                                              : current->GetSolvVariable(index, ok);
                    if (!reduced) {
                        if (v.CurrentIndex >= unknownCount_) {
                            Log().RaiseError(kReadWhere, "wrong solving ID");
                            result = -1;
                            break;
                        }
                        // Not an unknown: nothing to guess.
                        if (v.CurrentIndex < 0) continue;
                    }
                    const GuessFields f = ReadGuessFields(tokens);
                    if (f.hasValue) {
                        if (reduced) {
                            v.Value = f.value;
                            v.SetFixed(true);
                        } else if (number < 10 || v.Remembered) {
                            // From 10 on a file only overrides the guesses
                            // that the system file gave.
                            v.SetGuess(v.InputUnit.Convert(v.InternalUnit, f.value));
                        }
                    }
                    if (f.hasLower) v.SetLower(v.InputUnit.Convert(v.InternalUnit, f.lower));
                    if (f.hasUpper) v.SetUpper(v.InputUnit.Convert(v.InternalUnit, f.upper));
                } else {
                    result = -1;
                }
            }
        }
    } catch (const std::exception& e) {
        Log().RaiseError(kReadWhere, TryCatchText("reading the guess file " + name, e));
        result = 2;
    }
    // Guesses read for one end of a link reach the other.
    for (const auto& link : connections_) link->PropagateGuess();
    return result;
}

int NRSys001::PrintGoodGuesses()
{
    try {
        std::ofstream out;
        out.exceptions(std::ios::failbit | std::ios::badbit);
        out.open("GoodGuesses.xls");
        out << "! Comment line to describe the system - to be inputted\n";
        for (int i = 0; i < GetComponentCount(); ++i) {
            Component001* c = components_[static_cast<std::size_t>(i)].get();
            out << "C\t" << i << "\t!\t" << c->GetName() << '\n';
            for (int j = 0; j < c->GetSolvVariableCount(); ++j) {
                bool ok = false;
                const SolvVariable& v = c->GetSolvVariable(j, ok);
                out << "V\t" << j << '\t' << v.Key << "\t0\t" << v.Kind << '\t'
                    << v.InternalUnit.Convert(v.InputUnit, v.Value) << "\t\t\t!\t" << v.Description << '\n';
            }
            for (int k = 0; k < c->GetReducedVariableCount(); ++k) {
                bool ok = false;
                const SolvVariable& v = c->GetReducedVariable(k, ok);
                out << "M\t" << k << '\t' << v.Key << "\t0\t" << v.Kind << '\t' << v.Value << "\t\t\t!\t"
                    << v.Description << '\n';
            }
        }
        goodGuessesWritten_ = 1;
    } catch (const std::exception&) {
        Log().RaiseError("NRSys001::PrintGoodGuesses", "wrong with printing good guesses");
        goodGuessesWritten_ = 0;
    }
    return goodGuessesWritten_;
}

int NRSys001::PrintGuessesOnce(int label)
{
    try {
        std::ofstream out;
        out.exceptions(std::ios::failbit | std::ios::badbit);
        out.open("Guesses.xls", std::ios::app);
        out << "---\t" << label << "\t---\n";
        for (int i = 0; i < GetComponentCount(); ++i) {
            Component001* c = components_[static_cast<std::size_t>(i)].get();
            out << "Com" << i << '\t';
            for (int j = 0; j < c->GetSolvVariableCount(); ++j) {
                bool ok = false;
                const SolvVariable& v = c->GetSolvVariable(j, ok);
                if (v.CurrentIndex >= 0) out << v.InternalUnit.Convert(v.InputUnit, v.Value) << '\t';
            }
        }
        out << '\n';
        for (int i = 0; i < GetComponentCount(); ++i) {
            Component001* c = components_[static_cast<std::size_t>(i)].get();
            out << "Com" << i << '\t';
            for (int k = 0; k < c->GetReducedVariableCount(); ++k) {
                bool ok = false;
                out << c->GetReducedVariable(k, ok).Value << '\t';
            }
        }
        out << '\n';
    } catch (const std::exception&) {
        Log().RaiseError("NRSys001::PrintGuessesOnce", "wrong with printing guesses");
        return -1;
    }
    return 0;
}
