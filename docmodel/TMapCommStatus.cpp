#include "docmodel/TMapCommStatus.h"

#include "docmodel/Chunk.h"
#include "docmodel/TMapComm.h"

#include <algorithm>

TMapCommStatus::TMapCommStatus(TMapComm *comm)
{
    comm_.attach(comm);
}

const TMapStateRecord *TMapCommStatus::record(std::int64_t index) const
{
    return index >= 0 && index < std::int64_t(records_.size()) ? &records_[size_t(index)] : nullptr;
}

bool TMapCommStatus::matches(const TMapStateRecord &record) const
{
    const TMapComm *comm = comm_.get();
    const int count = comm->get_NodesCount();
    if (std::int64_t(record.nodeWords.size()) != count) return false;
    for (int i = 0; i < count; ++i)
        if ((record.nodeWords[size_t(i)] & nfRole) != (comm->get_Node(i)->Flags() & nfRole)) return false;
    return true;
}

int TMapCommStatus::get_CurrentState() const
{
    if (!comm_) return -1;
    for (size_t i = 0; i < records_.size(); ++i)
        if (matches(records_[i])) return int(i);
    return -1;
}

int TMapCommStatus::SaveState(bool force)
{
    const TMapComm *comm = comm_.get();
    if (!comm) return -1;
    if (!force) {
        const int current = get_CurrentState();
        if (current >= 0) {
            std::int32_t &markIndex = records_[size_t(current)].markIndex;
            if (markIndex != comm->get_MarkIndex()) changed();
            markIndex = comm->get_MarkIndex();
            return current;
        }
    }
    TMapStateRecord record{comm->get_MarkIndex(), {}};
    record.nodeWords.reserve(size_t(comm->get_NodesCount()));
    for (int i = 0; i < comm->get_NodesCount(); ++i) record.nodeWords.push_back(comm->get_Node(i)->flagsWord());
    records_.push_back(std::move(record));
    changed();
    return int(records_.size()) - 1;
}

void TMapCommStatus::DeleteState(std::int64_t index)
{
    if (!record(index)) return;
    records_.erase(records_.begin() + index);
    changed();
}

void TMapCommStatus::DeleteAll()
{
    if (records_.empty()) return;
    records_.clear();
    changed();
}

void TMapCommStatus::changed()
{
    if (TMapComm *comm = comm_.get()) comm->changed();
}

void TMapCommStatus::ApplyState(std::int64_t index)
{
    TMapComm *comm = comm_.get();
    if (!comm || !record(index)) return;
    // Setting a mark index that names no comm mark deletes every record, this one too.
    const TMapStateRecord applied = records_[size_t(index)];
    comm->set_MarkIndex(applied.markIndex);
    const int count = std::min<int>(comm->get_NodesCount(), int(applied.nodeWords.size()));
    for (int i = 0; i < count; ++i) {
        TMapCommNode *node = comm->get_Node(i);
        node->setFlags(std::uint8_t((node->Flags() & ~nfRole) | (applied.nodeWords[size_t(i)] & nfRole)));
    }
}

void TMapCommStatus::ShiftMarkIndices(std::int32_t start, std::int32_t delta)
{
    for (TMapStateRecord &r : records_)
        if (r.markIndex >= start) SetMarkIndex(&r - records_.data(), r.markIndex + delta);
}

void TMapCommStatus::SwapMarkIndices(std::int32_t a, std::int32_t b)
{
    for (TMapStateRecord &r : records_)
        SetMarkIndex(&r - records_.data(), r.markIndex == a ? b : r.markIndex == b ? a : r.markIndex);
}

std::int32_t TMapCommStatus::GetMarkIndex(std::int64_t index) const
{
    const TMapStateRecord *r = record(index);
    return r ? r->markIndex : -1;
}

void TMapCommStatus::SetMarkIndex(std::int64_t index, std::int32_t value)
{
    if (!record(index) || records_[size_t(index)].markIndex == value) return;
    records_[size_t(index)].markIndex = value;
    changed();
}

std::int64_t TMapCommStatus::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::CommStatus);
    w.writeInt32(std::int32_t(records_.size()));
    for (const TMapStateRecord &r : records_) {
        w.writeInt32(r.markIndex);
        for (std::uint32_t word : r.nodeWords) w.writeUInt32(word);
    }
    return w.finish();
}

std::int64_t TMapCommStatus::ReadChunk(ByteStream &stream, std::int64_t position)
{
    records_.clear();
    ChunkReader r(stream, position);
    const TMapComm *comm = comm_.get();
    if (r.tag() == chunktag::CommStatus && comm) {
        // Each record holds a mark index and a word per node of the comm as it is now.
        const int nodes = comm->get_NodesCount();
        std::int32_t count = 0;
        if (r.readCount(count, 4 + 4 * std::int64_t(nodes))) {
            for (std::int32_t i = 0; i < count; ++i) {
                TMapStateRecord &record = records_.emplace_back();
                record.nodeWords.resize(size_t(nodes));
                r.readInt32(record.markIndex);
                for (std::uint32_t &word : record.nodeWords) r.readUInt32(word);
            }
        }
    }
    return r.finish();
}
