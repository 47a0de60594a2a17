/*
 * Ties the segments of a coil to the water nodes of a stratified tank by exchanging temperatures
 * and heats between coil runs. InitializeNodes and QueryCoil must come first, since the loops here
 * run over the node, tube and segment counts they store, and the tube heights must be placed
 * before a profile is laid on them. NodeUpdate then drives a run: LetTankProfile gives the
 * segments their water temperatures, the base coil iterates, and CalcNodeRatios and NodeLimits
 * turn the settled result into node outputs. Records hold Fahrenheit, while the coil calls and the
 * profile arrays work in Celsius.
 */
#include "components/hx/TankNodeCoil.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "coil/CoilHandles.h"
#include "components/SecondLaw.h"
#include "components/hx/CoilBuilderText.h"
#include "components/hx/FTCoilGenerated.h"
#include "components/hx/MHXCoil.h"
#include "components/hx/WrapTankCoil.h"
#include "components/refrigerant/RefrigerantUnits.h"

namespace {

// Its negative starts the search for the extreme temperature; if it is still there afterwards, no
// segment was found.
constexpr double kBig = 1e20;
constexpr double kEmptyNodeC = 1000.0;   // limit of a condenser node without segments
constexpr double kLowestLimitF = 95.0;   // a node limit is never below (condenser) or above (evaporator) it
constexpr double kHottestCapF = 220.0;   // above it a condenser node takes the hottest refrigerant
constexpr double kColdestCapF = -50.0;   // below it an evaporator node takes the coldest refrigerant

double ToC(double f) { return (f - 32.0) / units::exact::kRPerK; }
double ToF(double c) { return c * units::exact::kRPerK + 32.0; }

// A share of an earlier run: R records start unset (-99999), and an unset
// value must not pull the first shares towards each other.
bool PreviousShare(double r) { return r >= 0.0 && r <= 1.0; }

}  // namespace

template <class Base, int kFirst>
TankNodeCoil<Base, kFirst>::TankNodeCoil()
{
    this->P(NumSegs).Define('i', kNoUnit, "NumSegs", "number of tube segments");
    this->P(NumNode).Define('i', kNoUnit, "NumNode", "number of nodes; should be consistent with the related tank");
    this->P(TempFunc).Define('i', kNoUnit, "TempFunc",
                             "temperature function: 0 = node temp; 1 = linear interpolation between nodes");
    for (int k = 0; k < kNodes; ++k)
        this->P(H_BOT0 + k).Define('d', kNoUnit, hx::NumberedText("H_BOT%", k),
                                   k == 0 ? "relative height at node bottom; node 0 [-]; count from top"
                                          : hx::NumberedText("relative height at node bottom; node % [-]", k));
    this->P(NumStep).Define('i', kNoUnit, "NumStep",
                            "number of coil steps having differed coil or tube arrangement; less than 5");
    this->P(NumStep).IntValue = 0;
    this->P(NumStep).Value = 0.0;
    // Each step takes four consecutive records. With kFirst = 36 the steps start at 49, so the
    // upper boundary of step 2 is record 49 + 4 x 2 + 2 = 59.
    for (int i = 0; i < kSteps; ++i) {
        const std::string from = i == 0 ? "; from top" : "";
        this->P(StepRecord(i, kCircuits)).Define('i', kNoUnit, "iCIRC", "number of circuits; from top");
        this->P(StepRecord(i, kTubes))
            .Define('i', kNoUnit, hx::NumberedText("TUB%", i), hx::NumberedText("number of tubes of step % per circuit; from top", i));
        this->P(StepRecord(i, kUpper))
            .Define('d', kNoUnit, hx::NumberedText("UP%", i), hx::NumberedText("upper relative boundary of step %; tube centerline", i));
        this->P(StepRecord(i, kLower))
            .Define('d', kNoUnit, hx::NumberedText("BOT%", i),
                    hx::NumberedText("bottom relative boundary of step %; tube centerline", i));
    }

    // Fixed, because no equation determines these records and they would otherwise stand as open
    // unknowns.
    for (int i = kFirstUnused; i < TNOD0; ++i) {
        this->V(i).Value = 0.0;
        this->V(i).SetFixed(true);
    }
    for (int k = 0; k < kNodes; ++k) {
        SolvVariable& t = this->V(TNOD0 + k);
        t.Define('i', refrigerant::Unit(33), hx::NumberedText("TNOD%", k), hx::NumberedText("water temperature at node % [F]", k));
        t.SetBounds(false, -1000.0, 2000.0, 0.1);
        SolvVariable& r = this->V(R0 + k);
        r.Define('o', kNoUnit, hx::NumberedText("R%", k), hx::NumberedText("heat transfer ratio at node % [-]", k));
        r.SetBounds(false, 0.0, 1.0, 0.1);
        SolvVariable& m = this->V(TMAX0 + k);
        m.Define('o', refrigerant::Unit(33), hx::NumberedText("TMAX%", k),
                 hx::NumberedText("tank node max temperature at node % [F]", k));
        m.SetBounds(false, -1000.0, 2000.0, 0.1);
        m.Value = 1000.0;
        m.SetFixed(true);
        NodeRatio[static_cast<std::size_t>(k)] = 0.1;
    }
    this->NeverReduced = true;
}

template <class Base, int kFirst>
bool TankNodeCoil<Base, kFirst>::NodeCountValid(const char* location) const
{
    const int n = this->P(NumNode).IntValue;
    if (n >= 1 && n <= kNodes) return true;
    this->GetLog().RaiseError(location, "NumNode " + std::to_string(n) + " outside 1 to 10");
    return false;
}

// Each node's top is the bottom of the node above, so H_BOT has to fall from node to node. Bottoms
// of 0.7, 0.4 and 0 give the bands 1 to 0.7, 0.7 to 0.4 and 0.4 to 0. Only the working shares are
// reset here, to 1/n each; the R records keep their values.
template <class Base, int kFirst>
int TankNodeCoil<Base, kFirst>::InitializeNodes()
{
    const bool valid = NodeCountValid("InitializeNodes");
    // An invalid count leaves no node in use, so that nothing reads past the
    // ten node arrays.
    const int n = valid ? this->P(NumNode).IntValue : 0;
    NodeCount = n;
    NodeTop.fill(0.0);
    NodeBottom.fill(0.0);
    NodeTop[0] = 1.0;
    for (int k = 0; k < n; ++k) {
        const std::size_t u = static_cast<std::size_t>(k);
        NodeBottom[u] = this->P(H_BOT0 + k).Value;
        NodeRatio[u] = 1.0 / n;
        if (k >= 1) NodeTop[u] = this->P(H_BOT0 + k - 1).Value;
    }
    for (int k = n; k < kNodes; ++k) NodeRatio[static_cast<std::size_t>(k)] = 0.0;
    return valid ? 0 : -1;
}

template <class Base, int kFirst>
int TankNodeCoil<Base, kFirst>::NodeOf(double e) const
{
    for (int k = 0; k < NodeCount; ++k) {
        const std::size_t u = static_cast<std::size_t>(k);
        const bool aboveBottom = e > NodeBottom[u] || (k == NodeCount - 1 && e == NodeBottom[u]);
        if (aboveBottom && e <= NodeTop[u]) return k;
    }
    return -1;
}

// Reads the arrays stored by LetTankProfile, so it follows the last profile laid and not a later
// change of the node temperatures. The index has no upper check; pass what NodeOf returned.
template <class Base, int kFirst>
double TankNodeCoil<Base, kFirst>::GetProfileTemp(int k, double x) const
{
    if (k <= 0 || x >= NodeBottom[0]) return NodeTempC[0];
    const std::size_t u = static_cast<std::size_t>(k);
    return NodeBottomTemp[u - 1] - (NodeBottom[u - 1] - x) * NodeSlope[u];
}

// Each lower node has its own temperature at mid-height, and the line from the bottom of the node
// above through that point is extended to its own bottom. A bottom temperature of 60 C above a 50
// C node of thickness 0.3 gives a slope of 10 / 0.15 = 66.7 and a bottom of 40 C. Bottoms can
// therefore lie outside the range of the node temperatures. The result is built from the current
// variables and stores nothing.
template <class Base, int kFirst>
typename TankNodeCoil<Base, kFirst>::Profile TankNodeCoil<Base, kFirst>::ProfileOf() const
{
    Profile p;
    for (int k = 0; k < kNodes; ++k)
        p.TempC[static_cast<std::size_t>(k)] = k < NodeCount ? ToC(this->V(TNOD0 + k).Value) : 0.0;
    p.BottomTempC[0] = p.TempC[0];
    for (int k = 1; k < NodeCount; ++k) {
        const std::size_t u = static_cast<std::size_t>(k);
        const double d = NodeTop[u] - NodeBottom[u];
        // A node of no thickness holds no height: it keeps its own
        // temperature and passes it on.
        p.Slope[u] = d > 0.0 ? (p.BottomTempC[u - 1] - p.TempC[u]) / (0.5 * d) : 0.0;
        p.BottomTempC[u] = d > 0.0 ? p.BottomTempC[u - 1] - p.Slope[u] * d : p.TempC[u];
    }
    return p;
}

// With no node in use both values are NaN, which CheckSolvedState takes as the sign to skip its
// check.
template <class Base, int kFirst>
std::pair<double, double> TankNodeCoil<Base, kFirst>::WaterRangeC() const
{
    const int n = std::clamp(NodeCount, 0, kNodes);
    if (n == 0) return {NAN, NAN};
    const Profile p = ProfileOf();
    // The linear profile is uniform in the top node and linear in each
    // lower one, so its extremes lie at the node bottoms.
    const auto& at = this->P(TempFunc).IntValue == 0 ? p.TempC : p.BottomTempC;
    const auto [lo, hi] = std::minmax_element(at.begin(), at.begin() + n);
    return {*lo, *hi};
}

template <class Base, int kFirst>
int TankNodeCoil<Base, kFirst>::LetTankProfile()
{
    const Profile p = ProfileOf();
    // Stored before the loop, because GetProfileTemp reads these arrays for each segment.
    NodeTempC = p.TempC;
    NodeSlope = p.Slope;
    NodeBottomTemp = p.BottomTempC;
    const int id = CoilID;
    int status = 0;
    double sum = 0.0;
    int count = 0;
    for (int t = 0; t < TubeCount; ++t)
        for (int s = 0; s < SegCount; ++s) {
            double e = 0.0;
            status = GetCoilSegBoundaryH(t, s, e, id);
            // A failed query or a height outside the bands leaves only that segment out; the rest
            // still get their temperatures. The next query overwrites the status.
            if (status != 0) continue;
            const int k = NodeOf(e);
            if (k < 0) continue;
            const double f = this->P(TempFunc).IntValue == 0 ? NodeTempC[static_cast<std::size_t>(k)] : GetProfileTemp(k, e);
            LetCoilSegBoundaryT(t, s, f, id);
            sum += f;
            ++count;
        }
    SolvVariable& mean = this->V(15);
    // The mean counts each placed segment once, whatever its size, and is formed in Celsius before
    // conversion.
    if (count > 0) {
        mean.Value = ToF(sum / count);
        mean.SetFixed(true);
    } else {
        // Nothing to average: the wall temperature of the last profile (or
        // the one given) stays.
        this->GetLog().RaiseWarning("LetTankProfile",
                                    "no coil segment lies in a tank node; the mean wall temperature is kept");
    }
    this->coil_.FluidInletT.Value = mean.Value;
    return status;
}

// The loop goes circuit by circuit because the mass flow that turns a segment's enthalpy change
// into heat belongs to the circuit. SavedQTotal and NodeHeat are renewed on every call, but the
// shares stay as they were when the last query fails or no heat was found.
template <class Base, int kFirst>
int TankNodeCoil<Base, kFirst>::CalcNodeRatios()
{
    SavedQTotal = this->V(FTCoil003::Q_TOT).Value;
    NodeHeat.fill(0.0);
    const int id = CoilID;
    const bool evaporator = this->IsEvaporator();
    double total = 0.0;
    int status = 0;
    for (int c = 0; c < CircuitCount; ++c) {
        double m = 0.0;
        GetCoilCircMr(c, id, m);
        int tube = 0;
        int direction = 0;
        // The tube count of a circuit is not asked for: the loop ends at the first position for
        // which the query returns nonzero.
        for (int p = 0; GetCoilCircTub(id, c, p, tube, direction) == 0; ++p)
            for (int s = 0; s < SegCount; ++s) {
                double dh = 0.0;
                if (GetCoilSegDH(tube, s, dh, id) != 0) continue;
                double q = dh * m;
                // A segment working against the coil's duty counts as zero, so that no share turns
                // negative. Condenser heat is positive here and evaporator heat negative.
                if ((!evaporator && q < 0.0) || (evaporator && q > 0.0)) q = 0.0;
                q = std::fabs(q);
                // Added before the band is looked up, so heat from segments outside all nodes is
                // in the total; the scaling below spreads it over the nodes in proportion.
                total += q;
                double e = 0.0;
                status = GetCoilSegBoundaryH(tube, s, e, id);
                const int k = status == 0 ? NodeOf(e) : -1;
                if (k >= 0) NodeHeat[static_cast<std::size_t>(k)] += q;
            }
    }
    if (status != 0 || !(total > 0.0)) return status;
    double sum = 0.0;
    for (int k = 0; k < kNodes; ++k) {
        SolvVariable& r = this->V(R0 + k);
        if (k < NodeCount) {
            double share = NodeHeat[static_cast<std::size_t>(k)] / total;
            // Halving the step damps the exchange with the tank: 0.6 after 0.2 becomes 0.4. A node
            // that no longer gets heat drops to 0 at once and is not averaged.
            if (share > 0.0 && PreviousShare(r.Value)) share = 0.5 * (share + r.Value);
            r.Value = share;
            sum += share;
        } else {
            r.Value = 0.0;
        }
        r.SetFixed(true);
    }
    // Averaging breaks the sum of 1. Previous shares 0.5 and 0.5 with new ones 1 and 0 give 0.75
    // and 0, which scale to 1 and 0.
    for (int k = 0; k < kNodes; ++k) {
        SolvVariable& r = this->V(R0 + k);
        if (sum > 0.0) r.Value /= sum;
        NodeRatio[static_cast<std::size_t>(k)] = r.Value;
    }
    return 0;
}

// One routine serves both duties: multiplying by sign turns the search for the coldest refrigerant
// into a search for a maximum, and multiplying again restores the temperature.
template <class Base, int kFirst>
int TankNodeCoil<Base, kFirst>::NodeLimits(bool evaporator)
{
    const int id = CoilID;
    const double sign = evaporator ? -1.0 : 1.0;
    // The extreme refrigerant temperature met: the hottest of a condenser,
    // the coldest of an evaporator (as sign x T, the largest).
    double extreme = -kBig;
    int status = 0;
    std::array<double, kNodes> sum{};
    std::array<int, kNodes> count{};
    for (int t = 0; t < TubeCount; ++t)
        for (int s = 0; s < SegCount; ++s) {
            double e = 0.0;
            status = GetCoilSegBoundaryH(t, s, e, id);
            const int k = status == 0 ? NodeOf(e) : -1;
            if (k < 0) continue;
            TXP state{};
            double hi = 0.0;
            status = GetCoilSegRef(t, s, state, hi, id);
            if (status != 0) continue;
            sum[static_cast<std::size_t>(k)] += state.T;
            ++count[static_cast<std::size_t>(k)];
            extreme = std::max(extreme, sign * state.T);
        }
    // A coil without any segment in a node has nothing to clamp to.
    const double extremeF = extreme > -kBig ? ToF(sign * extreme) : ToF(sign * kEmptyNodeC);
    for (int k = 0; k < NodeCount; ++k) {
        const std::size_t u = static_cast<std::size_t>(k);
        // A node without segments starts at 1000 C, which is 1832 F and above the hot cap, so it
        // takes the hottest refrigerant found. For an evaporator -1000 C falls below the cold cap
        // and takes the coldest.
        const double c = count[u] > 0 ? sum[u] / count[u] : sign * kEmptyNodeC;
        SolvVariable& m = this->V(TMAX0 + k);
        double f = ToF(c);
        // Condenser means of 80, 150 and 230 F become 95 F, 150 F and the hottest refrigerant.
        // Evaporator means of 120, 40 and -60 F become 95 F, 40 F and the coldest.
        if (!evaporator) {
            if (f > kHottestCapF)
                f = extremeF;
            else if (f < kLowestLimitF)
                f = kLowestLimitF;
        } else {
            if (f < kColdestCapF)
                f = extremeF;
            else if (f > kLowestLimitF)
                f = kLowestLimitF;
        }
        m.Value = f;
        m.SetFixed(true);
        NodeLimit[u] = f;
    }
    return status;
}

template <class Base, int kFirst>
int TankNodeCoil<Base, kFirst>::CalcNodeMaxTemps()
{
    return NodeLimits(false);
}

template <class Base, int kFirst>
int TankNodeCoil<Base, kFirst>::CalcNodeMinTemps()
{
    return NodeLimits(true);
}

// A positive result means the coil is still moving and goes back to the caller, who has to call
// again. The node work waits until the coil has settled, since shares and limits are read from its
// segments.
template <class Base, int kFirst>
int TankNodeCoil<Base, kFirst>::NodeUpdate(bool evaporatorLimits)
{
    int r = 0;
    // Counter 0 marks a new run. The water temperatures go in before the base update, so that it
    // already works against them, and the flag is cleared so that the node work is done again.
    if (this->UpdateCounter == 0) {
        LetTankProfile();
        NodesDone = 0;
        r = FTCoil003::UpdateModel(0);
    } else {
        r = NodesDone != 0 ? 0 : FTCoil003::UpdateModel(0);
    }
    // A coil still moving after forty updates is taken as settled.
    if (this->UpdateCounter >= kUpdateLimit && r > 0)
        r = 0;
    else if (r != 0)
        return r;
    if (NodesDone != 0) return r;
    CalcNodeRatios();
    const int status = NodeLimits(evaporatorLimits);
    // Set even when the limits report a bad status, so the node work is not repeated within the
    // run and later updates return 0.
    NodesDone = 1;
    return status;
}

// Needs NodeCount, and the coil counts and tube heights for the profile. A temperature already
// fixed or connected is left alone. With an invalid NumNode the count is 0 and all ten
// temperatures are treated as not in use.
template <class Base, int kFirst>
void TankNodeCoil<Base, kFirst>::FixNodeInputs()
{
    for (int k = NodeCount; k < kNodes; ++k) {
        SolvVariable& t = this->V(TNOD0 + k);
        if (t.Fixed || t.Connected) continue;
        t.Value = 0.0;
        t.SetFixed(true);
    }
    LetTankProfile();
}

// A negative answer becomes 0, so that the loops over tubes, segments and circuits simply do
// nothing.
template <class Base, int kFirst>
void TankNodeCoil<Base, kFirst>::QueryCoil()
{
    CoilID = this->coil_.GetCoilID();
    TubeCount = std::max(GetCoilTubNum(-1, CoilID), 0);
    SegCount = std::max(GetCoilSegNum(CoilID), 0);
    CircuitCount = std::max(GetCoilCircNum(CoilID), 0);
}

template <class Base, int kFirst>
void TankNodeCoil<Base, kFirst>::PlaceTube(int tube, double h)
{
    for (int s = 0; s < SegCount; ++s) LetCoilSegBoundaryH(tube, s, h, CoilID);
}

// Three tubes from 0.9 to 0.3 sit at 0.9, 0.6 and 0.3. A single tube sits at the upper height, the
// divisor of 1 avoiding a division by zero.
template <class Base, int kFirst>
void TankNodeCoil<Base, kFirst>::SpreadTubes(int first, int count, double upper, double lower)
{
    const double divisor = count < 2 ? 1.0 : count - 1.0;
    for (int p = 0; p < count; ++p) PlaceTube(first + p, upper - p * (upper - lower) / divisor);
}

// Tubes are numbered through all steps, circuit after circuit, so the order must match that of the
// built coil. Within a circuit they are s apart, and each further circuit is shifted down by v.
// Two circuits of three tubes from 0.9 to 0.4 give s = 0.25 and v = 0.1: 0.9, 0.65, 0.4, then 0.8,
// 0.55, 0.3. The last one lies below the step's lower boundary.
template <class Base, int kFirst>
int TankNodeCoil<Base, kFirst>::PlaceSteps()
{
    int status = 0;
    int tube = 0;
    for (int i = 0; i < this->P(NumStep).IntValue; ++i) {
        // There are records for five steps only. A higher number reads nothing and fails the call,
        // but the steps before it remain placed.
        if (i >= kSteps) {
            status = -1;
            continue;
        }
        const int a = this->P(StepRecord(i, kCircuits)).IntValue;
        const int n = this->P(StepRecord(i, kTubes)).IntValue;
        const double t = this->P(StepRecord(i, kUpper)).Value;
        const double u = this->P(StepRecord(i, kLower)).Value;
        const double diff = t - u;
        const double v = a * n < 2 ? diff : diff / (a * n - 1);
        const double s = n < 2 ? diff : diff / (n - 1);
        if (status != 0 || a <= 0) continue;
        for (int k = 0; k < a; ++k)
            for (int l = 0; l < n; ++l) PlaceTube(tube++, t - l * s - k * v);
    }
    return status;
}

template <class Base, int kFirst>
std::string TankNodeCoil<Base, kFirst>::StepCircuitry() const
{
    std::array<hx::CircuitStep, kSteps> steps{};
    for (int i = 0; i < kSteps; ++i)
        steps[static_cast<std::size_t>(i)] = {this->P(StepRecord(i, kCircuits)).IntValue,
                                              this->P(StepRecord(i, kTubes)).IntValue, -1};
    return hx::StepCircuitryText(this->P(FTCoil003::Evap_or_Cond).IntValue, 1, this->P(NumSegs).IntValue,
                                 this->P(NumStep).IntValue, 0, steps);
}

template <class Base, int kFirst>
void TankNodeCoil<Base, kFirst>::CheckSolvedState(int run)
{
    const auto [coldest, hottest] = WaterRangeC();
    if (!std::isfinite(coldest)) return;
    const double q = this->V(Base::Q_TOT).Value;
    // Heat leaving the refrigerant can reach any water colder than it, so the coldest water is the
    // widest bound that holds for the whole coil; for heat taken up it is the hottest.
    const double t = ToF(q > 0.0 ? coldest : hottest);
    secondlaw::CheckRefrigerantExchanger(*this, run, this->FluidObject0, this->SubstanceName0,
                                         this->V(Base::PIN).Value, this->V(Base::HIN).Value,
                                         this->V(Base::POUT).Value, this->V(Base::HOUT).Value, q,
                                         {t, t, q > 0.0 ? "the coldest tank water" : "the hottest tank water"});
}

// The member definitions are in this source file, so a coil on another base or first record needs
// its own instantiation here, or it will not link.
template class TankNodeCoil<WrapTankCoil001, 36>;
template class TankNodeCoil<MHXCoil003, 42>;
