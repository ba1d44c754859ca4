#include "window/Binding.h"

#include "store/Table.h"
#include "widgets/Messages.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

// What a bound box shares with every other: its binding and column, showing
// the table's current row, and the editing lifecycle (begin at the first
// change typed, carry on leaving the box and before a write, Esc restores).
// The two box kinds supply the text itself.
class ColumnLink : public QObject
{
public:
    explicit ColumnLink(QWidget *box) : QObject(box) { box->installEventFilter(this); }

    void bind(Binding *binding, const QString &column)
    {
        if (m_binding)
            disconnect(m_binding, nullptr, this, nullptr);
        m_binding = binding;
        m_column = column;
        if (binding) {
            connect(binding, &Binding::rowChanged, this, &ColumnLink::show);
            connect(binding, &Binding::aboutToWrite, this, &ColumnLink::carry);
            connect(binding, &Binding::columnReread, this, [this](const QString &reread) {
                if (reread == m_column)
                    show();
            });
        }
        show();
    }

    QString column() const { return m_column; }
    Binding *binding() const { return m_binding; }
    // Shows the column and never takes typing, whatever the table allows.
    void showOnly()
    {
        m_showOnly = true;
        show();
    }

protected:
    virtual QString boxText() const = 0;
    // Puts a value in the box; width is the column's declared width, 0 for none.
    virtual void putText(const QString &text, int width) = 0;
    virtual void setBoxReadOnly(bool readOnly) = 0;
    // Whether the key would change the box's text, were the box writable.
    virtual bool keyEdits(const QKeyEvent &key) const = 0;

    // The box's text changed. A change made by the user needs an edit of the
    // shown row: edit() opens one unless it is open already. A closed table
    // never gets here, its boxes are read-only.
    void changed()
    {
        Table *table = this->table();
        if (m_showing || !table)
            return;
        table->edit();
        m_typed = true;
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Esc belongs to the box, never to a shortcut of the window.
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Esc gives the box back its column of the edited row and is not
            // passed on to close anything.
            if (key->key() == Qt::Key_Escape) {
                show();
                event->accept();
                return true;
            }
            if (m_binding && !m_binding->editRefusal().isEmpty() && keyEdits(*key)) {
                showApplicationError(m_binding->editRefusal());
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::FocusOut: {
            // The box's own context menu and a switch to another window do not
            // leave the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                carry();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    Table *table() const { return m_binding ? m_binding->table() : nullptr; }

    // Shows the current row's value of the column (the edited value while an
    // edit is open) and forgets what was typed; a closed table shows nothing,
    // and neither it nor a binding that refuses edits takes typing.
    void show()
    {
        Table *table = this->table();
        const bool open = table && table->isOpen();
        QScopedValueRollback showing(m_showing, true);
        setBoxReadOnly(m_showOnly || !open || !m_binding->editRefusal().isEmpty());
        putText(open ? table->value(m_column).value_or(QString()) : QString(),
                open ? table->columnWidth(m_column) : 0);
        m_typed = false;
    }

    // Puts the typed text into the edit, when it differs from what the edit
    // holds: typing that was undone leaves the column as it was, null included.
    void carry()
    {
        Table *table = this->table();
        if (!m_typed || !table || !table->isOpen())
            return;
        const QString text = boxText();
        if (text != table->value(m_column).value_or(QString()))
            table->setValue(m_column, text);
        m_typed = false;
    }

    QPointer<Binding> m_binding;
    QString m_column;
    bool m_showing = false; // the box is being given the row's value
    bool m_typed = false;   // changed since last shown or carried
    bool m_showOnly = false;
};

namespace {

// Keys that change an editable box's text: a printable character, the
// deleting keys, and cutting, pasting and undoing.
bool keyEditsText(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    for (const auto standard :
         {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord}) {
        if (key.matches(standard))
            return true;
    }
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

class LineEditLink final : public ColumnLink
{
public:
    explicit LineEditLink(BoundLineEdit *box) : ColumnLink(box), m_box(box)
    {
        // textEdited comes for the user's changes only, never for setText().
        connect(box, &QLineEdit::textEdited, this, &LineEditLink::changed);
    }

protected:
    QString boxText() const override { return m_box->text(); }
    void putText(const QString &text, int width) override
    {
        // QLineEdit's own default when the column sets no width.
        m_box->setMaxLength(width > 0 ? width : 32767);
        m_box->setText(text);
        // Show a long value from its start, not its end.
        m_box->setCursorPosition(0);
        emit m_box->rowShown();
    }
    void setBoxReadOnly(bool readOnly) override { m_box->setReadOnly(readOnly); }
    bool keyEdits(const QKeyEvent &key) const override { return keyEditsText(key); }

private:
    BoundLineEdit *m_box;
};

class TextEditLink final : public ColumnLink
{
public:
    explicit TextEditLink(QPlainTextEdit *box) : ColumnLink(box), m_box(box)
    {
        connect(box, &QPlainTextEdit::textChanged, this, &TextEditLink::changed);
    }

protected:
    QString boxText() const override { return m_box->toPlainText(); }
    void putText(const QString &text, int) override { m_box->setPlainText(text); }
    void setBoxReadOnly(bool readOnly) override { m_box->setReadOnly(readOnly); }
    // In a memo Enter starts a new line.
    bool keyEdits(const QKeyEvent &key) const override
    {
        return keyEditsText(key) || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    }

private:
    QPlainTextEdit *m_box;
};

} // namespace

Binding::Binding(QObject *parent) : QObject(parent) {}

void Binding::setTable(Table *table)
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        // Both must reach the boxes before the table goes on: aboutToWrite
        // is followed at once by the judging of the edit.
        connect(table, &Table::rowChanged, this, &Binding::rowChanged, Qt::DirectConnection);
        connect(table, &Table::aboutToWrite, this, &Binding::aboutToWrite, Qt::DirectConnection);
        connect(table, &Table::columnReread, this, &Binding::columnReread, Qt::DirectConnection);
    }
    emit rowChanged();
}

Table *Binding::table() const
{
    return m_table;
}

ColumnLock Binding::lockOf(const QString &column) const
{
    if (!m_table || !m_table->isOpen() || !m_table->isLocked(column))
        return {};
    return {m_table->codecPending() ? ColumnLock::State::KeyComing : ColumnLock::State::Locked,
            m_table->whyNoCodec()};
}

void Binding::refuseEdits(const QString &reason)
{
    m_refusal = reason;
    emit rowChanged();
}

BoundLineEdit::BoundLineEdit(QWidget *parent) : QLineEdit(parent), m_link(new LineEditLink(this)) {}

void BoundLineEdit::bind(Binding *binding, const QString &column)
{
    m_link->bind(binding, column);
}

Binding *BoundLineEdit::binding() const
{
    return m_link->binding();
}

QString BoundLineEdit::column() const
{
    return m_link->column();
}

void BoundLineEdit::setShowOnly()
{
    m_link->showOnly();
    setFocusPolicy(Qt::NoFocus);
}

BoundTextEdit::BoundTextEdit(QWidget *parent)
    : QPlainTextEdit(parent), m_link(new TextEditLink(this))
{
    // Like the other boxes, Tab moves on to the next control.
    setTabChangesFocus(true);
}

void BoundTextEdit::bind(Binding *binding, const QString &column)
{
    m_link->bind(binding, column);
}

QString BoundTextEdit::column() const
{
    return m_link->column();
}
