#include "docmodel/TMapBlobs.h"

#include "platform/files/RegularFileReader.h"
#include "platform/text/Cp1251.h"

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
    files::RegularFileRead file = files::ReadRegularFile(fileName, kMaxBlobFileBytes);
    switch (file.status) {
    case files::RegularFileRead::Ok: break;
    case files::RegularFileRead::Unreadable: return {};
    case files::RegularFileRead::NotRegular:
        throw ScriptFault(cp1251::fromQString(QStringLiteral("Файл «%1» не добавлен: это не обычный файл "
                                                             "(канал, устройство или сокет)")
                                                  .arg(fileName)));
    case files::RegularFileRead::TooLarge:
        throw ScriptFault(cp1251::fromQString(QStringLiteral("Файл «%1» не добавлен: он больше %2 МБ")
                                                  .arg(fileName)
                                                  .arg(kMaxBlobFileBytes / (1024 * 1024))));
    }
    try {
        streams_.push_back(std::make_unique<MemoryStream>(std::move(file.bytes)));
    } catch (const std::bad_alloc &) {
        return {};
    }
    return StreamUrl(get_Count() - 1);
}

std::string BlobPathUrl(std::uint16_t port)
{
    return std::string("http://") + kBlobHost + ":" + std::to_string(port) + kBlobPath;
}

std::string TMapBlobData::StreamUrl(int streamIndex) const
{
    return BlobPathUrl(collection_->port()) + "?" + std::to_string(collection_->IndexOf(this)) + "&" +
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
