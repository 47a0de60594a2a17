// Reading the system file into the network (NRSys001::Build).

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/FileFailures.h"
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
        // The line a user finds the row on: where its first field stands.
        const std::size_t first = data_.find_first_not_of(" \t\n,;:", pos_);
        const std::size_t upTo = first == std::string::npos ? data_.size() : first;
        for (; counted_ < upTo; ++counted_)
            if (data_[counted_] == '\n') ++line_;
        rowLine_ = line_;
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

    // Line (from 1) of the row Next gave last.
    int RowLine() const { return rowLine_; }

private:
    std::string data_;
    std::size_t pos_ = 0;
    std::size_t counted_ = 0;  // newlines before this position are in line_
    int line_ = 1;
    int rowLine_ = 1;
};

bool NextInt(TokenReader& tokens, int& out)
{
    std::string field;
    return tokens.Next(field, kLeadSeparators) && ParseInt(field, out);
}

}  // namespace

// Reads the rows of one system file into the network: the kind letter of a
// row picks its handler from a table, and each handler returns the row's
// status (0, or negative after the handler's own error rows).
class NRSys001::SystemFileReader {
public:
    SystemFileReader(NRSys001& net, std::string path) : net_(net), path_(std::move(path)) {}

    // Every row after the title, up to the first that fails; then the last
    // component is finished when no row did it.
    int ReadRows(std::string text);

private:
    // The row being read: its text before the '!', its comment, and the
    // reader standing behind its first field.
    struct Row {
        const std::string& text;
        const std::string& comment;
        TokenReader& tokens;
        char kind;
    };
    using Handler = int (SystemFileReader::*)(Row&);
    struct RowKind {
        char letter;
        Handler handle;
        const char* message;  // the error row of a failing row of this kind
    };
    static const RowKind kRowKinds[];
    static const RowKind kUnknownKind;
    static const RowKind& KindOf(char letter);

    int Component(Row& row);
    int Parameter(Row& row);
    int Variable(Row& row);
    int Record(Row& row);
    int Link(Row& row);
    int Transfer(Row& row);
    int Equation(Row& row);
    int Batch(Row& row);
    int SubsetDefinition(Row& row);
    int Skip(Row&) { return 0; }
    int Unknown(Row&) { return -1; }

    // The current component and the index field of a P or V row, and the
    // kind field behind it. 1 when the row is ignored (no current component
    // or no kind field), -1 when the index is missing.
    int ReadDefinitionFields(Row& row, Component001*& component, int& index, std::string& kind);
    // The first L, T, G or D row finishes the last declared component.
    int FinishBeforeFirstLink();
    int FinishDeclared(bool atEnd);
    ErrLog& Log() const { return net_.Log(); }
    // "system file "<path>" line <n>": where a row's messages point the user.
    std::string SourceText(int line) const { return "system file \"" + path_ + "\" line " + std::to_string(line); }

    NRSys001& net_;
    std::string path_;
    int rowLine_ = 0;         // line of the row being read
    int unfinishedLine_ = 0;  // line of the unfinished component's C row
    // Finishing the previous component failed: its own rows say why, so the
    // row that happened to trigger it gets no row-kind message.
    bool finishFailed_ = false;
    int unfinished_ = -1;  // the last declared component, not yet finished
    bool linkRowSeen_ = false;
    // The first E row of the unfinished component that holds a function
    // item: its slot has no evaluation, so finishing the equation fails.
    std::string functionRow_;
};

const NRSys001::SystemFileReader::RowKind NRSys001::SystemFileReader::kRowKinds[] = {
    {'C', &SystemFileReader::Component, "wrong component"},
    {'P', &SystemFileReader::Parameter, "wrong parameter definition"},
    {'V', &SystemFileReader::Variable, "wrong variable definition"},
    {'R', &SystemFileReader::Record, "wrong record"},
    {'L', &SystemFileReader::Link, "wrong connection"},
    {'T', &SystemFileReader::Transfer, "wrong type"},
    {'G', &SystemFileReader::Transfer, "wrong type"},
    {'D', &SystemFileReader::Transfer, "wrong type"},
    {'E', &SystemFileReader::Equation, "wrong type"},
    {'B', &SystemFileReader::Batch, "wrong batch"},
    {'I', &SystemFileReader::SubsetDefinition, "wrong type"},
    {'i', &SystemFileReader::SubsetDefinition, "wrong type"},
    {'O', &SystemFileReader::SubsetDefinition, "wrong type"},
    {'o', &SystemFileReader::SubsetDefinition, "wrong type"},
    {'#', &SystemFileReader::Skip, "wrong type"},
    {'[', &SystemFileReader::Skip, "wrong type"},
    {'{', &SystemFileReader::Skip, "wrong type"},
};

const NRSys001::SystemFileReader::RowKind NRSys001::SystemFileReader::kUnknownKind = {
    '\0', &SystemFileReader::Unknown, "wrong type"};

const NRSys001::SystemFileReader::RowKind& NRSys001::SystemFileReader::KindOf(char letter)
{
    for (const RowKind& k : kRowKinds)
        if (k.letter == letter) return k;
    return kUnknownKind;
}

int NRSys001::SystemFileReader::ReadRows(std::string text)
{
    RowSource rows(std::move(text));
    std::string line;
    std::string comment;
    rows.Next(line, comment);  // the title

    int status = 0;
    while (status == 0 && rows.Next(line, comment)) {
        TokenReader tokens(line);
        std::string first;
        if (!tokens.Next(first, kLeadSeparators)) continue;
        rowLine_ = rows.RowLine();
        ErrSourceScope source(Log(), SourceText(rowLine_));
        const RowKind& kind = KindOf(first.front());
        // P, V, R and E rows speak of the component declared last.
        const bool ofCurrent = std::string_view("PVRE").find(first.front()) != std::string_view::npos;
        ErrSubjectScope subject(Log(), ofCurrent ? net_.Current() : nullptr);
        if (line.size() > kMaxRowLength || comment.size() > kMaxRowLength) {
            Log().RaiseError(kWhere, "row or comment longer than " + std::to_string(kMaxRowLength) + " characters");
            status = -1;
        } else if (line.find('\0') != std::string::npos) {
            // A NUL ends the text a field reader sees: the row would be read
            // as a shorter one, silently. It marks a corrupted file.
            Log().RaiseError(kWhere, "row with a NUL character: the file is corrupted");
            status = -1;
        } else {
            Row row{line, comment, tokens, first.front()};
            status = (this->*kind.handle)(row);
        }
        if (status != 0 && !finishFailed_) {
            Log().RaiseError(kWhere, kind.message);
            // The row as read, with any NUL shown as a blank: the log is text.
            std::string shown = line;
            std::replace(shown.begin(), shown.end(), '\0', ' ');
            Log().RaiseError(kWhere, shown);
        }
    }

    // The last component is finished by the end of the file when no row did
    // it.
    if (status == 0 && unfinished_ >= 0) status = FinishDeclared(true);
    return status;
}

// ---- Row handlers ---------------------------------------------------------------

int NRSys001::SystemFileReader::Component(Row& row)
{
    int status = 0;
    if (unfinished_ >= 0) status = FinishDeclared(false);
    int id = 0;
    if (!NextInt(row.tokens, id)) return -1;
    if (id != net_.GetComponentCount()) status -= 1;
    if (status != 0) return status;
    int type = 0;
    if (!NextInt(row.tokens, type)) return -1;
    std::string reduced;
    std::string templateNumber;
    std::string active;
    if (row.tokens.Next(reduced, kLeadSeparators) && row.tokens.Next(templateNumber, kLeadSeparators))
        row.tokens.Next(active, kLeadSeparators);
    if (net_.GetComponentCount() >= kMaxComponents) {
        Log().RaiseError(kWhere, "more than " + std::to_string(kMaxComponents) + " components");
        return -1;
    }
    bool ok = false;
    std::unique_ptr<Component001> c = net_.CreateComponent(type, &ok);
    if (!ok) {
        TokenReader commentTokens(row.comment);
        std::string name;
        commentTokens.Next(name, kLeadSeparators);
        Log().RaiseError(kWhere, "no component class of type " + std::to_string(type) + " is built (C row of " +
                                     ComponentIdentity(id, name, type) +
                                     "); the type numbers are those of the component factory");
        return -1;
    }
    if (!reduced.empty() && reduced.front() == 'y' && c->IsReducible()) c->SetReducedMode(1);
    c->SetActive(!(!active.empty() && (active.front() == 'N' || active.front() == 'n')));
    c->StampIDs(net_.GetComponentCount());
    c->SetFolder(net_.installFolder_);

    TokenReader commentTokens(row.comment);
    std::string name;
    if (!commentTokens.Next(name, kLeadSeparators)) name = "NNN";
    if (name.size() > kMaxNameLength) {
        Log().RaiseError(kWhere, "component name longer than " + std::to_string(kMaxNameLength) + " characters");
        status = -1;
    } else {
        c->SetName(name);
    }
    net_.components_.push_back(std::move(c));
    unfinished_ = net_.GetComponentCount() - 1;
    unfinishedLine_ = rowLine_;
    return status;
}

int NRSys001::SystemFileReader::ReadDefinitionFields(Row& row, Component001*& component, int& index,
                                                       std::string& kind)
{
    component = net_.Current();
    if (component == nullptr) return 1;
    if (!NextInt(row.tokens, index)) return -1;
    return row.tokens.Next(kind) ? 0 : 1;
}

int NRSys001::SystemFileReader::Parameter(Row& row)
{
    Component001* c = nullptr;
    int index = 0;
    std::string kind;
    const int fields = ReadDefinitionFields(row, c, index, kind);
    if (fields != 0) return fields < 0 ? fields : 0;
    return c->SetParameter(kind, index, row.tokens);
}

int NRSys001::SystemFileReader::Variable(Row& row)
{
    Component001* c = nullptr;
    int index = 0;
    std::string kind;
    const int fields = ReadDefinitionFields(row, c, index, kind);
    if (fields != 0) return fields < 0 ? fields : 0;
    bool report = false;
    const int status = c->SetSolvVariable(kind, index, row.tokens, report);
    if (status != 0 || !report) return status;
    bool ok = false;
    SolvVariable& v = c->GetSolvVariable(index, ok);
    if (!ok) return -1;
    net_.outputVariables_.push_back(&v);
    return 0;
}

int NRSys001::SystemFileReader::Record(Row& row)
{
    Component001* c = net_.Current();
    int index = 0;
    std::string recordText;
    if (c == nullptr || !NextInt(row.tokens, index) || !row.tokens.Next(recordText)) return -1;
    return c->ReadRecord(recordText, index, row.tokens);
}

int NRSys001::SystemFileReader::FinishBeforeFirstLink()
{
    if (linkRowSeen_) return 0;
    linkRowSeen_ = true;
    return unfinished_ >= 0 ? FinishDeclared(false) : 0;
}

int NRSys001::SystemFileReader::Link(Row& row)
{
    const int status = FinishBeforeFirstLink();
    std::string kindField;
    if (!row.tokens.Next(kindField, kLeadSeparators)) return -1;
    return status + net_.MakeConnection(kindField, row.tokens);
}

int NRSys001::SystemFileReader::Transfer(Row& row)
{
    const int status = FinishBeforeFirstLink();
    std::string source;
    if (!row.tokens.Next(source, kLeadSeparators)) return -1;
    return status + net_.MakeTransfer(source, row.tokens, row.kind, row.kind == 'D');
}

int NRSys001::SystemFileReader::Equation(Row& row)
{
    const int current = net_.GetComponentCount() - 1;
    if (current >= 0 && unfinished_ < 0) {
        // The component was finished by the first L, T, G or D row: items
        // added now would get no precedence, and the expression would read 0.
        Log().RaiseError(kWhere, "E row after the first L, T, G or D row: " + net_.GetComponent(current)->Identity() +
                                     " is finished already");
        return -1;
    }
    std::string item;
    if (!row.tokens.Next(item, kLeadSeparators)) return -1;
    bool functionItem = false;
    const int status = net_.MakeEquation(current, item, row.tokens, &functionItem);
    if (status == 0 && functionItem && functionRow_.empty()) functionRow_ = row.text;
    return status;
}

int NRSys001::SystemFileReader::Batch(Row& row)
{
    std::string name;
    if (!row.tokens.Next(name, kLeadSeparators)) return -1;
    if (name.size() > kMaxFileNameLength) {
        Log().RaiseError(kWhere, "file name longer than " + std::to_string(kMaxFileNameLength) + " characters");
        return -1;
    }
    net_.batchInputFile_ = name;
    std::string item;
    return row.tokens.Next(item, kLeadSeparators) ? net_.MakeBatchInput(item, row.tokens) : 0;
}

int NRSys001::SystemFileReader::SubsetDefinition(Row& row)
{
    // Everything behind the key field and its one separator, verbatim.
    const std::string definition(row.tokens.Rest());
    TokenReader probe(definition);
    std::string any;
    if (!probe.Next(any, kLeadSeparators)) return 0;
    if (definition.size() > kMaxFileNameLength) {
        Log().RaiseError(kWhere, "definition longer than " + std::to_string(kMaxFileNameLength) + " characters");
        return -1;
    }
    if (row.kind == 'I' || row.kind == 'i') {
        net_.inputDefinition_ = definition;
        net_.inputDefinitionSet_ = true;
    } else {
        net_.outputDefinition_ = definition;
        net_.outputDefinitionSet_ = true;
    }
    return 0;
}

int NRSys001::SystemFileReader::FinishDeclared(bool atEnd)
{
    const int k = unfinished_;
    unfinished_ = -1;
    // The component's own rows (a data file it cannot read, a coefficient it
    // refuses) point at its C row, not at the row that finished it.
    Component001* finished = net_.GetComponent(k);
    ErrSourceScope source(Log(), SourceText(unfinishedLine_));
    ErrSubjectScope subject(Log(), finished);
    const int errorsBefore = Log().GetErrorCount();
    const int status = net_.FinishComponent(k, atEnd);
    if (!functionRow_.empty()) {
        // Nothing evaluates a function slot, so the equation's LetCoefficients
        // fails, and with it the build: say which row did it.
        const std::string message = "LetCoefficients of " + finished->Identity() + " fails: the function item of row \"" +
                                    functionRow_ + "\" has no evaluation";
        Log().RaiseError(kWhere, message);
        functionRow_.clear();
    }
    if (status != 0) {
        finishFailed_ = true;
        if (Log().GetErrorCount() == errorsBefore)
            Log().RaiseError(kWhere, finished->Identity() +
                                         " could not be finished: its data files or parameters were refused");
    }
    return status;
}

// ---- Build ----------------------------------------------------------------------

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
            } catch (const std::exception& e) {
                Log().RaiseError(kWhere, TryCatchText("reading the system file " + path, e));
                status = -1;
            }
        }
    }

    if (status == 0) {
        try {
            status = SystemFileReader(*this, path).ReadRows(std::move(text));
        } catch (const std::exception& e) {
            Log().RaiseError(kWhere, TryCatchText("building the system of " + path, e));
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
    // An empty file, one of CR-only line ends or one without its C rows
    // reads without a fault but holds nothing to solve: no run of it may
    // pass for a solved one.
    if (GetComponentCount() == 0) {
        Log().RaiseError(kWhere, "the system file \"" + path + "\" declares no component (C row)");
        return -1;
    }
    for (const auto& t : transfers_)
        if (t->GetDirection() != 0) ++bisectionTransferCount_;
    return MakeBypassTies();
}
