// Find and replace in the code editors: the replacement rule over a whole text, and the two
// non-modal dialogs (find, find and replace). Both search down only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <string_view>

class QCheckBox;
class QLineEdit;

namespace findreplace {

// `text` with the first occurrence of `find` (every one when `all`) replaced; compares
// without regard to case (Windows-1251 letters included) unless `matchCase`. An empty
// `find` finds nothing.
std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        bool all, bool matchCase);

} // namespace findreplace

class FindReplaceDialog : public QDialog {
public:
    enum Replace { ReplaceNone, ReplaceOne, ReplaceAll };

    // With `withReplace` the dialog also has the replacement text and its two buttons.
    FindReplaceDialog(bool withReplace, QWidget *owner = nullptr);

    // Texts are Windows-1251 bytes.
    std::string findText() const;
    void setFindText(const std::string &text);
    // Shows the dialog (raised when already open) with `text` as its sample, selected in the
    // field that takes the keyboard, so that typing replaces it.
    void showWithSample(const std::string &text);
    std::string replaceText() const;
    bool matchCase() const;

    QLineEdit *FindEdit = nullptr;
    QLineEdit *ReplaceEdit = nullptr;
    QCheckBox *MatchCase = nullptr;

    std::function<void()> OnFind;
    std::function<void(Replace)> OnReplace;
};
