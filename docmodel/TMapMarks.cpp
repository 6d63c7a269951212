/*
 * Keeps an ordered list of marks that all take their property definitions from one
 * reference-counted schema object. newMark hands that schema to each mark, so an entry added later
 * also has to be filled in on the marks already present, as AddParam does. Edits of the list end
 * in changed(), which passes the news on through the schema, while ReadChunk appends marks without
 * that call. The script members at the end are thin wrappers over the C++ methods.
 */
#include "docmodel/TMapMarks.h"

#include "docmodel/Chunk.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"

#include <string>

TMapMarks::TMapMarks() : schema_(new TParams)
{
    EnsureDefaultParams();
}

TMapMarks::~TMapMarks()
{
    // The marks go while this collection still holds its reference on the schema, so their release
    // runs with the schema alive.
    marks_.clear();
    schema_->Release();
}

bool TMapMarks::releasesAlone() const
{
    if (refCount() != 1 || schema_->refCount() != 1) return false;
    for (const TMapMark *mark : marks_)
        if (mark->refCount() != 1 || mark->values()->refCount() != 1) return false;
    return true;
}

TMapMark *TMapMarks::newMark() const
{
    return new TMapMark(schema_);
}

int TMapMarks::Add()
{
    marks_.append(newMark());
    changed();
    return marks_.size() - 1;
}

int TMapMarks::Insert(std::int64_t index)
{
    // The range is checked before newMark, so a refused index allocates nothing.
    if (index < 0 || index > marks_.size()) return -1;
    marks_.insert(index, newMark());
    changed();
    return int(index);
}

void TMapMarks::Delete(std::int64_t index)
{
    if (marks_.remove(index)) changed();
}

void TMapMarks::MoveDown(std::int64_t index)
{
    // With an empty list the limit is -1 and index 0 is refused; with three marks the last index
    // accepted is 1, which moves to 2.
    if (index < 0 || index >= std::int64_t(marks_.size()) - 1) return;
    marks_.move(index, index + 1);
    changed();
}

void TMapMarks::MoveUp(std::int64_t index)
{
    if (index < 1 || index >= marks_.size()) return;
    marks_.move(index, index - 1);
    changed();
}

void TMapMarks::changed()
{
    schema_->changed();
}

int TMapMarks::FindByGUID(std::string_view guid) const
{
    for (int i = 0; i < marks_.size(); ++i) {
        const TObjectParam *values = marks_.at(i)->values();
        // HasValue is asked first, so a mark without a GUID value is passed over even when the
        // text searched for is empty.
        if (values->HasValue(kGuid) && values->GetValue(kGuid) == guid) return i;
    }
    return -1;
}

void TMapMarks::EnsureDefaultParams()
{
    static constexpr struct {
        std::int32_t id;
        const char *name;
    } fixed[] = {{kMarkKey, "MarkKey"}, {kMarkName, "MarkName"}, {kCaption, "Caption"}};
    // Only missing IDs are added, so entries read from a chunk stay as they were. Existing marks
    // get no values here; both calls in this code come while the list is empty.
    for (const auto &entry : fixed)
        if (!schema_->Find(entry.id)) schema_->Add(entry.id, entry.name, ptString, "");
}

void TMapMarks::AddParam(std::int32_t id, std::string_view name, std::int32_t type)
{
    // An ID already present wins, even when the name or type given here differs.
    if (schema_->Find(id)) return;
    schema_->Add(id, name, type, "");
    for (TMapMark *mark : marks_) mark->EnsureParamValues();
}

void TMapMarks::nameUnnamedMarks()
{
    for (int i = 0; i < marks_.size(); ++i) {
        TObjectParam *values = marks_.at(i)->values();
        // The number is the zero-based position: an unnamed third mark becomes Mark_2.
        if (values->GetValue(kMarkName).empty())
            values->SetValue(kMarkName, "Mark_" + std::to_string(i));
    }
}

// ---- Chunk -----------------------------------------------------------------------------

std::int64_t TMapMarks::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Marks);
    // The schema goes first because ReadChunk needs it before it makes the marks.
    w.writeChild(*schema_);
    for (const TMapMark *mark : marks_) w.writeChild(*mark);
    return w.finish();
}

// The current collection carries its schema; the older one holds only the marks and keeps
// the collection's schema.
std::int64_t TMapMarks::ReadChunk(ByteStream &stream, std::int64_t position)
{
    // The marks are dropped before the tag is checked, so a chunk with another tag leaves the
    // collection empty with its schema unchanged.
    marks_.clear();
    ChunkReader r(stream, position);
    if (r.tag() != chunktag::Marks && r.tag() != chunktag::MarksV1) return r.finish();
    if (r.tag() == chunktag::Marks) r.readChild(*schema_);
    EnsureDefaultParams();
    readChildList(r, [this] { return ComPtr<TMapMark>::adopt(newMark()); },
                  [this](ComPtr<TMapMark> mark) { marks_.append(mark.detach()); });
    nameUnnamedMarks();
    return r.finish();
}

// ---- Script members --------------------------------------------------------------------

std::span<const Member<TMapMarks>> TMapMarks::members()
{
    static const Member<TMapMarks> table[] = {
        {1, "Count", MemberKind::Get, "", &TMapMarks::Count},
        {2, "Items", MemberKind::Get, "i", &TMapMarks::Items},
        {3, "Add", MemberKind::Method, "", &TMapMarks::AddMember},
        {4, "Delete", MemberKind::Method, "i", &TMapMarks::DeleteMember},
        {5, "Insert", MemberKind::Method, "i", &TMapMarks::InsertMember},
    };
    return table;
}

void TMapMarks::Count(Invocation &call)
{
    call.returnInt(get_Count());
}

void TMapMarks::Items(Invocation &call)
{
    call.returnChild(get_Items(call.intArg(0)));
}

void TMapMarks::AddMember(Invocation &call)
{
    call.returnInt(Add());
}

void TMapMarks::DeleteMember(Invocation &call)
{
    Delete(call.intArg(0));
}

// The index is not returned to scripts.
void TMapMarks::InsertMember(Invocation &call)
{
    Insert(call.intArg(0));
}
