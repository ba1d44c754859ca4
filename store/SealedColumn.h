#pragma once

#include "store/ColumnValue.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class PasswordCodec;

// The one column of a table whose values the file holds sealed by the codec
// (the affiliates' passwords). The table keeps them as stored and opens one
// with its row's key when it is shown or edited; a new text is sealed afresh
// with the key of the row it goes to. Null and empty stay as they are.
// Without a codec (no key on this computer, or none yet) the column is locked
// on every row. Of a row's values, index() is this column's.
class SealedColumn
{
public:
    void configure(const QString &column, std::shared_ptr<const PasswordCodec> codec,
                   const QString &whyNoCodec);
    // The codec is on its way (its key is being fetched): locked meanwhile,
    // as without one, until configure() gives it or says why not.
    void awaitCodec(const QString &column);
    bool codecPending() const { return m_codecPending; }
    // Finds the column among the table's columns, as it opens; -1 without it.
    void attach(const QStringList &columns);
    void detach() { m_index = -1; }
    int index() const { return m_index; }
    bool hasCodec() const { return m_codec != nullptr; }
    // Why the column is locked on every row, for the user; empty with a codec
    // and while it is on its way.
    QString whyNoCodec() const { return m_whyNoCodec; }

    struct Opened
    {
        ColumnValue plain; // std::nullopt when locked
        bool locked = false;
    };
    // A stored value opened for the row with this key: locked without the
    // key, with another key, moved from another row, or damaged.
    Opened open(const ColumnValue &stored, qint64 key) const;

    // What an edit of a row keeps of the column besides its opened text.
    struct InEdit
    {
        bool locked = false;
        ColumnValue stored; // as the file holds it
    };
    // Opens the column among a row's stored values, so that the edit's
    // "changed" compares what the user sees.
    InEdit openForEdit(std::vector<ColumnValue> &values, qint64 key) const;
    // Whether typing may change the column in this edit: a locked value is
    // kept as stored, as it may still open elsewhere.
    bool takesTyping(const InEdit &edit) const { return m_codec && !edit.locked; }
    // An edited row's values as the file is to hold them: a value unchanged
    // from `opened`, a locked one above all, keeps its stored bytes; a
    // changed one is sealed for the row's key.
    void sealEdited(std::vector<ColumnValue> &values, const ColumnValue &opened, const InEdit &edit,
                    qint64 key) const;
    // Whether a new row holds a text here, which can be sealed only once the
    // file has given the row its key.
    bool sealsAfterInsert(const std::vector<ColumnValue> &values) const;
    // A text sealed for the row with this key.
    ColumnValue seal(const ColumnValue &plain, qint64 key) const;

private:
    QString m_name;
    std::shared_ptr<const PasswordCodec> m_codec;
    QString m_whyNoCodec;
    bool m_codecPending = false;
    int m_index = -1;
};
