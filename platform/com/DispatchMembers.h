// What a script bridge may ask an object inside the process about one of its members: its kind
// and how many arguments its get or call takes, so that a property read is told from a call
// without a probe. Our script objects answer IID_IDispatchMembers in QueryInterface.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>

enum class MemberKind : std::uint8_t {
    Get,    // no argument, get flag
    Put,    // one argument (the new value), put flag
    GetPut, // get with no argument, or put with one
    Method, // the listed arguments, method flag
    Any,    // the listed number of arguments, flags not examined
};

// {3C8E5B21-6F0D-4A7E-9B52-0D41E7A9C6F3}. Answered without a reference and without an
// IUnknown part, so it is handed only to code inside this process.
extern const IID IID_IDispatchMembers;

class IDispatchMembers {
public:
    // The member behind `id`: its kind and the argument count of its get (or call) form;
    // false for an id the object does not list.
    virtual bool DescribeMember(DISPID id, MemberKind &kind, int &getArgCount) const = 0;
    // How the member behind `id` reads its arguments, one letter for each in script order (a
    // put's new value last; a get of a get-and-put member takes the leading letters):
    // 'i' integer, 'd' real, 'b' flag, 's' text, 'o' object, 'v' any value. Arguments past
    // the letters are any values. Null for an id the object does not list.
    virtual const char *ArgumentTypes(DISPID id) const = 0;
    // Objects that answer the same key give every name the same id and every id the same
    // description (the fixed member table of their class), so a bridge may look each name up
    // once for all of them; null when the object's names are its own.
    virtual const void *MemberTableKey() const = 0;

protected:
    ~IDispatchMembers() = default;
};

// The member descriptions of `object`; null when it offers none. Borrowed: valid while the
// caller holds `object`.
IDispatchMembers *DispatchMembersOf(IUnknown *object);
