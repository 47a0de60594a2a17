/*
 * Works out the layer geometry of a storage tank, the streams through its layers and the
 * temperature its thermostat reads. SetNodeGeometry checks the inputs, takes one density and one
 * conductivity for the whole medium, fills the nodes by the vertical or the horizontal routine and
 * then turns the heights of heaters, parasitic loads and ports into node indices. SetNodeFlows
 * routes the streams between those indices, so the geometry has to be set first and again after a
 * change of size, node count or port height. Everything is kept in the shared nodes array, with
 * index 0 at the top.
 */
#include "components/storage/TankModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/OutsideLibProperties.h"

namespace {

constexpr double kPi = units::rounded::kPi;  // the geometry's own shortened pi
constexpr char kGeometry[] = "TankModel::SetNodeGeometry";

// Also turns away NaN and the -1 that the property methods return on failure, so one test covers a
// bad library value and a failed call.
bool Usable(double x)
{
    return std::isfinite(x) && x > 0.0;
}

// Area of the circular segment of depth h (from the top) of a circle of
// radius r: finite on the whole of 0 .. 2r.
double SegmentArea(double r, double h)
{
    // The clamp keeps the root and the arc cosine in range. With r = 1, h = 1 gives pi/2 (half the
    // circle) and h = 2 gives pi.
    h = std::clamp(h, 0.0, 2.0 * r);
    const double a = r - h;
    return r * r * std::acos(std::clamp(a / r, -1.0, 1.0)) - a * std::sqrt(std::max(0.0, 2.0 * r * h - h * h));
}

}  // namespace

const LiquidTankProperties TankModel::kLiquids;

std::string ShortNumber(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}


// Inverts the specific volume and converts lbm/ft3 to kg/m3. An unusable volume gives -1, which
// callers must test for before using the result.
double LiquidTankProperties::Density(double tF, double concentration, double pPsia, int fluid) const
{
    const double v = FluidSpecVolume(tF, concentration, pPsia, fluid, 0);  // ft3/lbm
    if (!Usable(v)) return -1.0;
    return 1.0 / v * exact::kKgPerLbm / exact::kM3PerFt3;
}

double LiquidTankProperties::SpecificHeat(double tF, double concentration, double pPsia, int fluid) const
{
    const double cp = FluidCp(tF, concentration, pPsia, fluid, 0);  // Btu/(lbm F)
    if (!Usable(cp)) return -1.0;
    return cp * exact::kJPerKgKPerBtuPerLbmF;
}

// Evaluated at the single temperature propertyT [F], not per node, so layer masses do not follow
// the layer temperatures.
double TankModel::MediumDensity() const
{
    if (fluid == kPCMFluid) return kPCMDensity;
    return properties->Density(propertyT, concentration, pressure, fluid);
}

double TankModel::MediumConductivity() const
{
    return fluid == kPCMFluid ? kPCMConductivity : kLiquidConductivity;
}

double TankModel::LiquidCp() const
{
    return properties->SpecificHeat(propertyT, concentration, pressure, fluid);
}

int TankModel::SubStepCount(double dt)
{
    if (!(dt > 0.0)) return 0;
    // The small subtraction stops rounding noise just above a whole number from adding a sub-step.
    // With 0.1 s sub-steps, 0.25 s gives 3; a tiny positive dt still gives 1, while zero, negative
    // or NaN gives 0.
    return std::max(1, static_cast<int>(std::ceil(dt / kSubStep - 1e-9)));
}

double TankModel::VerticalExtent() const
{
    if (shape == 1 || shape == 3) return height;
    // For a lying tank, height holds the length, so volume / height is the circular cross-section
    // and the extent is its diameter.
    return height > 0.0 ? 2.0 * std::sqrt(volume / height / kPi) : 0.0;
}

// Returns 0, or -1 after logging an error. The checks run before any division by the volume,
// height or node count; a late failure can leave nodes already rewritten.
int TankModel::SetNodeGeometry(ErrLog& log)
{
    if (nodeCount < 1 || nodeCount > kMaxNodes || nodeCount > static_cast<int>(nodes.size())) {
        log.RaiseError(kGeometry, "node count " + std::to_string(nodeCount) + " outside 1 .. " +
                                      std::to_string(std::min<int>(kMaxNodes, static_cast<int>(nodes.size()))));
        return -1;
    }
    if (!(volume > 0.0) || !(height > 0.0)) {
        log.RaiseError(kGeometry, "the tank needs a volume and a height (or length) above 0");
        return -1;
    }
    // Equal limits are refused too, and the negated comparison also catches NaN.
    if (fluid <= -100 && !(liquidus > solidus)) {
        log.RaiseError(kGeometry, "the phase-change material's liquidus " + ShortNumber(liquidus) +
                                      " C does not lie above its solidus " + ShortNumber(solidus) + " C");
        return -1;
    }
    const double density = MediumDensity();
    if (!Usable(density)) {
        log.RaiseError(kGeometry, "the density of fluid " + std::to_string(fluid) + " at " + ShortNumber(propertyT) +
                                      " F could not be evaluated");
        return -1;
    }
    const double conductivity = MediumConductivity() + extraConductivity;
    int failed = 0;
    if (shape == 1 || shape == 3)
        GeometryVertical(density, conductivity);
    else
        GeometryHorizontal(density, conductivity, log, failed);
    if (failed != 0) return -1;
    // No neighbour exists above the first or below the last node. The vertical routine fills these
    // two ends like the others and the horizontal one leaves them untouched, so they are zeroed
    // here for both.
    nodes[0].kUp = 0.0;
    nodes[nodeCount - 1].kDown = 0.0;
    totalMass = 0.0;
    for (int i = 0; i < nodeCount; ++i) totalMass += nodes[i].mass;

    for (int i = 0; i < nodeCount; ++i) {
        TankNode& n = nodes[i];
        // The whole part of the code is the mixing group and the fraction its rate. An
        // out-of-range group is clamped but the rate survives: with 10 nodes at most, 12.3 becomes
        // 9.3. A code that is not finite becomes 0.
        const double code = n.bulkMixCode;
        const double group = std::trunc(code);
        if (!(group >= 0.0 && group < kMaxNodes)) {
            const double g = std::clamp(std::isfinite(group) ? group : 0.0, 0.0, kMaxNodes - 1.0);
            const double rate = std::isfinite(code) ? std::fabs(code - group) : 0.0;
            log.RaiseWarning(kGeometry, "bulk mixing code " + ShortNumber(code) + " of node " +
                                            std::to_string(i) + " outside 0 .. 10: group " +
                                            std::to_string(static_cast<int>(g)) + " taken");
            n.bulkMixCode = g + rate;
        }
    }

    // Needs the node heights just computed, since it finds each item by walking down the layers.
    PlaceItems(log);

    if (sensor1 >= nodeCount) {
        log.RaiseError(kGeometry, "the first sensor node " + std::to_string(sensor1) +
                                      " lies beyond the tank's " + std::to_string(nodeCount) + " nodes");
        return -1;
    }
    return 0;
}

void TankModel::GeometryVertical(double density, double conductivity)
{
    const double area = volume / height;
    // Shape 1 derives the perimeter from a circular cross-section; shape 3 uses the given
    // perimeter.
    const double p = shape == 1 ? 6.2831852 * std::sqrt(area / kPi) : perimeter;
    for (int i = 0; i < nodeCount; ++i) {
        TankNode& n = nodes[i];
        const double f = n.relTop - n.relBottom;
        n.volume = f * volume;
        n.mass = density * n.volume;
        n.height = f * height;
        n.kUp = n.kDown = n.height > 0.0 ? conductivity * area / n.height : 0.0;
        n.inversionCoef = n.inversionRate * n.mass;
        double surface = p * n.height;
        // The top and bottom covers belong to the end layers; a single-node tank gets both.
        if (i == 0) surface += area;
        if (i == nodeCount - 1) surface += area;
        n.uaOn = surface * skinLoss + extraNodeLoss[i];
        n.uaOff = n.uaOn + flueLoss;
    }
}

// Cuts the lying cylinder into layers of equal volume, so their heights differ: thin near the
// middle, thicker at top and bottom. Depths are measured down from the top, and each pass starts
// from the boundary depth v and half-chord w left by the previous one.
void TankModel::GeometryHorizontal(double density, double conductivity, ErrLog& log, int& failed)
{
    const double length = height;
    const double area = volume / length;
    const double r = std::sqrt(area / kPi);
    const double d = 2.0 * r;
    const double layerArea = area / nodeCount;
    double v = 0.0;  // depth of the previous boundary
    double w = 0.0;  // half-chord there
    for (int i = 0; i < nodeCount; ++i) {
        TankNode& n = nodes[i];
        n.volume = volume / nodeCount;
        n.mass = density * n.volume;
        double depth = d;
        // The last layer simply ends at the full diameter, so the layers close exactly without a
        // search.
        if (i < nodeCount - 1) {
            // Newton inside (v, D) on S(d) - S(v) = A/n, falling back to
            // bisection when a step would leave the bracket; S is monotone.
            const double target = SegmentArea(r, v) + layerArea;
            double lo = v, hi = d;
            depth = d / nodeCount + v;
            if (!(depth > lo && depth < hi)) depth = 0.5 * (lo + hi);
            bool converged = false;
            for (int it = 0; it < 100; ++it) {
                const double g = SegmentArea(r, depth) - target;
                if (std::fabs(g) < 1e-8) {
                    converged = true;
                    break;
                }
                if (g > 0.0)
                    hi = depth;
                else
                    lo = depth;
                // The derivative of the segment area is the chord width at that depth. For a
                // diameter of 1 and four layers, the first guess 0.25 has area 0.1536 against a
                // target of 0.1963; dividing by the chord 0.866 moves it to about 0.299.
                const double slope = 2.0 * std::sqrt(std::max(0.0, depth * (d - depth)));
                double next = slope > 0.0 ? depth - g / slope : 0.5 * (lo + hi);
                if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
                depth = next;
            }
            if (!converged) {
                log.RaiseError(kGeometry, "the depth of layer " + std::to_string(i) +
                                              " of the horizontal tank did not converge");
                failed = 1;
                return;
            }
        }
        n.height = depth - v;
        if (i > 0) {
            const TankNode& above = nodes[i - 1];
            // Conduction crosses the chord at the shared boundary, of width 2w, over the distance
            // between layer centres. Both neighbours store the same value, so the heat one loses
            // equals the heat the other gains.
            const double k = 2.0 * w * length * conductivity / (0.5 * above.height + 0.5 * n.height);
            nodes[i - 1].kDown = k;
            n.kUp = k;
        }
        // Updated only after the conductance above has used the old half-chord, which belongs to
        // the upper boundary.
        w = std::sqrt(std::max(0.0, d * depth - depth * depth));
        // The difference of half-angles times the diameter gives the wall arcs on both sides, and
        // the last term is the layer's share of the two end discs. With one layer this is pi * d *
        // length plus both discs.
        const double surface = (std::acos(std::clamp((r - depth) / r, -1.0, 1.0)) -
                                std::acos(std::clamp((r - v) / r, -1.0, 1.0))) * d * length +
                               2.0 * area / nodeCount;
        n.uaOn = surface * skinLoss + extraNodeLoss[i];
        n.uaOff = n.uaOn + flueLoss;
        n.inversionCoef = 0.0;
        v = depth;
    }
}

void TankModel::PlaceItems(ErrLog& log)
{
    const double top = VerticalExtent();
    // The node whose (bottom, top] holds y, the last node reaching down to
    // -1; -1 outside.
    auto nodeAt = [&](double y) {
        double z = top;
        for (int i = 0; i < nodeCount; ++i) {
            // An item exactly on a boundary goes to the lower layer: in a 2 m tank with two equal
            // layers, 1.0 m lands in node 1.
            const double bottom = i == nodeCount - 1 ? -1.0 : z - nodes[i].height;
            if (y > bottom && y <= z) return i;
            z -= nodes[i].height;
        }
        return -1;
    };
    // The used flag only silences the warning; an item outside the tank gets -1 either way, which
    // later code must check before indexing.
    auto place = [&](const char* what, double y, bool used) {
        const int node = nodeAt(y);
        if (node < 0 && used)
            log.RaiseWarning(kGeometry, std::string(what) + " at " + ShortNumber(y) + " m lies outside the tank: it takes no part");
        return node;
    };
    heater1.node = place("heater 1", heater1.height, heater1.capacity > 0.0);
    heater2.node = place("heater 2", heater2.height, heater2.capacity > 0.0);
    // Cleared first so that a repeated call does not leave heat on a node the item has since left.
    for (int i = 0; i < nodeCount; ++i) nodes[i].paraOff = nodes[i].paraOn = 0.0;
    const int off = place("the off-cycle parasitic heat", paraOffHeight, paraOffPower * paraOffFraction != 0.0);
    if (off >= 0) nodes[off].paraOff = paraOffPower * paraOffFraction;
    const int on = place("the on-cycle parasitic heat", paraOnHeight, paraOnPower * paraOnFraction != 0.0);
    if (on >= 0) nodes[on].paraOn = paraOnPower * paraOnFraction;
    useInNode = place("the use inlet", useInHeight, true);
    useOutNode = place("the use outlet", useOutHeight, true);
    // A negative switch disables the source port without a warning.
    sourceInNode = sourceInSwitch >= 0 ? place("the source inlet", sourceInHeight, true) : -1;
    sourceOutNode = sourceOutSwitch >= 0 ? place("the source outlet", sourceOutHeight, true) : -1;
}

// Rebuilds all layer streams from zero. In mode 2 the inlets depend on the current node
// temperatures, so the result holds only for the temperatures at the time of the call.
void TankModel::SetNodeFlows(int mode)
{
    for (int i = 0; i < nodeCount; ++i) {
        TankNode& n = nodes[i];
        n.useIn = n.srcIn = n.flowFromAbove = n.flowFromBelow = n.flowUp = n.flowDown = 0.0;
    }
    const double u = useEffectiveness * useFlow;
    const double s = sourceEffectiveness * sourceFlow;
    int useIn = useInNode;
    int srcIn = sourceInNode;
    // The inlet node of a seeking inlet: along the path to the outlet, the
    // first node at which the distance to the entering temperature stops
    // falling (an equal distance keeps the earlier node).
    auto seek = [&](int from, int to, double target) {
        // With nodes at 50, 45, 20 and 22 and an inlet stream at 18, a search from node 3 to node
        // 0 sees differences 4, 2, then 27, and stops with node 2.
        if (from < 0 || to < 0) return from;
        const int dir = to >= from ? 1 : -1;
        double best = 1000000.0;
        int chosen = from;
        for (int i = from;; i += dir) {
            const double diff = std::fabs(nodes[i].t - target);
            if (diff < best) {
                best = diff;
                chosen = i;
            } else if (diff > best) {
                break;
            }
            if (i == to) break;
        }
        return chosen;
    };
    if (mode == 2) {
        if (u > 0.0) useIn = seek(useInNode, useOutNode, tCold);
        if (s > 0.0) srcIn = seek(sourceInNode, sourceOutNode, tHpOut);
    }
    if (useIn >= 0) nodes[useIn].useIn = u;
    if (srcIn >= 0) nodes[srcIn].srcIn = s;
    // Adds one stream to each layer boundary between inlet a and outlet b, once as an outflow and
    // once as the neighbour's inflow. Inlet and outlet in the same node cause no flow between
    // layers.
    auto route = [&](double flow, int a, int b) {
        if (!(flow > 0.0) || a < 0 || b < 0) return;
        if (a < b) {
            for (int i = a; i < b; ++i) nodes[i].flowDown += flow;
            for (int i = a + 1; i <= b; ++i) nodes[i].flowFromAbove += flow;
        } else if (b < a) {
            for (int i = b; i < a; ++i) nodes[i].flowFromBelow += flow;
            for (int i = b + 1; i <= a; ++i) nodes[i].flowUp += flow;
        }
    };
    route(u, useIn, useOutNode);
    route(s, srcIn, sourceOutNode);
    for (int i = 0; i < nodeCount; ++i) {
        TankNode& n = nodes[i];
        // Opposing use and source streams across a boundary cancel, leaving only the net inflow.
        // With 0.10 kg/s rising and 0.04 falling, the upper node receives 0.06 from below and the
        // lower one nothing from above; flowUp and flowDown keep their gross values.
        n.flowFromAbove = std::max(0.0, n.flowFromAbove - n.flowUp);
        n.flowFromBelow = std::max(0.0, n.flowFromBelow - n.flowDown);
    }
}

double TankModel::GetSensorTemp(bool useAverage) const
{
    // Without a valid first sensor, the property temperature stands in, converted from F to C like
    // the node temperatures.
    if (sensor1 < 0 || sensor1 >= nodeCount) return (propertyT - 32.0) / units::exact::kRPerK;
    auto temp = [&](int i) { return useAverage ? nodes[i].tAvg : nodes[i].t; };
    const bool second = sensor2 >= 0 && sensor2 < nodeCount;
    const double sum = sensorWeight1 + (second ? sensorWeight2 : 0.0);
    // Weights that sum to nothing, or a second sensor that is not a node,
    // leave the first sensor to control alone.
    if (!second || sum == 0.0 || !std::isfinite(sum)) return temp(sensor1);
    // Dividing by the sum means the weights need not add up to 1: weights 1 and 3 on 50 and 60 C
    // give 57.5 C.
    return (sensorWeight1 * temp(sensor1) + sensorWeight2 * temp(sensor2)) / sum;
}
