#include "KeyFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr QFileDevice::Permissions userOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions userOnlyFolder = userOnlyFile | QFileDevice::ExeOwner;

// The key's text form is a few dozen bytes; anything longer is not a key file.
constexpr qint64 longestKeyFile = 256;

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

} // namespace

namespace KeyFile {

QString folder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    return data + QStringLiteral("/Orvanta/keys");
}

QString path(const QString &identifier)
{
    return folder() + QLatin1Char('/') + identifier + QStringLiteral(".key");
}

std::optional<SecretKey> read(const QString &identifier)
{
    if (folder().isEmpty())
        return std::nullopt;
    QFile file(path(identifier));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.read(longestKeyFile + 1);
    std::optional<SecretKey> key;
    if (text.size() <= longestKeyFile)
        key = SecretKey::fromText(text);
    wipe(text);
    return key;
}

bool write(const QString &identifier, const SecretKey &key, QString &whyNot)
{
    const QString where = folder();
    if (where.isEmpty()) {
        whyNot = QStringLiteral("This system names no folder for application data.");
        return false;
    }
    if (!makeFolder(where)) {
        whyNot = QStringLiteral("The folder \"%1\" could not be made.").arg(where);
        return false;
    }
    QSaveFile file(path(identifier));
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
