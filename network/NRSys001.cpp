/*
 * Owns the parts of the network and prepares each component to run. CreateComponent hands a new
 * component the names, refrigerant, log and run token held at that moment, so these must be set
 * beforehand. Once the component is in the table, FinishComponent binds its group members, loads
 * its coefficients and chooses a fluid object for each side, making coolants when a substance
 * first needs one. MakeBypassTies works on the components as a whole and adds links through
 * NewConnection, which enforces the table limit. Components refer to each other and to the fluids
 * by plain pointers, so the order of destruction matters.
 */
#include "network/NRSys001.h"

#include "components/control/GroupComponent001.h"
#include "network/ComponentFactory.h"
#include "network/FluidObjectMakers.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrPropBase001.h"

// The default maker lets coolants be made without further set-up; SetCoolantMaker affects only
// those made after it.
NRSys001::NRSys001() : coolantMaker_(DefaultCoolantMaker()), airObject_(NewAirObject()) {}

// The owned fluid objects are members, destroyed after this body has run. They therefore outlive
// the components cleared here, and their pointers are still valid when ForgetFluidObject gets
// them.
NRSys001::~NRSys001()
{
    // Links and transfers point into the components, and the components use
    // the fluid objects: tear down in that order.
    connections_.clear();
    transfers_.clear();
    outputVariables_.clear();
    batchInputs_.clear();
    components_.clear();
    // The front end must not keep one of this system's objects as its
    // current one: the next system would call a destroyed object.
    for (const RefrPropBase001* object : {refrigerant_[0], refrigerant_[1], coolant_[0], coolant_[1]})
        ForgetFluidObject(object);
}

// ---- Set-up -------------------------------------------------------------------

void NRSys001::SetRefrigerantObject(int i, RefrPropBase001* object)
{
    if (i != 0 && i != 1) return;
    // The caller keeps ownership of `object` and must keep it alive while the network uses it. An
    // object owned in this slot is destroyed here, so `object` must not be that one.
    ownedRefrigerant_[i].reset();
    refrigerant_[i] = object;
}

void NRSys001::SetRefrigerantObject(int i, std::unique_ptr<RefrPropBase001> object)
{
    if (i != 0 && i != 1) return;
    // The plain pointer is taken first, because the move leaves `object` null.
    refrigerant_[i] = object.get();
    ownedRefrigerant_[i] = std::move(object);
}

RefrPropBase001* NRSys001::GetRefrigerantObject(int i) const
{
    return (i == 0 || i == 1) ? refrigerant_[i] : nullptr;
}

void NRSys001::SetRefrigerantName(int i, const std::string& name)
{
    if (i == 0 || i == 1) refrigerantName_[i] = name;
}

const std::string& NRSys001::GetRefrigerantName(int i) const
{
    // A reference needs something to refer to, so any index other than 1 gives name 0.
    return refrigerantName_[i == 1 ? 1 : 0];
}

RefrPropBase001* NRSys001::GetCoolantObject(int i) const
{
    return (i == 0 || i == 1) ? coolant_[i] : nullptr;
}

// ---- Contents -----------------------------------------------------------------

Component001* NRSys001::GetComponent(int i) const
{
    // A bad id gives null instead of an error row; callers test the pointer and report in their
    // own terms.
    if (i < 0 || i >= GetComponentCount()) return nullptr;
    return components_[static_cast<std::size_t>(i)].get();
}

Connection001* NRSys001::GetConnection(int i) const
{
    if (i < 0 || i >= GetConnectionCount()) return nullptr;
    return connections_[static_cast<std::size_t>(i)].get();
}

TransferVal001* NRSys001::GetTransfer(int i) const
{
    if (i < 0 || i >= GetTransferCount()) return nullptr;
    return transfers_[static_cast<std::size_t>(i)].get();
}

// ---- Factory ------------------------------------------------------------------

std::unique_ptr<Component001> NRSys001::CreateComponent(int type, bool* ok)
{
    std::unique_ptr<Component001> c = NewComponentOfType(type);
    // `ok` may be null; the returned pointer tells the same. The new component is not in the table
    // yet and belongs to the caller.
    if (ok != nullptr) *ok = c != nullptr;
    if (c == nullptr) return nullptr;
    c->SetSubstanceName0(refrigerantName_[0]);
    c->SetSubstanceName1(refrigerantName_[1]);
    // Both sides start on the first refrigerant; LinkComponentSubstance sets each side again from
    // its substance code.
    c->SetFluidObject(refrigerant_[0], 0);
    c->SetFluidObject(refrigerant_[0], 1);
    c->SetErrLog(log_);
    c->SetRunToken(runToken_);
    return c;
}

// ---- Finishing a component ----------------------------------------------------

bool NRSys001::BindGroupMembers(int k)
{
    Component001* c = GetComponent(k);
    if (c == nullptr) return false;
    if (!c->IsGroup()) return true;
    // IsGroup is the component's own answer; the cast confirms that the class really has the
    // member functions used below.
    auto* group = dynamic_cast<GroupComponent001*>(c);
    if (group == nullptr) {
        Log().RaiseError("NRSys001::BindGroupMembers", "not a group component");
        return false;
    }
    // Zero means that every named member was linked. A bad id subtracts 1 and the loop goes on, so
    // one build reports all bad members of the group.
    int sum = 0;
    const int n = group->GetMemberCount();
    for (int i = 0; i < n; ++i) {
        const int m = group->GetMemberID(i);
        // A negative id is an empty member slot and does not count as a failure.
        if (m < 0) continue;
        // Members are components declared before the group.
        if (m >= GetComponentCount() || m == k) {
            Log().RaiseError("NRSys001::BindGroupMembers",
                             "no such a member component " + std::to_string(m));
            sum -= 1;
            continue;
        }
        sum += group->LinkMember(GetComponent(m), i);
    }
    return sum == 0;
}

void NRSys001::MakeCoolantObject(int i, int s)
{
    // Without a maker, or when it returns null, the slot and its substance number stay unchanged
    // and no error row is written here.
    if (!coolantMaker_) return;
    std::unique_ptr<RefrPropBase001> object = coolantMaker_(installFolder_, s);
    if (object == nullptr) return;
    coolant_[i] = object.get();
    ownedCoolant_[i] = std::move(object);
    coolantObjectId_[i] = s;
}

int NRSys001::LinkComponentSubstance(int k)
{
    Component001* c = GetComponent(k);
    if (c == nullptr) return -1;
    int status = 0;
    // A side that fails sets the status and the loop continues, so the other side still gets its
    // object.
    for (int side = 0; side < 2; ++side) {
        const int s = c->GetSubstanceCode(side);
        // Accepted codes are -2 for the second refrigerant, -1 for the first, and 0 to 7 for a
        // coolant.
        if (s < -2 || s > 7) {
            status = -1;
            continue;
        }
        if (s == -1) {
            c->SetFluidObject(refrigerant_[0], side);
            continue;
        }
        if (s == -2) {
            // One REFR line names both refrigerants but makes only object 0:
            // the second refrigerant is then the first one.
            RefrPropBase001* object = refrigerant_[1];
            if (object == nullptr) {
                if (refrigerantName_[0] != refrigerantName_[1]) {
                    Log().RaiseError("NRSys001::LinkComponentSubstance", c->Identity() + ": Fluid object is not ready!");
                    status = -1;
                    continue;
                }
                object = refrigerant_[0];
            }
            c->SetFluidObject(object, side);
            continue;
        }
        // Coolant slots fill in order of first use. Starting empty, codes 3, 5, 3 make object 0
        // for 3 and object 1 for 5, then use object 0 again. A following 6 finds both slots taken,
        // matches neither number and ends in the error row.
        if (coolantTypeCount_ == 0) {
            firstCoolantId_ = s;
            secondCoolantId_ = s;
            if (coolant_[0] == nullptr) MakeCoolantObject(0, s);
            coolantTypeCount_ = 1;
        } else if (coolantTypeCount_ == 1) {
            secondCoolantId_ = s;
            if (s != firstCoolantId_ && coolant_[1] == nullptr) MakeCoolantObject(1, s);
        }
        if (coolant_[1] == nullptr) {
            c->SetFluidObject(coolant_[0], side);
        } else if (coolantObjectId_[0] == s) {
            c->SetFluidObject(coolant_[0], side);
        } else if (coolantObjectId_[1] == s) {
            c->SetFluidObject(coolant_[1], side);
        } else {
            Log().RaiseError("NRSys001::LinkComponentSubstance", c->Identity() + ": Fluid object is not ready!");
            status = -1;
        }
    }
    return status;
}

int NRSys001::FinishComponent(int k, bool /*atEnd*/)
{
    // Members are bound before the coefficients are read. This call also fails for an unknown k,
    // so the pointer fetched next is not null.
    if (!BindGroupMembers(k)) return -1;
    Component001* c = GetComponent(k);
    // A component that cannot read its data must stop the build wherever
    // it stands in the file: it would run on no coefficients.
    const int coefficients = c->LetCoefficients();
    // Runs even when the coefficients failed, so that errors of both steps reach the log in one
    // build.
    const int substances = LinkComponentSubstance(k);
    return coefficients + substances;
}

// ---- Bypass ties --------------------------------------------------------------

int NRSys001::MakeBypassTies()
{
    int status = 0;
    for (const auto& owned : components_) {
        Component001* c = owned.get();
        // Only a component that is switched off but still linked needs ties: they carry its inlet
        // state to its outlet, past its own equations.
        if (c->IsActive() || !c->IsLinked()) continue;
        for (int port = 0; port < 2; ++port) {
            int out[4];
            int in[4];
            const int r = c->GetOutPortIDs(port, out[0], out[1], out[2], out[3]) +
                          c->GetInPortIDs(port, in[0], in[1], in[2], in[3]);
            // A side without both an inlet and an outlet has nothing to pass on.
            if (r != 0) continue;
            for (int j = 0; j < 4; ++j) {
                // Entries are paired by position, a negative id is an absent one, and equal ids
                // are already one variable. Outlet ids 5, 6, 7, -1 with inlet ids 1, 2, 7, -1 give
                // two ties: 5 with 1 and 6 with 2.
                if (out[j] < 0 || in[j] < 0 || out[j] == in[j]) continue;
                bool okOut = false;
                bool okIn = false;
                SolvVariable& vOut = c->GetSolvVariable(out[j], okOut);
                SolvVariable& vIn = c->GetSolvVariable(in[j], okIn);
                if (!okOut || !okIn) {
                    status -= 1;
                    continue;
                }
                // Two fixed values leave no unknown for a tie to settle.
                if (vOut.Fixed && vIn.Fixed) continue;
                Connection001* link = NewConnection("NRSys001::Build");
                // A full table ends the work at once; ties made earlier stay in the table.
                if (link == nullptr) return -1;
                status += link->ConnectVariable(&vOut);
                status += link->ConnectVariable(&vIn);
            }
        }
    }
    return status;
}

Connection001* NRSys001::NewConnection(const char* where)
{
    // `where` is the caller's name for the error row. The returned pointer stays valid as the
    // table grows, because the vector holds owning pointers and not the links themselves.
    if (GetConnectionCount() >= kMaxConnections) {
        Log().RaiseError(where, "more than " + std::to_string(kMaxConnections) + " connections");
        return nullptr;
    }
    connections_.push_back(std::make_unique<Connection001>());
    connections_.back()->SetErrLog(log_);
    return connections_.back().get();
}

bool NRSys001::CheckComponentId(int id, const char* where)
{
    if (id >= 0 && id < GetComponentCount()) return true;
    Log().RaiseError(where, "no such a component to be connected");
    return false;
}

bool NRSys001::IsPortVariable(Component001* c, int index)
{
    // Absent port entries are negative too, so a negative index must not reach the comparison.
    if (index < 0) return false;
    for (int port = 0; port < 2; ++port) {
        int ids[2][4];
        c->GetInPortIDs(port, ids[0][0], ids[0][1], ids[0][2], ids[0][3]);
        c->GetOutPortIDs(port, ids[1][0], ids[1][1], ids[1][2], ids[1][3]);
        for (const auto& p : ids) {
            // A negative first id means that this side of the port does not exist, and its other
            // three ids are not looked at.
            if (p[0] < 0) continue;
            for (int j = 0; j < 4; ++j)
                if (p[j] == index) return true;
        }
    }
    return false;
}
