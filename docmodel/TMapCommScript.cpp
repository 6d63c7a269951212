// The script members of the comm network: comm layers, comm layers' comms, comms, nodes and
// state tables. Each member calls the model's own operation; a child that does not exist
// is returned as null, and a put whose value does not convert changes nothing.
#include "docmodel/NumberProperty.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TObjectParam.h"
#include "scriptbase/VariantHelpers.h"

// ---- TMapCommLevels --------------------------------------------------------------------

std::span<const Member<TMapCommLevels>> TMapCommLevels::members()
{
    static const Member<TMapCommLevels> table[] = {
        {1, "Count", MemberKind::Get, "", &TMapCommLevels::CountMember},
        {2, "Layer", MemberKind::Get, "i", &TMapCommLevels::LayerMember},
        {3, "Add", MemberKind::Method, "", &TMapCommLevels::AddMember},
        {4, "BuildModel", MemberKind::Method, "", &TMapCommLevels::BuildModelMember},
        {5, "Delete", MemberKind::Method, "i", &TMapCommLevels::DeleteMember},
        {6, "Insert", MemberKind::Method, "i", &TMapCommLevels::InsertMember},
    };
    return table;
}

void TMapCommLevels::CountMember(Invocation &call) { call.returnInt(get_Count()); }
void TMapCommLevels::LayerMember(Invocation &call) { call.returnChild(get_Layer(call.intArg(0))); }
void TMapCommLevels::AddMember(Invocation &call) { call.returnInt(Add()); }
void TMapCommLevels::BuildModelMember(Invocation &) { BuildModel(); }
void TMapCommLevels::DeleteMember(Invocation &call) { Delete(call.intArg(0)); }
void TMapCommLevels::InsertMember(Invocation &call) { Insert(call.intArg(0)); }

// ---- TMapComms -------------------------------------------------------------------------

std::span<const Member<TMapComms>> TMapComms::members()
{
    static const Member<TMapComms> table[] = {
        {1, "CommObject", MemberKind::Get, "i", &TMapComms::CommObjectMember},
        {2, "Count", MemberKind::Get, "", &TMapComms::CountMember},
        {3, "Params", MemberKind::Get, "", &TMapComms::ParamsMember},
        {4, "Visible", MemberKind::GetPut, "v", &TMapComms::VisibleMember},
        {5, "Add", MemberKind::Method, "", &TMapComms::AddMember},
        {6, "Clone", MemberKind::Method, "vvvv", &TMapComms::CloneMember},
        {7, "Delete", MemberKind::Method, "i", &TMapComms::DeleteMember},
        {8, "Insert", MemberKind::Method, "i", &TMapComms::InsertMember},
    };
    return table;
}

void TMapComms::CommObjectMember(Invocation &call) { call.returnChild(get_CommObject(call.intArg(0))); }
void TMapComms::CountMember(Invocation &call) { call.returnInt(get_Count()); }
void TMapComms::ParamsMember(Invocation &call) { call.returnChild(layerValues_); }

void TMapComms::VisibleMember(Invocation &call)
{
    bool value = false;
    if (call.isPut() && VariantToBool(&call.variantArg(0), value)) setVisible(value);
    call.returnBool(Visible != 0);
}

void TMapComms::AddMember(Invocation &call) { call.returnInt(Add()); }
// Scripts have always been able to call Clone (index, comm, x, y) without it doing anything;
// the map editor copies comms through Clone (template, x, y) instead.
void TMapComms::CloneMember(Invocation &) {}
void TMapComms::DeleteMember(Invocation &call) { Delete(call.intArg(0)); }
void TMapComms::InsertMember(Invocation &call) { Insert(call.intArg(0)); }

// ---- TMapComm --------------------------------------------------------------------------

std::span<const Member<TMapComm>> TMapComm::members()
{
    static const Member<TMapComm> table[] = {
        {1, "Color", MemberKind::GetPut, "v", &TMapComm::ColorMember},
        {2, "FillMarkIndex", MemberKind::GetPut, "v", &TMapComm::FillMarkIndexMember},
        {3, "MarkIndex", MemberKind::GetPut, "v", &TMapComm::MarkIndexMember},
        {4, "Node", MemberKind::Get, "i", &TMapComm::NodeMember},
        {5, "NodesCount", MemberKind::Get, "", &TMapComm::NodesCountMember},
        {6, "Params", MemberKind::Get, "", &TMapComm::ParamsMember},
        {7, "State", MemberKind::Get, "", &TMapComm::StateMember},
        {8, "HSize", MemberKind::Get, "", &TMapComm::HSizeMember},
        {9, "VSize", MemberKind::Get, "", &TMapComm::VSizeMember},
        {10, "Width", MemberKind::GetPut, "v", &TMapComm::WidthMember},
        {11, "AddNode", MemberKind::Method, "ii", &TMapComm::AddNodeMember},
        {12, "DeleteNode", MemberKind::Method, "i", &TMapComm::DeleteNodeMember},
        {13, "InsertNode", MemberKind::Method, "iii", &TMapComm::InsertNodeMember},
        {14, "SetStatus", MemberKind::Method, "i", &TMapComm::SetStatusMember},
        {15, "TextID", MemberKind::Get, "", &TMapComm::TextIDMember},
    };
    return table;
}

void TMapComm::ColorMember(Invocation &call)
{
    numberProperty(call, [this] { return color_; }, [this](std::int32_t v) { set_Color(std::uint32_t(v)); });
}

void TMapComm::FillMarkIndexMember(Invocation &call)
{
    numberProperty(call, [this] { return fillMarkIndex_; }, [this](std::int32_t v) { set_FillMarkIndex(v); });
}

void TMapComm::MarkIndexMember(Invocation &call)
{
    numberProperty(call, [this] { return markIndex_; }, [this](std::int32_t v) { set_MarkIndex(v); });
}

void TMapComm::NodeMember(Invocation &call) { call.returnChild(get_Node(call.intArg(0))); }
void TMapComm::NodesCountMember(Invocation &call) { call.returnInt(get_NodesCount()); }
void TMapComm::ParamsMember(Invocation &call) { call.returnChild(values_); }
void TMapComm::StateMember(Invocation &call) { call.returnChild(states_); }
void TMapComm::HSizeMember(Invocation &call) { call.returnInt(width_); }
void TMapComm::VSizeMember(Invocation &call) { call.returnInt(height_); }

void TMapComm::WidthMember(Invocation &call)
{
    numberProperty(call, [this] { return lineWidth_; }, [this](std::int32_t v) { set_Width(v); });
}

// The node's index is not returned: a placement that merges the node would make it stale.
void TMapComm::AddNodeMember(Invocation &call) { AddNode(call.intArg(0), call.intArg(1)); }
void TMapComm::DeleteNodeMember(Invocation &call) { DeleteNode(call.intArg(0)); }
void TMapComm::InsertNodeMember(Invocation &call) { InsertNode(call.intArg(0), call.intArg(1), call.intArg(2)); }
void TMapComm::SetStatusMember(Invocation &call) { SetStatus(call.intArg(0)); }
void TMapComm::TextIDMember(Invocation &call) { call.returnText(get_TextID()); }

// ---- TMapCommNode ----------------------------------------------------------------------

std::span<const Member<TMapCommNode>> TMapCommNode::members()
{
    static const Member<TMapCommNode> table[] = {
        {1, "ActiveColor", MemberKind::GetPut, "v", &TMapCommNode::ActiveColorMember},
        {2, "LinksCount", MemberKind::Get, "", &TMapCommNode::LinksCountMember},
        {3, "MapObject", MemberKind::Get, "", &TMapCommNode::MapObjectMember},
        {4, "PassiveColor", MemberKind::GetPut, "v", &TMapCommNode::PassiveColorMember},
        {5, "X", MemberKind::Get, "", &TMapCommNode::XMember},
        {6, "Y", MemberKind::Get, "", &TMapCommNode::YMember},
        {7, "GetLink", MemberKind::Method, "ivv", &TMapCommNode::GetLinkMember},
    };
    return table;
}

void TMapCommNode::ActiveColorMember(Invocation &call)
{
    numberProperty(call, [this] { return activeColor_; }, [this](std::int32_t v) { setActiveColor(std::uint32_t(v)); });
}

void TMapCommNode::LinksCountMember(Invocation &call) { call.returnInt(get_LinksCount()); }
void TMapCommNode::MapObjectMember(Invocation &call) { call.returnChild(get_MapObject()); }

void TMapCommNode::PassiveColorMember(Invocation &call)
{
    numberProperty(call, [this] { return passiveColor_; }, [this](std::int32_t v) { setPassiveColor(std::uint32_t(v)); });
}

void TMapCommNode::XMember(Invocation &call) { call.returnInt(x_); }
void TMapCommNode::YMember(Invocation &call) { call.returnInt(y_); }

// The link's comm and node index go into the CommObject and NodeIndex arguments and into
// the result's record; a link that names no node of the collection (a damaged file) is
// reported as none.
void TMapCommNode::GetLinkMember(Invocation &call)
{
    const TMapCommLink *link = GetLink(call.intArg(0));
    const TMapCommNode *target = link && levels() ? levels()->resolve(*link) : nullptr;
    if (!target) {
        call.returnFields({{"CommObject", ComPtr<IDispatch>()}, {"NodeIndex", -1}}, 1);
        call.returnNull();
        return;
    }
    call.returnFields({{"CommObject", ComPtr<IDispatch>(target->comm())}, {"NodeIndex", link->node}}, 1);
}

// ---- TMapCommStatus --------------------------------------------------------------------

std::span<const Member<TMapCommStatus>> TMapCommStatus::members()
{
    static const Member<TMapCommStatus> table[] = {
        {1, "Count", MemberKind::Get, "", &TMapCommStatus::CountMember},
        {2, "CurrentState", MemberKind::Get, "", &TMapCommStatus::CurrentStateMember},
        {3, "MarkIndex", MemberKind::Get, "", &TMapCommStatus::MarkIndexMember},
    };
    return table;
}

void TMapCommStatus::CountMember(Invocation &call) { call.returnInt(get_Count()); }
void TMapCommStatus::CurrentStateMember(Invocation &call) { call.returnInt(get_CurrentState()); }
// -1 when no state matches the nodes.
void TMapCommStatus::MarkIndexMember(Invocation &call) { call.returnInt(GetMarkIndex(get_CurrentState())); }
