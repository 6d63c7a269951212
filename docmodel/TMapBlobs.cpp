#include "docmodel/TMapBlobs.h"

#include "platform/text/Cp1251.h"

#include <QFile>

#include <new>

// ---- TMapBlobCollection --------------------------------------------------------------------

int TMapBlobCollection::Add()
{
    return blobs_.append(new TMapBlobData(this));
}

std::span<const Member<TMapBlobCollection>> TMapBlobCollection::members()
{
    static const Member<TMapBlobCollection> table[] = {
        {1, "Add", MemberKind::Method, "", &TMapBlobCollection::AddMember},
        {2, "Clear", MemberKind::Method, "", &TMapBlobCollection::ClearMember},
        {3, "Items", MemberKind::Get, "i", &TMapBlobCollection::ItemsMember},
    };
    return table;
}

void TMapBlobCollection::AddMember(Invocation &call) { call.returnInt(Add()); }
void TMapBlobCollection::ClearMember(Invocation &) { Clear(); }
void TMapBlobCollection::ItemsMember(Invocation &call) { call.returnChild(get_Items(call.intArg(0))); }

// ---- TMapBlobData --------------------------------------------------------------------------

TMapBlobData::TMapBlobData(TMapBlobCollection *collection) : collection_(collection)
{
    collection_->AddRef();
}

TMapBlobData::~TMapBlobData()
{
    collection_->Release();
}

int TMapBlobData::Add()
{
    streams_.push_back(std::make_unique<MemoryStream>());
    return get_Count() - 1;
}

MemoryStream *TMapBlobData::get_Stream(std::int64_t index) const
{
    return index >= 0 && index < get_Count() ? streams_[size_t(index)].get() : nullptr;
}

std::string TMapBlobData::AddFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    try {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) return {};
        const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        streams_.push_back(std::make_unique<MemoryStream>(std::vector<std::uint8_t>(data, data + bytes.size())));
    } catch (const std::bad_alloc &) {
        return {};
    }
    return StreamUrl(get_Count() - 1);
}

std::string TMapBlobData::StreamUrl(int streamIndex) const
{
    return "http://127.0.0.1:7781/blob?" + std::to_string(collection_->IndexOf(this)) + "&" +
           std::to_string(streamIndex);
}

std::span<const Member<TMapBlobData>> TMapBlobData::members()
{
    static const Member<TMapBlobData> table[] = {
        {1, "AddFromFile", MemberKind::Method, "s", &TMapBlobData::AddFromFileMember},
        {2, "Clear", MemberKind::Method, "", &TMapBlobData::ClearMember},
    };
    return table;
}

void TMapBlobData::AddFromFileMember(Invocation &call)
{
    call.returnText(AddFromFile(cp1251::toQString(call.textArg(0))));
}

void TMapBlobData::ClearMember(Invocation &) { Clear(); }
