#pragma once

class CatalogueNode;

// What the catalogue's commands need of the window that shows the catalogue,
// at the moment each step needs it: the tree control, which owns the
// selection and the redrawing, and the three panes on the right. The main
// window is one; the tests have their own.
class CatalogueDisplay
{
public:
    enum class Pane { Placeholder, Affiliate, Program };

    // The selected node, or null.
    virtual CatalogueNode *selected() const = 0;
    // Selects the node (null: none). No pane follows on its own: the
    // command shows the entry when it needs to.
    virtual void select(CatalogueNode *node) = 0;
    virtual void expand(CatalogueNode *node) = 0;
    // Removes the node from the tree, which then selects another by its own
    // rule, again with no pane following.
    virtual void remove(CatalogueNode *node) = 0;
    // The tree redraws once for everything between the two; they nest.
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
    // Shows this pane and hides the other two.
    virtual void showPane(Pane pane) = 0;

protected:
    ~CatalogueDisplay() = default;
};
