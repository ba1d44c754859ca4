#pragma once

#include <QLineEdit>
#include <QPersistentModelIndex>

class CatalogueNode;
class CatalogueView;

// The tree's find field: a small box over the lower part of the tree, hidden
// until opened; the tree keeps its place and size, and its rows stay clear of
// the field while it shows. Typing selects the first
// node after the one selected when the field opened whose caption contains
// the text, ignoring case. F3 or Return goes on to the next match, Shift+F3
// or Shift+Return back to the previous one, round the tree. Nodes under
// collapsed ones are found, and their path is expanded. Without a match the
// selection stays where it is and the field is marked. The field hides again
// on Esc, which gives the tree the focus, and when the tree gets the focus by
// a click.
class FindField : public QLineEdit
{
    Q_OBJECT
    // Read by the field's style sheet, which marks it.
    Q_PROPERTY(bool noMatch READ noMatch)
public:
    explicit FindField(CatalogueView *tree);

    // Shows the field with the focus and its text selected; typing searches
    // from the node selected now.
    void open();
    // Whether the last search found nothing.
    bool noMatch() const { return m_noMatch; }

signals:
    // A node was found and selected, which the tree does not report: its
    // entry is to be shown, as for a click.
    void found();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markInPalette();
    enum class Step { Next, Previous };

    void place();
    void dismiss();
    void findTyped();
    void step(Step direction);
    void showFound(CatalogueNode *node);
    void markNoMatch(bool noMatch);

    CatalogueView *m_tree;
    QWidget *m_rows; // the tree's viewport
    // Typing searches from after this node.
    QPersistentModelIndex m_from;
    bool m_noMatch = false;
};
