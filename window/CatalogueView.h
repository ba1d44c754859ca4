#pragma once

#include "window/NodeDrag.h"

#include <QTreeView>

class QItemSelectionModel;
class QMenu;
class CatalogueNode;
class CatalogueModel;

// The catalogue tree control over nodes and a selection it is given (the
// catalogue's, which it shares): read-only, one selected node, dotted
// connecting lines, and a selection in the highlight while the tree has the
// focus (or a field over it, the find field, has it), in a paler highlight
// while it has not.
//
// leftClicked() comes once for each completed left click in the tree (press
// and release inside it, on a node, an expand button or empty space; a
// double-click gives one), after the press has been applied to the
// selection. selectionMoved() comes when the user changed the selection by
// anything else (the keyboard, a collapse), never when the program changes
// it (the catalogue's commands, setSelected(), a node removed).
//
// As the platform's tree control does, a collapse that hides the selected
// node selects the collapsed node, reported as the click or the key that
// collapsed it (leftClicked() or selectionMoved()).
//
// The popup menu opens on a right click where the mouse is, and from the
// keyboard (Shift+F10, the Menu key) at the selected node. A caption the tree
// shows cut short shows whole in its tooltip.
//
// Read-only for clicks and typing: a caption is edited in place only when
// asked (editCaption()), and the view changes no node itself. A node dragged
// with the left button onto an affiliate or the root, or between two of its
// siblings, asks for the move (moveRequested()) where the move rule allows
// it. The drag stays inside the tree: nothing from elsewhere drops here, and
// no node leaves it.
class CatalogueView : public QTreeView
{
    Q_OBJECT
public:
    // The selection, over a CatalogueModel, and its nodes must outlive the
    // view.
    explicit CatalogueView(QItemSelectionModel &selection, QWidget *parent = nullptr);
    ~CatalogueView() override;

    CatalogueModel &nodes() const { return *m_nodes; }

    // The selected node, or null. Not the current index: the view sets that
    // on focus-in without selecting anything.
    CatalogueNode *selected() const;
    // Selects the node (null: none), then shows it as showNode() does.
    void setSelected(CatalogueNode *node);
    // Brings the node into sight: its path expanded, its row scrolled to.
    void showNode(CatalogueNode *node);

    void expand(CatalogueNode *node);

    // The menu a right click in the tree opens.
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }

    // Keeps this much of the tree's inside free below its rows, for a field
    // shown there (the find field): no row hides under it. 0 gives it back.
    void setRoomBelow(int height);

    // Opens the node's caption for editing in place: Enter gives
    // captionEdited() once the editor has closed, Esc and a click elsewhere
    // leave the caption as it is.
    void editCaption(CatalogueNode *node);

    // Whether a node may go under this parent; without a rule nothing drops.
    void setMoveRule(NodeDrag::MoveRule rule) { m_drag.setMoveRule(std::move(rule)); }

signals:
    void leftClicked();
    void selectionMoved();
    // The caption typed for the node, as typed.
    void captionEdited(CatalogueNode *node, const QString &caption);
    // The node dropped at a position among parent's children (the position
    // it is to have there; -1 for the end), asked once the drag is over.
    void moveRequested(CatalogueNode *node, CatalogueNode *parent, int position);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect,
                      const QModelIndex &index) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void updateGeometries() override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The left press in progress: a click gives leftClicked() at its release; the
    // second press of a double-click gives nothing of its own.
    enum class Press { None, Click, DoubleClick };

    void selectionChangedBy();
    void selectIfHidden(const QModelIndex &collapsed);
    void showSelection(bool focused);
    void focusMoved(const QWidget *now);
    // Where a menu opened from the keyboard appears: below the selected
    // node's row, scrolled into view; the tree's top left with none.
    QPoint keyboardMenuPosition();
    bool captionCut(const QModelIndex &index) const;

    CatalogueModel *m_nodes;
    NodeDrag m_drag;
    QMenu *m_popupMenu = nullptr;
    // The collapse rule is selecting the collapsed node.
    bool m_selectingCollapsed = false;
    Press m_press = Press::None;
    bool m_changedDuringPress = false;
    // A key in progress, and whether it changed the selection.
    bool m_inKey = false;
    bool m_changedDuringKey = false;
    bool m_selectionShown = true;
    int m_roomBelow = 0;
    QMetaObject::Connection m_focusWatch;
};
