#include "catalogue/Paths.h"
#include "store/UserFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool holdsDataFile(const QString &folder)
{
    return QFileInfo(folder + DataFileName).isFile();
}

} // namespace

QString chooseProgramFolder(const QString &own, const QString &userData,
                            const QString &freshDataFile)
{
    // Whether the folder can be written decides nothing: under an
    // administrator's account (and under Wine) every folder can be.
    if (holdsDataFile(own) || !QFileInfo(freshDataFile).isFile())
        return own;
    if (holdsDataFile(userData))
        return userData;

    const QString target = userData + DataFileName;
    if (!QDir().mkpath(userData))
        throw FolderError(QStringLiteral("Cannot create the folder \"%1\" for the catalogue")
                              .arg(QDir::toNativeSeparators(userData)));
    QFile fresh(freshDataFile);
    // The copy takes the data file's name only once it is whole.
    if (!fresh.copy(target))
        throw FolderError(QStringLiteral("Cannot copy the data file \"%1\" to \"%2\". %3")
                              .arg(QDir::toNativeSeparators(freshDataFile),
                                   QDir::toNativeSeparators(target), fresh.errorString()));
    // The installed file may be read-only; the catalogue's copy is the user's.
    if (!QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner |
                                           QFileDevice::WriteOwner))
        throw FolderError(QStringLiteral("Cannot make the data file \"%1\" writable")
                              .arg(QDir::toNativeSeparators(target)));
    return userData;
}

QString findProgramFolder()
{
    const QString own = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString userData = UserFolder::path();
    const QString fresh = own + QStringLiteral(ORVANTA_SHARED_DATA_FROM_PROGRAM "/") + DataFileName;
    return chooseProgramFolder(own, userData.isEmpty() ? own : withSeparator(userData), fresh);
}
