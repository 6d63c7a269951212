// The map page's control as the environment uses it: it owns the edited document, loads it
// by file name, paints it and takes the editor modes of the map page's tool bar. The map
// editing modes belong to the map editor control; until it is part of the program they are
// remembered here and change nothing on the map.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class TMapDocument;
class TMapPage;

class MapEditorControl : public QWidget {
public:
    explicit MapEditorControl(QWidget *owner = nullptr);
    ~MapEditorControl() override;

    TMapDocument *Document() const { return document_; }
    // The document's current page, or none.
    TMapPage *currentPage() const;
    const QString &FileName() const { return fileName_; }
    // "" makes a new empty document with one page; a name opens that document. False when
    // the open failed: the document and the name stay as they were.
    bool set_FileName(const QString &name);
    void Paint();

    void SetMode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }
    bool TileBackground() const { return tileBackground_; }
    void MouseWheel(int /*delta*/) {}
    // Editor events (28 background picture changed, 29 tile background changed).
    std::function<void(int code)> OnEditorEvent;

private:
    void replaceDocument(TMapDocument *document);

    TMapDocument *document_ = nullptr;
    QString fileName_;
    int mode_ = 11;
    bool tileBackground_ = false;
};
