#include "window/NodeDrag.h"

#include "tree/CatalogueModel.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

void NodeDrag::press(const QModelIndex &draggable, QPoint at)
{
    m_dragged = QPersistentModelIndex(draggable);
    m_start = at;
}

bool NodeDrag::move(QPoint at, Qt::MouseButtons buttons)
{
    const bool held = m_dragged.isValid() && (buttons & Qt::LeftButton);
    if (!m_dragging && held &&
        (at - m_start).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        m_view.viewport()->setCursor(Qt::DragMoveCursor);
    }
    if (!m_dragging)
        return held;
    // Near the top or bottom edge the rows scroll, so that the whole tree
    // can be reached.
    QWidget *viewport = m_view.viewport();
    const int edge = viewport->height() / 8;
    if (at.y() < edge)
        m_view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (at.y() > viewport->height() - edge)
        m_view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    m_mark = placeAt(at).mark;
    viewport->update();
    return true;
}

NodeDrag::Drop NodeDrag::drop(QPoint at)
{
    const Place place = placeAt(at);
    const Drop drop{m_dragged, place.parent, place.position};
    cancel();
    return drop;
}

void NodeDrag::cancel()
{
    const bool wasDragging = m_dragging;
    m_dragging = false;
    m_dragged = QPersistentModelIndex();
    m_mark = QRect();
    if (wasDragging) {
        m_view.viewport()->unsetCursor();
        m_view.viewport()->update();
    }
}

void NodeDrag::paintMark(QPainter &painter) const
{
    if (!m_dragging || m_mark.isNull())
        return;
    const QColor mark = m_view.palette().color(QPalette::Active, QPalette::Highlight);
    if (m_mark.height() <= 1) {
        painter.fillRect(m_mark.adjusted(0, -1, 0, 1), mark);
    } else {
        painter.setPen(QPen(mark, 2));
        painter.drawRect(m_mark.adjusted(1, 1, -1, -1));
    }
}

NodeDrag::Place NodeDrag::placeAt(QPoint at) const
{
    CatalogueNode *node = CatalogueModel::nodeOf(m_dragged);
    const QModelIndex index = m_view.indexAt(at);
    CatalogueNode *target = CatalogueModel::nodeOf(index);
    if (!node || !target || target == node || !m_mayMove)
        return {};
    const QRect row = m_view.visualRect(index);
    // Onto a node that takes children (the root, an affiliate) in the
    // middle of its row, at the end of its children; else between two
    // siblings by the half of the row, a change of place among them only.
    const bool takesChildren =
        target->kind() == NodeKind::Root || target->kind() == NodeKind::Affiliate;
    const int quarter = row.height() / 4;
    Place place;
    if (takesChildren && at.y() >= row.top() + quarter && at.y() <= row.bottom() - quarter) {
        place = {target, -1, row};
    } else {
        if (target->parent() != node->parent())
            return {};
        const bool below = at.y() > row.center().y();
        int position = target->row() + (below ? 1 : 0);
        if (position > node->row())
            --position; // counted without the node where it was
        const int y = below ? row.bottom() : row.top();
        place = {target->parent(), position, QRect(row.left(), y, row.width(), 1)};
    }
    for (const CatalogueNode *up = place.parent; up; up = up->parent()) {
        if (up == node)
            return {};
    }
    return m_mayMove(node, place.parent) ? place : Place{};
}
