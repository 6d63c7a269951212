// Lays out and draws a page's images from its document's resources alone. Qt's own image
// handler, given nothing for an address, opens it as a local file name; this one shows
// nothing there instead, so a page never reads a file.
#pragma once

#include <QObject>
#include <QTextObjectInterface>

class PageImageHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    // The width and height the image element gives, the picture's own size for what it
    // leaves out (keeping the picture's shape when only one is given).
    QSizeF intrinsicSize(QTextDocument *doc, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int position,
                    const QTextFormat &format) override;
};
