#pragma once

#include <QString>
#include <QStringView>

#include <memory_resource>
#include <span>
#include <vector>

class CatalogueNode;

using NodeList = std::pmr::vector<CatalogueNode *>;

// What a node stands for, which also picks its picture in the tree: the
// pictures are kept in this order. A node read from the tree files before it
// is given a kind has None.
enum class NodeKind { None, Root, Affiliate, Program };

// The caption of the catalogue's root node.
inline const QString RootCaption = QStringLiteral("My Affilates");

// One node of the catalogue tree. Nodes are made and owned by a NodeStore.
class CatalogueNode
{
public:
    QString caption() const { return m_caption.toString(); }
    // The caption's characters, as long as the node's tree stands.
    QStringView captionView() const { return m_caption; }
    NodeKind kind() const { return m_kind; }
    // The stored record number; -1 while none has been given.
    int recordNumber() const { return m_recordNumber; }
    CatalogueNode *parent() const { return m_parent; }
    bool hasChildren() const { return !m_children.empty(); }
    int childCount() const { return static_cast<int>(m_children.size()); }
    CatalogueNode *child(int i) const { return m_children[static_cast<size_t>(i)]; }
    std::span<CatalogueNode *const> children() const { return m_children; }
    // The number of ancestors: 0 for a top-level node.
    int level() const;
    // This node's position among its parent's children (or the top-level nodes).
    int row() const { return m_row; }

private:
    friend class CatalogueModel;
    friend class DetachedNodes;
    friend class NodeStore;
    explicit CatalogueNode(std::pmr::memory_resource *pool) : m_children(pool) {}

    QStringView m_caption;
    NodeKind m_kind = NodeKind::None;
    int m_recordNumber = -1;
    int m_row = 0;
    CatalogueNode *m_parent = nullptr;
    NodeList m_children;
};
