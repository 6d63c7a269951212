// The class library's string list, as the items of list boxes, combo boxes and memos: lookups
// ignore case (Windows-1251 letters included), and the list converts to and from the text
// form that form descriptions store (each line followed by CR LF).
#pragma once

#include <QObject>

#include <string>
#include <string_view>
#include <vector>

class TStrings : public QObject {
    Q_OBJECT
public:
    explicit TStrings(QObject *parent = nullptr) : QObject(parent) {}

    int Count() const { return int(items_.size()); }
    // The string at `index`, null when out of range.
    const std::string *At(int index) const;
    // False (nothing changed) when out of range.
    bool Put(int index, const std::string &text);
    void Clear();
    // The index of the new string.
    int Add(const std::string &text);
    // `index` may equal Count(); false when out of range.
    bool Insert(int index, const std::string &text);
    bool Delete(int index);
    // The first string equal to `text` ignoring case; -1 when none.
    int IndexOf(std::string_view text) const;
    const std::vector<std::string> &Items() const { return items_; }
    void Assign(const std::vector<std::string> &items);

    // Each line followed by CR LF.
    std::string Text() const;
    // Lines end at CR LF, CR or LF; a last line without an ending still counts, a final
    // ending adds no empty line; a NUL ends the text.
    void SetText(std::string_view text);

signals:
    void changed();

private:
    bool inRange(int index) const { return index >= 0 && index < Count(); }

    std::vector<std::string> items_;
};
