#include "tests/support/ProgramFolder.h"

#include "store/DataFile.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace {

QString schemaText()
{
    QFile schema(QStringLiteral(ORVANTA_SCHEMA_PATH));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("cannot read the schema %s", ORVANTA_SCHEMA_PATH);
    return QString::fromUtf8(schema.readAll());
}

} // namespace

// The random part of the connection name keeps fixtures alive at the same time apart, since Qt's
// connection names are shared by the whole process.
ProgramFolder::ProgramFolder(bool withDataFile)
    : m_connection(QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (!m_dir.isValid())
        qFatal("cannot make a temporary folder");
    if (withDataFile)
        createDataFile(file(QStringLiteral("affilates.dat")), schemaText());
}

ProgramFolder::~ProgramFolder()
{
    closeDataFile();
}

void ProgramFolder::closeDataFile() const
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString ProgramFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

void ProgramFolder::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

QByteArray ProgramFolder::read(const QString &name) const
{
    // A file that can't be opened gives empty bytes, just as an empty file does; exists() tells
    // the two apart.
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool ProgramFolder::exists(const QString &name) const
{
    return QFile::exists(file(name));
}

QStringList ProgramFolder::entries() const
{
    return QDir(m_dir.path())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

std::map<QString, QByteArray> ProgramFolder::snapshot() const
{
    std::map<QString, QByteArray> files;
    // A subfolder is listed as well, with empty bytes, because it can't be opened as a file.
    for (const QString &name : entries())
        files[name] = read(name);
    return files;
}

QSqlDatabase ProgramFolder::db() const
{
    if (QSqlDatabase::contains(m_connection))
        return QSqlDatabase::database(m_connection);
    // SQLite creates a missing file when it opens it, so the first SQL call on a folder made
    // without a data file leaves one there.
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    d.setDatabaseName(file(QStringLiteral("affilates.dat")));
    if (!d.open())
        qFatal("cannot open the fixture's data file: %s", qPrintable(d.lastError().text()));
    return d;
}

void ProgramFolder::exec(const QString &sql) const
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("fixture SQL failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void ProgramFolder::addRows(const QString &table, const QStringList &names) const
{
    QSqlDatabase d = db();
    // One transaction spares SQLite a commit for each row.
    d.transaction();
    QSqlQuery q(d);
    // A table name can't be a bound value, so it is put into the text; the row's name is bound and
    // may hold quotes.
    q.prepare(QStringLiteral("INSERT INTO \"%1\" (name) VALUES (?)").arg(table));
    for (const QString &name : names) {
        q.addBindValue(name);
        if (!q.exec())
            qFatal("fixture insert failed: %s", qPrintable(q.lastError().text()));
    }
    d.commit();
}

std::vector<std::optional<QString>> ProgramFolder::column(const QString &table,
                                                          const QString &column) const
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY id").arg(column, table)))
        qFatal("fixture select failed: %s", qPrintable(q.lastError().text()));
    std::vector<std::optional<QString>> values;
    // Null is kept apart from empty text, which toString() alone would not do.
    while (q.next())
        values.push_back(q.isNull(0) ? std::nullopt
                                     : std::optional<QString>(q.value(0).toString()));
    return values;
}

QStringList ProgramFolder::names(const QString &table) const
{
    QStringList out;
    for (const auto &v : column(table, QStringLiteral("name")))
        out << v.value_or(QStringLiteral("<null>"));
    return out;
}

QStringList ProgramFolder::rows(const QString &table) const
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY id").arg(table)))
        qFatal("fixture select failed: %s", qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

int ProgramFolder::rowCount(const QString &table) const
{
    return static_cast<int>(column(table, QStringLiteral("id")).size());
}
