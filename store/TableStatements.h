#pragma once

#include "store/ColumnValue.h"
#include "store/ScopedConnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;

// The SQL of one table of the data file, on a connection of its own to that
// file: the table's columns, its rows' keys ("id", the browse order), the
// name lookup's query, and the reads and writes of one row. Each runs at
// once; one the engine refuses throws StoreError with the engine's own text.
class TableStatements
{
public:
    // On this connection to the data file, which it keeps: reads the table's
    // columns. A "name" column gets its index when the file lacks it; a file
    // that cannot take it is searched without it.
    TableStatements(ScopedConnection connection, const QString &table);
    ~TableStatements();
    TableStatements(const TableStatements &) = delete;
    TableStatements &operator=(const TableStatements &) = delete;

    // The columns in file order, without the row key, and the width each
    // declares (0 where unbounded).
    const QStringList &columns() const { return m_columns; }
    const std::vector<int> &widths() const { return m_widths; }

    // Every row's key, ascending.
    std::vector<qint64> keys() const;
    // The lowest key from `from` on whose "name" has exactly text's
    // characters, compared by the engine as stored bytes; a null name
    // matches nothing. std::nullopt when none does, or the table has no
    // "name".
    std::optional<qint64> firstNamed(const QString &text, qint64 from) const;
    // Every row's "name" that is not null; none when the table has no "name".
    QStringList names() const;
    // A row's columns, in the order of columns(); all null for a row the
    // file no longer holds.
    std::vector<ColumnValue> row(qint64 key) const;
    // Every row's key and columns, in key order, read with one statement.
    struct KeyedRow
    {
        qint64 key = 0;
        std::vector<ColumnValue> values;
    };
    std::vector<KeyedRow> everyRow() const;

    void update(qint64 key, const std::vector<ColumnValue> &values);
    void updateColumn(qint64 key, int column, const ColumnValue &value);
    // Inserts a row under this key, or the next one the file gives; returns
    // the key.
    qint64 insert(const std::vector<ColumnValue> &values, std::optional<qint64> key);
    void remove(qint64 key);

    void beginTransaction();
    void commit();
    void rollback();
    // Sets or clears the data file's pending-command record (PendingCommand).
    void writePendingCommand(const std::optional<QString> &record);

private:
    // The table's columns of the query's current row, from its column `first`
    // on, in the order of columns().
    std::vector<ColumnValue> columnsFrom(const QSqlQuery &query, int first) const;
    QSqlDatabase db() const;
    void addNameIndex(const QString &table) const;

    ScopedConnection m_connection;
    QString m_table; // quoted, as the statements name it
    QStringList m_columns;
    QStringList m_quotedColumns;
    std::vector<int> m_widths;
    int m_nameColumn = -1;
    // Prepared once: emptying a table deletes its rows one by one, an import
    // inserts them so.
    std::unique_ptr<QSqlQuery> m_remove;
    std::unique_ptr<QSqlQuery> m_insert;
    std::unique_ptr<QSqlQuery> m_insertWithKey;
};
