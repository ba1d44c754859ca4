/*
 * Runs each request as a QtKeychain job and turns the job's result into the answer's terms, where
 * an empty reason means success or, for a read, that no key is there. The key travels as Latin-1
 * text, and the byte arrays that held it are wiped after use.
 */
#include "store/CredentialStore.h"

#include <QCoreApplication>

#include <qt6keychain/keychain.h>

#include <utility>

namespace {

const QString service = QStringLiteral("Orvanta");

// The job belongs to the application, not to the receiver: the store's library
// holds on to it until the store answers, so it must outlive a receiver that
// goes first. It deletes itself once it has answered.
template <class Job> Job *newJob(const QString &identifier)
{
    auto *job = new Job(service, QCoreApplication::instance());
    job->setKey(identifier);
    return job;
}

QString whyNot(const QKeychain::Job &job)
{
    // Never empty, since callers take an empty reason to mean that nothing went wrong.
    return job.errorString().isEmpty() ? QStringLiteral("The credential store gave no reason.")
                                       : job.errorString();
}

} // namespace

namespace CredentialStore {

void read(const QString &identifier, QObject *receiver, ReadAnswer answer)
{
    auto *job = newJob<QKeychain::ReadPasswordJob>(identifier);
    QObject::connect(job, &QKeychain::Job::finished, receiver, [job, answer] {
        // A missing entry is an ordinary result, told apart from a failure by its empty reason.
        if (job->error() == QKeychain::EntryNotFound)
            return answer(std::nullopt, QString());
        if (job->error() != QKeychain::NoError)
            return answer(std::nullopt, whyNot(*job));
        QByteArray text = job->textData().toLatin1();
        std::optional<SecretKey> key = SecretKey::fromText(text);
        wipe(text);
        // An entry that does not parse gets a reason of its own, so it is not mistaken for a
        // missing one.
        const QString damaged =
            key ? QString() : QStringLiteral("The credential store's entry holds no key.");
        answer(std::move(key), damaged);
    });
    job->start();
}

void write(const QString &identifier, const SecretKey &key, QObject *receiver, WriteAnswer answer)
{
    auto *job = newJob<QKeychain::WritePasswordJob>(identifier);
    QByteArray text = key.toText();
    // The job now has its own copy, so the bytes can be wiped before it starts.
    job->setTextData(QString::fromLatin1(text));
    wipe(text);
    QObject::connect(job, &QKeychain::Job::finished, receiver, [job, answer] {
        answer(job->error() == QKeychain::NoError ? QString() : whyNot(*job));
    });
    job->start();
}

void remove(const QString &identifier, QObject *receiver, WriteAnswer answer)
{
    auto *job = newJob<QKeychain::DeletePasswordJob>(identifier);
    QObject::connect(job, &QKeychain::Job::finished, receiver, [job, answer] {
        // An entry already absent counts as removed, so removing twice succeeds.
        const bool gone =
            job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
        answer(gone ? QString() : whyNot(*job));
    });
    job->start();
}

} // namespace CredentialStore
