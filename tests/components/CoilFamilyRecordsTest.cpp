// The records of the six coils derived from the fin-and-tube coil, made by
// the component factory, against one table transcribed from their record
// descriptions: what system files address by index. A derived class
// registers some records of its base again; those it does not set keep, by
// position, the values the base constructor stored there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/ComponentFactory.h"

namespace {

// Two tables drive the checks: kClasses has one row per type, and Records() has one row per
// parameter record with the list of types that share it. The first two tests make components
// through NewComponentOfType and compare them with those tables. The third takes its expected
// values from a component of type 3, so it shows agreement with the base, and three literal keys
// anchor it. The tests share only these constant tables, so they can run in any order. Failure
// messages carry the class, or the title and record index, because one loop covers many records.
struct ClassRow {
    int Type;
    const char* Class;
    const char* Title;
    int Parameters;
};

// The tab after HEX is part of the title and is compared like any other character. Parameters is
// the highest record index plus one: type 18 ends with EXTSPECSTATE at 41, hence 42, while types
// 42 and 79 end with it at 53, hence 54.
const ClassRow kClasses[] = {
    {47, "FTCoil004", "HEX\tSEGMENT-TO-SEGMENT FIN-TUBE COIL MODEL", 54},
    {78, "FTCoil005", "HEX\tSEGMENT-TO-SEGMENT FIN-TUBE COIL MODEL W SUBCOOLING OR SUPERHEAT CURVE-FITS", 54},
    {88, "FTCoil006", "HEX\tSEGMENT-TO-SEGMENT FIN-TUBE COIL MODEL W COOLANT-TO-AIR", 54},
    {18, "MHXCoil003", "HEX\tMICROCHANNEL FIN-TUBE MODEL W CIRCUITRY INPUT", 42},
    {42, "MHXCoil004", "HEX\tSINGLE-ROW MICROCHANNEL COIL MODEL", 54},
    {79, "MHXCoil005", "HEX\tSINGLE-ROW MICROCHANNEL COIL MODEL W SUBCOOLING OR SUPERHEAT CURVE-FITS", 54},
};

TEST(CoilFamilyRecords, FactoryMakesEachTypeWithItsCountsAndTitle)
{
    for (const ClassRow& c : kClasses) {
        const ComponentTypeEntry* e = FindComponentType(c.Type);
        // Fatal on purpose: the next line reads through the pointer, and a missing type must end
        // the test instead of crashing it.
        ASSERT_NE(e, nullptr) << c.Type;
        // Compares characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(e->ClassName, c.Class);
        auto made = NewComponentOfType(c.Type);
        ASSERT_NE(made, nullptr) << c.Class;
        EXPECT_EQ(made->GetTypeID(), c.Type);
        EXPECT_EQ(made->GetTitle(), c.Title);
        EXPECT_EQ(made->GetParameterCount(), c.Parameters) << c.Class;
        // The three counts below are literals and not table columns because they are the same for
        // the six types: a derived type may change its parameters but not the size of the equation
        // system.
        EXPECT_EQ(made->GetSolvVariableCount(), 57) << c.Class;
        EXPECT_EQ(made->GetReducedVariableCount(), 18) << c.Class;
        EXPECT_EQ(made->GetResidualCount(), 16) << c.Class;
    }
}

// What the integer half of a record holds when nothing has set it; kUnset is the same for the real
// half. The halves are independent: CIRCSCALE expects the value 1.0 together with the integer
// -995.
constexpr int kUnsetInt = -995;
constexpr double kUnset = -99999.0;

// One row stands for one check per type in Types. Key and Description are bare pointers, so what
// they point to must outlive the row: a literal, or a string kept in a static container. Value and
// Int are both filled in whatever Kind says, since a record re-registered as another kind can
// still carry both old numbers.
struct RecordRow {
    std::vector<int> Types;
    int Index;
    const char* Key;
    char Kind;
    double Value;
    int Int;
    const char* Description;
};

const std::vector<int> kFinTube = {47, 78, 88};
const std::vector<int> kMicro = {18, 42, 79};
// The two microchannel types with pass records at 40 to 53. Type 18 has LKTBLE and EXTSPECSTATE at
// 40 and 41 instead and ends there, so it must stay out of this list.
const std::vector<int> kPasses = {42, 79};
const std::vector<int> kAll = {47, 78, 88, 18, 42, 79};
// Compared character by character, so spelling and spacing must stay as the record has them. The
// trailing blank matters too, because Pattern() puts the number straight behind it.
const char* const kPattern = "flow pattern-> 1: counter flow; -1: parallel flow; 0: crosse flow; step ";

// Pattern(2) ends in "step 2; in condenser mode".
std::string Pattern(int k) { return kPattern + std::to_string(k) + "; in condenser mode"; }

// Builds the table in two stages: the rows written out below, then the numbered step and pass
// records made by loops. An index without a row, such as 8 or 9, is not checked.
std::vector<RecordRow> Records()
{
    // An index has a meaning only together with a type: LKTBLE is record 34, 40 or 52, and record
    // 39 is CIRCSCALE in a microchannel coil but CIRCNUM0 in a fin-and-tube coil. A moved record
    // therefore needs its own row and the right type list.
    std::vector<RecordRow> rows = {
        // Record 0 by type.
        {{47, 88}, 0, "Dummy", 's', kUnset, kUnsetInt, "input N directly"},
        {{78, 79}, 0, "CoefficientFile", 's', kUnset, kUnsetInt, "data file containing curve-fit coefficients"},
        {{18}, 0, "Circuitry_file", 's', kUnset, kUnsetInt, "replace these text with file name"},
        {{42}, 0, "Dummy", 's', kUnset, kUnsetInt, "input N directly"},
        // Records of the base kept as they are; RefDPheader's integer is the
        // requested coil id.
        {kAll, 1, "RefDPheader", 'd', 0.0, 200, "reference header pressure drop [psiD]"},
        {kAll, 2, "Evap_or_Cond", 'i', kUnset, kUnsetInt, "0 means condenser, other value mean evaporator"},
        {{47, 78, 18, 42, 79}, 3, "RefDPmr", 'd', 1.0, 0,
         "reference refrigerant mass flow rate for header pressure drop [lbm/hr]"},
        // The coolant id takes record 3 with the values RefDPmr had.
        {{88}, 3, "COOLID", 'i', 1.0, 0,
         "coolant id, 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  chloride-water; 5: "
         "calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water mixture "},
        {kFinTube, 4, "FINTYP", 'i', kUnset, kUnsetInt,
         "Fin type: 1-Plain fin; 2 - Wavy plate fin; 3 - slit fin; 4 - Louvered fin; 5 - Convex lourvered fin; 6- "
         "Smooth wavy fin"},
        {kMicro, 4, "FINTYP", 'i', kUnset, kUnsetInt, "Fin type: now can only be multi-louver"},
        {kMicro, 5, "FINLEN", 'd', kUnset, kUnsetInt, "Fin Length of a single fin, [in]"},
        {kMicro, 6, "FINDEP", 'd', kUnset, kUnsetInt, "Fin Depth of a single fin, [in]"},
        {kAll, 7, "FINTHICK", 'd', kUnset, kUnsetInt, "Fin thickness, [in]"},
        {kMicro, 10, "HOLENUM", 'i', kUnset, kUnsetInt, "port count in a microchannel tube"},
        {kMicro, 11, "TUBNUM", 'i', kUnset, kUnsetInt, "Total tube count"},
        {kMicro, 12, "TUBTYP", 'i', kUnset, kUnsetInt,
         "Tube type, -10 micro-round tube; -11 - micro-rectang; -12 - mico-triang; -13 - micro-Trapezoidal"},
        {kFinTube, 15, "TUBEID", 'd', kUnset, kUnsetInt, "Tube inside diameter, [in]"},
        {kMicro, 15, "TUB_H", 'd', kUnset, kUnsetInt, "Tube Height (i.e. Thickness), [in]"},
        {kMicro, 16, "TUB_W", 'd', kUnset, kUnsetInt, "Tube width, [in]"},
        {kMicro, 17, "TUBWTHICK", 'd', kUnset, kUnsetInt,
         "Equivalent tube Wall Thickness for calculating wall resistance, [in]"},
        {kAll, 22, "ROWNUM", 'i', kUnset, kUnsetInt, "Row Number"},
        {kAll, 31, "DPADJ_AIR_W", 'd', kUnset, kUnsetInt, "Air Side Pressure Drop Multiplier - Wet Coil"},
        {kMicro, 32, "AirHTFD", 'd', 0.0, kUnsetInt, "Air side Heat Transfer Degradation Factor due to Frost Formation"},
        {kFinTube, 33, "CIRCSCALE", 'd', 1.0, kUnsetInt, "scaling factor for HX circuits"},
        {kFinTube, 34, "LKTBLE", 'i', 1.0, 1, "whether use look-table properties, 1 - use (default), 0-not use"},
        {kFinTube, 35, "EXTSPECSTATE", 'i', -5.0, -5,
         "user specified HX state, 1-pure vapor, 0-include 2-phase, -1 - pure liquid"},
        // Records 33 to 35 of the microchannel coils start where CIRCSCALE,
        // LKTBLE and EXTSPECSTATE of the base left them.
        {kMicro, 33, "Dhi", 'd', 1.0, kUnsetInt, "Micro-channel inside hydraulic diameter for a single port, [in]"},
        {kMicro, 34, "Theta", 'd', 1.0, 1, "Angle of triangular and trapezoidal shapes, [degree]"},
        {kMicro, 35, "PortA", 'd', -5.0, -5, "Port dimension A, [in]"},
        {kMicro, 36, "PortB", 'd', kUnset, kUnsetInt, "Port dimension B, [in]"},
        {kMicro, 37, "PortH", 'd', kUnset, kUnsetInt, "Port dimension height, [in]"},
        {kMicro, 38, "ExtFins", 'i', kUnset, kUnsetInt,
         "whether boundary tubes have extruded fins, 0 -false, other number -true"},
        {kMicro, 39, "CIRCSCALE", 'd', 1.0, kUnsetInt, "scaling factor for HX circuits"},
        {{18}, 40, "LKTBLE", 'i', 1.0, 1, "whether use look-table properties, 1 - use (default), 0-not use"},
        {{18}, 41, "EXTSPECSTATE", 'i', -5.0, -5,
         "user specified HX state, 1-pure vapor, 0-include 2-phase, -1 - pure liquid"},
        // The pass records start where LKTBLE and EXTSPECSTATE of the
        // microchannel coil left them.
        {kPasses, 40, "SEGNUM", 'i', 1.0, 1, "segment number of each tube"},
        {kPasses, 41, "PASSNUM", 'i', -5.0, -5, "number of passes in the coil, <= 10"},
        {kPasses, 52, "LKTBLE", 'i', 1.0, 1, "whether use look-table properties, 1 - use (default), 0-not use"},
        {kPasses, 53, "EXTSPECSTATE", 'i', -5.0, -5,
         "user specified HX state, 1-pure vapor, 0-include 2-phase, -1 - pure liquid"},
        // The step records of the generated fin-and-tube coils.
        {kFinTube, 36, "SEGNUM", 'i', kUnset, kUnsetInt, "segment number of each tube"},
        {kFinTube, 37, "STEPNUM", 'i', kUnset, kUnsetInt,
         "number of steps in the coil, <= 5; note: step counted from condenser refr flow direction"},
        {kFinTube, 38, "STAGGERED", 'i', kUnset, kUnsetInt, "0=INLINE LAYOUT; 1=STAGGERED LAYOUT"},
    };
    // Static because the rows keep c_str() pointers into these strings after the function returns;
    // a plain local would leave them dangling. The lambda fills the vector once, on the first
    // call, and it must not change afterwards.
    static const std::vector<std::string> kTexts = [] {
        std::vector<std::string> t;
        // Keys go to even positions and descriptions to the odd ones behind them, six strings a
        // step. Step 1 fills positions 6 to 11, which become records 42 to 44. The push order is
        // thus the record order.
        for (int k = 0; k < 5; ++k) {
            t.push_back("CIRCNUM" + std::to_string(k));
            t.push_back("number of circuits in step " + std::to_string(k));
            t.push_back("TUBNUM" + std::to_string(k));
            t.push_back("number of tubes, at front row, per circ, in step " + std::to_string(k));
            t.push_back("PATTERN" + std::to_string(k));
            t.push_back(Pattern(k));
        }
        const char* ordinal[] = {"first", "second", "third", "fourth", "fifth",
                                 "sixth", "seventh", "eighth", "ninth", "tenth"};
        // Fills positions 30 to 49. Keys count from 1 here, not from 0 as above: k = 5 gives
        // TUBNSTEP6 and "sixth".
        for (int k = 0; k < 10; ++k) {
            t.push_back("TUBNSTEP" + std::to_string(k + 1));
            t.push_back(std::string("tube number in ") + ordinal[k] + " step, in condenser flow direction");
        }
        return t;
    }();
    // Three records for each of five steps, 39 to 53. For k = 4 this is record 43 with kTexts[8],
    // TUBNUM1.
    for (int k = 0; k < 15; ++k)
        rows.push_back({kFinTube, 39 + k, kTexts[2 * k].c_str(), 'i', kUnset, kUnsetInt, kTexts[2 * k + 1].c_str()});
    // Skips the 30 step strings: k = 5 gives record 47 with kTexts[40], TUBNSTEP6. The last one is
    // record 51, just below LKTBLE at 52.
    for (int k = 0; k < 10; ++k)
        rows.push_back(
            {kPasses, 42 + k, kTexts[30 + 2 * k].c_str(), 'i', kUnset, kUnsetInt, kTexts[31 + 2 * k].c_str()});
    return rows;
}

// Makes a new component for each pair of row and type, so no check depends on an earlier one.
TEST(CoilFamilyRecords, ParametersMatchTheTable)
{
    for (const RecordRow& r : Records()) {
        for (int type : r.Types) {
            auto c = NewComponentOfType(type);
            ASSERT_NE(c, nullptr) << type;
            // Starts false, so the assertion below passes only if GetParameter reports the index
            // as valid; p is read after that.
            bool ok = false;
            const Parameter& p = c->GetParameter(r.Index, ok);
            ASSERT_TRUE(ok) << type << " P" << r.Index;
            const std::string where = c->GetTitle() + " P" + std::to_string(r.Index);
            EXPECT_EQ(p.Key, r.Key) << where;
            EXPECT_EQ(p.Kind, r.Kind) << where;
            EXPECT_EQ(p.Description, r.Description) << where;
            // Checked for integer and text records as well: this is how the leftovers of the base
            // show, such as 1.0 under COOLID.
            EXPECT_DOUBLE_EQ(p.Value, r.Value) << where;
            EXPECT_EQ(p.IntValue, r.Int) << where;
            // The same for each row, even where the description names a unit such as [in], so the
            // table has no column for it.
            EXPECT_EQ(p.InternalUnit.Code, -1) << where;
        }
    }
}

// The variables are the base's: spot checks of a first, a middle and the
// last one in every type.
TEST(CoilFamilyRecords, VariablesAreThoseOfTheFinAndTubeCoil)
{
    auto base = NewComponentOfType(3);
    ASSERT_NE(base, nullptr);
    for (const ClassRow& c : kClasses) {
        auto made = NewComponentOfType(c.Type);
        // The bound is the variable count that the first test expects of the derived types.
        for (int i = 0; i < 57; ++i) {
            bool ok = false;
            const SolvVariable& v = made->GetSolvVariable(i, ok);
            const SolvVariable& b = base->GetSolvVariable(i, ok);
            // Key, Kind, Description and Fixed must agree. Start values are not compared, so a
            // type that begins from another Value still passes.
            EXPECT_EQ(v.Key, b.Key) << c.Class << " V" << i;
            EXPECT_EQ(v.Kind, b.Kind) << c.Class << " V" << i;
            EXPECT_EQ(v.Description, b.Description) << c.Class << " V" << i;
            EXPECT_EQ(v.Fixed, b.Fixed) << c.Class << " V" << i;
        }
        bool ok = false;
        // Literal keys at the first, a middle and the last index: a change that reached base and
        // derived types alike would pass the comparison above but not these.
        EXPECT_EQ(made->GetSolvVariable(0, ok).Key, "TSIN");
        EXPECT_EQ(made->GetSolvVariable(21, ok).Key, "SPEC_EXT");
        EXPECT_EQ(made->GetSolvVariable(56, ok).Key, "BYPASSFAC");
    }
}

}  // namespace
