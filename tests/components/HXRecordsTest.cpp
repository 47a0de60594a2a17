// The records of the seven exchanger types, in registration order, against
// one table transcribed from their record descriptions: what system files
// address by index and templates print. Derived types define records of
// their base again by position; the table lists each record for every type
// that carries it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "network/ComponentFactory.h"

namespace {

// What one exchanger type must report straight after construction. Both tests use these rows: the
// first compares them field by field, the second adds up Parameters and Variables to learn how
// many records the record table has to cover.
struct ClassRow {
    int Type;
    const char* Title;
    // Reduced variables are counted apart from Variables: type 13 has 21 variables and 2 reduced
    // ones, and only the 21 need rows in the record table. Equations is the number of residual
    // rows.
    int Parameters, Variables, Reduced, Equations;
    bool Reducible;  // false: takes part in the reduced model through its rows only
};

// Within the effectiveness family the variable count follows the indices in the record table: type
// 11 ends at index 18 (19 variables), type 13 adds UA and NTU (21), type 25 two weight ratios more
// (23), and type 86 puts five records of its own after NTU (26). Titles are compared as they
// stand, tabs included; type 51 is the one without the leading HEX and tab.
const ClassRow kClasses[] = {
    {11, "HEX\tSimple Effectiveness HX model, side 0 -twophase, side 1- single phase, EI units", 6, 19, 0, 10, true},
    {12, "HEX\tNTU-Eeffectiveness mode with two-phase at one side", 0, 5, 0, 2, true},
    {13, "HEX\tEffectiveness HX model with reduction procedure; side 0 -reference side; side 1- Cmin side, EI units",
     6, 21, 2, 9, true},
    {25,
     "HEX\tEffectiveness HX model with reduction procedure; side 0 -reference side; side 1- Cmin side; EI units; two "
     "side weight concen must be input variables",
     4, 23, 2, 9, true},
    {51, "Simple Effectiveness Heat Exchanger", 2, 8, 1, 2, false},
    {57, "HEX\tAVERAGE TEMPERATURE DIFFERENCE OR LMTD MODEL", 1, 7, 0, 1, false},
    {86, "HEX\tEffectiveness HX model w pressure drop; side 0 -reference side; side 1- Cmin side", 10, 26, 2, 12,
     true},
};

// Stands for an open end of a variable's range, as the upper bound or, negated, as the lower one.
constexpr double kBig = 1e20;
// Expected in the floating-point value of a parameter that holds an integer (kind 'i'). The
// opposite case, a 'd' parameter, shows -995 in its integer value.
constexpr double kUnset = -99999.0;
// A NaN compares unequal even to itself, so the test has to recognise this marker with std::isnan
// and not with ==.
const double kAny = std::nan("");  // value not checked
constexpr int kNone = -1;           // no unit: {0, 0, -1}

// One expected record, shared by the types listed in Types. Which columns count depends on Record:
// Out, Lower, Upper and Step are compared for variables only, Int for parameters only, so the
// entries in the unused columns are fillers.
struct RecordRow {
    std::vector<int> Types;
    char Record;  // 'P' parameter, 'V' variable
    // Position within the parameters or within the variables, which are numbered separately. The
    // same index can mean different records in different types: variable 21 is WEIGHTR0 in type 25
    // but TOUT0 in type 86.
    int Index;
    const char* Key;
    char Kind;
    int Unit;  // unit code, kNone for none
    bool Out;
    double Lower, Upper, Step;
    // Compared for parameters and variables alike unless it is kAny. For instance, UA of the types
    // with a reduction must start at 300.
    double Value;  // construction value (kAny: not checked)
    int Int;       // int value of a parameter (-995 unset)
    const char* Description;
};

// The four effectiveness types share parameters 0 to 3 and variables 0 to 13 and 15 to 18.
// Variable 14 needs two rows, because type 86 has TIN0 where the others have TSAT0.
const std::vector<int> kFamily = {11, 13, 25, 86};
// The family members that carry UA and NTU at 19 and 20. Type 51 has a reduced variable too but
// does not belong here, since its records are laid out differently.
const std::vector<int> kReduced = {13, 25, 86};
// Adjacent literals join into one string. It is matched exactly, so the double space in it is part
// of the expected text and must stay.
const char* const kFluids =
    "-1: refrigerant 0; -2: refrigerant 1; 0: air; 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: "
    "sodium  chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water mixture";

// The rows copy the type lists and kAny, so those must be defined above this table: objects of one
// source file are initialised in the order of their definitions. A row with several types stands
// for that many records; a kFamily row counts as four.
const RecordRow kRecords[] = {
    // The effectiveness family's parameters.
    {kFamily, 'P', 0, "Effect_Form", 'i', kNone, false, 0, 0, 0, kUnset, -995, "heat exchanger formulas, 0 = twophase"},
    {kFamily, 'P', 1, "SINGL_TWOSIDES", 'i', kNone, false, 0, 0, 0, kUnset, 0, "if not 0, both sides single-phase"},
    {kFamily, 'P', 2, "FLDID_0", 'i', kNone, false, 0, 0, 0, kUnset, 0, kFluids},
    {kFamily, 'P', 3, "FLDID_1", 'i', kNone, false, 0, 0, 0, kUnset, 0, kFluids},
    {{11, 13}, 'P', 4, "WEIGHTR0", 'd', kNone, false, 0, 0, 0, 0.0, -995, "mixture weight ratio at side 0"},
    {{11, 13}, 'P', 5, "WEIGHTR1", 'd', kNone, false, 0, 0, 0, 0.0, -995, "mixture weight ratio at side 1"},
    {{86}, 'P', 4, "DPref0", 'd', kNone, false, 0, 0, 0, 0.0, -995, "reference pressure drop at side 0 [psiD]"},
    {{86}, 'P', 5, "Mfref0", 'd', kNone, false, 0, 0, 0, 500.0, -995,
     "mass flow rate at reference pressure drop [lbm/hr] at side 0"},
    {{86}, 'P', 6, "DPref1", 'd', kNone, false, 0, 0, 0, 0.0, -995, "reference pressure drop at side 1 [psiD]"},
    {{86}, 'P', 7, "Mfref1", 'd', kNone, false, 0, 0, 0, 500.0, -995,
     "mass flow rate at reference pressure drop [lbm/hr] at side 1"},
    {{86}, 'P', 8, "N", 'd', kNone, false, 0, 0, 0, 2.0, -995,
     "exponential number of pressure drop as a function of mass flow rate"},
    {{86}, 'P', 9, "Nshell", 'd', kNone, false, 0, 0, 0, 1.0, -995,
     "number of shell passes in shell-&-tube heat exchanger"},
    // The effectiveness family's variables.
    {kFamily, 'V', 0, "HXEffect", 'g', kNone, false, 0, 10, 0.001, kAny, 0, "heat exchanger effectiveness"},
    {kFamily, 'V', 1, "Cp", 'g', 153, false, 0, 1e6, 0.1, kAny, 0, "single phase fluid specific heat, [Btu/lb/F]"},
    {kFamily, 'V', 2, "Mr0", 'r', 482, false, 0, kBig, 0.1, kAny, 0,
     "mass flow rate at larger two-phase side - side 0 [lbm/h]"},
    {kFamily, 'V', 3, "Mr1", 'r', 482, false, 0, kBig, 0.1, kAny, 0,
     "mass flow rate at single-phase side- side 1 [lbm/h]"},
    {kFamily, 'V', 4, "DP0", 'g', 3, false, 0, 10000, 0.1, kAny, 0, "DP at side 0 [pisd]"},
    {kFamily, 'V', 5, "DP1", 'g', 3, false, 0, 10000, 0.1, kAny, 0, "DP at side 1 [pisd]"},
    {kFamily, 'V', 6, "P0_IN", 'r', 1, true, 0, 100000, 0.1, kAny, 0, "entering pressure at side 0 [psia]"},
    {kFamily, 'V', 7, "P0_OUT", 'r', 1, false, 0, 100000, 0.1, kAny, 0, "exit pressure at side 0 [psia]"},
    {kFamily, 'V', 8, "P1_IN", 'r', 1, false, 0, 100000, 0.1, kAny, 0, "entering pressure at side 1 [psia]"},
    {kFamily, 'V', 9, "P1_OUT", 'r', 1, true, 0, 100000, 0.1, kAny, 0, "exit pressure at side 1 [psia]"},
    {kFamily, 'V', 10, "H0_IN", 'r', 124, false, -kBig, kBig, 0.1, kAny, 0, "entering enthalpy at side 0 [Btu/lbm]"},
    {kFamily, 'V', 11, "H0_OUT", 'r', 124, true, -kBig, kBig, 0.1, kAny, 0, "exit enthalpy at side 0 [Btu/lbm]"},
    {kFamily, 'V', 12, "H1_IN", 'r', 124, false, -kBig, kBig, 0.1, kAny, 0, "entering enthalpy at side 1 [Btu/lbm]"},
    {kFamily, 'V', 13, "H1_OUT", 'r', 124, true, -kBig, kBig, 0.1, kAny, 0, "exit enthalpy at side 1 [Btu/lbm]"},
    {{11, 13, 25}, 'V', 14, "TSAT0", 'g', 33, true, -1000, 2000, 0.1, kAny, 0, "saturation temperature at side 0 [F]"},
    {{86}, 'V', 14, "TIN0", 'g', 33, true, -1000, 2000, 0.1, kAny, 0, "entering temperature at side 0 [F]"},
    {kFamily, 'V', 15, "TIN1", 'g', 33, true, -1000, 2000, 0.1, kAny, 0, "entering fluid temperature at side 1 [F]"},
    {kFamily, 'V', 16, "TOUT1", 'g', 33, true, -1000, 2000, 0.1, kAny, 0, "exit fluid temperature at side 1 [F]"},
    {kFamily, 'V', 17, "TAPPROCH", 'r', 34, true, -1000, 1000, 0.1, kAny, 0,
     "temperature approach between Tsat0 and Tout1 [F]"},
    {kFamily, 'V', 18, "Q", 'r', 425, true, -kBig, kBig, 0.1, kAny, 0, "heat transfer rate [Btu/h]"},
    {kReduced, 'V', 19, "UA", 'r', kNone, false, 0, kBig, 0.1, 300.0, 0, "UA Btu/h/F"},
    {kReduced, 'V', 20, "NTU", 'o', kNone, false, 0, kBig, 0.1, kAny, 0, "Number of transfer units, [-]"},
    {{25}, 'V', 21, "WEIGHTR0", 'i', kNone, false, 0, 1, 0.001, kAny, 0, "mixture weight ratio at side 0"},
    {{25}, 'V', 22, "WEIGHTR1", 'i', kNone, false, 0, 1, 0.001, kAny, 0, "mixture weight ratio at side 1"},
    {{86}, 'V', 21, "TOUT0", 'r', 33, true, -1000, 2000, 0.1, kAny, 0, "exit temperature at side 0 [F]"},
    {{86}, 'V', 22, "TSUP0", 'o', 34, true, -1000, 2000, 0.1, kAny, 0, "exit superheat degree at side 0 [F]"},
    {{86}, 'V', 23, "TSUP1", 'o', 34, true, -1000, 2000, 0.1, kAny, 0, "exit superheat degree at side 1 [F]"},
    {{86}, 'V', 24, "WEIGHTR0", 'i', kNone, false, 0, 1, 0.001, -1.0, 0, "mixture weight ratio at side 0"},
    {{86}, 'V', 25, "WEIGHTR1", 'i', kNone, false, 0, 1, 0.001, -1.0, 0, "mixture weight ratio at side 1"},
    // ENTU001
    {{12}, 'V', 0, "UA", 'r', kNone, false, 0, kBig, 0.1, kAny, 0, "UA Btu/h/F"},
    {{12}, 'V', 1, "Mf", 'r', kNone, false, 0, kBig, 0.1, kAny, 0, "mass flow rate at single-phase side- side 1 [lbm/h]"},
    {{12}, 'V', 2, "Cp", 'r', kNone, false, 0, kBig, 0.1, kAny, 0, "single phase fluid specific heat, [Btu/lb/F]"},
    {{12}, 'V', 3, "NTU", 'r', kNone, true, 0, kBig, 0.1, kAny, 0, "Number of transfer units, [-]"},
    {{12}, 'V', 4, "Effect", 'r', kNone, true, 0, 10, 0.001, kAny, 0, "two-phase effectiveness, [-]"},
    // EffectHXSimple001
    {{51}, 'P', 0, "HXTYPE", 'i', kNone, false, 0, 0, 0, kUnset, -995, "type of heat exchanger, [-]"},
    {{51}, 'P', 1, "FLDID1", 'i', kNone, false, 0, 0, 0, kUnset, -995, kFluids},
    {{51}, 'V', 0, "EFFECT", 'g', kNone, false, 0, kBig, 0.1, kAny, 0, "heat transfer transfer effectiveness, [-]"},
    {{51}, 'V', 1, "TIN0", 'g', 33, false, -kBig, kBig, 0.1, kAny, 0, "max mr*Cp inlet temperature. [F]"},
    {{51}, 'V', 2, "Mf", 'g', 482, false, 0, kBig, 0.1, kAny, 0, "air mass flow rate  of cmin, [lbm/h]"},
    {{51}, 'V', 3, "Tin1", 'g', 33, false, -kBig, kBig, 0.1, kAny, 0, "inlet temperature of cmin flow. [F]"},
    {{51}, 'V', 4, "Humin", 'i', kNone, false, 0, 1, 0.1, kAny, 0, "inlet specific humidity [lb/lb] of cmin flow"},
    {{51}, 'V', 5, "Tout1", 'r', 33, false, -kBig, kBig, 0.1, kAny, 0, "outlet temperature of cmin flow. [F]"},
    {{51}, 'V', 6, "PRESS", 'i', 1, false, -kBig, kBig, 0.1, kAny, 0, "substance pressure of cmin flow [psia]"},
    {{51}, 'V', 7, "Q", 'r', 425, false, -kBig, kBig, 0.1, kAny, 0, "total heat transfer rate [Btu/h]"},
    // UAATD001
    {{57}, 'P', 0, "TYPE", 'i', kNone, false, 0, 0, 0, kUnset, -995,
     "correlation type: 0=arithmetic average DT; 1=log mean DT"},
    {{57}, 'V', 0, "UA", 'g', kNone, false, -kBig, kBig, 0.1, kAny, 0, "UA heat transfer unit, [Btu/h/R]"},
    {{57}, 'V', 1, "Q", 'r', 425, false, -kBig, kBig, 0.1, kAny, 0, "heat transfer rate, [Btu/h]"},
    {{57}, 'V', 2, "TcEND1", 'r', 33, false, -kBig, kBig, 0.1, kAny, 0, "temperature at end 1, cold side, [F]"},
    {{57}, 'V', 3, "TcEND2", 'r', 33, false, -kBig, kBig, 0.1, kAny, 0, "temperature at end 2, cold side, [F]"},
    {{57}, 'V', 4, "ThEND1", 'r', 33, false, -kBig, kBig, 0.1, kAny, 0, "temperature at end 1, hot side, [F]"},
    {{57}, 'V', 5, "ThEND2", 'r', 33, false, -kBig, kBig, 0.1, kAny, 0, "temperature at end 2, hot side, [F]"},
    {{57}, 'V', 6, "QFINAL", 'o', 425, false, -kBig, kBig, 0.1, kAny, 0,
     "final heat transfer rate after converged [Btu/h]"},
};

TEST(HXRecords, EveryTypeHasItsTitleAndCounts)
{
    for (const ClassRow& c : kClasses) {
        SCOPED_TRACE(c.Type);
        // A fresh component, with no system file read into it, so the counts are those the
        // constructor leaves. The ASSERT after it ends the whole test on a null pointer, before
        // anything is called through it.
        std::unique_ptr<Component001> component = NewComponentOfType(c.Type);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetTypeID(), c.Type);
        EXPECT_EQ(component->GetTitle(), c.Title);
        EXPECT_EQ(component->GetParameterCount(), c.Parameters);
        EXPECT_EQ(component->GetSolvVariableCount(), c.Variables);
        EXPECT_EQ(component->GetReducedVariableCount(), c.Reduced);
        EXPECT_EQ(component->GetResidualCount(), c.Equations);
        EXPECT_EQ(component->IsReducible(), c.Reducible);
        for (int i = 0; i < c.Equations; ++i) EXPECT_DOUBLE_EQ(component->GetResidualScale(i), 1.0);
        // Reduced variables are never defined records.
        bool ok = false;
        // Placeholders carry the key NNN and kind 'r'. The loop does nothing for types 11, 12 and
        // 57, and runs once for type 51 although that type is not reducible.
        for (int i = 0; i < c.Reduced; ++i) {
            EXPECT_EQ(component->GetReducedVariable(i, ok).Key, "NNN");
            EXPECT_EQ(component->GetReducedVariable(i, ok).Kind, 'r');
        }
    }
    // The abstract bases have no type.
    for (int type : {14, 21, 22, 23}) EXPECT_EQ(NewComponentOfType(type), nullptr) << type;
}

TEST(HXRecords, EveryRecordByIndex)
{
    // Counts pairs of record and type, not table rows, to match the sum over the classes at the
    // end.
    int checked = 0;
    for (const RecordRow& r : kRecords)
        for (int type : r.Types) {
            // The expression starts with a std::string, so the char Record is appended as a letter
            // and not added as a number. A failure then reads, for example, "86 V21 TOUT0".
            SCOPED_TRACE(std::to_string(type) + " " + r.Record + std::to_string(r.Index) + " " + r.Key);
            // Built anew for each record, so the values compared below are construction values.
            std::unique_ptr<Component001> component = NewComponentOfType(type);
            ASSERT_NE(component, nullptr);
            bool ok = false;
            // Both kinds of record are read through their common base Parameter, so key, kind,
            // description, unit and value need only one set of checks.
            const Parameter& p = r.Record == 'P' ? component->GetParameter(r.Index, ok)
                                                 : component->GetSolvVariable(r.Index, ok);
            // Stops before a record from a failed lookup is compared. The count goes up only after
            // this, so it holds records that were really found.
            ASSERT_TRUE(ok);
            ++checked;
            EXPECT_EQ(p.Key, r.Key);
            EXPECT_EQ(p.Kind, r.Kind);
            EXPECT_EQ(p.Description, r.Description);
            if (r.Unit == kNone) {
                EXPECT_EQ(p.InternalUnit.Flag, 0);
                EXPECT_EQ(p.InternalUnit.Code, -1);
            } else {
                EXPECT_EQ(p.InternalUnit.Flag, 2);
                EXPECT_EQ(p.InternalUnit.Code, r.Unit);
                // Unit codes come in blocks of 30, with categories counted from 1: code 33 gives
                // 32 / 30 + 1 = 2 in integer division, code 482 gives 481 / 30 + 1 = 17.
                // Subtracting 1 first keeps code 30 in category 1.
                EXPECT_EQ(p.InternalUnit.Category, (r.Unit - 1) / 30 + 1);
            }
            if (!std::isnan(r.Value)) {
                EXPECT_DOUBLE_EQ(p.Value, r.Value);
            }
            if (r.Record == 'P') {
                EXPECT_EQ(p.IntValue, r.Int);
                // Parameters have no bounds, step or output flag to check. Leaving here also keeps
                // the cast below valid, since only rows marked 'V' reach it and their p refers to
                // a SolvVariable.
                continue;
            }
            const auto& v = static_cast<const SolvVariable&>(p);
            EXPECT_EQ(v.ComputedOutput, r.Out);
            EXPECT_DOUBLE_EQ(v.Lower, r.Lower);
            EXPECT_DOUBLE_EQ(v.Upper, r.Upper);
            EXPECT_DOUBLE_EQ(v.GetStep(), r.Step);
            // Only type 86's concentrations start fixed (no mixture).
            EXPECT_EQ(v.Fixed, type == 86 && r.Index >= 24);
        }
    // The table covers every record of every type once.
    int records = 0;
    // The classes hold 29 parameters and 109 variables, 138 records in all. A record added to a
    // class therefore needs both a higher count in kClasses and a row, or a further type in a row,
    // in kRecords.
    for (const ClassRow& c : kClasses) records += c.Parameters + c.Variables;
    EXPECT_EQ(checked, records);
}

}  // namespace
