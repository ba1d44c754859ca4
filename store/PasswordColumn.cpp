#include "PasswordColumn.h"

#include "AffiliatesTable.h"
#include "DataKey.h"
#include "PasswordCodec.h"
#include "PasswordMigration.h"
#include "StoreError.h"
#include "Table.h"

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

void PasswordColumn::start(const QString &dataFilePath)
{
    m_dataFile = dataFilePath;
    m_table.awaitSealedCodec(Column);
    m_fetch->start(dataFilePath);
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
        m_table.setSealedColumn(Column, std::move(codec));
    } catch (const StoreError &error) {
        const QString message = QString::fromUtf8(error.what());
        m_table.setSealedColumn(
            Column, nullptr, QStringLiteral("The passwords could not be readied: %1").arg(message));
        emit failed(message);
    }
}
