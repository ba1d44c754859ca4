#pragma once

#include "store/ColumnValue.h"
#include "store/ScopedConnection.h"
#include "store/SealedColumn.h"
#include "store/StoreError.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class PasswordCodec;
class TableStatements;

// A table of the data file in browse order (the rows' integer key), with one
// current row and at most one pending edit. Opening reads each row's key, all
// that moving needs; a row's columns are read from the file when they are
// asked for, for one row at a time, and the name lookup asks the file.
//
// Every write goes to the file at once; a write the engine refuses throws
// StoreError with the engine's own text and leaves the table as it was, the
// pending edit included, so the user can correct it and try again.
class Table : public QObject
{
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    explicit Table(QObject *parent = nullptr);
    ~Table() override;

    // Where the table lives: the data file's path and the table's name.
    void setDataFile(const QString &path);
    void setTableName(const QString &name);
    QString tableName() const { return m_tableName; }
    // A column whose values the file holds sealed by the codec (passwords),
    // opened by value() and sealed afresh by a write (SealedColumn). Without
    // a codec (no key on this computer) the column is locked on every row,
    // and whyNoCodec says why. Given before open(), it takes effect there.
    // Given to an open table (the key came late), the column opens on every
    // row at once and columnReread follows. An edit open meanwhile took no
    // typing in the column: it opens there as the file holds it now (the
    // plain text sealed meanwhile included), and the edit's other columns
    // stay as typed. Throws StoreError when the file does not give the
    // edited row, leaving the table as it was.
    void setSealedColumn(const QString &column, std::shared_ptr<const PasswordCodec> codec,
                         const QString &whyNoCodec = {});
    // Before open(): the sealed column's codec is on its way (its key is
    // being fetched). Until setSealedColumn() gives it, or says why there is
    // none, the column is locked on every row as without a codec.
    void awaitSealedCodec(const QString &column);
    bool codecPending() const { return m_sealed.codecPending(); }
    // Why the sealed column is locked on every row, for the user; empty when
    // the table has a codec, or while it is on its way.
    QString whyNoCodec() const { return m_sealed.whyNoCodec(); }

    // Connects to the data file (which must exist: the table never creates
    // it) and reads every row's key. Throws StoreError when the file or the
    // table cannot be read.
    void open();
    // The same on a connection to that data file made before (start-up's,
    // which checked the file on it), which the table keeps from now on.
    void open(ScopedConnection connection);
    // Lets go of the file; a pending edit is lost, nothing is written.
    void close();
    bool isOpen() const { return m_file != nullptr; }

    // The table's columns in file order, without the row key.
    const QStringList &columns() const;
    int columnIndex(const QString &column) const;
    // The declared width of a text column, 0 where the column is unbounded
    // (or not one of the table's, as before the table is open).
    int columnWidth(const QString &column) const;

    int rowCount() const { return static_cast<int>(m_keys.size()); }

    // Cursor moves, to a row by its 1-based number in browse order. Neither
    // writes nor drops the pending edit: a caller that wants it written
    // first says so (postIfChanged()). moveToRow() throws for a number
    // outside 1..rowCount.
    void first();
    void moveToRow(int row);

    // The current row's value of a column; while an edit is open, the edited
    // value. std::nullopt for null, when there is no current row, for a
    // column the table does not have, and while the file does not give the
    // row's values (an edit of the row then reports why).
    ColumnValue value(const QString &column) const;
    ColumnValue name() const;

    // The name lookup, after first(): of the rows from the current one on,
    // the first in browse order whose "name" has exactly text's characters
    // (the file's own bytes, compared by the engine) becomes current; a null
    // name matches nothing. When no row has it, the last row is current.
    // The pending edit is left alone, as by the other moves.
    bool seekName(const QString &text);
    // Every row's "name" (null ones left out), read at once: the duplicate
    // check of many names.
    QStringList names() const;
    // The same match from the first row, without moving: the number of the
    // row the lookup would stop on, std::nullopt when none matches. Reads
    // the file and nothing else.
    std::optional<int> rowNamed(const QString &text) const;
    // Whether the current row's value of the sealed column does not open:
    // no key, another key, moved from another row, or damaged. A locked
    // value reads as null, setValue() leaves it alone, and writing the row's
    // other columns keeps its stored bytes.
    bool isLocked(const QString &column) const;

    // Every row the file holds, in browse order, read with one statement
    // rather than a row at a time: for a walk over the whole table (an
    // export). The values are as value() gives a browsed row, the sealed
    // column opened; `locked` says that it holds a text that does not open,
    // which reads as null (null and empty never count as locked here). The
    // cursor and the pending edit are left alone. Throws StoreError when the
    // file does not give the rows.
    struct OpenedRow
    {
        std::vector<ColumnValue> values;
        bool locked = false;
    };
    std::vector<OpenedRow> everyRow() const;

    // The pending edit.
    State state() const { return m_state; }
    // Opens an edit of the current row, or a new row when the table has none.
    // An edit still open on a row that is no longer current (after a move)
    // is written or dropped first.
    void edit();
    // Writes or drops the pending edit, then opens a new, empty row.
    void insert();
    // Sets a value in the edit of the current row, opening it as edit() does;
    // a locked value is not changed.
    void setValue(const QString &column, const ColumnValue &value);
    // Writes the pending edit if it changed anything, else drops it.
    void postIfChanged();
    // Whether the pending edit would change anything once written: the text
    // typed in the bound boxes is carried into it first, as before a write.
    bool hasChanges();
    // The pending edit's name: the name of the row it is an edit of (null
    // for a new row, and without a pending edit).
    ColumnValue pendingName() const;
    // Drops the pending edit; the table shows its stored values again.
    void cancel();
    // Drops the pending edit as cancel() does when it is an edit of the row
    // the name lookup finds for text (the first whose "name" has exactly its
    // characters); any other pending edit stays. For a delete of that row:
    // its edit goes with it, unwritten.
    void cancelEditOfRowNamed(const QString &text);

    // Adds a row with this name (other columns null) and makes it current:
    // begin a new row, set "name", post. When the post is refused the new
    // row is cancelled before the error goes on, so the table stays usable.
    void appendRow(const QString &name);

    // Removes the current row, and no other, from the file, dropping an edit
    // of that row; the following row becomes current, else the new last row.
    // While a new row is being filled in, only that new row is cancelled.
    // Throws when there is no current row.
    void deleteCurrent();

    // A row as the file holds it: its key and every column, a sealed one as
    // stored. Taken before a delete, so that putBack() can undo it.
    struct StoredRow
    {
        qint64 key = 0;
        std::vector<ColumnValue> values;
    };
    // The current row as the file holds it; throws StoreError when there is
    // none or the file does not give it.
    StoredRow storedRow() const;
    // The row rowNamed() finds, as the file holds it, without moving;
    // std::nullopt when none matches. For a check of its fields before a
    // command that would move to it.
    std::optional<StoredRow> storedRowNamed(const QString &text) const;
    // Writes a deleted row back into the file as it was, under its own key
    // (a sealed value still opens), and makes it current. A pending edit of
    // another row is left alone, as moveToRow() leaves it. A row added since
    // never has the key of a row this table deleted, so a row deleted
    // during the run can always go back.
    void putBack(const StoredRow &row);

    // Writes or drops the pending edit, then reads every row's key again;
    // the same row stays current.
    void refresh();

    // One transaction over this table's writes, for a command whose row
    // change must reach the file together with files beside it (the tree
    // files): what is written from beginTransaction() on reaches the file
    // with the data file's pending-command record at commitTransaction(), or
    // none of it does. The pending edit is left alone: one written meanwhile
    // would go with a rollback, so the caller writes or drops it first.
    void beginTransaction();
    // Sets the pending-command record (std::nullopt: clears it) and commits.
    // When the file refuses, nothing of the transaction is kept, as after
    // rollbackTransaction(), and the error goes on.
    void commitTransaction(const std::optional<QString> &pendingCommand);
    // Nothing of the transaction reaches the file: the table reads its rows'
    // keys again, the same row current where it is still there.
    void rollbackTransaction();

    // Holds rowChanged back while a caller walks over many rows: the bound
    // boxes then show the row the walk ends on once, not every row passed.
    // Nests by count; the outermost enableControls() sends what was held.
    // aboutToWrite is never held: an edit is always judged with its boxes' text.
    void disableControls();
    void enableControls();

signals:
    // The current row moved, the rows were read again, a row was added or
    // removed, or an edit was written or dropped: bound boxes show the
    // current row anew.
    void rowChanged();
    // Just before an edit of the shown row is judged and written: bound
    // boxes carry their typed text into it now (setValue()).
    void aboutToWrite();
    // The values of one column were read anew (the sealed column's codec
    // came): bound boxes of that column show the current row anew; the
    // others keep what they show, typed text included.
    void columnReread(const QString &column);

private:
    struct PendingEdit
    {
        qint64 key = 0;    // the edited row's key; unused for a new row
        int returnTo = -1; // for a new row: the row shown again when it is dropped
        // Both hold the sealed column opened.
        std::vector<ColumnValue> original;
        std::vector<ColumnValue> values;
        SealedColumn::InEdit sealed;
    };
    // The one row whose columns were read from the file last.
    struct ReadRow
    {
        qint64 key = -1; // -1: none
        std::vector<ColumnValue> values;
    };

    // The open table's statements; throws StoreError while it is closed.
    TableStatements &file() const;
    void closeQuietly();
    void readKeys();
    // Reads every row's key again, keeping the current row where the file
    // still has it, else the one now at its place, or the last.
    void readKeysKeepingRow();
    // The current row's values as the file holds them; throws StoreError
    // when the file does not give them.
    const std::vector<ColumnValue> &storedValues() const;
    void forgetReadRow() const;

    // Judges the pending edit: written when it changed something, else dropped.
    void writeOrDrop();
    bool pendingChanged() const;
    // Writes the pending edit as it stands; the table is browsing after it.
    void writePending();
    void dropPending();
    // Whether the pending edit is of the row the bound boxes show.
    bool editShown() const;

    int requireColumn(const QString &column) const;
    // The name lookup's match from row index `from` on: the index of the
    // first matching row, -1 for none.
    int indexNamed(const QString &text, int from) const;
    ColumnValue valueAt(int column) const;
    int indexOfKey(qint64 key) const;
    void insertPending();
    // A row just inserted into the file joins the rows in key order; returns
    // its row number. The current row is left to the caller.
    int keepInserted(qint64 key, std::vector<ColumnValue> stored);
    // The key a new row is given: the file's choice, unless that is the key
    // of a row deleted during the run.
    std::optional<qint64> keyForNewRow() const;
    // Sends rowChanged, or holds it back while controls are disabled.
    void showRow();

    QString m_dataFile;
    QString m_tableName;
    std::unique_ptr<TableStatements> m_file; // while open
    int m_nameColumn = -1;
    SealedColumn m_sealed;
    // Each row's key, ascending: the browse order.
    std::vector<qint64> m_keys;
    mutable ReadRow m_readRow;
    // Row number into m_keys; -1 for none, and while a new row is shown.
    int m_current = -1;
    // The highest key of a row deleted while the table was open; 0 for none.
    qint64 m_highestDeletedKey = 0;

    State m_state = State::Browse;
    PendingEdit m_pending;

    // Between beginTransaction() and its commit or rollback.
    bool m_inTransaction = false;
    int m_controlsDisabled = 0;
    bool m_rowChangedHeld = false;
};
