// The run-time blob store: a collection of blobs, each a list of memory streams that a
// script fills from regular files. A stream is addressed by an HTTP URL on the loopback
// interface, which the run-time program serves while its run lasts.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/RefList.h"
#include "scriptbase/ScriptObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TMapBlobData;

// Where blob addresses point: http://127.0.0.1:<port>/blob?<blob>&<stream>.
inline constexpr const char *kBlobHost = "127.0.0.1";
inline constexpr std::uint16_t kBlobPort = 7781;
inline constexpr const char *kBlobPath = "/blob";
// http://127.0.0.1:<port>/blob: every blob address is this and its query.
std::string BlobPathUrl(std::uint16_t port);
// The largest file AddFromFile takes: a blob lives in memory and is served whole.
inline constexpr std::uint64_t kMaxBlobFileBytes = 64 * 1024 * 1024;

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
    // The port the blobs' addresses name: kBlobPort unless the server that serves them
    // listens elsewhere.
    std::uint16_t port() const { return port_; }
    void setPort(std::uint16_t port) { port_ = port; }

protected:
    ~TMapBlobCollection() override = default;

private:
    void AddMember(Invocation &call);
    void ClearMember(Invocation &call);
    void ItemsMember(Invocation &call);

    RefList<TMapBlobData> blobs_;
    std::uint16_t port_ = kBlobPort;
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
    // when the file cannot be read. A FIFO, a device, a socket or a file larger than
    // kMaxBlobFileBytes is refused at once with a ScriptFault that says why.
    std::string AddFromFile(const QString &fileName);
    // http://127.0.0.1:<port>/blob?<blob index in its collection, -1 when no longer in it>&<stream index>
    std::string StreamUrl(int streamIndex) const;

protected:
    ~TMapBlobData() override;

private:
    void AddFromFileMember(Invocation &call);
    void ClearMember(Invocation &call);

    TMapBlobCollection *collection_; // counted
    std::vector<std::unique_ptr<MemoryStream>> streams_;
};
