/*
 * Builds the text descriptions of three refrigerant-to-coolant exchangers, passes them to the
 * inherited coil link and keeps them current between solves. The base class runs the sequence from
 * its Layout, and each concrete type adds its record table, its geometry fields and, for the
 * plate, a channel count. LetCoefficients settles the segment count and layout code in the
 * parameter records, writes both texts from those records, builds the coil and then passes on
 * coolant, scale and property settings. OnRunEvent later resends only geometry, coolant and scale,
 * using the coil id the build stored, so a successful build has to come first.
 */
#include "components/hx/SegToSegHX.h"

#include <iterator>

#include "base/ErrLog.h"
#include "base/UnitType.h"
#include "components/hx/HXSupport.h"

namespace {

constexpr const char* kCoolants =
    "coolant id, 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  chloride-water; 5: "
    "calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water mixture ";

// The coolant's concentration takes the places of the base's humidity ratios.
constexpr hx::VarRow kConcentrations[] = {
    {FTCoil003::HUMI, 'i', kNoUnit, "HUMI", false, 0, 1, 0.1, "fluid entering concentration or air specific humidity"},
    {FTCoil003::HUMO, 'r', kNoUnit, "HUMO", true, 0, 1, 0.1, "fluid exit concentration; if air - specific humidity"},
};

// SegNum and the eight records after it, the same in every type.
constexpr SegToSegHX::ParamRow kTail[] = {
    {SegToSegHX::kSegNum, 'i', "SegNum", "number of segments for each plate"},
    {SegToSegHX::kHtAdjCool, 'd', "HTADJ_COOL", "coolant Side Heat Transfer Multiplier - Heat Transfer"},
    {SegToSegHX::kHtAdjRef, 'd', "HTADJ_REF", "Refrigerant Side Heat Tranfer Multiplier"},
    {SegToSegHX::kDpAdjRef, 'd', "DPADJ_REF", "Refrigerant Side Pressure Drop Multiplier"},
    {SegToSegHX::kDpAdjCool, 'd', "DPADJ_COOL", "Coolant Side Pressure Drop Multiplier"},
    {SegToSegHX::kFoul, 'd', "FOUL", "Fouling Factor"},
    {SegToSegHX::kCircScale, 'd', "CIRCSCALE", "scaling factor for HX circuits"},
    {SegToSegHX::kLookupTables, 'i', "LKTBLE", "whether use look-table properties, 1 - use (default), 0-not use"},
    {SegToSegHX::kSpecifiedState, 'i', "EXTSPECSTATE",
     "user specified HX state, 1-pure vapor, 0-include 2-phase, -1 - pure liquid"},
};
// The constructor copies kTailRecords rows into a fixed array, so a record added to the Tail enum
// needs its row here, and the other way round.
static_assert(std::size(kTail) == SegToSegHX::kTailRecords);

// The coefficient file name travels as one comma-separated field. The
// record's unset value, its description, holds a comma: it names no file.
std::string FileField(const std::string& name)
{
    // A comma inside the name would push every later field of the geometry text one place on. An
    // empty name passes through as an empty field.
    return name.find(',') == std::string::npos ? name : std::string("NNN");
}

}  // namespace

// Runs after FTCoil003's constructor and before the concrete type's own, so it lays the shared
// tail over the base's records and leaves the head and body records to the derived constructor.
// The layout has to be stored first, because TailRecord computes its positions from it.
SegToSegHX::SegToSegHX(const Layout& layout) : layout_(layout)
{
    UseRecords(layout.Parameters, kVariables);
    hx::DefineRows(vars_, kConcentrations);
    // kTail holds offsets from SegNum, so each row is shifted in a local copy. FOUL, offset 5,
    // lands on record 26 in BPHE001 (SegNum 21) and on 28 in TubInTub001 (SegNum 23).
    ParamRow tail[kTailRecords];
    for (int k = 0; k < kTailRecords; ++k) {
        tail[k] = kTail[k];
        tail[k].Index += layout.FirstTail;
    }
    DefineParameters(tail);
    // ApplyScale rejects a scale that is not positive, so the record starts at a usable value.
    TailRecord(kCircScale).Value = 1.0;
    TailRecord(kLookupTables).IntValue = 1;
    TailRecord(kLookupTables).Value = 1.0;
    // -5 lies outside the fixed states -1, 0 and 1, so the exit state starts free. Integer and
    // real are set together to keep the two halves of the record equal.
    TailRecord(kSpecifiedState).IntValue = -5;
    TailRecord(kSpecifiedState).Value = -5.0;
}

void SegToSegHX::DefineParameters(std::span<const ParamRow> rows)
{
    for (const ParamRow& r : rows) P(r.Index).Define(r.Kind, kNoUnit, r.Key, r.Description);
}

// Serves only the types with COOLID at 6 and FlowPattern at 7. TubInTub001 has IFLCF at 6, which
// moves both one place on, so it defines its own head.
void SegToSegHX::DefinePlateHead()
{
    static constexpr ParamRow kHead[] = {
        {0, 's', "ConfigurationFile", "replace these text with file name and path, having HX configuration"},
        {1, 'i', "HX_ID", "shall be different for individual HXs"},
        {2, 'i', "Evap_or_Cond", "0 means condenser, other value mean evaporator"},
        {3, 'i', "UA_or_Effect", "heat exchanger formulas, 0 means effectiveness-NTU form, otherwise, UA-LMTD"},
        {4, 'i', "HXType", "must be 200"},
        {5, 's', "HTPDFile", "binary data file contain HT and PD coefficients, can be void."},
        {6, 'i', "COOLID", kCoolants},
        {7, 'i', "FlowPattern", "0 - counter flow; others - parallel flow"},
    };
    DefineParameters(kHead);
}

int SegToSegHX::HandCoolant(const char* location)
{
    // The link counts coolants from one lower than the record: id 0 becomes -1, 1 becomes 0 and 7
    // becomes 6. A refused id leaves the link's fluid as it was.
    const int id = P(layout_.CoolantId).IntValue;
    if (id < 0 || id > kMaxCoolantId) {
        GetLog().RaiseError(location, "coolant id COOLID " + std::to_string(id) + " outside 0 .. 7");
        return -1;
    }
    coil_.LetFluidType(id - 1);
    return 0;
}

// Reads the scale through the tail because its place differs by type, 27 in BPHE001 and 29 in
// TubInTub001. Build and run events both call it, so a new scale needs no rebuild.
int SegToSegHX::ApplyScale(const char* location)
{
    const int r = SetCircuitScale(TailRecord(kCircScale).Value);
    if (r != 0) GetLog().RaiseError(location, "circuit scale CIRCSCALE not positive");
    return r;
}

// Joins the layout code, the coefficient file, the type's own fields from WriteBody, SegNum and
// the five factors from HTADJ_COOL to FOUL. The field order is the format, so the loop depends on
// the order of the Tail enum. HXType is read from its record, which LetCoefficients must have
// written before. The frost argument has no effect here.
std::string SegToSegHX::GeometryString(double) const
{
    hx::CoilBuilderText t;
    WriteBody(t);
    t.Int(TailRecord(kSegNum).IntValue);
    for (int k = kHtAdjCool; k <= kFoul; ++k) t.Real(TailRecord(k).Value);
    return std::to_string(P(HXType).IntValue) + "," + FileField(P(HTPDFile).Description) + "," + t.Finish();
}

// A condenser of 40 plates in counter flow with 50 segments gives "B,0,0,19,50,-256".
std::string SegToSegHX::CircuitryString() const
{
    hx::CoilBuilderText t;
    t.Int(P(Evap_or_Cond).IntValue).Int(P(layout_.FlowPattern).IntValue).Int(ChannelCount());
    t.Int(TailRecord(kSegNum).IntValue);
    return std::string(1, layout_.CircuitryLetter) + "," + t.Finish();
}

// Stops with the build's own status if the coil cannot be built, and with -1 if it has more than
// one section. After that the remaining steps all run even when one fails, and their statuses are
// added up.
int SegToSegHX::LetCoefficients()
{
    const std::string where = std::string(layout_.Class) + "::LetCoefficients";
    ErrLog& log = GetLog();

    Parameter& segments = TailRecord(kSegNum);
    // The raised count goes back into the record, so both texts and the user see the number in
    // use: 20 segments become 50 for a plate and 100 for the can. This has to precede both string
    // builders.
    if (segments.IntValue < layout_.MinimumSegments) {
        segments.IntValue = layout_.MinimumSegments;
        segments.Value = layout_.MinimumSegments;
    }
    if (!CoolantTubes()) {
        // A look-up value of 2 marks both sides with -2; any other value gives -1.
        const int code = TailRecord(kLookupTables).IntValue == 2 ? -2 : -1;
        SubstanceCode0 = code;
        SubstanceCode1 = code;
    }
    // A coolant flow no solve would move, without a coolant drop: the coil
    // model keeps the coolant at its inlet temperature.
    const bool fixedCoolant =
        TailRecord(kDpAdjCool).Value < kFixedCoolantDrop && V(FLD_FLOW_RATE).Value > kFixedCoolantFlow;
    // Both limits are strict: a drop multiplier of 0 with a flow of exactly 1,000,000 lb/h stays
    // in normal mode. The flow is the variable's value at the time of the build.
    if (fixedCoolant) coil_.FixedFluid2 = 1;
    // Overwrites whatever the user entered, and must come before GeometryString, which takes its
    // first field from this record.
    P(HXType).IntValue = fixedCoolant ? layout_.FixedCoolantCode : layout_.TypeCode;
    geometry_ = GeometryString(1.0);

    evaporator_ = P(Evap_or_Cond).IntValue != 0;
    coil_.UAGiven = 0;
    // Testing the layout index first keeps P from being called with -1 for the type that has no
    // file record.
    const bool fromFile =
        layout_.ConfigurationFile >= 0 && P(layout_.ConfigurationFile).Description.size() > 3;
    circuitry_ = fromFile ? std::string() : CircuitryString();
    // BuildCoil receives a file path or the circuitry itself through the same argument; this mode,
    // 0 for a path and 1 for text, tells them apart.
    coil_.LetCircuitryMode(fromFile ? 0 : 1);
    const std::string& circuitry = fromFile ? P(layout_.ConfigurationFile).Description : circuitry_;
    const int build = coil_.BuildCoil(evaporator_ ? 1 : 0, P(HX_ID).IntValue, circuitry, geometry_);
    // Stored before the status check, so the record shows the coil's id even after a failed build.
    // OnRunEvent addresses the coil by this number.
    P(HX_ID).IntValue = coil_.GetCoilID();
    if (build != 0) {
        log.RaiseError(where, (fromFile ? "coil not built from circuitry file \"" : "coil not built from circuitry \"") +
                                  circuitry + "\" and geometry \"" + geometry_ + "\"");
        return build;
    }
    // Only one geometry text is written, so a circuitry file that describes several sections is
    // refused.
    if (coil_.GetSectionCount() != 1) {
        log.RaiseError(where, "circuitry of " + std::to_string(coil_.GetSectionCount()) +
                                  " sections; this exchanger takes one section");
        return -1;
    }
    const int coolant = HandCoolant(where.c_str());
    const int setup = FinishSetup();
    const int scale = ApplyScale(where.c_str());
    const int lookup = SetLookupTables(TailRecord(kLookupTables).IntValue);
    coil_.LetSpecifiedState(TailRecord(kSpecifiedState).IntValue);
    return build + coolant + setup + scale + lookup;
}

int SegToSegHX::OnRunEvent(int event, int, int)
{
    // A plain event 0 only asks for a refresh; no text is rewritten and the link is not touched.
    if (event == 0) {
        Refresh = true;
        return 0;
    }
    const std::string where = std::string(layout_.Class) + "::OnRunEvent";
    // The code of the build stays: the coolant flow of a run does not switch
    // the layout the coil was built with.
    geometry_ = GeometryString(1.0);
    // Circuitry is not written again here, so a changed plate count alters the geometry fields but
    // keeps the channels of the last build until LetCoefficients runs.
    const int coolant = HandCoolant(where.c_str());
    const int strings = coil_.LetTubFinStrings(geometry_, P(HX_ID).IntValue);
    if (strings != 0) GetLog().RaiseError(where, "section geometry not read from \"" + geometry_ + "\"");
    return coolant + strings + ApplyScale(where.c_str());
}

// ---- BPHE001 -----------------------------------------------------------------------------

BPHE001::BPHE001()
    : SegToSegHX(Layout{"BPHE001", kParameterCount, ConfigurationFile, COOLID, FlowPattern, SegNum, 50, 200, 203,
                        'B'})
{
    TypeID = kTypeNumber;
    DefinePlateHead();
    static constexpr ParamRow kPlate[] = {
        {NumberPlates, 'i', "NumberPlates", "total number of plates, include both refrigerant and coolant"},
        {PlatePitch, 'd', "PlatePitch", "plate pitch, space + wall thicknesss [in]"},
        {PlateWidth, 'd', "PlateWidth", "plate width, [in]"},
        {PlateHeight, 'd', "PlateHeight", "plate height, [in]"},
        {BoundThick, 'd', "BoundThick", "bound thickness, [in]"},
        {PlateThick, 'd', "PlateThick", "plate thickness, [in]"},
        {TotalHXArea, 'd', "TotalHXArea", "total plate HX area, include both refrigerant and coolant, [ft^2]"},
        {DiaCoolInPort, 'd', "DiaCoolInPort", "inlet coolant port diameter, [in]"},
        {DiaCoolOutPort, 'd', "DiaCoolOutPort", "outlet coolant port diameter, [in]"},
        {DiaRefrInPort, 'd', "DiaRefrInPort", "inlet refrigerant port diameter, [in]"},
        {DiaRefrOutPort, 'd', "DiaRefrOutPort", "outlet refrigerant port diameter, [in]"},
        {RefrInnerVolume, 'd', "RefrInnerVolume", "refrigerant side inner volume, [ft^3]"},
        {PlateCONDUCT, 'd', "PlateCONDUCT", "Plate Wall Conductance, [Btu/hr-ft-F]"},
    };
    DefineParameters(kPlate);
}

std::string BPHE001::GetTitle() const { return "HEX\tSEG-TO-SEG BRAZED PLATE HX"; }

// Writes records 7 to 20 in enum order, so a record inserted between them shifts the fields that
// follow. The plate count is taken from Value here but from IntValue in ChannelCount, so the two
// must agree.
void BPHE001::WriteBody(hx::CoilBuilderText& text) const
{
    for (int i = FlowPattern; i <= PlateCONDUCT; ++i) text.Real(P(i).Value);
}

// 41 plates give 20 channels, 3 give 1, and 1 or 2 give 0, because the half is truncated.
int BPHE001::ChannelCount() const
{
    // Plates alternate refrigerant and coolant channels; the refrigerant
    // takes the smaller half (truncated toward zero: 40 plates give 19).
    return static_cast<int>((P(NumberPlates).IntValue - 1) * 0.5);
}

// ---- CannisterHX001 ----------------------------------------------------------------------

CannisterHX001::CannisterHX001()
    : SegToSegHX(Layout{"CannisterHX001", kParameterCount, ConfigurationFile, COOLID, FlowPattern, SegNum, 100, 206,
                        206, 'C'})
{
    TypeID = kTypeNumber;
    DefinePlateHead();
    static constexpr ParamRow kCan[] = {
        {TANKINDIA, 'd', "TANKINDIA", "INNER CYCLINDER OUTSDIE DIAMETER [IN]"},
        {TANKOUTDIA, 'd', "TANKOUTDIA", "OUTTER CYCLINDER INSIDE DIAMETER [IN]"},
        {TANKHEIGHT, 'd', "TANKHEIGHT", "TANK HEIGHT [IN]"},
        {NumberTUBES, 'i', "NumberTUBES", "number of parallel tubes"},
        {NUMCOILS, 'd', "NUMCOILS", "TOTAL NUMBER OF INNER COILS"},
        {TUBEID, 'd', "TUBEID", "TUBE INSIDE DIAMETER [IN]"},
        {TUBEOD, 'd', "TUBEOD", "TUBE OUTSIDE DIAMETER [IN]"},
        {ENLARGERATIO, 'd', "ENLARGERATIO", "ENLARGE RATIO OF TUBE OUTSIDE SURFACE AREA [-]"},
        {TUBETHICK, 'd', "TUBETHICK", "TUBE THICKNESS, [in]"},
        {DiaRefrInPort, 'd', "DiaRefrInPort", "inlet refrigerant port diameter, [in]"},
        {DiaRefrOutPort, 'd', "DiaRefrOutPort", "outlet refrigerant port diameter, [in]"},
        {RefrInnerVolume, 'd', "RefrInnerVolume", "refrigerant side inner volume, [ft^3]"},
        {TUBECONDUCT, 'd', "TUBECONDUCT", "Tube Wall Conductance, [Btu/hr-ft-F]"},
    };
    DefineParameters(kCan);
}

std::string CannisterHX001::GetTitle() const { return "HEX\tSEG-TO-SEG CANNISTER SHELL-&-TUBE HX"; }

// The fields run from record 7 to 20 without a gap; the loop is split only because the tube count
// is written as an integer. The parallel tubes appear here and not in the circuitry, where the can
// keeps the default of one channel.
void CannisterHX001::WriteBody(hx::CoilBuilderText& text) const
{
    for (int i : {FlowPattern, TANKINDIA, TANKOUTDIA, TANKHEIGHT}) text.Real(P(i).Value);
    text.Int(P(NumberTUBES).IntValue);
    for (int i = NUMCOILS; i <= TUBECONDUCT; ++i) text.Real(P(i).Value);
}

// ---- TubInTub001 -------------------------------------------------------------------------

TubInTub001::TubInTub001()
    : SegToSegHX(Layout{"TubInTub001", kParameterCount, -1, COOLID, FlowPattern, SegNum, 50, 201, 204, 'T'})
{
    // Records 0, 1 and 3 share the key "Dummy", so the key does not identify them; the code goes
    // by index. Record 1 is in use despite its key: it passes the requested coil id to the build
    // and receives the actual one.
    TypeID = kTypeNumber;
    static constexpr ParamRow kRows[] = {
        {Dummy, 's', "Dummy", "Dummy input , not used for this model"},
        {HX_ID, 'i', "Dummy", "Input 100"},
        {Evap_or_Cond, 'i', "Evap_or_Cond", "0 means condenser, other value mean evaporator"},
        {3, 'i', "Dummy", "must input 0"},
        {HXType, 'i', "HXType", "must be 201"},
        {HTPDFile, 's', "HTPDFile", "binary data file contain HT and PD coefficients, if not given, input NNN."},
        {IFLCF, 'i', "IFLCF",
         "=0, WATER ON INSIDE,  REFRIGERANT ON OUTSIDE,  =1, WATER ON OUTSIDE, REFRIGERANT ON INSIDE "},
        {COOLID, 'i', "COOLID", kCoolants},
        {FlowPattern, 'i', "FlowPattern", "0 - counter flow; others - parallel flow"},
        {AAF, 'd', "AAF", "HEAT EXCHANGER ACTIVE UNCOILED LENGTH (L_hx) (FT)"},
        {NT, 'd', "NT", "NUMBER OF HX FLUTES"},
        {NSECT, 'd', "NSECT", "NUMBER OF PARALLEL HX UNITS (Typically 1)"},
        {WT, 'd', "WT", "IF<0, FLUTED TUBE OUTSIDE SURFACE AREA / UNIT LENGTH (FT), S_vo/L_hx; else, S_vo"},
        {ST, 'd', "ST", "IF<0, FLUTED TUBE INSIDE SURFACE AREA  / UNIT LENGTH (FT), S_vi/L_hx; else, S_vi"},
        {RTB, 'd', "RTB", "TOTAL # OF HX TURNS (ALL CIRCUITS)"},
        {FP, 'd', "FP", "IF <=1, FLUTE PITCH (IN), IF > 1, HELIX ANGLE (DEGREES)"},
        {DELTA, 'd', "DELTA", "FLUTE DEPTH (IN)"},
        {DEA, 'd', "DEA", "OUTSIDE VOLUME-BASED DIAMETER OF INNER TUBE,D_vo(IN)"},
        {DER, 'd', "DER", "INSIDE  VOLUME-BASED DIAMETER OF INNER TUBE, D_vi(IN)"},
        {DEO, 'd', "DEO", "INNER DIAMETER OF OUTSIDE TUBE, Do,i (IN)"},
        {XKT, 'd', "XKT", "THERMAL CONDUCTIVITY OF TUBES (BTU/H-FT-F)"},
        {HCONT, 'd', "HCONT", "CONTACT CONDUCTANCE FACTOR FOR DOUBLE-WALLED HXS"},
        {E, 'd', "E", "TUBE SURFACE ROUGHNESS (FT)"},
    };
    DefineParameters(kRows);
}

std::string TubInTub001::GetTitle() const { return "HEX\tSEG-TO-SEG; COILED; TUBE-IN-TUB HX"; }

void TubInTub001::WriteBody(hx::CoilBuilderText& text) const
{
    // COOLID lies inside this range, unlike in the plate and the can, and is left out because
    // HandCoolant passes it separately. That leaves 16 fields, with FlowPattern directly after
    // IFLCF.
    for (int i = IFLCF; i <= E; ++i) {
        if (i != COOLID) text.Real(P(i).Value);
    }
}
