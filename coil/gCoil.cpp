/*
 * Keeps a coil's element records consistent as they are released, turned between the two flow
 * orientations, given ports and loaded with input. Orientation works on copies: the Save methods
 * must have run first, because Restore and Reverse overwrite the current lists, ends and
 * directions from the stored ones, and would blank them if nothing had been saved. Records refer
 * to each other by list position, so loops that follow an id check its range before indexing. The
 * coil-level methods loop over the elements and leave the detail to each record's own methods.
 */
#include "coil/gCoil.h"

#include <algorithm>
#include <cmath>

// ---- Per-record releases ----

void gCoil_Segment::MakePorts(int n)
{
    portCount = n;
    // Entries are appended, so a second call would leave 2n ports beside a count of n;
    // LinkMicrochannelPorts prevents this with portsMade. The test on n also keeps a negative
    // count from turning into a huge unsigned size.
    if (n > 0) ports.insert(ports.end(), static_cast<std::size_t>(n), gCoil_Port{});
}

void gCoil_Segment::FreePorts()
{
    if (!ports.empty()) {
        ports.clear();
        portCount = 1;
    }
    // clear() keeps the capacity, so the shrink request is what lets the memory go.
    ports.shrink_to_fit();
}

void gCoil_Tube::FreeSegments()
{
    for (gCoil_Segment& s : segments) s.FreePorts();
    segments.clear();
    segments.shrink_to_fit();
}

void gCoil_Circuit::FreeTubeList()
{
    tubes.clear();
    tubes.shrink_to_fit();
    storedTubes.clear();
    storedTubes.shrink_to_fit();
}

void gCoil_Junction::FreeLists()
{
    inflow.clear();
    outflow.clear();
    storedInflow.clear();
    storedOutflow.clear();
    inflow.shrink_to_fit();
    outflow.shrink_to_fit();
    storedInflow.shrink_to_fit();
    storedOutflow.shrink_to_fit();
}

void gCoil_Section::FreeJunctionArrays()
{
    for (std::vector<double>& b : balance) {
        b.clear();
        b.shrink_to_fit();
    }
}

// ---- Stored orientation ----
// Restoring and reversing both start from the stored copies; they differ only
// in which stored end becomes which current end.

namespace {

// The list arguments are references and may belong to j itself. They must be its stored lists:
// with the current ones, assigning inflow would overwrite the source still needed for outflow.
void TakeLists(gCoil_Junction& j, const std::vector<int>& in, int inCount, const std::vector<int>& out, int outCount)
{
    j.inflowCount = inCount;
    j.outflowCount = outCount;
    j.inflow = in;
    j.outflow = out;
}

void TakeEnds(gCoil_Circuit& c, int inlet, int outlet, const gCoil_FlowRestriction& inletRestriction,
              const gCoil_FlowRestriction& outletRestriction)
{
    c.inletJunction = inlet;
    c.outletJunction = outlet;
    c.inletRestriction = inletRestriction;
    c.outletRestriction = outletRestriction;
}

}  // namespace

void gCoil_Junction::SaveLists()
{
    storedInflowCount = inflowCount;
    storedOutflowCount = outflowCount;
    storedInflow = inflow;
    storedOutflow = outflow;
}

void gCoil_Junction::RestoreLists()
{
    TakeLists(*this, storedInflow, storedInflowCount, storedOutflow, storedOutflowCount);
}

// Starting from the stored lists makes this repeatable: a second call gives the same reversed
// lists and does not turn them back.
void gCoil_Junction::ReverseLists()
{
    TakeLists(*this, storedOutflow, storedOutflowCount, storedInflow, storedInflowCount);
}

void gCoil_Circuit::SaveEnds()
{
    storedTubes = tubes;
    storedInletJunction = inletJunction;
    storedOutletJunction = outletJunction;
    storedInletRestriction = inletRestriction;
    storedOutletRestriction = outletRestriction;
}

void gCoil_Circuit::RestoreEnds()
{
    tubes = storedTubes;
    TakeEnds(*this, storedInletJunction, storedOutletJunction, storedInletRestriction, storedOutletRestriction);
}

void gCoil_Circuit::ReverseEnds()
{
    // Stored tubes 4, 7, 2 become 2, 7, 4.
    tubes.assign(storedTubes.rbegin(), storedTubes.rend());
    TakeEnds(*this, storedOutletJunction, storedInletJunction, storedOutletRestriction, storedInletRestriction);
}

// ---- The coil ----

gCoil::~gCoil()
{
    if (built != 0) FreeElements();
    built = 0;
    segmentModel = 0;
}

void gCoil::FreeElements()
{
    // These lists only lose their entries; the shrink requests are made for the element records
    // below.
    for (std::vector<double>* list : {&sectionInletPressure, &sectionOutletPressure, &sectionInletEnthalpy, &rowAirFlux,
                                      &circuitAirFlux, &circuitAirW, &circuitAirH})
        list->clear();
    for (gCoil_Tube& t : tubes) t.FreeSegments();
    tubes.clear();
    for (gCoil_Circuit& c : circuits) c.FreeTubeList();
    circuits.clear();
    for (gCoil_Junction& j : junctions) j.FreeLists();
    junctions.clear();
    for (gCoil_Section& s : sections) s.FreeJunctionArrays();
    sections.clear();
    circuitryDescription.clear();
    built = 0;
    orientation = 0;
}

namespace {

// Previous tubes follow the current order of each circuit's tube list.
// Ids outside the tube list are skipped: a circuit can only hold checked
// ids after a build, but the orientation changes must not trust that.
void LinkPreviousTubes(gCoil& coil)
{
    const int tubeCount = static_cast<int>(coil.tubes.size());
    for (const gCoil_Circuit& c : coil.circuits) {
        int previous = -1;
        for (int t : c.tubes) {
            if (t < 0 || t >= tubeCount) continue;
            coil.tubes[t].previousTube = previous;
            previous = t;
        }
    }
}

}  // namespace

void gCoil::RestoreFlowDirection()
{
    for (gCoil_Tube& t : tubes) t.direction = t.storedDirection;
    for (gCoil_Junction& j : junctions) j.RestoreLists();
    for (gCoil_Circuit& c : circuits) c.RestoreEnds();
    // Has to follow the circuit loop, since it reads the tube order that loop has just set.
    LinkPreviousTubes(*this);
}

void gCoil::ReverseFlowDirection()
{
    // A stored direction of 1 becomes 0 and any other value becomes 1.
    for (gCoil_Tube& t : tubes) t.direction = t.storedDirection != 1 ? 1 : 0;
    for (gCoil_Junction& j : junctions) j.ReverseLists();
    for (gCoil_Circuit& c : circuits) c.ReverseEnds();
    LinkPreviousTubes(*this);
}

void gCoil::LinkMicrochannelPorts(int section)
{
    if (section < 0 || section >= static_cast<int>(sections.size())) return;
    const gCoil_Section& s = sections[section];
    const int n = TruncatedId(s.geometry.tubeHolesPerFin);
    // A hole count that no int can hold adds no ports and leaves the tubes unmarked.
    if (n == kUnreadId) return;
    const int circuitTotal = static_cast<int>(circuits.size());
    const int tubeTotal = static_cast<int>(tubes.size());
    const auto portCircuit = [&](int c) {
        if (c < 0 || c >= circuitTotal) return;
        for (int t : circuits[c].tubes) {
            // A circuit is normally met twice, as outflow of one junction and inflow of another;
            // the mark makes the second visit pass over its tubes.
            if (t < 0 || t >= tubeTotal || tubes[t].portsMade != 0) continue;
            for (gCoil_Segment& seg : tubes[t].segments) seg.MakePorts(n);
            tubes[t].portsMade = 1;
        }
    };
    for (int j : s.junctions) {
        if (j < 0 || j >= static_cast<int>(junctions.size())) continue;
        for (int c : junctions[j].inflow) portCircuit(c);
        for (int c : junctions[j].outflow) portCircuit(c);
    }
}

int gCoil::NormalizeGrFac()
{
    const int circuitTotal = static_cast<int>(circuits.size());
    for (const gCoil_Junction& j : junctions) {
        // Junctions that feed no circuit, or whose first outflow entry is a negative marker, have
        // nothing to normalize.
        if (j.outflow.empty() || j.outflow[0] < 0) continue;
        double sum = 0.0;
        for (int c : j.outflow)
            if (c >= 0 && c < circuitTotal) sum += circuits[c].storedFlowFraction;
        // A circuit without a fraction reads 0.0; a zero (or broken) sum
        // would give infinite or NaN mass fluxes that pass the sign test.
        const double mean = sum / static_cast<double>(j.outflowCount);
        // The negated comparisons also catch NaN, and a count of zero is refused because the mean
        // becomes infinite.
        if (!(sum > 0.0) || !std::isfinite(sum) || !(mean > 0.0) || !std::isfinite(mean)) return -1;
        for (int c : j.outflow) {
            if (c < 0 || c >= circuitTotal) continue;
            // Dividing by the mean makes 1.0 an even share: stored fractions 1, 1, 2 have mean 4/3
            // and become 0.75, 0.75, 1.5. The stored values stay untouched, so repeated calls
            // agree.
            circuits[c].flowFraction = circuits[c].storedFlowFraction / mean;
            // A negative fraction can hide in a positive sum: 3 and -1 have mean 1 and give -1
            // here. Fractions set before the failure stay changed.
            if (circuits[c].flowFraction < 0.0) return -1;
        }
    }
    return 0;
}

void gCoil_Segment::LetAirData(double weight, double T, double second)
{
    // One weight fills both fields, so until a later step sets the flux it holds the raw input
    // weight.
    airMassFlux = airFlowWeight = weight;
    airInT = boundaryT = T;
    airInRH = boundarySecond = second;
}

void gCoil_Tube::LetLayout(int index_, int row_, int previous, int upstream0, int upstream1, int direction_,
                           int perSegment)
{
    index = index_;
    row = row_;
    previousTube = previous;
    upstream[0] = alternateUpstream[0] = upstream0;
    upstream[1] = alternateUpstream[1] = upstream1;
    // Both directions are set together, so a fresh tube starts in the stored orientation.
    direction = storedDirection = direction_;
    perSegmentData = perSegment;
}
