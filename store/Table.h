#pragma once

#include "NameColumn.h"
#include "RowNames.h"
#include "StoreError.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <optional>
#include <vector>

class PasswordCodec;
class RowPrefetch;
class QSqlQuery;

// One column value as the file holds it: std::nullopt for a column never set.
using FieldValue = std::optional<QString>;

// A table of the data file in browse order (the rows' integer key), with one
// current row and at most one pending edit. Opening reads each row's key and
// "name", all that moving and the name lookup need; a row's other columns
// are read from the file when they are asked for, for one row at a time.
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
    // A column whose values the file holds sealed by the codec (passwords).
    // The table keeps them as stored and opens one only when value() asks,
    // with the row's key; a write seals the new text afresh. Null and empty
    // stay as they are. Without a codec (no key on this computer) the column
    // is locked on every row, and whyNoCodec says why. Takes effect at the
    // next open().
    void setSealedColumn(const QString &column, std::shared_ptr<const PasswordCodec> codec,
                         const QString &whyNoCodec = {});
    // Why the sealed column is locked on every row, for the user; empty when
    // the table has a codec.
    QString whyNoCodec() const { return m_whyNoCodec; }

    // Connects to the data file (which must exist: the table never creates
    // it) and reads every row's key and name. Throws StoreError when the file
    // or the table cannot be read.
    void open();
    // Opens the tables as open() on each in turn does, their rows read at
    // the same time on threads of their own: the first that fails throws its
    // error and is closed, the ones before it stay open and the ones after
    // it are not touched. Each table's settings are taken when the call
    // begins; every signal is sent from the calling thread, in turn. A table
    // whose rows `ahead` has read, of the same file, takes those (or their
    // error) instead of reading again.
    static void openInOrder(const std::vector<Table *> &tables, RowPrefetch *ahead = nullptr);
    // Lets go of the file; a pending edit is lost, nothing is written.
    void close();
    bool isOpen() const { return m_open; }

    // The table's columns in file order, without the row key.
    const QStringList &columns() const { return m_columns; }
    int columnIndex(const QString &column) const;
    // The declared width of a text column, 0 where the column is unbounded
    // (or not one of the table's, as before the table is open).
    int fieldWidth(const QString &column) const;

    int RecordCount() const { return static_cast<int>(m_keys.size()); }
    // 1-based number of the current row, 0 when there is none (or while a
    // new row is being filled in).
    int recNo() const;
    bool eof() const { return m_eof; }
    bool hasCurrentRow() const;

    // Cursor moves. first(), next() write or drop the pending edit first;
    // moveTo() leaves it alone and throws for a number outside 1..RecordCount.
    void first();
    void next();
    void moveTo(int recNo);

    // The current row's value of a column; while an edit is open, the edited
    // value. std::nullopt for null, when there is no current row, for a
    // column the table does not have, and while the file does not give the
    // row's values (an edit of the row then reports why).
    FieldValue value(const QString &column) const;
    FieldValue name() const { return valueAt(m_nameColumn); }

    // The name lookup's scan, after first(): from the current row on, one row
    // after another, the first row whose "name" has exactly text's characters
    // becomes current; a null name matches nothing. When no row has it, the
    // last row is current with end-of-table set. Writes or drops the pending
    // edit first, as next() does.
    bool seekName(const QString &text);
    // Whether the current row's value of the sealed column does not open:
    // no key, another key, moved from another row, or damaged. A locked
    // value reads as null, setValue() leaves it alone, and writing the row's
    // other columns keeps its stored bytes.
    bool isLocked(const QString &column) const;

    // The pending edit.
    State state() const { return m_state; }
    // Opens an edit of the current row, or a new row when the table has none.
    // An edit still open on a row that is no longer current (after moveTo())
    // is written or dropped first.
    void edit();
    // Writes or drops the pending edit, then opens a new, empty row.
    void insert();
    // Sets a value in the edit of the current row, opening it as edit() does;
    // a locked value is not changed.
    void setValue(const QString &column, const FieldValue &value);
    // Writes the pending edit if it changed anything, else drops it.
    void postIfChanged();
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
        std::vector<FieldValue> values;
    };
    // The current row as the file holds it; throws StoreError when there is
    // none or the file does not give it.
    StoredRow storedRow() const;
    // Writes a deleted row back into the file as it was, under its own key
    // (a sealed value still opens), and makes it current. A pending edit of
    // another row is left alone, as moveTo() leaves it.
    void putBack(const StoredRow &row);

    // Empties the table: from the last row to the first, moves to each and
    // deletes it as deleteCurrent() does, all in one transaction, with the
    // bound boxes shown the end once. A delete refused on the way ends it
    // with the error, and the rows deleted before it stay deleted, as if
    // each had been written on its own.
    void deleteAll();

    // Writes or drops the pending edit, then reads every row again; the same
    // row stays current.
    void refresh();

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

private:
    struct PendingEdit
    {
        qint64 key = 0;    // the edited row's key; unused for a new row
        int returnTo = -1; // for a new row: the row shown again when it is dropped
        // Both hold the sealed column opened; sealedLocked when it did not open.
        std::vector<FieldValue> original;
        std::vector<FieldValue> values;
        bool sealedLocked = false;
        FieldValue sealedStored; // the sealed column as the file holds it
    };
    // The one row whose columns were read from the file last.
    struct ReadRow
    {
        qint64 key = -1; // -1: none
        std::vector<FieldValue> values;
    };
    // The sealed column's stored value opened for the row with this key.
    struct Opened
    {
        FieldValue plain; // std::nullopt when locked
        bool locked = false;
    };

    // What opening reads, gathered apart from the table: several tables
    // read at once, and each takes its own in turn.
    struct Reading;
    Reading startReading(std::launch rowsRead, RowPrefetch *ahead) const;
    void finishOpening(Reading reading);
    void closeQuietly();
    void readRows();
    // Ends deleteAll()'s transaction, keeping what it deleted; when the file
    // refuses, nothing of it is kept and the rows are read again.
    void commitDeletes(bool reportFailure);
    // The current row's values as the file holds them; throws StoreError
    // when the file does not give them.
    const std::vector<FieldValue> &storedValues() const;
    void forgetReadRow() const;
    QString quotedTable() const;
    QStringList quotedColumns() const;

    // Judges the pending edit: written when it changed something, else dropped.
    void writeOrDrop();
    bool pendingChanged() const;
    // Writes the pending edit as it stands; the table is browsing after it.
    void writePending();
    void dropPending();
    // Whether the pending edit is of the row the bound boxes show.
    bool editShown() const;

    int requireColumn(const QString &column) const;
    FieldValue valueAt(int column) const;
    int indexOfKey(qint64 key) const;
    FieldValue storedName(int row) const;
    // The row with this key (at this row number) now holds these values in
    // the file.
    void keepWritten(int row, qint64 key, std::vector<FieldValue> stored);
    Opened openSealed(const FieldValue &stored, qint64 key) const;
    FieldValue seal(const FieldValue &plain, qint64 key) const;
    void insertPending();
    // Inserts a row of stored values into the file, under this key or a new
    // one the file gives; returns the key.
    qint64 insertStored(const std::vector<FieldValue> &stored, std::optional<qint64> key);
    // A row just inserted into the file joins the rows in key order; returns
    // its row number. The current row is left to the caller.
    int keepInserted(qint64 key, std::vector<FieldValue> stored);
    // Sends rowChanged, or holds it back while controls are disabled.
    void showRow();

    QString m_dataFile;
    QString m_tableName;
    QString m_connectionName;
    std::unique_ptr<QSqlQuery> m_deleteQuery;
    bool m_open = false;

    QStringList m_columns;
    std::vector<int> m_widths;
    RowSource m_rowSource; // where a re-read finds the rows' keys and names
    int m_nameColumn = -1;
    QString m_sealedName;
    std::shared_ptr<const PasswordCodec> m_codec;
    QString m_whyNoCodec;
    int m_sealedColumn = -1;
    // Each row's key, ascending (the browse order), and its "name".
    std::vector<qint64> m_keys;
    NameColumn m_names;
    mutable ReadRow m_readRow;
    // Row number into m_keys; -1 for none, and while a new row is shown.
    int m_current = -1;
    bool m_eof = false;

    State m_state = State::Browse;
    PendingEdit m_pending;

    int m_controlsDisabled = 0;
    bool m_rowChangedHeld = false;
};
