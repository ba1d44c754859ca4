#pragma once

#include "catalogue/Command.h"
#include "store/Table.h"
#include "tree/CatalogueNode.h"

#include <QString>

#include <memory>
#include <optional>

class Catalogue;
class NodeRef;
class NodeRefs;

// An entry there or gone: its row (every column, as the file holds it) and
// its node at its place. An add brings it in on Do, a delete takes it away.
class EntryCommand : public Command
{
public:
    QString name() const override;
    QString refusal(Way way) override;
    Table &table() const override { return m_table; }
    void changeRows(Way way) override;
    void changeNodes(Way way) override;

protected:
    // The entry of this caption and kind under parent (null: at the top);
    // `command` names it ("add"), and `bringsIn` is the way that brings the
    // entry in.
    EntryCommand(Catalogue &catalogue, Table &table, std::shared_ptr<NodeRef> entry, NodeRefs &refs,
                 CatalogueNode *parent, const QString &caption, NodeKind kind,
                 const QString &command, Way bringsIn);

    // Before the entry is taken away: the table's pending edit written or
    // dropped, and its cursor on the entry's row.
    virtual void beforeTakingAway() = 0;
    void bringBackRows();
    void bringBackNodes();
    void takeAwayRows();
    void takeAwayNodes();

    Catalogue &m_catalogue;
    Table &m_table;
    const std::shared_ptr<NodeRef> m_entry;
    const std::shared_ptr<NodeRef> m_parent;
    const bool m_topLevel;
    const QString m_parentCaption;
    const QString m_caption;
    const NodeKind m_kind;

private:
    QString bringBackRefusal(Way way) const;
    QString takeAwayRefusal(Way way) const;

    const QString m_command;
    const Way m_bringsIn;
    // What was there while the entry is away.
    int m_row = 0;
    int m_recordNumber = 0;
    std::optional<Table::StoredRow> m_stored;
};

// An entry added: its first Do appends its row and adds its node at the end
// of its parent's children. Undone, its row goes with whatever was typed into
// it since, and a redo brings all of it back.
class AddCommand : public EntryCommand
{
public:
    AddCommand(Catalogue &catalogue, NodeRefs &refs, Table &table, CatalogueNode *parent,
               NodeKind kind, const QString &name, CatalogueNode *selectedBefore);
    // The added node, while it is there.
    const std::shared_ptr<NodeRef> &entry() const { return m_entry; }
    void changeRows(Way way) override;
    void changeNodes(Way way) override;

private:
    void beforeTakingAway() override;

    bool m_first = true;
    const std::shared_ptr<NodeRef> m_selectedBefore;
};

// An entry deleted, its row first: its own pending edit goes with it unwritten.
class DeleteCommand : public EntryCommand
{
public:
    DeleteCommand(Catalogue &catalogue, NodeRefs &refs, Table &table, CatalogueNode *node);

private:
    void beforeTakingAway() override;
};

// The row's "name" and the node's caption together, from one name to another.
class RenameCommand : public Command
{
public:
    RenameCommand(Catalogue &catalogue, NodeRefs &refs, Table &table, CatalogueNode *node,
                  const QString &to);
    QString name() const override;
    QString refusal(Way way) override;
    Table &table() const override { return m_table; }
    void changeRows(Way way) override;
    void changeNodes(Way way) override;

private:
    const QString &nameAfter(Way way) const { return way == Way::Do ? m_to : m_from; }
    const QString &nameBefore(Way way) const { return nameAfter(opposite(way)); }

    Catalogue &m_catalogue;
    Table &m_table;
    const std::shared_ptr<NodeRef> m_node;
    const QString m_from;
    const QString m_to;
};

// A node with its programs from one place among its parent's children to
// another (under another parent, or the same); no row changes.
class MoveCommand : public Command
{
public:
    MoveCommand(Catalogue &catalogue, NodeRefs &refs, CatalogueNode *node, CatalogueNode *parent,
                int position);
    QString name() const override;
    QString refusal(Way way) override;
    Table &table() const override;
    void changeRows(Way) override {}
    void changeNodes(Way way) override;

private:
    struct Place
    {
        std::shared_ptr<NodeRef> parent;
        int position;
    };
    const Place &placeAfter(Way way) const { return way == Way::Do ? m_to : m_from; }

    Catalogue &m_catalogue;
    const std::shared_ptr<NodeRef> m_node;
    const QString m_caption;
    const Place m_from;
    const Place m_to;
    // The first move keeps the selection where it is; an undo or a redo
    // selects the node it moves.
    bool m_selects;
};
