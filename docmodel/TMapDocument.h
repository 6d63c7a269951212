// The root of a map document: pages, the document's property schema and values, the
// libraries shared by all pages, the script data, and the paint callback. It opens and saves the document
// file. A file with a bad header, or one cut short at the top level, leaves the document as
// it was; damage inside a chunk is absorbed there, and the document says what was skipped.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/Revision.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "scriptbase/ScriptObject.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace gdi {
class Dc;
struct Rect;
} // namespace gdi

class TMapCommLevels;
class TMapMarks;
class TMapObjects;
class TMapPages;
class TMapScriptData;

class TMapDocument : public ScriptClass<TMapDocument> {
public:
    static std::span<const Member<TMapDocument>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    // Fixed schema IDs.
    enum : std::int32_t { MapName = 1, Autor = 2, Scale = 3, Guid = 1000000, DocType = 1000001 };
    // The last load error.
    enum : int { LoadOk = 0, LoadOpenFailed = 1, LoadUnknownFormat = 2, LoadUnsupportedVersion = 3 };
    // What SaveToFile returns.
    enum : int { SaveOk = 0, SaveCannotCreate = 1, SaveWriteFailed = 2 };

    TMapDocument();

    TMapPages *pages() const { return pages_; }
    TParams *schema() const { return schema_; }
    TObjectParam *values() const { return values_; }
    TMapObjects *mapMarks() const { return mapMarks_; }
    TMapMarks *commMarks() const { return commMarks_; }
    TMapCommLevels *commLibrary() const { return commLibrary_; }
    // The menus, functions and forms; the same object for the document's whole life.
    TMapScriptData *scriptData() const { return scriptData_.get(); }
    int lastLoadError() const { return lastLoadError_; }
    // What the last load skipped because its bytes did not read; empty for a sound file.
    const LoadDamage &lastLoadDamage() const { return loadDamage_; }

    void SetWindow(const PageWindow &window);

    // The whole document into a new file beside `fileName`, which then replaces it; on any
    // failure the old file stays as it was and `reason` (when given) says why, in words for
    // the user. No message is shown.
    int SaveToFile(const QString &fileName, QString *reason = nullptr) const;
    // Reads the file; returns the last load error and, while ShowLoadErrors is set, shows
    // its message, or after a damaged file that opened, what was skipped.
    int Open(const QString &fileName);
    // The header and the top-level chunks at `position`; the position after the last
    // chunk, 0 when writing failed.
    std::int64_t SaveToStream(ByteStream &stream, std::int64_t position) const;
    // Replaces the content with the file at `position` and returns the position after the
    // last chunk read; sets the last load error and the load damage. Unchanged, revision
    // included, when the header is bad, a top-level chunk runs past the end of the stream
    // or memory runs out (LoadOpenFailed).
    std::int64_t LoadFromStream(ByteStream &stream, std::int64_t position);

    void EnsureDefaultParams();

    // The revision: every change of what the document saves raises it (TParams::changed,
    // and the script data's own), a put of the value already held raises nothing. Two
    // states of the documents of a process never share a number, so a modified document
    // shows as a revision other than the one taken when it was opened or saved.
    std::uint64_t revision() const;
    void changed();

    // Called by page painting with the off-screen device context, the page and the view
    // rectangle; the map view control sets it.
    using PaintCallback = std::function<void(gdi::Dc &dc, TMapPage &page, const gdi::Rect &view)>;
    PaintCallback OnPaint;

protected:
    ~TMapDocument() override;

private:
    // A document whose script data raises `scriptRevision`.
    explicit TMapDocument(SharedRevision scriptRevision);

    // What a file gives the script data of the document that opens it: none of its own
    // (that document keeps what it has), the lists read, or none since the file was cut short.
    enum class ScriptDataRead { Kept, Read, Lost };
    // Reads the top-level chunks after the header into this document, a new one.
    std::int64_t readContent(ByteStream &stream, std::int64_t position, std::int32_t version,
                             ScriptDataRead &script);
    // Exchanges the content of everything but the script data with `other`: the parts stay
    // the same objects and show what `other` held, and `other` holds what was here.
    void takeOver(TMapDocument &other) noexcept;
    void linkLibrarySchemas();

    // The "GUID" property of both libraries, and a GUID for every library element that
    // has none.
    void addLibraryGuids();

    void CommMarksMember(Invocation &call);
    void MapMarks(Invocation &call);
    void Pages(Invocation &call);
    void Params(Invocation &call);
    void OpenMember(Invocation &call);

    TMapObjects *mapMarks_;
    TMapMarks *commMarks_;
    TMapCommLevels *commLibrary_;
    TMapPages *pages_;
    TParams *schema_;
    TObjectParam *values_;
    std::unique_ptr<TMapScriptData> scriptData_;
    int lastLoadError_ = LoadOk;
    LoadDamage loadDamage_;
};
