#include "CatalogueModel.h"

#include "TreeError.h"

#include <cstdlib>

CatalogueModel::CatalogueModel(QObject *parent)
    : QAbstractItemModel(parent), m_store(std::make_unique<NodeStore>())
{
}

CatalogueModel::~CatalogueModel() = default;

DetachedNodes::DetachedNodes() : m_store(std::make_unique<NodeStore>()) {}
DetachedNodes::DetachedNodes(DetachedNodes &&) noexcept = default;
DetachedNodes &DetachedNodes::operator=(DetachedNodes &&) noexcept = default;
DetachedNodes::~DetachedNodes() = default;

CatalogueNode *DetachedNodes::append(CatalogueNode *parent, QStringView caption)
{
    return appendKept(parent, m_store->keep(caption));
}

CatalogueNode *DetachedNodes::appendKept(CatalogueNode *parent, QStringView keptCaption)
{
    return m_store->append(parent ? parent->m_children : m_store->topLevel(), parent, keptCaption);
}

QStringView DetachedNodes::keepUtf8(QByteArrayView utf8)
{
    return m_store->keepUtf8(utf8);
}

int DetachedNodes::count() const
{
    return m_store->count();
}

NodeList &CatalogueModel::siblingsOf(const CatalogueNode *node)
{
    return node->m_parent ? node->m_parent->m_children : m_store->topLevel();
}

const NodeList &CatalogueModel::siblingsOf(const CatalogueNode *node) const
{
    return node->m_parent ? node->m_parent->m_children : m_store->topLevel();
}

CatalogueNode *CatalogueModel::addChild(CatalogueNode *parent, QStringView caption)
{
    return insertChild(parent, parent ? parent->childCount() : topLevelCount(), caption);
}

CatalogueNode *CatalogueModel::insertChild(CatalogueNode *parent, int row, QStringView caption)
{
    beginInsertRows(indexOf(parent), row, row);
    CatalogueNode *node = m_store->insert(parent ? parent->m_children : m_store->topLevel(), row,
                                          parent, m_store->keep(caption));
    forgetLastVisited();
    endInsertRows();
    return node;
}

void CatalogueModel::deleteNode(CatalogueNode *node)
{
    auto &siblings = siblingsOf(node);
    const int row = node->m_row;
    beginRemoveRows(indexOf(node->m_parent), row, row);
    siblings.erase(siblings.begin() + row);
    for (size_t i = static_cast<size_t>(row); i < siblings.size(); ++i)
        siblings[i]->m_row = static_cast<int>(i);
    m_store->drop(node);
    forgetLastVisited();
    endRemoveRows();
}

void CatalogueModel::clear()
{
    replaceAll(DetachedNodes());
}

void CatalogueModel::replaceAll(DetachedNodes nodes)
{
    // The old store goes after the reset, once no view can ask for its nodes.
    beginResetModel();
    std::swap(m_store, nodes.m_store);
    forgetLastVisited();
    endResetModel();
}

void CatalogueModel::resetWhile(const std::function<void()> &changes)
{
    beginResetModel();
    m_resetting = true;
    try {
        changes();
    } catch (...) {
        m_resetting = false;
        endResetModel();
        throw;
    }
    m_resetting = false;
    endResetModel();
}

CatalogueNode *CatalogueModel::firstNode() const
{
    return m_store->topLevel().empty() ? nullptr : m_store->topLevel().front();
}

CatalogueNode *CatalogueModel::lastNode() const
{
    if (m_store->topLevel().empty())
        return nullptr;
    CatalogueNode *node = m_store->topLevel().back();
    while (node->hasChildren())
        node = node->m_children.back();
    return node;
}

CatalogueNode *CatalogueModel::nextNode(const CatalogueNode *node) const
{
    return node->hasChildren() ? node->child(0) : nextAfterSubtree(node);
}

CatalogueNode *CatalogueModel::nextAfterSubtree(const CatalogueNode *node) const
{
    for (; node; node = node->m_parent) {
        const auto &siblings = siblingsOf(node);
        const size_t next = static_cast<size_t>(node->m_row) + 1;
        if (next < siblings.size())
            return siblings[next];
    }
    return nullptr;
}

CatalogueNode *CatalogueModel::previousNode(const CatalogueNode *node) const
{
    if (node->m_row == 0)
        return node->m_parent;
    CatalogueNode *p = siblingsOf(node)[static_cast<size_t>(node->m_row) - 1];
    while (p->hasChildren())
        p = p->m_children.back();
    return p;
}

void CatalogueModel::forgetLastVisited() const
{
    m_lastNode = nullptr;
    m_lastIndex = -1;
}

CatalogueNode *CatalogueModel::nodeAt(int i) const
{
    if (i < 0 || i >= count())
        throw TreeError(QStringLiteral("Invalid index"));

    // Step from whichever known place is nearest: the last node returned, the
    // first node or the last node. Walks by index then cost one step each.
    CatalogueNode *node = firstNode();
    int at = 0;
    if (count() - 1 - i < i) {
        node = lastNode();
        at = count() - 1;
    }
    if (m_lastNode && std::abs(i - m_lastIndex) < std::abs(i - at)) {
        node = m_lastNode;
        at = m_lastIndex;
    }
    for (; at < i; ++at)
        node = nextNode(node);
    for (; at > i; --at)
        node = previousNode(node);

    m_lastNode = node;
    m_lastIndex = i;
    return node;
}

void CatalogueModel::setCaption(CatalogueNode *node, QStringView caption)
{
    node->m_caption = m_store->keep(caption);
    if (!m_resetting) {
        const QModelIndex at = indexOf(node);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }
}

void CatalogueModel::setKind(CatalogueNode *node, NodeKind kind)
{
    if (node->m_kind == kind)
        return;
    node->m_kind = kind;
    if (!m_resetting) {
        const QModelIndex at = indexOf(node);
        emit dataChanged(at, at, {Qt::DecorationRole});
    }
}

void CatalogueModel::setRecordNumber(CatalogueNode *node, int recordNumber)
{
    // Never shown (the view has no state pictures), so no view is told.
    node->m_recordNumber = recordNumber;
}

void CatalogueModel::setImages(const std::vector<QIcon> &images)
{
    m_images = images;
}

QModelIndex CatalogueModel::indexOf(const CatalogueNode *node) const
{
    return node ? createIndex(node->m_row, 0, node) : QModelIndex();
}

CatalogueNode *CatalogueModel::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<CatalogueNode *>(index.internalPointer()) : nullptr;
}

QModelIndex CatalogueModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    const CatalogueNode *p = nodeOf(parent);
    return indexOf(p ? p->child(row) : topLevel(row));
}

QModelIndex CatalogueModel::parent(const QModelIndex &child) const
{
    const CatalogueNode *node = nodeOf(child);
    return node ? indexOf(node->m_parent) : QModelIndex();
}

int CatalogueModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return topLevelCount();
    return parent.column() == 0 ? nodeOf(parent)->childCount() : 0;
}

int CatalogueModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool CatalogueModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_store->topLevel().empty();
    return parent.column() == 0 && nodeOf(parent)->hasChildren();
}

QVariant CatalogueModel::data(const QModelIndex &index, int role) const
{
    const CatalogueNode *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->caption();
    case Qt::DecorationRole:
        if (const auto picture = static_cast<size_t>(node->m_kind); picture < m_images.size())
            return m_images[picture];
        return {};
    case Qt::AccessibleDescriptionRole:
        // What a screen reader says the node is.
        if (node->m_kind == NodeKind::Affiliate)
            return QStringLiteral("affiliate");
        if (node->m_kind == NodeKind::Program)
            return QStringLiteral("program");
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
