/*
 * Exports the catalogue to a CSV file in two stages. start() asks for the path, stores it and
 * opens the dialog without blocking; accept() later writes to that stored path, so it relies on
 * start() having run. On the way it confirms passwords in clear, posts pending edits when the run
 * may write, and turns the summary that comes back into the closing message. The same dialog
 * object can be started again, as each start sets the path, the label and the tick afresh.
 */
#include "dialogs/ExportDialog.h"

#include "catalogue/CatalogueExport.h"
#include "data/icon/ProgramIcon.h"
#include "store/Table.h"
#include "widgets/FileChoice.h"
#include "widgets/FlatLook.h"
#include "widgets/Guard.h"
#include "widgets/Messages.h"
#include "widgets/WindowRoles.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Export");

// The number with its noun: 1 gives "1 program", while 0 and 2 give "0 programs" and "2 programs".
QString counted(qsizetype count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString quoted(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

// The closing message: what the file holds, and what it leaves out and why;
// the details name the entries left out.
void tellWhatWasWritten(const CatalogueExport::Summary &summary, const QString &path)
{
    // The three texts go in through a single arg() call, which replaces all the markers in one
    // pass: a path that itself contains "%1" is left as it is.
    QStringList text{QStringLiteral("Exported %1 and %2 to %3.")
                         .arg(counted(summary.affiliates, "affiliate", "affiliates"),
                              counted(summary.programs, "program", "programs"), quoted(path))};
    // Each further paragraph appears only when something was left out. With 3 skipped nodes it
    // opens "3 nodes of the tree were left out", and the names themselves go to the details, one a
    // line.
    if (!summary.skipped.isEmpty())
        text << QStringLiteral(
                    "%1 left out: no entry of its kind bears the name (see the details).")
                    .arg(summary.skipped.size() == 1 ? QStringLiteral("1 node of the tree was")
                                                     : QStringLiteral("%1 nodes of the tree were")
                                                           .arg(summary.skipped.size()));
    if (summary.passwordsLeftOut > 0)
        text << QStringLiteral("%1 left out: %2")
                    .arg(summary.passwordsLeftOut == 1
                             ? QStringLiteral("1 password was")
                             : QStringLiteral("%1 passwords were").arg(summary.passwordsLeftOut),
                         summary.whyPasswordsLeftOut);
    showInformation(text.join(QLatin1String("\n\n")), summary.skipped.join(QLatin1Char('\n')));
}

} // namespace

ExportDialog::ExportDialog(Catalogue &catalogue, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("exportDialog"));
    exposeWindowRoles();
    setWindowTitle(Title);
    setWindowIcon(programIcon());
    setWindowModality(Qt::WindowModal);
    setFont(FlatLook::designFont());

    fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("exportFileLabel"));
    // A path is shown literally: left to detect the format itself, the label could take a folder
    // name that looks like markup for rich text.
    fileLabel->setTextFormat(Qt::PlainText);
    includePasswordsBox = new QCheckBox(QStringLiteral("Include the passwords"), this);
    includePasswordsBox->setObjectName(QStringLiteral("includePasswordsBox"));
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setObjectName(QStringLiteral("exportOkButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("exportCancelButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addWidget(includePasswordsBox);
    layout->addLayout(buttons);
    // The window keeps to the layout's size hint, so it grows with a long path in the label and
    // cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(okButton, &QPushButton::clicked, this, guardedSlot([this] { accept(); }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ExportDialog::start()
{
    const QString path = chooseFile(FileChoiceKind::FileToSave, parentWidget(), Title,
                                    QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    // Stored only after a path was chosen, so a cancelled file choice leaves the former path and
    // the dialog untouched.
    m_path = path;
    fileLabel->setText(QStringLiteral("Export the catalogue to %1.").arg(quoted(path)));
    includePasswordsBox->setChecked(false);
    // Returns at once; the rest happens in accept() or reject().
    open();
    includePasswordsBox->setFocus(Qt::ActiveWindowFocusReason);
}

void ExportDialog::accept()
{
    using CatalogueExport::Passwords;
    const Passwords passwords =
        includePasswordsBox->isChecked() ? Passwords::InClear : Passwords::LeftOut;
    // Asked before anything is posted or written, so declining changes neither the catalogue nor
    // the file.
    if (passwords == Passwords::InClear &&
        !askToProceed(QStringLiteral("The passwords will be written in clear to %1: anyone who "
                                     "can read that file can read them.")
                          .arg(quoted(m_path)),
                      Title))
        return;
    // What the boxes show goes out, also what was typed and not saved yet.
    // A run that cannot write took no typing, and exports the file as it is.
    if (!m_catalogue.isReadOnly()) {
        m_catalogue.affiliates().postIfChanged();
        m_catalogue.programs().postIfChanged();
    }
    // Comes after the posting, so that the edits are in the file, and before the dialog closes:
    // should the write throw, the dialog stays open and no closing message is shown.
    const CatalogueExport::Summary summary = CatalogueExport::write(m_catalogue, m_path, passwords);
    // The base class's accept, which closes the dialog; the summary is then told with it out of
    // the way.
    QDialog::accept();
    tellWhatWasWritten(summary, m_path);
}
