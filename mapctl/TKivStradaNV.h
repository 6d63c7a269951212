// A map document held without a window, for code that reads documents (design-time
// scripts, templates). A failed open shows no message and leaves FileName empty.
#pragma once

#include <QObject>
#include <QString>

class TMapDocument;

class TKivStradaNV : public QObject {
public:
    // A new document with one page.
    explicit TKivStradaNV(QObject *owner = nullptr);
    ~TKivStradaNV() override;

    TMapDocument *Document() const { return document_; }
    const QString &FileName() const { return fileName_; }

    // Opens the file into the held document, without load messages (only for this open);
    // false, with FileName empty and the document as it was, when it does not open. An
    // empty name puts a new one-page document in place of the held one.
    bool set_FileName(const QString &name);

private:
    TMapDocument *document_;
    QString fileName_;
};
