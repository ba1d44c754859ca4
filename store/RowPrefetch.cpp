/*
 * Reads tables' row names on background threads and hands each result over at most once. The
 * constructor starts readAhead() for each table; take() moves the waiting future into a second
 * one, which compares the source that was read with the one asked for. Store errors travel inside
 * the outcome, so they are judged against the source too.
 */
#include "RowPrefetch.h"

#include "ScopedConnection.h"
#include "StoreError.h"
#include "TableShape.h"

#include <algorithm>
#include <utility>

RowPrefetch::RowPrefetch(const QString &dataFilePath, const QStringList &tableNames)
    : m_dataFile(dataFilePath)
{
    for (const QString &table : tableNames)
        m_reads.push_back({table, std::async(std::launch::async, readAhead, dataFilePath, table)});
}

// The reads not taken wait for their threads.
RowPrefetch::~RowPrefetch() = default;

RowPrefetch::Outcome RowPrefetch::readAhead(const QString &dataFilePath, const QString &tableName)
{
    Outcome outcome;
    try {
        {
            // Connections of this thread's own, as the table's are of its.
            const ScopedConnection connection(dataFilePath);
            // Set before the names are read, so a failure there still carries its source. A
            // failure here leaves none, which equals no source and makes take() read again.
            outcome.source = readTableShape(connection.db(), tableName).rows;
        }
        outcome.rows = readRowNames(dataFilePath, *outcome.source);
    } catch (const StoreError &) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

std::future<RowNames> RowPrefetch::take(const QString &dataFilePath, const QString &tableName,
                                        const RowSource &source)
{
    if (dataFilePath != m_dataFile)
        return {};
    const auto ahead = std::find_if(m_reads.begin(), m_reads.end(), [&](const Ahead &read) {
        return read.read.valid() && read.tableName == tableName;
    });
    if (ahead == m_reads.end())
        return {};
    // Deferred: the wait, and a new read if needed, run on the thread that asks for the result.
    // Moving the read out leaves its entry invalid, so a second take() passes over it.
    return std::async(std::launch::deferred,
                      [read = std::move(ahead->read), dataFilePath, source]() mutable {
                          Outcome outcome = read.get();
                          if (outcome.source != source)
                              return readRowNames(dataFilePath, source);
                          if (outcome.failure)
                              std::rethrow_exception(outcome.failure);
                          return std::move(outcome.rows);
                      });
}
