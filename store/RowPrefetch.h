#pragma once

#include "RowNames.h"

#include <QString>
#include <QStringList>

#include <future>
#include <optional>
#include <vector>

// Reads tables' keys and names in the background from the moment it is
// made, as opening the tables would read them, so that openInOrder() takes
// what was read instead of reading again: a program starts it before it
// builds its window, and opens its tables once the window is built. What no
// table takes is waited for and dropped at the end.
class RowPrefetch
{
public:
    RowPrefetch(const QString &dataFilePath, const QStringList &tableNames);
    RowPrefetch(const RowPrefetch &) = delete;
    RowPrefetch &operator=(const RowPrefetch &) = delete;
    ~RowPrefetch();

    // The rows, or the error, that reading this table from `source` gives:
    // what was read ahead, waited for, when it was read from the same file,
    // table and source; else read then, should the table have changed in
    // between. An invalid future when nothing was read ahead for the table;
    // each read ahead is handed out once.
    std::future<RowNames> take(const QString &dataFilePath, const QString &tableName,
                               const RowSource &source);

private:
    struct Outcome
    {
        std::optional<RowSource> source; // none when the table's shape was not read
        RowNames rows;
        std::exception_ptr failure;
    };
    struct Ahead
    {
        QString tableName;
        std::future<Outcome> read;
    };
    static Outcome readAhead(const QString &dataFilePath, const QString &tableName);

    QString m_dataFile;
    std::vector<Ahead> m_reads;
};
