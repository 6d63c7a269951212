// The file dialogs of the environment's windows. Filters are written in the class library's
// form ("Description|*.ext|Description|*.ext"); the windows ask through replaceable hooks,
// so tests answer them without a dialog. A cancelled dialog gives "".
#pragma once

#include <QString>

#include <functional>

class QWidget;

// The filter in Qt's form: "Description (*.ext);;...".
QString QtFileFilter(const QString &filter);

struct FileDialogs {
    using Ask = std::function<QString(const QString &filter)>;
    // The name as typed: no suffix is added by the dialog.
    Ask saveFileName;
    Ask openFileName;

    // Qt's file dialogs over `parent`.
    static FileDialogs standard(QWidget *parent);
};
