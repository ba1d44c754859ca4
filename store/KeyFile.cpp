#include "store/KeyFile.h"
#include "store/UserFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr QFileDevice::Permissions userOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions userOnlyFolder = userOnlyFile | QFileDevice::ExeOwner;

// The key's text form is a few dozen bytes; anything longer is not a key file.
constexpr qint64 longestKeyFile = 256;

// Whether other users hold any of these permissions. Not on Windows: Qt reads
// its access lists only roughly there (every file readable by all), and the
// keys live in the user's own profile, closed to others; the files and
// folders are used as they are.
bool othersMay(QFileDevice::Permissions held, QFileDevice::Permissions asked)
{
#ifdef Q_OS_WIN
    Q_UNUSED(held);
    Q_UNUSED(asked);
    return false;
#else
    return (held & asked) != 0;
#endif
}

// Why the keys folder or its "Orvanta" parent may not be used: in a folder
// other users may change, they may put a key of their own in place of ours.
// Empty when both may be used, or are not there yet.
QString folderRefusal(const QString &folder)
{
    for (const QString &each : {QFileInfo(folder).path(), folder}) {
        if (othersMay(QFileInfo(each).permissions(),
                      QFileDevice::WriteGroup | QFileDevice::WriteOther))
            return QStringLiteral("The folder \"%1\" can be changed by other users, so no "
                                  "password key is read from it or kept in it. Make it yours "
                                  "alone (chmod 700 \"%1\") and start the program again.")
                .arg(each);
    }
    return {};
}

// Why an open key file may not be used: other users may read the key, or
// change it. Empty when it may.
QString fileRefusal(const QFile &file)
{
    if (!othersMay(file.permissions(), QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther))
        return {};
    return QStringLiteral("The key file \"%1\" can be read or changed by other users, so it is "
                          "not used. Make it yours alone (chmod 600 \"%1\") and start the "
                          "program again.")
        .arg(file.fileName());
}

// Makes the folder and its "Orvanta" parent, both for the user alone.
bool makeFolder(const QString &folder)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    const QString parent = QFileInfo(folder).path();
    return QFile::setPermissions(parent, userOnlyFolder) &&
           QFile::setPermissions(folder, userOnlyFolder);
}

// The key an open key file holds; std::nullopt when it holds none.
std::optional<SecretKey> keyIn(QFile &file)
{
    QByteArray text = file.read(longestKeyFile + 1);
    std::optional<SecretKey> key;
    if (text.size() <= longestKeyFile)
        key = SecretKey::fromText(text);
    wipe(text);
    return key;
}

} // namespace

namespace KeyFile {

QString folder()
{
    const QString user = UserFolder::path();
    return user.isEmpty() ? QString() : user + QStringLiteral("/keys");
}

QString path(const QString &identifier)
{
    return folder() + QLatin1Char('/') + identifier + QStringLiteral(".key");
}

std::optional<SecretKey> read(const QString &identifier, QString &refusal)
{
    refusal.clear();
    const QString where = folder();
    if (where.isEmpty())
        return std::nullopt;
    QFile file(path(identifier));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Judged once open: the file's permissions are then those of the key
    // that would be read.
    refusal = folderRefusal(where);
    if (refusal.isEmpty())
        refusal = fileRefusal(file);
    if (!refusal.isEmpty())
        return std::nullopt;
    return keyIn(file);
}

std::optional<SecretKey> readAt(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return keyIn(file);
}

bool write(const QString &identifier, const SecretKey &key, QString &whyNot)
{
    const QString where = folder();
    if (where.isEmpty()) {
        whyNot = QStringLiteral("This system names no folder for application data.");
        return false;
    }
    whyNot = folderRefusal(where);
    if (!whyNot.isEmpty())
        return false;
    if (!makeFolder(where)) {
        whyNot = QStringLiteral("The folder \"%1\" could not be made.")
                     .arg(QDir::toNativeSeparators(where));
        return false;
    }
    return writeAt(path(identifier), key, whyNot);
}

bool writeAt(const QString &path, const SecretKey &key, QString &whyNot)
{
    QSaveFile file(path);
    // The permissions go on the new file before the key does.
    bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(userOnlyFile);
    if (written) {
        QByteArray text = key.toText();
        written = file.write(text) == text.size();
        wipe(text);
    }
    if (!written) {
        file.cancelWriting();
        whyNot = file.errorString();
        return false;
    }
    if (!file.commit()) {
        whyNot = file.errorString();
        return false;
    }
    return true;
}

} // namespace KeyFile
