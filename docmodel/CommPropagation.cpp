// The spread of state over a comm network: TMapCommLevels::BuildModel and the node steps
// it runs. The queue of a spread is walked breadth first while it grows; whether a node is
// in the queue is a mark on the node (the number of the spread that queued it), so the
// test costs nothing however long the queue gets.
#include "docmodel/CommSpread.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapObject.h"

void TMapCommLevels::BuildModel()
{
    for (TMapComms *layer : layers_) layer->ResetNodeStates();
    forEachNode([](TMapCommNode &node) { node.PropagateState(); });
}

void TMapComm::ResetNodeStates()
{
    for (TMapCommNode *node : nodes_) {
        node->setFlags(node->Flags() & ~nfReached);
        node->ApplyColours(nullptr);
    }
}

void TMapCommNode::ApplyColours(const TMapCommNode *from)
{
    if (has(nfSource)) return;
    if (from) {
        setActiveColor(from->activeColor_);
        setPassiveColor(from->passiveColor_);
    }
    if (!has(nfBound)) return;
    TMapObject *object = get_MapObject();
    if (!object) return;
    const std::uint32_t c = object->get_Color();
    if (has(nfActive))
        object->set_Color((c & 0xFF000000u) | activeColor_);
    else
        object->set_Color((c & passiveColor_ & 0xFF000000u) | (passiveColor_ & 0x00FFFFFFu));
}

void TMapCommNode::PropagateState()
{
    TMapCommLevels *levels = levels_.get();
    if (!has(nfSource) || !levels) return;
    setFlags(Flags() | nfActive);
    CommSpread spread(*levels, *this);
    for (size_t position = 0; position < spread.queue.size(); ++position)
        spread.queue[position]->PropagateFrom(spread);
}

void TMapCommNode::PropagateFrom(CommSpread &spread)
{
    TMapComm *comm = comm_.get();
    if (!has(nfActive) || !comm) return;
    const std::int32_t level = comm->address().level;
    bool pass = true;
    for (size_t i = 0; i < links_.size(); ++i) {
        const TMapCommLink link = links_[i];
        TMapCommNode *target = spread.levels.resolve(link);
        if (!target) continue;
        switch (link.type) {
        case ltNop:
            if (link.level == level && !spread.queued(target)) {
                target->setFlags(target->Flags() | nfActive | nfOverLink);
                target->ApplyColours(this);
                spread.append(target);
            }
            break;
        case ltAnd:
            if (link.level <= level && !target->has(nfActive)) pass = false;
            break;
        case ltOr:
            if (link.level >= level) {
                target->setFlags(target->Flags() | nfActive | nfOverLink);
                target->ApplyColours(this);
                if (!spread.queued(target)) spread.append(target);
            }
            break;
        default:
            break;
        }
    }
    if (!has(nfConducting) || !pass) return;
    // A walk along the comm queues every conducting node after its start that is not yet
    // queued. A walk of this spread from an earlier start already queued all of them from
    // there on, so only the stretch before that start is left to walk.
    const int start = comm->get_OneWay() ? index() : 0;
    int end = comm->get_NodesCount();
    if (comm->walkedIn == spread.number) {
        if (comm->walkedFrom <= start) return;
        end = comm->walkedFrom;
    }
    comm->walkedIn = spread.number;
    comm->walkedFrom = start;
    for (int k = start; k < end; ++k) {
        TMapCommNode *target = comm->get_Node(k);
        if (target == this || !target->has(nfConducting) || spread.queued(target)) continue;
        target->setFlags(target->Flags() | nfActive | nfAlongComm);
        target->ApplyColours(this);
        spread.append(target);
    }
}
