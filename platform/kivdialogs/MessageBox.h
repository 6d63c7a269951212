// The message box and the input box: a caption, a text with line breaks, a named icon
// ("ICONWARNING", "ICONQUESTION", "ICONLOGO"), two buttons and the given text and background
// colours; the input box adds a one-line edit. The first button returns 1, the second 2 and
// the window frame or Escape 0. The second button is left out when its caption is empty.
#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QLineEdit;

namespace kivdialogs {

struct BoxTexts
{
    QString caption, text, button1, button2, icon;
    std::int32_t textColor = 0;
    std::int32_t backColor = 0;
};

class MessageBox : public QDialog
{
public:
    // With an `input` text the box shows an edit holding at most `maxLength` characters.
    explicit MessageBox(const BoxTexts &texts, std::optional<QString> input = std::nullopt,
                        int maxLength = 255, QWidget *parent = nullptr);

    // Empty for a message box.
    QString inputText() const;

private:
    QLineEdit *m_edit = nullptr;
};

// The icon behind an icon name; a null icon for a name it does not know.
QIcon iconForName(const QString &name);

} // namespace kivdialogs
