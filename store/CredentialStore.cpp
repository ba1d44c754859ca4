#include "CredentialStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString service = QStringLiteral("Orvanta");

// Starts the job and waits for its end, for `wait` at most; onFinished reads
// the job's outcome while it still exists. A job that does not end in time
// is left to run out on its own (it deletes itself when it finishes).
template <typename Finished>
bool runBounded(QKeychain::Job *job, std::chrono::milliseconds wait, Finished onFinished)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        onFinished();
        loop.quit();
    });
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

} // namespace

namespace CredentialStore {

std::optional<SecretKey> read(const QString &identifier, std::chrono::milliseconds wait)
{
    auto *job = new QKeychain::ReadPasswordJob(service, QCoreApplication::instance());
    job->setKey(identifier);
    std::optional<SecretKey> key;
    runBounded(job, wait, [&] {
        if (job->error() != QKeychain::NoError)
            return;
        QByteArray text = job->textData().toLatin1();
        key = SecretKey::fromText(text);
        wipe(text);
    });
    return key;
}

bool write(const QString &identifier, const SecretKey &key, std::chrono::milliseconds wait,
           QString &whyNot)
{
    auto *job = new QKeychain::WritePasswordJob(service, QCoreApplication::instance());
    job->setKey(identifier);
    QByteArray text = key.toText();
    job->setTextData(QString::fromLatin1(text));
    wipe(text);
    bool stored = false;
    const bool answered = runBounded(job, wait, [&] {
        stored = job->error() == QKeychain::NoError;
        if (!stored)
            whyNot = job->errorString();
    });
    if (!answered)
        whyNot = QStringLiteral("The credential store did not answer.");
    return stored;
}

} // namespace CredentialStore
