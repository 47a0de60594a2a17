// The steps every circuitry reader shares, whether the elements come from a
// keyed, positional or binary file or from a description string: creating
// the elements from the counts, checking every id the input gave, deriving
// the sections of circuits and tubes, and the completion steps.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "base/ErrLog.h"
#include "coil/gCoil.h"

namespace {

// An id or count as the fault rows name it.
std::string IdText(long id)
{
    return id == kUnreadId ? std::string("(unreadable)") : std::to_string(id);
}

// Gives the one wording for an inclusive range, so a row count of -3 reads "tube rows -3 outside
// 0.." followed by the upper bound.
std::string CountFault(const char* what, long value, long low, long high)
{
    return std::string(what) + " " + IdText(value) + " outside " + std::to_string(low) + ".." + std::to_string(high);
}

// Negative ids fail here. Fields in which a negative id means "none" are therefore tested against
// the upper bound alone in CheckCircuitry.
bool InList(int id, std::size_t size)
{
    return id >= 0 && static_cast<std::size_t>(id) < size;
}

}  // namespace

// Turns the counts already stored in the coil into lists of default elements, so a reader must set
// all counts first and fill the elements afterwards. On false the existing lists are untouched.
// The segments of each tube are not sized here; the tube readers do that.
bool gCoil::CreateElements()
{
    std::string fault;
    // Only the first fault is reported. The product of tubes and segments is tested last, once
    // both factors are known to be non-negative: -2 tubes of -3 segments would otherwise give an
    // acceptable 6. At least one section is required, while every other count may be zero.
    if (sectionCount < 1 || sectionCount > kMaxCoilSections)
        fault = CountFault("section count", sectionCount, 1, kMaxCoilSections);
    else if (junctionCount < 0 || junctionCount > kMaxCoilElements)
        fault = CountFault("junction count", junctionCount, 0, kMaxCoilElements);
    else if (circuitCount < 0 || circuitCount > kMaxCoilElements)
        fault = CountFault("circuit count", circuitCount, 0, kMaxCoilElements);
    else if (tubeCount < 0 || tubeCount > kMaxCoilElements)
        fault = CountFault("tube count", tubeCount, 0, kMaxCoilElements);
    else if (tubeRows < 0 || tubeRows > kMaxCoilElements)
        fault = CountFault("tube rows", tubeRows, 0, kMaxCoilElements);
    else if (segmentsPerTube < 0 || segmentsPerTube > kMaxSegmentsPerTube)
        fault = CountFault("segments per tube", segmentsPerTube, 0, kMaxSegmentsPerTube);
    else if (static_cast<long>(tubeCount) * segmentsPerTube > kMaxCoilSegments)
        fault = CountFault("segments", static_cast<long>(tubeCount) * segmentsPerTube, 0, kMaxCoilSegments);
    if (!fault.empty()) {
        // Only the detail row is raised here; the file readers add the error row through
        // InputWrong, with an empty fault text so the detail is not repeated.
        HXErrLog.RaiseWarning("gCoil::CreateElements", fault);
        return false;
    }
    // Assigning, unlike resizing, also resets elements that already exist, so a second build on
    // the same coil keeps nothing of the first.
    sections.assign(static_cast<std::size_t>(sectionCount), gCoil_Section{});
    junctions.assign(static_cast<std::size_t>(junctionCount), gCoil_Junction{});
    circuits.assign(static_cast<std::size_t>(circuitCount), gCoil_Circuit{});
    tubes.assign(static_cast<std::size_t>(tubeCount), gCoil_Tube{});
    for (std::vector<double>* list : {&sectionInletPressure, &sectionOutletPressure, &sectionInletEnthalpy})
        list->assign(static_cast<std::size_t>(sectionCount), 0.0);
    rowAirFlux.assign(static_cast<std::size_t>(tubeRows), 0.0);
    for (std::vector<double>* list : {&circuitAirFlux, &circuitAirW, &circuitAirH})
        list->assign(static_cast<std::size_t>(circuitCount), 0.0);
    return true;
}

// Changes nothing in the coil and stops at the first fault. It has to run after the elements are
// filled and before AssignCircuitSections and CompleteBuild, which use the ids as indices.
bool gCoil::CheckCircuitry(const std::string& location, const std::string& message)
{
    // Each refusal leaves two rows: the exact fault as a warning, then the caller's own location
    // and message as the error.
    const auto fail = [&](const std::string& fault) {
        HXErrLog.RaiseWarning("gCoil::CheckCircuitry", fault);
        HXErrLog.RaiseError(location, message);
        return false;
    };
    // The tests below use the counts and the list sizes interchangeably, for example circuitCount
    // as the bound for indexing circuits, which holds only while the two agree.
    if (sections.size() != static_cast<std::size_t>(sectionCount) || sectionCount < 1 ||
        junctions.size() != static_cast<std::size_t>(junctionCount) ||
        circuits.size() != static_cast<std::size_t>(circuitCount) ||
        tubes.size() != static_cast<std::size_t>(tubeCount))
        return fail("the element lists do not match the counts");

    // A number of the input that is none (nan, an infinity) would be carried
    // through every march of every solve: every input path passes here, so
    // it is refused here.
    const auto finite = [](std::initializer_list<double> values) {
        return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    };
    const auto restrictionFinite = [&](const gCoil_FlowRestriction& r) {
        return finite({r.diameter, r.length, r.fixedDrop, r.dropCoefficient});
    };
    if (!finite({headerValues[0], headerValues[1]})) return fail("a coil header value is not a number");
    for (double v : overrideFin)
        if (!std::isfinite(v)) return fail("a fin override value is not a number");

    for (std::size_t j = 0; j < junctions.size(); ++j) {
        const gCoil_Junction& jn = junctions[j];
        const std::string name = "junction " + std::to_string(j);
        if (!finite({jn.headerDiameter, jn.headerLength, jn.headerDropCoefficient, jn.fixedHeaderDrop}))
            return fail(name + ": a header value is not a number");
        if (!InList(jn.section, sections.size()))
            return fail(name + ": section " + IdText(jn.section) + " of " + std::to_string(sectionCount));
        if (jn.inflowCount != static_cast<int>(jn.inflow.size()) ||
            jn.outflowCount != static_cast<int>(jn.outflow.size()))
            return fail(name + ": list counts do not match the lists");
        for (const std::vector<int>* list : {&jn.inflow, &jn.outflow})
            for (int c : *list)
                if (c >= circuitCount)
                    return fail(name + ": circuit " + IdText(c) + " of " + std::to_string(circuitCount));
    }
    for (std::size_t m = 0; m < circuits.size(); ++m) {
        const gCoil_Circuit& c = circuits[m];
        const std::string name = "circuit " + std::to_string(m);
        if (c.tubeCount != static_cast<int>(c.tubes.size()))
            return fail(name + ": tube count does not match its list");
        if (!finite({c.flowFraction, c.storedFlowFraction, c.factors[0], c.factors[1], c.factors[2], c.factors[3],
                     c.givenInlet[0], c.givenInlet[1], c.givenInlet[2]}) ||
            !restrictionFinite(c.inletRestriction) || !restrictionFinite(c.outletRestriction))
            return fail(name + ": a value is not a number");
        // A tube id has to be a real index, so a negative one is refused here, unlike the junction
        // ids that follow.
        for (int t : c.tubes)
            if (!InList(t, tubes.size()))
                return fail(name + ": tube " + IdText(t) + " of " + std::to_string(tubeCount));
        // A negative junction id passes and leaves the circuit without that end;
        // AssignCircuitSections then handles a missing inlet.
        for (int j : {c.inletJunction, c.outletJunction})
            if (j >= junctionCount)
                return fail(name + ": junction " + IdText(j) + " of " + std::to_string(junctionCount));
        // This bound must come before the tube-count comparison below, which indexes circuits with
        // the same two ids. Negative ids mean no equal circuit and are skipped there.
        if (c.equalNumber >= circuitCount || c.storedEqualNumber >= circuitCount)
            return fail(name + ": equal circuit " + IdText(c.equalNumber) + " of " +
                        std::to_string(circuitCount));
        // An equal circuit copies this one's results tube by tube.
        for (int e : {c.equalNumber, c.storedEqualNumber})
            if (e >= 0 && circuits[e].tubeCount != c.tubeCount)
                return fail(name + ": equal circuit " + IdText(e) + " has another tube count");
    }
    for (std::size_t t = 0; t < tubes.size(); ++t) {
        const gCoil_Tube& tb = tubes[t];
        const std::string name = "tube " + std::to_string(t);
        if (tb.segments.size() != static_cast<std::size_t>(segmentsPerTube))
            return fail(name + ": segments do not match the segments per tube");
        for (std::size_t k = 0; k < tb.segments.size(); ++k) {
            const gCoil_Segment& sg = tb.segments[k];
            if (!finite({sg.airMassFlux, sg.airInT, sg.airInRH, sg.boundaryT, sg.boundarySecond}))
                return fail(name + ", segment " + std::to_string(k) + ": an air value is not a number");
        }
        // Rows count from 0, so with 3 tube rows the ids 0, 1 and 2 pass. With no tube rows, any
        // tube at all is refused.
        if (!InList(tb.row, static_cast<std::size_t>(tubeRows)))
            return fail(name + ": row " + IdText(tb.row) + " of " + std::to_string(tubeRows));
        // Negative neighbours pass as "none"; CompleteBuild looks for exactly those when it fills
        // in the alternates.
        for (int u : {tb.previousTube, tb.upstream[0], tb.upstream[1], tb.alternateUpstream[0],
                      tb.alternateUpstream[1]})
            if (u >= tubeCount)
                return fail(name + ": neighbour tube " + IdText(u) + " of " + std::to_string(tubeCount));
    }
    return true;
}

// The section travels from the inlet junction to the circuit and on to its tubes, so the circuit
// ends must be final: BuildwithFile calls this after any reversal. A tube listed by two circuits
// keeps the section of the later one.
void gCoil::AssignCircuitSections()
{
    for (gCoil_Circuit& c : circuits) {
        // -256 marks a circuit that has no inlet junction to take a section from.
        c.section = InList(c.inletJunction, junctions.size()) ? junctions[c.inletJunction].section : -256;
        for (int t : c.tubes)
            if (InList(t, tubes.size())) tubes[t].section = c.section;
    }
}

// Rebuilds the list from the junctions' own section ids, in ascending junction order. Clearing
// first lets it be called again without duplicates.
void gCoil::ListSectionJunctions(int section)
{
    if (!InList(section, sections.size())) return;
    gCoil_Section& s = sections[section];
    s.index = section;
    s.junctions.clear();
    for (std::size_t j = 0; j < junctions.size(); ++j)
        if (junctions[j].section == section) s.junctions.push_back(static_cast<int>(j));
    s.junctionCount = static_cast<int>(s.junctions.size());
    const std::size_t n = s.junctions.size();
    // Three junctions give balance lists of 5 values. The empty case needs its own branch because
    // n is unsigned, and 2 * 0 - 1 would wrap round to a huge size.
    for (std::vector<double>& b : s.balance) b.assign(n > 0 ? 2 * n - 1 : 0, 0.0);
}

// Comes last in CompleteBuild, when the file readers have already had the lists and ends checked.
void gCoil::SaveAsRead()
{
    for (gCoil_Junction& j : junctions) j.SaveLists();
    for (gCoil_Circuit& c : circuits) c.SaveEnds();
}

// Expects circuitry that has been checked and given its sections. Returns 0 when complete and 1
// when the normalising step fails; location only names the caller in the error row.
int gCoil::CompleteBuild(const std::string& location)
{
    // Front-face sums over the tubes of row 0.
    frontSegmentCount = 0.0;
    frontWeightSum = 0.0;
    // Ten tubes in row 0 with 5 segments each, all of weight 1, give 50 for both the count and the
    // weight sum; deeper rows add nothing.
    for (const gCoil_Tube& t : tubes) {
        if (t.row != 0) continue;
        frontSegmentCount += static_cast<double>(segmentsPerTube);
        for (const gCoil_Segment& s : t.segments) frontWeightSum += s.airFlowWeight;
    }
    // With no tube in row 0, or with weights that sum to zero or less, the sum becomes a small
    // positive number.
    if (frontWeightSum < 1e-6) frontWeightSum = 1e-6;

    // A failure here returns before the section lists, the equal-circuit links and the saved state
    // are made, so the coil is left partly built.
    if (NormalizeGrFac() != 0) {
        HXErrLog.RaiseError(location, "NormalizeGrFac");
        return 1;
    }
    for (int s = 0; s < sectionCount; ++s) ListSectionJunctions(s);

    // Equal-circuit links: the tubes of a circuit that others copy take the
    // missing upstream neighbours from the first circuit that names it.
    for (const gCoil_Circuit& m : circuits) {
        const int e = m.equalNumber;
        // equalLinked makes the first circuit that names this one the only source; later ones
        // naming it are passed over. The readers reset the flag to 0 for each circuit.
        if (!InList(e, circuits.size()) || circuits[e].equalLinked != 0) continue;
        gCoil_Circuit& ref = circuits[e];
        // Tubes are paired by their position in the two lists, not by id, and the shorter list
        // sets the limit.
        const std::size_t n = std::min(ref.tubes.size(), m.tubes.size());
        for (std::size_t p = 0; p < n; ++p) {
            if (!InList(ref.tubes[p], tubes.size()) || !InList(m.tubes[p], tubes.size())) continue;
            gCoil_Tube& a = tubes[ref.tubes[p]];
            const gCoil_Tube& b = tubes[m.tubes[p]];
            // If the copied circuit lists tubes 4, 5 and the naming one 9, 10, tube 4 is paired
            // with tube 9. Where tube 4 has no upstream[0] and tube 9 has 7, alternateUpstream[0]
            // of tube 4 becomes 7. Its upstream[0] stays negative, so the borrowed neighbour
            // remains distinguishable from a given one.
            if (a.upstream[1] < 0) a.alternateUpstream[1] = b.upstream[1];
            if (a.upstream[0] < 0) a.alternateUpstream[0] = b.upstream[0];
        }
        ref.equalLinked = 1;
    }
    SaveAsRead();
    return 0;
}
