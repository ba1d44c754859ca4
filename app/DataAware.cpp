#include "DataAware.h"

#include "TADOTable.h"

#include <QScopedValueRollback>

// What a bound box shares with every other: its source, its column and
// showing the table's current row. The two box kinds supply the text itself.
class DataLink : public QObject
{
public:
    explicit DataLink(QWidget *box) : QObject(box) {}

    void setSource(TDataSource *source)
    {
        if (m_source)
            disconnect(m_source, nullptr, this, nullptr);
        m_source = source;
        if (source)
            connect(source, &TDataSource::dataChanged, this, &DataLink::show);
        show();
    }

    void setColumn(const QString &column)
    {
        m_column = column;
        show();
    }
    QString column() const { return m_column; }

protected:
    // Puts a value in the box; width is the column's declared width, 0 for none.
    virtual void putText(const QString &text, int width) = 0;
    virtual void setBoxReadOnly(bool readOnly) = 0;

    // Shows the current row's value of the column; a closed table shows
    // nothing and takes no typing.
    void show()
    {
        TADOTable *table = m_source ? m_source->dataSet() : nullptr;
        const bool open = table && table->isOpen();
        QScopedValueRollback showing(m_showing, true);
        setBoxReadOnly(!open);
        putText(open ? table->value(m_column).value_or(QString()) : QString(),
                open ? table->fieldWidth(m_column) : 0);
    }

private:
    QPointer<TDataSource> m_source;
    QString m_column;
    bool m_showing = false;
};

namespace {

class EditLink final : public DataLink
{
public:
    explicit EditLink(QLineEdit *box) : DataLink(box), m_box(box) {}

protected:
    void putText(const QString &text, int width) override
    {
        // QLineEdit's own default when the column sets no width.
        m_box->setMaxLength(width > 0 ? width : 32767);
        m_box->setText(text);
    }
    void setBoxReadOnly(bool readOnly) override { m_box->setReadOnly(readOnly); }

private:
    QLineEdit *m_box;
};

class MemoLink final : public DataLink
{
public:
    explicit MemoLink(QPlainTextEdit *box) : DataLink(box), m_box(box) {}

protected:
    void putText(const QString &text, int) override { m_box->setPlainText(text); }
    void setBoxReadOnly(bool readOnly) override { m_box->setReadOnly(readOnly); }

private:
    QPlainTextEdit *m_box;
};

} // namespace

TDataSource::TDataSource(QObject *parent) : QObject(parent) {}

void TDataSource::setDataSet(TADOTable *table)
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        connect(table, &TADOTable::rowChanged, this, &TDataSource::dataChanged,
                Qt::DirectConnection);
        connect(table, &TADOTable::aboutToWrite, this, &TDataSource::updateRecord,
                Qt::DirectConnection);
    }
    emit dataChanged();
}

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), m_link(new EditLink(this)) {}

void TDBEdit::setDataSource(TDataSource *source)
{
    m_link->setSource(source);
}

void TDBEdit::setDataField(const QString &column)
{
    m_link->setColumn(column);
}

QString TDBEdit::dataField() const
{
    return m_link->column();
}

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(new MemoLink(this)) {}

void TDBMemo::setDataSource(TDataSource *source)
{
    m_link->setSource(source);
}

void TDBMemo::setDataField(const QString &column)
{
    m_link->setColumn(column);
}

QString TDBMemo::dataField() const
{
    return m_link->column();
}
