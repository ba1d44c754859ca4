#pragma once

#include "store/DataKey.h"
#include "store/ScopedConnection.h"
#include "store/StoreError.h"
#include "store/Table.h"
#include "tests/support/ProgramFolder.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

// A table of a data file, opened as the program opens it.
inline std::unique_ptr<Table> openTable(const QString &dataFile, const QString &name)
{
    auto table = std::make_unique<Table>();
    table->setDataFile(dataFile);
    table->setTableName(name);
    table->open();
    return table;
}

inline std::unique_ptr<Table> openTable(const ProgramFolder &folder, const QString &name)
{
    return openTable(folder.file(QStringLiteral("affilates.dat")), name);
}

// The table's current row as the file orders its rows: its 1-based number,
// found by the row's key; 0 when the table has no current row (or while a new
// row is being filled in).
inline int rowNumber(const ProgramFolder &folder, const Table &table)
{
    qint64 key = 0;
    try {
        key = table.storedRow().key;
    } catch (const StoreError &) {
        return 0;
    }
    const auto keys = folder.column(table.tableName(), QStringLiteral("id"));
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == QString::number(key))
            return int(i) + 1;
    }
    return -1;
}

// The key as a start of the program finds or makes it, the credential store's
// answer waited for.
inline DataKey fetched(const QString &dataFile, int answerWithin = 5000)
{
    DataKeyFetch fetch;
    fetch.start(dataFile);
    if (!QTest::qWaitFor([&fetch] { return fetch.isFinished(); }, answerWithin))
        qFatal("the credential store did not answer");
    return fetch.take();
}

// The data file as an older build made it: without the indexes of "name",
// and with no free page left where one could go without the file growing.
inline void dropNameIndexes(const ProgramFolder &folder)
{
    folder.exec(QStringLiteral("DROP INDEX affilates_name"));
    folder.exec(QStringLiteral("DROP INDEX program_name"));
    folder.exec(QStringLiteral("VACUUM"));
}

// Every index in the data file, as "index: table(column collation, ...)".
inline QStringList indexes(const ProgramFolder &folder)
{
    const ScopedConnection connection(folder.file(QStringLiteral("affilates.dat")));
    QSqlQuery q(connection.db());
    q.exec(QStringLiteral("SELECT i.name, i.tbl_name, group_concat(c.name || ' ' || c.coll, ', ') "
                          "FROM sqlite_schema AS i, pragma_index_xinfo(i.name) AS c "
                          "WHERE i.type = 'index' AND c.key GROUP BY i.name ORDER BY i.name"));
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1: %2(%3)")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return out;
}

inline const QStringList NameIndexes{QStringLiteral("affilates_name: affilates(name BINARY)"),
                                     QStringLiteral("program_name: program(name BINARY)")};

// The StoreError text that the action raised, or "<no error>".
inline QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const StoreError &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

// Values as the tests write them: "<null>" for null, anything else is text.
inline QString shown(const ColumnValue &value)
{
    return value.value_or(QStringLiteral("<null>"));
}

inline QStringList shown(const std::vector<ColumnValue> &values)
{
    QStringList out;
    for (const ColumnValue &value : values)
        out << shown(value);
    return out;
}
