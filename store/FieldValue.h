#pragma once

#include <QString>

#include <optional>

// One column value as the file holds it: std::nullopt for a column never set.
using FieldValue = std::optional<QString>;

// A box shows null as the empty text, so the two count as the same.
inline bool sameText(const FieldValue &a, const FieldValue &b)
{
    return a.value_or(QString()) == b.value_or(QString());
}
