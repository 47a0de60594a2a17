/*
 * Replaces real components with simple ones whose dealings with the network can be checked, and
 * reads back the error log. RegisterDoubles installs the factories and empties the event list. The
 * doubles define their records in their constructors and answer port questions with fixed variable
 * indices; the port and group doubles also append to the one list behind Events(). ReadLogRows
 * parses the HTML log, and ErrorRows reduces it to plain strings for comparison.
 */
#include "tests/support/network/NetworkDoubles.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "network/ComponentFactory.h"
#include "tests/support/TestSupport.h"

namespace nettest {

std::vector<std::string>& Events()
{
    // One list serves the whole process. It is created on first use and keeps its entries until
    // RegisterDoubles clears it.
    static std::vector<std::string> events;
    return events;
}

PortDouble::PortDouble()
{
    TypeID = kPortType;
    LetRecords(vars_, params_);
    SetResidualCount(0);
    // Keys and units run parallel to vars_, and the port methods return these same positions.
    // Moving an entry means changing all of them together.
    const char* keys[] = {"MIN", "PIN", "TIN", "XIN", "MOUT", "POUT", "TOUT", "XOUT", "HIN", "HOUT", "INTERNAL", "TC"};
    const UnitType units[] = {kLbPerHour, kPsia, kFahrenheit, kHumidity, kLbPerHour, kPsia,
                              kFahrenheit, kHumidity, kBtuPerLb, kBtuPerLb, kNoUnit, kCelsius};
    for (std::size_t i = 0; i < vars_.size(); ++i) {
        vars_[i].Define('r', units[i], keys[i], keys[i]);
        vars_[i].SetBounds(false, -1e20, 1e20, 0.1);
    }
    params_[0].Define('i', kNoUnit, "SIDE0", "substance of side 0");
    params_[1].Define('i', kNoUnit, "SIDE1", "substance of side 1");
    params_[2].Define('d', kFahrenheit, "VALUE", "a temperature [F]");
    params_[3].Define('i', kNoUnit, "MODE", "test behaviour");
}

int PortDouble::LetCoefficients()
{
    // Recorded before the result is decided, so a call that fails in mode 2 still shows up in
    // Events().
    Events().push_back("let " + std::to_string(GetComponentIndex()));
    // An unset parameter leaves the substance code as it was.
    if (params_[0].IntValue != Parameter::kUnsetInt) SubstanceCode0 = params_[0].IntValue;
    if (params_[1].IntValue != Parameter::kUnsetInt) SubstanceCode1 = params_[1].IntValue;
    // Only InternalUnit changes; TOUT was defined in Fahrenheit, so the two units now differ and a
    // conversion between them can be tested.
    if (params_[3].IntValue == 1) vars_[6].InternalUnit = kCelsius;
    return params_[3].IntValue == 2 ? -1 : 0;
}

int PortDouble::OnRunEvent(int, int, int)
{
    ++RunEvents;
    return 0;
}

int PortDouble::GetInPortIDs(int port, int& m, int& p, int& t, int& x)
{
    if (port != 0) return Component001::GetInPortIDs(port, m, p, t, x);
    m = 0;
    p = 1;
    t = 2;
    x = 3;
    return 0;
}

int PortDouble::GetOutPortIDs(int port, int& m, int& p, int& t, int& x)
{
    if (port != 0 && port != 1) return Component001::GetOutPortIDs(port, m, p, t, x);
    m = 4;
    p = 5;
    t = 6;
    x = 7;
    return 0;
}

int PortDouble::ReadRecord(const std::string& text, int index, TokenReader& tokens)
{
    // Checked before the index, so "throw" raises for any record. Otherwise only "curve" at index
    // 0 is accepted, and Record keeps whatever tokens.Rest() returns.
    if (text == "throw") throw std::runtime_error("unreadable record");
    if (index != 0 || text != "curve") return -1;
    Record = std::string(tokens.Rest());
    return 0;
}

MergerDouble::MergerDouble(int type)
{
    TypeID = type;
    LetRecords(vars_, {});
    const char* keys[] = {"MR0", "H0", "P0", "MR1", "H1", "P1", "MROUT", "HOUT", "POUT"};
    const UnitType units[] = {kLbPerHour, kBtuPerLb, kPsia};
    for (std::size_t i = 0; i < vars_.size(); ++i) {
        // Flow, enthalpy and pressure repeat in threes: HOUT is variable 7, and 7 % 3 = 1 selects
        // Btu/lb.
        vars_[i].Define('r', units[i % 3], keys[i], keys[i]);
        vars_[i].SetBounds(false, -1e20, 1e20, 0.1);
    }
}

GroupDouble::GroupDouble()
{
    TypeID = kGroupType;
    LetRecords({}, params_);
    params_[0].Define('i', kNoUnit, "NMEMBER", "member count");
    params_[1].Define('i', kNoUnit, "MEMBER0", "member 0");
    params_[2].Define('i', kNoUnit, "MEMBER1", "member 1");
    params_[3].Define('i', kNoUnit, "REFUSE", "refused position");
}

int GroupDouble::LetCoefficients()
{
    Events().push_back("let " + std::to_string(GetComponentIndex()));
    return 0;
}

int GroupDouble::LinkMember(Component001* member, int position)
{
    // Logged before the refusal test, so a refused member appears in Events() but not in Members.
    Events().push_back("bind " + std::to_string(position) + " " + std::to_string(member->GetComponentIndex()));
    if (position == params_[3].IntValue) return -1;
    Members.push_back(member);
    return 0;
}

// Only two positions have a parameter behind them. Any other gives -1, even if NMEMBER is set
// higher than 2.
int GroupDouble::GetMemberID(int position)
{
    if (position == 0) return params_[1].IntValue;
    if (position == 1) return params_[2].IntValue;
    return -1;
}

void RegisterDoubles()
{
    Events().clear();
    RegisterTestComponentType(kPortType, [] { return std::make_unique<PortDouble>(); });
    RegisterTestComponentType(kGroupType, [] { return std::make_unique<GroupDouble>(); });
    // The factory passes no argument, so each lambda fixes the type number, on which GetPinID
    // depends.
    RegisterTestComponentType(7, [] { return std::make_unique<MergerDouble>(7); });
    RegisterTestComponentType(19, [] { return std::make_unique<MergerDouble>(19); });
}

namespace {
std::string Unescape(std::string s)
{
    // "&amp;" must come last: "&amp;lt;" then ends as the literal text "&lt;" and is not decoded a
    // second time to "<".
    const std::pair<const char*, const char*> codes[] = {{"&nbsp;", ""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [code, text] : codes) {
        for (std::size_t pos = s.find(code); pos != std::string::npos; pos = s.find(code, pos)) {
            s.replace(pos, std::string(code).size(), text);
            // Continues behind the inserted text, so a new "&" is not examined again.
            pos += std::string(text).size();
        }
    }
    return s;
}
}  // namespace

std::vector<LogRow> ReadLogRows(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    // Each row: <TR>, then three cells <TD>...</TD> (event, location, message).
    std::vector<LogRow> rows;
    for (std::size_t pos = text.find("<TR>"); pos != std::string::npos; pos = text.find("<TR>", pos)) {
        std::string cells[3];
        bool complete = true;
        for (std::string& cell : cells) {
            const std::size_t open = text.find("<TD>", pos);
            // A missing "<TD>" also makes close npos, so the single test below covers both cases.
            const std::size_t close = open == std::string::npos ? open : text.find("</TD>", open);
            if (close == std::string::npos) {
                complete = false;
                break;
            }
            // The offsets 4 and 5 are the lengths of "<TD>" and "</TD>". Moving pos past each cell
            // makes the next search find the following one.
            cell = Unescape(text.substr(open + 4, close - open - 4));
            pos = close + 5;
        }
        // A row cut off at the end of the file stops the reading; the rows before it are still
        // returned.
        if (!complete) break;
        LogRow row{cells[0], cells[1], "", ""};
        miratest::SplitRowContext(cells[2], row.Message, row.Context);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> ErrorRows(const std::filesystem::path& file)
{
    std::vector<std::string> out;
    // The context is left out, so expected strings need not name the component, file line or run.
    for (const LogRow& r : ReadLogRows(file))
        if (r.Event == "Error!") out.push_back(r.Location + " | " + r.Message);
    return out;
}

}  // namespace nettest
