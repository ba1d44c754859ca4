#include "store/CredentialStore.h"

#include <QMetaObject>
#include <QObject>

#include <windows.h>
// After windows.h, whose types it uses.
#include <wincred.h>

#include <memory>
#include <string>
#include <utility>

// The Windows Credential Manager, through its own calls: a generic credential
// per key, named so that a user recognises it under "Windows Credentials".
// The calls are local and quick, so each is made at once; the answer still
// comes from the event loop, as the interface promises.
namespace {

std::wstring targetName(const QString &identifier)
{
    return (QStringLiteral("Orvanta/") + identifier).toStdWString();
}

QString systemError(DWORD code)
{
    return qt_error_string(int(code));
}

// Queued, so never inside the call, and dropped once the receiver is gone.
template <class Call> void answerLater(QObject *receiver, Call call)
{
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

} // namespace

namespace CredentialStore {

void read(const QString &identifier, QObject *receiver, ReadAnswer answer)
{
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(targetName(identifier).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        const DWORD code = GetLastError();
        const QString whyNot = code == ERROR_NOT_FOUND ? QString() : systemError(code);
        return answerLater(receiver, [answer, whyNot] { answer(std::nullopt, whyNot); });
    }
    QByteArray text(reinterpret_cast<const char *>(credential->CredentialBlob),
                    qsizetype(credential->CredentialBlobSize));
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    auto key = std::make_shared<std::optional<SecretKey>>(SecretKey::fromText(text));
    wipe(text);
    answerLater(receiver, [answer, key] {
        const QString damaged =
            *key ? QString() : QStringLiteral("The credential store's entry holds no key.");
        answer(std::move(*key), damaged);
    });
}

void write(const QString &identifier, const SecretKey &key, QObject *receiver, WriteAnswer answer)
{
    std::wstring target = targetName(identifier);
    std::wstring user = identifier.toStdWString();
    std::wstring comment = QStringLiteral("Orvanta: the key of the passwords in the data file "
                                          "that names this identifier")
                               .toStdWString();
    QByteArray text = key.toText();
    CREDENTIALW credential = {};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.Comment = comment.data();
    credential.CredentialBlobSize = DWORD(text.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(text.data());
    // This computer only: the key is not copied to other computers of a domain.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool written = CredWriteW(&credential, 0);
    const QString whyNot = written ? QString() : systemError(GetLastError());
    wipe(text);
    answerLater(receiver, [answer, whyNot] { answer(whyNot); });
}

void remove(const QString &identifier, QObject *receiver, WriteAnswer answer)
{
    QString whyNot;
    if (!CredDeleteW(targetName(identifier).c_str(), CRED_TYPE_GENERIC, 0)) {
        const DWORD code = GetLastError();
        if (code != ERROR_NOT_FOUND)
            whyNot = systemError(code);
    }
    answerLater(receiver, [answer, whyNot] { answer(whyNot); });
}

} // namespace CredentialStore
