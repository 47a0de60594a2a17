#pragma once
// GroupComponent001: base of the components that work on other components of
// the same system (their members), named by component id in the group's own
// parameters.
//
// The network binds the members while it reads the system file, just before
// the group's own LetCoefficients: for every position p from 0 up to
// GetMemberCount() - 1, in ascending order, a member id of 0 or more is looked
// up and handed to LinkMember(member, p). A negative id leaves the position
// empty. Members must therefore be declared before the group. The group keeps
// plain references to its members; the network owns them.
//
// Derived classes define UpdateModel, LetCoefficients, GetTitle and the three
// group slots; every other slot keeps the Component001 default.

#include "base/Component001.h"

class GroupComponent001 : public Component001 {
public:
    GroupComponent001() { Group = true; }
    ~GroupComponent001() override = default;

    int UpdateModel(int pass) override = 0;
    int LetCoefficients() override = 0;
    std::string GetTitle() const override = 0;

    // 26: binds `member` at `position`; 0 accepted, -1 refused.
    virtual int LinkMember(Component001* member, int position) = 0;
    // 27: number of member positions.
    virtual int GetMemberCount() = 0;
    // 28: component id of the member at `position`; negative for none.
    virtual int GetMemberID(int position) = 0;
};
