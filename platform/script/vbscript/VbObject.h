// Objects the interpreter makes itself (class instances, Err, RegExp and its matches) and
// the crossing between script values and VARIANTs. Our objects are IDispatch objects too,
// so a host can hold and call them; inside the engine they are called directly, by name.
#pragma once

#include "platform/script/vbscript/VbValue.h"

#include <memory>
#include <string>
#include <vector>

namespace vb {

class Interp;

// One argument of a call: a reference to the caller's variable (ByRef) or a value.
struct Arg {
    Value *ref = nullptr;
    Value temp;
    std::shared_ptr<Array> lock; // the array whose element `ref` points into

    Arg() = default;
    explicit Arg(Value v) : temp(std::move(v)) {}
    Arg(Arg &&o) noexcept : ref(o.ref), temp(std::move(o.temp)), lock(std::move(o.lock)) { o.ref = nullptr; }
    Arg &operator=(Arg &&) = delete;
    Arg(const Arg &) = delete;
    ~Arg()
    {
        if (lock) --lock->locks;
    }
    Value &get() { return ref ? *ref : temp; }
};
using Args = std::vector<Arg>;

// The link from our objects back to the interpreter that made them; cleared when it goes,
// so an object a host still holds never reaches a freed interpreter.
struct InterpLink {
    Interp *interp = nullptr;
};

class VbObject : public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override;
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR **names, UINT nameCount, LCID locale, DISPID *ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *excepInfo, UINT *argErr) override;

    virtual std::string className() const = 0;
    // Runs member `key` (lower case; "" is the default member) with DISPATCH_* `flags`;
    // `args` in script order, a put's value last; `result` null when no value is wanted.
    // Raises VbError.
    virtual void invoke(Interp &ip, const std::string &key, const std::string &name, WORD flags, Args &args,
                        Value *result) = 0;
    // The elements For Each visits; false when the object is no collection.
    virtual bool enumerate(std::vector<Value> &) { return false; }

    static VbObject *from(const Value &v);

protected:
    VbObject() = default;
    virtual ~VbObject() = default;
    // Called when the last reference goes; deletes the object.
    virtual void lastReleased() { delete this; }
    // The interpreter external calls run in; objects that need none return null.
    virtual Interp *interp() const { return nullptr; }

    std::int32_t refs_ = 1;

private:
    std::vector<std::string> dispatchNames_; // DISPID n is dispatchNames_[n - 1]
};

// True for a put or a put of a reference.
inline bool isPutCall(WORD flags)
{
    return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
}

// The result slot of a member that returns a value, or none.
inline void setResult(Value *result, Value v)
{
    if (result) *result = std::move(v);
}

// A VARIANT to a script value: texts from UTF-16 to Windows-1251; an object's reference moves
// into the value when `take` is set (a call's result), otherwise a new one is added.
Value fromVariant(VARIANT &v, bool take);
// A script value to a new, owning VARIANT; false (and VT_EMPTY) for arrays, which cross no boundary.
bool toVariant(const Value &v, VARIANT *out);

} // namespace vb
