/*
 * Gives callers an int-id interface to coils: each call looks the coil up by id, then sets,
 * builds, deletes or reads it. The queries answer -1 for an unbuilt coil or an index out of range
 * and return their values through reference arguments or the result. Sections have to exist before
 * geometry can be put in them, so BuildCoil comes before the fin-and-tube setters and the section
 * factors. Property calls report failure through the one flag in HXErrLog, which is tested after
 * the call and cleared before returning. A negative refrigerant pressure marks a part that has no
 * calculated state yet.
 */
#include "coil/CoilHandles.h"

#include <cmath>

#include "base/ErrLog.h"
#include "coil/CoilRegistry.h"
#include "coil/SectionGeometry.h"
#include "properties/EnglishSIConversions.h"
#include "properties/FluidView.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {
// The coil's refrigerant: the fluid the property front end has selected.
constexpr fluid::Selected kFluid{};

// Fills all three fields of a state that has not been calculated; the readers return it with
// result 0, so callers must look at the value too.
constexpr double kUnset = -999.0;

// Takes a raw caller index: a negative one is rejected before the cast to unsigned, and with a
// count of 0 no index passes.
bool InRange(int index, std::size_t count)
{
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// The coil of an id when it is built, else nullptr.
gCoil* BuiltCoil(int id)
{
    gCoil& coil = GetCoilObject(id);
    return coil.built != 0 ? &coil : nullptr;
}

// A segment of a built coil, or nullptr for an unbuilt coil or an index out
// of range.
gCoil_Segment* SegmentOf(int id, int tube, int segment, gCoil** coilOut = nullptr)
{
    // The order matters: the coil must be built before its tubes are looked at, and the tube index
    // must hold before that tube's own segment count can be read.
    gCoil* coil = BuiltCoil(id);
    if (coil == nullptr || !InRange(tube, coil->tubes.size())) return nullptr;
    gCoil_Tube& t = coil->tubes[tube];
    if (!InRange(segment, t.segments.size())) return nullptr;
    // Written only on success, so callers must test the returned pointer before they use the coil.
    if (coilOut != nullptr) *coilOut = coil;
    return &t.segments[segment];
}

TXP UnsetState() { return MakeTXP(kUnset, kUnset, kUnset); }

// The refrigerant state of a stored enthalpy-pressure pair into `state`;
// false, with the flag cleared under `location` and `state` kept, when the
// properties cannot give it.
bool ReadRefState(HP stored, const char* location, TXP& state)
{
    // The result waits in a local because failure shows only in the error flag afterwards. The
    // flag has to be clear on entry, or an older error is taken for a failure of this call.
    const TXP out = kFluid.State(stored.P, stored.H);
    if (HXErrLog.ErrFlag != 0) {
        HXErrLog.ClearError(location, "HPtoTXP");
        return false;
    }
    state = out;
    return true;
}

// The switches are bytes of the coil that take effect on its next run.
int SetCoilSwitch(int id, std::uint8_t gCoil::*field, std::uint8_t value)
{
    // The member pointer picks which byte is written; the coil need not be built.
    GetCoilObject(id).*field = value;
    return 0;
}

// The section a geometry setter fills; a row under `location` when the coil
// has no such section (it is not built, or the index is out of range).
gCoil_Section* SetterSection(gCoil& coil, int section, const char* location)
{
    if (InRange(section, coil.sections.size())) return &coil.sections[section];
    // The warning carries the detail and the error the general message: index 2 in a coil with two
    // sections gives "no section 2 in a coil of 2".
    HXErrLog.RaiseWarning(location, "no section " + std::to_string(section) + " in a coil of " +
                                        std::to_string(coil.sections.size()));
    HXErrLog.RaiseError(location, "Fin and Tube data wrong");
    return nullptr;
}

// What both geometry setters do after a successful read: mark the section
// set, save its factors, apply the coil's fin-code override and work out
// the corrugation area factor. -1 when the corrugation has no length.
int FinishSectionGeometry(gCoil& coil, CoilDimension& g, const char* location)
{
    g.geometrySet = 1;
    g.SaveFactors();
    // Only a positive code replaces the fin type just read. The -250 that the setters store fails
    // this test, so the section keeps its own type.
    if (coil.finCodeOverride > 0) {
        g.finOverride = 1;
        g.finType = coil.finCodeOverride;
        for (int i = 0; i < 5; ++i) g.overrideFin[i] = coil.overrideFin[i];
    }
    // Tested after the override, so a section switched to corrugated by the coil's code gets its
    // area factor as well.
    if (g.finType == FinType::Corrugated) {
        const double waves = g.overrideFin[0];
        // Length of one corrugation along the air path: the row pitch divided by the given count,
        // or a quarter of the pitch when none is given. A pitch of 0.02 gives 0.01 with a count of
        // 2 and 0.005 with none.
        const double c = waves > 0.0 ? g.longitudinalPitch / waves : g.longitudinalPitch * 0.25;
        const double A = g.overrideFin[1] > 0.0 ? g.overrideFin[1] : 0.00132;
        // The negated comparison also catches NaN, and zero would divide below. The mark set at
        // the top is withdrawn so the section does not count as set.
        if (!(c > 0.0) || !std::isfinite(c)) {
            g.geometrySet = 0;
            HXErrLog.RaiseWarning(location, "corrugated fin without a row pitch");
            HXErrLog.RaiseError(location, "Fin and Tube data wrong");
            return -1;
        }
        // Slanted length over flat length, so at least 1: with A = 0.00132 and c = 0.005 it is
        // about 1.034.
        g.corrugationAreaFactor = std::sqrt(A * A + c * c) / c;
    }
    return 0;
}

}  // namespace

// ---- Set-up and build ----

int LetVoidFractionModel(int n)
{
    // A number outside 1 to 15 still changes the setting, to model 1, besides returning -1. The
    // setting is shared by all coils.
    if (n < 1 || n > 15) {
        RefrDefinition.VoidFractionModel = 1;
        return -1;
    }
    RefrDefinition.VoidFractionModel = n;
    return 0;
}

int LetCoilFileName(const std::string& name, int id)
{
    GetCoilObject(id).circuitryFile = name;
    return 0;
}

int LetCoilString(const std::string& text, int id)
{
    gCoil& coil = GetCoilObject(id);
    // Unchanged text leaves a built coil and its section data alone; different text frees the
    // elements of a built coil first.
    if (text == coil.circuitryDescription) return 0;
    if (coil.built != 0) coil.FreeElements();
    coil.circuitryDescription = text;
    return 0;
}

int BuildCoil(int id)
{
    gCoil& coil = GetCoilObject(id);
    // Replaces whatever LetVoidFractionModel chose earlier, so a caller who wants another model
    // must set it after the build.
    RefrDefinition.VoidFractionModel = 3;
    // Drops any error left from earlier work so that it is not mistaken for one of this build.
    HXErrLog.ClearError("clear error before build coil object", "");
    coil.BuildObject();
    return coil.buildStatus;
}

int LetCoilTubFinString(const std::string& text, int id, int section)
{
    constexpr const char* kWhere = "LetCoilTubFinString";
    gCoil& coil = GetCoilObject(id);
    gCoil_Section* s = SetterSection(coil, section, kWhere);
    if (s == nullptr) return -1;
    CoilDimension& g = s->geometry;
    const int result = DimensionARI410Str(text, static_cast<int>(text.size()), coil.segmentsPerTube,
                                          kStringGeometryMultipliers, g);
    // The row count comes from the coil, replacing whatever the read left there.
    g.rowCount = coil.tubeRows;
    if (result != 0) {
        HXErrLog.RaiseError(kWhere, "Fin and Tube data wrong");
        return -1;
    }
    // Has to follow the read, which supplies the tube type.
    if (g.tubeType == TubeType::Microchannel) coil.LinkMicrochannelPorts(section);
    // The override belongs to the coil, not the section, so this replaces an earlier positive code
    // and also holds for sections set later.
    if (g.finType == FinType::TubeInCoolant) {
        coil.finCodeOverride = -250;
        g.flowArrangement = 1;
    } else if (g.finType == FinType::PlainWetCondensing) {
        coil.finCodeOverride = -250;
    }
    return FinishSectionGeometry(coil, g, kWhere);
}

int LetCoilTubFinFile(const std::string& file, int id, int section)
{
    constexpr const char* kWhere = "LetCoilTubFinFile";
    gCoil& coil = GetCoilObject(id);
    gCoil_Section* s = SetterSection(coil, section, kWhere);
    if (s == nullptr) return -1;
    CoilDimension& g = s->geometry;
    // Unlike the text setter, this path keeps the row count as the read leaves it.
    if (CondDimensionARI(file, coil.segmentsPerTube, kFileGeometryMultipliers, g) != 0) {
        HXErrLog.RaiseError(kWhere, "Fin and Tube data wrong");
        return -1;
    }
    if (g.finType == FinType::TubeInCoolant) coil.finCodeOverride = -250;
    return FinishSectionGeometry(coil, g, kWhere);
}

// F4 comes after F7 in the argument list. All seven are doubles, so the compiler will not notice a
// swapped pair.
int LetCoilSectionFactors(double F1, double F2, double F3, double F5, double F6, double F7, double F4, int id,
                          int section)
{
    gCoil& coil = GetCoilObject(id);
    if (!InRange(section, coil.sections.size())) {
        HXErrLog.RaiseError("LetCoilSectionFactors", "no section " + std::to_string(section));
        return -1;
    }
    CoilDimension& g = coil.sections[section].geometry;
    g.F1 = F1;
    g.F2 = F2;
    g.F3 = F3;
    g.F5 = F5;
    g.F6 = F6;
    g.F7 = F7;
    g.F4 = F4;
    g.SaveFactors();
    return 0;
}

int LetCoilRefrObject(int flag, int code, RefrPropBase001* object)
{
    // Folds every non-zero result of the selection into -1.
    return SelectCoilFluidObject(flag, code, object) == 0 ? 0 : -1;
}

int DeleteCoil(int id)
{
    gCoil& coil = GetCoilObject(id);
    // The elements go before the id leaves the registry, and the reference is not used after that.
    if (coil.built != 0) coil.FreeElements();
    CoilRegistry.Erase(id);
    return 0;
}

int DisconnectCoilSection(int id, int section)
{
    for (gCoil_Circuit& c : GetCoilObject(id).circuits) {
        // The working and the stored number change together so they stay equal. When no circuit
        // belongs to the section, nothing changes and the result is still 0.
        if (c.section == section) c.equalNumber = c.storedEqualNumber = -2;
    }
    return 0;
}

// ---- Switches ----

int LetCoilUniformAirState(std::uint8_t value, int id) { return SetCoilSwitch(id, &gCoil::uniformInletState, value); }
int LetCoilUniformAirFlow(std::uint8_t value, int id) { return SetCoilSwitch(id, &gCoil::uniformInletFlow, value); }
int LetCoilAirInitialization(std::uint8_t value, int id) { return SetCoilSwitch(id, &gCoil::airInitialization, value); }
int LetCoilBalanceDPs(std::uint8_t value, int id) { return SetCoilSwitch(id, &gCoil::balancePressure, value); }
int LetCoilSpareSwitch(std::uint8_t value, int id) { return SetCoilSwitch(id, &gCoil::spareSwitch, value); }

// ---- Queries ----

int GetCoilSegAir(int tube, int segment, int inletFlag, double& T, double& RH, double& G, int& wet, double& Ho,
                  int id)
{
    gCoil* coil = nullptr;
    const gCoil_Segment* s = SegmentOf(id, tube, segment, &coil);
    if (s == nullptr) return -1;
    int result = 0;
    // Inlet air is stored as temperature and humidity and can be copied. Outlet air is stored as W
    // and H, so it is converted, with the inlet state as the starting guess.
    if (inletFlag != 0) {
        T = s->airInT;
        RH = s->airInRH;
    } else {
        WHPair wh;
        wh.W = s->airOutW;
        wh.H = s->airOutH;
        TPPair guess;
        guess.T = s->airInT;
        guess.RH = s->airInRH;
        const TPPair out = WHtoTP(wh, guess);
        // Assigned before the flag is tested: after a failed conversion the call returns -1, yet
        // G, wet and Ho are still filled in.
        T = out.T;
        RH = out.RH;
        if (HXErrLog.ErrFlag != 0) {
            HXErrLog.ClearError("GetCoilSegAir", "WHtoTP");
            result = -1;
        }
    }
    // Referred to the segment's face; a coil that has not run has no
    // coil-level segment face yet.
    const CoilDimension& g = coil->geometry;
    const double face = g.segmentLength * g.transversePitch;
    // Flux through the narrowest area, spread over the face: 3 through 0.002 on a face of 0.005
    // gives 1.2. The test avoids dividing by zero.
    G = face > 0.0 ? s->airMassFlux * g.minFlowAreaPerSegment / face : 0.0;
    wet = coil->tubes[tube].inlet.P < 0.0 ? -1 : s->wetState;
    Ho = s->Ho;
    return result;
}

int GetCoilSegRef(int tube, int segment, TXP& state, double& Hi, int id)
{
    gCoil* coil = nullptr;
    const gCoil_Segment* s = SegmentOf(id, tube, segment, &coil);
    if (s == nullptr) return -1;
    // An uncalculated tube counts as success with an unset state, and Hi keeps the caller's value.
    if (coil->tubes[tube].inlet.P < 0.0) {
        state = UnsetState();
        return 0;
    }
    if (!ReadRefState(s->refOut, "GetCoilSegRef", state)) return -1;
    Hi = s->Hi;
    return 0;
}

int GetCoilTubRef(int circuit, int tube, int inletFlag, TXP& state, double& G, int id)
{
    gCoil* coil = BuiltCoil(id);
    // Circuit and tube are checked separately, not whether the tube lies in that circuit; the
    // caller must pair them, for example through GetCoilCircTub.
    if (coil == nullptr || !InRange(circuit, coil->circuits.size()) || !InRange(tube, coil->tubes.size())) {
        state = UnsetState();
        G = 0.0;
        return -1;
    }
    const gCoil_Tube& t = coil->tubes[tube];
    if (t.inlet.P < 0.0) {
        state = UnsetState();
        G = 0.0;
        return 0;
    }
    // Set before the state is read, so G is valid even when the properties fail and `state` stays
    // as it was.
    G = coil->circuits[circuit].massFlux;
    return ReadRefState(inletFlag != 0 ? t.inlet : t.outlet, "GetCoilTubRef", state) ? 0 : -1;
}

int GetCoilJuncRef(int junction, int upstreamFlag, TXP& state, double& dTsub, int id)
{
    gCoil* coil = BuiltCoil(id);
    if (coil == nullptr || !InRange(junction, coil->junctions.size())) return -1;
    const gCoil_Junction& j = coil->junctions[junction];
    // The upstream pressure decides for both sides, even when the downstream state is asked for.
    if (j.upstream.P < 0.0) {
        state = UnsetState();
        dTsub = 0.0;
        return 0;
    }
    if (!ReadRefState(upstreamFlag != 0 ? j.upstream : j.downstream, "GetCoilJuncRef", state)) return -1;
    const TXP out = state;
    if (out.P > 0.0) {
        // Saturation temperature at the junction's pressure. If this fails the result is -1,
        // although `state` has already been written.
        const double Tsat = kFluid.SatT(MakeTXP(out.T, 0.0, out.P), false);
        if (HXErrLog.ErrFlag != 0) {
            HXErrLog.ClearError("GetCoilJuncRef", "Tsat");
            return -1;
        }
        // Positive below saturation, negative above: with Tsat 45, a refrigerant at 40 gives 5 and
        // one at 50 gives -5.
        dTsub = Tsat - out.T;
    }
    return 0;
}

int GetCoilSegDH(int tube, int segment, double& dh, int id)
{
    const gCoil_Segment* s = SegmentOf(id, tube, segment);
    if (s == nullptr) return -1;
    // Inlet minus outlet, so positive where the refrigerant gives up heat: 270 in and 250 out
    // gives 20.
    dh = s->refIn.H - s->refOut.H;
    return 0;
}

int GetCoilSegBoundaryH(int tube, int segment, double& value, int id)
{
    const gCoil_Segment* s = SegmentOf(id, tube, segment);
    if (s == nullptr) return -1;
    value = s->boundarySecond;
    return 0;
}

int GetCoilTubNum(int circuit, int id)
{
    const gCoil* coil = BuiltCoil(id);
    if (coil == nullptr) return -1;
    // A negative circuit asks for the tubes of the whole coil.
    if (circuit < 0) return coil->tubeCount;
    if (!InRange(circuit, coil->circuits.size())) return -1;
    return coil->circuits[circuit].tubeCount;
}

int GetCoilCircMr(int circuit, int id, double& G)
{
    const gCoil* coil = BuiltCoil(id);
    if (coil == nullptr) return -1;
    // A negative circuit is accepted here too, but answers zero flux rather than a coil total.
    if (circuit < 0) {
        G = 0.0;
        return 0;
    }
    if (!InRange(circuit, coil->circuits.size())) return -1;
    G = coil->circuits[circuit].massFlux;
    return 0;
}

int GetCoilSegNum(int id)
{
    const gCoil* coil = BuiltCoil(id);
    return coil == nullptr ? -1 : coil->segmentsPerTube;
}

int GetCoilSectionNum(int& n, int id)
{
    const gCoil* coil = BuiltCoil(id);
    if (coil == nullptr) return -1;
    n = coil->sectionCount;
    // n is written even when the count is not positive and the result is -1.
    return n > 0 ? 0 : -1;
}

int GetCoilCircNum(int id)
{
    const gCoil* coil = BuiltCoil(id);
    return coil == nullptr ? -1 : coil->circuitCount;
}

int GetCoilCircTub(int id, int circuit, int position, int& tube, int& direction)
{
    const gCoil* coil = BuiltCoil(id);
    if (coil == nullptr || !InRange(circuit, coil->circuits.size())) return -1;
    const std::vector<int>& list = coil->circuits[circuit].tubes;
    // The position must lie in the circuit's list, and the tube number found there must lie in the
    // coil; both outputs stay untouched otherwise.
    if (!InRange(position, list.size()) || !InRange(list[position], coil->tubes.size())) return -1;
    tube = list[position];
    direction = coil->tubes[tube].direction;
    return 0;
}

int GetCoilFrontArea(double& area, int id)
{
    const gCoil* coil = BuiltCoil(id);
    if (coil == nullptr || coil->sections.empty()) return -1;
    // Dividing by the square metres in one square foot turns SI into square feet: 0.929 becomes
    // about 10. Only the first section is counted.
    area = coil->sections[0].geometry.faceArea / FT2toM2(1.0);
    return area > 0.0 ? 0 : -1;
}

int GetCoilSurfaceArea(double& primary, double& secondary, int id)
{
    const gCoil* coil = BuiltCoil(id);
    if (coil == nullptr || coil->sections.empty() || coil->tubes.empty() || coil->tubes[0].segments.empty())
        return -1;
    const CoilDimension& g = coil->sections[0].geometry;
    // Number of segments in the first section, such as 10 per tube times 24 tubes = 240; with 8
    // ports per tube it grows to 1920.
    double S = g.segmentsPerTube * g.tubeCount;
    // Microchannel surfaces are per port.
    if (coil->tubes[0].segments[0].portCount > 1) S *= g.tubeHolesPerFin;
    primary = S * g.primarySurfacePerSegment / FT2toM2(1.0);
    secondary = S * g.finSurfacePerSegment / FT2toM2(1.0);
    return 0;
}

int GetCoilInnerVolume(double& volume, int id)
{
    const gCoil* coil = BuiltCoil(id);
    if (coil == nullptr || coil->sections.empty()) return -1;
    const CoilDimension& g = coil->sections[0].geometry;
    // Tube count of the whole coil with the first section's tube size: 24 tubes of 2 m and 0.0001
    // m2 hold 0.0048 m3, about 0.17 cubic feet.
    volume = coil->tubeCount * g.tubeLength * g.tubeFlowArea * M3toFT3(1.0);
    return volume > 0.0 ? 0 : -1;
}

int GetCoilAirInlet(double& T, double& RH, int id)
{
    const gCoil* coil = BuiltCoil(id);
    if (coil == nullptr) return -1;
    // The first two work slots of the coil-level geometry hold the inlet temperature and humidity.
    T = coil->geometry.work[0];
    RH = coil->geometry.work[1];
    return 0;
}

// ---- Outside boundary ----

int LetCoilSegBoundaryT(int tube, int segment, double value, int id)
{
    // Returns 0 even when there is no such segment, in which case the value is dropped.
    if (gCoil_Segment* s = SegmentOf(id, tube, segment)) s->boundaryT = value;
    return 0;
}

int LetCoilSegBoundaryH(int tube, int segment, double value, int id)
{
    // Stores the same field that GetCoilSegBoundaryH reads back.
    if (gCoil_Segment* s = SegmentOf(id, tube, segment)) s->boundarySecond = value;
    return 0;
}

// ---- Errors ----

int ClearCoilError()
{
    // The error log is shared, so this clears the error whichever coil raised it.
    HXErrLog.ClearError("error clear by external call", "");
    return 0;
}

int SetCoilError()
{
    // Leaves the flag raised for later calls that test it, until something clears it.
    HXErrLog.RaiseError("Cond, set error by external call", "");
    return 0;
}
