/*
 * Feeds small system files to NRSys001::Build and compares the returned status, the error rows
 * left in the log and the network that results. Rows are read up to their ! mark, and components
 * are finished when later rows or the end of the file are reached; a refused row ends the build
 * with a negative status. BuildTest holds one folder, log and network, while the table-driven
 * tests make their own for each case, because a network can be built only once. Test doubles
 * record finishing and binding as events, so the order of these steps is compared as well.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "components/control/Equation.h"
#include "network/NRSys001.h"
#include "tests/support/network/NetworkDoubles.h"
#include "tests/support/TestSupport.h"

using nettest::ErrorRows;

namespace {

// Members are destroyed in reverse order: the network goes before the log it was given, and the
// log before the folder that holds its file. Keep dir_ first and net_ last.
class BuildTest : public ::testing::Test {
protected:
    // All of this has to precede Build: the doubles supply component types such as 901, and the
    // log needs its file before the first row is written. SysErrLog.htm is a relative name, so it
    // lands in the scratch folder, where Errors looks for it.
    void SetUp() override
    {
        nettest::RegisterDoubles();
        log_.SetFile("SysErrLog.htm");
        log_.PrintOn();
        net_.SetErrLog(&log_);
        net_.SetInstallFolder("/opt/tavo");
    }

    int BuildFixture(const std::string& name) { return net_.Build(miratest::Fixture("network/" + name).string()); }
    // Build gets the bare name system.sys here, and a message that quotes the file shows just
    // that; BuildFixture passes the fixture's path instead.
    int BuildText(const std::string& text)
    {
        miratest::WriteFile("system.sys", text);
        return net_.Build("system.sys");
    }
    std::vector<std::string> Errors() const { return ErrorRows(dir_.Path() / "SysErrLog.htm"); }

    miratest::ScopedWorkDir dir_;
    ErrLog log_;
    NRSys001 net_;
};

// Rows lists the expected error rows completely and in order; an empty list demands that the build
// writes none.
struct BuildCase {
    const char* File;
    int Status;  // 0, or -1 for any negative status
    std::vector<std::string> Rows;
};

// These strings have to stay above kCases, whose initialiser joins them: objects in one source
// file are initialised from top to bottom, and the table would otherwise read strings that are not
// constructed yet.
const std::string B = "NRSys001::Build | ";
const std::string kUnfinished0 =
    "component 0 (type 901) could not be finished: its data files or parameters were refused";
const std::string kUnfinished1 =
    "component 1 (type 902) could not be finished: its data files or parameters were refused";

// A file that reads without a fault but declares no component.
std::string NoComponent(const char* file)
{
    // The message quotes the path as Build received it, so the expected text is put together from
    // the same Fixture call that the test uses.
    return B + "the system file \"" + miratest::Fixture(std::string("network/") + file).string() +
           "\" declares no component (C row)";
}

// A refused row usually leaves a trail from the inside out: a row from the method that found the
// fault, if it writes one, then Build's reason, then the text of the refused row. For
// l_no_component.sys these are MakeConnection's row, "wrong connection" and the L row with its
// tabs. A failure that belongs to a component and not to a row, such as kUnfinished0, stands
// alone. p_before_c.sys is the one case expected to succeed.
const BuildCase kCases[] = {
    {"title_only.sys", -1, {NoComponent("title_only.sys")}},
    {"empty.sys", -1, {NoComponent("empty.sys")}},
    // Without a line feed the whole file is its title.
    {"cr_only_line_ends.sys", -1, {NoComponent("cr_only_line_ends.sys")}},
    {"title_without_bang.sys", -1, {B + "wrong component", B + "C\t1\t0\t"}},
    {"second_id_zero.sys", -1, {B + "wrong component", B + "C\t0\t0\t"}},
    // The type number, and that no class of it is built, before the row.
    {"unknown_type.sys", -1,
     {B + "no component class of type 14 is built (C row of component 0 \"no\" (type 14)); the type numbers are "
          "those of the component factory",
      B + "wrong component", B + "C\t0\t14\t"}},
    {"refused_type.sys", -1,
     {B + "no component class of type 500 is built (C row of component 0 \"refused\" (type 500)); the type numbers "
          "are those of the component factory",
      B + "wrong component", B + "C\t0\t500\t"}},
    {"unknown_kind.sys", -1, {B + "wrong type", B + "X\t1\t2\t"}},
    {"p_without_index.sys", -1, {B + "wrong parameter definition", B + "P\t"}},
    {"p_wrong_index.sys", -1,
     {"Component001::SetParameter | wrong ID", B + "wrong parameter definition", B + "P\t5\td\tCONST\t0\t1\t"}},
    {"p_before_c.sys", 0, {}},
    {"v_incomplete.sys", -1,
     {"Component001::SetSolvVariable | not complete record", B + "wrong variable definition", B + "V\t0\to\tVAR\t"}},
    {"r_before_c.sys", -1, {B + "wrong record", B + "R\t0\tcurve\t"}},
    {"r_not_read.sys", -1, {B + "wrong record", B + "R\t0\tcurve\t"}},
    {"l_blanks.sys", -1, {B + "wrong connection", B + "L C 0 0 1 0 "}},
    {"l_no_component.sys", -1,
     {"NRSys001::MakeConnection | no such a component to be connected", B + "wrong connection",
      B + "L\tC\t0\t0\t3\t0\t"}},
    {"l_wrong_kind.sys", -1, {B + "wrong connection", B + "L\tQ\t0\t0\t1\t0\t"}},
    {"l_units.sys", -1,
     {"Connection001::ConnectVariable() | TIN", B + "wrong connection", B + "L\tV\t0\t2\t1\t11\t"}},
    {"l_no_overlap.sys", -1,
     {"Connection001::ConnectVariable() | no common range of TIN and TIN", B + "wrong connection",
      B + "L\tV\t0\t2\t1\t2\t"}},
    {"l_no_enthalpy.sys", -1, {B + "wrong connection", B + "L\tS\t0\t0\t1\t1\t"}},
    {"t_no_component.sys", -1,
     {"NRSys001::MakeTransfer | no such a component to be connected", B + "wrong type", B + "T\t0\tV\t6\t4\tP\t2\t"}},
    {"t_missing_field.sys", -1, {B + "wrong type", B + "T\t0\tV\t6\t1\t"}},
    {"t_wrong_kind.sys", -1, {B + "wrong type", B + "T\t0\tX\t6\t1\tP\t2\t"}},
    {"d_missing_range.sys", -1, {B + "wrong type", B + "D\t0\tP\t2\t1\tV\t6\t100\t10\t"}},
    {"e_not_equation.sys", -1, {"NRSys001::MakeEquation | wrong in making equation", B + "wrong type", B + "E\tD\t1\t"}},
    {"e_bad_symbol.sys", -1,
     {"Equation001::RaiseSymbol | this symbol is not allowed", "NRSys001::MakeEquation | wrong in making equation",
      B + "wrong type", B + "E\tD\t1\tS\t%\tD\t2\t"}},
    {"e_later_operand.sys", -1,
     {"NRSys001::MakeEquation | wrong in making equation", B + "wrong type", B + "E\t1\tV\t0\t"}},
    // The first L row finished the equation before its second E row.
    {"late_equation_row.sys", -1,
     {B + "E row after the first L, T, G or D row: component 2 (type -1) is finished already", B + "wrong type",
      B + "E\tS\t+\tD\t3\t"}},
    {"b_without_name.sys", -1, {B + "wrong batch", B + "B\t"}},
    {"b_bad_item.sys", -1,
     {"Component001::GetParameter | wrong ID", B + "wrong batch", B + "B\tbatch.dat\t0\tP\t9\t"}},
    // A component that cannot be finished is named by its own rows, or by
    // one row of Build when it wrote none; the row that happened to finish
    // it (a later C or L row) is not blamed.
    {"group_missing_member.sys", -1, {"NRSys001::BindGroupMembers | no such a member component 5"}},
    {"group_refused_member.sys", -1, {B + kUnfinished1}},
    {"group_refused_by_link.sys", -1, {B + kUnfinished1}},
    // Finished by the end of the file: the binding's own row, none of Build.
    {"group_self_member.sys", -1, {"NRSys001::BindGroupMembers | no such a member component 0"}},
    // A component that cannot read its data stops the build wherever it
    // stands.
    {"let_fails_at_end.sys", -1, {B + kUnfinished0}},
    {"let_fails_mid_file.sys", -1, {B + kUnfinished0}},
    {"bad_substance.sys", -1, {B + kUnfinished0}},
    // A failing bypass tie stays a failure although the second port has no tie.
    {"bypass_mismatch.sys", -1, {"Connection001::ConnectVariable() | no common range of TOUT and TIN"}},
};

TEST_F(BuildTest, EveryFixtureGivesItsStatusAndRows)
{
    for (const BuildCase& c : kCases) {
        SCOPED_TRACE(c.File);
        // Each case builds a fresh network into a fresh log.
        miratest::ScopedWorkDir dir;
        nettest::RegisterDoubles();
        // The relative log name now falls into this case's own folder, so rows of earlier cases
        // cannot mix in. The log is declared before the network that uses it and so outlives it.
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        NRSys001 net;
        net.SetErrLog(&log);
        const int status = net.Build(miratest::Fixture(std::string("network/") + c.File).string());
        // Only the sign of a failure counts: a case marked -1 accepts any other negative status
        // too.
        if (c.Status == 0) EXPECT_EQ(status, 0);
        else EXPECT_LT(status, 0);
        // The log object is still alive here, so its rows must have reached the file by the time
        // Build returns. EXPECT lets the loop go on to the next file after a mismatch.
        EXPECT_EQ(ErrorRows(dir.Path() / "SysErrLog.htm"), c.Rows);
    }
}

TEST_F(BuildTest, AFunctionItemNamesItsEquationAndRowWhenTheEquationIsFinished)
{
    // A function item takes a symbol slot that nothing evaluates, so the
    // equation's LetCoefficients fails, and like any failing LetCoefficients
    // that fails the build wherever the equation is finished, with this one
    // row (the next C row that finished it adds none).
    struct Case {
        const char* File;
        std::size_t RowCount;
        nettest::LogRow Row;
    };
    // The message ends with the text of the whole E row, which may hold several items: in the
    // first case the F item follows a P item, in the second it stands alone.
    const std::string fails = "LetCoefficients of component 1 \"Sum\" (type -1) fails: the function item of row ";
    const Case cases[] = {
        {"e_function_mid_file.sys", 1, {"Error!", "NRSys001::Build", fails + "\"E\t0\tP\t2\tF\t3\t\" has no evaluation"}},
        {"e_function_at_end.sys", 1, {"Error!", "NRSys001::Build", fails + "\"E\tF\t3\t\" has no evaluation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        miratest::ScopedWorkDir dir;
        nettest::RegisterDoubles();
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        NRSys001 net;
        net.SetErrLog(&log);
        EXPECT_LT(net.Build(miratest::Fixture(std::string("network/") + c.File).string()), 0);
        const std::vector<nettest::LogRow> rows = nettest::ReadLogRows(dir.Path() / "SysErrLog.htm");
        // rows[0] is read below, so an empty log has to stop the test at this point.
        ASSERT_EQ(rows.size(), c.RowCount);
        EXPECT_EQ(rows[0].Event, c.Row.Event);
        EXPECT_EQ(rows[0].Location, c.Row.Location);
        EXPECT_EQ(rows[0].Message, c.Row.Message);
    }
}

// The counterpart is late_equation_row.sys in kCases: there the first L row has already finished
// the equation, and its next E row is refused.
TEST_F(BuildTest, AnEquationDeclaredAfterTheFirstLinkTakesItsRows)
{
    // A component declared after the first L row is still open for its E rows.
    ASSERT_EQ(BuildFixture("equation_after_first_link.sys"), 0);
    EXPECT_TRUE(Errors().empty());
    auto* equation = dynamic_cast<Equation001*>(net_.GetComponent(2));
    ASSERT_NE(equation, nullptr);
    // VALUE + 3, finished by the end of the file.
    EXPECT_DOUBLE_EQ(equation->Evaluate(), 40.0 + 3.0);
}

TEST_F(BuildTest, EveryRowKindBuildsTheNetwork)
{
    RunToken token;
    // Token, fluid and name are set before Build, which passes them on to the components; the
    // checks below find all three in component 0.
    net_.SetRunToken(&token);
    nettest::FakeFluid refrigerant(-1);
    net_.SetRefrigerantObject(0, &refrigerant);
    net_.SetRefrigerantName(0, "R410A");
    ASSERT_EQ(BuildFixture("every_row.sys"), 0);
    EXPECT_TRUE(Errors().empty());

    ASSERT_EQ(net_.GetComponentCount(), 5);
    Component001* source = net_.GetComponent(0);
    EXPECT_EQ(source->GetName(), "Source");
    EXPECT_EQ(net_.GetComponent(1)->GetName(), "Bypass");
    EXPECT_EQ(net_.GetComponent(4)->GetName(), "NNN");
    EXPECT_TRUE(source->IsReducedMode());
    EXPECT_FALSE(net_.GetComponent(1)->IsActive());
    EXPECT_TRUE(net_.GetComponent(2)->IsActive());
    // Only a lower-case y asks for direct calculation.
    EXPECT_FALSE(net_.GetComponent(2)->IsReducedMode());
    // The dummy's class keeps it out of direct calculation.
    EXPECT_FALSE(net_.GetComponent(4)->IsReducedMode());
    EXPECT_EQ(net_.GetComponent(3)->GetComponentIndex(), 3);
    EXPECT_EQ(source->GetFolder(), "/opt/tavo");
    EXPECT_EQ(source->GetSubstanceName(0), "R410A");
    EXPECT_EQ(source->GetRunToken(), &token);
    EXPECT_EQ(source->GetFluidObject(0), &refrigerant);

    bool ok = false;
    EXPECT_DOUBLE_EQ(source->GetParameter(2, ok).Value, 40.0);
    EXPECT_DOUBLE_EQ(source->GetSolvVariable(2, ok).Value, 50.0);
    // The record text arrives with its tabs, the last one included, so splitting it is left to the
    // component.
    EXPECT_EQ(static_cast<nettest::PortDouble*>(source)->Record, "1\t2\t3\t");

    ASSERT_EQ(net_.GetOutputVariableCount(), 1);
    // The list holds the address of the component's own variable, not a copy, so a value solved
    // later is seen through it.
    EXPECT_EQ(net_.GetOutputVariables()[0], &source->GetSolvVariable(2, ok));

    // Two stream links of four variables each, and the four bypass ties of
    // the inactive component's port 0 (its port 1 has no inlet).
    EXPECT_EQ(net_.GetConnectionCount(), 12);
    // The two stream links fill connections 0 to 7, so 8 is the first bypass tie. It has variable
    // 4 as end 0 and variable 0 as end 1.
    Connection001* tie = net_.GetConnection(8);
    EXPECT_EQ(tie->GetEnd(0), &net_.GetComponent(1)->GetSolvVariable(4, ok));
    EXPECT_EQ(tie->GetEnd(1), &net_.GetComponent(1)->GetSolvVariable(0, ok));

    ASSERT_EQ(net_.GetTransferCount(), 3);
    EXPECT_EQ(net_.GetTransfer(0)->GetMode(), 'T');
    EXPECT_EQ(net_.GetTransfer(1)->GetMode(), 'G');
    EXPECT_EQ(net_.GetTransfer(2)->GetMode(), 'D');
    EXPECT_EQ(net_.GetTransfer(2)->GetDirection(), 1);
    EXPECT_DOUBLE_EQ(net_.GetTransfer(2)->GetTarget(), 100.0);
    EXPECT_EQ(net_.GetBisectionTransferCount(), 1);
    // The parameter ends were told that an input may change: T and B rows.
    EXPECT_EQ(static_cast<nettest::PortDouble*>(net_.GetComponent(2))->RunEvents, 1);
    EXPECT_EQ(static_cast<nettest::PortDouble*>(source)->RunEvents, 2);

    EXPECT_EQ(net_.GetBatchInputFile(), "batch.dat");
    ASSERT_EQ(net_.GetBatchInputs().size(), 1u);
    EXPECT_EQ(net_.GetBatchInputs()[0], &source->GetParameter(2, ok));
    EXPECT_TRUE(net_.HasInputDefinition());
    EXPECT_EQ(net_.GetInputDefinition(), "0 P 2");
    // The definition text is kept as it stood in its row: this one ends in a tab, the input
    // definition above does not.
    EXPECT_EQ(net_.GetOutputDefinition(), "2 V 6\t");

    // TIN + 2.5 * VALUE, finished (precedences set) by the first L row.
    auto* equation = dynamic_cast<Equation001*>(net_.GetComponent(3));
    ASSERT_NE(equation, nullptr);
    // Multiplication binds tighter than addition: 50 + 2.5 * 40 = 150. Plain left-to-right
    // evaluation would give (50 + 2.5) * 40 = 2100.
    EXPECT_DOUBLE_EQ(equation->Evaluate(), 50.0 + 2.5 * 40.0);

    // Five components but three events: the equation (component 3) and the dummy (component 4) are
    // not doubles that record their finishing.
    EXPECT_EQ(nettest::Events(), (std::vector<std::string>{"let 0", "let 1", "let 2"}));
}

// Unlike the other failures tested here, a file that cannot be opened writes no row, so the caller
// learns of it from the -1 alone.
TEST_F(BuildTest, MissingFileFailsWithoutRows)
{
    EXPECT_EQ(net_.Build("no-such-file.sys"), -1);
    EXPECT_EQ(net_.GetComponentCount(), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BuildTest, ComponentAfterFirstLinkIsFinishedAtTheEnd)
{
    ASSERT_EQ(BuildFixture("after_first_link.sys"), 0);
    // One event per component: the pass at the end of the file finishes component 2 and must not
    // repeat the components that the first link finished.
    EXPECT_EQ(nettest::Events(), (std::vector<std::string>{"let 0", "let 1", "let 2"}));
}

// An event such as "bind 0 1" reads as position 0, member 1. Binding comes after both members are
// finished and before the group's own "let 2", so the group has its members at hand when its
// coefficients are set.
TEST_F(BuildTest, GroupMembersAreBoundBeforeTheGroupIsFinished)
{
    ASSERT_EQ(BuildFixture("group_ok.sys"), 0);
    // Group 2 binds 1 at position 0 and 0 at position 1; group 3 has only
    // negative ids and group 4 no members: both are ready.
    EXPECT_EQ(nettest::Events(), (std::vector<std::string>{"let 0", "let 1", "bind 0 1", "bind 1 0", "let 2",
                                                          "let 3", "let 4"}));
    auto* group = dynamic_cast<nettest::GroupDouble*>(net_.GetComponent(2));
    ASSERT_NE(group, nullptr);
    // Members are kept by position, not by id: component 1 comes first, then component 0.
    EXPECT_EQ(group->Members, (std::vector<Component001*>{net_.GetComponent(1), net_.GetComponent(0)}));
}

TEST_F(BuildTest, GroupOfNoMemberPositionsIsFinishedLikeAnyComponent)
{
    ASSERT_EQ(BuildFixture("group_count_zero.sys"), 0);
    // A member count of 0 asks for no id, so member 0 is never bound.
    EXPECT_EQ(nettest::Events(), (std::vector<std::string>{"let 0", "let 1"}));
}

// The group refuses member 0 at position 0 and no "let 1" follows, so coefficients are never
// computed for a group that lacks a member. The row this leaves in the log is kUnfinished1,
// checked in the table.
TEST_F(BuildTest, RefusedGroupMemberSkipsLetCoefficients)
{
    EXPECT_LT(BuildFixture("group_refused_member.sys"), 0);
    EXPECT_EQ(nettest::Events(), (std::vector<std::string>{"let 0", "bind 0 0"}));
}

TEST_F(BuildTest, WindowsLineEndsReadLikeUnixOnes)
{
    // The L row has no ! mark and is the last line, so what remains at the end of the file must
    // still be taken as a row. The carriage returns must not end up in the name or in the last
    // field.
    ASSERT_EQ(BuildText("!title\r\nC\t0\t901\t! Coil\r\nP\t2\td\tVALUE\t0\t40\t!\r\nL\tC\t0\t0\t0\t0\r\n"), 0);
    EXPECT_EQ(net_.GetComponent(0)->GetName(), "Coil");
    bool ok = false;
    EXPECT_DOUBLE_EQ(net_.GetComponent(0)->GetParameter(2, ok).Value, 40.0);
    // One C link between two ports makes four connections, which shows that the unmarked last row
    // was read.
    EXPECT_EQ(net_.GetConnectionCount(), 4);
}

// A row runs on until its ! mark, so the two lines give C, 0, 0, n, 1, n. The line break has to
// part the two zeros; run together they would leave the row without its type.
TEST_F(BuildTest, LinesWithoutMarkJoinTheNextRow)
{
    // The second line holds the C row's type and letters: the dummy is
    // inactive.
    ASSERT_EQ(BuildText("!title\nC\t0\n0\tn\t1\tn\t! Joined\n"), 0);
    ASSERT_EQ(net_.GetComponentCount(), 1);
    EXPECT_FALSE(net_.GetComponent(0)->IsActive());
    EXPECT_EQ(net_.GetComponent(0)->GetName(), "Joined");
}

// Each text holds one row more than its table takes. The entry that does not fit must be refused
// with a message, and the entries stored before it must stay.
TEST_F(BuildTest, TablesAreNeverOverrun)
{
    struct Limit {
        const char* What;
        std::string Text;
        std::string Row;
    };
    std::string components = "!title\n";
    // The <= is deliberate: with a limit of 200 it writes ids 0 to 200, which makes 201 rows. The
    // loops for links and transfers go one past their limits in the same way.
    for (int i = 0; i <= NRSys001::kMaxComponents; ++i) components += "C\t" + std::to_string(i) + "\t0\t!\n";
    std::string links = "!title\nC\t0\t901\t!\nC\t1\t901\t!\n";
    for (int i = 0; i <= NRSys001::kMaxConnections; ++i) links += "L\tV\t0\t10\t1\t10\t!\n";
    std::string transfers = "!title\nC\t0\t901\t!\n";
    for (int i = 0; i <= NRSys001::kMaxTransfers; ++i) transfers += "T\t0\tV\t10\t0\tP\t2\t!\n";
    const Limit limits[] = {
        {"components", components, B + "more than 200 components"},
        {"connections", links, "NRSys001::MakeConnection | more than 1000 connections"},
        {"transfers", transfers, "NRSys001::MakeTransfer | more than 1000 transfers"},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.What);
        miratest::ScopedWorkDir dir;
        nettest::RegisterDoubles();
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        NRSys001 net;
        net.SetErrLog(&log);
        miratest::WriteFile("system.sys", l.Text);
        EXPECT_LT(net.Build("system.sys"), 0);
        const auto rows = ErrorRows(dir.Path() / "SysErrLog.htm");
        // The row about the limit comes first and two more follow it. The size is asserted before
        // rows[0] is read.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], l.Row);
        EXPECT_LE(net.GetComponentCount(), NRSys001::kMaxComponents);
        // Of the 1001 link rows the first 1000 are kept; the other two texts have no L row and
        // expect 0. What is compared with a std::string so that the characters count and not the
        // pointers.
        EXPECT_EQ(net.GetConnectionCount(), l.What == std::string("connections") ? 1000 : 0);
        EXPECT_EQ(net.GetTransferCount(), l.What == std::string("transfers") ? 1000 : 0);
    }
}

TEST_F(BuildTest, OverlongTextsEndTheReading)
{
    // Each text goes just past its limit: 50 characters against 49 for a name, 1001 against 999
    // for a row, and 500 against 499 for a file name or a definition.
    const std::string longName(50, 'n');
    const std::string longRow = std::string("#").append(1000, 'x');
    const std::string longFile = std::string(500, 'f');
    const struct {
        std::string Text;
        std::string Row;
    } cases[] = {
        {"!title\nC\t0\t0\t! " + longName + "\n", B + "component name longer than 49 characters"},
        {"!title\n" + longRow + "!\n", B + "row or comment longer than 999 characters"},
        {"!title\nC\t0\t0\t!" + std::string(1000, 'c') + "\n", B + "row or comment longer than 999 characters"},
        {"!title\nB\t" + longFile + "\t!\n", B + "file name longer than 499 characters"},
        {"!title\nO\t" + longFile + "!\n", B + "definition longer than 499 characters"},
    };
    for (const auto& c : cases) {
        miratest::ScopedWorkDir dir;
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        NRSys001 net;
        net.SetErrLog(&log);
        miratest::WriteFile("system.sys", c.Text);
        EXPECT_LT(net.Build("system.sys"), 0);
        const auto rows = ErrorRows(dir.Path() / "SysErrLog.htm");
        // Only the first row is compared, as it names the limit; other rows may follow it.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], c.Row);
    }
    // A name of 49 characters is still a name.
    miratest::WriteFile("system.sys", "!title\nC\t0\t0\t! " + std::string(49, 'n') + "\n");
    // net_ has not been built so far, since the loop used networks of its own. The blank after the
    // ! mark does not count: 49 letters behind it still fit.
    ASSERT_EQ(net_.Build("system.sys"), 0);
    EXPECT_EQ(net_.GetComponent(0)->GetName(), std::string(49, 'n'));
}

// The o row has nothing after its letter, so no definition is set and the text stays "NNN". In the
// i row a semicolon parts the letter from the definition; what follows is kept unchanged, with its
// own semicolon and tab.
TEST_F(BuildTest, SubsetDefinitionsNeedASecondField)
{
    ASSERT_EQ(BuildText("!title\nC\t0\t0\t!\no\t!\ni;1 V 2;\t!\n"), 0);
    EXPECT_FALSE(net_.HasOutputDefinition());
    EXPECT_EQ(net_.GetOutputDefinition(), "NNN");
    EXPECT_TRUE(net_.HasInputDefinition());
    EXPECT_EQ(net_.GetInputDefinition(), "1 V 2;\t");
}

// Three types exceed the limit of two. title_only.sys would normally earn the row about a missing
// component; that row is absent, so the count is checked before the file gets that far.
TEST_F(BuildTest, TooManySubstanceTypesFailTheBuild)
{
    net_.SetRefrigerantTypeCount(3);
    EXPECT_EQ(BuildFixture("title_only.sys"), -1);
    EXPECT_EQ(Errors(), (std::vector<std::string>{B + "Refr or Coolant substance types > 2"}));
}

// The R row makes the double throw. Build turns the exception into -1 and one row that carries the
// file name and the exception's text, so callers need no handler of their own. The second C row is
// not reached, which leaves one component.
TEST_F(BuildTest, ExceptionsWhileReadingAreCaught)
{
    EXPECT_EQ(BuildText("!title\nC\t0\t901\t!\nR\t0\tthrow\t!\nC\t1\t0\t!\n"), -1);
    EXPECT_EQ(Errors(), (std::vector<std::string>{B + "try-catch: building the system of system.sys failed (unreadable record)"}));
    EXPECT_EQ(net_.GetComponentCount(), 1);
}

// An NRSys001 takes one build in its lifetime, even when the first one succeeded and the text is
// the same. This is why the loops above create a new network for each case.
TEST_F(BuildTest, ASecondBuildIsRefused)
{
    ASSERT_EQ(BuildText("!title\nC\t0\t0\t!\n"), 0);
    EXPECT_EQ(BuildText("!title\nC\t0\t0\t!\n"), -1);
    EXPECT_EQ(Errors(), (std::vector<std::string>{B + "the network is built already"}));
}

}  // namespace
