/*
 * Picks the user's folder: a non-empty environment override, cleaned, wins; otherwise the
 * program's subfolder of the system's generic data location, or nothing.
 */
#include "store/UserFolder.h"

#include <QDir>
#include <QStandardPaths>

QString UserFolder::path()
{
    const QString chosen = qEnvironmentVariable("ORVANTA_USER_FOLDER");
    if (!chosen.isEmpty())
        return QDir::cleanPath(chosen);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Orvanta");
}
