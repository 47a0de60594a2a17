#pragma once
// Refrigerant-to-coolant exchangers rated segment by segment by the detailed
// coil model: BPHE001 (type 29), "HEX\tSEG-TO-SEG BRAZED PLATE HX";
// CannisterHX001 (type 123), "HEX\tSEG-TO-SEG CANNISTER SHELL-&-TUBE HX";
// TubInTub001 (type 49), "HEX\tSEG-TO-SEG; COILED; TUBE-IN-TUB HX".
//
// Each is an FTCoil003 that hands the coil builder another section geometry
// (plate, can or tube-in-tube instead of fins and tubes) and, unless a
// circuitry file is named, a generated circuitry: parallel refrigerant
// channels (the coil's circuits) of SegNum one-segment tubes along the flow.
// The refrigerant flows through the channels; the coolant on the other side
// is the coil's outside fluid. Everything else is FTCoil003's: ports, the
// 16 rows (15 with HUMO fixed; the own five, then the eleven of the
// three-zone model), guesses, refit and outputs. The base's header drop is
// 0 here: records 1 and 3 keep the real values 0.0 and 1.0 (P rows of kind
// 'i' set only their integers), so RefDPheader is 0.
//
// Ports: HIN 1, HOUT 2, PIN 19, POUT 18, MR 3; coolant in: flow 12, pressure
// 17, temperature 15, concentration 16 (HUMI); out: flow 12, pressure 17,
// temperature 14, concentration 23 (HUMO).
// Equations, in row order:
//   1  Psat(TSIN) - DP_R - POUT                                  [psia]
//   2  Psat(TSIN) - PIN                                          [psia]
//   3  Q_TOT - (Q_L + Q_V + Q_TP)                                [Btu/h]
//   4  GetSupSub(POUT, HOUT) - SPEC_EXT                          [F or -]
//   5  (while HUMO is free) HUMI - HUMO                          [-]
//   6-16 the three-zone model; in fixed-coolant mode its last two rows
//      are DP_FLD - 1 and TI_FLD - TO_FLD (the coolant keeps its inlet
//      temperature)
// Variables: FTCoil003's 57, with HUMI (16, input) and HUMO (23) the
// coolant concentration without unit, bounds 0 .. 1.
//
// Parameters of BPHE001 (30; the base's 30 .. 35 are out of reach):
//   0 ConfigurationFile circuitry file (text; 3 characters or fewer, such as
//     "NNN": the generated "B" circuitry), 1 HX_ID (integer: requested coil
//     id, kept only when negative; the coil's id after the build), 2
//     Evap_or_Cond (0 condenser, any other value evaporator), 3 UA_or_Effect
//     (not read), 4 HXType (written by the build: 200, 203 in fixed-coolant
//     mode), 5 HTPDFile plate coefficient file (binary records of seven
//     doubles; missing: a warning row, no coefficient sets), 6 COOLID (0 moist
//     air, 1 water, 2 propylene glycol, 3 ethylene glycol, 4 sodium chloride,
//     5 calcium chloride, 6 methyl alcohol, 7 ethyl alcohol; anything else
//     fails the build), 7 FlowPattern (0 counter flow, other parallel), 8
//     NumberPlates, 9 PlatePitch, 10 PlateWidth, 11 PlateHeight, 12
//     BoundThick, 13 PlateThick [in], 14 TotalHXArea [ft2], 15 DiaCoolInPort,
//     16 DiaCoolOutPort, 17 DiaRefrInPort, 18 DiaRefrOutPort [in], 19
//     RefrInnerVolume [ft3], 20 PlateCONDUCT [Btu/h ft F], 21 SegNum
//     (segments along a plate, at least 50), 22 HTADJ_COOL, 23 HTADJ_REF, 24
//     DPADJ_REF, 25 DPADJ_COOL multipliers, 26 FOUL fouling factor, 27
//     CIRCSCALE (> 0), 28 LKTBLE (0 fluid object, 2 second refrigerant,
//     other tables), 29 EXTSPECSTATE (-1, 0, 1 fixed exit state, else free).
//   Generated circuitry "B,Evap_or_Cond,FlowPattern,channels,SegNum,-256"
//   with int((NumberPlates - 1) / 2) refrigerant channels.
// Parameters of CannisterHX001 (30): 0 to 7 and 21 to 29 as BPHE001 (code
//   206 in both modes, SegNum at least 100); 8 TANKINDIA, 9 TANKOUTDIA, 10
//   TANKHEIGHT [in], 11 NumberTUBES parallel tubes, 12 NUMCOILS coil turns,
//   13 TUBEID, 14 TUBEOD [in], 15 ENLARGERATIO outside surface ratio, 16
//   TUBETHICK, 17 DiaRefrInPort, 18 DiaRefrOutPort [in], 19 RefrInnerVolume
//   [ft3], 20 TUBECONDUCT [Btu/h ft F]. Generated circuitry "C" with one
//   circuit.
// Parameters of TubInTub001 (32): 0 Dummy (not read), 1 Dummy (the coil id
//   as HX_ID), 2 Evap_or_Cond, 3 Dummy, 4 HXType (201, 204 in fixed-coolant
//   mode), 5 HTPDFile, 6 IFLCF (0 water inside, 1 refrigerant inside), 7
//   COOLID, 8 FlowPattern, 9 AAF active length [ft], 10 NT flutes, 11 NSECT
//   parallel units, 12 WT, 13 ST outside and inside fluted surface (below 0
//   per unit length [ft2/ft]), 14 RTB turns, 15 FP flute pitch [in] (above
//   1: helix angle [deg]), 16 DELTA flute depth, 17 DEA, 18 DER inner tube
//   outside and inside volume-based diameters, 19 DEO outer tube inside
//   diameter [in], 20 XKT tube conductivity [Btu/h ft F], 21 HCONT contact
//   factor, 22 E roughness [ft], 23 to 31 as BPHE001's 21 to 29 (SegNum at
//   least 50). The circuitry is always generated: "T" with one circuit.
//
// Fixed-coolant mode: DPADJ_COOL below 1e-6 with FLD_FLOW_RATE above
// 1,000,000 lb/h switches the coil link's liquid-side byte on (the coolant
// keeps its inlet temperature); the plate and tube-in-tube codes become 203
// and 204, the can keeps 206, the only code its layout is read with.
//
// System files: tests/fixtures/components/BPHE001.sys,
// tests/fixtures/components/CannisterHX001.sys,
// tests/fixtures/components/TubInTub001.sys; the example
// examples/plate-exchangers/.

#include <span>
#include <string>

#include "components/hx/CoilBuilderText.h"
#include "components/hx/FTCoil.h"

// The build and refresh the three exchangers share; a type gives its
// record positions, codes, circuitry letter and geometry string.
class SegToSegHX : public FTCoil003 {
public:
    // Always-present records of the family (same index in every type).
    enum CommonParam : int { HX_ID = 1, Evap_or_Cond = 2, HXType = 4, HTPDFile = 5 };

    static constexpr double kFixedCoolantFlow = 1.0e6;  // lb/h
    static constexpr double kFixedCoolantDrop = 1.0e-6;
    static constexpr int kMaxCoolantId = 7;

    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    std::string GeometryString(double frost) const override;

    // The generated circuitry of the last build; empty when a file was read.
    const std::string& GetCircuitryString() const { return circuitry_; }
    const std::string& GetGeometryText() const { return geometry_; }

    // Where a type keeps its records and what it writes.
    struct Layout {
        const char* Class;
        int Parameters;
        int ConfigurationFile;  // -1: the circuitry is always generated
        int CoolantId;
        int FlowPattern;
        int FirstTail;          // SegNum; the eight records after it follow in a fixed order
        int MinimumSegments;
        int TypeCode;
        int FixedCoolantCode;
        char CircuitryLetter;
    };
    // The tail of every type, from Layout::FirstTail on.
    enum Tail : int { kSegNum = 0, kHtAdjCool, kHtAdjRef, kDpAdjRef, kDpAdjCool, kFoul, kCircScale, kLookupTables,
                      kSpecifiedState, kTailRecords };

    // One parameter record of a type (unit none), keeping stored values.
    struct ParamRow {
        int Index;
        char Kind;
        const char* Key;
        const char* Description;
    };

protected:
    explicit SegToSegHX(const Layout& layout);

    void DefineParameters(std::span<const ParamRow> rows);
    // Records 0 to 7 of the plate and the can.
    void DefinePlateHead();
    // The geometry fields between the coefficient file name and SegNum.
    virtual void WriteBody(hx::CoilBuilderText& text) const = 0;
    // Parallel refrigerant circuits of the generated circuitry.
    virtual int ChannelCount() const { return 1; }

    Parameter& TailRecord(int k) { return P(layout_.FirstTail + k); }
    const Parameter& TailRecord(int k) const { return P(layout_.FirstTail + k); }

private:
    // COOLID - 1 into the coil link; -1 with an error row for an id outside
    // 0 .. 7 (the link would take any number as a coolant table index).
    int HandCoolant(const char* location);
    // CIRCSCALE of this type's record into the coil link; -1 with an error
    // row when it is not above 0 (the scale then stays).
    int ApplyScale(const char* location);
    std::string CircuitryString() const;

    Layout layout_;
    std::string circuitry_;
};

class BPHE001 : public SegToSegHX {
public:
    static constexpr int kTypeNumber = 29;
    enum Param : int {
        ConfigurationFile = 0, UA_or_Effect = 3, COOLID = 6, FlowPattern = 7, NumberPlates = 8, PlatePitch,
        PlateWidth, PlateHeight, BoundThick, PlateThick, TotalHXArea, DiaCoolInPort, DiaCoolOutPort,
        DiaRefrInPort, DiaRefrOutPort, RefrInnerVolume, PlateCONDUCT, SegNum, HTADJ_COOL, HTADJ_REF, DPADJ_REF,
        DPADJ_COOL, FOUL, CIRCSCALE, LKTBLE, EXTSPECSTATE, kParameterCount
    };

    BPHE001();
    std::string GetTitle() const override;

protected:
    void WriteBody(hx::CoilBuilderText& text) const override;
    int ChannelCount() const override;
};

class CannisterHX001 : public SegToSegHX {
public:
    static constexpr int kTypeNumber = 123;
    enum Param : int {
        ConfigurationFile = 0, UA_or_Effect = 3, COOLID = 6, FlowPattern = 7, TANKINDIA = 8, TANKOUTDIA,
        TANKHEIGHT, NumberTUBES, NUMCOILS, TUBEID, TUBEOD, ENLARGERATIO, TUBETHICK, DiaRefrInPort, DiaRefrOutPort,
        RefrInnerVolume, TUBECONDUCT, SegNum, HTADJ_COOL, HTADJ_REF, DPADJ_REF, DPADJ_COOL, FOUL, CIRCSCALE,
        LKTBLE, EXTSPECSTATE, kParameterCount
    };

    CannisterHX001();
    std::string GetTitle() const override;

protected:
    void WriteBody(hx::CoilBuilderText& text) const override;
};

class TubInTub001 : public SegToSegHX {
public:
    static constexpr int kTypeNumber = 49;
    enum Param : int {
        Dummy = 0, IFLCF = 6, COOLID = 7, FlowPattern = 8, AAF, NT, NSECT, WT, ST, RTB, FP, DELTA, DEA, DER, DEO,
        XKT, HCONT, E, SegNum, HTADJ_COOL, HTADJ_REF, DPADJ_REF, DPADJ_COOL, FOUL, CIRCSCALE, LKTBLE,
        EXTSPECSTATE, kParameterCount
    };

    TubInTub001();
    std::string GetTitle() const override;

protected:
    void WriteBody(hx::CoilBuilderText& text) const override;
};
