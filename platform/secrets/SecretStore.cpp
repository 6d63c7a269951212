/*
 * Carries out secret reads, writes and removals as QtKeychain jobs and turns each job's error into
 * an Answer. The store's methods build a job and pass it to run, which configures it, connects the
 * callback and starts it. WriteAndWait and RemoveAndWait go through wait, which turns the callback
 * into a return value by running a local event loop that also serves as the receiver.
 */
#include "platform/secrets/SecretStore.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace secrets {

namespace {

Answer answerOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return Answer::Done;
    case QKeychain::EntryNotFound: return Answer::NotFound;
    default: return Answer::Unavailable;
    }
}

// Starts a job that deletes itself once it has answered `receiver`.
template <class Job, class Answered>
void run(Job *job, const QString &key, QObject *receiver, Answered answered)
{
    // Never a file of the library's in place of the store.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(key);
    // Connected before start, so the answer cannot be missed. The cast holds because this job is
    // the connection's only sender; since the job deletes itself afterwards, the callback must not
    // keep the reference.
    QObject::connect(job, &QKeychain::Job::finished, receiver,
                     [answered = std::move(answered)](QKeychain::Job *finished) {
                         answered(*static_cast<Job *>(finished));
                     });
    job->start();
}

template <class Call>
Answer wait(Call call)
{
    QEventLoop loop;
    bool answered = false;
    Answer result = Answer::Unavailable;
    call(&loop, [&](Answer answer) {
        answered = true;
        result = answer;
        loop.quit();
    });
    // A store may answer inside call, before the loop runs. The quit would then have no effect on
    // a later exec, which would wait on, so the flag skips it. If the loop ends without an answer,
    // the result stays Unavailable.
    if (!answered) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

} // namespace

void KeychainStore::read(const QString &key, QObject *receiver, ReadDone done)
{
    run(new QKeychain::ReadPasswordJob(service_), key, receiver, [done = std::move(done)](QKeychain::ReadPasswordJob &job) {
        const Answer answer = answerOf(job.error());
        done(answer, answer == Answer::Done ? job.textData() : QString());
    });
}

void KeychainStore::write(const QString &key, const QString &secret, QObject *receiver, WriteDone done)
{
    auto *job = new QKeychain::WritePasswordJob(service_);
    job->setTextData(secret);
    run(job, key, receiver, [done = std::move(done)](QKeychain::WritePasswordJob &finished) {
        done(answerOf(finished.error()));
    });
}

void KeychainStore::remove(const QString &key, QObject *receiver, WriteDone done)
{
    run(new QKeychain::DeletePasswordJob(service_), key, receiver, [done = std::move(done)](QKeychain::DeletePasswordJob &job) {
        // Nothing to remove is what removing was for.
        const Answer answer = answerOf(job.error());
        done(answer == Answer::NotFound ? Answer::Done : answer);
    });
}

Answer WriteAndWait(SecretStore &store, const QString &key, const QString &secret)
{
    return wait([&](QObject *receiver, SecretStore::WriteDone done) { store.write(key, secret, receiver, std::move(done)); });
}

Answer RemoveAndWait(SecretStore &store, const QString &key)
{
    return wait([&](QObject *receiver, SecretStore::WriteDone done) { store.remove(key, receiver, std::move(done)); });
}

} // namespace secrets
