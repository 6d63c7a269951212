// The state table of a comm: numbered configurations, each the comm mark of the device's
// picture and the flags word of every node. Applying a state switches the picture and the
// nodes' roles (source, bound, conducting) at once; the current state is the first one
// whose roles match the nodes.
#pragma once

#include "docmodel/ByteStream.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <span>
#include <vector>

class TMapComm;

struct TMapStateRecord {
    std::int32_t markIndex = -1;
    // One word per node of the comm when the record was made; the comm deletes every
    // record when its node count changes.
    std::vector<std::uint32_t> nodeWords;
};

class TMapCommStatus : public ScriptClass<TMapCommStatus> {
public:
    static std::span<const Member<TMapCommStatus>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    // Not counted; a table whose comm is gone answers as empty and changes nothing.
    explicit TMapCommStatus(TMapComm *comm);

    int get_Count() const { return int(records_.size()); }
    const TMapStateRecord *record(std::int64_t index) const;
    // The first record whose roles agree with every node, or -1.
    int get_CurrentState() const;
    // Appends a record of the comm as it is when `force` is set or no record matches;
    // otherwise stores the comm's mark index into the matching one. Returns its index
    // (-1 for a table without comm).
    int SaveState(bool force);
    void DeleteState(std::int64_t index);
    void DeleteAll();
    // Sets the comm's mark index and the nodes' roles from the record; ignored out of range.
    void ApplyState(std::int64_t index);
    void ShiftMarkIndices(std::int32_t start, std::int32_t delta);
    void SwapMarkIndices(std::int32_t a, std::int32_t b);
    // -1 out of range.
    std::int32_t GetMarkIndex(std::int64_t index) const;
    void SetMarkIndex(std::int64_t index, std::int32_t value);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    void detach() { comm_.detach(); }

    // Raises the revision of the document through the comm (TMapComm::changed): every
    // change of the records passes through it.
    void changed();

protected:
    ~TMapCommStatus() override = default;

private:
    // Script members (TMapCommScript.cpp).
    void CountMember(Invocation &call);
    void CurrentStateMember(Invocation &call);
    void MarkIndexMember(Invocation &call);
    bool matches(const TMapStateRecord &record) const;

    std::vector<TMapStateRecord> records_;
    ParentPointer<TMapComm> comm_;
};
