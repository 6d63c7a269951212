#include "mapctl/HttpCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace mapview {

namespace {

// The text after the last "\" or ":" of the lower-cased name with "/" made "\".
QString lastElement(const QString &name)
{
    const QString lowered = name.toLower().replace('/', '\\');
    const qsizetype cut = std::max(lowered.lastIndexOf('\\'), lowered.lastIndexOf(':'));
    return lowered.mid(cut + 1);
}

// Letters, digits, ".", "-" and "_" stay; anything else (query marks, controls, blanks)
// becomes "_", so the name means the same to every tool that sees it.
QString portable(const QString &element)
{
    QString out = element;
    for (QChar &c : out)
        if (!c.isLetterOrNumber() && c != '.' && c != '-' && c != '_') c = '_';
    return out;
}

// The longest prefix of `element` whose UTF-8 form takes at most `bytes` bytes (portable()
// leaves no surrogates, so every unit is one character).
QString fitting(const QString &element, qsizetype bytes)
{
    qsizetype used = 0, keep = 0;
    for (; keep < element.size(); ++keep) {
        const char16_t u = element[keep].unicode();
        used += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (used > bytes) break;
    }
    return element.left(keep);
}

// File systems take names of up to 255 bytes.
constexpr qsizetype kMaxFileNameBytes = 255;

} // namespace

bool IsHttpName(const QString &name)
{
    return name.startsWith(QLatin1String("http:"), Qt::CaseInsensitive);
}

QString HttpAddress(const QString &name)
{
    return QString(name).replace('\\', '/');
}

QString CacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) return {};
    const QString folder = base + QLatin1String("/KivStrada/Data");
    return QDir().mkpath(folder) ? folder : QString();
}

QString CacheFileName(const QString &folder, const QString &name)
{
    const QByteArray digest =
        QCryptographicHash::hash(HttpAddress(name).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString file = QString::fromLatin1(digest);
    const QString element = fitting(portable(lastElement(name)), kMaxFileNameBytes - file.size() - 1);
    if (!element.isEmpty()) file += '-' + element;
    return folder + '/' + file;
}

} // namespace mapview
