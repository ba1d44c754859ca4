#pragma once

#include "catalogue/Command.h"
#include "catalogue/ImportPlan.h"
#include "store/ColumnValue.h"
#include "store/Table.h"

#include <QString>

#include <memory>
#include <vector>

class Catalogue;
class CatalogueNode;
class NodeRef;
class NodeRefs;

// A whole import as one command: its affiliates and programs added, each
// node at the end of its parent's children, and the empty fields of the
// entries it fills in. Undone, the added entries go with what was typed into
// them since and the filled fields are as before; a redo brings all of it
// back. Both tables share one connection, so their rows change in the one
// transaction of the affiliates' table.
class ImportCommand : public Command
{
public:
    ImportCommand(Catalogue &catalogue, NodeRefs &refs, std::vector<ImportEntry> entries);

    QString name() const override;
    QString refusal(Way way) override;
    Table &table() const override;
    void changeRows(Way way) override;
    void changeNodes(Way way) override;
    void rowsRolledBack() override;

    // Called between rows added, with how many are done, the first time: false
    // stops the import, which then throws Cancelled and changes nothing.
    using Progress = std::function<bool(int done)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    struct Cancelled
    {
    };

private:
    Table &tableOf(const ImportEntry &entry) const;
    void addRows();
    void fillRows(Way way);
    void takeAwayRows();
    void putBackRows();
    void addNodes();
    void takeAwayNodes();

    struct Filled
    {
        std::size_t entry;
        QString column;
        ColumnValue before;
        ColumnValue after;
    };

    Catalogue &m_catalogue;
    const std::vector<ImportEntry> m_entries;
    const std::shared_ptr<NodeRef> m_selectedBefore;
    bool m_first = true;
    // Per entry added: its record number, and its row while it is away.
    std::vector<int> m_recordNumbers;
    std::vector<Table::StoredRow> m_away;
    std::vector<Filled> m_filled;
    Progress m_progress;
};
