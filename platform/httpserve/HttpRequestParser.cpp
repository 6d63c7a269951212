#include "platform/httpserve/HttpRequestParser.h"

#include <utility>

namespace {

// The characters of a method or a header name (RFC 9110 "tchar").
bool isTokenChar(char c)
{
    static constexpr QByteArrayView kMarks = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kMarks.contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty()) return false;
    for (char c : text)
        if (!isTokenChar(c)) return false;
    return true;
}

// A control character other than the tab never belongs in a head line.
bool hasControl(QByteArrayView line)
{
    for (char c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return true;
    return false;
}

} // namespace

HttpRequestParser::State HttpRequestParser::feed(QByteArrayView bytes)
{
    while (state_ == State::Reading && !bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView part = end < 0 ? bytes : bytes.first(end);
        bytes = end < 0 ? QByteArrayView() : bytes.sliced(end + 1);
        // Bounds first, before the line is kept any longer.
        const qsizetype lineLength = pending_.size() + part.size() + (end < 0 ? 0 : 1);
        if (!haveRequestLine_ && lineLength > kMaxRequestLine) return state_ = State::RequestLineTooLong;
        if (headBytes_ + lineLength > kMaxHead) return state_ = State::HeadTooLarge;
        pending_ += part;
        if (end < 0) break;
        headBytes_ += lineLength;
        if (pending_.endsWith('\r')) pending_.chop(1);
        const QByteArray line = std::exchange(pending_, QByteArray());
        state_ = readLine(line);
    }
    return state_;
}

HttpRequestParser::State HttpRequestParser::readLine(QByteArrayView line)
{
    if (hasControl(line)) return State::Malformed;
    if (!haveRequestLine_) {
        // Empty lines before a request are allowed (they count against the head's bound).
        if (line.isEmpty()) return State::Reading;
        haveRequestLine_ = true;
        return requestLine(line);
    }
    if (line.isEmpty()) return State::Complete;
    // A header: a name, a colon, a value. A line that continues the one before (it begins
    // with white space) is an obsolete form that is refused.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isToken(line.first(colon))) return State::Malformed;
    return State::Reading;
}

HttpRequestParser::State HttpRequestParser::requestLine(QByteArrayView line)
{
    const qsizetype first = line.indexOf(' ');
    const qsizetype last = line.lastIndexOf(' ');
    if (first <= 0 || last == first) return State::Malformed;
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, last - first - 1);
    const QByteArrayView version = line.sliced(last + 1);
    if (!isToken(method) || target.isEmpty() || target.contains(' ') || target.contains('\t')) return State::Malformed;
    if (version.size() != 8 || !version.startsWith("HTTP/1.") || version[7] < '0' || version[7] > '9')
        return State::Malformed;
    method_ = method.toByteArray();
    target_ = target.toByteArray();
    version_ = version.toByteArray();
    return State::Reading;
}
