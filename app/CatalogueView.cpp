#include "CatalogueView.h"

#include "CatalogueModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolTip>

#include <utility>

CatalogueView::CatalogueView(QItemSelectionModel &selection, QWidget *parent)
    : QTreeView(parent), m_nodes(static_cast<CatalogueModel *>(selection.model()))
{
    setModel(m_nodes);
    // The catalogue's selection, not one of the view's own.
    QItemSelectionModel *own = selectionModel();
    setSelectionModel(&selection);
    delete own;
    setHeaderHidden(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CatalogueView::selectionChangedBy);
    connect(this, &QTreeView::collapsed, this, &CatalogueView::selectIfHidden);
    // The selection shows while the focus is in the tree or in a field over
    // it. A popup menu takes the focus without changing the focus widget, so
    // the menu opened from the tree keeps the selection it acts on shown.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](const QWidget *, const QWidget *now) { focusMoved(now); });
    showSelection(false);
}

CatalogueView::~CatalogueView()
{
    // The widget's own destruction moves the focus, when this part is gone.
    disconnect(m_focusWatch);
}

CatalogueNode *CatalogueView::selected() const
{
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    return indexes.isEmpty() ? nullptr : CatalogueModel::nodeOf(indexes.first());
}

void CatalogueView::setSelected(CatalogueNode *node)
{
    if (node)
        selectionModel()->setCurrentIndex(m_nodes->indexOf(node),
                                          QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
    showNode(node);
}

void CatalogueView::showNode(CatalogueNode *node)
{
    if (node)
        scrollTo(m_nodes->indexOf(node));
}

void CatalogueView::expand(CatalogueNode *node)
{
    QTreeView::expand(m_nodes->indexOf(node));
}

void CatalogueView::setRoomBelow(int height)
{
    m_roomBelow = height;
    setViewportMargins(0, 0, 0, height);
}

void CatalogueView::updateGeometries()
{
    // The view sets the margins for its header, hidden here, each time.
    QTreeView::updateGeometries();
    if (viewportMargins().bottom() != m_roomBelow)
        setViewportMargins(0, 0, 0, m_roomBelow);
}

void CatalogueView::selectionChangedBy()
{
    if (m_press != Press::None) {
        // The release of this press reports it.
        m_changedDuringPress = true;
        return;
    }
    if (m_inKey) {
        m_changedDuringKey = true;
        return;
    }
    // Outside the user's press or key, only the view's own collapse rule is
    // the user's doing; the rest is the program's.
    if (m_selectingCollapsed)
        emit selectionMoved();
}

void CatalogueView::selectIfHidden(const QModelIndex &collapsed)
{
    // A hidden node left selected would keep its pane, and "Remove selected"
    // would delete a node the user cannot see.
    const CatalogueNode *folded = CatalogueModel::nodeOf(collapsed);
    for (const CatalogueNode *up = selected(); up; up = up->parent()) {
        if (up->parent() == folded) {
            const QScopedValueRollback selecting(m_selectingCollapsed, true);
            selectionModel()->setCurrentIndex(collapsed, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
}

void CatalogueView::keyPressEvent(QKeyEvent *event)
{
    if (m_popupMenu && (event->key() == Qt::Key_Menu ||
                        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier))) {
        m_popupMenu->popup(keyboardMenuPosition());
        event->accept();
        return;
    }
    // The view applies a key's move to the selection in more than one step;
    // it is told once, when the key is done, so a handler that selects
    // another node is not undone by the rest of the move.
    {
        const QScopedValueRollback inKey(m_inKey, true);
        m_changedDuringKey = false;
        QTreeView::keyPressEvent(event);
    }
    if (std::exchange(m_changedDuringKey, false))
        emit selectionMoved();
}

void CatalogueView::mousePressEvent(QMouseEvent *event)
{
    // A right press leaves the selection and the current node alone: the
    // popup menu acts on the node selected before.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // The view also passes the second press of a double-click through here,
    // as a double-click event; that one stays a double-click.
    if (event->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) {
        m_press = Press::Click;
        m_changedDuringPress = false;
    }
    QTreeView::mousePressEvent(event);
}

void CatalogueView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_press = Press::DoubleClick;
        m_changedDuringPress = false;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void CatalogueView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || m_press == Press::None)
        return;
    const Press press = std::exchange(m_press, Press::None);
    if (press == Press::Click && viewport()->rect().contains(event->position().toPoint()))
        emit leftClicked();
    else if (m_changedDuringPress)
        emit selectionMoved();
}

QItemSelectionModel::SelectionFlags CatalogueView::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    // A click on empty space keeps the node that was selected.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    // Nor does Ctrl on the selected node take it away: once a node is
    // selected, one always is, and the pane shown is its own.
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    return command.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate
                                                           : command;
}

void CatalogueView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_popupMenu) {
        QTreeView::contextMenuEvent(event);
        return;
    }
    // The platform's menu key comes with the mouse's place, which has
    // nothing to do with the node the menu acts on.
    m_popupMenu->popup(event->reason() == QContextMenuEvent::Keyboard ? keyboardMenuPosition()
                                                                      : event->globalPos());
    event->accept();
}

QPoint CatalogueView::keyboardMenuPosition()
{
    const CatalogueNode *node = selected();
    if (!node)
        return viewport()->mapToGlobal(QPoint(0, 0));
    const QModelIndex index = m_nodes->indexOf(node);
    scrollTo(index);
    const QRect row = visualRect(index) & viewport()->rect();
    return viewport()->mapToGlobal(row.bottomLeft());
}

bool CatalogueView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid() && captionCut(index))
        QToolTip::showText(help->globalPos(), CatalogueModel::nodeOf(index)->caption(), viewport(),
                           visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

// The row as far as the viewport shows it, against the room its picture and
// caption take: the view cuts a caption with an ellipsis where it is short.
bool CatalogueView::captionCut(const QModelIndex &index) const
{
    const QRect shown = visualRect(index) & viewport()->rect();
    return shown.width() < sizeHintForIndex(index).width();
}

void CatalogueView::focusMoved(const QWidget *now)
{
    const bool shown = now && (now == this || isAncestorOf(now));
    if (shown != m_selectionShown)
        showSelection(shown);
}

void CatalogueView::showSelection(bool shown)
{
    m_selectionShown = shown;
    const QPalette normal = QApplication::palette(this);
    QPalette p = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight,
                   normal.color(group, shown ? QPalette::Highlight : QPalette::Base));
        p.setColor(group, QPalette::HighlightedText,
                   normal.color(group, shown ? QPalette::HighlightedText : QPalette::Text));
    }
    setPalette(p);
}

void CatalogueView::drawBranches(QPainter *painter, const QRect &rect,
                                 const QModelIndex &index) const
{
    // The style draws the expand indicators; the dotted lines are ours.
    QTreeView::drawBranches(painter, rect, index);

    const QBrush dots(palette().color(QPalette::Dark), Qt::Dense4Pattern);
    auto hLine = [&](int x1, int x2, int y) {
        if (x2 >= x1)
            painter->fillRect(QRect(x1, y, x2 - x1 + 1, 1), dots);
    };
    auto vLine = [&](int x, int y1, int y2) {
        if (y2 >= y1)
            painter->fillRect(QRect(x, y1, 1, y2 - y1 + 1), dots);
    };
    // Keeps the lines clear of the expand indicator.
    constexpr int IndicatorHalf = 4;

    const int indent = indentation();
    const int midY = rect.top() + rect.height() / 2;
    int right = rect.right() + 1;
    bool own = true; // the innermost column is the item's own, the others its ancestors'
    for (QModelIndex item = index; item.isValid(); item = item.parent(), own = false) {
        const int left = right - indent;
        const int midX = left + indent / 2;
        right = left;
        const bool moreSiblings = item.row() + 1 < model()->rowCount(item.parent());
        if (!own) {
            if (moreSiblings)
                vLine(midX, rect.top(), rect.bottom());
            continue;
        }
        const int gap = model()->hasChildren(item) ? IndicatorHalf : -1;
        const bool firstOfAll = !item.parent().isValid() && item.row() == 0;
        hLine(midX + gap + 1, left + indent - 1, midY);
        if (!firstOfAll)
            vLine(midX, rect.top(), midY - gap - 1);
        if (moreSiblings)
            vLine(midX, midY + gap + 1, rect.bottom());
    }
}
