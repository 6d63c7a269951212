// The names the main window derives from a document's file name: its kind, the temporary
// copy a run executes, and the name a "save as" settles on.
#pragma once

#include <QString>

namespace docnames {

enum Kind : int { MapApplication = 0, TavroScript = 10, OtherFile = -1 };

// 0 for the extension ".vmd", 10 for ".vds", -1 otherwise; letter case counts.
int DocumentKind(const QString &fileName);

// The file name with its last character replaced by "~" (a.vmd gives a.vm~). A name that
// already ends in "~" would be its own copy, so it gets one more "~" instead: the copy a
// run writes and a stop deletes is never the document. "" for "".
QString TemporaryName(const QString &fileName);

// The file name without its folder.
QString FileNameOnly(const QString &fileName);

// The caption of the main window for a document.
QString MainCaption(const QString &fileName);

struct SaveAsNames {
    QString fileName;      // with the expected extension
    QString temporaryName; // from the name as typed
};
// The expected extension by kind: ".vds" for kind 10, ".vmd" for any other.
QString ExpectedExtension(int kind);
// A typed name whose extension is not exactly the expected one gets it appended.
SaveAsNames SaveAsNamesFor(const QString &typed, int kind);

} // namespace docnames
