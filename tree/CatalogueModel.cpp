/*
 * Holds the catalogue's nodes in a NodeStore and shows them to Qt views as a one-column tree whose
 * indexes carry node pointers. Adding, deleting and moving run between Qt's begin and end calls,
 * and bring the sibling list, the m_row numbers and the caption array into step before the end
 * call. The caption array is built by inOrder() on demand, patched on small changes and dropped on
 * moves and replacements.
 */
#include "tree/CatalogueModel.h"

#include "tree/TreeError.h"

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
    // The node holds only a view of its caption, so the characters must first be in the store.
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
    // Top-level nodes have a null parent; their list belongs to the store.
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
    // Announced before the list changes, as Qt requires; row may equal the child count, which
    // appends.
    beginInsertRows(indexOf(parent), row, row);
    NodeList &siblings = parent ? parent->m_children : m_store->topLevel();
    CatalogueNode *node = m_store->insert(siblings, row, parent, m_store->keep(caption));
    m_inOrder.inserted(node, siblings);
    endInsertRows();
    return node;
}

void CatalogueModel::deleteNode(CatalogueNode *node)
{
    auto &siblings = siblingsOf(node);
    const int row = node->m_row;
    beginRemoveRows(indexOf(node->m_parent), row, row);
    // Must run while the node is still linked to its parent and siblings.
    m_inOrder.removing(node);
    siblings.erase(siblings.begin() + row);
    // Later siblings move up one: with row 1 of four deleted, rows 2 and 3 become 1 and 2.
    // indexOf() and nextAfterSubtree() rely on m_row being the true place.
    for (size_t i = static_cast<size_t>(row); i < siblings.size(); ++i)
        siblings[i]->m_row = static_cast<int>(i);
    m_store->drop(node);
    endRemoveRows();
}

void CatalogueModel::moveNode(CatalogueNode *node, CatalogueNode *parent, int position)
{
    // Meeting the node on the way up would mean moving it into its own subtree, cutting both off
    // from the top level.
    for (const CatalogueNode *up = parent; up; up = up->m_parent)
        Q_ASSERT(up != node);
    // Taken before m_parent changes, since siblingsOf() reads it.
    auto &from = siblingsOf(node);
    const int row = node->m_row;
    const bool sameParent = parent == node->m_parent;
    if (sameParent && position == row)
        return;
    // The view counts the destination before the node leaves its place.
    const int before = sameParent && position > row ? position + 1 : position;
    // Moving row 1 to position 3 under the same parent passes 4, as the old place still counts;
    // moving row 3 to position 1 passes 1.
    beginMoveRows(indexOf(node->m_parent), row, row, indexOf(parent), before);
    from.erase(from.begin() + row);
    auto &to = parent ? parent->m_children : m_store->topLevel();
    // The node has left its old place by now, so position applies unshifted.
    to.insert(to.begin() + position, node);
    node->m_parent = parent;
    // Under the same parent both pointers name one list, which is merely numbered twice.
    for (auto *list : {&from, &to}) {
        for (size_t i = 0; i < list->size(); ++i)
            (*list)[i]->m_row = static_cast<int>(i);
    }
    // The subtree's captions now stand elsewhere in absolute order; a move is
    // one user's step, so the next search makes the array again.
    m_inOrder.drop();
    endMoveRows();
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
    // The array refers to the old store's nodes, so it goes before the views start asking again.
    m_inOrder.drop();
    endResetModel();
}

void CatalogueModel::resetWhile(const std::function<void()> &changes)
{
    beginResetModel();
    // While this is set, setCaption() and setKind() emit no dataChanged; the reset covers them.
    m_resetting = true;
    try {
        changes();
    } catch (...) {
        // The reset must be closed on an exception too, or views would stay waiting in it. Changes
        // already made remain.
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

CatalogueNode *CatalogueModel::nextNode(const CatalogueNode *node) const
{
    return node->hasChildren() ? node->child(0) : nextAfterSubtree(node);
}

CatalogueNode *CatalogueModel::nextAfterSubtree(const CatalogueNode *node) const
{
    // Climbs until some ancestor has a next sibling. With A holding B and C, and D after A, C has
    // none, so A at row 0 leads to D at row 1.
    for (; node; node = node->m_parent) {
        const auto &siblings = siblingsOf(node);
        const size_t next = static_cast<size_t>(node->m_row) + 1;
        if (next < siblings.size())
            return siblings[next];
    }
    return nullptr;
}

CatalogueNode *CatalogueModel::root() const
{
    if (CatalogueNode *first = firstNode())
        return first;
    throw TreeError(QStringLiteral("Invalid index"));
}

const PreorderCaptions &CatalogueModel::inOrder() const
{
    // A const call may fill the mutable cache; forEachNode() supplies the pre-order that positions
    // in it stand for.
    if (!m_inOrder.isMade()) {
        m_inOrder.beginMaking(count());
        forEachNode(*this, [this](CatalogueNode *node, int) { m_inOrder.append(node); });
        m_inOrder.endMaking();
    }
    return m_inOrder;
}

void CatalogueModel::setCaption(CatalogueNode *node, QStringView caption)
{
    // Set before captionChanged(), which is handed only the node, not the new text.
    node->m_caption = m_store->keep(caption);
    m_inOrder.captionChanged(node);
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
    // Null gives the invalid index, Qt's name for the invisible root, so a null parent works in
    // the begin calls.
    return node ? createIndex(node->m_row, 0, node) : QModelIndex();
}

CatalogueNode *CatalogueModel::nodeOf(const QModelIndex &index)
{
    // The pointer is cast unchecked: the index must come from this model and its node must still
    // exist.
    return index.isValid() ? static_cast<CatalogueNode *>(index.internalPointer()) : nullptr;
}

QModelIndex CatalogueModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checks the row and column against the counts, since child() and topLevel() do not check
    // their range.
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
    // By Qt's convention only column 0 has children.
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
    case Qt::EditRole:
        return node->caption();
    case Qt::DecorationRole:
        // The kind's number is the picture's place: with two pictures, Affiliate (2) fails 2 < 2
        // and gets no icon.
        if (const auto picture = static_cast<size_t>(node->m_kind); picture < m_images.size())
            return m_images[picture];
        return {};
    case Qt::AccessibleDescriptionRole:
        // What a screen reader says the node is.
        if (node->m_kind == NodeKind::Affiliate)
            return QStringLiteral("affiliate");
        if (node->m_kind == NodeKind::Program)
            return QStringLiteral("program");
        // Root and None have no description.
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Whoever shows the nodes decides what an edited caption does; the
    // model never takes one itself.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
