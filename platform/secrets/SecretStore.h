// The desktop's secret store, where the program keeps the current user's passwords: the
// Secret Service of the desktop session (through QtKeychain), never a file of the program's
// and never in clear. Every call answers once, later, on the UI thread; an answer whose
// receiver is gone by then is dropped.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace secrets {

enum class Answer {
    Done,
    NotFound,    // the store answered and holds nothing under the key
    Unavailable, // no store answered, or it refused
};

class SecretStore {
public:
    using ReadDone = std::function<void(Answer answer, const QString &secret)>;
    using WriteDone = std::function<void(Answer answer)>;

    virtual ~SecretStore() = default;
    virtual void read(const QString &key, QObject *receiver, ReadDone done) = 0;
    virtual void write(const QString &key, const QString &secret, QObject *receiver, WriteDone done) = 0;
    virtual void remove(const QString &key, QObject *receiver, WriteDone done) = 0;
};

// The session's Secret Service, the secrets filed under `service`.
class KeychainStore final : public SecretStore {
public:
    explicit KeychainStore(QString service) : service_(std::move(service)) {}

    void read(const QString &key, QObject *receiver, ReadDone done) override;
    void write(const QString &key, const QString &secret, QObject *receiver, WriteDone done) override;
    void remove(const QString &key, QObject *receiver, WriteDone done) override;

private:
    QString service_;
};

// Writes or removes and waits for the answer, processing events but no user input (for the
// settings saved while the program closes).
Answer WriteAndWait(SecretStore &store, const QString &key, const QString &secret);
Answer RemoveAndWait(SecretStore &store, const QString &key);

} // namespace secrets
