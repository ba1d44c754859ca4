#include "PasswordColumn.h"

#include "DataKey.h"
#include "PasswordCodec.h"
#include "PasswordMigration.h"
#include "Table.h"

#include <memory>
#include <utility>

void sealPasswordColumn(Table &affilates, const QString &dataFilePath)
{
    DataKey dataKey = DataKey::obtain(dataFilePath);
    std::shared_ptr<const PasswordCodec> codec;
    if (dataKey.key) {
        codec = std::make_shared<const PasswordCodec>(std::move(*dataKey.key));
        encryptPlainPasswords(dataFilePath, *codec);
    }
    affilates.setSealedColumn(QStringLiteral("password"), std::move(codec), dataKey.reason);
}
