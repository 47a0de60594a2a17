// Reading the system file into the network (NRSys001::Build).

#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>

#include "network/NRSys001.h"

namespace {

constexpr const char* kWhere = "NRSys001::Build";
// Separators of a row's leading fields.
constexpr std::string_view kLeadSeparators = ",;\t!\n: ";

// Rows of the system file: the text up to each '!' (newlines included) and
// the rest of that physical line as its comment.
class RowSource {
public:
    explicit RowSource(std::string text)
    {
        // Windows line ends: the '\r' goes, the '\n' stays.
        data_.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) continue;
            data_ += text[i];
        }
    }

    bool Next(std::string& row, std::string& comment)
    {
        row.clear();
        comment.clear();
        if (pos_ >= data_.size()) return false;
        const std::size_t bang = data_.find('!', pos_);
        if (bang == std::string::npos) {
            row.assign(data_, pos_, std::string::npos);
            pos_ = data_.size();
            return true;
        }
        row.assign(data_, pos_, bang - pos_);
        const std::size_t eol = data_.find('\n', bang + 1);
        if (eol == std::string::npos) {
            comment.assign(data_, bang + 1, std::string::npos);
            pos_ = data_.size();
        } else {
            comment.assign(data_, bang + 1, eol - bang - 1);
            pos_ = eol + 1;
        }
        return true;
    }

private:
    std::string data_;
    std::size_t pos_ = 0;
};

const char* RowMessage(char kind)
{
    switch (kind) {
    case 'B': return "wrong batch";
    case 'C': return "wrong component";
    case 'L': return "wrong connection";
    case 'P': return "wrong parameter definition";
    case 'R': return "wrong record";
    case 'V': return "wrong variable definition";
    default: return "wrong type";
    }
}

bool NextInt(TokenReader& tokens, int& out, std::string_view separators = kLeadSeparators)
{
    std::string field;
    return tokens.Next(field, separators) && ParseInt(field, out);
}

}  // namespace

int NRSys001::Build(const std::string& path)
{
    if (built_) {
        Log().RaiseError(kWhere, "the network is built already");
        return -1;
    }
    built_ = true;

    int status = 0;
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            status = -1;
        } else {
            try {
                std::ostringstream buffer;
                buffer << in.rdbuf();
                text = buffer.str();
            } catch (const std::exception&) {
                Log().RaiseError(kWhere, "try-catch");
                status = -1;
            }
        }
    }

    if (status == 0) {
        try {
            RowSource rows(std::move(text));
            std::string row;
            std::string comment;
            rows.Next(row, comment);  // the title

            int unfinished = -1;   // the last declared component, not yet finished
            bool linkRowSeen = false;
            while (status == 0 && rows.Next(row, comment)) {
                TokenReader tokens(row);
                std::string first;
                if (!tokens.Next(first, kLeadSeparators)) continue;
                const char kind = first.front();

                if (row.size() > kMaxRowLength || comment.size() > kMaxRowLength) {
                    Log().RaiseError(kWhere, "row or comment longer than " + std::to_string(kMaxRowLength) +
                                                 " characters");
                    status = -1;
                }

                switch (status == 0 ? kind : '\0') {
                case '\0': break;
                case 'C': {
                    if (unfinished >= 0) {
                        status = FinishComponent(unfinished, false);
                        unfinished = -1;
                    }
                    int id = 0;
                    if (!NextInt(tokens, id)) {
                        status = -1;
                        break;
                    }
                    if (id != GetComponentCount()) status -= 1;
                    if (status != 0) break;
                    int type = 0;
                    if (!NextInt(tokens, type)) {
                        status = -1;
                        break;
                    }
                    std::string reduced;
                    std::string templateNumber;
                    std::string active;
                    if (tokens.Next(reduced, kLeadSeparators) && tokens.Next(templateNumber, kLeadSeparators))
                        tokens.Next(active, kLeadSeparators);
                    if (GetComponentCount() >= kMaxComponents) {
                        Log().RaiseError(kWhere, "more than " + std::to_string(kMaxComponents) + " components");
                        status = -1;
                        break;
                    }
                    bool ok = false;
                    std::unique_ptr<Component001> c = CreateComponent(type, &ok);
                    if (!ok) {
                        status = -1;
                        break;
                    }
                    if (!reduced.empty() && reduced.front() == 'y' && c->IsReducible()) c->SetReducedMode(1);
                    c->SetActive(!(!active.empty() && (active.front() == 'N' || active.front() == 'n')));
                    c->StampIDs(GetComponentCount());
                    c->SetFolder(installFolder_);

                    TokenReader commentTokens(comment);
                    std::string name;
                    if (!commentTokens.Next(name, kLeadSeparators)) name = "NNN";
                    if (name.size() > kMaxNameLength) {
                        Log().RaiseError(kWhere, "component name longer than " + std::to_string(kMaxNameLength) +
                                                     " characters");
                        status = -1;
                    } else {
                        c->SetName(name);
                    }
                    components_.push_back(std::move(c));
                    unfinished = GetComponentCount() - 1;
                    break;
                }
                case 'P':
                case 'V': {
                    Component001* c = Current();
                    if (c == nullptr) break;
                    int index = 0;
                    if (!NextInt(tokens, index)) {
                        status = -1;
                        break;
                    }
                    std::string recordKind;
                    if (!tokens.Next(recordKind)) break;
                    if (kind == 'P') {
                        status = c->SetParameter(recordKind, index, tokens);
                        break;
                    }
                    bool report = false;
                    status = c->SetSolvVariable(recordKind, index, tokens, report);
                    if (status == 0 && report) {
                        bool ok = false;
                        SolvVariable& v = c->GetSolvVariable(index, ok);
                        if (ok) outputVariables_.push_back(&v);
                        else status = -1;
                    }
                    break;
                }
                case 'R': {
                    Component001* c = Current();
                    int index = 0;
                    std::string recordText;
                    if (c == nullptr || !NextInt(tokens, index) || !tokens.Next(recordText)) {
                        status = -1;
                        break;
                    }
                    status = c->ReadRecord(recordText, index, tokens);
                    break;
                }
                case 'L':
                case 'T':
                case 'G':
                case 'D': {
                    if (!linkRowSeen) {
                        linkRowSeen = true;
                        if (unfinished >= 0) {
                            status = FinishComponent(unfinished, false);
                            unfinished = -1;
                        }
                    }
                    std::string second;
                    if (!tokens.Next(second, kLeadSeparators)) {
                        status = -1;
                        break;
                    }
                    status += kind == 'L' ? MakeConnection(second, tokens)
                                          : MakeTransfer(second, tokens, kind, kind == 'D');
                    break;
                }
                case 'E': {
                    std::string second;
                    if (!tokens.Next(second, kLeadSeparators)) {
                        status = -1;
                        break;
                    }
                    status = MakeEquation(GetComponentCount() - 1, second, tokens);
                    break;
                }
                case 'B': {
                    std::string name;
                    if (!tokens.Next(name, kLeadSeparators)) {
                        status = -1;
                        break;
                    }
                    if (name.size() > kMaxFileNameLength) {
                        Log().RaiseError(kWhere, "file name longer than " + std::to_string(kMaxFileNameLength) +
                                                     " characters");
                        status = -1;
                        break;
                    }
                    batchInputFile_ = name;
                    std::string item;
                    if (tokens.Next(item, kLeadSeparators)) status = MakeBatchInput(item, tokens);
                    break;
                }
                case 'I':
                case 'i':
                case 'O':
                case 'o': {
                    // Everything behind the key field and its one separator,
                    // verbatim.
                    const std::string definition(tokens.Rest());
                    TokenReader probe(definition);
                    std::string any;
                    if (!probe.Next(any, kLeadSeparators)) break;
                    if (definition.size() > kMaxFileNameLength) {
                        Log().RaiseError(kWhere, "definition longer than " + std::to_string(kMaxFileNameLength) +
                                                     " characters");
                        status = -1;
                        break;
                    }
                    if (kind == 'I' || kind == 'i') {
                        inputDefinition_ = definition;
                        inputDefinitionSet_ = true;
                    } else {
                        outputDefinition_ = definition;
                        outputDefinitionSet_ = true;
                    }
                    break;
                }
                case '#':
                case '[':
                case '{': break;
                default: status = -1; break;
                }

                if (status != 0) {
                    Log().RaiseError(kWhere, RowMessage(kind));
                    Log().RaiseError(kWhere, row);
                }
            }

            // The last component is finished by the end of the file when no
            // row did it; its LetCoefficients then counts in the status.
            if (status == 0 && unfinished >= 0) status = FinishComponent(unfinished, true);
        } catch (const std::exception&) {
            Log().RaiseError(kWhere, "try-catch");
            status = -1;
        }
    }

    if (coolantTypeCount_ > 2 || refrigerantTypeCount_ > 2) {
        Log().RaiseError(kWhere, "Refr or Coolant substance types > 2");
        bisectionTransferCount_ = 0;
        return -1;
    }
    bisectionTransferCount_ = 0;
    if (status != 0) return status;
    for (const auto& t : transfers_)
        if (t->GetDirection() != 0) ++bisectionTransferCount_;
    return MakeBypassTies();
}
