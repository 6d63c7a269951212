#include "docmodel/TMapDocument.h"

#include "docmodel/BlockStream.h"
#include "docmodel/Chunk.h"
#include "docmodel/DocMessages.h"
#include "docmodel/FileImage.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapScriptData.h"
#include "platform/memory/ReleaseNotice.h"
#include "platform/text/Cp1251.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The stream a document is read from: the file itself when it can seek (read through a
// window), else everything it holds read into memory first; null when it cannot be opened
// or read.
std::unique_ptr<ByteStream> openForLoading(const QString &fileName)
{
    std::unique_ptr<FileStream> file = FileStream::openForReading(fileName);
    if (!file || file->windowed()) return file;
    auto image = std::make_unique<FileImage>();
    if (!image->readFrom(*file)) return nullptr;
    return image;
}

// A library element whose GUID value is empty gets a new one.
void giveGuid(TObjectParam &values, std::int32_t id)
{
    if (values.GetValue(id).empty()) values.SetValue(id, GuidToString(CoCreateGuid()));
}

} // namespace

TMapDocument::TMapDocument() : TMapDocument(std::make_shared<Revision>()) {}

TMapDocument::TMapDocument(SharedRevision scriptRevision)
    : mapMarks_(new TMapObjects(nullptr, nullptr)),
      commMarks_(new TMapMarks),
      commLibrary_(new TMapCommLevels(commMarks_, nullptr)),
      pages_(new TMapPages(this)),
      schema_(new TParams),
      values_(new TObjectParam(schema_)),
      scriptData_(std::make_unique<TMapScriptData>(std::move(scriptRevision)))
{
    linkLibrarySchemas();
    EnsureDefaultParams();
    values_->SetValue(MapName, "New map");
    values_->SetValue(Autor, "Undefined");
    addLibraryGuids();
}

TMapDocument::~TMapDocument()
{
    memory::ReleaseNotice::aboutToRelease();
    pages_->SetLayersEditor(nullptr);
    pages_->detach();
    pages_->Release();
    values_->Release();
    schema_->Release();
    commLibrary_->detach();
    commLibrary_->Release();
    commMarks_->Release();
    mapMarks_->Release();
}

std::uint64_t TMapDocument::revision() const
{
    // Both come from one rising count: the later of the two moves with either.
    return std::max(schema_->revision(), scriptData_->revision());
}

void TMapDocument::changed()
{
    schema_->changed();
}

void TMapDocument::SetWindow(const PageWindow &window)
{
    pages_->SetWindow(window);
}

void TMapDocument::linkLibrarySchemas()
{
    // The libraries belong to no page: their schemas lie right under the document's.
    mapMarks_->linkSchemasUnder(schema_);
    commMarks_->schema()->linkUnder(schema_);
}

void TMapDocument::addLibraryGuids()
{
    mapMarks_->AddParam(Guid, "GUID", ptString);
    commMarks_->AddParam(TMapMarks::kGuid, "GUID", ptString);
    for (int i = 0; i < mapMarks_->get_Count(); ++i) giveGuid(*mapMarks_->get_MapObject(i)->values(), Guid);
    for (int i = 0; i < commMarks_->get_Count(); ++i) giveGuid(*commMarks_->get_Items(i)->values(), TMapMarks::kGuid);
}

void TMapDocument::EnsureDefaultParams()
{
    schema_->Add(MapName, "Map name", ptString, "");
    schema_->Add(Autor, "Autor", ptString, "");
    schema_->Add(Scale, "Scale", ptInteger, "");
    schema_->Add(Guid, "GUID", ptString, "");
    schema_->Add(DocType, "DocType", ptString, "");
    values_->EnsureValues();
    if (TParam *guid = schema_->Find(Guid); guid && guid->get_Name() != "GUID") {
        guid->set_Name("GUID");
        changed();
    }
    if (values_->GetValue(Guid).empty()) values_->SetValue(Guid, GuidToString(CoCreateGuid()));
}

// ---- Saving --------------------------------------------------------------------------------

std::int64_t TMapDocument::SaveToStream(ByteStream &stream, std::int64_t position) const
{
    ByteWriter w(stream, position);
    WriteFileHeader(w);
    w.writeChild(*schema_);
    w.writeChild(*values_);
    w.writeChild(*mapMarks_);
    w.writeChild(*commMarks_);
    w.writeChild(*commLibrary_);
    w.writeChild(*pages_);
    w.writeChild(*scriptData_);
    return w.ok() ? w.position() : 0;
}

int TMapDocument::SaveToFile(const QString &fileName, QString *reason) const
{
    // The file is written in one piece from memory: the chunk writers patch lengths
    // behind them, which a file would have to seek back for.
    BlockStream memory;
    if (SaveToStream(memory, 0) == 0) {
        if (reason) *reason = QStringLiteral("не хватает памяти");
        return SaveWriteFailed;
    }
    auto file = FileStream::createForWriting(fileName, reason);
    if (!file) return SaveCannotCreate;
    if (!memory.writeTo(*file) || !file->commit()) {
        if (reason) *reason = file->writeError();
        return SaveWriteFailed;
    }
    return SaveOk;
}

// ---- Loading -------------------------------------------------------------------------------

int TMapDocument::Open(const QString &fileName)
{
    if (const std::unique_ptr<ByteStream> stream = openForLoading(fileName)) {
        lastLoadError_ = LoadOk;
        LoadFromStream(*stream, 0);
    } else {
        lastLoadError_ = LoadOpenFailed;
        loadDamage_ = {};
    }
    if (ShowLoadErrors) {
        if (lastLoadError_ != LoadOk) ShowMessage(LoadErrorMessage(lastLoadError_));
        else if (!loadDamage_.empty()) ShowMessage(LoadDamageMessage(loadDamage_));
    }
    return lastLoadError_;
}

std::int64_t TMapDocument::LoadFromStream(ByteStream &stream, std::int64_t position)
{
    loadDamage_ = {};
    // Damage inside a chunk is absorbed there, and a file cut short opens with what lies
    // before the cut (Chunk.h); the damage says what was lost. The file is read into a
    // document apart, so that a file there is no memory for leaves this one as it was and
    // counts as one that cannot be read. This document then takes the content over with
    // exchanges that allocate nothing: the parts scripts hold stay the same objects.
    // The document apart reads its script data with this one's revision, which it raises.
    const std::uint64_t scriptRevision = scriptData_->revision();
    ComPtr<TMapDocument> apart;
    std::int64_t end = position;
    ScriptDataRead script = ScriptDataRead::Kept;
    LoadDamage damage;
    try {
        std::optional<std::int32_t> version;
        {
            ByteReader header(stream, position, position + docfile::HeaderSize);
            version = ReadFileHeader(header);
        }
        if (!version) {
            lastLoadError_ = LoadUnknownFormat;
            return position;
        }
        if (!docfile::isReadableVersion(*version)) {
            lastLoadError_ = LoadUnsupportedVersion;
            return position;
        }
        stream.clearDamage();
        // What script values alone still hold of the content being replaced goes first.
        memory::ReleaseNotice::aboutToRelease();
        apart = ComPtr<TMapDocument>::adopt(new TMapDocument(scriptData_->sharedRevision()));
        end = apart->readContent(stream, position + docfile::HeaderSize, *version, script);
        apart->addLibraryGuids();
        damage = stream.damage();
        // The only step of the take-over that may allocate, before anything here changes.
        if (script == ScriptDataRead::Read) scriptData_->TakeOver(*apart->scriptData_);
    } catch (const std::bad_alloc &) {
        apart.reset(); // its script data raises the revision as it goes
        scriptData_->sharedRevision()->restore(scriptRevision);
        lastLoadError_ = LoadOpenFailed;
        return position;
    }
    if (script == ScriptDataRead::Lost) scriptData_->Clear();
    takeOver(*apart);
    lastLoadError_ = LoadOk;
    loadDamage_ = std::move(damage);
    // Showing the first page (the window's paint, the layers editor) may want memory that
    // the open itself does not need.
    try {
        if (pages_->get_Count() > 0) pages_->set_CurrentPage(0);
    } catch (const std::bad_alloc &) {
    }
    return end;
}

void TMapDocument::takeOver(TMapDocument &other) noexcept
{
    schema_->swapEntries(*other.schema_);
    values_->swapValues(*other.values_);
    mapMarks_->exchange(*other.mapMarks_);
    commMarks_->exchange(*other.commMarks_);
    commLibrary_->exchange(*other.commLibrary_);
    linkLibrarySchemas();
    other.linkLibrarySchemas();
    pages_->TakePages(*other.pages_);
    changed(); // what was read replaced the content
}

std::int64_t TMapDocument::readContent(ByteStream &stream, std::int64_t position, std::int32_t version,
                                       ScriptDataRead &script)
{
    // The last chunks may run past the end of a file cut short.
    ByteReader top(stream, position, ByteReader::ToEndOfFile);
    // A chunk missing at the end of the file reads as an empty one.
    auto readWith = [&](auto &&reader) {
        if (top.more()) return top.readChildWith(reader);
        reader(stream, top.position());
        return false;
    };
    auto read = [&](auto &element) {
        return readWith([&](ByteStream &s, std::int64_t at) { return element.ReadChunk(s, at); });
    };

    read(*schema_);
    read(*values_);
    EnsureDefaultParams();
    read(*mapMarks_);
    read(*commMarks_);
    read(*commLibrary_);
    read(*pages_);
    if (version == 4 && top.more()) top.skipChild(); // a chunk this program does not use
    // A version-2 file keeps the script data it had; one cut short before its script data
    // has none. A chunk of another kind there leaves it as it was.
    script = ScriptDataRead::Kept;
    if (version >= 3) {
        const std::optional<std::uint32_t> tag = top.nextTag();
        if (tag && (*tag == chunktag::ScriptData || *tag == chunktag::ScriptDataV1)) script = ScriptDataRead::Read;
        if (!read(*scriptData_) && stream.damage().cut) script = ScriptDataRead::Lost;
    }
    return top.position();
}

// ---- Script members ------------------------------------------------------------------------

std::span<const Member<TMapDocument>> TMapDocument::members()
{
    static const Member<TMapDocument> table[] = {
        {1, "CommMarks", MemberKind::Get, "", &TMapDocument::CommMarksMember},
        {2, "MapMarks", MemberKind::Get, "", &TMapDocument::MapMarks},
        {3, "Pages", MemberKind::Get, "", &TMapDocument::Pages},
        {4, "Params", MemberKind::Get, "", &TMapDocument::Params},
        {5, "Open", MemberKind::Method, "v", &TMapDocument::OpenMember},
    };
    return table;
}

void TMapDocument::CommMarksMember(Invocation &call) { call.returnChild(commMarks_); }
void TMapDocument::MapMarks(Invocation &call) { call.returnChild(mapMarks_); }
void TMapDocument::Pages(Invocation &call) { call.returnChild(pages_); }
void TMapDocument::Params(Invocation &call) { call.returnChild(values_); }

void TMapDocument::OpenMember(Invocation &call)
{
    const VARIANT &name = call.variantArg(0);
    if (name.vt != VT_BSTR) return;
    const std::u16string_view path = BstrView(name.bstrVal);
    call.returnInt(Open(QString::fromUtf16(path.data(), qsizetype(path.size()))));
}
