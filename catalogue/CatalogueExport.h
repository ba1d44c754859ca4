#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

class Catalogue;

// The catalogue written out as the program's own CSV (exchange/CatalogueCsv):
// one line per entry in tree order, each program under its affiliate, every
// column of both tables. It needs no window: the main window's "Export..."
// and a run from the command line share it. It only reads, so a catalogue
// opened read-only exports what it shows.
namespace CatalogueExport {

// Whether the passwords go into the file in clear, or its password column
// stays empty.
enum class Passwords { LeftOut, InClear };

// What the file holds, for the closing message.
struct Summary
{
    int affiliates = 0;
    int programs = 0;
    // The captions of the nodes written as no line: no row of their kind
    // bears their name, or they have no kind.
    QStringList skipped;
    // Passwords the data file holds that the file does not: all of them when
    // they were left out, else those that did not open.
    int passwordsLeftOut = 0;
    // Why, for the user; empty when none was left out.
    QString whyPasswordsLeftOut;
};

// Writes the file at `path` whole, or leaves it as it was (no file where
// there was none): the entries read from each table in one pass, then one
// walk down the tree. The file is the user's alone to read, as it may hold
// the passwords. Throws StoreError when a table cannot be read, and
// ExportError when the file cannot be written.
Summary write(const Catalogue &catalogue, const QString &path, Passwords passwords);

class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

} // namespace CatalogueExport
