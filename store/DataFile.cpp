/*
 * Opens SQLite files through Qt's named connections and builds new ones from schema text. Callers
 * hold only a connection's name, and each name from connectDataFile() must go back to
 * disconnectDataFile(). createDataFile() uses that pair itself and applies the schema in one
 * transaction.
 */
#include "store/DataFile.h"

#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QUuid>

namespace {

// The schema's statements, one by one: QSqlQuery runs one at a time.
QStringList statements(const QString &schemaSql)
{
    // Comment lines go before the split, so a semicolon in one cuts nothing: "-- a; b" vanishes
    // whole. The split knows neither quotes nor trigger bodies, so the schema may use a semicolon
    // only to end a statement.
    QStringList code;
    for (const QString &line : schemaSql.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            code << line;
    }
    QStringList out;
    for (const QString &statement : code.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
        if (!statement.trimmed().isEmpty())
            out << statement.trimmed();
    }
    return out;
}

void runSchema(QSqlDatabase conn, const QStringList &schema)
{
    if (!conn.transaction())
        throw StoreError(conn.lastError());
    QSqlQuery q(conn);
    for (const QString &statement : schema) {
        if (!q.exec(statement)) {
            // Taken before the rollback, so the message is the refused statement's own.
            const StoreError error(q.lastError());
            conn.rollback();
            throw error;
        }
    }
    if (!conn.commit())
        throw StoreError(conn.lastError());
}

// A file URI, so that SQLite's "mode" decides whether a missing file may be
// created; QUrl escapes '?', '#' and '%' in the path itself.
QString dataFileUri(const QString &path, FileMode mode)
{
    QUrl uri = QUrl::fromLocalFile(path);
    switch (mode) {
    case FileMode::Existing:
        uri.setQuery(QStringLiteral("mode=rw"));
        break;
    case FileMode::Create:
        uri.setQuery(QStringLiteral("mode=rwc"));
        break;
    case FileMode::ReadOnly:
        uri.setQuery(QStringLiteral("mode=ro"));
        break;
    }
    return uri.toString(QUrl::FullyEncoded);
}

} // namespace

QString connectDataFile(const QString &path, FileMode mode)
{
    const QString name =
        QStringLiteral("orvanta-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlError error;
    {
        // This handle must be gone before removeDatabase(), which expects no live copy of the
        // connection; hence the inner block, with the error copied out of it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Without this option SQLite would take the whole URI as a plain file name.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(dataFileUri(path, mode));
        if (db.open())
            return name;
        error = db.lastError();
    }
    QSqlDatabase::removeDatabase(name);
    throw StoreError(error);
}

void disconnectDataFile(const QString &connectionName)
{
    // False keeps Qt from reopening a closed connection just to close it. Callers must have let go
    // of their own handles and queries by now.
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

void createDataFile(const QString &path, const QString &schemaSql)
{
    // Create mode would open an existing file too. This check also means that the removal below is
    // meant for a file made here.
    if (QFile::exists(path))
        throw StoreError(
            QStringLiteral("The file \"%1\" exists already").arg(QDir::toNativeSeparators(path)));
    const QString connection = connectDataFile(path, FileMode::Create);
    try {
        runSchema(QSqlDatabase::database(connection, false), statements(schemaSql));
    } catch (const StoreError &) {
        // Closed first, as Windows does not delete a file that SQLite holds open.
        disconnectDataFile(connection);
        // A refused schema leaves no half-made data file behind.
        QFile::remove(path);
        throw;
    }
    disconnectDataFile(connection);
}
