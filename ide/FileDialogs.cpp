#include "ide/FileDialogs.h"

#include <QFileDialog>
#include <QPointer>

QString QtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts[i];
        const QString &pattern = parts[i + 1];
        filters << (description.contains(QLatin1Char('(')) ? description
                                                           : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

FileDialogs FileDialogs::standard(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    FileDialogs dialogs;
    dialogs.saveFileName = [owner](const QString &filter) {
        return QFileDialog::getSaveFileName(owner, QString(), QString(), QtFileFilter(filter));
    };
    dialogs.openFileName = [owner](const QString &filter) {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), QtFileFilter(filter));
    };
    return dialogs;
}
