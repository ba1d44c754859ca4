#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The data file's record of the one command whose other files are not all
// in place yet: a table of its own ("orvanta_pending", at most one row),
// made by the first command that needs it. A command writes its record in
// the transaction of its row change and clears it once its files are in
// place, so a record found at start-up belongs to a row change that reached
// the file. What the record says is the command's own text.
namespace PendingCommand {

// The record, std::nullopt when there is none (or no table for it yet).
// Reads only; throws StoreError with the engine's text.
std::optional<QString> read(const QSqlDatabase &db);
// Sets the record (std::nullopt: clears it), in the connection's open
// transaction if it has one. Throws StoreError with the engine's text.
void write(const QSqlDatabase &db, const std::optional<QString> &record);

// The same, each on a connection of its own to the data file, for start-up.
std::optional<QString> readFrom(const QString &dataFile);
void clearIn(const QString &dataFile);

} // namespace PendingCommand
