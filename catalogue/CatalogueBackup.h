#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <stdexcept>

struct DataKey;
class DataKeyFetch;

// The folder inside a backup that holds the passwords' key, when it goes
// with it: "keys/<identifier>.key", the place the key has in the user's own
// folder (KeyFile), so that the backup's contents copied into that folder
// bring the key where the program reads it.
inline const QString BackupKeysFolder = QStringLiteral("keys");

class BackupError : public std::runtime_error
{
public:
    explicit BackupError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Copies the catalogue in this program folder (with its trailing separator)
// into a new folder "Orvanta-<yyyy-MM-dd-HHmmss>" (a suffix "-2", "-3"...
// when the name is taken) inside targetFolder, and returns the new folder's
// path. The copy is of the catalogue as it stands between two commands: the
// data file's saved rows (an edit still pending in a window is not among
// them) and both tree files byte for byte, as the data file's record of an
// unfinished command names them. It works from a connection of its own, so
// a running program may have the catalogue open meanwhile, in this process
// or another. With a key (the data file's, found already), the key goes
// along as BackupKeysFolder's key file, readable by the user alone.
//
// Everything is written and synced under a temporary name first and renamed
// when whole; on any failure (a folder that cannot be written, a full disk)
// the temporary folder goes and BackupError, StoreError or TreeError says
// why.
QString backUpCatalogue(const QString &programFolder, const QString &targetFolder,
                        const DataKey *key = nullptr,
                        const QDateTime &when = QDateTime::currentDateTime());

// backUpCatalogue() with the passwords' key when it is asked for: the key is
// looked for first (a key file at once, the credential store from the event
// loop, however long it takes), and the backup made once it is there.
// Without the key the backup is made before start() returns.
class CatalogueBackup : public QObject
{
    Q_OBJECT
public:
    explicit CatalogueBackup(QObject *parent = nullptr);

    enum class Key { Left, Included };
    // Once.
    void start(const QString &programFolder, const QString &targetFolder, Key key);

signals:
    // The new folder's path.
    void finished(const QString &folder);
    // Why no backup was made, for the application error box.
    void failed(const QString &message);

private:
    void backUp(const DataKey *key);

    QString m_programFolder;
    QString m_targetFolder;
    DataKeyFetch *m_fetch = nullptr;
};
