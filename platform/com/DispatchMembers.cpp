#include "platform/com/DispatchMembers.h"

const IID IID_IDispatchMembers = {0x3C8E5B21, 0x6F0D, 0x4A7E, {0x9B, 0x52, 0x0D, 0x41, 0xE7, 0xA9, 0xC6, 0xF3}};

IDispatchMembers *DispatchMembersOf(IUnknown *object)
{
    void *members = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IDispatchMembers, &members))) return nullptr;
    return static_cast<IDispatchMembers *>(members);
}
