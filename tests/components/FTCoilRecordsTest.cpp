// FTCoil003's records against a transcription of its record table: the
// index order is the system file's format (P and V rows address records by
// index), and the derived coil classes redefine these records by position.

#include <gtest/gtest.h>

#include <string>

#include "components/hx/FTCoil.h"

namespace {

// One expected record. The row carries no index of its own: its position in the table below is the
// index it is checked at.
struct VariableRow {
    // Compared as a whole string, trailing blanks included, so the blank at the end of "CHARG_V "
    // and its like must stay.
    const char* Key;
    // The same letter as the third field of a V row in a system file. It is the default there: a
    // row may replace it, as when HUMO is given with i instead of r.
    char Kind;
    int Unit;  // unit code, -1 none
    bool Out;  // computed output
    // Limits on the value. They can be wider than the physical range: the area fractions may run
    // from -1 to 2.
    double Lower, Upper;
};

// Stands for no limit. The limits are compared for exact equality, so this must be the very number
// the component uses.
constexpr double kBig = 1e20;

// Append or move rows only together with the component's own list, since a row put in the middle
// shifts each index after it. Counting from 0, TI_FLD is 15 and TWB is 33, the numbers that V rows
// use. Out does not follow from Kind: SHR is 'o' with false, BYPASSFLRATIO is 'i' with true.
const VariableRow kVariables[] = {
    {"TSIN", 'g', 33, true, -kBig, kBig},
    {"HIN", 'r', 124, false, -kBig, kBig},
    {"HOUT", 'r', 124, true, -kBig, kBig},
    {"MR", 'r', 482, false, 0, kBig},
    {"A_V", 'r', -1, true, -1, 2},
    {"A_TP", 'r', -1, true, -1, 2},
    {"A_L", 'r', -1, true, -1, 2},
    {"Q_V", 'r', 425, true, -kBig, kBig},
    {"Q_TP", 'r', 425, true, -kBig, kBig},
    {"Q_L", 'r', 425, true, -kBig, kBig},
    {"DP_R", 'r', 3, true, 0, 1000},
    {"CHARGE", 'r', 334, true, 0, kBig},
    {"FLD_FLOW_RATE", 'r', 482, false, 0, kBig},
    {"DP_FLD", 'r', 16, true, 0, kBig},
    {"TO_FLD", 'r', 33, true, -1000, 2000},
    {"TI_FLD", 'i', 33, false, -1000, 2000},
    {"HUMI", 'i', 541, false, 0, 1},
    {"P_FLD", 'i', 1, false, 0, kBig},
    {"POUT", 'r', 1, true, 0, 2000000},
    {"PIN", 'r', 1, false, 0, 2000000},
    {"Q_TOT", 'r', 425, true, -kBig, kBig},
    {"SPEC_EXT", 'r', 34, true, -kBig, kBig},
    {"SHR", 'o', -1, false, -kBig, kBig},
    {"HUMO", 'r', 541, true, 0, 1},
    {"HO_DRY", 'o', -1, true, 0, kBig},
    {"HO_WET", 'o', -1, true, 0, kBig},
    {"UA_VAP", 'o', -1, true, 0, kBig},
    {"UA_TP", 'o', -1, true, 0, kBig},
    {"UA_LIQ", 'o', -1, true, 0, kBig},
    {"UAo_TOT", 'o', -1, true, 0, kBig},
    {"RHin", 'o', -1, true, 0, kBig},
    {"RHout", 'o', -1, true, 0, kBig},
    {"concentration", 'o', -1, true, 0, kBig},
    {"TWB", 'o', -1, true, 0, kBig},
    {"TDBREF", 'o', 33, true, 0, kBig},
    {"TWBREF", 'o', 33, true, 0, kBig},
    {"TREFOUT", 'o', 33, true, 0, kBig},
    {"RHOAIRIN", 'o', 65, true, 0, kBig},
    {"RHOAIROUT", 'o', 65, true, 0, kBig},
    {"TWBO", 'o', 33, true, 0, kBig},
    {"SCFMAIR", 'o', 483, true, 0, kBig},
    {"VAIROUT", 'o', 513, true, 0, kBig},
    {"DPheader", 'o', 3, true, 0, kBig},
    {"DPtot", 'o', 3, true, 0, kBig},
    {"TREFIN", 'o', 33, true, 0, kBig},
    {"INNERVOL", 'o', 304, true, 0, kBig},
    {"CHARG_V ", 'o', 334, true, 0, kBig},
    {"CHARG_TP ", 'o', 334, true, 0, kBig},
    {"CHARG_LIQ ", 'o', 334, true, 0, kBig},
    {"Cp_fluid ", 'o', 153, true, 0, kBig},
    {"TDBREF1", 'o', 33, true, 0, kBig},
    {"TWBREF1", 'o', 33, true, 0, kBig},
    {"Afront", 'o', 276, true, 0, kBig},
    {"AsPrimary", 'o', 276, true, 0, kBig},
    {"AsSecondary", 'o', 276, true, 0, kBig},
    {"BYPASSFLRATIO", 'i', -1, true, 0, kBig},
    {"BYPASSFAC", 'o', -1, true, 0, kBig},
};

// Parameters need no unit column, because the test expects code -1 for each of them.
struct ParameterRow {
    const char* Key;
    char Kind;
};

// Position is the index here too: Evap_or_Cond is 2 and CIRCSCALE is 33, as in the P rows.
const ParameterRow kParameters[] = {
    {"Circuitry_file", 's'},
    {"RefDPheader", 'd'},
    {"Evap_or_Cond", 'i'},
    {"RefDPmr", 'd'},
    {"FINTYP", 'i'},
    {"FINLEN", 'd'},
    {"FINDEP", 'd'},
    {"FINTHICK", 'd'},
    {"FINDENSITY", 'd'},
    {"FINCONDUCT", 'd'},
    {"HOLENUM", 'i'},
    {"TUBNUM", 'i'},
    {"TUBTYP", 'i'},
    {"TUBLENGTH", 'd'},
    {"CASELENGTH", 'd'},
    {"TUBEID", 'd'},
    {"TUBOD", 'd'},
    {"TUBWTHICK", 'd'},
    {"TUBCONDUCT", 'd'},
    {"Pt", 'd'},
    {"Pr", 'd'},
    {"RADBEND", 'd'},
    {"ROWNUM", 'i'},
    {"HTADJ_AIR_D", 'd'},
    {"HTADJ_REF", 'd'},
    {"DPADJ_REF", 'd'},
    {"HTADJ_AIR_S", 'd'},
    {"HTADJ_REF_S", 'd'},
    {"DPADJ_REF_S", 'd'},
    {"HTADJ_AIR_W", 'd'},
    {"DPADJ_AIR_D", 'd'},
    {"DPADJ_AIR_W", 'd'},
    {"AirHTFD", 'd'},
    {"CIRCSCALE", 'd'},
    {"LKTBLE", 'i'},
    {"EXTSPECSTATE", 'i'},
};

TEST(FTCoil003Records, VariablesInTheirOrder)
{
    // Nothing is read or set up first, so the checks see what the constructor alone leaves.
    FTCoil003 c;
    // A fatal check, because the loop runs to the component's count and would read past the end of
    // a shorter table.
    ASSERT_EQ(c.GetSolvVariableCount(), static_cast<int>(std::size(kVariables)));
    for (int i = 0; i < c.GetSolvVariableCount(); ++i) {
        const VariableRow& r = kVariables[i];
        bool ok = true;
        const SolvVariable& v = c.GetSolvVariable(i, ok);
        SCOPED_TRACE(std::to_string(i) + " " + r.Key);
        EXPECT_EQ(v.Key, r.Key);
        EXPECT_EQ(v.Kind, r.Kind);
        EXPECT_EQ(v.InternalUnit.Code, r.Unit);
        // Pure numbers count as quantities (flag 2); TWB has no unit until
        // its value says what it is.
        if (r.Unit == -1) {
            EXPECT_EQ(v.InternalUnit.Flag, i == FTCoil003::TWB ? 0 : 2);
        }
        EXPECT_EQ(v.ComputedOutput, r.Out);
        EXPECT_EQ(v.Lower, r.Lower);
        EXPECT_EQ(v.Upper, r.Upper);
        // One step is shared by all the variables, so it has no column in the table.
        EXPECT_EQ(v.GetStep(), 0.1);
    }
}

TEST(FTCoil003Records, ParametersInTheirOrderWithTheirDefaults)
{
    FTCoil003 c;
    ASSERT_EQ(c.GetParameterCount(), static_cast<int>(std::size(kParameters)));
    for (int i = 0; i < c.GetParameterCount(); ++i) {
        bool ok = true;
        const Parameter& p = c.GetParameter(i, ok);
        EXPECT_EQ(p.Key, kParameters[i].Key) << i;
        EXPECT_EQ(p.Kind, kParameters[i].Kind) << i;
        EXPECT_EQ(p.InternalUnit.Code, -1) << i;
    }
    bool ok = true;
    // The text parameter keeps its string in Description, not in Value or IntValue.
    EXPECT_EQ(c.GetParameter(FTCoil003::Circuitry_file, ok).Description, "replace these text with file name");
    EXPECT_EQ(c.GetParameter(FTCoil003::RefDPheader, ok).Value, 0.0);
    // This record holds two independent numbers: the header drop in Value and the coil id in
    // IntValue.
    EXPECT_EQ(c.GetParameter(FTCoil003::RefDPheader, ok).IntValue, 200) << "the requested coil id";
    EXPECT_EQ(c.GetParameter(FTCoil003::RefDPmr, ok).Value, 1.0);
    EXPECT_EQ(c.GetParameter(FTCoil003::RefDPmr, ok).IntValue, 0);
    // Zero would already mean a condenser, so a mode that was never given needs a marker of its
    // own.
    EXPECT_EQ(c.GetParameter(FTCoil003::Evap_or_Cond, ok).IntValue, Parameter::kUnsetInt);
    EXPECT_EQ(c.GetParameter(FTCoil003::FINLEN, ok).Value, Parameter::kUnsetDouble);
    EXPECT_EQ(c.GetParameter(FTCoil003::AirHTFD, ok).Value, 0.0);
    // A neutral factor: at 2, a heat of 5000 per modelled coil is copied back as 10000.
    EXPECT_EQ(c.GetParameter(FTCoil003::CIRCSCALE, ok).Value, 1.0);
    EXPECT_EQ(c.GetParameter(FTCoil003::LKTBLE, ok).IntValue, 1);
    EXPECT_EQ(c.GetParameter(FTCoil003::EXTSPECSTATE, ok).IntValue, -5);
    // Preset and fixed variables.
    struct Preset {
        int Index;
        double Value;
    };
    // The preset of concentration, -1, lies below its own lower limit of 0, so presets are not
    // clamped to the limits.
    for (const Preset p : {Preset{FTCoil003::TDBREF, 80.0}, Preset{FTCoil003::TWBREF, 67.0},
                           Preset{FTCoil003::TDBREF1, 80.0}, Preset{FTCoil003::TWBREF1, 67.0},
                           Preset{FTCoil003::concentration, -1.0}, Preset{FTCoil003::BYPASSFLRATIO, 0.0},
                           Preset{FTCoil003::DPheader, 0.0}}) {
        const SolvVariable& v = c.GetSolvVariable(p.Index, ok);
        EXPECT_EQ(v.Value, p.Value) << v.Key;
        EXPECT_TRUE(v.Fixed) << v.Key;
    }
    // The reduced variables are a list apart from the 57 above, with their own indices. Index 0
    // holds the coefficient eps_V that a refit copies back.
    EXPECT_EQ(c.GetReducedVariableCount(), 18);
}

// The refrigerant port is the same whatever port number is asked; the
// outside stream enters at TI_FLD and HUMI and leaves at TO_FLD and HUMO.
TEST(FTCoil003Records, Ports)
{
    FTCoil003 c;
    for (const int port : {0, 1, 5}) {
        // Plain numbers instead of the enumerators, so that a shifted enumeration fails here as
        // well. They are positions in the variable table: 1 is HIN and 19 is PIN.
        EXPECT_EQ(c.GetHinID(port), 1);
        EXPECT_EQ(c.GetHoutID(port), 2);
        EXPECT_EQ(c.GetPinID(port), 19);
        EXPECT_EQ(c.GetPoutID(port), 18);
        EXPECT_EQ(c.GetMrinID(port), 3);
        // Inlet and outlet share the one MR record, so the refrigerant flow is the same on both
        // sides by construction.
        EXPECT_EQ(c.GetMroutID(port), 3);
    }
    // No valid index is -1, so an argument the call leaves unset fails the checks below.
    int m = -1, p = -1, t = -1, f = -1;
    EXPECT_EQ(c.GetInPortIDs(1, m, p, t, f), 0);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(p, 17);
    EXPECT_EQ(t, 15);
    EXPECT_EQ(f, 16);
    EXPECT_EQ(c.GetOutPortIDs(1, m, p, t, f), 0);
    EXPECT_EQ(m, 12);
    // The outlet names the same P_FLD record as the inlet; the drop DP_FLD does not show in the
    // port.
    EXPECT_EQ(p, 17);
    EXPECT_EQ(t, 14);
    EXPECT_EQ(f, 23);
}

}  // namespace
