#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class FlatLook;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class Table;
class MainWindow;
class CatalogueNode;

// Where an add dialog puts its new node.
enum class NewNodeParent {
    Root,    // always under the root node, whatever node is selected
    Selected // under the selected node, whatever its kind
};

// What sets one add dialog apart from the other.
struct AddDialogDesign
{
    const char *objectName;
    QString caption;
    QSize clientSize;
    QString prompt;
    int promptWidth;
    // Shown for an empty name and for one the table already holds.
    QString refusal;
    // The placeholder pane's caption once the command has ended.
    QString doneCaption;
    // The main window's table the dialog adds to.
    Table *MainWindow::*table;
    NewNodeParent parent;
    int kind; // the new node's image index
};

// A small modeless window that asks for one name and adds an entry of that
// name: a row of its table, a node in the main window's tree, both tree
// files; all of them or, when the files cannot be written, none. It reaches
// the main window only through Form1.
class AddDialog : public QWidget
{
    Q_OBJECT
public:
    QFrame *frame;
    QLabel *nameLabel;
    QLineEdit *nameEdit;
    QPushButton *okButton;
    FlatLook *flatLook;

    // Ok: the add command.
    void accept(QObject *Sender);
    // The close event: the next showing starts empty.
    void clearName(QObject *Sender);
    // Whether the dialog's table holds a row of this name.
    bool nameTaken(const QString &text);

    // Shows the dialog without waiting for it, and brings it to the front
    // when it is open already; the text typed so far stays.
    void showModeless();

protected:
    AddDialog(const AddDialogDesign &design, QWidget *parent);
    void closeEvent(QCloseEvent *event) override;

private:
    // The message that refuses the name, or an empty text when it may be added.
    QString refusalOf(const QString &name);
    void add(const QString &name);
    // The new row and its node, the node selected; returns the node.
    CatalogueNode *addNode(CatalogueNode *selected, const QString &name);
    // Takes the new row and node away again, when the tree files could not
    // be written with them.
    void undoAdd(CatalogueNode *added, CatalogueNode *selected, const QString &name);
    Table &table() const;

    const AddDialogDesign m_design;
};
