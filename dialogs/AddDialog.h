#pragma once

#include "catalogue/Catalogue.h"

#include <QDialog>
#include <QSize>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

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
    // The catalogue's command that adds the entry.
    Catalogue::Addition (Catalogue::*add)(const QString &name);
};

// A small modeless window that asks for one name and has the catalogue add
// an entry of that name. The placeholder pane it needs while it works is the
// main window's: the dialog tells it through its signals. As any dialog:
// Enter presses Ok, its default button; Esc closes it as its close box does;
// whenever it shows, and after a refusal, the name box has the focus.
class AddDialog : public QDialog
{
    Q_OBJECT
public:
    QFrame *frame;
    QLabel *nameLabel;
    QLineEdit *nameEdit;
    QPushButton *okButton;

    // Ok: the add command.
    void accept() override;
    // Esc and the close box: the next showing starts empty.
    void reject() override;

    // Shows the dialog without waiting for it, and brings it to the front
    // when it is open already; the text typed so far stays.
    void showModeless();

signals:
    // The placeholder pane alone, with this caption: an add is under way.
    void placeholderShown(const QString &caption);
    // The placeholder pane's caption from now on, whenever it shows.
    void placeholderCaptionSet(const QString &caption);
    // The entry was added, shown, and the dialog closed: typing goes on in
    // its details.
    void added();

protected:
    AddDialog(const AddDialogDesign &design, Catalogue &catalogue, QWidget *parent);

private:
    const AddDialogDesign m_design;
    Catalogue &m_catalogue;
};
