// VBScript's RegExp class (New RegExp) with its Matches, Match and SubMatches objects,
// on Qt's regular expressions. Texts keep their positions: one Windows-1251 byte is one
// UTF-16 unit.
#include "platform/script/vbscript/VbBuiltins.h"

#include "platform/script/vbscript/VbInterpreter.h"
#include "platform/text/Cp1251.h"

#include <QRegularExpression>

namespace vb {
namespace {

// The cap counts only in Global mode. Reaching 262144 matches raises no error: Execute returns
// what it has gathered and Replace copies the rest of the text unchanged.
constexpr int kMaxMatches = 1 << 18; // Execute and Replace stop after this many

bool isPut(WORD flags) { return flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF); }

// An object passed as an argument is first reduced to its default value, then turned into text.
std::string argText(Interp &ip, Args &args, size_t i)
{
    return toString(ip.defaultValue(args[i].get()));
}

void expectArgs(const Args &args, size_t count, const std::string &name)
{
    if (args.size() != count) raise(ErrWrongArgs, name);
}

// A read-only list of values: Count, Item(i) (the default member) and For Each.
class ValueList : public VbObject {
public:
    explicit ValueList(std::vector<Value> items) : items_(std::move(items)) {}
    // The key is compared with lower-case names, so it must arrive in lower case; name is used
    // only in error reports. An empty key stands for the default member.
    void invoke(Interp &ip, const std::string &key, const std::string &name, WORD flags, Args &args,
                Value *result) override
    {
        if (isPut(flags)) raise(ErrIllegalAssignment, name);
        if (key == "count" || key == "length") {
            setResult(result, Value::lng(std::int32_t(items_.size())));
        } else if (key.empty() || key == "item") {
            expectArgs(args, 1, name);
            const std::int32_t i = toLong(ip.defaultValue(args[0].get()));
            // Indexes start at 0: a list of three items accepts 0 to 2. The sign is tested first
            // because a negative number cast to size_t would become a huge one.
            if (i < 0 || size_t(i) >= items_.size()) raise(ErrInvalidCall);
            setResult(result, items_[size_t(i)]);
        } else {
            raise(ErrNoMember, name);
        }
    }
    bool enumerate(std::vector<Value> &out) override
    {
        // The caller gets its own copy of the values, replacing whatever out held.
        out = items_;
        return true;
    }

private:
    std::vector<Value> items_;
};

class SubMatches final : public ValueList {
public:
    using ValueList::ValueList;
    std::string className() const override { return "ISubMatches"; }
};

class Matches final : public ValueList {
public:
    using ValueList::ValueList;
    std::string className() const override { return "IMatchCollection2"; }
};

// A match keeps its own copies of the text and groups, so it stays valid after the RegExp changes
// its pattern or runs again.
class Match final : public VbObject {
public:
    Match(std::string value, std::int32_t index, std::vector<Value> groups)
        : value_(std::move(value)), index_(index), groups_(std::move(groups))
    {
    }
    std::string className() const override { return "IMatch2"; }
    void invoke(Interp &ip, const std::string &key, const std::string &name, WORD flags, Args &args,
                Value *result) override
    {
        if (isPut(flags)) raise(ErrIllegalAssignment, name);
        // This must come before the check that forbids arguments, since SubMatches is the one
        // member that takes them. Each read builds a new list from groups_.
        if (key == "submatches") {
            const Value list = Value::object(ComPtr<IDispatch>::adopt(new SubMatches(groups_)));
            setResult(result, args.empty() ? list : ip.applyArguments(list, flags, args, name)); // m.SubMatches(0)
            return;
        }
        if (!args.empty()) raise(ErrWrongArgs, name);
        if (key.empty() || key == "value") setResult(result, Value::string(value_));
        else if (key == "firstindex") setResult(result, Value::lng(index_));
        else if (key == "length") setResult(result, Value::lng(std::int32_t(value_.size())));
        else raise(ErrNoMember, name);
    }

private:
    std::string value_;
    std::int32_t index_;
    std::vector<Value> groups_;
};

// Setting a property only stores it; the pattern is compiled on the next Test, Execute or Replace.
// Execute and Replace both walk the text through forEachMatch, while Test makes a single match
// from the start and ignores Global.
class RegExp final : public VbObject {
public:
    std::string className() const override { return "IRegExp2"; }

    void invoke(Interp &ip, const std::string &key, const std::string &name, WORD flags, Args &args,
                Value *result) override
    {
        if (key == "pattern") return property(ip, flags, args, result, [&](const Value *v) {
            if (v) pattern_ = toString(*v);
            return Value::string(pattern_);
        });
        if (key == "ignorecase") return flag(ip, flags, args, result, ignoreCase_);
        if (key == "global") return flag(ip, flags, args, result, global_);
        if (key == "multiline") return flag(ip, flags, args, result, multiline_);
        if (key == "test") {
            expectArgs(args, 1, name);
            const QString subject = cp1251::toQString(argText(ip, args, 0));
            setResult(result, Value::boolean(compiled().match(subject).hasMatch()));
            return;
        }
        if (key == "execute") {
            expectArgs(args, 1, name);
            setResult(result, execute(ip, argText(ip, args, 0)));
            return;
        }
        if (key == "replace") {
            expectArgs(args, 2, name);
            setResult(result, Value::string(replace(ip, argText(ip, args, 0), argText(ip, args, 1))));
            return;
        }
        raise(ErrNoMember, name);
    }

private:
    template <class F>
    void property(Interp &ip, WORD flags, Args &args, Value *result, F access)
    {
        // A write hands access a pointer to the new value and leaves result alone; a read passes
        // null, and access returns the current value.
        if (isPut(flags)) {
            if (args.size() != 1) raise(ErrWrongArgs);
            const Value v = ip.defaultValue(args[0].get());
            access(&v);
            return;
        }
        setResult(result, access(nullptr));
    }

    void flag(Interp &ip, WORD flags, Args &args, Value *result, bool &field)
    {
        property(ip, flags, args, result, [&](const Value *v) {
            if (v) field = toBool(*v);
            return Value::boolean(field);
        });
    }

    // The compiled expression is reused until the pattern or options differ from those it was
    // built with. Validity is tested on every call, so a bad pattern raises an error at each use,
    // not when it is assigned. The returned reference points to regex_, which a later rebuild
    // overwrites.
    const QRegularExpression &compiled()
    {
        QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
        if (ignoreCase_) options |= QRegularExpression::CaseInsensitiveOption;
        if (multiline_) options |= QRegularExpression::MultilineOption;
        const QString pattern = cp1251::toQString(pattern_);
        if (regex_.pattern() != pattern || regex_.patternOptions() != options || !compiledOnce_) {
            regex_ = QRegularExpression(pattern, options);
            compiledOnce_ = true;
        }
        if (!regex_.isValid()) raise(ErrRegExpSyntax);
        return regex_;
    }

    // Each match in turn (only the first unless Global); an empty match moves on by one.
    template <class F>
    void forEachMatch(Interp &ip, const QString &subject, F visit)
    {
        const QRegularExpression &re = compiled();
        qsizetype offset = 0;
        int count = 0;
        // The end position itself is tried, because an empty match can sit there: x* on "ab"
        // matches at 0, 1 and 2, and offset 3 ends the loop.
        while (offset <= subject.size()) {
            ip.step();
            // The whole subject is passed with an offset, not a cut-off tail, so ^ and lookbehind
            // still see the earlier text and positions count from its start.
            const QRegularExpressionMatch m = re.match(subject, offset);
            if (!m.hasMatch()) break;
            visit(m);
            if (!global_ || ++count >= kMaxMatches) break;
            // Without the extra step an empty match would be found again at the same offset until
            // the cap.
            offset = m.capturedEnd() > m.capturedStart() ? m.capturedEnd() : m.capturedEnd() + 1;
        }
    }

    static std::vector<Value> groupsOf(const QRegularExpressionMatch &m)
    {
        std::vector<Value> groups;
        // lastCapturedIndex stops at the last group that took part, so captureCount is needed to
        // keep a place for later ones. For (a)|(b) on "a" they are 1 and 2, giving two entries.
        for (int g = 1; g <= m.lastCapturedIndex() || g <= m.regularExpression().captureCount(); ++g) {
            // A group that took no part starts at -1 and becomes a default Value; one that matched
            // nothing at a real position becomes an empty string.
            if (m.capturedStart(g) < 0) groups.emplace_back();
            else groups.push_back(Value::string(cp1251::fromQString(m.captured(g))));
        }
        return groups;
    }

    Value execute(Interp &ip, const std::string &text)
    {
        const QString subject = cp1251::toQString(text);
        std::vector<Value> items;
        forEachMatch(ip, subject, [&](const QRegularExpressionMatch &m) {
            items.push_back(Value::object(ComPtr<IDispatch>::adopt(
                new Match(cp1251::fromQString(m.captured(0)), std::int32_t(m.capturedStart()), groupsOf(m)))));
        });
        // With no match this is an empty list whose Count is 0, not an error.
        return Value::object(ComPtr<IDispatch>::adopt(new Matches(std::move(items))));
    }

    // The replacement text with $1..$99, $&, $`, $' and $$ filled in.
    static std::string expand(const std::string &with, const QRegularExpressionMatch &m, const std::string &text)
    {
        std::string out;
        const int groups = m.regularExpression().captureCount();
        for (size_t i = 0; i < with.size(); ++i) {
            const char c = with[i];
            // A $ at the very end has nothing to select and stays as it is.
            if (c != '$' || i + 1 >= with.size()) {
                out += c;
                continue;
            }
            const char n = with[i + 1];
            if (n == '$') { out += '$'; ++i; continue; }
            if (n == '&') { out += cp1251::fromQString(m.captured(0)); ++i; continue; }
            // Match positions can index the byte text directly because each byte became one UTF-16
            // unit.
            if (n == '`') { out += text.substr(0, size_t(m.capturedStart())); ++i; continue; }
            if (n == '\'') { out += text.substr(size_t(m.capturedEnd())); ++i; continue; }
            if (n >= '0' && n <= '9') {
                int g = n - '0';
                size_t used = 1;
                // The second digit is taken only if that group exists. With 3 groups, $12 is group
                // 1 followed by "2"; with 12 groups it is group 12. $01 gives group 1.
                if (i + 2 < with.size() && with[i + 2] >= '0' && with[i + 2] <= '9' && g * 10 + (with[i + 2] - '0') <= groups) {
                    g = g * 10 + (with[i + 2] - '0');
                    used = 2;
                }
                if (g >= 1 && g <= groups) {
                    out += cp1251::fromQString(m.captured(g));
                    i += used;
                    continue;
                }
            }
            // $0, a group number beyond the pattern's and any other unknown pair land here: the $
            // is kept and the next character is handled on the next turn.
            out += c;
        }
        return out;
    }

    std::string replace(Interp &ip, const std::string &text, const std::string &with)
    {
        const QString subject = cp1251::toQString(text);
        std::string out;
        size_t last = 0;
        forEachMatch(ip, subject, [&](const QRegularExpressionMatch &m) {
            // Copies the text between the previous match and this one. Replacing X by "-" in
            // "aXbX" with Global set adds "a-" (last becomes 2), then "b-" (last becomes 4). The
            // subtraction relies on no match starting before last.
            out.append(text, last, size_t(m.capturedStart()) - last);
            out += expand(with, m, text);
            last = size_t(m.capturedEnd());
            // Tested after each match, so a growing result stops early instead of after the whole
            // walk.
            if (out.size() > kMaxStringLength) raise(ErrOutOfStringSpace);
        });
        // Adds what follows the last match: the whole text if nothing matched, nothing if last is
        // already at the end.
        out.append(text, last, std::string::npos);
        return out;
    }

    std::string pattern_;
    bool ignoreCase_ = false, global_ = false, multiline_ = false;
    QRegularExpression regex_;
    // Makes the first use build regex_ even when the pattern and options equal those of a default
    // one.
    bool compiledOnce_ = false;
};

} // namespace

// The class is local to this file, so other code gets its objects here, each with an empty pattern
// and all flags off.
ComPtr<IDispatch> makeRegExp()
{
    return ComPtr<IDispatch>::adopt(new RegExp);
}

} // namespace vb
