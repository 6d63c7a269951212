/*
 * Keeps the list of pages and gives each page that joins it the shared window and layers editor
 * through adopt. Add and Delete end in set_CurrentPage, which paints the page and passes it to the
 * editor. Clear, TakePages and ReadChunk leave no page current until set_CurrentPage is called.
 * Reading takes pages in parts on several threads first, then goes on one by one.
 */
#include "docmodel/TMapPages.h"

#include "docmodel/Chunk.h"
#include "docmodel/ParallelRead.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapLayersEdit.h"
#include "scriptbase/VariantHelpers.h"

TMapPages::TMapPages(TMapDocument *document)
{
    document_.attach(document);
}

void TMapPages::set_CurrentPage(std::int64_t index)
{
    // -1 passes as "no page": Delete sends it when the list has become empty (0 - 1). The bounds
    // also keep the narrowing to 32 bits below lossless.
    if (index < -1 || index >= pages_.size()) return;
    currentPage_ = std::int32_t(index);
    if (index == -1) return;
    TMapPage *page = pages_.at(index);
    page->Paint();
    if (layersEditor_) layersEditor_->set_MapPage(page);
}

void TMapPages::adopt(TMapPage *page)
{
    page->SetWindow(window_);
    page->SetLayersEditor(layersEditor_);
}

int TMapPages::Add(std::int32_t radius, std::int32_t discret)
{
    auto *page = new TMapPage(document_.get(), radius, discret);
    adopt(page);
    pages_.append(page);
    changed();
    // With two pages already in the list, the new one becomes current as index 2, and 2 is
    // returned.
    set_CurrentPage(pages_.size() - 1);
    return currentPage_;
}

void TMapPages::Delete(std::int64_t index)
{
    if (!pages_.remove(index)) return; // the page loses its editor as it is detached
    changed();
    set_CurrentPage(pages_.size() - 1);
}

void TMapPages::Clear()
{
    currentPage_ = -1;
    if (pages_.empty()) return;
    pages_.clear();
    changed();
}

void TMapPages::TakePages(TMapPages &other)
{
    Clear();
    pages_.swap(other.pages_);
    // The swap left `other` with the emptied list, so its old index would point at no page.
    other.currentPage_ = -1;
    if (pages_.empty()) return;
    for (TMapPage *page : pages_) {
        page->attachDocument(document_.get());
        adopt(page);
    }
    changed();
}

void TMapPages::changed()
{
    // After detach there is no document, and a change raises nothing.
    if (TMapDocument *document = document_.get()) document->changed();
}

void TMapPages::SetWindow(const PageWindow &window)
{
    window_ = window;
    for (TMapPage *page : pages_) page->SetWindow(window);
}

void TMapPages::SetLayersEditor(TMapLayersEdit *editor)
{
    layersEditor_ = editor;
    for (TMapPage *page : pages_) page->SetLayersEditor(editor);
}

void TMapPages::detach()
{
    document_.detach();
    for (TMapPage *page : pages_) page->attachDocument(nullptr);
}

std::int64_t TMapPages::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Pages);
    for (const TMapPage *page : pages_) w.writeChild(*page);
    return w.finish();
}

std::int64_t TMapPages::ReadChunk(ByteStream &stream, std::int64_t position)
{
    // Clearing comes before the tag check, so a chunk of another tag leaves the list empty.
    Clear();
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::Pages) {
        readPagesInParts(stream, r);
        while (r.more()) {
            auto page = ComPtr<TMapPage>::adopt(new TMapPage(document_.get(), TMapPage::DefaultRadius, TMapPage::DefaultDiscret));
            // Adopted before it is read, so the page has its window and editor while readChild
            // fills it. A page that fails to read is not appended and its ComPtr releases it;
            // otherwise detach hands the reference to the list.
            adopt(page.get());
            if (r.readChild(*page)) pages_.append(page.detach());
        }
    }
    return r.finish();
}

void TMapPages::readPagesInParts(ByteStream &stream, ByteReader &reader)
{
    // A page holds far more than an object: a few of them make a part.
    const parallelread::ChildRow row(stream, reader, parallelread::minChildren() / 256);
    if (row.empty()) return;
    const int first = pages_.size();
    row.readInto(pages_, [this](const parallelread::ChildRow::Part &) {
        return [this](const parallelread::ChildRow::Child &) {
            return ComPtr<TMapPage>::adopt(new TMapPage(document_.get(), TMapPage::DefaultRadius, TMapPage::DefaultDiscret));
        };
    });
    for (int i = first; i < pages_.size(); ++i) adopt(pages_.at(i));
    // These pages had no editor while they were read, so the first new one tells it now, once and
    // on this thread.
    if (layersEditor_ && pages_.size() > first) pages_.at(first)->NotifyLayersEditor();
}

// ---- Script members ------------------------------------------------------------------------

std::span<const Member<TMapPages>> TMapPages::members()
{
    static const Member<TMapPages> table[] = {
        {1, "Count", MemberKind::Get, "", &TMapPages::Count},
        {2, "CurrentPage", MemberKind::GetPut, "v", &TMapPages::CurrentPage},
        {3, "Page", MemberKind::Get, "i", &TMapPages::Page},
        {4, "Add", MemberKind::Method, "ii", &TMapPages::AddMember},
        {5, "Delete", MemberKind::Method, "i", &TMapPages::DeleteMember},
    };
    return table;
}

void TMapPages::Count(Invocation &call) { call.returnInt(get_Count()); }

void TMapPages::CurrentPage(Invocation &call)
{
    std::int32_t index = 0;
    // A value that does not convert or is out of range leaves the current page alone: with 3
    // pages, putting 7 returns the old index.
    if (call.isPut() && VariantToInt(&call.variantArg(0), index)) set_CurrentPage(index);
    call.returnInt(currentPage_);
}

void TMapPages::Page(Invocation &call) { call.returnChild(get_Page(call.intArg(0))); }
void TMapPages::AddMember(Invocation &call) { call.returnInt(Add(call.intArg(0), call.intArg(1))); }
void TMapPages::DeleteMember(Invocation &call) { Delete(call.intArg(0)); }
