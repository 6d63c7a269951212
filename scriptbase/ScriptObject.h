// The base of every script-visible object: a reference-counted IDispatch that resolves
// member names against a fixed table and runs members by the common Invoke conventions.
//
// A class states its members once, as data:
//
//     class TThing : public ScriptClass<TThing> {
//     public:
//         static std::span<const Member<TThing>> members();
//         static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;
//     private:
//         void Count(Invocation &call) { call.returnInt(count_); }
//     };
//     std::span<const Member<TThing>> TThing::members() {
//         static const Member<TThing> table[] = {
//             {1, "Count", MemberKind::Get, "", &TThing::Count},
//         };
//         return table;
//     }
//
// and the base checks flags and counts, converts the arguments and fills the result.
#pragma once

#include "platform/com/Com.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchMembers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Thrown by a member to end the call with a script error whose description is the text
// (cp1251): the script's error handling sees it as the member's exception.
class ScriptFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a dispatch id outside the table yields: VT_NULL or the integer 0.
enum class UnknownIdResult : std::uint8_t { Null, Zero };

// Argument conversions, one letter per script argument, in script order:
//   i  32-bit integer (VariantToInt)      d  real (VariantToDouble)
//   b  flag (VariantToBool)               s  text (must be VT_BSTR)
//   o  object (must be VT_DISPATCH)       v  the VARIANT as given (the handler decides)
// For Put and GetPut the letters describe the put: the last letter is the new value;
// a get of a GetPut member takes the letters before it.
struct MemberInfo {
    DISPID id = DISPID_UNKNOWN;
    const char *name = "";
    MemberKind kind = MemberKind::Get;
    const char *args = "";

    // The argument count a call must have: `asPut` chooses the put form of a GetPut member.
    int argCount(bool asPut = false) const;
};

template <class T>
struct Member {
    DISPID id;
    const char *name;
    MemberKind kind;
    const char *args;
    void (T::*handler)(class Invocation &);

    MemberInfo info() const { return {id, name, kind, args}; }
};

// A value of a multi-value result or of a converted argument.
using ScriptValue = std::variant<std::int32_t, double, bool, std::string, ComPtr<IDispatch>>;
void VariantFromValue(VARIANT *v, const ScriptValue &value);

struct ResultField {
    const char *name;
    ScriptValue value;
};

// One call of a member: its converted arguments and its result.
class Invocation {
public:
    Invocation(const MemberInfo &member, DISPPARAMS *params, VARIANT *result, bool isPut);
    Invocation(const Invocation &) = delete;
    Invocation &operator=(const Invocation &) = delete;

    bool isPut() const { return isPut_; }
    int argCount() const { return int(args_.size()); }
    bool wantsResult() const { return result_ != nullptr; }

    // Converted argument `n` in script order (0 is the first script argument; for a put
    // the new value is the last one, also reachable as putValue...()).
    std::int32_t intArg(int n) const;
    double doubleArg(int n) const;
    bool boolArg(int n) const;
    const std::string &textArg(int n) const;
    IDispatch *objectArg(int n) const; // borrowed; may be null
    const VARIANT &variantArg(int n) const;
    std::int32_t putInt() const { return intArg(argCount() - 1); }
    double putDouble() const { return doubleArg(argCount() - 1); }
    bool putBool() const { return boolArg(argCount() - 1); }
    const std::string &putText() const { return textArg(argCount() - 1); }

    void returnInt(std::int32_t value);
    void returnDouble(double value);
    void returnBool(bool value);
    void returnText(std::string_view text);
    void returnNull();
    // VT_EMPTY: what a member answers when it leaves the result as it was before the call.
    void returnEmpty();
    // An object made for the call: its first reference passes to the caller.
    void returnNew(IDispatch *object);
    // An object that something else keeps: the caller gets a new reference (null gives null).
    void returnChild(IDispatch *child);
    // A copy of a stored VARIANT.
    void returnCopy(const VARIANT &value);
    // A multi-value result: each value is written back into the caller's argument that
    // names it (the first value into script argument `firstArg`, the next into the one after
    // it, as far as there are arguments), and the result becomes a record of the fields.
    void returnFields(std::initializer_list<ResultField> fields, int firstArg = 0);

    // Ends the call with an error code instead of S_OK (the result is left null). For
    // DISP_E_BADPARAMCOUNT and DISP_E_TYPEMISMATCH the argument-error index receives the
    // argument count, as for the checks the base makes itself.
    void fail(HRESULT hr);
    HRESULT status() const { return status_; }

    // Converts the arguments by the member's letters; false on the first that does not.
    bool convertArguments();

private:
    const VARIANT &raw(int n) const; // script order
    using Arg = std::variant<std::monostate, std::int32_t, double, bool, std::string, IDispatch *>;
    // Argument `n`; throws std::out_of_range past the arguments.
    const Arg &arg(int n) const;

    const MemberInfo &member_;
    DISPPARAMS *params_;
    VARIANT *result_;
    bool isPut_;
    // Most calls have few arguments: they stay in the call, with no allocation.
    std::array<Arg, 4> fewArgs_;
    std::vector<Arg> manyArgs_;
    std::span<Arg> args_;
    HRESULT status_ = S_OK;
};

// Also answers IDispatchMembers from its member table, for the script bridges.
class ScriptObject : public IDispatch, public IDispatchMembers {
public:
    ScriptObject() = default;
    ScriptObject(const ScriptObject &) = delete;
    ScriptObject &operator=(const ScriptObject &) = delete;

    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override;
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR **names, UINT nameCount, LCID locale,
                          DISPID *ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params,
                   VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr) override;

    std::int32_t refCount() const { return refCount_; }

    // The member behind a dispatch id, for code inside the process (the script bridges
    // decide get versus call from it); none for ids outside the table.
    virtual std::optional<MemberInfo> describeMember(DISPID id) const;
    bool DescribeMember(DISPID id, MemberKind &kind, int &getArgCount) const final;
    const char *ArgumentTypes(DISPID id) const final;
    // None: an object that resolves names itself has names of its own (see ScriptClass).
    const void *MemberTableKey() const override { return nullptr; }
    // The id of a name (cp1251, exact), DISPID_UNKNOWN when none.
    virtual DISPID lookupName(std::string_view name) const = 0;

    // The script object behind `object` when it is one of ours; borrowed, valid while the
    // caller holds `object`.
    static ScriptObject *fromDispatch(IUnknown *object);

protected:
    virtual ~ScriptObject() = default;

    // Runs a member after the name lookup. The default runs nothing (see ScriptClass).
    virtual HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                                 UINT *argErr) = 0;
    // A further interface the class answers (and how it counts); null when none.
    virtual void *extraInterface(REFIID) { return nullptr; }

    // The common Invoke steps for one member of a table: count and flag check, argument
    // conversion, the handler, the result.
    static HRESULT invokeTableMember(const MemberInfo &member, WORD flags, DISPPARAMS *params,
                                     VARIANT *result, UINT *argErr,
                                     const std::function<void(Invocation &)> &handler);
    static void unknownIdResult(UnknownIdResult kind, VARIANT *result);

private:
    std::int32_t refCount_ = 1;
};

// A script object whose members are the table `T::members()`.
// Its names and their descriptions are the table's alone (the lookups are final), so every
// object of the class shares one member table key.
template <class T>
class ScriptClass : public ScriptObject {
public:
    DISPID lookupName(std::string_view name) const final
    {
        for (const auto &m : T::members())
            if (name == m.name) return m.id;
        return DISPID_UNKNOWN;
    }

    std::optional<MemberInfo> describeMember(DISPID id) const final
    {
        if (const Member<T> *m = find(id)) return m->info();
        return std::nullopt;
    }

    const void *MemberTableKey() const final { return T::members().data(); }

protected:
    HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                         UINT *argErr) override
    {
        const Member<T> *m = find(id);
        if (!m) {
            unknownIdResult(T::kUnknownId, result);
            return S_OK;
        }
        const MemberInfo info = m->info();
        return invokeTableMember(info, flags, params, result, argErr, [this, m](Invocation &call) {
            (static_cast<T *>(this)->*(m->handler))(call);
        });
    }

private:
    static const Member<T> *find(DISPID id)
    {
        for (const auto &m : T::members())
            if (m.id == id) return &m;
        return nullptr;
    }
};

// A weak pointer from a child to the parent that keeps it: the parent clears it when it
// lets the child go, so a detached child never touches a freed parent.
template <class Parent>
class ParentPointer {
public:
    Parent *get() const { return parent_; }
    void attach(Parent *parent) { parent_ = parent; }
    void detach() { parent_ = nullptr; }
    explicit operator bool() const { return parent_ != nullptr; }

private:
    Parent *parent_ = nullptr;
};

// The elements of a collection, one counted reference each. An element leaves through
// remove() or the list's destruction: it is detached (T::detach()) and released, so a script
// that still holds it keeps a live, detached object.
template <class T>
class OwnedList {
public:
    OwnedList() = default;
    OwnedList(const OwnedList &) = delete;
    OwnedList &operator=(const OwnedList &) = delete;
    ~OwnedList() { clear(); }

    int size() const { return int(items_.size()); }
    bool empty() const { return items_.empty(); }
    // Null for an index out of range.
    T *at(std::int64_t index) const
    {
        return index >= 0 && index < std::int64_t(items_.size()) ? items_[size_t(index)] : nullptr;
    }
    int indexOf(const T *item) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == item) return int(i);
        return -1;
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Takes over the caller's reference to `item`.
    void append(T *item) { items_.push_back(item); }
    // Appends the elements that fill(slots) puts into a span of `count` empty slots, in
    // slot order, with one allocation; slots left empty are dropped. When fill throws, the
    // elements it put there are let go.
    template <class Fill>
    void appendFilled(size_t count, Fill &&fill)
    {
        const size_t old = items_.size();
        items_.resize(old + count, nullptr);
        try {
            fill(std::span<T *>(items_.data() + old, count));
        } catch (...) {
            for (size_t i = old; i < items_.size(); ++i) {
                if (!items_[i]) continue;
                items_[i]->detach();
                items_[i]->Release();
            }
            items_.resize(old);
            throw;
        }
        items_.erase(std::remove(items_.begin() + std::ptrdiff_t(old), items_.end(), nullptr), items_.end());
    }
    // Inserts at `index`, clamped to 0..size().
    void insert(std::int64_t index, T *item)
    {
        index = std::clamp<std::int64_t>(index, 0, std::int64_t(items_.size()));
        items_.insert(items_.begin() + index, item);
    }
    // False for an index out of range.
    bool remove(std::int64_t index)
    {
        T *item = at(index);
        if (!item) return false;
        items_.erase(items_.begin() + index);
        item->detach();
        item->Release();
        return true;
    }
    // Moves the element at `from` to position `to`; false when either is out of range.
    bool move(std::int64_t from, std::int64_t to)
    {
        if (!at(from) || !at(to)) return false;
        T *item = items_[size_t(from)];
        items_.erase(items_.begin() + from);
        items_.insert(items_.begin() + to, item);
        return true;
    }
    void clear()
    {
        std::vector<T *> old;
        old.swap(items_);
        for (T *item : old) {
            item->detach();
            item->Release();
        }
    }
    // Empties the list and hands the caller its references, for a caller that lets every
    // element go in one pass of its own (detach() and Release() each).
    std::vector<T *> takeAll() { return std::exchange(items_, {}); }
    // Exchanges the elements of the two lists, without allocating.
    void swap(OwnedList &other) noexcept { items_.swap(other.items_); }

private:
    std::vector<T *> items_;
};
