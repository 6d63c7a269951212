// The document's page list with its current page, the window every page paints into and
// the layers editor every page tells about layer changes.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/TMapPage.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <span>

class ByteReader;
class TMapDocument;
class TMapLayersEdit;

class TMapPages : public ScriptClass<TMapPages> {
public:
    static std::span<const Member<TMapPages>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    // The document is not counted.
    explicit TMapPages(TMapDocument *document);

    int get_Count() const { return pages_.size(); }
    TMapPage *get_Page(std::int64_t index) const { return pages_.at(index); }
    std::int32_t get_CurrentPage() const { return currentPage_; }
    // Ignored outside -1..count-1; otherwise the page becomes current, paints and is shown
    // by the layers editor.
    void set_CurrentPage(std::int64_t index);

    // A new page, appended and made current; returns its index.
    int Add(std::int32_t radius = TMapPage::DefaultRadius, std::int32_t discret = TMapPage::DefaultDiscret);
    // Ignored outside 0..count-1; afterwards the last page is current.
    void Delete(std::int64_t index);
    // Removes every page without painting or notifying; no page is current.
    void Clear();
    // Replaces the pages with those of `other`, read into another document: they join this
    // collection's document, window and layers editor, and `other` is left empty. Allocates
    // nothing, so it cannot fail; the editor learns of them when a page is made current.
    void TakePages(TMapPages &other);

    void SetWindow(const PageWindow &window);
    void SetLayersEditor(TMapLayersEdit *editor);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // The document lets the collection go: its pages belong to no document.
    void detach();

protected:
    ~TMapPages() override = default;

private:
    // Gives a page that joins the collection its window and layers editor.
    void adopt(TMapPage *page);
    // A document of many pages reads them on several threads up to the first frame that
    // does not fit (ParallelRead.h); ReadChunk reads on from there. They are adopted once
    // read, so that no page tells the layers editor anything from another thread.
    void readPagesInParts(ByteStream &stream, ByteReader &reader);
    // Raises the document's revision; every change of the list passes through it.
    void changed();

    void Count(Invocation &call);
    void CurrentPage(Invocation &call);
    void Page(Invocation &call);
    void AddMember(Invocation &call);
    void DeleteMember(Invocation &call);

    OwnedList<TMapPage> pages_;
    PageWindow window_;
    TMapLayersEdit *layersEditor_ = nullptr;
    std::int32_t currentPage_ = -1;
    ParentPointer<TMapDocument> document_;
};
