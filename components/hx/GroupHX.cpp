/*
 * Pairs two coils that were built elsewhere and works between solves, adding no residual row of
 * its own. The segment-to-segment group needs both members linked and then LetCoefficients, which
 * compares the coil layouts and raises the flag that permits an exchange. Each later update reads
 * the refrigerant side of both coils into the group's arrays and then writes the outside
 * boundaries of both. The tank group only reads its members and stores their heat-weighted
 * combination in its own fixed variables. Both groups accept members at positions 0 and 1 and
 * share the id helpers at the top.
 */
#include "components/hx/GroupHX.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/UnitConstants.h"
#include "coil/CoilHandles.h"
#include "components/SecondLaw.h"
#include "components/hx/FTCoil.h"
#include "components/hx/WrapTankCoil.h"
#include "properties/PropertyTypes.h"

namespace {

// Marks a missing temperature or coefficient. HasState tests for it by exact equality, so it has
// to be assigned as it stands and not computed.
constexpr double kNoState = -999.0;
// Both thresholds are compared with the update counter before it is incremented, so they count
// from zero.
constexpr int kExchangeFrom = 4;  // the fifth update of a run
constexpr int kRelaxFrom = 11;    // the twelfth
// A boundary that moves less than this [K], with its coefficient moving less
// than kSettledShare of itself, has settled.
constexpr double kSettledT = 0.01;
// Relative to the new coefficient: at 500 a change of up to 0.5 still counts as settled.
constexpr double kSettledShare = 1e-3;

// NaN and infinities count as missing too, so a failed property value cannot enter a mean.
bool HasState(double x) { return std::isfinite(x) && x != kNoState; }

// Whether a boundary moved beyond the settled band when it was replaced.
bool Moved(double T, double beforeT, double H, double beforeH)
{
    // Written as the negation of "both within the band" so that a NaN on either side counts as
    // moved. A step from 10.0 to 10.005 with the coefficient going from 500 to 500.4 is settled.
    return !(std::fabs(T - beforeT) <= kSettledT && std::fabs(H - beforeH) <= kSettledShare * std::fabs(H));
}

// The two member-id parameters of a group of two.
void DefineMemberIds(std::span<Parameter> p)
{
    // The ids must stay in records 0 and 1, because MemberId uses the member position directly as
    // the record index.
    p[0].Define('i', kNoUnit, "COMPID1", "component ID at side 1");
    p[1].Define('i', kNoUnit, "COMPID2", "component ID at side 2");
}

int MemberId(std::span<const Parameter> p, int position)
{
    // The position is tested before the span is indexed; any other position gives -1.
    return position == 0 || position == 1 ? p[static_cast<std::size_t>(position)].IntValue : -1;
}

}  // namespace

// ==== GroupTPHX001 ==============================================================================

GroupTPHX001::GroupTPHX001()
{
    TypeID = kTypeNumber;
    DefineMemberIds(params_);
    params_[FLOWPAT].Define('i', kNoUnit, "FLOWPAT", "0=counter flow; others=concurrent flow");
    params_[CHANGEBOUND].Define('i', kNoUnit, "CHANGEBOUND", "1=change boundary conditions; others=no change");
    vars_[Trefer].Define('t', kNoUnit, "Trefer", "reference temperature [F]");
    vars_[Trefer].SetBounds(false, 0.0, 1e20, 0.1);
    LetRecords(vars_, params_);
    // With no rows to meet, the group influences the system only through UpdateModel.
    SetResidualCount(0);
    NeverReduced = true;
}

std::string GroupTPHX001::GetTitle() const
{
    return "HEX\tGROUP OF TWO SEGMENT-TO-SEGMENT HXS EXCHANGE BOUNDARY CONDITIONS";
}

int GroupTPHX001::GetMemberID(int position) { return MemberId(params_, position); }

int GroupTPHX001::LinkMember(Component001* member, int position)
{
    // A refused position or member returns before anything is stored, so the pointer held for that
    // side stays as it was. The group keeps plain pointers, and the coils must stay alive as long
    // as it uses them.
    if (position != 0 && position != 1) return -1;
    // Only a coil with a link of its own has segments to read and write.
    FTCoil003* coil = DetailedCoilMember(member, GetLog(), "GroupTPHX001::LinkMember",
                                         "member " + std::to_string(position + 1));
    if (coil == nullptr) return -1;
    (position == 0 ? member1_ : member2_) = coil;
    coil->LetOutsideFromGroup(this);
    return 0;
}

void GroupTPHX001::CheckSolvedState(int run)
{
    if (member1_ == nullptr || member2_ == nullptr) return;
    bool ok = false;
    secondlaw::Stream first = member1_->RefrigerantStream(), second = member2_->RefrigerantStream();
    first.Name = "the refrigerant of " + secondlaw::Identity(*member1_);
    second.Name = "the refrigerant of " + secondlaw::Identity(*member2_);
    // The heat of member 1 alone stands for the pair, and its sign tells the check which stream
    // gives heat.
    secondlaw::CheckExchanger(*this, run, member1_->GetSolvVariable(FTCoil003::Q_TOT, ok).Value, first, second);
}

bool GroupTPHX001::ReadLayout(FTCoil003* member, Layout& layout, const char* side)
{
    static constexpr const char* kWhere = "GroupTPHX001::LetCoefficients";
    // Cleared first, so that a missing coil leaves zeros instead of the layout of an earlier call.
    layout = Layout{};
    if (member == nullptr) {
        GetLog().RaiseError(kWhere, std::string("no coil at ") + side);
        return false;
    }
    layout.CoilID = member->Coil().GetCoilID();
    layout.TubesPerCircuit = GetCoilTubNum(-1, layout.CoilID);
    layout.SegsPerTube = GetCoilSegNum(layout.CoilID);
    layout.Circuits = GetCoilCircNum(layout.CoilID);
    // Tested before the division below, which would otherwise divide by zero.
    if (layout.Circuits <= 0) {
        GetLog().RaiseError(kWhere, std::string("coil at ") + side + " has no circuits");
        return false;
    }
    // Until this line the field holds the tubes of the whole coil: 24 tubes in 4 circuits become
    // 6.
    layout.TubesPerCircuit /= layout.Circuits;
    return true;
}

int GroupTPHX001::LetCoefficients()
{
    static constexpr const char* kWhere = "GroupTPHX001::LetCoefficients";
    // Lowered first, so that every early return below leaves UpdateModel without an exchange.
    valid_ = false;
    // Both sides are read before either result is tested, so one call reports the errors of both.
    const bool one = ReadLayout(member1_, layout1_, "side 1");
    const bool two = ReadLayout(member2_, layout2_, "side 2");
    if (!one || !two) return -1;
    const Layout& a = layout1_;
    const Layout& b = layout2_;
    // Equal layouts let one cell index address facing places in both coils; UpdateModel loops over
    // the counts of side 1 for both.
    if (a.TubesPerCircuit != b.TubesPerCircuit || a.SegsPerTube != b.SegsPerTube || a.Circuits != b.Circuits) {
        GetLog().RaiseError(kWhere, "the two coils' circuits, tubes or segments differ");
        return -1;
    }
    // The cell arrays have a fixed size. 20 tubes of 50 segments fill them exactly and are
    // accepted.
    if (a.TubesPerCircuit < 0 || a.SegsPerTube < 0 || a.TubesPerCircuit * a.SegsPerTube > kCells) {
        GetLog().RaiseError(kWhere, "more than 1000 segments per circuit");
        return -1;
    }
    valid_ = true;
    return 0;
}

double GroupTPHX001::GetBoundT(int side, int k) const
{
    // Outside the arrays the marker is returned. A cell inside them that has not been exchanged
    // yet reads 0.0, not the marker.
    if (k < 0 || k >= kCells) return kNoState;
    return (side == 0 ? boundT1_ : boundT2_)[static_cast<std::size_t>(k)];
}

double GroupTPHX001::GetBoundH(int side, int k) const
{
    if (k < 0 || k >= kCells) return kNoState;
    return (side == 0 ? boundH1_ : boundH2_)[static_cast<std::size_t>(k)];
}

void GroupTPHX001::TakeBoundaries(const Layout& from, int counter, std::array<double, kCells>& T,
                                  std::array<double, kCells>& H, std::array<bool, kCells>& fresh,
                                  std::array<int, kCells>& tubeAt, bool& moved) const
{
    // Converts Trefer to Celsius, the scale of the boundaries: 50 F gives 10.
    const double tref = (vars_[Trefer].Value - 32.0) / units::exact::kRPerK;
    for (int p = 0; p < from.TubesPerCircuit; ++p) {
        // Cells are kept by their place along the refrigerant's path: the
        // tube at position p of circuit 0, which changes when an evaporator
        // reverses its circuits on its first run.
        int tube = -1;
        int direction = 0;
        // A failed lookup is turned into "no tube", which leaves all cells of this position
        // unmarked and keeps their earlier values.
        if (GetCoilCircTub(from.CoilID, 0, p, tube, direction) != 0) tube = -1;
        tubeAt[static_cast<std::size_t>(p)] = tube;
        TXP state;
        double g = 0.0;
        double a = kNoState;
        if (tube >= 0) {
            // The tube's own state serves as the inlet of the first segment crossed; later
            // segments take the outlet of the one before.
            GetCoilTubRef(0, tube, 1, state, g, from.CoilID);
            a = state.T;
        }
        // The segments in the order the refrigerant crosses them, so that
        // each mean is of the segment's own inlet and outlet.
        for (int q = 0; q < from.SegsPerTube; ++q) {
            // With 5 segments and direction 1 the walk reads 4, 3, 2, 1, 0. The cell index uses
            // the segment number and not the step of the walk, so the facing segment is found the
            // same way for either direction.
            const int j = direction == 1 ? from.SegsPerTube - 1 - q : q;
            const std::size_t k = static_cast<std::size_t>(p * from.SegsPerTube + j);
            double h = kNoState;
            double b = kNoState;
            if (tube >= 0 && GetCoilSegRef(tube, j, state, h, from.CoilID) == 0) b = state.T;
            // A tube without refrigerant has no temperature to pass on.
            fresh[k] = HasState(a) && HasState(b) && HasState(h);
            if (fresh[k]) {
                const double m = (a + b) * 0.5;
                // The stored value already has the reference taken off, so only the fresh mean
                // needs it. With a reference of 10, a mean of 30 and a stored 18, the relaxed
                // value is (30 + 18 - 10) / 2 = 19, halfway between 20 and 18.
                const double t = counter <= kRelaxFrom - 1 ? m - tref : (m + T[k] - tref) * 0.5;
                const double c = counter <= kRelaxFrom - 1 ? h : (h + H[k]) * 0.5;
                // Has to run before the two assignments below, since it compares with the old cell
                // contents.
                moved = moved || Moved(t, T[k], c, H[k]);
                T[k] = t;
                H[k] = c;
            }
            // A missing outlet is handed on as well, so the segment after a failed one has no
            // inlet and is skipped too.
            a = b;
        }
    }
}

int GroupTPHX001::UpdateModel(int)
{
    const int c = UpdateCounter;
    bool moved = false;
    if (valid_ && params_[CHANGEBOUND].IntValue == 1 && c >= kExchangeFrom) {
        std::array<bool, kCells> fresh1{};
        std::array<bool, kCells> fresh2{};
        std::array<int, kCells> tubes1{};
        std::array<int, kCells> tubes2{};
        // Both coils are read before either is written, so the two directions of the exchange rest
        // on the same pass.
        TakeBoundaries(layout1_, c, boundT1_, boundH1_, fresh1, tubes1, moved);
        TakeBoundaries(layout2_, c, boundT2_, boundH2_, fresh2, tubes2, moved);
        const int tubes = layout1_.TubesPerCircuit;
        const int segs = layout1_.SegsPerTube;
        // Counter flow: the first place of one path faces the last place of
        // the other.
        const bool counterFlow = params_[FLOWPAT].IntValue == 0;
        for (int p = 0; p < tubes; ++p) {
            // With 6 tubes in counter flow, position 0 faces position 5 and position 5 faces 0; in
            // concurrent flow each position faces itself.
            const std::size_t f = static_cast<std::size_t>(counterFlow ? tubes - 1 - p : p);
            const int to2 = tubes2[f];
            const int to1 = tubes1[f];
            for (int j = 0; j < segs; ++j) {
                const std::size_t k = static_cast<std::size_t>(p * segs + j);
                // Only cells read in this update are passed on. Where the source had no state or
                // the facing place has no tube, nothing is written to that segment.
                if (fresh1[k] && to2 >= 0) {
                    LetCoilSegBoundaryT(to2, j, boundT1_[k], layout2_.CoilID);
                    LetCoilSegBoundaryH(to2, j, boundH1_[k], layout2_.CoilID);
                }
                if (fresh2[k] && to1 >= 0) {
                    LetCoilSegBoundaryT(to1, j, boundT2_[k], layout1_.CoilID);
                    LetCoilSegBoundaryH(to1, j, boundH2_[k], layout1_.CoilID);
                }
            }
        }
    }
    // Advances when the exchange is switched off or the layout was refused too, so counter values
    // 0 to 3 ask for another pass in any case.
    ++UpdateCounter;
    // The coils rated this pass against the boundaries before the exchange:
    // while the exchange still moves them, the system is solved again (a
    // late move too: the solved state belongs to the old boundaries).
    return c <= kExchangeFrom - 1 || moved ? 1 : 0;
}

// ==== GroupWrapHX001 ============================================================================

GroupWrapHX001::GroupWrapHX001()
{
    TypeID = kTypeNumber;
    DefineMemberIds(params_);
    params_[HOTCOOL].Define('i', kNoUnit, "HOTCOOL", "0=both heating coils; 1=both cooling coils");
    vars_[QTOT].Define('t', kNoUnit, "QTOT", "total heat transfer rate [Btu/hr]");
    // The members' heats as they give them, of either sign (heating or
    // cooling coils); the group writes it and fixes it.
    vars_[QTOT].SetBounds(false, -1e20, 1e20, 0.1);
    for (int k = 0; k < kNodes; ++k) {
        const std::string n = std::to_string(k);
        SolvVariable& r = vars_[static_cast<std::size_t>(R0 + k)];
        r.Define('o', kNoUnit, "R" + n, "heat transfer ratio at node " + n + " [-]");
        r.SetBounds(false, 0.0, 1.0, 0.1);
        // An even split over the ten nodes, which sums to 1 and holds until both members have
        // reported.
        r.Value = 0.1;
        // The group brings no equation, so a free ratio or limit would be an unknown without a
        // row.
        r.SetFixed(true);
        SolvVariable& t = vars_[static_cast<std::size_t>(TMAX0 + k)];
        t.Define('o', kNoUnit, "TMAX" + n, "tank node max temperature at node " + n + " [F]");
        t.SetBounds(false, -1000.0, 2000.0, 0.1);
        t.Value = 1000.0;
        t.SetFixed(true);
    }
    LetRecords(vars_, params_);
    SetResidualCount(0);
    NeverReduced = true;
}

std::string GroupWrapHX001::GetTitle() const { return "HEX\tGROUP OF TWO WRAPPED-COILS IN ONE TANK"; }

int GroupWrapHX001::GetMemberID(int position) { return MemberId(params_, position); }

int GroupWrapHX001::LinkMember(Component001* member, int position)
{
    if (position != 0 && position != 1) return -1;
    // Only the ten-node tank coils keep node shares and limits to combine.
    auto* coil = dynamic_cast<WrapTankCoil003*>(member);
    // A null member ends here as well, because the cast of a null pointer is null.
    if (coil == nullptr) {
        GetLog().RaiseError("GroupWrapHX001::LinkMember",
                            "member " + std::to_string(position + 1) + " is not a ten-node tank coil");
        return -1;
    }
    (position == 0 ? member1_ : member2_) = coil;
    coil->LetOutsideFromGroup(this);
    return 0;
}

int GroupWrapHX001::UpdateModel(int)
{
    ++UpdateCounter;
    if (member1_ == nullptr || member2_ == nullptr) return 0;
    // Until both members have finished their node work, the outputs keep the values of the last
    // complete update or of the constructor.
    if (member1_->NodesDone != 1 || member2_->NodesDone != 1) return 0;
    const double q1 = member1_->SavedQTotal;
    const double q2 = member2_->SavedQTotal;
    // The signed heat both coils together give to node k.
    const auto share = [&](int k) {
        const std::size_t i = static_cast<std::size_t>(k);
        return q1 * member1_->NodeRatio[i] + q2 * member2_->NodeRatio[i];
    };
    double e = 0.0;
    for (int k = 0; k < kNodes; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        e += q1 * member1_->NodeRatio[i];
        e += q2 * member2_->NodeRatio[i];
    }
    // A zero sum would divide by zero, so the earlier ratios stay. A NaN goes through and shows in
    // the ratios.
    if (e != 0.0 || std::isnan(e)) {
        for (int k = 0; k < kNodes; ++k) {
            SolvVariable& r = vars_[static_cast<std::size_t>(R0 + k)];
            // Heats of 3000 and 1000 with node ratios 0.2 and 0.4 give 600 + 400 = 1000 at this
            // node; over a sum of 4000 that is 0.25. Two negative heats give the same ratio, since
            // the sign cancels.
            r.Value = std::fabs(share(k) / e);
            r.SetFixed(true);
        }
    }
    vars_[QTOT].Value = q1 + q2;
    vars_[QTOT].SetFixed(true);
    const bool cooling = params_[HOTCOOL].IntValue == 1;
    for (int k = 0; k < kNodes; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        const double l1 = member1_->NodeLimit[i];
        const double l2 = member2_->NodeLimit[i];
        SolvVariable& t = vars_[static_cast<std::size_t>(TMAX0 + k)];
        // Limits of 50 and 55 give 50 for cooling coils and 55 for heating coils. Every HOTCOOL
        // value other than 1 is handled as heating.
        t.Value = cooling ? std::min(l1, l2) : std::max(l1, l2);
        t.SetFixed(true);
    }
    return 0;
}
