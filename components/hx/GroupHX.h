#pragma once
// Group exchangers: components that couple two detailed coils of the same
// system between outer updates. They add no equation and solve nothing.
//
// GroupTPHX001 (type 104), "HEX\tGROUP OF TWO SEGMENT-TO-SEGMENT HXS EXCHANGE
// BOUNDARY CONDITIONS": two coils of the FTCoil003 family (COMPID1,
// COMPID2, standing before the group) whose tubes face each other segment by
// segment, e.g. the two passes of a refrigerant-to-refrigerant exchanger.
// From the fifth outer update of a run on, the mean refrigerant temperature
// of every segment of circuit 0 of each coil (of the states entering and
// leaving it), less Trefer, and its inside coefficient become the outside
// boundary temperature [C] and boundary heat-transfer value of the facing
// segment of the other coil. Tubes face by their place along circuit 0's
// refrigerant path (its tube list as the coil runs it: an evaporator runs
// its circuits reversed), segments by their index: in counter flow (FLOWPAT
// 0) position p faces position R-1-p of the other circuit, otherwise p. A
// coil rated at fixed coolant temperature with a caller's coefficient (codes
// 203, 204) takes its boundary plus its TI_FLD as the outside temperature,
// so Trefer is given as the members' TI_FLD. From the twelfth update on each
// new boundary is the mean of the fresh and the previous value. The coils
// rated each pass against the boundaries before the exchange: the group
// reports a change (another pass) for its first four updates and whenever
// an exchange moves a boundary by more than 0.01 K or its coefficient by
// more than 0.1 % (a state solved against the boundaries before a move is
// no state of the pair, however late the move).
// Parameters: 0 COMPID1, 1 COMPID2, 2 FLOWPAT (0 counter flow), 3
// CHANGEBOUND (1 exchange). Variable: 0 Trefer [F] (given on a V row).
// The coils must have the same circuits, tubes per circuit and segments per
// tube, at most 1000 cells (tubes per circuit x segments); a refused layout
// leaves the group idle.
//
// GroupWrapHX001 (type 113), "HEX\tGROUP OF TWO WRAPPED-COILS IN ONE TANK":
// two ten-node tank coils (the WrapTankCoil003 family) on one tank combined
// into one heat source or sink: once both members have done their node work
// in an outer update, QTOT = Q1 + Q2, R_k = |Q1 R1_k + Q2 R2_k| / sum over
// the nodes of (Q1 R1 + Q2 R2), and TMAX_k the lower (HOTCOOL 1, cooling
// coils) or higher (HOTCOOL 0, heating) of the members' node limits [F].
// Parameters: 0 COMPID1, 1 COMPID2, 2 HOTCOOL. Variables: 0 QTOT [Btu/h],
// 1-10 R0 .. R9 [-], 11-20 TMAX0 .. TMAX9 [F].
//
// Systems: examples/group-coils/tankpair.sys (GroupWrapHX001),
// examples/group-coils/coupled.sys (GroupTPHX001, two brazed-plate passes of
// one refrigerant); tests/components/CoupledPairTest.cpp runs GroupTPHX001
// on tests/fixtures/components/CoupledPass1.circ and CoupledPass2.circ.

#include <array>

#include "components/control/GroupComponent001.h"

class FTCoil003;
class WrapTankCoil003;

class GroupTPHX001 : public GroupComponent001 {
public:
    static constexpr int kTypeNumber = 104;
    static constexpr int kCells = 1000;
    enum Param : int { COMPID1 = 0, COMPID2, FLOWPAT, CHANGEBOUND };
    enum Var : int { Trefer = 0 };

    GroupTPHX001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    std::string GetTitle() const override;
    // Only coils of the FTCoil003 family, at positions 0 and 1.
    int LinkMember(Component001* member, int position) override;
    int GetMemberCount() override { return 2; }
    int GetMemberID(int position) override;
    // After a solved run: the two coils' refrigerants against each other,
    // heat flowing from the one whose Q_TOT is positive.
    void CheckSolvedState(int run) override;

    struct Layout {
        int CoilID = 0;
        int TubesPerCircuit = 0;
        int SegsPerTube = 0;
        int Circuits = 0;
    };
    const Layout& GetLayout(int side) const { return side == 0 ? layout1_ : layout2_; }
    bool IsExchanging() const { return valid_; }
    // Cell k = position * segments + segment of the values taken from coil
    // `side` (0 or 1): the position along circuit 0's refrigerant path.
    double GetBoundT(int side, int k) const;
    double GetBoundH(int side, int k) const;

private:
    // Reads coil `side`'s values into its arrays; marks the cells that had
    // a refrigerant state.
    // `tubeAt` receives the tube at each position of circuit 0; `moved` is
    // set when a cell's value moves beyond the settled band.
    void TakeBoundaries(const Layout& from, int counter, std::array<double, kCells>& T,
                        std::array<double, kCells>& H, std::array<bool, kCells>& fresh,
                        std::array<int, kCells>& tubeAt, bool& moved) const;
    bool ReadLayout(FTCoil003* member, Layout& layout, const char* side);

    std::array<Parameter, 4> params_;
    std::array<SolvVariable, 1> vars_;
    FTCoil003* member1_ = nullptr;
    FTCoil003* member2_ = nullptr;
    Layout layout1_;
    Layout layout2_;
    std::array<double, kCells> boundH1_{};
    std::array<double, kCells> boundT1_{};
    std::array<double, kCells> boundH2_{};
    std::array<double, kCells> boundT2_{};
    bool valid_ = false;
};

class GroupWrapHX001 : public GroupComponent001 {
public:
    static constexpr int kTypeNumber = 113;
    static constexpr int kNodes = 10;
    enum Param : int { COMPID1 = 0, COMPID2, HOTCOOL };
    enum Var : int { QTOT = 0, R0 = 1, TMAX0 = 11 };

    GroupWrapHX001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override { return 0; }
    std::string GetTitle() const override;
    // Only tank coils of the WrapTankCoil003 family, at positions 0 and 1.
    int LinkMember(Component001* member, int position) override;
    int GetMemberCount() override { return 2; }
    int GetMemberID(int position) override;

private:
    std::array<Parameter, 3> params_;
    std::array<SolvVariable, 21> vars_;
    WrapTankCoil003* member1_ = nullptr;
    WrapTankCoil003* member2_ = nullptr;
};
