#pragma once

#include "CatalogueNode.h"
#include "NodeStore.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// Nodes built apart from any model, to be put into one whole by
// CatalogueModel::replaceAll(): no view hears of each node as it comes.
class DetachedNodes
{
public:
    DetachedNodes();
    DetachedNodes(DetachedNodes &&) noexcept;
    DetachedNodes &operator=(DetachedNodes &&) noexcept;
    ~DetachedNodes();

    // Appends a node as the last child of parent (the last top-level node
    // when parent is null), with the defaults of CatalogueModel::addChild().
    CatalogueNode *append(CatalogueNode *parent, QStringView caption);
    // The same with a caption already among these nodes' characters: a part
    // of what keepUtf8() returned.
    CatalogueNode *appendKept(CatalogueNode *parent, QStringView keptCaption);
    // Text decoded once for many captions (NodeStore::keepUtf8()).
    QStringView keepUtf8(QByteArrayView utf8);

    int count() const;
    std::span<CatalogueNode *const> topLevelNodes() const { return m_store->topLevel(); }

    // A node's properties, set before any view shows it.
    void setKind(CatalogueNode *node, NodeKind kind) { node->m_kind = kind; }
    void setRecordNumber(CatalogueNode *node, int recordNumber)
    {
        node->m_recordNumber = recordNumber;
    }

private:
    friend class CatalogueModel;
    std::unique_ptr<NodeStore> m_store;
};

// The nodes of the catalogue tree, as an item model the tree control shows.
// Nodes are addressed by pointer or by absolute index (pre-order from 0, the
// line order of both tree files).
class CatalogueModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit CatalogueModel(QObject *parent = nullptr);
    ~CatalogueModel() override;

    // Appends a node as the last child of parent (the last top-level node
    // when parent is null): kind None, record number -1, no children.
    CatalogueNode *addChild(CatalogueNode *parent, QStringView caption);
    // The same at a position among the parent's children (or the top-level
    // nodes): a removed node goes back where it was.
    CatalogueNode *insertChild(CatalogueNode *parent, int row, QStringView caption);
    // Removes the node with its whole subtree.
    void deleteNode(CatalogueNode *node);
    void clear();

    int count() const { return m_store->count(); }
    // The node with absolute number i; throws TreeError("Invalid index") when
    // i is out of range. Steps from the last node it returned, so walking
    // i = 0, 1, ... n - 1 is linear.
    CatalogueNode *nodeAt(int i) const;
    // The next node in absolute order, or null after the last.
    CatalogueNode *nextNode(const CatalogueNode *node) const;
    CatalogueNode *firstNode() const;
    int topLevelCount() const { return static_cast<int>(m_store->topLevel().size()); }
    std::span<CatalogueNode *const> topLevelNodes() const { return m_store->topLevel(); }
    CatalogueNode *topLevel(int i) const { return m_store->topLevel()[static_cast<size_t>(i)]; }

    void setCaption(CatalogueNode *node, QStringView caption);
    void setKind(CatalogueNode *node, NodeKind kind);
    void setRecordNumber(CatalogueNode *node, int recordNumber);

    // Replaces every node with a tree built apart from the model, in one
    // step: the view is told once, not per node.
    void replaceAll(DetachedNodes nodes);

    // Runs changes to many nodes (no adds or deletes) with the view told once,
    // by a model reset rather than one signal per node. A reset collapses and
    // deselects everything, so this is for start-up, before the view is used.
    void resetWhile(const std::function<void()> &changes);

    // Pictures by node kind (NodeKind's order), as the view draws them; it reads them when it
    // paints, so set them before it shows.
    void setImages(const std::vector<QIcon> &images);

    QModelIndex indexOf(const CatalogueNode *node) const;
    static CatalogueNode *nodeOf(const QModelIndex &index);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    NodeList &siblingsOf(const CatalogueNode *node);
    const NodeList &siblingsOf(const CatalogueNode *node) const;
    // The node after the whole subtree of node in absolute order, or null.
    CatalogueNode *nextAfterSubtree(const CatalogueNode *node) const;
    CatalogueNode *previousNode(const CatalogueNode *node) const;
    CatalogueNode *lastNode() const;
    void forgetLastVisited() const;

    std::unique_ptr<NodeStore> m_store;
    std::vector<QIcon> m_images;
    bool m_resetting = false;
    // The node nodeAt returned last, with its index, to step from.
    mutable CatalogueNode *m_lastNode = nullptr;
    mutable int m_lastIndex = -1;
};
