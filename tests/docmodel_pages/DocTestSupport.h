// Shared pieces of the page and document tests: a recording layers editor, a recorded
// message sink, counted holders and the bytes a document saves.
#pragma once

#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapLayersEdit.h"
#include "docmodel/TMapPages.h"
#include "docmodel/ByteStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Holds the first reference of a script object and releases it at the end of the scope.
template <class T>
struct Owned {
    T *p;
    explicit Owned(T *object) : p(object) {}
    Owned(const Owned &) = delete;
    ~Owned() { if (p) p->Release(); }
    T *operator->() const { return p; }
    T &operator*() const { return *p; }
};

// Remembers every page it was told to show.
struct RecordingEditor : TMapLayersEdit {
    TMapPage *shown = nullptr;
    std::vector<TMapPage *> calls;
    TMapPage *get_MapPage() const override { return shown; }
    void set_MapPage(TMapPage *page) override
    {
        shown = page;
        calls.push_back(page);
    }
};

// Records the messages shown while it lives.
struct RecordedMessages {
    std::vector<std::string> texts;
    RecordedMessages() { SetMessageSink([this](std::string_view t) { texts.emplace_back(t); }); }
    ~RecordedMessages() { SetMessageSink({}); }
};

inline std::vector<std::uint8_t> savedBytes(const TMapDocument &doc)
{
    MemoryStream stream;
    EXPECT_GT(doc.SaveToStream(stream, 0), 0);
    return stream.bytes();
}

inline std::string guidOf(const TMapDocument &doc)
{
    return doc.values()->GetValue(TMapDocument::Guid);
}
