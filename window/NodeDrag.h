#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>

#include <functional>
#include <utility>

class QPainter;
class QTreeView;
class CatalogueNode;

// A node of the catalogue tree dragged with the left button: from a press on
// it, once the mouse has gone the drag distance, to the place letting go puts
// it, onto an affiliate or the root (at the end of its children) or between
// two of its siblings, where the move rule allows. It marks that place while
// the drag goes on and scrolls the rows near the view's edges; it moves no
// node itself: the drop only tells where the node is asked to go.
class NodeDrag
{
public:
    // Whether a node may go under this parent; without a rule nothing drops.
    using MoveRule = std::function<bool(const CatalogueNode *node, const CatalogueNode *parent)>;

    // The view's model is a CatalogueModel; the view outlives the drag.
    explicit NodeDrag(QTreeView &view) : m_view(view) {}

    void setMoveRule(MoveRule rule) { m_mayMove = std::move(rule); }

    // A left press at this point of the viewport, on the node that may be
    // dragged from there (invalid: none).
    void press(const QModelIndex &draggable, QPoint at);
    // The mouse moved with these buttons held. True while the drag has the
    // mouse, the view doing nothing of its own: once it has begun, and short
    // of the drag distance too, where the view would select the row under
    // the mouse (a hand's first small moves cross into the next row).
    bool move(QPoint at, Qt::MouseButtons buttons);
    bool isDragging() const { return m_dragging; }

    // Where the node is asked to go: no parent when it goes nowhere.
    struct Drop
    {
        QPersistentModelIndex node;
        CatalogueNode *parent = nullptr;
        int position = -1; // among the parent's children; -1 for the end
    };
    // Lets go at this point, ending the drag.
    Drop drop(QPoint at);
    // Lets go of the drag (Esc), or of a press that never began one.
    void cancel();

    // The mark of the place the drop would go to, over the rows.
    void paintMark(QPainter &painter) const;

private:
    // The place letting go at this point puts the node: its new parent and
    // position, or no parent when it may not go there; and the mark that
    // shows it (a row framed, or a line between two).
    struct Place
    {
        CatalogueNode *parent = nullptr;
        int position = -1;
        QRect mark;
    };
    Place placeAt(QPoint at) const;

    QTreeView &m_view;
    MoveRule m_mayMove;
    // The node the left press is on, and where the press was.
    QPersistentModelIndex m_dragged;
    QPoint m_start;
    bool m_dragging = false;
    QRect m_mark;
};
