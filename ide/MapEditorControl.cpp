#include "ide/MapEditorControl.h"

#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPages.h"

MapEditorControl::MapEditorControl(QWidget *owner) : QWidget(owner)
{
    set_FileName(QString());
}

MapEditorControl::~MapEditorControl()
{
    if (document_) document_->Release();
}

TMapPage *MapEditorControl::currentPage() const
{
    TMapPages *pages = document_->pages();
    return pages->get_Page(pages->get_CurrentPage());
}

bool MapEditorControl::set_FileName(const QString &name)
{
    auto *document = new TMapDocument();
    if (name.isEmpty()) {
        document->pages()->Add();
        document->pages()->set_CurrentPage(0);
    } else if (document->Open(name) != TMapDocument::LoadOk) {
        document->Release();
        return false;
    }
    fileName_ = name;
    replaceDocument(document);
    return true;
}

void MapEditorControl::replaceDocument(TMapDocument *document)
{
    if (document_) document_->Release();
    document_ = document;
    update();
}

void MapEditorControl::Paint()
{
    update();
}
