#include "ide/DocumentNames.h"

#include <QFileInfo>

namespace docnames {

namespace {

// The extension with its dot, as the class library reads it: from the last "." after the
// last separator; "" when there is none.
QString extensionOf(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? fileName.mid(dot) : QString();
}

} // namespace

int DocumentKind(const QString &fileName)
{
    const QString ext = extensionOf(fileName);
    if (ext == QLatin1String(".vmd")) return MapApplication;
    if (ext == QLatin1String(".vds")) return TavroScript;
    return OtherFile;
}

QString TemporaryName(const QString &fileName)
{
    if (fileName.isEmpty()) return {};
    if (fileName.endsWith(QLatin1Char('~'))) return fileName + QLatin1Char('~');
    return fileName.left(fileName.size() - 1) + QLatin1Char('~');
}

QString FileNameOnly(const QString &fileName)
{
    return QFileInfo(fileName).fileName();
}

QString MainCaption(const QString &fileName)
{
    return QStringLiteral("Kiv Quillpad - ") + FileNameOnly(fileName);
}

QString ExpectedExtension(int kind)
{
    return kind == TavroScript ? QStringLiteral(".vds") : QStringLiteral(".vmd");
}

SaveAsNames SaveAsNamesFor(const QString &typed, int kind)
{
    SaveAsNames names{typed, TemporaryName(typed)};
    const QString expected = ExpectedExtension(kind);
    if (extensionOf(typed) != expected) names.fileName += expected;
    return names;
}

} // namespace docnames
