#pragma once

#include "StoreError.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One column value as the file holds it: std::nullopt for a column never set.
using FieldValue = std::optional<QString>;

// A table of the data file, read whole into memory in browse order (the rows'
// integer key), with one current row and at most one pending edit.
//
// Every write goes to the file at once; a write the engine refuses throws
// StoreError with the engine's own text and leaves the table as it was, the
// pending edit included, so the user can correct it and try again.
class TADOTable : public QObject
{
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    explicit TADOTable(QObject *parent = nullptr);
    ~TADOTable() override;

    // Where the table lives: the data file's path and the table's name.
    void setDataFile(const QString &path);
    void setTableName(const QString &name);
    QString tableName() const { return m_tableName; }

    // Connects to the data file (which must exist: the table never creates
    // it) and reads every row. Throws StoreError when the file or the table
    // cannot be read.
    void open();
    void close();
    bool isOpen() const { return m_open; }

    // The table's columns in file order, without the row key.
    const QStringList &columns() const { return m_columns; }
    int columnIndex(const QString &column) const;
    // The declared width of a text column, 0 where the column is unbounded.
    int fieldWidth(const QString &column) const;

    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    // 1-based number of the current row, 0 when there is none (or while a
    // new row is being filled in).
    int recNo() const;
    bool eof() const { return m_eof; }
    bool hasCurrentRow() const;

    // Cursor moves. first(), next() write or drop the pending edit first;
    // moveTo() leaves it alone.
    void first();
    void next();
    void moveTo(int recNo);

    // The current row's value of a column; while an edit is open, the edited
    // value. std::nullopt for null and when there is no current row.
    FieldValue value(const QString &column) const;
    FieldValue name() const { return value(QStringLiteral("name")); }

    // The pending edit.
    State state() const { return m_state; }
    // Opens an edit of the current row, or a new row when the table has none.
    void edit();
    // Writes or drops the pending edit, then opens a new, empty row.
    void insert();
    void setValue(const QString &column, const FieldValue &value);
    // Writes the pending edit if it changed anything, else drops it.
    void postIfChanged();
    // Drops the pending edit; the table shows its stored values again.
    void cancel();

    // Adds a row with this name (other columns null) and makes it current:
    // begin a new row, set "name", post. When the post is refused the new
    // row is cancelled before the error goes on, so the table stays usable.
    void appendRow(const QString &name);

    // Removes the current row, and no other, from the file. Throws when there
    // is no current row.
    void deleteCurrent();

    // Writes or drops the pending edit, then reads every row again; the same
    // row stays current.
    void refresh();

signals:
    // The current row moved, the rows were read again, or an edit was
    // dropped: bound boxes show the current row anew.
    void rowChanged();
    // Just before the pending edit is judged and written: bound boxes carry
    // their typed text into it now.
    void aboutToWrite();

private:
    struct Row
    {
        qint64 key = 0;
        std::vector<FieldValue> values;
    };
    struct PendingEdit
    {
        qint64 key = 0; // the edited row's key; unused for a new row
        std::vector<FieldValue> original;
        std::vector<FieldValue> values;
    };

    void readRows();
    void writePending();
    bool pendingChanged() const;
    int indexOfKey(qint64 key) const;
    const Row *currentRow() const;

    QString m_dataFile;
    QString m_tableName;
    QString m_connectionName;
    bool m_open = false;

    QStringList m_columns;
    std::vector<int> m_widths;
    std::vector<Row> m_rows;
    int m_current = -1; // index into m_rows, -1 for none
    bool m_eof = false;

    State m_state = State::Browse;
    PendingEdit m_pending;
};
