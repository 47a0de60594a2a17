#pragma once
// The table components: a table file in a system, its outputs computed
// after every converged solve (no equations, no ports).
//
// TableReader001 (type 114), "TABLE\tTABLE READER UP TO 10-D": owns a
// TableND read from TABLE_File when its rows are finished.
//   Parameters: 0 TABLE_File (s, the file name), 1 idRATED (i, the output
//     whose value at the table's reference inputs is the rated value).
//   Variables (no units): 0 Rated_V (r, the size of this unit on the scale
//     of the rated value), 1 .. 10 INPUT (i, the input of dimension k),
//     11 .. 110 OUTPUT (o, table output j in variable 11 + j).
//   ProcessOutputs: with a = Rated_V / rated value, an INPUT whose kind is
//     not 'i' enters the table as INPUT / a (a unit twice the rating sees
//     half the flow per unit of size), and the outputs of the table's M
//     line leave multiplied by a (when Rated_V is not of kind 'i').
//   System file: tests/fixtures/components/TableReader001.sys
//
// TableReader002 (type 115), "TABLE\tTABLE READER UP TO 10-D; POINT TO AN
// EXISTING TABLE": the same variables, no parameters; evaluates the table of
// a TableReader001 that a GroupTable001 hands it, its inputs unscaled; a
// free Rated_V is the multiplier of the shared table.
//   System file: tests/fixtures/components/GroupTable001.sys
//
// GroupTable001 (type 116), "TABLE\tGROUP OF TABLES": member 0 is the source
// TableReader001 (SOURCETBL), members 1 .. NTABLE - 1 the TableReader002
// components of the TBL_ID records; each gets the source's table when the
// system is built. Parameters: 0 NTABLE (at most 250), 1 SOURCETBL,
// 2 .. 250 TBL_ID (a negative id leaves the position empty).
//   System file: tests/fixtures/components/GroupTable001.sys

#include <array>

#include "components/control/GroupComponent001.h"
#include "components/functions/TableND.h"

// The records both readers share.
class TableReaderBase : public Component001 {
public:
    static constexpr int kRatedV = 0;
    static constexpr int kFirstInput = 1;
    static constexpr int kFirstOutput = 11;
    static constexpr int kOutputs = 100;

protected:
    TableReaderBase();
    // Copies up to 100 outputs of the table into OUTPUT, fixed.
    void PublishOutputs(const std::vector<double>& result);

    std::array<SolvVariable, 111> vars_;
};

class TableReader001 : public TableReaderBase {
public:
    static constexpr int kTypeNumber = 114;
    TableReader001();

    int LetCoefficients() override;
    int ProcessOutputs() override;
    std::string GetTitle() const override;
    TableND* GetTable() { return &table_; }
    double GetRated() const { return rated_; }

private:
    std::array<Parameter, 2> params_;
    TableND table_;
    double rated_ = 1.0;
    int outputCount_ = 0;
};

class TableReader002 : public TableReaderBase {
public:
    static constexpr int kTypeNumber = 115;
    TableReader002();

    int LetCoefficients() override { return 0; }
    int ProcessOutputs() override;
    std::string GetTitle() const override;
    void SetTable(TableND* table) { table_ = table; }
    const TableND* GetTable() const { return table_; }

private:
    TableND* table_ = nullptr;  // the source reader's, not owned
};

class GroupTable001 : public GroupComponent001 {
public:
    static constexpr int kTypeNumber = 116;
    static constexpr int kMaxTables = 250;
    GroupTable001();

    int UpdateModel(int) override { return 0; }
    int LetCoefficients() override { return 0; }
    std::string GetTitle() const override;
    int LinkMember(Component001* member, int position) override;
    int GetMemberCount() override;
    int GetMemberID(int position) override;

private:
    std::array<Parameter, 251> params_;
    TableReader001* source_ = nullptr;
};
