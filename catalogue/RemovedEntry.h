#pragma once

#include "catalogue/Catalogue.h"
#include "store/Table.h"
#include "tree/CatalogueNode.h"

#include <QPersistentModelIndex>
#include <QString>

#include <optional>

// An entry as it was before its delete: its node's place and properties, and
// its row as the file held it (none when no row bore the caption).
struct Catalogue::RemovedEntry
{
    // The parent node; invalid for a top-level node, and once the parent is
    // gone. While the parent's own delete waits to be undone, that delete's
    // number is in parentRemoval instead.
    QPersistentModelIndex parent;
    bool topLevel;
    QString parentCaption;
    quint64 removal; // this delete's number
    quint64 parentRemoval;
    int row;
    QString caption;
    NodeKind kind;
    int recordNumber;
    Table *table;
    std::optional<Table::StoredRow> stored;
};
