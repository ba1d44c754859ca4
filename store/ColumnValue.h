#pragma once

#include <QString>

#include <optional>

// One column value as the file holds it: std::nullopt for a column never set.
using ColumnValue = std::optional<QString>;

// A box shows null as the empty text, so the two count as the same.
inline bool sameText(const ColumnValue &a, const ColumnValue &b)
{
    return a.value_or(QString()) == b.value_or(QString());
}
