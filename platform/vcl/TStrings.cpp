#include "platform/vcl/TStrings.h"

#include "platform/text/Cp1251.h"

const std::string *TStrings::At(int index) const
{
    return inRange(index) ? &items_[size_t(index)] : nullptr;
}

bool TStrings::Put(int index, const std::string &text)
{
    if (!inRange(index)) return false;
    items_[size_t(index)] = text;
    emit changed();
    return true;
}

void TStrings::Clear()
{
    if (items_.empty()) return;
    items_.clear();
    emit changed();
}

int TStrings::Add(const std::string &text)
{
    items_.push_back(text);
    emit changed();
    return Count() - 1;
}

bool TStrings::Insert(int index, const std::string &text)
{
    if (index < 0 || index > Count()) return false;
    items_.insert(items_.begin() + index, text);
    emit changed();
    return true;
}

bool TStrings::Delete(int index)
{
    if (!inRange(index)) return false;
    items_.erase(items_.begin() + index);
    emit changed();
    return true;
}

int TStrings::IndexOf(std::string_view text) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (cp1251::equalsIgnoreCase(items_[i], text)) return int(i);
    return -1;
}

void TStrings::Assign(const std::vector<std::string> &items)
{
    items_ = items;
    emit changed();
}

std::string TStrings::Text() const
{
    std::string out;
    for (const std::string &s : items_) {
        out += s;
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(std::string_view text)
{
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    Assign(lines);
}
