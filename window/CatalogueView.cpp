#include "window/CatalogueView.h"

#include "widgets/Contrast.h"

#include "tree/CatalogueModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <functional>
#include <utility>

namespace {

// Edits a caption in place for the view to report, never writing it into
// the nodes: only Enter takes the text; leaving the editor any other way
// drops it.
class CaptionEditor : public QStyledItemDelegate
{
public:
    using Taken = std::function<void(const QModelIndex &index, const QString &text)>;
    CaptionEditor(QObject *parent, Taken taken) : QStyledItemDelegate(parent), m_taken(taken) {}

    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override
    {
        if (const auto *line = qobject_cast<QLineEdit *>(editor))
            m_taken(index, line->text());
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            if (auto *editor = qobject_cast<QWidget *>(object)) {
                emit const_cast<CaptionEditor *>(this)->closeEditor(editor, RevertModelCache);
                return false;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    Taken m_taken;
};

} // namespace

CatalogueView::CatalogueView(QItemSelectionModel &selection, QWidget *parent)
    : QTreeView(parent), m_nodes(static_cast<CatalogueModel *>(selection.model())), m_drag(*this)
{
    setModel(m_nodes);
    // The catalogue's selection, not one of the view's own.
    QItemSelectionModel *own = selectionModel();
    setSelectionModel(&selection);
    delete own;
    setHeaderHidden(true);
    setEditTriggers(NoEditTriggers);
    // Reported once the editor has gone, so that whatever follows (a message
    // box among others) finds the view as it is after editing.
    setItemDelegate(new CaptionEditor(this, [this](const QModelIndex &index, const QString &text) {
        QMetaObject::invokeMethod(
            this,
            [this, node = QPersistentModelIndex(index), text] {
                if (CatalogueNode *edited = CatalogueModel::nodeOf(node))
                    emit captionEdited(edited, text);
            },
            Qt::QueuedConnection);
    }));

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

void CatalogueView::editCaption(CatalogueNode *node)
{
    const QModelIndex index = m_nodes->indexOf(node);
    scrollTo(index);
    edit(index);
}

void CatalogueView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag.move(event->position().toPoint(), event->buttons()))
        event->accept();
    else
        QTreeView::mouseMoveEvent(event);
}

void CatalogueView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (!m_drag.isDragging())
        return;
    QPainter painter(viewport());
    m_drag.paintMark(painter);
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
    // Esc lets go of a drag where it is.
    if (m_drag.isDragging() && event->key() == Qt::Key_Escape) {
        m_drag.cancel();
        event->accept();
        return;
    }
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
    // A press on a node other than the root may start a drag of it.
    if (event->button() == Qt::LeftButton) {
        const QModelIndex pressed = indexAt(event->position().toPoint());
        const CatalogueNode *node = CatalogueModel::nodeOf(pressed);
        m_drag.press(node && node->parent() && node == selected() ? pressed : QModelIndex(),
                     event->position().toPoint());
    }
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
    if (event->button() == Qt::LeftButton && m_drag.isDragging()) {
        // The nodes are never the view's to change: the drop only asks, once
        // the press is over.
        const NodeDrag::Drop drop = m_drag.drop(event->position().toPoint());
        m_press = Press::None;
        QTreeView::mouseReleaseEvent(event);
        // The press that began the drag selected the dragged node.
        if (std::exchange(m_changedDuringPress, false))
            emit selectionMoved();
        if (drop.parent)
            QMetaObject::invokeMethod(
                this,
                [this, moved = drop.node,
                 parent = QPersistentModelIndex(m_nodes->indexOf(drop.parent)),
                 position = drop.position] {
                    if (moved.isValid() && parent.isValid())
                        emit moveRequested(CatalogueModel::nodeOf(moved),
                                           CatalogueModel::nodeOf(parent), position);
                },
                Qt::QueuedConnection);
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_drag.cancel();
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

// With the focus, the selection in the highlight; without, in a paler
// highlight, which still shows whose pane is open. Either stands apart from
// the tree's base, and its caption is readable on it, in any palette.
void CatalogueView::showSelection(bool focused)
{
    m_selectionShown = focused;
    const QPalette normal = QApplication::palette(this);
    QPalette p = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = normal.color(group, QPalette::Base);
        const QColor highlight = normal.color(group, QPalette::Highlight);
        const QColor text = normal.color(group, QPalette::Text);
        const QColor highlightedText = normal.color(group, QPalette::HighlightedText);
        const Contrast::TintedText selection = Contrast::tintWithText(
            focused ? highlight
                    : QColor::fromRgbF((highlight.redF() + base.redF()) / 2,
                                       (highlight.greenF() + base.greenF()) / 2,
                                       (highlight.blueF() + base.blueF()) / 2),
            base, focused ? highlightedText : text);
        p.setColor(group, QPalette::Highlight, selection.tint);
        p.setColor(group, QPalette::HighlightedText, selection.text);
    }
    setPalette(p);
}

void CatalogueView::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    // Another scheme chosen while the program runs.
    if (event->type() == QEvent::ApplicationPaletteChange)
        showSelection(m_selectionShown);
}

void CatalogueView::drawBranches(QPainter *painter, const QRect &rect,
                                 const QModelIndex &index) const
{
    // The style draws the expand indicators; the dotted lines are ours.
    QTreeView::drawBranches(painter, rect, index);

    const QBrush dots(Contrast::apart(palette().color(QPalette::Dark),
                                      {palette().color(QPalette::Base)}, Contrast::Lines),
                      Qt::Dense4Pattern);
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
