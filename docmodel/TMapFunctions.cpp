#include "docmodel/TMapFunctions.h"

#include "docmodel/Chunk.h"
#include "docmodel/ScriptText.h"

namespace {

constexpr std::int64_t kMinFunctionChunk = docfile::FrameSize;

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

} // namespace

// ---- TMapFunction --------------------------------------------------------------------------

std::string TMapFunction::SourceText(std::int32_t language) const
{
    switch (language) {
    case TMapFunctions::JScript: return "function " + Name + "(" + Params + ")\r\n{\r\n" + Body + "\r\n}\r\n";
    case TMapFunctions::VBScript:
        return "Function " + Name + "(" + Params + ")\r\n \r\n" + Body + "\r\nEnd Function\r\n";
    default: return {};
    }
}

std::string TMapFunction::HeaderText(std::int32_t language) const
{
    switch (language) {
    case TMapFunctions::JScript: return "function " + Name + "(" + Params + ")\r\n{";
    case TMapFunctions::VBScript: return "Function " + Name + "(" + Params + ")\r\n ";
    default: return {};
    }
}

std::string TMapFunction::FooterText(std::int32_t language) const
{
    switch (language) {
    case TMapFunctions::JScript: return "}";
    case TMapFunctions::VBScript: return "End Function";
    default: return {};
    }
}

std::int64_t TMapFunction::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Function);
    w.writeText(Name);
    w.writeText(Params);
    w.writeText(ShiftByIndex(Body));
    return w.finish();
}

std::int64_t TMapFunction::ReadChunk(ByteStream &stream, std::int64_t position)
{
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::Function || r.tag() == chunktag::FunctionV1) {
        std::string name, params, body;
        const bool shifted = r.tag() == chunktag::Function;
        if (ReadScriptText(r, name) && ReadScriptText(r, params) &&
            (shifted ? ReadShiftedText(r, body) : ReadScriptText(r, body))) {
            Name = std::move(name);
            Params = std::move(params);
            Body = std::move(body);
        }
    }
    return r.finish();
}

// ---- TMapFunctions -------------------------------------------------------------------------

TMapFunction *TMapFunctions::get_Items(std::int64_t index) const
{
    return index >= 0 && index < get_Count() ? list_[size_t(index)].get() : nullptr;
}

void TMapFunctions::Delete(std::int64_t index)
{
    if (!get_Items(index)) return;
    list_.erase(list_.begin() + index);
    revision_->raise();
}

void TMapFunctions::Clear()
{
    if (list_.empty()) return;
    list_.clear();
    revision_->raise();
}

void TMapFunctions::TakeOver(TMapFunctions &other)
{
    Clear();
    list_.swap(other.list_);
    language_ = other.language_;
    revision_->raise();
}

int TMapFunctions::IndexOfName(std::string_view name) const
{
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i]->Name == name) return int(i);
    return -1;
}

bool TMapFunctions::IsValidName(std::string_view name) const
{
    return IsScriptIdentifier(name) && IndexOfName(name) < 0;
}

int TMapFunctions::Add(std::string_view name)
{
    if (IndexOfName(name) >= 0) return -1;
    list_.push_back(std::make_unique<TMapFunction>(std::string(name), revision_));
    revision_->raise();
    return get_Count() - 1;
}

std::string_view TMapFunctions::NameOfText(std::string_view text)
{
    const size_t open = text.find('(');
    return open == text.npos ? std::string_view() : trimmed(text.substr(0, open));
}

int TMapFunctions::AddFromText(std::string_view text)
{
    const size_t open = text.find('(');
    if (open == text.npos) return -1;
    const size_t close = text.find(')', open + 1);
    if (close == text.npos) return -1;
    const size_t bodyOpen = text.find('{', close + 1);
    if (bodyOpen == text.npos) return -1;
    const size_t bodyClose = text.rfind('}');
    if (bodyClose == text.npos || bodyClose < bodyOpen) return -1;
    const int index = Add(NameOfText(text));
    if (index < 0) return -1;
    TMapFunction &function = *list_.back();
    function.set(&TMapFunction::Params, text.substr(open + 1, close - open - 1));
    function.set(&TMapFunction::Body, text.substr(bodyOpen + 1, bodyClose - bodyOpen - 1));
    return index;
}

std::string TMapFunctions::get_LanguageName() const
{
    return language_ == VBScript ? "VBScript" : "JScript";
}

void TMapFunctions::set_LanguageName(std::string_view name)
{
    if (name == "JScript") setLanguage(JScript);
    else if (name == "VBScript") setLanguage(VBScript);
}

std::int64_t TMapFunctions::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Functions);
    w.writeInt32(language_);
    w.writeInt32(std::int32_t(list_.size()));
    for (const auto &function : list_) w.writeChild(*function);
    return w.finish();
}

std::int64_t TMapFunctions::ReadChunk(ByteStream &stream, std::int64_t position)
{
    Clear();
    ChunkReader r(stream, position);
    std::int32_t count = 0;
    if (r.tag() == chunktag::Functions && r.readInt32(language_) && r.readCount(count, kMinFunctionChunk)) {
        readCountedChildList(r, chunktag::kindOf(chunktag::Function), count,
                             [this] { return std::make_unique<TMapFunction>(std::string(), revision_); },
                             [this](std::unique_ptr<TMapFunction> function) { list_.push_back(std::move(function)); });
    }
    return r.finish();
}
