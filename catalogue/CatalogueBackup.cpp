#include "catalogue/CatalogueBackup.h"

#include "catalogue/CommandUnit.h"
#include "catalogue/Paths.h"
#include "store/DataKey.h"
#include "store/KeyFile.h"
#include "store/PendingCommand.h"
#include "store/Query.h"
#include "store/ScopedConnection.h"
#include "store/StoreError.h"
#include "tree/FileReplacement.h"
#include "tree/TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <optional>

namespace {

// Commands that keep committing while the copy is taken make it start
// again; a catalogue changed this often by hand never runs out of tries.
constexpr int MostTries = 20;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Counts the commits other connections made to the data file: equal before
// and after the copy, nothing changed the catalogue while it was taken.
qint64 dataVersion(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    Query::run(q, QStringLiteral("PRAGMA data_version"));
    if (!q.next())
        throw StoreError(q.lastError());
    return q.value(0).toLongLong();
}

// The tree files' bytes as the copy of the data file has them: a command
// whose record is in it stands in its temporary files until it has put them
// in place, with the same bytes under the files' own names afterwards.
class TreeSnapshot
{
public:
    TreeSnapshot(const QString &programFolder, const std::optional<QString> &record)
    {
        QHash<QString, QString> waiting;
        if (record) {
            for (const QString &name : CommandUnit::temporaryNames(*record)) {
                if (const auto file = TreeFiles::waitingFile(programFolder, name))
                    waiting.insert(file->replaced, file->temporary);
            }
        }
        for (const QString &name : {TreeFiles::TreeFile, TreeFiles::RecordNumberFile}) {
            const QString path = programFolder + name;
            m_files.push_back({name, read(waiting.value(path), path)});
        }
    }

    // Writes each file there was into the folder, whole and synced.
    void writeInto(const QString &folder) const
    {
        for (const auto &[name, bytes] : m_files) {
            if (!bytes)
                continue;
            QSaveFile copy(folder + QLatin1Char('/') + name);
            if (!copy.open(QIODevice::WriteOnly) || copy.write(*bytes) != bytes->size() ||
                !copy.commit())
                TreeFiles::failToCreate(copy.fileName(), copy.errorString());
        }
    }

private:
    // std::nullopt when the file is not there: the copy lacks it too.
    static std::optional<QByteArray> read(const QString &temporary, const QString &path)
    {
        QFile file(temporary);
        if (temporary.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            file.setFileName(path);
            if (!QFileInfo::exists(path))
                return std::nullopt;
            if (!file.open(QIODevice::ReadOnly))
                throw BackupError(QStringLiteral("Cannot open file \"%1\". %2")
                                      .arg(native(path), file.errorString()));
        }
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw BackupError(QStringLiteral("Cannot read file \"%1\". %2")
                                  .arg(native(file.fileName()), file.errorString()));
        return bytes;
    }

    std::vector<std::pair<QString, std::optional<QByteArray>>> m_files;
};

// The data file copied by the engine itself into copyPath (VACUUM INTO, a
// snapshot of one read transaction), and the tree files read while no
// command committed. The engine's online backup would need the very SQLite
// library Qt's driver runs on, and the Windows build's driver carries a copy
// of its own inside the plugin, which the program cannot link; a second
// copy of the engine in the process must never touch the driver's handle.
TreeSnapshot copyCatalogue(const QString &programFolder, const QString &copyPath)
{
    const ScopedConnection connection(programFolder + DataFileName);
    const QSqlDatabase db = connection.db();
    for (int attempt = 0; attempt < MostTries; ++attempt) {
        QFile::remove(copyPath);
        const qint64 before = dataVersion(db);
        QSqlQuery vacuum(db);
        Query::prepare(vacuum, QStringLiteral("VACUUM INTO ?"));
        vacuum.addBindValue(copyPath);
        Query::run(vacuum);
        vacuum.finish();

        std::optional<QString> record;
        {
            const ScopedConnection copy(copyPath);
            record = PendingCommand::read(copy.db());
            // The files below are the command's: the copy starts without
            // finishing it.
            if (record)
                PendingCommand::write(copy.db(), std::nullopt);
        }
        TreeSnapshot tree(programFolder, record);
        if (dataVersion(db) == before)
            return tree;
    }
    throw BackupError(QStringLiteral("The catalogue kept changing while it was being backed up. "
                                     "Try again."));
}

void copyKey(const DataKey &key, const QString &folder, const QString &copyPath)
{
    // The key named by the copy's own record, or the passwords would not open.
    if (recordedKeyIdentifier(copyPath) != key.identifier || !key.key)
        throw BackupError(QStringLiteral("The passwords' key found is not the one the data file "
                                         "names, so the backup was not made."));
    const QString keys = folder + QLatin1Char('/') + BackupKeysFolder;
    constexpr QFileDevice::Permissions userOnlyFolder =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir().mkdir(keys) || !QFile::setPermissions(keys, userOnlyFolder))
        throw BackupError(QStringLiteral("Cannot create the folder \"%1\".").arg(native(keys)));
    QString whyNot;
    const QString path = keys + QLatin1Char('/') + key.identifier + QStringLiteral(".key");
    if (!KeyFile::writeAt(path, *key.key, whyNot))
        throw BackupError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(native(path), whyNot));
    TreeFiles::syncFolder(keys);
}

// The backup's folder under a temporary name beside where it goes, removed
// unless it was put in place.
class UnfinishedFolder
{
public:
    UnfinishedFolder(const QString &targetFolder, const QString &name)
        : m_target(QDir::cleanPath(targetFolder)), m_name(name),
          m_dir(m_target + QLatin1Char('/') + name + QStringLiteral(".unfinished-XXXXXX"))
    {
        if (!m_dir.isValid())
            throw BackupError(QStringLiteral("Cannot create a folder in \"%1\". %2")
                                  .arg(native(m_target), m_dir.errorString()));
    }

    QString path() const { return m_dir.path(); }

    // Renamed to its name, or the name with the first free suffix; returns
    // that path.
    QString putInPlace()
    {
        TreeFiles::syncFolder(path());
        QDir target(m_target);
        for (int suffix = 1;; ++suffix) {
            const QString name =
                suffix == 1 ? m_name : m_name + QLatin1Char('-') + QString::number(suffix);
            const QString finished = target.filePath(name);
            if (QFileInfo::exists(finished))
                continue;
            if (target.rename(QFileInfo(path()).fileName(), name)) {
                m_dir.setAutoRemove(false);
                TreeFiles::syncFolder(m_target);
                return finished;
            }
            // Taken meanwhile by another backup: the next suffix.
            if (!QFileInfo::exists(finished))
                throw BackupError(QStringLiteral("Cannot rename the folder \"%1\" to \"%2\".")
                                      .arg(native(path()), native(finished)));
        }
    }

private:
    QString m_target;
    QString m_name;
    QTemporaryDir m_dir;
};

} // namespace

QString backUpCatalogue(const QString &programFolder, const QString &targetFolder,
                        const DataKey *key, const QDateTime &when)
{
    if (!QFileInfo(programFolder + DataFileName).isFile())
        throw BackupError(QStringLiteral("There is no data file to back up in \"%1\".")
                              .arg(native(programFolder)));
    UnfinishedFolder folder(targetFolder, QStringLiteral("Orvanta-") +
                                              when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
    const QString copyPath = folder.path() + QLatin1Char('/') + DataFileName;
    const TreeSnapshot tree = copyCatalogue(programFolder, copyPath);
    // No wider than the data file: the copy holds the same entries.
    QFile::setPermissions(copyPath, QFile::permissions(programFolder + DataFileName));
    if (const QString notSynced = TreeFiles::syncFile(copyPath); !notSynced.isEmpty())
        TreeFiles::failToCreate(copyPath, notSynced);
    tree.writeInto(folder.path());
    if (key)
        copyKey(*key, folder.path(), copyPath);
    return folder.putInPlace();
}

CatalogueBackup::CatalogueBackup(QObject *parent) : QObject(parent) {}

void CatalogueBackup::start(const QString &programFolder, const QString &targetFolder, Key key)
{
    m_programFolder = programFolder;
    m_targetFolder = targetFolder;
    if (key == Key::Left)
        return backUp(nullptr);
    const QString dataFile = programFolder + DataFileName;
    try {
        if (!recordedKeyIdentifier(dataFile))
            return emit failed(QStringLiteral("The data file records no key for its passwords "
                                              "yet, so none can go with the backup. Back up "
                                              "without the key."));
    } catch (const StoreError &error) {
        return emit failed(QString::fromUtf8(error.what()));
    }
    m_fetch = new DataKeyFetch(this);
    connect(m_fetch, &DataKeyFetch::finished, this, [this] {
        const DataKey found = m_fetch->take();
        if (!found.key)
            return emit failed(QStringLiteral("The passwords' key is not at hand, so the backup "
                                              "was not made. ") +
                               found.reason);
        backUp(&found);
    });
    m_fetch->start(dataFile);
}

void CatalogueBackup::backUp(const DataKey *key)
{
    QString folder;
    try {
        folder = backUpCatalogue(m_programFolder, m_targetFolder, key);
    } catch (const std::exception &error) {
        return emit failed(QString::fromUtf8(error.what()));
    }
    emit finished(folder);
}
