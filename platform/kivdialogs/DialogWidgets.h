// Small pieces the dialogs share: a picture stretched to its widget, the natural size of a
// label's text, and the installed faces that stand in for the Windows fonts.
#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

namespace kivdialogs {

// Paints the picture scaled into the widget's rectangle (no scaled copy is ever made).
class ImageView : public QWidget
{
    Q_OBJECT

public:
    ImageView(QImage image, QWidget *parent);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

// The extent of the text, blanks at either end included, one line per line break.
QSize naturalTextSize(const QFontMetrics &metrics, const QString &text);

// CR LF and lone CR line breaks as the widgets expect them (LF).
QString withLineFeeds(QString text);

// The installed face for a Windows font name ("Arial Black" -> "Liberation Sans").
QString mappedFontFamily(const QString &windowsName);

} // namespace kivdialogs
