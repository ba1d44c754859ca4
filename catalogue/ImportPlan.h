#pragma once

#include "exchange/ColumnMapping.h"
#include "exchange/CsvReader.h"
#include "tree/CatalogueNode.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

class Catalogue;

// What the user imports: the file's rows below its header, each column's
// field, and whether the file is the program's own export (whose cells carry
// its formula guard).
struct ImportRows
{
    std::vector<CsvRecord> rows;
    QList<ColumnMapping::Field> fields;
    bool ownExport = false;
};

// What an import does with a row whose name an entry of its kind has already.
enum class NameClash { Skip, KeepBoth, FillIn };

// One entry the import adds, or fills in: the values of its columns other
// than "name", as its table names them.
struct ImportEntry
{
    NodeKind kind = NodeKind::Affiliate;
    QString name;
    QString affiliate; // a program's parent
    std::vector<std::pair<QString, QString>> values;
    bool fillsIn = false; // the entry is there already: its empty fields get these
    int line = 0;
};

struct SkippedRow
{
    int line = 0;
    QString reason;
};

// Each row of the file as an affiliate, or a program under the affiliate its
// row names (the program's own export; one the catalogue lacks is added
// first; one kept as "Name (2)" takes the programs that name it later). A
// row of a password manager's or a browser's file is a login: an
// affiliate with its address, username, password and notes, its group kept
// as a line of its notes. A row that breaks a rule the add dialogs keep is
// skipped with its reason; none is mended. Made without changing anything.
class ImportPlan
{
public:
    ImportPlan(const ImportRows &rows, NameClash clash, const Catalogue &catalogue);

    // In the order they are added: an affiliate before its programs.
    const std::vector<ImportEntry> &entries() const { return m_entries; }
    const std::vector<SkippedRow> &skipped() const { return m_skipped; }

    struct Counts
    {
        int affiliatesAdded = 0;
        int programsAdded = 0;
        int affiliatesFilled = 0;
        int programsFilled = 0;
        int skipped = 0;
        // Passwords of the file not imported: the passwords' column is locked.
        int passwordsLeftOut = 0;
    };
    const Counts &counts() const { return m_counts; }
    // Why the passwords are left out, for the user; empty when they go in.
    const QString &passwordsLocked() const { return m_passwordsLocked; }

private:
    class Names;
    void planRow(const CsvRecord &record, const ImportRows &rows, NameClash clash, Names &names,
                 const Catalogue &catalogue);
    bool fillIn(ImportEntry &entry, const Names &names, const Catalogue &catalogue);

    std::vector<ImportEntry> m_entries;
    std::vector<SkippedRow> m_skipped;
    Counts m_counts;
    QString m_passwordsLocked;
    // Each column's width (0: unbounded), by its name in its table.
    QHash<QString, int> m_widths;
};
