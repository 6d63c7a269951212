#include "platform/kivdialogs/DialogWidgets.h"

#include <QPainter>

namespace kivdialogs {

ImageView::ImageView(QImage image, QWidget *parent) : QWidget(parent), m_image(std::move(image))
{
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(rect(), m_image);
}

QSize naturalTextSize(const QFontMetrics &metrics, const QString &text)
{
    int width = 0, lines = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        width = std::max(width, metrics.horizontalAdvance(line));
        ++lines;
    }
    return QSize(width, lines * metrics.height());
}

QString withLineFeeds(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString mappedFontFamily(const QString &windowsName)
{
    struct Face { const char *prefix; const char *installed; };
    static const Face faces[] = {
        {"Times New Roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {"Lucida Console", "DejaVu Sans Mono"},
        {"MS Sans Serif", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans"},
        {"Verdana", "DejaVu Sans"},
    };
    for (const Face &face : faces)
        if (windowsName.startsWith(QLatin1String(face.prefix), Qt::CaseInsensitive))
            return QString::fromLatin1(face.installed);
    return windowsName;
}

} // namespace kivdialogs
