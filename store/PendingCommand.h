#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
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

// The record, on a connection of its own to the data file.
std::optional<QString> readFrom(const QString &dataFile);
// Start-up's finishing of a recorded command, on a connection of its own:
// reads the record and clears it around finish(record), which does what the
// record names, all in one transaction. The clearing is written first, so
// that a data file that cannot be written (or a folder where the engine
// cannot make its journal) refuses it before finish() does anything; when
// finish() throws, or the commit fails, the record stays. Returns whether
// there was a record. Throws StoreError with the engine's text, or what
// finish() throws.
bool clearAround(const QString &dataFile, const std::function<void(const QString &record)> &finish);

} // namespace PendingCommand
