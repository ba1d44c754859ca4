#pragma once

#include "tree/CatalogueNode.h"
#include "tree/NodeStore.h"
#include "tree/PreorderCaptions.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// Calls visit(node, level) for every node in absolute order, in one pass
// down the children lists: lighter than stepping with nextNode() and asking
// each node for its level. Nodes are the model's or a tree still apart from it.
template <class Nodes, class Visit> void forEachNode(const Nodes &nodes, Visit visit)
{
    // path[k]: the siblings at level k still to visit.
    std::vector<std::span<CatalogueNode *const>> path{nodes.topLevelNodes()};
    while (!path.empty()) {
        std::span<CatalogueNode *const> &rest = path.back();
        if (rest.empty()) {
            path.pop_back();
            continue;
        }
        CatalogueNode *node = rest.front();
        rest = rest.subspan(1);
        visit(node, static_cast<int>(path.size()) - 1);
        if (node->hasChildren())
            path.push_back(node->children());
    }
}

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
    // Moves the node with its whole subtree to a position among the children
    // of parent (the top-level nodes when parent is null): the position it
    // has once it is there, from 0 to the number of the other children. The
    // node stays the same node, its properties as they were. Not into its
    // own subtree.
    void moveNode(CatalogueNode *node, CatalogueNode *parent, int position);
    void clear();

    int count() const { return m_store->count(); }
    // The first top-level node, the catalogue's root; throws
    // TreeError("Invalid index") when there is none (a tree file without a
    // line).
    CatalogueNode *root() const;
    // The next node in absolute order, or null after the last.
    CatalogueNode *nextNode(const CatalogueNode *node) const;
    CatalogueNode *firstNode() const;
    int topLevelCount() const { return static_cast<int>(m_store->topLevel().size()); }
    std::span<CatalogueNode *const> topLevelNodes() const { return m_store->topLevel(); }
    CatalogueNode *topLevel(int i) const { return m_store->topLevel()[static_cast<size_t>(i)]; }

    // The tree file's text the nodes were read from (empty for a tree built
    // otherwise): a caption not replaced since is a part of it.
    QStringView readText() const { return m_store->decodedText(); }

    // Every caption in absolute order in one contiguous array, beside the
    // nodes: made at the first call, kept in step with every change after it.
    const PreorderCaptions &inOrder() const;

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

    std::unique_ptr<NodeStore> m_store;
    mutable PreorderCaptions m_inOrder;
    std::vector<QIcon> m_images;
    bool m_resetting = false;
};
