// The records of every refrigerant component class, in registration order,
// as one table: what system files address by index and templates print.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "network/ComponentFactory.h"

namespace {

// Builds components through NewComponentOfType and compares what they report straight after
// construction with two literal tables. kClasses has one row per class and drives the first loop,
// which checks title, counts, reducibility and the starting state of parameters, variables and
// residual scales. kRecords has one row per record and drives the second loop, which fetches the
// record by letter and index and checks its key, kind, unit and, for variables, bounds. The tables
// share nothing but the type number, and each row gets a newly built component, so no row depends
// on what an earlier one did.
struct ClassRow {
    int Type;
    const char* Title;
    // Four ints filled by position, so two swapped counts still compile and only show up as failed
    // checks. For type 31 the values 5, 9, 2, 4 mean five parameters, nine solving variables, two
    // reduced variables and four residuals.
    int Parameters, Variables, Reduced, Equations;
    bool Reducible;
};

// The test looks each class up by type number, so the order of rows does not affect the result.
// Titles must match the component's text character for character, including the tab and the
// spelling; a change on one side needs the same change on the other.
const ClassRow kClasses[] = {
    {6, "SPLITER\tMASS FLOW SPLITTER, ONE-TO-TWO", 0, 3, 0, 1, false},
    {7, "MERGER\tMERGER P-H-FLOW, TWO-TO-ONE", 0, 10, 0, 4, true},
    {17, "LINE\tSIMPLE LINE LOSSS MODEL", 4, 7, 0, 2, true},
    {19, "MERGER\tMERGER H-Flow (no pressure), TWO-TO-ONE", 0, 6, 0, 2, true},
    {27, "TORQUE\tTorque to power calculation, power = torque*speed*multiplier", 1, 3, 0, 1, true},
    {31, "LINE\tLINE LOSSS MODEL W HEAT TRANSFER AND PRESSURE DROP CALCULATIONS", 5, 9, 2, 4, true},
    {48, "SPLITTER\tSplitter P-H-Flow, ONE-TO-TWO", 0, 10, 0, 4, true},
    {58, "MIXER OR SPLITTER WITH CONCENTRATION CHAGNE", 1, 15, 0, 6, true},
    {59, "MIXER OR SPLITTER WITH CONCENTRATION CHAGNE; USUALLY USED FOR ABSORBER OR GENERATOR", 1, 25, 0, 13, true},
};

// Record kinds: 'P' parameter, 'V' solving variable, 'R' reduced variable.
struct RecordRow {
    int Type;
    char Record;
    // Counts from zero separately for each record letter: type 31 has a P 0, a V 0 and an R 0,
    // which are three different records.
    int Index;
    const char* Key;
    char Kind;
    // Flag and code are compared separately because neither follows from the other: DP_Adj of type
    // 31 has flag 2 and yet no unit code.
    int UnitFlag, UnitCode;
    // This flag and the two bounds are compared for V and R rows only. P rows fill them with
    // false, 0, 0 just to reach the description, which comes last.
    bool Out;
    double Lower, Upper;
    const char* Description;
};

// Upper bound of each V and R row and, negated, the lower bound wherever negative values are
// allowed. It is compared with the component's own bound, so both sides must use the same number.
constexpr double kBig = 1e20;
// Compared with the component's code as it stands, so a record without a unit must report -1, not
// 0. Being below 1, it also keeps the row out of the category check.
constexpr int N = -1;  // no unit code

// Expands to variables 0 to 2 with the two branch flows first and the combined flow third,
// whichever way the fluid runs: type 48 passes its outlets as in1 and in2 and its inlet as out.
// The last row has no trailing comma, so each use supplies it.
#define MERGER_FLOWS(t, in1, in2, out, outFlag)                                                   \
    {t, 'V', 0, in1, 'r', 2, 482, false, 0, kBig, "mass flow rate"},                               \
    {t, 'V', 1, in2, 'r', 2, 482, false, 0, kBig, "mass flow rate"},                               \
    {t, 'V', 2, out, 'r', 2, 482, outFlag, 0, kBig, "mass flow rate"}

// Not each record has a row. Type 31 omits variables 1 to 3, and type 59 starts at variable 14;
// records left out are covered only by the counts and the starting-state checks of the first loop.
const RecordRow kRecords[] = {
    // Splitter001
    {6, 'V', 0, "Mr_in", 'r', 2, 482, false, 0, kBig, "inlet mass flow rate [lbm/h]"},
    {6, 'V', 1, "Mr_out1", 'r', 2, 482, false, 0, kBig, "outlet mass flow rate 1 [lbm/h]"},
    {6, 'V', 2, "Mr_out1", 'r', 2, 482, false, 0, kBig, "outlet mass flow rate 1 [lbm/h]"},
    // Merger001
    MERGER_FLOWS(7, "flow_rate_in1", "flow_rate_in2", "flow_rate_out", true),
    {7, 'V', 3, "H_in1", 'r', 2, 124, false, -kBig, kBig, "enthalpy"},
    {7, 'V', 4, "H_in2", 'r', 2, 124, false, -kBig, kBig, "enthalpy"},
    {7, 'V', 5, "H_out", 'r', 2, 124, true, -kBig, kBig, "enthalpy"},
    {7, 'V', 6, "P_in1", 'r', 2, 1, false, 0, kBig, "pressure"},
    {7, 'V', 7, "P_in2", 'r', 2, 1, false, 0, kBig, "pressure"},
    {7, 'V', 8, "P_out", 'r', 2, 1, true, 0, kBig, "pressure"},
    {7, 'V', 9, "DP", 'g', 2, 3, false, 0, kBig, "pressure drop"},
    // LineLoss001
    {17, 'P', 0, "pressure_flag", 'd', 0, N, false, 0, 0, "Obsolete, input zero"},
    {17, 'P', 1, "enthalpy_flag", 'd', 0, N, false, 0, 0, "Obsolete, input zero"},
    {17, 'P', 2, "pressure_coeff", 'd', 0, N, false, 0, 0, "Obsolete, input zero"},
    {17, 'P', 3, "enthalpy_coeff", 'd', 0, N, false, 0, 0, "Obsolete, input zero"},
    {17, 'V', 0, "MR", 'r', 2, 482, false, 0, kBig, "refrigerant mass flow rate [lb/h]"},
    {17, 'V', 1, "H_in", 'r', 2, 124, false, -kBig, kBig, "entering enthalpy, [Btu/h]"},
    {17, 'V', 2, "H_out", 'r', 2, 124, true, -kBig, kBig, "exit enthalpy, [Btu/h]"},
    {17, 'V', 3, "P_in", 'r', 2, 1, false, 0, kBig, "inlet pressure, psi"},
    {17, 'V', 4, "P_out", 'r', 2, 1, true, 0, kBig, "exit pressure, psi"},
    {17, 'V', 5, "DP", 'i', 2, 3, false, -kBig, kBig, "pressure drop [pisd]"},
    {17, 'V', 6, "DH", 'i', 2, 124, false, -kBig, kBig, "enthalpy change [btu/lb]"},
    // MergerMrH002
    MERGER_FLOWS(19, "flow_rate_in1", "flow_rate_in2", "flow_rate_out", true),
    {19, 'V', 3, "H_in1", 'r', 2, 124, false, -kBig, kBig, "enthalpy"},
    {19, 'V', 5, "H_out", 'r', 2, 124, true, -kBig, kBig, "enthalpy"},
    // TorqueToPow001
    {27, 'P', 0, "MUL", 'd', 0, N, false, 0, 0, "Multiplier"},
    {27, 'V', 0, "TORQUE", 'r', 0, N, false, -kBig, kBig, "Torque"},
    {27, 'V', 1, "SPEED", 'r', 2, 571, false, -kBig, kBig, "Rotational speed"},
    {27, 'V', 2, "POW", 'r', 2, 421, true, -kBig, kBig, "Power"},
    // LineLoss002: parameters 0-3 redefined, variables 5 and 6 redefined.
    {31, 'P', 0, "Length", 'd', 0, N, false, 0, 0, "Equivalent line length [ft]"},
    {31, 'P', 1, "ID", 'd', 0, N, false, 0, 0, "inside diameter [ft]"},
    {31, 'P', 2, "DP", 'd', 0, N, false, 0, 0, "reference line pressure drop, [psiD]"},
    {31, 'P', 3, "Mf_Refe", 'd', 0, N, false, 0, 0,
     "reference mass flow rate for getting the reference line pressure drop, [lbm/hr]"},
    {31, 'P', 4, "N", 'd', 0, N, false, 0, 0, "exponential number of pressure drop as a function of Reynolds number"},
    {31, 'V', 0, "MR", 'r', 2, 482, false, 0, kBig, "refrigerant mass flow rate [lb/h]"},
    {31, 'V', 4, "P_out", 'r', 2, 1, true, 0, kBig, "exit pressure, psi"},
    {31, 'V', 5, "DP", 'g', 2, 3, false, -kBig, kBig, "pressure drop [psid]"},
    {31, 'V', 6, "DH", 'g', 2, 124, false, -kBig, kBig, "enthalpy change [btu/lb]"},
    {31, 'V', 7, "DQ", 'r', 2, 425, true, -kBig, kBig, "line heat transfer rate, [btu/hr]"},
    {31, 'V', 8, "DP_Adj", 'g', 2, N, false, 0, kBig, "Pressure drop multiplier [-]"},
    {31, 'R', 0, "NNN", 'r', 0, N, false, -kBig, kBig, "NNN"},
    {31, 'R', 1, "NNN", 'r', 0, N, false, -kBig, kBig, "NNN"},
    // Splitter002: the records of Merger001 renamed.
    MERGER_FLOWS(48, "flow_rate_out1", "flow_rate_out2", "flow_rate_in", true),
    {48, 'V', 3, "H_out1", 'r', 2, 124, false, -kBig, kBig, "enthalpy"},
    {48, 'V', 4, "H_out2", 'r', 2, 124, false, -kBig, kBig, "enthalpy"},
    {48, 'V', 5, "H_in", 'r', 2, 124, true, -kBig, kBig, "enthalpy"},
    {48, 'V', 6, "P_out1", 'r', 2, 1, false, 0, kBig, "pressure"},
    {48, 'V', 7, "P_out2", 'r', 2, 1, false, 0, kBig, "pressure"},
    {48, 'V', 8, "P_in", 'r', 2, 1, true, 0, kBig, "pressure"},
    {48, 'V', 9, "DP", 'g', 2, 3, false, 0, kBig, "pressure drop"},
    // ConcMixer001
    {58, 'P', 0, "MIXorSPLIT", 'i', 0, N, false, 0, 0, "mix or split: 1= mix; others=split"},
    {58, 'V', 0, "flow_rate_0", 'r', 2, 482, false, -kBig, kBig, "mass flow rate at branch 0; [lb/h]"},
    {58, 'V', 1, "flow_rate_1", 'r', 2, 482, false, -kBig, kBig, "mass flow rate at branch 1; [lb/h]"},
    {58, 'V', 2, "flow_rate_tot", 'r', 2, 482, false, -kBig, kBig, "total mass flow rate; [lb/h]"},
    {58, 'V', 3, "H0", 'r', 2, 124, false, -kBig, kBig, "enthalpy at branch 0; [btu/lb]"},
    {58, 'V', 4, "H1", 'r', 2, 124, false, -kBig, kBig, "enthalpy at branch 1; [btu/lb]"},
    {58, 'V', 5, "Htot", 'r', 2, 124, false, -kBig, kBig, "total enthalpy; [btu/lb]"},
    {58, 'V', 6, "P0", 'r', 2, 1, false, -kBig, kBig, "pressure at branch 0; [psia]"},
    {58, 'V', 7, "P1", 'r', 2, 1, false, -kBig, kBig, "pressure at branch 1; [psia]"},
    {58, 'V', 8, "Ptot", 'r', 2, 1, false, -kBig, kBig, "total pressure; [psia]"},
    {58, 'V', 9, "X0", 'r', 0, N, false, -kBig, kBig, "concentration at branch 0; 0.0 to 1.0"},
    {58, 'V', 10, "X1", 'r', 0, N, false, -kBig, kBig, "concentration at branch 1; 0.0 to 1.0"},
    {58, 'V', 11, "Xtot", 'r', 0, N, false, -kBig, kBig, "concentration  at total; 0.0 to 1.0"},
    {58, 'V', 12, "Q", 'r', 2, 425, false, -kBig, kBig, "process heat transfer rate; [Btu/h]"},
    {58, 'V', 13, "DP", 'r', 2, 3, false, -kBig, kBig, "DP between average branches and total pressures; [psiD]"},
    {58, 'V', 14, "TSAT0", 'r', 2, 33, false, -kBig, kBig, "saturated temperature at vapor side - branch 0; [F]"},
    // ConcMixer002
    {59, 'V', 14, "TSAT0", 'r', 2, 33, false, -kBig, kBig, "saturated temperature at vapor side - branch 0; [F]"},
    {59, 'V', 15, "T0", 'r', 2, 33, false, -kBig, kBig, "temperature at branch 0 [F]"},
    {59, 'V', 16, "T1", 'r', 2, 33, false, -kBig, kBig, "temperature at branch 1 [F]"},
    {59, 'V', 17, "Ttot", 'r', 2, 33, false, -kBig, kBig, "total temperature [F]"},
    {59, 'V', 18, "TSAT1", 'r', 2, 33, false, -kBig, kBig, "saturation liquid temperature at branch1 [F]"},
    {59, 'V', 19, "TSATTOT", 'r', 2, 33, false, -kBig, kBig, "saturation liquid temperature at total [F]"},
    {59, 'V', 20, "SUB1", 'r', 2, 34, false, -kBig, kBig, "subcooling degree at branch1 [R]; negative is quality [0 to 1]"},
    {59, 'V', 21, "SUBTOT", 'r', 2, 34, false, -kBig, kBig, "subcooling degree at total; negative is quality [0 to 1]"},
    {59, 'V', 22, "Quality0", 'o', 0, N, false, -kBig, kBig, "quality at branch 0"},
    {59, 'V', 23, "Quality1", 'o', 0, N, false, -kBig, kBig, "quality at branch 1"},
    {59, 'V', 24, "Qualitytot", 'o', 0, N, false, -kBig, kBig, "total quality"},
};

#undef MERGER_FLOWS

// A failed EXPECT lets the loops go on, so one run can report many mismatches. A failed ASSERT
// leaves the whole test, and later rows of both tables then go unchecked.
TEST(RefrigerantRecords, EveryClassHasItsTitleCountsAndRecords)
{
    for (const ClassRow& c : kClasses) {
        SCOPED_TRACE(c.Type);
        std::unique_ptr<Component001> component = NewComponentOfType(c.Type);
        // Must come before the first use of the pointer: an unknown type would otherwise be
        // dereferenced as null below.
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetTypeID(), c.Type);
        EXPECT_EQ(component->GetTitle(), c.Title);
        EXPECT_EQ(component->GetParameterCount(), c.Parameters);
        EXPECT_EQ(component->GetSolvVariableCount(), c.Variables);
        EXPECT_EQ(component->GetReducedVariableCount(), c.Reduced);
        EXPECT_EQ(component->GetResidualCount(), c.Equations);
        EXPECT_EQ(component->IsReducible(), c.Reducible);
        bool ok = false;
        // The loops below run to the table's counts, not the component's, so the count checks
        // above are what reveal a component with additional records.
        for (int i = 0; i < c.Variables; ++i) {
            EXPECT_DOUBLE_EQ(component->GetSolvVariable(i, ok).GetStep(), 0.1) << i;
            EXPECT_FALSE(component->GetSolvVariable(i, ok).Fixed) << i;
        }
        for (int i = 0; i < c.Parameters; ++i) EXPECT_DOUBLE_EQ(component->GetParameter(i, ok).Value, -99999.0);
        for (int i = 0; i < c.Equations; ++i) EXPECT_DOUBLE_EQ(component->GetResidualScale(i), 1.0);
    }
    for (const RecordRow& r : kRecords) {
        // The letter is a char appended to a string, so it prints as a letter: a failure in the
        // fourth row of type 7 is labelled "7 V3 H_in1".
        SCOPED_TRACE(std::to_string(r.Type) + " " + r.Record + std::to_string(r.Index) + " " + r.Key);
        std::unique_ptr<Component001> component = NewComponentOfType(r.Type);
        ASSERT_NE(component, nullptr);
        bool ok = false;
        // Binds the three lookups to the common Parameter type, so the checks both kinds of record
        // share are written once. Any letter other than P or V is taken as a reduced variable.
        const Parameter& p = r.Record == 'P'   ? component->GetParameter(r.Index, ok)
                             : r.Record == 'V' ? component->GetSolvVariable(r.Index, ok)
                                               : component->GetReducedVariable(r.Index, ok);
        // Has to precede the reads of p, since an index the component does not have gives no
        // record worth comparing.
        ASSERT_TRUE(ok);
        EXPECT_EQ(p.Key, r.Key);
        EXPECT_EQ(p.Kind, r.Kind);
        EXPECT_EQ(p.Description, r.Description);
        EXPECT_EQ(p.InternalUnit.Flag, r.UnitFlag);
        EXPECT_EQ(p.InternalUnit.Code, r.UnitCode);
        // Categories are blocks of 30 codes counted from 1, using integer division: code 1 gives 0
        // / 30 + 1 = 1, code 33 gives 32 / 30 + 1 = 2, and code 482 gives 481 / 30 + 1 = 17.
        // Subtracting 1 first keeps code 30 in category 1.
        if (r.UnitCode > 0) {
            EXPECT_EQ(p.InternalUnit.Category, (r.UnitCode - 1) / 30 + 1);
        }
        // Must stay ahead of the cast: a P row's record is handled as a plain Parameter, and
        // static_cast does no check at run time.
        if (r.Record == 'P') continue;
        const auto& v = static_cast<const SolvVariable&>(p);
        EXPECT_EQ(v.ComputedOutput, r.Out);
        EXPECT_DOUBLE_EQ(v.Lower, r.Lower);
        EXPECT_DOUBLE_EQ(v.Upper, r.Upper);
        // The line's coefficient stores are fixed from construction on.
        if (r.Record == 'R') {
            // The opposite of the first loop, where solving variables must start out not fixed.
            EXPECT_TRUE(v.Fixed);
        }
    }
}

}  // namespace
