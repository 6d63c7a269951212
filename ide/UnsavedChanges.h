// Whether the edited document differs from what was last opened or saved: its revision
// (which every change of the map and the script data raises) is compared with the one taken
// then, and the code page and the form designer count while they hold changes not yet
// applied. Edits come from many windows, so the answer is checked again after every mouse or
// key release in the program, which costs two numbers compared whatever the document's
// size, and the owner is told when it changes. It also remembers that the document came
// from a damaged file, whose first save must ask before it writes over the original.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class TMapWin;

class UnsavedChanges : public QObject {
public:
    // `editor` gives the editor window, or none (then nothing is modified).
    explicit UnsavedChanges(std::function<TMapWin *()> editor);
    ~UnsavedChanges() override;

    // The document as it is now counts as saved; `fromDamagedFile` tells whether it was just
    // opened from a file that could not be read whole.
    void markSaved(bool fromDamagedFile = false);
    // Computed now, not from the last check.
    bool isModified() const;
    bool fromDamagedFile() const { return fromDamagedFile_; }

    // Called with the new answer whenever a check finds it changed.
    std::function<void(bool modified)> onChange;
    // Checks at once (after a command that may have changed the document).
    void check();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The edited document's revision; 0 without one.
    std::uint64_t revision() const;

    std::function<TMapWin *()> editor_;
    std::uint64_t savedRevision_ = 0;
    bool fromDamagedFile_ = false;
    bool lastAnswer_ = false;
    QTimer afterEvent_;
};
