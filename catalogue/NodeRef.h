#pragma once

#include <QPersistentModelIndex>

#include <memory>
#include <vector>

class CatalogueModel;
class CatalogueNode;

// A node as the commands waiting on the stack know it: one reference for all
// of them, which follows the node as it moves, is empty while the node is
// deleted, and points at its new node again once a command brings it back.
class NodeRef
{
public:
    CatalogueNode *node() const;
    void pointAt(const CatalogueModel &nodes, const CatalogueNode *node);
    // Whether it ever pointed at a node: an add's reference before its node
    // came does not.
    bool pointedAtOne() const { return m_pointed; }

private:
    QPersistentModelIndex m_index;
    bool m_pointed = false;
};

// The references handed out, so that two commands on one node share one.
class NodeRefs
{
public:
    explicit NodeRefs(const CatalogueModel &nodes) : m_nodes(nodes) {}
    // The node's reference; null for none.
    std::shared_ptr<NodeRef> of(const CatalogueNode *node);
    // A reference for a node still to come (an add's), pointed at it then.
    std::shared_ptr<NodeRef> toCome();

private:
    const CatalogueModel &m_nodes;
    std::vector<std::weak_ptr<NodeRef>> m_given;
};
