// The application's script functions: each a name, a parameter list and a body, all in
// the document's one script language. The code editor shows the body between a generated
// header and footer; the script engine receives the whole source text. Plain classes:
// scripts do not reach them.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/Revision.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TMapFunction {
public:
    explicit TMapFunction(std::string name = {}, SharedRevision revision = std::make_shared<Revision>())
        : Name(std::move(name)), revision_(std::move(revision))
    {
    }

    // Read here, changed through set(), which raises the script data's revision.
    std::string Name;
    std::string Params; // as written between the parentheses
    std::string Body;
    void set(std::string TMapFunction::*field, std::string_view text)
    {
        if (this->*field == text) return;
        this->*field = text;
        revision_->raise();
    }

    // The whole function as the engine receives it; "" for a language other than 0 and 1.
    // Line n of the Body is line n + 2 of this text in both languages.
    std::string SourceText(std::int32_t language) const;
    // The generated lines above and below the Body in the code editor.
    std::string HeaderText(std::int32_t language) const;
    std::string FooterText(std::int32_t language) const;

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    // A chunk of another tag leaves the function as it was.
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

private:
    SharedRevision revision_;
};

class TMapFunctions {
public:
    enum : std::int32_t { JScript = 0, VBScript = 1 };

    explicit TMapFunctions(SharedRevision revision = std::make_shared<Revision>()) : revision_(std::move(revision)) {}
    TMapFunctions(const TMapFunctions &) = delete;
    TMapFunctions &operator=(const TMapFunctions &) = delete;

    int get_Count() const { return int(list_.size()); }
    // None outside 0..Count-1.
    TMapFunction *get_Items(std::int64_t index) const;
    // Out of range does nothing.
    void Delete(std::int64_t index);
    void Clear();
    // Replaces the functions and the language with those of `other` (read with this list's
    // revision), which is left empty; allocates nothing.
    void TakeOver(TMapFunctions &other);
    // The first function of exactly that Name, -1 when none.
    int IndexOfName(std::string_view name) const;
    // True when the text is an identifier that no function has.
    bool IsValidName(std::string_view name) const;
    // Appends an empty function of that Name; -1 (nothing added) when the Name exists.
    int Add(std::string_view name);
    // Parses "Name(Params) ... {Body}" and appends it; -1 when the text does not parse or
    // the Name exists. The Name is trimmed; the Body runs to the last "}", so blocks
    // inside it stay whole.
    int AddFromText(std::string_view text);
    // The Name that AddFromText takes from a text: the part before the first "(", trimmed;
    // "" when the text has no "(".
    static std::string_view NameOfText(std::string_view text);

    std::int32_t language() const { return language_; }
    void setLanguage(std::int32_t language)
    {
        if (language == language_) return;
        language_ = language;
        revision_->raise();
    }
    // "VBScript" for language 1, "JScript" for any other value.
    std::string get_LanguageName() const;
    // Exactly "JScript" or "VBScript"; any other text changes nothing.
    void set_LanguageName(std::string_view name);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    // Deletes every function first; a chunk of another tag leaves the list empty.
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

private:
    std::vector<std::unique_ptr<TMapFunction>> list_;
    SharedRevision revision_;
    std::int32_t language_ = JScript;
};
