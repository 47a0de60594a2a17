/*
 * Drives Component001 through a small component with three equations whose exact derivatives are
 * known, so that row parsing, numbering, residuals and the difference Jacobian can be compared
 * with hand values. The fixture connects the component to an error log; system-file rows enter
 * through one helper, and a second helper counts the log cells they caused. Most tests then look
 * straight into the component's own record arrays. Order matters in the later ones: variables are
 * fixed or connected before they are numbered, and residuals are evaluated at the base point
 * before partial derivatives are formed.
 */
#include "base/Component001.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Three equations in three unknowns, with a temperature output and an
// output-only variable beside them:
//   0  x0^2 + x1 - 3
//   1  x0 x1 x2 - 2
//   2  exp(x2) - x0
class ToyComponent : public Component001 {
public:
    ToyComponent()
    {
        TypeID = 77;
        // The arrays are members of this class, so they are already constructed when the body
        // runs. The base class works on these same records, not on copies: GetSolvVariable(4)
        // later returns the address of vars_[4].
        LetRecords(vars_, params_);
        LetReducedRecords(reduced_);
        SetResidualCount(3);
        params_[0].Define('d', {2, 2, 33}, "TEMP", "set temperature [F]");
        params_[1].Define('i', kNoUnit, "N", "number of tubes [-]");
        params_[2].Define('s', kNoUnit, "FILE", "map file [-]");
        params_[3].Define('d', {2, 1, 1}, "PRES", "pressure [psia]");
        const char* keys[] = {"X0", "X1", "X2"};
        for (int i = 0; i < 3; ++i) {
            vars_[i].Define('r', kNoUnit, keys[i], "unknown [-]");
            // The last argument is the difference step, which GetStep later gives back as 1e-7.
            // The bounds of -100 to 100 are the ones that clamp guesses in the tests below.
            vars_[i].SetBounds(false, -100.0, 100.0, 1e-7);
        }
        vars_[3].Define('r', {2, 2, 33}, "TOUT", "outlet temperature [F]");
        vars_[3].SetBounds(true, -200.0, 500.0, 0.1);
        vars_[4].Define('o', kNoUnit, "Q", "heat rate [Btu/h]");
        reduced_[0].Define('r', kNoUnit, "K0", "coefficient [-]");
        reduced_[1].Define('r', kNoUnit, "K1", "coefficient [-]");
    }

    int CalcResiduals() override
    {
        // Counted before the failure exit, so failed evaluations count too. A failing call leaves
        // Residual and ResidualScale as they were.
        ++calls;
        if (failResiduals) return -1;
        const double x0 = vars_[0].Value, x1 = vars_[1].Value, x2 = vars_[2].Value;
        Residual[0] = x0 * x0 + x1 - 3.0;
        Residual[1] = x0 * x1 * x2 - 2.0;
        Residual[2] = std::exp(x2) - x0;
        // The scales 1, 2 and 3 differ, so a scale stored in the wrong row would show.
        for (int k = 0; k < 3; ++k) ResidualScale[k] = k + 1.0;
        return 0;
    }

    std::string GetTitle() const override { return "TEST\tTOY COMPONENT WITH THREE EQUATIONS"; }

    // d residual e / d x v
    double Analytic(int e, int v) const
    {
        // Evaluated at the values the variables hold now. After GetPartialsBase the result is
        // still that of the base point, because the perturbed values have been put back.
        const double x0 = vars_[0].Value, x1 = vars_[1].Value, x2 = vars_[2].Value;
        const double J[3][3] = {{2.0 * x0, 1.0, 0.0}, {x1 * x2, x0 * x2, x0 * x1}, {-1.0, 0.0, std::exp(x2)}};
        return J[e][v];
    }

    void MakeNeverReduced() { NeverReduced = true; }
    const std::vector<double>& Residuals() const { return Residual; }

    std::array<SolvVariable, 5> vars_;
    std::array<Parameter, 4> params_;
    std::array<SolvVariable, 2> reduced_;
    int calls = 0;
    bool failResiduals = false;
};

class Component001Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file is named and printing switched on before the component gets the log, so that
        // even the first row it reports can be counted by Rows.
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        toy.SetErrLog(&log);
    }

    // Reads a P or V row the way the system-file reader does: the row
    // letter and the index split at blanks too, the rest by the component.
    int Row(const std::string& row, bool* report = nullptr)
    {
        // A blank separates only the first three tokens. In "P 3 d\tIn pressure" it splits off P,
        // 3 and d, while the key that follows keeps its blank because the component reads on with
        // its own separators.
        TokenReader tokens(row);
        const std::string_view leading = ",;\t!\n: ";
        std::string letter, indexText, kind;
        EXPECT_TRUE(tokens.Next(letter, leading));
        EXPECT_TRUE(tokens.Next(indexText, leading));
        EXPECT_TRUE(tokens.Next(kind, leading));
        // A failed EXPECT does not leave the helper: an index that can't be parsed is reported as
        // a test failure, and the row still goes on with whatever index holds.
        int index = 0;
        EXPECT_TRUE(ParseInt(indexText, index));
        bool wanted = false;
        // Any letter other than P is treated as a variable row. Parameter rows never touch the
        // wanted flag, so for them the report is false.
        const int status = letter == "P" ? toy.SetParameter(kind, index, tokens)
                                         : toy.SetSolvVariable(kind, index, tokens, wanted);
        if (report != nullptr) *report = wanted;
        return status;
    }

    // Rows of the log whose description is `message`.
    int Rows(const std::string& message)
    {
        // The log is closed first so that its rows are in the file before it is read. Rows
        // reported afterwards are added to the same file, so counts grow over a test unless the
        // file is removed.
        log.Close();
        const std::string text = miratest::ReadFile("SysErrLog.htm");
        // The whole cell has to match, so a message that merely contains the text, or a method
        // name that begins with it, is not counted.
        const std::string cell = "<TD>" + message + "</TD>";
        int n = 0;
        for (std::size_t at = text.find(cell); at != std::string::npos; at = text.find(cell, at + 1)) ++n;
        return n;
    }

    // Members are built in this order and destroyed in reverse. The directory therefore encloses
    // the whole life of the log, whose file name is relative, and the component goes before the
    // log it points to.
    miratest::ScopedWorkDir dir;
    ErrLog log;
    ToyComponent toy;
};

TEST_F(Component001Test, ConstructionValues)
{
    EXPECT_EQ(toy.GetTypeID(), 77);
    EXPECT_EQ(toy.GetSolvVariableCount(), 5);
    EXPECT_EQ(toy.GetParameterCount(), 4);
    EXPECT_EQ(toy.GetReducedVariableCount(), 2);
    EXPECT_EQ(toy.GetResidualCount(), 3);
    EXPECT_EQ(toy.GetName(), "NNN");
    EXPECT_EQ(toy.GetFolder(), "NNN");
    EXPECT_EQ(toy.GetSubstanceName(0), "NNN");
    EXPECT_EQ(toy.GetTemplateNumber(), 10001);
    EXPECT_EQ(toy.GetSubstanceCode(0), -1);
    EXPECT_EQ(toy.GetSubstanceCode(1), -1);
    EXPECT_TRUE(toy.IsActive());
    EXPECT_FALSE(toy.IsLinked());
    EXPECT_TRUE(toy.IsReducible());
    EXPECT_FALSE(toy.IsReducedMode());
    EXPECT_FALSE(toy.IsGroup());
    EXPECT_TRUE(toy.GetCommit());
    EXPECT_EQ(toy.GetRunning(), 1);
    EXPECT_EQ(toy.GetFluidObject(0), nullptr);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(toy.GetResidual(k), 0.0);
        EXPECT_EQ(toy.GetResidualScale(k), 1.0);
    }
    // Starting from 0 shows that the refused call still writes its outputs: m comes back as -1,
    // not unchanged.
    int m = 0, p = 0, t = 0, x = 0;
    EXPECT_EQ(toy.GetInPortIDs(0, m, p, t, x), -1);
    EXPECT_EQ(m, -1);
    EXPECT_EQ(toy.GetHinID(0), -1);
    TokenReader none("");
    EXPECT_EQ(toy.ReadRecord("text", 0, none), -1);
}

TEST_F(Component001Test, ParameterRowsConvertIntoTheInternalUnit)
{
    EXPECT_EQ(Row("P\t0\td\tTEMP\t33\t75.5"), 0);  // already F
    EXPECT_EQ(toy.params_[0].Value, 75.5);
    // The integer copy is cut, not rounded: 75.5 gives 75. It is filled from a real value only
    // while unset, which is why the next two rows leave it alone.
    EXPECT_EQ(toy.params_[0].IntValue, 75);  // was unset
    EXPECT_EQ(Row("P\t0\td\tTEMP\t32\t0"), 0);  // 0 C
    EXPECT_NEAR(toy.params_[0].Value, 32.0, 1e-12);
    EXPECT_EQ(toy.params_[0].InputUnit.Code, 32);
    EXPECT_EQ(toy.params_[0].IntValue, 75);  // set once only
    EXPECT_EQ(Row("P\t0\td\tTEMP\t0\t100"), 0);  // 0 keeps the input unit (C)
    // The unit remembered from the row before applies: 100 C times 1.8 plus 32 is 212 F.
    EXPECT_NEAR(toy.params_[0].Value, 212.0, 1e-12);

    // Key with a blank, kPa value and bounds, Windows line end. The key
    // differs from the class's: the record keeps its own (a warning row
    // says so) and takes the rest of the row.
    EXPECT_EQ(Row("P 3 d\tIn pressure\t4\t101.325\t0\t689.4757293168363\r\n"), 0);
    EXPECT_EQ(toy.params_[3].Key, "PRES");
    // The value and both bounds go through the same conversion: 101.325 / 6.894757 is 14.69595
    // psia, and 689.4757 kPa becomes the upper bound of 100.
    EXPECT_NEAR(toy.params_[3].Value, 14.69595, 1e-5);
    EXPECT_EQ(toy.params_[3].Lower, 0.0);
    EXPECT_NEAR(toy.params_[3].Upper, 100.0, 1e-12);

    EXPECT_EQ(Row("P\t1\ti\tN\t0\t7"), 0);
    EXPECT_EQ(toy.params_[1].IntValue, 7);
    // The mirror image of the real parameter: an integer row fills Value only the first time, so
    // the 9 of the next row reaches IntValue alone.
    EXPECT_EQ(toy.params_[1].Value, 7.0);  // was unset
    EXPECT_EQ(Row("P\t1\ti\tN\t0\t9"), 0);
    EXPECT_EQ(toy.params_[1].IntValue, 9);
    EXPECT_EQ(toy.params_[1].Value, 7.0);  // no longer unset

    EXPECT_EQ(Row("P\t2\ts\tFILE\t0\tmaps/comp 1.txt\t5\t6"), 0);
    // The text of a string parameter replaces its description, blanks included; the trailing 5 and
    // 6 are dropped.
    EXPECT_EQ(toy.params_[2].Description, "maps/comp 1.txt");
    EXPECT_EQ(toy.params_[2].Kind, 's');
    EXPECT_EQ(toy.params_[2].Lower, -999999.0);  // strings take no bounds
    EXPECT_EQ(Rows("Error!"), 0);
}

TEST_F(Component001Test, IncompleteOrWrongParameterRows)
{
    // The first four rows carry a placeholder key, which is accepted in any case and without a
    // value or even a known kind. The match is on the whole key: DummyX is an ordinary key, so its
    // missing value is an error.
    const struct {
        const char* row;
        int status;
        const char* message;
    } cases[] = {
        {"P\t0\td\tDummy", 0, nullptr},
        {"P\t0\td\tdummy\t0", 0, nullptr},
        {"P\t0\ti\tDUMMY", 0, nullptr},
        {"P\t0\tq\tDeprecated\t0", 0, nullptr},
        {"P\t0\td", -1, "not complete record"},
        {"P\t0\td\tTEMP", -1, "not complete record"},
        {"P\t0\td\tTEMP\t33", -1, "not complete record"},
        {"P\t0\td\tDummyX\t33", -1, "not complete record"},
        {"P\t0\tx\tTEMP\t33\t5", -1, "no such a type"},
        {"P\t0\td\tTEMP\tF\t5", -1, "wrong unit"},
        {"P\t0\td\tTEMP\t33\tnan", -1, "wrong value"},
        {"P\t0\td\tTEMP\t33\t5\tlow", -1, "wrong value"},
        {"P\t4\td\tTEMP\t33\t5", -1, "wrong ID"},
        {"P\t-1\td\tTEMP\t33\t5", -1, "wrong ID"},
    };
    for (const auto& c : cases) {
        // Each row gets a log of its own. The file is closed before it is removed, and Reset
        // clears ErrFlag; otherwise the counts and the flag of an earlier row would carry over
        // into the next case.
        log.Close();
        std::filesystem::remove("SysErrLog.htm");
        log.Reset();
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        EXPECT_EQ(Row(c.row), c.status) << c.row;
        if (c.message != nullptr) {
            EXPECT_EQ(Rows(c.message), 1) << c.row;
            EXPECT_EQ(log.ErrFlag, 1) << c.row;
        } else {
            EXPECT_EQ(Rows("Error!"), 0) << c.row;
        }
    }
}

TEST_F(Component001Test, ForeignUnitCodeIsTakenWithAWarning)
{
    EXPECT_EQ(Row("P\t3\td\tPRES\t33\t20"), 0);  // F for a pressure: acts as kPa
    EXPECT_EQ(toy.params_[3].InputUnit.Code, 33);
    // The 20 is divided by 6.894757 and stored as about 2.90 psia, although the record remembers
    // the foreign code 33. A warning row leaves ErrFlag at 0.
    EXPECT_NEAR(toy.params_[3].Value, 20.0 / 6.894757293168363, 1e-12);
    EXPECT_EQ(log.ErrFlag, 0);
    EXPECT_EQ(Rows("unit code 33 is no unit of PRES"), 1);
}

TEST_F(Component001Test, VariableRows)
{
    bool report = true;
    // 't' without a value fixes the variable at its constructed value.
    EXPECT_EQ(Row("V\t0\tt\tX0\t0\tn", &report), 0);
    // The report flag comes from the n or y column, independently of whether the row carries a
    // value.
    EXPECT_FALSE(report);
    EXPECT_TRUE(toy.vars_[0].Fixed);
    EXPECT_EQ(toy.vars_[0].Value, -99999.0);
    EXPECT_EQ(toy.vars_[0].Kind, 't');

    // 'r' with a value twice: the first is guess and value, the second is ignored.
    EXPECT_EQ(Row("V\t1\tr\tX1\t0\ty\t10", &report), 0);
    EXPECT_TRUE(report);
    EXPECT_EQ(toy.vars_[1].Value, 10.0);
    EXPECT_EQ(toy.vars_[1].Guess, 10.0);
    EXPECT_TRUE(toy.vars_[1].Remembered);
    EXPECT_EQ(toy.vars_[1].RememberedGuess, 10.0);
    EXPECT_EQ(Row("V\t1\tr\tX1\t0\tY\t20", &report), 0);
    // Only the value of a repeated row is ignored. Its report column is still read, and a capital
    // Y counts as y.
    EXPECT_TRUE(report);
    EXPECT_EQ(toy.vars_[1].Value, 10.0);

    // 'i' fixes only with a value; a fixed value is not clamped.
    EXPECT_EQ(Row("V\t2\ti\tX2\t0\tn"), 0);
    // Without a value the variable stays free, unlike kind t above. With one it is fixed at 500,
    // although its upper bound is 100.
    EXPECT_FALSE(toy.vars_[2].Fixed);
    EXPECT_EQ(Row("V\t2\tI\tX2\t0\tn\t500"), 0);
    EXPECT_TRUE(toy.vars_[2].Fixed);
    EXPECT_EQ(toy.vars_[2].Value, 500.0);

    // C into an F variable, with bounds; the guess is clamped by the bounds
    // in force before the row's own.
    EXPECT_EQ(Row("V\t3\tg\tTOUT\t32\tn\t300\t0\t100"), 0);
    EXPECT_NEAR(toy.vars_[3].Value, 500.0, 1e-12);  // 572 F clamped to 500
    // The row's bounds of 0 and 100 C are converted and set after the guess was clamped, so the
    // value of 500 now lies above the new upper bound of 212.
    EXPECT_NEAR(toy.vars_[3].Lower, 32.0, 1e-12);
    EXPECT_NEAR(toy.vars_[3].Upper, 212.0, 1e-12);
    EXPECT_EQ(toy.vars_[3].Kind, 'g');

    EXPECT_EQ(Row("V\t4\tO\tQ\t0\tn"), 0);
    EXPECT_EQ(toy.vars_[4].Kind, 'o');
    EXPECT_EQ(Rows("Error!"), 0);

    // The y or n column is required even for an output; a row that ends before it is incomplete,
    // as is one that ends after the kind.
    EXPECT_EQ(Row("V\t4\to\tQ\t0"), -1);
    EXPECT_EQ(Row("V\t4\to"), -1);
    EXPECT_EQ(Rows("not complete record"), 2);
    EXPECT_EQ(Row("V\t5\tr\tQ\t0\tn"), -1);
    EXPECT_EQ(Rows("wrong ID"), 1);
    EXPECT_EQ(Row("V\t1\tr\tX1\t0\tn\tten"), -1);
    EXPECT_EQ(Rows("wrong value"), 1);
}

TEST_F(Component001Test, WrongIdsGiveTheSpareRecordAndOneRowEach)
{
    bool ok = true;
    // A wrong index still returns a usable reference, so the caller has to look at ok and not at
    // the record. The key NNN marks the spare.
    SolvVariable& spare = toy.GetSolvVariable(-1, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(spare.Key, "NNN");
    EXPECT_EQ(Rows("wrong ID"), 1);
    EXPECT_EQ(Rows("Component001::GetSolvVariable"), 1);
    EXPECT_EQ(log.ErrFlag, 1);

    SolvVariable& good = toy.GetSolvVariable(4, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(&good, &toy.vars_[4]);

    EXPECT_EQ(toy.GetReducedVariable(2, ok).Key, "NNN");
    EXPECT_FALSE(ok);
    EXPECT_EQ(&toy.GetReducedVariable(1, ok), &toy.reduced_[1]);
    EXPECT_TRUE(ok);
    EXPECT_EQ(toy.GetParameter(4, ok).Key, "NNN");
    EXPECT_FALSE(ok);
    EXPECT_EQ(toy.GivSolvingVariable(1.0, 5), -1);
    EXPECT_EQ(toy.InitializeSolvVariable(-3, 1.0, 0.0, 1, 2.0, 1), -1);
    EXPECT_EQ(toy.InitializeReducedVariableBase(2, 1.0, 0.0, 1, 2.0, 1), -1);
    // Unlike the Base method, this one accepts any index: a reduced variable that does not exist
    // is passed over with 0 and without a log row.
    EXPECT_EQ(toy.InitializeReducedVariable(1000, 1.0, 0.0, 1, 2.0, 1), 0);  // nothing to set
    // One row each from GetSolvVariable, GetReducedVariable, GetParameter, GivSolvingVariable,
    // InitializeSolvVariable and InitializeReducedVariableBase.
    EXPECT_EQ(Rows("wrong ID"), 6);
    for (const char* where : {"Component001::GetReducedVariable", "Component001::GetParameter",
                              "Component001::GivSolvingVariable", "Component001::InitializeSolvVariable",
                              "Component001::InitializeReducedVariableBase"})
        EXPECT_EQ(Rows(where), 1) << where;
}

TEST_F(Component001Test, GivingAndInitialisingValues)
{
    EXPECT_EQ(toy.GivSolvingVariable(3.5, 0), 0);
    EXPECT_TRUE(toy.vars_[0].Fixed);
    EXPECT_EQ(toy.vars_[0].Value, 3.5);

    // The arguments after the value are the lower bound and its flag, then the upper bound and its
    // flag. The 150 is clamped to the old upper bound of 100 first; then -5 is taken, and 50 is
    // ignored because its flag is 0.
    EXPECT_EQ(toy.InitializeSolvVariable(1, 150.0, -5.0, 1, 50.0, 0), 0);
    EXPECT_EQ(toy.vars_[1].Value, 100.0);  // clamped by the bounds in force
    EXPECT_EQ(toy.vars_[1].Lower, -5.0);
    EXPECT_EQ(toy.vars_[1].Upper, 100.0);  // its flag is 0
    EXPECT_TRUE(toy.vars_[1].Initialized);

    // A fixed variable keeps its value.
    EXPECT_EQ(toy.InitializeSolvVariable(0, 1.0, 0.0, 0, 0.0, 0), 0);
    EXPECT_EQ(toy.vars_[0].Value, 3.5);

    EXPECT_EQ(toy.InitializeReducedVariable(1, 0.25, 0.0, 1, 1.0, 1), 0);
    EXPECT_EQ(toy.reduced_[1].Value, 0.25);
    EXPECT_EQ(toy.reduced_[1].Upper, 1.0);
}

TEST_F(Component001Test, NumbersFreeVariablesOnlyOnce)
{
    // Fixed and connected variables get no unknown of their own, so these two must be marked
    // before numbering. From 5 on, X0 takes 5 and TOUT takes 6, leaving the counter at 7.
    toy.vars_[1].SetFixed(true);
    toy.vars_[2].SetConnected(true);
    int counter = 5;
    EXPECT_EQ(toy.AssignSolvingIDs(counter), 2);  // X0 and TOUT; Q is an output
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(toy.vars_[0].FullIndex, 5);
    EXPECT_EQ(toy.vars_[0].CurrentIndex, 5);
    EXPECT_EQ(toy.vars_[1].FullIndex, -1);
    EXPECT_EQ(toy.vars_[2].FullIndex, -1);
    EXPECT_EQ(toy.vars_[3].FullIndex, 6);
    EXPECT_EQ(toy.vars_[4].FullIndex, -1);
    // Variables that already have an index are skipped, so a second call can't shift the numbers
    // other components have received.
    EXPECT_EQ(toy.AssignSolvingIDs(counter), 0);
    EXPECT_EQ(counter, 7);

    // Reduced numbering: the computed output TOUT is computed, not solved.
    toy.vars_[3].SetFixed(true);
    int reduced = 0;
    EXPECT_EQ(toy.AssignReducedIDs(reduced), 1);
    EXPECT_EQ(reduced, 1);
    EXPECT_EQ(toy.vars_[0].ReducedIndex, 0);
    EXPECT_TRUE(toy.vars_[2].ReducedConnected);
    EXPECT_EQ(toy.vars_[2].ReducedIndex, -1);
    EXPECT_TRUE(toy.vars_[3].ReducedComputed);
    EXPECT_EQ(toy.vars_[3].ReducedIndex, -1);
    EXPECT_EQ(toy.GetFixedOutputCount(), 1);  // TOUT: computed and fixed

    // The switch only selects which of the two stored indices is current. X0 goes from 5 to 0 and
    // back, while TOUT has no reduced index and becomes -1 in between.
    toy.SetReducedMode(1);
    EXPECT_TRUE(toy.IsReducedMode());
    EXPECT_EQ(toy.vars_[0].CurrentIndex, 0);
    EXPECT_EQ(toy.vars_[3].CurrentIndex, -1);
    toy.SetReducedMode(0);
    EXPECT_FALSE(toy.IsReducedMode());
    EXPECT_EQ(toy.vars_[0].CurrentIndex, 5);
    EXPECT_EQ(toy.vars_[3].CurrentIndex, 6);
}

TEST_F(Component001Test, ComponentWithoutReducedFormNumbersItsOutputs)
{
    toy.MakeNeverReduced();
    EXPECT_FALSE(toy.IsReducible());
    int reduced = 0;
    EXPECT_EQ(toy.AssignReducedIDs(reduced), 4);  // X0, X1, X2 and TOUT
    EXPECT_FALSE(toy.vars_[3].ReducedComputed);
    // The component refuses the mode but not the numbering: its current indices still change to
    // the reduced ones, so it can take part with its full equations. TOUT, the fourth free
    // variable, gets 3.
    toy.SetReducedMode(1);
    EXPECT_FALSE(toy.IsReducedMode());
    EXPECT_EQ(toy.vars_[3].CurrentIndex, 3);
}

TEST_F(Component001Test, StampIdsMarksEveryRecord)
{
    toy.StampIDs(12);
    EXPECT_EQ(toy.GetComponentIndex(), 12);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(toy.vars_[i].Owner, 12);
        EXPECT_EQ(toy.vars_[i].RecordIndex, i);
        // The kind tells the three record tables apart where their indices overlap: 0 for
        // parameters, 1 for solving variables, 2 for reduced ones.
        EXPECT_EQ(toy.vars_[i].RecordKind, 1);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(toy.params_[i].Owner, 12);
        EXPECT_EQ(toy.params_[i].RecordIndex, i);
        EXPECT_EQ(toy.params_[i].RecordKind, 0);
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(toy.reduced_[i].RecordKind, 2);
}

TEST_F(Component001Test, TemplatesListEveryRecordFromTheFirstOn)
{
    std::ostringstream p;
    // The second argument is the first record to list, not a count: 2 of 4 parameters gives
    // records 2 and 3.
    toy.PrintParameterTemplate(p, 2);
    EXPECT_EQ(p.str(),
              "P\t2\ts\tFILE\t0\t\t\t\t\t!\tmap file [-]\n"
              "P\t3\td\tPRES\t0\t\t\t\t\t!\tpressure [psia]\n");
    std::ostringstream v;
    toy.PrintVariableTemplate(v, 3);
    EXPECT_EQ(v.str(),
              "V\t3\tr\tTOUT\t0\tn\t\t\t\t!\toutlet temperature [F]\n"
              "V\t4\to\tQ\t0\tn\t\t\t\t!\theat rate [Btu/h]\n");
    int first = 7;
    // The base class has no records of its own to print; it reports -1 and sets the caller's start
    // index from 7 to 0.
    EXPECT_EQ(toy.PrintRecords(p, first), -1);
    EXPECT_EQ(first, 0);

    // The system file reads a row up to its '!': a template row has no
    // value, which only Dummy rows may omit.
    std::ostringstream one;
    toy.PrintParameterTemplate(one, 0);
    // Everything from the mark on is comment, so only the letter, index, kind, key and unit
    // remain; the empty columns between the tabs yield no token.
    const std::string row = one.str().substr(0, one.str().find('!'));
    EXPECT_EQ(Row(row), -1);
    EXPECT_EQ(Rows("not complete record"), 1);
    EXPECT_EQ(toy.params_[0].Key, "TEMP");
}

TEST_F(Component001Test, ResidualsPushedWithTheirScales)
{
    toy.vars_[0].Value = 1.0;
    toy.vars_[1].Value = 2.0;
    toy.vars_[2].Value = 0.0;
    ResidualVector r;
    r.Allocate(5);
    // Row 0 is left to another component. At x = (1, 2, 0) the residuals are 1 + 2 - 3 = 0, 0 - 2
    // = -2 and 1 - 1 = 0; they go into rows 1 to 3, and the row index ends at 4.
    r.SetRow(1);
    EXPECT_EQ(toy.GetResiduals(r), 0);
    EXPECT_EQ(r.GetRow(), 4);
    EXPECT_EQ(r.GetResidual(1), 0.0);
    EXPECT_EQ(r.GetResidual(2), -2.0);
    EXPECT_EQ(r.GetResidual(3), 0.0);
    EXPECT_EQ(r.GetScale(3), 3.0);

    toy.failResiduals = true;
    r.SetRow(0);
    EXPECT_EQ(toy.GetResiduals(r), -1);
    // A failed evaluation pushes nothing, so the row index has not moved.
    EXPECT_EQ(r.GetRow(), 0);

    toy.ResetResiduals();
    EXPECT_EQ(toy.GetResidual(2), 0.0);
    EXPECT_EQ(toy.GetResidualScale(2), 1.0);
}

TEST_F(Component001Test, LetSolvVariablesTakesOnlyFreeNumberedVariables)
{
    int counter = 0;
    toy.AssignSolvingIDs(counter);  // X0..X2 -> 0..2, TOUT -> 3
    // Fixing after numbering leaves X1 with index 1, yet the 2.0 waiting there is not taken and X1
    // keeps -4.
    toy.vars_[1].SetFixed(true);
    toy.vars_[1].Value = -4.0;
    double x[] = {1.0, 2.0, 3.0, 4.0};
    EXPECT_EQ(toy.LetSolvVariables(x), 0);
    EXPECT_EQ(toy.vars_[0].Value, 1.0);
    EXPECT_EQ(toy.vars_[1].Value, -4.0);
    EXPECT_EQ(toy.vars_[2].Value, 3.0);
    EXPECT_EQ(toy.vars_[3].Value, 4.0);

    // A vector too short for the numbering is an error, not a read past its end.
    EXPECT_EQ(toy.LetSolvVariables(std::span<double>(x, 3)), -1);
    // TOUT has index 3, one past the end of a vector of three.
    EXPECT_EQ(Rows("Component001::LetSolvVariables"), 1);

    // The reduced call goes by the reduced index, so X2 takes y[1], which is 8, and not the
    // element of its full index 2.
    toy.vars_[2].SetReducedIndex(1);
    double y[] = {9.0, 8.0};
    EXPECT_EQ(toy.LetReducedVariables(y), 0);
    EXPECT_EQ(toy.vars_[2].Value, 8.0);
}

// Forward differences against the analytic Jacobian: the component's three
// rows start at row 1, its unknowns are numbered from column 1.
class GetPartialsBaseTest : public Component001Test {
protected:
    void SetValues()
    {
        toy.vars_[0].Value = 1.3;
        toy.vars_[1].Value = 0.7;
        toy.vars_[2].Value = 0.4;
        // Has to happen before Prepare numbers the variables; a free TOUT would receive a column
        // of its own.
        toy.vars_[3].SetFixed(true);  // TOUT plays no part here
    }
    void Prepare()
    {
        // Starting at 1 keeps column 0 for another component, so X0 to X2 take columns 1 to 3 of
        // the 5 by 5 matrix.
        int counter = 1;
        toy.AssignSolvingIDs(counter);
        J.Allocate(5);
        for (int i = 0; i < 25; ++i) J.Data()[i] = 7.0;  // marks untouched elements
        J.NextEquation();                               // one equation of another component
        // The differences are taken against these base residuals, which GetPartialsBase does not
        // compute itself. The assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(toy.CalcResiduals(), 0);
    }
    PartialMatrix J;
};

TEST_F(GetPartialsBaseTest, MatchesTheAnalyticJacobian)
{
    SetValues();
    Prepare();
    const double before[3] = {toy.vars_[0].Value, toy.vars_[1].Value, toy.vars_[2].Value};
    EXPECT_EQ(toy.GetPartialsBase(J), 0);
    EXPECT_EQ(J.GetRow(), 4);
    for (int v = 0; v < 3; ++v) {
        const int column = toy.vars_[v].CurrentIndex;
        ASSERT_EQ(column, v + 1);
        // A forward difference of x0 squared is off by the step itself, so a step of 1e-7 stays
        // well within the tolerance of 1e-6.
        for (int e = 0; e < 3; ++e) EXPECT_NEAR(J.GetPartial(e + 1, column), toy.Analytic(e, v), 1e-6) << e << v;
        EXPECT_EQ(J.GetPartial(0, column), 7.0);  // the other component's row
        EXPECT_EQ(J.GetPartial(4, column), 7.0);
        // The values are back exactly.
        EXPECT_EQ(toy.vars_[v].Value, before[v]);
    }
    // One evaluation in Prepare and one per column; restoring a value costs none.
    EXPECT_EQ(toy.calls, 1 + 3);
}

TEST_F(GetPartialsBaseTest, FixedLastVariableStillLeavesTheIndexAfterTheRows)
{
    SetValues();
    toy.vars_[2].SetFixed(true);
    Prepare();
    EXPECT_EQ(toy.GetPartialsBase(J), 0);
    // The row index has to pass all three equations even when the last variable adds no column;
    // otherwise the next component would write over these rows.
    EXPECT_EQ(J.GetRow(), 4);
    for (int e = 0; e < 3; ++e) {
        EXPECT_NEAR(J.GetPartial(e + 1, 1), toy.Analytic(e, 0), 1e-6);
        EXPECT_NEAR(J.GetPartial(e + 1, 2), toy.Analytic(e, 1), 1e-6);
        EXPECT_EQ(J.GetPartial(e + 1, 3), 7.0);  // no column for the fixed one
    }
}

TEST_F(GetPartialsBaseTest, NoSolvedVariableLeavesTheRowsAsTheyAre)
{
    SetValues();
    for (int v = 0; v < 3; ++v) toy.vars_[v].SetFixed(true);
    Prepare();
    EXPECT_EQ(toy.GetPartialsBase(J), 0);
    // The rows are passed without a single evaluation being needed for a column, so the next
    // component still starts at row 4.
    EXPECT_EQ(J.GetRow(), 4);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(J.Data()[i], 7.0);
}

TEST_F(GetPartialsBaseTest, ZeroStepDeclarationStillGivesAFiniteColumn)
{
    SetValues();
    toy.vars_[1].SetBounds(false, -100.0, 100.0, 0.0);  // refused: the step in force stays
    Prepare();
    EXPECT_EQ(toy.GetPartialsBase(J), 0);
    // Dividing by a step of zero would give an infinite or undefined column. The refused
    // declaration leaves the constructor's 1e-7 in force, so column 2 stays as accurate as before.
    EXPECT_EQ(toy.vars_[1].GetStep(), 1e-7);
    for (int e = 0; e < 3; ++e) EXPECT_NEAR(J.GetPartial(e + 1, 2), toy.Analytic(e, 1), 1e-6);
}

TEST_F(GetPartialsBaseTest, TinyValuesSurviveThePerturbation)
{
    SetValues();
    toy.vars_[2].Value = 1e-20;  // (x + h) - h would give 0
    Prepare();
    EXPECT_EQ(toy.GetPartialsBase(J), 0);
    // The comparison is exact, so the old value has to come back from a saved copy; adding and
    // then subtracting a step can lose the low digits of so small a number.
    EXPECT_EQ(toy.vars_[2].Value, 1e-20);
}

TEST_F(GetPartialsBaseTest, FailingResidualsAreReportedAsMistaken)
{
    SetValues();
    Prepare();
    // Set only after Prepare, which needs one successful evaluation for the base residuals.
    toy.failResiduals = true;
    // The status sums -1 for each of the three columns, but the log gets a single row for the
    // whole call, and the row index still moves past the equations.
    EXPECT_EQ(toy.GetPartialsBase(J), -3);  // one failure per column
    EXPECT_EQ(J.GetRow(), 4);
    EXPECT_EQ(Rows("mistaken"), 1);
    EXPECT_EQ(log.ErrFlag, 1);
}

TEST_F(Component001Test, SettersAndGetters)
{
    RunToken token;
    toy.SetRunToken(&token);
    EXPECT_EQ(toy.GetRunToken(), &token);
    toy.SetName("Condenser");
    toy.SetFolder("/opt/tavo");
    toy.SetSubstanceName0("R410A");
    toy.SetSubstanceName1("WATER");
    EXPECT_EQ(toy.GetName(), "Condenser");
    EXPECT_EQ(toy.GetFolder(), "/opt/tavo");
    EXPECT_EQ(toy.GetSubstanceName(0), "R410A");
    EXPECT_EQ(toy.GetSubstanceName(1), "WATER");
    toy.SetActive(false);
    toy.SetLinked(true);
    EXPECT_FALSE(toy.IsActive());
    EXPECT_TRUE(toy.IsLinked());
    toy.MarkStepped();
    EXPECT_TRUE(toy.IsStepped());
    toy.ClearUpdateCounter();
    EXPECT_EQ(toy.GetUpdateCounter(), 0);
    // The casts only supply distinct addresses to compare; neither object is a property object, so
    // nothing may be called through these pointers. The call for side 2 is ignored and leaves
    // sides 0 and 1 as they were.
    toy.SetFluidObject(reinterpret_cast<RefrPropBase001*>(&token), 1);
    toy.SetFluidObject(reinterpret_cast<RefrPropBase001*>(&toy), 2);  // no side 2
    EXPECT_EQ(toy.GetFluidObject(1), reinterpret_cast<RefrPropBase001*>(&token));
    EXPECT_EQ(toy.GetFluidObject(0), nullptr);
    EXPECT_EQ(toy.GetFluidObject(2), nullptr);

    // Without a log of its own the component writes to HXErrLog.
    ToyComponent orphan;
    bool ok = true;
    // Index 9 is outside the four parameters, so the error has to go somewhere: the shared log
    // takes it, and the fixture's own log keeps its flag at 0.
    orphan.GetParameter(9, ok);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_EQ(log.ErrFlag, 0);
}

}  // namespace
