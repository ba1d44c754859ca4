#pragma once

#include "store/NameColumn.h"

#include <QString>

// The data file's table of affiliates and its columns, as stored. The names
// are the file's own ("affilates" spelling included): data files made by
// earlier builds rely on them, so they change here or nowhere.
namespace AffiliatesTable {
inline const QString Table = QStringLiteral("affilates");
inline const QString &Name = NameColumn;
inline const QString MainUrl = QStringLiteral("mainurl");
inline const QString MembersUrl = QStringLiteral("membersurl");
inline const QString Username = QStringLiteral("username");
// Held encrypted, each value tied to its row.
inline const QString Password = QStringLiteral("password");
inline const QString Notes = QStringLiteral("notes");
} // namespace AffiliatesTable
