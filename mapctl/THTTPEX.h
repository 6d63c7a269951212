// Fetches one "http:" document into its local copy. The transfer is bounded in size and
// time, and writes a temporary file beside the copy that replaces it only when the whole
// document arrived, so a failed fetch leaves the previous copy as it was. The call waits
// for the transfer, processing events but no user input.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The proxy for "http:" names; none when the host is empty. The password is never
// written anywhere.
struct ProxySettings {
    QString host;
    std::int32_t port = 0;
    QString user;
    QString password;
};

class THTTPEX {
public:
    static constexpr std::int64_t DefaultMaxBytes = 256 * 1024 * 1024;
    static constexpr int DefaultTimeoutMs = 30000;

    explicit THTTPEX(const ProxySettings &proxy);

    void SetFileName(const QString &target) { target_ = target; }
    const QString &FileName() const { return target_; }
    // Limits for the transfer; the timeout counts from the last data received.
    void setMaxBytes(std::int64_t bytes) { maxBytes_ = bytes; }
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

    // Progress: once before the request goes out, and after each piece of the document
    // with the bytes received so far and the document's length (0 while unknown).
    std::function<void()> OnAboutToSend;
    std::function<void(std::int64_t received, std::int64_t total)> OnPacketRecvd;

    // Fetches `url` into the target file; false with `error` saying why when the address is
    // not an http(s) one, the server answers anything but success, the document is too
    // large, the transfer stalls or the file cannot be written.
    bool Get(const QString &url, QString *error = nullptr);

private:
    ProxySettings proxy_;
    QString target_;
    std::int64_t maxBytes_ = DefaultMaxBytes;
    int timeoutMs_ = DefaultTimeoutMs;
};
