#pragma once

#include "store/NameColumn.h"

#include <QString>

// The data file's table of affiliate programs and its columns, as stored.
// The names are the file's own: data files made by earlier builds rely on
// them, so they change here or nowhere.
namespace ProgramsTable {
inline const QString Table = QStringLiteral("program");
inline const QString &Name = NameColumn;
inline const QString Codes = QStringLiteral("codes");
} // namespace ProgramsTable
