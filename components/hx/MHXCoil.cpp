/*
 * Turns the parameter records of microchannel coils into the geometry and circuitry texts that the
 * coil builder reads, and leaves the build itself to the code shared with FTCoil003. MHXCoil003
 * adds the port dimensions to the fin-and-tube geometry text. MHXCoil004 first picks one of three
 * circuitry forms from its row and step records, writes the matching text, and only then calls
 * MHXCoil003::LetCoefficients to build. After that, run events send the geometry again with the
 * current frost factor. MHXCoil005 changes only the type number and the title here.
 */
#include "components/hx/MHXCoil.h"

#include <cmath>
#include <cstdlib>

#include "base/ErrLog.h"
#include "components/hx/CoilBuilderText.h"
#include "components/hx/FTCoilGenerated.h"
#include "properties/aircoolant/OutsideLibProperties.h"

namespace {

constexpr const char* kLookup = "whether use look-table properties, 1 - use (default), 0-not use";
constexpr const char* kState = "user specified HX state, 1-pure vapor, 0-include 2-phase, -1 - pure liquid";

}  // namespace

// ---- MHXCoil003 ---------------------------------------------------------------------------

MHXCoil003::MHXCoil003()
{
    TypeID = kTypeNumber;
    UseRecords(kParameters, kVariables);
    // Records 33 to 35 keep the values FTCoil003 stored in its records there.
    static constexpr hx::ParamRow kRows[] = {
        {FINTYP, 'i', "FINTYP", "Fin type: now can only be multi-louver"},
        {FINLEN, 'd', "FINLEN", "Fin Length of a single fin, [in]"},
        {FINDEP, 'd', "FINDEP", "Fin Depth of a single fin, [in]"},
        {HOLENUM, 'i', "HOLENUM", "port count in a microchannel tube"},
        {TUBNUM, 'i', "TUBNUM", "Total tube count"},
        {TUBTYP, 'i', "TUBTYP",
         "Tube type, -10 micro-round tube; -11 - micro-rectang; -12 - mico-triang; -13 - micro-Trapezoidal"},
        {TUB_H, 'd', "TUB_H", "Tube Height (i.e. Thickness), [in]"},
        {TUB_W, 'd', "TUB_W", "Tube width, [in]"},
        {TUBWTHICK, 'd', "TUBWTHICK", "Equivalent tube Wall Thickness for calculating wall resistance, [in]"},
        {AirHTFD, 'd', "AirHTFD", "Air side Heat Transfer Degradation Factor due to Frost Formation"},
        {Dhi, 'd', "Dhi", "Micro-channel inside hydraulic diameter for a single port, [in]"},
        {Theta, 'd', "Theta", "Angle of triangular and trapezoidal shapes, [degree]"},
        {PortA, 'd', "PortA", "Port dimension A, [in]"},
        {PortB, 'd', "PortB", "Port dimension B, [in]"},
        {PortH, 'd', "PortH", "Port dimension height, [in]"},
        {ExtFins, 'i', "ExtFins", "whether boundary tubes have extruded fins, 0 -false, other number -true"},
        {MHX_CIRCSCALE, 'd', "CIRCSCALE", "scaling factor for HX circuits"},
        {MHX_LKTBLE, 'i', "LKTBLE", kLookup},
        {MHX_EXTSPECSTATE, 'i', "EXTSPECSTATE", kState},
    };
    for (const hx::ParamRow& r : kRows) P(r.Index).Define(r.Kind, kNoUnit, r.Key, r.Description);
    P(MHX_CIRCSCALE).Value = 1.0;
    // Integer records hold their number twice. Code here reads ROWNUM both as IntValue and as
    // Value, so whoever sets such a record must set both.
    P(MHX_LKTBLE).IntValue = 1;
    P(MHX_LKTBLE).Value = 1.0;
    P(MHX_EXTSPECSTATE).IntValue = -5;
    P(MHX_EXTSPECSTATE).Value = -5.0;
}

std::string MHXCoil003::GetTitle() const { return "HEX\tMICROCHANNEL FIN-TUBE MODEL W CIRCUITRY INPUT"; }

std::string MHXCoil003::GeometryString(double frost) const
{
    // Records 4 to 32 sit where the fin-and-tube text takes them (15 and 16
    // are the tube height and width); the port fields follow them.
    std::string text = FTCoil003::GeometryString(frost);
    static constexpr std::string_view kEnd = "-256";
    // The base text must end with the four-character end mark. It is cut off so that the port
    // fields can follow, and exactly four characters go without a check of what they are.
    text.erase(text.size() - kEnd.size());
    hx::CoilBuilderText ports;
    // ExtFins is an integer record but goes out through Value like the five real fields, so
    // setting its IntValue alone would not reach the text.
    for (int i : {Dhi, Theta, PortA, PortB, PortH, ExtFins}) ports.Real(P(i).Value);
    return text + ports.Finish();
}

int MHXCoil003::LetCoefficients()
{
    // The lookup and state records are reached through lookupRecord_ and stateRecord_ because
    // MHXCoil004 keeps them at other indices. This body therefore serves both record layouts.
    SetRefrigerantSides(P(lookupRecord_).IntValue);
    // Any non-zero Evap_or_Cond is a plain evaporator: no wet-condenser fin
    // code, no outlet-pressure option.
    return BuildCoilAndFinish("MHXCoil003::LetCoefficients", P(Evap_or_Cond).IntValue != 0,
                              SetupRecords{MHX_CIRCSCALE, lookupRecord_, stateRecord_});
}

int MHXCoil003::OnRunEvent(int event, int, int isParameter)
{
    static constexpr const char* kWhere = "MHXCoil003::OnRunEvent";
    int r = 0;
    // A parameter change with event 0 only asks for a refresh. Any other combination recomputes
    // humidity and frost and sends the geometry again.
    if (event == 0 && isParameter == 1) {
        Refresh = true;
    } else {
        if (IsInput(V(TWB))) {
            V(HUMI).Value = HumidityToW(V(P_FLD).Value, V(TI_FLD).Value, V(TWB).Value);
            // With TWB given, humidity follows from it, so HUMI is fixed and is no longer an
            // unknown of the solve.
            V(HUMI).SetFixed(true);
        }
        UpdateFrost();
        // The frost factor is all a microchannel coil takes of AirHTFD.
        exitCorrection_ = 0.0;
        geometry_ = GeometryString(frostFactor_);
        const int strings = coil_.LetTubFinStrings(geometry_, coil_.GetCoilID());
        // A failed read is logged but does not stop the event: the circuit scale is still applied,
        // and both return codes are added for the caller.
        if (strings != 0) GetLog().RaiseError(kWhere, "section geometry not read");
        r = strings + ApplyCircuitScale(kWhere, MHX_CIRCSCALE);
    }
    const double a = P(AirHTFD).Value;
    // Both bounds are exclusive: a factor of 0.5 forces a refresh on every event, while 1.0 or
    // 0.01 leaves Refresh as it was.
    if (a > 0.01 && a < 1.0) Refresh = true;
    return r;
}

// ---- MHXCoil004 ---------------------------------------------------------------------------

MHXCoil004::MHXCoil004()
{
    TypeID = kTypeNumber;
    UseRecords(kParameters, kVariables);
    // SEGNUM and PASSNUM start with what records 40 and 41 held (1 and -5).
    static constexpr const char* kOrdinals[kSteps] = {"first", "second", "third", "fourth", "fifth",
                                                      "sixth", "seventh", "eighth", "ninth", "tenth"};
    P(Dummy).Define('s', kNoUnit, "Dummy", "input N directly");
    P(SEGNUM).Define('i', kNoUnit, "SEGNUM", "segment number of each tube");
    P(PASSNUM).Define('i', kNoUnit, "PASSNUM", "number of passes in the coil, <= 10");
    for (int k = 0; k < kSteps; ++k)
        P(TUBNSTEP1 + k).Define('i', kNoUnit, "TUBNSTEP" + std::to_string(k + 1),
                                std::string("tube number in ") + kOrdinals[k] +
                                    " step, in condenser flow direction");
    P(PASS_LKTBLE).Define('i', kNoUnit, "LKTBLE", kLookup);
    P(PASS_EXTSPECSTATE).Define('i', kNoUnit, "EXTSPECSTATE", kState);
    P(PASS_LKTBLE).IntValue = 1;
    P(PASS_LKTBLE).Value = 1.0;
    P(PASS_EXTSPECSTATE).IntValue = -5;
    P(PASS_EXTSPECSTATE).Value = -5.0;
    // Points the inherited build at this class's own records; without it
    // MHXCoil003::LetCoefficients would read the indices of its own layout.
    lookupRecord_ = PASS_LKTBLE;
    stateRecord_ = PASS_EXTSPECSTATE;
}

std::string MHXCoil004::GetTitle() const { return "HEX\tSINGLE-ROW MICROCHANNEL COIL MODEL"; }

int MHXCoil004::LetCoefficients()
{
    const double R = P(ROWNUM).Value;
    const bool oneRow = std::fabs(R - 1.0) <= 0.001;
    // The step form divides by ROWNUM and the lumped form multiplies depths
    // by it; an unset record holds -995 (-99999 as a real).
    if (!oneRow && (P(ROWNUM).IntValue <= 0 || !(R > 0.0))) {
        GetLog().RaiseError("MHXCoil004::LetCoefficients", "ROWNUM must be above 0");
        return -1;
    }
    int least = 50;
    if (oneRow) {
        form_ = Form::Passes;
    } else if (std::abs(P(TUBNSTEP6).IntValue - 1) <= 2) {
        // TUBNSTEP6 from -1 to 3 selects the step form, in which TUBNSTEP6 to TUBNSTEP10 are the
        // third numbers of five steps rather than further tube counts.
        form_ = Form::Steps;
        // Integer division: 4 rows give a minimum of 12 segments.
        least = 50 / P(ROWNUM).IntValue;
    } else {
        form_ = Form::Lumped;
        // Folds the rows into one deep row. With ROWNUM 2, FINDEP 0.8 and HOLENUM 10 become 1.6
        // and 20.
        P(FINDEP).Value *= R;
        const int ports = static_cast<int>(R * P(HOLENUM).Value);
        P(HOLENUM).IntValue = ports;
        P(HOLENUM).Value = ports;
        P(Pr).Value *= R;
        P(TUB_W).Value *= R;
        // The scaled values overwrite the records, so ROWNUM must become 1: a second call then
        // takes the one-row branch and does not multiply them again.
        P(ROWNUM).IntValue = 1;
        P(ROWNUM).Value = 1.0;
    }
    // The segment number is only ever raised. The starting value 1 becomes 50 in the one-row and
    // lumped forms.
    if (P(SEGNUM).IntValue < least) {
        P(SEGNUM).IntValue = least;
        P(SEGNUM).Value = least;
    }
    const int evapOrCond = P(Evap_or_Cond).IntValue;
    if (form_ == Form::Steps) {
        // Step k pairs TUBNSTEP1 + k with TUBNSTEP6 + k, so 20 in TUBNSTEP1 and 2 in TUBNSTEP6
        // give {20, 1, 2}.
        std::array<hx::CircuitStep, 5> passes{};
        for (int k = 0; k < 5; ++k)
            passes[static_cast<std::size_t>(k)] = {P(TUBNSTEP1 + k).IntValue, 1, P(TUBNSTEP6 + k).IntValue};
        circuitry_ = hx::StepCircuitryText(evapOrCond, P(ROWNUM).IntValue, P(SEGNUM).IntValue,
                                           P(PASSNUM).IntValue, 0, passes);
    } else {
        hx::CoilBuilderText t;
        t.Int(evapOrCond).Int(P(SEGNUM).IntValue).Int(P(PASSNUM).IntValue);
        // All ten tube numbers are written whatever PASSNUM says, which keeps the field count
        // constant.
        for (int k = 0; k < kSteps; ++k) t.Int(P(TUBNSTEP1 + k).IntValue);
        circuitry_ = "M," + t.Finish();
    }
    // The circuitry mode and text must both be in place before the base call, which starts the
    // build.
    coil_.LetCircuitryMode(1);
    return MHXCoil003::LetCoefficients();
}

// ---- MHXCoil005 ---------------------------------------------------------------------------

MHXCoil005::MHXCoil005() { TypeID = kTypeNumber; }

std::string MHXCoil005::GetTitle() const
{
    return "HEX\tSINGLE-ROW MICROCHANNEL COIL MODEL W SUBCOOLING OR SUPERHEAT CURVE-FITS";
}
