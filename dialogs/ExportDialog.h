#pragma once

#include "catalogue/Catalogue.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

// "Export...": the file to write is asked for first, then this small dialog
// offers to put the passwords in it ("Include the passwords", unticked). Ok
// writes the file (after a warning that names it, when the passwords go in
// clear) and says what it holds; Cancel, Esc or the close box write nothing.
// It shows without waiting (window-modal over the main window), so that the
// event loop goes on meanwhile.
class ExportDialog : public QDialog
{
    Q_OBJECT
public:
    QLabel *fileLabel;
    QCheckBox *includePasswordsBox;
    QPushButton *okButton;
    QPushButton *cancelButton;

    ExportDialog(Catalogue &catalogue, QWidget *parent);

    // Asks for the file, then shows the dialog for it, the passwords left
    // out again; nothing more when no file is chosen.
    void start();

    // Ok. A warning declined leaves the dialog open, nothing written, so the
    // passwords can be left out instead.
    void accept() override;

private:
    Catalogue &m_catalogue;
    QString m_path;
};
