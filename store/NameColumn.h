#pragma once

#include <QString>

// The column of every table that a row is looked up by: the caption of the
// row's node in the tree.
inline const QString NameColumn = QStringLiteral("name");
