/*
 * Holds the script-editable menus as a tree: a collection of menus, each with a list of items, and
 * each item with a list of its own. Menus and items forward their list work to MenuItemList, which
 * owns one reference per entry and raises the revision shared by the whole tree. Clearing,
 * searching, writing and reading keep their own stacks, so a deep tree does not use up the call
 * stack. MenuTreeReader rebuilds what the chunk writers stored and adds items through Append, so
 * only the clearing beforehand can raise the revision.
 */
#include "docmodel/TMapMenus.h"

#include "docmodel/Chunk.h"
#include "docmodel/ScriptText.h"
#include "platform/com/ComPtr.h"

#include <QImage>

namespace {

constexpr std::int64_t kMinChildChunk = docfile::FrameSize;
// 16 * 16 * 4 = 1024 bytes, the amount writeHead produces with one 32-bit value per pixel.
constexpr std::int64_t kGlyphBytes = TMapMenuItem::GlyphSize * TMapMenuItem::GlyphSize * 4;
// A COLORREF has blue in its high byte, so this is blue 255 with green and red at 112, a light
// blue.
constexpr COLORREF kNewGlyphColor = 0xFF7070;

std::unique_ptr<TBitmap> newGlyph()
{
    auto glyph = std::make_unique<TBitmap>();
    QImage image(TMapMenuItem::GlyphSize, TMapMenuItem::GlyphSize, QImage::Format_RGB32);
    image.fill(gdi::ToQRgb(kNewGlyphColor));
    glyph->Assign(image);
    return glyph;
}

// The stored glyph: 256 colours, pixel (x, y) at index x * 16 + y.
std::unique_ptr<TBitmap> glyphFromBytes(std::string_view bytes)
{
    QImage image(TMapMenuItem::GlyphSize, TMapMenuItem::GlyphSize, QImage::Format_RGB32);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    // The pointer only moves forward, so x has to be the outer loop: pixel (2, 3) is entry 35 and
    // starts at byte 140. The fourth byte of each entry is skipped.
    for (int x = 0; x < TMapMenuItem::GlyphSize; ++x)
        for (int y = 0; y < TMapMenuItem::GlyphSize; ++y, p += 4)
            image.setPixel(x, y, gdi::ToQRgb(COLORREF(p[0]) | COLORREF(p[1]) << 8 | COLORREF(p[2]) << 16));
    auto glyph = std::make_unique<TBitmap>();
    glyph->Assign(image);
    return glyph;
}

// Menu and Items: an integer gives the element at that index (null out of range); a Name
// that no element has leaves the result empty.
template <class IndexOfName, class At>
void ReturnByIndexOrName(Invocation &call, IndexOfName &&indexOfName, At &&at)
{
    std::int64_t index = -1;
    if (!IndexOrNameArg(call, 0, indexOfName, index)) return;
    // A negative index can mean a name that was not found or a negative number from the script.
    // The variant type tells them apart: the name gives an empty result, the number goes to at and
    // gives null.
    if (index < 0 && call.variantArg(0).vt == VT_BSTR) call.returnEmpty();
    else call.returnChild(at(index));
}

} // namespace

// ---- MenuItemList --------------------------------------------------------------------------

int MenuItemList::Add(std::string_view caption)
{
    changed();
    return items_.append(new TMapMenuItem(std::string(caption), revision_));
}

void MenuItemList::Delete(std::int64_t index)
{
    // An index outside the list stops here, so it does not raise the revision.
    if (!items_.at(index)) return;
    items_.remove(index);
    changed();
}

TMapMenuItem *MenuItemList::Extract(const TMapMenuItem *item)
{
    // The list's reference leaves with the pointer. Since Insert adds a reference of its own, a
    // caller that moves an item to another list that way still has to release the one it got here.
    TMapMenuItem *taken = items_.take(items_.indexOf(item));
    if (taken) changed();
    return taken;
}

int MenuItemList::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_.at(i)->Name == name) return i;
    return -1;
}

bool MenuItemList::Insert(std::int64_t index, TMapMenuItem *item)
{
    if (!item || index < 0 || index > items_.size()) return false;
    // The caller keeps its reference and the list adds one. Loops are not looked for at this
    // level; TMapMenuItem::Insert does that before it calls.
    item->AddRef();
    items_.insert(index, item);
    changed();
    return true;
}

MenuItemList::~MenuItemList() { Clear(); }

void MenuItemList::Clear()
{
    // An item that dies here hands its own items to this loop first, so a tree of any
    // depth is freed without nesting destructors. An item a script still holds keeps its
    // items.
    std::vector<TMapMenuItem *> releasing = items_.takeAll();
    if (!releasing.empty()) changed();
    while (!releasing.empty()) {
        TMapMenuItem *item = releasing.back();
        releasing.pop_back();
        // A count of 1 means the Release below destroys the item. For A holding B holding C, A is
        // popped, B moves to this vector and A is freed, then the same happens with B and C.
        if (item->refCount() == 1) {
            std::vector<TMapMenuItem *> below = item->items().items_.takeAll();
            releasing.insert(releasing.end(), below.begin(), below.end());
        }
        // A dying item has an empty list by now, so the Clear in its list's destructor finds
        // nothing to do.
        item->Release();
    }
}

bool MenuItemList::AnyBelow(const std::function<bool(const TMapMenuItem &)> &test) const
{
    // All items of one list are tested before a deeper list, and the list pushed last is looked at
    // next. This is not the order of the menu, which is fine for a yes-or-no answer but not for
    // finding the first match.
    std::vector<const MenuItemList *> lists{this};
    while (!lists.empty()) {
        const MenuItemList *list = lists.back();
        lists.pop_back();
        for (const TMapMenuItem *item : list->items_) {
            if (test(*item)) return true;
            lists.push_back(&item->items());
        }
    }
    return false;
}

bool MenuItemList::HasNameBelow(std::string_view name) const
{
    return AnyBelow([name](const TMapMenuItem &item) { return item.Name == name; });
}

bool MenuItemList::Reaches(const TMapMenuItem *target) const
{
    return AnyBelow([target](const TMapMenuItem &item) { return &item == target; });
}

// Item chunks are written and read with one level per open chunk on a list of their own,
// never on the call stack, so every tree that can be built saves and opens again.

void MenuItemList::Write(ByteWriter &writer) const
{
    writer.writeInt32(items_.size());
    for (const TMapMenuItem *item : items_) writer.writeChild(*item);
}

std::int64_t TMapMenuItem::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    // One chunk still being written, with the index of the next sub-item due. It stays open until
    // its sub-items are finished, because their chunks lie inside it.
    struct Level {
        const TMapMenuItem *item;
        std::unique_ptr<ChunkWriter> writer;
        int nextChild;
    };
    std::vector<Level> levels;
    // Starts an item's chunk at the given position and writes its fields and sub-item count, in
    // the order readHead expects.
    auto open = [&](const TMapMenuItem &item, std::int64_t at) {
        auto writer = std::make_unique<ChunkWriter>(stream, at, chunktag::MenuItem);
        item.writeHead(*writer);
        writer->writeInt32(item.get_Count());
        levels.push_back({&item, std::move(writer), 0});
    };
    open(*this, position);
    for (;;) {
        Level &top = levels.back();
        // Once a writer has failed, its remaining sub-items are skipped and the level is closed.
        if (top.writer->ok() && top.nextChild < top.item->get_Count()) {
            const TMapMenuItem &child = *top.item->get_Items(top.nextChild++);
            // This call may grow the vector and move its levels, so top must not be used after it;
            // the next round fetches it again.
            open(child, top.writer->position());
            continue;
        }
        const std::int64_t size = top.writer->finish();
        levels.pop_back();
        if (levels.empty()) return size;
        // The sub-item's bytes are already in the stream, so the parent is only told their size.
        // With B inside A, B finishes first, A is told B's size, and then A finishes and its size
        // is returned.
        levels.back().writer->writeChildWith([size](ByteStream &, std::int64_t) { return size; });
    }
}

void TMapMenuItem::writeHead(ByteWriter &w) const
{
    w.writeInt32(reserved);
    w.writeText(Caption);
    w.writeText(ShortCut);
    w.writeText(Function);
    w.writeText(Name);
    w.writeByte(glyph_ ? 1 : 0);
    // x is the outer loop here as in glyphFromBytes; changing one of them alone would transpose
    // the picture.
    if (glyph_)
        for (int x = 0; x < GlyphSize; ++x)
            for (int y = 0; y < GlyphSize; ++y) w.writeUInt32(glyph_->Pixel(x, y));
}

namespace {

// Reads item chunks into lists, one level per open chunk. A level reads the items of one
// list from its reader: the caller's reader for the first list, an item's own chunk below.
class MenuTreeReader {
public:
    explicit MenuTreeReader(ByteStream &stream) : stream_(stream) {}

    // The item chunk at `position` into `item`: the position after it, 0 on failure.
    std::int64_t readItem(TMapMenuItem &item, std::int64_t position)
    {
        // The reader lives on the heap, so the address stored in the level stays valid when the
        // vector moves its levels.
        auto chunk = std::make_unique<ChunkReader>(stream_, position);
        ChunkReader &reader = *chunk;
        const std::int32_t count = item.readHead(reader);
        levels_.push_back({nullptr, std::move(chunk), &reader, &item.items(), count});
        readLevels();
        // readLevels leaves the first level on the stack, so its chunk can be finished here. Its
        // item belongs to the caller and is neither appended nor released.
        const std::int64_t next = levels_.back().chunk->finish();
        levels_.pop_back();
        return next;
    }

    // The count and the item chunks of `list`, at the cursor of `reader`.
    void readList(ByteReader &reader, MenuItemList &list)
    {
        std::int32_t count = 0;
        if (!reader.readCount(count, kMinChildChunk)) return;
        levels_.push_back({nullptr, nullptr, &reader, &list, count});
        readLevels();
        // There is no chunk to finish, since the reader is the caller's and the caller finishes
        // it.
        levels_.pop_back();
    }

private:
    struct Level {
        TMapMenuItem *item; // the item this level's chunk is read into; null for the first
        std::unique_ptr<ChunkReader> chunk; // null when the caller's reader is used
        ByteReader *reader;
        MenuItemList *list;
        std::int32_t itemsLeft;
    };

    // Reads until the first level's items are done. A child that fails (its frame, or not
    // ending inside its parent) is dropped and ends its list, as every list of the file.
    void readLevels()
    {
        // The caller has just pushed one level, so the loop is over when the stack is back at this
        // size and that level has no more to read.
        const size_t first = levels_.size();
        for (;;) {
            Level &top = levels_.back();
            if (top.itemsLeft > 0 && top.reader->ok()) {
                // Counted before the child is read, so a failed child is not tried again, and
                // before the push below, which may move top.
                --top.itemsLeft;
                // The level holds the new item's first reference until the item is appended or
                // released. The shared revision lets later edits of the item reach the document.
                auto *child = new TMapMenuItem({}, top.list->revision());
                auto chunk = std::make_unique<ChunkReader>(stream_, top.reader->position());
                ChunkReader &reader = *chunk;
                const std::int32_t count = child->readHead(reader);
                levels_.push_back({child, std::move(chunk), &reader, &child->items(), count});
                continue;
            }
            // Reached with nothing left, or with a remainder when the reader failed; the remainder
            // is passed on as unread items.
            top.reader->countUnread(chunktag::kindOf(chunktag::MenuItem), top.itemsLeft);
            if (levels_.size() == first) return;
            // The level is moved out before the pop, because its chunk and item are still needed
            // below.
            Level done = std::move(levels_.back());
            levels_.pop_back();
            const std::int64_t next = done.chunk->finish();
            done.chunk.reset(); // its bounds leave the stream before the parent reads on
            Level &parent = levels_.back();
            // The child has been read already, so the callback only reports where its chunk ended.
            // The child's reference then goes to exactly one place, the parent's list or Release.
            if (parent.reader->readChildWith([next](ByteStream &, std::int64_t) { return next; }))
                parent.list->Append(done.item);
            else
                done.item->Release();
        }
    }

    ByteStream &stream_;
    std::vector<Level> levels_;
};

} // namespace

void MenuItemList::Read(ByteReader &reader, ByteStream &stream)
{
    Clear();
    MenuTreeReader(stream).readList(reader, *this);
}

std::int64_t TMapMenuItem::ReadChunk(ByteStream &stream, std::int64_t position)
{
    return MenuTreeReader(stream).readItem(*this, position);
}

std::int32_t TMapMenuItem::readHead(ChunkReader &r)
{
    if (r.tag() != chunktag::MenuItem) return 0;
    std::uint8_t glyphFlag = 0;
    // Reading stops at the first failure. Texts read before it stay in the item, the old glyph and
    // sub-items are kept, and the result 0 means that no sub-items are read.
    if (!r.readInt32(reserved) || !ReadScriptText(r, Caption) || !ReadScriptText(r, ShortCut) ||
        !ReadScriptText(r, Function) || !ReadScriptText(r, Name) || !r.readByte(glyphFlag))
        return 0;
    glyph_.reset();
    // Only the lowest bit counts: a flag of 2 reads as no glyph, and no pixel bytes are taken from
    // the chunk.
    if (glyphFlag & 1) {
        std::string pixels;
        if (!r.readBytes(kGlyphBytes, pixels)) return 0;
        glyph_ = glyphFromBytes(pixels);
    }
    // Sub-items from before are dropped ahead of the count, so an item that is read again ends up
    // with those of the chunk only.
    items_.Clear();
    std::int32_t count = 0;
    return r.readCount(count, kMinChildChunk) ? count : 0;
}

void MenuItemList::ItemsMember(Invocation &call) const
{
    ReturnByIndexOrName(call, [this](std::string_view name) { return IndexOfName(name); },
                        [this](std::int64_t index) { return items_.at(index); });
}

void MenuItemList::InsertMember(Invocation &call)
{
    const std::int32_t index = call.intArg(0);
    if (index < 0 || index > items_.size()) return;
    // Scripts pass Name before Caption, but the constructor takes the caption, so argument 2 is
    // used ahead of argument 1.
    auto *item = new TMapMenuItem(call.textArg(2), revision_);
    item->Name = call.textArg(1);
    item->ShortCut = call.textArg(3);
    item->Function = call.textArg(4);
    // Goes straight to the inner list, which takes over the new item's first reference. The public
    // Insert would add a second one, and the item would never be freed.
    items_.insert(index, item);
    changed();
}

// ---- TMapMenuItem --------------------------------------------------------------------------

TMapMenuItem::TMapMenuItem(std::string caption, SharedRevision revision)
    : Caption(std::move(caption)), items_(std::move(revision))
{
}

void TMapMenuItem::set(std::string TMapMenuItem::*field, std::string_view text)
{
    // Storing the same text again is no change and leaves the revision alone.
    if (this->*field == text) return;
    this->*field = text;
    items_.changed();
}

TMapMenuItem::~TMapMenuItem()
{
    // Handles share this cell and can outlive the item. Clearing it makes their get() return null
    // instead of a dangling pointer.
    if (handleCell_) *handleCell_ = nullptr;
}

MenuItemHandle TMapMenuItem::handle()
{
    // One cell serves all handles of the item, so the destructor has a single place to clear.
    if (!handleCell_) handleCell_ = std::make_shared<TMapMenuItem *>(this);
    return MenuItemHandle(handleCell_);
}

bool TMapMenuItem::Insert(std::int64_t index, TMapMenuItem *item)
{
    // The search runs downwards from the item to be inserted. If A holds B and B holds C,
    // inserting A into C is refused because A's items reach C. A null item skips the search and is
    // refused by the list.
    if (item == this || (item && item->items_.Reaches(this))) return false;
    return items_.Insert(index, item);
}

void TMapMenuItem::LoadGlyph(const QString &fileName)
{
    const bool hadGlyph = glyph_ != nullptr;
    // A bitmap is needed to load into. The coloured placeholder never stays as the glyph: a
    // successful load replaces it and the other cases reset it.
    if (!glyph_) glyph_ = newGlyph();
    if (fileName.isEmpty() || !glyph_->LoadFromFile(fileName) || glyph_->Width() != GlyphSize ||
        glyph_->Height() != GlyphSize)
        glyph_.reset();
    // An item that had no glyph and gets none has not changed, so a failed load on it does not
    // raise the revision.
    if (hadGlyph || glyph_) items_.changed();
}

std::span<const Member<TMapMenuItem>> TMapMenuItem::members()
{
    // The Insert signature is an index and four texts, which MenuItemList::InsertMember reads as
    // arguments 0 to 4; the two have to stay in step.
    static const Member<TMapMenuItem> table[] = {
        {1, "Caption", MemberKind::GetPut, "s", &TMapMenuItem::CaptionMember},
        {2, "Count", MemberKind::Get, "", &TMapMenuItem::CountMember},
        {3, "Function", MemberKind::GetPut, "s", &TMapMenuItem::FunctionMember},
        {4, "Name", MemberKind::GetPut, "s", &TMapMenuItem::NameMember},
        {5, "ShortCut", MemberKind::GetPut, "s", &TMapMenuItem::ShortCutMember},
        {6, "Items", MemberKind::Get, "v", &TMapMenuItem::ItemsMember},
        {7, "Delete", MemberKind::Method, "i", &TMapMenuItem::DeleteMember},
        {8, "Insert", MemberKind::Method, "issss", &TMapMenuItem::InsertMember},
    };
    return table;
}

namespace {

// A text property: a put stores the value, a get returns it.
void textProperty(Invocation &call, TMapMenuItem &item, std::string TMapMenuItem::*field)
{
    // The put goes through set, so an edit by a script raises the revision like any other.
    if (call.isPut()) item.set(field, call.putText());
    else call.returnText(item.*field);
}

} // namespace

void TMapMenuItem::CaptionMember(Invocation &call) { textProperty(call, *this, &TMapMenuItem::Caption); }
void TMapMenuItem::CountMember(Invocation &call) { call.returnInt(get_Count()); }
void TMapMenuItem::FunctionMember(Invocation &call) { textProperty(call, *this, &TMapMenuItem::Function); }
void TMapMenuItem::NameMember(Invocation &call) { textProperty(call, *this, &TMapMenuItem::Name); }
void TMapMenuItem::ShortCutMember(Invocation &call) { textProperty(call, *this, &TMapMenuItem::ShortCut); }
void TMapMenuItem::DeleteMember(Invocation &call) { Delete(call.intArg(0)); }

// ---- TMapMenu ------------------------------------------------------------------------------

bool TMapMenu::IsValidItemName(std::string_view name) const
{
    return IsScriptIdentifier(name) && !items_.HasNameBelow(name);
}

std::int64_t TMapMenu::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Menu);
    w.writeText(name_);
    items_.Write(w);
    return w.finish();
}

std::int64_t TMapMenu::ReadChunk(ByteStream &stream, std::int64_t position)
{
    // Items go before the tag is checked, so a chunk with another tag leaves an empty menu under
    // its old name.
    items_.Clear();
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::Menu && ReadScriptText(r, name_)) items_.Read(r, stream);
    return r.finish();
}

std::span<const Member<TMapMenu>> TMapMenu::members()
{
    static const Member<TMapMenu> table[] = {
        {1, "Count", MemberKind::Get, "", &TMapMenu::CountMember},
        {2, "Items", MemberKind::Get, "v", &TMapMenu::ItemsMember},
        {3, "Name", MemberKind::Get, "", &TMapMenu::NameMember},
        {4, "Insert", MemberKind::Method, "issss", &TMapMenu::InsertMember},
        {5, "Delete", MemberKind::Method, "i", &TMapMenu::DeleteMember},
    };
    return table;
}

void TMapMenu::CountMember(Invocation &call) { call.returnInt(get_Count()); }
void TMapMenu::NameMember(Invocation &call) { call.returnText(name_); }
void TMapMenu::DeleteMember(Invocation &call) { Delete(call.intArg(0)); }

// ---- TMapMenus -----------------------------------------------------------------------------

int TMapMenus::Add()
{
    revision_->raise();
    return menus_.append(new TMapMenu(revision_));
}

void TMapMenus::Delete(std::int64_t index)
{
    if (!menus_.at(index)) return;
    menus_.remove(index);
    revision_->raise();
}

void TMapMenus::Clear()
{
    // Clearing an empty collection is no change.
    if (menus_.size() == 0) return;
    menus_.clear();
    revision_->raise();
}

void TMapMenus::TakeOver(TMapMenus &other)
{
    // Emptying this list first is what leaves the other one empty after the swap.
    Clear();
    menus_.swap(other.menus_);
    // Needed even after Clear, which raises nothing when this collection was already empty.
    revision_->raise();
}

int TMapMenus::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < menus_.size(); ++i)
        if (menus_.at(i)->get_Name() == name) return i;
    return -1;
}

bool TMapMenus::IsValidMenuName(std::string_view name) const
{
    return IsScriptIdentifier(name) && IndexOfName(name) < 0;
}

bool TMapMenus::IsValidItemName(std::string_view name) const
{
    // Menus and items share one set of names: menu names are ruled out first, then each menu
    // searches its whole tree. With no menus, being an identifier is enough.
    if (!IsValidMenuName(name)) return false;
    for (const TMapMenu *menu : menus_)
        if (!menu->IsValidItemName(name)) return false;
    return true;
}

std::int64_t TMapMenus::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Menus);
    w.writeInt32(menus_.size());
    for (const TMapMenu *menu : menus_) w.writeChild(*menu);
    return w.finish();
}

std::int64_t TMapMenus::ReadChunk(ByteStream &stream, std::int64_t position)
{
    Clear();
    ChunkReader r(stream, position);
    std::int32_t count = 0;
    if (r.tag() == chunktag::Menus && r.readCount(count, kMinChildChunk)) {
        // Each menu is made with this collection's revision, so later edits inside it raise the
        // same one. Its first reference passes from the ComPtr to the list.
        readCountedChildList(r, chunktag::kindOf(chunktag::Menu), count,
                             [this] { return ComPtr<TMapMenu>::adopt(new TMapMenu(revision_)); },
                             [this](ComPtr<TMapMenu> menu) { menus_.append(menu.detach()); });
    }
    return r.finish();
}

// The building members (SetMainMenu to ClearToolBar) are with the live menus they build,
// in ScriptMenuBuild.cpp.
std::span<const Member<TMapMenus>> TMapMenus::members()
{
    static const Member<TMapMenus> table[] = {
        {1, "Count", MemberKind::Get, "", &TMapMenus::CountMember},
        {2, "Menu", MemberKind::Get, "v", &TMapMenus::MenuMember},
        {3, "Add", MemberKind::Method, "s", &TMapMenus::AddMember},
        {4, "Delete", MemberKind::Method, "i", &TMapMenus::DeleteMember},
        {5, "SetMainMenu", MemberKind::Method, "s", &TMapMenus::SetMainMenuMember},
        {6, "SetPopUpMenu", MemberKind::Method, "s", &TMapMenus::SetPopUpMenuMember},
        {7, "PopUp", MemberKind::Method, "ii", &TMapMenus::PopUpMember},
        {8, "SetToolBar", MemberKind::Method, "si", &TMapMenus::SetToolBarMember},
        {9, "ClearToolBar", MemberKind::Method, "", &TMapMenus::ClearToolBarMember},
    };
    return table;
}

void TMapMenus::CountMember(Invocation &call) { call.returnInt(get_Count()); }

void TMapMenus::MenuMember(Invocation &call)
{
    ReturnByIndexOrName(call, [this](std::string_view name) { return IndexOfName(name); },
                        [this](std::int64_t index) { return menus_.at(index); });
}

void TMapMenus::AddMember(Invocation &call)
{
    const std::string &name = call.textArg(0);
    // The name is checked on this script path only; Add and set_Name accept whatever they are
    // given. A refused name creates no menu and answers -1.
    if (!IsValidMenuName(name)) {
        call.returnInt(-1);
        return;
    }
    const int index = Add();
    menus_.at(index)->set_Name(name);
    call.returnInt(index);
}

void TMapMenus::DeleteMember(Invocation &call) { Delete(call.intArg(0)); }
