// The dialog service every window uses for its message boxes, confirmations, small input
// dialogs and settings. It forwards each request to the dialog library, loaded once from the
// program's folder. Without the library (or the entry) the system runs on: boxes and dialogs
// return -1 and change nothing, settings read as "" and are not stored.
//
// Texts are Windows-1251 bytes; colours are TColor values (a COLORREF or a system colour).
#pragma once

#include <QObject>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>


class TKivDialogs : public QObject
{
public:
    static constexpr std::int32_t clBtnFace = std::int32_t(0xFF00000Fu);

    explicit TKivDialogs(QObject *owner = nullptr);

    // The library file; the program's folder unless set (tests point it elsewhere).
    const QString &libraryPath() const { return m_libraryPath; }
    void setLibraryPath(const QString &path) { m_libraryPath = path; }

    const std::string &Button1() const { return m_button1; }
    void setButton1(std::string caption) { m_button1 = std::move(caption); }
    const std::string &Button2() const { return m_button2; }
    void setButton2(std::string caption) { m_button2 = std::move(caption); }
    std::int32_t FonColor() const { return m_fonColor; }
    void setFonColor(std::int32_t color) { m_fonColor = color; }
    std::int32_t TextColor() const { return m_textColor; }
    void setTextColor(std::int32_t color) { m_textColor = color; }

    // The library's version text.
    std::string get_DllVersion() const;
    // The version is the library's: a value set is dropped.
    void set_DllVersion(std::string_view) {}

    void SaveSettingToReg(std::string_view key, std::string_view name,
                          std::string_view value) const;
    // At most 511 characters; "" for a value never stored.
    std::string LoadSettingFromReg(std::string_view key, std::string_view name) const;

    // 1 when the first button closed the box; -1 without the library.
    std::int32_t MsgBox(std::string_view caption, std::string_view text,
                        std::string_view icon) const;
    std::int32_t MsgBox(std::string_view caption, std::string_view text, std::string_view button1,
                        std::string_view button2, std::int32_t textColour,
                        std::int32_t backColour, std::string_view icon) const;
    // `value` is the edit's initial text and, after the first button, its final text.
    std::int32_t InputBox(std::string_view caption, std::string_view text, std::string_view icon,
                          std::string &value) const;
    std::int32_t InputBox(std::string_view caption, std::string_view text,
                          std::string_view button1, std::string_view button2,
                          std::int32_t textColour, std::int32_t backColour,
                          std::string_view icon, std::string &value) const;

    // Shows the dialog described by `description` over the caller's data block; returns the
    // code of the button that closed it. The block changes only after a close with code 1,
    // and only inside `data`.
    std::int32_t FreeDialog(std::string_view caption, std::string_view description,
                            std::span<std::uint8_t> data, std::int32_t width,
                            std::int32_t height) const;

    // A runtime text (a name, a caption) made fit to paste into a description: without ")",
    // ",", "{" and "}", which the language would take for the end of the text, an item
    // separator or a block, so that a pasted text can never add elements.
    static std::string DescriptionText(std::string_view text);
    // What follows a COMBOBOX's last number, up to its ")", to offer `names` as its items:
    // "," before each name. Without names, nothing: the list is empty.
    static std::string ComboBoxItems(const std::vector<std::string> &names);

private:
    template<typename Fn>
    Fn entry(const char *name, bool *libraryMissing = nullptr) const;

    QString m_libraryPath;
    std::string m_button1 = "Ok";
    std::string m_button2 = "Cancel";
    std::int32_t m_fonColor = clBtnFace;
    std::int32_t m_textColor = 0;
};
