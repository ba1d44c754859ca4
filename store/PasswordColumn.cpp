/*
 * Takes the column from waiting for its key to either a working codec or a stated reason for
 * staying locked. start() sets the waiting state and begins the fetch, and keyArrived() ends it,
 * sometimes before start() has returned. writeNothing() and sealCopyToo() leave behind what
 * keyArrived() reads, so they count only when called before it runs.
 */
#include "store/PasswordColumn.h"

#include "store/AffiliatesTable.h"
#include "store/DataKey.h"
#include "store/PasswordCodec.h"
#include "store/PasswordMigration.h"
#include "store/StoreError.h"
#include "store/Table.h"

#include <QFileInfo>

#include <memory>
#include <utility>

namespace {

const QString &Column = AffiliatesTable::Password;

} // namespace

PasswordColumn::PasswordColumn(Table &affilates, QObject *parent)
    : QObject(parent), m_table(affilates), m_fetch(new DataKeyFetch(this))
{
    connect(m_fetch, &DataKeyFetch::finished, this, &PasswordColumn::keyArrived);
}

void PasswordColumn::start(const QString &dataFilePath, const QSqlDatabase &connection)
{
    // The path and the waiting state come first, since keyArrived() may run inside the fetch's
    // start() and needs both settled.
    m_dataFile = dataFilePath;
    m_table.awaitSealedCodec(Column);
    m_fetch->start(dataFilePath, connection);
}

void PasswordColumn::holdStore()
{
    m_fetch->holdStore();
}

void PasswordColumn::releaseStore()
{
    m_fetch->releaseStore();
}

void PasswordColumn::writeNothing()
{
    m_writeNothing = true;
    m_fetch->writeNothing();
}

// Comes from the event loop when the store was asked: whatever fails here is
// told through failed(), never thrown.
void PasswordColumn::keyArrived()
{
    DataKey dataKey = m_fetch->take();
    if (!dataKey.key) {
        m_table.setSealedColumn(Column, nullptr, dataKey.reason);
        return;
    }
    auto codec = std::make_shared<const PasswordCodec>(std::move(*dataKey.key));
    try {
        if (!m_writeNothing)
            encryptPlainPasswords(m_dataFile, *codec);
        // The key has been moved out of dataKey by now; sealCopy() reads just its identifier.
        sealCopy(dataKey, *codec);
        m_table.setSealedColumn(Column, std::move(codec));
    } catch (const StoreError &error) {
        const QString message = QString::fromUtf8(error.what());
        // The column is locked before failed() goes out, so a slot finds the table already
        // settled.
        m_table.setSealedColumn(
            Column, nullptr, QStringLiteral("The passwords could not be readied: %1").arg(message));
        emit failed(message);
    }
}

void PasswordColumn::sealCopyToo(const QString &copyPath)
{
    if (!m_fetch->isFinished())
        m_copy = copyPath;
}

// The copy's own failure leaves the data file's passwords open: it is told,
// and the copy stays as it was.
void PasswordColumn::sealCopy(const DataKey &dataKey, const PasswordCodec &codec)
{
    if (m_writeNothing || m_copy.isEmpty() || !QFileInfo(m_copy).isFile() ||
        dataKey.identifier.isEmpty())
        return;
    try {
        const std::optional<QString> recorded = recordedKeyIdentifier(m_copy);
        // Sealed with this key, the copy's passwords would not open with the one it names.
        if (recorded && *recorded != dataKey.identifier)
            return;
        // Recorded before sealing: a failure between the two leaves readable text, not sealed
        // values whose key is unnamed.
        if (!recorded)
            recordKeyIdentifier(m_copy, dataKey.identifier);
        encryptPlainPasswords(m_copy, codec);
    } catch (const StoreError &error) {
        emit failed(QStringLiteral("The passwords in \"%1\" could not be encrypted: %2")
                        .arg(m_copy, QString::fromUtf8(error.what())));
    }
}
