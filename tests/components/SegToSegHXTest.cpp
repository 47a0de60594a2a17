// The plate, can and tube-in-tube exchangers: their records against one
// table transcribed from their record descriptions, the geometry and
// circuitry texts they hand the coil builder as golden text (and what the
// builder makes of them), the configuration-file path, the plate
// coefficient file, the coolant ids they refuse and the refresh.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/TokenReader.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "correlations/PlateCoefficients.h"
#include "components/hx/SegToSegHX.h"
#include "network/ComponentFactory.h"
#include "tests/components/HXBuild.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestSupport.h"

namespace {

// ---- System-file rows ------------------------------------------------------------------------

struct Field {
    // The record index, which With and Without match on and Rows writes into the second column.
    // Kind and Key travel along unchecked, so a field with the wrong index silently sets another
    // record.
    int Index;
    char Kind;
    const char* Key;
    // Held as text so that a row carries the spelling given here. The golden texts show the number
    // after it was read and printed again: E goes in as "5e-6" and comes out as "5e-06",
    // PlateHeight "12.0" comes out as "12".
    std::string Value;
};
using Fields = std::vector<Field>;

// `base` with every field of `changes` put in place of the field of its
// index (or added).
Fields With(Fields base, const Fields& changes)
{
    // The base comes in by value, so kPlate, kCan and kTube stay as they are. When two changes
    // share an index the later one wins, because the first is by then part of the base.
    for (const Field& c : changes) {
        bool replaced = false;
        for (Field& f : base)
            if (f.Index == c.Index) {
                // Replacing in place keeps the order of the rows; the index, kind, key and value
                // are all taken from the change.
                f = c;
                replaced = true;
            }
        // Records the base tables leave out, such as HX_ID at 1 or CIRCSCALE at 27 or 29, arrive
        // here and are written behind the others.
        if (!replaced) base.push_back(c);
    }
    return base;
}

// Leaves a record without a P row, so the built component keeps the value its constructor gave it.
// An index that is not there changes nothing.
Fields Without(Fields base, int index)
{
    std::erase_if(base, [index](const Field& f) { return f.Index == index; });
    return base;
}

// Writes the tab-separated rows of one component: a P row for each field in the order given, then
// one V row for the coolant flow. Every call writes that V row, since the choice between the
// normal and the fixed-coolant code depends on the flow.
std::string Rows(const Fields& parameters, double coolantFlow)
{
    std::string text;
    for (const Field& f : parameters)
        text += "P\t" + std::to_string(f.Index) + "\t" + f.Kind + "\t" + f.Key + "\t0\t" + f.Value + "\t!\n";
    // A stream prints the flow in its shortest form to six significant digits, 3000 as "3000" and
    // 2.0e6 as "2e+06". That is exact for the flows used here; a flow with more digits would be
    // rounded.
    std::ostringstream flow;
    flow << coolantFlow;
    text += "V\t12\ti\tFLD_FLOW_RATE\t0\ty\t" + flow.str() + "\t!\n";
    return text;
}

// A 40-plate brazed-plate exchanger of catalogue size: 4.9 in by 12 in
// plates at 2.2 mm pitch of 0.4 mm stainless sheet, 23 mm ports, 12.75 ft2
// of plate area (38 heat-transfer plates of 0.335 ft2), 19 refrigerant
// channels of 0.0706 in gap (0.046 ft3).
const Fields kPlate = {
    {0, 's', "ConfigurationFile", "NNN"}, {2, 'i', "Evap_or_Cond", "0"},     {4, 'i', "HXType", "200"},
    {5, 's', "HTPDFile", "NNN"},          {6, 'i', "COOLID", "1"},           {7, 'i', "FlowPattern", "0"},
    {8, 'i', "NumberPlates", "40"},       {9, 'd', "PlatePitch", "0.0866"},  {10, 'd', "PlateWidth", "4.9"},
    {11, 'd', "PlateHeight", "12.0"},     {12, 'd', "BoundThick", "0.2"},    {13, 'd', "PlateThick", "0.016"},
    {14, 'd', "TotalHXArea", "12.75"},    {15, 'd', "DiaCoolInPort", "0.9"}, {16, 'd', "DiaCoolOutPort", "0.9"},
    {17, 'd', "DiaRefrInPort", "0.9"},    {18, 'd', "DiaRefrOutPort", "0.9"}, {19, 'd', "RefrInnerVolume", "0.046"},
    {20, 'd', "PlateCONDUCT", "9.4"},     {21, 'i', "SegNum", "50"},         {22, 'd', "HTADJ_COOL", "1"},
    {23, 'd', "HTADJ_REF", "1"},          {24, 'd', "DPADJ_REF", "1"},       {25, 'd', "DPADJ_COOL", "1"},
    {26, 'd', "FOUL", "0"},
};

// A can coil: two parallel 3/8 in copper tubes of ten turns between 6 in
// and 8 in cylinders 12 in high, 0.5 ft3 on the refrigerant side.
const Fields kCan = {
    {0, 's', "ConfigurationFile", "NNN"}, {2, 'i', "Evap_or_Cond", "0"},      {4, 'i', "HXType", "206"},
    {5, 's', "HTPDFile", "NNN"},          {6, 'i', "COOLID", "1"},            {7, 'i', "FlowPattern", "0"},
    {8, 'd', "TANKINDIA", "6"},           {9, 'd', "TANKOUTDIA", "8"},        {10, 'd', "TANKHEIGHT", "12"},
    {11, 'i', "NumberTUBES", "2"},        {12, 'd', "NUMCOILS", "10"},        {13, 'd', "TUBEID", "0.311"},
    {14, 'd', "TUBEOD", "0.375"},         {15, 'd', "ENLARGERATIO", "1"},     {16, 'd', "TUBETHICK", "0.032"},
    {17, 'd', "DiaRefrInPort", "0.375"},  {18, 'd', "DiaRefrOutPort", "0.375"}, {19, 'd', "RefrInnerVolume", "0.5"},
    {20, 'd', "TUBECONDUCT", "225"},      {21, 'i', "SegNum", "100"},         {22, 'd', "HTADJ_COOL", "1"},
    {23, 'd', "HTADJ_REF", "1"},          {24, 'd', "DPADJ_REF", "1"},        {25, 'd', "DPADJ_COOL", "1"},
    {26, 'd', "FOUL", "0"},
};

// A coaxial water heater: 10 ft of 3/4 in fluted copper tube (three flute
// starts at a 30 degree helix, 0.05 in deep) inside a 1.1 in shell, coiled
// in three turns, refrigerant inside.
const Fields kTube = {
    {0, 's', "Dummy", "NNN"},       {2, 'i', "Evap_or_Cond", "0"}, {4, 'i', "HXType", "201"},
    {5, 's', "HTPDFile", "NNN"},    {6, 'i', "IFLCF", "1"},        {7, 'i', "COOLID", "1"},
    {8, 'i', "FlowPattern", "0"},   {9, 'd', "AAF", "10"},         {10, 'd', "NT", "3"},
    {11, 'd', "NSECT", "1"},        {12, 'd', "WT", "-0.5"},       {13, 'd', "ST", "-0.2"},
    {14, 'd', "RTB", "3"},          {15, 'd', "FP", "30"},         {16, 'd', "DELTA", "0.05"},
    {17, 'd', "DEA", "0.75"},       {18, 'd', "DER", "0.65"},      {19, 'd', "DEO", "1.1"},
    {20, 'd', "XKT", "223"},        {21, 'd', "HCONT", "1"},       {22, 'd', "E", "5e-6"},
    {23, 'i', "SegNum", "50"},      {24, 'd', "HTADJ_COOL", "1"},  {25, 'd', "HTADJ_REF", "1"},
    {26, 'd', "DPADJ_REF", "1"},    {27, 'd', "DPADJ_COOL", "1"},  {28, 'd', "FOUL", "0"},
};

// Picks the field table of a type. A type that is neither the plate nor the can falls through to
// the tube-in-tube table, so a fourth type needs its own branch here.
const Fields& BaseOf(int type)
{
    return type == BPHE001::kTypeNumber ? kPlate : type == CannisterHX001::kTypeNumber ? kCan : kTube;
}

// One built component with short ways to reach it. X dereferences the result of a dynamic_cast and
// would be undefined for a component of another family; Build records a failure in that case but
// does not stop the test.
struct Built {
    std::unique_ptr<hxtest::BuiltComponent> B;
    SegToSegHX& X() const { return *dynamic_cast<SegToSegHX*>(B->Component); }
    // The ok flag is dropped, so an index out of range goes unreported here; callers pass indices
    // they know to exist.
    const Parameter& P(int i) const
    {
        bool ok = false;
        return B->Component->GetParameter(i, ok);
    }
    // The component's own log. The coil builder writes to the global HXErrLog instead, which is
    // why failure messages often print both.
    std::string Log() const { return B->Component->GetLog().GetText(); }
};

// Merges the changes into the type's base table and builds one component from the rows. The status
// is left to the caller, since several tests expect the build to fail and still read the
// component's log and coil link.
Built Build(int type, const Fields& changes, double flow = 3000.0, const std::string& refrigerant = "R134a")
{
    Built b;
    b.B = hxtest::BuildOne(type, Rows(With(BaseOf(type), changes), flow), {}, refrigerant);
    EXPECT_NE(b.B->Component, nullptr);
    EXPECT_NE(dynamic_cast<SegToSegHX*>(b.B->Component), nullptr);
    return b;
}

// ---- Records ----------------------------------------------------------------------------------

constexpr int kP = BPHE001::kTypeNumber, kC = CannisterHX001::kTypeNumber, kT = TubInTub001::kTypeNumber;
// Expected in number records that have no default, paired with kUnsetInt in the integer slot.
// Records with a default show it instead, as UA_or_Effect does with 1.0 and 0.
constexpr double kUnset = -99999.0;
constexpr int kUnsetInt = -995;
// Marks a Value that is not compared. NaN equals nothing, itself included, so it has to be
// recognised with std::isnan and never handed to a comparison.
const double kAny = std::nan("");
constexpr int kAnyInt = -2147483647;  // integer not checked

// One expected record, shared by the types listed in it. The same index may stand in several rows
// as long as their types differ: index 8 is FlowPattern in the tube-in-tube exchanger,
// NumberPlates in the plate and TANKINDIA in the can.
struct RecordRow {
    std::vector<int> Types;
    int Index;
    const char* Key;
    char Kind;
    double Value;
    int Int;
    const char* Description;  // nullptr: the value of a text record is its description
};

// Compared character by character with the records, so the double blank in "sodium  chloride" and
// the blank at the end have to stay.
const char* const kCoolantIds =
    "coolant id, 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  chloride-water; 5: "
    "calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water mixture ";

// Parameters by index; the tails (SegNum ... EXTSPECSTATE) sit at 21 in the
// plate and the can and at 23 in the tube-in-tube exchanger.
const std::vector<RecordRow> kParameterRows = [] {
    // The records ahead of the tail: 0 to 20 for the plate and for the can, 0 to 22 for the
    // tube-in-tube exchanger. Spelling, capitals and spacing of the descriptions are part of what
    // is checked.
    std::vector<RecordRow> rows = {
        {{kP, kC}, 0, "ConfigurationFile", 's', kAny, kUnsetInt,
         "replace these text with file name and path, having HX configuration"},
        {{kT}, 0, "Dummy", 's', kAny, kUnsetInt, "Dummy input , not used for this model"},
        {{kP, kC}, 1, "HX_ID", 'i', 0.0, 200, "shall be different for individual HXs"},
        {{kT}, 1, "Dummy", 'i', 0.0, 200, "Input 100"},
        {{kP, kC, kT}, 2, "Evap_or_Cond", 'i', kUnset, kUnsetInt, "0 means condenser, other value mean evaporator"},
        {{kP, kC}, 3, "UA_or_Effect", 'i', 1.0, 0,
         "heat exchanger formulas, 0 means effectiveness-NTU form, otherwise, UA-LMTD"},
        {{kT}, 3, "Dummy", 'i', 1.0, 0, "must input 0"},
        {{kP, kC}, 4, "HXType", 'i', kUnset, kUnsetInt, "must be 200"},
        {{kT}, 4, "HXType", 'i', kUnset, kUnsetInt, "must be 201"},
        {{kP, kC}, 5, "HTPDFile", 's', kAny, kUnsetInt, "binary data file contain HT and PD coefficients, can be void."},
        {{kT}, 5, "HTPDFile", 's', kAny, kUnsetInt,
         "binary data file contain HT and PD coefficients, if not given, input NNN."},
        {{kP, kC}, 6, "COOLID", 'i', kUnset, kUnsetInt, kCoolantIds},
        {{kT}, 6, "IFLCF", 'i', kUnset, kUnsetInt,
         "=0, WATER ON INSIDE,  REFRIGERANT ON OUTSIDE,  =1, WATER ON OUTSIDE, REFRIGERANT ON INSIDE "},
        {{kT}, 7, "COOLID", 'i', kUnset, kUnsetInt, kCoolantIds},
        {{kP, kC}, 7, "FlowPattern", 'i', kUnset, kUnsetInt, "0 - counter flow; others - parallel flow"},
        {{kT}, 8, "FlowPattern", 'i', kUnset, kUnsetInt, "0 - counter flow; others - parallel flow"},
        {{kP}, 8, "NumberPlates", 'i', kUnset, kUnsetInt, "total number of plates, include both refrigerant and coolant"},
        {{kP}, 9, "PlatePitch", 'd', kUnset, kUnsetInt, "plate pitch, space + wall thicknesss [in]"},
        {{kP}, 10, "PlateWidth", 'd', kUnset, kUnsetInt, "plate width, [in]"},
        {{kP}, 11, "PlateHeight", 'd', kUnset, kUnsetInt, "plate height, [in]"},
        {{kP}, 12, "BoundThick", 'd', kUnset, kUnsetInt, "bound thickness, [in]"},
        {{kP}, 13, "PlateThick", 'd', kUnset, kUnsetInt, "plate thickness, [in]"},
        {{kP}, 14, "TotalHXArea", 'd', kUnset, kUnsetInt,
         "total plate HX area, include both refrigerant and coolant, [ft^2]"},
        {{kP}, 15, "DiaCoolInPort", 'd', kUnset, kUnsetInt, "inlet coolant port diameter, [in]"},
        {{kP}, 16, "DiaCoolOutPort", 'd', kUnset, kUnsetInt, "outlet coolant port diameter, [in]"},
        {{kP, kC}, 17, "DiaRefrInPort", 'd', kUnset, kUnsetInt, "inlet refrigerant port diameter, [in]"},
        {{kP, kC}, 18, "DiaRefrOutPort", 'd', kUnset, kUnsetInt, "outlet refrigerant port diameter, [in]"},
        {{kP, kC}, 19, "RefrInnerVolume", 'd', kUnset, kUnsetInt, "refrigerant side inner volume, [ft^3]"},
        {{kP}, 20, "PlateCONDUCT", 'd', kUnset, kUnsetInt, "Plate Wall Conductance, [Btu/hr-ft-F]"},
        {{kC}, 8, "TANKINDIA", 'd', kUnset, kUnsetInt, "INNER CYCLINDER OUTSDIE DIAMETER [IN]"},
        {{kC}, 9, "TANKOUTDIA", 'd', kUnset, kUnsetInt, "OUTTER CYCLINDER INSIDE DIAMETER [IN]"},
        {{kC}, 10, "TANKHEIGHT", 'd', kUnset, kUnsetInt, "TANK HEIGHT [IN]"},
        {{kC}, 11, "NumberTUBES", 'i', kUnset, kUnsetInt, "number of parallel tubes"},
        {{kC}, 12, "NUMCOILS", 'd', kUnset, kUnsetInt, "TOTAL NUMBER OF INNER COILS"},
        {{kC}, 13, "TUBEID", 'd', kUnset, kUnsetInt, "TUBE INSIDE DIAMETER [IN]"},
        {{kC}, 14, "TUBEOD", 'd', kUnset, kUnsetInt, "TUBE OUTSIDE DIAMETER [IN]"},
        {{kC}, 15, "ENLARGERATIO", 'd', kUnset, kUnsetInt, "ENLARGE RATIO OF TUBE OUTSIDE SURFACE AREA [-]"},
        {{kC}, 16, "TUBETHICK", 'd', kUnset, kUnsetInt, "TUBE THICKNESS, [in]"},
        {{kC}, 20, "TUBECONDUCT", 'd', kUnset, kUnsetInt, "Tube Wall Conductance, [Btu/hr-ft-F]"},
        {{kT}, 9, "AAF", 'd', kUnset, kUnsetInt, "HEAT EXCHANGER ACTIVE UNCOILED LENGTH (L_hx) (FT)"},
        {{kT}, 10, "NT", 'd', kUnset, kUnsetInt, "NUMBER OF HX FLUTES"},
        {{kT}, 11, "NSECT", 'd', kUnset, kUnsetInt, "NUMBER OF PARALLEL HX UNITS (Typically 1)"},
        {{kT}, 12, "WT", 'd', kUnset, kUnsetInt,
         "IF<0, FLUTED TUBE OUTSIDE SURFACE AREA / UNIT LENGTH (FT), S_vo/L_hx; else, S_vo"},
        {{kT}, 13, "ST", 'd', kUnset, kUnsetInt,
         "IF<0, FLUTED TUBE INSIDE SURFACE AREA  / UNIT LENGTH (FT), S_vi/L_hx; else, S_vi"},
        {{kT}, 14, "RTB", 'd', kUnset, kUnsetInt, "TOTAL # OF HX TURNS (ALL CIRCUITS)"},
        {{kT}, 15, "FP", 'd', kUnset, kUnsetInt, "IF <=1, FLUTE PITCH (IN), IF > 1, HELIX ANGLE (DEGREES)"},
        {{kT}, 16, "DELTA", 'd', kUnset, kUnsetInt, "FLUTE DEPTH (IN)"},
        {{kT}, 17, "DEA", 'd', kUnset, kUnsetInt, "OUTSIDE VOLUME-BASED DIAMETER OF INNER TUBE,D_vo(IN)"},
        {{kT}, 18, "DER", 'd', kUnset, kUnsetInt, "INSIDE  VOLUME-BASED DIAMETER OF INNER TUBE, D_vi(IN)"},
        {{kT}, 19, "DEO", 'd', kUnset, kUnsetInt, "INNER DIAMETER OF OUTSIDE TUBE, Do,i (IN)"},
        {{kT}, 20, "XKT", 'd', kUnset, kUnsetInt, "THERMAL CONDUCTIVITY OF TUBES (BTU/H-FT-F)"},
        {{kT}, 21, "HCONT", 'd', kUnset, kUnsetInt, "CONTACT CONDUCTANCE FACTOR FOR DOUBLE-WALLED HXS"},
        {{kT}, 22, "E", 'd', kUnset, kUnsetInt, "TUBE SURFACE ROUGHNESS (FT)"},
    };
    // Here Index is the distance from SegNum and Types is still empty; the loop below fills in
    // both.
    const RecordRow tail[] = {
        {{}, 0, "SegNum", 'i', kUnset, kUnsetInt, "number of segments for each plate"},
        {{}, 1, "HTADJ_COOL", 'd', kUnset, kUnsetInt, "coolant Side Heat Transfer Multiplier - Heat Transfer"},
        {{}, 2, "HTADJ_REF", 'd', kUnset, kUnsetInt, "Refrigerant Side Heat Tranfer Multiplier"},
        {{}, 3, "DPADJ_REF", 'd', kUnset, kUnsetInt, "Refrigerant Side Pressure Drop Multiplier"},
        {{}, 4, "DPADJ_COOL", 'd', kUnset, kUnsetInt, "Coolant Side Pressure Drop Multiplier"},
        {{}, 5, "FOUL", 'd', kUnset, kUnsetInt, "Fouling Factor"},
        {{}, 6, "CIRCSCALE", 'd', 1.0, kAnyInt, "scaling factor for HX circuits"},
        {{}, 7, "LKTBLE", 'i', kAny, 1, "whether use look-table properties, 1 - use (default), 0-not use"},
        {{}, 8, "EXTSPECSTATE", 'i', kAny, -5,
         "user specified HX state, 1-pure vapor, 0-include 2-phase, -1 - pure liquid"},
    };
    // Each tail record becomes two rows, one for the plate and the can and one for the
    // tube-in-tube exchanger. CIRCSCALE at distance 6 lands at 27 and 29; EXTSPECSTATE at distance
    // 8 lands at 29 and 31, the last indices of the 30 and 32 records.
    for (const RecordRow& r : tail) {
        RecordRow plate = r;
        plate.Types = {kP, kC};
        plate.Index = 21 + r.Index;
        rows.push_back(plate);
        RecordRow tube = r;
        tube.Types = {kT};
        tube.Index = 23 + r.Index;
        rows.push_back(tube);
    }
    return rows;
}();

// What the factory and a new object report for one type. Parameters is a count, so the last valid
// index is one less.
struct ClassRow {
    int Type;
    const char* Class;
    const char* Title;
    int Parameters;
};

// Also the list the other tests loop over when a rule holds for the three types alike.
const ClassRow kClasses[] = {
    {kP, "BPHE001", "HEX\tSEG-TO-SEG BRAZED PLATE HX", 30},
    {kC, "CannisterHX001", "HEX\tSEG-TO-SEG CANNISTER SHELL-&-TUBE HX", 30},
    {kT, "TubInTub001", "HEX\tSEG-TO-SEG; COILED; TUBE-IN-TUB HX", 32},
};

// Goes from the type number to the factory row and from there to a new object, so a number
// registered for the wrong class shows up as well as a wrong title or count.
TEST(SegToSegRecords, TitlesCountsAndTheFactoryRows)
{
    for (const ClassRow& c : kClasses) {
        SCOPED_TRACE(c.Class);
        // Has to stop the loop here, because the next line dereferences the row.
        ASSERT_NE(FindComponentType(c.Type), nullptr);
        EXPECT_STREQ(FindComponentType(c.Type)->ClassName, c.Class);
        std::unique_ptr<Component001> x = NewComponentOfType(c.Type);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->GetTypeID(), c.Type);
        EXPECT_EQ(x->GetTitle(), c.Title);
        EXPECT_EQ(x->GetParameterCount(), c.Parameters);
        EXPECT_EQ(x->GetSolvVariableCount(), 57);
        EXPECT_EQ(x->GetReducedVariableCount(), 18);
        EXPECT_EQ(x->GetResidualCount(), 16);
        // The later tests rely on this relation: they reach the flow and the concentrations
        // through FTCoil003's variable indices.
        EXPECT_NE(dynamic_cast<FTCoil003*>(x.get()), nullptr) << "a detailed coil of the fin-and-tube family";
    }
}

// Walks the table instead of the components, so a record missing from the table would not fail by
// itself; the count kept in `checked` closes that gap.
TEST(SegToSegRecords, EveryParameterByIndex)
{
    int checked = 0;
    for (const RecordRow& r : kParameterRows)
        for (int type : r.Types) {
            SCOPED_TRACE(std::to_string(type) + " P" + std::to_string(r.Index) + " " + r.Key);
            // A new object for each record, so what is compared is the constructor's value,
            // untouched by any row or build.
            std::unique_ptr<Component001> x = NewComponentOfType(type);
            bool ok = false;
            const Parameter& p = x->GetParameter(r.Index, ok);
            ASSERT_TRUE(ok);
            ++checked;
            EXPECT_EQ(p.Key, r.Key);
            EXPECT_EQ(p.Kind, r.Kind);
            EXPECT_EQ(p.Description, r.Description);
            // Flag 0 with code -1 is the pair that the concentrations, tested below as carrying no
            // unit, also hold.
            EXPECT_EQ(p.InternalUnit.Flag, 0);
            EXPECT_EQ(p.InternalUnit.Code, -1);
            if (!std::isnan(r.Value)) {
                EXPECT_DOUBLE_EQ(p.Value, r.Value);
            }
            if (r.Int != kAnyInt) {
                EXPECT_EQ(p.IntValue, r.Int);
            }
        }
    // Every record of the three types once: 30 + 30 + 32.
    EXPECT_EQ(checked, 92);
}

// The entering concentration is an input and the leaving one a computed output, both bounded by 0
// and 1. The unit is checked because the same two variables are inherited from a coil whose
// outside fluid may be air.
TEST(SegToSegRecords, TheConcentrationsCarryNoUnit)
{
    for (const ClassRow& c : kClasses) {
        SCOPED_TRACE(c.Class);
        std::unique_ptr<Component001> x = NewComponentOfType(c.Type);
        bool ok = false;
        const SolvVariable& in = x->GetSolvVariable(FTCoil003::HUMI, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(in.Key, "HUMI");
        EXPECT_EQ(in.Kind, 'i');
        EXPECT_EQ(in.Description, "fluid entering concentration or air specific humidity");
        EXPECT_EQ(in.InternalUnit.Code, -1);
        EXPECT_EQ(in.InternalUnit.Flag, 0);
        EXPECT_FALSE(in.ComputedOutput);
        EXPECT_DOUBLE_EQ(in.Lower, 0.0);
        EXPECT_DOUBLE_EQ(in.Upper, 1.0);
        const SolvVariable& out = x->GetSolvVariable(FTCoil003::HUMO, ok);
        EXPECT_EQ(out.Key, "HUMO");
        EXPECT_EQ(out.Kind, 'r');
        EXPECT_EQ(out.Description, "fluid exit concentration; if air - specific humidity");
        EXPECT_EQ(out.InternalUnit.Code, -1);
        EXPECT_TRUE(out.ComputedOutput);
        EXPECT_DOUBLE_EQ(out.Lower, 0.0);
        EXPECT_DOUBLE_EQ(out.Upper, 1.0);
        EXPECT_DOUBLE_EQ(out.GetStep(), 0.1);
        // The rest stays the base's: the exit pressure, say.
        EXPECT_EQ(x->GetSolvVariable(FTCoil003::POUT, ok).Key, "POUT");
    }
}

// P rows reach the counted records only: the base's records behind the
// count keep their values.
TEST(SegToSegRecords, RowsBeyondTheCountAreRefused)
{
    for (const ClassRow& c : kClasses) {
        SCOPED_TRACE(c.Class);
        std::unique_ptr<Component001> x = NewComponentOfType(c.Type);
        ErrLog log;
        x->SetErrLog(&log);
        // The remainder of a P row after its kind and index, which SetParameter takes as separate
        // arguments. Each call gets a reader of its own, so the second result cannot depend on how
        // far the first one read.
        TokenReader last("KEY\t0\t2.0");
        EXPECT_EQ(x->SetParameter("d", c.Parameters - 1, last), 0);
        TokenReader beyond("KEY\t0\t2.0");
        // The first index past the count. For the plate 29 is accepted and 30 refused; for the
        // tube-in-tube exchanger 31 and 32.
        EXPECT_EQ(x->SetParameter("d", c.Parameters, beyond), -1);
        EXPECT_NE(log.GetText().find("wrong ID"), std::string::npos);
    }
}

// ---- The texts for the coil builder -----------------------------------------------------------

struct StringCase {
    const char* Name;
    int Type;
    Fields Changes;
    double Flow;          // FLD_FLOW_RATE [lb/h]
    // Code, coefficient file, then the records in index order, closed by -256. COOLID is not in
    // the text, and the five numbers before the end are HTADJ_COOL, HTADJ_REF, DPADJ_REF,
    // DPADJ_COOL and FOUL.
    const char* Geometry;
    // A letter for the family (B, C or T), Evap_or_Cond as given, FlowPattern, the number of
    // circuits, the segments and -256. Thus "B,-1,0,19,50,-256" is a counter-flow plate evaporator
    // of 19 channels.
    const char* Circuitry;
    bool Evaporator;
    // For a plate this is (NumberPlates - 1) / 2 in whole numbers: 40 plates give 19, 41 give 20
    // and 3 give 1. The can and the tube-in-tube exchanger have one circuit, whatever NumberTUBES
    // says.
    int Circuits;         // of the built coil
    // Circuits times segments, since each division along the flow becomes a tube of the coil: 19 x
    // 50 = 950, and 19 x 120 = 2280.
    int Tubes;
    bool Fixed = false;   // fixed-coolant mode
    int Turns = 0;        // can: the coil turns the builder reads (0: not a can)
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const StringCase& c, std::ostream* os) { *os << c.Name; }

// The cases sit on both sides of each choice. Segments are raised to at least 50, or 100 for the
// can, and larger numbers stay. Fixed coolant needs DPADJ_COOL below 1e-6 together with a flow
// above 1e6 lb/h; either one exactly at its limit keeps the normal code. The plate then changes
// from 200 to 203 and the tube-in-tube exchanger from 201 to 204, while the can stays at 206.
const StringCase kStrings[] = {
    {"plate of 40 plates", kP, {}, 3000.0,
     "200,NNN,0,40,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,9.4,50,1,1,1,1,0,-256", "B,0,0,19,50,-256",
     false, 19, 950},
    {"plate of 41 plates", kP, {{8, 'i', "NumberPlates", "41"}}, 3000.0,
     "200,NNN,0,41,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,9.4,50,1,1,1,1,0,-256", "B,0,0,20,50,-256",
     false, 20, 1000},
    {"plate SegNum 10 becomes 50", kP, {{21, 'i', "SegNum", "10"}}, 3000.0,
     "200,NNN,0,40,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,9.4,50,1,1,1,1,0,-256", "B,0,0,19,50,-256",
     false, 19, 950},
    {"plate SegNum 120 stays", kP, {{21, 'i', "SegNum", "120"}}, 3000.0,
     "200,NNN,0,40,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,9.4,120,1,1,1,1,0,-256", "B,0,0,19,120,-256",
     false, 19, 2280},
    {"plate fixed coolant", kP, {{25, 'd', "DPADJ_COOL", "0"}}, 2.0e6,
     "203,NNN,0,40,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,9.4,50,1,1,1,0,0,-256", "B,0,0,19,50,-256",
     false, 19, 950, true},
    {"plate DPADJ_COOL of exactly 1e-6", kP, {{25, 'd', "DPADJ_COOL", "1e-6"}}, 2.0e6,
     "200,NNN,0,40,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,9.4,50,1,1,1,1e-06,0,-256",
     "B,0,0,19,50,-256", false, 19, 950},
    {"plate coolant flow of exactly 1000000 lb per h", kP, {{25, 'd', "DPADJ_COOL", "0"}}, 1.0e6,
     "200,NNN,0,40,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,9.4,50,1,1,1,0,0,-256", "B,0,0,19,50,-256",
     false, 19, 950},
    {"plate HXType 201 changes nothing", kP, {{4, 'i', "HXType", "201"}}, 3000.0,
     "200,NNN,0,40,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,9.4,50,1,1,1,1,0,-256", "B,0,0,19,50,-256",
     false, 19, 950},
    {"plate Evap_or_Cond -1 evaporator", kP, {{2, 'i', "Evap_or_Cond", "-1"}}, 3000.0,
     "200,NNN,0,40,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,9.4,50,1,1,1,1,0,-256", "B,-1,0,19,50,-256",
     true, 19, 950},
    {"plate parallel-flow evaporator", kP, {{2, 'i', "Evap_or_Cond", "1"}, {7, 'i', "FlowPattern", "1"}}, 3000.0,
     "200,NNN,1,40,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,9.4,50,1,1,1,1,0,-256", "B,1,1,19,50,-256",
     true, 19, 950},
    {"can", kC, {}, 3000.0, "206,NNN,0,6,8,12,2,10,0.311,0.375,1,0.032,0.375,0.375,0.5,225,100,1,1,1,1,0,-256",
     "C,0,0,1,100,-256", false, 1, 100, false, 10},
    {"can SegNum 60 becomes 100", kC, {{21, 'i', "SegNum", "60"}}, 3000.0,
     "206,NNN,0,6,8,12,2,10,0.311,0.375,1,0.032,0.375,0.375,0.5,225,100,1,1,1,1,0,-256", "C,0,0,1,100,-256", false,
     1, 100, false, 10},
    {"can NUMCOILS 2.5", kC, {{12, 'd', "NUMCOILS", "2.5"}}, 3000.0,
     "206,NNN,0,6,8,12,2,2.5,0.311,0.375,1,0.032,0.375,0.375,0.5,225,100,1,1,1,1,0,-256", "C,0,0,1,100,-256", false,
     1, 100, false, 2},
    {"can fixed coolant keeps 206", kC, {{25, 'd', "DPADJ_COOL", "0"}}, 2.0e6,
     "206,NNN,0,6,8,12,2,10,0.311,0.375,1,0.032,0.375,0.375,0.5,225,100,1,1,1,0,0,-256", "C,0,0,1,100,-256", false,
     1, 100, true, 10},
    {"can Evap_or_Cond -1 evaporator", kC, {{2, 'i', "Evap_or_Cond", "-1"}}, 3000.0,
     "206,NNN,0,6,8,12,2,10,0.311,0.375,1,0.032,0.375,0.375,0.5,225,100,1,1,1,1,0,-256", "C,-1,0,1,100,-256", true,
     1, 100, false, 10},
    {"tube in tube", kT, {}, 3000.0,
     "201,NNN,1,0,10,3,1,-0.5,-0.2,3,30,0.05,0.75,0.65,1.1,223,1,5e-06,50,1,1,1,1,0,-256", "T,0,0,1,50,-256", false, 1,
     50},
    {"tube in tube FP 0.35 a flute pitch", kT, {{15, 'd', "FP", "0.35"}}, 3000.0,
     "201,NNN,1,0,10,3,1,-0.5,-0.2,3,0.35,0.05,0.75,0.65,1.1,223,1,5e-06,50,1,1,1,1,0,-256", "T,0,0,1,50,-256", false,
     1, 50},
    {"tube in tube FP 45 a helix angle", kT, {{15, 'd', "FP", "45"}}, 3000.0,
     "201,NNN,1,0,10,3,1,-0.5,-0.2,3,45,0.05,0.75,0.65,1.1,223,1,5e-06,50,1,1,1,1,0,-256", "T,0,0,1,50,-256", false, 1,
     50},
    {"tube in tube SegNum 20 becomes 50", kT, {{23, 'i', "SegNum", "20"}}, 3000.0,
     "201,NNN,1,0,10,3,1,-0.5,-0.2,3,30,0.05,0.75,0.65,1.1,223,1,5e-06,50,1,1,1,1,0,-256", "T,0,0,1,50,-256", false, 1,
     50},
    {"tube in tube fixed coolant", kT, {{27, 'd', "DPADJ_COOL", "0"}}, 2.0e6,
     "204,NNN,1,0,10,3,1,-0.5,-0.2,3,30,0.05,0.75,0.65,1.1,223,1,5e-06,50,1,1,1,0,0,-256", "T,0,0,1,50,-256", false, 1,
     50, true},
    {"tube in tube Dummy file name never read", kT, {{0, 's', "Dummy", "plate_channel.circ"}}, 3000.0,
     "201,NNN,1,0,10,3,1,-0.5,-0.2,3,30,0.05,0.75,0.65,1.1,223,1,5e-06,50,1,1,1,1,0,-256", "T,0,0,1,50,-256", false, 1,
     50},
};

class SegToSegStrings : public ::testing::TestWithParam<StringCase> {};

// Follows a case through three stages: the two texts, the settings left in the component and its
// coil link, and the coil the registry holds. A failure in the last stage with the texts intact
// points to the builder.
TEST_P(SegToSegStrings, GoldenTextAndTheCoilBuiltFromIt)
{
    const StringCase& c = GetParam();
    Built b = Build(c.Type, c.Changes, c.Flow);
    // A failed build must stop here, since the checks below look up the coil by its id.
    ASSERT_EQ(b.B->Status, 0) << b.Log() << HXErrLog.GetText();
    SegToSegHX& x = b.X();
    EXPECT_EQ(x.GetGeometryText(), c.Geometry);
    EXPECT_EQ(x.GetCircuitryString(), c.Circuitry);
    EXPECT_EQ(x.IsEvaporator(), c.Evaporator);
    EXPECT_EQ(x.Coil().Evaporator != 0, c.Evaporator) << "the reduced model's mode";
    EXPECT_EQ(x.Coil().UAGiven, 0);
    // The code written is the code stored.
    const int code = std::stoi(std::string(c.Geometry).substr(0, 3));
    // The build overwrites the HXType that was read. The plate given 201 ends with 200, and a
    // plate in fixed-coolant mode ends with 203.
    EXPECT_EQ(b.P(SegToSegHX::HXType).IntValue, code);
    EXPECT_EQ(x.Coil().FixedFluid2, c.Fixed ? 1 : 0) << "the liquid-side byte";

    // The coil the builder made of the texts, under the id HX_ID now holds.
    const int id = x.Coil().GetCoilID();
    EXPECT_EQ(b.P(SegToSegHX::HX_ID).IntValue, id);
    // No HX_ID row is written in these cases, so the id is one the registry hands out itself; a
    // requested negative id is tested further down.
    EXPECT_GE(id, gCoil_Wrapper::kFirstCoilId);
    EXPECT_EQ(GetCoilCircNum(id), c.Circuits);
    // With -1 as the circuit the count covers the whole coil, 950 for the 40-plate case, not the
    // 50 of one channel.
    EXPECT_EQ(GetCoilTubNum(-1, id), c.Tubes);
    // The divisions along the flow are tubes here, so a single tube is not divided again.
    EXPECT_EQ(GetCoilSegNum(id), 1);
    // The section count comes back through the reference argument; starting at 0 makes an unfilled
    // result fail.
    int sections = 0;
    GetCoilSectionNum(sections, id);
    EXPECT_EQ(sections, 1);
    const CoilDimension& cd = GetCoilObject(id).sections.at(0).geometry;
    // The tubes of one circuit, 950 / 19 = 50. The whole-number division is exact, as the tubes
    // are a multiple of the circuits in each case.
    EXPECT_DOUBLE_EQ(cd.rowCount, c.Tubes / c.Circuits) << "divisions along the flow";
    EXPECT_EQ(cd.finType, code);
    if (c.Turns > 0) {
        // The geometry text still says 2.5 for NUMCOILS 2.5, and the builder takes 2 from it; the
        // fraction is lost on reading, not on writing.
        EXPECT_EQ(cd.plateCount, c.Turns) << "the can's turns, read as an integer";
    }
}

// The case names turn into test names, so they have to stay distinct within the table.
INSTANTIATE_TEST_SUITE_P(Types, SegToSegStrings, ::testing::ValuesIn(kStrings),
                         miratest::NameFrom<&StringCase::Name>{});

// The record's unset value is its description, which holds a comma and so
// could never travel as one field: it names no file.
TEST(SegToSegBuild, AnUnsetCoefficientFileNamesNoFile)
{
    for (const ClassRow& c : kClasses) {
        SCOPED_TRACE(c.Class);
        Built b;
        b.B = hxtest::BuildOne(c.Type, Rows(Without(BaseOf(c.Type), SegToSegHX::HTPDFile), 3000.0));
        ASSERT_EQ(b.B->Status, 0) << b.Log() << HXErrLog.GetText();
        // The three-digit code fills positions 0 to 2, so the file name field starts with the
        // comma at position 3.
        EXPECT_EQ(b.X().GetGeometryText().substr(3, 5), ",NNN,");
    }
}

// A name longer than three characters is a circuitry file: one plate
// channel of 50 tubes, the same coil the generated circuitry of three
// plates gives, although the plates say 40.
TEST(SegToSegBuild, AConfigurationFileOfFourCharactersIsRead)
{
    // Three plates enclose one refrigerant channel, (3 - 1) / 2 = 1, which makes this the
    // generated twin of the circuitry in the fixture.
    Built generated = Build(kP, {{8, 'i', "NumberPlates", "3"}});
    ASSERT_EQ(generated.B->Status, 0) << generated.Log();
    ASSERT_EQ(generated.X().GetCircuitryString(), "B,0,0,1,50,-256");
    // This reference is still read after the second build below, so the first coil has to stay
    // registered until the end of the test.
    const gCoil& g = GetCoilObject(generated.X().Coil().GetCoilID());

    Built fromFile;
    // The row gives a bare file name, so the callback has to put the fixture in the working folder
    // before the component reads it. "p.cf" has four characters, the shortest name that counts as
    // a file; "NNN" with three does not.
    fromFile.B = hxtest::BuildOne(kP, Rows(With(kPlate, {{0, 's', "ConfigurationFile", "p.cf"}}), 3000.0), [] {
        std::filesystem::copy_file(miratest::Fixture("components/plate_channel.circ"), "p.cf");
    });
    ASSERT_EQ(fromFile.B->Status, 0) << fromFile.Log() << HXErrLog.GetText();
    SegToSegHX& x = fromFile.X();
    EXPECT_EQ(x.GetCircuitryString(), "") << "no circuitry generated";
    EXPECT_EQ(x.Coil().StringMode, 0) << "file mode";
    const gCoil& f = GetCoilObject(x.Coil().GetCoilID());
    ASSERT_EQ(f.circuitCount, 1);
    ASSERT_EQ(f.tubeCount, 50);
    // Stops before the loop, which uses one index for both lists.
    ASSERT_EQ(f.tubes.size(), g.tubes.size());
    for (std::size_t t = 0; t < f.tubes.size(); ++t) {
        SCOPED_TRACE(t);
        // Row, previous tube and first upstream link describe where a tube lies and what feeds it,
        // so equality here means the same flow path and not merely the same number of tubes.
        EXPECT_EQ(f.tubes[t].row, g.tubes[t].row);
        EXPECT_EQ(f.tubes[t].previousTube, g.tubes[t].previousTube);
        EXPECT_EQ(f.tubes[t].upstream[0], g.tubes[t].upstream[0]);
    }
    EXPECT_EQ(f.circuits[0].tubes, g.circuits[0].tubes);
}

TEST(SegToSegBuild, AMissingConfigurationFileFailsWithARowNamingIt)
{
    // "none" has four characters and is therefore taken as a file name, unlike the three-character
    // "NNN" of the base table.
    Built b = Build(kP, {{0, 's', "ConfigurationFile", "none"}});
    EXPECT_NE(b.B->Status, 0);
    EXPECT_NE(b.Log().find("BPHE001::LetCoefficients"), std::string::npos) << b.Log();
    EXPECT_NE(b.Log().find("circuitry file \"none\""), std::string::npos) << b.Log();
}

// The tail records sit at 21 in the plate and the can and at 23 in the
// tube-in-tube exchanger; each reaches the coil link from its own place.
struct TailCase {
    const char* Name;
    int Type;
    // The tail records are addressed from here: CIRCSCALE at First + 6, LKTBLE at First + 7 and
    // EXTSPECSTATE at First + 8, which gives 27 to 29 or 29 to 31.
    int First;  // SegNum's index
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.Name; }

class SegToSegTails : public ::testing::TestWithParam<TailCase> {};

// Sets each tail record to something other than its default (scale 1, tables on, exit state -5),
// so a record read from a neighbouring index cannot pass by chance.
TEST_P(SegToSegTails, ScaleTablesAndExitStateComeFromTheirRecords)
{
    const TailCase& c = GetParam();
    // LKTBLE 0 takes an object that computes on its own: the library-backed
    // one of "REFR, R134a, 0".
    Built b = Build(c.Type,
                    {{c.First + 6, 'd', "CIRCSCALE", "3"},
                     {c.First + 7, 'i', "LKTBLE", "0"},
                     {c.First + 8, 'i', "EXTSPECSTATE", "1"},
                     {1, 'i', "HX_ID", "-7"}},
                    3000.0, "R134a, 0");
    ASSERT_EQ(b.B->Status, 0) << b.Log();
    const gCoil_Wrapper& link = b.X().Coil();
    EXPECT_DOUBLE_EQ(link.CircuitScale, 3.0);
    EXPECT_EQ(link.UseFluidObject, 1) << "LKTBLE 0: the fluid object instead of tables";
    // A given exit state turns the switch on as well as storing the state; both are needed to tell
    // a request from the default.
    EXPECT_EQ(link.SpecifiedStateSwitch, 1);
    EXPECT_EQ(link.SpecifiedState, 1) << "pure vapour at the exit";
    // A negative requested id is the one the coil gets.
    EXPECT_EQ(link.GetCoilID(), -7);
    // Automatic ids start at kFirstCoilId, so -7 can only have come from the HX_ID row, and the
    // record still holds it after the build.
    EXPECT_EQ(b.P(SegToSegHX::HX_ID).IntValue, -7);
    EXPECT_EQ(b.B->Component->GetSubstanceCode(0), -1) << "the system's first refrigerant";
}

INSTANTIATE_TEST_SUITE_P(Types, SegToSegTails,
                         ::testing::Values(TailCase{"plate", kP, 21}, TailCase{"can", kC, 21},
                                           TailCase{"tube in tube", kT, 23}),
                         miratest::NameFrom<&TailCase::Name>{});

// ---- The plate coefficient file -----------------------------------------------------------------

// Records of seven doubles: a set code and six coefficients. The values are
// synthetic (a maker's measured sets are not public); set 1 carries the
// single-phase fit of four values, sets 2 to 6 quintics.
void WriteCoefficients(const std::filesystem::path& path, const std::vector<std::vector<double>>& records)
{
    // Binary mode keeps bytes that look like line ends from being translated. The file has no
    // header: 56 bytes for each record, in the machine's own byte order.
    std::ofstream out(path, std::ios::binary);
    for (const std::vector<double>& r : records) {
        // In a helper a failed ASSERT leaves the helper and not the test, so the file would be cut
        // short and the checks after the build would still run.
        ASSERT_EQ(r.size(), 7U);
        out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(sizeof(double) * 7));
    }
}

// The first number is the set code, the rest its coefficients, filled up with zeros to a fixed
// length of seven. The six sets have different leading values, so a set stored under the wrong
// code is noticed.
const std::vector<std::vector<double>> kCoefficientSets = {
    {1, 0.16, 0.35, -2700.0, 220.0, 0.0, 0.0},   {2, 1.0, 0.1, 0.01, 0.0, 0.0, 0.0},
    {3, 2.0, 0.2, 0.02, 0.0, 0.0, 0.0},          {4, 0.26422, 0.088209, 0.0, 0.0, 0.0, 0.0},
    {5, 1.8, 0.0, 0.0, 0.0, 0.0, 0.0},           {6, 0.28946, -0.20689, 0.10504, 0.0, 0.0, 0.0},
};

TEST(SegToSegBuild, ThePlateCoefficientFileFillsTheSets)
{
    // The callback writes the file ahead of the build, under the same relative name the HTPDFile
    // row carries.
    auto b = hxtest::BuildOne(kP, Rows(With(kPlate, {{5, 's', "HTPDFile", "plate.bin"}}), 3000.0),
                              [] { WriteCoefficients("plate.bin", kCoefficientSets); });
    ASSERT_EQ(b->Status, 0) << HXErrLog.GetText();
    auto& x = *dynamic_cast<SegToSegHX*>(b->Component);
    // Fourteen characters take in the code, the name and the comma behind it, so a shortened or
    // lengthened name fails.
    EXPECT_EQ(x.GetGeometryText().substr(0, 14), "200,plate.bin,");
    const CoilDimension& cd = GetCoilObject(x.Coil().GetCoilID()).sections.at(0).geometry;
    for (const std::vector<double>& r : kCoefficientSets) {
        const int set = static_cast<int>(r[0]);
        SCOPED_TRACE(set);
        const double* read = PlateCoefficientSet(cd, set);
        // A set that was not filled gives a null pointer, which must not reach the loop below.
        ASSERT_NE(read, nullptr);
        // Index 0 of a record is its code, hence the shift by one. Set 1 is compared over four
        // values, the others over six; plain equality is right because the doubles are copied and
        // not converted through text.
        for (int k = 0; k < (set == 1 ? 4 : 6); ++k) EXPECT_EQ(read[k], r[1 + k]);
    }
}

// A missing coefficient file leaves the build at status 0 with the sets empty, whereas a missing
// circuitry file fails the build.
TEST(SegToSegBuild, AMissingPlateCoefficientFileOnlyWarns)
{
    miratest::ScopedWorkDir dir;
    // HXErrLog is global, so rows from earlier tests are cleared first, and it is reset again
    // right after the build so that later tests do not go on writing to this file.
    HXErrLog.Reset();
    HXErrLog.SetFile("coil.htm");
    HXErrLog.PrintOn();
    auto b = hxtest::BuildOne(kP, Rows(With(kPlate, {{5, 's', "HTPDFile", "missing.bin"}}), 3000.0));
    HXErrLog.Reset();
    ASSERT_EQ(b->Status, 0) << b->Component->GetLog().GetText();
    // Read by its full path, so the result does not depend on which folder is current after the
    // build.
    const std::string log = miratest::ReadFile(dir.Path() / "coil.htm");
    // The row names the file and the component that reads it.
    EXPECT_NE(log.find("<TD>Warning!</TD>\n\t\t<TD>ReadPHECoefficient</TD>\n\t\t<TD>File not found: missing.bin: "
                       "No such file or directory [component 0 \"probe\" (type 29)]</TD>"),
              std::string::npos)
        << log;
    auto& x = *dynamic_cast<SegToSegHX*>(b->Component);
    const CoilDimension& cd = GetCoilObject(x.Coil().GetCoilID()).sections.at(0).geometry;
    for (int set = 1; set <= 6; ++set) EXPECT_EQ(PlateCoefficientSet(cd, set), nullptr) << set;
}

// ---- Coolant ids ------------------------------------------------------------------------------

struct CoolantCase {
    const char* Name;
    int Type;
    const char* Id;     // nullptr: no P row, the record's unset value
    int OutsideFluid;   // what the coil run gets; -2: refused
};

void PrintTo(const CoolantCase& c, std::ostream* os) { *os << c.Name; }

// The coil's number is the id less one: 0 becomes -1 for moist air, 1 becomes 0 and 7 becomes 6.
// The refused cases lie just outside both ends of 0 .. 7, and the cases without a row show that no
// default coolant is assumed.
const CoolantCase kCoolantCases[] = {
    {"plate 0 moist air", kP, "0", -1},         {"plate 1 water", kP, "1", 0},
    {"plate 7 ethyl alcohol", kP, "7", 6},      {"plate 8 refused", kP, "8", -2},
    {"plate -1 refused", kP, "-1", -2},         {"plate unset refused", kP, nullptr, -2},
    {"can 3 ethylene glycol", kC, "3", 2},      {"can unset refused", kC, nullptr, -2},
    {"tube in tube 2 propylene glycol", kT, "2", 1}, {"tube in tube unset refused", kT, nullptr, -2},
    {"tube in tube 9 refused", kT, "9", -2},
};

class SegToSegCoolants : public ::testing::TestWithParam<CoolantCase> {};

TEST_P(SegToSegCoolants, TheIdReachesTheCoilOrIsRefused)
{
    const CoolantCase& c = GetParam();
    // COOLID is record 6 in the plate and the can but 7 in the tube-in-tube exchanger. The
    // conversion to int gives both branches of the conditional one type.
    const int record = c.Type == kT ? int{TubInTub001::COOLID} : int{BPHE001::COOLID};
    // The base row has to go first, or the unset cases would still be built with water.
    Fields fields = Without(BaseOf(c.Type), record);
    if (c.Id != nullptr) fields.push_back({record, 'i', "COOLID", c.Id});
    Built b;
    b.B = hxtest::BuildOne(c.Type, Rows(fields, 3000.0));
    if (c.OutsideFluid == -2) {
        EXPECT_NE(b.B->Status, 0);
        EXPECT_NE(b.Log().find("COOLID"), std::string::npos) << b.Log();
        EXPECT_NE(b.Log().find("outside 0 .. 7"), std::string::npos) << b.Log();
        // A refused build still leaves a coil link that can be read, so the range is checked there
        // too: -1 to 6 are the numbers the ids 0 to 7 map to.
        EXPECT_GE(b.X().Coil().Input.outsideFluid, -1) << "no id outside the coolant tables reaches the coil";
        EXPECT_LE(b.X().Coil().Input.outsideFluid, 6);
        // A refused case ends here; the checks below need a successful build.
        return;
    }
    ASSERT_EQ(b.B->Status, 0) << b.Log();
    EXPECT_EQ(b.X().Coil().Input.outsideFluid, c.OutsideFluid);
}

INSTANTIATE_TEST_SUITE_P(Ids, SegToSegCoolants, ::testing::ValuesIn(kCoolantCases),
                         miratest::NameFrom<&CoolantCase::Name>{});

// ---- Refresh ----------------------------------------------------------------------------------

// Any event but 0 writes the geometry again with the code of the build and
// re-reads it into the coil; event 0 only asks for that refresh.
TEST(SegToSegRefresh, TheStoredCodeIsWrittenAgainAndReRead)
{
    // Starts in fixed-coolant mode, DPADJ_COOL 0 with a flow of 2e6 lb/h, so that the stored code
    // is 203 and differs from the plate's usual 200.
    Built b = Build(kP, {{25, 'd', "DPADJ_COOL", "0"}}, 2.0e6);
    ASSERT_EQ(b.B->Status, 0) << b.Log();
    SegToSegHX& x = b.X();
    ASSERT_EQ(x.GetGeometryText().substr(0, 4), "203,");
    const int id = x.Coil().GetCoilID();
    bool ok = false;
    // The coolant side changes, the plate conducts more.
    x.GetParameter(BPHE001::DPADJ_COOL, ok).Value = 1.0;
    // With DPADJ_COOL 1 and this flow a new build would write 200. The 203 expected below
    // therefore shows that a refresh keeps the code of the build and does not choose it again.
    x.GetSolvVariable(FTCoil003::FLD_FLOW_RATE, ok).Value = 3000.0;
    x.GetParameter(BPHE001::PlateCONDUCT, ok).Value = 15.0;

    // Clears the flag first, so that a set flag afterwards can only come from event 0.
    x.SetRefresh(false);
    EXPECT_EQ(x.OnRunEvent(0, 0, 0), 0);
    EXPECT_TRUE(x.WantsRefresh()) << "event 0 asks for the refresh, parameter or not";
    EXPECT_EQ(x.GetGeometryText().substr(0, 4), "203,") << "event 0 writes nothing";

    EXPECT_EQ(x.OnRunEvent(1, 0, 1), 0) << b.Log();
    // Both changed records show up, PlateCONDUCT as 15 and DPADJ_COOL as 1, while the code at the
    // front stays.
    EXPECT_EQ(x.GetGeometryText(),
              "203,NNN,0,40,0.0866,4.9,12,0.2,0.016,12.75,0.9,0.9,0.9,0.9,0.046,15,50,1,1,1,1,0,-256");
    // 1 Btu/(h ft F) = 1.7307347 W/(m K); the reader rounds the factor.
    const CoilDimension& cd = GetCoilObject(id).sections.at(0).geometry;
    // 15 Btu/(h ft F) is about 25.961 W/(m K); the allowance of one part in a thousand, about
    // 0.026, covers the rounded factor and is far too small to let the old 9.4 pass.
    EXPECT_NEAR(cd.wallConductivity, 15.0 * 1.7307347, 15.0 * 1.7307347 * 1e-3);
    EXPECT_EQ(x.Coil().GetCoilID(), id) << "the same coil";
}

TEST(SegToSegRefresh, ACircuitScaleNotAboveZeroCountsMinusOne)
{
    // Starts from a scale of 2, not the default 1, so that a refused value can be told from one
    // reset to the default.
    Built b = Build(kT, {{29, 'd', "CIRCSCALE", "2"}});
    ASSERT_EQ(b.B->Status, 0) << b.Log();
    SegToSegHX& x = b.X();
    EXPECT_DOUBLE_EQ(x.Coil().CircuitScale, 2.0);
    bool ok = false;
    // Zero is the edge of the refused range: the scale has to be strictly positive.
    x.GetParameter(TubInTub001::CIRCSCALE, ok).Value = 0.0;
    EXPECT_EQ(x.OnRunEvent(1, 0, 1), -1);
    EXPECT_DOUBLE_EQ(x.Coil().CircuitScale, 2.0) << "the scale keeps its value";
    EXPECT_NE(b.Log().find("CIRCSCALE"), std::string::npos) << b.Log();

    // The same value refused at build time, where no earlier scale exists and the link keeps its
    // initial 1.
    Built zero = Build(kC, {{27, 'd', "CIRCSCALE", "0"}});
    EXPECT_NE(zero.B->Status, 0) << "the build counts -1";
    EXPECT_DOUBLE_EQ(zero.X().Coil().CircuitScale, 1.0);
    EXPECT_NE(zero.Log().find("CannisterHX001::LetCoefficients"), std::string::npos) << zero.Log();
}

TEST(SegToSegRefresh, ACoolantIdOutOfRangeIsRefusedAgain)
{
    Built b = Build(kC, {{6, 'i', "COOLID", "2"}});
    ASSERT_EQ(b.B->Status, 0) << b.Log();
    SegToSegHX& x = b.X();
    ASSERT_EQ(x.Coil().Input.outsideFluid, 1);
    bool ok = false;
    // COOLID is an integer record, so its IntValue is changed, where CIRCSCALE above is changed
    // through Value.
    x.GetParameter(CannisterHX001::COOLID, ok).IntValue = 11;
    // The sign is what counts here: a refused refresh is negative, a successful one is 0.
    EXPECT_LT(x.OnRunEvent(1, 0, 1), 0);
    EXPECT_EQ(x.Coil().Input.outsideFluid, 1) << "the coil keeps its coolant";
    // The row names the method that refused, OnRunEvent here and LetCoefficients during a build,
    // which tells a bad input file from a value changed during the run.
    EXPECT_NE(b.Log().find("CannisterHX001::OnRunEvent"), std::string::npos) << b.Log();
}

}  // namespace
