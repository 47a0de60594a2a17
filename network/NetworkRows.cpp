// The row handlers of the system file that tie components together: links
// (L), transfers (T, G, D), equations (E) and batch inputs (B).

#include <cctype>

#include "components/control/Equation.h"
#include "network/NRSys001.h"

namespace {

// Separators of the fields behind the leading ones: no blank.
constexpr std::string_view kItemSeparators = ",;\t!\n:";

// In MakeConnection a state point row from an inactive component closes an inlet only for this
// type, while a variable row does so for both types. Only this type is also matched by its
// pressure inlet.
constexpr int kMergerType = 7;
constexpr int kMergerMrHType = 19;

// One false covers both a row that has run out of fields and a field that is not an integer, so
// callers reject the row either way.
bool NextInt(TokenReader& tokens, int& out)
{
    std::string field;
    return tokens.Next(field, kItemSeparators) && ParseInt(field, out);
}

bool NextDouble(TokenReader& tokens, double& out)
{
    std::string field;
    return tokens.Next(field, kItemSeparators) && ParseDouble(field, out);
}

enum class LinkKind { Stream, StatePoint, Variable, None };

// Only the first character of the field decides, in either case, so a longer word starting with
// the same letter selects the same kind.
LinkKind LinkKindOf(char c)
{
    switch (c) {
    case 'A':
    case 'C':
    case 'a':
    case 'c': return LinkKind::Stream;
    case 'R':
    case 'S':
    case 'r':
    case 's': return LinkKind::StatePoint;
    case 'V':
    case 'v': return LinkKind::Variable;
    default: return LinkKind::None;
    }
}

}  // namespace

// ---- Links --------------------------------------------------------------------

int NRSys001::LinkVariables(Component001* first, int firstIndex, Component001* second, int secondIndex)
{
    bool ok0 = false;
    bool ok1 = false;
    // The lookup reports success through the flag, so neither reference may be used until both
    // flags have been tested.
    SolvVariable& v0 = first->GetSolvVariable(firstIndex, ok0);
    SolvVariable& v1 = second->GetSolvVariable(secondIndex, ok1);
    // Both components are marked as linked before the lookups are judged, so the marks stay even
    // when the link fails.
    first->SetLinked(true);
    second->SetLinked(true);
    // Each variable that was not found counts -1, so the result is -1 for one missing end and -2
    // for both. No connection is created in either case.
    if (!ok0 || !ok1) return (ok0 ? 0 : -1) + (ok1 ? 0 : -1);
    Connection001* link = NewConnection("NRSys001::MakeConnection");
    if (link == nullptr) return -1;
    // Both variables go into the same connection object, which is what ties them together. The sum
    // is zero when both calls report zero.
    return link->ConnectVariable(&v0) + link->ConnectVariable(&v1);
}

// Shuts a merger inlet that an inactive component would have fed. Its flow is given as zero and
// its enthalpy is tied to that of the other inlet, so no variable of the inactive component is
// needed.
int NRSys001::CloseMergerInlet(Component001* merger, int port)
{
    // The other inlet is found as 1 - port (0 gives 1, 1 gives 0), which holds only for these two
    // values.
    if (port != 0 && port != 1) return -1;
    const int flow = merger->GetMrinID(port);
    const int otherEnthalpy = merger->GetHinID(1 - port);
    const int enthalpy = merger->GetHinID(port);
    if (flow < 0 || otherEnthalpy < 0 || enthalpy < 0) {
        Log().RaiseError("NRSys001::MakeConnection", "no such merger inlet");
        return -1;
    }
    int status = merger->GivSolvingVariable(0.0, flow);
    // Both ends of this link lie on the same merger. Its status is added to that of setting the
    // flow, so a failure of either step reaches the caller.
    status += LinkVariables(merger, otherEnthalpy, merger, enthalpy);
    merger->SetLinked(true);
    return status;
}

// Handles one link row: a kind letter, then component and index of the outlet side, then component
// and index of the inlet side. The index is a port for streams and state points but a variable
// index for variable links. For example S, 3, 0, 5, 1 ties outlet port 0 of component 3 to inlet
// port 1 of component 5.
int NRSys001::MakeConnection(const std::string& kindField, TokenReader& rest)
{
    const char* where = "NRSys001::MakeConnection";
    const LinkKind kind = kindField.empty() ? LinkKind::None : LinkKindOf(kindField.front());
    if (kind == LinkKind::None) return -1;
    int id0 = 0;
    int index0 = 0;
    int id1 = 0;
    int index1 = 0;
    if (!NextInt(rest, id0) || !NextInt(rest, index0) || !NextInt(rest, id1) || !NextInt(rest, index1))
        return -1;
    if (!CheckComponentId(id0, where) || !CheckComponentId(id1, where)) return -1;
    Component001* first = GetComponent(id0);
    Component001* second = GetComponent(id1);

    if (!first->IsActive() || !second->IsActive()) {
        // An inactive component only hands on what passes through it.
        const bool intoActiveMerger = !first->IsActive() && second->IsActive();
        const int type = second->GetTypeID();
        // Apart from the merger case, a state point row touching an inactive component is accepted
        // with 0 and makes no connection. Stream rows match neither branch here and go on to the
        // switch below.
        if (kind == LinkKind::StatePoint) {
            if (intoActiveMerger && type == kMergerType) return CloseMergerInlet(second, index1);
            return 0;
        }
        if (kind == LinkKind::Variable) {
            if (intoActiveMerger && (type == kMergerType || type == kMergerMrHType)) {
                // A variable row names a variable, not a port, so the port is recovered by
                // comparing the index with the inlet variables of both ports. An index equal to
                // GetHinID(1), for instance, gives port 1.
                int port = 0;
                for (int p = 0; p < 2; ++p) {
                    if (second->GetMrinID(p) == index1 || second->GetHinID(p) == index1 ||
                        (type == kMergerType && second->GetPinID(p) == index1)) {
                        port = p;
                        break;
                    }
                }
                return CloseMergerInlet(second, port);
            }
            // With an inactive end, a link from a variable that is not a port variable is dropped
            // and still counts as success. Port variables are linked as usual, since they carry
            // what passes through.
            if (!IsPortVariable(first, index0)) return 0;
            return LinkVariables(first, index0, second, index1);
        }
    }

    switch (kind) {
    case LinkKind::Stream: {
        int out[4];
        int in[4];
        // Each call fills four variable indices in matching order, so out[j] and in[j] describe
        // the same quantity. Flow and temperature sit at positions 0 and 2, pressure and fraction
        // at 1 and 3.
        const int r = first->GetOutPortIDs(index0, out[0], out[1], out[2], out[3]) +
                      second->GetInPortIDs(index1, in[0], in[1], in[2], in[3]);
        first->SetLinked(true);
        second->SetLinked(true);
        if (r != 0) return r;
        int status = 0;
        for (int j = 0; j < 4; ++j) {
            bool ok0 = false;
            bool ok1 = false;
            SolvVariable& v0 = first->GetSolvVariable(out[j], ok0);
            SolvVariable& v1 = second->GetSolvVariable(in[j], ok1);
            if (!ok0 || !ok1) {
                // A missing variable lowers the status but does not end the loop, so the remaining
                // quantities are still connected and a negative result can leave a partly
                // connected stream.
                status += (ok0 ? 0 : -1) + (ok1 ? 0 : -1);
                continue;
            }
            // Mass flows and temperatures always; pressures and fractions
            // only when at least one side is free.
            const bool optional = j == 1 || j == 3;
            // When both sides are already fixed there is no unknown for a connection to settle, so
            // the pair is skipped without counting as an error.
            if (optional && v0.Fixed && v1.Fixed) continue;
            Connection001* link = NewConnection(where);
            if (link == nullptr) return -1;
            status += link->ConnectVariable(&v0) + link->ConnectVariable(&v1);
        }
        return status;
    }
    case LinkKind::StatePoint: {
        // Room for all three connections is checked first, so a state point is refused as a whole.
        // With kMaxConnections - 3 in use it just fits; with one more it is rejected.
        if (GetConnectionCount() + 3 > kMaxConnections) {
            Log().RaiseError(where, "more than " + std::to_string(kMaxConnections) + " connections");
            return -1;
        }
        Connection001* flow = NewConnection(where);
        Connection001* enthalpy = NewConnection(where);
        Connection001* pressure = NewConnection(where);
        first->SetLinked(true);
        second->SetLinked(true);
        return ConnectStatePoints(first, index0, second, index1, flow, enthalpy, pressure);
    }
    case LinkKind::Variable: return LinkVariables(first, index0, second, index1);
    default: return -1;
    }
}

// Ties flow, enthalpy and pressure of an outlet port to those of an inlet port. The caller
// supplies one connection for each, and each receives the outlet variable first and the inlet
// variable second.
int NRSys001::ConnectStatePoints(Component001* from, int fromPort, Component001* to, int toPort,
                                 Connection001* flow, Connection001* enthalpy, Connection001* pressure)
{
    const char* where = "NRSys001::ConnectStatePoints";
    if (from == nullptr || to == nullptr || flow == nullptr || enthalpy == nullptr || pressure == nullptr) {
        Log().RaiseError(where, "wrong with pointers");
        return -1;
    }
    try {
        const int outlet[3] = {from->GetMroutID(fromPort), from->GetHoutID(fromPort), from->GetPoutID(fromPort)};
        const int inlet[3] = {to->GetMrinID(toPort), to->GetHinID(toPort), to->GetPinID(toPort)};
        // All six indices are checked before anything is connected, so an unknown port leaves the
        // three supplied connections without variables.
        for (int j = 0; j < 3; ++j)
            if (outlet[j] < 0 || inlet[j] < 0) return -1;
        Connection001* links[3] = {flow, enthalpy, pressure};
        int status = 0;
        for (int j = 0; j < 3; ++j) {
            bool ok0 = false;
            bool ok1 = false;
            SolvVariable& v0 = from->GetSolvVariable(outlet[j], ok0);
            SolvVariable& v1 = to->GetSolvVariable(inlet[j], ok1);
            // Each variable not found costs 1 and the loop goes on, so one missing end gives -1 if
            // the connect calls return 0. Any nonzero total is logged once after the loop.
            if (ok0) status += links[j]->ConnectVariable(&v0);
            else status -= 1;
            if (ok1) status += links[j]->ConnectVariable(&v1);
            else status -= 1;
        }
        if (status != 0) Log().RaiseError(where, "wrong with variable connections");
        return status;
    } catch (const std::exception&) {
        Log().RaiseError(where, "wrong with pointers");
        return -1;
    }
}

// ---- Transfers ----------------------------------------------------------------

int NRSys001::MakeTransfer(const std::string& firstField, TokenReader& rest, char rowLetter, bool isD)
{
    const char* where = "NRSys001::MakeTransfer";
    int id = 0;
    if (!ParseInt(firstField, id)) return -1;
    if (!CheckComponentId(id, where)) return -1;
    if (GetTransferCount() >= kMaxTransfers) {
        Log().RaiseError(where, "more than " + std::to_string(kMaxTransfers) + " transfers");
        return -1;
    }
    // The transfer stays in this local pointer until both ends and any D values have been read. An
    // early return therefore discards it, though marks and events already given to components
    // remain.
    auto transfer = std::make_unique<TransferVal001>();
    transfer->SetErrLog(log_);
    transfer->SetMode(rowLetter);

    // Each pass reads a kind and an index for the current component. The fields 2, P, 5, 4, V, 7
    // connect parameter 5 of component 2, then variable 7 of component 4.
    for (int end = 0; end < 2; ++end) {
        Component001* c = GetComponent(id);
        std::string kind;
        int index = 0;
        if (!rest.Next(kind, kItemSeparators) || !NextInt(rest, index)) return -1;
        bool ok = false;
        switch (kind.front()) {
        case 'P':
        case 'p': {
            Parameter& p = c->GetParameter(index, ok);
            if (!ok || transfer->ConnectVariable(&p) != 0) return -1;
            c->OnRunEvent(0, index, 1);
            break;
        }
        case 'V':
        case 'v': {
            SolvVariable& v = c->GetSolvVariable(index, ok);
            if (!ok) return -1;
            // A fixed variable lends its own limits to the transfer. D rows skip this because they
            // bring their own range at the end of the row.
            if (v.Fixed && !isD) transfer->SetRange(v.Lower, v.Upper, false);
            if (transfer->ConnectVariable(&v) != 0) return -1;
            if (IsPortVariable(c, index)) c->SetLinked(true);
            break;
        }
        default: return -1;
        }
        // Only the first pass reads another component number; it becomes the component of the
        // second pass.
        if (end == 0 && (!NextInt(rest, id) || !CheckComponentId(id, where))) return -1;
    }
    if (isD) {
        double target = 0.0;
        double a = 0.0;
        double b = 0.0;
        // A D row must go on with three more numbers: the target and the two range values, in that
        // order.
        if (!NextDouble(rest, target) || !NextDouble(rest, a) || !NextDouble(rest, b)) return -1;
        transfer->SetTarget(target);
        transfer->SetRange(a, b, true);
    }
    transfers_.push_back(std::move(transfer));
    return 0;
}

// ---- Equations ----------------------------------------------------------------

int NRSys001::MakeEquation(int componentIndex, const std::string& firstItem, TokenReader& rest, bool* functionItem)
{
    const char* where = "NRSys001::MakeEquation";
    // Every rejection below goes through here, so all of them give the same logged message and -1.
    // Items connected before the faulty one stay in the equation.
    auto fail = [&] {
        Log().RaiseError(where, "wrong in making equation");
        return -1;
    };
    Component001* c = GetComponent(componentIndex);
    auto* equation = dynamic_cast<Equation001*>(c);
    // The cast alone is not enough: the type number must also be one of these two, which keeps out
    // any other type derived from Equation001.
    if (equation == nullptr || (c->GetTypeID() != Equation001::kTypeNumber && c->GetTypeID() != EquAdd001::kTypeNumber))
        return fail();

    std::string field = firstItem;
    if (field.empty()) return fail();
    // Each pass handles one item, and its first field decides how many more are read. The fields
    // 3, V, 2, D, 1.5, S, + give variable 2 of component 3, the constant 1.5 and the symbol +, in
    // row order.
    for (;;) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(field.front())));
        if (letter == 'D' || letter == 'N') {
            double x = 0.0;
            if (!NextDouble(rest, x) || equation->ConnectDouble(x) != 0) return fail();
        } else if (letter == 'S') {
            std::string symbol;
            if (!rest.Next(symbol, kItemSeparators) || equation->RaiseSymbol(symbol.front()) != 0) return fail();
        } else if (letter == 'F') {
            int code = 0;
            if (!NextInt(rest, code) || equation->RaiseSymbol(code) != 0) return fail();
            // The flag is only ever set, never cleared, so the caller must initialise it. A null
            // pointer means the caller does not want to know.
            if (functionItem != nullptr) *functionItem = true;
        } else {
            int id = 0;
            std::string kind;
            int index = 0;
            // Operands come from components declared before the equation.
            if (!ParseInt(field, id) || id < 0 || id >= componentIndex) return fail();
            if (!rest.Next(kind, kItemSeparators) || !NextInt(rest, index)) return fail();
            Component001* source = GetComponent(id);
            bool ok = false;
            const char k = kind.front();
            if (k == 'P' || k == 'p') {
                Parameter& p = source->GetParameter(index, ok);
                if (!ok || equation->ConnectParameter(&p) != 0) return fail();
            } else if (k == 'V' || k == 'v') {
                SolvVariable& v = source->GetSolvVariable(index, ok);
                if (!ok) return fail();
                // A variable of an inactive component is replaced by the constant 0, so the
                // operand keeps its place in the equation. Parameters are connected whether or not
                // their component is active.
                const int r = source->IsActive() ? equation->ConnectVariable(&v) : equation->ConnectDouble(0.0);
                if (r != 0) return fail();
            } else {
                return fail();
            }
        }
        if (!rest.Next(field, kItemSeparators)) return 0;
    }
}

// ---- Batch inputs -------------------------------------------------------------

int NRSys001::MakeBatchInput(const std::string& firstField, TokenReader& rest)
{
    const char* where = "NRSys001::MakeBatchInput";
    std::string field = firstField;
    // The row is a repeated group of component, kind and index. The fields 1, P, 3, 2, V, 4 add
    // parameter 3 of component 1 and then variable 4 of component 2. Inputs added before a faulty
    // group stay in the list.
    for (;;) {
        int id = 0;
        std::string kind;
        int index = 0;
        if (!ParseInt(field, id)) return -1;
        if (id < 0 || id >= GetComponentCount()) {
            Log().RaiseError(where, "no such a component");
            return -1;
        }
        if (!rest.Next(kind, kItemSeparators) || !NextInt(rest, index)) return -1;
        Component001* c = GetComponent(id);
        bool ok = false;
        const char k = kind.front();
        if (k == 'P' || k == 'p') {
            Parameter& p = c->GetParameter(index, ok);
            if (!ok) return -1;
            // The list keeps the address of an object reached through the component, so it must be
            // emptied before the components are destroyed, as PrintComponentList does.
            batchInputs_.push_back(&p);
            c->OnRunEvent(0, index, 1);
        } else if (k == 'V' || k == 'v') {
            SolvVariable& v = c->GetSolvVariable(index, ok);
            if (!ok) return -1;
            batchInputs_.push_back(&v);
            // Parameters raise this event always, with 1 as the last argument; variables raise it
            // only when fixed, with 0.
            if (v.Fixed) c->OnRunEvent(0, index, 0);
        } else {
            return -1;
        }
        if (!rest.Next(field, kItemSeparators)) return 0;
    }
}
