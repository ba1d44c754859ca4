#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

struct DataKey;
class DataKeyFetch;
class PasswordCodec;
class Table;

// The "password" column of the affiliates' table and its key. Start-up tells
// the table that the column's codec is on its way and begins to fetch the data
// file's key (DataKeyFetch, which makes one for a file that records none); the
// window opens meanwhile. When the key comes, the passwords the file still
// holds as plain text are encrypted, and the table gets the codec: the
// passwords open. Without a key nothing is written and every password stays
// locked, the table told why; the other columns work as ever.
class PasswordColumn : public QObject
{
    Q_OBJECT
public:
    explicit PasswordColumn(Table &affilates, QObject *parent = nullptr);

    // Before the table opens, once. When the key is found without the
    // credential store (in a key file, or nowhere), all is done before this
    // returns, and the table opens with its codec. The key's record is read
    // on `connection` when one is given (DataKeyFetch::start()).
    void start(const QString &dataFilePath, const QSqlDatabase &connection = QSqlDatabase());
    // Before start(): the credential store is asked only on releaseStore()
    // (DataKeyFetch::holdStore()); a key file is read at once all the same.
    void holdStore();
    void releaseStore();
    // From now on nothing is written (a run that is only read): a key that
    // comes later opens the passwords, but those the file holds as plain text
    // stay so, and no new key is kept.
    void writeNothing();
    // A copy of the data file taken while its key was still on its way (the
    // backup start-up keeps before it empties the file): when the key comes,
    // the copy's passwords that are plain text are encrypted too, so that no
    // copy keeps them in clear; a copy that records no key is given the data
    // file's record first, one that records another key is left alone. A
    // key that came already sealed the data file before it was copied.
    void sealCopyToo(const QString &copyPath);

signals:
    // The key came, but the file refused the encryption of its plain text:
    // every password stays locked. The engine's text, for the application
    // error box.
    void failed(const QString &message);

private:
    void keyArrived();

    Table &m_table;
    DataKeyFetch *m_fetch;
    void sealCopy(const DataKey &dataKey, const PasswordCodec &codec);

    QString m_dataFile;
    QString m_copy;
    bool m_writeNothing = false;
};
