// The script part of a document: its menus, functions and forms, stored as one chunk at
// the end of the document file. The environment also reads the script data alone from a
// template document (LoadFromFile), skipping everything else in the file.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/Revision.h"

#include <QString>

#include <cstdint>
#include <memory>

class TMapForms;
class TMapFunctions;
class TMapMenus;

class TMapScriptData {
public:
    // What LoadFromFile returns.
    enum : int { LoadOk = 0, LoadOpenFailed = 1, LoadUnknownFormat = 2, LoadUnsupportedVersion = 3 };

    // The menus, functions and forms raise `revision`: a script data read apart for a
    // document to take over shares the document's.
    explicit TMapScriptData(SharedRevision revision = std::make_shared<Revision>());
    ~TMapScriptData();
    TMapScriptData(const TMapScriptData &) = delete;
    TMapScriptData &operator=(const TMapScriptData &) = delete;

    TMapMenus *Menus() const { return menus_; }
    TMapFunctions *Functions() const { return functions_.get(); }
    TMapForms *Forms() const { return forms_; }

    // Empties the three lists.
    void Clear();
    // Replaces the three lists with those of `other`, which shares this one's revision and
    // is left empty. Out of memory (std::bad_alloc) leaves both as they were.
    void TakeOver(TMapScriptData &other);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    // Empties the three lists and reads them; a chunk of another tag leaves them as they
    // were. A version-1 chunk holds no forms.
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // Reads the first script-data chunk of a document file of version 3 or later. A file
    // without one leaves the lists as they were and is no error; a damaged one leaves
    // them as they were too and gives LoadUnknownFormat. While ShowLoadErrors is set, an
    // error also shows its message.
    int LoadFromFile(const QString &fileName);

    // Raised by every change of the menus, functions and forms, which share it.
    std::uint64_t revision() const { return revision_->value(); }
    const SharedRevision &sharedRevision() const { return revision_; }

private:
    int loadFrom(ByteStream &stream);

    SharedRevision revision_;
    TMapMenus *menus_;                         // counted
    std::unique_ptr<TMapFunctions> functions_;
    TMapForms *forms_;                         // counted
};
