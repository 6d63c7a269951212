// The run-time blob store: a collection of blobs, each a list of memory streams that a
// script fills from files. A stream is addressed by an HTTP URL on the loopback interface,
// which the run-time environment serves (not this program).
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/RefList.h"
#include "scriptbase/ScriptObject.h"

#include <QString>

#include <memory>
#include <span>
#include <string>
#include <vector>

class TMapBlobData;

// Each blob holds a reference on its collection, so a collection with blobs outlives its
// owner's release until Clear() lets the blobs go: owners clear it before releasing it.
class TMapBlobCollection : public ScriptClass<TMapBlobCollection> {
public:
    static std::span<const Member<TMapBlobCollection>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    TMapBlobCollection() = default;

    // Appends a new empty blob; returns its index.
    int Add();
    void Clear() { blobs_.clear(); }
    TMapBlobData *get_Items(std::int64_t index) const { return blobs_.at(index); }
    int get_Count() const { return blobs_.size(); }
    int IndexOf(const TMapBlobData *blob) const { return blobs_.indexOf(blob); }

protected:
    ~TMapBlobCollection() override = default;

private:
    void AddMember(Invocation &call);
    void ClearMember(Invocation &call);
    void ItemsMember(Invocation &call);

    RefList<TMapBlobData> blobs_;
};

class TMapBlobData : public ScriptClass<TMapBlobData> {
public:
    static std::span<const Member<TMapBlobData>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    explicit TMapBlobData(TMapBlobCollection *collection);

    // Appends a new empty stream; returns its index.
    int Add();
    void Clear() { streams_.clear(); }
    MemoryStream *get_Stream(std::int64_t index) const;
    int get_Count() const { return int(streams_.size()); }

    // Appends a stream holding the whole file and returns its URL; "" (nothing appended)
    // when the file cannot be read.
    std::string AddFromFile(const QString &fileName);
    // http://127.0.0.1:7781/blob?<blob index in its collection, -1 when no longer in it>&<stream index>
    std::string StreamUrl(int streamIndex) const;

protected:
    ~TMapBlobData() override;

private:
    void AddFromFileMember(Invocation &call);
    void ClearMember(Invocation &call);

    TMapBlobCollection *collection_; // counted
    std::vector<std::unique_ptr<MemoryStream>> streams_;
};
