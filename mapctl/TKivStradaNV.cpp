/*
 * Owns one reference to a document at a time: taken at construction, exchanged for a fresh
 * document on an empty name, and released at the end.
 */
#include "mapctl/TKivStradaNV.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPages.h"

namespace {

TMapDocument *newOnePageDocument()
{
    auto *document = new TMapDocument;
    document->pages()->Add();
    return document;
}

} // namespace

TKivStradaNV::TKivStradaNV(QObject *owner) : QObject(owner), document_(newOnePageDocument()) {}

TKivStradaNV::~TKivStradaNV()
{
    document_->Release();
}

bool TKivStradaNV::set_FileName(const QString &name)
{
    fileName_ = name;
    if (name.isEmpty()) {
        document_->Release();
        document_ = newOnePageDocument();
        return true;
    }
    const std::uint8_t show = ShowLoadErrors;
    // The flag is shared beyond this object, so its earlier value is put back right after Open,
    // before the result is examined.
    ShowLoadErrors = 0;
    const int result = document_->Open(name);
    ShowLoadErrors = show;
    if (result == TMapDocument::LoadOk) return true;
    fileName_.clear();
    return false;
}
