#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

class Table;
class ColumnLink;

// Whether the current row's value of a sealed column (the passwords) opens,
// as a box that shows it needs to know.
struct ColumnLock
{
    enum class State {
        Open,      // the value shows and takes typing
        Locked,    // no key for it here, another key, or a damaged value
        KeyComing, // locked while the key is on its way
    };
    State state = State::Open;
    // Why this computer holds no key, when that is known; else empty.
    QString whyNoKey;
};

// Binds boxes to one table: every bound box shows its column of the table's
// current row, and typing in a box opens the table's pending edit.
class Binding : public QObject
{
    Q_OBJECT
public:
    explicit Binding(QObject *parent = nullptr);
    void setTable(Table *table);
    Table *table() const;
    // From now on the bound boxes take no typing: a key that would change a
    // box's text shows this reason in the application error box instead.
    void refuseEdits(const QString &reason);
    QString editRefusal() const { return m_refusal; }
    // The current row's lock of this column; open for a column that is not
    // sealed and while the table is closed.
    ColumnLock lockOf(const QString &column) const;

signals:
    // The table moved, re-read its rows or dropped its edit: show it anew.
    void rowChanged();
    // The table is about to judge and write its pending edit: carry typed text now.
    void aboutToWrite();
    // One column was read anew (the passwords' key came): its boxes show it again.
    void columnReread(const QString &column);

private:
    QPointer<Table> m_table;
    QString m_refusal;
};

// A single-line box bound to one column; it accepts no more characters than
// the column's declared width.
class BoundLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit BoundLineEdit(QWidget *parent = nullptr);
    // Shows this column of the binding's table and carries typing into it.
    void bind(Binding *binding, const QString &column);
    Binding *binding() const;
    QString column() const;
    // The box shows its column and takes neither the focus nor typing. It
    // stays read-only rather than disabled, so the text is drawn in the text
    // colour and reads in any palette.
    void setShowOnly();

signals:
    // The box was given its column of the current row (or emptied for a
    // closed table): after a move, a re-read, a written or dropped edit, Esc.
    void rowShown();

private:
    ColumnLink *m_link;
};

// A multi-line box bound to one column, without a length limit.
class BoundTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit BoundTextEdit(QWidget *parent = nullptr);
    // Shows this column of the binding's table and carries typing into it.
    void bind(Binding *binding, const QString &column);
    QString column() const;

private:
    ColumnLink *m_link;
};
