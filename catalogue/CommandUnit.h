#pragma once

#include "tree/TreeFiles.h"

#include <QString>

#include <functional>
#include <optional>

class CatalogueModel;
class Table;

// A command's row change and both tree files as one unit: whenever the
// program stops, the next start finds the catalogue exactly as it was before
// the command or as it is after it, every row with its node and every node
// with its row. A command that changes rows, the tree, or both:
//   1. makes the unit on the table whose rows it changes (one that changes
//      the tree alone takes either table): a transaction begins there. The
//      pending edits are written or dropped before it;
//   2. changes its rows through that table and its nodes in the model, in
//      the order the user sees them change;
//   3. saveTree(): both tree files for the nodes as they now stand,
//      whole and synced under temporary names beside the old ones;
//   4. commit(): the row change and a record in the data file that names
//      the temporary files reach the file in one transaction;
//   5. finish(): the temporary files replace the tree files, and the record
//      is cleared.
// Up to commit() a failure changes nothing on file: rollBack() (or the unit
// going) drops the row change and the temporary files, and the command puts
// its nodes back. A stop before commit() leaves the catalogue as it was; a
// stop after it leaves the record, and the next start finishes the unit
// (finishPending) before it reads the tree files. Other work, such as
// showing the next entry, comes after finish(): nothing else writes to the
// data file while the transaction is open.
class CommandUnit
{
public:
    explicit CommandUnit(Table &table);
    ~CommandUnit();
    CommandUnit(const CommandUnit &) = delete;
    CommandUnit &operator=(const CommandUnit &) = delete;

    // Throws TreeError ("Cannot create file") when they cannot be written.
    void saveTree(const CatalogueModel &nodes, const QString &programFolder);
    // Throws StoreError with the engine's text; nothing of the rows changed.
    void commit();
    // Throws TreeError when a file cannot be put in place. When that is the
    // tree file, undoRows (the command's own undo of its row change, through
    // the table) runs with the record's clearing in one transaction: the
    // files then hold the catalogue as before, and the command puts its
    // nodes back. When that fails too, or when only the record-number file
    // could not be put in place, the change stays on file with its record,
    // for the next start to finish: standsOnFile() is then true, the nodes
    // stay as they are, and the error says so.
    void finish(const std::function<void()> &undoRows);
    bool standsOnFile() const { return m_stands; }
    // Before commit(): drops the row change and the temporary files. Later,
    // nothing.
    void rollBack();

    // The record, as commit() writes it: the temporary files' names; and the
    // names again from a record.
    static QString record(const QStringList &temporaryNames);
    static QStringList temporaryNames(const QString &record);
    // Start-up, once the data file opens and before the tree files are read
    // or their leftovers removed: puts in place what a unit stopped after its
    // commit left of its tree files, then clears its record. Returns whether
    // there was one. Throws StoreError or TreeError, leaving the record; a
    // data file (or a folder) that cannot be written refuses the clearing
    // before any file is touched, so that the start can read the tree files
    // as the unit left them (TreeFiles::readAtStartup with temporaryNames()).
    static bool finishPending(const QString &dataFile, const QString &programFolder);

private:
    Table &m_table;
    std::optional<TreeFiles::PreparedSave> m_save;
    bool m_open = true; // the transaction
    bool m_stands = false;
};
